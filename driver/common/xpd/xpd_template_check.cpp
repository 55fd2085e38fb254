// Whole-file check of the command template file. The file is written by the data compiler: the
// file size at offset 0, the directory end at offset 4, 48-byte section entries from offset 8,
// then the item arrays, template items, chained line records and texts. Everything is checked
// against the file's bounds in 64-bit arithmetic before it is followed; a chain must have exactly
// the length its count states, which also catches a count or link changed by damage.
#include "xpd/xpd_template_check.h"

#include <cstdint>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "xpd/xpd_templates.h"

namespace {

uint32_t U32(const BYTE* at)
{
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

bool IsTextByte(BYTE c) { return c >= 0x20 && c != 0x7F; }

// A name field: NUL-terminated within its 32 bytes, not empty, printable ASCII.
bool ReadName(const BYTE* field, std::string& out)
{
    const size_t length = strnlen(reinterpret_cast<const char*>(field), 32);
    if (length == 0 || length == 32) return false;
    for (size_t i = 0; i < length; ++i)
        if (field[i] < 0x21 || field[i] > 0x7E) return false;
    out.assign(reinterpret_cast<const char*>(field), length);
    return true;
}

std::string Hex(BYTE value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[value >> 4] + kDigits[value & 15];
}

struct Checker {
    const BYTE* data;
    size_t size;
    std::string& reason;
    // section name -> template name -> line names
    struct Template {
        std::string name;
        std::set<std::string> lines;
    };
    std::vector<std::pair<std::string, std::vector<Template>>> sections;

    bool Fail(std::string why)
    {
        reason = std::move(why);
        return false;
    }

    bool CheckLineText(const std::string& where, uint32_t textOffset, uint32_t textSize, DWORD room, bool pjl)
    {
        if (textSize == 0) return Fail(where + ": text size 0");
        if (!Fits(size, textOffset, textSize)) return Fail(where + ": text runs past the end of the file");
        if (textSize > room) return Fail(where + ": text of " + std::to_string(textSize - 1) + " bytes, more than " + std::to_string(room - 1));
        const BYTE* text = data + textOffset;
        if (text[textSize - 1] != 0) return Fail(where + ": text not terminated where its size says");
        for (uint32_t i = 0; i + 1 < textSize; ++i)
            if (!IsTextByte(text[i])) return Fail(where + ": control byte " + Hex(text[i]) + " in its text");
        if (!pjl) return true;
        // The text with a plain value in place of each variable must send whole PJL lines.
        std::string resolved;
        if (!Pjl_ResolveTemplateText(reinterpret_cast<const char*>(text), textSize - 1, resolved) ||
            !Pjl_IsWellFormedCommandText(resolved.data(), resolved.size(), false))
            return Fail(where + ": text is not a sequence of whole PJL command lines");
        return true;
    }

    bool CheckTemplateSection(const std::string& name, const BYTE* entry)
    {
        const uint32_t count = U32(entry + 40);
        const uint32_t array = U32(entry + 44);
        const std::string where = "section \"" + name + "\"";
        if (count > kMaxTemplatesPerSection) return Fail(where + ": " + std::to_string(count) + " templates, more than 512");
        if (count > 0 && !Fits(size, array, uint64_t{count} * 4)) return Fail(where + ": template list runs past the end of the file");
        const bool pjl = name != "BeginPage";
        const DWORD room = pjl ? kJobLineTextSize : kPageLineTextSize;
        std::vector<Template> templates;
        for (uint32_t t = 0; t < count; ++t) {
            const uint32_t item = U32(data + array + 4 * t);
            if (!Fits(size, item, sizeof(XpdTemplateItem)) || item < 8) return Fail(where + ": template " + std::to_string(t + 1) + " lies outside the file");
            Template entryOut;
            if (!ReadName(data + item, entryOut.name)) return Fail(where + ": template " + std::to_string(t + 1) + " has no readable name");
            const uint32_t lineCount = U32(data + item + 32);
            uint32_t at = U32(data + item + 36);
            const std::string templateWhere = where + ", template \"" + entryOut.name + "\"";
            if (lineCount > size / sizeof(XpdTemplateLineRecord)) return Fail(templateWhere + ": line count " + std::to_string(lineCount) + " beyond what the file holds");
            for (uint32_t l = 0; l < lineCount; ++l) {
                if (at < 8 || !Fits(size, at, sizeof(XpdTemplateLineRecord)))
                    return Fail(templateWhere + ": line " + std::to_string(l + 1) + " of " + std::to_string(lineCount) + " lies outside the file");
                std::string lineName;
                if (!ReadName(data + at, lineName)) return Fail(templateWhere + ": line " + std::to_string(l + 1) + " has no readable name");
                const std::string lineWhere = "line \"" + entryOut.name + "/" + lineName + "\" of " + where;
                if (!CheckLineText(lineWhere, U32(data + at + 36), U32(data + at + 32), room, pjl)) return false;
                entryOut.lines.insert(lineName);
                const uint32_t next = U32(data + at + 40);
                if (l + 1 == lineCount && next != 0) return Fail(templateWhere + ": more lines chained than its count of " + std::to_string(lineCount));
                at = next;
            }
            templates.push_back(std::move(entryOut));
        }
        sections.emplace_back(name, std::move(templates));
        return true;
    }

    bool CheckVersionSection(const BYTE* entry)
    {
        const uint32_t count = U32(entry + 40);
        uint32_t at = U32(entry + 32);
        if (count > size / 16) return Fail("section \"Version\": item count beyond what the file holds");
        for (uint32_t i = 0; i < count; ++i) {
            if (at < 8 || !Fits(size, at, 16)) return Fail("section \"Version\": item " + std::to_string(i + 1) + " lies outside the file");
            const uint32_t name = U32(data + at);
            if (!Fits(size, name, 1) || memchr(data + name, 0, size - name) == nullptr) return Fail("section \"Version\": an item name is not terminated");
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

    bool CheckPairSection(const std::string& name, const BYTE* entry)
    {
        const std::string where = "section \"" + name + "\"";
        if (U32(entry + 40) == 0) return true;
        const uint32_t array = U32(entry + 44);
        if (!Fits(size, array, 4)) return Fail(where + ": item list lies outside the file");
        const uint32_t list = U32(data + array);
        if (!Fits(size, list, 8)) return Fail(where + ": pair list lies outside the file");
        const uint32_t count = U32(data + list);
        const uint32_t pairs = U32(data + list + 4);
        if (count > 0 && !Fits(size, pairs, uint64_t{count} * sizeof(XpdPair))) return Fail(where + ": pairs run past the end of the file");
        for (uint32_t i = 0; i < count; ++i) {
            const BYTE* pair = data + pairs + uint64_t{i} * sizeof(XpdPair);
            std::string key;
            if (!ReadName(pair, key) || strnlen(reinterpret_cast<const char*>(pair + 32), 32) == 32)
                return Fail(where + ": pair " + std::to_string(i + 1) + " is not readable");
        }
        return true;
    }

    bool HasLine(const RequiredTemplateLine& required) const
    {
        for (const auto& [name, templates] : sections) {
            if (name != required.section) continue;
            for (const Template& t : templates)
                if (t.name == required.templateName && t.lines.count(required.line) != 0) return true;
        }
        return false;
    }

    bool Run()
    {
        if (size < 8) return Fail("file of " + std::to_string(size) + " bytes, too short for its head");
        if (U32(data) != size) return Fail("file of " + std::to_string(size) + " bytes, its head says " + std::to_string(U32(data)));
        const uint32_t directoryEnd = U32(data + 4);
        if (directoryEnd < 8 + sizeof(XpdSectionEntry) || directoryEnd > size) return Fail("directory end " + std::to_string(directoryEnd) + " outside the file");
        uint32_t at = 8;
        std::set<std::string> seen;
        while (at < directoryEnd) {
            if (!Fits(directoryEnd, at, sizeof(XpdSectionEntry))) return Fail("a section entry runs past the directory end");
            const BYTE* entry = data + at;
            std::string name;
            if (!ReadName(entry, name)) return Fail("section entry at offset " + std::to_string(at) + " has no readable name");
            if (!seen.insert(name).second) return Fail("section \"" + name + "\" stands twice in the directory");
            bool ok = true;
            if (name == "Version") ok = CheckVersionSection(entry);
            else if (name == "PJL_Encryption") ok = CheckPairSection(name, entry);
            else ok = CheckTemplateSection(name, entry);
            if (!ok) return false;
            const uint32_t next = U32(entry + 36);
            if (next <= at) return Fail("section \"" + name + "\" links back to offset " + std::to_string(next));
            at = next;
        }
        if (at != directoryEnd) return Fail("the section chain ends past the directory end");
        for (const RequiredTemplateLine& required : kRequiredTemplateLines)
            if (!HasLine(required))
                return Fail(std::string("no line \"") + required.line + "\" in a template \"" + required.templateName + "\" of section \"" +
                            required.section + "\"");
        return true;
    }
};

constexpr std::string_view kUniversalExit = "\x1B%-12345X";

bool IsCommandWord(std::string_view word)
{
    static constexpr std::string_view kCommands[] = {"JOB",  "EOJ",     "SET",      "DEFAULT", "ENTER",    "COMMENT",
                                                     "ECHO", "RDYMSG",  "OPMSG",    "STMSG",   "INQUIRE",  "DINQUIRE",
                                                     "INFO", "USTATUS", "USTATUSOFF", "RESET", "INITIALIZE"};
    for (std::string_view command : kCommands)
        if (word == command) return true;
    return false;
}

bool IsVariableByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// One line between "@PJL" and its CR LF.
bool IsWellFormedLine(std::string_view body)
{
    for (char c : body)
        if (!IsTextByte(static_cast<BYTE>(c))) return false;
    if (body.empty()) return true;
    if (body[0] != ' ') return false;
    size_t end = 1;
    while (end < body.size() && body[end] >= 'A' && body[end] <= 'Z') ++end;
    const std::string_view word = body.substr(1, end - 1);
    if (!IsCommandWord(word)) return false;
    const std::string_view rest = body.substr(end);
    if (!rest.empty() && rest[0] != ' ') return false;
    if (word == "COMMENT" || word == "ECHO") return true;
    size_t quotes = 0;
    for (char c : rest) quotes += c == '"';
    if (quotes % 2 != 0) return false;
    if (word != "SET" && word != "DEFAULT" && word != "ENTER") return true;
    // "SET NAME=value": a variable name, "=", and a value.
    size_t at = 1;
    while (at < rest.size() && IsVariableByte(rest[at])) ++at;
    return at > 1 && at < rest.size() && rest[at] == '=' && at + 1 < rest.size();
}

}  // namespace

bool Xpd_CheckTemplateFile(const BYTE* data, size_t size, std::string& reason)
{
    reason.clear();
    if (data == nullptr) size = 0;
    Checker checker{data, size, reason, {}};
    return checker.Run();
}

bool Pjl_IsWellFormedCommandText(const char* text, size_t length, bool allowEmpty)
{
    std::string_view rest(text, length);
    if (rest.empty()) return allowEmpty;
    if (rest.substr(0, kUniversalExit.size()) == kUniversalExit) rest.remove_prefix(kUniversalExit.size());
    size_t lines = 0;
    while (!rest.empty()) {
        if (lines > 0 && rest == kUniversalExit) return true;
        if (rest.substr(0, 4) != "@PJL") return false;
        const size_t end = rest.find("\r\n");
        if (end == std::string_view::npos || !IsWellFormedLine(rest.substr(4, end - 4))) return false;
        rest.remove_prefix(end + 2);
        ++lines;
    }
    return lines > 0;
}

bool Pjl_ResolveTemplateText(const char* text, size_t length, std::string& out)
{
    std::string_view source(text, length);
    out.clear();
    size_t at = 0;
    if (at < source.size() && source[at] == '"') ++at;
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0; };
    while (at < source.size() && source[at] != '"') {
        if (source.compare(at, 3, "%s{") == 0) {
            const size_t brace = source.find('}', at);
            if (brace == std::string_view::npos) return false;
            out += '0';  // a value stands here
            at = brace + 1;
            continue;
        }
        if (source[at] != '\\' || at + 1 >= source.size()) {
            out += source[at++];
            continue;
        }
        const char next = source[at + 1];
        if (next == 'x' && at + 3 < source.size()) {
            out += static_cast<char>(hex(source[at + 2]) << 4 | hex(source[at + 3]));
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
    return std::strncmp(text, "@PJL", 4) == 0 || std::strncmp(text, "\\x1B%-12345X", 11) == 0;
}
