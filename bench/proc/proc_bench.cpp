// Loading QELMAR_U from the driver directory through the platform's loader: its process attach
// reads the model and every text of the shipped data, allocates the six message tables and binds
// the device library; unloading releases it all. QELMAR_S stays loaded after the first round, as
// it does in a process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

void LoadAndUnloadUiLibrary(benchmark::State& state)
{
    platform::SetSandboxRoot((std::filesystem::temp_directory_path() / "qelmar-proc-bench").string());
    platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
    for (auto _ : state) {
        HMODULE library = LoadLibraryW(path.c_str());
        if (!library) {
            state.SkipWithError("QELMAR_U cannot be loaded");
            break;
        }
        FreeLibrary(library);
    }
}
BENCHMARK(LoadAndUnloadUiLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
