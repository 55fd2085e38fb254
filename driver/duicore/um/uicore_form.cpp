// Overlay form jobs at print time: at the document start the new form file asked for, begun beside
// its place with its 224-byte header, and registered; at every page start of a job that records a
// form, the file that job began opened and handed to the renderer, which appends the recorded
// pages behind the header and owns the handle from then on; at the device context's end, that file
// put in the form's place.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "form_file_request.h"
#include "form_registry.h"
#include "oemdev_values.h"
#include "uicore.h"
#include "uicore_print.h"
#include "uicore_proc.h"
#include "win/advapi32.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

constexpr WORD kFormVersion = 2;
constexpr size_t kFormNameAnsi = 16;
constexpr size_t kFormNameWide = 96;
constexpr size_t kFormNameUnits = 63;

void Put16(std::vector<BYTE>& bytes, size_t at, DWORD value)
{
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

void Put32(std::vector<BYTE>& bytes, size_t at, LONG value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(static_cast<DWORD>(value) >> (8 * i));
}

// The file the job of each device context records its form into, from its document start to the
// device context's end, and the form file it then becomes. A page start opens the file its own
// job created: the user's last accessed form may meanwhile be one that another job, printing at
// the same time, registered. The table is the library's own static, freed when the library is
// unloaded.
struct JobFormFile {
    std::u16string recordInto;
    std::u16string becomes;
};

struct JobFormFiles {
    std::mutex lock;
    std::map<HDC, JobFormFile> files;
};

JobFormFiles& FormFiles()
{
    static JobFormFiles files;
    return files;
}

void SetJobFormFile(HDC dc, const JobFormFile& file)
{
    JobFormFiles& table = FormFiles();
    std::lock_guard guard(table.lock);
    if (file.recordInto.empty()) table.files.erase(dc);
    else table.files[dc] = file;
}

JobFormFile TakeJobFormFile(HDC dc)
{
    JobFormFiles& table = FormFiles();
    std::lock_guard guard(table.lock);
    const auto found = table.files.find(dc);
    if (found == table.files.end()) return {};
    JobFormFile file = std::move(found->second);
    table.files.erase(found);
    return file;
}

std::u16string JobFormFilePath(HDC dc)
{
    JobFormFiles& table = FormFiles();
    std::lock_guard guard(table.lock);
    const auto found = table.files.find(dc);
    return found == table.files.end() ? std::u16string() : found->second.recordInto;
}

}  // namespace

void Udc_ForgetFormFile(HDC dc)
{
    // The recorded form takes its place, whole, once its job has written it.
    const JobFormFile file = TakeJobFormFile(dc);
    if (!file.becomes.empty() && !MoveFileExW(file.recordInto.c_str(), file.becomes.c_str(), MOVEFILE_REPLACE_EXISTING))
        DeleteFileW(file.recordInto.c_str());
}

bool Udc_StartFormFile(HANDLE printer, HDC dc, const JobInfo& job, DWORD jobId)
{
    // The form a former job recorded into is never the one this job records into.
    Udc_ForgetFormFile(dc);
    if (HKEY key = Udc_OpenUserPrinterKey(printer)) {
        RegDeleteValueW(key, u"FormLastAccessed");
        RegCloseKey(key);
    }
    const auto getFormFileName = Udc_BindUiProc<GetFormFileNameProc>("GetFormFileName");
    if (!getFormFileName) return true;
    WCHAR printerName[260] = {};
    Udc_GetPrinterNameFromHandle(printer, printerName);
    const std::u16string driverName = Udc_DriverNameOf(printer);
    FormFileRequest request{};
    request.import = 0;
    request.vendor = Udc_VendorWord();
    request.printerName = printerName;
    request.driverName = driverName.c_str();
    request.owner = GetActiveWindow();
    // A job that cannot record its form is not started: what it printed would go nowhere.
    auto cancel = [&] {
        ExtEscape(dc, DriverEscape::CancelJobForm, 0, nullptr, 0, nullptr);
        Udc_CancelSpoolerJob(printer, jobId);
        return false;
    };
    if (!getFormFileName(&request)) return cancel();
    request.path[259] = 0;
    request.formName[63] = 0;
    const std::u16string path(wstr::View(request.path));
    // The form is recorded beside its place, as a temporary file of this process, and takes that
    // place whole once the job has written it: a process killed before leaves a form file it
    // replaces as it was, and the file it was making is removed by the next command.
    const std::u16string making = path + u"." + wstr::FromUtf8(std::to_string(GetCurrentProcessId())) + u".new";
    HANDLE file = CreateFileW(making.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) return cancel();
    const std::vector<BYTE> header = Udc_BuildFormHeader(request.formName, job.Oem());
    DWORD count = 0;
    const bool written =
        WriteFile(file, header.data(), static_cast<DWORD>(header.size()), &count, nullptr) && count == header.size();
    CloseHandle(file);
    DWORD number = 0;
    if (written) {
        HKEY key = Udc_OpenUserPrinterKey(printer);
        number = key ? Frm_RegisterPath(key, path) : 0;
        if (key) RegCloseKey(key);
    }
    if (number) {
        SetJobFormFile(dc, {making, path});
        return true;
    }
    // A file this job made and could not register is not left behind.
    DeleteFileW(making.c_str());
    return cancel();
}

