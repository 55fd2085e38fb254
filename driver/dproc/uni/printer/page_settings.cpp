// The Settings page.
#include "printer/page_settings.h"

#include "printer/custom_paper_dialog.h"
#include "printer/device_acquire.h"

#include <cstring>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "model/device_options.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_modal.h"
#include "win/prsht.h"

namespace {

constexpr int kPageKey = 157;
constexpr int kSlotDlgProc = 13;
using DeviceDlgProc = LRESULT (*)(int pageKey, HWND, UINT, WPARAM, LPARAM, int* handled);
using namespace printer_settings;
constexpr int kEmfStop = 2503, kConstMsg = 1106, kServerForm = 1238, kFirstSheetAll = 1864, kHardSecurity = 1863,
              kFixSecureStop = 2584, kPopupUserStop = 2586, kCustomPaper = 1232, kPrinterPicture = 1104;
constexpr int kCustomPaperDialog = 210;
constexpr DWORD kHelpContext = 8000;

// The page's tooltip window, handed to the constraint checks (one Settings page at a time).
HWND g_tooltip = nullptr;

// A check box and the switch of the printer-wide record it shows.
struct SwitchRow {
    int box;
    SHORT DevOption::*field;
};
constexpr SwitchRow kSwitches[] = {
    {kEmfSpool, &DevOption::EMFSpool},
    {kConstMsg, &DevOption::DisplayConstMsg},
    {kServerForm, &DevOption::UseServerForm},
    {kFirstSheetAll, &DevOption::FirstSheetAll},
    {kHardSecurity, &DevOption::HardSecurityMode},
    {kVerify, &DevOption::VerifyAuthentic},
    {kPopupAuth, &DevOption::PopupAuthenticDlg},
    {kFixSecure, &DevOption::FixSecurePrint},
    {kPopupUser, &DevOption::PopupUserSettingDlg},
};

bool OfferToHook(HWND page, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(kPageKey, page, message, wParam, lParam, &handled);
    return handled != 0;
}

void ShowIf(HWND page, int id, bool shown)
{
    if (HWND control = GetDlgItem(page, id)) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

void ShowSwitches(HWND page, PageContext* context)
{
    const DevOption* record = Mdl_GetDevOption(context);
    if (!record) return;
    for (const SwitchRow& row : kSwitches)
        CheckDlgButton(page, row.box, record->*row.field ? BST_CHECKED : BST_UNCHECKED);
}

void StoreSwitches(HWND page, PageContext* context)
{
    DevOption* record = Mdl_GetDevOption(context);
    if (!record) return;
    for (const SwitchRow& row : kSwitches)
        if (GetDlgItem(page, row.box)) record->*row.field = IsDlgButtonChecked(page, row.box) == BST_CHECKED ? 1 : 0;
}

void SwitchClicked(HWND page, PageContext* context, const SwitchRow& row)
{
    DevOption* record = Mdl_GetDevOption(context);
    if (!record) return;
    // A refused change puts the whole record back: a rule may have changed other switches with it.
    const DevOption before = *record;
    record->*row.field = IsDlgButtonChecked(page, row.box) == BST_CHECKED ? 1 : 0;
    const int result = DoConstraints(0, page, g_tooltip, static_cast<WORD>(row.box), -1);
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        *record = before;
        ShowSwitches(page, context);
    }
    Cst_DispHint(page, context, kPageKey, FALSE);
    if (std::memcmp(&before, record, sizeof before) != 0)
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    Prn_UpdateSettingsControls(page, context);
}

LRESULT Init(HWND page, PageContext* context)
{
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    // The printer picture is wider than its pane: the pane scrolls over it.
    Ui_SubclassPreviewPane(kPageKey, page, context);
    Ui_SetPreviewScroll(page, context, 1);
    if (DlgDispStringRow* table = Ui_DlgTextTable("Property_11")) ReplaceDlgDispString(page, table);
    Cst_CreateStopIconTooltips(page);
    g_tooltip = Cst_CreateTooltipWindow(page);
    Cst_StoreStopIconRect(page, Cst_StopIcons());
    Cst_DispHint(page, context, kPageKey, FALSE);
    const ModelRecord* model = Ui_Model();
    ShowIf(page, kFirstSheetAll, model && model->FirstSheetAll);
    ShowIf(page, kHardSecurity, model && model->HardSecurityMode);
    ShowIf(page, kVerify, model && model->VerifyAuthentic);
    ShowIf(page, kFixSecure, model && model->FixSecurePrint == 1);
    ShowIf(page, kFixSecureStop, model && model->FixSecurePrint == 1);
    ShowIf(page, kPopupUser, model && model->PopupUserSettingDlg);
    ShowIf(page, kPopupUserStop, model && model->PopupUserSettingDlg);
    if (model && model->SetCustomPaper_Device) Prn_ReadDeviceCustomPapersOnce(context);
    return TRUE;
}

void SetActive(HWND page, PageContext* context)
{
    Page_FocusTabControl(page);
    Ui_SetPreviewScroll(page, context, 1);
    DoConstraints(0, page, g_tooltip, 0, -1);
    Cst_DispHint(page, context, kPageKey, FALSE);
    ShowSwitches(page, context);
    Prn_UpdateSettingsControls(page, context);
}

LRESULT Command(HWND page, PageContext* context, WORD id, WORD code)
{
    if (id == kCustomPaper && code == BN_CLICKED) {
        MyDialogBox(Ui_DialogLibrary(), page, kCustomPaperDialog, Prn_CustomPaperDlgProc,
                    reinterpret_cast<LPARAM>(context));
        return TRUE;
    }
    for (const SwitchRow& row : kSwitches)
        if (row.box == id && code == BN_CLICKED) {
            SwitchClicked(page, context, row);
            return TRUE;
        }
    return FALSE;
}

}  // namespace

