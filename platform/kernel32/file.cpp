// File handles: CreateFile over the sandbox, reading, writing, the file pointer, size and end of
// file. Each handle owns one host descriptor; share modes are accepted and not enforced.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>

#include "kernel32/codepage.h"
#include "kernel32/file_paths.h"
#include "kernel32/handles.h"
#include "win/kernel32.h"

namespace platform {
namespace {

// Implements the handle-based file calls on top of host descriptors. CreateFileW turns a name into
// a folder-relative path, opens it by disposition, and registers a FileObject in the handle table.
// The later calls go through FindFile to get that object back, check the access recorded at open,
// then act on its descriptor. The file pointer is the descriptor's own host offset, so calls that
// move or depend on it take the object's lock first. Failures surface as a Windows last error plus
// FALSE or the call's own failure value.
class FileObject : public KernelObject {
public:
    // Takes ownership of an open descriptor, so the caller must not close it afterwards. The path
    // is moved in, leaving the caller's copy unusable.
    FileObject(int descriptor, BeneathPath path, bool canRead, bool canWrite, bool deleteOnClose)
        : descriptor_(descriptor), path_(std::move(path)), canRead_(canRead), canWrite_(canWrite),
          deleteOnClose_(deleteOnClose)
    {}
    ~FileObject() override
    {
        close(descriptor_);
        // The destructor body runs before path_ is destroyed, so its folder and name can still be
        // used here. The result is ignored because a destructor has nobody to report it to.
        if (deleteOnClose_) unlinkat(path_.Folder(), path_.Name().c_str(), 0);
    }
    int Descriptor() const { return descriptor_; }
    const std::string& HostPath() const { return path_.HostPath(); }
    bool CanRead() const { return canRead_; }
    bool CanWrite() const { return canWrite_; }
    // Serialises the seek-then-transfer steps of calls sharing this handle.
    std::mutex& Lock() { return lock_; }

private:
    int descriptor_;    // owned host descriptor
    BeneathPath path_;  // its folder and name, for FILE_FLAG_DELETE_ON_CLOSE and error messages
    // The rights asked for at open, which can be narrower than the host mode: with access 0 the
    // descriptor is O_RDONLY, yet this is false and ReadFile refuses.
    bool canRead_;
    bool canWrite_;
    bool deleteOnClose_;  // unlink when the last reference goes
    std::mutex lock_;
};

// The file behind a handle, or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> FindFile(HANDLE file)
{
    // The shared pointer holds a reference for the length of the calling function, so the
    // descriptor stays open until that call has finished with it.
    auto object = FindHandleAs<FileObject>(file);
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// GENERIC_ALL satisfies both this test and the write test. Access bits outside the two masks grant
// neither, and such a handle opens like access 0.
bool WantsRead(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA); }
bool WantsWrite(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA); }

// Opens the host file for a creation disposition. `existed` tells whether the file was there
// before (CREATE_ALWAYS and OPEN_ALWAYS report that through ERROR_ALREADY_EXISTS).
int OpenForDisposition(const BeneathPath& file, int accessFlags, DWORD disposition, bool& existed)
{
    // Opened in its folder; the last component is never followed either: a link there is
    // refused (ELOOP).
    const int folder = file.Folder();
    const char* name = file.Name().c_str();
    const int base = accessFlags | O_CLOEXEC | O_NOFOLLOW;
    // Stays true on the paths that open a file already there; the exclusive creation paths set it
    // to false.
    existed = true;
    switch (disposition) {
    case CREATE_NEW: existed = false; return openat(folder, name, base | O_CREAT | O_EXCL, 0666);
    case OPEN_EXISTING: return openat(folder, name, base);
    case TRUNCATE_EXISTING: return openat(folder, name, base | O_TRUNC);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
        // Create exclusively first, so that "did it exist" is answered without a race.
        for (int attempt = 0; attempt < 4; ++attempt) {
            // O_EXCL makes the host decide atomically: success means this call made the file,
            // EEXIST means it was there. Any other error ends the attempt at once.
            int descriptor = openat(folder, name, base | O_CREAT | O_EXCL, 0666);
            if (descriptor >= 0 || errno != EEXIST) {
                existed = false;
                return descriptor;
            }
            // CREATE_ALWAYS empties the existing file, while OPEN_ALWAYS keeps its contents.
            // ENOENT here means the file vanished after the exclusive attempt saw it, so the loop
            // goes round and tries to create it again.
            descriptor = openat(folder, name, base | (disposition == CREATE_ALWAYS ? O_TRUNC : 0));
            if (descriptor >= 0 || errno != ENOENT) return descriptor;
        }
        // Four rounds bound the retrying when the file keeps appearing and vanishing. errno still
        // holds ENOENT from the last open, which the caller translates.
        return -1;
    // No host call has run on this path, so errno is set by hand for the caller to translate.
    default: errno = EINVAL; return -1;
    }
}

HANDLE FailHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Moves the file pointer; false with the Windows error for a bad method or a negative result.
bool Seek(FileObject& file, LONGLONG distance, DWORD method, LONGLONG& position)
{
    // The caller must hold the object's lock, since the steps below read the offset and then set
    // it.
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0) return Fail(ERROR_INVALID_PARAMETER);
    off_t start = whence == SEEK_SET ? 0 : lseek(file.Descriptor(), 0, whence);
    if (start < 0) return Fail(ERROR_INVALID_PARAMETER);
    // Checked before adding, because signed overflow is undefined. From start 10, distance -11
    // gives 10 < 11 and is refused as negative, while -10 passes and lands on 0. The upper test
    // subtracts from LLONG_MAX so that it cannot overflow itself.
    if ((distance < 0 && start < -distance) || (distance > 0 && distance > LLONG_MAX - start)) {
        return Fail(distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    }
    // A target beyond the end of the file is accepted and does not grow the file by itself.
    off_t target = lseek(file.Descriptor(), start + distance, SEEK_SET);
    if (target < 0) return Fail(ERROR_INVALID_PARAMETER);
    position = target;
    return true;
}

}  // namespace
}  // namespace platform

