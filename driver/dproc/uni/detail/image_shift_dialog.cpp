// The image shift dialog of the Layout page (template 136): how far the printed image moves on the
// front and on the back side (horizontal and vertical shift with their directions, and on models
// that have them a pages interval and an outside offset), typed in millimetres with one decimal or
// in inches with three. The printer's own setting can be chosen instead, and the back side can
// follow the front side. Every value is stored in tenths of a millimetre and in thousandths of an
// inch; the dialog edits the sheet's settings as the user types and Cancel puts back the copy
// taken at its start.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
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

// Template number, handed to the rule and hint calls as well as to the device hook, so it has to
// agree with the dialog resource.
constexpr int kDialogNumber = 136;
// The two ids of each radio pair must stay consecutive, first the choice stored as 0: Choice puts
// a refused pair back with first and first + 1, and CheckRadioButton clears the whole id range it
// is given.
constexpr int kSetupGroup = 1412, kDriver = 1244, kPrinter = 1245;
constexpr int kFrontGroup = 1262, kFrontLeft = 1246, kFrontRight = 1247, kFrontUp = 1248, kFrontDown = 1249;
constexpr int kBackGroup = 1263, kBackLeft = 1250, kBackRight = 1251, kBackUp = 1252, kBackDown = 1253;
constexpr int kBackAuto = 1607, kUnitGroup = 1409, kMillimetres = 1240, kInches = 1241;
constexpr int kDefault = 1032, kHelp = 9;
// Characters read from an edit; buffers are declared one longer for the terminating null.
constexpr int kTextChars = 64;

