// Window messages without windows: a broadcast reaches no window and is recorded for tests; the
// common controls need no start-up.
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/user32.h"

namespace {

// The lock guards the messages: recording, taking and the sandbox reset each hold it while they
// touch the vector.
struct BroadcastRecord {
    std::mutex lock;
    std::vector<platform::BroadcastMessage> messages;
};

BroadcastRecord& Record()
{
    // Made on first use and never freed, so the pointer the reset hook captured stays valid; the
    // static's initializer runs once, so the hook is registered once.
    static BroadcastRecord* record = [] {
        auto* made = new BroadcastRecord;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->messages.clear();
        });
        return made;
    }();
    return *record;
}

}  // namespace

WINBASEAPI LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                       UINT timeout, DWORD_PTR* result)
{
    // Cleared before the window is checked, so a refused call leaves 0 there too.
    if (result) *result = 0;
    if (window != HWND_BROADCAST) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    platform::BroadcastMessage sent;
    sent.message = message;
    sent.wParam = wParam;
    sent.flags = flags;
    sent.timeout = timeout;
    // Only this message's lParam is read as a string; for others it is neither dereferenced nor
    // recorded.
    if (message == WM_DEVMODECHANGE && lParam != 0) sent.text = reinterpret_cast<LPCWSTR>(lParam);
    BroadcastRecord& record = Record();
    std::lock_guard guard(record.lock);
    record.messages.push_back(std::move(sent));
    return 1;
}

WINBASEAPI void InitCommonControls() {}

WINBASEAPI BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    // The size must match exactly; the classes asked for are not looked at.
    return controls && controls->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace platform {

std::vector<BroadcastMessage> TakeBroadcastMessages()
{
    BroadcastRecord& record = Record();
    std::lock_guard guard(record.lock);
    // Swapping empties the record under the lock, so each broadcast is handed out once.
    std::vector<BroadcastMessage> taken;
    taken.swap(record.messages);
    return taken;
}

}  // namespace platform
