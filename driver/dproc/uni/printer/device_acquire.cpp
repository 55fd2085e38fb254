// Reading the printer's configuration from the device.
#include "printer/device_acquire.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "auth/auth_options.h"
#include "auth/auth_settings.h"
#include "auth/dvcx_connection.h"
#include "cst/cst_pass.h"
#include "detail/paper_media_common.h"
#include "cipher/password.h"
#include "devmode/paper_list.h"
#include "model/media_lists.h"
#include "papers/paper_lists.h"
#include "port_address.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/prsht.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace sc = sheet_context;

namespace {

constexpr LONG kAutoTray = 7;  // never asked for
constexpr int kQuestionCaption = 8, kOtherMachineQuestion = 438;
constexpr int kUsbMessages[] = {290, 291, 292, 293};  // codes 5 to 8 of the address query
constexpr int kDeviceCustomPaperRecords = 20;

using IsEnableBdcLibCall = BOOL (*)();
using IsAccessOkCall = BOOL (*)(LPCSTR);
using GetPrinterInfoCall = BOOL (*)(LPCSTR, int*, int, AcquireOptionItem*, int, AcquireTrayItem*);
using InfinitePaperCall = BOOL (*)(LPCSTR, int*, DeviceCustomPaper*);
using GetStatusUsbCall = void* (*)(HANDLE);
using DeleteStatusUsbCall = void (*)(void*);
using IsSupportModelUsbCall = BOOL (*)(HANDLE, void*);
using RequestUsbCall = BOOL (*)(HANDLE, void*, int, void*);

template <typename Function>
Function Bound(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (std::strcmp(Mdl_DeviceSlotName(i), name) == 0) return reinterpret_cast<Function>(Mdl_DeviceSlot(i));
    return nullptr;
}

void SetLong(PageContext* context, size_t offset, LONG value) { Ui_SetWorkAreaField<LONG>(context, offset, value); }
LONG GetLong(const PageContext* context, size_t offset) { return Ui_WorkAreaField<LONG>(context, offset); }

bool EqualI(const char* a, const char* b, size_t limit)
{
    for (size_t i = 0; i < limit; ++i) {
        const char x = wstr::LowerAscii(a[i]), y = wstr::LowerAscii(b[i]);
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

bool EndsWithI(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    return n >= m && EqualI(text + n - m, suffix, m + 1);
}

// A keyword field of the device as text: it ends within its field even when the device filled it.
std::string Field(const char* field, size_t bytes) { return std::string(field, strnlen(field, bytes)); }

void CopyKey(char* field, size_t bytes, const char* key)
{
    std::memset(field, 0, bytes);
    std::memcpy(field, key, strnlen(key, bytes - 1));
}

const DeviceOptionEntry* OptionByKey(const char* key)
{
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
        if (EqualI(o->key, key, sizeof o->key)) return o;
    return nullptr;
}

int ValueIndex(const DeviceOptionEntry& option, const char* key)
{
    for (int i = 0; option.values && option.values[i].key[0]; ++i)
        if (EqualI(option.values[i].key, key, sizeof option.values[i].key)) return i;
    return -1;
}

// Selects `valueKey` of every option keyed `optionKey`; TRUE when a selection changed.
bool SelectValue(DevOption* devOption, const char* optionKey, const char* valueKey)
{
    bool changed = false;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) {
        if (!EqualI(o->key, optionKey, sizeof o->key) || o->id < 0 || o->id >= kDevOptionSlots) continue;
        const int index = ValueIndex(*o, valueKey);
        if (index < 0 || devOption->Option[o->id] == index) continue;
        devOption->Option[o->id] = index;
        changed = true;
    }
    return changed;
}

void MarkSheetChanged(HWND page)
{
    if (page) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// The message names the address that was asked, when there was one (a USB printer has none).
void ShowDeviceMessage(HWND page, int showErrors, int text, const char* address = "")
{
    if (showErrors) Ui_MsgBoxForAddress(page, text, address);
}

// The id of the entry keyed `keyword` in `list`; an empty keyword is the list's "Unknown" entry
// or, without one, `fallback`. FALSE: no entry matches (the field stays).
bool MediaId(const OptionListItem* list, const std::string& keyword, LONG fallback, LONG* id)
{
    if (!list) return false;
    if (keyword.empty()) {
        for (int i = 0; list[i].key[0]; ++i)
            if (EndsWithI(list[i].key, "Unknown")) {
                *id = list[i].id;
                return true;
            }
        *id = fallback;
        return true;
    }
    for (int i = 0; list[i].key[0]; ++i)
        if (EqualI(list[i].key, keyword.c_str(), sizeof list[i].key)) {
            *id = list[i].id;
            return true;
        }
    return false;
}

void FreeUsbStatus(PageContext* context)
{
    void* status = Ui_WorkAreaField<void*>(context, sc::kWorkAreaUsbStatus);
    if (!status) return;
    if (auto release = Bound<DeleteStatusUsbCall>("DDProc_DeletePrinterStatus_USB")) release(status);
    Ui_SetWorkAreaField<void*>(context, sc::kWorkAreaUsbStatus, nullptr);
}

}  // namespace

BOOL Prn_BuildDeviceRequest(DeviceInfoRequest* request, DevOption* devOption)
{
    if (!request || !devOption) return FALSE;
    const ModelRecord* model = Ui_Model();
    DWORD options = 0, trays = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o) ++options;
    for (const InTrayItem* t = model ? model->InTrayTable : nullptr; t && t->key[0]; ++t)
        if (t->id != kAutoTray && trays < kTrayMediaSlots) ++trays;
    request->options =
        options ? static_cast<AcquireOptionItem*>(std::calloc(options, sizeof(AcquireOptionItem))) : nullptr;
    request->trays = trays ? static_cast<AcquireTrayItem*>(std::calloc(trays, sizeof(AcquireTrayItem))) : nullptr;
    if ((options && !request->options) || (trays && !request->trays)) {
        Prn_FreeDeviceRequest(request);
        return FALSE;
    }
    request->optionCount = options;
    request->trayCount = trays;
    DWORD n = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
        CopyKey(request->options[n++].feature, 32, o->key);
    n = 0;
    for (const InTrayItem* t = model ? model->InTrayTable : nullptr; t && t->key[0] && n < trays; ++t) {
        if (t->id == kAutoTray) continue;
        CopyKey(request->trays[n].trayKey, 32, t->key);
        CopyKey(devOption->TrayMedia[n].trayKey, sizeof devOption->TrayMedia[n].trayKey, t->key);
        devOption->TrayMedia[n].trayId = t->id;
        ++n;
    }
    return TRUE;
}

void Prn_FreeDeviceRequest(DeviceInfoRequest* request)
{
    if (!request) return;
    std::free(request->options);
    std::free(request->trays);
    *request = DeviceInfoRequest{};
}

BOOL Prn_AcquireDeviceConfig(HWND page, PageContext* context, int fetch, int showErrors, DeviceInfoRequest* request)
{
    SetLong(context, sc::kWorkAreaDeviceReachable, 0);
    SetLong(context, sc::kWorkAreaDeviceOptionsRead, 0);
    DevOption* devOption = Mdl_GetDevOption(context);
    BYTE* area = Mdl_GetPageWorkArea(context);
    if (!devOption || !area || !request) return FALSE;
    HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(printer, printerName, MAX_PATH);
    int isUsb = 0;
    char address[64] = {};
    const int code = Prn_QueryDeviceAddress(1, Mdl_DeviceLibrary(), printerName, devOption, &isUsb, address);
    std::memcpy(area + sc::kWorkAreaDeviceAddress, address, sizeof address);
    if (code != 0) {
        ShowDeviceMessage(page, showErrors, code >= 5 && code <= 8 ? kUsbMessages[code - 5] : kMsgNoAnswer, address);
        return FALSE;
    }
    SetLong(context, sc::kWorkAreaDeviceOnUsb, isUsb);
    const auto bdcUsable = Bound<IsEnableBdcLibCall>("DDProc_IsEnableBdcLib");
    if (!isUsb && !(bdcUsable && bdcUsable() == 1)) {
        // The device is read through the communication module, but a printer that does not answer
        // at all could not be read with it either: that is what the person is told first, as the
        // consumables, read over SNMP without the module, tell it.
        const auto accessOk = Bound<IsAccessOkCall>("MIB_IsAccessOK");
        const bool silent = showErrors && accessOk && !accessOk(address);
        ShowDeviceMessage(page, showErrors, silent ? kMsgNoAnswer : kMsgBdcUnusable, address);
        return FALSE;
    }
    SetLong(context, sc::kWorkAreaDeviceReachable, 1);
    if (!fetch) return TRUE;
    Prn_FreeDeviceRequest(request);
    if (!Prn_BuildDeviceRequest(request, devOption)) return FALSE;
    if (isUsb) {
        FreeUsbStatus(context);
        const auto getStatus = Bound<GetStatusUsbCall>("DDProc_GetPrinterStatus_USB");
        void* status = getStatus ? getStatus(printer) : nullptr;
        Ui_SetWorkAreaField<void*>(context, sc::kWorkAreaUsbStatus, status);
        const auto supported = Bound<IsSupportModelUsbCall>("DDProc_IsSupportModel_USB");
        if (status && supported && supported(printer, status)) {
            const auto options = Bound<RequestUsbCall>("DDProc_OptionRequest_USB");
            const auto trays = Bound<RequestUsbCall>("DDProc_InputTrayStatus_USB");
            if (request->optionCount && options)
                options(printer, status, static_cast<int>(request->optionCount), request->options);
            if (request->trayCount && trays)
                trays(printer, status, static_cast<int>(request->trayCount), request->trays);
            SetLong(context, sc::kWorkAreaDeviceOptionsRead, 1);
            return TRUE;
        }
        ShowDeviceMessage(page, showErrors, status ? kMsgUnsupportedModel : kMsgNoAnswer);
        return FALSE;
    }
    DVCX_AccessWarmUp();
    const auto ask = Bound<GetPrinterInfoCall>("DDProc_GetPrinterInfo_MIB");
    int modelOk = 0;
    if (ask && ask(address, &modelOk, static_cast<int>(request->optionCount), request->options,
                   static_cast<int>(request->trayCount), request->trays)) {
        if (modelOk) {
            SetLong(context, sc::kWorkAreaDeviceOptionsRead, 1);
            return TRUE;
        }
        ShowDeviceMessage(page, showErrors, kMsgUnsupportedModel, address);
        return FALSE;
    }
    ShowDeviceMessage(page, showErrors, kMsgNoAnswer, address);
    return FALSE;
}

void Prn_ApplyTrayStatus(HWND, PageContext* context, char* deviceAddress, int fetchCustomPapers,
                         DeviceInfoRequest* request)
{
    DevOption* devOption = Mdl_GetDevOption(context);
    const ModelRecord* model = Ui_Model();
    if (!request || !request->trays || !devOption || !model) return;
    const DWORD trays = request->trayCount < kTrayMediaSlots ? request->trayCount : kTrayMediaSlots;
    if (fetchCustomPapers && model->SetCustomPaper_Device) {
        DeviceCustomPaper papers[kDeviceCustomPaperRecords] = {};
        int count = kDeviceCustomPaperRecords;
        const auto ask = Bound<InfinitePaperCall>("DDProc_InfinitePaperStatus");
        if (ask && ask(deviceAddress ? deviceAddress : "", &count, papers)) Mdl_BuildDeviceCustomPaperData(papers);
        for (DWORD n = 0; n < trays; ++n) {
            const std::string name = Field(request->trays[n].customPaperName, sizeof request->trays[n].customPaperName);
            Mdl_AddDeviceCustomPaperTray(static_cast<int>(n + 1), name.c_str());
        }
        if (!GetLong(context, sc::kWorkAreaDeviceCustomPapersPending)) {
            HANDLE printer = Mdl_GetPrinterHandle(context);
            Mdl_WriteDeviceCustomPaperData(printer);
            if (BYTE* area = Mdl_GetPageWorkArea(context)) {
                CustomPaperData* papersData = Prn_SheetCustomPaperData(area);
                Prn_ReadCustomPaperData(printer, papersData);
                Prn_MergeDeviceCustomPapers(papersData, Mdl_DeviceCustomPaperData());
                WCHAR value[] = u"CustomPaperData";
                SetPrinterDataW(printer, value, REG_BINARY, reinterpret_cast<BYTE*>(papersData),
                                sizeof(CustomPaperData));
            }
        }
    }
    const MediaListColumns* lists = Ui_MediaListColumns();
    const DevOption* defaults = Mdl_DefaultDevOption();
    const LONG type = model->Dlg_MediaType;
    for (DWORD n = 0; n < trays; ++n) {
        const AcquireTrayItem& answer = request->trays[n];
        TrayMediaSetting& slot = devOption->TrayMedia[n];
        const TrayMediaSetting& preset = defaults->TrayMedia[n < kTrayMediaSlots ? n : 0];
        auto take = [&](int field, const OptionListItem* list, LONG presetId, auto store) {
            LONG id = 0;
            if (MediaId(list, Field(answer.fields[field], 32), presetId, &id)) store(id);
        };
        take(0, lists ? lists->sizes : nullptr, preset.paperId,
             [&](LONG id) { slot.paperId = static_cast<SHORT>(id); });
        take(1, lists ? lists->orientations : nullptr, preset.paperDirection,
             [&](LONG id) { slot.paperDirection = static_cast<SHORT>(id); });
        take(2, lists ? lists->mediaTypes : nullptr, preset.mediaTypeId,
             [&](LONG id) { slot.mediaTypeId = static_cast<SHORT>(id); });
        if (type == 1)
            take(3, lists ? lists->weights : nullptr, preset.weightId,
                 [&](LONG id) { slot.weightId = static_cast<SHORT>(id); });
        if (type != 3) {
            take(4, lists ? lists->colors : nullptr, preset.colorId,
                 [&](LONG id) { slot.colorId = static_cast<SHORT>(id); });
            // The pre-punched list's "Unknown" is stored as 255 in its byte field.
            take(5, lists ? lists->prePunched : nullptr, preset.prePunchedId,
                 [&](LONG id) { slot.prePunchedId = static_cast<BYTE>(id < 0 ? 255 : id); });
        }
        WCHAR name[128];
        std::memcpy(name, answer.trayName, sizeof name);
        name[127] = 0;
        std::memcpy(slot.entryPaperName, name, sizeof name);
    }
}

BOOL Prn_ReadTrayMedia(HWND dialog, PageContext* context)
{
    // A read that fails leaves the sheet's flags of an earlier read as they were.
    const LONG reachable = GetLong(context, sc::kWorkAreaDeviceReachable);
    const LONG optionsRead = GetLong(context, sc::kWorkAreaDeviceOptionsRead);
    DeviceInfoRequest request{};
    const BOOL read = Prn_AcquireDeviceConfig(dialog, context, 1, 1, &request);
    if (read) {
        char address[64] = {};
        if (const BYTE* area = Mdl_GetPageWorkArea(context))
            std::memcpy(address, area + sc::kWorkAreaDeviceAddress, sizeof address - 1);
        Prn_ApplyTrayStatus(dialog, context, address, 0, &request);
    } else {
        SetLong(context, sc::kWorkAreaDeviceReachable, reachable);
        SetLong(context, sc::kWorkAreaDeviceOptionsRead, optionsRead);
    }
    Prn_FreeDeviceRequest(&request);
    return read;
}

void Prn_ApplyOptionStatus(HWND page, PageContext* context, char*, int ask, int* cancelled, DeviceInfoRequest* request)
{
    DevOption* devOption = Mdl_GetDevOption(context);
    if (cancelled) *cancelled = 0;
    if (!devOption || !request || !request->options) return;
    bool changed = false;
    if (const DeviceOptionEntry* machine = OptionByKey("OpMachine");
        machine && machine->id >= 0 && machine->id < kDevOptionSlots) {
        const LONG selected = devOption->Option[machine->id];
        const char* current =
            selected >= 0 && selected < Mdl_CountItems(machine->values) ? machine->values[selected].key : "";
        const LONG index = machine - g_deviceOptionTable;
        if (index >= 0 && static_cast<DWORD>(index) < request->optionCount) {
            const std::string reported = Field(request->options[index].value, 32);
            // A device that names no machine has not reported another one.
            if (!reported.empty() && !EqualI(reported.c_str(), current, 31)) {
                bool reset = devOption->AutoAcquisition != 0;
                if (!reset && ask) {
                    if (Ui_MsgBoxNum(page, kQuestionCaption, kOtherMachineQuestion, 0, MB_YESNO | MB_ICONQUESTION, 0,
                                     0) != IDYES) {
                        if (cancelled) *cancelled = 1;
                        return;
                    }
                    reset = true;
                }
                if (reset) {
                    const DevOption* defaults = Mdl_DefaultDevOption();
                    std::memcpy(devOption->TrayMedia, defaults->TrayMedia, sizeof devOption->TrayMedia);
                    devOption->EncryptionKey = defaults->EncryptionKey;
                    std::memcpy(devOption->abDeviceKey, defaults->abDeviceKey, sizeof devOption->abDeviceKey);
                    devOption->nDeviceKeyLen = defaults->nDeviceKeyLen;
                    devOption->OptionCount = defaults->OptionCount;
                    std::memcpy(devOption->Option, defaults->Option, sizeof devOption->Option);
                    MarkSheetChanged(page);
                }
            }
        }
    }
    DWORD k = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0] && k < request->optionCount; ++o, ++k) {
        if (o->id < 0 || o->id >= kDevOptionSlots) continue;
        const std::string value = Field(request->options[k].value, 32);
        if (value.empty()) continue;
        const int index = ValueIndex(*o, value.c_str());
        if (index >= 0 && devOption->Option[o->id] != index) {
            devOption->Option[o->id] = index;
            changed = true;
        }
    }
    if (changed) MarkSheetChanged(page);
    if (page) Prn_RefreshConfigurePage(page, context);
}

