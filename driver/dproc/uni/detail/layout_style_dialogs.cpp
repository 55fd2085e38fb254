// The two style dialogs of the Layout page: the N-up style (template 116: pages a sheet or poster
// size, page order, border line and kind, paste margins of posters) and the booklet style (134:
// opening direction and border line). Both draw a paper-view preview of the working settings and
// pick their combo items with small pictures; each change is asked of the rules at once and the
// settings taken at the start are put back on Cancel.
#include <cstring>
#include <map>

#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "dialog_helpers.h"
#include "model.h"
#include "model/model_values.h"
#include "model/option_lists.h"
#include "oemdev_values.h"
#include "detail/layout_style_dialogs.h"
#include "detail/paper_media_common.h"
#include "cst/cst_control_table.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_overrides.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_fit_check.h"

namespace {

// kItemHeight is the pixel height of a combo item and also the width and height given for its
// picture.
constexpr int kPreview = 1235, kDefault = 1032, kHelp = 9, kItemHeight = 32;

PageContext* ContextOf(HWND dialog) { return reinterpret_cast<PageContext*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// ---- Combo items: each carries its list record; the text is the record's display name ----

void ResetCombo(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0); }

// The item keeps a pointer to the record, not a copy, so the list must outlive the combo's
// contents. The index comes from CB_ADDSTRING because a sorted combo may place the item anywhere;
// a negative answer means it was not added.
void AddRecord(HWND dialog, int id, const void* record)
{
    WCHAR name[kOptionNameChars] = {};
    Mdl_GetListRecordName(record, name);
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (at >= 0)
        SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(record));
}

// The list ends at the first index without a record.
void AddList(HWND dialog, int id, void* list)
{
    for (int i = 0; const void* record = Mdl_ListRecordAt(list, i); ++i) AddRecord(dialog, id, record);
}

// The list record of the selected item; nullptr without a selection or data.
const void* SelectedRecord(HWND dialog, int id)
{
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return nullptr;
    const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return data == CB_ERR || data == 0 ? nullptr : reinterpret_cast<const void*>(data);
}

// Selects the first item whose record has the id; no selection when none has.
void SelectId(HWND dialog, int id, LONG value)
{
    const LRESULT count = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data != CB_ERR && data != 0 && Mdl_ListRecordId(reinterpret_cast<const void*>(data)) == value) {
            SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // Index -1 clears the selection. SelectedRecord then returns null, which makes both OK
    // handlers keep their dialog open when they need that combo.
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void Check(HWND dialog, int id, BYTE on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
BYTE Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

// The preview pane: the paper view of the working settings, whatever view the page shows.
void DrawPreview(HWND dialog, PageContext* context, int pageKey, const DRAWITEMSTRUCT* item)
{
    // The page's own view is saved, set to 0 for the drawing and put back afterwards, so the page
    // doesn't notice. A return added between these lines would leave the page in the paper view.
    const LONG printerView = Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaPrinterView);
    Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaPrinterView, 0);
    Ui_DrawPreview(pageKey, dialog, item->hDC, &item->rcItem, context, 0);
    Ui_SetWorkAreaField<LONG>(context, sheet_context::kWorkAreaPrinterView, printerView);
}

// The item text of an owner-drawn combo item.
void ItemText(const DRAWITEMSTRUCT* item, WCHAR* text, int capacity)
{
    // CB_GETLBTEXT takes no buffer size, so the length is asked first. Text that wouldn't fit with
    // its terminator, or a failed query, leaves the string empty.
    text[0] = 0;
    const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
    if (length >= 0 && length < capacity)
        SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
}

