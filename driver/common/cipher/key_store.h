// The key tables of this library's process: read once from the key file beside the library and
// kept until the library detaches. Each deliverable holds its own copy.
#pragma once

#include "cipher_keys.h"
#include "win/types.h"

// The tables, read on first use from kCipherKeyFileName in the directory of the library whose
// instance handle Drv_ModuleInstance() gives. nullptr when that file is missing or refused (the
// answer is kept; every encryption then fails, so no password is stored and none is stored in clear).
const CipherKeyTables* Auth_ProcessKeyTables();

// Reads the tables now from `windowsPath`, replacing any held before. FALSE when the file is
// missing or refused; the process then has no tables.
BOOL Auth_UseCipherKeyFile(LPCWSTR windowsPath);

// Wipes the tables held; the next use reads the file again. For process detach.
void Auth_ForgetCipherKeys();
