// The drawing entries of the DDI table for paths, lines, area fills and bit-block transfers (the
// stretched transfers, copies and gradients are in render_drawing_images.cpp, brush realization
// in render_draw_support.cpp). Each checks its PDEV, drops drawing that must not reach the page
// and hands the rest to the drawing layer (draw/). Text and font entries are in render_text.cpp,
// the escapes in render_escape.cpp.
#include "paint/render_drawing.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

#include "model/model_record.h"
#include "job/render_job.h"

namespace {

constexpr DWORD kSwitchBitBlt = 0x10000;
constexpr DWORD kSwitchLineTo = 0x20000;
constexpr DWORD kSwitchPaths = 0x40000;

bool Switch(RenderPdev* pdev, DWORD bit) { return (pdev->settings.drawingSwitches & bit) != 0; }

BYTE ForegroundRop3(MIX mix) { return BYTE(Xl_Rop2ToRop3(int(mix & 0xFF)) >> 16); }
BYTE BackgroundRop3(MIX mix) { return BYTE(Xl_Rop2ToRop3(int((mix >> 8) & 0xFF)) >> 16); }

// A hatch drawn over a transparent background leaves the page under its gaps.
bool HatchTransparent(MIX mix, BRUSHOBJ* first, BRUSHOBJ* second = nullptr)
{
    const BYTE fore = ForegroundRop3(mix), back = BackgroundRop3(mix);
    if (fore == back || back != 0xAA) return false;
    return Xl_GetBrushKind(first) == XlBrushKind::Hatch || Xl_GetBrushKind(second) == XlBrushKind::Hatch;
}

// A hatch copied over a kept background: painted in the two fills of Xl_SelectHatchPass.
bool HatchCopiedOverPage(MIX mix, BRUSHOBJ* fill)
{
    return ForegroundRop3(mix) == 0xF0 && BackgroundRop3(mix) == 0xAA && Xl_GetBrushKind(fill) == XlBrushKind::Hatch;
}

BYTE FillModeOf(FLONG options)
{
    return XlByte(options == FP_ALTERNATEMODE ? XlFillMode::eEvenOdd : XlFillMode::eNonZeroWinding);
}

// The path, painted. A hatch over a kept background under another raster operation than a copy
// is painted with a transparent pattern, set after the raster operation (which makes the
// transfer modes opaque) and switched off again.
void PaintPath(RenderPdev* pdev, XlDraw& draw, PATHOBJ* path, bool transparent)
{
    XlWriter& xl = pdev->xl;
    if (transparent) Xl_WriteSetPatternTxMode(xl, XlByte(XlTxMode::eTransparent));
    Rnd_WriteNewPath(pdev);
    Xl_WritePathObj(draw, path, 0);
    Xl_WritePaintPath(xl);
    if (transparent) {
        Xl_WriteSetPatternTxMode(xl, XlByte(XlTxMode::eOpaque));
        xl.gs.bPatternTxMode = XlByte(XlTxMode::eOpaque);
    }
}

// A hatch copied over a kept background: the path painted twice, lines blackened, then coloured
// (a solid pen drawn in both keeps its colour: (page AND pen) OR pen is the pen).
void PaintHatchOverPage(RenderPdev* pdev, XlDraw& draw, PATHOBJ* path, BRUSHOBJ* hatch)
{
    for (XlHatchPass pass : {XlHatchPass::Mask, XlHatchPass::Ink}) {
        Xl_SelectHatchPass(draw, hatch, 1, pass);
        PaintPath(pdev, draw, path, false);
    }
}

// The white page background old presentation programs paint first: dropped when the settings
// ask for it.
bool IsOldPresentationBackground(RenderPdev* pdev, BRUSHOBJ* brush, ROP4 rop4)
{
    const OEMDEV& oem = pdev->currentBlock->oem;
    if (!oem.bPPTRmvWhiteBkg || oem.dwHostAppVersion >= 12 || brush == nullptr || brush->iSolidColor == 0xFFFFFFFF)
        return false;
    static constexpr char16_t kProgram[] = u"POWERPNT.EXE";
    for (size_t i = 0; i < 15; ++i) {
        const char16_t a = i < 16 ? oem.szHostApp[i] : 0;
        const char16_t b = i < std::size(kProgram) ? kProgram[i] : 0;
        if (std::towupper(a) != std::towupper(b)) return false;
        if (a == 0) break;
    }
    const BYTE rop3 = BYTE(rop4);
    return (rop3 == 0x0F && brush->iSolidColor == 0) || (rop3 == 0xF0 && brush->iSolidColor == 0xFFFFFF) ||
           rop3 == 0xFF;
}

}  // namespace

