// The print command's command line as a person meets it: per-page lists held to what the Per Page
// Setting dialog and the printer's rules take, paper and model names as people type them, the
// watermark the settings keep, a recorded form without the settings' watermark, and form paths
// the file dialog cannot take.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>

#include "file_text.h"
#include "command_output.h"
#include "entry_paper_cache.h"
#include "render_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"

namespace {

namespace fs = std::filesystem;

class CommandLineTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on `document` into `output`; its exit status and what it said.
    std::pair<int, std::string> Run(const std::string& options, const fs::path& output,
                                    const std::string& document = "")
    {
        // Under the sanitizers, the leak checker's own helper crashes at the end of a command started from
        // a test program ("Tracer caught signal 11"), so commands run here check no leaks.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + output.string() + " " +
                                    options + " " + (document.empty() ? Document() : document) + " 2>&1";
        return testing_support::CommandOutput(command);
    }

    // Plays `steps` on a sheet of the printer (and presses OK), as a person would.
    void AcceptSheet(const std::string& sheetOptions, const std::string& steps)
    {
        const fs::path script = fs::path(sandbox_) / "sheet.txt";
        std::ofstream(script) << steps << "ok\n";
        const auto [status, text] =
            Run(sheetOptions + " --script " + script.string() + " --png-dir " + sandbox_ + "/sheet",
                fs::path(sandbox_) / "unused.prn");
        ASSERT_EQ(status, 0) << text;
        ASSERT_NE(text.find(": accepted"), std::string::npos) << text;
    }

    // A document of three plain pages, which prints in a fraction of the sample's time.
    std::string Document()
    {
        const std::string path = sandbox_ + "/three.qdoc";
        if (!fs::exists(path)) {
            std::ofstream file(path);
            file << "qdoc 1\ndocument \"Three\"\n";
            for (int page = 0; page < 3; ++page)
                file << "page 612 792\n  move 72 72\n  line 300 300\n  stroke #000000 2\nend\n";
        }
        return path;
    }

    std::string PageList(const std::string& lines)
    {
        const std::string path = sandbox_ + "/pages.txt";
        std::ofstream(path) << lines;
        return path;
    }

    static std::string Bytes(const fs::path& path) { return testing_support::FileText(path); }
};

