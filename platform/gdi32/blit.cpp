// Transfers: the raster operations of three operands (pattern, source, target) over 0x00RRGGBB
// values, brushes painted per pixel, and PatBlt, BitBlt, StretchBlt, MaskBlt, StretchDIBits,
// SetDIBitsToDevice, SetPixel and GetPixel. Stretching takes the nearest source pixel.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {

uint32_t ApplyRop3(BYTE rop3, uint32_t p, uint32_t s, uint32_t d)
{
    switch (rop3) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0x66: return s ^ d;
    case 0xEE: return s | d;
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
    }
    // Bit n of the code is the result for pattern, source and target bits (n >> 2, n >> 1, n) & 1.
    uint32_t result = 0;
    for (int n = 0; n < 8; ++n)
        if ((rop3 >> n) & 1) result |= ((n & 4) ? p : ~p) & ((n & 2) ? s : ~s) & ((n & 1) ? d : ~d);
    return result & 0xFFFFFF;
}

bool RopUsesSource(BYTE rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
bool RopUsesPattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t target)
{
    // The code less one is a truth table: bit (pen << 1 | target).
    const int table = rop2 - 1;
    uint32_t result = 0;
    for (int n = 0; n < 4; ++n)
        if ((table >> n) & 1) result |= ((n & 2) ? pen : ~pen) & ((n & 1) ? target : ~target);
    return result & 0xFFFFFF;
}

namespace {

// 8 x 8 hatch patterns: true where the hatch line is.
bool HatchAt(int hatch, int x, int y)
{
    x &= 7;
    y &= 7;
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

int Wrap(int value, int size)
{
    const int r = value % size;
    return r < 0 ? r + size : r;
}

}  // namespace

std::optional<uint32_t> BrushPaint::At(int x, int y) const
{
    if (!brush || brush->style == BS_NULL) return std::nullopt;
    switch (brush->style) {
    case BS_SOLID: return RgbOf(brush->color);
    case BS_HATCHED:
        if (HatchAt(brush->hatch, x - origin.x, y - origin.y)) return RgbOf(brush->color);
        if (transparent) return std::nullopt;
        return RgbOf(bkColor);
    case BS_PATTERN: {
        const Bitmap& pattern = *brush->pattern;
        const uint32_t v = pattern.Get(Wrap(x - origin.x, pattern.width), Wrap(y - origin.y, pattern.height));
        if (pattern.monochrome) return RgbOf(v ? bkColor : textColor);
        return v;
    }
    default: return std::nullopt;
    }
}

BrushPaint SelectedBrush(const Dc& dc)
{
    BrushPaint paint;
    paint.brush = FindAs<Brush>(reinterpret_cast<HGDIOBJ>(dc.state.brush));
    if (reinterpret_cast<HGDIOBJ>(dc.state.brush) == StockObject(DC_BRUSH)) {
        static thread_local Brush own;
        own = Brush{BS_SOLID, dc.state.dcBrushColor, 0, nullptr};
        paint.brush = &own;
    }
    paint.textColor = dc.state.textColor;
    paint.bkColor = dc.state.bkColor;
    paint.transparent = dc.state.bkMode == TRANSPARENT;
    paint.origin = dc.state.brushOrigin;
    return paint;
}

const Pen* SelectedPen(const Dc& dc, Pen& dcPenCopy)
{
    if (reinterpret_cast<HGDIOBJ>(dc.state.pen) == StockObject(DC_PEN)) {
        dcPenCopy = Pen{PS_SOLID, 0, dc.state.dcPenColor};
        return &dcPenCopy;
    }
    return FindAs<Pen>(reinterpret_cast<HGDIOBJ>(dc.state.pen));
}

namespace {

// What a 1-bit target holds for a colour: black or white, whichever is nearer.
uint32_t ToMonochrome(uint32_t rgb)
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFF : 0;
}

}  // namespace

