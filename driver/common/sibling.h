// Finding and loading a sibling library or data file: the own module path with its file name
// replaced by the sibling's; and loading a library of the system directory. Every library of the
// driver compiles its own copy of this.
#pragma once

#include "win/kernel32.h"

// The instance handle a library keeps from its entry function.
HMODULE Drv_ModuleInstance();
void Drv_SetModuleInstance(HMODULE instance);

// Writes the path of `fileName` in the directory of `self` into `out` (capacity in WCHARs).
// Returns FALSE, leaving an empty string, when the own path cannot be read or the result does
// not fit.
BOOL Drv_SiblingPath(HMODULE self, LPCWSTR fileName, LPWSTR out, DWORD capacity);

// Loads a sibling through the activation-context-aware loader; nullptr when it cannot be loaded.
HMODULE Drv_LoadSibling(HMODULE self, LPCWSTR fileName);

// Loads `fileName` from the system directory by its full path, so that only the system's own
// library answers that name; nullptr when the path cannot be made or the library cannot be loaded.
HMODULE Drv_LoadSystemLibrary(LPCWSTR fileName);
