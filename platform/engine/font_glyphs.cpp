// Font realizations through FreeType: the face at a pixel size, the font's IFIMETRICS from its
// own tables, glyph bitmaps (1 bit per pixel) and outlines as paths, and strings laid out with
// the hinted advances. The DDI services over these objects are in font.cpp.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "engine/engine_objects.h"
#include "win/wstr.h"

namespace platform::engine {

// Owns one FT_Face. FT_Done_Face is a FreeType call like the others, so an instance has to be
// destroyed while FreeTypeLock is held; MakeFont and the Font destructor both see to that.
struct FontFace {
    FT_Face face = nullptr;
    ~FontFace()
    {
        // The face is still null when FT_New_Memory_Face failed, and then there is nothing to
        // release.
        if (face) FT_Done_Face(face);
    }
};

namespace {

// Both values spell their tag with the lowest byte first: 0x46 is 'F', 0x4F is 'O', and so on.
// They are a second test, made after the address was found among the live objects.
constexpr ULONG kFontMagic = 0x544E4F46;    // "FONT"
constexpr ULONG kStringMagic = 0x52545353;  // "SSTR"

// The fonts and strings alive now. A driver may hand back any FONTOBJ or STROBJ pointer; only
// those found here are read beyond their DDI record.
struct LiveObjects {
    std::mutex mutex;
    std::set<const void*> objects;
    void Add(const void* object)
    {
        std::lock_guard<std::mutex> lock(mutex);
        objects.insert(object);
    }
    void Remove(const void* object)
    {
        std::lock_guard<std::mutex> lock(mutex);
        objects.erase(object);
    }
    // Compares addresses and does not look behind the pointer, so it can be asked about a pointer
    // to freed or foreign memory.
    bool Contains(const void* object)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return objects.count(object) != 0;
    }
};
LiveObjects& LiveFonts()
{
    static LiveObjects live;
    return live;
}
LiveObjects& LiveStrings()
{
    static LiveObjects live;
    return live;
}

// One FreeType library for the process; faces are made and used under the lock.
std::mutex& FreeTypeLock()
{
    static std::mutex mutex;
    return mutex;
}

FT_Library FreeType()
{
    // Initialized once, by the first caller. A failed start leaves null for the rest of the
    // process, which is why MakeFont tests the result before using it.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// 26.6 fixed point (FreeType) to 28.4 (the engine's FIX).
FIX FixFrom26Dot6(FT_Pos value) { return static_cast<FIX>(value / 4); }

// Appends a name with its terminator and records where it begins. The vector starts with the
// IFIMETRICS record itself, so its size before the append is the offset from the record's start.
// "IPAGothic" has 9 characters and takes 20 bytes, terminator included.
void AppendName(std::vector<BYTE>& metrics, LONG& offsetField, const std::u16string& name)
{
    offsetField = static_cast<LONG>(metrics.size());
    const BYTE* bytes = reinterpret_cast<const BYTE*>(name.c_str());
    metrics.insert(metrics.end(), bytes, bytes + (name.size() + 1) * sizeof(char16_t));
}

// Turns each byte into one UTF-16 unit, which is right for ASCII alone. The family name may hold
// other characters and goes through wstr::FromUtf8 instead.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// IFIMETRICS from the font's own 'OS/2', 'hhea' and 'post' values, as FreeType reads them.
std::vector<BYTE> BuildMetrics(const FontFile& file, FT_Face face, LONG dpi)
{
    // Filled as a local and copied into the vector at the end, because appending the names can
    // move the vector's storage and would leave a pointer into it dangling.
    IFIMETRICS ifi{};
    // FT_Get_Sfnt_Table answers null for a table the font lacks, so the values below fall back to
    // the face's general ones or to a fixed default. The tables belong to the face and are not
    // freed here.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    ifi.jWinCharSet = file.charSet;
    // The low two bits hold the pitch, 1 for fixed and 2 for variable, and the high four the
    // family: a fixed-width FF_MODERN face gives 0x30 | 1 = 0x31.
    ifi.jWinPitchAndFamily = static_cast<BYTE>(file.familyClass | (FT_IS_FIXED_WIDTH(face) ? 1 : 2));
    ifi.usWinWeight = os2 ? os2->usWeightClass : 400;
    ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
                 FM_INFO_RIGHT_HANDED;
    // The 'OS/2' selection bits are the engine's: italic 0x01, bold 0x20, regular 0x40.
    ifi.fsSelection =
        os2 ? static_cast<USHORT>(os2->fsSelection & (FM_SEL_ITALIC | FM_SEL_BOLD | FM_SEL_REGULAR)) : FM_SEL_REGULAR;
    ifi.fsType = os2 ? os2->fsType : 0;
    ifi.fwdUnitsPerEm = static_cast<SHORT>(face->units_per_EM);
    ifi.fwdLowestPPEm = 1;
    ifi.fwdWinAscender = static_cast<SHORT>(os2 ? os2->usWinAscent : face->ascender);
    // The Windows descent counts downwards as a positive number, while FreeType's descender is
    // negative below the baseline, hence the sign change. The Mac descender below keeps the
    // negative sign.
    ifi.fwdWinDescender = static_cast<SHORT>(os2 ? os2->usWinDescent : -face->descender);
    ifi.fwdMacAscender = static_cast<SHORT>(hhea ? hhea->Ascender : face->ascender);
    ifi.fwdMacDescender = static_cast<SHORT>(hhea ? hhea->Descender : face->descender);
    ifi.fwdMacLineGap = static_cast<SHORT>(hhea ? hhea->Line_Gap : 0);
    // Without an 'OS/2' table these fields keep the zeros ifi was initialized with.
    if (os2) {
        ifi.fwdTypoAscender = os2->sTypoAscender;
        ifi.fwdTypoDescender = os2->sTypoDescender;
        ifi.fwdTypoLineGap = os2->sTypoLineGap;
        ifi.fwdAveCharWidth = os2->xAvgCharWidth;
        ifi.fwdCapHeight = os2->sCapHeight;
        ifi.fwdXHeight = os2->sxHeight;
        ifi.fwdSubscriptXSize = os2->ySubscriptXSize;
        ifi.fwdSubscriptYSize = os2->ySubscriptYSize;
        ifi.fwdSubscriptXOffset = os2->ySubscriptXOffset;
        ifi.fwdSubscriptYOffset = os2->ySubscriptYOffset;
        ifi.fwdSuperscriptXSize = os2->ySuperscriptXSize;
        ifi.fwdSuperscriptYSize = os2->ySuperscriptYSize;
        ifi.fwdSuperscriptXOffset = os2->ySuperscriptXOffset;
        ifi.fwdSuperscriptYOffset = os2->ySuperscriptYOffset;
        ifi.fwdStrikeoutSize = os2->yStrikeoutSize;
        ifi.fwdStrikeoutPosition = os2->yStrikeoutPosition;
        std::memcpy(ifi.achVendId, os2->achVendID, 4);
        std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
    }
    ifi.fwdMaxCharInc = static_cast<SHORT>(face->max_advance_width);
    ifi.fwdUnderscoreSize = static_cast<SHORT>(face->underline_thickness);
    ifi.fwdUnderscorePosition = static_cast<SHORT>(face->underline_position);
    ifi.chFirstChar = 0x20;
    ifi.chLastChar = 0xFF;
    ifi.chDefaultChar = 0x1F;
    ifi.chBreakChar = 0x20;
    FT_UInt index = 0;
    // Walks the character map in ascending order; FreeType sets index to 0 at its end, or at once
    // when the map is empty. Codes above 0xFFFF do not fit a WCHAR and are passed over, so last
    // ends as the highest code that does.
    const FT_ULong first = FT_Get_First_Char(face, &index);
    FT_ULong last = first;
    for (FT_ULong code = first; index != 0; code = FT_Get_Next_Char(face, code, &index))
        if (code <= 0xFFFF) last = code;
    ifi.wcFirstChar = static_cast<WCHAR>(first);
    ifi.wcLastChar = static_cast<WCHAR>(last);
    ifi.wcDefaultChar = 0x1F;  // maps to no glyph: the font's missing-glyph outline
    ifi.wcBreakChar = 0x20;
    // These vectors and the font box are in the font's own space, where y grows upwards: the caret
    // points to (0, 1), and the top of the box is yMax.
    ifi.ptlBaseline = {1, 0};
    ifi.ptlAspect = {dpi, dpi};
    ifi.ptlCaret = {0, 1};
    ifi.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                      static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};

    // Room for the fixed record comes first, so that the offsets AppendName takes from the
    // vector's size need no correction.
    std::vector<BYTE> metrics(sizeof(IFIMETRICS));
    const std::u16string family = wstr::FromUtf8(file.faceName);  // a Japanese family too
    const std::u16string style = Widen(face->style_name ? face->style_name : "Regular");
    LONG familyAt, styleAt, faceAt, uniqueAt;
    AppendName(metrics, familyAt, family);
    AppendName(metrics, faceAt, family);
    AppendName(metrics, uniqueAt, family + u" " + style);
    AppendName(metrics, styleAt, style);
    // Pads the record to a multiple of four bytes, so 230 bytes become 232. cjThis is taken
    // afterwards and therefore covers the names and the padding.
    metrics.resize((metrics.size() + 3) & ~size_t(3));
    ifi.cjThis = static_cast<ULONG>(metrics.size());
    ifi.dpwszFamilyName = familyAt;
    ifi.dpwszStyleName = styleAt;
    ifi.dpwszFaceName = faceAt;
    ifi.dpwszUniqueName = uniqueAt;
    // Has to come last, as the total size and the name offsets are known only after the names are
    // in place.
    std::memcpy(metrics.data(), &ifi, sizeof ifi);
    return metrics;
}

// FreeType outline callbacks: contours become closed figures of lines and cubic Béziers, in 28.4
// device coordinates relative to the glyph origin, y downwards.
struct OutlineSink {
    // The sink does not own the path. It keeps current in FreeType's 26.6 units, before
    // conversion, because ConicTo computes from it. Point negates y: (128, 64) in 26.6, y upwards,
    // becomes (32, -16) in 28.4, y downwards.
    PATHOBJ* path;
    bool open = false;
    FT_Vector current{};
    POINTFIX Point(const FT_Vector* v) const { return {FixFrom26Dot6(v->x), -FixFrom26Dot6(v->y)}; }
};

// FreeType announces a new contour but not the end of one, so the previous figure is closed here
// and the last one in OutlinePath. The callbacks return 0 because any other value would stop the
// decomposition.
int MoveTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->open) PATHOBJ_bCloseFigure(sink->path);
    PATHOBJ_bMoveTo(sink->path, sink->Point(to));
    sink->open = true;
    sink->current = *to;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    POINTFIX point = sink->Point(to);
    PATHOBJ_bPolyLineTo(sink->path, &point, 1);
    sink->current = *to;
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    POINTFIX points[3] = {sink->Point(control1), sink->Point(control2), sink->Point(to)};
    PATHOBJ_bPolyBezierTo(sink->path, points, 3);
    sink->current = *to;
    return 0;
}

