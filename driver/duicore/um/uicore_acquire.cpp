// Device acquisition: QELMAR_D asks the printer which options are installed, what each input tray
// holds and which custom papers it has registered, and the keyword answers become the selection
// indexes and tray media ids of a DevOption. Every failure is a status; no message is shown.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "port_address.h"
#include "uicore.h"
#include "auth/auth_records.h"
#include "auth/auth_settings.h"
#include "sheet_context.h"
#include "uicore_acquire.h"
#include "uicore_sheets.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

// Turns a printer's keyword answers into the numbers kept in a DevOption, and fetches
// header/footer and overlay lists for the document sheet. An acquisition resolves the device
// address, builds one request per device option and tray, sends them by USB or network and
// translates the answers. Requests and DevOption slots are matched by position alone, so lists
// must be read in the order they were built. Translation works on a copy written back at the very
// end. The model record, option table and media columns are process-wide and must be loaded before
// any of this works.
constexpr LONG kAutomaticTrayId = 7;  // "InTrayAuto": never asked for
constexpr int kCustomPaperRecords = 20;
constexpr int kAddressBytes = 64;

using GetStatusUsbProc = void* (*)(HANDLE);
using DeleteStatusUsbProc = void (*)(void*);
using IsSupportModelUsbProc = BOOL (*)(HANDLE, void*);
using IsEnableBdcLibProc = BOOL (*)();
using OptionRequestUsbProc = BOOL (*)(HANDLE, void*, int, void*);
using InputTrayStatusUsbProc = BOOL (*)(HANDLE, void*, int, void*);
using GetPrinterInfoMibProc = BOOL (*)(LPCSTR, int*, int, AcquireOptionRequest*, int, AcquireTrayStatus*);
using IsAccessOkProc = BOOL (*)(LPCSTR);
using EntryPaperNameStatusProc = BOOL (*)(LPCSTR, int*, void*);
using InfinitePaperStatusProc = BOOL (*)(LPCSTR, int*, DeviceCustomPaper*);

// Entry points of QELMAR_D, valid only while the library stays loaded. BindExports fills the whole
// table or reports failure, so code holding a bound table calls the pointers without null checks.
// A missing USB export therefore also stops a network acquisition, and the reverse.
struct DeviceExports {
    GetStatusUsbProc getStatusUsb;
    DeleteStatusUsbProc deleteStatusUsb;
    IsSupportModelUsbProc isSupportModelUsb;
    IsEnableBdcLibProc isEnableBdcLib;
    OptionRequestUsbProc optionRequestUsb;
    InputTrayStatusUsbProc inputTrayStatusUsb;
    GetPrinterInfoMibProc getPrinterInfoMib;
    IsAccessOkProc isAccessOk;
    EntryPaperNameStatusProc entryPaperNameStatus;
    InfinitePaperStatusProc infinitePaperStatus;
};

// The cast is unchecked: nothing compares Fn with the real export, so the aliases above must match
// the library's signatures exactly.
template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn* out)
{
    *out = reinterpret_cast<Fn>(GetProcAddress(library, name));
    return *out != nullptr;
}

bool BindExports(HMODULE library, DeviceExports* exports)
{
    // Every export is looked up, so that a missing one is not hidden by an earlier one.
    bool all = true;
    all &= Bind(library, "DDProc_GetPrinterStatus_USB", &exports->getStatusUsb);
    all &= Bind(library, "DDProc_DeletePrinterStatus_USB", &exports->deleteStatusUsb);
    all &= Bind(library, "DDProc_IsSupportModel_USB", &exports->isSupportModelUsb);
    all &= Bind(library, "DDProc_IsEnableBdcLib", &exports->isEnableBdcLib);
    all &= Bind(library, "DDProc_OptionRequest_USB", &exports->optionRequestUsb);
    all &= Bind(library, "DDProc_InputTrayStatus_USB", &exports->inputTrayStatusUsb);
    all &= Bind(library, "DDProc_GetPrinterInfo_MIB", &exports->getPrinterInfoMib);
    all &= Bind(library, "MIB_IsAccessOK", &exports->isAccessOk);
    all &= Bind(library, "DDProc_EntryPaperNameStatus", &exports->entryPaperNameStatus);
    all &= Bind(library, "DDProc_InfinitePaperStatus", &exports->infinitePaperStatus);
    return all;
}

