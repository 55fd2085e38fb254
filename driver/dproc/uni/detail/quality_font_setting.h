// What the Font Setting dialog shares with its callers: the substitution pairs of the settings as
// read safely, and the 32-byte ANSI name fields they are written into.
#pragma once

#include "oemdev.h"
#include "win/user32.h"

constexpr int kFontPairLimit = 27;

// The number of substitution pairs in use, never more than the four arrays hold.
int Dlg_FontPairCount(const OEMDEV& settings);

// `name` in the system's ANSI code page into a 32-byte name field: cleared, then as many whole
// characters as fit in 31 bytes, and a terminating zero.
void Dlg_WriteFontNameField(LPCWSTR name, CHAR (&field)[32]);

// The byte sum of a 32-byte name field, each byte taken as unsigned.
DWORD Dlg_FontNameFieldSum(const CHAR (&field)[32]);
