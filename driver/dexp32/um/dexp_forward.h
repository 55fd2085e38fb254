// QELMAR_G's table of DDI functions for the engine and the binding of the rendering core QELMAR_X
// whose functions the table's forwarders call.
#pragma once

#include "win/kernel32.h"
#include "win/winddi.h"

// The DDI version this driver reports and the oldest engine version it accepts (0x20000).
constexpr ULONG kDexpDriverVersion = DDI_DRIVER_VERSION_NT4;
// DrvDisableDriver and the 30 forwarders.
constexpr ULONG kDexpForwardCount = 31;
// Room for the rendering core's table; it offers 32 entries.
constexpr ULONG kDexpCoreTableSize = 64;
// Forwarded INDEX numbers are below this.
constexpr ULONG kDexpIndexLimit = INDEX_DrvStretchBltROP + 1;

extern DRVFN Dexp_ForwardTable[kDexpForwardCount];
extern DRVFN Dexp_CoreTable[kDexpCoreTableSize];
// The rendering core's function for each forwarded INDEX (null while unbound), by INDEX number.
extern PFN Dexp_CoreFunctions[kDexpIndexLimit];

// QELMAR_G's own DrvDisableDriver, the first entry of the table.
DLLEXPORT void DrvDisableDriver();

// Loads QELMAR_X from the directory of this library and takes its function table. Returns FALSE
// when it cannot be loaded or bound (the slots then keep what they held); QELMAR_X, once bound,
// is never freed.
BOOL Dexp_LoadRenderingCore();
