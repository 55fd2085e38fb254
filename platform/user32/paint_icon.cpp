// Icons and cursors: made from a mask and a picture, drawn (mask with AND, picture with XOR),
// described and destroyed; and the system icons and cursors, drawn once in the system colours.
#include <cmath>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

using namespace platform::gdi;

namespace platform::gdi {

// Keeps icons and cursors as one kind of GDI object, holding a mask bitmap, a picture bitmap, a
// hot spot and a flag telling the two apart. CreateIconIndirect copies the caller's bitmaps into
// an Icon and AddIcon turns it into a handle; the other calls look the handle up again through
// FindIcon. SystemIcon draws its pictures on first request, passes them through that same creation
// path and caches the handles, marking them shared so that DestroyIcon leaves them alone. The
// public calls that touch the object table hold GdiLock, and SystemIcon holds it while calling
// CreateIconIndirect, so the lock must allow nested use by one thread.
HICON AddIcon(Icon icon)
{
    Object object;
    object.type = kObjectIcon;
    object.value = std::move(icon);
    return reinterpret_cast<HICON>(AddObject(std::move(object)));
}

}  // namespace platform::gdi

namespace {

Icon* FindIcon(HICON icon) { return FindAs<Icon>(reinterpret_cast<HGDIOBJ>(icon)); }

// Puts a new Bitmap object behind a new handle, so deleting that handle does not take the icon's
// own bitmap with it.
HBITMAP AddBitmapCopy(const std::shared_ptr<Bitmap>& bitmap)
{
    Object object;
    object.type = OBJ_BITMAP;
    object.value = std::make_shared<Bitmap>(*bitmap);
    return reinterpret_cast<HBITMAP>(AddObject(std::move(object)));
}

// A 32 x 32 system icon: a coloured disc or triangle with a white sign, drawn through GDI.
enum class Sign { Application, Hand, Question, Exclamation, Asterisk, Arrow };

// Draws the same outline twice, first black on the white mask and then coloured on the black
// picture, and builds the icon from the pair. The result is an ordinary, unshared icon; SystemIcon
// marks it afterwards.
HICON DrawSystemIcon(Sign sign, bool cursor)
{
    const int size = 32;
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    HBITMAP color = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    // White mask pixels keep the background under AND; the shape then cuts a black hole for the
    // picture.
    PatBlt(dc, 0, 0, size, size, WHITENESS);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT triangle[3] = {{16, 2}, {30, 29}, {1, 29}};
    const POINT arrow[7] = {{1, 1}, {1, 22}, {7, 16}, {11, 25}, {14, 24}, {10, 15}, {17, 15}};
    // One function serves both passes, so the mask and the picture cover the same pixels. A
    // mismatch would leave black fringes or XOR colour into the background.
    auto shape = [&](HDC target) {
        switch (sign) {
        case Sign::Application: Rectangle(target, 2, 4, 30, 28); break;
        case Sign::Exclamation: Polygon(target, triangle, 3); break;
        case Sign::Arrow: Polygon(target, arrow, 7); break;
        default: Ellipse(target, 2, 2, 30, 30); break;
        }
    };
    shape(dc);
    // The picture: the shape's colour where the mask is black, black elsewhere (XOR leaves the
    // background).
    SelectObject(dc, color);
    PatBlt(dc, 0, 0, size, size, BLACKNESS);
    COLORREF fill = RGB(255, 255, 255);
    switch (sign) {
    case Sign::Hand: fill = RGB(220, 40, 40); break;
    case Sign::Question:
    case Sign::Asterisk: fill = RGB(30, 100, 220); break;
    case Sign::Exclamation: fill = RGB(250, 200, 20); break;
    default: break;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    SelectObject(dc, brush);
    shape(dc);
    const char16_t* mark = sign == Sign::Hand          ? u"X"
                           : sign == Sign::Question    ? u"?"
                           : sign == Sign::Exclamation ? u"!"
                           : sign == Sign::Asterisk    ? u"i"
                                                       : nullptr;
    if (mark) {
        HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, sign == Sign::Exclamation ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        // The sign sits lower in the triangle, at 9 instead of 5, where the shape is wide enough
        // for it. With TA_CENTER, x = 16 is the middle of the picture.
        TextOutW(dc, 16, sign == Sign::Exclamation ? 9 : 5, mark, 1);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    SelectObject(dc, old);
    DeleteObject(brush);
    // The zero hot spot counts only for a cursor; for an icon CreateIconIndirect replaces it with
    // the centre, (16, 16).
    ICONINFO info{cursor ? FALSE : TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    // The icon has its own copies by now, so both source bitmaps can go.
    DeleteObject(mask);
    DeleteObject(color);
    DeleteDC(dc);
    DeleteDC(screen);
    return icon;
}

}  // namespace

namespace platform::gdi {

// The icon or cursor the system offers for an IDI_ or IDC_ value; null for another.
HICON SystemIcon(uintptr_t id, bool cursor)
{
    // The key needs the flag as well as the number, since 32512 gives the application picture as
    // an icon but the arrow as a cursor. The map is never freed, so the handles last as long as
    // the process.
    static std::map<std::pair<uintptr_t, bool>, HICON>* made = new std::map<std::pair<uintptr_t, bool>, HICON>;
    GdiGuard guard(GdiLock());
    auto found = made->find({id, cursor});
    if (found != made->end()) return found->second;
    Sign sign;
    if (cursor) {
        // Each accepted cursor number gets the same arrow, though under its own handle.
        if (id != 32512 && id != 32513 && id != 32514 && id != 32649) return nullptr;
        sign = Sign::Arrow;
    } else {
        switch (id) {
        case 32512: sign = Sign::Application; break;
        case 32513: sign = Sign::Hand; break;
        case 32514: sign = Sign::Question; break;
        case 32515: sign = Sign::Exclamation; break;
        case 32516: sign = Sign::Asterisk; break;
        default: return nullptr;
        }
    }
    HICON icon = DrawSystemIcon(sign, cursor);
    // Must be set before the handle is given out; otherwise a caller's DestroyIcon would remove an
    // object the cache still returns.
    if (Icon* drawn = FindIcon(icon)) drawn->shared = true;
    (*made)[{id, cursor}] = icon;
    return icon;
}

}  // namespace platform::gdi

WINBASEAPI HICON CreateIconIndirect(ICONINFO* info)
{
    GdiGuard guard(GdiLock());
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Bitmap>* mask = FindBitmap(info->hbmMask);
    std::shared_ptr<Bitmap>* color = info->hbmColor ? FindBitmap(info->hbmColor) : nullptr;
    // A colour handle that was given but not found is an error; only a null one selects the
    // monochrome layout below.
    if (!mask || (info->hbmColor && !color)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Icon icon;
    icon.isIcon = info->fIcon != FALSE;
    icon.hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    const Bitmap& m = **mask;
    if (color) {
        // The mask and the picture may differ in size; DrawIconEx stretches each from its own
        // dimensions.
        icon.mask = std::make_shared<Bitmap>(m);
        icon.color = std::make_shared<Bitmap>(**color);
    } else {
        // A monochrome icon: the mask's upper half is the AND mask, the lower half the picture.
        const int height = m.height / 2;
        // A 32 x 64 bitmap becomes a 32 x 32 icon: row 0 of the mask comes from row 0 and row 0 of
        // the picture from row 32. With an odd height the last row is not used.
        icon.mask = std::make_shared<Bitmap>(m.width, height, 1, true, m.colours);
        icon.mask->monochrome = true;
        icon.color = std::make_shared<Bitmap>(m.width, height, 32, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < m.width; ++x) {
                icon.mask->Set(x, y, m.Get(x, y));
                icon.color->Set(x, y, m.Get(x, y + height));
            }
    }
    // An icon's hot spot is its centre, whatever the caller passed; a cursor keeps the given
    // point.
    if (icon.isIcon) icon.hotspot = POINT{icon.mask->width / 2, icon.mask->height / 2};
    return AddIcon(std::move(icon));
}

// Reports the stored form, so an icon made from one double-height mask comes back as a separate
// mask and picture. Each successful call makes two new bitmaps, which the caller has to delete.
WINBASEAPI BOOL GetIconInfo(HICON handle, ICONINFO* info)
{
    GdiGuard guard(GdiLock());
    Icon* icon = FindIcon(handle);
    if (!icon || !info) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller owns the copies it is given.
    *info = ICONINFO{icon->isIcon ? TRUE : FALSE, static_cast<DWORD>(icon->hotspot.x),
                     static_cast<DWORD>(icon->hotspot.y), AddBitmapCopy(icon->mask), AddBitmapCopy(icon->color)};
    return TRUE;
}

WINBASEAPI BOOL DestroyIcon(HICON handle)
{
    GdiGuard guard(GdiLock());
    if (!FindIcon(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A shared icon reports success but stays alive, so callers need not know where a handle came
    // from.
    if (FindIcon(handle)->shared) return TRUE;
    RemoveObject(reinterpret_cast<HGDIOBJ>(handle));
    return TRUE;
}

WINBASEAPI BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

WINBASEAPI BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT step, HBRUSH flickerFree,
                           UINT flags)
{
    GdiGuard guard(GdiLock());
    Icon* icon = FindIcon(handle);
    if (!icon || !FindDc(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (flickerFree) {
        LogNotImplemented("DrawIconEx with a flicker-free brush");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    // Zero and negative sizes count as not given: the result is then 32 with DI_DEFAULTSIZE, or
    // else the mask's own size.
    const int w = width > 0 ? width : (flags & DI_DEFAULTSIZE) ? 32 : icon->mask->width;
    const int h = height > 0 ? height : (flags & DI_DEFAULTSIZE) ? 32 : icon->mask->height;
    // The copy shares ownership of both bitmaps, so the drawing does not rely on `icon` after
    // further objects are created.
    const Icon copy = *icon;
    HDC source = CreateCompatibleDC(dc);
    Object* sourceObject = FindObject(reinterpret_cast<HGDIOBJ>(source));
    Dc& sourceDc = std::get<Dc>(sourceObject->value);
    // The bitmaps have no handles of their own, so they are put straight into the source context
    // in place of its surface, which is kept here and put back before DeleteDC.
    const std::shared_ptr<Bitmap> held = sourceDc.surface;
    BOOL done = TRUE;
    // The mask with AND, then the picture with XOR; alone when only one is asked for. The mask's
    // bits stay black and white whatever colours the target context has for text.
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
    // Over a background of 0x336699, a white mask pixel keeps 0x336699 and a black picture pixel
    // leaves it so. A black mask pixel gives 0, and XOR then yields the picture's exact colour.
    // This is why the mask has to come first.
    if (flags & DI_MASK) {
        sourceDc.surface = copy.mask;
        done &= StretchBlt(dc, x, y, w, h, source, 0, 0, copy.mask->width, copy.mask->height,
                           (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
    }
    if (flags & DI_IMAGE) {
        sourceDc.surface = copy.color;
        done &= StretchBlt(dc, x, y, w, h, source, 0, 0, copy.color->width, copy.color->height,
                           (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    }
    sourceDc.surface = held;
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    DeleteDC(source);
    return done;
}

// Zero sizes with DI_DEFAULTSIZE make this 32 x 32 for an icon of any size.
WINBASEAPI BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
