// The print command's layout options on the sample document: posters, N-up,
// recording an overlay form and printing over it (a damaged form is refused before the job, a
// refused form leaves the user's forms as they were), and refused values.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "file_text.h"
#include "command_output.h"
#include "form_file_check.h"
#include "print_form.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

class SpoolCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on the sample document (or `document`); its exit status and output.
    std::pair<int, std::string> Run(const std::string& options, const std::filesystem::path& output,
                                    const std::string& document = QELMAR_SAMPLE_DOCUMENT)
    {
        // A command that never ends is killed, so that the test reports it rather than hanging.
        // Under the sanitizers, the leak checker's own helper crashes at the end of a command started from
        // a test program ("Tracer caught signal 11"), so commands run here check no leaks; the in-process
        // tests check the same code for them.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + output.string() + " " +
                                    options + " " + document + " 2>&1";
        return testing_support::CommandOutput(command);
    }

    // Installs or removes the saddle stitcher in the printer's properties, as a person would on the
    // Configure page: device option 7 of the list (Saddle Stitcher), its second value (installed)
    // or its first (none), and OK.
    void InstallSaddleStitcher(bool installed)
    {
        ChangePrinterProperties("page 1\nselect 1078 6\nselect 1081 " + std::string(installed ? "1" : "0") + "\n");
    }

    // Plays `steps` on the printer's properties and presses OK, as a person would.
    void ChangePrinterProperties(const std::string& steps)
    {
        const std::filesystem::path script = std::filesystem::path(sandbox_) / "properties.txt";
        std::ofstream(script) << steps << "ok\n";
        const std::string options =
            "--printer-properties --script " + script.string() + " --png-dir " + sandbox_ + "/properties";
        const auto [status, text] = Run(options, std::filesystem::path(sandbox_) / "unused.prn");
        ASSERT_EQ(status, 0) << text;
        ASSERT_NE(text.find("printer properties of norvik 8840: accepted"), std::string::npos) << text;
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
        const pclxl::Stream stream = ReadJob(output);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        EXPECT_EQ(CountOperations(stream, "BeginPage"), c.sheets);
        EXPECT_EQ(CountOperations(stream, "BeginStream"), c.streamsDefined);
        EXPECT_EQ(CountOperations(stream, "RemoveStream"), c.streamsDefined);
    }
}

TEST_F(SpoolCommandTest, RecordedFormPrintsUnderEveryPageOfALaterJob)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    ASSERT_EQ(Run("--model 8840", output).first, 0);  // installs the printer and its sandbox
    std::filesystem::create_directories(sandbox_ + "/command/drive_c/Forms");
    const uintmax_t printed = std::filesystem::file_size(output);
    auto [status, text] = Run("--create-form C:\\\\Forms\\\\logo.zlf", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(std::filesystem::file_size(output), printed);  // a recording prints nothing
    EXPECT_GT(std::filesystem::file_size(sandbox_ + "/command/drive_c/Forms/logo.zlf"), 224u);
    std::tie(status, text) = Run("--form 1", output);
    ASSERT_EQ(status, 0) << text;
    const pclxl::Stream stream = ReadJob(output);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(CountOperations(stream, "BeginStream"), 1u);
    EXPECT_EQ(CountOperations(stream, "ExecStream"), size_t(PagesOf(QELMAR_SAMPLE_DOCUMENT)));
}

using testing_support::FileText;

// Every file below the sandbox's drive, by its path.
std::vector<std::string> DriveFiles(const std::filesystem::path& drive)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(drive))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The form name stored in a form file's head (ANSI, at byte 16).
std::string FormNameIn(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[80] = {};
    in.read(head, sizeof head);
    return std::string(head + 16);
}

TEST_F(SpoolCommandTest, TheHelpExampleRecordsAFormInAFreshSandbox)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const auto [status, text] = Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("recorded form 1 of norvik 8840"), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\Users\\Public\\logo.zlf"), std::string::npos) << text;
    EXPECT_EQ(text.find("0 bytes"), std::string::npos) << text;
    const std::filesystem::path file = sandbox_ + "/command/drive_c/Users/Public/logo.zlf";
    ASSERT_GT(std::filesystem::file_size(file), 224u);
    EXPECT_NE(text.find(std::to_string(std::filesystem::file_size(file)) + " bytes"), std::string::npos) << text;
    EXPECT_EQ(FormNameIn(file), "logo");
}

// Settings that record a form ("Create Overlay Form" accepted in the preferences, or given with
// -o) make a print ask for the form's file, which only --create-form answers: a print without it
// is refused before it starts, in the command's words, naming both ways on; --create-form then
// records the form.
TEST_F(SpoolCommandTest, SettingsThatRecordAFormAskForCreateForm)
{
    struct Case {
        const char* sheet;    // the preferences' script played first; null: none
        const char* options;  // of the print
        const char* cause;
        const char* otherWay;  // besides --create-form
    };
    const Case cases[] = {
        {"page 6\nselect 3104 1\nok\n", "", "the settings accepted in the printing preferences record an overlay form",
         "set Form Overlay back to \"Off\" in the printing preferences (--preferences)"},
        {nullptr, "-o nOverlay_Switch_op=1", "-o nOverlay_Switch_op=1 records an overlay form",
         "leave that setting out"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "plain.prn";
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "overlay.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::filesystem::remove_all(std::filesystem::path(sandbox_) / "command");
        std::filesystem::remove(output);
        if (c.sheet) {
            std::ofstream(script) << c.sheet;
            const auto [status, told] =
                Run("--preferences --script " + script.string() + " --png-dir " + sandbox_ + "/overlay", output);
            ASSERT_EQ(status, 0) << told;
            ASSERT_NE(told.find(": accepted"), std::string::npos) << told;
        }
        const auto [status, text] = Run(c.options, output);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_NE(text.find("--create-form PATH"), std::string::npos) << text;
        EXPECT_NE(text.find(c.otherWay), std::string::npos) << text;
        for (const char* platform : {"winplat", "the script", "StartDocW"})
            EXPECT_EQ(text.find(platform), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(output));
        const auto [recorded, told] = Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output);
        EXPECT_EQ(recorded, 0) << told;
        EXPECT_NE(told.find("recorded form 1 of norvik 8840"), std::string::npos) << told;
    }
}

// Every paper --list-papers lists is one --paper takes; the custom size, which --paper does not
// take, is not listed as a paper but named with where it is chosen.
TEST_F(SpoolCommandTest, EveryListedPaperIsOneThePaperOptionTakes)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "unused.prn";
    const auto [status, list] = Run("--list-papers", output);
    ASSERT_EQ(status, 0) << list;
    EXPECT_NE(list.find("Custom Size: chosen in the printing preferences (--preferences), not with --paper"),
              std::string::npos)
        << list;
    std::istringstream lines(list);
    size_t papers = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Custom Size:", 0) == 0) continue;
        const std::string key = line.substr(0, line.find(' '));
        SCOPED_TRACE(key);
        EXPECT_NE(key, "UserPaper");
        const auto [taken, text] = Run("--paper " + key + " --list-settings", output);
        EXPECT_EQ(taken, 0) << text;
        ++papers;
    }
    EXPECT_GT(papers, 30u);
}

// A form path the file dialog or the driver refuses ends the command with an error that names the
// path and why; nothing is stored, and no form is registered for a later job.
TEST_F(SpoolCommandTest, RefusedFormPathsEndWithAnErrorAndStoreNothing)
{
    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {
        {"C:\\NoSuchFolder\\x.zlf", "Path does not exist"},
        {"C:\\Forms\\..\\..\\up1.zlf", "its .. climbs above the root of drive C:"},
        {"D:\\x.zlf", "Path does not exist"},
        {"D:\\", "Path does not exist"},
        {"\\\\server\\share\\x.zlf", "Path does not exist"},
        {"C:\\Linked\\x.zlf", "Path does not exist"},
        {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\x.zlf", "access denied"},
        // Refused by the command: no current folder to go on from, and devices that are no files.
        {"C:Forms\\x.zlf", "the path goes on from the current folder of drive C:, which the command has none of; "
                           "give it from the drive's root (C:\\Forms\\x.zlf)"},
        {"nul", "\"nul\" names the device NUL, not a file"},
        {"C:\\Users\\Public\\con.zlf", "\"con.zlf\" names the device CON, not a file"},
        {"C:\\Forms\\Lpt1.log", "\"Lpt1.log\" names the device LPT1, not a file"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    ASSERT_EQ(Run("", output).first, 0);  // installs the printer and its sandbox
    const std::string printed = FileText(output);
    const std::filesystem::path drive = sandbox_ + "/command/drive_c";
    std::filesystem::create_directories(drive / "Forms");
    const std::filesystem::path outside = std::filesystem::path(sandbox_) / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, drive / "Linked");
    const std::vector<std::string> before = DriveFiles(drive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto [status, text] = Run(std::string("--create-form '") + c.path + "'", output);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(std::string("the form was not recorded into ") + c.path), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find("nothing was stored"), std::string::npos) << text;
        EXPECT_EQ(FileText(output), printed);  // a recording leaves the output alone
        EXPECT_EQ(DriveFiles(drive), before);
        EXPECT_TRUE(std::filesystem::is_empty(outside));
        const auto [formStatus, formText] = Run("--form 1", std::filesystem::path(sandbox_) / "over-form.prn");
        EXPECT_EQ(formStatus, 1) << formText;
        EXPECT_NE(formText.find("no form 1 is registered"), std::string::npos) << formText;
    }
}

// Printing over a form that is not there is an error, not a job without the form.
TEST_F(SpoolCommandTest, PrintingOverAFormThatIsNotThereIsAnError)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path file = sandbox_ + "/command/drive_c/Users/Public/logo.zlf";
    struct Case {
        const char* options;
        std::function<void()> damage;
        const char* message;
    };
    const Case cases[] = {
        {"--form 1", [] {}, "no form 1 is registered for norvik 8840 (none is; record one with --create-form)"},
        {"--form 2", [&] { ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output).first, 0); },
         "no form 2 is registered for norvik 8840 (forms 1 to 1)"},
        {"--form 1", [&] { std::ofstream(file, std::ios::binary) << "not a form"; },
         "form 1's file C:\\Users\\Public\\logo.zlf is not a form file"},
        {"--form 1", [&] { std::filesystem::remove(file); },
         "form 1's file C:\\Users\\Public\\logo.zlf does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.damage();
        const auto [status, text] = Run(c.options, output);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
    // A form that is there prints.
    ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output).first, 0);
    const auto [status, text] = Run("--form 1", output);
    EXPECT_EQ(status, 0) << text;
}

