// The device-capability answers of this driver (the DC_ indexes of the printing interface),
// from the DEVMODE, the private records, the model and the paper list. The result is a DWORD;
// 0xFFFFFFFF means the capability is not supported.
#pragma once

#include "devmode_block.h"
#include "oemdev.h"

constexpr DWORD kCapabilityUnsupported = 0xFFFFFFFF;

// QELMAR_D's answer, when bound: TRUE when it handled the capability (*result then holds it).
using DeviceCapabilitiesHook = BOOL (*)(const void* model, const void* deviceOptions, const OEMDEV* record,
                                        const DevOption* devOption, WORD capability, void* output, DWORD* result);
void Mdl_SetDeviceCapabilitiesHook(DeviceCapabilitiesHook hook);

DWORD Dm_DeviceCapabilities(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                            const void* reserved, WORD capability, void* output);
DWORD Mdl_GetPaperCapability(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                             const void* reserved, WORD capability, void* output);
DWORD Mdl_GetMediaCapability(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                             const void* reserved, WORD capability, void* output);
DWORD Mdl_EnumResolutions(const DEVMODEW* devmode, const OEMDEV* record, const void* reserved, void* output);
int Mdl_GetPrintRate(const DevDMode* devDMode, DWORD* rate, DWORD* unit);
int Mdl_GetPrintRatePPM(const DevDMode* devDMode, DWORD* rate);
