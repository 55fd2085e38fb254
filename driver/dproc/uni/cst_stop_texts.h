// The tooltip texts of the stop icons: the messages of the rules that show an icon, under their
// heading, and the icons whose conditions are built into the engine.
#pragma once

#include "cst_tables.h"
#include "win/user32.h"

constexpr int kStopIconMessageLimit = 20;  // message numbers each icon remembers
constexpr LONG kHeadingGeneral = 0x1;     // heading 1
constexpr LONG kHeadingConnection = 0x2;  // heading 2

// Adds the texts of the rules that hold to the shown icons of `dialog`, then the built-in icons.
int Cst_BuildStopIconTips(HWND dialog, WORD changedControl, BOOL printerSheet, StopIconEntry* table);
// The built-in icons of `dialog`: shows them and adds their texts where their conditions hold.
int Cst_SetFixedStopIcons(HWND dialog, StopIconEntry* table);
// Gives every shown icon of `dialog` a fresh tooltip window with its text.
void Cst_HandStopIconTips(HWND dialog, StopIconEntry* table);
