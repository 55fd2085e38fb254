// Printing a document on the sandbox printer as an application prints: a printer device context
// whose drawing reaches QELMAR_G (which forwards to the rendering core QELMAR_X), with the document
// events of QELMAR_C around the job, and the job's bytes written into the output file as the
// driver writes them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <system_error>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "form_registry.h"
#include "print_sheets.h"
#include "print_settings.h"
#include "print_setup.h"
#include "xpd/xpd_template_check.h"
#include "win/engine_harness.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace qelprint {

namespace {

// The next page to print, or null at the end (error empty) or at a fault in the document.
using PageFeed = std::function<const platform::engine::DocPage*(std::string& error)>;

// What printing gave: as the engine harness reports it, with the step that failed.
struct DcReport {
    bool ok = false;
    std::string failedCall;
    std::string error;
    DWORD lastError = 0;
    int pagesSent = 0;
    DWORD jobId = 0;
};

// The last error as the command reports it; a full disk, a read-only sandbox or the file-size
// limit the command runs under is named, as it is the user's to mend.
std::string LastErrorText()
{
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_TOO_LARGE)
        return ": the command's file-size limit (ulimit -f) is reached (error " + std::to_string(error) + ")";
    return ErrorText(error);
}

// Prints through a printer device context as an application does: CreateDCW on the printer with
// the job's DEVMODE, StartDocW, each page between StartPage and EndPage, EndDoc; the printer
// interface library's document events run around every step. `beforeDoc` and `afterStart` hand
// the renderer what the command sets up itself (a form file, a per-page list) by escape.
DcReport PrintThroughDc(const std::u16string& printerName, const std::vector<BYTE>& devmode,
                        const std::u16string& documentName, const PageFeed& next,
                        const platform::engine::PageProgress& progress,
                        const std::function<bool(HDC, DcReport&)>& beforeDoc,
                        const std::function<bool(HDC, DcReport&)>& afterStart)
{
    DcReport report;
    HDC dc = CreateDCW(nullptr, printerName.c_str(), nullptr, devmode.data());
    if (!dc) {
        report.lastError = GetLastError();
        report.failedCall = "CreateDCW";
        report.error = "the printer's driver gave no device context" + LastErrorText();
        return report;
    }
    if (beforeDoc && !beforeDoc(dc, report)) {
        DeleteDC(dc);
        return report;
    }
    DOCINFOW info{sizeof(DOCINFOW), documentName.c_str(), nullptr, nullptr, 0};
    const int jobId = StartDocW(dc, &info);
    if (jobId <= 0) {
        report.lastError = GetLastError();
        report.failedCall = "StartDocW";
        report.error = report.lastError == ERROR_CANCELLED ? "the job was cancelled at its start; no job was written"
                                                           : "the document was not started" + LastErrorText();
        DeleteDC(dc);
        return report;
    }
    report.jobId = static_cast<DWORD>(jobId);
    bool ok = !afterStart || afterStart(dc, report);
    std::string documentError;
    for (int number = 1; ok; ++number) {
        const platform::engine::DocPage* page = next(documentError);
        if (page == nullptr) break;
        if (StartPage(dc) <= 0) {
            report.failedCall = "StartPage";
            report.error = "StartPage failed on page " + std::to_string(number) + LastErrorText();
            ok = false;
            break;
        }
        std::string drawError;
        if (!platform::engine::DrawPageOnPrinterDc(dc, *page, drawError)) {
            report.error = drawError + " on page " + std::to_string(number);
            ok = false;
            break;
        }
        if (EndPage(dc) <= 0) {
            report.failedCall = "EndPage";
            report.error = "EndPage failed on page " + std::to_string(number) + LastErrorText();
            ok = false;
            break;
        }
        ++report.pagesSent;
        if (progress) progress(report.pagesSent);
    }
    if (!documentError.empty()) {
        report.error = documentError;
        ok = false;
    }
    if (ok) {
        ok = EndDoc(dc) > 0;
        if (!ok) report.failedCall = "EndDoc", report.error = "the document did not end" + LastErrorText();
    } else {
        AbortDoc(dc);
    }
    DeleteDC(dc);
    report.ok = ok;
    return report;
}

constexpr int kSetInterSheetList = 0x2000A;

// The last error DrvEnablePDEV gives when the command template file is damaged.
constexpr DWORD kDamagedDataError = 13;