// clang-format off
const DWORD kHelpIds[] = {
    1412, 2560, 1244, 2570, 1245, 2580, 1262, 2590, 1246, 2600, 1250, 2600, 1247, 2610, 1251, 2610, 1258, 2620,
    1259, 2620, 1257, 2620, 1248, 2630, 1252, 2630, 1249, 2640, 1253, 2640, 1269, 2650, 1256, 2650, 1261, 2650,
    1600, 2660, 1366, 2660, 1373, 2660, 1387, 2660, 1595, 2670, 1368, 2670, 1374, 2670, 1388, 2670, 1263, 2680,
    1265, 2690, 1266, 2690, 1264, 2690, 1363, 2450, 1649, 2450, 1268, 2450, 1603, 2710, 1369, 2710, 1375, 2710,
    1389, 2710, 1605, 2720, 1371, 2720, 1377, 2720, 1391, 2720, 1607, 2700, 1409, 2460, 1240, 2460, 1241, 2460,
    1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

enum class Exists { Always, FrontOffset, BackInterval, BackOffset };

// One of the eight shift fields: its controls, range entry, messages, and its two stored values
// (offsets into the packed settings record, read and written by value).
struct Field {
    // A label or stopIcon of 0 means that the field has no such control; Init skips those ids when
    // it hides a field.
    int label, edit, upDown, range, stopIcon;
    // Key under which Ui_RangeLimits looks up the range, in tenths of a millimetre.
    const char* entry;
    int messageMm, messageInch;
    Exists exists;
    // Byte offsets of the two SHORT members holding the same shift, tenths of a millimetre in one
    // and thousandths of an inch in the other. StoreField writes them together, so a change of
    // unit only has to show the other one.
    size_t metric, inch;
    LONG builtInMaximum;  // tenths, without a range in the data
};

// Offsets of the two side records inside OEMDEV. SHIFT adds a member's offset within the side, so
// that one Field can point at either side's value.
constexpr size_t kFront = offsetof(OEMDEV, ImgShiftFronSide), kBack = offsetof(OEMDEV, ImgShiftBackSide);
#define SHIFT(side, member) side + offsetof(ImageShiftSide, member)

// The order is fixed by the references below, which pick entries by index. It is also the order in
// which OK checks the fields and so decides which error is reported first. The last number is the
// fallback maximum: 2500 is 250.0 mm, 500 is 50.0 mm.
const Field kFields[] = {
    {0, 1258, 1259, 1257, 0, "ImgShiftMFP_FrontH", 42, 43, Exists::Always, SHIFT(kFront, nX), SHIFT(kFront, nX_Inch),
     2500},
    {0, 1269, 1256, 1261, 0, "ImgShiftMFP_FrontV", 42, 43, Exists::Always, SHIFT(kFront, nY), SHIFT(kFront, nY_Inch),
     2500},
    {1600, 1366, 1373, 1387, 3161, "ImgShiftMFP_FrontI", 44, 45, Exists::Always, SHIFT(kFront, nInterval),
     SHIFT(kFront, nInterval_Inch), 2500},
    {1595, 1368, 1374, 1388, 3163, "ImgShiftMFP_FrontO", 46, 47, Exists::FrontOffset, SHIFT(kFront, nOffset),
     SHIFT(kFront, nOffset_Inch), 500},
    {0, 1265, 1266, 1264, 0, "ImgShiftMFP_BackH", 42, 43, Exists::Always, SHIFT(kBack, nX), SHIFT(kBack, nX_Inch),
     2500},
    {0, 1363, 1649, 1268, 0, "ImgShiftMFP_BackV", 42, 43, Exists::Always, SHIFT(kBack, nY), SHIFT(kBack, nY_Inch),
     2500},
    {1603, 1369, 1375, 1389, 3162, "ImgShiftMFP_BackI", 44, 45, Exists::BackInterval, SHIFT(kBack, nInterval),
     SHIFT(kBack, nInterval_Inch), 2500},
    {1605, 1371, 1377, 1391, 3164, "ImgShiftMFP_BackO", 46, 47, Exists::BackOffset, SHIFT(kBack, nOffset),
     SHIFT(kBack, nOffset_Inch), 500},
};
#undef SHIFT
// These are references into the table, not copies: Typed compares addresses to find out which
// field it was given, so a copied Field would match none of them.
const Field& kFrontH = kFields[0];
const Field& kFrontV = kFields[1];
const Field& kFrontI = kFields[2];
const Field& kFrontO = kFields[3];
const Field& kBackH = kFields[4];
const Field& kBackV = kFields[5];
const Field& kBackI = kFields[6];
const Field& kBackO = kFields[7];

// Set while a click on a unit radio is handled: the texts written then are not the user's.
bool g_switchingUnit = false;

// Whether this model has the field. Without a model record only the fields marked Always remain.
// Code that walks the table asks this first, since the controls of an absent field are hidden and
// its values are left alone.
bool Exist(const Field& f)
{
    const ModelRecord* m = Ui_Model();
    switch (f.exists) {
    case Exists::FrontOffset: return m && m->ImgShiftMFP_FrontO;
    case Exists::BackInterval: return m && m->ImgShiftMFP_BackI;
    case Exists::BackOffset: return m && m->ImgShiftMFP_BackO;
    default: return true;
    }
}

// Copies the bytes instead of dereferencing a SHORT pointer, because a member of the packed record
// may lie at an unaligned address.
SHORT Get(const OEMDEV& s, size_t offset)
{
    SHORT value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&s) + offset, sizeof value);
    return value;
}
// The value must fit a SHORT, as the cast keeps only the low 16 bits: 9842 is stored as it is, but
// 40000 would come back from Get as -25536.
void Set(OEMDEV& s, size_t offset, LONG value)
{
    const SHORT narrow = static_cast<SHORT>(value);
    std::memcpy(reinterpret_cast<BYTE*>(&s) + offset, &narrow, sizeof narrow);
}

// Any nonzero byte counts as inches; Dlg_ImageShiftUnitChanged writes just 0 or 1.
bool Inch(const OEMDEV& s) { return s.byImageShiftUnit != 0; }

// Range in tenths of a millimetre. A missing entry and an entry of 0 to 0 are treated alike: the
// minimum stays 0 and the built-in maximum applies, so an outside offset without data gets 0 to
// 500, that is 0 to 50.0 mm.
void MetricRange(const Field& f, LONG& minimum, LONG& maximum)
{
    const LONG* limits = Ui_RangeLimits(f.entry);
    minimum = limits ? limits[0] : 0;
    maximum = limits ? limits[1] : 0;
    if (minimum == 0 && maximum == 0) maximum = f.builtInMaximum;
}

// Converted from the metric range on each call, so the inch limits follow the model's data and the
// built-in fallback without a table of their own.
void InchRange(const Field& f, LONG& minimum, LONG& maximum)
{
    LONG low = 0, high = 0;
    MetricRange(f, low, high);
    Dlg_ShiftRangeToInch(&minimum, &maximum, low, high);
}

