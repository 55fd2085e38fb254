// The two pages of the copy-protection editor: the print items (what is printed, in which size and
// angle) and the composite method (the copy guard or the pattern string and their look). Both are
// modeless child dialogs of the editor that change the sheet's settings directly, test each change
// with the constraint engine and answer the editor's leave and show messages. Models of the second
// copy-protection type get a composite page that holds only the copy guard's effect.
#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/devmode_ops.h"
#include "dialog_helpers.h"
#include "model.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

using namespace stamp_dialogs;

namespace {

constexpr int kDefault = 1032, kRefresh = 2581;
// One mask serves the three colour chips that DrawColourItem picks, so their bitmaps have to share
// one outline.
const int kSwatchMask = 1063;

// Returns 0 when there is no model record. Zero is neither 1 nor 2, so such a model gets page 2145
// with no print-item control hidden for type 2, but FullPage() is false for it.
LONG CopyProtectType()
{
    const ModelRecord* m = Ui_Model();
    return m ? m->CopyProtect_DlgType : 0;
}

// The constraint tooltip of the page that opened the editor: page -> editor -> its owner.
HWND OpenerTooltip(HWND page)
{
    // A page is a child of the editor, so GetParent gives the editor, while the window that opened
    // the editor is its owner and has to be asked for with GW_OWNER. A missing link yields null,
    // which the callers hand on to DoConstraints as it is.
    HWND editor = GetParent(page);
    HWND opener = editor ? GetWindow(editor, GW_OWNER) : nullptr;
    return opener ? Page_Tooltip(opener) : nullptr;
}

// Hiding alone would leave a control enabled, so both states are set. Ids that the page's template
// does not hold are skipped, which lets one list serve several templates.
void HideAndDisable(HWND page, std::initializer_list<int> ids)
{
    for (int id : ids)
        if (HWND control = GetDlgItem(page, id)) {
            ShowWindow(control, SW_HIDE);
            EnableWindow(control, FALSE);
        }
}

// Disabling is unconditional, but enabling goes through Mdl_EnableIfVisible. A plain
// EnableWindow(TRUE) here would undo half of HideAndDisable at the next UpdateControls, which runs
// after each click and choice.
void EnableIfShown(HWND page, int id, bool enable)
{
    HWND control = GetDlgItem(page, id);
    if (!control) return;
    if (enable) Mdl_EnableIfVisible(control, TRUE);
    else EnableWindow(control, FALSE);
}

void FocusFirst(HWND page, int id)
{
    if (GetDlgItem(page, id)) Mdl_FocusDlgItem(page, id);
}

// Background, picture and name of an owner-drawn option row, then the focus rectangle.
template <typename DrawRow>
BOOL DrawRowItem(const DRAWITEMSTRUCT* item, DrawRow drawRow)
{
    // Windows sends item -1 for an empty list or a combo box without a selection, and then there
    // is no row to draw. The item data is used as a pointer, so both null and CB_ERR (all bits
    // set) must be ruled out before the cast below.
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && item->itemData &&
        item->itemData != static_cast<ULONG_PTR>(CB_ERR)) {
        Ui_FillItemBackground(item);
        drawRow(*reinterpret_cast<const OptionListItem*>(item->itemData));
    }
    // The focus mark comes after the row's background and picture, which would otherwise paint
    // over it. It is also drawn when only the focus moved, in which case the row itself is left
    // untouched.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

// A colour chip and the name; a row the constraint engine marked shows its icon when `marks`.
BOOL DrawColourItem(const DRAWITEMSTRUCT* item, bool marks)
{
    // A marked row returns early and so loses its chip: the icon takes the chip's place. A row
    // without an icon of its own uses 32515.
    return DrawRowItem(item, [&](const OptionListItem& row) {
        if (marks && row.flagged) {
            Mdl_DrawIconTextItem(item, row.icon ? row.icon : 32515, row.name);
            return;
        }
        // Only the ids 1, 6 and 7 have a chip. For example, id 6 draws bitmap 1071, while id 2
        // gives 0 and the row is drawn as text without a picture.
        const int chip = row.id == 1 ? 1068 : row.id == 6 ? 1071 : row.id == 7 ? 1069 : 0;
        if (chip) Mdl_DrawStripBitmapItem(item, chip, kSwatchMask, 0, row.name, 16, 16);
        else Mdl_DrawIconTextItem(item, 0, row.name);
    });
}

// The strip holds 32 by 32 pictures side by side, and `index` turns a row's id into its place in
// the strip. The row heights set by the pages have to stay at 32 to fit them.
BOOL DrawStripItem(const DRAWITEMSTRUCT* item, int image, int mask, int (*index)(LONG))
{
    return DrawRowItem(item, [&](const OptionListItem& row) {
        Mdl_DrawStripBitmapItem(item, image, mask, index(row.id), row.name, 32, 32);
    });
}

// Limits the index to the first two pictures of a strip: ids 0 and 1 map to themselves, and an id
// such as 5 falls back to picture 0.
int IdOrZero(LONG id) { return id == 0 || id == 1 ? static_cast<int>(id) : 0; }
// The strip's order differs from the ids: id 0 takes picture 2, id 1 takes picture 1, and other
// ids take picture 0.
int AnglePicture(LONG id) { return id == 0 ? 2 : id == 1 ? 1 : 0; }

// The table is a list of pairs, control id then help id, closed by two zeros. WM_HELP carries the
// control inside the HELPINFO structure in lParam, whereas WM_CONTEXTMENU passes the window handle
// directly in wParam.
void ShowHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD* table)
{
    if (message == WM_HELP) {
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(table));
    } else {
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(table));
    }
}

