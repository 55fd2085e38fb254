// Whole-file check of the command template file. The file is written by the data compiler: the
// file size at offset 0, the directory end at offset 4, 48-byte section entries from offset 8,
// then the item arrays, template items, chained line records and texts. Everything is checked
// against the file's bounds in 64-bit arithmetic before it is followed; a chain must have exactly
// the length its count states, which also catches a count or link changed by damage.
#include "xpd/xpd_template_check.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>

#include "xpd/xpd_templates.h"

namespace {

uint32_t U32(const BYTE* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

// The bytes a line text may not hold (besides NUL): the control bytes and DEL. Texts are scanned
// with the C library's span functions rather than byte by byte: a template file holds thousands
// of text bytes, and each is looked at by several checks.
constexpr char kControlBytes[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
                                 "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x7F";
// The bytes of a name: printable ASCII without the space.
constexpr char kNameBytes[] = "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                              "abcdefghijklmnopqrstuvwxyz{|}~";

// A name field: NUL-terminated within its 32 bytes, not empty, printable ASCII.
bool ReadName(const BYTE* field, std::string_view& out)
{
    const char* text = reinterpret_cast<const char*>(field);
    const size_t length = strnlen(text, 32);
    if (length == 0 || length == 32 || std::strspn(text, kNameBytes) != length) return false;
    out = std::string_view(text, length);
    return true;
}

std::string Hex(BYTE value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 15];
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

struct Checker {
    const BYTE* data;
    size_t size;
    std::string& reason;
    // Which of the required lines were seen (in the order of kRequiredTemplateLines).
    bool required[std::size(kRequiredTemplateLines)] = {};
    // The resolved text of the line being checked; kept so that its room is reused line by line.
    std::string resolved;

    bool Fail(std::string why)
    {
        reason = std::move(why);
        return false;
    }

    // The location texts of the messages, made only when a check fails.
    static std::string SectionWhere(std::string_view section) { return "section " + Quoted(section); }
    static std::string TemplateWhere(std::string_view section, std::string_view name)
    {
        return SectionWhere(section) + ", template " + Quoted(name);
    }

    struct LinePlace {
        std::string_view section, templateName, line;
        std::string Where() const
        {
            return "line \"" + std::string(templateName) + "/" + std::string(line) + "\" of " + SectionWhere(section);
        }
    };

    bool CheckLineText(const LinePlace& place, uint32_t textOffset, uint32_t textSize, DWORD room, bool pjl)
    {
        if (textSize == 0) return Fail(place.Where() + ": text size 0");
        if (!Fits(size, textOffset, textSize)) return Fail(place.Where() + ": text runs past the end of the file");
        if (textSize > room)
            return Fail(place.Where() + ": text of " + std::to_string(textSize - 1) + " bytes, more than " +
                        std::to_string(room - 1));
        const char* text = reinterpret_cast<const char*>(data + textOffset);
        if (text[textSize - 1] != 0) return Fail(place.Where() + ": text not terminated where its size says");
        // The span ends at the first control byte, or at the first NUL, which is the terminator
        // when the text is sound.
        const size_t plain = std::strcspn(text, kControlBytes);
        if (plain != textSize - 1)
            return Fail(place.Where() + ": control byte " + Hex(static_cast<BYTE>(text[plain])) + " in its text");
        if (!pjl) return true;
        // The text with a plain value in place of each variable must send whole PJL lines.
        if (!Pjl_ResolveTemplateText(text, textSize - 1, resolved) ||
            !Pjl_IsWellFormedCommandText(resolved.data(), resolved.size(), false))
            return Fail(place.Where() + ": text is not a sequence of whole PJL command lines");
        return true;
    }

    bool CheckTemplateSection(std::string_view name, const BYTE* entry)
    {
        const uint32_t count = U32(entry + 40);
        const uint32_t array = U32(entry + 44);
        if (count > kMaxTemplatesPerSection)
            return Fail(SectionWhere(name) + ": " + std::to_string(count) + " templates, more than 512");
        if (count > 0 && !Fits(size, array, uint64_t{count} * 4))
            return Fail(SectionWhere(name) + ": template list runs past the end of the file");
        const bool pjl = name != "BeginPage";
        const DWORD room = pjl ? kJobLineTextSize : kPageLineTextSize;
        // The required lines this section can hold.
        bool inSection[std::size(kRequiredTemplateLines)] = {};
        for (size_t r = 0; r < std::size(kRequiredTemplateLines); ++r)
            inSection[r] = name == kRequiredTemplateLines[r].section;
        for (uint32_t t = 0; t < count; ++t) {
            const uint32_t item = U32(data + array + 4 * t);
            if (!Fits(size, item, sizeof(XpdTemplateItem)) || item < 8)
                return Fail(SectionWhere(name) + ": template " + std::to_string(t + 1) + " lies outside the file");
            std::string_view templateName;
            if (!ReadName(data + item, templateName))
                return Fail(SectionWhere(name) + ": template " + std::to_string(t + 1) + " has no readable name");
            const uint32_t lineCount = U32(data + item + 32);
            uint32_t at = U32(data + item + 36);
            if (lineCount > size / sizeof(XpdTemplateLineRecord))
                return Fail(TemplateWhere(name, templateName) + ": line count " + std::to_string(lineCount) +
                            " beyond what the file holds");
            bool inTemplate[std::size(kRequiredTemplateLines)] = {};
            for (size_t r = 0; r < std::size(kRequiredTemplateLines); ++r)
                inTemplate[r] = inSection[r] && templateName == kRequiredTemplateLines[r].templateName;
            for (uint32_t l = 0; l < lineCount; ++l) {
                if (at < 8 || !Fits(size, at, sizeof(XpdTemplateLineRecord)))
                    return Fail(TemplateWhere(name, templateName) + ": line " + std::to_string(l + 1) + " of " +
                                std::to_string(lineCount) + " lies outside the file");
                std::string_view lineName;
                if (!ReadName(data + at, lineName))
                    return Fail(TemplateWhere(name, templateName) + ": line " + std::to_string(l + 1) +
                                " has no readable name");
                if (!CheckLineText({name, templateName, lineName}, U32(data + at + 36), U32(data + at + 32), room, pjl))
                    return false;
                for (size_t r = 0; r < std::size(kRequiredTemplateLines); ++r)
                    if (inTemplate[r] && lineName == kRequiredTemplateLines[r].line) required[r] = true;
                const uint32_t next = U32(data + at + 40);
                if (l + 1 == lineCount && next != 0)
                    return Fail(TemplateWhere(name, templateName) + ": more lines chained than its count of " +
                                std::to_string(lineCount));
                at = next;
            }
        }
        return true;
    }

    bool CheckVersionSection(const BYTE* entry)
    {
        const uint32_t count = U32(entry + 40);
        uint32_t at = U32(entry + 32);
        if (count > size / 16) return Fail("section \"Version\": item count beyond what the file holds");
        for (uint32_t i = 0; i < count; ++i) {
            if (at < 8 || !Fits(size, at, 16))
                return Fail("section \"Version\": item " + std::to_string(i + 1) + " lies outside the file");
            const uint32_t name = U32(data + at);
            if (!Fits(size, name, 1) || memchr(data + name, 0, size - name) == nullptr)
                return Fail("section \"Version\": an item name is not terminated");
            const uint32_t value = U32(data + at + 8);
            if (value != 0) {
                bool ended = false;
                for (uint64_t p = value; p + 1 < size && !ended; p += 2) ended = data[p] == 0 && data[p + 1] == 0;
                if (!ended) return Fail("section \"Version\": a version text is not terminated");
            }
            const uint32_t next = U32(data + at + 12);
            if (i + 1 == count && next != 0) return Fail("section \"Version\": more items chained than its count");
            at = next;
        }
        return true;
    }

    bool CheckPairSection(std::string_view name, const BYTE* entry)
    {
        if (U32(entry + 40) == 0) return true;
        const uint32_t array = U32(entry + 44);
        if (!Fits(size, array, 4)) return Fail(SectionWhere(name) + ": item list lies outside the file");
        const uint32_t list = U32(data + array);
        if (!Fits(size, list, 8)) return Fail(SectionWhere(name) + ": pair list lies outside the file");
        const uint32_t count = U32(data + list);
        const uint32_t pairs = U32(data + list + 4);
        if (count > 0 && !Fits(size, pairs, uint64_t{count} * sizeof(XpdPair)))
            return Fail(SectionWhere(name) + ": pairs run past the end of the file");
        for (uint32_t i = 0; i < count; ++i) {
            const BYTE* pair = data + pairs + uint64_t{i} * sizeof(XpdPair);
            std::string_view key;
            if (!ReadName(pair, key) || strnlen(reinterpret_cast<const char*>(pair + 32), 32) == 32)
                return Fail(SectionWhere(name) + ": pair " + std::to_string(i + 1) + " is not readable");
        }
        return true;
    }

    bool Run()
    {
        if (size < 8) return Fail("file of " + std::to_string(size) + " bytes, too short for its head");
        if (U32(data) != size)
            return Fail("file of " + std::to_string(size) + " bytes, its head says " + std::to_string(U32(data)));
        const uint32_t directoryEnd = U32(data + 4);
        if (directoryEnd < 8 + sizeof(XpdSectionEntry) || directoryEnd > size)
            return Fail("directory end " + std::to_string(directoryEnd) + " outside the file");
        uint32_t at = 8;
        std::set<std::string_view> seen;  // views into the file: no name is copied
        while (at < directoryEnd) {
            if (!Fits(directoryEnd, at, sizeof(XpdSectionEntry)))
                return Fail("a section entry runs past the directory end");
            const BYTE* entry = data + at;
            std::string_view name;
            if (!ReadName(entry, name))
                return Fail("section entry at offset " + std::to_string(at) + " has no readable name");
            if (!seen.insert(name).second) return Fail(SectionWhere(name) + " stands twice in the directory");
            bool ok = true;
            if (name == "Version") ok = CheckVersionSection(entry);
            else if (name == "PJL_Encryption") ok = CheckPairSection(name, entry);
            else ok = CheckTemplateSection(name, entry);
            if (!ok) return false;
            const uint32_t next = U32(entry + 36);
            if (next <= at) return Fail(SectionWhere(name) + " links back to offset " + std::to_string(next));
            at = next;
        }
        if (at != directoryEnd) return Fail("the section chain ends past the directory end");
        for (size_t r = 0; r < std::size(kRequiredTemplateLines); ++r)
            if (!required[r])
                return Fail(std::string("no line \"") + kRequiredTemplateLines[r].line + "\" in a template \"" +
                            kRequiredTemplateLines[r].templateName + "\" of section \"" +
                            kRequiredTemplateLines[r].section + "\"");
        return true;
    }
};

constexpr std::string_view kUniversalExit = "\x1B%-12345X";

bool StartsWith(const char* at, const char* end, std::string_view prefix)
{
    return static_cast<size_t>(end - at) >= prefix.size() && std::memcmp(at, prefix.data(), prefix.size()) == 0;
}

// What a command word asks of the rest of its line.
enum class Command { Unknown, Plain, FreeText, Assignment };

// Looked up by the word's length first: a line's word is compared with the few commands of that
// length only.
Command CommandOf(std::string_view word)
{
    switch (word.size()) {
    case 3:
        return word == "SET" ? Command::Assignment : word == "JOB" || word == "EOJ" ? Command::Plain : Command::Unknown;
    case 4: return word == "ECHO" ? Command::FreeText : word == "INFO" ? Command::Plain : Command::Unknown;
    case 5:
        if (word == "ENTER") return Command::Assignment;
        return word == "OPMSG" || word == "STMSG" || word == "RESET" ? Command::Plain : Command::Unknown;
    case 6: return word == "RDYMSG" ? Command::Plain : Command::Unknown;
    case 7:
        if (word == "DEFAULT") return Command::Assignment;
        if (word == "COMMENT") return Command::FreeText;
        return word == "INQUIRE" || word == "USTATUS" ? Command::Plain : Command::Unknown;
    case 8: return word == "DINQUIRE" ? Command::Plain : Command::Unknown;
    case 10: return word == "USTATUSOFF" || word == "INITIALIZE" ? Command::Plain : Command::Unknown;
    default: return Command::Unknown;
    }
}

constexpr char kUpperCase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kVariableBytes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";

// Number of quotes in `text`.
size_t CountQuotes(std::string_view text)
{
    size_t quotes = 0;
    for (const char *at = text.data(), *end = at + text.size();
         (at = static_cast<const char*>(std::memchr(at, '"', static_cast<size_t>(end - at)))) != nullptr; ++at)
        ++quotes;
    return quotes;
}

// One line between "@PJL" and its CR LF, its bytes all text: the spans below end at that CR at
// the latest.
bool IsWellFormedLine(std::string_view body)
{
    if (body.empty()) return true;
    if (body[0] != ' ') return false;
    const size_t end = 1 + std::strspn(body.data() + 1, kUpperCase);
    const Command command = CommandOf(body.substr(1, end - 1));
    if (command == Command::Unknown) return false;
    const std::string_view rest = body.substr(end);
    if (!rest.empty() && rest[0] != ' ') return false;
    if (command == Command::FreeText) return true;
    if (CountQuotes(rest) % 2 != 0) return false;
    if (command != Command::Assignment) return true;
    // "SET NAME=value": a variable name, "=", and a value. (An empty rest is followed by the CR.)
    const size_t at = rest.empty() ? 1 : 1 + std::strspn(rest.data() + 1, kVariableBytes);
    return at > 1 && at < rest.size() && rest[at] == '=' && at + 1 < rest.size();
}

}  // namespace

bool Xpd_CheckTemplateFile(const BYTE* data, size_t size, std::string& reason)
{
    reason.clear();
    if (data == nullptr) size = 0;
    Checker checker{data, size, reason};
    return checker.Run();
}

bool Pjl_IsWellFormedCommandText(const char* text, size_t length, bool allowEmpty)
{
    if (length == 0) return allowEmpty;
    const char* at = text;
    const char* const end = text + length;
    if (StartsWith(at, end, kUniversalExit)) at += kUniversalExit.size();
    size_t lines = 0;
    while (at != end) {
        if (lines > 0 && std::string_view(at, static_cast<size_t>(end - at)) == kUniversalExit) return true;
        if (!StartsWith(at, end, "@PJL")) return false;
        // A line's bytes run to its first control byte (or NUL), which must be the CR of its CR LF.
        const char* body = at + 4;
        const char* lineEnd = body + std::strcspn(body, kControlBytes);
        if (end - lineEnd < 2 || lineEnd[0] != '\r' || lineEnd[1] != '\n') return false;
        if (!IsWellFormedLine(std::string_view(body, static_cast<size_t>(lineEnd - body)))) return false;
        at = lineEnd + 2;
        ++lines;
    }
    return lines > 0;
}

bool Pjl_ResolveTemplateText(const char* text, size_t length, std::string& out)
{
    out.clear();
    const char* at = text;
    const char* const end = text + length;
    if (at != end && *at == '"') ++at;
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : 0;
    };
    while (at != end && *at != '"') {
        // The plain run up to the next reference, escape or quote (or a NUL, taken as it is) is
        // copied whole.
        const size_t run = std::strcspn(at, "%\\\"");
        out.append(at, run);
        at += run;
        if (at == end || *at == '"') break;
        if (*at == '\0') {
            out += *at++;
            continue;
        }
        if (*at == '%') {
            if (StartsWith(at, end, "%s{")) {
                const void* brace = std::memchr(at, '}', static_cast<size_t>(end - at));
                if (brace == nullptr) return false;
                out += '0';  // a value stands here
                at = static_cast<const char*>(brace) + 1;
            } else {
                out += *at++;
            }
            continue;
        }
        // A backslash: the last byte of the text stands for itself.
        if (end - at < 2) {
            out += *at++;
            continue;
        }
        const char next = at[1];
        if (next == 'x' && end - at > 3) {
            out += static_cast<char>(hex(at[2]) << 4 | hex(at[3]));
            at += 4;
            continue;
        }
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        at += 2;
    }
    return true;
}

bool Pjl_IsCommandTemplateText(const char* text)
{
    if (*text == '"') ++text;
    // The first byte tells which of the two it can be.
    if (*text == '@') return std::strncmp(text, "@PJL", 4) == 0;
    return *text == '\\' && std::strncmp(text, "\\x1B%-12345X", 11) == 0;
}
