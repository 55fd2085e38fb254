// Which authentication the model and the installed device options ask for.
#pragma once

#include "model.h"
#include "port_address.h"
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
