// GDI objects made from a module's resources: bitmaps (DIBs without file header), icons and
// cursors (a group directory naming images of several sizes), as LoadBitmapW, LoadImageW,
// LoadIconW and LoadCursorW make them. A null module offers the system icons and cursors.
// Every count and offset read from a resource is checked against the resource's size.
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

using namespace platform::gdi;

namespace {

struct Bytes {
    const BYTE* data = nullptr;
    size_t size = 0;
};

// The bytes of a resource; false (with the finder's error) when it is missing.
bool ResourceBytes(HINSTANCE instance, LPCWSTR name, LPCWSTR type, Bytes& bytes)
{
    HRSRC found = FindResourceW(instance, name, type);
    if (!found) return false;
    const void* data = LockResource(LoadResource(instance, found));
    bytes = Bytes{static_cast<const BYTE*>(data), SizeofResource(instance, found)};
    if (!bytes.data) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// A DIB as stored in a resource: header, colour table, rows. For icons the header's height
// counts the picture and its AND mask (`iconHalves`): the picture is the lower half of the
// height, the mask follows the picture's rows. Null when any part runs past the resource.
struct Dib {
    std::shared_ptr<Bitmap> picture;
    std::shared_ptr<Bitmap> mask;  // icons only
};

bool ReadDib(Bytes bytes, bool iconHalves, Dib& dib)
{
    if (bytes.size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data, sizeof header);
    const DWORD headerSize = header.biSize;
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > bytes.size) return false;
    LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (iconHalves) {
        if (header.biHeight <= 0 || height % 2 != 0) return false;
        height /= 2;
    }
    const int bits = header.biBitCount;
    if (!BitmapSizeAllowed(header.biWidth, height, bits > 0 ? bits : 32)) return false;
    size_t colours = 0;
    if (bits <= 8) colours = header.biClrUsed == 0 || header.biClrUsed > (1u << bits) ? (1u << bits) : header.biClrUsed;
    else if (header.biClrUsed <= 256) colours = header.biClrUsed;  // an optional table, skipped
    else return false;
    const size_t tableEnd = headerSize + colours * sizeof(RGBQUAD);
    const size_t stride = ((static_cast<size_t>(header.biWidth) * bits + 31) / 32) * 4;
    const size_t rowsEnd = tableEnd + stride * static_cast<size_t>(height);
    const size_t maskStride = ((static_cast<size_t>(header.biWidth) + 31) / 32) * 4;
    const size_t maskEnd = rowsEnd + (iconHalves ? maskStride * static_cast<size_t>(height) : 0);
    if (tableEnd > bytes.size || rowsEnd > bytes.size || maskEnd > bytes.size) return false;

    // The header and table copied to an aligned block, as the DIB readers take them.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (bits <= 8 ? colours : 0) * sizeof(RGBQUAD));
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biHeight = iconHalves ? height : header.biHeight;
    header.biClrUsed = bits <= 8 ? static_cast<DWORD>(colours) : 0;
    std::memcpy(info.data(), &header, sizeof header);
    if (bits <= 8) std::memcpy(info.data() + sizeof header, bytes.data + headerSize, colours * sizeof(RGBQUAD));
    dib.picture =
        BitmapFromDib(reinterpret_cast<const BITMAPINFO*>(info.data()), bytes.data + tableEnd, DIB_RGB_COLORS);
    if (!dib.picture) return false;
    if (iconHalves) {
        dib.mask = std::make_shared<Bitmap>(header.biWidth, height, 1, false,
                                            std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
        dib.mask->monochrome = true;
        std::memcpy(dib.mask->rows.data(), bytes.data + rowsEnd, dib.mask->rows.size());
    }
    return true;
}

// A device bitmap of the DIB: monochrome for one bit per pixel, else 32 bits.
std::shared_ptr<Bitmap> DeviceCopy(const Bitmap& dib, bool monochrome, int width, int height)
{
    const int w = width > 0 ? width : dib.width, h = height > 0 ? height : dib.height;
    std::shared_ptr<Bitmap> copy;
    if (monochrome) {
        copy = std::make_shared<Bitmap>(w, h, 1, true, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
        copy->monochrome = true;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) copy->Set(x, y, dib.Get(x * dib.width / w, y * dib.height / h));
        return copy;
    }
    // 32-bit top-down rows take each pixel's 0x00RRGGBB value as it is; the source column of
    // each target column is worked out once.
    copy = std::make_shared<Bitmap>(w, h, 32, true);
    std::vector<int> columns(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = x * dib.width / w;
    // A palette picture's colours as pixel values, indexes past its table black (as Get reads them).
    uint32_t palette[256] = {};
    const bool indexed = dib.bitCount == 1 || dib.bitCount == 4 || dib.bitCount == 8;
    if (indexed)
        for (size_t i = 0; i < dib.colours.size() && i < 256; ++i)
            palette[i] = (uint32_t{dib.colours[i].rgbRed} << 16) | (uint32_t{dib.colours[i].rgbGreen} << 8) |
                         dib.colours[i].rgbBlue;
    for (int y = 0; y < h; ++y) {
        BYTE* row = copy->Row(y);
        const int sy = y * dib.height / h;
        const BYTE* from = dib.Row(sy);
        for (int x = 0; x < w; ++x) {
            const int sx = columns[static_cast<size_t>(x)];
            uint32_t v;
            switch (dib.bitCount) {
            case 1: v = palette[(from[sx >> 3] >> (7 - (sx & 7))) & 1]; break;
            case 4: v = palette[(from[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF]; break;
            case 8: v = palette[from[sx]]; break;
            case 24: v = (uint32_t{from[3 * sx + 2]} << 16) | (uint32_t{from[3 * sx + 1]} << 8) | from[3 * sx]; break;
            default: v = dib.Get(sx, sy); break;
            }
            std::memcpy(row + 4 * x, &v, 4);
        }
    }
    return copy;
}

HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap)
{
    Object object;
    object.type = OBJ_BITMAP;
    object.value = std::move(bitmap);
    return reinterpret_cast<HBITMAP>(AddObject(std::move(object)));
}

HBITMAP LoadBitmapResource(HINSTANCE instance, LPCWSTR name, int width, int height, UINT flags)
{
    Bytes bytes;
    if (!ResourceBytes(instance, name, RT_BITMAP, bytes)) return nullptr;
    Dib dib;
    GdiGuard guard(GdiLock());
    if (!ReadDib(bytes, false, dib)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int resourceId = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : 0;
    // A DIB section keeps the resource's own format.
    if ((flags & LR_CREATEDIBSECTION) && width <= 0 && height <= 0 && !(flags & LR_MONOCHROME)) {
        dib.picture->resourceId = resourceId;
        return AddBitmap(dib.picture);
    }
    const bool monochrome = (flags & LR_MONOCHROME) || dib.picture->bitCount == 1;
    std::shared_ptr<Bitmap> copy = DeviceCopy(*dib.picture, monochrome, width, height);
    if (!copy) return nullptr;
    copy->resourceId = resourceId;
    return AddBitmap(std::move(copy));
}

// The entry of an icon or cursor group nearest the size asked for (32 x 32 when none is), more
// colours first among equals. Returns the image's resource id, 0 when the group is malformed.
WORD ChooseImage(Bytes group, bool cursor, int width, int height)
{
    if (group.size < 6) return 0;
    const WORD count = ReadWord(group.data + 4);
    if (group.size < 6 + static_cast<size_t>(count) * 14) return 0;
    const int wantWidth = width > 0 ? width : 32, wantHeight = height > 0 ? height : 32;
    WORD best = 0;
    long bestScore = 0;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group.data + 6 + i * 14;
        int w, h;
        if (cursor) {
            w = ReadWord(entry);
            h = ReadWord(entry + 2) / 2;
        } else {
            w = entry[0] ? entry[0] : 256;
            h = entry[1] ? entry[1] : 256;
        }
        const int bitCount = ReadWord(entry + 6);
        const long score = (std::abs(w - wantWidth) + std::abs(h - wantHeight)) * 100L - bitCount;
        if (best == 0 || score < bestScore) {
            best = ReadWord(entry + 12);
            bestScore = score;
        }
    }
    return best;
}

HICON LoadIconResource(HINSTANCE instance, LPCWSTR name, bool cursor, int width, int height)
{
    Bytes group;
    if (!ResourceBytes(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON, group)) return nullptr;
    const WORD id = ChooseImage(group, cursor, width, height);
    Bytes image;
    if (id == 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!ResourceBytes(instance, MAKEINTRESOURCEW(id), cursor ? RT_CURSOR : RT_ICON, image)) return nullptr;
    POINT hotspot{0, 0};
    if (cursor) {
        if (image.size < 4) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        hotspot = POINT{ReadWord(image.data), ReadWord(image.data + 2)};
        image.data += 4;
        image.size -= 4;
    }
    GdiGuard guard(GdiLock());
    Dib dib;
    if (!ReadDib(image, true, dib)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    Icon icon;
    icon.isIcon = !cursor;
    icon.hotspot = cursor ? hotspot : POINT{dib.picture->width / 2, dib.picture->height / 2};
    icon.mask = DeviceCopy(*dib.mask, true, width, height);
    icon.color = DeviceCopy(*dib.picture, false, width, height);
    return AddIcon(std::move(icon));
}

// Icons and cursors loaded as shared: one handle per module, name and kind, never destroyed.
HICON SharedIcon(HINSTANCE instance, LPCWSTR name, bool cursor, int width, int height)
{
    static std::map<std::tuple<HINSTANCE, uintptr_t, bool, int, int>, HICON>* shared =
        new std::map<std::tuple<HINSTANCE, uintptr_t, bool, int, int>, HICON>;
    const auto key = std::make_tuple(instance, reinterpret_cast<uintptr_t>(name), cursor, width, height);
    {
        GdiGuard guard(GdiLock());
        auto found = shared->find(key);
        if (found != shared->end()) return found->second;
    }
    HICON icon = LoadIconResource(instance, name, cursor, width, height);
    if (!icon) return nullptr;
    GdiGuard guard(GdiLock());
    if (Icon* made = FindAs<Icon>(reinterpret_cast<HGDIOBJ>(icon))) made->shared = true;
    (*shared)[key] = icon;
    return icon;
}

bool NamedOnlyByNumber(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) return true;
    LogNotImplemented("resources named by text");
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

}  // namespace

WINBASEAPI HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    if (!NamedOnlyByNumber(name)) return nullptr;
    return LoadBitmapResource(instance, name, 0, 0, 0);
}

WINBASEAPI HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!NamedOnlyByNumber(name)) return nullptr;
    if (!instance) {
        if (HICON icon = SystemIcon(reinterpret_cast<uintptr_t>(name), false)) return icon;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return SharedIcon(instance, name, false, 0, 0);
}

WINBASEAPI HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!NamedOnlyByNumber(name)) return nullptr;
    if (!instance) {
        if (HICON cursor = SystemIcon(reinterpret_cast<uintptr_t>(name), true)) return cursor;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return SharedIcon(instance, name, true, 0, 0);
}

WINBASEAPI HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (flags & LR_LOADFROMFILE) {
        LogNotImplemented("LoadImageW from a file");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (!NamedOnlyByNumber(name)) return nullptr;
    if ((flags & LR_DEFAULTSIZE) && type != IMAGE_BITMAP) {
        if (width == 0) width = 32;
        if (height == 0) height = 32;
    }
    switch (type) {
    case IMAGE_BITMAP: return LoadBitmapResource(instance, name, width, height, flags);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
        const bool cursor = type == IMAGE_CURSOR;
        if (!instance) return SystemIcon(reinterpret_cast<uintptr_t>(name), cursor);
        if (flags & LR_SHARED) return SharedIcon(instance, name, cursor, width, height);
        return LoadIconResource(instance, name, cursor, width, height);
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}
