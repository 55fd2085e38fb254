// Path writers. The opening of each operator, with its embedded-data header, is one output
// call; the points follow in chunks, encoded low byte first.
#include "xl_path.h"

#include "xl_tags.h"

namespace {

// Must stay a multiple of 4, because WritePoints tests for a full chunk only after a whole point
// and only by equality. It holds 128 sint16 points or 256 byte pairs.
constexpr size_t kChunkBytes = 512;

// Points as sint16 pairs (4 bytes each) or as signed-byte pairs (2 bytes each).
void WritePoints(XlWriter& xl, WORD count, const XlPoint16* points, bool bytePairs)
{
    BYTE chunk[kChunkBytes];
    size_t used = 0;
    for (WORD i = 0; i < count; ++i) {
        // The unsigned copy keeps the bit pattern of negative coordinates for the shifts below: -2
        // is 0xFFFE and goes out as FE FF.
        const WORD x = static_cast<WORD>(points[i].x), y = static_cast<WORD>(points[i].y);
        if (bytePairs) {
            // Only the low byte is sent, so offsets must lie between -128 and 127: -3 goes out as
            // FD, but 200 would be read back as -56.
            chunk[used++] = static_cast<BYTE>(x);
            chunk[used++] = static_cast<BYTE>(y);
        } else {
            chunk[used++] = static_cast<BYTE>(x);
            chunk[used++] = static_cast<BYTE>(x >> 8);
            chunk[used++] = static_cast<BYTE>(y);
            chunk[used++] = static_cast<BYTE>(y >> 8);
        }
        if (used == kChunkBytes) {
            Xl_WriteBytes(xl, chunk, used);
            used = 0;
        }
    }
    // Sends what the last full chunk left over. For 300 sint16 points, 1200 bytes, that is 176
    // bytes after two chunks of 512.
    if (used != 0) Xl_WriteBytes(xl, chunk, used);
}

// NumberOfPoints, PointType, the operator and the data header, then the points.
void WritePointList(XlWriter& xl, XlOperator op, WORD count, const XlPoint16* points, XlPointType type)
{
    // This one flag sets both the announced length and the encoding in WritePoints, which must
    // agree to the byte.
    const bool bytePairs = type == XlPointType::eSByte;
    // The length is 32 bits wide, as 65535 sint16 points take 262140 bytes.
    const DWORD dataLength = DWORD(count) * (bytePairs ? 2 : 4);
    Xl_Emit(xl, XlRun()
                    .UInt16(count)
                    .Attr(XlAttribute::NumberOfPoints)
                    .UByte(XlByte(type))
                    .Attr(XlAttribute::PointType)
                    .Op(op)
                    .DataHeader(dataLength));
    WritePoints(xl, count, points, bytePairs);
}

void WriteRelativePath(XlWriter& xl, XlOperator op, DWORD contentBit, WORD count, const XlPoint16* points,
                       BYTE pointType)
{
    Xl_MarkPageContent(xl, contentBit);
    if (points == nullptr || count == 0) return;
    // WritePointList encodes whatever is not eSByte as 4-byte points, so another type must be
    // stopped before it is announced to the printer.
    if (pointType != XlByte(XlPointType::eSByte) && pointType != XlByte(XlPointType::eSInt16)) return;
    WritePointList(xl, op, count, points, static_cast<XlPointType>(pointType));
}

void WriteBox(XlWriter& xl, const XlBox16& box, XlOperator op)
{
    Xl_Emit(xl, XlRun().SInt16Box(box.left, box.top, box.right, box.bottom).Attr(XlAttribute::BoundingBox).Op(op));
}

// A linear search, false for an empty list. Ids are compared as WORD, the type of the current
// pattern id.
bool IsWhitePattern(const XlWriter& xl, WORD patternId)
{
    for (WORD i = 0; i < xl.whitePatterns.count; ++i)
        if (static_cast<WORD>(xl.whitePatterns.ids[i]) == patternId) return true;
    return false;
}

}  // namespace

