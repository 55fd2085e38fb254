// The checks a print job's settings pass before the job starts: the printer's constraint rules
// (as the printing preferences' OK applies them, with each change told), the credentials a job held
// for a password needs, and settings that record a form where no form file is given.
#pragma once

#include <string>
#include <vector>

#include "print_setup.h"

namespace qelprint {

// Passes the settings the options built through the printer's constraint rules, as the printing
// preferences' OK would, so that no job asks for a combination the rules forbid. Each setting the
// options gave that the rules changed is told on standard error. False with `error` when the rules
// could not be applied.
bool ApplyPrinterRules(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error);

// What a job of the printer would be sent without, where the printer holds it for a password; empty
// when nothing is missing.
std::string MissingCredentialsText(const JobOptions& options);

// Why a print without --create-form cannot go on with the job's settings `devmode` when they record
// a form; "" when they record none.
std::string FormRecordingProblem(const JobOptions& options, const std::vector<BYTE>& devmode, bool fromPreferences);

}  // namespace qelprint
