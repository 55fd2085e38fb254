// Test support for QELMAR_C: a sandbox with the test printer installed, QELMAR_C loaded from the
// driver directory with its exports at hand, and (in UicoreInProcessTest) the library's internal
// operations compiled into the test, attached as the library's entry attaches them.
#pragma once

#include <gtest/gtest.h>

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
};

}  // namespace uicore_test
