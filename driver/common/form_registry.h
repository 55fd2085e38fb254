// The registered overlay forms of a user and printer as they are stored under the user's key of
// the printer: "FormCount" (REG_DWORD) and one REG_SZ value "Form%d" per form, numbered from 1,
// with "FormLastAccessed" (REG_DWORD) naming the form a job records. The document sheet rewrites
// the whole list; a print job that records a new form file appends its path. Both go through
// these functions, so that both write the same values.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/advapi32.h"
#include "win/types.h"

// "Form1", "Form2", ...
std::u16string Frm_ValueName(DWORD number);
// The path registered as form `number`; empty when there is none, or the value is no text or
// longer than MAX_PATH characters.
std::u16string Frm_ReadPath(HKEY key, DWORD number);
// "FormCount" into *count (0 unless read): ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the user has
// none yet, or another error (also for a value that is not a REG_DWORD).
LONG Frm_ReadCount(HKEY key, DWORD* count);
// Value `number` with the text and its terminator (at most `limit` characters of `text`).
bool Frm_WriteEntry(HKEY key, DWORD number, const std::u16string& text, size_t limit = 259);
// "FormCount" = count, then the values numbered count + 1 to `old` are removed.
bool Frm_FinishList(HKEY key, DWORD count, DWORD old);
// The number under which `path` is registered (letter case ignored); 0 when it is not or the count
// cannot be read.
DWORD Frm_FindPath(HKEY key, const std::u16string& path);
// Runs `change` on `key` inside one registry transaction: other processes see all of what it
// changed, or nothing when it answers false or a write fails. False then.
bool Frm_ChangeInTransaction(HKEY key, const std::function<bool(HKEY key)>& change);
// Registers `path` in one transaction, so that jobs recording forms at once neither lose a form nor
// share a number: the number it is registered under (letter case ignored), appended as the next one
// and counted when it is not, which also becomes "FormLastAccessed". 0, with nothing changed, when
// the count cannot be read (a missing count is none) or a write fails.
DWORD Frm_RegisterPath(HKEY key, const std::u16string& path);
// The same, inside a transaction the caller runs (Frm_ChangeInTransaction); 0 when a write fails.
DWORD Frm_RegisterPathIn(HKEY joined, const std::u16string& path);
// Writes `list` as the registered forms, followed by the forms registered since
// `registeredAtOpen` was read (by a job recording one meanwhile), so that writing a list never
// unregisters a form no one removed; "FormLastAccessed" follows such a form to its new number.
// Call it inside Frm_ChangeInTransaction. False when a write fails.
bool Frm_SaveList(HKEY joined, const std::vector<std::u16string>& list,
                  const std::vector<std::u16string>& registeredAtOpen);
// Whether `name` is one of the values the list of forms is kept in: "FormCount",
// "FormLastAccessed" and the numbered "Form%d" (letter case ignored).
bool Frm_IsListValue(std::u16string_view name);
// Takes back the registration of `path` as form `number` that a job made (true when there is none
// to take back): the value goes, and "FormCount" goes one down when it was the last form (it is
// removed again when it goes to 0 and the user had no count before, `hadCount` false). A later
// form keeps its number, so then only the value goes. Call it inside Frm_ChangeInTransaction.
bool Frm_UnregisterPath(HKEY key, DWORD number, const std::u16string& path, bool hadCount);
