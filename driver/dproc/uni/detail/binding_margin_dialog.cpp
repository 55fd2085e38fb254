// The binding margin dialog of the Layout page (template 117): the margin left free at the binding
// edge of the front and of the back side, in whole millimetres or hundredths of an inch, and
// whether the page image is moved (parallel) or made smaller (stretch) to make room for it. Both
// units of each margin are always stored together; the unit byte only says which one is shown and
// typed. The dialog edits the sheet's settings as the user types; Cancel puts back the copy taken
// at its start.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model/sheet_helpers.h"
#include "detail/detail_dialogs.h"
#include "detail/margin_dialogs.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"
#include "win/commctrl.h"
#include "win/wstr.h"

namespace {

using margins::ContextOf;
using margins::Tooltip;

// Runs the dialog from one dialog procedure, which keeps the page context with the window and
// passes messages to small handlers. An edit's text goes through Typed to StoreMargin, which reads
// it in the unit held by the settings record, so the record's unit has to be right before a text
// is set or parsed. A new unit, mode or "same" state is written to the record first, then judged
// by DoConstraints and put back when refused. Setting an edit's text sends EN_CHANGE, so the code
// that shows values also runs the code that stores them. A flag in the context keeps the up-down
// arrows and the typing handler from moving the same position twice.
constexpr int kDialogNumber = 117;
constexpr int kShiftGroup = 1410, kPicture = 1591, kParallel = 1242, kStretch = 1243;
constexpr int kSame = 1423, kUnitGroup = 1409, kMillimetres = 1240, kInches = 1241;
constexpr int kBackStopIcon = 1399, kDefault = 1032, kHelp = 9;
constexpr int kTextChars = 64;
constexpr LONG kBuiltInMaximum = 50;  // millimetres, without a range in the data

// clang-format off
const DWORD kHelpIds[] = {
    1410, 2340, 1591, 2340, 1242, 2340, 1243, 2340, 1343, 2300, 1362, 2300, 1364, 2300, 1347, 2300, 1345, 2310,
    1399, 2310, 1365, 2310, 1367, 2310, 1348, 2310, 1423, 2320, 1409, 2330, 1240, 2330, 1241, 2330, 1069, kNoHelp,
    1032, 9510, 0, 0,
};
// clang-format on

// Front or back: its controls, range entry, range message and fields (offsets into the packed
// settings record, read and written by value).
struct Side {
    int label, edit, upDown, range;
    const char* entry;
    size_t mm, inch;
};
const Side kFront{
    1343, 1362, 1364, 1347, "BindShift_Front", offsetof(OEMDEV, nBindingUp), offsetof(OEMDEV, nBindingUp_Inch)};
const Side kBack{
    1345, 1365, 1367, 1348, "BindShift_Back", offsetof(OEMDEV, nBindingDown), offsetof(OEMDEV, nBindingDown_Inch)};

SHORT Get(const OEMDEV& s, size_t offset)
{
    SHORT value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&s) + offset, sizeof value);
    return value;
}
void Set(OEMDEV& s, size_t offset, LONG value)
{
    // The fields are 16 bits wide; StoreMargin checks the value against the side's range before it
    // is narrowed here.
    const SHORT narrow = static_cast<SHORT>(value);
    std::memcpy(reinterpret_cast<BYTE*>(&s) + offset, &narrow, sizeof narrow);
}

// Copies both units as they stand rather than converting one again, so the two sides agree exactly
// in either unit.
void CopyFrontToBack(OEMDEV& s)
{
    s.nBindingDown = s.nBindingUp;
    s.nBindingDown_Inch = s.nBindingUp_Inch;
}

// The side's range in millimetres (0 to 50 without an entry in the data).
void MmRange(const Side& side, LONG& minimum, LONG& maximum)
{
    const LONG* limits = Ui_RangeLimits(side.entry);
    minimum = limits ? limits[0] : 0;
    maximum = limits ? limits[1] : 0;
    // An entry of 0 and 0 counts as no entry, so the side still gets 0 to 50 instead of a range
    // that admits nothing but 0.
    if (minimum == 0 && maximum == 0) maximum = kBuiltInMaximum;
}

