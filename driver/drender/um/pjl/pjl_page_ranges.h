// Page ranges of the per-page settings and of the chapter list: the page lists typed by users
// parsed into ranges, sorted and renumbered the way the printer counts pages (a sheet the driver
// or the printer inserts takes a page number of its own), and written back as page texts.
#pragma once

#include <string>
#include <vector>

#include "devmode/user_registry.h"
#include "win/types.h"

// Page numbers above this are beyond any document and are ignored with their item, so that no
// table is ever sized by a number typed by the user.
constexpr LONG kMaxPageNumber = 99999;

struct PageRangeRecord {
    LONG type;       // nPrintType of the entry
    LONG printFlag;  // starts as the type; 1 when the range became a sheet of its own
    LONG tabText;    // the entry has tab paper with a text
    LONG tabPaper;   // fgUseTabPaper
    LONG entry;      // position of the entry in the list
    LONG ordinal;    // position of the range within the entry's list
    LONG start;
    LONG end;
    LONG newStart;
    LONG newEnd;
};
static_assert(sizeof(PageRangeRecord) == 40);

struct PagePair {
    LONG start;
    LONG end;
};

// Items of a page list ("2,4,6-10"): empty items are skipped; an item holding a number above
// kMaxPageNumber is ignored.
std::vector<PagePair> Rnd_ParsePageList(const std::u16string& text);

// Parses, sorts and renumbers the ranges of all entries (mode 2: the tab-paper renumbering).
std::vector<PageRangeRecord> Rnd_RenumberPerPageRanges(const ISPerPage* entries, unsigned count, int mode);

// Renumbers the entries' ranges, moves the entries with a range at the front ahead (in place),
// and fills for every entry slot its page text (at most 20 characters: ranges that do not fit
// whole are left out) and its print flag.
void Rnd_BuildPerPageRanges(ISPerPage* entries, unsigned count, int mode, char (*texts)[21], DWORD* flags);

// The chapter pages renumbered around the inserted tab sheets, as "3,6,7"; `out` keeps its text
// when the chapter list is empty.
void Rnd_BuildChapterPageList(const ISPerPage* entries, unsigned count, int mode, const std::u16string& chapterPages,
                              char* out, unsigned size);
