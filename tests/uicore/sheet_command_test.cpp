// The print command's sheets played headless: the pages a script visits drawn as PNG pictures,
// the printer properties through the printer interface library, scripts it refuses, and the
// message boxes the driver raises drawn and told on standard error.

#include <algorithm>
#include <array>
#include <tuple>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "devmode/user_registry.h"
#include "sandbox_fixture.h"
#include "settings_file/easy_set_store.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;

class SheetCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command with `arguments` in a sandbox of its own; exit status and output (with
    // its standard error unless `errors` names a file for it).
    std::pair<int, std::string> Run(const std::string& arguments, const std::string& errors = "&1")
    {
        // Under the sanitizers, the leak checker's own helper crashes at the end of a command started from
        // a test program ("Tracer caught signal 11"), so commands run here check no leaks; the in-process
        // tests check the same code for them.
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELMAR_QELPRINT) + " --sandbox " +
                                    sandbox_ + "/command --driver-dir " + testing_support::DriverDirectory() + " " +
                                    arguments + " 2>" + errors;
        return testing_support::CommandOutput(command);
    }

    // Runs the print command with its standard error apart: exit status, output and errors.
    std::tuple<int, std::string, std::string> RunApart(const std::string& arguments)
    {
        const std::string errors = sandbox_ + "/errors.txt";
        const auto [status, output] = Run(arguments, errors);
        std::ifstream file(errors);
        return {status, output, std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())};
    }

    std::string Script(const std::string& text, const std::string& name = "script.txt")
    {
        const fs::path path = fs::path(sandbox_) / name;
        std::ofstream(path) << text;
        return path.string();
    }

    // Width and height of a PNG picture; 0 x 0 when the file is not one.
    static std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::array<unsigned char, 24> head{};
        if (!file.read(reinterpret_cast<char*>(head.data()), head.size()) || head[1] != 'P' || head[2] != 'N' ||
            head[3] != 'G')
            return {0, 0};
        auto word = [&](size_t at) {
            return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3];
        };
        return {word(16), word(20)};
    }
};

TEST_F(SheetCommandTest, PreferencesScriptDrawsEveryPageItVisits)
{
    const fs::path pictures = fs::path(sandbox_) / "pictures";
    const std::string script = Script("# visit three pages, then accept\npage 2\npage 8\nok\n");
    const auto [status, text] = Run("--preferences --script " + script + " --png-dir " + pictures.string());
    ASSERT_EQ(status, 0) << text;
    for (const char* name : {"page-1.png", "page-2.png", "page-8.png"}) {
        SCOPED_TRACE(name);
        const auto [width, height] = PngSize(pictures / name);
        EXPECT_GT(width, 300u);
        EXPECT_GT(height, 200u);
        EXPECT_NE(text.find((pictures / name).string()), std::string::npos) << text;
    }
    EXPECT_FALSE(fs::exists(pictures / "page-3.png"));
    EXPECT_NE(text.find("printing preferences of norvik 8840"), std::string::npos) << text;
}

TEST_F(SheetCommandTest, PrinterPropertiesRunThroughTheInterfaceLibrary)
{
    const fs::path pictures = fs::path(sandbox_) / "printer";
    const auto [status, text] = Run("--model 8471 --printer-properties --script " + Script("page 2\ncancel\n") +
                                    " --png-dir " + pictures.string());
    ASSERT_EQ(status, 0) << text;
    EXPECT_GT(PngSize(pictures / "page-1.png").first, 300u);
    EXPECT_GT(PngSize(pictures / "page-2.png").first, 300u);
    EXPECT_NE(text.find("printer properties of norvik 8471: cancelled"), std::string::npos) << text;
}