// Copies an ASCII key into a fixed field, cut to leave the terminator.
void CopyKey(char* field, size_t fieldBytes, const char* key)
{
    // Clearing first pads the rest of the field with zeros, so no earlier key shows behind a
    // shorter one. A key of 40 characters in a 32-byte field keeps its first 31.
    std::memset(field, 0, fieldBytes);
    const size_t length = strnlen(key, fieldBytes - 1);
    std::memcpy(field, key, length);
}

// A keyword answer as text: it ends within its field even when the device filled it.
std::string Keyword(const char* field, size_t fieldBytes) { return std::string(field, strnlen(field, fieldBytes)); }

// Compares without regard to letter case for A to Z only, so the result does not depend on the
// user's locale.
bool EqualI(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    // Equal lengths are required before the loop, which makes every index valid in both strings
    // and keeps a mere prefix from matching.
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

HANDLE OpenPrinterFor(LPCWSTR printerName, DWORD access)
{
    // OpenPrinterW takes a writable name, so it gets a private copy. Callers receive nullptr on
    // failure and must close any handle they get.
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    return OpenPrinterW(name.data(), &printer, &defaults) ? printer : nullptr;
}

// The device answers of one acquisition: USB through a status record, network through the
// bidirectional library and SNMP.
int AskDevice(const DeviceExports& device, HANDLE printer, int isUsb, const char* address,
              std::vector<AcquireOptionRequest>& options, std::vector<AcquireTrayStatus>& trays)
{
    const int optionCount = static_cast<int>(options.size());
    const int trayCount = static_cast<int>(trays.size());
    if (isUsb) {
        // The status record belongs to this call and has to go back to the library. That is why
        // the checks below set a result instead of returning: each outcome after this point must
        // pass through the delete call.
        void* status = device.getStatusUsb(printer);
        if (!status) return kAcquireNoAnswer;
        int result = kAcquireDone;
        // The model is checked before any question is sent, and the first failing step decides the
        // result. An empty list is skipped, so a model without trays does not count as a tray
        // failure.
        if (!device.isSupportModelUsb(printer, status)) result = kAcquireUnsupportedModel;
        else if (optionCount && !device.optionRequestUsb(printer, status, optionCount, options.data()))
            result = kAcquireUsbOptionsFailed;
        else if (trayCount && !device.inputTrayStatusUsb(printer, status, trayCount, trays.data()))
            result = kAcquireUsbTraysFailed;
        device.deleteStatusUsb(status);
        return result;
    }
    // On the network one call carries both lists. Its return value says whether the device
    // answered and modelOk whether the model is supported, so TRUE with modelOk 0 is reported as
    // an unsupported model, not as silence.
    if (!device.isEnableBdcLib()) return kAcquireNoBidiLibrary;
    int modelOk = 0;
    if (!device.getPrinterInfoMib(address, &modelOk, optionCount, options.empty() ? nullptr : options.data(), trayCount,
                                  trays.empty() ? nullptr : trays.data()))
        return kAcquireNoAnswer;
    return modelOk ? kAcquireDone : kAcquireUnsupportedModel;
}

// Fetches the device's custom papers into the process-wide record and stores it for the printer.
void FetchCustomPapers(const DeviceExports& device, LPCWSTR printerName, const char* address,
                       const std::vector<AcquireTrayStatus>& trays)
{
    // Every failure in this function is silent: custom papers are an extra, and the acquisition
    // still succeeds without them.
    std::unique_ptr<DeviceCustomPaper[]> papers(new (std::nothrow) DeviceCustomPaper[kCustomPaperRecords]);
    if (!papers) return;
    std::memset(papers.get(), 0, sizeof(DeviceCustomPaper) * kCustomPaperRecords);
    // Goes in as the capacity of the array. The records were zeroed beforehand, so those the
    // device does not fill stay empty, and the loop below can visit all 20 whatever count comes
    // back.
    int count = kCustomPaperRecords;
    if (!device.infinitePaperStatus(address, &count, papers.get())) return;
    // The device's texts end within their fields whatever it wrote.
    for (int i = 0; i < kCustomPaperRecords; ++i) papers[i].name[sizeof papers[i].name - 1] = 0;
    // The process-wide record is built from the papers first and the tray assignments are added to
    // it afterwards. Both must be finished before it is written to the printer.
    Mdl_BuildDeviceCustomPaperData(papers.get());
    for (size_t k = 0; k < trays.size(); ++k) {
        const std::string name = Keyword(trays[k].entryPaperName, sizeof trays[k].entryPaperName);
        // Trays are numbered from 1 by their position among the trays asked, the automatic one not
        // counted: trays[0] is passed as 1 and trays[2] as 3.
        Mdl_AddDeviceCustomPaperTray(static_cast<int>(k + 1), name.c_str());
    }
    // Storing printer data needs the right to administer the printer; asking needed only use.
    if (HANDLE admin = OpenPrinterFor(printerName, PRINTER_ALL_ACCESS)) {
        Mdl_WriteDeviceCustomPaperData(admin);
        ClosePrinter(admin);
    }
}

}  // namespace

