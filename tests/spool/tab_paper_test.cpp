// Tab paper driven by QELMAR_C's escapes, for each value of the model's "PPS_TabPaperSetting"
// (the shipped data gives 2; the other values come from a copy of the model data): with 1 the
// caption recorded as "TABPROC" is written into its page before EndPage, "TABPROCPOST" runs on a
// sheet of its own after the page (defined between the pages, right before that sheet) and a
// captured inter-sheet page prints before the next page, written straight and in the replay of a
// spooled job; with 0 and 2 none of them prints, and neither recording is sent at all (no stream
// is ever defined inside a page).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "oemdev_checksum.h"
#include "driver_escape.h"
#include "render_fixture.h"

namespace {

class TabPaperTest : public RenderTest {
protected:
    void TearDown() override
    {
        session_.Close();
        RenderTest::TearDown();
    }

    // The printer on a copy of the driver whose model data gives "PPS_TabPaperSetting" `value`
    // (null: the shipped data), and a session on it; `spooled` makes the job a spooled one.
    void Open(const char* value, bool spooled)
    {
        namespace fs = std::filesystem;
        std::string directory = testing_support::DriverDirectory();
        if (value != nullptr) {
            const fs::path copy = fs::path(sandbox_) / (std::string("driver-") + value);
            // Made once per value: its libraries stay loaded after a session on them closes.
            if (!fs::exists(copy)) {
                ASSERT_TRUE(testing_support::CopyDriverWithTabSetting(copy.string(), value));
            }
            directory = copy.string();
        }
        platform::MountDirectory(platform::kPrinterDriverDirectory, directory);
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(), directory, error)) << error;
        printerName_ = qelprint::PrinterName(*qelprint::FindModel(Options().model));
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer_, &defaults)) << GetLastError();
        std::u16string document = u"tab";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
        ASSERT_NE(jobId_, 0u);
        devmode_ = DevMode(Options());
        OEMDEV& settings = reinterpret_cast<DModeBlock*>(devmode_.data())->oem;
        settings.bStopBlankPaper = spooled ? 1 : 0;
        Oem_StoreChecksum(settings);
        ASSERT_TRUE(RenderTest::Open(session_, &devmode_)) << session_.Error();
    }

    ULONG Escape(ULONG code, std::vector<BYTE> in = {})
    {
        return session_.Escape(code, static_cast<ULONG>(in.size()), in.empty() ? nullptr : in.data(), 0, nullptr);
    }

    static std::vector<BYTE> Dword(DWORD value)
    {
        std::vector<BYTE> bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }

    // A tab stream as QELMAR_C records it: captured, then defined under its name.
    void RecordTabStream(const char* name)
    {
        std::vector<BYTE> text(name, name + std::strlen(name) + 1);
        ASSERT_EQ(Escape(DriverEscape::BeginSpoolSection, text), 1u);
        ASSERT_EQ(Escape(DriverEscape::SetPageDefaultCtm), 1u);
        ASSERT_EQ(Escape(DriverEscape::DefineStream, text), 1u);
    }

    // The page frame, the stream operators of the job, stream names with them, and the
    // SetPageDefaultCTM that every recording here holds (the document pages hold none). (QELMAR_C
    // records inside a page; the harness sends escapes between pages only, so the recording's own
    // PushGS/PopGS stand outside pages here and the placement checks of the reader do not apply.)
    std::vector<std::string> Frame()
    {
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        std::vector<std::string> frame;
        for (const pclxl::Operation& op : stream.operations) {
            const std::string name = op.Name();
            if (name == "BeginPage" || name == "EndPage" || name == "SetPageDefaultCTM") frame.push_back(name);
            if (name == "BeginStream" || name == "ExecStream" || name == "RemoveStream")
                frame.push_back(name + " " + op.Find("StreamName")->value.Text());
        }
        return frame;
    }

    platform::engine::DriverSession session_;
    std::vector<BYTE> devmode_;
};

// Three drawn pages (a spooled job keeps only pages with marks on them).
platform::engine::Document DrawnPages()
{
    platform::engine::Document document;
    std::string error;
    const std::string page = "page 612 792\nmove 72 72\nline 300 300\nstroke #000000 1\nend\n";
    EXPECT_TRUE(platform::engine::ParseDocument("qdoc 1\n" + page + page + page, "drawn.qdoc", document, error))
        << error;
    return document;
}