// The range in the unit given: millimetres, or hundredths of an inch inside the millimetres.
void UnitRange(const Side& side, bool inch, LONG& minimum, LONG& maximum)
{
    MmRange(side, minimum, maximum);
    // The millimetre limits go in by value and the same variables take the result, so callers get
    // one pair in the unit they asked for.
    if (inch) Dlg_BindingInchRange(minimum, maximum, &minimum, &maximum);
}

std::u16string Display(LONG value, bool inch)
{
    if (!inch) return wstr::FromAscii(std::to_string(value));
    WCHAR text[32] = {};
    Ui_FormatHundredths(value, text, 32);
    return text;
}

bool InchUnit(const OEMDEV& s) { return s.byBindingUnit != 0; }

// Sets the label, the arrows' range and the edit's length limit of both sides from one pair of
// limits. For 0 to 50 millimetres the label reads "mm [0...50]" and the edit takes two typed
// characters, the length of the longer limit.
void ShowRanges(HWND dialog, bool inch)
{
    for (const Side* side : {&kFront, &kBack}) {
        LONG low = 0, high = 0;
        UnitRange(*side, inch, low, high);
        const std::u16string lowText = Display(low, inch), highText = Display(high, inch);
        const std::u16string label = (inch ? u"inch [" : u"mm [") + lowText + u"..." + highText + u"]";
        SetDlgItemTextW(dialog, side->range, label.c_str());
        // UDM_SETRANGE expects the upper limit in the low word and the lower limit in the high
        // word.
        SendDlgItemMessageW(dialog, side->upDown, UDM_SETRANGE, 0,
                            MAKELPARAM(static_cast<WORD>(high), static_cast<WORD>(low)));
        SendDlgItemMessageW(dialog, side->edit, EM_LIMITTEXT, std::max(lowText.size(), highText.size()), 0);
    }
}

// Needs the record's unit to be the one on show, since setting the text sends EN_CHANGE and Typed
// then parses that text in the record's unit. The arrows' range has to be set beforehand too,
// because the control holds a new position to its current range.
void ShowMargin(HWND dialog, const Side& side, const OEMDEV& s)
{
    const bool inch = InchUnit(s);
    const LONG value = Get(s, inch ? side.inch : side.mm);
    SetDlgItemTextW(dialog, side.edit, Display(value, inch).c_str());
    SendDlgItemMessageW(dialog, side.upDown, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(value), 0));
}

void ShowUnit(HWND dialog, const OEMDEV& s)
{
    // CheckRadioButton clears every button from the first id to the last, so the two unit ids have
    // to stay next to each other and apart from the mode buttons that follow them.
    CheckRadioButton(dialog, kMillimetres, kInches, InchUnit(s) ? kInches : kMillimetres);
}

void ShowMode(HWND dialog, const OEMDEV& s)
{
    CheckRadioButton(dialog, kParallel, kStretch, s.nBindingMode != 0 ? kStretch : kParallel);
}

// Disables and never enables, so it has to run after code that enables controls. OK, Cancel and
// Help are not in the list, which leaves the dialog closable for a user who may only look.
void DisableWithoutRights(HWND dialog, PageContext* context)
{
    if (Mdl_CanChangeDocSettings(context)) return;
    for (int id : {1235, kShiftGroup, kParallel, kStretch, 1343, 1362, 1364, 1347, 1345, 1365, 1367, 1348, kSame,
                   kUnitGroup, kMillimetres, kInches, kDefault})
        if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
}

}  // namespace

// The back side follows the front side while the box is set, and is not printed apart on a
// one-sided print type.
void Dlg_EnableBindingBackSide(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const int backIds[] = {kBack.label, kBack.edit, kBack.upDown, kBack.range};
    // Print type 1 is one-sided: the "same" box is then disabled along with the back side.
    // Otherwise the box is available and the back controls follow its state.
    if (s->nDuplex != 1) {
        Mdl_EnableIfVisible(GetDlgItem(dialog, kSame), TRUE);
        for (int id : backIds) Mdl_EnableIfVisible(GetDlgItem(dialog, id), s->bBindingSame == 0);
    } else {
        EnableWindow(GetDlgItem(dialog, kSame), FALSE);
        for (int id : backIds) EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
    DisableWithoutRights(dialog, context);
}

void Dlg_ShowBindingMarginRanges(HWND dialog, PageContext* context)
{
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) ShowRanges(dialog, InchUnit(*s));
}

