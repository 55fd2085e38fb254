// The print command and its sheets where the sandbox works against them: a library planted where
// a system library would be, driver files that stored data names outside the driver folder, a
// read-only sandbox, a full disk, a file-size limit, damaged or foreign state, an oversized
// gradient and a job list holding the last ids. No code the sandbox holds runs, and each fault
// gets an answer that names it.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pclxl_reader.h"
#include "print_form.h"
#include "print_setup.h"
#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kDriversKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file below `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().string()] = ReadAll(entry.path());
    return files;
}

// How the command runs: its own sandbox's file-size limit, and as an unprivileged user (so that
// permissions hold also where the tests run as root).
struct RunLimits {
    std::optional<rlim_t> fileSize;
    // The file-size limit's signal left at its default (ending the process), as a shell's
    // "ulimit -f" leaves it; else ignored, so that the write fails with EFBIG.
    bool fileSizeSignal = false;
    bool unprivileged = false;
};

struct Outcome {
    int status = -1;
    std::string text;  // standard output and error
};

class SandboxFaultTest : public testing_support::SandboxTest {
public:
    void SetUp() override
    {
        SandboxTest::SetUp();
        marker_ = fs::path(sandbox_) / "planted-marker";
        setenv("QELMAR_PLANTED_MARKER", marker_.c_str(), 1);
    }
    void TearDown() override
    {
        for (const fs::path& disk : disks_) umount2(disk.c_str(), MNT_DETACH);
        unsetenv("QELMAR_PLANTED_MARKER");
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(sandbox_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        SandboxTest::TearDown();
    }

    // Runs the print command on sandbox `root` with `arguments`.
    Outcome Run(const fs::path& root, std::vector<std::string> arguments, const RunLimits& limits = {})
    {
        std::vector<std::string> args = {QELMAR_QELPRINT, "--sandbox", root.string(), "--driver-dir",
                                         testing_support::DriverDirectory()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return {};
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeEnds[1], 1);
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            if (limits.fileSize) {
                // A write past the limit then fails with EFBIG rather than ending the process.
                signal(SIGXFSZ, limits.fileSizeSignal ? SIG_DFL : SIG_IGN);
                rlimit limit{*limits.fileSize, *limits.fileSize};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (limits.unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
            // Under the sanitizers, the leak checker's own helper crashes at the end of a command started from
            // a test program ("Tracer caught signal 11"), so commands run here check no leaks; the in-process
            // tests check the same code for them.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        Outcome outcome;
        char buffer[512];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) outcome.text.append(buffer, size_t(n));
        close(pipeEnds[0]);
        int raw = 0;
        if (pid > 0 && waitpid(pid, &raw, 0) == pid)
            outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return outcome;
    }

    // Whether the background print has begun to write its job: the job goes into a file beside
    // the output until it is whole.
    bool BackgroundJobWritten() const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(sandbox_, error))
            if (entry.path().filename().string().rfind("background.prn.partial-", 0) == 0 &&
                fs::file_size(entry.path(), error) > 0)
                return true;
        return false;
    }

