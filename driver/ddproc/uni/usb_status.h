// The status of a printer on a USB port, as its print path answers the status job: the key=value
// entries of the answer's "PrinterStatus" section, and their reading as the model, the installed
// options and the media of each input tray.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bdc_binding.h"
#include "mib_queries.h"
#include "win/types.h"

struct UsbStatusEntry {
    char key[256];    // at most 255 characters
    char value[256];  // at most 255 characters
};

// One allocation: this header, then the entries in the order the answer lists the keys.
struct UsbPrinterStatus {
    UsbStatusEntry* entries;
    uint64_t count;
};

// A zero-filled record holding `entries` (keys and values cut to 255 characters); nullptr when
// memory runs out. Freed with Dev_FreeUsbStatus.
UsbPrinterStatus* Dev_MakeUsbStatus(const std::vector<std::pair<std::string, std::string>>& entries);
void Dev_FreeUsbStatus(UsbPrinterStatus* status);
// TRUE when MODEL names a supported model.
BOOL Dev_IsSupportedUsbModel(const UsbPrinterStatus* status);
// The option keyword of each requested feature (cleared when none); FALSE for an unsupported model.
BOOL Dev_MapUsbOptions(const UsbPrinterStatus* status, int count, OptionRequestItem* items);
// The media keywords of each requested tray; FALSE for an unsupported model.
BOOL Dev_MapUsbTrays(const UsbPrinterStatus* status, int count, TrayMediaStatus* trays);

// The request job naming `answerPath` for the answer; false for a path the job cannot carry (a
// double quote or a control character in it).
bool Dev_BuildUsbStatusJob(const std::string& answerPath, std::string& job);
// The "PrinterStatus" section of the answer file `file` (ANSI path) as a record; a file without
// the section gives a record of no entries. nullptr when memory runs out.
UsbPrinterStatus* Dev_ReadUsbStatusFile(const std::string& file);

// Prints the status request on `printer` (opened by the caller) and waits about five seconds for
// the answer; the record, or nullptr when the job could not be sent or no answer came.
DLLEXPORT void* DDProc_GetPrinterStatus_USB(HANDLE printer);
// The exports over the record (the printer handle is not used).
DLLEXPORT void DDProc_DeletePrinterStatus_USB(void* status);
DLLEXPORT BOOL DDProc_IsSupportModel_USB(HANDLE printer, void* status);
DLLEXPORT BOOL DDProc_OptionRequest_USB(HANDLE printer, void* status, int count, void* items);
DLLEXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE printer, void* status, int count, void* trays);
