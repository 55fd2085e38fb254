// The device fonts' glyph set reader on small crafted resources, sound and damaged.
#include "device_glyph_set.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, uint16_t(v)), Put16(b, uint16_t(v >> 16)); }
void Set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}
void Set16(Bytes& b, size_t at, uint16_t v) { b.at(at) = uint8_t(v), b.at(at + 1) = uint8_t(v >> 8); }

struct Run {
    uint16_t first;
    std::vector<uint32_t> handles;
};

// Runs "A-C" and "\u3042": four glyphs.
Bytes MakeGlyphSet(const std::vector<Run>& runs = {{u'A', {0x41, 0x42, 0x43}}, {0x3042, {0x82A0}}})
{
    Bytes bytes;
    uint32_t glyphs = 0;
    for (const Run& run : runs) glyphs += uint32_t(run.handles.size());
    Put32(bytes, uint32_t(16 + 8 * runs.size()));
    Put32(bytes, 0);
    Put32(bytes, glyphs);
    Put32(bytes, uint32_t(runs.size()));
    for (const Run& run : runs) {
        Put16(bytes, run.first);
        Put16(bytes, uint16_t(run.handles.size()));
        Put32(bytes, 0);
    }
    for (const Run& run : runs)
        for (uint32_t handle : run.handles) Put32(bytes, handle);
    return bytes;
}

TEST(DeviceGlyphSetTest, ReadsRunsAndHandles)
{
    const auto glyphSet = Xl_ParseDeviceGlyphSet(MakeGlyphSet());
    ASSERT_TRUE(glyphSet);
    ASSERT_EQ(glyphSet->runs.size(), 2u);
    EXPECT_EQ(glyphSet->runs[1].firstCharacter, 0x3042);
    EXPECT_EQ(glyphSet->runs[1].firstHandle, 3u);
    EXPECT_EQ(Xl_DeviceGlyphHandle(*glyphSet, u'B'), 0x42u);
    EXPECT_EQ(Xl_DeviceGlyphHandle(*glyphSet, u'\u3042'), 0x82A0u);
    EXPECT_FALSE(Xl_DeviceGlyphHandle(*glyphSet, u'D'));
    EXPECT_FALSE(Xl_DeviceGlyphHandle(*glyphSet, u' '));
    EXPECT_FALSE(Xl_DeviceGlyphHandle(*glyphSet, u'\uFFFF'));
}

struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
};

class DeviceGlyphSetDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DeviceGlyphSetDamageTest, IsRefused)
{
    Bytes bytes = MakeGlyphSet();
    GetParam().damage(bytes);
    EXPECT_FALSE(Xl_ParseDeviceGlyphSet(bytes));
}

const DamageCase kDamageCases[] = {
    {"Empty", [](Bytes& b) { b.clear(); }},
    {"ShortHeader", [](Bytes& b) { b.resize(12); }},
    {"LastHandleCut", [](Bytes& b) { b.pop_back(); }},
    {"HugeRunCount", [](Bytes& b) { Set32(b, 12, 0x20000000); }},
    {"HeaderSizeDisagrees", [](Bytes& b) { Set32(b, 0, 16 + 8); }},
    {"HugeGlyphCount", [](Bytes& b) { Set32(b, 8, 0x40000000); }},
    {"GlyphCountBelowRuns", [](Bytes& b) { Set32(b, 8, 3); }},
    {"EmptyRun", [](Bytes& b) { Set16(b, 16 + 2, 0); }},
    {"RunsOverlap", [](Bytes& b) { Set16(b, 24, u'B'); }},
    {"RunPastFFFF",
     [](Bytes& b) {
         Set16(b, 24, 0xFFFF);  // second run: U+FFFF and one more
         Set16(b, 26, 2);
         Set32(b, 8, 5);
         Put32(b, 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Damage, DeviceGlyphSetDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
