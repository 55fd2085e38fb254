// The graphics engine as a printer graphics driver sees it: engine handles and objects (surfaces,
// palettes, paths, clips, brushes, translations, transforms, fonts and strings), the records a
// driver fills for the engine (GDIINFO, DEVINFO), the prototypes of the driver's DDI functions and
// the engine services. Records are laid out as on 64-bit Windows and pinned field by field.
#pragma once

#include "win/gdi_common.h"
#include "win/ddi.h"
#include "win/devmode.h"
#include "win/kernel32.h"

// ---- Handles and scalar types ----
using HSURF = struct HSURF__*;
using DHSURF = struct DHSURF__*;
using DHPDEV = struct DHPDEV__*;
using HDEV = struct HDEV__*;
using HPALETTE = struct HPALETTE__*;
using HBITMAP = struct HBITMAP__*;

using FLONG = ULONG;
using MIX = ULONG;
using ROP4 = ULONG;
using HGLYPH = ULONG;
using FIX = LONG;  // 28.4 fixed point: 16 units per device pixel
using COLOR16 = USHORT;

constexpr ULONG DDI_ERROR = 0xFFFFFFFF;
constexpr LONG FD_ERROR = -1;
constexpr HGLYPH HGLYPH_INVALID = 0xFFFFFFFF;

struct POINTFIX {
    FIX x;
    FIX y;
};
struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16);

// ---- Surfaces ----
constexpr ULONG BMF_1BPP = 1;
constexpr ULONG BMF_4BPP = 2;
constexpr ULONG BMF_8BPP = 3;
constexpr ULONG BMF_16BPP = 4;
constexpr ULONG BMF_24BPP = 5;
constexpr ULONG BMF_32BPP = 6;
constexpr ULONG BMF_4RLE = 7;
constexpr ULONG BMF_8RLE = 8;
constexpr ULONG BMF_JPEG = 9;
constexpr ULONG BMF_PNG = 10;

// EngCreateBitmap flags
constexpr FLONG BMF_TOPDOWN = 0x0001;
constexpr FLONG BMF_NOZEROINIT = 0x0002;
constexpr FLONG BMF_DONTCACHE = 0x0004;
constexpr FLONG BMF_USERMEM = 0x0008;

constexpr USHORT STYPE_BITMAP = 0;
constexpr USHORT STYPE_DEVICE = 1;
constexpr USHORT STYPE_DEVBITMAP = 3;

// SURFOBJ.fjBitmap
constexpr USHORT BMF_TOPDOWN_BITS = 0x0001;  // the same bit as BMF_TOPDOWN, as the engine reports it

struct SURFOBJ {
    DHSURF dhsurf;        // the driver's handle of a device surface
    HSURF hsurf;          // the engine's handle of the surface
    DHPDEV dhpdev;        // the PDEV of the device the surface is associated with
    HDEV hdev;            // the engine's device
    SIZEL sizlBitmap;     // width and height in pixels
    ULONG cjBits;         // bytes of the bits buffer
    PVOID pvBits;         // start of the bits buffer (lowest address); null for a device surface
    PVOID pvScan0;        // first scan line (the top row)
    LONG lDelta;          // bytes from one scan line to the next; negative for bottom-up bitmaps
    ULONG iUniq;          // changes whenever the surface's contents change
    ULONG iBitmapFormat;  // BMF_1BPP .. BMF_32BPP
    USHORT iType;         // STYPE_*
    USHORT fjBitmap;      // BMF_TOPDOWN_BITS for top-down bitmaps
};
PIN_FIELD(SURFOBJ, dhsurf, 0, ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, hsurf, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, dhpdev, ABI_64_32(16, 8), ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, hdev, ABI_64_32(24, 12), ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, sizlBitmap, ABI_64_32(32, 16), 8);
PIN_FIELD(SURFOBJ, cjBits, ABI_64_32(40, 24), 4);
PIN_FIELD(SURFOBJ, pvBits, ABI_64_32(48, 28), ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, pvScan0, ABI_64_32(56, 32), ABI_64_32(8, 4));
PIN_FIELD(SURFOBJ, lDelta, ABI_64_32(64, 36), 4);
PIN_FIELD(SURFOBJ, iUniq, ABI_64_32(68, 40), 4);
PIN_FIELD(SURFOBJ, iBitmapFormat, ABI_64_32(72, 44), 4);
PIN_FIELD(SURFOBJ, iType, ABI_64_32(76, 48), 2);
PIN_FIELD(SURFOBJ, fjBitmap, ABI_64_32(78, 50), 2);
static_assert(sizeof(SURFOBJ) == ABI_64_32(80, 52));

