// The password edits of the authentication and user-setting dialogs: a stored password stood for
// by a placeholder and a typed one stored in its encrypted form. Every buffer that held the plain
// text is wiped before it goes.
#pragma once

#include <cstddef>

#include "win/user32.h"

// A stored password is never shown again, nor its length: its field holds a placeholder of fixed
// length that stands for it. The stored password is kept while nobody edits the field and the name
// it was stored with stays in the name field beside it; a changed name empties the field, since a
// password belongs to the name it was stored with.
//
// Shows the placeholder in `edit` when a password is stored (`length` above 0), else empties it.
void Auth_ShowStoredPassword(HWND dialog, int edit, SHORT length);
// True while `edit` holds the placeholder untouched: OK keeps the stored password.
bool Auth_KeepsStoredPassword(HWND dialog, int edit);
// The notifications of a password edit, before the edit's own checks: gaining the focus selects
// the placeholder, so that typing replaces it; the first edit takes the placeholder out and leaves
// what was typed. True while the field holds the placeholder: the caller's typing checks leave it.
bool Auth_PasswordFieldNotice(HWND dialog, int edit, WORD code);
// The notifications of the name edit `nameEdit`: once its text differs from `storedName`, a
// placeholder in `passwordEdit` goes and the field is empty.
void Auth_NameFieldNotice(HWND dialog, int nameEdit, WORD code, int passwordEdit, LPCWSTR storedName);
// Stores the text of `edit` (at most `maxChars` characters) in its stored form, encrypted or, where
// the model keeps passwords plain, as typed: the field cleared, the stored bytes copied and the
// length set. A field that keeps the stored password leaves it as it is. An empty text stores length
// 0 and zeroed bytes. A text that has no stored form (not
// representable in code page 1252, too long for the cipher's field, or no key) is not stored: the
// rule message of `edit` is shown, the field stays as it was and the answer is false.
bool Auth_StoreTypedPassword(
    HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
    SHORT*
        length);  // Stores the text of `edit` (at most `maxChars` characters) in its stored form, encrypted or, where
// the model keeps passwords plain, as typed: the field cleared, the stored bytes copied and the
// length set. A field that keeps the stored password leaves it as it is. An empty text stores length
// 0 and zeroed bytes. A text that has no stored form (not
// representable in code page 1252, too long for the cipher's field, or no key) is not stored: the
// rule message of `edit` is shown, the field stays as it was and the answer is false.
bool Auth_StoreTypedPassword(HWND dialog, int edit, HANDLE printer, int maxChars, BYTE* stored, size_t capacity,
                             SHORT* length);
