// Side-by-side comparison of QELMAR_J's encoder with another JPEG encoder run as a process on the
// same picture file. Both run pinned to one core and interleaved round by round (the order
// alternating), so that a busy machine slows both alike. QELMAR_J is timed for one job as the
// renderer runs it: the size pass, then the fill pass, on pixels already in memory; the other
// encoder's figure is its whole process (start-up, reading the file, encoding, writing).
//
//   jpeg_compare [--cpu N] [--rounds N] [--quality Q] [--sampling 2x2|2x1|1x1] [--path portable|sse2|avx2]
//                [--write OUT.jpg] PICTURE.ppm [-- COMMAND ARGUMENTS...]
//   jpeg_compare --make-picture WIDTH HEIGHT PICTURE.ppm
//
// In COMMAND's arguments "{in}" stands for the picture file and "{out}" for a scratch output file
// next to it, e.g. `-quality 95 -sample 2x2 -outfile {out} {in}`. --make-picture writes the
// photo-like test picture of the benchmarks as a binary PPM. --write keeps QELMAR_J's stream;
// without a command only QELMAR_J is timed.
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jpeg_code_path.h"
#include "jpeg_encoder.h"
#include "jpeg_images.h"

namespace {

struct Options {
    int cpu = -1;
    int rounds = 15;
    int quality = 95;
    int sampling = 0;
    int path = -1;  // the best one of the processor
    std::string picture;
    std::string write;
    std::vector<std::string> command;
};

int Usage()
{
    std::fprintf(stderr, "usage: jpeg_compare [--cpu N] [--rounds N] [--quality Q] [--sampling 2x2|2x1|1x1] "
                         "[--path portable|sse2|avx2] [--write OUT.jpg] PICTURE.ppm [-- COMMAND ARGS ({in} {out})]\n"
                         "       jpeg_compare --make-picture WIDTH HEIGHT PICTURE.ppm\n");
    return 2;
}

// A binary PPM (P6) or PGM (P5) with a maximum of 255, as the renderer's bottom-up rows padded to
// 32-bit words: 24-bit red-first pixels or 8-bit grey.
bool ReadPicture(const std::string& path, jpeg_test::SourceImage& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    uint32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (!in || (magic != "P6" && magic != "P5") || maximum != 255 || width == 0 || height == 0) return false;
    const int channels = magic == "P6" ? 3 : 1;
    const size_t rowBytes = size_t{width} * channels;
    const size_t rowSize = (rowBytes + 3) / 4 * 4;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 8 * channels;
    image.blueFirst = false;
    image.bytes.assign(rowSize * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        in.read(reinterpret_cast<char*>(image.bytes.data() + (height - 1 - y) * rowSize),
                static_cast<std::streamsize>(rowBytes));
    return static_cast<bool>(in);
}

bool WritePicture(const std::string& path, uint32_t width, uint32_t height)
{
    const jpeg_test::SourceImage image = jpeg_test::MakeImage(width, height, 24, false, jpeg_test::PhotoLikePixel);
    const std::vector<uint8_t> pixels = jpeg_test::TopDownPixels(image);
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    uint64_t bytes = 0;
    bool ok = false;
};

// One job of QELMAR_J: the size pass, then the fill pass into a buffer of that size.
Run EncodeOurs(const jpeg_test::SourceImage& image, const Options& options, std::vector<uint8_t>& output)
{
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    JpegEncodeParams params = image.Params(options.quality, options.sampling);
    if (jpeg::EncodeImage(params, kJpegSizePass) != jpeg::kOk) return run;
    if (output.size() < params.outputSize) output.resize(params.outputSize);
    params.outputBuffer = output.data();
    if (jpeg::EncodeImage(params, kJpegFillPass) != jpeg::kOk) return run;
    run.cpuSeconds = ThreadCpuSeconds() - cpuStart;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.bytes = params.outputSize;
    run.ok = true;
    return run;
}

// The other encoder as a child process (no shell), its processor time from wait4.
Run EncodeTheirs(const Options& options, const std::string& outputPath)
{
    Run run;
    std::vector<std::string> arguments;
    for (const std::string& argument : options.command) {
        std::string expanded = argument;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"{in}", options.picture},
                                          std::pair<std::string, std::string>{"{out}", outputPath}})
            for (size_t at = expanded.find(name); at != std::string::npos; at = expanded.find(name, at + value.size()))
                expanded.replace(at, name.size(), value);
        arguments.push_back(expanded);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::filesystem::remove(outputPath);
    const auto start = std::chrono::steady_clock::now();
    // Spawned without copying this process's page tables (as fork would), which would be charged
    // to the other encoder's time.
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::error_code error;
    run.bytes = std::filesystem::file_size(outputPath, error);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !error;
    return run;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    int at = 1;
    if (argc == 5 && std::strcmp(argv[1], "--make-picture") == 0) {
        const long width = std::atol(argv[2]), height = std::atol(argv[3]);
        if (width < 1 || height < 1 || width > 65535 || height > 65535) return Usage();
        return WritePicture(argv[4], static_cast<uint32_t>(width), static_cast<uint32_t>(height)) ? 0 : 1;
    }
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        const std::string option = argv[at];
        const bool hasValue = at + 1 < argc;
        if (option == "--cpu" && hasValue) options.cpu = std::atoi(argv[++at]);
        else if (option == "--write" && hasValue) options.write = argv[++at];
        else if (option == "--rounds" && hasValue) options.rounds = std::max(1, std::atoi(argv[++at]));
        else if (option == "--quality" && hasValue) options.quality = std::atoi(argv[++at]);
        else if (option == "--sampling" && hasValue) {
            const std::string sampling = argv[++at];
            options.sampling = sampling == "2x2" ? 0 : sampling == "2x1" ? 1 : sampling == "1x1" ? 2 : -1;
            if (options.sampling < 0) return Usage();
        } else if (option == "--path" && hasValue) {
            const std::string path = argv[++at];
            options.path = path == "portable" ? 0 : path == "sse2" ? 1 : path == "avx2" ? 2 : -1;
            if (options.path < 0) return Usage();
        } else if (option.rfind("--", 0) != 0 && options.picture.empty()) options.picture = option;
        else return Usage();
    }
    for (++at; at < argc; ++at) options.command.push_back(argv[at]);
    if (options.picture.empty()) return Usage();

    if (options.cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(options.cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::perror("sched_setaffinity");
            return 1;
        }
    }
    if (options.path >= 0 && !jpeg::SetCodePath(static_cast<jpeg::CodePath>(options.path))) {
        std::fprintf(stderr, "this processor lacks that code path\n");
        return 1;
    }

    jpeg_test::SourceImage image;
    if (!ReadPicture(options.picture, image)) {
        std::fprintf(stderr, "cannot read %s as a binary PPM or PGM of 8-bit samples\n", options.picture.c_str());
        return 1;
    }
    const std::string outputPath = options.picture + ".compare.jpg";
    std::vector<uint8_t> output;
    std::vector<double> ourSeconds, ourCpu, theirSeconds, theirCpu;
    uint64_t ourBytes = 0, theirBytes = 0;
    EncodeOurs(image, options, output);  // warms the caches and the kept buffer as a loaded library has them
    for (int round = 0; round < options.rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            if (!oursNow && options.command.empty()) continue;
            const Run run = oursNow ? EncodeOurs(image, options, output) : EncodeTheirs(options, outputPath);
            if (!run.ok) {
                std::fprintf(stderr, "%s encoder failed\n", oursNow ? "QELMAR_J" : "the other");
                return 1;
            }
            (oursNow ? ourSeconds : theirSeconds).push_back(run.seconds);
            (oursNow ? ourCpu : theirCpu).push_back(run.cpuSeconds);
            (oursNow ? ourBytes : theirBytes) = run.bytes;
        }
    }
    std::filesystem::remove(outputPath);
    if (!options.write.empty()) {
        std::ofstream out(options.write, std::ios::binary);
        out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(ourBytes));
    }
    if (!options.write.empty()) {
        std::ofstream out(options.write, std::ios::binary);
        out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(ourBytes));
    }

    const char* paths[] = {"portable", "SSE2", "AVX2"};
    std::printf("picture %s: %u x %u, %d bits, quality %d, sampling %s, %d rounds, cpu %d, QELMAR_J path %s\n",
                options.picture.c_str(), image.width, image.height, image.bitsPerPixel, options.quality,
                options.sampling == 0   ? "2x2"
                : options.sampling == 1 ? "2x1"
                                        : "1x1",
                options.rounds, options.cpu, paths[static_cast<int>(jpeg::ActiveCodePath())]);
    std::printf("%-10s %12s %12s %12s %12s\n", "", "median ms", "min ms", "cpu med ms", "bytes");
    std::printf("%-10s %12.1f %12.1f %12.1f %12llu\n", "QELMAR_J", Median(ourSeconds) * 1e3, Minimum(ourSeconds) * 1e3,
                Median(ourCpu) * 1e3, static_cast<unsigned long long>(ourBytes));
    if (options.command.empty()) return 0;
    std::printf("%-10s %12.1f %12.1f %12.1f %12llu\n", "other", Median(theirSeconds) * 1e3, Minimum(theirSeconds) * 1e3,
                Median(theirCpu) * 1e3, static_cast<unsigned long long>(theirBytes));
    std::printf("ratio      %12.3f %12.3f %12.3f %12.4f\n", Median(ourSeconds) / Median(theirSeconds),
                Minimum(ourSeconds) / Minimum(theirSeconds), Median(ourCpu) / Median(theirCpu),
                static_cast<double>(ourBytes) / static_cast<double>(theirBytes));
    return 0;
}