// A dialog procedure's return value only says whether the message was handled, so the real answer
// travels in DWLP_MSGRESULT. Leave uses 1 to keep the page and 0 to let it go.
LRESULT Answer(HWND page, LONG_PTR result)
{
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}

// ---- The print-items page (2126) ----

namespace items {

constexpr int kNumber = 2126;
enum Control : int {
    kGroup = 2127,
    kString = 2128,
    kDateTime = 2130,
    kFormatLabel = 2131,
    kFormat = 2132,
    kFormatEdit = 2133,
    kSerial = 2134,
    kDistribution = 2135,
    kStopIcon = 2230,
    kStartLabel = 2136,
    kStart = 2137,
    kStartEdit = 2138,
    kJob = 2139,
    kTextGroup = 2140,
    kSizeLabel = 2141,
    kSize = 2142,
    kAngleLabel = 2143,
    kAngle = 2144,
};
// clang-format off
const DWORD kHelpIds[] = {
    2127, 4720, 2128, 4730, 2129, 4730, 2130, 4740, 2131, 4750, 2132, 4750, 2133, 4760, 2134, 4770, 2135, 4780,
    2136, 4790, 2137, 4790, 2138, 4800, 2139, 4810, 2140, 4820, 2141, 4830, 2142, 4830, 2143, 4840, 2144, 4840,
    1032, 9510, 2581, 4850, 0, 0,
};
// clang-format on
const int kNoRights[] = {2127, 2128, 2129, 2130, 2131, 2132, 2134, 2135,     2136,
                         2137, 2139, 2140, 2141, 2142, 2143, 2144, kRefresh, kDefault};
// Each id listed here needs a case in Setting, because ShowValues, BoxClicked and Leave
// dereference its result without a null check.
const int kBoxes[] = {kString, kDateTime, kSerial, kDistribution, kJob};

// The setting a print-item box shows.
BYTE* Setting(OEMDEV& s, int box)
{
    switch (box) {
    case kString: return &s.bStamp;
    case kDateTime: return &s.bTimeDate;
    case kSerial: return &s.bSerialNo;
    case kDistribution: return &s.bDistributionNumber;
    case kJob: return &s.bJobNumber;
    default: return nullptr;
    }
}

void ShowDateTimeFormat(HWND page, const OEMDEV& s)
{
    WCHAR text[64] = {};
    bool complete = false;
    const DateTimeFormat format = s.CP_DateTime;
    Stamp_FormatSampleText(format.wDateFormat, format.bTimeFormat, format.wTimeFormat, text, std::size(text),
                           &complete);
    // When no complete sample can be made, the text already in the field stays instead of being
    // replaced by a partial one.
    if (!complete) return;
    SetDlgItemTextW(page, kFormat, text);
}

void ShowStartNumber(HWND page, const OEMDEV& s)
{
    WCHAR text[24] = {};
    // The start number 12 appears as "12" when bDigit is set and as "00000012" when it is not.
    Txt_Format(text, std::size(text), s.bDigit ? u"%d" : u"%08d",
               {TextFormatArg::Number(static_cast<LONG>(s.dwStartNumber))});
    SetDlgItemTextW(page, kStart, text);
}

// Brings the enabled state of the dependent controls in line with the settings, not with the check
// boxes. It therefore has to run after a change was stored or taken back, and each handler ends
// with it.
void UpdateControls(HWND page, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    EnableIfShown(page, kStringCombo, s.bStamp != 0);
    for (int id : {kFormatLabel, kFormat, kFormatEdit}) EnableIfShown(page, id, s.bTimeDate != 0);
    for (int id : {kStartLabel, kStart, kStartEdit}) EnableIfShown(page, id, s.bDistributionNumber != 0);
    if (CopyProtectType() == 2)
        for (int id : {kStopIcon, kDistribution, kStartLabel, kStart, kStartEdit, kJob})
            if (HWND control = GetDlgItem(page, id)) ShowWindow(control, SW_HIDE);
    // The check for rights comes last so that it overrides what the lines above have enabled.
    Page_DisableWithoutRights(page, context, kNoRights);
}

void ShowValues(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    for (int box : kBoxes) Page_SetCheck(page, box, *Setting(s, box));
    Stamp_SelectString(page, context);
    ShowDateTimeFormat(page, s);
    ShowStartNumber(page, s);
    Page_SelectComboItem(page, kSize, s.nPatternSize);
    Page_SelectComboItem(page, kAngle, s.nAngle);
}

// Builds the page anew from the settings, both at creation and whenever the editor shows the page
// again. The lists must be filled before ShowValues, since a selection can only be made among rows
// that exist.
void Reload(HWND page, PageContext* context)
{
    DoConstraints(0, page, nullptr, 0, -1);
    Stamp_FillStringCombo(page, context);
    Page_FillCombo(page, kSize, List("CPE_TextSize"));
    Page_FillCombo(page, kAngle, List("CPE_TextAngle"));
    // Index 0 addresses the rows of the list, while -1 would mean the selection field. The height
    // is set here as well because WM_MEASUREITEM can arrive before WM_INITDIALOG, when the page
    // has no settings to work with.
    if (HWND angle = GetDlgItem(page, kAngle)) SendMessageW(angle, CB_SETITEMHEIGHT, 0, 32);
    ShowValues(page, context);
    UpdateControls(page, context);
}

// Remembers the box that Leave checks again if no print item is left. The value -1 means that
// there is none to remember.
void SetLastUnchecked(PageContext* context, LONG box)
{
    Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaLastUncheckedPrintItem, box);
}

