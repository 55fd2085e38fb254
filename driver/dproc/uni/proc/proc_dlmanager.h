// The maker's download-manager tool (installed on its own): whether it is there, and starting it.
// It is found through its application-path registration in the 32-bit view of the machine's
// registry.
#pragma once

#include "win/types.h"

extern "C" {
// 1 when the tool's file exists.
DLLEXPORT BOOL IsInstalledDLManager();
}
// Nonzero when the tool was started; 0 when it is not installed or could not be started.
BOOL Ui_StartDLManager();
// The tool's full path into `out` (520 characters); empty when it is not registered.
void Ui_GetDLManagerPath(WCHAR* out);
