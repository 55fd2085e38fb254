// The two adjustment dialogs of the composite-method page: the copy guard's density and contrast
// (2090) and the pattern string's density (2103). Each value has a track bar, an edit and an
// up-down kept in step; a typed value outside its range is not stored and OK names the range. The
// colour of the method travels in a list that is never shown: a stored colour without a row is
// kept as it is. Each dialog puts back its own copy of the settings on Cancel.
#include <cstring>
#include <span>

#include "cst/cst_display.h"
#include "devmode/devmode_ops.h"
#include "dialog_helpers.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_edit_rules.h"
#include "win/commctrl.h"

using namespace stamp_dialogs;

namespace {

constexpr int kDefault = 1032, kHelp = 9;
constexpr LONG kContrastLow = -2, kContrastHigh = 2;

struct Range {
    LONG low = -1, high = 1;  // until a rule of the description data replaces them
};

// One value with its three controls and its text rows.
struct Slider {
    int track, edit, updown;
};

struct Design {
    int number;
    const char* texts;
    const char* colours;
    int colourLabel, colourList;
    Slider density;
    int lightText, zeroText, darkText;
    const char* lightKey;
    const char* darkKey;
    bool contrast;
    int helpContext;
    const DWORD* helpIds;
    std::span<const int> noRights;
    Range* range;
    OEMDEV* cancelCopy;
};

constexpr Slider kContrast{2100, 2101, 2102};

// clang-format off
const DWORD kGuardHelp[] = {
    2091, 4932, 2092, 4932, 2093, 5810, 2094, 5810, 2095, 5810, 2096, 5810, 2097, 5810, 2098, 5810, 2099, 5820,
    2100, 5820, 2101, 5820, 2102, 5820, 2120, 5820, 2121, 5820, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on
// clang-format off
const DWORD kStringHelp[] = {
    2104, 4972, 2105, 4972, 2106, 5860, 2108, 5860, 2109, 5860, 2110, 5860, 2111, 5860, 2112, 5860, 1069, kNoHelp,
    1032, 9510, 0, 0,
};
// clang-format on
const int kGuardNoRights[] = {2091, 2092, 2093, 2094, 2095, 2096, 2097,    2098,
                              2099, 2100, 2101, 2102, 2120, 2121, kDefault};
const int kStringNoRights[] = {2104, 2105, 2106, 2108, 2109, 2110, 2111, 2112, kDefault};

Range g_guardRange, g_stringRange;
OEMDEV g_guardCancel, g_stringCancel;

const Design kGuard{2090,
                    "Dlg_CPE_CP_ColorSetting",
                    "CPE_CP_Color",
                    2091,
                    2092,
                    {2094, 2095, 2096},
                    2097,
                    2568,
                    2098,
                    "CPE_CP_Density_Light",
                    "CPE_CP_Density_Dark",
                    true,
                    5800,
                    kGuardHelp,
                    kGuardNoRights,
                    &g_guardRange,
                    &g_guardCancel};
const Design kString{2103,
                     "Dlg_CPE_SS_ColorSetting",
                     "CPE_SS_Color",
                     2104,
                     2105,
                     {2108, 2109, 2110},
                     2111,
                     2570,
                     2112,
                     "CPE_SS_Density_Light",
                     "CPE_SS_Density_Dark",
                     false,
                     5850,
                     kStringHelp,
                     kStringNoRights,
                     &g_stringRange,
                     &g_stringCancel};

bool IsGuard(const Design& d) { return d.contrast; }

SHORT Colour(const OEMDEV& s, const Design& d) { return IsGuard(d) ? s.nCPE_CP_Color : s.nCPE_SS_Color; }
SHORT Density(const OEMDEV& s, const Design& d) { return IsGuard(d) ? s.nCPE_CP_Density : s.nCPE_SS_Density; }
void SetColour(OEMDEV& s, const Design& d, LONG value)
{
    if (IsGuard(d)) s.nCPE_CP_Color = static_cast<SHORT>(value);
    else s.nCPE_SS_Color = static_cast<SHORT>(value);
}
void SetDensity(OEMDEV& s, const Design& d, LONG value)
{
    if (IsGuard(d)) s.nCPE_CP_Density = static_cast<SHORT>(value);
    else s.nCPE_SS_Density = static_cast<SHORT>(value);
}

void SetUpSlider(HWND dialog, const Slider& slider, LONG low, LONG high)
{
    SendDlgItemMessageW(dialog, slider.edit, EM_LIMITTEXT, 2, 0);
    if (SendDlgItemMessageW(dialog, slider.updown, UDM_GETBASE, 0, 0) != 10)
        SendDlgItemMessageW(dialog, slider.updown, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(dialog, slider.updown, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    SendDlgItemMessageW(dialog, slider.track, TBM_SETRANGEMIN, FALSE, low);
    SendDlgItemMessageW(dialog, slider.track, TBM_SETRANGEMAX, TRUE, high);
}

// A value shown: its edit (which moves the track bar through the edit's notice) and the up-down.
void ShowSlider(HWND dialog, const Slider& slider, LONG value)
{
    WCHAR text[16] = {};
    Txt_Format(text, std::size(text), u"%d", {TextFormatArg::Number(value)});
    SetDlgItemTextW(dialog, slider.edit, text);
    SendDlgItemMessageW(dialog, slider.updown, UDM_SETPOS32, 0, value);
}

// The typed value when it is a number within the range.
bool TypedValue(HWND dialog, int edit, LONG low, LONG high, LONG* value)
{
    long typed = 0;
    if (!ReadNumber(dialog, edit, &typed) || typed < low || typed > high) return false;
    *value = static_cast<LONG>(typed);
    return true;
}

void Lock(HWND dialog, PageContext* context, const Design& d)
{
    Page_DisableWithoutRights(dialog, context, d.noRights);
    WCHAR name[MAX_PATH] = {};
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_GetPrinterName(printer, name, MAX_PATH);
    if (Mdl_IsMonoDriver(printer, name))
        for (int id : {d.colourLabel, d.colourList}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void ShowValues(HWND dialog, PageContext* context, const Design& d)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    Page_SelectComboItem(dialog, d.colourList, Colour(s, d));
    ShowSlider(dialog, d.density, Density(s, d));
    if (d.contrast) ShowSlider(dialog, kContrast, s.nCPE_CP_Contrast);
}

void Open(HWND dialog, PageContext* context, const Design& d)
{
    Ui_ShowDialogTexts(dialog, d.texts);
    Cst_CreateStopIconTooltips(dialog);
    *d.cancelCopy = *Mdl_GetOEMDev(context);
    Page_FillCombo(dialog, d.colourList, List(d.colours));
    if (const EditRule* rule = Ui_FindEditRule(d.density.edit)) {
        d.range->low = rule->minValue;
        d.range->high = rule->maxValue;
    }
    SetUpSlider(dialog, d.density, d.range->low, d.range->high);
    const DlgDispStringRow* table = Ui_DlgTextTable(d.texts);
    Mdl_SetDlgItemNumber(dialog, nullptr, d.lightKey, static_cast<int>(std::strlen(d.lightKey)) + 1, table,
                         d.range->low, d.lightText, TRUE);
    Mdl_SetDlgItemNumber(dialog, nullptr, d.darkKey, static_cast<int>(std::strlen(d.darkKey)) + 1, table, d.range->high,
                         d.darkText, FALSE);
    Mdl_AlignSliderZeroLabel(dialog, nullptr, d.density.track, d.zeroText);
    if (d.contrast) SetUpSlider(dialog, kContrast, kContrastLow, kContrastHigh);
    ShowValues(dialog, context, d);
    Lock(dialog, context, d);
    for (int id : {d.colourLabel, d.colourList}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

// The edit of a value changed: filtered, then stored with its track bar when it is in range.
void EditChanged(HWND dialog, PageContext* context, const Design& d, bool contrast)
{
    const Slider& slider = contrast ? kContrast : d.density;
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, slider.edit, text, 64);
    Ui_FilterNumericText(dialog, slider.edit, text, TRUE, FALSE);
    const LONG low = contrast ? kContrastLow : d.range->low, high = contrast ? kContrastHigh : d.range->high;
    LONG value = 0;
    if (!TypedValue(dialog, slider.edit, low, high, &value)) return;
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (contrast) s.nCPE_CP_Contrast = static_cast<SHORT>(value);
    else SetDensity(s, d, value);
    SendDlgItemMessageW(dialog, slider.track, TBM_SETPOS, TRUE, value);
}

bool Command(HWND dialog, PageContext* context, const Design& d, WORD id, WORD code)
{
    if (code == EN_CHANGE) {
        if (id == d.density.edit) EditChanged(dialog, context, d, false);
        else if (d.contrast && id == kContrast.edit) EditChanged(dialog, context, d, true);
        else return false;
        return true;
    }
    if (code != BN_CLICKED) return false;
    OEMDEV& s = *Mdl_GetOEMDev(context);
    switch (id) {
    case IDOK: {
        // The colour list is never shown: without a selection the stored colour stays, and the
        // focus is never sent to the hidden list.
        if (const auto* row = reinterpret_cast<const OptionListItem*>(Page_SelectedComboRecord(dialog, d.colourList)))
            SetColour(s, d, row->id);
        LONG value = 0;
        if (!TypedValue(dialog, d.density.edit, d.range->low, d.range->high, &value)) {
            WCHAR text[8] = {};
            Ui_GetMessageStr(94, text, 8);
            if (text[0]) Ui_MsgBoxNum(dialog, 1, 2, 94, MB_ICONWARNING, d.range->low, d.range->high);
            Mdl_FocusDlgItem(dialog, d.density.edit);
            return true;
        }
        if (d.contrast && !TypedValue(dialog, kContrast.edit, kContrastLow, kContrastHigh, &value)) {
            WCHAR text[8] = {};
            Ui_GetMessageStr(95, text, 8);
            if (text[0]) Ui_MsgBoxNum(dialog, 1, 2, 95, MB_ICONWARNING, kContrastLow, kContrastHigh);
            Mdl_FocusDlgItem(dialog, kContrast.edit);
            return true;
        }
        EndDialog(dialog, IDOK);
        return true;
    }
    case IDCANCEL:
        s = *d.cancelCopy;
        EndDialog(dialog, IDCANCEL);
        return true;
    case kDefault:
        Mdl_FocusDlgItem(dialog, kDefault);
        if (const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context)) {
            SetColour(s, d, Colour(*defaults, d));
            SetDensity(s, d, Density(*defaults, d));
            if (d.contrast) s.nCPE_CP_Contrast = defaults->nCPE_CP_Contrast;
        }
        ShowValues(dialog, context, d);
        Lock(dialog, context, d);
        return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, static_cast<ULONG_PTR>(d.helpContext)); return true;
    default: return false;
    }
}

BOOL DrawColour(HWND, const Design& d, const DRAWITEMSTRUCT* item)
{
    static const int kChips[] = {1068, 1072, 1070, 1067, 1073, 1071, 1069};
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && item->itemData &&
        item->itemData != static_cast<ULONG_PTR>(CB_ERR)) {
        Ui_FillItemBackground(item);
        const auto* row = reinterpret_cast<const OptionListItem*>(item->itemData);
        if (!IsGuard(d) && row->flagged) Mdl_DrawIconTextItem(item, row->icon ? row->icon : 32515, row->name);
        else
            Mdl_DrawStripBitmapItem(item, row->id >= 1 && row->id <= 7 ? kChips[row->id - 1] : 1068, 1063, 0, row->name,
                                    16, 16);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

INT_PTR Procedure(const Design& d, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(d.number, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Open(dialog, context, d);
        return TRUE;
    case WM_HSCROLL: {
        if (!Mdl_GetOEMDev(context)) return FALSE;
        const int from = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        const Slider* slider = from == d.density.track                 ? &d.density
                               : d.contrast && from == kContrast.track ? &kContrast
                                                                       : nullptr;
        if (!slider) return FALSE;
        const LRESULT position = SendDlgItemMessageW(dialog, slider->track, TBM_GETPOS, 0, 0);
        SendDlgItemMessageW(dialog, slider->updown, UDM_SETPOS32, 0, position);
        EditChanged(dialog, context, d, slider == &kContrast);
        return TRUE;
    }
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            item && item->CtlID == static_cast<UINT>(d.colourList)) {
            item->itemHeight = 20;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(d.colourList)) return FALSE;
        return DrawColour(dialog, d, item);
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(d.helpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(d.helpIds));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return Command(dialog, context, d, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Stamp_CpDensityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Procedure(kGuard, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK Stamp_SsDensityProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Procedure(kString, dialog, message, wParam, lParam);
}
