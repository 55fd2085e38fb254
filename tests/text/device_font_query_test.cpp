// The engine's questions about device fonts, answered from the PDEV's device-font table: glyph
// advances and extents scaled by the font transform, and refusals of fonts that are not the
// table's. The font objects are the engine's realizations of the driver's own metrics.
#include <gtest/gtest.h>

#include <cmath>

#include "device_fonts.h"
#include "engine/engine_objects.h"
#include "render_fixture.h"

namespace {

using platform::engine::MakeDeviceFont;

constexpr double kEmPixels = 100;

class DeviceFontQueryTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
        devmode_ = DevMode(Options());
        ASSERT_TRUE(Open(session_, &devmode_)) << session_.Error();
        table_ = Pdev(session_)->deviceFonts;
        ASSERT_NE(table_, nullptr);
    }
    void TearDown() override
    {
        session_.Close();
        RenderTest::TearDown();
    }

    LONG Query(FONTOBJ* fo, ULONG mode, HGLYPH glyph, GLYPHDATA* data, void* buffer, ULONG size)
    {
        return Xl_QueryDeviceFontData(table_, Xl_DeviceFontTableCount(table_), 600, fo, mode, glyph, data, buffer,
                                      size);
    }

    platform::engine::DriverSession session_;
    std::vector<BYTE> devmode_;
    DeviceFontEntry* table_ = nullptr;
};

TEST_F(DeviceFontQueryTest, GlyphAdvancesFollowTheWidthsAndTheTransform)
{
    struct Case {
        unsigned face;  // 1-based
        HGLYPH glyph;
        double angle;
    };
    // Arial (proportional, width table), Courier (fixed pitch), a proportional Japanese font
    // asked for a glyph above 255 (its average width), and Arial turned by 90 degrees.
    const Case cases[] = {{17, 'W', 0}, {17, 'i', 0}, {41, 'W', 0}, {117, 300, 0}, {17, 'W', 90}};
    for (const Case& c : cases) {
        const DeviceFontEntry& entry = table_[c.face - 1];
        ASSERT_NE(entry.metrics, nullptr) << c.face;
        auto font = MakeDeviceFont(entry.metrics, c.face, kEmPixels, 600, c.angle);
        ASSERT_NE(font, nullptr);
        GLYPHDATA data{};
        EXPECT_EQ(Query(&font->fo, QFD_GLYPHANDBITMAP, c.glyph, &data, nullptr, 0), 0);
        const double pixels = Xl_DeviceGlyphAdvance(entry, c.glyph) * kEmPixels / entry.metrics->fwdUnitsPerEm;
        EXPECT_NEAR(data.fxD / 16.0, pixels, 1.0) << c.face << " glyph " << c.glyph;
        EXPECT_EQ(data.hg, c.glyph);
        // The advance vector points along the turned baseline (y grows downward).
        const double radians = c.angle * std::acos(-1.0) / 180.0;
        EXPECT_NEAR(double(data.ptqD.x >> 32) / 16.0, pixels * std::cos(radians), 1.0) << c.face;
        EXPECT_NEAR(double(data.ptqD.y >> 32) / 16.0, -pixels * std::sin(radians), 1.0) << c.face;
    }
    EXPECT_EQ(Xl_DeviceGlyphAdvance(table_[116], 300), table_[116].metrics->fwdAveCharWidth);
}

