// Expansion of one template line: the quotes and escapes removed, every variable reference
// ("%s{kind(name),length,encoding,cipher}") replaced by its value, the "/OMIT" marker honoured,
// and the line written to the job. A line is written whole or not at all: a failing variable, a
// value that cannot be produced whole or a line that outgrows its room writes nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "pjl.h"
#include "core/render_page.h"
#include "xpd/xpd_template_check.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The raw text after the closing quote of a line ("" when the text runs to the end). The runs
// between quotes and escapes are skipped with the C library's span function.
const char* AfterClosingQuote(const char* line)
{
    const char* at = line;
    if (*at == '"') ++at;
    for (;;) {
        at += std::strcspn(at, "\"\\");
        if (*at == '"') return at + 1;
        if (*at == '\0' || at[1] == '\0') break;
        at += (at[1] == 'x' || at[1] == 'X') && at[2] != '\0' && at[3] != '\0' ? 4 : 2;
    }
    return at + std::strlen(at);
}

bool HasOmitMarker(const char* line)
{
    // The marker stands after the closing quote; a line without its text anywhere has none.
    if (std::strstr(line, "/OMIT") == nullptr) return false;
    const char* slash = std::strchr(AfterClosingQuote(line), '/');
    return slash != nullptr && std::strncmp(slash, "/OMIT", 5) == 0;
}

// The delimiters of a reference, each searched forward from the one before.
struct Reference {
    bool api;
    char name[32];
    long length;
    int utf8;
    char mode;
};

bool ParseReference(const char* text, Reference& out)
{
    const char* open = std::strchr(text + 3, '(');
    const char* close = open ? std::strchr(open + 1, ')') : nullptr;
    if (close == nullptr || close - open - 1 > 31) return false;
    const char* comma1 = std::strchr(close, ',');
    const char* comma2 = comma1 ? std::strchr(comma1 + 1, ',') : nullptr;
    if (comma2 == nullptr || comma2 - comma1 - 1 > 3) return false;
    const char* comma3 = std::strchr(comma2 + 1, ',');
    const char* brace = comma3 ? std::strchr(comma3 + 1, '}') : nullptr;
    if (brace == nullptr) return false;
    out.api = open - (text + 3) >= 3 && strncasecmp(text + 3, "API", 3) == 0;
    std::memset(out.name, 0, sizeof out.name);
    std::memcpy(out.name, open + 1, static_cast<size_t>(close - open - 1));
    char field[4] = {};
    std::memcpy(field, comma1 + 1, static_cast<size_t>(comma2 - comma1 - 1));
    const char* digit = field;
    while (*digit == ' ') ++digit;
    const bool negative = *digit == '-';
    if (*digit == '+' || *digit == '-') ++digit;
    long length = 0;
    while (*digit >= '0' && *digit <= '9') length = length * 10 + (*digit++ - '0');
    out.length = negative ? -length : length;
    out.utf8 = strncasecmp(comma2 + 1, "UTF8", 4) == 0 ? 1 : 0;
    out.mode = strncasecmp(comma3 + 1, "DES", 3) == 0 ? 1 : strncasecmp(comma3 + 1, "AES", 3) == 0 ? 2 : 0;
    if (out.mode == 1) out.length = 72;
    return true;
}

