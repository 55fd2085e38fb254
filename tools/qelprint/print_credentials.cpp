// The print command's credentials: what their fields take, the user's stored ones and the lock
// of the sandbox's user settings.
#include "print_credentials.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "auth/auth_settings.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"

namespace qelprint {
namespace {

// ---- What a field takes ----

// Character classes of the rules: letters A-Z and a-z, digits, other characters below 256, and
// characters from 256 up.
enum CharacterClass { kLetters, kDigits, kSymbols, kWide, kClasses };
constexpr LONG kLengthInChars = 101, kLengthInBytes = 102;
constexpr LONG kAllowListed = 106, kRefuseListed = 107;

// The rule of an edit field as the description data gives it.
struct FieldRule {
    bool found = false;
    LONG lengthUnit = 0;  // 101 characters, 102 ANSI bytes, any other: no length limit
    LONG minLength = 0, maxLength = 0;
    struct Block {
        LONG kind = 0;            // 106 only the listed, 107 all but the listed, other: all
        std::vector<BYTE> items;  // letters and digits one byte each, symbols two, wide ANSI pairs
    } blocks[kClasses];
    LONG lengthText = 0;  // "MessageStr" slot of the field's length message; 0 none
};

std::u16string DataPath() { return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD"; }

// Reads the rule of the entry `name`: a range record, four blocks of characters, then the checks.
FieldRule ReadFieldRule(XpdFile* file, const char* name)
{
    FieldRule rule;
    const DWORD entry = file ? Xpd_FindEntry(file, name) : 0;
    if (!entry) return rule;
    DWORD at = entry + kXpdRangeOffset;
    LONG head[12] = {};
    if (Xpd_Read(file, head, sizeof head, at) != sizeof head) return rule;
    rule.lengthUnit = head[6];
    rule.minLength = head[7];
    rule.maxLength = head[8];
    at += sizeof head;
    for (int b = 0; b < kClasses; ++b) {
        LONG kindAndCount[2] = {};
        if (Xpd_Read(file, kindAndCount, sizeof kindAndCount, at) != sizeof kindAndCount) return rule;
        at += sizeof kindAndCount;
        const DWORD count = static_cast<DWORD>(kindAndCount[1]);
        const DWORD bytes = b == kSymbols ? count * 2 : count;
        if (count > 4096) return rule;
        rule.blocks[b].kind = kindAndCount[0];
        rule.blocks[b].items.resize(bytes);
        if (bytes && Xpd_Read(file, rule.blocks[b].items.data(), bytes, at) != bytes) return rule;
        at += bytes;
    }
    LONG tail[10] = {};
    if (Xpd_Read(file, tail, sizeof tail, at) == sizeof tail) rule.lengthText = tail[7];
    rule.found = true;
    return rule;
}

// The text of "MessageStr" slot `slot`, without the line break the data ends it with.
std::string MessageText(XpdFile* file, LONG slot)
{
    char key[16];
    std::snprintf(key, sizeof key, "MSG%04d", static_cast<int>(slot));
    std::string text;
    Xpd_VisitTextItems(file, "MessageStr", [&](const char* itemKey, const XpdTextItem& item) {
        if (!Xpd_NameEquals(itemKey, key)) return true;
        WCHAR wide[kXpdStringCapacity] = {};
        if (Xpd_ReadWString(file, item.text, wide, kXpdStringCapacity)) text = wstr::ToUtf8(wide);
        return false;
    });
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\\n") == 0) text.resize(text.size() - 2);
    return text;
}

CharacterClass ClassOf(char16_t unit)
{
    if (unit >= 256) return kWide;
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')) return kLetters;
    if (unit >= u'0' && unit <= u'9') return kDigits;
    return kSymbols;
}

// The character's two bytes in the ANSI code page (the second 0 for a single byte) and their count.
std::pair<std::array<BYTE, 2>, int> AnsiOf(char16_t unit)
{
    char bytes[4] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, &unit, 1, bytes, sizeof bytes, nullptr, nullptr);
    return {{static_cast<BYTE>(bytes[0]), length > 1 ? static_cast<BYTE>(bytes[1]) : BYTE{0}}, length > 1 ? 2 : 1};
}

bool Listed(const FieldRule::Block& block, CharacterClass cls, char16_t unit)
{
    const std::vector<BYTE>& items = block.items;
    switch (cls) {
    case kLetters:
    case kDigits: return std::find(items.begin(), items.end(), static_cast<BYTE>(unit)) != items.end();
    case kSymbols:
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if ((items[i] | (items[i + 1] << 8)) == unit) return true;
        return false;
    default: {
        const auto ansi = AnsiOf(unit).first;
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i] == ansi[0] && items[i + 1] == ansi[1]) return true;
        return false;
    }
    }
}

