// Window classes: registered by a module or by the platform itself (the standard controls, the
// dialog class and the common controls). Names compare without regard to case; a class of a
// module is found for that module first, then among the global and system classes.
#include <deque>

#include "sandbox/sandbox.h"
#include "user32/controls.h"
#include "user32/win.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace platform::ui {
namespace {

// Keeps the table of window classes that names and atoms are resolved against, and the Win32 calls
// that register, remove and query classes and find windows by them. Lookups by name or atom first
// make sure the platform's classes are registered, then scan the table in order. Entries are
// appended and never erased: removal clears the name, and an empty name marks a dead entry that
// lookups skip. Atoms are handed out from one running counter shared by system and module classes.
struct ClassTable {
    std::deque<WindowClass> classes;  // stable addresses: windows point at their class
    bool systemReady = false;
    ATOM nextAtom = 0xC000;
};

ClassTable& Table()
{
    // The initializer runs once, so exactly one reset hook is installed. The table is never
    // deleted and stays usable until the process ends.
    static ClassTable* table = [] {
        auto* made = new ClassTable;
        // Clearing the name instead of erasing keeps every WindowClass pointer valid. The atom
        // counter is not rewound, so the next class gets a fresh number.
        OnSandboxReset([made] {
            // Module classes go with the sandbox; the platform's own stay registered.
            for (WindowClass& c : made->classes)
                if (!c.system) c.name.clear();
        });
        return made;
    }();
    return *table;
}

}  // namespace

WindowClass* FindClass(std::u16string_view name, HINSTANCE instance)
{
    EnsureSystemClasses();
    WindowClass* global = nullptr;
    for (WindowClass& c : Table().classes) {
        if (c.name.empty() || !wstr::EqualI(c.name, name)) continue;
        // The module's own class ends the search at once, even if a global match came earlier in
        // the table.
        if (!c.system && c.instance == instance) return &c;
        // Each further match overwrites the fallback, so of several global classes with the same
        // name the last registered one is returned.
        if (c.system || (c.style & CS_GLOBALCLASS)) global = &c;
    }
    return global;
}

WindowClass* FindClassByAtom(ATOM atom)
{
    EnsureSystemClasses();
    for (WindowClass& c : Table().classes)
        if (!c.name.empty() && c.atom == atom) return &c;
    return nullptr;
}

bool IsWindowOfClass(HWND window, std::u16string_view name)
{
    const Window* w = PeekWindowRecord(window);
    return w && w->windowClass && wstr::EqualI(w->windowClass->name, name);
}

// Does not look for an existing class of that name: a second registration adds another entry,
// which FindClass then prefers as the later one.
void RegisterSystemClass(const char16_t* name, WNDPROC procedure, int windowExtra, UINT style)
{
    ClassTable& table = Table();
    WindowClass& c = table.classes.emplace_back();
    c.name = name;
    c.procedure = procedure;
    c.windowExtra = windowExtra;
    c.style = style | CS_GLOBALCLASS;
    c.system = true;
    c.atom = table.nextAtom++;
}

}  // namespace platform::ui

using platform::ui::FindClass;
using platform::ui::WindowClass;

WINBASEAPI ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    // The name must be a string here, not an atom, and the extra bytes must lie between 0 and
    // 4096.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXW) || !windowClass->lpfnWndProc ||
        !windowClass->lpszClassName || IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->cbWndExtra < 0 ||
        windowClass->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view name = wstr::View(windowClass->lpszClassName);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // FindClass may also return a system class or another module's global class. Neither blocks
    // the registration, so a module can register its own "Button", which its lookups then find
    // first.
    if (WindowClass* existing = FindClass(name, windowClass->hInstance);
        existing && !existing->system && existing->instance == windowClass->hInstance) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    platform::ui::ClassTable& table = platform::ui::Table();
    WindowClass& c = table.classes.emplace_back();
    // The view points into the caller's string, so the table takes its own copy.
    c.name = std::u16string(name);
    c.instance = windowClass->hInstance;
    c.style = windowClass->style;
    c.procedure = windowClass->lpfnWndProc;
    c.windowExtra = windowClass->cbWndExtra;
    c.background = windowClass->hbrBackground;
    c.atom = table.nextAtom++;
    return c.atom;
}

