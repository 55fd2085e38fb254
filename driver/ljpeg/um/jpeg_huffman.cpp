// Huffman coding stage of the JPEG encoder: the typical tables of T.81 Annex K.3 and the block
// coder of Annex F.1.2.
#include "jpeg_huffman.h"

#include <bit>
#include <cstring>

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

// Each symbol's code and length in one word, (code << 8) | length, so that coding a symbol takes
// one load: DC and AC of table 0, then of table 1.
struct PackedCodes {
    uint32_t entry[256];
};
constexpr PackedCodes Pack(const HuffmanCodes& codes)
{
    PackedCodes packed{};
    for (int symbol = 0; symbol < 256; ++symbol)
        packed.entry[symbol] = (uint32_t{codes.code[symbol]} << 8) | codes.size[symbol];
    return packed;
}
constexpr PackedCodes kPacked[4] = {Pack(kDerived[0].codes), Pack(kDerived[1].codes), Pack(kDerived[2].codes),
                                    Pack(kDerived[3].codes)};

// The code table of DC (`ac` false) or AC table `tableNumber`.
constexpr const PackedCodes& Codes(int tableNumber, bool ac) { return kPacked[tableNumber * 2 + (ac ? 1 : 0)]; }

constexpr uint8_t kEndOfBlock = 0x00;
constexpr uint8_t kSixteenZeros = 0xF0;

// Category of a value (T.81 F.1.2.1.1): the bits of its magnitude. The value bits that follow the
// code are the low `category` bits of the value, or of value - 1 when negative (one's complement):
// value + (value >> 31) is value - 1 for a negative value and the value itself otherwise.
inline int Category(int value) { return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value)); }
inline uint32_t ValueBits(int value, int category)
{
    return static_cast<uint32_t>(value + (value >> 31)) & ((uint32_t{1} << category) - 1);
}

// The category and value bits of each of 64 values. The magnitude's bits smeared downwards give
// the mask 2^category - 1 of its value bits; the category is the exponent of the magnitude as a
// float (exact below 2^24), 0 for 0. Written without branches or bit scans so that it vectorises.
void PrepareValues(const int16_t* values, uint16_t* valueBits, uint16_t* categories)
{
    for (int k = 0; k < kBlockSize; ++k) {
        const int32_t value = values[k];
        const int32_t magnitude = value < 0 ? -value : value;
        int32_t mask = magnitude | (magnitude >> 1);
        mask |= mask >> 2;
        mask |= mask >> 4;
        mask |= mask >> 8;
        valueBits[k] = static_cast<uint16_t>((value + (value >> 31)) & mask);
        const int32_t exponent =
            static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(magnitude)) >> 23) - 126;
        categories[k] = static_cast<uint16_t>(exponent < 0 ? 0 : exponent);
    }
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

// Eight bytes, the most significant first, in one store.
inline void StoreBigEndian(uint8_t* at, uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(at, &word, sizeof word);
}

}  // namespace

const HuffmanSpec kStandardHuffmanSpecs[4] = {
    {kDcLuminance, sizeof(kDcLuminance)},
    {kAcLuminance, sizeof(kAcLuminance)},
    {kDcChrominance, sizeof(kDcChrominance)},
    {kAcChrominance, sizeof(kAcChrominance)},
};

HuffmanEncoder::HuffmanEncoder(const FrameLayout& layout) : layout_(layout) {}

