// The row conversions of colour sources into red, green, blue bytes on one 600 dpi A4 row
// (4,960 pixels): 24-bit rows with red and blue exchanged or copied, 32-bit rows with the fourth
// byte dropped with and without the exchange, each by every instruction set the processor has
// (Portable is the pixel-by-pixel rule). Counter: bytes written per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "xl_draw.h"

namespace {

constexpr LONG kWidth = 4960;

struct Conversion {
    const char* name;
    int bits;
    BYTE code;
};
constexpr Conversion kConversions[] = {
    {"swap24", 24, 6}, {"copy24", 24, 8}, {"swap32to24", 32, 6}, {"drop32to24", 32, 8}};
const char* const kShuffleNames[] = {"portable", "ssse3", "avx2"};

void BM_ConvertRow(benchmark::State& state)
{
    const Conversion& conversion = kConversions[state.range(0)];
    const auto shuffle = XlRowShuffle(state.range(1));
    state.SetLabel(std::string(conversion.name) + "/" + kShuffleNames[state.range(1)]);
    if (shuffle > Xl_BestRowShuffle()) {
        state.SkipWithError("the processor lacks this instruction set");
        return;
    }
    std::vector<BYTE> source(size_t(kWidth) * conversion.bits / 8), target(size_t(kWidth) * 3);
    std::mt19937 random(5);
    for (BYTE& b : source) b = BYTE(random());
    for (auto _ : state) {
        Xl_ConvertRowToRgbWith(shuffle, source.data(), target.data(), nullptr, conversion.code, conversion.bits,
                               kWidth);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(target.size()));
}

}  // namespace

BENCHMARK(BM_ConvertRow)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}});
