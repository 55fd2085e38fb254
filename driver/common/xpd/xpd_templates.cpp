// Readers of the command template file: section search, template sections with their chained
// lines, and the key/value list of a section. Counts are checked against the file before any
// allocation; chains are followed at most their stated count.
#include "xpd/xpd_templates.h"

#include <algorithm>
#include <cstring>

#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

void CopyName(char (&out)[32], const char (&in)[32])
{
    wstr::CopyAscii(out, sizeof(out), std::string_view(in, strnlen(in, sizeof(in))));
}

// Fills the lines of one template from its chain; false when the lines cannot be allocated.
// `lineBudget` is the number of line records the rest of the file can still hold: every line
// record takes 44 bytes of it, so the templates of a section together never claim more lines
// than the file has room for, and nothing is allocated for a count beyond that.
bool ReadTemplateLines(XpdFile* file, const XpdTemplateItem& item, DWORD lineTextSize, uint64_t& lineBudget, void** out)
{
    if (item.lineCount > lineBudget) return false;
    lineBudget -= item.lineCount;
    const size_t recordSize = 32 + lineTextSize;
    auto* lines = static_cast<BYTE*>(GlobalAlloc(GPTR, (static_cast<size_t>(item.lineCount) + 1) * recordSize));
    if (!lines) return false;
    DWORD at = item.firstLine;
    for (DWORD i = 0; i < item.lineCount && at != 0; ++i) {
        XpdTemplateLineRecord record{};
        if (!Xpd_ReadRecord(file, at, &record, sizeof(record))) break;
        BYTE* line = lines + i * recordSize;
        wstr::CopyAscii(reinterpret_cast<char*>(line), 32,
                        std::string_view(record.name, strnlen(record.name, sizeof(record.name))));
        // A text size of 0 is malformed (the terminator counts); it reads as an empty text.
        DWORD textBytes = std::min(std::max<DWORD>(record.textSize, 1), lineTextSize) - 1;
        if (textBytes > 0) Xpd_ReadBytes(file, record.text, textBytes, line + 32);
        line[32 + textBytes] = 0;
        at = record.next;
    }
    *out = lines;
    return true;
}

}  // namespace

BOOL Rnd_ReadSectionEntry(XpdFile* file, DWORD offset, XpdSectionEntry* out)
{
    return Xpd_ReadRecord(file, offset, out, sizeof(*out));
}

DWORD Rnd_FindCommandSection(XpdFile* file, LPCSTR name)
{
    if (!file || !name) return 0;
    XpdFileHead head{};
    if (Xpd_Read(file, &head, sizeof(head), 0) != sizeof(head)) return 0;
    uint64_t limit = head.directoryLimit;
    if (file->sizeKnown) limit = std::min<uint64_t>(limit, file->size);
    uint64_t maxSteps = limit / kXpdSectionSearchSize + 1;
    DWORD offset = sizeof(XpdFileHead);
    for (uint64_t step = 0; step < maxSteps; ++step) {
        XpdSectionEntry entry{};
        if (Xpd_Read(file, &entry, kXpdSectionSearchSize, offset) != kXpdSectionSearchSize) return 0;
        entry.name[sizeof(entry.name) - 1] = 0;
        if (Xpd_NameEquals(entry.name, name)) return offset < head.directoryLimit ? offset : 0;
        if (entry.next == 0 || entry.next >= limit) return 0;
        offset = entry.next;
    }
    return 0;
}

CommandTemplate* Rnd_ReadTemplateSection(XpdFile* file, LPCSTR sectionName, DWORD lineTextSize)
{
    if (lineTextSize == 0) return nullptr;
    XpdSectionEntry section{};
    if (!Rnd_ReadSectionEntry(file, Rnd_FindCommandSection(file, sectionName), &section)) return nullptr;
    DWORD count = std::min(section.itemCount, kMaxTemplatesPerSection);
    if (!Xpd_Fits(file, section.itemArray, count, sizeof(DWORD))) return nullptr;
    auto* templates =
        static_cast<CommandTemplate*>(GlobalAlloc(GPTR, (static_cast<size_t>(count) + 1) * sizeof(CommandTemplate)));
    if (!templates) return nullptr;
    uint64_t lineBudget = file->size / sizeof(XpdTemplateLineRecord);
    for (DWORD i = 0; i < count; ++i) {
        DWORD itemOffset = 0;
        XpdTemplateItem item{};
        if (!Xpd_ReadU32(file, section.itemArray + 4 * i, &itemOffset) ||
            !Xpd_ReadRecord(file, itemOffset, &item, sizeof(item)))
            continue;
        CopyName(templates[i].name, item.name);
        ReadTemplateLines(file, item, lineTextSize, lineBudget, &templates[i].lines);
    }
    return templates;
}

void Rnd_FreeTemplateSection(CommandTemplate* templates)
{
    if (!templates) return;
    // An unreadable template leaves a zeroed record in the middle of the list, so the number of
    // records comes from the block's size, not from the end record.
    size_t count = GlobalSize(templates) / sizeof(CommandTemplate);
    for (size_t i = 0; i < count; ++i) {
        if (templates[i].lines) GlobalFree(templates[i].lines);
    }
    GlobalFree(templates);
}

DWORD Rnd_ReadSectionPairs(XpdFile* file, LPCSTR sectionName, XpdPair* out, DWORD capacity)
{
    XpdSectionEntry section{};
    if (!out || !Rnd_ReadSectionEntry(file, Rnd_FindCommandSection(file, sectionName), &section) ||
        section.itemCount == 0)
        return 0;
    DWORD first = 0;
    XpdSectionPairList list{};
    if (!Xpd_ReadU32(file, section.itemArray, &first) || !Xpd_ReadRecord(file, first, &list, sizeof(list))) return 0;
    if (!Xpd_Fits(file, list.pairs, list.count, sizeof(XpdPair))) return 0;
    DWORD count = std::min(list.count, capacity);
    for (DWORD i = 0; i < count; ++i) {
        XpdPair pair{};
        Xpd_ReadRecord(file, list.pairs + i * static_cast<DWORD>(sizeof(XpdPair)), &pair, sizeof(pair));
        pair.key[sizeof(pair.key) - 1] = 0;
        pair.value[sizeof(pair.value) - 1] = 0;
        out[i] = pair;
    }
    return count;
}
