// UTF-16 text helpers over char16_t for the platform and the driver: bounded copies that always
// terminate, case-insensitive comparison of ASCII letters, and UTF-8 conversions.
#pragma once

#include <string>
#include <string_view>

#include "win/types.h"

namespace wstr {

// Length of a NUL-terminated UTF-16 text; 0 for nullptr.
size_t Length(const WCHAR* text);
// Length of at most `capacity` units: stops at the first NUL or at the capacity.
size_t LengthBounded(const WCHAR* text, size_t capacity);

// Copies `source` into a field of `capacity` units, cutting it to capacity - 1 units, and always
// terminates. Returns the number of units copied. A capacity of 0 writes nothing.
size_t Copy(WCHAR* destination, size_t capacity, std::u16string_view source);
size_t CopyAscii(char* destination, size_t capacity, std::string_view source);

// Compares ignoring the case of ASCII letters (A-Z); other units compare by value.
int CompareI(std::u16string_view a, std::u16string_view b);
bool EqualI(std::u16string_view a, std::u16string_view b);
bool EqualAsciiI(std::string_view a, std::string_view b);
// An ASCII letter in lower case; every other byte as it is.
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
// The text with its ASCII letters in upper case (a key for case-insensitive lookups).
std::u16string UpperAscii(std::u16string_view text);

// UTF-8 <-> UTF-16. Invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);
// Widens ASCII (bytes above 0x7F are taken as Latin-1).
std::u16string FromAscii(std::string_view text);

// A view of a NUL-terminated text; empty for nullptr.
inline std::u16string_view View(const WCHAR* text)
{
    return text ? std::u16string_view(text, Length(text)) : std::u16string_view();
}

}  // namespace wstr
