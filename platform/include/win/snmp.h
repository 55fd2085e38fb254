// The SNMP data structures of the system's SNMP manager interface (four-byte packing): object
// identifiers, values, variable bindings and binding lists, and the value type bytes.
#pragma once

#include "win/types.h"

#pragma pack(push, 4)

struct AsnObjectIdentifier {
    UINT idLength;
    UINT* ids;
};

struct AsnOctetString {
    BYTE* stream;
    UINT length;
    BOOL dynamic;
};

struct AsnAny {
    BYTE asnType;
    union {
        LONG number;
        UINT unsigned32;
        AsnOctetString string;
        AsnObjectIdentifier object;
    } asnValue;
};

struct SnmpVarBind {
    AsnObjectIdentifier name;
    AsnAny value;
};

struct SnmpVarBindList {
    SnmpVarBind* list;
    UINT len;
};

#pragma pack(pop)

constexpr BYTE ASN_INTEGER = 0x02;
constexpr BYTE ASN_OCTETSTRING = 0x04;
constexpr BYTE ASN_NULL = 0x05;
constexpr BYTE ASN_OBJECTIDENTIFIER = 0x06;
constexpr BYTE ASN_SEQUENCE = 0x30;
constexpr BYTE ASN_IPADDRESS = 0x40;
constexpr BYTE ASN_COUNTER32 = 0x41;
constexpr BYTE ASN_GAUGE32 = 0x42;
constexpr BYTE ASN_TIMETICKS = 0x43;
constexpr BYTE ASN_OPAQUE = 0x44;

constexpr BYTE SNMP_PDU_GET = 0xA0;
constexpr BYTE SNMP_PDU_RESPONSE = 0xA2;

constexpr LONG SNMP_ERRORSTATUS_NOERROR = 0;
constexpr LONG SNMP_ERRORSTATUS_NOSUCHNAME = 2;