TEST_F(SheetCommandTest, ScriptsAndArgumentsItRefuses)
{
    struct Case {
        std::string script;
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {"page 2\nwave hand\n", "--preferences", 2, "script.txt:2: expected page, click, rclick, select"},
        {"rclick\n", "--preferences", 2, "script.txt:1: expected 1 or 2 arguments after rclick"},
        {"select 1040\n", "--preferences", 2, "script.txt:1: expected 2 arguments after select"},
        {"page 0\n", "--preferences", 2, "script.txt:1: expected a page number from 1"},
        {"key f13\n", "--printer-properties", 2, "script.txt:1: expected a key name"},
        {"wheel 1078\n", "--printer-properties", 2, "script.txt:1: expected 2 arguments after wheel"},
        {"wheel 1078 down\n", "--printer-properties", 2, "script.txt:1: expected a number, not 'down'"},
        {"ok\n", "--preferences --printer-properties", 2, "usage:"},
        {"answer maybe\n", "--preferences", 2, "script.txt:1: expected ok, cancel, yes, no, retry or ignore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const auto [status, text] =
            Run(c.arguments + " --script " + Script(c.script) + " --png-dir " + sandbox_ + "/p");
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

// A box the Consumables dialog raises while it opens (its printer has no address to ask), before
// the dialog is shown: it is drawn over the sheet the person is looking at, as a box raised later
// is drawn over its dialog, and the dialog opens once it is answered.
TEST_F(SheetCommandTest, ABoxRaisedWhileItsDialogOpensIsDrawnOverTheSheet)
{
    const fs::path pictures = fs::path(sandbox_) / "pictures";
    const std::string script = Script("page 1\nanswer ok\nclick 1101\ncancel\ncancel\n");
    const auto [status, output, errors] =
        RunApart("--printer-properties --script " + script + " --png-dir " + pictures.string());
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_NE(errors.find("answered OK:\n  The printer did not answer."), std::string::npos) << errors;
    const auto sheet = PngSize(pictures / "page-1.png");
    EXPECT_GT(sheet.first, 300u);
    EXPECT_EQ(PngSize(pictures / "message-box-1.png"), sheet) << "the box over the sheet, in one picture of its size";
    const auto dialog = PngSize(pictures / "dialog-2-0.png");
    EXPECT_GT(dialog.first, 200u) << "the Consumables dialog opened after the box";
    EXPECT_NE(dialog, sheet);
}

// A script that ends with the sheet, or a dialog over it, still open: each window left open is
// cancelled, innermost first, and the command says so in its own words, naming it; the sheet ends
// as cancelled.
TEST_F(SheetCommandTest, AScriptEndingWithTheSheetOpenSaysSo)
{
    const struct {
        const char* sheet;
        const char* steps;
        std::vector<std::string> said;  // in order, on standard error
        const char* ended;
    } cases[] = {
        {"--preferences",
         "page 2\n",
         {"qelprint: the script ended with \"norvik 8840 Printing Preferences\" open: cancelled\n"},
         "printing preferences of norvik 8840: cancelled, nothing changed"},
        {"--printer-properties",
         "page 1\nanswer ok\nclick 1101\n",
         {"qelprint: the script ended with \"Consumables\" open: cancelled\n",
          "qelprint: the script ended with \"norvik 8840 Properties\" open: cancelled\n"},
         "printer properties of norvik 8840: cancelled, nothing changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        const fs::path pictures = fs::path(sandbox_) / "pictures";
        const auto [status, output, errors] =
            RunApart(std::string(c.sheet) + " --script " + Script(c.steps) + " --png-dir " + pictures.string());
        EXPECT_EQ(status, 0) << output << errors;
        EXPECT_NE(output.find(c.ended), std::string::npos) << output;
        size_t at = 0;
        for (const std::string& said : c.said) {
            at = errors.find(said, at);
            EXPECT_NE(at, std::string::npos) << said << "\nin:\n" << errors;
        }
        EXPECT_EQ(errors.find("winplat:"), std::string::npos) << errors;
    }
}

// My Tab's right-click menu stores the groups it changes at once: a sheet cancelled after the menu
// added a group says that the groups were stored, and one where the menu changed nothing (the
// group is in that column already) says that nothing changed.
TEST_F(SheetCommandTest, ACancelAfterMyTabsMenuSaysTheGroupsWereStored)
{
    const std::string script = Script("page 3\nrclick 1286\nmenu My Tab\nmenu Add to My Tab (Left Column)\ncancel\n");
    const char* said[] = {
        "printing preferences of norvik 8840: cancelled, the settings are as they were; the groups chosen for My Tab "
        "were stored",
        "printing preferences of norvik 8840: cancelled, nothing changed",
    };
    for (const char* expected : said) {
        const auto [status, output, errors] = RunApart("--preferences --script " + script + " --png-dir " + sandbox_);
        ASSERT_EQ(status, 0) << output << errors;
        EXPECT_NE(output.find(expected), std::string::npos) << output;
    }
}

// Easy Sets are stored as their Save dialog closes: a sheet cancelled after a set was saved says
// that it was stored; one cancelled with nothing saved says that nothing changed.
TEST_F(SheetCommandTest, ACancelAfterAnEasySetWasSavedSaysItWasStored)
{
    const struct {
        std::string arguments;
        const char* said;
    } steps[] = {
        {"--copies 3 --preferences --script " + Script("page 1\nclick 1133\nclick 1901\ntype Mine\nok\ncancel\n"),
         "printing preferences of norvik 8840: cancelled, the settings are as they were; the Easy Sets saved or edited "
         "were stored"},
        {"--preferences --script " + Script("page 1\ncancel\n", "cancel.txt"),
         "printing preferences of norvik 8840: cancelled, nothing changed"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.arguments);
        const auto [status, output, errors] = RunApart(step.arguments + " --png-dir " + sandbox_ + "/p");
        ASSERT_EQ(status, 0) << output << errors;
        EXPECT_NE(output.find(step.said), std::string::npos) << output;
    }
}

// Two preferences sheets open at once each save an Easy Set of their own: the first opens and
// waits, the second saves its set and is accepted, then the first saves its set and is accepted.
// The store the sets were saved in holds both, each once: the user's own (Sharing unchecked in
// the Save dialog) and the printer's shared sets (the administrator's choice the dialog offers).
TEST_F(SheetCommandTest, EasySetsSavedInTwoSheetsOpenAtOnceAreBothKept)
{
    const auto [installed, first] =
        Run("--preferences --script " + Script("cancel\n", "cancel.txt") + " --png-dir " + sandbox_ + "/p");
    ASSERT_EQ(installed, 0) << first;
    const struct {
        const char* store;
        const char* sharing;  // the Save dialog's step that sets where the set goes
        const char* copies;   // settings no set saved before holds, so that Save is offered
        std::string first, second;
    } cases[] = {{"own", "click 1904\n", "3", "Alpha", "Beta"}, {"shared", "", "4", "Gamma", "Delta"}};
    std::string told;
    for (const auto& c : cases) {
        const std::string at = sandbox_ + "/" + c.store, go = at + "-go", opened = at + "-a/page-1.png";
        auto save = [&](const std::string& wait, const std::string& name) {
            return Script("wait " + wait + "\npage 1\nclick 1133\nclick 1901\ntype " + name + "\n" + c.sharing +
                              "ok\nok\n",
                          name + ".txt");
        };
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELMAR_QELPRINT) + " --sandbox " +
                                    sandbox_ + "/command --driver-dir " + testing_support::DriverDirectory() +
                                    " --copies " + c.copies + " --preferences --png-dir ";
        const auto [status, output] =
            testing_support::CommandOutput(command + at + "-a --script " + save(go, c.first) + " >" + at +
                                           ".out 2>&1 & " + command + at + "-b --script " + save(opened, c.second) +
                                           " 2>&1; touch " + go + "; wait $!; echo first $?; cat " + at + ".out");
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("first 0"), std::string::npos) << output;
        told += output;
    }
    ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/command"));
    std::u16string printerName = u"norvik 8840";
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, nullptr));
    auto names = [](EasySetList& list) {
        std::vector<std::string> names;
        for (const EasySetRecord* r = list.first; r; r = r->next)
            names.push_back(wstr::ToUtf8(wstr::View(r->header.name)));
        Es_FreeSets(&list);
        std::sort(names.begin(), names.end());
        return names;
    };
    EasySetList own{}, shared{};
    ASSERT_TRUE(Es_LoadPrivateSets(&own, Mdl_VendorWord(), printerName.c_str(), u"VARDEN TESSORA norvik PCL XL"));
    ASSERT_TRUE(Es_LoadSharedSets(&shared, printer));
    ClosePrinter(printer);
    EXPECT_EQ(names(own), (std::vector<std::string>{"Alpha", "Beta"})) << told;
    EXPECT_EQ(names(shared), (std::vector<std::string>{"Delta", "Gamma"})) << told;
}

