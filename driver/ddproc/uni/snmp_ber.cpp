// The BER pieces of the built-in SNMP client: elements with single-byte tags, integers, object
// identifiers, variable bindings, the request message and the decoding of a GetResponse. The
// decoder reads only inside the datagram it is given.
#include <cstring>

#include "snmp_layer.h"

namespace {

// The size of the whole length field, including the leading octet that gives the number of octets
// after it in the long form.
UINT LengthOctets(UINT contentLength)
{
    if (contentLength < 128) return 1;
    // 128 to 255 also take the two-octet long form, which BER permits: 200 is written 82 00 C8.
    if (contentLength <= 0xFFFF) return 3;
    if (contentLength <= 0xFFFFFF) return 4;
    return 5;
}

// One element of the expected tag at `at` within [at, end); advances `at` past it.
bool Expect(const BYTE*& at, const BYTE* end, BYTE tag, SnmpTlvHeader* header)
{
    // On failure `at` stays where it was; the header may have been overwritten.
    if (at >= end) return false;
    if (!Dev_TlvReadHeader(at, static_cast<UINT>(end - at), header) || header->tag != tag) return false;
    // Cannot pass `end`, because Dev_TlvReadHeader accepts only an element that fits in the octets
    // it is given.
    at += header->totalLength;
    return true;
}

// Enters a constructed element: `at` moves to its content and `end` to the content's end.
bool Enter(const BYTE*& at, const BYTE*& end, BYTE tag)
{
    SnmpTlvHeader header;
    if (at >= end || !Dev_TlvReadHeader(at, static_cast<UINT>(end - at), &header) || header.tag != tag) return false;
    // The header's size is found by subtraction because header.content is null for an empty
    // element.
    at += header.totalLength - header.contentLength;
    // Narrows the caller's `end`, so later reads cannot leave this element. The outer end is lost,
    // and whatever follows the element is not read.
    end = at + header.contentLength;
    return true;
}

bool SameOid(const AsnObjectIdentifier& a, const AsnObjectIdentifier& b)
{
    if (a.idLength != b.idLength) return false;
    for (UINT i = 0; i < a.idLength; ++i)
        if (a.ids[i] != b.ids[i]) return false;
    return true;
}

bool IsNumberTag(BYTE tag)
{
    return tag == ASN_INTEGER || tag == ASN_COUNTER32 || tag == ASN_GAUGE32 || tag == ASN_TIMETICKS;
}

}  // namespace

// Types whose content is kept as raw octets. NULL is among them and becomes a string of length 0;
// a SEQUENCE is kept undecoded.
bool Dev_SnmpIsStringType(BYTE type)
{
    return type == ASN_OCTETSTRING || type == ASN_NULL || type == ASN_SEQUENCE || type == ASN_IPADDRESS ||
           type == ASN_OPAQUE;
}

// Reports failure only through a null element->data. On success the element owns its buffer, to be
// released with Dev_TlvFree. Without content the content octets are zero, and Dev_TlvAppend fills
// them in afterwards.
void Dev_TlvCreate(SnmpTlv* element, BYTE tag, UINT contentLength, const BYTE* content)
{
    element->data = nullptr;
    element->length = 0;
    element->owned = 0;
    const UINT octets = LengthOctets(contentLength);
    // Summed in 64 bits so that a length near the 32-bit limit is refused and does not wrap to a
    // small allocation.
    const uint64_t total = 1ull + octets + contentLength;
    if (total > 0xFFFFFFFFull) return;
    auto* bytes = static_cast<BYTE*>(LocalAlloc(LPTR, static_cast<SIZE_T>(total)));
    if (!bytes) return;
    bytes[0] = tag;
    if (octets == 1) {
        bytes[1] = static_cast<BYTE>(contentLength);
    } else {
        const UINT n = octets - 1;
        bytes[1] = static_cast<BYTE>(0x80 + n);
        // Most significant octet first: for 300, n is 2 and the field becomes 82 01 2C.
        for (UINT i = 0; i < n; ++i) bytes[2 + i] = static_cast<BYTE>(contentLength >> (8 * (n - 1 - i)));
    }
    if (content && contentLength) std::memcpy(bytes + 1 + octets, content, contentLength);
    element->data = bytes;
    element->length = static_cast<UINT>(total);
    element->owned = 1;
}

// Clears the element as well, so a second call does nothing and a later Dev_TlvAppend to it is
// ignored.
void Dev_TlvFree(SnmpTlv* element)
{
    if (element->owned && element->data) LocalFree(element->data);
    element->data = nullptr;
    element->length = 0;
    element->owned = 0;
}