// Keys are compared as whole fields without regard to case, and the first match wins. On FALSE
// `id` is left untouched, so callers may keep a previous value in it. A null `id` merely tests for
// presence.
BOOL Udc_FindOptionItemId(const OptionListItem* list, const char* keyword, DWORD* id)
{
    if (!list || !keyword || !keyword[0]) return FALSE;
    const std::string wanted = keyword;
    // Records vary in length, so the next one is found by adding the current record's own size in
    // bytes; indexing the list as an array would land inside a record.
    for (const OptionListItem* item = list; item->key[0];
         item = reinterpret_cast<const OptionListItem*>(reinterpret_cast<const BYTE*>(item) + item->size)) {
        if (EqualI(wanted, Keyword(item->key, sizeof item->key).c_str())) {
            if (id) *id = static_cast<DWORD>(item->id);
            return TRUE;
        }
        // Tested before the loop advances: a size of 0 would revisit the same record for ever, and
        // a negative one would walk backwards. Such a list ends the search as not found.
        if (item->size < static_cast<LONG>(sizeof(OptionRecordHead))) return FALSE;
    }
    return FALSE;
}

// Runs in three stages: build the questions, ask the device, translate the answers into the
// working copy. It neither opens nor closes the printer handle, and `address` is used only for the
// network calls and custom papers.
int Udc_AcquireWithAddress(HMODULE deviceLibrary, LPCWSTR printerName, HANDLE printer, int isUsb, const char* address,
                           DevOption* devOption, int* optionsChanged, int* traysFound, int withCustomPapers)
{
    const ModelRecord* model = g_modelRecord;
    const DeviceOptionEntry* optionTable = g_deviceOptionTable;
    const MediaListColumns* columns = Udc_MediaListColumns();
    if (!deviceLibrary || !printerName || !model || !optionTable || !columns || !devOption) return kAcquireBadArguments;
    DeviceExports device{};
    if (!BindExports(deviceLibrary, &device)) return kAcquireExportMissing;

    // All changes go to this copy. Each error return below comes before the final copy back, so
    // the caller never sees tray keys without their answers or half of a translation.
    DevOption working;
    std::memcpy(&working, devOption, sizeof working);

    // An unreachable network device is ruled out here, before any list is built. USB has no such
    // test and shows its absence when the status record is requested.
    if (!isUsb && !device.isAccessOk(address)) return kAcquireNoAnswer;

    std::vector<AcquireOptionRequest> options;
    std::vector<const DeviceOptionEntry*> optionEntries;
    std::vector<AcquireTrayStatus> trays;
    try {
        // options[i] and optionEntries[i] describe the same table entry, and i is later the index
        // into working.Option. Skipping an entry here would shift every later selection by one.
        for (const DeviceOptionEntry* entry = optionTable; entry->key[0]; ++entry) {
            AcquireOptionRequest request{};
            CopyKey(request.feature, sizeof request.feature, entry->key);
            options.push_back(request);
            optionEntries.push_back(entry);
        }
        // Counts the trays that were kept, not the table rows, so TrayMedia[k] and trays[k] stay
        // the same tray. With table ids 7, 1, 2 the first is skipped, id 1 takes slot 0 and id 2
        // takes slot 1.
        int slot = 0;
        for (const InTrayItem* tray = model->InTrayTable; tray && tray->key[0]; ++tray) {
            if (tray->id == kAutomaticTrayId) continue;
            AcquireTrayStatus status{};
            CopyKey(status.trayKey, sizeof status.trayKey, tray->key);
            trays.push_back(status);
            // Trays beyond the slots are still asked, because the custom paper step uses their
            // entry-paper names, but their media have no place in the DevOption.
            if (slot < kTrayMediaSlots) {
                TrayMediaSetting& setting = working.TrayMedia[slot++];
                CopyKey(setting.trayKey, sizeof setting.trayKey, tray->key);
                setting.trayId = tray->id;
            }
        }
    } catch (const std::bad_alloc&) {
        // Growing the vectors may throw; the exception is turned into a status so that it does not
        // leave this function.
        return kAcquireOutOfMemory;
    }

    const int asked = AskDevice(device, printer, isUsb, address, options, trays);
    if (asked != kAcquireDone) return asked;

    int changed = 0;
    // Bounded by both the questions asked and the selection slots, since the option table may be
    // longer than working.Option.
    for (size_t i = 0; i < options.size() && i < static_cast<size_t>(kDevOptionSlots); ++i) {
        const std::string answer = Keyword(options[i].value, sizeof options[i].value);
        // An empty answer means the device does not know the option, so the present selection
        // stays.
        if (answer.empty()) continue;
        const OptionListItem* values = optionEntries[i]->values;
        // The selection is the position of the value in its list, not the value's id. If the
        // answer equals the key at position 2, Option[i] becomes 2.
        for (LONG v = 0; values && values[v].key[0]; ++v) {
            if (!EqualI(answer, Keyword(values[v].key, sizeof values[v].key).c_str())) continue;
            // Only a real difference counts as a change, so acquiring twice from an unchanged
            // device reports 0 the second time. An answer matching no key leaves the selection
            // alone.
            if (working.Option[i] != v) {
                working.Option[i] = v;
                changed = 1;
            }
            break;
        }
    }

    int found = 0;
    for (size_t k = 0; k < trays.size() && k < static_cast<size_t>(kTrayMediaSlots); ++k) {
        const AcquireTrayStatus& answer = trays[k];
        TrayMediaSetting& setting = working.TrayMedia[k];
        DWORD id = 0;
        // Looks one answer up in its column and notes in `found` that something was recognised.
        // `id` is fresh only after a true result, hence the test before each assignment below. The
        // 32 is the size of each keyword field in AcquireTrayStatus.
        const auto look = [&](const OptionListItem* list, const char* field) {
            return Udc_FindOptionItemId(list, Keyword(field, 32).c_str(), &id) ? (found = 1, true) : false;
        };
        // Each property is handled separately: an unknown paper size keeps the old paperId while a
        // known weight is still taken over. The ids are narrowed to the field types, so those in
        // the description data must fit a SHORT, and for pre-punched paper a BYTE.
        if (look(columns->sizes, answer.paperSize)) setting.paperId = static_cast<SHORT>(id);
        if (look(columns->orientations, answer.orientation)) setting.paperDirection = static_cast<SHORT>(id);
        if (look(columns->mediaTypes, answer.mediaType)) setting.mediaTypeId = static_cast<SHORT>(id);
        if (look(columns->weights, answer.weight)) setting.weightId = static_cast<SHORT>(id);
        if (look(columns->colors, answer.colour)) setting.colorId = static_cast<SHORT>(id);
        if (look(columns->prePunched, answer.prePunched)) setting.prePunchedId = static_cast<BYTE>(id);
    }

    // Needs the caller's wish and both model flags. It has no influence on the status returned.
    if (withCustomPapers && model->AutoAcquireCustomPaper && model->SetCustomPaper_Device)
        FetchCustomPapers(device, printerName, address, trays);

    if (optionsChanged) *optionsChanged = changed;
    if (traysFound) *traysFound = found;
    std::memcpy(devOption, &working, sizeof working);
    return kAcquireDone;
}

