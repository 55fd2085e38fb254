// The "Per Page Setting" dialog opened from the Cover page's button and driven as a user would:
// typing page texts, choosing values, adding, deleting and selecting rows, changing lists, then OK
// or Cancel. The expected result of each sequence is the sheet's lists after the dialog and the
// messages it showed.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "cst/cst_perpage.h"
#include "gdi32/surface_dc.h"
#include "model.h"
#include "page_fixture.h"
#include "docpages/page_cover.h"
#include "perpage/perpage_dialog.h"
#include "pagekit/perpage_lists.h"
#include "win/commctrl.h"
#include "win/user32_paint.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
using namespace perpage_dialog;

class PerPageDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // Ten lists in the sheet, list 1 holding `pages` (print type 1, no tab paper).
    Sheet& NewSheet(std::initializer_list<const char16_t*> pages = {})
    {
        Sheet& sheet = sheets_.emplace_back();
        for (int i = 0; i < kInterSheetLists; ++i) {
            InterSheetList list{};
            std::vector<ISPerPage> entries;
            if (i == 0)
                for (const char16_t* text : pages) {
                    ISPerPage e = Dlg_DefaultPerPageEntry();
                    std::memcpy(e.szPageNumber, text, (std::u16string(text).size() + 1) * 2);
                    e.nPrintType = 1;
                    e.nIndex = static_cast<LONG>(entries.size() + 1);
                    entries.push_back(e);
                }
            list.pages = entries.empty() ? nullptr : entries.data();
            list.pageCount = static_cast<LONG>(entries.size());
            list.tab1 = list.tab2 = Dlg_DefaultTabPaper();
            Dlg_ReplaceSheetList(sheet.workArea(), i, Mdl_CopyInterSheetList(&list));
        }
        sheet.oem().CoverMFP.bUsePerPageSet = 1;
        sheet.oem().CoverMFP.nPerPageList = 1;
        return sheet;
    }
    // Opens the dialog from the Cover page, lets `act` work in it and ends it with `finish`.
    void Run(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(203, Prc_DocCoverPageProc_T3, sheet);
        ASSERT_NE(page, nullptr);
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            acted = true;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(cover::kPerPageEdit, BN_CLICKED), 0);
        platform::SetModalScript({});
        EXPECT_TRUE(acted) << "the dialog opened";
    }
    // Opens the dialog, presses `button` in it, lets `act` work in the sub-dialog and ends that with
    // `finish` (a sub-dialog still open after it is cancelled); then ends the dialog with `last`.
    void RunSub(Sheet& sheet, int button, const std::function<void(HWND)>& act, int finish, int last)
    {
        HWND page = OpenPage(203, Prc_DocCoverPageProc_T3, sheet);
        ASSERT_NE(page, nullptr);
        int stage = 0;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth == 1 && stage == 0) {
                stage = 1;
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(last, BN_CLICKED), 0);
                return true;
            }
            if (depth == 2 && stage == 1) {
                stage = 2;
                act(dialog);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
                return true;
            }
            return false;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(cover::kPerPageEdit, BN_CLICKED), 0);
        platform::SetModalScript({});
        EXPECT_EQ(stage, 2) << "the sub-dialog opened";
    }
    std::vector<std::u16string> Pages(Sheet& sheet, int list = 0)
    {
        std::vector<std::u16string> out;
        const InterSheetList* l = Dlg_SheetList(sheet.workArea(), list);
        for (LONG i = 0; l && l->pages && i < l->pageCount; ++i) out.emplace_back(l->pages[i].szPageNumber);
        return out;
    }
    void CloseSheet(Sheet& sheet)
    {
        Close();
        for (int i = 0; i < kInterSheetLists; ++i) Dlg_ReplaceSheetList(sheet.workArea(), i, nullptr);
    }
    std::deque<Sheet> sheets_;
    std::vector<std::u16string> boxes_;
};

