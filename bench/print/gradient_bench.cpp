// A gradient far wider than the page under a small clip: a triangle gradient 14,401 x 220 points
// clipped to 210 x 170 points, printed as the command prints it. What the fill costs should follow
// the clip, not the shape: reports pages per second, job bytes per page and the process's peak
// resident memory (run it alone to read that for this page).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "print_loop.h"
#include "print_setup.h"
#include "win/engine_document.h"
#include "win/platform_control.h"

namespace {

void BM_ClippedWideGradient(benchmark::State& state)
{
    const std::string sandbox = std::string(QELMAR_BENCH_SANDBOX) + "-gradient";
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(sandbox);
    platform::SetSandboxRoot(sandbox);
    const std::string document = sandbox + "/gradient.qdoc";
    const std::string output = sandbox + "/gradient.prn";
    std::ofstream(document) << "qdoc 1\ndocument \"Clipped gradient\"\npage 612 792\n  clip rect 100 100 310 270\n"
                            << "  gradient -7000 80 7401 300 #ff0000 #0000ff triangle\nend\n";
    std::string error;
    qelprint::JobOptions options;
    if (!qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PrintEveryIteration(state, [&](qelprint::PrintSummary& summary, std::string& failure) {
        platform::engine::DocumentReader reader;
        return reader.Open(document, failure) && qelprint::PrintToFile(reader, options, output, summary, failure);
    });
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
    platform::UnloadAllModules();
}
BENCHMARK(BM_ClippedWideGradient)->Unit(benchmark::kMillisecond);

}  // namespace
