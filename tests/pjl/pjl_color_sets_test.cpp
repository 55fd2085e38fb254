// The colour-setting command sets: "ColorSettingCommand" compiled by the data compiler and read
// into a RenderPdev (sets and their lines, an empty set, damaged counts), and the per-object
// colour lines the shipped sets give whole jobs in each colour setting that has a set.
#include <filesystem>
#include <fstream>

#include "compiler.h"
#include "pjl_fixture.h"

namespace {

class PjlColorSetsTest : public PjlTest {
protected:
    void TearDown() override
    {
        Rnd_FreeColorSettingCommands(pdev_.get());
        PjlTest::TearDown();
    }

    // Compiles `source` into a file of the sandbox and opens it.
    XpdFile* OpenCompiled(const std::string& source, std::vector<uint8_t>* bytes = nullptr)
    {
        std::vector<uint8_t> image = xpdc::CompileText("sets.xpds", source).bytes;
        if (bytes != nullptr) *bytes = image;
        return OpenImage(image);
    }
    XpdFile* OpenImage(const std::vector<uint8_t>& image)
    {
        const std::filesystem::path host = std::filesystem::path(sandbox_) / "drive_c" / "SETS.XPD";
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return Xpd_Open(u"C:\\SETS.XPD", 0);
    }
    const ColorCommandSet* Sets() const { return static_cast<const ColorCommandSet*>(pdev_->colorCommandSets); }
};

const char kTwoSets[] =
    "layout description\n"
    "entry \"ColorSettingCommand\" commandsets {\n"
    "  item \"Color_Photo\" { \"Img_Halftone\" = \"Img_Smooth\"  \"Text_Edge\" = \"Text_EdgeOFF\" }\n"
    "  item \"Color_Empty\" { }\n"
    "}\n";

TEST_F(PjlColorSetsTest, SetsAndTheirLinesAreReadWithTheirEnds)
{
    XpdFile* file = OpenCompiled(kTwoSets);
    ASSERT_NE(file, nullptr);
    Rnd_ReadColorSettingCommandsFrom(pdev_.get(), file);
    Xpd_Close(file);
    const ColorCommandSet* sets = Sets();
    ASSERT_NE(sets, nullptr);
    EXPECT_STREQ(sets[0].name, "Color_Photo");
    ASSERT_NE(sets[0].items, nullptr);
    EXPECT_STREQ(sets[0].items[0].key, "Img_Halftone");
    EXPECT_STREQ(sets[0].items[0].value, "Img_Smooth");
    EXPECT_STREQ(sets[0].items[1].key, "Text_Edge");
    EXPECT_STREQ(sets[0].items[1].value, "Text_EdgeOFF");
    EXPECT_EQ(sets[0].items[2].key[0], '\0');
    // A set of no lines holds only the empty end line.
    EXPECT_STREQ(sets[1].name, "Color_Empty");
    ASSERT_NE(sets[1].items, nullptr);
    EXPECT_EQ(sets[1].items[0].key[0], '\0');
    EXPECT_EQ(sets[2].name[0], '\0');
}

// Counts the file cannot hold: a set whose lines run past the end keeps no lines (the header then
// treats the colour mode as having no set), and an item count beyond the file reads no sets at
// all; neither reads outside the file.
TEST_F(PjlColorSetsTest, DamagedCountsReadNothingOutsideTheFile)
{
    std::vector<uint8_t> image;
    XpdFile* file = OpenCompiled(kTwoSets, &image);
    ASSERT_NE(file, nullptr);
    XpdEntry entry{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "ColorSettingCommand", &entry));
    DWORD photo = 0;
    ASSERT_TRUE(Xpd_ItemOffset(file, &entry, 0, &photo));
    Xpd_Close(file);
    auto put32 = [](std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };

    std::vector<uint8_t> longSet = image;
    put32(longSet, photo + 32, 0x01000000);
    file = OpenImage(longSet);
    Rnd_ReadColorSettingCommandsFrom(pdev_.get(), file);
    Xpd_Close(file);
    ASSERT_NE(Sets(), nullptr);
    EXPECT_STREQ(Sets()[0].name, "Color_Photo");
    EXPECT_EQ(Sets()[0].items, nullptr);
    EXPECT_STREQ(Sets()[1].name, "Color_Empty");
    Rnd_FreeColorSettingCommands(pdev_.get());

    std::vector<uint8_t> manySets = image;
    put32(manySets, entry.offset + kXpdItemListOffset, 0x40000000);
    file = OpenImage(manySets);
    Rnd_ReadColorSettingCommandsFrom(pdev_.get(), file);
    Xpd_Close(file);
    EXPECT_EQ(Sets(), nullptr);
}

