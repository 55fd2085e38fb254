// The ICC Profiles child page (template 189): per object type the RGB source and the destination
// profile, and for all objects the simulation profile, paper-colour matching and the gray handling
// of the simulation. Its choices take effect only in per-object mode; in all-objects mode it shows
// the first items and its controls are disabled.
#include <cstring>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "easyset/easyset_side_lists.h"
#include "model/option_lists.h"
#include "detail/color_adjust_pages.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/prsht.h"
#include "win/wstr.h"

namespace {

constexpr int kRgbSource = 2268, kDestination = 2270, kSimulation = 2273, kPaperColor = 2274, kCmykGray = 2276,
              kDefault = 1032, kObjectList = 1739;
const int kStopIcons[] = {2518, 2519, 2271, 2520, 2521};
// Labels and controls handed to Page_DisableWithoutRights when the document settings may not be
// changed.
const int kNoRights[] = {2267, 2268, 2269, 2270, 2272, 2273, 2274, 2275, 2276, kDefault};
// clang-format off
const DWORD kHelpIds[] = {
    2267, 6330, 2268, 6330, 2269, 6331, 2270, 6331, 2272, 6332, 2273, 6332, 2274, 6333, 2275, 6334, 2276, 6334,
    kDefault, 9510, 1069, kNoHelp, 0, 0,
};
// clang-format on

// A profile group: its list, the first id that names a downloaded profile, and for an object type
// (0 text, 1 photo, 2 figure) its id field and slot.
struct ProfileGroup {
    // The combo's control id also identifies the group when Changed looks for the one that was
    // used.
    int combo;
    const char* list;
    // Ids from here on are numbers into the resident list: with 128, id 130 means entry 2.
    int firstDownloaded;
    SHORT* (*id)(OEMDEV&, int type);
    ProfileRef* (*slot)(OEMDEV&, int type);
    int resident;  // the sheet's resident profile list of the group's kind
};

// Type 0, and whatever is neither 1 nor 2, selects the text fields; the slot functions below
// follow the same rule, so id and slot belong to the same object.
SHORT* RgbId(OEMDEV& s, int t) { return t == 1 ? &s.nImageRGBColor : t == 2 ? &s.nGraphicsRGBColor : &s.nCharRGBColor; }
ProfileRef* RgbSlot(OEMDEV& s, int t) { return t == 1 ? &s.ImageRGBSc : t == 2 ? &s.GraphRGBSc : &s.CharRGBSc; }
SHORT* DestId(OEMDEV& s, int t)
{
    return t == 1 ? &s.nImageDestColor : t == 2 ? &s.nGraphDestColor : &s.nCharDestColor;
}
ProfileRef* DestSlot(OEMDEV& s, int t) { return t == 1 ? &s.ImageDestSc : t == 2 ? &s.GraphDestSc : &s.CharDestSc; }
// The simulation ignores the type: its single id and slot serve all objects.
SHORT* SimId(OEMDEV& s, int) { return &s.nSimProfileMode; }
ProfileRef* SimSlot(OEMDEV& s, int) { return &s.SimProfile; }

// Fill, ShowValues, Changed, Default and the store message walk this table, but DrawItem, the
// refresh and the WM_COMMAND case name the combos themselves. A new group has to be added in those
// places too.
const ProfileGroup kGroups[] = {
    {kRgbSource, "ColAdj_RGBProf", 256, RgbId, RgbSlot, kResidentRgbSource},
    {kDestination, "ColAdj_DestinationProf", 128, DestId, DestSlot, kResidentDestination},
    {kSimulation, "ColAdj_SimulationProf", 128, SimId, SimSlot, kResidentSimulation},
};

// Null until WM_INITDIALOG has stored the context, which is why the dialog procedure tests it
// before its switch.
PageContext* ContextOf(HWND page) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(page, DWLP_USER)); }

// Folds the stored match type into the 0, 1, 2 the group functions take; any value other than 1 or
// 2 counts as text.
int ObjectType(const OEMDEV& s)
{
    const int t = s.ColorAdjustMFP.nMatchType;
    return t == 1 || t == 2 ? t : 0;
}

