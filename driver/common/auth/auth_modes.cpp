// Which authentication the model and the installed device options ask for.
#include "auth/auth_modes.h"

BOOL Auth_IsUserAuthOn(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!model || !model->UserAuthentication) return FALSE;
    if (Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_Dis")) return FALSE;
    if (Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV"))
        return model->InterimAuthenticSetting ? TRUE : FALSE;
    return TRUE;
}

BOOL Auth_IsMiddleServerSelected(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!model || !model->InterimAuthenticSetting) return FALSE;
    return Mdl_IsDevOptionValue(devOption, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}
