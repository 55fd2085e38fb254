// A surface written as a PNG file (8-bit RGB) with libpng, for tests and the dialog tool to look at.
#include <png.h>

#include <cstdio>
#include <memory>

#include "gdi32/gdi_objects.h"

namespace platform::gdi {

bool WriteSurfacePng(const PixelSurface& surface, const std::string& path, const RECT* area)
{
    RECT part{0, 0, surface.width, surface.height};
    if (area) part = Intersect(part, *area);
    if (IsEmpty(part)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const int width = part.right - part.left, height = part.bottom - part.top;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // libpng reports a write failure by a long jump back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pictures of windows are runs of flat colour: unfiltered rows compress smaller and faster
    // than the filters chosen row by row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    const bool direct = surface.bitCount == 32 && !surface.monochrome;
    for (int y = part.top; y < part.bottom; ++y) {
        if (direct) {
            // 0x00RRGGBB values, read straight from the row.
            const BYTE* source = surface.Row(y) + static_cast<size_t>(part.left) * 4;
            for (int x = 0; x < width; ++x, source += 4) {
                png_byte* pixel = &row[static_cast<size_t>(x) * 3];
                pixel[0] = source[2];
                pixel[1] = source[1];
                pixel[2] = source[0];
            }
        } else {
            for (int x = part.left; x < part.right; ++x) {
                const uint32_t rgb = surface.Get(x, y);
                png_byte* pixel = &row[static_cast<size_t>(x - part.left) * 3];
                pixel[0] = static_cast<png_byte>(rgb >> 16);
                pixel[1] = static_cast<png_byte>(rgb >> 8);
                pixel[2] = static_cast<png_byte>(rgb);
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
}

}  // namespace platform::gdi
