// Settings of one user for one printer, kept in that user's registry hive under
// "Software\<vendor word>\<driver name>\<printer key path>": the user's hive is found through the
// security identifier of the calling thread's token (the spooler impersonating the printing user),
// else of the process. Here also the ten per-page settings lists "InterSheetList1" to 10 and the
// user's "ExcelJobCtrl" switch.
#pragma once

#include <cstddef>

#include "win/advapi32.h"
#include "win/types.h"

constexpr DWORD kKeyPathChars = 260;
constexpr int kInterSheetLists = 10;
constexpr LONG kMaxInterSheetPages = 256;  // "ISPageListNum" is never taken beyond this

// TRUE in QELMAR_X's build, which reads the submitting user's lists and never creates a key; the
// answer comes from one of two one-line sources (user_registry_render.cpp, user_registry_ui.cpp),
// linked by the library's build.
bool Mdl_IsRendererRegistry();

// The process-wide vendor word (built-in "VARDEN TESSORA"); at most 255 characters.
LPCWSTR Mdl_VendorWord();
void Mdl_SetVendorWord(LPCWSTR word);

#pragma pack(push, 1)
// One page entry of a per-page list, stored whole as one registry value.
struct ISPerPage {
    WCHAR szPageNumber[33];
    LONG nPrintType;
    LONG nPaperSource;
    SHORT nStaple;
    SHORT nHolePunch;
    LONG fgStapleEnd;
    LONG fgUseTabPaper;
    WCHAR szTabText[301];
    LONG nTabPos;
    LONG nOrient;
    LONG nPositionV;
    LONG nPositionH;
    WCHAR szFontName[32];
    LONG nStyle;
    DWORD dwSize;
    LONG nRealTabPos;
    LONG nIndex;
    SHORT nInsertSheets;
    SHORT nEntryPaperNameIndex;
    WCHAR szUserMediaName[128];  // the entry paper's name
    SHORT fgConflict;            // the entry breaks a per-page rule (cleared before each check)
    SHORT fgDeclined;            // the user refused the correction of the entry
};
struct TabPaper {
    LONG nPaperSize;
    LONG cx;
    LONG cy;
    LONG ofsHorzTab;
    LONG nNumberOfTab;
    LONG nSpaceAbove;
    LONG nSpaceBelow;
    LONG nGap;
    LONG nTextPosition;
};
// One per-page list: its name, its pages (a separate block of `pageCount` entries) and the two
// tab-paper settings. The same 118 bytes (114 in a 32-bit process) go to the renderer with the
// inter-sheet escape.
struct InterSheetList {
    WCHAR name[17];
    LONG pageCount;
    ISPerPage* pages;
    TabPaper tab1;
    TabPaper tab2;
};
#pragma pack(pop)
static_assert(sizeof(ISPerPage) == 1048 && offsetof(ISPerPage, nPrintType) == 66 &&
              offsetof(ISPerPage, nStaple) == 74 && offsetof(ISPerPage, fgUseTabPaper) == 82 &&
              offsetof(ISPerPage, szTabText) == 86 && offsetof(ISPerPage, nTabPos) == 688 &&
              offsetof(ISPerPage, szFontName) == 704 && offsetof(ISPerPage, nRealTabPos) == 776 &&
              offsetof(ISPerPage, nIndex) == 780 && offsetof(ISPerPage, nInsertSheets) == 784 &&
              offsetof(ISPerPage, szUserMediaName) == 788 && offsetof(ISPerPage, fgConflict) == 1044 &&
              offsetof(ISPerPage, fgDeclined) == 1046);
static_assert(sizeof(TabPaper) == 36 && offsetof(TabPaper, nNumberOfTab) == 16 &&
              offsetof(TabPaper, nTextPosition) == 32);
static_assert(sizeof(InterSheetList) == ABI_64_32(118, 114) && offsetof(InterSheetList, pageCount) == 34 &&
              offsetof(InterSheetList, pages) == 38 && offsetof(InterSheetList, tab1) == ABI_64_32(46, 42) &&
              offsetof(InterSheetList, tab2) == ABI_64_32(82, 78));

