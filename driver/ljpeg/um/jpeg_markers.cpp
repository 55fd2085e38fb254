// Marker writing stage of the JPEG encoder: the marker segments of T.81 Annex B.2 and the JFIF
// 1.01 header. All multi-byte fields are big-endian; each length counts itself but not the marker.
#include "jpeg_markers.h"

#include "jpeg_huffman.h"

namespace jpeg {
namespace {

// Marker codes (T.81 Table B.1), each after an 0xFF byte.
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kDqt = 0xDB;
constexpr uint8_t kSof0 = 0xC0;  // baseline sequential DCT
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kEoi = 0xD9;

// The JFIF APP0 body after its length: identifier "JFIF" with its zero, version 1.01, units 0
// (the densities give only the aspect ratio), densities 1 and 1, no thumbnail.
constexpr uint8_t kJfifBody[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};

}  // namespace

bool MarkerWriter::WriteMarker(uint8_t code) { return sink_.WriteByte(0xFF) && sink_.WriteByte(code); }

bool MarkerWriter::WriteBytes(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!sink_.WriteByte(bytes[i])) return false;
    return true;
}

bool MarkerWriter::WriteStartOfImage() { return WriteMarker(kSoi); }

bool MarkerWriter::WriteEndOfImage() { return WriteMarker(kEoi); }

bool MarkerWriter::WriteJfifHeader()
{
    return WriteMarker(kApp0) && sink_.Write16(2 + sizeof(kJfifBody)) && WriteBytes(kJfifBody, sizeof(kJfifBody));
}

// One DHT segment holding every table of the frame, each as its stored bytes.
bool MarkerWriter::WriteHuffmanTables()
{
    const int tables = 2 * TableCount();
    size_t length = 2;
    for (int i = 0; i < tables; ++i) length += kStandardHuffmanSpecs[i].size;
    if (!WriteMarker(kDht) || !sink_.Write16(static_cast<uint16_t>(length))) return false;
    for (int i = 0; i < tables; ++i)
        if (!WriteBytes(kStandardHuffmanSpecs[i].bytes, kStandardHuffmanSpecs[i].size)) return false;
    return true;
}

// One DQT segment: per table its precision (0, 8 bits) and number, then 64 values in zigzag order.
bool MarkerWriter::WriteQuantTables(const DctQuantizer& quantizer)
{
    const int tables = TableCount();
    if (!WriteMarker(kDqt) || !sink_.Write16(static_cast<uint16_t>(2 + tables * (1 + kBlockSize)))) return false;
    for (int table = 0; table < tables; ++table) {
        if (!sink_.WriteByte(static_cast<uint8_t>(table))) return false;
        for (int k = 0; k < kBlockSize; ++k)
            if (!sink_.WriteByte(quantizer.Table(table).values[kZigzag[k]])) return false;
    }
    return true;
}

// SOF0: 8-bit precision, the image size, and per component its sampling factors (H in the high
// nibble) and quantisation table.
bool MarkerWriter::WriteFrameHeader()
{
    const int count = layout_.componentCount;
    if (!WriteMarker(kSof0) || !sink_.Write16(static_cast<uint16_t>(8 + 3 * count)) || !sink_.WriteByte(8) ||
        !sink_.Write16(static_cast<uint16_t>(layout_.height)) || !sink_.Write16(static_cast<uint16_t>(layout_.width)) ||
        !sink_.WriteByte(static_cast<uint8_t>(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const Component& component = layout_.components[i];
        if (!sink_.WriteByte(component.id) ||
            !sink_.WriteByte(static_cast<uint8_t>(component.horizontalSampling * 16 + component.verticalSampling)) ||
            !sink_.WriteByte(component.tableNumber))
            return false;
    }
    return true;
}

// SOS: one interleaved scan of all components, each naming its DC and AC table, over the whole
// spectrum (0 to 63) without successive approximation, as baseline requires.
bool MarkerWriter::WriteScanHeader()
{
    const int count = layout_.componentCount;
    if (!WriteMarker(kSos) || !sink_.Write16(static_cast<uint16_t>(6 + 2 * count)) ||
        !sink_.WriteByte(static_cast<uint8_t>(count)))
        return false;
    for (int i = 0; i < count; ++i) {
        const Component& component = layout_.components[i];
        if (!sink_.WriteByte(component.id) ||
            !sink_.WriteByte(static_cast<uint8_t>(component.tableNumber * 16 + component.tableNumber)))
            return false;
    }
    return sink_.WriteByte(0) && sink_.WriteByte(63) && sink_.WriteByte(0);
}

}  // namespace jpeg
