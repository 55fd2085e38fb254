// The common property-sheet host: a module loaded as "compstui.dll" whose
// CommonPropertySheetUIW runs a caller's sheet callback through INIT, GET_INFO_HEADER, the pages
// it adds, SET_RESULT and DESTROY, and shows the sheet in between.
#pragma once

#include "win/prsht.h"
#include "win/user32.h"

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);

// The record handed to the PFNPROPSHEETUI callback. Reason says which step is running, and
// hComPropSheet is the handle the callback passes back as the first argument of pfnComPropSheet.
// UserData is the callback's own slot for state it needs across steps.
struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
PIN_FIELD(PROPSHEETUI_INFO, Reason, 6, 2);
PIN_FIELD(PROPSHEETUI_INFO, hComPropSheet, 8, ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO, pfnComPropSheet, ABI_64_32(16, 12), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO, lParamInit, ABI_64_32(24, 16), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO, UserData, ABI_64_32(32, 20), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO, Result, ABI_64_32(40, 24), ABI_64_32(8, 4));
// Four WORDs fill 8 bytes, so the first handle needs no padding: 8 + 5 * 8 = 48 with 8-byte
// pointers, 8 + 5 * 4 = 28 with 4-byte ones.
static_assert(sizeof(PROPSHEETUI_INFO) == ABI_64_32(48, 28));

// Filled in by the callback at PROPSHEETUI_REASON_GET_INFO_HEADER, through its lParam. The union
// holds an icon handle when Flags has PSUIHDRF_USEHICON, otherwise a resource id.
struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
};
PIN_FIELD(PROPSHEETUI_INFO_HEADER, Flags, 2, 2);
PIN_FIELD(PROPSHEETUI_INFO_HEADER, pTitle, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO_HEADER, hWndParent, ABI_64_32(16, 8), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO_HEADER, hInst, ABI_64_32(24, 12), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETUI_INFO_HEADER, IconID, ABI_64_32(32, 16), ABI_64_32(8, 4));
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == ABI_64_32(40, 20));

// Reaches the callback as lParam at PROPSHEETUI_REASON_SET_RESULT.
struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
PIN_FIELD(SETRESULT_INFO, hSetResult, ABI_64_32(8, 4), ABI_64_32(8, 4));
PIN_FIELD(SETRESULT_INFO, Result, ABI_64_32(16, 8), ABI_64_32(8, 4));
static_assert(sizeof(SETRESULT_INFO) == ABI_64_32(24, 12));

using PFNPROPSHEETUI = LONG (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

// The values do not follow call order: SET_RESULT (3) comes before DESTROY (2), so reasons must
// not be compared as stages.
constexpr WORD PROPSHEETUI_REASON_INIT = 0;
constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;
constexpr WORD PROPSHEETUI_INFO_VERSION = 0x0100;

// Values for the `function` argument of PFNCOMPROPSHEET; the numbering has gaps.
constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
constexpr UINT CPSFUNC_DELETE_HCOMPROPSHEET = 6;
constexpr UINT CPSFUNC_SET_HSTARTPAGE = 7;
constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
constexpr UINT CPSFUNC_SET_RESULT = 9;

// Single bits, combined in PROPSHEETUI_INFO_HEADER::Flags: PSUIHDRF_NOAPPLYNOW with
// PSUIHDRF_USEHICON gives 0x000A.
constexpr WORD PSUIHDRF_OBSOLETE = 0x0001;
constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;
constexpr WORD PSUIHDRF_USEHICON = 0x0008;
constexpr WORD PSUIHDRF_DEFTITLE = 0x0010;

constexpr LONG CPSUI_CANCEL = 0;
constexpr LONG CPSUI_OK = 1;
constexpr LONG CPSUI_RESTARTWINDOWS = 2;
constexpr LONG CPSUI_REBOOTSYSTEM = 3;
// Negative, so a plain nonzero test would take this failure for CPSUI_OK.
constexpr LONG ERR_CPSUI_GETLASTERROR = -1;

// The pointer type below repeats this signature for lookup by name; change both together.
WINBASEAPI LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result);
using PFNCOMMONPROPERTYSHEETUIW = LONG (*)(HWND owner, PFNPROPSHEETUI callback, LPARAM lParam, LPDWORD result);
