// The engine's fonts from real TrueType files (the Debian DejaVu and IPA fonts) through FreeType:
// metrics, transform, file image, glyph bits and outlines, strings, glyph sets. Glyph indexes are
// checked against the driver's own TrueType reader of the same file image.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine_objects.h"
#include "truetype_font.h"
#include "win/kernel32.h"

namespace {

using namespace platform::engine;

std::u16string FamilyName(const IFIMETRICS* ifi)
{
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

struct FontCase {
    const char* face;
    BYTE charSet;
    std::u16string text;
    DWORD codePage;
};

class EngineFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(EngineFontTest, ObjectsDescribeTheFontFile)
{
    const FontCase& c = GetParam();
    std::shared_ptr<const FontFile> file = OpenFontFile(c.face);
    ASSERT_NE(file, nullptr) << c.face << " (installed by scripts/setup.sh)";
    std::unique_ptr<Font> font = MakeFont(file, 50.0, 600);  // 6 points at 600 dpi
    ASSERT_NE(font, nullptr);

    const IFIMETRICS* ifi = FONTOBJ_pifi(&font->fo);
    ASSERT_NE(ifi, nullptr);
    EXPECT_EQ(FamilyName(ifi), std::u16string(c.face, c.face + std::strlen(c.face)));
    EXPECT_EQ(ifi->jWinCharSet, c.charSet);
    EXPECT_GE(ifi->cjThis, sizeof(IFIMETRICS));
    EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
    EXPECT_TRUE(font->fo.flFontType & FO_TYPE_TRUETYPE);

    ULONG size = 0;
    const void* image = FONTOBJ_pvTrueTypeFontFile(&font->fo, &size);
    ASSERT_EQ(size, file->image.size());
    const auto reader = TrueTypeFont::Open({static_cast<const uint8_t*>(image), size}, 0);
    ASSERT_TRUE(reader);
    EXPECT_EQ(ifi->fwdUnitsPerEm, reader->UnitsPerEm());

    XFORML xform{};
    EXPECT_NE(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(&font->fo), &xform), DDI_ERROR);
    EXPECT_FLOAT_EQ(xform.eM11 * ifi->fwdUnitsPerEm, 50.0f);
    EXPECT_FLOAT_EQ(xform.eM22 * ifi->fwdUnitsPerEm, 50.0f);

    std::unique_ptr<String> string = MakeString(*font, c.text, POINTL{100, 200});
    EXPECT_EQ(STROBJ_dwGetCodePage(&string->so), c.codePage);
    ULONG count = 0;
    GLYPHPOS* glyphs = nullptr;
    STROBJ_vEnumStart(&string->so);
    EXPECT_FALSE(STROBJ_bEnum(&string->so, &count, &glyphs)) << "one batch";
    ASSERT_EQ(count, c.text.size());
    EXPECT_EQ(glyphs[0].ptl.x, 100);
    for (ULONG i = 0; i < count; ++i) {
        EXPECT_EQ(glyphs[i].hg, reader->GlyphIdForCharacter(c.text[i])) << i;
        EXPECT_EQ(glyphs[i].ptl.y, 200);
        if (i > 0) {
            EXPECT_GT(glyphs[i].ptl.x, glyphs[i - 1].ptl.x) << i;
        }
    }

    // Bits: a 1 bpp bitmap with ink, about as tall as the em allows.
    GLYPHDATA* data = nullptr;
    HGLYPH handle = glyphs[0].hg;
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &handle, reinterpret_cast<PVOID*>(&data)), 1u);
    const GLYPHBITS* bits = data->gdf.pgb;
    EXPECT_GT(bits->sizlBitmap.cx, 0);
    EXPECT_GT(bits->sizlBitmap.cy, 0);
    EXPECT_LE(bits->sizlBitmap.cy, 60);
    EXPECT_LT(bits->ptlOrigin.y, 0) << "the bitmap lies above the baseline";
    const size_t rowBytes = (bits->sizlBitmap.cx + 7) / 8;
    size_t ink = 0;
    for (size_t i = 0; i < rowBytes * bits->sizlBitmap.cy; ++i) ink += bits->aj[i] != 0;
    EXPECT_GT(ink, 0u);
    EXPECT_GT(data->fxD, 0);
    EXPECT_EQ(data->fxD, data->fxAB);

    // Outline: closed figures whose points stay within the bitmap's box (28.4, y downwards).
    ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_PATHOBJ, 1, &handle, reinterpret_cast<PVOID*>(&data)), 1u);
    PATHOBJ* path = data->gdf.ppo;
    ASSERT_NE(path, nullptr);
    PATHOBJ_vEnumStart(path);
    PATHDATA record{};
    size_t points = 0, closed = 0;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &record);
        for (ULONG i = 0; i < record.count; ++i) {
            EXPECT_GE(record.pptfx[i].y, (bits->ptlOrigin.y - 2) * 16);
            EXPECT_LE(record.pptfx[i].y, (bits->ptlOrigin.y + bits->sizlBitmap.cy + 2) * 16);
        }
        points += record.count;
        closed += (record.flags & PD_CLOSEFIGURE) != 0;
    } while (more);
    EXPECT_GT(points, 3u);
    EXPECT_GT(closed, 0u);

    HGLYPH beyond = 0xFFFFFF;
    EXPECT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &beyond, reinterpret_cast<PVOID*>(&data)), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fonts, EngineFontTest,
                         ::testing::Values(FontCase{"DejaVu Sans", ANSI_CHARSET, u"Text", 1252},
                                           FontCase{"IPAGothic", SHIFTJIS_CHARSET, u"\u65E5\u672C\u8A9EA", 932}),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             return std::string(info.param.charSet == ANSI_CHARSET ? "Latin" : "Japanese");
                         });

