// The frame of the Layout page: its descriptor and procedure, the controls it hides by the model,
// the four picture combos it fills at activation, the leave check with the derived fields and the
// duplex mirror, Default, the enable state and the drawing of its pictures.
#include "docpages/page_layout.h"

#include <cstring>

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "detail/layout_style_dialogs.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/model_values.h"
#include "model/option_lists.h"
#include "model/paper_lookup.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace sc = sheet_context;

namespace layout {
namespace {

// Matches the 32 by 32 pictures that DrawComboItem puts into the rows.
constexpr LONG kPictureItemHeight = 32;

// The four owner-drawn combos of the page; the pair of zeros ends the table.
const PageMeasureRow kMeasure[] = {
    {kNupList, kPictureItemHeight},
    {kLayoutMode, kPictureItemHeight},
    {kBindingEdge, kPictureItemHeight},
    {kDuplex, kPictureItemHeight},
    {0, 0},
};

// {control, help id}; kNoHelp: none.
// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, kEasySetLabel, 9570, kEasySetCombo, 9570,
    kEasySetSave, 9580, kEasySetEdit, 9590, page_frame::kTopRule, kNoHelp, kNupIcon, 2010, kNup, 2025, kNupList, 2020,
    kCombination, 2010, kLayoutMode, 2010, kNupStyle, 2030, kNupListIcon, 2030, kRotate180, 2040, kSaveBlank, 2050,
    kSaveBlankIcon, 2050, kChapterIcon, 2500, kChapter, 2500, kChapterPages, 2500, kChapterExample, 2500,
    page_frame::kColumnRule, kNoHelp, kDuplexLabel, 2060, kDuplexIcon, 2060, kDuplex, 2060, kAdhesive, 2555,
    page_frame::kBottomRule, kNoHelp, kBooklet, 2510, kBindingLabel, 2520, kBindingEdge, 2520, kBindingEdgeIcon, 2520,
    kBindingMargin, 2530, kMarginSetting, 2532, kBindingMarginIcon, 2530, kImageShiftIcon, 2540, kImageShift, 2540,
    kShiftSetting, 2542, kPrintPosition, 2550, kTabImageShift, 12350, kTabShiftSetting, 12360, kHintIcon, kNoHelp,
    kHintText, kNoHelp, kPrinterInfoButton, 9520, kEntryNameSelect, 9810, kViewButton, 11000, kDefault, 9510,
    kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(sizeof(kHelpIds) / sizeof(DWORD) == 2 * 48 + 2);

// The zero ends the list. Page_LayoutSetActive subclasses this same combo at activation.
const LONG kTipCombos[] = {kDuplex, 0};

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,   kIconPanel,   kViewButton,    kEasySetLabel, kEasySetCombo,   kEasySetSave,  kEasySetEdit,   kNup,
    kNupList,   kDuplexLabel, kDuplex,        kAdhesive,     kBindingLabel,   kBindingEdge,  kBindingMargin, kRotate180,
    kSaveBlank, kImageShift,  kPrintPosition, kChapter,      kChapterExample, kChapterPages, kTabImageShift, kDefault,
};

const int kStopIcons[] = {kNupIcon,           kDuplexIcon,    kNupListIcon,      kAdhesiveIcon,
                          kCombinationIcon,   kChapterIcon,   kImageShiftIcon,   kBindingEdgeIcon,
                          kBindingMarginIcon, kSaveBlankIcon, kPrintPositionIcon};

// The poster values start here. NupPicture subtracts it to get the place of a poster within its
// block of pictures.
constexpr LONG kPosterFirst = 7;

// ---- Combo boxes ----

void ResetCombo(HWND combo)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Index -1 stands for the selection field. The rows of the list get their height one by one in
    // AddItem.
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), kPictureItemHeight);
}

// The item data is the record's address and not a copy, so the record must live as long as the
// combo lists it. SelectedId and the drawing read the id back from there.
void AddItem(HWND combo, const void* record)
{
    WCHAR name[kOptionNameChars];
    Mdl_GetListRecordName(record, name);
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // CB_ERR and CB_ERRSPACE are both negative; without a row there is nothing to attach the
    // record to.
    if (at < 0) return;
    SendMessageW(combo, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(record));
    SendMessageW(combo, CB_SETITEMHEIGHT, at, kPictureItemHeight);
}

// The static binding items of a model without four-edge binding, named after the model's items.
OptionListItem g_bindingItems[4];

void FillDuplexList(HWND page)
{
    HWND combo = GetDlgItem(page, kDuplex);
    if (!combo) return;
    // The combo is emptied before the model is looked up, so without a model it stays empty and
    // shows no old items.
    ResetCombo(combo);
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    for (OptionListItem* item = model->DoubleSidesTable; item && item->key[0]; ++item) AddItem(combo, item);
    // The column is narrower than the longest print type: the dropped list shows each whole.
    Ui_FitDroppedWidth(combo);
}