// Parses one side's edit in the record's unit and stores both units; FALSE (nothing stored) for an
// empty text, or for a number outside the range unless `clamp` takes the nearest limit.
static BOOL StoreMargin(HWND dialog, PageContext* context, const Side& side, int clamp)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, side.edit, text, kTextChars + 1);
    if (!text[0]) return FALSE;
    const bool inch = InchUnit(*s);
    LONG low = 0, high = 0;
    UnitRange(side, inch, low, high);
    LONG value = 0;
    // Both ways of parsing yield a number in the unit of the limits above: hundredths for inches,
    // whole millimetres otherwise.
    if (inch) {
        value = Ui_ParseHundredths(text);
    } else {
        long long whole = 0;
        const WCHAR* c = text;
        const bool negative = *c == u'-';
        if (negative) ++c;
        // Stops at the first character that is not a digit, and once the number has reached a
        // million, so it stays below ten million and fits a LONG. A text without digits gives 0,
        // which is stored if the range admits it.
        for (; *c >= u'0' && *c <= u'9' && whole < 1000000; ++c) whole = whole * 10 + (*c - u'0');
        value = static_cast<LONG>(negative ? -whole : whole);
    }
    if (value < low || value > high) {
        if (!clamp) return FALSE;
        value = std::clamp(value, low, high);
    }
    // The typed unit is stored as read and the other one is converted from it, so the pair is
    // renewed together and a later change of unit finds a value ready.
    Set(*s, side.mm, inch ? Dlg_BindingMmFromInch(value) : value);
    Set(*s, side.inch, inch ? value : Dlg_BindingInchFromMm(value));
    return TRUE;
}

BOOL Dlg_StoreFrontBindingMargin(HWND dialog, PageContext* context, int clamp)
{
    return StoreMargin(dialog, context, kFront, clamp);
}
BOOL Dlg_StoreBackBindingMargin(HWND dialog, PageContext* context, int clamp)
{
    return StoreMargin(dialog, context, kBack, clamp);
}

// The picture of the shift mode for the binding position and sheet orientation.
void Dlg_DrawBindingPicture(const DRAWITEMSTRUCT* item, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || !item) return;
    const bool landscape = Mdl_GetSheetOrientation(Ui_Model(), s->nOrientation, s) == 2;
    const BYTE position = Mdl_GetBindingPosition(Ui_Model(), s->nOrientation, s);
    // The parallel mode's picture; the stretch mode's lies 6 numbers on (4 for the pictures of
    // positions 3 and 7, whose masks follow them directly), the other masks 12 numbers on.
    WORD picture = 0;
    // Positions 16 and 17 share a picture with a different edge in each orientation: 16 goes with
    // 1 in portrait and with 5 in landscape, 17 with 6 in portrait and with 2 in landscape.
    if (!landscape) {
        picture = position == 1 || position == 16   ? 1025
                  : position == 6 || position == 17 ? 1026
                  : position == 7                   ? 1074
                                                    : 1024;
    } else {
        picture = position == 2 || position == 17   ? 1029
                  : position == 3                   ? 1076
                  : position == 5 || position == 16 ? 1028
                                                    : 1027;
    }
    const bool stretch = s->nBindingMode != 0;
    WORD mask = 0;
    // The ordinary pictures end at 1029, so 1074 separates the two numbering schemes. Portrait
    // position 6 in stretch mode gives 1026 + 6 = 1032 with mask 1044; portrait position 7 in
    // stretch mode gives 1074 + 4 = 1078 with mask 1079.
    if (picture >= 1074) {
        if (stretch) picture = static_cast<WORD>(picture + 4);
        mask = static_cast<WORD>(picture + 1);
    } else {
        if (stretch) picture = static_cast<WORD>(picture + 6);
        mask = static_cast<WORD>(picture + 12);
    }
    margins::DrawPicturePair(item, picture, mask);
}

static void ShowAll(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // The ranges come before the margins, because an arrow position set first would be held to the
    // limits of the unit shown before.
    ShowRanges(dialog, InchUnit(*s));
    ShowMargin(dialog, kFront, *Mdl_GetOEMDev(context));
    ShowMargin(dialog, kBack, *Mdl_GetOEMDev(context));
    ShowUnit(dialog, *s);
    CheckDlgButton(dialog, kSame, s->bBindingSame ? BST_CHECKED : BST_UNCHECKED);
    ShowMode(dialog, *s);
}

