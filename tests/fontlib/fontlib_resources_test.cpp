// QELMAR_F's resources as the renderer reaches them (EngLoadModule, EngFindResource): the 128
// metrics and printer-font-metrics records with their blocks inside the record, and the glyph
// set of the Japanese families, read with the renderer's bounded reader.
#include "cp932_repertoire.h"
#include "device_glyph_set.h"
#include "fontlib_fixture.h"
#include "win/winddi.h"

#include <cstring>

namespace {

uint16_t U16(const BYTE* at) { return uint16_t(at[0] | (at[1] << 8)); }
uint32_t U32(const BYTE* at) { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }

class FontLibResourceTest : public FontLibModuleTest {
protected:
    const BYTE* Find(int type, int id, ULONG& size)
    {
        return static_cast<const BYTE*>(EngFindResource(module_, id, type, &size));
    }
};

// Header offsets, the IFIMETRICS, width table, name block and EXTTEXTMETRIC of every record lie
// inside it, in that order, and the name block carries the XL name the style slot needs.
TEST_F(FontLibResourceTest, MetricsRecordsHoldTheirBlocks)
{
    ULONG size = 0;
    for (int id = 1; id <= 128; ++id) {
        SCOPED_TRACE(id);
        const BYTE* record = Find(259, id, size);
        ASSERT_NE(record, nullptr);
        ASSERT_GE(size, 60u + 184u);
        EXPECT_EQ(U32(record), 60u);
        ASSERT_EQ(U32(record + 8), 60u);
        const uint32_t ifiSize = U32(record + 60);
        ASSERT_LE(60 + ifiSize, size);
        const BYTE* ifi = record + 60;
        EXPECT_EQ(ifi[108], 32);   // chFirstChar
        EXPECT_EQ(ifi[109], 255);  // chLastChar
        const bool fixed = (ifi[45] & 0x0F) == 1;
        const uint32_t widths = U32(record + 20);
        EXPECT_EQ(widths, fixed ? 0u : 60 + ifiSize);
        const uint32_t names = U32(record + 12);
        EXPECT_EQ(names, 60 + ifiSize + (fixed ? 0 : 224 * 2));
        const uint16_t length = U16(record + names + 4);
        ASSERT_TRUE(length == 16 || length == 18 || length == 19) << length;
        const uint32_t etm = U32(record + 48);
        EXPECT_EQ(etm, names + 6 + length + (length % 2));
        EXPECT_EQ(U16(record + etm), 52);
        EXPECT_EQ(size, etm + 52);
        EXPECT_EQ(ifi[44], U32(record + 60 + 44) & 0xFF);
    }
    EXPECT_EQ(Find(259, 129, size), nullptr);
    EXPECT_EQ(Find(258, 129, size), nullptr);
}

TEST_F(FontLibResourceTest, StyleSuffixesOfTheXlNames)
{
    struct Case {
        int id;
        const char* xlName;
    } cases[] = {
        {6, "Albertus      Xb B"}, {7, "Albertus      Xb  I"}, {8, "Albertus      Xb BI"},
        {18, "Arial         Bd"},  {64, "LetterGothic  It B"}, {113, "HGGothicB       "},
    };
    for (const Case& c : cases) {
        ULONG size = 0;
        const BYTE* record = Find(259, c.id, size);
        ASSERT_NE(record, nullptr);
        const uint32_t names = U32(record + 12);
        const uint16_t length = U16(record + names + 4);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + names + 6), length), c.xlName) << c.id;
    }
}

// Symbol families store their family name with 0xF000 added; the printer-font-metrics record has
// the plain ANSI face name at the offset of byte 39 and the charset at byte 19.
TEST_F(FontLibResourceTest, SymbolNamesAndPfmFaceNames)
{
    ULONG size = 0;
    const BYTE* metrics = Find(259, 77, size);
    ASSERT_NE(metrics, nullptr);
    const BYTE* ifi = metrics + 60;
    const uint32_t family = U32(ifi + 8);
    EXPECT_EQ(U16(ifi + family), 0xF053);  // "S"
    EXPECT_EQ(ifi[44], 2);

    const BYTE* pfm = Find(258, 77, size);
    ASSERT_NE(pfm, nullptr);
    ASSERT_LT(U32(pfm + 39), size);
    EXPECT_STREQ(reinterpret_cast<const char*>(pfm + U32(pfm + 39)), "Symbol");
    EXPECT_EQ(pfm[19], 2);
    EXPECT_EQ(U16(pfm), 0x0080);
}

// The glyph set: 7,484 characters in 4,247 runs, each handle the character's code page 932 code
// as the platform converts it, the characters exactly the Shift_JIS repertoire.
TEST_F(FontLibResourceTest, GlyphSetCoversTheShiftJisRepertoire)
{
    ULONG size = 0;
    const BYTE* resource = Find(260, 1, size);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(size, 63928u);
    const auto glyphSet = Xl_ParseDeviceGlyphSet({resource, size});
    ASSERT_TRUE(glyphSet);
    EXPECT_EQ(glyphSet->runs.size(), 4247u);
    EXPECT_EQ(glyphSet->handles.size(), 7484u);
    int mismatches = 0;
    for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const char16_t character = char16_t(unit);
        const auto handle = Xl_DeviceGlyphHandle(*glyphSet, character);
        if (handle.has_value() != bool(Xl_IsCp932Char(character))) {
            if (++mismatches <= 5) ADD_FAILURE() << std::hex << "U+" << unit;
            continue;
        }
        if (!handle) continue;
        char bytes[2] = {};
        const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &character, 1, bytes, 2, nullptr, nullptr);
        const uint32_t code = length == 1 ? uint8_t(bytes[0]) : (uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]);
        if (*handle != code && ++mismatches <= 5) ADD_FAILURE() << std::hex << "U+" << unit << " " << *handle;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(Xl_DeviceGlyphHandle(*glyphSet, u'\u2170'), 0xFA40u) << "IBM extension code, not row 0xEE";
}

}  // namespace
