// Which code the encoder's hot stages run: the portable C++ (the reference, and the fallback on
// any processor), SSE2 or AVX2 vectors through compiler intrinsics. The choice is made at run
// time from the processor's features; every path writes the same stream bit for bit.
#pragma once

#include <cstdint>

namespace jpeg {

enum class CodePath : uint8_t { Portable, Sse2, Avx2 };

// The fastest path this processor runs.
CodePath BestCodePath();
// The path encoders started from now on use: the best one, unless SetCodePath chose another.
CodePath ActiveCodePath();
// Chooses the path of later encoders (tests and benchmarks compare them); a path the processor
// lacks is refused (false) and the choice stays.
bool SetCodePath(CodePath path);
bool CodePathSupported(CodePath path);

}  // namespace jpeg