void Prn_UpdateSettingsControls(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    const DevOption* record = Mdl_GetDevOption(context);
    const bool emf = model && model->EMFSpool;
    ShowIf(page, kEmfStop, emf);
    ShowIf(page, kEmfSpool, emf);
    for (int id : {kVerify, kPopupAuth})
        if (HWND control = GetDlgItem(page, id); control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE))
            EnableWindow(control, TRUE);
    HANDLE printer = Mdl_GetPrinterHandle(context);
    const bool connection = Mdl_IsPrinterConnection(printer) != FALSE;
    const bool oldSystem = !Mdl_IsNT6OrLater();
    if (HWND box = GetDlgItem(page, kEmfSpool)) {
        const bool fixed =
            connection && oldSystem && model && record && Mdl_IsFixSecurePrint(model, record, g_deviceOptionTable);
        EnableWindow(box, !fixed && (GetWindowLongW(box, GWL_STYLE) & WS_VISIBLE));
    }
    const bool emfLocksPopup = emf && record && record->EMFSpool && connection && oldSystem;
    Cst_EnableUnlessLocked(page, kPageKey, kPopupUser, Cst_ControlTable(), emfLocksPopup ? FALSE : TRUE);
    if (!Mdl_CanChangeDevSettings(context))
        for (int id : {kEmfSpool, kConstMsg, kServerForm, kVerify, kPopupAuth, kFixSecure, kPopupUser, kCustomPaper})
            EnableWindow(GetDlgItem(page, id), FALSE);
}

INT_PTR CALLBACK Prc_PrnSettingsProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    LRESULT hooked = 0;
    if (OfferToHook(page, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(page);
    switch (message) {
    case WM_INITDIALOG: return Init(page, context);
    case WM_DRAWITEM: {
        static constexpr int kStopIcons[] = {kEmfStop, 2534, 2535, kFixSecureStop, kPopupUserStop};
        return Page_DrawSharedItem(page, context, kPageKey, kPrinterPicture, kStopIcons,
                                   reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    }
    case WM_COMMAND: return Command(page, context, LOWORD(wParam), HIWORD(wParam));
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
        case PSN_SETACTIVE:
            SetActive(page, context);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
            return TRUE;
        case PSN_KILLACTIVE:
            StoreSwitches(page, context);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
            return TRUE;
        case PSN_APPLY: SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR); return TRUE;
        case PSN_HELP: Mdl_ShowHelp(page, HELP_CONTEXT, kHelpContext); return TRUE;
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Mdl_ShowHelp(page, HELP_CONTEXT, kHelpContext); return TRUE;
    case WM_DESTROY:
        // The next sheet reads the device's custom papers again.
        if (Ui_Model() && Ui_Model()->SetCustomPaper_Device)
            Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaDeviceCustomPapersRead, 0);
        return FALSE;
    default: return FALSE;
    }
}
