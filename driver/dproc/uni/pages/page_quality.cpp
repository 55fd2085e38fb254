// The Quality page: its descriptor and procedure, the controls it hides by the model, the lists it
// fills and selects at activation, the change handlers, the read-back on leaving, Default, the
// enable state and the drawing of its pictures.
#include "pages/page_quality.h"

#include "cst/cst_control_table.h"
#include "cst/cst_display.h"
#include "cst/cst_pass.h"
#include "cst/cst_tables.h"
#include "model.h"
#include "model/option_lists.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "pages/page_services.h"
#include "pages/quality_controls.h"
#include "preview/preview.h"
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

// Moves the print-quality settings between the working OEMDEV and the page's controls. The
// procedure at the end hands each message to Page_Route with one static descriptor, and the
// descriptor's entries lead back into the start, activation, command, read-back, drawing and
// enable functions here. Activation fills the lists before it selects in them, and Default later
// selects in those same lists without refilling. A user's change travels as a SettingChange whose
// callbacks read the control or put the stored value back. The model's switches are read afresh on
// each pass and decide which groups are touched.
constexpr WORD kClicked = BN_CLICKED;
constexpr WORD kSelected = CBN_SELENDOK;
constexpr int kMediaTypeCombo = 1003;

// Pairs of control id and help id, closed by the pair 0, 0. DWORD(-1) marks a control that has no
// help topic. Keep both halves of a pair together, since one missing value would shift the meaning
// of the values after it.
const DWORD kHelpIds[] = {
    1199, DWORD(-1), 1236, DWORD(-1), 1123, DWORD(-1), 1069, DWORD(-1), 1135, DWORD(-1), 1074, DWORD(-1),
    1015, DWORD(-1), 1016, DWORD(-1), 1131, 9570, 1132, 9570, 1133, 9580, 1134, 9590, 1292, 6010, 1060, 6010,
    1061, 6010, 1832, 6500, 1833, 6500, 1834, 6510, 1835, 6510, 1295, 6020, 1117, 6030, 1019, 6030, 1028, 6030,
    1119, 6040, 1007, 6040, 1165, 6050, 1297, 6050, 1013, 6050, 1167, 6082, 1009, 6082, 2257, 6061, 2256, 6061,
    2259, 6062, 2258, 6062, 1168, 6070, 1310, 6070, 1299, 6080, 1300, 6080, 2544, 6080, 1301, 6090, 1129, 6100,
    1304, 6110, 1307, 6110, 2213, 6120, 1298, 6120, 2343, 6084, 2344, 6084, 2345, 6084, 2354, 6081, 2355, 6081,
    2356, 6081, 2349, 6083, 2350, 6083, 2351, 6085, 2352, 6085, 2353, 6085, 3193, 6085, 3192, 6085, 1201, 9520,
    1130, 11000, 1032, 9510, 3150, 9800, 0, 0,
};
// 62 pairs and the closing pair make 126 values. Raise the 62 with each pair added; a half pair
// fails to compile.
static_assert(sizeof(kHelpIds) / sizeof(DWORD) == 2 * 62 + 2);

// The row {0, 0} ends the table. Its six combos are the same six that DrawItem paints through
// DrawComboItem, so an owner-drawn combo added to one place needs the other too.
const PageMeasureRow kMeasure[] = {
    {kResolution, 16}, {kCompression, 16}, {kPattern, 16}, {kSmoothingLevel, 16}, {kThinningLevel, 16},
    {kPrintBlackOption, 16}, {0, 0},
};

// Disabled when the user may not change document settings.
const int kNoRightsList[] = {1236, 1123, 1130, 1131, 1132, 1133, 1134, 2344, 2345, 1009, 2350, 1165, 1013,
                             1304, 1307, 1299, 1300, 2352, 2353, 2355, 2356, 1032, 3193, 3192};

// DrawItem passes these to Page_DrawSharedItem along with the preview control.
const int kStopIcons[] = {kTonerSaveIcon, kResolutionIcon, kSmoothingIcon, kDraftIcon, kThinningIcon,
                          kPrintBlackIcon, kCompressionIcon};

bool On(LONG modelSwitch) { return modelSwitch != 0; }

// The model's switches that show the page's groups (a model that is not loaded shows none).
struct Switches {
    // All start as false, which is what a caller sees while no model is loaded.
    bool smoothing = false, smoothingLevels = false, tonerSave = false, draft = false, thinning = false,
         thinningLevels = false, thinningArea = false, pattern = false, compression = false;
};