// A form's page data that the protocol reads whole: a rectangle painted, then a 16 x 16 grey image
// sent in two blocks of eight rows. Its bytes, by offset: 0 NewPath, 1 a uint16 box and 10 its
// BoundingBox, 12 RectanglePath, 13 PaintPath, 14 SetColorSpace with its attribute, 19 the image's
// attributes, 44 BeginImage, then at 45 and 190 a block's StartLine, BlockHeight and CompressMode,
// ReadImage (+14), its data length (+15, +16) and 128 bytes of rows; 335 EndImage.
std::vector<uint8_t> FormPageData()
{
    std::vector<uint8_t> page = {
        0x85,                                                              // NewPath
        0xE1, 0x64, 0x00, 0x64, 0x00, 0xC8, 0x00, 0xC8, 0x00, 0xF8, 0x42,  // BoundingBox 100 100 200 200
        0xA1,                                                              // RectanglePath
        0x86,                                                              // PaintPath
        0xC0, 0x01, 0xF8, 0x03, 0x6A,                                      // SetColorSpace ColorSpace eGray
        0xC0, 0x00, 0xF8, 0x64,                                            // ColorMapping eDirectPixel
        0xC0, 0x02, 0xF8, 0x62,                                            // ColorDepth e8Bit
        0xC1, 0x10, 0x00, 0xF8, 0x6C,                                      // SourceWidth 16
        0xC1, 0x10, 0x00, 0xF8, 0x6B,                                      // SourceHeight 16
        0xD1, 0x40, 0x00, 0x40, 0x00, 0xF8, 0x67,                          // DestinationSize 64 x 64
        0xB0,                                                              // BeginImage
    };
    for (const uint8_t startLine : {0, 8}) {
        const uint8_t block[] = {
            0xC1, startLine, 0x00, 0xF8, 0x6D,  // StartLine
            0xC1, 0x08,      0x00, 0xF8, 0x63,  // BlockHeight 8
            0xC0, 0x00,      0xF8, 0x65,        // CompressMode eNoCompression
            0xB1, 0xFB,      0x80,              // ReadImage, then 128 bytes of data
        };
        page.insert(page.end(), std::begin(block), std::end(block));
        page.insert(page.end(), 128, startLine == 0 ? 0x40 : 0xC0);
    }
    page.push_back(0xB2);  // EndImage
    return page;
}

// A form file cut short or holding a record its page cannot hold is refused as a missing one is,
// before any byte of the job is written: a cut form would print as part of itself.
TEST_F(SpoolCommandTest, DamagedFormFilesAreRefusedBeforeTheJob)
{
    const std::vector<uint8_t> page = FormPageData();
    const pclxl::Stream fragment = pclxl::DecodeFragment(page);
    ASSERT_TRUE(fragment.ok()) << fragment.errors.front();
    ASSERT_EQ(pclxl::CheckPageFragment(fragment), std::vector<std::string>{});

    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path file = sandbox_ + "/command/drive_c/Users/Public/logo.zlf";
    ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output).first, 0);
    std::vector<uint8_t> form;
    {
        std::ifstream in(file, std::ios::binary);
        form.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(form.size(), 224u);
    const size_t data = 224;
    form.resize(data);  // the header the command recorded, then the page above
    form.insert(form.end(), page.begin(), page.end());
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };

    // The whole form prints under every page, defined as it stands.
    write(form);
    std::filesystem::remove(output);
    auto [status, text] = Run("--form 1", output);
    ASSERT_EQ(status, 0) << text;
    const pclxl::Stream job = ReadJob(output);
    ASSERT_TRUE(job.ok()) << job.errors.front();
    EXPECT_EQ(pclxl::CheckStream(job), std::vector<std::string>{});
    EXPECT_EQ(CountOperations(job, "BeginStream"), 1u);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto cutAt = [](size_t size) { return [size](std::vector<uint8_t>& bytes) { bytes.resize(size); }; };
    auto put = [](size_t at, uint8_t value) { return [at, value](std::vector<uint8_t>& bytes) { bytes[at] = value; }; };
    const Case cases[] = {
        {"cut in half", cutAt(form.size() / 2)},
        {"cut inside the header", cutAt(100)},
        {"the header alone", cutAt(data)},
        {"cut inside a value", cutAt(data + 5)},
        {"cut between the attributes and their operator", cutAt(data + 12)},
        {"cut before the path is painted", cutAt(data + 13)},
        {"cut inside a block of image rows", cutAt(data + 100)},
        {"cut between two blocks of the image", cutAt(data + 190)},
        {"cut before the image ends", cutAt(form.size() - 1)},
        {"a tag the protocol does not have", put(data + 13, 0xFF)},
        {"rows longer than the file", put(data + 190 + 16, 0xFF)},
        {"attributes without their values", put(data + 19, 0xF8)},
        {"image rows outside an image", put(data + 44, 0xB1)},
        {"an operator of the page frame", put(data, 0x44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> damaged = form;
        c.damage(damaged);
        write(damaged);
        std::filesystem::remove(output);
        std::tie(status, text) = Run("--form 1", output);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find("form 1's file C:\\Users\\Public\\logo.zlf is damaged ("), std::string::npos) << text;
        EXPECT_NE(text.find("; no job was written"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// A recorded page removes the fonts it downloaded when it ends, so its form file ends with their
// removal: cut short anywhere once its first font download began, even between two whole
// operators, the form is refused before the job. (Cut before that, in the operators that set the
// page up, it reads as a whole shorter page: nothing in the file tells.)
TEST_F(SpoolCommandTest, RecordedFormCutAfterItsFirstFontIsRefusedAtEveryLength)
{
    // Text first, in two fonts, with a shape after each.
    const std::string document = sandbox_ + "/text-form.qdoc";
    std::ofstream(document) << "qdoc 1\ndocument \"Text form\"\npage 612 792\n"
                            << "  text 72 90 \"DejaVu Sans\" 20 \"F\"\n"
                            << "  move 90 120\n  line 290 120 290 290 90 290\n  close\n  fill #d02020\n"
                            << "  text 72 330 \"DejaVu Serif\" 14 \"S\"\n"
                            << "  move 322 322\n  line 522 322 522 522 322 522\n  close\n  stroke #606060 1.5\nend\n";
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path file = sandbox_ + "/command/drive_c/Users/Public/text.zlf";
    auto [status, text] = Run("--create-form 'C:\\Users\\Public\\text.zlf'", output, document);
    ASSERT_EQ(status, 0) << text;
    std::vector<uint8_t> form;
    {
        std::ifstream in(file, std::ios::binary);
        form.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    constexpr size_t kHeader = 224;
    ASSERT_GT(form.size(), kHeader);
    const pclxl::Stream page = pclxl::DecodeFragment(std::vector<uint8_t>(form.begin() + kHeader, form.end()));
    ASSERT_TRUE(page.ok()) << page.errors.front();
    std::vector<size_t> downloads, removals;  // offsets of the operators in the file
    for (const pclxl::Operation& op : page.operations) {
        if (op.Name() == "BeginFontHeader") downloads.push_back(kHeader + op.offset);
        if (op.Name() == "RemoveFont") removals.push_back(kHeader + op.offset);
    }
    ASSERT_EQ(downloads.size(), 2u);
    ASSERT_EQ(removals.size(), 2u);
    ASSERT_EQ(removals.back(), form.size() - 1) << "the removals end the page";

    // Every cut, through the check the command and the driver make of a form's bytes.
    std::string reason;
    ASSERT_EQ(Frm_CheckFormFile(form.data(), form.size(), reason), FormFileCheck::Sound) << reason;
    std::vector<size_t> passed;
    for (size_t size = downloads.front() + 1; size < form.size(); ++size)
        if (Frm_CheckFormFile(form.data(), size, reason) != FormFileCheck::Damaged) passed.push_back(size);
    EXPECT_EQ(passed, std::vector<size_t>{}) << "cut lengths taken for a whole form";

    // Each cut right after a whole operator (one without data), through the command's check of the
    // registered form's file.
    auto write = [&](size_t size) {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(form.data()), static_cast<std::streamsize>(size));
    };
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
    std::string error;
    for (const pclxl::Operation& op : page.operations) {
        const size_t size = kHeader + op.offset + 1;
        if (op.hasData || size <= downloads.front() || size == form.size()) continue;
        write(size);
        EXPECT_FALSE(qelprint::CheckRegisteredForm(u"norvik 8840", 1, error)) << "cut after " << op.Describe();
        EXPECT_NE(error.find("form 1's file C:\\Users\\Public\\text.zlf is damaged ("), std::string::npos) << error;
    }

    // Cut between the two removals, a job over it is refused naming the font left downloaded.
    write(removals.front() + 1);
    std::filesystem::remove(output);
    std::tie(status, text) = Run("--form 1", output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("is damaged (the page data ends at byte " + std::to_string(removals.front() + 1) +
                        " before it removes the font "),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(output));
}

// The user's form values of the command's printer ("FormCount", "Form<n>", "FormLastAccessed",
// "FormInitialDir") with their types and bytes, read from the sandbox `root`.
std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>> FormValues(const std::string& root)
{
    std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>> values;
    EXPECT_TRUE(platform::SetSandboxRoot(root));
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VARDEN TESSORA\\VARDEN TESSORA norvik PCL XL\\norvik 8840", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256] = {};
        DWORD nameLength = 256, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        const std::u16string text(name, nameLength);
        std::vector<BYTE> data(size);
        if (text.rfind(u"Form", 0) == 0 &&
            RegQueryValueExW(key, text.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
            values[text] = {type, data};
    }
    RegCloseKey(key);
    return values;
}

// A document whose second page holds a statement the format does not have (line 9), written into
// `folder`; its path.
std::string FaultyDocument(const std::string& folder)
{
    const std::string faulty = folder + "/faulty.qdoc";
    std::ofstream(faulty) << "qdoc 1\ndocument \"Faulty\"\npage 612 792\n  move 72 72\n  line 300 300\n"
                          << "  stroke #000000 2\nend\npage 612 792\n  scribble 1 2\nend\n";
    return faulty;
}

// A document of two plain pages, which prints in a fraction of the sample's time.
std::string TwoPageDocument(const std::string& folder)
{
    const std::string path = folder + "/two.qdoc";
    std::ofstream(path) << "qdoc 1\ndocument \"Two\"\npage 612 792\n  move 72 72\n  line 300 300\n"
                        << "  stroke #000000 2\nend\npage 612 792\n  move 72 300\n  line 300 72\n"
                        << "  stroke #000000 2\nend\n";
    return path;
}

// A recording prints nothing, so it leaves the output file alone, whether it records the form or is
// refused: it neither creates, empties nor deletes it.
TEST_F(SpoolCommandTest, ARecordingLeavesTheOutputFileAlone)
{
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"C:\\Users\\Public\\logo3.zlf", 0}, {"C:\\Forms\\y.zlf", 1},  // a folder the sandbox does not have
    };
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "keep.prn";
    const std::filesystem::path absent = std::filesystem::path(sandbox_) / "absent.prn";
    ASSERT_EQ(Run("", output, document).first, 0);
    const std::string printed = FileText(output);
    ASSERT_FALSE(printed.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const std::filesystem::path& file : {output, absent}) {
            const auto [status, text] = Run(std::string("--create-form '") + c.path + "'", file, document);
            EXPECT_EQ(status, c.status) << text;
        }
        EXPECT_EQ(FileText(output), printed);
        EXPECT_FALSE(std::filesystem::exists(absent));
    }
}

// A print that fails leaves the output file as it was, also when it is refused before its job
// starts (a form, the credentials, the per-page list, a setting, an option's value, the document),
// whichever check refused it: the file the person named keeps its bytes, its mode and its other
// names, and nothing is left beside it. A mistake in the command line ends with 2, a print that
// could not be made with 1. The document given as its own output is never removed.
TEST_F(SpoolCommandTest, APrintRefusedBeforeItsJobLeavesTheOutputFileAsItWas)
{
    const std::filesystem::path pageList = std::filesystem::path(sandbox_) / "no-pages.txt";
    std::ofstream(pageList) << "0 duplex=on\n";
    const std::filesystem::path broken = std::filesystem::path(sandbox_) / "broken.qdoc";
    std::ofstream(broken) << "not a document\n";
    const std::filesystem::path password = std::filesystem::path(sandbox_) / "refused-password.txt";
    std::ofstream(password) << "9753\n";
    struct Case {
        std::string options;
        std::string document;
        int status;
        std::string told;
    };
    const std::string document = TwoPageDocument(sandbox_);
    const Case cases[] = {
        {"--form 7", document, 1, "no form 7 is registered"},
        {"--user bob < " + password.string(), document, 1, "the printer takes no registered user"},
        {"--secure-print 1234 < /dev/null", document, 2, "--secure-print needs its password"},
        {"--page-settings " + pageList.string(), document, 2, "expected a page list"},
        {"-o nDuplex=5", document, 2, "setting nDuplex takes"},
        {"-o nBogus=1", document, 2, "unknown setting 'nBogus'"},
        {"--paper B9x", document, 2, "unknown paper 'B9x'"},
        {"--copies 0", document, 2, "--copies needs a number from 1 to 9999, not '0'"},
        {"--copies 10000", document, 2, "--copies needs a number from 1 to 9999, not '10000'"},
        {"--form 0", document, 2, "--form takes the number of a registered form, from 1"},
        {"--watermark ''", document, 2, "--watermark needs a text to print"},
        {"--nup 3", document, 2, "--nup takes 1, 2, 4, 6, 9 or 16 pages per sheet, not 3"},
        {"--poster 1", document, 2, "--poster takes 2, 3 or 4 sheets a side, not 1"},
        {"--bogus", document, 2, "unknown option '--bogus'"},
        {"", broken.string(), 1, "broken.qdoc:1: expected"},
        {"", sandbox_ + "/no-such.qdoc", 1, "no-such.qdoc: cannot read: No such file or directory"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
    const std::filesystem::path otherName = std::filesystem::path(sandbox_) / "refused-other-name.prn";
    ASSERT_EQ(Run("", output, document).first, 0);
    const std::string earlier = FileText(output);
    std::filesystem::permissions(output, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_hard_link(output, otherName);
    const auto folder = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox_))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> files = folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Run(c.options, output, c.document);
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_TRUE(FileText(output) == earlier) << "the earlier job was changed";
        EXPECT_EQ(std::filesystem::status(output).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_TRUE(std::filesystem::equivalent(output, otherName));
        EXPECT_EQ(folder(), files);
        // Given as the output, the document stays.
        const std::string before = FileText(c.document);
        EXPECT_NE(Run(c.options, c.document, c.document).first, 0);
        EXPECT_EQ(FileText(c.document), before);
    }
}

// A print refused for its document (not one, or not there) frees what it loaded for the options
// before it: the system's leak checker, preloaded into the command, finds nothing left. Builds with
// a sanitizer of their own, and machines without the checker, cannot run it this way.
TEST_F(SpoolCommandTest, APrintRefusedForItsDocumentLeavesNothingAllocated)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__i386__)
    GTEST_SKIP() << "the preloaded leak checker needs a 64-bit build without a sanitizer";
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the preloaded leak checker needs a build without a sanitizer";
#endif
#endif
    const char* const checker = "/usr/lib/x86_64-linux-gnu/liblsan.so.0";
    if (!std::filesystem::exists(checker)) GTEST_SKIP() << checker << " is not installed";
    const std::filesystem::path broken = std::filesystem::path(sandbox_) / "broken.qdoc";
    std::ofstream(broken) << "not a document\n";
    const struct {
        std::string document;
        const char* told;
    } cases[] = {
        {broken.string(), "broken.qdoc:1: expected"},
        {sandbox_ + "/no-such.qdoc", "no-such.qdoc: cannot read"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
    ASSERT_EQ(Run("", output).first, 0);  // the printer installed
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const std::string command = "LD_PRELOAD=" + std::string(checker) + " LSAN_OPTIONS=exitcode=23 " +
                                    std::string(QELMAR_QELPRINT) + " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + output.string() + " " +
                                    c.document + " 2>&1";
        const auto [status, text] = testing_support::CommandOutput(command);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_EQ(text.find("LeakSanitizer"), std::string::npos) << text;
    }
#endif
}

// A form job that is refused, by the file dialog, by the folder or by a fault in the document after
// the driver registered the form, says "nothing was stored" and leaves the user's form values,
// the files and the form it would have replaced as they were.
TEST_F(SpoolCommandTest, ARefusedFormLeavesTheUsersFormsAsTheyWere)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path drive = sandbox_ + "/command/drive_c";
    ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output).first, 0);
    std::filesystem::create_directories(drive / "Forms");
    const std::string faulty = FaultyDocument(sandbox_);
    struct Case {
        const char* path;
        std::string document;
        const char* why;
    };
    const Case cases[] = {
        {"C:\\NoSuchFolder\\x.zlf", QELMAR_SAMPLE_DOCUMENT, "Path does not exist"},
        {"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\x.zlf", QELMAR_SAMPLE_DOCUMENT, "access denied"},
        {"C:\\Forms\\new.zlf", faulty, "faulty.qdoc:9: "},
        {"C:\\Users\\Public\\logo.zlf", faulty, "faulty.qdoc:9: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto values = FormValues(sandbox_ + "/command");
        ASSERT_EQ(values.count(u"FormLastAccessed"), 1u);
        ASSERT_EQ(values.count(u"FormInitialDir"), 1u);
        const std::vector<std::string> files = DriveFiles(drive);
        const std::string logo = FileText(drive / "Users/Public/logo.zlf");
        const auto [status, text] = Run(std::string("--create-form '") + c.path + "'", output, c.document);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find(std::string("the form was not recorded into ") + c.path + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find("nothing was stored"), std::string::npos) << text;
        EXPECT_TRUE(FormValues(sandbox_ + "/command") == values);
        EXPECT_EQ(DriveFiles(drive), files);
        EXPECT_EQ(FileText(drive / "Users/Public/logo.zlf"), logo);
    }
}

