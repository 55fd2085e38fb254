// The sheet's two paper lists, for the paper size and the output paper size: the model's papers,
// then the papers the user registered for this printer, the custom papers registered on the
// device and the print server's forms. Built once per property sheet into its page work area and
// hooked into the constraint engine's "PaperSize" and "OutPaperSize" rows, so that every page and
// rule sees the same items. The registration dialog that edits "CustomPaperData" is elsewhere.
#pragma once

#include <cstddef>
#include <vector>

#include "devmode/paper_list.h"
#include "model/device_options.h"
#include "model/model_items.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

// One item of either list. It starts with an OptionListItem so that a list stands wherever the
// model's option lists stand (combo filling, constraint rows).
#pragma pack(push, 1)
struct PaperListEntry {
    OptionListItem item;  // size 188; key, id, icon flag, icon, name
    LONG paperCode;       // same as item.id
    LONG width;           // 0.1 mm
    LONG length;
    LONG widthMicro;  // 0.001 mm: user papers and print-server forms, 0 otherwise
    LONG lengthMicro;
    LONG margins[4];    // left, top, right, bottom, 0.1 mm
    LONG unit;          // a user paper's flag word (its unit); 0 otherwise
    LONG withinLimits;  // print-server forms: 1 when the size lies within the user-paper ranges
};
#pragma pack(pop)
static_assert(offsetof(PaperListEntry, item) == 0);
static_assert(offsetof(PaperListEntry, paperCode) == 144);
static_assert(offsetof(PaperListEntry, margins) == 164);
static_assert(sizeof(PaperListEntry) == 188);

// Keys of the added papers.
inline constexpr char kCustomPaperKey[] = "CustomPaper";        // user and device papers, paper list
inline constexpr char kOutCustomPaperKey[] = "OutCustomPaper";  // the same in the output-paper list
inline constexpr char kServerPaperKey[] = "OutServerPaper";     // print-server forms
inline constexpr SHORT kAddedPaperIcon = 32515;                 // the warning icon
inline constexpr int kMaxUserPapers = 9;
inline constexpr int kCustomPaperEntries = 29;  // user papers, then device papers

// Builds both lists for the sheet of `context` and hooks them into the rows. FALSE when there is
// no work area or the sheet's lists are built already. A list whose memory cannot be had stays
// empty and its rows keep the model's table; the built flag is set all the same.
BOOL Prn_BuildPaperLists(HWND page, WPARAM, LPARAM, PageContext* context);
// Frees the sheet's lists, clears their counts and the built flag, and points the rows back to
// the model's tables (also when the window has no work area).
void Prn_FreePaperLists(HWND page, LPARAM);

// Holds the counts of a "CustomPaperData" record to 9 user and 20 device papers, before anything
// is sized or indexed by them.
void Prn_HoldCustomPaperCounts(CustomPaperData* papers);

// The paper list: model papers, user papers (from `papers`, may be null), device custom papers
// (when the model registers papers on the device and `papers` is given) and, with `withForms`,
// the forms of `printer` that Prn_IsServerFormUsable accepts. Returns the count; *out is a
// LocalAlloc block of count + 1 zero-filled entries (the last with an empty key), or null with 0.
int Prn_BuildPaperList(HANDLE printer, const CustomPaperData* papers, BOOL withForms, PaperListEntry** out);
// The output-paper list: model output papers, user and device papers keyed "OutCustomPaper", and
// the forms of `paperList` that lie within the user-paper ranges. Same return as above.
int Prn_BuildOutputPaperList(const CustomPaperData* papers, const PaperListEntry* paperList, PaperListEntry** out);

// Appends the device custom papers of `table` (at most 20) to `list` under `key`.
void Prn_AppendDeviceCustomPapers(std::vector<PaperListEntry>& list, const DeviceCustomPaperData* table,
                                  const char* key);
// Writes the device custom papers of `table` after the user papers of `papers` and sets the
// device count; papers that do not fit the 29 entries are left out.
void Prn_MergeDeviceCustomPapers(CustomPaperData* papers, const DeviceCustomPaperData* table);

// The sheet's lists as hooked in (null and 0 before the build, after the free, or when the
// memory could not be had).
const PaperListEntry* Prn_SheetPaperList(const BYTE* workArea, int* count);
const PaperListEntry* Prn_SheetOutputPaperList(const BYTE* workArea, int* count);
// The sheet's copy of "CustomPaperData" (with the device papers merged in).
CustomPaperData* Prn_SheetCustomPaperData(BYTE* workArea);
