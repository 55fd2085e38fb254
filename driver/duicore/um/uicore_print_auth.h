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