// Keys of the layout modes shown for each sheet orientation.
const char* const kLayoutKeysUpright[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_U", "TwoRepeatR_D"};
// The first two keys are in both lists; the repeat modes with a suffix differ, U and D for an
// upright sheet, L and R for the other.
const char* const kLayoutKeysOther[] = {"TwoInOne", "TwoRepeat", "TwoRepeatR_L", "TwoRepeatR_R"};

// ---- The leave check ----

BOOL ReadNup(HWND page, PageContext* context)
{
    Page_ReadCheck(page, kNup, Mdl_GetOEMDev(context)->bNup);
    return TRUE;
}

BOOL ReadNupList(HWND page, PageContext* context)
{
    if (!Page_Exists(page, kNupList)) return TRUE;
    const LONG id = SelectedId(page, kNupList);
    // No selection means there is no value to store, so the read-back fails and the settings keep
    // the old one.
    if (id < 0) return FALSE;
    OEMDEV& s = *Mdl_GetOEMDev(context);
    s.nNup = static_cast<BYTE>(id);
    // The poster values map to their page count by subtracting 5, so 7 gives 2. Any other value
    // resets the count to 1, so none is left from an earlier poster.
    s.byPosterPages = IsPosterNupValue(id) ? static_cast<BYTE>(id - 5) : 1;
    return TRUE;
}

// The scale is touched only while it is automatic, and a fit of zero or less keeps the present
// one.
void RefitZoom(OEMDEV& s)
{
    if (!s.bScaleAuto) return;
    const LONG fit = Ui_CalcFitZoom(&s);
    if (fit > 0) s.nScale = static_cast<SHORT>(fit);
}

BOOL ReadCombination(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    Page_ReadCheck(page, kCombination, s.bLayout);
    // The fit is worked out from the settings, so bLayout must hold its new value first.
    RefitZoom(s);
    return TRUE;
}

// A combo the model hides has nothing to read: its field stays.
BOOL ReadLayoutMode(HWND page, PageContext* context)
{
    if (!Page_Shown(page, kLayoutMode)) return TRUE;
    const LONG id = SelectedId(page, kLayoutMode);
    if (id < 0) return FALSE;
    Mdl_GetOEMDev(context)->nLayoutMode = static_cast<BYTE>(id);
    return TRUE;
}

BOOL ReadDuplex(HWND page, PageContext* context)
{
    if (!Page_Exists(page, kDuplex)) return TRUE;
    const LONG id = SelectedId(page, kDuplex);
    if (id < 0) return FALSE;
    Mdl_GetOEMDev(context)->nDuplex = static_cast<BYTE>(id);
    // The mirror reads nDuplex from the settings and therefore has to follow the assignment.
    MirrorDuplex(context);
    return TRUE;
}

BOOL ReadBindingEdge(HWND page, PageContext* context)
{
    if (!Page_Exists(page, kBindingEdge)) return TRUE;
    OEMDEV& s = *Mdl_GetOEMDev(context);
    const LONG id = SelectedId(page, kBindingEdge);
    // Without a selection the check still passes for a booklet print type, and nBinding keeps its
    // value. For other print types it fails. ReadDuplex runs earlier in the table, so nDuplex is
    // already the new one.
    if (id < 0) return IsBookletPrintType(s.nDuplex);
    s.nBinding = static_cast<BYTE>(id);
    return TRUE;
}

BOOL ReadChecks(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    Page_ReadCheck(page, kBindingMargin, s.bBinding);
    Page_ReadCheck(page, kRotate180, s.bRotate180);
    Page_ReadCheck(page, kSaveBlank, s.bStopBlankPaper);
    Page_ReadCheck(page, kChapter, s.bChapterMode);
    Page_ReadCheck(page, kImageShift, s.bImgShift);
    return TRUE;
}

BOOL ReadChapterPages(HWND page, PageContext* context)
{
    // The chapter text is tested only in chapter mode. ReadChecks has to run before this, or the
    // test would go by the old state of the check box.
    if (!Page_Exists(page, kChapterPages) || !Mdl_GetOEMDev(context)->bChapterMode) return TRUE;
    return CheckChapterPages(page, context);
}

// After every read-back succeeded: the chapter list and the fields the job takes from the
// settings the detail dialogs edit.
BOOL WriteDerivedFields(HWND page, PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    // The text is stored whether or not chapter mode is on, so switching the mode off does not
    // lose what was typed.
    if (HWND edit = GetDlgItem(page, kChapterPages)) {
        WCHAR text[kChapterChars] = {};
        GetWindowTextW(edit, text, kChapterChars);
        Mdl_SetWideField(s.szChapterPage, kChapterChars, text);
    }
    // Neutral values go in first and the cases below replace them, so nothing derived from an
    // earlier choice survives.
    s.byNupPages = 1;
    s.byBookletOrder = 1;
    s.bNupBorder = 0;
    s.bPosterBorder = 0;
    // The border applies to a real N-up choice: the box is checked, the value is not 0 and it is
    // not a poster.
    if (s.bNup && s.nNup != 0 && !IsPosterNupValue(s.nNup)) s.bNupBorder = s.bNupBorder_ui != 0;
    if (Mdl_GetOsVersionClass() >= 1) {
        if (BookletByDriver(s)) {
            // The booklet replaces the border found above: its own setting decides, even when N-up
            // had just set one.
            s.byNupPages = 0;
            s.byBookletOrder = s.nBookletOrder;
            s.bNupBorder = s.bBookletBorder != 0;
        } else {
            s.byNupPages = 1;
            s.byBookletOrder = 1;
        }
        // This comes last, so a poster has the final word on bNupBorder, also over a booklet. With
        // the margin line on, bPosterBorder becomes 1 and bNupBorder 2; with it off, both are 0.
        if (s.bNup && IsPosterNupValue(s.nNup)) {
            const BYTE margins = s.nPosterMarginLine ? 1 : 0;
            s.bPosterBorder = margins;
            s.bNupBorder = margins ? 2 : 0;
        }
    }
    return TRUE;
}

// The order counts: ReadBindingEdge uses the duplex value read before it, ReadChapterPages the
// chapter box, and the derived fields need all of them. The second member names the control of a
// row that can fail; the rows with 0 return TRUE in any case. The null row ends the table.
const PageReadBack kReadBacks[] = {
    {ReadNup, 0},
    {ReadNupList, kNupList},
    {ReadCombination, 0},
    {ReadLayoutMode, kLayoutMode},
    {ReadDuplex, kDuplex},
    {ReadBindingEdge, kBindingEdge},
    {ReadChecks, 0},
    {ReadChapterPages, kChapterPages},
    {WriteDerivedFields, 0},
    {nullptr, 0},
};

// ---- Start and activation ----

LRESULT Init(HWND page, PageContext* context)
{
    // Hides a control the model does not support. The read-backs go by the control's state, so
    // ReadLayoutMode for one leaves its field alone when the combo is hidden.
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    for (int id : {kSaveBlank,    kSaveBlankIcon, kCombination,    kCombinationIcon, kLayoutMode,
                   kChapter,      kChapterIcon,   kChapterPages,   kChapterExample,  kAdhesive,
                   kAdhesiveIcon, kBooklet,       kBindingMargin,  kMarginSetting,   kBindingMarginIcon,
                   kImageShift,   kShiftSetting,  kImageShiftIcon, kTabImageShift,   kTabShiftSetting})
        hideIfUnsupported(id);
    // The icon is not asked about separately; it goes with the control it belongs to.
    if (!Ui_IsControlSupported(context, kPrintPosition)) {
        Mdl_ShowDlgItem(page, kPrintPosition, FALSE);
        Mdl_ShowDlgItem(page, kPrintPositionIcon, FALSE);
    }
    const ModelRecord* model = Ui_Model();
    if (!model || !model->DefMediaType_DocPaper2) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    Page_DisableWithoutRights(page, context, kNoRightsList);
    // The record of subclassed combos starts empty here, before Page_LayoutSetActive begins to
    // subclass them.
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaComboSubclassCount, 0);
    Ui_SetWorkAreaField<void*>(context, sc::kWorkAreaComboSubclassTable, nullptr);
    return 0;
}

