// Test support for QELMAR_C: a sandbox with the test printer installed, QELMAR_C loaded from the
// driver directory with its exports at hand, and (in UicoreInProcessTest) the library's internal
// operations compiled into the test, attached as the library's entry attaches them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "spool_fixture.h"
#include "uicore.h"
#include "win/kernel32.h"

namespace uicore_test {

constexpr LONG kDevModeBytes = static_cast<LONG>(kDevModeWithExtraSize);
constexpr DWORD CDM_CONVERT = 1;
constexpr DWORD CDM_DRIVER_DEFAULT = 4;

using ConvertDevModeProc = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);

inline DModeBlock& BlockOf(std::vector<BYTE>& bytes) { return *reinterpret_cast<DModeBlock*>(bytes.data()); }

class UicoreTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    template <typename Fn>
    Fn Export(const char* name)
    {
        Fn function = GetProcAddressAs<Fn>(library_, name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }
    // The driver default DEVMODE (9,216 bytes) as DrvConvertDevMode hands it out.
    std::vector<BYTE> DriverDefault();
    // Makes `devmode` the printer's stored DEVMODE.
    void StorePrinterDevMode(const std::vector<BYTE>& devmode);
    // A printer data value, empty when it cannot be read.
    std::vector<BYTE> PrinterData(const char16_t* name);

    HMODULE library_ = nullptr;
    std::u16string printerName_ = spool_test::kPrinter;
};

class UicoreInProcessTest : public UicoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the driver directory in the sandbox's C: drive under `name`, without the file
    // `omitted` (when given); the copy's folder.
    std::filesystem::path CopyDriverDirectory(const std::string& name, const std::string& omitted = "");
    // The same with the device-API stand-in beside the libraries, answering from `scenario` (the
    // text of its scenario file) and writing its calls to DeviceApiLog(), begun afresh, until the
    // test ends.
    std::filesystem::path CopyDriverWithDeviceApi(const std::string& name, const std::string& scenario);
    std::string DeviceApiLog() const;
    // Attaches the library's process part again with `folder` as the printer driver directory;
    // the test's end gives the driver directory back.
    void AttachFrom(const std::filesystem::path& folder);

private:
    std::string DeviceApiLogPath() const;
    bool remounted_ = false;
};

}  // namespace uicore_test
