// The frame of the Finishing page: its descriptor and procedure, the start (hidden controls, the
// division count's range), the activation refresh, the leave check, Default, the enable state, the
// drawing of its list items and pictures, the text-fit report, and the warning marks of the staple
// and punch positions that conflict with the binding edge.
#include "docpages/page_finishing.h"

#include <cstring>
#include <iterator>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/sheet_helpers.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace finishing {
namespace {

// The fold row is 32 where the others are 16, matching the item height FillCombo sets and the 32
// by 32 picture DrawComboItem passes, so these values have to change together. The zero pair ends
// the table.
const PageMeasureRow kMeasure[] = {
    {kStapleMode, 16}, {kPunchNum, 16}, {kOutputOrder, 16}, {kOutTray, 16}, {kArrangement, 16}, {kFoldMode, 32}, {0, 0},
};

// {control, help id}; kNoHelp: none.
// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, kEasySetLabel, 9570, kEasySetCombo, 9570,
    kEasySetSave, 9580, kEasySetEdit, 9590, page_frame::kTopRule, kNoHelp, kStaple, 12190, kStapleMode, 12190,
    kPunch, 12200, kPunchNum, 12200, kCenterStaple, 12210, kCenterErase, 12215, kFold, 12220, kFoldMode, 12220,
    kTrim, 12240, page_frame::kColumnRule, kNoHelp, kDivide, 12250, kDivideLabel, 12260, kDivideCount, 12260,
    kDivideSpin, 12260, kDivideRange, 12270, kOutTrayLabel, 12280, kOutTray, 12280, kOutputOrderLabel, 12290,
    kOutputOrder, 12290, kPile, 12300, kTandem, 12310, kPerfectBinding, 12330, kPerfectBindingSetting, 12340,
    page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp, kPrinterInfoButton, 9520,
    kEntryNameSelect, 9810, kViewButton, 11000, kArrangementLabel, 12320, kArrangement, 12320, kDefault, 9510,
    kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(std::size(kHelpIds) == 2 * 41 + 2);

// The combos whose items get a fit tip, subclassed again at every activation.
const LONG kTipCombos[] = {kFoldMode, kOutTray, kOutputOrder, 0};

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,      kIconPanel,      kViewButton,       kEasySetLabel, kEasySetCombo,
    kEasySetSave,  kEasySetEdit,    kStaple,           kStapleMode,   kPunch,
    kPunchNum,     kCenterStaple,   kCenterErase,      kFold,         kFoldMode,
    kTrim,         kDivide,         kDivideLabel,      kDivideCount,  kDivideRange,
    kOutTrayLabel, kOutTray,        kOutputOrderLabel, kOutputOrder,  kPile,
    kTandem,       kPerfectBinding, kArrangementLabel, kArrangement,  kDefault,
};

const int kStopIcons[] = {2197, 2198, 2199, 2200, 2201, 2202, 2203, 2204, 2205, 2206, 2207, 2208, 2303};

// Hidden one by one when the model does not support them.
const int kModelControls[] = {
    kStaple,
    kStapleMode,
    kStapleIcon,
    kPunch,
    kPunchNum,
    kPunchIcon,
    kCenterStaple,
    kCenterStapleIcon,
    kCenterErase,
    kCenterEraseIcon,
    kFold,
    kFoldMode,
    kFoldIcon,
    kTrim,
    kTrimIcon,
    kDivideIcon,
    kDivide,
    kDivideLabel,
    kDivideCount,
    kDivideSpin,
    kDivideRange,
    kOutTrayLabel,
    kOutTray,
    kOutTrayIcon,
    kOutputOrderLabel,
    kOutputOrder,
    kOutputOrderIcon,
    kPile,
    kPileIcon,
    kTandem,
    kTandemIcon,
    kPerfectBinding,
    kPerfectBindingSetting,
    kPerfectBindingIcon,
    kArrangementLabel,
    kArrangement,
    kArrangementIcon,
};

// Guards both the filling of the arrangement combo and the selection in it, so the two steps are
// done or skipped together. Without a model it is false.
bool ArrangementOn() { return Ui_Model() && Ui_Model()->PaperArrangement; }

