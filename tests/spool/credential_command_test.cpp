// The print command's credentials and box as a person gives them: what the printer's properties
// ask for is named at once with the option that gives it, a secure-print ID goes alone where the
// printer takes no password, options that contradict each other are refused, the box file name has
// one limit that the job never cuts, and the notes of the printer's rules speak only of the options
// given, never of a password.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "command_output.h"
#include "file_text.h"
#include "sandbox_fixture.h"

namespace {

namespace fs = std::filesystem;

class CredentialCommandTest : public testing_support::SandboxTest {
protected:
    // Runs the print command on the sample document in the test's sandbox with `input` on standard
    // input; its exit status and what it said.
    std::pair<int, std::string> Print(const std::string& options, const std::string& input = "")
    {
        const fs::path stdinFile = fs::path(sandbox_) / "stdin.txt";
        std::ofstream(stdinFile) << input;
        const std::string command = "ASAN_OPTIONS=detect_leaks=0 timeout -s KILL 300 " + std::string(QELMAR_QELPRINT) +
                                    " --sandbox " + sandbox_ + "/command --driver-dir " +
                                    testing_support::DriverDirectory() + " --output " + Output().string() + " " +
                                    options + " " + QELMAR_SAMPLE_DOCUMENT + " < " + stdinFile.string() + " 2>&1";
        return testing_support::CommandOutput(command);
    }

    // Plays `steps` on a sheet ("--printer-properties" or "--preferences") and presses its OK, as a
    // person would.
    // What the sheet said (its message boxes among it).
    std::string Accept(const std::string& sheet, const std::string& steps, const std::string& options = "")
    {
        const fs::path script = fs::path(sandbox_) / "sheet.txt";
        std::ofstream(script) << steps << "ok\n";
        const auto [status, text] =
            Print(options + " " + sheet + " --script " + script.string() + " --png-dir " + sandbox_ + "/sheet");
        EXPECT_EQ(status, 0) << text;
        EXPECT_NE(text.find(": accepted"), std::string::npos) << text;
        return text;
    }

    fs::path Output() const { return fs::path(sandbox_) / "job.prn"; }

    // The job's PJL header lines, each without its line end.
    std::vector<std::string> HeaderLines() const
    {
        std::ifstream in(Output(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line) && line.rfind("@PJL ENTER", 0) != 0;)
            if (line.rfind("@PJL SET ", 0) == 0) lines.push_back(line.substr(0, line.find('\r')));
        return lines;
    }

