// The perfect binding dialog of the Finishing page (template 2309): how the cover the printed block
// is glued into is made. Whether and how it is printed, the tray that feeds it, the registered
// paper it must be, both sides and trimming, and the spine width in tenths of a millimetre. Cover
// modes and trays the installed tray unit refuses carry the warning icon. The dialog edits the
// sheet's settings as the controls change; Cancel puts back the copy taken at its start.
#include <algorithm>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_device_rules.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/device_options.h"
#include "model/option_lists.h"
#include "detail/detail_dialogs.h"
#include "detail/margin_dialogs.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/wstr.h"

namespace {

using margins::ContextOf;
using margins::Tooltip;

// The number goes to the device hook in the dialog procedure and to the control table lookups that
// may lock the duplex switch and the tray, so it has to match the number those tables use for this
// dialog.
constexpr int kDialogNumber = 2309;
constexpr int kModeLabel = 2310, kMode = 2311, kTrayLabel = 2312, kTray = 2313;
constexpr int kEntryLabel = 3099, kEntry = 3017, kDuplex = 2314, kTrim = 2316;
constexpr int kSpineLabel = 2318, kSpine = 2319, kSpineUpDown = 2320, kSpineRange = 2321;
constexpr int kDefault = 1032, kHelp = 9;
constexpr int kTextChars = 64;
// The two tray numbers are the inclusive ends of one span: a cover tray from 9 to 14 takes no
// registered paper here.
constexpr LONG kCoverBlank = 1, kFirstInserterTray = 9, kBinderTray = 14;
constexpr LONG kCoverTrayCheck = 6, kModeSetting = 2311, kTraySetting = 1086;

// clang-format off
const DWORD kHelpIds[] = {
    2310, 12380, 2311, 12380, 2312, 12390, 2313, 12390, 3099, 12390, 3017, 12390, 2314, 12400, 2316, 12410,
    2318, 12420, 2319, 12420, 2320, 12420, 2321, 12420, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

void* ModeList() { return Mdl_FindFeatureList("PBCoverMode"); }
// The records belong to the model's list, not to the dialog: marks written into them outlast it,
// and the combos point straight at them.
void* TrayList() { return Mdl_FindFeatureList("PBCoverTray"); }

// The settings field is read and written as raw bytes through this pair, so it must hold at least
// sizeof(EntryPaperRef) bytes.
EntryPaperRef CoverEntry(const OEMDEV& s)
{
    EntryPaperRef ref{};
    std::memcpy(&ref, &s.TrayEntryNameSetInfo.PBTaryEntryName, sizeof ref);
    return ref;
}
void SetCoverEntry(OEMDEV& s, const EntryPaperRef& ref)
{
    std::memcpy(&s.TrayEntryNameSetInfo.PBTaryEntryName, &ref, sizeof ref);
}

// Limits are in tenths of a millimetre. A model without them yields 0 and 0, which leaves the
// range text blank and lets Dlg_StoreSpineWidth accept nothing but 0.
void SpineRange(LONG& minimum, LONG& maximum)
{
    const LONG* limits = Ui_RangeLimits("PBSpinWidth");
    minimum = limits ? limits[0] : 0;
    maximum = limits ? limits[1] : 0;
}

std::u16string Tenths(LONG value)
{
    WCHAR text[32] = {};
    Ui_FormatTenths(value, text, 32);
    return text;
}

// Fills a combo with the entries of an option list that have a name on this model.
void FillList(HWND dialog, int comboId, void* list)
{
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo) return;
    // Emptied first, so that filling a second time does not double the entries.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i) {
        const auto* item = static_cast<const OptionListItem*>(record);
        // Skipped entries make combo positions differ from list indexes, so code must go through
        // the item data and never use a position as an index.
        if (!item->name[0]) continue;
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item->name));
        // The item data is the live record. DrawItem reads its flag and icon at paint time, so new
        // marks need a repaint, not a refill. A negative result means that the string was not
        // added.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
    }
}

// The setting is passed less one: a stored 1 asks for list 0.
const InterSheetList* ShownPerPageList(const OEMDEV& s) { return Cst_PerPageList(false, s.CoverMFP.nPerPageList - 1); }

// Both marking functions take a result of 0 as "nothing to check" and leave the marks as they are.
LONG HighestCoverTray(PageContext* context)
{
    const DevOption* devices = Mdl_GetDevOption(context);
    return Cst_DeviceMaxCoverTray(g_deviceOptionTable, devices ? devices->Option : nullptr);
}

