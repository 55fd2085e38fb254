// Device acquisition of QELMAR_C: the installed options, the media of each input tray and the
// device's custom papers, asked through QELMAR_D and applied to a DevOption.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devmode_block.h"
#include "model.h"
#include "model/media_lists.h"
#include "win/types.h"

// Results of Udc_AcquireDeviceInfo. 1 to 8 may also come from Prn_QueryDeviceAddress with its own
// meanings (bad arguments, export missing, printer not opened, no address, USB queue not ready).
constexpr int kAcquireDone = 0;
constexpr int kAcquireBadArguments = 1;
constexpr int kAcquireExportMissing = 2;
constexpr int kAcquirePrinterNotOpened = 3;
constexpr int kAcquireUnsupportedModel = 9;
constexpr int kAcquireNoBidiLibrary = 10;
constexpr int kAcquireNoAnswer = 11;
constexpr int kAcquireOutOfMemory = 12;
constexpr int kAcquireUsbOptionsFailed = 13;
constexpr int kAcquireUsbTraysFailed = 14;

// One option asked of the device: its key in, the installed value's keyword out (zeros when the
// device knows none). Layout fixed by QELMAR_D.
struct AcquireOptionRequest {
    char feature[32];
    char value[32];
};
static_assert(sizeof(AcquireOptionRequest) == 64);

// One tray asked of the device: its key in, six keyword answers and the entry-paper name out.
// Layout fixed by QELMAR_D.
struct AcquireTrayStatus {
    char trayKey[32];
    char paperSize[32];
    char orientation[32];
    char mediaType[32];
    char weight[32];
    char colour[32];
    char prePunched[32];
    int32_t trayValue;
    char16_t trayName[128];
    char entryPaperName[128];
};
static_assert(offsetof(AcquireTrayStatus, entryPaperName) == 484);
static_assert(sizeof(AcquireTrayStatus) == 612);

// The id of the first item of `list` (records walked by their own size up to an empty key) whose
// key equals `keyword`, letter case ignored. An empty keyword finds nothing.
BOOL Udc_FindOptionItemId(const OptionListItem* list, const char* keyword, DWORD* id);
// Asks the device behind `printerName` and applies its answers to `devOption` (unchanged unless
// the result is 0). `optionsChanged` gets 1 when a selection changed, `traysFound` 1 when any tray
// answer was known; custom papers are fetched and stored as "M-CustomPaperData" only with
// `withCustomPapers` and when the model asks for them.
int Udc_AcquireDeviceInfo(int checkQueue, HMODULE deviceLibrary, LPCWSTR printerName, DevOption* devOption,
                          int* optionsChanged, int* traysFound, int withCustomPapers);
// The part after the address is known: `printer` is the open queue, `isUsb` and `address` what
// Prn_QueryDeviceAddress answered.
int Udc_AcquireWithAddress(HMODULE deviceLibrary, LPCWSTR printerName, HANDLE printer, int isUsb, const char* address,
                           DevOption* devOption, int* optionsChanged, int* traysFound, int withCustomPapers);
// At printer set-up: with automatic acquisition on, acquires into the block's DevOption and stores
// the block's device record when that worked.
void Udc_AcquireAtInitialize(LPCWSTR printerName, DModeBlock* block);

struct SheetContext;
// At the start of the document sheet: the device's header/footer list and overlay list into the
// page work area's buffers through QELMAR_U, with their received flags. Gives up quietly at every
// missing piece, the flags then staying 0.
void Udc_RequestDeviceLists(SheetContext* context, LPCWSTR printerName, HMODULE uiLibrary, HMODULE deviceLibrary);
