// The print command: it prints the sample document to a job file with a summary, and a malformed
// document gets its file and line named and no job file.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "render_fixture.h"

namespace {

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& arguments)
{
    CommandResult result;
    const std::string command = std::string(QELMAR_QELPRINT) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Pages of a document: its "page" statements.
int PagesOf(const char* path)
{
    std::ifstream in(path);
    int pages = 0;
    for (std::string line; std::getline(in, line);) pages += line.rfind("page ", 0) == 0 ? 1 : 0;
    return pages;
}

class PrintCommandTest : public testing_support::SandboxTest {
protected:
    std::string Arguments(const std::string& document, const std::filesystem::path& output)
    {
        return "--sandbox " + sandbox_ + "/command --driver-dir " + testing_support::DriverDirectory() + " --output " +
               output.string() + " " + document;
    }
};

TEST_F(PrintCommandTest, PrintsTheSampleDocumentToAJobFile)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "sample.prn";
    const CommandResult result = RunCommand(Arguments(QELMAR_SAMPLE_DOCUMENT, output) + " --model 8471P --copies 2");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(std::to_string(PagesOf(QELMAR_SAMPLE_DOCUMENT)) + " pages"), std::string::npos)
        << result.output;
    std::ifstream in(output, std::ios::binary);
    const pclxl::Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const pclxl::Stream stream = pclxl::Decode(bytes);
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
}

TEST_F(PrintCommandTest, MalformedDocumentIsReportedWithItsLineAndPrintsNothing)
{
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "broken.qdoc";
    std::ofstream(document) << "qdoc 1\npage 612 792\n  move 10 10\n  line ten 20\nend\n";
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "broken.prn";
    const CommandResult result = RunCommand(Arguments(document.string(), output));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("broken.qdoc:4: expected"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(PrintCommandTest, UnknownOptionValueIsRefusedWithoutAJobFile)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
    const CommandResult result = RunCommand(Arguments(QELMAR_SAMPLE_DOCUMENT, output) + " --paper Quarto");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("unknown paper"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