    // Starts a print of the sample document into `root` in the background (the files of an earlier
    // one removed), with `arguments` and `input` as its standard input; its process id.
    pid_t StartPrint(const fs::path& root, const std::vector<std::string>& arguments = {},
                     const fs::path& input = "/dev/null")
    {
        for (const auto& entry : fs::directory_iterator(sandbox_))
            if (entry.path().filename().string().rfind("background.prn", 0) == 0) fs::remove(entry.path());
        const std::string output = (fs::path(sandbox_) / "background.prn").string();
        std::vector<std::string> args = {
            QELMAR_QELPRINT, "--sandbox", root.string(), "--driver-dir", testing_support::DriverDirectory(),
            "--output",      output};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            const int in = open(input.c_str(), O_RDONLY);
            dup2(in, 0);
            dup2(null, 1);
            dup2(null, 2);
            // Under the sanitizers, the leak checker's own helper crashes at the end of a command started from
            // a test program ("Tracer caught signal 11"), so commands run here check no leaks; the in-process
            // tests check the same code for them.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // The frames the log's shared-memory index counts, and the page size (0 when unreadable).
    static uint32_t LogFrames(const fs::path& root, uint32_t* pageSize = nullptr)
    {
        std::ifstream index(root / "state/state.db-shm", std::ios::binary);
        unsigned char header[48] = {};
        if (!index.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
        uint32_t frames = 0;
        uint16_t page = 0;
        std::memcpy(&frames, header + 16, sizeof frames);
        std::memcpy(&page, header + 14, sizeof page);
        if (pageSize) *pageSize = page == 1 ? 65536 : page;
        return frames;
    }

    // A print killed while it writes its job, as a crash ends it: its connection to the state
    // database is never closed, and the log holds frames not yet checkpointed. The job's bytes go
    // straight into the command's output file.
    void CrashDuringPrint(const fs::path& root)
    {
        const pid_t pid = StartPrint(root);
        ASSERT_GT(pid, 0);
        auto started = [&] { return BackgroundJobWritten() && LogFrames(root) > 0; };
        for (int i = 0; i < 20000 && !started(); ++i) usleep(500);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ASSERT_TRUE(started()) << "the print never started its job";
        ASSERT_TRUE(fs::exists(root / "state/state.db-wal"));
    }

    // A print of the sample document into `root`, installing its printer; asserts it printed.
    void Install(const fs::path& root)
    {
        const Outcome first = Run(root, {"--output", (fs::path(sandbox_) / "install.prn").string()});
        ASSERT_EQ(first.status, 0) << first.text;
    }

    // Takes the write permission from `root` and everything in it.
    static void MakeReadOnly(const fs::path& root)
    {
        constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            fs::permissions(entry.path(), kWrite, fs::perm_options::remove);
        fs::permissions(root, kWrite, fs::perm_options::remove);
    }

    Outcome PropertiesSheet(const fs::path& root)
    {
        return Run(root, {"--printer-properties", "--script", Script("cancel\n"), "--png-dir",
                          (fs::path(sandbox_) / "pictures").string()});
    }

    std::string Script(const std::string& text)
    {
        const fs::path path = fs::path(sandbox_) / "script.txt";
        std::ofstream(path) << text;
        return path.string();
    }

    // Puts the planted library at `relative` below the sandbox's drive C:.
    void Plant(const fs::path& root, const std::string& relative)
    {
        const fs::path where = root / "drive_c" / relative;
        fs::create_directories(where.parent_path());
        fs::copy_file(QELMAR_PLANTED_LIBRARY, where, fs::copy_options::overwrite_existing);
    }

    // A copy of the driver folder (its libraries and data files) at `sandbox_`/driver.
    fs::path CopyDriver()
    {
        const fs::path driver = fs::path(sandbox_) / "driver";
        fs::create_directories(driver);
        for (const auto& entry : fs::directory_iterator(testing_support::DriverDirectory()))
            if (entry.is_regular_file() && entry.path().filename().string().rfind("QELMAR_", 0) == 0)
                fs::copy_file(entry.path(), driver / entry.path().filename(), fs::copy_options::overwrite_existing);
        return driver;
    }

    // Sets the value `name` of the installed driver's registration in sandbox `root` to `data`, as
    // a list of texts when it holds a NUL.
    void SetDriverValue(const fs::path& root, const char16_t* name, const std::u16string& data)
    {
        ASSERT_TRUE(platform::SetSandboxRoot(root.string()));
        const std::u16string key = std::u16string(kDriversKey) + u"\\" + qelprint::kDriverName;
        HKEY driver = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &driver), ERROR_SUCCESS);
        const bool list = data.find(u'\0') != std::u16string::npos;
        EXPECT_EQ(RegSetValueExW(driver, name, 0, list ? REG_MULTI_SZ : REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 DWORD((data.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(driver);
        platform::SetSandboxRoot(sandbox_);
    }

    // Runs `sql` on the sandbox's state database from outside the platform.
    static void Sql(const fs::path& root, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((root / "state/state.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 10000);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // The job list's rows as id -> status.
    static std::map<int64_t, int64_t> JobStatuses(const fs::path& root)
    {
        std::map<int64_t, int64_t> jobs;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((root / "state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT id, status FROM jobs", -1, &rows, nullptr) == SQLITE_OK)
                while (sqlite3_step(rows) == SQLITE_ROW)
                    jobs[sqlite3_column_int64(rows, 0)] = sqlite3_column_int64(rows, 1);
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return jobs;
    }

    // The registry values of the sandbox named `name`, with their data (every key's).
    static std::vector<std::string> RegistryValues(const fs::path& root, const std::u16string& name)
    {
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((root / "state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT name, data FROM reg_values", -1, &rows, nullptr) == SQLITE_OK)
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    const std::u16string stored(static_cast<const char16_t*>(sqlite3_column_blob(rows, 0)),
                                                static_cast<size_t>(sqlite3_column_bytes(rows, 0)) / 2);
                    if (stored != name) continue;
                    values.emplace_back(static_cast<const char*>(sqlite3_column_blob(rows, 1)),
                                        static_cast<size_t>(sqlite3_column_bytes(rows, 1)));
                }
            sqlite3_finalize(rows);
        }
        sqlite3_close(db);
        return values;
    }

    // Makes `where` a disk of `kilobytes` in memory holding a copy of the files of `from` (when
    // given), with the rest of its room taken but `roomKilobytes`, so that a write that needs more
    // meets a full disk. The disk is mounted in a mount namespace of this test process's own: it
    // shows nowhere else and goes with the process. False where the process may not mount one.
    bool FullDisk(const fs::path& where, size_t kilobytes, const fs::path& from = {}, size_t roomKilobytes = 0)
    {
        static const bool ownMounts =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        fs::create_directories(where);
        const std::string size = "size=" + std::to_string(kilobytes) + "k";
        if (!ownMounts || mount("tmpfs", where.c_str(), "tmpfs", 0, size.c_str()) != 0) return false;
        disks_.push_back(where);
        if (!from.empty()) fs::copy(from, where, fs::copy_options::recursive);
        const int fill = open((where / "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        static const char block[4096] = {};
        const auto room = [&] {
            struct statvfs disk {};
            return statvfs(where.c_str(), &disk) == 0 ? disk.f_bavail * disk.f_frsize : 0;
        };
        while (fill >= 0 && room() > roomKilobytes * 1024 && write(fill, block, sizeof block) > 0) {}
        if (fill >= 0) close(fill);
        return true;
    }

    static DWORD JobIdOf(const std::string& text)
    {
        std::smatch match;
        return std::regex_search(text, match, std::regex(", job ([0-9]+) -> ")) ? std::stoul(match[1]) : 0;
    }

    fs::path marker_;
    std::vector<fs::path> disks_;  // mounted by FullDisk
};

TEST_F(SandboxFaultTest, LibraryPlantedAsASystemLibraryNeverRuns)
{
    struct Case {
        const char* planted;
        bool sheet;  // the printer-properties sheet, else a print
    } cases[] = {
        {"Windows/System32/UxTheme.dll", false},
        {"Windows/System32/UxTheme.dll", true},
        {"windows/system32/uxtheme.dll", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.planted) + (c.sheet ? " (sheet)" : " (print)"));
        const fs::path root = fs::path(sandbox_) / ("planted-" + std::to_string(index++));
        Plant(root, c.planted);
        const Outcome outcome =
            c.sheet ? PropertiesSheet(root) : Run(root, {"--output", (fs::path(sandbox_) / "planted.prn").string()});
        EXPECT_EQ(outcome.status, 0) << outcome.text;
        EXPECT_FALSE(fs::exists(marker_)) << "the planted library ran";
        fs::remove(marker_);
    }
}

// A driver registration damaged in the sandbox's store (a value naming a file outside the driver
// folder, another file of it, or none at all) loads nothing it names: the driver is registered
// again, as its printer's other damaged values make it installed again, with a message that quotes
// at most the start of the value, and the print or the sheet goes on; so does the next one.
TEST_F(SandboxFaultTest, DamagedDriverRegistrationsLoadNothingAndAreRegisteredAgain)
{
    // The "Dependent Files" list as installed, with one entry edited; its entries end with a NUL
    // each and the list with one more.
    using namespace std::string_literals;
    const std::u16string dependentFiles =
        u"QELMAR_X.DLL\0..\\..\\..\\..\\..\\..\\evil.DLL\0QELMAR_U.DLL\0QELMAR_F.DLL\0QELMAR_J.DLL\0QELMAR_C.XPD\0"s;
    const std::u16string longName = std::u16string(100000, u'X') + u".DLL";
    struct Case {
        const char16_t* valueName;
        std::u16string data;  // stored as a list when it holds more than one text
        std::string told;     // what the message says of it
        const char* planted;  // where a value leads, below drive C: (null: nowhere)
        bool sheet;
    } cases[] = {
        {u"Configuration File", u"..\\..\\..\\evil.dll", "value \"Configuration File\" is \"..\\..\\..\\evil.dll\"",
         "Windows/System32/spool/evil.dll", false},
        {u"Configuration File", u"..\\..\\..\\evil.dll", "value \"Configuration File\" is \"..\\..\\..\\evil.dll\"",
         "Windows/System32/spool/evil.dll", true},
        {u"Driver", u"..\\..\\..\\evil.dll", "value \"Driver\" is \"..\\..\\..\\evil.dll\"",
         "Windows/System32/spool/evil.dll", false},
        {u"Configuration File", u"C:\\evil.dll", "value \"Configuration File\" is \"C:\\evil.dll\"", "evil.dll", false},
        // The print command loads the libraries the list names before the job starts.
        {u"Dependent Files", dependentFiles, "value \"Dependent Files\" is \"..\\..\\..\\..\\..\\..\\evil.DLL\"",
         "evil.DLL", false},
        {u"Dependent Files", dependentFiles, "value \"Dependent Files\" is \"..\\..\\..\\..\\..\\..\\evil.DLL\"",
         "evil.DLL", true},
        {u"Driver", u"XYZ.DLL", "value \"Driver\" is \"XYZ.DLL\", not QELMAR_G.DLL", nullptr, false},
        {u"Driver", longName, "value \"Driver\" is \"" + std::string(40, 'X') + "...\" (100004 characters)", nullptr,
         false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told + (c.sheet ? " (sheet)" : " (print)"));
        const fs::path root = fs::path(sandbox_) / ("driver-" + std::to_string(index++));
        Install(root);
        if (c.planted) Plant(root, c.planted);
        SetDriverValue(root, c.valueName, c.data);

        const fs::path output = fs::path(sandbox_) / "repaired.prn";
        const Outcome outcome = c.sheet ? PropertiesSheet(root) : Run(root, {"--output", output.string()});
        EXPECT_EQ(outcome.status, 0) << outcome.text.substr(0, 2000);
        EXPECT_NE(outcome.text.find("qelprint: the installed driver's " + c.told), std::string::npos)
            << outcome.text.substr(0, 2000);
        EXPECT_NE(outcome.text.find("; it is registered again\n"), std::string::npos) << outcome.text.substr(0, 2000);
        EXPECT_LT(outcome.text.size(), 1000u);
        EXPECT_FALSE(fs::exists(marker_)) << "a library outside the driver folder ran";
        fs::remove(marker_);
        if (c.planted) continue;
        // A value that names no library at all wedged the sandbox: the next print is a plain one.
        const Outcome next = Run(root, {"--output", output.string()});
        EXPECT_EQ(next.status, 0) << next.text.substr(0, 2000);
        EXPECT_EQ(next.text.find("registered again"), std::string::npos) << next.text.substr(0, 2000);
    }
}

// A plain file name in the driver folder that the "Dependent Files" list names, but that is no
// library of the driver's, is not loaded by a print.
TEST_F(SandboxFaultTest, PrintLoadsOnlyTheDriversOwnLibraries)
{
    using namespace std::string_literals;
    const fs::path driver = CopyDriver();
    fs::copy_file(QELMAR_PLANTED_LIBRARY, driver / "evil.DLL");
    const fs::path root = fs::path(sandbox_) / "own-libraries";
    const std::vector<std::string> print = {"--driver-dir", driver.string(), "--output",
                                            (fs::path(sandbox_) / "own.prn").string()};
    const Outcome installed = Run(root, print);
    ASSERT_EQ(installed.status, 0) << installed.text;
    SetDriverValue(root, u"Dependent Files",
                   u"QELMAR_X.DLL\0evil.DLL\0QELMAR_U.DLL\0QELMAR_F.DLL\0QELMAR_J.DLL\0QELMAR_C.XPD\0"s);
    const Outcome outcome = Run(root, print);
    EXPECT_EQ(outcome.status, 0) << outcome.text;
    EXPECT_FALSE(fs::exists(marker_)) << "a library the driver does not have ran";
}

TEST_F(SandboxFaultTest, SettingsThatCannotBeStoredInAReadOnlySandboxAreAnError)
{
    const fs::path root = fs::path(sandbox_) / "readonly";
    Install(root);
    const fs::path pictures = fs::path(sandbox_) / "pictures";
    fs::create_directories(pictures);
    fs::permissions(pictures, fs::perms::all);
    const std::string script = Script("ok\n");
    fs::permissions(sandbox_, fs::perms::all);  // the unprivileged command reaches its files
    fs::permissions(script, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    MakeReadOnly(root);
    const auto before = Snapshot(root);

    RunLimits limits;
    limits.unprivileged = true;
    const Outcome outcome = Run(root, {"--preferences", "--script", script, "--png-dir", pictures.string()}, limits);
    EXPECT_NE(outcome.status, 0) << outcome.text;
    EXPECT_NE(outcome.text.find("not stored"), std::string::npos) << outcome.text;
    EXPECT_EQ(outcome.text.find("the next print uses these settings"), std::string::npos) << outcome.text;
    EXPECT_EQ(Snapshot(root), before) << "something was written into the read-only sandbox";
}

TEST_F(SandboxFaultTest, FullDiskStopsThePrintNamingItAndLeavesNoJobFile)
{
    const fs::path installed = fs::path(sandbox_) / "installed";
    Install(installed);
    // The sandbox and the job's file on a disk with room for the state but not for the sample
    // document's job, which is above 2 MB.
    const fs::path root = fs::path(sandbox_) / "full";
    if (!FullDisk(root, 1024, installed, 512)) GTEST_SKIP() << "no disk in memory can be mounted here";
    const fs::path output = root / "full.prn";
    const auto spooledBefore = Snapshot(root / "state/spool");

    const Outcome full = Run(root, {"--output", output.string()});
    EXPECT_EQ(full.status, 1) << full.text;
    EXPECT_NE(full.text.find("the disk is full (error 112)"), std::string::npos) << full.text;
    EXPECT_EQ(full.text.find("cannot install"), std::string::npos) << full.text;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(Snapshot(root / "state/spool"), spooledBefore) << "a partial job file stayed";
    const auto failed = JobStatuses(root);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed.rbegin()->second & JOB_STATUS_PRINTED, 0) << failed.rbegin()->second;

    // The job's file where there is room. The full disk may have left no room to record the failed
    // job's end: then the next command, as it opens the printer, finds its writer gone and ends it.
    const fs::path freed = fs::path(sandbox_) / "freed.prn";
    const Outcome printed = Run(root, {"--output", freed.string()});
    EXPECT_EQ(printed.status, 0) << printed.text;
    EXPECT_TRUE(fs::exists(freed));
    auto jobs = JobStatuses(root);
    ASSERT_EQ(jobs.size(), 3u);
    const int64_t failedStatus = jobs[failed.rbegin()->first];
    EXPECT_EQ(failedStatus & JOB_STATUS_ERROR, JOB_STATUS_ERROR) << failedStatus;
    EXPECT_EQ(failedStatus & (JOB_STATUS_PRINTED | JOB_STATUS_SPOOLING), 0) << failedStatus;
}

// A job never fills the file system of its output: collated copies that outgrow it are stopped
// while some of it stays free, the free space and what the job reached are named with the copies
// that made the job long, and no file stays; a file system without room is told before the job.
TEST_F(SandboxFaultTest, AJobThatOutgrowsTheOutputsDiskIsStoppedBeforeTheDiskIsFull)
{
    const fs::path root = fs::path(sandbox_) / "roomy";
    Install(root);
    // A disk of 8 MB for the job's file; each copy of the sample document is above 2 MB.
    const fs::path disk = fs::path(sandbox_) / "small";
    if (!FullDisk(disk, 8192, {}, 8192)) GTEST_SKIP() << "no disk in memory can be mounted here";
    const fs::path output = disk / "copies.prn";
    const Outcome copies = Run(root, {"--output", output.string(), "--copies", "9", "--collate"});
    EXPECT_EQ(copies.status, 1) << copies.text;
    EXPECT_NE(copies.text.find("the job does not fit on the file system of " + output.string() + ": it has "),
              std::string::npos)
        << copies.text;
    EXPECT_NE(copies.text.find("stay free for the sandbox and the system, and the job was stopped when it had "
                               "written "),
              std::string::npos)
        << copies.text;
    EXPECT_NE(copies.text.find("(each of the 9 collated copies repeats the whole document)"), std::string::npos)
        << copies.text;
    EXPECT_FALSE(fs::exists(output));

    // The disk filled by another file: no room is left for a job.
    const fs::path full = fs::path(sandbox_) / "full";
    if (!FullDisk(full, 1024, {}, 0)) GTEST_SKIP() << "no disk in memory can be mounted here";
    const Outcome none = Run(root, {"--output", (full / "none.prn").string()});
    EXPECT_EQ(none.status, 1) << none.text;
    EXPECT_NE(none.text.find("the job does not fit on the file system of " + (full / "none.prn").string() +
                             ": it has 0 bytes free, all of which stay free"),
              std::string::npos)
        << none.text;
    EXPECT_FALSE(fs::exists(full / "none.prn"));
}

// A sandbox reached through a symbolic link is the folder the link leads to.
TEST_F(SandboxFaultTest, ASandboxGivenThroughALinkIsTheFolderItLeadsTo)
{
    const fs::path folder = fs::path(sandbox_) / "real";
    fs::create_directories(folder);
    const fs::path link = fs::path(sandbox_) / "linked";
    fs::create_directory_symlink(folder, link);
    const Outcome printed = Run(link, {"--output", (fs::path(sandbox_) / "linked.prn").string()});
    EXPECT_EQ(printed.status, 0) << printed.text;
    EXPECT_TRUE(fs::is_regular_file(folder / "state/state.db"));
}

// The job takes the output's place as the person's file: a link is written through (the link stays,
// the file it leads to, or would create, takes the job), a file with another name keeps both names,
// and the owner, group and mode of the file replaced stay, also where the command may not give them
// itself. A file the person may not write is refused as a shell's redirection refuses it, and keeps
// its bytes. Nothing is left beside the output.
TEST_F(SandboxFaultTest, TheJobTakesTheOutputsPlaceAsThePersonsOwnFile)
{
    constexpr uid_t kNobody = 65534;
    fs::permissions(sandbox_, fs::perms::all);  // the unprivileged command makes its sandbox here
    const fs::path asRoot = fs::path(sandbox_) / "as-root";
    const fs::path asNobody = fs::path(sandbox_) / "as-nobody";
    RunLimits unprivileged;
    unprivileged.unprivileged = true;
    Install(asRoot);
    ASSERT_EQ(Run(asNobody, {"--output", (fs::path(sandbox_) / "nobody.prn").string()}, unprivileged).status, 0);
    const auto earlier = [](const fs::path& file, uid_t owner, gid_t group, mode_t mode) {
        std::ofstream(file) << "an earlier job";
        EXPECT_EQ(chown(file.c_str(), owner, group), 0);
        EXPECT_EQ(chmod(file.c_str(), mode), 0);
    };
    struct Case {
        const char* what;
        bool byNobody;
        // Makes the output in `folder`; returns it and sets the file that is to take the job.
        std::function<fs::path(const fs::path& folder, fs::path& taker)> make;
        int status;
        const char* told;
    };
    const Case cases[] = {
        {"another owner's file", false,
         [&](const fs::path& folder, fs::path& taker) {
             earlier(taker = folder / "owned.prn", kNobody, kNobody, 0640);
             return taker;
         },
         0, "printed"},
        {"a file with a second name", false,
         [&](const fs::path& folder, fs::path& taker) {
             earlier(taker = folder / "named.prn", 0, 0, 0600);
             fs::create_hard_link(taker, folder / "second-name.prn");
             return taker;
         },
         0, "printed"},
        {"a link to a file", false,
         [&](const fs::path& folder, fs::path& taker) {
             earlier(taker = folder / "target.prn", kNobody, 0, 0664);
             fs::create_symlink(taker, folder / "link.prn");
             return folder / "link.prn";
         },
         0, "printed"},
        {"a link to no file yet", false,
         [&](const fs::path& folder, fs::path& taker) {
             taker = folder / "new.prn";
             fs::create_symlink("new.prn", folder / "dangling.prn");
             return folder / "dangling.prn";
         },
         0, "printed"},
        {"a file whose owner the person is not, which everyone may write", true,
         [&](const fs::path& folder, fs::path& taker) {
             earlier(taker = folder / "shared.prn", 0, 0, 0666);
             return taker;
         },
         0, "printed"},
        {"the person's read-only file", true,
         [&](const fs::path& folder, fs::path& taker) {
             earlier(taker = folder / "read-only.prn", kNobody, kNobody, 0444);
             return taker;
         },
         1, "read-only.prn: Permission denied"},
    };
    const std::string jobStart = "\x1b%-12345X@PJL", jobEnd = "@PJL EOJ\r\n\x1b%-12345X";
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::path(sandbox_) / ("outputs-" + std::to_string(++number));
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
        fs::path taker;
        const fs::path output = c.make(folder, taker);
        struct stat before {};
        const bool existed = stat(taker.c_str(), &before) == 0;
        const bool link = fs::is_symlink(output);
        const Outcome printed =
            Run(c.byNobody ? asNobody : asRoot, {"--output", output.string()}, c.byNobody ? unprivileged : RunLimits{});
        EXPECT_EQ(printed.status, c.status) << printed.text;
        EXPECT_NE(printed.text.find(c.told), std::string::npos) << printed.text;
        EXPECT_EQ(fs::is_symlink(output), link);
        const std::string job = ReadAll(taker);
        if (c.status == 0) {
            EXPECT_EQ(job.rfind(jobStart, 0), 0u) << job.substr(0, 40);
            EXPECT_TRUE(job.size() > jobEnd.size() &&
                        job.compare(job.size() - jobEnd.size(), jobEnd.size(), jobEnd) == 0);
        } else {
            EXPECT_EQ(job, "an earlier job");
        }
        struct stat after {};
        ASSERT_EQ(stat(taker.c_str(), &after), 0);
        if (existed) {
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
        }
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos) << entry.path();
    }
}

// Under a shell's file-size limit the command is not ended by the limit's signal mid-job: the write
// fails as on a full disk, naming the limit, no half-written job file stays and the job is marked
// failed.
TEST_F(SandboxFaultTest, FileSizeLimitFailsTheWriteAsAFullDiskDoes)
{
    const fs::path root = fs::path(sandbox_) / "limit";
    Install(root);
    const fs::path output = fs::path(sandbox_) / "limit.prn";
    RunLimits limits;
    limits.fileSize = 1 << 20;
    limits.fileSizeSignal = true;
    const Outcome limited = Run(root, {"--output", output.string()}, limits);
    EXPECT_EQ(limited.status, 1) << limited.text;
    EXPECT_NE(limited.text.find("the command's file-size limit (ulimit -f) is reached (error 223)"), std::string::npos)
        << limited.text;
    EXPECT_EQ(limited.text.find("the disk is full"), std::string::npos) << limited.text;
    EXPECT_FALSE(fs::exists(output));
    const auto jobs = JobStatuses(root);
    ASSERT_EQ(jobs.size(), 2u);
    const int64_t failedStatus = jobs.rbegin()->second;
    EXPECT_EQ(failedStatus & JOB_STATUS_ERROR, JOB_STATUS_ERROR) << failedStatus;
    EXPECT_EQ(failedStatus & JOB_STATUS_PRINTED, 0) << failedStatus;
}

// A new printer is set up when it is installed, as the spooler has the printer interface library
// do: whether a print or the printing preferences open it first, its set-up has run (its default
// watermarks are there and "InitializeData" is 1).
TEST_F(SandboxFaultTest, ANewPrinterIsSetUpWhicheverCommandOpensItFirst)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const std::string pictures = (fs::path(sandbox_) / "pictures").string();
    const Case cases[] = {
        {"print", {"--output", (fs::path(sandbox_) / "first.prn").string()}},
        {"printing preferences", {"--preferences", "--script", Script("ok\n"), "--png-dir", pictures}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = fs::path(sandbox_) / (std::string("first-") + c.name);
        const Outcome outcome = Run(root, c.arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.text;
        const DWORD one = 1;
        EXPECT_EQ(RegistryValues(root, u"InitializeData"),
                  std::vector<std::string>{std::string(reinterpret_cast<const char*>(&one), sizeof one)});
        EXPECT_EQ(RegistryValues(root, u"WaterMark1").size(), 1u);
    }
}

TEST_F(SandboxFaultTest, JobIdsGoOnFromTheSmallestFreeIdPastTheLast)
{
    struct Case {
        std::vector<int64_t> listed;    // beside job 1 of the installing print
        std::vector<int64_t> jobFiles;  // job files left in the spool folder
        DWORD expected;
    } cases[] = {
        {{4294967295}, {}, 2},
        {{2147483647}, {}, 2},
        {{2, 3, 4294967295}, {4}, 5},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const fs::path root = fs::path(sandbox_) / ("ids-" + std::to_string(index++));
        Install(root);
        for (int64_t id : c.listed)
            Sql(root, "INSERT INTO jobs(id, printer, document, user, file, status) VALUES (" + std::to_string(id) +
                          ", 'norvik 8840', 'earlier', 'PrintUser', '', 128)");
        for (int64_t id : c.jobFiles)
            std::ofstream(root / "state/spool" / ("job-" + std::to_string(id) + ".prn")) << "x";
        for (DWORD next : {c.expected, c.expected + 1}) {
            const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "ids.prn").string()});
            ASSERT_EQ(outcome.status, 0) << outcome.text;
            EXPECT_EQ(JobIdOf(outcome.text), next) << outcome.text;
        }
    }
}

// A triangle gradient 14,401 points wide under a clip of 210 x 170 points: the image the driver
// sends covers the clip, not the shape.
TEST_F(SandboxFaultTest, GradientFillIsBoundedByTheClip)
{
    const fs::path document = fs::path(sandbox_) / "gradient.qdoc";
    std::ofstream(document) << "qdoc 1\ndocument \"Gradient\"\npage 612 792\n  clip rect 100 100 310 270\n"
                            << "  gradient -7000 80 7401 300 #ff0000 #0000ff triangle\nend\n";
    const fs::path output = fs::path(sandbox_) / "gradient.prn";
    const Outcome outcome = Run(fs::path(sandbox_) / "gradient", {"--output", output.string(), document.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    const std::string bytes = ReadAll(output);
    const pclxl::Stream stream = pclxl::Decode(pclxl::Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    int images = 0;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() != "BeginImage") continue;
        ++images;
        // 210 x 170 points at 600 dots an inch, a pixel more for rounding at each edge.
        EXPECT_LE(op.Number("SourceWidth"), 210 * 600 / 72 + 2) << op.Describe();
        EXPECT_LE(op.Number("SourceHeight"), 170 * 600 / 72 + 2) << op.Describe();
        EXPECT_LE(op.Number("DestinationSize", 0), 210 * 600 / 72 + 2) << op.Describe();
    }
    EXPECT_EQ(images, 1);
}

// A driver folder whose printer library is missing or broken: the print and the sheet are refused
// naming the file and why, and no job is written without the document events.
TEST_F(SandboxFaultTest, MissingOrBrokenPrinterLibrariesAreNamed)
{
    struct Case {
        const char* file;
        bool broken;  // garbage in its place, else missing
        bool sheet;
        const char* message;
    } cases[] = {
        {"QELMAR_C.DLL", false, false, "the printer's library QELMAR_C.DLL is missing from the driver folder "},
        {"QELMAR_C.DLL", true, false,
         "the printer's library QELMAR_C.DLL cannot be loaded: it is not a library for this system"},
        {"QELMAR_G.DLL", false, false, "the printer's library QELMAR_G.DLL is missing from the driver folder "},
        {"QELMAR_C.DLL", false, true, "the printer's library QELMAR_C.DLL is missing from the driver folder "},
    };
    const fs::path driver = CopyDriver();
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.broken ? " broken" : " missing") + (c.sheet ? " (sheet)" : " (print)"));
        const fs::path root = fs::path(sandbox_) / ("library-" + std::to_string(index++));
        const fs::path output = fs::path(sandbox_) / "library.prn";
        Install(root);
        const fs::path kept = fs::path(sandbox_) / "kept.dll";
        fs::rename(driver / c.file, kept);
        if (c.broken) std::ofstream(driver / c.file) << "not a library";
        const Outcome outcome =
            c.sheet ? Run(root, {"--driver-dir", driver.string(), "--printer-properties", "--script",
                                 Script("cancel\n"), "--png-dir", (fs::path(sandbox_) / "pictures").string()})
                    : Run(root, {"--driver-dir", driver.string(), "--output", output.string()});
        fs::remove(driver / c.file);
        fs::rename(kept, driver / c.file);
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        EXPECT_NE(outcome.text.find(c.message), std::string::npos) << outcome.text;
        if (!c.sheet) {
            EXPECT_FALSE(fs::exists(output));
        }
    }
}