void UnitRange(const Field& f, bool inch, LONG& minimum, LONG& maximum)
{
    if (inch) InchRange(f, minimum, maximum);
    else MetricRange(f, minimum, maximum);
}

std::u16string Display(LONG value, bool inch)
{
    WCHAR text[32] = {};
    if (inch) Ui_FormatThousandths(value, text, 32);
    else Ui_FormatTenths(value, text, 32);
    return text;
}

// Shows the stored value of the current unit in the edit and the up-down. Writing the text makes
// the edit send EN_UPDATE before the call returns, so Typed runs in the middle of this function;
// callers that must not have the text parsed back set g_switchingUnit first.
void ShowField(HWND dialog, const Field& f, const OEMDEV& s)
{
    const bool inch = Inch(s);
    const LONG value = Get(s, inch ? f.inch : f.metric);
    SetDlgItemTextW(dialog, f.edit, Display(value, inch).c_str());
    SendDlgItemMessageW(dialog, f.upDown, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(value), 0));
}

// Sets the radio pairs from the record. A setting other than 1 shows as the driver's; a nonzero
// direction byte means right or down, zero means left or up.
void ShowRadios(HWND dialog, const OEMDEV& s)
{
    CheckRadioButton(dialog, kDriver, kPrinter, s.nImgShiftSetting == 1 ? kPrinter : kDriver);
    CheckRadioButton(dialog, kMillimetres, kInches, Inch(s) ? kInches : kMillimetres);
    CheckRadioButton(dialog, kFrontLeft, kFrontRight, s.ImgShiftFronSide.byHShift ? kFrontRight : kFrontLeft);
    CheckRadioButton(dialog, kFrontUp, kFrontDown, s.ImgShiftFronSide.byVShift ? kFrontDown : kFrontUp);
    CheckRadioButton(dialog, kBackLeft, kBackRight, s.ImgShiftBackSide.byHShift ? kBackRight : kBackLeft);
    CheckRadioButton(dialog, kBackUp, kBackDown, s.ImgShiftBackSide.byVShift ? kBackDown : kBackUp);
}

// An edit the model lacks is not found, so Command does not treat its notices as typing.
const Field* FieldOfEdit(int id)
{
    for (const Field& f : kFields)
        if (f.edit == id && Exist(f)) return &f;
    return nullptr;
}

const Field* FieldOfUpDown(int id)
{
    for (const Field& f : kFields)
        if (f.upDown == id && Exist(f)) return &f;
    return nullptr;
}

// Without the right to change document settings, disables the dialog's inputs and the default
// button. OK, Cancel and Help are not in the list, so the dialog can still be closed. It must run
// after the code that enables controls, which would otherwise undo it.
void DisableWithoutRights(HWND dialog, PageContext* context)
{
    if (Mdl_CanChangeDocSettings(context)) return;
    for (int id : {1412, 1244, 1245, 1409, 1240, 1241, 1262, 1246, 1247, 1258, 1259, 1257, 1248, 1249, 1269,
                   1256, 1261, 1600, 1366, 1373, 1387, 1595, 1368, 1374, 1388, 1250, 1251, 1265, 1266, 1264,
                   1252, 1253, 1363, 1649, 1268, 1603, 1369, 1375, 1389, 1605, 1371, 1377, 1391, 1607, 1032})
        if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, FALSE);
}

// A pages interval or outside offset: the edit follows `enable` unless a rule locked it, and its
// label, up-down and range text follow the edit.
void EnableLockable(HWND dialog, const Field& f, bool enable)
{
    if (!Exist(f)) return;
    const BOOL left = Cst_EnableUnlessLocked(dialog, kDialogNumber, f.edit, Cst_ControlTable(), enable ? TRUE : FALSE);
    for (int id : {f.label, f.upDown, f.range})
        Cst_EnableUnlessLocked(dialog, kDialogNumber, id, Cst_ControlTable(), left);
}

}  // namespace

