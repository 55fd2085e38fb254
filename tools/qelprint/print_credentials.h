// The credentials a print command gives (secure-print ID, department, registered user, each with
// its password): checked against the rules of the fields they are entered in before anything is
// stored or printed, the user's stored ones kept so that a refused command can put them back, and
// the lock of the sandbox's user settings under which a command's settings reach its job.
#pragma once

#include <string>
#include <vector>

#include "print_form.h"
#include "print_setup.h"

namespace qelprint {

// Why a credential of `options`, or the box a job is saved in ("-o szBoxNumber", "-o
// szBoxFileName"), cannot be entered in its field, as its field's rule in the description data says
// (which characters, how many), or why it cannot be used (a department or registered user with an
// empty password); empty when every value given can be entered. A password is never shown.
std::string CredentialFault(const JobOptions& options);

// The user's stored credentials of the model's printer (user, department, secure print), as they
// were when read, to be put back when the command that may change them is refused.
struct StoredCredentials {
    std::u16string printerKey;        // the user's key of the printer; empty: nothing was read
    std::vector<StoredValue> values;  // one per stored credential value
    ~StoredCredentials();
};
void ReadStoredCredentials(const JobOptions& options, StoredCredentials& stored);
// Puts back what ReadStoredCredentials found (a value there was none of is removed).
void PutBackStoredCredentials(const StoredCredentials& stored);

// The lock of a sandbox's stored user settings, held by one command at a time: from before a
// command stores what it gives (output method, credentials) and reads the stored values until its
// job has started with them, so that no other command's job reads or changes them meanwhile.
// Taken (waiting for it) when made; released by Release or when it ends. A sandbox whose lock file
// cannot be made (a read-only sandbox, where nothing can be stored either) is not locked.
class UserSettingsLock {
public:
    UserSettingsLock();
    ~UserSettingsLock() { Release(); }
    UserSettingsLock(const UserSettingsLock&) = delete;
    UserSettingsLock& operator=(const UserSettingsLock&) = delete;
    void Release();

private:
    int fd_ = -1;
};

}  // namespace qelprint
