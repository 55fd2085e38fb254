// Decodes the input as the datagram answering a GET of one object (community "tamrok", request
// id 257). An accepted answer keeps the asked name and holds a value of a known type whose parts
// lie within what was decoded; any other answer leaves the binding, the error status and the
// error index as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "snmp_layer.h"

bool Dev_SnmpIsStringType(BYTE type);

namespace {

constexpr const char* kAsked = ".1.3.6.1.2.1.43.11.1.1.9.1.1";
constexpr LONG kRequestId = 257;

bool SameOid(const AsnObjectIdentifier& a, const AsnObjectIdentifier& b)
{
    if (a.idLength != b.idLength) return false;
    for (UINT i = 0; i < a.idLength; ++i)
        if (a.ids[i] != b.ids[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kSnmpMaxDatagram) return 0;
    static AsnObjectIdentifier asked = [] {
        AsnObjectIdentifier oid{};
        if (!Dev_SnmpStrToOid(kAsked, &oid)) std::abort();
        return oid;
    }();
    SnmpVarBind binding{};
    if (!Dev_SnmpStrToOid(kAsked, &binding.name)) std::abort();
    binding.value.asnType = ASN_NULL;
    LONG status = -7, index = -7;
    const SnmpAnswer answer =
        Dev_SnmpDecodeResponse(data, static_cast<UINT>(size), "tamrok", kRequestId, asked, &binding, &status, &index);
    if (!SameOid(binding.name, asked)) std::abort();
    if (answer != SnmpAnswer::Accepted) {
        if (binding.value.asnType != ASN_NULL || status != -7 || index != -7) std::abort();
    } else if (Dev_SnmpIsStringType(binding.value.asnType)) {
        const AsnOctetString& text = binding.value.asnValue.string;
        if (!text.stream || text.length >= size) std::abort();
    } else if (binding.value.asnType == ASN_OBJECTIDENTIFIER) {
        const AsnObjectIdentifier& oid = binding.value.asnValue.object;
        if (!oid.ids || oid.idLength == 0 || oid.idLength > kSnmpAnswerOidArcs) std::abort();
    } else if (binding.value.asnType != ASN_INTEGER && binding.value.asnType != ASN_COUNTER32 &&
               binding.value.asnType != ASN_GAUGE32 && binding.value.asnType != ASN_TIMETICKS) {
        std::abort();
    }
    Dev_SnmpVarBindFree(&binding);
    return 0;
}
