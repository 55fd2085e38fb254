// The one dispatch path of messages to window procedures, the message queue and the timers.
// SendMessage, DispatchMessage, DefWindowProc's forwarding and CallWindowProc all reach a
// procedure through Deliver or InvokeEntry, so the observer sees every delivery and the subclass
// chain is walked by position, never by a procedure pointer that an out-of-order removal could
// have made stale. Timers run on the platform's clock (GetTickCount64), which a test can fix and
// move, so a test never sleeps.
#include <algorithm>
#include <deque>

#include "sandbox/sandbox.h"
#include "user32/win.h"
#include "win/kernel32.h"

namespace platform::ui {
namespace {

struct Frame {
    HWND window;
    unsigned serial;   // the chain entry running in this frame
    WNDPROC replaced;  // the procedure that entry was told it replaced
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    ULONGLONG due;
    TIMERPROC procedure;
};

struct QueueState {
    // The messages posted to windows and the keyboard input, each in its own queue: a message is
    // taken from the front of its queue without a walk past the other's (a long text typed at
    // once is many thousand characters waiting). Keyboard input is given out after the messages
    // posted to windows, as the system's input queue is; posted for no window in particular, it
    // goes to the window the keys go to when the queue gives it out.
    std::deque<MSG> posted;
    std::deque<MSG> input;
    std::vector<Timer> timers;
    std::vector<Frame> frames;
    int deliveryDepth = 0;
    MessageObserver observer;
    bool quit = false;
    int quitCode = 0;
    DWORD lastMessageTime = 0;
    UINT_PTR nextThreadTimer = 0x7F00;
};

QueueState& Queue()
{
    static QueueState* state = [] {
        auto* made = new QueueState;
        OnSandboxReset([made] {
            made->posted.clear();
            made->input.clear();
            made->timers.clear();
            made->observer = nullptr;
            made->quit = false;
        });
        return made;
    }();
    return *state;
}

// Puts a message at the back of the queue, stamped with the time and the cursor's place.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool input)
{
    MSG m{window, message, wParam, lParam, static_cast<DWORD>(GetTickCount64()), {}};
    GetCursorPos(&m.pt);
    (input ? Queue().input : Queue().posted).push_back(m);
}

LRESULT InvokeEntry(HWND window, const ProcedureEntry& entry, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueueState& q = Queue();
    q.frames.push_back(Frame{window, entry.serial, entry.replaced});
    LRESULT result = entry.subclass
                         ? entry.subclass(window, message, wParam, lParam, entry.subclassId, entry.subclassData)
                         : entry.procedure(window, message, wParam, lParam);
    q.frames.pop_back();
    return result;
}

bool Matches(const MSG& m, HWND window, UINT first, UINT last)
{
    if (window && m.hwnd != window) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// The innermost frame running an entry of `window`'s chain; null when none runs.
const Frame* RunningFrame(HWND window)
{
    const auto& frames = Queue().frames;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (it->window == window) return &*it;
    return nullptr;
}

// How many entries of the chain lie below the one a frame runs: those made before it, which
// stays true when the running entry itself has meanwhile left the chain.
size_t EntriesBelow(const Window& w, const Frame& frame)
{
    size_t below = 0;
    while (below < w.procedures.size() && w.procedures[below].serial < frame.serial) ++below;
    return below;
}

}  // namespace

LRESULT CallNextProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    const Frame* frame = w ? RunningFrame(window) : nullptr;
    const size_t below = frame ? EntriesBelow(*w, *frame) : 0;
    if (below == 0) return DefWindowProcW(window, message, wParam, lParam);
    ProcedureEntry next = w->procedures[below - 1];
    return InvokeEntry(window, next, message, wParam, lParam);
}

LRESULT Deliver(Window& window, UINT message, WPARAM wParam, LPARAM lParam, Delivery how)
{
    QueueState& q = Queue();
    HWND handle = window.handle;
    if (q.observer) {
        MessageEvent event{handle, message, wParam, lParam, how, q.deliveryDepth};
        MessageObserver observer = q.observer;
        observer(event);
        if (!PeekWindowRecord(handle)) return 0;
    }
    ProcedureEntry top = window.procedures.back();
    ++q.deliveryDepth;
    LRESULT result = InvokeEntry(handle, top, message, wParam, lParam);
    --q.deliveryDepth;
    return result;
}

LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = PeekWindowRecord(window);
    return w ? Deliver(*w, message, wParam, lParam, Delivery::Sent) : 0;
}

