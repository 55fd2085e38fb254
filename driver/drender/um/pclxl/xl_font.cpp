// Font download and text writers. Character data inside ReadChar blocks is big-endian, as the
// PCL XL font formats require; everything around it is the stream's little-endian encoding.
#include "xl_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Class 1 (TrueType) and class 0 (bitmap) character headers are 10 bytes.
constexpr DWORD kCharHeaderBytes = 10;
// FontHeaderLength is written as a 16-bit value, so one block cannot carry more.
constexpr size_t kMaxFontHeaderBlock = 0xFFFF;

// Stores the high byte first whatever the machine's own byte order is.
void PutBigEndian16(BYTE* at, WORD value)
{
    at[0] = static_cast<BYTE>(value >> 8);
    at[1] = static_cast<BYTE>(value);
}

// Tells characters that leave no mark. Byte text treats tab, line feed and the other codes from
// 0x09 to 0x0D as blank; wide text accepts only the space and carriage return, plus the
// double-byte cases below.
bool IsBlank(unsigned code, bool wide, bool doubleByte)
{
    if (!wide) return (code >= 0x09 && code <= 0x0D) || code == 0x20;
    if (code == 0x0020 || code == 0x000D) return true;
    // The Shift-JIS full-width space and a CR LF pair count as blank in double-byte text.
    return doubleByte && (code == 0x8140 || code == 0x0D0A);
}

// A null array counts as all zero, so Xl_WriteText leaves its attribute out.
bool HasNonZero(const SHORT* values, WORD count)
{
    return values != nullptr && std::any_of(values, values + count, [](SHORT v) { return v != 0; });
}

void BeginCharIfNeeded(XlWriter& xl, const char* fontName)
{
    xl.font.dwFontBytes += 3;
    // The flag keeps BeginChar to one for a run of characters; it must be cleared elsewhere before
    // another font's characters start.
    if (xl.font.fBeginCharSent != 0) return;
    Xl_WriteString(xl, fontName);
    Xl_Emit(xl, XlRun().Attr(XlAttribute::FontName).Op(XlOperator::BeginChar));
    xl.font.fBeginCharSent = 1;
}

void WriteReadChar(XlWriter& xl, WORD charCode, DWORD dataSize)
{
    Xl_Emit(xl, XlRun()
                    .UInt16(charCode)
                    .Attr(XlAttribute::CharCode)
                    .UInt32(dataSize)
                    .Attr(XlAttribute::CharDataSize)
                    .Op(XlOperator::ReadChar));
    // The bytes just written: 3 for the 16-bit code with its tag, 5 for the 32-bit size with its
    // tag, 2 for each of the two attributes and 1 for the operator.
    xl.font.dwFontBytes += 13;
}

// Writes character data and adds its size to dwFontBytes in one step, so the two stay together.
void CountedWrite(XlWriter& xl, const void* bytes, size_t count)
{
    Xl_WriteBytes(xl, bytes, count);
    xl.font.dwFontBytes += static_cast<DWORD>(count);
}

void WriteTrueTypeChar(XlWriter& xl, const BYTE* data, DWORD length, WORD charCode, const XlTrueTypeCharHeader& header)
{
    // The default character and component glyphs have no character code of their own here and go
    // out under 0xFFFF.
    const bool plain = header.defaultCharacter == 0 && header.component == 0;
    // The size covers the 10-byte header and the glyph. It is announced twice, in ReadChar and in
    // the data header, and both must match the bytes that follow.
    const DWORD dataSize = length + kCharHeaderBytes;
    WriteReadChar(xl, plain ? charCode : 0xFFFF, dataSize);
    const XlRun dataHeader = XlRun().DataHeaderLong(dataSize);
    CountedWrite(xl, dataHeader.data(), dataHeader.size());
    // Format 1, class 1: the glyph's size with its four metric bytes and glyph id.
    BYTE head[kCharHeaderBytes] = {1, 1};
    // The size field leaves out the format and class bytes: a 100-byte glyph gives 108 here and
    // 110 in dataSize. Xl_WriteChar has already limited the length so that the sum fits 16 bits.
    PutBigEndian16(head + 2, static_cast<WORD>(length + 8));
    // These two metrics arrive in big-endian order and are copied as they are; swapping them would
    // corrupt them.
    std::memcpy(head + 4, header.leftSideBearing, 2);
    std::memcpy(head + 6, header.advanceWidth, 2);
    PutBigEndian16(head + 8, header.defaultCharacter != 0 ? 0 : header.glyphId);
    CountedWrite(xl, head, sizeof head);
    CountedWrite(xl, data, length);
}