// Opens the queue, resolves the address and hands both to Udc_AcquireWithAddress. A nonzero status
// from the address query is returned unchanged, so codes 1 to 8 can come from either step.
int Udc_AcquireDeviceInfo(int checkQueue, HMODULE deviceLibrary, LPCWSTR printerName, DevOption* devOption,
                          int* optionsChanged, int* traysFound, int withCustomPapers)
{
    if (!deviceLibrary || !printerName || !g_modelRecord || !g_deviceOptionTable || !Udc_MediaListColumns() ||
        !devOption)
        return kAcquireBadArguments;
    DeviceExports device{};
    // This table serves only as an early test, made before the printer is opened;
    // Udc_AcquireWithAddress binds its own because it can also be called directly.
    if (!BindExports(deviceLibrary, &device)) return kAcquireExportMissing;
    // Asking the device needs only the right to use the printer.
    HANDLE printer = OpenPrinterFor(printerName, PRINTER_ACCESS_USE);
    if (!printer) return kAcquirePrinterNotOpened;
    int isUsb = 0;
    char address[kAddressBytes] = {};
    int status = Prn_QueryDeviceAddress(checkQueue, deviceLibrary, printerName, devOption, &isUsb, address);
    if (status == 0)
        status = Udc_AcquireWithAddress(deviceLibrary, printerName, printer, isUsb, address, devOption, optionsChanged,
                                        traysFound, withCustomPapers);
    ClosePrinter(printer);
    return status;
}

