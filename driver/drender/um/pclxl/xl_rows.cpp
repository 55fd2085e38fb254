// PackBits and DeltaRow row encoders, scanning rows a vector (SSE2) or a machine word at a time
// for runs and differences; the vector path takes a row 64 bytes at a time as masks of equal
// neighbours or of changed bytes, whose bits give the chunks. Processors with AVX-512 byte
// compression also build the count and command bytes in vectors and compress them together with
// the data into place. Both write into the caller's buffer and stop with
// kXlRowDoesNotFit before passing its capacity, so the caller can send the row another way.
#include "xl_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// x86-64 processors with byte compression (AVX-512 VBMI2) take DeltaRow's commands and data
// together, 64 bytes at a time; the choice is made at run time, so the library runs on any x86-64.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define XL_ROWS_BYTE_COMPRESS 1
#define XL_ROWS_BYTE_COMPRESS_TARGET                                                                                   \
    __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,lzcnt")))
#endif

namespace {

// Longest run either format describes with one count or command.
constexpr size_t kMaxPackBitsRun = 128;
constexpr size_t kMaxDeltaRun = 8;
// Offsets up to 30 fit the command byte; 31 announces extension bytes.
constexpr size_t kOffsetInCommand = 31;

// Output into a buffer that may be too small: stores what fits and counts the rest.
class CheckedOutput {
public:
    CheckedOutput(BYTE* out, size_t capacity, size_t used = 0) : out_(out), capacity_(capacity), used_(used) {}
    void Put(BYTE b)
    {
        if (used_ < capacity_) out_[used_] = b;
        ++used_;
    }
    // As many bytes as fit are written; the count goes on, so that Full() tells of the rest.
    void Put(const BYTE* bytes, size_t count)
    {
        if (used_ < capacity_) std::memcpy(out_ + used_, bytes, std::min(count, capacity_ - used_));
        used_ += count;
    }
    size_t Result() const { return used_ <= capacity_ ? used_ : kXlRowDoesNotFit; }
    bool Full() const { return used_ > capacity_; }

private:
    BYTE* out_;
    size_t capacity_;
    size_t used_ = 0;
};

// Output into a buffer of at least the encoder's bound, which nothing can pass: no checks.
class DirectOutput {
public:
    explicit DirectOutput(BYTE* out, size_t used = 0) : out_(out), used_(used) {}
    void Put(BYTE b) { out_[used_++] = b; }
    void Put(const BYTE* bytes, size_t count)
    {
        if (count == 8) std::memcpy(out_ + used_, bytes, 8);  // a whole DeltaRow run: one move
        else std::memcpy(out_ + used_, bytes, count);
        used_ += count;
    }
    size_t Result() const { return used_; }
    static constexpr bool Full() { return false; }

private:
    BYTE* out_;
    size_t used_ = 0;
};

// ---- Scanning a word or a vector at a time ----
// Each scan answers the same index as a loop over single bytes would; only the stride differs.

uint64_t LoadWord(const BYTE* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Index (0-7) of the lowest-addressed non-zero byte of a non-zero word.
size_t FirstNonZeroByte(uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) return static_cast<size_t>(std::countr_zero(word)) / 8;
    else return static_cast<size_t>(std::countl_zero(word)) / 8;
}

// Bytes from p[0] equal to p[0], at most `limit` (>= 1).
size_t EqualRun(XlScan scan, const BYTE* p, size_t limit)
{
    size_t n = 0;
    const uint64_t value = 0x0101010101010101ull * p[0];
    // A word first: short runs end inside it, and only long ones pay for the vectors.
    if (n + 8 <= limit) {
        if (const uint64_t differ = LoadWord(p) ^ value) return FirstNonZeroByte(differ);
        n = 8;
    }
#if defined(__SSE2__)
    if (scan == XlScan::Vector) {
        const __m128i vector = _mm_set1_epi8(static_cast<char>(p[0]));
        for (; n + 16 <= limit; n += 16) {
            const unsigned equal = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n)), vector)));
            if (equal != 0xFFFF) return n + static_cast<size_t>(std::countr_zero(~equal));
        }
    }
#endif
    for (; n + 8 <= limit; n += 8)
        if (const uint64_t differ = LoadWord(p + n) ^ value) return n + FirstNonZeroByte(differ);
    while (n < limit && p[n] == p[0]) ++n;
    return n;
}

// Length of a literal from p[0]: the first k >= 1 with p[k] equal to p[k - 1], at most `limit`.
size_t LiteralRun(XlScan scan, const BYTE* p, size_t limit)
{
    size_t k = 1;
    if constexpr (std::endian::native == std::endian::little) {
        // A word first, as in EqualRun.
        if (k + 8 <= limit) {
            const uint64_t x = LoadWord(p + k) ^ LoadWord(p + k - 1);
            const uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
            if (zero != 0) return k + FirstNonZeroByte(zero);
            k += 8;
        }
    }
#if defined(__SSE2__)
    if (scan == XlScan::Vector) {
        for (; k + 16 <= limit; k += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
            const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before)));
            if (equal != 0) return k + static_cast<size_t>(std::countr_zero(equal));
        }
    }
