// Media selection of whole jobs: the tray, paper, media type and duplex of the settings reach
// every model's BeginPage as MediaSource, MediaSize, MediaType and the page mode, through the
// model's page setup values. Source and type are written when they change, size on every page.
#include <optional>
#include <string>
#include <vector>

#include "oemdev_checksum.h"
#include "render_fixture.h"

namespace {

constexpr SHORT kInTrayAuto = 7, kInTrayManual = 4, kInTray1 = 257, kInTray2 = 258, kInTray4 = 260;
constexpr SHORT kPlain = 256, kThick1 = 259, kCoatedGloss = 267, kTransparency = 276, kTab = 277;

struct MediaCase {
    const char* model;
    const char* paper;
    const char* duplex;
    SHORT tray;
    SHORT mediaType;  // the tray's media where each tray has its own, else the document's
    bool fullBleed;
    int mediaSource;
    int mediaSize;
    const char* mediaTypeName;
    std::optional<int> simplexMode;
    std::optional<int> duplexMode;
};

class RenderMediaTest : public RenderTest {
protected:
    // Prints two blank pages of `c` on its model's printer and returns the decoded stream.
    pclxl::Stream PrintCase(const MediaCase& c)
    {
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
        qelprint::JobOptions options = Options(c.model);
        options.paper = c.paper;
        options.duplex = c.duplex;
        Install(options);
        platform::engine::PrintJob job = Job(options);
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(job.devmode.data())->oem;
        oem.nDefaultSource = c.tray;
        oem.nMediaType = c.mediaType;
        oem.PTInfoAuto.nPaperType2 = c.mediaType;
        for (auto& tray : oem.PTInfoEach) tray.nPaperType2 = c.mediaType;
        oem.nFullBleed = c.fullBleed ? 1 : 0;
        Oem_StoreChecksum(oem);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(2), job);
        EXPECT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        return pclxl::Decode(JobBytes());
    }
};

TEST_F(RenderMediaTest, SettingsSelectTheMediaOfEveryPage)
{
    const MediaCase cases[] = {
        {"8840", "A4", "off", kInTrayAuto, kPlain, false, 1, 2, "Plain", 0, std::nullopt},
        {"8840P", "A3", "long", kInTray1, kThick1, false, 4, 5, "Thick1", std::nullopt, 1},
        {"8840P", "A3", "off", kInTray1, kPlain, true, 4, 185, "Plain", 0, std::nullopt},
        {"8471", "8half11", "short", kInTray2, kCoatedGloss, false, 5, 0, "CoatedGloss", std::nullopt, 0},
        {"8471", "11x17inch", "off", kInTray4, kPlain, true, 8, 246, "Plain", 0, std::nullopt},
        // A paper without an enumeration name goes out as the custom size.
        {"8471P", "SRA3", "off", kInTrayManual, kTransparency, false, 2, 50, "Transparency", 0, std::nullopt},
        {"8471P", "16K", "off", kInTrayManual, kTab, false, 2, 199, "Tab", 0, std::nullopt},
        {"8840", "B5_JIS", "long", kInTray2, kThick1, false, 5, 11, "Thick1", std::nullopt, 1},
    };
    for (const MediaCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.paper + " duplex " + c.duplex + " tray " + std::to_string(c.tray));
        const pclxl::Stream stream = PrintCase(c);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        std::vector<const pclxl::Operation*> pages;
        for (const pclxl::Operation& op : stream.operations)
            if (op.Name() == "BeginPage") pages.push_back(&op);
        ASSERT_EQ(pages.size(), 2u);

        const pclxl::Operation& first = *pages[0];
        EXPECT_EQ(first.Number("MediaSource"), c.mediaSource);
        EXPECT_EQ(first.Number("MediaSize"), c.mediaSize);
        ASSERT_NE(first.Find("MediaType"), nullptr);
        EXPECT_EQ(first.Find("MediaType")->value.Text(), c.mediaTypeName);
        EXPECT_EQ(first.Find("SimplexPageMode") != nullptr, c.simplexMode.has_value());
        EXPECT_EQ(first.Find("DuplexPageMode") != nullptr, c.duplexMode.has_value());
        if (c.simplexMode) {
            EXPECT_EQ(first.Number("SimplexPageMode"), *c.simplexMode);
        }
        if (c.duplexMode) {
            EXPECT_EQ(first.Number("DuplexPageMode"), *c.duplexMode);
        }

        // The second page keeps the source, type and mode and repeats only the size.
        const pclxl::Operation& second = *pages[1];
        EXPECT_EQ(second.Number("MediaSize"), c.mediaSize);
        for (const char* unchanged : {"MediaSource", "MediaType", "SimplexPageMode", "DuplexPageMode"})
            EXPECT_EQ(second.Find(unchanged), nullptr) << unchanged;
    }
}

}  // namespace
