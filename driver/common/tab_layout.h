// Tab paper shared by the printer interface (which draws tab captions at the page events) and the
// renderer (which prints them itself): the page-list rule of a per-page list, the tab geometry of
// a tab paper, where a tab stands on the sheet and how a caption's lines are laid out in it.
#pragma once

#include "devmode/user_registry.h"
#include "win/types.h"

// Derived figures of a tab paper, in 0.1 mm: tab width TW (across the strip), tab height TH and
// the step from one tab to the next.
struct TabGeometry {
    LONG width = 0;
    LONG height = 0;
    LONG step = 0;
    LONG count = 0;  // N, at least 1
};
// The geometry of `tab`; false for tab paper without a tab, with a tab height or width of 0 or
// less, or with figures that do not lie within its sheet (the figures come from a user's list).
bool Udc_TabGeometry(const TabPaper& tab, TabGeometry* out);

// The number a tab entry receives: its explicit position `tabPos` (1 and up), or with position 0
// the tab after `last` (the number the set's previous tab got, 0 before the first), wrapping after
// `tabs`. 0 for a set without tabs.
int Udc_NextTabNumber(LONG tabPos, int last, LONG tabs);

// Whether the entry's page list ("2,4,6-10") holds `page`. An item of three numbers joined by
// hyphens ends the search for the page: *stop is set.
bool Udc_PageListHolds(const ISPerPage& entry, long page, bool* stop);
// The first entry from index `from` on whose page list holds `page`; its index in *index. Null
// when none (or the search was stopped).
const ISPerPage* Udc_FindPageListEntry(const InterSheetList* list, int from, long page, int* index);
// From *index on, the first entry of `page` with a tab set, of print type `printType` (any when
// negative) and, with `needCaption`, a caption that is not empty; *index is its index.
const ISPerPage* Udc_FindTabEntry(const InterSheetList* list, long page, int* index, int printType, bool needCaption);

// The corner of tab `number` (1-based, counted at most up to the tab count) on the sheet, 0.1 mm:
// on a portrait sheet the tab's upper right corner, or with `textAnchor` its lower left one; on a
// landscape sheet by the landscape rotation (`notL270`: turned by 90 degrees).
POINT Udc_TabPosition(const TabPaper& tab, const TabGeometry& geometry, int number, bool portrait, bool notL270,
                      bool textAnchor);

// Where a caption's lines go, from the tab's anchor: `across` the lines (y0) and `along` them to
// the widest line's start (m). `vertical` is orientation 1 (the text runs along the tab);
// `tabWidth` and `tabHeight` the tab's extent across and along the lines, `widest` and
// `linesHeight` the caption's, `textPosition` the entry's text position, all in one unit.
struct TabTextOffsets {
    LONG across;
    LONG along;
};
TabTextOffsets Udc_TabTextOffsets(bool vertical, LONG positionH, LONG positionV, LONG tabWidth, LONG tabHeight,
                                  LONG widest, LONG linesHeight, LONG textPosition);
// The start of a line within its block along the lines: centred (1), at one end (2) or the other.
LONG Udc_TabLineOffset(bool vertical, LONG positionV, LONG widest, LONG width);
// (u along the line, v across) turned for the sheet and the text direction.
POINT Udc_TurnTabPoint(bool portrait, bool vertical, bool notL270, LONG u, LONG v);
// The angle the caption's text runs at, degrees counter-clockwise.
int Udc_TabTextAngle(bool portrait, bool vertical, bool notL270);
