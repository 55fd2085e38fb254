// Per-user job data: what a job carries of the user's authentication and settings, saved at the
// start of the document and put back into the renderer at the first page of each device context
// of that job, so that a device context made for the same job (a reset, a second context) prints
// with the answers given once. The data is tied to the spooler job it was saved for; another
// job's data is never restored.
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "auth/auth_settings.h"
#include "model/model_items.h"
#include "secret.h"
#include "uicore.h"
#include "uicore_print.h"
#include "win/advapi32.h"

namespace {

// Record offset, private-settings offset and length of each field the records carry.
struct FieldCopy {
    size_t record;
    size_t oem;
    size_t size;
};
constexpr FieldCopy kUserAuthFields[] = {
    {0, 6856, 1},   {1, 6858, 160}, {163, 7020, 81},  {244, 7102, 2},  {246, 7104, 24}, {272, 7130, 73},
    {345, 7204, 2}, {347, 1108, 2}, {349, 1110, 160}, {511, 1272, 16}, {529, 1290, 73}, {602, 1364, 2},
};

template <size_t N>
std::vector<BYTE> Pack(const OEMDEV& oem, size_t size, const FieldCopy (&fields)[N])
{
    std::vector<BYTE> record(size, 0);
    const BYTE* from = reinterpret_cast<const BYTE*>(&oem);
    for (const FieldCopy& f : fields) std::memcpy(record.data() + f.record, from + f.oem, f.size);
    return record;
}

LONG WriteBinary(HKEY key, const char16_t* name, const void* data, size_t size)
{
    return RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
}

LONG WriteDword(HKEY key, const char16_t* name, DWORD value)
{
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// A value of exactly `size` bytes; empty when it is missing or of another size.
std::vector<BYTE> ReadExactly(HKEY key, const char16_t* name, size_t size)
{
    std::vector<BYTE> data(size);
    DWORD got = static_cast<DWORD>(size), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &got) != ERROR_SUCCESS || got != size) return {};
    return data;
}

bool ReadDword(HKEY key, const char16_t* name, DWORD& value)
{
    const std::vector<BYTE> data = ReadExactly(key, name, sizeof value);
    if (data.empty()) return false;
    std::memcpy(&value, data.data(), sizeof value);
    return true;
}

// The selected value index of the device option "DevUserAuthentication"; -1 without the option.
LONG DeviceAuthType(const DevOption& devOption)
{
    const DeviceOptionEntry* entry =
        g_deviceOptionTable ? Mdl_FindItemByKey(g_deviceOptionTable, "DevUserAuthentication") : nullptr;
    if (!entry || entry->id < 0 || entry->id >= kDevOptionSlots) return -1;
    return devOption.Option[entry->id];
}

// The value that ties the saved data to a spooler job (0 while no job is recorded).
constexpr char16_t kOwnerJob[] = u"UserAuthJobId";

}  // namespace

std::vector<BYTE> Udc_PackUserAuth(const OEMDEV& oem) { return Pack(oem, kUserAuthSize, kUserAuthFields); }
std::vector<BYTE> Udc_PackAuthSetting(const OEMDEV& oem, HANDLE printer, const DevOption* devices)
{
    AuthSettingRecord record{};
    Auth_PackStoredSetting(&record, &oem);
    Auth_ReadBoxAndOutputValues(printer, &record, Udc_Model(), devices, g_deviceOptionTable);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    std::vector<BYTE> packed(bytes, bytes + sizeof record);
    Auth_WipeRecord(&record);
    return packed;
}

void Udc_TakeInterimAnswersForJob(HANDLE printer)
{
    const ModelRecord* model = Udc_Model();
    if (!model || !model->InterimAuthenticSetting) return;
    std::unique_ptr<InterimUI> answers(new (std::nothrow) InterimUI{});
    if (!answers) return;
    if (Auth_ReadInterimUI(printer, answers.get())) Auth_WriteInterimUITmp(printer, answers.get());
    Auth_WipeSecret(answers.get(), sizeof *answers);
}

int Udc_SendStoredUserSettings(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid()) return 1;
    const int saved = SaveDC(dc);
    // The user's stored values replace the job's; a value the user never stored leaves the job's
    // own, so that settings an application put into its DEVMODE are not blanked.
    AuthSettingRecord record{};
    Auth_PackStoredSetting(&record, &job.Oem());
    Auth_ReadAuthenticationValues(printer, &record);
    Auth_ReadAccountTrackValues(printer, &record);
    Auth_ReadSecurePrintValues(printer, &record);
    const DevOption devices = job.Devices();
    Auth_ReadBoxAndOutputValues(printer, &record, Udc_Model(), &devices, g_deviceOptionTable);
    ExtEscape(dc, DriverEscape::SetUserSetting, sizeof record, reinterpret_cast<LPCSTR>(&record), 0, nullptr);
    Auth_WipeRecord(&record);
    if (saved) RestoreDC(dc, saved);
    return 1;
}

