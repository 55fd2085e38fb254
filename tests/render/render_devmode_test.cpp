// The DEVMODE a PDEV is enabled with: a valid block of this driver gives its private settings; an
// invalid one (damaged checksum, another model code, another driver's or a bare public DEVMODE)
// gives only its public fields over the printer's own settings. A printer whose stored settings
// fail the check is not used as it stands: its block is rebuilt (here from the document defaults,
// as QELMAR_C offers no reset), and the job prints.
#include <cstring>

#include "model/sheet_helpers.h"
#include "oemdev_checksum.h"
#include "render_fixture.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

DModeBlock& BlockOf(std::vector<BYTE>& devmode) { return *reinterpret_cast<DModeBlock*>(devmode.data()); }

class RenderDevModeTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());  // the printer's own settings: A4, 1 copy, colour
    }

    // The application's DEVMODE: private copies 5 and output method 13 (Hold, kept); public
    // copies 3 and A3.
    static std::vector<BYTE> ApplicationDevMode()
    {
        qelprint::JobOptions options = Options();
        options.paper = "A3";
        options.copies = 3;
        std::vector<BYTE> devmode = DevMode(options);
        OEMDEV& oem = BlockOf(devmode).oem;
        oem.nCopies = 5;
        oem.nOutputMethod = 13;
        Oem_StoreChecksum(oem);
        return devmode;
    }

    const OEMDEV& EnabledWith(platform::engine::DriverSession& session, std::vector<BYTE>* devmode)
    {
        EXPECT_TRUE(Open(session, devmode)) << session.Error();
        return Pdev(session)->block.oem;
    }
};

TEST_F(RenderDevModeTest, ValidBlockGivesItsPrivateSettingsAndPublicFields)
{
    std::vector<BYTE> devmode = ApplicationDevMode();
    platform::engine::DriverSession session;
    const OEMDEV& oem = EnabledWith(session, &devmode);
    EXPECT_EQ(oem.nOutputMethod, 13);  // private, taken
    EXPECT_EQ(oem.nCopies, 3);         // the public field merged over it
    EXPECT_EQ(oem.nPaperSize, 8);      // A3
    EXPECT_EQ(oem.sizPaper.cy, 4200);
    EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
}

TEST_F(RenderDevModeTest, InvalidOrForeignBlockGivesOnlyItsPublicFields)
{
    struct Case {
        const char* name;
        void (*spoil)(std::vector<BYTE>&);
    } cases[] = {
        {"damaged checksum", [](std::vector<BYTE>& d) { BlockOf(d).oem.dwChecksum ^= 1; }},
        {"another model code",
         [](std::vector<BYTE>& d) {
             std::memcpy(BlockOf(d).oem.szModelCode, "NV0000", 7);
             Oem_StoreChecksum(BlockOf(d).oem);
         }},
        {"no stamp", [](std::vector<BYTE>& d) { BlockOf(d).stamp = 0; }},
        {"public part only",
         [](std::vector<BYTE>& d) {
             BlockOf(d).devmode.dmDriverExtra = 0;
             d.resize(kDevModePublicSize);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> devmode = ApplicationDevMode();
        c.spoil(devmode);
        platform::engine::DriverSession session;
        const OEMDEV& oem = EnabledWith(session, &devmode);
        EXPECT_EQ(oem.nOutputMethod, 0);  // the printer's own setting
        EXPECT_EQ(oem.nCopies, 3);
        EXPECT_EQ(oem.nPaperSize, 8);
        EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        session.Close();
    }
}

TEST_F(RenderDevModeTest, PrinterSettingsThatFailTheCheckAreRebuilt)
{
    struct Case {
        const char* name;
        void (*spoil)(HANDLE printer);
    } cases[] = {
        {"third printer-wide value missing",
         [](HANDLE printer) {
             std::u16string name = u"Private DevMode03";
             EXPECT_EQ(DeletePrinterDataW(printer, name.data()), ERROR_SUCCESS);
         }},
        {"stored DEVMODE of another driver",
         [](HANDLE printer) {
             DEVMODEW foreign{};
             foreign.dmSpecVersion = kDevModeSpecVersion;
             foreign.dmSize = sizeof foreign;
             PRINTER_INFO_9W nine{&foreign};
             EXPECT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<BYTE*>(&nine), 0)) << GetLastError();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(printer_);
        platform::engine::DriverSession session;
        const OEMDEV& oem = EnabledWith(session, nullptr);
        const DModeBlock& block = Pdev(session)->block;
        EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        EXPECT_EQ(block.stamp, kDevModeBlockStamp);
        EXPECT_EQ(block.devmode.dmDriverExtra, kDevModeDriverExtra);
        ASSERT_TRUE(session.StartDoc(u"rebuilt", jobId_));
        EXPECT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1)) << session.Error();
        EXPECT_TRUE(session.EndDoc());
        session.Close();
    }
}

