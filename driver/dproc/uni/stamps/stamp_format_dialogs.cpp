// The two small dialogs the stamp dialogs open: the date and time format (2083: date format, the
// time switch and time format, with a preview) and the page-number start (2551: the page-number
// format, the chapter number and the start number, with the sample and the chapter pages). Both
// change the sheet's settings in place and put back the copy they took at their start on Cancel.
// Also the steps every stamp dialog shares.
#include <cstring>
#include <map>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_control_table.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "dialog_helpers.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "win/commctrl.h"

namespace stamp_dialogs {

namespace {
// Runs two modal dialogs that edit the live sheet settings while open, and supplies the tooltip,
// combo, number and drawing helpers they use. Each window procedure receives the page context with
// WM_INITDIALOG, keeps a copy of the settings in a map keyed by window, fills its controls and
// hands WM_COMMAND to its command function. A list choice or typed number is written to the
// settings first, then tested by the constraints and rolled back if refused. The caller byte and
// the start-number range have to be set before the dialog that reads them opens, and WM_DESTROY
// drops the map entries.
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}
}  // namespace

// Looks up without inserting, so a dialog that has no tooltip yet, or has already dropped it, gets
// null and the map does not grow.
HWND Tooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

// Belongs in WM_INITDIALOG, before the first constraint check that passes Tooltip(dialog).
// DestroyTooltip is its counterpart in WM_DESTROY.
void MakeTooltip(HWND dialog)
{
    Cst_CreateStopIconTooltips(dialog);
    Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
}

// Does nothing for a dialog that ended before MakeTooltip ran. The entry has to go because Windows
// reuses window handles: a later dialog with the same handle would otherwise find a dead tooltip.
void DestroyTooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    if (found == Tooltips().end()) return;
    // The tooltip window may already be gone by now, so the handle is tested before it is
    // destroyed.
    if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
    Tooltips().erase(found);
}

// The feature lists come first and the outside lists are asked only when the name is not found
// there. The result is null when neither has it, which FindRow accepts.
void* List(const char* name)
{
    void* list = Mdl_FindFeatureList(name);
    return list ? list : Mdl_FindOutsideList(name);
}

// Leaves `id` untouched when nothing is selected, so callers must test the result before they use
// the number.
bool SelectedId(HWND dialog, int combo, LONG* id)
{
    const auto* record = reinterpret_cast<const OptionListItem*>(Page_SelectedComboRecord(dialog, combo));
    if (!record) return false;
    *id = record->id;
    return true;
}

// Reads leading spaces, one optional sign and then digits up to the first other character. " -12x"
// gives -12, while an empty box or a lone "+" returns false and leaves `value` as it was. The
// range is left to the caller.
bool ReadNumber(HWND dialog, int edit, long* value)
{
    WCHAR text[65] = {};
    GetDlgItemTextW(dialog, edit, text, 65);
    int at = 0;
    while (text[at] == u' ') ++at;
    bool negative = false;
    // The index moves past either sign, but only a minus sets `negative`.
    if (text[at] == u'-' || text[at] == u'+') negative = text[at++] == u'-';
    if (text[at] < u'0' || text[at] > u'9') return false;
    long number = 0;
    for (; text[at] >= u'0' && text[at] <= u'9'; ++at) {
        number = number * 10 + (text[at] - u'0');
        if (number > 1000000000L) break;  // far beyond any range of these dialogs
    }
    *value = negative ? -number : number;
    return true;
}

// Draws one row of an owner-drawn combo whose item data points to an OptionListItem. Text and
// focus are separate steps because Windows can ask for a focus change alone, without a redraw of
// the row.
BOOL DrawOptionItem(const DRAWITEMSTRUCT* item)
{
    // An itemID of -1 means that the combo has no item to draw, so no record is read and at most
    // the focus is drawn.
    if (item->itemID != static_cast<UINT>(-1) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
        // CB_ERR in the item data is an error value and not a pointer, so it is ruled out along
        // with null before the record is used.
        if (record && item->itemData != static_cast<ULONG_PTR>(CB_ERR))
            Mdl_DrawIconTextItem(item, record->flagged ? 32515 : 0, record->name);
    }
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

}  // namespace stamp_dialogs

