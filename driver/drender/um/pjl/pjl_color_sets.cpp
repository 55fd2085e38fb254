// The colour-setting command sets of a RenderPdev: the entry "ColorSettingCommand" of
// QELMAR_D.XPD read into named sets of key/value lines. The job header looks a set up by the
// colour mode's name and takes, for each per-object colour template, the line its item names.
#include <cstring>

#include "pjl.h"
#include "win/kernel32.h"

namespace {

// Copies at most 31 characters of a fixed 32-byte field of the file; the copy stays terminated.
void CopyName(char (&out)[32], const char (&in)[32])
{
    std::memcpy(out, in, sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

// The lines of one set: `lineCount` + 1 zeroed lines, the last one the empty end. Null when the
// lines do not lie within the file or memory runs out: the set then keeps no lines.
ColorCommandLine* ReadLines(XpdFile* file, const XpdCommandSetItem& item)
{
    if (item.lineCount != 0 && !Xpd_Fits(file, item.firstLine, item.lineCount, sizeof(XpdPair))) return nullptr;
    auto* lines = static_cast<ColorCommandLine*>(
        GlobalAlloc(GPTR, (static_cast<size_t>(item.lineCount) + 1) * sizeof(ColorCommandLine)));
    if (lines == nullptr) return nullptr;
    for (DWORD i = 0; i < item.lineCount; ++i) {
        XpdPair pair{};
        Xpd_ReadRecord(file, item.firstLine + static_cast<DWORD>(sizeof(XpdPair)) * i, &pair, sizeof pair);
        CopyName(lines[i].key, pair.key);
        CopyName(lines[i].value, pair.value);
    }
    return lines;
}

}  // namespace

void Rnd_ReadColorSettingCommandsFrom(RenderPdev* pdev, XpdFile* file)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "ColorSettingCommand", &entry)) return;
    // One set per item, never more than the file could hold: a damaged count allocates nothing.
    if (!Xpd_EntryFits(file, &entry, sizeof(XpdCommandSetItem))) return;
    const DWORD count = entry.items.count;
    auto* sets =
        static_cast<ColorCommandSet*>(GlobalAlloc(GPTR, (static_cast<size_t>(count) + 1) * sizeof(ColorCommandSet)));
    if (sets == nullptr) return;
    pdev->colorCommandSets = sets;
    // Sets are kept packed: the first one without a name ends the array, so an item that cannot be
    // read, or has no name (no lookup could find it), is left out rather than leaving a gap.
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i) {
        DWORD offset = 0;
        XpdCommandSetItem item{};
        if (!Xpd_ItemOffset(file, &entry, i, &offset) || !Xpd_ReadRecord(file, offset, &item, sizeof item)) continue;
        if (item.name[0] == '\0') continue;
        CopyName(sets[kept].name, item.name);
        sets[kept++].items = ReadLines(file, item);
    }
}

void Rnd_ReadColorSettingCommands(RenderPdev* pdev)
{
    // The model description as the library read it at load, not the file as it is now.
    if (XpdFile* file = Rnd_ModelDataFile()) Rnd_ReadColorSettingCommandsFrom(pdev, file);
}

void Rnd_FreeColorSettingCommands(RenderPdev* pdev)
{
    auto* sets = static_cast<ColorCommandSet*>(pdev->colorCommandSets);
    pdev->colorCommandSets = nullptr;
    if (sets == nullptr) return;
    for (ColorCommandSet* set = sets; set->name[0] != '\0'; ++set)
        if (set->items != nullptr) GlobalFree(set->items);
    GlobalFree(sets);
}
