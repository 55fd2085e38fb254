// Files in the sandbox: creation dispositions, reading and writing, the file pointer, named file
// operations, and paths that would leave the sandbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox_fixture.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Drives the Win32 file calls through Windows paths and judges them from two sides: by return
// value and last error, and by the host file behind the path. The fixture's helpers bypass the
// calls under test, mapping a Windows path to its host path and then using the C++ standard
// library, so a test can plant a file before a call and read it back afterwards. Handles are
// closed before content is read back, so the comparison sees the finished file. Many tests set the
// last error to a known value first, so that a leftover code cannot pass for a new one.
class FileTest : public testing_support::SandboxTest {
protected:
    // A failed mapping is recorded as a test failure but does not stop the test, since the fatal
    // ASSERT macros cannot be used in a function that returns a value.
    std::string Host(std::u16string_view windowsPath)
    {
        std::string host;
        EXPECT_TRUE(platform::MapWindowsPath(windowsPath, host));
        return host;
    }
    // Replaces a file that is already there, as the stream truncates on opening. The temporary
    // stream is closed at the end of the statement, so the bytes are in the file before the next
    // call. The folder must exist, because the stream creates none.
    void PutFile(std::u16string_view windowsPath, const std::string& content)
    {
        std::ofstream(Host(windowsPath), std::ios::binary) << content;
    }
    // A missing file and an empty one both give "", because a stream that failed to open supplies
    // no characters. Use Exists where the difference matters.
    std::string Content(std::u16string_view windowsPath)
    {
        std::ifstream in(Host(windowsPath), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // True for folders as well as files; the folder test relies on that.
    bool Exists(std::u16string_view windowsPath) { return std::filesystem::exists(Host(windowsPath)); }
};

// Fixes the sharing mode, security and template arguments, so that tests vary only the access, the
// disposition and, for delete on close, the flags.
HANDLE Open(LPCWSTR path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
}

TEST_F(FileTest, CreationDispositions)
{
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;          // last error after the call
        std::string content;  // of the file afterwards ("" also when none)
    };
    // Each of the five dispositions appears twice, without and with the file. CREATE_ALWAYS and
    // OPEN_ALWAYS succeed on an existing file and still report ERROR_ALREADY_EXISTS, which is how
    // a caller learns that the file was there; only the content tells them apart, "" after the
    // first and "old" after the second.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        // The row before may have left the file behind, and half of the rows need it absent.
        // Removing a file that does not exist is no error here.
        std::filesystem::remove(Host(u"C:\\file.txt"));
        if (c.exists) PutFile(u"C:\\file.txt", "old");
        // A marker that no row expects: in the ERROR_SUCCESS rows it proves that the call itself
        // clears the last error. Starting from 0 would let a call that leaves it untouched pass.
        SetLastError(12345);
        HANDLE file = Open(u"C:\\file.txt", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << " exists " << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists " << c.exists;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        EXPECT_EQ(Content(u"C:\\file.txt"), c.content) << c.disposition << " exists " << c.exists;
    }
}

TEST_F(FileTest, ReadWriteAndFilePointer)
{
    HANDLE file = Open(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);
    // A move by zero from the current position changes nothing and returns the position, here just
    // after the 11 bytes written.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 11u);
    // Five back from the end at 11 is 6, the "w" of "world".
    EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    // Asks for 16 bytes where 5 remain. A short read is a success, so the count in done, not the
    // size asked for, says how much of the buffer is valid.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));  // end of file
    // Success with a count of zero is what marks the end of the file; a failure would return
    // FALSE.
    EXPECT_EQ(done, 0u);

    // A move before the start fails and leaves the pointer where it was.
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(file, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 11u);

    // SetEndOfFile cuts at the file pointer, so the pointer goes to 5 first; " world" is dropped
    // and "hello" stays.
    EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
    EXPECT_TRUE(SetEndOfFile(file));
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_EQ(GetFileSize(file, nullptr), 5u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Content(u"C:\\data.bin"), "hello");
}

TEST_F(FileTest, PositionsBeyondFourGigabytes)
{
    HANDLE file = Open(u"C:\\big.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER distance, position;
    // 5 * 2^30 is 0x140000000, so the high half is 1 and the low half 0x40000000. The ll suffix
    // matters, as the shift would overflow a 32-bit int.
    distance.QuadPart = 5ll << 30;
    // Moving beyond the end is allowed; it is the one-byte write below that extends the file, to
    // the offset plus 1.
    ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 5ll << 30);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "x", 1, &done, nullptr));  // sparse on the host
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, (5ll << 30) + 1);
    DWORD high = 0;
    // The size 0x140000001 comes back in two halves: the low one as the result and the high one,
    // 1, through the pointer.
    EXPECT_EQ(GetFileSize(file, &high), 0x40000001u);
    EXPECT_EQ(high, 1u);

    // The 32-bit form cannot report the position without its high part.
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Goes in as the high half of the distance and comes out as the high half of the new position,
    // so it must be 0 for a move of zero.
    LONG moveHigh = 0;
    EXPECT_EQ(SetFilePointer(file, 0, &moveHigh, FILE_END), 0x40000001u);
    EXPECT_EQ(moveHigh, 1);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileTest, AccessAndHandleChecks)
{
    PutFile(u"C:\\a.txt", "abc");
    HANDLE reader = Open(u"C:\\a.txt", GENERIC_READ, OPEN_EXISTING);
    HANDLE writer = Open(u"C:\\a.txt", GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char buffer[4];
    // Starts at a value other than zero, so that the 0 expected below shows the failed write
    // resetting the count.
    DWORD done = 7;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(done, 0u);
    SetLastError(0);
    // The access asked for at opening binds each handle separately: the same file is readable
    // through one and writable through the other, and neither call may borrow the other's right.
    EXPECT_FALSE(ReadFile(writer, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(writer));

    SetLastError(0);
    // The value of a closed handle must be refused. No file is opened between the close and this
    // call, so the value cannot have been given out again.
    EXPECT_FALSE(ReadFile(reader, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A folder is not opened as a file.
    SetLastError(0);
    EXPECT_EQ(Open(u"C:\\", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// The file is visible under its name while the handle is open, and closing the handle removes it
// without any call to DeleteFileW.
TEST_F(FileTest, DeleteOnCloseRemovesTheFile)
{
    HANDLE file = Open(u"C:\\scratch.tmp", GENERIC_WRITE, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(Exists(u"C:\\scratch.tmp"));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(Exists(u"C:\\scratch.tmp"));
}

TEST_F(FileTest, AnsiNamesUseTheActiveCodePage)
{
    // The byte E9 is e with an acute accent in code page 1252. The hex escape ends at the dot,
    // which is no hex digit.
    HANDLE file = CreateFileA("C:\\caf\xE9.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // Looks at the host path directly instead of through the mapping, so the bytes of the stored
    // name are checked: the single byte E9 has become the UTF-8 pair C3 A9.
    EXPECT_TRUE(std::filesystem::exists(sandbox_ + "/drive_c/caf\xC3\xA9.txt"));
}

// Nothing outside drive C: of the sandbox is named, read, written or removed.
TEST_F(FileTest, PathsLeavingTheSandboxFail)
{
    // Lies beside the folder that holds drive C:, exactly where "C:\..\outside.txt" would land if
    // the climb were followed.
    std::string canary = sandbox_ + "/outside.txt";
    std::ofstream(canary) << "keep";
    PutFile(u"C:\\inside.txt", "data");
    struct Case {
        const char16_t* path;
        DWORD error;
    };
    // The second path goes one folder down and two up, so it ends above the root just like the
    // first. Paths without a drive are invalid names, and a drive other than C: is a path that is
    // not found.
    const Case cases[] = {
        {u"C:\\..\\outside.txt", ERROR_ACCESS_DENIED}, {u"C:\\dir\\..\\..\\outside.txt", ERROR_ACCESS_DENIED},
        {u"outside.txt", ERROR_INVALID_NAME},          {u"/etc/passwd", ERROR_INVALID_NAME},
        {u"D:\\outside.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        std::u16string path = c.path;
        auto expectError = [&](const char* what) { EXPECT_EQ(GetLastError(), c.error) << what; };
        SetLastError(0);
        EXPECT_EQ(Open(c.path, GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
        expectError("CreateFileW");
        EXPECT_FALSE(DeleteFileW(c.path));
        expectError("DeleteFileW");
        EXPECT_FALSE(CopyFileW(u"C:\\inside.txt", c.path, FALSE));
        expectError("CopyFileW");
        // The flags permit both replacing a target and copying across drives, so the refusal must
        // come from the path and not from a missing permission.
        EXPECT_FALSE(MoveFileExW(u"C:\\inside.txt", c.path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
        expectError("MoveFileExW");
        EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
        expectError("GetFileAttributesW");
    }
    // The refused calls include a create, a delete, a copy and a move aimed at this file, and its
    // word must have survived them all.
    std::ifstream in(canary);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    // The move was refused for each target, so its source must still be in place and whole.
    EXPECT_EQ(Content(u"C:\\inside.txt"), "data");
    SetLastError(0);
    // The root of the drive is a folder inside the sandbox but may not be removed.
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, MissingFilesAndFolders)
{
    SetLastError(0);
    EXPECT_EQ(Open(u"C:\\missing.txt", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    // CREATE_ALWAYS would make a missing file but not a missing folder. A missing last part gives
    // ERROR_FILE_NOT_FOUND, a missing folder before it ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(Open(u"C:\\nofolder\\missing.txt", GENERIC_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"C:\\missing.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(u"C:\\nofolder\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileTest, Folders)
{
    EXPECT_TRUE(CreateDirectoryW(u"C:\\work", nullptr));
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\work", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(u"C:\\none\\work", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    PutFile(u"C:\\work\\f.txt", "x");
    // Created as "work" and found as "WORK": lookups ignore letter case. The comparison is exact,
    // so no further attribute bit may be set.
    EXPECT_EQ(GetFileAttributesW(u"C:\\WORK"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(u"C:\\work\\F.TXT"), FILE_ATTRIBUTE_NORMAL);

    SetLastError(0);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\work"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    SetLastError(0);
    // Each removal call refuses the other kind of entry, and with its own error:
    // ERROR_ACCESS_DENIED for a folder given to DeleteFileW, ERROR_DIRECTORY for a file given to
    // RemoveDirectoryW.
    EXPECT_FALSE(DeleteFileW(u"C:\\work"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(RemoveDirectoryW(u"C:\\work\\f.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // The file has to go first, since a folder that still holds an entry is not removed.
    EXPECT_TRUE(DeleteFileW(u"C:\\work\\f.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"C:\\work"));
    EXPECT_FALSE(Exists(u"C:\\work"));
}

TEST_F(FileTest, MoveAndCopy)
{
    PutFile(u"C:\\a.txt", "alpha");
    PutFile(u"C:\\b.txt", "beta");
    SetLastError(0);
    // Without MOVEFILE_REPLACE_EXISTING an existing target stops the move, and both files keep
    // their content.
    EXPECT_FALSE(MoveFileExW(u"C:\\a.txt", u"C:\\b.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Content(u"C:\\b.txt"), "beta");
    EXPECT_TRUE(MoveFileExW(u"C:\\a.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Content(u"C:\\b.txt"), "alpha");
    EXPECT_FALSE(Exists(u"C:\\a.txt"));
    SetLastError(0);
    // The source was moved away just above, so it is the source that is reported missing here.
    EXPECT_FALSE(MoveFileExW(u"C:\\a.txt", u"C:\\c.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(CopyFileW(u"C:\\b.txt", u"C:\\c.txt", TRUE));
    EXPECT_EQ(Content(u"C:\\c.txt"), "alpha");
    SetLastError(0);
    // TRUE forbids overwriting. The copy reports ERROR_FILE_EXISTS, where the move above reports
    // ERROR_ALREADY_EXISTS for the same situation.
    EXPECT_FALSE(CopyFileW(u"C:\\b.txt", u"C:\\c.txt", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Twelve characters against the five of "alpha": if the copy did not shorten its target,
    // "-longer" would be left at the end.
    PutFile(u"C:\\c.txt", "gamma-longer");
    EXPECT_TRUE(CopyFileW(u"C:\\b.txt", u"C:\\c.txt", FALSE));
    EXPECT_EQ(Content(u"C:\\c.txt"), "alpha");
    // A copy onto itself would truncate the file before reading it: refused, the data kept.
    EXPECT_FALSE(CopyFileW(u"C:\\b.txt", u"C:\\B.TXT", FALSE));
    EXPECT_EQ(Content(u"C:\\b.txt"), "alpha");
}

}  // namespace
