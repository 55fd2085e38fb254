// The shell of QELMAR_D loaded through the platform's loader: the 40 exports callers bind by name,
// the exports that only answer, the dialog hook, the printer-address query and the model that the
// attach builds from the description data beside the library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device_fixture.h"
#include "model.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace {

using device_testing::DeviceLibraryTest;

TEST_F(DeviceLibraryTest, EveryExportCallersBindIsThereByName)
{
    const char* const kExports[] = {
        "DrawPrinterView",
        "DrawLogoImage",
        "DrawLogoVersionTab",
        "MIB_IsAccessOK",
        "MIB_IsModelOK",
        "MIB_OptionRequest",
        "MIB_MrkSupRequest",
        "MIB_OverlayRequest",
        "MIB_FreeOverlayInfo",
        "MIB_ProfileRequest",
        "MIB_FreeProfileInfo",
        "GET_MrkSupItemList",
        "MIB_ModelCheckInfo",
        "MIB_OptionReqInfo",
        "MIB_MrkSupReqInfo",
        "MIB_OvlReqInfo",
        "MIB_CMProfReqInfo",
        "DDProc_DlgProc",
        "DDProc_FeatureNameItemTable",
        "DDProc_FeatureNameValuePtr",
        "SetChildInfo",
        "DDProc_GetPrinterIPAddress",
        "DDProc_GetPrinterInfo_MIB",
        "DDProc_IsEnableBdcLib",
        "DDProc_EntryPaperNameStatus",
        "DDProc_InfinitePaperStatus",
        "DDProc_GetPrinterStatus_USB",
        "DDProc_DeletePrinterStatus_USB",
        "DDProc_IsSupportModel_USB",
        "DDProc_OptionRequest_USB",
        "DDProc_InputTrayStatus_USB",
        "DDProc_DeviceCapabilities",
        "DDProc_CheckStopEntryPaper",
        "DDProc_CheckPPSSettingChangeCBTray",
        "DDProc_Chk_AvailablePunch",
        "DDProc_Chk_AvailableStaple",
        "DDProc_Chk_ChangeMessage_Staple",
        "DDProc_Chk_ChangeMessage_Punch",
        "DDProc_CheckStopPBCoverTray",
        "DDProc_lGetMaxCheckValue",
    };
    static_assert(std::size(kExports) == 40);
    for (const char* name : kExports) EXPECT_NE(GetProcAddress(device, name), nullptr) << name;
}

TEST_F(DeviceLibraryTest, ExportsWithoutTablesAnswerZeroAndTheHookPassesOtherDialogsThrough)
{
    for (const char* name : {"DDProc_FeatureNameItemTable", "DDProc_FeatureNameValuePtr", "SetChildInfo"})
        EXPECT_EQ(GetProcAddressAs<int (*)()>(device, name)(), 0) << name;

    auto hook = GetProcAddressAs<LRESULT (*)(int, HWND, UINT, WPARAM, LPARAM, int*)>(device, "DDProc_DlgProc");
    int handled = 0;
    EXPECT_EQ(hook(100, nullptr, WM_INITDIALOG, 0, 0, &handled), 0);
    EXPECT_EQ(handled, 0);
}

TEST_F(DeviceLibraryTest, TheModelCheckAsksNothingAndAnswersForAnyPointer)
{
    auto modelOk = GetProcAddressAs<BOOL (*)(const void*)>(device, "MIB_IsModelOK");
    int anything = 0;
    EXPECT_EQ(modelOk(&anything), 1);
    SetLastError(0);
    EXPECT_EQ(modelOk(nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    auto objectText = [&](const char* name) {
        return std::string(GetProcAddressAs<const char* (*)()>(device, name)());
    };
    EXPECT_EQ(objectText("MIB_MrkSupReqInfo"), ".1.3.6.1.2.1.43.11.1.1.8");
    EXPECT_EQ(objectText("MIB_OvlReqInfo"), ".1.3.6.1.4.1.52906.1.1.1.1.6.12.1.1.3.1");
    EXPECT_EQ(objectText("MIB_CMProfReqInfo"), ".1.3.6.1.4.1.52906.1.1.1.1.6.13.1.1.3.1");
}

TEST_F(DeviceLibraryTest, TheDeviceInformationRefusesAMissingAddress)
{
    auto info = GetProcAddressAs<BOOL (*)(LPCSTR, int*, int, void*, int, void*)>(device, "DDProc_GetPrinterInfo_MIB");
    int model = 7;
    SetLastError(0);
    EXPECT_EQ(info(nullptr, &model, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DeviceLibraryTest, TheManualAddressIsGivenInTheSystemCodePageOrItsSizeIsReported)
{
    auto address = GetProcAddressAs<BOOL (*)(LPCWSTR, const DevOption*, char*, DWORD, UINT*)>(
        device, "DDProc_GetPrinterIPAddress");
    struct Case {
        const char* what;
        const char16_t* manual;
        DWORD size;
        BOOL result;
        const char* text;
        UINT needed;
    } cases[] = {
        {"eight characters, room enough", u"10.0.0.7", 64, TRUE, "10.0.0.7", 0},
        {"eight characters, four bytes", u"10.0.0.7", 4, FALSE, "", 9},
        {"exactly the size with its end", u"10.0.0.7", 9, TRUE, "10.0.0.7", 0},
        {"empty: the port is not asked", u"", 64, FALSE, "", 0},
    };
    auto record = std::make_unique<DevOption>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(record.get(), 0, sizeof(DevOption));
        record->CustomAcquisition = 2;
        std::memcpy(record->IPAddress, c.manual, std::char_traits<char16_t>::length(c.manual) * 2);
        char out[64] = {};
        UINT needed = 0;
        EXPECT_EQ(address(u"No Such Printer", record.get(), out, c.size, &needed), c.result);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(needed, c.needed);
    }
    char out[8] = {};
    EXPECT_EQ(address(u"No Such Printer", nullptr, out, sizeof out, nullptr), FALSE);
}

TEST_F(DeviceLibraryTest, AttachBuildsTheModelFromTheDescriptionDataBesideIt)
{
    // The paper rules read the model's paper table: with the shipped data an A4 document fed to
    // the fit-to-paper output is stapled, a postcard is not.
    auto staple = GetProcAddressAs<int (*)(const PROPSHEETPAGEW*, int, int, int)>(device, "DDProc_Chk_AvailableStaple");
    ASSERT_NE(staple, nullptr);
    device_testing::RuleSheet sheet;
    ASSERT_TRUE(sheet.UsePaper("A4"));
    sheet.oem().nOutPaperSize = 358;
    EXPECT_EQ(staple(sheet.Context(), 1000, 0, 0), 1);
    ASSERT_TRUE(sheet.UsePaper("JpnPostcard"));
    EXPECT_EQ(staple(sheet.Context(), 1000, 0, 0), 0);
}

}  // namespace
