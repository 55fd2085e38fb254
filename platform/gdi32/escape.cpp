// ExtEscape of an application's device context: handed to the handler set for that context.
#include <map>
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/gdi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

// Keeps one escape handler and its context pointer per device context and passes each ExtEscape
// call to the one set for its DC. SetDcEscapeHandler fills the map, ExtEscape reads it, and a
// sandbox reset empties it, all under one lock.
struct Handler {
    platform::EscapeHandler function = nullptr;
    void* context = nullptr;
};

struct EscapeHandlers {
    std::mutex lock;
    std::map<HDC, Handler> byDc;
};

EscapeHandlers& Handlers()
{
    // Built on first use, which also registers the reset callback just once; never deleted, so the
    // pointer that callback captured stays valid.
    static EscapeHandlers* handlers = [] {
        auto* made = new EscapeHandlers;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->byDc.clear();
        });
        return made;
    }();
    return *handlers;
}

}  // namespace

WINBASEAPI int ExtEscape(HDC dc, int escape, int inputSize, LPCSTR input, int outputSize, LPSTR output)
{
    // Copied out so the lock is released before the call: a handler may itself call ExtEscape or
    // SetDcEscapeHandler without deadlocking on the non-recursive mutex.
    Handler handler;
    {
        EscapeHandlers& handlers = Handlers();
        std::lock_guard guard(handlers.lock);
        auto found = handlers.byDc.find(dc);
        if (found != handlers.byDc.end()) handler = found->second;
    }
    if (!handler.function) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // A null buffer is accepted only with size 0.
    if (inputSize < 0 || (inputSize > 0 && !input) || outputSize < 0 || (outputSize > 0 && !output)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return handler.function(handler.context, escape, inputSize, input, outputSize, output);
}

namespace platform {

void SetDcEscapeHandler(HDC dc, EscapeHandler handler, void* context)
{
    EscapeHandlers& handlers = Handlers();
    std::lock_guard guard(handlers.lock);
    // A second handler for the same DC replaces the first; a null one removes the entry.
    if (handler) handlers.byDc[dc] = Handler{handler, context};
    else handlers.byDc.erase(dc);
}

}  // namespace platform
