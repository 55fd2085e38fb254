// The two numbering dialogs of the Stamp/Composition page: "Header / Footer Detail" (143: the
// numbering switch, type, pages, colour and a start number from 1 to 9999) and "Numbering" (193:
// type, pages, density and a start number in the model's range). Both work on the sheet's settings
// and put the copy taken at their start back on Cancel. A combo the model hides keeps the stored
// value: OK neither reads it nor moves the focus to it.
#include <cstring>
#include <map>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"

namespace {

// Drives two numbering dialogs through one shared window procedure, with a small Kind record
// telling them apart. WM_INITDIALOG saves the live settings in the context's backup, fills the
// controls and shows the stored values; commands then edit the live settings, and OK checks the
// whole entry on a copy before storing it. The dialogs differ in when they check: 143 stores a
// typed number at once and tests the numbering switch, while 193 tests each list choice and stores
// the number on OK. Only 193 has stop icons with a tooltip window, which WM_DESTROY removes.
constexpr int kHeaderFooterNumber = 143, kNumberingNumber = 193;

// Both templates share these ids. Colour is used in 143 and density in 193; kHint is drawn only in
// 143 and the icon ids only in 193.
enum Control : int {
    kNumberingCheck = 1579,
    kGroup = 1702,
    kTypeLabel = 1705,
    kType = 1706,
    kPagesLabel = 1710,
    kPages = 1708,
    kStartLabel = 1712,
    kStart = 1714,
    kStartUpDown = 1715,
    kRange = 1716,
    kColourLabel = 1717,
    kColour = 1039,
    kDensityLabel = 2341,
    kDensity = 2342,
    kTypeIcon = 2539,
    kPagesIcon = 2540,
    kStartIcon = 2541,
    kColourIcon = 2542,
    kDensityIcon = 2543,
    kHint = 1015,
    kDefault = 1032,
    kHelp = 9,
};

// The fixed range of 143, and also what 193 falls back on when the model gives no usable range.
// The four digits of 9999 match the text limit set in InitHeaderFooter.
constexpr int kFixedMin = 1, kFixedMax = 9999;
constexpr int kRangeChars = 48;  // the range label: 47 characters and the terminator
constexpr int kTypedChars = 65;  // the start number is read from at most 64 characters

// clang-format off
const DWORD kHeaderFooterHelp[] = {
    1702, 5520, 1579, 5520, 1710, 5530, 1708, 5530, 1712, 5540, 1714, 5540, 1715, 5540, 1716, 5540, 1705, 5440,
    1706, 5440, 1717, 5450, 1039, 5450, 1015, kNoHelp, 1016, kNoHelp, 1069, kNoHelp, 0, 0,
};
// clang-format on
// clang-format off
const DWORD kNumberingHelp[] = {
    1705, 5440, 1706, 5440, 1710, 5420, 1708, 5420, 1717, 5450, 1039, 5450, 1712, 5430, 1714, 5430, 1715, 5430,
    1716, 5430, 1032, 9510, 1015, kNoHelp, 1016, kNoHelp, 1069, kNoHelp, 0, 0,
};
// clang-format on

const int kHeaderFooterNumberingControls[] = {kTypeLabel, kType,        kPagesLabel, kPages,       kStartLabel,
                                              kStart,     kStartUpDown, kRange,      kColourLabel, kColour};
// Unlike the list above, this one also holds the switch, the group and the Default button, since
// missing rights lock the whole dialog and not just what the switch governs.
const int kHeaderFooterNoRights[] = {kGroup,       kNumberingCheck, kPagesLabel, kPages,     kStartLabel,
                                     kStart,       kStartUpDown,    kRange,      kTypeLabel, kType,
                                     kColourLabel, kColour,         kDefault};
// Names the colour controls and the numbering switch as well, though 193 hides the first and
// ignores clicks on the second.
const int kNumberingNoRights[] = {kTypeLabel,   kType,         kPagesLabel,     kPages,      kColourLabel,
                                  kColour,      kDensityLabel, kDensity,        kStartLabel, kStart,
                                  kStartUpDown, kRange,        kNumberingCheck, kDefault};

// Each dialog's own stop-icon tooltip window.
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}
// Null for 143, which makes no tooltip window, and for 193 until WM_INITDIALOG has stored one.
HWND Tooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

// May be null. Callers test it and then treat the optional lists as absent.
const ModelRecord* Model() { return Ui_Model(); }

