// Byte layouts of the description data files (".XPD"): the container (file head, entry headers,
// item lists, text items, pair lists, ranges) and the typed item records the model tables read.
// All integers are little-endian; every offset is absolute from the start of the file, 0 = none.
// The readers are in xpd_file.h; the meaning of the records belongs to the model builders.
#pragma once

#include <cstddef>

#include "win/types.h"

#pragma pack(push, 1)

// File head at offset 0. The first word is the total file size as the compiler writes it; the
// reader does not rely on it.
struct XpdFileHead {
    DWORD fileSize;
    DWORD directoryLimit;  // every entry header lies below this offset
};
PIN_FIELD(XpdFileHead, directoryLimit, 4, 4);
static_assert(sizeof(XpdFileHead) == 8);

// Entry header; the first at offset 8, each naming the next.
struct XpdEntryHeader {
    char name[32];        // ASCII, NUL-terminated
    DWORD firstTextItem;  // chain of XpdTextItem, or 0
    DWORD recordKind;     // written by the compiler for its dumper; not read by the driver
    DWORD recordSize;     // likewise
    DWORD reserved;
    DWORD next;  // the chain ends at an offset at or beyond the directory limit, or at 0
};
PIN_FIELD(XpdEntryHeader, firstTextItem, 32, 4);
PIN_FIELD(XpdEntryHeader, next, 48, 4);
static_assert(sizeof(XpdEntryHeader) == 52);

// Item list, directly after the entry header.
struct XpdItemList {
    DWORD count;
    DWORD defaultItem;  // offset of the default item record, or 0
    DWORD itemArray;    // offset of `count` u32 item offsets
};
static_assert(sizeof(XpdItemList) == 12);

// Offsets of the parts of an entry relative to its header.
constexpr DWORD kXpdItemListOffset = 52;
constexpr DWORD kXpdRangeOffset = 64;

struct XpdTextItem {
    DWORD key;    // ASCII
    DWORD value;  // ASCII
    DWORD text;   // UTF-16 display text
    DWORD next;   // next text item of the entry's chain
};
static_assert(sizeof(XpdTextItem) == 16);

// First item of a pair-list entry ("FeatureSetting", "DevInfo", "PaperSizeFigure") and of the
// key/value record entries ("ConsumSetting", "DLManagerSetting", "RegistryKeySetting").
struct XpdListDescriptor {
    DWORD count;
    DWORD reserved;
    DWORD records;  // offset of the record array
};
static_assert(sizeof(XpdListDescriptor) == 12);

struct XpdPair {
    char key[32];    // ASCII, at most 31 characters
    char value[32];  // ASCII, at most 31 characters
};
static_assert(sizeof(XpdPair) == 64);

// Numeric range at entry offset + 64.
struct XpdRange {
    BYTE reserved[36];
    LONG minimum;
    LONG maximum;
    LONG defaultValue;
};
PIN_FIELD(XpdRange, minimum, 36, 4);
PIN_FIELD(XpdRange, defaultValue, 44, 4);
static_assert(sizeof(XpdRange) == 48);

// Option item ("MediaWeight", "Staple", "OutputTray", "DoubleSides", ...).
struct XpdOptionItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    LONG id;
    char extra[128];  // for example the value sent to the device
    DWORD reserved2;
};
PIN_FIELD(XpdOptionItem, id, 12, 4);
PIN_FIELD(XpdOptionItem, extra, 16, 128);
static_assert(sizeof(XpdOptionItem) == 148);

// Tray item ("MediaType", "InTray", "ALL_InTray", "Collate").
struct XpdTrayItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    LONG id;
    DWORD reserved2[2];
    LONG value;       // "InTray": the tray is present; "Collate": a value kept with the item
    char extra[128];  // "Collate": two 64-character texts
};
PIN_FIELD(XpdTrayItem, value, 24, 4);
PIN_FIELD(XpdTrayItem, extra, 28, 128);
static_assert(sizeof(XpdTrayItem) == 156);

// Per-resolution margins of a paper: dots per inch and four margins in dots.
struct XpdResolutionMargins {
    LONG resolution;
    LONG margins[4];
};
static_assert(sizeof(XpdResolutionMargins) == 20);

