// The document events: around every document, page and device context of a job, QELMAR_C hands
// the renderer what only the printer interface knows (the driver job identifier, the date stamp,
// the user's per-page list, the device options) through private escapes on the job's device
// context, checks the print-time confirmations, and draws the watermark at the end of a page.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "auth/auth_settings.h"
#include "model/model_items.h"
#include "model/model_values.h"
#include "oemdev_values.h"
#include "secret.h"
#include "sibling.h"
#include "uicore.h"
#include "uicore_print.h"
#include "uicore_print_auth.h"
#include "uicore_proc.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/winddiui.h"

namespace {

constexpr ULONG kInterSheetHeaderBytes = 118;
constexpr ULONG kInterSheetEntryBytes = 1048;

int Escape(HDC dc, int code, int inSize = 0, const void* in = nullptr, int outSize = 0, void* out = nullptr)
{
    return ExtEscape(dc, code, inSize, static_cast<LPCSTR>(in), outSize, static_cast<LPSTR>(out));
}

int SendDword(HDC dc, int code, DWORD value) { return Escape(dc, code, sizeof value, &value); }

// A nonzero DWORD answer of the renderer to a question escape.
bool Answers(HDC dc, int code)
{
    DWORD answer = 0;
    return Escape(dc, code, 0, nullptr, sizeof answer, &answer) > 0 && answer != 0;
}

}  // namespace

std::u16string Udc_DriverNameOf(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 1, nullptr, 0, &needed);
    if (needed == 0) return u"";
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 1, buffer.data(), needed, &needed)) return u"";
    const auto* info = reinterpret_cast<const DRIVER_INFO_1W*>(buffer.data());
    return info->pName ? info->pName : u"";
}

namespace {

// QELMAR_N, the maker's notification library beside this one, told of the job's identifier; a
// missing library or function is skipped and its answer is not used.
void NotifyPrint(HANDLE printer)
{
    using NotifyProc = int (*)(const char* driverJobId, const char* printerName);
    WCHAR wideName[260];
    char name[520] = {};
    if (Udc_GetPrinterNameFromHandle(printer, wideName))
        WideCharToMultiByte(CP_ACP, 0, wideName, -1, name, sizeof name - 1, nullptr, nullptr);
    WCHAR path[MAX_PATH];
    if (!Drv_SiblingPath(Drv_ModuleInstance(), u"QELMAR_N.DLL", path, MAX_PATH)) return;
    HMODULE library = LoadLibraryW(path);
    if (!library) return;
    if (auto notify = GetProcAddressAs<NotifyProc>(library, "BdcSetNotifyPrint")) notify(Udc_LastDriverJobId(), name);
    FreeLibrary(library);
}

// The remote-job check of the older systems: on Windows NT before 6.0, a job that came from
// another machine has its device authentication switched off in the renderer.
void CheckRemoteJob(HANDLE printer, HDC dc, const JobInfo& job)
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwPlatformId != 2 || version.dwMajorVersion >= 6 || !job.Valid()) return;
    WCHAR printerName[260];
    if (!Udc_GetPrinterNameFromHandle(printer, printerName)) return;
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
    for (; *name; ++name) key += *name == u'\\' ? u',' : *name;
    HKEY opened = nullptr;
    bool remote = RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) == ERROR_FILE_NOT_FOUND;
    if (opened) RegCloseKey(opened);
    if (!remote) {
        DWORD needed = 0;
        const DWORD jobId = job.Read<DWORD>(JobDescription::kJobId);
        GetJobW(printer, jobId, 1, nullptr, 0, &needed);
        std::vector<BYTE> jobBuffer(needed ? needed : 1);
        if (!needed || !GetJobW(printer, jobId, 1, jobBuffer.data(), needed, &needed)) return;
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(jobBuffer.data());
        std::u16string machine = info->pMachineName ? info->pMachineName : u"";
        while (!machine.empty() && machine[0] == u'\\') machine.erase(0, 1);
        needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> printerBuffer(needed ? needed : 1);
        std::u16string server;
        if (needed && GetPrinterW(printer, 2, printerBuffer.data(), needed, &needed)) {
            const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(printerBuffer.data());
            if (p->pServerName) server = p->pServerName;
        }
        while (!server.empty() && server[0] == u'\\') server.erase(0, 1);
        if (server.empty()) {
            WCHAR computer[16] = {};
            DWORD size = 16;
            if (GetComputerNameW(computer, &size)) server.assign(computer, size);
        }
        remote = machine != server;
    }
    if (remote) Escape(dc, DriverEscape::ClearRemoteAuth);
}

