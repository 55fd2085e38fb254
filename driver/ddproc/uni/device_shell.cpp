// Attach and detach of QELMAR_D, the dialog hook, the printer-address query and the exports that
// only answer 0.
#include "device_shell.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "device_dialogs.h"
#include "devmode/doc_defaults.h"
#include "device_tables.h"
#include "model/device_options.h"
#include "model/option_lists.h"
#include "mib_queries.h"
#include "port_address.h"
#include "sibling.h"
#include "snmp_layer.h"
#include "xpd/xpd_file.h"

namespace {

HMODULE g_templateLibrary = nullptr;
MediaListColumns* g_mediaListColumns = nullptr;
// The attached library whose tables are still to be built (null once built or after detach).
// Recursive, so that an export reached from inside the building returns at once rather than
// waiting on its own thread.
std::recursive_mutex g_tablesLock;
HMODULE g_tablesDue = nullptr;

}  // namespace

HMODULE Dev_TemplateLibrary() { return g_templateLibrary; }
MediaListColumns* Dev_MediaListColumns() { return g_mediaListColumns; }

void Ddd_LoadDialogTables(HMODULE self)
{
    Ddd_FreeDialogTables();
    Ddd_ResetDialogTables();
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(self, u"QELMAR_D.XPD", path, MAX_PATH)) return;
    XpdFile* file = Xpd_Open(path, 0);
    if (!file) return;
    g_modelRecord = Xpd_ReadModelRecord(file);
    if (!g_modelRecord) {
        Xpd_Close(file);
        return;
    }
    // This library's own default private settings and device options, as the data file sets them.
    Mdl_ResetDefaultOEMDev();
    Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, nullptr, self);
    Mdl_ResetDefaultDevOption();
    Xpd_ReadDefaultDevOption(file, nullptr);
    Ddd_FillDialogTables(file);
    Xpd_ReadWeightUnitTexts(file, "MediaType_WeightUnit");
    Xpd_ReadMediaWeightUnitTexts(file, "MediaWeight_by_Unit", g_modelRecord->MediaWeightTable);
    g_mediaListColumns = Mdl_CreateMediaListColumns(file, g_modelRecord);
    // The SNMP read community's default and the vendor name of the driver's registry key.
    XpdKeyValueRecord record{};
    if (Xpd_FindKeyValue(file, "SnmpSetting", "ReadCommunity", &record)) Dev_SetDefaultReadCommunity(record.value);
    if (Xpd_FindKeyValue(file, "RegistryKeySetting", "VendorName", &record)) Dev_SetVendorName(record.value);
    Xpd_Close(file);
}

void Ddd_FreeDialogTables()
{
    Mdl_FreeModelRecord(nullptr);
    g_modelRecord = nullptr;
    // Building the default settings built the feature lists on first use.
    Mdl_FreeFeatureLists();
    Mdl_FreeMediaListColumns(g_mediaListColumns);
    g_mediaListColumns = nullptr;
}

void Dev_ProcessAttach(HMODULE self)
{
    Drv_SetModuleInstance(self);
    Dev_LoadSnmpLayer();
    g_templateLibrary = Drv_LoadSibling(self, u"QELMAR_S.DLL");
    std::lock_guard lock(g_tablesLock);
    g_tablesDue = self;
}

void Ddd_EnsureDialogTables()
{
    std::lock_guard lock(g_tablesLock);
    if (HMODULE self = std::exchange(g_tablesDue, nullptr)) Ddd_LoadDialogTables(self);
}

void Dev_ProcessDetach()
{
    {
        std::lock_guard lock(g_tablesLock);
        g_tablesDue = nullptr;
    }
    Dev_UnloadSnmpLayer();
    Ddd_ReleaseUiLibrary();
    if (g_templateLibrary) FreeLibrary(g_templateLibrary);
    g_templateLibrary = nullptr;
    Ddd_FreeDialogTables();
}

// The printing preferences hand this every message of their pages; the dispatcher builds the
// tables only once a message is for a dialog of this library.
DLLEXPORT LRESULT DDProc_DlgProc(int dialogId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled)
{
    return Ddd_DispatchDlgProc(dialogId, window, message, wParam, lParam, handled);
}

// This library adds no feature-name item table, no feature-name value table and no child data.
namespace {
int NothingToAdd() { return 0; }
}  // namespace
DLLEXPORT int DDProc_FeatureNameItemTable() { return NothingToAdd(); }
DLLEXPORT int DDProc_FeatureNameValuePtr() { return NothingToAdd(); }
DLLEXPORT int SetChildInfo() { return NothingToAdd(); }

// Reads only the printer's port and the device options it is given, none of this library's
// tables: building them would cost the printing preferences' first page for nothing.
DLLEXPORT BOOL DDProc_GetPrinterIPAddress(LPCWSTR printerName, const DevOption* devOption, char* out, DWORD size,
                                          UINT* needed)
{
    if (!devOption) return FALSE;
    if (devOption->CustomAcquisition == 0) {
        int length = 0;
        const int capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
        if (!Prn_GetPrinterPortAddress(printerName, out, capacity, &length)) return FALSE;
        // The port's address did not fit: the caller learns the size instead of an empty text.
        if (!out || length > capacity) {
            if (needed) *needed = static_cast<UINT>(length);
            return FALSE;
        }
        return TRUE;
    }
    // Only the host of the manual address is handed on: no user part, port or path.
    const std::u16string host = Prn_HostOfManualAddress(devOption);
    if (host.empty()) return FALSE;
    const LPCWSTR address = host.c_str();
    const UINT codePage = GetACP();
    const int required = WideCharToMultiByte(codePage, 0, address, -1, nullptr, 0, nullptr, nullptr);
    if (required <= 0) return FALSE;
    if (!out || size < static_cast<DWORD>(required)) {
        if (needed) *needed = static_cast<UINT>(required);
        return FALSE;
    }
    return WideCharToMultiByte(codePage, 0, address, -1, out, static_cast<int>(size), nullptr, nullptr) > 0;
}
