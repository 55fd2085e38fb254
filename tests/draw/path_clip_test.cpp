// Paths, pens and clips: the operator sequences of fills, strokes and clips, relative point
// types, pen widths and dashes, and clips sent once while they stay the same.
#include "draw_fixture.h"

namespace draw_test {
namespace {

using Names = std::vector<std::string>;
using PathTest = DrawTest;

TEST_F(PathTest, ClosedFigureIsCursorRelativeLinesAndCloseSubPath)
{
    // Both offsets, (100, 0) and (0, 100), fit a signed byte, so the two lines share one
    // LineRelPath of type 1. The edge back to the start is not written as a line; CloseSubPath
    // draws it.
    XlDraw draw = Draw();
    PathPtr path = MakeLinePath({{{100, 100}, {200, 100}, {200, 200}}}, true);
    Xl_WritePathObj(draw, path.get(), 0);
    const auto ops = TakeOperations();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].Name(), "SetCursor");
    EXPECT_EQ(ops[0].Find("Point")->value.Describe(), "sint16_xy:100,100");
    EXPECT_EQ(ops[1].Name(), "LineRelPath");
    EXPECT_EQ(ops[1].Number("PointType"), 1);
    EXPECT_EQ(ops[2].Name(), "CloseSubPath");
}

// Offsets within -128..127 go as signed bytes (type 1); one offset of 128 makes the whole record
// sint16 pairs (type 3).
TEST_F(PathTest, PointTypeFollowsTheLargestOffset)
{
    struct Case {
        LONG step;
        double pointType;
    };
    for (const Case c : {Case{127, 1}, Case{-128, 1}, Case{128, 3}, Case{-129, 3}}) {
        XlDraw draw = Draw();
        // The first offset is 5 in each case, so the second alone decides the type. With a step of
        // 128 the offsets are 5 and 128, and the 5 goes as sint16 too, because a record has one
        // type for all its points.
        PathPtr path = MakeLinePath({{{1000, 1000}, {1000 + 5, 1000}, {1000 + 5 + c.step, 1000}}}, false);
        Xl_WritePathObj(draw, path.get(), 0);
        const auto ops = TakeOperations();
        ASSERT_EQ(ops.size(), 2u) << c.step;
        EXPECT_EQ(ops[1].Name(), "LineRelPath");
        EXPECT_EQ(ops[1].Number("PointType"), c.pointType) << "step " << c.step;
    }
}

TEST_F(PathTest, RelativePointsOfCurvesCountFromEachCurveStart)
{
    // The first curve counts from {0, 0}, the second from the end of the first, {30, 0}: 40 - 30 =
    // 10, 50 - 30 = 20, 200 - 30 = 170. The array is rewritten in place, and 170 does not fit a
    // signed byte, so the returned type is 3.
    XlPoint16 points[6] = {{10, 0}, {20, 0}, {30, 0}, {40, 10}, {50, 10}, {200, 10}};
    EXPECT_EQ(Xl_ToRelativeBezierPoints(points, {0, 0}, 6), 3);
    const XlPoint16 expected[6] = {{10, 0}, {20, 0}, {30, 0}, {10, 10}, {20, 10}, {170, 10}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
    // Line points count from the point just before, not from a shared start: -100 - 5 = -105,
    // which still fits a signed byte, so the type is 1.
    XlPoint16 line[2] = {{5, 5}, {-100, 5}};
    EXPECT_EQ(Xl_ToRelativeLinePoints(line, {0, 0}, 2), 1);
    EXPECT_EQ(line[1].x, -105);
}

TEST_F(PathTest, OpenFigureHasNoCloseSubPathAndCurvesGoAsBezierRelPath)
{
    XlDraw draw = Draw();
    // The engine's path calls take fixed-point coordinates with 4 fraction bits, so 160 is 10
    // device units. MakeLinePath takes whole units instead. The curve and the line after it become
    // separate records, in path order.
    PathPtr path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), {160, 160});
    POINTFIX curve[3] = {{320, 160}, {480, 320}, {480, 480}};
    PATHOBJ_bPolyBezierTo(path.get(), curve, 3);
    POINTFIX line[1] = {{160, 480}};
    PATHOBJ_bPolyLineTo(path.get(), line, 1);
    Xl_WritePathObj(draw, path.get(), 0);
    EXPECT_EQ(TakeNames(), (Names{"SetCursor", "BezierRelPath", "LineRelPath"}));
}

