// The painting primitives of the window manager that controls and dialogs draw with (filled and
// framed rectangles, edges, frame controls, formatted text, focus rectangles, icons), the
// system colours, and the GDI objects made from a module's resources (bitmaps, icons, cursors).
// They draw only through GDI (gdi32.h).
#pragma once

#include "win/gdi32.h"
#include "win/types.h"

using HICON = struct HICON__*;
using HCURSOR = HICON;

// ---- System colours ----
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// 0 (black) for an index outside the table; the brush of such an index is null.
WINBASEAPI DWORD GetSysColor(int index);
// A brush owned by the system: DeleteObject leaves it alone.
WINBASEAPI HBRUSH GetSysColorBrush(int index);

// ---- Rectangles ----
WINBASEAPI BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
WINBASEAPI BOOL SetRectEmpty(RECT* rect);
WINBASEAPI BOOL CopyRect(RECT* target, const RECT* source);
WINBASEAPI BOOL IsRectEmpty(const RECT* rect);
WINBASEAPI BOOL OffsetRect(RECT* rect, int dx, int dy);
WINBASEAPI BOOL InflateRect(RECT* rect, int dx, int dy);
WINBASEAPI BOOL IntersectRect(RECT* target, const RECT* a, const RECT* b);
WINBASEAPI BOOL UnionRect(RECT* target, const RECT* a, const RECT* b);
WINBASEAPI BOOL EqualRect(const RECT* a, const RECT* b);
WINBASEAPI BOOL PtInRect(const RECT* rect, POINT point);

// ---- Painting ----
// A brush argument of a system colour index + 1 (as a window class's background) stands for
// that colour's brush.
WINBASEAPI int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINBASEAPI int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINBASEAPI BOOL InvertRect(HDC dc, const RECT* rect);
WINBASEAPI BOOL DrawFocusRect(HDC dc, const RECT* rect);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
// Draws the outer and inner borders inside `rect` on the sides named; BF_ADJUST shrinks `rect`
// to the area left inside them.
WINBASEAPI BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;
// Push buttons, check boxes, radio buttons, scroll and combo arrows and the caption close box;
// FALSE for another kind.
WINBASEAPI BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
// Lays out and draws `text` (count -1: up to its terminator) in `rect` with the selected font and
// colours; '&' marks the next character as the underlined access key unless DT_NOPREFIX
// ("&&" draws one '&'). Returns the height of the text drawn (0 on failure); DT_CALCRECT only
// measures and sets `rect`'s right and bottom.
WINBASEAPI int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
WINBASEAPI BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree,
                           UINT flags);
WINBASEAPI BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Objects from resources ----
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x00000000;
constexpr UINT LR_MONOCHROME = 0x00000001;
constexpr UINT LR_LOADFROMFILE = 0x00000010;
constexpr UINT LR_LOADTRANSPARENT = 0x00000020;
constexpr UINT LR_DEFAULTSIZE = 0x00000040;
constexpr UINT LR_CREATEDIBSECTION = 0x00002000;
constexpr UINT LR_SHARED = 0x00008000;

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

// A bitmap resource (a DIB without file header): a 1-bit picture becomes a monochrome bitmap,
// any other a 32-bit one. Null with ERROR_RESOURCE_TYPE_NOT_FOUND / NAME_NOT_FOUND when missing,
// ERROR_INVALID_DATA when the resource is malformed.
WINBASEAPI HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// IMAGE_BITMAP, IMAGE_ICON and IMAGE_CURSOR from a module; width and height 0 take the
// resource's size (LR_DEFAULTSIZE the system size for icons and cursors).
WINBASEAPI HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
// The icon of the group `name`, the entry nearest 32 x 32. A null instance offers the system
// icons (IDI_*).
WINBASEAPI HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
WINBASEAPI HICON CreateIconIndirect(ICONINFO* info);
WINBASEAPI BOOL GetIconInfo(HICON icon, ICONINFO* info);
WINBASEAPI BOOL DestroyIcon(HICON icon);
WINBASEAPI BOOL DestroyCursor(HCURSOR cursor);

#define IDI_APPLICATION (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32512)))
#define IDI_HAND (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32513)))
#define IDI_QUESTION (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32514)))
#define IDI_EXCLAMATION (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32515)))
#define IDI_ASTERISK (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32516)))
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK
#define IDC_ARROW (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32514)))
#define IDC_HAND (reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(32649)))
