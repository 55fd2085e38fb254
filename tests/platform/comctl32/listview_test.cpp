// Report list views: a click selects one row in a single-selection view, each change asked with
// LVN_ITEMCHANGING and told with LVN_ITEMCHANGED; a refused change keeps the state; texts of
// every column and item data are kept per row. Sorting by the parent's comparison, column clicks
// through the header's buttons, header image flags, owner-drawn rows, custom draw stages, the
// notices of deleted rows and keys, check boxes, indent and column autosize.
#include <algorithm>
#include <functional>
#include <map>

#include "gdi32/surface_dc.h"
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"

namespace {

// Drives report list views by messages, clicks and keys, then compares the list's state and what
// its parent was told. Some tests record exact message sequences with the ui_test helpers; the
// others use LoggingParentProc, which stores notices in a ParentLog and answers through the log's
// function. Logs are kept in one map by window: the log goes in before the list is created, and
// the test erases it after destroying the parent. MakeReport gives each row its starting index as
// item data, so rows can be recognised after a sort or delete. Click positions count on a 20-pixel
// header and 17-pixel rows unless the parent sets another height.
class ListViewTest : public testing_support::SandboxTest {};

// Builds the fixed list of two columns and three rows for the tests that use a ui_test parent. The
// list is a child window and goes when its parent is destroyed.
HWND MakeList(HWND parent)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 300,
                                200, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(2110)), nullptr, nullptr);
    const char16_t* headers[] = {u"Name", u"Tray"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 120;
        column.pszText = const_cast<LPWSTR>(headers[c]);
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const char16_t* rows[][2] = {{u"Cover", u"Tray 1"}, {u"Body", u"Tray 2"}, {u"Back", u"Tray 3"}};
    for (int r = 0; r < 3; ++r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = r;
        item.pszText = const_cast<LPWSTR>(rows[r][0]);
        // The data starts at 100 so that it cannot be mistaken for a row index.
        item.lParam = 100 + r;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // An insert fills column 0; the text of column 1 has to follow in a message of its own,
        // once the row exists.
        item.mask = LVIF_TEXT;
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(rows[r][1]);
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&item));
    }
    return list;
}

TEST_F(ListViewTest, ClicksChangeTheSelectionUnlessRefused)
{
    using ui_test::Notify;
    struct Case {
        const char* name;
        LRESULT answer;  // to LVN_ITEMCHANGING
        // A function rather than a ready list, because the parent window that the expected notices
        // name is created only when the case runs.
        std::vector<ui_test::Expected> (*expected)(HWND parent);
        int selected;
    };
    const Case cases[] = {
        {"accepted", 0,
         [](HWND p) {
             return std::vector<ui_test::Expected>{
                 Notify(p, LVN_ITEMCHANGING), Notify(p, LVN_ITEMCHANGED),  // row 0 loses the selection
                 Notify(p, LVN_ITEMCHANGING), Notify(p, LVN_ITEMCHANGED),  // row 1 gains it
                 Notify(p, NM_CLICK)};
         },
         1},
        {"refused", TRUE,
         [](HWND p) {
             // Both rows are asked and both changes are refused, so nothing is told as changed;
             // the click itself is still reported.
             return std::vector<ui_test::Expected>{Notify(p, LVN_ITEMCHANGING), Notify(p, LVN_ITEMCHANGING),
                                                   Notify(p, NM_CLICK)};
         },
         0},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND list = MakeList(parent);
        LVITEMW select{};
        select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // Row 0 is selected before the answer and the recorder are in place, so this change is
        // neither refused nor recorded.
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
        ui_test::SetNotifyAnswer(parent, c.answer);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        // The click may also move the focus, which is not part of the sequence being checked.
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        // This is y 40: the header takes 0 to 19, row 0 takes 20 to 36 and row 1 takes 37 to 53.
        platform::ClickWindow(list, 10, 20 + 17 + 3);  // the second row, below the header
        ui_test::ExpectSequence(recorder, c.expected(parent), c.name);
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), c.selected) << c.name;
        // The count is one either way: the selection moved to row 1 or stayed on row 0.
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1) << c.name;
        DestroyWindow(parent);
    }
}

TEST_F(ListViewTest, RowsKeepTheirColumnsAndData)
{
    HWND parent = ui_test::MakeParent();
    HWND list = MakeList(parent);
    WCHAR text[32];
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = 32;
    // The answer is the number of characters copied, and "Tray 3" has 6.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)), 6);
    EXPECT_EQ(std::u16string(text), u"Tray 3");
    SendMessageW(list, LVM_DELETEITEM, 0, 0);
    // Cleared because iSubItem is still 1 from the read above, and the next read is about the row
    // itself.
    item = LVITEMW{};
    item.mask = LVIF_PARAM | LVIF_TEXT;
    item.iItem = 0;
    item.pszText = text;
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Deleting row 0 moved "Body" up, and its data 100 + 1 came along.
    EXPECT_EQ(item.lParam, 101);
    EXPECT_EQ(std::u16string(text), u"Body");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
}

// ---- A parent that keeps what the list tells it and answers as a test says ----