// Encrypts the value in place; on an AES model the cipher bytes become upper-case hexadecimal
// text. False when the cipher cannot be produced whole within `limit` bytes: a cut cipher is
// garbage to the printer, so the line is dropped instead.
bool EncryptValue(RenderPdev* pdev, const Reference& reference, unsigned char* value, size_t valueSize, size_t limit,
                  size_t* valueLength)
{
    const ModelRecord* model = Rnd_Model();
    const DevOption* devOption = &pdev->currentBlock->devDMode.devOption;
    char* text = reinterpret_cast<char*>(value);
    const int cipher = Rnd_EncryptJobString(pdev->printer, reference.mode, devOption, g_deviceOptionTable, text,
                                            static_cast<unsigned>(limit));
    if (model == nullptr || model->MachineEncryption == 0) {
        *valueLength = strnlen(text, valueSize);
        return true;
    }
    if (cipher <= 0) return false;
    if (model->MachineEncryption != 1) {
        *valueLength = static_cast<size_t>(cipher);
        return true;
    }
    const size_t hexLength = static_cast<size_t>(cipher) * 2;
    if (hexLength > limit) return false;
    std::vector<char> hex(hexLength + 1);
    for (int i = 0; i < cipher; ++i) std::snprintf(&hex[static_cast<size_t>(i) * 2], 3, "%02X", value[i]);
    std::memset(value, 0, valueSize);
    std::memcpy(value, hex.data(), hexLength);
    *valueLength = hexLength;
    return true;
}

}  // namespace

unsigned Rnd_UnquoteTemplateText(const char* source, char* destination, unsigned capacity)
{
    unsigned count = 0;
    const char* at = source;
    if (*at == '"') ++at;
    while (count < capacity) {
        // The plain run up to the next escape, quote or the end is copied whole.
        const size_t run = std::min<size_t>(std::strcspn(at, "\\\""), capacity - count);
        std::memcpy(destination + count, at, run);
        count += static_cast<unsigned>(run);
        at += run;
        if (count == capacity || *at != '\\') break;
        const char next = at[1];
        if (next == '\0') break;
        if (next == 'x') {
            if (at[2] == '\0' || at[3] == '\0') break;
            destination[count++] = static_cast<char>(HexDigit(at[2]) << 4 | HexDigit(at[3]));
            at += 4;
            continue;
        }
        destination[count++] = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        at += 2;
    }
    return count;
}

namespace {

// The value of a parsed reference (see Rnd_EvalTemplateVariable).
int EvalReference(RenderPdev* pdev, const Reference& parsed, unsigned char* value, size_t valueSize,
                  size_t* valueLength, char* encryptionMode)
{
    *encryptionMode = parsed.mode;
    const unsigned long requested = static_cast<unsigned long>(parsed.length);
    const size_t limit = requested < valueSize - 1 ? requested : valueSize - 1;
    // The value is cleared as far as it is read: up to its terminator after the room a variable
    // may fill, or whole for a value the cipher works on.
    std::memset(value, 0, parsed.mode != 0 ? valueSize : limit + 1);
    PjlRequest request{pdev,
                       &pdev->currentBlock->oem,
                       &pdev->currentBlock->devDMode.devOption,
                       parsed.api ? 1 : 0,
                       parsed.utf8,
                       parsed.mode,
                       reinterpret_cast<char*>(value),
                       static_cast<unsigned>(limit)};
    const int result = Rnd_EvalNamedVariable(parsed.name, request);
    value[valueSize - 1] = 0;
    *valueLength = strnlen(reinterpret_cast<const char*>(value), valueSize);
    if (parsed.mode != 0) {
        if (!EncryptValue(pdev, parsed, value, valueSize, limit, valueLength)) return 0;
        return result;
    }
    if (requested < valueSize) {
        value[requested] = 0;
        if (*valueLength > requested) *valueLength = requested;
    }
    return result;
}

}  // namespace

int Rnd_EvalTemplateVariable(RenderPdev* pdev, const char* reference, unsigned char* value, size_t valueSize,
                             size_t* valueLength, char* encryptionMode)
{
    *valueLength = 0;
    value[0] = 0;
    if (std::strncmp(reference, "%s{", 3) != 0) return 1;
    Reference parsed{};
    if (!ParseReference(reference, parsed)) return 0;
    return EvalReference(pdev, parsed, value, valueSize, valueLength, encryptionMode);
}

