// The download-manager tool: its path from the App Paths registration, and its start as a
// program of its own (no command line to parse, no shell).
#include "proc/proc_dlmanager.h"

#include <cstring>
#include <string>

#include "proc/proc_texts.h"
#include "text_format.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "proc/proc_state.h"

namespace {

constexpr size_t kPathChars = 520;

}  // namespace

void Ui_GetDLManagerPath(WCHAR* out)
{
    if (!out) return;
    std::memset(out, 0, kPathChars * sizeof(WCHAR));
    WCHAR name[256] = {};
    MultiByteToWideChar(CP_ACP, 0, Ui_TextSettings().downloadManager, -1, name, 255);
    if (!name[0]) std::memcpy(name, u"KESTAVIN.EXE", 13 * sizeof(WCHAR));
    WCHAR keyName[512];
    Txt_Format(keyName, 512, u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\%s",
               {TextFormatArg::Text(name)});
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS) return;
    WCHAR folder[kPathChars + 1] = {};
    DWORD type = 0, bytes = kPathChars * sizeof(WCHAR);
    const LSTATUS read = RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<LPBYTE>(folder), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return;
    std::u16string path(folder, wstr::LengthBounded(folder, kPathChars));
    if (path.empty()) return;
    if (path.back() != u'\\') path += u'\\';
    path += name;
    if (path.size() >= kPathChars) return;  // a path that does not fit names no file
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
}

BOOL IsInstalledDLManager()
{
    Ui_EnsureAttachComplete();
    WCHAR path[kPathChars];
    Ui_GetDLManagerPath(path);
    if (!path[0]) return FALSE;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(path, &found);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    FindClose(find);
    return TRUE;
}

BOOL Ui_StartDLManager()
{
    if (!IsInstalledDLManager()) return FALSE;
    WCHAR path[kPathChars];
    Ui_GetDLManagerPath(path);
    // The program is named on its own; its command line is only its quoted name (argument 0).
    std::u16string commandLine = u"\"" + std::u16string(path) + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (started) {
        if (process.hThread) CloseHandle(process.hThread);
        if (process.hProcess) CloseHandle(process.hProcess);
    }
    return started;
}
