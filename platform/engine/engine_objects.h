// Internal to the graphics engine stand-in: the engine-side state behind the handles and object
// records a driver receives (devices, palettes, surfaces, paths, clips, brushes, translations and
// transforms), and the constructors the harness and the tests use to make them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "win/winddi.h"

namespace platform::engine {

// An entry point that is declared but not built yet says so on stderr; the caller then fails.
void LogNotImplemented(const char* function);

// ---- Handles (surfaces, palettes, devices) ----
class EngineObject {
public:
    virtual ~EngineObject() = default;
};
// Registers an object and returns its handle value (never 0); handles are never reused, so a
// stale handle is refused rather than reaching another object.
uintptr_t AddObject(std::unique_ptr<EngineObject> object);
EngineObject* FindObject(uintptr_t handle);
template <typename T>
T* FindObjectAs(uintptr_t handle)
{
    return dynamic_cast<T*>(FindObject(handle));
}
template <typename T, typename Handle>
T* FindObjectAs(Handle handle)
{
    return FindObjectAs<T>(reinterpret_cast<uintptr_t>(handle));
}
// Destroys the object; false when the handle was not open.
bool RemoveObject(uintptr_t handle);

// ---- Palettes ----
// How colours are made of red, green and blue; what a palette handle stands for.
struct PaletteFormat {
    ULONG mode = PAL_RGB;         // PAL_*
    std::vector<ULONG> entries;   // PAL_INDEXED: red in bits 0-7, green 8-15, blue 16-23
    ULONG redMask = 0, greenMask = 0, blueMask = 0;  // PAL_BITFIELDS
};
struct Palette : EngineObject, PaletteFormat {};
struct Rgb {
    BYTE red, green, blue;
};
// A colour as the palette's device colour (the nearest entry for an indexed palette), and back
// (an index beyond an indexed palette gives black).
ULONG PaletteColorFromRgb(const PaletteFormat& palette, Rgb color);
Rgb PaletteColorToRgb(const PaletteFormat& palette, ULONG color);
inline Palette* FindPalette(HPALETTE handle) { return FindObjectAs<Palette>(handle); }

// ---- Devices: the engine's record of an enabled driver and its PDEV ----
constexpr ULONG kDdiIndexCount = 128;  // INDEX numbers the engine keeps; higher ones are ignored
struct Device : EngineObject {
    std::array<PFN, kDdiIndexCount> functions{};  // by INDEX; null where the driver offers none
    DHPDEV dhpdev = nullptr;                       // set once DrvEnablePDEV answered
};
// Makes a device from the driver's function table (DrvEnableDriver's answer).
HDEV CreateDevice(const DRVFN* table, ULONG count);
void DeleteDevice(HDEV device);
inline Device* FindDevice(HDEV handle) { return FindObjectAs<Device>(handle); }
PFN DeviceFunction(HDEV device, ULONG index);

// ---- Surfaces ----
struct Surface : EngineObject {
    SURFOBJ so{};                // what EngLockSurface hands out
    std::vector<BYTE> ownBits;   // bits the engine allocated (empty for device surfaces and user memory)
    FLONG hooks = 0;             // drawing calls the driver hooked (EngAssociateSurface)
    bool banding = false;        // EngMarkBandingSurface
    int locks = 0;
};
inline Surface* FindSurface(HSURF handle) { return FindObjectAs<Surface>(handle); }
// The surface behind a SURFOBJ the engine handed out; nullptr for any other record.
Surface* SurfaceFromObject(const SURFOBJ* so);
// Bytes of one row of pixels of a format (BMF_1BPP .. BMF_32BPP), unpadded; 0 for other formats.
ULONG FormatRowBytes(ULONG format, LONG width);

// ---- Paths ----
struct PathRecord {
    FLONG flags;                  // PD_*
    std::vector<POINTFIX> points;
};
struct Path {
    PATHOBJ po{};
    ULONG magic = 0;
    std::vector<PathRecord> records;
    size_t nextRecord = 0;        // enumeration cursor
    bool figureOpen = false;      // a subpath has been started and not ended
    bool haveStart = false;       // a MoveTo point waits for its first segment
    POINTFIX start{};             // that point, and the current point of the figure
};
Path* PathFromObject(PATHOBJ* po);

// ---- Clips ----
struct Clip {
    CLIPOBJ co{};
    ULONG magic = 0;
    std::vector<RECTL> rects;     // non-overlapping rectangles of the region
    std::vector<RECTL> order;     // the rectangles in the enumeration direction
    size_t nextRect = 0;
};
// A clip object for the union of `rects` within `surfaceBounds`. Without `clipped` the clip is
// trivial (the whole surface). `uniq` identifies the region (0 for none).
std::unique_ptr<Clip> MakeClip(const std::vector<RECTL>& rects, const RECTL& surfaceBounds, bool clipped, ULONG uniq);
Clip* ClipFromObject(CLIPOBJ* co);
// The union of rectangles as non-overlapping rectangles in bands from top to bottom.
std::vector<RECTL> NormalizeRegion(const std::vector<RECTL>& rects);

// ---- Brushes ----
struct Brush {
    BRUSHOBJ bo{};
    ULONG magic = 0;
    ULONG logicalColor = 0xFFFFFFFF;   // red in bits 0-7 of a solid brush, as the application chose it
    SURFOBJ* target = nullptr;         // the surface drawn on: its device realizes the brush
    SURFOBJ* pattern = nullptr;
    SURFOBJ* mask = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
    std::vector<BYTE> realization;     // the driver's realization, pointed to by bo.pvRbrush
};
std::unique_ptr<Brush> MakeSolidBrush(ULONG deviceColor, Rgb logical);
std::unique_ptr<Brush> MakePatternBrush(SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch);
Brush* BrushFromObject(BRUSHOBJ* bo);

// ---- Colour translations ----
struct Xlate {
    XLATEOBJ xo{};
    ULONG magic = 0;
    PaletteFormat source;
    PaletteFormat destination;
    std::vector<ULONG> table;
};
// Translation from `source` colours to `destination` colours. An indexed source translates
// through a table; no source means colours pass unchanged.
std::unique_ptr<Xlate> MakeXlate(const PaletteFormat* source, const PaletteFormat& destination);
Xlate* XlateFromObject(XLATEOBJ* xo);

// ---- Transforms ----
struct Xform {
    XFORMOBJ xo{};
    ULONG magic = 0;
    XFORML matrix{};
};
std::unique_ptr<Xform> MakeXform(const XFORML& matrix);
Xform* XformFromObject(XFORMOBJ* xo);

}  // namespace platform::engine
