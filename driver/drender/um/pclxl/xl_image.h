// Raster image and raster pattern operators, the 1-bit pattern definition used by brushes, and
// the hatch patterns. Bitmap format codes: 1 (1 bit per pixel), 2 (4 bits), 3 (8 bits),
// 5 (24 bits, three bytes per pixel).
#pragma once

#include "xl_stream.h"

// The ColorDepth a bitmap format code is sent with (e8Bit for 8 and 24 bits and any other code).
BYTE Xl_ColorDepthOfFormat(BYTE formatCode);

// BeginImage; the destination size is right - left by bottom - top, clamped to the uint16 range.
void Xl_WriteBeginImage(XlWriter& xl, WORD sourceWidth, WORD sourceHeight, BYTE formatCode, BYTE colorMapping,
                        const RECTL& destination);
// ReadImage with its data block (null data writes nothing).
void Xl_WriteReadImage(XlWriter& xl, const BYTE* data, WORD startLine, WORD blockHeight, DWORD byteCount,
                       BYTE compressMode);
// BeginRastPattern (a session pattern); the brush cache then holds a defined pattern.
void Xl_WriteBeginRastPattern(XlWriter& xl, SHORT patternId, WORD sourceWidth, WORD sourceHeight, WORD destinationWidth,
                              WORD destinationHeight, BYTE formatCode, BYTE colorMapping);
// BeginRastPattern for the current pattern id, drawn four times larger when nColorPattern is on.
void Xl_BeginScaledRastPattern(XlWriter& xl, WORD sourceWidth, WORD sourceHeight, BYTE formatCode, BYTE colorMapping);
// ReadRastPattern; compression code 0xFE is the DeltaRow code of the pattern encoder.
constexpr BYTE kXlPatternDeltaRow = 0xFE;
void Xl_WriteReadRastPattern(XlWriter& xl, const BYTE* data, WORD startLine, WORD blockHeight, DWORD byteCount,
                             BYTE compression);
// EndRastPattern and the selection of the current pattern as the brush.
void Xl_WriteEndRastPattern(XlWriter& xl);
// A whole 1-bit pattern: `byteCount` bytes in `height` rows, each row padded to 4 bytes.
void Xl_DefineBitPattern(XlWriter& xl, SHORT patternId, const BYTE* bits, DWORD byteCount, WORD width, WORD height);

// The 8 x 8 hatch pattern of a hatch style 1 to 6 (rows from the top, most significant bit
// leftmost), or null.
const BYTE* Xl_HatchPattern(int style);