// The rules that bring the layout in line with the spool mode and the other settings; each that
// changed something is announced.
void RunDependentFixes(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    // All six rules run, in the order written, since an initializer list evaluates each entry; an
    // || chain would stop at the first change. The notices go out afterwards, one for each rule
    // that changed something, when the settings are already settled.
    const bool changed[] = {
        Ui_AdjustNupForSpool(context) != 0, Ui_AdjustDuplexForSpool(context) != 0, Ui_AdjustSheetBinding(context) != 0,
        Ui_AdjustPageLayout(s) != 0,        Ui_AdjustBookletOrder(s) != 0,         Ui_AdjustLayoutMode(s) != 0,
    };
    for (bool c : changed)
        if (c) Page_SendNotices(page, context);
}

void SetChapterLimit(HWND page)
{
    const ModelRecord* model = Ui_Model();
    const LONG count = model ? model->ChapterMaxCnt : 0;
    // Five characters for each chapter page, but not below 160. A count of 31 would give 155 and
    // so gets 160, 40 gives 200 and 99 gives 495. Counts outside 31 to 99 get 160.
    const LONG limit = count >= 31 && count <= 99 && 5 * count >= 160 ? 5 * count : 160;
    SendDlgItemMessageW(page, kChapterPages, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// The combos must be filled beforehand, because their items are selected by the id in the record.
// SelectBindingEdge can also change nBinding when the list lacks the stored edge.
void ShowSettings(HWND page, PageContext* context)
{
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    Page_SetCheck(page, kNup, s.bNup);
    Page_SelectComboItem(page, kNupList, s.nNup);
    Page_SetCheck(page, kCombination, s.bLayout);
    Page_SelectComboItem(page, kLayoutMode, s.nLayoutMode);
    Page_SelectComboItem(page, kDuplex, s.nDuplex);
    Page_SetCheck(page, kAdhesive, s.bMusenToji);
    SelectBindingEdge(page, context);
    Page_SetCheck(page, kBindingMargin, s.bBinding);
    Page_SetCheck(page, kRotate180, s.bRotate180);
    Page_SetCheck(page, kSaveBlank, s.bStopBlankPaper);
    Page_SetCheck(page, kImageShift, s.bImgShift);
    Page_SetCheck(page, kChapter, s.bChapterMode);
    const MyTabRecord* record = Ui_GetMyTabRecord(page, context);
    // While the tab record is marked as refreshing, the edit keeps its text; setting it then would
    // replace what the user is typing with the stored value.
    if (Page_Exists(page, kChapterPages) && !(record && (record->flags & kMyTabRefreshing))) {
        WCHAR text[kChapterChars];
        Mdl_GetWideField(s.szChapterPage, kChapterChars, text);
        SetDlgItemTextW(page, kChapterPages, text);
    }
    Page_SetCheck(page, kTabImageShift, s.bTABImageShift);
}

// ---- Default ----

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    // A copy, so that the values compared below stay fixed while the calls in between work on the
    // sheet.
    const OEMDEV d = *defaults;
    OEMDEV& s = *settings;
    bool changed = false;

    // With the N-up box already at its default, only the number can differ. Otherwise box and
    // number change together, provided the page has the box; without it neither is taken.
    if (d.bNup == s.bNup) {
        if (Page_Exists(page, kNupList) && s.nNup != d.nNup) {
            s.nNup = d.nNup;
            s.byNupPages = d.byNupPages;
            Page_SelectComboItem(page, kNupList, s.nNup);
            changed = true;
        }
    } else if (Page_Exists(page, kNup)) {
        s.bNup = d.bNup;
        s.nNup = d.nNup;
        s.byNupPages = d.byNupPages;
        Page_SetCheck(page, kNup, s.bNup);
        Page_SelectComboItem(page, kNupList, s.nNup);
        changed = true;
    }
    // The check boxes before the layout mode and the binding edge are put in line with the sheet:
    // the sheet's orientation follows the combination.
    for (const CheckRow& row : kCheckRows) changed |= Page_DefaultCheck(page, s, d, row.check);
    // The default mode may not suit the present sheet, so it passes through Ui_AdjustLayoutMode
    // first. A change is counted when the outcome differs from the former mode, not when the raw
    // default does.
    const BYTE layoutMode = s.nLayoutMode;
    s.nLayoutMode = d.nLayoutMode;
    Ui_AdjustLayoutMode(&s);
    if (s.nLayoutMode != layoutMode) {
        changed = true;
        if (Page_Exists(page, kLayoutMode)) {
            // The modes on offer depend on the sheet's orientation, which the check boxes above
            // may have changed, so the list is rebuilt before the selection.
            FillLayoutModes(page, context);
            Page_SelectComboItem(page, kLayoutMode, s.nLayoutMode);
        }
    }
    // The combo is tested first, so a page without it keeps its own duplex value. The mirror
    // follows because it reads the value just taken.
    if (Page_Exists(page, kDuplex) && Page_TakeDefault(s.nDuplex, d.nDuplex)) {
        Page_SelectComboItem(page, kDuplex, s.nDuplex);
        MirrorDuplex(context);
        changed = true;
    }
    // Handled like the layout mode: take the default, let the rule adjust it and compare the
    // outcome. It stands after the duplex step so that the rule sees the final print type.
    const BYTE binding = s.nBinding;
    s.nBinding = d.nBinding;
    Ui_AdjustBinding(&s);
    if (s.nBinding != binding) {
        changed = true;
        if (Page_Exists(page, kBindingEdge)) {
            FillBindingEdges(page, context);
            SelectBindingEdge(page, context);
        }
    }
    changed |= Page_TakeDefault(s.byBindingUnit, d.byBindingUnit);
    changed |= Page_TakeDefault(s.byImageShiftUnit, d.byImageShiftUnit);
    if (Page_Exists(page, kChapterPages)) {
        WCHAR shown[kChapterChars] = {}, wanted[kChapterChars];
        GetDlgItemTextW(page, kChapterPages, shown, kChapterChars);
        Mdl_GetWideField(d.szChapterPage, kChapterChars, wanted);
        // The strings are built to compare the contents; the bare arrays would compare as
        // addresses. What counts is the text in the edit, which may not have been stored yet.
        if (std::u16string(shown) != std::u16string(wanted)) {
            Mdl_SetWideField(s.szChapterPage, kChapterChars, wanted);
            SetDlgItemTextW(page, kChapterPages, wanted);
            changed = true;
        }
    }
    if (Mdl_GetOsVersionClass() >= 1 && Page_Exists(page, kNupList)) {
        changed |= Page_TakeDefault(s.byNupPages, d.byNupPages);
        Page_SelectComboItem(page, kNupList, s.nNup);
        // Booklet order 1 and no N-up border are the same neutral values that WriteDerivedFields
        // starts from.
        changed |= Page_TakeDefault(s.byBookletOrder, BYTE{1});
        changed |= Page_TakeDefault(s.bNupBorder, BYTE{0});
        changed |= Page_TakeDefault(s.bPosterBorder, d.bPosterBorder);
    }

    // When nothing differed from the defaults, the finishing is not adjusted and nothing is
    // announced.
    if (changed) {
        const auto adjustFinishing = [&] {
            Ui_AdjustStapleMode(context);
            Ui_AdjustPunchNum(&s);
        };
        adjustFinishing();
        // The same adjustment is handed on for use during the announcement. It captures this
        // function's variables by reference, so it must not be kept after the call.
        Page_AnnounceDefault(page, context, kPageKey, adjustFinishing);
    }
    // These two run without a change as well, so the page agrees with the settings in either case.
    Page_EnableLayoutControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

// ---- Drawing ----

// The constraint mark of the binding item `id` in the list the constraint engine checks.
bool BindingItemMarked(LONG id)
{
    // A negative row or a missing table counts as "not marked", so the item is drawn without its
    // overlay.
    const int row = Cst_BindingEdgeRow();
    const FeatureControlRow* table = Cst_ControlTable();
    if (row < 0 || !table) return false;
    void* items = table[row].items;
    // The list ends where Cst_ItemAt returns null, and the first item with the id decides.
    for (int i = 0; BYTE* item = Cst_ItemAt(items, i); ++i)
        if (Cst_ItemId(item) == id) return Cst_ItemMark(item) != 0;
    return false;
}

// Gives 0 both for N-up switched off and for a poster, so the picture choices treat the two alike.
LONG EffectiveNup(const OEMDEV& s)
{
    if (!s.bNup) return 0;
    return IsPosterNupValue(s.nNup) ? 0 : s.nNup;
}

// The pictures come in pairs, upright first: id 3 gives 6 upright and 7 otherwise. The posters
// have a plain block from 8 and a marked one from 11, so an upright id 7 gives 16, or 22 when
// marked.
int NupPicture(const OEMDEV& s, LONG id)
{
    const int side = s.nOrientation == 1 ? 0 : 1;
    if (id >= 0 && id <= 5) return 2 * id + side;
    if (IsPosterNupValue(id)) {
        const bool marked = Page_NupListHasNoPoster() == 0 && s.bNup;
        return 2 * ((marked ? 11 : 8) + (id - kPosterFirst)) + side;
    }
    return 0;
}

int BindingPicture(const OEMDEV& s, LONG id)
{
    const ModelRecord* model = Ui_Model();
    const BYTE sheet = Mdl_GetSheetOrientation(model, s.nOrientation, &s);
    // The automatic edge is first turned into an actual position for the output paper, and the
    // switch then picks the picture for that one.
    if (id == 14) {
        const SHORT paper = Mdl_ResolveOutputPaperId(model, s.nPaperSize, s.nOutPaperSize);
        id = Mdl_GetAutoBindingPosition(model, static_cast<WORD>(paper), sheet, &s);
    }
    const bool portrait = s.nOrientation == 1;
    const LONG nup = EffectiveNup(s);
    const bool oneOrThree = nup == 1 || nup == 3;
    switch (id) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 2;
    case 7: return 3;
    // Edges 15 to 17 have no fixed picture: it follows the sheet's orientation, so 15 gives 0 on
    // an upright sheet and 6 otherwise.
    case 15: return sheet == 1 ? 0 : 6;
    case 16: return sheet == 1 ? 1 : 7;
    case 17: return sheet == 1 ? 2 : 4;
    // The first picture applies when "portrait" and "N-up value 1 or 3" are both true or both
    // false. For id 10, portrait with N-up off gives 0, portrait with value 1 gives 4, and
    // landscape with N-up off gives 4.
    case 10: return (portrait && oneOrThree) || (!portrait && !oneOrThree) ? 4 : 0;
    case 11: return (portrait && oneOrThree) || (!portrait && !oneOrThree) ? 6 : 2;
    default: return 0;
    }
}

// The "Booklet_Noreduction" item of the duplex list carries the constraint mark.
bool BookletWithoutReductionMarked()
{
    // The first item with this key decides; a list that lacks it counts as not marked.
    void* list = Mdl_FindFeatureList("DoubleSides");
    for (int i = 0; BYTE* item = Cst_ItemAt(list, i); ++i)
        if (Mdl_KeyEquals(Cst_ItemKey(item), "Booklet_Noreduction")) return Cst_ItemMark(item) != 0;
    return false;
}

BOOL DrawComboItem(HWND, PageContext* context, const DRAWITEMSTRUCT* item)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    // Focus is drawn on a focus action, or when the state says so and the combo really holds the
    // keyboard focus.
    const bool focus =
        (item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem);
    // An item id of -1 comes from a combo without items, where there is no record to read and just
    // the focus is drawn.
    if (item->itemID == static_cast<UINT>(-1)) {
        Ui_DrawItemFocus(item);
        return TRUE;
    }
    const auto* record = reinterpret_cast<const BYTE*>(item->itemData);
    // CB_ERR as item data means that no record is attached; it must not be used as an address.
    if (!record || item->itemData == static_cast<ULONG_PTR>(CB_ERR) || !settings) return FALSE;
    const OEMDEV& s = *settings;
    // A pure focus change skips the background and the picture and goes straight to the focus at
    // the end.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        WCHAR name[kOptionNameChars];
        Mdl_GetListRecordName(record, name);
        const LONG id = Cst_ItemId(record);
        switch (item->CtlID) {
        case kNupList: Mdl_DrawStripBitmapItem(item, 6050, 6051, NupPicture(s, id), name, 32, 32); break;
        case kBindingEdge: {
            // Single-sided printing has its own picture strip. The index from BindingPicture is
            // the same for both strips, so their pictures must keep the same order.
            const bool simplex = s.nDuplex == 1;
            const bool marked = BindingItemMarked(id);
            Mdl_DrawStripBitmapOverlayItem(item, simplex ? 6069 : 6071, simplex ? 6070 : 6072, BindingPicture(s, id),
                                           name, marked ? 779 : 0, marked ? 780 : 0);
            break;
        }
        case kDuplex: {
            BYTE orientation = Mdl_GetSheetOrientation(Ui_Model(), s.nOrientation, &s);
            if (BookletByDriver(s)) {
                // A booklet placed by the driver turns the picture for N-up off and for the values
                // 2, 4 and 5; with 1 and 3 it keeps the sheet's orientation.
                const LONG nup = EffectiveNup(s);
                if (nup == 0 || nup == 2 || nup == 4 || nup == 5) orientation = orientation == 1 ? 2 : 1;
            }
            int index = 0;
            if (id == 2) index = 1;
            // A result of 0 from Page_DuplexListHasNoBooklet means that the booklet item is
            // marked, which picks picture 3 over 2. Id 4 does the same with the mark of its own
            // item.
            if (id == 3) index = Page_DuplexListHasNoBooklet() == 0 ? 3 : 2;
            if (id == 4) index = BookletWithoutReductionMarked() ? 3 : 2;
            const bool turned = orientation == 2;
            Mdl_DrawStripBitmapItem(item, turned ? 449 : 451, turned ? 450 : 452, index, name, 32, 32);
            break;
        }
        case kLayoutMode: {
            const bool upright = Mdl_GetSheetOrientation(Ui_Model(), s.nOrientation, &s) == 1;
            // The pair shown for an id that no case below covers. Ids 0 and 1 choose by the
            // sheet's orientation; 2 to 5 have one pair each.
            int image = 178, mask = 180;
            switch (id) {
            case 0:
                image = upright ? 965 : 963;
                mask = image + 1;
                break;
            case 1:
                image = upright ? 973 : 967;
                mask = image + 1;
                break;
            case 2:
                image = 969;
                mask = 970;
                break;
            case 3:
                image = 971;
                mask = 972;
                break;
            case 4:
                image = 978;
                mask = 977;
                break;
            case 5:
                image = 975;
                mask = 976;
                break;
            default: break;
            }
            Mdl_DrawStripBitmapItem(item, image, mask, 0, name, 32, 32);
            break;
        }
        default: break;
        }
    }
    if (focus) Ui_DrawItemFocus(item);
    return TRUE;
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    case kNupList:
    case kLayoutMode:
    case kBindingEdge:
    case kDuplex: return DrawComboItem(page, context, item);
    default: break;
    }
    // The page's own combos have returned by now; what is left is the preview and the stop icons
    // shared with the other pages.
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