// A picture item: background, picture `picture` of the strip with the text, then the focus
// rectangle for a focus action (or, when `focusState`, for an item that has the focus while its
// combo has the keyboard focus). A picture below 0 draws the background only.
void DrawPictureItem(const DRAWITEMSTRUCT* item, int image, int mask, int picture, bool focusState)
{
    // Item -1 means the combo has nothing to draw as an item, so just the focus is shown.
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return;
    }
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        if (picture < 0) return;
        WCHAR text[kOptionNameChars + 1];
        ItemText(item, text, kOptionNameChars + 1);
        Mdl_DrawStripBitmapItem(item, image, mask, picture, text, kItemHeight, kItemHeight);
    }
    if (picture < 0) return;
    // Filling the background above also wipes a focus rectangle, and a redraw for selection need
    // not come with a focus action. `focusState` covers that case by drawing the rectangle again
    // while the combo has the focus.
    if ((item->itemAction & ODA_FOCUS) || (focusState && (item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
}

// True for values 1 to 5 with N-up switched on; 0 and the poster values are not real N-up. The
// N-up dialog chooses by this between the order and border controls and the paste-margin box.
bool IsRealNup(const OEMDEV& s) { return s.bNup && s.nNup >= 1 && s.nNup <= 5; }

// ---- N-up style (116) ----

namespace nup {

constexpr int kDialogNumber = 116;
constexpr int kNupLabel = 1022, kNupCombo = 1025, kStopIcon = 1112, kBorderStopIcon = 1407;
constexpr int kPasteMargin = 1580, kOrderLabel = 1404, kOrderCombo = 1405, kBorder = 1837, kBorderKind = 1578;

// clang-format off
const DWORD kHelpIds[] = {
    1112, 2230, 1022, 2230, 1025, 2230, 1580, 2240, 1404, 2210, 1405, 2210, 1407, 2220, 1837, 2220, 1578, 2220,
    1235, kNoHelp, 1069, kNoHelp, 1032, 9510, 0, 0,
};
// clang-format on

std::map<HWND, HWND>& Tooltips()
{
    // One tooltip window for each open N-up dialog: added in Init, destroyed and erased in
    // WM_DESTROY.
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}
HWND Tooltip(HWND dialog)
{
    auto found = Tooltips().find(dialog);
    return found == Tooltips().end() ? nullptr : found->second;
}

// Which orders are offered depends on the order kind worked out from the settings, so the combo
// must be refilled whenever the N-up value may have changed. The list ends at an item with an
// empty key.
void FillOrders(HWND dialog, const OEMDEV& s)
{
    ResetCombo(dialog, kOrderCombo);
    for (OptionListItem* item = Ui_NupOrderList(Mdl_GetNupOrderKind(&s)); item && item->key[0]; ++item)
        AddRecord(dialog, kOrderCombo, item);
    // An order that isn't in the list leaves the combo without a selection, so nPageLayout should
    // be adjusted to the N-up value before this is called.
    SelectId(dialog, kOrderCombo, s.nPageLayout);
}

void FillNups(HWND dialog, PageContext* context, const OEMDEV& s)
{
    ResetCombo(dialog, kNupCombo);
    // Poster entries are offered when the model supports posters; without a model they are left
    // out.
    const bool posters = Ui_Model() && Ui_Model()->Poster;
    void* list = Mdl_GetNupItemList(context);
    for (int i = 0; const void* record = Mdl_ListRecordAt(list, i); ++i)
        if (posters || !IsPosterNupValue(Mdl_ListRecordId(record))) AddRecord(dialog, kNupCombo, record);
    SelectId(dialog, kNupCombo, s.nNup);
}

// Unlike the other two lists this one doesn't depend on the settings, so it is filled once in Init
// and afterwards just reselected.
void FillBorderKinds(HWND dialog, const OEMDEV& s)
{
    ResetCombo(dialog, kBorderKind);
    AddList(dialog, kBorderKind, Mdl_FindFeatureList("BorderLine_op"));
    SelectId(dialog, kBorderKind, s.bPageBorder);
}

}  // namespace nup

}  // namespace

// Writes the selected N-up value and the poster size that belongs to it; the two fields must
// change together. Without a selection or settings it returns FALSE and changes nothing.
BOOL Dlg_StoreNupChoice(HWND dialog, PageContext* context)
{
    const void* record = SelectedRecord(dialog, nup::kNupCombo);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!record || !s) return FALSE;
    s->nNup = static_cast<BYTE>(Mdl_ListRecordId(record));
    // The first poster value gives 2, the next 3 and the one after it 4, the pages along one side
    // of the poster. A value that is no poster gives 1.
    s->byPosterPages = IsPosterNupValue(s->nNup) ? static_cast<BYTE>(s->nNup - kPosterNupFirst + 2) : 1;
    return TRUE;
}

void Dlg_FillNupCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) nup::FillNups(dialog, context, *s);
}

void Dlg_FillPageOrderCombo(HWND dialog, PageContext* context)
{
    if (const OEMDEV* s = Mdl_GetOEMDev(context)) nup::FillOrders(dialog, *s);
}