BOOL Dev_TlvReadHeader(const BYTE* data, UINT available, SnmpTlvHeader* header)
{
    *header = SnmpTlvHeader{};
    if (!data || available < 2) return FALSE;
    header->tag = data[0];
    UINT octets = 1;
    uint64_t length = data[1];
    if (data[1] >= 0x80) {
        const UINT n = data[1] - 0x80u;
        // Refuses the indefinite form (80), lengths of more than four octets, and a length field
        // that is itself cut off.
        if (n == 0 || n > 4 || available < 2 + n) return FALSE;
        length = 0;
        for (UINT i = 0; i < n; ++i) length = (length << 8) | data[2 + i];
        octets = 1 + n;
    }
    // The subtraction cannot wrap, since the tests above have shown that tag and length field fit.
    // Comparing with what is left avoids a sum that could overflow.
    if (length > available - 1u - octets) return FALSE;
    header->contentLength = static_cast<UINT>(length);
    // Null for an empty element, so users must look at contentLength first.
    header->content = length ? data + 1 + octets : nullptr;
    header->totalLength = 1 + octets + static_cast<UINT>(length);
    return TRUE;
}

// Rebuilds the parent in a new buffer, as its length field may need more octets. The child is
// copied and stays the caller's to free. A parent without data is left alone, so after one failure
// a chain of appends runs on harmlessly and the caller tests data once at the end.
void Dev_TlvAppend(SnmpTlv* parent, const SnmpTlv* child)
{
    SnmpTlvHeader header;
    if (!parent->data || !Dev_TlvReadHeader(parent->data, parent->length, &header)) return;
    // A child without data adds nothing and raises no error; callers for whom that matters free
    // the parent first.
    const UINT childLength = child->data ? child->length : 0;
    SnmpTlv grown;
    Dev_TlvCreate(&grown, header.tag, header.contentLength + childLength, nullptr);
    if (!grown.data) {
        // Passes the failure on through the parent's null data.
        Dev_TlvFree(parent);
        return;
    }
    // What remains after both contents is the new header. With 120 octets of content and a child
    // of 20, grown.length is 144 and the content starts at 4, where the parent's started at 2.
    BYTE* at = grown.data + (grown.length - header.contentLength - childLength);
    if (header.contentLength) std::memcpy(at, header.content, header.contentLength);
    if (childLength) std::memcpy(at + header.contentLength, child->data, childLength);
    // Only after the copying, because header.content points into this buffer.
    Dev_TlvFree(parent);
    *parent = grown;
}

void Dev_TlvAppendInteger(SnmpTlv* parent, LONG value)
{
    BYTE bytes[4];
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(bits >> (24 - 8 * i));
    int start = 0;
    // Drops leading octets that merely repeat the sign, but keeps at least one. 256 becomes 01 00;
    // 128 stays 00 80, since 80 alone would read as -128; -1 becomes FF.
    while (start < 3 &&
           ((bytes[start] == 0x00 && bytes[start + 1] < 0x80) || (bytes[start] == 0xFF && bytes[start + 1] >= 0x80)))
        ++start;
    SnmpTlv integer;
    Dev_TlvCreate(&integer, ASN_INTEGER, static_cast<UINT>(4 - start), bytes + start);
    Dev_TlvAppend(parent, &integer);
    Dev_TlvFree(&integer);
}