bool Takes(const FieldRule& rule, char16_t unit)
{
    const CharacterClass cls = ClassOf(unit);
    const FieldRule::Block& block = rule.blocks[cls];
    if (block.kind == kAllowListed) return Listed(block, cls, unit);
    if (block.kind == kRefuseListed) return !Listed(block, cls, unit);
    return true;
}

// The length of a text as its rule counts it: characters, or bytes of the ANSI code page.
int LengthOf(const FieldRule& rule, const std::u16string& text)
{
    if (rule.lengthUnit != kLengthInBytes) return static_cast<int>(text.size());
    int bytes = 0;
    for (char16_t unit : text) {
        const auto [ansi, length] = unit >= 256 ? AnsiOf(unit) : std::pair{std::array<BYTE, 2>{}, 1};
        bytes += length == 2 && IsDBCSLeadByte(ansi[0]) ? 2 : 1;
    }
    return bytes;
}

// The listed characters of a block, quoted: "'-', '_'".
std::string ListedText(const FieldRule::Block& block, CharacterClass cls)
{
    std::string text;
    const size_t step = cls == kSymbols || cls == kWide ? 2 : 1;
    for (size_t i = 0; i + step <= block.items.size(); i += step) {
        std::u16string unit;
        if (cls == kSymbols) unit = char16_t(block.items[i] | (block.items[i + 1] << 8));
        else if (cls == kWide) continue;  // ANSI pairs: named as a whole below
        else unit = char16_t(block.items[i]);
        text += (text.empty() ? "" : ", ") + std::string("'") + wstr::ToUtf8(unit) + "'";
    }
    return text;
}

// What a field takes, as a person reads it: "1 to 8 characters, digits 0-9 only".
std::string TakesText(const FieldRule& rule)
{
    std::string length;
    const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
    const std::string unit =
        rule.lengthUnit == kLengthInBytes ? " bytes (a double-byte character counts as two)" : " characters";
    if (rule.lengthUnit == kLengthInChars || rule.lengthUnit == kLengthInBytes)
        length = (minimum > 0 ? std::to_string(minimum) + " to " : "up to ") + std::to_string(rule.maxLength) + unit;
    static constexpr const char* kNames[kClasses] = {"letters A-Z and a-z", "digits 0-9", "symbols",
                                                     "characters beyond Latin-1"};
    std::vector<std::string> taken, refused;
    bool allTaken = true;
    for (int b = 0; b < kClasses; ++b) {
        const FieldRule::Block& block = rule.blocks[b];
        const auto cls = static_cast<CharacterClass>(b);
        if (block.kind == kAllowListed && block.items.empty()) {
            allTaken = false;
        } else if (block.kind == kAllowListed) {
            allTaken = false;
            taken.push_back(cls == kWide ? "some " + std::string(kNames[b])
                                         : "the " + std::string(kNames[b]) + " " + ListedText(block, cls));
        } else if (block.kind == kRefuseListed && !block.items.empty()) {
            taken.push_back(kNames[b]);
            if (cls != kWide) refused.push_back(ListedText(block, cls));
        } else {
            taken.push_back(kNames[b]);
        }
    }
    std::string characters;
    if (allTaken) {
        characters = refused.empty() ? "any character" : "any character but " + refused.front();
        for (size_t i = 1; i < refused.size(); ++i) characters += ", " + refused[i];
    } else if (taken.size() == 1) {
        characters = taken.front() + " only";
    } else {
        for (size_t i = 0; i < taken.size(); ++i)
            characters += (i == 0 ? "" : i + 1 == taken.size() ? " and " : ", ") + taken[i];
        characters = "only " + characters;
    }
    return length.empty() ? characters : length + ", " + characters;
}

// One credential value and the field it is entered in.
struct CredentialField {
    const char* rule;  // the field's rule in the description data
    const JobOptions::Credential JobOptions::*credential;
    bool password;
    const char* option;
    const char* what;
};
constexpr CredentialField kCredentialFields[] = {
    {"SecurePrintId", &JobOptions::securePrint, false, "--secure-print", "secure-print ID"},
    {"SecPassword", &JobOptions::securePrint, true, "--secure-print", "secure-print password"},
    {"DepartmentName", &JobOptions::department, false, "--department", "department"},
    {"DepartmentPassword", &JobOptions::department, true, "--department", "department password"},
    {"RecipientUserName", &JobOptions::user, false, "--user", "user name"},
    {"RecipientPassword", &JobOptions::user, true, "--user", "user password"},
};

// ---- The stored credentials ----

struct StoredPlace {
    const char16_t* subKey;
    const char16_t* name;
};
constexpr StoredPlace kStoredCredentialPlaces[] = {
    {u"\\Authentication", u"UserType"},
    {u"\\Authentication", u"UserName"},
    {u"\\Authentication", u"UserPass"},
    {u"\\Authentication", u"UserServerSetting"},
    {u"\\AccountTrack", u"DepartmentName"},
    {u"\\AccountTrack", u"DepartmentPass"},
    {u"\\SecurePrint", u"ID"},
    {u"\\SecurePrint", u"Pass"},
};

}  // namespace

