// The Cover Page page: its descriptor and procedure, the controls it hides by the model, the lists
// it fills and selects at activation, the insert page read-back on leaving, the enable state, the
// drawing of its pictures and the release of the sheet's per-page lists. The change handlers and
// Default are in page_cover_controls.cpp.
#include "docpages/page_cover.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/model_values.h"
#include "model/option_lists.h"
#include "docpages/page_cover_parts.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace sc = sheet_context;

namespace cover {
namespace parts {

// Shows the sheet's cover settings in the dialog and takes the insert page numbers back. At
// activation SetActive has the constraints checked, ShowSettings fills the combos from ComboItems
// and selects the stored values, and EnableControls then derives the enable state from the check
// boxes just set, so that order matters. The combo entries carry pointers to list records as item
// data, which SelectCombo and DrawCombo read back. The settings live in the context's OEMDEV,
// while the model record decides which groups of controls take part. Descriptor ties the handlers
// together for Page_Route, which the dialog procedure calls.
Switches ModelSwitches()
{
    Switches s;
    const ModelRecord* m = Ui_Model();
    if (!m) return s;
    s.ohp = m->OHP_Interleave != 0;
    s.ohpMode = s.ohp && m->OHP_Interleave_op != 0;
    s.perPage = m->PerPageSetting != 0;
    s.inserter = m->PICover != 0;
    s.insertPages = m->PICover_InsertPage != 0;
    s.entryPaper = m->EntryPaperName != 0;
    s.defaultPaperType = m->DefMediaType_Cover != 0;
    return s;
}

// Gives null for an unknown combo id, and for the lists kept in the model record when no model is
// loaded. FillCombo passes that null on to Page_FillCombo as it is.
const void* ComboItems(int comboId)
{
    const ModelRecord* m = Ui_Model();
    switch (comboId) {
    // The index's cover-mode rows hold the driver's or the printer's list, as the model's
    // "FCoverPrint" and "BCoverPrint" say (set when the model loads).
    case kFrontMode: return Mdl_FindFeatureList("FrontCover_op");
    case kBackMode: return Mdl_FindFeatureList("BackCover_op");
    case kFrontTray: return m ? m->FCoverTrayTable : nullptr;
    case kBackTray: return m ? m->BCoverTrayTable : nullptr;
    case kOhpTray: return m ? m->OHPIntTrayTable : nullptr;
    case kInserterFrontTray: return m ? m->PIFrontCoverTable : nullptr;
    case kInserterBackTray: return m ? m->PIBackCoverTable : nullptr;
    case kOhpMode: return m ? m->OHP_InterleaveTable : nullptr;
    case kPerPageList: {
        // The selector's items when its constraint row has them (they carry its marks).
        const int row = Cst_ControlTable() ? Cst_FindRowByFeature(u"PerPageSetting_op") : 0xFFFF;
        // 0xFFFF means no such row, so the row is indexed only after that test. A row without
        // items falls back to the list found outside the constraint table.
        if (row != 0xFFFF && Cst_ControlTable()[row].items) return Cst_ControlTable()[row].items;
        return Mdl_FindOutsideList("PerPageSetting");
    }
    default: return nullptr;
    }
}

void FillCombo(HWND page, int comboId) { Page_FillCombo(page, comboId, ComboItems(comboId)); }

// Finds the entry by looking through the records behind the combo's items, so the combo has to be
// filled first. The first match wins.
void SelectCombo(HWND page, int comboId, LONG value)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // An entry without a record cannot be compared: CB_ERR is -1 and would be followed as a
        // pointer below.
        if (data == CB_ERR || !data) continue;
        // Tray ids are 16-bit values: compare them as the settings store them.
        if (static_cast<SHORT>(Cst_ItemId(reinterpret_cast<const BYTE*>(data))) == static_cast<SHORT>(value)) {
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // No entry has the value, so the combo is left without a selection instead of showing a choice
    // the settings do not hold.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The fallback of 1 to 20 applies when there are no limits or both are zero. Limits of 0 and 5,
// for example, are used as they stand. SetUpInsertPage, ReadInsertPage and the edit handlers share
// this function, so label, spin and checks agree on the range.
Range InsertPageRange(bool front)
{
    const LONG* limits = Ui_RangeLimits(front ? "PIFInsertPage" : "PIBInsertPage");
    if (!limits || (limits[0] == 0 && limits[1] == 0)) return {1, 20};
    return {limits[0], limits[1]};
}

void ShowInsertPage(HWND page, int editId, int spinId, LONG number)
{
    if (!GetDlgItem(page, editId)) return;
    // The spin first: it writes its (clamped) position into the edit, which then shows the number.
    SendDlgItemMessageW(page, spinId, UDM_SETPOS32, 0, number);
    // The edit gets the unclamped number: with a range of 1 to 20 and a stored 25 the spin stops
    // at 20, but the edit ends up showing 25, which ReadInsertPage then refuses when the user
    // leaves.
    SetDlgItemInt(page, editId, static_cast<UINT>(number), FALSE);
}

void RefreshEntryPapers(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Availability is marked first, then the lists are filled, then the stored references
    // selected. A selection made before the fill would have no entries to land on.
    Prn_MarkEntryPaperAvailability(page, context, s->nFrontCoverTray, kFrontEntry, s->bPerfectBinding);
    Prn_MarkEntryPaperAvailability(page, context, s->nBackCoverTray, kBackEntry, s->bPerfectBinding);
    Prn_FillEntryPaperCombo(page, context, kFrontEntry);
    Prn_FillEntryPaperCombo(page, context, kBackEntry);
    // The references sit unaligned inside the record: the combos get copies.
    const EntryPaperRef front = s->TrayEntryNameSetInfo.FCTaryEntryName;
    const EntryPaperRef back = s->TrayEntryNameSetInfo.BCTaryEntryName;
    Prn_SelectEntryPaperCombo(page, kFrontEntry, &front);
    Prn_SelectEntryPaperCombo(page, kBackEntry, &back);
}

}  // namespace parts

namespace {

using namespace parts;

// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, kEasySetLabel, 9570, kEasySetCombo, 9570,
    kEasySetSave, 9580, kEasySetEdit, 9590, page_frame::kTopRule, kNoHelp, kFrontCoverIcon, 3010, kFrontCover, 3010,
    kFrontMode, 3010, kFrontTrayIcon, 3020, kFrontTrayLabel, 3020, kFrontTray, 3020, kFrontEntryIcon, 3025,
    kFrontEntryLabel, 3025, kFrontEntry, 3025, kBackCoverIcon, 3030, kBackCover, 3030, kBackMode, 3030,
    kBackTrayIcon, 3040, kBackTrayLabel, 3040, kBackTray, 3040, kBackEntryIcon, 3045, kBackEntryLabel, 3045,
    kBackEntry, 3045, kOhpIcon, 3070, kOhp, 3070, kOhpMode, 3070, kOhpTrayIcon, 3080, kOhpTrayLabel, 3080,
    kOhpTray, 3080, page_frame::kColumnRule, kNoHelp, kPerPageIcon, 3100, kPerPage, 3100, kPerPageList, 3100,
    kPerPageEdit, 3110, kInserterFront, 3120, kInserterFrontTray, 3120, kFrontPageLabel, 3140, kFrontPage, 3140,
    kFrontPageSpin, 3140, kFrontPageRange, 3140, kInserterBack, 3130, kInserterBackTray, 3130, kBackPageLabel, 3150,
    kBackPage, 3150, kBackPageSpin, 3150, kBackPageRange, 3150, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp,
    kHintText, kNoHelp, kPrinterInfoButton, 9520, kEntryNameSelect, 9810, kViewButton, 11000, kDefault, 9510,
    kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(std::size(kHelpIds) == 2 * 57 + 2);

// The three mode combos, whose entries DrawCombo paints from strip bitmaps, get 32 where the text
// and tray lists get 16. The zero row ends the table.
const PageMeasureRow kMeasure[] = {
    {kPerPageList, 16},       {kFrontTray, 16},        {kBackTray, 16},   {kOhpTray, 16},
    {kInserterFrontTray, 16}, {kInserterBackTray, 16}, {kFrontEntry, 16}, {kBackEntry, 16},
    {kFrontMode, 32},         {kBackMode, 32},         {kOhpMode, 32},    {0, 0},
};

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,     kIconPanel,     kViewButton, kEasySetLabel,   kEasySetCombo, kEasySetSave,
    kEasySetEdit, kFrontCover,    kFrontMode,  kFrontTrayLabel, kFrontTray,    kBackCover,
    kBackMode,    kBackTrayLabel, kBackTray,   kPerPage,        kPerPageList,  kOhp,
    kOhpMode,     kOhpTrayLabel,  kOhpTray,    kDefault,
};

// DrawItem hands these icon controls to Page_DrawSharedItem, which gets what the page's own combo
// drawing does not handle.
const int kStopIcons[] = {kFrontTrayIcon,    kBackCoverIcon,  kBackTrayIcon, kOhpIcon,
                          kOhpTrayIcon,      kFrontCoverIcon, kPerPageIcon,  kInserterFrontIcon,
                          kInserterBackIcon, kFrontEntryIcon, kBackEntryIcon};

// The sheet's per-page list `number` (1 to 10); null when it is not loaded.
const InterSheetList* SheetList(const PageContext* context, LONG number)
{
    const BYTE* area = Mdl_GetPageWorkArea(context);
    // The number comes from a list record's id, so it is checked before it is used as an index.
    if (!area || number < 1 || number > kInterSheetLists) return nullptr;
    const InterSheetList* list = nullptr;
    // The work area holds an array of pointers at a byte offset. List 3, for example, is the
    // pointer at the offset plus two pointer sizes. Copying the bytes asks nothing of the area's
    // alignment.
    std::memcpy(&list, area + sc::kWorkAreaSheetLists + (number - 1) * sizeof list, sizeof list);
    return list;
}

// ---- Start ----

void SetUpInsertPage(HWND page, int editId, int spinId, int rangeId, Range range)
{
    if (!GetDlgItem(page, editId)) return;
    // The limit holds for typed text only; a number set by the program, as in ShowInsertPage, is
    // not cut by it.
    SendDlgItemMessageW(page, editId, EM_LIMITTEXT, static_cast<WPARAM>(Ui_MaxDigits(range.minimum, range.maximum)), 0);
    if (HWND spin = GetDlgItem(page, spinId)) {
        // The buddy is set before the range, so that the spin already belongs to its edit when it
        // gets its limits.
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, editId)), 0);
        // An up-down control counts in base 10 or 16. The edit is read with GetDlgItemInt, which
        // expects decimal digits, so the spin must write them too.
        if (SendMessageW(spin, UDM_GETBASE, 0, 0) != 10) SendMessageW(spin, UDM_SETBASE, 10, 0);
        SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(range.minimum), range.maximum);
    }
    // The range label's text from the data is a format of the two limits.
    WCHAR format[kDisplayTextChars * 2] = {};
    WCHAR text[kDisplayTextChars * 2];
    GetDlgItemTextW(page, rangeId, format, static_cast<int>(std::size(format)));
    Txt_Format(text, std::size(text), format[0] ? format : u"[%d...%d]",
               {TextFormatArg::Number(range.minimum), TextFormatArg::Number(range.maximum)});
    // This replaces the label's format with the finished text. Once that is done no placeholders
    // are left, so a later call with other limits would still show the first ones.
    SetDlgItemTextW(page, rangeId, text);
}