struct Told {
    // Tests fill these fields by position, so their order matters: Told{LVN_COLUMNCLICK, 0, 0, 1,
    // -1, 0, 0} is a click on column 1 with no row. Fields that a notice does not carry stay 0.
    UINT code = 0;
    DWORD stage = 0;     // NM_CUSTOMDRAW
    DWORD_PTR item = 0;  // NM_CUSTOMDRAW's dwItemSpec
    int subItem = 0;     // NM_CUSTOMDRAW's column; LVN_COLUMNCLICK's column
    int index = 0;       // NMLISTVIEW's iItem
    LPARAM param = 0;    // NMLISTVIEW's lParam
    WORD key = 0;        // LVN_KEYDOWN
    // Every field takes part, so a notice with the right code but the wrong row, column or data
    // fails the comparison.
    bool operator==(const Told&) const = default;
};

// What one parent has received, and how it replies. The structures are stored as copies, since the
// pointers in the messages are good only while the message is handled.
struct ParentLog {
    std::vector<Told> told;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<MEASUREITEMSTRUCT> measured;
    UINT rowHeight = 0;  // the answer to WM_MEASUREITEM; 0 leaves the list's own
    // Answering 0 lets every change go ahead and asks for no custom draw stages beyond the first.
    std::function<LRESULT(const NMHDR&)> answer = [](const NMHDR&) -> LRESULT { return 0; };
};

// References to a log stay good while other windows' logs are added, because a std::map does not
// move its elements; they end when that window's entry is erased.
std::map<HWND, ParentLog>& Logs()
{
    static std::map<HWND, ParentLog> logs;
    return logs;
}

LRESULT CALLBACK LoggingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto found = Logs().find(window);
    // A window has no log yet while CreateWindowExW is running, so its first messages get the
    // default handling.
    if (found == Logs().end()) return DefWindowProcW(window, message, wParam, lParam);
    ParentLog& log = found->second;
    switch (message) {
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        Told told{header.code};
        // NMHDR is the first member of each notice structure, so the code is read first and then
        // decides which larger structure lParam points to.
        if (header.code == NM_CUSTOMDRAW) {
            const auto& draw = *reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam);
            told.stage = draw.nmcd.dwDrawStage;
            told.item = draw.nmcd.dwItemSpec;
            // The column counts only at the sub-item stages; at the others it is recorded as 0, so
            // that expected values need not depend on what the list left there.
            told.subItem = (draw.nmcd.dwDrawStage & CDDS_SUBITEM) ? draw.iSubItem : 0;
        } else if (header.code == LVN_KEYDOWN) {
            told.key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
        } else if (header.code != NM_CLICK) {
            const auto& notice = *reinterpret_cast<const NMLISTVIEW*>(lParam);
            told.index = notice.iItem;
            told.subItem = notice.iSubItem;
            told.param = notice.lParam;
        }
        // Recorded before it is answered, so a change that the answer refuses still appears in the
        // log.
        log.told.push_back(told);
        return log.answer(header);
    }
    case WM_DRAWITEM: log.drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The copy is taken before the height is replaced, so the log holds the values the list
        // proposed.
        log.measured.push_back(*measure);
        if (log.rowHeight) measure->itemHeight = log.rowHeight;
        return TRUE;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A parent whose log is ready before the list is created (the list measures its rows then).
HWND MakeLoggingParent(ParentLog log = {})
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &LoggingParentProc;
    wc.lpszClassName = u"ListViewTestParent";
    RegisterClassExW(&wc);  // already registered in this sandbox: harmless
    HWND parent = CreateWindowExW(0, u"ListViewTestParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                  nullptr, nullptr, nullptr);
    // Plain assignment also replaces an old log, should a window handle be used again.
    Logs()[parent] = std::move(log);
    return parent;
}

// Each row needs at least one text, as column 0 is read without a check. A row may have fewer
// texts than there are columns; the remaining cells are not set.
HWND MakeReport(HWND parent, DWORD style, const std::vector<std::vector<std::u16string>>& rows,
                const std::vector<int>& widths = {100, 100})
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, 300, 200,
                                parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(1563)), nullptr, nullptr);
    for (size_t c = 0; c < widths.size(); ++c) {
        // The title is "Column " and one digit, so "Column 1" for the second; this works for up to
        // ten columns.
        std::u16string title = u"Column " + std::u16string(1, static_cast<char16_t>(u'0' + c));
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = widths[c];
        column.pszText = title.data();
        SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(r);
        item.pszText = const_cast<LPWSTR>(rows[r][0].c_str());
        // The data is the starting index. CompareRows uses it to find a row's texts, and the
        // owner-draw, delete and selection tests expect it in what the parent is told.
        item.lParam = static_cast<LPARAM>(r);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (size_t c = 1; c < rows[r].size(); ++c) {
            item.iSubItem = static_cast<int>(c);
            item.pszText = const_cast<LPWSTR>(rows[r][c].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
        }
    }
    return list;
}

std::u16string CellText(HWND list, int row, int column)
{
    // Zeroed, so a read that copies nothing gives an empty string. The buffer holds 129 characters
    // and the terminator.
    WCHAR text[130] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 130;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Reads the cells back through the list's own messages, so the result is the order the list now
// has.
std::vector<std::u16string> ColumnTexts(HWND list, int column)
{
    std::vector<std::u16string> texts;
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) texts.push_back(CellText(list, r, column));
    return texts;
}