// Brings the dialog in line with the settings: which controls are visible, which are enabled, and
// what the N-up and order combos hold. It is called after each change, so values altered by the
// rules show up as well.
void Dlg_UpdateNupStyleControls(HWND dialog, PageContext* context)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const bool real = IsRealNup(*s);
    // The paste margin applies to posters and the order and border controls to real N-up, so one
    // group is hidden whenever the other is shown.
    Mdl_ShowDlgItem(dialog, nup::kPasteMargin, !real);
    for (int id : {nup::kOrderLabel, nup::kOrderCombo, nup::kBorder, nup::kBorderKind})
        Mdl_ShowDlgItem(dialog, id, real);
    // The kind of border line can be chosen just while the border box is on.
    if (real) Mdl_EnableIfVisible(GetDlgItem(dialog, nup::kBorderKind), s->bNupBorder_ui != 0);
    // Comes after the line above, which could otherwise enable the border kind again in a dialog
    // whose settings may not be changed.
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {nup::kPasteMargin, nup::kOrderLabel, nup::kOrderCombo, nup::kBorder, nup::kBorderKind})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    Dlg_FillNupCombo(dialog, context);
    Dlg_FillPageOrderCombo(dialog, context);
}

// Applies a new choice in the N-up combo: store it, adjust the page order, ask the rules, roll
// back if refused, then bring dependent settings and controls in line.
void Dlg_NupChanged(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // Three fields are remembered although one combo changed: storing the choice writes the first
    // two, and adjusting the page layout may change the order.
    const BYTE oldNup = s->nNup, oldPosters = s->byPosterPages, oldOrder = s->nPageLayout;
    // The preview keeps showing the old layout while the rules are asked (a question repaints).
    Ui_HoldPreviewValue(context, PaperViewSlot::NupCount);
    Ui_HoldPreviewValue(context, PaperViewSlot::PageLayout);
    if (Dlg_StoreNupChoice(dialog, context)) {
        // Done before the rules are asked, so they judge the new N-up value together with an order
        // that suits it.
        Ui_AdjustPageLayout(s);
        if (Cst_IsRefused(DoConstraints(0, dialog, nup::Tooltip(dialog), nup::kNupCombo, -1))) {
            s->nNup = oldNup;
            s->byPosterPages = oldPosters;
            s->nPageLayout = oldOrder;
            SelectId(dialog, nup::kNupCombo, s->nNup);
            nup::FillOrders(dialog, *s);
        }
    }
    // Both holds must be released on every path; there is no return between holding and releasing.
    Ui_ReleasePreviewValue(context, PaperViewSlot::NupCount);
    Ui_ReleasePreviewValue(context, PaperViewSlot::PageLayout);
    Cst_DispHint(dialog, context, nup::kDialogNumber, TRUE);
    // After a refusal the old value is back and this is skipped. Otherwise the binding, the page
    // order and the layout mode are adjusted to the new value, which the rules may have changed as
    // well.
    if (s->nNup != oldNup) {
        Ui_AdjustSheetBinding(context);
        Ui_AdjustPageLayout(s);
        Ui_AdjustLayoutMode(s);
    }
    Dlg_UpdateNupStyleControls(dialog, context);
    InvalidateRect(dialog, nullptr, TRUE);
}

