// What the PDEV tells the engine about the page: GDIINFO and DEVINFO from the job's paper,
// orientation, resolution and colour, and the surface sized to the printable page.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "devmode/user_registry.h"
#include "oemdev_checksum.h"
#include "render_fixture.h"
#include "win/platform_control.h"

namespace {

struct Reported {
    GDIINFO gdi;
    DEVINFO dev;
    LONG surfaceWidth;
    LONG surfaceHeight;
};

class RenderGeometryTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
    }

    Reported Enable(const qelprint::JobOptions& options)
    {
        std::vector<BYTE> devmode = DevMode(options);
        platform::engine::DriverSession session;
        EXPECT_TRUE(Open(session, &devmode)) << session.Error();
        return {session.GdiInfo(), session.DevInfo(), session.Surface()->sizlBitmap.cx,
                session.Surface()->sizlBitmap.cy};
    }
};

TEST_F(RenderGeometryTest, PortraitA4At600Dpi)
{
    const Reported r = Enable(Options());
    EXPECT_EQ(r.gdi.ulVersion, 0x400u);
    EXPECT_EQ(r.gdi.ulTechnology, DT_RASPRINTER);
    EXPECT_EQ(r.gdi.ulLogPixelsX, 600u);
    EXPECT_EQ(r.gdi.ulLogPixelsY, 600u);
    EXPECT_EQ(r.gdi.ulHorzSize, 201u);  // (210 mm - 2 x 4.2 mm), whole millimetres
    EXPECT_EQ(r.gdi.ulVertSize, 288u);
    EXPECT_EQ(r.gdi.szlPhysSize.cx, 4960);  // 210 mm at 600 dpi
    EXPECT_EQ(r.gdi.szlPhysSize.cy, 7015);
    EXPECT_GT(r.gdi.ptlPhysOffset.x, 0);
    EXPECT_EQ(static_cast<LONG>(r.gdi.ulHorzRes), r.gdi.szlPhysSize.cx - 2 * r.gdi.ptlPhysOffset.x);
    EXPECT_EQ(r.surfaceWidth, static_cast<LONG>(r.gdi.ulHorzRes));
    EXPECT_EQ(r.surfaceHeight, static_cast<LONG>(r.gdi.ulVertRes));
    EXPECT_EQ(r.gdi.cBitsPixel, 24u);
    EXPECT_EQ(r.gdi.ulNumColors, 0xFFFFFFu);
    EXPECT_EQ(r.gdi.ulHTOutputFormat, HT_FORMAT_24BPP);
    EXPECT_EQ(r.gdi.flTextCaps, 0x419u);
    EXPECT_EQ(r.gdi.ciDevice.Red.x, 6810);
    EXPECT_EQ(r.dev.flGraphicsCaps & 0x11D, 0x11Du);
    EXPECT_EQ(r.dev.iDitherFormat, BMF_24BPP);
    EXPECT_NE(r.dev.hpalDefault, nullptr);
    EXPECT_EQ(std::u16string(r.dev.lfAnsiFixFont.lfFaceName), u"Courier");
    EXPECT_EQ(r.dev.lfDefaultFont.lfHeight, -100);  // a 12-point cell at 600 dpi
}

TEST_F(RenderGeometryTest, LandscapeSwapsTheExtents)
{
    qelprint::JobOptions landscape = Options();
    landscape.orientation = "landscape";
    const Reported p = Enable(Options());
    const Reported l = Enable(landscape);
    EXPECT_EQ(l.gdi.szlPhysSize.cx, p.gdi.szlPhysSize.cy);
    EXPECT_EQ(l.gdi.szlPhysSize.cy, p.gdi.szlPhysSize.cx);
    EXPECT_EQ(l.gdi.ulHorzSize, p.gdi.ulVertSize);
    EXPECT_EQ(l.gdi.ulVertSize, p.gdi.ulHorzSize);
    EXPECT_EQ(l.gdi.ulHorzRes, p.gdi.ulVertRes);
}

TEST_F(RenderGeometryTest, MonochromeJobReportsOneBitPerPixel)
{
    qelprint::JobOptions mono = Options();
    mono.color = "mono";
    std::vector<BYTE> devmode = DevMode(mono);
    reinterpret_cast<DModeBlock*>(devmode.data())->oem.nBitsPixel = 1;
    Oem_StoreChecksum(reinterpret_cast<DModeBlock*>(devmode.data())->oem);
    platform::engine::DriverSession session;
    ASSERT_TRUE(Open(session, &devmode)) << session.Error();
    EXPECT_EQ(session.GdiInfo().cBitsPixel, 1u);
    EXPECT_EQ(session.GdiInfo().ulNumColors, 256u);
    EXPECT_EQ(session.GdiInfo().ulHTOutputFormat, HT_FORMAT_1BPP);
}