// A quadratic segment as the cubic with the same curve: controls 2/3 of the way to the control.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    // This refers to the sink's current point, which CubicTo overwrites, so both controls are
    // computed before that call. Along one axis, from 0 by way of 30 to 60 gives c1 = 20 and c2 =
    // 60 - 20 = 40.
    const FT_Vector& from = sink->current;
    FT_Vector c1{from.x + 2 * (control->x - from.x) / 3, from.y + 2 * (control->y - from.y) / 3};
    FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
    return CubicTo(&c1, &c2, to, user);
}

// Returns a new path that the caller must delete; FontGlyphOf stores it in the glyph cache and the
// Font destructor deletes it. An outline without contours, such as a space, yields a path with no
// figure, since open stays false.
PATHOBJ* OutlinePath(FT_Outline& outline)
{
    static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    OutlineSink sink{EngCreatePath()};
    FT_Outline_Decompose(&outline, &funcs, &sink);
    if (sink.open) PATHOBJ_bCloseFigure(sink.path);
    return sink.path;
}

// GLYPHBITS of a rendered monochrome bitmap: origin, size, rows of whole bytes.
std::vector<BYTE> GlyphBits(const FT_GlyphSlot slot)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    // A bitmap 9 pixels wide needs 2 bytes a row. FreeType's pitch may be larger than that, so the
    // rows are copied one by one and packed. An empty glyph still gets one byte of bits after the
    // header.
    const size_t rowBytes = (bitmap.width + 7) / 8;
    std::vector<BYTE> bits(offsetof(GLYPHBITS, aj) + std::max<size_t>(1, rowBytes * bitmap.rows), 0);
    auto* glyphBits = reinterpret_cast<GLYPHBITS*>(bits.data());
    // bitmap_top counts upwards from the baseline and the origin is given downwards, so a glyph
    // reaching 10 pixels above the baseline has y = -10.
    glyphBits->ptlOrigin = {slot->bitmap_left, -slot->bitmap_top};
    glyphBits->sizlBitmap = {static_cast<LONG>(bitmap.width), static_cast<LONG>(bitmap.rows)};
    for (unsigned row = 0; row < bitmap.rows; ++row)
        std::memcpy(glyphBits->aj + row * rowBytes, bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch,
                    rowBytes);
    return bits;
}

}  // namespace

