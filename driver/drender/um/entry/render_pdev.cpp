// The PDEV's life: DrvEnablePDEV builds the RenderPdev from the printer's and the application's
// DEVMODE, DrvCompletePDEV records the engine's device, DrvResetPDEV hands a running document to
// a new PDEV, and DrvDisablePDEV frees it. Each live PDEV holds one reference on the model data.
#include <cstring>
#include <vector>

#include "model/setting_check.h"
#include "oemdev_checksum.h"
#include "core/render_ddi.h"
#include "place/render_geometry.h"
#include "job/render_job.h"
#include "job/render_tab_pages.h"
#include "entry/render_surface.h"
#include "escape/render_escape_records.h"
#include "win/advapi32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

constexpr WCHAR kDeviceFontLibrary[] = u"QELMAR_F.DLL";

// Band order codes of the surface parameters.
constexpr LONG kBandOrderPortrait = 17;
constexpr LONG kBandOrderLandscapeRotated = 18;
constexpr LONG kBandOrderLandscape = 34;

void InitDeviceSettings(RenderPdev* pdev, const DModeBlock* block)
{
    DeviceSettings& s = pdev->settings;
    const OEMDEV& oem = block->oem;
    s.orientation = oem.nOrientation;
    s.resolutionH = oem.nResoH;
    s.resolutionV = oem.nResoV;
    s.resolutionHV = oem.nResoHV;
    s.copyCount = oem.nCopies;
    s.outputCapacity = 512;
    s.surfaceKind = 2;
    s.surfaceFormat = 2;
    s.moduleFlags = 0x49;
    s.drawFlags = 0x2002;
    s.drawingSwitches = 0x73FF3;
    s.reserved_3028 = 1;
}

void SetFont(LOGFONTW& font, LONG height, BYTE charSet, BYTE pitchAndFamily, std::u16string_view face)
{
    font = {};
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = charSet;
    font.lfOutPrecision = 2;
    font.lfClipPrecision = 1;
    font.lfPitchAndFamily = pitchAndFamily;
    wstr::Copy(font.lfFaceName, LF_FACESIZE, face);
}

// The driver's own directory as the spooler reports it, with QELMAR_F's name; false when the
// driver information cannot be read.
bool DeviceFontLibraryPath(HANDLE printer, std::u16string& path)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) return false;
    std::vector<BYTE> storage(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, storage.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(storage.data());
    if (info->pDriverPath == nullptr) return false;
    std::u16string driverPath(wstr::View(info->pDriverPath));
    const size_t slash = driverPath.find_last_of(u'\\');
    if (slash == std::u16string::npos) return false;
    path = driverPath.substr(0, slash + 1) + kDeviceFontLibrary;
    return true;
}

BOOL InitPdevState(RenderPdev* pdev, const DModeBlock* block, HANDLE printer, LPCWSTR printerName,
                   LPCWSTR logicalAddress)
{
    wstr::Copy(pdev->printerName, 260, wstr::View(printerName));
    wstr::Copy(pdev->logicalAddress, 260, wstr::View(logicalAddress));
    const DWORD orientation = pdev->settings.orientation;
    Rnd_GetDocumentGeometry(&pdev->documentGeometry, nullptr, block, orientation);
    pdev->sheetGeometry = pdev->documentGeometry;
    pdev->surfaceGeometry = pdev->documentGeometry;

    const LONG bandOrder = orientation == 1             ? kBandOrderPortrait
                           : block->oem.bRotate270 == 1 ? kBandOrderLandscapeRotated
                                                        : kBandOrderLandscape;
    const LONG parameters[6] = {1, 1, 4, 1, bandOrder, 0};
    std::memcpy(pdev->surfaceParameters, parameters, sizeof parameters);

    // A 12-point cell in device units, rounded up.
    const LONG height = -((12 * pdev->settings.resolutionH + 71) / 72);
    SetFont(pdev->defaultFont, height, 128, 0x11, u"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF");
    pdev->ansiVariableFont = pdev->defaultFont;
    pdev->ansiVariableFont.lfCharSet = 0;
    pdev->ansiVariableFont.lfPitchAndFamily = 0x22;
    wstr::Copy(pdev->ansiVariableFont.lfFaceName, LF_FACESIZE, u"Helvetica");
    pdev->ansiFixedFont = pdev->ansiVariableFont;
    pdev->ansiFixedFont.lfPitchAndFamily = 0x31;
    wstr::Copy(pdev->ansiFixedFont.lfFaceName, LF_FACESIZE, u"Courier");

    pdev->printer = printer;
    std::u16string fontLibrary;
    if (!DeviceFontLibraryPath(printer, fontLibrary)) return FALSE;
    pdev->fontModule = EngLoadModule(fontLibrary.data());
    if (pdev->fontModule == nullptr) return FALSE;
    pdev->self = pdev;
    pdev->palette = EngCreatePalette(pdev->settings.surfaceFormat == 2 ? PAL_RGB : PAL_BGR, 0, nullptr, 0, 0, 0);
    if (pdev->palette == nullptr) {
        EngFreeModule(pdev->fontModule);
        pdev->fontModule = nullptr;
        return FALSE;
    }
    pdev->orientation = orientation;
    pdev->resolutionH = pdev->settings.resolutionH;
    pdev->resolutionV = pdev->settings.resolutionV;
    pdev->resolutionHV = pdev->settings.resolutionHV;
    pdev->copyCount = pdev->settings.copyCount;
    pdev->halftone = Rnd_BuiltInHalftone();
    return TRUE;
}

