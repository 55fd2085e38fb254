// The Basics controls outside the paper group: orientation, zoom, copies, collate, offset, paper
// option, full bleed, output method with its user settings, the offset and authentication
// dialogs. Each change runs the page's change cycle.
#include <cstring>

#include "auth/middle_server_dialog.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "model.h"
#include "oemdev_values.h"
#include "docpages/page_basics.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace basics {
namespace {

// Both ends belong to the range: ReadZoom and ReadCopies refuse only values below minimum or above
// maximum.
struct Range {
    LONG minimum, maximum;
};

// Each limit falls back on its own when there is no model or the model's value is zero or
// negative. A model with ZoomMin 0 and ZoomMax 200 gives 25 to 200; no model at all gives 25 to
// 400.
Range ZoomRange()
{
    const ModelRecord* model = Ui_Model();
    const LONG low = model ? model->ZoomMin : 0, high = model ? model->ZoomMax : 0;
    return {low > 0 ? low : 25, high > 0 ? high : 400};
}

// The defaults 1 and 9999 apply only without a model. Unlike the zoom limits, a model's copy
// limits are taken as they are, zero included.
Range CopiesRange()
{
    const ModelRecord* model = Ui_Model();
    return {model ? model->CopiesMin : 1, model ? model->CopiesMax : 9999};
}

// Ties a spin to its edit and gives it decimal base and its limits. A template without the spin is
// accepted and nothing happens. The 32-bit range message is used so that the limits are not cut to
// 16 bits.
void SetSpin(HWND page, int spinId, int buddyId, Range range)
{
    HWND spin = GetDlgItem(page, spinId);
    if (!spin) return;
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, buddyId)), 0);
    if (SendMessageW(spin, UDM_GETBASE, 0, 0) != 10) SendMessageW(spin, UDM_SETBASE, 10, 0);
    SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(range.minimum), range.maximum);
}

bool InMyTab(PageContext* context) { return Ui_IsInMyTab(context) != 0; }

// Inside the tab the repaint starts at the root window, so that what is drawn outside this page
// follows the new value too; elsewhere the page alone is enough.
void RepaintAfterEdit(HWND page, PageContext* context)
{
    Page_Repaint(InMyTab(context) ? GetAncestor(page, GA_ROOT) : page, 0);
}

// Gives the live settings, not a copy, so a reference held across a call sees what that call
// changed. The context must have settings here; SelectControls, which can run without them, tests
// the pointer itself.
OEMDEV& Settings(PageContext* context) { return *Mdl_GetOEMDev(context); }

// Shared path of the four plain check boxes. The read function moves the button's state into the
// settings, and reselect goes the other way, showing the stored value again. The field's offset
// ties the two together, so field and read must name the same setting.
LRESULT CheckBox(HWND page, PageContext* context, int id, SettingField field, BOOL (*read)(HWND, PageContext*),
                 int picture)
{
    // The id and field are captured by value, while the settings are fetched again from the
    // context passed in, so the function shows whatever is stored at the moment it runs.
    const auto reselect = [id, field](HWND p, PageContext* c) {
        BYTE value = 0;  // the fields are 0/1 (a 16-bit one little-endian)
        std::memcpy(&value, reinterpret_cast<const BYTE*>(Mdl_GetOEMDev(c)) + field.offset, 1);
        CheckDlgButton(p, id, value ? BST_CHECKED : BST_UNCHECKED);
    };
    Page_ChangeSetting(Descriptor(), page, context,
                       {static_cast<WORD>(id), {field}, {}, read, reselect, nullptr, picture});
    return TRUE;
}