Font::~Font()
{
    // Taken off the list before anything is torn down, so that FontFromObject stops accepting this
    // address first.
    LiveFonts().Remove(this);
    for (auto& [key, glyph] : glyphs)
        if (glyph.path) EngDeletePath(glyph.path);
    // The face is released here and not left to the member destructors, which run after this body,
    // when the lock is already given up. It also goes before the file member whose image it reads.
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    face.reset();
}

namespace {

// Realization numbers, unique in the process.
ULONG NextUniq()
{
    static std::atomic<ULONG> next{1};
    return next++;
}

// Notional units (y downward, as on the page) to device pixels, turned counter-clockwise.
std::unique_ptr<Xform> FontXform(double emPixels, double unitsPerEm, double angle)
{
    // With an em of 100 pixels and 2048 units the scale is about 0.0488. At 90 degrees the matrix
    // takes the point (2048, 0) to (0, -100), which is up the page because y grows downwards.
    const double scale = emPixels / unitsPerEm;
    if (angle == 0) return MakeXform(XFORML{FLOATL(scale), 0, 0, FLOATL(scale), 0, 0});
    const double radians = angle * std::acos(-1.0) / 180.0;
    const FLOATL c = static_cast<FLOATL>(scale * std::cos(radians)), s = static_cast<FLOATL>(scale * std::sin(radians));
    return MakeXform(XFORML{c, -s, s, c, 0, 0});
}

}  // namespace