// Frees what a PDEV holds and the block itself, and gives back its model-data reference.
void FreePdev(RenderPdev* pdev)
{
    Rnd_DetachWriter(pdev);
    Xl_FreeDeviceFonts(pdev->deviceFonts);
    pdev->deviceFonts = nullptr;
    if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
    if (pdev->fontModule != nullptr) EngFreeModule(pdev->fontModule);
    pdev->palette = nullptr;
    pdev->fontModule = nullptr;
    RenderPdev* self = pdev->self != nullptr ? pdev->self : pdev;
    pdev->self = nullptr;
    pdev->signature = 0;
    pdev->signature2 = 0;
    Rnd_Free(self);
    Rnd_ReleaseModelData();
}

// Reads one stored per-user value under the printer's key without creating anything. False when
// the key or the value does not exist.
bool ReadUserValue(const std::u16string& printerKey, LPCWSTR subKey, LPCWSTR valueName, DWORD expectedType, BYTE* data,
                   DWORD capacity, DWORD& size, DWORD* typeRead = nullptr)
{
    const std::u16string path = printerKey + subKey;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    size = capacity;
    const bool read = RegQueryValueExW(key, valueName, nullptr, &type, data, &size) == ERROR_SUCCESS &&
                      (type == expectedType || (typeRead != nullptr && type == REG_BINARY));
    RegCloseKey(key);
    if (typeRead != nullptr) *typeRead = type;
    return read;
}