namespace {

// A variable reference of a line: where its "%" stands in the text, where the text goes on
// after it (past the first "}" from there), and its parts when they could be read.
struct LineReference {
    size_t at = 0;
    size_t resume = std::string::npos;  // npos: the reference is never closed
    bool readable = false;
    Reference parts{};
};

// Reads the reference whose "%" stands at `percent` in `text`. Returns where the next reference
// may start: null when this one is the last (it is never closed).
const char* ReadLineReference(const char* text, const char* percent, LineReference& out)
{
    out.at = static_cast<size_t>(percent - text);
    out.readable = ParseReference(percent, out.parts);
    const char* brace = std::strchr(percent, '}');
    if (brace == nullptr) {
        out.resume = std::string::npos;
        return nullptr;
    }
    out.resume = static_cast<size_t>(brace + 1 - text);
    return brace + 1;
}

// The expansion replaces references from the first "%" on for as long as each "%" starts one.
const char* NextReferenceStart(const char* from)
{
    const char* percent = from != nullptr ? std::strchr(from, '%') : nullptr;
    return percent != nullptr && std::strncmp(percent, "%s{", 3) == 0 ? percent : nullptr;
}

// What the expansion reads of a template line: its bytes with the quotes and escapes resolved
// (up to a resolved NUL, where the expansion stops reading them) and what it needs to know of
// the line besides. A line without variables always expands to those bytes alone.
struct LineFacts {
    bool omit = false;     // "/OMIT": a variable with an empty value drops the line
    bool command = false;  // written as PJL: what it expands to must be whole command lines
};

// A line prepared once: its references read and, without any, its check made.
struct PreparedLine {
    std::string source;  // the template line it was prepared from
    std::string text;
    LineFacts facts;
    std::vector<LineReference> references;
    bool sendable = false;  // a line without references passes the check
};

// Resolves a line's text into `text` (kPjlValueSize bytes); returns its length.
size_t ResolveLine(const char* line, char* text, LineFacts& facts)
{
    const unsigned length = Rnd_UnquoteTemplateText(line, text, static_cast<unsigned>(kPjlValueSize - 1));
    text[length] = '\0';
    facts.omit = HasOmitMarker(line);
    facts.command = Pjl_IsCommandTemplateText(line);
    return strnlen(text, length);
}

void Prepare(const char* line, PreparedLine& out)
{
    char text[kPjlValueSize];
    out.text.assign(text, ResolveLine(line, text, out.facts));
    const char* const base = out.text.c_str();
    for (const char* percent = NextReferenceStart(base); percent != nullptr;)
        percent = NextReferenceStart(ReadLineReference(base, percent, out.references.emplace_back()));
    out.sendable =
        out.references.empty() && (!out.facts.command || Pjl_IsWellFormedCommandText(base, out.text.size(), true));
}

// Template lines prepared once per text: every job header expands the same hundred lines, and a
// per-page set its lines again for each entry. A text is prepared when it comes a second time
// (a line seen once, as in a damaged or fuzzed file, is expanded as it stands, without the
// cost of keeping it). The texts themselves are the keys, so a template changed or freed and
// another read in its place is never served an old preparation. The preparations are found by
// the text's hash and then compared whole; of two texts of one hash, the first is kept. Entries
// stay until the library is unloaded (an entry handed out is never moved or removed), at most
// kPreparedLinesMax of them.
class PreparedLines {
public:
    // The prepared line of that text, or null when it is not kept.
    const PreparedLine* Find(const char* line)
    {
        const std::string_view key(line);
        const size_t hash = std::hash<std::string_view>{}(key);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (auto found = lines_.find(hash); found != lines_.end())
                return found->second.source == key ? &found->second : nullptr;
            size_t& seen = seen_[hash % kSeenSlots];
            const bool again = seen == hash;
            seen = hash;
            if (!again || lines_.size() >= kPreparedLinesMax) return nullptr;
        }
        PreparedLine prepared;
        prepared.source = key;
        Prepare(line, prepared);
        std::lock_guard<std::mutex> lock(mutex_);
        const PreparedLine& kept = lines_.emplace(hash, std::move(prepared)).first->second;
        return kept.source == key ? &kept : nullptr;
    }

private:
    static constexpr size_t kPreparedLinesMax = 4096;
    static constexpr size_t kSeenSlots = 4096;
    // The hashes are already spread: each is its own bucket hash.
    struct SameHash {
        size_t operator()(size_t hash) const { return hash; }
    };
    std::mutex mutex_;
    std::unordered_map<size_t, PreparedLine, SameHash> lines_;
    size_t seen_[kSeenSlots] = {};  // hash of the last text seen and not kept, per slot
};

