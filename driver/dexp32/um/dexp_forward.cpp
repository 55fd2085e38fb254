// The forwarding table QELMAR_G gives the engine and its 30 forwarders, each of which calls the
// rendering core's function of the same INDEX with its own arguments, and the binding of that
// core: QELMAR_X from this library's directory, its table taken through "QueryFunctionTblPtr".
// A forwarder whose core function is missing answers as "nothing done" for its kind of call.
#include "dexp_forward.h"

#include <algorithm>

#include "sibling.h"

namespace {

// What a forwarder answers while its core function is missing: no metrics, FD_ERROR for
// DrvQueryFontData and 0xFFFFFFFF for DrvEscape (the engine's "not handled"), else 0.
constexpr LONG kUnboundFontData = FD_ERROR;
constexpr ULONG kUnboundEscape = 0xFFFFFFFF;

// QueryFunctionTblPtr(buffer, count): with a null buffer the number of entries the core offers;
// else the number copied into the buffer, 0 when the count is too small.
using QueryFunctionTblPtrProc = ULONG (*)(DRVFN* buffer, ULONG count);

template <typename Fn>
Fn Core(ULONG index)
{
    return FromPfn<Fn>(Dexp_CoreFunctions[index]);
}

bool IsForwarded(ULONG index)
{
    for (ULONG i = 1; i < kDexpForwardCount; ++i)  // entry 0 is QELMAR_G's own DrvDisableDriver
        if (Dexp_ForwardTable[i].iFunc == index) return true;
    return false;
}

DHPDEV Dexp_EnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                       ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver)
{
    auto fn = Core<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    return fn ? fn(pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hdev, pwszDeviceName,
                   hDriver)
              : nullptr;
}

BOOL Dexp_ResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    auto fn = Core<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    return fn ? fn(dhpdevOld, dhpdevNew) : FALSE;
}

void Dexp_CompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    if (auto fn = Core<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)) fn(dhpdev, hdev);
}

void Dexp_DisablePDEV(DHPDEV dhpdev)
{
    if (auto fn = Core<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) fn(dhpdev);
}

HSURF Dexp_EnableSurface(DHPDEV dhpdev)
{
    auto fn = Core<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
    return fn ? fn(dhpdev) : nullptr;
}

void Dexp_DisableSurface(DHPDEV dhpdev)
{
    if (auto fn = Core<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) fn(dhpdev);
}

BOOL Dexp_BitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
                 POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    auto fn = Core<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    return fn ? fn(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4) : FALSE;
}

BOOL Dexp_StretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                     COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                     ULONG iMode)
{
    auto fn = Core<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt);
    return fn ? fn(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode) : FALSE;
}

BOOL Dexp_CopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest, POINTL* pptlSrc)
{
    auto fn = Core<PFN_DrvCopyBits>(INDEX_DrvCopyBits);
    return fn ? fn(psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc) : FALSE;
}

BOOL Dexp_GradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex, PVOID pMesh,
                       ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode)
{
    auto fn = Core<PFN_DrvGradientFill>(INDEX_DrvGradientFill);
    return fn ? fn(psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode) : FALSE;
}

BOOL Dexp_StretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                        COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask,
                        ULONG iMode, BRUSHOBJ* pbo, DWORD rop4)
{
    auto fn = Core<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP);
    return fn ? fn(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo, rop4)
              : FALSE;
}

BOOL Dexp_TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                  BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix)
{
    auto fn = Core<PFN_DrvTextOut>(INDEX_DrvTextOut);
    return fn ? fn(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix) : FALSE;
}

ULONG Dexp_GetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo)
{
    auto fn = Core<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode);
    return fn ? fn(dhpdev, pfo) : 0;
}

BOOL Dexp_RealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask, XLATEOBJ* pxlo,
                       ULONG iHatch)
{
    auto fn = Core<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
    return fn ? fn(pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch) : FALSE;
}

BOOL Dexp_Paint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix)
{
    auto fn = Core<PFN_DrvPaint>(INDEX_DrvPaint);
    return fn ? fn(pso, pco, pbo, pptlBrushOrg, mix) : FALSE;
}

BOOL Dexp_FillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                   FLONG flOptions)
{
    auto fn = Core<PFN_DrvFillPath>(INDEX_DrvFillPath);
    return fn ? fn(pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions) : FALSE;
}

BOOL Dexp_StrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                            LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                            FLONG flOptions)
{
    auto fn = Core<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
    return fn ? fn(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill, flOptions) : FALSE;
}

BOOL Dexp_LineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* prclBounds,
                 MIX mix)
{
    auto fn = Core<PFN_DrvLineTo>(INDEX_DrvLineTo);
    return fn ? fn(pso, pco, pbo, x1, y1, x2, y2, prclBounds, mix) : FALSE;
}

BOOL Dexp_StrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                     LINEATTRS* plineattrs, MIX mix)
{
    auto fn = Core<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    return fn ? fn(pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix) : FALSE;
}

BOOL Dexp_StartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    auto fn = Core<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    return fn ? fn(pso, pwszDocName, dwJobId) : FALSE;
}

BOOL Dexp_StartPage(SURFOBJ* pso)
{
    auto fn = Core<PFN_DrvStartPage>(INDEX_DrvStartPage);
    return fn ? fn(pso) : FALSE;
}

BOOL Dexp_SendPage(SURFOBJ* pso)
{
    auto fn = Core<PFN_DrvSendPage>(INDEX_DrvSendPage);
    return fn ? fn(pso) : FALSE;
}

BOOL Dexp_EndDoc(SURFOBJ* pso, FLONG fl)
{
    auto fn = Core<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
    return fn ? fn(pso, fl) : FALSE;
}

