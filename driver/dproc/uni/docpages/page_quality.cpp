// The Quality page: its descriptor and procedure, the controls it hides by the model, the lists it
// fills and selects at activation, the change handlers, the read-back on leaving, Default, the
// enable state and the drawing of its pictures.
#include "docpages/page_quality.h"

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "dialog_helpers.h"
#include "easyset/easyset_selector.h"
#include "model.h"
#include "model/option_lists.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/quality_controls.h"
#include "preview/preview.h"
#include "preview/preview_pane.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"

namespace sc = sheet_context;

namespace quality {
namespace {

// Command compares these with the high word of its key. CBN_SELENDOK arrives when a choice is
// accepted; a list closed by cancelling sends another code and so changes nothing.
constexpr WORD kClicked = BN_CLICKED;
constexpr WORD kSelected = CBN_SELENDOK;
constexpr int kMediaTypeCombo = 1003;

// clang-format off
const DWORD kHelpIds[] = {
    page_frame::kFrame, kNoHelp, kPreview, kNoHelp, kIconPanel, kNoHelp, page_frame::kTopRule, kNoHelp,
    page_frame::kColumnRule, kNoHelp, page_frame::kBottomRule, kNoHelp, kHintIcon, kNoHelp, kHintText, kNoHelp,
    kEasySetLabel, 9570, kEasySetCombo, 9570, kEasySetSave, 9580, kEasySetEdit, 9590, kColorModeGroup, 6010,
    kColor, 6010, kMono, 6010, kColorSelectionLabel, 6500, kColorSelection, 6500, kColorTypeLabel, 6510,
    kColorType, 6510, kColorAdjustment, 6020, kColorSettingIcon, 6030, kColorSettingGroup, 6030, kColorAuto, 6030,
    kColorManualIcon, 6040, kColorManual, 6040, kResolutionLabel, 6050, kResolutionIcon, 6050, kResolution, 6050,
    kTonerSaveIcon, 6082, kTonerSave, 6082, kPoint4CharacterIcon, 6061, kPoint4Character, 6061, kBarcodeIcon, 6062,
    kBarcode, 6062, kColorSeparationIcon, 6070, kColorSeparation, 6070, kCompressionLabel, 6080, kCompression, 6080,
    kCompressionIcon, 6080, kFontSetting, 6090, kHelpOnlyControl, 6100, kPatternLabel, 6110, kPattern, 6110,
    kGlossyModeIcon, 6120, kGlossyMode, 6120, kSmoothingIcon, 6084, kSmoothing, 6084, kSmoothingLevel, 6084,
    kPrintBlackIcon, 6081, kPrintBlack, 6081, kPrintBlackOption, 6081, kDraftIcon, 6083, kDraft, 6083,
    kThinningIcon, 6085, kThinning, 6085, kThinningLevel, 6085, kThinningAreaLabel, 6085, kThinningArea, 6085,
    kPrinterInfoButton, 9520, kViewButton, 11000, kDefault, 9510, kDefaultPaperType, 9800, 0, 0,
};
// clang-format on
static_assert(sizeof(kHelpIds) / sizeof(DWORD) == 2 * 62 + 2);

// Lists the same six combos that DrawItem passes to DrawComboItem. A further combo drawn that way
// needs an entry in both places.
const PageMeasureRow kMeasure[] = {
    {kResolution, 16},    {kCompression, 16},      {kPattern, 16}, {kSmoothingLevel, 16},
    {kThinningLevel, 16}, {kPrintBlackOption, 16}, {0, 0},
};

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {
    kPreview,   kIconPanel,         kViewButton,   kEasySetLabel, kEasySetCombo,    kEasySetSave, kEasySetEdit,
    kSmoothing, kSmoothingLevel,    kTonerSave,    kDraft,        kResolutionLabel, kResolution,  kPatternLabel,
    kPattern,   kCompressionLabel,  kCompression,  kThinning,     kThinningLevel,   kPrintBlack,  kPrintBlackOption,
    kDefault,   kThinningAreaLabel, kThinningArea,
};

// Handed to Page_DrawSharedItem by DrawItem, which tries it for whatever is not one of the option
// combos.
const int kStopIcons[] = {
    kTonerSaveIcon, kResolutionIcon, kSmoothingIcon, kDraftIcon, kThinningIcon, kPrintBlackIcon, kCompressionIcon,
};

bool On(LONG modelSwitch) { return modelSwitch != 0; }

// The model's switches that show the page's groups (a model that is not loaded shows none).
struct Switches {
    // The levels and area flags are true only together with the flag of their group, so code may
    // test them alone.
    bool smoothing = false, smoothingLevels = false, tonerSave = false, draft = false, thinning = false,
         thinningLevels = false, thinningArea = false, pattern = false, compression = false;
};

// Reads the model record anew at each call. ShowSettings, ReadAll and EnableControls all decide by
// this result, which keeps them agreed on the groups in use. Resolution and print-with-black have
// no flag here and are handled for each model.
Switches ModelSwitches()
{
    Switches s;
    const ModelRecord* m = Ui_Model();
    if (!m) return s;
    s.smoothing = On(m->Smoothing);
    // A model with Smoothing 0 and Smoothing_op 1 gives false here: a level without its check box
    // is not offered. The thinning level and area follow the same rule.
    s.smoothingLevels = s.smoothing && On(m->Smoothing_op);
    s.tonerSave = On(m->Dnst_TonerSave);
    s.draft = On(m->Dnst_DraftPrint);
    s.thinning = On(m->Thinning);
    s.thinningLevels = s.thinning && On(m->Thinning_op);
    s.thinningArea = s.thinning && On(m->ThinningArea);
    s.pattern = On(m->PatternQuality);
    s.compression = On(m->ImageCompression);
    return s;
}

// ---- Combo boxes of option records ----

const void* SmoothingItems() { return Ui_Model() ? Ui_Model()->Smoothing_opTable : nullptr; }
const void* ThinningItems() { return Ui_Model() ? Ui_Model()->Thinning_opTable : nullptr; }
const void* ThinningAreaItems() { return Ui_Model() ? Ui_Model()->ThinningAreaTable : nullptr; }
const void* ResolutionItems() { return Ui_Model() ? Ui_Model()->ResolutionTable : nullptr; }
// Looked up by feature name and not through the model record, so it needs no test for a loaded
// model.
const void* PrintBlackItems() { return Mdl_FindFeatureList("PrintWithBlack_op"); }

// Stores the selected item's id into a byte field; FALSE (field unchanged) without a selection.
BOOL ReadCombo(HWND page, int comboId, BYTE& field)
{
    const BYTE* record = Page_SelectedComboRecord(page, comboId);
    if (!record) return FALSE;
    // The field is one byte wide, so the ids in these lists must lie between 0 and 255 to be
    // stored unchanged.
    field = static_cast<BYTE>(Cst_ItemId(record));
    return TRUE;
}

// The resolution and the three values its record gives.
BOOL ReadResolution(HWND page, PageContext* context)
{
    // The selection is tested first, so the control's reader is not called without one and the
    // stored resolution stays as it was.
    if (!Page_SelectedComboRecord(page, kResolution) || !Dlg_GetResolutionCtrl(page, context)) return FALSE;
    // The watermark's stop icon on the Stamp page names the resolution chosen here.
    if (Ui_Model()) {
        // Must follow the reader above, which stores the new choice into the settings; read
        // earlier, these would still be the previous resolution's values.
        const OEMDEV* s = Mdl_GetOEMDev(context);
        Ui_KeepQualityResolution(s->nResoH, s->nResoV);
    }
    return TRUE;
}

// Fills the lists (when `fill`) and shows the settings in every control the model shows.
void ShowSettings(HWND page, PageContext* context, bool fill)
{
    // The settings are used without a null test, so callers check them first, as SetActive and
    // Default do.
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    const Switches on = ModelSwitches();
    if (on.smoothing) {
        Page_SetCheck(page, kSmoothing, s.bSmoothing);
        if (on.smoothingLevels) {
            // Filling comes before selecting in each group, because an item can be selected only
            // once it is in the list. SetActive fills; Default passes false and just selects anew
            // in the lists that are already there.
            if (fill) Page_FillCombo(page, kSmoothingLevel, SmoothingItems());
            Page_SelectComboItem(page, kSmoothingLevel, s.nSmoothing);
        }
    }
    if (on.draft) Page_SetCheck(page, kDraft, s.bDraftPrint);
    if (on.tonerSave) Dlg_SetTonerSaveCtrl(page, context);
    if (on.thinning) {
        Page_SetCheck(page, kThinning, s.bThinning);
        if (on.thinningLevels) {
            if (fill) Page_FillCombo(page, kThinningLevel, ThinningItems());
            Page_SelectComboItem(page, kThinningLevel, s.nThinning);
        }
        if (on.thinningArea) {
            if (fill) Page_FillCombo(page, kThinningArea, ThinningAreaItems());
            Page_SelectComboItem(page, kThinningArea, s.nThinningArea);
        }
    }
    if (on.pattern) {
        if (fill) Dlg_FillPatternCtrl(page);
        Dlg_SetPatternCtrl(page, context);
    }
    if (on.compression) {
        if (fill) Dlg_FillImageCompressionCtrl(page, context);
        Dlg_SetImageCompressionCtrl(page, context);
    }
    // These two lists are filled for each model, and before the three calls below that show the
    // current values in them.
    if (fill) {
        Page_FillCombo(page, kResolution, ResolutionItems());
        Page_FillCombo(page, kPrintBlackOption, PrintBlackItems());
    }
    Dlg_SetResolutionCtrl(page, context);
    Dlg_SetPrintWithBlackCtrl(page, context);
    Dlg_SetPrintWithBlackOpCtrl(page, context);
}

// ---- Start, activation and leaving ----

LRESULT Init(HWND page, PageContext* context)
{
    // Only hides: a supported control keeps the visibility its template gave it.
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    for (int id : {kColorAdjustment, kTonerSave, kTonerSaveIcon, kDraft, kDraftIcon, kSmoothing, kSmoothingIcon,
                   kSmoothingLevel})
        hideIfUnsupported(id);
    // The icon and the label follow the combo's support and are not asked about themselves, so the
    // three appear or vanish together.
    if (!Ui_IsControlSupported(context, kResolution))
        for (int id : {kResolutionIcon, kResolutionLabel, kResolution}) Mdl_ShowDlgItem(page, id, FALSE);
    for (int id : {kThinning, kThinningIcon, kThinningLevel, kPatternLabel, kPattern, kCompressionLabel, kCompression,
                   kCompressionIcon, kPrintBlack, kPrintBlackOption, kFontSetting})
        hideIfUnsupported(id);
    // These controls depend on the model record directly. Without a loaded model they are hidden,
    // in line with ModelSwitches, which then offers no thinning area either.
    const ModelRecord* model = Ui_Model();
    if (!model || !model->DefMediaType_Quality) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    if (!model || !model->ThinningArea)
        for (int id : {kThinningArea, kThinningAreaLabel}) Mdl_ShowDlgItem(page, id, FALSE);
    return 0;
}

// Prepares the page each time it is shown: the settings are brought in line with the constraints
// first, then shown, and the enable state comes last because it depends on the filled lists.
LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, TRUE, 3);
    } else {
        // The constraints are checked on both sides of the spool adjustments: these can change the
        // N-up and duplex settings, and the second check and hint then work on the result. Notices
        // go out only for an adjustment that reports a change.
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
        if (Ui_AdjustNupForSpool(context)) Page_SendNotices(page, context);
        if (Ui_AdjustDuplexForSpool(context)) Page_SendNotices(page, context);
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    // Comes after the checks above, so that the controls show the settings as they stand after any
    // adjustment.
    ShowSettings(page, context, true);
    EnableControls(page, context);
    return 0;
}

