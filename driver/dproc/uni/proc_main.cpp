// Library entry of QELMAR_U, the user-interface procedures. At attach it builds what its DEVMODE
// exports answer from: the model of QELMAR_D.XPD beside the library and the built-in default
// document settings completed from the same file.
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "sibling.h"
#include "ui_encryption_data.h"

namespace {

void LoadModelState(HINSTANCE instance)
{
    WCHAR path[260] = {};
    if (!Drv_SiblingPath(instance, u"QELMAR_D.XPD", path, 260)) return;
    const LPCSTR paperKey = Mdl_GetLocaleDefaultPaperKey();
    if (!Mdl_LoadModel(path, paperKey)) return;
    if (XpdFile* file = Xpd_Open(path, 0)) {
        Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, paperKey, instance);
        Auth_ReadUiEncryptionEntry(file);
        Xpd_Close(file);
    }
}

}  // namespace

DLLEXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        Drv_SetModuleInstance(instance);
        LoadModelState(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        Mdl_FreeModel();
        Mdl_ResetDefaultOEMDev();
        // The library may be unloaded long before the process ends (QELMAR_X loads it for a
        // moment at its own attach): its built-in lists go with it.
        Mdl_FreeFeatureLists();
    }
    return TRUE;
}