WINBASEAPI BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance)
{
    // A null name counts as atom 0. With atoms starting at 0xC000 it matches nothing and ends in
    // ERROR_CLASS_DOES_NOT_EXIST.
    WindowClass* c = IS_INTRESOURCE(className)
                         ? platform::ui::FindClassByAtom(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)))
                         : FindClass(wstr::View(className), instance);
    // The lookup can fall back to a global class, so ownership is checked again: only the
    // registering instance can remove a class.
    if (!c || c->system || c->instance != instance) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point at their class, so it has to stay while the count is above zero.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    c->name.clear();
    return TRUE;
}

WINBASEAPI BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass)
{
    WindowClass* c = className && !IS_INTRESOURCE(className) ? FindClass(wstr::View(className), instance) : nullptr;
    if (!c || !windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = WNDCLASSEXW{};
    windowClass->cbSize = sizeof(WNDCLASSEXW);
    windowClass->style = c->style;
    windowClass->lpfnWndProc = c->procedure;
    windowClass->cbWndExtra = c->windowExtra;
    windowClass->hInstance = c->instance;
    windowClass->hbrBackground = c->background;
    // Points into the table's own string, not a copy; the text lasts only until the class is
    // unregistered or the sandbox is reset.
    windowClass->lpszClassName = c->name.c_str();
    return TRUE;
}

WINBASEAPI int GetClassNameW(HWND window, LPWSTR className, int size)
{
    platform::ui::Window* w = platform::ui::FindWindowRecord(window);
    if (!w || !className || size <= 0) return 0;
    return static_cast<int>(wstr::Copy(className, static_cast<size_t>(size), w->windowClass->name));
}

// A top-level (or pop-up) window of that class (letter case ignored) and, when given, that title;
// null when there is none. The windows keep no stacking order: a visible one is taken before a
// hidden one (a shown pop-up lies above the hidden windows), else the first made.
WINBASEAPI HWND FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    HWND hidden = nullptr;
    for (HWND handle : platform::ui::TopLevelWindows()) {
        platform::ui::Window* w = platform::ui::PeekWindowRecord(handle);
        if (!w) continue;
        if (className && !wstr::EqualI(w->windowClass->name, wstr::View(className))) continue;
        // Unlike the class name, the title must match exactly, including letter case.
        if (windowName && w->text != wstr::View(windowName)) continue;
        if (IsWindowVisible(handle)) return handle;
        // Only the first hidden match is remembered; the loop goes on, since a visible one may
        // still follow.
        if (!hidden) hidden = handle;
    }
    return hidden;
}

namespace platform::ui {

void EnsureSystemClasses()
{
    ClassTable& table = Table();
    if (table.systemReady) return;
    // Set before the registrations, so a nested call would return at once instead of adding the
    // classes twice.
    table.systemReady = true;
    RegisterSystemClass(kDialogClass, &DialogWindowProc, DLGWINDOWEXTRA);
    RegisterSystemClass(u"Button", &ButtonWindowProc, 0);
    RegisterSystemClass(u"Static", &StaticWindowProc, 0);
    RegisterSystemClass(u"Edit", &EditWindowProc, 0, CS_DBLCLKS);
    RegisterSystemClass(u"ListBox", &ListBoxWindowProc, 0);
    // Same procedure as ListBox under a second name, which combo boxes use to create their lists.
    RegisterSystemClass(u"ComboLBox", &ListBoxWindowProc, 0);
    RegisterSystemClass(u"ComboBox", &ComboBoxWindowProc, 0);
    RegisterSystemClass(u"ScrollBar", &ScrollBarWindowProc, 0);
    RegisterSystemClass(u"#32768", &MenuWindowProc, 0);
    RegisterSystemClass(u"msctls_updown32", &UpDownWindowProc, 0);
    RegisterSystemClass(u"tooltips_class32", &TooltipWindowProc, 0);
    RegisterSystemClass(u"SysTabControl32", &TabWindowProc, 0);
    RegisterSystemClass(u"msctls_progress32", &ProgressWindowProc, 0);
    RegisterSystemClass(u"msctls_trackbar32", &TrackBarWindowProc, 0);
    RegisterSystemClass(u"SysListView32", &ListViewWindowProc, 0);
    RegisterSystemClass(u"SysHeader32", &HeaderWindowProc, 0);
}

}  // namespace platform::ui
