// The print-time login of a job (QELMAR_C): the device's authentication type through QELMAR_U,
// the checks that drop a user login given for another form or another kind of device, and the
// login dialogs with their test login.
#pragma once

#include "devmode_block.h"
#include "win/types.h"

// The device's authentication type (1 none, 2 server, 3 device, 4 middle server) through
// QELMAR_U's connection exports; FALSE without an address, an export or a connection.
BOOL Udc_QueryDeviceAuthType(HMODULE uiLibrary, HANDLE printer, const char* deviceAddress, int* type);
// Before the login: where the job's device may have changed (acquisition or verification on),
// a login given under another middle-server form, or under another kind of device, is dropped.
void Udc_CheckMiddleServerUpdate(HANDLE printer, OEMDEV& oem, const DevOption& devices);
// The login: 1 logged in or nothing to do, 2 cancelled (also when a wanted dialog is missing, or
// the silent test of the stored login failed without the dialog).
int Udc_RunPrintAuthentication(HANDLE printer, OEMDEV& oem, DevOption& devices);

// ---- The device's job-encryption key ----
struct DeviceEncryptionSetting;
// QELMAR_U's export that asks the device for its job-encryption setting (a 64-byte answer).
using DvcxGetEncryptionProc = BOOL (*)(HWND owner, HANDLE printer, char* deviceAddress, DevOption* devOption,
                                       OEMDEV* dev, int* ok, DeviceEncryptionSetting* out);
constexpr size_t kDeviceKeyBufferSize = 73;  // the stored key field with room for its end
constexpr size_t kDeviceKeyChars = 20;       // characters of the key taken from the device
// Asks the device at the acquisition address for its key: on an answer, `key` holds at most 20
// characters (NUL-terminated), `keyLength` their count and `kind` 1 factory default, 2 user
// defined, 3 unidentified, 0 other. Nonzero when the device answered.
int Udc_QueryDeviceEncryptionKey(HANDLE printer, DevOption* devOption, OEMDEV* dev, char key[kDeviceKeyBufferSize],
                                 size_t* keyLength, int* kind, DvcxGetEncryptionProc getEncryption);
// Puts the key into the device options in the stored form of the UI encryption setting. A zero
// length keeps the key held; the user-defined flag follows the kind.
void Udc_StoreDeviceEncryptionKey(HANDLE printer, const char* key, size_t length, int kind, DevOption* devOption);
// The AES stored form of the text in `text` with the given key string, or the fallback key when
// there is none; 0 when the padded text would not fit the 73-byte key field.
int Udc_AesEncryptWithFallbackKey(char* text, size_t bufferSize, const char* keyString, int keyId, int subId);
// With the model's device key, automatic acquisition on and QELMAR_U bound: the user's stored
// authentication values loaded into the block's settings, and the device's key, asked with them,
// stored into the block's device options. Nothing otherwise, or when the device does not answer.
void Udc_LoadDeviceEncryptionKey(HANDLE printer, DModeBlock* block);
// At the document's start: the device's key into the job's device options where the job needs
// it, and the device options sent to the renderer in any case. 1 when a key was stored, else 1
// for a job description and 0 without one.
int Udc_SendDeviceEncryptionKey(HANDLE printer, HDC dc);
