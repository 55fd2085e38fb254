// Text output of the renderer: the text body behind DrvTextOut, the conversions between wide and
// 8-bit text, the downloaded fonts of the job, and the paint a string and its rectangles use.
#pragma once

#include "core/render_pdev.h"
#include "text/text_geometry.h"

BOOL Xl_TextOut(RenderPdev* pdev, SURFOBJ* surface, STROBJ* so, FONTOBJ* fo, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);

// A Type 1 font: a PostScript font type or outline technology.
bool Rnd_IsType1Font(FONTOBJ* fo, const IFIMETRICS* ifi);
// Frees the driver's record of a TrueType realization kept in the font object's consumer pointer.
void Rnd_FreeTrueTypeFontInfo(FONTOBJ* fo);
// Frees the job's checked TrueType files; realizations alive keep their own share.
void Rnd_FreeTrueTypeFiles(RenderPdev* pdev);

// The number of device fonts a face index may name: the settings' count, bounded by the table the
// PDEV really loaded (0 without one).
unsigned Rnd_DeviceFontCount(const RenderPdev* pdev);

// Converts `count` characters (-1: up to the NUL) with a code page (-1: the active ANSI code page)
// into a zero-filled buffer whose last byte stays 0; returns the length of the NUL-terminated
// result.
int Xl_WideToAnsi(const WCHAR* wide, int count, char* out, int outSize, int codePage);
// Converts `count` bytes (-1: up to the NUL) from the active ANSI code page into outSize / 2 wide
// characters (the last one 0);
// returns the wide length.
int Xl_AnsiToWide(const char* ansi, int count, WCHAR* out, int outSize);

// The job's downloaded fonts: made at job start, emptied (one RemoveFont each) wherever the
// printer's font state is no longer known, freed with the PDEV.
void Rnd_CreateDownloadedFonts(RenderPdev* pdev);
void Rnd_RemoveDownloadedFonts(RenderPdev* pdev);
void Rnd_FreeDownloadedFonts(RenderPdev* pdev);
// Page start: the current font is no longer selected; with "BitmapDownload" the fonts go too.
void Rnd_StartPageText(RenderPdev* pdev);

// Paint of text and its rectangles: the clip, the brush with its print-with-black request bits,
// and the null pen.
void Rnd_SelectTextClip(RenderPdev* pdev, CLIPOBJ* clip);
void Rnd_SelectTextBrush(RenderPdev* pdev, BRUSHOBJ* brush, DWORD request);
void Rnd_SelectNullPen(RenderPdev* pdev, DWORD request);