// Drawing calls a driver hooks with EngAssociateSurface.
constexpr FLONG HOOK_BITBLT = 0x00000001;
constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
constexpr FLONG HOOK_PLGBLT = 0x00000004;
constexpr FLONG HOOK_TEXTOUT = 0x00000008;
constexpr FLONG HOOK_PAINT = 0x00000010;
constexpr FLONG HOOK_STROKEPATH = 0x00000020;
constexpr FLONG HOOK_FILLPATH = 0x00000040;
constexpr FLONG HOOK_STROKEANDFILLPATH = 0x00000080;
constexpr FLONG HOOK_LINETO = 0x00000100;
constexpr FLONG HOOK_COPYBITS = 0x00000400;
constexpr FLONG HOOK_STRETCHBLTROP = 0x00002000;
constexpr FLONG HOOK_TRANSPARENTBLT = 0x00008000;
constexpr FLONG HOOK_ALPHABLEND = 0x00010000;
constexpr FLONG HOOK_GRADIENTFILL = 0x00020000;

// ---- Palettes ----
constexpr ULONG PAL_INDEXED = 0x00000001;
constexpr ULONG PAL_BITFIELDS = 0x00000002;
constexpr ULONG PAL_RGB = 0x00000004;  // red in bits 0-7, green 8-15, blue 16-23
constexpr ULONG PAL_BGR = 0x00000008;  // blue in bits 0-7, green 8-15, red 16-23

// ---- Paths ----
constexpr FLONG PO_BEZIERS = 0x00000001;
constexpr FLONG PO_ELLIPSE = 0x00000002;
constexpr FLONG PO_ALL_INTEGERS = 0x00000004;
constexpr FLONG PO_ENUM_AS_INTEGERS = 0x00000008;

constexpr FLONG PD_BEGINSUBPATH = 0x00000001;
constexpr FLONG PD_ENDSUBPATH = 0x00000002;
constexpr FLONG PD_RESETSTYLE = 0x00000004;
constexpr FLONG PD_CLOSEFIGURE = 0x00000008;
constexpr FLONG PD_BEZIERS = 0x00000010;

struct PATHOBJ {
    FLONG fl;       // PO_*
    ULONG cCurves;  // lines and curves in the path
};
static_assert(sizeof(PATHOBJ) == 8);

struct PATHDATA {
    FLONG flags;      // PD_*
    ULONG count;      // points in this record
    POINTFIX* pptfx;  // the points, valid until the next enumeration call or the path's deletion
};
PIN_FIELD(PATHDATA, flags, 0, 4);
PIN_FIELD(PATHDATA, count, 4, 4);
PIN_FIELD(PATHDATA, pptfx, 8, ABI_64_32(8, 4));
static_assert(sizeof(PATHDATA) == ABI_64_32(16, 12));

// DrvFillPath flOptions
constexpr FLONG FP_ALTERNATEMODE = 1;
constexpr FLONG FP_WINDINGMODE = 2;

// ---- Line attributes ----
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};
static_assert(sizeof(FLOAT_LONG) == 4);

constexpr FLONG LA_GEOMETRIC = 0x00000001;
constexpr FLONG LA_ALTERNATE = 0x00000002;
constexpr FLONG LA_STARTGAP = 0x00000004;
constexpr FLONG LA_STYLED = 0x00000008;
constexpr ULONG JOIN_ROUND = 0;
constexpr ULONG JOIN_BEVEL = 1;
constexpr ULONG JOIN_MITER = 2;
constexpr ULONG ENDCAP_ROUND = 0;
constexpr ULONG ENDCAP_SQUARE = 1;
constexpr ULONG ENDCAP_BUTT = 2;

struct LINEATTRS {
    FLONG fl;  // LA_*
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;  // geometric: float in world units; cosmetic: integer in pixels
    FLOATL eMiterLimit;
    ULONG cstyle;        // entries of pstyle
    FLOAT_LONG* pstyle;  // dash and gap lengths, alternating, starting with a dash
    FLOAT_LONG elStyleState;
};
PIN_FIELD(LINEATTRS, fl, 0, 4);
PIN_FIELD(LINEATTRS, elWidth, 12, 4);
PIN_FIELD(LINEATTRS, eMiterLimit, 16, 4);
PIN_FIELD(LINEATTRS, cstyle, 20, 4);
PIN_FIELD(LINEATTRS, pstyle, 24, ABI_64_32(8, 4));
PIN_FIELD(LINEATTRS, elStyleState, ABI_64_32(32, 28), 4);
static_assert(sizeof(LINEATTRS) == ABI_64_32(40, 32));