// The model's table behind a combo of the page; null for other controls or without a model.
const void* ComboItems(int comboId)
{
    const ModelRecord* m = Ui_Model();
    if (!m) return nullptr;
    switch (comboId) {
    case kStapleMode: return m->StapleTable;
    case kPunchNum: return m->HolePunchTable;
    case kFoldMode: return m->FoldingTable;
    case kOutTray: return m->OutputTrayTable;
    case kOutputOrder: return m->OutputOrderTable;
    case kArrangement: return m->PaperArrangementTable;
    default: return nullptr;
    }
}

// Resets the combo and adds every record in table order, the record as item data.
void FillCombo(HWND page, int comboId)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return;
    Page_FillCombo(page, comboId, ComboItems(comboId));
    // Index -1 sizes the combo's closed selection field and index 0 its list rows. Both need 32
    // because the fold pictures are drawn 32 by 32; with only one of them set, the picture would
    // not fit in the other place.
    if (comboId == kFoldMode) {
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 32);
        SendMessageW(combo, CB_SETITEMHEIGHT, 0, 32);
    }
}

// ---- Start, activation and leaving ----

LRESULT Init(HWND page, PageContext* context)
{
    const DivideRange range = DivideLimits();
    // EM_LIMITTEXT bounds only the number of characters the user can type. It does not hold the
    // number itself within the limits, and text set by the program is not cut by it.
    SendDlgItemMessageW(page, kDivideCount, EM_LIMITTEXT,
                        static_cast<WPARAM>(Ui_MaxDigits(range.minimum, range.maximum)), 0);
    if (HWND spin = GetDlgItem(page, kDivideSpin)) {
        SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, kDivideCount)), 0);
        if (SendMessageW(spin, UDM_GETBASE, 0, 0) != 10) SendMessageW(spin, UDM_SETBASE, 10, 0);
        // UDM_SETRANGE wants the upper limit in the low word and the lower limit in the high word,
        // so the range 1 to 9999 is sent as MAKELONG(9999, 1). Each limit is cut to 16 bits, and
        // an up-down control reads them as signed, so neither may exceed 32767.
        SendMessageW(spin, UDM_SETRANGE, 0,
                     MAKELONG(static_cast<WORD>(range.maximum), static_cast<WORD>(range.minimum)));
    }
    // The range box's text from the data is a format of the two limits.
    WCHAR text[kDisplayTextChars * 2];
    const WCHAR* format = Page_RowText("Property_12", "DivideFinishRange");
    // A missing or empty format falls back to the built-in one, which gives "[1-9999]" for the
    // default limits. A format from the data receives the minimum first and the maximum second.
    Txt_Format(text, std::size(text), format && format[0] ? format : u"[%d-%d]",
               {TextFormatArg::Number(range.minimum), TextFormatArg::Number(range.maximum)});
    SetDlgItemTextW(page, kDivideRange, text);

    // The controls are hidden, not destroyed, so GetDlgItem still finds them later. Code that must
    // ignore an unsupported control has to test whether it is shown, as ReadBackCombo does.
    for (int id : kModelControls)
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    const ModelRecord* model = Ui_Model();
    if (!model || !model->DefMediaType_Finish) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    // The entry name button depends on two model fields at once, and like the default paper type
    // button it is also hidden when no model is loaded.
    if (!model || !model->EntryPaperName || !model->PerfectBinding) Mdl_ShowDlgItem(page, kEntryNameSelect, FALSE);
    // The sheet's combo-subclass table is left as it is: a table there belongs to the page that
    // made it and is freed when that page is left or closed.
    return 0;
}

// A finishing fix that changed the settings: the sheet hears of it; the Easy Set is marked only
// when the one shown restores finishing (`finishing`), else always.
void AnnounceFix(HWND page, PageContext* context, bool finishing)
{
    SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
    if (!finishing || Es_ShownSetRestoresFinishing(context)) Es_MarkSettingsUntitled(page, Mdl_GetOEMDev(context));
}

// The count handed to Ui_BeginComboSubclass leaves out the closing zero of kTipCombos, so four
// entries announce three combos, the same three the loop then subclasses. Adding a combo before
// the zero keeps both in step.
void Resubclass(HWND page, PageContext* context)
{
    Ui_BeginComboSubclass(context, page, static_cast<int>(std::size(kTipCombos) - 1));
    for (const LONG* id = kTipCombos; *id; ++id) Ui_SubclassCombo(context, page, *id);
}

