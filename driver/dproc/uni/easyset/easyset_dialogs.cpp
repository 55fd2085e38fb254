// The Easy Set dialogs opened from the group of the document pages.
#include "easyset/easyset_selector.h"

INT_PTR CALLBACK Es_SaveDlgProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}

INT_PTR CALLBACK Es_EditDlgProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}