void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Types `text` one character at a time into the page-number field, the caret after each.
void Type(HWND dialog, const std::u16string& text, int id = kPageNumber)
{
    for (char16_t c : text) {
        WCHAR now[64] = {};
        GetDlgItemTextW(dialog, id, now, 64);
        const std::u16string next = std::u16string(now) + c;
        SetDlgItemTextW(dialog, id, next.c_str());
        SendDlgItemMessageW(dialog, id, EM_SETSEL, next.size(), next.size());
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
}

std::u16string Shown(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

void SelectRow(HWND dialog, int row)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendDlgItemMessageW(dialog, kListView, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int SelectedRow(HWND dialog)
{
    return static_cast<int>(
        SendDlgItemMessageW(dialog, kListView, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Chooses the value `id` of setting kind `kind` (its line in the setting list, then the value).
void Choose(HWND dialog, LONG kind, LONG id)
{
    HWND lines = GetDlgItem(dialog, kSettingLines);
    const LRESULT count = SendMessageW(lines, LB_GETCOUNT, 0, 0);
    bool found = false;
    for (LRESULT i = 0; i < count && !found; ++i)
        if (SendMessageW(lines, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kind) {
            SendMessageW(lines, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSettingLines, LBN_SELCHANGE), reinterpret_cast<LPARAM>(lines));
            found = true;
        }
    ASSERT_TRUE(found) << "setting line " << kind;
    HWND values = GetDlgItem(dialog, kValues);
    const LRESULT items = SendMessageW(values, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < items; ++i) {
        const auto* record =
            reinterpret_cast<const OptionListItem*>(SendMessageW(values, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
        if (record && Mdl_ListRecordId(record) == id) {
            SendMessageW(values, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kValues, CBN_SELENDOK), reinterpret_cast<LPARAM>(values));
            return;
        }
    }
    ADD_FAILURE() << "kind " << kind << " has no value " << id;
}

bool Mentions(const std::vector<std::u16string>& boxes, const char16_t* part)
{
    for (const std::u16string& box : boxes)
        if (box.find(part) != std::u16string::npos) return true;
    return false;
}

TEST_F(PerPageDialogTest, ScriptedSessionsLeaveTheExpectedLists)
{
    struct Case {
        const char* name;
        std::initializer_list<const char16_t*> before;
        std::function<void(HWND)> act;
        int finish;
        std::vector<std::u16string> after;
        const char16_t* message;  // a part of a message the session shows (empty: none at all)
    } cases[] = {
        {"typed texts are normalised when the next entry is added",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Type(d, u"3,1-2");
             Click(d, kAdd);
             Type(d, u"5");
         },
         IDOK,
         {u"1-3", u"5"},
         u""},
        {"a typed 0 is undone",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Type(d, u"0");
             EXPECT_EQ(Shown(d, kPageNumber), u"");
             Type(d, u"20");
         },
         IDOK,
         {u"20"},
         u""},
        {"a comma or hyphen in a tab entry is undone",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Type(d, u"3");
             Choose(d, 6, 1);
             Type(d, u",");
             Type(d, u"-");
             EXPECT_EQ(Shown(d, kPageNumber), u"3");
         },
         IDOK,
         {u"3"},
         u""},
        {"tab paper on a range is refused with its message",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Type(d, u"1-3");
             Choose(d, 6, 1);
         },
         IDOK,
         {u"1-3"},
         u"Tab paper can be set only for a single page."},
        {"leaving an entry that overlaps another shows the shared pages",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Type(d, u"1-5");
             Click(d, kAdd);
             Type(d, u"4-8");
             SelectRow(d, 1);
             EXPECT_EQ(SelectedRow(d), 2) << "the row stays";
         },
         IDCANCEL,
         {},
         u"The page ranges overlap: 4-5"},
        {"a second Add on an empty entry stops with its message",
         {},
         [](HWND d) {
             Click(d, kAdd);
             Click(d, kAdd);
             EXPECT_EQ(SendDlgItemMessageW(d, kListView, LVM_GETITEMCOUNT, 0, 0), 3) << "start, one entry, end";
             EXPECT_EQ(SelectedRow(d), 1);
         },
         IDCANCEL,
         {},
         u"Nothing has been entered. \nEnter the page numbers."},
        {"deleting the last entry makes the end row current",
         {u"1", u"2"},
         [](HWND d) {
             SelectRow(d, 2);
             Click(d, kDelete);
             EXPECT_EQ(SelectedRow(d), 2) << "the end row";
             EXPECT_EQ(Shown(d, kPageNumber), u"");
         },
         IDOK,
         {u"1"},
         u"Per-page setting for page 2"},
        {"an entry without pages that moves up on Delete is checked at once",
         {u"1", u""},
         [](HWND d) {
             SelectRow(d, 1);
             Click(d, kDelete);
             EXPECT_EQ(GetFocus(), GetDlgItem(d, kPageNumber));
         },
         IDCANCEL,
         {u"1", u""},
         u"Nothing has been entered. \nEnter the page numbers."},
        {"moving an entry up",
         {u"1", u"2"},
         [](HWND d) {
             SelectRow(d, 2);
             Click(d, kUp);
             EXPECT_EQ(SelectedRow(d), 1);
         },
         IDOK,
         {u"2", u"1"},
         u""},
        {"a typed insert page becomes the up-down control's position",
         {u"1"},
         [](HWND d) {
             SelectRow(d, 1);
             Choose(d, 2, 1001);  // a tray of the insert page
             EXPECT_EQ(Shown(d, kInsertPage), u"1");
             Type(d, u"2", kInsertPage);
             // Emptied, the edit holds no number: the control keeps the last one typed.
             SetDlgItemTextW(d, kInsertPage, u"");
             BOOL failed = FALSE;
             EXPECT_EQ(SendDlgItemMessageW(d, kInsertPageUpDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)),
                       12);
             EXPECT_TRUE(failed);
         },
         IDOK,
         {u"1"},
         u"from 1 to 20"},
        {"Cancel after edits keeps the lists",
         {u"1", u"2"},
         [](HWND d) {
             SelectRow(d, 1);
             Type(d, u"0");
             Click(d, kAdd);
             Type(d, u"7");
             SelectRow(d, 2);
             Click(d, kDelete);
         },
         IDCANCEL,
         {u"1", u"2"},
         u"Per-page setting for page 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet(c.before);
        boxes_.clear();
        Run(sheet, c.act, c.finish);
        EXPECT_EQ(Pages(sheet), c.after);
        if (c.message[0])
            EXPECT_TRUE(Mentions(boxes_, c.message))
                << (boxes_.empty() ? "no message" : wstr::ToUtf8(boxes_[0])) << boxes_.size();
        else EXPECT_TRUE(boxes_.empty()) << wstr::ToUtf8(boxes_[0]);
        CloseSheet(sheet);
    }
}

TEST_F(PerPageDialogTest, TabPaperIsStoredAndAListChangeShowsTheOtherList)
{
    Sheet& sheet = NewSheet({u"1"});
    Run(
        sheet,
        [](HWND d) {
            SelectRow(d, 1);
            Choose(d, 6, 2);
            Type(d, u"Intro", kCaption);
            HWND combo = GetDlgItem(d, kListCombo);
            SendMessageW(combo, CB_SETCURSEL, 2, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kListCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
            EXPECT_EQ(SendDlgItemMessageW(d, kListView, LVM_GETITEMCOUNT, 0, 0), 2) << "list 3 is empty";
        },
        IDOK);
    const InterSheetList* one = Dlg_SheetList(sheet.workArea(), 0);
    ASSERT_EQ(+one->pageCount, 1);
    EXPECT_EQ(+one->pages[0].fgUseTabPaper, 2);
    EXPECT_EQ(std::u16string(one->pages[0].szTabText), u"Intro");
    EXPECT_EQ(+sheet.oem().CoverMFP.nPerPageList, 3);
    CloseSheet(sheet);
}

TEST_F(PerPageDialogTest, CancelRestoresTheListsAndTheChosenListByteForByte)
{
    Sheet& sheet = NewSheet({u"1", u"3-4"});
    std::vector<BYTE> before(sizeof(ISPerPage) * 2);
    std::memcpy(before.data(), Dlg_SheetList(sheet.workArea(), 0)->pages, before.size());
    Run(
        sheet,
        [](HWND d) {
            SelectRow(d, 2);
            Choose(d, 1, 2);
            Click(d, kAdd);
            Type(d, u"9");
            HWND combo = GetDlgItem(d, kListCombo);
            SendMessageW(combo, CB_SETCURSEL, 4, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kListCombo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
            Click(d, kAdd);
            Type(d, u"2");
        },
        IDCANCEL);
    const InterSheetList* one = Dlg_SheetList(sheet.workArea(), 0);
    ASSERT_EQ(+one->pageCount, 2);
    EXPECT_EQ(std::memcmp(one->pages, before.data(), before.size()), 0);
    EXPECT_EQ(+Dlg_SheetList(sheet.workArea(), 4)->pageCount, 0);
    EXPECT_EQ(+sheet.oem().CoverMFP.nPerPageList, 1);
    CloseSheet(sheet);
}

TEST_F(PerPageDialogTest, AddIsDisabledAtTheModelsLimit)
{
    const LONG kept = g_modelRecord->PPS_LVEditLines;
    g_modelRecord->PPS_LVEditLines = 20;
    Sheet& sheet = NewSheet({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"12", u"13", u"14",
                             u"15", u"16", u"17", u"18", u"19"});
    Run(
        sheet,
        [](HWND d) {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kAdd)));
            Click(d, kAdd);
            Type(d, u"20");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kAdd)));
            Click(d, kAdd);  // refused as the button would be
        },
        IDOK);
    EXPECT_EQ(Pages(sheet).size(), 20u);
    g_modelRecord->PPS_LVEditLines = kept;
    CloseSheet(sheet);
}

void SetName(Sheet& sheet, int list, const char16_t* name)
{
    InterSheetList* l = Dlg_SheetList(sheet.workArea(), list);
    std::memset(l->name, 0, sizeof l->name);
    std::memcpy(l->name, name, std::u16string(name).size() * 2);
}

