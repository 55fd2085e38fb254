// URL cracking of the internet library: a URL split into scheme, host, port, user, password,
// path and the rest (query and fragment).
#pragma once

#include "win/kernel32.h"

using INTERNET_PORT = WORD;
using INTERNET_SCHEME = int;
constexpr INTERNET_SCHEME INTERNET_SCHEME_UNKNOWN = -1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_FTP = 1;
constexpr INTERNET_SCHEME INTERNET_SCHEME_GOPHER = 2;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 3;
constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 4;
constexpr INTERNET_SCHEME INTERNET_SCHEME_FILE = 5;
constexpr INTERNET_SCHEME INTERNET_SCHEME_NEWS = 6;
constexpr INTERNET_SCHEME INTERNET_SCHEME_MAILTO = 7;
constexpr DWORD ICU_DECODE = 0x10000000;  // %XX sequences of the components copied become characters
constexpr DWORD ICU_ESCAPE = 0x80000000;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;

// For each component: a length of 0 leaves it out; a buffer with its length in characters
// (terminator included) gets a copy and the length copied; no buffer with a nonzero length gets a
// pointer into the URL and the component's length.
struct URL_COMPONENTSW {
    DWORD dwStructSize;
    LPWSTR lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    LPWSTR lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort;
    LPWSTR lpszUserName;
    DWORD dwUserNameLength;
    LPWSTR lpszPassword;
    DWORD dwPasswordLength;
    LPWSTR lpszUrlPath;
    DWORD dwUrlPathLength;
    LPWSTR lpszExtraInfo;
    DWORD dwExtraInfoLength;
};
static_assert(sizeof(URL_COMPONENTSW) == ABI_64_32(104, 60));

// Splits `url` (`length` characters, 0: up to its terminator). A scheme the library does not
// know fails with ERROR_INTERNET_UNRECOGNIZED_SCHEME, a bad port with ERROR_INTERNET_INVALID_URL,
// a buffer too small with ERROR_INSUFFICIENT_BUFFER (its length then says what is needed). The
// port is the scheme's own when the URL names none; a host in square brackets (an IPv6 address)
// is given without them.
WINBASEAPI BOOL InternetCrackUrlW(LPCWSTR url, DWORD length, DWORD flags, URL_COMPONENTSW* parts);
