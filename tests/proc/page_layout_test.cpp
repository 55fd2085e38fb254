// The Layout page driven through its procedure on template 201: booklet and duplex with the
// binding controls and the public duplex field, the chapter list's messages on leaving and its cut
// while typing, the N-up list by the model's posters, Default over the layout settings (the
// margins stay), and the refused and accepted change of a check box.
#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "model.h"
#include "docpages/page_layout.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/prsht.h"

namespace {

// The option id of a combo item whose data is an option record (-1 for none). The records lie
// packed in the model's tables, at any address, so the head is read bytewise.
LONG ItemOptionId(LRESULT data)
{
    if (!data) return -1;
    OptionRecordHead head{};
    std::memcpy(&head, reinterpret_cast<const void*>(data), sizeof head);
    return head.id;
}

using cst_test::Sheet;
using namespace layout;

std::u16string Text(HWND page, int id)
{
    WCHAR buffer[kChapterChars] = {};
    GetDlgItemTextW(page, id, buffer, kChapterChars);
    return std::u16string(buffer);
}

bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }

// Saving blank paper turns image shift off, with a question.
constexpr const char* kBlankPaperRules = R"(
rule restriction {
  target "ImageShift"
  value "ImageShift" = "ImageShiftOFF"
  when "SaveBlankPaper" = "SaveBlankPaperON"
  message 73
}
)";

// Sets model switches for one test and puts them back.
class ModelSwitch {
public:
    ModelSwitch(LONG ModelRecord::*field, LONG value) : field_(field), kept_(g_modelRecord->*field)
    {
        g_modelRecord->*field = value;
    }
    ~ModelSwitch() { g_modelRecord->*field_ = kept_; }

private:
    LONG ModelRecord::*field_;
    LONG kept_;
};

class LayoutTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return answer_;
        });
    }
    HWND Open(Sheet& sheet) { return OpenPage(201, Prc_DocPaper2Proc, sheet); }
    void Click(HWND page, int id) { Command(page, id, BN_CLICKED); }
    // Selects the item of `comboId` with that id as the user does; false when the list lacks it.
    bool Choose(HWND page, int comboId, LONG id)
    {
        const LRESULT count = SendDlgItemMessageW(page, comboId, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            if (ItemOptionId(SendDlgItemMessageW(page, comboId, CB_GETITEMDATA, i, 0)) != id) continue;
            SendDlgItemMessageW(page, comboId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            Command(page, comboId, CBN_SELENDOK);
            return true;
        }
        return false;
    }
    // PSM_CHANGED notices the page sends to its sheet while `action` runs.
    template <typename Action>
    size_t Notices(Action action)
    {
        size_t notices = 0;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        action();
        platform::SetMessageObserver({});
        return notices;
    }
    std::vector<platform::MessageBoxRecord> boxes_;
    int answer_ = IDYES;
};

TEST_F(LayoutTest, BookletOnADriverBookletModelClearsTheBindingMarginAndMirrorsTheDuplex)
{
    LoadRules("");
    const ModelSwitch margin(&ModelRecord::BindingShift, 1);
    struct Case {
        const char* what;
        LONG bookletPrint;  // 1: the driver makes booklets
        LONG duplex;
        bool marginKept;
        short dmDuplex;
    } cases[] = {
        {"booklet by the driver", 1, 3, false, DMDUP_VERTICAL},
        {"booklet without reduction by the driver", 1, 4, false, DMDUP_VERTICAL},
        {"booklet by the printer", 0, 3, true, DMDUP_VERTICAL},
        {"2-sided", 1, 2, true, DMDUP_VERTICAL},
        {"1-sided", 1, 1, true, DMDUP_SIMPLEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelSwitch booklet(&ModelRecord::BookletPrint, c.bookletPrint);
        Sheet sheet;
        sheet.oem().bBinding = 1;
        sheet.oem().nDuplex = c.duplex == 1 ? 2 : 1;
        sheet.oem().nOrientation = 1;
        sheet.block->devmode.dmDuplex = 0;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(Choose(page, kDuplex, c.duplex));
        EXPECT_EQ(sheet.oem().nDuplex, c.duplex);
        EXPECT_EQ(sheet.oem().bBinding, c.marginKept ? 1 : 0);
        EXPECT_EQ(IsDlgButtonChecked(page, kBindingMargin), c.marginKept ? BST_CHECKED : BST_UNCHECKED);
        const bool byDriver = !c.marginKept;
        for (int id : {kBindingMargin, kBindingEdge, kMarginSetting}) EXPECT_EQ(Enabled(page, id), !byDriver) << id;
        EXPECT_EQ(Enabled(page, kBooklet), byDriver);
        EXPECT_EQ(sheet.block->devmode.dmDuplex, c.dmDuplex);
        // Leaving keeps what the page shows: the booklet writes its order and border for the job.
        sheet.oem().nBookletOrder = 2;
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);
        EXPECT_EQ(sheet.oem().byNupPages, byDriver ? 0 : 1);
        EXPECT_EQ(sheet.oem().byBookletOrder, byDriver ? 2 : 1);
        Close();
    }
}