TEST_F(PerPageDialogTest, ListNameEdit)
{
    constexpr int kNameEdit = 1626, kDefault = 1032;
    struct Case {
        const char* name;
        LONG list;  // the document's list
        std::function<void(HWND)> act;
        int finish;
        const char16_t* stored;   // the list's name afterwards
        const char16_t* message;  // a part of the message shown (empty: none)
    } cases[] = {
        {"the name of another list is refused", 2, [](HWND d) { SetDlgItemTextW(d, kNameEdit, u"Five"); }, IDOK, u"Two",
         u"\"Five\" names another per-page list."},
        {"its own name is accepted", 2, [](HWND d) { SetDlgItemTextW(d, kNameEdit, u"Two"); }, IDOK, u"Two", u""},
        {"a new name", 2, [](HWND d) { SetDlgItemTextW(d, kNameEdit, u"Appendix"); }, IDOK, u"Appendix", u""},
        {"17 characters are cut to 16", 2, [](HWND d) { SetDlgItemTextW(d, kNameEdit, u"ABCDEFGHIJKLMNOPQ"); }, IDOK,
         u"ABCDEFGHIJKLMNOP", u""},
        // The description data's edit rule of the field asks for 1 to 16 characters.
        {"an empty name is refused", 2, [](HWND d) { SetDlgItemTextW(d, kNameEdit, u""); }, IDOK, u"Two",
         u"Enter 1 to 16 characters."},
        {"Default names list 3 after its row", 3, [](HWND d) { Click(d, kDefault); }, IDOK, u"List 3", u""},
        {"Cancel after Default keeps the old name", 3, [](HWND d) { Click(d, kDefault); }, IDCANCEL, u"Three", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet();
        const char16_t* names[] = {u"One", u"Two", u"Three", u"Four", u"Five"};
        for (int i = 0; i < 5; ++i) SetName(sheet, i, names[i]);
        sheet.oem().CoverMFP.nPerPageList = static_cast<BYTE>(c.list);
        boxes_.clear();
        RunSub(sheet, kListName, c.act, c.finish, IDOK);
        EXPECT_EQ(std::u16string(Dlg_SheetList(sheet.workArea(), c.list - 1)->name), std::u16string(c.stored));
        if (c.message[0])
            EXPECT_TRUE(Mentions(boxes_, c.message))
                << (boxes_.empty() ? "no message" : wstr::ToUtf8(boxes_[0])) << boxes_.size();
        else EXPECT_TRUE(boxes_.empty()) << wstr::ToUtf8(boxes_[0]);
        CloseSheet(sheet);
    }
}

// The punch and staple dialogs set the document's position; Cancel in them, or Cancel of the
// per-page dialog afterwards, puts the old one back.
TEST_F(PerPageDialogTest, PunchAndStaplePositions)
{
    struct Case {
        const char* name;
        int button, combo;
        BYTE OEMDEV::*field;
        int finish, last;
        bool changed;
    } cases[] = {
        {"punch, OK", kPunch, 1050, &OEMDEV::nPunchNum, IDOK, IDOK, true},
        {"punch, Cancel", kPunch, 1050, &OEMDEV::nPunchNum, IDCANCEL, IDOK, false},
        {"punch, OK, then Cancel of the list dialog", kPunch, 1050, &OEMDEV::nPunchNum, IDOK, IDCANCEL, false},
        {"staple, OK", kStaple, 1047, &OEMDEV::nStapleMode, IDOK, IDOK, true},
        {"staple, Cancel", kStaple, 1047, &OEMDEV::nStapleMode, IDCANCEL, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet();
        const BYTE before = sheet.oem().*c.field;
        LONG chosen = -1;
        RunSub(
            sheet, c.button,
            [&](HWND d) {
                HWND combo = GetDlgItem(d, c.combo);
                const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                ASSERT_GT(count, 1);
                // The shipped rules refuse some positions (the old one comes back); the first that
                // they accept is kept.
                for (LRESULT i = 0; i < count && chosen < 0; ++i) {
                    const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
                    const LONG id = Mdl_ListRecordId(reinterpret_cast<void*>(data));
                    if (id == before) continue;
                    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                    SendMessageW(d, WM_COMMAND, MAKEWPARAM(c.combo, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
                    if (sheet.oem().*c.field == id) chosen = id;
                    else EXPECT_EQ(+(sheet.oem().*c.field), +before) << "a refused position puts the old one back";
                }
            },
            c.finish, c.last);
        ASSERT_GE(chosen, 0);
        EXPECT_EQ(+(sheet.oem().*c.field), c.changed ? chosen : before);
        CloseSheet(sheet);
    }
}

// The index paper dialog (template 209 on the shipped two-set model) opened from the per-page
// dialog, then the per-page dialog ended with OK.
TEST_F(PerPageDialogTest, IndexPaperSettings)
{
    constexpr int kSets = 2499, kCount = 1002, kGap = 1654, kGapRange = 1655, kText = 1656;
    auto chooseCount = [](HWND d, LONG tabs) {
        HWND combo = GetDlgItem(d, kCount);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(tabs - 1), 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(kCount, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
    };
    auto type = [](HWND d, int id, const char16_t* text) {
        SetDlgItemTextW(d, id, text);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    };
    struct Case {
        const char* name;
        LONG paper, tabs, gap;  // tab set 1 before
        std::function<void(HWND)> act;
        int finish;
        TabPaper (*expected)(TabPaper one);  // tab set 1 afterwards from the one before
        LONG tabs2;                          // tab set 2's count afterwards
        const char16_t* message;
    } cases[] = {
        {"one tab has no gap", 9, 5, 10,
         [&](HWND d) {
             chooseCount(d, 1);
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kGap)));
             EXPECT_EQ(Shown(d, kGap), u"0");
         },
         IDOK,
         [](TabPaper t) {
             t.nNumberOfTab = 1;
             t.nGap = 0;
             return t;
         },
         5, u""},
        {"twelve tabs on Letter tab paper allow 17 mm", 1, 12, 20,
         [](HWND d) {
             EXPECT_EQ(Shown(d, kGapRange), u"mm [0...17]");
             EXPECT_EQ(Shown(d, kGap), u"17");
         },
         IDOK,
         [](TabPaper t) {
             t.nGap = 17;
             return t;
         },
         5, u""},
        {"twelve tabs on A4 tab paper allow 18 mm", 9, 12, 20,
         [](HWND d) { EXPECT_EQ(Shown(d, kGapRange), u"mm [0...18]"); }, IDOK,
         [](TabPaper t) {
             t.nGap = 18;
             return t;
         },
         5, u""},
        {"a text position of -7", 9, 5, 10, [&](HWND d) { type(d, kText, u"-7"); }, IDOK,
         [](TabPaper t) {
             t.nTextPosition = -7;
             return t;
         },
         5, u""},
        {"a text position of 12 is refused", 9, 5, 10, [&](HWND d) { type(d, kText, u"12"); }, IDOK,
         [](TabPaper t) { return t; }, 5, u"Enter a value from -10 to 10."},
        {"a space above of 51 is refused and its field named", 9, 5, 10, [&](HWND d) { type(d, 1645, u"51"); }, IDOK,
         [](TabPaper t) { return t; }, 5, u"from 0 to 50. \n(Space Above)"},
        {"a text position of -11 is refused and its field named", 9, 5, 10, [&](HWND d) { type(d, kText, u"-11"); },
         IDOK, [](TabPaper t) { return t; }, 5, u"from -10 to 10. \n(Text Position)"},
        {"Cancel restores both sets", 9, 5, 10,
         [&](HWND d) {
             chooseCount(d, 7);
             HWND sets = GetDlgItem(d, kSets);
             SendMessageW(sets, LB_SETCURSEL, 1, 0);
             SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSets, LBN_SELCHANGE), reinterpret_cast<LPARAM>(sets));
             chooseCount(d, 3);
         },
         IDCANCEL, [](TabPaper t) { return t; }, 5, u""},
        {"OK keeps both sets", 9, 5, 10,
         [&](HWND d) {
             chooseCount(d, 7);
             HWND sets = GetDlgItem(d, kSets);
             SendMessageW(sets, LB_SETCURSEL, 1, 0);
             SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSets, LBN_SELCHANGE), reinterpret_cast<LPARAM>(sets));
             chooseCount(d, 3);
         },
         IDOK,
         [](TabPaper t) {
             t.nNumberOfTab = 7;
             return t;
         },
         3, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet({u"2"});
        InterSheetList* list = Dlg_SheetList(sheet.workArea(), 0);
        list->tab1.nPaperSize = c.paper;
        list->tab1.nNumberOfTab = c.tabs;
        list->tab1.nGap = c.gap;
        for (const auto& item : {std::pair{9, std::array<LONG, 3>{2230, 2970, 2100}}, {1, {2286, 2794, 2159}}})
            if (item.first == c.paper) {
                list->tab1.cx = item.second[0];
                list->tab1.cy = item.second[1];
                list->tab1.ofsHorzTab = item.second[2];
            }
        list->tab2.nNumberOfTab = 5;
        list->pages[0].fgUseTabPaper = 1;
        list->pages[0].nTabPos = 2;
        const TabPaper before = list->tab1;
        boxes_.clear();
        RunSub(sheet, kIndexPaper, c.act, c.finish, IDOK);
        list = Dlg_SheetList(sheet.workArea(), 0);
        const TabPaper want = c.expected(before);
        EXPECT_EQ(std::memcmp(&list->tab1, &want, sizeof want), 0)
            << list->tab1.nNumberOfTab << " tabs, gap " << list->tab1.nGap << ", text " << list->tab1.nTextPosition;
        EXPECT_EQ(+list->tab2.nNumberOfTab, c.tabs2);
        // A changed tab count sends every tab entry back to the next tab.
        EXPECT_EQ(+list->pages[0].nTabPos, list->tab1.nNumberOfTab != c.tabs || c.tabs2 != 5 ? 0 : 2);
        if (c.message[0])
            EXPECT_TRUE(Mentions(boxes_, c.message)) << (boxes_.empty() ? "no message" : wstr::ToUtf8(boxes_[0]));
        else EXPECT_TRUE(boxes_.empty()) << wstr::ToUtf8(boxes_[0]);
        CloseSheet(sheet);
    }
}

