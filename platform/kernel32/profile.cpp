// Profile files ("private profiles"): values, key and section lists read from a file beneath the
// sandbox, and changes written whole under a temporary name that then replaces the file. A file
// name without a folder is one in the Windows folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>

#include "kernel32/codepage.h"
#include "kernel32/file_paths.h"
#include "kernel32/profile_text.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

using platform::ProfileText;

// One change at a time in this process, so two writers do not lose each other's change.
std::mutex& ProfileLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::u16string ProfilePath(LPCWSTR fileName)
{
    std::u16string_view name = fileName ? wstr::View(fileName) : std::u16string_view(u"win.ini");
    if (name.find_first_of(u"\\/:") == std::u16string_view::npos) return u"C:\\Windows\\" + std::u16string(name);
    return std::u16string(name);
}

// The profile's text; false with the Windows error when the file cannot be read (a missing file
// is ERROR_FILE_NOT_FOUND).
bool ReadProfile(const std::u16string& path, ProfileText& profile, DWORD& error)
{
    platform::BeneathPath beneath;
    if (!platform::OpenBeneath(path, platform::PathUse::Read, beneath, &error)) return false;
    const int fd = openat(beneath.Folder(), beneath.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = platform::ErrorFromErrno(errno, beneath.HostPath());
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    std::string bytes;
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = ERROR_READ_FAULT;
            close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    profile = ProfileText::FromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes the whole text under a temporary name in the file's folder and renames it over the
// file, so a reader sees the old file or the new one and never a part.
bool WriteProfile(const std::u16string& path, const ProfileText& profile)
{
    static std::atomic<unsigned> serial{0};
    platform::BeneathPath beneath;
    DWORD error = ERROR_PATH_NOT_FOUND;
    if (!platform::OpenBeneath(path, platform::PathUse::Change, beneath, &error)) {
        SetLastError(error);
        return false;
    }
    const std::string temporary =
        "." + beneath.Name() + "." + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
    const int fd =
        openat(beneath.Folder(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(platform::ErrorFromErrno(errno, beneath.HostPath()));
        return false;
    }
    const bool written = WriteAll(fd, profile.ToBytes()) && fsync(fd) == 0;
    const int writeErrno = errno;
    close(fd);
    if (!written || renameat(beneath.Folder(), temporary.c_str(), beneath.Folder(), beneath.Name().c_str()) != 0) {
        const int failure = written ? errno : writeErrno;
        unlinkat(beneath.Folder(), temporary.c_str(), 0);
        SetLastError(written ? platform::ErrorFromErrno(failure, beneath.HostPath()) : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

// What a read answers: a value, or a list of texts (section names, key names, section lines).
struct Answer {
    bool isList = false;
    std::vector<std::u16string> items;
    std::u16string value;
};

// A value copied as Windows copies it: cut to the buffer with its terminator, answering size - 1
// when cut.
template <typename Ch>
DWORD CopyValue(const std::basic_string<Ch>& value, Ch* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    const size_t count = std::min<size_t>(value.size(), size - 1);
    std::copy_n(value.data(), count, buffer);
    buffer[count] = 0;
    return static_cast<DWORD>(count);
}

// A list of texts, each ended by a terminator and the list by one more; cut to the buffer with
// both terminators kept, answering size - 2 when cut.
template <typename Ch>
DWORD CopyList(const std::vector<std::basic_string<Ch>>& items, Ch* buffer, DWORD size)
{
    if (!buffer || size == 0) return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t total = 0;
    for (const auto& item : items) total += item.size() + 1;
    const bool fits = total + 1 <= size;
    const size_t room = fits ? total : size - 2;
    size_t at = 0;
    for (const auto& item : items) {
        if (at >= room) break;
        const size_t count = std::min(item.size(), room - at);
        std::copy_n(item.data(), count, buffer + at);
        at += count;
        if (at < room) buffer[at++] = 0;
    }
    buffer[at] = 0;
    if (!fits) buffer[size - 1] = 0;
    else if (total == 0 && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(at);
}

// A default value loses its trailing blanks.
std::u16string TrimDefault(LPCWSTR text)
{
    std::u16string value(text ? wstr::View(text) : std::u16string_view());
    while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) value.pop_back();
    return value;
}

Answer Query(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName)
{
    Answer answer;
    answer.isList = !section || !key;
    ProfileText profile;
    DWORD error = 0;
    std::lock_guard guard(ProfileLock());
    if (!ReadProfile(ProfilePath(fileName), profile, error)) {
        if (!answer.isList) answer.value = TrimDefault(defaultValue);
        SetLastError(error);
        return answer;
    }
    if (!section) {
        answer.items = profile.SectionNames();
        SetLastError(ERROR_SUCCESS);
    } else if (!key) {
        auto keys = profile.KeyNames(wstr::View(section));
        if (keys) answer.items = std::move(*keys);
        SetLastError(keys ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    } else if (auto value = profile.Value(wstr::View(section), wstr::View(key))) {
        answer.value = std::move(*value);
        SetLastError(ERROR_SUCCESS);
    } else {
        answer.value = TrimDefault(defaultValue);
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return answer;
}

// The number at the start of a value: decimal, or hexadecimal after "0x", with a leading minus.
UINT ParseProfileInt(const std::u16string& text, INT defaultValue)
{
    if (text.empty()) return static_cast<UINT>(defaultValue);
    size_t i = 0;
    const bool negative = text[0] == u'-';
    if (negative) ++i;
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        unsigned digit = 0;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else break;
        value = value * base + digit;
    }
    return negative ? 0u - value : value;
}

// The "A" forms: texts in the ANSI code page, null kept null.
struct Widened {
    explicit Widened(LPCSTR text) : present(text != nullptr)
    {
        if (text) wide = platform::FromAnsiCodePage(text);
    }
    LPCWSTR get() const { return present ? wide.c_str() : nullptr; }
    bool present;
    std::u16string wide;
};

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    const Answer answer = Query(section, key, defaultValue, fileName);
    return answer.isList ? CopyList(answer.items, buffer, size) : CopyValue(answer.value, buffer, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    const Widened s(section), k(key), d(defaultValue), f(fileName);
    const Answer answer = Query(s.get(), k.get(), d.get(), f.get());
    const DWORD error = GetLastError();
    DWORD result = 0;
    if (answer.isList) {
        std::vector<std::string> items;
        for (const auto& item : answer.items) items.push_back(platform::ToAnsiCodePage(item));
        result = CopyList(items, buffer, size);
    } else {
        result = CopyValue(platform::ToAnsiCodePage(answer.value), buffer, size);
    }
    SetLastError(error);
    return result;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    if (!section || !key) return static_cast<UINT>(defaultValue);
    const Answer answer = Query(section, key, u"", fileName);
    return ParseProfileInt(answer.value, defaultValue);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    const Widened s(section), k(key), f(fileName);
    return GetPrivateProfileIntW(s.get(), k.get(), defaultValue, f.get());
}

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ProfileText profile;
    DWORD error = 0;
    std::vector<std::u16string> lines;
    {
        std::lock_guard guard(ProfileLock());
        if (ReadProfile(ProfilePath(fileName), profile, error)) {
            auto found = profile.SectionLines(wstr::View(section));
            if (found) lines = std::move(*found);
            error = found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        }
    }
    const DWORD result = CopyList(lines, buffer, size);
    SetLastError(error);
    return result;
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    // All three null asks to flush a cache this platform does not keep; Windows answers FALSE.
    if (!section && !key && !value) return FALSE;
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string path = ProfilePath(fileName);
    std::lock_guard guard(ProfileLock());
    ProfileText profile;
    DWORD error = 0;
    const bool existed = ReadProfile(path, profile, error);
    if (!existed && error != ERROR_FILE_NOT_FOUND) {
        SetLastError(error);
        return FALSE;
    }
    if (!key) {
        if (!existed) return TRUE;
        profile.RemoveSection(wstr::View(section));
    } else if (!value) {
        if (!existed) return TRUE;
        profile.RemoveKey(wstr::View(section), wstr::View(key));
    } else {
        profile.Set(wstr::View(section), wstr::View(key), wstr::View(value));
    }
    if (!WriteProfile(path, profile)) return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    const Widened s(section), k(key), v(value), f(fileName);
    return WritePrivateProfileStringW(s.get(), k.get(), v.get(), f.get());
}
