// A custom paper larger than trays 1 and 2 hold, and one of those trays, chosen on the printing
// preferences in either order: the sheet refuses the second choice with the rule's reason, and
// what its OK accepts is what the print command prints, with no change of its own.
#include <string>
#include <vector>

#include "sheet_script_fixture.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using sheet_test::SheetScriptTest;

constexpr int kBasicsPage = 1, kPaperSize = 1000, kTray = 1006;

class PaperTrayScriptTest : public SheetScriptTest {
protected:
    // The index of the item of combo `id` of Basics whose text is `text`; -1 when it has none.
    int IndexOf(const qelprint::JobOptions& options, int id, const std::u16string& text)
    {
        int found = -1;
        LookAt(
            kBasicsPage,
            [&](HWND, HWND page) {
                const LRESULT count = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count && found < 0; ++i) {
                    WCHAR item[128] = {};
                    SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
                    if (text == item) found = static_cast<int>(i);
                }
            },
            options);
        return found;
    }
};

// "Narrow95", 3.741 x 19.173 in (95 x 487 mm), added in the printer properties: longer than the
// 432 mm trays 1 and 2 hold. Tray 2 then the paper, or the paper then Tray 2 (each order on two
// models, from their defaults): the second choice is refused with "This custom size is larger than
// the tray holds. Use the bypass tray.", the first stays, and a print with an option (which passes
// the printer's rules) goes out with what the sheet accepted and no change told.
TEST_F(PaperTrayScriptTest, TheSecondOfACustomPaperAndATrayItDoesNotHoldIsRefused)
{
    constexpr SHORT kTray2 = 258;
    const std::string addPaper =
        "page 2\nclick 1232\nclick 1549\nclick 1553\nkey home\nkey shift+end\ntype Narrow95\n"
        "click 1555\nkey home\nkey shift+end\ntype 3.741\nclick 1559\nkey home\nkey shift+end\ntype 19.173\nok\nok\n";
    const char* const reason = "This custom size is larger than the tray holds. Use the bypass tray.";
    const struct {
        const char* model;
        bool trayFirst;
    } cases[] = {{"8840", true}, {"8471P", true}, {"8840P", false}, {"8471", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.trayFirst ? ": Tray 2, then the paper" : ": the paper, then Tray 2"));
        qelprint::SheetOutcome outcome;
        std::vector<BYTE> accepted;
        const qelprint::JobOptions options = Options(c.model);
        // The paper is the spooler's form once added: the printers of the other models offer it too.
        if (IndexOf(options, kPaperSize, u"Narrow95") < 0) {
            ASSERT_TRUE(Play(addPaper, outcome, accepted, true, c.model));
        }
        const int paper = IndexOf(options, kPaperSize, u"Narrow95");
        const int tray = IndexOf(options, kTray, u"Tray 2");
        ASSERT_GE(paper, 0);
        ASSERT_GE(tray, 0);
        const std::string choosePaper = "select " + std::to_string(kPaperSize) + " " + std::to_string(paper) + "\n";
        const std::string chooseTray = "select " + std::to_string(kTray) + " " + std::to_string(tray) + "\n";
        platform::TakeMessageBoxes();
        const bool played =
            Play("page 2\n" + (c.trayFirst ? chooseTray + choosePaper : choosePaper + chooseTray) + "ok\n", outcome,
                 accepted, false, c.model);
        ASSERT_TRUE(played && outcome.accepted);
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "the refusal";
        EXPECT_EQ(wstr::ToUtf8(boxes[0].caption), "Printer Driver - Setting Not Available");
        EXPECT_NE(wstr::ToUtf8(boxes[0].text).find(reason), std::string::npos) << wstr::ToUtf8(boxes[0].text);
        EXPECT_EQ(Oem(accepted).nDefaultSource == kTray2, c.trayFirst) << "Tray 2 stays only when chosen first";
        qelprint::JobOptions printed = options;
        printed.copies = 2;
        printed.given.copies = true;
        std::string notes;
        const std::string header = PrintedHeader(printed, &notes);
        EXPECT_EQ(notes.find("rules changed"), std::string::npos) << notes;
        EXPECT_NE(header.find(c.trayFirst ? "MEDIASOURCE=TRAY2\r\n" : "MEDIASOURCE=AUTO\r\n"), std::string::npos)
            << header;
        EXPECT_EQ(header.find("PAPER=CUSTOMPAPER") != std::string::npos, !c.trayFirst) << header;
    }
}

}  // namespace
