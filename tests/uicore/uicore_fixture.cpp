#include "uicore_fixture.h"

#include <cstring>

#include "win/platform_control.h"

namespace uicore_test {

void UicoreTest::SetUp()
{
    SpoolerTest::SetUp();
    std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_C.DLL";
    library_ = LoadLibraryW(path.c_str());
    ASSERT_NE(library_, nullptr) << GetLastError();
}

void UicoreTest::TearDown()
{
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
    SpoolerTest::TearDown();
}

std::vector<BYTE> UicoreTest::DriverDefault()
{
    std::vector<BYTE> out(kDevModeBytes);
    LONG size = kDevModeBytes;
    auto convert = Export<ConvertDevModeProc>("DrvConvertDevMode");
    if (!convert) return {};
    EXPECT_TRUE(
        convert(printerName_.data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_DRIVER_DEFAULT))
        << GetLastError();
    return out;
}

void UicoreTest::StorePrinterDevMode(const std::vector<BYTE>& devmode)
{
    std::vector<BYTE> copy = devmode;
    PRINTER_INFO_8W info{reinterpret_cast<DEVMODEW*>(copy.data())};
    ASSERT_TRUE(SetPrinterW(Open(), 8, reinterpret_cast<LPBYTE>(&info), 0)) << GetLastError();
}

std::vector<BYTE> UicoreTest::PrinterData(const char16_t* name)
{
    std::u16string text = name;
    HANDLE printer = Open();
    DWORD type = 0;
    DWORD needed = 0;
    GetPrinterDataW(printer, text.data(), &type, nullptr, 0, &needed);
    std::vector<BYTE> data(needed);
    if (needed == 0 || GetPrinterDataW(printer, text.data(), &type, data.data(), needed, &needed) != ERROR_SUCCESS)
        return {};
    return data;
}

void UicoreInProcessTest::SetUp()
{
    UicoreTest::SetUp();
    Udc_ProcessAttach(library_);
}

void UicoreInProcessTest::TearDown()
{
    Udc_ProcessDetach();
    UicoreTest::TearDown();
}

}  // namespace uicore_test
