// Settings by name, papers by what users type, and per-page lists from a text file.
#include "print_settings.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>

#include "devmode_block.h"
#include "model/setting_domains.h"
#include "oemdev_table.h"
#include "print_setup.h"
#include "win/wstr.h"

namespace qelprint {

namespace {

const OemSettingKey* FindKey(const std::string& name)
{
    for (const OemSettingKey& key : Oem_SettingKeys())
        if (strcasecmp(key.name, name.c_str()) == 0) return &key;
    return nullptr;
}

// The range of an integer field by its width and signedness.
void IntegerRange(const OemSettingKey& key, int64_t& low, int64_t& high)
{
    const int bits = key.size >= 4 ? 32 : key.size * 8;
    if (key.kind == OemValueKind::Signed) {
        high = (int64_t{1} << (bits - 1)) - 1;
        low = -high - 1;
    } else {
        low = 0;
        high = (int64_t{1} << bits) - 1;
    }
}

bool IsInteger(const OemSettingKey& key)
{
    return (key.kind == OemValueKind::Signed || key.kind == OemValueKind::Unsigned) &&
           (key.size == 1 || key.size == 2 || key.size == 4);
}

// What the setting accepts beyond its type, for the model loaded.
SettingDomain DomainOf(const OemSettingKey& key) { return Mdl_SettingDomain(key.name, g_modelRecord); }

// The ids of a setting's choices, separated by commas, each followed by its name when it has one.
std::string ChoicesText(const SettingDomain& domain)
{
    std::string ids;
    for (const SettingChoice& choice : domain.choices) {
        ids += (ids.empty() ? "" : ", ") + std::to_string(choice.id);
        if (!choice.name.empty()) ids += " (" + wstr::ToUtf8(choice.name) + ")";
    }
    return ids;
}

// The setting's type as the list shows it: its range (within `domain`, the setting's own), its
// choices' ids with their names, or its text's length.
std::string TypeText(const OemSettingKey& key, const SettingDomain& domain)
{
    if (domain.kind == SettingDomain::Kind::Record) return "the record's own bookkeeping, not settable";
    if (IsInteger(key)) {
        const std::string sign = key.kind == OemValueKind::Signed ? "integer" : "unsigned";
        if (domain.kind == SettingDomain::Kind::Choices) return sign + " one of " + ChoicesText(domain);
        int64_t low = 0, high = 0;
        IntegerRange(key, low, high);
        if (domain.kind == SettingDomain::Kind::Range) {
            low = std::max<int64_t>(low, domain.low);
            high = std::min<int64_t>(high, domain.high);
        }
        return sign + " " + std::to_string(low) + ".." + std::to_string(high);
    }
    if (key.kind == OemValueKind::AnsiText) return "text of at most " + std::to_string(key.size - 1) + " bytes";
    if (key.kind == OemValueKind::WideText)
        return "text of at most " + std::to_string(key.size / 2 - 1) + " characters";
    return "bytes (" + std::to_string(key.size) + "), not settable";
}

// What the refusal of a value says the setting takes: its type and range, and for a choice of an
// option table each id with its name.
std::string AcceptedText(const OemSettingKey& key, const SettingDomain& domain)
{
    return domain.kind == SettingDomain::Kind::Choices ? "one of " + ChoicesText(domain) : TypeText(key, domain);
}

int64_t ReadInteger(const OemSettingKey& key, const BYTE* at)
{
    uint32_t raw = 0;
    std::memcpy(&raw, at, key.size);
    if (key.kind != OemValueKind::Signed) return raw;
    if (key.size == 1) return static_cast<int8_t>(raw);
    if (key.size == 2) return static_cast<int16_t>(raw);
    return static_cast<int32_t>(raw);
}

std::string ValueText(const OemSettingKey& key, const BYTE* at)
{
    if (IsInteger(key)) return std::to_string(ReadInteger(key, at));
    if (key.kind == OemValueKind::AnsiText)
        return "\"" +
               std::string(reinterpret_cast<const char*>(at), strnlen(reinterpret_cast<const char*>(at), key.size)) +
               "\"";
    if (key.kind == OemValueKind::WideText) {
        std::u16string text;
        for (size_t i = 0; i + 1 < key.size; i += 2) {
            char16_t c = static_cast<char16_t>(at[i] | at[i + 1] << 8);
            if (c == 0) break;
            text += c;
        }
        return "\"" + wstr::ToUtf8(text) + "\"";
    }
    std::string hex;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < key.size && i < 16; ++i) hex += {kDigits[at[i] >> 4], kDigits[at[i] & 15]};
    return hex + (key.size > 16 ? "..." : "");
}

bool SetValue(OEMDEV& oem, const OemSettingKey& key, const std::string& value, std::string& error)
{
    BYTE* at = reinterpret_cast<BYTE*>(&oem) + key.offset;
    const SettingDomain domain = DomainOf(key);
    if (domain.kind == SettingDomain::Kind::Record) {
        error = "setting " + std::string(key.name) + " is the settings record's own bookkeeping (its header, " +
                "size, checksum or printer handle), not a setting; it cannot be given";
        return false;
    }
    const auto refuse = [&] {
        error =
            "setting " + std::string(key.name) + " takes " + AcceptedText(key, domain) + "; '" + value + "' is refused";
        return false;
    };
    if (IsInteger(key)) {
        errno = 0;
        char* end = nullptr;
        const long long number = std::strtoll(value.c_str(), &end, 10);
        int64_t low = 0, high = 0;
        IntegerRange(key, low, high);
        if (value.empty() || end == value.c_str() || *end != '\0' || errno == ERANGE || number < low || number > high ||
            !domain.Accepts(number))
            return refuse();
        const uint32_t raw = static_cast<uint32_t>(number);
        std::memcpy(at, &raw, key.size);
        return true;
    }
    if (key.kind == OemValueKind::AnsiText) {
        if (value.size() > static_cast<size_t>(key.size - 1)) return refuse();
        std::memset(at, 0, key.size);
        std::memcpy(at, value.data(), value.size());
        return true;
    }
    if (key.kind == OemValueKind::WideText) {
        const std::u16string text = wstr::FromUtf8(value);
        if (text.size() > static_cast<size_t>(key.size / 2 - 1)) return refuse();
        std::memset(at, 0, key.size);
        for (size_t i = 0; i < text.size(); ++i) {
            at[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
            at[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
        }
        return true;
    }
    return refuse();
}

bool WideEquals(const WCHAR* wide, const std::string& text)
{
    const std::u16string value(wide);
    return !value.empty() && strcasecmp(wstr::ToUtf8(value).c_str(), text.c_str()) == 0;
}

constexpr SHORT kAutomaticTray = 7;

// The media type given for the document is also the media of the tray it is fed from, as the
// sheet's media type choice stores it in both: the printer's rules judge the media by the tray's
// media set, the job header names the document's media type. A media set given by its own key
// keeps the value given.
void FollowTrayMedia(OEMDEV& oem, const std::vector<SettingAssignment>& assignments)
{
    auto given = [&](const std::string& name) { return GivesSetting(assignments, name); };
    if (!given("nMediaType")) return;
    if (oem.nDefaultSource == kAutomaticTray) {
        if (!given("PTInfoAuto.nPaperType2")) oem.PTInfoAuto.nPaperType2 = oem.nMediaType;
        return;
    }
    for (int i = 0; i < 10; ++i)
        if (oem.PTInfoEach[i].nValue == oem.nDefaultSource) {
            if (!given("PTInfoEach[" + std::to_string(i) + "].nPaperType2"))
                oem.PTInfoEach[i].nPaperType2 = oem.nMediaType;
            return;
        }
}

}  // namespace

bool ParseSettingAssignment(const std::string& text, SettingAssignment& out, std::string& error)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) {
        error = "-o needs NAME=VALUE, not '" + text + "'";
        return false;
    }
    out = {text.substr(0, equals), text.substr(equals + 1)};
    return true;
}

