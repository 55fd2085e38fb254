// The command template file QELMAR_M.XPD: its directory of sections (48-byte section entries,
// chained from offset 8), template items, chained line records and the key/value section, and
// the readers that load a template section into a `CommandTemplate` list. Choosing and expanding
// the lines of a job belongs to the job-header generator.
#pragma once

#include <cstddef>

#include "win/types.h"
#include "xpd/xpd_file.h"

#pragma pack(push, 1)

struct XpdSectionEntry {
    char name[32];
    DWORD firstItem;  // chained items ("Version")
    DWORD next;       // the next section entry; the chain ends at or beyond the directory end
    DWORD itemCount;
    DWORD itemArray;  // listed items (the template sections, "PJL_Encryption")
};
PIN_FIELD(XpdSectionEntry, next, 36, 4);
PIN_FIELD(XpdSectionEntry, itemArray, 44, 4);
static_assert(sizeof(XpdSectionEntry) == 48);
// The part of a section entry the search reads.
constexpr DWORD kXpdSectionSearchSize = 40;

struct XpdTemplateItem {
    char name[32];
    DWORD lineCount;
    DWORD firstLine;
};
static_assert(sizeof(XpdTemplateItem) == 40);

struct XpdTemplateLineRecord {
    char name[32];
    DWORD textSize;  // bytes, the terminating NUL included
    DWORD text;
    DWORD next;
};
static_assert(sizeof(XpdTemplateLineRecord) == 44);

// First item of "PJL_Encryption": the pair count and the offset of the first 64-byte pair.
struct XpdSectionPairList {
    DWORD count;
    DWORD pairs;
};
static_assert(sizeof(XpdSectionPairList) == 8);

#pragma pack(pop)

// A section lists at most this many templates.
constexpr DWORD kMaxTemplatesPerSection = 512;
// Text room of a line: 512 bytes in "BeginPage", 1,024 in "PJL_StartCommand" and
// "PJL_EndCommand".
constexpr DWORD kPageLineTextSize = 512;
constexpr DWORD kJobLineTextSize = 1024;

// One line of a template: name and NUL-terminated text.
template <DWORD TextSize>
struct TemplateLineOf {
    char name[32];
    char text[TextSize];
};
using PageTemplateLine = TemplateLineOf<kPageLineTextSize>;  // 544 bytes
using TemplateLine = TemplateLineOf<kJobLineTextSize>;       // 1,056 bytes
static_assert(sizeof(PageTemplateLine) == 544 && sizeof(TemplateLine) == 1056);

// A named template with its lines, in file order, ended by a zeroed line; a list of templates
// ends with a zeroed record. `lines` holds PageTemplateLine or TemplateLine records by section.
struct CommandTemplate {
    char name[32];
    void* lines;
};

// Offset of the section entry with that name (whole name, case ignored), or 0. The walk reads
// 40-byte entries from offset 8; it ends at a short read, a next offset of 0 or at or beyond the
// directory end, and after as many entries as fit below it.
DWORD Rnd_FindCommandSection(XpdFile* file, LPCSTR name);
// Reads the 48-byte section entry at `offset`; FALSE when nothing could be read.
BOOL Rnd_ReadSectionEntry(XpdFile* file, DWORD offset, XpdSectionEntry* out);

// Reads a template section into a zero-filled list of (count + 1) templates, each with its
// (line count + 1) lines of `lineTextSize` text bytes (kPageLineTextSize or kJobLineTextSize).
// nullptr when the section is missing, does not fit in the file or memory is short. At most 512
// templates are read; names are cut at 31 characters and texts at lineTextSize - 1 bytes. A
// template whose lines cannot be allocated or do not fit in the file is kept without lines.
CommandTemplate* Rnd_ReadTemplateSection(XpdFile* file, LPCSTR sectionName, DWORD lineTextSize);
// Frees a list of Rnd_ReadTemplateSection with its lines; nullptr is ignored.
void Rnd_FreeTemplateSection(CommandTemplate* templates);

// Reads up to `capacity` pairs of the key/value list that is the first item of a section
// ("PJL_Encryption") into `out`, keys and values terminated. Returns the number read; 0 when the
// section is missing or its pairs do not fit in the file.
DWORD Rnd_ReadSectionPairs(XpdFile* file, LPCSTR sectionName, XpdPair* out, DWORD capacity);
