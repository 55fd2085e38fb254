// GDIINFO and DEVINFO of the device, and the device-managed surface: one band covering the
// printable page, every drawing call hooked, and the work block with the 512-byte output buffer.
#include "entry/render_surface.h"

#include <algorithm>
#include <cstring>

#include "core/render_ddi.h"
#include "job/render_job.h"
#include "entry/render_user_lists.h"

namespace {

constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                                HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS |
                                HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;
static_assert(kSurfaceHooks == 0x225FB);

constexpr DWORD kOutputRegionHeader = 1024;
constexpr DWORD kWorkBlockGranule = 64 * 1024;

constexpr LONG kBandOrderPortrait = 17;
constexpr LONG kBandOrderLandscape = 34;

LONG CeilDiv(LONG value, LONG divisor) { return (value + divisor - 1) / divisor; }
LONG RoundUp4(LONG value) { return (value + 3) & ~3; }

// Lays out `n` bands over the printable page of the surface geometry; returns the surface size.
SIZEL ComputeBands(RenderPdev* pdev, LONG n)
{
    const LONG width = std::max<LONG>(pdev->surfaceGeometry.printableWidthDots, 1);
    const LONG length = std::max<LONG>(pdev->surfaceGeometry.printableLengthDots, 1);
    const LONG order = pdev->surfaceParameters[4];
    std::memset(pdev->bands, 0, sizeof pdev->bands);
    SIZEL size{};
    LONG needed = 0;
    if (order == kBandOrderPortrait) {
        const LONG bandHeight = CeilDiv(length, n);
        size = {width, bandHeight};
        needed = CeilDiv(length, bandHeight);
    } else {
        const LONG bandWidth = RoundUp4(3 * CeilDiv(width, n)) / 3;
        size = {bandWidth, length};
        needed = CeilDiv(width, bandWidth);
    }
    pdev->bandCount = std::max<LONG>(1, std::min<LONG>(128, needed));
    for (LONG i = 0; i < pdev->bandCount; ++i) {
        BandEntry& band = pdev->bands[i];
        const LONG index = order == kBandOrderLandscape ? pdev->bandCount - 1 - i : i;
        if (order == kBandOrderPortrait) band.originY = index * size.cy;
        else band.originX = index * size.cx;
        band.flags = 1;
    }
    return size;
}

bool AllocWorkBuffers(RenderPdev* pdev)
{
    if (pdev->workBlock != nullptr) return true;
    const DWORD capacity = pdev->settings.outputCapacity;
    const DWORD region =
        (capacity + kOutputRegionHeader + kWorkBlockGranule - 1) / kWorkBlockGranule * kWorkBlockGranule;
    auto* block = static_cast<BYTE*>(Rnd_AllocZeroed(region));
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    pdev->workBlock = block;
    pdev->outputBuffer = block + kOutputRegionHeader;
    pdev->outputCapacity = capacity;
    pdev->outputWaiting = 0;
    return true;
}

void DeleteSurface(RenderPdev* pdev)
{
    if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
    pdev->surface = nullptr;
    Rnd_Free(pdev->workBlock);
    pdev->workBlock = nullptr;
    pdev->outputBuffer = nullptr;
    pdev->outputCapacity = 0;
    pdev->outputWaiting = 0;
}

bool CreateSurface(RenderPdev* pdev)
{
    if (pdev->surface == nullptr) {
        const LONG n = std::max<LONG>(pdev->surfaceParameters[0], 1);
        const SIZEL size = ComputeBands(pdev, n);
        HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
        if (surface == nullptr) return false;
        if (!EngAssociateSurface(surface, pdev->engineDevice, kSurfaceHooks)) {
            EngDeleteSurface(surface);
            return false;
        }
        pdev->banding = 0;
        pdev->surfaceFormat = pdev->settings.surfaceFormat;
        pdev->surfaceBits = nullptr;
        pdev->surfaceWidth = size.cx;
        pdev->surfaceHeight = size.cy;
        pdev->surfaceRowBytes = RoundUp4(3 * size.cx);
        pdev->surfaceBandHeight = size.cy;
        pdev->surface = surface;
    }
    if (!AllocWorkBuffers(pdev)) {
        DeleteSurface(pdev);
        return false;
    }
    return true;
}

constexpr DWORD kPlatformNt = 2;  // dwPlatformId of the NT family

bool IsNt6OrLater()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExW(&version) && version.dwPlatformId == kPlatformNt && version.dwMajorVersion >= 6;
}

}  // namespace

DEVHTINFO Rnd_BuiltInHalftone()
{
    DEVHTINFO info{};
    info.HTFlags = HT_FLAG_HAS_BLACK_DYE;
    info.HTPatternSize = 7;
    info.DevPelsDPI = 0;
    info.ColorInfo = {{6810, 3050, 0},
                      {2260, 6550, 0},
                      {1810, 500, 0},
                      {2000, 2450, 0},
                      {5210, 2100, 0},
                      {4750, 5100, 0},
                      {3324, 3474, 10000},
                      10000,
                      10000,
                      10000,
                      1422,
                      952,
                      787,
                      495,
                      324,
                      248};
    return info;
}