static void RangeMessage(HWND dialog, const Side& side, bool inch)
{
    LONG low = 0, high = 0;
    UnitRange(side, inch, low, high);
    if (!inch) {
        margins::ShowRangeMessage(dialog, 40, {TextFormatArg::Number(low), TextFormatArg::Number(high)});
        return;
    }
    // Message 41 takes the whole inches and the hundredths of each limit as separate numbers: a
    // limit of 197 is passed as 1 and 97.
    margins::ShowRangeMessage(dialog, 41,
                              {TextFormatArg::Number(low / 100), TextFormatArg::Number(low % 100),
                               TextFormatArg::Number(high / 100), TextFormatArg::Number(high % 100)});
}

// Parses the edits once more without clamping, so a number out of range or an empty edit brings
// the range message, puts the focus on that edit and keeps the dialog open. This matters because
// Typed leaves the last valid margin in the record when the text on show is not acceptable.
void Dlg_BindingMarginOK(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Read before the margins are stored, since StoreMargin takes the unit for parsing and for the
    // range from the record.
    s->byBindingUnit = IsDlgButtonChecked(dialog, kMillimetres) == BST_CHECKED ? 0 : 1;
    s->bBindingSame = IsDlgButtonChecked(dialog, kSame) == BST_CHECKED ? 1 : 0;
    if (!Dlg_StoreFrontBindingMargin(dialog, context, 0)) {
        RangeMessage(dialog, kFront, InchUnit(*s));
        Mdl_FocusDlgItem(dialog, kFront.edit);
        return;
    }
    // With the box set the back edit is not parsed at all; the front pair just stored is used for
    // both sides.
    if (s->bBindingSame) {
        CopyFrontToBack(*s);
    } else if (!Dlg_StoreBackBindingMargin(dialog, context, 0)) {
        RangeMessage(dialog, kBack, InchUnit(*s));
        Mdl_FocusDlgItem(dialog, kBack.edit);
        return;
    }
    s->nBindingMode = IsDlgButtonChecked(dialog, kParallel) == BST_CHECKED ? 0 : 1;
    EndDialog(dialog, IDOK);
}

void Dlg_BindingMarginDefault(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    s->nBindingMode = d->nBindingMode;
    s->bBindingSame = d->bBindingSame;
    s->nBindingUp = d->nBindingUp;
    s->nBindingDown = d->nBindingDown;
    s->byBindingUnit = d->byBindingUnit;
    // The inch values are worked out from the default millimetres instead of being copied, so both
    // units of a margin match.
    s->nBindingUp_Inch = static_cast<SHORT>(Dlg_BindingInchFromMm(s->nBindingUp));
    s->nBindingDown_Inch = static_cast<SHORT>(Dlg_BindingInchFromMm(s->nBindingDown));
    if (s->bBindingSame) CopyFrontToBack(*s);
    // Shown after the whole record has its defaults, since setting the edits runs Typed, which
    // reads the unit and the "same" flag from the record.
    ShowAll(dialog, context);
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    Dlg_EnableBindingBackSide(dialog, context);
    InvalidateRect(GetDlgItem(dialog, kPicture), nullptr, TRUE);
}

// Stores the edits in the old unit, switches the record, and shows the margins again in the new
// one. An edit left empty stores nothing, so the record's last margin reappears in it.
void Dlg_BindingMarginUnitChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // What the edits hold is read in the unit it was typed in, and held to its range.
    Dlg_StoreFrontBindingMargin(dialog, context, 1);
    Dlg_StoreBackBindingMargin(dialog, context, 1);
    const BYTE old = s->byBindingUnit;
    // The buttons already show the new choice while the record still has the old one; a refusal
    // below puts the record back and sets the buttons to match it.
    s->byBindingUnit = IsDlgButtonChecked(dialog, kMillimetres) == BST_CHECKED ? 0 : 1;
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
        s->byBindingUnit = old;
        ShowUnit(dialog, *s);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    ShowRanges(dialog, InchUnit(*s));
    ShowMargin(dialog, kFront, *s);
    ShowMargin(dialog, kBack, *s);
    // A margin valid in the old unit may convert to a number just outside the new unit's range.
    // The texts are therefore stored again with clamping, and shown once more in case a limit was
    // taken.
    Dlg_StoreFrontBindingMargin(dialog, context, 1);
    Dlg_StoreBackBindingMargin(dialog, context, 1);
    ShowMargin(dialog, kFront, *s);
    ShowMargin(dialog, kBack, *s);
    Dlg_EnableBindingBackSide(dialog, context);
}