// The public fields of an application's DEVMODE reach the job through the merge, whether the
// DEVMODE is this driver's block or a bare public one: the page is begun in its orientation on a
// sheet of its paper and ends with its copies. Fields it does not flag are not taken.
TEST_F(RenderTest, ApplicationPublicFieldsReachTheJob)
{
    Install(Options());  // the printer's own settings: A4 portrait, 1 copy
    struct Case {
        const char* name;
        bool bare;
        DWORD fields;
        BYTE orientation;  // PCL XL: 0 portrait, 1 landscape
        LONG paperWidth;   // the sheet as oriented, 0.1 mm
        WORD copies;
    } cases[] = {
        {"this driver's block", false, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES, 1, 4200, 4},
        {"bare public DEVMODE", true, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES, 1, 4200, 4},
        {"bare, nothing flagged", true, 0, 0, 2100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> devmode = DevMode(Options());
        auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        if (c.bare) {
            dm->dmDriverExtra = 0;
            devmode.resize(sizeof(DEVMODEW));
            dm = reinterpret_cast<DEVMODEW*>(devmode.data());
        }
        dm->dmFields = c.fields;
        dm->dmOrientation = 2;
        dm->dmPaperSize = 8;  // A3
        dm->dmCopies = 4;

        std::u16string document = u"merge";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        if (jobId_ == 0) jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
        ASSERT_NE(jobId_, 0u);
        platform::engine::DriverSession session;
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        EXPECT_EQ(static_cast<SHORT>(Pdev(session)->block.oem.nPaperSize), c.fields ? 8 : 9);
        EXPECT_EQ(Pdev(session)->documentGeometry.paperWidth, c.paperWidth);
        ASSERT_TRUE(session.StartDoc(u"merge", jobId_));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1)) << session.Error();
        ASSERT_TRUE(session.EndDoc());
        session.Close();

        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        jobId_ = 0;
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        int pages = 0;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "BeginPage") {
                EXPECT_EQ(op.Number("Orientation"), c.orientation);
            }
            if (op.Name() == "EndPage") {
                EXPECT_EQ(op.Number("PageCopies"), c.copies);
                ++pages;
            }
        }
        EXPECT_EQ(pages, 1);
    }
}