// This disables and never enables, so it has to run after the calls that enable controls by mode
// and tray; before them, its effect would be undone.
void DisableWithoutRights(HWND dialog, PageContext* context)
{
    if (Mdl_CanChangeDocSettings(context)) return;
    for (int id : {kModeLabel, kMode, kTrayLabel, kTray, kDuplex, kTrim, kSpine, kSpineUpDown, kDefault})
        if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
}

// Setting and spin position share one unit: a stored 125 puts the spin at 125, while the edit
// shows it as 12.5 mm.
void ShowSpine(HWND dialog, const OEMDEV& s)
{
    SetDlgItemTextW(dialog, kSpine, Tenths(s.nSpinWidth_mm).c_str());
    SendDlgItemMessageW(dialog, kSpineUpDown, UDM_SETPOS32, 0, s.nSpinWidth_mm);
}

void ShowRangeText(HWND dialog)
{
    LONG minimum = 0, maximum = 0;
    SpineRange(minimum, maximum);
    WCHAR text[64] = {};
    // With no range the text stays empty, and setting it still clears whatever the label held
    // before.
    if (minimum != 0 || maximum != 0) Dlg_FormatTenthsRange(minimum, maximum, text, 64);
    SetDlgItemTextW(dialog, kSpineRange, text);
}

// The registered paper is not covered here; Init and Default select it themselves, because it
// needs a reference and not a plain id.
void ShowChoices(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    Page_SelectComboItem(dialog, kMode, s->nCoverMode);
    Page_SelectComboItem(dialog, kTray, s->nCoverTray);
    CheckDlgButton(dialog, kDuplex, s->bCoverDuplex ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kTrim, s->bCoverTrim ? BST_CHECKED : BST_UNCHECKED);
    ShowSpine(dialog, *s);
}

// Climbs two levels: the dialog's parent is taken as the page and the page's parent as the
// property sheet, which PSM_CHANGED tells that this page has unsaved changes. If either is
// missing, nothing is sent.
void NotifyOwner(HWND dialog)
{
    HWND page = GetParent(dialog);
    if (page && GetParent(page)) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

}  // namespace

// The rule is asked once, with the tray now set, and its answer goes to each mode except blank. If
// the current tray is refused, all the printed modes get the icon together; blank keeps its flag.
// The caller must repaint the combo.
void Dlg_MarkCoverModes(PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    void* list = ModeList();
    const LONG highest = HighestCoverTray(context);
    if (!s || !list || highest == 0) return;
    LONG messages[6] = {};
    const LONG refused = Cst_DeviceCoverTrayRule(context, ShownPerPageList(*s), s->nCoverTray, kCoverTrayCheck,
                                                 kModeSetting, messages, highest, nullptr)
                             ? 1
                             : 0;
    for (int i = 0; auto* item = static_cast<OptionListItem*>(Mdl_ListRecordAt(list, i)); ++i)
        if (item->id != kCoverBlank) item->flagged = refused;
}

// Unlike the modes, each tray is tried in turn as if it were the chosen one, without touching the
// settings. The rule's messages are dropped, since just the yes or no is wanted.
void Dlg_MarkCoverTrays(PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    void* list = TrayList();
    const LONG highest = HighestCoverTray(context);
    if (!s || !list || highest == 0) return;
    for (int i = 0; auto* item = static_cast<OptionListItem*>(Mdl_ListRecordAt(list, i)); ++i) {
        // The highest tray itself is not checked: if it is 14, tray 13 is tried and 14 ends the
        // loop. The list's order therefore matters, as a lower id behind that entry would not be
        // reached.
        if (item->id >= highest) break;  // later entries keep their marks
        LONG messages[6] = {};
        item->flagged = Cst_DeviceCoverTrayRule(context, ShownPerPageList(*s), static_cast<BYTE>(item->id),
                                                kCoverTrayCheck, kTraySetting, messages, highest, nullptr)
                            ? 1
                            : 0;
    }
}

