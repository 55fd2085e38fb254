// The one formatter for texts of the description data that are used as formats. The caller
// declares what it passes (the count and kind of each placeholder, in order); a conversion in the
// text that does not match the next declared placeholder, or comes after the last one, is printed
// as it stands, so a translated text can never make the formatter read an argument that was not
// passed. The result is cut to its buffer and always terminated.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "win/types.h"

// One declared placeholder: a number for "%d" (also "%i", "%u", "%x"), or a text for "%s".
struct TextFormatArg {
    enum class Kind { Number, Text };
    Kind kind;
    long long number;
    const WCHAR* text;  // nullptr prints as the empty text

    static TextFormatArg Number(long long value) { return {Kind::Number, value, nullptr}; }
    static TextFormatArg Text(const WCHAR* value) { return {Kind::Text, 0, value}; }
};

// Formats `format` (nullptr reads as the empty text) into `out` of `capacity` units with the
// declared placeholders. A conversion takes optional flags ("-", "+", " ", "0"), a width and, for
// texts, a precision. "%%" prints one "%". Returns the length written, without the terminator;
// with a capacity of 0 nothing is written and 0 comes back.
size_t Txt_Format(WCHAR* out, size_t capacity, const WCHAR* format, std::initializer_list<TextFormatArg> args);
