// Parses the input as UTF-16 settings text. What the writer makes of it must parse again into a
// document that writes the same text; value reads of every key of the document must succeed
// with terminated fields, whatever the values hold, but for a text left without its closing quote,
// which is refused as invalid data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings_file/settings_text.h"
#include "win/kernel32.h"

namespace {

std::u16string FormatOrAbort(const SettingsText* document)
{
    DWORD bytes = 0;
    LPWSTR text = Es_FormatSettingsText(document, &bytes);
    if (!text || bytes % 2 != 0) std::abort();
    std::u16string out(text, bytes / 2);
    GlobalFree(text);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<WCHAR> text(size / 2);
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    SettingsText* document = Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
    if (!document) return 0;
    const std::u16string first = FormatOrAbort(document);
    for (const SettingsSection* s = document->first; s; s = s->next) {
        if (s->name.empty() || s->name.find(u'\0') != std::u16string::npos) continue;
        for (const SettingsLine* line = s->first; line; line = line->next) {
            if (line->kind != SettingsLine::Key || line->key.find(u'\0') != std::u16string::npos) continue;
            const std::u16string key(line->key);  // the line's key is a part of its text
            int number = 0;
            // An empty value leaves a field as it was: they start terminated.
            WCHAR wide[8] = {};
            char ansi[8] = {};
            if (!Es_GetIntValue(document, s->name.c_str(), key.c_str(), &number)) std::abort();
            // A text that opens a quote without closing it is refused and leaves the field as it was.
            SetLastError(ERROR_SUCCESS);
            if (!Es_GetTextValue(document, s->name.c_str(), key.c_str(), wide, 8) &&
                (GetLastError() != ERROR_INVALID_DATA || wide[0] != 0))
                std::abort();
            if (wide[7] != 0) std::abort();
            Es_GetAnsiTextValue(document, s->name.c_str(), key.c_str(), ansi, 8);
            if (std::memchr(ansi, 0, 8) == nullptr) std::abort();
        }
    }
    Es_FreeSettingsText(document);
    if (!first.empty()) {
        SettingsText* again = Es_ParseSettingsText(first.data(), static_cast<DWORD>(first.size()));
        if (!again || FormatOrAbort(again) != first) std::abort();
        Es_FreeSettingsText(again);
    }
    return 0;
}