BOOL Dexp_StartBanding(SURFOBJ* pso, POINTL* pptl)
{
    auto fn = Core<PFN_DrvStartBanding>(INDEX_DrvStartBanding);
    return fn ? fn(pso, pptl) : FALSE;
}

BOOL Dexp_NextBand(SURFOBJ* pso, POINTL* pptl)
{
    auto fn = Core<PFN_DrvNextBand>(INDEX_DrvNextBand);
    return fn ? fn(pso, pptl) : FALSE;
}

IFIMETRICS* Dexp_QueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid)
{
    auto fn = Core<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
    return fn ? fn(dhpdev, iFile, iFace, pid) : nullptr;
}

PVOID Dexp_QueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid)
{
    auto fn = Core<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
    return fn ? fn(dhpdev, iFile, iFace, iMode, pid) : nullptr;
}

LONG Dexp_QueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG cjSize)
{
    auto fn = Core<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
    return fn ? fn(dhpdev, pfo, iMode, hg, pgd, pv, cjSize) : kUnboundFontData;
}

void Dexp_DestroyFont(FONTOBJ* pfo)
{
    if (auto fn = Core<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont)) fn(pfo);
}

ULONG Dexp_Escape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    auto fn = Core<PFN_DrvEscape>(INDEX_DrvEscape);
    return fn ? fn(pso, iEsc, cjIn, pvIn, cjOut, pvOut) : kUnboundEscape;
}

}  // namespace

DRVFN Dexp_ForwardTable[kDexpForwardCount] = {
    {INDEX_DrvDisableDriver, ToPfn(&DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, ToPfn(&Dexp_EnablePDEV)},
    {INDEX_DrvResetPDEV, ToPfn(&Dexp_ResetPDEV)},
    {INDEX_DrvCompletePDEV, ToPfn(&Dexp_CompletePDEV)},
    {INDEX_DrvDisablePDEV, ToPfn(&Dexp_DisablePDEV)},
    {INDEX_DrvEnableSurface, ToPfn(&Dexp_EnableSurface)},
    {INDEX_DrvDisableSurface, ToPfn(&Dexp_DisableSurface)},
    {INDEX_DrvBitBlt, ToPfn(&Dexp_BitBlt)},
    {INDEX_DrvStretchBlt, ToPfn(&Dexp_StretchBlt)},
    {INDEX_DrvCopyBits, ToPfn(&Dexp_CopyBits)},
    {INDEX_DrvGradientFill, ToPfn(&Dexp_GradientFill)},
    {INDEX_DrvStretchBltROP, ToPfn(&Dexp_StretchBltROP)},
    {INDEX_DrvTextOut, ToPfn(&Dexp_TextOut)},
    {INDEX_DrvGetGlyphMode, ToPfn(&Dexp_GetGlyphMode)},
    {INDEX_DrvRealizeBrush, ToPfn(&Dexp_RealizeBrush)},
    {INDEX_DrvPaint, ToPfn(&Dexp_Paint)},
    {INDEX_DrvFillPath, ToPfn(&Dexp_FillPath)},
    {INDEX_DrvStrokeAndFillPath, ToPfn(&Dexp_StrokeAndFillPath)},
    {INDEX_DrvLineTo, ToPfn(&Dexp_LineTo)},
    {INDEX_DrvStrokePath, ToPfn(&Dexp_StrokePath)},
    {INDEX_DrvStartDoc, ToPfn(&Dexp_StartDoc)},
    {INDEX_DrvStartPage, ToPfn(&Dexp_StartPage)},
    {INDEX_DrvSendPage, ToPfn(&Dexp_SendPage)},
    {INDEX_DrvEndDoc, ToPfn(&Dexp_EndDoc)},
    {INDEX_DrvStartBanding, ToPfn(&Dexp_StartBanding)},
    {INDEX_DrvNextBand, ToPfn(&Dexp_NextBand)},
    {INDEX_DrvQueryFont, ToPfn(&Dexp_QueryFont)},
    {INDEX_DrvQueryFontTree, ToPfn(&Dexp_QueryFontTree)},
    {INDEX_DrvQueryFontData, ToPfn(&Dexp_QueryFontData)},
    {INDEX_DrvDestroyFont, ToPfn(&Dexp_DestroyFont)},
    {INDEX_DrvEscape, ToPfn(&Dexp_Escape)},
};

DRVFN Dexp_CoreTable[kDexpCoreTableSize] = {};
PFN Dexp_CoreFunctions[kDexpIndexLimit] = {};

BOOL Dexp_LoadRenderingCore()
{
    // The core is always the one in this library's own directory; a path that does not fit the
    // 256 characters this library allows is not loaded at all.
    WCHAR path[256];
    if (!Drv_SiblingPath(Drv_ModuleInstance(), u"QELMAR_X.DLL", path, 256)) return FALSE;
    HMODULE core = IsolationAwareLoadLibraryW(path);
    if (!core) return FALSE;

    auto query = GetProcAddressAs<QueryFunctionTblPtrProc>(core, "QueryFunctionTblPtr");
    ULONG offered = query ? query(nullptr, 0) : 0;
    // A core that offers more entries than the table holds is given the table's size as the
    // count; it then refuses (0) rather than copying past the table.
    ULONG copied = offered ? query(Dexp_CoreTable, std::min(offered, kDexpCoreTableSize)) : 0;
    if (copied == 0) {
        FreeLibrary(core);
        return FALSE;
    }
    copied = std::min(copied, kDexpCoreTableSize);
    for (ULONG i = 0; i < copied; ++i) {
        ULONG index = Dexp_CoreTable[i].iFunc;
        if (index < kDexpIndexLimit && IsForwarded(index)) Dexp_CoreFunctions[index] = Dexp_CoreTable[i].pfn;
    }
    return TRUE;
}
