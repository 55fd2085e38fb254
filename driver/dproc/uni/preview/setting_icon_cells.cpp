// The cells of the settings icon panel: for each feature the model offers, the pictures that show
// its current setting (stacked bottom first) and the hint numbers of its tooltip.
#include "auth/device_header_footers.h"
#include "model.h"
#include "oemdev_values.h"
#include "preview/setting_icons.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"

namespace {

IconLayer Pair(int picture) { return {picture, picture + 1}; }

// Overlay forms are being created by this job.
bool CreatesOverlayForm(const ModelRecord& model, const OEMDEV& oem)
{
    return (model.Overlay_DlgType == 1 && oem.bCreateForm) ||
           (model.Overlay_DlgType == 2 && oem.nOverlay_Switch_op == 1);
}

IconCell OutputMethod(const ModelRecord& model, const OEMDEV& oem)
{
    IconCell cell{0, 0, {}, {}};
    if (CreatesOverlayForm(model, oem)) {
        cell.layers = {Pair(801)};
        cell.hints = {8};
        return cell;
    }
    const bool tandem = model.Tandem && oem.bTandem;
    if (tandem) cell.layers.push_back(Pair(813));
    int picture = 803, hint = 1;
    bool underlay = false;
    using enum OutputMethodId;
    switch (static_cast<OutputMethodId>(oem.nOutputMethod)) {
    case StoreJob:
    case SaveBox:
        picture = 807;
        hint = 2;
        break;
    case PrintHold:
    case SaveBoxAndPrint:
        picture = 809;
        hint = 3;
        break;
    case SecurePrint:
        picture = 811;
        hint = 4;
        underlay = true;
        break;
    case ProofPrint:
    case ProofAndPrint:
        picture = 805;
        hint = 5;
        break;
    case WaitMode:
        picture = 815;
        hint = 6;
        underlay = true;
        break;
    case TouchAndPrint:
        picture = 1086;
        hint = 9;
        break;
    case ProofAndPrintFirstSheet:
        picture = 11141;
        hint = 332;
        break;
    case HoldPrint:
        picture = 11143;
        hint = 333;
        break;
    default: break;
    }
    if (underlay) cell.layers.push_back(Pair(803));
    cell.layers.push_back(Pair(picture));
    cell.hints = {hint};
    if (tandem) cell.hints.push_back(7);
    return cell;
}

IconCell OnOff(int row, int column, bool on, int offPicture, int onPicture, int offHint, int onHint)
{
    return {row, column, {Pair(on ? onPicture : offPicture)}, {on ? onHint : offHint}};
}

int FoldingPicture(int mode, bool trim)
{
    switch (mode) {
    case 1:
    case 2: return 861;
    case 4: return 847;
    case 5: return 849;
    case 6: return 851;
    case 7: return 863;
    case 8: return 865;
    case 9: return 829;
    case 10: return 831;
    case 11: return 841;
    case 12: return 843;
    case 13: return 857;
    case 14: return 859;
    case 15: return trim ? 855 : 853;
    default: return 845;
    }
}

int FoldingHint(int mode)
{
    static constexpr int kHints[] = {51, 53, 54, 51, 52, 55, 56, 57,
                                     58, 59, 60, 61, 62, 63, 64, 65};  // by mode 0 to 15
    return mode >= 0 && mode < 16 ? kHints[mode] : 51;
}

IconCell Folding(const ModelRecord& model, const OEMDEV& oem)
{
    const bool folding = model.Folding && oem.bFolding;
    const bool centreStaple = model.CenterStaple && oem.bCenterStapleFold;
    const bool trim = model.Trim && oem.bTrim;
    int picture = 833;
    if (folding) picture = FoldingPicture(oem.nFoldingMode, trim);
    else if (centreStaple) picture = trim ? 839 : 837;
    IconCell cell{0, 4, {Pair(picture)}, {}};
    cell.tipOverIcon = true;
    if (model.Folding) cell.hints.push_back(oem.bFolding ? FoldingHint(oem.nFoldingMode) : 50);
    if (model.CenterStaple) cell.hints.push_back(oem.bCenterStapleFold ? 81 : 80);
    if (model.Trim) cell.hints.push_back(oem.bTrim ? 91 : 90);
    return cell;
}

// Cover modes 1 and 4 print on the cover, 2, 3 and 5 leave it blank (pictures differ by that).
int CoverPicture(int mode, int printed, int blank)
{
    if (mode == 1 || mode == 4) return printed;
    if (mode == 2 || mode == 3 || mode == 5) return blank;
    return 0;
}

int CoverHint(int mode, int printed, int blank2, int blank3, int blank5)
{
    switch (mode) {
    case 1:
    case 4: return printed;
    case 2: return blank2;
    case 3: return blank3;
    case 5: return blank5;
    default: return 0;
    }
}

IconCell Covers(const ModelRecord& model, const OEMDEV& oem)
{
    const bool perPage = model.PerPageSetting && oem.CoverMFP.bUsePerPageSet;
    const bool piFront = model.PICover && oem.CoverMFP.bPIFCover;
    const bool piBack = model.PICover && oem.CoverMFP.bPIBCover;
    const bool anyCover = oem.bFrontCover || oem.bBackCover || piFront || piBack;
    IconCell cell{1, 0, {}, {}};
    if (piBack) cell.layers.push_back(Pair(881));
    if (oem.bBackCover)
        if (const int back = CoverPicture(oem.nBackCoverMode, 867, 869)) cell.layers.push_back(Pair(back));
    cell.layers.push_back(Pair(perPage ? 875 : anyCover ? 873 : 871));
    if (oem.bFrontCover)
        if (const int front = CoverPicture(oem.nFrontCoverMode, 877, 879)) cell.layers.push_back(Pair(front));
    if (piFront) cell.layers.push_back(Pair(883));

    if (model.PerPageSetting) cell.hints.push_back(perPage ? 102 : anyCover ? 101 : 100);
    const int front = oem.bFrontCover ? CoverHint(oem.nFrontCoverMode, 104, 106, 107, 105) : 103;
    if (front) cell.hints.push_back(front);
    const int back = oem.bBackCover ? CoverHint(oem.nBackCoverMode, 109, 111, 112, 110) : 108;
    if (back) cell.hints.push_back(back);
    if (model.PICover) {
        cell.hints.push_back(oem.CoverMFP.bPIFCover ? 114 : 113);
        cell.hints.push_back(oem.CoverMFP.bPIBCover ? 116 : 115);
    }
    return cell;
}

IconCell Interleave(const OEMDEV& oem)
{
    constexpr int kMask = 898;
    if (!oem.bOHP) return {1, 2, {{899, kMask}}, {130}};
    if (oem.nOHPMode == 2) return {1, 2, {{900, kMask}}, {132}};
    return {1, 2, {{897, kMask}}, {131}};
}

IconCell Overlay(const ModelRecord& model, const OEMDEV& oem)
{
    enum { Creation, On, Off } state = Off;
    const int type = model.Overlay_DlgType;
    if (CreatesOverlayForm(model, oem)) state = Creation;
    else if (((type == 0 || type == 1) && oem.bOverlay) ||
             (type == 2 && (oem.nOverlay_Switch_op == 2 || oem.nOverlay_Switch_op == 3)))
        state = On;
    const bool watermark = oem.bWmk != 0;
    static constexpr int kPictures[3][2] = {
        {11122, 11116}, {11120, 11114}, {11118, 11112}};  // with / without watermark
    int hint;
    if (type != 2) {
        static constexpr int kHints[3][2] = {{224, 221}, {225, 222}, {223, 220}};
        hint = kHints[state][watermark ? 0 : 1];
    } else if (state == On) {
        hint = oem.nOverlay_Switch_op == 2 ? (watermark ? 243 : 239) : (watermark ? 244 : 240);
    } else {
        static constexpr int kHints[3][2] = {{242, 238}, {0, 0}, {241, 237}};
        hint = kHints[state][watermark ? 0 : 1];
    }
    return {1, 3, {Pair(kPictures[state][watermark ? 0 : 1])}, {hint}};
}

// The watermark, in the overlay's cell on models without overlays; its tips name the watermark.
IconCell Watermark(const OEMDEV& oem)
{
    constexpr int kMask = 906;
    if (!oem.bWmk) return {1, 3, {{907, kMask}}, {150}};
    if (oem.WmkInfo.bBkGrnd) return {1, 3, {{909, kMask}}, {151}};
    return {1, 3, {{908, kMask}}, {152}};
}

IconCell CopyProtection(const OEMDEV& oem)
{
    if (!oem.bCopyProtect) return {1, 4, {{956, 957}}, {226}};
    if (oem.bCompositeMethod) return {1, 4, {{11110, 11111}}, {227}};
    return {1, 4, {{11108, 11109}}, {228}};
}

IconCell UserAuthentication(const DevOption* devices)
{
    const bool disabled =
        Mdl_IsDevOptionValue(devices, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_Dis");
    return disabled ? IconCell{2, 1, {{948, 949}}, {200}} : IconCell{2, 1, {{950, 951}}, {201}};
}

IconCell AccountTracking(const DevOption* devices)
{
    const bool enabled = Mdl_IsDevOptionValue(devices, g_deviceOptionTable, "DevAccountTrack", "DevAccountTrack_Ena");
    return enabled ? IconCell{2, 2, {{954, 955}}, {211}} : IconCell{2, 2, {{952, 953}}, {210}};
}

IconCell DateTimeAndPage(const OEMDEV& oem)
{
    const bool date = oem.DateTimePageNo.bDateTime, page = oem.DateTimePageNo.bPageNo;
    if (date && page) return {2, 3, {Pair(11128)}, {232}};
    if (date) return {2, 3, {Pair(11130)}, {231}};
    if (page) return {2, 3, {Pair(11124)}, {230}};
    return {2, 3, {Pair(11126)}, {229}};
}

// Whether the device's registered header/footer preset `number` (1 to 20) prints a header (or a
// footer) by one of its four switches; false for a preset the device does not have.
bool PresetPrints(SHORT number, bool header)
{
    if (number < 1 || number > kMaxDeviceHeaderFooters) return false;
    const DeviceHeaderFooterSetting& preset = Prn_DeviceHeaderFooterSettings()[number - 1];
    if (!preset.present) return false;
    const BYTE* switches = header ? preset.headerSwitches : preset.footerSwitches;
    for (int i = 0; i < 4; ++i)
        if (switches[i]) return true;
    return false;
}

// Header and footer as the device's presets allow: before the device list was read the setting
// alone decides; a device without presets shows none; otherwise the record's own switches and
// those of the device preset it names.
IconCell HeaderFooter(const PageContext* context, const OEMDEV& oem)
{
    if (!Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaHeaderFooterListReceived))
        return oem.bHeadFooter ? IconCell{2, 4, {Pair(11138)}, {234}} : IconCell{2, 4, {Pair(11132)}, {233}};
    if (Ui_WorkAreaField<LONG>(context, sheet_context::kWorkAreaHeaderFooterNoPresets))
        return {2, 4, {Pair(11132)}, {229}};
    if (!oem.bHeadFooter) return {2, 4, {Pair(11132)}, {233}};
    const bool header = oem.bHFE_PrintHeader || PresetPrints(oem.nHFE_DevSetting, true);
    const bool footer = oem.bHFE_PrintFooter || PresetPrints(oem.nHFE_DevSetting, false);
    if (header && footer) return {2, 4, {Pair(11138)}, {234}};
    if (header) return {2, 4, {Pair(11136)}, {236}};
    if (footer) return {2, 4, {Pair(11134)}, {235}};
    return {2, 4, {Pair(11132)}, {233}};
}

}  // namespace

