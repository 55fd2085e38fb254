// Reset of a DEVMODE block from the defaults, merge of an application's DEVMODE into it, and the
// lookup and validation of its private record, with the model of the build's QELMAR_D.XPD.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "oemdev_checksum.h"
#include "win/platform_control.h"

namespace {

// A sandbox with the driver directory mounted, and the model and defaults built from it once.
void LoadModelOnce()
{
    // The initialiser of a function-local static runs once per process, so whichever benchmark
    // comes first does the setup and later calls only test the guard. A failed directory or model
    // load aborts, because no timing would mean anything without them.
    static const bool loaded = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "devmode-bench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so afterwards the string holds the real directory
        // name for the sandbox root.
        if (!mkdtemp(pattern.data())) std::abort();
        platform::SetSandboxRoot(pattern);
        platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD";
        if (!Mdl_LoadModel(path.c_str(), "A4")) std::abort();
        XpdFile* file = Xpd_Open(path.c_str(), 0);
        Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, "A4", nullptr);
        Xpd_Close(file);
        return true;
    }();
    (void)loaded;
}

DEVMODEW Incoming()
{
    DEVMODEW in{};
    // dmDriverExtra stays 0 from the initialiser: this input carries public fields only, and the
    // merge gets null for its private record.
    in.dmSize = sizeof(DEVMODEW);
    in.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION;
    in.dmOrientation = 2;
    in.dmPaperSize = 0;
    // Tenths of a millimetre: 210.1 by 296.9 mm, each 0.1 mm off A4's 210 by 297.
    in.dmPaperWidth = 2101;
    in.dmPaperLength = 2969;
    in.dmCopies = 3;
    in.dmDuplex = 3;
    in.dmCollate = 1;
    in.dmPrintQuality = in.dmYResolution = 1200;
    return in;
}

void BM_ResetMergeValidate(benchmark::State& state)
{
    LoadModelOnce();
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    block->devmode.dmSize = kDevModePublicSize;
    block->devmode.dmDriverExtra = kDevModeDriverExtra;
    const DEVMODEW in = Incoming();
    for (auto _ : state) {
        // Resetting in every pass makes each merge start from the defaults instead of the previous
        // pass's result.
        Dm_ResetDocDMode(&block->devmode, &block->oem, nullptr, nullptr);
        Dm_MergeDMode(&block->devmode, &block->oem, nullptr, &in, nullptr, &block->devDMode.devOption);
        const OEMDEV* found = FindOEMDevPtr(&block->devmode);
        // A null lookup skips the validation, so that pass would time less work.
        benchmark::DoNotOptimize(found && Oem_IsValidRecord(*found));
    }
}
BENCHMARK(BM_ResetMergeValidate);

void BM_ValidateOnly(benchmark::State& state)
{
    LoadModelOnce();
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    block->devmode.dmSize = kDevModePublicSize;
    block->devmode.dmDriverExtra = kDevModeDriverExtra;
    // Reset once before the timed loop, so only lookup and validation of an unmerged default
    // record are measured.
    Dm_ResetDocDMode(&block->devmode, &block->oem, nullptr, nullptr);
    for (auto _ : state) {
        const OEMDEV* found = FindOEMDevPtr(&block->devmode);
        benchmark::DoNotOptimize(found && Oem_IsValidRecord(*found));
    }
}
BENCHMARK(BM_ValidateOnly);

}  // namespace
