// Image lists: numbered images of one size. The list keeps the icons it is given and draws them
// through the drawing library's icon drawing.
#include <algorithm>
#include <map>
#include <memory>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/kernel32.h"

namespace platform::ui {
namespace {

// Keeps a registry of image lists, each a vector of icon handles with one drawing size. Every call
// but creation takes a handle that is matched against the registry, and an unknown one makes the
// call fail or count zero. Images come in singly as icons or are cut from a bitmap strip, and
// drawing passes the stored icon to DrawIconEx at the list's size. An index is a position in the
// vector, so removing an image renumbers those after it.
struct ImageList {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    std::vector<HICON> images;
};

std::map<HIMAGELIST, std::unique_ptr<ImageList>>& Lists()
{
    // Made on first use and never deleted, so the pointer the reset callback holds stays valid; a
    // reset empties the map and ends all handles.
    static auto* lists = [] {
        auto* made = new std::map<HIMAGELIST, std::unique_ptr<ImageList>>;
        OnSandboxReset([made] { made->clear(); });
        return made;
    }();
    return *lists;
}

ImageList* Find(HIMAGELIST list)
{
    // The handle is compared as a key, not followed, so an unknown value gives null instead of a
    // stray read.
    auto it = Lists().find(list);
    return it == Lists().end() ? nullptr : it->second.get();
}

}  // namespace
}  // namespace platform::ui

using platform::ui::Find;

WINBASEAPI HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int)
{
    if (cx <= 0 || cy <= 0 || initial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_unique<platform::ui::ImageList>();
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    // The object's address is the handle; it must be taken before the move below empties the
    // pointer.
    auto handle = reinterpret_cast<HIMAGELIST>(list.get());
    platform::ui::Lists().emplace(handle, std::move(list));
    return handle;
}

WINBASEAPI BOOL ImageList_Destroy(HIMAGELIST list) { return platform::ui::Lists().erase(list) ? TRUE : FALSE; }

WINBASEAPI int ImageList_GetImageCount(HIMAGELIST list)
{
    platform::ui::ImageList* l = Find(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

WINBASEAPI BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    platform::ui::ImageList* l = Find(list);
    // On failure the outputs stay untouched, so callers that read them regardless must set them
    // first.
    if (!l || !cx || !cy) return FALSE;
    *cx = l->cx;
    *cy = l->cy;
    return TRUE;
}

WINBASEAPI int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
    platform::ui::ImageList* l = Find(list);
    // With three images, -1 appends and answers 3, 0 to 2 replace, and 3 is refused.
    if (!l || !icon || index < -1 || index >= static_cast<int>(l->images.size())) return -1;
    if (index == -1) {
        l->images.push_back(icon);
        return static_cast<int>(l->images.size()) - 1;
    }
    l->images[static_cast<size_t>(index)] = icon;
    return index;
}

WINBASEAPI BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    platform::ui::ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    return DrawIconEx(dc, x, y, l->images[static_cast<size_t>(index)], l->cx, l->cy, 0, nullptr, DI_NORMAL);
}

// Only the part of the image within cx by cy from its top left shows (0 or less: the image's own
// size), as the image list of Windows cuts rather than scales.
WINBASEAPI BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int cx, int cy, COLORREF, COLORREF,
                                 UINT)
{
    platform::ui::ImageList* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    // In a 16 by 16 list, cx 8 and cy 0 show 8 by 16; cx 40 is held to 16.
    const int width = cx > 0 ? std::min(cx, l->cx) : l->cx;
    const int height = cy > 0 ? std::min(cy, l->cy) : l->cy;
    const int saved = SaveDC(dc);
    if (!saved) return FALSE;
    // The clip does the cutting: DrawIconEx still gets the full size, since passing the smaller
    // one would scale the icon.
    IntersectClipRect(dc, x, y, x + width, y + height);
    const BOOL drawn = DrawIconEx(dc, x, y, l->images[static_cast<size_t>(index)], l->cx, l->cy, 0, nullptr, DI_NORMAL);
    RestoreDC(dc, saved);
    return drawn;
}

WINBASEAPI BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    platform::ui::ImageList* l = Find(list);
    if (!l || index < -1 || index >= static_cast<int>(l->images.size())) return FALSE;
    if (index == -1) l->images.clear();
    else l->images.erase(l->images.begin() + index);
    return TRUE;
}

// The bitmap holds as many images as its width has image widths, side by side; each becomes an
// icon of the list with its piece of the mask (none: drawn whole). Answers the first new index.
WINBASEAPI int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    platform::ui::ImageList* l = Find(list);
    BITMAP info{};
    if (!l || !image || GetObjectW(image, sizeof info, &info) == 0 || info.bmWidth < l->cx || info.bmHeight < l->cy)
        return -1;
    HDC source = CreateCompatibleDC(nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    const int first = static_cast<int>(l->images.size());
    // A strip 50 wide with images 16 wide gives pieces at 0, 16 and 32; the last 2 pixels are left
    // out.
    for (int x = 0; x + l->cx <= info.bmWidth; x += l->cx) {
        HBITMAP colour = CreateBitmap(l->cx, l->cy, 1, 32, nullptr);
        HBITMAP bits = CreateBitmap(l->cx, l->cy, 1, 1, nullptr);
        HGDIOBJ oldSource = SelectObject(source, image);
        HGDIOBJ oldTarget = SelectObject(target, colour);
        BitBlt(target, 0, 0, l->cx, l->cy, source, x, 0, SRCCOPY);
        SelectObject(target, bits);
        if (mask) {
            SelectObject(source, mask);
            BitBlt(target, 0, 0, l->cx, l->cy, source, x, 0, SRCCOPY);
        } else {
            // Zero mask bits mean opaque, so the whole piece shows.
            PatBlt(target, 0, 0, l->cx, l->cy, BLACKNESS);
        }
        // Both pieces must be out of the DC before the icon is made from them and they are
        // deleted.
        SelectObject(target, oldTarget);
        SelectObject(source, oldSource);
        ICONINFO made{TRUE, 0, 0, bits, colour};
        HICON icon = CreateIconIndirect(&made);
        // The icon has its own copies of the bitmaps.
        DeleteObject(colour);
        DeleteObject(bits);
        // Pieces already added stay, and the answer is still the first new index; only a failure
        // on the first piece gives -1.
        if (!icon) break;
        l->images.push_back(icon);
    }
    DeleteDC(target);
    DeleteDC(source);
    return static_cast<int>(l->images.size()) > first ? first : -1;
}
