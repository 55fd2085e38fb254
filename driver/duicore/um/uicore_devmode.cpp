// The DEVMODE work block: validation, reset to the defaults, the public header, the printer's
// stored settings with the device record in four printer-data chunks, and the building of a
// block from the printer's settings and an application's DEVMODE. What the settings mean is
// QELMAR_U's work, reached through its Prc_ exports.
#include <cstring>
#include <memory>
#include <string>

#include "model/sheet_helpers.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "uicore.h"
#include "uicore_proc.h"
#include "win/advapi32.h"
#include "win/user32.h"

namespace {

constexpr DWORD kPublicFields =
    0x2003F0F;  // orientation, paper, copies, source, quality, colour, duplex, y-resolution, media
constexpr UINT kBroadcastTimeout = 5000;

// The public part and the private record with the stamp: what a DEVMODE of this driver holds.
constexpr size_t kPrivateStampBytes = 8;  // the stamp and the word that travels with it

// The handle lies inside the checksummed bytes: a record that was whole stays whole, so that
// QELMAR_U, which replaces a record failing its checks by the defaults, keeps its settings.
void SetPrinterHandle(DModeBlock* block, HANDLE printer)
{
    const bool whole = block->oem.dwChecksum == Es_OEMDevChecksum(block->oem);
    block->oem.hPrinter = reinterpret_cast<QWORD>(printer);
    if (whole) Oem_StoreChecksum(block->oem);
}

// The last two steps of the public header rule: the collate field of single-copy models and the
// duplex field hidden from Excel when the user chose the Excel job control.
void ApplyModelHeaderRules(DEVMODEW* devmode, HANDLE printer, bool setFields)
{
    if (Udc_Model() && Udc_Model()->CopiesMax == 1) {
        devmode->dmCollate = 0;
        devmode->dmFields = setFields ? 0x200BF0F : devmode->dmFields | DM_COLLATE;
    }
    if (Mdl_IsExcelHost() && Udc_GetExcelJobCtrl(printer) == 1) devmode->dmFields &= ~DM_DUPLEX;
}

void ApplyPublicHeader(DEVMODEW* devmode, HANDLE printer)
{
    devmode->dmSpecVersion = kDevModeSpecVersion;
    devmode->dmDriverVersion = Udc_GetDriverVersion();
    devmode->dmSize = kDevModePublicSize;
    devmode->dmDriverExtra = kDevModeDriverExtra;
    devmode->dmFields = kPublicFields;
    ApplyModelHeaderRules(devmode, printer, true);
}

DWORD DeclaredSize(const DEVMODEW* devmode) { return static_cast<WORD>(devmode->dmSize + devmode->dmDriverExtra); }

// The printer's stored DEVMODE (at most one block's DEVMODE) into `block`; false when it has none.
bool CopyStoredDevMode(HANDLE printer, DModeBlock* block)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer || !GetPrinterW(printer, 2, buffer.get(), needed, &needed)) return false;
    const DEVMODEW* stored = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get())->pDevMode;
    if (!stored) return false;
    const size_t size = std::min<size_t>(DeclaredSize(stored), kDevModeWithExtraSize);
    if (size == 0) return false;
    std::memcpy(block, stored, size);
    return true;
}

bool ReadDeviceRecord(HANDLE printer, DevDMode* devDMode)
{
    auto* bytes = reinterpret_cast<BYTE*>(devDMode);
    DWORD total = 0;
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        DWORD type = 0;
        DWORD got = 0;
        std::u16string name = chunk.name;
        if (GetPrinterDataW(printer, name.data(), &type, bytes + chunk.offset, chunk.size, &got) != ERROR_SUCCESS)
            return false;
        total += got;
    }
    return total == sizeof(DevDMode);
}

void StampAndSum(DModeBlock* block)
{
    block->stamp = kDevModeBlockStamp;
    Oem_StoreChecksum(block->oem);
}

void CopyPrivatePart(DModeBlock* to, const DModeBlock* from)
{
    std::memcpy(&to->oem, &from->oem, sizeof(OEMDEV));
    std::memcpy(&to->stamp, &from->stamp, kPrivateStampBytes);
}

// Step 5 of building: may the private part go to the output? Sizes are read before any copy.
bool PrivatePartFits(bool inputValid, const DModeBlock* work, const DEVMODEW* out, const DEVMODEW* in)
{
    if (inputValid) return true;
    const DWORD workSize = DeclaredSize(&work->devmode);
    if (workSize <= DeclaredSize(out)) return true;
    return in && workSize <= DeclaredSize(in);
}

