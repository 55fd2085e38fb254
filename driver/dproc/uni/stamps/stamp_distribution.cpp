// The distribution number dialog (183): the first distribution number copy protection prints and
// whether it always has eight digits, with a preview of the printed form. It works on the sheet's
// settings and puts back the copy taken at its start on Cancel. The number is checked against the
// model's range held within 1 to 99,999,999, and the message quotes the range that was used.
#include <algorithm>
#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"

using namespace stamp_dialogs;

namespace {

constexpr int kNumber = 183;
constexpr LONG kLowest = 1, kHighest = 99999999;
enum Control : int {
    kStartLabel = 2165,
    kStart = 2109,
    kStartUpDown = 2110,
    kRange = 2166,
    kEightDigits = 2167,
    kNeededDigits = 2168,
    kPreviewLabel = 2088,
    kPreview = 2169,
    kDefault = 1032,
    kHelp = 9,
};
// clang-format off
const DWORD kHelpIds[] = {
    2165, 5950, 2109, 5950, 2110, 5950, 2166, 5950, 2167, 5960, 2168, 5970, 2088, 5980, 2169, 5980, 1069, kNoHelp,
    1032, 9510, 0, 0,
};
// clang-format on
const int kNoRights[] = {kStartLabel,   kStart,        kStartUpDown, kRange,  kEightDigits,
                         kNeededDigits, kPreviewLabel, kPreview,     kDefault};

OEMDEV g_cancelCopy;

// The model's range held within what the number can be.
void Range(LONG* low, LONG* high)
{
    const ModelRecord* m = Ui_Model();
    *low = kLowest;
    *high = kHighest;
    if (!m || m->CPE_StartNumberMin > m->CPE_StartNumberMax) return;
    *low = std::clamp<LONG>(LONG{m->CPE_StartNumberMin}, kLowest, kHighest);
    *high = std::clamp<LONG>(LONG{m->CPE_StartNumberMax}, kLowest, kHighest);
}

void PreviewAndLock(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    WCHAR text[24] = {};
    Txt_Format(text, std::size(text), s.bDigit ? u"%d" : u"%08d", {TextFormatArg::Number(s.dwStartNumber)});
    SetDlgItemTextW(dialog, kPreview, text);
    Page_DisableWithoutRights(dialog, context, kNoRights);
}

void ShowValues(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    PreviewAndLock(dialog, context);
    SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETPOS32, 0, s.dwStartNumber);
    CheckDlgButton(dialog, kEightDigits, s.bDigit ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(dialog, kNeededDigits, s.bDigit ? BST_CHECKED : BST_UNCHECKED);
    PreviewAndLock(dialog, context);
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (id == kStart && code == EN_CHANGE) {
        WCHAR text[64] = {};
        GetDlgItemTextW(dialog, kStart, text, 64);
        Ui_FilterNumericText(dialog, kStart, text, FALSE, FALSE);
        long typed = 0;
        LONG low = 0, high = 0;
        Range(&low, &high);
        if (ReadNumber(dialog, kStart, &typed) && typed >= low && typed <= high)
            s.dwStartNumber = static_cast<DWORD>(typed);
        PreviewAndLock(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kEightDigits:
    case kNeededDigits:
        s.bDigit = IsDlgButtonChecked(dialog, kEightDigits) == BST_CHECKED ? 0 : 1;
        PreviewAndLock(dialog, context);
        return true;
    case IDOK: {
        long typed = 0;
        LONG low = 0, high = 0;
        Range(&low, &high);
        if (!ReadNumber(dialog, kStart, &typed) || typed < low || typed > high) {
            Ui_MsgBoxNum(dialog, 1, 2, 544, MB_ICONWARNING, low, high);
            Mdl_FocusDlgItem(dialog, kStart);
            return true;
        }
        s.dwStartNumber = static_cast<DWORD>(typed);
        s.bDigit = IsDlgButtonChecked(dialog, kEightDigits) == BST_CHECKED ? 0 : 1;
        EndDialog(dialog, IDOK);
        return true;
    }
    case IDCANCEL:
        s = g_cancelCopy;
        EndDialog(dialog, IDCANCEL);
        return true;
    case kDefault:
        Mdl_FocusDlgItem(dialog, kDefault);
        if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) {
            s.dwStartNumber = d->dwStartNumber;
            s.bDigit = d->bDigit;
        }
        ShowValues(dialog, context);
        return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 5940); return true;
    default: return false;
    }
}

}  // namespace

INT_PTR CALLBACK Stamp_DistributionNumberProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        if (!settings) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Ui_ShowDialogTexts(dialog, "Dlg_DistributionNumEdit");
        Cst_CreateStopIconTooltips(dialog);
        g_cancelCopy = *settings;
        SendDlgItemMessageW(dialog, kStart, EM_LIMITTEXT, 8, 0);
        if (SendDlgItemMessageW(dialog, kStartUpDown, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETRANGE32, kLowest, kHighest);
        ShowValues(dialog, context);
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
