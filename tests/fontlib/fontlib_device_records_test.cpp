// QELMAR_F's metrics records read by the renderer's record reader: symbol sets, style emulation
// from the name suffixes, the adjusted metrics and width tables; damaged copies are refused
// without reading outside them.
#include "device_font_record.h"
#include "fontlib_fixture.h"
#include "win/winddi.h"

#include <cstring>
#include <functional>

namespace {

class DeviceRecordTest : public FontLibModuleTest {
protected:
    // Copies the record out of the module, so a test can damage or shorten it freely. Resource ids
    // start at 1: index 16 is resource 17. A record that is not found fails the test and comes
    // back empty.
    std::vector<uint8_t> Record(unsigned index)
    {
        ULONG size = 0;
        auto* data = static_cast<const uint8_t*>(EngFindResource(module_, int(index + 1), 259, &size));
        EXPECT_NE(data, nullptr) << index;
        return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
    }
};

TEST_F(DeviceRecordTest, NamesSymbolSetsAndStyleEmulation)
{
    // Stored names may carry a style suffix that the reader strips and turns into flags. Index 5
    // is stored as "Albertus      Xb B" and must come back as its first 16 characters with bold
    // set.
    struct Case {
        unsigned index;
        const char* xlName;
        uint16_t symbolSet;
        bool bold, italic;
    } cases[] = {
        {0, "ITCAvantGard  Bk", 629, false, false},
        {5, "Albertus      Xb", 629, true, false},    // bold slot, name ending " B"
        {7, "Albertus      Xb", 629, true, true},     // bold italic slot, " BI"
        {17, "Arial         Bd", 629, false, false},  // a real bold font: no suffix
        {63, "LetterGothic  It", 629, true, false},   // bold italic slot with " B" only
        {76, "Symbol          ", 621, false, false},
        {102, "Wingdings       ", 18540, false, true},
        {111, "ZapfDingbats    ", 460, true, true},
        {112, "HGGothicB       ", 619, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto font = Xl_ReadDeviceFontRecord(Record(c.index), c.index);
        ASSERT_TRUE(font);
        EXPECT_STREQ(font->xlName, c.xlName);
        EXPECT_EQ(font->symbolSet, c.symbolSet);
        EXPECT_EQ(font->boldEmulation, c.bold);
        EXPECT_EQ(font->italicEmulation, c.italic);
    }
}

TEST_F(DeviceRecordTest, MetricsAreAdjustedForDeviceFonts)
{
    struct Case {
        unsigned index;
        FLONG flInfo;
        // A width table has one entry for each character from 32 to 255, which makes 224.
        size_t widths;
    } cases[] = {
        {16, 0x82038, 224},    // Arial: proportional
        {40, 0x483038, 0},     // Courier: fixed pitch, no width table
        {112, 0x10482038, 0},  // HGGothic-Bold: fixed-pitch Shift_JIS
        {116, 0x82038, 224},   // HGPGothic-Bold: proportional Shift_JIS
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto font = Xl_ReadDeviceFontRecord(Record(c.index), c.index);
        ASSERT_TRUE(font);
        IFIMETRICS ifi;
        // Copied out because the metrics are a plain byte vector, with no promise of alignment for
        // IFIMETRICS.
        std::memcpy(&ifi, font->metrics.data(), sizeof ifi);
        EXPECT_EQ(ifi.flInfo, c.flInfo);
        EXPECT_EQ(ifi.fsType, 2);
        // Integer division: a weight of 400 gives 5, a weight of 700 gives 8.
        EXPECT_EQ(ifi.panose.bWeight, ifi.usWinWeight / 100 + 1);
        EXPECT_EQ(font->widths.size(), c.widths);
    }
    const auto symbol = Xl_ReadDeviceFontRecord(Record(76), 76);
    ASSERT_TRUE(symbol);
    IFIMETRICS ifi;
    std::memcpy(&ifi, symbol->metrics.data(), sizeof ifi);
    EXPECT_EQ(ifi.lCharBias, 0);
    // The name's offset counts from the start of the metrics, not of the record. The stored first
    // unit 0xF053 must have become 0x53, "S".
    const auto* family = reinterpret_cast<const char16_t*>(symbol->metrics.data() + ifi.dpwszFamilyName);
    EXPECT_EQ(std::u16string(family), u"Symbol") << "masked from U+F0xx";
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // Little-endian. The top byte is widened before its shift, since 0x80 or more shifted by 24
    // would overflow an int. The caller must make sure that four bytes exist at this offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST_F(DeviceRecordTest, DamagedRecordsAreRefused)
{
    // Arial is proportional, so its record has a width table to damage; a fixed-pitch record has
    // none.
    const std::vector<uint8_t> sound = Record(16);
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    // The header holds the offsets of the metrics at 8, the name block at 12 and the width table
    // at 20. The metrics begin at 60 with their own size. A name offset of 0xFFFFFFF0 also tests
    // for wrapping: with 22 bytes added, a 32-bit sum would be 6 and look valid. A width table 10
    // bytes before the end starts inside the record, but its 448 bytes do not fit.
    const std::pair<const char*, Damage> cases[] = {
        {"metrics offset past the end", [](auto& b) { Set32(b, 8, uint32_t(b.size())); }},
        {"metrics size past the end", [](auto& b) { Set32(b, 60, 0x7FFFFFFF); }},
        {"metrics size below its fixed part", [](auto& b) { Set32(b, 60, 100); }},
        {"width table past the end", [](auto& b) { Set32(b, 20, uint32_t(b.size()) - 10); }},
        {"name block past the end", [](auto& b) { Set32(b, 12, 0xFFFFFFF0); }},
        {"name longer than the record", [](auto& b) { b[Get32(b, 12) + 4] = 0xFF, b[Get32(b, 12) + 5] = 0xFF; }},
    };
    for (const auto& [name, damage] : cases) {
        // A fresh copy for each case, so one damaged field alone must cause the refusal.
        std::vector<uint8_t> record = sound;
        damage(record);
        EXPECT_FALSE(Xl_ReadDeviceFontRecord(record, 16)) << name;
    }
    // Every shorter copy is read inside itself (the sanitizer build checks), and refused before
    // the name block is whole.
    for (size_t length = 0; length < sound.size(); ++length) {
        // A vector of exactly this length, so that a read past the prefix leaves the allocation
        // and can be detected.
        const std::vector<uint8_t> prefix(sound.begin(), sound.begin() + length);
        const auto font = Xl_ReadDeviceFontRecord(prefix, 16);
        // The name block has 6 bytes before its text, and the name takes at least 16. For longer
        // prefixes either result is accepted, as long as the reads stay inside.
        if (length < Get32(sound, 12) + 6 + 16) {
            EXPECT_FALSE(font) << length;
        }
    }
}

}  // namespace