// Realizes a font file at a size and angle, or returns null when the size is out of range or
// FreeType cannot use the file. The metrics stay in design units; the size enters through the
// face, the transform and cxMax.
std::unique_ptr<Font> MakeFont(std::shared_ptr<const FontFile> file, double emPixels, LONG dpi, double angle)
{
    // Written as a negated comparison so that a NaN size is refused too. The accepted range is 1
    // to 10000 pixels.
    if (!file || !(emPixels >= 1) || emPixels > 10000) return nullptr;
    // Declared before the face, so that on an early return the face is destroyed first, still
    // under the lock.
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    auto face = std::make_unique<FontFace>();
    // FreeType reads from this memory for as long as the face lives and does not copy it. The font
    // keeps the file in its file member for that reason.
    if (!FreeType() || FT_New_Memory_Face(FreeType(), file->image.data(), static_cast<FT_Long>(file->image.size()), 0,
                                          &face->face) != 0)
        return nullptr;
    // At 72 dpi one point is one pixel, so the size in 1/64 points is the em in pixels times 64:
    // 12.5 pixels give 800. A width of 0 means the same as the height.
    if (!FT_IS_SFNT(face->face) || FT_Set_Char_Size(face->face, 0, std::lround(emPixels * 64), 72, 72) != 0)
        return nullptr;
    auto font = std::make_unique<Font>();
    font->magic = kFontMagic;
    font->file = file;
    font->emPixels = emPixels;
    font->metrics = BuildMetrics(*file, face->face, dpi);
    font->xform = FontXform(emPixels, face->face->units_per_EM, angle);
    font->angle = angle;
    // The local pointer is null from here on, so later lines go through font->face.
    font->face = std::move(face);
    font->fo.iUniq = NextUniq();
    font->fo.flFontType = FO_TYPE_TRUETYPE | (file->charSet == SHIFTJIS_CHARSET ? FO_DBCS_FONT : 0);
    // Realizations of one FontFile share these two numbers, taken from its address, whereas iUniq
    // differs with every realization.
    font->fo.iTTUniq = reinterpret_cast<ULONG_PTR>(file.get());
    font->fo.iFile = reinterpret_cast<ULONG_PTR>(file.get());
    font->fo.sizLogResPpi = {dpi, dpi};
    // The widest advance scaled to pixels: 100 pixels per em and a maximum of 4096 units in an em
    // of 2048 give 200.
    font->fo.cxMax = static_cast<ULONG>(
        std::lround(emPixels * font->face->face->max_advance_width / font->face->face->units_per_EM));
    LiveFonts().Add(font.get());
    return font;
}

