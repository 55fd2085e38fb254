// Services of the pages whose parts are not built yet: each does nothing, and each dialog closes
// as cancelled when it starts, so that the pages run before these land. The part that builds one
// deletes its line here.
#include "pages/page_services.h"

namespace {
INT_PTR CancelAtStart(HWND dialog, UINT message)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}
}  // namespace

INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }

// ---- Finishing page ----
INT_PTR CALLBACK Dlg_PerfectBindingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
// ---- Layout page ----
INT_PTR CALLBACK Dlg_BindingMarginProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_ImageShiftProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
// ---- Cover Page ----
// ---- Stamp/Composition page ----
INT_PTR CALLBACK Stamp_CopyProtectDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
