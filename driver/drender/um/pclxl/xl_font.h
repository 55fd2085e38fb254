// Font and text operators: font header blocks, downloaded characters (TrueType outlines and
// bitmaps), font removal, the character attributes with their cache, and Text.
#pragma once

#include "xl_stream.h"

// Header of a TrueType character as the font download hands it over.
struct XlTrueTypeCharHeader {
    BYTE leftSideBearing[2];  // already big-endian
    BYTE advanceWidth[2];     // already big-endian
    DWORD defaultCharacter;   // nonzero: the font's default character
    DWORD component;          // nonzero: a component glyph
    WORD glyphId;
};

// Header of a bitmap character.
struct XlBitmapCharHeader {
    SHORT leftOffset;
    SHORT topOffset;
    WORD width;  // row width the printer receives, in pixels (a multiple of 32)
    WORD height;
    WORD trueWidth;  // pixels per row in the caller's bits
};

void Xl_WriteRemoveFont(XlWriter& xl, const char* fontName);
// ReadFontHeader blocks for the font header data; a header longer than the 16-bit
// FontHeaderLength allows goes out as several blocks.
void Xl_WriteReadFontHeader(XlWriter& xl, const BYTE* data, size_t length);
// One character of a downloaded font: BeginChar first when it is not sent yet, then ReadChar with
// the character's data in its PCL XL format (big-endian header). A bitmap whose rows are narrower
// than the printer's rows is padded row by row. Counts every byte in dwFontBytes. A TrueType
// glyph too long for its 16-bit size field, or a bitmap row width narrower than its pixels,
// writes nothing.
void Xl_WriteChar(XlWriter& xl, const char* fontName, const BYTE* data, DWORD length, WORD charCode,
                  const XlTrueTypeCharHeader* trueType, const XlBitmapCharHeader* bitmap, bool isBitmap);

// Character attributes, each skipped when the cache holds the same value (a NaN never does).
// SetCharScale forgets the cached angle, as the printer recomputes it.
void Xl_WriteSetCharScale(XlWriter& xl, float x, float y);
void Xl_WriteSetCharShear(XlWriter& xl, float x, float y);
void Xl_WriteSetCharBoldValue(XlWriter& xl, float value);
void Xl_WriteSetCharAngle(XlWriter& xl, WORD angle);

// Text of `count` characters (bytes, or 16-bit code units when `wide`), with spacing arrays when
// there is more than one character and an array has a nonzero element. `content` says the text
// marks the page whatever its characters; `doubleByte` adds the double-byte blanks.
void Xl_WriteText(XlWriter& xl, bool wide, bool content, bool doubleByte, const void* text, const SHORT* xSpacing,
                  const SHORT* ySpacing, WORD count);
