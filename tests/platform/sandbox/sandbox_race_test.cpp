// A folder of the sandbox swapped for a link to an outside folder, over and over, while the
// platform makes, writes, copies, moves and deletes files beneath it: nothing ever appears outside
// and nothing outside changes. The swap is atomic (the folder and the link trade places), so any
// check of the path made before the operation opens it can be overtaken.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

namespace fs = std::filesystem;

class SandboxRaceTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        outside_ = fs::path(sandbox_) / "outside";
        fs::create_directories(outside_);
        std::ofstream(outside_ / "victim.txt") << "outside";
        fs::create_directories(fs::path(sandbox_) / "drive_c/Forms");
        std::ofstream(fs::path(sandbox_) / "drive_c/Forms/source.txt") << "inside";
        fs::create_symlink(outside_, fs::path(sandbox_) / "drive_c/FormsLink");
    }

    // Runs `operation` `rounds` times while another thread keeps trading drive_c/Forms and the
    // link; the folder is back in place at the end.
    void WhileSwapping(int rounds, const std::function<void(int)>& operation,
                       const std::string& swapped = "drive_c/Forms")
    {
        const std::string folder = (fs::path(sandbox_) / swapped).string();
        const std::string link = folder + "Link";
        if (!fs::is_symlink(link)) fs::create_symlink(outside_, link);
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        std::thread swapper([&] {
            while (!stop.load()) {
                if (syscall(SYS_renameat2, AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), 2 /* RENAME_EXCHANGE */) ==
                    0)
                    ++swaps;
            }
        });
        for (int i = 0; i < rounds; ++i) operation(i);
        stop = true;
        swapper.join();
        if (fs::is_symlink(folder)) syscall(SYS_renameat2, AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), 2);
        EXPECT_GT(swaps.load(), 0) << "the folder was never swapped";
    }

    void ExpectOutsideUntouched()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(outside_)) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"victim.txt"});
        std::ifstream in(outside_ / "victim.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "outside");
    }

    fs::path outside_;
};

TEST_F(SandboxRaceTest, NoOperationBeneathASwappedFolderReachesOutside)
{
    struct Case {
        const char* what;
        std::function<void(int)> operation;
    } cases[] = {
        {"CreateFileW and WriteFile",
         [](int i) {
             const std::u16string path = u"C:\\Forms\\f" + std::u16string(1, char16_t(u'a' + i % 26)) + u".zlf";
             HANDLE file =
                 CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
             if (file == INVALID_HANDLE_VALUE) return;
             DWORD written = 0;
             WriteFile(file, "form", 4, &written, nullptr);
             CloseHandle(file);
         }},
        {"CreateFileW over the victim",
         [](int) {
             HANDLE file = CreateFileW(u"C:\\Forms\\victim.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
             if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
         }},
        {"DeleteFileW", [](int) { DeleteFileW(u"C:\\Forms\\victim.txt"); }},
        {"CreateDirectoryW", [](int) { CreateDirectoryW(u"C:\\Forms\\made", nullptr); }},
        {"CopyFileW", [](int) { CopyFileW(u"C:\\source.txt", u"C:\\Forms\\copied.txt", FALSE); }},
        {"MoveFileExW",
         [](int) {
             MoveFileExW(u"C:\\Forms\\source.txt", u"C:\\Forms\\moved.txt", MOVEFILE_REPLACE_EXISTING);
             MoveFileExW(u"C:\\Forms\\moved.txt", u"C:\\Forms\\source.txt", MOVEFILE_REPLACE_EXISTING);
         }},
    };
    std::ofstream(fs::path(sandbox_) / "drive_c/source.txt") << "inside";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WhileSwapping(3000, c.operation);
        ExpectOutsideUntouched();
    }
}

// A library loaded from beneath a folder that is swapped for a link to an outside folder holding
// a library of the same name: only the file opened beneath the sandbox is ever loaded, so the
// outside one never runs.
TEST_F(SandboxRaceTest, LibrariesLoadOnlyFromBeneathASwappedFolder)
{
    const fs::path marker = fs::path(sandbox_) / "planted.txt";
    setenv("QELMAR_PLANTED_MARKER", marker.c_str(), 1);
    fs::copy_file(QELMAR_PLANTED_LIBRARY, outside_ / "PLUGIN.DLL");
    WhileSwapping(300, [](int) {
        if (HMODULE library = LoadLibraryW(u"C:\\Forms\\PLUGIN.DLL")) FreeLibrary(library);
    });
    unsetenv("QELMAR_PLANTED_MARKER");
    EXPECT_FALSE(fs::exists(marker)) << "the library outside the sandbox was loaded";
}

// The spooler's job files, made in the sandbox's own spool folder while it is swapped for a link.
TEST_F(SandboxRaceTest, JobFilesAreMadeOnlyInTheSpoolFolder)
{
    platform::PrinterInstall install;
    install.name = u"Race Printer";
    install.port = u"FILE:";
    install.driverName = u"Race Driver";
    install.driverFile = u"QELMAR_G.DLL";
    ASSERT_TRUE(platform::InstallPrinter(install));
    std::u16string name = install.name;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults));
    std::u16string document = u"race";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    // The spool folder exists once a first job was made.
    ASSERT_NE(StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)), 0u);
    EndDocPrinter(printer);
    WhileSwapping(
        300,
        [&](int) {
            if (StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info)) == 0) return;
            DWORD written = 0;
            WritePrinter(printer, const_cast<char*>("job"), 3, &written);
            EndDocPrinter(printer);
        },
        "state/spool");
    ClosePrinter(printer);
    ExpectOutsideUntouched();
}

}  // namespace
