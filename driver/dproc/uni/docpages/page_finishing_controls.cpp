// The controls of the Finishing page: the change of a check box or list, the division count with
// its spin, Default, and the buttons of the perfect-binding, entry-paper and default-paper dialogs.
#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_work_area.h"
#include "model.h"
#include "docpages/page_finishing.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace finishing {
namespace {

// Carries what the user does on the page into the sheet's settings and brings the controls, the
// preview and the position marks back in line. Command looks a click or a list choice up in one
// table and hands it to Change, which runs the shared change procedure; the other notices have
// handlers of their own. The division count lives in three places, the edit, its spin and
// nPageLoopNum. A flag in the work area tells the edit's handler that a spin step, and not typing,
// wrote the text. Default uses the same table, but in an order of its own.
constexpr int kMediaTypeCombo = 1003;

OEMDEV& Settings(PageContext* context) { return *Mdl_GetOEMDev(context); }

// A control and the setting it writes; `preview`: the preview keeps showing the old value while
// the change is checked.
struct ControlField {
    int control;
    SettingField field;
    // True for a list, which stores the id of the selected record and reports with CBN_SELENDOK;
    // false for a check box, which stores 1 or 0 and reports with BN_CLICKED.
    bool combo;
    bool preview;
};

// A row makes a control's change reach Change. Default names the ids once more in its own lists,
// so a new row alone is not restored by it.
const ControlField kControls[] = {
    {kStaple, PAGE_OEM_FIELD(bStaple), false, true},
    {kStapleMode, PAGE_OEM_FIELD(nStapleMode), true, true},
    {kPunch, PAGE_OEM_FIELD(bPunch), false, true},
    {kPunchNum, PAGE_OEM_FIELD(nPunchNum), true, true},
    {kCenterStaple, PAGE_OEM_FIELD(bCenterStapleFold), false, true},
    {kCenterErase, PAGE_OEM_FIELD(bCenterErase), false, false},
    {kFold, PAGE_OEM_FIELD(bFolding), false, true},
    {kFoldMode, PAGE_OEM_FIELD(nFoldingMode), true, true},
    {kTrim, PAGE_OEM_FIELD(bTrim), false, false},
    {kDivide, PAGE_OEM_FIELD(bPageLoop), false, false},
    {kOutTray, PAGE_OEM_FIELD(nOutBin), true, true},
    {kOutputOrder, PAGE_OEM_FIELD(nOutputMode), true, false},
    {kArrangement, PAGE_OEM_FIELD(bPaperArrangement), true, false},
    {kPile, PAGE_OEM_FIELD(bPileMode), false, false},
    {kTandem, PAGE_OEM_FIELD(bTandem), false, false},
    {kPerfectBinding, PAGE_OEM_FIELD(bPerfectBinding), false, false},
};

// Shows a field in its control again (after a refusal or Default).
void ShowField(HWND page, PageContext* context, const ControlField& c)
{
    const LONG value = Page_FieldValue(Settings(context), c.field);
    if (c.combo) Page_SelectComboItem(page, c.control, value);
    else Page_SetCheck(page, c.control, static_cast<BYTE>(value));
}

// Sets the spin's position without it rewriting the text of its edit: the edit keeps what the
// user typed (and its caret), and no change notice of the edit follows.
void SetSpinPosition(HWND page, LONG value)
{
    HWND spin = GetDlgItem(page, kDivideSpin);
    if (!spin) return;
    const LONG style = GetWindowLongW(spin, GWL_STYLE);
    // UDS_SETBUDDYINT makes the spin write its position into the edit, so the bit is off just
    // while the position is sent. The style goes back exactly as it was read.
    SetWindowLongW(spin, GWL_STYLE, style & ~static_cast<LONG>(UDS_SETBUDDYINT));
    SendMessageW(spin, UDM_SETPOS32, 0, value);
    SetWindowLongW(spin, GWL_STYLE, style);
}

// Without a work area no flag reads as set, and a change of the count is then taken as typed.
LONG WorkFlags(PageContext* context)
{
    const BYTE* area = Mdl_GetPageWorkArea(context);
    return area ? cst_work_area::Read(area, cst_work_area::kFlags) : 0;
}

// Clears first and sets second, so a bit given in both ends up set. The other bits of the word
// stay as they are.
void SetWorkFlags(PageContext* context, LONG set, LONG clear)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (area)
        cst_work_area::Write(area, cst_work_area::kFlags,
                             (cst_work_area::Read(area, cst_work_area::kFlags) & ~clear) | set);
}