#endif
    // A zero byte of (here XOR before) marks an equal pair; the classic test for a zero byte.
    for (; k + 8 <= limit; k += 8) {
        const uint64_t x = LoadWord(p + k) ^ LoadWord(p + k - 1);
        const uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (zero != 0) {
            // The lowest flagged byte is exact; flags above it may be false, which is harmless.
            if constexpr (std::endian::native == std::endian::little) return k + FirstNonZeroByte(zero);
            break;
        }
    }
    while (k < limit && p[k] != p[k - 1]) ++k;
    return k;
}

// The first index from `from` below `length` where row and seed differ, else `length`.
size_t FirstDifference(XlScan scan, const BYTE* row, const BYTE* seed, size_t from, size_t length)
{
    size_t i = from;
    // A word first, as in EqualRun: a photograph's rows differ again within a few bytes.
    if (i + 8 <= length) {
        if (const uint64_t differ = LoadWord(row + i) ^ LoadWord(seed + i)) return i + FirstNonZeroByte(differ);
        i += 8;
    }
#if defined(__SSE2__)
    if (scan == XlScan::Vector) {
        for (; i + 16 <= length; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + i));
            const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
            if (equal != 0xFFFF) return i + static_cast<size_t>(std::countr_zero(~equal));
        }
    }
#endif
    for (; i + 8 <= length; i += 8)
        if (const uint64_t differ = LoadWord(row + i) ^ LoadWord(seed + i)) return i + FirstNonZeroByte(differ);
    while (i < length && row[i] == seed[i]) ++i;
    return i;
}

template <typename Output>
void PutDeltaCommand(Output& out, size_t count, size_t offset)
{
    const size_t inCommand = offset < kOffsetInCommand ? offset : kOffsetInCommand;
    out.Put(static_cast<BYTE>(((count - 1) << 5) | inCommand));
    if (offset < kOffsetInCommand) return;
    // The rest of the offset as bytes added up; 255 means another byte follows.
    size_t rest = offset - kOffsetInCommand;
    if (rest >= 255) {
        const size_t full = (rest - 255) / 255 + 1;
        for (size_t i = 0; i < full; ++i) out.Put(0xFF);
        rest -= 255 * full;
    }
    out.Put(static_cast<BYTE>(rest));
}

}  // namespace

// A literal stops before a repeated pair and a repeat may be only two bytes long, so the worst
// row alternates pairs: three bytes out for two in, and two for a last single byte.
size_t Xl_PackBitsBound(size_t length) { return length + (length + 1) / 2 + 1; }

size_t Xl_PackBitsEncode(BYTE* out, size_t capacity, const BYTE* row, size_t length)
{
    return Xl_PackBitsEncodeWith(Xl_BestScan(), out, capacity, row, length);
}

namespace {

#if defined(__SSE2__)
constexpr size_t kPackWindow = 64;
// Chunks start in the first 48 bytes of a window; a literal the window does not end is measured
// the long way.
constexpr size_t kPackWindowStarts = 48;
// Literals are copied 16 bytes at a time: the row must go on that far past a window.
constexpr size_t kPackCopy = 16;

// Bit k set where p[k + 1] equals p[k], for k from 0 to 63 (reads p[0] to p[64]).
uint64_t EqualNextMask(const BYTE* p)
{
    uint64_t equal = 0;
    for (size_t k = 0; k < kPackWindow; k += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
        equal |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next)))) << k;
    }
    return equal;
}

// The chunks of a row, a window of 64 bytes at a time: one mask of the bytes equal to the next,
// from which a chunk's kind and a literal's length are bit tests and counts instead of a test per
// byte (a photograph's literals end every few bytes, which a byte test mispredicts). A window's
// chunks are put together in a small buffer and moved out at its end. Stops before the last
// windows of the row or once the output is full; returns where the byte-wise loop goes on, which
// writes the same chunks.
template <typename Output>
size_t PackBitsWindows(Output& output, const BYTE* row, size_t length)
{
    // Chunks starting in the first 48 bytes: at most 47 + 128 bytes, a count for each chunk, and
    // the end of the last 16-byte copy.
    BYTE stage[kPackWindowStarts + kMaxPackBitsRun + kPackWindowStarts + kPackCopy];
    size_t i = 0;
    while (i + kPackWindow + 1 + kPackCopy <= length && !output.Full()) {
        if (row[i + 1] == row[i]) {
            // Runs need no mask (blank and text rows are runs from end to end).
            const size_t run = EqualRun(XlScan::Vector, row + i, std::min(kMaxPackBitsRun, length - i));
            output.Put(static_cast<BYTE>(1 - static_cast<int>(run)));
            output.Put(row[i]);
            i += run;
            continue;
        }
        const uint64_t equalNext = EqualNextMask(row + i);
        size_t t = 0, staged = 0;
        while (t < kPackWindowStarts) {
            const BYTE* p = row + i + t;
            const size_t limit = std::min(kMaxPackBitsRun, length - i - t);
            if ((equalNext >> t) & 1) {
                const size_t run = EqualRun(XlScan::Vector, p, limit);
                stage[staged] = static_cast<BYTE>(1 - static_cast<int>(run));
                stage[staged + 1] = p[0];
                staged += 2;
                t += run;
                continue;
            }
            // The literal ends before the first byte equal to its predecessor.
            const uint64_t later = equalNext >> t;
            BYTE* to = stage + staged + 1;
            size_t run;
            if (later != 0) {
                run = static_cast<size_t>(std::countr_zero(later)) + 1;  // within the window
                for (size_t c = 0; c < run; c += kPackCopy) std::memcpy(to + c, p + c, kPackCopy);
            } else {
                run = LiteralRun(XlScan::Vector, p, limit);
                std::memcpy(to, p, run);
            }
            stage[staged] = static_cast<BYTE>(run - 1);
            staged += 1 + run;
            t += run;
        }
        output.Put(stage, staged);
        i += t;
    }
    return i;
}
#endif

