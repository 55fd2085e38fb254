// Opening QELMAR_D.XPD and reading every entry as the model builders do: each entry found by
// name, its items, their strings, its text chain and its pairs or range.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "win/platform_control.h"
#include "xpd.h"

namespace {

// A sandbox with the build's driver directory mounted where the spooler keeps it.
const std::u16string& DescriptionPath()
{
    static const std::u16string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "xpd-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        platform::SetSandboxRoot(pattern);
        platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
        return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD";
    }();
    return path;
}

std::vector<std::string> EntryNames(XpdFile* file)
{
    std::vector<std::string> names;
    XpdFileHead head{};
    Xpd_Read(file, &head, sizeof(head), 0);
    for (DWORD at = 8; at != 0 && at < head.directoryLimit && names.size() < 10000;) {
        XpdEntryHeader header{};
        if (!Xpd_ReadEntryHeader(file, at, &header)) break;
        names.emplace_back(header.name, strnlen(header.name, sizeof(header.name)));
        at = header.next;
    }
    return names;
}

void ReadEntry(XpdFile* file, const std::string& name)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, name.c_str(), &entry)) return;
    char key[kXpdStringCapacity];
    WCHAR text[48];
    for (DWORD i = 0; i < entry.items.count; ++i) {
        DWORD at = 0;
        XpdTextItem head{};  // every item record begins with its key offset, its name at 8
        if (!Xpd_ItemOffset(file, &entry, i, &at) || !Xpd_ReadTextItem(file, at, &head)) continue;
        Xpd_ReadString(file, head.key, key, sizeof(key));
        Xpd_ReadWString(file, head.text, text, 48);
        if (name == "PaperSize") {
            XpdPaperSizeItem paper{};
            Xpd_ReadPaperSizeItem(file, at, &paper);
            Xpd_ReadWString(file, paper.altText, text, 48);
        }
    }
    XpdTextWalk walk;
    XpdTextItem item;
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) Xpd_ReadWString(file, item.text, text, 48);
    LONG range[3];
    Xpd_ReadRange(file, entry.offset + kXpdRangeOffset, range);
    Xpd_GetDefaultItemKey(file, name.c_str(), key, 64);
}

void BM_OpenAndReadEveryEntry(benchmark::State& state)
{
    const std::u16string& path = DescriptionPath();
    XpdFile* probe = Xpd_Open(path.c_str(), 0);
    if (!probe) {
        state.SkipWithError("QELMAR_D.XPD is not in the driver directory");
        return;
    }
    std::vector<std::string> names = EntryNames(probe);
    Xpd_Close(probe);
    for (auto _ : state) {
        XpdFile* file = Xpd_Open(path.c_str(), 0);
        for (const std::string& name : names) ReadEntry(file, name);
        Xpd_Close(file);
    }
    state.counters["entries"] = static_cast<double>(names.size());
}
BENCHMARK(BM_OpenAndReadEveryEntry)->Unit(benchmark::kMicrosecond);

}  // namespace
