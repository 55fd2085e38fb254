// The binary little-endian encoding of PCL XL: typed value writers used in wire order (value,
// attribute identifier, operator), embedded-data headers, and the numeric helpers every operator
// writer needs. Operators themselves are assembled in the session, state, path, image and font
// files from these pieces only.
#pragma once

#include "xl_tags.h"
#include "xl_writer.h"

#include <bit>

// The bytes of one operator (its attribute values and identifiers, the opcode and, where it fits,
// the embedded-data header), assembled for one output call. Every multi-byte value is written
// low byte first, byte by byte. A run that would outgrow its buffer is marked and never sent.
class XlRun {
public:
    // The largest fixed run is BeginRastPattern with its attributes (35 bytes); arrays of a few
    // elements (an RGB colour, a short name) fit beside an operator's other attributes.
    static constexpr size_t kCapacity = 64;

    constexpr XlRun& UByte(BYTE v) { return Tag(XlTag::ubyte).Put(v); }
    constexpr XlRun& UInt16(WORD v) { return Tag(XlTag::uint16).Put16(v); }
    constexpr XlRun& UInt32(DWORD v) { return Tag(XlTag::uint32).Put32(v); }
    constexpr XlRun& SInt16(SHORT v) { return Tag(XlTag::sint16).Put16(static_cast<WORD>(v)); }
    constexpr XlRun& Real32(float v) { return Tag(XlTag::real32).Put32(std::bit_cast<DWORD>(v)); }
    constexpr XlRun& UInt16XY(WORD x, WORD y) { return Tag(XlTag::uint16_xy).Put16(x).Put16(y); }
    constexpr XlRun& SInt16XY(SHORT x, SHORT y)
    {
        return Tag(XlTag::sint16_xy).Put16(static_cast<WORD>(x)).Put16(static_cast<WORD>(y));
    }
    // real32_xy from the bits of two IEEE singles (as Xl_MillionthsToReal32 gives them).
    constexpr XlRun& Real32XYBits(DWORD x, DWORD y) { return Tag(XlTag::real32_xy).Put32(x).Put32(y); }
    constexpr XlRun& Real32XY(float x, float y)
    {
        return Real32XYBits(std::bit_cast<DWORD>(x), std::bit_cast<DWORD>(y));
    }
    constexpr XlRun& UInt16Box(WORD x1, WORD y1, WORD x2, WORD y2)
    {
        return Tag(XlTag::uint16_box).Put16(x1).Put16(y1).Put16(x2).Put16(y2);
    }
    constexpr XlRun& SInt16Box(SHORT x1, SHORT y1, SHORT x2, SHORT y2)
    {
        return Tag(XlTag::sint16_box)
            .Put16(static_cast<WORD>(x1))
            .Put16(static_cast<WORD>(y1))
            .Put16(static_cast<WORD>(x2))
            .Put16(static_cast<WORD>(y2));
    }
    // An array's tag and its element count (a uint16 value); the elements follow.
    constexpr XlRun& ArrayHeader(XlTag arrayTag, WORD count) { return Tag(arrayTag).UInt16(count); }
    // A whole ubyte_array of a few bytes.
    constexpr XlRun& UByteArray(const BYTE* bytes, WORD count)
    {
        ArrayHeader(XlTag::ubyte_array, count);
        for (WORD i = 0; i < count; ++i) Put(bytes[i]);
        return *this;
    }
    constexpr XlRun& Attr(XlAttribute id) { return AttrId(XlByte(id)); }
    constexpr XlRun& AttrId(BYTE id) { return Tag(XlTag::attr_ubyte).Put(id); }
    constexpr XlRun& Op(XlOperator op) { return Put(XlByte(op)); }
    // Embedded-data header: 0xFB and one length byte below 256 bytes, else 0xFA and four bytes.
    constexpr XlRun& DataHeader(DWORD length)
    {
        if (length < 256) return Tag(XlTag::dataLengthByte).Put(static_cast<BYTE>(length));
        return DataHeaderLong(length);
    }
    // The four-byte form, which some operators always use.
    constexpr XlRun& DataHeaderLong(DWORD length) { return Tag(XlTag::dataLength).Put32(length); }
    constexpr XlRun& Put(BYTE b)
    {
        if (size_ < kCapacity) bytes_[size_++] = b;
        else overflowed_ = true;
        return *this;
    }
    constexpr XlRun& Put16(WORD v) { return Put(static_cast<BYTE>(v)).Put(static_cast<BYTE>(v >> 8)); }
    constexpr XlRun& Put32(DWORD v) { return Put16(static_cast<WORD>(v)).Put16(static_cast<WORD>(v >> 16)); }

