// The messages of device-API results: a table of 22 entries, searched in order, that turns a
// result code and error name of a login into a message of the "MessageStr" texts, and the silent
// test login behind the Verify buttons. QELMAR_U and QELMAR_C each carry the table.
#pragma once

#include "auth/auth_records.h"
#include "oemdev.h"
#include "win/types.h"
#include "win/kernel32.h"
#include "xpd/xpd_file.h"

// Loads the texts of the table's message ids from the block "MessageStr" ("\n" in a text becomes
// a blank and a line feed). FALSE, with every text freed, when the block is missing or memory
// runs out.
BOOL Dvcx_LoadMessageTable(XpdFile* file);
void Dvcx_FreeMessageTable();
// The message of a result code and error name (letter case of the name ignored): the first entry
// that matches decides; its text, or that of message 424 when it has none. Never null.
const WCHAR* Dvcx_GetResultMessage(LONG resultCode, const char* errorName);
// The text of the first entry of that message id; null when there is none or it is not loaded.
const WCHAR* Dvcx_GetMessageById(LONG messageId);

// A silent login with the stored settings through `ownModule`'s exports
// "DVCX_Hidden_StartupAndConnect" and "DVCX_Cleanup": the result code of the login (its error
// name into errorName, at most 259 characters), or 1 when no connection could be had.
LONG Auth_TestLogin(HMODULE ownModule, HANDLE printer, const char* deviceAddress, OEMDEV* dev, char errorName[260],
                    const void* reserved, int useSavedAnswers);