// ---- Clipping ----
constexpr BYTE DC_TRIVIAL = 0;  // the clip does not limit the drawing
constexpr BYTE DC_RECT = 1;     // one rectangle, rclBounds
constexpr BYTE DC_COMPLEX = 3;  // a region: enumerate its rectangles or take its path
constexpr BYTE FC_RECT = 1;
constexpr BYTE FC_RECT4 = 2;
constexpr BYTE FC_COMPLEX = 3;
constexpr BYTE TC_RECTANGLES = 4;
constexpr BYTE TC_PATHOBJ = 2;
constexpr BYTE OC_BANK_CLIP = 1;

constexpr ULONG CT_RECTANGLES = 0;
constexpr ULONG CD_RIGHTDOWN = 0;
constexpr ULONG CD_LEFTDOWN = 1;
constexpr ULONG CD_RIGHTUP = 2;
constexpr ULONG CD_LEFTUP = 3;
constexpr ULONG CD_ANY = 4;

struct CLIPOBJ {
    ULONG iUniq;        // identifies the clip region; 0 for a region that is not kept
    RECTL rclBounds;    // bounds of the region (exclusive right and bottom)
    BYTE iDComplexity;  // DC_*
    BYTE iFComplexity;  // FC_*
    BYTE iMode;         // TC_*
    BYTE fjOptions;     // OC_*
};
PIN_FIELD(CLIPOBJ, iUniq, 0, 4);
PIN_FIELD(CLIPOBJ, rclBounds, 4, 16);
PIN_FIELD(CLIPOBJ, iDComplexity, 20, 1);
PIN_FIELD(CLIPOBJ, iFComplexity, 21, 1);
PIN_FIELD(CLIPOBJ, iMode, 22, 1);
PIN_FIELD(CLIPOBJ, fjOptions, 23, 1);
static_assert(sizeof(CLIPOBJ) == 24);

// What CLIPOBJ_bEnum writes: a count and that many rectangles.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
};
static_assert(sizeof(ENUMRECTS) == 20);

// ---- Brushes ----
struct BRUSHOBJ {
    ULONG iSolidColor;  // device colour of a solid brush; 0xFFFFFFFF for a pattern or hatch brush
    PVOID pvRbrush;     // the driver's realization, once BRUSHOBJ_pvGetRbrush has made it
    FLONG flColorType;
};
PIN_FIELD(BRUSHOBJ, iSolidColor, 0, 4);
PIN_FIELD(BRUSHOBJ, pvRbrush, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(BRUSHOBJ, flColorType, ABI_64_32(16, 8), 4);
static_assert(sizeof(BRUSHOBJ) == ABI_64_32(24, 12));

// Hatch styles 0 to 5 (the application's hatch brushes); the engine offers the driver that many
// pattern surfaces at DrvEnablePDEV.
constexpr ULONG HS_DDI_MAX = 6;
constexpr ULONG RB_DITHERCOLOR = 0x80000000;

// Mixes and raster operations
// (R2_NOP, R2_COPYPEN, COLORONCOLOR and HALFTONE: see gdi_common.h)
constexpr MIX MIX_COPYPEN = (R2_COPYPEN << 8) | R2_COPYPEN;
constexpr ROP4 ROP4_SRCCOPY = 0xCCCC;
constexpr ROP4 ROP4_PATCOPY = 0xF0F0;

// ---- Colour translation ----
constexpr FLONG XO_TRIVIAL = 0x00000001;  // colours pass unchanged
constexpr FLONG XO_TABLE = 0x00000002;    // source indexes translate through pulXlate
constexpr FLONG XO_TO_MONO = 0x00000004;
constexpr ULONG XO_SRCPALETTE = 1;
constexpr ULONG XO_DESTPALETTE = 2;

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;    // XO_*
    USHORT iSrcType;  // PAL_* of the source palette
    USHORT iDstType;  // PAL_* of the destination palette
    ULONG cEntries;   // entries of pulXlate
    ULONG* pulXlate;  // source index -> destination colour (XO_TABLE)
};
PIN_FIELD(XLATEOBJ, iUniq, 0, 4);
PIN_FIELD(XLATEOBJ, flXlate, 4, 4);
PIN_FIELD(XLATEOBJ, iSrcType, 8, 2);
PIN_FIELD(XLATEOBJ, iDstType, 10, 2);
PIN_FIELD(XLATEOBJ, cEntries, 12, 4);
PIN_FIELD(XLATEOBJ, pulXlate, 16, ABI_64_32(8, 4));
static_assert(sizeof(XLATEOBJ) == ABI_64_32(24, 20));