// The comparison a sorting dialog gives LVM_SORTITEMS: each row's item data is its position, so
// the texts are read from the list by index; code unit order on the chosen column, ties broken
// by column 0 ascending; descending reverses the column's order only.
struct SortBy {
    HWND list;
    int column;
    bool descending;
};
// Called while the list is sorting, with two rows' item data and the SortBy address. It reads rows
// by their starting index, so the list must leave them in place until the last comparison is done.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM value)
{
    const auto& by = *reinterpret_cast<const SortBy*>(value);
    const std::u16string a = CellText(by.list, static_cast<int>(first), by.column);
    const std::u16string b = CellText(by.list, static_cast<int>(second), by.column);
    int order = a.compare(b);
    // Negated before the tie-break is looked at, so rows with equal texts stay ascending by column
    // 0 in both directions.
    if (by.descending) order = -order;
    if (order == 0)
        order = CellText(by.list, static_cast<int>(first), 0).compare(CellText(by.list, static_cast<int>(second), 0));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TEST_F(ListViewTest, SortingOrdersTheRowsByTheComparisonOverTheRowsAsTheyWere)
{
    const std::vector<std::vector<std::u16string>> rows = {
        {u"   3", u"Beta"}, {u"   1", u"alpha"}, {u"  12", u"Beta"}, {u"   2", u"Alpha"}};
    struct Case {
        const char* name;
        int column;
        bool descending;
        std::vector<std::u16string> order;  // column 0 afterwards
    };
    // The two Beta rows show the tie-break: "   3" comes before "  12" whether column 1 is
    // ascending or descending, because a blank is below the digit 1.
    const Case cases[] = {
        // Upper case sorts before lower case; equal texts fall back to column 0.
        {"column 1 ascending", 1, false, {u"   2", u"   3", u"  12", u"   1"}},
        {"column 1 descending", 1, true, {u"   1", u"   3", u"  12", u"   2"}},
        // Numbers right-aligned in four characters sort as numbers: the blank is below every digit.
        {"column 0 ascending", 0, false, {u"   1", u"   2", u"   3", u"  12"}},
    };
    for (const Case& c : cases) {
        HWND parent = MakeLoggingParent();
        HWND list = MakeReport(parent, 0, rows);
        // The list gets just the address of this object, which has to live until the sort message
        // returns.
        SortBy by{list, c.column, c.descending};
        EXPECT_TRUE(
            SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&by), reinterpret_cast<LPARAM>(&CompareRows)))
            << c.name;
        EXPECT_EQ(ColumnTexts(list, 0), c.order) << c.name;
        // Each row took its texts and data along.
        for (int r = 0; r < 4; ++r) {
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = r;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            // The data leads back to the row as it was inserted: after the ascending sort on
            // column 1, row 0 has data 3 and must show "Alpha".
            EXPECT_EQ(CellText(list, r, 1), rows[static_cast<size_t>(item.lParam)][1]) << c.name << " row " << r;
        }
        // The window goes before its log, so that messages sent while it is being destroyed still
        // find the entry.
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

TEST_F(ListViewTest, ATitleClickIsAColumnClickOnlyWhileTheHeaderHasButtonStyle)
{
    struct Case {
        const char* name;
        DWORD listStyle;
        bool removeButtons;  // as a dialog does so that titles do not react
        bool told;
    };
    const Case cases[] = {
        {"titles are buttons", 0, false, true},
        {"button style removed", 0, true, false},
        {"no sort header", LVS_NOSORTHEADER, false, false},
    };
    for (const Case& c : cases) {
        HWND parent = MakeLoggingParent();
        HWND list = MakeReport(parent, c.listStyle, {{u"a", u"b"}});
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        ASSERT_NE(header, nullptr) << c.name;
        // The style is taken off the finished header, a different way from LVS_NOSORTHEADER to the
        // same silence.
        if (c.removeButtons)
            SetWindowLongW(header, GWL_STYLE, GetWindowLongW(header, GWL_STYLE) & ~static_cast<LONG>(HDS_BUTTONS));
        // Column 1 covers x 100 to 199, so 150 is the middle of its title.
        platform::ClickWindow(header, 150, 8);  // on the title of column 1
        std::vector<Told> expected;
        // The log was not cleared after the list was built, so this also requires that filling the
        // list told the parent nothing.
        if (c.told) expected.push_back(Told{LVN_COLUMNCLICK, 0, 0, 1, -1, 0, 0});
        EXPECT_EQ(Logs()[parent].told, expected) << c.name;
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

TEST_F(ListViewTest, HeaderItemsKeepTheirImageFlagsAndTheColumnsFollowTheHeader)
{
    HWND parent = MakeLoggingParent();
    HWND list = MakeReport(parent, 0, {{u"a", u"b"}});
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
    // The sort arrow goes on column 1, right of its text; clearing the flags takes it off again.
    for (const int flags : {HDF_IMAGE | HDF_BITMAP_ON_RIGHT, 0}) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The format is read first because setting HDI_FORMAT replaces all of it; writing the new
        // flags alone would drop HDF_STRING, which is checked below.
        SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item));
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt = (item.fmt & ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT)) | flags;
        item.iImage = 1;
        EXPECT_TRUE(SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
        HDITEMW back{};
        back.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageW(header, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&back));
        EXPECT_EQ(back.fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT), flags);
        EXPECT_EQ(back.fmt & HDF_STRING, HDF_STRING);
        // The image index stays 1 in the second turn too: clearing the flags hides the image but
        // does not forget which one it was.
        EXPECT_EQ(back.iImage, 1);
    }
    // A width set through the header is the column's width.
    HDITEMW wide{};
    wide.mask = HDI_WIDTH;
    wide.cxy = 140;
    SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&wide));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 140);
    WCHAR title[32] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::u16string(title), u"Column 1");
    // Column 1 keeps its 100 pixels, so widening column 0 changed no other width.
    EXPECT_EQ(column.cx, 100);
    DestroyWindow(parent);
    Logs().erase(parent);
}