TEST_F(DeviceFontQueryTest, ExtentsScaleTheFontBox)
{
    const DeviceFontEntry& arial = table_[16];
    auto font = MakeDeviceFont(arial.metrics, 17, kEmPixels, 600);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Query(&font->fo, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), LONG(sizeof(FD_DEVICEMETRICS)));
    FD_DEVICEMETRICS metrics{};
    ASSERT_EQ(Query(&font->fo, QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics), LONG(sizeof metrics));
    const double scale = kEmPixels / arial.metrics->fwdUnitsPerEm;
    EXPECT_NEAR(metrics.fxMaxAscender / 16.0, arial.metrics->rclFontBox.top * scale, 1.0);
    EXPECT_NEAR(double(metrics.cxMax), arial.metrics->fwdMaxCharInc * scale, 1.0);
    EXPECT_FLOAT_EQ(metrics.pteBase.x, 1.0f);
    EXPECT_FLOAT_EQ(metrics.pteSide.y, -1.0f);
    EXPECT_EQ(metrics.lD, 0);  // proportional
}

TEST_F(DeviceFontQueryTest, FontsThatAreNotTheTablesAreRefused)
{
    const DeviceFontEntry& arial = table_[16];
    auto outside = MakeDeviceFont(arial.metrics, 0, kEmPixels, 600);
    auto beyond = MakeDeviceFont(arial.metrics, 129, kEmPixels, 600);
    auto font = MakeDeviceFont(arial.metrics, 17, kEmPixels, 600);
    GLYPHDATA data{};
    EXPECT_EQ(Query(&outside->fo, QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), FD_ERROR);
    EXPECT_EQ(Query(&beyond->fo, QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), FD_ERROR);
    EXPECT_EQ(Query(&font->fo, QFD_GLYPHANDOUTLINE, 'A', &data, nullptr, 0), FD_ERROR);
    // A TrueType realization with a family name no device font has.
    auto trueType = platform::engine::MakeFont(platform::engine::OpenFontFile("DejaVu Sans"), kEmPixels, 600);
    ASSERT_NE(trueType, nullptr);
    trueType->fo.iFace = 17;
    EXPECT_EQ(Query(&trueType->fo, QFD_GLYPHANDBITMAP, 'A', &data, nullptr, 0), FD_ERROR);
}

// A settings record sent by escape may carry a device-font count above the table the PDEV loaded:
// the DDI queries answer only for faces the table holds.
TEST_F(DeviceFontQueryTest, FaceIndexIsBoundedByTheLoadedTable)
{
    auto enable = GetProcAddressAs<PFN_DrvEnableDriver>(session_.Module(), "DrvEnableDriver");
    ASSERT_NE(enable, nullptr);
    DRVENABLEDATA data{};
    ASSERT_TRUE(enable(DDI_DRIVER_VERSION_NT5_01, sizeof data, &data));
    auto entry = [&](ULONG index) -> PFN {
        for (ULONG i = 0; i < data.c; ++i)
            if (data.pdrvfn[i].iFunc == index) return data.pdrvfn[i].pfn;
        return nullptr;
    };
    auto queryFont = FromPfn<PFN_DrvQueryFont>(entry(INDEX_DrvQueryFont));
    auto queryTree = FromPfn<PFN_DrvQueryFontTree>(entry(INDEX_DrvQueryFontTree));
    ASSERT_NE(queryFont, nullptr);
    ASSERT_NE(queryTree, nullptr);
    const unsigned loaded = Xl_DeviceFontTableCount(table_);
    ASSERT_GT(loaded, 0u);
    Pdev(session_)->currentBlock->oem.byDeviceFontCount = 255;
    struct Case {
        ULONG face;
        bool answered;
    };
    const Case cases[] = {{0, false}, {1, true}, {loaded, true}, {loaded + 1, false}, {255, false}};
    for (const Case& c : cases) {
        ULONG_PTR id = 1;
        EXPECT_EQ(queryFont(session_.Pdev(), 0, c.face, &id) != nullptr, c.answered) << "face " << c.face;
        EXPECT_EQ(queryFont(session_.Pdev(), 0, c.face, &id), c.answered ? table_[c.face - 1].metrics : nullptr);
        EXPECT_EQ(queryTree(session_.Pdev(), 0, c.face, QFT_GLYPHSET, &id) != nullptr, c.answered) << "face " << c.face;
    }
}

}  // namespace
