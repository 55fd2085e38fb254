// The copy-protection editor (2124): a tab control hosting the print-items page and the
// composite-method page as modeless child dialogs. The editor asks the current page to store its
// controls before another tab or OK, tells a page to reload when it is shown, and forwards the
// pages' own buttons that reach it. Cancel puts back the settings copied once both pages had
// opened. Models of the second type get the short composite page (192) while the editor runs.
// Also the fetch of the strings registered on the device, which the editor runs when the printer
// acquires its information automatically.
#include <cstdlib>
#include <cstring>

#include "auth/auth_cache.h"
#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "cst/cst_display.h"
#include "cst/cst_tables.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"

namespace sc = sheet_context;

namespace {

constexpr int kEditorNumber = 2124, kTab = 2125, kHelp = 9;
constexpr int kCompositeTemplate = 2145, kShortCompositeTemplate = 192;
constexpr int kDeviceStampsKind = 6;
const WORD kForwarded[] = {1032, 2133, 2138, 2158, 2164};

struct EditorPageSlot {
    int templateId;
    DLGPROC procedure;
    WCHAR caption[kDisplayTextChars];
    HWND window;
};
EditorPageSlot g_slots[] = {
    {2126, Stamp_PrintItemPageProc, {}, nullptr},
    {kCompositeTemplate, Stamp_CompositePageProc, {}, nullptr},
};

LONG CopyProtectType()
{
    const ModelRecord* m = Ui_Model();
    return m ? m->CopyProtect_DlgType : 0;
}

// The second page's template and the control id of its caption row: 192 while a second-type
// editor runs, 2145 otherwise.
void SetCompositeTemplate(int templateId)
{
    g_slots[1].templateId = templateId;
    DlgDispStringRow* row = Ui_DlgTextTable("Dlg_CopyProtectEdit");
    for (; row && (row->ids[0] || row->key[0]); ++row)
        if (std::strcmp(row->key, "CPE_CompositeMethod") == 0) {
            row->ids[0] = templateId;
            return;
        }
}

void TakeCaptions()
{
    const DlgDispStringRow* table = Ui_DlgTextTable("Dlg_CopyProtectEdit");
    for (EditorPageSlot& slot : g_slots) {
        std::memset(slot.caption, 0, sizeof slot.caption);
        for (const DlgDispStringRow* row = table; row && (row->ids[0] || row->key[0]); ++row)
            if (row->ids[0] == slot.templateId) {
                std::memcpy(slot.caption, row->text, sizeof slot.caption - sizeof(WCHAR));
                break;
            }
    }
}

HWND CurrentPage(HWND editor)
{
    HWND tab = GetDlgItem(editor, kTab);
    const LRESULT at = tab ? SendMessageW(tab, TCM_GETCURSEL, 0, 0) : -1;
    if (at < 0) return nullptr;
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<HWND>(item.lParam);
}

// The current page's answer to the leave message: nonzero keeps it.
bool PageRefusesToLeave(HWND page) { return page && SendMessageW(page, kCopyProtectLeave, 0, 0) != 0; }

void ShowPage(HWND page, bool show)
{
    if (!page) return;
    if (show) SendMessageW(page, kCopyProtectShow, 0, 0);
    ShowWindow(page, show ? SW_SHOW : SW_HIDE);
    EnableWindow(page, show ? TRUE : FALSE);
}

bool Open(HWND editor, PageContext* context)
{
    SetWindowLongPtrW(editor, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return false;
    if (const DevOption* option = Mdl_GetDevOption(context); option && option->AutoAcquisition) {
        WaitCursor cursor;
        Ui_InitWaitCursor(&cursor);
        cursor.Show();
        int shown = 0;
        Stamp_FetchDeviceStamps(editor, context, &shown);
    }
    if (CopyProtectType() == 2) SetCompositeTemplate(kShortCompositeTemplate);
    Ui_ShowDialogTexts(editor, "Dlg_CopyProtectEdit");
    TakeCaptions();
    Cst_StoreStopIconRect(editor, Cst_StopIcons());

    HWND tab = GetDlgItem(editor, kTab);
    if (!tab) return false;
    RECT display{};
    GetWindowRect(tab, &display);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&display), 2);
    for (int i = 0; i < static_cast<int>(std::size(g_slots)); ++i) {
        EditorPageSlot& slot = g_slots[i];
        HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(slot.templateId), editor, slot.procedure,
                                       reinterpret_cast<LPARAM>(context));
        if (!page) return false;
        slot.window = page;
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = slot.caption;
        item.lParam = reinterpret_cast<LPARAM>(page);
        SendMessageW(tab, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        RECT box{}, tabItem{};
        GetWindowRect(page, &box);
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tabItem));
        const int width = box.right - box.left, height = box.bottom - box.top;
        const int left = display.left + (display.right - display.left) / 2 - width / 2;
        const int top = display.top + (tabItem.bottom - tabItem.top);
        MoveWindow(page, left, top, width, height, FALSE);
        if (i == 0) ShowPage(page, true);
        else ShowPage(page, false);
    }
    PostMessageW(editor, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) *backup = *settings;
    return true;
}

