// Face names to packaged fonts (fonts-liberation2 for the dialog and Latin faces,
// fonts-ipafont-gothic for the Japanese ones), logical fonts realised with their metrics, and
// glyphs rendered and cached through FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <cstdio>

#include "gdi32/font_faces.h"
#include "sandbox/sandbox.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform::gdi {

struct FaceFile {
    const char* path;
    BYTE charSet;
    BYTE pitchAndFamily;
};

namespace {

constexpr char kLiberation[] = "/usr/share/fonts/truetype/liberation2/";
constexpr char kIpa[] = "/usr/share/fonts/opentype/ipafont-gothic/";

// The files: regular, bold, italic, bold italic of each Latin family; the Japanese faces have one.
const FaceFile kSans[4] = {{"LiberationSans-Regular.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
                           {"LiberationSans-Bold.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
                           {"LiberationSans-Italic.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS},
                           {"LiberationSans-BoldItalic.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS}};
const FaceFile kSerif[4] = {{"LiberationSerif-Regular.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN},
                            {"LiberationSerif-Bold.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN},
                            {"LiberationSerif-Italic.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN},
                            {"LiberationSerif-BoldItalic.ttf", ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN}};
const FaceFile kMono[4] = {{"LiberationMono-Regular.ttf", ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
                           {"LiberationMono-Bold.ttf", ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
                           {"LiberationMono-Italic.ttf", ANSI_CHARSET, FIXED_PITCH | FF_MODERN},
                           {"LiberationMono-BoldItalic.ttf", ANSI_CHARSET, FIXED_PITCH | FF_MODERN}};
const FaceFile kGothic[4] = {{"ipag.ttf", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN},
                             {"ipag.ttf", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN},
                             {"ipag.ttf", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN},
                             {"ipag.ttf", SHIFTJIS_CHARSET, FIXED_PITCH | FF_MODERN}};
const FaceFile kPGothic[4] = {{"ipagp.ttf", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS},
                              {"ipagp.ttf", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS},
                              {"ipagp.ttf", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS},
                              {"ipagp.ttf", SHIFTJIS_CHARSET, VARIABLE_PITCH | FF_SWISS}};

struct FaceName {
    const char16_t* name;
    const FaceFile* family;
    bool enumerated;  // listed by EnumFontFamilies (aliases such as "MS Shell Dlg" are not)
};

// The Japanese names in their own script: "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐ明朝", "メイリオ".
constexpr FaceName kFaceNames[] = {
    {u"Arial", kSans, true},
    {u"Times New Roman", kSerif, true},
    {u"Courier New", kMono, true},
    {u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF", kGothic, true},
    {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", kPGothic, true},
    {u"MS UI Gothic", kPGothic, true},
    {u"\uFF2D\uFF33 \u660E\u671D", kGothic, true},
    {u"\uFF2D\uFF33 \uFF30\u660E\u671D", kPGothic, true},
    {u"\u30E1\u30A4\u30EA\u30AA", kPGothic, true},
    {u"MS Shell Dlg", kSans, false},
    {u"MS Shell Dlg 2", kSans, false},
    {u"MS Sans Serif", kSans, false},
    {u"Microsoft Sans Serif", kSans, false},
    {u"Tahoma", kSans, false},
    {u"Segoe UI", kSans, false},
    {u"System", kSans, false},
    {u"Helvetica", kSans, false},
    {u"Times", kSerif, false},
    {u"Courier", kMono, false},
    {u"MS Gothic", kGothic, false},
    {u"MS PGothic", kPGothic, false},
    {u"MS Mincho", kGothic, false},
    {u"MS PMincho", kPGothic, false},
    {u"Meiryo", kPGothic, false},
    {u"Meiryo UI", kPGothic, false},
};

// A face the program named, or the nearest by character set and family.
const FaceFile* FamilyOf(std::u16string_view name, BYTE charSet, BYTE pitchAndFamily)
{
    for (const FaceName& face : kFaceNames)
        if (wstr::EqualI(name, face.name)) return face.family;
    if (charSet == SHIFTJIS_CHARSET) return kPGothic;
    if ((pitchAndFamily & 0x03) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return kMono;
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return kSerif;
    return kSans;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// The FreeType face of a file, opened once a process from its path; null when the file is
// missing. FreeType reads the file's header and tables as they are asked for, not the whole
// file. Faces are found by their table entry first (every glyph and measure asks), then by path,
// which entries share.
FT_Face FaceOf(const FaceFile* file)
{
    static auto* byEntry = new std::map<const FaceFile*, FT_Face>;
    if (auto found = byEntry->find(file); found != byEntry->end()) return found->second;
    static auto* opened = new std::map<std::string, FT_Face>;
    const std::string path = std::string(file->charSet == SHIFTJIS_CHARSET ? kIpa : kLiberation) + file->path;
    auto found = opened->find(path);
    if (found != opened->end()) return (*byEntry)[file] = found->second;
    FT_Face& face = (*opened)[path];
    if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &face) != 0) face = nullptr;
    if (!face) std::fprintf(stderr, "winplat: gdi32: font file %s cannot be read\n", path.c_str());
    return (*byEntry)[file] = face;
}

// Sets a face's size only when it changes: FreeType runs a TrueType face's size program again at
// the next hinted glyph after every size request, even one of the size already set, which costs
// several times the glyph's own hinting. Faces live for the process, so the last size is kept per
// face.
bool SetSize(FT_Face face, double em)
{
    static auto* sizes = new std::map<FT_Face, FT_F26Dot6>;
    const auto size = static_cast<FT_F26Dot6>(std::lround(em * 64));
    if (auto found = sizes->find(face); found != sizes->end() && found->second == size) return true;
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) {
        sizes->erase(face);
        return false;
    }
    (*sizes)[face] = size;
    return true;
}

// The face and glyph index that draw a character: the font's own face, else the Japanese
// fallback for characters the Latin face lacks.
std::pair<FT_Face, FT_UInt> GlyphOf(const RealizedFont& font, char16_t character)
{
    FT_Face face = FaceOf(font.file);
    FT_UInt index = face ? FT_Get_Char_Index(face, character) : 0;
    if (index == 0 && font.fallback) {
        if (FT_Face other = FaceOf(font.fallback)) {
            if (FT_UInt alternative = FT_Get_Char_Index(other, character)) return {other, alternative};
        }
    }
    return {face, index};
}

}  // namespace

GlyphKey UprightGlyphKey(const RealizedFont& font, char16_t character)
{
    return GlyphKey{font.file, std::lround(font.em * 64), 0, false, character};
}

namespace {

bool RealizeLogicalFontOnce(const LOGFONTW& logical, double scale, RealizedFont& font)
{
    std::u16string name(wstr::View(logical.lfFaceName).substr(0, LF_FACESIZE - 1));
    if (!name.empty() && name[0] == u'@') name.erase(0, 1);
    const FaceFile* family = FamilyOf(name, logical.lfCharSet, logical.lfPitchAndFamily);
    const bool bold = logical.lfWeight >= 600;
    const bool italic = logical.lfItalic != 0;
    font.file = &family[(bold ? 1 : 0) + (italic ? 2 : 0)];
    font.fallback = family[0].charSet == SHIFTJIS_CHARSET ? nullptr : kPGothic;
    font.faceName = name;
    FT_Face face = FaceOf(font.file);
    if (!face) return false;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const double unitsPerEm = face->units_per_EM;
    const double winAscent = os2 ? os2->usWinAscent : face->ascender;
    const double winDescent = os2 ? os2->usWinDescent : -face->descender;
    // A negative height is the em, a positive one the cell (ascent + descent); 0 a default cell.
    const double height = std::fabs(logical.lfHeight * scale);
    if (logical.lfHeight < 0) font.em = height;
    else font.em = (logical.lfHeight == 0 ? 16.0 : height) * unitsPerEm / (winAscent + winDescent);
    if (font.em < 1) font.em = 1;
    const double pixels = font.em / unitsPerEm;
    font.ascent = static_cast<int>(std::lround(winAscent * pixels));
    font.descent = static_cast<int>(std::lround(winDescent * pixels));
    font.internalLeading = font.ascent + font.descent - static_cast<int>(std::lround(font.em));
    if (font.internalLeading < 0) font.internalLeading = 0;
    const double lineGap = face->height - (winAscent + winDescent);
    font.externalLeading = lineGap > 0 ? static_cast<int>(std::lround(lineGap * pixels)) : 0;
    font.averageWidth = static_cast<int>(std::lround((os2 ? os2->xAvgCharWidth : unitsPerEm / 2) * pixels));
    font.maximumWidth = static_cast<int>(std::lround(face->max_advance_width * pixels));
    font.weight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : logical.lfWeight;
    font.italic = italic;
    font.underline = logical.lfUnderline != 0;
    font.strikeOut = logical.lfStrikeOut != 0;
    font.monochrome = logical.lfQuality == NONANTIALIASED_QUALITY;
    font.escapement = logical.lfEscapement / 10.0;
    font.strokeWidth =
        std::max(1, static_cast<int>(std::lround((post ? post->underlineThickness : unitsPerEm / 20) * pixels)));
    font.underlinePosition =
        std::max(1, static_cast<int>(std::lround(-(post ? post->underlinePosition : -unitsPerEm / 10) * pixels)));
    font.strikeOutPosition = static_cast<int>(std::lround((os2 ? os2->yStrikeoutPosition : unitsPerEm / 4) * pixels));
    font.charSet = logical.lfCharSet == DEFAULT_CHARSET ? family[0].charSet : logical.lfCharSet;
    font.pitchAndFamily = family[0].pitchAndFamily;
    return true;
}

}  // namespace

bool DrawnByFallback(const RealizedFont& font, char16_t character)
{
    return font.fallback && GlyphOf(font, character).first != FaceOf(font.file);
}

std::u16string FallbackFaceName(const RealizedFont& font)
{
    for (const FaceName& face : kFaceNames)
        if (face.enumerated && face.family == font.fallback) return face.name;
    return {};
}

bool RealizeLogicalFont(const LOGFONTW& logical, double scale, RealizedFont& font)
{
    // Text is measured and drawn call by call with the same font selected: the last font realised
    // on this thread is kept with the logical font and scale it was made from.
    struct Last {
        LOGFONTW logical{};
        double scale = -1;
        bool realized = false;
        RealizedFont font;
    };
    thread_local Last last;
    if (last.scale != scale || std::memcmp(&last.logical, &logical, sizeof logical) != 0) {
        last.logical = logical;
        last.scale = scale;
        last.realized = RealizeLogicalFontOnce(logical, scale, last.font);
    }
    if (last.realized) font = last.font;
    return last.realized;
}

bool RealizeFont(const Dc& dc, RealizedFont& font)
{
    const Font* selected = FindAs<Font>(reinterpret_cast<HGDIOBJ>(dc.state.font));
    if (!selected) return false;
    return RealizeLogicalFont(selected->logical, std::fabs(ScaleY(dc.state)), font);
}

int CharAdvance(const RealizedFont& font, char16_t character)
{
    static std::map<GlyphKey, int>* advances = new std::map<GlyphKey, int>;
    const GlyphKey key = UprightGlyphKey(font, character);
    auto found = advances->find(key);
    if (found != advances->end()) return found->second;
    auto [face, index] = GlyphOf(font, character);
    int advance = 0;
    if (face && SetSize(face, font.em)) {
        FT_Set_Transform(face, nullptr, nullptr);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0)
            advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    (*advances)[key] = advance;
    return advance;
}

namespace {

// A glyph's box and side bearings, read from the face; nothing when it cannot be loaded.
std::optional<GlyphSpacing> MeasureSpacing(const RealizedFont& font, char16_t character)
{
    auto [face, index] = GlyphOf(font, character);
    if (!face || !SetSize(face, font.em)) return std::nullopt;
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return std::nullopt;
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    // Edges rounded outwards, so the box holds every pixel the glyph covers.
    const long left = metrics.horiBearingX >> 6;
    const long right = (metrics.horiBearingX + metrics.width + 63) >> 6;
    GlyphSpacing spacing;
    spacing.before = static_cast<int>(left);
    spacing.width = static_cast<int>(right - left);
    spacing.after = CharAdvance(font, character) - spacing.before - spacing.width;
    return spacing;
}

}  // namespace

bool CharSpacing(const RealizedFont& font, char16_t character, GlyphSpacing& spacing)
{
    // Kept per face, size and character, as the advances: text is measured glyph by glyph, again
    // and again.
    static std::map<GlyphKey, std::optional<GlyphSpacing>>* spacings =
        new std::map<GlyphKey, std::optional<GlyphSpacing>>;
    const GlyphKey key = UprightGlyphKey(font, character);
    auto found = spacings->find(key);
    if (found == spacings->end()) found = spacings->emplace(key, MeasureSpacing(font, character)).first;
    if (!found->second) return false;
    spacing = *found->second;
    return true;
}

const GlyphImage* RenderGlyph(const RealizedFont& font, char16_t character)
{
    static std::map<GlyphKey, GlyphImage>* glyphs = new std::map<GlyphKey, GlyphImage>;
    const long angle10 = std::lround(font.escapement * 10);
    const GlyphKey key{font.file, std::lround(font.em * 64), angle10, font.monochrome, character};
    auto found = glyphs->find(key);
    if (found != glyphs->end()) return &found->second;
    GlyphImage& image = (*glyphs)[key];
    auto [face, index] = GlyphOf(font, character);
    if (!face || !SetSize(face, font.em)) return &image;
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (angle10 % 3600 != 0) {
        const double radians = font.escapement * M_PI / 180.0;
        FT_Matrix turn{static_cast<FT_Fixed>(std::lround(std::cos(radians) * 65536)),
                       static_cast<FT_Fixed>(std::lround(-std::sin(radians) * 65536)),
                       static_cast<FT_Fixed>(std::lround(std::sin(radians) * 65536)),
                       static_cast<FT_Fixed>(std::lround(std::cos(radians) * 65536))};
        FT_Set_Transform(face, &turn, nullptr);
        flags |= FT_LOAD_NO_HINTING;
    } else {
        FT_Set_Transform(face, nullptr, nullptr);
    }
    if (font.monochrome) flags |= FT_LOAD_TARGET_MONO;
    const bool loaded =
        FT_Load_Glyph(face, index, flags) == 0 &&
        FT_Render_Glyph(face->glyph, font.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!loaded) return &image;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    image.left = face->glyph->bitmap_left;
    image.top = face->glyph->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.coverage.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < image.width; ++x) {
            const BYTE value =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
            image.coverage[static_cast<size_t>(y) * image.width + x] = value;
        }
    }
    return &image;
}

const std::vector<OutlineContour>* GlyphOutline(const RealizedFont& font, char16_t character)
{
    // Text drawn as outlines asks for each glyph twice (its size, then its data) and for the same
    // few glyphs again and again. The kept outlines are let go when they grow past a bound: sizes
    // and characters come from the documents.
    constexpr size_t kKeptMax = 4096;
    static auto* outlines = new std::map<GlyphKey, std::optional<std::vector<OutlineContour>>>;
    const GlyphKey key = UprightGlyphKey(font, character);
    if (auto found = outlines->find(key); found != outlines->end()) return found->second ? &*found->second : nullptr;
    if (outlines->size() >= kKeptMax) outlines->clear();
    std::optional<std::vector<OutlineContour>>& kept = (*outlines)[key];
    auto [face, index] = GlyphOf(font, character);
    if (!face || !SetSize(face, font.em)) return nullptr;
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    const FT_Outline& outline = face->glyph->outline;
    std::vector<OutlineContour>& contours = kept.emplace();
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        const int last = outline.contours[c];
        OutlineContour contour;
        for (int i = first; i <= last && i < outline.n_points; ++i) {
            // 26.6 pixels; cubic control points (not in TrueType faces) are taken as quadratic.
            contour.push_back({outline.points[i].x / 64.0, outline.points[i].y / 64.0, (outline.tags[i] & 1) != 0});
        }
        if (!contour.empty()) contours.push_back(std::move(contour));
        first = last + 1;
    }
    return &contours;
}

std::shared_ptr<const std::vector<uint8_t>> FaceImage(const RealizedFont& font)
{
    static auto* images = new std::map<const FaceFile*, std::shared_ptr<const std::vector<uint8_t>>>;
    auto found = images->find(font.file);
    if (found != images->end()) return found->second;
    const std::string path = std::string(font.file->charSet == SHIFTJIS_CHARSET ? kIpa : kLiberation) + font.file->path;
    std::shared_ptr<const std::vector<uint8_t>> image;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        std::vector<uint8_t> bytes;
        std::fseek(in, 0, SEEK_END);
        const long size = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
        if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size())
            image = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
        std::fclose(in);
    }
    (*images)[font.file] = image;
    return image;
}

bool FaceBox(const RealizedFont& font, RECT& box, UINT& unitsPerEm)
{
    FT_Face face = FaceOf(font.file);
    if (!face || face->units_per_EM == 0) return false;
    const double pixels = font.em / face->units_per_EM;
    box = RECT{static_cast<LONG>(std::lround(face->bbox.xMin * pixels)),
               static_cast<LONG>(std::lround(face->bbox.yMax * pixels)),
               static_cast<LONG>(std::lround(face->bbox.xMax * pixels)),
               static_cast<LONG>(std::lround(face->bbox.yMin * pixels))};
    unitsPerEm = face->units_per_EM;
    return true;
}

namespace {
std::mutex extraFamiliesLock;
std::vector<std::u16string> extraFamilies;  // SetExtraFontFamilies
}  // namespace

std::vector<EnumeratedFace> EnumeratedFaces()
{
    std::vector<EnumeratedFace> faces;
    for (const FaceName& face : kFaceNames)
        if (face.enumerated) faces.push_back({face.name, face.family[0].charSet, face.family[0].pitchAndFamily});
    std::lock_guard<std::mutex> guard(extraFamiliesLock);
    for (const std::u16string& name : extraFamilies) faces.push_back({name, kSans[0].charSet, kSans[0].pitchAndFamily});
    return faces;
}

bool FindEnumeratedFace(std::u16string_view name, EnumeratedFace& face)
{
    for (EnumeratedFace& listed : EnumeratedFaces()) {
        if (!wstr::EqualI(name, listed.name)) continue;
        face = std::move(listed);
        return true;
    }
    return false;
}

}  // namespace platform::gdi

namespace platform {

void SetExtraFontFamilies(std::vector<std::u16string> names)
{
    static const bool resetRegistered = [] {
        OnSandboxReset([] {
            std::lock_guard<std::mutex> guard(gdi::extraFamiliesLock);
            gdi::extraFamilies.clear();
        });
        return true;
    }();
    (void)resetRegistered;
    std::lock_guard<std::mutex> guard(gdi::extraFamiliesLock);
    gdi::extraFamilies = std::move(names);
}

}  // namespace platform
