// Test fixture for the rendering core: a fresh sandbox with the built driver, a printer of one of
// the four models installed as the print command installs it, a spooler job to print into, and
// access to the RenderPdev behind the engine harness's PDEV handle.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pclxl_reader.h"
#include "print_setup.h"
#include "render_pdev.h"
#include "sandbox_fixture.h"
#include "win/engine_harness.h"
#include "win/platform_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

// The job file at `path` decoded; a file that cannot be read decodes with an error.
inline pclxl::Stream ReadJob(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return pclxl::Decode(pclxl::Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// How many operations of `stream` are the operator `name` ("BeginPage").
inline size_t CountOperations(const pclxl::Stream& stream, const std::string& name)
{
    size_t count = 0;
    for (const pclxl::Operation& op : stream.operations) count += op.Name() == name ? 1 : 0;
    return count;
}

// Pages of a document of the drawing format: its "page" statements.
inline int PagesOf(const char* path)
{
    std::ifstream in(path);
    int pages = 0;
    for (std::string line; std::getline(in, line);) pages += line.rfind("page ", 0) == 0 ? 1 : 0;
    return pages;
}

// Replaces every field `from` (a key field of `keyBytes` bytes, then its value) of a compiled data
// file by `to`; false when the file holds none.
inline bool PatchDataValue(const std::filesystem::path& file, const std::string& key, size_t keyBytes,
                           const std::string& from, const std::string& to)
{
    std::fstream data(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
    const std::string field = key + std::string(keyBytes - key.size(), '\0') + from + '\0';
    bool found = false;
    for (size_t at = bytes.find(field); at != std::string::npos; at = bytes.find(field, at + 1)) {
        found = true;
        data.seekp(static_cast<std::streamoff>(at + keyBytes));
        data.write(to.c_str(), static_cast<std::streamsize>(to.size() + 1));
    }
    return found;
}

// Copies the files a job loads from the build's driver folder into `host` (created), for a test
// that changes them without touching the build.
inline void CopyDriverFiles(const std::filesystem::path& host)
{
    std::filesystem::create_directories(host);
    for (const char* file :
         {"QELMAR_G.DLL", "QELMAR_X.DLL", "QELMAR_U.DLL", "QELMAR_F.DLL", "QELMAR_D.XPD", "QELMAR_M.XPD"})
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / file, host / file);
}

class RenderTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        std::string error;
        ASSERT_TRUE(qelprint::LoadModelData(error)) << error;
    }

    void TearDown() override
    {
        platform::SetWritePrinterFault({});
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
        SandboxTest::TearDown();
        // The model record keeps its table pointers at unaligned offsets, where the leak checker
        // does not find them: the data is freed after every test.
        qelprint::FreeModelData();
    }

    static qelprint::JobOptions Options(const std::string& model = "8840")
    {
        qelprint::JobOptions options;
        options.model = model;
        return options;
    }

    // Installs the model's printer (from the driver folder `directory`, the build's by default)
    // and opens it with a spooler job started.
    void Install(const qelprint::JobOptions& options, const std::string& directory = testing_support::DriverDirectory())
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, directory, error)) << error;
        printerName_ = qelprint::PrinterName(*qelprint::FindModel(options.model));
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer_, &defaults)) << GetLastError();
        std::u16string document = u"test";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
        ASSERT_NE(jobId_, 0u);
    }

    static std::vector<BYTE> DevMode(const qelprint::JobOptions& options)
    {
        std::vector<BYTE> devmode;
        std::string error;
        EXPECT_TRUE(qelprint::BuildDevMode(options, devmode, error)) << error;
        return devmode;
    }

    static std::u16string DriverPath() { return std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_G.DLL"; }

    // A print job of the installed printer through QELMAR_G with the DEVMODE of `options`.
    platform::engine::PrintJob Job(const qelprint::JobOptions& options) const
    {
        platform::engine::PrintJob job;
        job.driverPath = DriverPath();
        job.devmode = DevMode(options);
        job.deviceName = printerName_;
        job.printer = printer_;
        job.jobId = jobId_;
        return job;
    }

    // Loads QELMAR_G and enables a PDEV and its surface for `devmode` (null: none).
    bool Open(platform::engine::DriverSession& session, const std::vector<BYTE>* devmode)
    {
        return session.Load(DriverPath()) &&
               session.EnablePdev(devmode ? reinterpret_cast<const DEVMODEW*>(devmode->data()) : nullptr, printerName_,
                                  printer_) &&
               session.EnableSurface();
    }

    static RenderPdev* Pdev(const platform::engine::DriverSession& session)
    {
        return reinterpret_cast<RenderPdev*>(session.Pdev());
    }

    // The bytes the spooler holds for the job (after EndDocPrinter).
    std::vector<uint8_t> JobBytes()
    {
        EndDocPrinter(printer_);
        std::ifstream in(platform::JobOutputFile(jobId_), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The bytes the spooler has taken for the job so far (its job record's size), 0 without a job.
    size_t SpooledBytes() const
    {
        DWORD needed = 0;
        GetJobW(printer_, jobId_, 2, nullptr, 0, &needed);
        if (needed == 0) return 0;
        std::vector<BYTE> record(needed);
        if (!GetJobW(printer_, jobId_, 2, record.data(), needed, &needed)) return 0;
        JOB_INFO_2W info;
        std::memcpy(&info, record.data(), sizeof info);
        return info.Size;
    }

    // A document of `pages` empty letter pages.
    static platform::engine::Document EmptyPages(int pages)
    {
        platform::engine::Document document;
        document.name = "pages";
        for (int i = 0; i < pages; ++i) document.pages.push_back({0, 612, 792, {}});
        return document;
    }

    static std::vector<std::string> OperatorNames(const pclxl::Stream& stream)
    {
        std::vector<std::string> names;
        for (const pclxl::Operation& op : stream.operations) names.push_back(op.Name());
        return names;
    }

    std::u16string printerName_;
    HANDLE printer_ = nullptr;
    DWORD jobId_ = 0;
};
