// Records of user authentication and device access, shared byte for byte by QELMAR_U, QELMAR_C and
// the device-API library QELMAR_O (and the test stand-in for it): the stored settings copy, the
// middle-server login form as the device hands it out and as the registry caches it, the saved
// answers, the device's header/footer and overlay lists and one device connection. Every offset
// is part of a stored or exchanged format and is pinned below at compile time.
//
// Texts marked "enc" are stored cache texts (Auth_EncryptCacheText): a byte buffer with a 16-bit
// stored length beside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

constexpr int kMaxFormItems = 10;    // items of a middle-server form this driver handles
constexpr int kMaxListEntries = 20;  // entries of a list item (kinds 6 and 7)
constexpr int kMaxDeviceHeaderFooters = 20;
constexpr int kMaxDeviceOverlays = 100;
constexpr int kMaxDeviceServers = 20;

#pragma pack(push, 1)

// ---- Stored settings ----

// The flat copy of a user's authentication values that the registry operations work on, that
// QELMAR_C stores as "UserSettingInfo" and that the renderer receives.
struct AuthSettingRecord {
    BYTE userType;  // 0 public user, 1 recorded user
    BYTE reserved1;
    WCHAR userName[81];
    BYTE userPass[81];  // stored password bytes
    BYTE reserved2;
    SHORT userPassLen;
    WCHAR departmentName[13];
    BYTE departmentPass[73];
    BYTE reserved3;
    SHORT departmentPassLen;
    SHORT serverNumber;  // authentication server number, 1 to 20
    WCHAR securePrintId[17];
    BYTE securePrintPass[73];
    BYTE reserved4;
    SHORT securePrintPassLen;
    BYTE outputMethod;  // 3 = secure print
    BYTE reserved5;
    WCHAR boxFileName[31];
    WCHAR boxNumber[17];
};
static_assert(sizeof(AuthSettingRecord) == 560);
static_assert(offsetof(AuthSettingRecord, userName) == 2 && offsetof(AuthSettingRecord, userPass) == 164);
static_assert(offsetof(AuthSettingRecord, userPassLen) == 246 && offsetof(AuthSettingRecord, departmentName) == 248);
static_assert(offsetof(AuthSettingRecord, departmentPass) == 274 &&
              offsetof(AuthSettingRecord, departmentPassLen) == 348);
static_assert(offsetof(AuthSettingRecord, serverNumber) == 350 && offsetof(AuthSettingRecord, securePrintId) == 352);
static_assert(offsetof(AuthSettingRecord, securePrintPass) == 386 &&
              offsetof(AuthSettingRecord, securePrintPassLen) == 460);
static_assert(offsetof(AuthSettingRecord, outputMethod) == 462 && offsetof(AuthSettingRecord, boxFileName) == 464);
static_assert(offsetof(AuthSettingRecord, boxNumber) == 526);

// ---- The middle server's login form, as QELMAR_O fills it ----

enum : BYTE {
    kFormItemText = 1,
    kFormItemNumber = 2,
    kFormItemChoice = 3,
    kFormItemDateTime = 4,
    kFormItemFixedText = 5,
    kFormItemList = 6,
    kFormItemHiddenList = 7,
    kFormItemText9 = 9,
    kFormItemText10 = 10,
};

