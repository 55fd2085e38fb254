// Whole jobs through QELMAR_G and the rendering core, read back page by page: collated copies
// repeat the document (one PageCopies each, no copy count in the job header), uncollated copies
// repeat each page; a booklet the printer imposes arrives as one-sided pages whose paper the job
// header, every BeginPage and the page geometry name alike; a booklet the driver imposes prints
// its cover sheet and then its body sheets in booklet order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "oemdev_checksum.h"
#include "render_fixture.h"

namespace {

using platform::engine::DocColor;
using platform::engine::DocPage;
using platform::engine::Document;
using platform::engine::FigureStep;
using platform::engine::PageItem;
using platform::engine::PathItem;

// Page i (from 0) fills one bar 50 x (i + 1) points wide, so that each page draws differently.
Document NumberedPages(int pages)
{
    Document document;
    document.name = "numbered";
    for (int i = 0; i < pages; ++i) {
        const double right = 72 + 50.0 * (i + 1);
        PathItem bar;
        bar.steps = {{FigureStep::Move, {{72, 72}}},
                     {FigureStep::Line, {{right, 72}, {right, 144}, {72, 144}}},
                     {FigureStep::Close, {}}};
        bar.fill = DocColor{0, 0, 0};
        DocPage page{0, 612, 792, {}};
        page.items.push_back(PageItem{0, {}, bar});
        document.pages.push_back(page);
    }
    return document;
}

// One printed side: what it draws (its operations between BeginPage and EndPage) and the
// PageCopies its EndPage asks for.
struct Side {
    std::string drawing;
    double copies = 0;
    const pclxl::Operation* begin = nullptr;
};

std::vector<Side> Sides(const pclxl::Stream& stream)
{
    std::vector<Side> sides;
    Side* open = nullptr;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "BeginPage") {
            sides.push_back({});
            open = &sides.back();
            open->begin = &op;
        } else if (op.Name() == "EndPage" && open != nullptr) {
            open->copies = op.Number("PageCopies");
            open = nullptr;
        } else if (open != nullptr) {
            open->drawing += op.Describe() + "\n";
            open->drawing.append(op.data.begin(), op.data.end());  // path points travel as data
        }
    }
    return sides;
}

class CopiesTest : public RenderTest {
protected:
    // The job of `options` for the numbered document, as the document page printed on each side
    // (0-based; -1 for a side that draws nothing) with the side's PageCopies.
    void PrintNumbered(const qelprint::JobOptions& options, int pages, std::vector<int>& order,
                       std::vector<double>& copies, void (*edit)(std::vector<BYTE>&) = nullptr)
    {
        Install(options);
        platform::engine::PrintJob job = Job(options);
        if (edit != nullptr) edit(job.devmode);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(NumberedPages(pages), job);
        ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        stream_ = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream_.ok()) << stream_.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream_), std::vector<std::string>{});
        // Sides are told apart by their drawing: each document page is numbered by the order in
        // which its drawing first appears.
        std::map<std::string, int> pageOf;
        for (const Side& side : Sides(stream_)) {
            const bool draws = side.drawing.find("PaintPath") != std::string::npos ||
                               side.drawing.find("Rectangle") != std::string::npos;
            if (!draws) {
                order.push_back(-1);
            } else {
                auto found = pageOf.find(side.drawing);
                if (found == pageOf.end()) found = pageOf.emplace(side.drawing, int(pageOf.size())).first;
                order.push_back(found->second);
            }
            copies.push_back(side.copies);
        }
    }

    // A fresh sandbox and printer for the next case of a table.
    void Restart()
    {
        TearDown();
        SetUp();
    }

    pclxl::Stream stream_;
};

TEST_F(CopiesTest, CollatedCopiesRepeatTheDocumentAndUncollatedCopiesRepeatEachPage)
{
    struct Case {
        const char* name;
        bool collate;
        const char* duplex;
        int pages;
        std::vector<int> order;  // document page per side, -1 a blank back
        double pageCopies;
    };
    const Case cases[] = {
        {"collated, one-sided", true, "off", 3, {0, 1, 2, 0, 1, 2, 0, 1, 2}, 1},
        {"collated, two-sided, odd page count", true, "long", 3, {0, 1, 2, -1, 0, 1, 2, -1, 0, 1, 2}, 1},
        {"collated, two-sided, even page count", true, "long", 2, {0, 1, 0, 1, 0, 1}, 1},
        {"uncollated", false, "off", 3, {0, 1, 2}, 3},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) Restart();
        first = false;
        qelprint::JobOptions options = Options();
        options.copies = 3;
        options.collate = c.collate;
        options.duplex = c.duplex;
        std::vector<int> order;
        std::vector<double> copies;
        PrintNumbered(options, c.pages, order, copies);
        EXPECT_EQ(order, c.order);
        for (double pageCopies : copies) EXPECT_EQ(pageCopies, c.pageCopies);
        // The printer is never asked for copies of its own on top of PageCopies.
        EXPECT_EQ(stream_.pjlHeader.find("QTY"), std::string::npos);
        EXPECT_EQ(stream_.pjlHeader.find("COPIES"), std::string::npos);
        EXPECT_NE(stream_.pjlHeader.find(c.collate ? "@PJL SET COLLATE=ON" : "@PJL SET COLLATE=OFF"),
                  std::string::npos);
    }
}