// Parses one edit and writes both stored units. FALSE leaves the record as it was: no record, a
// unit switch under way, an absent field, an empty edit, or a value out of range while clamp is 0.
// With clamp set, the nearest limit is stored instead. The range check applies to the unit the
// user types in; the other value is derived from it.
static BOOL StoreField(HWND dialog, PageContext* context, const Field& f, int clamp)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || g_switchingUnit || !Exist(f)) return FALSE;
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, f.edit, text, kTextChars + 1);
    if (!text[0]) return FALSE;
    LONG inchLow = 0, inchHigh = 0, low = 0, high = 0;
    InchRange(f, inchLow, inchHigh);
    MetricRange(f, low, high);
    LONG metric = 0, inch = 0;
    if (Inch(*s)) {
        inch = Ui_ParseThousandths(text);
        if (inch < inchLow || inch > inchHigh) {
            if (!clamp) return FALSE;
            inch = std::clamp(inch, inchLow, inchHigh);
        }
        metric = Dlg_ShiftTenthsFromInch(inch);
    } else {
        // Digits after the first decimal are cut off, not rounded: "12.39" parses to 1239
        // hundredths and becomes 123 tenths.
        metric = Ui_ParseHundredths(text) / 10;
        inch = Dlg_ShiftInchFromTenths(metric);
        // Keeps rounding in the conversion from carrying the derived inch value past the inch
        // limits. A range of 0 to 0 is not applied.
        if (inchLow != 0 || inchHigh != 0) inch = std::clamp(inch, inchLow, inchHigh);
        if (metric < low || metric > high) {
            if (!clamp) return FALSE;
            metric = std::clamp(metric, low, high);
            // The inch value above came from the unlimited number, so it is derived again from the
            // limited one.
            inch = Dlg_ShiftInchFromTenths(metric);
        }
    }
    Set(*s, f.metric, metric);
    Set(*s, f.inch, inch);
    return TRUE;
}

// This and the seven functions after it bind StoreField to one field each. A nonzero clamp stores
// the nearest limit where 0 would refuse the value.
BOOL Dlg_StoreFrontShiftX(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kFrontH, clamp);
}
BOOL Dlg_StoreFrontShiftY(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kFrontV, clamp);
}
BOOL Dlg_StoreFrontShiftInterval(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kFrontI, clamp);
}
BOOL Dlg_StoreFrontShiftOffset(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kFrontO, clamp);
}
BOOL Dlg_StoreBackShiftX(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kBackH, clamp);
}
BOOL Dlg_StoreBackShiftY(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kBackV, clamp);
}
BOOL Dlg_StoreBackShiftInterval(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kBackI, clamp);
}
BOOL Dlg_StoreBackShiftOffset(HWND dialog, PageContext* context, int clamp)
{
    return StoreField(dialog, context, kBackO, clamp);
}

// Writes range texts, up-down ranges and text lengths for the current unit. All three depend on
// the unit, so this has to run again whenever the unit changes.
void Dlg_ShowImageShiftRanges(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const bool inch = Inch(*s);
    for (const Field& f : kFields) {
        if (!Exist(f)) continue;
        LONG low = 0, high = 0;
        UnitRange(f, inch, low, high);
        WCHAR text[64] = {};
        Dlg_FormatShiftRange(inch ? TRUE : FALSE, low, high, text, 64);
        SetDlgItemTextW(dialog, f.range, text);
        // UDM_SETRANGE takes the maximum in the low word and the minimum in the high word, both as
        // signed 16-bit numbers.
        SendDlgItemMessageW(dialog, f.upDown, UDM_SETRANGE, 0,
                            MAKELPARAM(static_cast<WORD>(high), static_cast<WORD>(low)));
        // Typing is limited to the longer of the two limits' texts: for 0 to 2500 tenths these are
        // "0.0" and "250.0", so five characters.
        SendDlgItemMessageW(dialog, f.edit, EM_LIMITTEXT,
                            std::max(Display(low, inch).size(), Display(high, inch).size()), 0);
    }
}

// Reports the allowed range in the record's unit; a null record counts as millimetres. Metric
// limits are given as whole millimetres, 2500 tenths as 250.
void Dlg_ShowShiftRangeMessage(HWND dialog, const OEMDEV* record, LONG minimum, LONG maximum, int message)
{
    if (!record || !Inch(*record)) {
        margins::ShowRangeMessage(dialog, message,
                                  {TextFormatArg::Number(minimum / 10), TextFormatArg::Number(maximum / 10)});
        return;
    }
    // Inch limits as texts: a limit between -1 and 0 keeps its sign.
    const std::u16string low = Display(minimum, true), high = Display(maximum, true);
    margins::ShowRangeMessage(dialog, message, {TextFormatArg::Text(low.c_str()), TextFormatArg::Text(high.c_str())});
}