struct FormListEntry {
    char key[32];
    char text[128];
    BYTE reserved[8];
};
struct FormEntryList {
    BYTE count;  // at most 20 are read
    FormListEntry entries[kMaxListEntries];
};
struct FormTextDef {  // kinds 1 at 364
    char defaultText[256];
    BYTE editStyle;  // 1 normal, 2 password, other: no edit field
    BYTE charClass;  // 2 printable ASCII, 3 letters and digits, other any
    BYTE minLength;
    BYTE reserved;
};
struct FormNumberDef {  // kind 2 at 624
    LONG defaultValue;
    BYTE editStyle;
    BYTE flag;
    BYTE reserved[2];
    LONG minimum;
    LONG maximum;
};
struct FormChoiceDef {  // kind 3 at 640
    BYTE defaultFirst;  // nonzero = the first choice
    char first[32];
    char second[32];
    BYTE reserved;
};
struct FormDateDef {  // kind 4 at 706
    SHORT year;
    char month[8];
    char day[8];
    char hour[8];
    char minute[8];
    char zoneHours[8];
    char zoneMinutes[8];
    BYTE dateKind;    // 1 date and time, 2 date, 3 time, 4 date, time and zone
    BYTE noDefaults;  // 1 = no default values
};
struct FormFixedDef {  // kind 5 at 758
    char text[256];
};
struct FormListDef {  // kind 6 at 1014
    char defaultKey[32];
    BYTE flag;
    FormEntryList list;
};
struct FormHiddenListDef {  // kind 7 at 4408
    BYTE flag;
    char keys[kMaxListEntries][32];
    BYTE flag2;
    FormEntryList list;
};
struct FormText9Def {  // kinds 9 (8411) and 10 (8719)
    char defaultText[256];
    BYTE flag;
    char text32[32];
    char text16[16];
    BYTE charClass;
    BYTE minLength;
    BYTE reserved;
};

struct MiddleServerItem {
    BYTE byte0;
    char label[64];
    char note[256];
    char key[32];
    BYTE displayMode;  // 2 = hidden
    BYTE inputMode;    // 2 hidden, 3 required, 4 read-only
    char note8[8];
    BYTE kind;
    FormTextDef text;
    FormNumberDef number;
    FormChoiceDef choice;
    FormDateDef date;
    FormFixedDef fixed;
    FormListDef list;
    FormHiddenListDef hiddenList;
    FormText9Def text9;
    FormText9Def text10;
    BYTE reserved;
};
static_assert(sizeof(MiddleServerItem) == 9028);
static_assert(offsetof(MiddleServerItem, key) == 321 && offsetof(MiddleServerItem, kind) == 363);
static_assert(offsetof(MiddleServerItem, text) == 364 && offsetof(MiddleServerItem, number) == 624);
static_assert(offsetof(MiddleServerItem, choice) == 640 && offsetof(MiddleServerItem, date) == 706);
static_assert(offsetof(MiddleServerItem, fixed) == 758 && offsetof(MiddleServerItem, list) == 1014);
static_assert(offsetof(MiddleServerItem, list) + offsetof(FormListDef, list) == 1047);
static_assert(offsetof(MiddleServerItem, hiddenList) == 4408);
static_assert(offsetof(MiddleServerItem, hiddenList) + offsetof(FormHiddenListDef, flag2) == 5049);
static_assert(offsetof(MiddleServerItem, text9) == 8411 && offsetof(MiddleServerItem, text10) == 8719);
static_assert(offsetof(MiddleServerItem, text9) + offsetof(FormText9Def, charClass) == 8716);

struct MiddleServerSetting {
    char serverName[32];
    SHORT itemCount;  // as received; at most 10 are handled
    BYTE reserved[2];
    MiddleServerItem items[100];
    char trailingText[936];
};
static_assert(sizeof(MiddleServerSetting) == 903772 && offsetof(MiddleServerSetting, trailingText) == 902836);

// ---- The registry's cache of the form ("ControlInfo") ----

// A stored cache text of N bytes with its length after it, Pad bytes between them (the length
// lies at an even offset of the record).
template <size_t N, size_t Pad = N % 2>
struct EncText {
    char bytes[N];
    BYTE pad[Pad];
    SHORT length;
};
template <size_t N>
struct EncText<N, 0> {
    char bytes[N];
    SHORT length;
};
static_assert(sizeof(EncText<49>) == 52 && offsetof(EncText<49>, length) == 50);