// Stores the new state first, because the constraint engine tests the settings and not the
// controls. A refusal puts back both the setting and the check mark.
void BoxClicked(HWND page, PageContext* context, int box)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    BYTE* setting = Setting(s, box);
    const BYTE old = *setting;
    *setting = IsDlgButtonChecked(page, box) == BST_CHECKED ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, page, OpenerTooltip(page), static_cast<WORD>(box), -1))) {
        *setting = old;
        Page_SetCheck(page, box, old);
    }
    // The test is made on the final state, after a possible rollback. Unchecking the serial number
    // stores 2134 if accepted, but -1 if refused, since the setting is then 1 again.
    SetLastUnchecked(context, *setting ? -1 : box);
    UpdateControls(page, context);
}

void StringChosen(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    // The three fields describe one choice and are saved before Stamp_StoreString runs, so that a
    // refusal restores them as a set and never mixes the old type with a new string.
    const BYTE fixed = s.nFixedStamp, record = s.nRecordStamp, type = s.nStampType;
    Stamp_StoreString(page, context);
    if (Cst_IsRefused(DoConstraints(0, page, OpenerTooltip(page), kStringCombo, -1))) {
        s.nFixedStamp = fixed;
        s.nRecordStamp = record;
        s.nStampType = type;
        Stamp_SelectString(page, context);
    }
    UpdateControls(page, context);
}

// Handles both lists by saving both values, although only one can change. Without a selection
// nothing is stored, yet the constraints are still tested and the controls updated.
void SizeOrAngleChosen(HWND page, PageContext* context, int combo)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const BYTE size = s.nPatternSize;
    const SHORT angle = s.nAngle;
    LONG id = 0;
    if (SelectedId(page, combo, &id)) {
        if (combo == kSize) s.nPatternSize = static_cast<BYTE>(id);
        else s.nAngle = static_cast<SHORT>(id);
    }
    if (Cst_IsRefused(DoConstraints(0, page, OpenerTooltip(page), static_cast<WORD>(combo), -1))) {
        s.nPatternSize = size;
        s.nAngle = angle;
        // The setting is already back at its old value here, so the list is selected from it. The
        // combo box had moved to the refused row by itself.
        Page_SelectComboItem(page, combo, combo == kSize ? LONG{s.nPatternSize} : LONG{s.nAngle});
    }
    UpdateControls(page, context);
}

