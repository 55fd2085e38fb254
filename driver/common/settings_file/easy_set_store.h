// Easy Set records and lists: one record per set (header and body in one block), the list of a
// property sheet, and the stores of shared sets (printer data), private sets and the display
// order (the current user's registry).
#pragma once

#include <string_view>
#include <vector>

#include "settings_file/settings_image.h"
#include "settings_file/settings_text.h"
#include "win/types.h"

// One set; its body lies in the same LocalAlloc block right behind the fixed part.
struct EasySetRecord {
    DWORD isDefault;
    DWORD isPrivate;
    EasySetHeader header;
    WCHAR* body;  // header.bodyLength bytes of UTF-16, not terminated
    EasySetRecord* prev;
    EasySetRecord* next;
};

struct EasySetTipNode;
// The sets of one property sheet, and the combo tooltip state of the sheet's selector.
struct EasySetList {
    EasySetRecord* first;
    EasySetRecord* last;
    EasySetRecord* current;  // NULL: the settings match no set
    EasySetTipNode* tips;
    HWND combo;
    HWND page;
    UINT_PTR timer;
    HWND tooltip;
    int hotItem;  // -1: none
};

// The display order read from the user's key.
constexpr int kEasySetOrderMax = 50;
struct EasySetOrderEntry {
    WCHAR name[32];
    LONG isPrivate;
};
struct EasySetOrderTable {
    LONG count;
    EasySetOrderEntry entry[kEasySetOrderMax];
};

constexpr DWORD kEasySetChunkBytes = 16384;
constexpr char kEasySetMagic[4] = {'Z', 'Q', 'E', 'S'};

// A record with the given header (its body length replaced by `bytes`) and body.
EasySetRecord* Es_MakeRecord(const EasySetHeader& header, const WCHAR* body, DWORD bytes);
// The header and the formatted document as a record (isDefault 0, isPrivate 0).
EasySetRecord* Es_RecordFromDocument(const EasySetHeader& header, const SettingsText* document);
// The Easy Set series of the image written into a new document, made into a record.
EasySetRecord* Es_RecordFromImage(SettingsImage* image);
EasySetRecord* Es_CopyRecord(const EasySetRecord* record);
// A parsed text as a record: its header sections read into a zeroed "ZQES" header, default-set
// flag, icon and restore flags cleared, the header written back into the text.
EasySetRecord* Es_RecordFromText(SettingsText* document);
// The same for a settings file, with the name (at most 31 characters) and the comment (at most
// 255) replaced when given.
EasySetRecord* Es_RecordFromFile(LPCWSTR path, LPCWSTR name, LPCWSTR comment);
// A new record with the same fixed part and a body whose header sections are the record's
// header; the old record is freed only on success.
EasySetRecord* Es_RefreshRecordBody(EasySetRecord* record);
// The header sections of a file into a zeroed "ZQES" header; FALSE when the file cannot be parsed.
BOOL Es_ReadFileHeader(LPCWSTR path, EasySetHeader* out);
// Whether the private settings of a file hold only values `model` takes, read as a set made from
// the file would give them (every key but the output method), and its per-page lists, overlay
// forms and watermarks only values their fields take; FALSE with the first value refused in
// `refused` (empty key when the file cannot be parsed).
BOOL Es_CheckFileSettings(LPCWSTR path, const ModelRecord* model, OemSectionRefusal* refused);
// Parses the record's body into a new image pointing at `record` (the caller's): header, private
// settings with the set's restore flags and the lists the flags ask for; a private setting the
// model does not take keeps its value. On a monochrome driver the colour mode becomes 1. NULL on
// failure (free a result with Es_FreeSettingsImageLists and
// GlobalFree).
SettingsImage* Es_LoadEasySetImage(HANDLE printer, const EasySetRecord* record, OEMDEV* oemdev);

BOOL Es_AppendSet(EasySetList* list, EasySetRecord* record, int isPrivate);
EasySetRecord* Es_FindSet(const EasySetList* list, LPCWSTR name, int isPrivate);
void Es_FreeSets(EasySetList* list);

// The stored sets walked into the list: shared sets from printer data, private sets from the
// user key "Software\<vendor>\<driver>\<printer>". The walk stops at the first record that runs
// past the bytes read or that the list refuses; the records before it stay. FALSE only when the
// list cannot be used.
BOOL Es_LoadSharedSets(EasySetList* list, HANDLE printer);
BOOL Es_LoadPrivateSets(EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName);
// The stored records of `bytes` (header and body back to back) appended to the list as the
// stores' loaders do: the walk stops at the first record that runs past the bytes or that the
// list refuses, keeping those before it.
void Es_AppendStoredRecords(EasySetList* list, const BYTE* bytes, size_t size, int isPrivate);
// Each store writes the count 0, the chunks of 16,384 bytes, then the count, and deletes chunks
// past the new count. When a write fails, the store held before is written back and FALSE
// comes back.
BOOL Es_SaveSharedSets(const EasySetList* list, HANDLE printer);
BOOL Es_SaveSharedSetsByName(const EasySetList* list, LPCWSTR printerName);
BOOL Es_SavePrivateSets(const EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName);
// The stored bytes of the sets the key `key` holds ("EasySetDataCnt" and the chunks), up to the
// first chunk that cannot be read; empty without a key. The key is the user's key of the printer
// for the user's own sets, the printer's data key for the shared ones.
std::vector<BYTE> Es_ReadStoredSets(HKEY key);
// Writes the sets of `saved` (as Es_ReadStoredSets read them from a copy of the store that was
// `atOpen` when it was read) over the store of `key` as it is now, so that a list saved from an
// older copy undoes no one else's change: a set saved or deleted in the copy is saved or deleted,
// one it left as it was takes the store's (changed or deleted since), and a set saved in the store
// meanwhile follows the copy's. FALSE when a write fails (the store is then as it was).
BOOL Es_MergeStoredSets(HKEY key, const std::vector<BYTE>& atOpen, const std::vector<BYTE>& saved);
// Whether `name` is one of the values a store keeps the sets in: "EasySetDataCnt" and the chunks
// "EasySetData%04d" (letter case ignored).
bool Es_IsStoredSetsValue(std::u16string_view name);
BOOL Es_SaveOrder(const EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName);
void Es_LoadOrder(EasySetOrderTable* table, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName);
// Puts the records in the order of the table; records it names not follow in their order.
void Es_ApplyOrder(EasySetList* list, const EasySetOrderTable* table);
// The set the record's kind and name point at: kind 0 the Default set (by `defaultName`,
// shared), 1 shared, 2 private, other none.
EasySetRecord* Es_FindSetOfSettings(const EasySetList* list, const OEMDEV* oemdev, LPCWSTR defaultName);
