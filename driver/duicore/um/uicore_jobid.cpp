// The driver job identifier of a document: twelve hex digits of a machine part (the hardware
// address of the first NetBIOS adapter that answers, else "ACDE48" and six digits of a value
// drawn once per process from the system's random source plus a per-process count) and fourteen
// of the UTC time without the year. It goes to the renderer, which puts it in the job header.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "uicore.h"
#include "win/bcrypt.h"
#include "win/gdi32.h"
#include "win/netapi32.h"

namespace {

using NetbiosProc = UCHAR (*)(PNCB ncb);
using SystemTimeProc = void (*)(SYSTEMTIME* time);

// The functions one generation uses, loaded and freed around it.
struct JobIdApis {
    HMODULE netapi32;
    HMODULE kernel32;
    NetbiosProc netbios;
    SystemTimeProc getLocalTime;
    SystemTimeProc getSystemTime;
    BYTE reserved[232];
};
static_assert(sizeof(JobIdApis) == 272);

constexpr size_t kMachineDigits = 12;
constexpr size_t kTimeDigits = 14;
constexpr DWORD kRandomMask = 0xFFFFFF;
constexpr int kAdapterStatusBytes = 600;

char lastDriverJobId[kDriverJobIdBytes] = {};
// The random machine part: drawn once, then counted on for every identifier that uses it, so
// that two documents of one process never share it (the time part may be equal).
bool randomDrawn = false;
DWORD randomBase = 0;
DWORD randomCount = 0;

int LoadJobIdApis(JobIdApis* apis)
{
    apis->netapi32 = LoadLibraryW(u"netapi32.dll");
    apis->kernel32 = LoadLibraryW(u"Kernel32.dll");
    if (apis->netapi32) apis->netbios = GetProcAddressAs<NetbiosProc>(apis->netapi32, "Netbios");
    if (apis->kernel32) {
        apis->getLocalTime = GetProcAddressAs<SystemTimeProc>(apis->kernel32, "GetLocalTime");
        apis->getSystemTime = GetProcAddressAs<SystemTimeProc>(apis->kernel32, "GetSystemTime");
    }
    return 1;
}

void FreeJobIdApis(JobIdApis* apis)
{
    if (apis->netapi32) FreeLibrary(apis->netapi32);
    if (apis->kernel32) FreeLibrary(apis->kernel32);
    std::memset(apis, 0, sizeof *apis);
}

void Widen(const char* text, WCHAR* out, size_t units)
{
    size_t i = 0;
    for (; i + 1 < units && text[i]; ++i) out[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}

UCHAR RunNetbios(NetbiosProc netbios, UCHAR command, UCHAR lana, BYTE* buffer, WORD length)
{
    NCB ncb{};
    ncb.ncb_command = command;
    ncb.ncb_lana_num = lana;
    ncb.ncb_buffer = buffer;
    ncb.ncb_length = length;
    if (command == NCBASTAT) {
        std::memset(ncb.ncb_callname, ' ', NCBNAMSZ);
        ncb.ncb_callname[0] = '*';
        ncb.ncb_callname[NCBNAMSZ - 1] = 0;
    }
    return netbios(&ncb);
}

int FindAdapterAddress(NetbiosProc netbios, WCHAR out[13])
{
    LANA_ENUM lanas{};
    if (RunNetbios(netbios, NCBENUM, 0, reinterpret_cast<BYTE*>(&lanas), sizeof lanas) != NRC_GOODRET) return 0;
    const size_t count = std::min<size_t>(lanas.length, MAX_LANA + 1);
    std::sort(lanas.lana, lanas.lana + count);
    for (size_t i = 0; i < count; ++i) {
        const UCHAR lana = lanas.lana[i];
        if (RunNetbios(netbios, NCBRESET, lana, nullptr, 0) != NRC_GOODRET) return 0;
        BYTE status[kAdapterStatusBytes] = {};
        if (RunNetbios(netbios, NCBASTAT, lana, status, sizeof status) != NRC_GOODRET) continue;
        char text[32] = {};
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", status[0], status[1], status[2], status[3],
                      status[4], status[5]);
        Widen(text, out, kMachineDigits + 1);
        return 1;
    }
    return 0;
}

// Called inside the identifier's lock.
void FormatRandomMachinePart(WCHAR out[13])
{
    if (!randomDrawn) {
        BYTE bytes[4] = {};
        BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        std::memcpy(&randomBase, bytes, sizeof randomBase);
        randomDrawn = true;
    }
    const DWORD value = (randomBase + randomCount++) & kRandomMask;
    char text[32] = {};
    std::snprintf(text, sizeof text, "ACDE48%06X", static_cast<unsigned>(value));
    Widen(text, out, kMachineDigits + 1);
}

// Both parts joined, at most 26 characters; false when no time part could be made.
bool MakeIdentifierText(WCHAR joined[32])
{
    WCHAR machine[kMachineDigits + 1] = {};
    WCHAR time[kTimeDigits + 1] = {};
    if (GetModuleHandleW(u"netapi32.dll") || !Udc_GetAdapterAddress(machine)) FormatRandomMachinePart(machine);
    if (!Udc_FormatJobTime(time)) return false;
    std::memset(joined, 0, 32 * sizeof(WCHAR));
    std::memcpy(joined, machine, kMachineDigits * sizeof(WCHAR));
    std::memcpy(joined + kMachineDigits, time, kTimeDigits * sizeof(WCHAR));
    return true;
}

}  // namespace

const char* Udc_LastDriverJobId() { return lastDriverJobId; }

int Udc_GetAdapterAddress(WCHAR out[13])
{
    JobIdApis apis{};
    LoadJobIdApis(&apis);
    const int found = apis.netbios && apis.getLocalTime ? FindAdapterAddress(apis.netbios, out) : 0;
    FreeJobIdApis(&apis);
    return found;
}

int Udc_FormatJobTime(WCHAR out[15])
{
    JobIdApis apis{};
    LoadJobIdApis(&apis);
    int made = 0;
    if (apis.netbios && apis.getLocalTime && apis.getSystemTime) {
        SYSTEMTIME now{};
        apis.getSystemTime(&now);
        char text[32] = {};  // fourteen digits for every valid time
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%04X", now.wMonth, now.wDay, now.wHour, now.wMinute,
                      now.wSecond, now.wMilliseconds);
        Widen(text, out, kTimeDigits + 1);
        made = 1;
    }
    FreeJobIdApis(&apis);
    return made;
}

int Udc_MakeDriverJobId(HANDLE, HDC dc)
{
    char identifier[kDriverJobIdBytes] = {};
    EnterCriticalSection(Udc_JobIdLock());
    WCHAR joined[32];
    bool made = MakeIdentifierText(joined);
    if (made) {
        const int converted =
            WideCharToMultiByte(CP_ACP, 0, joined, -1, identifier, kDriverJobIdBytes, nullptr, nullptr);
        made = converted > 0;
        identifier[kDriverJobIdBytes - 1] = 0;
    }
    // Kept under the lock, so that a reader never sees two identifiers mixed.
    if (made) std::memcpy(lastDriverJobId, identifier, kDriverJobIdBytes);
    LeaveCriticalSection(Udc_JobIdLock());
    if (made) ExtEscape(dc, DRVESC_SETJOBID, kDriverJobIdBytes, identifier, 0, nullptr);
    return 1;
}
