// Print commands run at once into one sandbox: each that reports success has its own job id, its
// own document in its own output file and its job file in the spool, and the state database stays
// sound, also while printers are installed and settings change around them. Forms recorded at once
// each get a number of their own. A lost database does not bring job ids back.
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "form_registry.h"
#include "print_form.h"
#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One print command started in the background, its stdout and stderr in `log`.
struct Command {
    std::string document;  // the document's name, as its output must carry it
    fs::path output;
    fs::path log;
    bool printsJob = true;  // --create-form records a form and prints nothing
    pid_t pid = -1;
    int status = -1;
    bool ended = false;
    DWORD jobId = 0;

    // Reaps the command when it ended (waiting for it with `wait`); false while it runs.
    bool Reap(bool wait)
    {
        if (ended) return true;
        int raw = 0;
        pid_t got = pid > 0 ? waitpid(pid, &raw, wait ? 0 : WNOHANG) : -1;
        if (got == 0) return false;
        ended = true;
        if (got == pid) status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
    }
};

pid_t Spawn(const std::vector<std::string>& args, const fs::path& log, const fs::path& input = {})
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Under the sanitizers, the leak checker's own helper crashes at the end of a command started
    // from a test program ("Tracer caught signal 11"), so commands run here check no leaks; the
    // in-process tests check the same code for them.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("ASAN_OPTIONS=", 0) != 0) variables.emplace_back(*variable);
    variables.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

class SandboxSharingTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        testing_support::SandboxTest::SetUp();
        shared_ = sandbox_ + "/shared";
        fs::create_directories(shared_ + "/drive_c/Forms");
    }

    // A one-page document named `name`.
    fs::path WriteDocument(const std::string& name)
    {
        fs::path file = fs::path(sandbox_) / (name + ".qdoc");
        std::ofstream(file) << "qdoc 1\ndocument \"" << name << "\"\npage 612 792\n  move 72 72\n  line 300 300\n"
                            << "  stroke #000000 2\nend\n";
        return file;
    }

    Command Start(const std::string& name, const std::string& model, std::vector<std::string> extra,
                  const std::string& driverDir = testing_support::DriverDirectory(), const fs::path& input = {})
    {
        Command command;
        command.document = name;
        command.output = fs::path(sandbox_) / (name + ".prn");
        command.log = fs::path(sandbox_) / (name + ".log");
        command.printsJob = std::find(extra.begin(), extra.end(), "--create-form") == extra.end();
        std::vector<std::string> args = {QELMAR_QELPRINT,         "--sandbox", shared_,
                                         "--driver-dir",          driverDir,   "--output",
                                         command.output.string(), "--model",   model};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(WriteDocument(name).string());
        command.pid = Spawn(args, command.log, input);
        return command;
    }

    // Waits for every command; reads each one's exit status and job id.
    static void Finish(std::vector<Command>& commands)
    {
        for (Command& command : commands) {
            command.Reap(true);
            std::smatch match;
            const std::string log = ReadAll(command.log);
            if (std::regex_search(log, match, std::regex(", job ([0-9]+) -> "))) command.jobId = std::stoul(match[1]);
        }
    }

    // Every command succeeded; every printed one has a new id, its own document in its own
    // output, and that output is the job file the spooler lists, written once: the spool folder
    // holds no copy of it.
    void ExpectOwnJobs(const std::vector<Command>& commands, std::set<DWORD>& ids)
    {
        for (const Command& command : commands) {
            SCOPED_TRACE(command.document);
            EXPECT_EQ(command.status, 0) << ReadAll(command.log);
            if (!command.printsJob) continue;
            ASSERT_NE(command.jobId, 0u) << ReadAll(command.log);
            EXPECT_TRUE(ids.insert(command.jobId).second) << "job id " << command.jobId << " handed out twice";
            const std::string output = ReadAll(command.output);
            EXPECT_NE(output.find(command.document), std::string::npos) << "the output holds another document";
            EXPECT_EQ(ListedJobFile(command.jobId), command.output.string());
            const fs::path spoolCopy =
                fs::path(shared_) / "state/spool" / ("job-" + std::to_string(command.jobId) + ".prn");
            EXPECT_FALSE(fs::exists(spoolCopy)) << spoolCopy;
        }
    }

    // The file the sandbox's job list names for a job; empty when the job is not listed.
    std::string ListedJobFile(DWORD jobId)
    {
        sqlite3* db = nullptr;
        std::string file;
        if (sqlite3_open_v2((shared_ + "/state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT file FROM jobs WHERE id = ?", -1, &query, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(query, 1, jobId);
                if (sqlite3_step(query) == SQLITE_ROW)
                    file = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            }
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return file;
    }

    // The database passes its full check and lists every job id handed out.
    void ExpectSoundDatabase(const std::set<DWORD>& ids)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((shared_ + "/state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        std::set<DWORD> listed;
        sqlite3_stmt* jobs = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id FROM jobs", -1, &jobs, nullptr), SQLITE_OK);
        while (sqlite3_step(jobs) == SQLITE_ROW) listed.insert(static_cast<DWORD>(sqlite3_column_int64(jobs, 0)));
        sqlite3_finalize(jobs);
        sqlite3_close(db);
        for (DWORD id : ids) EXPECT_TRUE(listed.count(id)) << "job " << id << " is not listed";
    }

    std::string shared_;
};

TEST_F(SandboxSharingTest, EightCommandsAtOnceEachGetTheirOwnJob)
{
    std::set<DWORD> ids;
    for (int round = 0; round < 4; ++round) {
        std::vector<Command> commands;
        for (int i = 0; i < 8; ++i)
            commands.push_back(Start("Concurrent-" + std::to_string(round) + "-" + std::to_string(i), "8840", {}));
        Finish(commands);
        ExpectOwnJobs(commands, ids);
    }
    EXPECT_EQ(ids.size(), 32u);
    ExpectSoundDatabase(ids);
}

// The output method and the credentials a command gives are its own job's, whatever the other
// commands printing into the sandbox at the same time give: a plain print beside a held one or a
// secure one is neither held nor given their ID, and two secure prints each go out under their
// own ID and password. Every round's jobs are read, not their timing.
TEST_F(SandboxSharingTest, EachJobCarriesItsOwnOutputMethodAndCredentials)
{
    // The job header's lines of the output method and the secure print (CR LF ended).
    auto holdLines = [](const std::string& job) {
        std::string lines;
        std::istringstream header(job);
        for (std::string line; std::getline(header, line) && line.rfind("@PJL ENTER", 0) != 0;)
            if (line.rfind("@PJL SET HOLD", 0) == 0) lines += line.substr(0, line.size() - 1) + "\n";
        return lines;
    };
    struct Kind {
        const char* name;
        std::vector<std::string> options;
        const char* password;            // the line on standard input (null: none)
        std::vector<std::string> lines;  // the HOLD lines the job carries
    };
    const Kind kinds[] = {
        {"held", {"-o", "nOutputMethod=13"}, nullptr, {"@PJL SET HOLD=ON"}},
        {"plain", {}, nullptr, {"@PJL SET HOLD=OFF"}},
        {"secureA",
         {"--secure-print", "1111"},
         "4444",
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"1111\""}},
        {"secureB",
         {"--secure-print", "2222"},
         "5555",
         {"@PJL SET HOLD=STORE", "@PJL SET HOLDTYPE=PRIVATE", "@PJL SET HOLDKEY=\"2222\""}},
    };
    // The printer is installed before the rounds.
    std::vector<Command> first = {Start("Install", "8840", {})};
    Finish(first);
    ASSERT_EQ(first[0].status, 0) << ReadAll(first[0].log);
    std::map<std::string, std::set<std::string>> passwords;  // each kind's HOLDPASSWORD lines
    for (int round = 0; round < 12; ++round) {
        std::vector<Command> commands;
        for (const Kind& kind : kinds) {
            fs::path input;
            if (kind.password) {
                input = fs::path(sandbox_) / (std::string(kind.name) + ".password");
                std::ofstream(input) << kind.password << "\n";
            }
            commands.push_back(Start(std::string(kind.name) + "-" + std::to_string(round), "8840", kind.options,
                                     testing_support::DriverDirectory(), input));
        }
        Finish(commands);
        for (size_t i = 0; i < commands.size(); ++i) {
            SCOPED_TRACE(commands[i].document);
            ASSERT_EQ(commands[i].status, 0) << ReadAll(commands[i].log);
            const std::string job = ReadAll(commands[i].output);
            std::string held;
            for (const std::string& line : kinds[i].lines) held += line + "\n";
            const std::string lines = holdLines(job);
            std::string withoutPassword;
            std::istringstream each(lines);
            for (std::string line; std::getline(each, line);) {
                if (line.rfind("@PJL SET HOLDPASSWORD=", 0) == 0) passwords[kinds[i].name].insert(line);
                else withoutPassword += line + "\n";
            }
            EXPECT_EQ(withoutPassword, held);
        }
    }
    // Each secure print's password is its own in every round, and no other job carries one.
    EXPECT_EQ(passwords.count("held") + passwords.count("plain"), 0u);
    ASSERT_EQ(passwords["secureA"].size(), 1u);
    ASSERT_EQ(passwords["secureB"].size(), 1u);
    EXPECT_NE(*passwords["secureA"].begin(), *passwords["secureB"].begin());
}

// The first round installs the four models' printers at once; forms are recorded and other
// options printed while this process changes a printer's settings and printer data the whole time.
TEST_F(SandboxSharingTest, InstallsAndSettingsChangesMixedIn)
{
    static const char* const kModels[] = {"8840", "8471", "8840P", "8471P"};
    ASSERT_TRUE(platform::SetSandboxRoot(shared_));
    std::set<DWORD> ids;
    int formsRecorded = 0;
    DWORD settingsWritten = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<Command> commands;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "Mixed-" + std::to_string(round) + "-" + std::to_string(i);
            std::vector<std::string> extra;
            if (round > 0 && i == 0) {
                extra = {"--create-form", "C:\\Forms\\" + name + ".zlf"};
                ++formsRecorded;
            } else if (i % 3 == 1) {
                extra = {"--paper", "A3", "--duplex", "long"};
            } else if (i % 3 == 2) {
                extra = {"--nup", "2", "--color", "mono"};
            }
            commands.push_back(Start(name, kModels[i % 4], extra));
        }
        // Settings changes from this process while the commands run.
        std::u16string printerName = u"norvik 8840";
        bool refused = false;
        for (bool running = true; running;) {
            HANDLE printer = nullptr;
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
            if (OpenPrinterW(printerName.data(), &printer, &defaults)) {
                DWORD needed = 0;
                GetPrinterW(printer, 2, nullptr, 0, &needed);
                std::vector<BYTE> info(needed);
                if (needed && GetPrinterW(printer, 2, info.data(), needed, &needed)) {
                    std::u16string comment =
                        u"changed " + std::u16string(1, static_cast<char16_t>(u'0' + settingsWritten % 10));
                    auto* record = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
                    record->pComment = comment.data();
                    const bool set = SetPrinterW(printer, 2, info.data(), 0);
                    EXPECT_TRUE(set) << "error " << GetLastError();
                    refused = refused || !set;
                }
                std::u16string value = u"MixedSetting";
                EXPECT_EQ(
                    SetPrinterDataW(printer, value.data(), REG_DWORD, reinterpret_cast<BYTE*>(&settingsWritten), 4),
                    ERROR_SUCCESS);
                ++settingsWritten;
                ClosePrinter(printer);
            }
            running = false;
            for (Command& command : commands) running = !command.Reap(false) || running;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Finish(commands);
        // A refused change is told with what the commands said meanwhile (a printer installed again).
        if (refused)
            for (const Command& command : commands) ADD_FAILURE() << command.document << ": " << ReadAll(command.log);
        // No command takes a printer another one is changing for a damaged one.
        for (const Command& command : commands)
            EXPECT_EQ(ReadAll(command.log).find("installed again"), std::string::npos) << ReadAll(command.log);
        ExpectOwnJobs(commands, ids);
    }
    EXPECT_GT(settingsWritten, 0u);
    for (const char* model : kModels)
        EXPECT_TRUE(platform::PrinterExists(u"norvik " + std::u16string(model, model + std::strlen(model))));

    // Each recorded form is a file of its own, begun with its header.
    int formFiles = 0;
    for (const auto& entry : fs::directory_iterator(shared_ + "/drive_c/Forms"))
        formFiles += entry.path().extension() == ".zlf" && fs::file_size(entry.path()) > 0 ? 1 : 0;
    EXPECT_EQ(formFiles, formsRecorded);
    ExpectSoundDatabase(ids);
}

