// Big-endian reads from font images and resource records, and the one range test every reader
// of outside bytes here uses before it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

using ByteView = std::span<const uint8_t>;

// True when `length` bytes from `offset` lie inside `bytes` (no overflow for any inputs).
inline bool Font_InRange(ByteView bytes, uint64_t offset, uint64_t length)
{
    return offset <= bytes.size() && length <= bytes.size() - offset;
}

// Reads at a position the caller has checked with Font_InRange.
inline uint16_t Font_U16(ByteView bytes, size_t offset) { return uint16_t((bytes[offset] << 8) | bytes[offset + 1]); }

inline uint32_t Font_U32(ByteView bytes, size_t offset)
{
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
           uint32_t(bytes[offset + 3]);
}

// Little-endian reads, for the driver's own resource records.
inline uint16_t Font_U16LE(ByteView bytes, size_t offset) { return uint16_t(bytes[offset] | (bytes[offset + 1] << 8)); }

inline uint32_t Font_U32LE(ByteView bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) | (uint32_t(bytes[offset + 2]) << 16) |
           (uint32_t(bytes[offset + 3]) << 24);
}