// The level and area flags already include their group's switch, so a caller such as
// EnableControls can test smoothingLevels or thinningArea alone. The result is a snapshot by
// value; take a new one in each pass instead of keeping it.
Switches ModelSwitches()
{
    Switches s;
    const ModelRecord* m = Ui_Model();
    if (!m) return s;
    s.smoothing = On(m->Smoothing);
    // With Smoothing 0 and Smoothing_op 1 this stays false: levels without their group do not
    // count.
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
// Looked up by feature name, unlike the other lists here, which are table pointers in the model
// record.
const void* PrintBlackItems() { return Mdl_FindFeatureList("PrintWithBlack_op"); }

// Stores the selected item's id into a byte field; FALSE (field unchanged) without a selection.
BOOL ReadCombo(HWND page, int comboId, BYTE& field)
{
    // A null record means that nothing usable is selected; the caller's field then keeps its old
    // value.
    const BYTE* record = Page_SelectedComboRecord(page, comboId);
    if (!record) return FALSE;
    // The cast keeps only the low eight bits, so item ids have to lie within 0 to 255 to come back
    // unchanged: 256 would be stored as 0.
    field = static_cast<BYTE>(Cst_ItemId(record));
    return TRUE;
}

// The resolution and the three values its record gives.
BOOL ReadResolution(HWND page, PageContext* context)
{
    // The selection is tested first, so Dlg_GetResolutionCtrl is not called for a combo without a
    // selected record. Either failure returns before the model record is touched.
    if (!Page_SelectedComboRecord(page, kResolution) || !Dlg_GetResolutionCtrl(page, context)) return FALSE;
    // The watermark's stop icon on the Stamp page names the resolution chosen here.
    if (g_modelRecord) {
        // Fetched after Dlg_GetResolutionCtrl has run, so the horizontal and vertical values
        // copied below are those of the new selection.
        const OEMDEV* s = Mdl_GetOEMDev(context);
        g_modelRecord->QualityResolutionH = s->nResoH;
        g_modelRecord->QualityResolutionV = s->nResoV;
    }
    return TRUE;
}

// Fills the lists (when `fill`) and shows the settings in every control the model shows.
void ShowSettings(HWND page, PageContext* context, bool fill)
{
    // Dereferenced without a test: callers must have made sure that the context has settings, as
    // SetActive and Default do.
    const OEMDEV& s = *Mdl_GetOEMDev(context);
    const Switches on = ModelSwitches();
    if (on.smoothing) {
        Page_SetCheck(page, kSmoothing, s.bSmoothing);
        if (on.smoothingLevels) {
            // The fill has to come before the selection, which can only find an item that is
            // already in the list. The same order holds for the other lists below.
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
    // These two lists are filled whatever the model's switches say, and the resolution and
    // print-black controls below are likewise set in each pass.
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
    // Hides a control the context does not support. It captures page and context by reference and
    // is used only within this function.
    const auto hideIfUnsupported = [&](int id) {
        if (!Ui_IsControlSupported(context, id)) Mdl_ShowDlgItem(page, id, FALSE);
    };
    for (int id : {kColorAdjustment, kTonerSave, kTonerSaveIcon, kDraft, kDraftIcon, kSmoothing, kSmoothingIcon,
                   kSmoothingLevel})
        hideIfUnsupported(id);
    // The icon and the label follow the combo's support, so the three disappear together.
    if (!Ui_IsControlSupported(context, kResolution))
        for (int id : {kResolutionIcon, kResolutionLabel, kResolution}) Mdl_ShowDlgItem(page, id, FALSE);
    for (int id : {kThinning, kThinningIcon, kThinningLevel, kPatternLabel, kPattern, kCompressionLabel, kCompression,
                   kCompressionIcon, kPrintBlack, kPrintBlackOption, kFontSetting})
        hideIfUnsupported(id);
    const ModelRecord* model = Ui_Model();
    // Without a loaded model the button is hidden as well; the thinning area controls below follow
    // the same rule.
    if (!model || !model->DefMediaType_Quality) Mdl_ShowDlgItem(page, kDefaultPaperType, FALSE);
    if (!model || !model->ThinningArea)
        for (int id : {kThinningArea, kThinningAreaLabel}) Mdl_ShowDlgItem(page, id, FALSE);
    return 0;
}

// Brings the page up to date each time it is shown. The order matters: constraints and spool
// adjustments come first because they may alter settings, then the controls are filled from the
// settings, and the enable state comes last because EnableLevels counts the items in the filled
// combos.
LRESULT SetActive(HWND page, PageContext* context)
{
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return 0;
    Page_FocusTabControl(page);
    if (Ui_HasMyTabPage(page)) {
        Ui_RefreshPageOnActivate(page, context, kPageKey, TRUE, TRUE, 3);
    } else {
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
        // Each adjustment that reports true sends the page's notices. The constraint check and the
        // hint are then repeated, so that they reflect the settings as the adjustments left them.
        if (Ui_AdjustNupForSpool(context)) Page_SendNotices(page, context);
        if (Ui_AdjustDuplexForSpool(context)) Page_SendNotices(page, context);
        Page_CheckConstraints(page);
        Cst_DispHint(page, context, kPageKey, 1);
    }
    ShowSettings(page, context, true);
    EnableControls(page, context);
    return 0;
}

// Every shown control back into the settings; a combo without a selection keeps its field.
BOOL ReadAll(HWND page, PageContext* context)
{
    // Without settings there is nothing to store, and the result is TRUE just as after a full
    // read. The results of the single readers are ignored, so a combo without a selection does not
    // stop the rest.
    OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return TRUE;
    OEMDEV& s = *settings;
    const Switches on = ModelSwitches();
    // Groups that the model lacks are skipped, so their fields keep the stored values instead of
    // taking the state of a hidden control.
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
    // Read without a switch test, as ShowSettings also shows the resolution on each pass. This
    // also refreshes the resolution kept in the model record.
    ReadResolution(page, context);
    Dlg_GetPrintWithBlackCtrl(page, context);
    Dlg_GetPrintWithBlackOpCtrl(page, context);
    return TRUE;
}

// The entry with a null function ends the list.
const PageReadBack kReadBacks[] = {{ReadAll, 0}, {nullptr, 0}};

// ---- Changes ----

struct CheckChange {
    int control;
    // The member pointer and the setting below name the same field in two forms: one for typed
    // reading and writing, the other as offset and size for Page_ChangeSetting. A new row must
    // give the same field to both.
    BYTE OEMDEV::*field;
    SettingField setting;
    bool repaint;
};

struct ComboChange {
    int control;
    BYTE OEMDEV::*field;
    SettingField setting;
    BOOL (*get)(HWND, PageContext*) = nullptr;  // the control's own reader, where it has one
};

// Builds the change for one check box and lets Page_ChangeSetting carry it out. The callbacks hold
// s and c by reference, and c is a row of a local array in Command, so they are valid only until
// this function returns.
LRESULT ChangeCheck(HWND page, PageContext* context, const CheckChange& c)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(c.control), {c.setting}, {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext*) { return Page_ReadCheck(p, c.control, s->*c.field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SetCheck(p, c.control, s->*c.field); };
    // 0 names no picture control, for a row that does not ask for a repaint.
    change.pictureControl = c.repaint ? kPreview : 0;
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

LRESULT ChangeCombo(HWND page, PageContext* context, const ComboChange& c)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{static_cast<WORD>(c.control), {c.setting}, {}, {}, {}, {}};
    // A row with its own reader uses it; the others store the selected item's id through
    // ReadCombo. For example, kPattern goes to Dlg_GetPatternCtrl, while kThinningLevel writes
    // nThinning directly.
    change.read = [&](HWND p, PageContext* x) { return c.get ? c.get(p, x) : ReadCombo(p, c.control, s->*c.field); };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, c.control, s->*c.field); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// Kept apart from ChangeCombo because one selection touches four fields, and the change has to
// name them all. To reselect, byResolution is enough, since it identifies the list item.
LRESULT ChangeResolution(HWND page, PageContext* context)
{
    OEMDEV* s = Mdl_GetOEMDev(context);
    SettingChange change{kResolution,
                         {PAGE_OEM_FIELD(byResolution), PAGE_OEM_FIELD(nResoH), PAGE_OEM_FIELD(nResoV),
                          PAGE_OEM_FIELD(nBitsPixel)},
                         {}, {}, {}, {}};
    change.read = [&](HWND p, PageContext* x) { return ReadResolution(p, x); };
    change.reselect = [&](HWND p, PageContext*) { Page_SelectComboItem(p, kResolution, s->byResolution); };
    Page_ChangeSetting(Descriptor(), page, context, change);
    return TRUE;
}

// A detail dialog of the page; OK refreshes the enable state (and the picture when asked).
LRESULT RunDialog(HWND page, PageContext* context, int templateId, DLGPROC procedure, bool repaint)
{
    // Only IDOK refreshes the enable state. The repaint below depends on the flag alone, so the
    // color adjustment dialog also redraws the preview after a cancel.
    if (Page_RunDetailDialog(page, context, templateId, procedure) == IDOK) EnableControls(page, context);
    if (repaint) Page_Repaint(page, kPreview);
    return TRUE;
}

LRESULT DefaultPaperType(HWND page, PageContext* context)
{
    // A zero result leaves the enable state as it was. The command counts as handled either way.
    if (!Page_RunDefaultPaperDialog(page, context, kMediaTypeCombo)) return TRUE;
    EnableControls(page, context);
    return TRUE;
}

// Declared ahead because Command calls it and its definition follows further down.
LRESULT Default(HWND page, PageContext* context);

// Dispatches by notification code first and control id second. FALSE means that the page has no
// handler for the pair; a handled command returns TRUE from its handler.
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    const WORD code = HIWORD(key);
    const WORD id = LOWORD(key);
    const CheckChange checks[] = {
        {kSmoothing, &OEMDEV::bSmoothing, PAGE_OEM_FIELD(bSmoothing), true},
        {kDraft, &OEMDEV::bDraftPrint, PAGE_OEM_FIELD(bDraftPrint), true},
        {kTonerSave, &OEMDEV::bTonerSave, PAGE_OEM_FIELD(bTonerSave), true},
        {kThinning, &OEMDEV::bThinning, PAGE_OEM_FIELD(bThinning), true},
        {kPrintBlack, &OEMDEV::bPrintBlack, PAGE_OEM_FIELD(bPrintBlack), true},
    };
    // Rows without a fourth value leave get null and fall back to ReadCombo.
    const ComboChange combos[] = {
        {kSmoothingLevel, &OEMDEV::nSmoothing, PAGE_OEM_FIELD(nSmoothing)},
        {kPattern, &OEMDEV::nColorPattern, PAGE_OEM_FIELD(nColorPattern), Dlg_GetPatternCtrl},
        {kCompression, &OEMDEV::nCompressMode, PAGE_OEM_FIELD(nCompressMode), Dlg_GetImageCompressionCtrl},
        {kThinningLevel, &OEMDEV::nThinning, PAGE_OEM_FIELD(nThinning)},
        {kThinningArea, &OEMDEV::nThinningArea, PAGE_OEM_FIELD(nThinningArea)},
        {kPrintBlackOption, &OEMDEV::nPrintBlack, PAGE_OEM_FIELD(nPrintBlack), Dlg_GetPrintWithBlackOpCtrl},
    };
    if (code == kClicked) {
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
        // Tested before the table, which has no row for the resolution.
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
    // Handled even when a record is missing, but then neither the settings nor the controls are
    // touched.
    if (!settings || !defaults) return TRUE;
    Mdl_FocusDlgItem(page, kDefault);
    // A copy of the whole record, so the values taken below stay fixed while the working settings
    // are written.
    const OEMDEV d = *defaults;
    OEMDEV& s = *settings;
    // Collected with |=, which evaluates its right side each time. Writing changed ||
    // Page_TakeDefault(...) would skip the remaining fields after the first difference.
    bool changed = false;
    // Hidden controls' fields are reset as well: the settings must equal the defaults afterwards.
    changed |= Page_TakeDefault(s.bSmoothing, d.bSmoothing);
    changed |= Page_TakeDefault(s.nSmoothing, d.nSmoothing);
    changed |= Page_TakeDefault(s.bDraftPrint, d.bDraftPrint);
    // The four belong to one choice and are replaced together. If only nBitsPixel differs, all
    // four are still copied and the change is counted once.
    if (s.byResolution != d.byResolution || s.nResoH != d.nResoH || s.nResoV != d.nResoV || s.nBitsPixel != d.nBitsPixel) {
        s.byResolution = d.byResolution;
        s.nResoH = d.nResoH;
        s.nResoV = d.nResoV;
        s.nBitsPixel = d.nBitsPixel;
        changed = true;
    }
    changed |= Page_TakeDefault(s.bTonerSave, d.bTonerSave);
    // The mode and its two JPEG values are handled as a group in the same way.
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
    // Announced only if a field really differed, and after the last field is written, so whoever
    // reacts sees the complete defaults. The controls are refreshed below in either case, which
    // also resets a control that had drifted from its setting.
    if (changed) Page_AnnounceDefault(page, context, kPageKey);
    // No refill is needed: the lists still hold the items from activation, and only checks and
    // selections change.
    ShowSettings(page, context, false);
    EnableControls(page, context);
    Page_Repaint(page, kPreview);
    return TRUE;
}

// ---- Drawing ----

BOOL DrawComboItem(const DRAWITEMSTRUCT* item)
{
    // Windows sends the item number -1 for a combo without items; there is no record to read, so
    // the message just counts as handled.
    if (item->itemID == static_cast<UINT>(-1)) return TRUE;
    const auto* record = reinterpret_cast<const OptionListItem*>(item->itemData);
    // The item data is used as a pointer to the option record. Null and CB_ERR are rejected before
    // the record is dereferenced.
    if (!record || item->itemData == static_cast<ULONG_PTR>(CB_ERR)) return FALSE;
    // A pure focus change skips this block and leaves the background and text alone.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        Ui_FillItemBackground(item);
        // Only a flagged record shows its icon; otherwise 0 is passed in its place.
        Mdl_DrawIconTextItem(item, record->flagged ? record->icon : 0, record->name);
    }
    // The second condition restores the focus mark after a full redraw, because the background
    // fill has just painted over it.
    if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
        Ui_DrawItemFocus(item);
    return TRUE;
}

// The page's own combos are drawn first; the remaining ids go to the shared drawing with the page
// key and the stop icons. FALSE tells the caller that the item was not drawn here.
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
    if (Page_DrawSharedItem(page, context, kPageKey, kPreview, kStopIcons, item)) return TRUE;
    return FALSE;
}

// A combo of the page enabled by a switch, but never with a single choice.
void EnableLevels(HWND page, int comboId, BYTE on)
{
    // The count is that of the filled list, so call this after ShowSettings has filled the combo.
    // With the switch on, three items enable it and a single item disables it; an empty list is
    // not treated as a single choice.
    const LRESULT count = SendDlgItemMessageW(page, comboId, CB_GETCOUNT, 0, 0);
    Mdl_EnableIfVisible(GetDlgItem(page, comboId), on && count != 1);
}

}  // namespace

