// Media selection of whole jobs: the tray, paper, media type and duplex of the settings reach
// every model's BeginPage as MediaSource, MediaSize, MediaType and the page mode, through the
// model's page setup values. Source and type are written when they change, size on every page.
// Every paper of every model goes out on its own size; an output size chosen to scale still
// scales the page to its paper.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
    const char* media;  // as PageMedia gives it
    const char* mediaTypeName;
    std::optional<int> simplexMode;
    std::optional<int> duplexMode;
};

// The paper the job header names ("@PJL SET PAPER=...").
std::string HeaderPaper(const pclxl::Stream& stream)
{
    const std::string prefix = "@PJL SET PAPER=";
    const size_t at = stream.pjlHeader.find(prefix);
    if (at == std::string::npos) return "";
    const size_t start = at + prefix.size();
    return stream.pjlHeader.substr(start, stream.pjlHeader.find('\r', start) - start);
}

// What BeginPage asks for: "MediaSize N" or "CustomMediaSize W x H mm" (0.1 mm precision).
std::string PageMedia(const pclxl::Operation& page)
{
    if (const pclxl::Attribute* custom = page.Find("CustomMediaSize")) {
        char text[64];
        std::snprintf(text, sizeof text, "CustomMediaSize %.1f x %.1f %s", custom->value.Number(0),
                      custom->value.Number(1), page.Number("CustomMediaSizeUnits") == 1 ? "mm" : "?");
        return text;
    }
    if (page.Find("MediaSize") == nullptr) return "none";
    return "MediaSize " + std::to_string(static_cast<int>(page.Number("MediaSize")));
}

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

    // Prints one blank page with the print command's DEVMODE for `options` on the model's printer,
    // through QELMAR_G as the engine drives a driver, and returns the decoded job.
    pclxl::Stream PrintBlankPage(const qelprint::JobOptions& options)
    {
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
        Install(options);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), Job(options));
        EXPECT_TRUE(report.ok) << report.failedCall << ": " << report.error;
        return pclxl::Decode(JobBytes());
    }

    // The same through the print command's own path (the printer's rules passed first, the document
    // printed through a printer device context) into `output`.
    static pclxl::Stream PrintBlankPageAsTheCommandDoes(const qelprint::JobOptions& options, const std::string& output)
    {
        std::string error;
        qelprint::PrintSummary summary;
        const bool printed = qelprint::PrintToFile(EmptyPages(1), options, output, summary, error);
        EXPECT_TRUE(printed) << error;
        if (!printed) return {};
        std::ifstream in(output, std::ios::binary);
        return pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
};

TEST_F(RenderMediaTest, SettingsSelectTheMediaOfEveryPage)
{
    const MediaCase cases[] = {
        {"8840", "A4", "off", kInTrayAuto, kPlain, false, 1, "MediaSize 2", "Plain", 0, std::nullopt},
        {"8840P", "A3", "long", kInTray1, kThick1, false, 4, "MediaSize 5", "Thick1", std::nullopt, 1},
        {"8840P", "A3", "off", kInTray1, kPlain, true, 4, "MediaSize 185", "Plain", 0, std::nullopt},
        {"8471", "8half11", "short", kInTray2, kCoatedGloss, false, 5, "MediaSize 0", "CoatedGloss", std::nullopt, 0},
        {"8471", "11x17inch", "off", kInTray4, kPlain, true, 8, "MediaSize 246", "Plain", 0, std::nullopt},
        // A paper without an enumeration name goes out on its own size.
        {"8471P", "SRA3", "off", kInTrayManual, kTransparency, false, 2, "CustomMediaSize 320.0 x 450.0 mm",
         "Transparency", 0, std::nullopt},
        {"8471P", "16K", "off", kInTrayManual, kTab, false, 2, "MediaSize 199", "Tab", 0, std::nullopt},
        {"8840", "B5_JIS", "long", kInTray2, kThick1, false, 5, "MediaSize 11", "Thick1", std::nullopt, 1},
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
        EXPECT_EQ(PageMedia(first), c.media);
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
        EXPECT_EQ(PageMedia(second), c.media);
        for (const char* unchanged : {"MediaSource", "MediaType", "SimplexPageMode", "DuplexPageMode"})
            EXPECT_EQ(second.Find(unchanged), nullptr) << unchanged;
    }
}

