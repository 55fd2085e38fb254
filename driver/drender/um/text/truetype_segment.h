// The 'GT' segment of a downloaded TrueType font header: a small font file of the six tables the
// printer's TrueType scaler needs besides the glyphs ("cvt ", "fpgm", "gdir", "head", "maxp",
// "prep"), copied from the document's font.
#pragma once

#include "truetype_font.h"

#include <cstdint>
#include <vector>

// Sum of the lengths of the six tables, each padded to a multiple of 4; 0 when the font has none.
uint32_t Tt_SegmentTablesSize(const TrueTypeFont& font);
// Appends the whole segment (6-byte segment header, offset table, six directory entries, the
// padded tables) to `out` and returns its size; nothing is appended and 0 returned when the
// tables sum to 0.
uint32_t Tt_AppendTrueTypeSegment(const TrueTypeFont& font, std::vector<uint8_t>& out);