using namespace stamp_dialogs;

// The dialog's lParam is taken up by the page context, so this byte travels in the work area. Set
// it before opening the dialog: FormatRecord reads it again at each use.
void Stamp_SetDateTimeFormatCaller(const PageContext* context, BYTE caller)
{
    Ui_SetWorkAreaField<BYTE>(context, sheet_context::kWorkAreaDateTimeFormatCaller, caller);
}

BYTE Stamp_DateTimeFormatCaller(const PageContext* context)
{
    return Ui_WorkAreaField<BYTE>(context, sheet_context::kWorkAreaDateTimeFormatCaller);
}

// The pointer leads into `settings`, so writing through it changes the sheet directly and it lasts
// no longer than that object. Any byte other than kDateTimeCallerCopyProtect selects DPE_DateTime.
DateTimeFormat* Stamp_DateTimeRecord(OEMDEV* settings, BYTE caller)
{
    if (!settings) return nullptr;
    return caller == kDateTimeCallerCopyProtect ? &settings->CP_DateTime : &settings->DPE_DateTime;
}

namespace {

// The list ends at the first row with an empty key. A missing list gives null, just as an unknown
// id does, and of two rows with the same id the first one wins.
const OptionListItem* FindRow(const char* list, LONG id)
{
    const auto* rows = static_cast<const OptionListItem*>(List(list));
    for (const OptionListItem* row = rows; row && row->key[0]; ++row)
        if (row->id == id) return row;
    return nullptr;
}

// The name without its first and last character appended to `out`.
void AppendInner(const WCHAR* name, WCHAR* out, size_t capacity)
{
    // The scan stops at kOptionNameChars, so a name that fills its array without a terminator is
    // not read past its end.
    size_t length = 0;
    while (name[length] && length < kOptionNameChars) ++length;
    size_t at = 0;
    while (out[at]) ++at;
    // For a name of five characters such as "[abc]", i runs from 1 to 3 and "abc" is appended.
    // Names of two characters or fewer add nothing. The test on `at` keeps one place free for the
    // terminator, so a full buffer cuts the text short.
    for (size_t i = 1; i + 1 < length && at + 1 < capacity; ++i) out[at++] = name[i];
    out[at] = 0;
}

}  // namespace

// Builds the sample from the names in the two lists, not from the current date. `complete` may be
// null; it becomes true only when both formats were found, and does not report text cut off by a
// small buffer.
void Stamp_FormatSampleText(WORD dateFormat, BOOL withTime, WORD timeFormat, WCHAR* out, size_t capacity,
                            bool* complete)
{
    if (complete) *complete = false;
    if (!out || capacity == 0) return;
    // AppendInner looks for the end of the text already in `out`, so the buffer must be terminated
    // before the first append.
    out[0] = 0;
    const OptionListItem* date = FindRow("DateFormat", dateFormat);
    const OptionListItem* time = FindRow("TimeFormat", timeFormat);
    // Both ids must be known even when the time is switched off. Otherwise the sample stays empty.
    if (!date || !time) return;
    AppendInner(date->name, out, capacity);
    if (withTime) {
        size_t at = 0;
        while (out[at]) ++at;
        // The space is written only if a terminator still fits behind it.
        if (at + 1 < capacity) {
            out[at] = u' ';
            out[at + 1] = 0;
        }
        AppendInner(time->name, out, capacity);
    }
    if (complete) *complete = true;
}

// ---- The date and time format dialog (2083) ----

