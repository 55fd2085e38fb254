// The offset dialog of the Basics page (template 211): how often the printer shifts the output
// stack. With collating on, every so many copies or every so many sheets; with it off, every so
// many sheets or at every copy. Valid counts are stored as they are typed; only the group that
// applies is checked at OK; Cancel puts back the copy of the settings taken at the start.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "detail/margin_dialogs.h"
#include "proc/proc_state.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/wstr.h"

namespace {

using margins::ContextOf;
using margins::Tooltip;

// Fills the dialog from the sheet's OEMDEV, writes changes straight back into it and closes once
// the count in force is in range. The dialog procedure hands WM_INITDIALOG to Init and WM_COMMAND
// to Command, which passes typing to Typed and radio or box clicks to Choice. The three Count
// records tie a number's controls to its field, so one set of helpers serves them all. Init takes
// the backup before it fills a control, and Dlg_UpdateOffsetControls has to follow a change of the
// buttons, because it reads their state.
constexpr int kDialogNumber = 211;
constexpr int kByCopies = 3166, kBySheets = 3169, kSheetsCopies = 3172;
constexpr int kSortOffLabel = 3182, kRelay = 3175;
constexpr int kSortSetting = 2113;  // stands for the sorted offset choice in the constraint rules
constexpr int kDefault = 1032, kHelp = 9;
constexpr int kTextChars = 260;

// clang-format off
const DWORD kHelpIds[] = {
    211, 1700, 3180, 1710, 3166, 1710, 3167, 1710, 3168, 1710, 3176, 1710, 3177, 1710, 3169, 1710, 3170, 1710,
    3171, 1710, 3178, 1710, 3179, 1710, 3172, 1710, 3181, 1720, 3182, 1720, 3173, 1720, 3174, 1720, 3183, 1720,
    3184, 1720, 3175, 1720, 1032, 9510, 0, 0,
};
// clang-format on

// One count: its edit, up-down, unit and range texts, its largest value and its field.
struct Count {
    int edit, upDown, unit, range;
    // Must fit a WORD, because StoreCount narrows an accepted number to one.
    LONG maximum;
    // Byte offset of a WORD member of OEMDEV; Get and Set copy two bytes there without knowing the
    // member.
    size_t field;
};
// Dlg_OffsetOK tells this record from the others by its address, so it has to be passed by
// reference and not copied.
const Count kCopies{3167, 3168, 3176, 3177, 9999, offsetof(OEMDEV, Offset_SortOnCopies)};
const Count kSortedSheets{3170, 3171, 3178, 3179, 65535, offsetof(OEMDEV, Offset_SortOnSheets)};
const Count kSheets{3173, 3174, 3183, 3184, 65535, offsetof(OEMDEV, Offset_SortOffSheets)};

WORD Get(const OEMDEV& s, size_t offset)
{
    WORD value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&s) + offset, sizeof value);
    return value;
}
void Set(OEMDEV& s, size_t offset, WORD value)
{
    std::memcpy(reinterpret_cast<BYTE*>(&s) + offset, &value, sizeof value);
}

// The number is taken out of the settings before the edit is set, since setting the text sends
// EN_CHANGE and Typed then writes the same field.
void ShowCount(HWND dialog, const Count& c, const OEMDEV& s)
{
    const WORD value = Get(s, c.field);
    SetDlgItemTextW(dialog, c.edit, wstr::FromAscii(std::to_string(value)).c_str());
    SendDlgItemMessageW(dialog, c.upDown, UDM_SETPOS32, 0, value);
}

// A bOffset_SortOn of 1 selects kByCopies; another value, such as 0 or 2, falls to kBySheets.
void ShowChoices(HWND dialog, const OEMDEV& s)
{
    CheckRadioButton(dialog, kByCopies, kBySheets, s.bOffset_SortOn == 1 ? kByCopies : kBySheets);
    CheckDlgButton(dialog, kSheetsCopies, s.bOffset_SortOnSheetsCopies ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRelay, s.bOffset_SortOffCopiesRelay ? BST_CHECKED : BST_UNCHECKED);
}

// Takes enabling away and gives none back, so it runs after the code that enables. OK, Cancel and
// Help are not in the list, which leaves a user without rights able to close the dialog.
void DisableWithoutRights(HWND dialog, PageContext* context)
{
    if (Mdl_CanChangeDocSettings(context)) return;
    for (int id : {3180, 3166, 3167, 3168, 3176, 3177, 3169, 3170, 3171, 3178,
                   3179, 3172, 3181, 3182, 3173, 3174, 3183, 3184, 3175, kDefault})
        if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
}