// The user's per-page list of the job, sent whole; nothing when the job uses none.
void SendInterSheetList(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid() || !job.Oem().CoverMFP.bUsePerPageSet) return;
    WCHAR printerName[260];
    if (!Udc_GetPrinterNameFromHandle(printer, printerName)) return;
    const std::u16string driver = Udc_DriverNameOf(printer);
    const int saved = SaveDC(dc);
    InterSheetList* list =
        Udc_LoadJobInterSheetList(printer, job.Read<DWORD>(JobDescription::kDocumentJobId), Udc_VendorWord(),
                                  printerName, driver.c_str(), job.Oem().CoverMFP.nPerPageList);
    if (list) {
        const std::vector<BYTE> record = Udc_PackInterSheetList(list);
        if (!record.empty())
            Escape(dc, DriverEscape::SetInterSheetList, static_cast<int>(record.size()), record.data());
        Mdl_FreeInterSheetList(list);
    }
    if (saved) RestoreDC(dc, saved);
}

// The user-settings confirmation: 1 confirmed, 2 cancelled, 5 nothing to do or QELMAR_U not
// loadable. The dialog is QELMAR_U's; a library without it makes a confirmation that is needed
// count as cancelled. A forced secure print or a missing secure-print ID makes the job a secure
// print first. What the user confirmed goes to the renderer.
int ConfirmUserSettings(HANDLE printer, HDC dc, const JobInfo& job)
{
    if (!job.Valid()) return -1;
    if (!Udc_GetUiLibrary()) return 5;
    const DevOption& devices = job.Devices();
    OEMDEV oem = job.Oem();
    const bool popupOn = devices.PopupUserSettingDlg == 1;
    const bool forced = Udc_IsSecurePrintForcedForPrinter(Udc_Model(), &devices, g_deviceOptionTable, printer);
    bool makeSecure = false;
    if (!(popupOn && Is(oem.nOutputMethod, OutputMethodId::SecurePrint))) {
        makeSecure = (popupOn && forced) || Auth_NeedSecurePrintId(printer, &devices, &oem);
        if (!makeSecure) return 5;
    }
    using PopupProc = int (*)(void* record);
    auto popup = Udc_BindUiProc<PopupProc>("Popup_UserSettingSecurityDlg");
    if (!popup) return 2;
    if (makeSecure) oem.nOutputMethod = ValueOf(OutputMethodId::SecurePrint);
    DevOption devOption = devices;
    HANDLE handle = printer;
    void* record[3] = {&oem, &devOption, &handle};
    const int answer = popup(record) == 1 ? 1 : 2;
    if (answer == 1) Escape(dc, DriverEscape::SetOemDevSetting, sizeof oem, &oem);
    Auth_WipeSecret(&oem, sizeof oem);
    return answer;
}

// The working middle-server answers go to the renderer for a job that logs in through a middle
// server.
void SendMiddleServerAnswers(HANDLE printer, HDC dc, const DevOption& devices)
{
    const ModelRecord* model = Udc_Model();
    if (!model || !model->InterimAuthenticSetting || !model->UserAuthentication_M) return;
    if (!Mdl_IsDevOptionValue(&devices, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV") ||
        Mdl_IsDevOptionValue(&devices, g_deviceOptionTable, "DevUserAuthentication", "DevUserAuthentic_Dis"))
        return;
    InterimUI answers{};
    if (Auth_ReadInterimUITmp(printer, &answers))
        Escape(dc, DriverEscape::SetMiddleServerAuth, sizeof answers, &answers);
    Auth_WipeSecret(&answers, sizeof answers);
}

// The authentication step: the login, the job's settings sent back after it, then the device
// options. 1, 2 (cancelled), 5 (QELMAR_U not loadable: no dialog and no device query, the job goes
// on with the user's stored login) or -1 without a job description.
int AuthenticateForJob(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid()) return -1;
    OEMDEV oem = job.Oem();
    DevOption devices = job.Devices();
    int answer = 5;
    if (Udc_GetUiLibrary()) {
        Udc_CheckMiddleServerUpdate(printer, oem, devices);
        answer = Udc_RunPrintAuthentication(printer, oem, devices);
        if (answer == 1 && std::memcmp(&oem, &job.Oem(), sizeof oem) != 0)
            Escape(dc, DriverEscape::SetOemDevAuth, sizeof oem, &oem);
    }
    SendMiddleServerAnswers(printer, dc, devices);
    Escape(dc, DriverEscape::SetDevOption, sizeof devices, &devices);
    Auth_WipeSecret(&oem, sizeof oem);
    return answer;
}

