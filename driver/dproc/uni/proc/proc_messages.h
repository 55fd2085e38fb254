// Texts and message boxes of the "MessageStr" table, as the pages, the dialogs and the constraint
// engine show them.
#pragma once

#include "win/user32.h"

// ---- Messages ----
constexpr int kMessageBoxChars = 290;
// Length of a slot's text in a locked table of 999 slots; 0 above 998.
int Ui_MessageStrLen(const WCHAR* table, int slot);
// "MessageStr" slot into `out` (cut to count - 1), with each "\n" pair turned into a blank and a
// line feed.
void Ui_GetMessageStr(int slot, WCHAR* out, int count);
BOOL Ui_HasDensityRangeMessage();
BOOL Ui_PageListMessageTakesNumber();
// Caption and text from "MessageStr" (the second text appended when its slot is above 0), the text
// used as a format of two numbers or two texts; the MessageBoxW result, IDCANCEL without memory.
int Ui_MsgBoxNum(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, int number1, int number2);
int Ui_MsgBoxStr(HWND owner, int captionSlot, int textSlot, int secondTextSlot, UINT type, LPCWSTR text1,
                 LPCWSTR text2);
