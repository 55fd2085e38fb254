// Authentication kinds of the settings and the acquisition address.
#include "auth/auth_options.h"

#include <cstring>
#include <vector>

#include "port_address.h"
#include "proc/proc_state.h"
#include "win/kernel32.h"
#include "win/winspool.h"

BOOL Auth_IsUserAuthOn(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!model || !model->UserAuthentication) return FALSE;
    if (Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_Dis")) return FALSE;
    if (Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
        return model->InterimAuthenticSetting ? TRUE : FALSE;
    return TRUE;
}

BOOL Auth_IsMiddleServerAuth(const void*, const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!Ui_Model() || !Ui_Model()->InterimAuthenticSetting) return FALSE;
    return Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}

BOOL Auth_IsMiddleServerAuth(const PageContext* context)
{
    return context ? Auth_IsMiddleServerAuth(nullptr, Mdl_GetDevOption(context), g_deviceOptionTable) : FALSE;
}
