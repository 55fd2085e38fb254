// Byte sinks of the JPEG encoder: where the stream goes. The size pass counts into a sink
// without memory; the fill pass writes into the caller's buffer and never past its capacity.
// The sinks only store bytes; the stages decide which failure value a refused write adds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace jpeg {

class ByteSink {
public:
    // A sink that keeps only the count. Its limit is the largest size the 32-bit output size can
    // report, so a stream that could not be reported fails like a full buffer.
    static ByteSink Counting() { return ByteSink(nullptr, UINT32_MAX); }
    // A sink over `capacity` bytes at `buffer` (which may be null when the capacity is 0).
    static ByteSink Memory(uint8_t* buffer, uint32_t capacity) { return ByteSink(buffer, capacity); }

    // Each returns false, storing nothing, when the bytes would pass the end of the buffer.
    bool WriteByte(uint8_t value);
    bool Write16(uint16_t value);  // high byte first, as every JPEG marker field
    // Appends a run of coded bytes in one piece: all of them or none.
    bool Append(const uint8_t* bytes, size_t count);

    // Where `count` bytes may be written in place: the next free byte of the buffer when it has
    // room for that many, null otherwise and always for the counting sink. Commit then counts the
    // bytes actually written there (at most `count`).
    uint8_t* Room(size_t count) const
    {
        return buffer_ != nullptr && capacity_ - position_ >= count ? buffer_ + position_ : nullptr;
    }
    void Commit(size_t count) { position_ += count; }

    // Bytes stored (fill pass) or counted (size pass). The position only grows, so it is also
    // the high-water mark the size pass reports.
    uint64_t Position() const { return position_; }

private:
    ByteSink(uint8_t* buffer, uint64_t capacity) : buffer_(buffer), capacity_(capacity) {}

    uint8_t* buffer_;    // null for the counting sink
    uint64_t capacity_;  // bytes that may be stored
    uint64_t position_ = 0;
};

}  // namespace jpeg
