// What the PDEV tells the engine about the page: GDIINFO and DEVINFO from the job's paper,
// orientation, resolution and colour, and the surface sized to the printable page.
#include "oemdev_checksum.h"
#include "render_fixture.h"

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
        return {session.GdiInfo(), session.DevInfo(), session.Surface()->sizlBitmap.cx, session.Surface()->sizlBitmap.cy};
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
            if (firstClip.empty() && (op.Name() == "SetClipToPage" || op.Name() == "SetClipRectangle")) firstClip = op.Name();
        EXPECT_EQ(firstClip, c.clip);
        TearDown();
        SetUp();
    }
}

}  // namespace
