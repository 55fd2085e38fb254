#include "form_registry.h"

#include <algorithm>
#include <string>

#include "win/wstr.h"

namespace {
constexpr DWORD kPathBytes = 520;
}

std::u16string Frm_ValueName(DWORD number) { return u"Form" + wstr::FromAscii(std::to_string(number)); }

LONG Frm_ReadCount(HKEY key, DWORD* count)
{
    DWORD value = 0, size = sizeof value, type = 0;
    *count = 0;
    const LONG read = RegQueryValueExW(key, u"FormCount", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (read != ERROR_SUCCESS) return read;
    if (type != REG_DWORD || size != sizeof value) return ERROR_INVALID_DATA;
    *count = value;
    return ERROR_SUCCESS;
}

bool Frm_WriteEntry(HKEY key, DWORD number, const std::u16string& text, size_t limit)
{
    const std::u16string value = text.substr(0, std::min(limit, text.find(u'\0')));
    // Written with its terminator, so that a reader with a buffer of the value's size gets a
    // terminated text.
    return RegSetValueExW(key, Frm_ValueName(number).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

bool Frm_FinishList(HKEY key, DWORD count, DWORD old)
{
    if (RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) !=
        ERROR_SUCCESS)
        return false;
    for (DWORD n = count + 1; n <= old && n <= 0xFFFF; ++n) RegDeleteValueW(key, Frm_ValueName(n).c_str());
    return true;
}

DWORD Frm_RegisterPath(HKEY key, const std::u16string& path)
{
    DWORD count = 0;
    const LONG read = Frm_ReadCount(key, &count);
    if (read != ERROR_SUCCESS && read != ERROR_FILE_NOT_FOUND) return 0;
    for (DWORD n = 1; n <= count && n <= 0xFFFF; ++n) {
        WCHAR value[kPathBytes / 2 + 1] = {};
        DWORD type = 0, size = kPathBytes;
        if (RegQueryValueExW(key, Frm_ValueName(n).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ && wstr::EqualI(wstr::View(value), path))
            return n;
    }
    const DWORD number = count + 1;
    if (!Frm_WriteEntry(key, number, path)) return 0;
    if (RegSetValueExW(key, u"FormCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) !=
        ERROR_SUCCESS)
        return 0;
    return number;
}
