// The PCL XL protocol's tags as the binary binding spells them: data-type tags, operator codes,
// attribute identifiers and the enumerated values this driver sends. Numbers only; the writers
// that use them live in xl_stream.h and the operator files.
#pragma once

#include "win/types.h"

// Data-type tags that open every value, array, attribute identifier and embedded-data block.
enum class XlTag : BYTE {
    ubyte = 0xC0,
    uint16 = 0xC1,
    uint32 = 0xC2,
    sint16 = 0xC3,
    sint32 = 0xC4,
    real32 = 0xC5,
    ubyte_array = 0xC8,
    uint16_array = 0xC9,
    uint32_array = 0xCA,
    sint16_array = 0xCB,
    sint32_array = 0xCC,
    ubyte_xy = 0xD0,
    uint16_xy = 0xD1,
    uint32_xy = 0xD2,
    sint16_xy = 0xD3,
    sint32_xy = 0xD4,
    real32_xy = 0xD5,
    ubyte_box = 0xE0,
    uint16_box = 0xE1,
    uint32_box = 0xE2,
    sint16_box = 0xE3,
    sint32_box = 0xE4,
    attr_ubyte = 0xF8,      // the only identifier form written: 0xF8 and one byte
    attr_uint16 = 0xF9,     // never written
    dataLength = 0xFA,      // embedded data with a four-byte length
    dataLengthByte = 0xFB,  // embedded data with a one-byte length (below 256 bytes)
};

// Operator codes of the operators this driver writes.
enum class XlOperator : BYTE {
    BeginSession = 0x41,
    EndSession = 0x42,
    BeginPage = 0x43,
    EndPage = 0x44,
    VendorUnique = 0x46,
    OpenDataSource = 0x48,
    CloseDataSource = 0x49,
    BeginFontHeader = 0x4F,
    ReadFontHeader = 0x50,
    EndFontHeader = 0x51,
    BeginChar = 0x52,
    ReadChar = 0x53,
    EndChar = 0x54,
    RemoveFont = 0x55,
    BeginStream = 0x5B,
    ReadStream = 0x5C,
    EndStream = 0x5D,
    ExecStream = 0x5E,
    RemoveStream = 0x5F,
    PopGS = 0x60,
    PushGS = 0x61,
    SetClipReplace = 0x62,
    SetBrushSource = 0x63,
    SetCharAngle = 0x64,
    SetCharScale = 0x65,
    SetCharShear = 0x66,
    SetClipIntersect = 0x67,
    SetClipRectangle = 0x68,
    SetClipToPage = 0x69,
    SetColorSpace = 0x6A,
    SetCursor = 0x6B,
    SetCursorRel = 0x6C,
    SetFillMode = 0x6E,
    SetFont = 0x6F,
    SetLineDash = 0x70,
    SetLineCap = 0x71,
    SetLineJoin = 0x72,
    SetPageDefaultCTM = 0x74,
    SetPageOrigin = 0x75,
    SetPageRotation = 0x76,
    SetPageScale = 0x77,
    SetPatternTxMode = 0x78,
    SetPenSource = 0x79,
    SetPenWidth = 0x7A,
    SetROP = 0x7B,
    SetSourceTxMode = 0x7C,
    SetCharBoldValue = 0x7D,
    SetClipMode = 0x7F,
    CloseSubPath = 0x84,
    NewPath = 0x85,
    PaintPath = 0x86,
    BezierPath = 0x93,
    BezierRelPath = 0x95,
    LinePath = 0x9B,
    LineRelPath = 0x9D,
    Rectangle = 0xA0,
    RectanglePath = 0xA1,
    Text = 0xA8,
    BeginImage = 0xB0,
    ReadImage = 0xB1,
    EndImage = 0xB2,
    BeginRastPattern = 0xB3,
    ReadRastPattern = 0xB4,
    EndRastPattern = 0xB5,
};

