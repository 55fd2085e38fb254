// Device capabilities: list answers first count their entries, and write them only when the
// caller gives an output buffer (which must hold the count a call without buffer reported).
#include "devmode/device_caps.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "devmode/paper_list.h"
#include "model.h"
#include "printer_facts.h"
#include "win/kernel32.h"

namespace {

enum Capability : WORD {
    kFields = 1,
    kPapers,
    kPaperSize,
    kMinExtent,
    kMaxExtent,
    kBins,
    kDuplex,
    kSize,
    kExtra,
    kVersion,
    kDriver,
    kBinNames,
    kEnumResolutions,
    kFileDependencies,
    kTrueType,
    kPaperNames,
    kOrientation,
    kCopies,
    kBinAdjust,
    kEmfCompliant,
    kDatatypeProduced,
    kCollate,
    kManufacturer,
    kModel,
    kPersonality,
    kPrintRate,
    kPrintRateUnit,
    kPrinterMem,
    kMediaReady,
    kStaple,
    kPrintRatePpm,
    kColorDevice,
    kNup,
    kMediaTypeNames,
    kMediaTypes,
};

constexpr int kNameSlot = 64;  // characters of one name slot

DeviceCapabilitiesHook g_hook = nullptr;

// Windows 2000 and later (system class 1 and above) report the rate, staple and colour
// capabilities.
bool IsWindows2000OrLater() { return Mdl_GetOsVersionClass() >= 1; }

// The key of the selected value of the device option "OpMachine"; empty when there is none.
std::string_view SelectedMachine(const DevDMode* devDMode)
{
    if (!devDMode || !g_deviceOptionTable) return {};
    for (int i = 0; g_deviceOptionTable[i].key[0]; ++i) {
        const DeviceOptionEntry& option = g_deviceOptionTable[i];
        if (!Xpd_NameEquals(option.key, "OpMachine") || option.id < 0 || option.id >= kDevOptionSlots) continue;
        const LONG selected = devDMode->devOption.Option[option.id];
        if (selected < 0 || selected >= Mdl_CountItems(option.values)) return {};
        return option.values[selected].key;
    }
    return {};
}

bool MachineMatches(const MachineInfoEntry& entry, std::string_view machine)
{
    const std::string_view name(entry.name, strnlen(entry.name, sizeof(entry.name)));
    const size_t n = std::min(name.size(), machine.size());
    return n > 0 && strncasecmp(name.data(), machine.data(), n) == 0;
}

DWORD Point(LONG x, LONG y, void* output)
{
    if (output) {
        const LONG pair[2] = {x, y};
        std::memcpy(output, pair, sizeof(pair));
    }
    return static_cast<DWORD>((x & 0xFFFF) | (y & 0xFFFF) << 16);
}

}  // namespace

void Mdl_SetDeviceCapabilitiesHook(DeviceCapabilitiesHook hook) { g_hook = hook; }

int Mdl_GetPrintRate(const DevDMode* devDMode, DWORD* rate, DWORD* unit)
{
    const ModelRecord* model = g_modelRecord;
    *rate = model ? static_cast<DWORD>(model->PrintRate) : 0;
    const BYTE stored = model ? model->PrintRateUnit : 1;
    *unit = stored >= 1 && stored <= 4 ? stored : 1;
    const std::string_view machine = SelectedMachine(devDMode);
    if (machine.empty() || !model) return 1;
    for (LONG i = 0; i < model->MachineInfoCount && model->MachineInfoTable; ++i) {
        const MachineInfoEntry& entry = model->MachineInfoTable[i];
        if (!MachineMatches(entry, machine)) continue;
        bool found = false;
        for (LONG v = 0; v < entry.valueCount && entry.values && entry.values[v].key[0]; ++v) {
            const MachineInfoValue& pair = entry.values[v];
            if (std::strncmp(pair.key, "PrintRate", 16) == 0) {
                *rate = static_cast<DWORD>(Xpd_ParseInt(pair.value));
                found = true;
            } else if (strncasecmp(pair.key, "PrintRateUnit", 13) == 0) {
                static const char* const units[] = {"PPM", "CPS", "LPM", "IPM"};
                for (DWORD u = 0; u < 4; ++u)
                    if (Xpd_NameEquals(pair.value, units[u])) *unit = u + 1, found = true;
            }
        }
        if (found) break;
    }
    return 1;
}

int Mdl_GetPrintRatePPM(const DevDMode* devDMode, DWORD* rate)
{
    const ModelRecord* model = g_modelRecord;
    *rate = model ? static_cast<DWORD>(model->PrintRatePPM) : 0;
    const std::string_view machine = SelectedMachine(devDMode);
    if (machine.empty() || !model) return 1;
    for (LONG i = 0; i < model->MachineInfoCount && model->MachineInfoTable; ++i) {
        const MachineInfoEntry& entry = model->MachineInfoTable[i];
        if (!MachineMatches(entry, machine)) continue;
        for (LONG v = 0; v < entry.valueCount && entry.values && entry.values[v].key[0]; ++v)
            if (strncasecmp(entry.values[v].key, "PrintRatePPM", 12) == 0) {
                *rate = static_cast<DWORD>(Xpd_ParseInt(entry.values[v].value));
                return 1;
            }
    }
    return 1;
}