// A recording asked to write over a file of that name (its file dialog asks whether to replace it)
// replaces a form file, and refuses a file of another kind, such as exported settings, which keeps
// its bytes while nothing is stored.
TEST_F(SpoolCommandTest, ARecordingReplacesAFormFileAndNoFileOfAnotherKind)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path folder = sandbox_ + "/command/drive_c/Users/Public";
    ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\logo.zlf'", output).first, 0);
    std::ofstream(folder / "a3land.txt") << "[Easy Set]\r\nName=a3land\r\nPaper=A3\r\nOrientation=Landscape\r\n";
    std::filesystem::copy_file(folder / "logo.zlf", folder / "older.zlf");
    struct Case {
        const char* file;
        int status;
        const char* told;
    };
    const Case cases[] = {
        {"a3land.txt", 1,
         "the form was not recorded into C:\\Users\\Public\\a3land.txt: C:\\Users\\Public\\a3land.txt is a file of "
         "another kind, which a form never replaces"},
        {"older.zlf", 0, "recorded form 2 of norvik 8840"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string before = FileText(folder / c.file);
        const auto values = FormValues(sandbox_ + "/command");
        const auto [status, text] =
            Run(std::string("--create-form 'C:\\Users\\Public\\") + c.file + "'", output, TwoPageDocument(sandbox_));
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        if (c.status == 0) {
            EXPECT_NE(FileText(folder / c.file), before);
            EXPECT_EQ(FormNameIn(folder / c.file), "older");
        } else {
            EXPECT_EQ(FileText(folder / c.file), before);
            EXPECT_TRUE(FormValues(sandbox_ + "/command") == values);
        }
    }
}

// A form file named without an extension gets the one the file dialog adds ("ZLF"): the command
// reports, registers and prints the file the driver recorded into, and a job that fails takes that
// file and its registration back.
TEST_F(SpoolCommandTest, AFormNamedWithoutAnExtensionIsTheFileTheDialogGave)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "form.prn";
    const std::filesystem::path drive = sandbox_ + "/command/drive_c";
    ASSERT_EQ(Run("", output).first, 0);  // installs the printer and its sandbox
    const std::vector<std::string> files = DriveFiles(drive / "Users");
    auto [status, text] = Run("--create-form 'C:\\Users\\Public\\noext'", output, FaultyDocument(sandbox_));
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("the form was not recorded into C:\\Users\\Public\\noext.ZLF: "), std::string::npos) << text;
    EXPECT_NE(text.find("nothing was stored"), std::string::npos) << text;
    EXPECT_EQ(DriveFiles(drive / "Users"), files);
    std::tie(status, text) = Run("--form 1", output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("no form 1 is registered"), std::string::npos) << text;

    std::tie(status, text) = Run("--create-form 'C:\\Users\\Public\\noext'", output);
    ASSERT_EQ(status, 0) << text;
    const std::filesystem::path file = drive / "Users/Public/noext.ZLF";
    ASSERT_TRUE(std::filesystem::exists(file)) << text;
    EXPECT_NE(text.find("recorded form 1 of norvik 8840"), std::string::npos) << text;
    EXPECT_NE(text.find("C:\\Users\\Public\\noext.ZLF, " + std::to_string(std::filesystem::file_size(file)) + " bytes"),
              std::string::npos)
        << text;
    EXPECT_GT(std::filesystem::file_size(file), 224u);
    EXPECT_EQ(FormNameIn(file), "noext");
    std::tie(status, text) = Run("--form 1", output);
    ASSERT_EQ(status, 0) << text;
    const pclxl::Stream stream = ReadJob(output);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(CountOperations(stream, "ExecStream"), size_t(PagesOf(QELMAR_SAMPLE_DOCUMENT)));
}

