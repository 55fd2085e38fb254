// The print command's credentials: what their fields take and how the printer takes them.
#include "print_credentials.h"

#include <algorithm>
#include <vector>

#include "devmode_block.h"
#include "model.h"
#include "print_settings.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_edit_rule.h"
#include "xpd/xpd_file.h"

namespace qelprint {
namespace {

// ---- What a field takes ----

// The rule of an edit field as the description data gives it, its item lists freed with it.
struct FieldRule {
    EditRule rule{};
    bool found = false;  // the entry is there and was read whole
    FieldRule(XpdFile* file, const char* name)
    {
        found = Xpd_ReadEditRule(file, file ? Xpd_FindEntry(file, name) : 0, &rule);
    }
    ~FieldRule() { Xpd_FreeEditRuleItems(&rule); }
    FieldRule(const FieldRule&) = delete;
    FieldRule& operator=(const FieldRule&) = delete;
};

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The listed characters of a block, quoted: "'-', '_'". The pairs of characters from 256 up are
// named as a whole by the caller.
std::string ListedText(const EditRuleBlock& block, EditRuleClass cls)
{
    std::string text;
    if (cls == kEditWide) return text;
    for (DWORD i = 0; i < block.count; ++i) {
        const char16_t unit = cls == kEditSymbols ? char16_t(block.items[2 * i] | (block.items[2 * i + 1] << 8))
                                                  : char16_t(block.items[i]);
        text += (text.empty() ? "" : ", ") + std::string("'") + wstr::ToUtf8(std::u16string(1, unit)) + "'";
    }
    return text;
}

// What a field takes, as a person reads it: "1 to 8 characters, digits 0-9 only".
std::string TakesText(const EditRule& rule)
{
    std::string length;
    const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
    const std::string unit = rule.lengthUnit == kLengthInBytes ? " bytes (a double-byte character counts as two)"
                             : rule.lengthUnit == kLengthInUtf8Bytes
                                 ? " bytes (an accented letter counts as two, a character of other scripts as three "
                                   "or four)"
                                 : " characters";
    if (EditRule_CountsLength(rule))
        length = (minimum > 0 ? std::to_string(minimum) + " to " : "up to ") + std::to_string(rule.maxLength) + unit;
    static constexpr const char* kNames[kEditRuleClasses] = {"letters A-Z and a-z", "digits 0-9", "symbols",
                                                             "characters beyond Latin-1"};
    std::vector<std::string> taken, refused;
    bool allTaken = true;
    for (int b = 0; b < kEditRuleClasses; ++b) {
        const EditRuleBlock& block = rule.blocks[b];
        const auto cls = static_cast<EditRuleClass>(b);
        if (block.kind == kBlockAllow && block.count == 0) {
            allTaken = false;
        } else if (block.kind == kBlockAllow) {
            allTaken = false;
            taken.push_back(cls == kEditWide ? "some " + std::string(kNames[b])
                                             : "the " + std::string(kNames[b]) + " " + ListedText(block, cls));
        } else if (block.kind == kBlockDeny && block.count != 0) {
            taken.push_back(kNames[b]);
            if (cls != kEditWide) refused.push_back(ListedText(block, cls));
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
        characters = "only " + Listed(taken);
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

// Why `value` cannot be entered in the field of the data's rule `ruleName`: "" when it can (or the
// data has no such rule). `subject` names the value; a secret's characters and length are never
// shown. One manner for every field: what is wrong with the value, then what the field takes.
std::string FieldFault(XpdFile* file, const char* ruleName, const std::string& value, const std::string& subject,
                       const char* what, bool secret)
{
    const FieldRule read(file, ruleName);
    if (!read.found) return "";
    const EditRule& rule = read.rule;
    std::u16string text = wstr::FromUtf8(value);
    const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
    const bool passes = EditRule_Passes(rule, text, minimum, rule.maxLength);
    const int length = EditRule_TextLength(rule, text);
    std::string refusedCharacters;
    for (char16_t unit : text) {
        if (EditRule_Takes(rule, unit)) continue;
        const std::string shown = "'" + wstr::ToUtf8(std::u16string(1, unit)) + "'";
        if (refusedCharacters.find(shown) == std::string::npos)
            refusedCharacters += (refusedCharacters.empty() ? "" : ", ") + shown;
    }
    const bool empty = text.empty();
    std::fill(text.begin(), text.end(), u'\0');
    if (passes) return "";
    std::string why;
    if (!refusedCharacters.empty()) {
        why = "it has characters its field does not take";
        if (!secret) why += " (" + refusedCharacters + ")";
    } else if (empty) {
        why = "it is empty";
    } else {
        why = length > rule.maxLength ? "it is too long" : "it is too short";
        if (!secret)
            why += " (" + std::to_string(length) + (rule.lengthUnit == kLengthInChars ? " character" : " byte") +
                   (length == 1 ? ")" : "s)");
    }
    return subject + " cannot be entered: " + why + ". The " + what + " field takes " + TakesText(rule);
}

// The box a job is saved in, given with "-o", is entered in the User Setting dialog's fields as
// the credentials are in theirs.
struct BoxField {
    const char* rule;
    const char* setting;
    const char* what;
};
constexpr BoxField kBoxFields[] = {
    {"BoxNum", "szBoxNumber", "box number"},
    {"BoxFileName", "szBoxFileName", "box file name"},
};

// The row of `rows` for the record's field `setting` (letter case ignored); null when none is.
template <typename Row, size_t N>
const Row* FindBySetting(const Row (&rows)[N], std::string_view setting)
{
    for (const Row& row : rows)
        if (wstr::EqualAsciiI(row.setting, setting)) return &row;
    return nullptr;
}

// The fields of the record that hold a credential, its password in its stored form or that
// password's length: each is entered in the printing preferences' dialogs, from its option.
struct CredentialSetting {
    const char* setting;
    const char* what;
    const char* option;
};
constexpr CredentialSetting kCredentialSettings[] = {
    {"szSecurePrintId", "the secure-print ID", "--secure-print ID"},
    {"abSecurePrintPass", "the secure-print password in its stored form", "--secure-print ID"},
    {"nSecurePrintPassLen", "the length of the secure-print password", "--secure-print ID"},
    {"szDepartmentName", "the department of Account Track", "--department NAME"},
    {"abDepartmentPass", "the department's password in its stored form", "--department NAME"},
    {"nDepartmentPassLen", "the length of the department's password", "--department NAME"},
    {"bNamedUser", "the choice of a registered user", "--user NAME"},
    {"szUserName", "the registered user of User Authentication", "--user NAME"},
    {"abUserPass", "the registered user's password in its stored form", "--user NAME"},
    {"nUserPassLen", "the length of the registered user's password", "--user NAME"},
};

// The credentials given that the printer takes only with a password, whose password line was
// empty, in the order given; empty when there are none.
std::string EmptyPasswordsText(const JobOptions& options)
{
    struct Needed {
        const JobOptions::Credential* credential;
        const char* option;
        const char* what;
    };
    std::vector<Needed> empty;
    for (const Needed& needed : {Needed{&options.department, "--department", "department"},
                                 Needed{&options.user, "--user", "registered user"}})
        if (needed.credential->given && needed.credential->withPassword && needed.credential->password.empty())
            empty.push_back(needed);
    if (empty.empty()) return "";
    std::sort(empty.begin(), empty.end(),
              [](const Needed& a, const Needed& b) { return a.credential->order < b.credential->order; });
    std::vector<std::string> lines, whats;
    for (const Needed& needed : empty) {
        lines.push_back(std::string(needed.option) + " " + needed.credential->name);
        whats.push_back(needed.what);
    }
    return std::string(empty.size() == 1 ? "the password line for " : "the password lines for ") + Listed(lines) +
           (empty.size() == 1 ? " is" : " are") + " empty: the printer takes no " +
           (empty.size() == 1 ? whats.front() + " without its password"
                              : whats.front() + " or " + whats.back() + " without a password");
}

}  // namespace

std::string CredentialFault(const JobOptions& options)
{
    if (!options.securePrint.given && !options.department.given && !options.user.given) return "";
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    std::vector<std::string> faults;
    for (const CredentialField& field : kCredentialFields) {
        const JobOptions::Credential& credential = options.*field.credential;
        if (!credential.given || (field.password && !credential.withPassword)) continue;
        // An empty password of a department or a registered user is told after the faults of the
        // names, as one the printer never takes, whatever its field would.
        if (field.password && credential.password.empty() && field.credential != &JobOptions::securePrint) continue;
        // A password is named by its option, never shown.
        const std::string subject =
            field.password ? std::string("the password for ") + field.option + " " + credential.name
                           : "the " + std::string(field.what) + " '" + credential.name + "' of " + field.option;
        std::string fault = FieldFault(file, field.rule, field.password ? credential.password : credential.name,
                                       subject, field.what, field.password);
        if (!fault.empty()) faults.push_back(std::move(fault));
    }
    Xpd_Close(file);
    if (std::string empty = EmptyPasswordsText(options); !empty.empty()) faults.push_back(std::move(empty));
    std::string text;
    for (const std::string& fault : faults) text += (text.empty() ? "" : "; ") + fault;
    return text;
}

std::string BoxFieldFault(std::string_view setting, const std::string& value)
{
    const BoxField* field = FindBySetting(kBoxFields, setting);
    if (!field) return "";
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    const std::string subject = "the " + std::string(field->what) + " '" + value + "' of -o " + field->setting;
    std::string fault = FieldFault(file, field->rule, value, subject, field->what, false);
    Xpd_Close(file);
    return fault;
}

std::string BoxFieldTakes(std::string_view setting)
{
    const BoxField* field = FindBySetting(kBoxFields, setting);
    if (!field) return "";
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    std::string takes;
    if (const FieldRule read(file, field->rule); read.found) takes = TakesText(read.rule);
    Xpd_Close(file);
    return takes;
}

std::string CredentialSettingText(std::string_view setting)
{
    const CredentialSetting* field = FindBySetting(kCredentialSettings, setting);
    return field ? std::string(field->what) + ", given with " + field->option : "";
}

CredentialMode ReadCredentialMode(const JobOptions& options)
{
    CredentialMode mode;
    const ModelVariant* variant = FindModel(options.model);
    std::string error;
    if (!variant || !LoadModelData(error)) return mode;
    std::u16string name = PrinterName(*variant);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return mode;
    DevDMode record{};
    if (ReadPrinterDevDMode(printer, record)) {
        const ModelRecord* model = g_modelRecord;
        const DevOption& devOption = record.devOption;
        mode.hardSecurity = model->HardSecurityMode && devOption.HardSecurityMode;
        mode.printTimePassword = model->PopupUserSettingDlg && devOption.PopupUserSettingDlg;
        mode.onlySecure = Mdl_IsSecurePrintForcedForPrinter(model, &devOption, g_deviceOptionTable, printer) != FALSE;
    }
    ClosePrinter(printer);
    return mode;
}

}  // namespace qelprint
