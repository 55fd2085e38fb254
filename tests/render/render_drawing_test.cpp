// Drawing through QELMAR_G and QELMAR_X: documents of hatch fills, gradients and images of every
// depth printed by the engine harness and read back, and the drawing entries called directly
// for what documents cannot express (reading back from the device, mirrored targets).
#include <map>

#include "engine/engine_objects.h"
#include "oemdev_checksum.h"
#include "render_fixture.h"

namespace {

class RenderDrawingTest : public RenderTest {
protected:
    // Prints the pages of `text` (a document) and returns the decoded, checked stream.
    pclxl::Stream PrintText(const std::string& text)
    {
        platform::engine::Document document;
        std::string error;
        EXPECT_TRUE(platform::engine::ParseDocument(text, "t.qdoc", document, error)) << error;
        Install(Options());
        platform::engine::PrintJob job = Job(Options());
        const platform::engine::PrintReport report = platform::engine::PrintDocument(document, job);
        EXPECT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        pclxl::Stream stream = pclxl::Decode(JobBytes());
        EXPECT_TRUE(stream.ok());
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        return stream;
    }

    static std::vector<std::string> Between(const pclxl::Stream& stream, const std::string& first,
                                            const std::string& last)
    {
        std::vector<std::string> names;
        bool inside = false;
        for (const auto& op : stream.operations) {
            if (op.Name() == first) inside = true;
            if (inside) names.push_back(op.Name());
            if (inside && op.Name() == last) break;
        }
        return names;
    }
};

// The pixels a job's pattern fills leave on a page, through the engine's own raster operations:
// each PaintPath under a pattern brush is applied to a line pixel (palette entry 0 of the
// pattern) and a gap pixel (entry 1) of a page of one colour.
class PatternFills {
public:
    explicit PatternFills(const pclxl::Stream& stream, size_t from)
    {
        std::vector<double> palette;
        std::map<double, std::vector<double>> patterns;
        double rop = 0xCC, selected = -1, patternMode = 0;
        for (size_t i = from; i < stream.operations.size(); ++i) {
            const pclxl::Operation& op = stream.operations[i];
            const std::string name = op.Name();
            if (name == "SetColorSpace")
                palette = op.Find("PaletteData") ? op.Find("PaletteData")->value.elements : std::vector<double>{};
            if (name == "BeginRastPattern") patterns[op.Number("PatternDefineID")] = palette;
            if (name == "SetBrushSource") selected = op.Find("PatternSelectID") ? op.Number("PatternSelectID") : -1;
            if (name == "SetROP") rop = op.Number("ROP3");
            if (name == "SetPatternTxMode") patternMode = op.Number("TxMode");
            if (name == "PaintPath" && selected != -1 && patterns.count(selected) && patterns[selected].size() == 6)
                fills.push_back({BYTE(rop), patternMode != 0, patterns[selected]});
        }
    }

    // The colour a pixel of the page ends in; red in bits 0-7.
    ULONG Apply(ULONG page, bool line) const
    {
        HBITMAP handle = EngCreateBitmap({1, 1}, 4, BMF_32BPP, BMF_TOPDOWN, nullptr);
        SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(handle));
        *static_cast<ULONG*>(surface->pvScan0) = page;
        for (const Fill& fill : fills) {
            const size_t at = line ? 0 : 3;
            const platform::engine::Rgb rgb{BYTE(fill.palette[at]), BYTE(fill.palette[at + 1]),
                                            BYTE(fill.palette[at + 2])};
            auto brush = platform::engine::MakeSolidBrush(rgb.red | ULONG(rgb.green) << 8 | ULONG(rgb.blue) << 16, rgb);
            RECTL pixel{0, 0, 1, 1};
            EngBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &pixel, nullptr, nullptr, &brush->bo, nullptr,
                      ROP4(fill.rop) | ROP4(fill.rop) << 8);
        }
        const ULONG result = *static_cast<ULONG*>(surface->pvScan0) & 0xFFFFFF;
        EngUnlockSurface(surface);
        EngDeleteSurface(reinterpret_cast<HSURF>(handle));
        return result;
    }

    struct Fill {
        BYTE rop;
        bool transparent;
        std::vector<double> palette;  // RGB of entry 0, then entry 1
    };
    std::vector<Fill> fills;
};