// Gives the control's top edge in the page's client coordinates. A hidden control still has its
// rectangle, so the mode combo can be measured after it was hidden. The control has to exist,
// because without one the box stays zero.
int ClientTop(HWND page, int id)
{
    RECT box{};
    GetWindowRect(GetDlgItem(page, id), &box);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
    return box.top;
}

// Without the interleave mode combo the OHP tray group moves up into its place.
void MoveOhpTrayUp(HWND page)
{
    // The three controls are moved by one common distance, the smallest they have to the combo's
    // top, so they keep their places relative to each other. With the combo at 100 and the
    // controls at 122, 126 and 124 the distance is 22, which puts them at 100, 104 and 102.
    const int modeTop = ClientTop(page, kOhpMode);
    const int moved[] = {kOhpTrayIcon, kOhpTrayLabel, kOhpTray};
    int distance = 0;
    bool first = true;
    for (int id : moved) {
        if (!GetDlgItem(page, id)) continue;
        const int d = ClientTop(page, id) - modeTop;
        distance = first ? d : std::min(distance, d);
        first = false;
    }
    // Nothing moves when none of the controls exists or the group is not below the combo. A second
    // run therefore finds a distance of 0 and leaves the group where it is.
    if (first || distance <= 0) return;
    for (int id : moved) {
        HWND control = GetDlgItem(page, id);
        if (!control) continue;
        RECT box{};
        GetWindowRect(control, &box);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&box), 2);
        // MoveWindow takes a child's place in its parent's client coordinates, which is why the
        // box was mapped to the page first. Size and left edge stay the same.
        MoveWindow(control, box.left, box.top - distance, box.right - box.left, box.bottom - box.top, FALSE);
    }
}

