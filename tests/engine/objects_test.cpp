// The engine objects a driver reads: path records, clip rectangles in each direction and as a
// path, brush realization through the driver's table, colour translation, transforms, and the
// refusal of font objects the engine did not make.
#include <gtest/gtest.h>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace {

using namespace platform::engine;

// Keeps its own copy of the points, so that a record can still be compared after later calls have
// refilled the PATHDATA it came from.
struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
    // POINTFIX is a plain struct without an equality operator, so the points are compared field by
    // field. The sizes are compared first, which keeps the index within both vectors.
    bool operator==(const Record& o) const
    {
        if (flags != o.flags || points.size() != o.points.size()) return false;
        for (size_t i = 0; i < points.size(); ++i)
            if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
        return true;
    }
};

// Google Test finds this by argument-dependent lookup and uses it when a comparison fails, instead
// of dumping raw bytes. Coordinates appear as stored, in sixteenths of a pixel: 160 means 10
// pixels.
void PrintTo(const Record& r, std::ostream* os)
{
    *os << "{flags " << r.flags << ":";
    for (const POINTFIX& p : r.points) *os << " " << p.x << "," << p.y;
    *os << "}";
}

// Restarts the path's enumeration, so any position the caller had reached in it is lost.
std::vector<Record> Enumerate(PATHOBJ* ppo)
{
    std::vector<Record> records;
    PATHOBJ_vEnumStart(ppo);
    PATHDATA data;
    BOOL more;
    // PATHOBJ_bEnum returns FALSE together with the last record, not after it. The record must
    // therefore be stored before the result is tested, or the last one would be dropped.
    do {
        more = PATHOBJ_bEnum(ppo, &data);
        // An empty path still goes through the loop once and reports a count of 0, which must not
        // become a record.
        if (data.count) records.push_back({data.flags, {data.pptfx, data.pptfx + data.count}});
    } while (more);
    return records;
}

TEST(PathTest, FiguresEnumerateAsRecordsOfOneKindWithBeginEndAndClose)
{
    PATHOBJ* ppo = EngCreatePath();
    POINTFIX lines[] = {{160, 0}, {160, 160}};
    // Two control points and an end point. The curve's start is wherever the figure has got to, so
    // it isn't passed.
    POINTFIX curve[] = {{100, 200}, {50, 250}, {0, 160}};
    POINTFIX back[] = {{0, 16}};
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppo, {0, 0}));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppo, lines, 2));
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(ppo, curve, 3));
    ASSERT_TRUE(PATHOBJ_bPolyLineTo(ppo, back, 1));
    ASSERT_TRUE(PATHOBJ_bCloseFigure(ppo));
    // A second, open figure that starts with a curve.
    ASSERT_TRUE(PATHOBJ_bMoveTo(ppo, {320, 320}));
    ASSERT_TRUE(PATHOBJ_bPolyBezierTo(ppo, curve, 3));

    // A new record begins where lines change to curves or back. The MoveTo point has no record of
    // its own but leads the first one, so the second figure has 1 + 3 points in a single record
    // that both begins and ends it. Only the figure that was closed carries PD_CLOSEFIGURE.
    std::vector<Record> expected = {
        {PD_BEGINSUBPATH, {{0, 0}, {160, 0}, {160, 160}}},
        {PD_BEZIERS, {{100, 200}, {50, 250}, {0, 160}}},
        {PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 16}}},
        {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {{320, 320}, {100, 200}, {50, 250}, {0, 160}}},
    };
    EXPECT_EQ(Enumerate(ppo), expected);
    EXPECT_EQ(Enumerate(ppo), expected) << "a new enumeration starts from the first record";
    EXPECT_EQ(ppo->fl & PO_BEZIERS, PO_BEZIERS);
    // Counts segments, not points: two lines, one curve and one line in the first figure, then one
    // curve in the second. The edge added by closing the figure isn't counted.
    EXPECT_EQ(ppo->cCurves, 5u);
    // The right and bottom limits both come from the second figure's start point, 320,320;
    // everything else lies within 0 to 250.
    RECTFX bounds;
    PATHOBJ_vGetBounds(ppo, &bounds);
    EXPECT_EQ(bounds.xLeft, 0);
    EXPECT_EQ(bounds.yBottom, 320);
    EXPECT_EQ(bounds.xRight, 320);
    EngDeletePath(ppo);
}