// Handles a click on either orientation button. It has its own read step instead of
// ReadOrientation because that function runs the follow-up rules at once; here they are a separate
// step of the change. The orientation lives in both the driver's settings and the common DEVMODE,
// so both fields are listed and both are written.
LRESULT Orientation(HWND page, PageContext* context, int id)
{
    SettingChange change{static_cast<WORD>(id),
                         {PAGE_OEM_FIELD(nOrientation), PAGE_DM_FIELD(dmOrientation)},
                         {PAGE_OEM_FIELD(nOrientation)},
                         [](HWND p, PageContext* c) {
                             // Portrait is 1, and any other button state counts as landscape, 2.
                             const SHORT value = IsDlgButtonChecked(p, kPortrait) == BST_CHECKED ? 1 : 2;
                             Settings(c).nOrientation = static_cast<BYTE>(value);
                             if (DEVMODEW* dm = Mdl_GetCmnDMode(c)) dm->dmOrientation = value;
                             return TRUE;
                         },
                         [](HWND p, PageContext* c) { SelectOrientation(p, &Settings(c)); },
                         // The rules that follow the orientation run once the change is accepted.
                         [](HWND p, PageContext* c) { AdjustAfterOrientation(p, c); },
                         kOrientationPicture};
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ZoomMode(HWND page, PageContext* context, int id)
{
    SettingChange change{static_cast<WORD>(id),
                         {PAGE_OEM_FIELD(bScaleAuto)},
                         {},
                         ReadZoomMode,
                         [](HWND p, PageContext* c) {
                             // CheckDlgButton does not clear the other button of a group, so both
                             // are set explicitly.
                             const bool automatic = Settings(c).bScaleAuto != 0;
                             CheckDlgButton(p, kZoomAuto, automatic ? BST_CHECKED : BST_UNCHECKED);
                             CheckDlgButton(p, kZoomManual, automatic ? BST_UNCHECKED : BST_CHECKED);
                         },
                         nullptr,
                         0};
    Page_ChangeSetting(Descriptor(), page, context, change);
    // The mode is read from the settings again, not from the clicked button, because the change
    // cycle may have put the old mode back.
    if (Settings(context).bScaleAuto) ShowFitZoom(page, context);
    return TRUE;
}

// The change question's text of a manual zoom over a poster layout.
constexpr int kManualZoomOverPosterText = 73;

// A manual zoom over a poster layout needs the user's consent before the normal mode change runs.
// On No the settings are still untouched, since nothing has been read from the buttons yet; only
// the buttons and the focus go back to automatic.
LRESULT ZoomManual(HWND page, PageContext* context)
{
    OEMDEV& settings = Settings(context);
    const ModelRecord* model = Ui_Model();
    if (IsPosterLayout(settings) && model && model->Poster) {
        if (!Page_AskChangeQuestion(page, context, kManualZoomOverPosterText)) {
            CheckDlgButton(page, kZoomAuto, BST_CHECKED);
            CheckDlgButton(page, kZoomManual, BST_UNCHECKED);
            SetFocus(GetDlgItem(page, kZoomAuto));
            return TRUE;
        }
        // The layout is cleared before ZoomMode runs, so the change cycle already works with bNup
        // at 0. A remembered value of -1 leaves bNup as it is.
        if (Page_LastNupBeforePoster(context) != -1) settings.bNup = 0;
    }
    return ZoomMode(page, context, kZoomManual);
}

// Runs on every change of the edit's text, also when the program writes it. While the page is not
// validating, half-typed numbers are stored as they come: typing 150 stores 1, 15 and then 150.
// That is why the constraints are left to ZoomLeft.
LRESULT ZoomEdited(HWND page, PageContext* context)
{
    if (Page_IsStarting(page)) return TRUE;  // the spin's set-up, not a value of the settings
    const SHORT before = Settings(context).nScale;
    ReadZoom(page, context);
    // Notices go out only for a real change; retyping the same number, or a text ReadZoom ignored,
    // sends none.
    if (Settings(context).nScale != before) Page_SendNotices(page, context);
    EnableControls(page, context);
    RepaintAfterEdit(page, context);
    return TRUE;
}

// Checks the zoom against the constraints once the user leaves the edit. When the question is
// answered with No, the focus returns to the edit with the typed number still in it, and the hint
// and enable state are not refreshed.
LRESULT ZoomLeft(HWND page, PageContext* context)
{
    if (DoConstraints(0, page, Page_Tooltip(page), kZoom, -1) == kConstraintQuestionNo) {
        SetFocus(GetDlgItem(page, kZoom));
        Ui_SetPageMsgResult(page, context);
        return TRUE;
    }
    Cst_DispHint(page, context, kPageKey, 1);
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

// Copies are checked against the constraints on each change, unlike the zoom, which waits until
// the edit loses the focus.
LRESULT CopiesEdited(HWND page, PageContext* context)
{
    if (Page_IsStarting(page)) return TRUE;  // the spin's set-up, not a value of the settings
    OEMDEV& settings = Settings(context);
    const WORD before = settings.nCopies;
    // FALSE means the number was out of range while the page was validating: the message has been
    // shown and nothing was stored.
    if (!ReadCopies(page, context)) return TRUE;
    // A change made while the page refills its controls is not a user's change: no check.
    if (!Page_IsRefilling(page)) {
        if (DoConstraints(0, page, Page_Tooltip(page), kCopies, -1) == kConstraintQuestionNo) {
            SetFocus(GetDlgItem(page, kCopies));
            // ReadCopies has already stored the new count in both structures, so a No must undo
            // both. This comes before ShowCopies, because rewriting the edit raises EN_CHANGE, and
            // the nested call must start from the restored count.
            settings.nCopies = before;
            if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmCopies = static_cast<SHORT>(before);
            ShowCopies(page, &settings);
            Ui_SetPageMsgResult(page, context);
        } else {
            Cst_DispHint(page, context, kPageKey, 1);
        }
    }
    // After an undone change the count equals the old one, so no notice is sent.
    if (settings.nCopies != before) Page_SendNotices(page, context);
    EnableControls(page, context);
    RepaintAfterEdit(page, context);
    return TRUE;
}

// The User Setting dialog for the output method just chosen; FALSE when it was cancelled.
bool AskUserSettings(HWND page, PageContext* context, LONG modeBits)
{
    // The mode bits are in the work area's flags only while the dialog runs, and they are removed
    // whether it ends with OK or Cancel. Without a work area the dialog still opens, just without
    // the bits.
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (area)
        cst_work_area::Write(area, cst_work_area::kFlags, cst_work_area::Read(area, cst_work_area::kFlags) | modeBits);
    const INT_PTR result = Page_RunDetailDialog(page, context, kUserSettingDialog, Dlg_UserSettingProc);
    if (area)
        cst_work_area::Write(area, cst_work_area::kFlags, cst_work_area::Read(area, cst_work_area::kFlags) & ~modeBits);
    return result == IDOK;
}

// The choice passes two gates: the constraints, then the user settings that some methods need.
// Either can put the previous method back, and notices are sent only if the method still differs
// from the old one at the end.
LRESULT OutputMethodChosen(HWND page, PageContext* context)
{
    OEMDEV& settings = Settings(context);
    const BYTE before = settings.nOutputMethod;
    // With no readable selection, or with the combo hidden, there is either nothing to do or no
    // change. FALSE stops here, before the constraints.
    if (!ReadOutputMethod(page, context)) return TRUE;
    const int result = DoConstraints(0, page, Page_Tooltip(page), kOutputMethod, -1);
    // A warning undoes the choice just as a No does. The function goes on afterwards, so that the
    // hint and the enable state match the method put back.
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        settings.nOutputMethod = before;
        SelectOutputMethod(page, &settings);
    }
    Cst_DispHint(page, context, kPageKey, 1);
    const ModelRecord* model = Ui_Model();
    // Read only now, after the constraints, so that the steps below look at the method in force
    // and not at a rejected choice.
    const BYTE method = settings.nOutputMethod;
    LONG modeBits = 0;
    // The dialog is forced only while the needed text is empty. Method 3 with a filled
    // szSecurePrintId opens nothing; method 7 with an empty szBoxFileName opens it only if the
    // model has BoxSave.
    if (method == 3 && settings.szSecurePrintId[0] == 0) modeBits = kFlagUserSettingSecure;
    if ((method == 7 || method == 8) && model && model->BoxSave && settings.szBoxFileName[0] == 0)
        modeBits = kFlagUserSettingBox;
    // Secure print and the user boxes need their user settings: without them the choice is undone.
    if (modeBits && !Page_SkipEnterRepeat(page, kOutputMethod) && !AskUserSettings(page, context, modeBits)) {
        settings.nOutputMethod = before;
        SelectOutputMethod(page, &settings);
    }
    if (settings.nOutputMethod != before) Page_SendNotices(page, context);
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

// Opens the same dialog as a choice of output method does, but with no mode bits, and Cancel
// undoes nothing on this page. Both mode flags are cleared afterwards, so neither stays set in the
// work area.
LRESULT UserSettingButton(HWND page, PageContext* context)
{
    AskUserSettings(page, context, 0);
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (area)
        cst_work_area::Write(area, cst_work_area::kFlags,
                             cst_work_area::Read(area, cst_work_area::kFlags) &
                                 ~(kFlagUserSettingSecure | kFlagUserSettingBox));
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT AuthenticationButton(HWND page, PageContext* context)
{
    // Middle-server login has its own dialog; where it does not apply, the user authentication
    // dialog opens. Both work on the sheet's settings and send no Easy Set change mark.
    if (const int middleServer = Auth_RunBasicsMiddleServerPath(page, context)) {
        // Any nonzero result means the middle-server path took the click, so the other dialog must
        // not open. Only 1 also marks the page as changed.
        if (middleServer == 1) {
            Ui_NotifyPageChanged(page, context);
            EnableControls(page, context);
        }
        Page_Repaint(page, 0);
        return TRUE;
    }
    // The mark must surround the modal call and be cleared right after it, before the result is
    // looked at, so that it goes away on Cancel as well.
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kAuthenticationDialog, Auth_DepartmentDlgProc,
                                       reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    if (result == IDOK) {
        Ui_NotifyPageChanged(page, context);
        EnableControls(page, context);
    }
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT OffsetSettingButton(HWND page, PageContext* context)
{
    Page_RunDetailDialog(page, context, kOffsetSettingDialog, Dlg_OffsetSettingProc);
    // The refresh does not depend on how the dialog ended.
    Refresh(page, context);
    return TRUE;
}

}  // namespace

void InitRanges(HWND page, PageContext* context)
{
    const Range zoom = ZoomRange();
    // The limit stops typing only; text set by the program, as in SelectControls, is not cut by
    // it.
    SendDlgItemMessageW(page, kZoom, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(zoom.minimum, zoom.maximum)), 0);
    SetSpin(page, kZoomSpin, kZoom, zoom);
    // The group's text from the data is a format of the two limits.
    WCHAR format[kDisplayTextChars * 2] = {};
    WCHAR text[kDisplayTextChars * 2];
    // The control's own text serves as the format and is then overwritten with the result. This
    // therefore works once per page window: a second run would find the finished text and no
    // placeholders.
    GetDlgItemTextW(page, kZoomGroup, format, static_cast<int>(std::size(format)));
    Txt_Format(text, std::size(text), format,
               {TextFormatArg::Number(zoom.minimum), TextFormatArg::Number(zoom.maximum)});
    SetDlgItemTextW(page, kZoomGroup, text);
    SetDlgItemTextW(page, kZoomPercent, u"%");

    const Range copies = CopiesRange();
    SendDlgItemMessageW(page, kCopies, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(copies.minimum, copies.maximum)),
                        0);
    SetSpin(page, kCopiesSpin, kCopies, copies);
    const WCHAR* rangeFormat = Page_RowText("Property_1", "CopiesRange");
    // Without a usable text from the data, the built-in format is taken; limits of 1 and 9999 then
    // read [1...9999].
    Txt_Format(text, std::size(text), rangeFormat && rangeFormat[0] ? rangeFormat : u"[%d...%d]",
               {TextFormatArg::Number(copies.minimum), TextFormatArg::Number(copies.maximum)});
    SetDlgItemTextW(page, kCopiesRange, text);
}

// The table ends at the first record with an empty key. Each item keeps a pointer to its record in
// the model's table, not a copy, so the table must stay in place as long as the combo is filled.
// Without a model the list stays empty.
void FillOutputMethods(HWND page)
{
    HWND combo = GetDlgItem(page, kOutputMethod);
    if (!combo) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const ModelRecord* model = Ui_Model();
    for (OptionValueItemWide* r = model ? model->OutputMethodTable : nullptr; r && r->key[0]; ++r) {
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r->name));
        // The data goes to the index the combo returned, because a sorted combo may place the
        // string elsewhere than last. A negative index is an error and is skipped.
        if (index >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(r));
    }
}