// Replaces the page's settings as one group and tests them once afterwards. The result of that
// test is not used, so unlike a single change the defaults are not rolled back. Without default
// settings the current values are merely shown again.
void Defaults(HWND page, PageContext* context)
{
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) {
        s.bStamp = d->bStamp;
        s.nStampType = d->nStampType;
        s.nFixedStamp = d->nFixedStamp;
        s.nRecordStamp = d->nRecordStamp;
        s.bTimeDate = d->bTimeDate;
        // The format's members are copied one by one, so anything else in CP_DateTime keeps its
        // value.
        s.CP_DateTime.wDateFormat = d->CP_DateTime.wDateFormat;
        s.CP_DateTime.bTimeFormat = d->CP_DateTime.bTimeFormat;
        s.CP_DateTime.wTimeFormat = d->CP_DateTime.wTimeFormat;
        s.bSerialNo = d->bSerialNo;
        s.bDistributionNumber = d->bDistributionNumber;
        s.dwStartNumber = d->dwStartNumber;
        s.bDigit = d->bDigit;
        s.bJobNumber = d->bJobNumber;
        s.nPatternSize = d->nPatternSize;
        s.nAngle = d->nAngle;
    }
    ShowValues(page, context);
    DoConstraints(0, page, OpenerTooltip(page), 0, -1);
    UpdateControls(page, context);
}

// Leaving: at least one print item, else the message, the last unchecked item checked again and
// the page kept; then every control stored.
LRESULT Leave(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    bool any = false;
    // Looks at the check boxes and not at the settings, because the controls are what gets stored
    // further down.
    for (int box : kBoxes) any = any || IsDlgButtonChecked(page, box) == BST_CHECKED;
    if (!any && Mdl_ShowWarningMessage(page, 7 * 290, 260 * 290, nullptr)) {
        LONG last = Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaLastUncheckedPrintItem);
        // With -1 remembered, Setting returns null and the string box is chosen instead. This also
        // keeps the dereference two lines below valid.
        if (!Setting(s, last)) last = kString;
        FocusFirst(page, last);
        *Setting(s, last) = 1;
        Page_SetCheck(page, last, 1);
        return Answer(page, 1);
    }
    // A box that the template lacks keeps its stored setting. Without the GetDlgItem test it would
    // read as unchecked and clear the setting.
    for (int box : kBoxes)
        if (GetDlgItem(page, box)) *Setting(s, box) = IsDlgButtonChecked(page, box) == BST_CHECKED ? 1 : 0;
    Stamp_StoreString(page, context);
    LONG id = 0;
    if (SelectedId(page, kSize, &id)) s.nPatternSize = static_cast<BYTE>(id);
    if (SelectedId(page, kAngle, &id)) s.nAngle = static_cast<SHORT>(id);
    return Answer(page, 0);
}

// Returns true for a notification it has dealt with, which the page procedure turns into its
// answer. A list change is acted on at CBN_SELENDOK, when the user has accepted a row, and not
// while the selection is still moving.
bool Command(HWND page, PageContext* context, WORD id, WORD code)
{
    if (code == CBN_SELENDOK) {
        if (id == kStringCombo) StringChosen(page, context);
        else if (id == kSize || id == kAngle) SizeOrAngleChosen(page, context, id);
        else return false;
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kString:
    case kDateTime:
    case kSerial:
    case kDistribution:
    case kJob: BoxClicked(page, context, id); return true;
    case kFormatEdit:
        // The caller has to be noted before the dialog opens, since MyDialogBox returns only once
        // it is closed. The sample text is refreshed only after OK.
        Stamp_SetDateTimeFormatCaller(context, kDateTimeCallerCopyProtect);
        if (MyDialogBox(Ui_DialogLibrary(), page, 2083, Stamp_DateTimeFormatProc, reinterpret_cast<LPARAM>(context)) ==
            IDOK)
            ShowDateTimeFormat(page, *Mdl_GetOEMDev(context));
        return true;
    case kStartEdit:
        // As with the date and time dialog, the caller's mark must be in the work area before the
        // modal dialog starts.
        Ui_SetWorkAreaField<BYTE>(context, sheet_context::kWorkAreaDistributionNumberCaller, 1);
        if (MyDialogBox(Ui_DialogLibrary(), page, 183, Stamp_DistributionNumberProc,
                        reinterpret_cast<LPARAM>(context)) == IDOK)
            ShowStartNumber(page, *Mdl_GetOEMDev(context));
        return true;
    case kDefault: Defaults(page, context); return true;
    default: return false;
    }
}

}  // namespace items