TEST(PerPageTabGap, LargestGapByTabsAndPaper)
{
    EXPECT_EQ(Dlg_GetMaxTabGap(nullptr), 20) << "no list open";
    // tabs: {Letter tab paper (id 1), any other}
    const LONG table[16][2] = {{0, 0},   {20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20},
                               {20, 20}, {20, 20}, {19, 20}, {18, 19}, {17, 18}, {16, 17}, {15, 16}, {14, 15}};
    InterSheetList list{};
    PerPageEditState& edit = Ui_PerPageEditState();
    InterSheetList* kept = edit.lists[0];
    const LONG keptShown = edit.listShown;
    edit.lists[0] = &list;
    edit.listShown = 0;
    for (LONG tabs = 1; tabs <= 15; ++tabs)
        for (int paper : {0, 1}) {
            list.tab1.nNumberOfTab = tabs;
            list.tab1.nPaperSize = paper == 0 ? 1 : 9;
            EXPECT_EQ(Dlg_GetMaxTabGap(nullptr), table[tabs][paper]) << tabs << " tabs, paper " << list.tab1.nPaperSize;
        }
    edit.lists[0] = kept;
    edit.listShown = keptShown;
}

}  // namespace

namespace {

// ---- Caption detail (141) ----

constexpr int kOrientation = 1664, kPositionV = 1665, kPositionH = 1004, kFace = 1669, kStyle = 1671, kSize = 1672,
              kCaptionDefault = 1032;

// Chooses the item whose option id is `id` in an owner-drawn combo of dialog 141.
void PickId(HWND dialog, int combo, LONG id)
{
    HWND box = GetDlgItem(dialog, combo);
    const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data && data != CB_ERR && Mdl_ListRecordId(reinterpret_cast<void*>(data)) == id) {
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK), reinterpret_cast<LPARAM>(box));
            return;
        }
    }
    ADD_FAILURE() << "combo " << combo << " offers no " << id;
}

LONG SelectedId(HWND dialog, int combo)
{
    const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    return Mdl_ListRecordId(
        reinterpret_cast<void*>(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
}

void TypeSize(HWND dialog, const char16_t* text)
{
    SetDlgItemTextW(dialog, kSize, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSize, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, kSize)));
}

// The caption fields of an entry as the dialog sets them.
struct Caption {
    LONG orient, positionV, positionH, style;
    DWORD size;
    LONG tabPos, realTabPos;
    std::u16string face;
    bool operator==(const Caption&) const = default;
};
Caption CaptionOf(const ISPerPage& e)
{
    size_t n = 0;
    while (n < 32 && e.szFontName[n]) ++n;
    return {e.nOrient, e.nPositionV, e.nPositionH,  e.nStyle,
            e.dwSize,  e.nTabPos,    e.nRealTabPos, std::u16string(e.szFontName, n)};
}
std::ostream& operator<<(std::ostream& out, const Caption& c)
{
    return out << "orient " << c.orient << " v " << c.positionV << " h " << c.positionH << " style " << c.style
               << " size " << c.size << " tab " << c.tabPos << " real " << c.realTabPos << " face "
               << wstr::ToUtf8(c.face);
}

}  // namespace

// The caption detail dialog opened from the per-page dialog's button edits the current entry's
// caption: each session a table row, the expected result the entry stored after OK of the
// per-page dialog, and the message the session showed.
TEST_F(PerPageDialogTest, CaptionDetailSessions)
{
    const ISPerPage& defaults = Dlg_DefaultPerPageEntry();
    const Caption stored = {1, 0, 2, 1, 20, 3, 4, u"Stored Face"};
    const Caption defaultCaption = {0, 1, 1, 0, 12, 3, 1, CaptionOf(defaults).face};
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        int finish;
        Caption expected;
        const char16_t* message;
    } cases[] = {
        {"each value chosen",
         [](HWND d) {
             PickId(d, kOrientation, 0);
             PickId(d, kPositionV, 2);
             PickId(d, kPositionH, 0);
             PickId(d, kStyle, 3);
             TypeSize(d, u"24");
         },
         IDOK,
         {0, 2, 0, 3, 24, 3, 4, u"Stored Face"},
         u""},
        {"sizes 8 and 32 are taken",
         [](HWND d) { TypeSize(d, u"8"); },
         IDOK,
         {1, 0, 2, 1, 8, 3, 4, u"Stored Face"},
         u""},
        {"size 32", [](HWND d) { TypeSize(d, u"32"); }, IDOK, {1, 0, 2, 1, 32, 3, 4, u"Stored Face"}, u""},
        {"size 7 is refused", [](HWND d) { TypeSize(d, u"7"); }, IDOK, stored, u"8"},
        {"size 33 is refused", [](HWND d) { TypeSize(d, u"33"); }, IDOK, stored, u"32"},
        {"Default resets the attributes, not the tab position", [](HWND d) { Click(d, kCaptionDefault); }, IDOK,
         defaultCaption, u""},
        {"Cancel restores every field",
         [](HWND d) {
             PickId(d, kStyle, 2);
             PickId(d, kPositionH, 1);
             TypeSize(d, u"9");
             Click(d, kCaptionDefault);
         },
         IDCANCEL, stored, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet({u"2"});
        InterSheetList* list = Dlg_SheetList(sheet.workArea(), 0);
        list->tab1.nNumberOfTab = 5;
        ISPerPage& e = list->pages[0];
        e.fgUseTabPaper = 1;
        e.nOrient = stored.orient;
        e.nPositionV = stored.positionV;
        e.nPositionH = stored.positionH;
        e.nStyle = stored.style;
        e.dwSize = stored.size;
        e.nTabPos = stored.tabPos;
        e.nRealTabPos = stored.realTabPos;
        std::memset(e.szFontName, 0, sizeof e.szFontName);
        std::memcpy(e.szFontName, stored.face.data(), stored.face.size() * 2);
        boxes_.clear();
        RunSub(sheet, kCaptionDetail, c.act, c.finish, IDOK);
        list = Dlg_SheetList(sheet.workArea(), 0);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(LONG{list->pageCount}, 1);
        EXPECT_EQ(CaptionOf(list->pages[0]), c.expected);
        if (c.message[0]) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_[0].find(c.message), std::u16string::npos) << wstr::ToUtf8(boxes_[0]);
            EXPECT_NE(boxes_[0].find(u"Enter a value from 8 to 32. \n(Size)"), std::u16string::npos)
                << "the range 8 to 32 and the field it is the range of";
        } else {
            EXPECT_TRUE(boxes_.empty()) << wstr::ToUtf8(boxes_[0]);
        }
        CloseSheet(sheet);
    }
}

// Opening shows the stored values; a tab position beyond the entry's tab set becomes 0 for good
// (Cancel restores the reset value); vertical writing is offered only for the languages that
// write vertically, so a stored vertical orientation shows nothing chosen.
TEST_F(PerPageDialogTest, CaptionDetailOpensOnTheStoredValues)
{
    Sheet& sheet = NewSheet({u"2"});
    InterSheetList* list = Dlg_SheetList(sheet.workArea(), 0);
    list->tab1.nNumberOfTab = 5;
    ISPerPage& e = list->pages[0];
    e.fgUseTabPaper = 1;
    e.nTabPos = 7;
    e.nOrient = 2;
    e.nPositionV = 2;
    e.nPositionH = 0;
    e.nStyle = 1;
    e.dwSize = 40;  // shown limited to 32
    const LONG country = Ui_Model()->LangId;
    const bool vertical = country == 17 || country == 18 || country == 1028 || country == 2052;
    std::map<int, LONG> shown;
    LRESULT orientations = 0;
    std::u16string size;
    RunSub(
        sheet, kCaptionDetail,
        [&](HWND d) {
            for (int combo : {kOrientation, kPositionV, kPositionH, kStyle}) shown[combo] = SelectedId(d, combo);
            orientations = SendDlgItemMessageW(d, kOrientation, CB_GETCOUNT, 0, 0);
            size = Shown(d, kSize);
            EXPECT_GT(SendDlgItemMessageW(d, kFace, CB_GETCOUNT, 0, 0), 0) << "the installed TrueType faces";
        },
        IDCANCEL, IDOK);
    EXPECT_EQ(orientations, vertical ? 3 : 2);
    EXPECT_EQ(shown[kOrientation], vertical ? 2 : -1);
    EXPECT_EQ(shown[kPositionV], 2);
    EXPECT_EQ(shown[kPositionH], 0);
    EXPECT_EQ(shown[kStyle], 1);
    EXPECT_EQ(size, u"32");
    list = Dlg_SheetList(sheet.workArea(), 0);
    EXPECT_EQ(+list->pages[0].nTabPos, 0) << "seven is beyond a set of five tabs";
    CloseSheet(sheet);
}

