// The Cover Page's changes: check boxes and combos through the page change cycle (with the
// booklet copy of the front cover tray and the insert page reset), the entry papers, the insert
// page edits, the per-page list editor, the entry-paper and default paper type dialogs, Default.
#include <cstring>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "model.h"
#include "oemdev_values.h"
#include "docpages/page_cover.h"
#include "docpages/page_cover_parts.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "perpage/perpage_dialog.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace sc = sheet_context;

namespace cover::parts {
namespace {

// Carries out what the user does on the page. Command sorts the notices by code and hands them to
// Clicked, Selected or the insert page handlers. Most changes run through ChangeCheck or
// ChangeCombo, which describe to Page_ChangeSetting how to read the control into its field and how
// to show the field again. Entry papers, insert page edits and Default store values themselves and
// run the checks they need. An insert page number is stored as it is typed, checked against the
// constraints when the edit loses the focus, and checked against its range when the page is left.
constexpr int kMediaTypeCombo = 1003;

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

void RepaintControl(HWND page, int id)
{
    if (HWND control = GetDlgItem(page, id)) InvalidateRect(control, nullptr, TRUE);
}

// ---- Check boxes and combos ----

ChangeOutcome ChangeCheck(HWND page, PageContext* context, int id, SettingField field,
                          std::initializer_list<SettingField> preview = {},
                          std::function<void(HWND, PageContext*)> beforeNotices = nullptr)
{
    // The two callbacks below hold these locals by reference, so they may be used only while
    // Page_ChangeSetting runs and must not be kept beyond it.
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(id), {field}, preview, {}, {}, std::move(beforeNotices)};
    change.read = [&](HWND p, PageContext*) {
        // FALSE says there was nothing to read, and the field keeps its value.
        if (!GetDlgItem(p, id)) return FALSE;
        Page_SetFieldValue(*s, field, Checked(p, id) ? 1 : 0);
        return TRUE;
    };
    // Shows the stored value again, for a change that did not stay as the user made it.
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, id, Page_FieldValue(*s, field)); };
    return Page_ChangeSetting(Descriptor(), page, context, change);
}

ChangeOutcome ChangeCombo(HWND page, PageContext* context, int id, SettingField field,
                          std::initializer_list<SettingField> preview = {},
                          std::function<void(HWND, PageContext*)> beforeNotices = nullptr)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(id), {field}, preview, {}, {}, std::move(beforeNotices)};
    change.read = [&](HWND p, PageContext*) {
        const BYTE* record = Page_SelectedComboRecord(p, id);
        // Without a selected record there is no id to store, so the field stays as it is.
        if (!record) return FALSE;
        Page_SetFieldValue(*s, field, Cst_ItemId(record));
        return TRUE;
    };
    // Goes back through SelectCombo, so a tray id is compared as a 16-bit value here too.
    change.reselect = [&](HWND p, PageContext*) { SelectCombo(p, id, Page_FieldValue(*s, field)); };
    return Page_ChangeSetting(Descriptor(), page, context, change);
}

// After a post-inserter cover was unchecked: an insert page number its edit shows outside the
// range goes back to the default's.
void ResetInsertPage(HWND page, PageContext* context, bool front)
{
    // ReadInsertPage looks at the edit's visibility and not at its enable state. A bad number left
    // in an edit that goes off with its check box would therefore keep the user on the page with
    // no way to correct it.
    const int box = front ? kInserterFront : kInserterBack;
    const int edit = front ? kFrontPage : kBackPage;
    // The box is read again instead of being taken as unchecked, because it may have been checked
    // by this click or set back by the change cycle.
    if (!GetDlgItem(page, box) || Checked(page, box) || !GetDlgItem(page, edit)) return;
    const Range range = InsertPageRange(front);
    BOOL translated = FALSE;
    const UINT number = GetDlgItemInt(page, edit, &translated, FALSE);
    // A usable number stays. With a range of 1 to 20 a 7 is kept, while 25 or an empty edit goes
    // on to the default.
    if (translated && static_cast<LONG>(number) >= range.minimum && static_cast<LONG>(number) <= range.maximum) return;
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!s || !defaults) return;
    const SettingField field = front ? COVER_MFP_FIELD(nPIFCoverNum) : COVER_MFP_FIELD(nPIBCoverNum);
    // The field is written before the edit. The change notice the edit sends then finds the number
    // already stored and does not report a second change.
    Page_SetFieldValue(*s, field, Page_FieldValue(*defaults, field));
    ShowInsertPage(page, edit, front ? kFrontPageSpin : kBackPageSpin, Page_FieldValue(*s, field));
    // The check runs on the new number; pictures, hint and notices follow it so that they reflect
    // its outcome.
    Page_CheckConstraints(page);
    Page_SetFinishPosPictures(page, context);
    Cst_DispHint(page, context, kPageKey, 1);
    Page_SendNotices(page, context);
}