#if defined(XL_ROWS_BYTE_COMPRESS)
// True when the 128 bytes from p all equal p[0]: a whole repeat, found in two compares.
XL_ROWS_BYTE_COMPRESS_TARGET
bool WholeRepeat(const BYTE* p)
{
    const __m512i value = _mm512_set1_epi8(static_cast<char>(p[0]));
    return (_mm512_cmpneq_epi8_mask(_mm512_loadu_si512(p), value) |
            _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(p + 64), value)) == 0;
}
#endif

// The chunks of a row from `from` on. With kWholeRepeats (rows of long repeats on processors
// with AVX-512), a repeat that may be 128 bytes long is first tested whole in two compares, so
// that a white row passes without a scan of its words.
template <typename Output, bool kWholeRepeats = false>
size_t PackBits(XlScan scan, Output& output, const BYTE* row, size_t length, size_t from = 0)
{
    size_t i = from;
#if defined(__SSE2__)
    if (scan == XlScan::Vector && from == 0) i = PackBitsWindows(output, row, length);
#endif
    while (i + 1 < length && !output.Full()) {
        const size_t limit = std::min(kMaxPackBitsRun, length - i);
        size_t run = 1;
        if (row[i + 1] == row[i]) {
#if defined(XL_ROWS_BYTE_COMPRESS)
            if (kWholeRepeats && limit == kMaxPackBitsRun && WholeRepeat(row + i)) run = kMaxPackBitsRun;
            else
#endif
                run = EqualRun(scan, row + i, limit);
            output.Put(static_cast<BYTE>(1 - static_cast<int>(run)));
            output.Put(row[i]);
        } else {
            // A literal ends before a byte equal to its predecessor, which then starts a repeat.
            run = LiteralRun(scan, row + i, limit);
            output.Put(static_cast<BYTE>(run - 1));
            output.Put(row + i, run);
        }
        i += run;
    }
    if (i + 1 == length) {
        output.Put(0);
        output.Put(row[i]);
    }
    return output.Result();
}

// Bytes from `start` (which differs from the seed) that differ from the seed, at most 8: one
// word compared where eight bytes are left.
size_t DifferingRun(const BYTE* row, const BYTE* seed, size_t start, size_t length)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (length - start >= kMaxDeltaRun) {
            const uint64_t x = LoadWord(row + start) ^ LoadWord(seed + start);
            const uint64_t equal = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
            return equal == 0 ? kMaxDeltaRun : FirstNonZeroByte(equal);
        }
    }
    size_t i = start;
    while (i < length && i - start < kMaxDeltaRun && row[i] != seed[i]) ++i;
    return i - start;
}

// Where a row's PackBits chunks go on: the start of the next chunk and the output written.
struct PackProgress {
    size_t next = 0;
    size_t used = 0;
};

// Where a row's DeltaRow commands go on: the next byte to look at (every byte before it that
// differs from the seed is sent), the end of the last run sent, and the output written.
struct DeltaProgress {
    size_t next = 0;
    size_t previousEnd = 0;
    size_t used = 0;
};

#if defined(__SSE2__)
constexpr size_t kDeltaWindow = 64;
// Runs start in the first 56 bytes of a window, so that all 8 bytes a run may take are in it.
constexpr size_t kDeltaWindowStarts = kDeltaWindow - kMaxDeltaRun;

// Where the runs of a window start, from its mask of differing bytes, when no run is open at
// bit 0: each stretch of set bits is sent as runs of 8 from its first bit, so a run starts at a
// stretch's first bit and at every 8th bit after it within the stretch. Found for all stretches
// at once: a start moves on by 8, then 16, then 32 where the stretch goes on that far.
inline uint64_t RunStarts(uint64_t differ)
{
    uint64_t through = differ & (differ << 1);  // bits k - 1 and k set
    through &= through << 2;                    // k - 3 to k
    through &= through << 4;                    // k - 7 to k
    through &= differ << 8;                     // k - 8 to k: 9 bits
    uint64_t starts = differ & ~(differ << 1);
    starts |= (starts << 8) & through;
    through &= through << 8;  // k - 16 to k
    starts |= (starts << 16) & through;
    through &= through << 16;  // k - 32 to k
    starts |= (starts << 32) & through;
    return starts;
}

