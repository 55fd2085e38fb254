// Bitmaps: the pixel formats (1 to 32 bits), device-dependent bitmaps (monochrome or 32-bit),
// DIB sections, and moving DIB rows in and out. Transfers between contexts are in blit.cpp.
#include <algorithm>
#include <cstring>
#include <limits>

#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace platform::gdi {

namespace {

int StrideOf(int width, int bitCount)
{
    return static_cast<int>(((static_cast<int64_t>(width) * bitCount + 31) / 32) * 4);
}

}  // namespace

Bitmap::Bitmap(int width, int height, int bitCount, bool topDown, std::vector<RGBQUAD> colours)
    : width(width), height(height), bitCount(bitCount), topDown(topDown), stride(StrideOf(width, bitCount)),
      colours(std::move(colours))
{
    rows.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    if (bitCount <= 8 && this->colours.empty()) {
        // A missing colour table is a grey ramp; 1 bit is black and white.
        const int count = 1 << bitCount;
        for (int i = 0; i < count; ++i) {
            const BYTE level = static_cast<BYTE>(i * 255 / (count - 1));
            this->colours.push_back({level, level, level, 0});
        }
    }
}

uint32_t Bitmap::Get(int x, int y) const
{
    const BYTE* row = Row(y);
    auto fromTable = [&](unsigned index) -> uint32_t {
        if (index >= colours.size()) return 0;
        const RGBQUAD& c = colours[index];
        return (uint32_t{c.rgbRed} << 16) | (uint32_t{c.rgbGreen} << 8) | c.rgbBlue;
    };
    switch (bitCount) {
    case 1: return fromTable((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return fromTable((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return fromTable(row[x]);
    case 16: {
        const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        const unsigned r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
        return (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24: return (uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v & 0xFFFFFF;
    }
    }
}

BYTE Bitmap::NearestIndex(uint32_t rgb) const
{
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < colours.size(); ++i) {
        const int dr = r - colours[i].rgbRed, dg = g - colours[i].rgbGreen, db = b - colours[i].rgbBlue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) break;
        }
    }
    return static_cast<BYTE>(best);
}

void Bitmap::Set(int x, int y, uint32_t rgb)
{
    BYTE* row = Row(y);
    switch (bitCount) {
    case 1: {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        if (NearestIndex(rgb)) row[x >> 3] |= bit;
        else row[x >> 3] &= static_cast<BYTE>(~bit);
        break;
    }
    case 4: {
        const BYTE index = NearestIndex(rgb);
        BYTE& cell = row[x >> 1];
        cell = (x & 1) ? static_cast<BYTE>((cell & 0xF0) | index) : static_cast<BYTE>((cell & 0x0F) | (index << 4));
        break;
    }
    case 8: row[x] = NearestIndex(rgb); break;
    case 16: {
        const unsigned v = (((rgb >> 19) & 0x1F) << 10) | (((rgb >> 11) & 0x1F) << 5) | ((rgb >> 3) & 0x1F);
        row[2 * x] = static_cast<BYTE>(v);
        row[2 * x + 1] = static_cast<BYTE>(v >> 8);
        break;
    }
    case 24:
        row[3 * x] = static_cast<BYTE>(rgb);
        row[3 * x + 1] = static_cast<BYTE>(rgb >> 8);
        row[3 * x + 2] = static_cast<BYTE>(rgb >> 16);
        break;
    default: {
        const uint32_t v = rgb & 0xFFFFFF;
        std::memcpy(row + 4 * x, &v, 4);
        break;
    }
    }
}

std::shared_ptr<PixelSurface> MakePixelSurface(int width, int height, COLORREF fill)
{
    auto surface = std::make_shared<Bitmap>(std::max(width, 1), std::max(height, 1), 32, true);
    // 32-bit rows have no padding: the pixels are one run of 0x00RRGGBB values.
    const uint32_t rgb = RgbOf(fill) & 0xFFFFFF;
    if (rgb != 0) {
        BYTE* pixels = surface->rows.data();
        const size_t count = surface->rows.size() / 4;
        for (size_t i = 0; i < count; ++i) std::memcpy(pixels + 4 * i, &rgb, 4);
    }
    return surface;
}

void ResizePixelSurface(PixelSurface& surface, int width, int height, COLORREF fill)
{
    Bitmap resized(std::max(width, 1), std::max(height, 1), 32, true);
    const uint32_t rgb = RgbOf(fill) & 0xFFFFFF;
    const int kept = std::min(surface.width, resized.width);
    for (int y = 0; y < resized.height; ++y) {
        BYTE* row = resized.Row(y);
        int x = 0;
        if (y < surface.height)
            for (; x < kept; ++x) {
                const uint32_t v = surface.Get(x, y);
                std::memcpy(row + 4 * x, &v, 4);
            }
        for (; x < resized.width; ++x) std::memcpy(row + 4 * x, &rgb, 4);
    }
    resized.log = std::move(surface.log);
    surface = std::move(resized);
}

int SurfaceWidth(const PixelSurface& surface) { return surface.width; }
int SurfaceHeight(const PixelSurface& surface) { return surface.height; }

COLORREF SurfacePixel(const PixelSurface& surface, int x, int y)
{
    if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return 0;
    return surface.Get(x, y);
}

std::vector<uint32_t> SurfacePixels(const PixelSurface& surface)
{
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(surface.width) * surface.height);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) pixels.push_back(surface.Get(x, y));
    return pixels;
}

// The largest bitmap made: 32 bits of 16384 x 16384 (1 GiB) is beyond any dialog or preview.
constexpr int64_t kMaxBitmapBytes = 256LL * 1024 * 1024;

bool BitmapSizeAllowed(int64_t width, int64_t height, int bitCount)
{
    if (width <= 0 || height <= 0) return false;
    const int64_t stride = ((width * bitCount + 31) / 32) * 4;
    return stride * height <= kMaxBitmapBytes;
}

// Checks a DIB header and gives its colour table (for 1 to 8 bits); false for a header this
// platform does not read (compressed, planes other than 1, odd bit counts, sizes out of range).
bool ReadDibHeader(const BITMAPINFO* info, UINT usage, std::vector<RGBQUAD>& colours)
{
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biCompression != BI_RGB || h.biPlanes != 1) return false;
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (!BitmapSizeAllowed(h.biWidth, height, bits)) return false;
    colours.clear();
    if (bits <= 8) {
        const DWORD maximum = 1u << bits;
        const DWORD count = h.biClrUsed == 0 || h.biClrUsed > maximum ? maximum : h.biClrUsed;
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
        colours.assign(table, table + count);
    }
    return true;
}

