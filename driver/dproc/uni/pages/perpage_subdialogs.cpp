// The sub-dialogs of the per-page dialog that are not built yet: each closes as cancelled when it
// starts, so the per-page dialog keeps its working copies as they were.
#include "pages/perpage_dialog.h"

namespace {
INT_PTR CancelAtStart(HWND dialog, UINT message)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}
}  // namespace

INT_PTR CALLBACK Dlg_ListNameDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_PunchSettingDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_StapleSettingDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_TabPaperDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_CaptionDetailDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