void WriteBitmapChar(XlWriter& xl, const BYTE* data, DWORD length, WORD charCode, const XlBitmapCharHeader& header)
{
    // Equal widths mean that the caller's rows already have the printer's length and can go out in
    // one piece.
    const bool padded = header.width != header.trueWidth;
    const DWORD rowBytes = header.width / 8u;
    // Rounded up to whole bytes: 20 pixels take 3 bytes, while a printer row of 32 pixels takes 4.
    const DWORD sourceRowBytes = (header.trueWidth + 7u) / 8u;
    // Padded rows make exactly height x width / 8 bytes, whatever length the caller counted.
    const DWORD dataLength = padded ? rowBytes * header.height : length;
    const DWORD dataSize = dataLength + kCharHeaderBytes;
    WriteReadChar(xl, charCode, dataSize);
    const XlRun dataHeader = XlRun().DataHeader(dataSize);
    CountedWrite(xl, dataHeader.data(), dataHeader.size());
    // Format 0, class 0: offsets and size of the bitmap.
    BYTE head[kCharHeaderBytes] = {0, 0};
    PutBigEndian16(head + 2, static_cast<WORD>(header.leftOffset));
    PutBigEndian16(head + 4, static_cast<WORD>(header.topOffset));
    PutBigEndian16(head + 6, header.width);
    PutBigEndian16(head + 8, header.height);
    CountedWrite(xl, head, sizeof head);
    if (!padded) {
        CountedWrite(xl, data, length);
        return;
    }
    // Starts as zeros, and each copy below replaces only the first sourceRowBytes bytes, so the
    // padding at the end stays zero in every row. The width must be a multiple of 8 that is not
    // below trueWidth for a source row to fit.
    std::vector<BYTE> row(rowBytes, 0);
    for (WORD y = 0; y < header.height; ++y) {
        std::copy(data + y * sourceRowBytes, data + (y + 1) * sourceRowBytes, row.begin());
        CountedWrite(xl, row.data(), row.size());
    }
}

}  // namespace

// The name goes first because the attribute tag labels the value written just before it.
void Xl_WriteRemoveFont(XlWriter& xl, const char* fontName)
{
    Xl_WriteString(xl, fontName);
    Xl_Emit(xl, XlRun().Attr(XlAttribute::FontName).Op(XlOperator::RemoveFont));
}

void Xl_WriteReadFontHeader(XlWriter& xl, const BYTE* data, size_t length)
{
    if (data == nullptr) return;
    size_t done = 0;
    // The body runs at least once, so a header of length 0 still sends one empty block. A header
    // of 70000 bytes goes out as 65535 and then 4465.
    do {
        const WORD block = static_cast<WORD>(std::min(length - done, kMaxFontHeaderBlock));
        Xl_Emit(xl, XlRun()
                        .UInt16(block)
                        .Attr(XlAttribute::FontHeaderLength)
                        .Op(XlOperator::ReadFontHeader)
                        .DataHeaderLong(block));
        Xl_WriteBytes(xl, data + done, block);
        // Only the header data is counted here, not the operator around it.
        xl.font.dwFontBytes += block;
        done += block;
    } while (done < length);
}

// Checks its input before BeginChar is sent, so a refused character leaves nothing in the stream.
// Null data with a nonzero length returns silently; the other refusals are noted as stream errors.
void Xl_WriteChar(XlWriter& xl, const char* fontName, const BYTE* data, DWORD length, WORD charCode,
                  const XlTrueTypeCharHeader* trueType, const XlBitmapCharHeader* bitmap, bool isBitmap)
{
    if (data == nullptr && length != 0) return;
    if (isBitmap) {
        // Rows can be padded but not cut, so a printer row shorter than the source row is refused.
        if (bitmap == nullptr || bitmap->width < bitmap->trueWidth) {
            Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
            return;
        }
        BeginCharIfNeeded(xl, fontName);
        WriteBitmapChar(xl, data, length, charCode, *bitmap);
        return;
    }
    // The class 1 header counts the glyph and eight bytes in 16 bits.
    if (trueType == nullptr || length > 0xFFFFu - 8) {
        Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
        return;
    }
    BeginCharIfNeeded(xl, fontName);
    WriteTrueTypeChar(xl, data, length, charCode, *trueType);
}

