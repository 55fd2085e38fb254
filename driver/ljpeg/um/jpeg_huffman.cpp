// Huffman coding stage of the JPEG encoder: the typical tables of T.81 Annex K.3 and the block
// coder of Annex F.1.2.
#include "jpeg_huffman.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jpeg_fdct.h"

namespace jpeg {
namespace {

// Table K.3: DC differences of luminance, categories 0 to 11.
constexpr uint8_t kDcLuminance[1 + 16 + 12] = {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0,  0, 0,
                                               0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Table K.4: DC differences of chrominance.
constexpr uint8_t kDcChrominance[1 + 16 + 12] = {0x01, 0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0,  0, 0,
                                                 0,    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// Table K.5: AC run/size symbols of luminance (run of zeros in the high nibble, category in the
// low; 0x00 end of block, 0xF0 sixteen zeros).
constexpr uint8_t kAcLuminance[1 + 16 + 162] = {
    0x10, 0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,    1,    0x7D, 0x01,
    0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
    0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82,
    0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38,
    0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84,
    0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4,
    0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4,
    0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2, 0xE3,
    0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};

// Table K.6: AC run/size symbols of chrominance.
constexpr uint8_t kAcChrominance[1 + 16 + 162] = {
    0x11, 0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,    2,    0x77, 0x00,
    0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32,
    0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A,
    0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2,
    0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2,
    0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};

// Symbols a table lists: the sum of its 16 counts.
template <size_t N>
constexpr size_t SymbolCount(const uint8_t (&spec)[N])
{
    size_t total = 0;
    for (int length = 1; length <= 16; ++length) total += spec[length];
    return total;
}
static_assert(SymbolCount(kDcLuminance) == 12 && SymbolCount(kDcChrominance) == 12);
static_assert(SymbolCount(kAcLuminance) == 162 && SymbolCount(kAcChrominance) == 162);

// T.81 Annex C (Figures C.1 and C.2): codes are assigned in symbol order, counting up within one
// length and doubling at each longer length. `valid` stays true when every code fits its length
// and the all-ones code of 16 bits stays free, as Annex C requires.
struct DerivedCodes {
    HuffmanCodes codes;
    bool valid;
};
template <size_t N>
constexpr DerivedCodes DeriveCodes(const uint8_t (&spec)[N])
{
    DerivedCodes result{};
    result.valid = true;
    uint32_t code = 0;
    size_t symbol = 17;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < spec[length]; ++i) {
            result.codes.code[spec[symbol]] = static_cast<uint16_t>(code);
            result.codes.size[spec[symbol]] = static_cast<uint8_t>(length);
            ++symbol;
            ++code;
        }
        if (code > (uint32_t{1} << length) - (length == 16 ? 1 : 0)) result.valid = false;
        code <<= 1;
    }
    return result;
}

constexpr DerivedCodes kDerived[4] = {DeriveCodes(kDcLuminance), DeriveCodes(kAcLuminance), DeriveCodes(kDcChrominance),
                                      DeriveCodes(kAcChrominance)};
static_assert(kDerived[0].valid && kDerived[1].valid && kDerived[2].valid && kDerived[3].valid);

// The code table of DC (`ac` false) or AC table `tableNumber`.
constexpr const HuffmanCodes& Codes(int tableNumber, bool ac) { return kDerived[tableNumber * 2 + (ac ? 1 : 0)].codes; }

constexpr uint8_t kEndOfBlock = 0x00;
constexpr uint8_t kSixteenZeros = 0xF0;

// Category of a value (T.81 F.1.2.1.1): the bits of its magnitude. The value bits that follow the
// code are the low `category` bits of the value, or of value - 1 when negative (one's complement).
inline int Category(int value) { return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value)); }
inline uint32_t ValueBits(int value, int category)
{
    return static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((uint32_t{1} << category) - 1);
}

// Bit k set when zigzag[k] is not zero. With SSE2 (every x86-64), 16 values at a time: compare
// with zero, pack the 16-bit answers to bytes and collect their sign bits.
uint64_t NonZeroPositions(const int16_t* zigzag)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t zeros = 0;
    for (int group = 0; group < 4; ++group) {
        const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(zigzag + group * 16));
        const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(zigzag + group * 16 + 8));
        const __m128i packed = _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero));
        zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(packed))) << (group * 16);
    }
    return ~zeros;
#else
    uint64_t nonZero = 0;
    for (int k = 0; k < kBlockSize; ++k) nonZero |= static_cast<uint64_t>(zigzag[k] != 0) << k;
    return nonZero;
#endif
}

// Worst case of one block: an 11-bit DC category with a 16-bit code, 63 AC values of a 16-bit
// code and 10 bits, plus 7 pending bits: (7 + 27 + 63 x 26) bits < 210 bytes, each stuffed.
constexpr size_t kMaxBlockBytes = 2 * 210;

// Collects the bits of one block, most significant first, and its completed bytes with a 0x00
// after every 0xFF so that no marker appears in the coded data (T.81 F.1.2.3). Bits gather in a
// 64-bit word and leave it 32 at a time; at the end of the block every whole byte leaves, so that
// fewer than 8 bits are pending between blocks.
class BlockBits {
public:
    BlockBits(uint64_t bits, int count) : bits_(bits), count_(count) {}

