// The font and text entries of the DDI table: the glyph mode, text output, the device-font
// queries and the end of a font realization; the job's downloaded-font list; the conversions
// between wide and 8-bit text.
#include "paint/render_text.h"

#include "core/render_ddi.h"
#include "win/kernel32.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr BYTE kLightWeights[] = {2, 3, 4};  // PANOSE weights of light faces

bool IsLightWeight(const IFIMETRICS* ifi)
{
    if (ifi == nullptr) return false;
    for (BYTE weight : kLightWeights)
        if (ifi->panose.bWeight == weight) return true;
    return false;
}

const WCHAR* FamilyNameOf(const IFIMETRICS* ifi)
{
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

}  // namespace

unsigned Rnd_DeviceFontCount(const RenderPdev* pdev)
{
    // The settings byte can be raised by a settings record sent by escape after the table was
    // loaded, so the table's own size bounds it.
    return std::min<unsigned>(pdev->currentBlock->oem.byDeviceFontCount, Xl_DeviceFontTableCount(pdev->deviceFonts));
}

bool Rnd_IsType1Font(FONTOBJ* fo, const IFIMETRICS* ifi)
{
    return (fo->flFontType & FO_POSTSCRIPT) != 0 || (ifi != nullptr && (ifi->flInfo & FM_INFO_TECH_TYPE1) != 0);
}

ULONG DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* fo)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(dhpdev);
    if (fo == nullptr) return FO_HGLYPHS;
    const FLONG fl = fo->flFontType;
    const IFIMETRICS* ifi = FONTOBJ_pifi(fo);
    const bool dbcs = (fl & FO_DBCS_FONT) != 0;
    const bool simBoldLight = (fl & FO_SIM_BOLD) != 0 && IsLightWeight(ifi);
    if (dbcs && ifi != nullptr && ifi->jWinCharSet != SHIFTJIS_CHARSET) return FO_GLYPHBITS;
    if (dbcs && simBoldLight) return FO_PATHOBJ;
    if (dbcs && ifi != nullptr && FamilyNameOf(ifi)[0] == u'@') return FO_GLYPHBITS;
    if (fl & FO_TYPE_RASTER) return FO_PATHOBJ;
    if (fl & (FO_TYPE_DEVICE | FO_TYPE_TRUETYPE)) return simBoldLight ? FO_PATHOBJ : FO_HGLYPHS;
    if (Rnd_IsType1Font(fo, ifi)) {
        XFORMOBJ* xo = FONTOBJ_pxoGetXform(fo);
        const LONG resolution = pdev != nullptr ? pdev->currentBlock->oem.nResoV : 0;
        if (xo != nullptr && ifi != nullptr && resolution > 0) {
            const WORD height = Xl_GetEmHeight(xo, ifi->fwdUnitsPerEm);
            if ((WORD(height * 720 / resolution) + 9) / 10 >= 100) return FO_PATHOBJ;
        }
        if ((fl & FO_SIM_BOLD) != 0 && ifi != nullptr && ifi->panose.bWeight <= 4) return FO_PATHOBJ;
        return FO_HGLYPHS;
    }
    return (fl & 0x0F) != 0 || fo->iTTUniq != 0 ? FO_HGLYPHS : FO_PATHOBJ;
}

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix)
{
    RenderPdev* pdev = pso != nullptr && Rnd_IsValidPdev(reinterpret_cast<void*>(pso->dhpdev))
                           ? reinterpret_cast<RenderPdev*>(pso->dhpdev)
                           : nullptr;
    if (pdev == nullptr)
        return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
    pdev->drawnOnPage = 1;
    if (pdev->outputCancelled != 0) return TRUE;
    return Xl_TextOut(pdev, pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

IFIMETRICS* DrvQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR* pid)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(dhpdev);
    if (pdev == nullptr) return nullptr;
    if (pid != nullptr) *pid = 0;
    if (iFace < 1 || iFace > Rnd_DeviceFontCount(pdev) || pdev->deviceFonts == nullptr) return nullptr;
    return pdev->deviceFonts[iFace - 1].metrics;
}

PVOID DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR* pid)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(dhpdev);
    if (pdev == nullptr) return nullptr;
    if (pid != nullptr) *pid = 0;
    if (iMode != QFT_GLYPHSET || iFace < 1 || iFace > Rnd_DeviceFontCount(pdev) || pdev->deviceFonts == nullptr)
        return nullptr;
    return pdev->deviceFonts[iFace - 1].glyphSet;
}

LONG DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv, ULONG cjSize)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(dhpdev);
    if (pdev == nullptr) return FD_ERROR;
    return Xl_QueryDeviceFontData(pdev->deviceFonts, Rnd_DeviceFontCount(pdev), pdev->currentBlock->oem.nResoV, pfo,
                                  iMode, hg, pgd, pv, cjSize);
}

LONG DrvQueryTrueTypeOutline(DHPDEV dhpdev, FONTOBJ*, HGLYPH, BOOL, GLYPHDATA*, ULONG, TTPOLYGONHEADER*)
{
    return Rnd_PdevOfHandle(dhpdev) != nullptr ? 0 : FD_ERROR;
}

void DrvDestroyFont(FONTOBJ* pfo)
{
    if (pfo == nullptr) return;
    Rnd_FreeTrueTypeFontInfo(pfo);
}

// ---- Downloaded fonts of the job ----

void Rnd_CreateDownloadedFonts(RenderPdev* pdev)
{
    Rnd_FreeDownloadedFonts(pdev);
    Xl_CreateDownloadedFontList(pdev->downloadedFonts);
}

void Rnd_RemoveDownloadedFonts(RenderPdev* pdev) { Xl_RemoveDownloadedFonts(pdev->xl, pdev->downloadedFonts); }

void Rnd_FreeDownloadedFonts(RenderPdev* pdev)
{
    Rnd_FreeTrueTypeFiles(pdev);
    Xl_FreeDownloadedFontList(pdev->downloadedFonts);
}

void Rnd_StartPageText(RenderPdev* pdev)
{
    pdev->downloadedFonts.currentFontKey = 0;
    std::memset(pdev->downloadedFonts.currentFontName, 0, sizeof pdev->downloadedFonts.currentFontName);
    if (Is(pdev->currentBlock->oem.nFontDownLoad, FontDownload::Bitmap)) Rnd_RemoveDownloadedFonts(pdev);
}

// ---- Conversions ----

int Xl_WideToAnsi(const WCHAR* wide, int count, char* out, int outSize, int codePage)
{
    if (out == nullptr || outSize <= 0) return 0;
    std::memset(out, 0, size_t(outSize));
    if (wide != nullptr && (count > 0 || count == -1))
        WideCharToMultiByte(codePage == -1 ? CP_ACP : UINT(codePage), 0, wide, count, out, outSize - 1, nullptr,
                            nullptr);
    out[outSize - 1] = 0;
    return int(std::strlen(out));
}

int Xl_AnsiToWide(const char* ansi, int count, WCHAR* out, int outSize)
{
    const int capacity = outSize / 2;
    if (out == nullptr || capacity <= 0) return 0;
    std::memset(out, 0, size_t(capacity) * sizeof(WCHAR));
    if (ansi != nullptr && (count > 0 || count == -1)) MultiByteToWideChar(CP_ACP, 0, ansi, count, out, capacity - 1);
    out[capacity - 1] = 0;
    int length = 0;
    while (out[length] != 0) ++length;
    return length;
}
