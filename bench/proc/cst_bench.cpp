// DoConstraints for one change on the Basics page made from its dialog template, with the
// shipped rules: the value binding of the whole control table and the evaluation pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_sheet.h"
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
    bench_sheet::AttachedLibrary library(state, "qelmar-cst-bench");
    if (!library.loaded()) return;
    bench_sheet::Sheet sheet;
    sheet.block->devDMode.devOption = *Mdl_DefaultDevOption();
    sheet.block->devDMode.devOption.DisplayConstMsg = 1;
    HWND dialog = CreateDialogParamW(
        Ui_DialogLibrary(), MAKEINTRESOURCEW(200), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; },
        0);
    if (!dialog) {
        state.SkipWithError("the Basics template cannot be made");
    } else {
        SetWindowLongPtrW(dialog, GWLP_ID, 200);
        SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
        for (auto _ : state) benchmark::DoNotOptimize(DoConstraints(0, dialog, nullptr, control, -1));
        DestroyWindow(dialog);
    }
}

// A change of the media type, which the most rules name, and of the copies, which none names.
BENCHMARK_CAPTURE(DoConstraintsForOneChange, MediaType, WORD{1003})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DoConstraintsForOneChange, Copies, WORD{1011})->Unit(benchmark::kMicrosecond);

}  // namespace
