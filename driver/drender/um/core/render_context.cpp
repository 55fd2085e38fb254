// The checked way from an engine handle to a PDEV: a handle or surface is taken only when it
// carries this driver's PDEV signatures and size, so that a stale or foreign handle is refused.
#include "core/render_pdev.h"
#include "win/kernel32.h"

BOOL Rnd_IsValidPdev(const void* pdev)
{
    if (pdev == nullptr) return FALSE;
    const auto* p = static_cast<const RenderPdev*>(pdev);
    return p->signature == kRenderPdevSignature && p->signature2 == kRenderPdevSignature && p->size == kRenderPdevSize;
}

RenderPdev* Rnd_PdevOfHandle(DHPDEV handle)
{
    if (!Rnd_IsValidPdev(handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<RenderPdev*>(handle);
}

RenderPdev* Rnd_PdevOfSurface(SURFOBJ* surface)
{
    return Rnd_PdevOfHandle(surface != nullptr ? surface->dhpdev : nullptr);
}
