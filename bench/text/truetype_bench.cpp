// Opening a font checks every table, 'loca' entry and composite glyph; measured on the Debian
// DejaVu Sans (6,253 glyphs, many composites) and IPAGothic (12,728 glyphs, 5.7 MB of outlines).
#include "truetype_font.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> ReadFont(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void OpenFont(benchmark::State& state, const char* path)
{
    const std::vector<uint8_t> image = ReadFont(path);
    if (image.empty()) {
        state.SkipWithError("font not installed (scripts/setup.sh)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(TrueTypeFont::Open(image, 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

// 5,000 characters of a page of Japanese text looked up through the format-4 segments.
void LookupPage(benchmark::State& state)
{
    const std::vector<uint8_t> image = ReadFont("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
    const auto font = image.empty() ? std::nullopt : TrueTypeFont::Open(image, 0);
    if (!font) {
        state.SkipWithError("font not installed (scripts/setup.sh)");
        return;
    }
    for (auto _ : state) {
        unsigned sum = 0;
        for (unsigned i = 0; i < 5000; ++i) sum += font->GlyphIdForCharacter(char16_t(0x4E00 + (i * 37) % 0x5000));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
}

}  // namespace

BENCHMARK_CAPTURE(OpenFont, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenFont, IpaGothic, "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LookupPage)->Unit(benchmark::kMicrosecond);
