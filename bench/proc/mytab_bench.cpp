// A rebuild of the My Tab panel with the shipped default choice of groups: the panel's contents
// destroyed, the groups' templates copied and walked, the controls placed and created, and every
// used page procedure run over them at their start and activation.
#include <benchmark/benchmark.h>

#include "bench_sheet.h"
#include "mytab/page_mytab.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "ui/ui_common.h"
#include "win/user32.h"

namespace {

void RebuildMyTab(benchmark::State& state)
{
    bench_sheet::AttachedLibrary library(state, "qelmar-mytab-bench");
    if (!library.loaded()) return;
    bench_sheet::Sheet sheet;
    Ui_SetWorkAreaField<LONG>(&sheet.page, sheet_context::kWorkAreaHasMyTab, 1);
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(mytab::kPageTemplate), frame, Prc_DocMyTabProc,
                                   reinterpret_cast<LPARAM>(&sheet.page));
    const MyTabRecord* record = Ui_WorkAreaField<MyTabRecord*>(&sheet.page, sheet_context::kWorkAreaMyTabRecord);
    if (!page || !record || record->clonedCount == 0) {
        state.SkipWithError("My Tab cannot be made with its default groups");
    } else {
        for (auto _ : state) Ui_MyTabPanelControl(page, &sheet.page, TRUE, FALSE);
        state.counters["controls"] = static_cast<double>(record->clonedCount);
    }
    DestroyWindow(frame);
}

BENCHMARK(RebuildMyTab)->Unit(benchmark::kMillisecond);

}  // namespace