// A division count outside the allowed range is replaced by the default settings' count, when
// neither stapling nor divided output needs it any more.
void RepairDivideCount(HWND page, PageContext* context)
{
    OEMDEV& s = Settings(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    const DivideRange range = DivideLimits();
    // Both limits are allowed: with a range of 1 to 9999 a count of 1 or 9999 stays, and 0 is
    // replaced. Without default settings there is nothing to replace it with.
    if (!defaults || (s.nPageLoopNum >= range.minimum && s.nPageLoopNum <= range.maximum)) return;
    s.nPageLoopNum = defaults->nPageLoopNum;
    ShowDivideCount(page, s);
    // The new count is stored by now, so the constraints judge it and not the old one.
    Page_CheckConstraints(page);
    Page_SetFinishPosPictures(page, context);
    Cst_DispHint(page, context, kPageKey, 1);
    Page_SendNotices(page, context);
}

// The two variants of the change differ only in the second list, which holds the field when the
// table asks for the preview to keep the old value. The callbacks capture locals by reference and
// may run only until this method returns.
LRESULT Change(HWND page, PageContext* context, const ControlField& c)
{
    OEMDEV& s = Settings(context);
    SettingChange plain{static_cast<WORD>(c.control), {c.field}, {}, {}, {}, {}};
    SettingChange shown{static_cast<WORD>(c.control), {c.field}, {c.field}, {}, {}, {}};
    SettingChange& change = c.preview ? shown : plain;
    change.read = [&](HWND p, PageContext* ctx) -> BOOL {
        if (c.combo) {
            LONG value = 0;
            // A list without a selection ends the read here; otherwise the 0 above would be stored
            // as an id.
            if (!ReadCombo(p, c.control, value)) return FALSE;
            Page_SetFieldValue(s, c.field, value);
            return TRUE;
        }
        if (!GetDlgItem(p, c.control)) return FALSE;
        Page_SetFieldValue(s, c.field, IsDlgButtonChecked(p, c.control) == BST_CHECKED ? 1 : 0);
        // The switch must be stored first, because this test reads the setting and not the
        // control.
        if (c.control == kDivide && !s.bPageLoop) RepairDivideCount(p, ctx);
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext* ctx) { ShowField(p, ctx, c); };
    change.pictureControl = kPreview;
    const ChangeOutcome outcome = Page_ChangeSetting(Descriptor(), page, context, change);
    if (!outcome.read) return TRUE;
    Page_SetFinishPosPictures(page, context);
    // Both switches are read after Page_ChangeSetting has finished, so its outcome counts and not
    // the click. The enable state runs again because the repair may have put in another count.
    if (c.control == kStaple && !s.bStaple && !s.bPageLoop) {
        RepairDivideCount(page, context);
        Page_EnableFinishingControls(page, context);
    }
    return TRUE;
}

// ---- The division count ----

LRESULT DivideEdited(HWND page, PageContext* context)
{
    // The page's own filling of the edit is not a value typed by the user.
    if (Page_IsStarting(page) || Page_IsRefilling(page)) return TRUE;
    BOOL translated = FALSE;
    // An empty edit gives 0, which is stored too while the user is still typing. The range is
    // tested in ReadDivideCount.
    const WORD typed = static_cast<WORD>(GetDlgItemInt(page, kDivideCount, &translated, FALSE));
    // Notify has already moved the spin for a step, so here the flag is just used up. For typed
    // text the spin follows, and the next step starts from the typed number.
    if (WorkFlags(context) & kFlagDivideFromSpin) SetWorkFlags(context, 0, kFlagDivideFromSpin);
    else SetSpinPosition(page, typed);
    OEMDEV& s = Settings(context);
    const SHORT before = s.nPageLoopNum;
    s.nPageLoopNum = static_cast<SHORT>(typed);
    // Notices go out for a different count only; the enable state and the preview are refreshed
    // either way.
    if (s.nPageLoopNum != before) Page_SendNotices(page, context);
    Page_EnableFinishingControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT DivideLeft(HWND page, PageContext* context)
{
    // DivideEdited leaves this to the moment the focus goes, so a half-typed number is not judged.
    const int result = DoConstraints(0, page, Page_Tooltip(page), kDivideCount, -1);
    Page_SetFinishPosPictures(page, context);
    // After the answer No the user is put back into the edit, and the hint and enable state wait
    // until it is left again.
    if (result == kConstraintQuestionNo) {
        SetFocus(GetDlgItem(page, kDivideCount));
        Ui_SetPageMsgResult(page, context);
        return TRUE;
    }
    Cst_DispHint(page, context, kPageKey, 1);
    Page_EnableFinishingControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

// ---- Default ----

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV& s = *settings;
    bool changed = false;
    // Restores one setting and shows it. The comparison comes first, since `changed` decides
    // whether the restoring is announced at the end. A setting whose control the page does not
    // have keeps its value.
    const auto take = [&](const ControlField& c) {
        if (!GetDlgItem(page, c.control)) return;
        const LONG value = Page_FieldValue(*defaults, c.field);
        if (Page_FieldValue(s, c.field) != value) {
            Page_SetFieldValue(s, c.field, value);
            ShowField(page, context, c);
            changed = true;
        }
        // Runs even when the value already matched, since the adjustment is given the settings as
        // a whole and not this field alone.
        BOOL adjusted = FALSE;
        if (c.control == kStapleMode) adjusted = Ui_AdjustStapleMode(context);
        if (c.control == kPunchNum) adjusted = Ui_AdjustPunchNum(&s);
        if (adjusted) {
            ShowField(page, context, c);
            changed = true;
        }
    };
    const auto takeById = [&](int id) {
        for (const ControlField& c : kControls)
            if (c.control == id) take(c);
    };
    // The order matters: the staple and punch switches are restored before kStapleMode and
    // kPunchNum, whose adjustment then finds the switches at their defaults.
    for (int id :
         {kStaple, kStapleMode, kPunch, kPunchNum, kCenterStaple, kCenterErase, kFold, kFoldMode, kTrim, kDivide})
        takeById(id);
    // The count has no row in the table because an edit and a spin show it together. It is stored
    // before it is shown, so the edit's EN_CHANGE finds no difference in DivideEdited and sends no
    // notices.
    if (GetDlgItem(page, kDivideSpin) && s.nPageLoopNum != defaults->nPageLoopNum) {
        s.nPageLoopNum = defaults->nPageLoopNum;
        ShowDivideCount(page, s);
        changed = true;
    }
    for (int id : {kOutTray, kOutputOrder, kPile, kTandem, kPerfectBinding, kArrangement}) takeById(id);
    if (changed) Page_AnnounceDefault(page, context, kPageKey, [&] { Page_SetFinishPosPictures(page, context); });
    Page_EnableFinishingControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

// ---- Buttons ----

LRESULT PerfectBindingSetting(HWND page, PageContext* context)
{
    if (Page_RunDetailDialog(page, context, kPerfectBindingDialog, Dlg_PerfectBindingProc) == IDOK) {
        // The confirmed dialog may have changed settings shown here, so the page is filled again
        // as on activation.
        SetActive(page, context);
        Page_EnableFinishingControls(page, context);
        Page_Repaint(page, kPreview);
    }
    return TRUE;
}

LRESULT EntryNameSelect(HWND page, PageContext* context)
{
    // The dialog chooses among the papers of the cover tray; the entry paper named stays.
    OEMDEV& s = Settings(context);
    s.TrayEntryNameSetInfo.PBTaryEntryName.nValueTray = s.nCoverTray;
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kEntryNameSelectDialog, Dlg_EntryNameSelectProc,
                                       reinterpret_cast<LPARAM>(context));
    if (result != IDCANCEL) SetActive(page, context);
    return FALSE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    if (Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo)) Page_EnableFinishingControls(page, context);
    SetActive(page, context);
    return TRUE;
}

}  // namespace

