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

// The error QELMAR_D's SNMP queries leave when the device left a request unanswered through all
// its sends.
constexpr DWORD kDeviceNoAnswer = 4102;
// "MessageStr" text `textSlot` under caption 7 with the warning icon, and the device address that
// was asked on a line of its own (nothing for an empty one), so that the user sees which printer
// the message is about.
int Ui_MsgBoxForAddress(HWND owner, int textSlot, const char* address);
// Message 154 (the printer did not answer) with the address that stayed silent.
int Ui_MsgBoxNoAnswer(HWND owner, const char* address);