BOOL DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo, POINTL*,
                   LINEATTRS* plineattrs, MIX mix)
{
    DrawingEntry entry(pso, kSwitchPaths);
    if (const std::optional<BOOL> refusal = entry.Refusal()) return *refusal;
    RenderPdev* pdev = entry.Pdev();
    XlDraw& draw = entry.Draw();
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mix, pbo);
    Xl_SelectBrush(draw, nullptr, 0);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    Xl_SelectPen(draw, plineattrs, pbo, pxo, 1);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix, FLONG flOptions)
{
    DrawingEntry entry(pso, kSwitchPaths);
    if (const std::optional<BOOL> refusal = entry.Refusal()) return *refusal;
    RenderPdev* pdev = entry.Pdev();
    XlDraw& draw = entry.Draw();
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mix, pbo);
    Rnd_EnsureBrushRealized(pdev, pbo);
    Xl_SelectBrush(draw, pbo, 1);
    const bool watermarkBehind =
        DrawsWatermarkBehind(Rnd_Model()) && pdev->xl.fWatermarkDraw && entry.Host().DrawSettings().wmkBackground;
    Xl_SelectRop(pdev->xl, watermarkBehind ? kRopWatermarkBehind : ForegroundRop3(mix));
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
    Xl_WriteSetFillMode(pdev->xl, FillModeOf(flOptions));
    if (!watermarkBehind && HatchCopiedOverPage(mix, pbo)) PaintHatchOverPage(pdev, draw, ppo, pbo);
    else PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions)
{
    RenderPdev* pdev = Rnd_DrawingPdev(pso);
    if (pdev == nullptr || (!Rnd_DrawingCancelled(pdev) && !Switch(pdev, kSwitchPaths)))
        return EngStrokeAndFillPath(pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg, mixFill,
                                    flOptions);
    if (pdev->outputCancelled) return TRUE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    const bool transparent = HatchTransparent(mixFill, pboFill, pboStroke);
    Rnd_EnsureBrushRealized(pdev, pboStroke);
    Xl_SelectPen(draw, plineattrs, pboStroke, pxo, 1);
    Rnd_EnsureBrushRealized(pdev, pboFill);
    Xl_SelectBrush(draw, pboFill, 1);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mixFill));
    Rnd_EnsureBrushRealized(pdev, pboStroke);
    Xl_SelectPen(draw, plineattrs, pboStroke, pxo, 3);
    Xl_WriteSetFillMode(pdev->xl, FillModeOf(flOptions));
    if (HatchCopiedOverPage(mixFill, pboFill)) PaintHatchOverPage(pdev, draw, ppo, pboFill);
    else PaintPath(pdev, draw, ppo, transparent);
    return TRUE;
}

BOOL DrvLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL*, MIX mix)
{
    DrawingEntry entry(pso, kSwitchLineTo);
    if (const std::optional<BOOL> refusal = entry.Refusal()) return *refusal;
    RenderPdev* pdev = entry.Pdev();
    XlDraw& draw = entry.Draw();
    if (!Xl_SelectClip(draw, pco)) return FALSE;
    Xl_SelectBrush(draw, nullptr, 0);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    LINEATTRS line{};
    line.fl = LA_ALTERNATE;
    line.iJoin = JOIN_BEVEL;
    line.iEndCap = ENDCAP_BUTT;
    line.elWidth.l = 1;
    Xl_SelectPen(draw, &line, pbo, nullptr, 1);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    // The part of the line inside the device range, in its own direction; nothing when none is.
    XlPoint16 start{}, end{};
    if (!Xl_ClipLineToDeviceRange({x1, y1}, {x2, y2}, start, end)) return TRUE;
    Rnd_WriteNewPath(pdev);
    Xl_WriteSetCursor(pdev->xl, start.x, start.y);
    Xl_WriteLinePath(pdev->xl, 1, &end);
    Xl_WritePaintPath(pdev->xl);
    return TRUE;
}

BOOL DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL*, MIX mix)
{
    DrawingEntry entry(pso, kSwitchPaths);
    if (const std::optional<BOOL> refusal = entry.Refusal()) return *refusal;
    RenderPdev* pdev = entry.Pdev();
    XlDraw& draw = entry.Draw();
    Xl_SelectClip(draw, pco);
    Rnd_EnsureBrushRealized(pdev, pbo);
    Xl_SelectBrush(draw, pbo, 1);
    Xl_SelectRop(pdev->xl, ForegroundRop3(mix));
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0);
    Xl_WriteSetFillMode(pdev->xl, XlByte(XlFillMode::eNonZeroWinding));
    if (pco == nullptr) return TRUE;
    if (pco->iDComplexity == DC_TRIVIAL || pco->iDComplexity == DC_RECT || pco->iDComplexity == DC_COMPLEX) {
        const RECTL& r = pco->rclBounds;
        const XlBox16 box{SHORT(r.left), SHORT(r.top), SHORT(r.right), SHORT(r.bottom)};
        Xl_WriteRectangle(pdev->xl, &box);
    }
    return TRUE;
}

BOOL DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclTrg,
               POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush, ROP4 rop4)
{
    RenderPdev* pdev = Rnd_DrawingPdev(psoTrg);
    if (pdev == nullptr)
        return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    if (!pdev->drawnOnPage) {
        pdev->drawnOnPage = 1;
        if (IsOldPresentationBackground(pdev, pbo, rop4)) return TRUE;
    }
    if (Rnd_DrawingCancelled(pdev)) return TRUE;
    if (!Switch(pdev, kSwitchBitBlt)) return FALSE;
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Xl_BitBltImage(draw, psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
    return TRUE;
}
