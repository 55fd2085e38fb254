#include "uicore_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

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
    if (remounted_) platform::MountDirectory(platform::kPrinterDriverDirectory, testing_support::DriverDirectory());
    remounted_ = false;
    unsetenv("QELMAR_O_SCENARIO");
    unsetenv("QELMAR_O_LOG");
    UicoreTest::TearDown();
}

std::filesystem::path UicoreInProcessTest::CopyDriverDirectory(const std::string& name, const std::string& omitted)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(sandbox_) / "drive_c" / name;
    fs::create_directories(folder);
    for (const auto& file : fs::directory_iterator(testing_support::DriverDirectory()))
        if (file.is_regular_file() && file.path().filename() != omitted)
            fs::copy_file(file.path(), folder / file.path().filename());
    return folder;
}

std::filesystem::path UicoreInProcessTest::CopyDriverWithDeviceApi(const std::string& name, const std::string& scenario)
{
    namespace fs = std::filesystem;
    const fs::path folder = CopyDriverDirectory(name);
    fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL", folder / "QELMAR_O.DLL",
                  fs::copy_options::overwrite_existing);
    const std::string file = (fs::path(sandbox_) / "scenario.txt").string();
    std::ofstream(file) << scenario;
    setenv("QELMAR_O_SCENARIO", file.c_str(), 1);
    std::filesystem::remove(DeviceApiLogPath());
    setenv("QELMAR_O_LOG", DeviceApiLogPath().c_str(), 1);
    return folder;
}

std::string UicoreInProcessTest::DeviceApiLogPath() const
{
    return (std::filesystem::path(sandbox_) / "device_api.log").string();
}

std::string UicoreInProcessTest::DeviceApiLog() const
{
    std::ifstream in(DeviceApiLogPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void UicoreInProcessTest::AttachFrom(const std::filesystem::path& folder)
{
    Udc_ProcessDetach();
    remounted_ = true;
    EXPECT_TRUE(platform::MountDirectory(platform::kPrinterDriverDirectory, folder.string())) << folder;
    Udc_ProcessAttach(library_);
}

}  // namespace uicore_test
