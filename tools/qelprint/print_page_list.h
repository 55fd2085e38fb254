// Per-page lists of the print command: read from a small text file into the list the renderer
// takes by escape, and held to what the printing preferences' Per Page Setting dialog takes before
// a job uses them (the renderer prints any list an application hands it).
#pragma once

#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "win/types.h"

namespace qelprint {

constexpr LONG kDocumentsTray = 0x7FFF;  // the paper source of an entry fed from the document's own tray

// A per-page list as the renderer takes it by escape: the 118-byte header followed by its entries.
struct PageSettingsList {
    InterSheetList header{};
    std::vector<ISPerPage> entries;
    std::vector<int> lines;  // the line of the file each entry was read from
    std::vector<BYTE> EscapeBytes() const;
};

// Reads a per-page settings file: one entry a line, "PAGES SETTING=VALUE ...", where PAGES is a
// page list such as 3 or 2,4,6-10; "#" starts a comment. The settings: tray=KEY (an input tray of
// the model), duplex=on|off, media=NAME (the name of a paper registered on the printer, kept for
// FindRegisteredPapers), staple=off|document|left|right|two|center, punch=off|document, end=yes
// (stapling ends after the entry), sheet=page|before|after (a printed page, or a sheet inserted
// before or after it), sheets=N (inserter sheets), tab=1|2 (a tab sheet of tab paper 1, A4, or 2,
// Letter), text="..." (its caption; "\n" breaks a line), tabpos=N. False with "FILE:LINE: ..." on
// the first line that is not valid, or with why the file cannot be read.
bool ReadPageSettingsFile(const std::string& path, PageSettingsList& out, std::string& error);

// Holds the list read from `path` to what the Per Page Setting dialog takes, with the dialog's own
// messages from the description data: page lists of at most the characters its page field holds
// (14 on models with tab paper, else 20), pages up to 9999 and 9999 pages in all, a tab sheet on
// a single page, a sheet before a page only in front of page 1, no page that two entries claim
// where the model's tab paper setting forbids it, and the trays, staples and print types of the
// dialog's lists. When it passes, the page lists are written back as the dialog keeps them
// (sorted and merged). False with "FILE:LINE: ..." naming the entry refused. Needs the model data.
bool CheckPageSettingsList(PageSettingsList& list, const std::string& path, std::string& error);

// Gives each entry that names a paper (media=NAME, letter case ignored) the paper registered on
// the printer under that name, as the dialog's choice among them stores it. False with
// "FILE:LINE: ..." when no paper of that name is registered (naming those that are).
bool FindRegisteredPapers(PageSettingsList& list, const std::u16string& printerName, const std::string& path,
                          std::string& error);

// Where the entry `entry` of `list` was read from `path`: "FILE:LINE: ".
std::string EntryPlace(const PageSettingsList& list, const std::string& path, size_t entry);

// The word of the per-page list file for a per-page staple id ("left" for 261); "?" for none.
const char* PerPageStapleWord(SHORT staple);

// The lowest page an entry names; 0 when its page list names none.
unsigned long FirstPageOf(const ISPerPage& entry);

}  // namespace qelprint