namespace {
namespace nup {

void SetBoxes(HWND dialog, const OEMDEV& s)
{
    Check(dialog, kBorder, s.bNupBorder_ui);
    Check(dialog, kPasteMargin, s.nPosterMarginLine);
}

// A change of the page order, border kind or one of the boxes: stored, asked of the rules and put
// back when refused.
void OtherChanged(HWND dialog, PageContext* context, int id)
{
    // All four controls map to one byte of the settings. The switch picks the field and the new
    // value, so storing, asking and rolling back are written once below.
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    BYTE* field = nullptr;
    LONG value = 0;
    switch (id) {
    case kOrderCombo:
    case kBorderKind: {
        const void* record = SelectedRecord(dialog, id);
        // Leaves before the preview value is held, so there is nothing to release here.
        if (!record) return;
        field = id == kOrderCombo ? &s->nPageLayout : &s->bPageBorder;
        value = Mdl_ListRecordId(record);
        break;
    }
    case kBorder:
        field = &s->bNupBorder_ui;
        value = Checked(dialog, id);
        break;
    case kPasteMargin:
        field = &s->nPosterMarginLine;
        value = Checked(dialog, id);
        break;
    default: return;
    }
    // The old byte is the whole rollback. For example, ticking the border changes bNupBorder_ui
    // from 0 to 1, and a refusal writes the 0 back and unticks the box.
    const BYTE old = *field;
    // The page order alone is held for the preview here; the border and margin fields have no hold
    // in this dialog. The release below tests the same id.
    if (id == kOrderCombo) Ui_HoldPreviewValue(context, PaperViewSlot::PageLayout);
    *field = static_cast<BYTE>(value);
    if (Cst_IsRefused(DoConstraints(0, dialog, Tooltip(dialog), id, -1))) {
        *field = old;
        // After a refusal both combos and both boxes are set from the settings, not just the
        // control that was used.
        SelectId(dialog, kOrderCombo, s->nPageLayout);
        SelectId(dialog, kBorderKind, s->bPageBorder);
        SetBoxes(dialog, *s);
    }
    if (id == kOrderCombo) Ui_ReleasePreviewValue(context, PaperViewSlot::PageLayout);
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    // Needed for the border box too, because ticking it decides whether the border kind is
    // enabled.
    Dlg_UpdateNupStyleControls(dialog, context);
    InvalidateRect(dialog, nullptr, TRUE);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(dialog, kDialogNumber);
    // "Property_2" was read into the same table after "Dlg_SetNupStyle": its rows win.
    Ui_ShowDialogTexts(dialog, "Dlg_SetNupStyle");
    Cst_CreateStopIconTooltips(dialog);
    // Registered before the user can change anything, since each later question to the rules
    // passes the window that Tooltip finds here.
    Tooltips()[dialog] = Cst_CreateTooltipWindow(dialog);
    Cst_StoreStopIconRect(dialog, Cst_StopIcons());
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    FillNups(dialog, context, *s);
    // Must come before FillOrders: an order that doesn't suit the N-up value would leave the combo
    // without a selection.
    Ui_AdjustPageLayout(s);
    FillOrders(dialog, *s);
    FillBorderKinds(dialog, *s);
    SetBoxes(dialog, *s);
    Dlg_UpdateNupStyleControls(dialog, context);
    Page_BackUpSettings(context);  // after the page order was brought in line, so Cancel keeps that
    // Dlg_UpdateNupStyleControls locks the order, border and margin controls; here the preview,
    // the N-up combo with its label and the Default button are locked as well.
    if (!Mdl_CanChangeDocSettings(context))
        for (int id :
             {kPreview, kNupLabel, kNupCombo, kPasteMargin, kOrderLabel, kOrderCombo, kBorder, kBorderKind, kDefault})
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    InvalidateRect(dialog, nullptr, TRUE);
}

}  // namespace nup
}  // namespace

