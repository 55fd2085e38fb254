// The parameter record and export of QELMAR_J, the library that turns one raster image into a
// baseline JPEG (JFIF) stream in memory. The record crosses libraries, so its layout is fixed.
#pragma once

#include <cstddef>

#include "win/types.h"

// One image to encode. Rows are stored bottom-up (the first row in memory is the image's bottom
// row), each padded to a whole number of 32-bit words: ((width x bitsPerPixel + 31) / 32) x 4 bytes.
struct JpegEncodeParams {
    const BYTE* sourcePixels;  // first byte of the pixel rows
    UINT sourceBytes;          // bytes that may be read from sourcePixels
    UINT reserved1;            // not read
    BYTE* outputBuffer;        // receives the stream in the fill pass; not read in the size pass
    UINT outputSize;           // fill pass: capacity; on return: bytes needed or written, 0 on failure
    UINT width;                // pixels per row, 1 to 65,535 (the frame header holds 16 bits)
    UINT height;               // rows, 1 to 65,535
    INT rowStep;               // the caller's row step; the encoder steps by its own row size
    WORD bitsPerPixel;         // 8 (grey), 16 (5-5-5), 24 or 32
    BYTE quality;              // 1 to 100
    BYTE sampling;             // 0: chroma 2x2 (MCU 16 x 16), 1: 2x1 (16 x 8), 2: 1x1 (8 x 8)
    BYTE colorOrder;           // 1: blue first; anything else: red first
    BYTE reserved2[3];         // not read
};
static_assert(sizeof(void*) == 8, "JpegEncodeParams holds 8-byte pointers");
static_assert(offsetof(JpegEncodeParams, sourcePixels) == 0);
static_assert(offsetof(JpegEncodeParams, sourceBytes) == 8);
static_assert(offsetof(JpegEncodeParams, reserved1) == 12);
static_assert(offsetof(JpegEncodeParams, outputBuffer) == 16);
static_assert(offsetof(JpegEncodeParams, outputSize) == 24);
static_assert(offsetof(JpegEncodeParams, width) == 28);
static_assert(offsetof(JpegEncodeParams, height) == 32);
static_assert(offsetof(JpegEncodeParams, rowStep) == 36);
static_assert(offsetof(JpegEncodeParams, bitsPerPixel) == 40);
static_assert(offsetof(JpegEncodeParams, quality) == 42);
static_assert(offsetof(JpegEncodeParams, sampling) == 43);
static_assert(offsetof(JpegEncodeParams, colorOrder) == 44);
static_assert(offsetof(JpegEncodeParams, reserved2) == 45);
static_assert(sizeof(JpegEncodeParams) == 48);

// The passes of Jpeg_EncodeStart: the size pass counts the bytes of the stream, the fill pass
// writes them into outputBuffer, bounded by outputSize.
constexpr INT kJpegSizePass = 0;
constexpr INT kJpegFillPass = 1;

// Encodes the image of `params` in the given pass. Returns 0 with outputSize set to the bytes
// needed (size pass) or written (fill pass); a refusal code (0x2030, 0x2F00, 0x21A0) leaving the
// record unchanged; or 0x2000 with the failing stage's values and outputSize 0. `params` must
// point to a record; no state survives the call, so calls on different threads are independent.
using JpegEncodeStartProc = SHORT (*)(JpegEncodeParams* params, INT pass);
DLLEXPORT SHORT Jpeg_EncodeStart(JpegEncodeParams* params, INT pass);
