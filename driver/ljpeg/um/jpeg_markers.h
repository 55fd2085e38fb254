// Marker writing stage of the JPEG encoder: the segments of a baseline sequential JFIF stream
// (T.81 Annex B: SOI, APP0, DHT, DQT, SOF0, SOS, EOI). The entropy-coded data between SOS and
// EOI is left to the Huffman stage. No segment is ever byte-stuffed.
#pragma once

#include "jpeg_fdct.h"
#include "jpeg_frame.h"
#include "jpeg_sink.h"

namespace jpeg {

class MarkerWriter {
public:
    MarkerWriter(const FrameLayout& layout, ByteSink& sink) : layout_(layout), sink_(sink) {}

    // Each writes one segment and returns false when the sink is full.
    bool WriteStartOfImage();
    bool WriteJfifHeader();
    bool WriteHuffmanTables();                             // DC 0, AC 0 (and DC 1, AC 1 in colour)
    bool WriteQuantTables(const DctQuantizer& quantizer);  // table 0 (and 1 in colour)
    bool WriteFrameHeader();
    bool WriteScanHeader();
    bool WriteEndOfImage();

private:
    bool WriteMarker(uint8_t code);
    bool WriteBytes(const uint8_t* bytes, size_t count);
    int TableCount() const { return layout_.componentCount == 1 ? 1 : 2; }

    const FrameLayout& layout_;
    ByteSink& sink_;
};

}  // namespace jpeg