HKEY Udc_OpenUserPrinterKey(HANDLE printer)
{
    WCHAR printerName[260];
    if (!Udc_GetPrinterNameFromHandle(printer, printerName)) return nullptr;
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    WCHAR keyPath[kKeyPathChars] = {};
    if (Mdl_PrinterNameToKeyPath(name, nullptr, keyPath, kKeyPathChars) != 0) {
        size_t i = 0;
        for (; name[i] && i + 1 < kKeyPathChars; ++i) keyPath[i] = name[i];
        keyPath[i] = 0;
    }
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    std::vector<BYTE> driver(needed ? needed : 1);
    if (!needed || !GetPrinterDriverW(printer, nullptr, 1, driver.data(), needed, &needed)) return nullptr;
    const auto* info = reinterpret_cast<const DRIVER_INFO_1W*>(driver.data());
    std::u16string subKey = u"Software\\";
    subKey += Udc_VendorWord();
    subKey += u"\\";
    subKey += info->pName ? info->pName : u"";
    subKey += u"\\";
    subKey += keyPath;
    HKEY key = nullptr;
    return Mdl_CreateUserRegKey(nullptr, 1, subKey.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
}

std::vector<BYTE> Udc_BuildFormHeader(LPCWSTR formName, const OEMDEV& oem)
{
    std::vector<BYTE> header(kFormHeaderBytes, 0);
    std::memcpy(header.data(), "ZLF1", 4);
    Put16(header, 4, kFormVersion);
    Put16(header, 6, kFormHeaderBytes);
    size_t length = 0;
    while (formName && formName[length] && length < kFormNameUnits) ++length;
    if (length > 0) {
        char ansi[kFormNameUnits + 1] = {};
        BOOL usedDefault = FALSE;
        const int converted = WideCharToMultiByte(CP_ACP, 0, formName, static_cast<int>(length), ansi, kFormNameUnits,
                                                  nullptr, &usedDefault);
        if (converted > 0 && !usedDefault) {
            std::memcpy(header.data() + kFormNameAnsi, ansi, static_cast<size_t>(converted));
        } else {
            // A name the ANSI code page cannot hold is kept in UTF-16.
            for (size_t i = 0; i < length; ++i) Put16(header, kFormNameWide + 2 * i, formName[i]);
        }
    }
    Put32(header, 80, oem.sizOutPaper.cx);
    Put32(header, 84, oem.sizOutPaper.cy);
    Put16(header, 88, IsGrayscale(oem.nColorMode) ? 1 : 2);
    Put16(header, 90, oem.nOrientation == 2 ? 2 : 1);
    Put16(header, 92, static_cast<WORD>(oem.nResoH));
    return header;
}

void Udc_CaptureFormFile(HANDLE printer, HDC dc, const JobInfo& job)
{
    const LONGLONG held = job.Read<LONGLONG>(JobDescription::kFormFile);
    if (held != -1 && held != 0) return;
    DWORD cancelled = 0;
    if (ExtEscape(dc, DriverEscape::QueryCancelForm, 0, nullptr, sizeof cancelled,
                  reinterpret_cast<LPSTR>(&cancelled)) > 0 &&
        cancelled)
        return;
    const std::u16string path = JobFormFilePath(dc);
    if (path.empty()) return;
    // Opened as the user who prints (this thread), with no more rights than reading and writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SetFilePointer(file, static_cast<LONG>(kFormHeaderBytes), nullptr, FILE_BEGIN);
    const LONGLONG handle = reinterpret_cast<intptr_t>(file);
    if (ExtEscape(dc, DriverEscape::SetFormCapture, sizeof handle, reinterpret_cast<LPCSTR>(&handle), 0, nullptr) <= 0)
        CloseHandle(file);
}

bool Udc_IsOverlayFormJob(const OEMDEV& oem)
{
    if (!Udc_Model()) return false;
    return (Udc_Model()->Overlay_DlgType == 1 && oem.bCreateForm) ||
           (Udc_Model()->Overlay_DlgType == 2 && oem.nOverlay_Switch_op == 1);
}
