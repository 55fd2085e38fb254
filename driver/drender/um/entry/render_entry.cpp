// The DDI function table that QELMAR_G takes through QueryFunctionTblPtr, and the library's
// other exported answers to the engine.
#include <cstring>

#include "core/render_ddi.h"
#include "core/render_pdev.h"
#include "win/kernel32.h"

// Has nothing to release, but the engine's table needs an entry for this slot.
DLLEXPORT void DrvDisableDriver() {}

namespace {

// The order of the slots is the order QueryFunctionTblPtr copies them in.
const DRVFN kDdiFunctionTable[] = {
    {INDEX_DrvDisableDriver, ToPfn(&DrvDisableDriver)},
    {INDEX_DrvEnablePDEV, ToPfn(&DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, ToPfn(&DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, ToPfn(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, ToPfn(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, ToPfn(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, ToPfn(&DrvDisableSurface)},
    {INDEX_DrvBitBlt, ToPfn(&DrvBitBlt)},
    {INDEX_DrvStretchBlt, ToPfn(&DrvStretchBlt)},
    {INDEX_DrvCopyBits, ToPfn(&DrvCopyBits)},
    {INDEX_DrvGradientFill, ToPfn(&DrvGradientFill)},
    {INDEX_DrvStretchBltROP, ToPfn(&DrvStretchBltROP)},
    {INDEX_DrvTextOut, ToPfn(&DrvTextOut)},
    {INDEX_DrvGetGlyphMode, ToPfn(&DrvGetGlyphMode)},
    {INDEX_DrvRealizeBrush, ToPfn(&DrvRealizeBrush)},
    {INDEX_DrvPaint, ToPfn(&DrvPaint)},
    {INDEX_DrvFillPath, ToPfn(&DrvFillPath)},
    {INDEX_DrvStrokeAndFillPath, ToPfn(&DrvStrokeAndFillPath)},
    {INDEX_DrvLineTo, ToPfn(&DrvLineTo)},
    {INDEX_DrvStrokePath, ToPfn(&DrvStrokePath)},
    {INDEX_DrvStartDoc, ToPfn(&DrvStartDoc)},
    {INDEX_DrvStartPage, ToPfn(&DrvStartPage)},
    {INDEX_DrvSendPage, ToPfn(&DrvSendPage)},
    {INDEX_DrvEndDoc, ToPfn(&DrvEndDoc)},
    {INDEX_DrvStartBanding, ToPfn(&DrvStartBanding)},
    {INDEX_DrvNextBand, ToPfn(&DrvNextBand)},
    {INDEX_DrvQueryFont, ToPfn(&DrvQueryFont)},
    {INDEX_DrvQueryFontTree, ToPfn(&DrvQueryFontTree)},
    {INDEX_DrvQueryFontData, ToPfn(&DrvQueryFontData)},
    {INDEX_DrvDestroyFont, ToPfn(&DrvDestroyFont)},
    {INDEX_DrvQueryTrueTypeOutline, ToPfn(&DrvQueryTrueTypeOutline)},
    {INDEX_DrvEscape, ToPfn(&DrvEscape)},
};
// Counted from the array itself, so the size check and the copy below follow the table when it
// changes.
constexpr ULONG kDdiFunctionCount = sizeof kDdiFunctionTable / sizeof kDdiFunctionTable[0];
// Adding or removing an entry stops the build until this number is changed too, which keeps the
// count given to callers from shifting unnoticed.
static_assert(kDdiFunctionCount == 32);

}  // namespace

// Meant to be called twice: a null table asks for the number of entries, then a buffer of at least
// that many is filled. The count is in entries, not bytes. With 31 nothing is written and 0 is
// returned; with 40 the first 32 are filled and the rest stay untouched.
DLLEXPORT ULONG QueryFunctionTblPtr(DRVFN* table, ULONG count)
{
    // Tested before the count, which is therefore ignored in this query.
    if (table == nullptr) return kDdiFunctionCount;
    if (count < kDdiFunctionCount) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return 0;
    }
    // Copies the whole array in bytes. The entries point into this library, so they hold only
    // while it stays loaded.
    std::memcpy(table, kDdiFunctionTable, sizeof kDdiFunctionTable);
    return kDdiFunctionCount;
}

// Keeps no state and answers 0 to every call.
DLLEXPORT ULONG SetChildInfo() { return 0; }
