// Version resources: host executables have none, so the platform keeps the ones tests give to
// files. A resource copy is a small header followed by the fixed file information.
#include <cstring>
#include <map>
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/version.h"
#include "win/wstr.h"

namespace {

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr DWORD kBlockMarker = 0x52455651;  // "QVER"

struct VersionBlock {
    DWORD size;
    DWORD marker;
    VS_FIXEDFILEINFO fixed;
};

struct VersionResources {
    std::mutex lock;
    std::map<std::u16string, VS_FIXEDFILEINFO> byPath;  // paths in upper case
};

VersionResources& Resources()
{
    static VersionResources* resources = [] {
        auto* made = new VersionResources;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->byPath.clear();
        });
        return made;
    }();
    return *resources;
}

bool FindResource(LPCWSTR fileName, VS_FIXEDFILEINFO* out)
{
    if (!fileName) return false;
    VersionResources& resources = Resources();
    std::lock_guard guard(resources.lock);
    auto found = resources.byPath.find(wstr::UpperAscii(wstr::View(fileName)));
    if (found == resources.byPath.end()) return false;
    *out = found->second;
    return true;
}

}  // namespace

WINBASEAPI DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    if (handle) *handle = 0;
    VS_FIXEDFILEINFO fixed{};
    if (!FindResource(fileName, &fixed)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return sizeof(VersionBlock);
}

WINBASEAPI BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD size, LPVOID data)
{
    VersionBlock block{};
    if (!data || !FindResource(fileName, &block.fixed)) {
        SetLastError(data ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (size < sizeof block) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    block.size = sizeof block;
    block.marker = kBlockMarker;
    std::memcpy(data, &block, sizeof block);
    return TRUE;
}

WINBASEAPI BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length) return FALSE;
    VersionBlock header{};
    std::memcpy(&header, block, offsetof(VersionBlock, fixed));
    if (header.marker != kBlockMarker || wstr::View(subBlock) != u"\\") return FALSE;
    *buffer = const_cast<BYTE*>(static_cast<const BYTE*>(block) + offsetof(VersionBlock, fixed));
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

namespace platform {

void SetFileVersionResource(std::u16string_view path, DWORD productVersionMS, DWORD productVersionLS)
{
    VersionResources& resources = Resources();
    std::lock_guard guard(resources.lock);
    if (path.empty()) {
        resources.byPath.clear();
        return;
    }
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = kFixedInfoSignature;
    fixed.dwStrucVersion = 0x00010000;
    fixed.dwFileVersionMS = productVersionMS;
    fixed.dwFileVersionLS = productVersionLS;
    fixed.dwProductVersionMS = productVersionMS;
    fixed.dwProductVersionLS = productVersionLS;
    fixed.dwFileOS = 0x00040004;  // VOS_NT_WINDOWS32
    fixed.dwFileType = 1;         // VFT_APP
    resources.byPath[wstr::UpperAscii(path)] = fixed;
}

}  // namespace platform