bool GivesSetting(const std::vector<SettingAssignment>& assignments, std::string_view key)
{
    return GivenValue(assignments, key) != nullptr;
}

const std::string* GivenValue(const std::vector<SettingAssignment>& assignments, std::string_view key)
{
    for (auto it = assignments.rbegin(); it != assignments.rend(); ++it)
        if (wstr::EqualAsciiI(it->first, key)) return &it->second;
    return nullptr;
}

bool ApplySettingAssignments(OEMDEV& oem, const std::vector<SettingAssignment>& assignments, std::string& error)
{
    for (const auto& [name, value] : assignments) {
        const OemSettingKey* key = FindKey(name);
        if (key == nullptr) {
            error = "unknown setting '" + name + "' (--list-settings lists them)";
            return false;
        }
        if (!SetValue(oem, *key, value, error)) return false;
    }
    FollowTrayMedia(oem, assignments);
    return true;
}

void PrintSettingsList(const OEMDEV& oem, std::FILE* out)
{
    const BYTE* base = reinterpret_cast<const BYTE*>(&oem);
    for (const OemSettingKey& key : Oem_SettingKeys())
        std::fprintf(out, "%-40s %-34s %s\n", key.name, TypeText(key, DomainOf(key)).c_str(),
                     ValueText(key, base + key.offset).c_str());
}