// Commands recording forms at once: every one succeeds and reports a number no other got, the
// user's forms hold each path once under the number its command reported, and each form file
// holds its own form's name and a page.
TEST_F(SandboxSharingTest, FormsRecordedAtOnceEachGetANumberOfTheirOwn)
{
    std::map<DWORD, std::string> reported;  // number -> the command's document (its form's name)
    for (int round = 0; round < 2; ++round) {
        std::vector<Command> commands;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "Form-" + std::to_string(round) + "-" + std::to_string(i);
            commands.push_back(Start(name, "8840", {"--create-form", "C:\\Forms\\" + name + ".zlf"}));
        }
        Finish(commands);
        for (const Command& command : commands) {
            SCOPED_TRACE(command.document);
            const std::string log = ReadAll(command.log);
            EXPECT_EQ(command.status, 0) << log;
            std::smatch match;
            if (!std::regex_search(log, match, std::regex("recorded form ([0-9]+) of "))) {
                ADD_FAILURE() << log;
                continue;
            }
            const DWORD number = std::stoul(match[1]);
            EXPECT_TRUE(reported.emplace(number, command.document).second) << "form " << number << " reported twice";
            // The form's name sits at byte 16 of its header; its page follows the 224-byte header.
            const std::string file = ReadAll(fs::path(shared_) / "drive_c/Forms" / (command.document + ".zlf"));
            EXPECT_GT(file.size(), 224u);
            EXPECT_EQ(std::string(file.size() > 16 ? file.c_str() + 16 : ""), command.document);
        }
    }
    ASSERT_TRUE(platform::SetSandboxRoot(shared_));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\VARDEN TESSORA\\VARDEN TESSORA norvik PCL XL\\norvik 8840",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD count = 0, size = sizeof count;
    EXPECT_EQ(RegQueryValueExW(key, u"FormCount", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 16u);
    for (const auto& [number, document] : reported) {
        WCHAR path[MAX_PATH] = {};
        size = sizeof path;
        const std::u16string name = u"Form" + std::u16string(wstr::FromAscii(std::to_string(number)));
        EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(wstr::ToUtf8(wstr::View(path)), "C:\\Forms\\" + document + ".zlf") << "form " << number;
    }
    RegCloseKey(key);
}

