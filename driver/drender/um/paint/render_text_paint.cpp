// The paint of text and of its extra and opaque rectangles, selected with the drawing calls' own
// clip, brush and pen selection.
#include "draw/xl_draw.h"
#include "paint/render_drawing.h"
#include "paint/render_text.h"

void Rnd_SelectTextClip(RenderPdev* pdev, CLIPOBJ* clip)
{
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Xl_SelectClip(draw, clip);
}

void Rnd_SelectTextBrush(RenderPdev* pdev, BRUSHOBJ* brush, DWORD request)
{
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Rnd_EnsureBrushRealized(pdev, brush);
    Xl_SelectBrush(draw, brush, request);
}

void Rnd_SelectNullPen(RenderPdev* pdev, DWORD request)
{
    RenderDrawHost host(pdev);
    XlDraw draw{pdev->xl, host};
    Xl_SelectPen(draw, nullptr, nullptr, nullptr, request);
}
