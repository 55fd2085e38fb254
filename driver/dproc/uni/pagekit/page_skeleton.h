// The skeleton every document page follows: one routing of each message through the shared
// handlers and the device library's hook in a fixed order, the common steps of a page's start,
// activation, leave check and apply, and the change cycle by which a control writes one setting
// (keep, check, refuse or accept, notices). The page files give a descriptor and their handlers.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <span>

#include "oemdev.h"
#include "pagekit/setting_field.h"
#include "proc/proc_context.h"
#include "win/user32.h"

// The lines of every document page's template: the etched frame round the preview, the rules above
// and below the page's own controls and the rule between its two columns.
namespace page_frame {
constexpr int kFrame = 1199, kTopRule = 1069, kColumnRule = 1135, kBottomRule = 1074;
}  // namespace page_frame

// Private message that asks a page to subclass its tip combo boxes again (the Easy Set edit
// dialog replaced the sheet's subclassing).
constexpr UINT kPageResubclassCombos = 1125;

// The order of the preview pane and the paper lists in the routing of every message.
enum class PageStepOrder { PreviewFirst, PaperListsFirst };
// Which controls the page's WM_MEASUREITEM answers for.
enum class MeasureScope { None, ComboBoxes, AnyControl };

struct PageMeasureRow {
    LONG controlId;  // 0 ends the table
    LONG itemHeight;
};

// A read-back of the leave check: FALSE keeps the user on the page with the focus on
// `focusControl` (0: the routine placed the focus itself, or none moves).
// A read-back is skipped when the window lacks its control (`control`, else `focusControl`): inside
// My Tab only the chosen groups of a page are there, and a control that is not there says nothing.
struct PageReadBack {
    BOOL (*read)(HWND page, PageContext* context);  // null ends the table
    LONG focusControl;
    LONG control = 0;
};

// A page states what departs from the common case: the paper lists before the preview, the
// pre-filter and the once-per-sheet checks run, the leave check shows range messages.
struct DocPageDescriptor {
    LONG key;  // the page key the shared handlers and the hook know the page by
    WORD templateId;
    WORD logoKind;      // passed to the device library's logo picture
    DWORD helpContext;  // help at PSN_HELP
    PageStepOrder order = PageStepOrder::PaperListsFirst;
    bool commonPreFilter = true;  // the combo-box pre-filter of every dialog
    bool initChecks = true;       // the once-per-sheet checks at WM_INITDIALOG
    MeasureScope measureScope;
    const PageMeasureRow* measure;
    const DWORD* helpIds;   // {control id, help id} pairs for WM_HELP and WM_CONTEXTMENU, 0 ends
    const char* textTable;  // the page's control-text table by its data entry
    const LONG* tipCombos;  // combos with a fit tip, subclassed again by kPageResubclassCombos; 0 ends
    bool validates = true;  // the leave check shows range messages
    const PageReadBack* readBacks;
    // The text-fit check before help: true when it ran, and help is skipped (null: help only).
    bool (*fitCheck)(HWND page, PageContext* context);

    // The page's own handlers; any may be null.
    LRESULT (*init)(HWND page, PageContext* context);  // after the common start; its result is returned
    LRESULT (*setActive)(HWND page, PageContext* context);
    void (*apply)(HWND page, PageContext* context);
    LRESULT (*command)(HWND page, PageContext* context, DWORD key, LPARAM lParam);
    BOOL (*drawItem)(HWND page, PageContext* context, const DRAWITEMSTRUCT* item);
    void (*destroy)(HWND page, PageContext* context);
    void (*enable)(HWND page, PageContext* context);  // the enable state, after every change
    // A notice of one of the page's controls (an up-down step); its answer is the message's.
    LRESULT (*notify)(HWND page, PageContext* context, const NMHDR* header);
    // The right-click menu of a page that has no controls in My Tab: nonzero when a command ran
    // (null: the My Tab menu of the page's registered controls). Help opens when it answers 0.
    BOOL (*contextMenu)(HWND page, HWND clicked, LPARAM point);
};