TEST_F(LayoutTest, ChapterListsAreCheckedOnLeavingWithTheirMessages)
{
    LoadRules("");
    const ModelSwitch chapters(&ModelRecord::ChapterMaxCnt, 40);
    struct Case {
        const char16_t* typed;
        BYTE chapterMode;
        const char16_t* message;  // empty: no message, the page is left
        const char16_t* shown;    // the list after leaving
    } cases[] = {
        {u"", 1, u"Nothing has been entered. \nEnter the pages at which a chapter starts.", u""},
        {u"1,4-6,5", 1, u"The page ranges overlap: 5", u"1,4-6,5"},
        {u"10000", 1, u"Page numbers cannot be higher than 9999.", u"10000"},
        {u"1,,3", 1,
         u"The page list is not valid. \nSeparate pages with commas and ranges with a hyphen, e.g. 1,3,5-8.", u"1,,3"},
        {u"0", 1, u"The page list is not valid. \nSeparate pages with commas and ranges with a hyphen, e.g. 1,3,5-8.",
         u"0"},
        {u"1-41", 1, u"Up to 40 pages can be listed.", u"1-41"},
        {u"9,3-5,1-2,", 1, u"", u"1-5,9"},
        {u"", 0, u"", u""},  // without chapters the list is not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        Sheet sheet;
        sheet.oem().bChapterMode = c.chapterMode;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        SetDlgItemTextW(page, kChapterPages, c.typed);
        boxes_.clear();
        const bool keep = Notify(page, PSN_KILLACTIVE) != FALSE;
        const std::u16string expected(c.message);
        EXPECT_EQ(keep, !expected.empty());
        ASSERT_EQ(boxes_.size(), expected.empty() ? 0u : 1u);
        if (!expected.empty()) {
            EXPECT_EQ(boxes_[0].text, expected);
        }
        EXPECT_EQ(Text(page, kChapterPages), std::u16string(c.shown));
        if (!keep) {
            WCHAR stored[kChapterChars];
            Mdl_GetWideField(sheet.oem().szChapterPage, kChapterChars, stored);
            EXPECT_EQ(std::u16string(stored), std::u16string(c.shown));
        }
        Close();
    }
}

TEST(LayoutChapterCut, ACutNeverSplitsADoubleByteCharacter)
{
    const std::u16string wide = u"\u3042";  // two bytes in code page 932
    struct Case {
        std::u16string text;
        bool cut;
        std::u16string kept;
    } cases[] = {
        {std::u16string(511, u'1'), false, std::u16string(511, u'1')},
        {std::u16string(600, u'1'), true, std::u16string(511, u'1')},
        {std::u16string(510, u'1') + wide, true, std::u16string(510, u'1')},
        {std::u16string(509, u'1') + wide + u"2", true, std::u16string(509, u'1') + wide},
        {std::u16string(300, wide[0]), true, std::u16string(255, wide[0])},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(CutChapterText(text, 932), c.cut) << c.text.size();
        EXPECT_EQ(text, c.kept) << c.text.size();
    }
}

