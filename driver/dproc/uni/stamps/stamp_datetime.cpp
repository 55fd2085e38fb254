// The "Date / Time / Page Edit" dialog of the Stamp/Composition page: the date stamp (its format
// through the format dialog, pages, colour and position) and the page numbers (start page, start
// number or, with the model's second page-number type, the page-number start dialog, cover sheets
// or pages to skip, colour and position). Template 2055 for the model's first dialog type, 191
// for the others. It works on the sheet's settings and puts back the copy taken at its start on
// Cancel. The colour lists are never shown: a stored colour without a row stays as it is.
#include <cstring>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"

using namespace stamp_dialogs;

namespace {

constexpr int kFullTemplate = 2055, kShortTemplate = 191, kFormatTemplate = 2083, kStartTemplate = 2551;
// The page's date stamp and page-number check boxes, whose rules the dialog's boxes follow.
constexpr WORD kPageDateTime = 2113, kPageNumber = 2114;

enum Control : int {
    kDateGroup = 1703,
    kDate = 2237,
    kFormatLabel = 2058,
    kFormatSample = 2059,
    kDateEdit = 2060,
    kDatePagesLabel = 1041,
    kDatePages = 2238,
    kDateColourLabel = 2063,
    kDateColour = 2064,
    kDatePositionLabel = 2065,
    kDatePosition = 2066,
    kPageGroup = 1704,
    kPage = 2239,
    kStartPageLabel = 1604,
    kStartPage = 2240,
    kStartPageUpDown = 1376,
    kStartPageRange = 1390,
    kStartNumLabel = 1606,
    kStartNum = 2241,
    kStartNumUpDown = 1378,
    kStartNumRange = 1392,
    kSampleLabel = 2548,
    kSample = 2549,
    kStartButton = 2550,
    kCover = 2077,
    kCoverList = 1051,
    kPageColourLabel = 2079,
    kPageColour = 2080,
    kPagePositionLabel = 2081,
    kPagePosition = 2082,
    kDefault = 1032,
    kHelp = 9,
};

// clang-format off
const DWORD kHelpIds[] = {
    2237, 4410, 2058, 4420, 2060, 4430, 1041, 4440, 2238, 4440, 2063, 4450, 2064, 4450, 2065, 4460, 2066, 4460,
    2239, 4500, 1604, 4510, 2240, 4510, 1376, 4510, 1390, 4510, 1606, 4520, 2241, 4520, 1378, 4520, 1392, 4520,
    2548, 4521, 2549, 4521, 2550, 4522, 2077, 4530, 1051, 4530, 2573, 4530, 2079, 4540, 2080, 4540, 2081, 4550,
    2082, 4550, 1032, 9510, 1703, kNoHelp, 1704, kNoHelp, 0, 0,
};
// clang-format on
const int kNoRights[] = {kDateGroup,
                         kDate,
                         kFormatLabel,
                         kFormatSample,
                         kDatePagesLabel,
                         kDatePages,
                         kDateColourLabel,
                         kDateColour,
                         kDatePositionLabel,
                         kDatePosition,
                         kPageGroup,
                         kPage,
                         kStartPageLabel,
                         kStartPage,
                         kStartPageUpDown,
                         kStartPageRange,
                         kStartNumLabel,
                         kStartNum,
                         kStartNumUpDown,
                         kStartNumRange,
                         kCover,
                         kCoverList,
                         kPageColourLabel,
                         kPageColour,
                         kPagePositionLabel,
                         kPagePosition,
                         kDefault};
// Colour swatches by colour id 1 to 7.
const int kSwatches[] = {1068, 1072, 1070, 1067, 1073, 1071, 1069};
constexpr int kSwatchMask = 1063, kPositionStrip = 1064, kPositionMask = 1065;

struct Range {
    LONG low, high;
};

const ModelRecord* Model() { return Ui_Model(); }
LONG DialogType()
{
    const ModelRecord* m = Model();
    return m && m->DateTimePage_DlgType ? m->DateTimePage_DlgType : 1;
}
bool Full() { return DialogType() == 1; }
int Number() { return Full() ? kFullTemplate : kShortTemplate; }
bool PageNumberType2()
{
    const ModelRecord* m = Model();
    return m && m->PageNumberType == 2;
}
// The start number is edited here unless the page-number start dialog owns it.
bool StartNumberHere() { return !PageNumberType2() || DialogType() == 2; }
Range Ranges() { return DialogType() == 2 ? Range{1, 9999} : Range{1, 99999}; }

void SetCheck(HWND dialog, int id, LONG value) { CheckDlgButton(dialog, id, value ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void SetNumber(HWND dialog, int id, LONG value) { SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE); }

void HideControls(HWND dialog, std::initializer_list<int> ids)
{
    for (int id : ids) {
        Mdl_ShowDlgItem(dialog, id, FALSE);
        EnableWindow(GetDlgItem(dialog, id), FALSE);
    }
}

void ShowSettings(HWND dialog, const DateTimePageNumber& d, bool withStartNumber)
{
    SetCheck(dialog, kDate, d.bDateTime);
    SetCheck(dialog, kPage, d.bPageNo);
    Page_SelectComboItem(dialog, kDatePages, d.nDT_PagetoPrint);
    Page_SelectComboItem(dialog, kDateColour, d.nDT_Color);
    Page_SelectComboItem(dialog, kDatePosition, d.nDT_Position);
    Page_SelectComboItem(dialog, kCoverList, d.nPN_PrintCover);
    Page_SelectComboItem(dialog, kPageColour, d.nPN_PrintNumColor);
    Page_SelectComboItem(dialog, kPagePosition, d.nPN_PrintNumPos);
    SetNumber(dialog, kStartPage, d.nPN_StartPage);
    if (withStartNumber) SetNumber(dialog, kStartNum, d.nPN_StartNum);
    if (GetDlgItem(dialog, kCover)) SetCheck(dialog, kCover, d.bPN_PrintCoverCK);
}

void ShowSample(HWND dialog, PageContext* context)
{
    if (Full() && PageNumberType2()) Mdl_ShowPageNumberText(dialog, context, kSample);
}

void Enable(HWND dialog, int id, bool condition, std::initializer_list<int> followers = {})
{
    if (!GetDlgItem(dialog, id)) return;
    Cst_EnableUnlessLocked(dialog, Number(), id, Cst_ControlTable(), condition ? TRUE : FALSE);
    const BOOL enabled = IsWindowEnabled(GetDlgItem(dialog, id));
    for (int follower : followers) Mdl_EnableIfVisible(GetDlgItem(dialog, follower), enabled);
}

void Update(HWND dialog, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    const DateTimePageNumber& d = s.DateTimePageNo;
    const bool full = Full();
    if (full) {
        WCHAR sample[2 * kOptionNameChars + 2] = {};
        bool complete = false;
        Stamp_FormatSampleText(s.DPE_DateTime.wDateFormat, s.DPE_DateTime.bTimeFormat != 0, s.DPE_DateTime.wTimeFormat,
                               sample, std::size(sample), &complete);
        if (complete) SetDlgItemTextW(dialog, kFormatSample, sample);
        Enable(dialog, kFormatSample, d.bDateTime, {kFormatLabel});
        Enable(dialog, kDateEdit, d.bDateTime);
        Enable(dialog, kDateColour, d.bDateTime, {kDateColourLabel});
        Enable(dialog, kDatePosition, d.bDateTime, {kDatePositionLabel});
    }
    Enable(dialog, kDatePages, d.bDateTime, {kDatePagesLabel});
    Enable(dialog, kStartPage, d.bPageNo, {kStartPageLabel, kStartPageUpDown, kStartPageRange});
    if (!full || !PageNumberType2())
        Enable(dialog, kStartNum, d.bPageNo, {kStartNumLabel, kStartNumUpDown, kStartNumRange});
    else Enable(dialog, kSample, d.bPageNo, {kSampleLabel, kStartButton});
    if (full) {
        Enable(dialog, kPageColour, d.bPageNo, {kPageColourLabel});
        Enable(dialog, kPagePosition, d.bPageNo, {kPagePositionLabel});
    }
    if (GetDlgItem(dialog, kCover)) Enable(dialog, kCover, d.bPageNo);
    const bool coverOn = GetDlgItem(dialog, kCover) ? IsWindowEnabled(GetDlgItem(dialog, kCover)) != 0 : d.bPageNo != 0;
    Mdl_EnableIfVisible(GetDlgItem(dialog, kCoverList), coverOn && (!full || Checked(dialog, kCover)));
    Page_DisableWithoutRights(dialog, context, kNoRights);
}

// With page numbers off, a start page or start number outside its range is replaced by the
// default value (the fields are not in use, and they must not stop OK). True when one was.
bool ReplaceOutOfRange(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (s.DateTimePageNo.bPageNo || !defaults) return false;
    const Range range = Ranges();
    bool replaced = false;
    long typed = 0;
    if (!ReadNumber(dialog, kStartPage, &typed) || typed < range.low || typed > range.high) {
        s.DateTimePageNo.nPN_StartPage = defaults->DateTimePageNo.nPN_StartPage;
        SetNumber(dialog, kStartPage, s.DateTimePageNo.nPN_StartPage);
        replaced = true;
    }
    if (StartNumberHere() && (!ReadNumber(dialog, kStartNum, &typed) || typed < range.low || typed > range.high)) {
        s.DateTimePageNo.nPN_StartNum = defaults->DateTimePageNo.nPN_StartNum;
        SetNumber(dialog, kStartNum, s.DateTimePageNo.nPN_StartNum);
        replaced = true;
    }
    if (replaced) {
        DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
        Cst_DispHint(dialog, context, Number(), 1);
        Es_MarkSettingsUntitled(dialog, &s);
    }
    return replaced;
}

// A list's row id into a 16-bit field; false, with the focus on the list, without a selection. A
// hidden list without a selection keeps the field.
bool TakeList(HWND dialog, int list, SHORT* field)
{
    LONG id = 0;
    if (SelectedId(dialog, list, &id)) {
        *field = static_cast<SHORT>(id);
        return true;
    }
    if (!Page_Shown(dialog, list)) return true;
    Mdl_FocusDlgItem(dialog, list);
    return false;
}

// A start field at OK: FALSE after the range message with the focus on the field.
bool TakeStart(HWND dialog, int edit, int message, LONG* field)
{
    const Range range = Ranges();
    long typed = 0;
    if (!ReadNumber(dialog, edit, &typed) || typed < range.low || typed > range.high) {
        Ui_MsgBoxNum(dialog, 1, 2, message, MB_ICONWARNING, range.low, range.high);
        Mdl_FocusDlgItem(dialog, edit);
        return false;
    }
    *field = static_cast<LONG>(typed);
    return true;
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DateTimePageNumber& d = s.DateTimePageNo;
    const bool full = Full();
    d.bDateTime = Checked(dialog, kDate) ? 1 : 0;
    SHORT value = d.nDT_PagetoPrint;
    if (!TakeList(dialog, kDatePages, &value)) return;
    d.nDT_PagetoPrint = value;
    if (full) {
        value = d.nDT_Color;
        if (!TakeList(dialog, kDateColour, &value)) return;
        d.nDT_Color = value;
        value = d.nDT_Position;
        if (!TakeList(dialog, kDatePosition, &value)) return;
        d.nDT_Position = value;
    }
    d.bPageNo = Checked(dialog, kPage) ? 1 : 0;
    ReplaceOutOfRange(dialog, context);
    LONG number = d.nPN_StartPage;
    if (!TakeStart(dialog, kStartPage, 97, &number)) return;
    d.nPN_StartPage = number;
    if (StartNumberHere()) {
        number = d.nPN_StartNum;
        if (!TakeStart(dialog, kStartNum, 98, &number)) return;
        d.nPN_StartNum = number;
    }
    d.bPN_PrintCoverCK = GetDlgItem(dialog, kCover) && Checked(dialog, kCover) ? 1 : 0;
    value = d.nPN_PrintCover;
    if (!TakeList(dialog, kCoverList, &value)) return;
    d.nPN_PrintCover = value;
    if (full) {
        value = d.nPN_PrintNumColor;
        if (!TakeList(dialog, kPageColour, &value)) return;
        d.nPN_PrintNumColor = value;
        value = d.nPN_PrintNumPos;
        if (!TakeList(dialog, kPagePosition, &value)) return;
        d.nPN_PrintNumPos = value;
    }
    EndDialog(dialog, IDOK);
}

void Default(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (defaults) {
        DateTimePageNumber& d = s.DateTimePageNo;
        const DateTimePageNumber& from = defaults->DateTimePageNo;
        d.bDateTime = from.bDateTime;
        d.nDT_PagetoPrint = from.nDT_PagetoPrint;
        d.nDT_Color = from.nDT_Color;
        d.nDT_Position = from.nDT_Position;
        d.bPageNo = from.bPageNo;
        d.nPN_StartPage = from.nPN_StartPage;
        if (StartNumberHere()) d.nPN_StartNum = from.nPN_StartNum;
        d.bPN_PrintCoverCK = from.bPN_PrintCoverCK;
        d.nPN_PrintCover = from.nPN_PrintCover;
        d.nPN_PrintNumColor = from.nPN_PrintNumColor;
        d.nPN_PrintNumPos = from.nPN_PrintNumPos;
    }
    ShowSettings(dialog, s.DateTimePageNo, StartNumberHere());
    ShowSample(dialog, context);
    Update(dialog, context);
}

// A check box of the dialog changed: stored and tested by the rule of the page's box.
void ChangeCheck(HWND dialog, int id, WORD pageControl, BYTE& field)
{
    const BYTE old = field;
    field = Checked(dialog, id) ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), pageControl, -1))) {
        field = old;
        SetCheck(dialog, id, old);
    }
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DateTimePageNumber& d = s.DateTimePageNo;
    if (code == CBN_SELENDOK && (id == kDateColour || id == kPageColour)) {
        LONG chosen = 0;
        if (SelectedId(dialog, id, &chosen)) {
            const SHORT old = id == kDateColour ? d.nDT_Color : d.nPN_PrintNumColor;
            (id == kDateColour ? d.nDT_Color : d.nPN_PrintNumColor) = static_cast<SHORT>(chosen);
            if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), id, -1))) {
                (id == kDateColour ? d.nDT_Color : d.nPN_PrintNumColor) = old;
                Page_SelectComboItem(dialog, id, old);
            }
        }
        Update(dialog, context);
        return true;
    }
    if (code == EN_CHANGE && (id == kStartPage || id == kStartNum)) {
        WCHAR text[65] = {};
        GetDlgItemTextW(dialog, id, text, 65);
        Ui_FilterNumericText(dialog, id, text, FALSE, FALSE);
        const Range range = Ranges();
        long typed = 0;
        const bool used = id == kStartPage || StartNumberHere();
        if (used && ReadNumber(dialog, id, &typed) && typed >= range.low && typed <= range.high) {
            const LONG old = id == kStartPage ? d.nPN_StartPage : d.nPN_StartNum;
            (id == kStartPage ? d.nPN_StartPage : d.nPN_StartNum) = static_cast<LONG>(typed);
            if (TypedNumberRefused(dialog, context, id)) {
                (id == kStartPage ? d.nPN_StartPage : d.nPN_StartNum) = old;
                SetNumber(dialog, id, old);
            }
        }
        Update(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kDate: {
        BYTE field = d.bDateTime;
        ChangeCheck(dialog, kDate, kPageDateTime, field);
        d.bDateTime = field;
        break;
    }
    case kPage: {
        d.bPageNo = Checked(dialog, kPage) ? 1 : 0;
        ReplaceOutOfRange(dialog, context);
        const BYTE old = d.bPageNo ? 0 : 1;
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kPageNumber, -1))) {
            d.bPageNo = old;
            SetCheck(dialog, kPage, old);
        }
        break;
    }
    case kCover: {
        SHORT value = d.nPN_PrintCover;
        LONG chosen = 0;
        if (SelectedId(dialog, kCoverList, &chosen)) value = static_cast<SHORT>(chosen);
        d.nPN_PrintCover = value;
        break;
    }
    case kDateEdit:
        Stamp_SetDateTimeFormatCaller(context, kDateTimeCallerDateStamp);
        if (MyDialogBox(Ui_DialogLibrary(), dialog, kFormatTemplate, Stamp_DateTimeFormatProc,
                        reinterpret_cast<LPARAM>(context)) != IDOK)
            return true;
        break;
    case kStartButton: {
        const Range range = Ranges();
        Stamp_SetPageNumStartRange(range.low, range.high);
        if (MyDialogBox(Ui_DialogLibrary(), dialog, kStartTemplate, Stamp_PageNumStartNumProc,
                        reinterpret_cast<LPARAM>(context)) != IDOK)
            return true;
        DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
        SetNumber(dialog, kStartPage, d.nPN_StartPage);
        ShowSample(dialog, context);
        break;
    }
    case IDOK: Ok(dialog, context); return true;
    case IDCANCEL:
        if (const OEMDEV* backup = Mdl_GetOEMDevBackup(context)) s = *backup;
        EndDialog(dialog, IDCANCEL);
        return true;
    case kDefault: Default(dialog, context); return true;
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 4400); return true;
    default: return false;
    }
    Update(dialog, context);
    return true;
}

