// The request for the device library's printer picture: which options are installed (pointers to
// the process-wide option table and the sheet's DevOption, read only during the call) and, on the
// document pages, which tray, output, post-inserter covers and folding the settings choose.
#include <cstddef>
#include <cstring>
#include <memory>

#include "model.h"
#include "preview/preview_overrides.h"
#include "preview/preview_pane.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"

namespace {

#define PVR_OFFSET(field) offsetof(PrinterViewRequest, field)

// The output mark (1 to 13) an output id stands for; 0 for none.
int OutBinMark(int outBin)
{
    struct Row {
        int first, second, mark;
    };
    static constexpr Row kRows[] = {
        {258, 259, 1}, {260, 271, 2}, {261, 272, 3},  {262, 274, 4},  {263, 276, 5},  {264, 273, 6},  {265, 275, 7},
        {266, 277, 8}, {267, 278, 9}, {268, 279, 10}, {269, 280, 11}, {270, 281, 12}, {282, 282, 13},
    };
    for (const Row& row : kRows)
        if (outBin == row.first || outBin == row.second) return row.mark;
    return 0;
}

void SetFlag(PrinterViewRequest& request, size_t offset) { Pvr_Set<int32_t>(request, offset, 1); }

// The built-in post-inserter trays 1001 to 1005 are "PITray1" to "PITray5".
void MarkPostInserterTray(PrinterViewRequest& request, int tray)
{
    if (tray >= 1001 && tray <= 1005) SetFlag(request, PVR_OFFSET(bPITrayMark) + (tray - 1001) * sizeof(int32_t));
}

void SetInTrayKey(PrinterViewRequest& request, int source)
{
    const InTrayItem* trays = Ui_Model() ? Ui_Model()->InTrayTable : nullptr;
    for (int i = 0; trays && trays[i].key[0]; ++i) {
        if (trays[i].id != source) continue;
        char key[sizeof PrinterViewRequest::szInTrayKey] = {};
        CopyAscii(key, sizeof key, trays[i].key);
        std::memcpy(reinterpret_cast<unsigned char*>(&request) + PVR_OFFSET(szInTrayKey), key, sizeof key);
        return;
    }
}

}  // namespace

void Ui_BuildPrinterViewRequest(BYTE showSelection, const PageContext* context, PrinterViewRequest* out)
{
    if (!out) return;
    const DevOption* devOption = Mdl_GetDevOption(context);
    if (!devOption) return;
    PrinterViewRequest& request = *out;
    Pvr_Set<uint8_t>(request, PVR_OFFSET(bShowSelection), showSelection);
    Pvr_Set<const void*>(request, PVR_OFFSET(pOptionTable), g_deviceOptionTable);
    Pvr_Set<const void*>(request, PVR_OFFSET(pDevOption), devOption);
    const OEMDEV* working = Mdl_GetOEMDev(context);
    if (!showSelection || !working) return;

    // The held values of a change being checked stand for the fields they hold.
    auto record = std::make_unique<OEMDEV>(*working);
    Ui_ApplyPrinterViewOverrides(context, record.get());
    const OEMDEV& oem = *record;

    SetInTrayKey(request, oem.nDefaultSource);
    if (const int mark = OutBinMark(oem.nOutBin))
        SetFlag(request, PVR_OFFSET(bOutBinMark) + (mark - 1) * sizeof(int32_t));
    if (oem.bCenterStapleFold) SetFlag(request, PVR_OFFSET(bCenterStapleFold));
    if (oem.bTrim) SetFlag(request, PVR_OFFSET(bTrim));
    if (oem.CoverMFP.bPIFCover) MarkPostInserterTray(request, oem.CoverMFP.nPIFCoverTray);
    if (oem.CoverMFP.bPIBCover) MarkPostInserterTray(request, oem.CoverMFP.nPIBCoverTray);
    if (oem.bFolding) {
        switch (oem.nFoldingMode) {
        case 3: SetFlag(request, PVR_OFFSET(bFoldMode3)); break;
        case 5: SetFlag(request, PVR_OFFSET(bFoldMode5)); break;
        case 15: SetFlag(request, PVR_OFFSET(bFoldMode15)); break;
        case 13: SetFlag(request, PVR_OFFSET(bFoldMode13)); break;
        case 14: SetFlag(request, PVR_OFFSET(bFoldMode14)); break;
        default: break;
        }
    }
}