// Derives what is usable from the record. The printer's own setting turns off both sides and the
// unit; one-sided printing (nDuplex 1) turns off the back side and its follow box; following the
// front turns off the back fields but not the box, so it can be cleared again. The driver and
// printer radios are not touched here, which leaves the way back open.
void Dlg_EnableImageShiftControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const bool printer = s->nImgShiftSetting == 1;
    const bool oneSided = s->nDuplex == 1;
    const bool front = !printer;
    const bool back = !printer && !s->bImgShiftBackAuto && !oneSided;
    for (int id : {1409, 1240, 1241, 1262, 1246, 1247, 1258, 1259, 1257, 1248, 1249, 1269, 1256, 1261})
        Mdl_EnableIfVisible(GetDlgItem(dialog, id), front);
    EnableLockable(dialog, kFrontI, front);
    EnableLockable(dialog, kFrontO, front);
    Mdl_EnableIfVisible(GetDlgItem(dialog, kBackAuto), !printer && !oneSided);
    for (int id : {1263, 1250, 1251, 1265, 1266, 1264, 1252, 1253, 1363, 1649, 1268})
        Mdl_EnableIfVisible(GetDlgItem(dialog, id), back);
    EnableLockable(dialog, kBackI, back);
    EnableLockable(dialog, kBackO, back);
    // Last, because the calls above may just have enabled controls that a user without rights must
    // not use.
    DisableWithoutRights(dialog, context);
}

// Makes the back side follow the front side while the box is checked. An id of 0 copies
// everything; the id of a front edit or front radio copies that one value or direction. The check
// box itself is read, not the record, so callers must bring the box up to date first.
void Dlg_MirrorBackShift(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s || IsDlgButtonChecked(dialog, kBackAuto) != BST_CHECKED) return;
    const bool inch = Inch(*s);
    auto copy = [&](const Field& from, const Field& to) {
        if (!Exist(from) || !Exist(to)) return;
        const size_t shown = inch ? 1 : 0;
        const size_t fromAt = shown ? from.inch : from.metric, toAt = shown ? to.inch : to.metric;
        // An equal value is not written again, which spares the back edit a new text and the
        // notice that comes with it. When a text is written, Typed runs for the back field, but
        // back fields are not mirrored further, so the chain ends there.
        if (Get(*s, fromAt) == Get(*s, toAt)) return;
        Set(*s, to.metric, Get(*s, from.metric));
        Set(*s, to.inch, Get(*s, from.inch));
        ShowField(dialog, to, *s);
    };
    if (id == 0 || id == kFrontH.edit) copy(kFrontH, kBackH);
    if (id == 0 || id == kFrontV.edit) copy(kFrontV, kBackV);
    if (id == 0 || id == kFrontI.edit) copy(kFrontI, kBackI);
    if (id == 0 || id == kFrontO.edit) copy(kFrontO, kBackO);
    if (id == 0 || id == kFrontLeft || id == kFrontRight) {
        // The horizontal direction is reversed, since the sheet is turned over: front left (0)
        // gives back right (1). The vertical direction below is taken over unchanged.
        const BYTE opposite = s->ImgShiftFronSide.byHShift == 0 ? 1 : 0;
        if (s->ImgShiftBackSide.byHShift != opposite) {
            s->ImgShiftBackSide.byHShift = opposite;
            CheckRadioButton(dialog, kBackLeft, kBackRight, opposite ? kBackRight : kBackLeft);
        }
    }
    if (id == 0 || id == kFrontUp || id == kFrontDown) {
        const BYTE same = s->ImgShiftFronSide.byVShift != 0 ? 1 : 0;
        if (s->ImgShiftBackSide.byVShift != same) {
            s->ImgShiftBackSide.byVShift = same;
            CheckRadioButton(dialog, kBackUp, kBackDown, same ? kBackDown : kBackUp);
        }
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
}

// Fills the controls from the record. Ranges go first, because an up-down limits a new position to
// the range it has at that moment: going from millimetres to inches, a position of 9842 would stop
// at the old maximum of 2500.
static void ShowAll(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    Dlg_ShowImageShiftRanges(dialog, context);
    ShowRadios(dialog, *s);
    for (const Field& f : kFields)
        if (Exist(f)) ShowField(dialog, f, *Mdl_GetOEMDev(context));
    CheckDlgButton(dialog, kBackAuto, s->bImgShiftBackAuto ? BST_CHECKED : BST_UNCHECKED);
}

