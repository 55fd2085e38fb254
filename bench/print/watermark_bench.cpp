// Printing with a watermark tiled over every page: the document events draw the stamps with GDI
// on the printer device context at the end of each page, and the renderer writes them as text.
// Pages are a title and a few lines each, so the watermark's share of the work shows; the second
// argument switches the watermark off for comparison. Reports pages per second (wall clock) and
// job bytes per page.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "print_loop.h"
#include "print_setup.h"
#include "win/engine_document.h"
#include "win/platform_control.h"

namespace {

platform::engine::Document TextPages(int count)
{
    platform::engine::Document document;
    document.name = "watermark bench";
    for (int p = 0; p < count; ++p) {
        platform::engine::DocPage page{0, 595, 842, {}};
        for (int line = 0; line < 8; ++line) {
            platform::engine::TextItem text;
            text.origin = {72, 90.0 + line * 24};
            text.font = "Arial";
            text.size = line == 0 ? 20 : 11;
            text.text = line == 0 ? u"Quarterly report" : u"The quick brown fox jumps over the lazy dog.";
            page.items.push_back({0, {}, text});
        }
        document.pages.push_back(std::move(page));
    }
    return document;
}

void BM_PrintTiledWatermark(benchmark::State& state)
{
    const std::string sandbox = std::string(QELMAR_BENCH_SANDBOX) + "-watermark";
    std::filesystem::remove_all(sandbox);
    std::filesystem::create_directories(sandbox);
    platform::SetSandboxRoot(sandbox);
    std::string error;
    qelprint::JobOptions options;
    options.settings = {{"bWmk", state.range(1) ? "1" : "0"},
                        {"WmkInfo.szWmkStr", "CONFIDENTIAL"},
                        {"WmkInfo.szFontName", "Arial"},
                        {"WmkInfo.wSize", "36"},
                        {"WmkInfo.nAngle", "45"},
                        {"WmkInfo.bMultiStamp", "1"}};
    if (!qelprint::EnsurePrinter(options, QELMAR_DRIVER_DIR, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const platform::engine::Document document = TextPages(static_cast<int>(state.range(0)));
    const std::string output = sandbox + "/watermark.prn";
    PrintEveryIteration(state, [&](qelprint::PrintSummary& summary, std::string& failure) {
        return qelprint::PrintToFile(document, options, output, summary, failure);
    });
    platform::UnloadAllModules();
}
BENCHMARK(BM_PrintTiledWatermark)
    ->Args({100, 1})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