// With the output size "Same as Paper Size", every paper of every model goes out on itself: the
// job header names the paper, and BeginPage asks for the media size of that name (the enumerated
// size of the paper), or for the paper's own size where the printer knows it by no enumerated size
// or a tab stands out beyond any: never for the custom paper the person stored. No paper of the
// model's table goes out as the default paper.
TEST_F(RenderMediaTest, EveryPaperGoesOutOnItsOwnSize)
{
    struct Expected {
        const char* pjlPaper;
        std::string media;
    };
    // By paper key; the sizes are those of the PCL XL enumeration names the model's page setup
    // values give each paper, or the paper's own size in millimetres.
    const std::map<std::string, Expected> expected = {
        {"A3", {"A3", "MediaSize 5"}},          // eA3Paper
        {"A4", {"A4", "MediaSize 2"}},          // eA4Paper
        {"A5", {"A5", "MediaSize 16"}},         // eA5Paper
        {"A6", {"A6", "MediaSize 17"}},         // eA6Paper
        {"B4_JIS", {"JISB4", "MediaSize 10"}},  // eJB4Paper
        {"B5_JIS", {"JISB5", "MediaSize 11"}},  // eJB5Paper
        {"B6", {"JISB6", "MediaSize 18"}},      // eJB6Paper
        {"B4_ISO", {"B4", "CustomMediaSize 250.0 x 353.0 mm"}},
        {"B5_ISO", {"B5", "MediaSize 226"}},  // eISOB5Paper
        {"SRA3", {"SRA3", "CustomMediaSize 320.0 x 450.0 mm"}},
        {"SRA4", {"SRA4", "CustomMediaSize 225.0 x 320.0 mm"}},
        {"12x18inch", {"P12X18", "MediaSize 246"}},  // e12x18inchPaper
        {"9x12inch", {"P9X12", "CustomMediaSize 228.6 x 304.8 mm"}},
        {"9x11inch", {"P9X11", "CustomMediaSize 228.6 x 279.4 mm"}},
        {"11x17inch", {"LEDGER", "MediaSize 4"}},      // eLedgerPaper
        {"8half14", {"LEGAL", "MediaSize 1"}},         // eLegalPaper
        {"8half11", {"LETTER", "MediaSize 0"}},        // eLetterPaper
        {"7qtr10half", {"EXECUTIVE", "MediaSize 3"}},  // eExecPaper
        {"5half8half", {"INVOICE", "MediaSize 232"}},  // eStatementPaper
        {"8half13", {"8HALFX13", "MediaSize 233"}},    // eFolioPaper
        {"8qtr13", {"P8QUATX13", "CustomMediaSize 209.6 x 330.2 mm"}},
        {"8hq13qtr", {"8EIGHTHX13QUAT", "CustomMediaSize 206.4 x 336.6 mm"}},
        {"8x13", {"P8X13", "CustomMediaSize 203.2 x 330.2 mm"}},
        {"220330mm", {"P220MMX330MM", "CustomMediaSize 220.0 x 330.0 mm"}},
        {"8K", {"ROC8K", "MediaSize 200"}},               // eKAI_8
        {"16K", {"ROC16K", "MediaSize 199"}},             // eKAI_16
        {"EnvelopeC5", {"C5", "MediaSize 8"}},            // eC5Envelope
        {"EnvelopeDL", {"DL", "MediaSize 9"}},            // eDLEnvelope
        {"EnvelopeMonarch", {"MONARCH", "MediaSize 7"}},  // eMonarchEnvelope
        {"Envelope10", {"COM10", "MediaSize 6"}},         // eCOM10Envelope
        {"JpnPostcard", {"JPOST", "MediaSize 14"}},       // eJPostcard
        {"4x6PostCard", {"POST4X6", "MediaSize 42"}},     // e4x6inchPaper
        {"A3W", {"WIDEA3", "MediaSize 185"}},             // eA3WidePaper
        {"A4W", {"WIDEA4", "CustomMediaSize 226.0 x 310.0 mm"}},
        {"A5W", {"WIDEA5", "CustomMediaSize 162.0 x 226.0 mm"}},
        {"B4W", {"WIDEJISB4", "CustomMediaSize 273.0 x 382.0 mm"}},
        {"B5W", {"WIDEJISB5", "CustomMediaSize 196.0 x 273.0 mm"}},
        {"11x17W", {"WIDEP11X17", "MediaSize 246"}},  // e12x18inchPaper: 12 x 18 in
        {"8half11W", {"WIDEP8HALFX11", "CustomMediaSize 228.6 x 304.8 mm"}},
        {"5half8halfW", {"WIDEP5HALFX8HALF", "CustomMediaSize 152.4 x 228.6 mm"}},
        {"A4Tab", {"A4TAB", "CustomMediaSize 223.0 x 297.0 mm"}},
        {"8half11TAB", {"LETTERTAB", "CustomMediaSize 228.6 x 279.4 mm"}},
    };
    // Every paper a person can choose is checked: the model's table less the user's own size.
    ASSERT_NE(g_modelRecord, nullptr);
    std::vector<std::string> papers;
    for (const PaperSizeItem* item = g_modelRecord->PaperSizeTable; item && item->key[0]; ++item)
        if (item->id != 256) papers.emplace_back(item->key);
    ASSERT_EQ(papers.size(), expected.size());

    for (const qelprint::ModelVariant& model : qelprint::Models()) {
        qelprint::JobOptions options = Options(model.name);
        for (const std::string& paper : papers) {
            SCOPED_TRACE(std::string(model.name) + " " + paper);
            const auto row = expected.find(paper);
            ASSERT_NE(row, expected.end());
            options.paper = paper;
            const pclxl::Stream stream = PrintBlankPage(options);
            ASSERT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
            EXPECT_EQ(HeaderPaper(stream), row->second.pjlPaper);
            const auto page = std::find_if(stream.operations.begin(), stream.operations.end(),
                                           [](const pclxl::Operation& op) { return op.Name() == "BeginPage"; });
            ASSERT_NE(page, stream.operations.end());
            EXPECT_EQ(PageMedia(*page), row->second.media);
        }
    }
}