// Holds what differs between the dialogs as data: the number, the name of the text table and the
// names of the two feature lists. Other differences are chosen in the code by comparing `number`.
struct Kind {
    int number;
    const char* table;
    const char* typeList;
    const char* pagesList;
};
const Kind kHeaderFooter{kHeaderFooterNumber, "Dlg_HeaderFooter", "HF_Type", "HF_PagetoPrint"};
const Kind kNumbering{kNumberingNumber, "Dlg_NumberingEdit", "NME_Type", "NME_PagetoPrint"};

// The density names come from the model record itself and not from a named feature list. Null
// means there are none, and InitNumbering then hides the density controls.
const OptionListItem* DensityItems()
{
    const ModelRecord* m = Model();
    return m ? m->NME_DensityTable : nullptr;
}

// The start-number range of the dialog: fixed in 143, the model's in 193.
void StartRange(int number, int* low, int* high)
{
    *low = kFixedMin;
    *high = kFixedMax;
    const ModelRecord* m = Model();
    // Bounds in the wrong order are ignored: 10 and 5 leave 1 to 9999, while 0 and 999 are taken
    // as they are. Equal bounds are accepted and allow exactly one number.
    if (number == kNumberingNumber && m && m->NME_StartNumberMin <= m->NME_StartNumberMax) {
        *low = m->NME_StartNumberMin;
        *high = m->NME_StartNumberMax;
    }
}

// The up-down control limits the position to its range, so UDM_SETRANGE32 has to be sent first. In
// 143 a stored 0 would come out as 1.
void SetStartNumber(HWND dialog, SHORT value) { SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETPOS32, 0, value); }

// Disables as well as hides, because a control that is merely invisible can still be reached by
// its keyboard shortcut. TakeCombo later recognises such a combo by its not being shown.
void Hide(HWND dialog, std::initializer_list<int> ids)
{
    for (int id : ids) {
        Mdl_ShowDlgItem(dialog, id, FALSE);
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
}

// The id of the selected item of a shown combo into `field`. False, with the focus on the combo,
// when nothing is selected; a hidden combo is skipped and its field kept.
bool TakeCombo(HWND dialog, int combo, BYTE& field)
{
    if (!Page_Shown(dialog, combo)) return true;
    const auto* record = reinterpret_cast<const OptionListItem*>(Page_SelectedComboRecord(dialog, combo));
    if (!record) {
        Mdl_FocusDlgItem(dialog, combo);
        return false;
    }
    // The field is one byte wide, so list ids have to lie between 0 and 255; 256 would be stored
    // as 0.
    field = static_cast<BYTE>(record->id);
    return true;
}

// Shows the stored values; the lists must be filled and the up-down range set beforehand. `colour`
// is true for 143 and false for 193, and picks which of the two lists is set.
void Reselect(HWND dialog, const OEMDEV& s, bool colour)
{
    Page_SelectComboItem(dialog, kType, s.nNumberingType);
    Page_SelectComboItem(dialog, kPages, s.nNumberingMode);
    if (colour) Page_SelectComboItem(dialog, kColour, s.nNumberingColor);
    else Page_SelectComboItem(dialog, kDensity, s.nNumberingDensity);
    SetStartNumber(dialog, s.nNumberingStartNum);
}

// The start number typed in 1714 as the dialog reads it: a signed reading in 143 (letters read
// as 0), the leading digits in 193.
long TypedStart(HWND dialog)
{
    // Both dialogs use this same reading: spaces, one optional sign, then digits up to the first
    // other character. " -12x" gives -12, and text without digits gives 0 with no separate error,
    // so the caller's range check has to judge the result.
    WCHAR text[kTypedChars] = {};
    GetDlgItemTextW(dialog, kStart, text, kTypedChars);
    long value = 0;
    int at = 0;
    bool negative = false;
    while (text[at] == u' ') ++at;
    if (text[at] == u'-' || text[at] == u'+') negative = text[at++] == u'-';
    for (; text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at] - u'0');
        if (value > 1000000000L) break;  // far beyond any range
    }
    return negative ? -value : value;
}

// ---- 143 ----

void UpdateHeaderFooterControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    // Missing settings count as numbering switched off.
    const BOOL on = s && s->bNumbering;
    for (int id : kHeaderFooterNumberingControls) Mdl_EnableIfVisible(GetDlgItem(dialog, id), on);
    // Runs after the loop, which may have enabled controls that must stay locked for a user
    // without rights.
    Page_DisableWithoutRights(dialog, context, kHeaderFooterNoRights);
}