LRESULT Init(HWND page, PageContext* context)
{
    // Both edits are set up before anything is hidden. A control the sheet lacks is skipped inside
    // SetUpInsertPage.
    SetUpInsertPage(page, kFrontPage, kFrontPageSpin, kFrontPageRange, InsertPageRange(true));
    SetUpInsertPage(page, kBackPage, kBackPageSpin, kBackPageRange, InsertPageRange(false));
    for (int id : {kOhpIcon,           kOhp,          kOhpTrayIcon,      kOhpTrayLabel,
                   kOhpTray,           kOhpMode,      kPerPageIcon,      kPerPage,
                   kPerPageList,       kPerPageEdit,  kInserterFront,    kInserterFrontTray,
                   kInserterFrontIcon, kInserterBack, kInserterBackTray, kInserterBackIcon,
                   kFrontPageLabel,    kFrontPage,    kFrontPageSpin,    kFrontPageRange,
                   kBackPageLabel,     kBackPage,     kBackPageSpin,     kBackPageRange})
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    const Switches on = ModelSwitches();
    // This loop and the next test go by the model record alone, whereas the one above asks
    // Ui_IsControlSupported for each control. Controls are only hidden here and not destroyed, so
    // GetDlgItem still finds them later.
    if (!on.entryPaper)
        for (int id : {kEntryNameSelect, kFrontEntryLabel, kFrontEntry, kBackEntryLabel, kBackEntry})
            Mdl_ShowDlgItem(page, id, FALSE);
    if (!on.defaultPaperType) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    // The group moves only when the model has interleaving without a mode choice, since otherwise
    // the combo's place is taken. In My Tab the controls stay where they are.
    if (on.ohp && !on.ohpMode && !Ui_IsInMyTab(context)) {
        MoveOhpTrayUp(page);
        Cst_StoreStopIconRect(page, Cst_StopIcons());  // the moved icon's place
    }
    return 0;
}

