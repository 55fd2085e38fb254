// Device contexts: the screen, memory and surface contexts, their saved states, attributes,
// mapping modes and clipping, and the drawing log kept beside a target's pixels.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "gdi32/gdi_objects.h"
#include "gdi32/printer_dc.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {

namespace {

// Names the stock objects a new context starts with; the other fields keep what DcState itself
// gives them. The objects are not counted as selected here, so the state has to reach the table
// through AddDc, which does the counting.
DcState DefaultState(HBITMAP bitmap)
{
    DcState state;
    state.pen = reinterpret_cast<HPEN>(StockObject(BLACK_PEN));
    state.brush = reinterpret_cast<HBRUSH>(StockObject(WHITE_BRUSH));
    state.font = reinterpret_cast<HFONT>(StockObject(SYSTEM_FONT));
    state.bitmap = bitmap;
    state.palette = reinterpret_cast<HPALETTE>(StockObject(DEFAULT_PALETTE));
    return state;
}

// Every state a context holds, current or saved, accounts for one selection of each object it
// names. Code that copies a state must therefore add 1, and code that drops one must take 1 away,
// or an object's count no longer matches its users. A handle that finds no object, such as the
// null bitmap of a surface context, is passed over.
void CountSelections(const DcState& state, int delta)
{
    for (HGDIOBJ handle : {reinterpret_cast<HGDIOBJ>(state.pen), reinterpret_cast<HGDIOBJ>(state.brush),
                           reinterpret_cast<HGDIOBJ>(state.font), reinterpret_cast<HGDIOBJ>(state.bitmap),
                           reinterpret_cast<HGDIOBJ>(state.palette)})
        if (Object* object = FindObject(handle)) object->selections += delta;
}

// Takes no lock itself: each caller already holds GdiLock. The matching count down is in DeleteDC.
HDC AddDc(Dc dc)
{
    // Has to come before `dc` is moved into the object, while its state is still there to read.
    CountSelections(dc.state, +1);
    Object object;
    object.type = dc.kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    object.value = std::move(dc);
    return reinterpret_cast<HDC>(AddObject(std::move(object)));
}

// Adds `dc`, which holds its surface or the maker of one, as a surface context drawing at `origin`
// within `clip`, in the default state.
HDC AddSurfaceDc(Dc dc, POINT origin, const RECT& clip)
{
    GdiGuard guard(GdiLock());
    dc.kind = DcKind::Surface;
    dc.origin = origin;
    dc.area = clip;
    dc.state = DefaultState(nullptr);
    return AddDc(std::move(dc));
}

}  // namespace

// `clip` is in surface pixels, while `origin` is the surface pixel where the context's own (0, 0)
// lands. With origin (10, 20), a clip rectangle starting at (0, 0) in the context starts at (10,
// 20) on the surface.
HDC CreateSurfaceDC(std::shared_ptr<PixelSurface> surface, POINT origin, const RECT& clip)
{
    if (!surface) return nullptr;
    Dc dc;
    dc.surface = std::move(surface);
    return AddSurfaceDc(std::move(dc), origin, clip);
}

// Puts off making the surface until HasPixels is first asked for it, so a context that is never
// drawn into costs no pixels.
HDC CreateSurfaceDC(std::function<std::shared_ptr<PixelSurface>()> makeSurface, POINT origin, const RECT& clip)
{
    if (!makeSurface) return nullptr;
    Dc dc;
    dc.surfaceToCome = std::move(makeSurface);
    return AddSurfaceDc(std::move(dc), origin, clip);
}

// The context starts without a surface, and ClipRects gives no rectangles for it while that is so.
HDC AddPrinterDc(std::shared_ptr<PrinterJob> job)
{
    GdiGuard guard(GdiLock());
    Dc dc;
    dc.kind = DcKind::Printer;
    dc.state = DefaultState(nullptr);
    dc.printer = std::move(job);
    return AddDc(std::move(dc));
}

// The selected clip needs no change here: it is kept in context pixels and ClipRects adds the
// origin at each use, so it moves along with the context. A context of another kind is refused,
// since only surface contexts have their area applied.
BOOL SetSurfaceDCArea(HDC handle, POINT origin, const RECT& clip)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc || dc->kind != DcKind::Surface) return FALSE;
    dc->origin = origin;
    dc->area = clip;
    return TRUE;
}

BOOL ReleaseSurfaceDC(HDC dc) { return DeleteDC(dc); }

// Makes a surface that is still to come, so a caller may be the one that brings it into being. A
// screen context gives null even when it already has pixels. The shared pointer keeps the surface
// alive for the caller after the lock is let go.
std::shared_ptr<PixelSurface> SurfaceOfDC(HDC handle)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc || dc->kind == DcKind::Screen) return nullptr;
    HasPixels(*dc);
    return dc->surface;
}

std::vector<std::string> TakeDrawingLog(PixelSurface& surface)
{
    GdiGuard guard(GdiLock());
    std::vector<std::string> taken;
    // Swapping with an empty vector hands over the entries and clears the log in one step, so the
    // next call returns only what was drawn in between.
    taken.swap(surface.log);
    return taken;
}

