// Small string helpers on the local heap and the file-name tests.
#include "proc/proc_strings.h"

#include <cstring>

#include "win/kernel32.h"
#include "win/wstr.h"

LPWSTR Ui_DupString(LPCWSTR text)
{
    if (!text) return nullptr;
    const size_t length = wstr::Length(text);
    auto* copy = static_cast<LPWSTR>(LocalAlloc(LPTR, (length + 2) * sizeof(WCHAR)));
    if (copy) std::memcpy(copy, text, length * sizeof(WCHAR));
    return copy;
}

LPWSTR Ui_AppendString(LPWSTR first, LPCWSTR second)
{
    if (!first || !second) return nullptr;
    const size_t a = wstr::Length(first), b = wstr::Length(second);
    auto* joined = static_cast<LPWSTR>(LocalAlloc(LPTR, (a + b + 1) * sizeof(WCHAR)));
    if (joined) {
        std::memcpy(joined, first, a * sizeof(WCHAR));
        std::memcpy(joined + a, second, b * sizeof(WCHAR));
    }
    LocalFree(first);
    return joined;
}

BOOL Ui_IsShortFileName(LPCWSTR name)
{
    if (!name || !name[0]) return FALSE;
    char bytes[261] = {};
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, bytes, 260, nullptr, nullptr) == 0) return FALSE;
    int parts[2] = {0, 0};
    int part = 0;
    for (const char* p = bytes; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (IsDBCSLeadByte(c)) {
            parts[part] += 2;
            if (!p[1]) break;
            ++p;
            continue;
        }
        if (std::strchr("\"*+,/:;<=>?[\\]|", c)) return FALSE;
        if (c == '.') {
            if (part == 1) return FALSE;
            part = 1;
            continue;
        }
        ++parts[part];
    }
    return part == 1 && parts[0] >= 1 && parts[0] <= 8 && parts[1] >= 1 && parts[1] <= 3;
}

void Ui_SplitCommaPair(LPCWSTR text, LPWSTR first, LPWSTR second)
{
    if (first) std::memset(first, 0, MAX_PATH * sizeof(WCHAR));
    if (second) std::memset(second, 0, 96 * sizeof(WCHAR));
    if (!text || !first || !second) return;
    size_t comma = 0;
    while (text[comma] && text[comma] != u',') ++comma;
    if (!text[comma]) return;
    for (size_t i = 0; i < comma && i < MAX_PATH - 1; ++i) first[i] = text[i];
    for (size_t i = 0; i < 95 && text[comma + 1 + i]; ++i) second[i] = text[comma + 1 + i];
}
