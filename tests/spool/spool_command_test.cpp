// The print command's layout options on the sample document: posters, N-up, recording an overlay
// form and printing over it, and refused values.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "render_fixture.h"

namespace {

class SpoolCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on the sample document; its exit status and output.
    std::pair<int, std::string> Run(const std::string& options, const std::filesystem::path& output)
    {
        const std::string command = std::string(QELMAR_QELPRINT) + " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + output.string() + " " + options +
                                    " " + QELMAR_SAMPLE_DOCUMENT + " 2>&1";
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

    // Pages of the sample document (its "page" statements).
    static size_t SamplePages()
    {
        std::ifstream in(QELMAR_SAMPLE_DOCUMENT);
        size_t pages = 0;
        for (std::string line; std::getline(in, line);) pages += line.rfind("page ", 0) == 0 ? 1 : 0;
        return pages;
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
    const size_t pages = SamplePages();
    ASSERT_GT(pages, 1u);
    auto sheets = [&](size_t perSheet) { return (pages + perSheet - 1) / perSheet; };
    // A poster of n x n tiles prints each page as a stored stream on n x n sheets.
    const Case cases[] = {
        {"", pages, 0},           {"--nup 2", sheets(2), 0},       {"--nup 4", sheets(4), 0},
        {"--nup 16", sheets(16), 0}, {"--poster 2", 4 * pages, pages}, {"--poster 4", 16 * pages, pages},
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
    EXPECT_EQ(Count(stream, "ExecStream"), SamplePages());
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

}  // namespace
