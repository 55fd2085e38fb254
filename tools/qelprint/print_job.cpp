// Printing a document on the sandbox printer as an application prints: a printer device context
// whose drawing reaches QELMAR_G (which forwards to the rendering core QELMAR_X), with the document
// events of QELMAR_C around the job, and the job's bytes written into the output file as the
// driver writes them.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <system_error>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "model.h"
#include "print_credentials.h"
#include "print_form.h"
#include "print_job_checks.h"
#include "print_output.h"
#include "print_sheets.h"
#include "print_settings.h"
#include "print_setup.h"
#include "xpd/xpd_template_check.h"
#include "win/commdlg.h"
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
std::string LastErrorText() { return ErrorText(GetLastError()); }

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
    // A stop asked for while the job is written (its pages, collated copies, the last bytes)
    // cancels it at the spooler's next write.
    SetAbortProc(dc, [](HDC, int) -> BOOL { return StopRequested() == 0; });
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
            report.lastError = GetLastError();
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
            report.lastError = GetLastError();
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
        if (!ok) {
            report.lastError = GetLastError();
            report.failedCall = "EndDoc", report.error = "the document did not end" + LastErrorText();
        }
    } else {
        AbortDoc(dc);
    }
    DeleteDC(dc);
    report.ok = ok;
    return report;
}

// The bytes the spooler wrote for job `jobId` of the printer, as its job list tells them: the size
// of a job written into a device or a pipe, which has no file to ask; 0 when it cannot be read.
uint64_t ListedJobBytes(const std::u16string& printerName, DWORD jobId)
{
    HANDLE printer = nullptr;
    std::u16string name = printerName;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
    DWORD needed = 0;
    GetJobW(printer, jobId, 2, nullptr, 0, &needed);
    std::vector<BYTE> record(needed);
    uint64_t bytes = 0;
    if (needed >= sizeof(JOB_INFO_2W) && GetJobW(printer, jobId, 2, record.data(), needed, &needed))
        bytes = reinterpret_cast<const JOB_INFO_2W*>(record.data())->Size;
    ClosePrinter(printer);
    return bytes;
}

