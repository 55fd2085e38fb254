// Fonts of GDI inside the platform: face names mapped to the packaged TrueType files, a logical
// font realised at a context's scale with its metrics, and glyphs rendered through FreeType
// (anti-aliased coverage, or one bit for NONANTIALIASED_QUALITY), turned for an escapement.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gdi32/gdi_objects.h"

namespace platform::gdi {

// One face as offered: the names a program uses, the file, and what enumeration reports.
struct FaceFile;

// A logical font made concrete for one context: the face file and the size in device pixels.
struct RealizedFont {
    const FaceFile* file = nullptr;
    const FaceFile* fallback = nullptr;  // Japanese text in a Latin face comes from here
    std::u16string faceName;             // as the program asked, without a leading '@'
    double em = 0;                       // pixels per em
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maximumWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool monochrome = false;    // one-bit glyphs
    double escapement = 0;      // degrees, counter-clockwise
    int underlinePosition = 0;  // pixels below the baseline
    int strokeWidth = 1;        // of underline and strike-out
    int strikeOutPosition = 0;  // pixels above the baseline
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
};

// The selected font of `dc` at its scale; false when no face file can be read.
bool RealizeFont(const Dc& dc, RealizedFont& font);
bool RealizeLogicalFont(const LOGFONTW& logical, double scale, RealizedFont& font);

// The advance of a character in whole pixels, as the text's extent counts it.
int CharAdvance(const RealizedFont& font, char16_t character);

// A character's horizontal metrics in whole pixels: the space before the glyph's black box, the
// box's width and the space after it; the three add up to CharAdvance. False when the glyph
// cannot be loaded.
struct GlyphSpacing {
    int before = 0;
    int width = 0;
    int after = 0;
};
bool CharSpacing(const RealizedFont& font, char16_t character, GlyphSpacing& spacing);

// What a kept glyph answer is made for: the face, the size in 64ths of a pixel, the turn in
// tenths of a degree, one-bit rendering and the character.
struct GlyphKey {
    const FaceFile* file;
    long em64;
    long angle10;
    bool monochrome;
    char16_t character;
    bool operator<(const GlyphKey& o) const
    {
        return std::tie(file, em64, angle10, monochrome, character) <
               std::tie(o.file, o.em64, o.angle10, o.monochrome, o.character);
    }
};
// The key of a glyph of `font` upright and anti-aliased, as measures and outlines are kept.
GlyphKey UprightGlyphKey(const RealizedFont& font, char16_t character);

// A glyph's coverage: `width` x `height` values 0 to 255 (0 or 255 for one-bit glyphs), placed
// with its top-left pixel at (pen x + left, pen y - top), turned by the font's escapement.
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<BYTE> coverage;
};
const GlyphImage* RenderGlyph(const RealizedFont& font, char16_t character);

// A glyph's outline at the font's em size, unhinted, in pixels with y growing upward from the
// baseline origin: its contours as TrueType keeps them, each point on the curve or a quadratic
// control point. Null when the glyph cannot be loaded; a blank glyph gives no contours. Outlines
// are kept per face, size and character: the answer stays valid until the next call.
struct OutlinePoint {
    double x = 0;
    double y = 0;
    bool onCurve = true;
};
using OutlineContour = std::vector<OutlinePoint>;
const std::vector<OutlineContour>* GlyphOutline(const RealizedFont& font, char16_t character);
// The face's box over all its glyphs in pixels at the font's size (y growing upward, as the
// face's own box) and the face's units per em.
bool FaceBox(const RealizedFont& font, RECT& box, UINT& unitsPerEm);

// Whether the font's fallback face draws `character`: the font's own face lacks it and the
// fallback has it, as the screen draws such characters.
bool DrawnByFallback(const RealizedFont& font, char16_t character);
// The name enumeration lists the fallback face under; empty when the font has no fallback.
std::u16string FallbackFaceName(const RealizedFont& font);

// The bytes of the font file the font draws with (kept for the process); null when unreadable.
std::shared_ptr<const std::vector<uint8_t>> FaceImage(const RealizedFont& font);

// Face names offered by enumeration, with what describes them.
struct EnumeratedFace {
    std::u16string name;
    BYTE charSet;
    BYTE pitchAndFamily;
};
std::vector<EnumeratedFace> EnumeratedFaces();
// The face enumeration lists under `name` (letter case aside), as it lists it; false when
// enumeration lists no face of that name.
bool FindEnumeratedFace(std::u16string_view name, EnumeratedFace& face);

}  // namespace platform::gdi
