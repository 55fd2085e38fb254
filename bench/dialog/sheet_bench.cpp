// The printing preferences of a sandbox printer opened headless through the driver, as an
// application opens them: the sheet made with its first page started, activated and painted, then
// cancelled; the same closed with OK (the settings checked by the printer's rules, given back and
// kept for the next print, as the print command's --preferences with a script of "ok" does); and
// the same with Basics shown and changed (the collate check box clicked, each click
// running the page's change cycle and repainting the page). The second reports changes per second
// beside the time of one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "print_sheets.h"
#include "win/platform_control.h"

namespace {

bool Prepare(benchmark::State& state, qelprint::JobOptions& options)
{
    const std::string sandbox = std::string(QELMAR_BENCH_SANDBOX) + "-sheet";
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(sandbox);
    platform::SetSandboxRoot(sandbox);
    std::string error;
    if (!qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void Run(benchmark::State& state, const qelprint::SheetRun& run, const qelprint::JobOptions& options)
{
    for (auto _ : state) {
        qelprint::SheetOutcome outcome;
        std::string error;
        if (!qelprint::RunSheet(options, run, outcome, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}

void BM_OpenPreferencesSheet(benchmark::State& state)
{
    qelprint::JobOptions options;
    if (!Prepare(state, options)) return;
    Run(state, qelprint::SheetRun{}, options);
    platform::UnloadAllModules();
}
BENCHMARK(BM_OpenPreferencesSheet)->Unit(benchmark::kMillisecond);

void BM_OpenPreferencesSheetAndOk(benchmark::State& state)
{
    qelprint::JobOptions options;
    if (!Prepare(state, options)) return;
    qelprint::SheetRun run;
    run.script.push_back({"ok", {}, 1});
    for (auto _ : state) {
        qelprint::SheetOutcome outcome;
        std::string error;
        if (!qelprint::RunSheet(options, run, outcome, error) || !outcome.accepted) {
            state.SkipWithError(error.empty() ? "the sheet was not accepted" : error.c_str());
            break;
        }
    }
    platform::UnloadAllModules();
}
BENCHMARK(BM_OpenPreferencesSheetAndOk)->Unit(benchmark::kMillisecond);

void BM_BasicsChanges(benchmark::State& state)
{
    qelprint::JobOptions options;
    if (!Prepare(state, options)) return;
    qelprint::SheetRun run;
    const int changes = static_cast<int>(state.range(0));
    // The sheet may open on another page (My Tab); the clicks go to Basics' own check box.
    run.script.push_back({"page", {"2"}, 1});
    for (int i = 0; i < changes; ++i) run.script.push_back({"click", {"1014"}, i + 2});
    Run(state, run, options);
    state.SetItemsProcessed(state.iterations() * changes);
    platform::UnloadAllModules();
}
BENCHMARK(BM_BasicsChanges)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