BOOL ReadDivideCount(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings || !GetDlgItem(page, kDivideCount)) return TRUE;
    BOOL translated = FALSE;
    const UINT typed = GetDlgItemInt(page, kDivideCount, &translated, FALSE);
    const DivideRange range = DivideLimits();
    // Only a validating read refuses. With a range of 1 to 9999, an empty edit, 0 and 10000 each
    // bring the message and return FALSE without storing; any other read stores the number as it
    // stands.
    if (Page_IsValidating(context) &&
        (!translated || typed < static_cast<UINT>(range.minimum) || typed > static_cast<UINT>(range.maximum))) {
        Ui_MsgBoxNum(page, 1, 2, 50, MB_ICONWARNING, range.minimum, range.maximum);
        return FALSE;
    }
    settings->nPageLoopNum = static_cast<SHORT>(static_cast<WORD>(typed));
    return TRUE;
}

void ShowDivideCount(HWND page, const OEMDEV& settings)
{
    if (!GetDlgItem(page, kDivideCount)) return;
    // Spin and edit are set one by one, since SetSpinPosition keeps the spin from writing the
    // edit.
    SetSpinPosition(page, settings.nPageLoopNum);
    SetDlgItemInt(page, kDivideCount, static_cast<UINT>(static_cast<int>(settings.nPageLoopNum)), TRUE);
}