DWORD Mdl_GetPaperCapability(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                             const void* reserved, WORD capability, void* output)
{
    // One reading of the list answers every entry's question.
    const PaperListSnapshot papers(record, devDMode);
    const int count = papers.Count();
    if (!output) return static_cast<DWORD>(count);
    for (int i = 0; i < count; ++i) {
        if (capability == kPapers) {
            const WORD id = static_cast<WORD>(papers.IdAt(i));
            std::memcpy(static_cast<BYTE*>(output) + 2 * i, &id, 2);
        } else if (capability == kPaperSize) {
            LONG size[2] = {};
            papers.Describe(i, nullptr, 0, size);
            std::memcpy(static_cast<BYTE*>(output) + 8 * i, size, 8);
        } else {
            WCHAR name[kNameSlot] = {};
            papers.Describe(i, name, kNameSlot, nullptr);
            std::memcpy(static_cast<BYTE*>(output) + sizeof(name) * i, name, sizeof(name));
        }
    }
    return static_cast<DWORD>(count);
}

DWORD Mdl_GetMediaCapability(const DEVMODEW* devmode, const OEMDEV* record, const DevDMode* devDMode,
                             const void* reserved, WORD capability, void* output)
{
    if (capability == kMediaReady)
        return Mdl_GetPaperCapability(devmode, record, devDMode, reserved, kPaperNames, output);
    const OptionValueItem* media = g_modelRecord ? g_modelRecord->MediaTypeTable : nullptr;
    const int count = Mdl_CountItems(media);
    if (!output) return static_cast<DWORD>(count);
    for (int i = 0; i < count; ++i) {
        if (capability == kMediaTypes) {
            const DWORD id = static_cast<DWORD>(media[i].id);
            std::memcpy(static_cast<BYTE*>(output) + 4 * i, &id, 4);
        } else {
            WCHAR name[kNameSlot] = {};
            Mdl_GetWideField(media[i].name, kShortNameChars, name);
            std::memcpy(static_cast<BYTE*>(output) + sizeof(name) * i, name, sizeof(name));
        }
    }
    return static_cast<DWORD>(count);
}

DWORD Mdl_EnumResolutions(const DEVMODEW*, const OEMDEV*, const void*, void* output)
{
    const ResolutionItem* table = g_modelRecord ? g_modelRecord->ResolutionTable : nullptr;
    std::vector<LONG> kept;
    for (int i = 0; table && table[i].key[0]; ++i) {
        bool seen = false;
        for (size_t k = 0; k < kept.size(); k += 2)
            if (kept[k] == table[i].horizontalDpi && kept[k + 1] == table[i].verticalDpi) seen = true;
        if (!seen) kept.insert(kept.end(), {table[i].horizontalDpi, table[i].verticalDpi});
    }
    if (output && !kept.empty()) std::memcpy(output, kept.data(), kept.size() * sizeof(LONG));
    return static_cast<DWORD>(kept.size() / 2);
}

DWORD Dm_DeviceCapabilities(const DEVMODEW* dm, const OEMDEV* record, const DevDMode* devDMode, const void* reserved,
                            WORD capability, void* output)
{
    if (!dm || !record) return kCapabilityUnsupported;
    if (g_hook) {
        DWORD result = kCapabilityUnsupported;
        if (g_hook(g_modelRecord, g_deviceOptionTable, record, devDMode ? &devDMode->devOption : nullptr, capability,
                   output, &result))
            return result;
    }
    const ModelRecord* model = g_modelRecord;
    const bool modern = IsWindows2000OrLater();
    DWORD rate = 0;
    DWORD unit = 0;
    switch (capability) {
    case kFields: return dm->dmFields;
    case kPapers:
    case kPaperSize:
    case kPaperNames: return Mdl_GetPaperCapability(dm, record, devDMode, reserved, capability, output);
    case kMinExtent:
        return model ? Point(model->UserPaper_WidthMin, model->UserPaper_LengthMin, output) : kCapabilityUnsupported;
    case kMaxExtent:
        return model ? Point(model->UserPaper_WidthMax, model->UserPaper_LengthMax, output) : kCapabilityUnsupported;
    case kDuplex: return 1;
    case kSize: return dm->dmSize;
    case kExtra: return dm->dmDriverExtra;
    case kVersion: return dm->dmSpecVersion;
    case kDriver: return dm->dmDriverVersion;
    case kEnumResolutions: return Mdl_EnumResolutions(dm, record, reserved, output);
    case kTrueType: return record->nTTFont == 0 ? 4 : record->nTTFont == 1 ? 2 : 0;
    case kOrientation: return record->bRotate270 ? 270 : 90;
    case kCopies: return model ? static_cast<DWORD>(model->CopiesMax) : kCapabilityUnsupported;
    case kCollate: return 1;
    case kPrintRate: return modern ? (Mdl_GetPrintRate(devDMode, &rate, &unit), rate) : kCapabilityUnsupported;
    case kPrintRateUnit: return modern ? (Mdl_GetPrintRate(devDMode, &rate, &unit), unit) : kCapabilityUnsupported;
    case kPrintRatePpm: return modern ? (Mdl_GetPrintRatePPM(devDMode, &rate), rate) : kCapabilityUnsupported;
    case kMediaReady:
    case kMediaTypeNames:
    case kMediaTypes: return Mdl_GetMediaCapability(dm, record, devDMode, reserved, capability, output);
    case kStaple: return modern && model && model->DevStaple ? 1 : 0;
    case kColorDevice: return modern && model && model->ColorDevice ? 1 : 0;
    default: return kCapabilityUnsupported;
    }
}