TEST(PathTest, SegmentsNeedAStartPointAndWholeCurves)
{
    PATHOBJ* ppo = EngCreatePath();
    POINTFIX points[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    EXPECT_FALSE(PATHOBJ_bPolyLineTo(ppo, points, 1)) << "no MoveTo yet";
    PATHOBJ_bMoveTo(ppo, {0, 0});
    EXPECT_FALSE(PATHOBJ_bPolyBezierTo(ppo, points, 4)) << "curves come in threes";
    EXPECT_TRUE(PATHOBJ_bPolyLineTo(ppo, points, 4));
    PATHDATA data;
    PATHOBJ_vEnumStart(ppo);
    // FALSE here means that no record follows, not that the call failed: data is filled and is
    // checked next.
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &data)) << "one record, the last";
    EXPECT_EQ(data.flags, PD_BEGINSUBPATH | PD_ENDSUBPATH);
    // The start point and the four line ends. The count also shows that the two refused calls left
    // no points behind.
    EXPECT_EQ(data.count, 5u);
    EXPECT_FALSE(PATHOBJ_bEnum(ppo, &data));
    EXPECT_EQ(data.count, 0u) << "past the end nothing is given";
    EngDeletePath(ppo);

    PATHOBJ* empty = EngCreatePath();
    EXPECT_TRUE(Enumerate(empty).empty());
    EngDeletePath(empty);
}

// Collects the whole clip through a buffer with room for bufferRects rectangles, so a small value
// forces many calls. The result doesn't depend on the buffer size as long as at least one
// rectangle fits.
std::vector<RECTL> EnumerateClip(CLIPOBJ* pco, ULONG direction, ULONG bufferRects)
{
    std::vector<RECTL> rects;
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, direction, 0);
    // The layout of ENUMRECTS: one ULONG for the count, then four for each rectangle. With
    // bufferRects 1 that is 5 ULONGs, or 20 bytes.
    std::vector<ULONG> buffer(1 + bufferRects * 4);
    BOOL more;
    do {
        more = CLIPOBJ_bEnum(pco, static_cast<ULONG>(buffer.size() * sizeof(ULONG)), buffer.data());
        auto* chunk = reinterpret_cast<ENUMRECTS*>(buffer.data());
        const RECTL* r = reinterpret_cast<const RECTL*>(buffer.data() + 1);
        // As with paths, the final chunk arrives together with FALSE, so it is added before the
        // loop condition is looked at.
        rects.insert(rects.end(), r, r + chunk->c);
    } while (more);
    return rects;
}

