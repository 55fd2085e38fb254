// The repertoire bit table, built at compile time from the runs of the device fonts' glyph set
// (generated from data/fonts/cp932_glyphs.txt into cp932_runs.inc by the build).
#include "cp932_repertoire.h"

#include <array>
#include <cstdint>

namespace {

struct Cp932Run {
    uint16_t first;
    uint16_t count;
};

#include "cp932_runs.inc"  // constexpr Cp932Run kCp932Runs[]

// One bit per code unit: bit (unit mod 32) of word unit / 32.
constexpr std::array<uint32_t, 2048> MakeRepertoire()
{
    std::array<uint32_t, 2048> bits{};
    for (const Cp932Run& run : kCp932Runs)
        for (uint32_t unit = run.first; unit < uint32_t(run.first) + run.count; ++unit)
            bits[unit / 32] |= 1u << (unit % 32);
    return bits;
}

constexpr std::array<uint32_t, 2048> kRepertoire = MakeRepertoire();

}  // namespace

BOOL Xl_IsCp932Char(WCHAR character) { return (kRepertoire[character / 32] >> (character % 32)) & 1u; }
