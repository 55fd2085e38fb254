// Value binding: at every evaluation each row of the feature control table is pointed at the
// field of the document record (OEMDEV), of the printer-wide record (DevOption) or of the device
// library that holds its feature's current value, with the width of that field. Several fields
// depend on the settings themselves (units, colour-adjust mode, source tray, entry papers).
#include "cst/cst_value_binding.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "cst/cst_control_table.h"
#include "cst/cst_conditions.h"
#include "model/model_items.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"

namespace {

// Document fields bound whatever the settings: feature, byte offset in the record, width code.
struct FieldBinding {
    // Looked up without regard to letter case; every row of the control table that carries this
    // feature is bound, not just the first.
    const char* feature;
    // Counted from the start of the record that the list belongs to: OEMDEV for kDocumentFields,
    // DevOption for kDevOptionFields.
    size_t offset;
    // A code, not a number of bytes. Code 4 goes with fields one byte apart (600, 601, 602), code
    // 5 with fields two bytes apart (81, 83) and code 8 with 32-bit fields (3060, 3064). A wrong
    // code makes the row's users take in neighbouring fields.
    LONG width;
};
// Several features may share one field: PerPageStaple and Staple_op both point at 2481,
// PerPagePunch and HolePunch_op at 2483, so a change through one row shows in the other. Some
// offsets are odd (81, 83), so the pointers stored in the rows are not always aligned for their
// width.
constexpr FieldBinding kDocumentFields[] = {
    {"Orientation", 64, 4},
    {"Zoom", 116, 4},
    {"Collate", 600, 4},
    {"JobOffset", 601, 4},
    {"OutputMethod", 603, 4},
    {"PaperOption1", 810, 4},
    {"PaperOption2", 811, 4},
    {"Nup", 1368, 4},
    {"Nup_op", 1369, 4},
    {"Combination", 2492, 4},
    {"Combination_op", 2493, 4},
    {"Rotate180", 1374, 4},
    {"SaveBlankPaper", 1375, 4},
    {"Chapter", 1376, 4},
    {"DoubleSides", 2402, 4},
    {"AdhesiveBind", 2403, 4},
    {"BindingShift", 2418, 4},
    {"ImageShift", 2431, 4},
    {"NupStyle", 1370, 4},
    {"BorderLine", 1371, 4},
    {"BorderLine_op", 1372, 4},
    {"PosterMarginLine", 1373, 4},
    {"BookletBinding", 2404, 4},
    {"BookletBorder", 2405, 4},
    {"BindShift_Mode", 2430, 4},
    {"BindShift_Unit", 2421, 4},
    {"BindShift_Same", 2420, 4},
    {"ImgShiftMFP_Unit", 2432, 4},
    {"ImgShiftMFP_Setup", 2433, 4},
    {"ImgShiftMFP_FrontH_op", 2434, 4},
    {"ImgShiftMFP_FrontV_op", 2435, 4},
    {"ImgShiftMFP_BackH_op", 2452, 4},
    {"ImgShiftMFP_BackV_op", 2453, 4},
    {"ImgShiftMFP_Auto", 2470, 4},
    {"PrintPosition", 602, 4},
    {"Staple", 2480, 4},
    {"Staple_op", 2481, 4},
    {"HolePunch", 2482, 4},
    {"HolePunch_op", 2483, 4},
    {"CenterStaple", 2487, 4},
    {"CenterErase", 2488, 4},
    {"OutputOrder", 2486, 4},
    {"Folding", 2489, 4},
    {"Folding_op", 2490, 4},
    {"Trim", 2491, 4},
    {"DivideOutput", 2494, 4},
    {"PileMode", 2498, 4},
    {"Tandem", 2499, 4},
    {"PerfectBinding", 2500, 4},
    {"TABImageShift", 2501, 4},
    {"PaperArrangement", 2502, 4},
    {"PBCoverMode", 2503, 4},
    {"PBCoverTray", 2504, 4},
    {"PBCoverDuplex", 2505, 4},
    {"PBCoverTriming", 2506, 4},
    {"FrontCover", 2512, 4},
    {"FrontCover_op", 2513, 4},
    {"BackCover", 2516, 4},
    {"BackCover_op", 2517, 4},
    {"OHP_Interleave", 2520, 4},
    {"OHP_Interleave_op", 2521, 4},
    {"PerPageSetting", 2534, 4},
    {"PerPagePunch", 2483, 4},
    {"PerPageStaple", 2481, 4},
    {"Watermark", 2537, 4},
    {"HeaderFooter", 2989, 4},
    {"CopyProtect", 3022, 4},
    {"Overlay", 3104, 4},
    {"Ovl_Create", 3108, 4},
    {"Ovl_Pages", 3196, 4},
    {"Ovl_Placement", 3197, 4},
    {"Overlay_Switch", 3198, 4},
    {"DevOvlSurfacePrint", 3199, 4},
    {"DevOvlSurfaceSelName", 3200, 4},
    {"DevOvlSurfaceSelColor", 3201, 4},
    {"DevOvlSurfaceSelDensity", 3202, 4},
    {"DevOvlSurfaceSelPlacement", 3203, 4},
    {"DevOvlBackPrint", 3204, 4},
    {"DevOvlBackSelName", 3205, 4},
    {"DevOvlBackSelColor", 3206, 4},
    {"DevOvlBackSelDensity", 3207, 4},
    {"DevOvlBackSelPlacement", 3208, 4},
    {"DevOvlSameSurface", 3209, 4},
    {"DevOvlPages", 3210, 4},
    {"DateTime", 3052, 4},
    {"DPE_DateTime", 3052, 4},
    {"PageNumber", 3059, 4},
    {"DPE_PageNumber", 3059, 4},
    {"DPE_DateTimeColor", 3055, 4},
    {"DPE_PN_PageNumFormat", 3072, 4},
    {"DPE_PageNumColor", 3076, 4},
    {"Numbering", 2990, 4},
    {"HF_Numbering", 2990, 4},
    {"WM_Transparent", 2986, 4},
    {"WM_FirstPage", 2987, 4},
    {"WM_Repeat", 2988, 4},
    {"NME_Type", 2991, 4},
    {"HF_Type", 2991, 4},
    {"NME_PagetoPrint", 2994, 4},
    {"HF_PagetoPrint", 2994, 4},
    {"NME_Color", 2993, 4},
    {"HF_Color", 2993, 4},
    {"NME_Density", 2992, 4},
    {"CP_StampText", 3023, 4},
    {"CP_StampType", 3024, 4},
    {"CP_FixedStamp_op", 3025, 4},
    {"CP_RegistStamp_op", 3026, 4},
    {"CP_DateTime", 3027, 4},
    {"CP_SerialNumber", 3034, 4},
    {"CP_Pattern", 3030, 4},
    {"CP_PatternSize", 3031, 4},
    {"CP_Angle", 3032, 4},
    {"CPE_DistributionNumber", 3035, 4},
    {"CPE_JobNumber", 3036, 4},
    {"CPE_CompositeMethod", 3037, 4},
    {"CPE_CP_Pattern", 3040, 4},
    {"CPE_CP_Placement", 3038, 4},
    {"CPE_CP_Color", 3042, 4},
    {"CPE_SS_Placement", 3039, 4},
    {"CPE_SS_Color", 3048, 4},
    {"SelectColor", 3211, 4},
    {"ColorSetting", 3212, 4},
    {"Resolution", 3271, 4},
    {"Pattern", 3280, 4},
    {"ImageCompression", 3281, 4},
    {"GlossyMode", 3282, 4},
    {"Point4Character", 3284, 4},
    {"DiminBarcode", 3285, 4},
    {"ColorSeparation", 3286, 4},
    {"Dnst_TonerSave", 3283, 4},
    {"Smoothing", 3287, 4},
    {"Smoothing_op", 3288, 4},
    {"Dnst_DraftPrint", 3289, 4},
    {"Thinning", 3290, 4},
    {"Thinning_op", 3291, 4},
    {"PrintWithBlack", 3292, 4},
    {"PrintWithBlack_op", 3293, 4},
    {"ColAdj_Object", 3217, 4},
    {"ColAdj_EachObject_op", 3218, 4},
    {"ColAdj_MatchBalance", 3252, 4},
    {"ColAdj_ScreenSmooth", 3253, 4},
    {"Img_RGBColorMatch", 3299, 4},
    {"Img_RGBGray", 3301, 4},
    {"Img_Halftone", 3300, 4},
    {"Text_RGBColorMatch", 3303, 4},
    {"Text_RGBGray", 3305, 4},
    {"Text_Halftone", 3304, 4},
    {"Graphics", 3311, 4},
    {"Graph_RGBColorMatch", 3307, 4},
    {"Graph_RGBGray", 3309, 4},
    {"Graph_Halftone", 3308, 4},
    {"ICM_Method", 3269, 4},
    {"ICM_Intent", 3270, 4},
    {"FontDownload", 4719, 4},
    {"FontSubstitute", 4718, 4},
    {"UserAuthentication", 6594, 4},
    {"AccountTrack", 6595, 4},
    {"EmailNotify", 6596, 4},
    {"UserAuthentication_RB", 6856, 4},
    {"RectOutMode", 6592, 4},
    {"CPE_CP_Density", 3044, 9},
    {"CPE_SS_Density", 3050, 9},
    {"Dnst_Density", 3265, 9},
    {"PaperSize", 66, 5},
    {"OutPaperSize", 96, 5},
    {"ZoomValue", 118, 5},
    {"InTray", 120, 5},
    {"FullBleed", 1366, 5},
    {"UserPaper_Width", 81, 5},
    {"UserPaper_Length", 83, 5},
    {"OutUserPaper_Width", 103, 5},
    {"OutUserPaper_Length", 105, 5},
    {"ServerSetting", 1108, 5},
    {"OutputTray", 2484, 5},
    {"DivideFinish", 2496, 5},
    {"PBSpinWidth", 2508, 5},
    {"TABImageShift_MM", 2510, 5},
    {"FCoverTray", 2514, 5},
    {"BCoverTray", 2518, 5},
    {"OHPIntTray", 2522, 5},
    {"PerPageSetting_op", 2535, 5},
    {"PerPageListName", 2535, 5},
    {"Overlay_op", 3106, 5},
    {"WM_Style", 2958, 5},
    {"WM_Angle", 2966, 5},
    {"NME_StartNumber", 2996, 5},
    {"HF_StartNumber", 2996, 5},
    {"DPE_DateTimePagetoPrint", 3053, 5},
    {"RGBProf", 3664, 5},
    {"Copies", 598, 6},
    {"Watermark_op", 2538, 6},
    {"WM_Size", 2960, 6},
    {"WM_Box", 2984, 6},
    {"DPE_PageNumStartPage", 3060, 8},
    {"DPE_PageNumStartNum", 3064, 8},
    {"DPE_PN_ChapterNum", 3068, 8},
    {"WM_Pos_X", 2968, 8},
    {"WM_Pos_Y", 2972, 8},
    {"OverlayForPPT", 6588, 3},
    {"WM_Color", 2962, 10},
};

// The lists in this file use bare byte offsets. These checks tie some of them to the real layout,
// so that a field inserted into OEMDEV stops the build instead of silently moving rows onto the
// wrong bytes. Offsets without a check of their own have to be compared by hand when the record
// changes.
static_assert(offsetof(OEMDEV, nOrientation) == 64);
static_assert(offsetof(OEMDEV, nPaperSize) == 66);
static_assert(offsetof(OEMDEV, nDefaultSource) == 120);
static_assert(offsetof(OEMDEV, nMediaType) == 122);
static_assert(offsetof(OEMDEV, PTInfoAuto) == 125);
static_assert(offsetof(OEMDEV, PTInfoEach) == 168);
// The tray records are addressed as index times this size. 43 is also the distance from PTInfoAuto
// (125) to PTInfoEach (168), so the automatic record lies directly before the array.
static_assert(sizeof(PTInfo) == 43);
static_assert(offsetof(OEMDEV, nBindingUp) == 2422);
static_assert(offsetof(OEMDEV, nBindingUp_Inch) == 2426);
static_assert(offsetof(OEMDEV, nStapleMode) == 2481);
static_assert(offsetof(OEMDEV, bPerfectBinding) == 2500);
static_assert(offsetof(OEMDEV, nMonoBrightness) == 3266);
static_assert(offsetof(OEMDEV, nSelectTwoColors) == 3268);
static_assert(offsetof(OEMDEV, TrayEntryNameSetInfo) == 7322);

// The id of this tray in the model's list and in nDefaultSource alike. It has its own record,
// PTInfoAuto, and no place of its own in the count by which PTInfoEach is indexed.
constexpr LONG kAutomaticTray = 7;

// Pairs the control table with the start of the document record. The rows receive pointers into
// that record, not copies, so they are good only as long as the record stays where it is.
struct Binder {
    FeatureControlRow* table;
    BYTE* oem;

