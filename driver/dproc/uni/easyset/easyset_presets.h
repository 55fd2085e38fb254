// Ready-made Easy Sets of the description data: on a printer's first set-up they become its
// shared sets, and the default one gives the printer its first default document settings.
#pragma once

#include "settings_file/easy_set_store.h"
#include "win/types.h"
#include "xpd/xpd_file.h"

struct EasySetPresetNames {
    EasySetPresetName* names;
    int count;
};

// The keys of "EasySet" with the names and comments of their "EasySetName_<key>" entries.
BOOL Es_LoadPresetNames(XpdFile* file, EasySetPresetNames* out);
void Es_FreePresetNames(EasySetPresetNames* names);
// The comment text of a preset: "\n" becomes CR LF, "\r" goes, "\\" becomes one backslash and a
// backslash before any other character goes; cut to 255 characters without a split line break.
void Es_DecodePresetComment(const WCHAR* text, WCHAR out[256]);
// The preset file at `path` as a shared-set record; NULL when it cannot be read.
EasySetRecord* Es_BuildPresetRecord(LPCWSTR path, const EasySetPresetNames* names, const char* key);
// A preset named from the name table shows the built-in watermark of the same key in the
// current language: its title, text and face replace those of the preset's current watermark.
// Nothing changes when the preset has no watermark key or no built-in watermark has that key.
void Es_LocalizePresetWatermark(OEMDEV* record);
// Keeps the substitution pairs whose TrueType face the built-in list knows, with that list's
// device font, index and face sum.
void Es_FilterFontSubstitutions(OEMDEV* record);
// Writes printer data "EasySetFirstOEMDev": the built-in defaults overlaid with the preset.
BOOL Es_StoreFirstPresetSettings(HANDLE printer, const EasySetRecord* record);

DLLEXPORT BOOL SetEasySetPresetByHandle(HANDLE printer);
DLLEXPORT BOOL SetEasySetPreset(LPCWSTR printerName);
