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
        {"URL: only its host", u"http://bob:s3cretPW2@10.0.0.7:631/ipp", 64, TRUE, "10.0.0.7", 0},
        {"URL, four bytes: the size of its host", u"https://bob:s3cretPW2@10.0.0.7/", 4, FALSE, "", 9},
        {"URL without a host", u"http://bob@:631/", 64, FALSE, "", 0},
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

TEST_F(DeviceLibraryTest, TheFirstExportCallBuildsTheModelFromTheDescriptionDataBesideIt)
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

// The staple and punch rules name the output papers "OutA3", "OutA4"... and the A4 tab paper
// "A4Tab": with the shipped data they fire on the papers they name.
TEST_F(DeviceLibraryTest, FinishingRulesFireOnTheShippedOutputAndTabPapers)
{
    using Check = int (*)(const PROPSHEETPAGEW*, int, int, int);
    auto staple = GetProcAddressAs<Check>(device, "DDProc_Chk_AvailableStaple");
    auto punch = GetProcAddressAs<int (*)(const PROPSHEETPAGEW*, int, int, int, int, const DeviceOptionEntry*)>(
        device, "DDProc_Chk_AvailablePunch");
    auto punchMessage = GetProcAddressAs<Check>(device, "DDProc_Chk_ChangeMessage_Punch");
    ASSERT_NE(staple, nullptr);
    ASSERT_NE(punch, nullptr);
    ASSERT_NE(punchMessage, nullptr);
    constexpr int kOutputSizeBox = 1040;
    struct Layout {
        BYTE orientation, nup, count, binding, layout;
    };
    const auto place = [](device_testing::RuleSheet& sheet, Layout l) {
        sheet.oem().nOrientation = l.orientation;
        sheet.oem().bNup = l.nup;
        sheet.oem().nNup = l.count;
        sheet.oem().nBinding = l.binding;
        sheet.oem().bLayout = l.layout;
    };

    // Changing the output paper to A5 under an automatic binding with a layout and staple mode
    // 4: from a large output paper the staple is refused, from a small one it stays.
    const struct {
        const char* previousOutput;
        int answer;
    } outputs[] = {{"OutA3", 0}, {"OutSRA3", 0}, {"Out11x17inch", 0}, {"Out8K", 0}, {"OutA4", 1}, {"OutA5", 1}};
    const int a5 = device_testing::ShippedPaperId("OutA5", true);
    ASSERT_NE(a5, 0);
    for (const auto& c : outputs) {
        SCOPED_TRACE(c.previousOutput);
        const int previous = device_testing::ShippedPaperId(c.previousOutput, true);
        ASSERT_NE(previous, 0);
        device_testing::RuleSheet sheet;
        ASSERT_TRUE(sheet.UsePaper("A4"));
        sheet.oem().nOutPaperSize = static_cast<SHORT>(a5);
        sheet.oem().bStaple = 1;
        sheet.oem().nStapleMode = 4;
        place(sheet, {1, 0, 1, 14, 1});
        EXPECT_EQ(staple(sheet.Context(), kOutputSizeBox, 0, previous), c.answer);
    }

    // Punching onto an output paper of the A and B sizes the punch unit serves changes the punch
    // (its change message applies); onto SRA4 it does not.
    const struct {
        const char* output;
        int answer;
    } punched[] = {{"OutA4", 1}, {"Out16K", 1}, {"Out8half11", 1}, {"OutB5_JIS", 1}, {"OutSRA4", 0}};
    const int a4Output = device_testing::ShippedPaperId("OutA4", true);
    for (const auto& c : punched) {
        SCOPED_TRACE(c.output);
        const int output = device_testing::ShippedPaperId(c.output, true);
        ASSERT_NE(output, 0);
        device_testing::RuleSheet sheet;
        ASSERT_TRUE(sheet.UsePaper("A4"));
        sheet.oem().nOutPaperSize = static_cast<SHORT>(output);
        place(sheet, {1, 0, 1, 15, 0});
        EXPECT_EQ(punchMessage(sheet.Context(), kOutputSizeBox, sheet.oem().nPaperSize, a4Output), c.answer);
    }

    // The A4 tab paper is neither stapled nor punched with the binding on the right; A4 is both.
    const struct {
        const char* paper;
        int answer;
    } tabs[] = {{"A4Tab", 0}, {"8half11TAB", 0}, {"A4", 1}};
    for (const auto& c : tabs) {
        SCOPED_TRACE(c.paper);
        device_testing::RuleSheet sheet;
        ASSERT_TRUE(sheet.UsePaper(c.paper));
        sheet.oem().nOutPaperSize = 357;
        sheet.oem().bStaple = 1;
        sheet.oem().nStapleMode = 1;
        place(sheet, {1, 0, 1, 16, 0});
        EXPECT_EQ(staple(sheet.Context(), 1000, 0, 0), c.answer);
        EXPECT_EQ(punch(sheet.Context(), 0, 0, 0, 1000, nullptr), c.answer);
    }
}

}  // namespace
