// GDI: device contexts over 32-bit pixels (screen, window and memory contexts), bitmaps and DIBs
// of 1 to 32 bits, the transfers with their raster operations, pens, brushes, fonts, mapping
// modes and text. Also the escape of a printer device context to its graphics driver, handed to
// the handler a test or the engine harness set for that context (platform_control.h).
#pragma once

#include "win/gdi_common.h"
#include "win/types.h"

// ---- Objects ----
// Any GDI handle converts to it, as every object call takes one.
using HGDIOBJ = void*;
using HPEN = struct HPEN__*;
using HBRUSH = struct HBRUSH__*;
using HFONT = struct HFONT__*;
using HRGN = struct HRGN__*;
using HENHMETAFILE = struct HENHMETAFILE__*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};

constexpr int LF_FULLFACESIZE = 64;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
PIN_FIELD(TEXTMETRICW, tmFirstChar, 44, 2);
PIN_FIELD(TEXTMETRICW, tmCharSet, 56, 1);
static_assert(sizeof(TEXTMETRICW) == 60);

struct NEWTEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    DWORD ntmFlags;
    UINT ntmSizeEM;
    UINT ntmCellHeight;
    UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76);

struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXW {
    NEWTEXTMETRICW ntmTm;
    FONTSIGNATURE ntmFontSig;
};
struct ENUMLOGFONTW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
};
struct ENUMLOGFONTEXW {
    LOGFONTW elfLogFont;
    WCHAR elfFullName[LF_FULLFACESIZE];
    WCHAR elfStyle[LF_FACESIZE];
    WCHAR elfScript[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTEXW) == 348);

// Font enumeration: the callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW (the plain
// forms of EnumFontFamiliesW are their prefixes) and returns 0 to stop.
using FONTENUMPROCW = int(CALLBACK*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM data);
constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Character sets, weights, pitch and family, quality.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OEM_CHARSET = 255;
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// Pens and brushes.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_STYLE_MASK = 0x0000000F;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// ---- Bitmaps and DIBs ----
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // > 0 bottom-up rows, < 0 top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
PIN_FIELD(BITMAPINFOHEADER, biBitCount, 14, 2);
PIN_FIELD(BITMAPINFOHEADER, biClrUsed, 32, 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// ---- Palettes ----
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
// A logical palette of the record's entries; GetObjectW of it gives the entry count as a WORD.
WINBASEAPI HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to `count` entries from `start`; with null `entries`, the palette's entry count.
WINBASEAPI UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Selecting a palette hands back the one selected before (the stock DEFAULT_PALETTE at first).
// On a true-colour display (no RC_PALETTE, SIZEPALETTE 0) realizing maps no entries (0); on an
// 8-bit display (platform::SetDisplayBitsPerPixel) realizing the palette of a window's or the
// screen's context puts its colours into the system palette and answers its entry count.
WINBASEAPI HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
WINBASEAPI UINT RealizePalette(HDC dc);
// The system palette of an 8-bit display (256 entries); 0 on a true-colour display.
WINBASEAPI UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 0x04;

// ---- Raster operations ----
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// The foreground and background operations of MaskBlt in one value.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

// Binary raster operations of pens (SetROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_MASKPEN = 9;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;

// ---- Device context state ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Region answers and clip combinations.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;  // a palette device; the display is not one
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_DI_BITMAP = 0x0080;

// ---- Device contexts ----
// The screen context: CreateDCW(u"DISPLAY", ...). A memory context starts with a 1 x 1
// monochrome bitmap, as on Windows, so a bitmap made compatible with a fresh memory context
// is monochrome.
WINBASEAPI HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* devMode);
WINBASEAPI HDC CreateCompatibleDC(HDC dc);
WINBASEAPI BOOL DeleteDC(HDC dc);
WINBASEAPI int SaveDC(HDC dc);
// `saved` < 0 counts back from the latest save; the states above the restored one are dropped.
WINBASEAPI BOOL RestoreDC(HDC dc, int saved);
WINBASEAPI int GetDeviceCaps(HDC dc, int index);

WINBASEAPI HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WINBASEAPI HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// A stock object or one selected into a context is not deleted (FALSE), as on Windows.
WINBASEAPI BOOL DeleteObject(HGDIOBJ object);
WINBASEAPI HGDIOBJ GetStockObject(int index);
WINBASEAPI int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
WINBASEAPI DWORD GetObjectType(HGDIOBJ object);

WINBASEAPI COLORREF SetTextColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF GetTextColor(HDC dc);
WINBASEAPI COLORREF SetBkColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF GetBkColor(HDC dc);
WINBASEAPI int SetBkMode(HDC dc, int mode);
WINBASEAPI int GetBkMode(HDC dc);
WINBASEAPI UINT SetTextAlign(HDC dc, UINT align);
WINBASEAPI UINT GetTextAlign(HDC dc);
WINBASEAPI int SetROP2(HDC dc, int rop2);
WINBASEAPI int SetStretchBltMode(HDC dc, int mode);
WINBASEAPI int SetPolyFillMode(HDC dc, int mode);
WINBASEAPI BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
WINBASEAPI COLORREF SetDCBrushColor(HDC dc, COLORREF color);
WINBASEAPI COLORREF SetDCPenColor(HDC dc, COLORREF color);