void InitHeaderFooter(HWND dialog, PageContext* context)
{
    // A reference and not a copy, so the values shown further down include anything the constraint
    // pass changed in the settings.
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    SendDlgItemMessageW(dialog, kStart, EM_LIMITTEXT, 4, 0);
    SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETBASE, 10, 0);
    // Has to precede Reselect, which sets the start number through this up-down control and would
    // otherwise be held to its old range.
    SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETRANGE32, kFixedMin, kFixedMax);
    Page_FillCombo(dialog, kType, Mdl_FindFeatureList(kHeaderFooter.typeList));
    Page_FillCombo(dialog, kPages, Mdl_FindFeatureList(kHeaderFooter.pagesList));
    Page_FillCombo(dialog, kColour, Mdl_FindFeatureList("HF_Color"));
    // The tooltip argument is null throughout 143, since no tooltip window exists for it.
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kHeaderFooterNumber, 1);
    Reselect(dialog, s, true);
    CheckDlgButton(dialog, kNumberingCheck, s.bNumbering ? BST_CHECKED : BST_UNCHECKED);
    const ModelRecord* m = Model();
    // Hiding comes before the final update, because that update goes over these same labels and
    // combos with Mdl_EnableIfVisible.
    if (!m || !m->NumberDlg_Type) Hide(dialog, {kTypeLabel, kType});
    if (!m || !m->NumberDlg_Color) Hide(dialog, {kColourLabel, kColour});
    UpdateHeaderFooterControls(dialog, context);
}

// ---- 193 ----

void UpdateNumberingControls(HWND dialog, PageContext* context)
{
    // There is no numbering switch to follow in 193, so the rights are all that is applied here.
    Page_DisableWithoutRights(dialog, context, kNumberingNoRights);
}

void InitNumbering(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    int low = 0, high = 0;
    StartRange(kNumberingNumber, &low, &high);
    // The length follows the longest number of the range, so the box takes no more characters than
    // a valid entry needs.
    SendDlgItemMessageW(dialog, kStart, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(low, high)), 0);
    SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    // Without this text the range label stays as it is; the limits themselves still apply.
    if (const WCHAR* format = Page_RowText(kNumbering.table, "NME_StartNumberRange")) {
        WCHAR range[kRangeChars] = {};
        Txt_Format(range, kRangeChars, format, {TextFormatArg::Number(low), TextFormatArg::Number(high)});
        SetDlgItemTextW(dialog, kRange, range);
    }
    Page_FillCombo(dialog, kType, Mdl_FindFeatureList(kNumbering.typeList));
    Page_FillCombo(dialog, kPages, Mdl_FindFeatureList(kNumbering.pagesList));
    Page_FillCombo(dialog, kDensity, DensityItems());
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kNumberingNumber, 1);
    Reselect(dialog, s, false);
    UpdateNumberingControls(dialog, context);
    const ModelRecord* m = Model();
    if (!m || !m->NumberDlg_Type) Hide(dialog, {kTypeLabel, kType, kTypeIcon});
    // Unconditional, because 193 offers the density in place of the colour.
    Hide(dialog, {kColourLabel, kColour, kColourIcon});
    // A model without density names has nothing to choose from: the stored density stays.
    if (!m || !m->NumberDlg_Color || !DensityItems()) Hide(dialog, {kDensityLabel, kDensity, kDensityIcon});
}

// ---- Commands ----

bool DefaultCommand(HWND dialog, PageContext* context, const Kind& kind)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    // Without defaults the click counts as handled and neither the settings nor the focus change.
    if (!d) return true;
    Mdl_FocusDlgItem(dialog, kDefault);
    const bool headerFooter = kind.number == kHeaderFooterNumber;
    bool changed = false;
    // The |= form calls Page_TakeDefault for each field even after one has reported a change. A
    // chain of || would stop at the first and leave the remaining fields unset.
    changed |= Page_TakeDefault(s.nNumberingType, d->nNumberingType);
    changed |= Page_TakeDefault(s.nNumberingDensity, d->nNumberingDensity);
    changed |= Page_TakeDefault(s.nNumberingMode, d->nNumberingMode);
    changed |= Page_TakeDefault(s.nNumberingStartNum, d->nNumberingStartNum);
    // In 193 the colour and the numbering switch are not on offer, so they keep their stored
    // values. The density, by contrast, is reset in both dialogs.
    if (headerFooter) {
        changed |= Page_TakeDefault(s.nNumberingColor, d->nNumberingColor);
        changed |= Page_TakeDefault(s.bNumbering, d->bNumbering);
    }
    Reselect(dialog, s, headerFooter);
    if (headerFooter) CheckDlgButton(dialog, kNumberingCheck, s.bNumbering ? BST_CHECKED : BST_UNCHECKED);
    // The constraints and the hint are brought up to date only if a field really changed. The
    // controls are set again in either case, which also clears a typed number that was not stored.
    if (changed) {
        DoConstraints(0, dialog, headerFooter ? nullptr : Tooltip(dialog), 0, -1);
        Cst_DispHint(dialog, context, kind.number, 1);
    }
    if (headerFooter) UpdateHeaderFooterControls(dialog, context);
    else UpdateNumberingControls(dialog, context);
    return true;
}

