// The preview pane's own steps behind the entries of preview.h: the controls it subclasses, the
// printer view's scroll bars shared by the sheet's pages, the view button's text, the "Printer
// Info" address, the quality view and the request handed to the device library's printer picture.
#pragma once

#include "printer_view_request.h"
#include "preview/preview.h"

constexpr int kViewButton = 1130;         // switches between the paper (or quality) and the printer view
constexpr int kPrinterInfoButton = 1201;  // opens the printer's own web page
constexpr int kPrinterCanvasWidth = 600;  // the printer view's width in pixels
constexpr int kPreviewSubclassSlots = 31;

// One subclassed preview control: kept in the sheet's work area for the sheet's life.
struct PreviewSubclassEntry {
    HWND page;
    HWND control;
    WNDPROC previous;
};

// The page's preview control by its page key; nullptr for a key without one or a page that lacks it.
HWND Ui_GetPreviewControl(int pageKey, HWND page);
void Ui_SubclassPreviewPane(int pageKey, HWND page, const PageContext* context);
// Sets the page's preview bars for the printer view (centred the first time for the sheet, then at
// the sheet's remembered positions) or clears and disables them for the other views.
void Ui_SetPreviewScroll(HWND page, const PageContext* context, int printerView);
// The button names the view it switches to.
void Ui_SetViewButtonText(int pageKey, HWND page, int printerView);
LRESULT CALLBACK Ui_PreviewPaneProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Fills the zeroed `out` from the sheet's device options and, with `showSelection`, the document's
// tray, output, cover and folding choices (held preview values win over the working record).
void Ui_BuildPrinterViewRequest(BYTE showSelection, const PageContext* context, PrinterViewRequest* out);

// The web page of the device at `address` ("http://<address>/", an IPv6 literal in brackets) into
// `out`, cut to `capacity` units. False, with `out` empty, unless the address is an IPv4 literal
// (four decimal parts of 0 to 255), an IPv6 literal or a host name (dot-separated labels of
// letters, digits and inner hyphens, at most 63 characters each and 253 in all): anything with
// a slash, "@", "?", a blank or another character a URL would read as more than a host.
bool Ui_PrinterInfoUrl(const char* address, WCHAR* out, size_t capacity);

void Ui_DrawQualityView(HDC target, const RECT* item, const PageContext* context, int fromSnapshot);
// The colour-matching picture of `record` centred at (x, y): mask with AND, then picture with XOR,
// each through a palette of its colours. Returns the picture's palette (the caller deletes it), or
// null when a bitmap is missing.
HPALETTE Ui_DrawQualityPicture(HDC dc, const OEMDEV* record, int x, int y);
