// The print command: it prints the sample document to a job file with a summary, a malformed
// document gets its file and line named and no job file, and a long document prints in flat
// memory.
#include <pty.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "command_output.h"
#include "file_text.h"
#include "pageset.h"
#include "render_fixture.h"

namespace {

struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& arguments)
{
    // Without the leak checker's exit scan, whose helper crashes in a command started from a test
    // program under the sanitizers; the in-process tests check the same code for leaks.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELMAR_QELPRINT) + " " + arguments + " 2>&1";
    auto [status, output] = testing_support::CommandOutput(command);
    return {status, std::move(output)};
}

// Runs the command with a terminal as its standard streams, as a person at a console runs it, and
// returns what the terminal received.
CommandResult RunOnTerminal(const std::string& arguments)
{
    CommandResult result;
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) return result;
    if (child == 0) {
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELMAR_QELPRINT) + " " + arguments;
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t got = read(terminal, buffer.data(), buffer.size());
        if (got <= 0) break;  // the terminal reports an error once the command closed its side
        result.output.append(buffer.data(), static_cast<size_t>(got));
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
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

// The job is written into the output while the document is read: an output that is the document,
// by its own name or another, is refused and the document left whole; so is one that is the
// per-page list, or lies in the sandbox's state folder (its database, the database's log and
// index, the spooled jobs), by a name there or another, which would lose every printer, setting and
// job; one on the sandbox's drive C: (a registered form, the one the job prints over among them,
// an exported Easy Set), by a name there, a link or another name, even one a link would create
// there; and a file of the driver folder, which every later print needs. Nothing is written or
// removed, and the sandbox prints on.
TEST_F(PrintCommandTest, OutputThatIsWhatThePrintReadsOrTheSandboxsStateIsRefused)
{
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "own.qdoc";
    std::filesystem::copy_file(QELMAR_SAMPLE_DOCUMENT, document);
    const std::filesystem::path link = std::filesystem::path(sandbox_) / "link.prn";
    std::filesystem::create_symlink(document, link);
    const std::filesystem::path pages = std::filesystem::path(sandbox_) / "pages.txt";
    std::ofstream(pages) << "1 duplex=off\n";
    const std::filesystem::path first = std::filesystem::path(sandbox_) / "first.prn";
    ASSERT_EQ(RunCommand(Arguments(document.string(), first)).status, 0);
    const CommandResult recorded =
        RunCommand(Arguments(document.string(), first) + " --create-form 'C:\\Users\\Public\\logo.zlf'");
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    const std::filesystem::path state = std::filesystem::path(sandbox_) / "command/state";
    const std::filesystem::path stateName = std::filesystem::path(sandbox_) / "state-link.prn";
    std::filesystem::create_symlink(state / "state.db", stateName);
    const std::filesystem::path drive = std::filesystem::path(sandbox_) / "command/drive_c/Users/Public";
    const std::filesystem::path form = drive / "logo.zlf";
    ASSERT_TRUE(std::filesystem::is_regular_file(form));
    const std::filesystem::path exported = drive / "a3land.txt";
    std::ofstream(exported) << "[EasySet]\nname=a3land\n";
    const std::filesystem::path formName = std::filesystem::path(sandbox_) / "form-name.prn";
    std::filesystem::create_hard_link(form, formName);
    const std::filesystem::path toNewFile = std::filesystem::path(sandbox_) / "new-on-drive.prn";
    std::filesystem::create_symlink(drive / "new.prn", toNewFile);
    // A driver folder of the command's own, so that a file of it is never the one every test uses.
    const std::filesystem::path driver = std::filesystem::path(sandbox_) / "driver";
    std::filesystem::create_directories(driver);
    std::filesystem::copy_file(testing_support::DriverDirectory() + "/QELMAR_M.XPD", driver / "QELMAR_M.XPD");
    const std::string ownDriver = " --driver-dir " + driver.string();
    const struct {
        std::filesystem::path output;
        const char* told;
        std::string options = "";
    } cases[] = {
        {document, "is the document being printed"},
        {link, "is the document being printed"},
        {pages, "is the --page-settings file"},
        {state / "state.db", "is in the sandbox's state folder"},
        {state / "state.db-wal", "is in the sandbox's state folder"},
        {state / "state.db-shm", "is in the sandbox's state folder"},
        {state / "spool/job-1.prn", "is in the sandbox's state folder"},
        {stateName, "is in the sandbox's state folder"},
        {form, "is in the sandbox's drive C:"},
        {form, "is in the sandbox's drive C:", " --form 1"},
        {formName, "is in the sandbox's drive C:", " --form 1"},
        {exported, "is in the sandbox's drive C:"},
        {toNewFile, "is in the sandbox's drive C:"},
        {driver / "QELMAR_M.XPD", "is in the driver folder", ownDriver},
        {driver / "QELMAR_X.DLL", "is in the driver folder", ownDriver},
    };
    // Every file of the test's folder with its bytes, the sandbox's state among them.
    const auto files = [&] {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_))
            if (entry.is_regular_file() && entry.path().extension() != ".lock") {
                std::ifstream in(entry.path(), std::ios::binary);
                all[entry.path().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            }
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        const auto before = files();
        const CommandResult result =
            RunCommand(Arguments(document.string(), c.output) + " --page-settings " + pages.string() + c.options);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.output.find("qelprint: " + c.output.string() + " " + c.told), std::string::npos)
            << result.output;
        EXPECT_TRUE(files() == before) << "a file was written or removed";
    }
    const CommandResult next = RunCommand(Arguments(document.string(), first));
    EXPECT_EQ(next.status, 0) << next.output;
    EXPECT_EQ(next.output.find("damaged"), std::string::npos) << next.output;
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

