// Loading the Easy Sets of a printer (25 shared sets in printer data, 25 private sets and their
// display order in the user's key) and finding the set the current settings came from, reading
// its private settings back: what every sheet opening does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "devmode/user_registry.h"
#include "oemdev_table.h"
#include "settings_file/easy_set_store.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

constexpr char16_t kPrinter[] = u"Bench Printer";
constexpr char16_t kDriver[] = u"Bench PCL XL Driver";

HANDLE PrinterWithFiftySets()
{
    static HANDLE printer = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "easyset-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        platform::SetSandboxRoot(pattern);
        platform::PrinterInstall install;
        install.name = kPrinter;
        install.port = u"IP_192.0.2.10";
        install.driverName = kDriver;
        install.driverHostDirectory = QELMAR_DRIVER_DIR;
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        if (!platform::InstallPrinter(install)) std::abort();
        std::u16string name = kPrinter;
        HANDLE handle = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(name.data(), &handle, &defaults)) std::abort();

        auto record = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
        EasySetList list{};
        for (int i = 0; i < 50; ++i) {
            SettingsImage image{};
            std::memcpy(image.header.magic, "ZQES", 4);
            image.header.versionnum = 1;
            const std::u16string setName = u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                           std::u16string(1, static_cast<char16_t>(u'0' + i / 26));
            std::memcpy(image.header.name, setName.c_str(), (setName.size() + 1) * 2);
            record->nCopies = static_cast<SHORT>(i + 1);
            image.oemdev = record.get();
            EasySetRecord* set = Es_RecordFromImage(&image);
            if (!set || !Es_AppendSet(&list, set, i % 2)) std::abort();
        }
        if (!Es_SaveSharedSets(&list, handle) || !Es_SavePrivateSets(&list, Mdl_VendorWord(), kPrinter, kDriver) ||
            !Es_SaveOrder(&list, Mdl_VendorWord(), kPrinter, kDriver))
            std::abort();
        Es_FreeSets(&list);
        return handle;
    }();
    return printer;
}

void BM_LoadFiftySetsAndFindTheCurrent(benchmark::State& state)
{
    HANDLE printer = PrinterWithFiftySets();
    auto current = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
    current->byEasySetKind = 2;
    std::memcpy(current->szEasySetName, u"Set X1", 14);  // the 50th set, private
    auto working = std::make_unique<OEMDEV>(*current);
    auto table = std::make_unique<EasySetOrderTable>();
    for (auto _ : state) {
        EasySetList list{};
        Es_LoadSharedSets(&list, printer);
        Es_LoadPrivateSets(&list, Mdl_VendorWord(), kPrinter, kDriver);
        Es_LoadOrder(table.get(), Mdl_VendorWord(), kPrinter, kDriver);
        Es_ApplyOrder(&list, table.get());
        EasySetRecord* found = Es_FindSetOfSettings(&list, current.get(), u"Default");
        if (!found) std::abort();
        SettingsImage* image = Es_LoadEasySetImage(nullptr, found, working.get());
        if (!image) std::abort();
        Es_FreeSettingsImageLists(image);
        GlobalFree(image);
        benchmark::DoNotOptimize(working->nCopies);
        Es_FreeSets(&list);
    }
}
BENCHMARK(BM_LoadFiftySetsAndFindTheCurrent)->Unit(benchmark::kMillisecond);

}  // namespace