// The read-back of a combo: its selected record's id into the field; a missing or hidden combo
// has nothing to read, a shown one without a selection keeps the user on the page.
template <int Combo, typename Field, Field OEMDEV::*Member>
BOOL ReadBackCombo(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings || !Page_Shown(page, Combo)) return TRUE;
    LONG value = 0;
    if (!ReadCombo(page, Combo, value)) return FALSE;
    // The id is narrowed from LONG to the field's own type, BYTE for four of the combos and SHORT
    // for the output tray, so a table id has to fit the field or it is stored changed.
    settings->*Member = static_cast<Field>(value);
    return TRUE;
}

// Any state other than BST_CHECKED is stored as 0. Unlike the combo readers this one returns TRUE
// in every case, so the check box cannot keep the user on the page.
BOOL ReadBackPerfectBinding(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (settings && GetDlgItem(page, kPerfectBinding))
        settings->bPerfectBinding = IsDlgButtonChecked(page, kPerfectBinding) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

// The template's field type must be exactly that of the OEMDEV member, or the row does not
// compile; a field that changes its width needs its row changed as well. The row with a null
// function ends the table.
const PageReadBack kReadBacks[] = {
    {ReadBackCombo<kStapleMode, BYTE, &OEMDEV::nStapleMode>, kStapleMode},
    {ReadBackCombo<kPunchNum, BYTE, &OEMDEV::nPunchNum>, kPunchNum},
    {ReadBackCombo<kOutTray, SHORT, &OEMDEV::nOutBin>, kOutTray},
    {ReadBackCombo<kOutputOrder, BYTE, &OEMDEV::nOutputMode>, kOutputOrder},
    {ReadBackCombo<kFoldMode, BYTE, &OEMDEV::nFoldingMode>, kFoldMode},
    {ReadDivideCount, kDivideCount},
    {ReadBackPerfectBinding, kPerfectBinding},
    {nullptr, 0},
};

// ---- Drawing ----

BOOL DrawComboItem(const DRAWITEMSTRUCT* item, bool fold)
{
    // An item id of -1 means an empty combo that has the focus: there is no record to draw, so
    // only the focus mark further down is handled.
    const bool real = item->itemID != static_cast<UINT>(-1);
    const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
    // Item data can be null or CB_ERR instead of a record pointer. Such an item still gets its
    // background but no picture or name, which keeps the record from being read through a bad
    // pointer.
    const bool hasData = record && item->itemData != static_cast<ULONG_PTR>(CB_ERR);
    if (real && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        Ui_FillItemBackground(item);
        if (hasData && fold) {
            // Fold items choose their picture by the record's id and ignore its icon and flag; the
            // other combos use those two fields below.
            const FoldPicture picture = FoldPictureOf(record->id);
            Mdl_DrawStripBitmapItem(item, picture.image, picture.mask, 0, record->name, 32, 32);
        } else if (hasData) {
            // The record's icon is passed only while `flagged` is set, otherwise 0 is. For staple
            // and punch records that flag is what Page_SetFinishPosPictures raises and
            // Page_ClearFinishPosPictures drops.
            Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
        }
    }
    // The focus comes last because the background fill above would cover it. A full redraw of an
    // item that already has the focus brings no ODA_FOCUS action, hence the extra test of the item
    // state and the window that holds the focus.
    if (!real || (item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    case kStapleMode:
    case kPunchNum:
    case kOutputOrder:
    case kOutTray:
    case kArrangement: return DrawComboItem(item, false);
    case kFoldMode: return DrawComboItem(item, true);
    default: break;
    }
    // Whatever is not one of the page's own combos is offered to the shared drawing; FALSE tells
    // the caller that nobody drew the item.
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

}  // namespace

// Ids 1 to 15 index the table from zero, so id 3 takes the third pair, {988, 979}. Any other id,
// such as 0 or 16, gets the pair {178, 180}, so the table is never read outside its bounds.
FoldPicture FoldPictureOf(LONG foldId)
{
    static constexpr FoldPicture kPictures[] = {
        {1002, 1003}, {1002, 1003}, {988, 979}, {990, 991}, {992, 993}, {994, 995},   {1004, 1005}, {1006, 999},
        {980, 981},   {982, 983},   {984, 985}, {986, 987}, {998, 989}, {1000, 1001}, {996, 997},
    };
    if (foldId >= 1 && foldId <= 15) return kPictures[foldId - 1];
    return {178, 180};
}

DivideRange DivideLimits()
{
    const LONG* limits = Ui_RangeLimits("DivideFinish");
    // Only two zero limits count as unset and give 1 to 9999; a pair such as 0 and 5 is taken as
    // it is.
    if (!limits || (limits[0] == 0 && limits[1] == 0)) return {1, 9999};
    return {limits[0], limits[1]};
}

// Returns FALSE for a missing combo, no selection or an item without a record, and leaves `value`
// untouched in those cases, so the caller must test the result before using it.
BOOL ReadCombo(HWND page, int comboId, LONG& value)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return FALSE;
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return FALSE;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    if (data == CB_ERR || !data) return FALSE;
    value = Cst_ItemId(reinterpret_cast<const BYTE*>(data));
    return TRUE;
}

// Copies the settings into the controls and changes no setting. The combos must already be filled,
// since a selection can only find a record that is in the list.
void ShowSettings(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    const OEMDEV& s = *settings;
    Page_SetCheck(page, kStaple, s.bStaple);
    Page_SelectComboItem(page, kStapleMode, s.nStapleMode);
    Page_SetCheck(page, kCenterStaple, s.bCenterStapleFold);
    Page_SetCheck(page, kPunch, s.bPunch);
    Page_SelectComboItem(page, kPunchNum, s.nPunchNum);
    Page_SetCheck(page, kFold, s.bFolding);
    Page_SelectComboItem(page, kFoldMode, s.nFoldingMode);
    Page_SetCheck(page, kCenterErase, s.bCenterErase);
    Page_SetCheck(page, kTrim, s.bTrim);
    Page_SetCheck(page, kDivide, s.bPageLoop);
    ShowDivideCount(page, s);
    Page_SelectComboItem(page, kOutTray, s.nOutBin);
    Page_SelectComboItem(page, kOutputOrder, s.nOutputMode);
    if (ArrangementOn()) Page_SelectComboItem(page, kArrangement, s.bPaperArrangement);
    Page_SetCheck(page, kPile, s.bPileMode);
    Page_SetCheck(page, kTandem, s.bTandem);
    Page_SetCheck(page, kPerfectBinding, s.bPerfectBinding);
}

// Corrections to the settings come first, then the combos are filled, then the values are shown,
// then the enable state is set, so the controls reflect the corrected settings. The refilling mark
// stays on for all of this; the early return without settings comes before it is set, so it cannot
// be left on.
LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    Page_SetRefilling(page, true);
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        // The four flags name the same four adjustments the other branch calls one by one.
        Ui_RefreshPageOnActivate(page, context, kPageKey, FALSE, TRUE,
                                 kAdjustNupForSpool | kAdjustDuplexForSpool | kAdjustStapleMode | kAdjustPunchNum);
    } else {
        // The marks of the earlier state are dropped before the adjustments and set again only
        // after them, so they follow the final settings. The constraints are checked a second time
        // because an adjustment may have changed what they depend on.
        Page_ClearFinishPosPictures();
        Page_CheckConstraints(page);
        if (Ui_AdjustNupForSpool(context)) AnnounceFix(page, context, false);
        if (Ui_AdjustDuplexForSpool(context)) AnnounceFix(page, context, false);
        // The staple and punch fixes pass true because they touch finishing settings; the two
        // spool fixes above pass false and so mark the Easy Set every time.
        if (Ui_AdjustStapleMode(context)) AnnounceFix(page, context, true);
        if (Ui_AdjustPunchNum(settings)) AnnounceFix(page, context, true);
        Page_CheckConstraints(page);
        Page_SetFinishPosPictures(page, context);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    for (int id : {kStapleMode, kPunchNum, kFoldMode, kOutTray, kOutputOrder}) FillCombo(page, id);
    if (ArrangementOn()) FillCombo(page, kArrangement);
    ShowSettings(page, context);
    Page_EnableFinishingControls(page, context);
    Page_SetRefilling(page, false);
    Resubclass(page, context);
    return 0;
}