bool OkCommand(HWND dialog, PageContext* context, const Kind& kind)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    // Entries are gathered in this copy and assigned in one go at the end, so a missing selection
    // or a wrong number leaves the live settings as they were.
    OEMDEV taken = s;
    const bool headerFooter = kind.number == kHeaderFooterNumber;
    if (!TakeCombo(dialog, kType, taken.nNumberingType)) return true;
    // One call serves both dialogs: 143 takes the colour and 193 the density, and the other field
    // keeps its value.
    if (!TakeCombo(dialog, headerFooter ? kColour : kDensity,
                   headerFooter ? taken.nNumberingColor : taken.nNumberingDensity))
        return true;
    if (!TakeCombo(dialog, kPages, taken.nNumberingMode)) return true;
    if (headerFooter) taken.bNumbering = IsDlgButtonChecked(dialog, kNumberingCheck) == BST_CHECKED ? 1 : 0;
    int low = 0, high = 0;
    StartRange(kind.number, &low, &high);
    const long typed = TypedStart(dialog);
    if (typed < low || typed > high) {
        // 193 explains the range in a message, while 143 only moves the focus back to the box.
        // Both stay open.
        if (!headerFooter) Ui_MsgBoxNum(dialog, 1, 2, 96, MB_ICONWARNING, low, high);
        Mdl_FocusDlgItem(dialog, kStart);
        return true;
    }
    taken.nNumberingStartNum = static_cast<SHORT>(typed);
    s = taken;
    EndDialog(dialog, IDOK);
    return true;
}

// Returns true when the message was dealt with. `s` is the live settings, so the caller must have
// made sure that they exist.
bool Command(HWND dialog, PageContext* context, const Kind& kind, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const bool headerFooter = kind.number == kHeaderFooterNumber;
    if (id == kStart && code == EN_CHANGE) {
        if (headerFooter) {
            const long typed = TypedStart(dialog);
            // An emptied box reads as 0 and falls outside 1 to 9999, so the last valid number
            // stays stored while the user is still typing.
            if (typed >= kFixedMin && typed <= kFixedMax) s.nNumberingStartNum = static_cast<SHORT>(typed);
        } else {
            WCHAR text[kTypedChars] = {};
            GetDlgItemTextW(dialog, kStart, text, kTypedChars);
            // Here the text is only filtered. OkCommand is what stores the number, after checking
            // it against the model's range.
            Ui_FilterNumericText(dialog, kStart, text, FALSE, FALSE);
        }
        return true;
    }
    if (id == kStart && code == EN_KILLFOCUS) {
        // The start number is tested when the box loses the focus, not at each key. Only the
        // answer kConstraintQuestionNo brings the focus back; other results let it move on and
        // refresh the hint.
        if (DoConstraints(0, dialog, headerFooter ? nullptr : Tooltip(dialog), kStart, -1) == kConstraintQuestionNo) {
            Mdl_FocusDlgItem(dialog, kStart);
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        } else {
            Cst_DispHint(dialog, context, kind.number, 1);
        }
        return true;
    }
    if (code == CBN_SELENDOK && (id == kType || id == kPages || id == kColour || id == kDensity)) {
        // A reference to the field behind the combo lets storing and rolling back share one path.
        // The condition above admits four ids, so the last branch can only be the density.
        BYTE& field = id == kType     ? s.nNumberingType
                      : id == kPages  ? s.nNumberingMode
                      : id == kColour ? s.nNumberingColor
                                      : s.nNumberingDensity;
        const auto* record = reinterpret_cast<const OptionListItem*>(Page_SelectedComboRecord(dialog, id));
        if (!record) return true;
        const BYTE old = field;
        field = static_cast<BYTE>(record->id);
        // 143 keeps the choice without a constraint check and only refreshes the controls.
        if (headerFooter) {
            UpdateHeaderFooterControls(dialog, context);
            return true;
        }
        // The check receives the control id but not the new value, so the value is stored first.
        // After a refusal both the field and the selection return to the old id.
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), id, -1))) {
            field = old;
            Page_SelectComboItem(dialog, id, old);
        }
        UpdateNumberingControls(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kNumberingCheck: {
        // 193 reports the click as not handled and leaves bNumbering alone.
        if (!headerFooter) return false;
        const BYTE old = s.bNumbering;
        // Stored before the check and before the update, since UpdateHeaderFooterControls reads
        // bNumbering to decide which controls to enable.
        s.bNumbering = IsDlgButtonChecked(dialog, kNumberingCheck) == BST_CHECKED ? 1 : 0;
        if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, kNumberingCheck, -1))) {
            s.bNumbering = old;
            CheckDlgButton(dialog, kNumberingCheck, old ? BST_CHECKED : BST_UNCHECKED);
        }
        Cst_DispHint(dialog, context, kind.number, 1);
        UpdateHeaderFooterControls(dialog, context);
        return true;
    }
    case kDefault: return DefaultCommand(dialog, context, kind);
    case IDOK: return OkCommand(dialog, context, kind);
    case IDCANCEL:
        // The copy lives with the page context and not in a map per window, so nothing else may
        // write to it while the dialog is open. Without a backup the edits stay.
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) std::memcpy(&s, backup, sizeof s);
        EndDialog(dialog, IDCANCEL);
        return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, headerFooter ? 5401 : 5441); return true;
    default: return false;
    }
}

