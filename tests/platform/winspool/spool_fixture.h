// A sandbox with one installed printer, and helpers to build DEVMODEs and read Get* records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sandbox_fixture.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace spool_test {

// Gives each spooler test a sandbox with one fully described printer, and takes care of the
// handles it opens. SetUp installs the printer after the base fixture has made the sandbox; Open
// records handles in opened_, and TearDown closes them before the base fixture takes the sandbox
// down. MakeDevMode and Fetch stand apart from the fixture and deal with raw byte buffers.
constexpr char16_t kPrinter[] = u"Office Printer";
constexpr char16_t kDriver[] = u"Test PCL XL Driver";

// A DEVMODE of the public size with `extra` private bytes 0, 1, 2, ... after it.
inline std::vector<BYTE> MakeDevMode(WORD extra, SHORT copies)
{
    // The private bytes directly follow the public structure, and dmSize plus dmDriverExtra give
    // the total. With extra = 40 they hold 0 to 39; past 255 the values start again at 0.
    std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra);
    DEVMODEW devMode{};
    devMode.dmSpecVersion = DM_SPECVERSION;
    devMode.dmSize = sizeof(DEVMODEW);
    devMode.dmDriverExtra = extra;
    devMode.dmFields = DM_COPIES;
    devMode.dmCopies = copies;
    std::memcpy(bytes.data(), &devMode, sizeof(devMode));
    for (WORD i = 0; i < extra; ++i) bytes[sizeof(DEVMODEW) + i] = static_cast<BYTE>(i);
    return bytes;
}

class SpoolerTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        InstallTestPrinter();
    }
    void InstallTestPrinter()
    {
        platform::PrinterInstall install;
        install.name = kPrinter;
        install.port = u"IP_192.0.2.10";
        install.driverName = kDriver;
        install.driverHostDirectory = testing_support::DriverDirectory();
        install.driverFile = u"QELMAR_G.DLL";
        install.dataFile = u"QELMAR_D.XPD";
        install.configFile = u"QELMAR_C.DLL";
        install.helpFile = u"QELMAR__.CHM";
        install.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL"};
        install.devMode = MakeDevMode(40, 1);
        DWORD error = 0;
        ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
    }
    void TearDown() override
    {
        for (HANDLE h : opened_) ClosePrinter(h);
        // The fault is held by the platform, not the fixture, so it would carry over into the next
        // test.
        platform::SetWritePrinterFault({});
        SandboxTest::TearDown();
    }
    HANDLE Open(DWORD access = PRINTER_ALL_ACCESS, const char16_t* name = kPrinter)
    {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        std::u16string text = name;
        HANDLE handle = nullptr;
        EXPECT_TRUE(OpenPrinterW(text.data(), &handle, &defaults)) << GetLastError();
        if (handle) opened_.push_back(handle);
        return handle;
    }
    // Sets the same root again, which closes the state database, so what follows has to come from
    // stored state.
    void Reload() { platform::SetSandboxRoot(sandbox_); }
    std::vector<HANDLE> opened_;
};

// Calls a Get* function twice, as callers do: once for the size, then with a buffer of it.
template <typename Get>
std::vector<BYTE> Fetch(Get get)
{
    // The sizing call has to fail and report a size. The records point to strings inside the same
    // buffer, so the caller must keep the returned vector while reading them; returning it does
    // not move its storage.
    DWORD needed = 0;
    EXPECT_FALSE(get(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(get(buffer.data(), needed, &needed)) << GetLastError();
    return buffer;
}

}  // namespace spool_test
