// The Basics page's media dialogs: "Paper Setting" (template 130: the document's media for each
// input tray, chosen row by row in list 1848) and "Paper Settings - auto tray" (164: the media of
// the automatic tray); both show what the device holds in each tray above. The rules judge the
// media of the tray that is the paper source, so dialog 130 makes the chosen tray the source
// while it runs and puts the document's source and media type back when it closes.
#include <cstring>

#include "cst/cst_conditions.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "model/sheet_helpers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "detail/paper_media_common.h"
#include "papers/tray_media_list.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"

namespace pm = paper_media;

namespace {

constexpr int kSettingsGroup = 1846, kDefault = 1032, kHelp = 9;
constexpr int kTrayDialog = 130, kAutoDialog = 164;

// Null until Init has stored the context in DWLP_USER. Messages can arrive before WM_INITDIALOG,
// so the procedures test the result before they pass notifications and commands on.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// clang-format off
const DWORD kTrayHelpIds[] = {
    1845, 1510, 1844, 1510, 1846, 1520, 1848, 1520, 1005, 1530, 1003, 1530, 1084, 1570, 1086, 1570, 1089, 1535,
    1091, 1535, 1097, 1540, 1094, 1540, 1899, 1550, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on
// clang-format off
const DWORD kAutoHelpIds[] = {
    1845, 1600, 1844, 1600, 1005, 1610, 1003, 1610, 1084, 1620, 1086, 1620, 1089, 1630, 1091, 1630, 1097, 1640,
    1094, 1640, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

// The working state of the one media dialog open at a time.
struct MediaDialogState {
    // Set before the list is told to select a row, so that the list's report of that selection
    // matches it and RowChosen does not judge the row again. -1 means no row.
    int row = -1;           // the remembered row of list 1848
    SHORT savedSource = 0;  // the document's paper source and media type when 130 opened
    SHORT savedMediaType = 0;
    // ShowCombos passes this on as `locked`, which disables the media combos. RowChosen clears it
    // before it judges the next row.
    bool trayLocked = false;  // the chosen tray was accepted with a warning
    pm::RowGuard guard;
    // Set by DeviceList from the fill's return value and read in WM_DRAWITEM; 0 until the list has
    // been filled.
    int cellCount = 0;  // cells of a row of list 1844
};
// Shared by both dialog procedures and reset by each Init, so a second media dialog opened while
// one runs would wipe the first one's row and saved source.
MediaDialogState g_state;

bool IsCombo(UINT id)
{
    return id == pm::kTypeCombo || id == pm::kWeightCombo || id == pm::kColorCombo || id == pm::kPunchCombo;
}

// The dialog-open value and the media the rules compare with while a media dialog runs.
void SaveMedia(LONG dialogOpen, const OEMDEV& s, const PTInfo& info)
{
    // `dialogOpen` is 2 for dialog 130, 1 for dialog 164 and goes back to 0 on WM_DESTROY. Tray
    // and media type come from the document's own fields, weight and punching from `info`, so
    // dialog 130 must call this before it replaces nDefaultSource.
    PaperDialogSavedMedia& saved = Ui_PaperDialogSavedMedia();
    saved.dialogOpen = dialogOpen;
    saved.tray = s.nDefaultSource;
    saved.mediaType = s.nMediaType;
    saved.mediaWeight = info.nPaperWeight;
    saved.prePunched = info.nPaperPrePunched;
}

void DeviceList(HWND dialog, PageContext* context)
{
    // The acquired media are copied before the list is filled, and the columns are made before the
    // rows. Without an OEMDEV the weight unit falls back to 0.
    pm::CopyAcquiredTrayMedia(context);
    Dlg_InitMediaTypeListColumns(dialog);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    g_state.cellCount = Dlg_FillMediaTypeList(dialog, context, kTrayMediaList, s ? s->byWeightUnitDoc : 0);
}

// ---- Paper Setting (130) ----

namespace tray {

// Controls that pm::ShowCombos disables along with the combos when the document settings may not
// be changed. The closing 0 ends the list and must stay last.
const int kExtraDisabled[] = {kSettingsGroup, pm::kDevStatusCopy, pm::kDeviceGroup, 0};

// Null for a row outside 0 to 9, the entries of PTInfoEach used here: row 9 gives the last entry,
// while -1 (nothing selected) and 10 give null. Callers rely on this instead of checking the row
// themselves.
PTInfo* RowInfo(PageContext* context, int row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    return s && row >= 0 && row < 10 ? &s->PTInfoEach[row] : nullptr;
}

void ShowCombos(HWND dialog, PageContext* context)
{
    pm::ShowCombos(dialog, context, g_state.trayLocked, kExtraDisabled);
}

void SelectCombos(HWND dialog, PageContext* context) { pm::SelectTrayCombos(dialog, context); }

// Without the device's tray list the dialog closes up the room of its group.
void HideDeviceList(HWND dialog)
{
    RECT group{}, settings{};
    GetWindowRect(GetDlgItem(dialog, pm::kDeviceGroup), &group);
    GetWindowRect(GetDlgItem(dialog, kSettingsGroup), &settings);
    // Both tops are screen coordinates, so their difference holds wherever the dialog stands. With
    // the device group at 100 and the settings group at 220, the controls below move up by 120 and
    // the dialog becomes 120 lower.
    const int distance = settings.top - group.top;
    for (int id : {pm::kDeviceGroup, kTrayMediaList, pm::kDevStatusCopy}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    // If the settings group does not lie below the device group there is no room to close up; the
    // device controls are hidden and the layout stays.
    if (distance <= 0) return;
    // Only controls named here move up. A control added to the lower part of the dialog has to be
    // listed too, or it stays behind when the room closes.
    for (int id : {kSettingsGroup, pm::kTrayList, pm::kTypeLabel, pm::kTypeCombo, pm::kColorLabel, pm::kColorCombo,
                   pm::kWeightLabel, pm::kWeightCombo, pm::kPunchLabel, pm::kPunchCombo, IDOK, IDCANCEL, kHelp}) {
        HWND control = GetDlgItem(dialog, id);
        if (!control) continue;
        RECT r{};
        GetWindowRect(control, &r);
        POINT corner{r.left, r.top};
        // GetWindowRect reports screen coordinates, but SetWindowPos places a child in its
        // parent's client coordinates, hence the conversion before the shift.
        ScreenToClient(dialog, &corner);
        SetWindowPos(control, nullptr, corner.x, corner.y - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - distance,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void Init(HWND dialog, PageContext* context)
{
    g_state = MediaDialogState{};
    // Stored before the list is built and a row selected, because the list notifies the dialog
    // during those steps and Notify is reached only with a context.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(dialog, kTrayDialog);
    pm::Subclass(dialog, pm::kTrayList);
    pm::Subclass(dialog, kTrayMediaList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (!s) return;
    // The copy Cancel puts back. It has to be taken before the source is replaced below and before
    // the rules run, so that it holds the settings as they were on opening.
    if (backup) std::memcpy(backup, s, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_MediaType");
    pm::FillCombos(dialog, context);
    pm::BuildTrayList(dialog, context, false);
    // StartRow works from the document's paper source, so it runs before nDefaultSource is
    // overwritten.
    const int row = pm::StartRow(*s);
    g_state.savedSource = s->nDefaultSource;
    g_state.savedMediaType = s->nMediaType;
    // With no usable row (-1) the automatic tray's media stand in for comparison, and the source
    // becomes 0 in the next step.
    SaveMedia(2, *s, row >= 0 ? s->PTInfoEach[row] : s->PTInfoAuto);
    s->nDefaultSource = row >= 0 ? static_cast<SHORT>(pm::TrayOfRow(dialog, row)) : 0;
    // Remembered before SelectRow: the list's report then finds the row unchanged and only selects
    // the combos, without running the rules a second time.
    g_state.row = row;
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kTrayDialog, TRUE);
    pm::SelectRow(dialog, row);
    DeviceList(dialog, context);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->Dlg_MediaType_DevStatus) HideDeviceList(dialog);
    ShowCombos(dialog, context);
    SelectCombos(dialog, context);
    g_state.guard.upKey = false;
}

// A row the list reports selected: the tray becomes the source when the rules let it.
void RowChosen(HWND dialog, PageContext* context, int row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // A report of the remembered row, such as the one caused by the dialog's own SelectRow, skips
    // the rules and only brings the combos in line.
    if (row != g_state.row) {
        // The re-report of a refused click: the remembered row is selected again and neither the
        // source nor the lock is touched.
        if (g_state.guard.Change()) {
            pm::SelectRow(dialog, g_state.row);
            return;
        }
        g_state.trayLocked = false;
        const int old = g_state.row;
        g_state.row = row;
        pm::RefreshRow(dialog, context, row, false);
        // The new tray has to be the source before DoConstraints runs, since the rules judge the
        // source's media. The row and source are therefore changed first and undone on refusal.
        s->nDefaultSource = static_cast<SHORT>(pm::TrayOfRow(dialog, row));
        const int result = DoConstraints(0, dialog, nullptr, 1006, -1);
        // The person answered no, so row, selection and source all go back. Going from row 2 to
        // row 4, g_state.row becomes 2 again first, so the report of reselecting row 2 counts as
        // no change; the source then returns to row 2's tray id.
        if (result == kConstraintQuestionNo) {
            g_state.row = old;
            pm::SelectRow(dialog, old);
            s->nDefaultSource = static_cast<SHORT>(pm::TrayOfRow(dialog, old));
            g_state.guard.Refused(dialog);
        } else if (result == kConstraintWarned) {
            // The tray stays the source, but its media cannot be edited until another row is
            // chosen.
            g_state.trayLocked = true;
        }
        ShowCombos(dialog, context);
    }
    SelectCombos(dialog, context);
}

void ValueChosen(HWND dialog, PageContext* context, int combo)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const int row = pm::SelectedRow(dialog);
    PTInfo* info = RowInfo(context, row);
    LONG id = 0;
    // `id` serves only to make sure that the combo has a selection; StoreTrayCombo reads the
    // chosen item itself.
    if (!s || !info || !Dlg_GetSelectedComboId(dialog, combo, &id)) return;
    const LONG old = pm::FieldOf(*info, combo);
    // Storing a media type also changes the document's nMediaType, so both old values are kept
    // before the store. Restoring the tray entry alone would leave the document with the refused
    // type.
    const SHORT oldMediaType = s->nMediaType;
    pm::StoreTrayCombo(dialog, context, combo);
    // The combo's id tells the rules which control changed. After a refusal the combo still shows
    // the new item, so the combos are selected again from the restored entry.
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, static_cast<WORD>(combo), -1))) {
        pm::SetField(*info, combo, old);
        s->nMediaType = oldMediaType;
        SelectCombos(dialog, context);
    }
    // Done after acceptance and refusal alike, because the rules may have altered what the hint
    // and the row have to show.
    Cst_DispHint(dialog, context, kTrayDialog, TRUE);
    pm::RefreshRow(dialog, context, row, false);
}

void Defaults(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    PTInfo* info = RowInfo(context, g_state.row);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!info || !d) return;
    // The defaults are kept per row as well, so row 3 takes its values from the default
    // PTInfoEach[3]. Four media fields are copied and the rest of the entry stays; with no
    // remembered row nothing happens.
    const PTInfo& standard = d->PTInfoEach[g_state.row];
    info->nPaperType2 = standard.nPaperType2;
    info->nPaperWeight = standard.nPaperWeight;
    info->nPaperColor = standard.nPaperColor;
    info->nPaperPrePunched = standard.nPaperPrePunched;
    SelectCombos(dialog, context);
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (IsCombo(id)) {
        // CBN_SELENDOK means the person has settled on an item. Selecting an item from code sends
        // no such notification, so restoring a combo does not lead back here.
        if (code != CBN_SELENDOK) return false;
        ValueChosen(dialog, context, id);
        return true;
    }
    switch (id) {
    case IDOK: {
        const int row = pm::SelectedRow(dialog);
        // The same range as RowInfo accepts. With no row selected SelectedRow gives -1, and the
        // dialog stays open after the message.
        if (row < 0 || row > 9) {
            MessageBoxW(nullptr, u"Please select one tray.", u"TAQ2", MB_OK);
            return true;
        }
        g_state.trayLocked = false;
        EndDialog(dialog, IDOK);
        return true;
    }
    case IDCANCEL: {
        OEMDEV* s = Mdl_GetOEMDev(context);
        const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
        // Edits go straight into the live settings, so Cancel has to overwrite the whole structure
        // with the copy from Init. OK needs no store of its own.
        if (s && backup) std::memcpy(s, backup, sizeof *s);
        g_state.trayLocked = false;
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 1500); return true;
    case kDefault: Defaults(dialog, context); return true;
    case pm::kDevStatusCopy:
        // False means the printer could not be read; the media are unchanged, so the combos need
        // no update. The command still counts as handled.
        if (!pm::DevStatusCopy(dialog, context,
                               static_cast<int>(SendDlgItemMessageW(dialog, pm::kTrayList, LVM_GETITEMCOUNT, 0, 0)),
                               false))
            return true;
        SelectCombos(dialog, context);
        ShowCombos(dialog, context);
        return true;
    default: return false;
    }
}

BOOL Notify(HWND dialog, PageContext* context, const NMHDR* header)
{
    // The list sends the key press before the selection change it causes, so the guard already
    // knows the key when RowChosen asks it.
    if (header->idFrom == static_cast<UINT_PTR>(pm::kTrayList) && header->code == LVN_KEYDOWN) {
        g_state.guard.KeyDown(dialog, reinterpret_cast<const NMLVKEYDOWN*>(header));
        return FALSE;
    }
    if (header->code != LVN_ITEMCHANGED) return FALSE;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    if (header->idFrom == static_cast<UINT_PTR>(kTrayMediaList)) {
        ShowCombos(dialog, context);
        return FALSE;
    }
    // Only a row gaining the selection counts. Moving from row 1 to row 3 also reports row 1
    // losing it, and focus changes arrive under the same code; acting on those would judge the
    // wrong row.
    if (header->idFrom == static_cast<UINT_PTR>(pm::kTrayList) && (change->uNewState & LVIS_SELECTED) &&
        !(change->uOldState & LVIS_SELECTED))
        RowChosen(dialog, context, change->iItem);
    return FALSE;
}

void Destroy(HWND dialog, PageContext* context)
{
    pm::Unsubclass(dialog, pm::kTrayList);
    pm::Unsubclass(dialog, kTrayMediaList);
    Ui_PaperDialogSavedMedia().dialogOpen = 0;
    if (OEMDEV* s = Mdl_GetOEMDev(context)) {
        // Runs after OK and Cancel alike: source and media type were only borrowed for the rules,
        // while the media edited in PTInfoEach remain after OK.
        s->nMediaType = g_state.savedMediaType;
        s->nDefaultSource = g_state.savedSource;
    }
}

}  // namespace tray

// ---- Paper Settings - auto tray (164) ----

namespace automatic {

// Unlike in dialog 130, the Default button is in this list, so it is disabled too when the
// document settings may not be changed.
const int kExtraDisabled[] = {pm::kDeviceGroup, kDefault, 0};

void Init(HWND dialog, PageContext* context)
{
    g_state = MediaDialogState{};
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(dialog, kAutoDialog);
    pm::Subclass(dialog, kTrayMediaList);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (!s) return;
    if (backup) std::memcpy(backup, s, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_MediaTypeAuto");
    // The automatic tray's entry is edited directly and this code does not replace the paper
    // source, so there is no source or media type to put back on closing.
    SaveMedia(1, *s, s->PTInfoAuto);
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kAutoDialog, TRUE);
    pm::FillCombos(dialog, context);
    pm::SelectAutoCombos(dialog, context);
    DeviceList(dialog, context);
    // The copy from the device belongs to the per-tray dialog; here it has nothing to copy into.
    ShowWindow(GetDlgItem(dialog, pm::kDevStatusCopy), SW_HIDE);
    pm::ShowCombos(dialog, context, false, kExtraDisabled);
}

void ValueChosen(HWND dialog, PageContext* context, int combo)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    LONG id = 0;
    if (!s || !Dlg_GetSelectedComboId(dialog, combo, &id)) return;
    const LONG old = pm::FieldOf(s->PTInfoAuto, combo);
    // The id goes into PTInfoAuto alone and leaves nMediaType as it is, so undoing a refusal takes
    // just this one field and a fresh selection of the combos.
    pm::SetField(s->PTInfoAuto, combo, id);
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, static_cast<WORD>(combo), -1))) {
        pm::SetField(s->PTInfoAuto, combo, old);
        pm::SelectAutoCombos(dialog, context);
    }
    Cst_DispHint(dialog, context, kAutoDialog, TRUE);
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (IsCombo(id)) {
        if (code != CBN_SELENDOK) return false;
        ValueChosen(dialog, context, id);
        return true;
    }
    OEMDEV* s = Mdl_GetOEMDev(context);
    switch (id) {
    // The chosen values are already in the live settings, so closing is enough to keep them.
    case IDOK: EndDialog(dialog, IDOK); return true;
    case IDCANCEL: {
        const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
        if (s && backup) std::memcpy(s, backup, sizeof *s);
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 1560); return true;
    case kDefault: {
        Mdl_FocusDlgItem(dialog, kDefault);
        const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
        // Without current or default settings the button does nothing but still counts as handled.
        if (!s || !d) return true;
        s->PTInfoAuto.nPaperType2 = d->PTInfoAuto.nPaperType2;
        s->PTInfoAuto.nPaperWeight = d->PTInfoAuto.nPaperWeight;
        s->PTInfoAuto.nPaperColor = d->PTInfoAuto.nPaperColor;
        s->PTInfoAuto.nPaperPrePunched = d->PTInfoAuto.nPaperPrePunched;
        pm::SelectAutoCombos(dialog, context);
        return true;
    }
    default: return false;
    }
}

}  // namespace automatic