LRESULT InserterCover(HWND page, PageContext* context, bool front)
{
    const SettingField field = front ? COVER_MFP_FIELD(bPIFCover) : COVER_MFP_FIELD(bPIBCover);
    // The field is also passed as a preview field, unlike those of the plain cover boxes.
    ChangeCheck(page, context, front ? kInserterFront : kInserterBack, field, {field});
    RepaintControl(page, front ? kInserterFrontTray : kInserterBackTray);
    // Comes after the change cycle, because only then is it settled whether the box stayed
    // unchecked.
    ResetInsertPage(page, context, front);
    return TRUE;
}

LRESULT FrontCoverTray(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // In a booklet the back cover comes from the front cover's tray.
    ChangeCombo(page, context, kFrontTray, PAGE_OEM_FIELD(nFrontCoverTray), {}, [s](HWND p, PageContext*) {
        if (!IsBookletPrintType(s->nDuplex)) return;
        s->nBackCoverTray = s->nFrontCoverTray;
        SelectCombo(p, kBackTray, s->nBackCoverTray);
    });
    // Marked after the cycle, from the stored tray, which is the old one again if the change was
    // taken back.
    Prn_MarkEntryPaperAvailability(page, context, s->nFrontCoverTray, kFrontEntry, s->bPerfectBinding);
    return TRUE;
}

LRESULT BackCoverTray(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    ChangeCombo(page, context, kBackTray, PAGE_OEM_FIELD(nBackCoverTray));
    Prn_MarkEntryPaperAvailability(page, context, s->nBackCoverTray, kBackEntry, s->bPerfectBinding);
    return TRUE;
}

// The constraint engine reads the list the selector shows while it checks the change.
LRESULT PerPageList(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const SettingField field = COVER_MFP_FIELD(nPerPageList);
    // ChangeCombo cannot be used here, since both callbacks also have to keep listShown in step
    // with the field.
    SettingChange change{kPerPageList, {field}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) {
        const BYTE* record = Page_SelectedComboRecord(p, kPerPageList);
        if (!record) return FALSE;
        Page_SetFieldValue(*s, field, Cst_ItemId(record));
        // List ids count from 1 and listShown from 0, so choosing list 3 sets 2. It is set while
        // the value is read, which is before the change is checked.
        Ui_PerPageEditState().listShown = Page_FieldValue(*s, field) - 1;
        return TRUE;
    };
    change.reselect = [&](HWND p, PageContext*) {
        SelectCombo(p, kPerPageList, Page_FieldValue(*s, field));
        // A change that is taken back must take listShown back too, or it would point to a list
        // the combo no longer shows.
        Ui_PerPageEditState().listShown = Page_FieldValue(*s, field) - 1;
    };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// ---- Entry papers ----

LRESULT EntryPaper(HWND page, PageContext* context, bool front)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const int id = front ? kFrontEntry : kBackEntry;
    TrayEntryNameSet& set = s->TrayEntryNameSetInfo;
    // Kept in full so that a refused choice can be put back. The references are handled as copies
    // because they sit unaligned in the record.
    const EntryPaperRef kept = front ? set.FCTaryEntryName : set.BCTaryEntryName;
    EntryPaperRef chosen = kept;
    // The reference names the tray it belongs to, so it gets the cover's present tray before the
    // chosen entry is read into it.
    chosen.nValueTray = front ? s->nFrontCoverTray : s->nBackCoverTray;
    // With no usable selection nothing has been stored yet, so leaving here changes nothing.
    if (!Prn_GetEntryPaperComboSel(page, id, &chosen)) return 0;
    (front ? set.FCTaryEntryName : set.BCTaryEntryName) = chosen;
    // The choice has to be in the settings by now, since DoConstraints is not given the new value.
    const int result = DoConstraints(0, page, Page_Tooltip(page), static_cast<WORD>(id), -1);
    // Both a No to the question and a warning undo the choice, in the settings and in the combo.
    if (result == kConstraintQuestionNo || result == kConstraintWarned) {
        (front ? set.FCTaryEntryName : set.BCTaryEntryName) = kept;
        Prn_SelectEntryPaperCombo(page, id, &kept);
    }
    // Read back from the settings to see what is left after a possible undo. Only the entry's
    // index counts: a reference whose tray number alone was brought up to date sends no notices.
    const SHORT now = (front ? set.FCTaryEntryName : set.BCTaryEntryName).nEntryNameIndex;
    if (now != kept.nEntryNameIndex) Page_SendNotices(page, context);
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

// ---- Insert page edits ----

// The page work area's flag word; bit 0 marks a number the spin's arrows have just written into
// their edit, so that the edit's change notice does not set the spin again.
constexpr LONG kFlagInsertPageFromSpin = 0x1;

// Reads as no flags when the sheet has no work area, and SetWorkFlags then writes nothing.
LONG WorkFlags(PageContext* context)
{
    return Mdl_GetPageWorkArea(context) ? Ui_WorkAreaField<LONG>(context, sc::kWorkAreaConstraintFlags) : 0;
}

void SetWorkFlags(PageContext* context, LONG set, LONG clear)
{
    if (Mdl_GetPageWorkArea(context))
        Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaConstraintFlags, (WorkFlags(context) & ~clear) | set);
}

