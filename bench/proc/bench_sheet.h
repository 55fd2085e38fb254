// What the QELMAR_U benchmarks share: the library loaded from the build's driver folder into a
// sandbox of its own and attached, and a sheet whose working block starts from the defaults.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode_block.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/prsht.h"

namespace bench_sheet {

// QELMAR_U attached for the benchmark's run; `loaded` is false (and the state skipped) when the
// library cannot be loaded.
class AttachedLibrary {
public:
    AttachedLibrary(benchmark::State& state, const char* sandbox)
    {
        platform::SetSandboxRoot((std::filesystem::temp_directory_path() / sandbox).string());
        platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
        library_ = LoadLibraryW(path.c_str());
        if (!library_) {
            state.SkipWithError("QELMAR_U cannot be loaded");
            return;
        }
        Mdl_LibraryEntry(library_, DLL_PROCESS_ATTACH, nullptr);
    }
    ~AttachedLibrary()
    {
        if (!library_) return;
        Mdl_LibraryEntry(library_, DLL_PROCESS_DETACH, nullptr);
        FreeLibrary(library_);
    }
    AttachedLibrary(const AttachedLibrary&) = delete;
    AttachedLibrary& operator=(const AttachedLibrary&) = delete;
    bool loaded() const { return library_ != nullptr; }

private:
    HMODULE library_ = nullptr;
};

// A sheet context whose working block holds the default settings, and its page record.
struct Sheet {
    std::vector<BYTE> bytes = std::vector<BYTE>(sheet_context::kSize);
    std::unique_ptr<DModeBlock> block = std::make_unique<DModeBlock>();
    PROPSHEETPAGEW page{};

    Sheet()
    {
        std::memset(block.get(), 0, sizeof(DModeBlock));
        block->oem = Mdl_DefaultOEMDev();
        DModeBlock* pointer = block.get();
        std::memcpy(bytes.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
        page.dwSize = sizeof page;
        page.lParam = reinterpret_cast<LPARAM>(bytes.data());
    }
};

}  // namespace bench_sheet