std::vector<std::string> TakeDrawingLog(HDC handle)
{
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc || !HasPixels(*dc)) return {};
    // This overload takes GdiLock again while it is held here, so the lock has to stay re-entrant
    // for its own thread.
    return TakeDrawingLog(*dc->surface);
}

namespace {

// The process-wide record of drawing calls into every surface and bitmap, while it is on.
struct DrawingRecord {
    bool on = false;
    // Has no upper limit, unlike a surface's own log: it grows until the calls are taken or
    // recording is switched.
    std::vector<std::string> calls;
};
DrawingRecord& Record()
{
    // Allocated once and never deleted, so it can still be used by code that runs while the
    // process's static objects are being destroyed.
    static DrawingRecord* record = new DrawingRecord;
    return *record;
}

}  // namespace

// Switching clears the calls in both directions, so they have to be taken with TakeRecordedDrawing
// before recording is turned off.
void RecordAllDrawing(bool on)
{
    GdiGuard guard(GdiLock());
    Record().on = on;
    Record().calls.clear();
}

// Leaves recording on, so calls can be collected in batches.
std::vector<std::string> TakeRecordedDrawing()
{
    GdiGuard guard(GdiLock());
    std::vector<std::string> taken;
    taken.swap(Record().calls);
    return taken;
}

// Answers whether the context can be drawn into, and gets it its pixels on the way if they were
// put off. Code that reads `dc.surface` of a screen or surface context should call this first,
// since the pointer may still be null.
bool HasPixels(Dc& dc)
{
    if (!dc.surface && dc.kind == DcKind::Screen) dc.surface = ScreenSurface();
    // The maker is taken out of the context before it runs, so it runs at most once, even if it
    // comes back to this same context. If it returns null, the context stays without pixels.
    if (!dc.surface && dc.surfaceToCome) dc.surface = std::exchange(dc.surfaceToCome, nullptr)();
    return dc.surface != nullptr;
}

void LogCall(Dc& dc, const std::string& entry)
{
    // Testing the switch first matters: only while recording is on does logging a call make a
    // surface that is still to come. Otherwise such a context stays without one and the entry is
    // dropped below.
    if (Record().on && HasPixels(dc)) Record().calls.push_back(entry);
    // The log is for looking at, not a recording of every pixel: it keeps the latest calls.
    constexpr size_t kMaxEntries = 4096;
    if (!dc.surface) return;
    auto& log = dc.surface->log;
    // Drops the older half at once, so the costly erase at the front happens once in 2048 calls:
    // 4096 entries become 2048, and the new one makes 2049.
    if (log.size() >= kMaxEntries) log.erase(log.begin(), log.begin() + kMaxEntries / 2);
    log.push_back(entry);
}

// Gives device pixels per logical unit: a window extent of 100 against a viewport extent of 50 is
// 0.5. The result is negative when the extents differ in sign, which mirrors the axis. A zero
// window extent counts as a scale of 1 rather than dividing by zero.
double ScaleX(const DcState& state)
{
    return state.windowExtent.cx == 0 ? 1.0 : static_cast<double>(state.viewportExtent.cx) / state.windowExtent.cx;
}

double ScaleY(const DcState& state)
{
    return state.windowExtent.cy == 0 ? 1.0 : static_cast<double>(state.viewportExtent.cy) / state.windowExtent.cy;
}

// The result is in context pixels; the origin of a surface context is not added here. With window
// origin 10, viewport origin 5 and a scale of 0.5, x = 30 becomes (30 - 10) * 0.5 + 5 = 15.
POINT ToDevice(const DcState& state, int x, int y)
{
    // One unit is one pixel in this mode, so the extents are ignored and the sum stays in whole
    // numbers.
    if (state.mapMode == MM_TEXT)
        return POINT{x - state.windowOrigin.x + state.viewportOrigin.x,
                     y - state.windowOrigin.y + state.viewportOrigin.y};
    return POINT{static_cast<LONG>(std::lround((x - state.windowOrigin.x) * ScaleX(state))) + state.viewportOrigin.x,
                 static_cast<LONG>(std::lround((y - state.windowOrigin.y) * ScaleY(state))) + state.viewportOrigin.y};
}

