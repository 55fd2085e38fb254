// Internal to the graphics engine stand-in: the engine-side state behind the handles and object
// records a driver receives (devices, palettes, surfaces, paths, clips, brushes, translations and
// transforms), and the constructors the harness and the tests use to make them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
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
    ULONG mode = PAL_RGB;                            // PAL_*
    std::vector<ULONG> entries;                      // PAL_INDEXED: red in bits 0-7, green 8-15, blue 16-23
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
    DHPDEV dhpdev = nullptr;                      // set once DrvEnablePDEV answered
};
// Makes a device from the driver's function table (DrvEnableDriver's answer).
HDEV CreateDevice(const DRVFN* table, ULONG count);
void DeleteDevice(HDEV device);
inline Device* FindDevice(HDEV handle) { return FindObjectAs<Device>(handle); }
PFN DeviceFunction(HDEV device, ULONG index);

// ---- Surfaces ----
struct Surface : EngineObject {
    SURFOBJ so{};                     // what EngLockSurface hands out
    std::unique_ptr<BYTE[]> ownBits;  // bits the engine allocated (none for device surfaces and user memory)
    FLONG hooks = 0;                  // drawing calls the driver hooked (EngAssociateSurface)
    bool banding = false;             // EngMarkBandingSurface
    int locks = 0;
};
inline Surface* FindSurface(HSURF handle) { return FindObjectAs<Surface>(handle); }
// The surface behind a SURFOBJ the engine handed out; nullptr for any other record.
Surface* SurfaceFromObject(const SURFOBJ* so);
// One pixel value of a bitmap surface's format at (x, y), which must lie inside it.
ULONG ReadPixel(const SURFOBJ& so, LONG x, LONG y);
void WritePixel(SURFOBJ& so, LONG x, LONG y, ULONG color);
// Bytes of one row of pixels of a format (BMF_1BPP .. BMF_32BPP), unpadded; 0 for other formats.
ULONG FormatRowBytes(ULONG format, LONG width);
// Copies a row of `columns` pixels of `bytesPerPixel` 3 or 4 bytes with the first and third byte
// of each exchanged (red-green-blue to blue-green-red); a 4-byte pixel's fourth byte becomes 0.
// Nothing beyond the two rows is read or written; they must not overlap.
void SwapRedAndBlue(const uint8_t* from, uint8_t* to, int columns, int bytesPerPixel);

// ---- Paths ----
struct PathRecord {
    FLONG flags;  // PD_*
    std::vector<POINTFIX> points;
};
struct Path {
    PATHOBJ po{};
    ULONG magic = 0;
    std::vector<PathRecord> records;
    size_t nextRecord = 0;    // enumeration cursor
    bool figureOpen = false;  // a subpath has been started and not ended
    bool haveStart = false;   // a MoveTo point waits for its first segment
    POINTFIX start{};         // that point, and the current point of the figure
};
Path* PathFromObject(PATHOBJ* po);

