// What a printer interface library meets from the spooler, an application or the common
// property-sheet host: the records and mode bits of its sheets, and the document events around an
// application's print job with their answers.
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
PIN_FIELD(DOCUMENTPROPERTYHEADER, hPrinter, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(DOCUMENTPROPERTYHEADER, pszPrinterName, ABI_64_32(16, 8), ABI_64_32(8, 4));
PIN_FIELD(DOCUMENTPROPERTYHEADER, pdmIn, ABI_64_32(24, 12), ABI_64_32(8, 4));
PIN_FIELD(DOCUMENTPROPERTYHEADER, pdmOut, ABI_64_32(32, 16), ABI_64_32(8, 4));
PIN_FIELD(DOCUMENTPROPERTYHEADER, cbOut, ABI_64_32(40, 20), 4);
PIN_FIELD(DOCUMENTPROPERTYHEADER, fMode, ABI_64_32(44, 24), 4);
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == ABI_64_32(48, 28));

constexpr WORD DPS_NOPERMISSION = 0x0001;

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};
PIN_FIELD(DEVICEPROPERTYHEADER, Flags, 2, 2);
PIN_FIELD(DEVICEPROPERTYHEADER, hPrinter, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(DEVICEPROPERTYHEADER, pszPrinterName, ABI_64_32(16, 8), ABI_64_32(8, 4));
static_assert(sizeof(DEVICEPROPERTYHEADER) == ABI_64_32(24, 12));

constexpr int DOCUMENTEVENT_CREATEDCPRE = 1;
constexpr int DOCUMENTEVENT_CREATEDCPOST = 2;
constexpr int DOCUMENTEVENT_RESETDCPRE = 3;
constexpr int DOCUMENTEVENT_RESETDCPOST = 4;
constexpr int DOCUMENTEVENT_STARTDOC = 5;
constexpr int DOCUMENTEVENT_STARTDOCPRE = DOCUMENTEVENT_STARTDOC;
constexpr int DOCUMENTEVENT_STARTPAGE = 6;
constexpr int DOCUMENTEVENT_ENDPAGE = 7;
constexpr int DOCUMENTEVENT_ENDDOC = 8;
constexpr int DOCUMENTEVENT_ENDDOCPRE = DOCUMENTEVENT_ENDDOC;
constexpr int DOCUMENTEVENT_ABORTDOC = 9;
constexpr int DOCUMENTEVENT_DELETEDC = 10;
constexpr int DOCUMENTEVENT_ESCAPE = 11;
constexpr int DOCUMENTEVENT_ENDDOCPOST = 12;
constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;

constexpr int DOCUMENTEVENT_SUCCESS = 1;
constexpr int DOCUMENTEVENT_UNSUPPORTED = 0;
constexpr int DOCUMENTEVENT_FAILURE = -1;

using PFN_DrvDocumentEvent = int (*)(HANDLE printer, HDC dc, int event, ULONG inSize, void* in, ULONG outSize,
                                     void* out);