// Every shown control back into the settings; a combo without a selection keeps its field.
BOOL ReadAll(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return TRUE;
    OEMDEV& s = *settings;
    // The same switches as in ShowSettings decide what is read. A control that was never given its
    // value must not be read back: on a model without draft print, the untouched check box would
    // otherwise overwrite bDraftPrint.
    const Switches on = ModelSwitches();
    if (on.smoothing) {
        Page_ReadCheck(page, kSmoothing, s.bSmoothing);
        if (on.smoothingLevels) ReadCombo(page, kSmoothingLevel, s.nSmoothing);
    }
    if (on.draft) Page_ReadCheck(page, kDraft, s.bDraftPrint);
    if (on.tonerSave) Dlg_GetTonerSaveCtrl(page, context);
    if (on.thinning) {
        Page_ReadCheck(page, kThinning, s.bThinning);
        if (on.thinningLevels) ReadCombo(page, kThinningLevel, s.nThinning);
        if (on.thinningArea) ReadCombo(page, kThinningArea, s.nThinningArea);
    }
    if (on.pattern) Dlg_GetPatternCtrl(page, context);
    if (on.compression) Dlg_GetImageCompressionCtrl(page, context);
    // The result is ignored on purpose of the rule above: without a selection the resolution
    // fields keep their values and the remaining controls are still read.
    ReadResolution(page, context);
    Dlg_GetPrintWithBlackCtrl(page, context);
    Dlg_GetPrintWithBlackOpCtrl(page, context);
    return TRUE;
}

