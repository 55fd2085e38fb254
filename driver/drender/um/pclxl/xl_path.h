// Path operators (absolute and relative lines and curves, rectangles, closing and painting) and
// the visibility test behind the page-content marks of the blank-page feature.
#pragma once

#include "xl_stream.h"

struct XlBox16 {
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};

struct XlBoxU16 {
    WORD left;
    WORD top;
    WORD right;
    WORD bottom;
};

// Point lists: `count` points (x, y) in dots. A null list or no points writes nothing, though the
// page-content mark is set first. Relative paths take point type 1 (each offset one signed byte:
// the low byte of x and y) or 3 (sint16); another point type writes nothing.
void Xl_WriteLinePath(XlWriter& xl, WORD count, const XlPoint16* points);
bool Xl_WriteBezierPath(XlWriter& xl, WORD count, const XlPoint16* points);
void Xl_WriteLineRelPath(XlWriter& xl, WORD count, const XlPoint16* points, BYTE pointType);
void Xl_WriteBezierRelPath(XlWriter& xl, WORD count, const XlPoint16* points, BYTE pointType);
void Xl_WriteRectanglePath(XlWriter& xl, const XlBox16* box);
void Xl_WriteRectanglePathU16(XlWriter& xl, const XlBoxU16* box);
void Xl_WriteRectangle(XlWriter& xl, const XlBox16* box);
void Xl_WriteCloseSubPath(XlWriter& xl);
void Xl_WritePaintPath(XlWriter& xl);

// True when the brush or pen in force puts ink on paper (never while the watermark is drawn).
bool Xl_IsDrawingVisible(const XlWriter& xl);
// Sets a page-content bit when "SaveBlankPaper" is on and the drawing is visible.
void Xl_MarkPageContent(XlWriter& xl, DWORD contentBit);
