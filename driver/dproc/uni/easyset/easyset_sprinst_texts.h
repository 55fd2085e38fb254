// The texts of the result codes of the settings import/export functions, from the description
// data's "DDFUM_ErrMsg" ("ERMSG_00" to "ERMSG_15", "ERMSG_XX" for any other code).
#pragma once

#include "win/types.h"
#include "xpd/xpd_file.h"

DLLEXPORT const char* SPRINST_GetErrorMsg(int code);
// Loaded with the library, freed when it is released.
void Es_LoadSprinstErrorTexts(XpdFile* file);
void Es_FreeSprinstErrorTexts();
