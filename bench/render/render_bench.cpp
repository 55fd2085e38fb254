// Printing the sample document through the whole path in process: the engine harness drives
// QELMAR_G, which forwards to the rendering core QELMAR_X, which writes the PCL XL job into the
// spooler. Reports pages per second and bytes per page. Drawing calls are not turned into PCL XL
// yet, so the figures measure the job and page frame, the PDEV and the DEVMODE handling.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "print_loop.h"
#include "print_setup.h"
#include "win/engine_document.h"
#include "win/platform_control.h"

namespace {

void BM_PrintSampleDocument(benchmark::State& state)
{
    std::filesystem::remove_all(QELMAR_BENCH_SANDBOX);
    platform::SetSandboxRoot(QELMAR_BENCH_SANDBOX);
    platform::engine::Document document;
    std::string error;
    qelprint::JobOptions options;
    if (!platform::engine::LoadDocument(QELMAR_SAMPLE_DOCUMENT, document, error) ||
        !qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string output = std::string(QELMAR_BENCH_SANDBOX) + "/bench.prn";
    PrintEveryIteration(state, [&](qelprint::PrintSummary& summary, std::string& failure) {
        return qelprint::PrintToFile(document, options, output, summary, failure);
    });
    platform::UnloadAllModules();
}
BENCHMARK(BM_PrintSampleDocument)->Unit(benchmark::kMillisecond);

}  // namespace