// ---- Activation ----

// Fills the page's option combos (the optional groups by the model) and shows the settings.
void ShowSettings(HWND page, const OEMDEV& s)
{
    const Switches on = ModelSwitches();
    // The lists are filled before any value is shown, because SelectCombo looks for the value
    // among the entries and would leave an empty combo without a selection.
    for (int id : {kFrontMode, kFrontTray, kBackMode, kBackTray}) FillCombo(page, id);
    if (on.ohp)
        for (int id : {kOhpMode, kOhpTray}) FillCombo(page, id);
    if (on.perPage) FillCombo(page, kPerPageList);
    if (on.inserter)
        for (int id : {kInserterFrontTray, kInserterBackTray}) FillCombo(page, id);

    Page_SetCheck(page, kFrontCover, s.bFrontCover);
    SelectCombo(page, kFrontMode, s.nFrontCoverMode);
    SelectCombo(page, kFrontTray, s.nFrontCoverTray);
    Page_SetCheck(page, kBackCover, s.bBackCover);
    SelectCombo(page, kBackMode, s.nBackCoverMode);
    SelectCombo(page, kBackTray, s.nBackCoverTray);
    // The same switches guard the filling above and the selecting here, so a combo that was not
    // filled is not searched either.
    if (on.ohp) {
        Page_SetCheck(page, kOhp, s.bOHP);
        SelectCombo(page, kOhpMode, s.nOHPMode);
        SelectCombo(page, kOhpTray, s.nOHPTray);
    }
    if (on.perPage) {
        Page_SetCheck(page, kPerPage, s.CoverMFP.bUsePerPageSet);
        SelectCombo(page, kPerPageList, s.CoverMFP.nPerPageList);
    }
    if (on.inserter) {
        Page_SetCheck(page, kInserterFront, s.CoverMFP.bPIFCover);
        Page_SetCheck(page, kInserterBack, s.CoverMFP.bPIBCover);
        SelectCombo(page, kInserterFrontTray, s.CoverMFP.nPIFCoverTray);
        SelectCombo(page, kInserterBackTray, s.CoverMFP.nPIBCoverTray);
    }
    // The numbers go into their edits whatever the inserter switch says: an edit left with its
    // set-up text would hold a number the user never gave and refuse the page's leaving.
    ShowInsertPage(page, kFrontPage, kFrontPageSpin, s.CoverMFP.nPIFCoverNum);
    ShowInsertPage(page, kBackPage, kBackPageSpin, s.CoverMFP.nPIBCoverNum);
}

