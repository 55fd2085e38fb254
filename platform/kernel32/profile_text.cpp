// The text of a profile file: decoding, the lines classified, look-ups ignoring case and the
// changes that rewrite only the lines they touch.
#include "kernel32/profile_text.h"

#include "kernel32/codepage.h"
#include "win/wstr.h"

namespace platform {
namespace {

// Turns the bytes of a profile into a list of classified lines and back. FromBytes picks the
// encoding, splits the text and hands each line to Classify, which keeps the line as written
// beside its trimmed name and value. Look-ups compare the parsed parts, while ToBytes writes the
// kept text, so untouched lines keep their spacing. Work on one section starts at FindSection and
// stops at SectionEnd, so entries above the first header are out of its reach. Changes alter only
// the lines in memory; the caller has to write out ToBytes.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Pairs are read low byte first. An odd last byte is dropped: 5 bytes give 2 characters.
std::u16string DecodeUtf16(const uint8_t* data, size_t size)
{
    std::u16string text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    return text;
}

}  // namespace

ProfileText::Line ProfileText::Classify(std::u16string text)
{
    Line line;
    line.text = std::move(text);
    // The views below point into line.text, so the text has to be in its final place before it is
    // trimmed.
    const std::u16string_view trimmed = Trim(line.text);
    if (trimmed.empty()) return line;
    if (trimmed.front() == u'[') {
        std::u16string_view name = trimmed.substr(1);
        const size_t close = name.find(u']');
        // Text after the bracket is ignored, and a header without one still counts: "[abc" names
        // the section "abc".
        if (close != std::u16string_view::npos) name = name.substr(0, close);
        line.kind = Kind::Section;
        line.name = Trim(name);
        return line;
    }
    if (trimmed.front() == u';') {
        line.kind = Kind::Comment;
        return line;
    }
    line.kind = Kind::Entry;
    // The first equals sign splits the line, so " Key = a=b " gives the name "Key" and the value
    // "a=b".
    const size_t equals = trimmed.find(u'=');
    if (equals == std::u16string_view::npos) {
        line.name = trimmed;
        return line;
    }
    line.hasEquals = true;
    line.name = Trim(trimmed.substr(0, equals));
    line.value = Trim(trimmed.substr(equals + 1));
    return line;
}

ProfileText ProfileText::FromBytes(const uint8_t* data, size_t size)
{
    ProfileText profile;
    std::u16string text;
    // The marker bytes are left out of the text; kept, they would stand before a "[" on the first
    // line and make it an entry.
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        profile.encoding_ = Encoding::Utf16;
        text = DecodeUtf16(data + 2, size - 2);
    } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        text = wstr::FromUtf8(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
    } else {
        text = FromAnsiCodePage(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        profile.lines_.push_back(Classify(text.substr(start, end - start)));
        // A "\r\n" pair is one break. Without this step each pair would add an empty line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return profile;
}

std::string ProfileText::ToBytes() const
{
    std::u16string text;
    for (const Line& line : lines_) {
        text += line.text;
        // Each line gets "\r\n", so lone "\n" breaks are converted on saving and a last line
        // without a break gains one.
        text += u"\r\n";
    }
    if (encoding_ == Encoding::Ansi) return ToAnsiCodePage(text);
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// The first header with the name wins; later sections of the same name are not searched. Callers
// must test for npos before using the index.
size_t ProfileText::FindSection(std::u16string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && wstr::EqualI(lines_[i].name, section)) return i;
    return std::u16string::npos;
}

// Gives the index just past the section's last line, which is lines_.size() for the last section.
size_t ProfileText::SectionEnd(size_t header) const
{
    size_t end = header + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return end;
}

std::vector<std::u16string> ProfileText::SectionNames() const
{
    std::vector<std::u16string> names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section) continue;
        bool seen = false;
        // A section name that repeats in another case is listed once, in its first spelling.
        for (const auto& name : names) seen = seen || wstr::EqualI(name, line.name);
        if (!seen) names.push_back(line.name);
    }
    return names;
}

std::optional<std::vector<std::u16string>> ProfileText::KeyNames(std::u16string_view section) const
{
    const size_t header = FindSection(section);
    // No section gives nullopt, while a section without entries gives an empty list; the callers
    // set different error codes for the two.
    if (header == std::u16string::npos) return std::nullopt;
    std::vector<std::u16string> names;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].kind == Kind::Entry) names.push_back(lines_[i].name);
    return names;
}

std::optional<std::vector<std::u16string>> ProfileText::SectionLines(std::u16string_view section) const
{
    const size_t header = FindSection(section);
    if (header == std::u16string::npos) return std::nullopt;
    std::vector<std::u16string> entries;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Entry) continue;
        // Rebuilt from the trimmed parts, so "Key = 1" comes out as "Key=1". Quotes around a value
        // stay here, unlike in Value.
        entries.push_back(line.hasEquals ? line.name + u"=" + line.value : line.name);
    }
    return entries;
}

std::optional<std::u16string> ProfileText::Value(std::u16string_view section, std::u16string_view key) const
{
    const size_t header = FindSection(section);
    if (header == std::u16string::npos) return std::nullopt;
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
        const Line& line = lines_[i];
        if (line.kind != Kind::Entry || !wstr::EqualI(line.name, key)) continue;
        std::u16string_view value = line.value;
        // One matching pair of quotes is taken off. The size test keeps a lone quote from counting
        // as both ends, which would make size() - 2 wrap around.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::u16string(value);
    }
    return std::nullopt;
}

void ProfileText::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value)
{
    std::u16string text = std::u16string(key) + u"=" + std::u16string(value);
    size_t header = FindSection(section);
    if (header == std::u16string::npos) {
        lines_.push_back(Classify(u"[" + std::u16string(section) + u"]"));
        lines_.push_back(Classify(std::move(text)));
        return;
    }
    const size_t end = SectionEnd(header);
    // Marks where a new key goes: after the last line that is not Kind::Other, ahead of any such
    // lines closing the section. With the header at 4, entries at 5 and 6 and an Other line at 7,
    // the key is inserted at 7.
    size_t after = header + 1;
    for (size_t i = header + 1; i < end; ++i) {
        Line& line = lines_[i];
        if (line.kind == Kind::Other) continue;
        after = i + 1;
        if (line.kind == Kind::Entry && wstr::EqualI(line.name, key)) {
            // The key keeps the spelling it has in the file.
            line = Classify(line.name + u"=" + std::u16string(value));
            return;
        }
    }
    lines_.insert(lines_.begin() + static_cast<ptrdiff_t>(after), Classify(std::move(text)));
}

void ProfileText::RemoveKey(std::u16string_view section, std::u16string_view key)
{
    const size_t header = FindSection(section);
    if (header == std::u16string::npos) return;
    const size_t end = SectionEnd(header);
    // Only the first match is erased, and the return must follow at once because end no longer
    // fits the shortened list.
    for (size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && wstr::EqualI(lines_[i].name, key)) {
            lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
            return;
        }
    }
}

void ProfileText::RemoveSection(std::u16string_view section)
{
    const size_t header = FindSection(section);
    if (header == std::u16string::npos) return;
    // Comments and blank lines up to the next header go with the section. Both bounds are worked
    // out before anything is erased.
    lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(header),
                 lines_.begin() + static_cast<ptrdiff_t>(SectionEnd(header)));
}

}  // namespace platform