LONG Dev_TlvDecodeInteger(const BYTE* content, UINT length)
{
    if (!content || length == 0) return 0;
    // Starts from the sign so that short negative values come out right: FF 7F gives -129. Beyond
    // four octets only the low 32 bits remain, so a counter sent as 00 FF FF FF FF yields the bits
    // of -1.
    uint32_t value = (content[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (UINT i = 0; i < length; ++i) value = (value << 8) | content[i];
    return static_cast<LONG>(value);
}

BOOL Dev_TlvEncodeOid(const AsnObjectIdentifier& oid, SnmpTlv* element)
{
    *element = SnmpTlv{};
    // With these limits the first two arcs fit in one octet below 128, at most 40 * 2 + 39 = 119.
    if (oid.idLength < 2 || !oid.ids || oid.ids[0] >= 3 || oid.ids[1] >= 40) return FALSE;
    BYTE content[kSnmpMaxOidContent];
    UINT used = 0;
    // 1.3 becomes 43.
    content[used++] = static_cast<BYTE>(40 * oid.ids[0] + oid.ids[1]);
    for (UINT i = 2; i < oid.idLength; ++i) {
        const uint32_t arc = oid.ids[i];
        // 32 bits need at most five groups of seven.
        BYTE groups[5];
        int count = 0;
        uint32_t rest = arc;
        // Runs at least once, so that an arc of 0 still gives an octet.
        do {
            groups[count++] = static_cast<BYTE>(rest & 0x7F);
            rest >>= 7;
        } while (rest != 0);
        if (used + static_cast<UINT>(count) > kSnmpMaxOidContent) return FALSE;
        // The groups were collected lowest first and are written highest first, with the top bit
        // set on all but the last: 311 becomes 82 37.
        for (int g = count - 1; g >= 0; --g) content[used++] = static_cast<BYTE>(groups[g] | (g > 0 ? 0x80 : 0x00));
    }
    Dev_TlvCreate(element, ASN_OBJECTIDENTIFIER, used, content);
    return element->data != nullptr;
}

BOOL Dev_TlvDecodeOid(const BYTE* content, UINT length, AsnObjectIdentifier* oid)
{
    oid->idLength = 0;
    oid->ids = nullptr;
    if (!content || length == 0) return FALSE;
    // Gathered on the stack, so the early returns have nothing to free.
    UINT arcs[kSnmpAnswerOidArcs] = {};
    UINT count = 0;
    arcs[count++] = content[0] / 40;
    arcs[count++] = content[0] % 40;
    uint64_t arc = 0;
    bool open = false;
    for (UINT i = 1; i < length; ++i) {
        arc = (arc << 7) | (content[i] & 0x7F);
        // Checked after every octet, which keeps the 64-bit value itself from overflowing however
        // long the arc is.
        if (arc > 0xFFFFFFFFull) return FALSE;
        if (content[i] & 0x80) {
            open = true;
            continue;
        }
        if (count == kSnmpAnswerOidArcs) return FALSE;
        arcs[count++] = static_cast<UINT>(arc);
        arc = 0;
        open = false;
    }
    // The last octet announced another one, so the identifier is cut off.
    if (open) return FALSE;
    // Has room for the largest answer whatever the count. The caller releases it with
    // Dev_SnmpOidFree.
    auto* ids = static_cast<UINT*>(LocalAlloc(LPTR, kSnmpAnswerOidArcs * sizeof(UINT)));
    if (!ids) return FALSE;
    std::memcpy(ids, arcs, count * sizeof(UINT));
    oid->ids = ids;
    oid->idLength = count;
    return TRUE;
}

BOOL Dev_TlvEncodeVarBind(const SnmpVarBind& binding, SnmpTlv* element)
{
    *element = SnmpTlv{};
    SnmpTlv name;
    if (!Dev_TlvEncodeOid(binding.name, &name)) return FALSE;
    Dev_TlvCreate(element, ASN_SEQUENCE, 0, nullptr);
    Dev_TlvAppend(element, &name);
    Dev_TlvFree(&name);
    if (binding.value.asnType == ASN_NULL) {
        SnmpTlv null;
        Dev_TlvCreate(&null, ASN_NULL, 0, nullptr);
        // Dev_TlvAppend would take the failed element for an empty child, so the sequence is
        // dropped to make the result FALSE.
        if (!null.data) Dev_TlvFree(element);
        Dev_TlvAppend(element, &null);
        Dev_TlvFree(&null);
    }
    return element->data != nullptr;
}

// Built from the inside out, since each append copies the finished child: the bindings go into the
// PDU, and the PDU into the message after version and community. The caller frees the message with
// Dev_TlvFree.
BOOL Dev_SnmpBuildRequest(LPCSTR community, LONG requestId, BYTE pduType, const SnmpVarBindList& list, SnmpTlv* message)
{
    *message = SnmpTlv{};
    SnmpTlv bindings;
    Dev_TlvCreate(&bindings, ASN_SEQUENCE, 0, nullptr);
    for (UINT i = 0; i < list.len && bindings.data; ++i) {
        SnmpTlv binding;
        if (!Dev_TlvEncodeVarBind(list.list[i], &binding)) {
            Dev_TlvFree(&bindings);
            return FALSE;
        }
        Dev_TlvAppend(&bindings, &binding);
        Dev_TlvFree(&binding);
    }
    if (!bindings.data) return FALSE;
    SnmpTlv pdu;
    Dev_TlvCreate(&pdu, pduType, 0, nullptr);
    // The order is fixed by the protocol: request id, error status, error index, then the
    // bindings. Both error fields are 0 in a request.
    Dev_TlvAppendInteger(&pdu, requestId);
    Dev_TlvAppendInteger(&pdu, 0);
    Dev_TlvAppendInteger(&pdu, 0);
    Dev_TlvAppend(&pdu, &bindings);
    Dev_TlvFree(&bindings);
    Dev_TlvCreate(message, ASN_SEQUENCE, 0, nullptr);
    // Version 0 stands for SNMPv1.
    Dev_TlvAppendInteger(message, 0);
    if (community) {
        SnmpTlv text;
        const size_t length = std::strlen(community);
        Dev_TlvCreate(&text, ASN_OCTETSTRING, static_cast<UINT>(length), reinterpret_cast<const BYTE*>(community));
        // The same device as in Dev_TlvEncodeVarBind: without it the message would be sent lacking
        // its community. The PDU is treated alike below.
        if (!text.data) Dev_TlvFree(message);
        Dev_TlvAppend(message, &text);
        Dev_TlvFree(&text);
    }
    if (!pdu.data) Dev_TlvFree(message);
    Dev_TlvAppend(message, &pdu);
    Dev_TlvFree(&pdu);
    return message->data != nullptr;
}

// Writes to binding, errorStatus and errorIndex only when it returns Accepted. `asked` may refer
// to binding->name, as it does in the client's call, so it must not be used once that name is
// touched.
SnmpAnswer Dev_SnmpDecodeResponse(const BYTE* datagram, UINT size, LPCSTR community, LONG requestId,
                                  const AsnObjectIdentifier& asked, SnmpVarBind* binding, LONG* errorStatus,
                                  LONG* errorIndex)
{
    const BYTE* at = datagram;
    const BYTE* end = datagram + size;
    SnmpTlvHeader element;
    if (!datagram || !Enter(at, end, ASN_SEQUENCE)) return SnmpAnswer::BadFormat;
    if (!Expect(at, end, ASN_INTEGER, &element)) return SnmpAnswer::BadFormat;
    if (!Expect(at, end, ASN_OCTETSTRING, &element)) return SnmpAnswer::BadFormat;
    const size_t communityLength = community ? std::strlen(community) : 0;
    // The length is compared first; a null community matches only an empty one.
    if (element.contentLength != communityLength ||
        (communityLength && std::memcmp(element.content, community, communityLength) != 0))
        return SnmpAnswer::OtherCommunity;
    if (!Enter(at, end, SNMP_PDU_RESPONSE)) return SnmpAnswer::BadFormat;
    if (!Expect(at, end, ASN_INTEGER, &element)) return SnmpAnswer::BadFormat;
    // Has its own result so that the client can go on waiting when a late answer to an earlier
    // request arrives.
    if (Dev_TlvDecodeInteger(element.content, element.contentLength) != requestId) return SnmpAnswer::ForeignRequestId;
    SnmpTlvHeader status, index;
    if (!Expect(at, end, ASN_INTEGER, &status) || !Expect(at, end, ASN_INTEGER, &index)) return SnmpAnswer::BadFormat;
    // Enters the list and then its first binding; further bindings are not read.
    if (!Enter(at, end, ASN_SEQUENCE) || !Enter(at, end, ASN_SEQUENCE)) return SnmpAnswer::BadFormat;
    if (!Expect(at, end, ASN_OBJECTIDENTIFIER, &element)) return SnmpAnswer::BadFormat;
    AsnObjectIdentifier name;
    if (!Dev_TlvDecodeOid(element.content, element.contentLength, &name)) return SnmpAnswer::BadFormat;
    const bool sameName = SameOid(name, asked);
    Dev_SnmpOidFree(&name);
    if (!sameName) return SnmpAnswer::BadFormat;
    SnmpTlvHeader value;
    if (at >= end || !Dev_TlvReadHeader(at, static_cast<UINT>(end - at), &value)) return SnmpAnswer::BadFormat;
    AsnAny decoded{};
    decoded.asnType = value.tag;
    if (IsNumberTag(value.tag)) {
        decoded.asnValue.number = Dev_TlvDecodeInteger(value.content, value.contentLength);
    } else if (Dev_SnmpIsStringType(value.tag)) {
        // Asks for at least one octet so that an empty value also gets a buffer.
        auto* copy = static_cast<BYTE*>(LocalAlloc(LPTR, value.contentLength ? value.contentLength : 1));
        if (!copy) return SnmpAnswer::BadFormat;
        if (value.contentLength) std::memcpy(copy, value.content, value.contentLength);
        decoded.asnValue.string = AsnOctetString{copy, value.contentLength, TRUE};
    } else if (value.tag == ASN_OBJECTIDENTIFIER) {
        if (!Dev_TlvDecodeOid(value.content, value.contentLength, &decoded.asnValue.object))
            return SnmpAnswer::BadFormat;
    } else {
        return SnmpAnswer::BadFormat;
    }
    if (errorStatus) *errorStatus = Dev_TlvDecodeInteger(status.content, status.contentLength);
    if (errorIndex) *errorIndex = Dev_TlvDecodeInteger(index.content, index.contentLength);
    // The caller's name stays; only the value is replaced.
    AsnObjectIdentifier keptName = binding->name;
    // With the name emptied, the free releases only the old value and not the identifier the
    // caller still uses. Nothing can fail from here on, so the decoded value surely reaches the
    // binding, which then owns it.
    binding->name = AsnObjectIdentifier{};
    Dev_SnmpVarBindFree(binding);
    binding->name = keptName;
    binding->value = decoded;
    return SnmpAnswer::Accepted;
}