// A per-page list passes the rules of the Per Page Setting dialog before the job, with the dialog's
// own messages: a sheet before a page only in front of page 1, a tab sheet on one page, no page
// two entries claim, pages up to 9999, a page list its field holds, the values its lists offer
// and papers registered on the printer. What it refuses leaves the earlier file as it was; what it takes prints with
// its pages renumbered around the inserted sheet.
TEST_F(CommandLineTest, PerPageListsTakeWhatThePerPageSettingDialogTakes)
{
    struct Case {
        const char* lines;
        int status;
        const char* said;  // for a refusal; for a job, a per-page line of its header
    };
    const Case cases[] = {
        {"3 tab=1 text=\"Chapter\" sheet=before\n2-3 tray=InTray2\n", 2,
         "pages.txt:1: sheet=before puts a sheet in front of the document's first page only"},
        {"3-4 tab=1 sheet=after\n", 2, "pages.txt:1: Tab paper can be set only for a single page."},
        {"3 tray=InTray2\n3 staple=left\n", 2, "pages.txt: The page ranges overlap: 3 (lines 1 and 2)"},
        {"2-3 tray=InTray2\n3 tab=1 sheet=after\n", 2, "pages.txt: The page ranges overlap: 3 (lines 1 and 2)"},
        {"10000 duplex=on\n", 2, "pages.txt:1: Page numbers cannot be higher than 9999."},
        {"1,3,5,7,9,11,13,15 duplex=on\n", 2,
         "pages.txt:1: the Per Page Setting dialog takes a page list of at most 14 characters"},
        {"2 tray=InTrayAuto\n", 2, "pages.txt:1: tray=InTrayAuto is no paper source of the Per Page Setting dialog"},
        {"2 staple=center\n", 1, "pages.txt:1: staple=center: Center Staple needs the saddle stitcher"},
        {"2 media=\"No such\"\n", 2, "pages.txt:1: no paper named \"No such\" is registered on the printer"},
        {"2 duplex=on tray=InTray2 duplex=off\n", 2,
         "pages.txt:1: duplex is given twice (duplex=on and duplex=off): give it once"},
        // Lists saved by editors that end lines with CR LF or open the file with a byte order mark.
        {"2 duplex=off\r\n# the cover\r\n", 0,
         "@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,NONE,OFF,OFF,CONT,2\"\r\n"},
        {"\xEF\xBB\xBF"
         "2 duplex=on\n",
         0, "@PJL SET PERPAGESET1=\"PRINT,LEFT,ON,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,NONE,OFF,OFF,CONT,2\"\r\n"},
        // A tab sheet in front of page 1 is the printer's page 1: the document's pages follow it.
        {"1 tab=1 text=\"Front\" sheet=before\n2-3 tray=InTray2\n", 0,
         "@PJL SET PERPAGESET2=\"PRINT,LEFT,OFF,TRAY2,PLAIN,NOSETTING,NOSETTING,OFF,NONE,OFF,OFF,CONT,3-4\"\r\n"},
        // A page list as the dialog keeps it: sorted and merged.
        {"3,1-2 duplex=on\n", 0, "@PJL SET PERPAGESET1=\"PRINT,LEFT,ON,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,NONE,"},
    };
    const fs::path output = fs::path(sandbox_) / "pages.prn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ofstream(output) << "an earlier job";
        const auto [status, text] = Run("--page-settings " + PageList(c.lines), output);
        EXPECT_EQ(status, c.status) << text;
        if (c.status != 0) {
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
            EXPECT_EQ(Bytes(output), "an earlier job");
            continue;
        }
        EXPECT_NE(ReadJob(output).pjlHeader.find(c.said), std::string::npos) << ReadJob(output).pjlHeader;
    }
    // The dialog's merged form of the last list.
    EXPECT_NE(ReadJob(output).pjlHeader.find(",CONT,1-3\"\r\n"), std::string::npos) << ReadJob(output).pjlHeader;
}

