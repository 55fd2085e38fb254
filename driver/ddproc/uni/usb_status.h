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

// The exports over the record (the printer handle is not used).
DLLEXPORT void DDProc_DeletePrinterStatus_USB(void* status);
DLLEXPORT BOOL DDProc_IsSupportModel_USB(HANDLE printer, void* status);
DLLEXPORT BOOL DDProc_OptionRequest_USB(HANDLE printer, void* status, int count, void* items);
DLLEXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE printer, void* status, int count, void* trays);
