// Graphics-state operators and their cache: colour space and palette, brush and pen sources,
// raster operation and transfer modes, pen width, line dash, fill and clip modes, cursor and
// clip. Writers that keep a cache entry send nothing when the requested state is in force.
#pragma once

#include "xl_writer.h"

// Colour space, with a palette (8-bit entries: one byte for grey, three for colour space 2) or
// without one (palette null or empty).
void Xl_WriteSetColorSpace(XlWriter& xl, BYTE colorSpace, const BYTE* palette, WORD paletteLength);
// Brush source: null, a solid colour (grey level or RGB from `color`, as the document prints),
// or a 1-bit raster pattern (patternBytes > 0 or no colour), defined under `patternId` first when
// the current pattern is still pending.
void Xl_WriteSetBrushSource(XlWriter& xl, const BYTE* color, WORD patternWidth, WORD patternHeight, WORD patternBytes,
                            WORD patternId, bool nullBrush);
void Xl_WriteSetPenSource(XlWriter& xl, const BYTE* color, bool nullPen);
void Xl_SelectPatternBrush(XlWriter& xl, WORD patternId);

// Raster operation: opaque transfer modes and the ROP3, each only when the cache differs.
void Xl_SelectRop(XlWriter& xl, BYTE rop3);
void Xl_WriteSetPatternTxMode(XlWriter& xl, BYTE mode);
void Xl_WriteSetSourceTxMode(XlWriter& xl, BYTE mode);
void Xl_WriteSetROP(XlWriter& xl, BYTE rop3);
// The 32-bit raster-operation code of a GDI mix mode (1 to 16; the ROP3 is bits 16-23), else -1.
LONG Xl_Rop2ToRop3(int mix);

void Xl_WriteSetPenWidth(XlWriter& xl, WORD width);
// A pen's dashes: the caller's array, or the table's for GDI pen styles 1 to 4 scaled from
// 600 dpi to the resolution; other styles are solid.
void Xl_SelectLineDash(XlWriter& xl, int penStyle, const SHORT* dashes, WORD count);
// Count 0xFFFF asks for a solid line; a null array with any other count writes nothing.
constexpr WORD kXlSolidLine = 0xFFFF;
void Xl_WriteSetLineDash(XlWriter& xl, const SHORT* dashes, WORD count);
void Xl_WriteSetFillMode(XlWriter& xl, BYTE mode);
void Xl_WriteSetClipMode(XlWriter& xl, BYTE mode);

// Cursor in dots. A coordinate beyond the sint16 range is reached in two steps (SetCursor to the
// range's edge, then SetCursorRel); coordinates beyond what two steps reach are clamped.
void Xl_WriteSetCursor(XlWriter& xl, LONG x, LONG y);

// Clip.
void Xl_WriteSetClipReplace(XlWriter& xl);
void Xl_WriteSetClipIntersect(XlWriter& xl);
void Xl_WriteSetClipRectangle(XlWriter& xl, SHORT x1, SHORT y1, SHORT x2, SHORT y2);
void Xl_ClipToPageRectangle(XlWriter& xl, WORD width, WORD height);
// Sets the clip back to the printable page unless it is there already.
void Xl_ResetClipToPage(XlWriter& xl);
void Xl_IntersectPageClip(XlWriter& xl);
// Page-area sizes in dots for the clip under layouts and zoom; out of range sizes are clamped.
void Xl_GetLayoutClipSize(XlWriter& xl, LONG& width, LONG& height);
void Xl_GetZoomClipSize(XlWriter& xl, WORD& width, WORD& height);

// Cache entries. Recording copies the bytes (false, with the entry set to unknown, when the copy
// cannot be allocated); a comparison of kind Null matches on the kind alone (colour space: and
// the space), other kinds need equal bytes; kind 0 never matches.
bool Xl_CacheBrushSource(XlWriter& xl, BYTE kind, const BYTE* value, WORD length);
bool Xl_IsBrushSourceCached(const XlWriter& xl, BYTE kind, const BYTE* value, WORD length);
bool Xl_CachePenSource(XlWriter& xl, BYTE kind, const BYTE* value, WORD length);
bool Xl_IsPenSourceCached(const XlWriter& xl, BYTE kind, const BYTE* value, WORD length);
bool Xl_CacheColorSpace(XlWriter& xl, BYTE kind, BYTE colorSpace, const BYTE* palette, WORD length);
bool Xl_IsColorSpaceCached(const XlWriter& xl, BYTE kind, BYTE colorSpace, const BYTE* palette, WORD length);
void Xl_ResetColorSpaceCache(XlWriter& xl);
bool Xl_CacheLineDash(XlWriter& xl, BYTE kind, const SHORT* dashes, WORD count);
bool Xl_IsLineDashCached(const XlWriter& xl, BYTE kind, const SHORT* dashes, WORD count);
// True when a palette entry is not white (grey 255, or RGB 255 255 255 for colour space 2).
bool Xl_PaletteHasInk(BYTE colorSpace, const BYTE* palette, WORD length);
