// Which authentication the model and the installed device options ask for. Compiled into QELMAR_U
// and QELMAR_C from this one source, so that the sheets, the device queries and the print-time
// login take a model and its device options alike.
#pragma once

#include "model.h"
#include "model/device_options.h"
#include "win/types.h"

// User authentication is on: the model's switch "UserAuthentication" is on and
// "DevUserAuthentication" is not "DevUserAuthentic_Dis" ("DevUserAuthentic_InterSV" counts only
// with the model's middle-server switch "InterimAuthenticSetting" on). A model without the device
// option has it on whenever its switch is. FALSE without a model.
BOOL Auth_IsUserAuthOn(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table);
// Middle-server authentication: the model's switch "InterimAuthenticSetting" is on and
// "DevUserAuthentication" is "DevUserAuthentic_InterSV". FALSE without a model.
BOOL Auth_IsMiddleServerSelected(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table);