// The caption detail button is there exactly while the entry has a caption: typing the first
// character enables it, deleting the caption disables it again.
TEST_F(PerPageDialogTest, CaptionDetailFollowsTheTypedCaption)
{
    Sheet& sheet = NewSheet({u"2"});
    InterSheetList* list = Dlg_SheetList(sheet.workArea(), 0);
    list->pages[0].fgUseTabPaper = 1;
    std::vector<bool> enabled;
    Run(
        sheet,
        [&](HWND d) {
            SelectRow(d, 1);
            enabled.push_back(IsWindowEnabled(GetDlgItem(d, kCaptionDetail)) != FALSE);
            Type(d, u"A", kCaption);
            enabled.push_back(IsWindowEnabled(GetDlgItem(d, kCaptionDetail)) != FALSE);
            SetDlgItemTextW(d, kCaption, u"");
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(kCaption, EN_CHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(d, kCaption)));
            enabled.push_back(IsWindowEnabled(GetDlgItem(d, kCaptionDetail)) != FALSE);
        },
        IDCANCEL);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    CloseSheet(sheet);
}

// The preview names the pages of the chosen entry as a person types them: each character typed
// into the page field repaints it with "Page:" and the text so far.
TEST_F(PerPageDialogTest, ThePreviewShowsThePagesAsTheyAreTyped)
{
    Sheet& sheet = NewSheet({u"2"});
    std::vector<std::string> shown;  // the preview's page texts painted after each character
    Run(
        sheet,
        [&](HWND d) {
            SelectRow(d, 1);
            HWND field = GetDlgItem(d, kPageNumber);
            SetFocus(field);
            SendMessageW(field, EM_SETSEL, 0, -1);
            platform::RunUntilIdle();
            for (char16_t c : std::u16string(u"3,5")) {
                platform::gdi::RecordAllDrawing(true);
                platform::TypeText(field, std::u16string(1, c));
                platform::RunUntilIdle();
                std::string painted;
                for (const std::string& call : platform::gdi::TakeRecordedDrawing())
                    if (const auto at = call.find("\"Page:"); at != std::string::npos)
                        painted = call.substr(at + 1, call.find('"', at + 1) - at - 1);
                platform::gdi::RecordAllDrawing(false);
                shown.push_back(painted);
            }
        },
        IDCANCEL);
    EXPECT_EQ(shown, (std::vector<std::string>{"Page:3", "Page:3,", "Page:3,5"}));
    CloseSheet(sheet);
}

namespace {

// The pixels of row `row` of the dialog's list view as the dialog draws it, from 3 pixels into its
// icon area over `width` pixels.
std::vector<COLORREF> DrawnIconArea(HWND dialog, int row, int width)
{
    HWND view = GetDlgItem(dialog, kListView);
    RECT bounds{LVIR_BOUNDS, 0, 0, 0}, icon{LVIR_ICON, 0, 0, 0};
    SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
    SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&icon));
    auto surface = platform::gdi::MakePixelSurface(bounds.right + 4, bounds.bottom + 4, RGB(1, 2, 3));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, bounds.right + 4, bounds.bottom + 4});
    DRAWITEMSTRUCT draw{
        ODT_LISTVIEW, static_cast<UINT>(kListView), static_cast<UINT>(row), ODA_DRAWENTIRE, 0, view, dc, bounds, 0};
    SendMessageW(dialog, WM_DRAWITEM, kListView, reinterpret_cast<LPARAM>(&draw));
    std::vector<COLORREF> pixels;
    for (LONG y = icon.top; y < icon.top + 16 && y < bounds.bottom; ++y)
        for (LONG x = icon.left + 3; x < icon.left + 3 + width; ++x) {
            const COLORREF raw = platform::gdi::SurfacePixel(*surface, x, y);  // 0x00RRGGBB
            pixels.push_back(RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF));
        }
    platform::gdi::ReleaseSurfaceDC(dc);
    return pixels;
}

}  // namespace

// The rows are drawn by the dialog: a conflicting entry shows the warning image in front of its
// type image, another entry nothing there; the whole row gets its background.
TEST_F(PerPageDialogTest, ConflictingEntriesShowTheWarningImageInTheirRow)
{
    Sheet& sheet = NewSheet({u"2", u"4"});
    std::vector<COLORREF> conflicting, plain;
    Run(
        sheet,
        [&](HWND d) {
            // The rules mark the entries when the dialog starts; the first one is marked here.
            Ui_PerPageEditState().lists[0]->pages[0].fgConflict = 1;
            conflicting = DrawnIconArea(d, 1, 14);
            plain = DrawnIconArea(d, 2, 14);
        },
        IDCANCEL);
    ASSERT_FALSE(plain.empty());
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    auto count = [&](const std::vector<COLORREF>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [&](COLORREF c) { return c != window; });
    };
    EXPECT_EQ(count(plain), 0) << "no warning: the row's background only";
    EXPECT_GT(count(conflicting), 20) << "the warning image";
    CloseSheet(sheet);
}

namespace {

// The drawing calls the dialog makes for owner-drawn control `id` into a bitmap of its size,
// every call recorded (also into the dialog's own off-screen bitmaps).
std::vector<std::string> DrawnCalls(HWND dialog, int id, RECT* size = nullptr)
{
    HWND control = GetDlgItem(dialog, id);
    RECT item{};
    GetClientRect(control, &item);
    if (size) *size = item;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(item.right, item.bottom, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    platform::gdi::RecordAllDrawing(true);
    DRAWITEMSTRUCT draw{ODT_BUTTON, static_cast<UINT>(id), 0, ODA_DRAWENTIRE, 0, control, dc, item, 0};
    SendMessageW(dialog, WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&draw));
    std::vector<std::string> calls = platform::gdi::TakeRecordedDrawing();
    platform::gdi::RecordAllDrawing(false);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return calls;
}

// The first recorded call that starts with `head` and ends with `tail`; empty when none.
std::string FindCall(const std::vector<std::string>& calls, const std::string& head, const std::string& tail = "")
{
    for (const std::string& call : calls)
        if (call.rfind(head, 0) == 0 && call.size() >= tail.size() &&
            call.compare(call.size() - tail.size(), tail.size(), tail) == 0)
            return call;
    return "";
}

// The texts drawn, each with its start: "x y text".
std::vector<std::string> DrawnTexts(const std::vector<std::string>& calls)
{
    std::vector<std::string> texts;
    for (const std::string& call : calls) {
        if (call.rfind("ExtTextOutW ", 0) != 0) continue;
        std::istringstream words(call.substr(12));
        int x = 0, y = 0;
        std::string options;
        words >> x >> y >> options;
        const size_t quote = call.find('"');
        const size_t end = call.rfind('"');
        if (quote == std::string::npos || end <= quote) continue;
        texts.push_back(std::to_string(x) + " " + std::to_string(y) + " " + call.substr(quote + 1, end - quote - 1));
    }
    return texts;
}

// The texts of row `row` by column title.
std::map<std::u16string, std::u16string> RowTexts(HWND dialog, int row)
{
    HWND view = GetDlgItem(dialog, kListView);
    std::map<std::u16string, std::u16string> cells;
    for (int column = 0;; ++column) {
        WCHAR title[64] = {};
        LVCOLUMNW info{};
        info.mask = LVCF_TEXT;
        info.pszText = title;
        info.cchTextMax = 64;
        if (!SendMessageW(view, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info))) break;
        WCHAR text[128] = {};
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        cells[title] = text;
    }
    return cells;
}

}  // namespace

