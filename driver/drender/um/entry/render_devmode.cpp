// The job's DEVMODE block: the printer's stored settings, checked and rebuilt when they are not
// this driver's; the application's private settings taken only when they are valid; the
// application's public fields merged in; every field held to what the model takes; secure print
// where the printer forces it.
//
// A printer block that fails the check is rebuilt by QELMAR_C's _UdcResetSelfDMode. When QELMAR_C
// or that export is unavailable, or what it wrote still fails the check, the renderer builds the
// defaults itself with the document reset of the shared DEVMODE operations: a block that failed
// the check is never used as it stands.
#include <cstring>
#include <vector>

#include "devmode/devmode_ops.h"
#include "model.h"
#include "model/setting_check.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "core/render_pdev.h"
#include "sibling.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

constexpr WCHAR kInterfaceLibrary[] = u"QELMAR_C.DLL";

bool ReadPrivateDevMode(HANDLE printer, DevDMode* out)
{
    BYTE* target = reinterpret_cast<BYTE*>(out);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        WCHAR name[32];
        wstr::Copy(name, 32, chunk.name);
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer, name, &type, target + chunk.offset, chunk.size, &needed) != ERROR_SUCCESS)
            return false;
        if (needed != chunk.size) return false;
    }
    return true;
}

// Rebuilds the block through QELMAR_C; false when the library or its export is missing.
bool ResetThroughInterfaceLibrary(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    using ResetSelfDModeProc = BOOL (*)(void* block, HANDLE printer, LPCWSTR printerName);
    HMODULE library = Drv_LoadSibling(Drv_ModuleInstance(), kInterfaceLibrary);
    if (library == nullptr) return false;
    auto reset = GetProcAddressAs<ResetSelfDModeProc>(library, "_UdcResetSelfDMode");
    if (reset != nullptr) reset(block, printer, printerName);
    FreeLibrary(library);
    if (reset == nullptr) return false;
    block->stamp = kDevModeBlockStamp;
    Oem_StoreChecksum(block->oem);
    return true;
}

bool FieldEquals(const char* field, size_t size, const char* text)
{
    const size_t length = std::strlen(text);
    return length < size && std::memcmp(field, text, length + 1) == 0;
}

}  // namespace

BOOL Rnd_GetPrinterInfo(HANDLE printer, void* buffer, DWORD bufferSize, int selector)
{
    if (buffer == nullptr) return FALSE;
    std::memset(buffer, 0, bufferSize);
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return FALSE;
    std::vector<BYTE> storage(needed);
    if (!GetPrinterW(printer, 2, storage.data(), needed, &needed)) return FALSE;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(storage.data());
    auto copyText = [&](LPCWSTR text) {
        if (text == nullptr) return TRUE;
        wstr::Copy(static_cast<WCHAR*>(buffer), bufferSize / 2, wstr::View(text));
        return TRUE;
    };
    switch (selector) {
    case PrinterInfoField::PrinterName: return copyText(info->pPrinterName);
    case PrinterInfoField::PortName: return copyText(info->pPortName);
    case PrinterInfoField::DriverName:
    case 11: return copyText(info->pDriverName);
    case PrinterInfoField::PrintProcessor: return copyText(info->pPrintProcessor);
    case PrinterInfoField::Attributes:
        if (bufferSize < sizeof(DWORD)) return FALSE;
        std::memcpy(buffer, &info->Attributes, sizeof(DWORD));
        return TRUE;
    case PrinterInfoField::DevMode: {
        if (info->pDevMode == nullptr) return FALSE;
        const DWORD size = info->pDevMode->dmSize + info->pDevMode->dmDriverExtra;
        std::memcpy(buffer, info->pDevMode, size < bufferSize ? size : bufferSize);
        return TRUE;
    }
    default: return FALSE;
    }
}