namespace {

constexpr int kFormatNumber = 2083;
// Control ids of the dialog template. kDefault and kHelp also serve the page-number start dialog
// below, whose buttons have the same ids.
enum FormatControl : int {
    kDateLabel = 2084,
    kDateList = 2085,
    kTimeCheck = 2086,
    kTimeList = 2087,
    kPreviewLabel = 2088,
    kPreview = 2089,
    kDefault = 1032,
    kHelp = 9,
};
// Pairs of control id and help topic in the form WinHelp expects, closed by a pair of zeros. A
// label shares the topic of its control, as 2084 and 2085 do.
const DWORD kFormatHelp[] = {2084, 5910, 2085, 5910, 2086, 5920, 2087, 5920, 2088, 5930, 2089, 5930, 1032, 9510, 0, 0};
// OK, Cancel and Help are left out, so Page_DisableWithoutRights is not asked to disable the
// buttons that close or explain the dialog.
const int kFormatNoRights[] = {kDateLabel, kDateList, kTimeCheck, kTimeList, kPreviewLabel, kPreview, kDefault};

// The copy of the settings each open format dialog took at its start.
std::map<HWND, OEMDEV>& FormatCopies()
{
    static std::map<HWND, OEMDEV> copies;
    return copies;
}

// Null when the context has no settings. FormatCommand dereferences the result untested and relies
// on the check made before it in WM_COMMAND.
DateTimeFormat* FormatRecord(PageContext* context)
{
    return Stamp_DateTimeRecord(Mdl_GetOEMDev(context), Stamp_DateTimeFormatCaller(context));
}

// Selects by the stored ids, so both lists must already be filled.
void ShowFormat(HWND dialog, const DateTimeFormat& record)
{
    Page_SelectComboItem(dialog, kDateList, record.wDateFormat);
    Page_SelectComboItem(dialog, kTimeList, record.wTimeFormat);
    CheckDlgButton(dialog, kTimeCheck, record.bTimeFormat ? BST_CHECKED : BST_UNCHECKED);
}

// The text comes from the controls but the state of the time list comes from the record, so update
// the record before calling this.
void FormatPreview(HWND dialog, PageContext* context)
{
    const DateTimeFormat* record = FormatRecord(context);
    LONG date = 0, time = 0;
    // If either list has no selection, the previous preview text stays.
    if (SelectedId(dialog, kDateList, &date) && SelectedId(dialog, kTimeList, &time)) {
        WCHAR text[2 * kOptionNameChars + 2] = {};
        Stamp_FormatSampleText(static_cast<WORD>(date), IsDlgButtonChecked(dialog, kTimeCheck) == BST_CHECKED,
                               static_cast<WORD>(time), text, std::size(text), nullptr);
        SetDlgItemTextW(dialog, kPreview, text);
    }
    Mdl_EnableIfVisible(GetDlgItem(dialog, kTimeList), record && record->bTimeFormat);
    // Comes last because the line above may have just enabled the time list, which must end up
    // disabled for a user without rights.
    Page_DisableWithoutRights(dialog, context, kFormatNoRights);
}

void FillFormat(HWND dialog, const DateTimeFormat& record)
{
    Page_FillCombo(dialog, kDateList, List("DateFormat"));
    Page_FillCombo(dialog, kTimeList, List("TimeFormat"));
    ShowFormat(dialog, record);
}

// Returns true when the message was dealt with, even if the change was refused. Edits go straight
// into the live record, which is why Cancel needs the copy.
bool FormatCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    DateTimeFormat& record = *FormatRecord(context);
    if (code == CBN_SELENDOK && (id == kDateList || id == kTimeList)) {
        LONG chosen = 0;
        if (!SelectedId(dialog, id, &chosen)) return true;
        // A reference lets one path serve both lists: for kTimeList the store and the rollback
        // both act on wTimeFormat.
        WORD& field = id == kDateList ? record.wDateFormat : record.wTimeFormat;
        const WORD old = field;
        field = static_cast<WORD>(chosen);
        // The check is given only the dialog and the control id, not the chosen value, so the
        // choice has to be in the record already. On a refusal the record and the list both go
        // back, to keep them in step.
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), id, -1))) {
            field = old;
            Page_SelectComboItem(dialog, id, old);
        }
        FormatPreview(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kTimeCheck: {
        const DWORD old = record.bTimeFormat;
        record.bTimeFormat = IsDlgButtonChecked(dialog, kTimeCheck) == BST_CHECKED ? 1 : 0;
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kTimeCheck, -1))) {
            record.bTimeFormat = old;
            CheckDlgButton(dialog, kTimeCheck, old ? BST_CHECKED : BST_UNCHECKED);
        }
        // Needed after a refusal as well, because it sets the preview and the time list from the
        // state that finally holds.
        FormatPreview(dialog, context);
        return true;
    }
    // Reads the controls once more and stays open with the focus on a list that has no selection.
    // The date may already be stored when the time list fails; Cancel can still undo that.
    case IDOK: {
        LONG date = 0, time = 0;
        if (!SelectedId(dialog, kDateList, &date)) {
            Mdl_FocusDlgItem(dialog, kDateList);
            return true;
        }
        record.wDateFormat = static_cast<WORD>(date);
        if (!SelectedId(dialog, kTimeList, &time)) {
            Mdl_FocusDlgItem(dialog, kTimeList);
            return true;
        }
        record.wTimeFormat = static_cast<WORD>(time);
        record.bTimeFormat = IsDlgButtonChecked(dialog, kTimeCheck) == BST_CHECKED ? 1 : 0;
        EndDialog(dialog, IDOK);
        return true;
    }
    case IDCANCEL: {
        auto found = FormatCopies().find(dialog);
        // Puts back the whole settings structure, not just the one date and time record, so
        // changes made elsewhere in it while the dialog was open are undone too. This must precede
        // the WM_DESTROY handling, which erases the copy.
        if (found != FormatCopies().end()) *Mdl_GetOEMDev(context) = found->second;
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    case kDefault: {
        Mdl_FocusDlgItem(dialog, kDefault);
        const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
        if (defaults) {
            // Stamp_DateTimeRecord takes a non-const pointer, so the defaults are copied first.
            // The same caller byte picks the matching record, and only that record is replaced.
            OEMDEV copy = *defaults;
            record = *Stamp_DateTimeRecord(&copy, Stamp_DateTimeFormatCaller(context));
        }
        FillFormat(dialog, record);
        // Control id 0 names no single control, and the result is not used: the defaults stay
        // whatever the check returns.
        DoConstraints(0, dialog, Tooltip(dialog), 0, -1);
        FormatPreview(dialog, context);
        return true;
    }
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 5900); return true;
    default: return false;
    }
}

}  // namespace

