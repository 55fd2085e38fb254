// Throughput of the PackBits and DeltaRow row encoders on A4 rows at 600 dpi (4,960 pixels,
// 24-bit colour, 14,880 bytes) of four kinds of content, with a copy of the row as the yardstick,
// and the cost of writing a page of 10,000 path operators into a sink that only counts bytes.
#include "pclxl_writer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kA4Pixels = 4960;
constexpr size_t kRowBytes = kA4Pixels * 3;

enum RowKind { kBlank, kText, kPhoto, kScan };

// A white row; a row of short dark strokes on white (text); a row of noisy gradients (photo); a
// row of a scanned photograph: smooth colour changing every pixel, a little sensor noise, and
// pixels repeated in pairs where a lower-resolution picture was enlarged to 600 dpi (scan).
std::vector<BYTE> MakeRow(int kind, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<BYTE> row(kRowBytes, 255);
    if (kind == kScan) {
        for (size_t x = 0; x < kA4Pixels; ++x)
            for (size_t c = 0; c < 3; ++c) {
                const size_t source = x / 2 * 2;  // pixels in pairs
                const double wave = 90.0 * std::sin(static_cast<double>(source) / (150.0 + 40.0 * c));
                const unsigned noise = random() % 5;
                row[x * 3 + c] = static_cast<BYTE>(128 + static_cast<int>(wave) + static_cast<int>(noise));
            }
    } else if (kind == kText) {
        for (size_t x = 0; x < kA4Pixels; x += 40 + random() % 40)
            for (size_t s = 0; s < 3 + random() % 6 && x + s < kA4Pixels; ++s)
                for (size_t c = 0; c < 3; ++c) row[(x + s) * 3 + c] = 0;
    } else if (kind == kPhoto) {
        for (size_t i = 0; i < kRowBytes; ++i) row[i] = static_cast<BYTE>((i / 3) / 20 + random() % 8);
    }
    return row;
}

const char* KindName(int kind)
{
    return kind == kBlank ? "blank" : kind == kText ? "text" : kind == kPhoto ? "photo" : "scan";
}

// Second argument: 0 the portable word scan, 1 the vector scan.
XlScan ScanOf(const benchmark::State& state) { return state.range(1) != 0 ? XlScan::Vector : XlScan::Portable; }

std::string Label(const benchmark::State& state)
{
    return std::string(KindName(static_cast<int>(state.range(0)))) + (state.range(1) != 0 ? ", vector" : ", portable");
}

void BM_PackBits(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE> row = MakeRow(kind, 1);
    // The renderer's call: room for the raw row only, a row that does not fit goes raw.
    std::vector<BYTE> out(row.size());
    size_t encoded = 0;
    for (auto _ : state) {
        encoded = Xl_PackBitsEncodeWith(ScanOf(state), out.data(), out.size(), row.data(), row.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
    // A row PackBits would make longer than the raw row is sent raw: its raw length goes out.
    const bool raw = encoded == kXlRowDoesNotFit;
    state.counters["out_bytes"] = static_cast<double>(raw ? row.size() : encoded);
    state.counters["sent_raw"] = raw ? 1 : 0;
    state.SetLabel(Label(state));
}
BENCHMARK(BM_PackBits)->ArgsProduct({{kBlank, kText, kPhoto, kScan}, {0, 1}});

// Later rows against a seed row: text moves a few strokes, photo changes most bytes.
void BM_DeltaRow(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const std::vector<BYTE> seed = MakeRow(kind, 1);
    const std::vector<BYTE> row = MakeRow(kind, 2);
    std::vector<BYTE> out(Xl_DeltaRowBound(row.size()));
    size_t encoded = 0;
    for (auto _ : state) {
        encoded = Xl_DeltaRowEncodeWith(ScanOf(state), row.data(), seed.data(), out.data(), out.size(), row.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
    state.counters["out_bytes"] = static_cast<double>(encoded);
    state.SetLabel(Label(state));
}
BENCHMARK(BM_DeltaRow)->ArgsProduct({{kBlank, kText, kPhoto, kScan}, {0, 1}});

void BM_DeltaRowFirst(benchmark::State& state)
{
    const std::vector<BYTE> row = MakeRow(kPhoto, 1);
    std::vector<BYTE> out(Xl_DeltaRowBound(row.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Xl_DeltaRowEncodeFirst(row.data(), out.data(), out.size(), row.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
}
BENCHMARK(BM_DeltaRowFirst);

// The yardstick: the same row copied as it is.
void BM_CopyRow(benchmark::State& state)
{
    const std::vector<BYTE> row = MakeRow(kPhoto, 1);
    std::vector<BYTE> out(row.size());
    for (auto _ : state) {
        std::memcpy(out.data(), row.data(), row.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(row.size()));
}
BENCHMARK(BM_CopyRow);

class CountingSink : public XlByteSink {
public:
    bool Write(const BYTE* bytes, size_t count) override
    {
        benchmark::DoNotOptimize(bytes);
        total += count;
        return true;
    }
    size_t total = 0;
};

// One page: 10,000 path operators (SetCursor, LinePath of three points, PaintPath in turn), with
// pen and brush selections the cache turns into nothing after the first.
void BM_PageOfPathOperators(benchmark::State& state)
{
    constexpr int kOperators = 10000;
    CountingSink sink;
    XlRenderHost host;
    XlWriter xl{};
    Xl_InitWriter(xl, &sink, &host, 600, 600);
    const BYTE black[3] = {0, 0, 0};
    for (auto _ : state) {
        Xl_ResetGraphicsState(xl, false);
        for (int i = 0; i < kOperators / 3; ++i) {
            const SHORT x = static_cast<SHORT>(i % 4000), y = static_cast<SHORT>(i % 6000);
            const XlPoint16 points[3] = {{x, y}, {SHORT(x + 50), y}, {SHORT(x + 50), SHORT(y + 50)}};
            Xl_WriteSetPenSource(xl, black, false);
            Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true);
            Xl_WriteSetCursor(xl, x, y);
            Xl_WriteLinePath(xl, 3, points);
            Xl_WritePaintPath(xl);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kOperators);
    state.counters["page_bytes"] = static_cast<double>(sink.total) / static_cast<double>(state.iterations());
    Xl_FreeWriter(xl);
}
BENCHMARK(BM_PageOfPathOperators);

}  // namespace
