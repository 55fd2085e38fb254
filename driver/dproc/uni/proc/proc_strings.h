// Small string helpers on the local heap and the file-name tests.
#pragma once

#include "win/types.h"

// Zero-filled local-heap copy with room for one character more; the caller frees it.
LPWSTR Ui_DupString(LPCWSTR text);
// A new local-heap text of both; `first` is freed (also when the new one cannot be had).
LPWSTR Ui_AppendString(LPWSTR first, LPCWSTR second);
BOOL Ui_IsShortFileName(LPCWSTR name);
void Ui_SplitCommaPair(LPCWSTR text, LPWSTR first, LPWSTR second);