// ---- Transforms ----
struct XFORMOBJ {
    ULONG ulReserved;
};

// x' = eM11 x + eM21 y + eDx; y' = eM12 x + eM22 y + eDy
struct XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
};
static_assert(sizeof(XFORML) == 24);

constexpr ULONG GX_IDENTITY = 0;
constexpr ULONG GX_OFFSET = 1;
constexpr ULONG GX_SCALE = 2;
constexpr ULONG GX_GENERAL = 3;
constexpr ULONG XF_LTOL = 0;       // POINTL -> POINTL
constexpr ULONG XF_INV_LTOL = 1;   // POINTL -> POINTL by the inverse
constexpr ULONG XF_LTOFX = 2;      // POINTL -> POINTFIX
constexpr ULONG XF_INV_FXTOL = 3;  // POINTFIX -> POINTL by the inverse

// ---- Fonts and strings ----
struct TTPOLYGONHEADER;

constexpr FLONG FO_TYPE_RASTER = 0x00000001;
constexpr FLONG FO_TYPE_DEVICE = 0x00000002;
constexpr FLONG FO_TYPE_TRUETYPE = 0x00000004;
constexpr FLONG FO_SIM_BOLD = 0x00002000;
constexpr FLONG FO_SIM_ITALIC = 0x00004000;
constexpr FLONG FO_POSTSCRIPT = 0x00200000;
constexpr FLONG FO_DBCS_FONT = 0x01000000;

// Character sets of fonts (IFIMETRICS.jWinCharSet): see gdi_common.h.

// IFIMETRICS.flInfo and fsSelection bits.
constexpr FLONG FM_INFO_TECH_TRUETYPE = 0x00000001;
constexpr FLONG FM_INFO_1BPP = 0x00000008;
constexpr FLONG FM_INFO_RETURNS_OUTLINES = 0x00000200;
constexpr FLONG FM_INFO_RETURNS_BITMAPS = 0x00000400;
constexpr FLONG FM_INFO_RIGHT_HANDED = 0x00002000;
constexpr FLONG FM_INFO_CONSTANT_WIDTH = 0x00001000;
constexpr FLONG FM_INFO_DSIG = 0x00040000;
constexpr FLONG FM_INFO_OPTICALLY_FIXED_PITCH = 0x00400000;
constexpr FLONG FM_INFO_DBCS_FIXED_PITCH = 0x10000000;
constexpr FLONG FM_INFO_TECH_TYPE1 = 0x80000000;
constexpr USHORT FM_SEL_ITALIC = 0x0001;
constexpr USHORT FM_SEL_BOLD = 0x0020;
constexpr USHORT FM_SEL_REGULAR = 0x0040;

// Font metrics: a fixed part of 184 bytes, followed (at the dpwsz* offsets from its start) by the
// zero-terminated UTF-16 names and, at dpFontSim, the simulations; cjThis covers all of it.
#pragma pack(push, 4)
struct IFIMETRICS {
    ULONG cjThis;
    ULONG cjIfiExtra;
    LONG dpwszFamilyName;
    LONG dpwszStyleName;
    LONG dpwszFaceName;
    LONG dpwszUniqueName;
    LONG dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    LONG dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    SHORT fwdUnitsPerEm, fwdLowestPPEm, fwdWinAscender, fwdWinDescender, fwdMacAscender, fwdMacDescender, fwdMacLineGap,
        fwdTypoAscender, fwdTypoDescender, fwdTypoLineGap, fwdAveCharWidth, fwdMaxCharInc, fwdCapHeight, fwdXHeight,
        fwdSubscriptXSize, fwdSubscriptYSize, fwdSubscriptXOffset, fwdSubscriptYOffset, fwdSuperscriptXSize,
        fwdSuperscriptYSize, fwdSuperscriptXOffset, fwdSuperscriptYOffset, fwdUnderscoreSize, fwdUnderscorePosition,
        fwdStrikeoutSize, fwdStrikeoutPosition;
    BYTE chFirstChar, chLastChar, chDefaultChar, chBreakChar;
    WCHAR wcFirstChar, wcLastChar, wcDefaultChar, wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
};
#pragma pack(pop)
PIN_FIELD(IFIMETRICS, dpwszFamilyName, 8, 4);
PIN_FIELD(IFIMETRICS, dpFontSim, 24, 4);
PIN_FIELD(IFIMETRICS, jWinCharSet, 44, 1);
PIN_FIELD(IFIMETRICS, flInfo, 48, 4);
PIN_FIELD(IFIMETRICS, fwdUnitsPerEm, 56, 2);
PIN_FIELD(IFIMETRICS, fwdAveCharWidth, 76, 2);
PIN_FIELD(IFIMETRICS, fwdStrikeoutPosition, 106, 2);
PIN_FIELD(IFIMETRICS, chFirstChar, 108, 1);
PIN_FIELD(IFIMETRICS, wcFirstChar, 112, 2);
PIN_FIELD(IFIMETRICS, ptlBaseline, 120, 8);
PIN_FIELD(IFIMETRICS, rclFontBox, 144, 16);
PIN_FIELD(IFIMETRICS, achVendId, 160, 4);
PIN_FIELD(IFIMETRICS, panose, 172, 10);
static_assert(sizeof(IFIMETRICS) == 184);