// Moves a window's staged bytes out in 16-byte pieces, the last one ending at the last byte (it
// may cover bytes already moved, with the same values): nothing is written past them.
void MoveStaged(BYTE* to, const BYTE* stage, size_t count)
{
    if (count < 16) {
        std::memcpy(to, stage, count);
        return;
    }
    for (size_t k = 0; k + 16 < count; k += 16) std::memcpy(to + k, stage + k, 16);
    std::memcpy(to + count - 16, stage + count - 16, 16);
}

// Bit k set where row[k] and seed[k] differ, for 64 bytes.
uint64_t DifferMask(const BYTE* row, const BYTE* seed)
{
    uint64_t equal = 0;
    for (size_t k = 0; k < kDeltaWindow; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + k));
        equal |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)))) << k;
    }
    return ~equal;
}

// The commands of a row, a window of 64 bytes at a time: one mask of the bytes that differ, from
// which each run's start and length are bit counts instead of a test per byte (a photograph's
// runs end every few bytes, which a byte test mispredicts). A window's commands are put together
// in a small buffer, each run copied as a whole 8 bytes, and moved out at the end of the window,
// so that nothing is written past the commands. Stops before the last window of the row; `at`
// says where the byte-wise loop goes on, which writes the same commands.
void DeltaRowWindows(const BYTE* row, const BYTE* seed, size_t length, BYTE* out, DeltaProgress& at)
{
    // A window's most: its 64 bytes, a command for the first run and for each run after a whole
    // 8, and the 8 bytes of the last run's copy. Commands with offset bytes go out directly.
    BYTE stage[kDeltaWindow + kDeltaWindow / kMaxDeltaRun + 1 + kMaxDeltaRun];
    size_t pos = at.next, previousEnd = at.previousEnd, used = at.used;
    for (; pos + kDeltaWindow <= length;) {
        const uint64_t differ = DifferMask(row + pos, seed + pos);
        if (differ == 0) {
            pos += kDeltaWindow;
            continue;
        }
        size_t staged = 0;
        uint64_t starts = RunStarts(differ) & ((uint64_t{1} << kDeltaWindowStarts) - 1);
        while (starts != 0) {
            const unsigned s = static_cast<unsigned>(std::countr_zero(starts));
            starts &= starts - 1;
            // Differing bytes from s on, at most 8 (bit 8 stops the count).
            const unsigned count =
                static_cast<unsigned>(std::countr_zero(~(differ >> s) | (uint64_t{1} << kMaxDeltaRun)));
            const size_t start = pos + s, offset = start - previousEnd;
            if (offset < kOffsetInCommand) {
                stage[staged++] = static_cast<BYTE>(((count - 1) << 5) | offset);
            } else {
                std::memcpy(out + used, stage, staged);
                used += staged;
                staged = 0;
                DirectOutput command(out, used);
                PutDeltaCommand(command, count, offset);
                used = command.Result();
            }
            std::memcpy(stage + staged, row + start, kMaxDeltaRun);
            staged += count;
            previousEnd = start + count;
        }
        MoveStaged(out + used, stage, staged);
        used += staged;
        pos = std::max(previousEnd, pos + kDeltaWindowStarts);
    }
    at = {pos, previousEnd, used};
}
#endif

#if defined(XL_ROWS_BYTE_COMPRESS)
// True where the processor compresses bytes in vectors and the system saves those registers.
bool HasByteCompress()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
                            __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return has;
}

// Lane tables of the 64-byte vectors: each lane's index; the move of every lane up by one lane
// (lane 0 stays); and the pairings of a command lane with its data lane for the lower and the
// upper 32 bytes of a tile (command k in lane 2k, data byte k in lane 2k + 1).
struct CompressTables {
    alignas(64) BYTE lane[64];
    alignas(64) BYTE up[64];
    alignas(64) BYTE pairLow[64];
    alignas(64) BYTE pairHigh[64];
};

constexpr CompressTables MakeCompressTables()
{
    CompressTables t{};
    for (size_t k = 0; k < 64; ++k) {
        t.lane[k] = static_cast<BYTE>(k);
        t.up[k] = static_cast<BYTE>(k >= 1 ? k - 1 : 0);
        t.pairLow[k] = static_cast<BYTE>(k % 2 == 0 ? k / 2 : 64 + k / 2);
        t.pairHigh[k] = static_cast<BYTE>(k % 2 == 0 ? 32 + k / 2 : 96 + k / 2);
    }
    return t;
}
constexpr CompressTables kCompress = MakeCompressTables();

// Differing bytes from bit s of a tile, at most 8, with the 8 bytes after the tile in `ahead`.
inline unsigned RunLength(uint64_t differ, uint64_t ahead, unsigned s)
{
    const uint64_t from = (differ >> s) | ((ahead << 1) << (63 - s));
    return static_cast<unsigned>(std::countr_zero(~from | (uint64_t{1} << kMaxDeltaRun)));
}

