// Hands a fuzz input to the readers as an open data file over the input's bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xpd.h"

namespace fuzz_xpd {

// A data file whose whole content is the input, held in memory as the reader holds a file it
// could load whole; closed with Xpd_Close. No file is touched.
XpdFile* OpenInMemory(const uint8_t* data, size_t size);

}  // namespace fuzz_xpd
