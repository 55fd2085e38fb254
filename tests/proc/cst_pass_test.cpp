// DoConstraints on pages made from the dialog templates, with small rule fixtures: what a change
// is answered with, what it changes, and the locks, marks, stop icons and hints it leaves.
#include <algorithm>
#include <cstring>
#include <string>

#include "cst_fixture.h"
#include "cst/cst_display.h"
#include "cst/cst_engine.h"
#include "cst/cst_tables.h"
#include "model.h"

namespace {

using cst_test::CstTest;
using cst_test::RowOf;
using cst_test::Sheet;

using cst_test::kCollateRules;
using cst_test::kCollateUnavailable;

constexpr WORD kCollate = 1014, kJobOffset = 1018, kCopies = 1011, kJobOffsetIcon = 2242;

struct Basics {
    Sheet sheet;
    HWND page = nullptr;
};

class CstPassTest : public CstTest {
protected:
    void Open(Basics& basics, bool displayMessages = true)
    {
        OEMDEV& oem = basics.sheet.oem();
        oem.bCollate = 1;
        oem.bJobOffset = 1;
        basics.sheet.devOption().DisplayConstMsg = displayMessages ? 1 : 0;
        basics.page = Page(200, basics.sheet);
        ASSERT_NE(basics.page, nullptr);
        CheckDlgButton(basics.page, kJobOffset, BST_CHECKED);
        platform::TakeMessageBoxes();
    }
    // The caller's protocol: store the new value, test it, put the old value back when refused.
    int ChangeCollate(Basics& basics, BYTE value)
    {
        const BYTE old = basics.sheet.oem().bCollate;
        basics.sheet.oem().bCollate = value;
        const int result = DoConstraints(0, basics.page, nullptr, kCollate, -1);
        if (static_cast<unsigned>(result - 100) < 2) basics.sheet.oem().bCollate = old;
        return result;
    }
    void Answer(int answer)
    {
        platform::SetMessageBoxScript([answer](const platform::MessageBoxRecord&) { return answer; });
    }
};

TEST_F(CstPassTest, UnconcernedChangeIsAcceptedAndChangesNothingElse)
{
    LoadRules(kCollateRules);
    Basics basics;
    Open(basics);
    basics.sheet.oem().nCopies = 3;
    const OEMDEV before = basics.sheet.oem();
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kCopies, -1), kConstraintAccepted);
    EXPECT_EQ(std::memcmp(&before, &basics.sheet.oem(), sizeof before), 0);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
}

TEST_F(CstPassTest, QuestionDecidesWhetherTheForcedChangeIsMade)
{
    LoadRules(kCollateRules);
    struct Case {
        const char* what;
        int answer;
        bool displayMessages;
        int result;
        BYTE collate, jobOffset;
        size_t boxes;
    } cases[] = {
        {"No", IDNO, true, kConstraintQuestionNo, 1, 1, 1},
        {"Yes", IDYES, true, kConstraintAccepted, 0, 0, 1},
        {"without constraint messages", IDNO, false, kConstraintAccepted, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Basics basics;
        Open(basics, c.displayMessages);
        Answer(c.answer);
        EXPECT_EQ(ChangeCollate(basics, 0), c.result);
        EXPECT_EQ(basics.sheet.oem().bCollate, c.collate);
        EXPECT_EQ(basics.sheet.oem().bJobOffset, c.jobOffset);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].caption, u"Printer Driver - Confirm Change");
            EXPECT_EQ(boxes[0].text,
                      u"Changing this setting also changes other settings: \nManual zoom cancels the poster layout.");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        }
        // The forced value is shown on its control, which the rule now locks with its stop icon.
        const bool applied = c.jobOffset == 0;
        EXPECT_EQ(IsDlgButtonChecked(basics.page, kJobOffset), applied ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(basics.page, kJobOffset)) == 0, applied);
        if (c.result == kConstraintAccepted) {
            EXPECT_EQ(Cst_FindStopIcon(kJobOffsetIcon)->shown, 1);
        }
    }
}