// ---- Mapping ----
WINBASEAPI int SetMapMode(HDC dc, int mode);
WINBASEAPI int GetMapMode(HDC dc);
WINBASEAPI BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
WINBASEAPI BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
WINBASEAPI BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
WINBASEAPI BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
WINBASEAPI BOOL OffsetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
WINBASEAPI BOOL GetWindowOrgEx(HDC dc, POINT* origin);
WINBASEAPI BOOL GetWindowExtEx(HDC dc, SIZE* extent);
WINBASEAPI BOOL GetViewportExtEx(HDC dc, SIZE* extent);
WINBASEAPI BOOL GetViewportOrgEx(HDC dc, POINT* origin);
WINBASEAPI BOOL LPtoDP(HDC dc, POINT* points, int count);
WINBASEAPI BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---- Clipping and regions (rectangles) ----
WINBASEAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINBASEAPI HRGN CreateRectRgnIndirect(const RECT* rect);
WINBASEAPI int SelectClipRgn(HDC dc, HRGN region);
WINBASEAPI int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI int GetClipBox(HDC dc, RECT* rect);

// ---- Objects made ----
WINBASEAPI HPEN CreatePen(int style, int width, COLORREF color);
WINBASEAPI HPEN CreatePenIndirect(const LOGPEN* pen);
WINBASEAPI HBRUSH CreateSolidBrush(COLORREF color);
WINBASEAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINBASEAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINBASEAPI HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// Device-dependent bitmaps: 1 bit (monochrome, black 0 and white 1) or 32 bits.
WINBASEAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
WINBASEAPI HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// DIB sections of 1, 4, 8, 16, 24 or 32 bits, BI_RGB only; `bits` receives the rows.
WINBASEAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset);
WINBASEAPI HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                  const BITMAPINFO* info, UINT usage);
WINBASEAPI int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
WINBASEAPI int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                 UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
WINBASEAPI int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                             int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
WINBASEAPI BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size);

// ---- Drawing ----
WINBASEAPI BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINBASEAPI BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
WINBASEAPI BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                           int sourceWidth, int sourceHeight, DWORD rop);
// `mask` (monochrome) chooses per pixel: 1 the foreground operation, 0 the background one.
WINBASEAPI BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
                        int maskX, int maskY, DWORD rop4);
WINBASEAPI COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
WINBASEAPI COLORREF GetPixel(HDC dc, int x, int y);
WINBASEAPI BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
WINBASEAPI BOOL LineTo(HDC dc, int x, int y);
WINBASEAPI BOOL Polyline(HDC dc, const POINT* points, int count);
WINBASEAPI BOOL Polygon(HDC dc, const POINT* points, int count);
WINBASEAPI BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINBASEAPI BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);

// ---- Fonts and text ----
// Face names map to the packaged fonts: the dialog and Latin faces ("MS Shell Dlg", "Arial",
// "Times New Roman", "Courier New", ...) to fonts-liberation2, the Japanese faces to
// fonts-ipafont-gothic; an unknown face takes the nearest by character set and family. A face name
// starting with '@' (a vertical face) draws as the face without it: glyphs are not turned.
WINBASEAPI HFONT CreateFontIndirectW(const LOGFONTW* font);
WINBASEAPI HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                             DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
WINBASEAPI BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
WINBASEAPI BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                            const INT* dx);
WINBASEAPI BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
WINBASEAPI BOOL GetTextExtentPointW(HDC dc, LPCWSTR text, int count, SIZE* size);
WINBASEAPI BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, INT* fit, INT* dx, SIZE* size);
WINBASEAPI BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
WINBASEAPI int GetTextFaceW(HDC dc, int count, LPWSTR face);
WINBASEAPI BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, INT* widths);
// Per character: A the space before the glyph, B the glyph's black box width, C the space after
// it (A + B + C is the advance). Every face offered is an outline face, so this succeeds whenever
// the context has a font.
struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
WINBASEAPI BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);
// Lists the faces offered (the real face names, not the dialog alias "MS Shell Dlg"); a named
// family lists only that face. A printer context lists its driver's own fonts first
// (DEVICE_FONTTYPE); the TrueType faces follow (TRUETYPE_FONTTYPE), each Japanese face with its
// vertical-writing form ("@" before the name) after it.
WINBASEAPI int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW callback, LPARAM data);
WINBASEAPI int EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW callback, LPARAM data, DWORD flags);

// ---- Printing ----
// > 0 the driver's answer, 0 not handled, < 0 an error.
WINBASEAPI int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output);