// Written straight: "TABPROC" recorded before page 2 and marked for it, "TABPROCPOST" recorded
// before page 3 and an inter-sheet page captured before it.
TEST_F(TabPaperTest, TabStreamsAndCapturedPagesRunOnlyWithTabPaperSettingOne)
{
    using V = std::vector<std::string>;
    const V defined = {"BeginPage", "EndPage"};
    struct Case {
        const char* value;  // null: the shipped data ("TYPE2")
        V rest;             // the frame after page 1
    };
    const Case cases[] = {
        {"TYPE1",
         {"BeginPage", "SetPageDefaultCTM", "EndPage",  // page 2 with the TABPROC recording
          "BeginPage", "SetPageDefaultCTM", "EndPage",  // the captured page
          "BeginPage", "EndPage",                       // page 3
          "BeginStream TABPROCPOST", "BeginPage", "ExecStream TABPROCPOST", "RemoveStream TABPROCPOST", "EndPage"}},
        {"TYPE0", {"BeginPage", "EndPage", "BeginPage", "EndPage"}},
        {nullptr, {"BeginPage", "EndPage", "BeginPage", "EndPage"}},
    };
    const platform::engine::Document document = DrawnPages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "TYPE2");
        Open(c.value, false);
        ASSERT_TRUE(session_.StartDoc(u"tab", jobId_));
        ASSERT_TRUE(session_.PrintPage(document.pages[0], 1));
        RecordTabStream("TABPROC");
        ASSERT_EQ(Escape(DriverEscape::SetTabTextPage, Dword(1)), 1u);
        ASSERT_EQ(Escape(DriverEscape::SetTabState2, Dword(1)), 1u);
        ASSERT_TRUE(session_.PrintPage(document.pages[1], 2));
        RecordTabStream("TABPROCPOST");
        ASSERT_EQ(Escape(DriverEscape::SetTabState3, Dword(1)), 1u);
        ASSERT_EQ(Escape(DriverEscape::SetTabProcMode, Dword(1)), 1u);
        ASSERT_EQ(Escape(DriverEscape::BeginTabPage), 1u);
        ASSERT_EQ(Escape(DriverEscape::SetPageDefaultCtm), 1u);
        ASSERT_EQ(Escape(DriverEscape::EndTabPage), 1u);
        ASSERT_TRUE(session_.PrintPage(document.pages[2], 3));
        ASSERT_TRUE(session_.EndDoc());
        session_.Close();
        V expected = defined;
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(Frame(), expected);
        ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

// Spooled and replayed: the tab marks QELMAR_C sets on recorded pages decide where the recordings
// print: mark 1 writes "TABPROC" into the page before its EndPage, mark 0 runs "TABPROCPOST"
// after its sheet.
TEST_F(TabPaperTest, ReplayRunsTheTabStreamsOfTheMarkedPages)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* value;
        V frame;
    };
    const Case cases[] = {
        {"TYPE1",
         {"BeginPage", "EndPage", "BeginPage", "SetPageDefaultCTM", "EndPage", "BeginPage", "EndPage",
          "BeginStream TABPROCPOST", "BeginPage", "ExecStream TABPROCPOST", "RemoveStream TABPROCPOST", "EndPage"}},
        {"TYPE0", {"BeginPage", "EndPage", "BeginPage", "EndPage", "BeginPage", "EndPage"}},
    };
    const platform::engine::Document document = DrawnPages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Open(c.value, true);
        ASSERT_TRUE(session_.StartDoc(u"tab", jobId_));
        ASSERT_TRUE(session_.PrintPage(document.pages[0], 1));
        RecordTabStream("TABPROC");
        ASSERT_EQ(Escape(DriverEscape::SetTabTextPage, Dword(1)), 1u);
        ASSERT_EQ(Escape(DriverEscape::SetTabState2, Dword(1)), 1u);
        ASSERT_TRUE(session_.PrintPage(document.pages[1], 2));
        std::vector<BYTE> mark = Dword(1);  // recorded page 2 ...
        mark.push_back(1);                  // ... is followed by "TABPROC"
        ASSERT_EQ(Escape(DriverEscape::SetPageValue, mark), 1u);
        RecordTabStream("TABPROCPOST");
        ASSERT_EQ(Escape(DriverEscape::SetTabState3, Dword(1)), 1u);
        ASSERT_TRUE(session_.PrintPage(document.pages[2], 3));
        mark = Dword(2);  // recorded page 3 is followed by "TABPROCPOST"
        mark.push_back(0);
        ASSERT_EQ(Escape(DriverEscape::SetPageValue, mark), 1u);
        ASSERT_TRUE(session_.EndDoc());
        session_.Close();
        EXPECT_EQ(Frame(), c.frame);
        ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

// Inter-sheet pages captured between the pages of a document (two of them, the second while
// the first would still wait in a spooled job) print on sheets of their own before the next page,
// in the same sequence of sheets whether the job is written straight or spooled and replayed.
TEST_F(TabPaperTest, CapturedInterSheetPagesPrintAtTheSamePointWhenSpooled)
{
    using V = std::vector<std::string>;
    // The sheets of the job by what is on them: a document page strokes its path, a captured
    // page carries only what was captured (the page transform reset).
    auto sheets = [this] {
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        V result;
        bool open = false;
        for (const pclxl::Operation& op : stream.operations) {
            const std::string name = op.Name();
            if (name == "BeginPage") {
                result.emplace_back("empty");
                open = true;
            } else if (name == "EndPage") {
                open = false;
            } else if (open && name == "PaintPath") {
                result.back() = "page";
            } else if (open && name == "SetPageDefaultCTM" && result.back() == "empty") {
                result.back() = "captured";
            }
        }
        return result;
    };
    const V expected = {"page", "captured", "page", "captured", "page"};
    const platform::engine::Document document = DrawnPages();
    for (const bool spooled : {false, true}) {
        SCOPED_TRACE(spooled ? "spooled" : "written straight");
        Open("TYPE1", spooled);
        ASSERT_TRUE(session_.StartDoc(u"tab", jobId_));
        for (int page = 0; page < 3; ++page) {
            if (page > 0) {
                ASSERT_EQ(Escape(DriverEscape::SetTabProcMode, Dword(1)), 1u);
                ASSERT_EQ(Escape(DriverEscape::BeginTabPage), 1u);
                ASSERT_EQ(Escape(DriverEscape::SetPageDefaultCtm), 1u);
                ASSERT_EQ(Escape(DriverEscape::EndTabPage), 1u);
            }
            ASSERT_TRUE(session_.PrintPage(document.pages[page], page + 1));
        }
        ASSERT_TRUE(session_.EndDoc());
        session_.Close();
        EXPECT_EQ(sheets(), expected);
        ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

}  // namespace