// Says what is wrong with the driver's command template file, when that is why the driver gave
// no PDEV.
std::string DamagedTemplateFileText(const DcReport& report)
{
    if (report.failedCall != "CreateDCW" || report.lastError != kDamagedDataError) return "";
    std::string path;
    if (!platform::MapWindowsPath(std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_M.XPD", path))
        return "";
    std::ifstream file(path, std::ios::binary);
    if (!file) return "";
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string reason;
    if (Xpd_CheckTemplateFile(bytes.data(), bytes.size(), reason)) return "";
    return "the driver's command template file QELMAR_M.XPD is damaged (" + reason + "); no job was written";
}

// The form's name a person would type for a form file: the file's name without its folder and
// extension ("logo" for C:\Users\Public\logo.zlf).
std::u16string FormNameOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"\\/:");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    if (const size_t dot = name.find_last_of(u'.'); dot != std::u16string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::u16string(name);
}

// What the form file dialog made of the file the command gave it.
struct FormDialogRecord {
    bool answered = false;   // the file was typed in and OK pressed
    bool refused = false;    // the dialog was still open afterwards, and was cancelled
    std::u16string refusal;  // the text of the last message box it showed
};

// Why a form job ended before it recorded anything: the reason the file dialog gave, else why the
// file cannot be created where it was asked for (tried without leaving a file behind).
std::string FormNotRecordedText(const std::string& path, const FormDialogRecord& dialog)
{
    std::string why;
    if (dialog.refused) {
        // The dialog's box repeats the path on its first line; the reason follows.
        std::string text = wstr::ToUtf8(dialog.refusal);
        if (const size_t line = text.find('\n'); line != std::string::npos) text = text.substr(line + 1);
        for (char& c : text)
            if (c == '\n') c = ' ';
        why = text.empty() ? "the file dialog did not take it" : "the file dialog refused it (\"" + text + "\")";
    } else if (dialog.answered) {
        const std::u16string windowsPath = wstr::FromUtf8(path);
        HANDLE probe = CreateFileW(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        const DWORD code = probe == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
        switch (code) {
        case ERROR_ACCESS_DENIED: why = "the folder cannot be written (access denied)"; break;
        case ERROR_PATH_NOT_FOUND: why = "the folder does not exist"; break;
        case ERROR_DISK_FULL: why = "the disk is full"; break;
        case 0: why = "the driver did not create or register the file"; break;
        default: why = "the file cannot be created (error " + std::to_string(code) + ")"; break;
        }
    } else {
        why = "the driver asked for no form file";
    }
    return "the form was not recorded into " + path + ": " + why + "; nothing was stored";
}

// The printing user's key of the printer, where the registered forms are kept; null when it
// cannot be opened.
HKEY OpenUserFormsKey(const std::u16string& printerName)
{
    WCHAR keyPath[kKeyPathChars] = {};
    if (Mdl_PrinterNameToKeyPath(printerName.c_str(), nullptr, keyPath, kKeyPathChars) != ERROR_SUCCESS) return nullptr;
    const std::u16string subKey = u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" + kDriverName + u"\\" +
                                  std::u16string(wstr::View(keyPath));
    HKEY key = nullptr;
    return Mdl_CreateUserRegKey(nullptr, 0, subKey.c_str(), &key) == ERROR_SUCCESS ? key : nullptr;
}

// The path registered as form `number`; empty when there is none.
std::u16string RegisteredFormPath(HKEY key, DWORD number)
{
    WCHAR value[MAX_PATH + 1] = {};
    DWORD type = 0, size = MAX_PATH * sizeof(WCHAR);
    if (RegQueryValueExW(key, Frm_ValueName(number).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::u16string(wstr::View(value));
}

// What a form job recorded: the number the form was registered under (the last accessed one) and
// the size of its file. False with `error` when the file holds no page after its head, which no
// later job can print.
bool ReadRecordedForm(const std::u16string& printerName, const std::string& path, PrintSummary& summary,
                      std::string& error)
{
    DWORD number = 0;
    if (HKEY key = OpenUserFormsKey(printerName)) {
        DWORD type = 0, size = sizeof number;
        if (RegQueryValueExW(key, u"FormLastAccessed", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            number = 0;
        RegCloseKey(key);
    }
    const std::u16string windowsPath = wstr::FromUtf8(path);
    HANDLE file = CreateFileW(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD bytes = file == INVALID_HANDLE_VALUE ? 0 : GetFileSize(file, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (number == 0 || bytes <= 224) {
        error = "the form was not recorded into " + path +
                (number == 0 ? ": it was not registered" : ": the file holds no page");
        return false;
    }
    summary.formNumber = number;
    summary.formBytes = bytes;
    return true;
}

// Whether the user's registered form `number` of the printer is there to print under the pages:
// registered, its file present and a form file (the head the renderer reads). False with what is
// missing in `error`: the renderer leaves out a form it cannot read without a word.
bool CheckRegisteredForm(const std::u16string& printerName, int number, std::string& error)
{
    const std::string form = "form " + std::to_string(number);
    DWORD count = 0;
    std::u16string path;
    if (HKEY key = OpenUserFormsKey(printerName)) {
        Frm_ReadCount(key, &count);
        if (static_cast<DWORD>(number) <= count) path = RegisteredFormPath(key, static_cast<DWORD>(number));
        RegCloseKey(key);
    }
    if (path.empty()) {
        error = "no " + form + " is registered for " + wstr::ToUtf8(printerName) +
                (count ? " (forms 1 to " + std::to_string(count) + ")" : " (none is; record one with --create-form)") +
                "; no job was written";
        return false;
    }
    const std::string shown = wstr::ToUtf8(path);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = form + "'s file " + shown +
                (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND
                     ? " does not exist"
                     : " cannot be read (error " + std::to_string(code) + ")") +
                "; no job was written";
        return false;
    }
    BYTE head[8] = {};
    DWORD got = 0;
    const bool read = ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head;
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    const WORD version = static_cast<WORD>(head[4] | head[5] << 8);
    const WORD headSize = static_cast<WORD>(head[6] | head[7] << 8);
    if (!read || std::memcmp(head, "ZLF1", 4) != 0 ||
        !((version == 1 && headSize == 96) || (version == 2 && headSize == 224)) || size < headSize) {
        error = form + "'s file " + shown + " is not a form file; no job was written";
        return false;
    }
    return true;
}

// Passes the settings the options built through the printer's constraint rules, as the printing
// preferences' OK would, so that no job asks for a combination the rules forbid. Each setting the
// options gave that the rules changed is told on standard error with the other settings given
// that it cannot go with. Settings the options left at their defaults follow the given ones as
// the sheet makes them follow (the page order of four pages a sheet, say): no choice of the
// user's is overruled there, so nothing is told.
bool ApplyPrinterRules(const JobOptions& options, std::vector<BYTE>& devmode, std::string& error)
{
    std::vector<BYTE> defaults;
    JobOptions plain;
    plain.model = options.model;
    std::string ignored;
    const auto given = SettingValues(reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
    std::vector<std::pair<std::string, std::string>> usual;
    if (BuildDevMode(plain, defaults, ignored))
        usual = SettingValues(reinterpret_cast<const DModeBlock*>(defaults.data())->oem);
    std::vector<SettingChange> changes;
    if (!ApplySheetRules(options, devmode, changes, error)) return false;
    // The record's own bookkeeping and the sizes derived from the paper are no settings of the user.
    auto bookkeeping = [](const std::string& key) {
        return key == "hPrinter" || key == "dwChecksum" || key == "szHostApp" || key.rfind("sizOutPaper.", 0) == 0;
    };
    auto givenByOptions = [&](const std::string& key) {
        for (size_t i = 0; i < given.size() && i < usual.size(); ++i)
            if (given[i].first == key) return given[i].second != usual[i].second;
        return true;
    };
    for (const SettingChange& change : changes) {
        if (bookkeeping(change.key) || !givenByOptions(change.key)) continue;
        std::string others;
        for (size_t i = 0; i < given.size() && i < usual.size(); ++i) {
            if (given[i].second == usual[i].second || given[i].first == change.key || bookkeeping(given[i].first))
                continue;
            others += (others.empty() ? "" : ", ") + given[i].first + "=" + given[i].second;
        }
        std::fprintf(stderr, "qelprint: the printer's rules changed %s from %s to %s: %s\n", change.key.c_str(),
                     change.before.c_str(), change.after.c_str(),
                     others.empty() ? "the model does not allow it"
                                    : ("it cannot go with the other settings given (" + others + ")").c_str());
    }
    return true;
}

// Prints the pages `feed` gives on the model's printer into `outputPath`. A print that fails
// leaves no output file (a file that was there before is gone as well).
bool PrintJobToFile(std::string_view documentTitle, const JobOptions& options, const std::string& outputPath,
                    const PageFeed& feed, const platform::engine::PageProgress& progress, PrintSummary& summary,
                    std::string& error)
{
    const ModelVariant* model = FindModel(options.model);
    std::vector<BYTE> devmode;
    if (model == nullptr || !BuildDevMode(options, devmode, error)) {
        if (model == nullptr) error = "unknown model '" + options.model + "'";
        return false;
    }
    const std::u16string printerName = PrinterName(*model);
    const std::u16string documentName = wstr::FromUtf8(documentTitle);
    const HeldDriverLibraries held(options);
    if (options.overlay == "print" && !CheckRegisteredForm(printerName, options.formNumber, error)) return false;
    if (options.useSheetSettings) LoadSheetSettings(options, devmode);
    else if (!ApplyPrinterRules(options, devmode, error)) return false;
    PageSettingsList list;
    if (!options.pageSettingsFile.empty() && !ReadPageSettingsFile(options.pageSettingsFile, list, error)) return false;
    std::function<bool(HDC, DcReport&)> beforeDoc, afterStart;
    // A job that records a form asks the driver's form file dialog for the file at its start;
    // the print command answers it with the file it was given and the file's stem as the form's
    // name, as a person would type them, and says yes to writing over a file of that name. The
    // driver creates, registers and fills the file.
    struct ScriptReset {
        bool active = false;
        ~ScriptReset()
        {
            if (!active) return;
            platform::SetModalScript({});
            platform::SetMessageBoxScript({});
        }
    } scriptReset;
    const auto formDialog = std::make_shared<FormDialogRecord>();
    if (options.overlay == "create") {
        const std::u16string formPath = wstr::FromUtf8(options.formPath);
        const std::u16string formName = FormNameOf(formPath);
        scriptReset.active = true;
        platform::SetMessageBoxScript([formDialog](const platform::MessageBoxRecord& box) {
            if ((box.type & 0x0F) == MB_YESNO) return IDYES;
            formDialog->refusal = box.text;
            return IDOK;
        });
        // The modal loop calls a copy of this function each time it goes idle, so what happened
        // is kept in the shared record: the file is given once, and a dialog still open after
        // that refused it and is cancelled.
        platform::SetModalScript([formDialog, formPath, formName](HWND dialog, int) {
            if (!GetDlgItem(dialog, 0x480)) return false;
            if (formDialog->answered) {
                formDialog->refused = true;
                return false;
            }
            formDialog->answered = true;
            SetDlgItemTextW(dialog, 0x480, formPath.c_str());
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (GetDlgItem(child, 1281)) SetDlgItemTextW(child, 1281, formName.c_str());
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            return true;
        });
    }
    if (!options.pageSettingsFile.empty()) {
        // The per-page list goes to the renderer by the escape an application uses, once the
        // document has started.
        afterStart = [&](HDC dc, DcReport& report) {
            const std::vector<BYTE> bytes = list.EscapeBytes();
            if (ExtEscape(dc, kSetInterSheetList, static_cast<int>(bytes.size()),
                          reinterpret_cast<LPCSTR>(bytes.data()), 0, nullptr) != 1) {
                report.failedCall = "ExtEscape";
                report.error = "the renderer did not take the per-page list";
                return false;
            }
            return true;
        };
    }
    // The spooler writes the job straight into the output and lists the job with that file, so
    // that its bytes are written once.
    const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (output < 0) {
        error = "cannot write " + outputPath + ": " + std::strerror(errno);
        return false;
    }
    struct stat outputStatus {};
    const bool regularFile = fstat(output, &outputStatus) == 0 && S_ISREG(outputStatus.st_mode);
    std::error_code ec;
    const std::filesystem::path listedPath = std::filesystem::absolute(outputPath, ec);
    platform::SetNextJobOutput(output, ec ? outputPath : listedPath.string());
    const DcReport report = PrintThroughDc(printerName, devmode, documentName, feed, progress, beforeDoc, afterStart);
    // A document that never started leaves the file with the command.
    if (const int untaken = platform::SetNextJobOutput(-1, {}); untaken >= 0) close(untaken);
    if (!report.ok) {
        // What a failed job wrote is no job a printer should be sent; a device or pipe is left as it is.
        if (regularFile) unlink(outputPath.c_str());
        // A damaged template file is named; a fault in the document names its place itself; a
        // failed call is named before what went wrong.
        error = DamagedTemplateFileText(report);
        if (error.empty() && report.failedCall == "CreateDCW") {
            error = DriverLibraryFault(options);
            if (!error.empty()) error += "; no job was written";
        }
        if (error.empty() && options.overlay == "create") error = FormNotRecordedText(options.formPath, *formDialog);
        if (error.empty()) error = report.failedCall.empty() ? report.error : report.failedCall + ": " + report.error;
        return false;
    }
    if (options.overlay == "create" && !ReadRecordedForm(printerName, options.formPath, summary, error)) return false;
    summary.pages = report.pagesSent;
    summary.bytes = regularFile ? std::filesystem::file_size(outputPath, ec) : 0;
    if (ec) summary.bytes = 0;
    summary.jobId = report.jobId;
    return true;
}

}  // namespace

bool PrintToFile(const platform::engine::Document& document, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error)
{
    size_t index = 0;
    auto feed = [&](std::string&) { return index < document.pages.size() ? &document.pages[index++] : nullptr; };
    return PrintJobToFile(document.name, options, outputPath, feed, {}, summary, error);
}

bool PrintToFile(platform::engine::DocumentReader& reader, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error, const platform::engine::PageProgress& progress)
{
    platform::engine::DocPage page;
    auto feed = [&](std::string& pageError) { return reader.NextPage(page, pageError) ? &page : nullptr; };
    return PrintJobToFile(reader.Name(), options, outputPath, feed, progress, summary, error);
}

}  // namespace qelprint
