// The items of the model's option tables: one fixed-size record per choice, each starting with
// size, ASCII key, id, flagged and icon, mostly followed by a UTF-16 display name. The tables are
// built from QELMAR_D.XPD by the model builder and live in memory only; their sizes and offsets
// are pinned because pages, DEVMODE operations and the renderer step through them by size.
#pragma once

#include <cstddef>

#include "win/types.h"

// The system warning icon the listed choices carry (shown while `flagged` is non-zero).
constexpr SHORT kOptionIcon = 32515;
// The system information icon, which the per-page list choices carry instead.
constexpr SHORT kInformationIcon = 32516;

constexpr size_t kOptionKeyChars = 32;   // ASCII keys, at most 31 characters
constexpr size_t kOptionNameChars = 48;  // UTF-16 names of the list items, at most 47
constexpr size_t kShortNameChars = 32;   // UTF-16 names followed by a device value, at most 31
constexpr size_t kDeviceValueChars = 128;

// The common head of every item and value record (48 bytes), spelled out at the start of each
// record so the records stay standard-layout: their offsets can be pinned, and any record can be
// read through OptionRecordHead. `flagged`: the owner-drawn lists show the icon only while it is
// non-zero.
#define OPTION_RECORD_HEAD                                                                                             \
    LONG size;                                                                                                         \
    char key[kOptionKeyChars];                                                                                         \
    LONG id;                                                                                                           \
    LONG flagged;                                                                                                      \
    SHORT icon;                                                                                                        \
    SHORT reserved

struct OptionRecordHead {
    OPTION_RECORD_HEAD;
};
PIN_FIELD(OptionRecordHead, id, 36, 4);
PIN_FIELD(OptionRecordHead, icon, 44, 2);
static_assert(sizeof(OptionRecordHead) == 48);

struct OptionListItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kOptionNameChars];
};
PIN_FIELD(OptionListItem, name, 48, 96);
static_assert(sizeof(OptionListItem) == 144);

// A choice with the text the job output sends for it.
struct OptionValueItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kShortNameChars];
    char deviceValue[kDeviceValueChars];
};
PIN_FIELD(OptionValueItem, deviceValue, 112, 128);
static_assert(sizeof(OptionValueItem) == 240);

struct OptionValueItemWide {
    OPTION_RECORD_HEAD;
    WCHAR name[kOptionNameChars];
    char deviceValue[kDeviceValueChars];
};
PIN_FIELD(OptionValueItemWide, deviceValue, 144, 128);
static_assert(sizeof(OptionValueItemWide) == 272);

// Staple and punch choices; `positions` holds three groups of four values, one group per feed
// class (15, 16, 17), filled at load by Mdl_ApplyFinishPositions.
struct FinishingOptionItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kShortNameChars];
    char deviceValue[kDeviceValueChars];
    LONG positions[12];
};
PIN_FIELD(FinishingOptionItem, positions, 240, 48);
static_assert(sizeof(FinishingOptionItem) == 288);

struct InTrayItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kShortNameChars];
    char deviceValue[kDeviceValueChars];
    BYTE reserved2[16];
};
static_assert(sizeof(InTrayItem) == 256);

struct TrayListItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kShortNameChars];
};
static_assert(sizeof(TrayListItem) == 112);

struct ResolutionItem {
    OPTION_RECORD_HEAD;  // id: position in the table
    WCHAR name[kShortNameChars];
    SHORT horizontalDpi;
    SHORT verticalDpi;
    SHORT combinedValue;
    SHORT bitsPerPixel;  // 1 or 24
};
PIN_FIELD(ResolutionItem, horizontalDpi, 112, 2);
PIN_FIELD(ResolutionItem, bitsPerPixel, 118, 2);
static_assert(sizeof(ResolutionItem) == 120);

// Tab paper: paper width, paper length and tab offset of the default tab-paper geometry.
struct TabPaperSizeItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kOptionNameChars];
    LONG layout[3];
};
PIN_FIELD(TabPaperSizeItem, layout, 144, 12);
static_assert(sizeof(TabPaperSizeItem) == 156);

struct CollateItem {
    OPTION_RECORD_HEAD;
    LONG value;
    char text1[64];
    char text2[64];
};
PIN_FIELD(CollateItem, value, 48, 4);
PIN_FIELD(CollateItem, text2, 116, 64);
static_assert(sizeof(CollateItem) == 180);

struct OutPaperSizeItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kOptionNameChars];
    WCHAR nameCopy[kOptionNameChars];
    WCHAR altName[kOptionNameChars];  // the second view of the settings preview
    WCHAR altNameCopy[kOptionNameChars];
    LONG value1;
    LONG value2;
};
PIN_FIELD(OutPaperSizeItem, altName, 240, 96);
PIN_FIELD(OutPaperSizeItem, value1, 432, 4);
static_assert(sizeof(OutPaperSizeItem) == 440);

// Margins in dots for one output resolution.
struct ResolutionMargins {
    LONG resolution;  // dots per inch
    LONG margins[4];
};
static_assert(sizeof(ResolutionMargins) == 20);