bool PerObject(const OEMDEV& s) { return s.ColorAdjustMFP.nMatchSettings == 1; }

// Linear search that ends when Cst_ItemAt returns null. The result points at the row itself, and
// is null for a missing list or an unknown id.
const ProfileListItem* FindProfile(const char* list, int id)
{
    void* rows = Mdl_FindFeatureList(list);
    for (int i = 0; BYTE* row = rows ? Cst_ItemAt(rows, i) : nullptr; ++i)
        if (Cst_ItemId(row) == id) return reinterpret_cast<const ProfileListItem*>(row);
    return nullptr;
}

// The id into its field and the matching slot: the row's name for a profile of the driver; a
// downloaded profile's slot is the entry of that number in the sheet's list of printer-resident
// profiles of its kind, or stays cleared when the list does not hold it.
void StoreProfile(const PageContext* context, OEMDEV& s, const ProfileGroup& group, int type, int id)
{
    *group.id(s, type) = static_cast<SHORT>(id);
    ProfileRef* slot = group.slot(s, type);
    // Cleared first, so that a path that finds no profile leaves an empty slot and not the name
    // belonging to the previous id.
    std::memset(slot, 0, sizeof *slot);
    if (id >= group.firstDownloaded) {
        int count = 0;
        const ProfileRef* resident = Es_SheetResidentProfiles(context, group.resident, &count);
        // Cannot be negative, as the id was just found to be at least firstDownloaded; only the
        // upper end needs the test against count.
        const int index = id - group.firstDownloaded;
        if (resident && index < count) std::memcpy(slot, &resident[index], sizeof *slot);
        return;
    }
    // The list rows and the record are packed: the name goes through aligned copies.
    if (const ProfileListItem* row = FindProfile(group.list, id)) {
        // One character longer than the row's name and zeroed, so the text is terminated even when
        // the name fills its field.
        WCHAR name[kOptionNameChars + 1] = {};
        std::memcpy(name, row->item.name, sizeof row->item.name);
        WCHAR stored[41] = {};
        // The slot takes 40 characters and a terminator; a longer name is cut.
        wstr::Copy(stored, 41, wstr::View(name).substr(0, 40));
        std::memcpy(slot->szProfileName, stored, sizeof stored);
    }
}

// Rebuilds the combos from the feature lists and drops their selection, so ShowValues has to
// follow.
void Fill(HWND page)
{
    for (const ProfileGroup& group : kGroups) {
        HWND combo = GetDlgItem(page, group.combo);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        void* rows = Mdl_FindFeatureList(group.list);
        for (int i = 0; BYTE* row = rows ? Cst_ItemAt(rows, i) : nullptr; ++i) {
            const auto* profile = reinterpret_cast<const ProfileListItem*>(row);
            if (profile->downloaded) continue;  // hidden rows are never offered
            // The rows are packed: the name is copied to an aligned buffer before it is handed on.
            WCHAR name[kOptionNameChars + 1] = {};
            std::memcpy(name, profile->item.name, sizeof profile->item.name);
            const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            // The item carries its list row, which DrawItem reads back as itemData. The index
            // returned by the combo is used because hidden rows make it differ from i.
            if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row));
        }
    }
    Page_FillCombo(page, kCmykGray, Mdl_FindFeatureList("ColAdj_Simu_CMYKGray"));
}

// Selects the item carrying `id`; without one item 0, whose id is returned (-1: none selected).
LONG SelectOrFirst(HWND page, int combo, LONG id)
{
    Page_SelectComboItem(page, combo, id);
    if (SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0) >= 0) return id;
    // Fails only when the combo has no items, and then -1 tells the caller to leave the setting
    // alone.
    if (SendDlgItemMessageW(page, combo, CB_SETCURSEL, 0, 0) < 0) return -1;
    // Gives the id now shown, so that the caller can store it in place of the one that was not
    // found.
    const BYTE* first = Page_SelectedComboRecord(page, combo);
    return first ? Cst_ItemId(first) : -1;
}

