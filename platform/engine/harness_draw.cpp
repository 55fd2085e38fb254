// The harness's drawing of a page: each document item becomes engine objects (path, clip, brush,
// line attributes, translation, source bitmap) in device pixels and one hooked DDI call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>

#include "engine/engine_objects.h"
#include "win/engine_harness.h"

namespace platform::engine {
namespace {

// Rounds to the nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3), and saturates
// at plus or minus 2147483647, so that a far-off coordinate stays at the edge of the range instead
// of wrapping to the other side.
LONG ClampToLong(double value)
{
    // The negated comparison also catches NaN, which fails every ordered comparison: it leaves
    // here as -2147483647 and does not reach lround, whose result for it is unspecified.
    if (!(value > -2147483647.0)) return -2147483647;
    if (!(value < 2147483647.0)) return 2147483647;
    return static_cast<LONG>(std::lround(value));
}

// Rectangles that do not overlap give an inverted result, not an empty one at zero: {0,0,10,10}
// and {20,0,30,10} give {20,0,10,10}. A caller must test right <= left and bottom <= top before
// using it.
RECTL Intersect(const RECTL& a, const RECTL& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Everything one page's drawing needs from the session, and the conversions into device space.
class PageDrawer {
public:
    // The device description and the palette are held by reference and the surface by pointer, so
    // all three must outlive the drawer.
    PageDrawer(SURFOBJ* surface, const GDIINFO& gdi, const PaletteFormat& palette, POINTL bandOrigin)
        : surface_(surface), gdi_(gdi), palette_(palette), origin_(bandOrigin)
    {}

    // Points to device pixels (fractional).
    double DeviceX(double points) const { return points * gdi_.ulLogPixelsX / 72.0 - gdi_.ptlPhysOffset.x - origin_.x; }
    // With 600 pixels per inch, 72 points are 600 pixels; a physical offset of 100 and a band
    // starting at 300 leave 200 as the position on this band's surface.
    double DeviceY(double points) const { return points * gdi_.ulLogPixelsY / 72.0 - gdi_.ptlPhysOffset.y - origin_.y; }
    // A length has no position, so neither offset is subtracted. The horizontal resolution is the
    // scale for pen widths, dashes and text sizes alike.
    double DeviceLength(double points) const { return points * gdi_.ulLogPixelsX / 72.0; }
    // POINTFIX counts sixteenths of a pixel. Multiplying before the rounding keeps the fraction:
    // 10.3 pixels become 164.8, then 165, which is 10 5/16.
    POINTFIX Fix(const DocPoint& p) const { return {ClampToLong(DeviceX(p.x) * 16), ClampToLong(DeviceY(p.y) * 16)}; }
    // Each edge is rounded by itself, so rectangles sharing an edge in points share it in pixels,
    // without gap or overlap. The width may therefore vary with the position: 0.4 to 2.6 gives 0
    // to 3, but 0.6 to 2.8 gives 1 to 3.
    RECTL Rect(const DocRect& r) const
    {
        return {ClampToLong(DeviceX(r.left)), ClampToLong(DeviceY(r.top)), ClampToLong(DeviceX(r.right)),
                ClampToLong(DeviceY(r.bottom))};
    }

    // The clipped flag goes along with the list because an empty list alone cannot tell an
    // unclipped item from one clipped to nothing. The bounds are the whole surface, in the same
    // band-relative pixels as the rectangles.
    std::unique_ptr<Clip> MakeItemClip(const DocClip& clip) const
    {
        std::vector<RECTL> rects;
        for (const DocRect& r : clip.rects) rects.push_back(Rect(r));
        RECTL bounds{0, 0, surface_->sizlBitmap.cx, surface_->sizlBitmap.cy};
        return MakeClip(rects, bounds, clip.clipped, static_cast<ULONG>(clip.id));
    }

    // The brush gets the colour twice, as the device palette's value and as plain RGB.
    std::unique_ptr<Brush> SolidBrush(const DocColor& c) const
    {
        Rgb rgb{c.red, c.green, c.blue};
        return MakeSolidBrush(PaletteColorFromRgb(palette_, rgb), rgb);
    }

    // The caller owns the returned path and must release it with EngDeletePath. The points are
    // already in device space, so whoever strokes the path must pass an identity transform, or
    // they would be scaled twice.
    PATHOBJ* MakePath(const std::vector<PathStep>& steps) const
    {
        PATHOBJ* path = EngCreatePath();
        for (const PathStep& step : steps) {
            std::vector<POINTFIX> points;
            for (const DocPoint& p : step.points) points.push_back(Fix(p));
            switch (step.kind) {
            // A Move step must carry at least one point, as front() on an empty vector is
            // undefined; points after the first are ignored.
            case FigureStep::Move: PATHOBJ_bMoveTo(path, points.front()); break;
            case FigureStep::Line: PATHOBJ_bPolyLineTo(path, points.data(), static_cast<ULONG>(points.size())); break;
            case FigureStep::Bezier:
                // The engine takes three points per curve, two controls and an end, starting from
                // the current position, so the step's point count must be a multiple of three.
                PATHOBJ_bPolyBezierTo(path, points.data(), static_cast<ULONG>(points.size()));
                break;
            case FigureStep::Close: PATHOBJ_bCloseFigure(path); break;
            }
        }
        return path;
    }

    // Line attributes of a pen: width 0 is a cosmetic (one-pixel) line whose dashes count in style
    // units (denStyleStep / xStyleStep pixels each); any other width a geometric line with round
    // joins and caps whose width and dashes are device pixels.
    LINEATTRS LineAttributes(const DocPen& pen, std::vector<FLOAT_LONG>& style) const
    {
        LINEATTRS la{};
        la.iJoin = JOIN_ROUND;
        la.iEndCap = ENDCAP_ROUND;
        la.eMiterLimit = 10.0f;
        bool geometric = pen.width > 0;
        // With denStyleStep 3 and xStyleStep 1 a style unit is 3 pixels, so a dash of 30 pixels
        // becomes 10 units. A zero or negative step falls back to one pixel per unit, which also
        // avoids dividing by zero.
        double pixelsPerUnit =
            gdi_.xStyleStep > 0 && gdi_.denStyleStep > 0 ? double(gdi_.denStyleStep) / gdi_.xStyleStep : 1.0;
        for (double length : pen.dash) {
            FLOAT_LONG value{};
            // FLOAT_LONG is a union, and LA_GEOMETRIC tells the driver which member to read.
            // Dashes, width and flag must therefore all follow the same test: floats for geometric
            // lines, integers for cosmetic ones.
            if (geometric) value.e = static_cast<FLOATL>(DeviceLength(length));
            else value.l = std::max<LONG>(1, ClampToLong(DeviceLength(length) / pixelsPerUnit));
            style.push_back(value);
        }
        la.fl = geometric ? LA_GEOMETRIC : 0;
        if (geometric) la.elWidth.e = static_cast<FLOATL>(DeviceLength(pen.width));
        else la.elWidth.l = 1;
        if (!style.empty()) {
            la.fl |= LA_STYLED;
            la.cstyle = static_cast<ULONG>(style.size());
            // The attributes point into the caller's vector, which must stay alive and unchanged
            // until the driver call returns. The address is taken after the loop because push_back
            // may move the storage.
            la.pstyle = style.data();
        }
        return la;
    }

    SURFOBJ* surface_;
    const GDIINFO& gdi_;
    const PaletteFormat& palette_;
    POINTL origin_;
};

// A hatch or checker brush for a fill: an 8 x 8 one-bit pattern bitmap and the translation of
// its two indexes, realized by the driver on first use. Hatch index 0 is the gap (left white in
// the translation, and transparent through the fill's mix), index 1 the line.
class PatternFill {
public:
    // The path must have a fill colour, as it is dereferenced here, and for a hatch an index from
    // 0 to 5, as it selects a table row. The bitmap is filled before the brush is made from it.
    PatternFill(SURFOBJ* target, const PaletteFormat& devicePalette, const PathItem& path)
    {
        static constexpr BYTE kHatchRows[6][8] = {
            {0, 0, 0, 0xFF, 0, 0, 0, 0},          {8, 8, 8, 8, 8, 8, 8, 8},
            {0x80, 0x40, 0x20, 0x10, 8, 4, 2, 1}, {1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80},
            {8, 8, 8, 0xFF, 8, 8, 8, 8},          {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
        };
        bitmap_ = EngCreateBitmap({8, 8}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr);
        pattern_ = EngLockSurface(reinterpret_cast<HSURF>(bitmap_));
        const bool hatch = path.brush == FillBrush::Hatch;
        for (int y = 0; y < 8; ++y) {
            BYTE* row = static_cast<BYTE*>(pattern_->pvScan0) + static_cast<ptrdiff_t>(y) * pattern_->lDelta;
            // One byte holds all eight pixels of a row; the rest of the stride is not part of the
            // pattern. For the checker, rows 0 to 3 set the left four pixels and rows 4 to 7 the
            // right four, giving squares of 4 x 4.
            row[0] = hatch ? kHatchRows[path.hatch][y] : BYTE((y / 4) % 2 ? 0x0F : 0xF0);
        }
        // Red goes into the lowest byte: red 0x12, green 0x34, blue 0x56 give 0x563412.
        auto word = [](const DocColor& c) { return c.red | (ULONG(c.green) << 8) | (ULONG(c.blue) << 16); };
        PaletteFormat indexes;
        indexes.mode = PAL_INDEXED;
        // The fill colour changes places: it is index 1, the line, for a hatch, but index 0 for a
        // checker, where the pattern colour takes index 1.
        indexes.entries = hatch ? std::vector<ULONG>{0xFFFFFF, word(*path.fill)}
                                : std::vector<ULONG>{word(*path.fill), word(path.patternColor)};
        xlate_ = MakeXlate(&indexes, devicePalette);
        // A hatch passes its own number, so a driver can recognize it and use a hatch of the
        // device. HS_DDI_MAX lies outside the hatch numbers and leaves the bitmap as the
        // description of the checker.
        brush_ = MakePatternBrush(target, pattern_, nullptr, &xlate_->xo, hatch ? ULONG(path.hatch) : HS_DDI_MAX);
    }
    ~PatternFill()
    {
        // The brush was made from the pattern surface, so it goes first, explicitly, since members
        // are destroyed only after this body. Then the surface is unlocked, and only then deleted.
        brush_.reset();
        EngUnlockSurface(pattern_);
        EngDeleteSurface(reinterpret_cast<HSURF>(bitmap_));
    }
    // A copy would unlock and delete the same bitmap a second time.
    PatternFill(const PatternFill&) = delete;
    PatternFill& operator=(const PatternFill&) = delete;
    // The pointer is valid only while this PatternFill lives.
    BRUSHOBJ* Object() const { return &brush_->bo; }

private:
    HBITMAP bitmap_ = nullptr;
    SURFOBJ* pattern_ = nullptr;
    std::unique_ptr<Xlate> xlate_;
    std::unique_ptr<Brush> brush_;
};

// Pixels of a document image in the layout of an engine bitmap of its depth: indexed rows as they
// are, 24 bpp as blue, green, red and 32 bpp as blue, green, red, unused. Every byte of the
// (uncleared) bitmap is written, the padding after each row as zeros.
void CopyImageRows(const ImageItem& image, SURFOBJ* bitmap)
{
    std::vector<uint8_t> scratch;
    // lDelta is negative for a bottom-up bitmap. The padding needs its size, while the row address
    // below needs its sign.
    const size_t stride = static_cast<size_t>(bitmap->lDelta < 0 ? -bitmap->lDelta : bitmap->lDelta);
    for (int y = 0; y < image.rows; ++y) {
        const uint8_t* from = ImageRow(image, y, scratch);
        BYTE* to = static_cast<BYTE*>(bitmap->pvScan0) + static_cast<ptrdiff_t>(y) * bitmap->lDelta;
        const size_t rowBytes = image.RowBytes();
        // Rows are aligned to four bytes: 5 columns at 24 bpp are 15 bytes in a stride of 16, so
        // one byte is cleared here.
        std::fill(to + rowBytes, to + stride, BYTE{0});
        if (image.bitsPerPixel <= 8) {
            std::copy(from, from + rowBytes, to);
            continue;
        }
        SwapRedAndBlue(from, to, image.columns, image.bitsPerPixel / 8);
    }
}

// Any depth not listed is taken as 32 bpp.
ULONG BitmapFormat(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 24: return BMF_24BPP;
    default: return BMF_32BPP;
    }
}

}  // namespace

// What every item's drawing takes from the page: the device's conversions and palette, the
// surface's hooks, the item's clip and its place in the document for messages.
struct DriverSession::ItemCall {
    // The call only borrows what it refers to: the clip belongs to the current step of the loop in
    // DrawItems, so a call must not be kept beyond its item.
    PageDrawer& drawer;
    const Palette& palette;
    platform::engine::Surface* surface;
    CLIPOBJ* clip;
    POINTL brushOrigin;
    std::string where;
};

// Both conditions are needed: the surface must ask for the hook and the driver must supply the
// function. The drawing code calls the function pointer without a null test, so this check, or the
// same test inline, has to come first.
bool DriverSession::Hooked(const ItemCall& call, FLONG hook, ULONG index, const char* name)
{
    if ((call.surface->hooks & hook) && DeviceFunction(device_, index)) return true;
    return Fail(name, std::string(name) +
                          " is not hooked by the driver, and the engine's own drawing is not built yet" + call.where);
}

// The driver has already run when this is entered, as its result is an argument. The call is
// therefore counted whether it succeeded or failed.
bool DriverSession::Called(const ItemCall& call, BOOL result, const char* name)
{
    ++drawingCalls_;
    return result ? true : Fail(name, std::string(name) + " failed" + call.where);
}

// Draws the items in document order, so later ones paint over earlier ones, and stops at the first
// that fails; what was drawn before it stays on the surface.
bool DriverSession::DrawItems(const DocPage& page, int pageNumber, POINTL bandOrigin)
{
    platform::engine::Surface* surface = SurfaceFromObject(surface_);
    const Palette* palette = FindPalette(devInfo_.hpalDefault);
    if (!surface || !palette) return Fail("DrvEnableSurface", "the surface or the device palette is gone");
    PageDrawer drawer(surface_, gdiInfo_, *palette, bandOrigin);

    for (const PageItem& item : page.items) {
        std::unique_ptr<Clip> clip = drawer.MakeItemClip(item.clip);
        // A clip that leaves nothing of the surface (or of this band) draws nothing.
        if (item.clip.clipped && clip->rects.empty()) continue;
        ItemCall call{drawer,
                      *palette,
                      surface,
                      &clip->co,
                      POINTL{0, 0},
                      " on page " + std::to_string(pageNumber) + " (document line " + std::to_string(item.line) + ")"};
        // The type held by the variant selects the DrawItem overload at compile time, so a new
        // kind of content needs an overload of its own.
        if (!std::visit([&](const auto& content) { return DrawItem(call, content); }, item.content)) return false;
    }
    return true;
}

// Turns the path into one call when the driver can fill and stroke together, otherwise into a fill
// followed by a stroke. A path with neither fill nor stroke makes no call and succeeds.
bool DriverSession::DrawItem(ItemCall& call, const PathItem& path)
{
    std::unique_ptr<PATHOBJ, void (*)(PATHOBJ*)> ppo(call.drawer.MakePath(path.steps), EngDeletePath);
    // Points, widths and dashes are already in device units, hence the identity.
    std::unique_ptr<Xform> xform = MakeXform(XFORML{1, 0, 0, 1, 0, 0});
    FLONG fillMode = path.rule == FillRule::Winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    // Declared outside the attributes because they point into it; it has to last until the stroke
    // call below.
    std::vector<FLOAT_LONG> style;
    LINEATTRS la = path.stroke ? call.drawer.LineAttributes(*path.stroke, style) : LINEATTRS{};
    std::unique_ptr<Brush> strokeBrush = path.stroke ? call.drawer.SolidBrush(path.stroke->color) : nullptr;
    // These two own the brush behind fillObject, which is a bare pointer, so they stay in scope
    // for the whole function.
    std::unique_ptr<PatternFill> patternFill;
    std::unique_ptr<Brush> fillBrush;
    BRUSHOBJ* fillObject = nullptr;
    MIX fillMix = MIX_COPYPEN;
    if (path.fill && path.brush != FillBrush::Solid) {
        patternFill = std::make_unique<PatternFill>(surface_, call.palette, path);
        fillObject = patternFill->Object();
        // A hatch leaves its gaps as they are: the background mix keeps the page.
        if (path.brush == FillBrush::Hatch) fillMix = R2_COPYPEN | (R2_NOP << 8);
    } else if (path.fill) {
        fillBrush = call.drawer.SolidBrush(*path.fill);
        fillObject = &fillBrush->bo;
    }
    bool both = fillObject && strokeBrush;
    // Missing support for the combined call is no error, so it is tested directly and not through
    // Hooked, which would report a failure.
    if (both && (call.surface->hooks & HOOK_STROKEANDFILLPATH) && DeviceFunction(device_, INDEX_DrvStrokeAndFillPath)) {
        auto fn = Function<PFN_DrvStrokeAndFillPath>(INDEX_DrvStrokeAndFillPath);
        return Called(call,
                      fn(surface_, ppo.get(), call.clip, &xform->xo, &strokeBrush->bo, &la, fillObject,
                         &call.brushOrigin, fillMix, fillMode),
                      "DrvStrokeAndFillPath");
    }
    // Without DrvStrokeAndFillPath the engine fills, then strokes.
    if (fillObject) {
        if (!Hooked(call, HOOK_FILLPATH, INDEX_DrvFillPath, "DrvFillPath")) return false;
        auto fn = Function<PFN_DrvFillPath>(INDEX_DrvFillPath);
        if (!Called(call, fn(surface_, ppo.get(), call.clip, fillObject, &call.brushOrigin, fillMix, fillMode),
                    "DrvFillPath"))
            return false;
    }
    if (strokeBrush) {
        if (!Hooked(call, HOOK_STROKEPATH, INDEX_DrvStrokePath, "DrvStrokePath")) return false;
        auto fn = Function<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
        if (!Called(
                call,
                fn(surface_, ppo.get(), call.clip, &xform->xo, &strokeBrush->bo, &call.brushOrigin, &la, MIX_COPYPEN),
                "DrvStrokePath"))
            return false;
    }
    return true;
}

// Copies the image into a temporary engine bitmap and has the driver transfer it, one to one if
// the pixel sizes agree and stretched otherwise.
bool DriverSession::DrawItem(ItemCall& call, const ImageItem& image)
{
    RECTL destination = call.drawer.Rect(image.place);
    // A small image can round to no width or height, for example from 10.1 to 10.4 pixels. It
    // counts as drawn, without a call.
    if (destination.right <= destination.left || destination.bottom <= destination.top) return true;
    // Clearing the bitmap would be wasted work, since CopyImageRows writes every byte, padding
    // included.
    HBITMAP bitmap = EngCreateBitmap({image.columns, image.rows}, 0, BitmapFormat(image.bitsPerPixel),
                                     BMF_TOPDOWN | BMF_NOZEROINIT, nullptr);
    if (!bitmap) return Fail("EngCreateBitmap", "no bitmap for the image" + call.where);
    SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    CopyImageRows(image, source);
    PaletteFormat sourcePalette;
    // Up to 8 bpp the pixels are indexes into the entries added below; deeper images carry their
    // colours in blue, green, red order, matching the swap made while copying.
    sourcePalette.mode = image.bitsPerPixel <= 8 ? PAL_INDEXED : PAL_BGR;
    for (const DocColor& c : image.palette)
        sourcePalette.entries.push_back(c.red | (ULONG(c.green) << 8) | (ULONG(c.blue) << 16));
    std::unique_ptr<Xlate> xlate = MakeXlate(&sourcePalette, call.palette);
    RECTL sourceRect{0, 0, image.columns, image.rows};
    POINTL sourceOrigin{0, 0};
    // A 100 x 50 image placed on exactly 100 x 50 pixels needs no scaling; one pixel more in
    // either direction takes the stretch path and its separate hook.
    bool sameSize =
        destination.right - destination.left == image.columns && destination.bottom - destination.top == image.rows;
    bool ok;
    if (sameSize) {
        ok = Hooked(call, HOOK_BITBLT, INDEX_DrvBitBlt, "DrvBitBlt") &&
             Called(call,
                    Function<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(surface_, source, nullptr, call.clip, &xlate->xo,
                                                             &destination, &sourceOrigin, nullptr, nullptr, nullptr,
                                                             ROP4_SRCCOPY),
                    "DrvBitBlt");
    } else {
        // Neutral values: a gamma of 10000 stands for 1.0, and contrast, brightness, colourfulness
        // and tint are zero, so stretching does not change the colours.
        COLORADJUSTMENT adjustment{sizeof(COLORADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
        ok = Hooked(call, HOOK_STRETCHBLT, INDEX_DrvStretchBlt, "DrvStretchBlt") &&
             Called(call,
                    Function<PFN_DrvStretchBlt>(INDEX_DrvStretchBlt)(surface_, source, nullptr, call.clip, &xlate->xo,
                                                                     &adjustment, &call.brushOrigin, &destination,
                                                                     &sourceRect, nullptr, COLORONCOLOR),
                    "DrvStretchBlt");
    }
    // Both branches leave their outcome in ok instead of returning, so the bitmap is released
    // after a failed call too.
    EngUnlockSurface(source);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    return ok;
}

bool DriverSession::DrawItem(ItemCall& call, const GradientItem& gradient)
{
    RECTL box = call.drawer.Rect(gradient.place);
    auto vertex = [](LONG x, LONG y, const DocColor& c) {
        // Multiplying by 257 spreads 8 bits over the full 16: 255 becomes 65535 and 128 becomes
        // 32896. A factor of 256 would stop short of full intensity.
        return TRIVERTEX{x, y, COLOR16(c.red * 257), COLOR16(c.green * 257), COLOR16(c.blue * 257), 0};
    };
    const DocColor& a = gradient.from;
    const DocColor& b = gradient.to;
    // The sums are computed as int, so they do not overflow a byte: 200 and 101 give 301, halved
    // to 150.
    const DocColor middle{uint8_t((a.red + b.red) / 2), uint8_t((a.green + b.green) / 2),
                          uint8_t((a.blue + b.blue) / 2)};
    std::vector<TRIVERTEX> vertices;
    GRADIENT_RECT rect{0, 1};
    // The triangles share the diagonal from vertex 0 to vertex 2, top left to bottom right, and
    // together cover the box. The colour runs along it, with the middle colour at the other two
    // corners.
    GRADIENT_TRIANGLE triangles[2] = {{0, 1, 2}, {0, 2, 3}};
    ULONG mode = GRADIENT_FILL_TRIANGLE;
    if (gradient.kind == GradientKind::Triangle) {
        vertices = {vertex(box.left, box.top, a), vertex(box.right, box.top, middle), vertex(box.right, box.bottom, b),
                    vertex(box.left, box.bottom, middle)};
    } else {
        vertices = {vertex(box.left, box.top, a), vertex(box.right, box.bottom, b)};
        mode = gradient.kind == GradientKind::Horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V;
    }
    PaletteFormat rgb;
    std::unique_ptr<Xlate> xlate = MakeXlate(&rgb, call.palette);
    POINTL dither{0, 0};
    // The mesh's type, the element count passed below and the mode must agree: two triangles or
    // one rectangle.
    PVOID mesh = mode == GRADIENT_FILL_TRIANGLE ? static_cast<PVOID>(triangles) : static_cast<PVOID>(&rect);
    // The extents are where the fill paints: the mesh's box within the clip and the surface, so
    // that a driver drawing the extents into a bitmap works for what shows, not for the whole shape.
    RECTL extents = Intersect(box, RECTL{0, 0, surface_->sizlBitmap.cx, surface_->sizlBitmap.cy});
    // A trivial clip means there is nothing to clip, so its bounds are not consulted. The vertices
    // stay unclipped, which keeps the colours in place when only part of the box shows.
    if (call.clip->iDComplexity != DC_TRIVIAL) extents = Intersect(extents, call.clip->rclBounds);
    if (extents.right <= extents.left || extents.bottom <= extents.top) return true;
    return Hooked(call, HOOK_GRADIENTFILL, INDEX_DrvGradientFill, "DrvGradientFill") &&
           Called(call,
                  Function<PFN_DrvGradientFill>(INDEX_DrvGradientFill)(
                      surface_, call.clip, &xlate->xo, vertices.data(), ULONG(vertices.size()), mesh,
                      mode == GRADIENT_FILL_TRIANGLE ? 2 : 1, &extents, &dither, mode),
                  "DrvGradientFill");
}

bool DriverSession::DrawItem(ItemCall& call, const TextItem& text)
{
    // The run's font as the document realized it at this size and angle (kept for the
    // whole document), the string laid out from the baseline origin, the driver's
    // DrvTextOut.
    std::string why;
    // The font remains owned by the session. RealizeFont may give up all earlier fonts when its
    // store is full, so the pointer is used for this item only.
    Font* font = RealizeFont(text, call.drawer.DeviceLength(text.size), why);
    if (!font) return Fail("DrvTextOut", why + call.where);
    POINTL origin{ClampToLong(call.drawer.DeviceX(text.origin.x)), ClampToLong(call.drawer.DeviceY(text.origin.y))};
    std::unique_ptr<String> string = MakeString(*font, text.text, origin);
    std::unique_ptr<Brush> brush = call.drawer.SolidBrush(text.color);
    if (!Hooked(call, HOOK_TEXTOUT, INDEX_DrvTextOut, "DrvTextOut")) return false;
    // The two null rectangles mean no extra bars and no opaque background, so only the glyphs are
    // painted.
    BOOL result =
        Function<PFN_DrvTextOut>(INDEX_DrvTextOut)(surface_, &string->so, &font->fo, call.clip, nullptr, nullptr,
                                                   &brush->bo, &brush->bo, &call.brushOrigin, MIX_COPYPEN);
    return Called(call, result, "DrvTextOut");
}

}  // namespace platform::engine