std::vector<std::pair<std::string, std::string>> SettingValues(const OEMDEV& oem)
{
    const BYTE* base = reinterpret_cast<const BYTE*>(&oem);
    std::vector<std::pair<std::string, std::string>> values;
    for (const OemSettingKey& key : Oem_SettingKeys()) values.emplace_back(key.name, ValueText(key, base + key.offset));
    return values;
}

std::string ShownValue(const std::string& key, const std::string& value)
{
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0') return value;
    const std::u16string name = Mdl_SettingDomain(key, g_modelRecord).NameOf(number);
    return name.empty() ? value : "\"" + wstr::ToUtf8(name) + "\"";
}

const PaperSizeItem* FindPaper(const std::string& text)
{
    PaperSizeItem* table = g_modelRecord != nullptr ? g_modelRecord->PaperSizeTable : nullptr;
    if (const PaperSizeItem* byKey = Mdl_FindItemByKey(table, text.c_str())) return byKey;
    for (int i = 0; table != nullptr && table[i].key[0] != '\0'; ++i)
        if (WideEquals(table[i].altName, text) || WideEquals(table[i].name, text)) return &table[i];
    return nullptr;
}

void PrintPaperList(std::FILE* out)
{
    const PaperSizeItem* table = g_modelRecord != nullptr ? g_modelRecord->PaperSizeTable : nullptr;
    bool customSize = false;
    for (int i = 0; table != nullptr && table[i].key[0] != '\0'; ++i) {
        // The custom size is no paper --paper takes: its size is the one the preferences store.
        if (table[i].id == kCustomPaperId) {
            customSize = true;
            continue;
        }
        std::fprintf(out, "%-20s %-24s %s\n", table[i].key, wstr::ToUtf8(std::u16string(table[i].altName)).c_str(),
                     wstr::ToUtf8(std::u16string(table[i].name)).c_str());
    }
    if (customSize)
        std::fprintf(out, "Custom Size: chosen in the printing preferences (--preferences), not with --paper\n");
}

bool ListSettings(const JobOptions& options, std::FILE* out, std::string& error)
{
    // The list gives the values a print of these options starts its job with.
    std::vector<BYTE> devmode;
    bool fromPreferences = false;
    if (!BuildJobDevMode(options, devmode, fromPreferences, error)) return false;
    OEMDEV oem;
    std::memcpy(&oem, devmode.data() + offsetof(DModeBlock, oem), sizeof oem);
    PrintSettingsList(oem, out);
    return true;
}

