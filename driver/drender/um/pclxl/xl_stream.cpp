// Output path and typed value writers of the PCL XL stream, and the numeric helpers.
#include "xl_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Elements are staged in small chunks so that a long array costs a few output calls.
constexpr size_t kChunkBytes = 512;

// The array header carries its count as a 16-bit value.
constexpr size_t kMaxArrayCount = 0xFFFF;

// Writes each element low byte first, whatever the byte order of the machine. It sends no header
// and checks neither pointer nor count; that is left to the callers.
template <typename Element>
void WriteElements16(XlWriter& xl, const Element* elements, size_t count)
{
    BYTE chunk[kChunkBytes];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        // The cast keeps the bit pattern of a negative SHORT: -2 becomes 0xFFFE and goes out as FE
        // FF.
        const WORD value = static_cast<WORD>(elements[i]);
        chunk[used++] = static_cast<BYTE>(value);
        chunk[used++] = static_cast<BYTE>(value >> 8);
        // The fill level grows by 2 and the chunk size is even, so it meets the limit exactly; an
        // odd chunk size would write past the array. 300 elements go out as 512 bytes and then 88.
        if (used == kChunkBytes) {
            Xl_WriteBytes(xl, chunk, used);
            used = 0;
        }
    }
    if (used != 0) Xl_WriteBytes(xl, chunk, used);
}

template <typename Element>
void WriteArray16(XlWriter& xl, XlTag tag, const Element* elements, size_t count)
{
    // A null pointer with a count writes nothing and notes no error. Null with count 0 is a valid
    // empty array and still gets its header.
    if (elements == nullptr && count != 0) return;
    // Tested before the header is sent, because a count cut to 16 bits would no longer match the
    // elements behind it.
    if (count > kMaxArrayCount) {
        Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
        return;
    }
    Xl_Emit(xl, XlRun().ArrayHeader(tag, static_cast<WORD>(count)));
    WriteElements16(xl, elements, count);
}

}  // namespace

void Xl_NoteStreamError(XlWriter& xl, XlStreamStatus status)
{
    // The first error stays, so the status tells what went wrong originally and not what followed
    // from it.
    if (xl.status == XlStreamStatus::Ok) xl.status = status;
}

void Xl_WriteBytes(XlWriter& xl, const void* bytes, size_t count)
{
    // An empty write never reaches the sink, so it succeeds even without one, and the pointer may
    // then be null.
    if (count == 0) return;
    // A missing sink counts as a failed write. An earlier error does not stop later writes here:
    // they still go to the sink, and the caller learns of the failure from the status.
    if (xl.sink == nullptr || !xl.sink->Write(static_cast<const BYTE*>(bytes), count))
        Xl_NoteStreamError(xl, XlStreamStatus::SinkFailed);
}

void Xl_Emit(XlWriter& xl, const XlRun& run)
{
    // A run that outgrew its buffer is dropped whole, so that no half-built operator reaches the
    // stream.
    if (run.overflowed()) {
        Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
        return;
    }
    Xl_WriteBytes(xl, run.data(), run.size());
}

// Bare elements without an array header, for a caller that has written the header itself;
// Xl_WriteUInt16Array writes both.
void Xl_WriteUInt16Elements(XlWriter& xl, const WORD* elements, size_t count) { WriteElements16(xl, elements, count); }

void Xl_WriteSInt16Elements(XlWriter& xl, const SHORT* elements, size_t count) { WriteElements16(xl, elements, count); }

void Xl_WriteUByte(XlWriter& xl, BYTE value, bool attribute)
{
    // The flag selects the tag in front of the byte: an attribute id or a plain ubyte value.
    Xl_Emit(xl, attribute ? XlRun().AttrId(value) : XlRun().UByte(value));
}

void Xl_WriteUInt16(XlWriter& xl, WORD value) { Xl_Emit(xl, XlRun().UInt16(value)); }
void Xl_WriteUInt16XY(XlWriter& xl, WORD x, WORD y) { Xl_Emit(xl, XlRun().UInt16XY(x, y)); }
void Xl_WriteReal32XY(XlWriter& xl, float x, float y) { Xl_Emit(xl, XlRun().Real32XY(x, y)); }
void Xl_WriteAttribute(XlWriter& xl, XlAttribute id) { Xl_Emit(xl, XlRun().Attr(id)); }
void Xl_WriteOperator(XlWriter& xl, XlOperator op) { Xl_Emit(xl, XlRun().Op(op)); }

