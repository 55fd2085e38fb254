// The job's list of downloaded fonts: names, finding and adding fonts and their character-set
// records, slot reuse after 200 fonts, the character bits, and removal of all fonts.
#include "font_download.h"

#include "pclxl/xl_stream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void FreeRecords(DownloadedFont& font)
{
    for (WORD r = 0; r < font.recordCount; ++r) std::free(font.records[r]);
    std::free(font.records);
    font.records = nullptr;
    font.recordCount = 0;
}

void ClearCurrent(DownloadedFontList& list)
{
    list.currentFont = -1;
    list.currentRecord = -1;
}

DownloadedCharSet* NewRecord(const DownloadFontIdentity& font)
{
    auto* record = static_cast<DownloadedCharSet*>(std::calloc(1, sizeof(DownloadedCharSet)));
    if (record == nullptr) return nullptr;
    record->key = font.bitmap ? font.key : 0;
    record->style = font.bitmap ? 0 : font.style;
    record->glyphIndex = !font.bitmap && font.glyphIndex ? 1 : 0;
    return record;
}

// Appends a record to a font's record array (one longer, existing pointers carried over).
bool AppendRecord(DownloadedFont& font, DownloadedCharSet* record)
{
    auto** grown = static_cast<DownloadedCharSet**>(std::calloc(font.recordCount + 1u, sizeof(DownloadedCharSet*)));
    if (grown == nullptr) return false;
    if (font.recordCount != 0) std::memcpy(grown, font.records, font.recordCount * sizeof(DownloadedCharSet*));
    grown[font.recordCount] = record;
    std::free(font.records);
    font.records = grown;
    ++font.recordCount;
    return true;
}

int FindByName(const DownloadedFontList& list, const char* name)
{
    for (WORD i = 0; i < list.count; ++i)
        if (std::strncmp(list.fonts[i].name, name, kDownloadedNameLength) == 0) return i;
    return -1;
}

// The record of a font that matches the realization; -1 when none does.
int FindRecord(const DownloadedFont& font, const DownloadFontIdentity& identity)
{
    if (identity.bitmap) {
        for (WORD r = 0; r < font.recordCount; ++r)
            if (font.records[r]->key == identity.key) return r;
        return -1;
    }
    if (font.recordCount == 0) return -1;
    const DownloadedCharSet& first = *font.records[0];
    return first.style == identity.style && first.glyphIndex == (identity.glyphIndex ? 1u : 0u) ? 0 : -1;
}

// A slot for a new font: the end of the array while fewer than 200 fonts exist (the array grows
// one entry at a time past its initial room), else the oldest slot, whose font is removed first.
int TakeSlot(XlWriter& xl, DownloadedFontList& list)
{
    if (list.count < kDownloadedFontLimit) {
        if (list.count == list.capacity) {
            const size_t bytes = (list.capacity + 1u) * sizeof(DownloadedFont);
            auto* grown = static_cast<DownloadedFont*>(std::realloc(list.fonts, bytes));
            if (grown == nullptr) return -1;
            std::memset(grown + list.capacity, 0, sizeof(DownloadedFont));
            list.fonts = grown;
            ++list.capacity;
        }
        return list.count++;
    }
    const int slot = list.nextSlot;
    list.nextSlot = WORD((list.nextSlot + 1) % kDownloadedFontLimit);
    DownloadedFont& old = list.fonts[slot];
    Xl_WriteRemoveFont(xl, old.name);
    FreeRecords(old);
    std::memset(&old, 0, sizeof old);
    return slot;
}

bool AddFont(XlWriter& xl, DownloadedFontList& list, const DownloadFontIdentity& identity, const char* name)
{
    if (list.fonts == nullptr && !Xl_CreateDownloadedFontList(list)) return false;
    DownloadedCharSet* record = NewRecord(identity);
    if (record == nullptr) return false;
    const int slot = TakeSlot(xl, list);
    if (slot < 0) {
        std::free(record);
        return false;
    }
    DownloadedFont& font = list.fonts[slot];
    std::memcpy(font.name, name, kDownloadedNameLength);
    if (!AppendRecord(font, record)) {
        std::free(record);
        // The slot stays in the list under its name without characters.
        return false;
    }
    list.currentFont = SHORT(slot);
    list.currentRecord = 0;
    return true;
}

}  // namespace

