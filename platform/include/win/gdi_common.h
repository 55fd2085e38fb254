// What both the graphics engine's driver interface and GDI name: the logical font record, the
// character-set codes, the handles, the pen mixes and the stretch modes, kept in one place.
#pragma once

#include "win/types.h"

using HBITMAP = struct HBITMAP__*;
using HPALETTE = struct HPALETTE__*;

// Pen mixes (SetROP2, and each byte of a MIX) and stretch modes (SetStretchBltMode, DrvStretchBlt).
constexpr ULONG R2_NOP = 11;
constexpr ULONG R2_COPYPEN = 13;
constexpr ULONG COLORONCOLOR = 3;
constexpr ULONG HALFTONE = 4;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// A face's classification numbers (font metrics of the engine and of GDI's outline metrics).
struct PANOSE {
    BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast;
    BYTE bStrokeVariation, bArmStyle, bLetterform, bMidline, bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;  // tenths of a degree, counter-clockwise
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
PIN_FIELD(LOGFONTW, lfEscapement, 8, 4);
PIN_FIELD(LOGFONTW, lfItalic, 20, 1);
PIN_FIELD(LOGFONTW, lfCharSet, 23, 1);
PIN_FIELD(LOGFONTW, lfFaceName, 28, 64);
static_assert(sizeof(LOGFONTW) == 92);