// The settings the options build pass the printer's constraint rules as the printing preferences'
// OK does: a combination the rules forbid is changed before the job is written, and each change is
// told on one line of standard error with the setting's name on the sheet, its "-o" key and the
// reason of the rule that changed it. A setting the printer cannot take at all (an option a person
// could not pick on the sheet) is put back as well.
TEST_F(SpoolCommandTest, ConflictingOptionsPassThePrinterRulesBeforeTheJob)
{
    struct Case {
        const char* options;
        bool saddleStitcher;  // the printer has the saddle stitcher installed
        const char* pjlLine;  // a line the job's header holds ("" none checked)
        size_t sheets;
        std::vector<const char*> told;  // the lines told after "qelprint: the printer's rules " (none: no change)
    };
    const size_t pages = PagesOf(QELMAR_SAMPLE_DOCUMENT);
    const Case cases[] = {
        // Poster pages print one side only.
        {"--poster 2 --duplex long",
         false,
         "@PJL SET DUPLEX=OFF\r\n",
         4 * pages,
         {"changed Print Type (-o nDuplex) from \"2-Sided\" to \"1-Sided\": 2-sided printing is turned off: poster "
          "pages are printed on one side only.\n"}},
        // The inserter covers are fed from the post inserter, which the printer does not have: each
        // cover is told with that reason, also when both are given.
        {"-o CoverMFP.bPIFCover=1",
         false,
         "@PJL SET INSERTERFRONT=OFF\r\n",
         pages,
         {"changed Inserter Front Cover (-o CoverMFP.bPIFCover) from 1 to 0: Inserter covers need the post inserter, "
          "which is not installed.\n"}},
        {"-o CoverMFP.bPIBCover=1",
         false,
         "@PJL SET INSERTERBACK=OFF\r\n",
         pages,
         {"changed Inserter Back Cover (-o CoverMFP.bPIBCover) from 1 to 0: Inserter covers need the post inserter, "
          "which is not installed.\n"}},
        {"-o CoverMFP.bPIFCover=1 -o CoverMFP.bPIBCover=1",
         false,
         "@PJL SET INSERTERBACK=OFF\r\n",
         pages,
         {"changed Inserter Front Cover (-o CoverMFP.bPIFCover) from 1 to 0: Inserter covers need the post inserter, "
          "which is not installed.\n",
          "changed Inserter Back Cover (-o CoverMFP.bPIBCover) from 1 to 0: Inserter covers need the post inserter, "
          "which is not installed.\n"}},
        // Envelopes are not stapled.
        {"-o nMediaType=275 -o bStaple=1",
         false,
         "@PJL SET STAPLE=OFF\r\n",
         pages,
         {"changed Staple (-o bStaple) from 1 to 0: Stapling is turned off: this media or paper size cannot be "
          "stapled.\n"}},
        // A booklet needs the saddle stitcher, with or without reduction.
        {"--booklet",
         false,
         "@PJL SET LAYOUT=NORMAL\r\n",
         pages,
         {"changed Print Type (-o nDuplex) from \"Booklet\" to \"1-Sided\": Booklet printing needs the saddle "
          "stitcher, which is not installed: install it in the printer properties (Configure page, Device Options, "
          "Saddle Stitcher).\n"}},
        {"-o nDuplex=4",
         false,
         "@PJL SET LAYOUT=NORMAL\r\n",
         pages,
         {"changed Print Type (-o nDuplex) from \"Booklet (Without Reduction)\" to \"1-Sided\": Booklet printing "
          "needs the saddle stitcher, which is not installed: install it in the printer properties (Configure page, "
          "Device Options, Saddle Stitcher).\n"}},
        // A staple position the binding edge does not take moves to the one it takes: the automatic
        // binding edge of a portrait A4 sheet is the left one, which takes no staple at the top right.
        {"-o bStaple=1 -o nStapleMode=4",
         false,
         "@PJL SET STAPLE=LEFTTOP1\r\n",
         pages,
         {"changed Staple (-o nStapleMode) from \"1 Staple (Top Right)\" to \"1 Staple (Top Left)\": the staple "
          "position follows the binding edge, Left (-o nBinding=14 \"Auto\", --orientation portrait, --paper A4)\n"}},
        // Two pages combined turn a portrait page onto a landscape sheet, along which the repeat
        // runs left or right, whatever the binding edge.
        {"-o bLayout=1 -o nLayoutMode=5 -o nBinding=17",
         false,
         "@PJL SET LAYOUT=REPEAT2RIGHT\r\n",
         pages,
         {"changed Combine Two Pages (-o nLayoutMode) from \"Repeat Combination (Down)\" to \"Repeat Combination "
          "(Right)\": the repeat direction follows the printed sheet, which is Landscape (--orientation portrait, -o "
          "bLayout=1)\n"}},
        // Settings that go together are left as they are; a setting the options left alone follows
        // the given ones unannounced (four pages a sheet take the page order of four).
        {"--duplex long", false, "@PJL SET DUPLEX=ON\r\n", pages, {}},
        {"--nup 4", false, "", (pages + 3) / 4, {}},
        // Booklet pages are imposed two to a sheet, never together with N-up.
        {"--nup 4 --booklet",
         true,
         "@PJL SET LAYOUT=BOOKLET\r\n",
         pages,
         {"changed Pages per Sheet (-o bNup) from 1 to 0: N-up is turned off: booklet printing places two pages on "
          "each side itself.\n"}},
        {"--booklet", true, "@PJL SET LAYOUT=BOOKLET\r\n", pages, {}},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "rules.prn";
    // The printer is installed with the model's default settings, which an unavailable choice
    // falls back to (a booklet becomes 1-sided).
    ASSERT_EQ(Run("", output).first, 0);
    bool saddleStitcher = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.saddleStitcher != saddleStitcher) {
            InstallSaddleStitcher(c.saddleStitcher);
            saddleStitcher = c.saddleStitcher;
        }
        const auto [status, text] = Run(c.options, output);
        ASSERT_EQ(status, 0) << text;
        const std::string job = FileText(output);
        if (*c.pjlLine) {
            EXPECT_NE(job.find(c.pjlLine), std::string::npos);
        }
        const pclxl::Stream stream = ReadJob(output);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(CountOperations(stream, "BeginPage"), c.sheets);
        size_t told = 0;
        for (size_t at = text.find("the printer's rules changed"); at != std::string::npos;
             at = text.find("the printer's rules changed", at + 1))
            ++told;
        EXPECT_EQ(told, c.told.size()) << text;
        for (const char* line : c.told)
            EXPECT_NE(text.find(std::string("qelprint: the printer's rules ") + line), std::string::npos) << text;
    }
}

// The finisher staples none of the small papers: the rule holds for each paper it names, whatever
// media the trays hold, and a paper it does not name is stapled.
TEST_F(SpoolCommandTest, SmallPapersAreNotStapled)
{
    struct Case {
        const char* paper;
        const char* staple;
    };
    const Case cases[] = {
        {"EnvelopeC5", "OFF"}, {"EnvelopeDL", "OFF"},  {"Envelope10", "OFF"}, {"EnvelopeMonarch", "OFF"},
        {"A6", "OFF"},         {"JpnPostcard", "OFF"}, {"A4", "LEFTTOP1"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "staple.prn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        const auto [status, text] = Run(std::string("--paper ") + c.paper + " -o bStaple=1", output);
        ASSERT_EQ(status, 0) << text;
        const std::string job = FileText(output);
        EXPECT_NE(job.find(std::string("@PJL SET STAPLE=") + c.staple + "\r\n"), std::string::npos);
        EXPECT_EQ(text.find("changed Staple (-o bStaple) from 1 to 0: Stapling is turned off: this media or paper "
                            "size cannot be stapled.") != std::string::npos,
                  std::string(c.staple) == "OFF")
            << text;
    }
}

// A tray of the paper feed units prints only with the unit that holds it installed: trays 3 and 4
// with a feed unit (ZE-942), trays 5 and 6 with a second one; otherwise the rules take the tray
// back and say which unit it needs.
TEST_F(SpoolCommandTest, FeedUnitTraysPrintOnlyWithTheirUnitInstalled)
{
    // The Configure page's device option 2 (Paper Feed Unit) and its values: 0 none, 1 the large
    // capacity tray, 2 one feed unit, 3 one feed unit and the large capacity tray, 4 two feed units.
    const struct {
        int unit;
        int tray;
        const char* device;
        bool kept;
    } cases[] = {
        {0, 259, "TRAY3", false}, {0, 261, "TRAY5", false}, {0, 262, "TRAY6", false}, {2, 259, "TRAY3", true},
        {2, 260, "TRAY4", true},  {2, 261, "TRAY5", false}, {3, 262, "TRAY6", false}, {1, 260, "TRAY4", false},
        {1, 261, "TRAY5", false}, {4, 261, "TRAY5", true},  {4, 262, "TRAY6", true},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "tray.prn";
    ASSERT_EQ(Run("", output).first, 0);  // installs the printer
    int unit = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " with feed unit value " + std::to_string(c.unit));
        if (c.unit != unit) {
            ChangePrinterProperties("page 1\nselect 1078 1\nselect 1081 " + std::to_string(c.unit) + "\n");
            unit = c.unit;
        }
        const auto [status, text] = Run("-o nDefaultSource=" + std::to_string(c.tray), output);
        ASSERT_EQ(status, 0) << text;
        const std::string job = FileText(output);
        EXPECT_EQ(job.find(std::string("@PJL SET MEDIASOURCE=") + c.device + "\r\n") != std::string::npos, c.kept);
        // Trays 5 and 6 with one feed unit installed need the second.
        const bool second = c.tray >= 261 && (c.unit == 2 || c.unit == 3);
        EXPECT_EQ(text.find("This tray needs the paper feed unit, which is not installed.") != std::string::npos,
                  !c.kept && !second)
            << text;
        EXPECT_EQ(text.find("This tray needs the second paper feed unit, which is not installed") != std::string::npos,
                  !c.kept && second)
            << text;
    }
}