bool ListPapers(const JobOptions& options, std::FILE* out, std::string& error)
{
    if (FindModel(options.model) == nullptr) {
        error = "unknown model '" + options.model + "' (8840, 8840P, 8471, 8471P)";
        return false;
    }
    if (!LoadModelData(error)) return false;
    PrintPaperList(out);
    return true;
}

std::vector<BYTE> PageSettingsList::EscapeBytes() const
{
    std::vector<BYTE> bytes(sizeof(InterSheetList) + entries.size() * sizeof(ISPerPage));
    InterSheetList head = header;
    head.pageCount = static_cast<LONG>(entries.size());
    head.pages = nullptr;
    std::memcpy(bytes.data(), &head, sizeof head);
    if (!entries.empty()) std::memcpy(bytes.data() + sizeof head, entries.data(), entries.size() * sizeof(ISPerPage));
    return bytes;
}

namespace {

// Splits a settings line into words; a double-quoted value may hold blanks.
// The highest page a list names: pages are counted in signed 32 bits where the list is used.
constexpr unsigned long kLastPage = 0x7FFFFFFF;

// A page of a list: decimal digits naming a page from 1 to the last.
bool ReadPage(const std::string& text, unsigned long& page)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    page = std::strtoul(text.c_str(), nullptr, 10);
    return page >= 1 && page <= kLastPage;
}

// A page list as the per-page settings take it: items separated by single commas, each a page or
// a range FIRST-LAST whose first page is not above its last.
bool IsPageList(const std::string& list)
{
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t hyphen = item.find('-');
        unsigned long first = 0, last = 0;
        if (hyphen == std::string::npos) {
            if (!ReadPage(item, first)) return false;
        } else if (!ReadPage(item.substr(0, hyphen), first) || !ReadPage(item.substr(hyphen + 1), last) ||
                   first > last) {
            return false;
        }
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return !quoted;
}

void CopyWide(WCHAR* out, size_t capacity, const std::u16string& text)
{
    const size_t n = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) out[i] = text[i];
    out[n] = 0;
}

bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// The default geometry of the two tab papers: A4 and Letter tab stock with five tabs.
TabPaper DefaultTabPaper(const char* key)
{
    TabPaper tab{};
    const TabPaperSizeItem* table = g_modelRecord != nullptr ? g_modelRecord->TabPaperPaperSizeTable : nullptr;
    for (int i = 0; table != nullptr && table[i].key[0] != '\0'; ++i) {
        if (std::strcmp(table[i].key, key) != 0) continue;
        tab.nPaperSize = table[i].id;
        tab.cx = table[i].layout[0];
        tab.cy = table[i].layout[1];
        tab.ofsHorzTab = table[i].layout[2];
    }
    tab.nNumberOfTab = 5;
    tab.nSpaceAbove = 10;
    tab.nSpaceBelow = 10;
    tab.nGap = 2;
    tab.nTextPosition = 2;
    return tab;
}

