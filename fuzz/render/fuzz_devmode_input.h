// The application's DEVMODE the DEVMODE targets hand to the driver, shaped from an input: a buffer
// of exactly the size it declares (dmSize + dmDriverExtra, at least up to dmFields), so that
// nothing may be read beyond it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sanitizer/asan_interface.h>

#include "win/devmode.h"

namespace fuzz_render {

// The input's bytes, zero-padded up to the declared size. The DEVMODE lies at the start of an
// arena that stays mapped from input to input (a fresh block of up to 128 KB per input would be
// mapped and faulted in each time); every byte past the declared size is poisoned, so a read
// beyond it is reported as on a block of its own. Valid until the next call.
inline DEVMODEW* ApplicationDevMode(const uint8_t* data, size_t size)
{
    // The declared size, read from the input zero-padded up to dmFields.
    constexpr size_t kHeader = offsetof(DEVMODEW, dmFields);
    BYTE header[kHeader] = {};
    std::memcpy(header, data, std::min(size, kHeader));
    WORD dmSize = 0, dmDriverExtra = 0;
    std::memcpy(&dmSize, header + offsetof(DEVMODEW, dmSize), sizeof dmSize);
    std::memcpy(&dmDriverExtra, header + offsetof(DEVMODEW, dmDriverExtra), sizeof dmDriverExtra);
    const size_t declared = std::max<size_t>(kHeader, static_cast<size_t>(dmSize) + dmDriverExtra);

    alignas(16) static BYTE arena[std::size_t{0xFFFF} * 2];
    ASAN_UNPOISON_MEMORY_REGION(arena, sizeof arena);
    const size_t copied = std::min(size, declared);
    std::memcpy(arena, data, copied);
    std::memset(arena + copied, 0, declared - copied);
    ASAN_POISON_MEMORY_REGION(arena + declared, sizeof arena - declared);
    return reinterpret_cast<DEVMODEW*>(arena);
}

}  // namespace fuzz_render