// The start and end rows show the document's own settings: its print sides, paper source,
// stapling (the model's staple position, or the per-page "Off"), punching (the per-page "Off") and
// no entry paper; the columns the document does not set stay empty.
TEST_F(PerPageDialogTest, StartAndEndRowsShowTheDocumentsOwnSettings)
{
    struct Case {
        const char* name;
        BYTE duplex;
        SHORT source;
        BYTE staple, stapleMode, punch, punchNumber;
        std::map<std::u16string, std::u16string> cells;  // by column title
    } cases[] = {
        // (The shipped 8840 has no puncher installed: the rules switch the document's punching off.)
        {"two-sided from tray 2, two staples left",
         2,
         258,
         1,
         5,
         1,
         7,
         {{u"Print Type", u"2-Sided"},
          {u"Paper Source", u"Tray 2"},
          {u"Staple", u"2 Staples (Left)"},
          {u"Punch", u"Off"},
          {u"Tab Paper", u""}}},
        {"one-sided, automatic tray, neither stapled nor punched",
         1,
         7,
         0,
         5,
         0,
         7,
         {{u"Print Type", u"1-Sided"},
          {u"Paper Source", u"Auto"},
          {u"Staple", u"Off"},
          {u"Punch", u"Off"},
          {u"Tab Paper", u""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet& sheet = NewSheet({u"3"});
        OEMDEV& oem = sheet.oem();
        oem.nDuplex = c.duplex;
        oem.nDefaultSource = c.source;
        oem.bStaple = c.staple;
        oem.nStapleMode = c.stapleMode;
        oem.bPunch = c.punch;
        oem.nPunchNum = c.punchNumber;
        std::map<std::u16string, std::u16string> start, end;
        Run(
            sheet,
            [&](HWND d) {
                start = RowTexts(d, 0);
                end = RowTexts(d, 2);
            },
            IDCANCEL);
        for (const auto& [title, text] : c.cells) {
            ASSERT_EQ(start.count(title), 1u) << wstr::ToUtf8(title);
            EXPECT_EQ(wstr::ToUtf8(start[title]), wstr::ToUtf8(text)) << wstr::ToUtf8(title);
            EXPECT_EQ(wstr::ToUtf8(end[title]), wstr::ToUtf8(text)) << wstr::ToUtf8(title);
        }
        // No entry paper is chosen for the document's tray.
        if (start.count(u"Paper Name")) {
            EXPECT_EQ(wstr::ToUtf8(start[u"Paper Name"]), "None");
        }
        CloseSheet(sheet);
    }
}

// The preview of a tab entry is composed off-screen: the backdrop 1012 repeated from the corner,
// the tab sheet of the print type (1015 for a blank or inserter sheet, 1019 for a printed one)
// through mask 1016, centred across and (height - picture height - 8) / 2 + 24 down, then the
// whole picture copied to the control at once.
TEST_F(PerPageDialogTest, TabEntryPreviewIsComposedOffScreenFromTheLibrarysPictures)
{
    struct Case {
        LONG printType;
        int sheetPicture;
    } cases[] = {{0, 1015}, {1, 1019}, {2, 1019}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printType);
        Sheet& sheet = NewSheet({u"3"});
        std::vector<std::string> calls;
        RECT size{};
        Run(
            sheet,
            [&](HWND d) {
                SelectRow(d, 1);
                Choose(d, 6, 1);  // tab paper: tab set 1
                Choose(d, 1, c.printType);
                calls = DrawnCalls(d, kPreview, &size);
            },
            IDCANCEL);
        EXPECT_NE(FindCall(calls, "BitBlt 0 0 ", "SRCCOPY bitmap 1012"), "");
        const std::string mask = FindCall(calls, "BitBlt ", "SRCAND bitmap 1016");
        ASSERT_NE(mask, "");
        std::istringstream words(mask.substr(7));
        int x = 0, y = 0, w = 0, h = 0;
        words >> x >> y >> w >> h;
        EXPECT_EQ(x, (size.right - w) / 2);
        EXPECT_EQ(y, (size.bottom - h - 8) / 2 + 24);
        std::string listing;
        for (const std::string& call : calls) listing += call + "\n";
        EXPECT_NE(
            FindCall(calls, mask.substr(0, mask.find("SRCAND")), "SRCINVERT bitmap " + std::to_string(c.sheetPicture)),
            "")
            << listing;
        // The last call puts the finished picture on the control.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().rfind("BitBlt 0 0 " + std::to_string(size.right) + " " + std::to_string(size.bottom), 0),
                  0u)
            << calls.back();
        CloseSheet(sheet);
    }
}

// The tab paper preview: the white inset, the tab sheet of the number of tabs through mask 465,
// the tab labels "i/n" in their slots from (57, 37) (the inset corner plus 55, 35), 50, 30, 22 or 18
// pixels apart (more than five tabs: 1, 2, then n - 1 and n in the last two slots, the third left
// for the omission), and the measure captions at their heights: top space 20, gap 70, 55, 49 or 45
// (none for one tab), bottom space 116 (on two lines, too long for one), text position 150 from
// the left at 75.
TEST_F(PerPageDialogTest, TabPaperPreviewShowsTheSheetLabelsAndCaptionsOfTheTabCount)
{
    constexpr int kCount = 1002, kPreviewPicture = 1633;
    struct Case {
        LONG tabs;
        int picture;
        std::vector<std::pair<std::string, int>> labels;  // text and top; each at x 57 unless shifted
        int gapTop;                                       // 0: no gap caption
    } cases[] = {
        {1, 11140, {{"1/1", 37}}, 0},
        {2, 463, {{"1/2", 37}, {"2/2", 87}}, 70},
        {3, 466, {{"1/3", 37}, {"2/3", 67}, {"3/3", 97}}, 55},
        {4, 467, {{"1/4", 37}, {"2/4", 59}, {"3/4", 81}, {"4/4", 103}}, 49},
        {5, 468, {{"1/5", 37}, {"2/5", 55}, {"3/5", 73}, {"4/5", 91}, {"5/5", 109}}, 45},
        {8, 464, {{"1/8", 37}, {"2/8", 55}, {"7/8", 91}, {"8/8", 109}}, 45},
        {12, 464, {{"1/12", 37}, {"2/12", 55}, {"11/12", 91}, {"12/12", 109}}, 45},
    };
    Sheet& sheet = NewSheet({u"3"});
    std::vector<std::vector<std::string>> drawn;
    RunSub(
        sheet, kIndexPaper,
        [&](HWND d) {
            for (const Case& c : cases) {
                HWND combo = GetDlgItem(d, kCount);
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.tabs - 1), 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kCount, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
                drawn.push_back(DrawnCalls(d, kPreviewPicture));
            }
        },
        IDCANCEL, IDCANCEL);
    ASSERT_EQ(drawn.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.tabs);
        EXPECT_NE(FindCall(drawn[i], "BitBlt 2 2 ", "SRCAND bitmap 465"), "");
        EXPECT_NE(FindCall(drawn[i], "BitBlt 2 2 ", "SRCINVERT bitmap " + std::to_string(c.picture)), "");
        const std::vector<std::string> texts = DrawnTexts(drawn[i]);
        std::string listing;
        for (const std::string& t : texts) listing += t + "\n";
        for (const auto& [label, top] : c.labels) {
            bool found = false;
            for (const std::string& t : texts) {
                std::istringstream words(t);
                int x = 0, y = 0;
                std::string text;
                words >> x >> y >> text;
                // Two-digit labels are moved left so that they end where "1/n" ends.
                const bool shifted = label.size() > std::to_string(c.tabs).size() + 2;
                if (text == label && y == top && (shifted ? x < 57 : x == 57)) found = true;
            }
            EXPECT_TRUE(found) << label << " at " << top << "\n" << listing;
        }
        // A caption starts at its place; one too long for the room up to the picture's edge goes on
        // at the same left edge on the lines below, its words in order.
        const struct {
            std::string caption;
            int left, top;
        } captions[] = {
            {"Top Space", 120, 20}, {"Gap", 120, c.gapTop}, {"Bottom Space", 120, 116}, {"Text Position", 75, 150}};
        for (const auto& [caption, left, top] : captions) {
            std::string joined;
            for (const std::string& t : texts) {
                std::istringstream words(t);
                int x = 0, y = 0;
                words >> x >> y;
                if (x != left || y < top || (joined.empty() && y != top) || joined.size() >= caption.size()) continue;
                joined += (joined.empty() ? "" : " ") + t.substr(t.find(' ', t.find(' ') + 1) + 1);
            }
            EXPECT_EQ(joined == caption, top != 0) << caption << "\n" << listing;
        }
        EXPECT_NE(FindCall(drawn[i], "ExtTextOutW 75 150 ", "\"Text Position\""), "") << listing;
    }
    CloseSheet(sheet);
}