// A hatch over a kept background colours its lines and leaves the page under its gaps as it was,
// on white and on colour alike; interpreters combine a transparent pattern bit by bit with the
// page, so every fill of the hatch must be opaque.
TEST_F(RenderDrawingTest, HatchOverColourLeavesTheBackgroundAsItWas)
{
    for (const char* hatch : {"#00ff00", "#0000ff", "#c00000"}) {
        const pclxl::Stream stream = PrintText(
            std::string("qdoc 1\npage 612 792\nmove 72 72\nline 300 72 300 300 72 300\nclose\nfill #ff0000\n") +
            "move 72 72\nline 300 72 300 300\nclose\nhatchfill cross " + hatch + "\nend\n");
        size_t from = 0;
        for (size_t i = 0; i < stream.operations.size(); ++i)
            if (stream.operations[i].Name() == "PaintPath" && from == 0) from = i + 1;  // after the red square
        const PatternFills fills(stream, from);
        ASSERT_FALSE(fills.fills.empty()) << hatch;
        for (const auto& fill : fills.fills) EXPECT_FALSE(fill.transparent) << hatch;
        const ULONG ink = std::stoul(std::string(hatch + 1), nullptr, 16);
        const ULONG inkRgb = (ink >> 16) | (ink & 0xFF00) | (ink & 0xFF) << 16;
        for (ULONG page : {0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0x808080u, 0x000000u}) {
            EXPECT_EQ(fills.Apply(page, true), inkRgb) << hatch << " line over " << std::hex << page;
            EXPECT_EQ(fills.Apply(page, false), page) << hatch << " gap over " << std::hex << page;
        }
    }
}

// A triangle gradient is clipped to its two triangles and to the clip rectangle in force (the
// picture is white outside that clip), drawn as a 24-bit image, and the clip of the next item is
// sent afresh.
TEST_F(RenderDrawingTest, TriangleGradientIsClippedToItsTriangles)
{
    const pclxl::Stream stream =
        PrintText("qdoc 1\npage 612 792\nclip rect 50 50 400 400\ngradient 72 72 300 200 #ff0000 #0000ff triangle\n"
                  "move 72 300\nline 300 300 300 350\nclose\nfill #000000\nend\n");
    const auto clip = Between(stream, "NewPath", "SetClipReplace");
    int closes = 0;
    for (const auto& name : clip) closes += name == "CloseSubPath";
    EXPECT_EQ(closes, 2) << testing::PrintToString(clip);
    const auto image = Between(stream, "SetClipReplace", "EndImage");
    ASSERT_GE(image.size(), 2u);
    EXPECT_EQ(image[1], "SetClipRectangle") << testing::PrintToString(image);
    EXPECT_NE(std::find(image.begin(), image.end(), "BeginImage"), image.end()) << testing::PrintToString(image);
    const auto after = Between(stream, "EndImage", "PaintPath");
    EXPECT_NE(std::find(after.begin(), after.end(), "SetClipRectangle"), after.end())
        << "the clip rectangle again after the gradient's own clip: " << testing::PrintToString(after);
}

// Images of 1, 4 and 8 bits go indexed with their palettes, 24 and 32 bits as direct RGB; every
// image's rows arrive.
TEST_F(RenderDrawingTest, ImagesOfEveryDepth)
{
    const pclxl::Stream stream =
        PrintText("qdoc 1\npage 612 792\n"
                  "image 72 72 64 64 1 64x64 pattern checker\nimage 72 150 64 64 4 64x64 pattern ramp\n"
                  "image 72 230 64 64 8 64x64 pattern ramp\nimage 200 72 64 64 24 64x64 pattern ramp\n"
                  "image 200 150 64 64 32 64x64 pattern checker\nend\n");
    struct Seen {
        double mapping, depth, rows;
    };
    std::vector<Seen> images;
    double rows = 0;
    for (const auto& op : stream.operations) {
        if (op.Name() == "BeginImage")
            images.push_back({op.Number("ColorMapping"), op.Number("ColorDepth"), 0}), rows = 0;
        if (op.Name() == "ReadImage") rows += op.Number("BlockHeight");
        if (op.Name() == "EndImage" && !images.empty()) images.back().rows = rows;
    }
    ASSERT_EQ(images.size(), 5u);
    const Seen expected[5] = {{1, 0, 64}, {1, 1, 64}, {1, 2, 64}, {0, 2, 64}, {0, 2, 64}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(images[i].mapping, expected[i].mapping) << "image " << i;
        EXPECT_EQ(images[i].depth, expected[i].depth) << "image " << i;
        EXPECT_EQ(images[i].rows, expected[i].rows) << "image " << i;
    }
}