void NotifyParent(HWND control, WORD code)
{
    Window* w = PeekWindowRecord(control);
    if (!w) return;
    SendTo(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR& header)
{
    Window* w = PeekWindowRecord(control);
    if (!w) return 0;
    header.hwndFrom = control;
    header.idFrom = w->id;
    return SendTo(w->parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(&header));
}

void ForgetWindowMessages(HWND window)
{
    for (std::deque<MSG>* queue : {&Queue().posted, &Queue().input}) {
        const auto gone = std::stable_partition(queue->begin(), queue->end(),
                                                [window](const MSG& m) { return !window || m.hwnd != window; });
        // The keys pressed for the window went down and up all the same.
        for (auto it = gone; it != queue->end(); ++it) NoteKeyMessage(*it);
        queue->erase(gone, queue->end());
    }
}

bool HasPostedMessages() { return !Queue().posted.empty() || !Queue().input.empty(); }

void PostKeyboardMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Post(window, message, wParam, lParam, true);
}

void ForgetWindowTimers(HWND window)
{
    auto& timers = Queue().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

}  // namespace platform::ui

using platform::Delivery;
using platform::ui::Deliver;
using platform::ui::FindWindowRecord;
using platform::ui::PeekWindowRecord;
using platform::ui::Queue;
using platform::ui::Window;

WINBASEAPI LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = FindWindowRecord(window);
    return w ? Deliver(*w, message, wParam, lParam, Delivery::Sent) : 0;
}

WINBASEAPI BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window) {
        Window* w = FindWindowRecord(window);
        if (!w) return FALSE;
        if (w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    platform::ui::Post(window, message, wParam, lParam, false);
    return TRUE;
}

WINBASEAPI void PostQuitMessage(int exitCode)
{
    Queue().quit = true;
    Queue().quitCode = exitCode;
}

namespace platform::ui {
namespace {

// The first message of the kind asked for (`input` or not) that matches, given out (and removed
// with PM_REMOVE); false when there is none.
bool TakePosted(bool input, MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    QueueState& q = Queue();
    std::deque<MSG>& queue = input ? q.input : q.posted;
    for (auto it = queue.begin(); it != queue.end();) {
        MSG m = *it;
        if (input && !m.hwnd) {
            m.hwnd = platform::KeyboardTarget();
            if (!m.hwnd) m.hwnd = GetActiveWindow();
            // Keys that no window can take still go down and up.
            if (!m.hwnd && (remove & PM_REMOVE)) {
                it = queue.erase(it);
                NoteKeyMessage(m);
                continue;
            }
        }
        if (!Matches(m, window, first, last)) {
            ++it;
            continue;
        }
        if (message) *message = m;
        q.lastMessageTime = m.time;
        if (remove & PM_REMOVE) {
            // The keyboard's state follows the key messages as they are taken.
            queue.erase(it);
            NoteKeyMessage(m);
        }
        return true;
    }
    return false;
}

}  // namespace
}  // namespace platform::ui

WINBASEAPI BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    using namespace platform::ui;
    QueueState& q = Queue();
    if (TakePosted(false, message, window, first, last, remove) ||
        TakePosted(true, message, window, first, last, remove))
        return TRUE;
    if (q.quit && (first == 0 && last == 0)) {
        if (message) *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, 0, {}};
        if (remove & PM_REMOVE) q.quit = false;
        return TRUE;
    }
    // Painting, when nothing else waits: the message stays until the window is painted.
    if (first == 0 && last == 0 ? true : (WM_PAINT >= first && WM_PAINT <= last)) {
        if (HWND paint = NextWindowToPaint(window)) {
            if (message) *message = MSG{paint, WM_PAINT, 0, 0, static_cast<DWORD>(GetTickCount64()), {}};
            return TRUE;
        }
    }
    // Timers whose time has come, one at a time, the earliest first.
    ULONGLONG now = GetTickCount64();
    Timer* due = nullptr;
    for (Timer& t : q.timers)
        if (t.due <= now && (!window || t.window == window) && (!due || t.due < due->due)) due = &t;
    if (due && (first == 0 && last == 0 ? true : (WM_TIMER >= first && WM_TIMER <= last))) {
        if (message)
            *message = MSG{
                due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), static_cast<DWORD>(now), {}};
        if (remove & PM_REMOVE) due->due = now + due->elapse;
        return TRUE;
    }
    return FALSE;
}