// The watermark text given is printed on every page, whatever watermark the sandbox's first print
// gave: no text is refused for not being an item of the printer's watermark list.
TEST_F(SpoolCommandTest, TheWatermarkTextGivenIsPrintedOnEveryPage)
{
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "watermark.prn";
    // The first print installs the printer.
    for (const std::string text : {"HELLO", "WORLD", "Draft copy"}) {
        SCOPED_TRACE(text);
        const auto [status, told] = Run("--watermark '" + text + "'", output, document);
        ASSERT_EQ(status, 0) << told;
        EXPECT_EQ(told.find("the printer's rules changed"), std::string::npos) << told;
        const pclxl::Stream stream = ReadJob(output);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        size_t stamps = 0;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() != "Text") continue;
            std::string shown;
            for (double c : op.Find("TextData")->value.elements) shown += static_cast<char>(c);
            stamps += shown == text ? 1 : 0;
        }
        EXPECT_EQ(stamps, 2u);
    }
}

// The output method the options give is the job's own (secure print, box, proof and hold are all in
// the model's list), whatever the sandbox's earlier prints gave, and it is told as no change. A
// print that gives none, and the printing preferences, take the method the person accepted in the
// preferences (the plain print until one is); a cancelled sheet keeps it.
TEST_F(SpoolCommandTest, TheOutputMethodGivenIsTheJobsOwn)
{
    struct Step {
        const char* sheet;              // the options of the preferences opened first (null: none)...
        const char* script;             // ...and the steps played on them
        const char* options;            // the print
        std::vector<std::string> hold;  // the job header's HOLD and HOLDTYPE lines
    };
    const std::vector<std::string> plain = {"@PJL SET HOLD=OFF"};
    const std::vector<std::string> proof = {"@PJL SET HOLD=PROOF"};
    const Step steps[] = {
        // A secure print is never held by an empty password: its ID is given, its password read.
        {nullptr,
         nullptr,
         "-o nOutputMethod=3 --secure-print 1234",
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE"}},
        // A box job names its box.
        {nullptr,
         nullptr,
         "-o nOutputMethod=7 -o szBoxNumber=12 -o szBoxFileName=doc",
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=BOX"}},
        {nullptr,
         nullptr,
         "-o nOutputMethod=8 -o szBoxNumber=12 -o szBoxFileName=doc",
         {"@PJL SET HOLD=ON", "@PJL SET HOLDTYPE=BOX"}},
        {nullptr, nullptr, "-o nOutputMethod=10", proof},
        {nullptr, nullptr, "-o nOutputMethod=13", {"@PJL SET HOLD=ON"}},
        {nullptr, nullptr, "--copies 2", plain},
        // The preferences show the plain print the person never changed: accepted, it prints plain.
        {"", "ok\n", "", plain},
        {"-o nOutputMethod=10", "ok\n", "", proof},
        {nullptr,
         nullptr,
         "-o nOutputMethod=3 --secure-print 1234",
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE"}},
        {nullptr, nullptr, "--copies 2", proof},
        {"-o nOutputMethod=7", "cancel\n", "--copies 2", proof},
    };
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "method.prn";
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "method.txt";
    const std::filesystem::path password = std::filesystem::path(sandbox_) / "method-password.txt";
    std::ofstream(password) << "9753\n";
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.sheet ? step.sheet + std::string(" --preferences, then ") : "") + step.options);
        if (step.sheet) {
            std::ofstream(script) << step.script;
            const auto [status, told] = Run(std::string(step.sheet) + " --preferences --script " + script.string() +
                                                " --png-dir " + sandbox_ + "/method",
                                            output);
            ASSERT_EQ(status, 0) << told;
        }
        const auto [status, told] = Run(std::string(step.options) + " < " + password.string(), output, document);
        ASSERT_EQ(status, 0) << told;
        EXPECT_EQ(told.find("the printer's rules changed"), std::string::npos) << told;
        std::istringstream job{FileText(output)};
        std::vector<std::string> hold;
        for (std::string line; std::getline(job, line) && line.rfind("@PJL ENTER", 0) != 0;)
            if (line.rfind("@PJL SET HOLD=", 0) == 0 || line.rfind("@PJL SET HOLDTYPE=", 0) == 0)
                hold.push_back(line.substr(0, line.size() - 1));
        EXPECT_EQ(hold, step.hold);
    }
}

// A print starts from the settings last accepted in the printing preferences, and every option
// given changes that job alone, also to the option's default value: a paper in any letter case,
// one page a sheet, one copy, portrait, one-sided. What no option gives stays as accepted (the
// staple, the covers), the per-page list reaches the job, and a later print without options has
// the accepted settings again.
TEST_F(SpoolCommandTest, OptionsGivenChangeTheAcceptedPreferencesForTheirJobAlone)
{
    struct Step {
        const char* sheet;                 // the options of the preferences accepted first (null: none)
        const char* script;                // the steps played on them before OK
        std::string options;               // the print
        std::vector<std::string> lines;    // lines of the job's header
        std::vector<std::string> missing;  // beginnings of lines the header lacks
        double copies;                     // the copies each sheet is printed
        size_t tabSheets;                  // sheets on tab paper
    };
    const std::filesystem::path pageList = std::filesystem::path(sandbox_) / "pages.txt";
    std::ofstream(pageList) << "1 tab=1 text=\"Chapter 1\" sheet=before\n";
    const std::string ok = "ok\n";
    const Step steps[] = {
        // A3 chosen on the sheet's paper page.
        {"", "page 2\nselect 1000 0\nok\n", "", {"@PJL SET PAPER=A3"}, {}, 1, 0},
        {nullptr, nullptr, "--paper A4", {"@PJL SET PAPER=A4"}, {}, 1, 0},
        {nullptr, nullptr, "--paper a4", {"@PJL SET PAPER=A4"}, {}, 1, 0},
        {nullptr, nullptr, "", {"@PJL SET PAPER=A3"}, {"@PJL SET PERPAGESET"}, 1, 0},
        {nullptr,
         nullptr,
         "--page-settings " + pageList.string(),
         {"@PJL SET PAPER=A3", "@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,"},
         {},
         1,
         1},
        // The preferences opened with an option at its default value start from it.
        {"--paper A4", ok.c_str(), "", {"@PJL SET PAPER=A4"}, {}, 1, 0},
        {"--paper Letter --orientation landscape --copies 16 --nup 4 -o bStaple=1 -o bFrontCover=1 -o bBackCover=1",
         ok.c_str(),
         "",
         {"@PJL SET PAPER=LETTER", "@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET NUP=4", "@PJL SET FRONTCOVER=BLANK",
          "@PJL SET BACKCOVER=BLANK"},
         {"@PJL SET STAPLE=OFF"},
         16,
         0},
        {nullptr,
         nullptr,
         "--paper A4 --orientation portrait --copies 1 --nup 1 --duplex off",
         {"@PJL SET PAPER=A4", "@PJL SET ORIENTATION=PORTRAIT", "@PJL SET DUPLEX=OFF", "@PJL SET FRONTCOVER=BLANK",
          "@PJL SET BACKCOVER=BLANK"},
         {"@PJL SET NUP=", "@PJL SET STAPLE=OFF"},
         1,
         0},
        {nullptr,
         nullptr,
         "",
         {"@PJL SET PAPER=LETTER", "@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET NUP=4"},
         {"@PJL SET STAPLE=OFF"},
         16,
         0},
        // One option keeps every other setting accepted.
        {"--orientation landscape --nup 4 --duplex long --copies 1 -o bStaple=1",
         ok.c_str(),
         "--copies 5",
         {"@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET NUP=4", "@PJL SET DUPLEX=ON"},
         {"@PJL SET STAPLE=OFF"},
         5,
         0},
    };
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "layered.prn";
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "layered.txt";
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.sheet ? step.sheet + std::string(" --preferences, then ") : "") + step.options);
        if (step.sheet) {
            std::ofstream(script) << step.script;
            const auto [status, told] = Run(std::string(step.sheet) + " --preferences --script " + script.string() +
                                                " --png-dir " + sandbox_ + "/layered",
                                            output);
            ASSERT_EQ(status, 0) << told;
            ASSERT_NE(told.find(": accepted"), std::string::npos) << told;
        }
        const auto [status, told] = Run(step.options, output, document);
        ASSERT_EQ(status, 0) << told;
        EXPECT_NE(told.find("with the settings accepted in the printing preferences"), std::string::npos) << told;
        const std::string job = FileText(output);
        const std::string header = job.substr(0, job.find("@PJL ENTER"));
        for (const std::string& line : step.lines) EXPECT_NE(header.find(line), std::string::npos) << line;
        for (const std::string& line : step.missing) EXPECT_EQ(header.find(line), std::string::npos) << line;
        const pclxl::Stream stream = ReadJob(output);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        size_t tabSheets = 0;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "BeginPage" && op.Find("CustomMediaSize")) ++tabSheets;
            if (op.Name() == "EndPage") {
                EXPECT_EQ(op.Number("PageCopies"), step.copies);
            }
        }
        EXPECT_EQ(tabSheets, step.tabSheets);
    }
}

// The printer is installed with the model's factory settings, whatever the sandbox's first print
// asks for: the preferences open on them and their Easy Set Factory Defaults gives them, so a
// one-off N-up, two-sided or booklet job reaches no later job through the preferences' OK.
TEST_F(SpoolCommandTest, AFirstPrintsOptionsReachNoLaterJobThroughThePreferences)
{
    struct Case {
        const char* model;
        const char* first;       // the sandbox's first print
        const char* properties;  // the printer properties' script after it; null: none
        const char* sheet;       // the preferences' script, then a print with no options
    };
    const char* const paperOnly = "page 2\nselect 1000 1\nok\n";
    const Case cases[] = {
        {"8840", "--nup 4", nullptr, paperOnly},
        {"8840", "--nup 2 --duplex long", nullptr, "page 2\nselect 1132 0\nok\n"},
        // The saddle stitcher, installed afterwards, lets the sheet keep a booklet it is given.
        {"8840P", "--booklet", "page 1\nselect 1078 6\nselect 1081 1\nok\n", paperOnly},
    };
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "later.prn";
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "later.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.first);
        std::filesystem::remove_all(std::filesystem::path(sandbox_) / "command");
        const std::string model = std::string("--model ") + c.model + " ";
        ASSERT_EQ(Run(model + c.first, output, document).first, 0);
        for (const auto& [sheet, text] :
             {std::pair{"--printer-properties", c.properties}, {"--preferences", c.sheet}}) {
            if (!text) continue;
            std::ofstream(script) << text;
            const auto [status, told] =
                Run(model + sheet + " --script " + script.string() + " --png-dir " + sandbox_ + "/later", output);
            ASSERT_EQ(status, 0) << told;
            ASSERT_NE(told.find(": accepted"), std::string::npos) << told;
        }
        const auto [status, told] = Run(model, output, document);
        ASSERT_EQ(status, 0) << told;
        const std::string job = FileText(output);
        EXPECT_EQ(job.find("@PJL SET NUP="), std::string::npos);
        EXPECT_NE(job.find("@PJL SET DUPLEX=OFF\r\n"), std::string::npos);
        EXPECT_NE(job.find("@PJL SET LAYOUT=NORMAL\r\n"), std::string::npos);
        EXPECT_EQ(CountOperations(ReadJob(output), "BeginPage"), 2u);
    }
}