// A form another command records while a view of the forms is open stays registered when the view
// publishes: the view's list of forms is merged into the store as it is then, whether the view
// deleted a form (as Overlay Information stores a deletion) or wrote a fresh printer's empty list
// (as the preferences do when they open); nothing of the view's list is published as it stood.
TEST_F(SandboxSharingTest, AFormRecordedWhileAViewOfTheFormsIsOpenStaysRegistered)
{
    struct Case {
        const char* what;
        std::vector<std::string> before;       // the forms recorded before the view begins
        std::vector<std::u16string> viewList;  // the list the view writes
        std::vector<std::string> expected;     // the forms registered after the view's end
    } const cases[] = {
        {"the view deletes form one", {"one", "two"}, {u"C:\\Forms\\two.zlf"}, {"two", "three"}},
        {"the view writes a fresh printer's empty list", {}, {}, {"three"}},
    };
    const std::u16string printer = u"norvik 8840";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        fs::remove_all(shared_ + "/state");
        for (const std::string& name : test.before) {
            std::vector<Command> recorded = {Start(name, "8840", {"--create-form", "C:\\Forms\\" + name + ".zlf"})};
            Finish(recorded);
            ASSERT_EQ(recorded[0].status, 0) << ReadAll(recorded[0].log);
        }
        std::vector<Command> installed = {Start("install", "8840", {})};
        Finish(installed);
        ASSERT_EQ(installed[0].status, 0) << ReadAll(installed[0].log);
        ASSERT_TRUE(platform::SetSandboxRoot(shared_));
        ASSERT_TRUE(platform::BeginPrivateRegistry());
        const std::vector<std::u16string> atOpen = qelprint::RegisteredForms(printer);
        ASSERT_EQ(atOpen.size(), test.before.size());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                                  u"Software\\VARDEN TESSORA\\VARDEN TESSORA norvik PCL XL\\norvik 8840", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_TRUE(
            Frm_ChangeInTransaction(key, [&](HKEY joined) { return Frm_SaveList(joined, test.viewList, atOpen); }));
        RegCloseKey(key);

        std::vector<Command> meanwhile = {Start("three", "8840", {"--create-form", "C:\\Forms\\three.zlf"})};
        Finish(meanwhile);
        ASSERT_EQ(meanwhile[0].status, 0) << ReadAll(meanwhile[0].log);

        HKEY viewKey = nullptr;
        const platform::PrivateRegistryMerge merge = qelprint::FormListMerge(printer, viewKey, atOpen);
        EXPECT_EQ(platform::EndPrivateRegistry(0, {merge}), static_cast<DWORD>(ERROR_SUCCESS));
        if (viewKey) RegCloseKey(viewKey);
        std::vector<std::string> registered;
        for (const std::u16string& path : qelprint::RegisteredForms(printer))
            registered.push_back(fs::path(wstr::ToUtf8(path).substr(9)).stem().string());
        EXPECT_EQ(registered, test.expected);
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_));
    }
}

