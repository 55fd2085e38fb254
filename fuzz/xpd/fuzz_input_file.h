// Hands a fuzz input to the readers as a file: a sandbox of its own, made once, in which every
// input is written to C:\input.xpd before the reader opens it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_xpd {

// Writes the input and returns the Windows path of the file.
const char16_t* WriteInput(const uint8_t* data, size_t size);

}  // namespace fuzz_xpd