// An output size chosen to scale to still wins over the document paper, whether the model
// lists the document paper as an output size or not: the job names the output paper, BeginPage
// asks for it, and the page is scaled by the smaller ratio of the printable areas (4.2 mm margins,
// 5.0 mm on envelopes).
TEST_F(RenderMediaTest, OutputSizeScalesThePageToItsPaper)
{
    struct Case {
        const char* paper;
        const char* outputSize;  // nOutPaperSize
        const char* pjlPaper;
        std::string media;
        double scale;
    };
    const Case cases[] = {
        {"A5", "9", "A4", "MediaSize 2", (2970.0 - 84) / (2100 - 84)},           // A5 to A4
        {"EnvelopeDL", "9", "A4", "MediaSize 2", (2970.0 - 84) / (2200 - 100)},  // DL to A4
        {"A4", "11", "A5", "MediaSize 16", (1480.0 - 84) / (2100 - 84)},         // A4 to A5
    };
    const std::string output = (std::filesystem::path(sandbox_) / "job.prn").string();
    qelprint::JobOptions options = Options("8840");
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paper) + " to " + c.outputSize);
        options.paper = c.paper;
        options.settings = {{"nOutPaperSize", c.outputSize}};
        const pclxl::Stream stream = PrintBlankPageAsTheCommandDoes(options, output);
        ASSERT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        EXPECT_EQ(HeaderPaper(stream), c.pjlPaper);
        std::optional<std::string> media;
        std::optional<double> scale;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "BeginPage" && !media) media = PageMedia(op);
            if (op.Name() == "SetPageScale" && !scale) scale = op.Number("PageScale");
        }
        EXPECT_EQ(media, c.media);
        ASSERT_TRUE(scale.has_value());
        EXPECT_NEAR(*scale, c.scale, 0.001);
    }
}

}  // namespace