TEST_F(CstPassTest, UnavailableChoiceIsRefusedWithAWarningBeforeAnyRuleApplies)
{
    LoadRules(std::string(kCollateRules) + kCollateUnavailable);
    Basics basics;
    Open(basics);
    FeatureControlRow* table = Cst_ControlTable();
    const int collate = RowOf("Collate");
    // Evaluating the page marks "Collate off" unavailable while job offset is on.
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(Cst_ItemMark(Cst_ItemAt(table[collate].items, 0)), 1);
    EXPECT_EQ(Cst_ItemMark(Cst_ItemAt(table[collate].items, 1)), 0);
    Answer(IDYES);
    EXPECT_EQ(ChangeCollate(basics, 0), kConstraintWarned);
    EXPECT_EQ(basics.sheet.oem().bCollate, 1);
    EXPECT_EQ(basics.sheet.oem().bJobOffset, 1);  // the restriction did not act
    const auto boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printer Driver - Setting Not Available");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));

    // With job offset off the next pass clears the mark, and the change goes through.
    basics.sheet.oem().bJobOffset = 0;
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kJobOffset, -1), kConstraintAccepted);
    EXPECT_EQ(Cst_ItemMark(Cst_ItemAt(table[collate].items, 0)), 0);
    EXPECT_EQ(ChangeCollate(basics, 0), kConstraintAccepted);
    EXPECT_EQ(basics.sheet.oem().bCollate, 0);
}

TEST_F(CstPassTest, WholePageEvaluationAsksNothingAndAppliesTheRules)
{
    LoadRules(kCollateRules);
    Basics basics;
    Open(basics);
    basics.sheet.oem().bCollate = 0;
    Answer(IDNO);
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
    EXPECT_EQ(basics.sheet.oem().bJobOffset, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(basics.page, kJobOffset)));
    // When the condition stops holding the lock and the stop icon go.
    basics.sheet.oem().bCollate = 1;
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kCollate, -1), kConstraintAccepted);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(basics.page, kJobOffset)));
    EXPECT_EQ(Cst_FindStopIcon(kJobOffsetIcon)->shown, 0);
}

// Two sheets open at once, one with collate off (job offset locked by the rule) and one with
// collate on: what the engine kept for each (the locks its pages read when they enable their
// controls, the settings its last evaluation worked on) stays each sheet's own, whichever sheet was
// evaluated last, and a call for one sheet made inside the other's gives the outer its own back.
TEST_F(CstPassTest, TwoSheetsOpenAtOnceKeepTheirOwnEngineState)
{
    LoadRules(kCollateRules);
    Basics locked, free;
    Open(locked);
    Open(free);
    locked.sheet.oem().bCollate = 0;
    Answer(IDNO);
    const struct {
        Basics* evaluatedFirst;
        Basics* evaluatedLast;
    } orders[] = {{&locked, &free}, {&free, &locked}};
    for (const auto& order : orders) {
        EXPECT_EQ(DoConstraints(0, order.evaluatedFirst->page, nullptr, 0, -1), kConstraintAccepted);
        EXPECT_EQ(DoConstraints(0, order.evaluatedLast->page, nullptr, 0, -1), kConstraintAccepted);
        for (Basics* sheet : {&locked, &free}) {
            CstSheetScope served(&sheet->sheet.page);
            EXPECT_EQ(Cst_IsControlLocked(200, kJobOffset, Cst_ControlTable()) != 0, sheet == &locked);
            EXPECT_EQ(Cst_State().oem, &sheet->sheet.oem());
        }
    }
    CstSheetScope outer(&locked.sheet.page);
    {
        CstSheetScope inner(&free.sheet.page);
        EXPECT_EQ(Cst_State().oem, &free.sheet.oem());
    }
    EXPECT_EQ(Cst_State().oem, &locked.sheet.oem());
    EXPECT_NE(Cst_IsControlLocked(200, kJobOffset, Cst_ControlTable()), 0);
}

// Settings that arrive with an option the rules do not allow (an application's or the print
// command's) are put right when a page is evaluated as a whole, and each change is noted with the
// setting's key, its name on the sheet and the rule's own message. An unavailable choice takes the
// default, unless the default is unavailable too or the administrator fixed the setting; a
// person's change is answered on the sheet and not noted.
TEST_F(CstPassTest, SettingsTheRulesDoNotAllowArePutRightAndNotedWhenAPageIsEvaluated)
{
    // Collate off is unavailable while job offset is on; with `both`, collate on as well.
    const std::string collateOff = R"(
rule availability {
  target "Collate"
  value "Collate" = "CollateOFF"
  when "JobOffset" = "JobOffsetON"
  unavailable 313
}
)";
    const std::string both = collateOff + R"(