// Derives the enabled state from the stored settings, not from the controls, so it must be called
// again after every store or put-back.
void Dlg_UpdatePerfectBindingControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Cover modes 3 and 4 are the ones that take a spine width.
    const bool spine = s->nCoverMode == 3 || s->nCoverMode == 4;
    for (int id : {kSpineLabel, kSpine, kSpineUpDown, kSpineRange}) Mdl_EnableIfVisible(GetDlgItem(dialog, id), spine);
    // The greyed width says which cover modes take it.
    constexpr int kSpineTip = 698;
    Cst_SetGreyedTip(dialog, kSpine, kSpineTip, !spine);
    // Tray 8 leaves the registered paper selectable, 9 to 14 grey it, and 15 would leave it
    // selectable again.
    const bool inserterTray = s->nCoverTray >= kFirstInserterTray && s->nCoverTray <= kBinderTray;
    for (int id : {kEntryLabel, kEntry}) Mdl_EnableIfVisible(GetDlgItem(dialog, id), !inserterTray);
    // A blank cover has no sides to print; a rule may also lock the switch (a cover mode that
    // prints both sides sets it, one that the job gives no sides for greys it), and the tray.
    Cst_EnableUnlessLocked(dialog, kDialogNumber, kDuplex, Cst_ControlTable(), s->nCoverMode != kCoverBlank);
    // The returned state is reused for the label, so that it greys together with its combo when a
    // rule locks the tray.
    const BOOL tray = Cst_EnableUnlessLocked(dialog, kDialogNumber, kTray, Cst_ControlTable(), TRUE);
    Mdl_EnableIfVisible(GetDlgItem(dialog, kTrayLabel), tray);
    // Last, because the lines above may have enabled controls again.
    DisableWithoutRights(dialog, context);
}

// Stores all or nothing: empty text, text that does not parse and a width outside the range return
// FALSE and keep the previous width. SpineTyped ignores the result while the user is still typing;
// Ok uses it to decide whether the dialog may close.
BOOL Dlg_StoreSpineWidth(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, kSpine, text, kTextChars + 1);
    LONG tenths = 0;
    if (!text[0] || !Dlg_ParseTenths(text, &tenths)) return FALSE;
    LONG minimum = 0, maximum = 0;
    SpineRange(minimum, maximum);
    // The check uses the full LONG and comes before the narrowing to SHORT, so a huge number is
    // refused instead of wrapping into the range.
    if (tenths < minimum || tenths > maximum) return FALSE;
    s->nSpinWidth_mm = static_cast<SHORT>(tenths);
    return TRUE;
}

namespace {

// Pass true for `entries` when the cover tray may have changed, since the availability of
// registered papers is worked out for that tray. The repaint is needed because the flags change
// inside the records, which the combos do not notice.
void MarkAll(HWND dialog, PageContext* context, bool entries)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (entries) Prn_MarkEntryPaperAvailability(dialog, context, s->nCoverTray, kEntry, s->bPerfectBinding);
    Dlg_MarkCoverModes(context);
    Dlg_MarkCoverTrays(context);
    for (int id : {kMode, kTray, kEntry}) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void Init(HWND dialog, PageContext* context)
{
    // Stored before any control is filled: setting texts can send notifications back to this
    // dialog, and Command drops them while there is no context.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_PerfectBinding");
    margins::CreateTooltips(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    const ModelRecord* m = Ui_Model();
    if (!m || !m->EntryPaperName)
        for (int id : {kEntryLabel, kEntry}) Mdl_ShowDlgItem(dialog, id, FALSE);
    // Rules run before marking and filling, so that the lists and choices start from the settings
    // as the rules leave them.
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    MarkAll(dialog, context, true);
    FillList(dialog, kMode, ModeList());
    FillList(dialog, kTray, TrayList());
    Prn_FillEntryPaperCombo(dialog, context, kEntry);
    LONG minimum = 0, maximum = 0;
    SpineRange(minimum, maximum);
    // The edit takes as many characters as the longer of the two formatted limits: for 0.0 and
    // 35.0 that is 4.
    SendDlgItemMessageW(dialog, kSpine, EM_LIMITTEXT, std::max(Tenths(minimum).size(), Tenths(maximum).size()), 0);
    if (SendDlgItemMessageW(dialog, kSpineUpDown, UDM_GETBASE, 0, 0) != 10)
        SendDlgItemMessageW(dialog, kSpineUpDown, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, kSpineUpDown, UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    for (int id : {kModeLabel, kMode, kTrayLabel, kTray, kTrim}) Mdl_EnableIfVisible(GetDlgItem(dialog, id), TRUE);
    ShowRangeText(dialog);
    ShowChoices(dialog, context);
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) {
        const EntryPaperRef ref = CoverEntry(*s);
        Prn_SelectEntryPaperCombo(dialog, kEntry, &ref);
    }
    Dlg_TakeUpDownFlag(context);  // the width shown is not a change of the user's
    Dlg_UpdatePerfectBindingControls(dialog, context);
    // Taken last, so Cancel returns to the settings as they stand once the opening rules have run,
    // not to those from before.
    Page_BackUpSettings(context);
}

// Cover mode or tray chosen: the entry's id, checked by the rules and put back on a refusal.
void ListChanged(HWND dialog, PageContext* context, int comboId)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const BYTE* record = Page_SelectedComboRecord(dialog, comboId);
    if (!s || !record) return;
    // A reference lets one path serve both combos; any id other than kMode ends up in the tray
    // field.
    BYTE& field = comboId == kMode ? s->nCoverMode : s->nCoverTray;
    const BYTE old = field;
    // Stored before the rules run, because DoConstraints is given no new value and has to find it
    // in the settings.
    field = static_cast<BYTE>(reinterpret_cast<const OptionListItem*>(record)->id);
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(comboId), -1))) {
        field = old;
        Page_SelectComboItem(dialog, comboId, old);
    }
    // Runs after a refusal too, so that marks and enabling match whatever the settings now hold.
    MarkAll(dialog, context, true);
    Dlg_UpdatePerfectBindingControls(dialog, context);
}