void Prn_AcquireAuthAndKey(HWND page, PageContext* context)
{
    DevOption* devOption = Mdl_GetDevOption(context);
    BYTE* area = Mdl_GetPageWorkArea(context);
    const ModelRecord* model = Ui_Model();
    if (!devOption || !area) return;
    HANDLE printer = Mdl_GetPrinterHandle(context);
    Mdl_RefreshDeviceAddress(nullptr, context);
    char address[64] = {};
    std::memcpy(address, area + sc::kWorkAreaDeviceAddress, 63);
    int modesChanged = 0;
    const BOOL modes = DVCX_GetAuthDevOption(printer, address, devOption, &modesChanged);
    SetLong(context, sc::kWorkAreaDeviceInfoAcquired, modes ? 1 : 0);
    BOOL keyAnswered = FALSE;
    bool keyChanged = false;
    if (model && model->EncryptionKey) {
        OEMDEV* dev = Mdl_GetOEMDev(context);
        if (dev) Auth_LoadAuthSetting(printer, dev, devOption);
        SetLong(context, sc::kWorkAreaDeviceKeyKnown, 0);
        DeviceEncryptionSetting setting{};
        int ok = 0;
        keyAnswered = DVCX_GetEncryption(page, printer, address, devOption, dev, &ok, &setting) && ok;
        if (keyAnswered) {
            char kind[33] = {}, key[33] = {};
            std::memcpy(kind, setting.kind, 32);
            std::memcpy(key, setting.key, 32);
            key[20] = 0;
            const SHORT kindCode = Dvcx_ParseEncryptionKind(kind);
            char stored[74] = {};
            std::memcpy(stored, devOption->abDeviceKey, sizeof devOption->abDeviceKey);
            const uint32_t length =
                Auth_DecryptPassword(printer, stored, static_cast<uint32_t>(devOption->nDeviceKeyLen), 73);
            stored[length < 73 ? length : 72] = 0;
            SetLong(context, sc::kWorkAreaDeviceKeyKnown, 1);
            Ui_SetWorkAreaField<SHORT>(context, sc::kWorkAreaDeviceKeyKind, kindCode);
            std::memset(area + sc::kWorkAreaDeviceKeyText, 0, 21);
            std::memcpy(area + sc::kWorkAreaDeviceKeyText, key, std::strlen(key));
            const SHORT flag = kindCode == 2 ? 1 : 0;
            const bool flagChanged = devOption->EncryptionKey != flag;
            devOption->EncryptionKey = flag;
            if (flagChanged && page) CheckDlgButton(page, 2187, flag ? BST_CHECKED : BST_UNCHECKED);
            keyChanged = flagChanged || std::strlen(stored) != std::strlen(key) || !EqualI(stored, key, 21);
            volatile char* wipe = stored;
            for (size_t i = 0; i < sizeof stored; ++i) wipe[i] = 0;
        }
    }
    if (!page) return;
    if (modes || keyAnswered) {
        if (modesChanged || keyChanged) MarkSheetChanged(page);
        Prn_RefreshConfigurePage(page, context);
    } else {
        DoConstraints(0, page, Prn_ConfigurePageTooltip(), 1062, -1);
    }
}

