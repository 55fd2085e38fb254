// Property sheets: a page's window is made when the page is first shown; changing pages asks the
// current page with PSN_KILLACTIVE, and a refusal keeps it; OK applies the pages that were made,
// in order; the sheet answers PSM_GETTABCONTROL and PSM_GETCURRENTPAGEHWND.
#include <string>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "template_builder.h"
#include "win/commctrl.h"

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
    default: return FALSE;
    }
}

TEST_F(PropSheetTest, PagesAreMadeWhenFirstShownAndAskedBeforeLeaving)
{
    ui_test::TemplateBuilder b(false, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 200, 120, u"Page");
    b.Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP, 7, 7, 60, 14, 1032, ui_test::kButton, u"", u"Default"});
    std::vector<BYTE> bytes = b.Bytes();
    PROPSHEETPAGEW pages[3]{};
    const char16_t* titles[] = {u"Basics", u"Layout", u"Finish"};
    DLGPROC procs[] = {&PageProc<'1'>, &PageProc<'2'>, &PageProc<'3'>};
    for (int i = 0; i < 3; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
        pages[i].pResource = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
        pages[i].pszTitle = titles[i];
        pages[i].pfnDlgProc = procs[i];
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.pszCaption = u"Printing Preferences";
    header.nPages = 3;
    header.ppsp = pages;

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

}  // namespace
