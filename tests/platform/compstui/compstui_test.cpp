// The common property-sheet host as the driver reaches it: loaded as "compstui.dll", it runs the
// sheet callback's INIT and GET_INFO_HEADER, shows the pages, and ends with DESTROY. OK gives
// PSN_KILLACTIVE, PSN_APPLY (where the page asks for SET_RESULT) and DESTROY; a refused
// PSN_KILLACTIVE keeps the page and the sheet; Cancel gives PSN_RESET and DESTROY; a refused page
// makes the callback give up.
#include <string>
#include <vector>

#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "template_builder.h"
#include "win/compstui.h"
#include "win/kernel32.h"

namespace {

// Runs the property-sheet host with a callback and a page procedure that write into one shared
// log, then compares that log, the return value and the result with each case. The host calls
// SheetCallback, which keeps the host's function and handle and adds the page; scripted button
// presses then make the sheet notify PageProc. On apply, PageProc calls the host through the kept
// function, which leads back into SheetCallback with the result. Both find their state through
// g_context, so it must be set before the host is called.
class CompstuiTest : public testing_support::SandboxTest {};

// What the sheet callback and the page procedure keep, as the driver's sheet context does.
struct Context {
    std::vector<std::string> log;
    // Kept at INIT together with the handle below, because PageProc needs both to report its
    // result later.
    PFNCOMPROPSHEET pfnComPropSheet = nullptr;
    HANDLE hComPropSheet = nullptr;
    // What the host answered when the page was added, used to name the page in SET_RESULT; 0 means
    // that it was not added.
    LONG_PTR pageHandle = 0;
    int refuseKillActive = 0;  // how many PSN_KILLACTIVE the page refuses
    // The page record points straight into these bytes, so they must stay unchanged while the
    // sheet can still create the page.
    std::vector<BYTE> pageTemplate;
};
// Points to a local of the test loop, and is valid only during one case.
Context* g_context = nullptr;

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    Context& c = *g_context;
    if (message == WM_INITDIALOG) {
        // The page gets the sheet's copy of its record, whose lParam is the context.
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        EXPECT_EQ(psp->dwSize, 96u);
        EXPECT_EQ(psp->lParam, reinterpret_cast<LPARAM>(&c));
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case PSN_SETACTIVE: c.log.push_back("SETACTIVE"); return TRUE;
    case PSN_KILLACTIVE:
        c.log.push_back("KILLACTIVE");
        // The count is tested before it drops: starting at 1, the first notice is refused and the
        // second, at 0, is accepted. It may go below zero, which still means accept.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, c.refuseKillActive > 0 ? TRUE : FALSE);
        --c.refuseKillActive;
        return TRUE;
    case PSN_APPLY:
        c.log.push_back("APPLY");
        // This call comes back into SheetCallback before it returns, which is why SET_RESULT
        // follows APPLY in the log and comes ahead of DESTROY.
        c.pfnComPropSheet(c.hComPropSheet, CPSFUNC_SET_RESULT, c.pageHandle, CPSUI_OK);
        SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    // FALSE lets the cancel go ahead, so RESET comes next.
    case PSN_QUERYCANCEL: c.log.push_back("QUERYCANCEL"); return FALSE;
    case PSN_RESET: c.log.push_back("RESET"); return TRUE;
    default: return FALSE;
    }
}

// Answers a positive number for a reason it handled and -1 for a failure or a reason it does not
// know. A failure at INIT ends the run without a DESTROY call.
LONG SheetCallback(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    Context& c = *g_context;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        c.log.push_back("INIT");
        EXPECT_EQ(info->lParamInit, lParam);
        c.pfnComPropSheet = info->pfnComPropSheet;
        c.hComPropSheet = info->hComPropSheet;
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        // PSP_DLGINDIRECT makes pResource a template in memory instead of a resource name, and
        // PSP_USETITLE makes pszTitle count.
        page.dwFlags = PSP_DLGINDIRECT | PSP_HASHELP | PSP_USETITLE;
        page.pResource = reinterpret_cast<const DLGTEMPLATE*>(c.pageTemplate.data());
        page.pszTitle = u"Basics";
        page.pfnDlgProc = &PageProc;
        page.lParam = reinterpret_cast<LPARAM>(&c);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (!handle) return -1;
        c.pageHandle =
            c.pfnComPropSheet(c.hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0);
        if (!c.pageHandle) {
            // A page that was added belongs to the sheet, but one that was turned down is still
            // the callback's to destroy.
            DestroyPropertySheetPage(handle);
            return -1;
        }
        // The answer if nobody applies: Cancel sends no SET_RESULT, so this value reaches the
        // caller unchanged.
        info->Result = CPSUI_CANCEL;
        // Handed back in later calls; DESTROY checks that it survived.
        info->UserData = reinterpret_cast<ULONG_PTR>(&c);
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        c.log.push_back("HEADER");
        auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
        header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
        header->pTitle = u"";
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
        c.log.push_back("SET_RESULT");
        // Replaces the CPSUI_CANCEL set at INIT with what the page passed, CPSUI_OK in these
        // cases.
        info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result);
        return 1;
    case PROPSHEETUI_REASON_DESTROY:
        c.log.push_back("DESTROY");
        EXPECT_EQ(info->UserData, reinterpret_cast<ULONG_PTR>(&c));
        return 1;
    default: return -1;
    }
}

