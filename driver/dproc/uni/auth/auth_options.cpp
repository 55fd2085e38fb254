// Authentication kinds of the settings and the acquisition address.
#include "auth/auth_options.h"

#include <cstring>
#include <vector>

#include "port_address.h"
#include "proc/proc_state.h"
#include "win/kernel32.h"
#include "win/winspool.h"

BOOL Auth_IsMiddleServerAuth(const void*, const DevOption* devOption, const DeviceOptionEntry* table)
{
    return Auth_IsMiddleServerSelected(Ui_Model(), devOption, table);
}

BOOL Auth_IsMiddleServerAuth(const PageContext* context)
{
    return context ? Auth_IsMiddleServerAuth(nullptr, Mdl_GetDevOption(context), g_deviceOptionTable) : FALSE;
}