// Stores what the controls show and closes the dialog. When a combo that is needed has no
// selection, that combo gets the focus, the dialog stays open and the result is FALSE. Fields
// stored before that point stay changed, and Cancel still restores them.
BOOL Dlg_NupStyleOK(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return FALSE;
    auto stay = [&](int id) {
        Mdl_FocusDlgItem(dialog, id);
        return FALSE;
    };
    if (!Dlg_StoreNupChoice(dialog, context)) return stay(nup::kNupCombo);
    // For posters and single pages the order and border controls are hidden, so those fields are
    // left alone and only the paste margin is read.
    if (!IsRealNup(*s)) {
        s->nPosterMarginLine = Checked(dialog, nup::kPasteMargin);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    const void* order = SelectedRecord(dialog, nup::kOrderCombo);
    if (!order) return stay(nup::kOrderCombo);
    s->nPageLayout = static_cast<BYTE>(Mdl_ListRecordId(order));
    const void* kind = SelectedRecord(dialog, nup::kBorderKind);
    if (!kind) return stay(nup::kBorderKind);
    s->bPageBorder = static_cast<BYTE>(Mdl_ListRecordId(kind));
    s->bNupBorder_ui = Checked(dialog, nup::kBorder);
    EndDialog(dialog, IDOK);
    return TRUE;
}

// Resets the fields of this dialog to the defaults, without renewing the backup, so Cancel still
// returns to the settings from the start.
void Dlg_NupStyleDefault(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    s->nNup = d->nNup;
    s->byPosterPages = d->byPosterPages;
    Ui_AdjustSheetBinding(context);
    // Takes the default order first and then fits it to the N-up value just set. The combos are
    // filled after this, because the list of orders depends on those settings.
    s->nPageLayout = d->nPageLayout;
    Ui_AdjustPageLayout(s);
    s->nPosterMarginLine = d->nPosterMarginLine;
    s->bNupBorder_ui = d->bNupBorder_ui;
    s->bPageBorder = d->bPageBorder;
    nup::FillNups(dialog, context, *s);
    nup::FillOrders(dialog, *s);
    SelectId(dialog, nup::kBorderKind, s->bPageBorder);
    nup::SetBoxes(dialog, *s);
    DoConstraints(0, dialog, nup::Tooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, nup::kDialogNumber, TRUE);
    // Run after the rules, so it refills the N-up and order combos from whatever the rules left in
    // the settings.
    Dlg_UpdateNupStyleControls(dialog, context);
    InvalidateRect(dialog, nullptr, TRUE);
}

// Gives the index of an item's picture in the strip of its combo, worked out from the settings and
// the record id without drawing anything. -1 means no picture at all, while 0 is the picture used
// for ids that have none of their own.
int Dlg_NupStyleItemPicture(const OEMDEV& s, int comboId, LONG id, bool posterPictures)
{
    // 0 for portrait, 1 for any other orientation. In the N-up strip the pictures come in pairs,
    // portrait first.
    const int o = s.nOrientation == 1 ? 0 : 1;
    switch (comboId) {
    case 1025: {
        // Id 3 in landscape gives 1 + 2 * 3 = 7.
        if (id >= 1 && id <= 5) return o + 2 * id;
        if (id == 0) return o;
        // The poster pictures begin 6 places further on when `posterPictures` is set. Id 8 in
        // portrait gives 0 + 6 + 16 + 2 = 24 with it, and 0 + 16 + 2 = 18 without.
        const int p = posterPictures ? o + 6 : o;
        if (id >= 7 && id <= 9) return p + 16 + 2 * (id - 7);
        return 0;
    }
    case 1405:
        switch (Mdl_GetNupOrderKind(&s)) {
        case 0: return id == 0 ? 1 : id == 1 ? 3 : 0;
        case 1: return id == 3 ? 2 : 0;
        case 2: {
            if (id < 4 || id > 7) return 0;
            // The two tables hold the pictures for the two shapes a part of the sheet can take.
            // Portrait with values 2, 4 or 5 uses the first table, as does landscape with 1 or 3.
            // With value 2 and id 6, portrait gives 6 and landscape gives 7.
            const bool first = (s.nOrientation == 1 && (s.nNup == 2 || s.nNup == 4 || s.nNup == 5)) ||
                               (s.nOrientation != 1 && (s.nNup == 1 || s.nNup == 3));
            static const int kFirst[] = {4, 8, 6, 10}, kSecond[] = {5, 9, 7, 11};
            return (first ? kFirst : kSecond)[id - 4];
        }
        default: return -1;  // no picture, text or focus for the other kinds
        }
    case 1578: {
        // The sheet turns once for a driver-made booklet, and for real 2-up and 6-up.
        bool turned;
        if (IsBookletPrintType(s.nDuplex) && BookletsByDriver(Ui_Model())) turned = true;
        else turned = IsRealNup(s) && (s.nNup == 1 || s.nNup == 3);
        // A turn swaps the orientation, so comparing for inequality gives the final one. Portrait
        // with value 1 is turned and counts as landscape: id 1 gives picture 1, another id gives 1
        // + 2 = 3.
        const bool landscape = (s.nOrientation != 1) != turned;
        return (landscape ? 1 : 0) + (id != 1 ? 2 : 0);
    }
    case 1590: return 0;
    default: return 0;
    }
}

// Shared by the N-up and booklet dialogs: it finds the record behind the item, asks
// Dlg_NupStyleItemPicture for the index and draws from the strip of that combo. It returns FALSE
// for controls it doesn't know, which leaves the message unhandled.
BOOL Dlg_DrawNupStyleItem(HWND dialog, PageContext* context, const DRAWITEMSTRUCT* item)
{
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!item || !s) return FALSE;
    // Stays -1 for an empty combo or an item without a record, and the picture function accepts
    // that as an id.
    LONG id = -1;
    if (item->itemID != static_cast<UINT>(-1)) {
        const LRESULT data = SendMessageW(item->hwndItem, CB_GETITEMDATA, item->itemID, 0);
        if (data != CB_ERR && data != 0) id = Mdl_ListRecordId(reinterpret_cast<const void*>(data));
    }
    const bool posterPictures = Page_NupListHasNoPoster() == 0;
    const int picture = Dlg_NupStyleItemPicture(*s, static_cast<int>(item->CtlID), id, posterPictures);
    // The N-up combo exists in the N-up dialog and not in the booklet dialog, so its presence
    // decides whether focus is also drawn from the item state.
    const bool inNupDialog = GetDlgItem(dialog, nup::kNupCombo) != nullptr;
    switch (item->CtlID) {
    case 1025: DrawPictureItem(item, 6050, 6051, picture, inNupDialog); return TRUE;
    case 1405: DrawPictureItem(item, 5191, 5190, picture, inNupDialog); return TRUE;
    case 1578: DrawPictureItem(item, 1008, 1007, picture, inNupDialog); return TRUE;
    // The booklet directions use the same strip as the N-up combo, at picture 0 for every item.
    case 1590: DrawPictureItem(item, 6050, 6051, picture, false); return TRUE;
    default: return FALSE;
    }
}

