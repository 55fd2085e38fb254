// Graphics-state writers and their cache: what is sent, and that an unchanged state costs no
// bytes until the cache is reset.
#include "writer_fixture.h"

#include <cmath>

namespace pclxl_test {
namespace {

using GraphicsStateTest = WriterTest;

// The second 300 matches the cache and is dropped. After the reset 44 no longer matches, although
// it was the last width sent.
TEST_F(GraphicsStateTest, PenWidthIsSentWhenItChanges)
{
    Xl_WriteSetPenWidth(xl, 300);
    Xl_WriteSetPenWidth(xl, 300);
    EXPECT_TRUE(pclxl::SameOperations({"SetPenWidth PenWidth=uint16:300"}, TakeOperations()));
    Xl_WriteSetPenWidth(xl, 44);
    EXPECT_TRUE(pclxl::SameOperations({"SetPenWidth PenWidth=uint16:44"}, TakeOperations()));
    Xl_ResetGraphicsState(xl, false);
    Xl_WriteSetPenWidth(xl, 44);
    EXPECT_EQ(TakeOperations().size(), 1u);
}

// A pattern is compared by its elements: b differs from a in its second entry alone and is sent.
// kXlSolidLine takes the place of the count and needs no array, while an ordinary count with a
// null array writes nothing.
TEST_F(GraphicsStateTest, LineDashes)
{
    const SHORT a[] = {10, 20}, b[] = {10, 30};
    Xl_WriteSetLineDash(xl, a, 2);
    Xl_WriteSetLineDash(xl, a, 2);
    Xl_WriteSetLineDash(xl, b, 2);
    Xl_WriteSetLineDash(xl, nullptr, kXlSolidLine);
    Xl_WriteSetLineDash(xl, nullptr, kXlSolidLine);
    Xl_WriteSetLineDash(xl, nullptr, 3);  // no array: nothing
    EXPECT_TRUE(pclxl::SameOperations({"SetLineDash LineDashStyle=uint16_array:[10,20] DashOffset=uint16:0",
                                       "SetLineDash LineDashStyle=uint16_array:[10,30] DashOffset=uint16:0",
                                       "SetLineDash SolidLine=ubyte:0"},
                                      TakeOperations()));
}

// At the fixture's 600 dpi style 2 gives dashes of 15 and gaps of 30, and style 9 gives a solid
// line. The resolution is changed before the last call, whose style 4 gives three dash and gap
// pairs.
TEST_F(GraphicsStateTest, PenStylesScaleWithTheResolution)
{
    Xl_SelectLineDash(xl, 2, nullptr, 0);
    Xl_SelectLineDash(xl, 9, nullptr, 0);
    xl.xResolution = 1200;
    Xl_SelectLineDash(xl, 4, nullptr, 0);
    EXPECT_TRUE(pclxl::SameOperations(
        {"SetLineDash LineDashStyle=uint16_array:[15,30] DashOffset=uint16:0", "SetLineDash SolidLine=ubyte:0",
         "SetLineDash LineDashStyle=uint16_array:[120,60,30,60,30,60] DashOffset=uint16:0"},
        TakeOperations()));
}

// The two transparency modes are cached apart from the ROP, so a later change of ROP sends SetROP
// alone. 0xF0 appears as 240 and 0xCC as 204.
TEST_F(GraphicsStateTest, SelectRopAfterResetSendsOpaqueModesOnce)
{
    Xl_SelectRop(xl, 0xF0);
    EXPECT_TRUE(pclxl::SameOperations(
        {"SetPatternTxMode TxMode=ubyte:0", "SetSourceTxMode TxMode=ubyte:0", "SetROP ROP3=ubyte:240"},
        TakeOperations()));
    Xl_SelectRop(xl, 0xF0);
    EXPECT_TRUE(Take().empty());
    // This write leaves the cached mode as it was, so the next Xl_SelectRop finds nothing to
    // change and does not put the pattern mode back to 0.
    Xl_WriteSetPatternTxMode(xl, 1);  // bypasses the cache
    Xl_SelectRop(xl, 0xCC);
    EXPECT_TRUE(pclxl::SameOperations({"SetPatternTxMode TxMode=ubyte:1", "SetROP ROP3=ubyte:204"}, TakeOperations()));
}

// Mix modes run from 1 to 16; a number outside them gives -1, which cannot be taken for a code
// because the codes are positive.
TEST(Rop2Test, MixModesMapToRop3Codes)
{
    const std::pair<int, LONG> cases[] = {{1, 0x00000042},  {7, 0x005A0049}, {13, 0x00F00021},
                                          {16, 0x00FF0062}, {0, -1},         {17, -1}};
    for (const auto& [mix, code] : cases) EXPECT_EQ(Xl_Rop2ToRop3(mix), code) << mix;
    // Bits 16 to 23 hold the ROP3 byte that Xl_SelectRop takes: 0x00F00021 gives 0xF0.
    EXPECT_EQ((Xl_Rop2ToRop3(13) >> 16) & 0xFF, 0xF0);
}

// Coordinates are signed 16-bit, so the first step goes to the limit and a relative one (6C) adds
// the rest: -40000 is -32768 and then -7232, written C0 E3. The y value waits for the second step,
// so the first has y = 0. Two steps reach no further than -65536 on the left.
TEST_F(GraphicsStateTest, CursorBeyondTheRangeIsReachedInTwoSteps)
{
    const std::tuple<LONG, LONG, const char*> cases[] = {
        {100, 200, "D3 64 00 C8 00 F8 4C 6B"},
        {-40000, 100, "D3 00 80 00 00 F8 4C 6B D3 C0 E3 64 00 F8 4C 6C"},
        {40000, 5, "D3 FF 7F 00 00 F8 4C 6B D3 41 1C 05 00 F8 4C 6C"},
        // Beyond what two steps reach: clamped, never wrapped into the other sign.
        {-70000, 0, "D3 00 80 00 00 F8 4C 6B D3 00 80 00 00 F8 4C 6C"},
    };
    for (const auto& [x, y, bytes] : cases) {
        Xl_WriteSetCursor(xl, x, y);
        EXPECT_EQ(TakeHex(), bytes) << x << "," << y;
    }
}

// Colour mode 1 sends one grey byte under attribute 09, mode 0 an RGB array under 0B. Each brush
// sent also sets fBrushWhite, which the blank-page test of text reads, so the flag must follow the
// brush.
TEST_F(GraphicsStateTest, BrushColoursAsTheDocumentPrints)
{
    const BYTE black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    host.settings.nColorMode = 1;
    Xl_WriteSetBrushSource(xl, black, 0, 0, 0, 0, false);
    EXPECT_EQ(TakeHex(), "C0 00 F8 09 63");
    EXPECT_EQ(xl.gs.fBrushWhite, 0);
    Xl_WriteSetBrushSource(xl, black, 0, 0, 0, 0, false);
    EXPECT_TRUE(Take().empty());

    host.settings.nColorMode = 0;
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    EXPECT_EQ(TakeHex(), "C8 C1 03 00 FF FF FF F8 0B 63");
    EXPECT_EQ(xl.gs.fBrushWhite, 1);
    // The last argument asks for the null brush; it has its own cache kind, so its repeat is
    // dropped, and it does not count as white.
    Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true);
    Xl_WriteSetBrushSource(xl, nullptr, 0, 0, 0, 0, true);
    EXPECT_EQ(TakeHex(), "C0 00 F8 04 63");
    EXPECT_EQ(xl.gs.fBrushWhite, 0);
}

// While the pattern is pending, the call writes the whole definition before selecting it by id,
// because a pattern must exist before it can be selected. The 32 data bytes are four for each of
// the eight lines.
TEST_F(GraphicsStateTest, PendingPatternIsDefinedOnceThenSelected)
{
    const BYTE* hatch = Xl_HatchPattern(6);
    Xl_WriteSetBrushSource(xl, hatch, 8, 8, 8, 3, false);
    EXPECT_TRUE(pclxl::SameOperations(
        {"BeginRastPattern ColorMapping=ubyte:1 ColorDepth=ubyte:0 SourceWidth=uint16:8 SourceHeight=uint16:8 "
         "DestinationSize=uint16_xy:8,8 PatternDefineID=sint16:3 PatternPersistence=ubyte:1",
         "ReadRastPattern StartLine=uint16:0 BlockHeight=uint16:8 CompressMode=ubyte:0 data:32", "EndRastPattern",
         "SetBrushSource PatternSelectID=sint16:3"},
        TakeOperations()));
    EXPECT_EQ(xl.gs.fPatternPending, 0);
    EXPECT_EQ(xl.gs.bBrushKind, XlKind::PatternDefined);
    // With the pattern defined and its id current, the first of the next two calls sends the
    // selection without a definition and the second sends nothing.
    xl.gs.wPatternId = 3;
    Xl_WriteSetBrushSource(xl, hatch, 8, 8, 8, 3, false);
    Xl_WriteSetBrushSource(xl, hatch, 8, 8, 8, 3, false);
    EXPECT_TRUE(pclxl::SameOperations({"SetBrushSource PatternSelectID=sint16:3"}, TakeOperations()));
}

// Pens follow the same scheme as brushes, with operator 79 in place of 63 and attribute 05 for the
// null pen. In colour mode 1 the value is a single grey byte, so 255 alone sets fPenWhite.
TEST_F(GraphicsStateTest, PenSources)
{
    const BYTE grey[1] = {255}, red[3] = {255, 0, 0};
    Xl_WriteSetPenSource(xl, nullptr, true);
    Xl_WriteSetPenSource(xl, nullptr, true);
    EXPECT_EQ(TakeHex(), "C0 00 F8 05 79");
    Xl_WriteSetPenSource(xl, red, false);
    EXPECT_EQ(TakeHex(), "C8 C1 03 00 FF 00 00 F8 0B 79");
    EXPECT_EQ(xl.gs.fPenWhite, 0);
    host.settings.nColorMode = 1;
    Xl_WriteSetPenSource(xl, grey, false);
    EXPECT_EQ(TakeHex(), "C0 FF F8 09 79");
    EXPECT_EQ(xl.gs.fPenWhite, 1);
}

// The palette holds two RGB entries. One that is not white is enough to set fPaletteHasInk: black
// and white give 1, two whites give 0.
TEST_F(GraphicsStateTest, ColorSpaceWithPaletteIsComparedByteForByte)
{
    BYTE palette[6] = {0, 0, 0, 255, 255, 255};
    Xl_WriteSetColorSpace(xl, 2, palette, 6);
    EXPECT_TRUE(pclxl::SameOperations(
        {"SetColorSpace ColorSpace=ubyte:2 PaletteDepth=ubyte:2 PaletteData=ubyte_array:[0,0,0,255,255,255]"},
        TakeOperations()));
    EXPECT_EQ(xl.gs.fPaletteHasInk, 1);
    Xl_WriteSetColorSpace(xl, 2, palette, 6);
    EXPECT_TRUE(Take().empty());
    // Changed in place, so the pointer passed is the same as before. The resend shows that the
    // cache compares with bytes of its own, not with the caller's array.
    palette[0] = 1;  // one byte differs
    Xl_WriteSetColorSpace(xl, 2, palette, 6);
    EXPECT_EQ(TakeOperations().size(), 1u);
    const BYTE white[6] = {255, 255, 255, 255, 255, 255};
    Xl_WriteSetColorSpace(xl, 2, white, 6);
    EXPECT_EQ(TakeOperations().size(), 1u);
    EXPECT_EQ(xl.gs.fPaletteHasInk, 0);
    // A colour space without a palette is an entry of its own: it replaces the white palette, goes
    // out without palette attributes, and its repeat is dropped.
    Xl_WriteSetColorSpace(xl, 2, nullptr, 0);
    Xl_WriteSetColorSpace(xl, 2, nullptr, 0);
    EXPECT_TRUE(pclxl::SameOperations({"SetColorSpace ColorSpace=ubyte:2"}, TakeOperations()));
    // Forgets the colour space by itself, so the same call has to send again.
    Xl_ResetColorSpaceCache(xl);
    Xl_WriteSetColorSpace(xl, 2, nullptr, 0);
    EXPECT_EQ(TakeOperations().size(), 1u);
}

// Each mode is sent once when it changes: five calls leave two operators, 6E for the fill mode and
// 7F for the clip mode.
TEST_F(GraphicsStateTest, FillAndClipModesAreCached)
{
    Xl_WriteSetFillMode(xl, 0);  // the reset state already
    Xl_WriteSetFillMode(xl, 1);
    Xl_WriteSetFillMode(xl, 1);
    Xl_WriteSetClipMode(xl, 1);
    Xl_WriteSetClipMode(xl, 1);
    EXPECT_EQ(TakeHex(), "C0 01 F8 46 6E C0 01 F8 54 7F");
}

// An entry matches when kind, length and bytes agree: {1, 2, 3} does not match {1, 2, 4}, nor its
// own first two bytes.
TEST_F(GraphicsStateTest, CacheEntriesMatchByKindAndBytes)
{
    const BYTE value[3] = {1, 2, 3}, other[3] = {1, 2, 4};
    EXPECT_TRUE(Xl_CachePenSource(xl, XlKind::Rgb, value, 3));
    EXPECT_TRUE(Xl_IsPenSourceCached(xl, XlKind::Rgb, value, 3));
    EXPECT_FALSE(Xl_IsPenSourceCached(xl, XlKind::Rgb, other, 3));
    EXPECT_FALSE(Xl_IsPenSourceCached(xl, XlKind::Rgb, value, 2));
    EXPECT_FALSE(Xl_IsPenSourceCached(xl, 0, value, 3));
    EXPECT_TRUE(Xl_CacheBrushSource(xl, XlKind::Null, nullptr, 0));
    EXPECT_TRUE(Xl_IsBrushSourceCached(xl, XlKind::Null, value, 3));  // null matches on its kind
    // The colour space number belongs to the match too, so a null palette cached for space 1 does
    // not serve space 2.
    EXPECT_TRUE(Xl_CacheColorSpace(xl, XlKind::Null, 1, nullptr, 0));
    EXPECT_FALSE(Xl_IsColorSpaceCached(xl, XlKind::Null, 2, nullptr, 0));
}

// Values are set first so that the null pointers afterwards prove the reset dropped them.
// fBrushWhite survives while fPenWhite is cleared, so code that resets the cache must not expect
// the brush to count as inked again.
TEST_F(GraphicsStateTest, ResetForgetsEverythingButTheBrushWhiteFlag)
{
    const BYTE white[3] = {255, 255, 255};
    const SHORT dash[2] = {1, 2};
    Xl_WriteSetBrushSource(xl, white, 0, 0, 0, 0, false);
    Xl_WriteSetPenSource(xl, white, false);
    Xl_WriteSetLineDash(xl, dash, 2);
    Xl_WriteSetColorSpace(xl, 2, white, 3);
    Xl_ResetGraphicsState(xl, true);
    EXPECT_EQ(xl.gs.bBrushKind, XlKind::Unknown);
    EXPECT_EQ(xl.gs.pBrushValue, nullptr);
    EXPECT_EQ(xl.gs.pPenValue, nullptr);
    EXPECT_EQ(xl.gs.pDashValue, nullptr);
    EXPECT_EQ(xl.gs.pPalette, nullptr);
    EXPECT_EQ(xl.gs.fBrushWhite, 1);
    EXPECT_EQ(xl.gs.fPenWhite, 0);
    // -1 is no ROP code, so the next Xl_SelectRop cannot match and has to send.
    EXPECT_EQ(xl.gs.nRop3Cache, -1);
    EXPECT_EQ(xl.gs.wPatternId, 1);
    // With true the character attributes get marker values, -1 for the scale and 0xFFFF for the
    // angle, so that ordinary values are sent again. With false they get zeros, and an angle or
    // bold value of 0 then counts as already set.
    EXPECT_EQ(xl.gs.fCharScaleX, -1.0f);
    EXPECT_EQ(xl.gs.wCharAngle, 0xFFFF);
    Xl_ResetGraphicsState(xl, false);
    EXPECT_EQ(xl.gs.fCharBoldValue, 0.0f);
    EXPECT_EQ(xl.gs.wCharAngle, 0);
}

}  // namespace
}  // namespace pclxl_test
