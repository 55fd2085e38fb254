// Whole spooled jobs through QELMAR_G and the rendering core: a poster is one stored stream
// executed over its sheets, N-up sheets share one BeginPage, and no temporary file outlives its
// job, whether the job ends, fails or is cancelled.
#include <filesystem>
#include <set>

#include "oemdev_checksum.h"
#include "render_fixture.h"
#include "render_spool.h"

namespace {

class SpoolJobTest : public RenderTest {
protected:
    static std::vector<std::string> TempEntries()
    {
        WCHAR temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(wstr::View(temp), host));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host))
            names.push_back(entry.path().filename().string());
        return names;
    }

    platform::engine::PrintReport Print(const qelprint::JobOptions& options, int pages)
    {
        platform::engine::PrintJob job = Job(options);
        return platform::engine::PrintDocument(EmptyPages(pages), job);
    }

    static std::vector<const pclxl::Operation*> Named(const pclxl::Stream& stream, const std::string& name)
    {
        std::vector<const pclxl::Operation*> found;
        for (const pclxl::Operation& op : stream.operations)
            if (op.Name() == name) found.push_back(&op);
        return found;
    }

    static std::string StreamName(const pclxl::Operation* op)
    {
        const pclxl::Attribute* attribute = op->Find("StreamName");
        return attribute != nullptr ? attribute->value.Text() : std::string();
    }
};

TEST_F(SpoolJobTest, PosterOfThreeByThreeSheetsExecutesOneStoredStreamNineTimes)
{
    qelprint::JobOptions options = Options();
    options.poster = 3;
    Install(options);
    const std::vector<std::string> before = TempEntries();
    const platform::engine::PrintReport report = Print(options, 1);
    ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;

    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Named(stream, "BeginPage").size(), 9u);
    EXPECT_EQ(Named(stream, "EndPage").size(), 9u);
    const auto defined = Named(stream, "BeginStream");
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(StreamName(defined[0]), "P1");
    const auto executed = Named(stream, "ExecStream");
    ASSERT_EQ(executed.size(), 9u);
    for (const pclxl::Operation* op : executed) EXPECT_EQ(StreamName(op), "P1");
    const auto removed = Named(stream, "RemoveStream");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(StreamName(removed[0]), "P1");
    // The stream is defined before the first sheet and removed on the last, after its last use.
    EXPECT_LT(defined[0]->offset, Named(stream, "BeginPage").front()->offset);
    EXPECT_GT(removed[0]->offset, executed.back()->offset);
    EXPECT_GT(removed[0]->offset, Named(stream, "BeginPage").back()->offset);
    EXPECT_LT(removed[0]->offset, Named(stream, "EndPage").back()->offset);
    // Each sheet enlarges the page three times and shifts it to its tile, row by row.
    // The white mask around each tile is filled, not stroked with the pen the page left behind.
    for (const pclxl::Operation* exec : executed) {
        bool nullPen = false;
        const pclxl::Operation* op = exec + 1;
        for (; op->Name() != "PaintPath"; ++op)
            if (op->Name() == "SetPenSource") nullPen = op->Find("NullPen") != nullptr;
        EXPECT_TRUE(nullPen) << "mask painted at offset " << op->offset;
    }
    const auto scales = Named(stream, "SetPageScale");
    EXPECT_EQ(std::count_if(scales.begin(), scales.end(),
                            [](const pclxl::Operation* op) { return op->Number("PageScale") == 3.0; }),
              9);
    EXPECT_EQ(TempEntries(), before);
}

TEST_F(SpoolJobTest, FourUpSheetsShareOneBeginPageAndPlaceEachPageInItsCell)
{
    qelprint::JobOptions options = Options();
    options.pagesPerSheet = 4;
    Install(options);
    const platform::engine::PrintReport report = Print(options, 5);
    ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;

    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    const auto begins = Named(stream, "BeginPage");
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(Named(stream, "EndPage").size(), 2u);
    // The first origin of each cell: two columns and two rows of the first sheet.
    std::vector<std::pair<double, double>> cells;
    bool fresh = true;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "SetPageDefaultCTM" || op.Name() == "BeginPage") fresh = true;
        if (op.Name() == "SetPageOrigin" && fresh && op.offset < begins[1]->offset) {
            cells.push_back({op.Number("PageOrigin", 0), op.Number("PageOrigin", 1)});
            fresh = false;
        }
    }
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].second, cells[1].second);
    EXPECT_LT(cells[0].first, cells[1].first);
    EXPECT_EQ(cells[0].first, cells[2].first);
    EXPECT_LT(cells[0].second, cells[2].second);
    EXPECT_EQ(cells[3], std::make_pair(cells[1].first, cells[2].second));
}