// The device surface holds no pixels: reading it back gives white.
TEST_F(RenderDrawingTest, CopyFromTheDeviceSurfaceIsWhite)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    auto copy = reinterpret_cast<PFN_DrvCopyBits>(
        platform::engine::DeviceFunction(Pdev(session)->engineDevice, INDEX_DrvCopyBits));
    ASSERT_NE(copy, nullptr);
    HBITMAP bitmap = EngCreateBitmap({8, 2}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* target = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
    RECTL rect{0, 0, 8, 2};
    POINTL origin{0, 0};
    EXPECT_TRUE(copy(target, session.Surface(), nullptr, nullptr, &rect, &origin));
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(platform::engine::ReadPixel(*target, x, 1), 0xFFFFFFu) << x;
    EngUnlockSurface(target);
    EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

// A checker pattern brush becomes a raster pattern of one bit with its two-colour palette,
// its rows DeltaRow-compressed.
TEST_F(RenderDrawingTest, PatternFillIsADeltaRowRasterPattern)
{
    const pclxl::Stream stream = PrintText(
        "qdoc 1\npage 612 792\nmove 72 72\nline 300 72 300 300 72 300\nclose\npatternfill #202080 #e0e0ff\nend\n");
    const auto names = Between(stream, "BeginRastPattern", "SetBrushSource");
    EXPECT_EQ(names,
              (std::vector<std::string>{"BeginRastPattern", "ReadRastPattern", "EndRastPattern", "SetBrushSource"}));
    for (const auto& op : stream.operations) {
        if (op.Name() == "BeginRastPattern") {
            EXPECT_EQ(op.Number("ColorDepth"), 0);
        }
        if (op.Name() == "ReadRastPattern") {
            EXPECT_EQ(op.Number("CompressMode"), 3);
        }
    }
}

// The first transfer of a page from an old presentation program that paints the page white is
// dropped when the settings ask for it; the second such call on the page is printed.
TEST_F(RenderDrawingTest, OldPresentationBackgroundIsDroppedOncePerPage)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    RenderPdev* pdev = Pdev(session);
    auto function = [&](ULONG index) { return platform::engine::DeviceFunction(pdev->engineDevice, index); };
    ASSERT_TRUE(session.StartDoc(u"slides", jobId_));
    SURFOBJ* surface = session.Surface();
    ASSERT_TRUE(reinterpret_cast<PFN_DrvStartPage>(function(INDEX_DrvStartPage))(surface));
    OEMDEV& oem = pdev->currentBlock->oem;
    oem.bPPTRmvWhiteBkg = 1;
    const std::u16string program = u"powerpnt.exe";
    std::copy(program.begin(), program.end(), oem.szHostApp);
    oem.dwHostAppVersion = 11;
    auto white = platform::engine::MakeSolidBrush(0xFFFFFF, {255, 255, 255});
    RECTL page{0, 0, 1000, 1000};
    auto blt = reinterpret_cast<PFN_DrvBitBlt>(function(INDEX_DrvBitBlt));
    for (int call = 0; call < 2; ++call)
        EXPECT_TRUE(
            blt(surface, nullptr, nullptr, nullptr, nullptr, &page, nullptr, nullptr, &white->bo, nullptr, 0xF0F0));
    ASSERT_TRUE(reinterpret_cast<PFN_DrvSendPage>(function(INDEX_DrvSendPage))(surface));
    ASSERT_TRUE(session.EndDoc());
    session.Close();
    int rectangles = 0;
    for (const auto& op : pclxl::Decode(JobBytes()).operations) rectangles += op.Name() == "Rectangle";
    EXPECT_EQ(rectangles, 1);
}