TEST_F(ListViewTest, OwnerDrawnRowsAreMeasuredOnceAndDrawnByTheParent)
{
    ParentLog log;
    // One pixel less than the list's own 17, so the positions below hold only if the parent's
    // answer was used.
    log.rowHeight = 16;
    HWND parent = MakeLoggingParent(log);
    HWND list = MakeReport(parent, LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}},
                           {120, 80});
    // One question settles the height of all three rows, and it came while the list was being
    // created, before any row was there.
    ASSERT_EQ(Logs()[parent].measured.size(), 1u);
    EXPECT_EQ(Logs()[parent].measured[0].CtlType, ODT_LISTVIEW);
    EXPECT_EQ(Logs()[parent].measured[0].CtlID, 1563u);
    // The second row under the header at 16 pixels a row.
    platform::ClickWindow(list, 10, 20 + 16 + 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // The click caused drawing of its own, which is dropped so that the log holds just the full
    // repaint that follows.
    Logs()[parent].drawn.clear();
    InvalidateRect(list, nullptr, TRUE);
    // Paints at once, so the log is complete when the checks read it.
    UpdateWindow(parent);
    const auto& drawn = Logs()[parent].drawn;
    ASSERT_EQ(drawn.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].CtlType, ODT_LISTVIEW);
        EXPECT_EQ(drawn[i].CtlID, 1563u);
        EXPECT_EQ(drawn[i].itemID, i);
        EXPECT_EQ(drawn[i].itemAction, ODA_DRAWENTIRE);
        EXPECT_EQ(drawn[i].hwndItem, list);
        EXPECT_EQ(drawn[i].itemData, i);
        // The click gave row 1 both the selection and the focus, and no other row may claim
        // either.
        EXPECT_EQ((drawn[i].itemState & ODS_SELECTED) != 0, i == 1);
        EXPECT_EQ((drawn[i].itemState & ODS_FOCUS) != 0, i == 1);
        // The whole row: every column, 16 pixels high, below the header.
        EXPECT_EQ(drawn[i].rcItem.left, 0);
        // The columns add up to 120 + 80 = 200; the row ends there and not at the edge of the
        // 300-pixel list.
        EXPECT_EQ(drawn[i].rcItem.right, 200);
        EXPECT_EQ(drawn[i].rcItem.top, static_cast<LONG>(20 + 16 * i));
        EXPECT_EQ(drawn[i].rcItem.bottom, static_cast<LONG>(20 + 16 * (i + 1)));
    }
    DestroyWindow(parent);
    Logs().erase(parent);
}