// The descriptor is built once, at the first call, and the same object serves each later message.
// Its designated initializers must stay in the order in which DocPageDescriptor declares the
// members.
const DocPageDescriptor& Descriptor()
{
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 202,
        .logoKind = 2,
        .helpContext = 12001,
        .measureScope = MeasureScope::AnyControl,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_12",
        .tipCombos = kTipCombos,
        .readBacks = kReadBacks,
        .fitCheck = FitCheck,
        .init = Init,
        .setActive = SetActive,
        .command = Command,
        .drawItem = DrawItem,
        .enable = Page_EnableFinishingControls,
        .notify = Notify,
    };
    return descriptor;
}

}  // namespace finishing

using namespace finishing;

// Each dependent control follows the setting of its check box. The rights check has to stay last,
// because it disables controls that the lines before it may just have enabled.
void Page_EnableFinishingControls(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    const auto enable = [&](int id, BOOL on) { Mdl_EnableIfVisible(GetDlgItem(page, id), on); };
    enable(kStapleMode, settings->bStaple);
    enable(kPunchNum, settings->bPunch);
    enable(kFoldMode, settings->bFolding);
    for (int id : {kDivideLabel, kDivideCount, kDivideRange}) enable(id, settings->bPageLoop);
    // Switching off goes straight to EnableWindow, without the visibility condition that
    // Mdl_EnableIfVisible brings to the enabling side.
    if (settings->bPerfectBinding) enable(kPerfectBindingSetting, TRUE);
    else EnableWindow(GetDlgItem(page, kPerfectBindingSetting), FALSE);
    Ui_EnablePrinterInfoButton(page, context);
    Prn_EnableMediaTypeControls(page, context);
    enable(kEntryNameSelect, TRUE);
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

namespace {

// Calls `mark` for every staple and punch choice of the model with the group of its positions
// that belongs to the binding `position` (null when the position is none of the three edges).
template <typename Mark>
void ForEachPosition(BYTE position, Mark mark)
{
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    // The edges are numbered from kBindingLeft, and each owns four consecutive entries of
    // `positions`: kBindingLeft + 1 gives group 1, which starts at positions[4]. A position
    // outside the three gives -1 and a null group.
    const int group = position >= kBindingLeft && position <= kBindingTop ? position - kBindingLeft : -1;
    for (FinishingOptionItem* table : {model->StapleTable, model->HolePunchTable})
        for (FinishingOptionItem* item = table; item && item->key[0]; ++item)
            mark(*item, group < 0 ? nullptr : item->positions + 4 * group);
}

}  // namespace

// The flags live in the model's own tables and outlast a page visit. The position 0 passed here
// has no effect, as the callback ignores the group and clears each record.
void Page_ClearFinishPosPictures()
{
    ForEachPosition(0, [](FinishingOptionItem& item, const LONG*) { item.flagged = 0; });
}

// Flags are only added here, never removed, so Page_ClearFinishPosPictures has to run first when
// the binding edge may have changed; otherwise marks of the former edge remain.
void Page_SetFinishPosPictures(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!model || !settings) return;
    const BYTE position = Mdl_GetBindingPosition(model, settings->nOrientation, settings);
    // Four-edge binding finishers take every position on every edge.
    if (model->BindingEdge) return;
    // Only the first of the group's four entries decides the mark. A null group, for a position
    // that is none of the three edges, leaves the record's flag as it was.
    ForEachPosition(position, [](FinishingOptionItem& item, const LONG* group) {
        if (group) item.flagged |= group[0];
    });
    // With a null page the tables are updated without a repaint. Otherwise the whole page is
    // invalidated so that the combos draw their icons from the new flags.
    if (page) InvalidateRect(page, nullptr, TRUE);
}

// The attach step is completed before any message is routed, since the page's handlers rely on the
// driver's state from the first message on.
INT_PTR CALLBACK Prc_DocFinishingProc_T2(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    return Page_Route(finishing::Descriptor(), page, message, wParam, lParam);
}
