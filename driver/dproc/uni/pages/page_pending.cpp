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

void Es_EasySetComboProc(HWND, UINT, WPARAM, LPARAM) {}
void Es_MarkSettingsUntitled(HWND, OEMDEV*) {}
BOOL Es_ShownSetRestoresFinishing(const PageContext*) { return FALSE; }
void Prn_RunPageInitChecks(HWND, PageContext*) {}
void Prn_FillEntryPaperCombo(HWND dialog, PageContext*, int comboId) { SendDlgItemMessageW(dialog, comboId, CB_RESETCONTENT, 0, 0); }
void Prn_SelectEntryPaperCombo(HWND, int, const EntryPaperRef*) {}
BOOL Prn_GetEntryPaperComboSel(HWND, int, EntryPaperRef*) { return FALSE; }
void Prn_MarkEntryPaperAvailability(HWND, PageContext*, int, int, BOOL) {}
void Prn_SelectMediaTypeCombo(HWND, PageContext*, int) {}
BOOL Prn_DrawEntryPaperItem(HWND, const DRAWITEMSTRUCT*) { return FALSE; }
void Prn_EnableMediaTypeControls(HWND, PageContext*) {}
INT_PTR CALLBACK Dlg_UserPaperProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_UserSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_EntryNameSelectProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Auth_DepartmentDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_ColorAdjustProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_FontSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }

// ---- Finishing page ----
INT_PTR CALLBACK Dlg_PerfectBindingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
// ---- Layout page ----
INT_PTR CALLBACK Dlg_NupStyleProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_BindingMarginProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_ImageShiftProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_BookletSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_PrintPositionProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_TabImageShiftProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
// ---- Cover Page ----
INT_PTR CALLBACK Dlg_PerPageSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
// ---- Stamp/Composition page ----
BOOL Auth_DrawMarkedComboItem(void*, const DRAWITEMSTRUCT*) { return FALSE; }
INT_PTR CALLBACK Ovl_FormDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Ovl_DeviceOverlayDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Stamp_HeaderFooterDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Stamp_DateTimePageDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Stamp_NumberingDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Stamp_CopyProtectDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Stamp_CopyProtectEditDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
