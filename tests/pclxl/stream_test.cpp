// A whole job stream written with the writer and checked by the reader: two pages, a stored
// user stream defined before them and executed on both, and an image whose rows change
// compression between blocks.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

// The stored section: drawn with a writer of its own into memory, as the rendering core records
// a stored stream, then defined in the job.
Bytes RecordForm(FakeHost& host)
{
    // The form needs a sink of its own because its full length has to be known before its
    // definition can begin in the job.
    pclxl::MemorySink recorded;
    XlWriter form{};
    // No stream header is written here, since Xl_WriteBeginStoredStream puts one in front of the
    // body.
    Xl_InitWriter(form, &recorded, &host, 600, 600);
    const BYTE black[3] = {0, 0, 0};
    const XlBox16 box{100, 100, 500, 300};
    Xl_WriteSetPenSource(form, black, false);
    Xl_WriteSetPenWidth(form, 12);
    Xl_WriteSetBrushSource(form, nullptr, 0, 0, 0, 0, true);
    Xl_WriteOperator(form, XlOperator::NewPath);
    Xl_WriteRectanglePath(form, &box);
    Xl_WritePaintPath(form);
    Xl_FreeWriter(form);
    // The status is read after the writer is freed, so Xl_FreeWriter has to leave it in place.
    EXPECT_EQ(Xl_GetStreamStatus(form), XlStreamStatus::Ok);
    return recorded.data;
}

void WriteImage(XlWriter& xl)
{
    constexpr WORD kWidth = 16;
    Bytes rows[4];
    for (int r = 0; r < 4; ++r) {
        // The rows are filled with 0x00, 0x40, 0x80 and 0xC0, so neighbouring rows differ.
        rows[r] = Bytes(kWidth, static_cast<uint8_t>(0x40 * r));
        // One odd byte at column r breaks the run: row 1 is 40 FF followed by fourteen 40s, which
        // gives PackBits both single bytes and repeats to encode.
        rows[r][r] = 0xFF;
    }
    Xl_WriteSetColorSpace(xl, XlByte(XlColorSpace::eGray), nullptr, 0);
    // The 16 by 4 pixels fill a box of 160 by 40, ten units for each pixel in both directions.
    Xl_WriteBeginImage(xl, kWidth, 4, 3, XlByte(XlColorMapping::eDirectPixel), RECTL{0, 0, 160, 40});
    // Rows 0 and 1 with PackBits; rows are 16 bytes, already a multiple of 4.
    Bytes block;
    for (int r = 0; r < 2; ++r) {
        Bytes packed(Xl_PackBitsBound(kWidth));
        // The buffer starts at the worst-case size and is then cut to the length the encoder
        // returns; without the cut, unused bytes would enter the block and its length.
        packed.resize(Xl_PackBitsEncode(packed.data(), packed.size(), rows[r].data(), kWidth));
        block.insert(block.end(), packed.begin(), packed.end());
    }
    Xl_WriteReadImage(xl, block.data(), 0, 2, static_cast<DWORD>(block.size()),
                      XlByte(XlCompressMode::eRLECompression));
    // Rows 2 and 3 with DeltaRow against the row before each.
    block.clear();
    for (int r = 2; r < 4; ++r) {
        Bytes commands(Xl_DeltaRowBound(kWidth));
        // Row 2 is encoded against row 1, which went out in the PackBits block, so the reference
        // row reaches across the change of compression.
        commands.resize(
            Xl_DeltaRowEncode(rows[r].data(), rows[r - 1].data(), commands.data(), commands.size(), kWidth));
        // Each DeltaRow row is preceded by its byte count in 16 bits, low byte first: 18 bytes of
        // commands would give 12 00. The PackBits rows above carry no such count.
        block.push_back(static_cast<uint8_t>(commands.size()));
        block.push_back(static_cast<uint8_t>(commands.size() >> 8));
        block.insert(block.end(), commands.begin(), commands.end());
    }
    Xl_WriteReadImage(xl, block.data(), 2, 2, static_cast<DWORD>(block.size()),
                      XlByte(XlCompressMode::eDeltaRowCompression));
    Xl_WriteOperator(xl, XlOperator::EndImage);
}

