// Whole jobs through QELMAR_G and the rendering core, read back with the test-side PCL XL reader:
// for each of the four models a multi-page job is one stream header, one session with one data
// source, one BeginPage/EndPage pair per page and the trailer, in this order; the stream passes
// the reader's structure checks; the job description carries the counters QELMAR_C reads.
#include "render_fixture.h"

namespace {

// Only the operators that open and close the session, data source and pages; all others are
// ignored, so changes to page content do not disturb the order check.
const std::vector<std::string> kFrameOperators = {"BeginSession", "OpenDataSource",  "BeginPage",
                                                  "EndPage",      "CloseDataSource", "EndSession"};

// Keeps the stream's order and repeats, so a missing, doubled or misplaced operator shows up as a
// difference from ExpectedFrame. Each operation adds at most one entry because the listed names
// are distinct.
std::vector<std::string> Frame(const pclxl::Stream& stream)
{
    std::vector<std::string> frame;
    for (const pclxl::Operation& op : stream.operations)
        for (const std::string& name : kFrameOperators)
            if (op.Name() == name) frame.push_back(name);
    return frame;
}

// For 3 pages this gives 2 + 3 * 2 + 2 = 10 names. It does not describe a document without pages,
// which writes no session at all.
std::vector<std::string> ExpectedFrame(int pages)
{
    std::vector<std::string> frame = {"BeginSession", "OpenDataSource"};
    for (int i = 0; i < pages; ++i) {
        frame.push_back("BeginPage");
        frame.push_back("EndPage");
    }
    frame.push_back("CloseDataSource");
    frame.push_back("EndSession");
    return frame;
}

// The parameter is the model name passed to Options, so each test body runs once per model on a
// fresh fixture.
class RenderJobTest : public RenderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RenderJobTest, MultiPageJobHasHeaderSessionPagesAndTrailerInOrder)
{
    qelprint::JobOptions options = Options(GetParam());
    // Set before Install and Job, so that the printer and the job are both built from the same
    // two-copy options.
    options.copies = 2;
    Install(options);
    platform::engine::PrintJob job = Job(options);
    const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(3), job);
    ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
    EXPECT_EQ(report.pagesSent, 3);

    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");
    // Comparing with an empty list rather than testing for emptiness makes a failure print the
    // problems found.
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Frame(stream), ExpectedFrame(3));
    // The session is set up at 600 dpi in inches; every page ends with the job's copies.
    const pclxl::Operation& session = stream.operations.front();
    EXPECT_EQ(session.Number("UnitsPerMeasure", 0), 600);
    EXPECT_EQ(session.Number("UnitsPerMeasure", 1), 600);
    for (const pclxl::Operation& op : stream.operations)
        if (op.Name() == "EndPage") {
            // This loop passes if there is no EndPage at all; the frame comparison above is what
            // proves that there are three.
            EXPECT_EQ(op.Number("PageCopies"), 2);
        }
}

INSTANTIATE_TEST_SUITE_P(Models, RenderJobTest, ::testing::Values("8840", "8840P", "8471", "8471P"));

// The session is driven call by call to get a document that starts and ends with no page between.
// Not even the job header may be written.
TEST_F(RenderTest, DocumentWithoutPagesWritesNothing)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"empty", jobId_));
    ASSERT_TRUE(session.EndDoc());
    // Closed before the output is read, so that bytes written while closing would be caught too.
    session.Close();
    EXPECT_TRUE(JobBytes().empty());
}

TEST_F(RenderTest, PageCountersAndDocumentIdentifiersFollowTheDocument)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    // The session owns this record; the test reads it between driver calls, so the pointer must
    // not be used once the session is closed.
    RenderPdev* pdev = Pdev(session);
    // The name is cut at its line feed; the job id is kept for the document and the PDEV.
    ASSERT_TRUE(session.StartDoc(u"report\nsecond line", 77));
    EXPECT_EQ(std::u16string(pdev->documentName), u"report");
    EXPECT_EQ(pdev->jobId, 77u);
    EXPECT_EQ(pdev->documentJobId, 77);
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 2));
    EXPECT_EQ(pdev->pagesInDocument, 2u);
    EXPECT_EQ(pdev->sideCounter, 4);  // one-sided pages never share a sheet
    // Compared for equality, not by mask, so a stray bit such as WriteFailed also fails the test.
    EXPECT_EQ(pdev->jobFlags, JobFlag::Started | JobFlag::PageEnded);
    ASSERT_TRUE(session.EndDoc());
    // EndDoc clears the document's own state: page count, document job id and flags. The PDEV's
    // jobId stays at 77.
    EXPECT_EQ(pdev->pagesInDocument, 0u);
    EXPECT_EQ(pdev->documentJobId, 0);
    EXPECT_EQ(pdev->jobFlags, 0u);
    EXPECT_EQ(pdev->jobId, 77u);
}