rule availability {
  target "Collate"
  value "Collate" = "CollateON"
  when "JobOffset" = "JobOffsetON"
  unavailable 313
}
)";
    const std::string restriction = kCollateRules;
    struct Case {
        const char* what;
        const std::string& rules;
        BYTE collate;
        const char* fixed;  // the collate option the administrator fixed ("" none)
        WORD control;       // the change evaluated (0 the whole page)
        BYTE collateAfter, jobOffsetAfter;
        const char16_t* note;  // "" none
    } cases[] = {
        {"an unavailable choice takes the default", collateOff, 0, "", 0, 1, 1,
         u"bCollate\tCollate\tBooklet printing needs the saddle stitcher, which is not installed: install it in "
         u"the printer properties (Configure page, Device Options, Saddle Stitcher).\n"},
        {"an available choice stays", collateOff, 1, "", 0, 1, 1, u""},
        {"no available option is left", both, 0, "", 0, 0, 1, u""},
        {"the administrator's choice stays", collateOff, 0, "CollateOFF", 0, 0, 1, u""},
        {"a restriction forces its value", restriction, 0, "", 0, 0, 0,
         u"bJobOffset\tOffset\tManual zoom cancels the poster layout.\n"},
        {"a person's change is not noted", restriction, 0, "", kCollate, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRules(c.rules);
        Basics basics;
        Open(basics, false);
        OEMDEV& oem = basics.sheet.oem();
        oem.bCollate = c.collate;
        if (*c.fixed) basics.sheet.Fix(0, "Collate", c.fixed);
        platform::TakeDebugOutput();
        EXPECT_EQ(DoConstraints(0, basics.page, nullptr, c.control, -1), kConstraintAccepted);
        EXPECT_EQ(oem.bCollate, c.collateAfter);
        EXPECT_EQ(oem.bJobOffset, c.jobOffsetAfter);
        if (c.collateAfter != c.collate) {
            EXPECT_EQ(IsDlgButtonChecked(basics.page, kCollate), BST_CHECKED) << "the value put right is shown";
        }
        std::vector<std::u16string> notes;
        for (const std::u16string& line : platform::TakeDebugOutput())
            if (line.rfind(u"rules changed a setting\t", 0) == 0) notes.push_back(line.substr(24));
        EXPECT_EQ(notes, *c.note ? std::vector<std::u16string>{c.note} : std::vector<std::u16string>{});
        EXPECT_TRUE(platform::TakeMessageBoxes().empty());
    }
}

TEST_F(CstPassTest, FixedSettingIsAppliedAndItsControlStaysDisabled)
{
    LoadRules(kCollateRules);
    Basics basics;
    Open(basics);
    basics.sheet.oem().bCollate = 0;
    basics.sheet.Fix(0, "collate", "CollateON");
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(basics.sheet.oem().bCollate, 1);
    EXPECT_EQ(IsDlgButtonChecked(basics.page, kCollate), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(basics.page, kCollate)));
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kCopies, -1), kConstraintAccepted);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(basics.page, kCollate)));
}

TEST_F(CstPassTest, RestrictionOnAFixedSettingDoesNotFire)
{
    LoadRules(kCollateRules);
    Basics basics;
    Open(basics);
    basics.sheet.Fix(0, "JobOffset", "JobOffsetON");
    Answer(IDYES);
    EXPECT_EQ(ChangeCollate(basics, 0), kConstraintAccepted);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
    EXPECT_EQ(basics.sheet.oem().bJobOffset, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(basics.page, kJobOffset)));  // fixed, so locked
}

TEST_F(CstPassTest, ForcedValuesAreShownOnTheirControls)
{
    LoadRules(R"(
rule restriction { target "Zoom" value "Zoom" = "ZoomManual" when "Collate" = "CollateOFF" }
rule restriction { target "ZoomValue" value "ZoomValue" = "141" when "Collate" = "CollateOFF" }
rule restriction { target "JobOffset" value "JobOffset" = "JobOffsetON" when "Collate" = "CollateOFF" }
)");
    Basics basics;
    Open(basics, false);
    OEMDEV& oem = basics.sheet.oem();
    oem.bScaleAuto = 1;
    oem.nScale = 100;
    oem.bJobOffset = 0;
    CheckRadioButton(basics.page, 1227, 1228, 1227);
    CheckDlgButton(basics.page, kJobOffset, BST_UNCHECKED);
    EXPECT_EQ(ChangeCollate(basics, 0), kConstraintAccepted);
    EXPECT_EQ(oem.bScaleAuto, 0);
    EXPECT_EQ(oem.nScale, 100);  // a number field has no options a rule could name
    EXPECT_EQ(oem.bJobOffset, 1);
    EXPECT_EQ(IsDlgButtonChecked(basics.page, 1227), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(basics.page, 1228), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(basics.page, kJobOffset), BST_CHECKED);
}

