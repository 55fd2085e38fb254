// The Easy Sets of a property sheet: the Default set, the shared and private sets and their
// order, which set the current settings came from, and applying a set to the sheet.
#pragma once

#include "proc/proc_context.h"
#include "settings_file/easy_set_store.h"
#include "win/types.h"

// The "MessageStr" message that tells the user the sets could not be stored.
constexpr int kSetsNotStoredMessage = 65;

// A new record of the given settings with the sheet's lists (`context`), or, without a context,
// the built-in default watermarks and ten fresh per-page lists. Freed with LocalFree.
EasySetRecord* Es_BuildEasySetRecord(LPCWSTR name, LPCWSTR comment, const BYTE restoreFlags[8], WORD defaultSet,
                                     WORD iconOn, WORD iconNumber, HANDLE printer, OEMDEV* oemdev,
                                     const PageContext* context);
// The Default set from printer data "DefaultEasySet"; NULL when there is none.
EasySetRecord* Es_ReadDefaultEasySet(HANDLE printer);
// The sheet's list: the Default set, the shared and private sets in the user's order, and the
// current set found and verified. NULL when no Default set can be made.
EasySetList* Es_BuildList(const PageContext* context, LPCWSTR vendorWord);
void Es_FreeList(EasySetList* list);
void Es_FindCurrentSet(const PageContext* context, EasySetList* list, int verify);
BOOL Es_ApplySetSettings(const PageContext* context, const EasySetRecord* record, OEMDEV* target);
BOOL Es_SetMatchesSettings(const PageContext* context, const EasySetRecord* record);
int Es_ValidateListPositions(const PageContext* context, OEMDEV* record);
void Es_ApplySet(const EasySetRecord* record, const PageContext* context);
// Clears each of the four entry-paper references of `record` (paper, binding cover, front and back
// cover) that names no paper or a paper the sheet's list of registered papers no longer holds as
// it was chosen (another media type, weight, colour or punching).
void Es_ValidateEntryPaperRefs(const PageContext* context, OEMDEV* record);
// 16-pixel icons in the Easy Set icon strip (bitmap 480 of the image library).
int Es_GetEasySetIconCount();