void PlotPixel(Dc& dc, const std::vector<RECT>& clip, int x, int y, uint32_t rgb)
{
    if (!Inside(clip, x, y)) return;
    Bitmap& target = *dc.surface;
    if (target.monochrome) rgb = ToMonochrome(rgb);
    target.Set(x, y, dc.state.rop2 == R2_COPYPEN ? rgb : ApplyRop2(dc.state.rop2, rgb, target.Get(x, y)));
}

void FillWithBrush(Dc& dc, const RECT& rect, BYTE rop3)
{
    if (!HasPixels(dc)) return;
    Bitmap& target = *dc.surface;
    const BrushPaint paint = SelectedBrush(dc);
    const bool usesPattern = RopUsesPattern(rop3);
    for (const RECT& clip : ClipRects(dc)) {
        const RECT r = Intersect(rect, clip);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint32_t p = 0;
                if (usesPattern) {
                    const std::optional<uint32_t> colour = paint.At(x - dc.origin.x, y - dc.origin.y);
                    if (!colour) continue;
                    p = target.monochrome ? ToMonochrome(*colour) : *colour;
                }
                target.Set(x, y, ApplyRop3(rop3, p, 0, target.Get(x, y)));
            }
    }
}

std::string RopName(DWORD rop)
{
    struct Named {
        DWORD rop;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {SRCCOPY, "SRCCOPY"},       {SRCPAINT, "SRCPAINT"},     {SRCAND, "SRCAND"},           {SRCINVERT, "SRCINVERT"},
        {SRCERASE, "SRCERASE"},     {NOTSRCCOPY, "NOTSRCCOPY"}, {NOTSRCERASE, "NOTSRCERASE"}, {MERGECOPY, "MERGECOPY"},
        {MERGEPAINT, "MERGEPAINT"}, {PATCOPY, "PATCOPY"},       {PATPAINT, "PATPAINT"},       {PATINVERT, "PATINVERT"},
        {DSTINVERT, "DSTINVERT"},   {BLACKNESS, "BLACKNESS"},   {WHITENESS, "WHITENESS"},
    };
    for (const Named& n : kNames)
        if (n.rop == rop) return n.name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", rop);
    return text;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// A source of a transfer: its pixels, and the colours that turn a monochrome source into colour
// or a colour source into monochrome.
struct Source {
    const Bitmap* bitmap = nullptr;
    POINT origin{0, 0};    // added to device coordinates to give the bitmap's pixels
    COLORREF bkColor = 0;  // a colour source's background colour becomes white in a 1-bit target
};

struct Transfer {
    int x, y, width, height;                          // target, device pixels; a negative size mirrors
    int sourceX, sourceY, sourceWidth, sourceHeight;  // source device pixels
    const Bitmap* mask = nullptr;                     // MaskBlt
    int maskX = 0, maskY = 0;
    DWORD rop4 = SRCCOPY;
};

BOOL Run(Dc& target, const Source* source, const Transfer& t)
{
    if (!HasPixels(target)) return FALSE;
    Bitmap& pixels = *target.surface;
    const BYTE fore = static_cast<BYTE>(t.rop4 >> 16);
    const BYTE back = t.mask ? static_cast<BYTE>(t.rop4 >> 24) : fore;
    const int width = std::abs(t.width), height = std::abs(t.height);
    const int sourceWidth = std::abs(t.sourceWidth), sourceHeight = std::abs(t.sourceHeight);
    if (width == 0 || height == 0) return TRUE;
    if (source && (sourceWidth == 0 || sourceHeight == 0)) return FALSE;
    const bool mirrorX = (t.width < 0) != (t.sourceWidth < 0);
    const bool mirrorY = (t.height < 0) != (t.sourceHeight < 0);
    const int left = (t.width < 0 ? t.x + t.width : t.x) + target.origin.x;
    const int top = (t.height < 0 ? t.y + t.height : t.y) + target.origin.y;
    const int sourceLeft = t.sourceWidth < 0 ? t.sourceX + t.sourceWidth : t.sourceX;
    const int sourceTop = t.sourceHeight < 0 ? t.sourceY + t.sourceHeight : t.sourceY;
    const BrushPaint paint = SelectedBrush(target);
    const bool usesPattern = RopUsesPattern(fore) || RopUsesPattern(back);
    const RECT area{left, top, left + width, top + height};
    // A solid fill of 32-bit pixels (PATCOPY, the common case of FillRect and PatBlt) writes
    // whole rows at once.
    if (!source && !t.mask && fore == 0xF0 && paint.brush && paint.brush->style == BS_SOLID && pixels.bitCount == 32 &&
        !pixels.monochrome) {
        const uint32_t colour = RgbOf(paint.brush->color) & 0xFFFFFF;
        for (const RECT& clip : ClipRects(target)) {
            const RECT r = Intersect(area, clip);
            for (int y = r.top; y < r.bottom; ++y) {
                BYTE* row = pixels.Row(y);
                for (int x = r.left; x < r.right; ++x) std::memcpy(row + 4 * x, &colour, 4);
            }
        }
        return TRUE;
    }
    const auto sourceRowOf = [&](int y) {
        const int j = mirrorY ? height - 1 - (y - top) : y - top;
        return sourceTop + static_cast<int>((static_cast<int64_t>(j) * 2 + 1) * sourceHeight / (2 * height));
    };
    const auto sourceColumnOf = [&](int x) {
        const int i = mirrorX ? width - 1 - (x - left) : x - left;
        return sourceLeft + static_cast<int>((static_cast<int64_t>(i) * 2 + 1) * sourceWidth / (2 * width));
    };
    // Without a mask or a pattern into 32-bit colour pixels (the copies that draw controls, icons
    // and pictures), each row is read and written in place, pixel by pixel in the same order as
    // below, so that a copy within one bitmap reads what the general loop reads.
    if (!t.mask && !usesPattern && pixels.bitCount == 32 && !pixels.monochrome) {
        const Bitmap* from = source && RopUsesSource(fore) ? source->bitmap : nullptr;
        const bool direct = from && from->bitCount == 32 && !from->monochrome;
        // Unstretched and unmirrored, the nearest source column is the target's own offset.
        const bool sameWidth = sourceWidth == width && !mirrorX;
        const uint32_t setColour = RgbOf(target.state.bkColor), clearColour = RgbOf(target.state.textColor);
        for (const RECT& clip : ClipRects(target)) {
            const RECT r = Intersect(area, clip);
            for (int y = r.top; y < r.bottom; ++y) {
                const int by = from ? sourceRowOf(y) + source->origin.y : 0;
                if (from && (by < 0 || by >= from->height)) continue;
                const BYTE* sourceRow = direct ? from->Row(by) : nullptr;
                BYTE* row = pixels.Row(y);
                for (int x = r.left; x < r.right; ++x) {
                    uint32_t s = 0;
                    if (from) {
                        const int bx = (sameWidth ? sourceLeft + (x - left) : sourceColumnOf(x)) + source->origin.x;
                        if (bx < 0 || bx >= from->width) continue;
                        if (direct) {
                            std::memcpy(&s, sourceRow + 4 * bx, 4);
                            s &= 0xFFFFFF;
                        } else {
                            s = from->Get(bx, by);
                            if (from->monochrome) s = s ? setColour : clearColour;
                        }
                    }
                    uint32_t d;
                    std::memcpy(&d, row + 4 * x, 4);
                    const uint32_t v = (fore == 0xCC ? s : ApplyRop3(fore, 0, s, d & 0xFFFFFF)) & 0xFFFFFF;
                    std::memcpy(row + 4 * x, &v, 4);
                }
            }
        }
        return TRUE;
    }
    for (const RECT& clip : ClipRects(target)) {
        const RECT r = Intersect(area, clip);
        for (int y = r.top; y < r.bottom; ++y) {
            const int sy = sourceRowOf(y);
            for (int x = r.left; x < r.right; ++x) {
                BYTE rop = fore;
                if (t.mask) {
                    const int mx = t.maskX + (x - left), my = t.maskY + (y - top);
                    const bool set =
                        mx >= 0 && my >= 0 && mx < t.mask->width && my < t.mask->height && t.mask->Get(mx, my);
                    rop = set ? fore : back;
                }
                uint32_t s = 0;
                if (source && RopUsesSource(rop)) {
                    const int sx = sourceColumnOf(x);
                    const int bx = sx + source->origin.x, by = sy + source->origin.y;
                    if (bx < 0 || by < 0 || bx >= source->bitmap->width || by >= source->bitmap->height) continue;
                    s = source->bitmap->Get(bx, by);
                    if (source->bitmap->monochrome && !pixels.monochrome)
                        s = RgbOf(s ? target.state.bkColor : target.state.textColor);
                    else if (pixels.monochrome && !source->bitmap->monochrome)
                        s = s == RgbOf(source->bkColor) ? 0xFFFFFF : 0;
                }
                uint32_t p = 0;
                if (usesPattern && RopUsesPattern(rop)) {
                    const std::optional<uint32_t> colour = paint.At(x - target.origin.x, y - target.origin.y);
                    if (!colour) continue;
                    p = pixels.monochrome ? ToMonochrome(*colour) : *colour;
                }
                pixels.Set(x, y, ApplyRop3(rop, p, s, pixels.Get(x, y)));
            }
        }
    }
    return TRUE;
}

// Device extents of a logical width and height at a logical point.
void DeviceBox(const DcState& state, int x, int y, int width, int height, int& dx, int& dy, int& dw, int& dh)
{
    const POINT a = ToDevice(state, x, y);
    const POINT b = ToDevice(state, x + width, y + height);
    dx = a.x;
    dy = a.y;
    dw = b.x - a.x;
    dh = b.y - a.y;
}

bool SourceOf(HDC handle, Source& source, const DcState*& state)
{
    Dc* dc = FindDc(handle);
    if (!dc || !HasPixels(*dc)) return false;
    source.bitmap = dc->surface.get();
    source.origin = dc->origin;
    source.bkColor = dc->state.bkColor;
    state = &dc->state;
    return true;
}

// The log's name of a transfer's source: " bitmap N" for a bitmap loaded from resource N, else
// nothing, so that a test can tell which picture was drawn where.
std::string SourceName(const Source& source)
{
    if (!source.bitmap || source.bitmap->resourceId == 0) return {};
    return " bitmap " + std::to_string(source.bitmap->resourceId);
}

char* Format(char* text, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
char* Format(char* text, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, size, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace

WINBASEAPI BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    GdiGuard guard(GdiLock());
    Dc* target = FindDc(dc);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (RopUsesSource(static_cast<BYTE>(rop >> 16))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Transfer t{};
    DeviceBox(target->state, x, y, width, height, t.x, t.y, t.width, t.height);
    if (target->recording)
        return RecordPatBlt(*target, RECT{t.x, t.y, t.x + t.width, t.y + t.height}, rop) ? TRUE : FALSE;
    char text[96];
    LogCall(*target, Format(text, sizeof text, "PatBlt %d %d %d %d %s", x, y, width, height, RopName(rop).c_str()));
    t.sourceWidth = t.width;
    t.sourceHeight = t.height;
    t.rop4 = rop;
    return Run(*target, nullptr, t);
}

namespace {

// The target of a transfer and, when the ROP reads one, its source; false (with the last error
// set) for an unknown target or a source the ROP needs but that is not a device context.
bool TransferEnds(HDC dc, HDC source, DWORD rop, Dc*& target, Source& from, const DcState*& sourceState)
{
    target = FindDc(dc);
    sourceState = nullptr;
    if (!target || (RopUsesSource(static_cast<BYTE>(rop >> 16)) && !SourceOf(source, from, sourceState))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

// A recording context keeps a transfer with a copy of the source pixels it reads (the source
// may change or go before the drawing is played); a transfer without a source is a fill.
BOOL RecordTransfer(Dc& target, const Source* source, const Transfer& t)
{
    const RECT box{t.x, t.y, t.x + t.width, t.y + t.height};
    if (!source) return RecordPatBlt(target, box, t.rop4) ? TRUE : FALSE;
    const int width = std::abs(t.sourceWidth), height = std::abs(t.sourceHeight);
    if (width == 0 || height == 0) return TRUE;
    if (!BitmapSizeAllowed(width, height, 32)) return FALSE;
    auto copy = std::make_shared<Bitmap>(width, height, 32, true);
    Dc holder;
    holder.surface = copy;
    holder.area = RECT{0, 0, width, height};
    holder.state.textColor = target.state.textColor;
    holder.state.bkColor = target.state.bkColor;
    Transfer read{};
    read.x = 0;
    read.y = 0;
    read.width = width;
    read.height = height;
    read.sourceX = std::min(t.sourceX, t.sourceX + t.sourceWidth);
    read.sourceY = std::min(t.sourceY, t.sourceY + t.sourceHeight);
    read.sourceWidth = width;
    read.sourceHeight = height;
    read.rop4 = SRCCOPY;
    Run(holder, source, read);
    return RecordPixels(target, box, std::move(copy), t.rop4) ? TRUE : FALSE;
}

// A transfer, and on an 8-bit display what the display makes of the pixels it wrote.
BOOL RunShown(Dc& target, const Source* source, const Transfer& t)
{
    const BOOL done = Run(target, source, t);
    if (done) {
        const int left = (t.width < 0 ? t.x + t.width : t.x) + target.origin.x;
        const int top = (t.height < 0 ? t.y + t.height : t.y) + target.origin.y;
        MapToDisplayPalette(target, RECT{left, top, left + std::abs(t.width), top + std::abs(t.height)});
    }
    return done;
}

}  // namespace

WINBASEAPI BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                           int sourceWidth, int sourceHeight, DWORD rop)
{
    GdiGuard guard(GdiLock());
    Dc* target = nullptr;
    Source from;
    const DcState* sourceState = nullptr;
    if (!TransferEnds(dc, source, rop, target, from, sourceState)) return FALSE;
    char text[128];
    LogCall(*target, Format(text, sizeof text, "StretchBlt %d %d %d %d %d %d %d %d %s", x, y, width, height, sourceX,
                            sourceY, sourceWidth, sourceHeight, RopName(rop).c_str()) +
                         SourceName(from));
    Transfer t{};
    DeviceBox(target->state, x, y, width, height, t.x, t.y, t.width, t.height);
    if (sourceState)
        DeviceBox(*sourceState, sourceX, sourceY, sourceWidth, sourceHeight, t.sourceX, t.sourceY, t.sourceWidth,
                  t.sourceHeight);
    else {
        t.sourceWidth = t.width;
        t.sourceHeight = t.height;
    }
    t.rop4 = rop;
    if (target->recording) return RecordTransfer(*target, sourceState ? &from : nullptr, t);
    return RunShown(*target, sourceState ? &from : nullptr, t);
}

WINBASEAPI BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    GdiGuard guard(GdiLock());
    Dc* target = nullptr;
    Source from;
    const DcState* sourceState = nullptr;
    if (!TransferEnds(dc, source, rop, target, from, sourceState)) return FALSE;
    char text[112];
    LogCall(*target, Format(text, sizeof text, "BitBlt %d %d %d %d %d %d %s", x, y, width, height, sourceX, sourceY,
                            RopName(rop).c_str()) +
                         SourceName(from));
    Transfer t{};
    DeviceBox(target->state, x, y, width, height, t.x, t.y, t.width, t.height);
    if (sourceState) {
        // The source keeps the target's extent in device pixels: a copy, not a stretch.
        const POINT origin = ToDevice(*sourceState, sourceX, sourceY);
        t.sourceX = origin.x;
        t.sourceY = origin.y;
    }
    t.sourceWidth = t.width;
    t.sourceHeight = t.height;
    t.rop4 = rop;
    if (target->recording) return RecordTransfer(*target, sourceState ? &from : nullptr, t);
    return RunShown(*target, sourceState ? &from : nullptr, t);
}

WINBASEAPI BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
                        int maskX, int maskY, DWORD rop4)
{
    GdiGuard guard(GdiLock());
    Dc* target = FindDc(dc);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Bitmap* maskBits = nullptr;
    if (mask) {
        std::shared_ptr<Bitmap>* found = FindBitmap(mask);
        if (!found || (*found)->bitCount != 1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        maskBits = found->get();
    }
    const BYTE fore = static_cast<BYTE>(rop4 >> 16), back = static_cast<BYTE>(rop4 >> 24);
    Source from;
    const DcState* sourceState = nullptr;
    if ((RopUsesSource(fore) || (mask && RopUsesSource(back))) && !SourceOf(source, from, sourceState)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    char text[128];
    LogCall(*target, Format(text, sizeof text, "MaskBlt %d %d %d %d %d %d %d %d 0x%08X", x, y, width, height, sourceX,
                            sourceY, maskX, maskY, rop4));
    Transfer t{};
    DeviceBox(target->state, x, y, width, height, t.x, t.y, t.width, t.height);
    if (sourceState) {
        const POINT origin = ToDevice(*sourceState, sourceX, sourceY);
        t.sourceX = origin.x;
        t.sourceY = origin.y;
    }
    t.sourceWidth = t.width;
    t.sourceHeight = t.height;
    t.mask = maskBits;
    t.maskX = maskX;
    t.maskY = maskY;
    // Without a mask only the foreground operation applies.
    t.rop4 = mask ? rop4 : (rop4 & 0x00FFFFFF);
    return RunShown(*target, sourceState ? &from : nullptr, t);
}

WINBASEAPI int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    GdiGuard guard(GdiLock());
    Dc* target = FindDc(dc);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::shared_ptr<Bitmap> dib = bits ? BitmapFromDib(info, bits, usage) : nullptr;
    if (!dib) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char text[128];
    LogCall(*target, Format(text, sizeof text, "StretchDIBits %d %d %d %d %d %d %d %d %s", x, y, width, height, sourceX,
                            sourceY, sourceWidth, sourceHeight, RopName(rop).c_str()));
    // Source coordinates of a bottom-up DIB count from its lowest row.
    Source from;
    from.bitmap = dib.get();
    Transfer t{};
    DeviceBox(target->state, x, y, width, height, t.x, t.y, t.width, t.height);
    t.sourceX = sourceX;
    t.sourceY = dib->topDown ? sourceY : dib->height - sourceY - sourceHeight;
    t.sourceWidth = sourceWidth;
    t.sourceHeight = sourceHeight;
    t.rop4 = rop;
    if (target->recording)
        return RecordTransfer(*target, RopUsesSource(static_cast<BYTE>(rop >> 16)) ? &from : nullptr, t) ? dib->height
                                                                                                         : 0;
    return RunShown(*target, &from, t) ? dib->height : 0;
}

WINBASEAPI int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                 UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    if (startScan != 0 || !info || lines != static_cast<UINT>(std::abs(info->bmiHeader.biHeight))) {
        LogNotImplemented("SetDIBitsToDevice in bands");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    return StretchDIBits(dc, x, y, static_cast<int>(width), static_cast<int>(height), sourceX, sourceY,
                         static_cast<int>(width), static_cast<int>(height), bits, info, usage, SRCCOPY);
}

WINBASEAPI COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    GdiGuard guard(GdiLock());
    Dc* target = FindDc(dc);
    if (!target || !HasPixels(*target)) return CLR_INVALID;
    const POINT p = ToDevice(target->state, x, y);
    if (target->recording) return RecordPixel(*target, p, color) ? color : CLR_INVALID;
    const int px = p.x + target->origin.x, py = p.y + target->origin.y;
    if (!Inside(ClipRects(*target), px, py)) return CLR_INVALID;
    Bitmap& pixels = *target->surface;
    pixels.Set(px, py, RgbOf(color));
    return ColorRefOf(pixels.Get(px, py));
}

WINBASEAPI COLORREF GetPixel(HDC dc, int x, int y)
{
    GdiGuard guard(GdiLock());
    Dc* target = FindDc(dc);
    if (!target || !HasPixels(*target)) return CLR_INVALID;
    const POINT p = ToDevice(target->state, x, y);
    const int px = p.x + target->origin.x, py = p.y + target->origin.y;
    if (!Inside(ClipRects(*target), px, py)) return CLR_INVALID;
    return ColorRefOf(target->surface->Get(px, py));
}
