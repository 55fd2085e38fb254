// Which authentication the model and the installed device options ask for.
#pragma once

#include "auth/auth_modes.h"
#include "model.h"
#include "port_address.h"
#include "proc/proc_context.h"
#include "win/types.h"

// Middle-server authentication of this library's model (Auth_IsMiddleServerSelected).
BOOL Auth_IsMiddleServerAuth(const void* reserved, const DevOption* devOption, const DeviceOptionEntry* table);
// The same for the sheet of a page.
BOOL Auth_IsMiddleServerAuth(const PageContext* context);