// Stores every field the model has once more and closes only if all succeed. Typing alone is no
// proof: entering "300" with a maximum of 250.0 mm stores 300 tenths at "30" and then refuses
// 3000, so the record still holds 30.0 mm while the edit shows 300. The first failing field gets
// the message and the focus.
void Dlg_ImageShiftOK(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    for (const Field& f : kFields) {
        if (!Exist(f) || StoreField(dialog, context, f, 0)) continue;
        LONG low = 0, high = 0;
        UnitRange(f, Inch(*s), low, high);
        Dlg_ShowShiftRangeMessage(dialog, s, low, high, Inch(*s) ? f.messageInch : f.messageMm);
        Mdl_FocusDlgItem(dialog, f.edit);
        return;
    }
    EndDialog(dialog, IDOK);
}

// Puts back the image shift members only; the sheet's other settings stay as they are. The metric
// default is the source, and the inch value is computed from it instead of being read from the
// default record.
void Dlg_ImageShiftDefault(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    s->byImageShiftUnit = d->byImageShiftUnit;
    s->nImgShiftSetting = d->nImgShiftSetting;
    s->bImgShiftBackAuto = d->bImgShiftBackAuto;
    s->ImgShiftFronSide.byHShift = d->ImgShiftFronSide.byHShift;
    s->ImgShiftFronSide.byVShift = d->ImgShiftFronSide.byVShift;
    s->ImgShiftBackSide.byHShift = d->ImgShiftBackSide.byHShift;
    s->ImgShiftBackSide.byVShift = d->ImgShiftBackSide.byVShift;
    for (const Field& f : kFields) {
        if (!Exist(f)) continue;
        const SHORT metric = Get(*d, f.metric);
        Set(*s, f.metric, metric);
        Set(*s, f.inch, Dlg_ShiftInchFromTenths(metric));
    }
    // Dlg_MirrorBackShift reads this box, so it has to show the default before the call.
    CheckDlgButton(dialog, kBackAuto, s->bImgShiftBackAuto ? BST_CHECKED : BST_UNCHECKED);
    Dlg_MirrorBackShift(dialog, context, 0);
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // After the rules, so that the controls show the record as the rules left it.
    ShowAll(dialog, context);
    Dlg_EnableImageShiftControls(dialog, context);
}

// Switches the unit, or puts the record and the radios back if the rules refuse it.
void Dlg_ImageShiftUnitChanged(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Keeps StoreField from parsing the texts ShowAll writes. Parsing them would lose precision:
    // 0.005 inch is 0.127 mm, and no whole number of tenths leads back to 5 thousandths (1 gives
    // 3.94, 2 gives 7.87). The flag is cleared on the last line, so no return may be added in
    // between.
    g_switchingUnit = true;
    const BYTE old = s->byImageShiftUnit;
    s->byImageShiftUnit = IsDlgButtonChecked(dialog, kMillimetres) == BST_CHECKED ? 0 : 1;
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
        s->byImageShiftUnit = old;
        CheckRadioButton(dialog, kMillimetres, kInches, old ? kInches : kMillimetres);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // Both representations are stored: the new unit's is shown, nothing is parsed again.
    ShowAll(dialog, context);
    Dlg_EnableImageShiftControls(dialog, context);
    g_switchingUnit = false;
}

// Answers UDN_DELTAPOS, which arrives before the up-down moves: the position to come is computed,
// limited and written to the edit. With a range of 0 to 2500, a step of 1 from 2500 stays at 2500.
// Returning FALSE lets the move go ahead.
BOOL Dlg_ImageShiftSpin(HWND dialog, PageContext* context, const NMUPDOWN* change)
{
    if (!change) return FALSE;
    const Field* f = FieldOfUpDown(static_cast<int>(change->hdr.idFrom));
    if (!f) return FALSE;
    const LRESULT range = SendDlgItemMessageW(dialog, f->upDown, UDM_GETRANGE, 0, 0);
    // The words are signed; without the SHORT casts a negative limit would turn into a large
    // positive one.
    LONG high = static_cast<SHORT>(LOWORD(range)), low = static_cast<SHORT>(HIWORD(range));
    if (low > high) std::swap(low, high);
    LONG value = change->iPos + change->iDelta;
    if (value > high) value = high;
    if (value < low) value = low;
    // Must come before the text: writing it runs Typed at once, which takes the flag and leaves
    // the position to the up-down.
    Dlg_SetUpDownFlag(context);
    SetDlgItemTextW(dialog, f->edit, Display(value, IsDlgButtonChecked(dialog, kMillimetres) != BST_CHECKED).c_str());
    return FALSE;
}

