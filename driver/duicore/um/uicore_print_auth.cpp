// The print-time login of a job: which login the job needs, the device's authentication type
// asked through QELMAR_U's connection, the user login dropped when the device or the middle
// server's form changed since it was given, the login dialogs of QELMAR_U, and a silent test
// login against the device after the dialog, with the dialog shown again when the user wants.
#include "uicore_print_auth.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "auth/auth_modes.h"
#include "auth/auth_records.h"
#include "auth/auth_settings.h"
#include "cipher/password.h"
#include "cipher/printer_key.h"
#include "cipher/secret.h"
#include "auth/dvcx_messages.h"
#include "model/device_options.h"
#include "port_address.h"
#include "uicore.h"
#include "uicore_print.h"
#include "uicore_proc.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

constexpr SHORT kDeviceMiddleServer = 4;

bool Option(const DevOption& devices, const char* option, const char* value)
{
    return Mdl_IsDevOptionValue(&devices, g_deviceOptionTable, option, value) != FALSE;
}

bool UserAuthOn(const DevOption& devices)
{
    return Auth_IsUserAuthOn(Udc_Model(), &devices, g_deviceOptionTable) != FALSE;
}

bool MiddleServerSet(const DevOption& devices)
{
    return Auth_IsMiddleServerSelected(Udc_Model(), &devices, g_deviceOptionTable) != FALSE;
}

std::u16string MessageText(LONG id)
{
    const WCHAR* text = Dvcx_GetMessageById(id);
    return text ? text : u"";
}

// The login is dropped: the job prints as the public user, and the user's stored type and the
// last seen form count follow.
void DropLogin(HANDLE printer, OEMDEV& oem, bool keepCount)
{
    oem.bNamedUser = 0;
    Auth_WriteUserType(printer, 0);
    if (keepCount) return;
    LONG count = 0;
    Auth_ReadUpdateCount(printer, &count);
    Auth_WriteLastUpdateCount(printer, count);
}

LONG TestLogin(HANDLE printer, const char* address, OEMDEV& oem, bool middleServer, char errorName[260])
{
    std::memset(errorName, 0, 260);
    return Auth_TestLogin(Udc_GetUiLibrary(), printer, address, &oem, errorName, nullptr, middleServer ? 1 : 0);
}

// The failure text of a login test followed by a line break and the message `id`.
std::u16string FailureText(LONG code, const char* errorName, LONG id)
{
    const WCHAR* failure = Dvcx_GetResultMessage(code, errorName);
    if (!failure || !failure[0]) return u"";
    return std::u16string(failure) + u"\n" + MessageText(id);
}

}  // namespace

BOOL Udc_QueryDeviceAuthType(HMODULE uiLibrary, HANDLE printer, const char* deviceAddress, int* type)
{
    if (!deviceAddress || !deviceAddress[0] || !uiLibrary) return FALSE;
    using StartProc = void* (*)(HANDLE, const char*);
    using CleanupProc = void (*)(void*);
    using TypeProc = SHORT (*)(const void*);
    auto start = reinterpret_cast<StartProc>(GetProcAddress(uiLibrary, "DVCX_StartupAndGetAuth"));
    auto cleanup = reinterpret_cast<CleanupProc>(GetProcAddress(uiLibrary, "DVCX_Cleanup"));
    auto authType = reinterpret_cast<TypeProc>(GetProcAddress(uiLibrary, "DVCX_GetAuthType"));
    if (!start || !cleanup || !authType) return FALSE;
    void* session = start(printer, deviceAddress);
    if (!session) return FALSE;
    if (type) *type = authType(session);
    cleanup(session);
    return TRUE;
}