// ---- The composite-method page (2145, or 192 for the second type) ----

namespace composite {

// Id 2155 has no name here, although it belongs to this page's help table and rights list. The
// method radios and the guard's controls must keep consecutive ids: CheckRadioButton and the loop
// in UpdateControls work on ranges.
enum Control : int {
    kPicture = 2146,
    kGuard = 2147,
    kPatternString = 2148,
    kGuardGroup = 2149,
    kEffectLabel = 2150,
    kEffect = 2151,
    kGuardPlaceLabel = 2152,
    kGuardPlace = 2153,
    kPatternLabel = 2154,
    kGuardColourLabel = 2156,
    kGuardColour = 2157,
    kGuardAdjust = 2158,
    kStringGroup = 2159,
    kStringPlaceLabel = 2160,
    kStringPlace = 2161,
    kStringColourLabel = 2162,
    kStringColour = 2105,
    kStringAdjust = 2164,
};
// clang-format off
const DWORD kHelpIds[] = {
    2146, kNoHelp, 2147, 4870, 2148, 4880, 2149, 4890, 2150, 4900, 2151, 4900, 2152, 4910, 2153, 4910, 2154, 4920,
    2155, 4920, 2156, 4930, 2157, 4930, 2158, 4940, 2159, 4950, 2160, 4960, 2161, 4960, 2162, 4970, 2105, 4970,
    2164, 4980, 1032, 9510, 2581, 4850, 0, 0,
};
// clang-format on
const int kNoRights[] = {2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154,     2155,
                         2156, 2157, 2159, 2160, 2161, 2162, 2105, kRefresh, kDefault};

// The device hook is told this number, so it has to match the template in use.
int Number() { return CopyProtectType() == 2 ? 192 : 2145; }
// The full page selects and stores the pattern and the pattern string's lists; the second type's
// page lacks them and other types leave them as stored.
bool FullPage() { return CopyProtectType() == 1; }

void UpdateControls(HWND page, PageContext* context)
{
    const bool guard = Mdl_GetOEMDev(context)->bCompositeMethod != 0;
    // The range runs from 2149 to 2158 and so takes in 2155 as well. A new control with an id in
    // this range would be switched together with the copy guard.
    for (int id = kGuardGroup; id <= kGuardAdjust; ++id) EnableIfShown(page, id, guard);
    for (int id : {kStringGroup, kStringPlaceLabel, kStringPlace, kStringColourLabel, kStringColour, kStringAdjust})
        EnableIfShown(page, id, !guard);
    Page_DisableWithoutRights(page, context, kNoRights);
    WCHAR name[MAX_PATH] = {};
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_GetPrinterName(printer, name, MAX_PATH);
    // Colour means nothing on a monochrome driver. This comes after the enabling above, which
    // would otherwise switch the colour lists on again for the active method.
    if (Mdl_IsMonoDriver(printer, name))
        for (int id : {kGuardColourLabel, kGuardColour, kStringColourLabel, kStringColour})
            if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
}

void SelectValues(HWND page, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    const int method = s.bCompositeMethod ? kGuard : kPatternString;
    // Both radios must exist before the pair is set, as a template may lack them.
    if (GetDlgItem(page, kGuard) && GetDlgItem(page, kPatternString))
        CheckRadioButton(page, kGuard, kPatternString, method);
    Page_SelectComboItem(page, kEffect, s.nPattern);
    Page_SelectComboItem(page, kGuardPlace, s.nCPE_CP_Placement);
    Page_SelectComboItem(page, kGuardColour, s.nCPE_CP_Color);
    if (FullPage()) {
        Stamp_SelectPattern(page, context);
        Page_SelectComboItem(page, kStringPlace, s.nCPE_SS_Placement);
        Page_SelectComboItem(page, kStringColour, s.nCPE_SS_Color);
    }
}

// `constraints` is false while the page is being created and true each time the editor shows it,
// so changes made on the other page are tested before the lists are filled again.
void Reload(HWND page, PageContext* context, bool constraints)
{
    if (constraints) DoConstraints(0, page, nullptr, 0, -1);
    Page_FillCombo(page, kEffect, List("CPE_CP_Effect"));
    Page_FillCombo(page, kGuardPlace, List("CPE_CP_Placement"));
    Stamp_FillPatternCombo(page, context);
    Page_FillCombo(page, kGuardColour, List("CPE_CP_Color"));
    Page_FillCombo(page, kStringPlace, List("CPE_SS_Placement"));
    Page_FillCombo(page, kStringColour, List("CPE_SS_Color"));
    SelectValues(page, context);
    UpdateControls(page, context);
}

void MethodClicked(HWND page, PageContext* context, int radio)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    // Checks the radio explicitly, which also clears the other one, because the next step reads
    // the method back from the copy guard's button.
    CheckRadioButton(page, kGuard, kPatternString, radio);
    const BYTE old = s.bCompositeMethod;
    s.bCompositeMethod = IsDlgButtonChecked(page, kGuard) == BST_CHECKED ? 1 : 0;
    if (Cst_IsRefused(DoConstraints(0, page, OpenerTooltip(page), static_cast<WORD>(radio), -1))) {
        s.bCompositeMethod = old;
        CheckRadioButton(page, kGuard, kPatternString, old ? kGuard : kPatternString);
    }
    // DrawPicture reads the method when the control is painted, so the repaint is requested only
    // after a refusal has been rolled back.
    InvalidateRect(GetDlgItem(page, kPicture), nullptr, TRUE);
    UpdateControls(page, context);
}