// Brings the controls in line with the settings, and in per-object mode also the reverse: a stored
// id the combo does not offer is replaced by the first item's.
void ShowValues(HWND page, OEMDEV& s)
{
    const int type = ObjectType(s);
    if (PerObject(s)) {
        for (const ProfileGroup& group : kGroups) {
            const LONG stored = *group.id(s, type);
            const LONG shown = SelectOrFirst(page, group.combo, stored);
            // With 5 stored, no such item and a first row of id 1, `shown` is 1 and both id and
            // slot are rewritten for it. An id that was found is not stored again, which keeps its
            // slot as it is.
            if (shown >= 0 && shown != stored) StoreProfile(ContextOf(page), s, group, type, static_cast<int>(shown));
        }
        const LONG gray = SelectOrFirst(page, kCmykGray, s.nSimCMYKGray);
        if (gray >= 0) s.nSimCMYKGray = static_cast<SHORT>(gray);
    } else {
        // Only the display goes to the first items; the stored choices survive for a return to
        // per-object mode.
        for (int combo : {kRgbSource, kDestination, kSimulation, kCmykGray})
            SendDlgItemMessageW(page, combo, CB_SETCURSEL, 0, 0);
    }
    CheckDlgButton(page, kPaperColor, s.bMatchPaperColor ? BST_CHECKED : BST_UNCHECKED);
}

// Takes one control's new value into the settings, lets the rules judge it, and either keeps it or
// puts everything back. The host is refreshed in both cases.
void Changed(HWND page, PageContext* context, int control)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    OEMDEV& s = *settings;
    // The choices do not count in all-objects mode, so nothing is read from the control.
    if (!PerObject(s)) {
        Dlg_RefreshColorAdjustHost(GetParent(page), context);
        return;
    }
    const int type = ObjectType(s);
    // A copy of the whole record, needed to undo the change if the rules refuse it and to tell
    // whether the value really differs.
    OEMDEV saved = s;
    bool changed = false;
    if (control == kPaperColor) {
        s.bMatchPaperColor = IsDlgButtonChecked(page, kPaperColor) == BST_CHECKED ? 1 : 0;
        changed = s.bMatchPaperColor != saved.bMatchPaperColor;
    } else if (control == kCmykGray) {
        const BYTE* row = Page_SelectedComboRecord(page, kCmykGray);
        // Without a selected row nothing has been written yet, so leaving here needs no undoing.
        if (!row) return;
        s.nSimCMYKGray = static_cast<SHORT>(Cst_ItemId(row));
        changed = s.nSimCMYKGray != saved.nSimCMYKGray;
    } else {
        for (const ProfileGroup& group : kGroups) {
            if (group.combo != control) continue;
            const BYTE* row = Page_SelectedComboRecord(page, control);
            if (!row) return;
            StoreProfile(context, s, group, type, static_cast<int>(Cst_ItemId(row)));
            // Compares ids through the same accessor on both records, so picking the row already
            // in force does not mark the sheet as changed.
            changed = *group.id(s, type) != *group.id(saved, type);
        }
    }
    const ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context);
    // Slot 1 is this page's own entry, made in WM_INITDIALOG; the window passed in stands in while
    // it is empty.
    HWND tested = slots.pages[1] ? slots.pages[1] : page;
    if (Cst_IsRefused(DoConstraints(0, tested, nullptr, static_cast<WORD>(control), -1))) {
        // Restores the full record, not just the field of this control, so other fields written
        // since the copy go back too. ShowValues then returns the controls to the old values.
        s = saved;
        ShowValues(page, s);
        changed = false;
    }
    if (changed) {
        // Sent only for an accepted, real change: the parent learns that the page is modified and
        // the settings lose their name.
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, &s);
    }
    Dlg_RefreshColorAdjustHost(GetParent(page), context);
}

