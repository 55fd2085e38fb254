// Rectangles: the arithmetic on RECT and the fills, frames, inversions and focus rectangles that
// controls paint with, all through GDI.
#include <algorithm>

#include "win/errors.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

namespace {

// A class background names a system colour as its index + 1 in place of a brush.
HBRUSH BrushOf(HBRUSH brush)
{
    // COLOR_WINDOW is 5, so the value 6 gives the window brush. Adding 1 keeps index 0 apart from
    // a null brush, and values above COLOR_MENUBAR + 1 pass through as real handles.
    const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    if (value >= 1 && value <= COLOR_MENUBAR + 1) return GetSysColorBrush(static_cast<int>(value - 1));
    return brush;
}

}  // namespace

// Stores the edges as given; a right edge left of the left one is not swapped and simply counts as
// empty.
WINBASEAPI BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

WINBASEAPI BOOL SetRectEmpty(RECT* rect) { return SetRect(rect, 0, 0, 0, 0); }

WINBASEAPI BOOL CopyRect(RECT* target, const RECT* source)
{
    if (!target || !source) return FALSE;
    *target = *source;
    return TRUE;
}

// A null pointer counts as empty, and so does a rectangle whose edges meet or cross.
WINBASEAPI BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

WINBASEAPI BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative amounts shrink. Going past the middle crosses the edges: a width from 0 to 10 with dx =
// -6 becomes 6 to 4, which IsRectEmpty reports as empty.
WINBASEAPI BOOL InflateRect(RECT* rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

WINBASEAPI BOOL IntersectRect(RECT* target, const RECT* a, const RECT* b)
{
    if (!target || !a || !b) return FALSE;
    // Worked out before `target` is written, so `target` may be the same rectangle as `a` or `b`.
    // Rectangles that only touch, such as 0 to 10 and 10 to 20, give 10 to 10, which is empty and
    // returns FALSE.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(&r)) {
        SetRectEmpty(target);
        return FALSE;
    }
    *target = r;
    return TRUE;
}

WINBASEAPI BOOL UnionRect(RECT* target, const RECT* a, const RECT* b)
{
    if (!target || !a || !b) return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        SetRectEmpty(target);
        return FALSE;
    }
    // An empty rectangle adds nothing. Without this case, one at (0, 0, 0, 0) would stretch the
    // union to the origin.
    if (IsRectEmpty(a)) *target = *b;
    else if (IsRectEmpty(b)) *target = *a;
    else
        *target = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
    return TRUE;
}

// Compares coordinates, so two empty rectangles in different places are not equal; a null argument
// gives FALSE.
WINBASEAPI BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

WINBASEAPI BOOL PtInRect(const RECT* rect, POINT point)
{
    // The right and bottom edges lie outside: with edges 0 and 10, x = 9 is a hit and x = 10 is
    // not, so adjoining rectangles never both claim a point.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

WINBASEAPI int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush) return 0;
    HGDIOBJ previous = SelectObject(dc, BrushOf(brush));
    // A null result means the brush could not be selected, so there is nothing to restore and
    // nothing is painted.
    if (!previous) return 0;
    const BOOL done = PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATCOPY);
    SelectObject(dc, previous);
    return done;
}

WINBASEAPI int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect || !brush) return 0;
    // An empty rectangle succeeds without drawing; the strips at `bottom - 1` and `right - 1`
    // would otherwise land outside it.
    if (IsRectEmpty(rect)) return 1;
    HGDIOBJ previous = SelectObject(dc, BrushOf(brush));
    if (!previous) return 0;
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // The strips overlap at the corners, which does no harm with PATCOPY because the same brush
    // paints the same pixels again.
    PatBlt(dc, rect->left, rect->top, w, 1, PATCOPY);
    PatBlt(dc, rect->left, rect->bottom - 1, w, 1, PATCOPY);
    PatBlt(dc, rect->left, rect->top, 1, h, PATCOPY);
    PatBlt(dc, rect->right - 1, rect->top, 1, h, PATCOPY);
    SelectObject(dc, previous);
    return 1;
}

WINBASEAPI BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect) return FALSE;
    // DSTINVERT uses no brush, and a second call with the same rectangle restores the pixels.
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

WINBASEAPI BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect) return FALSE;
    // A dotted frame: every other pixel inverted through a checked pattern, so that a second call
    // takes it away again.
    static const DWORD kChecks[4] = {0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF};
    HBITMAP checks = CreateBitmap(2, 2, 1, 32, kChecks);
    HBRUSH brush = CreatePatternBrush(checks);
    // The pattern brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(checks);
    HGDIOBJ previous = SelectObject(dc, brush);
    if (!previous) {
        DeleteObject(brush);
        return FALSE;
    }
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    // PATINVERT is an XOR with the pattern: white cells invert a pixel and black cells leave it.
    PatBlt(dc, rect->left, rect->top, w, 1, PATINVERT);
    // With a height of 1 the top and bottom rows coincide, and inverting twice would erase the
    // line.
    if (h > 1) PatBlt(dc, rect->left, rect->bottom - 1, w, 1, PATINVERT);
    if (h > 2) {
        // The sides leave out the first and last rows, so no corner is inverted twice. For a
        // height of 10 they cover rows 1 to 8.
        PatBlt(dc, rect->left, rect->top + 1, 1, h - 2, PATINVERT);
        if (w > 1) PatBlt(dc, rect->right - 1, rect->top + 1, 1, h - 2, PATINVERT);
    }
    SelectObject(dc, previous);
    DeleteObject(brush);
    return TRUE;
}
