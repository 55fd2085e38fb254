// The printer-resident colour profiles of one user and printer: three lists (RGB source,
// simulation, destination) of at most 12 entries each, kept in the current user's registry, and
// the display text of one entry.
#pragma once

#include "oemdev.h"
#include "win/types.h"

// One resident profile: the same 172 bytes as a profile record of OEMDEV, so that choosing one
// copies it into such a record.
using ResidentProfileEntry = ProfileRef;

constexpr DWORD kResidentProfileMax = 12;
// Room for the longest display text: both names, the storage kind's name and the separators.
constexpr DWORD kResidentProfileTextChars = 160;

// Each loader allocates a zeroed list of 12 entries (LocalAlloc; the caller frees it with
// LocalFree) into *list, NULL when that fails, and reads the stored entries into it. *count is
// written only when the stored count can be read (at most 12 is reported); callers set it to 0
// first. An entry that cannot be read stays zeroed.
void Es_LoadResidentRgbSourceProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count);
void Es_LoadResidentSimulationProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count);
void Es_LoadResidentDestinationProfiles(HANDLE printer, ResidentProfileEntry** list, DWORD* count);
// Each store writes the count and the first count entries (at most 12); entries of a longer
// earlier list stay in the key, the count decides what is read back. Nothing is reported.
void Es_SaveResidentRgbSourceProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count);
void Es_SaveResidentSimulationProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count);
void Es_SaveResidentDestinationProfiles(HANDLE printer, const ResidentProfileEntry* list, DWORD count);

// The display text of an entry: "<download name> (<profile name>) <location>", or
// "<download name> <location>" when the profile name is empty; the location is the name of the
// model's "Prof_Location" item whose id is the entry's storage kind (empty when none has it).
// `out` holds kResidentProfileTextChars units. FALSE only for NULL arguments.
BOOL Dlg_FormatResidentProfileName(const ResidentProfileEntry* entry, WCHAR* out);