// The setting a list of the page shows: read and written by id.
LONG ListValue(const OEMDEV& s, int combo)
{
    switch (combo) {
    case kEffect: return s.nPattern;
    case kGuardPlace: return s.nCPE_CP_Placement;
    case kPatternCombo: return s.nBackPattern;
    case kGuardColour: return s.nCPE_CP_Color;
    case kStringPlace: return s.nCPE_SS_Placement;
    case kStringColour: return s.nCPE_SS_Color;
    default: return 0;
    }
}

// Narrows the value to the field's type: the colours are kept as SHORT, the others as BYTE. An
// unknown list changes nothing.
void SetListValue(OEMDEV& s, int combo, LONG value)
{
    switch (combo) {
    case kEffect: s.nPattern = static_cast<BYTE>(value); break;
    case kGuardPlace: s.nCPE_CP_Placement = static_cast<BYTE>(value); break;
    case kPatternCombo: s.nBackPattern = static_cast<BYTE>(value); break;
    case kGuardColour: s.nCPE_CP_Color = static_cast<SHORT>(value); break;
    case kStringPlace: s.nCPE_SS_Placement = static_cast<BYTE>(value); break;
    case kStringColour: s.nCPE_SS_Color = static_cast<SHORT>(value); break;
    default: break;
    }
}

// Stores the list's selection; false (nothing stored) without one.
bool StoreList(HWND page, PageContext* context, int combo)
{
    // The pattern's rows are handled by the shared stamp helpers, so its selection is not read by
    // id here.
    if (combo == kPatternCombo) return Stamp_StorePattern(page, context) != FALSE;
    LONG id = 0;
    if (!SelectedId(page, combo, &id)) return false;
    SetListValue(*Mdl_GetOEMDev(context), combo, id);
    return true;
}

// One handler serves all six lists. For example, with nPattern 0, choosing row 1 stores 1 and
// tests it; a refusal writes 0 back and selects row 0 again.
void ListChosen(HWND page, PageContext* context, int combo)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const LONG old = ListValue(s, combo);
    StoreList(page, context, combo);
    if (Cst_IsRefused(DoConstraints(0, page, OpenerTooltip(page), static_cast<WORD>(combo), -1))) {
        SetListValue(s, combo, old);
        if (combo == kPatternCombo) Stamp_SelectPattern(page, context);
        else Page_SelectComboItem(page, combo, old);
    }
    UpdateControls(page, context);
}