// A pipe, a terminal or a FIFO takes the job as it comes, with no file system's room to ask of it.
// The job printed to the command's own standard output reaches the program reading it whole, with
// the summary (the bytes it took among it) on standard error rather than in the job. A FIFO nobody
// reads yet is waited for, which the person is told: a reader that comes then gets the whole job,
// and a stop ends the wait.
TEST_F(PrintCommandTest, APipeATerminalOrAFifoTakesTheJobAsItComes)
{
    const std::filesystem::path folder = sandbox_;
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELMAR_QELPRINT) + " ";
    const std::string said = (folder / "said.txt").string();
    const auto expectWholeJob = [](const std::filesystem::path& file) {
        const std::string text = testing_support::FileText(file);
        const pclxl::Stream stream = pclxl::Decode(pclxl::Bytes(text.begin(), text.end()));
        ASSERT_TRUE(stream.ok()) << file;
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        EXPECT_EQ(text.find("printed \""), std::string::npos) << "the summary joined the job";
    };

    const std::filesystem::path piped = folder / "piped.prn";
    const std::string status = (folder / "status.txt").string();
    const auto [pipeStatus, pipeText] = testing_support::CommandOutput(
        "{ " + command + Arguments(QELMAR_SAMPLE_DOCUMENT, "/dev/stdout") + " 2>" + said + "; echo \"status $?\" >" +
        status + "; } | cat > " + piped.string() + "; cat " + status + " " + said);
    EXPECT_EQ(pipeText.rfind("status 0\n", 0), 0u) << pipeText;
    EXPECT_NE(pipeText.find("printed \"Sample document\""), std::string::npos) << pipeText;
    expectWholeJob(piped);
    EXPECT_NE(pipeText.find(" pages, " + std::to_string(std::filesystem::file_size(piped)) + " bytes, job "),
              std::string::npos)
        << pipeText;

    const CommandResult terminal = RunOnTerminal(Arguments(QELMAR_SAMPLE_DOCUMENT, "/dev/tty"));
    EXPECT_EQ(terminal.status, 0) << terminal.output.substr(terminal.output.size() -
                                                            std::min<size_t>(300, terminal.output.size()));
    EXPECT_NE(terminal.output.find("@PJL EOJ"), std::string::npos);

    const std::filesystem::path fifo = folder / "job.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The shell waits for the command to say it waits for a reader (for a bounded while).
    const std::string waiting = "n=0; until grep -q 'waiting for a program to read the FIFO' " + said +
                                " || [ $n -ge 1200 ]; do sleep 0.05; n=$((n+1)); done; ";
    // A command still there after a stop (for a bounded while) is killed, so that the test ends.
    const std::string ended =
        "n=0; while kill -0 $! 2>/dev/null && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done; kill -KILL $! "
        "2>/dev/null; ";
    const std::filesystem::path read = folder / "read.prn";
    const auto [readStatus, readText] = testing_support::CommandOutput(
        command + Arguments(QELMAR_SAMPLE_DOCUMENT, fifo) + " 2>" + said + " & " + waiting + "cat " + fifo.string() +
        " > " + read.string() + "; wait $!; echo \"status $?\"; cat " + said);
    EXPECT_NE(readText.find("status 0"), std::string::npos) << readText;
    EXPECT_NE(readText.find("qelprint: waiting for a program to read the FIFO " + fifo.string()), std::string::npos)
        << readText;
    expectWholeJob(read);

    const auto [stopStatus, stopText] = testing_support::CommandOutput(
        command + Arguments(QELMAR_SAMPLE_DOCUMENT, fifo) + " 2>" + said + " & " + waiting + "kill -TERM $!; " + ended +
        "wait $!; echo \"status $?\"; cat " + said);
    EXPECT_NE(stopText.find("status 143"), std::string::npos) << stopText;
    EXPECT_NE(stopText.find("stopped by SIGTERM"), std::string::npos) << stopText;
}

