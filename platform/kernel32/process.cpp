// Process starts and debug output, recorded for the host instead of acted on: no Windows program
// can run here, and the debugger output has no debugger to go to.
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

// Keeps what CreateProcessW and OutputDebugStringW are given in one store for the whole process,
// from which the two Take functions collect it. The four functions reach the store through
// Recorded() and hold its lock while they touch a list, so calls from several threads do not
// collide. A Take call hands over what has gathered and leaves that list empty; a sandbox reset
// empties both.
struct Records {
    std::mutex lock;
    std::vector<platform::ProcessStart> starts;
    std::vector<std::u16string> debug;
};

Records& Recorded()
{
    // Made on the first call and never deleted, so the reset handler, which keeps the bare
    // pointer, cannot outlive it. The initializer of a static runs once, so the handler is also
    // registered once.
    static Records* records = [] {
        auto* made = new Records;
        platform::OnSandboxReset([made] {
            std::lock_guard<std::mutex> guard(made->lock);
            made->starts.clear();
            made->debug.clear();
        });
        return made;
    }();
    return *records;
}

}  // namespace

WINBASEAPI BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                               LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                               LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                               PROCESS_INFORMATION* processInformation)
{
    if ((!applicationName && !commandLine) || !startupInfo || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::ProcessStart start;
    start.application = wstr::View(applicationName);
    start.commandLine = wstr::View(commandLine);
    start.inheritHandles = inheritHandles;
    start.creationFlags = creationFlags;
    // Only the presence of an environment block is kept, not its contents.
    start.environment = environment != nullptr;
    start.currentDirectory = wstr::View(currentDirectory);
    {
        Records& records = Recorded();
        std::lock_guard<std::mutex> guard(records.lock);
        records.starts.push_back(std::move(start));
    }
    *processInformation = {};
    // The caller sees success, but with null handles and zero ids, as there is no process behind
    // them.
    return TRUE;
}

WINBASEAPI void OutputDebugStringW(LPCWSTR text)
{
    Records& records = Recorded();
    std::lock_guard<std::mutex> guard(records.lock);
    records.debug.emplace_back(wstr::View(text));
}

namespace platform {

std::vector<ProcessStart> TakeProcessStarts()
{
    Records& records = Recorded();
    std::lock_guard<std::mutex> guard(records.lock);
    std::vector<ProcessStart> taken;
    // The swap under the lock means a start recorded at the same time lands in this batch or the
    // next, never in both.
    taken.swap(records.starts);
    return taken;
}

std::vector<std::u16string> TakeDebugOutput()
{
    Records& records = Recorded();
    std::lock_guard<std::mutex> guard(records.lock);
    std::vector<std::u16string> taken;
    taken.swap(records.debug);
    return taken;
}

}  // namespace platform
