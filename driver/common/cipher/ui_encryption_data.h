// The block "UI_Encryption" of the description data into the process's password setting.
#pragma once

#include "xpd.h"

// Applies the block's name/value pairs (Auth_ReadUiEncryption). FALSE, the setting unchanged,
// when the block is missing or does not fit in the file.
BOOL Auth_ReadUiEncryptionEntry(XpdFile* file);
