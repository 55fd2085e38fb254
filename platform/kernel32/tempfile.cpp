// The temporary folder (C:\Windows\Temp\ in the sandbox) and temporary file names in the
// Windows form: up to three prefix characters, a hexadecimal number and ".TMP".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "kernel32/codepage.h"
#include "kernel32/file_paths.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

constexpr char16_t kTempPath[] = u"C:\\Windows\\Temp\\";

// Makes sure the sandbox has its temporary folder, as a Windows installation always has.
void EnsureTempFolder()
{
    // Made folder by folder beneath the sandbox, as any folder the driver makes.
    CreateDirectoryW(u"C:\\Windows", nullptr);
    CreateDirectoryW(kTempPath, nullptr);
}

// Copies `text` and its NUL when `capacity` units hold them and returns its length; otherwise
// writes nothing and returns the size needed with the NUL.
template <typename Unit, typename Text>
DWORD CopyOrNeeded(const Text& text, Unit* buffer, DWORD capacity)
{
    if (!buffer || capacity <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.data(), text.size() * sizeof(Unit));
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

std::u16string TempName(std::u16string_view folder, std::u16string_view prefix, unsigned number)
{
    std::u16string name(folder);
    if (name.empty() || (name.back() != u'\\' && name.back() != u'/')) name += u'\\';
    name += prefix.substr(0, 3);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    name += wstr::FromAscii(hex);
    name += u".TMP";
    return name;
}

UINT Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Creates a new empty file under the first free number from `start` on; its number, or 0.
UINT CreateUniqueFile(std::u16string_view folder, std::u16string_view prefix, unsigned start, std::u16string& name)
{
    unsigned number = start;
    for (unsigned tries = 0; tries < 0xFFFF; ++tries, number = number % 0xFFFF + 1) {
        name = TempName(folder, prefix, number);
        if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
        platform::BeneathPath place;
        std::string host;
        if (!platform::PinPathOrFail(name.c_str(), place, host, platform::PathUse::Change)) return 0;
        int descriptor = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return number;
        }
        if (errno != EEXIST) return Fail(platform::ErrorFromErrno(errno, host));
    }
    return Fail(ERROR_FILE_EXISTS);
}

}  // namespace

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    EnsureTempFolder();
    return CopyOrNeeded(std::u16string_view(kTempPath), buffer, bufferLength);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    EnsureTempFolder();
    return CopyOrNeeded(platform::ToAnsiCodePage(kTempPath), buffer, bufferLength);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) return Fail(ERROR_INVALID_PARAMETER);
    EnsureTempFolder();
    std::u16string_view folder = wstr::View(pathName);
    std::u16string_view prefix = wstr::View(prefixString);
    std::u16string name;
    if (unique != 0) {
        // Only the name is formed; the caller creates the file.
        name = TempName(folder, prefix, unique & 0xFFFF);
        if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
        wstr::Copy(tempFileName, MAX_PATH, name);
        return unique;
    }
    platform::BeneathPath place;
    std::string hostFolder;
    if (!platform::PinPathOrFail(pathName, place, hostFolder)) return 0;
    struct stat info;
    if (lstat(hostFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Fail(ERROR_DIRECTORY);
    // Numbers start from the tick count, so a stopped clock gives the same names every run.
    unsigned start = GetTickCount() & 0xFFFF;
    UINT number = CreateUniqueFile(folder, prefix, start == 0 ? 1 : start, name);
    if (number == 0) return 0;
    wstr::Copy(tempFileName, MAX_PATH, name);
    return number;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName)
{
    if (!pathName || !tempFileName) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string path = platform::FromAnsiCodePage(pathName);
    std::u16string prefix = platform::FromAnsiCodePage(prefixString ? prefixString : "");
    WCHAR wide[MAX_PATH];
    UINT number = GetTempFileNameW(path.c_str(), prefix.c_str(), unique, wide);
    if (number == 0) return 0;
    std::string name = platform::ToAnsiCodePage(wstr::View(wide));
    if (name.size() >= MAX_PATH) {
        // A double-byte name may outgrow the buffer; the file made for it is removed again.
        if (unique == 0) DeleteFileW(wide);
        return Fail(ERROR_BUFFER_OVERFLOW);
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return number;
}
