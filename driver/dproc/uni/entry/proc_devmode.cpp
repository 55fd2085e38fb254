// QELMAR_U's DEVMODE exports, bound by name by the user-interface core: version, resets, the
// update of the public fields, the normalisation and merge of a DEVMODE and device capabilities.
// A private record that fails its checks is replaced by the defaults before any field is read.
#include "devmode/device_caps.h"
#include "devmode/devmode_ops.h"
#include "devmode/doc_defaults.h"
#include "model.h"
#include "oemdev_checksum.h"
#include "ui/ui_common.h"
#include "proc/proc_state.h"

namespace {

// The defaults replace an invalid record whole; the printer handle of the call is kept.
void EnsureValidRecord(OEMDEV* record, LPCWSTR printerName)
{
    if (!record || Oem_IsValidRecord(*record)) return;
    const QWORD printer = record->hPrinter;
    Dm_ResetDocDMode(nullptr, record, nullptr, printerName);
    record->hPrinter = printer;
    Oem_StoreChecksum(*record);
}

}  // namespace

DLLEXPORT WORD Prc_GetDriverVersion() { return kDriverVersion; }

DLLEXPORT int Prc_ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, void* reserved, LPCWSTR printerName)
{
    Ui_EnsureAttachComplete();
    return Dm_ResetDocDMode(devmode, record, reserved, printerName);
}

DLLEXPORT int Prc_ResetDevDMode(DevDMode* devDMode, void*, LPCWSTR)
{
    Ui_EnsureAttachComplete();
    return Dm_ResetDevDMode(devDMode);
}

DLLEXPORT void Prc_ResetDevOption(DevOption* devOption)
{
    Ui_EnsureAttachComplete();
    if (devOption) *devOption = *Mdl_DefaultDevOption();
}

DLLEXPORT void Prc_UpdateCmnDModeArea(DEVMODEW* devmode, OEMDEV* record, DevDMode* devDMode, void* reserved,
                                      LPCWSTR printerName)
{
    Ui_EnsureAttachComplete();
    EnsureValidRecord(record, printerName);
    Dm_UpdateCmnDModeArea(devmode, record, devDMode, reserved, printerName);
}

DLLEXPORT void Prc_MergeDMode(DEVMODEW* dst, OEMDEV* record, void* reserved, const DEVMODEW* in, LPCWSTR printerName,
                              const DevOption* devOption)
{
    Ui_EnsureAttachComplete();
    EnsureValidRecord(record, printerName);
    static constexpr MergeAdjustments kAdjustments{
        Ui_CalcFitZoom,
        [](OEMDEV* r) {
            Ui_AdjustBinding(r);
            Ui_AdjustPageLayout(r);
            Ui_AdjustBookletOrder(r);
            Ui_AdjustLayoutMode(r);
        },
    };
    Dm_MergeDMode(dst, record, reserved, in, printerName, devOption, &kAdjustments);
}

// A whole record holding a value the model does not take (stored or handed over before it was
// checked) gets the field's default, and each repair is noted; a record failing its checks is left
// to the operations that replace it.
DLLEXPORT void Prc_NormalizeDMode(DEVMODEW* devmode, OEMDEV* record, void* reserved, LPCWSTR printerName)
{
    Ui_EnsureAttachComplete();
    if (record && Oem_IsValidRecord(*record)) Dm_NormalizeDMode(devmode, record, reserved, printerName);
}

DLLEXPORT DWORD Prc_DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                                       void* reserved, WORD capability, void* output)
{
    Ui_EnsureAttachComplete();
    if (!devmode || !record) return kCapabilityUnsupported;
    if (Oem_IsValidRecord(*record))
        return Dm_DeviceCapabilities(devmode, record, devDMode, reserved, capability, output);
    OEMDEV defaults{};
    defaults.hPrinter = record->hPrinter;
    EnsureValidRecord(&defaults, nullptr);
    return Dm_DeviceCapabilities(devmode, &defaults, devDMode, reserved, capability, output);
}