void Xl_WriteSetCharScale(XlWriter& xl, float x, float y)
{
    XlGraphicsState& gs = xl.gs;
    // Written as a negated equality so that a NaN, which equals nothing, is sent each time.
    if (!(x == gs.fCharScaleX && y == gs.fCharScaleY)) {
        Xl_Emit(xl, XlRun().Real32XY(x, y).Attr(XlAttribute::CharScale).Op(XlOperator::SetCharScale));
        // An angle set before the scale change, such as 90, is then written again instead of being
        // skipped as unchanged.
        gs.wCharAngle = 0xFFFF;
    }
    gs.fCharScaleX = x;
    gs.fCharScaleY = y;
}

void Xl_WriteSetCharShear(XlWriter& xl, float x, float y)
{
    XlGraphicsState& gs = xl.gs;
    if (!(x == gs.fCharShearX && y == gs.fCharShearY))
        Xl_Emit(xl, XlRun().Real32XY(x, y).Attr(XlAttribute::CharShear).Op(XlOperator::SetCharShear));
    gs.fCharShearX = x;
    gs.fCharShearY = y;
}

// Here too a NaN is sent each time, since it compares unequal even to itself.
void Xl_WriteSetCharBoldValue(XlWriter& xl, float value)
{
    if (!(value == xl.gs.fCharBoldValue))
        Xl_Emit(xl, XlRun().Real32(value).Attr(XlAttribute::CharBoldValue).Op(XlOperator::SetCharBoldValue));
    xl.gs.fCharBoldValue = value;
}

void Xl_WriteSetCharAngle(XlWriter& xl, WORD angle)
{
    if (angle == xl.gs.wCharAngle) return;
    Xl_Emit(xl, XlRun().SInt16(static_cast<SHORT>(angle)).Attr(XlAttribute::CharAngle).Op(XlOperator::SetCharAngle));
    xl.gs.wCharAngle = angle;
}

// Marks the page as carrying text if needed, then writes the characters, the optional spacing
// arrays and last the Text operator, which uses the attributes listed before it.
void Xl_WriteText(XlWriter& xl, bool wide, bool content, bool doubleByte, const void* text, const SHORT* xSpacing,
                  const SHORT* ySpacing, WORD count)
{
    if (text == nullptr) return;
    const BYTE* bytes = static_cast<const BYTE*>(text);
    const WORD* units = static_cast<const WORD*>(text);
    // The characters are examined only when blank pages are to be suppressed, the page is not yet
    // marked, and the text is not part of a watermark.
    if (xl.host->DocumentSettings().bStopBlankPaper != 0 && (xl.dwPageContent & XlContent::Text) == 0 &&
        !xl.fWatermarkDraw) {
        bool marks = content;
        for (WORD i = 0; i < count && !marks; ++i) marks = !IsBlank(wide ? units[i] : bytes[i], wide, doubleByte);
        // Text drawn with a white brush leaves no mark, even when `content` is set.
        if (marks && xl.gs.fBrushWhite != 1) xl.dwPageContent |= XlContent::Text;
    }
    if (wide) Xl_WriteUInt16Array(xl, units, count);
    else Xl_WriteUByteArray(xl, bytes, count);
    Xl_WriteAttribute(xl, XlAttribute::TextData);
    // Spacing arrays hold one value per character and are left out for a single one.
    if (count > 1) {
        if (HasNonZero(xSpacing, count)) {
            Xl_WriteSInt16Array(xl, xSpacing, count);
            Xl_WriteAttribute(xl, XlAttribute::XSpacingData);
        }
        if (HasNonZero(ySpacing, count)) {
            Xl_WriteSInt16Array(xl, ySpacing, count);
            Xl_WriteAttribute(xl, XlAttribute::YSpacingData);
        }
    }
    Xl_WriteOperator(xl, XlOperator::Text);
}
