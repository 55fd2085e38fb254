// Property sheets: a page's window is made when the page is first shown; changing pages asks the
// current page with PSN_KILLACTIVE, and a refusal keeps it; OK applies the pages that were made,
// in order; the sheet answers PSM_GETTABCONTROL and PSM_GETCURRENTPAGEHWND. Keys posted as a
// person presses them turn the pages (Ctrl+Tab, Ctrl+Page Down, Ctrl+Shift+Tab, Ctrl+Page Up) as
// a click on a tab does, run Tab through the page, the buttons and the tabs, and press OK (Enter)
// or Cancel (Escape). The tab strip shows the page shown, however the page was turned.
#include <functional>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "template_builder.h"
#include "win/commctrl.h"
#include "window_picture.h"

namespace {

class PropSheetTest : public testing_support::SandboxTest {};

std::vector<std::string> g_log;
bool g_refuseLeaving = false;

template <char Page>
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    std::string name(1, Page);
    if (message == WM_INITDIALOG) {
        g_log.push_back(name + " INITDIALOG");
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE: g_log.push_back(name + " SETACTIVE"); return TRUE;
    case PSN_KILLACTIVE:
        g_log.push_back(name + " KILLACTIVE");
        SetWindowLongPtrW(page, DWLP_MSGRESULT, g_refuseLeaving);
        return TRUE;
    case PSN_APPLY: g_log.push_back(name + " APPLY"); return TRUE;
    case PSN_RESET: g_log.push_back(name + " RESET"); return TRUE;
    default: return FALSE;
    }
}

// Three pages of one template (a field and a button) and the sheet's header over them.
struct ThreePages {
    std::vector<BYTE> bytes;
    PROPSHEETPAGEW pages[3]{};
    PROPSHEETHEADERW header{};

    explicit ThreePages(DWORD headerFlags)
    {
        ui_test::TemplateBuilder b(false, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 200, 120, u"Page");
        b.Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 25, 60, 14, 1033, ui_test::kEdit, u"", u""});
        b.Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 7, 60, 14, 1032, ui_test::kButton, u"", u"Default"});
        bytes = b.Bytes();
        const char16_t* titles[] = {u"Basics", u"Layout", u"Finish"};
        DLGPROC procs[] = {&PageProc<'1'>, &PageProc<'2'>, &PageProc<'3'>};
        for (int i = 0; i < 3; ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
            pages[i].pResource = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
            pages[i].pszTitle = titles[i];
            pages[i].pfnDlgProc = procs[i];
        }
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | headerFlags;
        header.pszCaption = u"Printing Preferences";
        header.nPages = 3;
        header.ppsp = pages;
    }
};

TEST_F(PropSheetTest, PagesAreMadeWhenFirstShownAndAskedBeforeLeaving)
{
    ThreePages sheetPages(PSH_NOAPPLYNOW);
    PROPSHEETHEADERW& header = sheetPages.header;

    g_log.clear();
    g_refuseLeaving = false;
    int step = 0;
    platform::SetModalScript([&](HWND sheet, int) {
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        EXPECT_NE(tab, nullptr);
        switch (step++) {
        case 0:
            EXPECT_EQ(SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0), 0) << "page 2 was made before it was shown";
            g_log.push_back("-- tab 2");
            {
                RECT r;
                SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
                platform::ClickWindow(tab, r.left + 2, r.top + 2);
            }
            return true;
        case 1:
            EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
            g_refuseLeaving = true;
            g_log.push_back("-- tab 1 refused");
            SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
            EXPECT_EQ(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), SendMessageW(sheet, PSM_INDEXTOHWND, 1, 0));
            g_refuseLeaving = false;
            return true;
        case 2:
            g_log.push_back("-- OK");
            SendMessageW(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
            return true;
        default: return false;
        }
    });
    EXPECT_EQ(PropertySheetW(&header), 1);
    const std::vector<std::string> expected = {
        "1 INITDIALOG",     "1 SETACTIVE",  "-- tab 2", "1 KILLACTIVE", "2 INITDIALOG", "2 SETACTIVE",
        "-- tab 1 refused", "2 KILLACTIVE", "-- OK",    "2 KILLACTIVE", "1 APPLY",      "2 APPLY",
    };
    EXPECT_EQ(g_log, expected);
}

