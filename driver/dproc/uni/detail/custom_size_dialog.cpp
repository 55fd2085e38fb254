// The custom size dialog of the Basics page (template 151): width and length of the user-defined
// paper, of the document paper or of the output paper, in millimetres or inches within the model's
// range. Every size is kept twice, in tenths of a millimetre and in inch units (hundredths, or
// thousandths on a model with fine units), so that a value typed in one unit survives a switch to
// the other. The dialog edits the sheet's settings directly; Cancel puts the copy taken at its
// start back, and OK puts it back before it stores the unit and the two sizes, so that only those
// change.
#include <algorithm>
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_work_area.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/setting_domains.h"
#include "detail/detail_dialogs.h"
#include "controls/basics_ids.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"
#include "win/wstr.h"

namespace {

constexpr int kDialogNumber = 151;
constexpr int kWidthEdit = 1336, kWidthUpDown = 1338, kWidthRange = 1273;
constexpr int kLengthEdit = 1337, kLengthUpDown = 1339, kLengthRange = 1411;
constexpr int kMillimetres = 1240, kInches = 1241;
constexpr int kDefault = 1032, kHelp = 9, kHintIcon = 1015;
// The buffers add one to this for the closing zero.
constexpr int kTextChars = 260;

// clang-format off
const DWORD kHelpIds[] = {
    1379, 1200, 1336, 1200, 1338, 1200, 1273, 1200, 1380, 1210, 1337, 1210, 1339, 1210, 1411, 1210, 1409, 1220,
    1240, 1220, 1241, 1220, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

// Only one custom size dialog is open at a time.
struct DialogFlags {
    bool switchingUnit = false;  // the texts a unit switch writes are not the user's
    bool inchTyped = false;      // an inch text was typed since the dialog opened or inches were chosen
} g_flags;

// The sizes of both sets, kept at OK before the record is put back.
struct KeptSizes {
    // Both sets are copied although OK stores only one, because which set the dialog edits is
    // asked again after the record has been put back.
    SizeI16 inMetric, outMetric;
    SizeI32 inInch, outInch;
};

// Null until Init has stored the pointer, so messages that arrive before WM_INITDIALOG see no
// context.
PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Decides the display unit everywhere: thousandths of an inch and tenths of a millimetre when
// true, hundredths of an inch and whole millimetres when false. Without a model it is false.
bool Fine() { return Ui_Model() && Ui_Model()->PaperSizeFigureMFP; }
LONG K() { return Mdl_InchFieldUnits(Ui_Model()); }

// Either flag selects the output set. Without a work area the input set is edited.
bool OutputSet(PageContext* context)
{
    const BYTE* area = Mdl_GetPageWorkArea(context);
    return area && (cst_work_area::Read(area, cst_work_area::kFlags) &
                    (basics::kFlagCustomOutputSize | basics::kFlagCustomSizeOther));
}

// The edited set of the record.
struct SizeSet {
    // The pointers lead into the live record, so a write through them changes the sheet at once,
    // and they must not be kept longer than that record.
    BYTE* unit;
    SizeI16* metric;
    SizeI32* inch;
};
SizeSet SetOf(OEMDEV& s, bool output)
{
    return output ? SizeSet{&s.byUnitOutUserDefPaper, &s.sizOutUserDefPaperMM, &s.sizOutUserDefPaperIN}
                  : SizeSet{&s.byUnitInUserDefPaper, &s.sizInUserDefPaperMM, &s.sizInUserDefPaperIN};
}

// Width (true) or length: its controls, its range and its fields.
struct Side {
    bool width;
    int edit, upDown, range;
    // Numbers of the range warning, one for each unit; RangeMessage picks between them.
    int messageMillimetres, messageInches;
};
const Side kWidth{true, kWidthEdit, kWidthUpDown, kWidthRange, 12, 13};
const Side kLength{false, kLengthEdit, kLengthUpDown, kLengthRange, 14, 15};

// Both limits are in tenths of a millimetre. Without a model both are 0, so no positive size
// passes the range check.
void Limits(const Side& side, LONG& minimum, LONG& maximum)
{
    const ModelRecord* m = Ui_Model();
    minimum = m ? (side.width ? m->UserPaper_WidthMin : m->UserPaper_LengthMin) : 0;
    maximum = m ? (side.width ? m->UserPaper_WidthMax : m->UserPaper_LengthMax) : 0;
}

// The sizes lie in the packed settings record: they are assigned, never bound by reference.
void SetMetric(SizeI16& size, const Side& side, SHORT value)
{
    if (side.width) size.cx = value;
    else size.cy = value;
}
void SetInch(SizeI32& size, const Side& side, LONG value)
{
    if (side.width) size.cx = value;
    else size.cy = value;
}

// Tests the millimetre button only: if neither button is checked, the unit counts as inches.
bool InchUnit(HWND dialog) { return IsDlgButtonChecked(dialog, kMillimetres) != BST_CHECKED; }

// A value in display units as the edit shows it.
std::u16string Display(LONG value, bool inches)
{
    WCHAR text[32] = {};
    // The caller must pass the value in the unit this branch expects; nothing is converted here,
    // only the decimal places are chosen.
    if (inches) {
        if (Fine()) Ui_FormatThousandths(value, text, 32);
        else Ui_FormatHundredths(value, text, 32);
    } else if (Fine()) {
        Ui_FormatTenths(value, text, 32);
    } else {
        return wstr::FromAscii(std::to_string(value));
    }
    return text;
}

// The limits of a side in display units of the unit shown.
void DisplayLimits(const Side& side, bool inches, LONG& low, LONG& high)
{
    LONG minimum = 0, maximum = 0;
    Limits(side, minimum, maximum);
    if (inches) {
        low = Mdl_InchMinimum(minimum, K());
        high = Mdl_InchMaximum(maximum, K());
    } else if (Fine()) {
        low = minimum;
        high = maximum;
    } else {
        // Rounding can move a limit past the exact one: a maximum of 2159 tenths becomes 216 mm,
        // which is 2160 tenths. StoreSide accepts that rounded figure and stores the exact limit
        // for it.
        low = Dlg_WholeMillimetres(minimum);
        high = Dlg_WholeMillimetres(maximum);
    }
}

void ShowSize(HWND dialog, const Side& side, const OEMDEV& s, bool output)
{
    // The unit and sizes are read from the record and not from the radio buttons, so the record
    // must be up to date before this runs. The sizes are copied out because the record is packed.
    const bool inches = (output ? s.byUnitOutUserDefPaper : s.byUnitInUserDefPaper) != 0;
    const SizeI16 metric = output ? s.sizOutUserDefPaperMM : s.sizInUserDefPaperMM;
    const SizeI32 inch = output ? s.sizOutUserDefPaperIN : s.sizInUserDefPaperIN;
    LONG value = 0;
    if (inches) value = side.width ? inch.cx : inch.cy;
    else if (Fine()) value = side.width ? metric.cx : metric.cy;
    else value = Dlg_WholeMillimetres(side.width ? metric.cx : metric.cy);
    // Edit and up-down get the same number in display units. Setting the text sends EN_CHANGE at
    // once, which is why ShowAll raises its flag around this call.
    SetDlgItemTextW(dialog, side.edit, Display(value, inches).c_str());
    SendDlgItemMessageW(dialog, side.upDown, UDM_SETPOS32, 0, value);
}

void ShowRange(HWND dialog, const Side& side, bool inches)
{
    LONG low = 0, high = 0;
    DisplayLimits(side, inches, low, high);
    const std::u16string lowText = Display(low, inches), highText = Display(high, inches);
    const std::u16string label = (inches ? u"inch [" : u"mm [") + lowText + u"..." + highText + u"]";
    SetDlgItemTextW(dialog, side.range, label.c_str());
    // The up-down counts in display units too, so its range has to be set again whenever the unit
    // changes.
    SendDlgItemMessageW(dialog, side.upDown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    // The longer limit text decides how much can be typed: with limits "100" and "1200" the edit
    // takes four characters.
    SendDlgItemMessageW(dialog, side.edit, EM_LIMITTEXT, std::max(lowText.size(), highText.size()), 0);
}

void ShowUnit(HWND dialog, BYTE unit)
{
    CheckDlgButton(dialog, kMillimetres, unit == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kInches, unit != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void ShowAll(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const bool output = OutputSet(context);
    const bool inches = *SetOf(*s, output).unit != 0;
    // Parsing these texts would write rounded values back: a stored 2104 tenths shows as 210 on an
    // ordinary model and would return as 2100. In inches it would also count as typed by the user.
    g_flags.switchingUnit = true;  // the texts written here are not parsed
    ShowUnit(dialog, *SetOf(*s, output).unit);
    // Ranges go first, because an up-down control forces a new position into the range it has at
    // that moment.
    for (const Side* side : {&kWidth, &kLength}) ShowRange(dialog, *side, inches);
    for (const Side* side : {&kWidth, &kLength}) ShowSize(dialog, *side, *s, output);
    g_flags.switchingUnit = false;
}

// Keeps an inch value inside the inch limits where those are positive.
LONG KeepInchInside(LONG inch, LONG minimum, LONG maximum)
{
    const LONG low = Mdl_InchMinimum(minimum, K()), high = Mdl_InchMaximum(maximum, K());
    // A limit of zero or less is not enforced, so a model that gives no inch range leaves the
    // value as it is.
    if (inch < low && low > 0) return low;
    if (inch > high && high > 0) return high;
    return inch;
}

// Parses the side's edit and stores both representations; false (nothing stored) for an empty
// text, during a unit switch, or for a value outside the range without `clamp`.
bool StoreSide(HWND dialog, PageContext* context, const Side& side, bool clamp, bool atOk, const KeptSizes* kept)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // This test is what makes texts written by ShowAll harmless: their EN_CHANGE still arrives
    // here through Typed, but nothing is stored.
    if (!s || g_flags.switchingUnit) return false;
    WCHAR text[kTextChars + 1] = {};
    GetDlgItemTextW(dialog, side.edit, text, kTextChars + 1);
    if (!text[0]) return false;
    const bool output = OutputSet(context);
    const SizeSet set = SetOf(*s, output);
    // Limits stay in tenths here; the inch branch converts them, the metric branch compares with
    // them directly.
    LONG minimum = 0, maximum = 0;
    Limits(side, minimum, maximum);
    LONG metric = 0, inch = 0;
    if (InchUnit(dialog)) {
        if (Fine()) {
            inch = Ui_ParseThousandths(text);
            // The text shows only the rounded inch size, and going back from it to millimetres can
            // differ from the tenths stored earlier. So when the user merely switched to inches
            // and pressed OK, both values come from the copy and not from the text.
            metric = Mdl_MetricFromInch(inch, K());
        } else if (atOk && !g_flags.inchTyped && kept) {
            // Nothing typed in inches: the sizes stored before stand as they are.
            const SizeI16& keptMetric = output ? kept->outMetric : kept->inMetric;
            const SizeI32& keptInch = output ? kept->outInch : kept->inInch;
            metric = side.width ? keptMetric.cx : keptMetric.cy;
            inch = side.width ? keptInch.cx : keptInch.cy;
        } else {
            inch = Ui_ParseHundredths(text);
            metric = Mdl_MetricFromInch(inch, K());
        }
        // In inches the range is checked on the inch value, against the same converted limits the
        // label shows, so that a limit typed as displayed is accepted.
        const LONG low = Mdl_InchMinimum(minimum, K()), high = Mdl_InchMaximum(maximum, K());
        if (inch < low || inch > high) {
            if (!clamp) return false;
            inch = std::clamp(inch, low, high);
            metric = Mdl_MetricFromInch(inch, K());
        }
        // Only typing sets this, and it holds for both sides: once one inch text has been stored,
        // OK parses the width and the length.
        if (!atOk) g_flags.inchTyped = true;
    } else {
        if (Fine()) {
            // Two decimals are parsed and the last is dropped: "210.5" gives 21050 hundredths,
            // then 2105 tenths.
            metric = Ui_ParseHundredths(text) / 10;
        } else {
            long long whole = 0;
            // Reading ends at the first character that is not a digit. The bound of 100000 lets at
            // most six significant digits in, so the product with 10 below still fits a LONG.
            for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && whole < 100000; ++c)
                whole = whole * 10 + (*c - u'0');
            metric = static_cast<LONG>(whole * 10);
            // The rounded limits are shown to the user, so they must be accepted. With a maximum
            // of 2159 the text "216" gives 2160 and is stored as 2159; with a minimum of 1484 the
            // text "148" gives 1480 and is stored as 1484.
            if (whole == Dlg_WholeMillimetres(maximum) && metric > maximum) metric = maximum;
            if (whole == Dlg_WholeMillimetres(minimum) && metric < minimum) metric = minimum;
        }
        // Converted at an end of the range, a metric size could fall just outside the inch range;
        // it is held inside so that a later switch to inches shows a value that can be accepted.
        inch = KeepInchInside(Mdl_InchFromMetric(metric, K()), minimum, maximum);
        if (metric < minimum || metric > maximum) {
            if (!clamp) return false;
            metric = std::clamp(metric, minimum, maximum);
            inch = Mdl_InchFromMetric(metric, K());
        }
    }
    // The metric field is 16 bits wide and holds at most 32767 tenths, a little over 3.2 metres; a
    // model's maximum has to stay below that.
    SetMetric(*set.metric, side, static_cast<SHORT>(metric));
    SetInch(*set.inch, side, inch);
    return true;
}

// Runs on each EN_CHANGE of an edit, whether the user, an arrow or the dialog itself changed the
// text.
void Typed(HWND dialog, PageContext* context, const Side& side)
{
    WCHAR text[kTextChars + 1] = {};
    GetDlgItemTextW(dialog, side.edit, text, kTextChars + 1);
    const bool inches = InchUnit(dialog);
    // The last argument is true for the units shown with decimals: inches, and millimetres on a
    // fine model. The filter may rewrite the edit, so the text is read again after it.
    Ui_FilterNumericText(dialog, side.edit, text, FALSE, inches || Fine());
    GetDlgItemTextW(dialog, side.edit, text, kTextChars + 1);
    // After a click on the arrows the control moves its own position, so only typed text has to be
    // carried over to it. The arrow flag is asked first, so it is taken even during a unit switch.
    if (!Dlg_TakeUpDownFlag(context) && !g_flags.switchingUnit) {
        LONG position = 0;
        if (inches) position = Fine() ? Ui_ParseThousandths(text) : Ui_ParseHundredths(text);
        else position = Fine() ? Ui_ParseHundredths(text) / 10 : (Ui_ParseHundredths(text) / 10 + 5) / 10;
        SendDlgItemMessageW(dialog, side.upDown, UDM_SETPOS32, 0, position);
    }
    // The result is ignored on purpose: while "210" is being typed, "2" may lie outside the range,
    // and the last accepted size simply stays in the record.
    StoreSide(dialog, context, side, false, false, nullptr);
}

// A limit as the range message shows it: on an ordinary model in millimetres, a rounded limit
// that is not the exact one is followed by the exact one in parentheses.
std::u16string MessageLimit(LONG tenths, bool inches, bool minimum)
{
    if (inches) {
        return Display(minimum ? Mdl_InchMinimum(tenths, K()) : Mdl_InchMaximum(tenths, K()), true);
    }
    if (Fine()) return Display(tenths, false);
    const LONG whole = Dlg_WholeMillimetres(tenths);
    std::u16string text = wstr::FromAscii(std::to_string(whole));
    // The exact limit is added only where the rounded one lies outside the true range. A minimum
    // of 1484 reads "148(148.4)" and a maximum of 2159 reads "216(215.9)", but a maximum of 2794
    // reads plain "279", since 2790 is within it.
    if ((minimum && whole * 10 < tenths) || (!minimum && whole * 10 > tenths)) {
        WCHAR exact[32] = {};
        Ui_FormatTenths(tenths, exact, 32);
        text += u"(" + std::u16string(exact) + u")";
    }
    return text;
}

void RangeMessage(HWND dialog, const Side& side)
{
    // The unit comes from the buttons, as in StoreSide, so the limits quoted are those the text
    // was checked against.
    const bool inches = InchUnit(dialog);
    LONG minimum = 0, maximum = 0;
    Limits(side, minimum, maximum);
    const std::u16string low = MessageLimit(minimum, inches, true), high = MessageLimit(maximum, inches, false);
    Ui_MsgBoxStr(dialog, 1, inches ? side.messageInches : side.messageMillimetres, 0, MB_ICONWARNING, low.c_str(),
                 high.c_str());
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (!s) return;
    // Has to be taken before the copy below overwrites the sizes stored while typing.
    const KeptSizes kept{s->sizInUserDefPaperMM, s->sizOutUserDefPaperMM, s->sizInUserDefPaperIN,
                         s->sizOutUserDefPaperIN};
    // Drops whatever the rules changed in other settings while the dialog was open.
    if (backup) std::memcpy(s, backup, sizeof *s);
    const bool output = OutputSet(context);
    const SizeSet set = SetOf(*s, output);
    *set.unit = InchUnit(dialog) ? 1 : 0;
    // The edits are read again because the line that put the record back also removed the sizes
    // typed. The first side that fails gets the message and the focus, and the dialog stays open.
    for (const Side* side : {&kWidth, &kLength}) {
        if (StoreSide(dialog, context, *side, false, true, &kept)) continue;
        RangeMessage(dialog, *side);
        Mdl_FocusDlgItem(dialog, side->edit);
        return;
    }
    // Models without this requirement close here, whatever the proportions of the paper.
    if (!Ui_Model() || !Ui_Model()->Paper_L_LargerThan_W) {
        EndDialog(dialog, IDOK);
        return;
    }
    const bool inches = *set.unit != 0;
    const LONG width = inches ? set.inch->cx : set.metric->cx;
    const LONG length = inches ? set.inch->cy : set.metric->cy;
    // Equal sides pass without a question. The warning is shown only for a width above the length,
    // and a true answer keeps the dialog open with the focus on the width.
    if (width <= length || !Mdl_ShowWarningMessage(dialog, 1 * kMessageChars, 220 * kMessageChars, nullptr)) {
        EndDialog(dialog, IDOK);
        return;
    }
    Mdl_FocusDlgItem(dialog, kWidthEdit);
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    const bool output = OutputSet(context);
    const SizeSet set = SetOf(*s, output), defaults = SetOf(*d, output);
    *set.unit = *defaults.unit;
    *set.metric = *defaults.metric;
    // The inch sizes are computed from the default metric ones and not copied, so both
    // representations describe the same paper.
    set.inch->cx = Mdl_InchFromMetric(set.metric->cx, K());
    set.inch->cy = Mdl_InchFromMetric(set.metric->cy, K());
    // The rules may adjust the record, so the controls are refreshed from it only afterwards.
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    ShowAll(dialog, context);
}

void UnitChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    g_flags.switchingUnit = true;
    // The inch texts about to appear are written by the dialog, so nothing counts as typed in
    // inches until the user edits one.
    if (id == kInches) g_flags.inchTyped = false;
    const SizeSet set = SetOf(*s, OutputSet(context));
    // Needed if the rules refuse the new unit: the record and the two buttons then go back to it
    // together.
    const BYTE old = *set.unit;
    *set.unit = IsDlgButtonChecked(dialog, kMillimetres) == BST_CHECKED ? 0 : 1;
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, static_cast<WORD>(id), -1))) {
        *set.unit = old;
        ShowUnit(dialog, old);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // No size is converted by the switch: the record holds both representations, and this shows
    // the one that belongs to the unit now set.
    ShowAll(dialog, context);
    g_flags.switchingUnit = false;
}

