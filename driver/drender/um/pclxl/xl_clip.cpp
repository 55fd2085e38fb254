// Clip writers and the page-area sizes behind "clip to the page" under N-up layouts, driver
// booklets and zoom. Sizes that do not fit the uint16 box are clamped, never wrapped.
#include "xl_graphics_state.h"

#include "xl_stream.h"

#include <algorithm>

namespace {

constexpr BYTE kInterior = XlByte(XlClipRegion::eInterior);

WORD ClampToUInt16(LONGLONG value) { return static_cast<WORD>(std::clamp<LONGLONG>(value, 0, 0xFFFF)); }

bool IsNupOrBooklet(XlWriter& xl) { return xl.host->NupMode() != 0 || xl.host->IsDriverBooklet(); }

bool IsPosterLayout(const XlDocumentSettings& doc) { return doc.nNup == 7 || doc.nNup == 8 || doc.nNup == 9; }

// The output paper is the page's own paper (no zoom between them).
bool PaperIsPage(XlWriter& xl) { return xl.host->IsOutputSizeAsPaper() || xl.host->PaperSizeMatchesPageGeometry(); }

// The layout's page area, scaled down by the zoom when the document does not fit automatically.
void LayoutClipSize(XlWriter& xl, WORD& width, WORD& height)
{
    LONG w = 0, h = 0;
    Xl_GetLayoutClipSize(xl, w, h);
    LONGLONG scaledW = w, scaledH = h;
    const XlDocumentSettings& doc = xl.host->DocumentSettings();
    if (doc.bScaleAuto == 0) {
        const LONGLONG zoom = xl.host->OutPaperZoom();
        const LONGLONG ratio = zoom != 0 ? static_cast<LONGLONG>(doc.nScale) * 100 / zoom : 0;
        if (ratio != 0) {
            scaledW = scaledW * 100 / ratio;
            scaledH = scaledH * 100 / ratio;
        }
    }
    width = ClampToUInt16(scaledW);
    height = ClampToUInt16(scaledH);
}

}  // namespace

void Xl_WriteSetClipReplace(XlWriter& xl)
{
    Xl_Emit(xl, XlRun().UByte(kInterior).Attr(XlAttribute::ClipRegion).Op(XlOperator::SetClipReplace));
    Xl_IntersectPageClip(xl);
    xl.gs.fClipToPage = 0;
}

void Xl_WriteSetClipIntersect(XlWriter& xl)
{
    Xl_Emit(xl, XlRun().UByte(kInterior).Attr(XlAttribute::ClipRegion).Op(XlOperator::SetClipIntersect));
}

void Xl_WriteSetClipRectangle(XlWriter& xl, SHORT x1, SHORT y1, SHORT x2, SHORT y2)
{
    Xl_Emit(xl, XlRun()
                    .SInt16Box(x1, y1, x2, y2)
                    .Attr(XlAttribute::BoundingBox)
                    .UByte(kInterior)
                    .Attr(XlAttribute::ClipRegion)
                    .Op(XlOperator::SetClipRectangle));
}

void Xl_ClipToPageRectangle(XlWriter& xl, WORD width, WORD height)
{
    Xl_Emit(xl, XlRun()
                    .UInt16Box(0, 0, width, height)
                    .Attr(XlAttribute::BoundingBox)
                    .UByte(kInterior)
                    .Attr(XlAttribute::ClipRegion)
                    .Op(XlOperator::SetClipRectangle));
    Xl_IntersectPageClip(xl);
    xl.gs.fClipToPage = 0;
}

void Xl_ResetClipToPage(XlWriter& xl)
{
    if (xl.gs.fClipToPage != 0) return;
    const XlDocumentSettings& doc = xl.host->DocumentSettings();
    WORD width = 0, height = 0;
    if (!IsNupOrBooklet(xl)) {
        if (PaperIsPage(xl) && (doc.bNup == 0 || !IsPosterLayout(doc)) && doc.bScaleAuto != 0) {
            Xl_WriteOperator(xl, XlOperator::SetClipToPage);
        } else {
            Xl_GetZoomClipSize(xl, width, height);
            Xl_ClipToPageRectangle(xl, width, height);
        }
    } else {
        LayoutClipSize(xl, width, height);
        Xl_ClipToPageRectangle(xl, width, height);
    }
    xl.gs.fClipToPage = 1;
}

