// What the window manager needs of GDI: a pixel surface per window (32 bits, 0x00RRGGBB, rows
// top-down) and device contexts that draw into part of it with their own origin and clip
// (GetDC, BeginPaint, WM_PRINTCLIENT). Also the log of drawing calls a surface keeps beside its
// pixels, and a PNG of a surface. Window rectangles and invalidation stay with the window manager.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "win/gdi32.h"

namespace platform::gdi {

class Bitmap;
// A window's pixels. The same object as a 32-bit top-down bitmap; it lives as long as the last
// pointer to it and the last context drawing into it.
using PixelSurface = Bitmap;

// A surface of `width` x `height` pixels (at least 1 x 1) filled with `fill`.
std::shared_ptr<PixelSurface> MakePixelSurface(int width, int height, COLORREF fill = RGB(255, 255, 255));
// Changes the size, keeping the pixels that still fit and filling new ones with `fill`.
void ResizePixelSurface(PixelSurface& surface, int width, int height, COLORREF fill = RGB(255, 255, 255));
int SurfaceWidth(const PixelSurface& surface);
int SurfaceHeight(const PixelSurface& surface);
// 0x00RRGGBB; 0 outside the surface.
COLORREF SurfacePixel(const PixelSurface& surface, int x, int y);
// A copy of all pixels as 0x00RRGGBB values, rows top-down.
std::vector<uint32_t> SurfacePixels(const PixelSurface& surface);

// A device context over `surface`: logical (0, 0) of MM_TEXT lands on `origin` (surface pixels),
// and nothing is drawn outside `clip` (surface pixels, cut to the surface). The context starts
// with the default state (stock pen, brush and font, black text on white, opaque background);
// free it with DeleteDC (or ReleaseSurfaceDC).
HDC CreateSurfaceDC(std::shared_ptr<PixelSurface> surface, POINT origin, const RECT& clip);
// The same over a surface made only when the context first draws, reads pixels or answers its
// size: `makeSurface` is called then, once (null from it leaves the context without pixels, and
// its drawing fails). A context taken only to measure text never makes one.
HDC CreateSurfaceDC(std::function<std::shared_ptr<PixelSurface>()> makeSurface, POINT origin, const RECT& clip);
// Moves an existing surface context to another origin and clip (a window moved or a paint
// rectangle). FALSE for a context that is not a surface context.
BOOL SetSurfaceDCArea(HDC dc, POINT origin, const RECT& clip);
BOOL ReleaseSurfaceDC(HDC dc);
// The surface a context draws into (a surface context's surface, or the bitmap selected into a
// memory context); null for another context.
std::shared_ptr<PixelSurface> SurfaceOfDC(HDC dc);

// The drawing calls made into a surface or bitmap since the last take, oldest first: the
// call's name and its arguments as the caller gave them, such as "BitBlt 10 10 32 32 0 0 SRCAND";
// a copy from a bitmap loaded from a module's resource ends with its id ("... SRCAND bitmap 301").
std::vector<std::string> TakeDrawingLog(PixelSurface& surface);
// The log of the surface or bitmap that `dc` draws into.
std::vector<std::string> TakeDrawingLog(HDC dc);

// Records the drawing calls into every surface and bitmap, also those deleted afterwards (a
// picture composed in a memory bitmap and copied once), from now on; off stops and clears it.
// The entries are those of the logs above, in the order of the calls.
void RecordAllDrawing(bool on);
std::vector<std::string> TakeRecordedDrawing();

// Writes the surface (or the part `area` of it, cut to the surface) as an 8-bit RGB PNG file.
// False when the file cannot be written or the area is empty.
bool WriteSurfacePng(const PixelSurface& surface, const std::string& path, const RECT* area = nullptr);

}  // namespace platform::gdi
