// Message-sequence checks for the user interface tests: a recorder that keeps what the windows
// under test receive (through the platform's one observer), and a table of expected messages
// compared in one go, printing both listings with the scenario's name on a mismatch.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32.h"

namespace ui_test {

// Which fields of a message the comparison looks at. For WM_COMMAND the notification code is
// the high word of wParam and the id its low word; for WM_NOTIFY the code is the header's.
enum Field : unsigned {
    kMessageOnly = 0,
    kWParam = 1,
    kLParam = 2,
    kCode = 4,      // WM_COMMAND's or WM_NOTIFY's notification code
    kId = 8,        // WM_COMMAND's control id
    kOptional = 16  // may be missing from the actual sequence
};

struct Expected {
    HWND window;
    UINT message;
    platform::Delivery delivery;
    unsigned fields;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT code = 0;
    UINT id = 0;
};

struct Seen {
    HWND window;
    UINT message;
    platform::Delivery delivery;
    WPARAM wParam;
    LPARAM lParam;
    UINT code;
    UINT id;
};

// Records the messages of the windows it watches while it lives.
class Recorder {
public:
    Recorder();
    ~Recorder();
    void Watch(HWND window) { watched_.insert(window); }
    // Leaves out messages that do not matter to a scenario (focus, text queries). Painting
    // messages are left out unless a scenario takes them back (Unignore).
    void Ignore(std::initializer_list<UINT> messages) { ignored_.insert(messages.begin(), messages.end()); }
    void Unignore(std::initializer_list<UINT> messages)
    {
        for (UINT m : messages) ignored_.erase(m);
    }
    void Clear() { seen_.clear(); }
    const std::vector<Seen>& seen() const { return seen_; }

private:
    std::set<HWND> watched_;
    std::set<UINT> ignored_;
    std::vector<Seen> seen_;
};

// Compares; on a mismatch fails the test with both listings.
void ExpectSequence(const Recorder& recorder, const std::vector<Expected>& expected, const std::string& scenario);

// Convenience rows.
inline Expected Command(HWND parent, UINT id, UINT code)
{
    return Expected{parent, WM_COMMAND, platform::Delivery::Sent, kCode | kId, 0, 0, code, id};
}
inline Expected Notify(HWND parent, UINT code)
{
    return Expected{parent, WM_NOTIFY, platform::Delivery::Sent, kCode, 0, 0, code, 0};
}
inline Expected Sent(HWND window, UINT message, unsigned fields = kMessageOnly, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return Expected{window, message, platform::Delivery::Sent, fields, wParam, lParam, 0, 0};
}
inline Expected Posted(HWND window, UINT message, unsigned fields = kMessageOnly, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return Expected{window, message, platform::Delivery::Posted, fields, wParam, lParam, 0, 0};
}

// A window class of the test whose procedure hands every message to DefWindowProc and answers
// WM_NOTIFY with `notifyAnswer` (so a test can refuse a notification).
HWND MakeParent(int width = 600, int height = 400);
void SetNotifyAnswer(HWND parent, LRESULT answer);

}  // namespace ui_test
