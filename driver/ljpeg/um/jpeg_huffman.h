// Huffman coding stage of the JPEG encoder: the typical tables of T.81 Annex K.3, their code
// tables derived by the procedure of Annex C, and the coding of quantised blocks (Annex F.1.2)
// into bytes with 0xFF stuffing. Marker segments are left to the marker writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jpeg_frame.h"
#include "jpeg_sink.h"

namespace jpeg {

// One Huffman table as a DHT segment carries it: class and number byte, 16 counts of codes per
// length, the symbols in order of increasing code length.
struct HuffmanSpec {
    const uint8_t* bytes;  // class-and-number byte, counts, symbols
    size_t size;           // 1 + 16 + number of symbols
};

// The four typical tables in the order the DHT segment lists them: DC 0 and AC 0 (luminance,
// Tables K.3 and K.5), DC 1 and AC 1 (chrominance, Tables K.4 and K.6). A grey image uses the
// first two.
extern const HuffmanSpec kStandardHuffmanSpecs[4];

// The code of every symbol of one table; size 0 means the symbol has no code.
struct HuffmanCodes {
    uint16_t code[256];
    uint8_t size[256];
};

class HuffmanEncoder {
public:
    explicit HuffmanEncoder(const FrameLayout& layout);

    // Codes one block of quantised coefficients (natural order) of component `componentIndex`
    // into `sink` and keeps its DC value as the prediction for the next block of that component.
    // The completed bytes of the block go to the sink in one piece; false when they do not fit.
    bool EncodeBlock(int componentIndex, const int16_t* coefficients, ByteSink& sink);

    // Pads the pending bits with 1 bits to a whole byte (T.81 F.1.2.3) and writes it, stuffed.
    // False when the sink is full.
    bool Flush(ByteSink& sink);

private:
    const FrameLayout& layout_;
    int16_t previousDc_[kMaxComponents] = {};
    uint64_t bitBuffer_ = 0;  // pending bits, the oldest most significant
    int bitCount_ = 0;        // pending bits, below 8 between blocks
};

}  // namespace jpeg
