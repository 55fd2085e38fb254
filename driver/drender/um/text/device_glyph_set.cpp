// Reading of the device fonts' stored glyph set, bounded by the resource's size.
#include "device_glyph_set.h"

#include "font_bytes.h"

#include <algorithm>

// Turns the stored bytes into runs and handles and finds a character's handle in them. Parsing
// accepts only ascending, separate runs whose counts add up to the handle count. The lookup relies
// on both: the order allows a binary search, and the sum keeps its index inside the handles.
std::optional<DeviceGlyphSet> Xl_ParseDeviceGlyphSet(std::span<const uint8_t> resource)
{
    if (!Font_InRange(resource, 0, kDeviceGlyphSetHeaderLength)) return std::nullopt;
    const uint32_t headerAndRuns = Font_U32LE(resource, 0);
    const uint32_t glyphCount = Font_U32LE(resource, 8);
    const uint32_t runCount = Font_U32LE(resource, 12);
    // Computed in 64 bits, since 0x20000000 runs of 8 bytes would wrap to 0 in 32 bits and pass as
    // an empty list.
    if (uint64_t(headerAndRuns) != kDeviceGlyphSetHeaderLength + uint64_t(runCount) * kDeviceGlyphRunLength ||
        !Font_InRange(resource, headerAndRuns, uint64_t(glyphCount) * 4))
        return std::nullopt;

    DeviceGlyphSet glyphSet;
    glyphSet.runs.reserve(runCount);
    uint32_t nextCharacter = 0;  // the lowest character the next run may start at
    uint64_t handleCount = 0;
    for (uint32_t i = 0; i < runCount; ++i) {
        const size_t run = kDeviceGlyphSetHeaderLength + size_t(i) * kDeviceGlyphRunLength;
        const uint16_t first = Font_U16LE(resource, run);
        const uint16_t count = Font_U16LE(resource, run + 2);
        // A run may end exactly at U+FFFF: first 0xFFFF with count 1 passes, with count 2 fails.
        if (count == 0 || first < nextCharacter || uint32_t(first) + count > 0x10000) return std::nullopt;
        glyphSet.runs.push_back({first, count, uint32_t(handleCount)});
        handleCount += count;
        nextCharacter = uint32_t(first) + count;
    }
    if (handleCount != glyphCount) return std::nullopt;
    glyphSet.handles.resize(glyphCount);
    for (uint32_t i = 0; i < glyphCount; ++i) glyphSet.handles[i] = Font_U32LE(resource, headerAndRuns + size_t(i) * 4);
    return glyphSet;
}

std::optional<uint32_t> Xl_DeviceGlyphHandle(const DeviceGlyphSet& glyphSet, char16_t character)
{
    // Finds the first run starting after the character; only the run before it can hold the
    // character.
    const auto after = std::upper_bound(glyphSet.runs.begin(), glyphSet.runs.end(), character,
                                        [](char16_t c, const DeviceGlyphRun& run) { return c < run.firstCharacter; });
    if (after == glyphSet.runs.begin()) return std::nullopt;
    const DeviceGlyphRun& run = *(after - 1);
    if (character >= uint32_t(run.firstCharacter) + run.count) return std::nullopt;
    return glyphSet.handles[run.firstHandle + (character - run.firstCharacter)];
}