void Xl_WriteUByteArray(XlWriter& xl, const BYTE* bytes, size_t count)
{
    if (bytes == nullptr && count != 0) return;
    if (count > kMaxArrayCount) {
        Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
        return;
    }
    Xl_Emit(xl, XlRun().ArrayHeader(XlTag::ubyte_array, static_cast<WORD>(count)));
    Xl_WriteBytes(xl, bytes, count);
}

void Xl_WriteUInt16Array(XlWriter& xl, const WORD* elements, size_t count)
{
    WriteArray16(xl, XlTag::uint16_array, elements, count);
}

void Xl_WriteSInt16Array(XlWriter& xl, const SHORT* elements, size_t count)
{
    WriteArray16(xl, XlTag::sint16_array, elements, count);
}

void Xl_WriteString(XlWriter& xl, const char* text)
{
    // A null text becomes an empty array, so an attribute written after it still has a value.
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    Xl_WriteUByteArray(xl, reinterpret_cast<const BYTE*>(text), length);
}

bool Xl_TryDecimalToInt(const char* text, DWORD& value)
{
    // Ten positions (units to 10^9) hold every 32-bit value; a longer text would need powers
    // the table does not have.
    constexpr size_t kMaxPositions = 10;
    // Set first, so that every failure leaves 0 behind. A null text counts as 0 and succeeds.
    value = 0;
    if (text == nullptr) return true;
    const size_t length = std::strlen(text);
    // Leading zeros count as positions too, so eleven zeros are refused.
    if (length > kMaxPositions) return false;
    ULONGLONG sum = 0;
    ULONGLONG power = 1;
    // Works from the units upwards. The power grows with every character, even one that adds
    // nothing.
    for (size_t i = length; i-- > 0; power *= 10) {
        // The low four bits of '0' to '9' are the digit itself. A character whose low bits exceed
        // 9 adds nothing but keeps its place: "1-2" gives 102.
        const unsigned digit = static_cast<unsigned char>(text[i]) & 0x0F;
        if (digit <= 9) sum += digit * power;
    }
    // Ten digits cannot overflow the 64-bit sum, so this test is exact: 4294967295 passes and
    // 4294967296 is refused.
    if (sum > 0xFFFFFFFFull) return false;
    value = static_cast<DWORD>(sum);
    return true;
}

DWORD Xl_DecimalToInt(const char* text)
{
    // A refused text and a real 0 look the same here; Xl_TryDecimalToInt tells them apart.
    DWORD value = 0;
    return Xl_TryDecimalToInt(text, value) ? value : 0;
}

DWORD Xl_MillionthsToReal32(LONG millionths)
{
    constexpr ULONGLONG kMillion = 1000000;
    // Zero has no leading binary digit, and the steps below would turn it into 0.5.
    if (millionths == 0) return 0;
    const DWORD sign = millionths < 0 ? 0x80000000u : 0;
    // Negated in 64 bits, because the magnitude of the lowest LONG does not fit a LONG.
    const ULONGLONG magnitude = millionths < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(millionths))
                                               : static_cast<ULONGLONG>(millionths);
    // Binary digits of the integer part, then of the fraction by repeated doubling of the
    // remainder, until it is exhausted or 32 significant digits stand.
    ULONGLONG digits = magnitude / kMillion;
    ULONGLONG remainder = magnitude % kMillion;
    int fractionDigits = 0;
    // Leading zeros of a small value do not count towards the 32 digits, so small fractions keep
    // full precision. For 1500000 the digits start at 1 with remainder 500000; one doubling gives
    // binary 11, remainder 0 and one fraction digit.
    while (remainder != 0 && std::bit_width(digits) < 32) {
        remainder *= 2;
        digits <<= 1;
        if (remainder >= kMillion) {
            digits |= 1;
            remainder -= kMillion;
        }
        ++fractionDigits;
    }
    const int width = std::bit_width(digits);
    // The place of the highest digit relative to the binary point: 1.5 has width 2 and one
    // fraction digit, giving 0, while 250000 has width 1 and two, giving -2.
    int exponent = width - 1 - fractionDigits;
    // Keep 24 significant digits; when anything is lost, round the magnitude up.
    bool inexact = remainder != 0;
    if (width > 24) {
        const int drop = width - 24;
        // The bits about to be shifted out count as a loss as well.
        inexact = inexact || (digits & ((1ull << drop) - 1)) != 0;
        digits >>= drop;
    } else {
        digits <<= 24 - width;
    }
    // The increment runs only when something was lost. 700000 gives 0x3F333334, where rounding to
    // nearest would give 0x3F333333. A carry out of 24 digits is halved again and moves into the
    // exponent.
    if (inexact && ++digits == (1ull << 24)) {
        digits >>= 1;
        ++exponent;
    }
    // The highest digit is implied in the real32 format, so the mask removes it; the exponent is
    // stored with 127 added. 1500000 ends as 0x3FC00000.
    return sign | (static_cast<DWORD>(exponent + 127) << 23) | static_cast<DWORD>(digits & 0x7FFFFF);
}