TEST_F(ListViewTest, CustomDrawStagesFollowTheParentsAnswers)
{
    struct Case {
        const char* name;
        LRESULT whole;  // the answer to CDDS_PREPAINT
        LRESULT item;   // to each CDDS_ITEMPREPAINT of a row
        std::vector<Told> expected;
    };
    // Builds the expected notice for one stage; the fields that custom draw does not fill stay 0.
    auto stage = [](DWORD s, DWORD_PTR item = 0, int sub = 0) { return Told{NM_CUSTOMDRAW, s, item, sub}; };
    // Skipping outweighs asking for more: a skipped list sends no row stages, and a skipped row
    // sends no post-paint stage although its answer asked for one. With column stages, column 0 is
    // announced like the others, so each row gives one notice for itself and then two for its
    // cells.
    const Case cases[] = {
        {"nothing asked", CDRF_DODEFAULT, 0, {stage(CDDS_PREPAINT)}},
        {"skipped", CDRF_SKIPDEFAULT | CDRF_NOTIFYITEMDRAW, 0, {stage(CDDS_PREPAINT)}},
        {"items",
         CDRF_NOTIFYITEMDRAW,
         CDRF_DODEFAULT,
         {stage(CDDS_PREPAINT), stage(CDDS_ITEMPREPAINT, 0), stage(CDDS_ITEMPREPAINT, 1)}},
        {"items and after",
         CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_NOTIFYPOSTPAINT,
         {stage(CDDS_PREPAINT), stage(CDDS_ITEMPREPAINT, 0), stage(CDDS_ITEMPOSTPAINT, 0), stage(CDDS_ITEMPREPAINT, 1),
          stage(CDDS_ITEMPOSTPAINT, 1), stage(CDDS_POSTPAINT)}},
        {"columns",
         CDRF_NOTIFYITEMDRAW,
         CDRF_NOTIFYSUBITEMDRAW,
         {stage(CDDS_PREPAINT), stage(CDDS_ITEMPREPAINT, 0), stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 0),
          stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0, 1), stage(CDDS_ITEMPREPAINT, 1),
          stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, 0), stage(CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, 1)}},
        {"rows skipped",
         CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT,
         {stage(CDDS_PREPAINT), stage(CDDS_ITEMPREPAINT, 0), stage(CDDS_ITEMPREPAINT, 1), stage(CDDS_POSTPAINT)}},
    };
    for (const Case& c : cases) {
        ParentLog log;
        log.answer = [&c](const NMHDR& header) -> LRESULT {
            if (header.code != NM_CUSTOMDRAW) return 0;
            const DWORD stage = reinterpret_cast<const NMCUSTOMDRAW&>(header).dwDrawStage;
            // A column stage is CDDS_ITEMPREPAINT with CDDS_SUBITEM added, so it does not equal
            // CDDS_ITEMPREPAINT and gets the default answer.
            return stage == CDDS_PREPAINT ? c.whole : stage == CDDS_ITEMPREPAINT ? c.item : CDRF_DODEFAULT;
        };
        HWND parent = MakeLoggingParent(log);
        HWND list = MakeReport(parent, 0, {{u"a", u"1"}, {u"b", u"2"}});
        // The paint that was due from creating the list is done first and then cleared, so exactly
        // one repaint is compared.
        UpdateWindow(parent);
        Logs()[parent].told.clear();
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(parent);
        EXPECT_EQ(Logs()[parent].told, c.expected) << c.name;
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

// Reads one pixel of what is on the top-level window. The point goes from the window's client area
// to the screen and then to the top window's frame, whose surface is read. Without a surface the
// answer is 0xFFFFFFFF, which is white once a caller masks it to 24 bits.
uint32_t ClientPixel(HWND window, int x, int y)
{
    HWND top = GetAncestor(window, GA_ROOT);
    RECT frame{};
    GetWindowRect(top, &frame);
    POINT at{x, y};
    ClientToScreen(window, &at);
    HDC dc = GetWindowDC(top);
    auto surface = platform::gdi::SurfaceOfDC(dc);
    ReleaseDC(top, dc);
    return surface ? platform::gdi::SurfacePixel(*surface, at.x - frame.left, at.y - frame.top) : 0xFFFFFFFFu;
}

TEST_F(ListViewTest, ARowColourChosenAtItemPrepaintIsTheRowsBackground)
{
    ParentLog log;
    log.answer = [](const NMHDR& header) -> LRESULT {
        if (header.code != NM_CUSTOMDRAW) return 0;
        // The parent replies by changing the list's own structure, which the log's answer function
        // receives as const.
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        // Without this answer the list would not send the row stage in which the colour is chosen.
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw.nmcd.dwItemSpec == 1) draw.clrTextBk = RGB(0, 200, 0);
        return CDRF_DODEFAULT;
    };
    HWND parent = MakeLoggingParent(log);
    HWND list = MakeReport(parent, 0, {{u"a", u"1"}, {u"b", u"2"}});
    UpdateWindow(parent);
    // x 60 is within the 100-pixel first column but well to the right of its single letter, so the
    // background is read. y 45 lies in row 1 and y 28 in row 0.
    const uint32_t green = ClientPixel(list, 60, 20 + 17 + 8);
    const uint32_t plain = ClientPixel(list, 60, 20 + 8);
    // 200 is 0xC8, and the green byte is the middle one.
    EXPECT_EQ(green & 0xFFFFFF, 0x00C800u);
    EXPECT_NE(plain & 0xFFFFFF, 0x00C800u);
    DestroyWindow(parent);
    Logs().erase(parent);
}

TEST_F(ListViewTest, DeletingRowsTellsTheParentOfEachRowUnlessItDeclines)
{
    struct Case {
        const char* name;
        bool all;
        LRESULT answerToAll;
        std::vector<Told> expected;
    };
    // The last two numbers of each Told are the row and its item data; the notice about all rows
    // has row -1. Answering TRUE to that notice drops the notices for the single rows.
    const Case cases[] = {
        {"one row", false, 0, {Told{LVN_DELETEITEM, 0, 0, 0, 1, 1}}},
        {"all rows",
         true,
         0,
         {Told{LVN_DELETEALLITEMS, 0, 0, 0, -1, 0}, Told{LVN_DELETEITEM, 0, 0, 0, 0, 0},
          Told{LVN_DELETEITEM, 0, 0, 0, 1, 1}, Told{LVN_DELETEITEM, 0, 0, 0, 2, 2}}},
        {"all rows, each one declined", true, TRUE, {Told{LVN_DELETEALLITEMS, 0, 0, 0, -1, 0}}},
    };
    for (const Case& c : cases) {
        ParentLog log;
        const LRESULT answer = c.answerToAll;
        log.answer = [answer](const NMHDR& header) -> LRESULT {
            return header.code == LVN_DELETEALLITEMS ? answer : 0;
        };
        HWND parent = MakeLoggingParent(log);
        HWND list = MakeReport(parent, 0, {{u"a"}, {u"b"}, {u"c"}});
        Logs()[parent].told.clear();
        if (c.all) EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0)) << c.name;
        else EXPECT_TRUE(SendMessageW(list, LVM_DELETEITEM, 1, 0)) << c.name;
        EXPECT_EQ(Logs()[parent].told, c.expected) << c.name;
        // Declining the notices does not stop the deletion: the list is empty in both cases that
        // delete all rows.
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), c.all ? 0 : 2) << c.name;
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

