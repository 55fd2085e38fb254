// The paint of text: the clip in force, a solid brush in the document's colour space, and no pen.
// Pattern and hatch brushes paint text black: glyphs are too small for a pattern to show.
#include "pclxl/xl_graphics_state.h"
#include "pclxl/xl_path.h"
#include "render_text.h"

namespace {

bool PrintsInGrey(RenderPdev* pdev) { return pdev->xl.host->DocumentSettings().nColorMode == 1; }

void SelectColorSpace(RenderPdev* pdev)
{
    const bool grey = PrintsInGrey(pdev);
    Xl_WriteSetColorSpace(pdev->xl, BYTE(grey ? XlColorSpace::eGray : XlColorSpace::eRGB), nullptr, 0);
}

}  // namespace

void Rnd_SelectTextClip(RenderPdev* pdev, CLIPOBJ* clip)
{
    // Text is clipped to the printable page; a narrower clip region of the application is left to
    // the printer's page clip.
    (void)clip;
    if (pdev->xl.gs.fClipToPage == 0) Xl_ResetClipToPage(pdev->xl);
}

void Rnd_SelectTextBrush(RenderPdev* pdev, BRUSHOBJ* brush)
{
    SelectColorSpace(pdev);
    if (brush == nullptr) {
        Xl_WriteSetBrushSource(pdev->xl, nullptr, 0, 0, 0, 0, true);
        return;
    }
    const ULONG color = brush->iSolidColor == 0xFFFFFFFF ? 0 : brush->iSolidColor;
    const BYTE red = BYTE(color), green = BYTE(color >> 8), blue = BYTE(color >> 16);
    if (PrintsInGrey(pdev)) {
        const BYTE grey[1] = {BYTE((30 * red + 59 * green + 11 * blue) / 100)};
        Xl_WriteSetBrushSource(pdev->xl, grey, 0, 0, 0, 0, false);
    } else {
        const BYTE rgb[3] = {red, green, blue};
        Xl_WriteSetBrushSource(pdev->xl, rgb, 0, 0, 0, 0, false);
    }
}

void Rnd_SelectNullPen(RenderPdev* pdev) { Xl_WriteSetPenSource(pdev->xl, nullptr, true); }
