// Printing a document on the sandbox printer: a spooler job, the engine harness driving QELMAR_G
// (which forwards to the rendering core QELMAR_X), and the job's bytes copied to the output file.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <system_error>

#include "devmode/user_registry.h"
#include "print_settings.h"
#include "print_setup.h"
#include "xpd/xpd_template_check.h"
#include "win/engine_harness.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace qelprint {

namespace {

// Ends the spooler job and keeps its file, or cancels it.
void EndSpoolerJob(HANDLE printer, bool keep)
{
    if (keep) EndDocPrinter(printer);
    else AbortPrinter(printer);
    ClosePrinter(printer);
}

// The next page to print, or null at the end (error empty) or at a fault in the document.
using PageFeed = std::function<const platform::engine::DocPage*(std::string& error)>;

// Sends the pages `next` gives through an open session and ends the document; a fault in the
// document cancels the job the earlier pages began.
platform::engine::PrintReport PrintPages(platform::engine::DriverSession& session, bool ok, const PageFeed& next)
{
    platform::engine::PrintReport report;
    std::string documentError;
    for (int number = 1; ok; ++number) {
        const platform::engine::DocPage* page = next(documentError);
        if (page == nullptr) break;
        ok = session.PrintPage(*page, number);
    }
    if (ok && !documentError.empty()) {
        session.EndDoc(true);
        ok = false;
    }
    ok = ok && session.EndDoc();
    report.ok = ok;
    report.failedCall = documentError.empty() ? session.FailedCall() : "";
    report.error = documentError.empty() ? session.Error() : documentError;
    report.pagesSent = session.PagesSent();
    session.Close();
    return report;
}

// The engine's calls for a job that records a form: as PrintDocument, with the open form file
// handed to the renderer before the document starts.
platform::engine::PrintReport PrintFormJob(const PageFeed& next, const platform::engine::PrintJob& job, HANDLE formFile)
{
    platform::engine::PrintReport report;
    platform::engine::DriverSession session;
    LONGLONG handle = reinterpret_cast<intptr_t>(formFile);
    bool ok = session.Load(job.driverPath) &&
              session.EnablePdev(reinterpret_cast<const DEVMODEW*>(job.devmode.data()), job.deviceName, job.printer) &&
              session.EnableSurface();
    if (ok && session.Escape(0x40001, sizeof handle, &handle, 0, nullptr) != 1) {
        CloseHandle(formFile);
        report.failedCall = "DrvEscape";
        report.error = "the form file was not taken";
        return report;
    }
    ok = ok && session.StartDoc(job.documentName, job.jobId);
    return PrintPages(session, ok, next);
}

// The engine's calls for a job with a per-page list: as PrintDocument, with the list handed to the
// renderer by the escape an application uses, once the document has started.
platform::engine::PrintReport PrintListJob(const PageFeed& next, const platform::engine::PrintJob& job,
                                           std::vector<BYTE> list)
{
    platform::engine::PrintReport report;
    platform::engine::DriverSession session;
    constexpr ULONG kSetInterSheetList = 0x2000A;
    bool ok = session.Load(job.driverPath) &&
              session.EnablePdev(reinterpret_cast<const DEVMODEW*>(job.devmode.data()), job.deviceName, job.printer) &&
              session.EnableSurface() && session.StartDoc(job.documentName, job.jobId);
    if (ok && session.Escape(kSetInterSheetList, static_cast<ULONG>(list.size()), list.data(), 0, nullptr) != 1) {
        report.failedCall = "DrvEscape";
        report.error = "the renderer did not take the per-page list";
        return report;
    }
    return PrintPages(session, ok, next);
}

// The last error DrvEnablePDEV gives when the command template file is damaged.
constexpr DWORD kDamagedDataError = 13;

// Says what is wrong with the driver's command template file, when that is why the driver gave
// no PDEV.
std::string DamagedTemplateFileText(const platform::engine::PrintReport& report)
{
    if (report.failedCall != "DrvEnablePDEV" ||
        report.error.find("last error " + std::to_string(kDamagedDataError)) == std::string::npos)
        return "";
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

// Prints on the model's printer: `print` drives the engine for an ordinary job, `feed` gives the
// pages of a job that records a form.
bool PrintJobToFile(std::string_view documentTitle, const JobOptions& options, const std::string& outputPath,
                    const std::function<platform::engine::PrintReport(const platform::engine::PrintJob&)>& print,
                    const PageFeed& feed, PrintSummary& summary, std::string& error)
{
    const ModelVariant* model = FindModel(options.model);
    platform::engine::PrintJob job;
    if (model == nullptr || !BuildDevMode(options, job.devmode, error)) {
        if (model == nullptr) error = "unknown model '" + options.model + "'";
        return false;
    }
    std::u16string printerName = PrinterName(*model);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(printerName.data(), &printer, &defaults)) {
        error = "cannot open printer " + wstr::ToUtf8(printerName) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    std::u16string documentName = wstr::FromUtf8(documentTitle);
    DOC_INFO_1W info{documentName.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    if (jobId == 0) {
        error = "the spooler refused the job (error " + std::to_string(GetLastError()) + ")";
        ClosePrinter(printer);
        return false;
    }
    job.driverPath = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_G.DLL";
    job.deviceName = printerName;
    job.printer = printer;
    job.documentName = documentName;
    job.jobId = jobId;
    platform::engine::PrintReport report;
    if (!options.pageSettingsFile.empty()) {
        PageSettingsList list;
        if (!ReadPageSettingsFile(options.pageSettingsFile, list, error)) {
            EndSpoolerJob(printer, false);
            return false;
        }
        report = PrintListJob(feed, job, list.EscapeBytes());
    } else if (options.overlay == "create") {
        const std::u16string keyPath =
            std::u16string(u"Software\\") + Mdl_VendorWord() + u"\\" + kDriverName + u"\\" + printerName;
        HANDLE formFile = CreateFormFile(options, job.devmode, keyPath, error);
        if (formFile == nullptr) {
            EndSpoolerJob(printer, false);
            return false;
        }
        report = PrintFormJob(feed, job, formFile);
    } else {
        report = print(job);
    }
    EndSpoolerJob(printer, report.ok);
    if (!report.ok) {
        // A damaged template file is named; a fault in the document names its place itself; a
        // failed call is named before what went wrong.
        error = DamagedTemplateFileText(report);
        if (error.empty()) error = report.failedCall.empty() ? report.error : report.failedCall + ": " + report.error;
        return false;
    }
    const std::string jobFile = platform::JobOutputFile(jobId);
    std::error_code ec;
    std::filesystem::copy_file(jobFile, outputPath, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot write " + outputPath + ": " + ec.message();
        return false;
    }
    summary.pages = report.pagesSent;
    summary.bytes = std::filesystem::file_size(outputPath, ec);
    summary.jobId = jobId;
    return true;
}

}  // namespace

bool PrintToFile(const platform::engine::Document& document, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error)
{
    size_t index = 0;
    auto feed = [&](std::string&) { return index < document.pages.size() ? &document.pages[index++] : nullptr; };
    auto print = [&](const platform::engine::PrintJob& job) { return platform::engine::PrintDocument(document, job); };
    return PrintJobToFile(document.name, options, outputPath, print, feed, summary, error);
}

bool PrintToFile(platform::engine::DocumentReader& reader, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error, const platform::engine::PageProgress& progress)
{
    platform::engine::DocPage page;
    auto feed = [&](std::string& pageError) { return reader.NextPage(page, pageError) ? &page : nullptr; };
    auto print = [&](const platform::engine::PrintJob& job) {
        return platform::engine::PrintDocument(reader, job, progress);
    };
    return PrintJobToFile(reader.Name(), options, outputPath, print, feed, summary, error);
}

}  // namespace qelprint