TEST(JobStreamTest, TwoPagesWithAStoredStreamPassTheReader)
{
    pclxl::MemorySink out;
    FakeHost host;
    host.settings.bScaleAuto = 1;
    XlWriter xl{};
    Xl_InitWriter(xl, &out, &host, 600, 600);
    const Bytes form = RecordForm(host);

    Xl_WriteStreamHeader(xl, 2, 1);
    Xl_WriteBeginSession(xl);
    Xl_WriteOpenDataSource(xl);
    // The length is promised before the body, so exactly form.size() bytes must follow before the
    // stream ends. The test stops on a refusal because the body would otherwise land in the job
    // without its definition.
    ASSERT_TRUE(Xl_WriteBeginStoredStream(xl, "FORM", form.size()));
    Xl_WriteBytes(xl, form.data(), form.size());
    Xl_WriteEndStream(xl);

    XlPageSettings page{};
    page.nPaperSize = 9;
    page.nDefaultSource = 257;
    page.nOrientation = 1;
    page.nDuplex = 1;
    // The counter serves as both page number and copy count: page 1 is printed once and page 2
    // twice.
    for (WORD copies = 1; copies <= 2; ++copies) {
        // Each page gets a fresh copy, so a change made to one page's settings cannot reach the
        // next.
        XlPageSettings settings = page;
        Xl_WriteBeginPage(xl, settings);
        // The expected list has nothing between BeginPage and ExecStream, so this call must not
        // write an operator.
        Xl_ResetGraphicsState(xl, false);
        Xl_WriteExecStream(xl, "FORM");
        if (copies == 2) WriteImage(xl);
        const XlPoint16 line[] = {{0, 0}, {100, 100}, {200, 0}};
        Xl_WriteSetCursor(xl, 10, 10);
        Xl_WriteLinePath(xl, 3, line);
        Xl_WritePaintPath(xl);
        // Removed after its last use, inside the page.
        if (copies == 2) Xl_WriteRemoveStream(xl, "FORM");
        Xl_WriteEndPage(xl, copies);
    }
    Xl_WriteCloseDataSource(xl);
    Xl_WriteEndSession(xl);
    EXPECT_EQ(Xl_GetStreamStatus(xl), XlStreamStatus::Ok);
    Xl_FreeWriter(xl);

    const pclxl::Stream stream = pclxl::Decode(out.data);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");
    const auto errors = pclxl::CheckStream(stream);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    std::vector<std::string> names;
    for (const auto& op : stream.operations) names.push_back(op.Name());
    // The form's own operators, such as NewPath, are absent because its body counts as the data of
    // ReadStream. The two ReadImage entries are the PackBits block and the DeltaRow block.
    const std::vector<std::string> expected = {
        "BeginSession", "OpenDataSource", "BeginStream",     "ReadStream", "EndStream", "BeginPage",  "ExecStream",
        "SetCursor",    "LinePath",       "PaintPath",       "EndPage",    "BeginPage", "ExecStream", "SetColorSpace",
        "BeginImage",   "ReadImage",      "ReadImage",       "EndImage",   "SetCursor", "LinePath",   "PaintPath",
        "RemoveStream", "EndPage",        "CloseDataSource", "EndSession"};
    EXPECT_EQ(names, expected);
    // Both pages are one-sided and add 2 sides each; the second copy of page 2 does not count
    // here.
    EXPECT_EQ(xl.page.nSideCount, 4u);
}

TEST(JobStreamTest, StoredStreamWithABrokenOperatorIsReported)
{
    pclxl::MemorySink out;
    FakeHost host;
    XlWriter xl{};
    Xl_InitWriter(xl, &out, &host, 600, 600);
    // The form is never executed and no page is opened, so the error has to come from checking the
    // definition itself.
    const Bytes broken = Hex("7A");  // SetPenWidth without its width
    Xl_WriteStreamHeader(xl, 2, 1);
    Xl_WriteBeginSession(xl);
    Xl_WriteOpenDataSource(xl);
    Xl_WriteBeginStoredStream(xl, "BAD", broken.size());
    Xl_WriteBytes(xl, broken.data(), broken.size());
    Xl_WriteEndStream(xl);
    Xl_WriteCloseDataSource(xl);
    Xl_WriteEndSession(xl);
    const auto errors = pclxl::CheckStream(pclxl::Decode(out.data));
    // Exactly one error is expected, and the test stops otherwise because the lines below read
    // errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("stored stream 'BAD'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("PenWidth missing"), std::string::npos) << errors[0];
    Xl_FreeWriter(xl);
}

}  // namespace
}  // namespace pclxl_test