std::shared_ptr<Bitmap> BitmapFromDib(const BITMAPINFO* info, const void* bits, UINT usage)
{
    std::vector<RGBQUAD> colours;
    if (!ReadDibHeader(info, usage, colours)) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    auto bitmap = std::make_shared<Bitmap>(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount,
                                           h.biHeight < 0, std::move(colours));
    if (bits) std::memcpy(bitmap->rows.data(), bits, bitmap->rows.size());
    return bitmap;
}

}  // namespace platform::gdi

using namespace platform::gdi;

namespace {

HBITMAP AddBitmap(std::shared_ptr<Bitmap> bitmap)
{
    Object object;
    object.type = OBJ_BITMAP;
    object.value = std::move(bitmap);
    return reinterpret_cast<HBITMAP>(AddObject(std::move(object)));
}

std::shared_ptr<Bitmap> MakeDeviceBitmap(int width, int height, bool monochrome)
{
    if (monochrome) {
        auto bitmap =
            std::make_shared<Bitmap>(width, height, 1, true, std::vector<RGBQUAD>{{0, 0, 0, 0}, {255, 255, 255, 0}});
        bitmap->monochrome = true;
        return bitmap;
    }
    return std::make_shared<Bitmap>(width, height, 32, true);
}

}  // namespace

