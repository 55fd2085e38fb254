// The credentials a print command gives (secure-print ID, department, registered user, each with
// its password): checked against the rules of the fields they are entered in before anything is
// printed.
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

}  // namespace qelprint