LRESULT InsertPageEdited(HWND page, PageContext* context, bool front)
{
    // The page's start writes the edits before it shows the settings: that is not the user's.
    if (Page_IsStarting(page)) return TRUE;
    const int edit = front ? kFrontPage : kBackPage;
    // A nested call is possible here: moving the spin below can write into the edit and bring its
    // notice back into this function.
    OEMDEV* s = Mdl_GetOEMDev(context);
    BOOL translated = FALSE;
    const UINT number = GetDlgItemInt(page, edit, &translated, FALSE);
    // The spin follows a typed number it can show. It writes its position back into the edit,
    // so only a different position is set: the edit's notice of that write then changes nothing.
    // A number the spin's arrows wrote is the spin's own already.
    const Range range = InsertPageRange(front);
    const int spin = front ? kFrontPageSpin : kBackPageSpin;
    // The mark is used up by the first notice, so the next typed number moves the spin again.
    if (WorkFlags(context) & kFlagInsertPageFromSpin) SetWorkFlags(context, 0, kFlagInsertPageFromSpin);
    else if (translated && static_cast<LONG>(number) >= range.minimum && static_cast<LONG>(number) <= range.maximum &&
             SendDlgItemMessageW(page, spin, UDM_GETPOS32, 0, 0) != static_cast<LRESULT>(number))
        SendDlgItemMessageW(page, spin, UDM_SETPOS32, 0, static_cast<LPARAM>(number));
    const SettingField field = front ? COVER_MFP_FIELD(nPIFCoverNum) : COVER_MFP_FIELD(nPIBCoverNum);
    // The number is checked against its range only when the user leaves the page.
    if (translated && Page_FieldValue(*s, field) != static_cast<LONG>(number)) {
        Page_SetFieldValue(*s, field, static_cast<LONG>(number));
        Ui_NotifyPageChanged(page, context);
    }
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

LRESULT InsertPageLeft(HWND page, PageContext* context, bool front)
{
    const int edit = front ? kFrontPage : kBackPage;
    // The number is in the settings already, stored by InsertPageEdited, so the check sees it.
    const int result = DoConstraints(0, page, Page_Tooltip(page), static_cast<WORD>(edit), -1);
    Page_SetFinishPosPictures(page, context);
    if (result == kConstraintQuestionNo) {
        // After a No the user goes back to the edit to change the number. The hint and enable
        // state are left for the next time the edit is left.
        SetFocus(GetDlgItem(page, edit));
        Ui_SetPageMsgResult(page, context);
        return TRUE;
    }
    Cst_DispHint(page, context, kPageKey, 1);
    EnableControls(page, context);
    Page_Repaint(page, 0);
    return TRUE;
}

// ---- Dialogs ----

LRESULT PerPageEditor(HWND page, PageContext* context)
{
    // The editor starts from its first entry, whatever was edited the last time.
    Ui_PerPageEditState().editedEntry = 0;
    // The mark spans exactly the time the modal dialog runs. A way out added between the two calls
    // would have to clear it as well.
    Mdl_SetSubDialogOpen(context, 1);
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kPerPageEditorDialog, Dlg_PerPageSettingProc,
                                       reinterpret_cast<LPARAM>(context));
    Mdl_SetSubDialogOpen(context, 0);
    // Done after a cancel too, unlike the rest, which needs IDOK.
    RefreshEntryPapers(page, context);
    if (result == IDOK) {
        const OEMDEV* s = Mdl_GetOEMDev(context);
        // The list is filled afresh before the selection, because filling has to come first for
        // SelectCombo to find the value.
        FillCombo(page, kPerPageList);
        SelectCombo(page, kPerPageList, s->CoverMFP.nPerPageList);
        // The front cover and the front inserter are shown again from the settings, which the
        // editor may have changed. EnableControls below reads these boxes.
        Page_SetCheck(page, kFrontCover, s->bFrontCover);
        Page_SetCheck(page, kInserterFront, s->CoverMFP.bPIFCover);
        Page_SendNotices(page, context);
        Page_CheckConstraints(page);
        EnableControls(page, context);
    }
    Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT EntryNameSelect(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    TrayEntryNameSet& set = s->TrayEntryNameSetInfo;
    EntryPaperRef front = set.FCTaryEntryName;
    // The dialog works on the settings, so the page's present choices and trays are written there
    // first, through copies of the unaligned references.
    front.nValueTray = s->nFrontCoverTray;
    // The result is not looked at: the reference goes back with the cover's tray either way.
    Prn_GetEntryPaperComboSel(page, kFrontEntry, &front);
    set.FCTaryEntryName = front;
    EntryPaperRef back = set.BCTaryEntryName;
    back.nValueTray = s->nBackCoverTray;
    Prn_GetEntryPaperComboSel(page, kBackEntry, &back);
    set.BCTaryEntryName = back;
    const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), page, kEntryNameSelectDialog, Dlg_EntryNameSelectProc,
                                       reinterpret_cast<LPARAM>(context));
    // After a cancel only the entry paper lists are brought up to date. Any other result runs the
    // whole activation again, with its constraint checks and spool adjustments.
    if (result == IDCANCEL) RefreshEntryPapers(page, context);
    else SetActive(page, context);
    return TRUE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    // The page is refreshed whatever came of the dialog, as no result is looked at here.
    Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo);
    SetActive(page, context);
    EnableControls(page, context);
    return TRUE;
}