// Keys on a sheet, from the first control of its first page (the field). The log shows what the
// pages were told once the first opened: turning a page with the keys asks and tells the pages as
// a click on its tab does.
TEST_F(PropSheetTest, KeysTurnPagesMoveTheFocusAndPressTheButtons)
{
    struct Press {
        int key;
        unsigned modifiers = 0;
    };
    constexpr unsigned kCtrl = platform::kControlKey, kShift = platform::kShiftKey;
    constexpr Press kTab{VK_TAB};
    // Where the focus is at the end: a control of the page shown (by its id), or of the sheet.
    struct Focus {
        bool onPage;
        int id;
    };
    struct Case {
        const char* name;
        std::vector<Press> keys;
        bool refuseLeaving;
        std::vector<std::string> told;  // after "1 INITDIALOG", "1 SETACTIVE", until the keys' end
        int page;                       // shown at the end (-1: the sheet ended)
        Focus focus;
        INT_PTR result = -1;  // -1: cancelled by the test
    };
    const Case cases[] = {
        {"Ctrl+Tab and Ctrl+Page Down turn to the next page",
         {{VK_TAB, kCtrl}, {VK_NEXT, kCtrl}},
         false,
         {"1 KILLACTIVE", "2 INITDIALOG", "2 SETACTIVE", "2 KILLACTIVE", "3 INITDIALOG", "3 SETACTIVE"},
         2,
         {true, 1033}},
        {"Ctrl+Shift+Tab and Ctrl+Page Up turn back, round the pages",
         {{VK_TAB, kCtrl | kShift}, {VK_PRIOR, kCtrl}},
         false,
         {"1 KILLACTIVE", "3 INITDIALOG", "3 SETACTIVE", "3 KILLACTIVE", "2 INITDIALOG", "2 SETACTIVE"},
         1,
         {true, 1033}},
        {"a page that refuses to be left stays", {{VK_TAB, kCtrl}}, true, {"1 KILLACTIVE"}, 0, {true, 1033}},
        {"Tab goes through the page to OK", {kTab, kTab}, false, {}, 0, {false, IDOK}},
        {"Tab passes the greyed Apply for the tabs",
         {kTab, kTab, kTab, kTab},
         false,
         {},
         0,
         {false, IDC_PROPSHEET_TAB}},
        {"Tab comes back from the tabs into the page", {kTab, kTab, kTab, kTab, kTab}, false, {}, 0, {true, 1033}},
        {"Shift+Tab from the page goes to the tabs", {{VK_TAB, kShift}}, false, {}, 0, {false, IDC_PROPSHEET_TAB}},
        {"Right on the tabs turns the page",
         {{VK_TAB, kShift}, {VK_RIGHT}},
         false,
         {"1 KILLACTIVE", "2 INITDIALOG", "2 SETACTIVE"},
         1,
         {false, IDC_PROPSHEET_TAB}},
        {"Enter presses OK", {{VK_RETURN}}, false, {"1 KILLACTIVE", "1 APPLY"}, -1, {}, 1},
        {"Escape presses Cancel", {{VK_ESCAPE}}, false, {"1 RESET"}, -1, {}, 0},
        {"Enter on the focused Cancel presses it", {kTab, kTab, kTab, {VK_RETURN}}, false, {"1 RESET"}, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreePages sheetPages(0);
        g_log.clear();
        g_refuseLeaving = c.refuseLeaving;
        size_t next = 0;
        int page = -1;
        HWND focus = nullptr, expected = nullptr;
        std::vector<std::string> told;
        platform::SetModalScript([&](HWND sheet, int) {
            if (next < c.keys.size()) {
                platform::PostKeyPress(nullptr, c.keys[next].key, c.keys[next].modifiers);
                ++next;
                return true;
            }
            const HWND shown = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            page = static_cast<int>(SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(shown), 0));
            focus = GetFocus();
            expected = GetDlgItem(c.focus.onPage ? shown : sheet, c.focus.id);
            told = g_log;
            g_refuseLeaving = false;
            return false;  // the sheet is cancelled
        });
        const INT_PTR result = PropertySheetW(&sheetPages.header);
        platform::SetModalScript(nullptr);
        std::vector<std::string> expectedTold = {"1 INITDIALOG", "1 SETACTIVE"};
        expectedTold.insert(expectedTold.end(), c.told.begin(), c.told.end());
        EXPECT_EQ(result, c.result < 0 ? 0 : c.result);
        if (c.result < 0) {
            EXPECT_EQ(page, c.page);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(focus, expected);
        }
        EXPECT_EQ(c.result < 0 ? told : g_log, expectedTold);
    }
}

