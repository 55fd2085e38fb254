// Forward DCT and quantisation stage of the JPEG encoder: the quality-scaled quantisation tables
// (T.81 Annex K.1) and the transform of one 8 x 8 block of samples into quantised coefficients.
// Entropy coding is left to the Huffman stage.
#pragma once

#include <cstdint>

#include "jpeg_frame.h"

namespace jpeg {

// The zigzag order of T.81 Figure A.6: kZigzag[k] is the natural (row-major) index of the
// coefficient sent k-th.
extern const uint8_t kZigzag[kBlockSize];

// One quantisation table scaled for a quality.
struct QuantTable {
    uint8_t values[kBlockSize];        // 1..255, natural order: what the DQT segment carries
    uint16_t divisors[kBlockSize];     // values x 8: the DCT's outputs are 8 times the coefficients
    uint32_t reciprocals[kBlockSize];  // ceil(2^32 / divisor), for division by multiplication
};

class DctQuantizer {
public:
    // Scales the luminance (Table K.1) and chrominance (Table K.2) tables for `quality`, 1 to 100.
    explicit DctQuantizer(int quality);

    const QuantTable& Table(int tableNumber) const { return tables_[tableNumber]; }

    // Transforms the 64 samples of `block` (row-major) and quantises them with table
    // `tableNumber` (0 or 1) into `coefficients`, natural order.
    void TransformBlock(const uint8_t* block, int tableNumber, int16_t* coefficients) const
    {
        transform_(block, tables_[tableNumber], coefficients);
    }

    // Two blocks, as two calls of TransformBlock give them; the AVX2 path transforms both at once.
    void TransformPair(const uint8_t* first, int firstTable, int16_t* firstCoefficients, const uint8_t* second,
                       int secondTable, int16_t* secondCoefficients) const
    {
        if (pair_ != nullptr) {
            pair_(first, tables_[firstTable], firstCoefficients, second, tables_[secondTable], secondCoefficients);
            return;
        }
        transform_(first, tables_[firstTable], firstCoefficients);
        transform_(second, tables_[secondTable], secondCoefficients);
    }

private:
    using Transform = void (*)(const uint8_t* block, const QuantTable& table, int16_t* coefficients);
    using PairTransform = void (*)(const uint8_t* first, const QuantTable& firstTable, int16_t* firstCoefficients,
                                   const uint8_t* second, const QuantTable& secondTable, int16_t* secondCoefficients);
    QuantTable tables_[2];
    Transform transform_;           // the code path's, chosen when the quantizer is made
    PairTransform pair_ = nullptr;  // the code path's for two blocks, where it has one
};

// The portable transform and quantisation of one block: the reference of the vector paths.
void TransformBlockPortable(const uint8_t* block, const QuantTable& table, int16_t* coefficients);

// The accurate integer DCT alone: 8 times the coefficients of T.81's DCT definition (A.3.3),
// natural order, for samples already level-shifted by the transform itself.
void ForwardDct(const uint8_t* block, int32_t* output);

}  // namespace jpeg