namespace {
namespace nup {

void FitCheck(HWND dialog, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 2200);
        return;
    }
    // The room a combo item needs besides its text: one average character width plus the 32 pixels
    // of the picture.
    const int margin = LOWORD(GetDialogBaseUnits()) + 32;
    Ui_ClipTestBanner(u"Combination Details Dialog", 1);
    for (int id : {kNupLabel, kOrderLabel}) Ui_ClipTestControl(dialog, id, kFitStatic, mode);
    Ui_ClipTestComboItems(dialog, kNupCombo, u"Nup Combo", margin, mode);
    Ui_ClipTestComboItems(dialog, kOrderCombo, u"NupStyle Combo", margin, mode);
    Ui_ClipTestComboItems(dialog, kBorderKind, u"BorderLine Combo", margin, mode);
    for (int id : {kPasteMargin, kBorder}) Ui_ClipTestControl(dialog, id, kFitCheck, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Combination Details Dialog", 0);
}

// Returns true when the command was handled. Notifications other than the expected ones return
// false, so the rules are not asked when, for instance, a combo just gets the focus.
bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    switch (id) {
    case IDOK:
        if (!Dlg_NupStyleOK(dialog, context)) SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
        return true;
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return true;
    case kHelp: FitCheck(dialog, context); return true;
    case kDefault: Dlg_NupStyleDefault(dialog, context); return true;
    case kPasteMargin:
    case kBorder:
        if (code != BN_CLICKED) return false;
        OtherChanged(dialog, context, id);
        return true;
    case kNupCombo:
        // CBN_SELENDOK reports a choice the user has accepted, so moving through the open list
        // doesn't ask the rules.
        if (code != CBN_SELENDOK) return false;
        Dlg_NupChanged(dialog, context);
        return true;
    case kOrderCombo:
    case kBorderKind:
        if (code != CBN_SELENDOK) return false;
        OtherChanged(dialog, context, id);
        return true;
    default: return false;
    }
}

}  // namespace nup

// ---- Booklet style (134) ----

