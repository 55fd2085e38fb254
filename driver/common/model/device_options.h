// The printer-wide side of the settings model: the installable device options of the description
// data with their values, the printer-wide record DevOption and its built-in default, the
// administrator-fixed settings "DD-FixSetting", the secure-print rules and the custom papers
// registered on the device ("M-CustomPaperData"). The stored records are packed little-endian.
#pragma once

#include "model/model_items.h"
#include "model/model_record.h"
#include "win/types.h"
#include "xpd/xpd_file.h"

constexpr int kDevOptionSlots = 64;  // selection slots of DevOption
constexpr int kTrayMediaSlots = 10;

// One installable option: the OptionListItem head with its value list (OptionListItem records
// ending with an empty key; a value's id is its index in the list).
struct DeviceOptionEntry {
    OPTION_RECORD_HEAD;  // size 152; id: index of the option in the table
    WCHAR name[kOptionNameChars];
    OptionListItem* values;
};
PIN_FIELD(DeviceOptionEntry, values, 144, ABI_64_32(8, 4));
static_assert(sizeof(DeviceOptionEntry) == ABI_64_32(152, 148));

#pragma pack(push, 1)

// Media loaded in one input tray. The UTF-16 name may sit at an odd address inside a stored
// record: copy it with memcpy (Mdl_SetWideField / Mdl_GetWideField).
struct TrayMediaSetting {
    char trayKey[32];
    LONG trayId;
    SHORT paperId;         // "PaperSize%d"
    SHORT paperDirection;  // "PaperDir%d"
    SHORT mediaTypeId;     // "PaperType%d"
    SHORT weightId;        // "PaperWeight%d"
    SHORT colorId;         // "PaperColor%d"
    BYTE prePunchedId;     // "PaperPrePunched%d"
    BYTE reserved;
    WCHAR entryPaperName[128];
};
PIN_FIELD(TrayMediaSetting, trayId, 32, 4);
PIN_FIELD(TrayMediaSetting, paperId, 36, 2);
PIN_FIELD(TrayMediaSetting, prePunchedId, 46, 1);
PIN_FIELD(TrayMediaSetting, entryPaperName, 48, 256);
static_assert(sizeof(TrayMediaSetting) == 304);

// The printer-wide settings: media per tray, device key, acquisition, the installed value of
// every device option, and the printer-wide switches.
struct DevOption {
    TrayMediaSetting TrayMedia[kTrayMediaSlots];
    SHORT EncryptionKey;   // a device encryption key is held
    BYTE abDeviceKey[73];  // the device key in its encrypted stored form
    BYTE reserved_3115;
    SHORT nDeviceKeyLen;
    BYTE Veltrisco;
    BYTE reserved_3119;
    SHORT AutoAcquisition;   // acquire the device configuration when a sheet opens
    BYTE CustomAcquisition;  // 0 through the printer's port, 2 at IPAddress
    BYTE reserved_3123;
    WCHAR IPAddress[64];
    LONG OptionCount;              // at most 64
    LONG Option[kDevOptionSlots];  // slot i: selected value index of the option with id i
    SHORT EMFSpool;
    SHORT DisplayConstMsg;
    SHORT UseServerForm;
    SHORT FirstSheetAll;
    SHORT HardSecurityMode;
    SHORT VerifyAuthentic;
    SHORT PopupAuthenticDlg;
    SHORT ConfirmFaxNumber;
    SHORT FixSecurePrint;
    SHORT PopupUserSettingDlg;
    SHORT abNoEntryName[kTrayMediaSlots];
    BYTE WeightUnitDev;  // unit number 0 to 10
    BYTE reserved_3553[3];
};
PIN_FIELD(DevOption, EncryptionKey, 3040, 2);
PIN_FIELD(DevOption, abDeviceKey, 3042, 73);
PIN_FIELD(DevOption, nDeviceKeyLen, 3116, 2);
PIN_FIELD(DevOption, Veltrisco, 3118, 1);
PIN_FIELD(DevOption, AutoAcquisition, 3120, 2);
PIN_FIELD(DevOption, CustomAcquisition, 3122, 1);
PIN_FIELD(DevOption, IPAddress, 3124, 128);
PIN_FIELD(DevOption, OptionCount, 3252, 4);
PIN_FIELD(DevOption, Option, 3256, 256);
PIN_FIELD(DevOption, EMFSpool, 3512, 2);
PIN_FIELD(DevOption, DisplayConstMsg, 3514, 2);
PIN_FIELD(DevOption, UseServerForm, 3516, 2);
PIN_FIELD(DevOption, FirstSheetAll, 3518, 2);
PIN_FIELD(DevOption, HardSecurityMode, 3520, 2);
PIN_FIELD(DevOption, VerifyAuthentic, 3522, 2);
PIN_FIELD(DevOption, PopupAuthenticDlg, 3524, 2);
PIN_FIELD(DevOption, ConfirmFaxNumber, 3526, 2);
PIN_FIELD(DevOption, FixSecurePrint, 3528, 2);
PIN_FIELD(DevOption, PopupUserSettingDlg, 3530, 2);
PIN_FIELD(DevOption, abNoEntryName, 3532, 20);
PIN_FIELD(DevOption, WeightUnitDev, 3552, 1);
static_assert(sizeof(DevOption) == 3556);

