// Visual styles. The platform draws without them: dialogs keep their plain background.
#pragma once

#include "win/user32.h"

constexpr DWORD ETDT_DISABLE = 0x00000001;
constexpr DWORD ETDT_ENABLE = 0x00000002;
constexpr DWORD ETDT_USETABTEXTURE = 0x00000004;
constexpr DWORD ETDT_ENABLETAB = ETDT_ENABLE | ETDT_USETABTEXTURE;
// Accepted and without effect: S_OK.
WINBASEAPI HRESULT EnableThemeDialogTexture(HWND window, DWORD flags);
