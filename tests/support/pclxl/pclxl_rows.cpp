// Raster row decoders of the reader: PackBits (eRLECompression) and DeltaRow
// (eDeltaRowCompression), each bounds-checked against the row and the block.
#include "pclxl_reader.h"

namespace pclxl {

std::optional<Bytes> UnpackBits(const uint8_t* data, size_t size, size_t expectedBytes)
{
    Bytes out;
    out.reserve(expectedBytes);
    size_t at = 0;
    while (at < size) {
        const int control = static_cast<int8_t>(data[at++]);
        if (control >= 0) {
            const size_t count = static_cast<size_t>(control) + 1;
            if (count > size - at || out.size() + count > expectedBytes) return std::nullopt;
            out.insert(out.end(), data + at, data + at + count);
            at += count;
        } else if (control != -128) {
            const size_t count = static_cast<size_t>(1 - control);
            if (at >= size || out.size() + count > expectedBytes) return std::nullopt;
            out.insert(out.end(), count, data[at++]);
        }
    }
    if (out.size() != expectedBytes) return std::nullopt;
    return out;
}

bool ApplyDeltaRow(const uint8_t* commands, size_t size, Bytes& seedRow, std::string& error)
{
    size_t at = 0;
    size_t position = 0;  // end of the previous replacement
    while (at < size) {
        const uint8_t command = commands[at++];
        const size_t count = static_cast<size_t>(command >> 5) + 1;
        size_t offset = command & 0x1F;
        if (offset == 31) {
            // Offset extension: bytes added to 31; 255 means another byte follows.
            uint8_t more = 255;
            while (more == 255) {
                if (at >= size) return error = "offset extension cut off", false;
                more = commands[at++];
                offset += more;
            }
        }
        position += offset;
        if (position + count > seedRow.size())
            return error = "replacement at " + std::to_string(position) + " of " + std::to_string(count) +
                           " bytes runs past the row of " + std::to_string(seedRow.size()),
                   false;
        if (count > size - at) return error = "replacement bytes cut off", false;
        for (size_t i = 0; i < count; ++i) seedRow[position + i] = commands[at++];
        position += count;
    }
    return true;
}

std::optional<std::vector<Bytes>> DecodeDeltaRowBlock(const Bytes& block, size_t rowBytes, size_t rows, Bytes seed,
                                                      std::string& error)
{
    seed.resize(rowBytes, 0);
    std::vector<Bytes> out;
    size_t at = 0;
    for (size_t row = 0; row < rows; ++row) {
        if (block.size() - at < 2) return error = "row " + std::to_string(row) + " has no byte count", std::nullopt;
        const size_t count = block[at] | (block[at + 1] << 8);
        at += 2;
        if (count > block.size() - at)
            return error = "row " + std::to_string(row) + " runs past the block", std::nullopt;
        if (!ApplyDeltaRow(block.data() + at, count, seed, error)) {
            error = "row " + std::to_string(row) + ": " + error;
            return std::nullopt;
        }
        at += count;
        out.push_back(seed);
    }
    if (at != block.size())
        return error = std::to_string(block.size() - at) + " bytes left after the rows", std::nullopt;
    return out;
}

}  // namespace pclxl