// Attribute identifiers this driver writes (VendorUnique may carry others from its template).
enum class XlAttribute : BYTE {
    PaletteDepth = 2,
    ColorSpace = 3,
    NullBrush = 4,
    NullPen = 5,
    PaletteData = 6,
    PatternSelectID = 8,
    GrayLevel = 9,
    RGBColor = 11,
    MediaSize = 37,
    MediaSource = 38,
    MediaType = 39,
    Orientation = 40,
    PageAngle = 41,
    PageOrigin = 42,
    PageScale = 43,
    ROP3 = 44,
    TxMode = 45,
    CustomMediaSize = 47,
    CustomMediaSizeUnits = 48,
    PageCopies = 49,
    SimplexPageMode = 52,
    DuplexPageMode = 53,
    BoundingBox = 66,
    DashOffset = 67,
    EndPoint = 69,
    FillMode = 70,
    LineCapStyle = 71,
    LineJoinStyle = 72,
    LineDashStyle = 74,
    PenWidth = 75,
    Point = 76,
    NumberOfPoints = 77,
    SolidLine = 78,
    PointType = 80,
    ClipRegion = 83,
    ClipMode = 84,
    ColorDepth = 98,
    BlockHeight = 99,
    ColorMapping = 100,
    CompressMode = 101,
    DestinationSize = 103,
    PatternPersistence = 104,
    PatternDefineID = 105,
    SourceHeight = 107,
    SourceWidth = 108,
    StartLine = 109,
    DataOrg = 130,
    Measure = 134,
    SourceType = 136,
    UnitsPerMeasure = 137,
    StreamName = 139,
    StreamDataLength = 140,
    ErrorReport = 143,
    CharAngle = 161,
    CharCode = 162,
    CharDataSize = 163,
    CharScale = 164,
    CharShear = 165,
    CharSize = 166,
    FontHeaderLength = 167,
    FontName = 168,
    FontFormat = 169,
    SymbolSet = 170,
    TextData = 171,
    XSpacingData = 175,
    YSpacingData = 176,
    CharBoldValue = 177,
};

// Enumerated attribute values, named as the protocol names them.
enum class XlMeasure : BYTE { eInch = 0, eMillimeter = 1 };
enum class XlErrorReport : BYTE { eErrorPage = 2 };
enum class XlDataSource : BYTE { eDefaultDataSource = 0 };
enum class XlDataOrg : BYTE { eBinaryLowByteFirst = 1 };
enum class XlOrientation : BYTE {
    ePortraitOrientation = 0,
    eLandscapeOrientation = 1,
    eReversePortrait = 2,
    eReverseLandscape = 3,
};
enum class XlSimplexPageMode : BYTE { eSimplexFrontSide = 0 };
enum class XlDuplexPageMode : BYTE { eDuplexHorizontalBinding = 0, eDuplexVerticalBinding = 1 };
enum class XlColorSpace : BYTE { eGray = 1, eRGB = 2 };
enum class XlColorDepth : BYTE { e1Bit = 0, e4Bit = 1, e8Bit = 2 };
enum class XlColorMapping : BYTE { eDirectPixel = 0, eIndexedPixel = 1 };
enum class XlCompressMode : BYTE {
    eNoCompression = 0,
    eRLECompression = 1,
    eJPEGCompression = 2,
    eDeltaRowCompression = 3,
};
enum class XlPointType : BYTE { eSByte = 1, eSInt16 = 3 };
enum class XlPatternPersistence : BYTE { eSessionPattern = 1 };
enum class XlTxMode : BYTE { eOpaque = 0, eTransparent = 1 };
enum class XlClipRegion : BYTE { eInterior = 0 };
enum class XlFillMode : BYTE { eNonZeroWinding = 0, eEvenOdd = 1 };

template <typename Enum>
constexpr BYTE XlByte(Enum value)
{
    return static_cast<BYTE>(value);
}
