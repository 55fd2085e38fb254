// Reading the printer's configuration from the device for the Configure page: the installed
// options and the media of each input tray (through QELMAR_D), the device's custom papers, its
// user-authentication and account-track modes and its job-encryption key (through QELMAR_O).
#pragma once

#include "auth/auth_records.h"
#include "model/device_options.h"
#include "oemdev.h"
#include "proc/proc_context.h"
#include "win/types.h"
#include "win/user32.h"

#pragma pack(push, 1)
// One device option asked for: its key in, the device's value keyword out.
struct AcquireOptionItem {
    char feature[32];
    char value[32];
};
static_assert(sizeof(AcquireOptionItem) == 64);
// One input tray asked for: its key in, the keywords of its media out.
struct AcquireTrayItem {
    char trayKey[32];
    char fields[6][32];  // size, direction, media type, weight, colour, pre-punched
    int32_t trayValue;
    WCHAR trayName[128];
    char customPaperName[128];
};
static_assert(sizeof(AcquireTrayItem) == 612);
#pragma pack(pop)

// The request and answers of one acquisition; the caller owns it, the arrays are freed by
// Prn_FreeDeviceRequest.
struct DeviceInfoRequest {
    DWORD optionCount;
    AcquireOptionItem* options;
    DWORD trayCount;
    AcquireTrayItem* trays;
};

// Device messages of the "MessageStr" table.
constexpr int kMsgBdcUnusable = 152, kMsgUnsupportedModel = 153, kMsgNoAnswer = 154;

BOOL Prn_BuildDeviceRequest(DeviceInfoRequest* request, DevOption* devOption);
void Prn_FreeDeviceRequest(DeviceInfoRequest* request);
// Finds the device and, with `fetch`, reads its options and trays into the request. FALSE when
// the device cannot be asked; with `showErrors` the reason is shown.
BOOL Prn_AcquireDeviceConfig(HWND page, PageContext* context, int fetch, int showErrors, DeviceInfoRequest* request);
void Prn_ApplyTrayStatus(HWND page, PageContext* context, char* deviceAddress, int fetchCustomPapers,
                         DeviceInfoRequest* request);
// Takes the option answers into the record; a reported machine other than the selected one resets
// the record to the model's defaults first (after question 438 when `ask` is set and automatic
// acquisition is off; No sets *cancelled and changes nothing).
void Prn_ApplyOptionStatus(HWND page, PageContext* context, char* deviceAddress, int ask, int* cancelled,
                           DeviceInfoRequest* request);
void Prn_AcquireAuthAndKey(HWND page, PageContext* context);
// The selected "DevUserAuthentication" value as its stored code (0 for none of the four).
BYTE Prn_GetAuthTypeCode(const DevOption* devOption);

// The Configure page's refresh of its lists, constraint state, hints and control states after
// the record changed (provided by the page).
void Prn_RefreshConfigurePage(HWND page, PageContext* context);
// The Configure page's tooltip window, which the constraint checks of the page and of the
// dialogs it opens are given (provided by the page; null before a page was opened).
HWND Prn_ConfigurePageTooltip();

// Work-area flags of the acquisition.
LONG Prn_DeviceKeyKnown(const PageContext* context);
// Reads the device's custom-paper table from the printer's data the first time a page of the
// sheet asks (the work area's read flag, cleared when the page goes); later calls do nothing.
void Prn_ReadDeviceCustomPapersOnce(PageContext* context);

extern "C" {
DLLEXPORT BOOL DVCX_GetAuthDevOption(HANDLE printer, char* deviceAddress, DevOption* devOption, int* changed);
DLLEXPORT BOOL DVCX_GetEncryption(HWND owner, HANDLE printer, char* deviceAddress, DevOption* devOption, OEMDEV* dev,
                                  int* ok, DeviceEncryptionSetting* out);
}