LRESULT Notify(HWND page, PageContext* context, const NMHDR* header)
{
    // UDN_DELTAPOS arrives before the spin moves: iPos is still the old position and iDelta the
    // step proposed.
    if (header->code != UDN_DELTAPOS || header->idFrom != static_cast<UINT_PTR>(kDivideSpin)) return 0;
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    HWND spin = GetDlgItem(page, kDivideSpin);
    const DWORD range = static_cast<DWORD>(SendMessageW(spin, UDM_GETRANGE, 0, 0));
    // UDM_GETRANGE returns the upper limit in the low word and the lower one in the high word; the
    // SHORT casts keep a negative limit negative.
    const int upper = static_cast<SHORT>(LOWORD(range)), lower = static_cast<SHORT>(HIWORD(range));
    int next = step->iPos + step->iDelta;
    // With limits 1 and 9999, a step of 1 from 9999 gives 10000 and is held at 9999.
    if (next > upper) next = upper;
    if (next < lower) next = lower;
    // Must be set before the text is written below: the edit's EN_CHANGE reaches DivideEdited
    // during that call and clears it.
    SetWorkFlags(context, kFlagDivideFromSpin, 0);
    SetSpinPosition(page, next);
    HWND buddy = reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0));
    SetDlgItemInt(page, buddy ? GetDlgCtrlID(buddy) : kDivideCount, static_cast<UINT>(next), TRUE);
    // The step is the page's: the spin does not write its own (grouped) number over it.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
    return TRUE;
}

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    const WORD code = HIWORD(key);
    const int id = LOWORD(key);
    if (code == BN_CLICKED || code == CBN_SELENDOK) {
        // The kind of control has to fit the notice code as well as the id. A control without a
        // row, such as the Default button, falls through to the switch.
        for (const ControlField& c : kControls)
            if (c.control == id && c.combo == (code == CBN_SELENDOK)) return Change(page, context, c);
    }
    switch (key) {
    case Page_Key(EN_CHANGE, kDivideCount): return DivideEdited(page, context);
    case Page_Key(EN_KILLFOCUS, kDivideCount): return DivideLeft(page, context);
    case Page_Key(BN_CLICKED, kDefault): return Default(page, context);
    case Page_Key(BN_CLICKED, kPerfectBindingSetting): return PerfectBindingSetting(page, context);
    case Page_Key(BN_CLICKED, kEntryNameSelect): return EntryNameSelect(page, context);
    case Page_Key(BN_CLICKED, kDefaultPaperType): return DefaultPaperType(page, context);
    // CBN_CLOSEUP comes whether the user chose an entry or gave up, so the tip goes with the list
    // in both cases.
    case Page_Key(CBN_CLOSEUP, kFoldMode):
    case Page_Key(CBN_CLOSEUP, kOutputOrder):
    case Page_Key(CBN_CLOSEUP, kOutTray): Ui_DestroyComboTip(context); return TRUE;
    default: return FALSE;
    }
}

}  // namespace finishing
