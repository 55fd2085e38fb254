// The renderer's own merge of an application's public DEVMODE fields into the job's block, and
// the public fields written back from the private record. Smaller than the user-interface
// library's merge: papers only from the model's table, no zoom or binding adjustments; the
// application's collate request reaches the private record, which alone decides page copies.
#include <algorithm>
#include <cstring>

#include "devmode/devmode_ops.h"
#include "devmode/user_registry.h"
#include "model.h"
#include "core/render_pdev.h"

namespace {

bool IsInTable(const OptionValueItem* table, LONG id)
{
    return Mdl_FindItemById(const_cast<OptionValueItem*>(table), id) != nullptr;
}

void MergePaper(const DEVMODEW& in, DModeBlock* block, ModelRecord* model)
{
    OEMDEV& r = block->oem;
    const bool bothCustom = in.dmPaperSize == kCustomPaperId && r.nPaperSize == kCustomPaperId;
    if (in.dmPaperSize == r.nPaperSize && !bothCustom) return;
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, in.dmPaperSize);
    if (item == nullptr) return;  // user papers, device papers and forms are not taken here
    LONG width = item->width, length = item->length;
    if (in.dmPaperSize == kCustomPaperId) {
        Mdl_ApplyMachinePrintableWidth(model, &block->devDMode.devOption, g_deviceOptionTable);
        // A size the model cannot print is brought into its user-paper range, as the
        // user-interface library does, so that no page geometry is built on a zero or negative
        // length.
        const LONG widthMin = model->UserPaper_WidthMin, lengthMin = model->UserPaper_LengthMin;
        width = std::clamp<LONG>(in.dmPaperWidth, widthMin, std::max<LONG>(widthMin, model->UserPaper_WidthMax));
        length = std::clamp<LONG>(in.dmPaperLength, lengthMin, std::max<LONG>(lengthMin, model->UserPaper_LengthMax));
    }
    r.nPaperSize = in.dmPaperSize;
    r.sizPaper.cx = static_cast<SHORT>(width);
    r.sizPaper.cy = static_cast<SHORT>(length);
    r.rcMargin.left = static_cast<SHORT>(item->margins[0]);
    r.rcMargin.top = static_cast<SHORT>(item->margins[1]);
    r.rcMargin.right = static_cast<SHORT>(item->margins[2]);
    r.rcMargin.bottom = static_cast<SHORT>(item->margins[3]);
}

// Every resolution item of the requested pair sets the three resolution fields.
void MergeResolution(const DEVMODEW& in, OEMDEV& r, const ModelRecord* model)
{
    for (const ResolutionItem* item = model->ResolutionTable; item && item->key[0]; ++item) {
        if (item->horizontalDpi != in.dmPrintQuality || item->verticalDpi != in.dmYResolution) continue;
        r.nResoH = item->horizontalDpi;
        r.nResoV = item->verticalDpi;
        r.nResoHV = item->combinedValue;
    }
}

// The copies asked for: taken within 1 .. the model's maximum; outside it, a collated job is
// brought to the nearest limit and any other job prints one copy.
WORD MergedCopies(SHORT requested, bool collated, const ModelRecord* model)
{
    const int maximum = std::max<int>(1, model->CopiesMax);
    if (requested >= 1 && requested <= maximum) return static_cast<WORD>(requested);
    if (!collated) return 1;
    return static_cast<WORD>(std::clamp<int>(requested, 1, maximum));
}

}  // namespace

BOOL Rnd_UpdateCmnDuplex(DEVMODEW* devmode, const OEMDEV* record)
{
    return Mdl_UpdateCmnDuplex(devmode, record, FALSE, nullptr);
}

void Rnd_UpdateCmnDModeArea(DModeBlock* block, LPCWSTR printerName)
{
    DEVMODEW& dm = block->devmode;
    const OEMDEV& r = block->oem;
    if (printerName != nullptr) {
        // A shared printer's name may carry its server after a comma; only the name is kept.
        size_t n = 0;
        while (n < 31 && printerName[n] != 0 && printerName[n] != u',') ++n;
        std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
        std::memcpy(dm.dmDeviceName, printerName, n * sizeof(WCHAR));
    }
    dm.dmOrientation = r.nOrientation;
    dm.dmPaperSize = r.nPaperSize;
    dm.dmPaperLength = r.sizPaper.cy;
    dm.dmPaperWidth = r.sizPaper.cx;
    dm.dmScale = 100;
    dm.dmCopies = static_cast<SHORT>(r.nCopies);
    dm.dmDefaultSource = r.nDefaultSource;
    dm.dmPrintQuality = r.nResoH;
    dm.dmColor = Dm_PublicColor(Rnd_Model(), r);
    if (dm.dmFields & DM_DUPLEX) Rnd_UpdateCmnDuplex(&dm, &r);
    dm.dmYResolution = r.nResoV;
    dm.dmTTOption = 1;
    dm.dmMediaType = static_cast<DWORD>(static_cast<LONG>(r.nMediaType));
    dm.dmICMMethod = 1;
    dm.dmICMIntent = 2;
    if (const PaperSizeItem* item = Mdl_FindPaperSizeItem(Rnd_Model(), r.nPaperSize)) {
        std::memset(dm.dmFormName, 0, sizeof dm.dmFormName);
        size_t n = 0;
        while (n < 31 && n < std::size(item->name) && item->name[n] != 0) ++n;
        std::memcpy(dm.dmFormName, item->name, n * sizeof(WCHAR));
    }
}

void Rnd_MergeDMode(DModeBlock* block, const DEVMODEW* application, HANDLE printer, LPCWSTR printerName)
{
    ModelRecord* model = Rnd_WritableModel();
    if (block == nullptr || application == nullptr || model == nullptr) return;
    // Only the public fields the application's DEVMODE really declares are read.
    DEVMODEW in{};
    if (!Dm_CopyPublicPart(application, application->dmSize, &in)) return;
    OEMDEV& r = block->oem;
    if ((in.dmFields & DM_ORIENTATION) && (in.dmOrientation == 1 || in.dmOrientation == 2))
        r.nOrientation = static_cast<BYTE>(in.dmOrientation);
    if (in.dmFields & DM_PAPERSIZE) MergePaper(in, block, model);
    if ((in.dmFields & DM_MEDIATYPE) && IsInTable(model->MediaTypeTable, static_cast<LONG>(in.dmMediaType)))
        r.nMediaType = static_cast<SHORT>(in.dmMediaType);
    if ((in.dmFields & DM_COLLATE) && (in.dmCollate == DMCOLLATE_FALSE || in.dmCollate == DMCOLLATE_TRUE)) {
        block->devmode.dmCollate = in.dmCollate;
        if (in.dmCollate == DMCOLLATE_TRUE) r.bCollate = 1;
    }
    if (in.dmFields & DM_COPIES) r.nCopies = MergedCopies(in.dmCopies, r.bCollate != 0, model);
    if ((in.dmFields & DM_DEFAULTSOURCE) && Mdl_FindItemById(model->InTrayTable, in.dmDefaultSource))
        r.nDefaultSource = in.dmDefaultSource;
    const bool excelJob = Dm_IsExcelHostRecord(&r) && printer != nullptr && Mdl_ReadExcelJobCtrl(printer, nullptr) != 0;
    Dm_MergeDuplex(in, &r, model, excelJob);
    if (in.dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) MergeResolution(in, r, model);
    Rnd_UpdateCmnDModeArea(block, printerName);
}