void Udc_CheckMiddleServerUpdate(HANDLE printer, OEMDEV& oem, const DevOption& devices)
{
    if (!devices.VerifyAuthentic && !devices.AutoAcquisition) return;
    LONG last = 0, count = 0;
    Auth_ReadLastUpdateCount(printer, &last);
    BYTE stored = 0;
    Auth_ReadAuthType(printer, &stored);
    HMODULE device = Udc_LoadDeviceLibrary();
    if (!device) return;
    FreeLibrary(device);
    if (!Udc_Model() || !Udc_Model()->InterimAuthenticSetting) return;
    const bool middleServer = Option(devices, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    const bool storedMiddle = stored == kDeviceMiddleServer;
    Auth_ReadUpdateCount(printer, &count);
    if ((storedMiddle && middleServer && count != last) || storedMiddle != middleServer) DropLogin(printer, oem, false);
}

int Udc_RunPrintAuthentication(HANDLE printer, OEMDEV& oem, DevOption& devices)
{
    const ModelRecord* model = Udc_Model();
    char address[260] = {};
    Prn_GetAcquisitionAddress(printer, &devices, address, nullptr);
    const bool user = UserAuthOn(devices);
    const bool account =
        model && model->AccountTrackSetting && !Option(devices, "DevAccountTrack", "DevAccountTrack_Dis");
    if (!user && !account) return 1;
    const bool verify = address[0] && devices.VerifyAuthentic;
    bool middleServer = MiddleServerSet(devices);

    // What the device uses now.
    BYTE stored = 0;
    Auth_ReadAuthType(printer, &stored);
    LONG last = 0;
    Auth_ReadLastUpdateCount(printer, &last);
    Auth_WriteUpdateFlag(printer, 2);
    int deviceType = 0;
    bool queried = false;
    if (verify || (address[0] && middleServer))
        queried = Udc_QueryDeviceAuthType(Udc_GetUiLibrary(), printer, address, &deviceType) != FALSE;
    Auth_WriteUpdateFlag(printer, 1);
    if (queried && middleServer && devices.AutoAcquisition) middleServer = deviceType == kDeviceMiddleServer;

    if (model && model->InterimAuthenticSetting) {
        LONG count = 0;
        Auth_ReadUpdateCount(printer, &count);
        if (stored == kDeviceMiddleServer) {
            if (middleServer && count != last) DropLogin(printer, oem, false);
            else if (!middleServer && deviceType != 0) DropLogin(printer, oem, true);
        } else if (middleServer) {
            DropLogin(printer, oem, false);
        }
        if (devices.AutoAcquisition && deviceType != 0)
            Auth_WriteAuthType(printer, deviceType >= 2 && deviceType <= 4 ? static_cast<BYTE>(deviceType) : 1);
    }

    char errorName[260];
    const std::u16string caption = MessageText(8);
    if (!devices.PopupAuthenticDlg) {
        if (!verify || !queried) return 1;
        const LONG code = TestLogin(printer, address, oem, middleServer, errorName);
        if (code == 0) return 1;
        const std::u16string text = FailureText(code, errorName, 442);
        if (!text.empty()) MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
        return 2;
    }
    using PopupProc = int (*)(void* record);
    for (;;) {
        auto popup =
            Udc_BindUiProc<PopupProc>(middleServer ? "Popup_MiddleServerAuthenticDlg" : "Popup_UserAuthenticDlg");
        if (!popup) return 2;
        HANDLE handle = printer;
        void* record[3] = {&oem, &devices, &handle};
        if (popup(record) != 1) return 2;
        if (!verify || !queried) return 1;
        const LONG code = TestLogin(printer, address, oem, middleServer, errorName);
        if (code == 0) return 1;
        const std::u16string text = FailureText(code, errorName, 350);
        if (text.empty()) continue;
        if (MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return 2;
    }
}

int Udc_QueryDeviceEncryptionKey(HANDLE printer, DevOption* devOption, OEMDEV* dev, char key[kDeviceKeyBufferSize],
                                 size_t* keyLength, int* kind, DvcxGetEncryptionProc getEncryption)
{
    if (!devOption || !key || !keyLength || !kind || !getEncryption) return 0;
    char address[260] = {};
    Prn_GetAcquisitionAddress(printer, devOption, address, nullptr);
    DeviceEncryptionSetting answer{};
    int ok = 0;
    if (!getEncryption(nullptr, printer, address[0] ? address : nullptr, devOption, dev, &ok, &answer) || !ok) return 0;
    // The answer's fields need not end within themselves: read no further than each field.
    const std::string_view kindText(answer.kind, strnlen(answer.kind, sizeof answer.kind));
    *kind = wstr::EqualAsciiI(kindText, "FactoryDefault") ? 1
            : wstr::EqualAsciiI(kindText, "UserDefined")  ? 2
            : wstr::EqualAsciiI(kindText, "Unidentified") ? 3
                                                          : 0;
    const size_t length = strnlen(answer.key, std::min(kDeviceKeyChars, sizeof answer.key));
    std::memset(key, 0, kDeviceKeyBufferSize);
    std::memcpy(key, answer.key, length);
    *keyLength = length;
    Auth_WipeSecret(answer.key, sizeof answer.key);
    return 1;
}

int Udc_AesEncryptWithFallbackKey(char* text, size_t bufferSize, const char* keyString, int keyId, int subId)
{
    if (!text || bufferSize == 0) return 0;
    const size_t length = strnlen(text, bufferSize);
    const size_t padded = (length + 1 + 15) / 16 * 16;
    if (padded > kDeviceKeyBufferSize || padded > bufferSize) return 0;
    return Auth_AesEncryptText(text, static_cast<uint32_t>(bufferSize), keyString, keyId, subId);
}

void Udc_StoreDeviceEncryptionKey(HANDLE printer, const char* key, size_t length, int kind, DevOption* devOption)
{
    if (!devOption) return;
    if (!key) length = 0;
    length = std::min(length, kDeviceKeyBufferSize - 1);
    char buffer[kDeviceKeyBufferSize] = {};
    if (length) std::memcpy(buffer, key, strnlen(key, length));
    // The device's answer is held whatever it is: an empty key encrypts like any other text (the
    // stored form is never empty), so only a plain empty key leaves the key held before.
    int stored = static_cast<int>(length);
    const UiEncryptionSetting setting = Auth_UiEncryption();
    if (setting.mode == kUiEncryptionDes) {
        stored = Auth_DesEncryptPadded(buffer, sizeof buffer);
    } else if (setting.mode == kUiEncryptionAes) {
        char printerKey[kPrinterKeyStringSize] = {};
        const bool havePrinterKey = Auth_GetPrinterKeyString(printer, printerKey) != FALSE;
        stored = Udc_AesEncryptWithFallbackKey(buffer, sizeof buffer, havePrinterKey ? printerKey : nullptr,
                                               setting.encKeyId, setting.modelId);
        Auth_WipeSecret(printerKey, sizeof printerKey);
    }
    if (stored > 0 && stored < static_cast<int>(kDeviceKeyBufferSize)) buffer[stored] = 0;
    if (stored > 0) {
        std::memcpy(devOption->abDeviceKey, buffer, sizeof devOption->abDeviceKey);
        devOption->nDeviceKeyLen = static_cast<SHORT>(stored);
    }
    devOption->EncryptionKey = kind == 2 && stored > 0 ? 1 : 0;
    Auth_WipeSecret(buffer, sizeof buffer);
}

void Udc_LoadDeviceEncryptionKey(HANDLE printer, DModeBlock* block)
{
    if (!block) return;
    DevOption& devices = block->devDMode.devOption;
    const ModelRecord* model = Udc_Model();
    if (!model || !model->EncryptionKey || !devices.AutoAcquisition || !Udc_GetUiLibrary()) return;
    // The device is asked with the user's stored login.
    Auth_LoadAuthSetting(printer, &block->oem, &devices);
    auto getEncryption = Udc_BindUiProc<DvcxGetEncryptionProc>("DVCX_GetEncryption");
    if (!getEncryption) return;
    char key[kDeviceKeyBufferSize] = {};
    size_t length = 0;
    int kind = 0;
    if (Udc_QueryDeviceEncryptionKey(printer, &devices, &block->oem, key, &length, &kind, getEncryption))
        Udc_StoreDeviceEncryptionKey(printer, key, length, kind, &devices);
    Auth_WipeSecret(key, sizeof key);
}

int Udc_SendDeviceEncryptionKey(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid()) return 0;
    DevOption devices = job.Devices();
    OEMDEV oem = job.Oem();
    const ModelRecord* model = Udc_Model();
    const bool account =
        model && model->AccountTrackSetting && !Option(devices, "DevAccountTrack", "DevAccountTrack_Dis");
    int result = 1;
    if (Udc_GetUiLibrary() && model && model->EncryptionKey && devices.AutoAcquisition &&
        (oem.nOutputMethod == 3 || UserAuthOn(devices) || account)) {
        char key[kDeviceKeyBufferSize] = {};
        size_t length = 0;
        int kind = 0;
        if (Udc_QueryDeviceEncryptionKey(printer, &devices, &oem, key, &length, &kind,
                                         Udc_BindUiProc<DvcxGetEncryptionProc>("DVCX_GetEncryption"))) {
            Udc_StoreDeviceEncryptionKey(printer, key, length, kind, &devices);
            result = 1;
        }
        Auth_WipeSecret(key, sizeof key);
    }
    ExtEscape(dc, DriverEscape::SetDevOption, sizeof devices, reinterpret_cast<LPCSTR>(&devices), 0, nullptr);
    return result;
}