BOOL Rnd_IsValidDevModeBlock(const DModeBlock* block)
{
    if (block == nullptr) return FALSE;
    const DEVMODEW& dm = block->devmode;
    if (dm.dmSpecVersion != kDevModeSpecVersion || dm.dmSize != kDevModePublicSize ||
        dm.dmDriverExtra != kDevModeDriverExtra || block->stamp != kDevModeBlockStamp)
        return FALSE;
    const OEMDEV& oem = block->oem;
    return oem.dwRecordSize == kOemRecordSize && FieldEquals(oem.szModelCode, sizeof oem.szModelCode, kOemModelCode) &&
           FieldEquals(oem.szPdlName, sizeof oem.szPdlName, kOemPdlName) && oem.dwChecksum == Es_OEMDevChecksum(oem);
}

void Rnd_BuildDefaultDevModeBlock(DModeBlock* block, LPCWSTR deviceName)
{
    std::memset(block, 0, sizeof *block);
    DEVMODEW& dm = block->devmode;
    dm.dmSpecVersion = kDevModeSpecVersion;
    dm.dmDriverVersion = kDriverVersion;
    dm.dmSize = kDevModePublicSize;
    dm.dmDriverExtra = kDevModeDriverExtra;
    block->stamp = kDevModeBlockStamp;
    // The same reset the user-interface library applies: the default record (with the "Mono"
    // rules and the printer's valid Easy Set preset), its public fields, the default DevOption.
    Dm_ResetDevDMode(&block->devDMode);
    Dm_ResetDocDMode(&dm, &block->oem, nullptr, deviceName);
    dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    Oem_StoreChecksum(block->oem);
}

BOOL Rnd_ReadPrinterDevModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    const bool stored =
        Rnd_GetPrinterInfo(printer, block, offsetof(DModeBlock, devDMode) - 8, PrinterInfoField::DevMode) != 0;
    if (stored && Rnd_IsValidDevModeBlock(block) && ReadPrivateDevMode(printer, &block->devDMode)) return TRUE;
    if (ResetThroughInterfaceLibrary(block, printer, printerName) && Rnd_IsValidDevModeBlock(block)) return TRUE;
    Rnd_BuildDefaultDevModeBlock(block, printerName);
    return TRUE;
}

BOOL Rnd_PrepareDevModeBlock(DModeBlock* out, const DEVMODEW* application, HANDLE printer, LPCWSTR printerName)
{
    auto* work = static_cast<DModeBlock*>(Rnd_AllocZeroed(sizeof(DModeBlock)));
    if (work == nullptr) return FALSE;
    if (!Rnd_ReadPrinterDevModeBlock(work, printer, printerName)) {
        Rnd_Free(work);
        return FALSE;
    }
    if (application != nullptr) {
        // Only a whole, valid block of this driver gives its private settings; any other DEVMODE
        // (another driver's, an older version, a damaged checksum) gives its public fields only.
        // The sizes are checked first, so the block is read only within dmSize + dmDriverExtra.
        const size_t declared = static_cast<size_t>(application->dmSize) + application->dmDriverExtra;
        if (application->dmSize == kDevModePublicSize && application->dmDriverExtra == kDevModeDriverExtra &&
            Rnd_IsValidDevModeBlock(reinterpret_cast<const DModeBlock*>(application))) {
            OEMDEV record;
            if (Dm_CopyValidOEMDev(application, declared, &record)) {
                std::memcpy(&work->oem, &record, sizeof work->oem);
                std::memcpy(&work->stamp, &reinterpret_cast<const DModeBlock*>(application)->stamp, 8);
            }
        }
        // Valid or not, the public fields the DEVMODE declares are folded into the record and
        // the block's public part is written from it.
        Rnd_MergeDMode(work, application, printer, printerName);
    }
    // A value the model does not take (a record stored or handed over before it was checked)
    // prints as the field's default rather than as a job the printer cannot make, and is noted.
    Mdl_TellRepairs(Mdl_RepairRecord(work->oem, Rnd_DefaultRecord(), Rnd_Model()));
    std::memcpy(out, work, sizeof *out);
    if (Mdl_IsSecurePrintForcedForPrinter(Rnd_Model(), &work->devDMode.devOption, g_deviceOptionTable, printer))
        out->oem.nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
    Rnd_Free(work);
    Oem_StoreChecksum(out->oem);
    return TRUE;
}