namespace {

// Prepares the dialog: the rules run first, then the values are shown, then controls the model
// lacks are hidden.
void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    // The flag is a global and outlives a dialog, so each start resets it.
    g_switchingUnit = false;
    Ui_ShowDialogTexts(dialog, "Dlg_SetImgShiftMFP");
    margins::CreateTooltips(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
    for (const Field& f : kFields)
        if (Exist(f) && SendDlgItemMessageW(dialog, f.upDown, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(dialog, f.upDown, UDM_SETBASE, 10, 0);
    // The texts shown at the start are the stored values, not the user's.
    g_switchingUnit = true;
    ShowAll(dialog, context);
    g_switchingUnit = false;
    // Drops a flag left from earlier; otherwise the first text typed would not move the up-down.
    Dlg_TakeUpDownFlag(context);
    // This is the copy Cancel goes back to. It is taken after the rules have run, so Cancel keeps
    // what they set at the start.
    Page_BackUpSettings(context);
    const ModelRecord* m = Ui_Model();
    if (!m || !m->ImageShift_SwitchSetup)
        for (int id : {kSetupGroup, kDriver, kPrinter}) Mdl_ShowDlgItem(dialog, id, FALSE);
    for (const Field& f : kFields) {
        if (Exist(f)) continue;
        for (int id : {f.label, f.edit, f.upDown, f.range, f.stopIcon})
            if (id) Mdl_ShowDlgItem(dialog, id, FALSE);
    }
    Dlg_EnableImageShiftControls(dialog, context);
}

// Handles each change of an edit's text, whether typed, spun or written by the dialog. The text is
// filtered, the up-down follows it unless it caused the change, the value is stored, and a front
// field is passed on to the back side.
void Typed(HWND dialog, PageContext* context, const Field& f)
{
    WCHAR text[kTextChars + 1];
    margins::EditText(dialog, f.edit, text, kTextChars + 1);
    Ui_FilterNumericText(dialog, f.edit, text, TRUE, TRUE);
    if (g_switchingUnit) return;
    // Read again, so that the parsing below sees the edit as the filter left it.
    margins::EditText(dialog, f.edit, text, kTextChars + 1);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (!Dlg_TakeUpDownFlag(context)) {
        const LONG position = Inch(*s) ? Ui_ParseThousandths(text) : Ui_ParseHundredths(text) / 10;
        SendDlgItemMessageW(dialog, f.upDown, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(position), 0));
    }
    // No clamping while the user types: with a minimum of 10.0 mm, the "1" of "12" is 10 tenths
    // and out of range, but must not be replaced before the "2" is typed. The stored value waits
    // until the text is valid.
    StoreField(dialog, context, f, 0);
    if (&f == &kFrontH || &f == &kFrontV || &f == &kFrontI || &f == &kFrontO)
        Dlg_MirrorBackShift(dialog, context, f.edit);
    else if (&f == &kBackH) Dlg_EnableImageShiftControls(dialog, context);
}

// A radio pair or the back-auto box: the field set from the control, checked by the rules and put
// back on a refusal.
void Choice(HWND dialog, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    BYTE* field = nullptr;
    BYTE value = 0;
    // For mirror, -1 means nothing to copy, 0 the whole front side, and a radio's id just that
    // direction.
    int first = 0, mirror = -1;
    switch (id) {
    case kDriver:
    case kPrinter: field = &s->nImgShiftSetting, first = kDriver; break;
    case kFrontLeft:
    case kFrontRight: field = &s->ImgShiftFronSide.byHShift, first = kFrontLeft, mirror = id; break;
    case kFrontUp:
    case kFrontDown: field = &s->ImgShiftFronSide.byVShift, first = kFrontUp, mirror = id; break;
    case kBackLeft:
    case kBackRight: field = &s->ImgShiftBackSide.byHShift, first = kBackLeft; break;
    case kBackUp:
    case kBackDown: field = &s->ImgShiftBackSide.byVShift, first = kBackUp; break;
    default: field = &s->bImgShiftBackAuto, mirror = 0; break;
    }
    // Clicking front right (1247) leaves the pair's first button, 1246, unchecked, so 1 is stored;
    // mirroring then sets the back side to left. The check box works the other way round: checked
    // is 1.
    value = first ? (IsDlgButtonChecked(dialog, first) == BST_CHECKED ? 0 : 1)
                  : (IsDlgButtonChecked(dialog, kBackAuto) == BST_CHECKED ? 1 : 0);
    const BYTE old = *field;
    *field = value;
    // The new value is already in the record here, because the rules judge the record; on a
    // refusal both record and control go back to the old value.
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(id), -1))) {
        *field = old;
        if (first) CheckRadioButton(dialog, first, first + 1, old ? first + 1 : first);
        else CheckDlgButton(dialog, kBackAuto, old ? BST_CHECKED : BST_UNCHECKED);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // After a possible refusal, so that the back side copies the value that finally holds.
    if (mirror >= 0) Dlg_MirrorBackShift(dialog, context, mirror);
    Dlg_EnableImageShiftControls(dialog, context);
}