// The text form of the token user's SID into `out` (*size characters; out may be null). 0, or
// ERROR_INSUFFICIENT_BUFFER; *size becomes the text length plus one either way. 87 for a null
// size; a failing system call gives its last error.
DWORD Mdl_GetTokenUserSidText(HANDLE token, LPWSTR out, DWORD* size);
// ConvertSidToStringSidW of ADVAPI32.DLL in the system directory, bound at run time; the text is
// freed with LocalFree.
BOOL Mdl_ConvertSidToText(PSID sid, LPWSTR* text);
// The SID text composed by hand, for when the system conversion is not available.
void Mdl_ComposeSidText(const SID* sid, LPWSTR out, size_t capacity);
// Creates or opens `subKey` (null: empty) under HKEY_USERS\<SID text of the calling thread's
// user>, with HKEY_CURRENT_USER as fallback when no token or SID text can be had. QELMAR_X's build
// reads `mode`: nonzero creates or opens, zero only opens an existing key and fails when it is
// missing; the other builds always create or open.
LONG Mdl_CreateUserRegKey(const void* reserved1, DWORD mode, LPCWSTR subKey, HKEY* key);
// The registry path of a printer name (leading backslashes removed, "CSR|server\printer" mapped
// through the client-side rendering provider's data) into `out`: kKeyPathChars characters, or in
// QELMAR_X's build `outSize` characters.
DWORD Mdl_PrinterNameToKeyPath(LPCWSTR printerName, LPCWSTR prefix, LPWSTR out, DWORD outSize);
// The key of list `listNumber` of the calling user. QELMAR_X's build only opens an existing key,
// and takes `machineName`, the computer that submitted the job: when it differs from this
// computer's name the printer is looked up under this computer's name, as the submitting user's
// own machine stored it (this computer\printer); the other builds ignore it and create the key.
HKEY Mdl_OpenInterSheetListKey(const void* reserved1, LPCWSTR machineName, LPCWSTR vendorWord, LPCWSTR printerName,
                               LPCWSTR driverName, int listNumber);

// Lists: load returns a new list (empty when the key cannot be opened), null when memory runs out.
// `machineName` goes to Mdl_OpenInterSheetListKey.
InterSheetList* Mdl_LoadInterSheetList(const void* reserved1, LPCWSTR machineName, LPCWSTR vendorWord,
                                       LPCWSTR printerName, LPCWSTR driverName, int listNumber);
BOOL Mdl_SaveInterSheetList(const void* reserved1, LPCWSTR machineName, LPCWSTR vendorWord, LPCWSTR printerName,
                            LPCWSTR driverName, int listNumber, const InterSheetList* list);
InterSheetList* Mdl_CopyInterSheetList(const InterSheetList* list);
void Mdl_FreeInterSheetList(InterSheetList* list);
void Mdl_DeleteInterSheetPage(InterSheetList* list, int index);
// Leaves out the entries the constraint check marked conflicting (`fgConflict` set), keeping the
// others in their order: what a job prints from a stored list. Nothing for a null list or one
// without pages.
void Mdl_DropConflictingPages(InterSheetList* list);
// Frees the ten per-page lists whose pointers a sheet's page work area keeps (at
// sheet_context::kWorkAreaSheetLists) and clears each pointer; unset pointers are skipped, so a
// second call frees nothing. Nothing for a null area.
void Mdl_FreeSheetInterSheetLists(BYTE* workArea);

// The user's "ExcelJobCtrl" under HKEY_CURRENT_USER\Software\<vendor>\<driver>\<printer>; the
// model default when the key or value is missing. Writing never creates the key.
int Mdl_ReadExcelJobCtrl(HANDLE printer, LPCWSTR vendorWord);
BOOL Mdl_WriteExcelJobCtrl(HANDLE printer, int value, LPCWSTR vendorWord);
