// Entries of the preview pictures that are not drawn yet: each does nothing, so the pages that
// call them work before the pictures land.
#include "preview/preview.h"

void Ui_PreviewMsgHandler(int, HWND, UINT, WPARAM, LPARAM) {}
void Ui_DrawPreview(int, HWND, HDC, const RECT*, PageContext*, int) {}
void Ui_EnablePrinterInfoButton(HWND, PageContext*) {}
void Ui_DrawSettingIcons(HDC, const RECT*, HWND, HWND) {}
