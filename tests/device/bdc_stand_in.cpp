// A stand-in for QELMAR_B, the device-communication library: it answers as the scripted device,
// logs the names of the calls it receives and keeps the last descriptor it was handed. Built
// with all 24 functions, or without BdcGetDevEntryCustomPaper.
#include <algorithm>
#include <cstring>
#include <string>

#include "bdc_stand_in.h"
#include "win/types.h"

namespace {
BdcStandInScript g_script{};
std::string g_log;
unsigned char g_descriptor[428] = {};
int g_secondOptionCount = -1;

void Log(const char* name, const void* descriptor)
{
    g_log += name;
    g_log += ' ';
    if (descriptor) std::memcpy(g_descriptor, descriptor, sizeof g_descriptor);
}
void Put32(unsigned char* at, int32_t value) { std::memcpy(at, &value, sizeof value); }
void Put16(unsigned char* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

// The two-step list protocol: the count without records, then the records.
template <typename Fill>
int List(int* count, void* records, int available, size_t recordSize, Fill fill)
{
    if (!records) {
        *count = available;
        return available > 0 ? 0 : -1;
    }
    const int written = std::min(*count, available);
    for (int i = 0; i < written; ++i)
        fill(static_cast<unsigned char*>(records) + static_cast<size_t>(i) * recordSize, i);
    *count = written;
    return 0;
}
}  // namespace

DLLEXPORT void StandIn_Script(const BdcStandInScript* script)
{
    g_script = *script;
    g_log.clear();
    std::memset(g_descriptor, 0, sizeof g_descriptor);
    g_secondOptionCount = -1;
}
DLLEXPORT const char* StandIn_CallLog() { return g_log.c_str(); }
DLLEXPORT const unsigned char* StandIn_LastDescriptor() { return g_descriptor; }
DLLEXPORT int StandIn_SecondOptionCount() { return g_secondOptionCount; }

DLLEXPORT int BdcGetLibVersion(int*, void* buffer)
{
    Log("BdcGetLibVersion", nullptr);
    std::memset(buffer, 0, 16);
    return g_script.versionResult;
}
DLLEXPORT int BdcGetDevCommInfo(const char*, int*, void* buffer)
{
    Log("BdcGetDevCommInfo", nullptr);
    std::memset(buffer, 0, 336);
    Put32(static_cast<unsigned char*>(buffer) + 72, g_script.commValue);
    return g_script.commResult;
}
DLLEXPORT int BdcGetDevNameEx(const void* descriptor, int, int*, void* buffer)
{
    Log("BdcGetDevNameEx", descriptor);
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memset(bytes, 0, 836);
    std::memcpy(bytes + 4, g_script.model1, 256);
    std::memcpy(bytes + 260, g_script.model2, 64);
    return g_script.nameResult;
}
DLLEXPORT int BdcGetDevFirmwareVersion(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevFirmwareVersion", d);
    return List(count, records, 0, 132, [](unsigned char*, int) {});
}
DLLEXPORT int BdcGetDevMemoryCapacity(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevMemoryCapacity", d);
    return List(count, records, 0, 12, [](unsigned char*, int) {});
}
DLLEXPORT int BdcGetDevOptionInfo(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevOptionInfo", d);
    if (records) g_secondOptionCount = *count;
    const int available = g_script.claimedOptions ? g_script.claimedOptions : g_script.optionCount;
    return List(count, records, available, 76, [](unsigned char* record, int i) {
        if (i >= g_script.optionCount) return;
        Put32(record + 4, g_script.options[i].number);
        Put32(record + 8, g_script.options[i].optionClass);
        std::memcpy(record + 12, g_script.options[i].unit, 64);
    });
}
DLLEXPORT int BdcGetDevInputTrayInfoEx(const void* d, int* count, int, int*, void* records)
{
    Log("BdcGetDevInputTrayInfoEx", d);
    return List(count, records, g_script.trayCount, 556, [](unsigned char* record, int i) {
        const BdcStandInTray& t = g_script.trays[i];
        Put32(record + 4, t.number);
        Put16(record + 12, t.size);
        Put32(record + 16, t.mediaType);
        Put16(record + 20, t.value);
        Put32(record + 88, t.orientation);
        Put32(record + 92, t.weight);
        Put32(record + 96, t.colour);
        Put32(record + 100, t.punch);
        std::memcpy(record + 172, t.name, 256);
        std::memcpy(record + 428, t.entryPaper, 128);
    });
}
DLLEXPORT int BdcGetDevOutputTrayInfo(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevOutputTrayInfo", d);
    return List(count, records, 0, 144, [](unsigned char*, int) {});
}
DLLEXPORT int BdcGetDevMediaPathInfo(const void* d, int*, void* buffer)
{
    Log("BdcGetDevMediaPathInfo", d);
    std::memset(buffer, 0, 8);
    return 0;
}
DLLEXPORT int BdcGetDevFinisherInfo(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevFinisherInfo", d);
    return List(count, records, g_script.finisherCount, 140,
                [](unsigned char* record, int i) { Put32(record + 136, g_script.finisherCapabilities[i]); });
}

DLLEXPORT int BdcGetDevEntryPaperName(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevEntryPaperName", d);
    return List(count, records, g_script.entryPaperCount, 280, [](unsigned char* record, int i) {
        const BdcStandInEntryPaper& p = g_script.entryPapers[i];
        Put32(record + 4, p.id);
        std::memcpy(record + 8, p.name, 256);
        Put32(record + 264, p.mediaType);
        Put32(record + 268, p.weight);
        Put32(record + 272, p.colour);
        Put32(record + 276, p.punch);
    });
}
#ifndef STAND_IN_WITHOUT_CUSTOM_PAPER
DLLEXPORT int BdcGetDevEntryCustomPaper(const void* d, int* count, int*, void* records)
{
    Log("BdcGetDevEntryCustomPaper", d);
    return List(count, records, g_script.customPaperCount, 144, [](unsigned char* record, int i) {
        const std::string name = "Custom " + std::to_string(i + 1);
        std::memcpy(record + 8, name.c_str(), name.size() + 1);
        Put32(record + 4, i);
        Put32(record + 136, 10 * i);
        Put32(record + 140, 10 * i + 1);
    });
}
#endif

// The functions QELMAR_D binds but never calls.
#define NEVER_CALLED(name)                                                                                             \
    DLLEXPORT int name()                                                                                               \
    {                                                                                                                  \
        Log(#name, nullptr);                                                                                           \
        return -1;                                                                                                     \
    }
NEVER_CALLED(BdcGetDevIpAddress)
NEVER_CALLED(BdcGetDevName)
NEVER_CALLED(BdcGetDevInputTrayInfo)
NEVER_CALLED(BdcGetDevStatus)
NEVER_CALLED(BdcBeginDevEventNotify)
NEVER_CALLED(BdcEndDevEventNotify)
NEVER_CALLED(BdcBeginNotifyPrint)
NEVER_CALLED(BdcGetDevJobHistoryList)
NEVER_CALLED(BdcEndNotifyPrint)
NEVER_CALLED(BdcBeginNotifyJobCompletion)
NEVER_CALLED(BdcGetReceiveAddress)
NEVER_CALLED(BdcEndNotifyJobCompletion)