std::vector<IconCell> Ui_SettingIconCells(const PageContext* context)
{
    std::vector<IconCell> cells;
    const OEMDEV* record = Mdl_GetOEMDev(context);
    if (!record || !Ui_Model()) return cells;
    const ModelRecord& model = *Ui_Model();
    const OEMDEV& oem = *record;
    const DevOption* devices = Mdl_GetDevOption(context);
    if (model.JobRetention) cells.push_back(OutputMethod(model, oem));
    if (model.ImageShift) cells.push_back(OnOff(0, 1, oem.bImgShift, 817, 819, 20, 21));
    if (model.Chapter) cells.push_back(OnOff(0, 2, oem.bChapterMode, 821, 823, 30, 31));
    if (model.DivideOutput) cells.push_back(OnOff(0, 3, oem.bPageLoop, 825, 827, 40, 41));
    if (model.Folding || model.CenterStaple) cells.push_back(Folding(model, oem));
    cells.push_back(Covers(model, oem));
    if (model.OHP_Interleave) cells.push_back(Interleave(oem));
    cells.push_back(model.Overlay ? Overlay(model, oem) : Watermark(oem));
    if (model.CopyProtect) cells.push_back(CopyProtection(oem));
    if (model.UserAuthentication) cells.push_back(UserAuthentication(devices));
    if (model.AccountTrackSetting) cells.push_back(AccountTracking(devices));
    if (model.DateTimePage) cells.push_back(DateTimeAndPage(oem));
    if (model.HeaderFooterNumberIsHeaderFooter) cells.push_back(HeaderFooter(context, oem));
    return cells;
}
