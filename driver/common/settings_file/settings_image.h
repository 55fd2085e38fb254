// The sections of a settings file and an Easy Set body besides "OEMDEV", the 780-byte header
// stored in front of every Easy Set, and the in-memory image that one file or one set is read
// into or written from.
#pragma once

#include <cstddef>

#include "devmode/paper_list.h"
#include "devmode/user_registry.h"
#include "model/device_options.h"
#include "oemdev.h"
#include "settings_file/oemdev_section.h"
#include "settings_file/resident_profiles.h"
#include "settings_file/settings_text.h"
#include "win/types.h"

#pragma pack(push, 1)
// Stored in front of every Easy Set body (printer data and registry); little-endian.
struct EasySetHeader {
    char magic[4];     // "ZQES"
    DWORD versionnum;  // 1
    WCHAR name[32];
    WCHAR comment[256];
    WCHAR model[32];    // driver name
    WCHAR version[16];  // driver version text
    WCHAR system[32];   // "Windows NT x64"
    WCHAR language[8];
    BYTE restoreFlags[8];
    WORD defaultSet;
    WORD iconOn;
    WORD iconNumber;
    BYTE reserved[2];
    DWORD bodyLength;  // bytes of UTF-16 body that follow
};
// One overlay form of a settings image: a host form path, or a device form by file name, form
// name and source type.
struct SettingsFormEntry {
    union {
        WCHAR path[520];
        struct {
            char fileName[41];
            char formName[64];
            BYTE zero[3];
            LONG srcType;
        } device;
    };
};
#pragma pack(pop)
static_assert(sizeof(EasySetHeader) == 780 && offsetof(EasySetHeader, comment) == 72 &&
              offsetof(EasySetHeader, model) == 584 && offsetof(EasySetHeader, version) == 648 &&
              offsetof(EasySetHeader, system) == 680 && offsetof(EasySetHeader, language) == 744 &&
              offsetof(EasySetHeader, restoreFlags) == 760 && offsetof(EasySetHeader, defaultSet) == 768 &&
              offsetof(EasySetHeader, iconNumber) == 772 && offsetof(EasySetHeader, bodyLength) == 776);
static_assert(sizeof(SettingsFormEntry) == 1040 && offsetof(SettingsFormEntry, device.srcType) == 108);
static_assert(sizeof(WatermarkInfo) == 449);

// The display-order entry of the watermark lists (key, shared flag, name: 100 bytes).
struct WatermarkOrderEntry;
constexpr size_t kWatermarkOrderEntryBytes = 100;

// What a reader takes at most from a file or set: page entries of one per-page list, shared and
// private watermarks, display-order entries, custom papers and device options.
constexpr LONG kImageMaxPages = 256;
constexpr DWORD kImageMaxSharedWatermarks = 30;
constexpr DWORD kImageMaxPrivateWatermarks = 20;
constexpr DWORD kImageMaxOrderEntries = 50;
constexpr int kImageMaxCustomPapers = 29;
constexpr int kImageMaxDeviceOptions = kDevOptionSlots;

// One preset of the description data: its key, display name and comment.
struct EasySetPresetName {
    char key[260];
    WCHAR name[32];
    WCHAR comment[256];
};

// One settings file or Easy Set in memory. Lists that a reader allocated belong to the image
// (Es_FreeSettingsImageLists); lists a builder points at belong to their owner.
struct SettingsImage {
    EasySetHeader header;
    OEMDEV* oemdev;
    InterSheetList* interSheet[kInterSheetLists];
    SettingsFormEntry* forms;
    DWORD formCount;
    WatermarkInfo* sharedWatermarks;
    DWORD sharedWatermarkCount;
    WatermarkInfo* privateWatermarks;
    DWORD privateWatermarkCount;
    WatermarkOrderEntry* order;
    DWORD orderCount;
    ResidentProfileEntry* rgbSourceProfiles;
    DWORD rgbSourceProfileCount;
    ResidentProfileEntry* simulationProfiles;
    DWORD simulationProfileCount;
    ResidentProfileEntry* destinationProfiles;
    DWORD destinationProfileCount;
    DevOption devOption;
    CustomPaperData customPapers;
    LONG excelJobCtrl;
    const FixSettingList* fixed;  // handed to "OEMDEV" when an Easy Set body is read
    OemSectionRefusal* refused;   // when set, a read tells here the first value "OEMDEV" refused
};

// Every operation writes (write != 0) or reads the document; TRUE when every key succeeded,
// otherwise FALSE with the last error of the last failing step after the others were done.
// Counts read beyond what the image holds: page entries, watermarks and display-order entries
// are cut to their bounds; "PaperCount" outside 0..29 and "OptionCount" outside 0..64 fail with
// ERROR_INVALID_DATA and take nothing. A read takes a number only as a decimal number of its
// field's width, within the range the field has (a device option one of the model's values for
// it, a switch 0 or 1, a watermark's angle and position those of its editor), and a text only
// when it fits its field and closes the quote it opens; any other value leaves its field, fails
// with ERROR_INVALID_DATA and is told in `refused` of the image when it is the first.
BOOL Es_SerializeEasySetBody(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeSettingsFile(int write, SettingsText* document, SettingsImage* image);

// "DriverInfo" and "EasySetName". Reading with a preset: an empty name or comment takes the
// preset's, and *defaultTaken (when given) becomes 1, else 0.
BOOL Es_SerializeDriverInfo(int write, SettingsText* document, const EasySetPresetName* preset, EasySetHeader* header,
                            int* defaultTaken);
BOOL Es_SerializeExcelJobCtrl(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeInterSheetLists(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8]);
// The form keys depend on the overlay dialog type of the library's model (g_modelRecord).
BOOL Es_SerializeOverlayForms(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8]);
BOOL Es_SerializeWatermarks(int shared, int write, SettingsText* document, SettingsImage* image,
                            const BYTE restoreFlags[8]);
BOOL Es_SerializeWatermarkOrder(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8]);
BOOL Es_SerializeDeviceOptions(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeSourceTrays(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeAcquisition(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeInitialSetting(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeVeltrisco(int write, SettingsText* document, SettingsImage* image);
BOOL Es_SerializeCustomPapers(int write, SettingsText* document, SettingsImage* image);

// Frees every list the image points at (not the image itself) and clears the pointers and counts.
void Es_FreeSettingsImageLists(SettingsImage* image);
