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

// The header and footer carry the numbering the "Header / Footer Detail" dialog shows: its switch
// decides the number lines, its first number the start lines, its pages and colour the pages and
// colour lines. A first number of four digits comes back as typed when the dialog is opened again
// and left with OK. Each case on a model of its own, from that model's defaults.
TEST_F(SheetScriptTest, TheHeaderAndFooterCarryTheNumberingTheDialogShows)
{
    const std::string open = "page 6\nclick 1202\nclick 1162\n";
    const auto start = [](const char* number) {
        return std::string("click 1714\nkey home\nkey shift+end\ntype ") + number + "\n";
    };
    const struct {
        const char* name;
        const char* model;
        std::string script;
        std::vector<std::string> lines;  // in the job header
        std::vector<std::string> left;   // not in it
    } cases[] = {
        {"header and footer without numbering",
         "8840",
         open + "ok\nok\n",
         {"HEADERFOOTER=ON\r\n", "HEADERNUMBER=OFF\r\n", "FOOTERNUMBER=OFF\r\n"},
         {"HEADERSTART=", "FOOTERSTART="}},
        {"numbering on the first page only, in red, from 17",
         "8840P",
         open + "click 1579\nselect 1708 1\nselect 1039 1\n" + start("17") + "ok\nok\n",
         {"HEADERNUMBER=NUMBER\r\n", "HEADERSTART=17\r\n", "FOOTERNUMBER=NUMBER\r\n", "FOOTERSTART=17\r\n",
          "HEADERFOOTERPAGES=FIRST\r\n", "HEADERFOOTERCOLOR=RED\r\n"},
         {}},
        {"numbering in blue from 1000, the dialog opened again and left with OK",
         "8471",
         open + "click 1579\nselect 1039 2\n" + start("1000") + "ok\nclick 1162\nok\nok\n",
         {"HEADERSTART=1000\r\n", "FOOTERSTART=1000\r\n", "HEADERFOOTERPAGES=ALL\r\n", "HEADERFOOTERCOLOR=BLUE\r\n"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.name);
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        testing::internal::CaptureStderr();
        const bool played = Play(c.script, outcome, accepted, false, c.model);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every step reached its control";
        ASSERT_TRUE(played && outcome.accepted);
        qelprint::JobOptions options = Options(c.model);
        const std::string header = PrintedHeader(options);
        for (const std::string& line : c.lines)
            EXPECT_NE(header.find("@PJL SET " + line), std::string::npos) << line << "\n" << header;
        for (const std::string& line : c.left)
            EXPECT_EQ(header.find("@PJL SET " + line), std::string::npos) << line << "\n" << header;
    }
}

}  // namespace
