// Internal to the platform: the conversions behind the ANSI ("A") forms of the registry and
// spooler functions, through the active ANSI code page. A NULL text converts to an empty one.
#pragma once

#include <string>
#include <string_view>

#include "kernel32/codepage.h"

namespace platform {

inline std::u16string AnsiToWide(std::string_view text) { return FromAnsiCodePage(text); }
inline std::u16string AnsiToWide(const char* text) { return text ? FromAnsiCodePage(text) : std::u16string(); }
inline std::string WideToAnsi(std::u16string_view text) { return ToAnsiCodePage(text); }

}  // namespace platform