TEST_F(PathTest, WatermarkPathsAreAbsoluteAndClamped)
{
    xl.fWatermarkDraw = TRUE;
    XlDraw draw = Draw();
    PathPtr path(EngCreatePath());
    PATHOBJ_bMoveTo(path.get(), {16, 16});
    // In sixteenths, x is 0x7FFFF + 16, just under 32769, and y is exactly -32768. The expected
    // -32767 shows that this clamp is symmetric, unlike the cut of relative paths below, which
    // reaches -32768. A single line carries its point in the EndPoint attribute, not in the
    // record's data.
    POINTFIX far[1] = {{0x7FFFF + 16, -0x7FFF0 - 16}};
    PATHOBJ_bPolyLineTo(path.get(), far, 1);
    Xl_WritePathObj(draw, path.get(), 0);
    const auto ops = TakeOperations();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].Name(), "LinePath");
    ASSERT_NE(ops[1].Find("EndPoint"), nullptr);
    EXPECT_EQ(ops[1].Find("EndPoint")->value.Describe(), "sint16_xy:32767,-32767");
}

// The sub-paths a written path draws, as absolute points: SetCursor starts one, LinePath and
// LineRelPath (either point type, or a single EndPoint) extend it.
std::vector<std::vector<std::pair<LONG, LONG>>> DrawnLines(const std::vector<pclxl::Operation>& ops)
{
    std::vector<std::vector<std::pair<LONG, LONG>>> lines;
    for (const pclxl::Operation& op : ops) {
        if (op.Name() == "SetCursor") {
            lines.push_back({{LONG(op.Number("Point", 0)), LONG(op.Number("Point", 1))}});
            continue;
        }
        if (op.Name() != "LinePath" && op.Name() != "LineRelPath") continue;
        // Without a sub-path, lines.back() below would be undefined behaviour, so a line before
        // the first SetCursor is reported and the walk ends here.
        if (lines.empty()) {
            ADD_FAILURE() << op.Name() << " without a current point";
            return lines;
        }
        const bool relative = op.Name() == "LineRelPath";
        std::vector<std::pair<LONG, LONG>> points;
        if (op.Find("EndPoint") != nullptr) {
            points.push_back({LONG(op.Number("EndPoint", 0)), LONG(op.Number("EndPoint", 1))});
        } else {
            const bool bytes = op.Number("PointType") == 1;
            // A point takes two bytes in type 1 and four otherwise, low byte first. The casts to
            // int8_t and int16_t restore the sign: a byte of 0xFF is -1, not 255. The bound leaves
            // out an incomplete point at the end of the data.
            for (size_t at = 0; at + (bytes ? 2 : 4) <= op.data.size(); at += bytes ? 2 : 4) {
                if (bytes) points.push_back({int8_t(op.data[at]), int8_t(op.data[at + 1])});
                else
                    points.push_back(
                        {int16_t(op.data[at] | op.data[at + 1] << 8), int16_t(op.data[at + 2] | op.data[at + 3] << 8)});
            }
        }
        for (auto point : points) {
            // The last point is copied, not referenced, because push_back may move the vector's
            // storage. Each relative point is added to the one before it, so the list comes out
            // absolute for either operator.
            const auto last = lines.back().back();
            lines.back().push_back(relative ? std::make_pair(last.first + point.first, last.second + point.second)
                                            : point);
        }
    }
    return lines;
}

// Geometry beyond the sint16 device range is cut to the range, never wrapped: long lines keep
// their direction, huge figures cover the range, figures far off the page vanish.
TEST_F(PathTest, GeometryBeyondTheDeviceRangeIsCutNeverWrapped)
{
    using Line = std::vector<std::pair<LONG, LONG>>;
    struct Case {
        const char* name;
        std::vector<POINTL> figure;
        bool closed;
        std::vector<Line> expected;
    };
    const Case cases[] = {
        // 72 pt to 5,000 pt at 600 dots per inch.
        {"long line", {{600, 500}, {41666, 500}}, false, {{{600, 500}, {32767, 500}}}},
        {"long line leftward", {{41666, 500}, {600, 500}}, false, {{{32767, 500}, {600, 500}}}},
        {"diagonal", {{0, 0}, {65534, 32766}}, false, {{{0, 0}, {32767, 16383}}}},
        {"in range, 60,000 apart", {{-30000, 100}, {30000, 100}}, false, {{{-30000, 100}, {30000, 100}}}},
        {"leaving and coming back",
         {{100, 100}, {50000, 100}, {50000, 200}, {100, 200}},
         false,
         {{{100, 100}, {32767, 100}}, {{32767, 200}, {100, 200}}}},
        {"huge rectangle",
         {{-50000, -50000}, {60000, -50000}, {60000, 60000}, {-50000, 60000}},
         true,
         {{{-32768, 32767}, {-32768, -32768}, {32767, -32768}, {32767, 32767}}}},
        {"far off the page", {{100000, 100}, {100500, 100}, {100500, 600}}, true, {}},
    };
    for (const Case& c : cases) {
        XlDraw draw = Draw();
        PathPtr path = MakeLinePath({c.figure}, c.closed);
        Xl_WritePathObj(draw, path.get(), 0);
        const auto ops = TakeOperations();
        EXPECT_EQ(DrawnLines(ops), c.expected) << c.name;
        int closes = 0;
        for (const pclxl::Operation& op : ops) closes += op.Name() == "CloseSubPath";
        // Each closed sub-path needs its own CloseSubPath. The figure far off the page expects no
        // sub-paths and therefore no close either.
        EXPECT_EQ(closes, c.closed ? int(c.expected.size()) : 0) << c.name;
    }
}

