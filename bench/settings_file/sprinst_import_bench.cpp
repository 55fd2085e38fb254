// Settings imports through QELMAR_U's exports, as a deployment tool calls them, on two large
// files: a 2 MB settings file (210,000 keys without a value before the one that counts) and one of
// 10,000 keys of 1,000 characters. Each import reads the file's keys and their values; the time
// must grow with the file, not with its square. $QELMAR_BENCH_DRIVER_DIR names another build's
// driver folder to measure instead of this build's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "devmode_block.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

using SprinstProc = int (*)(LPCSTR, LPCSTR);
constexpr char16_t kPrinter[] = u"Import Printer";

// The sandbox with an installed printer whose driver is the build's, and QELMAR_U loaded from it;
// null when it cannot be had.
HMODULE Setup()
{
    static HMODULE library = []() -> HMODULE {
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "qelmar-sprinst-bench";
        std::filesystem::remove_all(root);
        platform::SetSandboxRoot(root.string());
        platform::PrinterInstall install;
        install.name = kPrinter;
        install.port = u"FILE:";
        install.driverName = u"Bench PCL XL Driver";
        // Another build's driver folder may be given to compare the two.
        const char* other = std::getenv("QELMAR_BENCH_DRIVER_DIR");
        install.driverHostDirectory = other && *other ? other : QELMAR_DRIVER_DIR;
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL"};
        DevDMode record{};
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
        for (const DevDModeChunk& chunk : kDevDModeChunks)
            install.printerData.push_back({u"", chunk.name, REG_BINARY,
                                           std::vector<BYTE>(bytes + chunk.offset, bytes + chunk.offset + chunk.size)});
        if (!platform::InstallPrinter(install)) return nullptr;
        return LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
    }();
    return library;
}

// Writes C:\<name> of the sandbox: the section header, then the lines.
void WriteFile(const char* name, const std::string& section, const std::string& lines)
{
    std::string host;
    platform::MapWindowsPath(u"C:\\" + std::u16string(name, name + std::char_traits<char>::length(name)), host);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc) << "[" << section << "]\r\n" << lines;
}

// 2 MB of keys without a value, then the keys the import takes.
std::string TwoMegabytes(const std::string& last)
{
    std::string lines;
    for (int i = 0; lines.size() < (2u << 20); ++i) lines += "k" + std::to_string(i) + "=\r\n";
    return lines + last;
}

// 10,000 keys of 1,000 characters with a value each, then the keys the import takes.
std::string LongKeys(const std::string& last)
{
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        std::string key = "k" + std::to_string(i);
        key.resize(1000, 'x');
        lines += key + "=1\r\n";
    }
    return lines + last;
}

void Import(benchmark::State& state, const char* function, const char* section, std::string (*file)(const std::string&),
            const std::string& last)
{
    HMODULE library = Setup();
    auto import = library ? reinterpret_cast<SprinstProc>(GetProcAddress(library, function)) : nullptr;
    if (!import) {
        state.SkipWithError("QELMAR_U or its import cannot be had");
        return;
    }
    const std::string lines = file(last);
    WriteFile("import.ini", section, lines);
    for (auto _ : state) {
        if (import("Import Printer", "C:\\import.ini") != 0) {
            state.SkipWithError("the import failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

void FixSettingTwoMegabytes(benchmark::State& state)
{
    Import(state, "SPRINST_FixSetting", "FixSetting", TwoMegabytes, "SelectColor=Grayscale\r\n");
}
BENCHMARK(FixSettingTwoMegabytes)->Unit(benchmark::kMillisecond);

void FixSettingLongKeys(benchmark::State& state)
{
    Import(state, "SPRINST_FixSetting", "FixSetting", LongKeys, "SelectColor=Grayscale\r\n");
}
BENCHMARK(FixSettingLongKeys)->Unit(benchmark::kMillisecond);

void PersonalInfoTwoMegabytes(benchmark::State& state)
{
    Import(state, "SPRINST_PersonalInfoImport", "PersonalInfo", TwoMegabytes,
           "ZQUserName=Public\r\nServerSetting=3\r\n");
}
BENCHMARK(PersonalInfoTwoMegabytes)->Unit(benchmark::kMillisecond);

void PersonalInfoLongKeys(benchmark::State& state)
{
    Import(state, "SPRINST_PersonalInfoImport", "PersonalInfo", LongKeys, "ZQUserName=Public\r\nServerSetting=3\r\n");
}
BENCHMARK(PersonalInfoLongKeys)->Unit(benchmark::kMillisecond);

}  // namespace