// The printer's settings into the block, as Udc_ReadPrinterDModeBlock reads them; true when the
// stored DEVMODE passed validation (whether or not the device record was whole).
bool ReadPrinterBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    std::memset(block, 0, kDevModeWithExtraSize);
    const bool devModeValid = CopyStoredDevMode(printer, block) && Udc_ValidateDModeBlock(block);
    if (devModeValid && ReadDeviceRecord(printer, &block->devDMode)) return true;
    _UdcResetSelfDMode(block, printer, printerName);
    StampAndSum(block);
    return devModeValid;
}

// The block's DEVMODE (public part, private record and stamp, with a fresh checksum) as the
// printer's stored DEVMODE. FALSE when the spooler refuses it.
BOOL StorePrinterDevMode(const DModeBlock* block, HANDLE printer)
{
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[kDevModeWithExtraSize]);
    if (!bytes) return FALSE;
    std::memcpy(bytes.get(), block, kDevModeWithExtraSize);
    auto* copy = reinterpret_cast<DModeBlock*>(bytes.get());
    StampAndSum(copy);
    PRINTER_INFO_8W info{&copy->devmode};
    return SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&info), 0);
}

}  // namespace

void Udc_BroadcastDevModeChange(LPCWSTR printerName)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printerName), SMTO_ABORTIFHUNG,
                        kBroadcastTimeout, &result);
}

WORD Udc_GetDriverVersion()
{
    auto version = Udc_BindUiProc<WORD (*)()>("Prc_GetDriverVersion");
    return version ? version() : 0;
}

BOOL Udc_ValidateDModeBlock(const DModeBlock* block)
{
    if (!block) return FALSE;
    const DEVMODEW& devmode = block->devmode;
    if (devmode.dmSpecVersion != kDevModeSpecVersion || devmode.dmDriverVersion != Udc_GetDriverVersion()) return FALSE;
    if (devmode.dmSize != kDevModePublicSize || devmode.dmDriverExtra != kDevModeDriverExtra) return FALSE;
    if (block->stamp != kDevModeBlockStamp) return FALSE;
    const OEMDEV& record = block->oem;
    if (record.dwRecordSize != sizeof(OEMDEV)) return FALSE;
    if (std::memcmp(record.szModelCode, kOemModelCode, sizeof kOemModelCode) != 0) return FALSE;
    if (std::memcmp(record.szPdlName, kOemPdlName, sizeof kOemPdlName) != 0) return FALSE;
    return record.dwChecksum == Es_OEMDevChecksum(record) ? TRUE : FALSE;
}

DLLEXPORT BOOL _UdcResetSelfDMode(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    if (!block) return FALSE;
    std::memset(&block->devmode, 0, sizeof(DEVMODEW));
    ApplyPublicHeader(&block->devmode, printer);
    SetPrinterHandle(block, printer);
    auto resetDoc = Udc_BindUiProc<PrcResetDocDModeProc>("Prc_ResetDocDMode");
    auto resetDev = Udc_BindUiProc<PrcResetDevDModeProc>("Prc_ResetDevDMode");
    if (!resetDoc) return FALSE;
    const int result = resetDoc(&block->devmode, &block->oem, nullptr, printerName);
    if (result != 0 && resetDev) return resetDev(&block->devDMode, nullptr, printerName);
    return result;
}

int Udc_ReadPrinterDModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    ReadPrinterBlock(block, printer, printerName);
    return 1;
}

BOOL Udc_WritePrivateDevMode(const DModeBlock* block, HANDLE printer)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&block->devDMode);
    for (const DevDModeChunk& chunk : kDevDModeChunks) {
        std::u16string name = chunk.name;
        if (SetPrinterDataW(printer, name.data(), REG_BINARY, const_cast<BYTE*>(bytes + chunk.offset), chunk.size) !=
            ERROR_SUCCESS)
            return FALSE;
    }
    return TRUE;
}