// Same pattern as ListChanged: store, ask the rules, put both setting and control back on a
// refusal.
void CheckChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    BYTE& field = id == kDuplex ? s->bCoverDuplex : s->bCoverTrim;
    const BYTE old = field;
    field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
        field = old;
        CheckDlgButton(dialog, id, old ? BST_CHECKED : BST_UNCHECKED);
    }
    MarkAll(dialog, context, false);
    // Compared after the rules have run, so a refused click does not report a change to the
    // property sheet.
    if (field != old) NotifyOwner(dialog);
    Dlg_UpdatePerfectBindingControls(dialog, context);
}

void EntryChanged(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const EntryPaperRef old = CoverEntry(*s);
    EntryPaperRef chosen = old;
    // The current tray is filled in before the combo is read, so the stored reference names the
    // tray it was chosen for. If the read fails, nothing has been stored yet.
    chosen.nValueTray = s->nCoverTray;
    if (!Prn_GetEntryPaperComboSel(dialog, kEntry, &chosen)) return;
    SetCoverEntry(*s, chosen);
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kEntry, -1))) {
        SetCoverEntry(*s, old);
        Prn_SelectEntryPaperCombo(dialog, kEntry, &old);
    }
    MarkAll(dialog, context, false);
    // The index is read back from the settings, because a refusal has restored the old one.
    // Choosing the same name again neither notifies the sheet nor marks the settings untitled.
    if (CoverEntry(*s).nEntryNameIndex != old.nEntryNameIndex) {
        NotifyOwner(dialog);
        Es_MarkSettingsUntitled(GetParent(dialog), s);
    }
    Dlg_UpdatePerfectBindingControls(dialog, context);
}

void SpineTyped(HWND dialog, PageContext* context)
{
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, kSpine, text, kTextChars + 1);
    Ui_FilterNumericText(dialog, kSpine, text, TRUE, TRUE);
    // Read again, since the filter may have rewritten the edit and the first copy would be out of
    // date.
    margins::EditText(dialog, kSpine, text, kTextChars + 1);
    // A change that came from the spin button needs no new position. For typed text the position
    // is worked out from hundredths: 12.5 gives 1250, and divided by 10 that is position 125.
    if (!Dlg_TakeUpDownFlag(context))
        SendDlgItemMessageW(dialog, kSpineUpDown, UDM_SETPOS32, 0, Ui_ParseHundredths(text) / 10);
    // An unfinished or out-of-range entry is not reported here; the settings keep the last valid
    // width until OK is pressed.
    Dlg_StoreSpineWidth(dialog, context);
}