// Order counts: the same rectangles in another sequence are not the same, which is what the
// direction tests rely on.
bool Same(const std::vector<RECTL>& a, const std::vector<RECTL>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

TEST(ClipTest, ComplexityFollowsTheRegion)
{
    RECTL page{0, 0, 1000, 1000};
    // No rectangles and false for the third argument: drawing isn't limited by a clip, hence
    // DC_TRIVIAL.
    auto trivial = MakeClip({}, page, false, 0);
    EXPECT_EQ(trivial->co.iDComplexity, DC_TRIVIAL);
    auto one = MakeClip({{-50, 10, 200, 2000}}, page, true, 7);
    EXPECT_EQ(one->co.iDComplexity, DC_RECT);
    EXPECT_EQ(one->co.iUniq, 7u);
    EXPECT_TRUE(Same({one->co.rclBounds}, {{0, 10, 200, 1000}})) << "cut to the surface";
    // Two overlapping rectangles make an L-shaped region of non-overlapping rectangles.
    auto complex = MakeClip({{0, 0, 100, 100}, {50, 50, 200, 150}}, page, true, 8);
    EXPECT_EQ(complex->co.iDComplexity, DC_COMPLEX);
    EXPECT_TRUE(Same({complex->co.rclBounds}, {{0, 0, 200, 150}}));
    // The region is split into horizontal bands at each top and bottom edge. From 50 to 100 both
    // rectangles are present, and their spans 0-100 and 50-200 join into 0-200.
    EXPECT_TRUE(Same(complex->rects, {{0, 0, 100, 50}, {0, 50, 200, 100}, {50, 100, 200, 150}}));
}

TEST(ClipTest, RectanglesEnumerateInEachDirectionAndInSmallChunks)
{
    RECTL page{0, 0, 1000, 1000};
    auto clip = MakeClip({{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}}, page, true, 1);
    CLIPOBJ* pco = &clip->co;
    // A limit of 0 means no limit, so the full count comes back; the next call has a limit of 3
    // for four rectangles and gets DDI_ERROR in place of a count.
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0), 4u);
    EXPECT_EQ(CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 3), DDI_ERROR) << "more than the limit";
    // Two rows of two squares, so both parts of a direction show: left or right sets the order
    // within a row, up or down the order of the rows. CD_LEFTDOWN, for example, swaps the squares
    // in each row but still gives the upper row first.
    struct Case {
        ULONG direction;
        std::vector<RECTL> order;
    } cases[] = {
        {CD_RIGHTDOWN, {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 20, 10, 30}, {20, 20, 30, 30}}},
        {CD_LEFTDOWN, {{20, 0, 30, 10}, {0, 0, 10, 10}, {20, 20, 30, 30}, {0, 20, 10, 30}}},
        {CD_RIGHTUP, {{0, 20, 10, 30}, {20, 20, 30, 30}, {0, 0, 10, 10}, {20, 0, 30, 10}}},
        {CD_LEFTUP, {{20, 20, 30, 30}, {0, 20, 10, 30}, {20, 0, 30, 10}, {0, 0, 10, 10}}},
    };
    // Eight slots take all four squares in one call. One slot needs a call for each square, so the
    // position and direction must survive between calls.
    for (const Case& c : cases) {
        EXPECT_TRUE(Same(EnumerateClip(pco, c.direction, 8), c.order)) << "direction " << c.direction;
        EXPECT_TRUE(Same(EnumerateClip(pco, c.direction, 1), c.order)) << "one at a time, direction " << c.direction;
    }
    // A buffer too small for one rectangle ends the enumeration instead of promising more.
    CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
    // 12 bytes, while the count and one rectangle need 20. The 99 shows that the count is really
    // written as 0. Had the call returned TRUE, a loop like the one in EnumerateClip would never
    // end.
    ULONG small[3] = {99, 0, 0};
    EXPECT_FALSE(CLIPOBJ_bEnum(pco, sizeof small, small));
    EXPECT_EQ(small[0], 0u);
}

TEST(ClipTest, PathOfAClipHasAClosedFigurePerRectangle)
{
    auto clip = MakeClip({{0, 0, 2, 1}, {5, 5, 6, 6}}, {0, 0, 100, 100}, true, 1);
    PATHOBJ* ppo = CLIPOBJ_ppoGetPath(&clip->co);
    ASSERT_NE(ppo, nullptr);
    // Pixel edges become fixed-point by multiplying by 16: right edge 2 gives 32, bottom edge 1
    // gives 16. Each figure has four corners, clockwise from the top left, and closing it supplies
    // the fourth side.
    std::vector<Record> expected = {
        {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{0, 0}, {32, 0}, {32, 16}, {0, 16}}},
        {PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE, {{80, 80}, {96, 80}, {96, 96}, {80, 96}}},
    };
    EXPECT_EQ(Enumerate(ppo), expected);
    EngDeletePath(ppo);
}

// A driver's DrvRealizeBrush for the brush test: records its arguments and realizes 8 bytes.
struct RealizeCall {
    int count = 0;
    SURFOBJ* pattern = nullptr;
    ULONG hatch = 0;
    BOOL answer = TRUE;
};
// Global because the driver function's signature is fixed and has no place for test state. Each
// step resets it before using it, or counts would carry over.
RealizeCall realizeCall;

BOOL TestRealizeBrush(BRUSHOBJ* pbo, SURFOBJ*, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ*, ULONG hatch)
{
    ++realizeCall.count;
    realizeCall.pattern = pattern;
    realizeCall.hatch = hatch;
    // Refuses after recording the call but before allocating, so the brush is left without a
    // realization.
    if (!realizeCall.answer) return FALSE;
    // The memory is obtained through the brush object and not returned to the engine directly; the
    // marker in its first byte lets the test recognise it.
    static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(pbo, 8))[0] = 0x42;
    return TRUE;
}