LRESULT Route(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Other notices than the page protocol's leave the no-rights controls disabled.
    if (message == WM_NOTIFY && lParam) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        if (code != PSN_SETACTIVE && code != PSN_KILLACTIVE && code != PSN_APPLY && code != PSN_HELP) {
            // The lock comes after the routing, since handling the notice can enable controls
            // again.
            const LRESULT result = Page_Route(Descriptor(), page, message, wParam, lParam);
            PageContext* context = Mdl_GetPageContext(page);
            if (context && Mdl_GetOEMDev(context)) Page_DisableWithoutRights(page, context, kNoRightsList);
            return result;
        }
    }
    if (message == WM_DESTROY) {
        // The routed result is dropped here: WM_DESTROY is answered with TRUE whatever it was.
        Page_Route(Descriptor(), page, message, wParam, lParam);
        return TRUE;
    }
    return Page_Route(Descriptor(), page, message, wParam, lParam);
}

}  // namespace

LRESULT RestoreDefaults(HWND page, PageContext* context) { return Default(page, context); }

// ---- Lists shared with the change handlers ----

void FillNupList(HWND page, PageContext* context)
{
    HWND combo = GetDlgItem(page, kNupList);
    if (!combo) return;
    ResetCombo(combo);
    void* list = Mdl_GetNupItemList(context);
    // A model without poster printing gets the same list with the poster values left out.
    const bool posters = Ui_Model() && Ui_Model()->Poster;
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        if (posters || !IsPosterNupValue(Mdl_ListRecordId(record))) AddItem(combo, record);
}