// Glyph sets: runs of consecutive UTF-16 characters, each with its array of glyph handles.
struct WCRUN {
    WCHAR wcLow;
    USHORT cGlyphs;
    HGLYPH* phg;
};
PIN_FIELD(WCRUN, phg, ABI_64_32(8, 4), ABI_64_32(8, 4));
static_assert(sizeof(WCRUN) == ABI_64_32(16, 8));
constexpr FLONG GS_UNICODE_HANDLES = 0x00000001;
struct FD_GLYPHSET {
    ULONG cjThis;  // header and runs; the handle arrays may follow in the same block
    FLONG flAccel;
    ULONG cGlyphsSupported;
    ULONG cRuns;
    WCRUN awcrun[1];
};
PIN_FIELD(FD_GLYPHSET, awcrun, 16, ABI_64_32(16, 8));

// A rendered glyph: 1 bit per pixel, rows padded to whole bytes, the most significant bit first.
struct GLYPHBITS {
    POINTL ptlOrigin;  // of the bitmap's top left corner, from the glyph's origin
    SIZEL sizlBitmap;
    BYTE aj[1];
};
PIN_FIELD(GLYPHBITS, aj, 16, 1);

struct FONTOBJ {
    ULONG iUniq;
    ULONG iFace;  // device font number (1-based) of a device font
    ULONG cxMax;
    FLONG flFontType;  // FO_TYPE_*
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;  // the driver's own pointer for this font
    PVOID pvProducer;
};
PIN_FIELD(FONTOBJ, iUniq, 0, 4);
PIN_FIELD(FONTOBJ, iFace, 4, 4);
PIN_FIELD(FONTOBJ, flFontType, 12, 4);
PIN_FIELD(FONTOBJ, iTTUniq, 16, ABI_64_32(8, 4));
PIN_FIELD(FONTOBJ, iFile, ABI_64_32(24, 20), ABI_64_32(8, 4));
PIN_FIELD(FONTOBJ, sizLogResPpi, ABI_64_32(32, 24), 8);
PIN_FIELD(FONTOBJ, ulStyleSize, ABI_64_32(40, 32), 4);
PIN_FIELD(FONTOBJ, pvConsumer, ABI_64_32(48, 36), ABI_64_32(8, 4));
PIN_FIELD(FONTOBJ, pvProducer, ABI_64_32(56, 40), ABI_64_32(8, 4));
static_assert(sizeof(FONTOBJ) == ABI_64_32(64, 44));

union GLYPHDEF {
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};

struct GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
PIN_FIELD(GLYPHPOS, hg, 0, 4);
PIN_FIELD(GLYPHPOS, pgdf, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(GLYPHPOS, ptl, ABI_64_32(16, 8), 8);
static_assert(sizeof(GLYPHPOS) == ABI_64_32(24, 16));

// Aligned on 8 bytes in a 32-bit process too, as the platform lays out 64-bit integers there.
struct alignas(8) POINTQF {
    LONGLONG x;
    LONGLONG y;
};

struct GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
};
PIN_FIELD(GLYPHDATA, hg, ABI_64_32(8, 4), 4);
PIN_FIELD(GLYPHDATA, fxD, ABI_64_32(12, 8), 4);
PIN_FIELD(GLYPHDATA, rclInk, ABI_64_32(32, 28), 16);
PIN_FIELD(GLYPHDATA, ptqD, 48, 16);
static_assert(sizeof(GLYPHDATA) == 64);