// ---- Clips ----
struct Clip {
    CLIPOBJ co{};
    ULONG magic = 0;
    std::vector<RECTL> rects;  // non-overlapping rectangles of the region
    RECTL regionBounds{};      // co.rclBounds as made; a driver that moves the bounds moves the region
    std::vector<RECTL> order;  // the rectangles in the enumeration direction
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
    ULONG logicalColor = 0xFFFFFFFF;  // red in bits 0-7 of a solid brush, as the application chose it
    SURFOBJ* target = nullptr;        // the surface drawn on: its device realizes the brush
    SURFOBJ* pattern = nullptr;
    SURFOBJ* mask = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
    std::vector<BYTE> realization;  // the driver's realization, pointed to by bo.pvRbrush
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

// ---- Fonts and strings ----
// A TrueType font file the engine knows by face name (see font_files.cpp), read whole.
// The bytes of a font file, read-only, kept alive by whoever owns them (a mapping of the file,
// or the image a document carries) for as long as the view is held.
class FontBytes {
public:
    FontBytes() = default;
    FontBytes(const BYTE* data, size_t size, std::shared_ptr<const void> owner)
        : data_(data), size_(size), owner_(std::move(owner))
    {}
    const BYTE* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const BYTE* data_ = nullptr;
    size_t size_ = 0;
    std::shared_ptr<const void> owner_;
};

struct FontFile {
    std::string faceName;  // the name documents use, reported as the family name
    BYTE charSet = 0;      // ANSI_CHARSET or SHIFTJIS_CHARSET
    BYTE familyClass = 0;  // FF_* bits of jWinPitchAndFamily
    FontBytes image;       // what FONTOBJ_pvTrueTypeFontFile hands out
};
// The file of a face name, shared by every realization; nullptr for an unknown name or a file
// that cannot be read.
std::shared_ptr<const FontFile> OpenFontFile(const std::string& faceName);
// The face the engine uses for a face name it does not know: the engine's face nearest to what
// the name says (bold, serif, fixed pitch, italic), a Japanese face for Japanese text; null only
// when no face at all can be read.
std::shared_ptr<const FontFile> SubstituteFontFile(const std::string& faceName, const std::u16string& text);
// A face the system lists as installed (enumeration offers it, and so the font dialogs) that the
// engine has no file of its own name for: the engine's file nearest to the face's character set
// and pitch and family, reported under the installed family's name as the system would report
// it. One file object per family for the process, so that realizations of the family are shared.
std::shared_ptr<const FontFile> InstalledFaceFile(const std::string& family, BYTE charSet, BYTE pitchAndFamily);
// A font file a document carries: a Western sans-serif font under the face name.
std::shared_ptr<const FontFile> DocumentFontFile(const std::string& faceName,
                                                 std::shared_ptr<const std::vector<uint8_t>> image);

// One realization of a font at a size: the FONTOBJ, its metrics and transform, and the glyphs
// rendered so far (bits and outlines, kept until the font goes).
struct FontGlyph {
    GLYPHDATA data{};
    std::vector<BYTE> bits;   // GLYPHBITS of FO_GLYPHBITS
    PATHOBJ* path = nullptr;  // outline of FO_PATHOBJ
};
struct FontFace;  // the rasterizer's face (font_glyphs.cpp)
struct Font {
    FONTOBJ fo{};
    ULONG magic = 0;
    std::shared_ptr<const FontFile> file;
    std::vector<BYTE> metrics;     // IFIMETRICS with its names
    std::unique_ptr<Xform> xform;  // notional (font units) to device pixels
    double emPixels = 0;
    double angle = 0;  // degrees the baseline turns counter-clockwise on the page
    std::unique_ptr<FontFace> face;
    std::map<std::pair<HGLYPH, ULONG>, FontGlyph> glyphs;  // by glyph handle and FO_* mode
    std::unordered_map<HGLYPH, LONG> advances;             // hinted advances found so far (26.6 pixels)
    ~Font();
};
// Realizes a font with an em of `emPixels` device pixels at `dpi`, its baseline turned by `angle`
// degrees counter-clockwise; nullptr when the rasterizer refuses the file. Glyph handles are the
// font's glyph indexes.
std::unique_ptr<Font> MakeFont(std::shared_ptr<const FontFile> file, double emPixels, LONG dpi, double angle = 0);
// Realizes a printer-resident font from the metrics the driver gave for its face (1-based): no
// file and no glyphs, only metrics and transform.
std::unique_ptr<Font> MakeDeviceFont(const IFIMETRICS* metrics, ULONG face, double emPixels, LONG dpi,
                                     double angle = 0);
Font* FontFromObject(FONTOBJ* fo);
// The glyph of a handle in a mode (FO_GLYPHBITS or FO_PATHOBJ), rendered on first use; nullptr
// when the rasterizer cannot load it.
FontGlyph* FontGlyphOf(Font& font, HGLYPH glyph, ULONG mode);
// Glyph index of a character, and its advance in 26.6 device pixels.
HGLYPH FontGlyphIndex(Font& font, char16_t character);
LONG FontAdvance(Font& font, HGLYPH glyph);

// The fonts a driver session realized for its document, by face, size and transform.
struct RealizedFonts {
    struct Key {
        const void* source;  // the FontFile realized
        double emPixels;
        LONG dpi;
        double angle;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::unique_ptr<Font>> fonts;
    // The files of the images a document carries, by image: one FontFile (one iFile) per image.
    std::map<std::pair<const void*, std::string>,
             std::pair<std::shared_ptr<const std::vector<uint8_t>>, std::shared_ptr<const FontFile>>>
        carried;
};

// A string laid out in a font along the baseline from `origin` (device pixels).
struct String {
    STROBJ so{};
    ULONG magic = 0;
    std::u16string text;
    std::vector<GLYPHPOS> positions;
    DWORD codePage = 0;
    bool enumerated = false;  // STROBJ_bEnum handed out the glyphs since STROBJ_vEnumStart
    ~String();
};
std::unique_ptr<String> MakeString(Font& font, const std::u16string& text, POINTL origin);
String* StringFromObject(STROBJ* so);

}  // namespace platform::engine