void FillLayoutModes(HWND page, PageContext* context)
{
    HWND combo = GetDlgItem(page, kLayoutMode);
    if (!combo) return;
    ResetCombo(combo);
    const ModelRecord* model = Ui_Model();
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!model || !s) return;
    // The orientation is that of the sheet, not of the page, so a changed combination can call for
    // another list.
    const bool upright = Mdl_GetSheetOrientation(model, s->nOrientation, s) == 1;
    for (OptionValueItem* item = model->CombinationTable; item && item->key[0]; ++item) {
        bool listed = false;
        // The keys act as a filter: the items appear in the order of the model's table, and a
        // model that lacks a mode does not show it.
        for (const char* key : upright ? kLayoutKeysUpright : kLayoutKeysOther)
            listed |= std::strcmp(item->key, key) == 0;
        if (listed) AddItem(combo, item);
    }
}

void FillBindingEdges(HWND page, PageContext* context)
{
    HWND combo = GetDlgItem(page, kBindingEdge);
    if (!combo) return;
    ResetCombo(combo);
    const ModelRecord* model = Ui_Model();
    const OEMDEV* s = Mdl_GetOEMDev(context);
    if (!model || !s) return;
    // There are two sources: the printer's own list for the sheet's orientation, or else the fixed
    // positions under the names the model gives them.
    if (model->BindingEdge) {
        const int landscape = Mdl_IsSheetLandscape(s);
        // A negative answer gives no orientation to choose a list by, so the combo stays empty and
        // disabled. SelectBindingEdge then finds no items and leaves nBinding as it is.
        if (landscape < 0) {
            EnableWindow(combo, FALSE);
            return;
        }
        for (OptionListItem* item = Ui_PrinterBindingEdgeList(landscape == 1); item && item->key[0]; ++item)
            AddItem(combo, item);
        Mdl_EnableIfVisible(combo, TRUE);
        return;
    }
    const OptionListItem* statics = Mdl_BindingPositionTable();
    int used = 0;
    // At most four items fit into g_bindingItems, so the loop stops there even if the model names
    // more.
    for (const OptionListItem* mfp = model->BindingEdge_MFPTable; mfp && mfp->key[0] && used < 4; ++mfp)
        for (const OptionListItem* st = statics; st && st->key[0]; ++st) {
            if (!Mdl_KeyEquals(st->key, mfp->key)) continue;
            // The slots are used again at each fill. That works because ResetCombo has already
            // removed the rows that pointed to them.
            OptionListItem& item = g_bindingItems[used++];
            item = *st;
            WCHAR name[kOptionNameChars];
            Mdl_GetListRecordName(mfp, name);
            // Id and key come from the fixed table and only the shown name from the model, so
            // reading the selection back gives the usual binding ids.
            Mdl_SetListRecordName(&item, name);
            AddItem(combo, &item);
            break;
        }
}

