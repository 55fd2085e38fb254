// The print command's speed on the benchmark page set (a title, 36 lines of text, 24 curved
// shapes and a 480 x 320 colour image a page): the set is written once per page count, then read
// and printed page by page as the command prints it. Reports pages per second, job bytes per
// page and the process's peak resident memory (which only grows over the runs of one process:
// run one page count alone, e.g. --benchmark_filter=/500, to read it for that count).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pageset.h"
#include "print_loop.h"
#include "print_setup.h"
#include "win/engine_document.h"
#include "win/platform_control.h"

namespace {

void BM_PrintPageSet(benchmark::State& state)
{
    std::filesystem::remove_all(QELMAR_BENCH_SANDBOX);
    std::filesystem::create_directories(QELMAR_BENCH_SANDBOX);
    platform::SetSandboxRoot(QELMAR_BENCH_SANDBOX);
    const std::string document = std::string(QELMAR_BENCH_SANDBOX) + "/pages.qdoc";
    const std::string output = std::string(QELMAR_BENCH_SANDBOX) + "/pages.prn";
    pageset::PageSetOptions set;
    set.pages = static_cast<int>(state.range(0));
    std::string error;
    qelprint::JobOptions options;
    if (!pageset::WritePageSetFile(document, set, error) ||
        !qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PrintEveryIteration(state, [&](qelprint::PrintSummary& summary, std::string& failure) {
        platform::engine::DocumentReader reader;
        return reader.Open(document, failure) && qelprint::PrintToFile(reader, options, output, summary, failure);
    });
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    platform::UnloadAllModules();
    std::filesystem::remove(document);
}
BENCHMARK(BM_PrintPageSet)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

namespace {

// Reading alone: every page of the set read from its file, nothing printed.
void BM_ReadPageSet(benchmark::State& state)
{
    std::filesystem::create_directories(QELMAR_BENCH_SANDBOX);
    const std::string document = std::string(QELMAR_BENCH_SANDBOX) + "/read.qdoc";
    pageset::PageSetOptions set;
    set.pages = static_cast<int>(state.range(0));
    std::string error;
    if (!pageset::WritePageSetFile(document, set, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t pages = 0;
    for (auto _ : state) {
        platform::engine::DocumentReader reader;
        platform::engine::DocPage page;
        if (!reader.Open(document, error)) break;
        while (reader.NextPage(page, error)) ++pages;
        if (!error.empty()) break;
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    std::filesystem::remove(document);
}
BENCHMARK(BM_ReadPageSet)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