// The device hook sees each message first, and when it takes one, its result is returned and
// nothing below runs.
INT_PTR CALLBACK Stamp_DateTimeFormatProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kFormatNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        if (!settings) {
            EndDialog(dialog, IDCANCEL);
            // Nothing has been put into the maps yet, and the WM_DESTROY handling copes with
            // missing entries.
            return TRUE;
        }
        Ui_ShowDialogTexts(dialog, "Dlg_DateTimeFormat");
        MakeTooltip(dialog);
        // Must be taken before the user can change anything, since Cancel restores exactly this
        // state.
        FormatCopies()[dialog] = *settings;
        FillFormat(dialog, *FormatRecord(context));
        FormatPreview(dialog, context);
        return TRUE;
    }
    case WM_DESTROY:
        DestroyTooltip(dialog);
        FormatCopies().erase(dialog);
        return FALSE;
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kFormatHelp));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kFormatHelp));
        return TRUE;
    case WM_COMMAND:
        // Controls can send WM_COMMAND when there are no settings, and FormatCommand would then
        // dereference null.
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return FormatCommand(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

// ---- The page-number start dialog (2551) ----

namespace {

constexpr int kStartNumber = 2551;
// The same limits feed the up-down control, the check while typing and the check on OK. The upper
// limit of 100 has three digits, which matches the text limit set for the chapter box.
constexpr LONG kChapterMin = 1, kChapterMax = 100;
enum StartControl : int {
    kFormatLabel = 2552,
    kFormatList = 2553,
    kChapterLabel = 2554,
    kChapter = 2555,
    kChapterUpDown = 2556,
    kChapterRange = 2557,
    kChapterIcon = 2558,
    kStartLabel = 1606,
    kStart = 2241,
    kStartUpDown = 1378,
    kStartRange = 1392,
    kSampleLabel = 2559,
    kSample = 2560,
    kChapterPagesLabel = 2561,
    kChapterPages = 2562,
    kChapterPagesIcon = 2563,
};
// clang-format off
const DWORD kStartHelp[] = {
    2552, 4562, 2553, 4562, 2554, 4564, 2555, 4564, 2556, 4564, 2557, 4564, 1606, 4566, 2241, 4566, 1378, 4566,
    1392, 4566, 2559, 4568, 2560, 4568, 2561, 4569, 2562, 4569, 1032, 9510, 0, 0,
};
// clang-format on
const int kStartNoRights[] = {
    kFormatLabel, kFormatList, kChapterLabel, kChapter, kChapterUpDown,     kChapterRange, kStartLabel, kStart,
    kStartUpDown, kStartRange, kSampleLabel,  kSample,  kChapterPagesLabel, kChapterPages, kDefault};

// Shared by all uses of the dialog and kept until the next Stamp_SetPageNumStartRange call. The
// up-down control takes the values once, at WM_INITDIALOG, while typing and OK read them each
// time.
LONG g_startMin = 1, g_startMax = 99999;

std::map<HWND, OEMDEV>& StartCopies()
{
    static std::map<HWND, OEMDEV> copies;
    return copies;
}

// Refreshes what depends on the format, chapter and start number. Call it after the constraints
// have run, because the lock on the chapter box decides whether the chapter pages are shown or
// blanked and disabled.
void ShowSample(HWND dialog, PageContext* context)
{
    Mdl_ShowPageNumberText(dialog, context, kSample);
    const BOOL locked = Cst_IsControlLocked(kStartNumber, kChapter, Cst_ControlTable());
    EnableWindow(GetDlgItem(dialog, kChapterPagesLabel), !locked);
    EnableWindow(GetDlgItem(dialog, kChapterPages), !locked);
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (locked || !s) {
        SetDlgItemTextW(dialog, kChapterPages, u"");
        return;
    }
    // One element longer than the field and zeroed, so the text is terminated even if
    // szChapterPage is full to its last character.
    WCHAR pages[std::size(OEMDEV{}.szChapterPage) + 1] = {};
    std::memcpy(pages, s->szChapterPage, sizeof s->szChapterPage);
    SetDlgItemTextW(dialog, kChapterPages, pages);
}

void ShowStartFields(HWND dialog, const OEMDEV& s)
{
    Page_SelectComboItem(dialog, kFormatList, s.DateTimePageNo.bPN_PageNumFormat);
    // The cast goes with the TRUE for signed output: -5 becomes a large unsigned number and is
    // shown as "-5" again. Setting the text of a single-line edit also sends EN_CHANGE, so
    // StartCommand runs before this call returns.
    SetDlgItemInt(dialog, kChapter, static_cast<UINT>(s.DateTimePageNo.nPN_ChapterNum), TRUE);
    SetDlgItemInt(dialog, kStart, static_cast<UINT>(s.DateTimePageNo.nPN_StartNum), TRUE);
}

}  // namespace

// When kFlagNumberWritten is set, the constraints are skipped once: the flag is cleared, the other
// flag bits are kept and the number counts as accepted. The next typed number is checked again.
bool stamp_dialogs::TypedNumberRefused(HWND dialog, PageContext* context, int edit)
{
    const LONG flags = Ui_WorkAreaField<LONG>(context, cst_work_area::kFlags);
    if (flags & cst_work_area::kFlagNumberWritten) {
        Ui_SetWorkAreaField<LONG>(context, cst_work_area::kFlags, flags & ~cst_work_area::kFlagNumberWritten);
        return false;
    }
    return Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), static_cast<WORD>(edit), -1));
}

