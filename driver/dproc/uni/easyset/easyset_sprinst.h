// The settings import/export functions for deployment tools: export a printer's settings to a
// settings file, import one, make one the administrator's default settings, and fix settings for
// all users. Printer name and path are ANSI; each returns a result code (0 success).
#pragma once

#include "oemdev.h"
#include "settings_file/settings_image.h"
#include "win/types.h"

enum SprinstResult : int {
    kSprinstOk = 0,
    kSprinstNoPrinter = 1,
    kSprinstNoDevMode = 2,
    kSprinstStoreDevMode = 3,
    kSprinstReadDeviceOptions = 4,
    kSprinstDeviceOptions = 5,
    kSprinstNoMemory = 6,
    kSprinstReadFile = 7,
    kSprinstWriteFile = 8,
    kSprinstStoreDefaults = 9,
    kSprinstModel = 10,
    kSprinstLanguage = 11,
    kSprinstVersion = 13,
    kSprinstPersonalValue = 14,
    kSprinstStoreFixSetting = 15,
};

// The watermark and form positions of a record checked against the lists it goes with: 1 when
// the watermark position was reset.
int Es_CheckListPositions(DWORD formCount, DWORD sharedWatermarks, DWORD privateWatermarks, OEMDEV* record);

DLLEXPORT int SPRINST_SettingExport(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_SettingImport(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_DefaultSetting(LPCSTR printerName, LPCSTR path);
DLLEXPORT int SPRINST_FixSetting(LPCSTR printerName, LPCSTR path);
// A user's authentication values from an INI file (section "PersonalInfo") into the user's own
// default settings; 14 when a value breaks its rule (the other values are still stored).
DLLEXPORT int SPRINST_PersonalInfoImport(LPCSTR printerName, LPCSTR path);
