// "Default Paper Setting" (template 3151): the media a document expects in each input tray and in
// the automatic tray, on two tab pages (3154 the trays, 3155 the automatic tray) under the
// device's tray list and the document's weight unit. The rules judge the media of the tray that
// is the paper source, so the pages move the source to the tray shown; the dialog's opener puts
// the source back. Cancel restores every media value from the copy taken at the start.
#include <cstring>
#include <initializer_list>
#include <string>

#include "cst/cst_conditions.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model/media_lists.h"
#include "model/sheet_helpers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "detail/paper_media_common.h"
#include "papers/tray_media_list.h"
#include "preview/preview.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/uxtheme.h"

namespace pm = paper_media;

namespace {

constexpr int kMainDialog = 3151, kTrayTab = 3154, kAutoTab = 3155;
constexpr int kUnitLabel = 3185, kUnitCombo = 3186, kUnitText = 3187, kTabs = 3153, kPlaceholder = 3152, kHelp = 9;
constexpr int kHintIcon = 1015;
// From the main dialog to a tab page: it becomes the shown page; the weight unit changed.
constexpr UINT kPageShown = 33769, kUnitChanged = 33770;
// The active media tab the rules read: 2 the trays' tab, 1 the automatic tray's, 0 none.
constexpr LONG kTrayTabActive = 2, kAutoTabActive = 1;

PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// The rules read this global, so it has to be set before DoConstraints runs for a page.
void SetActiveTab(LONG tab) { Ui_PaperDialogSavedMedia().dialogOpen = tab; }

// The media the rules take as the document's for the current source: those of the entry paper
// the document asks for, on a model with entry papers, else the document's media type with the
// tray's weight and punching.
void SaveMedia(const OEMDEV& s, const PTInfo& info)
{
    PaperDialogSavedMedia& saved = Ui_PaperDialogSavedMedia();
    const TrayEntryName entry = s.TrayEntryNameSetInfo.InTaryEntryName;
    // Index 0 means that the document names no entry paper; such a document takes the second way
    // even on a model that has entry papers.
    if (Ui_Model() && Ui_Model()->EntryPaperName && entry.nEntryNameIndex != 0) {
        saved.mediaType = entry.nValueMediaType;
        saved.mediaWeight = entry.nValueMediaWeight;
        saved.prePunched = entry.nValueMediaPunch;
        return;
    }
    saved.mediaType = s.nMediaType;
    saved.mediaWeight = info.nPaperWeight;
    saved.prePunched = info.nPaperPrePunched;
}

// One list serves the main dialog and both tabs; an id that a window does not have simply never
// arrives there.
bool IsCombo(UINT id)
{
    return id == pm::kTypeCombo || id == pm::kWeightCombo || id == pm::kColorCombo || id == pm::kPunchCombo ||
           id == kUnitCombo;
}

bool OwnerDraw(UINT message, LPARAM lParam, INT_PTR* result)
{
    // Windows sends this for an owner-drawn combo box before WM_INITDIALOG, so it has to be
    // answered without a context.
    if (message == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || !IsCombo(measure->CtlID)) return false;
        measure->itemHeight = pm::kComboItemHeight;
        *result = TRUE;
        return true;
    }
    if (message != WM_DRAWITEM) return false;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // `result` is written only when the function returns true; for false the caller goes on with
    // its own handling.
    if (!item) return false;
    if (IsCombo(item->CtlID)) pm::DrawComboItem(item);
    else if (item->CtlID == static_cast<UINT>(pm::kTrayList)) Dlg_DrawTrayMediaRow(nullptr, item);
    else if (item->CtlID == static_cast<UINT>(kHintIcon)) Cst_DrawHintIcon(item);
    else return false;
    *result = TRUE;
    return true;
}

// ---- Tab 0: the media of each input tray (3154) ----

