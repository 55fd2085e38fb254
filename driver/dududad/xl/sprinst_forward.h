// The settings import and export functions for programs of the caller's platform: each call
// loads the QELMAR_U installed for the named printer and that platform, calls its function of the
// same name with the caller's two strings and frees it again. 99 when the library or the
// function is missing.
#pragma once

#include "win/kernel32.h"

constexpr int kSprinstNoUiLibrary = 99;

// The result-code texts from QELMAR_D.XPD beside `self`; the table stays empty without it.
void Sprinst_LoadErrorTexts(HMODULE self);
void Sprinst_FreeErrorTexts();

DLLEXPORT int SPRINST_DefaultSetting(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_FixSetting(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_PersonalInfoImport(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_SettingExport(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_SettingImport(LPCSTR printerName, LPCSTR path);
// Kept for callers that call it; does nothing.
DLLEXPORT int SetChildInfo();
