// Printing a document on the sandbox printer: a spooler job, the engine harness driving QELMAR_G
// (which forwards to the rendering core QELMAR_X), and the job's bytes copied to the output file.
#include <filesystem>
#include <system_error>

#include "print_setup.h"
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

}  // namespace

bool PrintToFile(const platform::engine::Document& document, const JobOptions& options, const std::string& outputPath,
                 PrintSummary& summary, std::string& error)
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
    std::u16string documentName = wstr::FromUtf8(document.name);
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
    const platform::engine::PrintReport report = platform::engine::PrintDocument(document, job);
    EndSpoolerJob(printer, report.ok);
    if (!report.ok) {
        error = report.failedCall + ": " + report.error;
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

}  // namespace qelprint