namespace booklet {

constexpr int kDialogNumber = 134;
constexpr int kLabel = 1586, kDirection = 1590, kBorder = 1406;

const DWORD kHelpIds[] = {1608, 2810,    1586, 2810,    1590, 2810, 1406, 2820,
                          1235, kNoHelp, 1069, kNoHelp, 1032, 9510, 0,    0};

// The booklet dialog asks the rules with the tooltip window of the Layout page that opened it.
HWND PageTooltip(HWND dialog) { return Page_Tooltip(GetParent(dialog)); }

// The directions offered depend on the orientation, which this dialog has no control for, so the
// combo is filled once in Init.
void FillDirections(HWND dialog, const OEMDEV& s)
{
    ResetCombo(dialog, kDirection);
    AddList(dialog, kDirection,
            Mdl_FindOutsideList(s.nOrientation == 1 ? "BookletBinding_Port" : "BookletBinding_Land"));
}

void Show(HWND dialog, const OEMDEV& s)
{
    SelectId(dialog, kDirection, s.nBookletOrder);
    Check(dialog, kBorder, s.bBookletBorder);
}

void Init(HWND dialog, PageContext* context)
{
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    Dlg_SetRuleDialogId(dialog, kDialogNumber);
    Ui_ShowDialogTexts(dialog, "Dlg_SetBookletStyle");
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    FillDirections(dialog, *s);
    // Adjusted before Show, so the selected direction fits the orientation, and before the backup,
    // so Cancel keeps the adjusted value.
    Ui_AdjustBookletOrder(s);
    Show(dialog, *s);
    Page_BackUpSettings(context);
    if (!Mdl_CanChangeDocSettings(context))
        for (int id : {kPreview, kLabel, kDirection, kBorder, kDefault}) EnableWindow(GetDlgItem(dialog, id), FALSE);
}

void BorderChanged(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    // The box is stored before the rules are asked; a refusal puts back both the field and the
    // tick.
    const BYTE old = s->bBookletBorder;
    s->bBookletBorder = Checked(dialog, kBorder);
    if (Cst_IsRefused(DoConstraints(0, dialog, PageTooltip(dialog), kBorder, -1))) {
        s->bBookletBorder = old;
        Check(dialog, kBorder, old);
    }
    Cst_DispHint(dialog, context, kDialogNumber, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

void Ok(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // The direction is stored before the border is read, and a failed store changes nothing.
    if (!s || !Dlg_StoreBookletOrder(dialog, context)) return;  // no direction chosen: the dialog stays
    s->bBookletBorder = Checked(dialog, kBorder);
    EndDialog(dialog, IDOK);
}

void FitCheck(HWND dialog, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) {
        Mdl_ShowHelp(dialog, HELP_CONTEXT, 2800);
        return;
    }
    Ui_ClipTestBanner(u"Combination Details Dialog", 1);
    Ui_ClipTestControl(dialog, kLabel, kFitStatic, mode);
    Ui_ClipTestComboItems(dialog, kDirection, u"BookletBinding Combo", LOWORD(GetDialogBaseUnits()) + 32, mode);
    Ui_ClipTestControl(dialog, kBorder, kFitCheck, mode);
    for (int id : {IDOK, IDCANCEL, kDefault, kHelp}) Ui_ClipTestControl(dialog, id, kFitButton, mode);
    Ui_ClipTestBanner(u"Combination Details Dialog", 0);
}

bool Command(HWND dialog, PageContext* context, WORD id, WORD code)
{
    switch (id) {
    case IDOK: Ok(dialog, context); return true;
    case IDCANCEL:
        Page_RestoreSettings(context);
        EndDialog(dialog, IDCANCEL);
        return true;
    case kHelp: FitCheck(dialog, context); return true;
    case kDefault: Dlg_BookletStyleDefault(dialog, context); return true;
    case kBorder:
        if (code != BN_CLICKED) return false;
        BorderChanged(dialog, context);
        return true;
    case kDirection:
        if (code != CBN_SELENDOK) return false;
        Dlg_BookletOrderChanged(dialog, context);
        return true;
    default: return false;
    }
}

}  // namespace booklet
}  // namespace

// Used both when a direction is picked and on OK. It returns FALSE and leaves the settings alone
// when nothing is selected.
BOOL Dlg_StoreBookletOrder(HWND dialog, PageContext* context)
{
    const void* record = SelectedRecord(dialog, booklet::kDirection);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!record || !s) return FALSE;
    s->nBookletOrder = static_cast<BYTE>(Mdl_ListRecordId(record));
    return TRUE;
}

void Dlg_BookletOrderChanged(HWND dialog, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!s) return;
    const BYTE old = s->nBookletOrder;
    if (Dlg_StoreBookletOrder(dialog, context)) {
        // The rules are asked about the adjusted direction, not the raw choice.
        Ui_AdjustBookletOrder(s);
        if (Cst_IsRefused(DoConstraints(0, dialog, booklet::PageTooltip(dialog), booklet::kDirection, -1))) {
            // The combo has to be reselected by hand, as it still shows the choice that was
            // refused.
            s->nBookletOrder = old;
            SelectId(dialog, booklet::kDirection, old);
        }
    }
    Cst_DispHint(dialog, context, booklet::kDialogNumber, TRUE);
    // Not needed after a refusal, when the old value is back. Otherwise the direction is adjusted
    // once more, because the rules may have changed settings since the first time.
    if (s->nBookletOrder != old) Ui_AdjustBookletOrder(s);
    InvalidateRect(dialog, nullptr, TRUE);
}