// A print, the printing preferences and --list-settings start from the same settings: those last
// accepted in the preferences, else the printer's default settings (here as a settings-file import
// of the driver stores them: landscape, brightness 5), else the description data's; the options
// given go over them. The preferences opened with an option keep the rest of where they start.
TEST_F(SpoolCommandTest, APrintTheSheetsAndTheListStartFromTheSameSettings)
{
    const std::string document = TwoPageDocument(sandbox_);
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "start.prn";
    ASSERT_EQ(Run("", output, document).first, 0);
    {
        // The import, as a deployment tool runs it, on the command's sandbox.
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
        platform::MountDirectory(platform::kPrinterDriverDirectory, testing_support::DriverDirectory());
        HMODULE library = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
        ASSERT_NE(library, nullptr);
        using SprinstProc = int (*)(LPCSTR, LPCSTR);
        auto bind = [&](const char* name) { return reinterpret_cast<SprinstProc>(GetProcAddress(library, name)); };
        ASSERT_EQ(bind("SPRINST_SettingExport")("norvik 8840", "C:\\defaults.xsf"), 0);
        const std::string file = sandbox_ + "/command/drive_c/defaults.xsf";
        std::string text = FileText(file);
        for (const auto& [from, to] : {std::pair{"nOrientation=1\r\n", "nOrientation=2\r\n"},
                                       std::pair{"nMonoBrightness=0\r\n", "nMonoBrightness=5\r\n"}}) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, std::strlen(from), to);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        ASSERT_EQ(bind("SPRINST_SettingImport")("norvik 8840", "C:\\defaults.xsf"), 0);
        FreeLibrary(library);
        platform::UnloadAllModules();
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_));
    }
    struct Step {
        const char* sheet;               // the preferences opened with these options and accepted first (null: none)
        const char* script;              // the steps played on them before OK
        const char* options;             // the print's and the list's
        std::vector<std::string> lines;  // lines of the job's header
        std::map<std::string, std::string> listed;  // values --list-settings gives
    };
    const Step steps[] = {
        // Nothing accepted: the printer's default settings.
        {nullptr,
         nullptr,
         "",
         {"@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET BRIGHTNESS=5", "@PJL SET PAPER=A4"},
         {{"nOrientation", "2"}, {"nMonoBrightness", "5"}, {"nCopies", "1"}}},
        {nullptr,
         nullptr,
         "--paper A3",
         {"@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET PAPER=A3"},
         {{"nOrientation", "2"}, {"nPaperSize", "8"}}},
        // The preferences opened with an option start where a print does.
        {"--copies 2",
         "ok\n",
         "",
         {"@PJL SET ORIENTATION=LANDSCAPE", "@PJL SET BRIGHTNESS=5"},
         {{"nCopies", "2"}, {"nMonoBrightness", "5"}}},
        // A3 accepted, then the preferences opened with three copies keep it.
        {"", "page 2\nselect 1000 0\nok\n", "", {"@PJL SET PAPER=A3"}, {{"nPaperSize", "8"}, {"nCopies", "2"}}},
        {"--copies 3",
         "ok\n",
         "",
         {"@PJL SET PAPER=A3", "@PJL SET ORIENTATION=LANDSCAPE"},
         {{"nPaperSize", "8"}, {"nCopies", "3"}, {"nOrientation", "2"}}},
        {nullptr, nullptr, "--copies 4", {"@PJL SET PAPER=A3"}, {{"nPaperSize", "8"}, {"nCopies", "4"}}},
    };
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "start.txt";
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.sheet ? step.sheet + std::string(" --preferences, then ") : "") + step.options);
        if (step.sheet) {
            std::ofstream(script) << step.script;
            const auto [status, told] = Run(std::string(step.sheet) + " --preferences --script " + script.string() +
                                                " --png-dir " + sandbox_ + "/start",
                                            output);
            ASSERT_EQ(status, 0) << told;
            ASSERT_NE(told.find(": accepted"), std::string::npos) << told;
        }
        const auto [status, told] = Run(step.options, output, document);
        ASSERT_EQ(status, 0) << told;
        const std::string job = FileText(output);
        const std::string header = job.substr(0, job.find("@PJL ENTER"));
        for (const std::string& line : step.lines) EXPECT_NE(header.find(line + "\r\n"), std::string::npos) << line;
        const auto [listStatus, list] = Run(std::string(step.options) + " --list-settings", output, "");
        ASSERT_EQ(listStatus, 0) << list;
        for (const auto& [key, value] : step.listed) {
            const std::regex row("(^|\n)" + key + " [^\n]* " + value + "(\n|$)");
            EXPECT_TRUE(std::regex_search(list, row)) << key << " " << value;
        }
    }
}

// The Copies field of Basics takes a click, a double-click and Ctrl+A as every edit box does: the
// caret goes where the click lands (right of the number: after it), a double-click or Ctrl+A
// selects the number to be typed over; what OK accepts is what --list-settings then gives.
TEST_F(SpoolCommandTest, CopiesTypedAfterAClickADoubleClickOrControlAAreTheCopiesStored)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "copies.prn";
    const struct {
        const char* script;
        const char* copies;  // listed after the step, which starts from the step before
    } steps[] = {
        {"page 2\nclick 1011\nkey ctrl+a\ntype 3\nok\n", "3"},
        {"page 2\nclick 1011\ntype 0\nok\n", "30"},
        {"page 2\ndclick 1011\ntype 7\nok\n", "7"},
        {"page 2\nclick 1011\nkey end\ntype 5\nkey home\ntype 1\nok\n", "175"},
    };
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "copies.txt";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.script);
        std::ofstream(script) << step.script;
        const auto [status, told] =
            Run("--preferences --script " + script.string() + " --png-dir " + sandbox_ + "/copies", output);
        ASSERT_EQ(status, 0) << told;
        ASSERT_NE(told.find(": accepted"), std::string::npos) << told;
        const auto [listStatus, list] = Run("--list-settings", output, "");
        ASSERT_EQ(listStatus, 0) << list;
        EXPECT_TRUE(std::regex_search(list, std::regex(std::string("(^|\n)nCopies [^\n]* ") + step.copies + "(\n|$)")))
            << list.substr(list.find("nCopies"), 80);
    }
}