// Realizes a font that the printer draws. It has no FreeType face, so the glyph functions below
// answer null or 0 for it. The whole metrics record is copied, including the names that lie behind
// its fixed part.
std::unique_ptr<Font> MakeDeviceFont(const IFIMETRICS* metrics, ULONG face, double emPixels, LONG dpi, double angle)
{
    // The copy below relies on cjThis covering the fixed fields, and the scale and cxMax divide by
    // fwdUnitsPerEm, so it has to be positive.
    if (!metrics || metrics->cjThis < sizeof(IFIMETRICS) || metrics->fwdUnitsPerEm <= 0 || !(emPixels >= 1) ||
        emPixels > 10000)
        return nullptr;
    auto font = std::make_unique<Font>();
    font->magic = kFontMagic;
    font->emPixels = emPixels;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(metrics);
    font->metrics.assign(bytes, bytes + metrics->cjThis);
    font->xform = FontXform(emPixels, metrics->fwdUnitsPerEm, angle);
    font->angle = angle;
    font->fo.iUniq = NextUniq();
    font->fo.iFace = face;
    font->fo.flFontType = FO_TYPE_DEVICE;
    font->fo.sizLogResPpi = {dpi, dpi};
    font->fo.cxMax = static_cast<ULONG>(std::lround(emPixels * metrics->fwdMaxCharInc / metrics->fwdUnitsPerEm));
    LiveFonts().Add(font.get());
    return font;
}

Font* FontFromObject(FONTOBJ* fo)
{
    // The cast takes the FONTOBJ to be at the start of its Font. The live list is asked before
    // magic is read, since reading through an unknown pointer could fault.
    auto* font = reinterpret_cast<Font*>(fo);
    return font && LiveFonts().Contains(font) && font->magic == kFontMagic ? font : nullptr;
}

// Returns the glyph as bits or as a path, from the font's cache when this glyph was made in this
// mode before. The result belongs to the font; null means a device font, a glyph number out of
// range or a FreeType failure.
FontGlyph* FontGlyphOf(Font& font, HGLYPH glyph, ULONG mode)
{
    if (!font.face) return nullptr;  // a device font: the printer draws its glyphs
    const auto key = std::make_pair(glyph, mode);
    if (auto found = font.glyphs.find(key); found != font.glyphs.end()) return &found->second;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FT_Face face = font.face->face;
    // Bitmaps are hinted for one bit per pixel, while outlines are left unhinted. Both ignore
    // strikes embedded in the font, so they come from the same contours.
    const FT_Int32 flags =
        mode == FO_GLYPHBITS ? FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO : FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;
    if (glyph >= static_cast<HGLYPH>(face->num_glyphs) || FT_Load_Glyph(face, glyph, flags) != 0) return nullptr;
    FontGlyph result;
    if (mode == FO_GLYPHBITS) {
        // Turned glyphs are rendered through the face's transform, set only for this glyph.
        if (font.angle != 0) {
            const double radians = font.angle * std::acos(-1.0) / 180.0;
            FT_Matrix turn{
                FT_Fixed(std::lround(std::cos(radians) * 65536)), FT_Fixed(std::lround(-std::sin(radians) * 65536)),
                FT_Fixed(std::lround(std::sin(radians) * 65536)), FT_Fixed(std::lround(std::cos(radians) * 65536))};
            // FreeType applies the transform while loading, so the glyph is loaded a second time.
            // The setting stays on the face, which other glyphs and FontAdvance share, so it is
            // cleared before the result is looked at.
            FT_Set_Transform(face, &turn, nullptr);
            const bool loaded = FT_Load_Glyph(face, glyph, flags) == 0;
            FT_Set_Transform(face, nullptr, nullptr);
            if (!loaded) return nullptr;
        }
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) return nullptr;
        result.bits = GlyphBits(face->glyph);
    } else if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        result.path = OutlinePath(face->glyph->outline);
    } else {
        return nullptr;
    }
    GLYPHDATA& data = result.data;
    data.hg = glyph;
    data.fxD = FixFrom26Dot6(face->glyph->advance.x);
    data.fxA = 0;
    data.fxAB = data.fxD;
    // Down is positive: a bearing of 640 in 26.6, or 10 pixels, gives a top of -160 in 28.4. With
    // a height of 768 the bottom is -160 + 192 = 32, two pixels below the baseline.
    data.fxInkTop = -FixFrom26Dot6(face->glyph->metrics.horiBearingY);
    data.fxInkBottom = data.fxInkTop + FixFrom26Dot6(face->glyph->metrics.height);
    data.rclInk = {static_cast<LONG>(face->glyph->metrics.horiBearingX >> 6),
                   static_cast<LONG>(-(face->glyph->metrics.horiBearingY >> 6)),
                   static_cast<LONG>((face->glyph->metrics.horiBearingX + face->glyph->metrics.width + 63) >> 6),
                   static_cast<LONG>((face->glyph->metrics.height - face->glyph->metrics.horiBearingY + 63) >> 6)};
    data.ptqD = {static_cast<LONGLONG>(data.fxD) << 28, 0};  // 32.32 from 28.4
    // The pointers in gdf are set after the move into the cache, so that they refer to the stored
    // glyph's own data.
    FontGlyph& stored = font.glyphs[key] = std::move(result);
    if (mode == FO_GLYPHBITS) stored.data.gdf.pgb = reinterpret_cast<GLYPHBITS*>(stored.bits.data());
    else stored.data.gdf.ppo = stored.path;
    return &stored;
}

