// Visual styles: the platform has none, so a dialog asking for the tab texture keeps the plain
// dialog background it has and is told that all went well.
#include "win/uxtheme.h"

WINBASEAPI HRESULT EnableThemeDialogTexture(HWND, DWORD) { return S_OK; }
