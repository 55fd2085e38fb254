// Tooltips on the tabs of the printing-preferences sheet: the caption each page's tab will have
// and the tip explaining the page are read from the description data at load; the first page of a
// sheet attaches a tooltip to the sheet's tab control with one tool per tab whose caption is known.
#pragma once

#include "win/user32.h"
#include "xpd/xpd_file.h"

struct TabTipRow {
    char section[32];     // data entry of the page's captions; empty ends the table
    char captionKey[32];  // the caption's item in it
    WCHAR caption[48];
    char tipEntry[32];  // data entry whose text items make the tip
    WCHAR tip[512];
};
constexpr int kTabTipRows = 9;
const TabTipRow* Ui_TabTipRows();

void Ui_LoadSheetTabTips(XpdFile* file);
// Called by every page at WM_INITDIALOG; only the first page of a sheet does the work.
void Ui_InitSheetTabTips(HWND page);
void Ui_AddSheetTabTools(HWND tab);
