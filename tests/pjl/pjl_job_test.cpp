// Whole jobs of the four models through the engine harness and QELMAR_X with the installed
// QELMAR_M.XPD: the exact PJL job header for a table of settings, the trailer, and a hostile
// document name that stays inside its one line.
#include <map>

#include "pjl_fixture.h"

namespace {

class PjlJobTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 7;
        now.wHour = 10;
        ASSERT_TRUE(platform::SetFixedClock(now));
    }
    void TearDown() override
    {
        platform::SetRealClock();
        RenderTest::TearDown();
    }

    pclxl::Stream PrintJob(const qelprint::JobOptions& options, const std::u16string& documentName = u"")
    {
        Install(options);
        platform::engine::PrintJob job;
        job.driverPath = DriverPath();
        job.devmode = DevMode(options);
        job.deviceName = printerName_;
        job.printer = printer_;
        job.jobId = jobId_;
        job.documentName = documentName;
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        EXPECT_TRUE(report.ok) << report.error;
        return pclxl::Decode(JobBytes());
    }
};

// The header of an A4 one-sided colour job of one copy; the cases below change single lines.
const std::vector<std::pair<std::string, std::string>> kBaseHeader = {
    {"start", "\x1B%-12345X@PJL JOB\r\n"},
    {"comment", "@PJL COMMENT QELMAR PCL XL\r\n"},
    {"user", "@PJL SET USERNAME=\"PrintUser\"\r\n"},
    {"codeset", "@PJL SET STRINGCODESET=UTF8\r\n"},
    {"date", "@PJL SET JOBDATE=20260307\r\n"},
    {"name", "@PJL SET JOBNAME=\"pages\"\r\n"},
    {"hold", "@PJL SET HOLD=OFF\r\n"},
    {"notify", "@PJL SET NOTIFYEMAIL=OFF\r\n"},
    {"auth", "@PJL SET USERAUTH=OFF\r\n"},
    {"collate", "@PJL SET COLLATE=OFF\r\n"},
    {"color", "@PJL SET RENDERMODE=COLOR\r\n"},
    {"resolution", "@PJL SET RESOLUTION=600\r\n"},
    {"toner", "@PJL SET ECONOMODE=OFF\r\n"},
    {"orientation", "@PJL SET ORIENTATION=PORTRAIT\r\n"},
    {"paper", "@PJL SET PAPER=A4\r\n"},
    {"source", "@PJL SET MEDIASOURCE=AUTO\r\n"},
    {"media", "@PJL SET MEDIATYPE=PLAIN\r\n"},
    {"custom", "@PJL SET CUSTOMPAPER0=8500,11000,I\r\n"},
    {"duplex", "@PJL SET DUPLEX=OFF\r\n"},
    {"binding", "@PJL SET BINDING=LEFTEDGE\r\n"},
    {"staple", "@PJL SET STAPLE=OFF\r\n"},
    {"punch", "@PJL SET PUNCH=OFF\r\n"},
    {"outbin", "@PJL SET OUTBIN=MAINTRAY\r\n"},
    {"offset", "@PJL SET JOBOFFSET=OFF\r\n"},
    {"perfectbind", "@PJL SET PERFECTBIND=OFF\r\n"},
    {"language", "@PJL SET DRIVERLANGUAGE=ENGLISH\r\n"},
    {"enter", "@PJL ENTER LANGUAGE=PCLXL\r\n"},
};

std::string HeaderWith(const std::map<std::string, std::string>& changes)
{
    std::string header;
    for (const auto& [key, line] : kBaseHeader) {
        const auto change = changes.find(key);
        header += change != changes.end() ? change->second : line;
    }
    return header;
}

TEST_F(PjlJobTest, HeaderAndTrailerOfEachModelFollowTheSettings)
{
    struct Case {
        const char* model;
        const char* paper;
        const char* duplex;
        const char* orientation;
        const char* color;
        int copies;
        bool collate;
        std::map<std::string, std::string> changes;
    } cases[] = {
        {"8840", "A4", "off", "portrait", "color", 1, false, {}},
        {"8840P", "A4", "long", "portrait", "color", 1, false, {{"duplex", "@PJL SET DUPLEX=ON\r\n"}}},
        {"8471", "A3", "short", "landscape", "color", 1, false,
         {{"duplex", "@PJL SET DUPLEX=ON\r\n"}, {"orientation", "@PJL SET ORIENTATION=LANDSCAPE\r\n"},
          {"paper", "@PJL SET PAPER=A3\r\n"}}},
        {"8471P", "8half11", "off", "portrait", "mono", 3, true,
         {{"color", "@PJL SET RENDERMODE=GRAYSCALE\r\n"}, {"collate", "@PJL SET COLLATE=ON\r\n"},
          {"paper", "@PJL SET PAPER=LETTER\r\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        qelprint::JobOptions options = Options(c.model);
        options.paper = c.paper;
        options.duplex = c.duplex;
        options.orientation = c.orientation;
        options.color = c.color;
        options.copies = c.copies;
        options.collate = c.collate;
        const pclxl::Stream stream = PrintJob(options);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(stream.pjlHeader, HeaderWith(c.changes));
        EXPECT_EQ(stream.pjlTrailer, "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
        EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

TEST_F(PjlJobTest, HostileDocumentNameStaysInsideItsLine)
{
    const pclxl::Stream stream = PrintJob(Options(), u"Report\" \x1B%-12345X@PJL SET HOLD=STORE");
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(stream.pjlHeader, HeaderWith({{"name", "@PJL SET JOBNAME=\"Report' %-12345X@PJL SET HOLD=STORE\"\r\n"}}));
}

}  // namespace