namespace trays {

// Control ids passed to pm::ShowCombos, ended by 0.
const int kExtraDisabled[] = {pm::kDevStatusCopy, 0};

struct State {
    // -1 stands for no row. It is also the row the dialog returns to when a change of tray is
    // refused.
    int row = -1;         // the current row of list 1848
    bool warned = false;  // the last tray change was accepted with a warning
    pm::RowGuard guard;
};
// Shared by all handlers of this tab and reset by Init, so only one such page can exist at a time.
State g_tab;

// Null for a row outside 0 to 9, the bounds used for the table. The index is the row in the list
// and not the tray's id; pm::TrayOfRow gives the latter.
PTInfo* RowInfo(PageContext* context, int row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    return s && row >= 0 && row < 10 ? &s->PTInfoEach[row] : nullptr;
}

void ShowCombos(HWND page, PageContext* context) { pm::ShowCombos(page, context, g_tab.warned, kExtraDisabled); }

void SelectCombos(HWND page, PageContext* context) { pm::SelectTrayCombos(page, context); }

int RowCount(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, pm::kTrayList, LVM_GETITEMCOUNT, 0, 0)); }

void RefreshRows(HWND page, PageContext* context)
{
    for (int row = 0; row < RowCount(page); ++row) pm::RefreshRow(page, context, row, true);
}

void Init(HWND page, PageContext* context)
{
    g_tab = State{};
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(page, kTrayTab);
    pm::Subclass(page, pm::kTrayList);
    Ui_ShowDialogTexts(page, "Dlg_DefaultMediaType");
    // Comes before the rules are run below, because they read which tab is active.
    SetActiveTab(kTrayTabActive);
    pm::FillCombos(page, context);
    pm::BuildTrayList(page, context, true);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const int row = pm::StartRow(*s);
    // Set before the row is selected: the selection sends LVN_ITEMCHANGED, and RowChosen then sees
    // no change of row and leaves the source and the rules alone.
    g_tab.row = row;
    // When the automatic tray is the source, the other tab's Init does this work, so the starting
    // media are saved for the page that matches the source.
    if (s->nDefaultSource != kAutoTrayId) {
        if (row >= 0) s->nDefaultSource = static_cast<SHORT>(pm::TrayOfRow(page, row));
        // Without a starting row the automatic tray's weight and punching stand in, as there is no
        // entry to read.
        SaveMedia(*s, row >= 0 ? s->PTInfoEach[row] : s->PTInfoAuto);
        DoConstraints(0, page, nullptr, 0, -1);
    }
    Cst_DispHint(page, context, kTrayTab, TRUE);
    pm::SelectRow(page, row);
    pm::CopyAcquiredTrayMedia(context);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->Dlg_MediaType_DevStatus) ShowWindow(GetDlgItem(page, pm::kDevStatusCopy), SW_HIDE);
    ShowCombos(page, context);
    SelectCombos(page, context);
    // Starts the guard afresh, so that nothing left from the selection made above counts as a
    // change by the user.
    g_tab.guard = pm::RowGuard{};
}

void RowChosen(HWND page, PageContext* context, int row)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    if (row != g_tab.row) {
        // When the guard stops the change, the old row is selected again. That sends another
        // notification, which arrives here with the row unchanged and only refreshes the combo
        // boxes.
        if (g_tab.guard.Change()) {
            pm::SelectRow(page, g_tab.row);
            return;
        }
        const int old = g_tab.row;
        // The new row and source are set before the rules run, since they judge the tray that is
        // the source at that moment.
        g_tab.row = row;
        g_tab.warned = false;
        pm::RefreshRow(page, context, row, true);
        const LONG tray = pm::TrayOfRow(page, row);
        if (tray != kAutoTrayId) s->nDefaultSource = static_cast<SHORT>(tray);
        const int result = DoConstraints(0, page, nullptr, 1006, -1);
        // The user declined the change. The row number is put back before the list selection, so
        // the notification this causes is not taken for another change; then the source follows.
        if (result == kConstraintQuestionNo) {
            g_tab.row = old;
            pm::SelectRow(page, old);
            if (old >= 0) s->nDefaultSource = static_cast<SHORT>(pm::TrayOfRow(page, old));
            g_tab.guard.Refused(page);
        } else if (result == kConstraintWarned) {
            // A warning leaves the new tray in place; the flag is handed to pm::ShowCombos and is
            // cleared at the next change of row.
            g_tab.warned = true;
        }
        ShowCombos(page, context);
    }
    SelectCombos(page, context);
}