bool Xl_CreateDownloadedFontList(DownloadedFontList& list)
{
    list.fonts = static_cast<DownloadedFont*>(std::calloc(kDownloadedFontInitial, sizeof(DownloadedFont)));
    list.capacity = list.fonts != nullptr ? kDownloadedFontInitial : 0;
    list.count = 0;
    list.nextSlot = 0;
    ClearCurrent(list);
    return list.fonts != nullptr;
}

void Xl_RemoveDownloadedFonts(XlWriter& xl, DownloadedFontList& list)
{
    for (WORD i = 0; i < list.count; ++i) {
        Xl_WriteRemoveFont(xl, list.fonts[i].name);
        FreeRecords(list.fonts[i]);
        std::memset(&list.fonts[i], 0, sizeof(DownloadedFont));
    }
    list.count = 0;
    list.nextSlot = 0;
    ClearCurrent(list);
    list.currentFontKey = 0;
    std::memset(list.currentFontName, 0, sizeof list.currentFontName);
    xl.gs.wCharAngle = 0xFFFF;
}

void Xl_FreeDownloadedFontList(DownloadedFontList& list)
{
    for (WORD i = 0; i < list.count; ++i) FreeRecords(list.fonts[i]);
    std::free(list.fonts);
    std::memset(&list, 0, sizeof list);
    ClearCurrent(list);
}

void Xl_MakeDownloadFontName(const DownloadFontIdentity& font, char (&out)[kDownloadedNameLength])
{
    const unsigned form = font.bitmap ? 2 : font.glyphIndex ? 1 : 0;
    const unsigned style = font.style % 10;
    const int prefix = std::snprintf(out, sizeof out, "BP%08lu%u%u", static_cast<unsigned long>(font.key), style, form);
    // The family name takes the room that is left: a long one is cut at the end of the name.
    if (prefix >= 0 && size_t(prefix) < sizeof out - 1 && font.familyName != nullptr)
        std::snprintf(out + prefix, sizeof out - size_t(prefix), "%s", font.familyName);
}

bool Xl_IsFontDownloaded(const DownloadedFontList& list, const DownloadFontIdentity& font)
{
    char name[kDownloadedNameLength];
    Xl_MakeDownloadFontName(font, name);
    const int index = FindByName(list, name);
    return index >= 0 && FindRecord(list.fonts[index], font) >= 0;
}

bool Xl_FindOrAddDownloadedFont(XlWriter& xl, DownloadedFontList& list, const DownloadFontIdentity& font)
{
    char name[kDownloadedNameLength];
    Xl_MakeDownloadFontName(font, name);
    const int index = FindByName(list, name);
    if (index >= 0) {
        DownloadedFont& found = list.fonts[index];
        const int record = FindRecord(found, font);
        if (record >= 0) {
            list.currentFont = SHORT(index);
            list.currentRecord = SHORT(record);
            return true;
        }
        // A bitmap font of that name gets a record for this key.
        DownloadedCharSet* added = font.bitmap ? NewRecord(font) : nullptr;
        if (added != nullptr && AppendRecord(found, added)) {
            list.currentFont = SHORT(index);
            list.currentRecord = SHORT(found.recordCount - 1);
            return false;
        }
        std::free(added);
        if (font.bitmap) {
            ClearCurrent(list);
            return false;
        }
    }
    if (!AddFont(xl, list, font, name)) ClearCurrent(list);
    return false;
}

bool Xl_TestAndMarkChar(DownloadedFontList& list, WORD code, bool testOnly)
{
    if (list.fonts == nullptr || list.count == 0 || list.currentFont < 0 || list.currentRecord < 0) return false;
    const DownloadedFont& font = list.fonts[list.currentFont];
    if (list.currentRecord >= font.recordCount) return false;
    DWORD& word = font.records[list.currentRecord]->bits[code / 32];
    const DWORD bit = 0x80000000u >> (code % 32);
    if ((word & bit) != 0) return true;
    if (!testOnly) word |= bit;
    return false;
}
