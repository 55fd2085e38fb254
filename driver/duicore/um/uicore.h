// QELMAR_C, the printer interface entry: the process-wide data it builds at load, its siblings,
// the DEVMODE work block, the printer events and the driver job identifier. Internal to QELMAR_C.
#pragma once

#include "devmode_block.h"
#include "model.h"
#include "win/kernel32.h"
#include "win/winspool.h"

// ---- Load-time data and siblings ----
constexpr size_t kVendorWordUnits = 128;

// The model record of the description data (nullptr without it): the one way this library reads
// the model. Only the load and release steps write it.
inline const ModelRecord* Udc_Model() { return g_modelRecord; }

// What the library's entry does at process attach and detach.
void Udc_ProcessAttach(HINSTANCE instance);
void Udc_ProcessDetach();

// The vendor word: the first name of every per-user registry path of this library.
LPCWSTR Udc_VendorWord();
// QELMAR_U, loaded on first need and kept until unload; nullptr when it cannot be loaded (tried
// again at the next call).
HMODULE Udc_GetUiLibrary();
// QELMAR_D, loaded afresh at every call; the caller frees it.
HMODULE Udc_LoadDeviceLibrary();
// Reads the model, the device options, the UI encryption, the vendor word and the media list
// columns from QELMAR_D.XPD beside this library. FALSE when the file or its model is missing.
BOOL Udc_LoadDescriptionData();
void Udc_FreeDescriptionData();
// The media list columns of the model; nullptr without data.
MediaListColumns* Udc_MediaListColumns();
// The job identifier's lock, made at attach and deleted at detach.
CRITICAL_SECTION* Udc_JobIdLock();

// 102 NT 4.0, 2 and 3 the older Windows platform, 103 to 105 the 5.x systems, -1 otherwise.
int Udc_GetOsVersionClass();

// ---- The user's Excel job-control flag ----
// TRUE with the value when the user's "ExcelJobCtrl" exists; FALSE with the model default else.
BOOL Udc_ReadExcelJobCtrl(HANDLE printer, DWORD* value);
DWORD Udc_GetExcelJobCtrl(HANDLE printer);
// Creates the user's key when needed.
BOOL Udc_WriteExcelJobCtrl(HANDLE printer, DWORD value);
// Creates or opens the user's key "Software\<vendor>\<driver>\<printer>" of a printer; the
// caller closes it. FALSE when the printer's names cannot be read or the key cannot be made.
BOOL Udc_OpenPrinterUserKey(HANDLE printer, HKEY* key);
// The name of the printer of a handle (PRINTER_INFO_1), at most 259 characters; FALSE when it
// cannot be had (the buffer is then empty).
BOOL Udc_GetPrinterNameFromHandle(HANDLE printer, WCHAR name[260]);

// ---- DEVMODE work block ----
constexpr DWORD DMB_STOREDEV = 0x01;
constexpr DWORD DMB_COPYOUT = 0x02;
constexpr DWORD DMB_MERGEIN = 0x08;
constexpr DWORD DMB_MERGEIN_ALT = 0x2000;
constexpr DWORD DMB_FULLCOPY = 0x1000;

// QELMAR_U's driver version; 0 when QELMAR_U or its export is missing.
WORD Udc_GetDriverVersion();
// Reads only the first 9,216 bytes, so it serves for a bare DEVMODE of this driver too.
BOOL Udc_ValidateDModeBlock(const DModeBlock* block);
// Exported under the name the renderer binds.
extern "C" BOOL _UdcResetSelfDMode(DModeBlock* block, HANDLE printer, LPCWSTR printerName);
int Udc_ReadPrinterDModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName);
BOOL Udc_WritePrivateDevMode(const DModeBlock* block, HANDLE printer);
void Udc_UpdatePublicDevMode(DModeBlock* block, HANDLE printer, LPCWSTR printerName);
// Tells every top-level window that the printer's settings changed (WM_DEVMODECHANGE with the
// printer name, 5 seconds at most, hung windows skipped).
void Udc_BroadcastDevModeChange(LPCWSTR printerName);
void Udc_NormalizeDModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName);
extern "C" DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                       DEVMODEW* devmode);
// The printer's settings, merged with `in` (DMB_MERGEIN), copied to `out` (DMB_COPYOUT,
// DMB_FULLCOPY). DMB_STOREDEV stores the device record and, when the printer's stored DEVMODE
// failed validation, the block's sound DEVMODE in its place. FALSE only when memory runs out.
BOOL Udc_BuildDModeBlock(DModeBlock* out, const DEVMODEW* in, HANDLE printer, LPCWSTR printerName, DWORD flags);
void Udc_ConsumeEasySetFirstOEMDev(HANDLE printer);
void Udc_RecordHostProgram(OEMDEV* record);
// Secure print forced for the printer by the model, its DevOption and the fixed settings.
BOOL Udc_IsSecurePrintForcedForPrinter(const ModelRecord* model, const DevOption* devOption,
                                       const DeviceOptionEntry* table, HANDLE printer);

// ---- Printer set-up ----
extern "C" int _UduPrinterEventInitialize(LPWSTR printerName);
BOOL Udc_IsPrinterInitialized(LPCWSTR printerName);
BOOL Udc_SetPrinterInitialized(LPCWSTR printerName);

// ---- Driver job identifier ----
constexpr size_t kDriverJobIdBytes = 27;
constexpr int DRVESC_SETJOBID = 0x30007;

// Makes the document's identifier and sends it to the renderer of `dc`. Returns 1.
int Udc_MakeDriverJobId(HANDLE printer, HDC dc);
// The last identifier made in this process (27 bytes, zero before the first).
const char* Udc_LastDriverJobId();
// Twelve hex digits of the first adapter that answers; 0 when none does.
int Udc_GetAdapterAddress(WCHAR out[13]);
// Month, day, hour, minute, second (two digits each) and milliseconds (four), UTC.
int Udc_FormatJobTime(WCHAR out[15]);