    bool HeaderHas(const std::string& line) const
    {
        const std::vector<std::string> lines = HeaderLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

// Printer properties as a person sets them: Configure page, Device Options (Secure Print Only,
// User Authentication, Account Track), and the Settings page's check boxes.
constexpr char kSecurePrintOnly[] = "page 1\nselect 1078 10\nselect 1081 1\n";
constexpr char kUserAuthentication[] = "page 1\nselect 1078 11\nselect 1081 1\n";
constexpr char kAccountTrack[] = "page 1\nselect 1078 12\nselect 1081 1\n";
constexpr char kHardenedSecurityMode[] = "page 2\nclick 1863\n";
constexpr char kAuthenticationDialogWhenPrinting[] = "page 2\nclick 2190\n";

// A secure print, a department and a registered user entered and accepted in the printing
// preferences' User Setting and Authentication/Department dialogs.
constexpr char kStoredCredentials[] = "page 2\nclick 1285\nclick 1424\ntype 77\nclick 2027\ntype 4321\nok\n"
                                      "click 2170\nclick 1872\nclick 1874\ntype erin\nclick 2028\ntype 9753\n"
                                      "click 1870\ntype D3\nclick 2029\ntype 8642\nok\n";

// The notes of the printer's rules tell a change only of an option this command gave, with the
// rule's reason, however the accepted preferences differ from the defaults; the credentials the
// preferences hold, the ones the command enters and their passwords' stored forms appear in no
// note and no message.
TEST_F(CredentialCommandTest, RuleNotesTellOnlyTheOptionsGivenAndNoPassword)
{
    ASSERT_EQ(Print("").first, 0);
    Accept("--printer-properties", std::string(kSecurePrintOnly) + kUserAuthentication + kAccountTrack);
    Accept("--preferences", kStoredCredentials);
    struct Step {
        const char* options;
        const char* input;
        std::vector<std::string> notes;  // each note told, after "the printer's rules changed "
        std::vector<std::string> lines;  // lines of the job's header
    };
    const Step steps[] = {
        {"", "", {}, {"@PJL SET HOLDKEY=\"77\"", "@PJL SET ACCOUNTCODE=\"D3\"", "@PJL SET AUTHUSER=\"erin\""}},
        {"--secure-print 88", "9999\n", {}, {"@PJL SET HOLDKEY=\"88\""}},
        {"--user bob --department D4",
         "1111\n2222\n",
         {},
         {"@PJL SET AUTHUSER=\"bob\"", "@PJL SET ACCOUNTCODE=\"D4\""}},
        {"--copies 2", "", {}, {}},
        // Poster pages print one side only: the one option the rule changes is told, alone.
        {"--poster 2 --duplex long --secure-print 89",
         "3333\n",
         {"Print Type (-o nDuplex) from \"2-Sided\" to \"1-Sided\": 2-sided printing is turned off: poster pages are "
          "printed on one side only.\n"},
         {"@PJL SET DUPLEX=OFF", "@PJL SET HOLDKEY=\"89\""}},
    };
    // A password's stored form is written in hexadecimal digits; the record's password fields are
    // named "ab...Pass" and "n...PassLen".
    const std::regex secret(R"([0-9A-Fa-f]{16}|Pass\b|PassLen)");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.options);
        const auto [status, text] = Print(step.options, step.input);
        ASSERT_EQ(status, 0) << text;
        size_t told = 0;
        for (size_t at = text.find("the printer's rules changed"); at != std::string::npos;
             at = text.find("the printer's rules changed", at + 1))
            ++told;
        EXPECT_EQ(told, step.notes.size()) << text;
        for (const std::string& note : step.notes)
            EXPECT_NE(text.find("qelprint: the printer's rules changed " + note), std::string::npos) << text;
        EXPECT_FALSE(std::regex_search(text, secret)) << text;
        for (const std::string& line : step.lines) EXPECT_TRUE(HeaderHas(line)) << line;
    }
}

// What the printer's properties make a job need and no option or stored value gives is named at
// once, each with its reason and the option that gives it; so are the empty password lines of
// the credentials given, in the order given, and a password too long is said to be too long. The
// job printed before stays as it was.
TEST_F(CredentialCommandTest, WhatIsMissingIsNamedAtOnce)
{
    ASSERT_EQ(Print("").first, 0);
    const std::string earlier = testing_support::FileText(Output());
    struct Step {
        const char* properties;   // printer properties changed first ("" none)
        const char* preferences;  // then the printing preferences accepted ("" none)
        const char* options;
        const char* input;
        int status;                     // 2: a value given is not taken, 1: something is missing
        std::vector<std::string> told;  // parts of what the command says, in this order
        const char* notTold;            // what it never says ("" nothing checked)
    };
    const std::string secureAndDepartment = std::string(kSecurePrintOnly) + kAccountTrack;
    const std::string askedWhenPrinting = "page 1\nselect 1078 10\nselect 1081 0\n" + std::string(kUserAuthentication) +
                                          kAuthenticationDialogWhenPrinting;
    const Step steps[] = {
        {secureAndDepartment.c_str(),
         "",
         "",
         "",
         1,
         {"the printer holds every job for secure print (Secure Print Only) and no secure-print ID and password are "
          "stored: give --secure-print ID",
          "; the printer counts jobs by department (Account Track) and no department and password are stored: give "
          "--department NAME",
          "; nothing was printed"},
         ""},
        {"",
         "",
         "--user erin --department D3",
         "\n\n",
         2,
         {"the password lines for --user erin and --department D3 are empty: the printer takes no registered user or "
          "department without a password"},
         ""},
        {"",
         "",
         "--department D1 --secure-print 12",
         "123456789\n123456789\n",
         2,
         {"the password for --secure-print 12 cannot be entered: it is too long. The secure-print password field "
          "takes 4 to 8 characters, digits 0-9 only",
          "the password for --department D1 cannot be entered: it is too long. The department password field takes up "
          "to 8 characters, digits 0-9 only"},
         "too short"},
        // The printer's own dialog at the start of the job asks for the department and, as a
        // registered user was chosen in the preferences, for the user.
        {askedWhenPrinting.c_str(),
         "page 2\nclick 2170\nclick 1872\nclick 1874\ntype erin\nclick 2028\ntype 9753\nclick 1870\ntype D3\nclick "
         "2029\ntype 8642\nok\n",
         "",
         "",
         1,
         {"the printer asks for the department and the registered user when printing, each with its password; give "
          "--department NAME and --user NAME with their passwords on lines of standard input"},
         ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.properties) + step.options);
        if (*step.properties) Accept("--printer-properties", step.properties);
        if (*step.preferences) Accept("--preferences", step.preferences);
        const auto [status, text] = Print(step.options, step.input);
        EXPECT_EQ(status, step.status) << text;
        EXPECT_TRUE(testing_support::FileText(Output()) == earlier) << "the earlier job was changed";
        size_t at = 0;
        for (const std::string& part : step.told) {
            at = text.find(part, at);
            EXPECT_NE(at, std::string::npos) << part << "\n" << text;
        }
        if (*step.notTold) {
            EXPECT_EQ(text.find(step.notTold), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("123456789"), std::string::npos) << text;
    }
}

// In Hardened Security Mode the printer takes a secure-print ID and a registered user without a
// password: the command asks for none and reads no line, and the job carries them alone, as the
// preferences' dialogs give them.
TEST_F(CredentialCommandTest, HardenedSecurityModeTakesTheIdAndTheUserAlone)
{
    ASSERT_EQ(Print("").first, 0);
    Accept("--printer-properties", std::string(kSecurePrintOnly) + kUserAuthentication + kHardenedSecurityMode);
    const auto [refused, why] = Print("");
    EXPECT_EQ(refused, 1) << why;
    EXPECT_NE(why.find("the printer holds every job for secure print (Secure Print Only) and no secure-print ID is "
                       "stored: give --secure-print ID (in Hardened Security Mode the printer takes it without a "
                       "password)"),
              std::string::npos)
        << why;
    EXPECT_EQ(why.find("standard input"), std::string::npos) << why;
    // The ID and a registered user entered in the preferences without a password serve the job.
    Accept("--preferences",
           "page 2\nclick 1285\nclick 1424\ntype 56\nok\nclick 2170\nclick 1872\nclick 1874\ntype bob\nok\n");
    struct Step {
        const char* options;
        const char* input;  // lines given all the same are neither read nor sent
        const char* id;
        const char* user;
    };
    for (const Step& step : {Step{"", "", "56", "bob"}, Step{"--secure-print 55 --user erin", "", "55", "erin"},
                             Step{"--secure-print 57 --user erin", "1234\n5678\n", "57", "erin"}}) {
        SCOPED_TRACE(std::string(step.options) + " < " + step.input);
        const auto [status, text] = Print(step.options, step.input);
        ASSERT_EQ(status, 0) << text;
        EXPECT_TRUE(HeaderHas(std::string("@PJL SET HOLDKEY=\"") + step.id + "\""));
        EXPECT_TRUE(HeaderHas(std::string("@PJL SET AUTHUSER=\"") + step.user + "\""));
        for (const std::string& line : HeaderLines()) EXPECT_EQ(line.find("PASSWORD"), std::string::npos) << line;
    }
}

// A box job needs its box number and file name, as the User Setting dialog refuses the box output
// methods without them. The file name's limit is 30 bytes of UTF-8, as the job line carries it:
// the dialog says so and keeps no more of a longer name, and the job carries the name whole.
TEST_F(CredentialCommandTest, ABoxJobNeedsItsBoxAndKeepsItsFileNameWhole)
{
    const std::string tenWide = "名前名前名前名前名前";  // 30 bytes of UTF-8
    const std::string thirtyWide = tenWide + tenWide + tenWide;
    struct Case {
        std::string options;
        int status;
        std::string told;                // part of what the command says ("" none checked)
        std::vector<std::string> lines;  // lines of the job's header
    };
    const Case cases[] = {
        {"-o nOutputMethod=7",
         1,
         "the job is saved in a box of the printer (output method \"Save in User Box\") and no box number and file "
         "name are given: give -o szBoxNumber=NUMBER and -o szBoxFileName=NAME, or enter them in the printing "
         "preferences' User Setting",
         {}},
        {"-o nOutputMethod=8 -o szBoxNumber= -o szBoxFileName=doc",
         1,
         "(output method \"Save in User Box and Print\") and no box number is given: give -o szBoxNumber=NUMBER,",
         {}},
        {"-o nOutputMethod=7 -o szBoxNumber=12 -o szBoxFileName=" + tenWide,
         0,
         "",
         {"@PJL SET HOLDTYPE=BOX", "@PJL SET BOXNUMBER=\"12\"", "@PJL SET BOXFILENAME=\"" + tenWide + "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Print(c.options);
        EXPECT_EQ(status, c.status) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        for (const std::string& line : c.lines) EXPECT_TRUE(HeaderHas(line)) << line;
    }
    // The dialog says the same limit at OK (the name still empty then), and keeps no more of a longer
    // name than the job carries.
    const std::string said = Accept(
        "--preferences", "page 2\nclick 1285\nclick 1419\ntype 12\nok\nclick 1421\ntype " + thirtyWide + "\nok\n",
        "-o nOutputMethod=7");
    EXPECT_NE(said.find("No name has been entered. \n  Enter 1 to 30 bytes. An accented letter counts as "
                        "two bytes, a character of other scripts as three or four."),
              std::string::npos)
        << said;
    const auto [status, text] = Print("");
    ASSERT_EQ(status, 0) << text;
    EXPECT_TRUE(HeaderHas("@PJL SET BOXFILENAME=\"" + tenWide + "\""));
}

// A stored password belongs to the name it was stored with. The reopened dialogs keep it while the
// name stays; a secure-print ID, user name or department typed over empties its password field,
// and OK asks for the new name's password rather than send the stored one under the new name.
TEST_F(CredentialCommandTest, AStoredPasswordGoesOnlyWithTheNameItWasStoredWith)
{
    ASSERT_EQ(Print("").first, 0);
    Accept("--printer-properties", std::string(kSecurePrintOnly) + kUserAuthentication + kAccountTrack);
    Accept("--preferences",
           "page 2\nclick 1285\nclick 1424\ntype 77\nclick 2027\ntype 4321\nok\nclick 2170\nclick 1872\nclick "
           "1874\ntype erin\nclick 2028\ntype Pw-erin9\nclick 1870\ntype sales\nclick 2029\ntype 4455\nok\n");
    // The lines of the job's header that carry the credentials.
    const auto credentials = [this] {
        std::vector<std::string> lines;
        for (const std::string& line : HeaderLines())
            if (std::regex_search(line, std::regex("^@PJL SET (HOLD|AUTH|ACCOUNT)"))) lines.push_back(line);
        return lines;
    };
    ASSERT_EQ(Print("").first, 0);
    const std::vector<std::string> stored = credentials();
    // The same names and passwords given to the command for this job alone.
    ASSERT_EQ(Print("--secure-print 78 --user mallory --department hr", "8765\nPw-mal7\n7788\n").first, 0);
    const std::vector<std::string> given = credentials();
    ASSERT_NE(given, stored);
    const auto retype = [](int field, const std::string& text) {
        return "click " + std::to_string(field) + "\nkey end\nkey shift+home\ntype " + text + "\n";
    };
    const std::string newNames = retype(1874, "mallory") + retype(1870, "hr");
    struct Step {
        const char* what;
        std::string steps;
        size_t refusals;                         // message boxes of OK refused
        const std::vector<std::string>& header;  // the job's credential lines
    };
    const Step steps[] = {
        {"reopened and left as they were", "page 2\nclick 1285\nok\nclick 2170\nok\n", 0, stored},
        {"new names, the passwords left",
         "page 2\nclick 1285\n" + retype(1424, "78") + "ok\ncancel\nclick 2170\n" + newNames + "ok\ncancel\n", 2,
         stored},
        {"new names with their own passwords",
         "page 2\nclick 1285\n" + retype(1424, "78") + "click 2027\ntype 8765\nok\nclick 2170\n" + newNames +
             "click 2028\ntype Pw-mal7\nclick 2029\ntype 7788\nok\n",
         0, given},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::string said = Accept("--preferences", step.steps);
        size_t boxes = 0;
        for (size_t at = said.find("qelprint: message box"); at != std::string::npos;
             at = said.find("qelprint: message box", at + 1))
            ++boxes;
        EXPECT_EQ(boxes, step.refusals) << said;
        const auto [status, text] = Print("");
        ASSERT_EQ(status, 0) << text;
        EXPECT_EQ(credentials(), step.header);
    }
}

// Options that contradict each other, or one given twice, are refused before anything is read,
// stored or printed.
TEST_F(CredentialCommandTest, ContradictingCredentialOptionsAreRefused)
{
    struct Case {
        const char* options;
        const char* told;
    };
    const Case cases[] = {
        {"--secure-print 1 -o nOutputMethod=0", "qelprint: --secure-print prints a secure job (output method 3, Secure "
                                                "Print), which -o nOutputMethod=0 contradicts"},
        {"--secure-print 1 -o nOutputMethod=7", "), which -o nOutputMethod=7 contradicts"},
        {"--secure-print 1 --secure-print 2", "qelprint: --secure-print is given twice (1 and 2): give it once"},
        {"--department D1 --department D2", "qelprint: --department is given twice (D1 and D2): give it once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto [status, text] = Print(c.options, "1234\n5678\n");
        EXPECT_EQ(status, 2) << text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(Output()));
        EXPECT_FALSE(fs::exists(fs::path(sandbox_) / "command" / "state")) << "the sandbox was set up";
    }
}

// With Secure Print Only the job keeps the output method Secure Print whatever -o gives, and the
// note names that device option as what decides it, not the other options given.
TEST_F(CredentialCommandTest, SecurePrintOnlyIsNamedAsWhatKeepsTheOutputMethod)
{
    ASSERT_EQ(Print("").first, 0);
    Accept("--printer-properties", kSecurePrintOnly);
    Accept("--preferences", "page 2\nclick 1285\nclick 1424\ntype 77\nclick 2027\ntype 4321\nok\n");
    const auto [status, text] = Print("-o nOutputMethod=0 --paper A4 --duplex long");
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("qelprint: the printer's rules changed -o nOutputMethod from \"Print\" to \"Secure Print\": "
                        "the printer holds every job for secure print (\"Secure Print Only\" in the printer "
                        "properties' device options), so its output method is Secure Print\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("cannot go with"), std::string::npos) << text;
    EXPECT_TRUE(HeaderHas("@PJL SET HOLDKEY=\"77\""));
}

// A list prints nothing: it reads no password line, even with the options that take one.
TEST_F(CredentialCommandTest, ListsReadNoPassword)
{
    for (const char* options : {"--list-settings --secure-print 5", "--list-papers --department D1",
                                "--list-settings --user erin --department D2"}) {
        SCOPED_TRACE(options);
        const auto [status, text] = Print(options);  // nothing on standard input
        EXPECT_EQ(status, 0) << text;
        EXPECT_EQ(text.find("password"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(Output()));
    }
}

}  // namespace