// A clip path reaching beyond the range is a region: clipped as a polygon, even when open.
TEST_F(PathTest, HugeClipPathIsTheRangeItCovers)
{
    XlDraw draw = Draw();
    // Cut as an open line, this figure would fall into two sub-paths, as in the case of leaving
    // and coming back above. As a region it stays one ring with its corners moved to the range's
    // edge. The last argument, 1 here and 0 in the drawing tests, makes the path end in
    // SetClipReplace.
    PathPtr path = MakeLinePath({{{-40000, 100}, {40000, 100}, {40000, 900}, {-40000, 900}}}, false);
    Xl_WritePathObj(draw, path.get(), 1);
    const auto ops = TakeOperations();
    EXPECT_EQ(DrawnLines(ops), (std::vector<std::vector<std::pair<LONG, LONG>>>{
                                   {{-32768, 100}, {32767, 100}, {32767, 900}, {-32768, 900}}}));
    EXPECT_EQ(ops.back().Name(), "SetClipReplace");
}

// The pen: dashes of cosmetic styles count 12 units each, geometric widths follow a scaling
// transform, negative widths take the resolution's default.
TEST_F(PathTest, PenWidthAndDashes)
{
    XlDraw draw = Draw();
    PenAttributes pen{};
    FLOAT_LONG cosmetic[2];
    cosmetic[0].l = 2;
    cosmetic[1].l = 1;
    LINEATTRS dashed{};
    dashed.elWidth.l = 1;
    // The style array is read through the pointer, so it has to outlive the call. Its entries of 2
    // and 1 come out as 2 * 12 = 24 and 1 * 12 = 12.
    dashed.cstyle = 2;
    dashed.pstyle = cosmetic;
    ASSERT_EQ(Xl_GetPenAttributes(draw, &dashed, nullptr, pen), 1);
    EXPECT_EQ(pen.style, 7);
    EXPECT_EQ(pen.dashCount, 2);
    EXPECT_EQ(pen.dashes[0], 24);
    EXPECT_EQ(pen.dashes[1], 12);

    // Geometric widths are floats in elWidth.e, while cosmetic ones are integers in elWidth.l. The
    // transform halves 10.0 to 5.
    auto half = platform::engine::MakeXform(XFORML{0.5f, 0, 0, 0.5f, 0, 0});
    LINEATTRS geometric{};
    geometric.fl = LA_GEOMETRIC;
    geometric.elWidth.e = 10.0f;
    Xl_GetPenAttributes(draw, &geometric, &half->xo, pen);
    EXPECT_EQ(pen.width, 5);
    EXPECT_EQ(pen.style, 1);

    struct Case {
        LONG resolution;
        LONG width;
    };
    // The default width does not grow in step with the resolution: it doubles from 300 to 600 dpi
    // but stays 8 at 1200. The draw object was made before xResolution changes, so the width has
    // to follow the value at the time of the call.
    for (const Case c : {Case{300, 4}, Case{600, 8}, Case{1200, 8}}) {
        xl.xResolution = c.resolution;
        geometric.elWidth.e = -1.0f;
        Xl_GetPenAttributes(draw, &geometric, nullptr, pen);
        EXPECT_EQ(pen.width, c.width) << c.resolution << " dpi";
    }
}

