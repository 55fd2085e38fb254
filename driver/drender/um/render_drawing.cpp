// The drawing and font entries of the DDI table (the escapes are in render_escape.cpp). Turning
// drawing calls into PCL XL is not built yet. Until then every entry checks its PDEV like the
// rest of the table and then:
//  - paths, lines and area fills (DrvFillPath, DrvStrokePath, DrvStrokeAndFillPath, DrvLineTo,
//    DrvPaint) are skipped and reported done, so that documents of vector pages print their page
//    frames (the pages come out blank);
//  - blits, gradients, text and brush realization fail with ERROR_CALL_NOT_IMPLEMENTED;
//  - the font queries answer "no device fonts".
#include "render_ddi.h"
#include "render_pdev.h"

namespace {

BOOL NotDrawnYet(SURFOBJ* surface)
{
    return Rnd_PdevOfSurface(surface) != nullptr ? TRUE : FALSE;
}

BOOL NotImplemented(SURFOBJ* surface)
{
    if (Rnd_PdevOfSurface(surface) != nullptr) SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return NotDrawnYet(pso); }

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX)
{
    return NotDrawnYet(pso);
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                          FLONG)
{
    return NotDrawnYet(pso);
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) { return NotDrawnYet(pso); }

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return NotDrawnYet(pso); }

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*, ROP4)
{
    return NotImplemented(psoTrg);
}

BOOL DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                   POINTL*, ULONG)
{
    return NotImplemented(psoDest);
}

BOOL DrvCopyBits(SURFOBJ* psoDest, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return NotImplemented(psoDest); }

BOOL DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ*, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*, POINTL*, ULONG)
{
    return NotImplemented(psoDest);
}

BOOL DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*,
                      RECTL*, POINTL*, ULONG, BRUSHOBJ*, DWORD)
{
    return NotImplemented(psoDest);
}

BOOL DrvRealizeBrush(BRUSHOBJ*, SURFOBJ* psoTarget, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) { return NotImplemented(psoTarget); }
