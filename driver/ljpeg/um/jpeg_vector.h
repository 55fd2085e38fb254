// The vector paths of the encoder's hot stages, shared by jpeg_sse2.cpp (SSE2, the x86-64
// baseline) and jpeg_avx2.cpp (built for AVX2, called only when the processor has it): the colour
// equations over 16 pixels and the DCT with quantisation of one block (or two). Each gives exactly
// what the portable code gives. Only intrinsics, this header's code and jpeg_dct_words.h (whose
// code is internal to each file) go into those files, so that no inline function of another
// header is built with AVX2 instructions.
#pragma once

#include <cstdint>

#include "jpeg_fdct.h"

namespace jpeg {

void TransformBlockSse2(const uint8_t* block, const QuantTable& table, int16_t* coefficients);
void TransformBlockAvx2(const uint8_t* block, const QuantTable& table, int16_t* coefficients);
// Two blocks at once, each with its own table: what TransformBlockAvx2 gives for each.
void TransformPairAvx2(const uint8_t* first, const QuantTable& firstTable, int16_t* firstCoefficients,
                       const uint8_t* second, const QuantTable& secondTable, int16_t* secondCoefficients);
// Y, Cb and Cr of 16 pixels whose channels are given as 16-bit lanes (ConvertRgb's equations).
void ConvertRunSse2(const int16_t* red, const int16_t* green, const int16_t* blue, uint8_t* y, uint8_t* cb,
                    uint8_t* cr);
void ConvertRunAvx2(const int16_t* red, const int16_t* green, const int16_t* blue, uint8_t* y, uint8_t* cb,
                    uint8_t* cr);
// The same for 16 whole pixels of 3 or 4 bytes straight from the source (exactly 16 x
// `bytesPerPixel` bytes are read), red and blue at the byte indices given, green at 1.
void ConvertPixelsAvx2(const uint8_t* pixels, int bytesPerPixel, int redIndex, int blueIndex, uint8_t* y, uint8_t* cb,
                       uint8_t* cr);

}  // namespace jpeg