// The entry with a null function closes the list.
const PageReadBack kReadBacks[] = {{ReadAll, 0}, {nullptr, 0}};

// ---- Changes ----

struct CheckChange {
    int control;
    // A pointer to member lets one handler serve every check box: the table in Command names the
    // field, and ChangeCheck applies it to the current settings.
    BYTE OEMDEV::*field;
    SettingField setting;
    // Whether the preview picture is named for redrawing along with the change.
    bool repaint;
};

// The counterpart of CheckChange for combos. Entries without a reader of their own go through
// ReadCombo, which stores the selected item's id into the field.
struct ComboChange {
    int control;
    BYTE OEMDEV::*field;
    SettingField setting;
    BOOL (*get)(HWND, PageContext*) = nullptr;  // the control's own reader, where it has one
};

// Describes the change and leaves its course to Page_ChangeSetting: read takes the control's state
// into the field, reselect puts the field's value back into the control. Both lambdas hold
// references to this call's locals and to the caller's table entry, so they must not be kept
// beyond the call.
LRESULT ChangeCheck(HWND page, PageContext* context, const CheckChange& c)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(c.control), {c.setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, c.control, s->*c.field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, c.control, s->*c.field); };
    // The control id 0 stands for no picture.
    change.pictureControl = c.repaint ? kPreview : 0;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeCombo(HWND page, PageContext* context, const ComboChange& c)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(c.control), {c.setting}, {}, {}, {}, {}};
    // The reader named in the table is preferred; it may work on more than the one field. The
    // lambdas hold references, as in ChangeCheck, and are valid only during this call.
    change.read = [&](HWND p, PageContext* x) { return c.get ? c.get(p, x) : ReadCombo(p, c.control, s->*c.field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, c.control, s->*c.field); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// Separate from ChangeCombo because one choice here stands for four fields, and the change has to
// name them all.
LRESULT ChangeResolution(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{
        kResolution,
        {PAGE_OEM_FIELD(byResolution), PAGE_OEM_FIELD(nResoH), PAGE_OEM_FIELD(nResoV), PAGE_OEM_FIELD(nBitsPixel)},
        {},
        {},
        {},
        {}};
    change.read = [&](HWND p, PageContext* x) { return ReadResolution(p, x); };
    // The byResolution value alone identifies the list item; the other three fields follow from
    // the chosen record.
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kResolution, s->byResolution); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// A detail dialog of the page; OK refreshes the enable state (and the picture when asked).
LRESULT RunDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure, bool repaint)
{
    if (Page_RunDetailDialog(page, context, templateId, procedure) == IDOK) EnableControls(page, context);
    // Does not depend on how the dialog ended, so the preview is also redrawn after Cancel.
    if (repaint) Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    // A zero result means there is nothing to update. The command counts as handled either way.
    if (!Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo)) return TRUE;
    EnableControls(page, context);
    return TRUE;
}

