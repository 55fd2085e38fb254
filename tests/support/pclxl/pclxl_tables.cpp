// Operator and attribute tables of the reader, written from the protocol's operator reference:
// each row names what the operator must carry, what it may carry, and where it may stand.
#include "pclxl_tables.h"

#include <algorithm>
#include <utility>

namespace pclxl {
namespace {

using D = DataRule;
using C = Context;

const std::vector<OperatorRow>& Operators()
{
    static const std::vector<OperatorRow> rows = {
        {0x41, "BeginSession", {"UnitsPerMeasure", "Measure"}, {"ErrorReport"}, {}, D::None, C::Frame},
        {0x42, "EndSession", {}, {}, {}, D::None, C::Frame},
        {0x43,
         "BeginPage",
         {"Orientation"},
         {"MediaSource", "MediaSize", "CustomMediaSize", "CustomMediaSizeUnits", "MediaType", "SimplexPageMode",
          "DuplexPageMode"},
         {},
         D::None,
         C::Frame},
        {0x44, "EndPage", {}, {"PageCopies"}, {}, D::None, C::Frame},
        {0x46, "VendorUnique", {}, {}, {}, D::None, C::Anywhere, true},
        {0x48, "OpenDataSource", {"SourceType", "DataOrg"}, {}, {}, D::None, C::Frame},
        {0x49, "CloseDataSource", {}, {}, {}, D::None, C::Frame},
        {0x4F, "BeginFontHeader", {"FontName", "FontFormat"}, {}, {}, D::None, C::Anywhere},
        {0x50, "ReadFontHeader", {"FontHeaderLength"}, {}, {}, D::Required, C::Anywhere},
        {0x51, "EndFontHeader", {}, {}, {}, D::None, C::Anywhere},
        {0x52, "BeginChar", {"FontName"}, {}, {}, D::None, C::Anywhere},
        {0x53, "ReadChar", {"CharCode", "CharDataSize"}, {}, {}, D::Required, C::Anywhere},
        {0x54, "EndChar", {}, {}, {}, D::None, C::Anywhere},
        {0x55, "RemoveFont", {"FontName"}, {}, {}, D::None, C::Anywhere},
        {0x5B, "BeginStream", {"StreamName"}, {}, {}, D::None, C::Session},
        {0x5C, "ReadStream", {"StreamDataLength"}, {}, {}, D::Required, C::Session},
        {0x5D, "EndStream", {}, {}, {}, D::None, C::Session},
        {0x5E, "ExecStream", {"StreamName"}, {}, {}, D::None, C::Page},
        {0x5F, "RemoveStream", {"StreamName"}, {}, {}, D::None, C::Page},
        {0x60, "PopGS", {}, {}, {}, D::None, C::Page},
        {0x61, "PushGS", {}, {}, {}, D::None, C::Page},
        {0x62, "SetClipReplace", {"ClipRegion"}, {}, {}, D::None, C::Page},
        {0x63, "SetBrushSource", {}, {}, {"RGBColor", "GrayLevel", "NullBrush", "PatternSelectID"}, D::None, C::Page},
        {0x64, "SetCharAngle", {"CharAngle"}, {}, {}, D::None, C::Page},
        {0x65, "SetCharScale", {"CharScale"}, {}, {}, D::None, C::Page},
        {0x66, "SetCharShear", {"CharShear"}, {}, {}, D::None, C::Page},
        {0x67, "SetClipIntersect", {"ClipRegion"}, {}, {}, D::None, C::Page},
        {0x68, "SetClipRectangle", {"ClipRegion", "BoundingBox"}, {}, {}, D::None, C::Page},
        {0x69, "SetClipToPage", {}, {}, {}, D::None, C::Page},
        {0x6A, "SetColorSpace", {"ColorSpace"}, {"PaletteDepth", "PaletteData"}, {}, D::None, C::Page},
        {0x6B, "SetCursor", {"Point"}, {}, {}, D::None, C::Page},
        {0x6C, "SetCursorRel", {"Point"}, {}, {}, D::None, C::Page},
        {0x6E, "SetFillMode", {"FillMode"}, {}, {}, D::None, C::Page},
        {0x6F, "SetFont", {"FontName", "CharSize", "SymbolSet"}, {}, {}, D::None, C::Page},
        {0x70, "SetLineDash", {}, {"DashOffset"}, {"LineDashStyle", "SolidLine"}, D::None, C::Page},
        {0x71, "SetLineCap", {"LineCapStyle"}, {}, {}, D::None, C::Page},
        {0x72, "SetLineJoin", {"LineJoinStyle"}, {}, {}, D::None, C::Page},
        {0x74, "SetPageDefaultCTM", {}, {}, {}, D::None, C::Page},
        {0x75, "SetPageOrigin", {"PageOrigin"}, {}, {}, D::None, C::Page},
        {0x76, "SetPageRotation", {"PageAngle"}, {}, {}, D::None, C::Page},
        {0x77, "SetPageScale", {"PageScale"}, {}, {}, D::None, C::Page},
        {0x78, "SetPatternTxMode", {"TxMode"}, {}, {}, D::None, C::Page},
        {0x79, "SetPenSource", {}, {}, {"RGBColor", "GrayLevel", "NullPen"}, D::None, C::Page},
        {0x7A, "SetPenWidth", {"PenWidth"}, {}, {}, D::None, C::Page},
        {0x7B, "SetROP", {"ROP3"}, {}, {}, D::None, C::Page},
        {0x7C, "SetSourceTxMode", {"TxMode"}, {}, {}, D::None, C::Page},
        {0x7D, "SetCharBoldValue", {"CharBoldValue"}, {}, {}, D::None, C::Page},
        {0x7F, "SetClipMode", {"ClipMode"}, {}, {}, D::None, C::Page},
        {0x84, "CloseSubPath", {}, {}, {}, D::None, C::Page},
        {0x85, "NewPath", {}, {}, {}, D::None, C::Page},
        {0x86, "PaintPath", {}, {}, {}, D::None, C::Page},
        {0x93, "BezierPath", {"NumberOfPoints", "PointType"}, {}, {}, D::Required, C::Page},
        {0x95, "BezierRelPath", {"NumberOfPoints", "PointType"}, {}, {}, D::Required, C::Page},
        {0x9B, "LinePath", {}, {"PointType"}, {"EndPoint", "NumberOfPoints"}, D::None, C::Page},
        {0x9D, "LineRelPath", {}, {"PointType"}, {"EndPoint", "NumberOfPoints"}, D::None, C::Page},
        {0xA0, "Rectangle", {"BoundingBox"}, {}, {}, D::None, C::Page},
        {0xA1, "RectanglePath", {"BoundingBox"}, {}, {}, D::None, C::Page},
        {0xA8, "Text", {"TextData"}, {"XSpacingData", "YSpacingData"}, {}, D::None, C::Page},
        {0xB0,
         "BeginImage",
         {"ColorMapping", "ColorDepth", "SourceWidth", "SourceHeight", "DestinationSize"},
         {},
         {},
         D::None,
         C::Page},
        {0xB1, "ReadImage", {"StartLine", "BlockHeight", "CompressMode"}, {}, {}, D::Required, C::Page},
        {0xB2, "EndImage", {}, {}, {}, D::None, C::Page},
        {0xB3,
         "BeginRastPattern",
         {"ColorMapping", "ColorDepth", "SourceWidth", "SourceHeight", "DestinationSize", "PatternDefineID",
          "PatternPersistence"},
         {},
         {},
         D::None,
         C::Anywhere},
        {0xB4, "ReadRastPattern", {"StartLine", "BlockHeight", "CompressMode"}, {}, {}, D::Required, C::Anywhere},
        {0xB5, "EndRastPattern", {}, {}, {}, D::None, C::Anywhere},
    };
    return rows;
}

constexpr std::pair<unsigned, std::string_view> kAttributes[] = {
    {2, "PaletteDepth"},
    {3, "ColorSpace"},
    {4, "NullBrush"},
    {5, "NullPen"},
    {6, "PaletteData"},
    {8, "PatternSelectID"},
    {9, "GrayLevel"},
    {11, "RGBColor"},
    {37, "MediaSize"},
    {38, "MediaSource"},
    {39, "MediaType"},
    {40, "Orientation"},
    {41, "PageAngle"},
    {42, "PageOrigin"},
    {43, "PageScale"},
    {44, "ROP3"},
    {45, "TxMode"},
    {47, "CustomMediaSize"},
    {48, "CustomMediaSizeUnits"},
    {49, "PageCopies"},
    {52, "SimplexPageMode"},
    {53, "DuplexPageMode"},
    {66, "BoundingBox"},
    {67, "DashOffset"},
    {69, "EndPoint"},
    {70, "FillMode"},
    {71, "LineCapStyle"},
    {72, "LineJoinStyle"},
    {74, "LineDashStyle"},
    {75, "PenWidth"},
    {76, "Point"},
    {77, "NumberOfPoints"},
    {78, "SolidLine"},
    {80, "PointType"},
    {83, "ClipRegion"},
    {84, "ClipMode"},
    {98, "ColorDepth"},
    {99, "BlockHeight"},
    {100, "ColorMapping"},
    {101, "CompressMode"},
    {103, "DestinationSize"},
    {104, "PatternPersistence"},
    {105, "PatternDefineID"},
    {107, "SourceHeight"},
    {108, "SourceWidth"},
    {109, "StartLine"},
    {130, "DataOrg"},
    {134, "Measure"},
    {136, "SourceType"},
    {137, "UnitsPerMeasure"},
    {139, "StreamName"},
    {140, "StreamDataLength"},
    {143, "ErrorReport"},
    {161, "CharAngle"},
    {162, "CharCode"},
    {163, "CharDataSize"},
    {164, "CharScale"},
    {165, "CharShear"},
    {166, "CharSize"},
    {167, "FontHeaderLength"},
    {168, "FontName"},
    {169, "FontFormat"},
    {170, "SymbolSet"},
    {171, "TextData"},
    {175, "XSpacingData"},
    {176, "YSpacingData"},
    {177, "CharBoldValue"},
};

}  // namespace

const OperatorRow* FindOperator(uint8_t opcode)
{
    const auto& rows = Operators();
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const OperatorRow& row) { return row.opcode == opcode; });
    return it == rows.end() ? nullptr : &*it;
}

std::string_view FindAttributeName(unsigned id)
{
    for (const auto& [number, name] : kAttributes)
        if (number == id) return name;
    return {};
}

}  // namespace pclxl