// Bytes from p[0] equal to p[0], at most `limit` (1 to 128): two 64-byte compares without a
// branch on the length, no byte past the limit read.
XL_ROWS_BYTE_COMPRESS_TARGET
inline size_t RepeatLength(const BYTE* p, size_t limit)
{
    const __m512i value = _mm512_set1_epi8(static_cast<char>(p[0]));
    const uint64_t lowBytes = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(std::min<size_t>(limit, 64)));
    const uint64_t highBytes = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(limit > 64 ? limit - 64 : 0));
    const uint64_t low = _mm512_mask_cmpeq_epi8_mask(lowBytes, _mm512_maskz_loadu_epi8(lowBytes, p), value);
    const uint64_t high = _mm512_mask_cmpeq_epi8_mask(highBytes, _mm512_maskz_loadu_epi8(highBytes, p + 64), value);
    const size_t first = static_cast<size_t>(std::countr_one(low));
    return first + (first == 64 ? static_cast<size_t>(std::countr_one(high)) : 0);
}

// Writes a tile's command bytes with their data at out + used: lane i of `commands` goes out
// where bit i of `starts` is set, lane i of `data` where bit i of `dataBytes` is set, each
// command before the data of its lane. The lanes are paired (command, data) and compressed to
// the bytes that go out; masked stores write nothing past them. Returns the bytes written.
XL_ROWS_BYTE_COMPRESS_TARGET
inline size_t StorePaired(BYTE* out, __m512i commands, __m512i data, uint64_t starts, uint64_t dataBytes)
{
    constexpr uint64_t kEven = 0x5555555555555555ull;
    const __m512i low = _mm512_permutex2var_epi8(commands, _mm512_loadu_si512(kCompress.pairLow), data);
    const __m512i high = _mm512_permutex2var_epi8(commands, _mm512_loadu_si512(kCompress.pairHigh), data);
    const uint64_t keepLow = _pdep_u64(starts, kEven) | _pdep_u64(dataBytes, ~kEven);
    const uint64_t keepHigh = _pdep_u64(starts >> 32, kEven) | _pdep_u64(dataBytes >> 32, ~kEven);
    const unsigned lowCount = static_cast<unsigned>(std::popcount(keepLow));
    const unsigned highCount = static_cast<unsigned>(std::popcount(keepHigh));
    _mm512_mask_storeu_epi8(out, _bzhi_u64(~uint64_t{0}, lowCount), _mm512_maskz_compress_epi8(keepLow, low));
    _mm512_mask_storeu_epi8(out + lowCount, _bzhi_u64(~uint64_t{0}, highCount),
                            _mm512_maskz_compress_epi8(keepHigh, high));
    return lowCount + highCount;
}