// The first frame colour met going along row `y` of the strip from `x` by `step`, skipping the face
// of a tab; 0 when none is met.
COLORREF FirstEdge(const test_support::WindowPicture& picture, int x, int y, int step, int width)
{
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    for (; x >= 0 && x < width; x += step)
        if (picture.At(x, y) != face) return picture.At(x, y);
    return 0;
}

// A page turned by the script's page step, by the keys or by a click on its tab: the tab strip
// selects that page's tab, and that tab stands in front of the tabs beside it, its raised frame
// whole: going out from inside it along its top, the first frame met is its own, lit on the left
// and shaded on the right, not the frame of a neighbour.
TEST_F(PropSheetTest, TheTabStripShowsThePageShownHoweverThePageWasTurned)
{
    const auto tabOf = [](HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0)); };
    const auto clickTab = [&](HWND sheet, int index) {
        RECT r{};
        SendMessageW(tabOf(sheet), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        platform::ClickWindow(tabOf(sheet), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const auto keys = [](int key, unsigned modifiers) {
        return [=](HWND) { platform::PostKeyPress(nullptr, key, modifiers); };
    };
    constexpr unsigned kCtrl = platform::kControlKey, kShift = platform::kShiftKey;
    struct Case {
        const char* name;
        std::vector<std::function<void(HWND sheet)>> steps;  // one at each idle of the sheet's loop
        int page;                                            // shown at the end
    };
    const Case cases[] = {
        {"back to the first page by the page step",
         {[](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, 1, 0); },
          [](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, 0, 0); }},
         0},
        {"back to the first page by Ctrl+Shift+Tab", {keys(VK_TAB, kCtrl), keys(VK_TAB, kCtrl | kShift)}, 0},
        {"back to the first page by a click on its tab",
         {[&](HWND sheet) { clickTab(sheet, 2); }, [&](HWND sheet) { clickTab(sheet, 0); }},
         0},
        {"to the middle page by Ctrl+Tab", {keys(VK_TAB, kCtrl)}, 1},
        {"to the middle page by Ctrl+Page Up, round from the first", {keys(VK_PRIOR, kCtrl), keys(VK_PRIOR, kCtrl)}, 1},
    };
    const COLORREF lit[] = {GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DLIGHT)};
    const COLORREF shaded[] = {GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DDKSHADOW)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreePages sheetPages(0);
        size_t next = 0;
        int shown = -1, selected = -1;
        COLORREF leftEdge = 0, rightEdge = 0;
        platform::SetModalScript([&](HWND sheet, int) {
            if (next < c.steps.size()) {
                c.steps[next++](sheet);
                return true;
            }
            const HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            shown = static_cast<int>(SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0));
            const HWND tab = tabOf(sheet);
            selected = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
            RECT r{}, client{};
            SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&r));
            GetClientRect(tab, &client);
            const test_support::WindowPicture picture(tab);
            // Along the row just under the tab's top, from inside the padding beside its caption.
            leftEdge = FirstEdge(picture, r.left + 1, r.top + 1, -1, client.right);
            rightEdge = FirstEdge(picture, r.right - 2, r.top + 1, 1, client.right);
            return false;
        });
        PropertySheetW(&sheetPages.header);
        platform::SetModalScript(nullptr);
        EXPECT_EQ(shown, c.page);
        EXPECT_EQ(selected, c.page);
        EXPECT_TRUE(leftEdge == lit[0] || leftEdge == lit[1]) << "left edge " << std::hex << leftEdge;
        EXPECT_TRUE(rightEdge == shaded[0] || rightEdge == shaded[1]) << "right edge " << std::hex << rightEdge;
    }
}

}  // namespace
