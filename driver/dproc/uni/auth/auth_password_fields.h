// The password edits of the authentication and user-setting dialogs: a stored password shown
// decrypted (page mode only) and a typed one stored in its encrypted form. Every buffer that held
// the plain text is wiped before it goes.
#pragma once

#include <cstddef>

#include "win/user32.h"

// Shows the stored password decrypted in `edit` (empty for no password or a length that does
// not fit the field).
void Auth_ShowStoredPassword(HWND dialog, int edit, HANDLE printer, const BYTE* stored, size_t capacity, SHORT length);
// True when the text typed in `edit` (code page 1252, first `bytes` bytes) equals the stored
// password.
bool Auth_TypedEqualsStored(HWND dialog, int edit, HANDLE printer, const BYTE* stored, size_t capacity, SHORT length,
                            size_t bytes);
// Stores the text of `edit` (at most `maxChars` characters) in its stored form, encrypted or, where
// the model keeps passwords plain, as typed: the field cleared, the stored bytes copied and the
// length set. An empty text stores length 0 and zeroed bytes. A text that has no stored form (not
// representable in code page 1252, too long for the cipher's field, or no key) is not stored: the
// rule message of `edit` is shown, the field stays as it was and the answer is false.
bool Auth_StoreTypedPassword(HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
                             SHORT* length);