// Pages print as they are read: a fault on the last page still names its line, and the job the
// first pages began is cancelled, leaving no job file.
TEST_F(PrintCommandTest, FaultOnALaterPageCancelsTheJob)
{
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "late.qdoc";
    std::ofstream(document)
        << "qdoc 1\npage 612 792\nend\npage 612 792\nend\npage 612 792\n  text 1 1 \"DejaVu Sans\" 0 \"x\"\nend\n";
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "late.prn";
    const CommandResult result = RunCommand(Arguments(document.string(), output));
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find("late.qdoc:7: expected a font size"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// A long document prints in the memory of a few pages: 300 pages of text, shapes and a colour
// image each (about 140 MB of pixels, some 290 MB of document) within 64 MB, as the command's
// own statistics and the system's account of the process say.
TEST_F(PrintCommandTest, ALongDocumentPrintsInFlatMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory and quarantine make resident memory no measure here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory and quarantine make resident memory no measure here";
#endif
#endif
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "long.qdoc";
    pageset::PageSetOptions set;
    set.pages = 300;
    std::string error;
    ASSERT_TRUE(pageset::WritePageSetFile(document.string(), set, error)) << error;
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "long.prn";
    const CommandResult result = RunCommand(Arguments(document.string(), output) + " --stats");
    std::filesystem::remove(document);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(": 300 pages,"), std::string::npos) << result.output;
    const size_t peak = result.output.find(" MB peak memory");
    ASSERT_NE(peak, std::string::npos) << result.output;
    const double megabytes = std::stod(result.output.substr(result.output.rfind(' ', peak - 1) + 1));
    EXPECT_LT(megabytes, 64.0) << result.output;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(children.ru_maxrss, 64 * 1024) << "kilobytes at the peak of the largest command run";
}

// On a terminal the progress line is rewritten at most ten times a second; it ends showing the
// job's page count however quickly the last pages went out.
TEST_F(PrintCommandTest, ProgressLineOnATerminalEndsOnThePageCount)
{
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "blank.qdoc";
    {
        std::ofstream out(document);
        out << "qdoc 1\n";
        for (int page = 0; page < 200; ++page) out << "page 612 792\nend\n";
    }
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "blank.prn";
    const CommandResult result = RunOnTerminal(Arguments(document.string(), output));
    ASSERT_EQ(result.status, 0) << result.output;
    const size_t summary = result.output.find("printed \"");
    ASSERT_NE(summary, std::string::npos) << result.output;
    const std::string progress = result.output.substr(0, summary);
    const size_t last = progress.rfind("qelprint: ");
    ASSERT_NE(last, std::string::npos) << result.output;
    EXPECT_EQ(progress.substr(last), "qelprint: 200 pages\r\n") << "the terminal received: " << progress;
}

TEST_F(PrintCommandTest, UnknownOptionValueIsRefusedWithoutAJobFile)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
    const CommandResult result = RunCommand(Arguments(QELMAR_SAMPLE_DOCUMENT, output) + " --paper Quarto");
    EXPECT_EQ(result.status, 2) << "a value the option does not take is the command line's mistake";
    EXPECT_NE(result.output.find("unknown paper"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// A job sets each PJL variable once, so that no setting is overridden by another that shares its
// name: the halftone of the colour setting (per object: text, image, graphics) and the screen of
// the colour adjustment for each object both reach the printer, each with its own value.
TEST_F(PrintCommandTest, JobSetsEachPjlVariableOnce)
{
    const std::filesystem::path document = std::filesystem::path(sandbox_) / "blank.qdoc";
    std::ofstream(document) << "qdoc 1\ndocument \"Blank\"\npage 612 792\nend\n";
    struct Case {
        const char* options;
        std::vector<std::string> lines;  // "NAME=VALUE", each in the header
    } cases[] = {
        {"", {"TEXTSCREEN=DETAIL", "IMAGESCREEN=SMOOTH", "GRAPHICSSCREEN=DETAIL", "SCREEN=AUTO"}},
        // The automatic colour setting's halftones beside the adjustment's screens per object.
        {"-o ColorAdjustMFP.nMatchSettings=1 -o ColorAdjustMFP.EachText.Others.nScreen=2 "
         "-o ColorAdjustMFP.EachEtcType2.Others.nScreen=3",
         {"TEXTSCREEN=DETAIL", "IMAGESCREEN=SMOOTH", "GRAPHICSSCREEN=DETAIL", "TEXTSCREENADJUST=RESOLUTION",
          "PHOTOSCREENADJUST=AUTO", "GRAPHICSSCREENADJUST=HIGHRESOLUTION"}},
        // The custom colour setting's own halftones.
        {"-o nColorMatch=8 -o ColorChar.nScreen=2 -o ColorGraphics.nScreen=0 -o ColorAdjustMFP.nMatchSettings=1",
         {"TEXTSCREEN=SMOOTH", "GRAPHICSSCREEN=ULTRADETAIL", "TEXTSCREENADJUST=AUTO", "GRAPHICSSCREENADJUST=AUTO"}},
        {"-o ColorAdjustMFP.nMatchSettings=2", {}},
        {"--color mono", {}},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "job.prn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandResult result = RunCommand(Arguments(document.string(), output) + " " + c.options);
        ASSERT_EQ(result.status, 0) << result.output;
        std::ifstream in(output, std::ios::binary);
        const pclxl::Stream stream =
            pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        std::map<std::string, std::string> values;  // variable: value, of the job header's SET lines
        std::istringstream header(stream.pjlHeader);
        for (std::string line; std::getline(header, line);) {
            if (line.rfind("@PJL SET ", 0) != 0) continue;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t equals = line.find('=');
            const std::string name = line.substr(9, equals - 9);
            EXPECT_TRUE(values.emplace(name, line.substr(equals + 1)).second)
                << name << " is set twice: " << values[name] << " and " << line.substr(equals + 1);
        }
        ASSERT_FALSE(values.empty());
        for (const std::string& expected : c.lines) {
            const size_t equals = expected.find('=');
            const auto found = values.find(expected.substr(0, equals));
            ASSERT_NE(found, values.end()) << expected;
            EXPECT_EQ(found->second, expected.substr(equals + 1)) << expected;
        }
    }
}

}  // namespace
