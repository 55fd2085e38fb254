// Page-range texts ("2,4,6-10") of the per-page lists and of single page fields: parsed into
// ranges, sorted, merged, searched for pages two entries claim at once, and written back. Every
// operation answers one of the PageRangeResult codes below. Arrays of ranges and texts handed back
// are allocated with GlobalAlloc; the caller frees them with GlobalFree.
#pragma once

#include "devmode/user_registry.h"
#include "win/types.h"

constexpr int kPageRangeTextChars = 512;  // a page-range field's characters with the terminator
enum PageRangeResult : int {
    kPageRangeOk = 0,
    kPageRangeBadArgument = 2,
    kPageRangeNoFormat = 3,
    kPageRangeNoMemory = 4,
    kPageRangeOverlap = 5,
    kPageRangeAboveMaximum = 6,
    kPageRangeLeadingZero = 7,
    kPageRangeEmptyNumber = 8,
    kPageRangeBadCharacter = 9,
    kPageRangeBadComma = 10,
    kPageRangeTwoHyphens = 11,
    kPageRangeTooManyPages = 12,
    kPageRangeTabEntry = 13,
};
// The largest page number and the most pages in all that the checks below take, until set again
// (9999 and 9999 at first); each caller sets its own before it checks.
void Dlg_SetPageRangeLimits(unsigned maxPage, unsigned maxTotal);
// One page-range field ("2,4,6-10", at most kPageRangeTextChars characters with the terminator),
// checked against the limits last set and, when sound, written back sorted and merged. On
// kPageRangeOverlap `overlap` receives the pages listed twice as a page-range text, allocated with
// GlobalAlloc (the caller frees it with GlobalFree); otherwise it is null.
int Dlg_NormalizePageRange(WCHAR* text, WCHAR** overlap);

// One parsed range, with the print type, paper source and tab flag of the entry it came from
// (0, 32767 and 0 for a plain page field).
struct PageRange {
    DWORD first;
    DWORD last;  // never below `first`
    LONG printType;
    LONG paperSource;
    LONG tabFlag;
};
static_assert(sizeof(PageRange) == 20);

// 2 for a missing argument, 8 for an empty text, 0 when every character is in `allowed`, else by
// the first other character: "," 10, "-" 11, anything else 9.
int Dlg_SpanPageChars(const WCHAR* text, const WCHAR* allowed);
// One number: 2 none, 8 empty, the span code over the digits, 7 when it begins with '0', else 0.
int Dlg_CheckPageNumber(const WCHAR* text);
// The ranges of a text, in typed order, each stored smaller page first. An empty text is 0 with
// the outputs untouched. A tab entry (tabFlag not 0) takes a single number: "," or "-" is 13.
// On any error nothing is handed back.
int Dlg_ParsePageRanges(const WCHAR* text, LONG printType, LONG paperSource, LONG tabFlag, PageRange** ranges,
                        int* count);
// By first page, then by last page: -1, 0 or 1 (for qsort).
int Dlg_ComparePageRanges(const void* a, const void* b);
// Joins overlapping and adjacent neighbours of a sorted array in place; *count shrinks.
int Dlg_MergePageRanges(PageRange* ranges, int* count);
// The pages that two ranges of a sorted array both claim where the model's "PPS_TabPaperSetting"
// makes that an error, sorted and merged: 5 with them, 0 when there are none.
int Dlg_FindPageOverlaps(const PageRange* ranges, int count, PageRange** overlaps, int* overlapCount);
// All arrays together, sorted and searched for overlaps (5); without overlaps, 12 when their pages
// add up to more than the maximum total. 2 when there are no ranges at all.
int Dlg_CombinePageRanges(PageRange* const* arrays, const int* counts, int arrayCount, PageRange** overlaps,
                          int* overlapCount);
// "first-last" or "first", joined by ",".
int Dlg_FormatPageRanges(const PageRange* ranges, int count, WCHAR** text);
// Checks `count` entries together and, when sound, writes each entry's page text back normalised
// (at most 32 characters). On 5 `overlap` receives the pages claimed twice (else null).
int Dlg_CheckPerPageLists(ISPerPage* entries, int count, WCHAR** overlap);
