// The print command's access to every named setting of the private settings record and to the
// papers by what users type.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model.h"
#include "oemdev.h"

struct XpdFile;

namespace qelprint {

// One "-o NAME=VALUE": NAME a key of the settings-key table (letter case ignored).
using SettingAssignment = std::pair<std::string, std::string>;

// Splits "NAME=VALUE"; false with a message when there is no name or no "=".
bool ParseSettingAssignment(const std::string& text, SettingAssignment& out, std::string& error);
// Whether one of `assignments` gives the setting `key` (letter case ignored).
bool GivesSetting(const std::vector<SettingAssignment>& assignments, std::string_view key);
// The value the last of `assignments` that gives the setting `key` gives; null when none does.
const std::string* GivenValue(const std::vector<SettingAssignment>& assignments, std::string_view key);

// Writes each assignment into the record, typed by its field: a decimal number within the field's
// range, or a text that fits the field. An unknown name, a value that is not a number of the
// field, out of its range or too long is refused with a message that gives the accepted range.
// A media type given with "nMediaType" becomes the media of the document's tray as well (its
// PTInfoAuto or PTInfoEach set), unless that set's media type is given too. The resolution fields
// (byResolution, nResoH, nResoV, nResoHV) go together: those given set the others to the model's
// resolution that holds them all, and values no resolution holds together are refused.
bool ApplySettingAssignments(OEMDEV& oem, const std::vector<SettingAssignment>& assignments, std::string& error);

// The most characters (of a text in UTF-16) or bytes (of an ANSI text) the text setting `key`
// holds; 0 when `key` names no text setting.
size_t TextSettingLimit(std::string_view key);

// Every key of the settings-key table with its type, accepted range and current value in `oem`.
void PrintSettingsList(const OEMDEV& oem, std::FILE* out);
// Every key of the settings-key table with its value in `oem` as PrintSettingsList shows it.
std::vector<std::pair<std::string, std::string>> SettingValues(const OEMDEV& oem);
// A value of setting `key` as SettingValues gives it, named as the sheet names it: the name of the
// choice of the model's option table in double quotes, else the value itself.
std::string ShownValue(const std::string& key, const std::string& value);
// " (NAME)" with that name when ShownValue names the value, else "".
std::string NamedChoice(const std::string& key, const std::string& value);

// Holds the private record of `devmode` (a DEVMODE with its private part, read from the sandbox)
// to what the model takes, as the driver holds every record it reads: a value the model does not
// take becomes the field's default, each one told on standard error as held by `where` ("the
// accepted printing preferences"); the checksum and the public fields follow.
void RepairStoredSettings(std::vector<BYTE>& devmode, const std::string& where);

// The text of slot `slot` of the message table `table` of the description data `file`, without the
// line break the data ends it with; "" when there is none.
std::string MessageText(XpdFile* file, LONG slot, const char* table = "MessageStr");

// The model's paper whose key or display name (full or short, letter case ignored) is `text`;
// null when none is.
const PaperSizeItem* FindPaper(const std::string& text);
struct RegisteredPaper;
// Whether `typed` names the paper `name` as a person types it: letter case and blanks do not
// count, and a size in brackets at the end of the name may be left out.
bool NamesPaper(const std::u16string& name, const std::string& typed);
// The model's papers: key, short name and full name, one a line; then the papers registered for
// the printer, each by its name and size.
void PrintPaperList(std::FILE* out, const std::vector<RegisteredPaper>& registered);

struct JobOptions;
// The model's settings for the options (its defaults, the options and the "-o" assignments over
// them) as PrintSettingsList shows them; false with a message when the options are not valid.
bool ListSettings(const JobOptions& options, std::FILE* out, std::string& error);
// The papers of the options' model, as PrintPaperList shows them.
bool ListPapers(const JobOptions& options, std::FILE* out, std::string& error);

}  // namespace qelprint
