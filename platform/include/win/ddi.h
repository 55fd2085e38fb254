// Records and numbers of the graphics driver interface between the graphics engine and a printer
// graphics driver. Engine objects and services are added by the graphics engine stand-in.
#pragma once

#include "win/types.h"

using PFN = INT_PTR (*)();

// Pairs a function number with its entry point. The pointer's alignment leaves 4 unused bytes
// after iFunc on 64-bit (4 + 4 + 8 = 16), while a 32-bit build packs both into 8.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};
PIN_FIELD(DRVFN, iFunc, 0, 4);
PIN_FIELD(DRVFN, pfn, ABI_64_32(8, 4), ABI_64_32(8, 4));
static_assert(sizeof(DRVFN) == ABI_64_32(16, 8));

// The driver's function table hangs off pdrvfn. Since two 4-byte members precede it, the pointer
// sits at offset 8 in both builds and only its own size differs.
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};
PIN_FIELD(DRVENABLEDATA, iDriverVersion, 0, 4);
PIN_FIELD(DRVENABLEDATA, c, 4, 4);
PIN_FIELD(DRVENABLEDATA, pdrvfn, 8, ABI_64_32(8, 4));
static_assert(sizeof(DRVENABLEDATA) == ABI_64_32(16, 12));

// These values rise with the interface version, so they can be compared by magnitude.
constexpr ULONG DDI_DRIVER_VERSION_NT4 = 0x00020000;
constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x00030000;
constexpr ULONG DDI_DRIVER_VERSION_NT5_01 = 0x00030100;
constexpr DWORD DRVQUERY_USERMODE = 1;

// Function numbers of the DRVFN table.
enum : ULONG {
    INDEX_DrvEnablePDEV = 0,
    INDEX_DrvCompletePDEV = 1,
    INDEX_DrvDisablePDEV = 2,
    INDEX_DrvEnableSurface = 3,
    INDEX_DrvDisableSurface = 4,
    // Numbers jump from 4 to 7 here and have further gaps below, so a table must be searched by
    // iFunc, not subscripted with these values.
    INDEX_DrvResetPDEV = 7,
    INDEX_DrvDisableDriver = 8,
    INDEX_DrvRealizeBrush = 12,
    INDEX_DrvStrokePath = 14,
    INDEX_DrvFillPath = 15,
    INDEX_DrvStrokeAndFillPath = 16,
    INDEX_DrvPaint = 17,
    INDEX_DrvBitBlt = 18,
    INDEX_DrvCopyBits = 19,
    INDEX_DrvStretchBlt = 20,
    INDEX_DrvTextOut = 23,
    INDEX_DrvEscape = 24,
    INDEX_DrvQueryFont = 26,
    INDEX_DrvQueryFontTree = 27,
    INDEX_DrvQueryFontData = 28,
    INDEX_DrvLineTo = 31,
    INDEX_DrvSendPage = 32,
    INDEX_DrvStartPage = 33,
    INDEX_DrvEndDoc = 34,
    INDEX_DrvStartDoc = 35,
    INDEX_DrvGetGlyphMode = 37,
    INDEX_DrvDestroyFont = 43,
    INDEX_DrvQueryTrueTypeOutline = 49,
    INDEX_DrvStartBanding = 57,
    INDEX_DrvNextBand = 58,
    INDEX_DrvGradientFill = 68,
    INDEX_DrvStretchBltROP = 69,
};