TEST_F(LayoutTest, TypingBeyondTheListsBytesCutsItAtAWholeCharacter)
{
    LoadRules("");
    const UINT codePage = GetACP();
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    Sheet sheet;
    sheet.oem().bChapterMode = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const size_t notices = Notices([&] {
        // 602 bytes in code page 932: the 255th double-byte character would end at byte 512.
        SetDlgItemTextW(page, kChapterPages, (u"11" + std::u16string(300, u'\u3042')).c_str());
        Command(page, kChapterPages, EN_UPDATE);
    });
    EXPECT_EQ(Text(page, kChapterPages), u"11" + std::u16string(254, u'\u3042'));
    EXPECT_GE(notices, 1u);
    Close();  // while its sheet still exists
    platform::SetAnsiCodePage(codePage);
}

TEST_F(LayoutTest, TheNupListHoldsThePostersOnlyOnAPosterModel)
{
    LoadRules("");
    struct Case {
        LONG poster;
        LRESULT items;
    } cases[] = {{1, 8}, {0, 5}};
    for (const Case& c : cases) {
        const ModelSwitch poster(&ModelRecord::Poster, c.poster);
        Sheet sheet;
        sheet.oem().bNup = 1;
        sheet.oem().nNup = 8;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(SendDlgItemMessageW(page, kNupList, CB_GETCOUNT, 0, 0), c.items) << c.poster;
        // A stored poster the list lacks has no selection, and the page cannot be left with it.
        EXPECT_EQ(SendDlgItemMessageW(page, kNupList, CB_GETCURSEL, 0, 0) >= 0, c.poster == 1);
        EXPECT_EQ(Notify(page, PSN_KILLACTIVE) != FALSE, c.poster == 0);
        Close();
    }
}