TEST_F(CstPassTest, ForcedDuplexChoiceIsSelectedByItsComboId)
{
    LoadRules(R"(rule restriction { target "DoubleSides" value "DoubleSides" = "Duplex" when "Copies" >= "0" })");
    Sheet sheet;
    sheet.oem().nDuplex = 1;
    HWND page = Page(201, sheet);
    ASSERT_NE(page, nullptr);
    for (LPARAM comboId : {1, 3, 2}) {  // the page's own order of the choices
        const LRESULT index = SendDlgItemMessageW(page, 1286, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"choice"));
        SendDlgItemMessageW(page, 1286, CB_SETITEMDATA, static_cast<WPARAM>(index), comboId);
    }
    SendDlgItemMessageW(page, 1286, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(sheet.oem().nDuplex, 2);
    EXPECT_EQ(SendDlgItemMessageW(page, 1286, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(CstPassTest, MediaChangeOnTheBasicsPageForcesOneSidedPrinting)
{
    LoadRules(R"(
rule restriction {
  target "DoubleSides"
  value "DoubleSides" = "Simplex"
  when "MediaType" = "OHP" or "MediaType" = "Envelope"
  message 700
  lock
}
)");
    Basics basics;
    Open(basics);
    OEMDEV& oem = basics.sheet.oem();
    oem.nDefaultSource = 7;  // the automatic tray: its media are the document's
    oem.nDuplex = 2;
    oem.PTInfoAuto.nPaperType2 = 256;
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(oem.nDuplex, 2);
    Answer(IDYES);
    oem.PTInfoAuto.nPaperType2 = 276;  // transparency
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 1003, -1), kConstraintAccepted);
    EXPECT_EQ(oem.nDuplex, 1);
    const auto boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"printed on one side only"), std::u16string::npos);

    // While a paper dialog that kept another tray is open, the media change belongs to that tray
    // and does not concern a rule on another feature.
    oem.nDuplex = 2;
    oem.PTInfoAuto.nPaperType2 = 275;  // envelope
    Ui_PaperDialogSavedMedia().dialogOpen = 2;
    Ui_PaperDialogSavedMedia().tray = 257;
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 1003, -1), kConstraintAccepted);
    EXPECT_EQ(oem.nDuplex, 2);
    Ui_PaperDialogSavedMedia() = PaperDialogSavedMedia{};
}