// Without the user-interface library, which holds the printer's rules, a print still prints the
// settings as given, and says on standard error that they were not checked by the rules.
TEST_F(SandboxFaultTest, PrintWithoutTheRulesLibrarySaysItsSettingsWentUnchecked)
{
    struct Case {
        bool broken;  // garbage in its place, else missing
        const char* message;
        const char* stand_in = nullptr;  // another of the driver's libraries in its place
    } cases[] = {
        {false, "qelprint: the printer's library QELMAR_U.DLL is missing from the driver folder "},
        {true, "qelprint: the printer's library QELMAR_U.DLL cannot be loaded: it is not a library for this system"},
        {false,
         "qelprint: the printer's library QELMAR_U.DLL is not the printer's user-interface library: it lacks "
         "Prc_DocMyTabProc, which the printer's sheets call",
         "QELMAR_J.DLL"},
    };
    const char* const unchecked = "; the settings were not checked by the printer's rules\n";
    const fs::path driver = CopyDriver();
    const fs::path root = fs::path(sandbox_) / "rules-library";
    const fs::path output = fs::path(sandbox_) / "rules.prn";
    // Poster pages print one side only: with the library the rules change the duplex setting.
    const std::vector<std::string> print = {
        "--driver-dir", driver.string(), "--output", output.string(), "--poster", "2", "--duplex", "long"};
    const Outcome sound = Run(root, print);
    ASSERT_EQ(sound.status, 0) << sound.text;
    EXPECT_NE(sound.text.find("qelprint: the printer's rules changed Print Type (-o nDuplex) from \"2-Sided\" "),
              std::string::npos)
        << sound.text;
    EXPECT_EQ(sound.text.find(unchecked), std::string::npos) << sound.text;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken ? "broken" : c.stand_in ? "another library" : "missing");
        fs::remove(output);
        const fs::path kept = fs::path(sandbox_) / "kept.dll";
        fs::rename(driver / "QELMAR_U.DLL", kept);
        if (c.broken) std::ofstream(driver / "QELMAR_U.DLL") << "not a library";
        if (c.stand_in) fs::copy_file(driver / c.stand_in, driver / "QELMAR_U.DLL");
        const Outcome outcome = Run(root, print);
        fs::remove(driver / "QELMAR_U.DLL");
        fs::rename(kept, driver / "QELMAR_U.DLL");
        EXPECT_EQ(outcome.status, 0) << outcome.text;
        const size_t told = outcome.text.find(c.message);
        ASSERT_NE(told, std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find(unchecked, told), std::string::npos) << outcome.text;
        EXPECT_TRUE(fs::exists(output));
    }
}