// Printer data "DD-FixSetting": up to four settings the administrator fixed.
struct FixSettingEntry {
    char key[32];    // feature key ("OutputMethod", "SelectColor", ...)
    char value[32];  // key of the fixed value
};
struct FixSettingList {
    LONG count;  // entries used, at most 4
    FixSettingEntry entry[4];
};
PIN_FIELD(FixSettingList, entry, 4, 256);
static_assert(sizeof(FixSettingList) == 260);
constexpr int kFixSettingEntries = 4;

// Printer data "M-CustomPaperData": the custom papers registered on the device.
struct DeviceCustomPaperEntry {
    LONG used;       // 1
    char name[52];   // at most 51 characters
    LONG width;      // 0.1 mm
    LONG length;     // 0.1 mm
    LONG trays[10];  // input trays 1 to 20 holding this paper, 0 for unused slots
    SHORT paperId;   // 521 for the first entry, then consecutively
    BYTE reserved[6];
};
PIN_FIELD(DeviceCustomPaperEntry, width, 56, 4);
PIN_FIELD(DeviceCustomPaperEntry, trays, 64, 40);
PIN_FIELD(DeviceCustomPaperEntry, paperId, 104, 2);
static_assert(sizeof(DeviceCustomPaperEntry) == 112);

constexpr int kDeviceCustomPapers = 20;
constexpr SHORT kFirstDeviceCustomPaperId = 521;

struct DeviceCustomPaperData {
    LONG reserved;  // 0
    LONG count;     // entries used
    LONG count2;    // the same number
    DeviceCustomPaperEntry entry[kDeviceCustomPapers];
};
PIN_FIELD(DeviceCustomPaperData, entry, 12, 2240);
static_assert(sizeof(DeviceCustomPaperData) == 2252);

// One custom paper as the device reports it (QELMAR_D's DDProc_InfinitePaperStatus, 20 records).
struct DeviceCustomPaper {
    char name[128];  // empty for an unused record
    LONG length;
    LONG width;
    LONG displayOrder;
};
PIN_FIELD(DeviceCustomPaper, length, 128, 4);
PIN_FIELD(DeviceCustomPaper, displayOrder, 136, 4);
static_assert(sizeof(DeviceCustomPaper) == 140);

#pragma pack(pop)

// ---- Device options ----
// This library's device-option table: nullptr before the build, when the data has no
// "DeviceOption" entry, and after the free.
extern DeviceOptionEntry* g_deviceOptionTable;

// Builds the table from "DeviceOption" and records the option count (at most 64) and the default
// value index of every option in the built-in default DevOption. nullptr when the entry is
// missing, memory runs out or an option's value list cannot be read (nothing is kept then).
DeviceOptionEntry* Xpd_ReadDeviceOptionTable(XpdFile* file, ModelRecord* model);
// The value list of one option; values the model does not allow are dropped ("DevUserAuthentic_
// InterSV" without "InterimAuthenticSetting", every "OpFixSecurePrint" value unless the secure-
// print mode is 2). `defaultIndex`, when given, gets the index of the entry's default value.
// nullptr when the option's entry is missing or memory runs out.
OptionListItem* Mdl_ReadDeviceOptionValues(XpdFile* file, const ModelRecord* model, LPCSTR optionKey,
                                           DWORD* defaultIndex);
