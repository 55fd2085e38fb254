// The fuzz targets' input file in memory.
#include "fuzz_input_file.h"

#include <cstdlib>
#include <cstring>

namespace fuzz_xpd {

XpdFile* OpenInMemory(const uint8_t* data, size_t size)
{
    // The size is cast to a 32-bit DWORD below, which would cut a larger one short.
    if (size > 0xFFFFFFFFu) return nullptr;
    auto* file = static_cast<XpdFile*>(std::calloc(1, sizeof(XpdFile)));
    // An empty input still gets one byte: malloc(0) may return null, which the check below would
    // take as out of memory.
    auto* buffer = static_cast<BYTE*>(std::malloc(size ? size : 1));
    if (!file || !buffer) std::abort();
    if (size) std::memcpy(buffer, data, size);
    file->buffer = buffer;
    file->size = static_cast<DWORD>(size);
    file->sizeKnown = 1;
    file->pathIsWide = 1;
    // The sizeof counts the closing zero, so the path is copied terminated.
    std::memcpy(file->path.wide, u"C:\\input.xpd", sizeof(u"C:\\input.xpd"));
    return file;
}

}  // namespace fuzz_xpd
