// Reading of QELMAR_F's metrics records, bounded by the record's size, with the adjustments the
// renderer makes to a device font's IFIMETRICS before the engine sees it.
#include "device_font_record.h"

#include "font_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeaderLength = 60;
constexpr size_t kNameBlockText = 6;  // u32 fixed-pitch value, u16 length, then the name
constexpr size_t kXlNameLength = 16;
constexpr size_t kBoldMarkAt = 17;    // name character 17: "B" of a " B" or " BI" suffix
constexpr size_t kItalicMarkAt = 18;  // name character 18: "I" of a "  I" or " BI" suffix

// Device outline fonts: not TrueType, any transform, 1 bpp, not contiguous, right-handed.
constexpr FLONG kDeviceFontInfo = 0x82038;
constexpr FLONG kFixedPitchInfo = FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
constexpr FLONG kDbcsFixedPitchInfo = FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_DBCS_FIXED_PITCH;
constexpr BYTE FF_SWISS = 0x20;

// Masks the characters of a zero-terminated UTF-16 name inside the metrics with 0x0FFF: symbol
// fonts store their names with 0xF000 added. A name that starts outside is left alone.
void MaskName(std::vector<BYTE>& metrics, LONG offset)
{
    if (offset < LONG(sizeof(IFIMETRICS))) return;
    for (size_t at = size_t(offset); at + 1 < metrics.size(); at += 2) {
        const uint16_t unit = uint16_t(metrics[at] | (metrics[at + 1] << 8));
        if (unit == 0) return;
        metrics[at + 1] &= 0x0F;
    }
}

void AdjustMetrics(std::vector<BYTE>& metrics)
{
    IFIMETRICS ifi;
    std::memcpy(&ifi, metrics.data(), sizeof ifi);
    const bool fixedPitch = (ifi.jWinPitchAndFamily & 0x0F) == 1;
    ifi.flInfo = kDeviceFontInfo;
    if (fixedPitch) ifi.flInfo |= ifi.jWinCharSet == SHIFTJIS_CHARSET ? kDbcsFixedPitchInfo : kFixedPitchInfo;
    if (ifi.fsSelection == 0) ifi.fsSelection = FM_SEL_REGULAR;
    ifi.fsType = 2;
    ifi.ulPanoseCulture = 0;
    if (ifi.jWinCharSet == SYMBOL_CHARSET) ifi.lCharBias = 0;
    ifi.panose = {};
    ifi.panose.bSerifStyle = (ifi.jWinPitchAndFamily & 0xF0) == FF_SWISS ? 11 : 0;
    ifi.panose.bWeight = BYTE(ifi.usWinWeight / 100 + 1);
    ifi.panose.bProportion = (ifi.jWinPitchAndFamily & 1) ? 9 : 0;
    std::memcpy(metrics.data(), &ifi, sizeof ifi);
    if (ifi.jWinCharSet == SYMBOL_CHARSET)
        for (LONG name : {ifi.dpwszFamilyName, ifi.dpwszStyleName, ifi.dpwszFaceName, ifi.dpwszUniqueName})
            MaskName(metrics, name);
}

}  // namespace

uint16_t Xl_DeviceFontSymbolSet(unsigned id)
{
    if (id >= 77 && id <= 84) return 621;      // Symbol, Symbol PS
    if (id >= 101 && id <= 104) return 18540;  // Wingdings
    if (id >= 109 && id <= 112) return 460;    // ITC Zapf Dingbats
    if (id >= 113 && id <= 128) return 619;    // the Japanese families
    return 629;
}

std::optional<DeviceFontRecord> Xl_ReadDeviceFontRecord(std::span<const uint8_t> record, unsigned index)
{
    if (!Font_InRange(record, 0, kHeaderLength)) return std::nullopt;
    const uint32_t ifiOffset = Font_U32LE(record, 8);
    const uint32_t nameBlock = Font_U32LE(record, 12);
    const uint32_t widthTable = Font_U32LE(record, 20);
    if (!Font_InRange(record, ifiOffset, sizeof(IFIMETRICS))) return std::nullopt;
    const uint32_t ifiSize = Font_U32LE(record, ifiOffset);
    if (ifiSize < sizeof(IFIMETRICS) || !Font_InRange(record, ifiOffset, ifiSize)) return std::nullopt;

    DeviceFontRecord font;
    font.metrics.assign(record.begin() + ifiOffset, record.begin() + ifiOffset + ifiSize);
    AdjustMetrics(font.metrics);
    IFIMETRICS ifi;
    std::memcpy(&ifi, font.metrics.data(), sizeof ifi);

    const bool fixedPitch = (ifi.jWinPitchAndFamily & 0x0F) == 1;
    if (!fixedPitch && widthTable != 0) {
        if (ifi.chLastChar < ifi.chFirstChar) return std::nullopt;
        const size_t count = size_t(ifi.chLastChar) - ifi.chFirstChar + 1;
        if (!Font_InRange(record, widthTable, count * 2)) return std::nullopt;
        for (size_t i = 0; i < count; ++i) font.widths.push_back(Font_U16LE(record, widthTable + i * 2));
    }

    if (nameBlock != 0) {
        if (!Font_InRange(record, nameBlock, kNameBlockText)) return std::nullopt;
        const uint16_t length = Font_U16LE(record, nameBlock + 4);
        if (length < kXlNameLength || !Font_InRange(record, nameBlock + kNameBlockText, length)) return std::nullopt;
        const uint8_t* name = record.data() + nameBlock + kNameBlockText;
        std::memcpy(font.xlName, name, std::min<size_t>(length, sizeof font.xlName));
        font.xlName[kXlNameLength] = 0;
        // The style marks count only inside the name's own length.
        const unsigned slot = index % 4;
        font.boldEmulation = (slot == 1 || slot == 3) && length > kBoldMarkAt && name[kBoldMarkAt] == 'B';
        font.italicEmulation = (slot == 2 || slot == 3) && length > kItalicMarkAt && name[kItalicMarkAt] == 'I';
    }
    font.symbolSet = Xl_DeviceFontSymbolSet(index + 1);
    return font;
}