// A named setting takes what its field holds on the sheet: a switch 0 or 1, a number within the
// range of its edit field or of the description data, one of the ids of its option table, a text
// its dialog field's rule takes. Any other value, the record's own header and checksum, which are
// no settings, and the credentials, which their own options give, are refused before anything is
// printed, with what the setting takes; --list-settings gives the same, and lists no password.
TEST_F(SpoolCommandTest, NamedSettingsTakeOnlyWhatTheirFieldsHold)
{
    static constexpr const char* kStaples =
        "unsigned one of 3 (1 Staple (Top Left)), 4 (1 Staple (Top Right)), 5 (2 Staples (Left)), 6 (2 Staples "
        "(Right)), 7 (2 Staples (Top)), 8 (Center Staple)";
    static constexpr const char* kOutputMethods =
        "unsigned one of 0 (Print), 3 (Secure Print), 7 (Save in User Box), 8 (Save in User Box and Print), 10 (Proof "
        "and Print), 13 (Hold)";
    struct Case {
        const char* options;
        const char* key;
        const char* takes;  // as --list-settings says it ("": not settable; null: not listed)
        const char* refusal;
    };
    const Case cases[] = {
        {"-o bStaple=1 -o nStapleMode=1", "nStapleMode", kStaples,
         "setting nStapleMode takes one of 3 (1 Staple (Top Left)), 4 (1 Staple (Top Right)), 5 (2 Staples (Left)), 6 "
         "(2 Staples (Right)), 7 (2 Staples (Top)), 8 (Center Staple); '1' is refused"},
        {"-o bStaple=1 -o nStapleMode=9", "nStapleMode", kStaples, "; '9' is refused"},
        {"-o bStaple=7", "bStaple", "unsigned 0..1", "setting bStaple takes unsigned 0..1; '7' is refused"},
        {"-o nDuplex=5", "nDuplex",
         "unsigned one of 1 (1-Sided), 2 (2-Sided), 3 (Booklet), 4 (Booklet (Without Reduction))",
         "setting nDuplex takes one of 1 (1-Sided), 2 (2-Sided), 3 (Booklet), 4 (Booklet (Without Reduction)); '5' is "
         "refused"},
        // The output method, the paper and the resolutions take the choices of the model's tables
        // alone: a value outside them is refused before anything prints.
        {"-o nOutputMethod=2", "nOutputMethod", kOutputMethods,
         "setting nOutputMethod takes one of 0 (Print), 3 (Secure Print), 7 (Save in User Box), 8 (Save in User Box "
         "and Print), 10 (Proof and Print), 13 (Hold); '2' is refused"},
        {"-o nOutputMethod=99", "nOutputMethod", kOutputMethods, "; '99' is refused"},
        {"-o nPaperSize=12345", "nPaperSize", "integer one of 8 (A3 (297 x 420 mm)), 9 (A4 (210 x 297 mm)),",
         "setting nPaperSize takes one of 8 (A3 (297 x 420 mm)), 9 (A4 (210 x 297 mm)), "},
        {"-o nResoV=32767", "nResoV", "integer one of 600 (600 dpi), 1200 (1200 dpi)",
         "setting nResoV takes one of 600 (600 dpi), 1200 (1200 dpi); '32767' is refused"},
        {"-o nResoH=1", "nResoH", "integer one of 600 (600 dpi), 1200 (1200 dpi)",
         "setting nResoH takes one of 600 (600 dpi), 1200 (1200 dpi); '1' is refused"},
        {"-o nResoH=0", "nResoH", "integer one of 600 (600 dpi), 1200 (1200 dpi)", "; '0' is refused"},
        {"-o nResoHV=-1", "nResoHV", "integer one of 600 (600 dpi), 1200 (1200 dpi)",
         "setting nResoHV takes one of 600 (600 dpi), 1200 (1200 dpi); '-1' is refused"},
        // The lists a page offers of its own: the numbering's colours black, red and blue, its
        // pages all or the first, the copy-protect pattern's sizes small, normal and large, the
        // custom size's units millimetres and inches.
        {"-o nNumberingColor=3", "nNumberingColor", "unsigned 0..2",
         "setting nNumberingColor takes unsigned 0..2; '3' is refused"},
        {"-o nNumberingColor=-1", "nNumberingColor", "unsigned 0..2", "; '-1' is refused"},
        {"-o nNumberingMode=2", "nNumberingMode", "unsigned 0..1",
         "setting nNumberingMode takes unsigned 0..1; '2' is refused"},
        {"-o nPatternSize=2", "nPatternSize", "unsigned one of 0, 1, 3",
         "setting nPatternSize takes one of 0, 1, 3; '2' is refused"},
        {"-o byUnitInUserDefPaper=2", "byUnitInUserDefPaper", "unsigned 0..1",
         "setting byUnitInUserDefPaper takes unsigned 0..1; '2' is refused"},
        // The header and footer's start number is the numbering's, which the job sets it from.
        {"-o dwHFE_StartNumber=5", "dwHFE_StartNumber", "set from nNumberingStartNum; not settable with -o",
         "setting dwHFE_StartNumber is set from nNumberingStartNum when the job prints; give -o "
         "nNumberingStartNum=N (with -o bNumbering=1) for the start number"},
        {"-o bPassthruOff=4294967296", "bPassthruOff", "unsigned 0..4294967295",
         "setting bPassthruOff takes unsigned 0..4294967295; '4294967296' is refused"},
        {"-o WmkInfo.nAngle=400", "WmkInfo.nAngle", "integer -180..180",
         "setting WmkInfo.nAngle takes integer -180..180; '400' is refused"},
        {"-o nScale=401", "nScale", "integer 25..400", "setting nScale takes integer 25..400; '401' is refused"},
        {"-o dmExtraHeader.dwSize=1", "dmExtraHeader.dwSize", "",
         "setting dmExtraHeader.dwSize is the settings record's own bookkeeping"},
        {"-o dwChecksum=0", "dwChecksum", "", "setting dwChecksum is the settings record's own bookkeeping"},
        // The box is entered in the User Setting dialog's fields, and takes what they take.
        {"-o szBoxNumber=12345678901234567", "szBoxNumber", "text of 1 to 5 characters, digits 0-9 only",
         "the box number '12345678901234567' of -o szBoxNumber cannot be entered: it is too long (17 characters). The "
         "box number field takes 1 to 5 characters, digits 0-9 only"},
        {"-o szBoxFileName=名前名前名前名前名前名前名前名前名前名前名前名前名前名前名前", "szBoxFileName",
         "text of 1 to 30 bytes (an accented letter counts as two, a character of other scripts as three or four)",
         "it is too long (90 bytes). The box file name field takes 1 to 30 bytes"},
        // The credentials are their options' (their passwords read apart), never an assignment's;
        // a password's stored form and its length are not even listed.
        {"-o szDepartmentName=X_Y", "szDepartmentName",
         "the department of Account Track, given with --department NAME; not settable with -o",
         "setting szDepartmentName is the department of Account Track, given with --department NAME and the password "
         "on a line of standard input; it cannot be given with -o"},
        {"-o szUserName=bob", "szUserName", "given with --user NAME; not settable with -o",
         "setting szUserName is the registered user of User Authentication, given with --user NAME"},
        {"-o szSecurePrintId=abc", "szSecurePrintId", "given with --secure-print ID; not settable with -o",
         "setting szSecurePrintId is the secure-print ID, given with --secure-print ID"},
        {"-o abSecurePrintPass=00", "abSecurePrintPass", nullptr,
         "setting abSecurePrintPass is the secure-print password in its stored form, given with --secure-print ID"},
        {"-o nDepartmentPassLen=4", "nDepartmentPassLen", nullptr,
         "setting nDepartmentPassLen is the length of the department's password, given with --department NAME"},
        {"-o szZQUserKey=x", "szZQUserKey", nullptr,
         "setting szZQUserKey holds a password in its stored form; it cannot be given"},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Run(c.options, output);
        EXPECT_EQ(status, 2) << text;
        EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(output));
        const auto [listed, list] = Run("--list-settings", output);
        ASSERT_EQ(listed, 0) << list;
        const size_t line = list.find(std::string(c.key) + " ");
        if (!c.takes) {
            EXPECT_EQ(line, std::string::npos) << list;
            continue;
        }
        ASSERT_NE(line, std::string::npos) << list;
        const std::string row = list.substr(line, list.find('\n', line) - line);
        if (*c.takes) EXPECT_NE(row.find(std::string(" ") + c.takes), std::string::npos) << row;
        else EXPECT_NE(row.find("not settable"), std::string::npos) << row;
    }
    // The ends of a range are taken.
    const auto [status, text] =
        Run("-o WmkInfo.nAngle=-180 -o nScale=25 -o bStaple=1 -o nStapleMode=8 -o "
            "nNumberingColor=2 -o nNumberingMode=1 -o nPatternSize=3 -o bPassthruOff=4294967295",
            output);
    EXPECT_EQ(status, 0) << text;
}

// Every model's own settings lie within what each setting takes, as --list-settings shows them.
TEST_F(SpoolCommandTest, EveryModelsSettingsLieWithinWhatTheyTake)
{
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "unused.prn";
    for (const char* model : {"8840", "8840P", "8471", "8471P"}) {
        SCOPED_TRACE(model);
        const auto [status, list] = Run(std::string("--model ") + model + " --list-settings", output);
        ASSERT_EQ(status, 0) << list;
        std::istringstream lines(list);
        size_t checked = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string key, sign, first;
            words >> key >> sign >> first;
            if (sign != "unsigned" && sign != "integer") continue;
            std::vector<std::string> rest{first};
            for (std::string word; words >> word;) rest.push_back(word);
            const long long value = std::stoll(rest.back());
            if (first == "one") {
                // "one of 3 (Name), 4 (Name) VALUE": each id opens the list or follows ", ".
                std::set<long long> ids;
                const std::regex id(R"((?:one of |, )(-?[0-9]+)\b)");
                for (auto m = std::sregex_iterator(line.begin(), line.end(), id); m != std::sregex_iterator(); ++m)
                    ids.insert(std::stoll((*m)[1]));
                EXPECT_EQ(ids.count(value), 1u) << line;
            } else {
                const size_t dots = first.find("..");
                ASSERT_NE(dots, std::string::npos) << line;
                EXPECT_GE(value, std::stoll(first.substr(0, dots))) << line;
                EXPECT_LE(value, std::stoll(first.substr(dots + 2))) << line;
            }
            ++checked;
        }
        EXPECT_GT(checked, 300u);
    }
}

// The public colour field of the settings the printing preferences accept tells how the job prints:
// monochrome for a job printed in grayscale, as it tells the two-sided printing of --duplex.
TEST_F(SpoolCommandTest, ThePublicColourOfAcceptedSettingsIsTheColourTheJobPrints)
{
    struct Case {
        const char* options;
        SHORT dmColor;
        const char* renderMode;
    };
    const Case cases[] = {
        {"--color mono", DMCOLOR_MONOCHROME, "GRAYSCALE"},
        {"-o nColorMode=1", DMCOLOR_MONOCHROME, "GRAYSCALE"},
        {"--color color --duplex long", DMCOLOR_COLOR, "COLOR"},
    };
    const std::filesystem::path script = std::filesystem::path(sandbox_) / "ok.txt";
    std::ofstream(script) << "ok\n";
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "colour.prn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [accepted, sheet] = Run(std::string(c.options) + " --preferences --script " + script.string() +
                                               " --png-dir " + sandbox_ + "/pictures",
                                           output);
        ASSERT_EQ(accepted, 0) << sheet;
        ASSERT_NE(sheet.find("printing preferences of norvik 8840: accepted"), std::string::npos) << sheet;
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
        std::vector<BYTE> kept;
        ASSERT_TRUE(qelprint::LoadSheetSettings(qelprint::JobOptions{}, kept));
        EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(kept.data())->dmColor, c.dmColor);
        // The next print without options takes these settings.
        const auto [status, text] = Run("", output);
        ASSERT_EQ(status, 0) << text;
        const std::string job = FileText(output);
        EXPECT_NE(job.find(std::string("@PJL SET RENDERMODE=") + c.renderMode + "\r\n"), std::string::npos);
    }
}

