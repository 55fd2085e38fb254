// The reader of a personal-information file (INI form) for the one value the profile functions
// cannot give whole: the user's password "ZQUserKey" of section "PersonalInfo". The file is
// decoded as Windows-1252 whatever the system code page, and kept as a list of its lines.
#pragma once

#include "win/types.h"

// One line of the file without its CR LF, in its own zero-filled allocation.
class IniLineNode {
public:
    IniLineNode() = default;
    IniLineNode(const IniLineNode&) = delete;
    IniLineNode& operator=(const IniLineNode&) = delete;
    virtual ~IniLineNode();

    WCHAR* text = nullptr;
    IniLineNode* next = nullptr;
};

// The lines of a file, first to last. Constructed empty by the caller and emptied with
// Auth_DestroyIniLineList.
class IniLineList {
public:
    IniLineList() = default;
    IniLineList(const IniLineList&) = delete;
    IniLineList& operator=(const IniLineList&) = delete;
    virtual ~IniLineList();

    IniLineNode* first = nullptr;
    IniLineNode* last = nullptr;
};

// Loads the file's lines into the list: split at every CR LF (a lone CR or LF stays inside its
// line), text after the last CR LF a last line when not empty; the text ends at its first NUL.
// `codePage` is ignored: the file is always Windows-1252. FALSE for a missing, unreadable or empty
// file and when a line cannot be stored (lines stored before stay in the list).
BOOL Auth_LoadIniLines(IniLineList* list, const WCHAR* fileName, UINT codePage);
// The value of "ZQUserKey" in the first section "PersonalInfo" into `out` (at most capacity - 1
// characters); returns its length. No such section: 0 and `out` unchanged; no such key: `out`
// becomes empty. The search ends at the next section, at a comment line and at the first line
// that is no key line (an empty one included). Names compare without regard to letter case.
DWORD Auth_ReadPersonalUserKey(IniLineList* list, WCHAR* out, DWORD capacity);
// Frees every line; the list is empty afterwards.
void Auth_DestroyIniLineList(IniLineList* list);

BOOL Auth_AppendIniLine(IniLineList* list, const WCHAR* text, DWORD length);
// A section line ("[name]" after leading blanks and tabs); with `name`, only that section (letter
// case ignored); with null, any section with a non-empty name.
BOOL Auth_IsIniSectionLine(const IniLineNode* line, const WCHAR* name);
// "key = value": blanks and tabs around both removed, a value in double quotes loses them; both
// cut to 259 characters. FALSE for a line without "=".
BOOL Auth_SplitIniKeyValue(const IniLineNode* line, WCHAR key[260], WCHAR value[260]);
// The line of `key` in the section that starts at `sectionLine`, its value into `out`; null when
// the search ends without it (out is then left as it was).
IniLineNode* Auth_FindIniKeyInSection(IniLineList* list, IniLineNode* sectionLine, const WCHAR* key, WCHAR* out,
                                      DWORD capacity);