void Dlg_BookletStyleDefault(HWND dialog, PageContext* context)
{
    Mdl_FocusDlgItem(dialog, kDefault);
    OEMDEV* s = Mdl_GetOEMDev(context);
    const OEMDEV* d = Mdl_GetDefaultOEMDev(context);
    if (!s || !d) return;
    // A direction that already equals the default is left as it is and not adjusted again.
    if (s->nBookletOrder != d->nBookletOrder) {
        s->nBookletOrder = d->nBookletOrder;
        Ui_AdjustBookletOrder(s);
    }
    s->bBookletBorder = d->bBookletBorder;
    booklet::Show(dialog, *s);
    DoConstraints(0, dialog, booklet::PageTooltip(dialog), 0, -1);
    Cst_DispHint(dialog, context, booklet::kDialogNumber, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR CALLBACK Dlg_NupStyleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(nup::kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    // Sees every message the hook let through; its result isn't used, so the handling below goes
    // on regardless.
    Ui_DlgCommonProc(dialog, message, wParam, lParam);
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: nup::Init(dialog, context); return TRUE;
    case WM_DESTROY: {
        auto found = nup::Tooltips().find(dialog);
        if (found != nup::Tooltips().end()) {
            if (found->second && IsWindow(found->second)) DestroyWindow(found->second);
            nup::Tooltips().erase(found);
        }
        return FALSE;
    }
    // For owner-drawn combos of fixed height this arrives before WM_INITDIALOG, while the context
    // is still null. It must therefore not depend on the context.
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || measure->CtlType != ODT_COMBOBOX) return FALSE;
        measure->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || !context) return FALSE;
        switch (item->CtlID) {
        case kPreview: DrawPreview(dialog, context, nup::kDialogNumber, item); return TRUE;
        case nup::kStopIcon:
        case nup::kBorderStopIcon:
            Cst_ReqDrawStopInfoIcon(dialog, static_cast<int>(item->CtlID), item, Cst_StopIcons());
            return TRUE;
        // What is neither the preview nor a stop icon is taken for a combo item, and
        // Dlg_DrawNupStyleItem refuses ids it doesn't know.
        default: return Dlg_DrawNupStyleItem(dialog, context, item);
        }
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, nup::kHelpIds); return TRUE;
    // Commands that arrive before Init has stored the context are reported as unhandled.
    case WM_COMMAND: return context && nup::Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Dlg_BookletSettingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT hooked = 0;
    if (Page_DeviceDialogHook(booklet::kDialogNumber, dialog, message, wParam, lParam, &hooked)) return hooked;
    PageContext* context = message == WM_INITDIALOG ? reinterpret_cast<PageContext*>(lParam) : ContextOf(dialog);
    switch (message) {
    case WM_INITDIALOG: booklet::Init(dialog, context); return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!measure || measure->CtlType != ODT_COMBOBOX) return FALSE;
        measure->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || !context) return FALSE;
        if (item->CtlID == kPreview) {
            // The preview is asked for with key 101, not with this dialog's own number as in the
            // N-up dialog.
            DrawPreview(dialog, context, 101, item);
            return TRUE;
        }
        return Dlg_DrawNupStyleItem(dialog, context, item);
    }
    case WM_HELP:
    case WM_CONTEXTMENU: Page_DialogHelp(message, wParam, lParam, booklet::kHelpIds); return TRUE;
    case WM_COMMAND: return context && booklet::Command(dialog, context, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    default: return FALSE;
    }
}

// Returns 0 as soon as a poster entry carries a mark, and 1 when none does or the list is empty.
// Dlg_DrawNupStyleItem compares the result with 0 to choose between the two sets of poster
// pictures.
int Page_NupListHasNoPoster()
{
    void* list = Mdl_FindFeatureList("Nup_op");  // the N-up list the constraint engine marks
    for (int i = 0; BYTE* item = Cst_ItemAt(list, i); ++i) {
        const char* key = Cst_ItemKey(item);
        const bool poster = Mdl_KeyEquals(key, "2x2") || Mdl_KeyEquals(key, "3x3") || Mdl_KeyEquals(key, "4x4");
        if (poster && Cst_ItemMark(item)) return 0;
    }
    return 1;
}
