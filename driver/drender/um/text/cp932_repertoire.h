// The Shift_JIS repertoire of the Japanese device fonts: the characters their glyph set holds.
#pragma once

#include "win/types.h"

// 1 for a UTF-16 code unit that code page 932 encodes and decodes back to itself (not by best
// fit), other than the controls U+0000-U+001F, U+007F, U+0080 and the private-use area; else 0.
// One bit lookup in a fixed table made from data/fonts/cp932_glyphs.txt.
BOOL Xl_IsCp932Char(WCHAR character);