TEST_F(SpoolJobTest, NoTemporaryFileOutlivesAFailedOrCancelledJob)
{
    qelprint::JobOptions options = Options();
    options.poster = 2;
    Install(options);
    const std::vector<std::string> before = TempEntries();
    {
        SCOPED_TRACE("cancelled after one page");
        platform::engine::DriverSession session;
        std::vector<BYTE> devmode = DevMode(options);
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        ASSERT_TRUE(session.StartDoc(u"cancelled", jobId_));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        EXPECT_NE(Pdev(session)->jobSpool, nullptr);
        EXPECT_NE(TempEntries(), before);
        EXPECT_TRUE(session.EndDoc(true));
        EXPECT_EQ(TempEntries(), before);
    }
    {
        SCOPED_TRACE("disabled without the end of the document");
        platform::engine::DriverSession session;
        std::vector<BYTE> devmode = DevMode(options);
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        ASSERT_TRUE(session.StartDoc(u"dropped", jobId_));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        session.Close();
        EXPECT_EQ(TempEntries(), before);
    }
    {
        SCOPED_TRACE("the spooler fails");
        platform::SetWritePrinterFault({platform::WritePrinterFault::Kind::Fail, 0});
        const platform::engine::PrintReport report = Print(options, 2);
        EXPECT_FALSE(report.ok);
        platform::SetWritePrinterFault({});
        EXPECT_EQ(TempEntries(), before);
    }
}

}  // namespace

namespace {

// Operations of a job with the contents of its stored streams in place of their definitions.
std::vector<pclxl::Operation> WithStoredStreams(const pclxl::Stream& stream)
{
    std::vector<pclxl::Operation> ops;
    pclxl::Bytes data;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "ReadStream") data.insert(data.end(), op.data.begin(), op.data.end());
        if (op.Name() == "EndStream") {
            const pclxl::Stream inner = pclxl::Decode(data);
            ops.insert(ops.end(), inner.operations.begin(), inner.operations.end());
            data.clear();
        }
        ops.push_back(op);
    }
    return ops;
}

// An image lands where the page draws it on a plain page, in an N-up cell and in a poster page:
// its cursor (in page coordinates, before the cell or tile transform) and destination size are
// the same in every layout, and not the corner of the page.
TEST_F(SpoolJobTest, ImagesKeepTheirPlaceInEveryLayout)
{
    platform::engine::Document document;
    std::string error;
    ASSERT_TRUE(platform::engine::ParseDocument("qdoc 1\npage 612 792\nimage 144 216 144 72 8 16x8 pattern ramp\nend\n",
                                                "image.qdoc", document, error))
        << error;
    struct Layout {
        const char* name;
        int pagesPerSheet;
        int poster;
    };
    std::vector<std::vector<double>> placements;
    for (const Layout layout : {Layout{"plain", 1, 1}, Layout{"4-up", 4, 1}, Layout{"poster 2 x 2", 1, 2}}) {
        qelprint::JobOptions options = Options();
        options.pagesPerSheet = layout.pagesPerSheet;
        options.poster = layout.poster;
        Install(options);
        platform::engine::PrintJob job = Job(options);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(document, job);
        ASSERT_TRUE(report.ok) << layout.name << ": " << report.failedCall << ": " << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << layout.name;
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{}) << layout.name;
        double x = 0, y = 0;
        std::vector<double> placement;
        for (const pclxl::Operation& op : WithStoredStreams(stream)) {
            if (op.Name() == "SetCursor") {
                x = op.Number("Point", 0);
                y = op.Number("Point", 1);
            }
            if (op.Name() == "BeginImage")
                placement = {x, y, op.Number("DestinationSize", 0), op.Number("DestinationSize", 1)};
        }
        ASSERT_EQ(placement.size(), 4u) << layout.name << ": no image";
        // 144 x 72 points at 600 dots per inch.
        EXPECT_EQ(placement[2], 1200) << layout.name;
        EXPECT_EQ(placement[3], 600) << layout.name;
        EXPECT_GT(placement[0], 1000) << layout.name;
        EXPECT_GT(placement[1], 1600) << layout.name;
        placements.push_back(placement);
        ClosePrinter(printer_);
        printer_ = nullptr;
    }
    EXPECT_EQ(placements[1], placements[0]);
    EXPECT_EQ(placements[2], placements[0]);
}

