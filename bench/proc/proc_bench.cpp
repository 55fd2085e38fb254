// Loading QELMAR_U from the driver directory through the platform's loader: its process attach
// reads the model and every text of the shipped data, allocates the six message tables and binds
// the device library; unloading releases it all (QELMAR_S stays loaded after the first round, as
// it does in a process). And the attach and detach alone: this program's copy of the library's
// entry run with the loaded module's handle, so the siblings are already loaded and only the
// library's own work is measured.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "proc/proc_state.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

std::u16string UiLibraryPath()
{
    platform::SetSandboxRoot((std::filesystem::temp_directory_path() / "qelmar-proc-bench").string());
    platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
    return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
}

void LoadAndUnloadUiLibrary(benchmark::State& state)
{
    const std::u16string path = UiLibraryPath();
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

void AttachAndDetachUiLibrary(benchmark::State& state)
{
    HMODULE library = LoadLibraryW(UiLibraryPath().c_str());
    if (!library) {
        state.SkipWithError("QELMAR_U cannot be loaded");
        return;
    }
    for (auto _ : state) {
        Mdl_LibraryEntry(library, DLL_PROCESS_ATTACH, nullptr);
        Mdl_LibraryEntry(library, DLL_PROCESS_DETACH, nullptr);
    }
    FreeLibrary(library);
}
BENCHMARK(AttachAndDetachUiLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