// ---- Default ----

enum class Shown { Check, Combo, InsertPage };
// One line of the Default work: the control that must exist, the field it stands for, and the way
// TakeDefaults shows the new value.
struct DefaultRow {
    int control;
    SettingField field;
    Shown shown;
};

// Copies the default of each field whose control exists and differs, and shows it; true when any did.
bool TakeDefaults(HWND page, OEMDEV& s, const OEMDEV& d, std::initializer_list<DefaultRow> rows)
{
    bool changed = false;
    for (const DefaultRow& row : rows) {
        // A field whose control is not on the page keeps its value. A control that is merely
        // hidden still exists, so its field is reset.
        if (!GetDlgItem(page, row.control)) continue;
        const LONG value = Page_FieldValue(d, row.field);
        if (Page_FieldValue(s, row.field) == value) continue;
        // Stored before it is shown. For an insert page the edit's notice then meets the number
        // already in the settings.
        Page_SetFieldValue(s, row.field, value);
        changed = true;
        switch (row.shown) {
        case Shown::Check: Page_SetCheck(page, row.control, value); break;
        case Shown::Combo: SelectCombo(page, row.control, value); break;
        case Shown::InsertPage:
            // The row names only the edit, so the spin that goes with it is worked out here.
            ShowInsertPage(page, row.control, row.control == kFrontPage ? kFrontPageSpin : kBackPageSpin, value);
            break;
        }
    }
    return changed;
}