void ValueChosen(HWND page, PageContext* context, int combo)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const int row = pm::SelectedRow(page);
    PTInfo* info = RowInfo(context, row);
    LONG id = 0;
    // Nothing is stored without a selected row or a chosen entry.
    if (!s || !info || !Dlg_GetSelectedComboId(page, combo, &id)) return;
    const LONG old = pm::FieldOf(*info, combo);
    // Choosing a type can change two fields, the tray's and the document's, so both old values are
    // kept for a refusal.
    const SHORT oldMediaType = s->nMediaType;
    if (combo == pm::kTypeCombo) {
        // The document's media type follows only while the source is the one the dialog opened on.
        pm::SetField(*info, combo, id);
        // The source follows the selected row, so this compares the tray being edited with the one
        // saved by the main dialog's Init. Editing another tray leaves the document's type alone.
        if (s->nDefaultSource == Ui_PaperDialogSavedMedia().tray) s->nMediaType = static_cast<SHORT>(id);
    } else {
        pm::StoreTrayCombo(page, context, combo);
    }
    if (Cst_IsRefused(DoConstraints(0, page, nullptr, static_cast<WORD>(combo), -1))) {
        pm::SetField(*info, combo, old);
        s->nMediaType = oldMediaType;
        // The combo box already shows the refused choice and has to be set back from the record.
        SelectCombos(page, context);
    }
    Cst_DispHint(page, context, kTrayTab, TRUE);
    // The list repeats the media of the row, so it is redrawn after an accepted and a refused
    // choice alike.
    pm::RefreshRow(page, context, row, true);
}

void Recheck(HWND page, PageContext* context)
{
    DoConstraints(0, page, nullptr, 0, -1);
    ShowCombos(page, context);
    InvalidateRect(page, nullptr, TRUE);
}

INT_PTR Message(HWND page, PageContext* context, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: Init(page, context); return TRUE;
    case WM_DESTROY:
        pm::Unsubclass(page, pm::kTrayList);
        // After the page is gone the rules must no longer judge by its tab.
        SetActiveTab(0);
        g_tab.warned = false;
        return FALSE;
    case pm::kRowGuardSettled: g_tab.guard.Settled(); return TRUE;
    case kPageShown: {
        OEMDEV* s = Mdl_GetOEMDev(context);
        const LONG tray = pm::TrayOfRow(page, g_tab.row);
        // Showing the other tab made the automatic tray the source; this moves it back to the tray
        // of the current row before the rules run.
        if (s && tray >= 0) s->nDefaultSource = static_cast<SHORT>(tray);
        RefreshRows(page, context);
        Recheck(page, context);
        return TRUE;
    }
    case kUnitChanged:
        // The entries are built for the weight unit, so the box is filled again, and that loses
        // its selection; the next call restores it from the record.
        Dlg_FillWeightCombo(page, context);
        SelectCombos(page, context);
        RefreshRows(page, context);
        Recheck(page, context);
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != static_cast<UINT_PTR>(pm::kTrayList)) return FALSE;
        // The guard sees keys pressed in the list before any change of row they cause.
        if (header->code == LVN_KEYDOWN) g_tab.guard.KeyDown(page, reinterpret_cast<const NMLVKEYDOWN*>(header));
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // The list reports each change of state, also for the row that loses the selection.
            // Only the step from unselected to selected counts, so a move from row 2 to row 3
            // calls RowChosen once, for row 3.
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED))
                RowChosen(page, context, change->iItem);
        }
        return FALSE;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam), code = HIWORD(wParam);
        // This code comes when a choice is accepted, so moving through an open list stores
        // nothing.
        if (IsCombo(id) && code == CBN_SELENDOK) {
            ValueChosen(page, context, id);
            return TRUE;
        }
        if (id == pm::kDevStatusCopy && code == BN_CLICKED) {
            // A false result means there is nothing new to show, so the refresh and the rules are
            // skipped.
            if (!pm::DevStatusCopy(page, context, RowCount(page), true)) return TRUE;
            SelectCombos(page, context);
            ShowCombos(page, context);
            DoConstraints(0, page, nullptr, 0, -1);
            Cst_DispHint(page, context, kTrayTab, TRUE);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

}  // namespace trays

