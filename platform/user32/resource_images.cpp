// GDI objects made from a module's resources: bitmaps (DIBs without file header), icons and
// cursors (a group directory naming images of several sizes), as LoadBitmapW, LoadImageW,
// LoadIconW and LoadCursorW make them. A null module offers the system icons and cursors.
#include "gdi32/gdi_objects.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/user32_paint.h"

using namespace platform::gdi;

WINBASEAPI HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
    LogNotImplemented(__func__);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

WINBASEAPI HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance && IS_INTRESOURCE(name)) {
        if (HICON icon = SystemIcon(reinterpret_cast<uintptr_t>(name), false)) return icon;
    }
    LogNotImplemented(__func__);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

WINBASEAPI HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!instance && IS_INTRESOURCE(name)) {
        if (HICON cursor = SystemIcon(reinterpret_cast<uintptr_t>(name), true)) return cursor;
    }
    LogNotImplemented(__func__);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}

WINBASEAPI HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    LogNotImplemented(__func__);
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return nullptr;
}