// Frees every value list and the table; nullptr is ignored.
void Mdl_FreeDeviceOptionTable(DeviceOptionEntry* table);

// ---- DevOption ----
// The built-in default DevOption of this library (trays: paper 9, direction 1, media 256, weight
// 257, colour 257; AutoAcquisition 1; UseServerForm 1; else zero), completed from the data.
DevOption* Mdl_DefaultDevOption();
void Mdl_ResetDefaultDevOption();
// Completes the default from the data: tray paper (the item of `localePaperKey`, or the entry's
// default item), media type, weight, colour and pre-punched ids, device weight unit, the
// printer-wide switches. Uses g_modelRecord for the secure-print mode.
void Xpd_ReadDefaultDevOption(XpdFile* file, LPCSTR localePaperKey);
// TRUE when an option keyed exactly `optionKey` has the selected value keyed exactly `valueKey`.
// Options beyond the 64th have no selection slot and answer FALSE.
BOOL Mdl_IsDevOptionValue(const DevOption* devOption, const DeviceOptionEntry* table, LPCSTR optionKey,
                          LPCSTR valueKey);
// The value text (at most 16 characters, terminated in `out`) of the first fact whose key begins
// with `keyPrefix` (without regard to case) of the "MachineInfo" records named by the selected
// value of the device option "OpMachine" (names compared over the shorter length, without regard
// to case). FALSE when there is no such option, machine or fact.
BOOL Mdl_GetSelectedMachineValue(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table,
                                 LPCSTR keyPrefix, char out[17]);
// Sets the model's "PrintableWidth" (0.1 mm) from the selected machine's "PrintableWidth" fact;
// nothing when no machine or fact is found.
void Mdl_ApplyMachinePrintableWidth(ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table);

// ---- Fixed settings and secure print ----
// Reads "DD-FixSetting" into `out` (zeroed first). TRUE only for a value of exactly 260 bytes; the
// count is clamped to 0..4 and keys and values are terminated within their fields.
BOOL Mdl_ReadFixSettingList(HANDLE printer, FixSettingList* out);
// TRUE when one of the first `count` entries (at most 4) has `key`, letter case ignored.
BOOL Mdl_IsFixedSetting(const FixSettingList* list, LPCSTR key);
// Secure print fixed by the model's mode: 1 by DevOption's FixSecurePrint, 2 by the installed
// value "EnaOpFixSecurePrint" of option "OpFixSecurePrint".
BOOL Mdl_IsFixSecurePrint(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table);
// ... unless the administrator fixed "OutputMethod" itself.
BOOL Mdl_IsSecurePrintForced(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table,
                             const FixSettingList* fixed);
BOOL Mdl_IsSecurePrintForcedForPrinter(const ModelRecord* model, const DevOption* devOption,
                                       const DeviceOptionEntry* table, HANDLE printer);

// ---- Device custom papers ----
// This library's record of the device's custom papers.
DeviceCustomPaperData* Mdl_DeviceCustomPaperData();
// Rebuilds the record from the device's 20 records (nullptr: empty record), in display order,
// without repeated names; ids from 521. Returns 0.
int Mdl_BuildDeviceCustomPaperData(const DeviceCustomPaper* papers);
// Records that input tray `tray` (1 to 20) holds the custom paper `name`. FALSE for a tray out of
// range, an empty or unknown name, or when every entry of that name has its ten slots used.
BOOL Mdl_AddDeviceCustomPaperTray(int tray, LPCSTR name);
// Writes the record as printer data "M-CustomPaperData" (REG_BINARY, 2,252 bytes).
BOOL Mdl_WriteDeviceCustomPaperData(HANDLE printer);
// Reads "M-CustomPaperData" into `out`: 0 when read, -1 for a nullptr argument, a failed read or
// a value of any size other than 2,252 bytes (then the two counts read 0). The counts are
// clamped to 0..20 and the names terminated within their fields.
int Mdl_ReadDeviceCustomPaperData(HANDLE printer, DeviceCustomPaperData* out);