    // `size` is at most 27 (a 16-bit code and 11 value bits) and fewer than 32 bits are pending,
    // so the word never holds more than 58 bits.
    void Put(uint32_t bits, int size)
    {
        bits_ = (bits_ << size) | bits;
        count_ += size;
        if (count_ >= 32) EmitWord();
    }
    void PutSymbol(const HuffmanCodes& codes, int symbol, uint32_t valueBits, int category)
    {
        Put((uint32_t{codes.code[symbol]} << category) | valueBits, codes.size[symbol] + category);
    }
    // Emits every whole pending byte.
    void EmitBytes()
    {
        while (count_ >= 8) {
            count_ -= 8;
            EmitByte(static_cast<uint8_t>(bits_ >> count_));
        }
    }

    uint64_t PendingBits() const { return bits_ & ((uint64_t{1} << count_) - 1); }
    int PendingCount() const { return count_; }
    const uint8_t* Bytes() const { return bytes_; }
    size_t Length() const { return length_; }

private:
    void EmitByte(uint8_t byte)
    {
        bytes_[length_++] = byte;
        if (byte == 0xFF) bytes_[length_++] = 0x00;
    }
    // The oldest 32 pending bits: four bytes at once unless one of them is 0xFF (a zero byte of
    // the complement, found by the carry trick) and needs stuffing.
    void EmitWord()
    {
        count_ -= 32;
        const uint32_t word = static_cast<uint32_t>(bits_ >> count_);
        const uint32_t complement = ~word;
        if (((complement - 0x01010101u) & ~complement & 0x80808080u) != 0) {
            for (int shift = 24; shift >= 0; shift -= 8) EmitByte(static_cast<uint8_t>(word >> shift));
            return;
        }
        bytes_[length_] = static_cast<uint8_t>(word >> 24);
        bytes_[length_ + 1] = static_cast<uint8_t>(word >> 16);
        bytes_[length_ + 2] = static_cast<uint8_t>(word >> 8);
        bytes_[length_ + 3] = static_cast<uint8_t>(word);
        length_ += 4;
    }

    uint64_t bits_;
    int count_;
    size_t length_ = 0;
    uint8_t bytes_[kMaxBlockBytes];
};

}  // namespace

const HuffmanSpec kStandardHuffmanSpecs[4] = {
    {kDcLuminance, sizeof(kDcLuminance)},
    {kAcLuminance, sizeof(kAcLuminance)},
    {kDcChrominance, sizeof(kDcChrominance)},
    {kAcChrominance, sizeof(kAcChrominance)},
};

HuffmanEncoder::HuffmanEncoder(const FrameLayout& layout) : layout_(layout) {}

bool HuffmanEncoder::EncodeBlock(int componentIndex, const int16_t* coefficients, ByteSink& sink)
{
    const int tableNumber = layout_.components[componentIndex].tableNumber;
    const HuffmanCodes& dcCodes = Codes(tableNumber, false);
    const HuffmanCodes& acCodes = Codes(tableNumber, true);
    BlockBits bits(bitBuffer_, bitCount_);

    // DC: the difference to the previous block of the component (T.81 F.1.2.1).
    const int difference = coefficients[0] - previousDc_[componentIndex];
    previousDc_[componentIndex] = coefficients[0];
    const int dcCategory = Category(difference);
    bits.PutSymbol(dcCodes, dcCategory, ValueBits(difference, dcCategory), dcCategory);

    // AC in zigzag order (T.81 F.1.2.2): each non-zero value is coded with the run of zeros before
    // it; runs above 15 first send 16 zeros at a time. A mask of the non-zero positions lets the
    // loop jump from one value to the next.
    alignas(16) int16_t zigzag[kBlockSize];
    for (int k = 0; k < kBlockSize; ++k) zigzag[k] = coefficients[kZigzag[k]];
    const uint64_t nonZero = NonZeroPositions(zigzag) & ~uint64_t{1};  // AC positions only
    int last = 0;
    for (uint64_t remaining = nonZero; remaining != 0; remaining &= remaining - 1) {
        const int position = std::countr_zero(remaining);
        int run = position - last - 1;
        for (; run > 15; run -= 16) bits.PutSymbol(acCodes, kSixteenZeros, 0, 0);
        const int value = zigzag[position];
        const int category = Category(value);
        bits.PutSymbol(acCodes, run * 16 + category, ValueBits(value, category), category);
        last = position;
    }
    if (last != kBlockSize - 1) bits.PutSymbol(acCodes, kEndOfBlock, 0, 0);
    bits.EmitBytes();

    bitBuffer_ = bits.PendingBits();
    bitCount_ = bits.PendingCount();
    return sink.Append(bits.Bytes(), bits.Length());
}

bool HuffmanEncoder::Flush(ByteSink& sink)
{
    if (bitCount_ == 0) return true;
    const int padding = 8 - bitCount_;
    const uint8_t byte = static_cast<uint8_t>((bitBuffer_ << padding) | ((1u << padding) - 1));
    bitBuffer_ = 0;
    bitCount_ = 0;
    if (!sink.WriteByte(byte)) return false;
    return byte != 0xFF || sink.WriteByte(0x00);
}

}  // namespace jpeg