    constexpr const BYTE* data() const { return bytes_; }
    constexpr size_t size() const { return size_; }
    constexpr bool overflowed() const { return overflowed_; }

private:
    constexpr XlRun& Tag(XlTag tag) { return Put(XlByte(tag)); }

    BYTE bytes_[kCapacity] = {};
    size_t size_ = 0;
    bool overflowed_ = false;
};

// Output: a run in one call, bulk bytes passed through. A refused write or an overflowed run is
// noted in the sticky status; the writers go on, the rendering core decides at page end.
void Xl_Emit(XlWriter& xl, const XlRun& run);
void Xl_WriteBytes(XlWriter& xl, const void* bytes, size_t count);
// Notes a stream error unless an earlier one is already noted.
void Xl_NoteStreamError(XlWriter& xl, XlStreamStatus status);

// Elements of 16-bit arrays, low byte first, whatever the host's byte order.
void Xl_WriteUInt16Elements(XlWriter& xl, const WORD* elements, size_t count);
void Xl_WriteSInt16Elements(XlWriter& xl, const SHORT* elements, size_t count);

// The typed value writers other writers call one by one.
// Flag clear: a ubyte value (0xC0, value). Flag set: an attribute identifier (0xF8, value).
void Xl_WriteUByte(XlWriter& xl, BYTE value, bool attribute);
void Xl_WriteUInt16(XlWriter& xl, WORD value);
void Xl_WriteUInt16XY(XlWriter& xl, WORD x, WORD y);
void Xl_WriteReal32XY(XlWriter& xl, float x, float y);
void Xl_WriteAttribute(XlWriter& xl, XlAttribute id);
void Xl_WriteOperator(XlWriter& xl, XlOperator op);
// Arrays: tag, uint16 count, elements. A count above 65,535 does not fit the count field: nothing
// is written and the status becomes ValueTooLong. Null elements with a count write nothing.
void Xl_WriteUByteArray(XlWriter& xl, const BYTE* bytes, size_t count);
void Xl_WriteUInt16Array(XlWriter& xl, const WORD* elements, size_t count);
void Xl_WriteSInt16Array(XlWriter& xl, const SHORT* elements, size_t count);
// A NUL-terminated text as ubyte_array (no NUL); null writes an empty array.
void Xl_WriteString(XlWriter& xl, const char* text);

// Numeric helpers (no output).
// Decimal text to a number: each character, from the last (units) to the first, adds its low
// four bits times its power of ten when they are 9 or less; other characters only take their
// position ("1,5" is 105). False, with 0, for a text of more than ten positions or a value
// beyond 32 bits. Null and the empty text give 0.
bool Xl_TryDecimalToInt(const char* text, DWORD& value);
DWORD Xl_DecimalToInt(const char* text);  // 0 where Xl_TryDecimalToInt refuses
// A value in millionths as the bits of an IEEE single, the magnitude rounded away from zero.
DWORD Xl_MillionthsToReal32(LONG millionths);
DWORD Xl_SwapBytes32(DWORD value);
// Smallest non-negative k with k * k >= a * a + b * b.
DWORD Xl_IntHypot(LONG a, LONG b);

// Device coordinates are sint16 on the wire. A value beyond is never wrapped: a line segment is
// clipped to the range (false when nothing of it lies inside), a single value clamped.
SHORT Xl_ClampToSInt16(LONGLONG value);
struct XlPoint16 {
    SHORT x;
    SHORT y;
};
bool Xl_ClipLineToDeviceRange(POINTL from, POINTL to, XlPoint16& clippedFrom, XlPoint16& clippedTo);