void Rnd_FillGdiInfo(GDIINFO* out, ULONG size, const RenderPdev* pdev)
{
    std::memset(out, 0, size);
    GDIINFO info{};
    const bool portrait = Is(pdev->orientation, PageOrientation::Portrait);
    const LONG h = portrait ? pdev->resolutionH : pdev->resolutionV;
    const LONG v = portrait ? pdev->resolutionV : pdev->resolutionH;
    const PageGeometry& g = pdev->sheetGeometry;
    const OEMDEV& oem = pdev->currentBlock->oem;
    ModelRecord* model = Rnd_WritableModel();
    // The selected machine's printable width replaces the model's before it limits the extent.
    if (model != nullptr)
        Mdl_ApplyMachinePrintableWidth(model, &pdev->currentBlock->devDMode.devOption, g_deviceOptionTable);

    info.ulVersion = 0x400;
    info.ulTechnology = DT_RASPRINTER;
    // The device's x direction: the printable width in portrait, the length in landscape, limited
    // to the engine's printable width on models whose custom papers are limited by it.
    LONG extentTenthMm = portrait ? g.printableWidth : g.printableLength;
    LONG extentDots = portrait ? g.printableWidthDots : g.printableLengthDots;
    const LONG machineWidth = model != nullptr ? model->PrintableWidth : 0;
    if (model != nullptr && (model->CustomPaperType == 2 || model->CustomPaperType == 3) && machineWidth > 0 &&
        machineWidth < extentTenthMm) {
        extentTenthMm = machineWidth;
        extentDots = ((machineWidth * 1000 + 127) / 254) * h / 1000;
    }
    const LONG otherTenthMm = portrait ? g.printableLength : g.printableWidth;
    const LONG otherDots = portrait ? g.printableLengthDots : g.printableWidthDots;
    info.ulHorzSize = static_cast<ULONG>((portrait ? extentTenthMm : otherTenthMm) / 10);
    info.ulHorzRes = static_cast<ULONG>(portrait ? extentDots : otherDots);
    info.ulVertSize = static_cast<ULONG>((portrait ? otherTenthMm : extentTenthMm) / 10);
    info.ulVertRes = static_cast<ULONG>(portrait ? otherDots : extentDots);

    const bool mono = oem.nBitsPixel == 1;
    info.cBitsPixel = mono ? 1 : 24;
    info.ulNumColors = mono ? 256 : 0xFFFFFF;
    info.ulHTOutputFormat = mono ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
    info.cPlanes = 1;
    info.ulLogPixelsX = static_cast<ULONG>(h);
    info.ulLogPixelsY = static_cast<ULONG>(v);
    info.flTextCaps = TC_OP_CHARACTER | TC_CR_90 | TC_CR_ANY | TC_IA_ABLE;
    info.ulAspectX = static_cast<ULONG>(h);
    info.ulAspectY = static_cast<ULONG>(v);
    info.ulAspectXY = static_cast<ULONG>(oem.nResoHV);
    info.xStyleStep = 1;
    info.yStyleStep = 1;
    info.denStyleStep = h / 50;
    info.ptlPhysOffset = {g.leftMarginDots, g.topMarginDots};
    info.szlPhysSize = {g.paperWidthDots, g.paperLengthDots};
    info.ciDevice = pdev->halftone.ColorInfo;
    info.ulDevicePelsDPI = pdev->halftone.DevPelsDPI;
    info.ulHTPatternSize = pdev->halftone.HTPatternSize;
    info.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    std::memcpy(out, &info, std::min<size_t>(size, sizeof info));
}

void Rnd_FillDevInfo(DEVINFO* out, ULONG size, const RenderPdev* pdev)
{
    std::memset(out, 0, size);
    DEVINFO info{};
    info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT;
    if (pdev->textFlags & 1) info.flGraphicsCaps |= GCAPS_HORIZSTRIKE;
    // Without EMF spooling the document is not journaled, except on systems of the NT 6 family
    // and later when something is drawn into it at print time: the watermark, or the tab captions
    // of the user's per-page list.
    const DModeBlock* block = pdev->currentBlock;
    if (block->devDMode.devOption.EMFSpool == 0) {
        const bool drawnAtPrintTime = IsNt6OrLater() && (block->oem.bWmk != 0 || Rnd_JobListHasTabText(pdev));
        if (!drawnAtPrintTime) info.flGraphicsCaps |= GCAPS_DONT_JOURNAL;
    }
    info.lfDefaultFont = pdev->defaultFont;
    info.lfAnsiVarFont = pdev->ansiVariableFont;
    info.lfAnsiFixFont = pdev->ansiFixedFont;
    info.cFonts = pdev->fontCount;
    info.iDitherFormat = BMF_24BPP;
    info.hpalDefault = pdev->palette;
    std::memcpy(out, &info, std::min<size_t>(size, sizeof info));
}

HSURF DrvEnableSurface(DHPDEV handle)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(handle);
    if (pdev == nullptr) return nullptr;
    if (!CreateSurface(pdev)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Rnd_ResetJobState(pdev, JobStateMode::EnableSurface);
    return pdev->surface;
}

void DrvDisableSurface(DHPDEV handle)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(handle);
    if (pdev == nullptr) return;
    DeleteSurface(pdev);
    Rnd_ResetJobState(pdev, JobStateMode::DisableSurface);
}