BYTE Prn_GetAuthTypeCode(const DevOption* devOption)
{
    static constexpr struct {
        const char* key;
        BYTE code;
    } kCodes[] = {{"DevUserAuthentic_Dis", 1},
                  {"DevUserAuthentic_Engin", 3},
                  {"DevUserAuthentic_GeneralSV", 2},
                  {"DevUserAuthentic_InterSV", 4}};
    for (const auto& c : kCodes)
        if (Mdl_IsDevOptionValue(devOption, g_deviceOptionTable, "DevUserAuthentication", c.key)) return c.code;
    return 0;
}

LONG Prn_DeviceKeyKnown(const PageContext* context) { return GetLong(context, sc::kWorkAreaDeviceKeyKnown); }

void Prn_ReadDeviceCustomPapersOnce(PageContext* context)
{
    if (!Mdl_GetPageWorkArea(context) || GetLong(context, sc::kWorkAreaDeviceCustomPapersRead)) return;
    Mdl_ReadDeviceCustomPaperData(Mdl_GetPrinterHandle(context), Mdl_DeviceCustomPaperData());
    SetLong(context, sc::kWorkAreaDeviceCustomPapersRead, 1);
}

BOOL DVCX_GetAuthDevOption(HANDLE printer, char* deviceAddress, DevOption* devOption, int* changed)
{
    Ui_EnsureAttachComplete();
    if (changed) *changed = 0;
    if (!deviceAddress || !devOption) return FALSE;
    DvcxSession* session = DVCX_StartupAndGetAuth(printer, deviceAddress);
    if (!session) return FALSE;
    // Only a connection the device accepted answers for its modes.
    if (!session->apiHandle) {
        DVCX_Cleanup(session);
        return FALSE;
    }
    const ModelRecord* model = Ui_Model();
    const char* auth = nullptr;
    switch (DVCX_GetAuthType(session)) {
    case 1: auth = "DevUserAuthentic_Dis"; break;
    case 2: auth = "DevUserAuthentic_GeneralSV"; break;
    case 3: auth = "DevUserAuthentic_Engin"; break;
    case 4: auth = model && model->InterimAuthenticSetting ? "DevUserAuthentic_InterSV" : "DevUserAuthentic_Dis"; break;
    default: break;
    }
    const char* account = nullptr;
    switch (Dvcx_GetAccountTrackType(session)) {
    case 1: account = "DevAccountTrack_Dis"; break;
    case 2:
    case 3:
    case 4: account = "DevAccountTrack_Ena"; break;
    default: break;
    }
    DVCX_Cleanup(session);
    if (!auth && !account) return FALSE;
    bool any = false;
    if (auth) any |= SelectValue(devOption, "DevUserAuthentication", auth);
    if (account) any |= SelectValue(devOption, "DevAccountTrack", account);
    if (changed && any) *changed = 1;
    return TRUE;
}