// Puts the chosen object's two profiles, and the simulation values shared by all objects, back to
// the defaults. Needs the host's window, because the object is read from its list.
void Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    const ColorAdjustHostSlots& slots = Dlg_ColorAdjustHostSlots(context);
    if (!settings || !defaults || !slots.host || !PerObject(*settings)) return;
    const LRESULT at = SendDlgItemMessageW(slots.host, kObjectList, LB_GETCURSEL, 0, 0);
    if (at < 0) return;
    const LRESULT data = SendDlgItemMessageW(slots.host, kObjectList, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // The list item's data is a row whose id names the object; when there is none, the item's
    // position is used as the id.
    const LONG object =
        data != LB_ERR && data ? Cst_ItemId(reinterpret_cast<const BYTE*>(data)) : static_cast<LONG>(at);
    // Ids 0 and 1 are text and photo, and every other id is treated as a figure: 3 gives type 2.
    const int type = object == 0 ? 0 : object == 1 ? 1 : 2;
    OEMDEV& s = *settings;
    bool changed = false;
    for (const ProfileGroup& group : kGroups) {
        const SHORT wanted = *group.id(*defaults, type);
        if (*group.id(s, type) == wanted) continue;
        // The slot is rebuilt from the default id by StoreProfile, not copied from the default
        // settings.
        StoreProfile(context, s, group, type, wanted);
        changed = true;
    }
    // Has to compare before the two assignments below make the values equal.
    changed |= s.bMatchPaperColor != defaults->bMatchPaperColor || s.nSimCMYKGray != defaults->nSimCMYKGray;
    s.bMatchPaperColor = defaults->bMatchPaperColor;
    s.nSimCMYKGray = defaults->nSimCMYKGray;
    ShowValues(page, s);
    if (changed) {
        DoConstraints(0, page, nullptr, 0, -1);
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        Es_MarkSettingsUntitled(page, &s);
    }
    Dlg_RefreshColorAdjustHost(page, context);
}

BOOL DrawItem(HWND page, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    const int id = static_cast<int>(item->CtlID);
    // The stop icons share WM_DRAWITEM with the combos, so they are sorted out by control id
    // first.
    for (int icon : kStopIcons)
        if (icon == id) {
            Cst_ReqDrawStopInfoIcon(page, id, item, Cst_StopIcons());
            return TRUE;
        }
    if (id != kRgbSource && id != kDestination && id != kSimulation && id != kCmykGray) return FALSE;
    // Windows passes item -1 for a combo without a selection; there is no row to draw, but the
    // message counts as handled.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    const auto* row = reinterpret_cast<const BYTE*>(item->itemData);
    // A focus-only action skips the repaint, and so does an item without a row behind it.
    if (row && item->itemData != static_cast<ULONG_PTR>(CB_ERR) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        // The profile rows are packed (241 bytes each): the head and the name are copied out
        // rather than read in place.
        OptionRecordHead head{};
        std::memcpy(&head, row, sizeof head);
        WCHAR name[kOptionNameChars] = {};
        Mdl_GetListRecordName(row, name);
        // The icon number counts only when the record is flagged; otherwise 0 is passed.
        const int icon = head.flagged ? head.icon : 0;
        if (id == kRgbSource) {
            // Tries up to five times and stops at the first success, so the empty loop body is
            // intended.
            for (int attempt = 0; attempt < 5 && !Mdl_DrawIconTextItemEx(item, icon, name); ++attempt) {}
        } else {
            Mdl_DrawIconTextItem(item, icon, name);
        }
    }
    // Drawn last, over the background and text. The second test covers a repaint of an item that
    // has the focus without a focus action.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

}  // namespace