void Spin(HWND dialog, PageContext* context, const NMUPDOWN* change)
{
    if (!change) return;
    const int id = static_cast<int>(change->hdr.idFrom);
    // Any id other than the length control's is taken as the width.
    const Side& side = id == kLengthUpDown ? kLength : kWidth;
    LONG low = 0, high = 0;
    SendDlgItemMessageW(dialog, side.upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                        reinterpret_cast<LPARAM>(&high));
    // An up-down control may have its upper limit below its lower one, and std::clamp needs them
    // in order.
    if (low > high) std::swap(low, high);
    // UDN_DELTAPOS comes before the move, so the new value is the old position plus the step: 210
    // and 1 give 211.
    const LONG value = std::clamp<LONG>(change->iPos + change->iDelta, low, high);
    // Must come before the text is set: that sends EN_CHANGE at once, and Typed looks for this
    // flag.
    Dlg_SetUpDownFlag(context);
    SetDlgItemTextW(dialog, side.edit, Display(value, InchUnit(dialog)).c_str());
}

void FitCheck(HWND dialog, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    // In ordinary use the mode is zero and the button opens help; otherwise it checks that the
    // texts fit their controls.
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 1190);
        return;
    }
    Ui_ClipTestBanner(u"Custom Size Settings Dialog", 1);
    for (int id : {1379, 1273, 1380, 1411}) Ui_ClipTestControl(dialog, id, kFitStatic, mode);
    Ui_ClipTestControl(dialog, 1409, kFitOther, mode);
    for (int id : {kMillimetres, kInches}) Ui_ClipTestControl(dialog, id, kFitRadio, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Custom Size Settings Dialog", 0);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    // The flags are global and outlive the dialog, so each opening has to reset them.
    g_flags = {};
    Ui_ShowDialogTexts(dialog, "Dlg_UserPaper");
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    OEMDEV* settings = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    // Cancel and OK both return to this copy, so it must be taken before the user can change
    // anything.
    if (settings && backup) std::memcpy(backup, settings, sizeof *backup);
    // Called for its effect only, so that an arrow flag left from before does not swallow the
    // first typed text.
    Dlg_TakeUpDownFlag(context);
    // Positions are exchanged as decimal numbers, so a control set to another base is switched to
    // 10.
    for (int id : {kWidthUpDown, kLengthUpDown})
        if (SendDlgItemMessageW(dialog, id, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(dialog, id, UDM_SETBASE, 10, 0);
    ShowAll(dialog, context);
}

}  // namespace

// Rounds to the nearest millimetre, halves upwards: 2154 gives 215 and 2155 gives 216. Meant for
// sizes that are not negative.
LONG Dlg_WholeMillimetres(LONG tenths) { return (tenths + 5) / 10; }

INT_PTR CALLBACK Dlg_UserPaperProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees every message first and can answer it in place of the dialog.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    // During WM_INITDIALOG the context is still in lParam, because Init has not stored it in the
    // window yet.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, context); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kHintIcon)) return FALSE;
        Cst_DrawHintIcon(item);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->code != UDN_DELTAPOS) return FALSE;
        Spin(dialog, context, reinterpret_cast<const NMUPDOWN*>(lParam));
        return TRUE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        // Handled ahead of the switch on the id, since edits matter only for this code while the
        // buttons below are told apart by id alone.
        if (HIWORD(wParam) == EN_CHANGE) {
            if (id == kWidthEdit) Typed(dialog, context, kWidth);
            else if (id == kLengthEdit) Typed(dialog, context, kLength);
            else return FALSE;
            return TRUE;
        }
        switch (id) {
        case IDOK: Ok(dialog, context); return TRUE;
        case IDCANCEL: {
            OEMDEV* s = Mdl_GetOEMDev(context);
            const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
            // Undoes everything at once, including what typing, the unit switch, Default and the
            // rules wrote.
            if (s && backup) std::memcpy(s, backup, sizeof *s);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        case kHelp: FitCheck(dialog, context); return TRUE;
        case kDefault: Default(dialog, context); return TRUE;
        case kMillimetres:
        case kInches: UnitChanged(dialog, context, id); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
