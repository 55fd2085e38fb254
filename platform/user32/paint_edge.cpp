// Edges and frame controls: the three-dimensional borders of DrawEdge in the system colours, and
// the push buttons, check boxes, radio buttons, arrows and close boxes of DrawFrameControl, all
// drawn through GDI.
#include <algorithm>

#include "win/user32_paint.h"

namespace {

// Paints borders and control pictures into a device context, taking each colour from the system
// table. DrawFrameControl picks a painter from the control type and state bits. Push buttons and
// check boxes go on to DrawEdge, which chooses colour pairs and hands each ring to Border, and
// Border lays one-pixel strips through Line. The rectangle Border shrinks carries the position
// from the outer ring to the inner one and then to the filled middle. Radio buttons and arrows use
// GDI shapes and a temporary pen instead. Nothing is kept between calls, and each helper puts back
// the objects it selected.
void Line(HDC dc, int x, int y, int width, int height, int colorIndex)
{
    // A rectangle shrunk by earlier borders can reach zero or negative size. PatBlt would draw a
    // negative width or height in the opposite direction, outside the rectangle, so such strips
    // are dropped here.
    if (width <= 0 || height <= 0) return;
    HGDIOBJ previous = SelectObject(dc, GetSysColorBrush(colorIndex));
    PatBlt(dc, x, y, width, height, PATCOPY);
    SelectObject(dc, previous);
}

// One border one pixel wide inside `r`: the top and left lines in `light`, the bottom and right in
// `dark`, on the sides named by `flags`; then `r` shrinks by that border.
void Border(HDC dc, RECT& r, int light, int dark, UINT flags)
{
    // Both sizes are taken before any side moves, so all four strips span the full rectangle. For
    // (0, 0, 10, 10) the result is (1, 1, 9, 9) when every side is asked for.
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (flags & BF_TOP) Line(dc, r.left, r.top, w, 1, light);
    if (flags & BF_LEFT) Line(dc, r.left, r.top, 1, h, light);
    // Drawn after the light strips, so the dark colour wins the shared bottom left and top right
    // corner pixels.
    if (flags & BF_BOTTOM) Line(dc, r.left, r.bottom - 1, w, 1, dark);
    if (flags & BF_RIGHT) Line(dc, r.right - 1, r.top, 1, h, dark);
    // Only the sides that were drawn move inwards; a side left out of `flags` stays flush for the
    // next ring and the fill.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
}

// Draws a filled triangle centred in `r`. In a 16 x 16 rectangle at the origin, `size` is 4 and
// the centre is (8, 8), so the up arrow has its base from (4, 10) to (12, 10) and its tip at (8,
// 5). A direction other than up, left or right points down.
void Arrow(HDC dc, const RECT& r, UINT direction, int colorIndex)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The floor of 2 keeps a visible triangle in very small buttons, even where it no longer fits.
    const int size = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT points[3];
    switch (direction) {
    case DFCS_SCROLLUP:
        points[0] = {cx - size, cy + size / 2};
        points[1] = {cx + size, cy + size / 2};
        points[2] = {cx, cy - size / 2 - 1};
        break;
    case DFCS_SCROLLLEFT:
        points[0] = {cx + size / 2, cy - size};
        points[1] = {cx + size / 2, cy + size};
        points[2] = {cx - size / 2 - 1, cy};
        break;
    case DFCS_SCROLLRIGHT:
        points[0] = {cx - size / 2, cy - size};
        points[1] = {cx - size / 2, cy + size};
        points[2] = {cx + size / 2 + 1, cy};
        break;
    default:
        points[0] = {cx - size, cy - size / 2};
        points[1] = {cx + size, cy - size / 2};
        points[2] = {cx, cy + size / 2 + 1};
        break;
    }
    HBRUSH brush = GetSysColorBrush(colorIndex);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colorIndex));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    // The pen has to leave the context before DeleteObject, because GDI does not free a selected
    // pen. The brush belongs to the system and is only deselected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
}