// An application asks for collated copies in the public fields only: the private record the
// driver gave it says nothing of collation, or the DEVMODE has no private part at all.
TEST_F(CopiesTest, ApplicationCollateReachesThePageCopies)
{
    struct Case {
        const char* name;
        void (*edit)(std::vector<BYTE>&);
    };
    const Case cases[] = {
        {"this driver's DEVMODE, private collate off",
         [](std::vector<BYTE>& devmode) {
             auto* block = reinterpret_cast<DModeBlock*>(devmode.data());
             block->oem.bCollate = 0;
             Oem_StoreChecksum(block->oem);
             block->devmode.dmCollate = DMCOLLATE_TRUE;
         }},
        {"public part only",
         [](std::vector<BYTE>& devmode) {
             auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
             dm->dmDriverExtra = 0;
             dm->dmFields = DM_COPIES | DM_COLLATE;
             dm->dmCopies = 3;
             dm->dmCollate = DMCOLLATE_TRUE;
             devmode.resize(dm->dmSize);
         }},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) Restart();
        first = false;
        qelprint::JobOptions options = Options();
        options.copies = 3;
        std::vector<int> order;
        std::vector<double> copies;
        PrintNumbered(options, 2, order, copies, c.edit);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0, 1}));
        for (double pageCopies : copies) EXPECT_EQ(pageCopies, 1);
    }
}

// A booklet of these models is imposed by the printer: the job header names the booklet page
// paper and the booklet layout, every page is a one-sided page of that paper, and the page is
// fitted to it.
TEST_F(CopiesTest, PrinterBookletNamesOnePaperEverywhere)
{
    struct Case {
        const char* paper;
        const char* pjlPaper;   // booklet page paper in the job header
        const char* mediaSize;  // and in every BeginPage
    };
    const Case cases[] = {
        {"A4", "A5", "ubyte:16"},
        {"A3", "A4", "ubyte:2"},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        if (!first) Restart();
        first = false;
        qelprint::JobOptions options = Options();
        options.paper = c.paper;
        options.booklet = true;
        std::vector<int> order;
        std::vector<double> copies;
        PrintNumbered(options, 4, order, copies);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
        const std::string& header = stream_.pjlHeader;
        EXPECT_NE(header.find(std::string("@PJL SET PAPER=") + c.pjlPaper + "\r\n"), std::string::npos) << header;
        EXPECT_NE(header.find("@PJL SET LAYOUT=BOOKLET\r\n"), std::string::npos) << header;
        EXPECT_NE(header.find("@PJL SET DUPLEX=OFF\r\n"), std::string::npos) << header;
        for (const Side& side : Sides(stream_)) {
            const pclxl::Attribute* media = side.begin->Find("MediaSize");
            ASSERT_NE(media, nullptr);
            EXPECT_EQ(media->value.Describe(), c.mediaSize);
            EXPECT_EQ(side.begin->Find("DuplexPageMode"), nullptr);
        }
    }
}

// The width of each bar painted on each side of `stream` (the first relative line of its path, in
// device units), in the order painted.
std::vector<std::vector<int>> BarWidthsPerSide(const pclxl::Stream& stream)
{
    std::vector<std::vector<int>> sides;
    bool open = false, measured = false;
    for (const pclxl::Operation& op : stream.operations) {
        const std::string name = op.Name();
        if (name == "BeginPage") sides.emplace_back(), open = true;
        if (name == "EndPage") open = false;
        if (!open) continue;
        if (name == "NewPath") measured = false;
        if (name == "LineRelPath" && !measured && op.data.size() >= 2) {
            // Points of type sint16, little-endian: the first one runs along the bar's width.
            sides.back().push_back(static_cast<int16_t>(op.data[0] | op.data[1] << 8));
            measured = true;
        }
    }
    return sides;
}