using platform::FileObject;

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    (void)shareMode;
    (void)security;
    (void)templateFile;
    // Relies on CREATE_NEW being the lowest disposition and TRUNCATE_EXISTING the highest; 0 is
    // refused too.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING) {
        return platform::FailHandle(ERROR_INVALID_PARAMETER);
    }
    bool canRead = platform::WantsRead(desiredAccess);
    bool canWrite = platform::WantsWrite(desiredAccess);
    if (creationDisposition == TRUNCATE_EXISTING && !canWrite) return platform::FailHandle(ERROR_INVALID_PARAMETER);
    platform::BeneathPath path;
    // Opening to write, or with a disposition that may make the file, is a change.
    const bool change =
        canWrite || creationDisposition != OPEN_EXISTING || (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE);
    if (!platform::OpenPathOrFail(fileName, path, change ? platform::PathUse::Change : platform::PathUse::Read))
        return INVALID_HANDLE_VALUE;

    // Access 0 asks only about the file; it is opened for reading on the host.
    int accessFlags = canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY;
    bool existed = false;
    int descriptor = platform::OpenForDisposition(path, accessFlags, creationDisposition, existed);
    if (descriptor < 0) {
        DWORD error = platform::ErrorFromErrno(errno, path.HostPath());
        // An existing file under CREATE_NEW is ERROR_FILE_EXISTS; a folder is refused.
        return platform::FailHandle(error);
    }
    struct stat info;
    // A folder can be opened O_RDONLY on the host, so the type is checked on the descriptor
    // itself. No FileObject owns the descriptor yet, hence the explicit close.
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(descriptor);
        return platform::FailHandle(ERROR_ACCESS_DENIED);
    }
    bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    // Must come before the path is moved into the FileObject below. Only a file that this call
    // created is noted.
    if (!existed && (flagsAndAttributes & FILE_ATTRIBUTE_TEMPORARY)) platform::NoteTemporaryFile(path, descriptor);
    HANDLE handle = platform::AddHandle(
        std::make_shared<FileObject>(descriptor, std::move(path), canRead, canWrite, deleteOnClose));
    bool reportExisting = existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    // The last error is written on success too: callers of CREATE_ALWAYS and OPEN_ALWAYS read it
    // to learn whether the file was already there.
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Checked before the conversion, since a string_view cannot be built from a null pointer.
    if (!fileName) return platform::FailHandle(ERROR_INVALID_PARAMETER);
    std::u16string wide = platform::FromAnsiCodePage(fileName);
    return CreateFileW(wide.c_str(), desiredAccess, shareMode, security, creationDisposition, flagsAndAttributes,
                       templateFile);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    // Cleared before any check, so early failures report 0 bytes rather than a stale count.
    if (bytesRead) *bytesRead = 0;
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    if (overlapped || (!buffer && bytesToRead > 0)) return platform::Fail(ERROR_INVALID_PARAMETER);
    if (!object->CanRead()) return platform::Fail(ERROR_ACCESS_DENIED);
    std::lock_guard guard(object->Lock());
    DWORD total = 0;
    while (total < bytesToRead) {
        // The host may return less than asked, so reading resumes after the bytes already held:
        // for 100 bytes, a first read of 60 is followed by a request for 40 at buffer + 60.
        ssize_t got = read(object->Descriptor(), static_cast<char*>(buffer) + total, bytesToRead - total);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Bytes read before the error are still counted, because the file pointer has moved
            // past them.
            if (bytesRead) *bytesRead = total;
            return platform::Fail(ERROR_READ_FAULT);
        }
        if (got == 0) break;  // end of file: success with fewer bytes
        total += static_cast<DWORD>(got);
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    if (overlapped || (!buffer && bytesToWrite > 0)) return platform::Fail(ERROR_INVALID_PARAMETER);
    if (!object->CanWrite()) return platform::Fail(ERROR_ACCESS_DENIED);
    std::lock_guard guard(object->Lock());
    DWORD total = 0;
    while (total < bytesToWrite) {
        ssize_t put = write(object->Descriptor(), static_cast<const char*>(buffer) + total, bytesToWrite - total);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so 0 is passed instead of a stale value.
            const DWORD error = platform::WriteErrorFromErrno(put < 0 ? errno : 0);
            if (bytesWritten) *bytesWritten = total;
            return platform::Fail(error);
        }
        total += static_cast<DWORD>(put);
    }
    if (bytesWritten) *bytesWritten = total;
    return TRUE;
}

