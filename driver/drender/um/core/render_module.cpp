// What QELMAR_X holds before any PDEV: the model data with its use count (one reference for the
// library, one per live PDEV), the default paper and the vendor word read at load, the model
// description itself as read then, and the heap every subject allocates from. The DDI function
// table is entry/render_entry.cpp's.
#include <cstring>

#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "model.h"
#include "core/render_pdev.h"
#include "sibling.h"
#include "ui_encryption_data.h"
#include "win/kernel32.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

// Process-wide state: one instance per process, no lock. Library attach and detach run under the
// loader's lock; every other call comes on the engine's printing thread.
LONG modelReferences = 0;
SHORT defaultPaperId = -1;
WCHAR vendorWord[256] = u"VARDEN TESSORA";
// QELMAR_D.XPD read whole at load and kept with the model data: what a PDEV reads of it later
// comes from the same reading, whatever happens to the file meanwhile.
XpdFile* modelDataFile = nullptr;
OEMDEV defaultRecord;

constexpr WCHAR kModelDataFile[] = u"QELMAR_D.XPD";
constexpr WCHAR kSettingsLibrary[] = u"QELMAR_U.DLL";

// Takes the last "VendorName" record of "RegistryKeySetting" (key compared ignoring case); a
// missing entry or record keeps the vendor word.
void ReadVendorName(XpdFile* file)
{
    XpdKeyValueRecord record{};
    if (!Xpd_FindKeyValue(file, "RegistryKeySetting", "VendorName", &record)) return;
    std::memset(vendorWord, 0, sizeof vendorWord);
    MultiByteToWideChar(CP_ACP, 0, record.value, -1, vendorWord, 255);
    vendorWord[255] = 0;
}

// What QELMAR_U reports of the document defaults: the locale's default paper key and the default
// record (its reset for no printer); false when QELMAR_U or the key's export is missing. Without
// its reset the compiled-in record with the locale paper stands in. QELMAR_U is unloaded again at
// once.
bool ReadSettingsDefaults(char (&key)[32])
{
    // The exports' own types: QELMAR_U defines the key's as int (LPSTR, int).
    using DefaultInPaperKeyProc = int (*)(LPSTR buffer, int size);
    using ResetDocDModeProc = int (*)(DEVMODEW * devmode, OEMDEV * record, void* reserved, LPCWSTR printerName);
    Mdl_ApplyLocaleDefaultPaper(g_modelRecord, nullptr);
    defaultRecord = Mdl_DefaultOEMDev();
    HMODULE settings = Drv_LoadSibling(Drv_ModuleInstance(), kSettingsLibrary);
    if (settings == nullptr) return false;
    auto query = GetProcAddressAs<DefaultInPaperKeyProc>(settings, "Prc_GetDefaultInPaperKey");
    const bool found = query != nullptr && query(key, static_cast<int>(sizeof key)) != 0;
    if (auto reset = GetProcAddressAs<ResetDocDModeProc>(settings, "Prc_ResetDocDMode"))
        reset(nullptr, &defaultRecord, nullptr, nullptr);
    FreeLibrary(settings);
    key[sizeof key - 1] = '\0';
    return found;
}

void FreeModelRecords()
{
    Mdl_FreeModel();
    Xpd_Close(modelDataFile);
    modelDataFile = nullptr;
}

// Steps 2 to 9 of loading: the model record, the default paper, the device options and the
// vendor word, all from QELMAR_D.XPD beside this library, which is read whole once and kept. A
// file that cannot be read whole counts as missing.
bool LoadModelData()
{
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(Drv_ModuleInstance(), kModelDataFile, path, MAX_PATH)) return false;
    XpdFile* file = Xpd_Open(path, 0);
    if (file == nullptr) return false;
    if (!Xpd_KeepInMemory(file)) {
        Xpd_Close(file);
        return false;
    }
    g_modelRecord = Xpd_ReadModelRecord(file);
    if (g_modelRecord == nullptr) {
        Xpd_Close(file);
        return false;
    }
    char key[32] = {};
    const bool haveKey = ReadSettingsDefaults(key);
    XpdPaperSizeItem paper{};
    LONG paperId = -1;
    if (Xpd_ReadPaperSizeItem(file, g_modelRecord, haveKey ? key : nullptr, &paperId, &paper))
        defaultPaperId = static_cast<SHORT>(paperId);
    // The built-in default DevOption completes a rebuilt DEVMODE block when the printer has none.
    Mdl_ResetDefaultDevOption();
    Xpd_ReadDefaultDevOption(file, haveKey ? key : nullptr);
    g_deviceOptionTable = Xpd_ReadDeviceOptionTable(file, g_modelRecord);
    if (g_deviceOptionTable == nullptr) {
        Xpd_Close(file);
        FreeModelRecords();
        return false;
    }
    ReadVendorName(file);
    Mdl_SetVendorWord(vendorWord);  // the per-user keys of the registry helpers begin with it
    Auth_ReadUiEncryptionEntry(file);
    modelDataFile = file;
    return true;
}

}  // namespace

BOOL Rnd_AcquireModelData()
{
    if (g_modelRecord == nullptr && !LoadModelData()) return FALSE;
    ++modelReferences;
    return TRUE;
}

void Rnd_ReleaseModelData()
{
    if (modelReferences <= 0) return;
    if (--modelReferences == 0) FreeModelRecords();
}

LONG Rnd_ModelDataReferences() { return modelReferences; }
SHORT Rnd_DefaultPaperId() { return defaultPaperId; }
const OEMDEV& Rnd_DefaultRecord() { return defaultRecord; }
LPCWSTR Rnd_VendorWord() { return vendorWord; }
XpdFile* Rnd_ModelDataFile() { return modelDataFile; }
HMODULE Rnd_ModuleInstance() { return Drv_ModuleInstance(); }

void* Rnd_AllocZeroed(size_t bytes) { return GlobalAlloc(GPTR, bytes); }

void Rnd_Free(void* block)
{
    if (block != nullptr) GlobalFree(block);
}