// Returns -1 for a missing combo, for no selection and for a row without a record; the read-backs
// treat any negative value as "nothing chosen".
LONG SelectedId(HWND page, int comboId)
{
    HWND combo = GetDlgItem(page, comboId);
    if (!combo) return -1;
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return -1;
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    if (data == CB_ERR || !data) return -1;
    return Cst_ItemId(reinterpret_cast<const BYTE*>(data));
}

void SelectBindingEdge(HWND page, PageContext* context)
{
    HWND combo = GetDlgItem(page, kBindingEdge);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (!combo || !s) return;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto data = SendMessageW(combo, CB_GETITEMDATA, i, 0);
        if (data != CB_ERR && data && Cst_ItemId(reinterpret_cast<const BYTE*>(data)) == s->nBinding) {
            SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
    }
    // An empty list offers nothing to fall back on, so the stored edge stays.
    if (count <= 0) return;
    LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // The stored edge is not on offer. The current row is kept, or the first one taken, and its id
    // is written to the settings so that they agree with what the page shows.
    if (at < 0) {
        at = 0;
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    const auto data = SendMessageW(combo, CB_GETITEMDATA, at, 0);
    if (data != CB_ERR && data) s->nBinding = static_cast<BYTE>(Cst_ItemId(reinterpret_cast<const BYTE*>(data)));
}

// Both must hold: the chosen print type is a booklet and the model leaves booklets to the driver.
bool BookletByDriver(const OEMDEV& settings)
{
    return IsBookletPrintType(settings.nDuplex) && BookletsByDriver(Ui_Model());
}

void MirrorDuplex(PageContext* context)
{
    OEMDEV& s = *Mdl_GetOEMDev(context);
    DEVMODEW* dm = Mdl_GetCmnDMode(context);
    // In an Excel host with this work area field set, dmDuplex is left alone; the zoom below is
    // still refitted.
    const bool excelHeld = Mdl_IsExcelHost() && Ui_WorkAreaField<LONG>(context, sc::kWorkAreaExcelJobCtrl) != 0;
    if (dm && !excelHeld) {
        const ModelRecord* model = Ui_Model();
        const bool booklet = IsBookletPrintType(s.nDuplex);
        const bool adhesive = model && model->AdhesiveBind && s.bMusenToji;
        // The first match wins. Single-sided comes before the adhesive binding, a booklet not made
        // by the driver and the adhesive binding force the vertical form, and the rest follows the
        // binding edge. A print type that fits none of them leaves dmDuplex unchanged.
        if (s.nDuplex == 1) dm->dmDuplex = DMDUP_SIMPLEX;
        else if ((booklet && !BookletsByDriver(model)) || adhesive) dm->dmDuplex = DMDUP_VERTICAL;
        else if (s.nDuplex == 2 || booklet)
            dm->dmDuplex = Mdl_IsLongEdgeBinding(model, s.nOrientation, &s) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
    }
    RefitZoom(s);
}

// A model's count is used from 31 to 99; anything else, a missing model included, gives 30.
// SetChapterLimit goes by the same range.
int ChapterMaxPages()
{
    const LONG count = Ui_Model() ? Ui_Model()->ChapterMaxCnt : 0;
    return count >= 31 && count <= 99 ? static_cast<int>(count) : 30;
}

const DocPageDescriptor& Descriptor()
{
    // Built at the first call and kept from then on, so the reference stays valid for later
    // messages. The tables it points to are static as well.
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 201,
        .logoKind = 2,
        .helpContext = 2000,
        .measureScope = MeasureScope::ComboBoxes,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_2",
        .tipCombos = kTipCombos,
        .readBacks = kReadBacks,
        .fitCheck = FitCheck,
        .init = Init,
        .setActive = Page_LayoutSetActive,
        .command = Command,
        .drawItem = DrawItem,
        .enable = Page_EnableLayoutControls,
    };
    return descriptor;
}

}  // namespace layout

