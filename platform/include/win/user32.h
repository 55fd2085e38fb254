// Window messages and the common controls, as far as the driver's libraries call them before
// their dialogs exist: the broadcast of a changed printer setting and the controls' start-up.
// The platform has no windows yet; a broadcast reaches no window and is recorded for tests
// (platform_control.h).
#pragma once

#include "win/kernel32.h"
#include "win/types.h"

#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)))
constexpr UINT WM_DEVMODECHANGE = 0x001B;
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

WINBASEAPI LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                                       UINT timeout, DWORD_PTR* result);

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;

WINBASEAPI void InitCommonControls();
WINBASEAPI BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

// ==== Resources: strings ====
// Copies string id of the module's string table (blocks of 16, block id / 16 + 1) into buffer,
// at most size - 1 characters, always terminated; returns the characters copied, 0 when the string
// is missing or empty (buffer then holds ""). With size 0, buffer receives a read-only pointer to
// the stored text (not terminated) and the return is its length.
WINBASEAPI int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
// ==== end of resource strings ====
