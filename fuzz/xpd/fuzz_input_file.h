// Hands a fuzz input to the readers: as an open data file over the input's bytes in memory, or
// (for readers that take only a path) as a file in a sandbox of its own, made once, in which
// every input is written to C:\input.xpd before the reader opens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "xpd.h"

namespace fuzz_xpd {

// Writes the input and returns the Windows path of the file.
const char16_t* WriteInput(const uint8_t* data, size_t size);

// A data file whose whole content is the input, held in memory as the reader holds a file it
// could load whole; closed with Xpd_Close. No file is touched.
XpdFile* OpenInMemory(const uint8_t* data, size_t size);

}  // namespace fuzz_xpd