// Declared ahead because Command calls it and its definition follows further down.
LRESULT Default(HWND page, PageContext* context);

// Splits the key into control id and notification code, then looks the id up in the tables. For
// example, 0x000903F5 has the code 9, CBN_SELENDOK, and the id 1013, kResolution, and so leads to
// ChangeResolution. FALSE tells the caller that the command was not handled here.
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    // A new plain check box needs just a row here, plus its place in ShowSettings, ReadAll and
    // Default. Each row carries the field twice, as a member pointer for access and as a
    // descriptor for the change, and the two must name the same field.
    const CheckChange checks[] = {
        {kSmoothing, &OEMDEV::bSmoothing, PAGE_OEM_FIELD(bSmoothing), true},
        {kDraft, &OEMDEV::bDraftPrint, PAGE_OEM_FIELD(bDraftPrint), true},
        {kTonerSave, &OEMDEV::bTonerSave, PAGE_OEM_FIELD(bTonerSave), true},
        {kThinning, &OEMDEV::bThinning, PAGE_OEM_FIELD(bThinning), true},
        {kPrintBlack, &OEMDEV::bPrintBlack, PAGE_OEM_FIELD(bPrintBlack), true},
    };
    const ComboChange combos[] = {
        {kSmoothingLevel, &OEMDEV::nSmoothing, PAGE_OEM_FIELD(nSmoothing)},
        {kPattern, &OEMDEV::nColorPattern, PAGE_OEM_FIELD(nColorPattern), Dlg_GetPatternCtrl},
        {kCompression, &OEMDEV::nCompressMode, PAGE_OEM_FIELD(nCompressMode), Dlg_GetImageCompressionCtrl},
        {kThinningLevel, &OEMDEV::nThinning, PAGE_OEM_FIELD(nThinning)},
        {kThinningArea, &OEMDEV::nThinningArea, PAGE_OEM_FIELD(nThinningArea)},
        {kPrintBlackOption, &OEMDEV::nPrintBlack, PAGE_OEM_FIELD(nPrintBlack), Dlg_GetPrintWithBlackOpCtrl},
    };
    if (code == kClicked) {
        // The tables are searched before the switch, so an id listed in them never reaches the
        // button cases.
        for (const CheckChange& c : checks)
            if (c.control == id) return ChangeCheck(page, context, c);
        switch (id) {
        case kColorAdjustment: return RunDialog(page, context, kColorAdjustmentDialog, Dlg_ColorAdjustProc, true);
        case kFontSetting: return RunDialog(page, context, kFontSettingDialog, Dlg_FontSettingProc, false);
        case kDefaultPaperType: return DefaultPaperType(page, context);
        case kDefault: return Default(page, context);
        default: return FALSE;
        }
    }
    if (code == kSelected) {
        if (id == kResolution) return ChangeResolution(page, context);
        for (const ComboChange& c : combos)
            if (c.control == id) return ChangeCombo(page, context, c);
    }
    return FALSE;
}