// The page's part of the host refresh: stop icons in tab mode, the pairs enabled only in
// per-object mode and only where the rules left them enabled.
void Dlg_RefreshColorProfilesPage(HWND page, PageContext* context, bool tabMode)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!page || !s) return;
    for (int icon : kStopIcons) Mdl_ShowDlgItem(page, icon, tabMode ? TRUE : FALSE);
    const bool perObject = PerObject(*s);
    // Each label follows its control. The paper-colour check box has no separate label, hence the
    // 0.
    const struct {
        int label, control;
    } pairs[] = {{2267, kRgbSource}, {2269, kDestination}, {2272, kSimulation}, {2275, kCmykGray}, {0, kPaperColor}};
    for (const auto& pair : pairs) {
        // Reads the control's present state, so this can keep or disable a control but not revive
        // one. After a spell in all-objects mode something else must enable the controls before
        // this call.
        const BOOL enable = perObject && IsWindowEnabled(GetDlgItem(page, pair.control));
        if (pair.label) Mdl_EnableIfVisible(GetDlgItem(page, pair.label), enable);
        Mdl_EnableIfVisible(GetDlgItem(page, pair.control), enable);
    }
    Mdl_EnableIfVisible(GetDlgItem(page, kDefault), perObject ? TRUE : FALSE);
    // Comes after the enabling above, which could otherwise undo it.
    if (!Mdl_CanChangeDocSettings(context)) Page_DisableWithoutRights(page, context, kNoRights);
}

INT_PTR CALLBACK Dlg_ColorProfilesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled ahead of the context test, as this message is what supplies the context. The combos
    // stay empty until the host sends kColorAdjustReload.
    if (message == WM_INITDIALOG) {
        auto* context = reinterpret_cast<PageContext*>(lParam);
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        if (!context) return TRUE;
        // Index 1 is page 189 in the shared record; Changed uses it as the window for the rules.
        Dlg_ColorAdjustHostSlots(context).pages[1] = page;
        Cst_StoreStopIconRect(page, Cst_StopIcons());
        for (int icon : kStopIcons) Cst_RecreateStopIconTooltip(page, icon);
        DoConstraints(0, page, nullptr, 0, -1);
        return TRUE;
    }
    PageContext* context = ContextOf(page);
    if (!context) return FALSE;
    switch (message) {
    case kColorAdjustReload: {
        Ui_ShowDialogTexts(page, "Dlg_ColorAdjust");
        // Fill must come before ShowValues: it empties the combos, and there has to be an item to
        // select.
        Fill(page);
        if (OEMDEV* s = Mdl_GetOEMDev(context)) ShowValues(page, *s);
        // A dialog procedure returns only whether it handled the message; the sender receives the
        // value set here.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    case kColorAdjustStore: {
        // In all-objects mode the combos merely show their first items, and storing those would
        // overwrite the per-object choices.
        if (OEMDEV* s = Mdl_GetOEMDev(context); s && PerObject(*s)) {
            const int type = ObjectType(*s);
            // A combo without a selection leaves its field and slot untouched.
            for (const ProfileGroup& group : kGroups)
                if (const BYTE* row = Page_SelectedComboRecord(page, group.combo))
                    StoreProfile(context, *s, group, type, static_cast<int>(Cst_ItemId(row)));
            if (const BYTE* row = Page_SelectedComboRecord(page, kCmykGray))
                s->nSimCMYKGray = static_cast<SHORT>(Cst_ItemId(row));
            s->bMatchPaperColor = IsDlgButtonChecked(page, kPaperColor) == BST_CHECKED ? 1 : 0;
        }
        // This page has nothing to refuse, so it reports acceptance in both modes.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
        return TRUE;
    }
    case WM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); measure && measure->CtlType == ODT_COMBOBOX) {
            measure->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    case WM_DRAWITEM: return DrawItem(page, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_HELP:
        if (const auto* info = reinterpret_cast<const HELPINFO*>(lParam))
            Mdl_ShowHelp(static_cast<HWND>(info->hItemHandle), HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_CONTEXTMENU:
        Mdl_ShowHelp(reinterpret_cast<HWND>(wParam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(kHelpIds));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == kDefault && code == BN_CLICKED) {
            Mdl_FocusDlgItem(page, kDefault);
            Default(page, context);
            return TRUE;
        }
        // CBN_SELENDOK comes from a choice made by the user, not from CB_SETCURSEL, so the
        // selections made in ShowValues do not lead back into Changed.
        if ((code == CBN_SELENDOK &&
             (id == kRgbSource || id == kDestination || id == kSimulation || id == kCmykGray)) ||
            (code == BN_CLICKED && id == kPaperColor)) {
            Changed(page, context, id);
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}