TEST(BrushTest, PatternBrushIsRealizedOnceThroughTheTargetsDriver)
{
    DRVFN table[] = {{INDEX_DrvRealizeBrush, ToPfn(&TestRealizeBrush)}};
    HDEV device = CreateDevice(table, 1);
    HSURF target = EngCreateDeviceSurface(nullptr, {100, 100}, BMF_24BPP);
    // Ties the target to the device whose table holds TestRealizeBrush. A brush made for this
    // target is realized through that table.
    ASSERT_TRUE(EngAssociateSurface(target, device, 0));
    HBITMAP pattern = EngCreateBitmap({8, 8}, 0, BMF_1BPP, 0, nullptr);
    SURFOBJ* targetObject = EngLockSurface(target);
    SURFOBJ* patternObject = EngLockSurface(reinterpret_cast<HSURF>(pattern));

    realizeCall = {};
    auto brush = MakePatternBrush(targetObject, patternObject, nullptr, nullptr, 3);
    // All bits set is the DDI's mark for a brush that isn't one solid colour, which tells a driver
    // to ask for a realization.
    EXPECT_EQ(brush->bo.iSolidColor, 0xFFFFFFFFu);
    // Making the brush doesn't realize it; this first request does, and the later one returns the
    // stored pointer.
    auto* realized = static_cast<BYTE*>(BRUSHOBJ_pvGetRbrush(&brush->bo));
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(realized[0], 0x42);
    EXPECT_EQ(realizeCall.pattern, patternObject);
    EXPECT_EQ(realizeCall.hatch, 3u);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&brush->bo), realized);
    EXPECT_EQ(realizeCall.count, 1) << "a realized brush is not realized again";

    realizeCall = {};
    realizeCall.answer = FALSE;
    auto refused = MakePatternBrush(targetObject, patternObject, nullptr, nullptr, 0);
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&refused->bo), nullptr);
    EXPECT_EQ(refused->bo.pvRbrush, nullptr);

    auto solid = MakeSolidBrush(0x123456, {0x56, 0x34, 0x12});
    realizeCall = {};
    EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&solid->bo), nullptr) << "a solid brush has nothing to realize";
    EXPECT_EQ(realizeCall.count, 0);
    EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&solid->bo), 0x123456u);

    // Undone in reverse: locks first, then the surfaces, and last the device that the target is
    // associated with.
    EngUnlockSurface(patternObject);
    EngUnlockSurface(targetObject);
    EngDeleteSurface(reinterpret_cast<HSURF>(pattern));
    EngDeleteSurface(target);
    DeleteDevice(device);
}

TEST(XlateTest, IndexedSourcesTranslateThroughATableOthersThroughRgb)
{
    PaletteFormat rgb;  // the device: red in the low byte
    PaletteFormat indexed;
    indexed.mode = PAL_INDEXED;
    indexed.entries = {0x000000, 0x0000FF, 0xFF8000};  // black, red, blue-ish (red in the low byte)
    auto table = MakeXlate(&indexed, rgb);
    EXPECT_EQ(table->xo.flXlate, XO_TABLE);
    EXPECT_EQ(table->xo.cEntries, 3u);
    EXPECT_EQ(XLATEOBJ_iXlate(&table->xo, 1), 0x0000FFu);
    EXPECT_EQ(XLATEOBJ_iXlate(&table->xo, 7), 0u) << "an index beyond the table";
    ULONG entries[4] = {};
    EXPECT_EQ(XLATEOBJ_cGetPalette(&table->xo, XO_SRCPALETTE, 4, entries), 3u);
    EXPECT_EQ(entries[2], 0xFF8000u);
    // With no room and no buffer the call only reports how many entries there are, so a caller can
    // size its array.
    EXPECT_EQ(XLATEOBJ_cGetPalette(&table->xo, XO_SRCPALETTE, 0, nullptr), 3u);

    PaletteFormat bgr;
    bgr.mode = PAL_BGR;
    auto convert = MakeXlate(&bgr, rgb);
    // Neither flag is set: pixels do change, but there is no table to index, so each colour has to
    // go through XLATEOBJ_iXlate.
    EXPECT_EQ(convert->xo.flXlate, 0u);
    EXPECT_EQ(XLATEOBJ_iXlate(&convert->xo, 0x112233), 0x332211u) << "blue-low to red-low";

    auto trivial = MakeXlate(nullptr, rgb);
    EXPECT_EQ(trivial->xo.flXlate, XO_TRIVIAL);
    EXPECT_EQ(XLATEOBJ_iXlate(&trivial->xo, 0xABCDEF), 0xABCDEFu);
    EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 5), 5u);

    PaletteFormat bits;
    bits.mode = PAL_BITFIELDS;
    bits.redMask = 0xF800;
    bits.greenMask = 0x07E0;
    bits.blueMask = 0x001F;
    // Each channel keeps its top bits: 255 becomes 31, 63 and 31 for 5, 6 and 5 bits, which
    // together fill all 16.
    EXPECT_EQ(PaletteColorFromRgb(bits, {255, 255, 255}), 0xFFFFu);
    EXPECT_EQ(PaletteColorFromRgb(bits, {255, 0, 0}), 0xF800u);
    // Red 255,0,0 is off by only 5 and 10, far closer than black or the third entry. The result is
    // the index 1, not a colour.
    EXPECT_EQ(PaletteColorFromRgb(indexed, {250, 10, 0}), 1u) << "nearest entry";
}

