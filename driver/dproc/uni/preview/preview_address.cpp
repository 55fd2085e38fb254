// The address the "Printer Info" button opens: only a device address that names a host (an IPv4
// or IPv6 literal or a host name) becomes "http://<host>/"; an address with anything a web
// address would read as a path, user, query or a second argument opens nothing.
#include <cstring>
#include <string>
#include <string_view>

#include "preview/preview_pane.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Four decimal parts of 0 to 255, one to three digits each.
bool IsIPv4(std::string_view text)
{
    int parts = 0;
    size_t at = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (at < text.size() && IsDigit(text[at]) && digits < 4) {
            value = value * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        ++parts;
        if (at == text.size()) return parts == 4;
        if (text[at++] != '.' || parts == 4) return false;
    }
}

// Eight groups of one to four hex digits, or fewer with one "::" standing for the rest; the last
// two groups may be written as an IPv4 literal.
bool IsIPv6(std::string_view text)
{
    if (text.size() < 2 || text.size() > 45) return false;
    const size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
    int groups = 0;
    size_t at = 0;
    if (gap == 0) at = 2;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != ':') ++end;
        const std::string_view group = text.substr(at, end - at);
        if (end == text.size() && group.find('.') != std::string_view::npos) {
            if (!IsIPv4(group)) return false;
            groups += 2;
        } else {
            if (group.empty() || group.size() > 4) return false;
            for (char c : group)
                if (!IsHexDigit(c)) return false;
            ++groups;
        }
        if (end == text.size()) break;
        at = end + 1;
        if (at == gap + 1) ++at;                   // the second colon of "::"
        else if (at == text.size()) return false;  // a single trailing colon
    }
    return gap == std::string_view::npos ? groups == 8 : groups < 8;
}

// Labels of letters, digits and inner hyphens, 1 to 63 characters, joined by dots; the last label
// not all digits (such a name is a malformed IPv4 literal).
bool IsHostName(std::string_view text)
{
    if (text.empty() || text.size() > 253) return false;
    size_t at = 0;
    while (true) {
        size_t end = text.find('.', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view label = text.substr(at, end - at);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        bool digitsOnly = true;
        for (char c : label) {
            if (!IsLetter(c) && !IsDigit(c) && c != '-') return false;
            digitsOnly = digitsOnly && IsDigit(c);
        }
        if (end == text.size()) return !digitsOnly;
        at = end + 1;
    }
}

}  // namespace

bool Ui_PrinterInfoUrl(const char* address, WCHAR* out, size_t capacity)
{
    if (!out || capacity == 0) return false;
    out[0] = 0;
    if (!address) return false;
    const std::string_view text(address, strnlen(address, 64));
    std::string url;
    if (IsIPv6(text)) url = "http://[" + std::string(text) + "]/";
    else if (IsIPv4(text) || IsHostName(text)) url = "http://" + std::string(text) + "/";
    else return false;
    if (url.size() + 1 > capacity) return false;
    for (size_t i = 0; i <= url.size(); ++i) out[i] = static_cast<WCHAR>(url.c_str()[i]);
    return true;
}