// Sorts the corners, because a mirrored axis swaps them: with a y scale of -1, top 0 and bottom 10
// map to 0 and -10, and come back as top -10 and bottom 0. Each edge is rounded by itself, so
// rectangles that share a logical edge also share the device edge.
RECT ToDeviceRect(const DcState& state, int left, int top, int right, int bottom)
{
    const POINT a = ToDevice(state, left, top);
    const POINT b = ToDevice(state, right, bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would come out inside out, for example left 10 and right 5.
    // Pulling right back to left gives an empty rectangle that IsEmpty recognises and that has no
    // negative width.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Gives the area that may be drawn on, in surface pixels: the target's bounds, cut to the area of
// a surface context, then to the selected clip. With origin (10, 20), a clip of {0, 0, 50, 50} on
// a 40 by 40 surface whose area covers it all gives {10, 20, 40, 40}. It never makes a surface, so
// call HasPixels first where one may be still to come.
std::vector<RECT> ClipRects(const Dc& dc)
{
    std::vector<RECT> rects;
    // A screen context not drawn into yet has the whole screen.
    const bool screen = dc.kind == DcKind::Screen;
    if (!dc.surface && !screen) return rects;
    RECT bounds{0, 0, screen ? kScreenWidth : dc.surface->width, screen ? kScreenHeight : dc.surface->height};
    if (dc.kind == DcKind::Surface) bounds = Intersect(bounds, dc.area);
    if (IsEmpty(bounds)) return rects;
    // No clip at all is different from a clip without rectangles: the first allows the whole
    // bounds, the second allows nothing.
    if (!dc.state.clip) {
        rects.push_back(bounds);
        return rects;
    }
    // Each rectangle is a copy, so shifting it leaves the stored clip in context pixels.
    for (RECT r : dc.state.clip->rects) {
        r.left += dc.origin.x;
        r.right += dc.origin.x;
        r.top += dc.origin.y;
        r.bottom += dc.origin.y;
        r = Intersect(r, bounds);
        if (!IsEmpty(r)) rects.push_back(r);
    }
    return rects;
}

// Right and bottom edges are outside, so a point on the border of two touching rectangles belongs
// to just one. The point must be in surface pixels, as ClipRects gives its rectangles.
bool Inside(const std::vector<RECT>& clip, int x, int y)
{
    for (const RECT& r : clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

// ---- The display's colour depth ----

namespace {

struct DisplayState {
    int bits = 32;
    std::array<PALETTEENTRY, 256> palette{};
};

// The twenty static colours of a palette display: ten at the start, ten at the end.
constexpr std::array<COLORREF, 20> kStaticColours = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

PALETTEENTRY EntryOf(COLORREF colour) { return {GetRValue(colour), GetGValue(colour), GetBValue(colour), 0}; }

// A fresh system palette: the static colours, black in the free entries.
void ResetSystemPalette(std::array<PALETTEENTRY, 256>& palette)
{
    palette.fill(PALETTEENTRY{});
    // Fills entries 0 to 9 and 246 to 255, which leaves 10 to 245 for RealizeOnDisplay to hand
    // out.
    for (size_t i = 0; i < 10; ++i) {
        palette[i] = EntryOf(kStaticColours[i]);
        palette[246 + i] = EntryOf(kStaticColours[10 + i]);
    }
}

// The palette is set up on first use, so the static colours are in place before anyone can read
// it. Like the drawing record, the state is never deleted.
DisplayState& Display()
{
    static DisplayState* state = [] {
        auto* made = new DisplayState;
        ResetSystemPalette(made->palette);
        return made;
    }();
    return *state;
}

// Leaves the flags out of the comparison, since entries from a program's palette may carry some
// while the system's entries have 0.
bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b)
{
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace

int DisplayBitsPerPixel() { return Display().bits; }

void SetDisplayBits(int bits)
{
    Display().bits = bits;
    // A change of depth, or setting the same one again, throws away the colours realized so far.
    ResetSystemPalette(Display().palette);
}

// Refers to the live table, not a copy: a later realization or change of depth alters what the
// caller sees through it.
const std::array<PALETTEENTRY, 256>& SystemPalette() { return Display().palette; }

// Starts from a fresh system palette each time, so the palette realized last replaces the earlier
// one's colours. The result is the number of entries in `palette`, not the number that found a
// place: 256 different colours, none of them static, fill 236 entries and still return 256.
UINT RealizeOnDisplay(const Palette& palette)
{
    std::array<PALETTEENTRY, 256>& system = Display().palette;
    ResetSystemPalette(system);
    size_t next = 10;
    for (const PALETTEENTRY& entry : palette.entries) {
        // Entry 246 is the first of the static colours at the end, which must not be overwritten.
        if (next >= 246) break;
        // A colour already present takes no further entry, whether it is static or a repeat within
        // the palette. Black is always found at entry 0, so it never uses up a free one.
        if (std::any_of(system.begin(), system.end(), [&](const PALETTEENTRY& e) { return SameColour(e, entry); }))
            continue;
        system[next++] = PALETTEENTRY{entry.peRed, entry.peGreen, entry.peBlue, 0};
    }
    return static_cast<UINT>(palette.entries.size());
}

// Makes 32-bit pixels look as they would on a palette display by replacing each with its nearest
// system colour. On a fresh palette, red 250 is 25 away from red 255 and 14884 away from red 128,
// so it becomes 255. `area` is in surface pixels, and the fourth byte of a pixel is left as it
// was.
void MapToDisplayPalette(Dc& dc, const RECT& area)
{
    if (DisplayBitsPerPixel() != 8 || (dc.kind != DcKind::Screen && dc.kind != DcKind::Surface) || !dc.surface) return;
    Bitmap& pixels = *dc.surface;
    // The loop below steps four bytes a pixel, so other layouts must not reach it.
    if (pixels.bitCount != 32 || pixels.monochrome) return;
    const std::array<PALETTEENTRY, 256>& system = SystemPalette();
    // Clip rectangles that overlap do no harm: a pixel already mapped is at distance 0 from its
    // own colour and stays the same.
    for (const RECT& clip : ClipRects(dc)) {
        const RECT r = Intersect(area, clip);
        // The bounds are checked against the bitmap itself as well, because ClipRects measures a
        // screen context by the screen constants and not by its surface.
        for (int y = std::max<LONG>(r.top, 0); y < r.bottom && y < pixels.height; ++y) {
            BYTE* row = pixels.Row(y);
            for (int x = std::max<LONG>(r.left, 0); x < r.right && x < pixels.width; ++x) {
                BYTE* p = row + 4 * x;  // blue, green, red
                // The starting value is above any possible distance, which is at most 3 * 255 *
                // 255 = 195075, so entry 0 is always accepted first.
                int best = 0, nearest = 1 << 30;
                for (int i = 0; i < 256; ++i) {
                    const int db = p[0] - system[i].peBlue, dg = p[1] - system[i].peGreen, dr = p[2] - system[i].peRed;
                    const int distance = db * db + dg * dg + dr * dr;
                    // Being strict, the test gives a tie to the lowest index, so black settles on
                    // entry 0 and not on a free entry that is also black.
                    if (distance < nearest) {
                        nearest = distance;
                        best = i;
                    }
                }
                p[0] = system[best].peBlue;
                p[1] = system[best].peGreen;
                p[2] = system[best].peRed;
            }
        }
    }
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Each rectangle of `a` less each rectangle of `b`: disjoint rectangles again.
std::vector<RECT> Subtract(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    std::vector<RECT> pieces = a;
    // Each cut is applied to what the cuts before it left over, so the order of `b` changes how
    // the result is divided but not the area it covers.
    for (const RECT& cut : b) {
        std::vector<RECT> next;
        for (const RECT& r : pieces) {
            const RECT overlap = Intersect(r, cut);
            if (IsEmpty(overlap)) {
                next.push_back(r);
                continue;
            }
            // The strips above and below take the full width, and those at the sides only the
            // height of the overlap, so no two pieces share a pixel. {0, 0, 10, 10} less {2, 2, 5,
            // 5} gives {0, 0, 10, 2}, {0, 5, 10, 10}, {0, 2, 2, 5} and {5, 2, 10, 5}.
            if (r.top < overlap.top) next.push_back(RECT{r.left, r.top, r.right, overlap.top});
            if (overlap.bottom < r.bottom) next.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
            if (r.left < overlap.left) next.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
            if (overlap.right < r.right) next.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
        }
        pieces = std::move(next);
    }
    return pieces;
}

// Two lists that are each free of overlaps give a list free of overlaps. Empty results are
// dropped, because RegionKind judges a region by its number of rectangles.
std::vector<RECT> IntersectAll(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    std::vector<RECT> result;
    for (const RECT& x : a)
        for (const RECT& y : b) {
            const RECT r = Intersect(x, y);
            if (!IsEmpty(r)) result.push_back(r);
        }
    return result;
}

// Counts rectangles and does not look at their shape, so two that together form one larger
// rectangle still count as COMPLEXREGION.
int RegionKind(const std::vector<RECT>& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The context's clip before a change: everything the target offers, in context pixels.
std::vector<RECT> CurrentClip(const Dc& dc)
{
    if (dc.state.clip) return dc.state.clip->rects;
    // With no clip set, a rectangle reaching about a million pixels each way stands for the whole
    // target, so the surface need not exist yet. ClipRects cuts it down to the real bounds when
    // the clip is used.
    return {RECT{-dc.origin.x - (1 << 20), -dc.origin.y - (1 << 20), (1 << 20), (1 << 20)}};
}

// Runs `function` on the context under the lock; `failed` (with ERROR_INVALID_HANDLE) for a
// handle that is no context.
template <typename Result, typename Function>
Result WithDc(HDC handle, Result failed, Function function)
{
    // The guard lasts until `function` has returned, so the context cannot be changed or removed
    // under the lock's protection meanwhile. When `function` itself reports failure, no last error
    // is set here.
    GdiGuard guard(GdiLock());
    Dc* dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failed;
    }
    return function(*dc);
}

}  // namespace

WINBASEAPI HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devMode)
{
    static const char16_t kDisplay[] = u"DISPLAY";
    bool display = driver != nullptr;
    // Compares eight characters, the terminating null included, ignoring the case of ASCII
    // letters: "display" matches and "DISPLAY1" does not. A shorter name stops the loop at its own
    // null, so nothing beyond its end is read.
    for (int i = 0; display && i < 8; ++i) {
        char16_t c = driver[i];
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != kDisplay[i]) display = false;
    }
    // Any other driver name, or none, asks for a printer. This happens before the lock is taken.
    if (!display) return CreatePrinterDc(device, devMode);
    GdiGuard guard(GdiLock());
    Dc dc;
    dc.kind = DcKind::Screen;  // its pixels come with its first drawing (HasPixels)
    dc.state = DefaultState(nullptr);
    return AddDc(std::move(dc));
}

WINBASEAPI HDC CreateCompatibleDC(HDC reference)
{
    GdiGuard guard(GdiLock());
    // The reference is only checked for being a context; nothing is copied from it, and null is
    // accepted.
    if (reference && !FindDc(reference)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HBITMAP one = reinterpret_cast<HBITMAP>(StockObject(-1));
    Dc dc;
    dc.kind = DcKind::Memory;
    // The surface and the bitmap in the state must name the same bitmap: drawing goes to the
    // surface, while the state is what SaveDC and RestoreDC carry.
    dc.surface = *FindBitmap(one);
    dc.state = DefaultState(one);
    return AddDc(std::move(dc));
}

WINBASEAPI BOOL DeleteDC(HDC handle)
{
    // A printer context ends its job and unloads its driver first, outside the lock.
    if (auto job = PrinterJobOf(handle)) ClosePrinterDc(handle, *job);
    GdiGuard guard(GdiLock());
    // The handle is looked up only now, under the lock, because closing the printer job ran
    // without it.
    Dc* dc = FindDc(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The objects selected (now and in saved states) are free to be deleted again.
    CountSelections(dc->state, -1);
    for (const DcState& saved : dc->saved) CountSelections(saved, -1);
    // Comes last, since the states counted down above are read from the entry this removes.
    RemoveObject(reinterpret_cast<HGDIOBJ>(handle));
    return TRUE;
}

WINBASEAPI int SaveDC(HDC handle)
{
    return WithDc(handle, 0, [](Dc& dc) -> int {
        // The saved copy holds its objects too, so they stay counted even if the program then
        // selects others in their place.
        CountSelections(dc.state, +1);
        dc.saved.push_back(dc.state);
        // The new depth doubles as the level to give RestoreDC. It is at least 1, so it cannot be
        // mistaken for the 0 of a failure.
        return static_cast<int>(dc.saved.size());
    });
}

WINBASEAPI BOOL RestoreDC(HDC handle, int level)
{
    return WithDc(handle, FALSE, [level](Dc& dc) -> BOOL {
        const int count = static_cast<int>(dc.saved.size());
        // Positive levels count from 1 at the oldest, negative ones back from the newest. With
        // three states saved, level 2 gives index 1 and level -1 gives index 2; level 0 gives -1
        // and is refused with nothing changed.
        const int index = level < 0 ? count + level : level - 1;
        if (index < 0 || index >= count) return FALSE;
        // Only the state being replaced gives up its counts. The restored one was counted when it
        // was saved, and that count passes to the current state, so adding 1 here would count it
        // twice.
        CountSelections(dc.state, -1);
        dc.state = dc.saved[static_cast<size_t>(index)];
        for (size_t i = static_cast<size_t>(index) + 1; i < dc.saved.size(); ++i) CountSelections(dc.saved[i], -1);
        // Removes the restored level along with the newer ones, so each saved state can be
        // restored once.
        dc.saved.resize(static_cast<size_t>(index));
        // A memory context draws on its selected bitmap, so the surface has to follow the bitmap
        // that came back with the state.
        if (dc.kind == DcKind::Memory) {
            if (std::shared_ptr<Bitmap>* bitmap = FindBitmap(dc.state.bitmap)) dc.surface = *bitmap;
        }
        return TRUE;
    });
}

WINBASEAPI int GetDeviceCaps(HDC handle, int index)
{
    return WithDc(handle, 0, [index](Dc& dc) -> int {
        if (dc.kind == DcKind::Printer) return PrinterDeviceCaps(*dc.printer, index);
        // A surface context answers its size from its surface, made for it if it has none yet.
        if (dc.kind == DcKind::Surface && (index == HORZRES || index == VERTRES || index == HORZSIZE ||
                                           index == VERTSIZE || index == PHYSICALWIDTH || index == PHYSICALHEIGHT))
            HasPixels(dc);
        // The screen's size also stands in for a context that has no surface.
        const int width = dc.kind == DcKind::Screen || !dc.surface ? kScreenWidth : dc.surface->width;
        const int height = dc.kind == DcKind::Screen || !dc.surface ? kScreenHeight : dc.surface->height;
        const bool display = dc.kind == DcKind::Screen || dc.kind == DcKind::Surface;
        // A memory context answers with the depth of its bitmap, the other kinds handled here with
        // that of the display.
        const int bits = dc.surface && dc.kind == DcKind::Memory ? dc.surface->bitCount : DisplayBitsPerPixel();
        const bool palette = display && bits == 8;
        switch (index) {
        case DRIVERVERSION: return 0x4000;
        case TECHNOLOGY: return DT_RASDISPLAY;
        case HORZRES: return width;
        case VERTRES: return height;
        // Millimetres are pixels * 25.4 / dots per inch, with both sides times ten to stay in
        // whole numbers; the fraction is cut off. At 96 dots per inch, 960 pixels give 960 * 254 /
        // 960 = 254.
        case HORZSIZE: return width * 254 / (kScreenDpi * 10);
        case VERTSIZE: return height * 254 / (kScreenDpi * 10);
        case BITSPIXEL: return bits;
        case PLANES: return 1;
        // A palette display counts only its static colours. Otherwise the depth decides: 1 bit
        // gives 2, 8 bits give 256, and anything deeper gives -1.
        case NUMCOLORS: return palette ? 20 : bits <= 8 ? (1 << bits) : -1;
        // RC_PALETTE, the 256 of SIZEPALETTE and the answers of GetSystemPaletteEntries rest on
        // the same condition and should change together.
        case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | (palette ? RC_PALETTE : 0);
        case LOGPIXELSX:
        case LOGPIXELSY: return kScreenDpi;
        case SIZEPALETTE: return palette ? 256 : 0;
        case PHYSICALWIDTH: return width;
        case PHYSICALHEIGHT: return height;
        default: return 0;
        }
    });
}

WINBASEAPI COLORREF SetTextColor(HDC dc, COLORREF color)
{
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID, so the previous
    // colour returned can be told from a failure. The other colour setters do the same.
    return WithDc(dc, CLR_INVALID, [color](Dc& d) { return std::exchange(d.state.textColor, color & 0xFFFFFF); });
}
WINBASEAPI COLORREF GetTextColor(HDC dc)
{
    return WithDc(dc, CLR_INVALID, [](Dc& d) { return d.state.textColor; });
}
WINBASEAPI COLORREF SetBkColor(HDC dc, COLORREF color)
{
    return WithDc(dc, CLR_INVALID, [color](Dc& d) { return std::exchange(d.state.bkColor, color & 0xFFFFFF); });
}
WINBASEAPI COLORREF GetBkColor(HDC dc)
{
    return WithDc(dc, CLR_INVALID, [](Dc& d) { return d.state.bkColor; });
}
WINBASEAPI int SetBkMode(HDC dc, int mode)
{
    // The mode is checked before the handle, so a bad mode returns 0 without setting a last error.
    // The setters for raster operation, stretch, fill and mapping modes work this way too.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDc(dc, 0, [mode](Dc& d) { return std::exchange(d.state.bkMode, mode); });
}
WINBASEAPI int GetBkMode(HDC dc)
{
    return WithDc(dc, 0, [](Dc& d) { return d.state.bkMode; });
}
WINBASEAPI UINT SetTextAlign(HDC dc, UINT align)
{
    // The flags are stored as given, without a check.
    return WithDc(dc, GDI_ERROR, [align](Dc& d) { return std::exchange(d.state.textAlign, align); });
}
WINBASEAPI UINT GetTextAlign(HDC dc)
{
    return WithDc(dc, GDI_ERROR, [](Dc& d) { return d.state.textAlign; });
}
WINBASEAPI int SetROP2(HDC dc, int rop2)
{
    // The binary raster operations run from R2_BLACK, 1, to R2_WHITE, 16, which leaves 0 free to
    // mean failure.
    if (rop2 < 1 || rop2 > 16) return 0;
    return WithDc(dc, 0, [rop2](Dc& d) { return std::exchange(d.state.rop2, rop2); });
}
WINBASEAPI int SetStretchBltMode(HDC dc, int mode)
{
    if (mode < 1 || mode > 4) return 0;
    return WithDc(dc, 0, [mode](Dc& d) { return std::exchange(d.state.stretchMode, mode); });
}
WINBASEAPI int SetPolyFillMode(HDC dc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return WithDc(dc, 0, [mode](Dc& d) { return std::exchange(d.state.fillMode, mode); });
}
WINBASEAPI BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (previous) *previous = d.state.brushOrigin;
        d.state.brushOrigin = POINT{x, y};
        return TRUE;
    });
}
WINBASEAPI COLORREF SetDCBrushColor(HDC dc, COLORREF color)
{
    return WithDc(dc, CLR_INVALID, [color](Dc& d) { return std::exchange(d.state.dcBrushColor, color & 0xFFFFFF); });
}
WINBASEAPI COLORREF SetDCPenColor(HDC dc, COLORREF color)
{
    return WithDc(dc, CLR_INVALID, [color](Dc& d) { return std::exchange(d.state.dcPenColor, color & 0xFFFFFF); });
}

// ---- Mapping ----
WINBASEAPI int SetMapMode(HDC dc, int mode)
{
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    return WithDc(dc, 0, [mode](Dc& d) {
        DcState& s = d.state;
        const int previous = s.mapMode;
        s.mapMode = mode;
        // Metric modes: window units per inch against the screen's pixels, y upwards.
        auto metric = [&](int unitsPerInch) {
            s.windowExtent = SIZE{unitsPerInch, unitsPerInch};
            // The negative height turns the y axis upwards: in MM_LOENGLISH, y = 100 is one inch
            // and maps to kScreenDpi pixels above the viewport origin.
            s.viewportExtent = SIZE{kScreenDpi, -kScreenDpi};
        };
        switch (mode) {
        case MM_TEXT:
            s.windowExtent = SIZE{1, 1};
            s.viewportExtent = SIZE{1, 1};
            break;
        case MM_LOMETRIC: metric(254); break;
        case MM_HIMETRIC: metric(2540); break;
        case MM_LOENGLISH: metric(100); break;
        case MM_HIENGLISH: metric(1000); break;
        case MM_TWIPS: metric(1440); break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            // Coming from a metric mode, the extents stay, so a program can start from that scale
            // and adjust it. Only a change from MM_TEXT begins again at one to one.
            if (previous == MM_TEXT) {
                s.windowExtent = SIZE{1, 1};
                s.viewportExtent = SIZE{1, 1};
            }
            break;
        }
        return previous;
    });
}
WINBASEAPI int GetMapMode(HDC dc)
{
    return WithDc(dc, 0, [](Dc& d) { return d.state.mapMode; });
}

namespace {

// The isotropic mode keeps one scale on both axes: the viewport extent shrinks on the axis that
// would scale more.
void FitIsotropic(DcState& s)
{
    // A window of 100 by 100 with a viewport of 200 by 50 has scales of 2 and 0.5; the smaller
    // wins and the viewport becomes 50 by 50. A zero window extent is left alone, as it would be
    // divided by below.
    if (s.mapMode != MM_ISOTROPIC || s.windowExtent.cx == 0 || s.windowExtent.cy == 0) return;
    const double sx = std::fabs(static_cast<double>(s.viewportExtent.cx) / s.windowExtent.cx);
    const double sy = std::fabs(static_cast<double>(s.viewportExtent.cy) / s.windowExtent.cy);
    if (sx < sy) {
        const LONG cy = static_cast<LONG>(std::lround(s.windowExtent.cy * sx));
        s.viewportExtent.cy = (s.viewportExtent.cy < 0) != (s.windowExtent.cy < 0) ? -std::labs(cy) : std::labs(cy);
    } else if (sy < sx) {
        const LONG cx = static_cast<LONG>(std::lround(s.windowExtent.cx * sy));
        s.viewportExtent.cx = (s.viewportExtent.cx < 0) != (s.windowExtent.cx < 0) ? -std::labs(cx) : std::labs(cx);
    }
}

}  // namespace

WINBASEAPI BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (previous) *previous = d.state.windowOrigin;
        d.state.windowOrigin = POINT{x, y};
        return TRUE;
    });
}
WINBASEAPI BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (previous) *previous = d.state.viewportOrigin;
        d.state.viewportOrigin = POINT{x, y};
        return TRUE;
    });
}
WINBASEAPI BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (previous) *previous = d.state.viewportOrigin;
        // The shift is in device pixels, whatever the mapping mode, and adds up over repeated
        // calls.
        d.state.viewportOrigin.x += x;
        d.state.viewportOrigin.y += y;
        return TRUE;
    });
}
WINBASEAPI BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) -> BOOL {
        // The old extent is written even when the call goes on to refuse or ignore the new one.
        if (previous) *previous = d.state.windowExtent;
        // Only the scalable modes take extents; the others keep theirs and succeed.
        if (d.state.mapMode != MM_ISOTROPIC && d.state.mapMode != MM_ANISOTROPIC) return TRUE;
        // A zero extent would leave no usable scale: ScaleX and ScaleY divide by the window
        // extent, and DPtoLP divides by the scale.
        if (x == 0 || y == 0) return FALSE;
        d.state.windowExtent = SIZE{x, y};
        // Fitting overwrites the viewport extent and the one asked for is not remembered, so in
        // MM_ISOTROPIC the window extent should be set before the viewport extent.
        FitIsotropic(d.state);
        return TRUE;
    });
}
WINBASEAPI BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous)
{
    return WithDc(dc, FALSE, [&](Dc& d) -> BOOL {
        if (previous) *previous = d.state.viewportExtent;
        if (d.state.mapMode != MM_ISOTROPIC && d.state.mapMode != MM_ANISOTROPIC) return TRUE;
        if (x == 0 || y == 0) return FALSE;
        d.state.viewportExtent = SIZE{x, y};
        FitIsotropic(d.state);
        return TRUE;
    });
}
WINBASEAPI BOOL GetWindowOrgEx(HDC dc, POINT* origin)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (origin) *origin = d.state.windowOrigin;
        return TRUE;
    });
}
WINBASEAPI BOOL GetWindowExtEx(HDC dc, SIZE* extent)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        // MM_TEXT reports one by one whatever is stored, in line with ToDevice, which ignores the
        // extents in that mode.
        if (extent) *extent = d.state.mapMode == MM_TEXT ? SIZE{1, 1} : d.state.windowExtent;
        return TRUE;
    });
}
WINBASEAPI BOOL GetViewportExtEx(HDC dc, SIZE* extent)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (extent) *extent = d.state.mapMode == MM_TEXT ? SIZE{1, 1} : d.state.viewportExtent;
        return TRUE;
    });
}
WINBASEAPI BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    return WithDc(dc, FALSE, [&](Dc& d) {
        if (origin) *origin = d.state.viewportOrigin;
        return TRUE;
    });
}
WINBASEAPI BOOL LPtoDP(HDC dc, POINT* points, int count)
{
    return WithDc(dc, FALSE, [&](Dc& d) -> BOOL {
        // A count of 0 succeeds even without an array; a null array is refused only when there are
        // points to convert.
        if (count < 0 || (count > 0 && !points)) return FALSE;
        for (int i = 0; i < count; ++i) points[i] = ToDevice(d.state, points[i].x, points[i].y);
        return TRUE;
    });
}
WINBASEAPI BOOL DPtoLP(HDC dc, POINT* points, int count)
{
    return WithDc(dc, FALSE, [&](Dc& d) -> BOOL {
        if (count < 0 || (count > 0 && !points)) return FALSE;
        const DcState& s = d.state;
        for (int i = 0; i < count; ++i) {
            // Undoes ToDevice step by step: with viewport origin 5, scale 0.5 and window origin
            // 10, x = 15 becomes (15 - 5) / 0.5 + 10 = 30. There is no short cut for MM_TEXT, so
            // that mode relies on the extents being one by one, as SetMapMode leaves them. Where
            // several logical units share a pixel, a round trip need not return the starting
            // value.
            points[i].x =
                static_cast<LONG>(std::lround((points[i].x - s.viewportOrigin.x) / ScaleX(s))) + s.windowOrigin.x;
            points[i].y =
                static_cast<LONG>(std::lround((points[i].y - s.viewportOrigin.y) / ScaleY(s))) + s.windowOrigin.y;
        }
        return TRUE;
    });
}