// Paper size item ("PaperSize"); lengths in tenths of a millimetre.
struct XpdPaperSizeItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    DWORD reserved2;
    LONG id;
    DWORD reserved3;
    LONG width;      // "UserPaper": the smallest user width
    LONG length;     // "UserPaper": the smallest user length
    LONG maxWidth;   // "UserPaper" only
    LONG maxLength;  // "UserPaper" only
    LONG tableAPresent;
    LONG tableA[18];  // six 12-byte records
    DWORD reserved4[2];
    LONG valuePairPresent;
    LONG valuePair[2];
    LONG margins[4];  // left, top, right, bottom
    XpdResolutionMargins resolutionMargins[6];
    LONG extraValues[4];
    LONG marginsPresent;
    LONG resolutionMarginsPresent;
    LONG extraValuesPresent;
    DWORD reserved5[2];
    DWORD altText;      // second display text
    char pdlName[128];  // "normal[,fullbleed]"
    LONG bindingSideReversed;
    LONG value3;
    char bookletBaseKey[32];
    LONG bookletValue;
    LONG bookletPageWidth;
    LONG bookletPageLength;
    char bookletPdlName[128];
    LONG tableCPresent;
    LONG tableC[18];
};
PIN_FIELD(XpdPaperSizeItem, id, 16, 4);
PIN_FIELD(XpdPaperSizeItem, width, 24, 4);
PIN_FIELD(XpdPaperSizeItem, tableAPresent, 40, 4);
PIN_FIELD(XpdPaperSizeItem, tableA, 44, 72);
PIN_FIELD(XpdPaperSizeItem, valuePairPresent, 124, 4);
PIN_FIELD(XpdPaperSizeItem, margins, 136, 16);
PIN_FIELD(XpdPaperSizeItem, resolutionMargins, 152, 120);
PIN_FIELD(XpdPaperSizeItem, extraValues, 272, 16);
PIN_FIELD(XpdPaperSizeItem, marginsPresent, 288, 4);
PIN_FIELD(XpdPaperSizeItem, extraValuesPresent, 296, 4);
PIN_FIELD(XpdPaperSizeItem, altText, 308, 4);
PIN_FIELD(XpdPaperSizeItem, pdlName, 312, 128);
PIN_FIELD(XpdPaperSizeItem, bindingSideReversed, 440, 4);
PIN_FIELD(XpdPaperSizeItem, bookletBaseKey, 448, 32);
PIN_FIELD(XpdPaperSizeItem, bookletValue, 480, 4);
PIN_FIELD(XpdPaperSizeItem, bookletPdlName, 492, 128);
PIN_FIELD(XpdPaperSizeItem, tableCPresent, 620, 4);
PIN_FIELD(XpdPaperSizeItem, tableC, 624, 72);
static_assert(sizeof(XpdPaperSizeItem) == 696);

// Output paper size item ("OutPaperSize").
struct XpdOutPaperSizeItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    DWORD reserved2;
    LONG id;
    DWORD reserved3;
    LONG width;
    LONG length;
    BYTE reserved4[276];
    DWORD altText;
    LONG value1;
    LONG value2;
};
PIN_FIELD(XpdOutPaperSizeItem, id, 16, 4);
PIN_FIELD(XpdOutPaperSizeItem, width, 24, 4);
PIN_FIELD(XpdOutPaperSizeItem, length, 28, 4);
PIN_FIELD(XpdOutPaperSizeItem, altText, 308, 4);
PIN_FIELD(XpdOutPaperSizeItem, value2, 316, 4);
static_assert(sizeof(XpdOutPaperSizeItem) == 320);

// Resolution item ("Resolution"); dots per inch.
struct XpdResolutionItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    DWORD reserved2[2];
    LONG horizontal;
    LONG vertical;
    LONG combined;
    LONG bitsPerPixel;
};
PIN_FIELD(XpdResolutionItem, horizontal, 20, 4);
PIN_FIELD(XpdResolutionItem, bitsPerPixel, 32, 4);
static_assert(sizeof(XpdResolutionItem) == 36);

