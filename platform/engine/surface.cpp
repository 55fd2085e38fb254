// Surfaces: engine bitmaps with bits of their own (or of the caller), device surfaces that a
// driver draws itself, their association with a device and its hooks, locking, and erasing.
#include <algorithm>
#include <atomic>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "engine/engine_objects.h"
#include "win/kernel32.h"

namespace platform::engine {
namespace {

// Engine bitmaps larger than this are refused as out of memory rather than attempted.
constexpr uint64_t kMaxBitmapBytes = uint64_t{1} << 30;

// Hands out values from one counter shared by all surfaces, atomic so that threads do not draw the
// same one. Zero is skipped when the counter wraps around.
ULONG NextUniq()
{
    static std::atomic<ULONG> next{1};
    ULONG value = next++;
    return value ? value : next++;
}

HSURF AddSurface(std::unique_ptr<Surface> surface)
{
    // The pointer is kept because ownership moves into the object table on the next line, while
    // the handle can only be written into the SURFOBJ once the table has issued it.
    // SurfaceFromObject relies on that stored handle.
    Surface* raw = surface.get();
    auto handle = reinterpret_cast<HSURF>(AddObject(std::move(surface)));
    raw->so.hsurf = handle;
    return handle;
}

// Writes one pixel value of the surface's format at (x, y).
void PutPixel(SURFOBJ& so, LONG x, LONG y, ULONG color)
{
    // The row step is signed: in a bottom-up bitmap it is negative and pvScan0 points at the last
    // row in memory. The product is formed in pointer width so that it cannot overflow a LONG.
    BYTE* row = static_cast<BYTE*>(so.pvScan0) + static_cast<ptrdiff_t>(y) * so.lDelta;
    switch (so.iBitmapFormat) {
    case BMF_1BPP: {
        // The leftmost pixel is the top bit of its byte. For x = 10 the bit is 0x80 >> 2 = 0x20 in
        // byte 1, and the other seven pixels of that byte are kept.
        BYTE bit = BYTE(0x80 >> (x & 7));
        row[x / 8] = (color & 1) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
        break;
    }
    case BMF_4BPP: {
        BYTE& b = row[x / 2];
        // Even columns use the high half of the byte and odd ones the low half; the neighbour's
        // half is preserved.
        b = (x & 1) ? BYTE((b & 0xF0) | (color & 0x0F)) : BYTE((b & 0x0F) | ((color & 0x0F) << 4));
        break;
    }
    case BMF_8BPP: row[x] = BYTE(color); break;
    case BMF_16BPP:
        row[x * 2] = BYTE(color);
        row[x * 2 + 1] = BYTE(color >> 8);
        break;
    case BMF_24BPP:
        // The low byte of the colour goes first whatever the processor's byte order, so 0xFF8040
        // is stored as 40, 80, FF.
        for (int i = 0; i < 3; ++i) row[x * 3 + i] = BYTE(color >> (8 * i));
        break;
    case BMF_32BPP:
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = BYTE(color >> (8 * i));
        break;
    }
}

}  // namespace

// Neither the coordinates nor the surface are checked here, so callers must clip to the bitmap
// first.
void WritePixel(SURFOBJ& so, LONG x, LONG y, ULONG color) { PutPixel(so, x, y, color); }

// The counterpart of PutPixel, with the same bit and byte order, so a value written and read back
// is the same apart from bits the format cannot hold. Coordinates must lie within the bitmap.
ULONG ReadPixel(const SURFOBJ& so, LONG x, LONG y)
{
    const BYTE* row = static_cast<const BYTE*>(so.pvScan0) + static_cast<ptrdiff_t>(y) * so.lDelta;
    switch (so.iBitmapFormat) {
    case BMF_1BPP: return (row[x / 8] >> (7 - (x & 7))) & 1;
    case BMF_4BPP: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return row[x * 2] | (ULONG(row[x * 2 + 1]) << 8);
    case BMF_24BPP: return row[x * 3] | (ULONG(row[x * 3 + 1]) << 8) | (ULONG(row[x * 3 + 2]) << 16);
    case BMF_32BPP:
        return row[x * 4] | (ULONG(row[x * 4 + 1]) << 8) | (ULONG(row[x * 4 + 2]) << 16) |
               (ULONG(row[x * 4 + 3]) << 24);
    default: return 0;
    }
}

// Gives the bytes a row needs without padding. Zero means an unknown format or a width that is not
// positive, and the creation functions use it as their validity test.
ULONG FormatRowBytes(ULONG format, LONG width)
{
    if (width <= 0) return 0;
    uint64_t w = static_cast<uint64_t>(width);
    switch (format) {
    // Partial bytes are rounded up: 10 pixels at one bit each need (10 + 7) / 8 = 2 bytes.
    case BMF_1BPP: return static_cast<ULONG>((w + 7) / 8);
    case BMF_4BPP: return static_cast<ULONG>((w + 1) / 2);
    case BMF_8BPP: return static_cast<ULONG>(w);
    case BMF_16BPP: return static_cast<ULONG>(w * 2);
    case BMF_24BPP: return static_cast<ULONG>(w * 3);
    case BMF_32BPP: return static_cast<ULONG>(w * 4);
    default: return 0;
    }
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step through one byte shuffle of 16 bytes; returns the pixels done. A step over
// 3-byte pixels stores four bytes beyond its pixels (the next pixel's, unchanged), which the next
// step or the caller's loop writes again; a step runs only where those bytes lie within the rows.
__attribute__((target("ssse3"))) int SwapRedAndBlueBlocks(const uint8_t* from, uint8_t* to, int columns,
                                                          int bytesPerPixel)
{
    int x = 0;
    if (bytesPerPixel == 3) {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
        // A step works on 4 pixels but loads and stores 16 bytes, more than the 15 that 5 pixels
        // occupy. Six pixels, or 18 bytes, must therefore remain.
        for (; x + 6 <= columns; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * size_t(x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * size_t(x)), _mm_shuffle_epi8(pixels, order));
        }
    } else {
        // A shuffle index with its top bit set gives a zero byte: the fourth byte of each pixel.
        const __m128i order = _mm_setr_epi8(2, 1, 0, -128, 6, 5, 4, -128, 10, 9, 8, -128, 14, 13, 12, -128);
        // Four pixels of 4 bytes fill the 16 bytes exactly, so no spare pixels are needed here.
        for (; x + 4 <= columns; x += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * size_t(x)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 4 * size_t(x)), _mm_shuffle_epi8(pixels, order));
        }
    }
    return x;
}