    // Binds every row of that feature (letter case ignored) to the document field.
    void Doc(const char* feature, size_t offset, LONG width, LONG controlId = 0) const
    {
        for (int i : Cst_RowsOfFeature(feature)) {
            FeatureControlRow& row = table[i];
            // Rows whose lists come from the device library are left out here; the last step of
            // Cst_BindValues asks the library for their field.
            if (row.itemsFromDeviceLib) continue;
            row.value = oem + offset;
            row.widthCode = width;
            // With 0 the row keeps the control it has. Another id moves the row to that control,
            // and it stays there in later runs until a call names a different one, since
            // Cst_BindValues does not reset control ids.
            if (controlId) row.controlId = controlId;
        }
    }
};

// The colour-adjustment set that the settings select: offsets of nType, brightness, contrast,
// saturation, cyan, magenta, yellow, black, pure black, screen and smoothing.
struct ColorSet {
    // Each member is a byte offset in OEMDEV, not a setting. BindColorAdjust picks one set and
    // points the same ColAdj rows at it, so one group of controls can serve several groups of
    // fields.
    size_t type, brightness, contrast, saturation, cyan, magenta, yellow, black, pureBlack, screen, smoothing;
};
// Each set takes eleven successive bytes, here 3241 to 3251.
constexpr ColorSet kEachPhoto = {3241, 3242, 3243, 3244, 3245, 3246, 3247, 3248, 3249, 3250, 3251};
// Starts at 3254, not directly after the photo set, because 3252 and 3253 belong to
// ColAdj_MatchBalance and ColAdj_ScreenSmooth.
constexpr ColorSet kEachEtcType2 = {3254, 3255, 3256, 3257, 3258, 3259, 3260, 3261, 3262, 3263, 3264};
constexpr ColorSet kEachText = {3230, 3231, 3232, 3233, 3234, 3235, 3236, 3237, 3238, 3239, 3240};
// The set in use whenever the adjustment is not made for each object separately.
constexpr ColorSet kMatchAll = {3219, 3220, 3221, 3222, 3223, 3224, 3225, 3226, 3227, 3228, 3229};

// Position of a tray in the model's input-tray list, not counting the automatic tray when it
// comes before it; -1 when the list lacks the tray.
int TrayPosition(const ModelRecord* model, LONG trayId)
{
    // Counts the trays passed so far, leaving out the automatic one. In a list with ids 1, 7, 3
    // tray 1 is at position 0 and tray 3 at position 1, not 2. The list ends at an item with an
    // empty key; a model without a list gives -1.
    int position = 0;
    for (const InTrayItem* item = model->InTrayTable; item && item->key[0]; ++item) {
        if (item->id == trayId) return position;
        if (item->id != kAutomaticTray) ++position;
    }
    return -1;
}

// Chooses which paper fields the media rows show. Models without MediaTypeDetail have one
// document-wide type and one for each named tray. The others have a single group of rows, which
// follows the entry paper of the control just changed or else the source tray.
void BindMedia(const Binder& bind, HWND dialog, WORD changed, const OEMDEV* oem, const ModelRecord* model)
{
    if (!model->MediaTypeDetail) {
        bind.Doc("MediaType", offsetof(OEMDEV, nMediaType), 5);
        const struct {
            const char* feature;
            const char* tray;
        } trays[] = {{"MediaType_Tray1", "InTray1"}, {"MediaType_Tray2", "InTray2"},
                     {"MediaType_Tray3", "InTray3"}, {"MediaType_Tray4", "InTray4"},
                     {"MediaType_LCT", "InTrayLCT"}, {"MediaType_Manual", "InTrayManual"}};
        // The tray records are found by key, not by position, because their order in the document
        // is not assumed. For a key found at index 1 the field lies in the record at 168 + 43 =
        // 211. A tray whose key is in none of the ten records leaves its row without a value.
        for (const auto& t : trays)
            for (int i = 0; i < 10; ++i)
                if (Mdl_KeyEquals(oem->PTInfoEach[i].szKey, t.tray)) {
                    bind.Doc(t.feature,
                             offsetof(OEMDEV, PTInfoEach) + i * sizeof(PTInfo) + offsetof(PTInfo, nPaperType2), 5);
                    break;
                }
    } else {
        const TrayEntryName* ref = nullptr;
        size_t refOffset = 0;
        // Only a change of one of these three controls selects an entry paper. Offset 0 can stand
        // for "none", since the entry-name block starts at 7322.
        if (model->EntryPaperName) {
            if (changed == 3020) refOffset = offsetof(OEMDEV, TrayEntryNameSetInfo.FCTaryEntryName);
            else if (changed == 3023) refOffset = offsetof(OEMDEV, TrayEntryNameSetInfo.BCTaryEntryName);
            else if (changed == 3014) refOffset = offsetof(OEMDEV, TrayEntryNameSetInfo.InTaryEntryName);
            if (refOffset) ref = reinterpret_cast<const TrayEntryName*>(reinterpret_cast<const BYTE*>(oem) + refOffset);
        }
        // Index 0 means that no entry paper is chosen; the rows then follow the source tray, as
        // after any other change.
        if (ref && ref->nEntryNameIndex != 0) {
            // Passing `changed` also moves the rows to the control that was operated. The branch
            // below names 1003, 1086 and 1094 explicitly and so brings them back at the next run.
            // MediaColor is not bound here and stays without a value.
            bind.Doc("MediaType", refOffset + offsetof(TrayEntryName, nValueMediaType), 5, changed);
            if (model->MediaWeight)
                bind.Doc("MediaWeight", refOffset + offsetof(TrayEntryName, nValueMediaWeight), 5, changed);
            if (model->MediaPrePunched)
                bind.Doc("MediaPrePunched", refOffset + offsetof(TrayEntryName, nValueMediaPunch), 4, changed);
        } else {
            // In the dialog with id 164 the rows show the automatic tray's paper, whatever source
            // the document has. Without a dialog the source decides.
            const bool trayDialog = dialog && GetWindowLongPtrW(dialog, GWLP_ID) == 164;
            size_t base = offsetof(OEMDEV, PTInfoAuto);
            if (!trayDialog && oem->nDefaultSource != kAutomaticTray) {
                const int index = TrayPosition(model, oem->nDefaultSource);
                // Position 2 gives 168 + 2 * 43 = 254. The limit of 10 is the length of
                // PTInfoEach; a tray that is not in the model's list or lies beyond the array
                // gives 0.
                base = index >= 0 && index < 10 ? offsetof(OEMDEV, PTInfoEach) + index * sizeof(PTInfo) : 0;
            }
            // Base 0 means that the source has no paper record. The media rows then keep the null
            // value they were given at the start of the run, rather than pointing at the start of
            // the document.
            if (base) {
                bind.Doc("MediaType", base + offsetof(PTInfo, nPaperType2), 5, 1003);
                // Weight, colour and punching are bound only where the model has the item, so
                // elsewhere these rows have no value.
                if (model->MediaWeight) bind.Doc("MediaWeight", base + offsetof(PTInfo, nPaperWeight), 5, 1086);
                if (model->MediaColor) bind.Doc("MediaColor", base + offsetof(PTInfo, nPaperColor), 5);
                if (model->MediaPrePunched)
                    bind.Doc("MediaPrePunched", base + offsetof(PTInfo, nPaperPrePunched), 4, 1094);
            }
        }
        bind.Doc("MediaType_WeightUnitDoc", 124, 4);
    }
}

void BindColorAdjust(const Binder& bind, const OEMDEV* oem, const ModelRecord* model)
{
    // The first two bytes of the block steer the choice: byte 0 says whether the objects are
    // adjusted separately (1) and byte 1 which object is being set. A change of either needs a new
    // binding, or the controls would go on editing the previous object's fields.
    const BYTE* adjust = reinterpret_cast<const BYTE*>(&oem->ColorAdjustMFP);
    const BYTE settings = adjust[0], type = adjust[1];
    const ColorSet* set = &kMatchAll;
    if (settings == 1) {
        // Type 1 takes the photo set. Type 2 has a set only on models with the colour dialog of
        // type 2; elsewhere the null set leaves the ColAdj rows below unbound. Every other type
        // takes the text set.
        if (type == 1) set = &kEachPhoto;
        else if (type == 2) set = model->Dlg_ColorAdjust && model->Dlg_ColorAdjustType == 2 ? &kEachEtcType2 : nullptr;
        else set = &kEachText;
    }
    if (set) {
        bind.Doc("ColAdj_ColorMatchType", set->type, 4);
        bind.Doc("ColAdj_Brightness", set->brightness, 9);
        bind.Doc("ColAdj_Contrast", set->contrast, 9);
        bind.Doc("ColAdj_Saturation", set->saturation, 9);
        bind.Doc("ColAdj_Cyan", set->cyan, 9);
        bind.Doc("ColAdj_Magenta", set->magenta, 9);
        bind.Doc("ColAdj_Yellow", set->yellow, 9);
        bind.Doc("ColAdj_Black", set->black, 9);
        bind.Doc("ColAdj_PureBlack", set->pureBlack, 4);
        bind.Doc("ColAdj_Screen", set->screen, 4);
        bind.Doc("ColAdj_Smoothing", set->smoothing, 4);
    }
    bind.Doc("Dnst_Density", 3265, 9);
    // Brightness and contrast are the mono fields only where the model has no colour adjustment.
    if (!model->Dlg_ColorAdjust) {
        // Has to come after the set is bound, because the later call wins: brightness and contrast
        // end on 3266 and 3267, while the other rows keep the fields of the chosen set.
        bind.Doc("ColAdj_Brightness", 3266, 9);
        bind.Doc("ColAdj_Contrast", 3267, 9);
    }
}

// Binds the document fields whose place or presence depends on the model or on other settings. It
// reads the record as it is now, so after a change of a unit or an adjustment mode the rows are
// right only once the binding has run again.
void BindDocumentGroups(const Binder& bind, HWND dialog, WORD changed, const OEMDEV* oem, const ModelRecord* model)
{
    BindMedia(bind, dialog, changed, oem, model);
    if (model->TreeDomainName) bind.Doc("TreeDomainName", 1110, 9);
    if (model->ExpenseCode) bind.Doc("ExpenseCode", 1272, 9);
    // The three features are different controls for one and the same setting, so they all share
    // byte 2419.
    for (const char* edge : {"BindingEdge_MFP", "BindingEdge_PRN_Portrait", "BindingEdge_PRN_Landscape"})
        bind.Doc(edge, 2419, 4);
    // Each shift is stored twice, once for every unit group. A nonzero unit byte selects the inch
    // fields at 2426 and 2428, otherwise 2422 and 2424 are bound; the values of the group not
    // selected stay as they are.
    const bool bindingInch = oem->byBindingUnit != 0;
    bind.Doc("BindShift_Front", bindingInch ? 2426 : 2422, 5);
    bind.Doc("BindShift_Back", bindingInch ? 2428 : 2424, 5);
    const bool shiftInch = oem->byImageShiftUnit != 0;
    // The front and back groups each hold four two-byte values in the order H, V, I, O. The inch
    // group follows 8 bytes after the other one, so the vertical front shift is at 2438, or at
    // 2446 in inches.
    const size_t f = shiftInch ? 2444 : 2436, b = shiftInch ? 2462 : 2454;
    bind.Doc("ImgShiftMFP_FrontH", f, 5);
    bind.Doc("ImgShiftMFP_FrontV", f + 2, 5);
    bind.Doc("ImgShiftMFP_FrontI", f + 4, 5);
    // Bound only where the model has the item, as are the two back fields below; otherwise the row
    // has no value.
    if (model->ImgShiftMFP_FrontO) bind.Doc("ImgShiftMFP_FrontO", f + 6, 5);
    bind.Doc("ImgShiftMFP_BackH", b, 5);
    bind.Doc("ImgShiftMFP_BackV", b + 2, 5);
    if (model->ImgShiftMFP_BackI) bind.Doc("ImgShiftMFP_BackI", b + 4, 5);
    if (model->ImgShiftMFP_BackO) bind.Doc("ImgShiftMFP_BackO", b + 6, 5);
    // Each insert has a one-byte switch, then its tray and its page as two-byte values: 2524, 2525
    // and 2527 for the front, 2529, 2530 and 2532 for the back.
    if (model->PICover) {
        bind.Doc("PIFrontCover", 2524, 4);
        bind.Doc("PIFrontCover_op", 2525, 5);
        bind.Doc("PIFInsertPage", 2527, 5);
        bind.Doc("PIBackCover", 2529, 4);
        bind.Doc("PIBackCover_op", 2530, 5);
        bind.Doc("PIBInsertPage", 2532, 5);
    }
    if (model->TwoColorSelectable) bind.Doc("TwoColors", 3268, 4);
    BindColorAdjust(bind, oem, model);
    const BYTE* adjust = reinterpret_cast<const BYTE*>(&oem->ColorAdjustMFP);
    if (model->ColorAdjustIccProf) {
        // Picks the profile pair that the one shared group of controls edits. Bytes 1, 1 give 3666
        // with 4190; bytes 1, 0 give 3668 with 4188; a second byte of 2 gives 3670 with 4192.
        // These are the same pairs as the image, text and graphics rows in the other branch.
        const int which = adjust[0] == 1 && adjust[1] == 1 ? 0 : adjust[1] == 2 ? 1 : 2;
        bind.Doc("ColAdj_RGBProf", which == 0 ? 3666 : which == 1 ? 3670 : 3668, 5);
        bind.Doc("ColAdj_DestinationProf", which == 0 ? 4190 : which == 1 ? 4192 : 4188, 5);
    } else {
        // Models without the shared profile controls have a row of their own for every object, so
        // no setting has to be consulted.
        bind.Doc("Img_RGBProf", 3666, 5);
        bind.Doc("Img_Destination", 4190, 5);
        bind.Doc("Text_RGBProf", 3668, 5);
        bind.Doc("Text_Destination", 4188, 5);
        bind.Doc("Graph_RGBProf", 3670, 5);
        bind.Doc("Graph_Destination", 4192, 5);
    }
}

// The offsets follow the DevOption layout by themselves, but the width codes do not: changing the
// type of a member means changing its code here as well.
constexpr FieldBinding kDevOptionFields[] = {
    {"EncryptionKey", offsetof(DevOption, EncryptionKey), 5},
    {"Veltrisco", offsetof(DevOption, Veltrisco), 4},
    {"AutoAcquisition", offsetof(DevOption, AutoAcquisition), 5},
    {"DestCustomize", offsetof(DevOption, CustomAcquisition), 4},
    {"MediaType_WeightUnitDev", offsetof(DevOption, WeightUnitDev), 4},
    {"EMFSpool", offsetof(DevOption, EMFSpool), 5},
    {"DisplayConstMsg", offsetof(DevOption, DisplayConstMsg), 5},
    {"UseServerForm", offsetof(DevOption, UseServerForm), 5},
    {"FirstSheetAll", offsetof(DevOption, FirstSheetAll), 5},
    {"HardSecurityMode", offsetof(DevOption, HardSecurityMode), 5},
    {"VerifyAuthentic", offsetof(DevOption, VerifyAuthentic), 5},
    {"PopupAuthenticDlg", offsetof(DevOption, PopupAuthenticDlg), 5},
    {"ConfirmFaxNumber", offsetof(DevOption, ConfirmFaxNumber), 5},
    {"FixSecurePrint", offsetof(DevOption, FixSecurePrint), 5},
    {"PopupUserSettingDlg", offsetof(DevOption, PopupUserSettingDlg), 5},
};

// These features only get the printer-wide mark. No field is bound to them from this list, so
// their value pointer stays as the other steps leave it.
constexpr const char* kPrinterWideControls[] = {
    "MediaTypeList_Tray", "MediaTypeInfoSetting",
    "EncryptionKey_op",   "RefreshOption",
    "AcquisitionSetting", "StartUp",
    "MediaType_Size",     "MediaType_Orientation",
    "MediaType_Paper",    "MediaType_Weight",
    "MediaType_Color",    "MediaType_Hole",
    "DestPrinterName_op", "CustomPaperList",
    "Paper_Add",          "Paper_Del",
    "Paper_Name",         "Paper_Unit",
};

// Serves as the mark of the custom-paper page: the size rows are bound only when the dialog has
// this control.
constexpr int kCustomPaperList = 1547;

using FeatureValuePtr = void* (*)(const WCHAR* feature, OEMDEV* oem, DevOption* devOption, int* widthCode);

}  // namespace