// Tab paper size item ("TabPaperPaperSize").
struct XpdTabPaperItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    LONG id;
    LONG layout[3];  // paper width, paper length, tab offset
};
PIN_FIELD(XpdTabPaperItem, id, 12, 4);
PIN_FIELD(XpdTabPaperItem, layout, 16, 12);
static_assert(sizeof(XpdTabPaperItem) == 28);

// Machine item ("MachineInfo") and its key/value records.
struct XpdMachineInfoItem {
    char name[16];
    DWORD valueCount;
    DWORD values;
};
static_assert(sizeof(XpdMachineInfoItem) == 24);

struct XpdMachineInfoValue {
    char key[16];
    char value[16];
};
static_assert(sizeof(XpdMachineInfoValue) == 32);

// First item of "Country".
struct XpdCountryItem {
    LONG langId;
    DWORD reserved;
};
static_assert(sizeof(XpdCountryItem) == 8);

// Device option item ("DeviceOption"): key at 0, display name at 8.
struct XpdDeviceOptionItem {
    DWORD key;
    DWORD reserved;
    DWORD text;
    DWORD reserved2[4];
};
static_assert(sizeof(XpdDeviceOptionItem) == 28);

// Key/value record of "ConsumSetting", "DLManagerSetting", "RegistryKeySetting".
struct XpdKeyValueRecord {
    char key[32];
    char value[256];
};
static_assert(sizeof(XpdKeyValueRecord) == 288);

// First item of "Torlume": a text item and the web-shop switch in the low byte.
struct XpdShopItem {
    XpdTextItem text;
    DWORD shopSwitch;
};
static_assert(sizeof(XpdShopItem) == 20);

// Watermark item ("Watermark").
struct XpdWatermarkItem {
    DWORD key;
    DWORD reserved[4];
    DWORD title;
    DWORD reserved2[2];
    DWORD text;
    DWORD reserved3[2];
    DWORD faceName;
    WORD style;
    WORD reserved4;
    WORD size;
    WORD reserved5;
    DWORD color;
    WORD angle;
    WORD reserved6;
    LONG x;
    LONG y;
    WORD frame;
    WORD reserved7;
    BYTE flags[3];
    BYTE reserved8;
};
PIN_FIELD(XpdWatermarkItem, title, 20, 4);
PIN_FIELD(XpdWatermarkItem, text, 32, 4);
PIN_FIELD(XpdWatermarkItem, faceName, 44, 4);
PIN_FIELD(XpdWatermarkItem, style, 48, 2);
PIN_FIELD(XpdWatermarkItem, size, 52, 2);
PIN_FIELD(XpdWatermarkItem, color, 56, 4);
PIN_FIELD(XpdWatermarkItem, angle, 60, 2);
PIN_FIELD(XpdWatermarkItem, x, 64, 4);
PIN_FIELD(XpdWatermarkItem, frame, 72, 2);
PIN_FIELD(XpdWatermarkItem, flags, 76, 3);
static_assert(sizeof(XpdWatermarkItem) == 80);

// Named command set ("ColorSettingCommand"): its lines are `lineCount` consecutive XpdPair
// records (key, value) from `firstLine`.
struct XpdCommandSetItem {
    char name[32];  // ASCII, at most 31 characters
    DWORD lineCount;
    DWORD firstLine;
};
PIN_FIELD(XpdCommandSetItem, lineCount, 32, 4);
PIN_FIELD(XpdCommandSetItem, firstLine, 36, 4);
static_assert(sizeof(XpdCommandSetItem) == 40);

#pragma pack(pop)

// Record kinds the compiler writes into the entry header for its dumper (the driver reads each
// entry by its name, never by this code).
enum class XpdRecordKind : DWORD {
    None = 0,
    Text = 1,
    Option = 2,
    Tray = 3,
    PaperSize = 4,
    OutPaperSize = 5,
    Resolution = 6,
    TabPaper = 7,
    MachineInfo = 8,
    Country = 9,
    Pairs = 10,
    Range = 11,
    KeyValue = 12,
    Shop = 13,
    Watermark = 14,
    DeviceOption = 15,
    CommandSets = 16,
};