struct STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};
PIN_FIELD(STROBJ, cGlyphs, 0, 4);
PIN_FIELD(STROBJ, flAccel, 4, 4);
PIN_FIELD(STROBJ, ulCharInc, 8, 4);
PIN_FIELD(STROBJ, rclBkGround, 12, 16);
PIN_FIELD(STROBJ, pgp, ABI_64_32(32, 28), ABI_64_32(8, 4));
PIN_FIELD(STROBJ, pwszOrg, ABI_64_32(40, 32), ABI_64_32(8, 4));
static_assert(sizeof(STROBJ) == ABI_64_32(48, 36));

// Device metrics of a realized device font (DrvQueryFontData, QFD_MAXEXTENTS).
struct POINTE {
    FLOATL x;
    FLOATL y;
};
struct FD_XFORM {
    FLOATL eXX;
    FLOATL eXY;
    FLOATL eYX;
    FLOATL eYY;
};
struct FD_DEVICEMETRICS {
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeOut;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
};
PIN_FIELD(FD_DEVICEMETRICS, cxMax, 64, 4);
PIN_FIELD(FD_DEVICEMETRICS, lNonLinearExtLeading, 92, 4);
static_assert(sizeof(FD_DEVICEMETRICS) == 124);

constexpr ULONG QFT_LIGATURES = 1;
constexpr ULONG QFT_KERNPAIRS = 2;
constexpr ULONG QFT_GLYPHSET = 3;
constexpr ULONG QFD_GLYPHANDBITMAP = 1;
constexpr ULONG QFD_GLYPHANDOUTLINE = 2;
constexpr ULONG QFD_MAXEXTENTS = 3;
// STROBJ.flAccel bits.
constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x00000001;
constexpr FLONG SO_HORIZONTAL = 0x00000002;
constexpr FLONG SO_ZERO_BEARINGS = 0x00000010;
constexpr FLONG SO_CHAR_INC_EQUAL_BM_BASE = 0x00000020;
constexpr FLONG SO_MAXEXT_EQUAL_BM_SIDE = 0x00000040;
constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x00000100;
constexpr ULONG FO_HGLYPHS = 0;
constexpr ULONG FO_GLYPHBITS = 1;
constexpr ULONG FO_PATHOBJ = 2;

// ---- Blits and gradients ----
struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

struct TRIVERTEX {
    LONG x;
    LONG y;
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
};
static_assert(sizeof(TRIVERTEX) == 16);
struct GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
};
constexpr ULONG GRADIENT_FILL_RECT_H = 0;
constexpr ULONG GRADIENT_FILL_RECT_V = 1;
constexpr ULONG GRADIENT_FILL_TRIANGLE = 2;

// ---- What a driver tells the engine about its device ----
struct CIECHROMA {
    LONG x;
    LONG y;
    LONG Y;
};
struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LONG RedGamma;
    LONG GreenGamma;
    LONG BlueGamma;
    LONG MagentaInCyanDye;
    LONG YellowInCyanDye;
    LONG CyanInMagentaDye;
    LONG YellowInMagentaDye;
    LONG CyanInYellowDye;
    LONG MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

struct DEVHTINFO {
    DWORD HTFlags;
    DWORD HTPatternSize;
    DWORD DevPelsDPI;
    COLORINFO ColorInfo;
};
static_assert(sizeof(DEVHTINFO) == 132);

constexpr ULONG GDI_DRIVER_VERSION = 0x4000;
constexpr ULONG DT_RASPRINTER = 2;
constexpr FLONG TC_OP_CHARACTER = 0x00000001;
constexpr FLONG TC_CR_90 = 0x00000008;
constexpr FLONG TC_CR_ANY = 0x00000010;
constexpr FLONG TC_IA_ABLE = 0x00000400;
constexpr FLONG HT_FLAG_HAS_BLACK_DYE = 0x00000002;
constexpr ULONG HT_FORMAT_1BPP = 0;
constexpr ULONG HT_FORMAT_24BPP = 6;

struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;  // printable width in millimetres
    ULONG ulVertSize;
    ULONG ulHorzRes;  // printable width in pixels
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;  // pixels per inch
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;  // top-left of the printable area on the paper, in pixels
    SIZEL szlPhysSize;     // paper size in pixels
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
PIN_FIELD(GDIINFO, ulVersion, 0, 4);
PIN_FIELD(GDIINFO, ulHorzSize, 8, 4);
PIN_FIELD(GDIINFO, ulHorzRes, 16, 4);
PIN_FIELD(GDIINFO, cBitsPixel, 24, 4);
PIN_FIELD(GDIINFO, ulNumColors, 32, 4);
PIN_FIELD(GDIINFO, ulLogPixelsX, 40, 4);
PIN_FIELD(GDIINFO, ulLogPixelsY, 44, 4);
PIN_FIELD(GDIINFO, flTextCaps, 48, 4);
PIN_FIELD(GDIINFO, ulAspectXY, 72, 4);
PIN_FIELD(GDIINFO, denStyleStep, 84, 4);
PIN_FIELD(GDIINFO, ptlPhysOffset, 88, 8);
PIN_FIELD(GDIINFO, szlPhysSize, 96, 8);
PIN_FIELD(GDIINFO, ulNumPalReg, 104, 4);
PIN_FIELD(GDIINFO, ciDevice, 108, 120);
PIN_FIELD(GDIINFO, ulDevicePelsDPI, 228, 4);
PIN_FIELD(GDIINFO, ulHTPatternSize, 236, 4);
PIN_FIELD(GDIINFO, ulHTOutputFormat, 240, 4);
PIN_FIELD(GDIINFO, flHTFlags, 244, 4);
PIN_FIELD(GDIINFO, cyHTPat, 276, 4);
PIN_FIELD(GDIINFO, pHTPatA, 280, ABI_64_32(8, 4));
PIN_FIELD(GDIINFO, pHTPatC, ABI_64_32(296, 288), ABI_64_32(8, 4));
PIN_FIELD(GDIINFO, flShadeBlend, ABI_64_32(304, 292), 4);
PIN_FIELD(GDIINFO, ulPhysicalPixelGamma, ABI_64_32(312, 300), 4);
static_assert(sizeof(GDIINFO) == ABI_64_32(320, 304));

// LOGFONTW: see gdi_common.h.

constexpr FLONG GCAPS_BEZIERS = 0x00000001;
constexpr FLONG GCAPS_GEOMETRICWIDE = 0x00000002;
constexpr FLONG GCAPS_ALTERNATEFILL = 0x00000004;
constexpr FLONG GCAPS_WINDINGFILL = 0x00000008;
constexpr FLONG GCAPS_HALFTONE = 0x00000010;
constexpr FLONG GCAPS_COLOR_DITHER = 0x00000020;
constexpr FLONG GCAPS_HORIZSTRIKE = 0x00000040;
constexpr FLONG GCAPS_VERTSTRIKE = 0x00000080;
constexpr FLONG GCAPS_OPAQUERECT = 0x00000100;
constexpr FLONG GCAPS_DONT_JOURNAL = 0x00002000;

struct DEVINFO {
    FLONG flGraphicsCaps;  // GCAPS_*
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;         // device fonts
    ULONG iDitherFormat;  // BMF_*
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;  // the device palette: how device colours are made of red, green, blue
    FLONG flGraphicsCaps2;
};
PIN_FIELD(DEVINFO, flGraphicsCaps, 0, 4);
PIN_FIELD(DEVINFO, lfDefaultFont, 4, 92);
PIN_FIELD(DEVINFO, lfAnsiVarFont, 96, 92);
PIN_FIELD(DEVINFO, lfAnsiFixFont, 188, 92);
PIN_FIELD(DEVINFO, cFonts, 280, 4);
PIN_FIELD(DEVINFO, iDitherFormat, 284, 4);
PIN_FIELD(DEVINFO, cxDither, 288, 2);
PIN_FIELD(DEVINFO, cyDither, 290, 2);
PIN_FIELD(DEVINFO, hpalDefault, ABI_64_32(296, 292), ABI_64_32(8, 4));
PIN_FIELD(DEVINFO, flGraphicsCaps2, ABI_64_32(304, 296), 4);
static_assert(sizeof(DEVINFO) == ABI_64_32(312, 300));

constexpr FLONG ED_ABORTDOC = 1;

