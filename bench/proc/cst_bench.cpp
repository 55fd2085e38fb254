// DoConstraints for one change on the Basics page made from its dialog template, with the
// shipped rules: the value binding of the whole control table and the evaluation pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cst/cst_pass.h"
#include "devmode/doc_defaults.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/kernel32.h"
#include "win/prsht.h"
#include "win/platform_control.h"

namespace {

void DoConstraintsForOneChange(benchmark::State& state, WORD control)
{
    platform::SetSandboxRoot((std::filesystem::temp_directory_path() / "qelmar-cst-bench").string());
    platform::MountDirectory(platform::kPrinterDriverDirectory, QELMAR_DRIVER_DIR);
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library) {
        state.SkipWithError("QELMAR_U cannot be loaded");
        return;
    }
    Mdl_LibraryEntry(library, DLL_PROCESS_ATTACH, nullptr);
    std::vector<BYTE> sheet(sheet_context::kSize);
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    block->oem = Mdl_DefaultOEMDev();
    block->devDMode.devOption = *Mdl_DefaultDevOption();
    block->devDMode.devOption.DisplayConstMsg = 1;
    DModeBlock* pointer = block.get();
    std::memcpy(sheet.data() + sheet_context::kDModeBlock, &pointer, sizeof pointer);
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.lParam = reinterpret_cast<LPARAM>(sheet.data());
    HWND dialog = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(200), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (!dialog) {
        state.SkipWithError("the Basics template cannot be made");
    } else {
        SetWindowLongPtrW(dialog, GWLP_ID, 200);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&page));
        for (auto _ : state) benchmark::DoNotOptimize(DoConstraints(0, dialog, nullptr, control, -1));
        DestroyWindow(dialog);
    }
    Mdl_LibraryEntry(library, DLL_PROCESS_DETACH, nullptr);
    FreeLibrary(library);
}

// A change of the media type, which the most rules name, and of the copies, which none names.
BENCHMARK_CAPTURE(DoConstraintsForOneChange, MediaType, WORD{1003})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DoConstraintsForOneChange, Copies, WORD{1011})->Unit(benchmark::kMicrosecond);

}  // namespace
