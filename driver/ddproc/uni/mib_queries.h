// The records the MIB exports of QELMAR_D share with their callers, and the read-community
// setting the SNMP sessions open with.
#pragma once

#include <cstdint>

#include "win/gdi32.h"
#include "win/types.h"

struct OptionRequestItem {
    char feature[32];  // in: a device-option key such as "OpInTrayUnit"
    char value[32];    // out: the value keyword; all zero when nothing matched
};

struct OptionRequestValue {
    char value[32];
    char oid[256];  // empty: the default value, taken without asking
    char suffix[32];
    int32_t kind;  // 0 exists, 1 number, 2 text, 3 object identifier
    char operand[256];
};

struct OptionRequestRow {
    char feature[32];
    int32_t count;
    const OptionRequestValue* values;
};

struct OptionRequestTable {
    int32_t count;
    const OptionRequestRow* rows;
};

struct ConsumableRow {
    char name[32];
    int32_t kind;  // 1 percentage, 2 state, 3 not asked, 0 failed, 999 the end
    int32_t enabled;
    int32_t stateFlag;
    char suffix[32];
    COLORREF colour;
};

// One supply as the consumables dialog shows it: kind 1 a level of 0 to 100 percent in `colour`;
// kind 2 a state (1 empty, 2 nearly empty, 3 nearly full, 4 full, 5 ready, 6 amount unknown,
// 7 some remaining: the last two for a level the printer reports without a measure); kind 3 not
// asked on this model; kind 0 not read.
struct ConsumableItem {
    char name[32];
    int32_t kind;
    int32_t value;
    COLORREF colour;
};
constexpr int32_t kConsumableAmountUnknown = 6, kConsumableSomeRemaining = 7;

struct MibOverlayRecord {
    char description[128];
    char name[128];
    char storage[32];
};
struct MibOverlayList {
    int32_t count;
    MibOverlayRecord* records;
};

struct MibProfileRecord {
    char description[128];
    char name[128];
    char storage[32];
    int32_t kind;
};
struct MibProfileList {
    struct {
        int32_t count;
        MibProfileRecord* records;
    } lists[3];
};

constexpr size_t kReadCommunityChars = 31;
// Sets the time-outs of the access check's and the queries' sessions in milliseconds (0: the
// designed 1,000 and 2,000); tests wait less for a device that does not answer.
void Dev_SetSnmpTimeouts(int accessMs, int queryMs);
// Sets the read community's default (from the description data; "tamrok" until then).
void Dev_SetDefaultReadCommunity(const char* community);
// The read community: the machine-wide value "SnmpReadCommunity" of the driver's key
// (HKEY_LOCAL_MACHINE\SOFTWARE\<vendor name>) when it is set, else the default. Never logged.
void Dev_ReadCommunity(char (&out)[kReadCommunityChars + 1]);
// The vendor name that names the driver's key.
void Dev_SetVendorName(const char* vendor);