bool HasByteShuffle()
{
    // The processor is asked once and the answer kept. The block routine is built with SSSE3
    // instructions and must not run where this is false.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

// Lets the block routine do as many pixels as it can and finishes the rest one by one. Without it
// x stays 0 and the loop does the whole row, with the same result.
void SwapRedAndBlue(const uint8_t* from, uint8_t* to, int columns, int bytesPerPixel)
{
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HasByteShuffle()) x = SwapRedAndBlueBlocks(from, to, columns, bytesPerPixel);
#endif
    const size_t step = static_cast<size_t>(bytesPerPixel);
    from += step * static_cast<size_t>(x);
    to += step * static_cast<size_t>(x);
    for (; x < columns; ++x, from += step, to += step) {
        // The source and target rows must be separate: to[0] is written before from[0] is read, so
        // converting in place would lose the red or blue value.
        to[0] = from[2], to[1] = from[1], to[2] = from[0];
        // The fourth byte is cleared rather than copied, matching the zero the shuffle produces.
        if (step == 4) to[3] = 0;
    }
}

Surface* SurfaceFromObject(const SURFOBJ* so)
{
    if (!so) return nullptr;
    Surface* surface = FindSurface(so->hsurf);
    // The address is compared as well as the handle, so a copy of a SURFOBJ that carries a valid
    // handle is not taken for the surface itself.
    return surface && &surface->so == so ? surface : nullptr;
}

}  // namespace platform::engine