struct CiListEntry {
    EncText<49> key;
    EncText<145> text;
};
struct CiEntryList {
    BYTE count;
    BYTE reserved;
    CiListEntry entries[kMaxListEntries];
};
struct CiText {  // kinds 1 and 5
    EncText<401> text;
    BYTE editStyle, charClass, minLength, reserved;  // kind 1 only
};
struct CiNumber {
    EncText<33> value;
    BYTE editStyle;
    BYTE flag;
    BYTE reserved[2];
    LONG minimum;
    LONG maximum;
};
struct CiChoice {
    EncText<17> value;
    EncText<49> first;
    EncText<49> second;
};
struct CiDateSlot {
    char bytes[17];
    BYTE pad;
    SHORT length;
};
struct CiDate {
    CiDateSlot slots[7];  // year, month, day, hour, minute, zone hours, zone minutes
    BYTE dateKind;
    BYTE noDefaults;
};
struct CiList {
    EncText<49> defaultKey;
    BYTE flag;
    BYTE reserved;
    CiEntryList list;
};
struct CiHiddenList {
    BYTE flag;
    char keys[kMaxListEntries][49];
    BYTE pad;
    SHORT keyLengths[kMaxListEntries];
    BYTE flag2;
    BYTE reserved;
    CiEntryList list;
};
struct CiText9 {
    EncText<401> text;
    BYTE flag;
    BYTE reserved;
    EncText<49> text32;
    EncText<33> text16;
    BYTE charClass, minLength, lastByte;
};
struct ControlInfoItem {
    BYTE byte0;
    EncText<81, 0> label;
    EncText<273> note;
    EncText<49> key;
    BYTE displayMode;
    BYTE reserved1;
    EncText<17> note8;
    BYTE inputMode;
    BYTE kind;
    union {
        BYTE raw[5026];
        CiText text;
        CiNumber number;
        CiChoice choice;
        CiDate date;
        CiList list;
        CiHiddenList hiddenList;
        CiText9 text9;
    } u;
    BYTE reserved2[2];
};
static_assert(sizeof(ControlInfoItem) == 5464);
static_assert(offsetof(ControlInfoItem, label.length) == 82);
static_assert(offsetof(ControlInfoItem, note) == 84 &&
              offsetof(ControlInfoItem, note) + offsetof(EncText<273>, length) == 358);
static_assert(offsetof(ControlInfoItem, key) == 360 && offsetof(ControlInfoItem, displayMode) == 412);
static_assert(offsetof(ControlInfoItem, note8) == 414 && offsetof(ControlInfoItem, inputMode) == 434);
static_assert(offsetof(ControlInfoItem, kind) == 435 && offsetof(ControlInfoItem, u) == 436);
static_assert(436 + offsetof(CiText, text) + offsetof(EncText<401>, length) == 838 &&
              436 + offsetof(CiText, editStyle) == 840);
static_assert(436 + offsetof(CiNumber, value) + offsetof(EncText<33>, length) == 470 &&
              436 + offsetof(CiNumber, editStyle) == 472);
static_assert(436 + offsetof(CiNumber, minimum) == 476 && 436 + offsetof(CiNumber, maximum) == 480);
static_assert(436 + offsetof(CiChoice, first) == 456 && 436 + offsetof(CiChoice, second) == 508);
static_assert(436 + offsetof(CiChoice, second) + offsetof(EncText<49>, length) == 558);
static_assert(436 + offsetof(CiDate, dateKind) == 576 && 436 + offsetof(CiDate, noDefaults) == 577);
static_assert(offsetof(CiDateSlot, length) == 18);
static_assert(436 + offsetof(CiList, flag) == 488 && 436 + offsetof(CiList, list) == 490);
static_assert(436 + offsetof(CiList, list) + offsetof(CiEntryList, entries) == 492 && sizeof(CiListEntry) == 200);
static_assert(offsetof(CiListEntry, text) + offsetof(EncText<145>, length) == 198);
static_assert(436 + offsetof(CiHiddenList, keys) == 437 && 436 + offsetof(CiHiddenList, keyLengths) == 1418);
static_assert(436 + offsetof(CiHiddenList, flag2) == 1458 && 436 + offsetof(CiHiddenList, list) == 1460);
static_assert(436 + sizeof(CiHiddenList) == 5462);
static_assert(436 + offsetof(CiText9, flag) == 840 && 436 + offsetof(CiText9, text32) == 842);
static_assert(436 + offsetof(CiText9, text32) + offsetof(EncText<49>, length) == 892 &&
              436 + offsetof(CiText9, text16) == 894);
static_assert(436 + offsetof(CiText9, text16) + offsetof(EncText<33>, length) == 928 &&
              436 + offsetof(CiText9, charClass) == 930);

