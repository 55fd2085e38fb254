// Binding QELMAR_D, the device-dependent library: its 34 exports by name, once per process. A slot
// stays empty when the library or the export is missing, and every caller tests its slot.
#include <cstring>
#include <iterator>

#include "devmode/device_caps.h"
#include "proc/proc_state.h"
#include "sibling.h"
#include "win/wstr.h"

namespace {

const char* const kDeviceSlotNames[] = {
    "DrawPrinterView",
    "MIB_IsAccessOK",
    "MIB_IsModelOK",
    "MIB_OptionRequest",
    "MIB_MrkSupRequest",
    "MIB_OverlayRequest",
    "MIB_FreeOverlayInfo",
    "MIB_ProfileRequest",
    "MIB_FreeProfileInfo",
    "GET_MrkSupItemList",
    "DrawLogoImage",
    "DrawLogoVersionTab",
    "DDProc_DeviceCapabilities",
    "DDProc_DlgProc",
    "DDProc_FeatureNameItemTable",
    "DDProc_FeatureNameValuePtr",
    "DDProc_GetPrinterIPAddress",
    "DDProc_InfinitePaperStatus",
    "DDProc_EntryPaperNameStatus",
    "DDProc_CheckStopEntryPaper",
    "DDProc_CheckPPSSettingChangeCBTray",
    "DDProc_IsEnableBdcLib",
    "DDProc_GetPrinterInfo_MIB",
    "DDProc_GetPrinterStatus_USB",
    "DDProc_DeletePrinterStatus_USB",
    "DDProc_IsSupportModel_USB",
    "DDProc_OptionRequest_USB",
    "DDProc_InputTrayStatus_USB",
    "DDProc_Chk_ChangeMessage_Staple",
    "DDProc_Chk_ChangeMessage_Punch",
    "DDProc_Chk_AvailablePunch",
    "DDProc_Chk_AvailableStaple",
    "DDProc_CheckStopPBCoverTray",
    "DDProc_lGetMaxCheckValue",
};
static_assert(std::size(kDeviceSlotNames) == kDeviceSlotCount);

constexpr int kDeviceCapabilitiesSlot = 12;  // "DDProc_DeviceCapabilities"

FARPROC g_slots[kDeviceSlotCount] = {};
HMODULE g_deviceLibrary = nullptr;

}  // namespace

const char* Mdl_DeviceSlotName(int index)
{
    return index >= 0 && index < kDeviceSlotCount ? kDeviceSlotNames[index] : nullptr;
}
FARPROC Mdl_DeviceSlot(int index) { return index >= 0 && index < kDeviceSlotCount ? g_slots[index] : nullptr; }
HMODULE Mdl_DeviceLibrary() { return g_deviceLibrary; }

FARPROC Cst_DeviceFunction(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (std::strcmp(Mdl_DeviceSlotName(i), name) == 0) return Mdl_DeviceSlot(i);
    return nullptr;
}

bool Page_DeviceDialogHook(int number, HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    constexpr int kSlotDlgProc = 13;
    using DeviceDlgProc = LRESULT (*)(int dialogNumber, HWND, UINT, WPARAM, LPARAM, int* handled);
    auto hook = reinterpret_cast<DeviceDlgProc>(Mdl_DeviceSlot(kSlotDlgProc));
    if (!hook) return false;
    int handled = 0;
    *result = hook(number, window, message, wParam, lParam, &handled);
    return handled != 0;
}

void Mdl_BindDeviceLibrary(HMODULE self)
{
    if (g_deviceLibrary) return;
    // QELMAR_D lies in this library's own folder, whatever this library's file is called.
    HMODULE library = Drv_LoadSibling(self, u"QELMAR_D.DLL");
    if (!library) return;  // nothing recorded: a later call tries again
    for (int i = 0; i < kDeviceSlotCount; ++i) g_slots[i] = GetProcAddress(library, kDeviceSlotNames[i]);
    g_deviceLibrary = library;
    // Device capabilities ask QELMAR_D first: it knows the trays, duplex unit and stapler installed.
    Mdl_SetDeviceCapabilitiesHook(reinterpret_cast<DeviceCapabilitiesHook>(g_slots[kDeviceCapabilitiesSlot]));
}

void Mdl_UnbindDeviceLibrary()
{
    Mdl_SetDeviceCapabilitiesHook(nullptr);
    if (g_deviceLibrary) FreeLibrary(g_deviceLibrary);
    g_deviceLibrary = nullptr;
    for (FARPROC& slot : g_slots) slot = nullptr;
}