TEST(XformTest, KindAndPointsForwardAndBack)
{
    struct Case {
        XFORML m;
        ULONG kind;
    } cases[] = {
        {{1, 0, 0, 1, 0, 0}, GX_IDENTITY},
        {{1, 0, 0, 1, 5, 0}, GX_OFFSET},
        {{2, 0, 0, 3, 0, 0}, GX_SCALE},
        {{0, 1, -1, 0, 0, 0}, GX_GENERAL},
    };
    for (const Case& c : cases) {
        auto xform = MakeXform(c.m);
        XFORML out{};
        EXPECT_EQ(XFORMOBJ_iGetXform(&xform->xo, &out), c.kind);
        // In the last case eM12 is 1 and eM21 is -1, so exchanging the two would be noticed.
        EXPECT_EQ(out.eM21, c.m.eM21);
    }
    // Maps x to 2x + 10 and y to 4y + 20, so -3,2 becomes 4,28 and 1,1 becomes 12,24.
    auto scale = MakeXform({2, 0, 0, 4, 10, 20});
    POINTL points[2] = {{1, 1}, {-3, 2}};
    POINTL forward[2];
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale->xo, XF_LTOL, 2, points, forward));
    EXPECT_EQ(forward[1].x, 4);
    EXPECT_EQ(forward[1].y, 28);
    POINTFIX fixed[2];
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale->xo, XF_LTOFX, 2, points, fixed));
    EXPECT_EQ(fixed[0].x, 12 * 16);
    POINTL back[2];
    // Takes the fixed-point results back: 64 / 16 = 4, and (4 - 10) / 2 = -3.
    ASSERT_TRUE(XFORMOBJ_bApplyXform(&scale->xo, XF_INV_FXTOL, 2, fixed, back));
    EXPECT_EQ(back[1].x, -3);
    EXPECT_EQ(back[1].y, 2);
    // A zero matrix sends every point to the origin, so it has no inverse to apply.
    auto singular = MakeXform({0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(XFORMOBJ_bApplyXform(&singular->xo, XF_INV_LTOL, 1, points, back));
    EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), DDI_ERROR);
}

// Font and string services refuse objects the engine did not make; services not built yet say so.
TEST(FontTest, ForeignObjectsAreRefusedAndUnbuiltServicesSayNotImplemented)
{
    FONTOBJ font{};
    STROBJ text{};
    // Must come before the calls, because the "not implemented" message checked at the end is read
    // from stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(FONTOBJ_pifi(&font), nullptr);
    // Starts at 9, as count does below, so that the 0 proves a refusal clears the output.
    ULONG size = 9;
    EXPECT_EQ(FONTOBJ_pvTrueTypeFontFile(&font, &size), nullptr);
    EXPECT_EQ(size, 0u);
    ULONG count = 9;
    GLYPHPOS* glyphs = nullptr;
    EXPECT_FALSE(STROBJ_bEnum(&text, &count, &glyphs));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(EngComputeGlyphSet(1252, 32, 300), nullptr);
    EXPECT_FALSE(EngStrokePath(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("EngStrokePath is not implemented"), std::string::npos) << log;
}

}  // namespace