WINBASEAPI HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    if (planes != 1 || (bitCount != 1 && bitCount != 32) ||
        !BitmapSizeAllowed(width, height, static_cast<int>(bitCount))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = MakeDeviceBitmap(width, height, bitCount == 1);
    if (bits) {
        // Device-dependent rows come padded to 2 bytes.
        const size_t sourceStride = ((static_cast<size_t>(width) * bitCount + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap->Row(y), static_cast<const BYTE*>(bits) + sourceStride * y, sourceStride);
    }
    return AddBitmap(std::move(bitmap));
}

WINBASEAPI HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    GdiGuard guard(GdiLock());
    Dc* context = FindDc(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!BitmapSizeAllowed(width, height, 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Compatible with what the context holds: a fresh memory context's monochrome bitmap gives a
    // monochrome one.
    const bool monochrome = context->kind == DcKind::Memory && context->surface && context->surface->monochrome;
    auto bitmap = MakeDeviceBitmap(width, height, monochrome);
    if (!monochrome) std::fill(bitmap->rows.begin(), bitmap->rows.end(), BYTE{0});
    return AddBitmap(std::move(bitmap));
}

WINBASEAPI HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                    DWORD offset)
{
    if (bits) *bits = nullptr;
    if (section) {
        LogNotImplemented("CreateDIBSection over a file mapping");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return nullptr;
    }
    std::shared_ptr<Bitmap> bitmap = BitmapFromDib(info, nullptr, usage);
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (bits) *bits = bitmap->rows.data();
    return AddBitmap(std::move(bitmap));
}

WINBASEAPI HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                  const BITMAPINFO* info, UINT usage)
{
    if (!header || header->biWidth <= 0 || header->biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    if (!BitmapSizeAllowed(header->biWidth, height, 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = MakeDeviceBitmap(header->biWidth, height, false);
    if (init & CBM_INIT) {
        std::shared_ptr<Bitmap> source = BitmapFromDib(info, bits, usage);
        if (!source || !bits) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        for (int y = 0; y < height && y < source->height; ++y)
            for (int x = 0; x < bitmap->width && x < source->width; ++x) bitmap->Set(x, y, source->Get(x, y));
    }
    return AddBitmap(std::move(bitmap));
}

WINBASEAPI int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    GdiGuard guard(GdiLock());
    std::shared_ptr<Bitmap>* found = FindBitmap(handle);
    if (!found || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Bitmap& source = **found;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount == 0) {
        // Only the description is asked for.
        h.biWidth = source.width;
        h.biHeight = source.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(source.bitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(source.rows.size());
        return source.height;
    }
    std::vector<RGBQUAD> colours;
    if (h.biBitCount <= 8) {
        colours = source.bitCount == h.biBitCount ? source.colours : Bitmap(1, 1, h.biBitCount, false).colours;
        std::memcpy(reinterpret_cast<BYTE*>(info) + h.biSize, colours.data(), colours.size() * sizeof(RGBQUAD));
    }
    const bool topDown = h.biHeight < 0;
    if (h.biWidth != source.width || (topDown ? -h.biHeight : h.biHeight) != source.height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Bitmap target(source.width, source.height, h.biBitCount, topDown, colours);
    if (!bits) return source.height;
    UINT copied = 0;
    // Scan lines count from the bottom in a bottom-up DIB, from the top in a top-down one.
    for (UINT line = start; line < start + lines && line < static_cast<UINT>(source.height); ++line, ++copied) {
        const int y = topDown ? static_cast<int>(line) : source.height - 1 - static_cast<int>(line);
        for (int x = 0; x < source.width; ++x) target.Set(x, y, source.Get(x, y));
        std::memcpy(static_cast<BYTE*>(bits) + static_cast<size_t>(copied) * target.stride, target.Row(y),
                    static_cast<size_t>(target.stride));
    }
    return static_cast<int>(copied);
}

WINBASEAPI BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size)
{
    if (size) *size = SIZE{0, 0};
    return FindBitmap(bitmap) ? TRUE : FALSE;
}