// The output method and the box name and number the user stored for this printer replace the
// job's values; a value the user never stored leaves the DEVMODE's own value. No key is created
// here: a created 0 would turn the secure or box print a DEVMODE asks for into a plain print, in
// this job and in every later one whose settings change in the middle, and created empty box
// values would blank the box name and number that every later document start takes from the
// user's stored values. A printer that forces secure print keeps it over a stored method, as the
// document start's user settings do.
void ReadUserOutputSettings(RenderPdev* pdev)
{
    WCHAR driverName[260];
    if (!Rnd_GetPrinterInfo(pdev->printer, driverName, sizeof driverName, PrinterInfoField::DriverName)) return;
    // A printer connection ("\\server\printer") is stored under its name without the leading
    // backslashes, as the settings store writes it.
    std::u16string_view printerName = wstr::View(pdev->printerName);
    while (!printerName.empty() && printerName.front() == u'\\') printerName.remove_prefix(1);
    const std::u16string printerKey = std::u16string(u"Software\\") + Rnd_VendorWord() + u"\\" +
                                      std::u16string(wstr::View(driverName)) + u"\\" + std::u16string(printerName);
    OEMDEV& oem = pdev->currentBlock->oem;
    // The settings store writes the method as one byte (REG_BINARY); a four-byte REG_DWORD is read
    // as well. A method the model does not list leaves the job's own.
    DWORD method = 0, size = 0, type = 0;
    if (ReadUserValue(printerKey, u"\\OutputMethod", u"OutputMethodValue", REG_DWORD, reinterpret_cast<BYTE*>(&method),
                      sizeof method, size, &type) &&
        ((type == REG_DWORD && size == sizeof method) || (type == REG_BINARY && size == 1)) &&
        (!Rnd_Model() || Mdl_FieldTakes("nOutputMethod", method & 0xFF, Rnd_Model())))
        oem.nOutputMethod = static_cast<BYTE>(method & 0xFF);
    Rnd_ApplyForcedSecurePrint(pdev);
    // Each text is read up to the size of its field (62 and 34 bytes: 30 and 16 characters and the
    // end), so that the longest name and number the user can store reach the job.
    BYTE fileName[sizeof oem.szBoxFileName] = {};
    if (ReadUserValue(printerKey, u"\\BoxFileName", u"BoxFileNameValue", REG_SZ, fileName, sizeof fileName, size))
        std::memcpy(oem.szBoxFileName, fileName, sizeof fileName);
    BYTE number[sizeof oem.szBoxNumber] = {};
    if (ReadUserValue(printerKey, u"\\BoxNumber", u"BoxNumberValue", REG_SZ, number, sizeof number, size))
        std::memcpy(oem.szBoxNumber, number, sizeof number);
    Oem_StoreChecksum(oem);
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                     ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer)
{
    (void)deviceName;
    if (!Rnd_AcquireModelData()) return nullptr;
    WCHAR printerName[260];
    if (!Rnd_GetPrinterInfo(printer, printerName, sizeof printerName, PrinterInfoField::PrinterName)) {
        Rnd_ReleaseModelData();
        return nullptr;
    }
    auto* pdev = static_cast<RenderPdev*>(Rnd_AllocZeroed(sizeof(RenderPdev)));
    if (pdev == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        Rnd_ReleaseModelData();
        return nullptr;
    }
    pdev->self = pdev;
    if (!Rnd_PrepareDevModeBlock(&pdev->block, pdm, printer, printerName)) {
        FreePdev(pdev);
        return nullptr;
    }
    pdev->signature = kRenderPdevSignature;
    pdev->signature2 = kRenderPdevSignature;
    pdev->size = kRenderPdevSize;
    pdev->currentBlock = &pdev->block;
    InitDeviceSettings(pdev, &pdev->block);
    if (!InitPdevState(pdev, &pdev->block, printer, printerName, logicalAddress) || !Rnd_AttachWriter(pdev)) {
        FreePdev(pdev);
        return nullptr;
    }
    pdev->deviceFonts = Xl_LoadDeviceFonts(pdev->fontModule, pdev->currentBlock->oem.byDeviceFontCount);
    if (!Rnd_ResetJobState(pdev, JobStateMode::Enable)) {
        // A damaged command template file: no job is written rather than one with broken job
        // control. The last error (ERROR_INVALID_DATA) tells the caller.
        Rnd_ResetJobState(pdev, JobStateMode::Disable);
        FreePdev(pdev);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    pdev->fontCount = 0;
    pdev->textFlags = 0;
    if (gdiInfo != nullptr) Rnd_FillGdiInfo(reinterpret_cast<GDIINFO*>(gdiInfo), gdiInfoSize, pdev);
    if (devInfo != nullptr) Rnd_FillDevInfo(devInfo, devInfoSize, pdev);
    if (patterns != nullptr) std::memset(patterns, 0, patternCount * sizeof(HSURF));
    return reinterpret_cast<DHPDEV>(pdev);
}

void DrvCompletePDEV(DHPDEV handle, HDEV hdev)
{
    if (RenderPdev* pdev = Rnd_PdevOfHandle(handle)) pdev->engineDevice = hdev;
}

BOOL DrvResetPDEV(DHPDEV oldHandle, DHPDEV newHandle)
{
    RenderPdev* oldPdev = Rnd_PdevOfHandle(oldHandle);
    RenderPdev* newPdev = oldPdev != nullptr ? Rnd_PdevOfHandle(newHandle) : nullptr;
    if (oldPdev == nullptr || newPdev == nullptr) return FALSE;
    if (oldPdev->jobFlags & JobFlag::PageOpen) {
        Rnd_EndPage(oldPdev);
        oldPdev->jobFlags = (oldPdev->jobFlags & ~JobFlag::PageOpen) | JobFlag::PageEnded;
    }
    Rnd_CarryJobState(oldPdev, newPdev);
    OEMDEV& newOem = newPdev->currentBlock->oem;
    if (oldPdev->documentJobId != 0 && newPdev->documentJobId == 0) {
        const OEMDEV& oldOem = oldPdev->currentBlock->oem;
        std::memcpy(newOem.szSecurePrintId, oldOem.szSecurePrintId, sizeof newOem.szSecurePrintId);
        std::memcpy(newOem.abSecurePrintPass, oldOem.abSecurePrintPass, sizeof newOem.abSecurePrintPass);
        newOem.nSecurePrintPassLen = oldOem.nSecurePrintPassLen;
    }
    Rnd_FlushOutputBuffer(oldPdev);
    newPdev->jobFlags = oldPdev->jobFlags;
    newPdev->pagesInDocument = oldPdev->pagesInDocument;
    std::memcpy(newPdev->logicalAddress, oldPdev->logicalAddress, sizeof newPdev->logicalAddress);
    if (oldPdev->documentName[0] != 0)
        std::memcpy(newPdev->documentName, oldPdev->documentName, sizeof newPdev->documentName);
    if (oldPdev->jobId != 0) newPdev->jobId = oldPdev->jobId;
    newPdev->documentJobId = oldPdev->documentJobId;
    std::memcpy(newPdev->interimUi, oldPdev->interimUi, sizeof newPdev->interimUi);
    newPdev->jobHeaderWritten = oldPdev->jobHeaderWritten;
    // The per-page list moves to the new PDEV: the old one is disabled next and must not free it.
    if (newPdev->interSheetList != oldPdev->interSheetList) {
        Rnd_FreeInterSheetList(newPdev);
        newPdev->interSheetList = oldPdev->interSheetList;
        oldPdev->interSheetList = nullptr;
    }
    ReadUserOutputSettings(newPdev);
    return TRUE;
}

void DrvDisablePDEV(DHPDEV handle)
{
    RenderPdev* pdev = Rnd_PdevOfHandle(handle);
    if (pdev == nullptr) return;
    Rnd_ResetJobState(pdev, JobStateMode::Disable);
    FreePdev(pdev);
}
