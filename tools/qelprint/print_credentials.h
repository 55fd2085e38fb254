// The credentials a print command gives (secure-print ID, department, registered user, each with
// its password): checked against the rules of the fields they are entered in before anything is
// printed.
#pragma once

#include <string>
#include <string_view>

#include "print_setup.h"

namespace qelprint {

// Why the credentials of `options` cannot be entered in their fields, as the fields' rules in the
// description data say (which characters, how many), or why they cannot be used (a department or
// registered user with an empty password); every fault at once, "" when every value given can be
// entered. A password is never shown, and a credential the printer takes alone (Hardened Security
// Mode) is checked without one.
std::string CredentialFault(const JobOptions& options);

// Why `value` cannot be entered in the User Setting dialog's field of the box setting `setting`
// ("szBoxNumber", "szBoxFileName"), as its rule says; "" when it can, or for another setting.
std::string BoxFieldFault(std::string_view setting, const std::string& value);
// What that field takes, as a person reads it ("1 to 5 characters, digits 0-9 only"); "" for
// another setting or without the rule.
std::string BoxFieldTakes(std::string_view setting);

// What the record's field `setting` holds when it holds a credential, its password in its stored
// form or that password's length, and the option that gives it ("the department of Account Track,
// given with --department NAME"); "" for any other field. The printing preferences' dialogs
// enter those fields, never a "-o" assignment.
std::string CredentialSettingText(std::string_view setting);

// How the model's printer takes the credentials, from its printer properties; all false when the
// printer is not installed yet (it is then installed with these off).
struct CredentialMode {
    bool hardSecurity = false;       // Hardened Security Mode: a secure-print ID and a registered user alone,
                                     // without a password
    bool printTimePassword = false;  // the printer's own dialog asks for the secure-print password as the job starts
    bool onlySecure = false;         // Secure Print Only: every job is held for secure print
};
CredentialMode ReadCredentialMode(const JobOptions& options);

}  // namespace qelprint