constexpr char kControlInfoMagic[4] = {'Z', 'Q', 'C', 'I'};
constexpr double kControlInfoVersion = 42.05;
struct ControlInfo {
    char magic[4];
    BYTE zero1[4];
    double version;
    DWORD renewalFlag;
    char serverName[32];
    SHORT itemCount;  // as received
    BYTE zero2[2];
    ControlInfoItem items[kMaxFormItems];
    EncText<50> trailingText;
    BYTE zero3[4];
};
static_assert(sizeof(ControlInfo) == 54752);
static_assert(offsetof(ControlInfo, renewalFlag) == 16 && offsetof(ControlInfo, itemCount) == 52);
static_assert(offsetof(ControlInfo, items) == 56 && offsetof(ControlInfo, trailingText) == 54696);
static_assert(offsetof(ControlInfo, trailingText) + offsetof(EncText<50>, length) == 54746);

// ---- The user's answers ("InterimUI", "InterimUITmp") ----

struct AnswerDate {
    BYTE dateKind;
    char year[17];
    SHORT yearLength;
    CiDateSlot slots[6];  // month, day, hour, minute, zone hours, zone minutes
};
struct AnswerListChoice {
    EncText<33> key;
    LONG found;  // 1 when the default key was among the entries
};
struct InterimAnswer {
    char key[32];
    BYTE kind;
    BYTE reserved[3];
    union {
        EncText<401> text;      // kinds 1, 5, 9, 10
        EncText<17> number;     // kinds 2 and 3
        AnswerDate date;        // kind 4
        AnswerListChoice list;  // kind 6
    } u;
};
static_assert(sizeof(InterimAnswer) == 440);
static_assert(36 + offsetof(EncText<401>, length) == 438 && 36 + offsetof(EncText<17>, length) == 54);
static_assert(36 + offsetof(AnswerDate, year) == 37 && 36 + offsetof(AnswerDate, yearLength) == 54);
static_assert(36 + offsetof(AnswerDate, slots) == 56 &&
              36 + offsetof(AnswerDate, slots) + 5 * sizeof(CiDateSlot) == 156);
static_assert(36 + offsetof(AnswerListChoice, key) + offsetof(EncText<33>, length) == 70 &&
              36 + offsetof(AnswerListChoice, found) == 72);

struct InterimUI {
    DWORD renewalFlag;
    char serverName[32];
    SHORT answerCount;
    BYTE reserved[2];
    InterimAnswer answers[kMaxFormItems];
    char trailingText[32];
};
static_assert(sizeof(InterimUI) == 4472 && offsetof(InterimUI, answers) == 40 &&
              offsetof(InterimUI, trailingText) == 4440);

// ---- Device lists ----

struct DeviceHeaderFooterEntry {
    char registered[34];  // "On" when registered
    char name[326];       // UTF-8
    char dateFormat[32];  // "Date1" .. "Date5"
    char timeFormat[32];  // "Time1", "Time2"
    char header[160];     // UTF-8
    char headerSwitches[4][32];
    char footer[160];
    char footerSwitches[4][32];
};
struct DeviceHeaderFooterList {
    SHORT count;
    BYTE reserved[2];
    DeviceHeaderFooterEntry entries[kMaxDeviceHeaderFooters];
};
static_assert(sizeof(DeviceHeaderFooterEntry) == 1000 && offsetof(DeviceHeaderFooterEntry, name) == 34);
static_assert(offsetof(DeviceHeaderFooterEntry, dateFormat) == 360 && offsetof(DeviceHeaderFooterEntry, header) == 424);
static_assert(offsetof(DeviceHeaderFooterEntry, headerSwitches) == 584 &&
              offsetof(DeviceHeaderFooterEntry, footer) == 712);
static_assert(offsetof(DeviceHeaderFooterEntry, footerSwitches) == 872);
static_assert(sizeof(DeviceHeaderFooterList) == 20004);