// ---- Clipping ----
WINBASEAPI int SelectClipRgn(HDC dc, HRGN region)
{
    GdiGuard guard(GdiLock());
    Dc* d = FindDc(dc);
    // Unlike the calls that go through WithDc, this one sets no last error for a bad handle.
    if (!d) return ERROR;
    if (!region) {
        // A null region removes the clip, which opens the whole target again. The answer is
        // SIMPLEREGION without a look at the target's size.
        d->state.clip.reset();
        return SIMPLEREGION;
    }
    const Region* r = FindAs<Region>(reinterpret_cast<HGDIOBJ>(region));
    if (!r) return ERROR;
    // The region is in device pixels; the context keeps its own copy.
    d->state.clip = *r;
    return RegionKind(r->rects);
}

WINBASEAPI int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return WithDc(dc, ERROR, [&](Dc& d) {
        const RECT r = ToDeviceRect(d.state, left, top, right, bottom);
        // Starts from the current clip, so repeated calls can only make it smaller; SelectClipRgn
        // is the way to widen it.
        Region clip{IntersectAll(CurrentClip(d), {r})};
        // Read before the move below empties `clip`. The kind describes the stored clip, not what
        // is visible: a rectangle wholly off the surface still counts as SIMPLEREGION.
        const int kind = RegionKind(clip.rects);
        d.state.clip = std::move(clip);
        return kind;
    });
}

