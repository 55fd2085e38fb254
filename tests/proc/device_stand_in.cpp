// A stand-in for QELMAR_D with the 34 exports QELMAR_U binds by name (optionally without the
// dialog hook, or with a hook that takes over the start of a page), each answering a number of its own so that a test can tell the slots apart.
// DrawPrinterView also copies what it was given into the record a test hands it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stand_in_capture.h"
#include "win/gdi32.h"
#include "win/user32.h"
#include "win/types.h"

#define STAND_IN(name, answer)                                                                                         \
    DLLEXPORT int name() { return answer; }

namespace {
PrinterViewCapture* g_capture = nullptr;
}

// Until a test hands it a record, the arguments are not looked at (a test may call it bare).
DLLEXPORT void StandIn_CapturePrinterView(PrinterViewCapture* capture) { g_capture = capture; }

DLLEXPORT int DrawPrinterView(HDC dc, const RECT* rect, const unsigned char* request)
{
    if (g_capture) {
        ++g_capture->calls;
        g_capture->rect = *rect;
        std::memcpy(g_capture->request, request, sizeof g_capture->request);
        GetViewportOrgEx(dc, &g_capture->viewport);
    }
    return 1;
}
STAND_IN(MIB_IsAccessOK, 2)
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(MIB_IsModelOK, 3)
#endif
STAND_IN(MIB_OptionRequest, 4)
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(MIB_MrkSupRequest, 5)
#endif
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(MIB_OverlayRequest, 6)
STAND_IN(MIB_FreeOverlayInfo, 7)
#endif
STAND_IN(MIB_ProfileRequest, 8)
STAND_IN(MIB_FreeProfileInfo, 9)
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(GET_MrkSupItemList, 10)
#endif
STAND_IN(DrawLogoImage, 11)
STAND_IN(DrawLogoVersionTab, 12)
#ifdef STAND_IN_SCRIPTED_RULES
// Answers the one capability a test names with the answer it names (capability 0: none).
namespace {
unsigned short g_capability = 0;
unsigned g_capabilityAnswer = 0;
}  // namespace
DLLEXPORT void StandIn_AnswerCapability(unsigned short capability, unsigned answer)
{
    g_capability = capability;
    g_capabilityAnswer = answer;
}
DLLEXPORT int DDProc_DeviceCapabilities(const void*, const void*, const void*, const void*, unsigned short capability,
                                        void*, unsigned* result)
{
    if (capability == 0 || capability != g_capability) return 0;
    *result = g_capabilityAnswer;
    return 1;
}
#else
STAND_IN(DDProc_DeviceCapabilities, 13)
#endif
#if defined(STAND_IN_HOOK_TAKES_INIT)
// A hook that takes over the start of every page (WM_INITDIALOG) and answers 77.
DLLEXPORT long long DDProc_DlgProc(int, void*, unsigned message, unsigned long long, long long, int* handled)
{
    if (message != 0x0110) return 0;
    *handled = 1;
    return 77;
}
#elif !defined(STAND_IN_WITHOUT_DLGPROC)
STAND_IN(DDProc_DlgProc, 14)
#endif
STAND_IN(DDProc_FeatureNameItemTable, 15)
STAND_IN(DDProc_FeatureNameValuePtr, 16)
#ifdef STAND_IN_SCRIPTED_RULES
// The device a test describes: its address, the entry papers it reports (400-byte records), whether
// it supports the model, and the entry paper each tray holds (tray key, UTF-16 paper name).
namespace {
char g_address[64] = "192.0.2.7";
unsigned char g_entryPapers[300 * 400];
int g_entryPaperCount = 0;
int g_entryPapersAnswer = 1;
int g_modelOk = 1;
struct TrayHolds {
    char key[32];
    char16_t name[128];
};
TrayHolds g_trayHolds[10];
int g_trayHoldCount = 0;
}  // namespace
DLLEXPORT void StandIn_SetDeviceAddress(const char* address)
{
    std::memset(g_address, 0, sizeof g_address);
    if (address) std::strncpy(g_address, address, sizeof g_address - 1);
}
DLLEXPORT int DDProc_GetPrinterIPAddress(const char16_t*, const void*, char* out, unsigned size, unsigned* needed)
{
    const unsigned length = static_cast<unsigned>(std::strlen(g_address));
    if (length == 0) return 0;
    if (needed) *needed = length + 1;
    if (!out || size < length + 1) return 0;
    std::memcpy(out, g_address, length + 1);
    return 1;
}
// `records` of `count` entries (count may exceed what the caller has room for); answer 0 fails.
DLLEXPORT void StandIn_SetEntryPapers(const unsigned char* records, int count, int answer, int modelOk)
{
    g_entryPaperCount = count;
    g_entryPapersAnswer = answer;
    g_modelOk = modelOk;
    if (records && count > 0) std::memcpy(g_entryPapers, records, static_cast<size_t>(count < 300 ? count : 300) * 400);
}
DLLEXPORT void StandIn_SetTrayHolds(const char* key, const char16_t* name)
{
    if (!key) {
        g_trayHoldCount = 0;
        return;
    }
    if (g_trayHoldCount >= 10) return;
    TrayHolds& hold = g_trayHolds[g_trayHoldCount++];
    std::memset(&hold, 0, sizeof hold);
    std::strncpy(hold.key, key, 31);
    for (int i = 0; name && name[i] && i < 127; ++i) hold.name[i] = name[i];
}
// Writes as many records as it is told to report: the caller's buffer holds 256.
DLLEXPORT int DDProc_EntryPaperNameStatus(const char*, int* count, unsigned char* records)
{
    if (!g_entryPapersAnswer) return 0;
    const int written = g_entryPaperCount < 256 ? g_entryPaperCount : 256;
    std::memcpy(records, g_entryPapers, static_cast<size_t>(written) * 400);
    *count = g_entryPaperCount;
    return 1;
}
// The installed options the device reports (feature keyword, value keyword) and the media of its
// trays (tray keyword, then size, direction, media type, weight, colour and punch keywords);
// a null feature or tray forgets them. Every call of the configuration query is counted.
namespace {
struct OptionAnswer {
    char feature[32];
    char value[32];
};
OptionAnswer g_optionAnswers[16];
int g_optionAnswerCount = 0;
struct TrayAnswer {
    char key[32];
    char fields[6][32];
};
TrayAnswer g_trayAnswers[10];
int g_trayAnswerCount = 0;
int g_configurationCalls = 0;
}  // namespace
DLLEXPORT void StandIn_SetOptionAnswer(const char* feature, const char* value)
{
    if (!feature) {
        g_optionAnswerCount = 0;
        g_configurationCalls = 0;
        return;
    }
    if (g_optionAnswerCount >= 16) return;
    OptionAnswer& answer = g_optionAnswers[g_optionAnswerCount++];
    std::memset(&answer, 0, sizeof answer);
    std::strncpy(answer.feature, feature, 31);
    std::strncpy(answer.value, value, 31);
}
DLLEXPORT void StandIn_SetTrayAnswer(const char* key, const char* const* fields)
{
    if (!key) {
        g_trayAnswerCount = 0;
        return;
    }
    if (g_trayAnswerCount >= 10) return;
    TrayAnswer& answer = g_trayAnswers[g_trayAnswerCount++];
    std::memset(&answer, 0, sizeof answer);
    std::strncpy(answer.key, key, 31);
    for (int f = 0; f < 6; ++f) std::strncpy(answer.fields[f], fields[f], 31);
}
DLLEXPORT int StandIn_ConfigurationCalls() { return g_configurationCalls; }
DLLEXPORT int DDProc_IsEnableBdcLib() { return 1; }
DLLEXPORT int DDProc_GetPrinterInfo_MIB(const char*, int* modelOk, int optionCount, unsigned char* options,
                                        int trayCount, unsigned char* trays)
{
    if (!g_entryPapersAnswer) return 0;
    if (modelOk) *modelOk = g_modelOk;
    if (optionCount > 0 || trayCount > 0) ++g_configurationCalls;
    for (int o = 0; o < optionCount && options; ++o) {
        unsigned char* request = options + static_cast<size_t>(o) * 64;
        for (int a = 0; a < g_optionAnswerCount; ++a)
            if (std::strncmp(reinterpret_cast<const char*>(request), g_optionAnswers[a].feature, 32) == 0)
                std::memcpy(request + 32, g_optionAnswers[a].value, 32);
    }
    for (int t = 0; t < trayCount && trays; ++t) {
        unsigned char* request = trays + static_cast<size_t>(t) * 612;
        for (int a = 0; a < g_trayAnswerCount; ++a)
            if (std::strncmp(reinterpret_cast<const char*>(request), g_trayAnswers[a].key, 32) == 0)
                std::memcpy(request + 32, g_trayAnswers[a].fields, sizeof g_trayAnswers[a].fields);
    }
    for (int t = 0; t < trayCount && trays; ++t) {
        unsigned char* request = trays + static_cast<size_t>(t) * 612;
        for (int h = 0; h < g_trayHoldCount; ++h)
            if (std::strncmp(reinterpret_cast<const char*>(request), g_trayHolds[h].key, 32) == 0)
                std::memcpy(request + 228, g_trayHolds[h].name, sizeof g_trayHolds[h].name);
    }
    return 1;
}
#else
STAND_IN(DDProc_GetPrinterIPAddress, 17)
STAND_IN(DDProc_EntryPaperNameStatus, 19)
#endif
STAND_IN(DDProc_InfinitePaperStatus, 18)
#ifdef STAND_IN_SCRIPTED_RULES
// Registered papers are refused for the trays a test names, with the message it names (0: none).
namespace {
struct Refusal {
    int tray, message;
};
Refusal g_refusals[8];
int g_refusalCount = 0;
int g_entryPaperCalls = 0;
}  // namespace
DLLEXPORT void StandIn_RefuseEntryPaper(int tray, int message)
{
    if (tray == 0) g_refusalCount = 0;
    else if (g_refusalCount < 8) g_refusals[g_refusalCount++] = {tray, message};
    g_entryPaperCalls = 0;
}
DLLEXPORT int StandIn_EntryPaperCalls() { return g_entryPaperCalls; }
DLLEXPORT int DDProc_CheckStopEntryPaper(int, int tray, int, int, int* message, unsigned char, unsigned char)
{
    ++g_entryPaperCalls;
    for (int i = 0; i < g_refusalCount; ++i)
        if (g_refusals[i].tray == tray) {
            if (message && g_refusals[i].message) *message = g_refusals[i].message;
            return 1;
        }
    return 0;
}
DLLEXPORT int DDProc_CheckPPSSettingChangeCBTray(int tray) { return tray >= 1001 && tray <= 1005 ? 1 : 0; }
// The perfect-binding cover-tray rule applies with the six messages and the rule code a test names
// (all 0: it does not apply); the tray unit allows cover trays below 9.
namespace {
int g_cover[7];
}  // namespace
DLLEXPORT void StandIn_CoverTrayRule(const int* messagesAndCode)
{
    for (int i = 0; i < 7; ++i) g_cover[i] = messagesAndCode[i];
}
DLLEXPORT int DDProc_CheckStopPBCoverTray(const void*, const void*, unsigned char, int, int, int* m1, int* m2, int* m3,
                                          int* m4, int* m5, int* m6, int, int* code)
{
    bool applies = false;
    for (int v : g_cover) applies = applies || v;
    if (!applies) return 0;
    int* outs[] = {m1, m2, m3, m4, m5, m6};
    for (int i = 0; i < 6; ++i)
        if (outs[i] && g_cover[i] > 0) *outs[i] = g_cover[i];
    if (code) *code = g_cover[6];
    return 1;
}
DLLEXPORT int DDProc_lGetMaxCheckValue(const void*, const void*) { return 9; }
#else
STAND_IN(DDProc_CheckStopEntryPaper, 20)
STAND_IN(DDProc_CheckPPSSettingChangeCBTray, 21)
#endif
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(DDProc_IsEnableBdcLib, 22)
#endif
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(DDProc_GetPrinterInfo_MIB, 23)
#endif
STAND_IN(DDProc_GetPrinterStatus_USB, 24)
STAND_IN(DDProc_DeletePrinterStatus_USB, 25)
STAND_IN(DDProc_IsSupportModel_USB, 26)
STAND_IN(DDProc_OptionRequest_USB, 27)
STAND_IN(DDProc_InputTrayStatus_USB, 28)
STAND_IN(DDProc_Chk_ChangeMessage_Staple, 29)
STAND_IN(DDProc_Chk_ChangeMessage_Punch, 30)
STAND_IN(DDProc_Chk_AvailablePunch, 31)
STAND_IN(DDProc_Chk_AvailableStaple, 32)
#ifndef STAND_IN_SCRIPTED_RULES
STAND_IN(DDProc_CheckStopPBCoverTray, 33)
STAND_IN(DDProc_lGetMaxCheckValue, 34)
#endif
#ifdef STAND_IN_SCRIPTED_RULES
// The consumables the device reports: kind and value of each of the twelve rows (44-byte
// records), whether the device answers at all; row 2 is listed as a part of its group, row 7 as
// not asked on the model.
namespace {
struct Consumable {
    int kind, value;
    unsigned colour;
};
Consumable g_consumables[12];
int g_consumablesAnswer = 1;
struct ConsumableRow {
    char name[32];
    int kind, subItem, stateFlag;
    char suffix[32];
    unsigned colour;
};
const ConsumableRow kConsumableRows[] = {{"Consumable1", 0, 0, 0, "", 0},
                                         {"Consumable2", 1, 1, 0, "", 0},
                                         {"Consumable7", 3, 0, 0, "", 0},
                                         {"", 999, 0, 0, "", 0}};
}  // namespace
DLLEXPORT void StandIn_SetConsumable(int row, int kind, int value, unsigned colour)
{
    if (row == 0) {
        std::memset(g_consumables, 0, sizeof g_consumables);
        g_consumablesAnswer = kind;
        return;
    }
    if (row >= 1 && row <= 12) g_consumables[row - 1] = {kind, value, colour};
}
DLLEXPORT int MIB_IsModelOK(const void* address) { return address && g_modelOk; }
// The cursor shown while the supplies were last asked for.
namespace {
HCURSOR g_consumablesCursor = nullptr;
}  // namespace
DLLEXPORT HCURSOR StandIn_ConsumablesCursor() { return g_consumablesCursor; }
DLLEXPORT int MIB_MrkSupRequest(const char*, int count, unsigned char* items)
{
    g_consumablesCursor = GetCursor();
    if (!g_consumablesAnswer) return 0;
    for (int i = 0; i < count && i < 12; ++i) {
        std::memcpy(items + i * 44 + 32, &g_consumables[i].kind, 4);
        std::memcpy(items + i * 44 + 36, &g_consumables[i].value, 4);
        std::memcpy(items + i * 44 + 40, &g_consumables[i].colour, 4);
    }
    return 1;
}
DLLEXPORT const void* GET_MrkSupItemList() { return kConsumableRows; }
// The overlay forms the device reports (description, file name, storage keyword), as the list the
// overlay query hands out: a count, then a pointer to the records that follow it. The address and
// set of the last request and the lists freed are counted for the test.
namespace {
struct OverlayForm {
    char description[128];
    char name[128];
    char storage[32];
};
struct OverlayForms {
    int count;
    OverlayForm* records;
};
std::vector<OverlayForm> g_overlayForms;
char g_overlayAddress[64] = "";
int g_overlaySet = -1, g_overlayRequests = 0, g_overlayFrees = 0;
}  // namespace
DLLEXPORT void StandIn_AddOverlayForm(const char* description, const char* name, const char* storage)
{
    if (!description) {
        g_overlayForms.clear();
        g_overlayRequests = g_overlayFrees = 0;
        g_overlaySet = -1;
        g_overlayAddress[0] = 0;
        return;
    }
    OverlayForm form{};
    std::strncpy(form.description, description, sizeof form.description - 1);
    std::strncpy(form.name, name, sizeof form.name - 1);
    std::strncpy(form.storage, storage, sizeof form.storage - 1);
    g_overlayForms.push_back(form);
}
DLLEXPORT int StandIn_OverlayRequest(char* address, int* set, int* frees)
{
    std::memcpy(address, g_overlayAddress, sizeof g_overlayAddress);
    *set = g_overlaySet;
    *frees = g_overlayFrees;
    return g_overlayRequests;
}
DLLEXPORT OverlayForms* MIB_OverlayRequest(const char* address, int set)
{
    ++g_overlayRequests;
    std::memset(g_overlayAddress, 0, sizeof g_overlayAddress);
    if (address) std::strncpy(g_overlayAddress, address, sizeof g_overlayAddress - 1);
    g_overlaySet = set;
    auto* list =
        static_cast<OverlayForms*>(std::calloc(1, sizeof(OverlayForms) + g_overlayForms.size() * sizeof(OverlayForm)));
    list->count = static_cast<int>(g_overlayForms.size());
    list->records = reinterpret_cast<OverlayForm*>(list + 1);
    if (!g_overlayForms.empty())
        std::memcpy(list->records, g_overlayForms.data(), g_overlayForms.size() * sizeof(OverlayForm));
    return list;
}
DLLEXPORT void MIB_FreeOverlayInfo(OverlayForms* list)
{
    if (list) ++g_overlayFrees;
    std::free(list);
}
#endif