void Init(HWND dialog, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const bool full = Full();
    Ui_ShowDialogTexts(dialog, "Dlg_DateTimePageEdit");
    MakeTooltip(dialog);
    DoConstraints(0, dialog, nullptr, 0, -1);
    Cst_DispHint(dialog, context, Number(), 1);
    if (OEMDEV* backup = Mdl_GetOEMDevBackup(context)) *backup = s;
    const Range range = Ranges();
    for (auto [edit, upDown] : {std::pair{kStartPage, kStartPageUpDown}, std::pair{kStartNum, kStartNumUpDown}}) {
        SendDlgItemMessageW(dialog, edit, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigitsLong(0, range.high)), 0);
        SendDlgItemMessageW(dialog, upDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, upDown, UDM_SETRANGE32, static_cast<WPARAM>(range.low), range.high);
    }
    Page_FillCombo(dialog, kDatePages, List("DPE_DateTimePagetoPrint"));
    Page_FillCombo(dialog, kDateColour, List("DPE_DateTimeColor"));
    Page_FillCombo(dialog, kDatePosition, List("DPE_DateTimePosition"));
    Page_FillCombo(dialog, kCoverList, List(full ? "DPE_PageNumPrintCover" : "DPE_PageNumSkipPages"));
    Page_FillCombo(dialog, kPageColour, List("DPE_PageNumColor"));
    Page_FillCombo(dialog, kPagePosition, List("DPE_PageNumPosition"));
    for (int combo : {kDatePages, kDateColour, kDatePosition, kCoverList, kPageColour, kPagePosition})
        Ui_FitDroppedWidth(GetDlgItem(dialog, combo));
    ShowSettings(dialog, s.DateTimePageNo, true);
    ShowSample(dialog, context);
    Update(dialog, context);
    if (full) {
        if (PageNumberType2()) HideControls(dialog, {kStartNumLabel, kStartNum, kStartNumUpDown, kStartNumRange});
        else HideControls(dialog, {kSampleLabel, kSample, kStartButton});
        HideControls(dialog, {kDateColourLabel, kDateColour, kPageColourLabel, kPageColour});
    }
}

