// Byte sinks of the JPEG encoder: bounded stores into the caller's buffer, or counting only.
#include "jpeg_sink.h"

#include <cstring>

namespace jpeg {

bool ByteSink::WriteByte(uint8_t value)
{
    if (position_ >= capacity_) return false;
    if (buffer_) buffer_[position_] = value;
    ++position_;
    return true;
}

bool ByteSink::Write16(uint16_t value)
{
    return WriteByte(static_cast<uint8_t>(value >> 8)) && WriteByte(static_cast<uint8_t>(value & 0xFF));
}

bool ByteSink::Append(const uint8_t* bytes, size_t count)
{
    if (count > capacity_ - position_) return false;
    if (buffer_ && count != 0) std::memcpy(buffer_ + position_, bytes, count);
    position_ += count;
    return true;
}

}  // namespace jpeg