// The low half goes through DWORD so its sign does not spread over the high half: high -1 with low
// -10 combines to 0xFFFFFFFFFFFFFFF6, which is -10. With high 1 and low 16 the distance is
// 0x100000010.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod)
{
    auto object = platform::FindFile(file);
    if (!object) return INVALID_SET_FILE_POINTER;
    // Without the high part the distance is a signed 32-bit value and the result must fit 32 bits.
    LONGLONG distance =
        distanceToMoveHigh
            ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceToMoveHigh)) << 32) |
                                    static_cast<DWORD>(distanceToMove))
            : distanceToMove;
    std::lock_guard guard(object->Lock());
    // Remembered so that a move whose result does not fit 32 bits can be undone below.
    off_t before = lseek(object->Descriptor(), 0, SEEK_CUR);
    LONGLONG position = 0;
    if (!platform::Seek(*object, distance, moveMethod, position)) return INVALID_SET_FILE_POINTER;
    if (!distanceToMoveHigh && position > 0xFFFFFFFFll) {
        lseek(object->Descriptor(), before, SEEK_SET);
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceToMoveHigh) *distanceToMoveHigh = static_cast<LONG>(position >> 32);
    // A position whose low part is 0xFFFFFFFF is told apart from failure by the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position & 0xFFFFFFFF);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distanceToMove, PLARGE_INTEGER newFilePointer, DWORD moveMethod)
{
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    std::lock_guard guard(object->Lock());
    LONGLONG position = 0;
    if (!platform::Seek(*object, distanceToMove.QuadPart, moveMethod, position)) return FALSE;
    if (newFilePointer) newFilePointer->QuadPart = position;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize)
{
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    if (!fileSize) return platform::Fail(ERROR_INVALID_PARAMETER);
    struct stat info;
    // Reads the size without touching the file pointer, so the lock is not needed.
    if (fstat(object->Descriptor(), &info) != 0) return platform::FailFromErrno(object->HostPath());
    fileSize->QuadPart = info.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    // A size of 0x140000000 is returned as high part 1 and low part 0x40000000.
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    // A low part can equal INVALID_FILE_SIZE, so a cleared last error marks success.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    if (!object->CanWrite()) return platform::Fail(ERROR_ACCESS_DENIED);
    if (fsync(object->Descriptor()) != 0) return platform::Fail(ERROR_WRITE_FAULT);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE file)
{
    auto object = platform::FindFile(file);
    if (!object) return FALSE;
    if (!object->CanWrite()) return platform::Fail(ERROR_ACCESS_DENIED);
    std::lock_guard guard(object->Lock());
    // The current pointer becomes the new length. In a 300-byte file, pointer 100 cuts it to 100
    // bytes, and pointer 500 extends it with zeros. The lock keeps the pointer from moving between
    // the two steps.
    off_t position = lseek(object->Descriptor(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(object->Descriptor(), position) != 0) {
        if (errno == EFBIG) return platform::Fail(ERROR_FILE_TOO_LARGE);
        return platform::Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
    }
    return TRUE;
}
