// The stop-icon table the evaluation fills (which icons are shown, with what tooltip text), and
// the text helpers that join and format the engine's messages.
#pragma once

#include "proc/proc_state.h"
#include "win/user32.h"

constexpr int kStopIconCount = 163;
constexpr int kStopIconTextChars = 4096;

struct StopIconEntry {
    RECT rect;         // the icon's place in the client area of the dialog that stored it last
    LONG controlId;    // 0 ends the table
    WORD imageBitmap;  // bitmap pair in the resource library
    WORD maskBitmap;
    LONG shown;
    LONG headingFlags;
    HWND tooltip;
    // The icon's tooltip text, kStopIconTextChars characters of its own. The texts lie apart from
    // the entries, so that a walk over the entries reads a few pages, not one page per entry.
    WCHAR* text;
};

// The process-wide table: 163 entries and the end entry.
StopIconEntry* Cst_StopIcons();
StopIconEntry* Cst_FindStopIcon(LONG controlId);

// Appends `text` to `buffer` (capacity in characters), CR LF between parts; never past
// capacity - 1 characters.
void Cst_AppendHintLine(WCHAR* buffer, int capacity, const WCHAR* text);
// Appends message `number` of `table` as a line of `text`, after the table's heading (its message
// 1, with `headingCut` characters taken off its end) when `text` is empty. False, adding nothing,
// when the message has no text.
bool Cst_AppendMessage(WCHAR* text, int capacity, MessageTable table, LONG number, int headingCut = 0);
// Turns each two-character escape backslash-n into a blank and a line feed, in place.
void Cst_ConvertNewlineEscapes(WCHAR* text);