TEST_F(ListViewTest, KeysAreToldBeforeTheyMoveTheSelection)
{
    HWND parent = MakeLoggingParent();
    HWND list = MakeReport(parent, LVS_SINGLESEL, {{u"a"}, {u"b"}});
    LVITEMW select{};
    select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // The Down key needs a row to start from. This and the focus change happen before the log is
    // cleared, so the key's notice has to be the first entry.
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    SetFocus(list);
    Logs()[parent].told.clear();
    platform::PressKey(list, VK_DOWN);
    const auto& told = Logs()[parent].told;
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told[0].code, LVN_KEYDOWN);
    EXPECT_EQ(told[0].key, VK_DOWN);
    // The search starts after the key notice; the ASSERT above makes sure there is an entry to
    // step over.
    EXPECT_TRUE(std::any_of(told.begin() + 1, told.end(),
                            [](const Told& t) { return t.code == LVN_ITEMCHANGED && t.index == 1; }));
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    DestroyWindow(parent);
    Logs().erase(parent);
}

// A row selected by LVM_SETITEMSTATE (or LVM_SETITEM with a state) in a single-selection view
// takes the selection from the row that had it: the new row is asked first, the old one loses
// the selection (asked and told), then the new one is told. A refused row leaves the selection
// where it was; a multiple-selection view adds the row to the selection.
TEST_F(ListViewTest, SelectingARowByMessageInASingleSelectionViewDeselectsTheOther)
{
    // The two equal numbers in each Told are the row and its item data, which MakeReport sets to
    // the same value.
    constexpr Told kAskRow2{LVN_ITEMCHANGING, 0, 0, 0, 2, 2, 0}, kTellRow2{LVN_ITEMCHANGED, 0, 0, 0, 2, 2, 0};
    constexpr Told kAskRow0{LVN_ITEMCHANGING, 0, 0, 0, 0, 0, 0}, kTellRow0{LVN_ITEMCHANGED, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        DWORD style;
        UINT message;
        bool refuseRow2;
        std::vector<int> selected;
        std::vector<Told> told;  // after row 0 was selected
    };
    const Case cases[] = {
        {"single selection", LVS_SINGLESEL, LVM_SETITEMSTATE, false, {2}, {kAskRow2, kAskRow0, kTellRow0, kTellRow2}},
        {"single selection by LVM_SETITEM",
         LVS_SINGLESEL,
         LVM_SETITEMW,
         false,
         {2},
         {kAskRow2, kAskRow0, kTellRow0, kTellRow2}},
        {"single selection refused", LVS_SINGLESEL, LVM_SETITEMSTATE, true, {0}, {kAskRow2}},
        {"multiple selection", 0, LVM_SETITEMSTATE, false, {0, 2}, {kAskRow2, kTellRow2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentLog log;
        if (c.refuseRow2)
            log.answer = [](const NMHDR& header) -> LRESULT {
                // Refuses row 2 alone. Row 0 would have been allowed to lose the selection, so the
                // single notice in that case shows that the list stopped after the first refusal.
                return header.code == LVN_ITEMCHANGING && reinterpret_cast<const NMLISTVIEW&>(header).iItem == 2;
            };
        HWND parent = MakeLoggingParent(std::move(log));
        HWND list = MakeReport(parent, c.style, {{u"a"}, {u"b"}, {u"c"}});
        auto select = [&](int row, UINT message) {
            LVITEMW item{};
            item.mask = LVIF_STATE;
            item.iItem = row;
            // The mask names the selection alone, so the focus state of the row is left as it is.
            item.state = item.stateMask = LVIS_SELECTED;
            // LVM_SETITEMW takes the row from iItem and needs LVIF_STATE in the mask, whereas
            // LVM_SETITEMSTATE takes the row from wParam.
            if (message == LVM_SETITEMW) SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            else SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        };
        select(0, LVM_SETITEMSTATE);
        // The notices about selecting row 0 are dropped; the expected ones begin with the attempt
        // on row 2.
        Logs()[parent].told.clear();
        select(2, c.message);
        std::vector<int> selected;
        // Starting from -1 searches from the first row, and each row found is the start of the
        // next search until the answer is -1. In the multiple-selection case this gives 0, then 2,
        // then the end.
        for (LRESULT row = -1;
             (row = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)) >= 0;)
            selected.push_back(static_cast<int>(row));
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), static_cast<LRESULT>(c.selected.size()));
        EXPECT_EQ(Logs()[parent].told, c.told);
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

TEST_F(ListViewTest, CheckBoxesFlipBetweenTheirTwoStateImagesUnlessRefused)
{
    struct Case {
        const char* name;
        bool byKey;
        LRESULT answer;  // to LVN_ITEMCHANGING
        // State images count from 1 and sit in bits 12 to 15 of the state: 1, the clear box, is
        // 0x1000 and 2, the ticked box, is 0x2000.
        UINT after;      // state image of row 0
    };
    const Case cases[] = {
        {"clicked", false, 0, INDEXTOSTATEIMAGEMASK(2)},
        {"space bar", true, 0, INDEXTOSTATEIMAGEMASK(2)},
        {"refused", false, TRUE, INDEXTOSTATEIMAGEMASK(1)},
    };
    for (const Case& c : cases) {
        HWND parent = MakeLoggingParent();
        HWND list = MakeReport(parent, 0, {{u"a"}, {u"b"}});
        // The first value is the mask of extended styles to change and the second their new
        // setting.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK),
                  static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)))
            << c.name << ": a new check box is clear";
        // The space bar acts on the focused row, so row 0 gets the focus, and gets it before the
        // answer that may refuse changes is set.
        LVITEMW focus{};
        focus.state = focus.stateMask = LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
        const LRESULT answer = c.answer;
        Logs()[parent].answer = [answer](const NMHDR& header) -> LRESULT {
            return header.code == LVN_ITEMCHANGING ? answer : 0;
        };
        Logs()[parent].told.clear();
        if (c.byKey) {
            SetFocus(list);
            platform::PressKey(list, VK_SPACE);
        } else {
            // y 28 is the middle of row 0, just below the header.
            platform::ClickWindow(list, 6, 20 + 8);  // on the box of row 0
        }
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(c.after))
            << c.name;
        const auto& told = Logs()[parent].told;
        const bool asked = std::any_of(told.begin(), told.end(),
                                       [](const Told& t) { return t.code == LVN_ITEMCHANGING && t.index == 0; });
        const bool changed = std::any_of(told.begin(), told.end(),
                                         [](const Told& t) { return t.code == LVN_ITEMCHANGED && t.index == 0; });
        EXPECT_TRUE(asked) << c.name;
        // The parent is asked in each case, but told of a change only where it did not refuse.
        EXPECT_EQ(changed, c.answer == 0) << c.name;
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