// The printer's Custom Paper dialog stores its papers as its OK closes it: printer properties
// cancelled after a paper was added there say that it was stored; cancelled with nothing saved,
// that nothing changed.
TEST_F(SheetCommandTest, ACancelAfterACustomPaperWasSavedSaysItWasStored)
{
    const struct {
        std::string script;
        const char* said;
    } steps[] = {
        {Script("page 2\nclick 1232\nclick 1549\nclick 1553\ntype Poster\nok\ncancel\n"),
         "printer properties of norvik 8840: cancelled, the settings are as they were; the custom papers saved in the "
         "Custom Paper dialog were stored"},
        {Script("page 2\nclick 1232\ncancel\ncancel\n", "cancel.txt"),
         "printer properties of norvik 8840: cancelled, nothing changed"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.script);
        const auto [status, output, errors] =
            RunApart("--printer-properties --script " + step.script + " --png-dir " + sandbox_ + "/p");
        ASSERT_EQ(status, 0) << output << errors;
        EXPECT_EQ(errors.find("hits nothing"), std::string::npos) << errors;
        EXPECT_NE(output.find(step.said), std::string::npos) << output;
    }
}

// Overlay Information stores a deletion at once, whatever ends the sheet: the box asks about taking
// the form off the list (its file stays), a cancelled sheet tells the forms now registered, and a
// later print over form 1 names the form that number now is.
TEST_F(SheetCommandTest, AFormDeletedInOverlayInformationIsToldAndTheFormPrintedOverIsNamed)
{
    for (const char* name : {"one", "two"}) {
        const auto recorded = RunApart(std::string("--create-form 'C:\\Users\\Public\\") + name + ".zlf' --output " +
                                       sandbox_ + "/form.prn");
        ASSERT_EQ(std::get<0>(recorded), 0) << std::get<1>(recorded) << std::get<2>(recorded);
    }
    const std::string script =
        Script("page 6\nselect 3104 2\nclick 3107\nselect 1326 0\nanswer yes\nclick 1278\ncancel\ncancel\n");
    const auto [status, output, errors] = RunApart("--preferences --script " + script + " --png-dir " + sandbox_);
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_NE(errors.find("one.zlf (one) \n  The form is taken off the list; its file is not deleted."),
              std::string::npos)
        << errors;
    EXPECT_NE(output.find("printing preferences of norvik 8840: cancelled, the settings are as they were; the overlay "
                          "forms registered are now 1 \"two\" (C:\\Users\\Public\\two.zlf)"),
              std::string::npos)
        << output;
    EXPECT_TRUE(fs::exists(fs::path(sandbox_) / "command" / "drive_c" / "Users" / "Public" / "one.zlf"));
    const auto printed = RunApart("--form 1 --output " + sandbox_ + "/over.prn");
    ASSERT_EQ(std::get<0>(printed), 0) << std::get<1>(printed) << std::get<2>(printed);
    EXPECT_NE(std::get<1>(printed).find("over form 1 \"two\" (C:\\Users\\Public\\two.zlf)"), std::string::npos)
        << std::get<1>(printed);
}

