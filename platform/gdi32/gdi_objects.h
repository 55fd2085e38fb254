// GDI's objects inside the platform: bitmaps with their pixel formats, pens, brushes, fonts,
// regions and device contexts, kept in one handle table under one lock. The files of gdi32/ share
// them; nothing outside gdi32/ and the window manager's painting code uses this header.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <string>
#include <vector>

#include "gdi32/surface_dc.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"

namespace platform::gdi {

// One lock for all of GDI: every entry point takes it before it looks at a handle.
std::recursive_mutex& GdiLock();
using GdiGuard = std::lock_guard<std::recursive_mutex>;

// Writes "winplat: gdi32: <function> is not implemented" once per function.
void LogNotImplemented(const char* function);

// Pixels of 1, 4, 8, 16 (5-5-5), 24 or 32 bits per pixel, rows padded to 4 bytes. Colours read
// and written as 0x00RRGGBB; indexed formats map a written colour to the nearest table entry.
class Bitmap {
public:
    Bitmap(int width, int height, int bitCount, bool topDown, std::vector<RGBQUAD> colours = {});
    int width;
    int height;
    int bitCount;
    bool topDown;
    // A 1-bit device-dependent bitmap: its 0 bits stand for a context's text colour and its 1 bits
    // for the background colour when it is copied into colour (as monochrome bitmaps on Windows).
    bool monochrome = false;
    int stride;
    std::vector<RGBQUAD> colours;
    std::vector<BYTE> rows;
    std::vector<std::string> log;
    // The id of the module's bitmap resource it was loaded from (LoadBitmapW, LoadImageW by an
    // integer id); 0 for any other bitmap. Copies and transfers from it name it in their log.
    int resourceId = 0;

    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t rgb);
    BYTE* Row(int y) { return rows.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    const BYTE* Row(int y) const { return rows.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
    // The palette index a colour is written as (nearest entry by squared distance).
    BYTE NearestIndex(uint32_t rgb) const;
};

// False for a bitmap of no pixels or of more bytes than GDI makes (256 MiB).
bool BitmapSizeAllowed(int64_t width, int64_t height, int bitCount);
// Checks a DIB header (BI_RGB, 1, 4, 8, 16, 24 or 32 bits, DIB_RGB_COLORS) and reads its colour
// table; false for anything else.
bool ReadDibHeader(const BITMAPINFO* info, UINT usage, std::vector<RGBQUAD>& colours);
// A bitmap of the DIB's format holding a copy of `bits` (zeroes when null); null when refused.
// `bits` must hold the header's height of rows padded to 4 bytes.
std::shared_ptr<Bitmap> BitmapFromDib(const BITMAPINFO* info, const void* bits, UINT usage);

// 0x00RRGGBB <-> COLORREF (0x00BBGGRR).
constexpr uint32_t RgbOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ColorRefOf(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

struct Pen {
    UINT style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct Brush {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Bitmap> pattern;  // BS_PATTERN
};

struct Font {
    LOGFONTW logical{};
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
};

// A region as disjoint rectangles (device pixels).
struct Region {
    std::vector<RECT> rects;
};

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;    // memory contexts
    HPALETTE palette = nullptr;  // SelectPalette; null: the default palette
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int fillMode = ALTERNATE;
    POINT brushOrigin{0, 0};
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int mapMode = MM_TEXT;
    POINT windowOrigin{0, 0};
    SIZE windowExtent{1, 1};
    POINT viewportOrigin{0, 0};
    SIZE viewportExtent{1, 1};
    POINT current{0, 0};
    // The context's own clip in device pixels (relative to the context's origin); none: all.
    std::optional<Region> clip;
};

enum class DcKind { Screen, Memory, Surface, Printer };

// A printer context's job: its driver session, document and page state (gdi32/printer_dc.h).
struct PrinterJob;
// A recording context's drawing so far (gdi32/metafile.cpp).
struct Recording;

struct Dc {
    DcKind kind = DcKind::Memory;
    std::shared_ptr<Bitmap> surface;  // surface contexts; memory contexts: the selected bitmap
    POINT origin{0, 0};               // device (0, 0) in the target's pixels
    RECT area{0, 0, 0, 0};            // surface contexts: nothing outside, in the target's pixels
    // A surface context whose surface is not made yet: makes it (HasPixels).
    std::function<std::shared_ptr<Bitmap>()> surfaceToCome;
    DcState state;
    std::vector<DcState> saved;
    std::shared_ptr<PrinterJob> printer;   // printer contexts
    std::shared_ptr<Recording> recording;  // recording contexts: drawing is kept, not drawn
};

// An icon or cursor: an AND mask (monochrome) and the picture XOR-ed over it (32-bit), both of
// the icon's size.
struct Icon {
    std::shared_ptr<Bitmap> mask;
    std::shared_ptr<Bitmap> color;
    bool isIcon = true;
    POINT hotspot{0, 0};
    bool shared = false;  // the system's icons and those loaded shared: DestroyIcon leaves them
};
constexpr DWORD kObjectIcon = 0x100;  // not a GDI object type: icons belong to the window manager

struct Object {
    DWORD type = 0;
    bool stock = false;
    int selections = 0;  // how many contexts hold it selected
    std::variant<std::monostate, Pen, Brush, Font, std::shared_ptr<Bitmap>, Region, Dc, Icon, Palette> value;
};

// Icons (user32/paint_icon.cpp): a new icon handle, and the system icons and cursors by their
// IDI_ / IDC_ number (null for another number).
HICON AddIcon(Icon icon);
HICON SystemIcon(uintptr_t id, bool cursor);

HGDIOBJ AddObject(Object object);
Object* FindObject(HGDIOBJ handle);
void RemoveObject(HGDIOBJ handle);
template <typename T>
T* FindAs(HGDIOBJ handle)
{
    Object* object = FindObject(handle);
    return object ? std::get_if<T>(&object->value) : nullptr;
}
Dc* FindDc(HDC dc);
std::shared_ptr<Bitmap>* FindBitmap(HBITMAP bitmap);
HGDIOBJ StockObject(int index);
// The screen: one 32-bit surface every screen context draws into.
std::shared_ptr<Bitmap> ScreenSurface();
// True when `dc` has pixels to draw into or read. A screen context takes the screen's pixels at
// its first drawing: one opened only to ask about fonts or the device makes no screen.
bool HasPixels(Dc& dc);
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kScreenDpi = 96;

// ---- Recording contexts (gdi32/metafile.cpp) ----
// Each keeps a drawing call of a recording context with the context's pens, brush, font,
// colours and modes as they are at the call, in the context's device pixels; false (nothing
// kept) for a context that does not record.
enum class FigureKind { Line, Polyline, Polygon, Rectangle, Ellipse };
bool RecordFigure(Dc& dc, FigureKind kind, std::vector<POINT> devicePoints);
bool RecordPatBlt(Dc& dc, const RECT& deviceBox, DWORD rop);
bool RecordPixels(Dc& dc, const RECT& deviceBox, std::shared_ptr<Bitmap> pixels, DWORD rop);
bool RecordText(Dc& dc, POINT deviceAt, UINT options, const RECT* deviceRect, std::u16string text,
                std::vector<int> deviceDx);
bool RecordPixel(Dc& dc, POINT deviceAt, COLORREF color);

// Appends to the log of the bitmap `dc` draws into.
void LogCall(Dc& dc, const std::string& entry);

// ---- Mapping ----
// Logical -> device pixels (before the context's origin is added).
POINT ToDevice(const DcState& state, int x, int y);
// A logical length along x / y in device pixels (its sign kept).
double ScaleX(const DcState& state);
double ScaleY(const DcState& state);
RECT ToDeviceRect(const DcState& state, int left, int top, int right, int bottom);

// ---- The display's colour depth ----
// 32 bits per pixel (true colour) unless a test set 8 (platform::SetDisplayBitsPerPixel): a
// palette display, whose system palette holds the twenty static colours (the first and last ten
// entries) and, between them, the colours of the palette realised last.
int DisplayBitsPerPixel();
void SetDisplayBits(int bits);
// The system palette of an 8-bit display (256 entries).
const std::array<PALETTEENTRY, 256>& SystemPalette();
// Realising `palette` on an 8-bit display: its colours that the system palette lacks take the
// free entries (the colours realised before give way); the number of the palette's entries.
UINT RealizeOnDisplay(const Palette& palette);
// What an 8-bit display shows of the pixels of `area` (in `dc`'s target pixels, inside its clip)
// after a picture was copied there: each the nearest colour of the system palette. Nothing for a
// true-colour display or a context that does not draw on the display.
void MapToDisplayPalette(Dc& dc, const RECT& area);

// ---- Pixels of a context ----
// The target's pixels inside the context's clip: rectangles in the target's pixels.
std::vector<RECT> ClipRects(const Dc& dc);
bool Inside(const std::vector<RECT>& clip, int x, int y);
RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);

// The colour a brush paints at target pixel (x, y) (pattern and hatch aligned to the brush
// origin); nullopt where a transparent hatch or a null brush leaves the pixel alone.
struct BrushPaint {
    const Brush* brush = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    bool transparent = false;
    POINT origin{0, 0};
    std::optional<uint32_t> At(int x, int y) const;
};
BrushPaint SelectedBrush(const Dc& dc);
const Pen* SelectedPen(const Dc& dc, Pen& dcPenCopy);

// A raster operation (the third byte of a ROP3 code) on 0x00RRGGBB values.
uint32_t ApplyRop3(BYTE rop3, uint32_t pattern, uint32_t source, uint32_t target);
bool RopUsesSource(BYTE rop3);
bool RopUsesPattern(BYTE rop3);
// A pen mix (R2_*) of a pen colour over a target colour.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t target);
// Sets one target pixel of `dc` with the pen mix, when inside the clip.
void PlotPixel(Dc& dc, const std::vector<RECT>& clip, int x, int y, uint32_t rgb);
// Fills the target rectangle (target pixels) with the brush, cut to the clip, with a ROP3.
void FillWithBrush(Dc& dc, const RECT& rect, BYTE rop3);
// Converts a colour to what a 1-bit target holds: white (1) for the background colour, else black.
std::string RopName(DWORD rop);

}  // namespace platform::gdi