WINBASEAPI BOOL GetMessageW(MSG* message, HWND window, UINT first, UINT last)
{
    if (PeekMessageW(message, window, first, last, PM_REMOVE)) return message->message == WM_QUIT ? FALSE : TRUE;
    // Nothing will ever arrive in a headless queue that is empty: end the caller's loop as if it
    // had been told to quit, rather than wait for ever.
    platform::ui::LogWarning("GetMessage on an empty queue: answered with WM_QUIT");
    if (message) *message = MSG{nullptr, WM_QUIT, 0, 0, 0, {}};
    return FALSE;
}

// A key that types a character gives it to the same window next, before anything queued after
// the key (its release).
WINBASEAPI BOOL TranslateMessage(const MSG* message)
{
    if (!message) return FALSE;
    const UINT kind = message->message;
    if (kind != WM_KEYDOWN && kind != WM_SYSKEYDOWN) return kind == WM_KEYUP || kind == WM_SYSKEYUP;
    const char16_t typed = platform::ui::TypedCharacter(static_cast<int>(message->wParam));
    if (typed && PeekWindowRecord(message->hwnd)) {
        MSG character = *message;
        character.message = kind == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        character.wParam = typed;
        Queue().posted.push_front(character);
    }
    return TRUE;
}

WINBASEAPI LRESULT DispatchMessageW(const MSG* message)
{
    if (!message) return 0;
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        if (message->hwnd && !PeekWindowRecord(message->hwnd)) return 0;
        procedure(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(GetTickCount64()));
        return 0;
    }
    if (!message->hwnd) return 0;
    Window* w = FindWindowRecord(message->hwnd);
    if (!w) return 0;
    const LRESULT result = Deliver(*w, message->message, message->wParam, message->lParam, Delivery::Posted);
    if (message->message == WM_PAINT) platform::ui::FinishPaintMessage(message->hwnd);
    return result;
}

WINBASEAPI DWORD GetMessageTime() { return Queue().lastMessageTime; }

WINBASEAPI LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace platform::ui;
    if (!procedure) return 0;
    Window* w = PeekWindowRecord(window);
    if (!w) return procedure(window, message, wParam, lParam);
    const auto& chain = w->procedures;
    if (const Frame* frame = RunningFrame(window)) {
        const size_t below = EntriesBelow(*w, *frame);
        if (below > 0) {
            // From an entry of the chain the call goes down it, never up and never out of it: the
            // procedure the entry replaced means the next one down as the chain stands now (also
            // when it has since left the chain), and so does any procedure that is no longer
            // below it, so that a previous procedure kept from an earlier install cannot call
            // back into the entries above. One further down named directly is called.
            if (procedure != frame->replaced)
                for (size_t i = below; i-- > 0;)
                    if (chain[i].procedure == procedure) {
                        ProcedureEntry entry = chain[i];
                        return InvokeEntry(window, entry, message, wParam, lParam);
                    }
            ProcedureEntry next = chain[below - 1];
            return InvokeEntry(window, next, message, wParam, lParam);
        }
    }
    // Not from a subclass of this window: a procedure of the chain named directly, searched from
    // the top, else the procedure itself.
    for (size_t i = chain.size(); i-- > 0;)
        if (chain[i].procedure == procedure) {
            ProcedureEntry entry = chain[i];
            return InvokeEntry(window, entry, message, wParam, lParam);
        }
    return procedure(window, message, wParam, lParam);
}

WINBASEAPI UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    using namespace platform::ui;
    if (window) {
        Window* w = FindWindowRecord(window);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    }
    QueueState& q = Queue();
    if (!window) id = q.nextThreadTimer++;
    elapse = std::max<UINT>(elapse, 10);
    ULONGLONG due = GetTickCount64() + elapse;
    for (Timer& t : q.timers)
        if (t.window == window && t.id == id) {
            t = Timer{window, id, elapse, due, procedure};
            return window ? 1 : id;
        }
    q.timers.push_back(Timer{window, id, elapse, due, procedure});
    return window ? (id ? id : 1) : id;
}

WINBASEAPI BOOL KillTimer(HWND window, UINT_PTR id)
{
    auto& timers = Queue().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const platform::ui::Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    timers.erase(it);
    return TRUE;
}

namespace platform {

void SetMessageObserver(MessageObserver observer) { ui::Queue().observer = std::move(observer); }

int RunUntilIdle()
{
    // A message that posts itself again for ever would keep a test from ending: stop after a
    // bound and say so.
    constexpr int kLimit = 100000;
    int dispatched = 0;
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
        if (++dispatched >= kLimit) {
            ui::LogWarning("RunUntilIdle: the queue does not run dry");
            break;
        }
    }
    return dispatched;
}

}  // namespace platform