// ---- Leaving ----

// An insert page number outside its range keeps the user on the page with the range shown.
BOOL ReadInsertPage(HWND page, PageContext* context, bool front)
{
    const int editId = front ? kFrontPage : kBackPage;
    // An edit the model hides shows no number of the user's and cannot keep the user on the page.
    HWND edit = GetDlgItem(page, editId);
    // The edit's own style bit is tested and not IsWindowVisible, which would also say no when the
    // page around the edit is hidden.
    if (!edit || !(GetWindowLongW(edit, GWL_STYLE) & WS_VISIBLE)) return TRUE;
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return TRUE;
    const Range range = InsertPageRange(front);
    BOOL translated = FALSE;
    const UINT number = GetDlgItemInt(page, editId, &translated, FALSE);
    // GetDlgItemInt reports an empty edit, other text and an overflowing number through the
    // translated flag, so these are refused like a number outside the range. With 1 to 20, both 0
    // and 21 keep the user here.
    if (!translated || static_cast<LONG>(number) < range.minimum || static_cast<LONG>(number) > range.maximum) {
        Ui_MsgBoxNum(page, 1, 2, 54, MB_ICONWARNING, range.minimum, range.maximum);
        return FALSE;
    }
    // Stored only after the check, so a refused number does not get into the settings by this way.
    // InsertPageEdited may have stored it while it was typed, however.
    Page_SetFieldValue(*s, front ? COVER_MFP_FIELD(nPIFCoverNum) : COVER_MFP_FIELD(nPIBCoverNum),
                       static_cast<LONG>(number));
    return TRUE;
}

BOOL ReadFrontInsertPage(HWND page, PageContext* context) { return ReadInsertPage(page, context, true); }
BOOL ReadBackInsertPage(HWND page, PageContext* context) { return ReadInsertPage(page, context, false); }

// Each reader stands with the edit it reads, front before back. The null row ends the table.
const PageReadBack kReadBacks[] = {{ReadFrontInsertPage, kFrontPage}, {ReadBackInsertPage, kBackPage}, {nullptr, 0}};

// The page has no controls in My Tab: its right-click menu is the plain My Tab menu.
BOOL ContextMenu(HWND page, HWND clicked, LPARAM) { return Ui_ShowMyTabMenu(page, clicked) != 0; }

// ---- The sheet's per-page lists ----

void Destroy(HWND, PageContext* context) { Mdl_FreeSheetInterSheetLists(Mdl_GetPageWorkArea(context)); }

// ---- Drawing ----

bool IsItem(const DRAWITEMSTRUCT* item)
{
    // A combo without a selection asks for its field to be drawn with item number -1. Item data of
    // zero or CB_ERR leads to no record, so DrawCombo must not follow it.
    return item->itemID != static_cast<UINT>(-1) && item->itemData && item->itemData != static_cast<ULONG_PTR>(CB_ERR);
}

