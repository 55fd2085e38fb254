// Printer events and the spooler's fixed questions: the answers per event, the set-up of a newly
// installed printer with its "InitializeData" flag, and the NT 4.0 user-mode marker.
#include <cstring>

#include "uicore_fixture.h"
#include "win/platform_control.h"

namespace {

using uicore_test::UicoreInProcessTest;
using uicore_test::UicoreTest;

using PrinterEventProc = BOOL (*)(LPWSTR, int, DWORD, LPARAM);

TEST_F(UicoreTest, PrinterEventAnswers)
{
    auto event = Export<PrinterEventProc>("DrvPrinterEvent");
    ASSERT_NE(event, nullptr);
    struct Case {
        int event;
        BOOL answer;
        DWORD error;  // last error after the call; 1234 stands for "left alone"
    } cases[] = {
        {0, FALSE, ERROR_INVALID_PARAMETER},
        {1, TRUE, 1234},
        {2, TRUE, 1234},
        {4, FALSE, 1234},  // the printer's deletion: nothing to do, no error code
        {5, TRUE, 1234},
        {6, TRUE, 1234},
        {7, FALSE, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        SetLastError(1234);
        EXPECT_EQ(event(printerName_.data(), c.event, 0, 0), c.answer);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_TRUE(PrinterData(u"InitializeData").empty());  // none of these sets the printer up
}

TEST_F(UicoreTest, InitializeEventSetsThePrinterUp)
{
    auto event = Export<PrinterEventProc>("DrvPrinterEvent");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event(printerName_.data(), 3, 0, 0));
    EXPECT_EQ(PrinterData(u"InitializeData"), (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(PrinterData(u"Private DevMode04").size(), 760u);
    EXPECT_TRUE(PrinterData(u"SPLUserModePrinterDriver").empty());
}

TEST_F(UicoreTest, SetUpOnNt4MarksTheUserModeDriver)
{
    platform::SystemVersion nt4;
    nt4.major = 4;
    platform::SetSystemVersion(nt4);
    auto initialize = Export<int (*)(LPWSTR)>("_UduPrinterEventInitialize");
    ASSERT_NE(initialize, nullptr);
    EXPECT_EQ(initialize(printerName_.data()), 1);
    std::vector<BYTE> expected(16);
    std::memcpy(expected.data(), u"QELMAR_Y", 16);
    EXPECT_EQ(PrinterData(u"SPLUserModePrinterDriver"), expected);

    std::u16string unknown = u"No Such Printer";
    EXPECT_EQ(initialize(unknown.data()), 1);
}

TEST_F(UicoreInProcessTest, InitializedFlagIsCreatedAsZeroThenSet)
{
    EXPECT_FALSE(Udc_IsPrinterInitialized(printerName_.c_str()));
    EXPECT_EQ(PrinterData(u"InitializeData"), (std::vector<BYTE>{0, 0, 0, 0}));
    EXPECT_FALSE(Udc_IsPrinterInitialized(printerName_.c_str()));
    ASSERT_TRUE(Udc_SetPrinterInitialized(printerName_.c_str()));
    EXPECT_TRUE(Udc_IsPrinterInitialized(printerName_.c_str()));
    // A printer that cannot be opened counts as set up, so it is not set up again and again.
    EXPECT_TRUE(Udc_IsPrinterInitialized(u"No Such Printer"));
    EXPECT_FALSE(Udc_SetPrinterInitialized(u"No Such Printer"));
}

TEST_F(UicoreTest, FixedAnswersOfTheSpoolerQuestions)
{
    auto upgrade = Export<BOOL (*)(DWORD, LPBYTE)>("DrvUpgradePrinter");
    auto queryPrint = Export<BOOL (*)(HANDLE, DEVMODEW*, DWORD*)>("DevQueryPrint");
    auto queryPrintEx = Export<BOOL (*)(void*)>("DevQueryPrintEx");
    auto colorProfile = Export<BOOL (*)(HANDLE, DEVMODEW*, ULONG, void*, ULONG*, ULONG*)>("DrvQueryColorProfile");
    ASSERT_TRUE(upgrade && queryPrint && queryPrintEx && colorProfile);
    BYTE info[16] = {};
    EXPECT_TRUE(upgrade(1, info));
    SetLastError(0);
    EXPECT_FALSE(upgrade(2, info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(upgrade(1, nullptr));
    DWORD resource = 55;
    EXPECT_TRUE(queryPrint(nullptr, nullptr, &resource));
    EXPECT_EQ(resource, 0u);
    EXPECT_TRUE(queryPrint(nullptr, nullptr, nullptr));
    EXPECT_TRUE(queryPrintEx(nullptr));
    EXPECT_FALSE(colorProfile(nullptr, nullptr, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

}  // namespace
