// The records a printer interface library receives from the spooler, an application or the
// common property-sheet host when it opens its sheets, and the mode bits of those calls.
#pragma once

#include "win/devmode.h"
#include "win/types.h"
#include "win/winspool.h"

// fMode bits a printer interface library sees beside the application's DM_ modes.
constexpr DWORD DM_ADVANCED = 0x10;
constexpr DWORD DM_NOPERMISSION = 0x20;
constexpr DWORD DM_USER_DEFAULT = 0x40;

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
PIN_FIELD(DOCUMENTPROPERTYHEADER, hPrinter, 8, 8);
PIN_FIELD(DOCUMENTPROPERTYHEADER, pszPrinterName, 16, 8);
PIN_FIELD(DOCUMENTPROPERTYHEADER, pdmIn, 24, 8);
PIN_FIELD(DOCUMENTPROPERTYHEADER, pdmOut, 32, 8);
PIN_FIELD(DOCUMENTPROPERTYHEADER, cbOut, 40, 4);
PIN_FIELD(DOCUMENTPROPERTYHEADER, fMode, 44, 4);
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);

constexpr WORD DPS_NOPERMISSION = 0x0001;

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
PIN_FIELD(DEVICEPROPERTYHEADER, Flags, 2, 2);
PIN_FIELD(DEVICEPROPERTYHEADER, hPrinter, 8, 8);
PIN_FIELD(DEVICEPROPERTYHEADER, pszPrinterName, 16, 8);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);