// The sheets' pages and the rules in them are the user-interface library's: without it (missing,
// empty, or another library in its place) a sheet is not opened, and says which library and why,
// rather than opening with empty pages whose OK would keep settings nothing checked.
TEST_F(SandboxFaultTest, SheetsWithoutTheRulesLibraryAreNotOpened)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& library)> damage;
        const char* sheet;
        const char* message;
    } cases[] = {
        {"missing", [](const fs::path&) {}, "--preferences",
         "qelprint: the printer's library QELMAR_U.DLL is missing from the driver folder "},
        {"empty", [](const fs::path& library) { std::ofstream{library}; }, "--preferences",
         "qelprint: the printer's library QELMAR_U.DLL cannot be loaded: it is not a library for this system"},
        {"another library",
         [](const fs::path& library) { fs::copy_file(library.parent_path() / "QELMAR_J.DLL", library); },
         "--preferences",
         "qelprint: the printer's library QELMAR_U.DLL is not the printer's user-interface library: it lacks "
         "Prc_DocMyTabProc"},
        {"another library",
         [](const fs::path& library) { fs::copy_file(library.parent_path() / "QELMAR_J.DLL", library); },
         "--printer-properties",
         "qelprint: the printer's library QELMAR_U.DLL is not the printer's user-interface library: it lacks "
         "Prc_DocMyTabProc"},
    };
    const fs::path driver = CopyDriver();
    const fs::path root = fs::path(sandbox_) / "sheet-rules-library";
    Install(root);
    const fs::path kept = fs::path(sandbox_) / "kept.dll";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.sheet);
        const fs::path pictures = fs::path(sandbox_) / "rules-pictures";
        fs::remove_all(pictures);
        fs::rename(driver / "QELMAR_U.DLL", kept);
        c.damage(driver / "QELMAR_U.DLL");
        const Outcome outcome = Run(root, {"--driver-dir", driver.string(), c.sheet, "--script", Script("ok\n"),
                                           "--png-dir", pictures.string()});
        fs::remove(driver / "QELMAR_U.DLL");
        fs::rename(kept, driver / "QELMAR_U.DLL");
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        const size_t told = outcome.text.find(c.message);
        ASSERT_NE(told, std::string::npos) << outcome.text;
        const std::string sheet =
            std::string(c.sheet) == "--preferences" ? "printing preferences" : "printer properties";
        EXPECT_NE(outcome.text.find("; the " + sheet + " need it and were not opened\n", told), std::string::npos)
            << outcome.text;
        EXPECT_EQ(outcome.text.find("accepted"), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(pictures / "page-1.png")) << "a sheet was drawn";
    }
    // Nothing was kept for the next print.
    const Outcome next =
        Run(root, {"--driver-dir", driver.string(), "--output", (fs::path(sandbox_) / "next.prn").string()});
    ASSERT_EQ(next.status, 0) << next.text;
    EXPECT_EQ(next.text.find("with the settings accepted in the printing preferences"), std::string::npos) << next.text;
}

// A picture folder that cannot be made (its parent is a file) ends the sheet command with a
// message, not with an uncaught error.
TEST_F(SandboxFaultTest, PictureFolderThatCannotBeMadeIsAnError)
{
    const fs::path file = fs::path(sandbox_) / "a-file";
    std::ofstream(file) << "x";
    const Outcome outcome = Run(fs::path(sandbox_) / "pictures-root", {"--preferences", "--script", Script("ok\n"),
                                                                       "--png-dir", (file / "pictures").string()});
    EXPECT_EQ(outcome.status, 1) << outcome.text;
    EXPECT_NE(outcome.text.find("cannot make the picture folder " + (file / "pictures").string()), std::string::npos)
        << outcome.text;
}

// A finished job's record in the job list carries the pages it printed.
TEST_F(SandboxFaultTest, FinishedJobRecordsItsPages)
{
    std::ifstream sample(QELMAR_SAMPLE_DOCUMENT);
    int64_t pages = 0;
    for (std::string line; std::getline(sample, line);) pages += line.rfind("page ", 0) == 0 ? 1 : 0;
    ASSERT_GT(pages, 1);
    const fs::path root = fs::path(sandbox_) / "pages";
    const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "pages.prn").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.text;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((root / "state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* row = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pages, status FROM jobs WHERE id = ?", -1, &row, nullptr), SQLITE_OK);
    sqlite3_bind_int64(row, 1, JobIdOf(outcome.text));
    ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(row, 0), pages);
    EXPECT_EQ(sqlite3_column_int64(row, 1) & JOB_STATUS_PRINTED, JOB_STATUS_PRINTED);
    sqlite3_finalize(row);
    sqlite3_close(db);
}

