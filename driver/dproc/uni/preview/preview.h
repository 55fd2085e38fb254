// The pictures of the document pages: the preview pane (paper, quality or printer view), the
// paper view with its page numbers and finishing marks, the sunken frame the previews share and
// the settings icon panel below the pane.
#pragma once

#include "oemdev.h"
#include "proc/proc_context.h"
#include "ui/ui_common.h"
#include "win/gdi32.h"
#include "win/user32.h"

// Every document page (and My Tab) calls this for every message with its own page key; at
// WM_INITDIALOG the LPARAM is the page context.
void Ui_PreviewMsgHandler(int pageKey, HWND page, UINT msg, WPARAM wParam, LPARAM lParam);
// The page's WM_DRAWITEM for its preview control. flags 0x10000 draws from the frozen view copy
// of the working record (a sub-dialog is open), 0 from the working record.
void Ui_DrawPreview(int pageKey, HWND page, HDC dc, const RECT* item, PageContext* context, int flags);
// Enables the "Printer Info" button when the sheet knows a device address.
void Ui_EnablePrinterInfoButton(HWND page, PageContext* context);

// The sheet with its layout, marks and stamps, composed off-screen and copied once.
void Ui_DrawPaperView(HDC target, const RECT* item, PageContext* context, int fromSnapshot);
// The reduced picture of one per-page list entry, drawn straight onto `dc`.
void Ui_DrawPaperPreview(const OEMDEV* settings, HDC dc, const RECT* item, PageContext* context, int full);

// The 5 x 3 grid of feature icons of control 1123, with its tips in the page's tooltip window.
void Ui_DrawSettingIcons(HDC target, const RECT* item, HWND page, HWND tooltip);
