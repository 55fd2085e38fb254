// Overlay form files (".ZLF"): a header that identifies the file and describes the page, then
// the PCL XL operators of one captured page. A form job appends its first page to the file the
// printer interface created; a later job loads the form the user registered and defines it as a
// stored stream. A registered path comes from the user's own hive and may name any folder, so it
// is terminated, made canonical, must name a regular file with a valid header, and is opened in
// the calling thread's context (the job owner's rights, never more); its data size is bounded.
// The loaded form is checked whole before it is defined: a stream cut inside an operator stops
// the printer's interpreter at its first execution and loses the rest of the job.
#include "job/render_form.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "job/render_replay.h"
#include "printer_facts.h"
#include "win/advapi32.h"
#include "win/winspool.h"

namespace {

HANDLE OpenForReading(LPCWSTR path)
{
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// Opens `subKey` under the calling user's hive without creating it: HKEY_USERS\<SID of the
// thread's or the process's token>, else HKEY_CURRENT_USER.
HKEY OpenUserKey(LPCWSTR subKey)
{
    HANDLE token = nullptr;
    bool haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token) != FALSE;
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN)
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) != FALSE;
    HKEY key = nullptr;
    if (haveToken) {
        DWORD size = 0;
        Mdl_GetTokenUserSidText(token, nullptr, &size);
        std::vector<WCHAR> sid(size > 0 ? size : 1);
        const bool named = size > 0 && Mdl_GetTokenUserSidText(token, sid.data(), &size) == ERROR_SUCCESS;
        CloseHandle(token);
        if (named) {
            const std::u16string path = std::u16string(sid.data()) + u"\\" + subKey;
            if (RegOpenKeyExW(HKEY_USERS, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) return key;
        }
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) == ERROR_SUCCESS) return key;
    return nullptr;
}

std::u16string SkipBackslashes(LPCWSTR name)
{
    while (*name == u'\\') ++name;
    return name;
}

// The form file at `path` whole, for its check: identified by its first bytes before the rest is
// read, so that another file is never read at length, and at most kFormFileBytesMax bytes of it.
// Null when it cannot be opened, read or held, or is no form file.
BYTE* ReadFormFile(LPCWSTR path, DWORD* size)
{
    *size = 0;
    HANDLE file = OpenForReading(path);
    if (file == nullptr) return nullptr;
    BYTE head[8];
    DWORD got = 0;
    LARGE_INTEGER length{};
    BYTE* bytes = nullptr;
    if (Rnd_ReadFileFully(file, head, sizeof head, &got) && got == sizeof head &&
        Frm_FormHeaderBytes(head, sizeof head) != 0 && GetFileSizeEx(file, &length) &&
        length.QuadPart >= static_cast<LONGLONG>(sizeof head)) {
        const DWORD whole = static_cast<DWORD>(std::min<ULONGLONG>(length.QuadPart, kFormFileBytesMax));
        bytes = static_cast<BYTE*>(Rnd_AllocZeroed(whole));
        if (bytes != nullptr) {
            std::memcpy(bytes, head, sizeof head);
            if (Rnd_ReadFileFully(file, bytes + sizeof head, whole - sizeof head, &got)) {
                *size = sizeof head + got;
            } else {
                Rnd_Free(bytes);
                bytes = nullptr;
            }
        }
    }
    CloseHandle(file);
    return bytes;
}

}  // namespace

