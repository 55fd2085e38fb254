// Raster images: the compression choice, rows decoded back equal to the source for PackBits and
// DeltaRow at every depth, indexed sources always with their palette, and JPEG within a PSNR
// bound of the source; the row conversions of colour sources by each instruction set.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "draw_fixture.h"
#include "jpeg_encoder.h"
#include "jpeg_test_support.h"

namespace draw_test {
namespace {

using ImageTest = DrawTest;

TEST(CompressionChoice, Table)
{
    struct Case {
        LONG mode, sampling;
        BYTE protocolClass, revision;
        LONG width, height;
        bool noJpeg;
        BYTE expected;  // 1 RLE, 2 JPEG, 3 DeltaRow, 0 none
    };
    const Case cases[] = {
        {2, 0, 3, 0, 1279, 100, false, 3}, {2, 0, 2, 0, 1279, 100, false, 1}, {2, 0, 3, 0, 1280, 16, false, 2},
        {2, 0, 3, 0, 1280, 15, false, 1},  {2, 1, 3, 0, 1280, 15, false, 2},  {2, 2, 3, 0, 1280, 8, false, 2},
        {2, 2, 3, 0, 1280, 7, false, 1},   {2, 0, 3, 0, 1280, 16, true, 3},   {2, 0, 2, 0, 1280, 16, true, 1},
        {-1, 0, 3, 0, 100, 100, false, 1}, {3, 0, 2, 0, 100, 100, false, 1},  {3, 0, 2, 1, 100, 100, false, 3},
        {0, 0, 3, 0, 100, 100, false, 0},  {1, 0, 3, 0, 100, 100, false, 1},  {2, 5, 3, 0, 2000, 100, false, 3},
    };
    for (const Case& c : cases) {
        const XlImageJob job{c.mode, c.sampling, 80, c.protocolClass, c.revision, 1};
        EXPECT_EQ(Xl_ChooseCompression(job, c.width, c.height, c.noJpeg), c.expected)
            << "mode " << c.mode << " sampling " << c.sampling << " class " << int(c.protocolClass) << "."
            << int(c.revision) << " " << c.width << "x" << c.height << (c.noJpeg ? " no JPEG" : "");
    }
}

// Every row of the image as the printer decodes it, in the padded row length.
std::vector<Bytes> DecodeImageRows(const std::vector<pclxl::Operation>& ops, size_t plainRow, size_t paddedRow)
{
    std::vector<Bytes> rows;
    Bytes seed(plainRow, 0);
    for (const auto& op : ops) {
        if (op.Name() != "ReadImage") continue;
        const size_t count = size_t(op.Number("BlockHeight"));
        const int mode = int(op.Number("CompressMode"));
        if (mode == 3) {
            std::string error;
            auto block = pclxl::DecodeDeltaRowBlock(op.data, plainRow, count, seed, error);
            EXPECT_TRUE(block) << error;
            if (!block) return rows;
            for (Bytes& row : *block) rows.push_back(row), seed = row;
        } else {
            Bytes bytes = op.data;
            if (mode == 1) {
                auto unpacked = pclxl::UnpackBits(op.data.data(), op.data.size(), count * paddedRow);
                EXPECT_TRUE(unpacked);
                if (!unpacked) return rows;
                bytes = *unpacked;
            }
            for (size_t i = 0; i < count; ++i)
                rows.emplace_back(bytes.begin() + i * paddedRow, bytes.begin() + i * paddedRow + plainRow);
        }
    }
    return rows;
}

// An image of noise and flat runs, so that PackBits meets both its cases.
void Fill(Bitmap& bitmap, LONG width, LONG height, int bits, unsigned seed)
{
    std::mt19937 random(seed);
    const size_t bytes = (size_t(width) * bits + 7) / 8;
    for (LONG y = 0; y < height; ++y)
        for (size_t x = 0; x < bytes; ++x) bitmap.Row(y)[x] = y % 3 == 0 ? BYTE(x / 7) : BYTE(random());
}

TEST_F(ImageTest, DecodedRowsEqualTheSourceForRleAndDeltaRow)
{
    struct Depth {
        ULONG format;
        int bits;
        int outputBits;
    };
    const Depth depths[] = {
        {BMF_1BPP, 1, 1}, {BMF_4BPP, 4, 4}, {BMF_8BPP, 8, 8}, {BMF_24BPP, 24, 24}, {BMF_32BPP, 32, 24}};
    for (LONG mode : {1L, 3L}) {
        for (const Depth& d : depths) {
            drawHost.job = {mode, 0, 0, 3, 0, 1};
            const LONG width = 61, height = 40;
            Bitmap source(width, height, d.format);
            Fill(source, width, height, d.bits, unsigned(d.bits * 7 + mode));
            XlDraw draw = Draw();
            const RECTL destination{10, 20, 10 + width, 20 + height};
            ASSERT_EQ(
                Xl_WriteImage(draw, nullptr, source.get(), {width, height}, {0, 0}, destination, nullptr, false, false),
                1);
            const auto ops = TakeOperations();
            const size_t plain = (size_t(width) * d.outputBits + 7) / 8;
            const size_t padded = (size_t(width) * d.outputBits + 31) / 32 * 4;
            const auto rows = DecodeImageRows(ops, plain, padded);
            ASSERT_EQ(rows.size(), size_t(height)) << d.bits << " bits, mode " << mode;
            for (LONG y = 0; y < height; ++y) {
                Bytes expected;
                for (LONG x = 0; d.bits == 32 && x < width; ++x)
                    expected.insert(expected.end(), source.Row(y) + x * 4, source.Row(y) + x * 4 + 3);
                if (d.bits != 32) expected.assign(source.Row(y), source.Row(y) + plain);
                if (d.bits < 8 && (width * d.bits) % 8) expected.back() &= BYTE(0xFF << (8 - (width * d.bits) % 8));
                ASSERT_EQ(rows[y], expected) << d.bits << " bits, mode " << mode << ", row " << y;
            }
        }
    }
}

// A 24- or 32-bit source whose translation exchanges red and blue goes out with each pixel's
// third byte first: every width from one pixel up, so that the last pixel of a row and the ones
// before it are both checked.
TEST_F(ImageTest, ColourSourcesUnderASwappingTranslationGoRedFirst)
{
    platform::engine::PaletteFormat bgr;
    bgr.mode = PAL_BGR;
    platform::engine::PaletteFormat rgb;
    rgb.mode = PAL_RGB;
    auto xlate = platform::engine::MakeXlate(&bgr, rgb);
    ASSERT_EQ(XLATEOBJ_iXlate(&xlate->xo, 0xFF), 0xFF0000u);
    for (const auto& [format, bytes] : {std::pair{BMF_24BPP, 3}, std::pair{BMF_32BPP, 4}}) {
        for (LONG width : {1, 2, 3, 5, 61}) {
            const LONG height = 3;
            Bitmap source(width, height, format);
            Fill(source, width, height, bytes * 8, unsigned(width * bytes));
            XlDraw draw = Draw();
            const RECTL destination{0, 0, width, height};
            ASSERT_EQ(Xl_WriteImage(draw, nullptr, source.get(), {width, height}, {0, 0}, destination, &xlate->xo, true,
                                    false),
                      1);
            const auto rows = DecodeImageRows(TakeOperations(), size_t(width) * 3, (size_t(width) * 3 + 3) / 4 * 4);
            ASSERT_EQ(rows.size(), size_t(height)) << bytes << " bytes, width " << width;
            for (LONG y = 0; y < height; ++y) {
                Bytes expected;
                for (LONG x = 0; x < width; ++x) {
                    const BYTE* pixel = source.Row(y) + x * bytes;
                    expected.insert(expected.end(), {pixel[2], pixel[1], pixel[0]});
                }
                EXPECT_EQ(rows[y], expected) << bytes << " bytes, width " << width << ", row " << y;
            }
        }
    }
}

// Where an image lands: SetCursor (with any SetCursorRel steps after it) and DestinationSize of
// each image a transfer writes, whatever clip the transfer brings.
struct Placement {
    double x = 0, y = 0, width = 0, height = 0;
    int images = 0;
};

Placement PlacementOf(const std::vector<pclxl::Operation>& ops)
{
    Placement p;
    for (const pclxl::Operation& op : ops) {
        if (op.Name() == "SetCursor") {
            p.x = op.Number("Point", 0);
            p.y = op.Number("Point", 1);
        } else if (op.Name() == "SetCursorRel") {
            p.x += op.Number("Point", 0);
            p.y += op.Number("Point", 1);
        } else if (op.Name() == "BeginImage") {
            p.width = op.Number("DestinationSize", 0);
            p.height = op.Number("DestinationSize", 1);
            ++p.images;
        }
    }
    return p;
}

TEST_F(ImageTest, ImagesLandOnTheirDestinationUnderAnyClip)
{
    const RECTL page{0, 0, 4960, 7016};
    const RECTL photo{1200, 2400, 1600, 2700};
    struct Case {
        const char* name;
        bool clipped;  // a clip object is passed
        bool trivial;  // ... whose bounds are the whole page
        RECTL clip;
        RECTL destination;
    };
    const Case cases[] = {
        {"no clip", false, false, {}, photo},
        {"trivial clip", true, true, {}, photo},
        {"rectangle inside the image", true, false, {1300, 2500, 1400, 2600}, photo},
        {"rectangle partly outside", true, false, {1000, 2000, 1400, 2600}, photo},
        {"rectangle around the image", true, false, {100, 100, 3000, 3000}, photo},
        {"rectangle wholly outside", true, false, {3000, 3000, 3100, 3100}, photo},
        {"beyond the device range", false, false, {}, {40000, -35000, 40400, -34700}},
    };
    Bitmap source(8, 6, BMF_8BPP);
    Fill(source, 8, 6, 8, 3);
    for (const Case& c : cases) {
        auto clip = c.trivial ? platform::engine::MakeClip({page}, page, false, 11)
                              : platform::engine::MakeClip({c.clip}, page, true, 12);
        RECTL destination = c.destination;
        POINTL origin{0, 0};
        XlDraw draw = Draw();
        ASSERT_EQ(Xl_StretchBltImage(draw, c.clipped ? &clip->co : nullptr, source.get(), {8, 6}, &origin, &destination,
                                     nullptr, nullptr, nullptr, nullptr, 0xCCCC, false, false),
                  1)
            << c.name;
        const Placement p = PlacementOf(TakeOperations());
        EXPECT_EQ(p.images, 1) << c.name;
        EXPECT_EQ(p.x, c.destination.left) << c.name;
        EXPECT_EQ(p.y, c.destination.top) << c.name;
        EXPECT_EQ(p.width, c.destination.right - c.destination.left) << c.name;
        EXPECT_EQ(p.height, c.destination.bottom - c.destination.top) << c.name;
    }
}

// A printer of protocol 2.0 has no DeltaRow: rows of an uncompressed job go as PackBits (or raw)
// there, never as DeltaRow.
TEST_F(ImageTest, NoDeltaRowForAPrinterWithoutIt)
{
    for (LONG mode : {0L, 3L}) {
        drawHost.job = {mode, 0, 0, 2, 0, 1};
        Bitmap source(32, 8, BMF_8BPP);
        Fill(source, 32, 8, 8, 5);
        XlDraw draw = Draw();
        Xl_WriteImage(draw, nullptr, source.get(), {32, 8}, {0, 0}, RECTL{0, 0, 32, 8}, nullptr, false, false);
        const auto ops = TakeOperations();
        int blocks = 0;
        for (const auto& op : ops) {
            if (op.Name() != "ReadImage") continue;
            ++blocks;
            EXPECT_NE(op.Number("CompressMode"), 3) << "job mode " << mode;
        }
        EXPECT_GT(blocks, 0);
        EXPECT_EQ(DecodeImageRows(ops, 32, 32).size(), 8u) << "job mode " << mode;
    }
}

// An 8-bit source under a translation without a table still goes indexed, its palette from the
// translation: as direct RGB its rows would be a third of their length.
TEST_F(ImageTest, IndexedSourceWithoutTableGoesWithItsPalette)
{
    platform::engine::PaletteFormat bgr;
    bgr.mode = PAL_BGR;
    platform::engine::PaletteFormat rgb;
    rgb.mode = PAL_RGB;
    auto xlate = platform::engine::MakeXlate(&bgr, rgb);
    ASSERT_FALSE(xlate->xo.flXlate & XO_TABLE);
    Bitmap source(16, 4, BMF_8BPP);
    Fill(source, 16, 4, 8, 3);
    XlDraw draw = Draw();
    Xl_WriteImage(draw, nullptr, source.get(), {16, 4}, {0, 0}, RECTL{0, 0, 16, 4}, &xlate->xo, true, false);
    const auto ops = TakeOperations();
    const pclxl::Operation* space = nullptr;
    const pclxl::Operation* begin = nullptr;
    for (const auto& op : ops) {
        if (op.Name() == "SetColorSpace") space = &op;
        if (op.Name() == "BeginImage") begin = &op;
    }
    ASSERT_NE(space, nullptr);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(begin->Number("ColorMapping"), 1) << "eIndexedPixel";
    ASSERT_NE(space->Find("PaletteData"), nullptr);
    EXPECT_EQ(space->Find("PaletteData")->value.elements.size(), 256u * 3);
}

// Monochrome jobs send colour sources as 8-bit grey; print with black leaves only pure white.
TEST_F(ImageTest, MonochromeColourSourcesGoAsGreyAndPrintWithBlack)
{
    Bitmap source(4, 1, BMF_24BPP);
    const BYTE pixels[12] = {255, 255, 255, 0, 0, 0, 200, 200, 200, 255, 254, 255};
    std::copy(pixels, pixels + 12, source.Row(0));
    struct Case {
        BYTE printBlack;
        Bytes expected;
    };
    for (const Case& c : {Case{0, {255, 0, 200, 254}}, Case{1, {255, 0, 0, 0}}}) {
        host.settings.nColorMode = 1;
        drawHost.settings.nColorMode = 1;
        drawHost.settings.bPrintBlack = c.printBlack;
        drawHost.settings.nPrintBlack = 1;
        XlDraw draw = Draw();
        POINTL origin{0, 0};
        RECTL destination{0, 0, 4, 1};
        ASSERT_EQ(Xl_StretchBltImage(draw, nullptr, source.get(), {4, 1}, &origin, &destination, nullptr, nullptr,
                                     nullptr, nullptr, 0xCCCC, false, false),
                  1);
        const auto ops = TakeOperations();
        const pclxl::Operation* begin = nullptr;
        for (const auto& op : ops)
            if (op.Name() == "BeginImage") begin = &op;
        ASSERT_NE(begin, nullptr);
        EXPECT_EQ(begin->Number("ColorDepth"), 2) << "e8Bit";
        const auto rows = DecodeImageRows(ops, 4, 4);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.expected) << "print with black " << int(c.printBlack);
    }
}

TEST(RowConversion, ShiftKeepsTheBitsOfTheNextByte)
{
    // Pixels 4..11 of a 1-bit row: the last target byte needs bits of the source's next byte.
    const BYTE source[2] = {0x0A, 0xB0};
    BYTE target[1] = {};
    Xl_ShiftRowBits(source, target, 8, 4);
    EXPECT_EQ(target[0], 0xAB);
    const BYTE row[3] = {0x12, 0x34, 0x56};
    BYTE shifted[2] = {};
    Xl_ShiftRowBits(row, shifted, 12, 4);
    EXPECT_EQ(shifted[0], 0x23);
    EXPECT_EQ(shifted[1] & 0xF0, 0x40);
}

// Bytes that end exactly where a page closed to all access begins: a read or write past their
// end faults. The bytes before them in the page are filled with a marker.
class GuardedBytes {
public:
    GuardedBytes()
    {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        void* area = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        area_ = area == MAP_FAILED ? nullptr : static_cast<BYTE*>(area);
        if (area_ != nullptr && mprotect(area_ + page_, page_, PROT_NONE) != 0) Release();
    }
    ~GuardedBytes() { Release(); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    bool Ready() const { return area_ != nullptr; }
    // The last `count` bytes before the guard page; the rest of the page holds kMarker.
    BYTE* Last(size_t count)
    {
        std::fill(area_, area_ + page_, kMarker);
        return area_ + page_ - count;
    }
    // True when the page before `count` last bytes still holds only the marker.
    bool UntouchedBefore(size_t count) const
    {
        return std::all_of(area_, area_ + page_ - count, [](BYTE b) { return b == kMarker; });
    }
    static constexpr BYTE kMarker = 0xA5;

private:
    void Release()
    {
        if (area_ != nullptr) munmap(area_, 2 * page_);
        area_ = nullptr;
    }
    size_t page_ = 0;
    BYTE* area_ = nullptr;
};

// The plain conversions by every instruction set the processor has, against the per-pixel rule:
// red and blue exchanged (code 6) or the fourth byte dropped (codes 8 and 10, 32 bits), for every
// width from one pixel to past several blocks of each set, source and target each ending at a
// closed page so that nothing beyond the row is read or written.
TEST(RowConversion, ShufflesGiveThePerPixelRuleAndStayInsideTheRow)
{
    struct Case {
        int bits;
        BYTE code;
        bool swap;
    };
    const Case cases[] = {{24, 6, true}, {32, 6, true}, {32, 8, false}, {32, 10, false}, {24, 8, false}};
    GuardedBytes in, out;
    ASSERT_TRUE(in.Ready() && out.Ready());
    std::mt19937 random(77);
    for (XlRowShuffle shuffle : {XlRowShuffle::Portable, XlRowShuffle::Ssse3, XlRowShuffle::Avx2}) {
        if (shuffle > Xl_BestRowShuffle()) continue;  // the processor lacks it
        for (const Case& c : cases) {
            const size_t step = size_t(c.bits / 8);
            for (LONG width = 1; width <= 70; ++width) {
                const size_t pixels = size_t(width);
                BYTE* source = in.Last(pixels * step);
                for (size_t k = 0; k < pixels * step; ++k) source[k] = BYTE(random());
                BYTE* target = out.Last(pixels * 3);
                Xl_ConvertRowToRgbWith(shuffle, source, target, nullptr, c.code, c.bits, width);
                Bytes expected;
                for (size_t x = 0; x < pixels; ++x) {
                    const BYTE* p = source + x * step;
                    if (c.swap) expected.insert(expected.end(), {p[2], p[1], p[0]});
                    else expected.insert(expected.end(), {p[0], p[1], p[2]});
                }
                EXPECT_EQ(Bytes(target, target + pixels * 3), expected)
                    << "shuffle " << int(shuffle) << ", " << c.bits << " bits, code " << int(c.code) << ", width "
                    << width;
                EXPECT_TRUE(out.UntouchedBefore(pixels * 3)) << "shuffle " << int(shuffle) << ", " << c.bits
                                                             << " bits, code " << int(c.code) << ", width " << width;
            }
        }
    }
}

SHORT EncodeInProcess(JpegEncodeParams* params, INT pass) { return SHORT(jpeg::EncodeImage(*params, pass)); }

// A wide photo-like image in JPEG mode: one ReadImage of JPEG bytes that decode within 30 dB of
// the source; the encoder is loaded for the image and freed after it.
TEST_F(ImageTest, JpegImageDecodesCloseToTheSource)
{
    drawHost.job = {2, 0, 85, 3, 0, 1};
    drawHost.encoder = &EncodeInProcess;
    const LONG width = 1280, height = 32;
    Bitmap source(width, height, BMF_24BPP, false);
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            BYTE* p = source.Row(y) + x * 3;
            p[0] = BYTE(128 + 100 * std::sin(x / 40.0)), p[1] = BYTE(x * 255 / width), p[2] = BYTE(y * 8);
        }
    XlDraw draw = Draw();
    ASSERT_EQ(Xl_WriteImage(draw, nullptr, source.get(), {width, height}, {0, 0}, RECTL{0, 0, width, height}, nullptr,
                            false, false),
              1);
    EXPECT_EQ(drawHost.jpegLoads, 1);
    EXPECT_EQ(drawHost.jpegFrees, 1);
    const auto ops = TakeOperations();
    const pclxl::Operation* read = nullptr;
    for (const auto& op : ops) {
        if (op.Name() != "ReadImage") continue;
        read = &op;
        EXPECT_EQ(op.Number("CompressMode"), 2);
    }
    ASSERT_NE(read, nullptr);
    jpeg_test::ScratchFolder scratch;
    const jpeg_test::Decoded decoded = jpeg_test::DecodeWithDjpeg(read->data, scratch);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.messages;
    ASSERT_EQ(decoded.channels, 3);
    std::vector<uint8_t> expected;
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x) {
            const BYTE* p = source.Row(y) + x * 3;  // the source's byte order, as the encoder reads it
            expected.insert(expected.end(), {p[0], p[1], p[2]});
        }
    EXPECT_GT(jpeg_test::Psnr(expected, decoded.pixels), 30.0);
}

TEST_F(ImageTest, FailedJpegFallsBackToDeltaRowAndFreesTheEncoder)
{
    drawHost.job = {2, 0, 0, 3, 0, 1};  // quality 0: the encoder refuses
    drawHost.encoder = &EncodeInProcess;
    Bitmap source(1280, 16, BMF_24BPP, false);
    XlDraw draw = Draw();
    Xl_WriteImage(draw, nullptr, source.get(), {1280, 16}, {0, 0}, RECTL{0, 0, 1280, 16}, nullptr, false, false);
    EXPECT_EQ(drawHost.jpegFrees, 1);
    for (const auto& op : TakeOperations()) {
        if (op.Name() == "ReadImage") {
            EXPECT_EQ(op.Number("CompressMode"), 3);
        }
    }
}

}  // namespace
}  // namespace draw_test