// ---- Tab 1: the media of the automatic tray (3155) ----

namespace automatic {

// Holds only the closing 0: this tab disables no extra control.
const int kNone[] = {0};

void Init(HWND page, PageContext* context)
{
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(page, kAutoTab);
    Ui_ShowDialogTexts(page, "Dlg_DefaultMediaType");
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Counterpart of the test in the tray tab: only the page that matches the source saves the
    // media and runs the rules as it is created.
    if (s->nDefaultSource == kAutoTrayId) {
        SetActiveTab(kAutoTabActive);
        SaveMedia(*s, s->PTInfoAuto);
        DoConstraints(0, page, nullptr, 0, -1);
    }
    Cst_DispHint(page, context, kAutoTab, TRUE);
    pm::FillCombos(page, context);
    pm::SelectAutoCombos(page, context);
    pm::CopyAcquiredTrayMedia(context);
    pm::ShowCombos(page, context, false, kNone);
}

void ValueChosen(HWND page, PageContext* context, int combo)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    LONG id = 0;
    if (!s || !Dlg_GetSelectedComboId(page, combo, &id)) return;
    const LONG old = pm::FieldOf(s->PTInfoAuto, combo);
    const SHORT oldMediaType = s->nMediaType;
    pm::SetField(s->PTInfoAuto, combo, id);
    // Unlike on the tray tab there is no condition: the document's media type always follows the
    // type chosen here.
    if (combo == pm::kTypeCombo) s->nMediaType = static_cast<SHORT>(id);
    if (Cst_IsRefused(DoConstraints(0, page, nullptr, static_cast<WORD>(combo), -1))) {
        // The two fields go back together, so the document's type cannot stay at a refused value.
        pm::SetField(s->PTInfoAuto, combo, old);
        s->nMediaType = oldMediaType;
        pm::SelectAutoCombos(page, context);
    }
    Cst_DispHint(page, context, kAutoTab, TRUE);
}