// Whole jobs with the shipped data: every colour setting with a set of its own writes that set's
// line for each per-object colour template (in the order of the templates); the custom setting
// takes them from the job's settings and the settings without a set take the automatic one.
TEST_F(PjlColorSetsTest, ColourSettingsWriteTheirSetsLines)
{
    const std::string autoLines =
        "@PJL SET RGBPROFILE=SRGB\r\n@PJL SET IMAGERGB=SRGB\r\n@PJL SET IMAGEMATCH=PHOTOGRAPHIC\r\n@PJL SET "
        "IMAGEGRAY=4COLOR\r\n"
        "@PJL SET IMAGESCREEN=SMOOTH\r\n@PJL SET IMAGEEDGE=OFF\r\n@PJL SET TEXTRGB=SRGB\r\n@PJL SET TEXTMATCH=VIVID\r\n"
        "@PJL SET TEXTGRAY=BLACK\r\n@PJL SET TEXTSCREEN=DETAIL\r\n@PJL SET TEXTEDGE=ON\r\n@PJL SET "
        "GRAPHICSMATCHING=TEXT\r\n"
        "@PJL SET GRAPHICSRGB=SRGB\r\n@PJL SET GRAPHICSMATCH=VIVID\r\n@PJL SET GRAPHICSGRAY=BLACKGRAY\r\n@PJL SET "
        "GRAPHICSSCREEN=DETAIL\r\n"
        "@PJL SET GRAPHICSEDGE=ON\r\n";
    struct Case {
        const char* name;
        const char* colorMatch;
        std::string lines;  // from the profile line to the graphics edge line
    } cases[] = {
        {"automatic", "0", autoLines},
        {"document (no set of its own)", "1", autoLines},
        {"photo", "2",
         "@PJL SET RGBPROFILE=SRGB\r\n@PJL SET IMAGERGB=SRGB\r\n@PJL SET IMAGEMATCH=PHOTOGRAPHIC\r\n@PJL SET "
         "IMAGEGRAY=4COLOR\r\n"
         "@PJL SET IMAGESCREEN=SMOOTH\r\n@PJL SET IMAGEEDGE=OFF\r\n@PJL SET TEXTRGB=SRGB\r\n@PJL SET "
         "TEXTMATCH=PHOTOGRAPHIC\r\n"
         "@PJL SET TEXTGRAY=BLACKGRAY\r\n@PJL SET TEXTSCREEN=SMOOTH\r\n@PJL SET TEXTEDGE=OFF\r\n@PJL SET "
         "GRAPHICSMATCHING=IMAGE\r\n"
         "@PJL SET GRAPHICSRGB=SRGB\r\n@PJL SET GRAPHICSMATCH=PHOTOGRAPHIC\r\n@PJL SET GRAPHICSGRAY=4COLOR\r\n"
         "@PJL SET GRAPHICSSCREEN=SMOOTH\r\n@PJL SET GRAPHICSEDGE=OFF\r\n"},
        {"presentation", "3",
         "@PJL SET RGBPROFILE=SRGB\r\n@PJL SET IMAGERGB=SRGB\r\n@PJL SET IMAGEMATCH=VIVID\r\n@PJL SET "
         "IMAGEGRAY=4COLOR\r\n"
         "@PJL SET IMAGESCREEN=DETAIL\r\n@PJL SET IMAGEEDGE=OFF\r\n@PJL SET TEXTRGB=SRGB\r\n@PJL SET "
         "TEXTMATCH=VIVID\r\n"
         "@PJL SET TEXTGRAY=BLACK\r\n@PJL SET TEXTSCREEN=ULTRADETAIL\r\n@PJL SET TEXTEDGE=ON\r\n@PJL SET "
         "GRAPHICSMATCHING=TEXT\r\n"
         "@PJL SET GRAPHICSRGB=SRGB\r\n@PJL SET GRAPHICSMATCH=VIVID\r\n@PJL SET GRAPHICSGRAY=BLACKGRAY\r\n@PJL SET "
         "GRAPHICSSCREEN=DETAIL\r\n"
         "@PJL SET GRAPHICSEDGE=ON\r\n"},
        {"colour conversion off", "9",
         "@PJL SET RGBPROFILE=NONE\r\n@PJL SET IMAGERGB=DEVICE\r\n@PJL SET IMAGEMATCH=PHOTOGRAPHIC\r\n@PJL SET "
         "IMAGEGRAY=4COLOR\r\n"
         "@PJL SET IMAGESCREEN=SMOOTH\r\n@PJL SET IMAGEEDGE=OFF\r\n@PJL SET TEXTRGB=DEVICE\r\n@PJL SET "
         "TEXTMATCH=VIVID\r\n"
         "@PJL SET TEXTGRAY=4COLOR\r\n@PJL SET TEXTSCREEN=DETAIL\r\n@PJL SET TEXTEDGE=OFF\r\n@PJL SET "
         "GRAPHICSMATCHING=TEXT\r\n"
         "@PJL SET GRAPHICSRGB=DEVICE\r\n@PJL SET GRAPHICSMATCH=VIVID\r\n@PJL SET GRAPHICSGRAY=4COLOR\r\n@PJL SET "
         "GRAPHICSSCREEN=DETAIL\r\n"
         "@PJL SET GRAPHICSEDGE=OFF\r\n"},
    };
    for (const char* model : {"8840", "8471P"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model) + ", " + c.name);
            qelprint::JobOptions options = Options(model);
            options.settings = {{"nColorMatch", c.colorMatch}};
            if (printer_ != nullptr) ClosePrinter(printer_);
            Install(options);
            const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), Job(options));
            ASSERT_TRUE(report.ok) << report.error;
            const pclxl::Stream stream = pclxl::Decode(JobBytes());
            ASSERT_TRUE(stream.ok()) << stream.errors.front();
            const size_t from = stream.pjlHeader.find("@PJL SET RGBPROFILE=");
            const size_t to = stream.pjlHeader.find("@PJL SET QUALITYADJUST=");
            ASSERT_NE(from, std::string::npos) << stream.pjlHeader;
            ASSERT_NE(to, std::string::npos) << stream.pjlHeader;
            EXPECT_EQ(stream.pjlHeader.substr(from, to - from), c.lines);
            ClosePrinter(printer_);
            printer_ = nullptr;
        }
    }
}

}  // namespace
