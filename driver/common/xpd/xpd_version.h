// The driver's version texts: where each comes from (the "Version" entries of QELMAR_D.XPD,
// QELMAR__.XPD and QELMAR_M.XPD, the constraint file header) and the readers that fetch them.
// A text whose item is missing keeps its built-in value.
#pragma once

#include "win/types.h"
#include "xpd/xpd_file.h"
#include "xpd/xpd_rules.h"

constexpr DWORD kVersionTextChars = 32;  // at most 31 characters and the terminator
constexpr DWORD kVersionKeyChars = 260;  // keys are read with at most 259 characters

// The six version texts of one library, UTF-16.
struct DriverVersionTexts {
    WCHAR driver[kVersionTextChars];      // "Ver_driver" of QELMAR__.XPD, built-in "1.2.6"
    WCHAR basic[kVersionTextChars];       // "Ver_Basic" of QELMAR_D.XPD, built-in "6"
    WCHAR uiSetup[kVersionTextChars];     // "Ver_UISetup" of QELMAR_D.XPD, built-in "6"
    WCHAR localize[kVersionTextChars];    // "Ver_Localize" of QELMAR_D.XPD, built-in "6"
    WCHAR command[kVersionTextChars];     // "Ver_Command" of QELMAR_M.XPD, built-in "6"
    WCHAR constraint[kVersionTextChars];  // constraint file header, built-in "5"
};

// The process-wide version texts of this library, and their reset to the built-in values.
DriverVersionTexts* Mdl_VersionTexts();
void Mdl_ResetVersionTexts();

// ASCII text at `offset` into `out` of `size` bytes: at most min(size - 1, 259) characters,
// stopping at the terminator or a failed read; the rest of `out` is zero.
void Xpd_ReadVersionString(XpdFile* file, DWORD offset, char* out, DWORD size);
// UTF-16 text at `offset` into `out` of `count` units: at most min(count - 1, 31) characters,
// stopping at the terminator or a failed read; the rest of `out` is zero.
void Xpd_ReadVersionWString(XpdFile* file, DWORD offset, WCHAR* out, DWORD count);

// "Ver_Basic", "Ver_UISetup", "Ver_Localize" from the "Version" entry of an open QELMAR_D.XPD.
void Mdl_LoadUiVersions(XpdFile* file);
// "Ver_driver" of QELMAR__.XPD and "Ver_Command" of QELMAR_M.XPD beside `self` (nothing happens
// when the file cannot be opened), or at a given path.
void Mdl_LoadDriverVersion(HMODULE self);
void Mdl_LoadDriverVersionFrom(LPCWSTR path);
void Mdl_LoadCommandVersion(HMODULE self);
void Mdl_LoadCommandVersionFrom(LPCWSTR path);
// The constraint version: the header's version text (ANSI, at most 31 characters) when its tag
// is "Ver_Cst" (case ignored); any other tag keeps the current text.
void Mdl_ApplyConstraintVersion(const ConstraintFileHeader* header);
