// The tooltip texts of the stop icons: the messages of the rules that show an icon, under their
// heading, and the icons whose conditions are built into the engine.
#pragma once

#include <string>

#include "cst/cst_records.h"
#include "cst/cst_tables.h"
#include "win/user32.h"

constexpr LONG kHeadingGeneral = 0x1;     // heading 1
constexpr LONG kHeadingConnection = 0x2;  // heading 2

// The tip of one unavailable item of a drop-down list: the combo-box tooltip of the pages shows
// the text of the hovered item.
constexpr int kComboItemTipChars = 4097;
struct ComboItemTip {
    LONG controlId;
    LONG itemValue;  // the item's option id
    WCHAR* text;
    ComboItemTip* next;
    WCHAR buffer[kComboItemTipChars];
};
// The head of the process-wide tip list; the constraint checks rebuild it at every run and free it.
ComboItemTip*& Ui_ComboItemTips();
// The list the last evaluation built; nullptr when it holds none.
const ComboItemTip* Cst_ComboItemTips();
const ComboItemTip* Cst_FindComboItemTip(LONG controlId, LONG itemValue);
void Cst_FreeComboItemTips();

// Why option `optionId` of feature `feature` (a document feature such as "InTray") cannot be
// chosen now: the stop-icon texts of the availability rules that hold for it, one a line, as the
// feature's drop-down list shows them. For lists other than that one (a tray list of a dialog),
// whatever controls `dialog` holds. Empty when no such rule holds.
std::u16string Cst_UnavailableOptionTip(HWND dialog, const char* feature, LONG optionId);

// Adds the texts of the rules that hold to the shown icons of `dialog`, then the built-in icons.
int Cst_BuildStopIconTips(HWND dialog, WORD changedControl, BOOL printerSheet, StopIconEntry* table);
// The built-in icons of `dialog`: shows them and adds their texts where their conditions hold.
int Cst_SetFixedStopIcons(HWND dialog, StopIconEntry* table);
// Gives every shown icon of `dialog` a fresh tooltip window with its text.
void Cst_HandStopIconTips(HWND dialog, StopIconEntry* table);
// The stop-icon tooltips, destroyed when the library is released.
void Cst_DestroyStopIconTips();
