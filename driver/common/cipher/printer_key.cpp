// "InitDataBackup": writing fresh random data for a printer and deriving its key string.
#include "printer_key.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "encryption_setting.h"
#include "secret.h"
#include "win/ole32.h"
#include "win/winspool.h"

namespace {

GetPrinterDataProc g_getPrinterData = &GetPrinterDataW;
SetPrinterDataProc g_setPrinterData = &SetPrinterDataW;

// The value's name; the spooler functions take it as a writable pointer.
constexpr WCHAR kInitDataName[] = u"InitDataBackup";
constexpr DWORD kRegBinary = 3;  // REG_BINARY
constexpr int kGuidCount = 4;
constexpr int kKeyDigitPairs = 10;

}  // namespace

void Auth_SetPrinterDataAccess(GetPrinterDataProc getPrinterData, SetPrinterDataProc setPrinterData)
{
    g_getPrinterData = getPrinterData ? getPrinterData : &GetPrinterDataW;
    g_setPrinterData = setPrinterData ? setPrinterData : &SetPrinterDataW;
}

BOOL Auth_DerivePrinterKeyString(const BYTE* data, DWORD size, char out[kPrinterKeyStringSize])
{
    if (!out) return FALSE;
    out[0] = '\0';
    if (!data || size < kMinimumInitDataSize) return FALSE;
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < kKeyDigitPairs; ++i) {
        BYTE sum = static_cast<BYTE>(data[i] + data[size - 1 - i]);
        out[2 * i] = kHexDigits[sum >> 4];
        out[2 * i + 1] = kHexDigits[sum & 0x0F];
    }
    out[2 * kKeyDigitPairs] = '\0';
    return TRUE;
}

BOOL Auth_GetPrinterKeyString(HANDLE printer, char out[kPrinterKeyStringSize])
{
    if (!out) return FALSE;
    out[0] = '\0';
    if (Auth_UiEncryption().encKeyId != 0 || !g_getPrinterData) return FALSE;
    WCHAR name[sizeof kInitDataName / sizeof(WCHAR)];
    std::memcpy(name, kInitDataName, sizeof name);
    DWORD type = 0;
    DWORD needed = 0;
    g_getPrinterData(printer, name, &type, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[needed]);
    if (!data) return FALSE;
    DWORD size = 0;
    BOOL derived = FALSE;
    if (g_getPrinterData(printer, name, &type, data.get(), needed, &size) == ERROR_SUCCESS && size <= needed)
        derived = Auth_DerivePrinterKeyString(data.get(), size, out);
    Auth_WipeSecret(data.get(), needed);
    return derived;
}

void Auth_SetUIAesKeyInfo(HANDLE printer)
{
    if (Auth_UiEncryption().encKeyId != 0 || !g_setPrinterData) return;
    SecretBuffer<kGuidCount * sizeof(GUID)> random;
    for (int i = 0; i < kGuidCount; ++i) {
        GUID guid;
        if (CoCreateGuid(&guid) != S_OK) return;
        std::memcpy(random.bytes + i * sizeof(GUID), &guid, sizeof guid);
        Auth_WipeSecret(&guid, sizeof guid);
    }
    WCHAR name[sizeof kInitDataName / sizeof(WCHAR)];
    std::memcpy(name, kInitDataName, sizeof name);
    // The result is not checked: without the value, passwords fall back to the key file's key.
    g_setPrinterData(printer, name, kRegBinary, random.bytes, sizeof random.bytes);
}