// A model whose booklets and covers the driver imposes: front and back covers of two pages each
// take pages 1, 2, 5 and 6 of a 6-page job onto the cover sheet, printed first; pages 3 and 4
// form the body, padded with two blank cells, outer cells first (order 1: last, first, second,
// last but one on each sheet). Page n draws a bar n times as wide as page 1's.
TEST_F(CopiesTest, DriverBookletPrintsTheCoverSheetThenTheImposedBody)
{
    const std::string copy = (std::filesystem::path(sandbox_) / "driver-booklet").string();
    ASSERT_TRUE(testing_support::CopyDriverWithFeatureValues(copy, {{"BookletPrint", "Printer", "Driver"},
                                                                    {"FCoverPrint", "Printer", "Driver"},
                                                                    {"BCoverPrint", "Printer", "Driver"}}));
    platform::MountDirectory(platform::kPrinterDriverDirectory, copy);
    qelprint::JobOptions options = Options();
    options.booklet = true;
    options.settings = {{"bFrontCover", "1"},
                        {"nFrontCoverMode", "3"},
                        {"bBackCover", "1"},
                        {"nBackCoverMode", "3"},
                        {"nBookletOrder", "1"}};
    Install(options, copy);
    const platform::engine::PrintReport report = platform::engine::PrintDocument(NumberedPages(6), Job(options));
    ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    const std::vector<std::vector<int>> widths = BarWidthsPerSide(stream);
    int unit = 0;
    for (const auto& side : widths)
        for (int width : side) unit = unit == 0 ? width : std::min(unit, width);
    ASSERT_GT(unit, 0);
    std::vector<std::vector<int>> pages;
    for (const auto& side : widths) {
        pages.emplace_back();
        for (int width : side) pages.back().push_back(static_cast<int>(std::lround(static_cast<double>(width) / unit)));
    }
    // Cover sheet (6, 1) and (2, 5); body (blank, 3) and (4, blank).
    EXPECT_EQ(pages, (std::vector<std::vector<int>>{{6, 1}, {2, 5}, {3}, {4}}));
}

// Driver booklets of other lengths, orders and covers, each sheet side with the pages it shows
// (a blank cell shows none). Each group of four cells takes first F, second S, last L and last
// but one M: order 1 puts L, F, S, M on the sides, order 2 F, L, M, S; a body that is not a
// multiple of four is padded with blank cells at its end. A front cover of mode 2 takes one page
// onto the cover sheet, whose other three cells stay blank.
TEST_F(CopiesTest, DriverBookletOrdersPadsAndCoversTheSheets)
{
    const std::string copy = (std::filesystem::path(sandbox_) / "driver-booklet").string();
    ASSERT_TRUE(testing_support::CopyDriverWithFeatureValues(copy, {{"BookletPrint", "Printer", "Driver"},
                                                                    {"FCoverPrint", "Printer", "Driver"},
                                                                    {"BCoverPrint", "Printer", "Driver"}}));
    platform::MountDirectory(platform::kPrinterDriverDirectory, copy);
    struct Case {
        const char* what;
        int pages;
        const char* order;
        const char* frontCoverMode;  // "0": no front cover
        std::vector<std::vector<int>> sides;
    };
    const Case cases[] = {
        {"5 pages, order 1", 5, "1", "0", {{1}, {2}, {3}, {4, 5}}},
        {"8 pages, order 1", 8, "1", "0", {{8, 1}, {2, 7}, {6, 3}, {4, 5}}},
        {"8 pages, order 2", 8, "2", "0", {{1, 8}, {7, 2}, {3, 6}, {5, 4}}},
        {"5 pages, front cover of one page", 5, "1", "2", {{1}, {}, {5, 2}, {3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qelprint::JobOptions options = Options();
        options.booklet = true;
        const bool front = std::string(c.frontCoverMode) != "0";
        options.settings = {{"nBookletOrder", c.order}, {"bBackCover", "0"}, {"bFrontCover", front ? "1" : "0"}};
        if (front) options.settings.push_back({"nFrontCoverMode", c.frontCoverMode});
        Install(options, copy);
        const platform::engine::PrintReport report =
            platform::engine::PrintDocument(NumberedPages(c.pages), Job(options));
        ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ClosePrinter(printer_);  // the next case opens the printer again
        printer_ = nullptr;
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        const std::vector<std::vector<int>> widths = BarWidthsPerSide(stream);
        int unit = 0;
        for (const auto& side : widths)
            for (int width : side) unit = unit == 0 ? width : std::min(unit, width);
        ASSERT_GT(unit, 0);
        std::vector<std::vector<int>> pages;
        for (const auto& side : widths) {
            pages.emplace_back();
            for (int width : side)
                pages.back().push_back(static_cast<int>(std::lround(static_cast<double>(width) / unit)));
        }
        EXPECT_EQ(pages, c.sides);
    }
}

}  // namespace
