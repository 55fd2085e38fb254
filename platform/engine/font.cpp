// Font and string objects. The engine's fonts (glyph sets, metrics, glyph enumeration) come with
// the font rasterizer; until then every service here logs that it is not implemented and fails.
#include "engine/engine_objects.h"
#include "win/kernel32.h"

using platform::engine::LogNotImplemented;

namespace {

void NotImplemented(const char* function)
{
    LogNotImplemented(function);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* pfo)
{
    NotImplemented(__func__);
    return nullptr;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* pfo)
{
    NotImplemented(__func__);
    return nullptr;
}

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph)
{
    NotImplemented(__func__);
    return 0;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile)
{
    NotImplemented(__func__);
    if (pcjFile) *pcjFile = 0;
    return nullptr;
}

void STROBJ_vEnumStart(STROBJ* pstro) { NotImplemented(__func__); }

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos)
{
    NotImplemented(__func__);
    if (pc) *pc = 0;
    if (ppgpos) *ppgpos = nullptr;
    return FALSE;
}

DWORD STROBJ_dwGetCodePage(STROBJ* pstro)
{
    NotImplemented(__func__);
    return 0;
}

FD_GLYPHSET* EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars)
{
    NotImplemented(__func__);
    return nullptr;
}