DWORD Xl_SwapBytes32(DWORD value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

DWORD Xl_IntHypot(LONG a, LONG b)
{
    const ULONGLONG x = a < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(a)) : static_cast<ULONGLONG>(a);
    const ULONGLONG y = b < 0 ? 0ull - static_cast<ULONGLONG>(static_cast<LONGLONG>(b)) : static_cast<ULONGLONG>(b);
    if (x == 0) return static_cast<DWORD>(y);
    if (y == 0) return static_cast<DWORD>(x);
    // The ceiling of the square root, found from a floating estimate and corrected exactly.
    const ULONGLONG square = x * x + y * y;
    // A double holds 53 significant bits, while the sum of squares can reach 2^63, so the estimate
    // may be off; the two loops then step to the smallest k whose square is not below the sum.
    // Sides 3 and 4 give 5, and 1 and 1 give 2.
    ULONGLONG k = static_cast<ULONGLONG>(std::sqrt(static_cast<double>(square)));
    while (k * k < square) ++k;
    while (k > 0 && (k - 1) * (k - 1) >= square) --k;
    return static_cast<DWORD>(k);
}

SHORT Xl_ClampToSInt16(LONGLONG value) { return static_cast<SHORT>(std::clamp<LONGLONG>(value, -32768, 32767)); }

bool Xl_ClipLineToDeviceRange(POINTL from, POINTL to, XlPoint16& clippedFrom, XlPoint16& clippedTo)
{
    // Liang-Barsky against the square [-32768, 32767]: the visible part keeps its direction,
    // where clamping each end point would bend it.
    constexpr double kLow = -32768.0;
    constexpr double kHigh = 32767.0;
    const double x0 = from.x, y0 = from.y;
    const double dx = static_cast<double>(to.x) - x0, dy = static_cast<double>(to.y) - y0;
    double enter = 0.0, leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - kLow, kHigh - x0, y0 - kLow, kHigh - y0};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so it lies wholly inside or wholly outside it, and
        // dividing by 0 is avoided. A single point takes this path for all four edges.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        // t is the position along the line where it crosses this edge. A negative p enters there
        // and a positive one leaves. From (0,0) to (65534,0) the right edge gives 32767 / 65534 =
        // 0.5, so the line ends at (32767,0).
        const double t = q[i] / p[i];
        if (p[i] < 0.0) enter = std::max(enter, t);
        else leave = std::min(leave, t);
    }
    // No part is visible, and both output points are left untouched.
    if (enter > leave) return false;
    auto at = [&](double t) {
        return XlPoint16{Xl_ClampToSInt16(std::llround(x0 + t * dx)), Xl_ClampToSInt16(std::llround(y0 + t * dy))};
    };
    // An end that was not cut lies inside the square, so its coordinates fit a SHORT and are
    // copied exactly. A cut end is computed and rounded, then clamped in case the arithmetic lands
    // just outside.
    clippedFrom = enter == 0.0 ? XlPoint16{static_cast<SHORT>(from.x), static_cast<SHORT>(from.y)} : at(enter);
    clippedTo = leave == 1.0 ? XlPoint16{static_cast<SHORT>(to.x), static_cast<SHORT>(to.y)} : at(leave);
    return true;
}
