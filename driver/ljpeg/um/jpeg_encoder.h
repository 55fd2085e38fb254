// Controller of the JPEG encoder: checks the parameter record, lays out the frame and drives the
// stages (colour conversion, DCT and quantisation, Huffman coding, marker writing) over one image
// in one pass. The exported entry of QELMAR_J forwards to EncodeImage.
#pragma once

#include "jpeg_codes.h"
#include "jpeg_encode.h"

namespace jpeg {

// The checks of the record in their order: size, quality and sampling, bits per pixel, pass.
// Returns kOk or the refusal code of the first that fails.
ResultCode ValidateParams(const JpegEncodeParams& params, int pass);

// Encodes `params` in `pass` (kJpegSizePass or kJpegFillPass). Returns kOk with outputSize set to
// the bytes needed or written; a refusal code with the record unchanged; or kEncodeFailed with the
// failing stage's values and outputSize 0. The size pass keeps the stream it made (for images of
// up to 96 MiB of source), and a fill pass for the same pixels and parameters that follows copies
// it instead of encoding again: the output is the same either way.
ResultCode EncodeImage(JpegEncodeParams& params, int pass);

}  // namespace jpeg
