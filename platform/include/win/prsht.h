// Property sheets: pages made from dialog templates, shown in a sheet with a tab control and
// OK, Cancel, Apply and Help buttons. A page's window is made when the page is first shown.
#pragma once

#include "win/user32.h"

using HPROPSHEETPAGE = struct _PSP*;
// Declared ahead because the callback type below takes a pointer to the record, while the record
// itself holds that callback.
struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);
using PFNPROPSHEETCALLBACK = int (*)(HWND sheet, UINT message, LPARAM lParam);

struct PROPSHEETPAGEW {
    // The caller's size of the record, which tells how far it may be read; fields past it belong
    // to a later version.
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    // PSP_DLGINDIRECT selects pResource, a template already in memory; without it pszTemplate is a
    // resource name or id looked up in hInstance.
    union {
        LPCWSTR pszTemplate;
        const DLGTEMPLATE* pResource;
    };
    // Read only with PSP_USEHICON (hIcon) or PSP_USEICONID (pszIcon).
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    // Takes effect only with PSP_USETITLE; otherwise the tab shows the dialog template's caption.
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
};
PIN_FIELD(PROPSHEETPAGEW, dwFlags, 4, 4);
PIN_FIELD(PROPSHEETPAGEW, hInstance, 8, ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, pszTemplate, ABI_64_32(16, 12), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, pszTitle, ABI_64_32(32, 20), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, pfnDlgProc, ABI_64_32(40, 24), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, lParam, ABI_64_32(48, 28), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, pfnCallback, ABI_64_32(56, 32), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETPAGEW, hActCtx, ABI_64_32(88, 48), ABI_64_32(8, 4));
static_assert(sizeof(PROPSHEETPAGEW) == ABI_64_32(96, 52));
// The sizes of the record's earlier versions, which a caller may still give.
constexpr DWORD PROPSHEETPAGEW_V1_SIZE = 64;
// Counted with eight-byte pointers: pszHeaderSubTitle ends at 80 + 8 = 88, so hActCtx at 88 lies
// outside this version.
constexpr DWORD PROPSHEETPAGEW_V2_SIZE = 88;
constexpr DWORD PROPSHEETPAGEW_V3_SIZE = 96;

struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    // PSH_USEPSTARTPAGE selects the page by name; otherwise nStartPage is a zero-based index.
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    // PSH_PROPSHEETPAGE selects ppsp, an array of page records; otherwise phpage holds handles
    // from CreatePropertySheetPageW. The wrong flag makes handles be read as records.
    union {
        const PROPSHEETPAGEW* ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        void* hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    void* hplWatermark;
    union {
        void* hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
PIN_FIELD(PROPSHEETHEADERW, hwndParent, 8, ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETHEADERW, pszCaption, ABI_64_32(32, 20), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETHEADERW, nPages, ABI_64_32(40, 24), 4);
// With eight-byte pointers nPages ends at 44, but the union holds a pointer and so starts at 48.
// The size 4 is that of the index alone.
PIN_FIELD(PROPSHEETHEADERW, nStartPage, ABI_64_32(48, 28), 4);
PIN_FIELD(PROPSHEETHEADERW, ppsp, ABI_64_32(56, 32), ABI_64_32(8, 4));
PIN_FIELD(PROPSHEETHEADERW, pfnCallback, ABI_64_32(64, 36), ABI_64_32(8, 4));
static_assert(sizeof(PROPSHEETHEADERW) == ABI_64_32(96, 52));
constexpr DWORD PROPSHEETHEADERW_V1_SIZE = 72;

constexpr DWORD PSP_DEFAULT = 0x00000000;
constexpr DWORD PSP_DLGINDIRECT = 0x00000001;
constexpr DWORD PSP_USEHICON = 0x00000002;
constexpr DWORD PSP_USEICONID = 0x00000004;
constexpr DWORD PSP_USETITLE = 0x00000008;
constexpr DWORD PSP_RTLREADING = 0x00000010;
constexpr DWORD PSP_HASHELP = 0x00000020;
constexpr DWORD PSP_USEREFPARENT = 0x00000040;
constexpr DWORD PSP_USECALLBACK = 0x00000080;
// Makes the page's window together with the sheet instead of at its first showing.
constexpr DWORD PSP_PREMATURE = 0x00000400;
constexpr DWORD PSP_USEFUSIONCONTEXT = 0x00004000;
constexpr UINT PSPCB_ADDREF = 0;
constexpr UINT PSPCB_RELEASE = 1;
// A callback that returns 0 here keeps the page from being created.
constexpr UINT PSPCB_CREATE = 2;

constexpr DWORD PSH_DEFAULT = 0x00000000;
constexpr DWORD PSH_PROPTITLE = 0x00000001;
constexpr DWORD PSH_USEHICON = 0x00000002;
constexpr DWORD PSH_USEICONID = 0x00000004;
constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_USECALLBACK = 0x00000100;
constexpr DWORD PSH_HASHELP = 0x00000200;
// PropertySheetW then returns the sheet's window at once, and the caller's own message loop must
// pass messages through PSM_ISDIALOGMESSAGE.
constexpr DWORD PSH_MODELESS = 0x00000400;
constexpr DWORD PSH_USEPSTARTPAGE = 0x00000800;
constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

// Sent with WM_NOTIFY. The header comes first so that a pointer to it also points to the whole
// record.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
// Codes count down from -200 as unsigned values: PSN_APPLY is -202, held as 4294967094. Compare
// them as UINT.
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
// A page gives these answers through DWLP_MSGRESULT and returns TRUE from its dialog procedure; a
// plain return value does not carry them.
constexpr LONG_PTR PSNRET_NOERROR = 0;
constexpr LONG_PTR PSNRET_INVALID = 1;
constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
constexpr UINT PSM_ADDPAGE = WM_USER + 103;
// Sent to the sheet's window, not the page's: enables Apply for the page given, and PSM_UNCHANGED
// takes that back.
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_RESTARTWINDOWS = WM_USER + 105;
constexpr UINT PSM_REBOOTSYSTEM = WM_USER + 106;
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
constexpr UINT PSM_SETCURSELID = WM_USER + 114;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
constexpr UINT PSM_SETTITLEW = WM_USER + 120;
constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
constexpr UINT PSM_INDEXTOHWND = WM_USER + 130;
constexpr UINT PSM_PAGETOINDEX = WM_USER + 131;
constexpr UINT PSM_INDEXTOPAGE = WM_USER + 132;
constexpr UINT PSM_GETRESULT = WM_USER + 135;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;
// Results of PropertySheetW after a page sent PSM_RESTARTWINDOWS or PSM_REBOOTSYSTEM.
constexpr int ID_PSRESTARTWINDOWS = 2;
constexpr int ID_PSREBOOTSYSTEM = 3;
// The sheet's own controls.
constexpr int IDC_PROPSHEET_TAB = 0x3020;
constexpr int IDC_PROPSHEET_APPLY = 0x3021;

WINBASEAPI HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
// For pages never handed to a sheet; a sheet destroys the pages it was given.
WINBASEAPI BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
WINBASEAPI INT_PTR PropertySheetW(const PROPSHEETHEADERW* header);