TEST_F(RenderTest, LongDocumentNameIsCutAndLeavesTheFieldsBehindIntact)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    RenderPdev* pdev = Pdev(session);
    // 300 characters exceed the field: 259 are kept, which with the terminator makes 260 units.
    const std::u16string name(300, u'n');
    ASSERT_TRUE(session.StartDoc(name, 5));
    EXPECT_EQ(std::u16string(pdev->documentName), name.substr(0, 259));
    EXPECT_EQ(pdev->jobId, 5u);
    // Checked together with jobId to show that copying the long name did not run over other fields
    // of the record.
    EXPECT_EQ(pdev->signature2, kRenderPdevSignature);
    ASSERT_TRUE(session.EndDoc());
}

}  // namespace

namespace {

TEST_F(RenderTest, AbortedDocumentSendsNothingMore)
{
    Install(Options());
    platform::engine::DriverSession session;
    std::vector<BYTE> devmode = DevMode(Options());
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"aborted", jobId_));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    const size_t afterFirstPage = SpooledBytes();
    EXPECT_GT(afterFirstPage, 0u);
    // The argument true ends the document as aborted; that still counts as success and clears the
    // job flags.
    EXPECT_TRUE(session.EndDoc(true));
    EXPECT_EQ(Pdev(session)->jobFlags, 0u);
    session.Close();
    // The decoded stream is not checked for ok() here, because an aborted job has no closing
    // operators.
    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    EXPECT_EQ(stream.operations.back().Name(), "EndPage");  // no trailer after the abort
}

TEST_F(RenderTest, CallsWithAnInvalidPdevFailWithInvalidParameter)
{
    HMODULE core = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_X.DLL").c_str());
    ASSERT_NE(core, nullptr);
    auto query = GetProcAddressAs<ULONG (*)(DRVFN*, ULONG)>(core, "QueryFunctionTblPtr");
    DRVFN table[32];
    // The lookup below walks the whole array, so all 32 entries must have been filled.
    ASSERT_EQ(query(table, 32), 32u);
    // An index absent from the table yields a null pointer, which the calls below would jump
    // through; each index used must be in the table.
    auto fn = [&](ULONG index) {
        for (const DRVFN& entry : table)
            if (entry.iFunc == index) return entry.pfn;
        return PFN{};
    };
    // A block without the second signature is not a PDEV.
    std::vector<BYTE> fake(sizeof(RenderPdev));
    auto* pdev = reinterpret_cast<RenderPdev*>(fake.data());
    // The vector is zero-filled, so with the first signature and the size correct, only the second
    // signature can give the block away.
    pdev->signature = kRenderPdevSignature;
    pdev->size = kRenderPdevSize;
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    // The driver calls run while this array is initialised, in the order listed; the loop
    // afterwards only checks their results. DrvEnableSurface returns a handle, so it is reduced to
    // whether one was given.
    struct Case {
        const char* name;
        BOOL result;
    } cases[] = {
        {"DrvStartDoc", FromPfn<PFN_DrvStartDoc>(fn(INDEX_DrvStartDoc))(&surface, nullptr, 1)},
        {"DrvStartPage", FromPfn<PFN_DrvStartPage>(fn(INDEX_DrvStartPage))(&surface)},
        {"DrvSendPage", FromPfn<PFN_DrvSendPage>(fn(INDEX_DrvSendPage))(&surface)},
        {"DrvEndDoc", FromPfn<PFN_DrvEndDoc>(fn(INDEX_DrvEndDoc))(&surface, 0)},
        {"DrvResetPDEV", FromPfn<PFN_DrvResetPDEV>(fn(INDEX_DrvResetPDEV))(surface.dhpdev, surface.dhpdev)},
        {"DrvEnableSurface", FromPfn<PFN_DrvEnableSurface>(fn(INDEX_DrvEnableSurface))(surface.dhpdev) != nullptr},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.name;
    // The two remaining functions return nothing, so the last error is the only sign of refusal.
    // It is cleared before each call so that a value left by an earlier one cannot pass the check.
    SetLastError(0);
    FromPfn<PFN_DrvCompletePDEV>(fn(INDEX_DrvCompletePDEV))(surface.dhpdev, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    FromPfn<PFN_DrvDisablePDEV>(fn(INDEX_DrvDisablePDEV))(surface.dhpdev);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