void DrawFocus(const DRAWITEMSTRUCT* item)
{
    // ODA_FOCUS arrives when the focus comes and when it goes. The second test covers a full
    // redraw of an item in the focused combo, where the background fill has painted over the focus
    // mark.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

// Picture of a cover mode in its strip: blank 1, printed by the printer 2, printed one-sided 3,
// printed two-sided 4; 0 for an unknown mode.
int CoverModePicture(LONG mode)
{
    switch (mode) {
    // Picture numbers do not follow the mode numbers: modes 1 and 4 share picture 1, while mode 5
    // takes picture 2 and mode 2 takes picture 3.
    case 1:
    case 4: return 1;
    case 2: return 3;
    case 3: return 4;
    case 5: return 2;
    default: return 0;
    }
}

BOOL DrawCombo(PageContext* context, const DRAWITEMSTRUCT* item)
{
    // An empty item counts as handled, with nothing painted.
    if (!IsItem(item)) return TRUE;
    const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
    // A mere focus change skips the painting and goes straight to DrawFocus.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        const LONG id = Cst_ItemId(reinterpret_cast<const BYTE*>(record));
        switch (item->CtlID) {
        case kFrontMode:
        case kBackMode: {
            const bool front = item->CtlID == kFrontMode;
            Mdl_DrawStripBitmapOverlayItem(item, front ? 178 : 181, front ? 180 : 182, CoverModePicture(id),
                                           record->name, record->flagged ? 779 : 0, record->flagged ? 780 : 0);
            break;
        }
        case kOhpMode:
            // Only the modes 1 and 2 have a picture in the strip, at the position of their own
            // number; another id is drawn with picture 0.
            Mdl_DrawStripBitmapOverlayItem(item, 183, 184, id == 1 || id == 2 ? id : 0, record->name, 0, 0);
            break;
        case kPerPageList: {
            const InterSheetList* list = SheetList(context, id);
            WCHAR name[17] = {};
            // At most 16 characters are copied into the 17 of the zeroed buffer, so the name is
            // terminated even when the list's name fills its field.
            if (list) std::memcpy(name, list->name, sizeof name - sizeof(WCHAR));
            // The name stored in the sheet's list wins over the record's name, which is shown when
            // the list is not loaded or its name is empty.
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, name[0] ? name : record->name);
            break;
        }
        default: Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name); break;
        }
    }
    DrawFocus(item);
    return TRUE;
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    case kFrontEntry:
    case kBackEntry: return Prn_DrawEntryPaperItem(page, item);
    case kPerPageList:
    case kFrontMode:
    case kBackMode:
    case kFrontTray:
    case kBackTray:
    case kOhpTray:
    case kInserterFrontTray:
    case kInserterBackTray:
    case kOhpMode: return DrawCombo(context, item);
    default: break;
    }
    // Whatever is not one of the page's combos is offered to the shared drawing. FALSE tells the
    // caller that nobody drew the item.
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

// Switching off works on a hidden control too, while switching on goes through
// Mdl_EnableIfVisible. A control the page lacks is skipped.
void Enable(HWND page, int id, bool on)
{
    HWND control = GetDlgItem(page, id);
    if (!control) return;
    if (on) Mdl_EnableIfVisible(control, TRUE);
    else EnableWindow(control, FALSE);
}

// A missing check box reads as unchecked, so the controls that depend on it are switched off.
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The per-page list cannot be used when the sheet spools EMF to a shared printer of a system
// older than Windows Vista.
bool PerPageBlockedBySpooling(PageContext* context)
{
    const ModelRecord* m = Ui_Model();
    const DevOption* options = Mdl_GetDevOption(context);
    // The printer is asked about last, only when the model has the EMF setting, the system is
    // older than Vista and the sheet's options are there.
    if (!m || !m->EMFSpool || Mdl_IsNT6OrLater() || !options) return false;
    const SHORT spooling = options->EMFSpool;
    return spooling != 0 && Mdl_IsPrinterConnection(Mdl_GetPrinterHandle(context));
}

}  // namespace

