// The TrueType face of a given name among the fonts of a device context, as the watermark, the
// print-time tab captions and the renderer's tab captions choose it. Nothing here creates a font.
#pragma once

#include "win/gdi32.h"
#include "win/types.h"

// What the enumeration callback works on: the wanted face and italic byte in `font` on entry,
// the face found on return.
struct TrueTypeFaceSearch {
    LOGFONTW font;
    INT found;        // 1 once a face passed every test
    INT matchItalic;  // 1 in the first pass: only faces with the wanted italic byte pass
};
static_assert(sizeof(LOGFONTW) == 92);
static_assert(sizeof(TrueTypeFaceSearch) == 100);

// Enumeration callback over a TrueTypeFaceSearch: takes the first TrueType font whose face name
// equals the wanted one exactly (letter case counts) and, in the first pass, whose italic byte is
// the wanted one; answers 0 to stop the enumeration there.
int CALLBACK Mdl_FontEnumTrueType(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM search);

// TRUE when `dc` offers a TrueType face named `faceName` (at most 32 characters are used): the
// same italic style first, then any. `out` then holds that face with lfWidth and lfWeight 0 (the
// font mapper's defaults) and lfItalic = `italic`; it is left untouched on FALSE.
BOOL Mdl_FindTrueTypeFont(HDC dc, const void* ignored, LPCWSTR faceName, BYTE italic, LOGFONTW* out);