void Defaults(HWND page, PageContext* context)
{
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV& s = *Mdl_GetOEMDev(context);
    if (const OEMDEV* d = Mdl_GetDefaultOEMDev(context)) {
        s.bCompositeMethod = d->bCompositeMethod;
        s.nPattern = d->nPattern;
        s.nBackPattern = d->nBackPattern;
        s.nCPE_CP_Placement = d->nCPE_CP_Placement;
        s.nCPE_CP_Color = d->nCPE_CP_Color;
        s.nCPE_SS_Placement = d->nCPE_SS_Placement;
        s.nCPE_SS_Color = d->nCPE_SS_Color;
        // The densities and the contrast appear in none of this page's lists. They are reset too,
        // so that no value the user cannot see here survives the Default button.
        s.nCPE_CP_Density = d->nCPE_CP_Density;
        s.nCPE_CP_Contrast = d->nCPE_CP_Contrast;
        s.nCPE_SS_Density = d->nCPE_SS_Density;
    }
    SelectValues(page, context);
    DoConstraints(0, page, OpenerTooltip(page), 0, -1);
    // InvalidateRect takes a null window as a request to repaint all windows, so it is called only
    // for the full page.
    if (FullPage()) InvalidateRect(GetDlgItem(page, kPicture), nullptr, TRUE);
    UpdateControls(page, context);
}

// Always lets the page go, since one of the two methods is in force whatever is selected. Lists
// without a selection leave their settings as they were.
LRESULT Leave(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    // IsDlgButtonChecked returns 0 for a missing button, so without this condition a page lacking
    // the radios would silently switch the method to the pattern string.
    if (FullPage()) s.bCompositeMethod = IsDlgButtonChecked(page, kGuard) == BST_CHECKED ? 1 : 0;
    for (int combo : {int{kEffect}, int{kGuardPlace}, int{kGuardColour}}) StoreList(page, context, combo);
    if (FullPage())
        for (int combo : {int{kPatternCombo}, int{kStringPlace}, int{kStringColour}}) StoreList(page, context, combo);
    return Answer(page, 0);
}

// The method picture: the copy guard's or the pattern string's, centred at the control's top.
void DrawPicture(const DRAWITEMSTRUCT* item, const OEMDEV& s)
{
    HMODULE resources = Ui_ResourceLibrary();
    if (!resources) return;
    // Each picture is followed by its mask: 11110 goes with 11111, and 11108 with 11109.
    const int image = s.bCompositeMethod ? 11110 : 11108, mask = image + 1;
    HBITMAP imageBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(image));
    HBITMAP maskBitmap = LoadBitmapW(resources, MAKEINTRESOURCEW(mask));
    if (imageBitmap && maskBitmap) {
        BITMAP info{};
        GetObjectW(imageBitmap, sizeof info, &info);
        // Half of the spare width goes to the left. In a control from 10 to 210, a bitmap 100 wide
        // starts at 10 + (200 - 100) / 2 = 60.
        const int x = item->rcItem.left + (item->rcItem.right - item->rcItem.left - info.bmWidth) / 2;
        HDC memory = CreateCompatibleDC(item->hDC);
        HGDIOBJ old = SelectObject(memory, maskBitmap);
        // The mask first blackens the picture's shape and keeps the background around it; the XOR
        // below then puts the image into that shape. The two steps do not work in the opposite
        // order.
        BitBlt(item->hDC, x, item->rcItem.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCAND);
        SelectObject(memory, imageBitmap);
        BitBlt(item->hDC, x, item->rcItem.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCINVERT);
        // The original bitmap goes back into the device context first, because a bitmap still
        // selected into one cannot be deleted.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (imageBitmap) DeleteObject(imageBitmap);
    if (maskBitmap) DeleteObject(maskBitmap);
}

bool Command(HWND page, PageContext* context, WORD id, WORD code)
{
    if (code == CBN_SELENDOK) {
        switch (id) {
        case kEffect:
        case kGuardPlace:
        case kPatternCombo:
        case kGuardColour:
        case kStringPlace:
        case kStringColour: ListChosen(page, context, id); return true;
        default: return false;
        }
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kGuard:
    case kPatternString: MethodClicked(page, context, id); return true;
    case kGuardAdjust:
        // The guard's colour is selected again after OK, so that the list agrees with the settings
        // once the dialog has closed.
        if (MyDialogBox(Ui_DialogLibrary(), page, 2090, Stamp_CpDensityProc, reinterpret_cast<LPARAM>(context)) == IDOK)
            Page_SelectComboItem(page, kGuardColour, Mdl_GetOEMDev(context)->nCPE_CP_Color);
        return true;
    case kStringAdjust:
        if (MyDialogBox(Ui_DialogLibrary(), page, 2103, Stamp_SsDensityProc, reinterpret_cast<LPARAM>(context)) == IDOK)
            Page_SelectComboItem(page, kStringColour, Mdl_GetOEMDev(context)->nCPE_SS_Color);
        return true;
    case kDefault: Defaults(page, context); return true;
    default: return false;
    }
}

}  // namespace composite

}  // namespace

