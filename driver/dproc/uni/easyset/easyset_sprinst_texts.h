// The texts of the result codes of the settings import/export functions, from the description
// data's "DDFUM_ErrMsg" ("ERMSG_00" to "ERMSG_15", "ERMSG_XX" for any other code).
#pragma once

#include <string_view>

#include "win/types.h"
#include "xpd/xpd_file.h"

// The text of a result code; after a call of the same thread that ended with `code` because the
// settings file holds a value the printer does not take, the text names that value and its line.
DLLEXPORT const char* SPRINST_GetErrorMsg(int code);
// The value the calling thread's last call refused, for SPRINST_GetErrorMsg: the call's result,
// the number of the file's line and the setting as "key=value" (empty: none refused).
void Es_SetSprinstRefusal(int code, std::string_view line, std::string_view setting);
// The same as "<line>\t<key=value>" for a library that forwards the call and tells the result
// itself ("" when the last call refused nothing); valid until the thread's next call.
DLLEXPORT const char* Es_SprinstRefusal(int* code);
// Loaded with the library, freed when it is released.
void Es_LoadSprinstErrorTexts(XpdFile* file);
void Es_FreeSprinstErrorTexts();
