// The TrueType face of a given name among the fonts of a device context, as the watermark, the
// print-time tab captions and the renderer's tab captions choose it. Nothing here creates a font.
#pragma once

#include "devmode/user_registry.h"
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

// The font a tab caption of `entry` is drawn in, in device units of 254 per inch: its face,
// italic for styles 2 and 3, bold for 1 and 3; for text across the tab (orientation 2) the face's
// vertical-writing variant "@face" when `dc` offers it, and a face `dc` lacks asked for by name
// alone. Turned for the sheet: text along the tab reads upward on a portrait sheet, across it
// downward; on a landscape sheet by the L270 rotation (`notL270` FALSE) as well.
LOGFONTW Mdl_TabCaptionFont(HDC dc, const ISPerPage& entry, bool portrait, bool notL270);
