// The Color Adjustment dialog of the Quality page (template 197): density, brightness and contrast,
// each a slider, an edit field and a spin button over the range the model gives. Which of the three
// the model offers follows its adjustment type; the groups left out are hidden and the dialog
// closes up around the ones it shows. It works on the sheet's settings directly; the copy taken at
// its start is put back on Cancel.
#include <cstring>
#include <string>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"
#include "win/wstr.h"

namespace {

constexpr int kDialogNumber = 197;
constexpr int kSeparator = 1069, kDefault = 1032, kHelp = 9;
constexpr int kDensityPercent = 2366;
constexpr DWORD kHelpContext = 6152;

// One adjustment: its field, its range in the model and its controls. `ids` lists the group in
// screen order, label first; a control takes the place of the same position in another group.
struct Adjustment {
    int8_t OEMDEV::*field;
    LONG ModelRecord::*maximum;
    LONG ModelRecord::*minimum;
    int slider, edit, spin, minLabel, maxLabel, centre, percent, label;
    int warning;  // "MessageStr" text naming the adjustment in the range warning
    int ids[8];
};

enum Row { kDensity, kBrightness, kContrast };

const Adjustment kAdjustments[] = {
    {&OEMDEV::nMonoDensity,
     &ModelRecord::Dnst_DensityMax,
     &ModelRecord::Dnst_DensityMin,
     2363,
     2360,
     2361,
     2358,
     2359,
     2362,
     2366,
     2357,
     79,
     {2357, 2363, 2358, 2359, 2362, 2360, 2361, 2366}},
    {&OEMDEV::nMonoBrightness,
     &ModelRecord::ColAdj_BrightnessMax,
     &ModelRecord::ColAdj_BrightnessMin,
     1733,
     1453,
     1454,
     1456,
     1457,
     2364,
     1455,
     1452,
     80,
     {1452, 1733, 1456, 1457, 2364, 1453, 1454, 1455}},
    {&OEMDEV::nMonoContrast,
     &ModelRecord::ColAdj_ContrastMax,
     &ModelRecord::ColAdj_ContrastMin,
     1734,
     1459,
     1460,
     1462,
     1463,
     2365,
     1461,
     1458,
     81,
     {1458, 1734, 1462, 1463, 2365, 1459, 1460, 1461}},
};

// clang-format off
const DWORD kHelpIds[] = {
    2357, 6201, 2363, 6201, 2358, 6201, 2359, 6201, 2362, 6201, 2360, 6201, 2361, 6201, 2366, kNoHelp, 1452, 6200,
    1733, 6200, 1456, 6200, 1457, 6200, 2364, 6200, 1453, 6200, 1454, 6200, 1455, 6200, 1458, 6210, 1734, 6210,
    1462, 6210, 1463, 6210, 2365, 6210, 1459, 6210, 1460, 6210, 1461, 6210, 1032, 9510, 1069, kNoHelp, 0, 0,
};
// clang-format on

PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

LONG AdjustmentType()
{
    const ModelRecord* model = Ui_Model();
    return model ? model->Dlg_ColorAdjustType : 0;
}

// Type 2 offers density alone, type 1 brightness and contrast, every other type all three.
bool Offered(Row row)
{
    switch (AdjustmentType()) {
    case 2: return row == kDensity;
    case 1: return row != kDensity;
    default: return true;
    }
}

void Range(const Adjustment& a, int& minimum, int& maximum)
{
    // The model record is packed: its fields are copied out, not loaded in place.
    const ModelRecord* model = Ui_Model();
    LONG low = 0, high = 0;
    if (model) {
        std::memcpy(&low, &(model->*a.minimum), sizeof low);
        std::memcpy(&high, &(model->*a.maximum), sizeof high);
    }
    minimum = static_cast<int>(low);
    maximum = static_cast<int>(high);
}

// The value typed in the group's edit when it is a whole number inside the range.
bool TypedValue(HWND dialog, const Adjustment& a, int& value)
{
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, a.edit, text, 16);
    const std::string ascii = wstr::ToUtf8(text);
    if (ascii.empty() || ascii.size() > 11) return false;
    size_t at = ascii[0] == '-' ? 1 : 0;
    if (at == ascii.size()) return false;
    long long number = 0;
    for (; at < ascii.size(); ++at) {
        if (ascii[at] < '0' || ascii[at] > '9') return false;
        number = number * 10 + (ascii[at] - '0');
    }
    if (ascii[0] == '-') number = -number;
    int minimum = 0, maximum = 0;
    Range(a, minimum, maximum);
    if (number < minimum || number > maximum) return false;
    value = static_cast<int>(number);
    return true;
}

// Stores a valid typed value and moves the slider to it; false (nothing stored) otherwise.
bool TakeTypedValue(HWND dialog, PageContext* context, const Adjustment& a)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    int value = 0;
    if (!s || !TypedValue(dialog, a, value)) return false;
    s->*a.field = static_cast<int8_t>(value);
    SendDlgItemMessageW(dialog, a.slider, TBM_SETPOS, TRUE, value);
    return true;
}