bool ApplyEntrySetting(ISPerPage& entry, const std::string& name, const std::string& value, std::string& why)
{
    long number = 0;
    if (name == "tray") {
        for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row)
            if (strcasecmp(row->key, value.c_str()) == 0) {
                entry.nPaperSource = row->id;
                return true;
            }
        why = "no input tray '" + value + "'";
        return false;
    }
    if (name == "duplex") {
        if (value != "on" && value != "off") return why = "duplex takes on or off", false;
        entry.nPrintType = value == "on" ? 2 : 1;
        return true;
    }
    if (name == "sheet") {
        if (value == "page") entry.nPrintType = 3;
        else if (value == "before") entry.nPrintType = 4;
        else if (value == "after") entry.nPrintType = 0;
        else return why = "sheet takes page, before or after", false;
        return true;
    }
    if (name == "media") {
        if (value.empty()) return why = "media needs a name", false;
        CopyWide(entry.szUserMediaName, 64, wstr::FromUtf8(value));
        entry.nEntryPaperNameIndex = 1;
        return true;
    }
    if (name == "staple") {
        static constexpr std::pair<const char*, SHORT> kStaples[] = {
            {"off", 0}, {"document", 255}, {"left", 261}, {"right", 262}, {"two", 263}, {"center", 266}};
        for (const auto& [word, code] : kStaples)
            if (value == word) {
                entry.nStaple = code;
                return true;
            }
        return why = "staple takes off, document, left, right, two or center", false;
    }
    if (name == "punch") {
        if (value != "off" && value != "document") return why = "punch takes off or document", false;
        entry.nHolePunch = value == "off" ? 0 : 255;
        return true;
    }
    if (name == "end") {
        if (value != "yes" && value != "no") return why = "end takes yes or no", false;
        entry.fgStapleEnd = value == "yes" ? 1 : 0;
        return true;
    }
    if (name == "sheets") {
        if (!ParseNumber(value, 1, 20, number)) return why = "sheets takes 1 to 20", false;
        entry.nInsertSheets = static_cast<SHORT>(number);
        return true;
    }
    if (name == "tab") {
        if (!ParseNumber(value, 1, 2, number)) return why = "tab takes 1 (A4 tab paper) or 2 (Letter tab paper)", false;
        entry.fgUseTabPaper = number;
        return true;
    }
    if (name == "tabpos") {
        if (!ParseNumber(value, 0, 15, number)) return why = "tabpos takes 0 (the next tab) to 15", false;
        entry.nTabPos = number;
        return true;
    }
    if (name == "text") {
        std::string text;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                text += "\r\n";
                ++i;
            } else {
                text += value[i];
            }
        }
        const std::u16string wide = wstr::FromUtf8(text);
        if (wide.size() > 300) return why = "text holds at most 300 characters", false;
        CopyWide(entry.szTabText, 301, wide);
        return true;
    }
    why = "unknown setting '" + name + "'";
    return false;
}

}  // namespace

bool ReadPageSettingsFile(const std::string& path, PageSettingsList& out, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    out = PageSettingsList{};
    CopyWide(out.header.name, 17, u"qelprint");
    out.header.tab1 = DefaultTabPaper("A4TAB");
    out.header.tab2 = DefaultTabPaper("8half11TAB");
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const size_t hash = line.find('#');
        if (hash != std::string::npos && line.find('"') > hash) line.erase(hash);
        std::vector<std::string> words;
        if (!SplitWords(line, words)) {
            error = where + "a quoted value is not closed";
            return false;
        }
        if (words.empty()) continue;
        if (words[0].size() > 32 || !IsPageList(words[0])) {
            error = where +
                    "expected a page list such as 3 or 2,4,6-10 (pages from 1, a range's first page not above " +
                    "its last), not '" + words[0] + "'";
            return false;
        }
        ISPerPage entry{};
        CopyWide(entry.szPageNumber, 33, wstr::FromUtf8(words[0]));
        entry.nPrintType = 3;
        entry.nPaperSource = 0x7FFF;  // the document's tray
        entry.nStaple = 255;
        entry.nHolePunch = 255;
        entry.nOrient = 1;
        entry.nPositionV = 1;
        entry.nPositionH = 1;
        entry.dwSize = 12;
        entry.nInsertSheets = 1;
        CopyWide(entry.szFontName, 32, u"Arial");
        for (size_t i = 1; i < words.size(); ++i) {
            const size_t equals = words[i].find('=');
            std::string why;
            if (equals == std::string::npos) {
                error = where + "expected SETTING=VALUE, not '" + words[i] + "'";
                return false;
            }
            if (!ApplyEntrySetting(entry, words[i].substr(0, equals), words[i].substr(equals + 1), why)) {
                error = where + why;
                return false;
            }
        }
        if (out.entries.size() >= static_cast<size_t>(kMaxInterSheetPages)) {
            error = where + "more than " + std::to_string(kMaxInterSheetPages) + " entries";
            return false;
        }
        out.entries.push_back(entry);
    }
    if (out.entries.empty()) {
        error = path + ": no entries";
        return false;
    }
    return true;
}

}  // namespace qelprint