int Rnd_CanonicalFormPath(const WCHAR* raw, size_t capacity, WCHAR out[MAX_PATH])
{
    size_t length = 0;
    while (length < capacity && raw[length] != 0) ++length;
    if (length == 0 || length >= MAX_PATH) return 0;  // unterminated within its value, or too long
    const std::u16string path(raw, length);
    const bool driveLetter = (path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z');
    if (path.size() < 3 || !driveLetter || path[1] != u':' || (path[2] != u'\\' && path[2] != u'/')) return 0;
    std::vector<std::u16string> parts;
    size_t start = 3;
    while (start <= path.size()) {
        size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string::npos) end = path.size();
        const std::u16string part = path.substr(start, end - start);
        if (part == u"..") {
            if (parts.empty()) return 0;  // above the drive's root
            parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    if (parts.empty()) return 0;
    std::u16string canonical = path.substr(0, 2);
    for (const std::u16string& part : parts) canonical += u"\\" + part;
    if (canonical.size() >= MAX_PATH) return 0;
    std::memcpy(out, canonical.c_str(), (canonical.size() + 1) * sizeof(WCHAR));
    const DWORD attributes = GetFileAttributesW(out);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? 1 : 0;
}

int Rnd_GetPrinterDriverName(LPCWSTR printerName, WCHAR out[MAX_PATH])
{
    std::memset(out, 0, MAX_PATH * sizeof(WCHAR));
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return 0;
    const BOOL read = Mdl_GetPrinterDriverName(printer, out, nullptr);
    ClosePrinter(printer);
    return read ? 1 : 0;
}

int Rnd_BuildPrinterKeyPath(LPCWSTR vendorWord, LPCWSTR printerName, WCHAR out[kFormKeyPathChars])
{
    WCHAR driver[MAX_PATH];
    Rnd_GetPrinterDriverName(printerName, driver);
    std::u16string path =
        std::u16string(u"Software\\") + vendorWord + u"\\" + driver + u"\\" + SkipBackslashes(printerName);
    if (path.size() > kFormKeyPathChars - 1) path.resize(kFormKeyPathChars - 1);
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return 1;
}

int Rnd_FindRegisteredForm(LPCWSTR vendorWord, LPCWSTR printerName, int formNumber, WCHAR out[MAX_PATH])
{
    const std::u16string stripped = SkipBackslashes(printerName);
    WCHAR keyPath[kKeyPathChars] = {};
    std::u16string openName = stripped;
    if (Mdl_PrinterNameToKeyPath(stripped.c_str(), nullptr, keyPath, kKeyPathChars) == ERROR_SUCCESS)
        openName = keyPath;
    if (stripped.find(u'\\') != std::u16string::npos) openName = u"\\\\" + openName;  // a network printer
    WCHAR key[kFormKeyPathChars];
    Rnd_BuildPrinterKeyPath(vendorWord, openName.c_str(), key);
    HKEY user = OpenUserKey(key);
    if (user == nullptr) return 0;
    char name[16];
    std::snprintf(name, sizeof name, "Form%d", formNumber);
    WCHAR valueName[16] = {};
    for (size_t i = 0; name[i] != '\0'; ++i) valueName[i] = static_cast<WCHAR>(name[i]);
    WCHAR raw[MAX_PATH] = {};
    DWORD type = 0, size = sizeof raw;
    const bool read =
        RegQueryValueExW(user, valueName, nullptr, &type, reinterpret_cast<BYTE*>(raw), &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    RegCloseKey(user);
    if (!read) return 0;
    return Rnd_CanonicalFormPath(raw, size / sizeof(WCHAR), out);
}

int Rnd_ReadFileFully(HANDLE file, BYTE* buffer, DWORD count, DWORD* got)
{
    *got = 0;
    while (*got < count) {
        DWORD read = 0;
        if (!ReadFile(file, buffer + *got, count - *got, &read, nullptr)) return 0;
        if (read == 0) break;
        *got += read;
    }
    return 1;
}

int Rnd_LoadRegisteredForm(RenderPdev* pdev, SpoolObject* obj)
{
    if (obj == nullptr) return 0;
    const OEMDEV& oem = pdev->currentBlock->oem;
    WCHAR path[MAX_PATH];
    if (!Rnd_FindRegisteredForm(Rnd_VendorWord(), pdev->printerName, oem.nFormListPos + 1, path)) return 0;
    DWORD size = 0;
    BYTE* form = ReadFormFile(path, &size);
    if (form == nullptr) return 0;
    std::string reason;
    int loaded = Frm_CheckFormFile(form, size, reason) == FormFileCheck::Sound;
    SpoolObj_Reset(obj, 1);
    if (loaded) {
        const size_t header = Frm_FormHeaderBytes(form, size);
        loaded = SpoolObj_WriteAt(obj, 0, form + header, size - header);
        if (!loaded) SpoolObj_Reset(obj, 1);
    }
    Rnd_Free(form);
    return loaded;
}

int Rnd_WriteSegmentToFile(const SpoolSegment* segment, HANDLE file)
{
    if (segment->store == nullptr) return 0;
    BYTE* buffer = static_cast<BYTE*>(Rnd_AllocZeroed(kSpoolBlockSize));
    if (buffer == nullptr) return 0;
    int ok = 1;
    ULONGLONG done = 0;
    while (ok && done < segment->length) {
        const ULONGLONG left = segment->length - done;
        size_t got = 0;
        ok = SpoolObj_ReadAt(segment->store, segment->start + done, buffer,
                             left < kSpoolBlockSize ? left : kSpoolBlockSize, &got) &&
             got > 0;
        DWORD written = 0;
        for (size_t put = 0; ok && put < got; put += written)
            ok = WriteFile(file, buffer + put, static_cast<DWORD>(got - put), &written, nullptr) && written > 0;
        done += got;
    }
    Rnd_Free(buffer);
    return ok;
}

int Rnd_WriteFormFile(RenderPdev* pdev, const SpoolSegment* pages)
{
    HANDLE file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(pdev->formFile));
    if (pdev->formFile == -1 || pdev->formFile == 0) return 0;
    pdev->formFile = -1;
    int ok = 0;
    if (pdev->outputCancelled == 0 && pages != nullptr && pdev->pageSegmentCount > 0) {
        // Whatever an older form left beyond the header goes first.
        ok = SetEndOfFile(file) && Rnd_WriteSegmentToFile(&pages[0], file);
    }
    CloseHandle(file);
    return ok;
}