void EditChanged(HWND dialog, PageContext* context, const Adjustment& a)
{
    WCHAR text[16] = {};
    GetDlgItemTextW(dialog, a.edit, text, 16);
    Ui_FilterNumericText(dialog, a.edit, text, TRUE, FALSE);
    TakeTypedValue(dialog, context, a);
}

// Spin position and edit text from the stored value.
void ShowValue(HWND dialog, const OEMDEV& s, const Adjustment& a)
{
    const int value = s.*a.field;
    SendDlgItemMessageW(dialog, a.spin, UDM_SETPOS32, 0, value);
    const std::u16string text = wstr::FromAscii(std::to_string(value));
    SetDlgItemTextW(dialog, a.edit, text.c_str());
}

RECT ControlRect(HWND dialog, int id)
{
    RECT r{};
    HWND control = GetDlgItem(dialog, id);
    if (!control) return r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MoveControl(HWND dialog, int id, LONG left, LONG top)
{
    if (HWND control = GetDlgItem(dialog, id))
        SetWindowPos(control, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each control of group `from` takes the top (and, but for the centre label, the left edge) of the
// control at the same position in group `to`.
void MoveGroup(HWND dialog, const Adjustment& from, const Adjustment& to)
{
    for (int i = 0; i < 8; ++i) {
        const RECT own = ControlRect(dialog, from.ids[i]);
        const RECT target = ControlRect(dialog, to.ids[i]);
        MoveControl(dialog, from.ids[i], from.ids[i] == from.centre ? own.left : target.left, target.top);
    }
}

// Closes the rows of the groups left out: the shown rows move up, then the separator and the
// buttons, and the dialog keeps its margin below the OK button.
void CloseGaps(HWND dialog)
{
    const LONG type = AdjustmentType();
    const LONG lastBottom = ControlRect(dialog, kAdjustments[kContrast].centre).bottom;
    int reference = kAdjustments[kContrast].centre;
    if (type == 1) {
        MoveGroup(dialog, kAdjustments[kContrast], kAdjustments[kBrightness]);
        MoveGroup(dialog, kAdjustments[kBrightness], kAdjustments[kDensity]);
    } else if (type == 2) {
        reference = kAdjustments[kDensity].centre;
    }
    LONG gap = lastBottom - ControlRect(dialog, reference).bottom;
    if (gap <= 0) return;
    RECT frame{};
    GetWindowRect(dialog, &frame);
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    const LONG margin = frame.bottom - ok.bottom;
    for (int id : {kSeparator, IDOK, IDCANCEL, kHelp, kDefault}) {
        const RECT r = ControlRect(dialog, id);
        MoveControl(dialog, id, r.left, r.top - gap);
    }
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, ok.bottom + margin - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Toner Save and Draft Print print at a density of their own: the job then carries no density of
// this dialog, so the density group is greyed, with a tip over it that says why.
void LockDensityUnderTonerSave(HWND dialog, const OEMDEV* s)
{
    constexpr int kTonerSaveTip = 691;
    const bool decided = s && (s->bTonerSave || s->bDraftPrint) && Offered(kDensity);
    for (int id : kAdjustments[kDensity].ids) {
        if (id == kDensityPercent) continue;
        if (decided) EnableWindow(GetDlgItem(dialog, id), FALSE);
        Cst_SetGreyedTip(dialog, id, kTonerSaveTip, decided);
    }
}

// The density "%" label never shows; without the right to change settings every group is greyed.
void Lock(HWND dialog, PageContext* context)
{
    Mdl_ShowDlgItem(dialog, kDensityPercent, FALSE);
    EnableWindow(GetDlgItem(dialog, kDensityPercent), FALSE);
    LockDensityUnderTonerSave(dialog, Mdl_GetOEMDev(context));
    if (Mdl_CanChangeDocSettings(context)) return;
    for (const Adjustment& a : kAdjustments)
        for (int id : a.ids) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

// The "0" label stands under the slider's tick of 0, which lies mid-scale only for a range as
// long on either side (density runs -5 to +1): the label is moved, centred, under the thumb's
// place at 0. A range without 0 keeps the label where the template has it.
void PlaceCentreLabel(HWND dialog, const Adjustment& a, int minimum, int maximum)
{
    HWND slider = GetDlgItem(dialog, a.slider);
    HWND label = GetDlgItem(dialog, a.centre);
    if (!slider || !label || minimum > 0 || maximum < 0 || minimum == maximum) return;
    const LRESULT kept = SendMessageW(slider, TBM_GETPOS, 0, 0);
    SendMessageW(slider, TBM_SETPOS, FALSE, 0);
    RECT thumb{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(slider, TBM_SETPOS, FALSE, kept);
    POINT zero{(thumb.left + thumb.right) / 2, 0};
    MapWindowPoints(slider, dialog, &zero, 1);
    RECT box{};
    GetWindowRect(label, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    const int width = box.right - box.left;
    // The label's text is centred: its "0" stands over the tick whatever the label's width.
    MoveWindow(label, zero.x - width / 2, box.top, width, box.bottom - box.top, TRUE);
}

void SetUpRange(HWND dialog, const Adjustment& a)
{
    int minimum = 0, maximum = 0;
    Range(a, minimum, maximum);
    SendDlgItemMessageW(dialog, a.edit, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(minimum, maximum)), 0);
    SendDlgItemMessageW(dialog, a.spin, UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    SendDlgItemMessageW(dialog, a.slider, TBM_SETRANGE, TRUE,
                        MAKELONG(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
    SendDlgItemMessageW(dialog, a.slider, TBM_SETRANGEMIN, FALSE, minimum);  // the full signed range
    SendDlgItemMessageW(dialog, a.slider, TBM_SETRANGEMAX, TRUE, maximum);
    SendDlgItemMessageW(dialog, a.slider, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageW(dialog, a.slider, TBM_SETPAGESIZE, 0, 1);
    SendDlgItemMessageW(dialog, a.slider, TBM_SETLINESIZE, 0, 1);
    const std::u16string low = wstr::FromAscii(std::to_string(minimum));
    const std::u16string high = u"+" + std::u16string(wstr::FromAscii(std::to_string(maximum)));
    SetDlgItemTextW(dialog, a.minLabel, low.c_str());
    SetDlgItemTextW(dialog, a.maxLabel, high.c_str());
    PlaceCentreLabel(dialog, a, minimum, maximum);
    UDACCEL step{0, 1};
    SendDlgItemMessageW(dialog, a.spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    OEMDEV* settings = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (settings && backup) std::memcpy(backup, settings, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_ColorAdjust_T1");
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    CloseGaps(dialog);
    for (Row row : {kDensity, kBrightness, kContrast}) {
        if (Offered(row)) continue;
        for (int id : kAdjustments[row].ids) {
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
            EnableWindow(GetDlgItem(dialog, id), FALSE);
        }
    }
    for (const Adjustment& a : kAdjustments) SetUpRange(dialog, a);
    if (settings)
        for (const Adjustment& a : kAdjustments) ShowValue(dialog, *settings, a);
    DoConstraints(0, dialog, nullptr, 0, -1);
    Lock(dialog, context);
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    bool changed = false;
    for (const Adjustment& a : kAdjustments) {
        changed |= s->*a.field != d->*a.field;
        s->*a.field = d->*a.field;
    }
    for (const Adjustment& a : kAdjustments) ShowValue(dialog, *s, a);
    if (changed) {
        DoConstraints(0, dialog, nullptr, 0, -1);
        Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    }
    Lock(dialog, context);
}

// The edits the model's type shows, checked in order; the first out of range is reported and
// keeps the dialog open.
void Ok(HWND dialog, PageContext* context)
{
    const bool densityOnly = AdjustmentType() == 2;
    for (Row row : {kDensity, kBrightness, kContrast}) {
        if ((row == kDensity) != densityOnly) continue;
        const Adjustment& a = kAdjustments[row];
        if (TakeTypedValue(dialog, context, a)) continue;
        int minimum = 0, maximum = 0;
        Range(a, minimum, maximum);
        Ui_MsgBoxNum(dialog, 1, 2, a.warning, MB_ICONWARNING, minimum, maximum);
        Mdl_FocusDlgItem(dialog, a.edit);
        return;
    }
    EndDialog(dialog, IDOK);
}

void Cancel(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (s && backup) std::memcpy(s, backup, sizeof *s);
    EndDialog(dialog, IDCANCEL);
}

const Adjustment* ByControl(int id, bool slider)
{
    for (const Adjustment& a : kAdjustments)
        if ((slider ? a.slider : a.edit) == id) return &a;
    return nullptr;
}

}  // namespace

INT_PTR CALLBACK Dlg_ColorAdjustProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    switch (message) {
    case WM_INITDIALOG: Init(dialog, reinterpret_cast<PageContext*>(lParam)); return TRUE;
    case WM_HSCROLL: {
        const Adjustment* a = ByControl(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), true);
        if (!a) return FALSE;
        const LRESULT position = SendDlgItemMessageW(dialog, a->slider, TBM_GETPOS, 0, 0);
        SendDlgItemMessageW(dialog, a->spin, UDM_SETPOS32, 0, position);
        EditChanged(dialog, ContextOf(dialog), *a);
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
        PageContext* context = ContextOf(dialog);
        const WORD id = LOWORD(wParam);
        if (HIWORD(wParam) == EN_CHANGE) {
            const Adjustment* a = ByControl(id, false);
            if (!a) return FALSE;
            EditChanged(dialog, context, *a);
            return TRUE;
        }
        switch (id) {
        case IDOK: Ok(dialog, context); return TRUE;
        case IDCANCEL: Cancel(dialog, context); return TRUE;
        case kDefault: Default(dialog, context); return TRUE;
        case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, kHelpContext); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