// Values other than 1 and 2 leave the buttons as they are.
void SelectOrientation(HWND page, const OEMDEV* settings)
{
    if (settings->nOrientation == 1) CheckRadioButton(page, kPortrait, kLandscape, kPortrait);
    if (settings->nOrientation == 2) CheckRadioButton(page, kPortrait, kLandscape, kLandscape);
}

// Finds the item by its record's id, since an item's position says nothing about the stored value.
// The first match ends the search.
void SelectOutputMethod(HWND page, const OEMDEV* settings)
{
    HWND combo = GetDlgItem(page, kOutputMethod);
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    LRESULT found = CB_ERR;
    for (LRESULT i = 0; i < count && found == CB_ERR; ++i) {
        const auto* r = reinterpret_cast<const OptionValueItemWide*>(SendMessageW(combo, CB_GETITEMDATA, i, 0));
        // CB_GETITEMDATA reports failure as CB_ERR, which would look like a non-null pointer, so
        // it is ruled out before the record is read.
        if (r && r != reinterpret_cast<const OptionValueItemWide*>(CB_ERR) && r->id == settings->nOutputMethod)
            found = i;
    }
    // If no record matches, found is still CB_ERR (-1), which clears the selection;
    // ReadOutputMethod then returns FALSE until the user chooses.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// Edit and spin are set together because ReadCopies takes the count from the spin, not from the
// text.
void ShowCopies(HWND page, const OEMDEV* settings)
{
    SetDlgItemInt(page, kCopies, settings->nCopies, FALSE);
    SendDlgItemMessageW(page, kCopiesSpin, UDM_SETPOS32, 0, settings->nCopies);
}

void SelectControls(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    SelectOrientation(page, settings);
    CheckDlgButton(page, kZoomAuto, settings->bScaleAuto ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kZoomManual, settings->bScaleAuto ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemInt(page, kZoom, static_cast<UINT>(settings->nScale), FALSE);
    SendDlgItemMessageW(page, kZoomSpin, UDM_SETPOS32, 0, settings->nScale);
    ShowCopies(page, settings);
    CheckDlgButton(page, kCollate, settings->bCollate ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kJobOffset, settings->bJobOffset ? BST_CHECKED : BST_UNCHECKED);
    SelectOutputMethod(page, settings);
    CheckDlgButton(page, kPaperOption, settings->bPaperOption1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, kFullBleed, settings->nFullBleed == 1 ? BST_CHECKED : BST_UNCHECKED);
    // The zoom edit and its spin can be used only while the zoom is manual.
    Mdl_EnableIfVisible(GetDlgItem(page, kZoom), !settings->bScaleAuto);
    Mdl_EnableIfVisible(GetDlgItem(page, kZoomSpin), !settings->bScaleAuto);
}

// Stores the buttons' state in both structures every time, but runs the follow-up rules and the
// enable state only when the orientation really changed.
BOOL ReadOrientation(HWND page, PageContext* context)
{
    OEMDEV& settings = Settings(context);
    const BYTE before = settings.nOrientation;
    const BYTE value = IsDlgButtonChecked(page, kPortrait) == BST_CHECKED ? 1 : 2;
    settings.nOrientation = value;
    if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmOrientation = value;
    if (value != before) {
        AdjustAfterOrientation(page, context);
        EnableControls(page, context);
    }
    return TRUE;
}

void AdjustAfterOrientation(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    // All four rules run, in this order, before the first notice goes out; one that changed
    // something does not keep the next from running. Two changes mean two notices and two
    // repaints.
    const bool changed[] = {Ui_AdjustSheetBinding(context) != 0, Ui_AdjustPageLayout(settings) != 0,
                            Ui_AdjustBookletOrder(settings) != 0, Ui_AdjustLayoutMode(settings) != 0};
    for (bool c : changed)
        if (c) {
            Page_SendNotices(page, context);
            Page_Repaint(page, 0);
        }
}

BOOL ReadZoomMode(HWND page, PageContext* context)
{
    Settings(context).bScaleAuto = IsDlgButtonChecked(page, kZoomAuto) == BST_CHECKED;
    return TRUE;
}

// Refuses a bad number only while the page is validating. At other times an unfinished entry is
// normal and no message may interrupt the typing.
BOOL ReadZoom(HWND page, PageContext* context)
{
    BOOL translated = FALSE;
    // Read as unsigned, so a text with a minus sign is not translated. Empty or untranslatable
    // text gives 0.
    const UINT value = GetDlgItemInt(page, kZoom, &translated, FALSE);
    const Range zoom = ZoomRange();
    if (Page_IsValidating(context) &&
        (!translated || static_cast<LONG>(value) < zoom.minimum || static_cast<LONG>(value) > zoom.maximum)) {
        Ui_MsgBoxNum(page, 1, 2, 10, MB_ICONWARNING, zoom.minimum, zoom.maximum);
        return FALSE;
    }
    // In the tab, an edit that is empty or holds 0 keeps the last scale, so clearing it before
    // typing a new number does no harm. Elsewhere the 0 is stored.
    if (InMyTab(context) && value == 0) return TRUE;
    Settings(context).nScale = static_cast<SHORT>(value);
    return TRUE;
}

BOOL ReadCopies(HWND page, PageContext* context)
{
    BOOL translated = FALSE;
    // Read as signed, so that a negative number is seen as such and fails the minimum test. This
    // value serves the range check only.
    const int typed = static_cast<int>(GetDlgItemInt(page, kCopies, &translated, TRUE));
    const Range copies = CopiesRange();
    if (Page_IsValidating(context) && (!translated || typed < copies.minimum || typed > copies.maximum)) {
        Ui_MsgBoxNum(page, 1, 2, 11, MB_ICONWARNING, copies.minimum, copies.maximum);
        return FALSE;
    }
    // The spin's position, not the typed number: the spin keeps it within its range.
    const WORD position = LOWORD(SendDlgItemMessageW(page, kCopiesSpin, UDM_GETPOS, 0, 0));
    if (InMyTab(context) && position == 0) return TRUE;
    Settings(context).nCopies = position;
    // The common DEVMODE keeps its own count, which must follow nCopies; CopiesEdited restores the
    // same pair.
    if (DEVMODEW* dm = Mdl_GetCmnDMode(context)) dm->dmCopies = static_cast<SHORT>(position);
    return TRUE;
}

BOOL ReadCollate(HWND page, PageContext* context)
{
    Settings(context).bCollate = IsDlgButtonChecked(page, kCollate) == BST_CHECKED;
    return TRUE;
}

BOOL ReadJobOffset(HWND page, PageContext* context)
{
    // A missing button would read as unchecked and clear the setting, so without the control the
    // stored value is kept.
    if (GetDlgItem(page, kJobOffset))
        Settings(context).bJobOffset = IsDlgButtonChecked(page, kJobOffset) == BST_CHECKED;
    return TRUE;
}

// Returns FALSE only when the combo is shown but gives no record. The test looks at the combo's
// own visible style, so a page that is hidden as a whole does not count as a missing feature.
BOOL ReadOutputMethod(HWND page, PageContext* context)
{
    HWND combo = GetDlgItem(page, kOutputMethod);
    // A model without the feature hides the combo: nothing to read.
    if (!combo || !(GetWindowLongW(combo, GWL_STYLE) & WS_VISIBLE)) return TRUE;
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return FALSE;
    const auto* r = reinterpret_cast<const OptionValueItemWide*>(SendMessageW(combo, CB_GETITEMDATA, index, 0));
    if (!r || r == reinterpret_cast<const OptionValueItemWide*>(CB_ERR)) return FALSE;
    Settings(context).nOutputMethod = static_cast<BYTE>(r->id);
    return TRUE;
}

BOOL ReadPaperOption(HWND page, PageContext* context)
{
    Settings(context).bPaperOption1 = IsDlgButtonChecked(page, kPaperOption) == BST_CHECKED;
    return TRUE;
}

BOOL ReadFullBleed(HWND page, PageContext* context)
{
    Settings(context).nFullBleed = IsDlgButtonChecked(page, kFullBleed) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

// Puts the calculated zoom in the edit without writing nScale itself. The new text raises
// EN_CHANGE, and ZoomEdited takes the number over from there. Text that already matches is left
// alone, which avoids that round: with a fit of 71, an edit showing 100 is rewritten and one
// showing 71 is not.
void ShowFitZoom(HWND page, PageContext* context)
{
    const OEMDEV& settings = Settings(context);
    if (!settings.bScaleAuto) return;
    // A result of zero or less is not shown, and the edit keeps its number.
    const LONG fit = Ui_CalcFitZoom(&settings);
    BOOL translated = FALSE;
    const UINT shown = GetDlgItemInt(page, kZoom, &translated, FALSE);
    if (fit > 0 && (!translated || static_cast<LONG>(shown) != fit))
        SetDlgItemInt(page, kZoom, static_cast<UINT>(fit), FALSE);
}

// The key joins the notification code and the control id, so one control can have several cases.
// Handled starts as true and only the default case takes it back, which tells the caller to look
// elsewhere; a new case needs no extra step.
LRESULT ControlCommand(HWND page, PageContext* context, DWORD key, LPARAM, bool* handled)
{
    *handled = true;
    switch (key) {
    case Page_Key(BN_CLICKED, kPortrait): return Orientation(page, context, kPortrait);
    case Page_Key(BN_CLICKED, kLandscape): return Orientation(page, context, kLandscape);
    case Page_Key(BN_CLICKED, kZoomAuto): return ZoomMode(page, context, kZoomAuto);
    case Page_Key(BN_CLICKED, kZoomManual): return ZoomManual(page, context);
    case Page_Key(EN_CHANGE, kZoom): return ZoomEdited(page, context);
    case Page_Key(EN_KILLFOCUS, kZoom): return ZoomLeft(page, context);
    case Page_Key(EN_CHANGE, kCopies): return CopiesEdited(page, context);
    // Taken without action, because CopiesEdited has already run the constraints when the number
    // changed.
    case Page_Key(EN_KILLFOCUS, kCopies): return TRUE;
    case Page_Key(BN_CLICKED, kCollate):
        return CheckBox(page, context, kCollate, PAGE_OEM_FIELD(bCollate), ReadCollate, kCollatePicture);
    case Page_Key(BN_CLICKED, kJobOffset):
        return CheckBox(page, context, kJobOffset, PAGE_OEM_FIELD(bJobOffset), ReadJobOffset, kJobOffsetPicture);
    case Page_Key(BN_CLICKED, kPaperOption):
        return CheckBox(page, context, kPaperOption, PAGE_OEM_FIELD(bPaperOption1), ReadPaperOption, 0);
    case Page_Key(BN_CLICKED, kFullBleed):
        return CheckBox(page, context, kFullBleed, PAGE_OEM_FIELD(nFullBleed), ReadFullBleed, 0);
    // This notification comes from the user's choice only. Selecting by message, as
    // SelectOutputMethod does when it undoes a choice, does not raise it, so the undo cannot start
    // the handler again.
    case Page_Key(CBN_SELENDOK, kOutputMethod): return OutputMethodChosen(page, context);
    case Page_Key(CBN_KILLFOCUS, kOutputMethod): Ui_DestroyComboTip(context); return TRUE;
    case Page_Key(BN_CLICKED, kUserSetting): return UserSettingButton(page, context);
    case Page_Key(BN_CLICKED, kAuthentication): return AuthenticationButton(page, context);
    case Page_Key(BN_CLICKED, kOffsetSetting): return OffsetSettingButton(page, context);
    default: *handled = false; return FALSE;
    }
}

}  // namespace basics