TEST(EngineFontFileTest, UnknownFaceNamesHaveNoFile)
{
    EXPECT_EQ(OpenFontFile("No Such Face"), nullptr);
    EXPECT_EQ(OpenFontFile("DejaVu Sans"), OpenFontFile("DejaVu Sans")) << "read once and shared";
    EXPECT_EQ(MakeFont(OpenFontFile("DejaVu Sans"), 0.0, 600), nullptr);
}

// For a face it does not have, the engine takes the face nearest to what the name says; the
// script of the text decides first, since a Latin face has no Japanese glyphs.
TEST(EngineFontFileTest, UnknownFaceNamesGetTheNearestFace)
{
    struct Case {
        const char* face;
        std::u16string text;
        const char* substitute;
    };
    const Case cases[] = {
        {"No Such Face", u"abc", "DejaVu Sans"},
        {"Corporate BOLD", u"abc", "DejaVu Sans Bold"},
        {"Old Style Serif", u"abc", "DejaVu Serif"},
        {"Old Style Serif Bold", u"abc", "DejaVu Serif Bold"},
        {"Sans Serif", u"abc", "DejaVu Sans"},
        {"Code Mono", u"abc", "DejaVu Sans Mono"},
        {"Script Italic", u"abc", "DejaVu Sans Oblique"},
        {"No Such Face", u"\u3053\u3093", "IPAPGothic"},
        {"Fixed Pitch", u"\u65e5\u672c", "IPAGothic"},
    };
    for (const Case& c : cases) {
        const auto file = SubstituteFontFile(c.face, c.text);
        ASSERT_NE(file, nullptr) << c.face;
        EXPECT_EQ(file->faceName, c.substitute) << c.face;
    }
}

// Code page 1252 from 0x20: the byte codes as handles, runs of consecutive characters (0x80 is
// U+20AC, away from its neighbours), the codes the code page leaves undefined left out.
TEST(EngineGlyphSetTest, CodePage1252)
{
    FD_GLYPHSET* set = EngComputeGlyphSet(1252, 0x20, 0xE0);
    ASSERT_NE(set, nullptr);
    std::map<char16_t, HGLYPH> handles;
    ULONG total = 0;
    for (ULONG r = 0; r < set->cRuns; ++r) {
        const WCRUN& run = set->awcrun[r];
        if (r > 0) {
            EXPECT_GT(run.wcLow, set->awcrun[r - 1].wcLow + set->awcrun[r - 1].cGlyphs - 1);
        }
        for (USHORT i = 0; i < run.cGlyphs; ++i) handles[char16_t(run.wcLow + i)] = run.phg[i];
        total += run.cGlyphs;
    }
    EXPECT_EQ(total, set->cGlyphsSupported);
    EXPECT_EQ(handles.at(u'A'), 0x41u);
    EXPECT_EQ(handles.at(u'\u20AC'), 0x80u);
    EXPECT_EQ(handles.at(u'\u00FF'), 0xFFu);
    EXPECT_EQ(handles.count(u'\u0000'), 0u);
    LocalFree(set);
}

}  // namespace
