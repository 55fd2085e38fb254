// A user's stored authentication values for one printer: the registry keys under the user's
// printer key ("Software\<vendor word>\<driver>\<printer>"), the load and save between registry,
// AuthSettingRecord and OEMDEV, and the single values of the "Middle Server Setting" key.
// Compiled into QELMAR_U and QELMAR_C from this one source, so both read and write the same bytes.
// Passwords are kept in their stored (encrypted) form and copied as bytes; nothing here decrypts.
#pragma once

#include "auth/auth_records.h"
#include "model.h"
#include "oemdev.h"
#include "win/advapi32.h"
#include "win/types.h"

// The user's printer key path "Software\<vendor>\<driver>\<printer>" (leading backslashes of the
// printer name removed) into `out` of 260 characters; FALSE when a name cannot be had or the path
// does not fit.
BOOL Auth_FormatPrinterKeyPath(HANDLE printer, WCHAR out[260]);

// Create or open a subkey of the printer key in the hive of the thread's user, full access; the
// caller closes it.
BOOL Auth_OpenAuthenticationKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenAccountTrackKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenSecurePrintKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenOutputMethodKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenBoxFileNameKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenBoxNumberKey(HANDLE printer, HKEY* out);
BOOL Auth_OpenMiddleServerKey(HANDLE printer, HKEY* out);

// Copies the authentication fields (user type to secure-print password length) between the two
// records. A stored password length outside its field reads as no password (length 0, bytes 0),
// and every text ends within its field. Null arguments do nothing.
void Auth_PackAuthSetting(AuthSettingRecord* out, const OEMDEV* dev);
void Auth_UnpackAuthSetting(OEMDEV* dev, const AuthSettingRecord* in);

// The whole record: the fields above plus output method, box file name and box number, as the
// save stores them and QELMAR_C keeps them as "UserSettingInfo".
void Auth_PackStoredSetting(AuthSettingRecord* out, const OEMDEV* dev);

// Group readers and writers; TRUE only when every value of the group was read or written.
BOOL Auth_ReadAuthenticationValues(HANDLE printer, AuthSettingRecord* record);
BOOL Auth_ReadAccountTrackValues(HANDLE printer, AuthSettingRecord* record);
BOOL Auth_ReadSecurePrintValues(HANDLE printer, AuthSettingRecord* record);
BOOL Auth_ReadBoxAndOutputValues(HANDLE printer, AuthSettingRecord* record, const ModelRecord* model,
                                 const DevOption* devOption, const DeviceOptionEntry* table);
BOOL Auth_WriteAuthenticationValues(HANDLE printer, const AuthSettingRecord* record);
BOOL Auth_WriteBoxAndOutputValues(HANDLE printer, const AuthSettingRecord* record);

// Reads every stored value (except "AuthType") into `dev`: values that cannot be read keep their
// presets (public user, server 1, empty texts, no passwords, output method 0, or 3 when secure
// print is forced for the printer). TRUE only when every group was read. Uses g_modelRecord and
// g_deviceOptionTable for the forced secure print.
BOOL Auth_LoadAuthSetting(HANDLE printer, OEMDEV* dev, const DevOption* devOption);
// Writes every value (except "AuthType"); every group is attempted; TRUE only when all writes
// succeeded.
BOOL Auth_SaveAuthSetting(HANDLE printer, const OEMDEV* dev);
// True when a job must be given a secure-print ID before it prints: the model (g_modelRecord)
// offers the print-time dialog, the printer does not show it, secure print is forced for the
// printer or chosen (output method 3), and the ID is empty.
BOOL Auth_NeedSecurePrintId(HANDLE printer, const DevOption* devOption, const OEMDEV* oem);
// Wipes a record that held stored passwords before it goes out of scope.
void Auth_WipeRecord(AuthSettingRecord* record);

BOOL Auth_WriteUserType(HANDLE printer, BYTE userType);
BOOL Auth_ReadAuthType(HANDLE printer, BYTE* out);
BOOL Auth_WriteAuthType(HANDLE printer, BYTE authType);

// "InterimUI" / "InterimUITmp": read TRUE only for a value of exactly 4,472 bytes; the writers
// answer 1 when the write FAILED, else 0.
BOOL Auth_ReadInterimUI(HANDLE printer, InterimUI* out);
BOOL Auth_ReadInterimUITmp(HANDLE printer, InterimUI* out);
BOOL Auth_WriteInterimUI(HANDLE printer, const InterimUI* in);
BOOL Auth_WriteInterimUITmp(HANDLE printer, const InterimUI* in);

// DWORD values of the middle-server key: the writers answer 1 when the write FAILED, else 0; the
// readers TRUE only for a value of exactly 4 bytes (stored through `out` when not null).
BOOL Auth_WriteUpdateFlag(HANDLE printer, DWORD value);
BOOL Auth_WriteUpdateCount(HANDLE printer, LONG value);
BOOL Auth_WriteLastUpdateCount(HANDLE printer, LONG value);
BOOL Auth_ReadUpdateCount(HANDLE printer, LONG* out);
BOOL Auth_ReadLastUpdateCount(HANDLE printer, LONG* out);

// Helpers shared with the middle-server cache: a value of exactly `size` bytes of the middle-server
// key (FALSE when missing or of another size), and a delete of one of its values.
BOOL Auth_ReadMiddleServerValue(HANDLE printer, LPCWSTR name, void* out, DWORD size);
BOOL Auth_DeleteMiddleServerValue(HANDLE printer, LPCWSTR name);