// After an install, accepted preferences and two prints, the database file alone holds every
// table and row: each command closed its connection, so nothing stays only in the log.
TEST_F(SandboxFaultTest, StateDatabaseFileAloneHoldsTheStateAfterTheCommandsEnd)
{
    const fs::path root = fs::path(sandbox_) / "whole";
    Install(root);
    const Outcome accepted = Run(
        root, {"--preferences", "--script", Script("ok\n"), "--png-dir", (fs::path(sandbox_) / "pictures").string()});
    ASSERT_EQ(accepted.status, 0) << accepted.text;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(Run(root, {"--output", (fs::path(sandbox_) / "whole.prn").string()}).status, 0);
    EXPECT_FALSE(fs::exists(root / "state/state.db-wal"));
    // The file by itself, copied away from any log.
    const fs::path alone = fs::path(sandbox_) / "alone";
    fs::create_directories(alone / "state");
    fs::copy_file(root / "state/state.db", alone / "state/state.db");
    EXPECT_EQ(JobStatuses(alone).size(), 3u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((alone / "state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* keys = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM reg_values", -1, &keys, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(keys), SQLITE_ROW);
    EXPECT_GT(sqlite3_column_int64(keys, 0), 10);
    sqlite3_finalize(keys);
    sqlite3_close(db);
}

// Each kind of damage, and a database of another system or a folder in its place, is found when
// the next command opens the database: the file is set aside with a message and the command goes on
// with a fresh one that is sound.
TEST_F(SandboxFaultTest, DamagedDatabasesAreSetAsideWithAMessage)
{
    constexpr const char* kDamaged = "is damaged (";
    constexpr const char* kForeign = "is not this system's (";
    struct Case {
        const char* what;
        std::function<void(SandboxFaultTest& test, const fs::path& root)> damage;
        const char* fault;               // in the message
        const char* finding = kDamaged;  // what the message says of the database
    } cases[] = {
        {"header",
         [](SandboxFaultTest&, const fs::path& root) {
             std::fstream file(root / "state/state.db", std::ios::in | std::ios::out | std::ios::binary);
             file.write("not a database!!", 16);
         },
         "file is not a database"},
        {"free-list",
         [](SandboxFaultTest&, const fs::path& root) {
             std::fstream file(root / "state/state.db", std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(32);
             const char trunk[8] = {0, 0, 0x27, 0x0F, 0, 0, 0, 3};  // page 9999, 3 pages
             file.write(trunk, sizeof trunk);
         },
         "freelist"},
        {"index",
         [](SandboxFaultTest&, const fs::path& root) {
             Sql(root, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='CREATE UNIQUE INDEX reg_keys_by_name "
                       "ON reg_keys(parent, name, session)' WHERE name='reg_keys_by_name'");
         },
         "missing from index reg_keys_by_name"},
        {"log lost after a crash",
         [](SandboxFaultTest& test, const fs::path& root) {
             test.CrashDuringPrint(root);
             fs::remove(root / "state/state.db-wal");
         },
         "write-ahead log is missing"},
        {"log cut after a crash",
         [](SandboxFaultTest& test, const fs::path& root) {
             test.CrashDuringPrint(root);
             // Its last frame lost.
             uint32_t page = 0;
             const uint32_t frames = LogFrames(root, &page);
             fs::resize_file(root / "state/state.db-wal", 32 + uint64_t(frames - 1) * (24 + page));
         },
         "write-ahead log is cut short"},
        {"emptied file",
         [](SandboxFaultTest&, const fs::path& root) {
             fs::resize_file(root / "state/state.db", 0);
             fs::remove(root / "state/state.db-wal");
             fs::remove(root / "state/state.db-shm");
         },
         "the file is empty"},
        {"job list of other columns",
         [](SandboxFaultTest&, const fs::path& root) {
             Sql(root, "DROP TABLE jobs; CREATE TABLE jobs(id INTEGER PRIMARY KEY, title TEXT)");
         },
         "its table \"jobs\" is not defined as this system defines it", kForeign},
        {"a trigger of another system",
         [](SandboxFaultTest&, const fs::path& root) {
             Sql(root, "CREATE TRIGGER refuse BEFORE INSERT ON jobs BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         "it holds a trigger \"refuse\" of another system", kForeign},
        {"a folder in its place",
         [](SandboxFaultTest&, const fs::path& root) {
             fs::remove(root / "state/state.db");
             fs::create_directories(root / "state/state.db");
             std::ofstream(root / "state/state.db/kept") << "x";
         },
         "is a folder, not a database", "is a folder"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("damaged-" + std::to_string(index++));
        Install(root);
        c.damage(*this, root);
        const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "damaged.prn").string()});
        EXPECT_EQ(outcome.status, 0) << outcome.text;
        EXPECT_NE(outcome.text.find("state database " + (root / "state/state.db").string() + " " + c.finding),
                  std::string::npos)
            << outcome.text;
        EXPECT_NE(outcome.text.find(c.fault), std::string::npos) << outcome.text;
        EXPECT_NE(outcome.text.find("set aside as"), std::string::npos) << outcome.text;
        EXPECT_TRUE(fs::exists(root / "state/state.db.damaged"));
        // The fresh database is sound and lists the new job.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((root / "state/state.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
        sqlite3_finalize(check);
        sqlite3_close(db);
        EXPECT_EQ(JobStatuses(root).size(), 1u);
    }
}

// What a command killed while it made a sandbox's first database leaves is no state that was lost:
// the next command begins the database without a word of damage and prints job 1.
TEST_F(SandboxFaultTest, ADatabaseThatNeverHeldStateIsSimplyBegun)
{
    // The header of the rollback journal of a first transaction on an empty database file: its
    // mark, no records, a nonce, the database's size before it (0 pages), sector and page size.
    const unsigned char firstJournal[28] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7, 0, 0, 0, 0, 0x18, 0x6f,
                                            0x5e, 0xed, 0,    0,    0,    0,    0,    0,    2, 0, 0, 0, 0x10, 0};
    struct Case {
        const char* what;
        std::function<void(const fs::path& state)> leave;
    } cases[] = {
        {"an empty file beside its first transaction's journal",
         [&](const fs::path& state) {
             std::ofstream(state / "state.db");
             std::string journal(512, '\0');
             std::memcpy(journal.data(), firstJournal, sizeof firstJournal);
             std::ofstream(state / "state.db-journal", std::ios::binary) << journal;
         }},
        {"a half-made database beside its place",
         [](const fs::path& state) {
             std::ofstream(state / "state.db.new") << "SQLite format 3 cut short";
             std::ofstream(state / "state.db.new-journal") << "cut short";
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("begun-" + std::to_string(index++));
        fs::create_directories(root / "state");
        c.leave(root / "state");
        const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "begun.prn").string()});
        ASSERT_EQ(outcome.status, 0) << outcome.text;
        EXPECT_EQ(outcome.text.find("state database"), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(root / "state/state.db.damaged"));
        EXPECT_EQ(JobIdOf(outcome.text), 1u) << outcome.text;
    }
}

// A new database begun after one was set aside hands out no job id the set-aside one still shows
// (its counter, its listed jobs) nor one of a job file present: ids go on above them.
TEST_F(SandboxFaultTest, JobIdsGoOnAboveTheSetAsideDatabaseAndTheJobFiles)
{
    struct Case {
        const char* what;
        const char* before;             // run on the database before it is set aside
        bool readable;                  // the set-aside file can still be read, else its header is lost
        std::vector<int64_t> jobFiles;  // left in the spool folder
        DWORD expected;
    } cases[] = {
        {"listed jobs",
         "INSERT INTO jobs(id, printer, document, user, file, status) VALUES (40, 'x', 'd', 'u', '', 128)",
         true,
         {},
         41},
        {"counter", "UPDATE counters SET value = 90 WHERE name = 'NextJobId'", true, {}, 90},
        {"unreadable, job file present", "", false, {57}, 58},
        // The install's job went into its output file, not the spool folder: the id after it is
        // kept beside the database.
        {"unreadable, no job file", "", false, {}, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("above-" + std::to_string(index++));
        Install(root);
        if (*c.before) Sql(root, c.before);
        if (c.readable) {
            // A database of another system: set aside whole, as it stands.
            Sql(root, "CREATE TRIGGER refuse BEFORE INSERT ON jobs BEGIN SELECT RAISE(ABORT, 'refused'); END");
        } else {
            std::fstream file(root / "state/state.db", std::ios::in | std::ios::out | std::ios::binary);
            file.write("not a database!!", 16);
        }
        for (int64_t id : c.jobFiles)
            std::ofstream(root / "state/spool" / ("job-" + std::to_string(id) + ".prn")) << "x";
        for (DWORD next : {c.expected, c.expected + 1}) {
            const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "above.prn").string()});
            ASSERT_EQ(outcome.status, 0) << outcome.text;
            EXPECT_EQ(JobIdOf(outcome.text), next) << outcome.text;
        }
        EXPECT_TRUE(fs::exists(root / "state/state.db.damaged"));
    }
}