// The engine's printable width limits the reported extent only on models whose custom papers it
// limits ("CustomPaperType" TYPE2 or TYPE3), and it is the selected machine's width that counts.
// The fixture is the driver directory copied with its model data changed: the custom paper type
// and the machines' printable width (the model's own width stays 311.6 mm).
TEST_F(RenderGeometryTest, MachinePrintableWidthLimitsTheExtentOfTypeTwoModels)
{
    // The extent across the engine: the paper's width, which a landscape page reports as its
    // vertical extent.
    struct Case {
        const char* name;
        const char* paperType;
        const char* machineWidth;  // tenths of a millimetre
        const char* paper;
        bool landscape;
        ULONG sizeAcross;  // millimetres
        ULONG dotsAcross;  // at 600 dpi; 0: the page's own printable extent
    } cases[] = {
        // A3 prints 288.6 mm wide: a 250 mm engine cuts it to ((2500 x 1000 + 127) / 254) x 600 / 1000 dots.
        {"type 2, A3 wider than the engine", "TYPE2", "2500", "A3", false, 250, 5905},
        {"type 3, A3 wider than the engine", "TYPE3", "2500", "A3", false, 250, 5905},
        {"type 2, A3 landscape", "TYPE2", "2500", "A3", true, 250, 5905},
        {"type 2, A4 narrower than the engine", "TYPE2", "2500", "A4", false, 201, 0},
        {"type 1 is never limited", "TYPE1", "2500", "A3", false, 288, 0},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path host = std::filesystem::path(sandbox_) / ("widthdrv" + std::to_string(folder));
        CopyDriverFiles(host);
        // "FeatureSetting" pairs have 32-byte keys; "MachineInfo" values 16-byte keys.
        ASSERT_TRUE(PatchDataValue(host / "QELMAR_D.XPD", "CustomPaperType", 32, "TYPE1", c.paperType));
        ASSERT_TRUE(PatchDataValue(host / "QELMAR_D.XPD", "PrintableWidth", 16, "3116", c.machineWidth));
        const std::u16string mount = u"C:\\WidthDrv" + std::u16string(1, char16_t(u'0' + folder++));
        ASSERT_TRUE(platform::MountDirectory(mount, host.string()));

        qelprint::JobOptions options = Options();
        options.paper = c.paper;
        options.orientation = c.landscape ? "landscape" : "portrait";
        std::vector<BYTE> devmode = DevMode(options);
        platform::engine::DriverSession session;
        ASSERT_TRUE(session.Load(mount + u"\\QELMAR_G.DLL")) << session.Error();
        ASSERT_TRUE(session.EnablePdev(reinterpret_cast<const DEVMODEW*>(devmode.data()), printerName_, printer_))
            << session.Error();
        const GDIINFO& gdi = session.GdiInfo();
        const ULONG size = c.landscape ? gdi.ulVertSize : gdi.ulHorzSize;
        const LONG dots = static_cast<LONG>(c.landscape ? gdi.ulVertRes : gdi.ulHorzRes);
        const LONG pageDots =
            c.landscape ? gdi.szlPhysSize.cy - 2 * gdi.ptlPhysOffset.y : gdi.szlPhysSize.cx - 2 * gdi.ptlPhysOffset.x;
        EXPECT_EQ(size, c.sizeAcross);
        EXPECT_EQ(dots, c.dotsAcross != 0 ? static_cast<LONG>(c.dotsAcross) : pageDots);
    }
}