struct DeviceOverlayEntry {
    LONG number;  // 1-100
    BYTE present;
    char name[32];  // UTF-8
    char paper[32];
    char orientation[32];
    char color[32];
    BYTE reserved;
    SHORT year;
    char month[8];
    char day[8];
    char resolution[32];
};
struct DeviceOverlayList {
    SHORT count;
    BYTE reserved[2];
    DeviceOverlayEntry entries[kMaxDeviceOverlays];
};
static_assert(sizeof(DeviceOverlayEntry) == 184 && offsetof(DeviceOverlayEntry, paper) == 37);
static_assert(offsetof(DeviceOverlayEntry, year) == 134 && offsetof(DeviceOverlayEntry, resolution) == 152);
static_assert(sizeof(DeviceOverlayList) == 18404);

// What QELMAR_C asks of DVCX_Request_Data.
struct DvcxDataRequest {
    DWORD requestBits;  // 1 header/footer list, 2 overlay list
    DWORD resultBits;
    DWORD headerFooterSize;
    DeviceHeaderFooterList* headerFooter;
    DWORD overlaySize;
    DeviceOverlayList* overlay;
};

// ---- One device connection ----

struct DeviceServerEntry {
    char name[36];
};
struct DvcxCapability {
    BYTE reserved1[16];
    char authType[32];  // "None", "Server", "Device", "MiddleServer"
    SHORT serverCount;
    DeviceServerEntry servers[kMaxDeviceServers];
    char accountTrack[32];  // "None", "AccountPassword", "Password", "OnWithUserAuthentication"
    BYTE publicNoRecord;    // nonzero: a public-user login sends no login record
    BYTE reserved2;
    DWORD renewalFlag;
};
static_assert(sizeof(DvcxCapability) == 808 && offsetof(DvcxCapability, authType) == 16);
static_assert(offsetof(DvcxCapability, serverCount) == 48 && offsetof(DvcxCapability, servers) == 50);
static_assert(offsetof(DvcxCapability, accountTrack) == 770 && offsetof(DvcxCapability, publicNoRecord) == 802);
static_assert(offsetof(DvcxCapability, renewalFlag) == 804);

struct DvcxCheckOutput {
    SHORT value;
    BYTE byte;
    BYTE refused;  // nonzero = refused
    BYTE reserved[20];
};
static_assert(sizeof(DvcxCheckOutput) == 24);

struct DeviceEncryptionSetting {
    char kind[32];
    char key[32];
};
static_assert(sizeof(DeviceEncryptionSetting) == 64);

struct FileInfoRequest {
    LONG zero1;
    LONG first;
    LONG maximum;
    LONG unset1;
    LONG unset2;
    LONG zero2;
};
static_assert(sizeof(FileInfoRequest) == 24);

#pragma pack(pop)

struct LoginRecord {
    DWORD kind;  // 0 for a recorded user, else 2
    char* userName;
    char* userPassword;
    char* department;
    char* departmentPassword;
    SHORT serverNumber;
    char* empty;
};
static_assert(sizeof(LoginRecord) == ABI_64_32(56, 28) && offsetof(LoginRecord, userName) == ABI_64_32(8, 4) &&
              offsetof(LoginRecord, serverNumber) == ABI_64_32(40, 20));
static_assert(offsetof(LoginRecord, empty) == ABI_64_32(48, 24));

struct AnswerEntry {
    char* key;
    SHORT valueCount;  // 1, or 0 for kinds without a value
    char* values[20];  // only the first is used
};
struct AnswerList {
    char* trailingText;
    SHORT count;
    AnswerEntry entries[kMaxFormItems];
};
static_assert(sizeof(AnswerEntry) == ABI_64_32(176, 88) && offsetof(AnswerList, entries) == ABI_64_32(16, 8) &&
              offsetof(AnswerEntry, values) == ABI_64_32(16, 8));

// One device connection; QELMAR_C reads its last result and error name.
struct DvcxSession {
    HMODULE library;  // QELMAR_O; null when the load failed
    LONG loggedIn;
    void* apiHandle;
    DvcxCheckOutput check;
    DvcxCapability capability;
    SHORT checkValue;  // 50001 when the check failed
    BYTE checkByte;
    DWORD lastResult;
    const char* errorName;  // never null
};
