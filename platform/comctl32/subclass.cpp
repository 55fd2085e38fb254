// Window subclasses (SetWindowSubclass): entries on a window's procedure chain that are found by
// their procedure and id, so that each comes off by itself wherever the other entries, and the
// window procedures set with GWLP_WNDPROC, stand. The chain itself and its walk are the window
// manager's (user32/win.h, user32/message.cpp).
#include <algorithm>

#include "user32/win.h"
#include "win/commctrl.h"

namespace platform::ui {
namespace {

// The subclass entry of `procedure` and `id`; a window procedure's entry (no subclass procedure)
// is never one, whatever is asked.
std::vector<ProcedureEntry>::iterator FindSubclass(Window& w, SUBCLASSPROC procedure, UINT_PTR id)
{
    return std::find_if(w.procedures.begin(), w.procedures.end(), [&](const ProcedureEntry& entry) {
        return entry.subclass && entry.subclass == procedure && entry.subclassId == id;
    });
}

}  // namespace
}  // namespace platform::ui

using platform::ui::FindWindowRecord;
using platform::ui::Window;

WINBASEAPI BOOL SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data)
{
    Window* w = FindWindowRecord(window);
    if (!w || !procedure) return FALSE;
    if (auto it = platform::ui::FindSubclass(*w, procedure, id); it != w->procedures.end()) {
        it->subclassData = data;
        return TRUE;
    }
    platform::ui::ProcedureEntry entry;
    entry.serial = platform::ui::NextProcedureSerial();
    entry.subclass = procedure;
    entry.subclassId = id;
    entry.subclassData = data;
    w->procedures.push_back(entry);
    return TRUE;
}

WINBASEAPI BOOL RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id)
{
    Window* w = FindWindowRecord(window);
    if (!w) return FALSE;
    auto it = platform::ui::FindSubclass(*w, procedure, id);
    if (it == w->procedures.end()) return FALSE;
    w->procedures.erase(it);
    return TRUE;
}

WINBASEAPI LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::ui::CallNextProcedure(window, message, wParam, lParam);
}