// The page procedure's body for every message.
LRESULT Page_Route(const DocPageDescriptor& page, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The shared steps of the routing, reported as they run (for tests of the order): "tab tips",
// "easy set", "preview", "paper lists", "hook", "pre-filter", "init checks", "page".
enum class PageStep { TabTips, EasySet, Preview, PaperLists, Hook, PreFilter, InitChecks, Page };
void Page_SetStepObserver(std::function<void(PageStep, UINT message)> observer);

// The state a page keeps for its own window (two sheets in one process do not share it); it goes
// with the window at WM_DESTROY.
HWND Page_Tooltip(HWND page);
// The constraint check of the whole page (no control changed) with the page's tooltip; the check's
// result.
int Page_CheckConstraints(HWND page);
bool Page_IsRefilling(HWND page);
// True while the page's own start runs: edit notices its set-up causes are not the user's.
bool Page_IsStarting(HWND page);
void Page_SetRefilling(HWND page, bool refilling);
// The Enter-key toggle of a combo whose selection opens a dialog: while Enter is held down, every
// second selection notice is skipped (true), so that one key press opens the dialog once.
bool Page_SkipEnterRepeat(HWND page, int comboId);
// Number of page windows with state (for tests).
size_t Page_StateCount();

// The sheet's N-up value of before a poster was chosen; -1 when none.
LONG Page_LastNupBeforePoster(const PageContext* context);
void Page_SetLastNupBeforePoster(const PageContext* context, LONG nup);
bool Page_IsValidating(const PageContext* context);

// ---- The change cycle ----

struct SettingChange {
    WORD controlId;
    std::initializer_list<SettingField> fields;         // kept before, restored on refusal, compared after
    std::initializer_list<SettingField> previewFields;  // OEMDEV fields shown old during the check
    // Reads the control into the settings; FALSE ends the cycle (the routine has restored).
    std::function<BOOL(HWND, PageContext*)> read;
    // Shows the settings in the control again after a refusal.
    std::function<void(HWND, PageContext*)> reselect;
    // Runs after acceptance when the fields changed, before the notices.
    std::function<void(HWND, PageContext*)> beforeNotices;
    int pictureControl = 0;  // owner-drawn picture repainted with the page
};
struct ChangeOutcome {
    bool read = false;     // the read-back took the value
    bool refused = false;  // the check refused it: the old values are back
    bool changed = false;  // the fields differ from before
};
// One change of a control: keep, preview override, read, check (100 and 101 refuse), clear the
// override, hint, notices when changed, enable state and repaint.
ChangeOutcome Page_ChangeSetting(const DocPageDescriptor& page, HWND window, PageContext* context,
                                 const SettingChange& change);
// The settings-changed notice and the Easy Set untitled mark.
void Page_SendNotices(HWND page, PageContext* context);
// The same after Restore Defaults: the Easy Set group shows the set the settings now equal, if any.
void Page_SendDefaultNotices(HWND page, PageContext* context);
// Invalidates the picture control (when given) and the page.
void Page_Repaint(HWND page, int pictureControl);
// A detail dialog between the sheet's sub-dialog-open marks; OK (1) sends the notices. The result.
INT_PTR Page_RunDetailDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure);
// A detail dialog's working settings copied into, and back from, the sheet's backup slot (taken at
// its start, put back by Cancel).
void Page_BackUpSettings(PageContext* context);
void Page_RestoreSettings(PageContext* context);
// A detail dialog's help for WM_HELP (the control under the question mark) and WM_CONTEXTMENU,
// from its control-to-topic list.
void Page_DialogHelp(UINT message, WPARAM wParam, LPARAM lParam, const DWORD* ids);
// A check box of the page shown from a setting (nonzero: checked); a control the template lacks is
// left alone.
void Page_SetCheck(HWND page, int id, LONG value);
// A check box read into a 0/1 field; FALSE, with the field left, when the template lacks it.
BOOL Page_ReadCheck(HWND page, int id, BYTE& field);
// The Default Paper Setting dialog from a page's button (the media type combo `mediaTypeCombo`
// follows an accepted dialog, with the chosen tray's media type unless the tray is automatic, and
// the notices are sent). True when the dialog was accepted.
bool Page_RunDefaultPaperDialog(HWND page, PageContext* context, int mediaTypeCombo);
// The owner-drawn parts every document page has: the hint icon, the settings icon panel, the
// preview pane (`previewId`) and the page's stop icons. FALSE when `item` is none of them.
BOOL Page_DrawSharedItem(HWND page, PageContext* context, LONG pageKey, int previewId, std::span<const int> stopIcons,
                         const DRAWITEMSTRUCT* item);
// Selects the item of combo `comboId` whose record's id is `value`; none when no item has it.
// Nothing when the page lacks the combo.
void Page_SelectComboItem(HWND page, int comboId, LONG value);
// The record of the combo's selected item; null without a selection or without the combo.
const BYTE* Page_SelectedComboRecord(HWND page, int comboId);
// Greys out `controls` when the user may not change the document's settings.
void Page_DisableWithoutRights(HWND page, const PageContext* context, std::span<const int> controls);
// The focus to the sheet's tab control, as every page does when it becomes active. A page already
// shown that runs its activation again (after one of its dialogs closed, say) leaves the focus on
// the control of the page that has it, the button that opened the dialog.
void Page_FocusTabControl(HWND page);