// Just the spine width is checked, since the other controls have already written their values as
// they changed. On failure the dialog stays open with the focus in the width field.
void Ok(HWND dialog, PageContext* context)
{
    if (Dlg_StoreSpineWidth(dialog, context)) {
        EndDialog(dialog, IDOK);
        return;
    }
    LONG minimum = 0, maximum = 0;
    SpineRange(minimum, maximum);
    // The message speaks in whole millimetres: a limit of 350 tenths is shown as 35.
    margins::ShowRangeMessage(dialog, 57, {TextFormatArg::Number(minimum / 10), TextFormatArg::Number(maximum / 10)});
    Mdl_FocusDlgItem(dialog, kSpine);
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    // All five fields are copied before the rules run, so that they judge the defaults as a set
    // and not a mixture of old and new. The start copy is untouched, so Cancel still undoes this.
    s->nCoverMode = d->nCoverMode;
    s->nCoverTray = d->nCoverTray;
    s->bCoverDuplex = d->bCoverDuplex;
    s->bCoverTrim = d->bCoverTrim;
    s->nSpinWidth_mm = d->nSpinWidth_mm;
    ShowRangeText(dialog);
    ShowChoices(dialog, context);
    // The registered paper is cleared rather than taken from the defaults. The combo follows if
    // the clearing reports success; the reference is written back either way.
    EntryPaperRef ref = CoverEntry(*s);
    if (Prn_ClearEntryPaperRef(&ref)) Prn_SelectEntryPaperCombo(dialog, kEntry, &ref);
    SetCoverEntry(*s, ref);
    // Availability is worked out here for the default tray, which is why MarkAll below is called
    // without entries.
    Prn_MarkEntryPaperAvailability(dialog, context, s->nCoverTray, kEntry, s->bPerfectBinding);
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    MarkAll(dialog, context, false);
    Dlg_UpdatePerfectBindingControls(dialog, context);
}

BOOL DrawItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    switch (item->CtlID) {
    case 2315:
    case 2317:
    case 3073: Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons()); return TRUE;
    case kEntry: return Prn_DrawEntryPaperItem(dialog, item);
    case kMode:
    case kTray: {
        // Item -1 means that the combo has no selection to draw, so there is no record to read and
        // just the focus is drawn.
        if (item->itemID == static_cast<UINT>(-1)) {
            Ui_DrawItemFocus(item);
            return TRUE;
        }
        const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
        if (!record || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return FALSE;
        // A pure focus change skips the repainting of background, icon and text.
        if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
            Ui_FillItemBackground(item);
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
        }
        // Drawn after the fill, which would otherwise cover it. The second test restores the focus
        // mark when a focused item is redrawn for another reason.
        if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
            Ui_DrawItemFocus(item);
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (!context) return FALSE;
    if (id == kSpine) {
        // EN_UPDATE comes before the edit shows its new text, so characters the filter rejects can
        // be removed before they are seen.
        if (code != EN_UPDATE) return FALSE;
        SpineTyped(dialog, context);
        return TRUE;
    }
    if (id == kMode || id == kTray || id == kEntry) {
        // Reacts to an accepted choice, so the rules do not run for each entry the highlight
        // passes in the open list.
        if (code != CBN_SELENDOK) return FALSE;
        if (id == kEntry) EntryChanged(dialog, context);
        else ListChanged(dialog, context, id);
        return TRUE;
    }
    switch (id) {
    case IDOK: Ok(dialog, context); return TRUE;
    case IDCANCEL:
        // Escape also arrives as IDCANCEL, so it undoes the changes in the same way.
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 12370); return TRUE;
    case kDefault: Default(dialog, context); return TRUE;
    case kDuplex:
    case kTrim: CheckChanged(dialog, context, id); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_PerfectBindingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The device hook sees each message first; if it handles one, nothing below runs,
    // initialisation included.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    // At WM_INITDIALOG the window does not hold the context yet, so it comes from the creation
    // parameter.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, context); return TRUE;
    case WM_DESTROY: margins::DestroyTooltip(dialog); return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->code != UDN_DELTAPOS || header->idFrom != static_cast<UINT_PTR>(kSpineUpDown) ||
            !context)
            return FALSE;
        return Dlg_ApplyUpDownDeltaTenths(dialog, context, reinterpret_cast<const NMUPDOWN*>(lParam));
    }
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || (measure->CtlID != static_cast<UINT>(kMode) && measure->CtlID != static_cast<UINT>(kTray) &&
                         measure->CtlID != static_cast<UINT>(kEntry)))
            return FALSE;
        // Owner-drawn combos ask for their height before WM_INITDIALOG, so this answer must not
        // depend on the context.
        measure->itemHeight = 16;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item ? DrawItem(dialog, item) : FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, kHelpIds); return TRUE;
    case WM_COMMAND: return Command(dialog, context, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