std::string CredentialFault(const JobOptions& options)
{
    const bool any = options.securePrint.given || options.department.given || options.user.given;
    if (!any) return "";
    // The printer takes no job counted under a department or a registered user without a
    // password, whatever the password's field would take.
    struct Needed {
        const JobOptions::Credential& credential;
        const char* option;
        const char* what;
    };
    for (const Needed& needed :
         {Needed{options.department, "--department", "department"}, Needed{options.user, "--user", "registered user"}})
        if (needed.credential.given && needed.credential.password.empty())
            return std::string("the password line for ") + needed.option + " " + needed.credential.name +
                   " is empty: the printer takes no " + needed.what + " without its password";
    XpdFile* file = Xpd_Open(DataPath().c_str(), 0);
    std::string fault;
    for (const CredentialField& field : kCredentialFields) {
        const JobOptions::Credential& credential = options.*field.credential;
        if (!credential.given || !fault.empty()) continue;
        const FieldRule rule = ReadFieldRule(file, field.rule);
        if (!rule.found) continue;
        std::u16string text = wstr::FromUtf8(field.password ? credential.password : credential.name);
        std::string refusedCharacters;
        bool refused = false;
        for (char16_t unit : text) {
            if (Takes(rule, unit)) continue;
            refused = true;
            const std::string shown = "'" + wstr::ToUtf8(std::u16string(1, unit)) + "'";
            if (refusedCharacters.find(shown) == std::string::npos)
                refusedCharacters += (refusedCharacters.empty() ? "" : ", ") + shown;
        }
        const int length = LengthOf(rule, text);
        const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
        const bool counted = rule.lengthUnit == kLengthInChars || rule.lengthUnit == kLengthInBytes;
        const bool badLength = counted && (length < minimum || length > rule.maxLength);
        std::fill(text.begin(), text.end(), u'\0');
        if (!refused && !badLength) continue;
        // A password is named by its option, never shown.
        const std::string subject =
            field.password ? std::string("the password for ") + field.option + " " + credential.name
                           : "the " + std::string(field.what) + " '" + credential.name + "' of " + field.option;
        std::string why;
        if (refused)
            why = field.password ? "it has characters its field does not take"
                                 : "it has characters its field does not take (" + refusedCharacters + ")";
        else if (why = MessageText(file, rule.lengthText); why.empty()) why = "it is too long or too short";
        if (why.back() != '.') why += '.';
        fault = subject + " cannot be entered: " + why + " The " + field.what + " field takes " + TakesText(rule);
    }
    Xpd_Close(file);
    return fault;
}

StoredCredentials::~StoredCredentials()
{
    for (StoredValue& value : values) std::fill(value.data.begin(), value.data.end(), BYTE{0});
}

void ReadStoredCredentials(const JobOptions& options, StoredCredentials& stored)
{
    stored.printerKey.clear();
    stored.values.clear();
    const ModelVariant* model = FindModel(options.model);
    if (!model) return;
    std::u16string name = PrinterName(*model);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return;
    WCHAR path[260] = {};
    if (Auth_FormatPrinterKeyPath(printer, path)) stored.printerKey = path;
    ClosePrinter(printer);
    if (stored.printerKey.empty()) return;
    for (const StoredPlace& place : kStoredCredentialPlaces) {
        HKEY key = nullptr;
        StoredValue value;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (stored.printerKey + place.subKey).c_str(), 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
            value = ReadStoredValue(key, place.name);
            RegCloseKey(key);
        }
        stored.values.push_back(std::move(value));
    }
}

void PutBackStoredCredentials(const StoredCredentials& stored)
{
    if (stored.printerKey.empty()) return;
    for (size_t i = 0; i < stored.values.size() && i < std::size(kStoredCredentialPlaces); ++i) {
        const StoredPlace& place = kStoredCredentialPlaces[i];
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (stored.printerKey + place.subKey).c_str(), 0, KEY_WRITE, &key) !=
            ERROR_SUCCESS)
            continue;
        WriteStoredValue(key, place.name, stored.values[i]);
        RegCloseKey(key);
    }
}

UserSettingsLock::UserSettingsLock()
{
    const std::string root = platform::SandboxRoot();
    if (root.empty()) return;
    const std::string path = (std::filesystem::path(root) / "user-settings.lock").string();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0)
        if (errno != EINTR) {
            close(fd_);
            fd_ = -1;
            return;
        }
}

void UserSettingsLock::Release()
{
    if (fd_ < 0) return;
    close(fd_);  // drops the lock
    fd_ = -1;
}

}  // namespace qelprint