// Clears a cover's entry paper; true when it held one (its combo then shows "none").
bool ClearEntryPaper(HWND page, TrayEntryName& reference, int comboId)
{
    // Prn_ClearEntryPaperRef works on a copy, which is written back only when it reports that
    // something was cleared. An empty reference thus does not count as a change.
    EntryPaperRef copy = reference;
    if (!Prn_ClearEntryPaperRef(&copy)) return false;
    reference = copy;
    Prn_SelectEntryPaperCombo(page, comboId, &copy);
    return true;
}

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return 0;
    // If an insert page edit still has the focus, moving it away runs InsertPageLeft on the old
    // number before the defaults are taken.
    Mdl_FocusDlgItem(page, kDefault);
    OEMDEV& s = *settings;
    const OEMDEV& d = *defaults;
    // The covers come first, then their entry papers, then the rest. One flag gathers the result
    // of all four steps.
    bool changed = TakeDefaults(page, s, d,
                                {{kFrontCover, PAGE_OEM_FIELD(bFrontCover), Shown::Check},
                                 {kFrontMode, PAGE_OEM_FIELD(nFrontCoverMode), Shown::Combo},
                                 {kFrontTray, PAGE_OEM_FIELD(nFrontCoverTray), Shown::Combo},
                                 {kBackCover, PAGE_OEM_FIELD(bBackCover), Shown::Check},
                                 {kBackMode, PAGE_OEM_FIELD(nBackCoverMode), Shown::Combo},
                                 {kBackTray, PAGE_OEM_FIELD(nBackCoverTray), Shown::Combo}});
    // Both entry papers go, even when the cover settings equal the defaults already.
    changed |= ClearEntryPaper(page, s.TrayEntryNameSetInfo.FCTaryEntryName, kFrontEntry);
    // The compound assignment calls its right side even when the flag is set already. A
    // short-circuiting test would skip the remaining resets after the first change.
    changed |= ClearEntryPaper(page, s.TrayEntryNameSetInfo.BCTaryEntryName, kBackEntry);
    changed |= TakeDefaults(page, s, d,
                            {{kOhp, PAGE_OEM_FIELD(bOHP), Shown::Check},
                             {kOhpMode, PAGE_OEM_FIELD(nOHPMode), Shown::Combo},
                             {kOhpTray, PAGE_OEM_FIELD(nOHPTray), Shown::Combo},
                             {kPerPage, COVER_MFP_FIELD(bUsePerPageSet), Shown::Check},
                             {kPerPageList, COVER_MFP_FIELD(nPerPageList), Shown::Combo},
                             {kInserterFront, COVER_MFP_FIELD(bPIFCover), Shown::Check},
                             {kInserterFrontTray, COVER_MFP_FIELD(nPIFCoverTray), Shown::Combo},
                             {kInserterBack, COVER_MFP_FIELD(bPIBCover), Shown::Check},
                             {kInserterBackTray, COVER_MFP_FIELD(nPIBCoverTray), Shown::Combo},
                             {kFrontPage, COVER_MFP_FIELD(nPIFCoverNum), Shown::InsertPage},
                             {kBackPage, COVER_MFP_FIELD(nPIBCoverNum), Shown::InsertPage}});
    // Settings that equal the defaults already are not announced. Otherwise the callback marks the
    // entry papers by the trays just restored.
    if (changed)
        Page_AnnounceDefault(page, context, kPageKey, [&] {
            Prn_MarkEntryPaperAvailability(page, context, s.nFrontCoverTray, kFrontEntry, s.bPerfectBinding);
            Prn_MarkEntryPaperAvailability(page, context, s.nBackCoverTray, kBackEntry, s.bPerfectBinding);
        });
    // Runs without a change as well, so the page ends in a consistent state either way.
    EnableControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT Clicked(HWND page, PageContext* context, int id)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    switch (id) {
    case kFrontCover:
        // The outcome of the change is not used: the click counts as handled even when the change
        // was taken back.
        ChangeCheck(page, context, id, PAGE_OEM_FIELD(bFrontCover));
        RepaintControl(page, kFrontMode);
        return TRUE;
    case kBackCover:
        ChangeCheck(page, context, id, PAGE_OEM_FIELD(bBackCover));
        RepaintControl(page, kBackMode);
        return TRUE;
    case kOhp:
        ChangeCheck(page, context, id, PAGE_OEM_FIELD(bOHP));
        // The mode combo is repainted only for models that offer a mode.
        if (ModelSwitches().ohpMode) RepaintControl(page, kOhpMode);
        return TRUE;
    case kPerPage:
        // The per-page list may have switched the front cover: show it again.
        ChangeCheck(page, context, id, COVER_MFP_FIELD(bUsePerPageSet), {},
                    [s](HWND p, PageContext*) { Page_SetCheck(p, kFrontCover, s->bFrontCover); });
        RepaintControl(page, kPerPageList);
        return TRUE;
    case kInserterFront: return InserterCover(page, context, true);
    case kInserterBack: return InserterCover(page, context, false);
    case kPerPageEdit: return PerPageEditor(page, context);
    case kEntryNameSelect: return EntryNameSelect(page, context);
    case kDefaultPaperType: return DefaultPaperType(page, context);
    case kDefault: return Default(page, context);
    // FALSE leaves clicks on other controls, such as the preview or the printer information
    // button, to the caller.
    default: return FALSE;
    }
}