using namespace layout;

// The answer is inverted: 0 means that the list has a "Booklet" item with a constraint mark, and 1
// covers both an unmarked item and none.
int Page_DuplexListHasNoBooklet()
{
    void* list = Mdl_FindFeatureList("DoubleSides");
    for (int i = 0; BYTE* item = Cst_ItemAt(list, i); ++i)
        if (Mdl_KeyEquals(Cst_ItemKey(item), "Booklet") && Cst_ItemMark(item)) return 0;
    return 1;
}

LRESULT Page_LayoutSetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    // The mark covers the whole refill and is taken off after the last control is set. A return
    // added in between would leave the page marked as refilling.
    Page_SetRefilling(page, true);
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        Ui_RefreshPageOnActivate(page, context, kPageKey, FALSE, TRUE, 0x3F);
    } else {
        // The fixes work on settings the constraints have already seen, and since they can change
        // values, the constraints are checked once more afterwards.
        Page_CheckConstraints(page);
        RunDependentFixes(page, context);
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    // The lists depend on the settings, so they are built after the fixes. The selections need the
    // lists, and the enabling needs the settings that ShowSettings may still adjust.
    FillNupList(page, context);
    FillLayoutModes(page, context);
    FillDuplexList(page);
    FillBindingEdges(page, context);
    SetChapterLimit(page);
    ShowSettings(page, context);
    Page_EnableLayoutControls(page, context);
    Page_SetRefilling(page, false);
    Ui_BeginComboSubclass(context, page, 3);
    Ui_SubclassCombo(context, page, kDuplex);
    return 0;
}

