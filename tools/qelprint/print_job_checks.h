// The checks a print job's settings pass before the job starts: the command's options against the
// model, the printer's constraint rules (as the printing preferences' OK applies them, with each
// change told), the credentials and box a job held or saved by the printer needs, settings that
// record a form where no form file is given, and the trays and staples of the per-page list.
#pragma once

#include <string>
#include <vector>

#include "print_page_list.h"
#include "print_setup.h"

namespace qelprint {

// What the options of a command line come to before anything is done with them.
enum class OptionsCheck {
    Taken,    // the model takes every option
    Refused,  // an option or setting has a value the model does not take: the command line's mistake
    Failed,   // the description data cannot be read
};
// Holds the options to what the model takes, as the job's settings are built from them; with
// `tilesKeptWatermark` (--watermark-tiled without a text) the settings the job starts from must
// have a watermark to tile. `error` says what is refused or why nothing could be checked.
OptionsCheck CheckCommandOptions(const JobOptions& options, bool tilesKeptWatermark, std::string& error);

// Passes the settings the options built through the printer's constraint rules, as the printing
// preferences' OK would, so that no job asks for a combination the rules forbid. Each setting the
// options gave that the rules changed is told on standard error. False with `error` when the rules
// could not be applied.
bool ApplyPrinterRules(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error);

// What a job of the printer would be sent without, where the printer holds it for a password; empty
// when nothing is missing.
std::string MissingCredentialsText(const JobOptions& options);

// The output method stored in the printing preferences' User Setting when the printer does not
// take it (stored by hand or by an older release): no job takes it, each keeps the method of its
// settings. -1 when the stored method is taken, none is stored or the command gives the method.
int UnlistedStoredOutputMethod(const JobOptions& options);

// Why a print without --create-form cannot go on with the job's settings `devmode` when they record
// a form; "" when they record none.
std::string FormRecordingProblem(const JobOptions& options, const std::vector<BYTE>& devmode, bool fromPreferences);

// The per-page list of the job, read from `options.pageSettingsFile`: held to what the Per Page
// Setting dialog takes (CheckPageSettingsList), its papers found among those registered on
// `printerName`, and each tray and staple it asks for passed through the printer's rules as the
// document's own would be with the job's settings `devmode`: one the rules change (a tray of a
// unit not installed, a staple the finisher cannot make) fails with the rule's reason. Refused for
// a line the list does not take (a paper not registered) and Failed otherwise, with
// "FILE:LINE: ..." or why the file cannot be read.
OptionsCheck ReadJobPageList(const JobOptions& options, const std::u16string& printerName,
                             const std::vector<BYTE>& devmode, PageSettingsList& list, std::string& error);

// Tells on standard error of each entry of `list` (read from `path`) that names only pages beyond
// the `pages` the document printed: it applied to nothing.
void TellEntriesBeyondTheDocument(const PageSettingsList& list, const std::string& path, int pages);

}  // namespace qelprint