// A model paper; lengths in tenths of a millimetre.
struct PaperSizeItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kOptionNameChars];
    WCHAR nameCopy[kOptionNameChars];
    WCHAR altName[kOptionNameChars];
    WCHAR altNameCopy[kOptionNameChars];  // the preview pane shows this one for the input paper
    char pdlName[128];                    // the page description's name of the paper
    char pdlNameFullBleed[32];            // ... of the oversize sheet full-bleed printing uses
    LONG width;
    LONG length;
    LONG tableAPresent;
    LONG tableA[18];
    LONG valuePairPresent;
    LONG value1;
    LONG value2;
    LONG margins[4];
    ResolutionMargins resolutionMargins[6];
    LONG extraValues[4];
    LONG marginsPresent;
    LONG resolutionMarginsPresent;
    LONG extraValuesPresent;
    LONG bindingSideReversed;  // automatic binding binds the other edge
    LONG value3;
    LONG hasBookletSheet;                  // the booklet fields below are complete
    char bookletBaseKey[kOptionKeyChars];  // the paper whose booklet sheet this item is
    LONG bookletPaperId;
    LONG bookletPageWidth;
    LONG bookletPageLength;
    char bookletPdlName[128];
    char bookletPdlNameNormal[64];
    char bookletPdlNameFullBleed[64];
    LONG tableCPresent;
    LONG tableC[18];
};
PIN_FIELD(PaperSizeItem, name, 48, 96);
PIN_FIELD(PaperSizeItem, altNameCopy, 336, 96);
PIN_FIELD(PaperSizeItem, pdlName, 432, 128);
PIN_FIELD(PaperSizeItem, pdlNameFullBleed, 560, 32);
PIN_FIELD(PaperSizeItem, width, 592, 4);
PIN_FIELD(PaperSizeItem, tableAPresent, 600, 4);
PIN_FIELD(PaperSizeItem, valuePairPresent, 676, 4);
PIN_FIELD(PaperSizeItem, margins, 688, 16);
PIN_FIELD(PaperSizeItem, resolutionMargins, 704, 120);
PIN_FIELD(PaperSizeItem, extraValues, 824, 16);
PIN_FIELD(PaperSizeItem, marginsPresent, 840, 4);
PIN_FIELD(PaperSizeItem, bindingSideReversed, 852, 4);
PIN_FIELD(PaperSizeItem, hasBookletSheet, 860, 4);
PIN_FIELD(PaperSizeItem, bookletBaseKey, 864, 32);
PIN_FIELD(PaperSizeItem, bookletPaperId, 896, 4);
PIN_FIELD(PaperSizeItem, bookletPdlName, 908, 128);
PIN_FIELD(PaperSizeItem, bookletPdlNameNormal, 1036, 64);
PIN_FIELD(PaperSizeItem, bookletPdlNameFullBleed, 1100, 64);
PIN_FIELD(PaperSizeItem, tableCPresent, 1164, 4);
static_assert(sizeof(PaperSizeItem) == 1240);

// The weight units, in the order of their unit numbers 0 to 10.
constexpr int kWeightUnitCount = 11;

// One unit of a paper weight: the weight's key with the unit suffix, and its name in that unit.
struct MediaWeightSlot {
    char key[kOptionKeyChars];
    WCHAR name[kOptionNameChars];
};
static_assert(sizeof(MediaWeightSlot) == 128);

struct MediaWeightItem {
    OPTION_RECORD_HEAD;
    WCHAR name[kShortNameChars];  // the general name
    MediaWeightSlot units[kWeightUnitCount];
    char deviceValue[kDeviceValueChars];
};
PIN_FIELD(MediaWeightItem, units, 112, 1408);
PIN_FIELD(MediaWeightItem, deviceValue, 1520, 128);
static_assert(sizeof(MediaWeightItem) == 1648);

// One engine of "MachineInfo" and its key/value facts; both arrays end with an empty record.
struct MachineInfoValue {
    char key[16];
    char value[16];
};
struct MachineInfoEntry {
    char name[16];
    LONG valueCount;  // including the empty last value
    MachineInfoValue* values;
};

// The compiled-in input trays, completed from "ALL_InTray": key, id, PJL name, and the keys under
// which the tray appears in the seven purpose lists (empty: not listed there).
enum class TrayPurpose {
    FrontCover,
    BackCover,
    SeparatorPage,
    Interleave,
    InserterFront,
    InserterBack,
    PerPageSource,
    Count
};
struct AllInTrayRow {
    char key[kOptionKeyChars];
    SHORT id;
    char deviceValue[kDeviceValueChars];
    char purposeKeys[static_cast<int>(TrayPurpose::Count)][kOptionKeyChars];
};
constexpr int kAllInTrayRows = 17;

// The tray table of this library (17 rows and the empty end row); "ALL_InTray" updates its ids
// and PJL names when the model is built.
AllInTrayRow* Mdl_AllInTrayTable();
// Puts the compiled-in ids and PJL names back.
void Mdl_ResetAllInTrayTable();

// The binding positions a "BindingEdge_MFP" key stands for (AutoBinding 14 to TopBinding 17).
const OptionListItem* Mdl_BindingPositionTable();

// ---- UTF-16 fields of packed records ----
// Copies `text` into a field of `capacity` units at any byte address, cut to capacity - 1 and
// terminated; the rest of the field is zeroed.
void Mdl_SetWideField(void* field, size_t capacity, const WCHAR* text);
// Reads a field of `capacity` units at any byte address into `out` (capacity units), terminated.
void Mdl_GetWideField(const void* field, size_t capacity, WCHAR* out);

// ---- Walking a table ----
// Tables end with an item whose key is empty; these stop there. nullptr tables yield nothing.
template <typename Item>
int Mdl_CountItems(const Item* table)
{
    int count = 0;
    while (table && table[count].key[0]) ++count;
    return count;
}

template <typename Item>
Item* Mdl_FindItemById(Item* table, LONG id)
{
    for (int i = 0; table && table[i].key[0]; ++i)
        if (table[i].id == id) return &table[i];
    return nullptr;
}

// Whole key, letter case ignored.
bool Mdl_KeyEquals(const char* a, const char* b);

template <typename Item>
Item* Mdl_FindItemByKey(Item* table, const char* key)
{
    for (int i = 0; table && table[i].key[0]; ++i)
        if (Mdl_KeyEquals(table[i].key, key)) return &table[i];
    return nullptr;
}
