// Devices: the engine's record of an enabled driver (its function table by INDEX) and of the PDEV
// it made. The HDEV the driver receives at DrvEnablePDEV and DrvCompletePDEV names this record.
#include "engine/engine_objects.h"

namespace platform::engine {

HDEV CreateDevice(const DRVFN* table, ULONG count)
{
    auto device = std::make_unique<Device>();
    for (ULONG i = 0; table && i < count; ++i)
        if (table[i].iFunc < kDdiIndexCount) device->functions[table[i].iFunc] = table[i].pfn;
    return reinterpret_cast<HDEV>(AddObject(std::move(device)));
}

void DeleteDevice(HDEV device)
{
    if (FindDevice(device)) RemoveObject(reinterpret_cast<uintptr_t>(device));
}

PFN DeviceFunction(HDEV handle, ULONG index)
{
    Device* device = FindDevice(handle);
    return device && index < kDdiIndexCount ? device->functions[index] : nullptr;
}

}  // namespace platform::engine
