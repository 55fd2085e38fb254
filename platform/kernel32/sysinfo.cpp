// Who and where the driver runs: the user name (the user the thread acts as), the computer name
// and the system version, the latter two set by tests.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "advapi32/identity.h"
#include "kernel32/codepage.h"
#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

constexpr char16_t kDefaultComputerName[] = u"QELMARHOST";

struct SystemSettings {
    std::mutex lock;
    std::u16string computerName = kDefaultComputerName;
    platform::SystemVersion version;
};

SystemSettings& Settings()
{
    static SystemSettings* settings = [] {
        auto* made = new SystemSettings;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->computerName = kDefaultComputerName;
            made->version = {};
        });
        return made;
    }();
    return *settings;
}

std::u16string ComputerName()
{
    SystemSettings& s = Settings();
    std::lock_guard guard(s.lock);
    return s.computerName;
}

platform::SystemVersion Version()
{
    SystemSettings& s = Settings();
    std::lock_guard guard(s.lock);
    return s.version;
}

// Copies `name` and its NUL into `buffer` when `*size` units hold them. Otherwise sets `error`
// with `*size` the units needed. `lengthWithNul` chooses what a success reports in `*size`.
template <typename Unit, typename Text>
BOOL CopyName(const Text& name, Unit* buffer, LPDWORD size, DWORD tooSmallError, bool lengthWithNul)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmallError);
        return FALSE;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(Unit));
    buffer[name.size()] = 0;
    *size = lengthWithNul ? needed : needed - 1;
    return TRUE;
}

// Fills the fields the plain and the EX record share, then the EX fields when the caller's size
// announces that form. `Record` is OSVERSIONINFOW or OSVERSIONINFOA.
template <typename ExRecord, typename Record, typename Fill>
BOOL FillVersion(Record* info, Fill fillServicePackText)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(Record) && size != sizeof(ExRecord)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    platform::SystemVersion version = Version();
    info->dwMajorVersion = version.major;
    info->dwMinorVersion = version.minor;
    info->dwBuildNumber = version.build;
    info->dwPlatformId = version.platformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    fillServicePackText(info->szCSDVersion, version.servicePack);
    if (size == sizeof(ExRecord)) {
        auto* ex = reinterpret_cast<ExRecord*>(info);
        ex->wServicePackMajor = version.servicePackMajor;
        ex->wServicePackMinor = version.servicePackMinor;
        ex->wSuiteMask = version.suiteMask;
        ex->wProductType = version.productType;
        ex->wReserved = 0;
    }
    return TRUE;
}

}  // namespace

namespace platform {

void SetComputerName(std::u16string_view name)
{
    SystemSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.computerName = name;
}

void SetSystemVersion(const SystemVersion& version)
{
    SystemSettings& s = Settings();
    std::lock_guard guard(s.lock);
    s.version = version;
}

}  // namespace platform

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    return CopyName(platform::EffectiveUserName(), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    return CopyName(platform::ToAnsiCodePage(platform::EffectiveUserName()), buffer, size, ERROR_INSUFFICIENT_BUFFER,
                    true);
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    return CopyName(ComputerName(), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size)
{
    return CopyName(platform::ToAnsiCodePage(ComputerName()), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

BOOL GetVersionExW(LPOSVERSIONINFOW versionInformation)
{
    return FillVersion<OSVERSIONINFOEXW>(
        versionInformation, [](WCHAR* field, const std::u16string& text) { wstr::Copy(field, 128, text); });
}

BOOL GetVersionExA(LPOSVERSIONINFOA versionInformation)
{
    return FillVersion<OSVERSIONINFOEXA>(versionInformation, [](CHAR* field, const std::u16string& text) {
        std::string ansi = platform::ToAnsiCodePage(text);
        std::memcpy(field, ansi.data(), std::min<size_t>(ansi.size(), 127));
    });
}