// ---- The driver's DDI functions, as the engine calls them ----
using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                     ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                               ROP4 rop4);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                   POINTL* pptlMask, ULONG iMode);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc);
using PFN_DrvGradientFill = BOOL (*)(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                                     PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode);
using PFN_DrvStretchBltROP = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                      COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                      POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV dhpdev, FONTOBJ* pfo);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                     XLATEOBJ* pxlo, ULONG iHatch);
using PFN_DrvPaint = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                                 FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                          LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                          FLONG flOptions);
using PFN_DrvLineTo = BOOL (*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                               RECTL* prclBounds, MIX mix);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvNextBand = BOOL (*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvQueryFont = IFIMETRICS* (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
using PFN_DrvQueryFontTree = PVOID (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
using PFN_DrvQueryFontData = LONG (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                                      ULONG cjSize);
using PFN_DrvDestroyFont = void (*)(FONTOBJ* pfo);
using PFN_DrvQueryTrueTypeOutline = LONG (*)(DHPDEV dhpdev, FONTOBJ* pfo, HGLYPH hglyph, BOOL bMetricsOnly,
                                             GLYPHDATA* pgldt, ULONG cjBuf, TTPOLYGONHEADER* ppoly);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);

// Function table entries are stored as PFN; these turn a typed function into one and back.
template <typename Fn>
PFN ToPfn(Fn fn)
{
    return reinterpret_cast<PFN>(fn);
}
template <typename Fn>
Fn FromPfn(PFN pfn)
{
    return reinterpret_cast<Fn>(pfn);
}

// ---- Engine services ----
// Palettes
WINBASEAPI HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                     FLONG flBlue);
WINBASEAPI BOOL EngDeletePalette(HPALETTE hpal);

// Surfaces
WINBASEAPI HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
WINBASEAPI HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
WINBASEAPI BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
WINBASEAPI BOOL EngMarkBandingSurface(HSURF hsurf);
WINBASEAPI SURFOBJ* EngLockSurface(HSURF hsurf);
WINBASEAPI void EngUnlockSurface(SURFOBJ* pso);
WINBASEAPI BOOL EngDeleteSurface(HSURF hsurf);
WINBASEAPI BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// Modules and their resources (the resource table a library exports is in kernel32.h).

WINBASEAPI HANDLE EngLoadModule(LPWSTR pwsz);
WINBASEAPI void EngFreeModule(HANDLE h);
WINBASEAPI PVOID EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);

// Paths
WINBASEAPI PATHOBJ* EngCreatePath();
WINBASEAPI void EngDeletePath(PATHOBJ* ppo);
WINBASEAPI void PATHOBJ_vEnumStart(PATHOBJ* ppo);
WINBASEAPI BOOL PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
WINBASEAPI BOOL PATHOBJ_bMoveTo(PATHOBJ* ppo, POINTFIX ptfx);
WINBASEAPI BOOL PATHOBJ_bPolyLineTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
WINBASEAPI BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* ppo, POINTFIX* pptfx, ULONG cptfx);
WINBASEAPI BOOL PATHOBJ_bCloseFigure(PATHOBJ* ppo);
WINBASEAPI void PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);

// Clip objects
WINBASEAPI ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
WINBASEAPI BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
WINBASEAPI PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* pco);

// Brushes
WINBASEAPI PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
WINBASEAPI PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
WINBASEAPI ULONG BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);

// Colour translation and transforms
WINBASEAPI ULONG XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
WINBASEAPI ULONG XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
WINBASEAPI ULONG XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
WINBASEAPI BOOL XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

// Fonts and strings (the engine's fonts are not built yet: these log and fail)
WINBASEAPI IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo);
WINBASEAPI XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo);
WINBASEAPI ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
WINBASEAPI PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
WINBASEAPI void STROBJ_vEnumStart(STROBJ* pstro);
WINBASEAPI BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);
WINBASEAPI DWORD STROBJ_dwGetCodePage(STROBJ* pstro);
WINBASEAPI FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

// The engine's own drawing into engine bitmaps (not built yet: these log and fail)
WINBASEAPI BOOL EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                          ROP4 rop4);
WINBASEAPI BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                              COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                              POINTL* pptlMask, ULONG iMode);
WINBASEAPI BOOL EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                 POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
WINBASEAPI BOOL EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                            POINTL* pptlSrc);
WINBASEAPI BOOL EngGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                                PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode);
WINBASEAPI BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                           BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
WINBASEAPI BOOL EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                              POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
WINBASEAPI BOOL EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                     LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                     FLONG flOptions);
WINBASEAPI BOOL EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                            FLONG flOptions);
WINBASEAPI BOOL EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
WINBASEAPI BOOL EngLineTo(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                          RECTL* prclBounds, MIX mix);