int StartDocPre(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    const bool formJob = job.Valid() && Udc_IsOverlayFormJob(job.Oem());
    CheckRemoteJob(printer, dc, job);
    Udc_MakeDriverJobId(printer, dc);
    NotifyPrint(printer);
    char stamp[9];
    Udc_FormatDateStamp(stamp);
    Escape(dc, DriverEscape::SetDateStamp, sizeof stamp, stamp);
    Udc_TakeInterimAnswersForJob(printer);
    Udc_SendStoredUserSettings(printer, dc);
    bool cancelled = false;
    if (!formJob && job.Valid()) {
        if (AuthenticateForJob(printer, dc) == 2) {
            Escape(dc, DriverEscape::CancelJobAuth);
            cancelled = true;
        } else if (ConfirmUserSettings(printer, dc, JobInfo::Fetch(dc)) == 2) {
            Escape(dc, DriverEscape::CancelJobSetting);
            cancelled = true;
        }
    }
    // The device's job-encryption key where the job needs it; the device options go back in any case.
    if (job.Valid()) Udc_SendDeviceEncryptionKey(printer, dc);
    Udc_SaveJobUserData(printer, dc);
    SendInterSheetList(printer, dc);
    return cancelled ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

int StartDocPost(HANDLE printer, HDC dc, ULONG inSize, const void* in)
{
    DWORD jobId = 0;
    if (in && inSize >= sizeof jobId) std::memcpy(&jobId, in, sizeof jobId);
    if (Answers(dc, DriverEscape::QueryCancelAuth) || Answers(dc, DriverEscape::QueryCancelSetting)) {
        Udc_CancelSpoolerJob(printer, jobId);
        return DOCUMENTEVENT_FAILURE;
    }
    // The per-user data saved at the document's start belongs to this spooler job.
    Udc_RecordJobUserDataOwner(printer, jobId);
    // A form job without the form file it records into is not started.
    const JobInfo job = JobInfo::Fetch(dc);
    if (job.Valid() && Udc_IsOverlayFormJob(job.Oem()) && !Udc_StartFormFile(printer, dc, job, jobId))
        return DOCUMENTEVENT_FAILURE;
    return DOCUMENTEVENT_SUCCESS;
}

void StartPageEvent(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (job.Valid() && job.Read<DWORD>(JobDescription::kPagesStarted) == 0) Udc_RestoreJobUserData(printer, dc, job);
    CheckRemoteJob(printer, dc, job);
    if (!Answers(dc, DriverEscape::HasInterSheetList)) SendInterSheetList(printer, dc);
    if (job.Valid() && Udc_IsOverlayFormJob(job.Oem())) Udc_CaptureFormFile(printer, dc, job);
    if (UsesTabPaperSetting(Udc_Model(), TabPaperSetting::RecordedStreams))
        Udc_TabPaperPageEvent(printer, dc, DOCUMENTEVENT_STARTPAGE);
}

// The watermark of a page that gets one; false when a refused escape ends the page's work.
bool DrawPageWatermark(HDC dc, const JobInfo& job)
{
    const OEMDEV& oem = job.Oem();
    // A job that records an overlay form captures the page alone: the form prints under the pages
    // of later jobs, each of which draws its own watermark (or none) over it.
    if (!oem.bWmk || Udc_IsOverlayFormJob(oem)) return true;
    const bool booklet = IsBookletPrintType(oem.nDuplex) && Udc_Model() && Udc_Model()->BookletPrint;
    if (!Udc_PageGetsWatermark(oem, booklet, job.Read<WORD>(JobDescription::kSheetPageCount),
                               job.Read<LONG>(JobDescription::kSideCount)))
        return true;
    if (SendDword(dc, DriverEscape::SetWatermarkDraw, 1) <= 0) return false;
    int width = job.Read<LONG>(JobDescription::kPrintableWidthDots);
    int height = job.Read<LONG>(JobDescription::kPrintableHeightDots);
    // The watermark is drawn on the page, which N-up places on the sheet whole (turned with it for
    // two and six pages a sheet): its box is the page's. Booklet sheets turn the box.
    if (booklet) std::swap(width, height);
    if (!Udc_DrawWatermark(dc, &oem, width, height)) SendDword(dc, DriverEscape::SetWatermarkDraw, 0);
    return SendDword(dc, DriverEscape::SetWatermarkDraw, 0) > 0;
}

void EndPageEvent(HANDLE printer, HDC dc)
{
    const JobInfo job = JobInfo::Fetch(dc);
    if (!job.Valid() || !DrawPageWatermark(dc, job)) return;
    if (UsesTabPaperSetting(Udc_Model(), TabPaperSetting::RecordedStreams))
        Udc_TabPaperPageEvent(printer, dc, DOCUMENTEVENT_ENDPAGE);
}

}  // namespace

