// Facts about the printer and the system that several libraries ask for: the printer's and its
// driver's names, whether it is a connection to another computer's printer or spools raw only,
// and the class of the running system. One source, compiled into each library that uses it.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

// The printer's level-n record in a buffer of its own; empty when it cannot be read.
std::vector<BYTE> Mdl_ReadPrinterInfo(HANDLE printer, DWORD level);

// Level-1 name of the printer, at most size - 1 characters; the buffer's last unit is set to 0
// first. FALSE when the name cannot be read.
BOOL Mdl_GetPrinterName(HANDLE printer, LPWSTR out, DWORD size);
// The printer's driver name into 260 cleared characters, at most 259 of them.
BOOL Mdl_GetPrinterDriverName(HANDLE printer, LPWSTR out, void* reserved);
// 1 when the printer has no key of its own under the local printers (a connection); 0 when the
// key exists, on any other error, or when the printer cannot be read. Backslashes of the full
// name are written as commas in the key name.
// The printer's key below HKEY_LOCAL_MACHINE, its name's backslashes made commas; empty when
// the printer cannot be read.
std::u16string Mdl_PrinterKeyPath(HANDLE printer);
BOOL Mdl_IsPrinterConnection(HANDLE printer);
// 1 when the printer's attributes carry the raw-only flag.
BOOL Mdl_IsPrinterRawOnly(HANDLE printer);

// Classes of the running system: 0 NT 4.0, 1 Windows 2000, 2 XP, 3 version 5.2, 4 later
// (5.3 and up, 6 and up); -1 for anything older or not of the NT platform.
constexpr int kUiOsClassNt4 = 0;
int Mdl_GetOsVersionClass();
BOOL Mdl_IsNT6OrLater();