namespace {

bool StartCommand(HWND dialog, PageContext* context, WORD id, WORD code)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DateTimePageNumber& d = s.DateTimePageNo;
    if (id == kFormatList && code == CBN_SELENDOK) {
        LONG chosen = 0;
        if (!SelectedId(dialog, kFormatList, &chosen)) return true;
        const BYTE old = d.bPN_PageNumFormat;
        d.bPN_PageNumFormat = static_cast<BYTE>(chosen);
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kFormatList, -1))) {
            d.bPN_PageNumFormat = old;
            Page_SelectComboItem(dialog, kFormatList, old);
        }
        ShowSample(dialog, context);
        return true;
    }
    if (id == kChapter && code == EN_CHANGE) {
        long typed = 0;
        // Half-typed input is tolerated: an empty box, 0 or 101 leaves the last valid chapter in
        // the settings and the text as typed. OK reports it later.
        if (!ReadNumber(dialog, kChapter, &typed) || typed < kChapterMin || typed > kChapterMax) return true;
        const LONG old = d.nPN_ChapterNum;
        d.nPN_ChapterNum = static_cast<LONG>(typed);
        if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), kChapter, -1))) {
            // The field goes back before the text, because setting the text sends EN_CHANGE again
            // and that nested call must find the old number in place.
            d.nPN_ChapterNum = old;
            SetDlgItemInt(dialog, kChapter, static_cast<UINT>(old), TRUE);
        }
        ShowSample(dialog, context);
        return true;
    }
    if (id == kStart && code == EN_CHANGE) {
        WCHAR text[65] = {};
        GetDlgItemTextW(dialog, kStart, text, 65);
        Ui_FilterNumericText(dialog, kStart, text, FALSE, FALSE);
        const LONG old = d.nPN_StartNum;
        long typed = 0;
        // Reads the box again instead of using `text`, so it sees whatever the filter left there.
        // A number outside the range is not stored, but the sample is still refreshed from the
        // stored one.
        if (ReadNumber(dialog, kStart, &typed) && typed >= g_startMin && typed <= g_startMax) {
            d.nPN_StartNum = static_cast<LONG>(typed);
            if (TypedNumberRefused(dialog, context, kStart)) {
                d.nPN_StartNum = old;
                SetDlgItemInt(dialog, kStart, static_cast<UINT>(old), TRUE);
            }
        }
        ShowSample(dialog, context);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
    case IDOK: {
        LONG format = 0;
        if (!SelectedId(dialog, kFormatList, &format)) {
            Mdl_FocusDlgItem(dialog, kFormatList);
            return true;
        }
        // The numbers go into locals and reach the settings only after each check has passed. A
        // rejected OK therefore changes nothing itself and puts the focus on the first wrong
        // entry.
        long chapter = 0, start = 0;
        if (!ReadNumber(dialog, kChapter, &chapter) || chapter < kChapterMin || chapter > kChapterMax) {
            Ui_MsgBoxNum(dialog, 1, 2, 447, MB_ICONWARNING, kChapterMin, kChapterMax);
            Mdl_FocusDlgItem(dialog, kChapter);
            return true;
        }
        if (!ReadNumber(dialog, kStart, &start) || start < g_startMin || start > g_startMax) {
            Ui_MsgBoxNum(dialog, 1, 2, 98, MB_ICONWARNING, g_startMin, g_startMax);
            Mdl_FocusDlgItem(dialog, kStart);
            return true;
        }
        d.bPN_PageNumFormat = static_cast<BYTE>(format);
        d.nPN_ChapterNum = static_cast<LONG>(chapter);
        d.nPN_StartNum = static_cast<LONG>(start);
        EndDialog(dialog, IDOK);
        return true;
    }
    case IDCANCEL: {
        auto found = StartCopies().find(dialog);
        if (found != StartCopies().end()) s = found->second;
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    case kDefault: {
        Mdl_FocusDlgItem(dialog, kDefault);
        if (const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context)) {
            // Only these three fields are reset; the rest of the record stays. They are set
            // together before the controls, so an EN_CHANGE from the chapter box already meets the
            // new start number.
            d.bPN_PageNumFormat = defaults->DateTimePageNo.bPN_PageNumFormat;
            d.nPN_ChapterNum = defaults->DateTimePageNo.nPN_ChapterNum;
            d.nPN_StartNum = defaults->DateTimePageNo.nPN_StartNum;
        }
        ShowStartFields(dialog, s);
        ShowSample(dialog, context);
        return true;
    }
    case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 4560); return true;
    default: return false;
    }
}

}  // namespace