PreparedLines g_preparedLines;

}  // namespace

int Rnd_ExpandTemplateLine(RenderPdev* pdev, const char* line)
{
    if (line == nullptr) return 0;
    if (*line == '\0') return 1;
    const PreparedLine* prepared = g_preparedLines.Find(line);
    if (prepared != nullptr && prepared->references.empty()) {
        if (!prepared->sendable) return 0;
        Rnd_WriteOutput(pdev, prepared->text.data(), static_cast<int>(prepared->text.size()));
        return 1;
    }
    // On the stack: a job header expands dozens of lines, and fresh heap blocks per line cost
    // more than the expansion itself. Only what is written is read: the texts are terminated
    // where they end rather than cleared whole.
    char own[kPjlValueSize];
    LineFacts ownFacts;
    const char* text = own;
    size_t textLength = 0;
    if (prepared != nullptr) {
        text = prepared->text.c_str();
        textLength = prepared->text.size();
    } else {
        textLength = ResolveLine(line, own, ownFacts);
    }
    const LineFacts& facts = prepared != nullptr ? prepared->facts : ownFacts;
    unsigned char value[kPjlValueSize];
    char expanded[kPjlLineSize];
    size_t used = 0;
    auto append = [&](const void* bytes, size_t count) {
        if (count > kPjlLineSize - 1 - used) return false;
        std::memcpy(expanded + used, bytes, count);
        used += count;
        return true;
    };
    // The references come from the prepared line, or are read from the text as they come.
    size_t next = 0;
    const char* percent = prepared != nullptr ? nullptr : NextReferenceStart(text);
    LineReference read;
    auto nextReference = [&]() -> const LineReference* {
        if (prepared != nullptr) return next < prepared->references.size() ? &prepared->references[next++] : nullptr;
        if (percent == nullptr) return nullptr;
        percent = NextReferenceStart(ReadLineReference(text, percent, read));
        return &read;
    };
    bool rawCipher = false;
    size_t cursor = 0;
    while (const LineReference* reference = nextReference()) {
        if (!append(text + cursor, reference->at - cursor) || !reference->readable) return 0;
        size_t length = 0;
        char mode = 0;
        const int result = EvalReference(pdev, reference->parts, value, sizeof value, &length, &mode);
        if (result == 0) return 0;
        if (facts.omit && value[0] == 0) return result;
        if (!append(value, length)) return 0;
        const ModelRecord* model = Rnd_Model();
        rawCipher = mode != 0 && model != nullptr && model->MachineEncryption == 2;
        if (reference->resume == std::string::npos) return 0;
        cursor = reference->resume;
    }
    if (!append(text + cursor, textLength - cursor)) return 0;
    expanded[used] = '\0';
    // Raw DES cipher bytes may hold zeros: the line then counts every byte appended.
    const size_t length = rawCipher ? used : strnlen(expanded, used);
    // Only whole PJL command lines reach the job: a line that a value or a damaged text would
    // cut, garble or split into a command of its own is left out. (Raw cipher bytes are not
    // text, so a line carrying them cannot be read this way.)
    if (!rawCipher && facts.command && !Pjl_IsWellFormedCommandText(expanded, length, true)) return 0;
    Rnd_WriteOutput(pdev, expanded, static_cast<int>(length));
    return 1;
}

int Rnd_ExpandNamedLine(RenderPdev* pdev, const TemplateLine* lines, const char* name)
{
    if (lines == nullptr) return 1;
    return Rnd_ExpandTemplateLine(pdev, lines[Rnd_FindTemplate(lines, name)].text);
}