// The commands of a row, a tile of 64 bytes at a time, every command and data byte of a tile put
// in place by vector byte moves. From the tile's mask of differing bytes (and of the 8 after it):
// where runs start (RunStarts, bytes a run of the tile before covers left out) and where they
// end (after a differing byte whose next byte is kept or starts a run; the last run's end is
// counted, as it may lie past the tile). Both lists compressed to the first lanes give each run's
// length (end - start) and offset (start - end of the run before); the commands are expanded back
// to the runs' first bytes, paired with the data lanes and compressed to the bytes that go out.
// A first run far from the run before has its command with extension bytes put first; a tile
// whose later offsets need extension bytes goes out run by run. A run crossing into the next
// tile has its command and first bytes in this tile and the rest in the next. Stops before the
// last 80 bytes of the row; `at` says where the byte-wise loop goes on.
XL_ROWS_BYTE_COMPRESS_TARGET
void DeltaRowTiles(const BYTE* row, const BYTE* seed, size_t length, BYTE* out, DeltaProgress& at)
{
    constexpr size_t kTile = 64, kAhead = 16;
    const __m512i lane = _mm512_loadu_si512(kCompress.lane);
    const __m512i up = _mm512_loadu_si512(kCompress.up);
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i widest = _mm512_set1_epi8(static_cast<char>(kOffsetInCommand - 1));
    constexpr uint64_t kEvery8 = 0x0101010101010101ull;
    size_t pos = at.next, previousEnd = at.previousEnd, used = at.used;
    for (; pos + kTile + kAhead <= length; pos += kTile) {
        const __m512i data = _mm512_loadu_si512(row + pos);
        const uint64_t differ = _mm512_cmpneq_epi8_mask(data, _mm512_loadu_si512(seed + pos));
        if (differ == 0) continue;
        const __m128i aheadRow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + pos + kTile));
        const __m128i aheadSeed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(seed + pos + kTile));
        const uint64_t ahead =
            ~static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(aheadRow, aheadSeed)))) &
            0xFF;
        // Bytes the last run of the tile before takes in (at most 7). The runs of the stretch of
        // differing bytes at the tile's start go on 8 apart from there; the other stretches' runs do
        // not depend on the tile before, which keeps the work from one tile to the next short.
        const size_t covered = previousEnd > pos ? previousEnd - pos : 0;
        const uint64_t runBytes = differ & (~uint64_t{0} << covered);
        const uint64_t firstStretch = _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(std::countr_one(differ)));
        const uint64_t starts = (RunStarts(differ) & ~firstStretch) | ((kEvery8 << covered) & firstStretch);
        if (starts == 0) {
            // Only the bytes covered differ.
            std::memcpy(out + used, row + pos, covered);
            used += covered;
            continue;
        }
        const unsigned firstStart = static_cast<unsigned>(std::countr_zero(starts));
        const unsigned lastStart = 63u - static_cast<unsigned>(std::countl_zero(starts));
        const unsigned runs = static_cast<unsigned>(std::popcount(starts));
        const size_t lastEnd = lastStart + RunLength(differ, ahead, lastStart);
        const size_t firstOffset = pos + firstStart - previousEnd;
        const uint64_t ends = (runBytes << 1) & (~runBytes | starts);
        const __m512i first = _mm512_maskz_compress_epi8(starts, lane);
        const __m512i end = _mm512_mask_set1_epi8(_mm512_maskz_compress_epi8(ends, lane), uint64_t{1} << (runs - 1),
                                                  static_cast<char>(lastEnd));
        // Offsets from the end of the run before, for the runs after the first.
        const __m512i offset = _mm512_sub_epi8(first, _mm512_maskz_permutexvar_epi8(~uint64_t{1}, up, end));
        const uint64_t laterRuns = _bzhi_u64(~uint64_t{0}, runs) & ~uint64_t{1};
        if (_mm512_mask_cmpgt_epu8_mask(laterRuns, offset, widest) == 0 &&
            (firstOffset < kOffsetInCommand || covered == 0)) {
            // (count - 1) * 32 + offset; counts of 1 to 8 do not carry into the next lane.
            __m512i command =
                _mm512_add_epi8(_mm512_slli_epi16(_mm512_sub_epi8(_mm512_sub_epi8(end, first), one), 5), offset);
            const unsigned firstCount = RunLength(differ, ahead, firstStart);
            uint64_t commandAt = starts;
            if (firstOffset < kOffsetInCommand) {
                command = _mm512_mask_set1_epi8(command, 1, static_cast<char>(((firstCount - 1) << 5) | firstOffset));
            } else {
                // Nothing covered: the first run's command with its extension bytes goes first.
                DirectOutput firstCommand(out, used);
                PutDeltaCommand(firstCommand, firstCount, firstOffset);
                used = firstCommand.Result();
                commandAt &= commandAt - 1;
            }
            used += StorePaired(out + used, _mm512_maskz_expand_epi8(starts, command), data, commandAt, differ);
            previousEnd = pos + lastEnd;
            continue;
        }
        // Run by run: the bytes covered, then each run's command and its bytes in this tile.
        std::memcpy(out + used, row + pos, covered);
        used += covered;
        for (uint64_t left = starts; left != 0; left &= left - 1) {
            const unsigned s = static_cast<unsigned>(std::countr_zero(left));
            const unsigned count = RunLength(differ, ahead, s);
            DirectOutput command(out, used);
            PutDeltaCommand(command, count, pos + s - previousEnd);
            used = command.Result();
            const size_t inTile = std::min<size_t>(count, kTile - s);
            std::memcpy(out + used, row + pos + s, inTile);
            used += inTile;
            previousEnd = pos + s + count;
        }
    }
    // The rest of a run crossing out of the last tile.
    if (previousEnd > pos) {
        std::memcpy(out + used, row + pos, previousEnd - pos);
        used += previousEnd - pos;
        pos = previousEnd;
    }
    at = {pos, previousEnd, used};
}