// The line asks for a square cap and a miter join, yet style 1, round, is expected for both: what
// is sent does not follow the line attributes.
TEST_F(PathTest, RoundCapAndJoinAreSentOncePerGraphicsState)
{
    XlDraw draw = Draw();
    auto brush = platform::engine::MakeSolidBrush(0x0000FF, {255, 0, 0});
    LINEATTRS line{};
    line.elWidth.l = 3;
    line.iEndCap = ENDCAP_SQUARE;
    line.iJoin = JOIN_MITER;
    Xl_SelectPen(draw, &line, &brush->bo, nullptr, 0);
    // Taking the operations also empties the output, so each later check sees just what the calls
    // since then have written.
    const auto first = TakeOperations();
    int caps = 0, joins = 0;
    for (const auto& op : first) {
        if (op.Name() == "SetLineCap") {
            ++caps;
            EXPECT_EQ(op.Number("LineCapStyle"), 1);
        }
        if (op.Name() == "SetLineJoin") {
            ++joins;
            EXPECT_EQ(op.Number("LineJoinStyle"), 1);
        }
    }
    EXPECT_EQ(caps, 1);
    EXPECT_EQ(joins, 1);
    Xl_SelectPen(draw, &line, &brush->bo, nullptr, 0);
    EXPECT_TRUE(Take().empty()) << "an unchanged pen sends nothing";
    // The reset makes the remembered pen state invalid. Without it the same pen would again send
    // nothing, and the new graphics state would lack its cap.
    Xl_ResetGraphicsState(xl, false);
    Xl_SelectPen(draw, &line, &brush->bo, nullptr, 0);
    bool capAgain = false;
    for (const auto& op : TakeOperations()) capAgain = capAgain || op.Name() == "SetLineCap";
    EXPECT_TRUE(capAgain) << "a new graphics state needs the cap again";
}

TEST_F(PathTest, NoLineAttributesSelectTheNullPen)
{
    XlDraw draw = Draw();
    EXPECT_EQ(Xl_SelectPen(draw, nullptr, nullptr, nullptr, 0), 0);
    const auto ops = TakeOperations();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].Describe(), "SetPenSource NullPen=ubyte:0");
}

using ClipTest = DrawTest;

const RECTL kPage{0, 0, 4960, 7016};

TEST_F(ClipTest, SameRectangleClipIsSentOnce)
{
    XlDraw draw = Draw();
    auto clip = platform::engine::MakeClip({{100, 200, 300, 400}}, kPage, true, 7);
    Xl_SelectClip(draw, &clip->co);
    EXPECT_EQ(TakeNames(), (Names{"SetClipMode", "SetClipRectangle"}));
    Xl_SelectClip(draw, &clip->co);
    EXPECT_TRUE(Take().empty());
    // Selecting no clip has to undo the rectangle explicitly, since the printer keeps its clip
    // until told otherwise.
    Xl_SelectClip(draw, nullptr);
    EXPECT_EQ(TakeNames(), (Names{"SetClipToPage", "SetClipMode"}));
}

TEST_F(ClipTest, SameComplexClipPathIsSentOnce)
{
    XlDraw draw = Draw();
    // The union of two overlapping rectangles is not itself a rectangle, so the region is
    // DC_COMPLEX and goes out as a path.
    auto clip = platform::engine::MakeClip({{100, 100, 300, 300}, {200, 200, 500, 400}}, kPage, true, 8);
    ASSERT_EQ(clip->co.iDComplexity, DC_COMPLEX);
    Xl_SelectClip(draw, &clip->co);
    const Names first = TakeNames();
    // The size is asserted before first[1] and the ends are read, as indexing a shorter list would
    // be undefined.
    ASSERT_GE(first.size(), 4u);
    EXPECT_EQ(first.front(), "SetClipMode");
    EXPECT_EQ(first[1], "NewPath");
    EXPECT_EQ(first.back(), "SetClipReplace");
    // Another clip object of the same region: the path is compared point by point.
    auto again = platform::engine::MakeClip({{100, 100, 300, 300}, {200, 200, 500, 400}}, kPage, true, 9);
    // The ids differ, 8 and 9, so a comparison by id alone would send the path a second time.
    Xl_SelectClip(draw, &again->co);
    EXPECT_TRUE(Take().empty());
}

// The printer forgets the clip at a new page; the same clip must then be sent again.
TEST_F(ClipTest, ClipIsSentAgainAfterAGraphicsStateReset)
{
    XlDraw draw = Draw();
    auto rect = platform::engine::MakeClip({{100, 200, 300, 400}}, kPage, true, 7);
    auto region = platform::engine::MakeClip({{100, 100, 300, 300}, {200, 200, 500, 400}}, kPage, true, 8);
    // Rectangle and path clips are remembered in different forms, and the reset has to drop both.
    // The Take() in between discards the first sending, so the check sees what follows the reset.
    for (CLIPOBJ* clip : {&rect->co, &region->co}) {
        Xl_SelectClip(draw, clip);
        Take();
        Xl_ResetGraphicsState(xl, false);
        Xl_SelectClip(draw, clip);
        EXPECT_FALSE(Take().empty()) << "clip id " << clip->iUniq;
    }
}

TEST_F(ClipTest, TabModeWritesNoClip)
{
    // With the flag set even a first clip, which would otherwise have to be sent, leaves the
    // output empty.
    xl.page.fTabMode = 1;
    XlDraw draw = Draw();
    auto clip = platform::engine::MakeClip({{100, 200, 300, 400}}, kPage, true, 7);
    Xl_SelectClip(draw, &clip->co);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace draw_test