// Does nothing unless AutoAcquisition is on in the block. The device library is loaded for this
// one call and freed on both outcomes.
void Udc_AcquireAtInitialize(LPCWSTR printerName, DModeBlock* block)
{
    if (!printerName || !block || !block->devDMode.devOption.AutoAcquisition) return;
    HMODULE device = Udc_LoadDeviceLibrary();
    if (!device) return;
    // The change flags are not requested, as the block is stored after any successful acquisition,
    // changed or not. Custom papers are included.
    if (Udc_AcquireDeviceInfo(0, device, printerName, &block->devDMode.devOption, nullptr, nullptr, 1) ==
        kAcquireDone) {
        // The acquisition used its own handle with fewer rights, so writing needs a second one. If
        // it is refused, the block in memory still holds the new values but the printer's stored
        // record does not.
        if (HANDLE printer = OpenPrinterFor(printerName, PRINTER_ALL_ACCESS)) {
            Udc_WritePrivateDevMode(block, printer);
            ClosePrinter(printer);
        }
    }
    FreeLibrary(device);
}

namespace {

using RequestDataProc = BOOL (*)(int, HWND, HANDLE, OEMDEV*, const char*, int, DvcxDataRequest*, BYTE*);
namespace sc = sheet_context;

// Copies byte by byte, so the offset need not be aligned for T. T must be a plain type that may be
// copied this way.
template <typename T>
T WorkAreaValue(const SheetContext* context, size_t offset)
{
    T value{};
    std::memcpy(&value, context->workArea + offset, sizeof value);
    return value;
}

template <typename T>
void SetWorkAreaValue(SheetContext* context, size_t offset, T value)
{
    std::memcpy(context->workArea + offset, &value, sizeof value);
}

}  // namespace

