// The text-fit check for the people who prepare the data files: with the printer-data value
// "ClipTest" set and the left Shift, Ctrl and Alt keys held at a help request, a page measures the
// texts of its controls in their fonts against their widths and writes one line per control (or
// per combo or list item) to the debugger output.
#pragma once

#include "win/user32.h"

// Report kinds of "ClipTest": 2 texts that do not fit, short lines; 3 every text, detailed
// lines; 4 texts that do not fit, detailed lines; any other non-zero value every text, short.
enum FitControlKind : int {
    kFitButton = 1,
    kFitStatic = 2,
    kFitCheck = 3,
    kFitRadio = 4,
    kFitOther = 5,
    kFitComboItem = 6,
    kFitListItem = 7
};

// The report kind; 0 (off) unless the three keys are held and the value is there.
int Ui_GetClipTestMode(HANDLE printer);
void Ui_ClipTestBanner(LPCWSTR label, int start);
void Ui_ClipTestControl(HWND dialog, int controlId, int kind, int report);
void Ui_ClipTestComboItems(HWND dialog, int comboId, LPCWSTR label, int extraMargin, int report);
void Ui_ClipTestListItems(HWND dialog, int listId, LPCWSTR label, int extraMargin, int report);
void Ui_ClipTestReport(int kind, LPCWSTR label, int controlWidth, int textWidth, int margin, int extraMargin,
                       LPCWSTR text, int report);