INT_PTR Message(HWND page, PageContext* context, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: Init(page, context); return TRUE;
    case WM_DESTROY: SetActiveTab(0); return FALSE;
    case kPageShown:
        // The rules judge the current source, so it has to be the automatic tray before they run.
        if (OEMDEV* s = Mdl_GetOEMDev(context)) s->nDefaultSource = kAutoTrayId;
        DoConstraints(0, page, nullptr, 0, -1);
        return TRUE;
    case kUnitChanged:
        // Same order as on the tray tab: new entries first, then the selection from the record,
        // then the rules.
        Dlg_FillWeightCombo(page, context);
        pm::SelectAutoCombos(page, context);
        DoConstraints(0, page, nullptr, 0, -1);
        pm::ShowCombos(page, context, false, kNone);
        InvalidateRect(page, nullptr, TRUE);
        return TRUE;
    case WM_COMMAND:
        if (IsCombo(LOWORD(wParam)) && HIWORD(wParam) == CBN_SELENDOK) {
            ValueChosen(page, context, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace automatic

// ---- The main dialog (3151) ----

namespace main_dialog {

struct State {
    HWND pages[2] = {};  // the tab pages 3154 and 3155
    int cellCount = 0;   // cells of a row of list 1844
};
// The window procedure reads the cell count from here when it draws the device list, and the tab
// handlers find their pages here.
State g_main;

const WCHAR* TabTitle(const char* key)
{
    const DlgDispStringRow* rows = Ui_DlgTextTable("Dlg_DefaultMediaType");
    // The table ends at a row whose first id is 0. A matching row with an empty text is passed
    // over, so the caller falls back on its built-in title.
    for (int r = 0; rows && rows[r].ids[0] != 0; ++r)
        if (std::strcmp(rows[r].key, key) == 0 && rows[r].text[0]) return rows[r].text;
    return nullptr;
}

int ShownTab(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, kTabs, TCM_GETCURSEL, 0, 0)); }
HWND ShownPage(HWND dialog)
{
    const int tab = ShownTab(dialog);
    // The tab control reports -1 when no tab is selected, which must not be used as an index.
    return tab == 0 || tab == 1 ? g_main.pages[tab] : nullptr;
}

// Moves the controls below the device list up by `distance` dialog pixels.
void MoveUp(HWND dialog, std::initializer_list<int> ids, int distance)
{
    for (int id : ids) {
        HWND control = GetDlgItem(dialog, id);
        if (!control) continue;
        RECT r{};
        GetWindowRect(control, &r);
        POINT corner{r.left, r.top};
        // GetWindowRect gives screen coordinates, but a child window is placed in those of its
        // parent.
        ScreenToClient(dialog, &corner);
        SetWindowPos(control, nullptr, corner.x, corner.y - distance, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

// Without the device's tray list the dialog closes up the room of its group.
void HideDeviceList(HWND dialog, bool weightUnit)
{
    // Both rectangles are measured before anything moves. With the group's top at 100 and the next
    // row's at 260, everything below moves up by 160 and the dialog becomes 160 lower.
    RECT group{}, below{};
    GetWindowRect(GetDlgItem(dialog, pm::kDeviceGroup), &group);
    // The first row under the group: the weight unit when the model shows it, else the tabs.
    GetWindowRect(GetDlgItem(dialog, weightUnit ? kUnitCombo : kTabs), &below);
    const int distance = below.top - group.top;
    ShowWindow(GetDlgItem(dialog, pm::kDeviceGroup), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kTrayMediaList), SW_HIDE);
    // If the next row does not lie below the group's top there is no room to close, and the
    // controls stay where they are.
    if (distance <= 0) return;
    if (weightUnit) MoveUp(dialog, {kUnitLabel, kUnitCombo, kUnitText}, distance);
    // The placeholder moves with the tabs because CreatePages takes the position of the pages from
    // it; this function therefore has to run before that one.
    MoveUp(dialog, {kTabs, kPlaceholder, IDOK, IDCANCEL, kHelp}, distance);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - distance,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void ShowPage(HWND dialog, int tab)
{
    HWND page = tab == 0 || tab == 1 ? g_main.pages[tab] : nullptr;
    if (!page) return;
    // Precedes the message, because the page runs the rules in answer to it and they read the
    // active tab.
    SetActiveTab(tab == 0 ? kTrayTabActive : kAutoTabActive);
    SendMessageW(page, kPageShown, 0, 0);
    ShowWindow(page, SW_SHOW);
    EnableWindow(page, TRUE);
}

// Creates both pages at once, so switching tabs later only hides one and shows the other. Each
// page's Init runs inside CreateDialogParamW, before its tab is added.
void CreatePages(HWND dialog, PageContext* context)
{
    using EnableTexture = HRESULT (*)(HWND, DWORD);
    HMODULE theme = LoadLibraryW(u"uxtheme.dll");
    // Null when the library or the function is missing; the pages then work without the tab
    // texture.
    auto enableTexture =
        theme ? reinterpret_cast<EnableTexture>(GetProcAddress(theme, "EnableThemeDialogTexture")) : nullptr;
    RECT area{};
    HWND placeholder = GetDlgItem(dialog, kPlaceholder);
    GetWindowRect(placeholder, &area);
    POINT corner{area.left, area.top};
    // The pages are children of the dialog and not of the tab control, so the placeholder's corner
    // is converted to dialog coordinates.
    ScreenToClient(dialog, &corner);
    const int templates[2] = {kTrayTab, kAutoTab};
    const DLGPROC procedures[2] = {Dlg_TrayMediaTabProc, Dlg_AutoMediaTabProc};
    const char* titles[2] = {"MediaTypeTab", "MediaTypeAutoTab"};
    const char16_t* builtIn[2] = {u"Media Type", u"Auto Tray"};
    for (int i = 0; i < 2; ++i) {
        HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(templates[i]), dialog, procedures[i],
                                       reinterpret_cast<LPARAM>(context));
        g_main.pages[i] = page;
        if (!page) continue;
        SetWindowPos(page, HWND_TOP, corner.x, corner.y, area.right - area.left, area.bottom - area.top, 0);
        if (enableTexture) enableTexture(page, ETDT_ENABLETAB);
        const WCHAR* title = TabTitle(titles[i]);
        // pszText takes a writable pointer, hence the local copy; it has to last until the insert
        // message has returned.
        std::u16string text = title ? std::u16string(title) : std::u16string(builtIn[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = text.data();
        item.lParam = reinterpret_cast<LPARAM>(page);
        SendDlgItemMessageW(dialog, kTabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    // Only after the loop, since the function pointer is valid only while the library is loaded.
    if (theme) FreeLibrary(theme);
    // The opener's work area chooses the first tab: 1 gives the automatic tray, any other value
    // the input trays.
    const int first = Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaAutoTrayForDefaultPaper) == 1 ? 1 : 0;
    // TCM_SETCURSEL sends no selection notifications, so the pages are shown and hidden by hand
    // below.
    SendDlgItemMessageW(dialog, kTabs, TCM_SETCURSEL, static_cast<WPARAM>(first), 0);
    for (int i = 0; i < 2; ++i)
        if (g_main.pages[i]) {
            ShowWindow(g_main.pages[i], i == first ? SW_SHOW : SW_HIDE);
            EnableWindow(g_main.pages[i], i == first);
        }
    // Sends the first page its message too, which sets the source and runs the rules as for a
    // later switch.
    ShowPage(dialog, first);
}

void FillUnits(HWND dialog, const OEMDEV& s)
{
    const ModelRecord* model = Ui_Model();
    SendDlgItemMessageW(dialog, kUnitCombo, CB_RESETCONTENT, 0, 0);
    // Stays -1 if no entry has the document's unit, and the box then shows no selection.
    LRESULT chosen = -1;
    // The table ends at an entry with an empty key; without a model the box stays empty.
    for (OptionListItem* unit = model ? model->WeightUnitDocTable : nullptr; unit && unit->key[0]; ++unit) {
        const LRESULT at =
            SendDlgItemMessageW(dialog, kUnitCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit->name));
        if (at < 0) continue;
        // Each entry carries a pointer to its table row, from which SelectUnit and UnitChosen read
        // the id.
        SendDlgItemMessageW(dialog, kUnitCombo, CB_SETITEMDATA, static_cast<WPARAM>(at),
                            reinterpret_cast<LPARAM>(unit));
        if (unit->id == s.byWeightUnitDoc) chosen = at;
    }
    SendDlgItemMessageW(dialog, kUnitCombo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void SelectUnit(HWND dialog, BYTE unit)
{
    const LRESULT count = SendDlgItemMessageW(dialog, kUnitCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, kUnitCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // Entries without usable data are skipped before the pointer is followed. If no entry has
        // the unit, the selection stays as it was.
        if (data != 0 && data != CB_ERR && Dlg_ComboItemHead(data).id == unit) {
            SendDlgItemMessageW(dialog, kUnitCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

void ShowUnitText(HWND dialog, const OEMDEV& s)
{
    const ModelRecord* model = Ui_Model();
    Mdl_ShowWeightUnitText(dialog, s.byWeightUnitDoc, nullptr, model ? model->WeightUnitDocTable : nullptr);
}

void EnableControls(HWND dialog, PageContext* context)
{
    Ui_EnablePrinterInfoButton(dialog, context);
    // Without the right to change the document the tabs are disabled as well, so the user cannot
    // switch between the pages.
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {pm::kDeviceGroup, kUnitCombo, kTabs}) EnableWindow(GetDlgItem(dialog, id), FALSE);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->MediaType_WeightUnit)
        for (int id : {kUnitLabel, kUnitCombo, kUnitText}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
}

void FillDeviceList(HWND dialog, PageContext* context, const OEMDEV& s)
{
    // The count is kept for drawing: the owner-draw call for this list needs it with each row.
    g_main.cellCount = Dlg_FillMediaTypeList(dialog, context, kTrayMediaList, s.byWeightUnitDoc);
}

void Init(HWND dialog, PageContext* context)
{
    g_main = State{};
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(dialog, kMainDialog);
    OEMDEV* s = Mdl_GetOEMDev(context);
    OEMDEV* backup = Mdl_GetOEMDevBackup(context);
    if (!s) return;
    // Taken before the pages are created, because their Init can already move the source and run
    // the rules.
    if (backup) std::memcpy(backup, s, sizeof *backup);
    Ui_ShowDialogTexts(dialog, "Dlg_DefaultMediaType");
    pm::CopyAcquiredTrayMedia(context);
    Dlg_InitMediaTypeListColumns(dialog);
    FillDeviceList(dialog, context, *s);
    const ModelRecord* model = Ui_Model();
    // The layout is closed up before CreatePages measures the placeholder.
    if (!model || !model->Dlg_MediaType_DevStatus) HideDeviceList(dialog, model && model->MediaType_WeightUnit);
    // Remembers the source the dialog opened on. The pages move the source, so it must be saved
    // before they exist; the tray tab compares with it when a media type is chosen.
    Ui_PaperDialogSavedMedia().tray = s->nDefaultSource;
    CreatePages(dialog, context);
    if (model && model->MediaType_WeightUnit) {
        FillUnits(dialog, *s);
        ShowUnitText(dialog, *s);
    }
    EnableControls(dialog, context);
}

void UnitChosen(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    const LRESULT at = SendDlgItemMessageW(dialog, kUnitCombo, CB_GETCURSEL, 0, 0);
    const LRESULT data =
        at >= 0 ? SendDlgItemMessageW(dialog, kUnitCombo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0) : 0;
    // Leaves the record alone when nothing is selected or the entry has no data.
    if (!s || data == 0 || data == CB_ERR) return;
    const BYTE old = s->byWeightUnitDoc;
    s->byWeightUnitDoc = static_cast<BYTE>(Dlg_ComboItemHead(data).id);
    if (Cst_IsRefused(DoConstraints(0, dialog, nullptr, kUnitCombo, -1))) {
        s->byWeightUnitDoc = old;
        // Setting the selection by message sends no notification, so this does not lead back here.
        SelectUnit(dialog, old);
    }
    Cst_DispHint(dialog, context, kMainDialog, TRUE);
    // The owner is told only if the unit really differs afterwards, so a refused choice or the
    // same unit again does not mark the settings as changed.
    if (s->byWeightUnitDoc != old) {
        HWND owner = GetParent(dialog);
        Ui_NotifyPageChanged(owner, context);
        Es_MarkSettingsUntitled(owner, s);
    }
    ShowUnitText(dialog, *s);
    // Only the visible page is told. This comes after a possible refusal, so the page builds its
    // weights for the unit that finally stands.
    if (HWND page = ShownPage(dialog)) SendMessageW(page, kUnitChanged, 0, 0);
    // The device list is filled for the weight unit as well, so it has to be rebuilt.
    FillDeviceList(dialog, context, *s);
    EnableControls(dialog, context);
}

BOOL Notify(HWND dialog, const NMHDR* header)
{
    if (header->idFrom != static_cast<UINT_PTR>(kTabs)) return FALSE;
    if (header->code == TCN_SELCHANGING) {
        // At this point the tab control still reports the old tab, so this is the page being left.
        if (HWND page = ShownPage(dialog)) {
            ShowWindow(page, SW_HIDE);
            EnableWindow(page, FALSE);
        }
        // A dialog procedure returns the answer to a notification through this field; FALSE allows
        // the change of tab.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, FALSE);
        return TRUE;
    }
    if (header->code == TCN_SELCHANGE) {
        // By now the control reports the new tab, so ShownTab gives the page to show.
        ShowPage(dialog, ShownTab(dialog));
        // The page just left may have held the focus, and it is now hidden and disabled.
        SetFocus(GetDlgItem(dialog, kTabs));
        return TRUE;
    }
    return FALSE;
}

}  // namespace main_dialog

}  // namespace

INT_PTR CALLBACK Dlg_DefaultPaperDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kMainDialog, dialog, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    INT_PTR result = FALSE;
    // The device list is drawn apart from OwnerDraw because its rows need the cell count of the
    // main dialog.
    if (message == WM_DRAWITEM && lParam &&
        reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID == static_cast<UINT>(kTrayMediaList))
        return Dlg_DrawMediaTypeListItem(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                                         main_dialog::g_main.cellCount, kTrayMediaList);
    if (OwnerDraw(message, lParam, &result)) return result;
    switch (message) {
    case WM_INITDIALOG: main_dialog::Init(dialog, context); return TRUE;
    case WM_NOTIFY: return lParam ? main_dialog::Notify(dialog, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Nothing is left to store: the pages have written each accepted choice into the record
        // already.
        case IDOK: EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL: {
            OEMDEV* s = Mdl_GetOEMDev(context);
            const OEMDEV* backup = Mdl_GetOEMDevBackup(context);
            // The copy covers the whole record, so the source, the weight unit and whatever the
            // rules changed return along with the media.
            if (s && backup) std::memcpy(s, backup, sizeof *s);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        case kHelp: Mdl_ShowHelp(dialog, HELP_CONTEXT, 9820); return TRUE;
        case kUnitCombo:
            // Other notifications of the box, such as opening its list, are left to default
            // handling.
            if (HIWORD(wParam) != CBN_SELENDOK || !context) return FALSE;
            main_dialog::UnitChosen(dialog, context);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR CALLBACK Dlg_TrayMediaTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kTrayTab, page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(page);
    INT_PTR result = FALSE;
    // Stands before the test of the context, so that the item height is also given for messages
    // that precede WM_INITDIALOG.
    if (OwnerDraw(message, lParam, &result)) return result;
    return context ? trays::Message(page, context, message, wParam, lParam) : FALSE;
}

INT_PTR CALLBACK Dlg_AutoMediaTabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(kAutoTab, page, message, wParam, lParam, &hooked)) return hooked;
    Ui_DlgCommonProc(page, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(page);
    INT_PTR result = FALSE;
    if (OwnerDraw(message, lParam, &result)) return result;
    // Without a context, as before WM_INITDIALOG, the message is left unhandled, so the handlers
    // of the tab can rely on having one.
    return context ? automatic::Message(page, context, message, wParam, lParam) : FALSE;
}

DLGPROC Ui_DefaultPaperDlgProc() { return Dlg_DefaultPaperDlgProc; }