// The square a check box or radio button takes: the largest that fits, centred.
RECT Square(const RECT& r)
{
    // A 20 x 13 rectangle gives size 13 and a left offset of (20 - 13) / 2 = 3.
    const int size = std::min(r.right - r.left, r.bottom - r.top);
    const int x = r.left + (r.right - r.left - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
    return RECT{x, y, x + size, y + size};
}

BOOL CheckBox(HDC dc, const RECT& rect, UINT state)
{
    RECT box = Square(rect);
    // BF_ADJUST moves `box` to the inside of the two sunken rings, so a 13 x 13 square leaves a 9
    // x 9 interior for the fill and the tick.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &box, GetSysColorBrush((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
    if (state & DFCS_CHECKED) {
        // A tick of three strokes three pixels thick.
        const int colour = (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
        const int w = box.right - box.left, h = box.bottom - box.top;
        const int x0 = box.left + w / 5, y0 = box.top + h / 2 - 1;
        const int knee = w / 4;
        // The short run goes down to the right and the long run climbs from its end. For a 9 x 9
        // interior starting at (2, 2), it begins at (3, 5), turns at (5, 7) and ends at (9, 3),
        // each column three pixels tall.
        for (int i = 0; i <= knee; ++i) Line(dc, x0 + i, y0 + i, 1, 3, colour);
        for (int i = 1; x0 + knee + i < box.right - w / 6; ++i) Line(dc, x0 + knee + i, y0 + knee - i, 1, 3, colour);
    }
    return TRUE;
}

BOOL RadioButton(HDC dc, const RECT& rect, UINT state)
{
    const RECT box = Square(rect);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, shadow);
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush((state & DFCS_INACTIVE) ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    if (state & DFCS_CHECKED) {
        // A 13 pixel circle gets an inset of 4; the minimum of 3 keeps the dot clear of the ring
        // in small ones.
        const int inset = std::max(3, (box.right - box.left) / 3);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, GetSysColorBrush((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        // Without a pen GDI fills one pixel less on the right and bottom, so the + 1 keeps the dot
        // centred.
        Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(shadow);
    return TRUE;
}

BOOL PushButton(HDC dc, RECT& rect, UINT state)
{
    // A checked push button looks the same as one held down.
    const bool down = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
    // The edge is drawn on a copy and without BF_ADJUST, so callers can go on placing their sign
    // in the full button rectangle.
    RECT r = rect;
    DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_MIDDLE | BF_SOFT | (state & DFCS_FLAT ? BF_FLAT : 0));
    return TRUE;
}

}  // namespace

WINBASEAPI BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect) return FALSE;
    RECT r = *rect;
    // An edge is up to two rings, each raised or sunken on its own; EDGE_ETCHED, for instance, is
    // a sunken outer ring around a raised inner one.
    const UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    // BF_MONO takes precedence over BF_FLAT when both are set.
    if (flags & BF_MONO) {
        if (outer) Border(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, flags);
        if (inner) Border(dc, r, COLOR_WINDOW, COLOR_WINDOW, flags);
    } else if (flags & BF_FLAT) {
        if (outer) Border(dc, r, COLOR_3DSHADOW, COLOR_3DSHADOW, flags);
        if (inner) Border(dc, r, COLOR_3DFACE, COLOR_3DFACE, flags);
    } else {
        // Light from the top left: a raised edge is light there and dark at the bottom right.
        if (outer == BDR_RAISEDOUTER)
            Border(dc, r, (flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW, flags);
        else if (outer == BDR_SUNKENOUTER) Border(dc, r, COLOR_3DSHADOW, COLOR_3DHILIGHT, flags);
        if (inner == BDR_RAISEDINNER)
            Border(dc, r, (flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW, flags);
        else if (inner == BDR_SUNKENINNER) Border(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT, flags);
    }
    // `r` is by now what the rings left over, so the fill cannot cover them.
    if (flags & BF_MIDDLE) FillRect(dc, &r, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    if (flags & BF_ADJUST) *rect = r;
    return TRUE;
}

WINBASEAPI BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state)
{
    if (!rect) return FALSE;
    switch (type) {
    case DFC_BUTTON:
        // The push bit is tested first and the check box takes what remains, so the order decides
        // when several button bits are set.
        if (state & DFCS_BUTTONPUSH) return PushButton(dc, *rect, state);
        if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE)) return RadioButton(dc, *rect, state);
        return CheckBox(dc, *rect, state);
    case DFC_SCROLL: {
        RECT r = *rect;
        PushButton(dc, r, state);
        // The arrow moves one pixel down and right with a pressed button, while the button itself
        // stays in place.
        if (state & DFCS_PUSHED) OffsetRect(&r, 1, 1);
        // The direction sits in the low byte; flags such as DFCS_INACTIVE lie above it and would
        // spoil the comparison in Arrow.
        Arrow(dc, r, state & 0xFF, (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        return TRUE;
    }
    case DFC_CAPTION: {
        RECT r = *rect;
        PushButton(dc, r, state);
        // The close box's cross.
        const int size = std::min(r.right - r.left, r.bottom - r.top) / 4;
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Each step fills two-pixel-wide pieces of both diagonals. A 16 x 16 button gives size 4,
        // so the cross covers nine rows, from 4 to 12.
        for (int i = -size; i <= size; ++i) {
            RECT a{cx + i, cy + i, cx + i + 2, cy + i + 1}, b{cx + i, cy - i, cx + i + 2, cy - i + 1};
            FillRect(dc, &a, GetSysColorBrush(COLOR_BTNTEXT));
            FillRect(dc, &b, GetSysColorBrush(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    default: return FALSE;
    }
}
