// Which authentication the model and the installed device options ask for, and the device
// address the acquisition and the device connections use.
#pragma once

#include "model.h"
#include "proc/proc_context.h"
#include "win/types.h"

// User authentication is on: the model offers it and "DevUserAuthentication" is not
// "DevUserAuthentic_Dis" ("DevUserAuthentic_InterSV" counts only with the model's middle-server
// switch on).
BOOL Auth_IsUserAuthOn(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table);
// Middle-server authentication: the model's switch "InterimAuthenticSetting" is on and
// "DevUserAuthentication" is "DevUserAuthentic_InterSV".
BOOL Auth_IsMiddleServerAuth(const void* reserved, const DevOption* devOption, const DeviceOptionEntry* table);
// The same for the sheet of a page.
BOOL Auth_IsMiddleServerAuth(const PageContext* context);
// The device address by the record's address source: 0 the address of the printer's own port,
// 2 the record's manual address (ANSI), anything else empty; at most 259 characters in `out`.
void Prn_GetAcquisitionAddress(HANDLE printer, const DevOption* devOption, char out[260], const void* reserved);