void Enable(HWND dialog, std::initializer_list<int> ids, bool enable)
{
    for (int id : ids) Mdl_EnableIfVisible(GetDlgItem(dialog, id), enable ? TRUE : FALSE);
}

// Stores the edit's count when it is a number from 1 to the count's largest value.
BOOL StoreCount(HWND dialog, PageContext* context, const Count& c)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, c.edit, text, kTextChars + 1);
    // An empty edit keeps the stored count, so clearing the text in order to type a new number
    // loses nothing.
    if (!text[0]) return FALSE;
    long long number = 0;
    // Reading stops at the first character that is no digit, so "12a" counts as 12. It also stops
    // once the maximum is passed, which keeps long input from overflowing: for kCopies "123456"
    // ends at 12345 and is refused below.
    for (const WCHAR* ch = text; *ch >= u'0' && *ch <= u'9' && number <= c.maximum; ++ch)
        number = number * 10 + (*ch - u'0');
    if (number <= 0 || number > c.maximum) return FALSE;
    Set(*s, c.field, static_cast<WORD>(number));
    return TRUE;
}

}  // namespace

// The result is TRUE when the edit held a count in range and it was stored; on FALSE the field
// keeps its earlier value.
BOOL Dlg_StoreSortOnCopies(HWND dialog, PageContext* context) { return StoreCount(dialog, context, kCopies); }
BOOL Dlg_StoreSortOnSheets(HWND dialog, PageContext* context) { return StoreCount(dialog, context, kSortedSheets); }
BOOL Dlg_StoreSortOffSheets(HWND dialog, PageContext* context) { return StoreCount(dialog, context, kSheets); }

void Dlg_UpdateOffsetControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (s->bCollate) {
        Enable(dialog, {kSortOffLabel, 3173, 3174, 3183, 3184, kRelay}, false);
        // The buttons decide here, not bOffset_SortOn, so callers set or restore the radio pair
        // first.
        const bool byCopies = IsDlgButtonChecked(dialog, kByCopies) == BST_CHECKED;
        Enable(dialog, {3167, 3168, 3176, 3177}, byCopies);
        Enable(dialog, {3170, 3171, 3178, 3179, kSheetsCopies}, !byCopies);
    } else {
        Enable(dialog, {kByCopies, 3167, 3168, 3176, 3177, kBySheets, 3170, 3171, 3178, 3179, kSheetsCopies}, false);
        Enable(dialog, {kSortOffLabel, kRelay}, true);
        // While kRelay is checked the sheet count is taken from the number of copies, so its edit
        // is greyed.
        Enable(dialog, {3173, 3174, 3183, 3184}, IsDlgButtonChecked(dialog, kRelay) != BST_CHECKED);
    }
    // Last, because the branches above may have enabled controls again.
    DisableWithoutRights(dialog, context);
}

// A refused text leaves an older number in the field, so the edit itself is read again. With
// collating on and sheets chosen, "70000" is over 65535: message 52 names 1 and 65535, the focus
// goes to edit 3170 and the dialog stays open.
void Dlg_OffsetOK(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Collating is tested first, so bOffset_SortOn has no say while it is off; the sheet count is
    // then checked even if kRelay greys its edit.
    const Count& c = !s->bCollate ? kSheets : s->bOffset_SortOn == 1 ? kCopies : kSortedSheets;
    if (StoreCount(dialog, context, c)) {
        EndDialog(dialog, IDOK);
        return;
    }
    margins::ShowRangeMessage(dialog, &c == &kCopies ? 51 : 52,
                              {TextFormatArg::Number(1), TextFormatArg::Number(c.maximum)});
    Mdl_FocusDlgItem(dialog, c.edit);
}

// Resets the six offset fields and leaves the rest of the settings as they are. Without settings
// or defaults only the focus moves.
void Dlg_OffsetDefault(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    s->bOffset_SortOn = d->bOffset_SortOn;
    s->Offset_SortOnCopies = d->Offset_SortOnCopies;
    s->Offset_SortOnSheets = d->Offset_SortOnSheets;
    s->bOffset_SortOnSheetsCopies = d->bOffset_SortOnSheetsCopies;
    s->Offset_SortOffSheets = d->Offset_SortOffSheets;
    s->bOffset_SortOffCopiesRelay = d->bOffset_SortOffCopiesRelay;
    // The buttons are set before the update at the end, which reads them.
    ShowChoices(dialog, *s);
    for (const Count* c : {&kCopies, &kSortedSheets, &kSheets}) ShowCount(dialog, *c, *Mdl_GetOEMDev(context));
    // Passes 0 where Choice names a setting, and does not look at the result, while Choice undoes
    // the click on a refusal.
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    Dlg_UpdateOffsetControls(dialog, context);
}