// Writes the coming position into the edit before the arrows move. With a range of 0 to 50, a step
// of 1 from 50 gives 51, which is held to 50. Returning FALSE lets the up-down control carry out
// its own change.
BOOL Dlg_BindingMarginSpin(HWND dialog, PageContext* context, const NMUPDOWN* change)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!change || !s) return FALSE;
    const Side& side = static_cast<int>(change->hdr.idFrom) == kBack.upDown ? kBack : kFront;
    const LRESULT range = SendDlgItemMessageW(dialog, side.upDown, UDM_GETRANGE, 0, 0);
    // The limits are 16-bit signed values, upper one in the low word; the casts keep a negative
    // limit negative.
    LONG high = static_cast<SHORT>(LOWORD(range)), low = static_cast<SHORT>(HIWORD(range));
    if (low > high) std::swap(low, high);
    LONG value = change->iPos + change->iDelta;
    if (value > high) value = high;
    if (value < low) value = low;
    // Has to be set before the text, because the EN_CHANGE that the text sends arrives in Typed
    // before the next line returns. Typed takes the flag and leaves the position to the control.
    Dlg_SetUpDownFlag(context);
    SetDlgItemTextW(dialog, side.edit, Display(value, InchUnit(*s)).c_str());
    return FALSE;
}

namespace {

void Init(HWND dialog, PageContext* context)
{
    // Stored before any control is filled, because the notifications sent meanwhile reach the
    // dialog procedure, which fetches the context from the window.
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Ui_ShowDialogTexts(dialog, "Dlg_SetBindShift");
    margins::CreateTooltips(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // The copy is taken before ShowAll, whose texts already lead to writes into the record through
    // Typed.
    Page_BackUpSettings(context);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // One-sided: the back side is the front side's (after the backup, so Cancel undoes it).
    if (s->nDuplex == 1) {
        s->bBindingSame = 1;
        CopyFrontToBack(*s);
    }
    // Drops a flag left over from earlier, which would make the first text change skip its update
    // of the arrows.
    Dlg_TakeUpDownFlag(context);
    for (const Side* side : {&kFront, &kBack})
        if (SendDlgItemMessageW(dialog, side->upDown, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(dialog, side->upDown, UDM_SETBASE, 10, 0);
    ShowAll(dialog, context);
    Dlg_EnableBindingBackSide(dialog, context);
}

// Filters what was typed, moves the arrows to it and stores it if valid. A number still out of
// range while being typed is not corrected here, and the record keeps its previous margin until
// the text is acceptable.
void Typed(HWND dialog, PageContext* context, const Side& side)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const bool inch = InchUnit(*s);
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, side.edit, text, kTextChars + 1);
    Ui_FilterNumericText(dialog, side.edit, text, FALSE, inch);
    // Read again because the filter may have changed the text in the edit.
    margins::EditText(dialog, side.edit, text, kTextChars + 1);
    if (!Dlg_TakeUpDownFlag(context)) {
        // Millimetres are rounded from hundredths to a whole position: 1200 becomes 120, then 125
        // with the 5 added, then 12; 1250 becomes 125, then 130, then 13.
        const LONG position = inch ? Ui_ParseHundredths(text) : (Ui_ParseHundredths(text) / 10 + 5) / 10;
        SendDlgItemMessageW(dialog, side.upDown, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
    }
    StoreMargin(dialog, context, side, 0);
    // Setting the back edit sends its own EN_CHANGE, so Typed runs for the back side and stores
    // the same number there. That inner call is not for the front side, which ends the chain.
    if (&side == &kFront && Mdl_GetOEMDev(context)->bBindingSame) SetDlgItemTextW(dialog, kBack.edit, text);
}

void SameChanged(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const BYTE old = s->bBindingSame;
    s->bBindingSame = IsDlgButtonChecked(dialog, kSame) == BST_CHECKED ? 1 : 0;
    // The record holds the new state while DoConstraints runs; on a refusal both the record and
    // the check box return to the old one.
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kSame, -1))) {
        s->bBindingSame = old;
        CheckDlgButton(dialog, kSame, old ? BST_CHECKED : BST_UNCHECKED);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // Done after the refusal check, so a refused tick does not overwrite the back margin. Clearing
    // the box leaves the back side with the values it has, ready for editing.
    if (s->bBindingSame) CopyFrontToBack(*s);
    ShowMargin(dialog, kBack, *s);
    Dlg_EnableBindingBackSide(dialog, context);
}

void ModeChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const BYTE old = s->nBindingMode;
    s->nBindingMode = IsDlgButtonChecked(dialog, kParallel) == BST_CHECKED ? 0 : 1;
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
        s->nBindingMode = old;
        ShowMode(dialog, *s);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    Dlg_EnableBindingBackSide(dialog, context);
    // The picture is drawn from nBindingMode, so it is redrawn once the mode is settled, also
    // after a refusal.
    InvalidateRect(GetDlgItem(dialog, kPicture), nullptr, TRUE);
}