HGLYPH FontGlyphIndex(Font& font, char16_t character)
{
    if (!font.face) return 0;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    return FT_Get_Char_Index(font.face->face, character);
}

// A realization keeps the advances it has hinted, as every run of the font lays out with them.
LONG FontAdvance(Font& font, HGLYPH glyph)
{
    // The advance is in 26.6 and loaded with the same flags as the glyph bitmaps, so that layout
    // and bitmaps agree. A glyph that fails to load counts as 0 and is not cached.
    if (!font.face) return 0;
    if (auto found = font.advances.find(glyph); found != font.advances.end()) return found->second;
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    if (FT_Load_Glyph(font.face->face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return 0;
    const LONG advance = static_cast<LONG>(font.face->face->glyph->advance.x);
    font.advances.emplace(glyph, advance);
    return advance;
}

// Lays the text out from origin, one glyph position per UTF-16 unit, and returns it with its
// STROBJ filled in.
std::unique_ptr<String> MakeString(Font& font, const std::u16string& text, POINTL origin)
{
    auto string = std::make_unique<String>();
    string->magic = kStringMagic;
    string->text = text;
    const BYTE charSet = reinterpret_cast<const IFIMETRICS*>(font.metrics.data())->jWinCharSet;
    string->codePage = charSet == SHIFTJIS_CHARSET ? 932 : 1252;
    // The pen keeps fractions of a pixel and is rounded only for each position: 100 in 26.6 is
    // 1.56 pixels and (100 + 32) >> 6 gives 2.
    LONG penX = origin.x * 64;  // 26.6
    LONG advance = 0;           // along the baseline, 26.6
    const double radians = font.angle * std::acos(-1.0) / 180.0;
    for (char16_t character : string->text) {
        GLYPHPOS position{};
        position.hg = FontGlyphIndex(font, character);
        if (font.angle == 0) {
            position.ptl = {(penX + 32) >> 6, origin.y};
        } else {
            // Each turned position is computed from the total advance, so rounding errors do not
            // add up. At 30 degrees, 100 pixels along the baseline are 87 to the right and 50 up,
            // subtracted because y grows downwards.
            const double along = advance / 64.0;
            position.ptl = {origin.x + static_cast<LONG>(std::lround(along * std::cos(radians))),
                            origin.y - static_cast<LONG>(std::lround(along * std::sin(radians)))};
        }
        const LONG step = FontAdvance(font, position.hg);
        penX += step;
        advance += step;
        string->positions.push_back(position);
    }
    const IFIMETRICS* ifi = reinterpret_cast<const IFIMETRICS*>(font.metrics.data());
    const double scale = font.emPixels / ifi->fwdUnitsPerEm;
    STROBJ& so = string->so;
    so.cGlyphs = static_cast<ULONG>(string->positions.size());
    so.flAccel = SO_FLAG_DEFAULT_PLACEMENT | SO_HORIZONTAL;
    so.rclBkGround = {origin.x, origin.y - static_cast<LONG>(std::lround(ifi->fwdWinAscender * scale)),
                      (penX + 63) >> 6, origin.y + static_cast<LONG>(std::lround(ifi->fwdWinDescender * scale))};
    // These point into the string's own vector and text, so they are set after the loop, whose
    // push_back can move the positions. Neither container may change size afterwards.
    so.pgp = string->positions.data();
    so.pwszOrg = string->text.data();
    LiveStrings().Add(string.get());
    return string;
}

String::~String() { LiveStrings().Remove(this); }

// Works as FontFromObject does: the address must be on the live list before magic is read, and a
// destroyed string is refused because its destructor took it off.
String* StringFromObject(STROBJ* so)
{
    auto* string = reinterpret_cast<String*>(so);
    return string && LiveStrings().Contains(string) && string->magic == kStringMagic ? string : nullptr;
}

}  // namespace platform::engine