// A read-only sandbox, a full disk and a file-size limit: the command fails, naming the cause and
// the step that met it (not another cause, not an install of a printer that is there), and writes
// no job.
TEST_F(SandboxFaultTest, ReadOnlyOrFullSandboxIsNamedWithTheStepThatMetIt)
{
    enum class Fault { ReadOnly, FileSizeLimit, FullDisk };
    struct Case {
        const char* what;
        bool installed;
        Fault fault;
        std::vector<std::string> expected;  // lines of the message; "<root>" stands for the sandbox's folder
        std::vector<std::string> wrong;     // a wrong cause or step, which the message must not name
    } cases[] = {
        {"read-only, printer installed",
         true,
         Fault::ReadOnly,
         {"StartDocW: the document was not started: the sandbox <root> is read-only (error 19)"},
         {"cannot install"}},
        {"file-size limit, printer installed",
         true,
         Fault::FileSizeLimit,
         {"StartDocW: the document was not started: the command's file-size limit (ulimit -f) is reached (error 223)"},
         {"cannot install", "the disk is full"}},
        {"file-size limit, no printer yet",
         false,
         Fault::FileSizeLimit,
         {"the sandbox's state database <root>/state/state.db cannot be opened (the file-size limit of the process is "
          "reached)",
          "cannot install the printer: the command's file-size limit (ulimit -f) is reached (error 223)"},
         {"the disk is full"}},
        {"full disk, printer installed",
         true,
         Fault::FullDisk,
         {"StartDocW: the document was not started: the disk is full (error 112)"},
         {"cannot install", "file-size limit"}},
        {"full disk, no printer yet",
         false,
         Fault::FullDisk,
         {"the sandbox's state database <root>/state/state.db cannot be opened (the disk is full)",
          "cannot install the printer: the disk is full (error 112)"},
         {"file-size limit"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("faulty-" + std::to_string(index++));
        const fs::path installed = root.string() + "-installed";
        if (c.installed) Install(installed);
        fs::create_directories(installed);
        RunLimits limits;
        if (c.fault == Fault::FullDisk) {
            if (!FullDisk(root, 512, installed)) {
                std::printf("skipped: no disk in memory can be mounted here\n");
                continue;
            }
        } else {
            fs::copy(installed, root, fs::copy_options::recursive);
        }
        if (c.fault == Fault::FileSizeLimit) limits.fileSize = 4096;
        if (c.fault == Fault::ReadOnly) {
            limits.unprivileged = true;
            fs::permissions(sandbox_, fs::perms::all);
            MakeReadOnly(root);
        }
        const fs::path output = fs::path(sandbox_) / "faulty.prn";
        const Outcome outcome = Run(root, {"--output", output.string()}, limits);
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        for (std::string expected : c.expected) {
            if (const size_t at = expected.find("<root>"); at != std::string::npos)
                expected.replace(at, 6, root.string());
            EXPECT_NE(outcome.text.find(expected), std::string::npos) << outcome.text;
        }
        for (const std::string& wrong : c.wrong) EXPECT_EQ(outcome.text.find(wrong), std::string::npos) << outcome.text;
        EXPECT_EQ(outcome.text.find("error 1013"), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(output));
    }
}

// A sandbox folder that cannot be made is refused with its cause: a file where a folder must be,
// a name longer than the system takes, a folder the user may not write in.
TEST_F(SandboxFaultTest, SandboxFolderThatCannotBeMadeIsNamedWithItsCause)
{
    const fs::path file = fs::path(sandbox_) / "a-file";
    std::ofstream(file) << "not a folder";
    const fs::path closed = fs::path(sandbox_) / "closed";
    fs::create_directories(closed);
    const std::string longName(300, 'x');
    struct Case {
        fs::path root;
        bool unprivileged;
        std::string cause;
    } cases[] = {
        {file, false, file.string() + " is a file, not a folder"},
        {file / "sandbox", false, file.string() + " is a file, not a folder"},
        {fs::path(sandbox_) / longName, false, "file name too long"},
        {closed / "sandbox", true, "permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        RunLimits limits;
        limits.unprivileged = c.unprivileged;
        if (c.unprivileged) {
            fs::permissions(sandbox_, fs::perms::all);
            fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        const fs::path output = fs::path(sandbox_) / "unmade.prn";
        const Outcome outcome = Run(c.root, {"--output", output.string()}, limits);
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        EXPECT_NE(outcome.text.find("qelprint: cannot use sandbox " + c.root.string() + ": "), std::string::npos)
            << outcome.text;
        EXPECT_NE(outcome.text.find(c.cause), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(output));
    }
}

// A form recorded, or printing preferences accepted, where there is no room for the state's change:
// the command names the file-size limit or the full disk and the step that met it, as a print
// does, and stores nothing.
TEST_F(SandboxFaultTest, FormsAndSettingsWithoutRoomNameTheLimitOrTheDiskAndTheStep)
{
    const char* const form = "C:\\Users\\Public\\logo.zlf";
    struct Case {
        const char* what;
        bool fullDisk;  // else a file-size limit of 4 KB
        bool preferences;
        const char* expected;
    } cases[] = {
        {"form, file-size limit", false, false,
         "qelprint: the form was not recorded into C:\\Users\\Public\\logo.zlf: StartDocW: the document was not "
         "started: the command's file-size limit (ulimit -f) is reached (error 223); nothing was stored\n"},
        {"form, full disk", true, false,
         "qelprint: the form was not recorded into C:\\Users\\Public\\logo.zlf: StartDocW: the document was not "
         "started: the disk is full (error 112); nothing was stored\n"},
        {"preferences, file-size limit", false, true,
         "qelprint: the accepted settings were not stored: the command's file-size limit (ulimit -f) is reached "
         "(error 223); the next print does not use them\n"},
    };
    const fs::path installed = fs::path(sandbox_) / "room-installed";
    Install(installed);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("room-" + std::to_string(index++));
        RunLimits limits;
        if (c.fullDisk) {
            if (!FullDisk(root, 512, installed)) {
                std::printf("skipped: no disk in memory can be mounted here\n");
                continue;
            }
        } else {
            fs::copy(installed, root, fs::copy_options::recursive);
            limits.fileSize = 4096;
        }
        const Outcome outcome =
            c.preferences
                ? Run(root,
                      {"--preferences", "--script", Script("ok\n"), "--png-dir",
                       (fs::path(sandbox_) / "room-pictures").string()},
                      limits)
                : Run(root, {"--output", (fs::path(sandbox_) / "room.prn").string(), "--create-form", form}, limits);
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        EXPECT_NE(outcome.text.find(c.expected), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(root / "drive_c/Users/Public/logo.zlf"));
    }
}

// A command's changes to the state are many small ones (a registry value each); the database's log
// is moved into the database as it goes, so a form is recorded under a file-size limit a few times
// the size of the sandbox's state, far below what the log of all those changes would take.
TEST_F(SandboxFaultTest, RecordingAFormNeedsRoomInProportionToTheState)
{
    const fs::path root = fs::path(sandbox_) / "proportion";
    Install(root);
    ASSERT_LT(fs::file_size(root / "state/state.db"), uintmax_t(256) << 10);
    RunLimits limits;
    limits.fileSize = 512 << 10;
    const Outcome outcome = Run(
        root,
        {"--output", (fs::path(sandbox_) / "proportion.prn").string(), "--create-form", "C:\\Users\\Public\\logo.zlf"},
        limits);
    EXPECT_EQ(outcome.status, 0) << outcome.text;
    EXPECT_NE(outcome.text.find("recorded form 1 of norvik 8840"), std::string::npos) << outcome.text;
}

// A state database, one of its companions (log, index, journal), the state folder or its spool
// folder that stands in the sandbox as something else than a plain file or folder (a symbolic link,
// a named pipe, a file) is refused, and the command says what it is and where; the place a link
// leads to is left untouched.
TEST_F(SandboxFaultTest, StateFilesThatAreNoPlainFilesAreNamed)
{
    const fs::path outside = fs::path(sandbox_) / "outside";
    struct Case {
        const char* what;
        std::function<void(const fs::path& state)> place;
        const char* expected;  // "<state>" stands for the sandbox's state folder
    } cases[] = {
        {"database a link",
         [&](const fs::path& state) {
             fs::rename(state / "state.db", outside / "state.db");
             fs::create_symlink(outside / "state.db", state / "state.db");
         },
         "the sandbox's state database <state>/state.db cannot be opened (it is a symbolic link, which the sandbox "
         "does not follow)"},
        {"database a named pipe",
         [](const fs::path& state) {
             fs::remove(state / "state.db");
             ASSERT_EQ(mkfifo((state / "state.db").c_str(), 0644), 0);
         },
         "the sandbox's state database <state>/state.db cannot be opened (it is a named pipe, not a file)"},
        {"log a link", [&](const fs::path& state) { fs::create_symlink(outside / "log", state / "state.db-wal"); },
         "the sandbox's state database <state>/state.db cannot be opened (its write-ahead log <state>/state.db-wal is "
         "a symbolic link, which the sandbox does not follow)"},
        {"index a link", [&](const fs::path& state) { fs::create_symlink(outside / "index", state / "state.db-shm"); },
         "the sandbox's state database <state>/state.db cannot be opened (its shared-memory index "
         "<state>/state.db-shm is a symbolic link, which the sandbox does not follow)"},
        {"journal a link",
         [&](const fs::path& state) { fs::create_symlink(outside / "journal", state / "state.db-journal"); },
         "the sandbox's state database <state>/state.db cannot be opened (its rollback journal "
         "<state>/state.db-journal is a symbolic link, which the sandbox does not follow)"},
        {"state folder a file",
         [](const fs::path& state) {
             fs::remove_all(state);
             std::ofstream(state) << "x";
         },
         "the sandbox's state folder <state> cannot be used (it is a file, not a folder)"},
        {"state folder a link",
         [&](const fs::path& state) {
             fs::rename(state, outside / "state");
             fs::create_directory_symlink(outside / "state", state);
         },
         "the sandbox's state folder <state> cannot be used (it is a symbolic link, which the sandbox does not "
         "follow)"},
        {"spool folder a link",
         [&](const fs::path& state) {
             fs::remove_all(state / "spool");
             fs::create_directory_symlink(outside, state / "spool");
         },
         "the sandbox's folder <state>/spool cannot be used (it is a symbolic link, which the sandbox does not "
         "follow)"},
    };
    const fs::path installed = fs::path(sandbox_) / "unplain-installed";
    Install(installed);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = fs::path(sandbox_) / ("unplain-" + std::to_string(index++));
        fs::copy(installed, root, fs::copy_options::recursive);
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "log") << "log";
        std::ofstream(outside / "index") << "index";
        std::ofstream(outside / "journal") << "journal";
        c.place(root / "state");
        const auto before = Snapshot(outside);
        const fs::path output = fs::path(sandbox_) / "unplain.prn";
        const Outcome outcome = Run(root, {"--output", output.string()});
        EXPECT_EQ(outcome.status, 1) << outcome.text;
        std::string expected = c.expected;
        for (size_t at; (at = expected.find("<state>")) != std::string::npos;)
            expected.replace(at, 7, (root / "state").string());
        EXPECT_NE(outcome.text.find("qelprint: " + expected + "\n"), std::string::npos) << outcome.text;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(Snapshot(outside), before) << "a file outside the sandbox changed";
    }
}

// A sandbox that cannot be written and holds no database yet is named for what it is when the
// command runs under a file-size limit it never reaches: neither the limit nor a full disk.
TEST_F(SandboxFaultTest, ReadOnlySandboxUnderAFileSizeLimitIsNotNamedFull)
{
    const fs::path root = fs::path(sandbox_) / "readonly-limited";
    Install(root);
    for (const auto& entry : fs::directory_iterator(root / "state"))
        if (entry.path().filename().string().rfind("state.db", 0) == 0) fs::remove(entry.path());
    fs::permissions(sandbox_, fs::perms::all);
    MakeReadOnly(root);
    RunLimits limits;
    limits.unprivileged = true;
    limits.fileSize = rlim_t(1) << 30;
    const Outcome outcome = Run(root, {"--output", (fs::path(sandbox_) / "limited.prn").string()}, limits);
    EXPECT_NE(outcome.status, 0) << outcome.text;
    for (const char* wrong : {"file-size limit", "the disk is full", "error 223", "error 112"})
        EXPECT_EQ(outcome.text.find(wrong), std::string::npos) << outcome.text;
}

// A print killed while it spools leaves its job listed as spooling; the next reading of the job
// list, or the next command as it opens the printer, finds its writer gone and marks it failed, so
// that a sandbox only printed into keeps no job spooling for good. A job whose writer still lives
// (here stopped) stays spooling, and prints when it goes on.
TEST_F(SandboxFaultTest, JobOfAKilledPrintIsMarkedFailedByTheJobListOrTheNextCommand)
{
    const fs::path root = fs::path(sandbox_) / "killed";
    Install(root);
    const auto spoolingJob = [&]() -> int64_t {
        for (const auto& [id, status] : JobStatuses(root))
            if (status & JOB_STATUS_SPOOLING) return id;
        return 0;
    };
    // The job list as an application reads it, from this process.
    const auto readJobList = [&] {
        ASSERT_TRUE(platform::SetSandboxRoot(root.string()));
        std::u16string name = u"norvik 8840";
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer, nullptr)) << GetLastError();
        DWORD needed = 0, returned = 0;
        EnumJobsW(printer, 0, 100, 1, nullptr, 0, &needed, &returned);
        std::vector<BYTE> jobs(needed + 1);
        EXPECT_TRUE(EnumJobsW(printer, 0, 100, 1, jobs.data(), needed, &needed, &returned)) << GetLastError();
        ClosePrinter(printer);
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_));
    };
    const auto startPrint = [&] {
        const pid_t pid = StartPrint(root);
        for (int i = 0; i < 20000 && !BackgroundJobWritten(); ++i) usleep(500);
        return pid;
    };
    // The next print, into a file of its own.
    const auto nextPrint = [&] {
        const Outcome next = Run(root, {"--output", (fs::path(sandbox_) / "next.prn").string()});
        EXPECT_EQ(next.status, 0) << next.text;
    };
    const struct {
        const char* what;
        int signal;      // what the writer gets while the list is read
        bool byCommand;  // the next print reads the list, else this process
        bool failed;
    } cases[] = {
        {"stopped writer, job list read", SIGSTOP, false, false},
        {"killed writer, job list read", SIGKILL, false, true},
        {"stopped writer, next print", SIGSTOP, true, false},
        {"killed writer, next print", SIGKILL, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = startPrint();
        ASSERT_GT(pid, 0);
        kill(pid, c.signal);
        if (c.signal == SIGKILL) waitpid(pid, nullptr, 0);
        const int64_t job = spoolingJob();
        ASSERT_NE(job, 0) << "the job is listed as spooling";
        if (c.byCommand) nextPrint();
        else readJobList();
        const int64_t status = JobStatuses(root)[job];
        EXPECT_EQ((status & JOB_STATUS_ERROR) != 0, c.failed) << status;
        EXPECT_EQ((status & JOB_STATUS_SPOOLING) != 0, !c.failed) << status;
        if (c.signal == SIGSTOP) {
            kill(pid, SIGCONT);
            int raw = 0;
            waitpid(pid, &raw, 0);
            EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
            EXPECT_NE(JobStatuses(root)[job] & JOB_STATUS_PRINTED, 0);
        }
    }
}

