// TrueType face lookup by exact name, italic style first.
#include "model/truetype_lookup.h"

#include <algorithm>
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

LOGFONTW Mdl_TabCaptionFont(HDC dc, const ISPerPage& entry, bool portrait, bool notL270)
{
    const LONG style = entry.nStyle;
    const bool italic = style == 2 || style == 3, bold = style == 1 || style == 3;
    WCHAR face[LF_FACESIZE] = {};
    for (size_t i = 0; i + 1 < LF_FACESIZE && entry.szFontName[i] != 0; ++i) face[i] = entry.szFontName[i];
    LOGFONTW font{};
    bool found = false;
    if (entry.nOrient == 2) {
        WCHAR atFace[LF_FACESIZE] = {u'@'};
        for (size_t i = 0; i + 2 < LF_FACESIZE && face[i] != 0; ++i) atFace[i + 1] = face[i];
        found = Mdl_FindTrueTypeFont(dc, nullptr, atFace, italic ? 1 : 0, &font);
    }
    if (!found) found = Mdl_FindTrueTypeFont(dc, nullptr, face, italic ? 1 : 0, &font);
    if (found) {
        if (bold) font.lfWeight = FW_BOLD;
    } else {
        font = LOGFONTW{};
        font.lfItalic = italic;
        font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        std::copy(face, face + LF_FACESIZE, font.lfFaceName);
    }
    const DWORD points = entry.dwSize;
    font.lfHeight = -static_cast<LONG>(points * 254u / 72u);
    font.lfWidth = 0;
    const bool vertical = entry.nOrient == 1;
    font.lfEscapement = portrait ? (vertical ? 900 : 2700) : (vertical != !notL270 ? 0 : 1800);
    font.lfOrientation = font.lfEscapement;
    return font;
}