// Switching pages per sheet on over a stored poster and a manual zoom: a printer set to show
// constraint messages asks whether the poster gives way (Yes: 2-up; No: pages per sheet stays
// off); without that setting, or with automatic zoom, nothing is asked and the poster stays.
TEST_F(LayoutTest, ThePosterQuestionComesOnlyWithConstraintMessagesOverAManualZoom)
{
    LoadRules("");
    const ModelSwitch poster(&ModelRecord::Poster, 1);
    struct Case {
        const char* what;
        BYTE displayMessages;
        BYTE scaleAuto;
        int answer;
        size_t questions;
        BYTE nupAfter;
        BYTE nupCountAfter;
    } cases[] = {
        {"asked, Yes", 1, 0, IDYES, 1, 1, 1},
        {"asked, No", 1, 0, IDNO, 1, 0, 8},
        {"constraint messages off", 0, 0, IDYES, 0, 1, 8},
        {"automatic zoom", 1, 1, IDYES, 0, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet sheet;
        sheet.oem().bNup = 0;
        sheet.oem().nNup = 8;
        sheet.oem().bScaleAuto = c.scaleAuto;
        sheet.devOption().DisplayConstMsg = c.displayMessages;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        boxes_.clear();
        answer_ = c.answer;
        CheckDlgButton(page, kNup, BST_CHECKED);
        Click(page, kNup);
        ASSERT_EQ(boxes_.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(boxes_[0].caption, u"Printer Driver - Confirm Change");
            // Message 1 of the table, its line break, then message 74.
            const std::u16string& text = boxes_[0].text;
            const std::u16string first = u"Changing this setting also changes other settings:";
            const std::u16string second = u"The poster layout cancels manual zoom.";
            EXPECT_EQ(text.substr(0, first.size()), first);
            EXPECT_NE(text.find(u'\n', first.size()), std::u16string::npos);
            ASSERT_GE(text.size(), second.size());
            EXPECT_EQ(text.substr(text.size() - second.size()), second);
        }
        EXPECT_EQ(sheet.oem().bNup, c.nupAfter);
        EXPECT_EQ(IsDlgButtonChecked(page, kNup), c.nupAfter ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(sheet.oem().nNup, c.nupCountAfter);
        Close();
    }
    answer_ = IDYES;
}

// Choosing a poster while 2-sided is on: the rule forces 1-sided and locks the 2-sided combo. The
// combo shows 1-sided, and leaving the page reads back 1-sided, not the choice the combo had.
TEST_F(LayoutTest, AForcedOneSidedChoiceReachesTheDuplexComboAndSurvivesLeaving)
{
    LoadRules(R"(
rule restriction {
  target "DoubleSides"
  value "DoubleSides" = "Simplex"
  when "Nup" = "NupON" and ("Nup_op" = "2x2" or "Nup_op" = "3x3" or "Nup_op" = "4x4")
  message 707
  lock
}
)");
    const ModelSwitch poster(&ModelRecord::Poster, 1);
    Sheet sheet;
    sheet.oem().nDuplex = 2;
    sheet.oem().bNup = 1;
    sheet.oem().nNup = 2;
    sheet.devOption().DisplayConstMsg = 1;
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const auto shownDuplex = [&] {
        const LRESULT at = SendDlgItemMessageW(page, kDuplex, CB_GETCURSEL, 0, 0);
        return at >= 0 ? ItemOptionId(SendDlgItemMessageW(page, kDuplex, CB_GETITEMDATA, at, 0)) : -1;
    };
    ASSERT_EQ(shownDuplex(), 2);
    ASSERT_TRUE(Choose(page, kNupList, 7));  // a poster over 2 x 2 sheets
    EXPECT_EQ(sheet.oem().nDuplex, 1);
    EXPECT_EQ(shownDuplex(), 1) << "the combo shows the forced choice";
    EXPECT_FALSE(Enabled(page, kDuplex));
    EXPECT_EQ(Notify(page, PSN_KILLACTIVE), FALSE);
    EXPECT_EQ(sheet.oem().nDuplex, 1) << "leaving the page reads the combo back";
    Close();
}

TEST_F(LayoutTest, TheLayoutModeListHoldsTheShippedModesOfTheSheetOrientation)
{
    LoadRules("");
    const ModelSwitch engine(&ModelRecord::Engine2in1, 1);
    std::vector<LONG> seen[2];
    for (int i = 0; i < 2; ++i) {
        Sheet sheet;
        sheet.oem().nOrientation = static_cast<SHORT>(i + 1);
        sheet.oem().bLayout = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const LRESULT count = SendDlgItemMessageW(page, kLayoutMode, CB_GETCOUNT, 0, 0);
        for (LRESULT item = 0; item < count; ++item) {
            seen[i].push_back(ItemOptionId(SendDlgItemMessageW(page, kLayoutMode, CB_GETITEMDATA, item, 0)));
        }
        Close();
    }
    // Combination and repeat in either orientation; the rotated repeats by the way the sheet turns.
    const std::vector<LONG> sideways = {0, 1, 2, 3}, upright = {0, 1, 4, 5};
    EXPECT_TRUE((seen[0] == sideways && seen[1] == upright) || (seen[0] == upright && seen[1] == sideways))
        << seen[0].size() << " and " << seen[1].size() << " items";
}

TEST_F(LayoutTest, DefaultRestoresTheLayoutButKeepsTheMargins)
{
    LoadRules("");
    Sheet sheet;
    const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
    OEMDEV& s = sheet.oem();
    s.bNup = !defaults.bNup;
    s.nNup = 4;
    s.nDuplex = defaults.nDuplex == 2 ? 1 : 2;
    s.bBinding = !defaults.bBinding;
    s.bStopBlankPaper = !defaults.bStopBlankPaper;
    s.bImgShift = !defaults.bImgShift;
    s.bChapterMode = !defaults.bChapterMode;
    Mdl_SetWideField(s.szChapterPage, kChapterChars, u"3,7");
    s.bTABImageShift = !defaults.bTABImageShift;
    s.nBindingUp = static_cast<SHORT>(defaults.nBindingUp + 50);
    s.nFrontImgShiftGap = static_cast<SHORT>(defaults.nFrontImgShiftGap + 20);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    const size_t notices = Notices([&] { Click(page, kDefault); });
    EXPECT_EQ(s.bNup, defaults.bNup);
    EXPECT_EQ(s.nNup, defaults.nNup);
    EXPECT_EQ(s.nDuplex, defaults.nDuplex);
    EXPECT_EQ(s.bBinding, defaults.bBinding);
    EXPECT_EQ(s.bStopBlankPaper, defaults.bStopBlankPaper);
    EXPECT_EQ(s.bImgShift, defaults.bImgShift);
    EXPECT_EQ(s.bChapterMode, defaults.bChapterMode);
    EXPECT_EQ(s.bTABImageShift, defaults.bTABImageShift);
    WCHAR wanted[kChapterChars];
    Mdl_GetWideField(defaults.szChapterPage, kChapterChars, wanted);
    EXPECT_EQ(Text(page, kChapterPages), std::u16string(wanted));
    EXPECT_EQ(IsDlgButtonChecked(page, kNup), defaults.bNup ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(s.nBindingUp, defaults.nBindingUp + 50);
    EXPECT_EQ(s.nFrontImgShiftGap, defaults.nFrontImgShiftGap + 20);
    EXPECT_GE(notices, 1u);
    Close();  // while its sheet still exists
}

// Each check box of the page on its own: Default takes its setting back, shows it and tells the
// sheet; a box the window lacks leaves its setting alone.
TEST_F(LayoutTest, DefaultTakesEachCheckBoxBackAndShowsIt)
{
    LoadRules("");
    const struct {
        int control;
        BYTE OEMDEV::*field;
    } cases[] = {
        {kCombination, &OEMDEV::bLayout},       {kAdhesive, &OEMDEV::bMusenToji},
        {kBindingMargin, &OEMDEV::bBinding},    {kRotate180, &OEMDEV::bRotate180},
        {kSaveBlank, &OEMDEV::bStopBlankPaper}, {kImageShift, &OEMDEV::bImgShift},
        {kChapter, &OEMDEV::bChapterMode},      {kTabImageShift, &OEMDEV::bTABImageShift},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        Sheet sheet;
        const OEMDEV defaults = *Mdl_GetDefaultOEMDev(&sheet.page);
        const BYTE other = defaults.*c.field ? 0 : 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        sheet.oem().*c.field = other;
        Page_SetCheck(page, c.control, other);
        const bool there = GetDlgItem(page, c.control) != nullptr;
        const size_t notices = Notices([&] { Click(page, kDefault); });
        EXPECT_EQ(sheet.oem().*c.field, there ? defaults.*c.field : other);
        if (there) {
            EXPECT_EQ(IsDlgButtonChecked(page, c.control), defaults.*c.field ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_GE(notices, 1u);
        }
        Close();
    }
}

TEST_F(LayoutTest, ARefusedChangeRestoresTheCheckAndSendsNoNotice)
{
    LoadRules(kBlankPaperRules);
    struct Case {
        int answer;
        BYTE saveBlank;
        BYTE imageShift;
        size_t notices;
    } cases[] = {{IDNO, 0, 1, 0}, {IDYES, 1, 0, 1}};
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.oem().bStopBlankPaper = 0;
        sheet.oem().bImgShift = 1;
        sheet.devOption().DisplayConstMsg = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        answer_ = c.answer;
        CheckDlgButton(page, kSaveBlank, BST_CHECKED);
        const size_t notices = Notices([&] { Click(page, kSaveBlank); });
        EXPECT_EQ(sheet.oem().bStopBlankPaper, c.saveBlank) << c.answer;
        EXPECT_EQ(IsDlgButtonChecked(page, kSaveBlank), c.saveBlank ? BST_CHECKED : BST_UNCHECKED) << c.answer;
        EXPECT_EQ(sheet.oem().bImgShift, c.imageShift) << c.answer;
        EXPECT_EQ(notices, c.notices) << c.answer;
        Close();
    }
    answer_ = IDYES;
}

}  // namespace