JobInfo JobInfo::Fetch(HDC dc)
{
    JobInfo info;
    info.bytes_.assign(kJobDescriptionSize, 0);
    if (Escape(dc, DriverEscape::GetJobInfo, 0, nullptr, static_cast<int>(kJobDescriptionSize), info.bytes_.data()) <=
        0)
        info.bytes_.clear();
    return info;
}

int Udc_MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = (denominator < 0 ? -denominator : denominator) / 2;
    const long long rounded = (product < 0) == (denominator < 0) ? product + (denominator < 0 ? -half : half)
                                                                 : product - (denominator < 0 ? -half : half);
    return static_cast<int>(rounded / denominator);
}

void Udc_FormatDateStamp(char out[9])
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", now.wYear % 10000, now.wMonth % 100, now.wDay % 100);
    std::memcpy(out, text, 8);
    out[8] = 0;
}

std::vector<BYTE> Udc_PackInterSheetList(const InterSheetList* list)
{
    if (!list) return {};
    // The count was clamped when the list was read; the size is computed in 64 bits all the same.
    const LONG given = list->pageCount;  // a copy: the list's fields are packed
    const LONG count = given < 0 ? 0 : std::min<LONG>(given, kMaxInterSheetPages);
    const size_t size = kInterSheetHeaderBytes + static_cast<size_t>(count) * kInterSheetEntryBytes;
    std::vector<BYTE> record(size);
    std::memcpy(record.data(), list, kInterSheetHeaderBytes);
    std::memcpy(record.data() + offsetof(InterSheetList, pageCount), &count, sizeof count);
    if (count > 0 && list->pages)
        std::memcpy(record.data() + kInterSheetHeaderBytes, list->pages,
                    static_cast<size_t>(count) * kInterSheetEntryBytes);
    return record;
}

bool Udc_PageGetsWatermark(const OEMDEV& oem, bool booklet, WORD sheetPageCount, LONG sideCount)
{
    int nup = oem.bNup ? oem.nNup : 0;
    if (IsPosterNupValue(nup)) nup = 0;  // posters print one page a sheet
    const bool first = nup != 0 || booklet ? sheetPageCount == 1 : sideCount == 0;
    return oem.WmkInfo.bFstPg == 0 || first;
}

void Udc_CancelSpoolerJob(HANDLE printer, DWORD jobId)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (!needed) return;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (!info->pPrinterName) return;
    std::u16string name = info->pPrinterName;
    HANDLE own = nullptr;
    if (!OpenPrinterW(name.data(), &own, nullptr)) return;
    SetJobW(own, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
    ClosePrinter(own);
}

int Udc_HandleDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, void* in)
{
    switch (event) {
    case DOCUMENTEVENT_STARTDOCPRE: return StartDocPre(printer, dc);
    case DOCUMENTEVENT_STARTPAGE: StartPageEvent(printer, dc); break;
    case DOCUMENTEVENT_ENDPAGE: EndPageEvent(printer, dc); break;
    case DOCUMENTEVENT_DELETEDC:
        Escape(dc, DriverEscape::FreeInterSheetList);
        Udc_ForgetFormFile(dc);
        break;
    case DOCUMENTEVENT_STARTDOCPOST: return StartDocPost(printer, dc, inSize, in);
    default: break;
    }
    return DOCUMENTEVENT_SUCCESS;
}

DLLEXPORT int DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, void* in, ULONG, void*)
{
    return Udc_HandleDocumentEvent(printer, dc, event, inSize, in);
}