// Each tab label of the tab paper preview stands inside its tab: in the preview drawn for each
// number of tabs, every dark pixel of a label's line (from x 55 to 86, over the label's height)
// lies between the top and the bottom line of a tab, none on the white between two tabs.
TEST_F(PerPageDialogTest, TabPaperPreviewLabelsStandInsideTheirTabs)
{
    constexpr int kCount = 1002, kPreviewPicture = 1633, kTabEdgeX = 86, kLabelHeight = 15;
    const struct {
        LONG tabs;
        std::vector<int> labelTops;
    } cases[] = {
        {1, {37}},
        {2, {37, 87}},
        {3, {37, 67, 97}},
        {4, {37, 59, 81, 103}},
        {5, {37, 55, 73, 91, 109}},
        {8, {37, 55, 91, 109}},
    };
    Sheet& sheet = NewSheet({u"3"});
    std::vector<std::string> faults;
    RunSub(
        sheet, kIndexPaper,
        [&](HWND d) {
            HWND control = GetDlgItem(d, kPreviewPicture);
            RECT item{};
            GetClientRect(control, &item);
            for (const auto& c : cases) {
                HWND combo = GetDlgItem(d, kCount);
                SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(c.tabs - 1), 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kCount, CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
                HDC dc = CreateCompatibleDC(nullptr);
                HBITMAP bitmap = CreateBitmap(item.right, item.bottom, 1, 32, nullptr);
                HGDIOBJ previous = SelectObject(dc, bitmap);
                DRAWITEMSTRUCT draw{ODT_BUTTON, kPreviewPicture, 0, ODA_DRAWENTIRE, 0, control, dc, item, 0};
                SendMessageW(d, WM_DRAWITEM, kPreviewPicture, reinterpret_cast<LPARAM>(&draw));
                const auto dark = [&](int x, int y) {
                    const COLORREF p = GetPixel(dc, x, y);
                    return GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 64;
                };
                // The tabs' top and bottom lines, down the tabs' right part where no label reaches.
                std::vector<std::pair<int, int>> tabs;
                for (int y = 0, top = -1; y < item.bottom; ++y) {
                    if (!dark(kTabEdgeX, y) || (y > 0 && dark(kTabEdgeX, y - 1))) continue;
                    if (top < 0) top = y;
                    else tabs.emplace_back(top, y), top = -1;
                }
                for (int labelTop : c.labelTops)
                    for (int y = labelTop; y < labelTop + kLabelHeight; ++y)
                        for (int x = 55; x < kTabEdgeX; ++x) {
                            const bool inside = std::any_of(tabs.begin(), tabs.end(), [&](const auto& tab) {
                                return y >= tab.first && y <= tab.second;
                            });
                            if (dark(x, y) && !inside)
                                faults.push_back(std::to_string(c.tabs) + " tabs: ink at " + std::to_string(x) + ", " +
                                                 std::to_string(y) + " outside every tab");
                        }
                SelectObject(dc, previous);
                DeleteObject(bitmap);
                DeleteDC(dc);
            }
        },
        IDCANCEL, IDCANCEL);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << (faults.empty() ? "" : faults[0]);
    CloseSheet(sheet);
}

namespace {

// Shows the values of setting kind `kind` in the value list, as choosing its setting line does.
void ShowKind(HWND dialog, LONG kind)
{
    HWND lines = GetDlgItem(dialog, kSettingLines);
    const LRESULT count = SendMessageW(lines, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageW(lines, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == kind) {
            SendMessageW(lines, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSettingLines, LBN_SELCHANGE), reinterpret_cast<LPARAM>(lines));
            return;
        }
    ADD_FAILURE() << "no setting line " << kind;
}

// The pixels of the icon column (16 x 16 at the left) of item `index` of the value list, drawn by
// the dialog.
std::vector<COLORREF> DrawnValueIcon(HWND dialog, int index)
{
    HWND combo = GetDlgItem(dialog, kValues);
    const RECT box{0, 0, 120, 16};
    auto surface = platform::gdi::MakePixelSurface(box.right, box.bottom, RGB(1, 2, 3));
    HDC dc = platform::gdi::CreateSurfaceDC(surface, POINT{0, 0}, box);
    const auto data = static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    DRAWITEMSTRUCT draw{
        ODT_COMBOBOX, static_cast<UINT>(kValues), static_cast<UINT>(index), ODA_DRAWENTIRE, 0, combo, dc, box, data};
    SendMessageW(dialog, WM_DRAWITEM, kValues, reinterpret_cast<LPARAM>(&draw));
    std::vector<COLORREF> pixels;
    for (LONG y = 0; y < 16; ++y)
        for (LONG x = 0; x < 16; ++x) {
            const COLORREF raw = platform::gdi::SurfacePixel(*surface, x, y);  // 0x00RRGGBB
            pixels.push_back(RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF));
        }
    platform::gdi::ReleaseSurfaceDC(dc);
    return pixels;
}

}  // namespace

// The entry papers offered for an entry are asked of the device for the entry's tray (the
// document's tray for an entry fed "as the document"): a refused paper is marked and drawn with
// the warning icon, a paper the tray takes is not.
TEST_F(PerPageDialogTest, EntryPapersTheTrayRefusesCarryTheWarningIcon)
{
    proc_test::DriverFolder folder;
    folder.device = proc_test::DeviceLibrary::ScriptedRules;
    Install(folder);
    auto refuse = reinterpret_cast<void (*)(int, int)>(GetProcAddress(Mdl_DeviceLibrary(), "StandIn_RefuseEntryPaper"));
    ASSERT_NE(refuse, nullptr);
    refuse(0, 0);
    refuse(257, 0);  // tray 1 refuses every paper; tray 2 takes them
    const struct {
        const char* what;
        LONG source;
        SHORT documentTray;
        LONG marks;
    } cases[] = {
        {"the entry's tray refuses", 257, 258, 1},
        {"the entry's tray takes", 258, 257, 0},
        {"the document's tray refuses", 0x7FFF, 257, 1},
        {"the document's tray takes", 0x7FFF, 258, 0},
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet& sheet = NewSheet({u"1"});
        Dlg_SheetList(sheet.workArea(), 0)->pages[0].nPaperSource = c.source;
        sheet.oem().nDefaultSource = c.documentTray;
        BYTE* papers = sheet.workArea() + sheet_context::kWorkAreaEntryPapers;
        const LONG count = 2;
        std::memcpy(papers, &count, sizeof count);
        EntryPaperRecord* records = Prn_EntryPaperRecords(papers);
        for (SHORT id = 1; id <= count; ++id) records[id].id = id;
        Prn_EnableEntryPapers(sheet.oem().abEntryPaperEnable, count);
        std::vector<COLORREF> icon;
        LRESULT items = 0;
        std::vector<std::pair<LONG, LONG>> marks;  // each record's marks and icon while the list shows
        Run(
            sheet,
            [&](HWND d) {
                SelectRow(d, 1);
                ShowKind(d, 10);
                items = SendDlgItemMessageW(d, kValues, CB_GETCOUNT, 0, 0);
                icon = DrawnValueIcon(d, 1);
                for (int i = 0; i <= count; ++i)
                    marks.emplace_back(LONG{records[i].unavailable}, LONG{records[i].icon});
            },
            IDCANCEL);
        EXPECT_EQ(items, 3) << "none and the two papers";
        EXPECT_EQ(marks, (std::vector<std::pair<LONG, LONG>>(count + 1, {c.marks, 32515})));
        const auto drawn = std::count_if(icon.begin(), icon.end(), [&](COLORREF p) { return p != window; });
        if (c.marks) EXPECT_GT(drawn, 20) << "the warning icon";
        else EXPECT_EQ(drawn, 0) << "no icon";
        CloseSheet(sheet);
    }
}

