// QELMAR_B, the device-communication library outside the driver: its 24 functions bound by name
// from QELMAR_D's own folder, the session of one conversation with a device, the recognition of
// the supported models and the tables that turn its answers into option and tray keywords.
#pragma once

#include <cstdint>
#include <vector>

#include "mib_queries.h"
#include "model.h"
#include "win/kernel32.h"

constexpr int kBdcFunctionCount = 24;
struct BdcFunctionTable {
    HMODULE module;
    FARPROC functions[kBdcFunctionCount];
};

// The 428-byte record every device query of QELMAR_B receives.
#pragma pack(push, 1)
struct BdcDeviceDescriptor {
    int32_t one1;
    int32_t one2;
    char address[64];
    int32_t commValue;
    BYTE reserved[256];
    char empty[64];
    char community[32];
};
#pragma pack(pop)
static_assert(sizeof(BdcDeviceDescriptor) == 428);

// One tray's media as the device reports it.
struct TrayMediaStatus {
    char trayKey[32];
    char paperSize[32];
    char orientation[32];
    char mediaType[32];
    char weight[32];
    char colour[32];
    char punch[32];
    int32_t trayValue;
    WCHAR trayName[128];
    char entryPaperName[128];
};

// A paper registered on the device, as the entry-paper query hands it back.
struct DeviceEntryPaperName {
    char id[16];
    WCHAR name[128];
    char mediaType[32];
    char weight[32];
    char colour[32];
    char punch[32];
};

struct BdcSession {
    BdcFunctionTable functions{};
    int32_t statusSeed = 1;
    char address[64] = {};
    char community[32] = {};
    BdcDeviceDescriptor descriptor{};
    BYTE version[16] = {};
    BYTE commInfo[336] = {};
    BYTE deviceName[836] = {};
    std::vector<BYTE> firmware, memory, options, inputTrays, outputTrays, finishers;
    BYTE mediaPath[8] = {};
    int32_t optionCount = 0, inputTrayCount = 0, finisherCount = 0;
};

// Lists a device may report are capped at this many records.
constexpr int32_t kBdcMaxRecords = 1024;

// QELMAR_B's full path in the folder of `self`; false when it does not fit.
bool Dev_BdcLibraryPath(HMODULE self, WCHAR (&path)[MAX_PATH]);
// Loads the library at `path` and binds all 24 functions; FALSE (nothing kept) when any is missing.
BOOL Dev_LoadBdcLibrary(LPCWSTR path, BdcFunctionTable* table);
// QELMAR_B loads from QELMAR_D's folder with all its functions and the system's socket libraries load.
BOOL Dev_IsBdcUsable();
// Opens a conversation with the device at `address` through QELMAR_B at `libraryPath`.
BdcSession* Dev_BdcOpenSession(LPCSTR address, LPCWSTR libraryPath);
void Dev_BdcCloseSession(BdcSession* session);
// Asks the version, communication information and device name; FALSE when one fails.
BOOL Dev_BdcAskDevice(BdcSession* session);
// Asks the lists of a supported model (their own failures leave them empty).
void Dev_BdcAskLists(BdcSession* session);
BOOL Dev_BdcIsSupportedModel(const BdcSession* session);
void Dev_BdcMapOptions(const BdcSession* session, int count, OptionRequestItem* items);
void Dev_BdcMapTrays(const BdcSession* session, int count, TrayMediaStatus* trays);
// The device's registered papers (each name once, at most 256) and custom papers (at most the
// capacity *count holds on entry).
BOOL Dev_BdcEntryPaperNames(LPCSTR address, int* count, DeviceEntryPaperName* papers);
BOOL Dev_BdcInfinitePapers(LPCSTR address, int* count, DeviceCustomPaper* papers);
