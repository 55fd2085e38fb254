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

void Prn_GetAcquisitionAddress(HANDLE printer, const DevOption* devOption, char out[260], const void*)
{
    if (!out) return;
    std::memset(out, 0, 260);
    if (!devOption) return;
    if (devOption->CustomAcquisition == 0) {
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        if (needed == 0) return;
        std::vector<BYTE> info(needed);
        if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return;
        const LPCWSTR name = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPrinterName;
        char address[260] = {};
        int length = 0;
        if (!name || !Prn_GetPrinterPortAddress(name, address, sizeof address, &length) || length <= 0 ||
            length >= static_cast<int>(sizeof address))
            return;
        std::memcpy(out, address, static_cast<size_t>(length));
    } else if (devOption->CustomAcquisition == 2) {
        WCHAR manual[65] = {};
        std::memcpy(manual, devOption->IPAddress, sizeof devOption->IPAddress);
        if (WideCharToMultiByte(CP_ACP, 0, manual, -1, out, 259, nullptr, nullptr) <= 0) std::memset(out, 0, 260);
        out[259] = 0;
    }
}
