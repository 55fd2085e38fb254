// Helpers of the JPEG encoder tests.
#include "jpeg_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "jpeg_encoder.h"

namespace jpeg_test {

namespace {

// Only a failed open returns false, and `out` then keeps its old contents. An empty file is a
// success with an empty vector, so callers that need data must check for it themselves.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Opening truncates whatever an earlier call left under the same name, which lets one scratch
// folder serve many runs. The stream is flushed and closed on return, so a tool started afterwards
// sees the whole file.
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

int RunCommand(const std::string& command)
{
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: a tool that exits with 1 must be
    // unpacked by WEXITSTATUS to give 1. A shell ended by a signal has no exit code and is
    // reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a binary PGM or PPM with maximum 255.
bool ParsePnm(const std::vector<uint8_t>& file, Decoded& decoded)
{
    // The text fields are parsed from a copy of at most 64 bytes, so the pixel data is not copied
    // into the string stream as a whole.
    std::string header(file.begin(), file.begin() + std::min<size_t>(file.size(), 64));
    std::istringstream in(header);
    std::string magic;
    unsigned maximum = 0;
    in >> magic >> decoded.width >> decoded.height >> maximum;
    if (!in || maximum != 255 || (magic != "P5" && magic != "P6")) return false;
    decoded.channels = magic == "P5" ? 1 : 3;
    // tellg stands just behind the maximum value, and exactly one whitespace byte separates it
    // from the samples. For "P5\n16 16\n255\n" it is 12, so the pixels start at 13. Skipping
    // whitespace with >> instead could swallow samples that look like blanks.
    const size_t offset = static_cast<size_t>(in.tellg()) + 1;
    const size_t size = size_t{decoded.width} * decoded.height * decoded.channels;
    // A short file is rejected before the iterators below could run past its end; surplus bytes
    // after the samples are ignored.
    if (file.size() < offset + size) return false;
    decoded.pixels.assign(file.begin() + static_cast<std::ptrdiff_t>(offset),
                          file.begin() + static_cast<std::ptrdiff_t>(offset + size));
    return true;
}

}  // namespace

// `params` is taken by value, so the sizes and the buffer pointer set here do not reach the
// caller's copy. If the size pass fails, the fill pass is skipped, `fillResult` keeps its initial
// 0 and the stream stays empty.
Encoded EncodeTwoPass(JpegEncodeParams params)
{
    Encoded encoded;
    encoded.sizeResult = jpeg::EncodeImage(params, kJpegSizePass);
    if (encoded.sizeResult != jpeg::kOk) return encoded;
    // Kept apart because `outputSize` is read again after the fill pass; EncodeOrFail compares the
    // two.
    encoded.sizePassBytes = params.outputSize;
    encoded.stream.assign(params.outputSize, 0);
    params.outputBuffer = encoded.stream.data();
    encoded.fillResult = jpeg::EncodeImage(params, kJpegFillPass);
    encoded.stream.resize(params.outputSize);
    return encoded;
}

// Uses EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
// function returns a vector. A mere size disagreement records a failure but still hands back the
// stream.
std::vector<uint8_t> EncodeOrFail(const SourceImage& image, int quality, int sampling)
{
    Encoded encoded = EncodeTwoPass(image.Params(quality, sampling));
    EXPECT_EQ(encoded.sizeResult, jpeg::kOk);
    EXPECT_EQ(encoded.fillResult, jpeg::kOk);
    EXPECT_EQ(encoded.stream.size(), encoded.sizePassBytes) << "the passes disagree on the size";
    if (encoded.sizeResult != jpeg::kOk || encoded.fillResult != jpeg::kOk) return {};
    return encoded.stream;
}

// Walks the segments by their length fields up to the first scan, then requires EOI as the last
// two bytes. On any break it returns the segments found so far with `wellFormed` false, so callers
// must test that flag first.
ParsedStream ParseStream(const std::vector<uint8_t>& stream)
{
    ParsedStream parsed;
    size_t at = 0;
    auto byteAt = [&](size_t index) { return index < stream.size() ? stream[index] : uint8_t{0}; };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8) return parsed;
    parsed.segments.push_back({0xD8, 0, {}});
    at = 2;
    while (at + 4 <= stream.size() && stream[at] == 0xFF) {
        Segment segment;
        segment.marker = stream[at + 1];
        // The length is big-endian and counts its own two bytes but not the marker. A grey DQT of
        // length 67 has 65 body bytes, and the walk advances by 69. A length below 2 would turn
        // the body range around.
        segment.length = static_cast<uint16_t>(stream[at + 2] << 8 | stream[at + 3]);
        if (segment.length < 2 || at + 2 + segment.length > stream.size()) return parsed;
        segment.body.assign(stream.begin() + static_cast<std::ptrdiff_t>(at + 4),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + 2 + segment.length));
        at += 2 + segment.length;
        parsed.segments.push_back(segment);
        if (segment.marker != 0xDA) continue;
        // The coded data runs to the first marker that is not a stuffed 0xFF 0x00.
        size_t end = at;
        while (end + 1 < stream.size() && !(stream[end] == 0xFF && stream[end + 1] != 0x00)) ++end;
        parsed.scan.assign(stream.begin() + static_cast<std::ptrdiff_t>(at),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
        // If no marker ends the scan, the loop stops with `end` on the last byte, and this test
        // fails because it needs exactly two bytes left. Bytes after EOI fail it too.
        if (end + 2 == stream.size() && stream[end + 1] == 0xD9) {
            parsed.segments.push_back({0xD9, 0, {}});
            parsed.wellFormed = true;
        }
        return parsed;
    }
    return parsed;
}

// Returns the first match, or nullptr. The pointer refers into `parsed`, so the ParsedStream must
// outlive it.
const Segment* FindSegment(const ParsedStream& parsed, uint8_t marker)
{
    for (const Segment& segment : parsed.segments)
        if (segment.marker == marker) return &segment;
    return nullptr;
}

ScratchFolder::ScratchFolder()
{
    const std::string base = std::string(QELMAR_TEST_BINARY_DIR) + "/jpeg-scratch";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/run-XXXXXX";
    // mkdtemp replaces the X characters in place, giving each object a folder of its own even when
    // test processes run side by side.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a scratch folder under " << base;
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Decoded DecodeWithDjpeg(const std::vector<uint8_t>& stream, const ScratchFolder& scratch)
{
    Decoded decoded;
    const std::string input = scratch.Path("in.jpg"), output = scratch.Path("out.pnm"),
                      messages = scratch.Path("djpeg.txt");
    WriteFile(input, stream.data(), stream.size());
    decoded.exitCode = RunCommand(std::string(QELMAR_DJPEG) + " -strict -pnm -outfile '" + output + "' '" + input +
                                  "' 2> '" + messages + "'");
    std::vector<uint8_t> text, file;
    ReadFile(messages, text);
    decoded.messages.assign(text.begin(), text.end());
    // Unreadable or malformed output also becomes -1, so callers need only check `exitCode`. After
    // a failed run the output is not read, as it could be an earlier call's file.
    if (decoded.exitCode == 0 && (!ReadFile(output, file) || !ParsePnm(file, decoded))) decoded.exitCode = -1;
    return decoded;
}

std::vector<uint8_t> EncodeWithCjpeg(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, int channels,
                                     int quality, const std::string& extraArguments, const ScratchFolder& scratch)
{
    const std::string input = scratch.Path(channels == 1 ? "in.pgm" : "in.ppm"), output = scratch.Path("cjpeg.jpg");
    const std::string header = std::string(channels == 1 ? "P5" : "P6") + "\n" + std::to_string(width) + " " +
                               std::to_string(height) + "\n255\n";
    {
        // The inner block closes the file before cjpeg starts; otherwise its tail could still sit
        // in the stream's buffer.
        std::ofstream out(input, std::ios::binary);
        out << header;
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    const int exitCode =
        RunCommand(std::string(QELMAR_CJPEG) + " -baseline -dct int -quality " + std::to_string(quality) + " " +
                   extraArguments + " -outfile '" + output + "' '" + input + "'");
    std::vector<uint8_t> stream;
    if (exitCode != 0 || !ReadFile(output, stream)) return {};
    return stream;
}

// Unequal or empty inputs give 0 dB, which fails the tests' lower bounds, and identical ones give
// 99 instead of a division by zero. If every sample is off by 1, the result is 10 x log10(65025),
// about 48.1 dB.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double difference = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += difference * difference;
    }
    if (sum == 0.0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / sum);
}

}  // namespace jpeg_test