// The chunks of a row, a tile of 64 bytes from a chunk's start at a time, every count and data
// byte put in place by vector byte moves. A chunk whose first two bytes are equal (a repeat) ends
// at the first byte after it not equal to its successor, any other (a literal) at the first byte
// after it equal to its successor: a chunk ends at the first change of "equal to the next byte"
// after its start. The changes in a row of changes alternate as chunk ends, starting with the
// first; both found for the tile at once from the mask of bytes equal to the next (an addition
// carries through the rows of changes that begin at even bits). Literal bytes are the bytes where
// "equal to the next" is clear, but at a chunk's end where it is set; a repeat sends its first
// byte. The chunks' first and last bytes compressed to the first lanes give each count (a
// literal's length - 1, a repeat's 1 - length), expanded back to the chunks' first bytes. The
// tile's chunks go out up to its last end, and the next tile starts after it; a chunk of 64 bytes
// or more, and a repeat of 9 or more at a tile's start, are measured by two 64-byte compares.
// Stops before the last 65 bytes of the row or where the output has less than 130 bytes of room
// left.
XL_ROWS_BYTE_COMPRESS_TARGET
PackProgress PackBitsTiles(BYTE* out, size_t capacity, const BYTE* row, size_t length)
{
    constexpr size_t kTile = 64, kChunkMost = kMaxPackBitsRun + 2;
    constexpr uint64_t kEven = 0x5555555555555555ull;
    const __m512i lane = _mm512_loadu_si512(kCompress.lane);
    size_t pos = 0, used = 0;
    while (pos + kTile + 1 <= length && used + kChunkMost <= capacity) {
        if (LoadWord(row + pos) == LoadWord(row + pos + 1)) {
            // A repeat of 9 bytes or more (blank and text rows): no tile.
            const size_t run = RepeatLength(row + pos, std::min(kMaxPackBitsRun, length - pos));
            out[used] = static_cast<BYTE>(1 - static_cast<int>(run));
            out[used + 1] = row[pos];
            used += 2;
            pos += run;
            continue;
        }
        const __m512i data = _mm512_loadu_si512(row + pos);
        const uint64_t equalNext = _mm512_cmpeq_epi8_mask(data, _mm512_loadu_si512(row + pos + 1));
        // Changes of "equal to the next" after the tile's first byte, which starts a chunk.
        const uint64_t change = (equalNext ^ (equalNext << 1)) & ~uint64_t{1};
        const uint64_t firstOfRow = change & ~(change << 1);
        const uint64_t evenRows = change & ~(change + (firstOfRow & kEven));
        const uint64_t ends = change & ~(evenRows ^ kEven);
        if (ends == 0) {
            // A chunk of 64 bytes or more.
            const size_t limit = std::min(kMaxPackBitsRun, length - pos);
            if (equalNext & 1) {
                const size_t run = RepeatLength(row + pos, limit);
                out[used] = static_cast<BYTE>(1 - static_cast<int>(run));
                out[used + 1] = row[pos];
                used += 2;
                pos += run;
            } else {
                const size_t run = LiteralRun(XlScan::Vector, row + pos, limit);
                out[used] = static_cast<BYTE>(run - 1);
                std::memcpy(out + used + 1, row + pos, run);
                used += 1 + run;
                pos += run;
            }
            continue;
        }
        const unsigned lastEnd = 63u - static_cast<unsigned>(std::countl_zero(ends));
        const uint64_t sent = _bzhi_u64(~uint64_t{0}, lastEnd + 1);
        const uint64_t starts = (1 | (ends << 1)) & sent;
        const uint64_t literal = ~(equalNext ^ ends);
        const uint64_t dataBytes = (literal | starts) & sent;
        const __m512i first = _mm512_maskz_compress_epi8(starts, lane);
        const __m512i last = _mm512_maskz_compress_epi8(ends, lane);
        const __m512i count =
            _mm512_mask_sub_epi8(_mm512_sub_epi8(last, first), _pext_u64(equalNext, starts), first, last);
        used += StorePaired(out + used, _mm512_maskz_expand_epi8(starts, count), data, starts, dataBytes);
        pos += lastEnd + 1;
    }
    return {pos, used};
}
#endif

template <typename Output>
size_t DeltaRow(XlScan scan, Output& output, const BYTE* row, const BYTE* seed, size_t length, DeltaProgress from = {})
{
    size_t previousEnd = from.previousEnd;
    size_t i = from.next;
    while (!output.Full()) {
        // Rows that change a lot (photographs) differ again at once: no scan for those.
        if (i == length || row[i] == seed[i]) i = FirstDifference(scan, row, seed, i, length);
        if (i == length) break;
        const size_t start = i;
        i += DifferingRun(row, seed, start, length);
        const size_t count = i - start, offset = start - previousEnd;
        if (offset < kOffsetInCommand) output.Put(static_cast<BYTE>(((count - 1) << 5) | offset));
        else PutDeltaCommand(output, count, offset);
        output.Put(row + start, count);
        previousEnd = i;
    }
    return output.Result();
}

// Rows of this length and more are looked at in a few places first to pick the scan.
constexpr size_t kSampledRow = 1024;
constexpr unsigned kSamples = 8, kSampleBytes = 64;

// Bytes of `a` equal to the byte of `b` at the same index, counted in 8 stretches of 64 spread
// evenly over `length` (at least 64) bytes: 0 to 512.
unsigned SampledEqualBytes(const BYTE* a, const BYTE* b, size_t length)
{
#if defined(__SSE2__)
    // Each lane counts its equal bytes (a compare gives -1 for equal), 32 at most, added up at the end.
    __m128i counts = _mm_setzero_si128();
    for (unsigned s = 0; s < kSamples; ++s) {
        const size_t at = (length - kSampleBytes) * s / (kSamples - 1);
        for (size_t k = 0; k < kSampleBytes; k += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at + k));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at + k));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(x, y));
        }
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
    unsigned equal = 0;
    for (unsigned s = 0; s < kSamples; ++s) {
        const size_t at = (length - kSampleBytes) * s / (kSamples - 1);
        for (size_t k = 0; k < kSampleBytes; ++k) equal += a[at + k] == b[at + k] ? 1 : 0;
    }
    return equal;
#endif
}

