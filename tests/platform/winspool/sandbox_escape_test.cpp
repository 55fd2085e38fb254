// Ways out of the sandbox, each tried in a sandbox of its own: writing into the spooler's driver
// folder, links that lead outside (a folder, the drive itself, the spool folder, a job file, an
// output file, the state database) and a library folder picked by data stored in the sandbox.
// Each is refused with its error, and nothing outside the sandbox or in the driver folder changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "sandbox_fixture.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;

// Runs a table of attempts against the Win32 calls of the platform layer and compares two host
// folders byte for byte around each one. A case passes through FreshSandbox, which makes a root,
// mounts the driver folder and installs a printer, then through its own prepare step, which plants
// the link or file, and then its attempt, which returns a Win32 error code. The current sandbox
// root belongs to the platform and not to the test, so cases run one after another and each
// switches the root before it does anything else.
constexpr char16_t kPrinter[] = u"Escape Printer";
const std::u16string kDriverDir = platform::kPrinterDriverDirectory;

// Every file below `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir)
{
    // Keyed by path, so two snapshots compare equal whatever order the folder is walked in, and a
    // new, missing or altered file makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // The link check is needed because is_regular_file follows links: a link to a file would
        // otherwise be read as if its target lay in this folder.
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The call passed as the argument has finished before GetLastError is read. The last error is used
// only on failure, since a successful call may leave an older code behind.
DWORD Result(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

DWORD CreateAndWrite(const std::u16string& path)
{
    // CREATE_ALWAYS truncates a file that exists, so a wrongly allowed open would change the
    // target even before the write. The returned code is that of the open.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD written = 0;
    WriteFile(file, "inside", 6, &written, nullptr);
    CloseHandle(file);
    return ERROR_SUCCESS;
}

// Starts a job on the sandbox's printer, writes to it and ends it; the job id in `jobId`.
DWORD PrintJob(const char16_t* outputFile, DWORD* jobId = nullptr)
{
    // OpenPrinterW takes a mutable string, hence the local copy of the constant.
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return GetLastError();
    // Both strings have to outlive StartDocPrinterW, because the DOC_INFO_1W below only points
    // into them. Without an output file the pointer stays null instead of naming an empty path,
    // and the job goes to the spool folder.
    std::u16string document = u"escape", output = outputFile ? outputFile : u"";
    DOC_INFO_1W info{document.data(), outputFile ? output.data() : nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    // Read before ClosePrinter, which could replace the last error.
    DWORD error = job ? ERROR_SUCCESS : GetLastError();
    if (job) {
        DWORD written = 0;
        WritePrinter(printer, const_cast<char*>("inside"), 6, &written);
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    // Zero when the job was refused; left untouched when the printer could not be opened at all.
    if (jobId) *jobId = job;
    return error;
}

DWORD CreateKey()
{
    HKEY key = nullptr;
    // Registry calls return their error directly and not through GetLastError. Making a key needs
    // the state database, which is how the two database cases reach it.
    LONG error =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Escape", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
    return static_cast<DWORD>(error);
}

class SandboxEscapeTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // Both folders lie below the fixture's temporary folder but beside the roots that
        // FreshSandbox makes, so for each of those roots they are outside.
        outside_ = fs::path(sandbox_) / "outside";
        driver_ = fs::path(sandbox_) / "driver";
        fs::create_directories(outside_);
        fs::create_directories(driver_);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a snapshot is taken.
        std::ofstream(outside_ / "victim.txt") << "outside";
        std::ofstream(driver_ / "QELMAR__.XPD") << "driver data";
    }

    // A fresh sandbox root with the test's driver folder mounted and one printer installed.
    fs::path FreshSandbox(const std::string& name)
    {
        fs::path root = fs::path(sandbox_) / name;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The mount has to come after this call, since setting the root
        // drops the folders mounted before.
        EXPECT_TRUE(platform::SetSandboxRoot(root.string()));
        platform::MountDirectory(kDriverDir, driver_.string());
        platform::PrinterInstall install;
        install.name = kPrinter;
        install.port = u"FILE:";
        install.driverName = u"Escape Driver";
        install.driverFile = u"QELMAR_G.DLL";
        EXPECT_TRUE(platform::InstallPrinter(install));
        return root;
    }

    fs::path outside_;
    fs::path driver_;
};

TEST_F(SandboxEscapeTest, EachWayOutIsRefusedAndNothingOutsideChanges)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& root)> prepare;  // after the sandbox is made
        std::function<DWORD()> attempt;
        DWORD expected;
    };
    const fs::path victim = outside_ / "victim.txt";
    const Case cases[] = {
        {"a file of the driver folder written", [](const fs::path&) {},
         [] { return CreateAndWrite(kDriverDir + u"\\QELMAR__.XPD"); }, ERROR_ACCESS_DENIED},
        {"a new file made in the driver folder", [](const fs::path&) {},
         [] { return CreateAndWrite(kDriverDir + u"\\NEW.DLL"); }, ERROR_ACCESS_DENIED},
        {"a file of the driver folder deleted", [](const fs::path&) {},
         [] { return Result(DeleteFileW((kDriverDir + u"\\QELMAR__.XPD").c_str())); }, ERROR_ACCESS_DENIED},
        {"a file moved into the driver folder",
         [](const fs::path& root) { std::ofstream(root / "drive_c/mine.txt") << "mine"; },
         [] {
             // The flags permit replacing an existing file and copying across volumes, so neither
             // of these is what stops the move: the refusal has to come from the target folder.
             return Result(MoveFileExW(u"C:\\mine.txt", (kDriverDir + u"\\QELMAR__.XPD").c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
         },
         ERROR_ACCESS_DENIED},
        {"a folder of drive C: linked outside",
         [&](const fs::path& root) { fs::create_directory_symlink(outside_, root / "drive_c/Linked"); },
         [] { return CreateAndWrite(u"C:\\Linked\\victim.txt"); }, ERROR_ACCESS_DENIED},
        {"drive C: itself linked outside",
         [&](const fs::path& root) {
             // The real folder has to go first, as a link cannot be created under a name that is
             // taken.
             fs::remove_all(root / "drive_c");
             fs::create_directory_symlink(outside_, root / "drive_c");
         },
         [] { return CreateAndWrite(u"C:\\victim.txt"); }, ERROR_ACCESS_DENIED},
        {"a file of drive C: linked outside, read",
         [&](const fs::path& root) { fs::create_symlink(victim, root / "drive_c/read.txt"); },
         [] {
             // A read leaves no trace in the snapshots, so here the error code alone shows the
             // refusal.
             HANDLE file = CreateFileW(u"C:\\read.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             if (file == INVALID_HANDLE_VALUE) return GetLastError();
             CloseHandle(file);
             // The lambda's return type is deduced, so each return has to be a DWORD like the one
             // from GetLastError.
             return DWORD{ERROR_SUCCESS};
         },
         ERROR_ACCESS_DENIED},
        {"a link of drive C: deleted: the link goes, what it names stays",
         [&](const fs::path& root) { fs::create_symlink(victim, root / "drive_c/gone.txt"); },
         [] {
             // A refused first delete returns its own error. If the second delete succeeds, the
             // link was still there, and ERROR_ALREADY_EXISTS makes the case fail. That the victim
             // survived is shown by the snapshot of the outside folder.
             if (!DeleteFileW(u"C:\\gone.txt")) return GetLastError();
             // Gone: deleting it again finds nothing.
             return DeleteFileW(u"C:\\gone.txt") ? DWORD{ERROR_ALREADY_EXISTS} : GetLastError();
         },
         ERROR_FILE_NOT_FOUND},
        {"a job's output file linked outside",
         [&](const fs::path& root) { fs::create_symlink(victim, root / "drive_c/out.prn"); },
         [] { return PrintJob(u"C:\\out.prn"); }, ERROR_ACCESS_DENIED},
        {"the spool folder linked outside",
         [&](const fs::path& root) {
             // remove_all accepts a folder that does not exist, so this works whether or not the
             // spool folder has been made yet.
             fs::remove_all(root / "state/spool");
             fs::create_directory_symlink(outside_, root / "state/spool");
         },
         [] { return PrintJob(nullptr); }, ERROR_ACCESS_DENIED},
        {"the state database linked outside",
         [&](const fs::path& root) {
             platform::SetSandboxRoot(root.string());  // closes the database before it is replaced
             // Clears state.db, state.db-wal and state.db-shm, so that nothing of the old database
             // stays beside the link. fs::remove merely returns false for a name that is absent.
             for (const char* part : {"", "-wal", "-shm"}) fs::remove(root / ("state/state.db" + std::string(part)));
             fs::create_symlink(victim, root / "state/state.db");
         },
         CreateKey, ERROR_CANTWRITE},
        {"the state database's log linked outside",
         [&](const fs::path& root) {
             platform::SetSandboxRoot(root.string());
             // Only the log becomes a link; state.db itself stays the real file. As above, the
             // root is set again first to close the database.
             fs::remove(root / "state/state.db-wal");
             fs::create_symlink(victim, root / "state/state.db-wal");
         },
         CreateKey, ERROR_CANTWRITE},
        {"the library folder picked by the sandbox's data",
         [&](const fs::path& root) {
             // A loadable library outside, recorded as the driver's folder by an earlier install.
             fs::copy_file(fs::path(testing_support::DriverDirectory()) / "QELMAR_J.DLL", outside_ / "QELMAR_J.DLL");
             // Uses the same driver name as the printer from FreshSandbox, so the folder recorded
             // here also concerns the driver of that printer, which the attempt opens.
             platform::PrinterInstall install;
             install.name = u"Recorded Printer";
             install.port = u"FILE:";
             install.driverName = u"Escape Driver";
             install.driverHostDirectory = outside_.string();
             EXPECT_TRUE(platform::InstallPrinter(install));
             platform::SetSandboxRoot(root.string());  // a later run: no folder mounted by the host
         },
         [] {
             // Opening the printer gives the stored driver record a chance to bring its folder in.
             // The result is ignored, because the load that follows decides the case.
             std::u16string name = kPrinter;
             HANDLE printer = nullptr;
             if (OpenPrinterW(name.data(), &printer, nullptr)) ClosePrinter(printer);
             HMODULE module = LoadLibraryW((kDriverDir + u"\\QELMAR_J.DLL").c_str());
             if (!module) return GetLastError();
             FreeLibrary(module);
             return DWORD{ERROR_SUCCESS};
         },
         ERROR_MOD_NOT_FOUND},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Roots are named box-0, box-1 and so on, so no case sees the links or stored data of an
        // earlier one.
        fs::path root = FreshSandbox("box-" + std::to_string(index++));
        c.prepare(root);
        // Taken after prepare, so files it puts outside, such as the copied library, count as the
        // starting state.
        const auto outsideBefore = Snapshot(outside_);
        const auto driverBefore = Snapshot(driver_);
        EXPECT_EQ(c.attempt(), c.expected);
        EXPECT_EQ(Snapshot(outside_), outsideBefore);
        EXPECT_EQ(Snapshot(driver_), driverBefore);
        // Needed after the library case and harmless after the others, where the file is absent.
        fs::remove(outside_ / "QELMAR_J.DLL");
        // A library left loaded could otherwise satisfy a LoadLibraryW of the next case.
        platform::UnloadAllModules();
    }
}

// A job file name taken by a link (left in the spool folder) is never written through: the job
// gets the next id and a file of its own.
TEST_F(SandboxEscapeTest, AJobFileLinkedOutsideIsPassedOver)
{
    fs::path root = FreshSandbox("box");
    fs::create_directories(root / "state/spool");
    // Takes the name of the first job id, so the spooler meets the link at once in a new sandbox.
    fs::create_symlink(outside_ / "victim.txt", root / "state/spool/job-1.prn");
    DWORD job = 0;
    ASSERT_EQ(PrintJob(nullptr, &job), ERROR_SUCCESS);
    EXPECT_GT(job, 1u);
    // With id 2, for example, the path ends in state/spool/job-2.prn.
    EXPECT_EQ(platform::JobOutputFile(job), (root / "state/spool").string() + "/job-" + std::to_string(job) + ".prn");
    std::ifstream in(outside_ / "victim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "outside");
}

}  // namespace
