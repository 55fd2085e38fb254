// The per-printer AES key string: random data kept as the printer data "InitDataBackup" (four
// GUIDs, 64 bytes), from which a 20-character key string is derived whenever a password of that
// printer is encrypted or decrypted. Used only when the model's encryption key id is 0.
#pragma once

#include <cstddef>

#include "win/types.h"

// The printer data functions used for "InitDataBackup": the spooler's GetPrinterDataW and
// SetPrinterDataW unless a test hands over others; nullptr restores the spooler's.
using GetPrinterDataProc = DWORD (*)(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size,
                                     LPDWORD needed);
using SetPrinterDataProc = DWORD (*)(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size);
void Auth_SetPrinterDataAccess(GetPrinterDataProc getPrinterData, SetPrinterDataProc setPrinterData);

// 20 upper-case hexadecimal digits and a NUL.
constexpr size_t kPrinterKeyStringSize = 21;
// The shortest "InitDataBackup" that yields a key string.
constexpr DWORD kMinimumInitDataSize = 42;

// Key string of `size` bytes of "InitDataBackup": digit pair i (i = 0..9) is
// (data[i] + data[size - 1 - i]) mod 256 as "%02X". FALSE (out emptied) when size is below 42.
BOOL Auth_DerivePrinterKeyString(const BYTE* data, DWORD size, char out[kPrinterKeyStringSize]);

// The key string of `printer`, read from its "InitDataBackup" each time, so that a process that
// handles several printers never applies one printer's key to another's passwords. FALSE when
// the setting's key id is not 0, or the printer has no usable "InitDataBackup".
BOOL Auth_GetPrinterKeyString(HANDLE printer, char out[kPrinterKeyStringSize]);

// When the setting's key id is 0, writes 64 new random bytes (four GUIDs) as the printer's
// "InitDataBackup" (REG_BINARY), replacing any earlier value; otherwise does nothing. Nothing is
// written when random data cannot be had. The body of QELMAR_U's export SetUIAesKeyInfo.
void Auth_SetUIAesKeyInfo(HANDLE printer);