// Judges from the cached brush and pen state alone, without looking at the path itself.
bool Xl_IsDrawingVisible(const XlWriter& xl)
{
    const XlGraphicsState& gs = xl.gs;
    if (xl.fWatermarkDraw) return false;
    const bool brushUnknown = gs.bBrushKind == XlKind::Unknown;
    const bool penUnknown = gs.bPenKind == XlKind::Unknown;
    const bool brushInvisible = gs.bBrushKind == XlKind::Null || gs.fBrushWhite == 1;
    const bool penInvisible = gs.bPenKind == XlKind::Null || gs.fPenWhite == 1;
    // These three tests cover the four pairings of unknown and invisible sources. Past them, at
    // least one source is known and not invisible: an unknown brush with a black pen counts as
    // visible.
    if (brushUnknown && (penUnknown || penInvisible)) return false;
    if (penUnknown && brushInvisible) return false;
    if (penInvisible && brushInvisible) return false;
    const bool patternBrush = gs.bBrushKind == XlKind::Pattern || gs.bBrushKind == XlKind::PatternDefined;
    if (patternBrush && penInvisible && IsWhitePattern(xl, gs.wPatternId)) return false;
    return true;
}

void Xl_MarkPageContent(XlWriter& xl, DWORD contentBit)
{
    // Bits are only added here. Visibility is judged at the moment of the call, so brush and pen
    // must be set before the path operator is written.
    if (xl.host->DocumentSettings().bStopBlankPaper != 0 && Xl_IsDrawingVisible(xl)) xl.dwPageContent |= contentBit;
}

void Xl_WriteLinePath(XlWriter& xl, WORD count, const XlPoint16* points)
{
    Xl_MarkPageContent(xl, XlContent::LinePath);
    if (points == nullptr || count == 0) return;
    // A single point travels as an EndPoint attribute inside the run, with no data block or
    // header.
    if (count == 1) {
        Xl_Emit(xl, XlRun().SInt16XY(points[0].x, points[0].y).Attr(XlAttribute::EndPoint).Op(XlOperator::LinePath));
        return;
    }
    WritePointList(xl, XlOperator::LinePath, count, points, XlPointType::eSInt16);
}

bool Xl_WriteBezierPath(XlWriter& xl, WORD count, const XlPoint16* points)
{
    Xl_MarkPageContent(xl, XlContent::BezierPath);
    // The operator takes three points for each curve; the count is passed on unchecked. The result
    // is true even when nothing is written.
    if (points != nullptr && count != 0)
        WritePointList(xl, XlOperator::BezierPath, count, points, XlPointType::eSInt16);
    return true;
}

void Xl_WriteLineRelPath(XlWriter& xl, WORD count, const XlPoint16* points, BYTE pointType)
{
    WriteRelativePath(xl, XlOperator::LineRelPath, XlContent::LineRelPath, count, points, pointType);
}

void Xl_WriteBezierRelPath(XlWriter& xl, WORD count, const XlPoint16* points, BYTE pointType)
{
    WriteRelativePath(xl, XlOperator::BezierRelPath, XlContent::BezierRelPath, count, points, pointType);
}

void Xl_WriteRectanglePath(XlWriter& xl, const XlBox16* box)
{
    Xl_MarkPageContent(xl, XlContent::RectanglePath);
    if (box != nullptr) WriteBox(xl, *box, XlOperator::RectanglePath);
}

void Xl_WriteRectanglePathU16(XlWriter& xl, const XlBoxU16* box)
{
    if (box == nullptr) return;
    // Unsigned edges reach coordinates above 32767, which the sint16 box cannot hold. No
    // page-content mark is set on this route.
    Xl_Emit(xl, XlRun()
                    .UInt16Box(box->left, box->top, box->right, box->bottom)
                    .Attr(XlAttribute::BoundingBox)
                    .Op(XlOperator::RectanglePath));
}

void Xl_WriteRectangle(XlWriter& xl, const XlBox16* box)
{
    // Rectangle paints at once, while RectanglePath only adds to the path for a later PaintPath.
    Xl_MarkPageContent(xl, XlContent::Rectangle);
    if (box != nullptr) WriteBox(xl, *box, XlOperator::Rectangle);
}

void Xl_WriteCloseSubPath(XlWriter& xl)
{
    Xl_MarkPageContent(xl, XlContent::CloseSubPath);
    Xl_WriteOperator(xl, XlOperator::CloseSubPath);
}

void Xl_WritePaintPath(XlWriter& xl)
{
    // A path built while brush and pen were invisible can still be marked here, if visible ones
    // are in force by the time it is painted.
    Xl_MarkPageContent(xl, XlContent::PaintPath);
    Xl_WriteOperator(xl, XlOperator::PaintPath);
}