// ---- Printer device contexts ----
// CreateDCW(driver, printer name, null, DEVMODE or null) opens the printer, loads its graphics
// driver (as the graphics engine does, through the engine's harness) and its printer interface
// library, and enables a PDEV with the DEVMODE given or the printer's own. Drawing on the context
// between StartPage and EndPage goes to the graphics driver as DDI calls: text as DrvTextOut,
// shapes and paths as DrvFillPath, DrvStrokePath and DrvStrokeAndFillPath. The printer interface
// library's DrvDocumentEvent is called in the order of an application's job: STARTDOCPRE, the
// spooler job and DrvStartDoc, STARTDOCPOST; STARTPAGE before DrvStartPage; ENDPAGE before
// DrvSendPage; ENDDOCPRE before and ENDDOCPOST after DrvEndDoc; DELETEDC. A STARTDOC event that
// answers failure makes StartDocW fail with ERROR_CANCELLED and leaves no job. ExtEscape of a
// printer context goes to the driver's DrvEscape.
struct DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
// The spooler job id (> 0), or <= 0 on failure.
WINBASEAPI int StartDocW(HDC dc, const DOCINFOW* info);
WINBASEAPI int StartPage(HDC dc);
WINBASEAPI int EndPage(HDC dc);
WINBASEAPI int EndDoc(HDC dc);
// Ends the document and removes its spooler job.
WINBASEAPI int AbortDoc(HDC dc);
// The application's abort procedure, asked (with 0) before each write of the context's job to the
// spooler and before the document ends: FALSE cancels the job, whose steps then fail with
// ERROR_PRINT_CANCELLED, and it ends as an aborted one. A null procedure asks nothing. > 0, or
// SP_ERROR (-1) for a context that is not a printer's.
using ABORTPROC = BOOL (*)(HDC dc, int error);
WINBASEAPI int SetAbortProc(HDC dc, ABORTPROC proc);

// ---- Paths (printer contexts) ----
// Between BeginPath and EndPath the shapes and text drawn on a printer context are collected as
// one path (text as its glyph outlines) instead of being drawn; StrokeAndFillPath, FillPath and
// StrokePath then paint it with the selected pen and brush and the fill mode, and use it up.
// ---- Recorded drawing ----
// A recording context keeps the lines, figures, fills, text, pixels and bitmap transfers drawn
// into it, each with the pen, brush, font, colours and modes selected at the time (copies: the
// objects may be deleted before the drawing is played). The frame is in 0.01 mm of the reference
// context (the screen when null); without one, the drawing's own bounds. Playing maps the frame
// onto the target rectangle (logical units of the target), scaling coordinates, pen widths,
// fonts and pictures. The file name is not used: the drawing stays in memory.
WINBASEAPI HDC CreateEnhMetaFileW(HDC reference, LPCWSTR fileName, const RECT* frame, LPCWSTR description);
WINBASEAPI HENHMETAFILE CloseEnhMetaFile(HDC dc);
WINBASEAPI BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
WINBASEAPI BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

WINBASEAPI BOOL BeginPath(HDC dc);
WINBASEAPI BOOL EndPath(HDC dc);
WINBASEAPI BOOL AbortPath(HDC dc);
WINBASEAPI BOOL StrokeAndFillPath(HDC dc);
WINBASEAPI BOOL FillPath(HDC dc);
WINBASEAPI BOOL StrokePath(HDC dc);

constexpr UINT PS_GEOMETRIC = 0x00010000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
// A pen of `width` logical units in the brush's colour (solid brushes); the style bits, end cap
// and join are kept, style arrays are not offered.
WINBASEAPI HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);

// ---- Outline metrics and glyph outlines ----
struct OUTLINETEXTMETRICW {
    UINT otmSize;
    TEXTMETRICW otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;
    LPSTR otmpFamilyName;
    LPSTR otmpFaceName;
    LPSTR otmpStyleName;
    LPSTR otmpFullName;
};
PIN_FIELD(OUTLINETEXTMETRICW, otmrcFontBox, 120, 16);
// The outline metrics of the selected font, in device units of the context; the name fields are
// left null. With a null record, the record's size. 0 on failure.
WINBASEAPI UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);

// 16.16 fixed point: `value` the integer part (rounded down), `fract` the fraction.
struct FIXED {
    WORD fract;
    SHORT value;
};
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;
    SHORT gmCellIncX;
    SHORT gmCellIncY;
};
// One contour of GGO_NATIVE outline data: the header, then curve records until `cb` bytes.
struct TTPOLYGONHEADER {
    DWORD cb;
    DWORD dwType;  // TT_POLYGON_TYPE
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;  // TT_PRIM_LINE or TT_PRIM_QSPLINE
    WORD cpfx;
    POINTFX apfx[1];
};
static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(POINTFX) == 8 && offsetof(TTPOLYCURVE, apfx) == 4);
constexpr UINT GGO_METRICS = 0;
constexpr UINT GGO_NATIVE = 2;
constexpr DWORD TT_POLYGON_TYPE = 24;
constexpr WORD TT_PRIM_LINE = 1;
constexpr WORD TT_PRIM_QSPLINE = 2;
// The outline of a character of the selected font, in device units with y growing upward from
// the baseline, transformed by `matrix`. GGO_METRICS fills `metrics` only; GGO_NATIVE writes the
// contours as TrueType keeps them (lines and quadratic B-splines) into `buffer`. With a null
// buffer or size 0 the bytes needed; 0 for a character without an outline; GDI_ERROR on failure.
WINBASEAPI DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, void* buffer,
                                  const MAT2* matrix);
