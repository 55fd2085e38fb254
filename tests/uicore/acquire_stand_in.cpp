// A stand-in for QELMAR_D that answers the acquisition calls as its script says and logs each
// call it receives with what it was asked. Built with every export, or without MIB_IsAccessOK.
#include <cstdint>
#include <cstring>
#include <string>

#include "acquire_stand_in.h"
#include "win/types.h"

namespace {
AcquireStandInScript g_script{};
std::string g_log;
int g_statusRecord = 0;

void Log(const std::string& entry)
{
    g_log += entry;
    g_log += ';';
}

void Answer(char* field, const char* text) { std::strncpy(field, text, 31); }

// Fills the value of each requested feature that the script answers.
void AnswerOptions(int count, void* items)
{
    auto* bytes = static_cast<char*>(items);
    for (int i = 0; i < count; ++i) {
        char* feature = bytes + i * 64;
        for (int a = 0; a < g_script.optionAnswerCount; ++a)
            if (std::strcmp(feature, g_script.optionAnswer[a][0]) == 0)
                Answer(feature + 32, g_script.optionAnswer[a][1]);
    }
}

// Fills the six keywords and the entry-paper name of each requested tray that the script answers.
void AnswerTrays(int count, void* trays)
{
    auto* bytes = static_cast<char*>(trays);
    for (int i = 0; i < count; ++i) {
        char* tray = bytes + i * 612;
        for (int a = 0; a < g_script.trayAnswerCount; ++a) {
            if (std::strcmp(tray, g_script.trayAnswer[a][0]) != 0) continue;
            for (int k = 1; k < 7; ++k) Answer(tray + 32 * k, g_script.trayAnswer[a][k]);
            std::strncpy(tray + 484, g_script.trayEntryPaper[a], 127);
        }
    }
}

std::string Keys(int count, const void* records, size_t size)
{
    std::string keys;
    for (int i = 0; i < count; ++i) {
        if (i) keys += ',';
        keys += static_cast<const char*>(records) + i * size;
    }
    return keys;
}
}  // namespace

DLLEXPORT void StandIn_Script(const AcquireStandInScript* script)
{
    g_script = *script;
    g_log.clear();
}
DLLEXPORT const char* StandIn_CallLog() { return g_log.c_str(); }

DLLEXPORT BOOL DDProc_GetPrinterIPAddress(LPCWSTR, const void*, char* out, DWORD size, UINT* needed)
{
    Log("address");
    if (!g_script.hasAddress) return FALSE;
    const size_t length = std::strlen(g_script.address) + 1;
    if (!out || size < length) {
        if (needed) *needed = static_cast<UINT>(length);
        return FALSE;
    }
    std::memcpy(out, g_script.address, length);
    return TRUE;
}

#ifndef STAND_IN_WITHOUT_ACCESS_CHECK
DLLEXPORT BOOL MIB_IsAccessOK(LPCSTR host)
{
    Log(std::string("access ") + (host ? host : ""));
    return g_script.accessOk;
}
#endif

DLLEXPORT BOOL DDProc_IsEnableBdcLib()
{
    Log("bidi");
    return g_script.bidiEnabled;
}

DLLEXPORT BOOL DDProc_GetPrinterInfo_MIB(LPCSTR address, int* modelOk, int optionCount, void* options, int trayCount,
                                         void* trays)
{
    Log(std::string("info ") + (address ? address : "") + " options=" + Keys(optionCount, options, 64) +
        " trays=" + Keys(trayCount, trays, 612));
    if (!g_script.infoOk) return FALSE;
    *modelOk = g_script.modelOk;
    AnswerOptions(optionCount, options);
    AnswerTrays(trayCount, trays);
    return TRUE;
}

DLLEXPORT void* DDProc_GetPrinterStatus_USB(HANDLE)
{
    Log("usb-status");
    return g_script.usbStatus ? &g_statusRecord : nullptr;
}

DLLEXPORT void DDProc_DeletePrinterStatus_USB(void* status)
{
    Log(status == &g_statusRecord ? "usb-delete" : "usb-delete-foreign");
}

DLLEXPORT BOOL DDProc_IsSupportModel_USB(HANDLE, void*)
{
    Log("usb-model");
    return g_script.usbSupported;
}

DLLEXPORT BOOL DDProc_OptionRequest_USB(HANDLE, void*, int count, void* items)
{
    Log("usb-options " + Keys(count, items, 64));
    if (!g_script.usbOptionsOk) return FALSE;
    AnswerOptions(count, items);
    return TRUE;
}

DLLEXPORT BOOL DDProc_InputTrayStatus_USB(HANDLE, void*, int count, void* trays)
{
    Log("usb-trays " + Keys(count, trays, 612));
    if (!g_script.usbTraysOk) return FALSE;
    AnswerTrays(count, trays);
    return TRUE;
}

DLLEXPORT BOOL DDProc_EntryPaperNameStatus(LPCSTR, int*, void*)
{
    Log("entry-papers");
    return FALSE;
}

DLLEXPORT BOOL DDProc_InfinitePaperStatus(LPCSTR address, int* count, void* papers)
{
    Log(std::string("papers ") + (address ? address : "") + " count=" + std::to_string(count ? *count : -1));
    if (!g_script.papersOk) return FALSE;
    auto* bytes = static_cast<char*>(papers);
    for (int i = 0; i < g_script.paperCount && i < *count; ++i) {
        char* record = bytes + i * 140;
        std::strncpy(record, g_script.paperName[i], 127);
        const int32_t length = g_script.paperLength[i], width = g_script.paperWidth[i], order = i + 1;
        std::memcpy(record + 128, &length, 4);
        std::memcpy(record + 132, &width, 4);
        std::memcpy(record + 136, &order, 4);
    }
    return TRUE;
}
