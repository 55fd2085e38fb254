// The glyph set of the Japanese device fonts as QELMAR_F stores it (resource "GLYPHSET", id 1):
// a 16-byte header {u32 size of header and runs, u32 accelerators, u32 glyph count, u32 run
// count}, runs of 8 bytes {u16 first character, u16 character count, u32 unused}, then one u32
// glyph handle per character, run after run; all little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct DeviceGlyphRun {
    uint16_t firstCharacter = 0;
    uint16_t count = 0;
    uint32_t firstHandle = 0;  // index of the run's first handle in DeviceGlyphSet::handles
};

struct DeviceGlyphSet {
    std::vector<DeviceGlyphRun> runs;  // ascending, not overlapping
    std::vector<uint32_t> handles;     // one per character of the runs
};

constexpr size_t kDeviceGlyphSetHeaderLength = 16;
constexpr size_t kDeviceGlyphRunLength = 8;

// Reads a stored glyph set; nothing when its counts disagree, its runs and handles do not fit
// the resource, or its runs are empty, overlap, go downwards or pass U+FFFF.
std::optional<DeviceGlyphSet> Xl_ParseDeviceGlyphSet(std::span<const uint8_t> resource);
// The handle of a character; nothing when no run holds it.
std::optional<uint32_t> Xl_DeviceGlyphHandle(const DeviceGlyphSet& glyphSet, char16_t character);