// Works from the check boxes on the page and not from the settings, so a caller that changed a
// setting has to show it first. It can be run again at any time, since it changes no setting.
void EnableControls(HWND page, PageContext* context)
{
    const bool front = Checked(page, kFrontCover);
    for (int id : {kFrontMode, kFrontTrayLabel, kFrontTray, kFrontEntryLabel, kFrontEntry}) Enable(page, id, front);
    HWND backBox = GetDlgItem(page, kBackCover);
    // The back cover's box must be enabled as well as checked. A box that was switched off
    // elsewhere may keep its check mark, and its group must not stay usable then.
    const bool back = backBox && IsWindowEnabled(backBox) && Checked(page, kBackCover);
    for (int id : {kBackMode, kBackTrayLabel, kBackTray, kBackEntryLabel, kBackEntry}) Enable(page, id, back);

    const ModelRecord* m = Ui_Model();
    // Only for a model whose interleaving switch has the driver's value does the work area decide
    // whether the box itself can be used.
    if (m && m->OHPPrint == kModelSwitchDriver)
        Enable(page, kOhp, Ui_WorkAreaField<LONG>(context, sc::kWorkAreaOhpInterleaveEnabled) != 0);
    const bool ohp = Checked(page, kOhp);
    if (ModelSwitches().ohpMode) Enable(page, kOhpMode, ohp);
    for (int id : {kOhpTrayLabel, kOhpTray}) Enable(page, id, ohp);

    if (PerPageBlockedBySpooling(context)) {
        // When blocked, the check box goes off with its list and button. In the other case only
        // the list and button follow the box.
        for (int id : {kPerPage, kPerPageList, kPerPageEdit}) EnableWindow(GetDlgItem(page, id), FALSE);
    } else {
        const bool perPage = Checked(page, kPerPage);
        for (int id : {kPerPageList, kPerPageEdit}) Enable(page, id, perPage);
    }
    const bool inserterFront = Checked(page, kInserterFront);
    for (int id : {kInserterFrontTray, kFrontPageLabel, kFrontPage, kFrontPageSpin, kFrontPageRange})
        Enable(page, id, inserterFront);
    const bool inserterBack = Checked(page, kInserterBack);
    for (int id : {kInserterBackTray, kBackPageLabel, kBackPage, kBackPageSpin, kBackPageRange})
        Enable(page, id, inserterBack);

    Ui_EnablePrinterInfoButton(page, context);
    Prn_EnableMediaTypeControls(page, context);
    Enable(page, kEntryNameSelect, true);
    // This comes last because it switches off controls that the steps above may just have enabled.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    // While the page refreshes, the constraint engine checks the per-page lists again: an entry
    // may have become invalid through a change made on another page.
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaRecheck, 1);
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        // With a My Tab page the shared refresh does the checks, marks and hint that the other
        // branch makes step by step.
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, TRUE, kAdjustNupForSpool | kAdjustDuplexForSpool);
        ShowSettings(page, *settings);
        // The cover entry papers are listed on every sheet, as without My Tab.
        RefreshEntryPapers(page, context);
    } else {
        // The constraints run before the settings are shown, so the controls show the values as
        // the check left them. They run again below, after the spool adjustments.
        Page_CheckConstraints(page);
        Prn_MarkEntryPaperAvailability(page, context, settings->nFrontCoverTray, kFrontEntry,
                                       settings->bPerfectBinding);
        Prn_MarkEntryPaperAvailability(page, context, settings->nBackCoverTray, kBackEntry, settings->bPerfectBinding);
        Cst_DispHint(page, context, kPageKey, 1);
        ShowSettings(page, *settings);
        RefreshEntryPapers(page, context);
        // Each adjustment that reports true is announced on its own. The constraints and the hint
        // then follow once more, as the first check ran before the adjustments.
        if (Ui_AdjustNupForSpool(context)) Page_SendNotices(page, context);
        if (Ui_AdjustDuplexForSpool(context)) Page_SendNotices(page, context);
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    // Has to follow ShowSettings, since it reads the check boxes set there. The recheck mark is
    // taken back only after it, on the single way out past the point where it was set.
    EnableControls(page, context);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaRecheck, 0);
    return 0;
}

// Built once, on the first call, and shared by all sheets of the process. It holds only constants,
// tables and function pointers; what belongs to one sheet goes through the PageContext.
const DocPageDescriptor& Descriptor()
{
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 203,
        .logoKind = 3,
        .helpContext = 3002,
        .initChecks = false,
        .measureScope = MeasureScope::AnyControl,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_3",
        .readBacks = kReadBacks,
        .init = Init,
        .setActive = SetActive,
        .command = parts::Command,
        .drawItem = DrawItem,
        .destroy = Destroy,
        .enable = EnableControls,
        .notify = parts::Notify,
        .contextMenu = ContextMenu,
    };
    return descriptor;
}

}  // namespace cover

INT_PTR CALLBACK Prc_DocCoverPageProc_T3(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs before each message is routed, so the handlers find the attach work done.
    Ui_EnsureAttachComplete();
    return Page_Route(cover::Descriptor(), page, message, wParam, lParam);
}