TEST_F(CstPassTest, UnderTheDefaultPaperDialogTheSavedMediaDecide)
{
    LoadRules(R"(
rule restriction { target "DoubleSides" value "DoubleSides" = "Simplex" when "MediaType" = "OHP" }
rule restriction { target "JobOffset" value "JobOffset" = "JobOffsetOFF" when "InTray" = "InTrayAuto" }
)");
    struct Case {
        const char* what;
        LONG dialogOpen;
        SHORT savedMedia, savedTray;
        BYTE duplex, jobOffset;
    } cases[] = {
        {"the dialog closed: the current media", 0, 256, 7, 1, 0},
        {"the saved media are plain paper", 1, 256, 7, 2, 0},
        {"the saved media are transparencies", 1, 276, 7, 1, 0},
        {"the tray moved: no rule on the tray", 1, 256, 257, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
        OEMDEV& oem = sheet.oem();
        oem.nDefaultSource = 7;
        oem.PTInfoAuto.nPaperType2 = 276;  // transparencies now
        oem.nDuplex = 2;
        oem.bJobOffset = 1;
        HWND page = Page(130, sheet);
        ASSERT_NE(page, nullptr);
        cst_work_area::Write(sheet.workArea(), cst_work_area::kDefaultPaperDialogOpen, c.dialogOpen);
        Ui_PaperDialogSavedMedia().mediaType = c.savedMedia;
        Ui_PaperDialogSavedMedia().tray = c.savedTray;
        EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
        EXPECT_EQ(oem.nDuplex, c.duplex);
        EXPECT_EQ(oem.bJobOffset, c.jobOffset);
        const SHORT media = oem.PTInfoAuto.nPaperType2;
        EXPECT_EQ(media, 276);  // the saved value was put in only for the evaluation
    }
    Ui_PaperDialogSavedMedia() = PaperDialogSavedMedia{};
}

TEST_F(CstPassTest, PrinterSheetActsOnPrinterWideRowsOnly)
{
    LoadRules(R"(
rule restriction { target "JobOffset" value "JobOffset" = "JobOffsetOFF" when "Copies" >= "0" }
rule restriction { target "EMFSpool" value "EMFSpool" = "EMFSpoolOFF" when "Copies" >= "0" }
)");
    for (bool printerSheet : {false, true}) {
        SCOPED_TRACE(printerSheet ? "printer sheet" : "document sheet");
        Sheet sheet(printerSheet);
        sheet.oem().bJobOffset = 1;
        sheet.devOption().EMFSpool = 1;
        HWND page = Page(printerSheet ? 157 : 200, sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
        EXPECT_EQ(sheet.oem().bJobOffset, printerSheet ? 1 : 0);
        EXPECT_EQ(sheet.devOption().EMFSpool, 0);
    }
}

TEST_F(CstPassTest, DeviceOptionEvaluationLocksOnlyThatOption)
{
    LoadRules(R"(
rule restriction { target "OpPunchKit" when "Copies" >= "0" lock }
rule restriction { target "OpSaddleKit" when "Copies" >= "0" lock }
)");
    Sheet sheet(true);
    CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
    HWND page = Page(156, sheet);
    ASSERT_NE(page, nullptr);
    const FeatureControlRow* table = Cst_ControlTable();
    const int punch = RowOf("OpPunchKit"), saddle = RowOf("OpSaddleKit");
    ASSERT_GE(punch, 0);
    ASSERT_GE(saddle, 0);
    LONG punchId = -1;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o->key[0]; ++o)
        if (std::strcmp(o->key, "OpPunchKit") == 0) punchId = o->id;
    EXPECT_EQ(DoConstraints(0, page, nullptr, 0, punchId), kConstraintAccepted);
    EXPECT_EQ(table[punch].locked, 1);
    EXPECT_EQ(table[saddle].locked, 0);
    EXPECT_EQ(DoConstraints(0, page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(table[punch].locked, 1);
    EXPECT_EQ(table[saddle].locked, 1);
}

TEST_F(CstPassTest, HintMessagesAreListedOnceAndAtMostAHundred)
{
    std::string many;
    for (int n = 1; n <= 101; ++n) many += " evaluate " + std::to_string(n);
    LoadRules("rule hint { target \"Copies\" when \"Copies\" >= \"0\" evaluate 20 evaluate 33 }\n"
              "rule hint { target \"Copies\" when \"Copies\" >= \"0\" evaluate 33 evaluate 20 }\n"
              "rule hint { target \"Collate\" when \"Collate\" = \"CollateON\"" +
              many +
              " }\n"
              "rule hint { target \"Collate\" when \"Collate\" = \"CollateOFF\" evaluate 54 }\n");
    Basics basics;
    Open(basics);
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    auto messages = [](LONG id) {
        std::vector<LONG> out;
        for (HintRow* row = Ui_HintRows(); row->hintId; ++row) {
            if (row->hintId != id || !row->active) continue;
            const auto* list = static_cast<const LONG*>(GlobalLock(row->messages));
            out.assign(list, list + row->messageCount);
            GlobalUnlock(row->messages);
        }
        return out;
    };
    // Copies and Collate are shown by pages 100 and 200: both hint rows collect.
    for (LONG id : {100, 200}) {
        const std::vector<LONG> listed = messages(id);
        ASSERT_EQ(listed.size(), 100u);
        EXPECT_EQ(listed[0], 20);
        EXPECT_EQ(listed[1], 33);
        EXPECT_EQ(listed[2], 1);
        // 20 and 33 came first and are not listed again: 1 to 100 fill the list, 101 is dropped.
        EXPECT_EQ(listed[99], 100);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 20), 1);
    }
    EXPECT_TRUE(messages(202).empty());
    basics.sheet.oem().bCollate = 0;
    basics.sheet.oem().nCopies = 1;
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, 0, -1), kConstraintAccepted);
    EXPECT_EQ(messages(200), (std::vector<LONG>{20, 33, 54}));
}

