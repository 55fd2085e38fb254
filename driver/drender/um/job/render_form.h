// Overlay form files: finding a registered form in the user's hive, reading and checking a form
// file (the check and the header layout are form_file_check.h's), and writing a captured page
// into one.
#pragma once

#include "core/render_spool.h"
#include "form_file_check.h"
#include "job/render_job.h"

constexpr size_t kFormKeyPathChars = 520;

// The registered path made canonical: terminated within `capacity`, a drive-absolute path with
// "." and ".." resolved (never above the drive's root), naming an existing file that is not a
// folder. 0 otherwise.
int Rnd_CanonicalFormPath(const WCHAR* raw, size_t capacity, WCHAR out[MAX_PATH]);
int Rnd_GetPrinterDriverName(LPCWSTR printerName, WCHAR out[MAX_PATH]);
// "Software\<vendor word>\<driver name>\<printer name without leading backslashes>".
int Rnd_BuildPrinterKeyPath(LPCWSTR vendorWord, LPCWSTR printerName, WCHAR out[kFormKeyPathChars]);
// The canonical path of "Form<formNumber>" among the user's registered forms for the printer.
int Rnd_FindRegisteredForm(LPCWSTR vendorWord, LPCWSTR printerName, int formNumber, WCHAR out[MAX_PATH]);
int Rnd_ReadFileFully(HANDLE file, BYTE* buffer, DWORD count, DWORD* got);
int Rnd_WriteSegmentToFile(const SpoolSegment* segment, HANDLE file);
