// Whole-page images at 600 dpi on A4 (4,960 x 7,016 pixels, 24 bits, bottom-up as applications
// hand them over): a photo (smooth colour gradients with sensor noise) and a scanned text page
// (white with lines of dark glyph strokes and a little scanner noise), each written by
// Xl_WriteImage with RLE, DeltaRow and JPEG (quality 80, 2x2 sampling) into a sink that only
// counts bytes (RLE on a protocol 2.0 printer, which has no DeltaRow). Counters: images per
// second and the compressed bytes of one page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "jpeg_encoder.h"
#include "pclxl_writer.h"
#include "xl_draw.h"

namespace {

constexpr LONG kWidth = 4960;
constexpr LONG kHeight = 7016;

class CountingSink final : public XlByteSink {
public:
    bool Write(const BYTE*, size_t count) override
    {
        bytes += count;
        return true;
    }
    size_t bytes = 0;
};

SHORT Encode(JpegEncodeParams* params, INT pass) { return SHORT(jpeg::EncodeImage(*params, pass)); }

class BenchHost final : public XlDrawHost {
public:
    // Colour images go RLE only on a printer without DeltaRow (protocol 2.0); elsewhere RLE jobs
    // send them as DeltaRow.
    explicit BenchHost(LONG mode) : job_{mode, 0, 80, BYTE(mode == 1 ? 2 : 3), 0, 1} {}
    XlImageJob ImageJob() override { return job_; }
    XlJpegEncodeProc LoadJpegEncoder() override { return &Encode; }

private:
    XlImageJob job_;
};

enum Page { kPhoto, kScannedText };

// One page's pixels in a bottom-up engine bitmap, made once per kind.
SURFOBJ* PageBitmap(int kind)
{
    static SURFOBJ* pages[2] = {};
    if (pages[kind] != nullptr) return pages[kind];
    HBITMAP bitmap = EngCreateBitmap({kWidth, kHeight}, 0, BMF_24BPP, 0, nullptr);
    SURFOBJ* so = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    std::mt19937 random(kind + 1);
    for (LONG y = 0; y < kHeight; ++y) {
        BYTE* row = static_cast<BYTE*>(so->pvScan0) + ptrdiff_t(y) * so->lDelta;
        for (LONG x = 0; x < kWidth; ++x) {
            BYTE* p = row + x * 3;
            if (kind == kPhoto) {
                const double u = double(x) / kWidth, v = double(y) / kHeight;
                p[0] = BYTE(std::clamp(120 + 100 * std::sin(6 * u + 2 * v) + int(random() % 9) - 4, 0.0, 255.0));
                p[1] = BYTE(std::clamp(110 + 90 * std::cos(5 * v - 3 * u) + int(random() % 9) - 4, 0.0, 255.0));
                p[2] = BYTE(std::clamp(100 + 80 * std::sin(9 * u * v) + int(random() % 9) - 4, 0.0, 255.0));
            } else {
                // Text lines 100 pixels apart, 50 high, of strokes 4 to 10 pixels wide.
                const bool inLine = (y % 100) < 50 && x > 400 && x < kWidth - 400;
                const bool stroke = inLine && ((x * 7 + (y / 100) * 13) % 37) < 6 && ((x / 29 + y / 7) % 5) != 0;
                const BYTE level = stroke ? BYTE(20 + random() % 30) : BYTE(random() % 64 == 0 ? 235 : 255);
                p[0] = p[1] = p[2] = level;
            }
        }
    }
    pages[kind] = so;
    return so;
}

void BM_PageImage(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const LONG mode = static_cast<LONG>(state.range(1));
    SURFOBJ* page = PageBitmap(kind);
    CountingSink sink;
    XlRenderHost renderHost;
    BenchHost host(mode);
    XlWriter xl{};
    Xl_InitWriter(xl, &sink, &renderHost, 600, 600);
    XlDraw draw{xl, host};
    const RECTL destination{0, 0, kWidth, kHeight};
    size_t pageBytes = 0;
    for (auto _ : state) {
        sink.bytes = 0;
        Xl_WriteImage(draw, nullptr, page, {kWidth, kHeight}, {0, 0}, destination, nullptr, false, false);
        pageBytes = sink.bytes;
    }
    Xl_FreeWriter(xl);
    state.counters["images_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["compressed_bytes"] = double(pageBytes);
    state.SetLabel(std::string(kind == kPhoto ? "A4 photo" : "scanned text") + (mode == 1   ? ", RLE"
                                                                                : mode == 3 ? ", DeltaRow"
                                                                                            : ", JPEG"));
}
BENCHMARK(BM_PageImage)->ArgsProduct({{kPhoto, kScannedText}, {1, 3, 2}})->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