namespace {

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    // Comes before the controls are filled, because filling them already sends EN_CHANGE and so
    // can write counts.
    Page_BackUpSettings(context);
    Ui_ShowDialogTexts(dialog, "Dlg_OffsetSetting");
    margins::CreateTooltips(dialog);
    DoConstraints(0, dialog, nullptr, 0, -1);
    // The ranges go in before ShowCount sets a position, because an up-down clamps a position to
    // its range. UDM_SETRANGE32 is needed since the older UDM_SETRANGE stops at 32767, below the
    // 65535 of the sheet counts.
    for (const Count* c : {&kCopies, &kSortedSheets, &kSheets}) {
        SendDlgItemMessageW(dialog, c->edit, EM_LIMITTEXT,
                            static_cast<WPARAM>(Ui_MaxDigitsLong(1, static_cast<DWORD>(c->maximum))), 0);
        SendDlgItemMessageW(dialog, c->upDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, c->upDown, UDM_SETRANGE32, 1, c->maximum);
    }
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    ShowChoices(dialog, *s);
    ShowCount(dialog, kCopies, *s);
    ShowCount(dialog, kSortedSheets, *Mdl_GetOEMDev(context));
    // Offset at every copy: the sheet count is the number of copies (after the backup, so that
    // Cancel puts the earlier count back).
    if (s->bOffset_SortOffCopiesRelay) s->Offset_SortOffSheets = s->nCopies;
    ShowCount(dialog, kSheets, *Mdl_GetOEMDev(context));
    Dlg_UpdateOffsetControls(dialog, context);
}

void Typed(HWND dialog, PageContext* context, const Count& c)
{
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, c.edit, text, kTextChars + 1);
    // StoreCount reads the edit again, so it sees the text as the filter left it.
    Ui_FilterNumericText(dialog, c.edit, text, FALSE, FALSE);
    StoreCount(dialog, context, c);
}

// A radio pair or a box: its field set, checked by the rules, and put back on a refusal.
void Choice(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (id == kByCopies || id == kBySheets) {
        const BYTE old = s->bOffset_SortOn;
        // Both radios write one field, 1 for copies and 2 for sheets, so the rules are asked about
        // kSortSetting and not about the clicked id.
        s->bOffset_SortOn = IsDlgButtonChecked(dialog, kByCopies) == BST_CHECKED ? 1 : 2;
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kSortSetting, -1))) {
            s->bOffset_SortOn = old;
            CheckRadioButton(dialog, kByCopies, kBySheets, old == 1 ? kByCopies : kBySheets);
        }
    } else {
        BYTE* field = id == kRelay ? &s->bOffset_SortOffCopiesRelay : &s->bOffset_SortOnSheetsCopies;
        const BYTE old = *field;
        *field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
            *field = old;
            CheckDlgButton(dialog, id, old ? BST_CHECKED : BST_UNCHECKED);
        }
        // Runs on a change from off to on that the rules accepted, since a refusal has already put
        // the old value back. With nCopies at 5 the sheet count becomes 5, and it stays 5 when the
        // box is cleared later.
        if (id == kRelay && *field && !old) {
            s->Offset_SortOffSheets = s->nCopies;
            ShowCount(dialog, kSheets, *s);
        }
    }
    Dlg_UpdateOffsetControls(dialog, context);
}

BOOL Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (!context) return FALSE;
    // Handled before the switch, which looks at the id alone and would not tell typing from a
    // click.
    if (code == EN_CHANGE) {
        for (const Count* c : {&kCopies, &kSortedSheets, &kSheets})
            if (c->edit == id) {
                Typed(dialog, context, *c);
                return TRUE;
            }
        return FALSE;
    }
    switch (id) {
    case IDOK: Dlg_OffsetOK(dialog, context); return TRUE;
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 1700); return TRUE;
    case kDefault: Dlg_OffsetDefault(dialog, context); return TRUE;
    case kByCopies:
    case kBySheets:
    case kSheetsCopies:
    case kRelay: Choice(dialog, context, id); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The device hook sees messages first; when it returns nonzero its result is final and nothing
    // below runs.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    // The context arrives in lParam at WM_INITDIALOG, before Init has stored it in DWLP_USER.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, context); return TRUE;
    case WM_DESTROY: margins::DestroyTooltip(dialog); return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, kHelpIds); return TRUE;
    case WM_COMMAND: return Command(dialog, context, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
