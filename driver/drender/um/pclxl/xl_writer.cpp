// Life of the writer's state: connecting it, the graphics-state reset at page boundaries, and
// freeing the heap copies the cache and the white-pattern list hold.
#include "xl_writer.h"

#include <cstring>

const XlDocumentSettings& XlRenderHost::DocumentSettings()
{
    static const XlDocumentSettings kNoSettings{};
    return kNoSettings;
}

void Xl_InitWriter(XlWriter& xl, XlByteSink* sink, XlRenderHost* host, LONG xResolution, LONG yResolution)
{
    std::memset(&xl, 0, sizeof xl);
    xl.sink = sink;
    xl.host = host;
    xl.xResolution = xResolution;
    xl.yResolution = yResolution;
    Xl_ResetGraphicsState(xl, host != nullptr && host->NupMode() != 0);
}

void Xl_ResetGraphicsState(XlWriter& xl, bool nupLayout)
{
    XlGraphicsState& gs = xl.gs;
    delete[] gs.pBrushValue;
    delete[] gs.pPenValue;
    delete[] gs.pPalette;
    delete[] gs.pDashValue;
    const BYTE brushWhite = gs.fBrushWhite;  // the reset leaves it as it is

    std::memset(&gs, 0, sizeof gs);
    gs.nRop3Cache = -1;
    gs.bPatternTxMode = 0xFF;
    gs.bSourceTxMode = 0xFF;
    gs.wPenWidth = 0xFFFF;
    gs.bLineCap = 0xFF;
    gs.bLineJoin = 0xFF;
    // After a page start the printer's clip is the page already: the clip sent before is gone
    // with it, so an equal clip on the new page must be sent again.
    gs.fClipToPage = 0xFFFF;
    xl.clipCache = {};
    Xl_FreeClipPathCache(xl);
    delete[] xl.whitePatterns.ids;
    xl.whitePatterns = {};
    gs.wPatternId = 1;
    gs.fPatternPending = 1;
    gs.bBrushKind = XlKind::Unknown;
    gs.fBrushWhite = brushWhite;
    gs.bPenKind = XlKind::Unknown;
    gs.bColorSpaceKind = XlKind::Unknown;
    gs.bColorSpace = 0xFF;
    gs.bDashKind = XlKind::Unknown;
    gs.dwBrushForeColor = 0xFFFFFF;
    gs.dwBrushBackColor = 0xFFFFFF;
    // In N-up layouts the page transform changes the character attributes in force, so the
    // cache holds values no request matches.
    const float charValue = nupLayout ? -1.0f : 0.0f;
    gs.fCharScaleX = gs.fCharScaleY = charValue;
    gs.fCharShearX = gs.fCharShearY = charValue;
    gs.fCharBoldValue = charValue;
    gs.wCharAngle = nupLayout ? 0xFFFF : 0;
}

void Xl_FreeWriter(XlWriter& xl) { Xl_ResetGraphicsState(xl, false); }

void Xl_FreeClipPathCache(XlWriter& xl)
{
    XlClipPathCache& cache = xl.clipPathCache;
    if (cache.copies != nullptr)
        for (DWORD i = 0; i < cache.count; ++i) delete[] cache.copies[i];
    delete[] cache.copies;
    delete[] cache.lengths;
    cache = {};
}

XlStreamStatus Xl_GetStreamStatus(const XlWriter& xl) { return xl.status; }

void Xl_ClearStreamStatus(XlWriter& xl) { xl.status = XlStreamStatus::Ok; }