using namespace platform::engine;

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits)
{
    // This smallest row length is also the basis for the default stride: 10 pixels at 24 bits need
    // 30 bytes, padded to 32.
    ULONG minimum = FormatRowBytes(iFormat, sizl.cx);
    // The row length is the caller's when given; else rows are padded to 32 bits.
    uint64_t stride =
        lWidth != 0 ? static_cast<uint64_t>(lWidth < 0 ? -int64_t{lWidth} : lWidth) : (uint64_t{minimum} + 3) / 4 * 4;
    // A negative row length was taken by its magnitude above. One too short for the pixels is
    // refused, because rows would overlap.
    if (minimum == 0 || sizl.cy <= 0 || stride < minimum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uint64_t bytes = stride * static_cast<uint64_t>(sizl.cy);
    // The limit applies to the caller's bits too. It also guarantees that the size and the stride
    // fit the 32-bit fields they are stored in below.
    if (bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    SURFOBJ& so = surface->so;
    if (pvBits) {
        // The caller's memory is used directly and ownBits stays empty, so the caller must keep it
        // alive as long as the surface is used.
        so.pvBits = pvBits;
    } else {
        // Cleared unless the caller fills every byte itself.
        surface->ownBits.reset((fl & BMF_NOZEROINIT) ? new (std::nothrow) BYTE[bytes]
                                                     : new (std::nothrow) BYTE[bytes]());
        if (!surface->ownBits) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        so.pvBits = surface->ownBits.get();
    }
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(bytes);
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.iUniq = NextUniq();
    BYTE* base = static_cast<BYTE*>(so.pvBits);
    if (fl & BMF_TOPDOWN) {
        so.pvScan0 = base;
        so.lDelta = static_cast<LONG>(stride);
        so.fjBitmap = BMF_TOPDOWN_BITS;
    } else {
        // Row 0 is the last one in memory and the step is negative. With 3 rows of 32 bytes,
        // pvScan0 is base + 64 and row 2 lies at base.
        so.pvScan0 = base + stride * static_cast<uint64_t>(sizl.cy - 1);
        so.lDelta = -static_cast<LONG>(stride);
    }
    return reinterpret_cast<HBITMAP>(AddSurface(std::move(surface)));
}

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat)
{
    // The width of 1 only serves to ask whether the format is known; no bits are allocated for a
    // device surface.
    if (sizl.cx <= 0 || sizl.cy <= 0 || FormatRowBytes(iFormatCompat, 1) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    surface->so.dhsurf = dhsurf;
    surface->so.sizlBitmap = sizl;
    surface->so.iBitmapFormat = iFormatCompat;
    surface->so.iType = STYPE_DEVICE;
    surface->so.iUniq = NextUniq();
    return AddSurface(std::move(surface));
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks)
{
    Surface* surface = FindSurface(hsurf);
    Device* device = FindDevice(hdev);
    // Both handles are resolved before anything is stored, so a failed call leaves the surface as
    // it was.
    if (!surface || !device) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    surface->so.hdev = hdev;
    surface->so.dhpdev = device->dhpdev;
    surface->hooks = flHooks;
    return TRUE;
}

BOOL EngMarkBandingSurface(HSURF hsurf)
{
    Surface* surface = FindSurface(hsurf);
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    surface->banding = true;
    return TRUE;
}

SURFOBJ* EngLockSurface(HSURF hsurf)
{
    Surface* surface = FindSurface(hsurf);
    if (!surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Locks are counted, and each needs its own unlock. The pointer returned refers to the
    // surface's own SURFOBJ, not to a copy, and must not be used after the surface is deleted.
    ++surface->locks;
    return &surface->so;
}

void EngUnlockSurface(SURFOBJ* pso)
{
    // A null or unknown object is ignored, and the count does not drop below zero on a surplus
    // unlock.
    if (Surface* surface = SurfaceFromObject(pso); surface && surface->locks > 0) --surface->locks;
}

BOOL EngDeleteSurface(HSURF hsurf)
{
    if (!FindSurface(hsurf)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RemoveObject(reinterpret_cast<uintptr_t>(hsurf));
    return TRUE;
}

BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor)
{
    Surface* surface = SurfaceFromObject(pso);
    if (!surface || !prcl) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pso->iType != STYPE_BITMAP) {
        // Erasing a device surface means drawing through the driver; the engine cannot do that yet.
        LogNotImplemented("EngEraseSurface on a device surface");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    // The rectangle is cut to the bitmap because PutPixel does not check. One that is reversed or
    // wholly outside paints nothing, and the call still succeeds.
    LONG left = std::max<LONG>(prcl->left, 0), top = std::max<LONG>(prcl->top, 0);
    LONG right = std::min(prcl->right, pso->sizlBitmap.cx), bottom = std::min(prcl->bottom, pso->sizlBitmap.cy);
    for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x) PutPixel(*pso, x, y, iColor);
    // A fresh value marks the pixels as changed for holders of cached copies.
    pso->iUniq = NextUniq();
    return TRUE;
}