// Besides enabling controls this can change the settings: a booklet made by the driver clears the
// binding margin.
void Page_EnableLayoutControls(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    OEMDEV& s = *settings;
    // Enabling goes through Mdl_EnableIfVisible, which spares hidden controls; disabling needs no
    // such care.
    const auto enable = [page](int id, bool on) { Mdl_EnableIfVisible(GetDlgItem(page, id), on ? TRUE : FALSE); };
    const auto disable = [page](int id) { EnableWindow(GetDlgItem(page, id), FALSE); };
    enable(kNupStyle, s.bNup);
    enable(kNupList, s.bNup);
    const ModelRecord* model = Ui_Model();
    if (BookletByDriver(s)) {
        // The driver's booklet places the pages itself: no binding edge or margin of their own.
        if (model && model->BindingShift && s.bBinding) {
            // Box and setting are cleared together, so the next read-back does not bring the
            // margin back.
            Page_SetCheck(page, kBindingMargin, 0);
            s.bBinding = 0;
        }
        for (int id : {kBindingMargin, kBindingEdge, kMarginSetting, kBindingLabel}) disable(id);
        enable(kBooklet, true);
    } else {
        for (int id : {kBindingEdge, kMarginSetting, kBindingLabel}) enable(id, true);
        disable(kBooklet);
    }
    enable(kLayoutMode, s.bLayout);
    // Corrects the general enabling above: the margin button is usable when the margin is on and
    // the driver does not make the booklet.
    if (!s.bBinding || BookletByDriver(s)) disable(kMarginSetting);
    else enable(kMarginSetting, true);
    enable(kShiftSetting, s.bImgShift);
    enable(kChapterPages, s.bChapterMode);
    enable(kChapterExample, s.bChapterMode);
    enable(kTabShiftSetting, s.bTABImageShift);
    Ui_EnablePrinterInfoButton(page, context);
    Prn_EnableMediaTypeControls(page, context);
    // This must stay last, because the lines above enable controls by the settings alone and would
    // lift the lock.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

INT_PTR CALLBACK Prc_DocPaper2Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs ahead of each message, so no routing starts before it has returned.
    Ui_EnsureAttachComplete();
    return Route(page, message, wParam, lParam);
}
