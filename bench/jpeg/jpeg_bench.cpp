// QELMAR_J's encoder against another JPEG encoder on the same pixels: a 4,000 x 3,000 photo-like
// picture in colour (24 bits, quality 95, 2x2 sampling) and in grey. The other encoder is the
// command in the environment variable QELMAR_BENCH_OTHER_JPEG, given the options
// `-quality Q [-sample 2x2] -outfile OUT IN` after it; without it only QELMAR_J's figures are
// reported. It runs as a process on a PPM/PGM
// file of those pixels (`-baseline -dct int`), so its time includes starting up and reading the
// file. The encoder is timed for the fill pass alone and for both passes, as the renderer calls it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <ctime>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "jpeg_code_path.h"
#include "jpeg_color.h"
#include "jpeg_encoder.h"
#include "jpeg_fdct.h"
#include "jpeg_huffman.h"
#include "jpeg_images.h"

namespace {

using jpeg_test::SourceImage;

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr int kQuality = 95;

const SourceImage& Picture(int bitsPerPixel)
{
    static std::map<int, SourceImage> pictures;
    auto found = pictures.find(bitsPerPixel);
    if (found == pictures.end())
        found = pictures
                    .emplace(bitsPerPixel,
                             jpeg_test::MakeImage(kWidth, kHeight, bitsPerPixel, true, jpeg_test::PhotoLikePixel))
                    .first;
    return found->second;
}

struct OtherFigures {
    double seconds = 0;     // median of several runs
    double cpuSeconds = 0;  // user and system time of the median run by CPU time
    uint64_t bytes = 0;
};

// Processor time of the children waited for so far.
double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Writes the picture as PNM once and times the other encoder on it; the median of five runs.
const OtherFigures& Other(int bitsPerPixel)
{
    static std::map<int, OtherFigures> figures;
    auto found = figures.find(bitsPerPixel);
    if (found != figures.end()) return found->second;
    OtherFigures result;
    const char* other = std::getenv("QELMAR_BENCH_OTHER_JPEG");
    if (other == nullptr || *other == 0) return figures[bitsPerPixel] = result;
    const bool grey = bitsPerPixel == 8;
    const std::string input = std::string(QELMAR_BENCH_SCRATCH) + (grey ? "/picture.pgm" : "/picture.ppm");
    const std::string output = std::string(QELMAR_BENCH_SCRATCH) + "/picture.jpg";
    {
        const std::vector<uint8_t> pixels = jpeg_test::TopDownPixels(Picture(bitsPerPixel));
        std::ofstream out(input, std::ios::binary);
        out << (grey ? "P5\n" : "P6\n") << kWidth << " " << kHeight << "\n255\n";
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    const std::string command = std::string(other) + " -quality " + std::to_string(kQuality) +
                                (grey ? "" : " -sample 2x2") + " -outfile '" + output + "' '" + input + "'";
    std::vector<double> runs, cpuRuns;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ChildrenCpuSeconds();
        const int status = std::system(command.c_str());
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpuRuns.push_back(ChildrenCpuSeconds() - cpuStart);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return figures[bitsPerPixel] = result;
    }
    std::sort(runs.begin(), runs.end());
    std::sort(cpuRuns.begin(), cpuRuns.end());
    result.seconds = runs[runs.size() / 2];
    result.cpuSeconds = cpuRuns[cpuRuns.size() / 2];
    result.bytes = std::filesystem::file_size(output);
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    return figures[bitsPerPixel] = result;
}

// Wall-clock and processor time against the other encoder's: on a busy machine the processor times are the
// fair comparison, as both encoders run on one thread.
void ReportAgainstOther(benchmark::State& state, int bitsPerPixel, double secondsPerIteration, double cpuPerIteration,
                        uint64_t bytes)
{
    const OtherFigures& reference = Other(bitsPerPixel);
    state.counters["other_cpu_ms"] = reference.cpuSeconds * 1000.0;
    if (reference.cpuSeconds > 0) state.counters["cpu_vs_other"] = cpuPerIteration / reference.cpuSeconds;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["other_ms"] = reference.seconds * 1000.0;
    state.counters["other_bytes"] = static_cast<double>(reference.bytes);
    if (reference.seconds > 0) state.counters["time_vs_other"] = secondsPerIteration / reference.seconds;
    if (reference.bytes > 0)
        state.counters["bytes_vs_other"] = static_cast<double>(bytes) / static_cast<double>(reference.bytes);
}

// range(0): bits per pixel (24 colour at 2x2 sampling, 8 grey); range(1): 1 fill pass only, 2 both
// passes; range(2): 0 the portable code, 1 the best vector path of the processor.
void BM_EncodeAgainstOther(benchmark::State& state)
{
    jpeg::SetCodePath(state.range(2) != 0 ? jpeg::BestCodePath() : jpeg::CodePath::Portable);
    const int bitsPerPixel = static_cast<int>(state.range(0));
    const bool bothPasses = state.range(1) == 2;
    const SourceImage& picture = Picture(bitsPerPixel);
    JpegEncodeParams sizing = picture.Params(kQuality, 0);
    if (jpeg::EncodeImage(sizing, kJpegSizePass) != jpeg::kOk) {
        state.SkipWithError("size pass failed");
        return;
    }
    std::vector<uint8_t> output(sizing.outputSize);
    double seconds = 0, cpuSeconds = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ProcessCpuSeconds();
        JpegEncodeParams params = picture.Params(kQuality, 0);
        if (bothPasses) jpeg::EncodeImage(params, kJpegSizePass);
        params.outputBuffer = output.data();
        params.outputSize = static_cast<UINT>(output.size());
        if (jpeg::EncodeImage(params, kJpegFillPass) != jpeg::kOk) state.SkipWithError("fill pass failed");
        benchmark::DoNotOptimize(output.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += ProcessCpuSeconds() - cpuStart;
        bytes = params.outputSize;
    }
    const double iterations = static_cast<double>(state.iterations());
    ReportAgainstOther(state, bitsPerPixel, seconds / iterations, cpuSeconds / iterations, bytes);
    jpeg::SetCodePath(jpeg::BestCodePath());
}
BENCHMARK(BM_EncodeAgainstOther)
    ->ArgNames({"bits", "passes", "vector"})
    ->ArgsProduct({{24, 8}, {1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The stages apart, on the colour picture at quality 95 and 2x2 sampling, one MCU row after the
// other as the encoder runs them: range(0) 0 reading and colour conversion, 1 the DCT with
// quantisation, 2 the block coder; range(1): 0 the portable code, 1 the best vector path of the
// processor. Each iteration runs the stage over the whole picture.
void BM_Stage(benchmark::State& state)
{
    jpeg::SetCodePath(state.range(1) != 0 ? jpeg::BestCodePath() : jpeg::CodePath::Portable);
    const SourceImage& picture = Picture(24);
    const JpegEncodeParams params = picture.Params(kQuality, 0);
    const jpeg::FrameLayout layout =
        jpeg::MakeFrameLayout(params.width, params.height, false, jpeg::Sampling::Chroma2x2);
    const jpeg::McuReader reader(params.sourcePixels, params.sourceBytes, jpeg::PixelFormat::Rgb24, layout);
    const jpeg::DctQuantizer quantizer(kQuality);
    // The blocks and coefficients of the whole picture, for the later stages.
    static std::vector<jpeg::McuBuffer> mcus;
    static std::vector<int16_t> coefficients;
    if (mcus.empty()) {
        mcus.resize(layout.McuCount());
        coefficients.resize(mcus.size() * 6 * jpeg::kBlockSize);
        jpeg::ResultCode failure = 0;
        for (uint32_t row = 0, at = 0; row < layout.mcuRows; ++row)
            for (uint32_t column = 0; column < layout.mcusPerRow; ++column, ++at)
                reader.Read(row, column, mcus[at], failure);
        for (size_t at = 0; at < mcus.size(); ++at)
            for (int block = 0; block < 6; ++block)
                quantizer.TransformBlock(mcus[at].blocks[block], block < 4 ? 0 : 1,
                                         coefficients.data() + (at * 6 + block) * jpeg::kBlockSize);
    }
    std::vector<uint8_t> output(16u << 20);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            jpeg::McuBuffer mcu;
            jpeg::ResultCode failure = 0;
            for (uint32_t row = 0; row < layout.mcuRows; ++row)
                for (uint32_t column = 0; column < layout.mcusPerRow; ++column) {
                    reader.Read(row, column, mcu, failure);
                    benchmark::DoNotOptimize(mcu.blocks[0][0]);
                }
            break;
        }
        case 1: {
            // In pairs, as the encoder runs them: Y with Y, Y with Y, Cb with Cr.
            alignas(64) int16_t out[2][jpeg::kBlockSize];
            for (size_t at = 0; at < mcus.size(); ++at)
                for (int block = 0; block < 6; block += 2) {
                    quantizer.TransformPair(mcus[at].blocks[block], block < 4 ? 0 : 1, out[0],
                                            mcus[at].blocks[block + 1], block < 4 ? 0 : 1, out[1]);
                    benchmark::DoNotOptimize(out[0][0]);
                }
            break;
        }
        default: {
            jpeg::HuffmanEncoder coder(layout);
            jpeg::ByteSink sink = jpeg::ByteSink::Memory(output.data(), static_cast<uint32_t>(output.size()));
            for (size_t at = 0; at < mcus.size(); ++at)
                for (int block = 0; block < 6; ++block)
                    coder.EncodeBlock(block < 4 ? 0 : (block == 4 ? 1 : 2),
                                      coefficients.data() + (at * 6 + block) * jpeg::kBlockSize, sink);
            benchmark::DoNotOptimize(output.data());
            state.counters["bytes"] = static_cast<double>(sink.Position());
            break;
        }
        }
    }
    jpeg::SetCodePath(jpeg::BestCodePath());
}
BENCHMARK(BM_Stage)->ArgNames({"stage", "vector"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
