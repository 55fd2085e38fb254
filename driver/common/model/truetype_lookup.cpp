// TrueType face lookup by exact name, italic style first.
#include "model/truetype_lookup.h"

#include <initializer_list>

int CALLBACK Mdl_FontEnumTrueType(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM data)
{
    auto* search = reinterpret_cast<TrueTypeFaceSearch*>(data);
    search->found = 0;
    if (!font || !(fontType & TRUETYPE_FONTTYPE)) return 1;
    if (search->matchItalic && font->lfItalic != search->font.lfItalic) return 1;
    // The enumeration matches names without regard to case; the face must be the one asked for.
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (font->lfFaceName[i] != search->font.lfFaceName[i]) return 1;
        if (font->lfFaceName[i] == 0) break;
    }
    search->font = *font;
    search->found = 1;
    return 0;
}

BOOL Mdl_FindTrueTypeFont(HDC dc, const void*, LPCWSTR faceName, BYTE italic, LOGFONTW* out)
{
    if (!faceName || !out) return FALSE;
    LOGFONTW filter{};
    filter.lfCharSet = DEFAULT_CHARSET;
    // The face name field holds 32 characters; a name that fills it is kept without terminator.
    for (int i = 0; i < LF_FACESIZE && faceName[i]; ++i) filter.lfFaceName[i] = faceName[i];
    TrueTypeFaceSearch search{};
    search.font = filter;
    search.font.lfItalic = italic;
    for (INT matchItalic : {1, 0}) {
        search.matchItalic = matchItalic;
        search.found = 0;
        EnumFontFamiliesExW(dc, &filter, Mdl_FontEnumTrueType, reinterpret_cast<LPARAM>(&search), 0);
        if (search.found) break;
    }
    if (!search.found) return FALSE;
    *out = search.font;
    out->lfWidth = 0;
    out->lfWeight = 0;
    out->lfItalic = italic;
    return TRUE;
}