INT_PTR CALLBACK Stamp_PrintItemPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    // The device's hook sees each message before the page does, and a message it takes ends here
    // with the hook's own result.
    if (Page_DeviceDialogHook(items::kNumber, page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    // At WM_INITDIALOG the context comes from lParam, as it is only attached to the window further
    // down. Later messages look it up from the page.
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(page);
    if (message != WM_INITDIALOG && !Mdl_GetOEMDev(context)) return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        OEMDEV* s = Mdl_GetOEMDev(context);
        if (!s) return TRUE;
        Ui_ShowDialogTexts(page, "Dlg_CopyProtectEdit");
        // Leave demands at least one print item, so an editor opened with none starts with the
        // string on, using type 0 and fixed string 1. This happens before Reload so that the
        // controls show it.
        if (!s->bStamp && !s->bTimeDate && !s->bSerialNo && !s->bDistributionNumber && !s->bJobNumber) {
            s->bStamp = 1;
            s->nStampType = 0;
            s->nFixedStamp = 1;
        }
        items::SetLastUnchecked(context, -1);
        Cst_CreateStopIconTooltips(page);
        Cst_StoreStopIconRect(page, Cst_StopIcons());
        items::Reload(page, context);
        // The angle list is hidden but has been filled and selected by Reload. Leave therefore
        // still finds a selection in it and stores the same angle again.
        HideAndDisable(page, {kRefresh, items::kAngleLabel, items::kAngle});
        return TRUE;
    }
    case kCopyProtectLeave: return items::Leave(page, context);
    case kCopyProtectShow: items::Reload(page, context); return TRUE;
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlID == items::kAngle) {
            item->itemHeight = 32;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == items::kAngle) return DrawStripItem(item, 11100, 11101, AnglePicture);
        if (item->CtlID == items::kStopIcon) {
            Cst_ReqDrawStopInfoIcon(page, items::kStopIcon, item, Cst_StopIcons());
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(message, wParam, lParam, items::kHelpIds); return TRUE;
    case WM_COMMAND: return items::Command(page, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Stamp_CompositePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(composite::Number(), page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(page);
    if (message != WM_INITDIALOG && !Mdl_GetOEMDev(context)) return FALSE;
    using namespace composite;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        if (!Mdl_GetOEMDev(context)) return TRUE;
        Ui_ShowDialogTexts(page, "Dlg_CopyProtectEdit");
        Cst_StoreStopIconRect(page, Cst_StopIcons());
        Reload(page, context, false);
        // These lists stay filled while hidden, so Leave writes their stored values back
        // unchanged. Later reloads fill and select them but do not show them.
        HideAndDisable(page, {kGuardColourLabel, kGuardColour, kStringColourLabel, kStringColour, kGuardPlaceLabel,
                              kGuardPlace, kStringPlaceLabel, kStringPlace, kRefresh});
        return TRUE;
    case kCopyProtectLeave: return Leave(page, context);
    case kCopyProtectShow: Reload(page, context, true); return TRUE;
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlType == ODT_COMBOBOX) {
            // The colour lists draw chips 16 pixels high and the others pictures of 32, so the
            // heights must follow the sizes used by DrawColourItem and DrawStripItem.
            item->itemHeight = item->CtlID == kGuardColour || item->CtlID == kStringColour ? 16 : 32;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        switch (item->CtlID) {
        case kPicture: DrawPicture(item, *Mdl_GetOEMDev(context)); return TRUE;
        case kEffect: return DrawStripItem(item, 11106, 11107, IdOrZero);
        case kGuardPlace:
        case kStringPlace: return DrawStripItem(item, 11104, 11105, IdOrZero);
        case kGuardColour: return DrawColourItem(item, false);
        // Only the pattern string's colours show the constraint engine's marks; the copy guard's
        // list draws a marked row like any other.
        case kStringColour: return DrawColourItem(item, true);
        default: return FALSE;
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: ShowHelp(message, wParam, lParam, kHelpIds); return TRUE;
    case WM_COMMAND: return composite::Command(page, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