// The scan a row is encoded with. The vector scans take 64 bytes at a time as masks, which pays
// where chunks or changes come every few bytes; where long repeats or a few scattered changes
// make most of the row (text, line art), the word scan finds each end as fast and the vector
// work would be spent on nothing: such rows take the word scan. `a` and `b` are compared over
// `length` bytes: a row and the row one byte on (PackBits), or a row and its seed (DeltaRow).
// A row whose sampled bytes are all equal to the seed stays with the vectors, which pass
// unchanged tiles fastest.
XlScan ScanForRow(XlScan scan, const BYTE* a, const BYTE* b, size_t length, bool unchangedStaysVector)
{
    if (scan != XlScan::Vector || length < kSampledRow) return scan;
    const unsigned equal = SampledEqualBytes(a, b, length);
    if (equal < kSamples * kSampleBytes * 3 / 4) return scan;
    if (unchangedStaysVector && equal == kSamples * kSampleBytes) return scan;
    return XlScan::Portable;
}

}  // namespace

size_t Xl_PackBitsEncodeWith(XlScan scan, BYTE* out, size_t capacity, const BYTE* row, size_t length)
{
    if (out == nullptr || row == nullptr || length == 0) return 0;
    // Bytes equal to the next one: a row of long repeats goes by words.
    [[maybe_unused]] const XlScan asked = scan;
    scan = ScanForRow(scan, row, row + 1, length - 1, false);
    PackProgress at;
#if defined(XL_ROWS_BYTE_COMPRESS)
    if (asked == XlScan::Vector && HasByteCompress()) {
        if (scan == XlScan::Vector) {
            at = PackBitsTiles(out, capacity, row, length);
        } else if (capacity >= Xl_PackBitsBound(length)) {
            DirectOutput output(out);
            return PackBits<DirectOutput, true>(scan, output, row, length);
        } else {
            CheckedOutput output(out, capacity);
            return PackBits<CheckedOutput, true>(scan, output, row, length);
        }
    }
#endif
    if (capacity >= Xl_PackBitsBound(length)) {
        DirectOutput output(out, at.used);
        return PackBits(scan, output, row, length, at.next);
    }
    CheckedOutput output(out, capacity, at.used);
    return PackBits(scan, output, row, length, at.next);
}

size_t Xl_DeltaRowBound(size_t length) { return length + (length + kMaxDeltaRun - 1) / kMaxDeltaRun + 2; }

size_t Xl_DeltaRowEncodeFirst(const BYTE* row, BYTE* out, size_t capacity, size_t length)
{
    if (out == nullptr || row == nullptr) return 0;
    if (capacity >= Xl_DeltaRowBound(length)) {
        // Whole groups of 8 as one command byte and one 8-byte move each.
        const size_t groups = length / kMaxDeltaRun;
        for (size_t g = 0; g < groups; ++g) {
            out[g * (kMaxDeltaRun + 1)] = static_cast<BYTE>((kMaxDeltaRun - 1) << 5);
            std::memcpy(out + g * (kMaxDeltaRun + 1) + 1, row + g * kMaxDeltaRun, kMaxDeltaRun);
        }
        size_t used = groups * (kMaxDeltaRun + 1);
        if (const size_t rest = length - groups * kMaxDeltaRun; rest != 0) {
            out[used] = static_cast<BYTE>((rest - 1) << 5);
            std::memcpy(out + used + 1, row + groups * kMaxDeltaRun, rest);
            used += 1 + rest;
        }
        return used;
    }
    CheckedOutput output(out, capacity);
    for (size_t start = 0; start < length && !output.Full(); start += kMaxDeltaRun) {
        const size_t count = length - start < kMaxDeltaRun ? length - start : kMaxDeltaRun;
        PutDeltaCommand(output, count, 0);
        output.Put(row + start, count);
    }
    return output.Result();
}

size_t Xl_DeltaRowEncode(const BYTE* row, const BYTE* seed, BYTE* out, size_t capacity, size_t length)
{
    return Xl_DeltaRowEncodeWith(Xl_BestScan(), row, seed, out, capacity, length);
}

size_t Xl_DeltaRowEncodeWith(XlScan scan, const BYTE* row, const BYTE* seed, BYTE* out, size_t capacity, size_t length)
{
    if (out == nullptr || row == nullptr || seed == nullptr) return 0;
    // Bytes equal to the seed: a row of scattered changes goes by words.
    scan = ScanForRow(scan, row, seed, length, true);
    if (capacity >= Xl_DeltaRowBound(length)) {
        DeltaProgress at;
#if defined(__SSE2__)
        if (scan == XlScan::Vector) {
#if defined(XL_ROWS_BYTE_COMPRESS)
            if (HasByteCompress()) DeltaRowTiles(row, seed, length, out, at);
            else
#endif
                DeltaRowWindows(row, seed, length, out, at);
        }
#endif
        DirectOutput output(out, at.used);
        return DeltaRow(scan, output, row, seed, length, at);
    }
    CheckedOutput output(out, capacity);
    return DeltaRow(scan, output, row, seed, length);
}

XlScan Xl_BestScan()
{
#if defined(__SSE2__)
    return XlScan::Vector;
#else
    return XlScan::Portable;
#endif
}
