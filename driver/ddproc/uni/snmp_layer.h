// The SNMP layer of QELMAR_D: nine operations in the shape of the system's SNMP manager interface,
// served by the system's SNMP manager libraries or by the library's own SNMP version 1 client, and
// the encoding pieces of that client (BER elements, object identifiers, the request message and
// the decoding of the answer).
#pragma once

#include <cstdint>

#include "win/kernel32.h"
#include "win/snmp.h"

using SnmpSessionHandle = void*;

struct SnmpFunctionTable {
    BOOL (*strToOid)(LPCSTR text, AsnObjectIdentifier* oid);
    int (*request)(SnmpSessionHandle session, BYTE pduType, SnmpVarBindList* list, LONG* errorStatus, LONG* errorIndex);
    BOOL (*close)(SnmpSessionHandle session);
    SnmpSessionHandle (*open)(LPCSTR agent, LPCSTR community, int timeoutMs, int retries);
    void (*varBindListFree)(SnmpVarBindList* list);
    void (*varBindFree)(SnmpVarBind* binding);
    void (*oidFree)(AsnObjectIdentifier* oid);
    void (*memFree)(void* memory);
    void* (*memAlloc)(UINT bytes);
};

// Fills the table from the system's SNMP manager libraries ("MGMTAPI.DLL" and "SNMPAPI.DLL" of the
// system directory) when both load, else with the built-in client; 1 once the layer is ready, 0
// when the system's libraries lack one of the operations (the layer then stays unavailable).
BOOL Dev_LoadSnmpLayer();
// TRUE when all nine operations are in place.
BOOL Dev_IsSnmpReady();
// Frees the system's libraries and clears the table and its ready counter (process detach).
void Dev_UnloadSnmpLayer();
const SnmpFunctionTable& Dev_SnmpFunctions();

// ---- The built-in client's operations ----
BOOL Dev_SnmpStrToOid(LPCSTR text, AsnObjectIdentifier* oid);
int Dev_SnmpRequest(SnmpSessionHandle session, BYTE pduType, SnmpVarBindList* list, LONG* errorStatus,
                    LONG* errorIndex);
BOOL Dev_SnmpClose(SnmpSessionHandle session);
// The agent's UDP port (161; 0 restores it). Tests point the client at a responder elsewhere.
void Dev_SetSnmpAgentPort(USHORT port);
SnmpSessionHandle Dev_SnmpOpen(LPCSTR agent, LPCSTR community, int timeoutMs, int retries);
void Dev_SnmpVarBindListFree(SnmpVarBindList* list);
void Dev_SnmpVarBindFree(SnmpVarBind* binding);
void Dev_SnmpOidFree(AsnObjectIdentifier* oid);
void Dev_SnmpMemFree(void* memory);
void* Dev_SnmpMemAlloc(UINT bytes);

// ---- BER elements ----
constexpr UINT kSnmpMaxDatagram = 4096;
// The last error of a request that no answer came for through all its sends.
constexpr DWORD kSnmpNoAnswer = 4102;
constexpr UINT kSnmpMaxOidArcs = 128;     // of an OID text
constexpr UINT kSnmpAnswerOidArcs = 32;   // of an object identifier in an answer
constexpr UINT kSnmpMaxOidContent = 128;  // bytes of an encoded object identifier

// One element: its bytes (tag, length octets, content) and their count; `owned` when allocated.
struct SnmpTlv {
    BYTE* data = nullptr;
    UINT length = 0;
    int owned = 0;
};

// Builds an element of `tag` around `contentLength` bytes (copied from `content` when given);
// an empty element when memory is short.
void Dev_TlvCreate(SnmpTlv* element, BYTE tag, UINT contentLength, const BYTE* content);
void Dev_TlvFree(SnmpTlv* element);
// Appends the child's complete bytes to the parent's content.
void Dev_TlvAppend(SnmpTlv* parent, const SnmpTlv* child);
// Appends an INTEGER in its shortest two's-complement form.
void Dev_TlvAppendInteger(SnmpTlv* parent, LONG value);

// The header of the element at `data` within `available` bytes: FALSE when the length octets or
// the content would run past them. A zero content length gives a null content pointer.
struct SnmpTlvHeader {
    BYTE tag = 0;
    UINT contentLength = 0;
    const BYTE* content = nullptr;
    UINT totalLength = 0;  // tag, length octets and content
};
BOOL Dev_TlvReadHeader(const BYTE* data, UINT available, SnmpTlvHeader* header);
// Two's complement, most significant byte first; of more than four bytes the low four count.
LONG Dev_TlvDecodeInteger(const BYTE* content, UINT length);
// The content of an object identifier; FALSE when it breaks the encoding rules.
BOOL Dev_TlvEncodeOid(const AsnObjectIdentifier& oid, SnmpTlv* element);
// Decodes object-identifier content into a new arc array; FALSE on more than 32 arcs, an arc
// above 32 bits, an unfinished arc or empty content.
BOOL Dev_TlvDecodeOid(const BYTE* content, UINT length, AsnObjectIdentifier* oid);
// SEQUENCE of the name and, for a NULL value, a NULL element; FALSE when the name cannot be encoded.
BOOL Dev_TlvEncodeVarBind(const SnmpVarBind& binding, SnmpTlv* element);

// The whole request message (version 1, the community when given, the PDU with the bindings).
// FALSE when a binding's name cannot be encoded or memory is short.
BOOL Dev_SnmpBuildRequest(LPCSTR community, LONG requestId, BYTE pduType, const SnmpVarBindList& list,
                          SnmpTlv* message);

enum class SnmpAnswer { Accepted, ForeignRequestId, BadFormat, OtherCommunity };
// Decodes one datagram: on Accepted the value is stored into `binding` (released first) and the
// error status and index through their pointers when given. The answer's name must equal `asked`.
SnmpAnswer Dev_SnmpDecodeResponse(const BYTE* datagram, UINT size, LPCSTR community, LONG requestId,
                                  const AsnObjectIdentifier& asked, SnmpVarBind* binding, LONG* errorStatus,
                                  LONG* errorIndex);
