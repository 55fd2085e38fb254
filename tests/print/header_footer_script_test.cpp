// The header/footer presets of the Watermarks/Forms page played as a person's mouse would: the
// rows of the preset list are packed (145 bytes each, so three in four lie at unaligned
// addresses), and every preset is drawn in the dropped list and chosen on every model.
#include <string>
#include <vector>

#include "sheet_script_fixture.h"

namespace {

using sheet_test::SheetScriptTest;

constexpr const char* kEveryModel[] = {"8840", "8840P", "8471", "8471P"};
constexpr int kHeaderFooterPresets = 20;  // "Header/Footer 1" to "Header/Footer 20", ids 1 to 20

// On every model: Header/Footer switched on, the preset list dropped (each row drawn) and closed,
// then each of the twenty presets chosen in turn, none refused; OK keeps the last, id 20.
TEST_F(SheetScriptTest, EveryHeaderFooterPresetIsDrawnAndChosenOnEveryModel)
{
    std::string script = "page 6\nclick 1202\ndrop 2116\nkey escape\n";
    for (int preset = 0; preset < kHeaderFooterPresets; ++preset)
        script += "select 2116 " + std::to_string(preset) + "\n";
    script += "ok\n";
    for (const char* model : kEveryModel) {
        SCOPED_TRACE(model);
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        testing::internal::CaptureStderr();
        const bool played = Play(script, outcome, accepted, false, model);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every step reached its control";
        ASSERT_TRUE(played);
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(Oem(accepted).bHeadFooter, 1);
        EXPECT_EQ(Oem(accepted).nHFE_DevSetting, kHeaderFooterPresets);
    }
}

}  // namespace