// Clears all rows, then binds them in steps: document fields, printer-wide fields, the selected
// custom paper and last the device library's own fields. A later step overrides an earlier one for
// the same row. Each record may be null, and then its step is skipped. The rows point straight
// into the records passed in, so both must outlive the use of the table.
void Cst_BindValues(HWND dialog, WORD changed, FeatureControlRow* table, OEMDEV* oem, DevOption* devOption,
                    BYTE* workArea)
{
    if (!table) return;
    // Clearing first keeps a row from pointing into the record of an earlier run when nothing
    // binds it this time. Only the value is reset; width code, control id and the printer-wide
    // mark keep their old contents. The table ends at a row with an empty feature.
    for (int i = 0; table[i].feature[0]; ++i) table[i].value = nullptr;
    const ModelRecord* model = Ui_Model();
    if (model && model->BindingEdge && oem) Cst_SelectBindingEdgeFeature(model, oem);
    if (oem) {
        const Binder bind{table, reinterpret_cast<BYTE*>(oem)};
        for (const FieldBinding& field : kDocumentFields) bind.Doc(field.feature, field.offset, field.width);
        // Without a model only the fields that no setting or model item influences are bound.
        if (model) BindDocumentGroups(bind, dialog, changed, oem, model);
    }
    if (devOption) {
        BYTE* base = reinterpret_cast<BYTE*>(devOption);
        for (int i = 0; table[i].feature[0]; ++i) {
            FeatureControlRow& row = table[i];
            if (row.deviceOptionRow) {
                for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) {
                    if (!Cst_IsFeature(row, o->key)) continue;
                    // The place of the option in g_deviceOptionTable is also its slot in
                    // DevOption::Option, so the order of that table decides where a value is
                    // stored. The entry at index 3 uses the LONG 12 bytes into the array.
                    const int slot = static_cast<int>(o - g_deviceOptionTable);
                    // Keeps the pointer inside the record when the option table is longer than the
                    // slot array; the row of such an entry is not bound in this step.
                    if (slot < kDevOptionSlots) {
                        row.value = base + offsetof(DevOption, Option) + slot * sizeof(LONG);
                        row.widthCode = 8;
                        row.printerWide = 1;
                    }
                    // The first entry with a matching key decides, so a second one with the same
                    // key has no effect.
                    break;
                }
                continue;
            }
        }
        for (const FieldBinding& field : kDevOptionFields)
            for (int i : Cst_RowsOfFeature(field.feature)) {
                FeatureControlRow& row = table[i];
                // Device-option rows are left out so that the slot bound to them above is not
                // replaced when their feature bears one of these names.
                if (row.itemsFromDeviceLib || row.deviceOptionRow) continue;
                row.value = base + field.offset;
                row.widthCode = field.width;
                row.printerWide = 1;
            }
        for (const char* name : kPrinterWideControls)
            for (int i : Cst_RowsOfFeature(name))
                if (!table[i].itemsFromDeviceLib && !table[i].deviceOptionRow) table[i].printerWide = 1;
    }
    // On the custom-paper page a change binds the size rows to the paper selected in its list: the
    // record's 32-bit width and length (bytes 40 and 44), a printer-wide setting.
    if (workArea && changed != 0 && Cst_DialogItem(dialog, kCustomPaperList))
        if (auto* paper = reinterpret_cast<BYTE*>(Mdl_GetSelectedUserPaper(dialog)))
            for (const auto& [feature, offset] : {std::pair{"Paper_Width", 40}, std::pair{"Paper_Length", 44}})
                for (int i : Cst_RowsOfFeature(feature)) {
                    FeatureControlRow& row = table[i];
                    if (row.itemsFromDeviceLib) continue;
                    // Points into the selected paper's own record, so selecting another paper
                    // makes a new binding necessary before the size rows are used again.
                    row.value = paper + offset;
                    row.widthCode = 8;
                    row.printerWide = 1;
                }
    // Rows whose lists come from the device library ask it for their field.
    auto valuePtr = reinterpret_cast<FeatureValuePtr>(Cst_DeviceFunction("DDProc_FeatureNameValuePtr"));
    // Runs last so that the library's answer has the final say for its rows, which the binding by
    // feature name has skipped. A library without this function ends the loop at once, and those
    // rows get nothing from this step.
    for (int i = 0; valuePtr && table[i].feature[0]; ++i) {
        FeatureControlRow& row = table[i];
        if (!row.itemsFromDeviceLib) continue;
        int width = 0;
        // Value and width are taken over together, and only when the library returns a field.
        // After a null answer the row keeps both as they were, so a width is never stored without
        // the field it belongs to.
        if (void* field = valuePtr(row.feature, oem, devOption, &width)) {
            row.value = field;
            row.widthCode = width;
        }
    }
}
