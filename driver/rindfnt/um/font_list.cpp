// The exports of QELMAR_F: the list of device-font families for the user interface, one entry
// per family that the enable list does not switch off, with the name from the font's records.
#include "font_library.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Offsets inside the records (see data/fonts/font_resources.py).
constexpr DWORD kPfmCharsetAt = 19;
constexpr DWORD kPfmFaceOffsetAt = 39;
constexpr DWORD kPfmHeaderLength = 51;
constexpr DWORD kMetricsIfiOffsetAt = 8;
constexpr DWORD kMetricsHeaderLength = 60;
constexpr DWORD kIfiFixedLength = 184;
constexpr DWORD kIfiFamilyNameAt = 8;
constexpr DWORD kIfiCharsetAt = 44;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr size_t kNameBytes = 64;

std::vector<XlFontEntry>* fontTable = nullptr;

uint16_t ReadLE16(const BYTE* at) { return uint16_t(at[0] | (at[1] << 8)); }
uint32_t ReadLE32(const BYTE* at) { return uint32_t(ReadLE16(at)) | (uint32_t(ReadLE16(at + 2)) << 16); }

// Narrow entry from an XlFontPfm: the zero-terminated ANSI face name and the charset byte.
bool ReadPfmEntry(const BYTE* record, DWORD size, XlFontEntry& entry)
{
    if (size < kPfmHeaderLength) return false;
    const DWORD face = ReadLE32(record + kPfmFaceOffsetAt);
    if (face >= size) return false;
    const size_t length = strnlen(reinterpret_cast<const char*>(record + face), size - face);
    if (length == size - face) return false;  // no terminator inside the record
    std::memcpy(entry.name, record + face, std::min<size_t>(length, 32));
    entry.charset = record[kPfmCharsetAt];
    return true;
}

// Wide entry from an XlFontMetrics: the IFIMETRICS's UTF-16 family name (symbol fonts store
// their name characters with 0xF000 added: masked back with 0x0FFF) and its charset byte.
bool ReadMetricsEntry(const BYTE* record, DWORD size, XlFontEntry& entry)
{
    if (size < kMetricsHeaderLength) return false;
    const DWORD ifiOffset = ReadLE32(record + kMetricsIfiOffsetAt);
    if (ifiOffset > size || size - ifiOffset < kIfiFixedLength) return false;
    const DWORD ifiSize = ReadLE32(record + ifiOffset);
    if (ifiSize < kIfiFixedLength || ifiSize > size - ifiOffset) return false;
    std::vector<BYTE> ifi(record + ifiOffset, record + ifiOffset + ifiSize);  // the scratch copy
    const DWORD nameOffset = ReadLE32(ifi.data() + kIfiFamilyNameAt);
    const BYTE charset = ifi[kIfiCharsetAt];
    if (nameOffset >= ifiSize) return false;
    size_t units = 0;
    while (nameOffset + units * 2 + 1 < ifiSize && ReadLE16(ifi.data() + nameOffset + units * 2) != 0) ++units;
    if (nameOffset + units * 2 + 1 >= ifiSize) return false;  // no terminator inside the metrics
    const size_t copied = std::min(units, kNameBytes / 2);
    for (size_t i = 0; i < copied; ++i) {
        uint16_t unit = ReadLE16(ifi.data() + nameOffset + i * 2);
        if (charset == SYMBOL_CHARSET) unit &= 0x0FFF;
        entry.name[2 * i] = uint8_t(unit);
        entry.name[2 * i + 1] = uint8_t(unit >> 8);
    }
    entry.charset = charset;
    return true;
}

size_t CountResources(ULONG type)
{
    size_t count = 0;
    while (Res_FindOwnResource(type, ULONG(count + 1), nullptr)) ++count;
    return count;
}

}  // namespace

DLLEXPORT BOOL InitXLFontData(int narrowNames)
{
    if (!Res_LoadFontSwitches()) return FALSE;
    const ULONG type = narrowNames ? kResourceTypePfm : kResourceTypeMetrics;
    // One entry per family of four ids; a trailing incomplete family is not listed.
    const size_t families = (CountResources(type) + 1) / 4;
    auto* table = new (std::nothrow) std::vector<XlFontEntry>();
    if (!table) return FALSE;
    try {
        table->reserve(families);
        for (size_t n = 1; n <= families; ++n) {
            DWORD size = 0;
            const BYTE* record = Res_FindOwnResource(type, ULONG(4 * n - 3), &size);
            if (!record) break;
            XlFontEntry entry = {};
            entry.fontNumber = uint16_t(n);
            const bool read = narrowNames ? ReadPfmEntry(record, size, entry) : ReadMetricsEntry(record, size, entry);
            if (!read) {
                delete table;
                return FALSE;
            }
            if (Res_IsFontEnabled(narrowNames ? TRUE : FALSE, entry.name)) table->push_back(entry);
        }
    } catch (const std::bad_alloc&) {
        delete table;
        return FALSE;
    }
    delete fontTable;
    fontTable = table;
    return TRUE;
}

DLLEXPORT short GetXLFontCount() { return fontTable ? short(fontTable->size()) : 0; }

DLLEXPORT BOOL GetXLFontData(UINT index, short* fontNumber, void* name, UINT nameBytes, short* charset)
{
    const uint16_t entryIndex = uint16_t(index);  // both count as 16-bit values
    const uint16_t bytes = uint16_t(nameBytes);
    if (!fontTable || entryIndex >= fontTable->size()) return FALSE;
    const XlFontEntry& entry = (*fontTable)[entryIndex];
    if (fontNumber) *fontNumber = short(entry.fontNumber);
    if (name && bytes != 0) std::memcpy(name, entry.name, std::min<size_t>(bytes, sizeof entry.name));
    if (charset) *charset = short(entry.charset);
    return TRUE;
}

DLLEXPORT void TermXLFontData()
{
    Res_FreeFontSwitches();
    delete fontTable;
    fontTable = nullptr;
}