std::vector<BYTE> PageTemplate()
{
    ui_test::TemplateBuilder b(false, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0,
                               0, 440, 311, u"Basics");
    b.Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 375, 283, 55, 14, 1032, ui_test::kButton, u"",
           u"Default"});
    return b.Bytes();
}

TEST_F(CompstuiTest, SheetCallbackReasonsAndPageNotificationsInOrder)
{
    struct Case {
        const char* name;
        platform::SheetRefusal refusal;
        int refuseKillActive;
        std::vector<int> buttons;  // PSBTN_* pressed at each idle of the sheet's loop
        LONG returned;
        DWORD result;
        std::vector<std::string> log;
    };
    // In the two page failures INIT is logged and the callback gives up. When the sheet itself is
    // refused, the callback is not called at all, so its log is empty.
    const Case cases[] = {
        {"OK",
         platform::SheetRefusal::None,
         0,
         {PSBTN_OK},
         CPSUI_OK,
         CPSUI_OK,
         {"INIT", "HEADER", "SETACTIVE", "KILLACTIVE", "APPLY", "SET_RESULT", "DESTROY"}},
        {"a refused PSN_KILLACTIVE keeps the page",
         platform::SheetRefusal::None,
         1,
         {PSBTN_OK, PSBTN_OK},
         CPSUI_OK,
         CPSUI_OK,
         {"INIT", "HEADER", "SETACTIVE", "KILLACTIVE", "KILLACTIVE", "APPLY", "SET_RESULT", "DESTROY"}},
        {"Cancel",
         platform::SheetRefusal::None,
         0,
         {PSBTN_CANCEL},
         CPSUI_CANCEL,
         CPSUI_CANCEL,
         {"INIT", "HEADER", "SETACTIVE", "QUERYCANCEL", "RESET", "DESTROY"}},
        {"page not made", platform::SheetRefusal::CreatePage, 0, {}, ERR_CPSUI_GETLASTERROR, CPSUI_CANCEL, {"INIT"}},
        {"page not added", platform::SheetRefusal::AddPage, 0, {}, ERR_CPSUI_GETLASTERROR, CPSUI_CANCEL, {"INIT"}},
        {"sheet refused", platform::SheetRefusal::Sheet, 0, {}, ERR_CPSUI_GETLASTERROR, CPSUI_CANCEL, {}},
    };
    for (const Case& c : cases) {
        Context context;
        context.pageTemplate = PageTemplate();
        context.refuseKillActive = c.refuseKillActive;
        g_context = &context;
        // Set in every case, None included, so a refusal does not carry over into the next one.
        platform::SetSheetRefusal(c.refusal);
        size_t pressed = 0;
        platform::SetModalScript([&](HWND sheet, int) {
            // Running out of presses ends the script. A case that lists too few buttons for its
            // sheet would therefore show up as a different log.
            if (pressed >= c.buttons.size()) return false;
            // Between two presses the sheet and its page are still there.
            EXPECT_NE(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0) << c.name;
            SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(c.buttons[pressed++]), 0);
            return true;
        });

        HMODULE compstui = LoadLibraryW(u"compstui.dll");
        ASSERT_NE(compstui, nullptr);
        auto run = GetProcAddressAs<PFNCOMMONPROPERTYSHEETUIW>(compstui, "CommonPropertySheetUIW");
        ASSERT_NE(run, nullptr);
        // A starting value that no case expects, so a host that fails without writing the result
        // is noticed.
        DWORD result = 77;
        LONG returned = run(nullptr, &SheetCallback, 0x4242, &result);
        FreeLibrary(compstui);

        EXPECT_EQ(returned, c.returned) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(context.log, c.log) << c.name;
        // Fewer presses than listed would mean that the sheet closed too early, for example after
        // the refused PSN_KILLACTIVE.
        EXPECT_EQ(pressed, c.buttons.size()) << c.name;
        g_context = nullptr;
    }
}

}  // namespace
