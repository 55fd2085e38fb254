// Clip writers and the page-area sizes under zoom and layouts.
#include "writer_fixture.h"

namespace pclxl_test {
namespace {

class ClipTest : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        // A4 at 600 dpi with 0.17-inch margins, in dots and tenths of a millimetre.
        host.jobGeometry = {4960, 7016, 4800, 6600, 80, 208, 2032, 2794};
        host.devmodeGeometry = host.jobGeometry;
    }
};

TEST_F(ClipTest, ResetClipToPageWritesOnceAfterAnotherClip)
{
    Xl_ResetClipToPage(xl);  // after the page reset the clip is the page already
    EXPECT_TRUE(Take().empty());
    Xl_WriteSetClipReplace(xl);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 62");
    EXPECT_EQ(xl.gs.fClipToPage, 0);
    Xl_ResetClipToPage(xl);
    Xl_ResetClipToPage(xl);
    EXPECT_EQ(TakeHex(), "69");
}

TEST_F(ClipTest, ClipRectangleBytes)
{
    Xl_WriteSetClipRectangle(xl, -1, 2, 300, 400);
    EXPECT_EQ(TakeHex(), "E3 FF FF 02 00 2C 01 90 01 F8 42 C0 00 F8 53 68");
    Xl_WriteSetClipIntersect(xl);
    EXPECT_EQ(TakeHex(), "C0 00 F8 53 67");
}

TEST_F(ClipTest, ZoomedDocumentIsClippedToItsReducedArea)
{
    host.settings.bScaleAuto = 0;
    host.settings.nScale = 200;
    xl.gs.fClipToPage = 0;
    Xl_ResetClipToPage(xl);
    EXPECT_TRUE(pclxl::SameOperations({"SetClipRectangle BoundingBox=uint16_box:0,0,2400,3300 ClipRegion=ubyte:0",
                                       "RectanglePath BoundingBox=uint16_box:0,0,2400,3300",
                                       "SetClipIntersect ClipRegion=ubyte:0"},
                                      TakeOperations()));
    EXPECT_EQ(xl.gs.fClipToPage, 1);
}

TEST_F(ClipTest, ZoomWithoutAScaleKeepsThePrintableArea)
{
    host.settings.bScaleAuto = 0;
    host.settings.nScale = 0;
    WORD width = 0, height = 0;
    Xl_GetZoomClipSize(xl, width, height);
    EXPECT_EQ(width, 4800);
    EXPECT_EQ(height, 6600);
}

// The page area of a layout is in the page's own coordinates: upright for 2-up and 6-up (whose
// sheet's Orientation turns the pages), turned for driver booklets.
TEST_F(ClipTest, LayoutAreaTurnsForBookletsOnlyAndIsClampedToTheBox)
{
    struct Case {
        int nupMode;
        bool booklet;
        LONG width, height;
    };
    for (const Case c : {Case{1, false, 4960 - 2 * 80, 7016 - 2 * 208}, Case{3, false, 4960 - 2 * 80, 7016 - 2 * 208},
                         Case{2, false, 4960 - 2 * 80, 7016 - 2 * 208}, Case{0, true, 7016 - 2 * 208, 4960 - 2 * 80}}) {
        host.nupMode = c.nupMode;
        host.booklet = c.booklet;
        LONG width = 0, height = 0;
        Xl_GetLayoutClipSize(xl, width, height);
        EXPECT_EQ(width, c.width) << "N-up " << c.nupMode << (c.booklet ? ", booklet" : "");
        EXPECT_EQ(height, c.height) << "N-up " << c.nupMode << (c.booklet ? ", booklet" : "");
    }
    host.booklet = false;

    host.nupMode = 2;
    host.jobGeometry = {80000, 1000, 80000, 1000, 0, 0, 0, 0};
    xl.gs.fClipToPage = 0;
    Xl_ResetClipToPage(xl);
    const auto ops = TakeOperations();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].Describe(), "SetClipRectangle BoundingBox=uint16_box:0,0,65535,1000 ClipRegion=ubyte:0");
}

}  // namespace
}  // namespace pclxl_test