// The print command's DEVMODE starts from the model's default document settings (the media of
// each of its trays among them) with the user's options on top, and its public fields are
// written from the record.
TEST_F(RenderTest, PrintCommandDevModeStartsFromTheModelDefaults)
{
    struct Case {
        const char* model;
        const char* paper;
        const char* orientation;
        const char* duplex;
        int copies;
        SHORT paperId;
        SHORT dmDuplex;
    } cases[] = {
        {"8840", "A4", "portrait", "off", 1, 9, DMDUP_SIMPLEX},
        {"8840P", "A3", "landscape", "long", 3, 8, DMDUP_VERTICAL},
        {"8471", "A4", "portrait", "short", 2, 9, 3},
        {"8471P", "A3", "portrait", "long", 5, 8, DMDUP_VERTICAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        qelprint::JobOptions options = Options(c.model);
        options.paper = c.paper;
        options.orientation = c.orientation;
        options.duplex = c.duplex;
        options.copies = c.copies;
        std::vector<BYTE> devmode = DevMode(options);
        ASSERT_EQ(devmode.size(), kDevModeWithExtraSize);
        const DModeBlock& block = BlockOf(devmode);
        const OEMDEV& oem = block.oem;
        EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        EXPECT_EQ(block.stamp, kDevModeBlockStamp);
        int tray = 0;
        for (int i = 0; g_modelRecord->InTrayTable[i].key[0]; ++i) {
            if (g_modelRecord->InTrayTable[i].id == kAutoTrayId) continue;
            EXPECT_STREQ(oem.PTInfoEach[tray].szKey, g_modelRecord->InTrayTable[i].key);
            const LONG trayId = oem.PTInfoEach[tray].nValue;  // the record is packed: read by value
            EXPECT_EQ(trayId, static_cast<LONG>(g_modelRecord->InTrayTable[i].id));
            ++tray;
        }
        EXPECT_GT(tray, 0);
        const DEVMODEW& dm = block.devmode;
        EXPECT_EQ(dm.dmPaperSize, c.paperId);
        EXPECT_EQ(static_cast<SHORT>(oem.nPaperSize), c.paperId);
        EXPECT_EQ(dm.dmOrientation, std::string(c.orientation) == "landscape" ? 2 : 1);
        EXPECT_EQ(dm.dmCopies, c.copies);
        EXPECT_EQ(dm.dmDuplex, c.dmDuplex);
        EXPECT_EQ(dm.dmFormName[0], static_cast<WCHAR>(c.paper[0]));
    }
}

}  // namespace