// The Help button: normally it opens the help topic, but in clip test mode it runs the text fit
// test over the dialog's controls instead, between an opening and a closing banner.
void FitCheck(HWND dialog, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 2391);
        return;
    }
    Ui_ClipTestBanner(u"Image Shift Settings Dialog", 1);
    for (int id : {kSetupGroup, kFrontGroup, kBackGroup, kUnitGroup}) Ui_ClipTestControl(dialog, id, kFitOther, mode);
    for (int id : {kDriver, kPrinter, kFrontLeft, kFrontRight, kFrontUp, kFrontDown, kBackLeft, kBackRight, kBackUp,
                   kBackDown, kMillimetres, kInches})
        Ui_ClipTestControl(dialog, id, kFitRadio, mode);
    for (const Field& f : kFields) {
        if (!Exist(f)) continue;
        if (f.label) Ui_ClipTestControl(dialog, f.label, kFitStatic, mode);
        Ui_ClipTestControl(dialog, f.range, kFitStatic, mode);
    }
    Ui_ClipTestControl(dialog, kBackAuto, kFitCheck, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Image Shift Settings Dialog", 0);
}

// Edits are looked up first, and only their EN_UPDATE is handled; the remaining ids are buttons,
// taken without a look at the notice code.
BOOL Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    if (!context) return FALSE;
    if (const Field* f = FieldOfEdit(id)) {
        if (code != EN_UPDATE) return FALSE;
        Typed(dialog, context, *f);
        return TRUE;
    }
    switch (id) {
    case IDOK: Dlg_ImageShiftOK(dialog, context); return TRUE;
    case IDCANCEL:
        // Typing and clicks have already changed the sheet's settings, so they are restored before
        // closing. Escape and the close box arrive as IDCANCEL too and take the same path.
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kHelp: FitCheck(dialog, context); return TRUE;
    case kDefault: Dlg_ImageShiftDefault(dialog, context); return TRUE;
    case kMillimetres:
    case kInches: Dlg_ImageShiftUnitChanged(dialog, context, id); return TRUE;
    case kDriver:
    case kPrinter:
    case kFrontLeft:
    case kFrontRight:
    case kFrontUp:
    case kFrontDown:
    case kBackLeft:
    case kBackRight:
    case kBackUp:
    case kBackDown:
    case kBackAuto: Choice(dialog, context, id); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Dlg_ImageShiftProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The hook sees each message first; when it reports one as handled, its result is returned and
    // nothing below runs.
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    // During WM_INITDIALOG the context comes in lParam, as Init has not yet stored it in the
    // dialog; later messages fetch it from there.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: Init(dialog, context); return TRUE;
    case WM_DESTROY: margins::DestroyTooltip(dialog); return FALSE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->code != UDN_DELTAPOS || !context) return FALSE;
        // The cast to NMUPDOWN is valid only after the code check above, since other notices carry
        // different structures behind the same header.
        return Dlg_ImageShiftSpin(dialog, context, reinterpret_cast<const NMUPDOWN*>(lParam));
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        // The owner-drawn stop icons; the last four belong to the interval and offset fields in
        // kFields.
        for (int id : {1425, 3161, 3162, 3163, 3164})
            if (item->CtlID == static_cast<UINT>(id)) {
                Cst_ReqDrawStopInfoIcon(dialog, id, item, Cst_StopIcons());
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