// The messages both dialogs answer alike; true when handled, with the result in `result`.
bool Common(HWND dialog, PageContext* context, UINT message, LPARAM lParam, INT_PTR* result)
{
    switch (message) {
    // Owner-drawn combos ask for their height while they are being created, before WM_INITDIALOG,
    // so this branch must not depend on the context or on anything Init sets.
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || !IsCombo(measure->CtlID)) return false;
        measure->itemHeight = pm::kComboItemHeight;
        *result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        // The control id picks the painter: the media combos, the device's list, the tray list or
        // the hint icon 1015. Other ids return false and go on to the procedure's own switch.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return false;
        if (IsCombo(item->CtlID)) pm::DrawComboItem(item);
        else if (item->CtlID == static_cast<UINT>(kTrayMediaList))
            Dlg_DrawMediaTypeListItem(dialog, item, g_state.cellCount, kTrayMediaList);
        else if (item->CtlID == static_cast<UINT>(pm::kTrayList)) Dlg_DrawTrayMediaRow(nullptr, item);
        else if (item->CtlID == 1015) Cst_DrawHintIcon(item);
        else return false;
        *result = TRUE;
        return true;
    }
    default: (void)context; return false;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_PaperSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees each message first; when it takes one, its result is final and neither the
    // shared handling nor the dialog's own code runs.
    if (Page_DeviceDialogHook(kTrayDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    // On WM_INITDIALOG the context arrives in lParam, the creation parameter; afterwards it is
    // read from DWLP_USER, where Init put it.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    INT_PTR result = FALSE;
    if (Common(dialog, context, message, lParam, &result)) return result;
    switch (message) {
    case WM_INITDIALOG: tray::Init(dialog, context); return TRUE;
    case WM_DESTROY: tray::Destroy(dialog, context); return FALSE;
    // Arrives through the message queue after a refused row change and ends the guard's watch, so
    // the next change is judged normally.
    case pm::kRowGuardSettled: g_state.guard.Settled(); return TRUE;
    case WM_NOTIFY:
        return context && lParam ? tray::Notify(dialog, context, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, kTrayHelpIds); return TRUE;
    case WM_COMMAND: return context && tray::Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Dlg_PaperSettingAutoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kAutoDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    INT_PTR result = FALSE;
    if (Common(dialog, context, message, lParam, &result)) return result;
    switch (message) {
    case WM_INITDIALOG: automatic::Init(dialog, context); return TRUE;
    case WM_DESTROY:
        pm::Unsubclass(dialog, kTrayMediaList);
        // Clears the mark set by SaveMedia, so the saved media no longer count as those of an open
        // dialog.
        Ui_PaperDialogSavedMedia().dialogOpen = 0;
        return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // A change in the device's list makes the combos' visibility and enabling be worked out
        // again. `locked` stays false here, since no row is chosen that could draw a warning.
        if (context && header && header->idFrom == static_cast<UINT_PTR>(kTrayMediaList) &&
            header->code == LVN_ITEMCHANGED)
            pm::ShowCombos(dialog, context, false, automatic::kExtraDisabled);
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, kAutoHelpIds); return TRUE;
    case WM_COMMAND:
        return context && automatic::Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