// 2-up and 6-up sheets lie across the document's orientation; the sheet's Orientation turns the
// pages, which then stand upright in their cells: no page rotation, each cell at its own origin
// of a columns x rows grid, and the page area of each cell shaped as the document's page.
TEST_F(SpoolJobTest, TwoUpAndSixUpPagesStandUprightInTheirCells)
{
    struct Case {
        int pagesPerSheet;
        const char* orientation;
        double sheetOrientation;  // Orientation of BeginPage: 0 portrait, 1 landscape
        size_t columns, rows;
    };
    const Case cases[] = {
        {2, "portrait", 1, 2, 1},
        {2, "landscape", 0, 1, 2},
        {6, "portrait", 1, 3, 2},
        {6, "landscape", 0, 2, 3},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.pagesPerSheet) + "-up " + c.orientation;
        qelprint::JobOptions options = Options();
        options.pagesPerSheet = c.pagesPerSheet;
        options.orientation = c.orientation;
        Install(options);
        const platform::engine::PrintReport report = Print(options, c.pagesPerSheet);
        ASSERT_TRUE(report.ok) << name << ": " << report.failedCall << ": " << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << name << ": " << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{}) << name;
        const auto begins = Named(stream, "BeginPage");
        ASSERT_EQ(begins.size(), 1u) << name;
        EXPECT_EQ(begins[0]->Number("Orientation"), c.sheetOrientation) << name;
        EXPECT_TRUE(Named(stream, "SetPageRotation").empty()) << name;
        // Each cell: its origin (the first after BeginPage or SetPageDefaultCTM) and the page area
        // clip that follows it.
        std::set<double> xs, ys;
        size_t cells = 0;
        bool fresh = false;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "SetPageDefaultCTM" || op.Name() == "BeginPage") fresh = true;
            if (op.Name() == "SetPageOrigin" && fresh) {
                xs.insert(op.Number("PageOrigin", 0));
                ys.insert(op.Number("PageOrigin", 1));
                ++cells;
                fresh = false;
            }
            if (op.Name() == "SetClipRectangle" && cells > 0) {
                const double width = op.Number("BoundingBox", 2), length = op.Number("BoundingBox", 3);
                EXPECT_EQ(width < length, std::string(c.orientation) == "portrait")
                    << name << ": page area " << width << " x " << length << " of cell " << cells;
            }
        }
        EXPECT_EQ(cells, size_t(c.pagesPerSheet)) << name;
        EXPECT_EQ(xs.size(), c.columns) << name;
        EXPECT_EQ(ys.size(), c.rows) << name;
        ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

// Under an N-up layout the job carries its sheet's orientation in the settings from its first
// page to its end, written straight or spooled: the job header's ORIENTATION names the sheet as
// every BeginPage does, later pages do not turn it back, and when the document ends the settings
// hold the document's orientation again.
TEST_F(SpoolJobTest, LayoutJobsCarryTheSheetOrientationUntilTheyEnd)
{
    struct Case {
        int pagesPerSheet;
        const char* orientation;
        BYTE sheet;  // 1 portrait, 2 landscape
    };
    const Case cases[] = {
        {1, "portrait", 1}, {1, "landscape", 2}, {2, "portrait", 2},  {2, "landscape", 1},
        {4, "portrait", 1}, {4, "landscape", 2}, {6, "portrait", 2},  {6, "landscape", 1},
        {9, "portrait", 1}, {9, "landscape", 2}, {16, "portrait", 1}, {16, "landscape", 2},
    };
    platform::engine::Document drawn;
    std::string error;
    const std::string page = "page 612 792\nmove 72 72\nline 300 300\nstroke #000000 1\nend\n";
    ASSERT_TRUE(platform::engine::ParseDocument("qdoc 1\n" + page + page + page, "drawn.qdoc", drawn, error)) << error;
    for (const Case& c : cases) {
        for (const bool spooled : {false, true}) {
            const std::string name =
                std::to_string(c.pagesPerSheet) + "-up " + c.orientation + (spooled ? " spooled" : "");
            qelprint::JobOptions options = Options();
            options.pagesPerSheet = c.pagesPerSheet;
            options.orientation = c.orientation;
            Install(options);
            std::vector<BYTE> devmode = DevMode(options);
            OEMDEV& settings = reinterpret_cast<DModeBlock*>(devmode.data())->oem;
            const BYTE document = settings.nOrientation;
            settings.bStopBlankPaper = spooled ? 1 : 0;  // spools the job
            Oem_StoreChecksum(settings);
            platform::engine::DriverSession session;
            ASSERT_TRUE(Open(session, &devmode)) << session.Error();
            RenderPdev* pdev = Pdev(session);
            ASSERT_TRUE(session.StartDoc(u"layout", jobId_));
            for (int p = 0; p < 3; ++p) {
                ASSERT_TRUE(session.PrintPage(drawn.pages[p], p + 1)) << name;
                EXPECT_EQ(pdev->currentBlock->oem.nOrientation, c.sheet) << name << ", page " << p + 1;
            }
            ASSERT_TRUE(session.EndDoc());
            EXPECT_EQ(pdev->currentBlock->oem.nOrientation, document) << name;
            session.Close();

            const pclxl::Stream stream = pclxl::Decode(JobBytes());
            ASSERT_TRUE(stream.ok()) << name;
            EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{}) << name;
            const std::string line =
                std::string("@PJL SET ORIENTATION=") + (c.sheet == 2 ? "LANDSCAPE" : "PORTRAIT") + "\r\n";
            EXPECT_NE(stream.pjlHeader.find(line), std::string::npos) << name << "\n" << stream.pjlHeader;
            const auto begins = Named(stream, "BeginPage");
            EXPECT_EQ(begins.size(), size_t((3 + c.pagesPerSheet - 1) / c.pagesPerSheet)) << name;
            for (const pclxl::Operation* op : begins) EXPECT_EQ(op->Number("Orientation"), c.sheet - 1) << name;
            ClosePrinter(printer_);
            printer_ = nullptr;
        }
    }
}

}  // namespace

