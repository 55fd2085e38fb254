// Settings by name, papers by what users type, and the description data's messages.
#include "print_settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "devmode_block.h"
#include "model/setting_check.h"
#include "model/setting_domains.h"
#include "oemdev_checksum.h"
#include "oemdev_table.h"
#include "print_credentials.h"
#include "print_setup.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"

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

// A password in its stored form, or its length: no list, message or note shows it.
bool IsSecret(const OemSettingKey& key)
{
    const std::string_view name = key.name;
    return key.IsPassword() || name.ends_with("PassLen");
}

// The setting a field is set from when the job prints, so that a value given to the field itself
// reaches nothing: the header and footer's start number follows the numbering's on models that
// print the numbering as their header and footer. Empty for every other field.
std::string FollowedSetting(const OemSettingKey& key)
{
    const bool numberingIsHeaderFooter =
        g_modelRecord && g_modelRecord->HeaderFooterNumberIsHeaderFooter && g_modelRecord->ZQPJLVer != 1;
    if (numberingIsHeaderFooter && std::string_view(key.name) == "dwHFE_StartNumber") return "nNumberingStartNum";
    return {};
}

// The setting's type as the list shows it: its range (within `domain`, the setting's own), its
// choices' ids with their names, its text's length, or what the field of a box setting takes.
std::string TypeText(const OemSettingKey& key, const SettingDomain& domain)
{
    if (domain.kind == SettingDomain::Kind::Record) return "the record's own bookkeeping, not settable";
    if (const std::string credential = CredentialSettingText(key.name); !credential.empty())
        return credential + "; not settable with -o";
    if (const std::string takes = BoxFieldTakes(key.name); !takes.empty()) return "text of " + takes;
    if (const std::string followed = FollowedSetting(key); !followed.empty())
        return "set from " + followed + "; not settable with -o";
    if (key.IsNumber()) {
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

std::string ValueText(const OemSettingKey& key, const BYTE* at)
{
    if (key.IsNumber()) return std::to_string(Oem_ReadNumber(key, at));
    if (key.kind == OemValueKind::AnsiText) {
        // The field holds the system's ANSI code page, as the sheets read it; the list is UTF-8.
        const auto text = reinterpret_cast<const char*>(at);
        const int bytes = static_cast<int>(strnlen(text, key.size));
        std::u16string wide(static_cast<size_t>(bytes), u'\0');
        const int units = bytes ? MultiByteToWideChar(CP_ACP, 0, text, bytes, wide.data(), bytes) : 0;
        wide.resize(static_cast<size_t>(std::max(units, 0)));
        return "\"" + wstr::ToUtf8(wide) + "\"";
    }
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
    // Credentials are entered in their dialogs from their own options, which check them and keep
    // the passwords out of sight; the value given is not repeated.
    if (const std::string credential = CredentialSettingText(key.name); !credential.empty()) {
        error = "setting " + std::string(key.name) + " is " + credential +
                " and the password on a line of standard input; it cannot be given with -o";
        return false;
    }
    if (IsSecret(key)) {
        error = "setting " + std::string(key.name) + " holds a password in its stored form; it cannot be given";
        return false;
    }
    // The box a job is saved in is entered in its dialog's fields, whose rules it passes; an empty
    // value names no box.
    if (const std::string fault = value.empty() ? "" : BoxFieldFault(key.name, value); !fault.empty()) {
        error = fault;
        return false;
    }
    if (const std::string followed = FollowedSetting(key); !followed.empty()) {
        error = "setting " + std::string(key.name) + " is set from " + followed + " when the job prints; give -o " +
                followed + "=N (with -o bNumbering=1) for the start number";
        return false;
    }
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
    if (key.IsNumber()) {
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

// A paper's name as a person may type it: letter case and blanks do not count ("12x18" is
// "12 x 18").
std::string PaperNameKey(std::string_view name)
{
    std::string key;
    for (char c : name)
        if (c != ' ' && c != '\t') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Whether what a person typed (`typed`, as PaperNameKey gives it) names the paper `name`: the
// name itself, or a full name without the size it ends with in brackets ("Envelope DL" for
// "Envelope DL (110 x 220 mm)").
bool NamesPaperKeyed(const WCHAR* name, const std::string& typed)
{
    const std::string value = wstr::ToUtf8(std::u16string(name));
    if (value.empty()) return false;
    if (PaperNameKey(value) == typed) return true;
    const size_t bracket = value.rfind(" (");
    return bracket != std::string::npos && value.back() == ')' &&
           PaperNameKey(std::string_view(value).substr(0, bracket)) == typed;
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

// The resolution fields given go together: the model's resolution that holds every one given sets
// all four, so that the job header and the page stream print at one resolution of the model.
bool FollowResolution(OEMDEV& oem, const std::vector<SettingAssignment>& assignments, std::string& error)
{
    const std::pair<const char*, std::optional<long long> ResolutionValues::*> fields[] = {
        {"byResolution", &ResolutionValues::id},
        {"nResoH", &ResolutionValues::horizontal},
        {"nResoV", &ResolutionValues::vertical},
        {"nResoHV", &ResolutionValues::combined},
    };
    const ResolutionValues record = Mdl_RecordResolution(oem);
    ResolutionValues given;
    std::string givenText;
    for (const auto& [key, member] : fields) {
        if (!GivesSetting(assignments, key)) continue;
        given.*member = record.*member;
        givenText += (givenText.empty() ? "-o " : " -o ") + std::string(key) + "=" + std::to_string(*(record.*member));
    }
    if (givenText.empty() || !g_modelRecord || !g_modelRecord->ResolutionTable) return true;
    if (const ResolutionItem* item = Mdl_MatchResolution(g_modelRecord, given)) {
        Mdl_SetResolution(oem, *item);
        return true;
    }
    std::string resolutions;
    for (const ResolutionItem* item = g_modelRecord->ResolutionTable; item->key[0]; ++item) {
        OEMDEV named{};
        Mdl_SetResolution(named, *item);
        resolutions += std::string(resolutions.empty() ? "" : "; ") +
                       "byResolution=" + std::to_string(named.byResolution) +
                       " nResoH=" + std::to_string(named.nResoH) + " nResoV=" + std::to_string(named.nResoV) +
                       " nResoHV=" + std::to_string(named.nResoHV) + " (" +
                       ShownValue("byResolution", std::to_string(named.byResolution)) + ")";
    }
    error = givenText + " name no resolution of the printer; its resolutions are " + resolutions;
    return false;
}

// The custom size given in one unit makes that unit the job's, and its other unit's fields follow
// it, as the Custom Size dialog stores an entry: the unit shown and the size in both units. A unit
// field given that names the other unit, or sizes given in both units without the unit field, are
// refused naming the unit field.
bool FollowCustomSizeUnit(OEMDEV& oem, const std::vector<SettingAssignment>& assignments, std::string& error)
{
    struct CustomSize {
        const char* unitKey;
        const char* metricKey;  // "sizInUserDefPaperMM", its ".cx" and ".cy" the fields
        const char* inchKey;
        BYTE OEMDEV::*unit;
        SizeI16 OEMDEV::*metric;
        SizeI32 OEMDEV::*inch;
    };
    static constexpr CustomSize kSizes[] = {
        {"byUnitInUserDefPaper", "sizInUserDefPaperMM", "sizInUserDefPaperIN", &OEMDEV::byUnitInUserDefPaper,
         &OEMDEV::sizInUserDefPaperMM, &OEMDEV::sizInUserDefPaperIN},
        {"byUnitOutUserDefPaper", "sizOutUserDefPaperMM", "sizOutUserDefPaperIN", &OEMDEV::byUnitOutUserDefPaper,
         &OEMDEV::sizOutUserDefPaperMM, &OEMDEV::sizOutUserDefPaperIN},
    };
    const LONG unitsPerInch = Mdl_InchFieldUnits(g_modelRecord);
    for (const CustomSize& size : kSizes) {
        // The "-o" that gives a size of one unit, for the message; empty when none does.
        auto givenOf = [&](const char* key) {
            std::string text;
            for (const char* axis : {".cx", ".cy"})
                if (const std::string* value = GivenValue(assignments, std::string(key) + axis))
                    text += (text.empty() ? "-o " : " -o ") + std::string(key) + axis + "=" + *value;
            return text;
        };
        const std::string metricGiven = givenOf(size.metricKey), inchGiven = givenOf(size.inchKey);
        if (metricGiven.empty() && inchGiven.empty()) continue;
        const std::string* unitGiven = GivenValue(assignments, size.unitKey);
        if (!metricGiven.empty() && !inchGiven.empty()) {
            if (unitGiven) continue;  // both sizes and the unit they are shown in, as given
            error = metricGiven + " " + inchGiven + " give the custom size in millimetres and in inches; give " +
                    size.unitKey + "=0 (millimetres) or " + size.unitKey + "=1 (inches) to say which the job uses";
            return false;
        }
        const bool inches = !inchGiven.empty();
        if (unitGiven && (oem.*size.unit != 0) != inches) {
            error = "-o " + std::string(size.unitKey) + "=" + *unitGiven + " names " +
                    (inches ? "millimetres" : "inches") + ", but " + (inches ? inchGiven : metricGiven) +
                    " gives the custom size in " + (inches ? "inches" : "millimetres");
            return false;
        }
        oem.*size.unit = inches ? 1 : 0;
        SizeI16 metric = oem.*size.metric;
        SizeI32 inch = oem.*size.inch;
        for (const bool width : {true, false}) {
            const std::string axis = width ? ".cx" : ".cy";
            SHORT& metricValue = width ? metric.cx : metric.cy;
            LONG& inchValue = width ? inch.cx : inch.cy;
            if (inches && GivesSetting(assignments, std::string(size.inchKey) + axis)) {
                metricValue = static_cast<SHORT>(Mdl_MetricFromInch(inchValue, unitsPerInch));
            } else if (!inches && GivesSetting(assignments, std::string(size.metricKey) + axis)) {
                // Within the inch field's range, as the dialog keeps it.
                const SettingDomain domain = Mdl_SettingDomain(std::string(size.inchKey) + axis, g_modelRecord);
                inchValue = Mdl_InchFromMetric(metricValue, unitsPerInch);
                if (domain.kind == SettingDomain::Kind::Range)
                    inchValue = std::clamp<LONG>(inchValue, domain.low, domain.high);
            }
        }
        oem.*size.metric = metric;
        oem.*size.inch = inch;
    }
    return true;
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
    if (!FollowResolution(oem, assignments, error)) return false;
    if (!FollowCustomSizeUnit(oem, assignments, error)) return false;
    FollowTrayMedia(oem, assignments);
    return true;
}

void RepairStoredSettings(std::vector<BYTE>& devmode, const std::string& where)
{
    std::string error;
    if (devmode.size() != kDevModeWithExtraSize || !LoadModelData(error)) return;
    DModeBlock block{};
    std::memcpy(&block, devmode.data(), devmode.size());
    const OEMDEV& defaults = Mdl_DefaultOEMDev();
    const OEMDEV stored = block.oem;
    std::vector<SettingRepair> repairs = Mdl_RepairRecord(block.oem, defaults, g_modelRecord);
    // A box field holding what its dialog's rule refuses (a text cut to its field included) is put
    // back to its default, as a value the field takes.
    auto* record = reinterpret_cast<BYTE*>(&block.oem);
    for (const OemSettingKey& key : Oem_SettingKeys()) {
        if (key.kind != OemValueKind::WideText) continue;
        const std::string value = ValueText(key, record + key.offset);
        const std::string text = value.substr(1, value.size() - 2);  // without its quotes
        if (text.empty() || BoxFieldFault(key.name, text).empty()) continue;
        std::memcpy(record + key.offset, reinterpret_cast<const BYTE*>(&defaults) + key.offset, key.size);
        const std::string now = ValueText(key, record + key.offset);
        const auto repaired = std::find_if(repairs.begin(), repairs.end(),
                                           [&](const SettingRepair& repair) { return repair.key == key.name; });
        if (repaired != repairs.end()) repaired->now = now;
        else repairs.push_back({key.name, ValueText(key, reinterpret_cast<const BYTE*>(&stored) + key.offset), now});
    }
    for (const SettingRepair& repair : repairs)
        std::fprintf(stderr,
                     "qelprint: %s hold %s=%s, which the printer does not take; %s=%s%s, the setting's default, is "
                     "used in its place\n",
                     where.c_str(), repair.key.c_str(), repair.was.c_str(), repair.key.c_str(), repair.now.c_str(),
                     NamedChoice(repair.key, repair.now).c_str());
    if (repairs.empty()) return;
    Oem_StoreChecksum(block.oem);
    Dm_UpdateCmnDModeArea(&block.devmode, &block.oem, nullptr, nullptr, block.devmode.dmDeviceName);
    std::memcpy(devmode.data(), &block, devmode.size());
}

size_t TextSettingLimit(std::string_view key)
{
    const OemSettingKey* found = FindKey(std::string(key));
    if (!found) return 0;
    if (found->kind == OemValueKind::AnsiText) return found->size - 1;
    if (found->kind == OemValueKind::WideText) return found->size / 2 - 1;
    return 0;
}

void PrintSettingsList(const OEMDEV& oem, std::FILE* out)
{
    const BYTE* base = reinterpret_cast<const BYTE*>(&oem);
    for (const OemSettingKey& key : Oem_SettingKeys())
        if (!IsSecret(key))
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

std::string NamedChoice(const std::string& key, const std::string& value)
{
    const std::string shown = ShownValue(key, value);
    return shown == value ? "" : " (" + shown + ")";
}

std::string ShownValue(const std::string& key, const std::string& value)
{
    char* end = nullptr;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0') return value;
    const std::u16string name = Mdl_SettingDomain(key, g_modelRecord).NameOf(number);
    return name.empty() ? value : "\"" + wstr::ToUtf8(name) + "\"";
}

std::string MessageText(XpdFile* file, LONG slot, const char* table)
{
    char key[16];
    std::snprintf(key, sizeof key, "MSG%04d", static_cast<int>(slot));
    std::string text;
    Xpd_VisitTextItems(file, table, [&](const char* itemKey, const XpdTextItem& item) {
        if (!Xpd_NameEquals(itemKey, key)) return true;
        WCHAR wide[kXpdStringCapacity] = {};
        if (Xpd_ReadWString(file, item.text, wide, kXpdStringCapacity)) text = wstr::ToUtf8(wide);
        return false;
    });
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\n") == 0) text.resize(text.size() - 2);
    return text;
}

const PaperSizeItem* FindPaper(const std::string& text)
{
    PaperSizeItem* table = g_modelRecord != nullptr ? g_modelRecord->PaperSizeTable : nullptr;
    if (const PaperSizeItem* byKey = Mdl_FindItemByKey(table, text.c_str())) return byKey;
    const std::string typed = PaperNameKey(text);
    for (int i = 0; table != nullptr && table[i].key[0] != '\0'; ++i)
        if (NamesPaperKeyed(table[i].altName, typed) || NamesPaperKeyed(table[i].name, typed)) return &table[i];
    return nullptr;
}

bool NamesPaper(const std::u16string& name, const std::string& typed)
{
    return NamesPaperKeyed(name.c_str(), PaperNameKey(typed));
}

void PrintPaperList(std::FILE* out, const std::vector<RegisteredPaper>& registered)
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
    // A registered paper is given to --paper by its name (its key column holds it without blanks).
    for (const RegisteredPaper& paper : registered) {
        const std::string name = wstr::ToUtf8(paper.name);
        std::string key = name;
        std::erase(key, ' ');
        char size[64];
        std::snprintf(size, sizeof size, "%ld.%ld x %ld.%ld mm", static_cast<long>(paper.size[0] / 10),
                      static_cast<long>(paper.size[0] % 10), static_cast<long>(paper.size[1] / 10),
                      static_cast<long>(paper.size[1] % 10));
        std::fprintf(out, "%-20s %-24s %s (%s), registered for the printer\n", key.c_str(), name.c_str(), name.c_str(),
                     size);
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
    PrintPaperList(out, RegisteredPapers(options.model));
    return true;
}

}  // namespace qelprint
