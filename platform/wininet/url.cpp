// URL cracking: "scheme://user:password@host:port/path?query#fragment", each part found once and
// handed back as a copy (decoded on request) or as a pointer into the URL.
#include <string>

#include "win/wininet.h"
#include "win/wstr.h"

namespace {

struct Scheme {
    std::u16string_view name;
    INTERNET_SCHEME number;
    INTERNET_PORT port;
};
constexpr Scheme kSchemes[] = {
    {u"http", INTERNET_SCHEME_HTTP, 80},     {u"https", INTERNET_SCHEME_HTTPS, 443}, {u"ftp", INTERNET_SCHEME_FTP, 21},
    {u"gopher", INTERNET_SCHEME_GOPHER, 70}, {u"file", INTERNET_SCHEME_FILE, 0},     {u"news", INTERNET_SCHEME_NEWS, 0},
    {u"mailto", INTERNET_SCHEME_MAILTO, 0},
};

// A part of the URL: where it starts and how long it is.
struct Part {
    size_t at = 0;
    size_t length = 0;
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// %XX sequences become the byte they name (as a character of the same value); a '%' without two
// hex digits after it stays as it is.
std::u16string Decode(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char16_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Hands one part to the caller as the structure asks; false with the error set when its buffer
// is too small.
bool Give(std::u16string_view url, const Part& part, bool decode, LPWSTR& buffer, DWORD& length)
{
    if (length == 0) return true;
    if (!buffer) {
        buffer = const_cast<LPWSTR>(url.data() + part.at);
        length = static_cast<DWORD>(part.length);
        return true;
    }
    const std::u16string text =
        decode ? Decode(url.substr(part.at, part.length)) : std::u16string(url.substr(part.at, part.length));
    if (text.size() + 1 > length) {
        length = static_cast<DWORD>(text.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    length = static_cast<DWORD>(text.size());
    return true;
}

}  // namespace

WINBASEAPI BOOL InternetCrackUrlW(LPCWSTR urlText, DWORD urlLength, DWORD flags, URL_COMPONENTSW* parts)
{
    if (!urlText || !parts || parts->dwStructSize != sizeof(URL_COMPONENTSW)) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string_view url = urlLength ? std::u16string_view(urlText, urlLength) : wstr::View(urlText);
    // The scheme: letters, digits, '+', '-' and '.' before the first ':'.
    const size_t colon = url.find(u':');
    if (colon == std::u16string_view::npos || colon == 0) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    const Scheme* scheme = nullptr;
    for (const Scheme& known : kSchemes)
        if (wstr::EqualI(known.name, url.substr(0, colon))) scheme = &known;
    if (!scheme) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);

    Part schemePart{0, colon}, user{colon + 1, 0}, password{colon + 1, 0}, host{colon + 1, 0}, path{colon + 1, 0},
        extra{};
    INTERNET_PORT port = scheme->port;
    size_t rest = colon + 1;
    if (url.substr(rest, 2) == u"//") {
        rest += 2;
        size_t end = url.find_first_of(u"/?#", rest);
        if (end == std::u16string_view::npos) end = url.size();
        std::u16string_view authority = url.substr(rest, end - rest);
        size_t hostAt = rest;
        if (const size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) {
            const std::u16string_view who = authority.substr(0, at);
            const size_t split = who.find(u':');
            user = Part{rest, split == std::u16string_view::npos ? who.size() : split};
            if (split != std::u16string_view::npos) password = Part{rest + split + 1, who.size() - split - 1};
            else password = Part{rest + who.size(), 0};
            hostAt = rest + at + 1;
        } else {
            user = password = Part{rest, 0};
        }
        std::u16string_view hostPort = url.substr(hostAt, end - hostAt);
        size_t portAt = std::u16string_view::npos;
        if (!hostPort.empty() && hostPort[0] == u'[') {
            const size_t close = hostPort.find(u']');
            if (close == std::u16string_view::npos) return Fail(ERROR_INTERNET_INVALID_URL);
            host = Part{hostAt + 1, close - 1};
            if (close + 1 < hostPort.size()) {
                if (hostPort[close + 1] != u':') return Fail(ERROR_INTERNET_INVALID_URL);
                portAt = close + 2;
            }
        } else {
            const size_t split = hostPort.find(u':');
            host = Part{hostAt, split == std::u16string_view::npos ? hostPort.size() : split};
            if (split != std::u16string_view::npos) portAt = split + 1;
        }
        if (portAt != std::u16string_view::npos) {
            const std::u16string_view digits = hostPort.substr(portAt);
            if (digits.empty() || digits.size() > 5) return Fail(ERROR_INTERNET_INVALID_URL);
            unsigned value = 0;
            for (char16_t c : digits) {
                if (c < u'0' || c > u'9') return Fail(ERROR_INTERNET_INVALID_URL);
                value = value * 10 + (c - u'0');
            }
            if (value > 0xFFFF) return Fail(ERROR_INTERNET_INVALID_URL);
            port = static_cast<INTERNET_PORT>(value);
        }
        rest = end;
    }
    size_t extraAt = url.find_first_of(u"?#", rest);
    if (extraAt == std::u16string_view::npos) extraAt = url.size();
    path = Part{rest, extraAt - rest};
    extra = Part{extraAt, url.size() - extraAt};

    const bool decode = (flags & ICU_DECODE) != 0;
    parts->nScheme = scheme->number;
    parts->nPort = port;
    if (!Give(url, schemePart, false, parts->lpszScheme, parts->dwSchemeLength)) return FALSE;
    if (!Give(url, host, decode, parts->lpszHostName, parts->dwHostNameLength)) return FALSE;
    if (!Give(url, user, decode, parts->lpszUserName, parts->dwUserNameLength)) return FALSE;
    if (!Give(url, password, decode, parts->lpszPassword, parts->dwPasswordLength)) return FALSE;
    if (!Give(url, path, decode, parts->lpszUrlPath, parts->dwUrlPathLength)) return FALSE;
    if (!Give(url, extra, decode, parts->lpszExtraInfo, parts->dwExtraInfoLength)) return FALSE;
    return TRUE;
}