// After the database is lost, the next job id is above every job file still in the spool.
TEST_F(SandboxSharingTest, AfterTheDatabaseIsLostJobIdsStayAboveEveryJobFile)
{
    std::vector<Command> first = {Start("Before-loss", "8840", {})};
    Finish(first);
    ASSERT_EQ(first[0].status, 0) << ReadAll(first[0].log);
    // A stray job file from earlier runs with a high id.
    std::ofstream(shared_ + "/state/spool/job-41.prn") << "kept";
    for (const char* part : {"", "-wal", "-shm"}) fs::remove(shared_ + "/state/state.db" + part);

    std::vector<Command> after = {Start("After-loss", "8840", {})};
    Finish(after);
    ASSERT_EQ(after[0].status, 0) << ReadAll(after[0].log);
    EXPECT_GT(after[0].jobId, 41u);
    EXPECT_EQ(ReadAll(shared_ + "/state/spool/job-41.prn"), "kept");
    EXPECT_NE(ReadAll(after[0].output).find("After-loss"), std::string::npos);
}

// A printer whose stored printer-wide record was damaged is installed again, with a message; a
// command given another driver folder than the one installed updates the installed driver.
TEST_F(SandboxSharingTest, DamagedPrinterIsInstalledAgainAndAnotherDriverFolderUpdatesIt)
{
    auto run = [&](const std::string& name, const std::string& driverDir) {
        std::vector<Command> commands = {Start(name, "8840", {}, driverDir)};
        Finish(commands);
        EXPECT_EQ(commands[0].status, 0) << ReadAll(commands[0].log);
        EXPECT_NE(ReadAll(commands[0].output).find(name), std::string::npos);
        return ReadAll(commands[0].log);
    };
    auto chunkSize = [&] {
        std::u16string printerName = u"norvik 8840", value = u"Private DevMode02";
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults));
        DWORD type = 0, needed = 0;
        GetPrinterDataW(printer, value.data(), &type, nullptr, 0, &needed);
        ClosePrinter(printer);
        return needed;
    };
    EXPECT_EQ(run("Installed", testing_support::DriverDirectory()).find("installed again"), std::string::npos);

    ASSERT_TRUE(platform::SetSandboxRoot(shared_));
    {
        std::u16string printerName = u"norvik 8840", value = u"Private DevMode02";
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printerName.data(), &printer, &defaults));
        BYTE cut[10] = {};
        ASSERT_EQ(SetPrinterDataW(printer, value.data(), REG_BINARY, cut, sizeof cut), ERROR_SUCCESS);
        ClosePrinter(printer);
    }
    EXPECT_NE(run("Repaired", testing_support::DriverDirectory())
                  .find("\"norvik 8840\" has a damaged printer-wide record; it is installed again"),
              std::string::npos);
    EXPECT_EQ(chunkSize(), 1024u);

    // The same driver files in another folder (hard links: the driver folder holds no links).
    const fs::path other = fs::path(sandbox_) / "other-driver";
    fs::create_directories(other);
    for (const auto& entry : fs::directory_iterator(testing_support::DriverDirectory()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("QELMAR_", 0) == 0)
            fs::create_hard_link(entry.path(), other / entry.path().filename());
    EXPECT_NE(run("Upgraded", other.string()).find("printer driver updated from"), std::string::npos);
    EXPECT_EQ(fs::path(platform::InstalledDriverDirectory(u"VARDEN TESSORA norvik PCL XL")), other);
    EXPECT_EQ(run("Again", other.string()).find("updated"), std::string::npos);
}

}  // namespace