void Close()
{
    if (CopyProtectType() == 2) SetCompositeTemplate(kCompositeTemplate);
    for (EditorPageSlot& slot : g_slots) {
        if (slot.window && IsWindow(slot.window)) DestroyWindow(slot.window);
        slot.window = nullptr;
    }
}

bool Command(HWND editor, PageContext* context, WORD id, WORD code)
{
    for (WORD forwarded : kForwarded)
        if (id == forwarded) {
            HWND page = CurrentPage(editor);
            if (page)
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
            return true;
        }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDOK:
        if (!PageRefusesToLeave(CurrentPage(editor))) EndDialog(editor, IDOK);
        return true;
    case IDCANCEL:
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) *Mdl_GetOEMDev(context) = *backup;
        EndDialog(editor, IDCANCEL);
        return true;
    case kHelp: Mdl_ShowHelp(editor, HELP_CONTEXT, 4700); return true;
    default: return false;
    }
}

const DWORD kEmptyHelpTable[] = {0, 0};

}  // namespace

// The dialog procedure the Stamp/Composition page opens for every copy-protection type but the
// third.
INT_PTR CALLBACK Stamp_CopyProtectEditProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kEditorNumber, editor, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(editor, message, wParam, lParam);
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(editor);
    switch (message) {
    case WM_INITDIALOG:
        // A page that cannot be made ends the editor before it is shown: the opener gets no OK.
        if (!Open(editor, context)) EndDialog(editor, IDCANCEL);
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(kTab)) return FALSE;
        if (header->code == TCN_SELCHANGING) {
            HWND page = CurrentPage(editor);
            if (PageRefusesToLeave(page)) {
                SetWindowLongPtrW(editor, DWLP_MSGRESULT, 1);
                return TRUE;
            }
            if (page) {
                ShowWindow(page, SW_HIDE);
                EnableWindow(page, FALSE);
            }
            SetWindowLongPtrW(editor, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (header->code == TCN_SELCHANGE) {
            ShowPage(CurrentPage(editor), true);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(kEmptyHelpTable));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kEmptyHelpTable));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return Command(editor, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_DESTROY: Close(); return FALSE;
    default: return FALSE;
    }
}

BOOL Stamp_FetchDeviceStamps(HWND owner, PageContext* context, int* errorShown)
{
    if (errorShown) *errorShown = 0;
    const ModelRecord* model = Ui_Model();
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    BYTE* area = Mdl_GetPageWorkArea(context);
    const bool interim = model && model->InterimAuthenticSetting && area;
    DWORD resetBefore = 0;
    if (interim && !Auth_ReadResetFlag(printer, &resetBefore)) resetBefore = 0;
    Mdl_RefreshDeviceAddress(nullptr, context);
    char address[kDeviceAddressBytes] = {};
    if (area) std::memcpy(address, area + sc::kWorkAreaDeviceAddress, sizeof address - 1);

    BOOL answered = FALSE;
    int shown = 0;
    if (DvcxSession* session = Dvcx_ConnectAndLogin(1, owner, printer, Mdl_GetOEMDev(context), address,
                                                    Auth_IsMiddleServerAuth(context), &shown)) {
        auto* answer = static_cast<DeviceStampList*>(std::calloc(1, sizeof(DeviceStampList)));
        if (answer) answered = Dvcx_RequestFileInfo(session, kDeviceStampsKind, kDeviceStampEntries, answer);
        // A failed request leaves the zeroed answer: the list goes back to its names as loaded.
        if (answer) Stamp_MergeDeviceStamps(answer);
        std::free(answer);
        DVCX_Cleanup(session);
    }
    if (errorShown) *errorShown = shown;

    if (interim) {
        LONG count = 0;
        if (!Auth_ReadUpdateCount(printer, &count)) count = 0;
        DWORD resetNow = 0;
        if (!Auth_ReadResetFlag(printer, &resetNow)) resetNow = 0;
        if (count != Ui_WorkAreaField<LONG>(context, sc::kWorkAreaInterimUpdateCount) ||
            (resetBefore == 0 && resetNow == 1)) {
            Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaInterimUpdateCount, count);
            Auth_ReadInterimUI(printer, reinterpret_cast<InterimUI*>(area + sc::kWorkAreaInterimAnswers));
        }
    }
    return answered;
}