BOOL DVCX_GetEncryption(HWND owner, HANDLE printer, char* deviceAddress, DevOption* devOption, OEMDEV* dev, int* ok,
                        DeviceEncryptionSetting* out)
{
    Ui_EnsureAttachComplete();
    if (ok) *ok = 0;
    if (!deviceAddress || !devOption || !out) return FALSE;
    const int middleServer = Auth_IsMiddleServerAuth(nullptr, devOption, g_deviceOptionTable) ? 1 : 0;
    DvcxSession* session = nullptr;
    if (owner) {
        session = Dvcx_ConnectAndLogin(1, owner, printer, dev, deviceAddress, middleServer, nullptr);
    } else {
        const int publicOnly = Auth_IsUserAuthOn(Ui_Model(), devOption, g_deviceOptionTable) ? 0 : 1;
        session = DVCX_Hidden_StartupAndConnect(printer, dev, deviceAddress, middleServer, publicOnly);
    }
    if (!session) return FALSE;
    // The key is asked for only on a connection whose login succeeded.
    BOOL answered = FALSE;
    if (session->loggedIn && session->apiHandle) {
        DeviceEncryptionSetting setting{};
        if (Dvcx_Api().getPrinterEncryptionSetting(session->apiHandle, &setting) == 0) {
            *out = setting;
            if (ok) *ok = 1;
            answered = TRUE;
        }
    }
    DVCX_Cleanup(session);
    return answered;
}