// A job the printer holds for a password never goes out with an empty one: with Secure Print Only
// or Account Track installed, the command takes the ID or department with the password (standard
// input) and enters them as a person does in the printing preferences, and in the printer's own
// dialog where it asks when the job starts; without them it refuses and says why. The password
// reaches no message, no job in clear and none of the sandbox's files in clear.
TEST_F(SpoolCommandTest, HeldJobsAreNeverSentWithAnEmptyPassword)
{
    struct Step {
        const char* properties;  // printer properties changed first ("" none)
        const char* options;
        const char* password;  // the line on standard input (nullptr: none)
        int status;
        const char* told;                // a line of standard error ("" none checked)
        std::vector<const char*> lines;  // lines of the job's header
    };
    const Step steps[] = {
        // Secure Print Only and nothing stored: refused.
        {"page 1\nselect 1078 10\nselect 1081 1\n",
         "",
         nullptr,
         1,
         "qelprint: the printer holds every job for secure print (Secure Print Only) and no secure-print ID and "
         "password are stored: give --secure-print ID with the password on a line of standard input",
         {}},
        // A password that breaks the rule of its field is refused with the field's message.
        {"", "--secure-print 1234", "12", 2, "it is too short. The secure-print password field takes 4 to 8", {}},
        {"",
         "--secure-print 1234",
         nullptr,
         2,
         "qelprint: --secure-print needs its password on a line of standard input",
         {}},
        {"", "--secure-print 1234", "9753", 0, "", {"@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"1234\""}},
        // The ID given was that job's alone: the next job finds none stored.
        {"", "", nullptr, 1, "no secure-print ID and password are stored", {}},
        // Account Track, with no department stored.
        {"page 1\nselect 1078 10\nselect 1081 0\nselect 1078 12\nselect 1081 1\n",
         "",
         nullptr,
         1,
         "qelprint: the printer counts jobs by department (Account Track) and no department and password are stored",
         {}},
        {"", "--department 777", "9753", 0, "", {"@PJL SET ACCOUNTCODE=\"777\""}},
        // A user the printer does not authenticate cannot be given.
        {"", "--user bob", "9753", 1, "qelprint: the printer takes no registered user", {}},
        // The printer asks for the department at print time: the command answers with the options,
        // and without them the job is not written.
        {"page 2\nclick 2190\n",
         "",
         nullptr,
         1,
         "qelprint: the printer asks for the department and its password when printing; give --department NAME",
         {}},
        {"", "--department 555", "9753", 0, "", {"@PJL SET ACCOUNTCODE=\"555\""}},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "held.prn";
    const std::filesystem::path input = std::filesystem::path(sandbox_) / "password.txt";
    auto contains = [](const std::string& bytes, const std::string& text) {
        std::string wide;
        for (char c : text) wide += {c, '\0'};
        return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.properties) + step.options);
        if (*step.properties) ChangePrinterProperties(step.properties);
        std::filesystem::remove(output);
        std::string options = step.options;
        if (step.password) {
            std::ofstream(input) << step.password << "\n";
            options += " < " + input.string();
        } else {
            options += " < /dev/null";
        }
        const auto [status, text] = Run(options, output);
        EXPECT_EQ(status, step.status) << text;
        EXPECT_NE(text.find(step.told), std::string::npos) << text;
        EXPECT_FALSE(contains(text, "9753")) << text;
        EXPECT_EQ(std::filesystem::exists(output), step.status == 0);
        if (step.status != 0) continue;
        const std::string job = FileText(output);
        for (const char* line : step.lines) EXPECT_NE(job.find(std::string(line) + "\r\n"), std::string::npos) << line;
        EXPECT_FALSE(contains(job, "9753"));
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_ + "/command")) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = FileText(entry.path());
        EXPECT_FALSE(contains(bytes, "9753")) << entry.path();
    }
}

// A credential is entered whole or not at all. A value its field's rule does not take (the
// secure-print ID 1 to 8 digits, its password 4 to 8 digits, a department 1 to 12 letters, digits,
// '-' and '_', a registered user's name 1 to 32 bytes of the ANSI code page without '"' or '\')
// is refused before anything is stored or printed, saying what the field takes, as
// is a department given with an empty password, also where the printer asks for it at print time
// (after the department's own fault, when it has one: every fault is told at once).
// The credentials a command gives are its job's alone, whether it printed or was refused: a later
// print finds none stored. The secure-print ID and the department are each entered in their own
// dialog, so both go together. A field greyed for a function the printer has off says where to
// turn it on.
TEST_F(SpoolCommandTest, CredentialsAreEnteredWholeOrRefusedWithWhatTheirFieldsTake)
{
    struct Step {
        const char* properties;  // printer properties changed first ("" none)
        const char* options;
        const char* input;  // standard input
        int status;
        std::vector<const char*> told;   // parts of standard error
        const char* notTold;             // what standard error never says ("" nothing checked)
        std::vector<const char*> lines;  // lines of the job's header
    };
    const char* const accountTrack = "page 1\nselect 1078 12\nselect 1081 1\n";
    const char* const secureOnly = "page 1\nselect 1078 10\nselect 1081 1\n";
    const char* const secureOnlyOff = "page 1\nselect 1078 10\nselect 1081 0\n";
    const char* const digits = " characters, digits 0-9 only";
    const Step steps[] = {
        {accountTrack, "--department 777", "9753\n", 0, {}, "", {"@PJL SET ACCOUNTCODE=\"777\""}},
        // Refused after the preferences took the department: nothing stays stored.
        {secureOnly, "--department 778", "9753\n", 1, {"no secure-print ID and password are stored"}, "", {}},
        {secureOnlyOff, "--department 778", "\n", 2, {"the password line for --department 778 is empty"}, "", {}},
        {"",
         "--department SALES-DEPARTMENT-EUROPE",
         "9753\n",
         2,
         {"the department 'SALES-DEPARTMENT-EUROPE' of --department cannot be entered",
          "The department field takes 1 to 12 characters, only letters A-Z and a-z, digits 0-9 and the symbols '-', "
          "'_'; nothing was printed"},
         "",
         {}},
        // A department at fault given with an empty password: both are told, the department first.
        {"",
         "--department SALES-DEPARTMENT-EUROPE",
         "\n",
         2,
         {"the department 'SALES-DEPARTMENT-EUROPE' of --department cannot be entered: it is too long",
          "; the password line for --department SALES-DEPARTMENT-EUROPE is empty"},
         "",
         {}},
        {"",
         "--department 'sales#1'",
         "\n",
         2,
         {"the department 'sales#1' of --department cannot be entered: it has characters its field does not take",
          "; the password line for --department sales#1 is empty"},
         "",
         {}},
        {"",
         "--secure-print 12345678901234567890",
         "9753\n",
         2,
         {"the secure-print ID '12345678901234567890' of --secure-print cannot be entered: it is too long (20 "
          "characters).",
          "The secure-print ID field takes 1 to 8", digits},
         "too short",
         {}},
        {"",
         "--secure-print 12ab",
         "9753\n",
         2,
         {"cannot be entered: it has characters its field does not take ('a', 'b').", "takes 1 to 8", digits},
         "too long or too short",
         {}},
        {"",
         "--secure-print abc",
         "9753\n",
         2,
         {"it has characters its field does not take ('a', 'b', 'c').", "takes 1 to 8", digits},
         "too long or too short",
         {}},
        {"",
         "--secure-print 1234",
         "987654321098\n",
         2,
         {"the password for --secure-print 1234 cannot be entered: it is too long.",
          "The secure-print password field takes 4 to 8", digits},
         "too short",
         {}},
        {"",
         "--secure-print 1234",
         "abcd\n",
         2,
         {"it has characters its field does not take.", "takes 4 to 8", digits},
         "too long or too short",
         {}},
        // No command stored what it gave.
        {"", "", "", 1, {"no department and password are stored"}, "", {}},
        {"",
         "--secure-print 1234 --department 555",
         "9753\n8642\n",
         0,
         {},
         "",
         {"@PJL SET HOLDKEY=\"1234\"", "@PJL SET ACCOUNTCODE=\"555\""}},
        // The printer asks for the department at print time: an empty password is refused as well.
        {"page 2\nclick 2190\n",
         "--department 556",
         "\n",
         2,
         {"the password line for --department 556 is empty"},
         "",
         {}},
        {"",
         "--user erin",
         "9753\n",
         1,
         {"the printer takes no registered user (its field is greyed), so --user cannot be used: turn User "
          "Authentication on in the printer properties (Configure page, Device Options, User Authentication)"},
         "",
         {}},
        {"page 1\nselect 1078 12\nselect 1081 0\n",
         "--department 777",
         "9753\n",
         1,
         {"the printer takes no department (its field is greyed), so --department cannot be used: turn Account "
          "Track on in the printer properties (Configure page, Device Options, Account Track)"},
         "",
         {}},
        // The box a job is saved in is entered in its fields as well; a quote would end the header's value.
        {"",
         "-o nOutputMethod=7 -o szBoxFileName=doc -o szBoxNumber=123456",
         "",
         2,
         {"the box number '123456' of -o szBoxNumber cannot be entered",
          "it is too long (6 characters). The box number field takes 1 to 5 characters, digits 0-9 only"},
         "",
         {}},
        {"",
         "-o nOutputMethod=7 -o 'szBoxFileName=a\"b' -o szBoxNumber=12",
         "",
         2,
         {"the box file name 'a\"b' of -o szBoxFileName cannot be entered: it has characters its field does not "
          "take ('\"')."},
         "",
         {}},
        {"",
         "-o nOutputMethod=7 -o szBoxFileName=doc -o szBoxNumber=12345",
         "",
         0,
         {},
         "",
         {"@PJL SET HOLDTYPE=BOX", "@PJL SET BOXNUMBER=\"12345\"", "@PJL SET BOXFILENAME=\"doc\""}},
        // User Authentication on (by the printer): the user name's field counts bytes.
        {"page 1\nselect 1078 11\nselect 1081 1\n",
         "--user erin.lindqvist.print.room.north12",
         "9753\n",
         2,
         {"the user name 'erin.lindqvist.print.room.north12' of --user cannot be entered: it is too long (33 bytes).",
          "The user name field takes 1 to 32 bytes (a double-byte character counts as two), any character but '\"', "
          "'\\'"},
         "",
         {}},
        {"",
         "--user 'erin\"x'",
         "9753\n",
         2,
         {"the user name 'erin\"x' of --user cannot be entered: it has characters its field does not take ('\"')."},
         "too long or too short",
         {}},
        {"",
         "--user erin.lindqvist.print.room.north1",
         "9753\n",
         0,
         {},
         "",
         {"@PJL SET USERAUTH=ON", "@PJL SET AUTHUSER=\"erin.lindqvist.print.room.north1\""}},
    };
    const std::filesystem::path output = std::filesystem::path(sandbox_) / "credentials.prn";
    const std::filesystem::path input = std::filesystem::path(sandbox_) / "credentials.txt";
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.properties) + step.options);
        if (*step.properties) ChangePrinterProperties(step.properties);
        std::filesystem::remove(output);
        std::ofstream(input) << step.input;
        const auto [status, text] = Run(std::string(step.options) + " < " + input.string(), output);
        EXPECT_EQ(status, step.status) << text;
        for (const char* part : step.told) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        if (*step.notTold) {
            EXPECT_EQ(text.find(step.notTold), std::string::npos) << text;
        }
        for (const char* password : {"9753", "8642", "987654321098", "abcd"})
            EXPECT_EQ(text.find(password), std::string::npos) << text;
        EXPECT_EQ(std::filesystem::exists(output), step.status == 0);
        if (step.status != 0) continue;
        const std::string job = FileText(output);
        for (const char* line : step.lines) EXPECT_NE(job.find(std::string(line) + "\r\n"), std::string::npos) << line;
    }
}

TEST_F(SpoolCommandTest, LayoutValuesOutsideTheirListsAreRefused)
{
    for (const char* options : {"--nup 3", "--poster 5", "--poster 1", "--nup 2 --poster 2"}) {
        SCOPED_TRACE(options);
        const std::filesystem::path output = std::filesystem::path(sandbox_) / "refused.prn";
        EXPECT_EQ(Run(options, output).first, 2);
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