// A print runs beside printing preferences a person has open, without waiting for them, and takes
// nothing of what they were opened with: the output method they show is theirs until their OK.
// Cancelled, they leave it unstored.
TEST_F(SandboxFaultTest, APrintBesideOpenPreferencesNeitherWaitsNorTakesTheirOptions)
{
    const fs::path root = fs::path(sandbox_) / "beside";
    Install(root);
    const fs::path pictures = fs::path(sandbox_) / "beside-pictures";
    // The mouse rests where no tip shows, a second each time, while the sheet stays open.
    const std::string script = Script("hover 5 5\nhover 5 5\nhover 5 5\ncancel\n");
    const pid_t sheet = StartPrint(
        root, {"-o", "nOutputMethod=13", "--preferences", "--script", script, "--png-dir", pictures.string()});
    ASSERT_GT(sheet, 0);
    for (int i = 0; i < 20000 && !fs::exists(pictures / "page-1.png"); ++i) usleep(500);
    ASSERT_TRUE(fs::exists(pictures / "page-1.png")) << "the sheet never opened";
    const fs::path next = fs::path(sandbox_) / "beside.prn";
    const auto header = [&] {
        const std::string job = ReadAll(next);
        return job.substr(0, job.find("@PJL ENTER"));
    };
    const Outcome print = Run(root, {"--output", next.string()});
    EXPECT_EQ(print.status, 0) << print.text;
    EXPECT_EQ(waitpid(sheet, nullptr, WNOHANG), 0) << "the print waited for the sheet to close";
    EXPECT_NE(header().find("@PJL SET HOLD=OFF\r\n"), std::string::npos) << header();
    int raw = 0;
    waitpid(sheet, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    const Outcome after = Run(root, {"--output", next.string()});
    EXPECT_EQ(after.status, 0) << after.text;
    EXPECT_NE(header().find("@PJL SET HOLD=OFF\r\n"), std::string::npos) << header();
}

// A print a person stops, at any moment (as it starts, passes the rules, enters the credentials or
// writes its job), by SIGKILL, SIGTERM or SIGINT: a held print (-o nOutputMethod=13), a secure print
// and a department print on a printer with Account Track on. The next plain print in the sandbox
// comes out plain, under the department the person stored, and is not refused. A print stopped by
// SIGTERM or SIGINT ends by that signal and leaves no file beside its output, no job spooling and
// no job's lock, and either the earlier output file untouched, its job (if it had begun one)
// cancelled in the job list, or, when the signal came after its job was whole, that whole job.
// One killed outright leaves at most the file beside its output, the earlier file or the whole
// job in its place, and its job is ended by the next command.
// QELMAR_STOP_ROUNDS sets the rounds (each kind of print stopped once a round; default 1).
TEST_F(SandboxFaultTest, AStoppedPrintChangesNoLaterJobAndLeavesNoJobCutShort)
{
    const fs::path root = fs::path(sandbox_) / "stopped";
    Install(root);
    const fs::path pictures = fs::path(sandbox_) / "stopped-pictures";
    for (const char* steps : {"page 1\nselect 1078 12\nselect 1081 1\nok\n",
                              "page 2\nclick 2170\nclick 1870\ntype 100\nclick 2029\ntype 4321\nok\nok\n"}) {
        const bool properties = steps[5] == '1';
        const Outcome set = Run(root, {properties ? "--printer-properties" : "--preferences", "--script", Script(steps),
                                       "--png-dir", pictures.string()});
        ASSERT_NE(set.text.find(": accepted"), std::string::npos) << set.text;
    }
    const fs::path input = fs::path(sandbox_) / "stopped-password.txt";
    std::ofstream(input) << "2468\n";
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } prints[] = {
        {"held", {"-o", "nOutputMethod=13"}},
        {"secure", {"--secure-print", "1111"}},
        {"department", {"--department", "777"}},
    };
    const fs::path output = fs::path(sandbox_) / "background.prn";
    const fs::path spool = root / "state/spool";
    const auto header = [](const std::string& job) { return job.substr(0, job.find("@PJL ENTER")); };
    const std::string jobEnd = "@PJL EOJ\r\n\x1b%-12345X";
    const auto whole = [&](const std::string& job) {
        return job.size() > jobEnd.size() && job.compare(job.size() - jobEnd.size(), jobEnd.size(), jobEnd) == 0;
    };
    const auto leftBeside = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(sandbox_))
            if (entry.path().filename().string().rfind("background.prn.", 0) == 0) files.push_back(entry.path());
        return files;
    };
    const auto locks = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(spool)) count += entry.path().extension() == ".lock";
        return count;
    };
    // How long a held print takes whole: the signals come within it.
    const auto begun = std::chrono::steady_clock::now();
    int raw = 0;
    waitpid(StartPrint(root, prints[0].arguments, input), &raw, 0);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    ASSERT_NE(header(ReadAll(output)).find("@PJL SET HOLD=ON\r\n"), std::string::npos);

    const char* const rounds = std::getenv("QELMAR_STOP_ROUNDS");
    const int roundCount = rounds ? std::max(1, std::atoi(rounds)) : 1;
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 random(seed);
    std::map<std::string, int> seen;  // how each stopped print ended
    const int signals[] = {SIGKILL, SIGTERM, SIGINT};
    for (int round = 0; round < roundCount; ++round)
        for (size_t kind = 0; kind < std::size(prints); ++kind) {
            const int signal = signals[(round + kind) % std::size(signals)];
            const auto delay = std::uniform_int_distribution<long>(0, took.count())(random);
            SCOPED_TRACE(std::string(prints[kind].what) + " stopped by " + strsignal(signal) + " after " +
                         std::to_string(delay) + " us (seed " + std::to_string(seed) + ")");
            const size_t jobs = JobStatuses(root).size();
            const pid_t pid = StartPrint(root, prints[kind].arguments, input);
            std::ofstream(output) << "an earlier job";
            usleep(static_cast<useconds_t>(delay));
            kill(pid, signal);
            waitpid(pid, &raw, 0);
            const bool ended = WIFSIGNALED(raw) && WTERMSIG(raw) == signal;
            const bool finished = WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
            ASSERT_TRUE(ended || finished) << raw;
            const std::string job = ReadAll(output);
            const std::map<int64_t, int64_t> listed = JobStatuses(root);
            const bool begun = listed.size() > jobs;
            // A stopped print leaves the earlier file as it was, whether its job had begun or not.
            const std::string outcome = !ended                    ? "printed before the signal"
                                        : whole(job)              ? "whole when stopped"
                                        : job == "an earlier job" ? (begun ? "cancelled" : "stopped before it began")
                                        : fs::exists(output)      ? "left a job cut short"
                                                                  : "removed the earlier file";
            ++seen[std::string(prints[kind].what) + ", " + strsignal(signal) + ": " + outcome];
            EXPECT_NE(outcome, "left a job cut short") << job.substr(0, 100);
            EXPECT_NE(outcome, "removed the earlier file");
            if (signal != SIGKILL) {
                EXPECT_EQ(leftBeside(), std::vector<fs::path>{});
                EXPECT_EQ(locks(), 0);
                for (const auto& [id, status] : JobStatuses(root))
                    EXPECT_EQ(status & JOB_STATUS_SPOOLING, 0) << "job " << id << " is left spooling";
                if (outcome == "cancelled" && begun) {
                    EXPECT_NE(listed.rbegin()->second & JOB_STATUS_DELETED, 0);
                }
            }
            for (const fs::path& beside : leftBeside()) fs::remove(beside);

            const fs::path next = fs::path(sandbox_) / "next.prn";
            const Outcome plain = Run(root, {"--output", next.string()});
            ASSERT_EQ(plain.status, 0) << plain.text;
            const std::string plainHeader = header(ReadAll(next));
            EXPECT_NE(plainHeader.find("@PJL SET HOLD=OFF\r\n"), std::string::npos) << plainHeader;
            EXPECT_NE(plainHeader.find("@PJL SET ACCOUNTCODE=\"100\"\r\n"), std::string::npos) << plainHeader;
            EXPECT_EQ(plainHeader.find("HOLDKEY"), std::string::npos) << plainHeader;
            EXPECT_EQ(locks(), 0);
            for (const auto& [id, status] : JobStatuses(root))
                EXPECT_EQ(status & JOB_STATUS_SPOOLING, 0) << "job " << id << " is left spooling";
        }
    for (const auto& [what, count] : seen) std::printf("%s: %d\n", what.c_str(), count);
}