// A target rectangle whose right edge lies left of its left edge prints the source mirrored, at
// every depth (sub-byte rows keep their pixels in their columns, the padding at the end).
TEST_F(RenderDrawingTest, ReversedStretchTargetPrintsTheSourceMirrored)
{
    struct Case {
        ULONG format;
        pclxl::Bytes source;    // one row of three pixels
        pclxl::Bytes expected;  // the printed row, as many bytes as the image's plain row
    };
    const Case cases[] = {
        {BMF_1BPP, {0xC0}, {0x60}},              // 1 1 0 -> 0 1 1
        {BMF_4BPP, {0x12, 0x30}, {0x32, 0x10}},  // 1 2 3 -> 3 2 1
        {BMF_8BPP, {1, 2, 3}, {3, 2, 1}},
        {BMF_24BPP, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 4, 5, 6, 1, 2, 3}},
    };
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    const HDEV device = Pdev(session)->engineDevice;
    auto function = [&](ULONG index) { return platform::engine::DeviceFunction(device, index); };
    ASSERT_TRUE(session.StartDoc(u"mirror", jobId_));
    SURFOBJ* surface = session.Surface();
    ASSERT_TRUE(reinterpret_cast<PFN_DrvStartPage>(function(INDEX_DrvStartPage))(surface));
    platform::engine::PaletteFormat indexed;
    indexed.mode = PAL_INDEXED;
    for (ULONG i = 0; i < 256; ++i) indexed.entries.push_back(i * 0x010101);
    platform::engine::PaletteFormat rgb;
    auto table = platform::engine::MakeXlate(&indexed, rgb);
    auto stretch = reinterpret_cast<PFN_DrvStretchBlt>(function(INDEX_DrvStretchBlt));
    for (const Case& c : cases) {
        HBITMAP bitmap = EngCreateBitmap({3, 1}, 0, c.format, BMF_TOPDOWN, nullptr);
        SURFOBJ* source = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
        std::copy(c.source.begin(), c.source.end(), static_cast<BYTE*>(source->pvScan0));
        RECTL target{203, 100, 200, 101}, from{0, 0, 3, 1};
        EXPECT_TRUE(stretch(surface, source, nullptr, nullptr, c.format == BMF_24BPP ? nullptr : &table->xo, nullptr,
                            nullptr, &target, &from, nullptr, COLORONCOLOR));
        EngUnlockSurface(source);
        EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
    }
    ASSERT_TRUE(reinterpret_cast<PFN_DrvSendPage>(function(INDEX_DrvSendPage))(surface));
    ASSERT_TRUE(session.EndDoc());
    session.Close();

    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok());
    std::vector<const pclxl::Operation*> reads;
    for (const auto& op : stream.operations)
        if (op.Name() == "ReadImage") reads.push_back(&op);
    ASSERT_EQ(reads.size(), std::size(cases));
    for (size_t i = 0; i < reads.size(); ++i) {
        const size_t plain = cases[i].expected.size();
        std::string error;
        auto rows = pclxl::DecodeDeltaRowBlock(reads[i]->data, plain, 1, pclxl::Bytes(plain, 0), error);
        ASSERT_TRUE(rows) << error;
        EXPECT_EQ((*rows)[0], cases[i].expected) << "format " << cases[i].format;
    }
}

// With "SaveBlankPaper" only pages without marks are dropped: a hatch of ink and a stroke are
// marks, an empty page is not.
TEST_F(RenderDrawingTest, SaveBlankPaperDropsOnlyPagesWithoutMarks)
{
    platform::engine::Document document;
    std::string error;
    ASSERT_TRUE(platform::engine::ParseDocument(
        "qdoc 1\n"
        "page 612 792\nmove 72 72\nline 300 72 300 300\nclose\nhatchfill cross #000000\nend\n"
        "page 612 792\nend\n"
        "page 612 792\nmove 72 72\nline 300 300\nstroke #000000 1\nend\n"
        "page 612 792\nend\n",
        "blank.qdoc", document, error))
        << error;
    Install(Options());
    platform::engine::PrintJob job = Job(Options());
    OEMDEV* oem = FindOEMDevPtr(reinterpret_cast<DEVMODEW*>(job.devmode.data()));
    ASSERT_NE(oem, nullptr);
    oem->bStopBlankPaper = 1;
    oem->dwChecksum = Es_OEMDevChecksum(*oem);
    const platform::engine::PrintReport report = platform::engine::PrintDocument(document, job);
    ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    size_t pages = 0;
    for (const auto& op : stream.operations) pages += op.Name() == "BeginPage" ? 1 : 0;
    EXPECT_EQ(pages, 2u);
}

}  // namespace
