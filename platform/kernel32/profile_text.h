// Internal to the platform: the text of a profile file ("[section]" lines and "key=value" lines)
// as the profile functions read and change it. Lines are kept as they were read, so a change
// rewrites only the lines it touches; sections and keys are found ignoring case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileText {
public:
    enum class Encoding { Ansi, Utf16 };

    // The file's bytes: UTF-16 little-endian after its byte-order mark, else the ANSI code page
    // (UTF-8 after a UTF-8 mark).
    static ProfileText FromBytes(const uint8_t* data, size_t size);
    // The text to write back, in the encoding it was read in (a new file is ANSI).
    std::string ToBytes() const;
    Encoding TextEncoding() const { return encoding_; }

    // Section names in file order, each once.
    std::vector<std::u16string> SectionNames() const;
    // Key names of the section in file order (also lines without "="); nullopt when the section
    // is missing.
    std::optional<std::vector<std::u16string>> KeyNames(std::u16string_view section) const;
    // The section's lines ("key=value"), comments left out; nullopt when it is missing.
    std::optional<std::vector<std::u16string>> SectionLines(std::u16string_view section) const;
    // A key's value, blanks around it removed and one pair of enclosing quotes taken off;
    // nullopt when the section or key is missing.
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key) const;

    // Sets a key (adding the section at the end and the key after the section's last entry when
    // missing), removes a key, or removes a whole section.
    void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    void RemoveKey(std::u16string_view section, std::u16string_view key);
    void RemoveSection(std::u16string_view section);

private:
    enum class Kind { Other, Section, Entry, Comment };
    struct Line {
        std::u16string text;  // as read, without its line end
        Kind kind = Kind::Other;
        std::u16string name;   // section name or key name, trimmed
        std::u16string value;  // an entry's value, trimmed
        bool hasEquals = false;
    };
    // Index of the first line of the named section ("[...]"), or npos.
    size_t FindSection(std::u16string_view section) const;
    // One past the section's last line (the next section's header or the end).
    size_t SectionEnd(size_t header) const;
    static Line Classify(std::u16string text);

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Ansi;
};

}  // namespace platform