// Without EMF spooling a document is not journaled, unless something must be drawn into it at
// print time and the system is of the NT 6 family or later: the watermark, or the tab captions of
// the per-page list the job uses, read from the user's own lists.
TEST_F(RenderGeometryTest, JournalIsKeptForPrintTimeDrawingFromNt6On)
{
    // List 2 of the process user for this printer: a tab sheet with a caption, or only a tab sheet
    // without one, or a captioned tab whose media check flag leaves it out of the renderer's copy.
    WCHAR driver[MAX_PATH] = {};
    {
        DWORD needed = 0;
        GetPrinterDriverW(printer_, nullptr, 1, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 1, info.data(), needed, &needed));
        const std::u16string name = reinterpret_cast<const DRIVER_INFO_1W*>(info.data())->pName;
        std::copy(name.begin(), name.end(), driver);
    }
    enum class List { Caption, NoCaption, CheckedCaption };
    auto saveList = [&](List kind) {
        InterSheetList list{};
        ISPerPage page{};
        page.fgUseTabPaper = 1;
        if (kind != List::NoCaption) std::memcpy(page.szTabText, u"Chapter", sizeof u"Chapter");
        if (kind == List::CheckedCaption) page.fgConflict = 1;
        list.pageCount = 1;
        list.pages = &page;
        ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, nullptr, printerName_.c_str(), driver, 2, &list));
    };
    struct Case {
        const char* name;
        DWORD major;
        bool watermark;
        bool usePerPageList;
        List list;
        bool journaled;
    } cases[] = {
        {"nothing drawn at print time", 10, false, false, List::Caption, false},
        {"watermark, NT 10", 10, true, false, List::Caption, true},
        {"watermark, NT 5", 5, true, false, List::Caption, false},
        {"tab caption, NT 10", 10, false, true, List::Caption, true},
        {"tab caption, NT 5", 5, false, true, List::Caption, false},
        {"tab sheet without caption", 10, false, true, List::NoCaption, false},
        {"captioned tab of a checked media", 10, false, true, List::CheckedCaption, false},
    };
    {
        // The printer-wide device option "EMFSpool" off, in the printer data the renderer reads.
        DevDMode devDMode{};
        BYTE* bytes = reinterpret_cast<BYTE*>(&devDMode);
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::u16string name(chunk.name);
            DWORD type = 0, needed = 0;
            ASSERT_EQ(GetPrinterDataW(printer_, name.data(), &type, bytes + chunk.offset, chunk.size, &needed),
                      ERROR_SUCCESS);
        }
        devDMode.devOption.EMFSpool = 0;
        for (const DevDModeChunk& chunk : kDevDModeChunks) {
            std::u16string name(chunk.name);
            ASSERT_EQ(SetPrinterDataW(printer_, name.data(), REG_BINARY, bytes + chunk.offset, chunk.size),
                      ERROR_SUCCESS);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveList(c.list);
        platform::SystemVersion version;
        version.major = c.major;
        platform::SetSystemVersion(version);
        std::vector<BYTE> devmode = DevMode(Options());
        DModeBlock* block = reinterpret_cast<DModeBlock*>(devmode.data());
        block->oem.bWmk = c.watermark ? 1 : 0;
        block->oem.CoverMFP.bUsePerPageSet = c.usePerPageList ? 1 : 0;
        block->oem.CoverMFP.nPerPageList = 2;
        Oem_StoreChecksum(block->oem);
        platform::engine::DriverSession session;
        ASSERT_TRUE(Open(session, &devmode)) << session.Error();
        ASSERT_EQ(+Pdev(session)->currentBlock->devDMode.devOption.EMFSpool, 0);
        EXPECT_EQ((session.DevInfo().flGraphicsCaps & GCAPS_DONT_JOURNAL) == 0, c.journaled);
    }
    platform::SetSystemVersion({});
}

// The page clip of a page printed on its own paper is the page; on another output paper (the page
// fitted to it) the clip is the rectangle of the fitted page.
TEST_F(RenderGeometryTest, PageClipFollowsTheOutputPaper)
{
    struct Case {
        const char* name;
        SHORT outputPaper;
        SHORT width, length;
        const char* clip;
    };
    const Case cases[] = {
        {"output paper as the document", 357, 2100, 2970, "SetClipToPage"},
        {"A4 page on A3", 8, 2970, 4200, "SetClipRectangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::engine::PrintJob job = Job(Options());
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(job.devmode.data())->oem;
        oem.nOutPaperSize = c.outputPaper;
        oem.sizOutPaper.cx = c.width;
        oem.sizOutPaper.cy = c.length;
        oem.bScaleAuto = 1;
        Oem_StoreChecksum(oem);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        ASSERT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        std::string firstClip;
        for (const pclxl::Operation& op : stream.operations)
            if (firstClip.empty() && (op.Name() == "SetClipToPage" || op.Name() == "SetClipRectangle"))
                firstClip = op.Name();
        EXPECT_EQ(firstClip, c.clip);
        TearDown();
        SetUp();
    }
}

}  // namespace
