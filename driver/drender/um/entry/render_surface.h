// What the renderer tells the engine about the device (GDIINFO, DEVINFO) and the drawing surface:
// a device-managed surface without bits on which every drawing call is hooked, with its band
// table and the work block that holds the output buffer.
#pragma once

#include "core/render_pdev.h"

// The built-in halftone information given to the engine.
DEVHTINFO Rnd_BuiltInHalftone();
// Clears `size` bytes of the caller's record and fills at most the record's own size.
void Rnd_FillGdiInfo(GDIINFO* out, ULONG size, const RenderPdev* pdev);
void Rnd_FillDevInfo(DEVINFO* out, ULONG size, const RenderPdev* pdev);