// Works in two phases: gather the buffers, address and export, then send one request covering both
// lists. The buffers belong to the work area and are only lent to the request.
void Udc_RequestDeviceLists(SheetContext* context, LPCWSTR printerName, HMODULE uiLibrary, HMODULE deviceLibrary)
{
    if (!context || !uiLibrary || !deviceLibrary || !context->working) return;
    const DWORD headerFooterSize = WorkAreaValue<DWORD>(context, sc::kWorkAreaHeaderFooterListSize);
    auto* headerFooter = WorkAreaValue<DeviceHeaderFooterList*>(context, sc::kWorkAreaHeaderFooterList);
    const DWORD overlaySize = WorkAreaValue<DWORD>(context, sc::kWorkAreaOverlayListSize);
    auto* overlay = WorkAreaValue<DeviceOverlayList*>(context, sc::kWorkAreaOverlayList);
    // Both buffers must exist, even when the settings turn out to want only one list.
    if (!headerFooterSize || !headerFooter || !overlaySize || !overlay) return;

    DevOption& devOption = context->working->devDMode.devOption;
    int isUsb = 0;
    char address[kAddressBytes] = {};
    // Lists are requested from network devices only; a USB printer ends here.
    if (Prn_QueryDeviceAddress(0, deviceLibrary, printerName, &devOption, &isUsb, address) != 0 || isUsb) return;
    auto request = reinterpret_cast<RequestDataProc>(GetProcAddress(uiLibrary, "DVCX_Request_Data"));
    if (!request) return;

    const ModelRecord* model = g_modelRecord;
    // Becomes 1 only when the model offers the middle-server setting and the printer's option
    // selects it; the model flag alone is not enough.
    const int interim = model && model->InterimAuthenticSetting &&
                                Mdl_IsDevOptionValue(&devOption, g_deviceOptionTable, "DevUserAuthentication",
                                                     "DevUserAuthentic_InterSV")
                            ? 1
                            : 0;
    // Cleared before the AutoAcquisition test, so switching that off or failing later leaves both
    // lists marked as not received. The earlier returns do not touch the flags.
    SetWorkAreaValue<LONG>(context, sc::kWorkAreaHeaderFooterListReceived, 0);
    SetWorkAreaValue<LONG>(context, sc::kWorkAreaOverlayListReceived, 0);
    if (!devOption.AutoAcquisition) return;

    OEMDEV& oem = context->working->oem;
    // Starts with no bits set; each wanted list adds its bit together with its buffer and size.
    // When both apply, requestBits is 3.
    DvcxDataRequest wanted{};
    if (oem.bHeadFooter) {
        wanted.requestBits |= 1;
        wanted.headerFooterSize = headerFooterSize;
        wanted.headerFooter = headerFooter;
    }
    if (model && model->Overlay_DlgType == 2 && oem.nOverlay_Switch_op == 3) {
        wanted.requestBits |= 2;
        wanted.overlaySize = overlaySize;
        wanted.overlay = overlay;
    }
    // The user's stored middle-server answers become the working copy the connection reads. The
    // sheet starts once, so this happens once per sheet.
    if (model && model->InterimAuthenticSetting) {
        // The copy has to be in place before the request below, which relies on it. Without memory
        // or stored answers the step is skipped and the request is still made.
        std::unique_ptr<InterimUI> answers(new (std::nothrow) InterimUI);
        if (answers && Auth_ReadInterimUI(context->printer, answers.get()))
            Auth_WriteInterimUITmp(context->printer, answers.get());
    }
    if (!request(0, nullptr, context->printer, &oem, address, interim, &wanted, context->workArea)) return;
    // The lists succeed independently: with 3 requested and resultBits 1, only the header/footer
    // list is marked as received.
    if (wanted.resultBits & 1) SetWorkAreaValue<LONG>(context, sc::kWorkAreaHeaderFooterListReceived, 1);
    if (wanted.resultBits & 2) SetWorkAreaValue<LONG>(context, sc::kWorkAreaOverlayListReceived, 1);
}
