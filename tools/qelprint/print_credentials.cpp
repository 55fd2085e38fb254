// The print command's credentials: what their fields take.
#include "print_credentials.h"

#include <algorithm>
#include <cstdio>

#include "auth/auth_settings.h"
#include "print_settings.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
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

std::u16string DataPath() { return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD"; }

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
    const std::string unit =
        rule.lengthUnit == kLengthInBytes ? " bytes (a double-byte character counts as two)" : " characters";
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

// Why `text` cannot be entered in the field of the data's rule `ruleName`: "" when it can (or the
// data has no such rule). `subject` names the value; a secret's characters are never shown.
std::string FieldFault(XpdFile* file, const char* ruleName, const std::string& value, const std::string& subject,
                       const char* what, bool secret)
{
    const FieldRule read(file, ruleName);
    if (!read.found) return "";
    const EditRule& rule = read.rule;
    std::u16string text = wstr::FromUtf8(value);
    const int minimum = rule.maxLength == 0 ? 0 : rule.minLength;
    const bool passes = EditRule_Passes(rule, text, minimum, rule.maxLength);
    std::string refusedCharacters;
    for (char16_t unit : text) {
        if (EditRule_Takes(rule, unit)) continue;
        const std::string shown = "'" + wstr::ToUtf8(std::u16string(1, unit)) + "'";
        if (refusedCharacters.find(shown) == std::string::npos)
            refusedCharacters += (refusedCharacters.empty() ? "" : ", ") + shown;
    }
    std::fill(text.begin(), text.end(), u'\0');
    if (passes) return "";
    std::string why;
    if (!refusedCharacters.empty())
        why = secret ? "it has characters its field does not take"
                     : "it has characters its field does not take (" + refusedCharacters + ")";
    else if (why = MessageText(file, rule.lengthText); why.empty()) why = "it is too long or too short";
    if (why.back() != '.') why += '.';
    return subject + " cannot be entered: " + why + " The " + what + " field takes " + TakesText(rule);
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

}  // namespace

std::string CredentialFault(const JobOptions& options)
{
    const bool any = options.securePrint.given || options.department.given || options.user.given ||
                     std::any_of(std::begin(kBoxFields), std::end(kBoxFields),
                                 [&](const BoxField& field) { return GivesSetting(options.settings, field.setting); });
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
        // A password is named by its option, never shown.
        const std::string subject =
            field.password ? std::string("the password for ") + field.option + " " + credential.name
                           : "the " + std::string(field.what) + " '" + credential.name + "' of " + field.option;
        fault = FieldFault(file, field.rule, field.password ? credential.password : credential.name, subject,
                           field.what, field.password);
    }
    for (const BoxField& field : kBoxFields) {
        // An empty value names no box: the job is saved as the printer's own settings say.
        const std::string* value = GivenValue(options.settings, field.setting);
        if (!value || value->empty() || !fault.empty()) continue;
        const std::string subject = "the " + std::string(field.what) + " '" + *value + "' of -o " + field.setting;
        fault = FieldFault(file, field.rule, *value, subject, field.what, false);
    }
    Xpd_Close(file);
    return fault;
}

}  // namespace qelprint