// Choosing an entry paper for an entry stores the paper's id and name in the entry; the "none"
// item stores id 0 and the "none" text. The setting line names the chosen paper and the value
// list shows it selected when the entry is shown again.
TEST_F(PerPageDialogTest, AChosenEntryPaperIsStoredWithItsName)
{
    Sheet& sheet = NewSheet({u"1", u"2"});
    BYTE* papers = sheet.workArea() + sheet_context::kWorkAreaEntryPapers;
    const LONG count = 2;
    std::memcpy(papers, &count, sizeof count);
    EntryPaperRecord* records = Prn_EntryPaperRecords(papers);
    const char16_t* names[] = {u"", u"Thick Cover", u"Blue Tab"};
    for (SHORT id = 1; id <= count; ++id) {
        records[id].id = id;
        std::memcpy(records[id].name, names[id], (std::u16string(names[id]).size() + 1) * 2);
    }
    Prn_EnableEntryPapers(sheet.oem().abEntryPaperEnable, count);
    WCHAR none[48] = {};
    Prn_EntryPaperNoneText(none);
    ASSERT_NE(none[0], 0);
    const auto choose = [](HWND d, SHORT id) {
        ShowKind(d, 10);
        HWND values = GetDlgItem(d, kValues);
        for (LRESULT i = 0; i < SendMessageW(values, CB_GETCOUNT, 0, 0); ++i)
            if (reinterpret_cast<const EntryPaperRecord*>(SendMessageW(values, CB_GETITEMDATA, i, 0))->id == id) {
                SendMessageW(values, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kValues, CBN_SELENDOK), reinterpret_cast<LPARAM>(values));
                return;
            }
        ADD_FAILURE() << "no entry paper " << id;
    };
    const auto line = [](HWND d) {
        HWND lines = GetDlgItem(d, kSettingLines);
        for (LRESULT i = 0; i < SendMessageW(lines, LB_GETCOUNT, 0, 0); ++i)
            if (SendMessageW(lines, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 10) {
                WCHAR text[256] = {};
                SendMessageW(lines, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                const std::u16string t = text;
                return t.substr(t.find(u'\t') + 1);
            }
        return std::u16string(u"(no line)");
    };
    std::u16string shownAfterChoice, selectedAgain;
    Run(
        sheet,
        [&](HWND d) {
            SelectRow(d, 1);
            choose(d, 2);
            shownAfterChoice = line(d);
            SelectRow(d, 2);
            choose(d, 1);
            choose(d, 0);
            // A list that selects one row at a time: the other row loses its selection first.
            LVITEMW none{};
            none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendDlgItemMessageW(d, kListView, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(&none));
            SelectRow(d, 1);
            ShowKind(d, 10);
            const LRESULT at = SendDlgItemMessageW(d, kValues, CB_GETCURSEL, 0, 0);
            WCHAR text[128] = {};
            if (at >= 0)
                SendDlgItemMessageW(d, kValues, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
            selectedAgain = text;
        },
        IDOK);
    EXPECT_EQ(shownAfterChoice, u"Blue Tab");
    EXPECT_EQ(selectedAgain, u"Blue Tab");
    const InterSheetList* list = Dlg_SheetList(sheet.workArea(), 0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LONG{list->pageCount}, 2);
    EXPECT_EQ(list->pages[0].nEntryPaperNameIndex, 2);
    EXPECT_EQ(std::u16string(list->pages[0].szUserMediaName), u"Blue Tab");
    EXPECT_EQ(list->pages[1].nEntryPaperNameIndex, 0);
    EXPECT_EQ(std::u16string(list->pages[1].szUserMediaName), std::u16string(none));
    CloseSheet(sheet);
}

// Help in the per-page dialog and its sub-dialogs runs the text-fit check of the dialog's texts
// when the printer's "ClipTest" value is set and the left Shift, Ctrl and Alt keys are held, and
// opens the dialog's help topic otherwise.
TEST_F(PerPageDialogTest, HelpChecksTheTextsFitInClipTestModeAndOpensTheTopicOtherwise)
{
    HANDLE printer = Open();
    DWORD value = 1;
    WCHAR name[] = u"ClipTest";
    ASSERT_EQ(SetPrinterDataW(printer, name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value), ERROR_SUCCESS);
    const struct {
        const char* what;
        int button;  // the button of the per-page dialog that opens the dialog; 0 the dialog itself
        DWORD topic;
        const char16_t* banner;
    } cases[] = {
        {"per-page setting", 0, 3201, u"Per Page Settings - Edit List Dialog"},
        {"list name", kListName, 3410, u"Per Page List Name Dialog"},
        {"tab paper", kIndexPaper, 3795, u"Tab Paper Settings Dialog"},
        {"caption detail", kCaptionDetail, 3600, u"Tab Text Details Dialog"},
        {"punch setting", kPunch, 3500, u"Punch Setting Dialog"},
        {"staple setting", kStaple, 3700, u"Staple Setting Dialog"},
    };
    for (const auto& c : cases)
        for (bool keys : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (keys ? " with the keys" : " without the keys"));
            Sheet& sheet = NewSheet({u"1"});
            std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
            for (int key : {VK_LSHIFT, VK_LCONTROL, VK_LMENU}) platform::SetKeyDown(key, keys);
            platform::TakeDebugOutput();
            platform::TakeHelpCalls();
            const auto help = [](HWND d) { Click(d, kHelp); };
            if (c.button) RunSub(sheet, c.button, help, IDCANCEL, IDCANCEL);
            else Run(sheet, help, IDCANCEL);
            for (int key : {VK_LSHIFT, VK_LCONTROL, VK_LMENU}) platform::SetKeyDown(key, false);
            const std::vector<std::u16string> lines = platform::TakeDebugOutput();
            const std::vector<platform::HelpCall> calls = platform::TakeHelpCalls();
            if (keys) {
                ASSERT_GE(lines.size(), 3u);
                EXPECT_EQ(lines.front(), u"********** " + std::u16string(c.banner) + u" Start  ********************\n");
                EXPECT_EQ(lines.back(), u"********** " + std::u16string(c.banner) + u" Finish ********************\n");
                EXPECT_TRUE(calls.empty());
            } else {
                EXPECT_TRUE(lines.empty());
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0].data, c.topic);
            }
            CloseSheet(sheet);
        }
}

// The list view's column titles are no buttons: pressing and releasing on one tells the dialog
// nothing.
TEST_F(PerPageDialogTest, ColumnTitlesDoNotReactToClicks)
{
    Sheet& sheet = NewSheet({u"1"});
    DWORD style = HDS_BUTTONS;
    int clicks = 0;
    Run(
        sheet,
        [&](HWND d) {
            HWND header = reinterpret_cast<HWND>(SendDlgItemMessageW(d, kListView, LVM_GETHEADER, 0, 0));
            ASSERT_NE(header, nullptr);
            style = static_cast<DWORD>(GetWindowLongW(header, GWL_STYLE));
            platform::SetMessageObserver([&](const platform::MessageEvent& e) {
                if (e.message == WM_NOTIFY && e.lParam &&
                    reinterpret_cast<const NMHDR*>(e.lParam)->code == HDN_ITEMCLICKW)
                    ++clicks;
            });
            SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            platform::SetMessageObserver({});
        },
        IDCANCEL);
    EXPECT_EQ(style & HDS_BUTTONS, 0u);
    EXPECT_EQ(clicks, 0);
    CloseSheet(sheet);
}

// The print type that inserts a blank sheet before the first page is marked as unavailable while
// the entry's page text is anything but "1", and unmarked again when it is "1".
TEST_F(PerPageDialogTest, TheBlankFrontPrintTypeIsMarkedUnlessThePageTextIsOne)
{
    void* record = Mdl_FindListRecordByKey(g_modelRecord->PerPageListPrintTypeTable, "PPSInsertBlankFront");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Mdl_ListRecordId(record), 4);
    Sheet& sheet = NewSheet({u"1"});
    std::vector<LONG> marks;
    Run(
        sheet,
        [&](HWND d) {
            const auto leave = [&] {
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kPageNumber, EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(GetDlgItem(d, kPageNumber)));
                marks.push_back(Cst_ItemMark(static_cast<const BYTE*>(record)));
            };
            SelectRow(d, 1);
            leave();
            Type(d, u"0");  // page 10
            leave();
            SetDlgItemTextW(d, kPageNumber, u"");
            Type(d, u"1");
            leave();
        },
        IDCANCEL);
    EXPECT_EQ(marks, (std::vector<LONG>{0, 1, 0}));
    CloseSheet(sheet);
}
