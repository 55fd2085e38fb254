// The settings text document behind every settings file, Easy Set file and Easy Set body:
// sections of lines kept in file order, read from UTF-16 text or a UTF-8 file and written back
// unchanged apart from the values stored into it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "win/types.h"

// One line of a section: its raw text (without line end) is written back as it was read. Its key
// and value are parts of that text, so a line stays where it was made (it is never copied).
struct SettingsLine {
    enum Kind : int { Comment = 0, Key = 1, Empty = 2 };
    SettingsLine() = default;
    SettingsLine(const SettingsLine&) = delete;
    SettingsLine& operator=(const SettingsLine&) = delete;
    SettingsLine* prev = nullptr;
    SettingsLine* next = nullptr;
    int kind = Empty;
    std::u16string raw;
    std::u16string_view key;    // at most 1,023 characters; empty for a comment
    std::u16string_view value;  // at most 1,023 characters
};

// A section: a "[name]" header and the lines below it. The lines before the first header form a
// section with an empty name that is written without header and cannot be addressed by name.
struct SettingsSection {
    SettingsSection* prev = nullptr;
    SettingsSection* next = nullptr;
    std::u16string name;  // at most 255 characters
    SettingsLine* first = nullptr;
    SettingsLine* last = nullptr;
    // The first line of each key, so that a key is found without walking the lines. A key names
    // the text of its line's own `key`, which stays in place while the line is in the section.
    std::unordered_map<std::u16string_view, SettingsLine*> keyLines;
};

struct SettingsText {
    SettingsSection* first = nullptr;
    SettingsSection* last = nullptr;
};

// Failures return NULL or FALSE with the last-error value set (ERROR_INVALID_PARAMETER for bad
// arguments, the platform's code for memory and file errors).
SettingsText* Es_NewSettingsText();
// Parses count characters of text (no terminator needed; the text ends at its first zero).
SettingsText* Es_ParseSettingsText(LPCWSTR text, DWORD count);
// Reads a UTF-8 file (byte-order mark optional); invalid byte sequences become U+FFFD.
SettingsText* Es_LoadSettingsFile(LPCWSTR path);
// The whole document as UTF-16 without terminator, in a buffer from GlobalAlloc of exactly
// *bytes bytes; the caller frees it with GlobalFree.
LPWSTR Es_FormatSettingsText(const SettingsText* document, DWORD* bytes);
// Writes the byte-order mark and the UTF-8 text to a temporary file beside path, then renames it
// over path, so that a failed write never leaves a cut file behind.
BOOL Es_SaveSettingsFile(const SettingsText* document, LPCWSTR path);
void Es_FreeSettingsText(SettingsText* document);

// The line of a key (the first of its lines) and, in `number`, its place in the document counted
// from 1 over every line as it was read, section headers included; null and 0 when the section or
// the key is missing.
const SettingsLine* Es_FindKeyLine(const SettingsText* document, LPCWSTR section, LPCWSTR key, int* number);

// Values by section and key, both compared exactly; the first section of a name and the first
// line of a key count. A missing key is no failure.
// Integers: decimal; a value beyond 32 bits gives the nearest 32-bit value; missing gives 0.
BOOL Es_GetIntValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, int* value);
// A value as a field of `bytes` (1, 2 or 4) bytes and that signedness holds it: an optional sign
// and decimal digits, blanks around them allowed, within the field's width; false for anything
// else (a number that would not fit, a text, nothing).
bool Es_ParseNumber(std::u16string_view text, size_t bytes, bool isSigned, long long* value);
BOOL Es_SetIntValue(SettingsText* document, LPCWSTR section, LPCWSTR key, DWORD value);
// Texts: quoted, with \n \r \" \' \\ escapes. A missing or empty value leaves the field as it
// was; the field (count characters) is always terminated. A value that opens a quote without the
// closing one fails with ERROR_INVALID_DATA and leaves the field.
BOOL Es_GetTextValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPWSTR field, DWORD count);
BOOL Es_SetTextValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR text);
// ANSI texts in the system code page; a missing value makes the field empty. A text whose ANSI
// form does not fit fails with ERROR_INSUFFICIENT_BUFFER.
BOOL Es_GetAnsiTextValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPSTR field, DWORD size);
BOOL Es_SetAnsiTextValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCSTR text);
// The value text without decoding, cut to count - 1 characters; defaultValue (or an empty text)
// when the key is missing or its value empty.
BOOL Es_GetRawValue(const SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                    DWORD count);
BOOL Es_SetRawValue(SettingsText* document, LPCWSTR section, LPCWSTR key, LPCWSTR value);