namespace {

// The DEVMODE of `options` with a binding margin: 10 mm on front sides, 5 mm on back sides.
std::vector<BYTE> WithBinding(std::vector<BYTE> devmode, BYTE enabled)
{
    OEMDEV& oem = reinterpret_cast<DModeBlock*>(devmode.data())->oem;
    oem.bBinding = enabled;
    oem.nBinding = 15;  // left edge
    oem.nBindingUp = 10;
    oem.nBindingDown = 5;
    Oem_StoreChecksum(oem);
    return devmode;
}

TEST_F(SpoolJobTest, BindingMarginShiftsFrontSidesOneWayAndBackSidesTheOther)
{
    qelprint::JobOptions options = Options();
    options.duplex = "long";
    Install(options);
    std::vector<std::vector<double>> origins;
    for (BYTE enabled : {BYTE{0}, BYTE{1}}) {
        platform::engine::DriverSession session;
        std::vector<BYTE> devmode = WithBinding(DevMode(options), enabled);
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        ASSERT_TRUE(session.StartDoc(u"binding", jobId_));
        for (int page = 1; page <= 2; ++page) ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], page));
        ASSERT_TRUE(session.EndDoc());
        session.Close();
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok());
        std::vector<double> x;
        for (const pclxl::Operation* op : Named(stream, "SetPageOrigin")) x.push_back(op->Number("PageOrigin", 0));
        origins.push_back(x);
        ClosePrinter(printer_);
        printer_ = nullptr;
        Install(options);
    }
    ASSERT_EQ(origins[0].size(), 2u);
    ASSERT_EQ(origins[1].size(), 2u);
    // 600 dpi: 10 mm is (600 x 100 + 253) / 254 = 237 dots, 5 mm 119 dots.
    EXPECT_EQ(origins[1][0] - origins[0][0], 237);
    EXPECT_EQ(origins[1][1] - origins[0][1], -119);
}

}  // namespace

namespace {

TEST_F(SpoolJobTest, JobHeaderNeverReachesTheTemporaryFile)
{
    qelprint::JobOptions options = Options();
    options.poster = 2;
    Install(options);
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(options);
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"header", jobId_));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    const auto* job = static_cast<const SpoolObject*>(Pdev(session)->jobSpool);
    ASSERT_NE(job, nullptr);
    std::string host;
    ASSERT_TRUE(platform::MapWindowsPath(wstr::View(job->fileName), host));
    std::ifstream in(host, std::ios::binary);
    const std::string spooled{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(spooled.empty());                            // the page is there
    EXPECT_EQ(spooled.find("HP-PCL XL"), std::string::npos);  // the job header is not
    EXPECT_EQ(Pdev(session)->headerSection, 1);
    ASSERT_TRUE(session.EndDoc());
    session.Close();
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");  // replayed from memory at the start of the job
}

TEST_F(SpoolJobTest, SpooledPagesSurviveAResetBetweenPages)
{
    qelprint::JobOptions options = Options();
    options.poster = 2;
    Install(options);
    const std::vector<std::string> before = TempEntries();
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(options);
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"reset", jobId_));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(devmode.data()))) << session.Error();
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 2));
    EXPECT_EQ(Pdev(session)->pageSegmentCount, 2);
    ASSERT_TRUE(session.EndDoc());
    session.Close();
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Named(stream, "BeginPage").size(), 8u);
    EXPECT_EQ(Named(stream, "BeginStream").size(), 2u);
    EXPECT_EQ(TempEntries(), before);
}

}  // namespace