BOOL DrawItem(HWND dialog, const Kind& kind, const DRAWITEMSTRUCT* item)
{
    switch (item->CtlID) {
    case kType:
    case kPages:
    case kColour:
    case kDensity:
        // With an itemID of -1 there is no row to draw, so the record is not touched; the focus
        // step below still runs.
        if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
            Ui_FillItemBackground(item);
            const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
            if (record && item->itemData != static_cast<ULONG_PTR>(CB_ERR))
                Mdl_DrawIconTextItem(item, record->flagged ? 32515 : 0, record->name);
        }
        if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
            Ui_DrawItemFocus(item);
        return TRUE;
    case kHint:
        // Returning FALSE tells Windows that the item was not drawn here.
        if (kind.number != kHeaderFooterNumber) return FALSE;
        Cst_DrawHintIcon(item);
        return TRUE;
    case kTypeIcon:
    case kPagesIcon:
    case kStartIcon:
    case kColourIcon:
    case kDensityIcon:
        if (kind.number != kNumberingNumber) return FALSE;
        Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons());
        return TRUE;
    default: return FALSE;
    }
}

// The device hook comes first and can take over a message completely. Otherwise the common
// procedure runs, its result unused, and then the handling for the given kind.
INT_PTR Procedure(const Kind& kind, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kind.number, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    const DWORD* help = kind.number == kHeaderFooterNumber ? kHeaderFooterHelp : kNumberingHelp;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        // Stored first because filling the controls can send WM_COMMAND back into this procedure
        // before initialisation has finished.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        OEMDEV* backup = Mdl_GetOEMDevBackup(context);
        if (!settings) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Ui_ShowDialogTexts(dialog, kind.table);
        // Set up before InitNumbering, so the stop-icon tooltips exist when its constraint pass
        // runs.
        if (kind.number == kNumberingNumber) {
            Cst_CreateStopIconTooltips(dialog);
            Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
            Cst_StoreStopIconRect(dialog, Cst_StopIcons());
        }
        // Precedes the init functions, which run the constraints and set the start number, both of
        // which may touch the settings. Cancel thus returns to the state before the dialog opened.
        if (backup) std::memcpy(backup, settings, sizeof *backup);
        if (kind.number == kHeaderFooterNumber) InitHeaderFooter(dialog, context);
        else InitNumbering(dialog, context);
        return TRUE;
    }
    case WM_DESTROY: {
        auto found = Tooltips().find(dialog);
        if (found != Tooltips().end()) {
            // The window may already have been destroyed, hence the IsWindow test. The entry is
            // erased either way, so a later dialog with a reused handle does not inherit it.
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            Tooltips().erase(found);
        }
        return FALSE;
    }
    // Can arrive before WM_INITDIALOG, so it uses only the message's own data. The same height
    // goes to each owner-drawn combo that asks.
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlType == ODT_COMBOBOX) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item ? DrawItem(dialog, kind, item) : FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(help));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(help));
        return TRUE;
    case WM_COMMAND:
        // Command, DefaultCommand and OkCommand dereference the settings without a test and depend
        // on this check.
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return Command(dialog, context, kind, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Windows calls a dialog procedure with a fixed set of arguments, and lParam already carries the
// page context. A separate entry point per dialog is therefore what supplies the Kind.
INT_PTR CALLBACK Stamp_HeaderFooterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Procedure(kHeaderFooter, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Stamp_NumberingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Procedure(kNumbering, dialog, message, wParam, lParam);
}