TEST_F(CstPassTest, WithoutContextOrControlTableNothingIsEvaluated)
{
    LoadRules(kCollateRules);
    Basics basics;
    Open(basics);
    basics.sheet.oem().bCollate = 0;
    SetWindowLongPtrW(basics.page, DWLP_USER, 0);
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kCollate, -1), kConstraintNothing);
    SetWindowLongPtrW(basics.page, DWLP_USER, reinterpret_cast<LONG_PTR>(&basics.sheet.page));
    EXPECT_EQ(DoConstraints(0, nullptr, nullptr, kCollate, -1), kConstraintNothing);
    Cst_SetControlTable(nullptr);
    const OEMDEV before = basics.sheet.oem();
    EXPECT_EQ(DoConstraints(0, basics.page, nullptr, kCollate, -1), kConstraintNothing);
    EXPECT_EQ(std::memcmp(&before, &basics.sheet.oem(), sizeof before), 0);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(basics.page, kJobOffset)));
}

TEST_F(CstPassTest, PagesReachTheEngineThroughTheLibrarysExport)
{
    LoadRules(kCollateRules);
    using DoConstraintsProc = int (*)(int, HWND, HWND, WORD, int);
    auto exported = reinterpret_cast<DoConstraintsProc>(GetProcAddress(library_, "DoConstraints"));
    ASSERT_NE(exported, nullptr);
    Basics basics;
    Open(basics);
    Answer(IDNO);
    basics.sheet.oem().bCollate = 0;
    EXPECT_EQ(exported(0, basics.page, nullptr, kCollate, -1), kConstraintQuestionNo);
    Answer(IDYES);
    EXPECT_EQ(exported(0, basics.page, nullptr, kCollate, -1), kConstraintAccepted);
    EXPECT_EQ(basics.sheet.oem().bJobOffset, 0);
}

}  // namespace

namespace {

// A rule condition on a feature that has no row leaves that condition false and the rest of the
// rule stands; an option the row does not know is false too.
TEST_F(CstPassTest, AvailabilityCheckLeavesOutConditionsWithoutARow)
{
    const struct {
        const char* when;
        bool warned;
    } cases[] = {
        {R"("JobOffset" = "JobOffsetON" or "NoSuchFeature" = "Any")", true},
        {R"("NoSuchFeature" = "Any" or "JobOffset" = "JobOffsetON")", true},
        {R"("JobOffset" = "JobOffsetON" and "NoSuchFeature" = "Any")", false},
        {R"("JobOffset" = "NoSuchOption" or "JobOffset" = "JobOffsetON")", true},
        {R"("JobOffset" = "NoSuchOption")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        LoadRules(std::string("rule availability { target \"Collate\" value \"Collate\" = \"CollateOFF\" when ") +
                  c.when + " unavailable 310 }");
        Basics basics;
        Open(basics);
        basics.sheet.oem().bCollate = 0;
        DoConstraints(1, basics.page, nullptr, kCollate, -1);  // binds the rows only
        std::u16string warning(kConstraintTextChars, u'\0');
        EXPECT_EQ(Cst_CheckAvailabilityRules(basics.page, kCollate, FALSE, warning.data()) != 0, c.warned);
        warning.resize(std::char_traits<char16_t>::length(warning.c_str()));
        EXPECT_EQ(warning.find(u"Booklet printing is not available") != std::u16string::npos, c.warned);
        Detach();
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

// The printer context records whether the user may administer the sheet's printer.
TEST_F(CstPassTest, AdministerRightIsRecordedFromTheSpooler)
{
    LoadRules("");
    platform::PrinterInstall limited;
    limited.name = u"Limited Printer";
    limited.port = u"IP_192.0.2.11";
    limited.driverName = spool_test::kDriver;
    limited.allowedAccess = PRINTER_ACCESS_USE;
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    const struct {
        const char16_t* printer;
        BOOL administer;
    } cases[] = {{spool_test::kPrinter, TRUE}, {u"Limited Printer", FALSE}, {nullptr, FALSE}};
    for (const auto& c : cases) {
        Sheet sheet;
        HANDLE printer = c.printer ? proc_test::ProcTest::Open(PRINTER_ACCESS_USE, c.printer) : nullptr;
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        HWND page = Page(200, sheet);
        ASSERT_NE(page, nullptr);
        Cst_State().canAdminister = !c.administer;
        DoConstraints(0, page, nullptr, 0, -1);
        EXPECT_EQ(Cst_State().canAdminister, c.administer);
    }
}

}  // namespace
