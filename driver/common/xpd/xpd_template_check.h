// Whole-file check of the command template file QELMAR_M.XPD, run before any of its templates is
// used: the directory, every count, offset and chain, every name and every line text, and the
// templates without which no job can be framed. A file that fails is not used at all, so a
// damaged file cannot produce a job with missing, cut or garbled job-control lines.
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

// The templates and lines a job cannot do without: the job start, the language switch and the
// job end.
struct RequiredTemplateLine {
    const char* section;
    const char* templateName;
    const char* line;
};
inline constexpr RequiredTemplateLine kRequiredTemplateLines[] = {
    {"PJL_StartCommand", "NonUI1", "StartJob"},
    {"PJL_StartCommand", "NonUI2", "EnterLang"},
    {"PJL_EndCommand", "Trailer", "EndJob"},
};

// Checks the file image. Returns true when it is sound; otherwise false with `reason` telling
// what is wrong and where (for example "line \"Collate/CollateOFF\" of section
// \"PJL_StartCommand\": control byte 0x0A in its text").
bool Xpd_CheckTemplateFile(const BYTE* data, size_t size, std::string& reason);

// True when `text` (bytes as they are sent, escapes resolved) is a sequence of whole, well-formed
// PJL command lines: each "@PJL", a known command word with its operands in printable ASCII, and
// CR LF; the universal exit (ESC "%-12345X") may stand before the first and after the last
// line. `allowEmpty` accepts an empty text (a line that expanded to nothing). `text[length]` must
// be a NUL (as after a C string or a std::string's data): the text is scanned with the C
// library's span functions.
bool Pjl_IsWellFormedCommandText(const char* text, size_t length, bool allowEmpty);

// The bytes a template text sends with the value "0" in place of each variable reference: its
// escapes (\r \n \" \\ \xNN) resolved, its quotes and "/OMIT" marker dropped. False when a
// reference is not closed. `text[length]` must be a NUL, as after every text of the file.
bool Pjl_ResolveTemplateText(const char* text, size_t length, std::string& out);

// True when a template text is written as PJL (it starts with "@PJL" or the universal exit, after
// an opening quote): the texts of a checked template file always are.
bool Pjl_IsCommandTemplateText(const char* text);