void Udc_SaveJobUserData(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid()) return;
    HKEY key = Udc_OpenUserPrinterKey(printer);
    if (!key) return;
    // Until the spooler job is known the data belongs to no job.
    WriteDword(key, kOwnerJob, 0);
    const std::vector<BYTE> userAuth = Udc_PackUserAuth(job.Oem());
    WriteBinary(key, u"UserAuth", userAuth.data(), userAuth.size());
    // The user's working copy of the middle-server answers; zero bytes when there is none.
    InterimUI interim{};
    if (!Auth_ReadInterimUITmp(printer, &interim)) std::memset(&interim, 0, sizeof interim);
    const bool interimWritten = WriteBinary(key, u"UserAuth_MiddleServer", &interim, sizeof interim) == ERROR_SUCCESS;
    Auth_WipeSecret(&interim, sizeof interim);
    const bool authWritten = interimWritten || ReadExactly(key, u"UserAuth", kUserAuthSize).size() == kUserAuthSize;
    WriteDword(key, u"UserAuthSet", authWritten ? 1 : 0);
    DWORD cancelled = 0;
    ExtEscape(dc, DriverEscape::QueryCancelSetting, 0, nullptr, sizeof cancelled, reinterpret_cast<LPSTR>(&cancelled));
    bool settingWritten = false;
    if (!cancelled) {
        // The job's settings completed by the user's stored output method, box name and box
        // number (a value the user never stored keeps the job's own), and secure print where the
        // printer forces it.
        const DevOption devices = job.Devices();
        const std::vector<BYTE> setting = Udc_PackAuthSetting(job.Oem(), printer, &devices);
        settingWritten = WriteBinary(key, u"UserSettingInfo", setting.data(), setting.size()) == ERROR_SUCCESS;
    }
    WriteDword(key, u"UserSettingSet", settingWritten ? 1 : 0);
    WriteBinary(key, u"DriverJobId", Udc_LastDriverJobId(), kDriverJobIdBytes);
    WriteDword(key, u"DevOptAuthType", static_cast<DWORD>(DeviceAuthType(job.Devices())));
    const DevOption devices = job.Devices();
    WriteDword(key, u"FixSecuerePrintFlag",
               Udc_IsSecurePrintForcedForPrinter(Udc_Model(), &devices, g_deviceOptionTable, printer) ? 1 : 0);
    RegCloseKey(key);
}

void Udc_RecordJobUserDataOwner(HANDLE printer, DWORD jobId)
{
    HKEY key = Udc_OpenUserPrinterKey(printer);
    if (!key) return;
    WriteDword(key, kOwnerJob, jobId);
    RegCloseKey(key);
}

void Udc_RestoreJobUserData(HANDLE printer, HDC dc, const JobInfo& job)
{
    if (!job.Valid()) return;
    HKEY key = Udc_OpenUserPrinterKey(printer);
    if (!key) return;
    DWORD owner = 0;
    const DWORD jobId = job.Read<DWORD>(JobDescription::kJobId);
    if (!ReadDword(key, kOwnerJob, owner) || owner == 0 || owner != jobId) {
        RegCloseKey(key);
        return;
    }
    // Each value read is sent; a missing value is skipped, a refused escape ends the restore.
    auto send = [&](const char16_t* name, size_t size, int code) {
        const std::vector<BYTE> data = ReadExactly(key, name, size);
        if (data.empty()) return true;
        return ExtEscape(dc, code, static_cast<int>(size), reinterpret_cast<LPCSTR>(data.data()), 0, nullptr) > 0;
    };
    DWORD flag = 0;
    bool going = true;
    if (ReadDword(key, u"UserAuthSet", flag) && flag)
        going = send(u"UserAuth", kUserAuthSize, DriverEscape::SetUserAuth) &&
                send(u"UserAuth_MiddleServer", kInterimUiSize, DriverEscape::SetMiddleServerAuth);
    if (going && ReadDword(key, u"UserSettingSet", flag) && flag)
        going = send(u"UserSettingInfo", kAuthSettingRecordSize, DriverEscape::SetUserSetting);
    if (going) going = send(u"DriverJobId", kDriverJobIdBytes, DriverEscape::SetJobId);
    if (going && Udc_Model() && Udc_Model()->EMFSpool && job.Devices().EMFSpool)
        going = send(u"DevOptAuthType", sizeof(DWORD), DriverEscape::SetDevAuthType);
    if (going) send(u"FixSecuerePrintFlag", sizeof(DWORD), DriverEscape::SetFixSecurePrint);
    RegCloseKey(key);
}
