// The print command's layout options on the sample document: posters, N-up,
// recording an overlay form and printing over it, and refused values.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "render_fixture.h"

namespace {

class SpoolCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on the sample document; its exit status and output.
    std::pair<int, std::string> Run(const std::string& options, const std::filesystem::path& output)
    {
        const std::string command = std::string(QELMAR_QELPRINT) + " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + output.string() + " " +
                                    options + " " + QELMAR_SAMPLE_DOCUMENT + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return {-1, ""};
        std::string text;
        std::array<char, 256> buffer;
        while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) text += buffer.data();
        const int status = pclose(pipe);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
    }

    static pclxl::Stream Read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return pclxl::Decode(pclxl::Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }

    static size_t Count(const pclxl::Stream& stream, const std::string& name)
    {
        size_t count = 0;
        for (const pclxl::Operation& op : stream.operations) count += op.Name() == name ? 1 : 0;
        return count;
    }
};

TEST_F(SpoolCommandTest, LayoutOptionsShapeTheSheets)
{
    struct Case {
        const char* options;
        size_t sheets;
        size_t streamsDefined;
    };
    const size_t pages = PagesOf(QELMAR_SAMPLE_DOCUMENT);
    ASSERT_LE(pages, 16u) << "the sample document no longer fits one 16-up sheet";
    const Case cases[] = {
        {"", pages, 0},     {"--nup 2", (pages + 1) / 2, 0},  {"--nup 4", (pages + 3) / 4, 0},
        {"--nup 16", 1, 0}, {"--poster 2", 4 * pages, pages}, {"--poster 4", 16 * pages, pages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::filesystem::path output = std::filesystem::path(sandbox_) / "layout.prn";
        const auto [status, text] = Run(c.options, output);
        ASSERT_EQ(status, 0) << text;
        const pclxl::Stream stream = Read(output);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        EXPECT_EQ(Count(stream, "BeginPage"), c.sheets);
        EXPECT_EQ(Count(stream, "BeginStream"), c.streamsDefined);
        EXPECT_EQ(Count(stream, "RemoveStream"), c.streamsDefined);
    }
}

TEST_F(SpoolCommandTest, RecordedFormPrintsUnderEveryPageOfALaterJob)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    ASSERT_EQ(Run("--model 8840", output).first, 0);  // installs the printer and its sandbox
    std::filesystem::create_directories(sandbox_ + "/command/drive_c/Forms");
    auto [status, text] = Run("--create-form C:\\\\Forms\\\\logo.zlf", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(std::filesystem::file_size(output), 0u);
    EXPECT_GT(std::filesystem::file_size(sandbox_ + "/command/drive_c/Forms/logo.zlf"), 224u);
    std::tie(status, text) = Run("--form 1", output);
    ASSERT_EQ(status, 0) << text;
    const pclxl::Stream stream = Read(output);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Count(stream, "BeginStream"), 1u);
    EXPECT_EQ(Count(stream, "ExecStream"), size_t(PagesOf(QELMAR_SAMPLE_DOCUMENT)));
}

TEST_F(SpoolCommandTest, LayoutValuesOutsideTheirListsAreRefused)
{
    for (const char* options : {"--nup 3", "--poster 5", "--nup 2 --poster 2"}) {
        SCOPED_TRACE(options);
        const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
        EXPECT_EQ(Run(options, output).first, 1);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(SpoolCommandTest, PageListsThatNameNoPagesAreRefusedWithTheirLine)
{
    const char* const lists[] = {"0", "-", "5-1", ",,,", "1-4294967297", "3,", "2-", "0-4", "1--3"};
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "pages.prn";
    const std::filesystem::path file = std::filesystem::path(sandbox_) / "pages.txt";
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        std::ofstream(file) << "# per-page settings\n2,4 duplex=on\n" << list << " duplex=on\n";
        const auto [status, text] = Run("--page-settings " + file.string(), output);
        EXPECT_NE(status, 0) << text;
        EXPECT_NE(text.find(file.string() + ":3: expected a page list such as 3 or 2,4,6-10"), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("not '") + list + "'"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    // The accepted forms still print.
    std::ofstream(file) << "1 duplex=on\n2,4,6-8 duplex=on\n";
    const auto [status, text] = Run("--page-settings " + file.string(), output);
    EXPECT_EQ(status, 0) << text;
}

}  // namespace
