// The Easy Set Option dialog (170): which groups of settings a set restores when it is picked.
// Boxes 1920 to 1926 show restore flags 0 to 6; "Sharing too" (1926, flag 6) is the
// administrator's, and flag 7 is never changed here.
#include <cstring>

#include "dialog_helpers.h"
#include "easyset/easyset_edit.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_rights.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "win/user32.h"

namespace {

constexpr int kFirstFlag = 1920, kPaperTypeList = 1922, kOverlayList = 1923, kPerPageList = 1924;
constexpr int kWatermarkList = 1925, kSharingToo = 1926, kColorProfileList = 1928;
constexpr int kSelectAll = 1034, kDefault = 1032, kHelpButton = 9;
// clang-format off
const DWORD kOptionHelpIds[] = {
    1919, 9850, 1920, 9860, 1921, 9870, 1922, 9880, 1923, 9890, 1924, 9900, 1925, 9910, 1926, 9920, 1928, 9921,
    1034, 9923, 1032, 9510, 0, 0,
};
// clang-format on

const EasySetOptionRequest* RequestOf(HWND dialog)
{
    return reinterpret_cast<const EasySetOptionRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool MayAdminister(const EasySetOptionRequest* request)
{
    WCHAR printer[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(request->context), printer, MAX_PATH);
    return Ui_CanAdministerPrinter(printer) != FALSE;
}

void UpdateShared(HWND dialog, const EasySetOptionRequest* request)
{
    const bool enable = IsDlgButtonChecked(dialog, kWatermarkList) == BST_CHECKED && MayAdminister(request);
    Mdl_EnableIfVisible(GetDlgItem(dialog, kSharingToo), enable ? TRUE : FALSE);
}

void ShowFlags(HWND dialog, const EasySetOptionRequest* request, const BYTE flags[8])
{
    for (int i = 0; i <= 6; ++i) CheckDlgButton(dialog, kFirstFlag + i, flags[i] ? BST_CHECKED : BST_UNCHECKED);
    if (!MayAdminister(request)) CheckDlgButton(dialog, kSharingToo, BST_UNCHECKED);
    UpdateShared(dialog, request);
}

void Init(HWND dialog, const EasySetOptionRequest* request)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(request));
    Ui_ShowDialogTexts(dialog, "Dlg_EasySetOpt");
    Mdl_ShowDlgItem(dialog, kColorProfileList, FALSE);
    ShowFlags(dialog, request, request->restoreFlags);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->PaperSourceTraySetting) Mdl_ShowDlgItem(dialog, kPaperTypeList, FALSE);
    if (!model || (model->Overlay_DlgType != 1 && model->Overlay_DlgType != 2))
        Mdl_ShowDlgItem(dialog, kOverlayList, FALSE);
    if (!model || !model->PerPageSetting) Mdl_ShowDlgItem(dialog, kPerPageList, FALSE);
}

void OnOk(HWND dialog, const EasySetOptionRequest* request)
{
    BYTE* flags = request->restoreFlags;
    for (int i = 0; i <= 5; ++i) flags[i] = IsDlgButtonChecked(dialog, kFirstFlag + i) == BST_CHECKED ? 1 : 0;
    if (MayAdminister(request)) flags[6] = IsDlgButtonChecked(dialog, kSharingToo) == BST_CHECKED ? 1 : 0;
    EndDialog(dialog, IDOK);
}

}  // namespace

INT_PTR CALLBACK Es_OptionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kEasySetOptionTemplate, dialog, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
    case WM_INITDIALOG: {
        const auto* request = reinterpret_cast<const EasySetOptionRequest*>(lParam);
        if (!request || !request->context || !request->restoreFlags) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Init(dialog, request);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP,
                         reinterpret_cast<ULONG_PTR>(kOptionHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kOptionHelpIds));
        return TRUE;
    case WM_COMMAND: {
        const EasySetOptionRequest* request = RequestOf(dialog);
        if (!request) return FALSE;
        switch (LOWORD(wParam)) {
        case kWatermarkList: UpdateShared(dialog, request); return TRUE;
        case kSelectAll: {
            // Every box, hidden ones too: OK then stores those flags as set.
            const BYTE all[8] = {1, 1, 1, 1, 1, 1, 1, 1};
            ShowFlags(dialog, request, all);
            return TRUE;
        }
        case kDefault: {
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, kDefault)), TRUE);
            const BYTE none[8] = {};
            ShowFlags(dialog, request, none);
            return TRUE;
        }
        case IDOK: OnOk(dialog, request); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case kHelpButton: Mdl_ShowHelp(dialog, HELP_CONTEXT, 9845); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
