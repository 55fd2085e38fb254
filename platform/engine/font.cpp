// Font and string objects as a driver reads them: the font's metrics, transform, file image and
// glyphs, the glyph positions of a string and its code page, and glyph sets computed from a code
// page. The objects themselves are made in font_glyphs.cpp.
#include <algorithm>
#include <cstring>

#include "engine/engine_objects.h"
#include "win/kernel32.h"

using namespace platform::engine;

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo)
{
    Font* font = FontFromObject(pfo);
    return font ? reinterpret_cast<IFIMETRICS*>(font->metrics.data()) : nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo)
{
    Font* font = FontFromObject(pfo);
    return font ? &font->xform->xo : nullptr;
}

// One glyph per call, as drivers ask: its GLYPHDATA with bits (FO_GLYPHBITS) or an outline
// (FO_PATHOBJ), valid while the font lives. 0 for anything else.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph)
{
    if (ppvGlyph) *ppvGlyph = nullptr;
    Font* font = FontFromObject(pfo);
    if (!font || cGlyph != 1 || !phg || !ppvGlyph || (iMode != FO_GLYPHBITS && iMode != FO_PATHOBJ)) return 0;
    FontGlyph* glyph = FontGlyphOf(*font, *phg, iMode);
    if (!glyph) return 0;
    *ppvGlyph = &glyph->data;
    return 1;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile)
{
    Font* font = FontFromObject(pfo);
    const bool hasFile = font && font->file;
    if (pcjFile) *pcjFile = hasFile ? static_cast<ULONG>(font->file->image.size()) : 0;
    return hasFile ? const_cast<BYTE*>(font->file->image.data()) : nullptr;
}

void STROBJ_vEnumStart(STROBJ* pstro)
{
    if (String* string = StringFromObject(pstro)) string->enumerated = false;
}

// All glyphs in one batch; FALSE says no batch follows.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos)
{
    String* string = StringFromObject(pstro);
    const bool give = string && !string->enumerated;
    if (pc) *pc = give ? static_cast<ULONG>(string->positions.size()) : 0;
    if (ppgpos) *ppgpos = give ? string->positions.data() : nullptr;
    if (string) string->enumerated = true;
    return FALSE;
}

DWORD STROBJ_dwGetCodePage(STROBJ* pstro)
{
    String* string = StringFromObject(pstro);
    return string ? string->codePage : 0;
}

// The glyph set of `cChars` single-byte codes from `nFirstChar` in a code page (0: the active
// ANSI code page): each code's UTF-16 character, runs of consecutive characters, the code itself
// as glyph handle. One block from LocalAlloc (the caller frees it with LocalFree): header, runs,
// then the handle arrays the runs point to.
FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars)
{
    if (nFirstChar < 0 || cChars <= 0 || nFirstChar + cChars > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::pair<WCHAR, HGLYPH>> characters;
    for (INT code = nFirstChar; code < nFirstChar + cChars; ++code) {
        const char byte = static_cast<char>(code);
        WCHAR wide = 0;
        if (MultiByteToWideChar(nCodePage == 0 ? CP_ACP : static_cast<UINT>(nCodePage), 0, &byte, 1, &wide, 1) == 1)
            characters.push_back({wide, static_cast<HGLYPH>(code)});
    }
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     characters.end());
    std::vector<std::pair<size_t, size_t>> runs;  // first index, count
    for (size_t i = 0; i < characters.size(); ++i) {
        if (!runs.empty() && characters[i].first == characters[i - 1].first + 1) ++runs.back().second;
        else runs.push_back({i, 1});
    }
    const size_t header = offsetof(FD_GLYPHSET, awcrun) + sizeof(WCRUN) * std::max<size_t>(runs.size(), 1);
    auto* set = static_cast<FD_GLYPHSET*>(LocalAlloc(LMEM_ZEROINIT, header + sizeof(HGLYPH) * characters.size()));
    if (!set) return nullptr;
    set->cjThis = static_cast<ULONG>(header);
    set->flAccel = 0;
    set->cGlyphsSupported = static_cast<ULONG>(characters.size());
    set->cRuns = static_cast<ULONG>(runs.size());
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + header);
    for (size_t r = 0; r < runs.size(); ++r) {
        WCRUN& run = set->awcrun[r];
        run.wcLow = characters[runs[r].first].first;
        run.cGlyphs = static_cast<USHORT>(runs[r].second);
        run.phg = handles + runs[r].first;
        for (size_t i = 0; i < runs[r].second; ++i) run.phg[i] = characters[runs[r].first + i].second;
    }
    return set;
}