WINBASEAPI int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    return WithDc(dc, ERROR, [&](Dc& d) {
        const RECT r = ToDeviceRect(d.state, left, top, right, bottom);
        // On a context without a clip this cuts a hole in the very large rectangle from
        // CurrentClip, so a first small rectangle usually leaves four pieces and the answer is
        // COMPLEXREGION.
        Region clip{Subtract(CurrentClip(d), {r})};
        const int kind = RegionKind(clip.rects);
        d.state.clip = std::move(clip);
        return kind;
    });
}

WINBASEAPI int GetClipBox(HDC dc, RECT* rect)
{
    return WithDc(dc, ERROR, [&](Dc& d) {
        if (d.kind == DcKind::Surface) HasPixels(d);  // the clip is cut to the surface
        const std::vector<RECT> rects = ClipRects(d);
        RECT box{0, 0, 0, 0};
        for (size_t i = 0; i < rects.size(); ++i) {
            const RECT& r = rects[i];
            // The first rectangle sets the box instead of being merged with the zeros: {10, 10,
            // 20, 20} alone would otherwise grow to {0, 0, 20, 20}.
            box = i == 0 ? r
                         : RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                                std::max(box.bottom, r.bottom)};
        }
        // Back to logical units of the context.
        POINT corners[2] = {{box.left - d.origin.x, box.top - d.origin.y},
                            {box.right - d.origin.x, box.bottom - d.origin.y}};
        const DcState& s = d.state;
        // With the context's origin already taken off, this is the same conversion as in DPtoLP.
        for (POINT& p : corners) {
            p.x = static_cast<LONG>(std::lround((p.x - s.viewportOrigin.x) / ScaleX(s))) + s.windowOrigin.x;
            p.y = static_cast<LONG>(std::lround((p.y - s.viewportOrigin.y) / ScaleY(s))) + s.windowOrigin.y;
        }
        // The corners are sorted again, because an upward y axis puts the device's top edge at the
        // larger logical y.
        if (rect)
            *rect = RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                         std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
        // Judges the rectangles after cutting to the target, so a clip wholly outside it gives
        // NULLREGION here.
        return RegionKind(rects);
    });
}

namespace platform {

void SetDisplayBitsPerPixel(int bits)
{
    gdi::GdiGuard guard(gdi::GdiLock());
    // Only two depths are supported: 8 gives a palette display, and every other value is taken as
    // 32.
    gdi::SetDisplayBits(bits == 8 ? 8 : 32);
}

}  // namespace platform

WINBASEAPI UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries)
{
    using namespace platform::gdi;
    GdiGuard guard(GdiLock());
    const Dc* context = FindDc(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Only a palette display has a system palette.
    if (DisplayBitsPerPixel() != 8 || (context->kind != DcKind::Screen && context->kind != DcKind::Surface)) return 0;
    const auto& system = SystemPalette();
    // Without a buffer the call only tells the size of the palette, 256, and ignores `start` and
    // `count`.
    if (!entries) return static_cast<UINT>(system.size());
    if (start >= system.size()) return 0;
    // `start` is known to be below the size here, so the subtraction cannot wrap. Asking for 20
    // entries from 250 copies the last 6 and returns 6.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(system.size()) - start);
    std::copy_n(system.begin() + start, copied, entries);
    return copied;
}
