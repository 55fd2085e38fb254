// The print command's speed on the benchmark page set (a title, 36 lines of text, 24 curved
// shapes and a 480 x 320 colour image a page): the set is written once per page count, then read
// and printed page by page as the command prints it. Reports pages per second, job bytes per
// page and the process's peak resident memory (which only grows over the runs of one process:
// run one page count alone, e.g. --benchmark_filter=/500, to read it for that count).
#include <benchmark/benchmark.h>

#include <filesystem>

#include <sys/resource.h>

#include "pageset.h"
#include "print_setup.h"
#include "win/engine_document.h"
#include "win/platform_control.h"

namespace {

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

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
    if (!pageset::WritePageSetFile(document, set, error) || !qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int64_t pages = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        platform::engine::DocumentReader reader;
        qelprint::PrintSummary summary;
        if (!reader.Open(document, error) || !qelprint::PrintToFile(reader, options, output, summary, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        pages += summary.pages;
        bytes += summary.bytes;
    }
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = pages > 0 ? static_cast<double>(bytes) / static_cast<double>(pages) : 0.0;
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    platform::UnloadAllModules();
    std::filesystem::remove(document);
}
BENCHMARK(BM_PrintPageSet)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