// A web address a sheet opens (the consumables' "Order Online") reaches no browser without a
// program named to show it: the command tells the address.
TEST_F(SheetCommandTest, AWebAddressASheetOpensIsToldWithoutAProgramToShowIt)
{
    const char* handler = std::getenv("WINPLAT_URL_HANDLER");
    const std::string kept = handler ? handler : "";
    unsetenv("WINPLAT_URL_HANDLER");
    const std::string script = Script("click 1101\nclick 1783\n");
    const auto [status, output, errors] =
        RunApart("--printer-properties --script " + script + " --png-dir " + sandbox_ + "/p");
    if (handler) setenv("WINPLAT_URL_HANDLER", kept.c_str(), 1);
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_NE(errors.find("qelprint: the sheet opened the web address https://"), std::string::npos) << errors;
    EXPECT_NE(errors.find("set WINPLAT_URL_HANDLER"), std::string::npos) << errors;
}

// The My Tab Settings dialog's lists lie in frames that hold controls of their own: a script
// reaches them by id, as a person reaches them with the mouse and Tab.
TEST_F(SheetCommandTest, AScriptReachesControlsInFramesOfADialogsPanel)
{
    const std::string script = Script("page 1\nclick 811\nselect 822 1\nselect 824 0\nselect 826 0\ncancel\ncancel\n");
    const auto [status, output, errors] = RunApart("--preferences --script " + script + " --png-dir " + sandbox_);
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_EQ(errors.find("hits nothing"), std::string::npos) << errors;
    EXPECT_NE(output.find("cancelled, nothing changed"), std::string::npos) << output;
}