void Xl_IntersectPageClip(XlWriter& xl)
{
    WORD width = 0, height = 0;
    if (!IsNupOrBooklet(xl)) {
        if (PaperIsPage(xl) && xl.host->DocumentSettings().bScaleAuto != 0) return;
        Xl_GetZoomClipSize(xl, width, height);
    } else {
        LayoutClipSize(xl, width, height);
    }
    Xl_Emit(xl, XlRun()
                    .UInt16Box(0, 0, width, height)
                    .Attr(XlAttribute::BoundingBox)
                    .Op(XlOperator::RectanglePath)
                    .UByte(kInterior)
                    .Attr(XlAttribute::ClipRegion)
                    .Op(XlOperator::SetClipIntersect));
}

void Xl_GetLayoutClipSize(XlWriter& xl, LONG& width, LONG& height)
{
    const XlPageGeometry g = xl.host->JobPageGeometry();
    const LONGLONG marginH = std::max<LONGLONG>(g.leftMargin, LONGLONG(g.paperWidth) - g.printableWidth - g.leftMargin);
    const LONGLONG marginV = std::max<LONGLONG>(g.topMargin, LONGLONG(g.paperLength) - g.printableLength - g.topMargin);
    const LONGLONG across = g.paperWidth - 2 * marginH;
    const LONGLONG down = g.paperLength - 2 * marginV;
    // Driver booklets turn their pages on the sheet: the page area's sides swap. 2-up and 6-up
    // pages stand upright in their cells (the sheet's Orientation turns them), so their page
    // area keeps the page's own sides.
    const bool turned = xl.host->IsDriverBooklet();
    auto clampLong = [](LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, INT32_MIN, INT32_MAX)); };
    width = clampLong(turned ? down : across);
    height = clampLong(turned ? across : down);
}

void Xl_GetZoomClipSize(XlWriter& xl, WORD& width, WORD& height)
{
    const XlPageGeometry job = xl.host->JobPageGeometry();
    const XlDocumentSettings& doc = xl.host->DocumentSettings();
    const LONGLONG W = job.printableWidth, H = job.printableLength;
    width = ClampToUInt16(W);
    height = ClampToUInt16(H);
    if (W <= 0 || H <= 0 || job.printableWidthTenthMm <= 0 || job.printableLengthTenthMm <= 0 || doc.nScale <= 0)
        return;
    const XlPageGeometry g = xl.host->DevmodePageGeometry();
    // Fit of the document's printable area into the job's, in hundredths of a percent.
    const LONGLONG fit =
        std::min(LONGLONG(g.printableWidth) * 10000 / W * 100, LONGLONG(g.printableLength) * 10000 / H * 100);
    // The same as whole percentages, rounded to nearest.
    const LONGLONG pw =
        (job.printableWidthTenthMm / 2 + LONGLONG(g.printableWidthTenthMm) * 100) / job.printableWidthTenthMm;
    const LONGLONG pl =
        (job.printableLengthTenthMm / 2 + LONGLONG(g.printableLengthTenthMm) * 100) / job.printableLengthTenthMm;

    const bool booklet = doc.nDuplex == 3 || doc.nDuplex == 4;
    bool allowed = true;
    if (xl.host->ModelFeature(XlModelFeature::BookletCentering))
        allowed = !(booklet || doc.bMusenToji == 1) || xl.host->ModelFlag() == 0;
    else allowed = !booklet || xl.host->ModelFlag() == 0;
    if (doc.bScaleAuto != 0 || std::min(pw, pl) >= doc.nScale || !allowed) return;

    const LONGLONG k = fit / 100;
    const LONGLONG divisor = LONGLONG(doc.nScale) * 100;
    width = ClampToUInt16(LONGLONG(Xl_ClampToSInt16(k * W / 10000)) * 10000 / divisor);
    height = ClampToUInt16(LONGLONG(Xl_ClampToSInt16(k * H / 10000)) * 10000 / divisor);
}