// Recomputes the whole enable state from the settings, so it can be called after any change, in
// any number. It only reads the settings record itself.
void EnableControls(HWND page, PageContext* context)
{
    const OEMDEV* settings = Mdl_GetOEMDev(context);
    if (!settings) return;
    const Switches on = ModelSwitches();
    if (on.smoothingLevels) EnableLevels(page, kSmoothingLevel, settings->bSmoothing);
    if (on.thinningLevels) EnableLevels(page, kThinningLevel, settings->bThinning);
    if (on.thinningArea)
        for (int id : {kThinningArea, kThinningAreaLabel}) Mdl_EnableIfVisible(GetDlgItem(page, id), settings->bThinning);
    Mdl_EnableIfVisible(GetDlgItem(page, kPrintBlackOption), settings->bPrintBlack);
    // Worked through: compression on the model and a grayscale color mode give !(true && true), so
    // label and combo are disabled. With another color mode, or without the model switch, the
    // result is TRUE.
    const BOOL compression = !(on.compression && IsGrayscale(settings->nColorMode));
    for (int id : {kCompressionLabel, kCompression}) Mdl_EnableIfVisible(GetDlgItem(page, id), compression);
    Ui_EnablePrinterInfoButton(page, context);
    Prn_EnableMediaTypeControls(page, context);
    // Has to stay last: it disables controls for a user without rights, and an enabling call after
    // it would undo that.
    Page_DisableWithoutRights(page, context, kNoRightsList);
}

const DocPageDescriptor& Descriptor()
{
    // Built on the first call and kept for the life of the module, so the returned reference stays
    // valid. The change handlers pass this same object to Page_ChangeSetting.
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

// Holds no state of its own; the descriptor is what makes the shared routing behave as this page.
INT_PTR CALLBACK Prc_DocQualityMonoProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Page_Route(quality::Descriptor(), page, message, wParam, lParam);
}