// Both ends are inclusive. The order of the two is not checked here: with a minimum above the
// maximum, no start number would pass.
void Stamp_SetPageNumStartRange(LONG minimum, LONG maximum)
{
    g_startMin = minimum;
    g_startMax = maximum;
}

INT_PTR CALLBACK Stamp_PageNumStartNumProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kStartNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context =
        message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : Mdl_GetPageContext(dialog);
    switch (message) {
    case WM_INITDIALOG: {
        // Done before the controls are filled, because setting the edit texts below sends
        // WM_COMMAND back into this procedure, and those messages do not carry the context.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        OEMDEV* settings = Mdl_GetOEMDev(context);
        if (!settings) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        Ui_ShowDialogTexts(dialog, "Dlg_PageNumStartNum");
        // The start number reads as it does in the date/time/page dialog.
        if (const WCHAR* label = Page_RowText("Dlg_DateTimePageEdit", "DPE_PageNumStartNum"))
            SetDlgItemTextW(dialog, kStartLabel, label);
        if (const WCHAR* range = Page_RowText("Dlg_DateTimePageEdit", "DPE_PageNumStartNumRange"))
            SetDlgItemTextW(dialog, kStartRange, range);
        MakeTooltip(dialog);
        DoConstraints(0, dialog, nullptr, 0, -1);
        Cst_DispHint(dialog, context, kStartNumber, 1);
        // Taken after the opening constraint pass, so Cancel returns to the settings as that pass
        // left them, and before the edit boxes are filled, since their EN_CHANGE writes to the
        // settings.
        StartCopies()[dialog] = *settings;
        SendDlgItemMessageW(dialog, kChapter, EM_LIMITTEXT, 3, 0);
        SendDlgItemMessageW(dialog, kChapterUpDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, kChapterUpDown, UDM_SETRANGE32, kChapterMin, kChapterMax);
        SendDlgItemMessageW(dialog, kStart, EM_LIMITTEXT, 5, 0);
        SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(dialog, kStartUpDown, UDM_SETRANGE32, static_cast<WPARAM>(g_startMin), g_startMax);
        Page_FillCombo(dialog, kFormatList, List("DPE_PN_PageNumFormat"));
        ShowStartFields(dialog, *settings);
        ShowSample(dialog, context);
        // Has to follow ShowSample, which enables the chapter pages when the chapter box is not
        // locked.
        Page_DisableWithoutRights(dialog, context, kStartNoRights);
        return TRUE;
    }
    case WM_DESTROY:
        DestroyTooltip(dialog);
        StartCopies().erase(dialog);
        return FALSE;
    // Windows sends this for a fixed-height owner-drawn combo before WM_INITDIALOG, so the answer
    // must not depend on the context or on the maps.
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlID == kFormatList) {
            item->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item) return FALSE;
        if (item->CtlID == kFormatList) return DrawOptionItem(item);
        if (item->CtlID == kChapterIcon || item->CtlID == kChapterPagesIcon) {
            Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons());
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kStartHelp));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kStartHelp));
        return TRUE;
    case WM_COMMAND:
        if (!Mdl_GetOEMDev(context)) return FALSE;
        return StartCommand(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}