TEST_F(ListViewTest, IndentMovesTheLabelByWholeSmallImages)
{
    HWND parent = MakeLoggingParent();
    HWND list = MakeReport(parent, 0, {{u"a"}, {u"b"}});
    HIMAGELIST images = ImageList_Create(15, 15, ILC_COLOR32 | ILC_MASK, 3, 0);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // An indent counts in image widths of 15 pixels, with one more for the row's own image: 0, 1
    // and 3 put the label at 15, 30 and 60.
    for (const int indent : {0, 1, 3}) {
        LVITEMW item{};
        item.mask = LVIF_INDENT;
        item.iItem = 1;
        item.iIndent = indent;
        SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Overwritten so that a read which leaves the field alone cannot pass.
        item.iIndent = -1;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.iIndent, indent);
        // On the way in, the left field says which part of the row is wanted; on the way out, it
        // is the left edge of that part.
        RECT label{LVIR_LABEL};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&label)));
        // The indent, then the small image itself.
        EXPECT_EQ(label.left, 15 * indent + 15) << "indent " << indent;
    }
    DestroyWindow(parent);
    Logs().erase(parent);
    ImageList_Destroy(images);
}

TEST_F(ListViewTest, AutosizedColumnsHoldTheirTextsAndTheLastFillsTheList)
{
    HWND parent = MakeLoggingParent();
    const std::u16string longest = u"A much longer overlay name";
    HWND list = MakeReport(parent, 0, {{u"short", u"x"}, {longest, u"y"}}, {40, 60, 50});
    // The list measures the text itself, so the expected widths follow whatever font it uses.
    const auto textWidth =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(longest.c_str())));
    const auto shortWidth =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"short")));
    EXPECT_GT(textWidth, shortWidth);
    EXPECT_GT(shortWidth, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"")), 0);
    // The last column reaches the list's right edge (300 wide).
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0)));
    // The last column takes what the other two leave: 200 pixels, although its one title needs far
    // less.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 300 - 40 - 60);
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0)));
    const auto first = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    EXPECT_GT(first, textWidth) << "the widest text with room beside it";
    // Bounds the extra room, so that a column much wider than its texts does not pass.
    EXPECT_LT(first, textWidth + 30);
    // Column 1's title is wider than its one-letter texts: with the title it is as wide as the title.
    const auto titleWidth =
        static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(u"Column 1")));
    // Sized to the texts alone, the column may cut its title; the next request counts the title as
    // well.
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE), 0));
    EXPECT_LT(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), titleWidth);
    SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER), 0));
    EXPECT_GT(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), titleWidth);
    DestroyWindow(parent);
    Logs().erase(parent);
}

