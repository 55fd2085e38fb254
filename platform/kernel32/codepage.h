// Internal to the platform: conversions between UTF-16 and the active ANSI code page for the
// "A" forms of the kernel functions (file names, user name, locale texts).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Characters the code page cannot hold become its default character ('?').
std::u16string FromAnsiCodePage(std::string_view text);
std::string ToAnsiCodePage(std::u16string_view text);

}  // namespace platform
