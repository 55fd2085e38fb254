// The page-number badges of the paper view.
#pragma once

#include "oemdev.h"
#include "win/gdi32.h"

// Layout class: 0 no layout (or kinds 0 and other), 1 repeat, 2 first half turned, 3 second half turned.
int Ui_GetLayoutClass(const OEMDEV* record);
// Upright badges centred at the bottom of each cell, for the numbers 1 to 7, 9, 13 and 16.
void Ui_DrawNumberBadges(HDC dc, int count, const RECT cells[], const int numbers[]);