// What killed commands leave, the next command clears, and only that: a killed print's page spool
// file in the sandbox's temporary folder (and the folder it made for it) and a job lock nobody
// holds go, while the spool file of a print still running (stopped for the while) and a lock held
// stay, and that print then ends whole, leaving nothing in the temporary folder. A recorded form's
// job, which prints nothing, leaves no job file and is not listed as printed.
TEST_F(SandboxFaultTest, TheNextCommandClearsWhatKilledCommandsLeft)
{
    const fs::path root = fs::path(sandbox_) / "left";
    Install(root);
    const fs::path temp = root / "drive_c/Windows/Temp";
    const auto inTemp = [&] {
        std::set<fs::path> entries;
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(temp, error); !error && entry != fs::end(entry);
             entry.increment(error))
            entries.insert(entry->path());
        return entries;
    };
    // Starts a print of collated copies and waits until it spools its pages: the entries it added
    // to the temporary folder.
    const auto startSpooling = [&](pid_t& pid) {
        const std::set<fs::path> before = inTemp();
        pid = StartPrint(root, {"--copies", "3", "--collate"});
        std::set<fs::path> added;
        for (int i = 0; i < 600000 && added.empty() && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
            usleep(100);
            for (const fs::path& entry : inTemp())
                if (!before.count(entry) && fs::is_regular_file(entry) && fs::file_size(entry) > 0) {
                    added = inTemp();
                    for (const fs::path& old : before) added.erase(old);
                }
        }
        return added;
    };
    pid_t killed = 0;
    const std::set<fs::path> killedLeft = startSpooling(killed);
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_FALSE(killedLeft.empty()) << "the killed print never spooled its pages";
    pid_t running = 0;
    const std::set<fs::path> runningHas = startSpooling(running);
    kill(running, SIGSTOP);
    ASSERT_FALSE(runningHas.empty()) << "the running print never spooled its pages";
    const fs::path spool = root / "state/spool";
    std::ofstream(spool / "job-900.lock").flush();
    const int held = open((spool / "job-901.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    const Outcome next = Run(root, {"--output", (fs::path(sandbox_) / "next.prn").string()});
    EXPECT_EQ(next.status, 0) << next.text;
    for (const fs::path& entry : killedLeft) EXPECT_FALSE(fs::exists(entry)) << entry;
    for (const fs::path& entry : runningHas) EXPECT_TRUE(fs::exists(entry)) << entry;
    EXPECT_FALSE(fs::exists(spool / "job-900.lock"));
    EXPECT_TRUE(fs::exists(spool / "job-901.lock"));
    close(held);

    kill(running, SIGCONT);
    int raw = 0;
    waitpid(running, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    const std::string job = ReadAll(fs::path(sandbox_) / "background.prn");
    const std::string jobEnd = "@PJL EOJ\r\n\x1b%-12345X";
    EXPECT_TRUE(job.size() > jobEnd.size() && job.compare(job.size() - jobEnd.size(), jobEnd.size(), jobEnd) == 0)
        << "the running print did not end whole";
    EXPECT_EQ(inTemp(), std::set<fs::path>{});

    const std::map<int64_t, int64_t> before = JobStatuses(root);
    fs::create_directories(root / "drive_c/Forms");
    const Outcome recorded = Run(root, {"--create-form", "C:\\Forms\\left.zlf"});
    ASSERT_EQ(recorded.status, 0) << recorded.text;
    EXPECT_NE(recorded.text.find("recorded form 1"), std::string::npos) << recorded.text;
    for (const auto& [id, status] : JobStatuses(root)) {
        if (before.count(id)) continue;
        SCOPED_TRACE("job " + std::to_string(id));
        EXPECT_NE(status & JOB_STATUS_DELETED, 0) << status;
        EXPECT_FALSE(fs::exists(spool / ("job-" + std::to_string(id) + ".prn")));
    }
}

// A form recording killed (SIGKILL) at any moment, as it starts, records the page or registers
// the form: after the next plain command the forms folder holds only registered forms (what a
// killed recording was making is gone), and a form the recording was replacing is whole, the
// former one or the new one, never cut. QELMAR_STOP_ROUNDS sets the rounds (default 1).
TEST_F(SandboxFaultTest, AKilledFormRecordingLeavesOnlyRegisteredWholeForms)
{
    const fs::path root = fs::path(sandbox_) / "recording";
    Install(root);
    const fs::path forms = root / "drive_c/Forms";
    fs::create_directories(forms);
    const auto registered = [&] {
        EXPECT_TRUE(platform::SetSandboxRoot(root.string()));
        std::set<std::string> names;
        for (const std::u16string& path : qelprint::RegisteredForms(u"norvik 8840")) {
            const std::string text = wstr::ToUtf8(path);
            names.insert(text.substr(text.find_last_of('\\') + 1));
        }
        EXPECT_TRUE(platform::SetSandboxRoot(sandbox_));
        return names;
    };
    const auto inFolder = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(forms)) names.insert(entry.path().filename().string());
        return names;
    };
    // How long a recording takes whole: the kills come within it.
    const auto begun = std::chrono::steady_clock::now();
    const Outcome first = Run(root, {"--create-form", "C:\\Forms\\kept.zlf"});
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    ASSERT_EQ(first.status, 0) << first.text;
    const std::string kept = ReadAll(forms / "kept.zlf");
    ASSERT_GT(kept.size(), 224u);

    const char* const rounds = std::getenv("QELMAR_STOP_ROUNDS");
    const int roundCount = 4 * (rounds ? std::max(1, std::atoi(rounds)) : 1);
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 random(seed);
    for (int round = 0; round < roundCount; ++round) {
        const bool replacing = round % 2 == 0;
        const std::string name = replacing ? "kept.zlf" : "new-" + std::to_string(round) + ".zlf";
        const auto delay = std::uniform_int_distribution<long>(0, took.count())(random);
        SCOPED_TRACE(name + " killed after " + std::to_string(delay) + " us (seed " + std::to_string(seed) + ")");
        const pid_t pid = StartPrint(root, {"--create-form", "C:\\Forms\\" + name});
        ASSERT_GT(pid, 0);
        usleep(static_cast<useconds_t>(delay));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        const Outcome plain = Run(root, {"--output", (fs::path(sandbox_) / "next.prn").string()});
        ASSERT_EQ(plain.status, 0) << plain.text;
        EXPECT_EQ(inFolder(), registered());
        // The same page recorded again is the same form.
        EXPECT_EQ(ReadAll(forms / "kept.zlf"), kept);
    }
}

// Collated copies are written as the document ends, each copy the whole document again. A stop
// while they are written (Ctrl-C or a kill) cancels the job: the command ends by the signal
// without writing the rest, leaves no output, nothing beside it and no job's lock, and its job is
// listed as deleted. One followed at once by a second ends by a signal too, with no output and
// nothing beside it, and leaves no lock and no job spooling past the next command. The next print
// in the sandbox prints.
TEST_F(SandboxFaultTest, AStopWhileCollatedCopiesAreWrittenCancelsTheJob)
{
    const fs::path root = fs::path(sandbox_) / "collated";
    Install(root);
    const uint64_t oneCopy = fs::file_size(fs::path(sandbox_) / "install.prn");
    const fs::path output = fs::path(sandbox_) / "background.prn";
    const auto written = [&]() -> uint64_t {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(sandbox_, error))
            if (entry.path().filename().string().rfind("background.prn.", 0) == 0)
                return fs::file_size(entry.path(), error);
        return 0;
    };
    const auto locks = [&] {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(root / "state/spool"))
            count += entry.path().extension() == ".lock";
        return count;
    };
    const struct {
        const char* what;
        int signal, second;  // second: 0 for none
    } cases[] = {
        {"Ctrl-C", SIGINT, 0},
        {"a kill", SIGTERM, 0},
        {"Ctrl-C, then a kill", SIGINT, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = StartPrint(root, {"--copies", "9999", "--collate"});
        ASSERT_GT(pid, 0);
        // The stop comes once the second copy is being written.
        for (int i = 0; i < 600000 && written() <= 2 * oneCopy && waitpid(pid, nullptr, WNOHANG) == 0; ++i) usleep(100);
        ASSERT_GT(written(), 2 * oneCopy) << "the copies were never written";
        kill(pid, c.signal);
        if (c.second) kill(pid, c.second);
        // 9999 copies are some 24 GB: a stop that is not taken would fill the disk, so the command
        // is ended here if it is still writing long after.
        int raw = 0;
        for (int i = 0; i < 1200 && waitpid(pid, &raw, WNOHANG) == 0; ++i) usleep(100000);
        if (kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            FAIL() << "the command went on writing its copies after the stop: " << written() << " bytes";
        }
        EXPECT_TRUE(WIFSIGNALED(raw) && (WTERMSIG(raw) == c.signal || WTERMSIG(raw) == c.second)) << raw;
        EXPECT_FALSE(fs::exists(output));
        const std::map<int64_t, int64_t> listed = JobStatuses(root);
        ASSERT_FALSE(listed.empty());
        const int64_t stopped = listed.rbegin()->first;
        EXPECT_EQ(written(), 0u) << "the partial job is left beside the output";
        // A second signal may end the command before it has ended its job.
        if (!c.second) {
            EXPECT_NE(listed.rbegin()->second & JOB_STATUS_DELETED, 0) << listed.rbegin()->second;
            EXPECT_EQ(locks(), 0);
        }
        for (const auto& entry : fs::directory_iterator(sandbox_))
            if (entry.path().filename().string().rfind("background.prn.", 0) == 0) fs::remove(entry.path());

        const Outcome plain = Run(root, {"--output", (fs::path(sandbox_) / "next.prn").string()});
        EXPECT_EQ(plain.status, 0) << plain.text;
        EXPECT_EQ(fs::file_size(fs::path(sandbox_) / "next.prn"), oneCopy);
        EXPECT_EQ(JobStatuses(root)[stopped] & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTED), 0)
            << JobStatuses(root)[stopped];
        EXPECT_EQ(locks(), 0);
    }
}

}  // namespace