// Thirty rows of two 200-pixel columns in a 300 x 200 list: the rows overflow (a vertical bar) and
// the columns too (a horizontal one); nine whole rows fit between the header and the lower bar.
// The wheel, the bars and the keys move the rows, a key keeps the focused row in view, and the
// horizontal bar moves the columns.
TEST_F(ListViewTest, OverflowingRowsAndColumnsScrollByWheelBarsAndKeys)
{
    HWND parent = MakeLoggingParent();
    std::vector<std::vector<std::u16string>> rows;
    // The letters run on past Z, so every row has a different one-character ending, up to row 29.
    for (int r = 0; r < 30; ++r) rows.push_back({u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + r)), u"x"});
    HWND list = MakeReport(parent, LVS_SINGLESEL, rows, {200, 200});
    const DWORD style = static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE));
    ASSERT_NE(style & WS_VSCROLL, 0u);
    ASSERT_NE(style & WS_HSCROLL, 0u);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 9);
    // The bars lie outside the client area, so these points, 5 pixels beyond its right and lower
    // edges, are on them.
    const int vertical = client.right + 5, horizontal = client.bottom + 5;
    // Row -1 addresses all rows at once: the first message clears both states everywhere, and the
    // second sets them on the one row, so no earlier case leaves a mark.
    const auto focusRow = [&](int row) {
        LVITEMW item{};
        item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_FOCUSED | LVIS_SELECTED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        int top;      // -1: any top that shows the focused row
        int focused;  // -1: not looked at
    };
    // Rows 0 to 8 are in view at the start. A notch moves 3 rows, an arrow 1 and a click below the
    // thumb a page of 9; the last possible top row is 30 - 9 = 21. Down from row 8 reaches row 9,
    // the first one out of view, so the list has to scroll.
    const Case cases[] = {
        {"wheel a notch down", [&] { platform::TurnWheel(list, -1); }, 3, -1},
        {"down arrow", [&] { platform::ClickWindow(list, vertical, client.bottom - 5); }, 1, -1},
        {"below the thumb", [&] { platform::ClickWindow(list, vertical, 100); }, 9, -1},
        {"thumb to the end",
         [&] {
             // The drag ends far below the bar, and the position must stop at the last possible
             // top row.
             platform::DragMouse(list, {vertical, 30}, {vertical, 400});
         },
         21, -1},
        {"End", [&] { platform::PressKey(list, VK_END); }, -1, 29},
        {"Page Down", [&] { platform::PressKey(list, VK_NEXT); }, -1, 9},
        {"Down past the page",
         [&] {
             focusRow(8);
             platform::PressKey(list, VK_DOWN);
         },
         -1, 9},
    };
    for (const Case& c : cases) {
        // Brings each case back to the same start, with row 0 focused and at the top.
        focusRow(0);
        SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
        c.act();
        const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        if (c.top >= 0) {
            EXPECT_EQ(top, c.top) << c.name;
        }
        if (c.focused >= 0) {
            EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), c.focused) << c.name;
            // A row is in view when it is at or after the top row and less than nine rows below
            // it: End gives row 29, which needs a top of 21.
            EXPECT_LE(top, c.focused) << c.name << ": the focused row is in view";
            EXPECT_LT(c.focused, top + 9) << c.name << ": the focused row is in view";
        }
        EXPECT_EQ(GetScrollPos(list, SB_VERT), top) << c.name << ": the bar shows where the list is";
    }

    // The columns scrolled to their end end at the list's right edge, and back at its left.
    const auto bounds = [&] {
        // The first field asks for the whole row's rectangle, whose edges move as the columns
        // scroll.
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    };
    // The columns are 400 pixels together and wider than the client area. Dragging past the end
    // must stop with their right edge at the client's right edge, leaving no gap.
    platform::DragMouse(list, {100, horizontal}, {400, horizontal});
    EXPECT_EQ(bounds().right, client.right);
    // The opposite drag, also past the end of the bar, has to stop at 0.
    platform::DragMouse(list, {200, horizontal}, {-100, horizontal});
    EXPECT_EQ(bounds().left, 0);
    DestroyWindow(parent);
    Logs().erase(parent);
}

// The number of times the colour changes along a line of the list's client area from x 2 to 80:
// a dotted focus frame changes it at every other pixel, a plain row not at all.
int ColourChanges(HWND list, int y)
{
    // Compares 78 neighbouring pairs, from x 2 and 3 to x 79 and 80; each differing pair adds one.
    int changes = 0;
    for (int x = 3; x <= 80; ++x)
        changes += (ClientPixel(list, x, y) & 0xFFFFFF) != (ClientPixel(list, x - 1, y) & 0xFFFFFF);
    return changes;
}

// While the list has the focus a dotted frame marks one row: the focused row, else the first
// selected one (a row selected by message has no focus state), else the first; a list without
// the focus shows none. Taking the focus repaints the list with its mark.
TEST_F(ListViewTest, AFocusMarkFramesOneRowWhileTheListHasTheFocus)
{
    const struct {
        const char* name;
        int selected, focusState;  // rows given LVIS_SELECTED and LVIS_FOCUSED by message; -1 none
        bool focus;
        int marked;  // -1: no row marked
    } cases[] = {
        {"the focused row", 0, 2, true, 2},
        {"the selected row when none is focused", 1, -1, true, 1},
        {"the first row when none is focused or selected", -1, -1, true, 0},
        {"no mark without the focus", 1, 1, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND parent = MakeLoggingParent();
        // Gives the focus somewhere else to be. It stands at x 310, clear of the 300-pixel list.
        HWND other = CreateWindowExW(0, u"Button", u"other", WS_CHILD | WS_VISIBLE, 310, 0, 60, 20, parent, nullptr,
                                     nullptr, nullptr);
        HWND list = MakeReport(parent, LVS_SINGLESEL, {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}});
        for (auto [row, state] : {std::pair{c.selected, LVIS_SELECTED}, std::pair{c.focusState, LVIS_FOCUSED}}) {
            // A case gives -1 for a state that no row is to have.
            if (row < 0) continue;
            LVITEMW item{};
            item.stateMask = state;
            item.state = state;
            SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        }
        // The list is first painted without the focus, so the frame can appear only if taking the
        // focus repaints it.
        SetFocus(other);
        UpdateWindow(parent);
        if (c.focus) SetFocus(list);
        UpdateWindow(parent);
        for (int row = 0; row < 3; ++row) {
            RECT bounds{LVIR_BOUNDS, 0, 0, 0};
            SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
            // The frame is looked for on the row's first and last lines; bottom is exclusive,
            // hence the - 1. A framed row must show more than 40 changes over both lines, while a
            // row without a frame must show none, so its text may not reach these lines.
            const int changes = ColourChanges(list, bounds.top) + ColourChanges(list, bounds.bottom - 1);
            if (row == c.marked) EXPECT_GT(changes, 40) << "row " << row << " is framed";
            else EXPECT_EQ(changes, 0) << "row " << row << " is not framed";
        }
        DestroyWindow(parent);
        Logs().erase(parent);
    }
}

}  // namespace