// The Help button opens the help topic unless the printer has a clip test mode; with one, it
// checks by kind whether the listed controls fit, between a starting and a closing banner.
void FitCheck(HWND dialog, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 2290);
        return;
    }
    Ui_ClipTestBanner(u"Binding Margin Settings Dialog", 1);
    for (int id : {kShiftGroup, kUnitGroup}) Ui_ClipTestControl(dialog, id, kFitOther, mode);
    for (int id : {kParallel, kStretch, kMillimetres, kInches}) Ui_ClipTestControl(dialog, id, kFitRadio, mode);
    for (int id : {1343, 1347, 1345, 1348}) Ui_ClipTestControl(dialog, id, kFitStatic, mode);
    Ui_ClipTestControl(dialog, kSame, kFitCheck, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Binding Margin Settings Dialog", 0);
}

BOOL Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (!context) return FALSE;
    // Tested before the switch, which looks at the id alone. A text change in a control other than
    // the two margin edits is left unhandled.
    if (code == EN_CHANGE) {
        if (id == kFront.edit) Typed(dialog, context, kFront);
        else if (id == kBack.edit) Typed(dialog, context, kBack);
        else return FALSE;
        return TRUE;
    }
    switch (id) {
    case IDOK: Dlg_BindingMarginOK(dialog, context); return TRUE;
    // Esc and the close box also arrive as IDCANCEL, so leaving the dialog that way restores the
    // settings as well.
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelp: FitCheck(dialog, context); return TRUE;
    case kDefault: Dlg_BindingMarginDefault(dialog, context); return TRUE;
    case kMillimetres:
    case kInches: Dlg_BindingMarginUnitChanged(dialog, context, id); return TRUE;
    case kParallel:
    case kStretch: ModeChanged(dialog, context, id); return TRUE;
    case kSame: SameChanged(dialog, context); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_BindingMarginProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The device's hook sees each message first, WM_INITDIALOG included; when it handles one, its
    // result is returned and nothing below runs.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    // WM_INITDIALOG brings the context as its parameter. Messages can arrive before it, when the
    // window has no context yet, hence the null checks in the handlers below.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, context); return TRUE;
    case WM_DESTROY: margins::DestroyTooltip(dialog); return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The code is checked before the cast, since lParam points to an NMUPDOWN for UDN_DELTAPOS
        // but to other structures for other notifications.
        if (!header || header->code != UDN_DELTAPOS || !context) return FALSE;
        return Dlg_BindingMarginSpin(dialog, context, reinterpret_cast<const NMUPDOWN*>(lParam));
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || !context) return FALSE;
        if (item->CtlID == static_cast<UINT>(kBackStopIcon)) {
            Cst_ReqDrawStopInfoIcon(dialog, kBackStopIcon, item, Cst_StopIcons());
            return TRUE;
        }
        if (item->CtlID == static_cast<UINT>(kPicture)) {
            Dlg_DrawBindingPicture(item, context);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, kHelpIds); return TRUE;
    case WM_COMMAND: return Command(dialog, context, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}