BOOL DrawItem(HWND dialog, const DRAWITEMSTRUCT* item)
{
    const int id = static_cast<int>(item->CtlID);
    if (id == kDateColour || id == kPageColour || id == kDatePosition || id == kPagePosition) {
        if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) &&
            item->itemData && item->itemData != static_cast<ULONG_PTR>(CB_ERR)) {
            Ui_FillItemBackground(item);
            const auto* row = reinterpret_cast<const OptionListItem*>(item->itemData);
            if (row->flagged && row->icon) Mdl_DrawIconTextItem(item, row->icon, row->name);
            else if (id == kDatePosition || id == kPagePosition) {
                if (row->id >= 1 && row->id <= 9)
                    Mdl_DrawStripBitmapItem(item, kPositionStrip, kPositionMask, row->id * 2 - 2, row->name, 32, 32);
            } else if (row->id >= 1 && row->id <= 7) {
                Mdl_DrawStripBitmapItem(item, kSwatches[row->id - 1], kSwatchMask, 0, row->name, 16, 16);
            }
        }
        if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
            Ui_DrawItemFocus(item);
        return TRUE;
    }
    if (id == 2195 || id == 2196 || id == 2236) {
        Cst_ReqDrawStopInfoIcon(dialog, id, item, Cst_StopIcons());
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK Stamp_DateTimePageEditProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(Number(), dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        if (!Mdl_GetOEMDev(context)) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Init(dialog, context);
        return TRUE;
    case WM_DESTROY: DestroyTooltip(dialog); return FALSE;
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)) {
            const int id = static_cast<int>(item->CtlID);
            if (id == kDateColour || id == kPageColour) item->itemHeight = 20;
            else if (id == kDatePosition || id == kPagePosition) item->itemHeight = 32;
            else return FALSE;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item ? DrawItem(dialog, item) : FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
