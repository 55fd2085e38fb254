// TrueType collections ("ttcf"): the font count and offsets of the header, and the choice of the
// font whose Windows family name matches the realized font's family name.
#include "truetype_font.h"

#include "font_bytes.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kTagCollection = TrueTypeTag("ttcf");
constexpr uint32_t kTagName = TrueTypeTag("name");
constexpr size_t kCollectionHeaderLength = 12;  // tag, version, numFonts
constexpr size_t kNameRecordLength = 12;
constexpr size_t kFamilyNameUnits = 32;  // names are compared over at most 64 bytes

// Character sets of the realized font, as the engine reports them.
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t JOHAB_CHARSET = 130;
constexpr uint8_t GB2312_CHARSET = 134;
constexpr uint8_t CHINESEBIG5_CHARSET = 136;
constexpr uint8_t HEBREW_CHARSET = 177;
constexpr uint8_t ARABIC_CHARSET = 178;
constexpr uint8_t RUSSIAN_CHARSET = 204;

// Windows language ids whose family names are compared: the European languages always, the
// others only for the character set that writes them.
constexpr std::array<uint16_t, 15> kAlwaysAccepted = {0x0407, 0x0C0A, 0x040C, 0x0410, 0x0405, 0x040E, 0x0415, 0x0816,
                                                      0x041B, 0x0406, 0x040B, 0x0413, 0x0814, 0x0418, 0x041D};
struct CharSetLanguage {
    uint8_t charSet;
    uint16_t language;
};
constexpr std::array<CharSetLanguage, 14> kCharSetLanguages = {{
    {ANSI_CHARSET, 0x0409},
    {ANSI_CHARSET, 0x0809},
    {SHIFTJIS_CHARSET, 0x0411},
    {GB2312_CHARSET, 0x0804},
    {GB2312_CHARSET, 0x1004},
    {CHINESEBIG5_CHARSET, 0x0404},
    {CHINESEBIG5_CHARSET, 0x0C04},
    {CHINESEBIG5_CHARSET, 0x1404},
    {JOHAB_CHARSET, 0x0412},
    {HEBREW_CHARSET, 0x040D},
    {RUSSIAN_CHARSET, 0x0419},
    {ARABIC_CHARSET, 0x3801},
}};

bool LanguageAccepted(uint16_t language, uint8_t charSet)
{
    if (std::find(kAlwaysAccepted.begin(), kAlwaysAccepted.end(), language) != kAlwaysAccepted.end()) return true;
    return std::any_of(kCharSetLanguages.begin(), kCharSetLanguages.end(), [&](const CharSetLanguage& entry) {
        return entry.language == language && entry.charSet == charSet;
    });
}

// The first Windows Unicode (platform 3, encoding 1) family name (id 1) of an accepted language,
// compared with the family name padded with zeros to 32 units.
bool FamilyNameMatches(const TrueTypeFont& font, const char16_t* familyName, uint8_t charSet)
{
    const FontImage name = font.TableBytes(kTagName);
    if (name.size() < 6) return false;
    const uint16_t count = Font_U16(name, 2);
    const uint16_t stringOffset = Font_U16(name, 4);
    for (uint16_t i = 0; i < count; ++i) {
        const size_t record = 6 + size_t(i) * kNameRecordLength;
        if (!Font_InRange(name, record, kNameRecordLength)) return false;
        if (Font_U16(name, record) != 3 || Font_U16(name, record + 2) != 1 || Font_U16(name, record + 6) != 1 ||
            !LanguageAccepted(Font_U16(name, record + 4), charSet))
            continue;
        const size_t units = std::min<size_t>(Font_U16(name, record + 8) / 2, kFamilyNameUnits);
        const size_t text = size_t(stringOffset) + Font_U16(name, record + 10);
        if (!Font_InRange(name, text, units * 2)) return false;
        bool ended = false;
        for (size_t unit = 0; unit < units; ++unit) {
            const char16_t wanted = ended ? u'\0' : familyName[unit];
            if (wanted == u'\0') ended = true;
            if (Font_U16(name, text + unit * 2) != wanted) return false;
        }
        return true;
    }
    return false;
}

}  // namespace

bool Tt_IsCollection(FontImage image) { return Font_InRange(image, 0, 4) && Font_U32(image, 0) == kTagCollection; }

std::optional<uint32_t> Tt_CollectionFontCount(FontImage image)
{
    if (!Tt_IsCollection(image) || !Font_InRange(image, 0, kCollectionHeaderLength)) return std::nullopt;
    const uint32_t count = Font_U32(image, 8);
    if (!Font_InRange(image, kCollectionHeaderLength, uint64_t(count) * 4)) return std::nullopt;
    return count;
}

std::optional<uint32_t> Tt_CollectionFontOffset(FontImage image, uint32_t index)
{
    const std::optional<uint32_t> count = Tt_CollectionFontCount(image);
    if (!count || index >= *count) return std::nullopt;
    return Font_U32(image, kCollectionHeaderLength + size_t(index) * 4);
}

uint32_t Tt_FindCollectionFont(FontImage image, const char16_t* familyName, uint8_t charSet)
{
    const std::optional<uint32_t> count = Tt_CollectionFontCount(image);
    if (!count || *count == 0) return 0;
    const uint32_t first = *Tt_CollectionFontOffset(image, 0);
    if (!familyName) return first;
    for (uint32_t index = 0; index < *count; ++index) {
        const uint32_t offset = *Tt_CollectionFontOffset(image, index);
        const std::optional<TrueTypeFont> font = TrueTypeFont::Open(image, offset);
        if (font && FamilyNameMatches(*font, familyName, charSet)) return offset;
    }
    return first;
}