// The trays and staples of a per-page list pass the printer's rules as the document's own would:
// on every model a tray of the paper feed unit or the post inserter is refused without the unit,
// with the reason the paper source lists give for that tray, and taken once the unit is installed;
// a staple is refused without the finisher.
TEST_F(CommandLineTest, PerPageTraysAndStaplesPassThePrintersRules)
{
    const fs::path output = fs::path(sandbox_) / "units.prn";
    const struct {
        const char* line;
        const char* said;
    } trays[] = {
        {"2 tray=InTray3\n",
         "pages.txt:1: tray=InTray3: This tray needs the paper feed unit, which is not installed; nothing was printed"},
        {"2 tray=PITray1\n",
         "pages.txt:1: tray=PITray1: The post inserter trays need the post inserter, which is not installed; nothing "
         "was printed"},
        {"2 tray=PITray2\n",
         "pages.txt:1: tray=PITray2: The post inserter trays need the post inserter, which is not installed; nothing "
         "was printed"},
    };
    for (const char* model : {"8840", "8840P", "8471", "8471P"})
        for (const auto& tray : trays) {
            SCOPED_TRACE(std::string(model) + " " + tray.line);
            const auto [status, text] =
                Run(std::string("--model ") + model + " --page-settings " + PageList(tray.line), output);
            EXPECT_EQ(status, 1) << text;
            EXPECT_NE(text.find(tray.said), std::string::npos) << text;
            EXPECT_FALSE(fs::exists(output));
        }
    const std::string tray3 = PageList("2 tray=InTray3\n");
    // Configure: device option 2 (Paper Feed Unit), its third value (ZE-942, trays 3 and 4).
    AcceptSheet("--printer-properties", "page 1\nselect 1078 1\nselect 1081 2\n");
    auto [status, text] = Run("--page-settings " + tray3, output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(ReadJob(output).pjlHeader.find(",TRAY3,"), std::string::npos) << ReadJob(output).pjlHeader;

    // Configure: device option 4 (Finisher), its first value (none).
    AcceptSheet("--printer-properties", "page 1\nselect 1078 3\nselect 1081 0\n");
    const std::string printed = Bytes(output);
    std::tie(status, text) = Run("--page-settings " + PageList("2 staple=left\n"), output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("pages.txt:1: staple=left: Stapling needs the finisher, which is not installed"),
              std::string::npos)
        << text;
    EXPECT_TRUE(Bytes(output) == printed) << "the earlier job was changed";
}

// A per-page paper is one registered on the printer, found by its name in any letter case as the
// user's settings keep the printer's list; the job names it as registered.
TEST_F(CommandLineTest, PerPagePapersAreTheOnesRegisteredOnThePrinter)
{
    const fs::path output = fs::path(sandbox_) / "papers.prn";
    ASSERT_EQ(Run("", output).first, 0);  // installs the printer
    std::vector<EntryPaperRecord> records(kEntryPaperRecords);
    const std::u16string name = u"Blue stock";
    std::copy(name.begin(), name.end(), records[1].name);
    records[1].id = 7;
    std::vector<BYTE> cache(kEntryPaperCacheBytes);
    std::memcpy(cache.data(), records.data(), kEntryPaperRecordBytes);
    const DWORD check = Prn_EntryPaperCheckValue(cache.data()), count = 1;
    std::memcpy(cache.data() + kEntryPaperRecordBytes, &check, sizeof check);
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\VARDEN TESSORA\\VARDEN TESSORA norvik PCL XL\\norvik 8840",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(
        RegSetValueExW(key, kEntryPaperCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, kEntryPaperListValue, 0, REG_BINARY, cache.data(), static_cast<DWORD>(cache.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    auto [status, text] = Run("--page-settings " + PageList("2 media=\"blue STOCK\"\n"), output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(ReadJob(output).pjlHeader.find("@PJL SET PERPAGEMEDIANAME1=\"Blue stock\"\r\n"), std::string::npos)
        << ReadJob(output).pjlHeader;
    std::tie(status, text) = Run("--page-settings " + PageList("2 media=Green\n"), output);
    EXPECT_EQ(status, 2) << text;
    EXPECT_NE(text.find("pages.txt:1: no paper named \"Green\" is registered on the printer; the registered papers are "
                        "\"Blue stock\""),
              std::string::npos)
        << text;
}

// An entry for pages the document does not have is told after the job; a list that cannot be read
// is named with the reason.
TEST_F(CommandLineTest, PerPageEntriesThatApplyToNothingAreTold)
{
    const fs::path output = fs::path(sandbox_) / "beyond.prn";
    auto [status, text] = Run("--page-settings " + PageList("2 duplex=on\n20 duplex=on\n"), output);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("pages.txt:2: the entry for page 20 applied to nothing: the document has 3 pages"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("pages.txt:1:"), std::string::npos) << text;
    const std::string printed = Bytes(output);
    std::tie(status, text) = Run("--page-settings " + sandbox_ + "/absent.txt", output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("cannot read " + sandbox_ + "/absent.txt: No such file or directory"), std::string::npos)
        << text;
    EXPECT_TRUE(Bytes(output) == printed) << "the earlier job was changed";
}

// A paper is taken by its short name, its full name with or without its size, and its size written
// with or without blanks, in any letter case; the job asks for that paper.
TEST_F(CommandLineTest, PapersAreTakenByTheNamesPeopleType)
{
    const struct {
        const char* paper;
        const char* line;
    } cases[] = {
        {"'Envelope DL'", "@PJL SET PAPER=DL\r\n"}, {"'envelope dl (110 x 220 mm)'", "@PJL SET PAPER=DL\r\n"},
        {"'Env DL'", "@PJL SET PAPER=DL\r\n"},      {"12x18", "@PJL SET PAPER=P12X18\r\n"},
        {"'12 x 18'", "@PJL SET PAPER=P12X18\r\n"}, {"'ledger wide (12 x 18 in)'", "@PJL SET PAPER=WIDEP11X17\r\n"},
    };
    const fs::path output = fs::path(sandbox_) / "paper.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        const auto [status, text] = Run(std::string("--paper ") + c.paper, output);
        ASSERT_EQ(status, 0) << text;
        EXPECT_NE(ReadJob(output).pjlHeader.find(c.line), std::string::npos) << ReadJob(output).pjlHeader;
    }
}

// A paper registered in the printer properties' Custom Paper is listed with the model's papers and
// taken by --paper under its name, in any letter case, as the sheet's paper list offers it.
TEST_F(CommandLineTest, PapersRegisteredInThePrinterPropertiesAreTaken)
{
    // Settings page, Custom Paper Setting..., Add, millimetres, a name; the dialog's OK, then the sheet's.
    AcceptSheet("--printer-properties", "page 2\nclick 1232\nclick 1549\nclick 1240\nclick 1553\ntype Memo Pad\nok\n");
    const fs::path output = fs::path(sandbox_) / "memo.prn";
    auto [status, text] = Run("--list-papers", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(
        text.find("\nMemoPad              Memo Pad                 Memo Pad (215.9 x 279.4 mm), registered for the "
                  "printer\n"),
        std::string::npos)
        << text;
    for (const char* paper : {"'Memo Pad'", "memopad"}) {
        SCOPED_TRACE(paper);
        std::tie(status, text) = Run(std::string("--paper ") + paper, output);
        ASSERT_EQ(status, 0) << text;
        const std::string header = ReadJob(output).pjlHeader;
        EXPECT_NE(header.find("@PJL SET PAPER=CUSTOMPAPER1\r\n"), std::string::npos) << header;
        EXPECT_NE(header.find("@PJL SET CUSTOMPAPER1=2159,2794,M\r\n"), std::string::npos) << header;
    }
}

// A paper registered in the printer properties' Custom Paper, chosen in the printing preferences
// and then deleted in the printer properties: a plain print names no paper the job does not define,
// but the one the preferences now show, and tells the move.
TEST_F(CommandLineTest, AStoredPaperDeletedSinceIsMovedWithANote)
{
    // Settings page, Custom Paper Setting..., Add, millimetres, a name; the dialog's OK, then the sheet's.
    AcceptSheet("--printer-properties", "page 2\nclick 1232\nclick 1549\nclick 1240\nclick 1553\ntype Memo Pad\nok\n");
    AcceptSheet("--preferences --paper 'Memo Pad'", "");
    // The Custom Paper dialog again: the paper, Delete (its question answered yes), OK.
    AcceptSheet("--printer-properties", "page 2\nclick 1232\nselect 1547 0\nanswer yes\nclick 1550\nok\n");
    const fs::path output = fs::path(sandbox_) / "deleted.prn";
    const auto [status, text] = Run("", output);
    ASSERT_EQ(status, 0) << text;
    const std::string header = ReadJob(output).pjlHeader;
    EXPECT_EQ(header.find("CUSTOMPAPER1"), std::string::npos) << header;
    EXPECT_NE(header.find("@PJL SET PAPER=A4\r\n"), std::string::npos) << header;
    EXPECT_NE(
        text.find("-o nPaperSize from 512 to \"A4 (210 x 297 mm)\" in the settings the job starts from: the paper "
                  "it named is no longer registered on the printer"),
        std::string::npos)
        << text;
}

// The printer is named as the family names it, whatever the letter case of --model.
TEST_F(CommandLineTest, TheModelIsNamedAsTheFamilyNamesIt)
{
    const auto [status, text] = Run("--model 8471p", fs::path(sandbox_) / "model.prn");
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("\" on norvik 8471P: "), std::string::npos) << text;
}

// --watermark-tiled alone tiles the watermark the accepted preferences keep: the page carries
// several copies of its text where the plain print carries one.
TEST_F(CommandLineTest, TiledWatermarkTilesTheOneTheSettingsKeep)
{
    AcceptSheet("--preferences --watermark KEEP", "");
    const fs::path output = fs::path(sandbox_) / "tiled.prn";
    auto [status, text] = Run("", output);
    ASSERT_EQ(status, 0) << text;
    const size_t single = CountOperations(ReadJob(output), "Text");
    EXPECT_GE(single, 3u) << "a watermark on each of the three pages";
    std::tie(status, text) = Run("--watermark-tiled", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_GT(CountOperations(ReadJob(output), "Text"), 2 * single);
}

// A form recorded while the settings have a watermark holds the page alone, as one recorded without
// it, and the command says the watermark went out of it; a job over the form prints its own.
TEST_F(CommandLineTest, ARecordedFormLeavesTheSettingsWatermarkOut)
{
    AcceptSheet("--preferences --watermark 'INTERNAL ONLY'", "");
    const fs::path output = fs::path(sandbox_) / "form.prn";
    auto [status, text] = Run("--create-form 'C:\\Users\\Public\\marked.zlf'", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("the watermark \"INTERNAL ONLY\" of the settings is not part of the form"), std::string::npos)
        << text;
    std::tie(status, text) = Run("--create-form 'C:\\Users\\Public\\plain.zlf' -o bWmk=0", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(text.find("the watermark"), std::string::npos) << text;
    const fs::path forms = fs::path(sandbox_) / "command/drive_c/Users/Public";
    constexpr size_t kFormHeader = 224;  // names the form; the page follows
    const std::string marked = Bytes(forms / "marked.zlf"), plain = Bytes(forms / "plain.zlf");
    ASSERT_GT(plain.size(), kFormHeader);
    EXPECT_EQ(marked.substr(kFormHeader), plain.substr(kFormHeader));
}

// Characters the watermark's font lacks are drawn with the fallback face, as on the screen: a
// watermark "名前" sends a font besides the Latin one, and a text that mixes both sends the two.
TEST_F(CommandLineTest, WatermarkCharactersTheFontLacksComeFromTheFallbackFace)
{
    const fs::path output = fs::path(sandbox_) / "fallback.prn";
    // The fonts sent, each with its header's bytes.
    auto fontsOf = [&](const std::string& text) {
        const auto [status, said] = Run("--watermark '" + text + "'", output);
        EXPECT_EQ(status, 0) << said;
        std::set<std::string> fonts;
        std::string header;
        for (const pclxl::Operation& op : ReadJob(output).operations) {
            if (op.Name() == "ReadFontHeader") header.append(op.data.begin(), op.data.end());
            if (op.Name() == "EndFontHeader") fonts.insert(std::exchange(header, std::string()));
        }
        return fonts;
    };
    const std::set<std::string> latin = fontsOf("AB"), japanese = fontsOf("名前"), mixed = fontsOf("A名");
    ASSERT_EQ(latin.size(), 1u);
    std::set<std::string> fallback;
    for (const std::string& font : japanese)
        if (!latin.count(font)) fallback.insert(font);
    EXPECT_EQ(fallback.size(), 1u) << "the Japanese characters come from a face of their own";
    EXPECT_EQ(mixed, japanese);
}

// Form paths the file dialog cannot take end with what is wrong in the command's own words, and a
// form named without its folder after one given with forward slashes is in that folder, written
// as Windows writes a path.
TEST_F(CommandLineTest, FormPathsAreToldAsTheCommandWritesThem)
{
    const fs::path output = fs::path(sandbox_) / "form.prn";
    auto [status, text] = Run("--create-form 'C:\\Nope\\x.zlf'", output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("the file dialog refused it (\"Path does not exist."), std::string::npos) << text;
    EXPECT_EQ(text.find("winplat:"), std::string::npos) << text;
    std::tie(status, text) = Run("--create-form 'C:\\Users\\Public\\'", output);
    EXPECT_EQ(status, 1) << text;
    EXPECT_NE(text.find("it names a folder, not a form file; give the file's name in it, e.g. "
                        "C:\\Users\\Public\\logo.zlf"),
              std::string::npos)
        << text;
    std::tie(status, text) = Run("--create-form C:/Users/Public/slashed.zlf", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find(": C:\\Users\\Public\\slashed.zlf, "), std::string::npos) << text;
    std::tie(status, text) = Run("--create-form logo.zlf", output);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find(": C:\\Users\\Public\\logo.zlf, "), std::string::npos) << text;
}

// Options that ask for two things at once, or more than a setting holds, are refused naming the
// options as given: nothing is recorded or printed, and the output file stays as it was.
TEST_F(CommandLineTest, OptionsThatCannotGoTogetherAreRefusedByName)
{
    const std::string longText(129, 'W');
    const struct {
        std::string options;
        const char* said;
    } cases[] = {
        {"--create-form 'C:\\Users\\Public\\both.zlf' --form 1",
         "--create-form records the document's first page as a form and prints nothing, --form prints over a "
         "registered form: give one of them"},
        {"--form 1 --create-form 'C:\\Users\\Public\\both.zlf'",
         "--create-form records the document's first page as a form and prints nothing, --form prints over a "
         "registered form: give one of them"},
        {"--create-form ''", "--create-form needs the Windows path of the form file to record in the sandbox, e.g. "
                             "C:\\Users\\Public\\logo.zlf, not an empty one"},
        {"--watermark " + longText, "--watermark takes a text of at most 128 characters; the one given has 129"},
    };
    const fs::path output = fs::path(sandbox_) / "both.prn";
    ASSERT_EQ(Run("--create-form 'C:\\Users\\Public\\first.zlf'", output).first, 0);  // form 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::ofstream(output) << "an earlier job";
        const auto [status, text] = Run(c.options, output);
        EXPECT_EQ(status, 2) << text;
        EXPECT_NE(text.find("qelprint: " + std::string(c.said) + "\n"), std::string::npos) << text;
        EXPECT_EQ(text.find(longText), std::string::npos) << "the text given is not repeated";
        EXPECT_EQ(Bytes(output), "an earlier job");
        EXPECT_FALSE(fs::exists(fs::path(sandbox_) / "command/drive_c/Users/Public/both.zlf"));
    }
}

// A form path the sandbox cannot hold is refused saying what is wrong with it and what a form path
// is; nothing is recorded.
TEST_F(CommandLineTest, RefusedFormPathsSayWhatAFormPathIs)
{
    const struct {
        const char* path;
        const char* why;
    } cases[] = {
        {"C:\\Users\\Public\\a*b.zlf",
         "a Windows path holds none of the characters * ? \" < > | (nor : but after the drive letter)"},
        {"/home/person/logo.zlf", "it is a path of this system, not of the sandbox"},
        {"C:\\..\\up.zlf", "its .. climbs above the root of drive C:"},
        {"C:\\Nope\\x.zlf", "the file dialog refused it (\"Path does not exist."},
    };
    const fs::path output = fs::path(sandbox_) / "form.prn";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto [status, text] = Run(std::string("--create-form '") + c.path + "'", output);
        EXPECT_EQ(status, 1) << text;
        EXPECT_NE(text.find("the form was not recorded into " + std::string(c.path) + ": " + c.why), std::string::npos)
            << text;
        EXPECT_NE(text.find("; a form path is the Windows path of a file in a folder of the sandbox, from a drive's "
                            "root, e.g. C:\\Users\\Public\\logo.zlf; nothing was stored"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("error 123"), std::string::npos) << text;
    }
}

}  // namespace