// Simple combos go straight through ChangeCombo. The trays of the covers, the per-page list and
// the entry papers have handlers of their own, because other values depend on them.
LRESULT Selected(HWND page, PageContext* context, int id)
{
    switch (id) {
    case kFrontMode: ChangeCombo(page, context, id, PAGE_OEM_FIELD(nFrontCoverMode)); return TRUE;
    case kBackMode: ChangeCombo(page, context, id, PAGE_OEM_FIELD(nBackCoverMode)); return TRUE;
    case kOhpMode: ChangeCombo(page, context, id, PAGE_OEM_FIELD(nOHPMode)); return TRUE;
    case kOhpTray: ChangeCombo(page, context, id, PAGE_OEM_FIELD(nOHPTray)); return TRUE;
    case kInserterFrontTray:
        // The inserter trays name their field a second time as a preview field, which the modes
        // and the interleave tray do not.
        ChangeCombo(page, context, id, COVER_MFP_FIELD(nPIFCoverTray), {COVER_MFP_FIELD(nPIFCoverTray)});
        return TRUE;
    case kInserterBackTray:
        ChangeCombo(page, context, id, COVER_MFP_FIELD(nPIBCoverTray), {COVER_MFP_FIELD(nPIBCoverTray)});
        return TRUE;
    case kFrontTray: return FrontCoverTray(page, context);
    case kBackTray: return BackCoverTray(page, context);
    case kPerPageList: return PerPageList(page, context);
    case kFrontEntry: return EntryPaper(page, context, true);
    case kBackEntry: return EntryPaper(page, context, false);
    default: return FALSE;
    }
}

}  // namespace

LRESULT Notify(HWND page, PageContext* context, const NMHDR* header)
{
    if (!header || header->code != UDN_DELTAPOS ||
        (header->idFrom != static_cast<UINT_PTR>(kFrontPageSpin) &&
         header->idFrom != static_cast<UINT_PTR>(kBackPageSpin)))
        return 0;
    // The step's number, kept in the spin's range, goes into the edit; the spin does not step
    // itself, and the edit's change notice stores the number.
    SetWorkFlags(context, kFlagInsertPageFromSpin, 0);
    const BOOL result = Dlg_ApplyUpDownDelta(page, context, reinterpret_cast<const NMUPDOWN*>(header));
    SetWorkFlags(context, 0, kFlagInsertPageFromSpin);  // an edit that kept its text said nothing
    // A dialog procedure returns a notification's answer through DWLP_MSGRESULT; TRUE alone only
    // says it was handled. For UDN_DELTAPOS a nonzero answer stops the spin from moving by itself.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, result);
    return TRUE;
}

LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    // The notice code is in the high word and the control's id in the low word. The codes of
    // buttons, combos and edits used here have different values, so one switch serves them all.
    const WORD code = HIWORD(key);
    const int id = LOWORD(key);
    switch (code) {
    case BN_CLICKED: return Clicked(page, context, id);
    // Sent when the user settles on an entry. A list closed by cancelling sends another code and
    // changes nothing.
    case CBN_SELENDOK: return Selected(page, context, id);
    case EN_CHANGE:
        // The page's edits other than the two insert page edits, if they send this notice, are
        // left to the caller.
        if (id == kFrontPage || id == kBackPage) return InsertPageEdited(page, context, id == kFrontPage);
        return FALSE;
    case EN_KILLFOCUS:
        if (id == kFrontPage || id == kBackPage) return InsertPageLeft(page, context, id == kFrontPage);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace cover::parts