// ---- Default ----

LRESULT Default(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    const OEMDEV* defaults = Mdl_GetDefaultOEMDev(context);
    // Without both records nothing is touched, but the button press still counts as handled.
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    const OEMDEV d = *defaults;
    OEMDEV& s = *settings;
    bool changed = false;
    // Hidden controls' fields are reset as well: the settings must equal the defaults afterwards.
    changed |= Page_TakeDefault(s.bSmoothing, d.bSmoothing);
    changed |= Page_TakeDefault(s.nSmoothing, d.nSmoothing);
    changed |= Page_TakeDefault(s.bDraftPrint, d.bDraftPrint);
    // The four fields describe one resolution and are replaced as a group. A difference in
    // nBitsPixel alone is enough to count as a change, even when byResolution already matches.
    if (s.byResolution != d.byResolution || s.nResoH != d.nResoH || s.nResoV != d.nResoV ||
        s.nBitsPixel != d.nBitsPixel) {
        s.byResolution = d.byResolution;
        s.nResoH = d.nResoH;
        s.nResoV = d.nResoV;
        s.nBitsPixel = d.nBitsPixel;
        changed = true;
    }
    changed |= Page_TakeDefault(s.bTonerSave, d.bTonerSave);
    // The JPEG ratio and sampling rate have no entry in the page's change tables but belong to the
    // compression mode, so they are reset along with it.
    if (s.nCompressMode != d.nCompressMode || s.nJpegCompressRatio != d.nJpegCompressRatio ||
        s.nJpegSamplingRate != d.nJpegSamplingRate) {
        s.nCompressMode = d.nCompressMode;
        s.nJpegCompressRatio = d.nJpegCompressRatio;
        s.nJpegSamplingRate = d.nJpegSamplingRate;
        changed = true;
    }
    changed |= Page_TakeDefault(s.nColorPattern, d.nColorPattern);
    changed |= Page_TakeDefault(s.bThinning, d.bThinning);
    changed |= Page_TakeDefault(s.nThinning, d.nThinning);
    changed |= Page_TakeDefault(s.nThinningArea, d.nThinningArea);
    changed |= Page_TakeDefault(s.bPrintBlack, d.bPrintBlack);
    changed |= Page_TakeDefault(s.nPrintBlack, d.nPrintBlack);
    // Announced only when some field really differed, so pressing Default twice announces once at
    // most for the same settings. The controls are refreshed in any case, as they may differ from
    // the stored settings.
    if (changed) Page_AnnounceDefault(page, context, kPageKey);
    ShowSettings(page, context, false);
    EnableControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

// ---- Drawing ----

BOOL DrawComboItem(const DRAWITEMSTRUCT* item)
{
    // An item number of -1 means the combo has no item to draw, as with an empty list or no
    // selection.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
    // CB_ERR as item data marks an entry without a record; it is rejected before the pointer is
    // used.
    if (!record || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return FALSE;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        // The icon is passed only for flagged records; others get 0 and show just their name.
        Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
    }
    // Filling the background wipes an earlier focus mark, so it is drawn again after a full redraw
    // when the item has the focus state and the combo really holds the keyboard focus. A pure
    // focus change skips the redraw above and draws only the mark.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

BOOL DrawItem(HWND page, PageContext* context, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    switch (item->CtlID) {
    case kResolution:
    case kCompression:
    case kPattern:
    case kSmoothingLevel:
    case kThinningLevel:
    case kPrintBlackOption: return DrawComboItem(item);
    default: break;
    }
    // Reached by whatever is not an option combo, such as the preview and the stop icons. FALSE
    // leaves the item to the caller.
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

// A combo of the page enabled by a switch, but never with a single choice.
void EnableLevels(HWND page, int comboId, BYTE on)
{
    // With the switch on, three items enable the combo and one item disables it, since there is
    // nothing to choose. An empty list is not treated as a single choice, which is why the lists
    // should be filled before this runs.
    const LRESULT count = SendDlgItemMessageW(page, comboId, CB_GETCOUNT, 0, 0);
    Mdl_EnableIfVisible(GetDlgItem(page, comboId), on && count != 1);
}

}  // namespace

// Derives the state afresh from the settings and not from the controls, so the settings must be up
// to date before the call. Without settings it leaves everything as it is.
void EnableControls(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    const Switches on = ModelSwitches();
    if (on.smoothingLevels) EnableLevels(page, kSmoothingLevel, settings->bSmoothing);
    if (on.thinningLevels) EnableLevels(page, kThinningLevel, settings->bThinning);
    // Unlike the levels, the area follows the thinning switch alone, without regard to the number
    // of items, and takes its label along.
    if (on.thinningArea)
        for (int id : {kThinningArea, kThinningAreaLabel})
            Mdl_EnableIfVisible(GetDlgItem(page, id), settings->bThinning);
    Mdl_EnableIfVisible(GetDlgItem(page, kPrintBlackOption), settings->bPrintBlack);
    // Disabled only when the model offers compression and the colour mode is a grayscale one.
    // Without the compression switch the expression is true whatever the colour mode.
    const BOOL compression = !(on.compression && IsGrayscale(settings->nColorMode));
    for (int id : {kCompressionLabel, kCompression}) Mdl_EnableIfVisible(GetDlgItem(page, id), compression);
    Ui_EnablePrinterInfoButton(page, context);
    Prn_EnableMediaTypeControls(page, context);
    // Has to stay last: the steps above enable controls by the settings alone, and would undo this
    // if they ran after it.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

const DocPageDescriptor& Descriptor()
{
    // Built at the first call and shared from then on, so the change handlers and the page
    // procedure work with the same object.
    static const DocPageDescriptor descriptor{
        .key = kPageKey,
        .templateId = 205,
        .logoKind = 6,
        .helpContext = 6000,
        .measureScope = MeasureScope::AnyControl,
        .measure = kMeasure,
        .helpIds = kHelpIds,
        .textTable = "Property_6",
        .validates = false,
        .readBacks = kReadBacks,
        .init = Init,
        .setActive = SetActive,
        .command = Command,
        .drawItem = DrawItem,
        .enable = EnableControls,
    };
    return descriptor;
}

}  // namespace quality

// Holds no message handling of its own: Page_Route receives each message together with the
// descriptor, whose functions and tables supply what is particular to this page.
INT_PTR CALLBACK Prc_DocQualityMonoProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    Ui_EnsureAttachComplete();
    return Page_Route(quality::Descriptor(), page, message, wParam, lParam);
}