void Udc_UpdatePublicDevMode(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    // The pages edit the sheet's working record in place and leave its checksum behind; the
    // record is sealed again first, or QELMAR_U would take it for a damaged one and reset it.
    Oem_StoreChecksum(block->oem);
    ApplyPublicHeader(&block->devmode, printer);
    SetPrinterHandle(block, printer);
    if (auto update = Udc_BindUiProc<PrcUpdateCmnDModeAreaProc>("Prc_UpdateCmnDModeArea"))
        update(&block->devmode, &block->oem, &block->devDMode, nullptr, printerName);
}

void Udc_NormalizeDModeBlock(DModeBlock* block, HANDLE printer, LPCWSTR printerName)
{
    if (auto normalize = Udc_BindUiProc<PrcNormalizeDModeProc>("Prc_NormalizeDMode")) {
        SetPrinterHandle(block, printer);
        normalize(&block->devmode, &block->oem, nullptr, printerName);
    }
    ApplyModelHeaderRules(&block->devmode, printer, false);
}

BOOL Udc_BuildDModeBlock(DModeBlock* out, const DEVMODEW* in, HANDLE printer, LPCWSTR printerName, DWORD flags)
{
    std::unique_ptr<DModeBlock> work(new (std::nothrow) DModeBlock);
    if (!work) return FALSE;
    std::memset(work.get(), 0, sizeof(DModeBlock));
    const bool storedDevModeValid = ReadPrinterBlock(work.get(), printer, printerName);

    bool inputValid = true;
    if ((flags & (DMB_MERGEIN | DMB_MERGEIN_ALT)) && in) {
        const auto* input = reinterpret_cast<const DModeBlock*>(in);
        inputValid = Udc_ValidateDModeBlock(input) != FALSE;
        if (inputValid) CopyPrivatePart(work.get(), input);
        Udc_NormalizeDModeBlock(work.get(), printer, printerName);
        SetPrinterHandle(work.get(), printer);
        if (auto merge = Udc_BindUiProc<PrcMergeDModeProc>("Prc_MergeDMode"))
            merge(&work->devmode, &work->oem, nullptr, in, printerName, &work->devDMode.devOption);
    } else {
        Udc_NormalizeDModeBlock(work.get(), printer, printerName);
    }

    if (flags & DMB_STOREDEV) {
        // A stored DEVMODE that fails validation would reset the whole block at every later read,
        // the device record stored here included: the block's sound DEVMODE replaces it.
        if (!storedDevModeValid) StorePrinterDevMode(work.get(), printer);
        Udc_WritePrivateDevMode(work.get(), printer);
        Udc_BroadcastDevModeChange(printerName);
    }
    // Only an output that received the whole private record gets the private fields written
    // below: a DEVMODE smaller than this driver's has no room for them.
    bool outputHoldsRecord = false;
    if ((flags & DMB_COPYOUT) && out) {
        const bool privateFits = PrivatePartFits(inputValid, work.get(), &out->devmode, in);
        std::memcpy(&out->devmode, &work->devmode, sizeof(DEVMODEW));
        if (privateFits) CopyPrivatePart(out, work.get());
        outputHoldsRecord = privateFits;
    }
    if ((flags & DMB_FULLCOPY) && out) {
        std::memcpy(out, work.get(), sizeof(DModeBlock));
        outputHoldsRecord = true;
    }
    if (out && outputHoldsRecord) {
        if (Udc_IsSecurePrintForcedForPrinter(Udc_Model(), &work->devDMode.devOption, g_deviceOptionTable, printer))
            out->oem.nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
        Udc_RecordHostProgram(&out->oem);
        Oem_StoreChecksum(out->oem);
    }
    return TRUE;
}

void Udc_ConsumeEasySetFirstOEMDev(HANDLE printer)
{
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[sizeof(OEMDEV)]);
    if (!buffer) return;
    std::u16string name = u"EasySetFirstOEMDev";
    DWORD type = 0;
    DWORD got = 0;
    if (GetPrinterDataW(printer, name.data(), &type, buffer.get(), sizeof(OEMDEV), &got) != ERROR_SUCCESS) return;
    if (got != sizeof(OEMDEV)) return;
    BYTE spent = 0;
    SetPrinterDataW(printer, name.data(), REG_BINARY, &spent, 1);
}

BOOL Udc_IsSecurePrintForcedForPrinter(const ModelRecord* model, const DevOption* devOption,
                                       const DeviceOptionEntry* table, HANDLE printer)
{
    if (!model || !devOption) return FALSE;
    return Mdl_IsSecurePrintForcedForPrinter(model, devOption, table, printer);
}