namespace {

// A record whose fields hold values the model does not take (stored or handed over before it was
// checked) still makes a job: each such field prints as its default and the repair is noted, one
// row per kind of field. The resolutions stand for every field the page's geometry depends on: a
// PDEV is never made at one whose page scale would wrap round (32767) or at which no font can be
// made (1, 0), and the four resolution fields always name one resolution of the model.
TEST_F(RenderDevModeTest, FieldsTheModelDoesNotTakePrintAsTheirDefaultsAndAreNoted)
{
    struct Case {
        const char* what;
        void (*spoil)(OEMDEV&);
        const char* headerLine;          // a line of the job's PJL header
        std::vector<const char*> notes;  // "KEY\tWAS\tNOW" of each repair noted
        SHORT horizontal, vertical;      // the PDEV's resolution
    };
    const Case cases[] = {
        {"range",
         [](OEMDEV& o) { o.nMonoBrightness = 16; },
         "@PJL SET BRIGHTNESS=0",
         {"nMonoBrightness\t16\t0"},
         600,
         600},
        {"switch", [](OEMDEV& o) { o.bTonerSave = 2; }, "@PJL SET ECONOMODE=OFF", {"bTonerSave\t2\t0"}, 600, 600},
        {"list", [](OEMDEV& o) { o.nMediaType = 999; }, "@PJL SET MEDIATYPE=PLAIN", {"nMediaType\t999\t256"}, 600, 600},
        // The default custom width is the locale paper's: Letter for the test's user in the U.S.
        {"custom size",
         [](OEMDEV& o) { o.sizInUserDefPaperMM.cx = -1; },
         nullptr,
         {"sizInUserDefPaperMM.cx\t-1\t2159"},
         600,
         600},
        {"text without its end",
         [](OEMDEV& o) {
             for (WCHAR& unit : o.WmkInfo.szWmkStr) unit = u'A';
         },
         nullptr,
         {"WmkInfo.szWmkStr"},
         600,
         600},
        {"resolution of no item",
         [](OEMDEV& o) { o.nResoV = 32767; },
         "@PJL SET RESOLUTION=600",
         {"nResoV\t32767\t600"},
         600,
         600},
        {"resolution near zero",
         [](OEMDEV& o) { o.nResoH = 1; },
         "@PJL SET RESOLUTION=600",
         {"nResoH\t1\t600"},
         600,
         600},
        // A stored -1 is a value like any other, not one left out.
        {"horizontal resolution of -1",
         [](OEMDEV& o) { o.nResoH = -1; },
         "@PJL SET RESOLUTION=600",
         {"nResoH\t-1\t600"},
         600,
         600},
        {"vertical resolution of -1",
         [](OEMDEV& o) { o.nResoV = -1; },
         "@PJL SET RESOLUTION=600",
         {"nResoV\t-1\t600"},
         600,
         600},
        {"combined resolution of -1", [](OEMDEV& o) { o.nResoHV = -1; }, nullptr, {"nResoHV\t-1\t600"}, 600, 600},
        {"short list", [](OEMDEV& o) { o.nNumberingColor = 3; }, nullptr, {"nNumberingColor\t3\t0"}, 600, 600},
        {"unit", [](OEMDEV& o) { o.byUnitInUserDefPaper = 2; }, nullptr, {"byUnitInUserDefPaper\t2\t"}, 600, 600},
        {"resolution fields that disagree",
         [](OEMDEV& o) {
             o.nResoH = 1200;
             o.nResoV = 1200;
         },
         "@PJL SET RESOLUTION=1200",
         {"byResolution\t0\t1", "nResoHV\t600\t1200"},
         1200,
         1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<BYTE> devmode = DevMode(Options());
        c.spoil(BlockOf(devmode).oem);
        Oem_StoreChecksum(BlockOf(devmode).oem);
        platform::TakeDebugOutput();
        {
            platform::engine::DriverSession session;
            ASSERT_TRUE(Open(session, &devmode)) << session.Error();
            EXPECT_EQ(Pdev(session)->resolutionH, c.horizontal);
            EXPECT_EQ(Pdev(session)->resolutionV, c.vertical);
            const OEMDEV& oem = Pdev(session)->block.oem;
            EXPECT_EQ(oem.WmkInfo.szWmkStr[std::size(oem.WmkInfo.szWmkStr) - 1], u'\0');
            EXPECT_EQ(Oem_CheckRecord(oem), OemRecordFault::None);
        }
        std::u16string noted;
        for (const std::u16string& line : platform::TakeDebugOutput()) noted += line;
        for (const char* note : c.notes)
            EXPECT_NE(noted.find(u"settings repaired\t" + wstr::FromUtf8(note)), std::u16string::npos)
                << note << "\n"
                << wstr::ToUtf8(noted);
        if (!c.headerLine) continue;
        platform::engine::PrintJob job = Job(Options());
        job.devmode = devmode;
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        ASSERT_TRUE(report.ok) << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok());
        EXPECT_NE(stream.pjlHeader.find(std::string(c.headerLine) + "\r\n"), std::string::npos) << stream.pjlHeader;
    }
}

// The printer's own stored settings are held alike when an application hands over no private
// settings of its own: a job on a printer whose stored record holds a resolution of no item prints
// at the default's, and the repair is noted.
TEST_F(RenderDevModeTest, PrintersStoredSettingsThePrinterDoesNotTakeAreRepairedToo)
{
    std::vector<BYTE> stored = DevMode(Options());
    BlockOf(stored).oem.nResoV = 32767;
    Oem_StoreChecksum(BlockOf(stored).oem);
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(stored.data())};
    ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
    std::vector<BYTE> bare = DevMode(Options());
    bare.resize(sizeof(DEVMODEW));
    reinterpret_cast<DEVMODEW*>(bare.data())->dmDriverExtra = 0;
    reinterpret_cast<DEVMODEW*>(bare.data())->dmFields = 0;
    platform::TakeDebugOutput();
    platform::engine::DriverSession session;
    ASSERT_TRUE(Open(session, &bare)) << session.Error();
    EXPECT_EQ(Pdev(session)->resolutionV, 600);
    std::u16string noted;
    for (const std::u16string& line : platform::TakeDebugOutput()) noted += line;
    EXPECT_NE(noted.find(u"settings repaired\tnResoV\t32767\t600"), std::u16string::npos) << wstr::ToUtf8(noted);
}

}  // namespace