// What went wrong in a job, the failed call named first.
std::string FailureText(const DcReport& report)
{
    return report.failedCall.empty() ? report.error : report.failedCall + ": " + report.error;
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

// Keeps the registry changes of the command's job in the command's process, from before its
// settings are read until the job has ended: the output method, box and credentials the options
// give, what the rules pass's OK stores and what the job's start saves for the user are the job's
// alone, and leave the sandbox's store as the person left it whatever ends the command.
class JobSettingsView {
public:
    JobSettingsView() : open_(platform::BeginPrivateRegistry(false)) {}
    ~JobSettingsView() { End(); }
    JobSettingsView(const JobSettingsView&) = delete;
    JobSettingsView& operator=(const JobSettingsView&) = delete;
    bool Open() const { return open_; }
    // Ends the view: what it changed is gone.
    void End()
    {
        if (open_) platform::EndPrivateRegistry();
        open_ = false;
    }

private:
    bool open_;
};

// Prints the pages `feed` gives on the model's printer into `outputPath`. A print that fails
// leaves `outputPath` as it was (the job is written beside it until whole), also when it is
// refused before its job starts or stopped (RequestStop). A job that records a form prints
// nothing: `outputPath` is left alone.
bool PrintJobToFile(std::string_view documentTitle, const JobOptions& options, const std::string& outputPath,
                    const PageFeed& feed, const platform::engine::PageProgress& progress, PrintSummary& summary,
                    std::string& error)
{
    const bool recording = options.overlay == "create";
    const ModelVariant* model = FindModel(options.model);
    JobSettingsView view;
    if (!view.Open()) {
        error = "the sandbox's settings cannot be read for the job; nothing was printed";
        return false;
    }
    std::vector<BYTE> devmode;
    bool fromPreferences = false;
    if (model == nullptr || !BuildJobDevMode(options, devmode, fromPreferences, error)) {
        if (model == nullptr) error = "unknown model '" + options.model + "'";
        return false;
    }
    // Settings that record a form make the job ask for the form's file as it starts, which only
    // --create-form answers.
    if (const std::string problem = FormRecordingProblem(options, devmode, fromPreferences); !problem.empty()) {
        error = problem;
        return false;
    }
    const std::u16string printerName = PrinterName(*model);
    const std::u16string documentName = wstr::FromUtf8(documentTitle);
    const HeldDriverLibraries held(options);
    if (options.overlay == "print") {
        if (!CheckRegisteredForm(printerName, options.formNumber, error)) return false;
        // The number a form has moves when one before it is deleted: the job names the form it takes.
        summary.formNumber = static_cast<DWORD>(options.formNumber);
        summary.formPath = wstr::ToUtf8(RegisteredForms(printerName)[static_cast<size_t>(options.formNumber) - 1]);
    }
    if (recording && !CheckFormPath(options.formPath, error)) return false;
    // A credential its field cannot take is refused before anything is stored or printed.
    if (const std::string fault = CredentialFault(options); !fault.empty()) {
        error = fault + "; nothing was printed";
        return false;
    }
    // Read before the rules pass, whose OK stores the method its sheet shows in the job's view.
    const int unlistedMethod = UnlistedStoredOutputMethod(options);
    // Every job passes the printer's rules, a plain print too: the units installed may have changed
    // since the printing preferences' OK passed the settings. An output method or box the options
    // give is stored where the sheet of the rules pass and the job's start take the user's output
    // settings from; like the credentials the rules pass enters, it stays in the job's view.
    StoreGivenOutputSettings(options, devmode);
    if (!ApplyPrinterRules(options, devmode, error)) return false;
    if (unlistedMethod >= 0) {
        const std::string used = std::to_string(reinterpret_cast<const DModeBlock*>(devmode.data())->oem.nOutputMethod);
        std::fprintf(stderr,
                     "qelprint: the output method stored in the printing preferences' User Setting is %d, which the "
                     "printer does not take; the job prints with nOutputMethod=%s%s\n",
                     unlistedMethod, used.c_str(), NamedChoice("nOutputMethod", used).c_str());
    }
    // No job is held by the printer for a password that nobody gave.
    if (!recording)
        if (const std::string missing = MissingCredentialsText(options); !missing.empty()) {
            error = missing + "; nothing was printed";
            return false;
        }
    PageSettingsList list;
    if (!options.pageSettingsFile.empty())
        if (const OptionsCheck check = ReadJobPageList(options, printerName, devmode, list, error);
            check != OptionsCheck::Taken) {
            summary.commandLineRefused = check == OptionsCheck::Refused;
            return false;
        }
    std::function<bool(HDC, DcReport&)> beforeDoc, afterStart;
    // A job that records a form asks the driver's form file dialog for the file at its start;
    // the print command answers it with the file it was given and the file's stem as the form's
    // name, as a person would type them, and says yes to writing over a form file of that name
    // (and no to writing over a file of another kind). The driver creates, registers and fills
    // the file the dialog gives it, which has the dialog's extension added when the name given has
    // none.
    const auto formDialog = std::make_shared<FormDialogRecord>();
    FormFileBefore formBefore;
    NewFormNote newForm;
    struct ScriptReset {
        bool active = false;
        ~ScriptReset()
        {
            if (!active) return;
            platform::SetModalScript({});
            platform::SetMessageBoxScript({});
            platform::SetMessageObserver({});
        }
    } scriptReset;
    if (recording) {
        const std::u16string formPath = FormDialogPath(options.formPath);
        const std::u16string formName = FormNameOf(formPath);
        formBefore = ReadFormFileBefore(formPath);
        newForm.Note(printerName, formBefore);
        scriptReset.active = true;
        platform::SetMessageBoxScript([formDialog](const platform::MessageBoxRecord& box) {
            if ((box.type & 0x0F) == MB_YESNO) {
                // The dialog asks before it replaces a file of that name: only a form is replaced.
                if (const std::string kept = FileNotReplacedByAForm(box.text); !kept.empty()) {
                    formDialog->notReplaced = kept;
                    return IDNO;
                }
                return IDYES;
            }
            formDialog->refusal = box.text;
            return IDOK;
        });
        // The modal loop calls a copy of this function each time it goes idle, so what happened
        // is kept in the shared record: the file is given once, and a dialog still open after
        // that refused it and is cancelled.
        platform::SetModalScript([formDialog, formPath, formName](HWND dialog, int) {
            if (!GetDlgItem(dialog, 0x480)) return false;
            if (formDialog->answered) {
                // Still open after the file was given: the dialog refused it (its box said why).
                formDialog->refused = true;
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return true;
            }
            formDialog->answered = true;
            SetDlgItemTextW(dialog, 0x480, formPath.c_str());
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (GetDlgItem(child, 1281)) SetDlgItemTextW(child, 1281, formName.c_str());
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
            return true;
        });
        // The dialog tells its hook the file it accepted (CDN_FILEOK) before it gives it to the
        // driver: the file's former state is read then, when it is not the one read above.
        platform::SetMessageObserver(
            [formDialog, &formBefore, &newForm, printerName](const platform::MessageEvent& event) {
                const auto* notice = reinterpret_cast<const OFNOTIFYW*>(event.lParam);
                if (event.message != WM_NOTIFY || !notice || notice->hdr.code != CDN_FILEOK || !notice->lpOFN ||
                    !notice->lpOFN->lpstrFile)
                    return;
                formDialog->path = wstr::View(notice->lpOFN->lpstrFile);
                if (formDialog->path != formBefore.path) {
                    formBefore = ReadFormFileBefore(formDialog->path);
                    newForm.Note(printerName, formBefore);
                }
            });
    }
    // When the printer asks for a credential as the job starts (its own dialog, in place of the
    // values stored), the command answers with the ones the options give, once; a dialog shown
    // again refused them. A credential it asks for that no option gives cancels the job.
    const auto credentialRefusal = std::make_shared<std::string>();
    if (!recording) {
        scriptReset.active = true;
        auto answered = std::make_shared<bool>(false);
        platform::SetModalScript([&options, credentialRefusal, answered](HWND dialog, int) {
            if (!IsCredentialDialog(dialog)) return false;
            if (!*answered) {
                *answered = true;
                if (EnterCredentials(dialog, options, true, *credentialRefusal)) return true;
            } else if (credentialRefusal->empty()) {
                *credentialRefusal = "the printer's dialog at the start of the job refused the credentials given";
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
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
    // A print stopped before its job starts writes nothing.
    if (StopRequested()) {
        error = StoppedText();
        return false;
    }
    // The spooler writes the job straight into the output and lists the job with the output's
    // name, so that its bytes are written once; the job takes the output's place once it is whole.
    // A recording's job, which prints nothing, stays with the spooler.
    JobOutput output;
    platform::OutputSpace space{UINT64_MAX, UINT64_MAX};
    std::error_code ec;
    if (!recording) {
        if (!output.Open(outputPath, error)) return false;
        // A file system without room for a job is told before the job (the spooler stops a job
        // that outgrows the room it has).
        space = platform::JobOutputSpace(output.Descriptor());
        if (output.RegularFile() && space.room == 0) {
            error = NoRoomText(options, outputPath, space.free, space.room, 0);
            return false;
        }
        const std::filesystem::path listedPath = std::filesystem::absolute(outputPath, ec);
        platform::SetNextJobOutput(output.TakeDescriptor(), ec ? outputPath : listedPath.string());
    }
    // A stop asked for while the job prints cancels it before its next page.
    const PageFeed stoppable = [&](std::string& pageError) -> const platform::engine::DocPage* {
        if (StopRequested()) {
            pageError = StoppedText();
            return nullptr;
        }
        return feed(pageError);
    };
    const DcReport report =
        PrintThroughDc(printerName, devmode, documentName, stoppable, progress, beforeDoc, afterStart);
    // A document that never started leaves the file with the command.
    if (const int untaken = platform::SetNextJobOutput(-1, {}); untaken >= 0) close(untaken);
    if (!report.ok) {
        // A damaged template file is named; a fault in the document names its place itself; a
        // failed call is named before what went wrong.
        error = DamagedTemplateFileText(report);
        if (error.empty() && StopRequested() && report.lastError == ERROR_PRINT_CANCELLED) error = StoppedText();
        if (error.empty() && !credentialRefusal->empty()) error = *credentialRefusal + "; no job was written";
        if (error.empty() && report.jobId != 0 && report.lastError == ERROR_DISK_FULL && output.RegularFile())
            if (const uintmax_t reached = std::filesystem::file_size(output.WrittenPath(), ec);
                !ec && OutgrewRoom(space, reached))
                error = FailureText(report) + "; " + NoRoomText(options, outputPath, space.free, space.room, reached);
        if (error.empty() && report.failedCall == "CreateDCW") {
            error = DriverLibraryFault(options);
            if (!error.empty()) error += "; no job was written";
        }
        if (recording) {
            // A job that started had its form file created and registered by the driver: what
            // ended it is why, as is what failed before the driver asked for the file (no room
            // for the job's record). The file it wrote is taken back; the registration was the
            // job's view's alone.
            PutBackFormFile(formBefore);
            const std::string jobFailure =
                report.jobId != 0 || !formDialog->answered ? FailureText(report) : std::string();
            if (error.empty()) error = FormNotRecordedText(wstr::ToUtf8(formBefore.path), *formDialog, jobFailure);
        }
        if (error.empty()) error = FailureText(report);
        return false;
    }
    // A recording keeps what it made: its form, registered for the user in the sandbox's store.
    if (recording) {
        RecordedForm form;
        if (!ReadRecordedForm(printerName, formBefore.path, form, summary, error)) return false;
        view.End();
        if (!PublishRecordedForm(printerName, form, summary, error)) {
            PutBackFormFile(formBefore);
            return false;
        }
        // The job that recorded the form printed nothing: it leaves the printer's job list.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (HANDLE printer = nullptr; OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, &defaults)) {
            SetJobW(printer, report.jobId, 0, nullptr, JOB_CONTROL_DELETE);
            ClosePrinter(printer);
        }
        if (const OEMDEV& oem = reinterpret_cast<const DModeBlock*>(devmode.data())->oem; oem.bWmk)
            summary.watermarkLeftOut = wstr::ToUtf8(wstr::View(oem.WmkInfo.szWmkStr));
    } else {
        if (!output.Keep(error)) return false;
        if (!options.pageSettingsFile.empty())
            TellEntriesBeyondTheDocument(list, options.pageSettingsFile, report.pagesSent);
    }
    summary.pages = report.pagesSent;
    summary.bytes = output.RegularFile() ? std::filesystem::file_size(output.WrittenPath(), ec)
                                         : ListedJobBytes(printerName, report.jobId);
    if (ec) summary.bytes = 0;
    summary.jobId = report.jobId;
    summary.fromPreferences = fromPreferences;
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