// A page that refuses to be left (an encryption key of the wrong length on the Configure page)
// keeps the sheet on it: the script's page turn is told so, and the page it asked for is never drawn.
TEST_F(SheetCommandTest, APageTurnThePageRefusesIsTold)
{
    const fs::path pictures = fs::path(sandbox_) / "pictures";
    const std::string script = Script("page 1\nclick 2187\nclick 2188\ntype ab\nanswer ok\npage 2\ncancel\n");
    const auto [status, output, errors] =
        RunApart("--printer-properties --script " + script + " --png-dir " + pictures.string());
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_NE(errors.find("Enter 8 to 20 characters."), std::string::npos) << errors;
    EXPECT_NE(errors.find("qelprint: script line 6: 'page 2': page 1 refused to be left and kept the sheet on it"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(pictures / "page-2.png"));
}

// The command line as the command takes it: help asked for is printed and the command ends well;
// an unknown option, an option without its value and sheet options that do not go together are
// refused with what is wrong before the usage; watermark options that would print no watermark are
// refused with why. None of it speaks of the platform or of a script that was not given.
TEST_F(SheetCommandTest, CommandLinesSayWhatIsWrongWithThem)
{
    const std::string script = Script("ok\n");
    const std::string pictures = sandbox_ + "/p";
    const struct {
        std::string arguments;
        int status;
        std::string said;  // on standard output for status 0, else on standard error
        bool usage;        // the usage follows on standard error
    } cases[] = {
        {"--help", 0, "usage: qelprint [options] [DOCUMENT]", false},
        {"-h", 0, "usage: qelprint [options] [DOCUMENT]", false},
        {"--bogus", 2, "qelprint: unknown option '--bogus'", true},
        {"--output", 2, "qelprint: --output needs a value after it", true},
        {"--preferences --script " + script, 2, "qelprint: --script FILE needs --png-dir DIR", true},
        {"--preferences --png-dir " + pictures, 2, "qelprint: --png-dir DIR draws the pages of a sheet played headless",
         true},
        {"--script " + script + " --png-dir " + pictures, 2,
         "qelprint: --script plays a sheet: give --preferences or --printer-properties with it", true},
        {"--preferences --printer-properties --script " + script + " --png-dir " + pictures, 2,
         "qelprint: give --preferences or --printer-properties, not both", true},
        {"--preferences --secure-print 12", 2,
         "qelprint: --secure-print gives one print its secure-print ID and password and stores nothing: enter them in "
         "the printing preferences' User Setting, or give --secure-print to a print",
         false},
        {"--printer-properties --user Ann --department Sales", 2,
         "qelprint: --user gives one print its registered user and password and stores nothing: enter them in the "
         "printing preferences' Authentication/Department",
         false},
        {"--watermark-tiled", 2,
         "qelprint: --watermark-tiled repeats the watermark over the page, and the settings of the printer have none "
         "turned on: give --watermark TEXT with it",
         false},
        {"--output -", 2, "qelprint: --output needs the name of the job file to write, e.g. --output job.prn; '-'",
         false},
        {"--output ''", 2, "qelprint: --output needs the name of the job file to write, e.g. --output job.prn; ''",
         false},
        {"--sandbox ''", 2, "qelprint: --sandbox needs a folder, not an empty name", false},
        {"--form 0", 2, "qelprint: --form takes the number of a registered form, from 1", false},
        {"--nup 3", 2, "qelprint: --nup takes 1, 2, 4, 6, 9 or 16 pages per sheet, not 3", false},
        {"--model 8471q", 2, "qelprint: unknown model '8471q' (--model takes 8840, 8840P, 8471 or 8471P)", false},
        {"--watermark ''", 2, "qelprint: --watermark needs a text to print", false},
        {"--watermark '   ' --watermark-tiled", 2, "qelprint: --watermark needs a text to print", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto [status, output, errors] = RunApart(c.arguments);
        EXPECT_EQ(status, c.status) << output << errors;
        EXPECT_NE((c.status == 0 ? output : errors).find(c.said), std::string::npos) << output << errors;
        EXPECT_EQ(errors.find("usage:") != std::string::npos, c.usage) << errors;
        EXPECT_EQ(output.find("printed"), std::string::npos) << output;
        EXPECT_EQ((output + errors).find("winplat:"), std::string::npos) << output << errors;
        if (c.arguments.find("--script") == std::string::npos) {
            EXPECT_EQ((output + errors).find("the script"), std::string::npos) << output << errors;
        }
    }
}

// The Layout page's warning about an empty chapter list, answered by the script's queued answer:
// drawn over the sheet beside the page pictures and told on standard error, as is the question a
// form job asks while printing; the command ends as it always does.
TEST_F(SheetCommandTest, EveryMessageBoxIsDrawnAndToldOnStandardError)
{
    const fs::path pictures = fs::path(sandbox_) / "pictures";
    const std::string script = Script("page 3\nclick 1294\nanswer ok\npage 4\ncancel\n");
    const auto [status, output, errors] =
        RunApart("--preferences --script " + script + " --png-dir " + pictures.string());
    ASSERT_EQ(status, 0) << output << errors;
    EXPECT_NE(output.find("cancelled, nothing changed"), std::string::npos) << output;
    EXPECT_NE(errors.find("message box \""), std::string::npos) << errors;
    EXPECT_NE(errors.find("answered OK:\n  Nothing has been entered. \n  Enter the pages at which a chapter starts.\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(output.find("Nothing has been entered"), std::string::npos) << "the box goes to standard error only";
    // The box over the sheet: the sheet's picture and the box's are one picture of the sheet's size.
    const auto sheet = PngSize(pictures / "page-3.png");
    EXPECT_GT(sheet.first, 300u);
    EXPECT_EQ(PngSize(pictures / "message-box-1.png"), sheet);
    EXPECT_NE(output.find((pictures / "message-box-1.png").string()), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(pictures / "page-4.png")) << "the warning keeps the Layout page";

    // A form job asks whether to replace the form file it records into once the file is there.
    fs::create_directories(fs::path(sandbox_) / "command" / "drive_c" / "Forms");
    const std::string form = "--create-form 'C:\\Forms\\logo.zlf' --output " + sandbox_ + "/form.prn";
    const auto first = RunApart(form);
    ASSERT_EQ(std::get<0>(first), 0) << std::get<1>(first) << std::get<2>(first);
    EXPECT_EQ(std::get<2>(first).find("message box"), std::string::npos) << std::get<2>(first);
    const auto again = RunApart(form);
    ASSERT_EQ(std::get<0>(again), 0) << std::get<1>(again) << std::get<2>(again);
    EXPECT_NE(std::get<1>(again).find("printed"), std::string::npos) << std::get<1>(again);
    EXPECT_NE(std::get<2>(again).find("answered Yes:\n  C:\\Forms\\logo.zlf already exists."), std::string::npos)
        << std::get<2>(again);
}

}  // namespace

namespace {

// Settings accepted in the printing preferences come back to the print command as an
// application receives them, and the next print prints with them, with the options it gives over
// them.
TEST_F(SheetCommandTest, AcceptedPreferencesAreUsedByTheNextPrint)
{
    const fs::path job = fs::path(sandbox_) / "job.prn";
    auto jobText = [&] {
        std::ifstream file(job, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    struct Step {
        std::string arguments;
        const char* said;
        bool duplex;  // the print's job header asks for two-sided printing
    } steps[] = {
        {"--output " + job.string() + " " + QELMAR_SAMPLE_DOCUMENT, "printed", false},
        {"--duplex long --preferences --script " + Script("page 3\ncancel\n", "cancel.txt"),
         "cancelled, nothing changed", false},
        {"--output " + job.string() + " " + QELMAR_SAMPLE_DOCUMENT, "printed", false},
        {"--duplex long --preferences --script " + Script("page 3\nok\n", "ok.txt"), "accepted; the next print", false},
        {"--output " + job.string() + " " + QELMAR_SAMPLE_DOCUMENT, "with the settings accepted", true},
        // An option given changes its own setting; the others stay as accepted.
        {"--copies 2 --output " + job.string() + " " + QELMAR_SAMPLE_DOCUMENT, "with the settings accepted", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.arguments);
        const bool prints = step.arguments.find("--preferences") == std::string::npos;
        const auto [status, text] = Run(step.arguments + (prints ? "" : " --png-dir " + sandbox_ + "/p"));
        ASSERT_EQ(status, 0) << text;
        EXPECT_NE(text.find(step.said), std::string::npos) << text;
        if (prints) {
            EXPECT_EQ(jobText().find("@PJL SET DUPLEX=ON") != std::string::npos, step.duplex);
        }
    }
}

}  // namespace
