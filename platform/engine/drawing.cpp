// The engine's own drawing of paths, lines, area fills and text into surfaces, which a driver
// falls back on for calls it does not handle itself. Not built yet: every call logs and fails.
// Transfers and gradients with real pixels are in raster.cpp.
#include "engine/engine_objects.h"
#include "win/kernel32.h"

using platform::engine::LogNotImplemented;

namespace {

BOOL NotImplemented(const char* function)
{
    LogNotImplemented(function);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

}  // namespace

BOOL EngTextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX)
{
    return NotImplemented(__func__);
}

BOOL EngStrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX)
{
    return NotImplemented(__func__);
}

BOOL EngFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG) { return NotImplemented(__func__); }

BOOL EngPaint(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX) { return NotImplemented(__func__); }

BOOL EngLineTo(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX) { return NotImplemented(__func__); }

BOOL EngStrokeAndFillPath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX,
                          FLONG)
{
    return NotImplemented(__func__);
}