// The bits of the block gather in a 64-bit word from its top down and leave it eight bytes at a
// time, in one store unless one of them is 0xFF and needs its stuffed 0x00 (T.81 F.1.2.3). The
// bytes go straight into the sink's buffer when it has room for the largest block, otherwise into
// a scratch array appended whole. The coder's state lives in locals, which byte stores cannot
// alias, so that it stays in registers.
bool HuffmanEncoder::EncodeBlock(int componentIndex, const int16_t* coefficients, ByteSink& sink)
{
    const int tableNumber = layout_.components[componentIndex].tableNumber;
    const uint32_t* const dcCodes = Codes(tableNumber, false).entry;
    const uint32_t* const acCodes = Codes(tableNumber, true).entry;
    uint8_t scratch[kMaxBlockBytes];
    uint8_t* const direct = sink.Room(kMaxBlockBytes);
    uint8_t* const start = direct != nullptr ? direct : scratch;
    uint8_t* out = start;
    // The pending bits at the top of `word`, `free` bits below them.
    uint64_t word = bitCount_ == 0 ? 0 : bitBuffer_ << (64 - bitCount_);
    int free = 64 - bitCount_;

    auto emitByte = [&out](uint8_t byte) {
        *out++ = byte;
        if (byte == 0xFF) *out++ = 0x00;
    };
    // A full word leaves whole; a 0xFF byte in it (a zero byte of its complement, found by the
    // borrow trick) sends it byte by byte.
    auto emitWord = [&](uint64_t full) {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
        if (((~full - kOnes) & full & kHigh) == 0) {
            StoreBigEndian(out, full);
            out += 8;
            return;
        }
        for (int shift = 56; shift >= 0; shift -= 8) emitByte(static_cast<uint8_t>(full >> shift));
    };
    // `size` is at most 27 (a 16-bit code and 11 value bits). The word fills about once in ten
    // symbols: then its top takes the first bits of `value` and the rest start the next word.
    auto put = [&](uint32_t value, int size) {
        if (size <= free) {
            free -= size;
            word |= uint64_t{value} << free;
            return;
        }
        const int spill = size - free;
        emitWord(word | (uint64_t{value} >> spill));
        free = 64 - spill;
        word = uint64_t{value} << free;
    };
    auto putSymbol = [&](const uint32_t* codes, int symbol, uint32_t valueBits, int category) {
        const uint32_t entry = codes[symbol];
        put(((entry >> 8) << category) | valueBits, static_cast<int>(entry & 0xFF) + category);
    };

    // DC: the difference to the previous block of the component (T.81 F.1.2.1).
    const int difference = coefficients[0] - previousDc_[componentIndex];
    previousDc_[componentIndex] = coefficients[0];
    const int dcCategory = Category(difference);
    putSymbol(dcCodes, dcCategory, ValueBits(difference, dcCategory), dcCategory);

    // AC in zigzag order (T.81 F.1.2.2): each non-zero value is coded with the run of zeros before
    // it; runs above 15 first send 16 zeros at a time. A mask of the non-zero positions lets the
    // loop jump from one value to the next; the categories and value bits of all 64 positions
    // are worked out beforehand in one loop the compiler vectorises.
    alignas(16) int16_t zigzag[kBlockSize];
    for (int k = 0; k < kBlockSize; ++k) zigzag[k] = coefficients[kZigzag[k]];
    alignas(16) uint16_t valueBits[kBlockSize];
    alignas(16) uint16_t categories[kBlockSize];
    PrepareValues(zigzag, valueBits, categories);
    const uint64_t nonZero = NonZeroPositions(zigzag) & ~uint64_t{1};  // AC positions only
    int last = 0;
    for (uint64_t remaining = nonZero; remaining != 0; remaining &= remaining - 1) {
        const int position = std::countr_zero(remaining);
        int run = position - last - 1;
        for (; run > 15; run -= 16) putSymbol(acCodes, kSixteenZeros, 0, 0);
        const int category = categories[position];
        putSymbol(acCodes, run * 16 + category, valueBits[position], category);
        last = position;
    }
    if (last != kBlockSize - 1) putSymbol(acCodes, kEndOfBlock, 0, 0);

    // Every whole byte leaves, so that fewer than 8 bits are pending between blocks.
    int pending = 64 - free;
    for (; pending >= 8; pending -= 8) {
        emitByte(static_cast<uint8_t>(word >> 56));
        word <<= 8;
    }
    bitBuffer_ = pending == 0 ? 0 : word >> (64 - pending);
    bitCount_ = pending;
    const size_t length = static_cast<size_t>(out - start);
    if (direct != nullptr) {
        sink.Commit(length);
        return true;
    }
    return sink.Append(scratch, length);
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
