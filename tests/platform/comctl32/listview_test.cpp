// Report list views: a click selects one row in a single-selection view, each change asked with
// LVN_ITEMCHANGING and told with LVN_ITEMCHANGED; a refused change keeps the state; texts of
// every column and item data are kept per row.
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"

namespace {

class ListViewTest : public testing_support::SandboxTest {};

HWND MakeList(HWND parent)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, 300, 200,
                                parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(2110)), nullptr, nullptr);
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
        item.lParam = 100 + r;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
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
             return std::vector<ui_test::Expected>{Notify(p, LVN_ITEMCHANGING), Notify(p, LVN_ITEMCHANGING), Notify(p, NM_CLICK)};
         },
         0},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND list = MakeList(parent);
        LVITEMW select{};
        select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
        ui_test::SetNotifyAnswer(parent, c.answer);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        platform::ClickWindow(list, 10, 20 + 17 + 3);  // the second row, below the header
        ui_test::ExpectSequence(recorder, c.expected(parent), c.name);
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), c.selected) << c.name;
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
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)), 6);
    EXPECT_EQ(std::u16string(text), u"Tray 3");
    SendMessageW(list, LVM_DELETEITEM, 0, 0);
    item = LVITEMW{};
    item.mask = LVIF_PARAM | LVIF_TEXT;
    item.iItem = 0;
    item.pszText = text;
    item.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 101);
    EXPECT_EQ(std::u16string(text), u"Body");
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
}

}  // namespace
