// QELMAR_D's binding of QELMAR_B and the device information it turns into option and tray
// keywords, with a scripted stand-in for QELMAR_B installed beside a copy of QELMAR_D.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bdc_binding.h"
#include "bdc_stand_in.h"
#include "device_fixture.h"
#include "sandbox_fixture.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace {

namespace fs = std::filesystem;

// Selects which QELMAR_B.DLL Install puts beside QELMAR_D: none, one with the full set of
// functions, or one that lacks the custom paper function.
enum class Bdc { None, Full, WithoutCustomPaper };

class BdcTest : public testing_support::SandboxTest {
protected:
    // Installs QELMAR_D with its data and the stand-in `bdc` in a folder of its own and loads both.
    void Install(Bdc bdc, const char* folder = "drv")
    {
        // The sandbox's drive_c directory is what the loaded code sees as C:\, so the files are
        // copied by host path and loaded by the matching Windows path.
        const fs::path target = fs::path(sandbox_) / "drive_c" / folder;
        fs::create_directories(target);
        const fs::path source = testing_support::DriverDirectory();
        for (const char* name : {"QELMAR_D.DLL", "QELMAR_D.XPD"}) fs::copy_file(source / name, target / name);
        const std::string windowsFolder = std::string("C:\\") + folder + "\\";
        if (bdc != Bdc::None) {
            const char* kind = bdc == Bdc::Full ? "bdc_full" : "bdc_without_custom_paper";
            fs::copy_file(fs::path(QELMAR_BDC_STAND_IN_DIR) / kind / "QELMAR_B.DLL", target / "QELMAR_B.DLL");
            // All files are in place before anything is loaded. Loading a path that is already
            // loaded yields the same module, so the script set through this handle reaches the
            // very copy that QELMAR_D binds to.
            standIn = Load(windowsFolder + "QELMAR_B.DLL");
            // An ASSERT in a helper leaves only the helper; the test body goes on after a failed
            // Install.
            ASSERT_NE(standIn, nullptr);
        }
        device = Load(windowsFolder + "QELMAR_D.DLL");
        ASSERT_NE(device, nullptr);
    }
    // Widens the path character by character, which is right for ASCII paths only. A successful
    // load is recorded so that TearDown can release it; a failed one returns null and leaves
    // nothing to free.
    HMODULE Load(const std::string& path)
    {
        const std::u16string wide(path.begin(), path.end());
        HMODULE module = LoadLibraryW(wide.c_str());
        if (module) loaded.push_back(module);
        return module;
    }
    void TearDown() override
    {
        // Released in reverse order of loading, so QELMAR_D goes before the QELMAR_B it is bound
        // to, and both go before the base fixture is torn down.
        for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) FreeLibrary(*it);
        SandboxTest::TearDown();
    }
    void Script(const BdcStandInScript& script)
    {
        GetProcAddressAs<void (*)(const BdcStandInScript*)>(standIn, "StandIn_Script")(&script);
    }
    std::string CallLog() { return GetProcAddressAs<const char* (*)()>(standIn, "StandIn_CallLog")(); }
    BOOL Enabled() { return GetProcAddressAs<BOOL (*)()>(device, "DDProc_IsEnableBdcLib")(); }
    // GetProcAddress checks no types, so the pointer type spelled out here has to match the
    // exported function exactly; a change to its parameters must be repeated by hand.
    BOOL Info(const char* address, int* model, int optionCount, OptionRequestItem* options, int trayCount,
              TrayMediaStatus* trays)
    {
        using Call = BOOL (*)(LPCSTR, int*, int, OptionRequestItem*, int, TrayMediaStatus*);
        return GetProcAddressAs<Call>(device, "DDProc_GetPrinterInfo_MIB")(address, model, optionCount, options,
                                                                           trayCount, trays);
    }
    // Gives a script for a device that answers with the same model name twice; differing names
    // count as unsupported. Everything else is zero, so lists are empty and the name query
    // succeeds. The value 0x1234 is recognisable when it is looked up later in the descriptor.
    static BdcStandInScript Device(const char* model)
    {
        BdcStandInScript s{};
        std::strcpy(s.model1, model);
        std::strcpy(s.model2, model);
        s.commValue = 0x1234;
        return s;
    }
    HMODULE standIn = nullptr;
    HMODULE device = nullptr;
    // Modules in load order, one entry for each successful Load and therefore one FreeLibrary
    // each.
    std::vector<HMODULE> loaded;
};

TEST_F(BdcTest, TheLibraryCountsOnlyWithAllItsFunctionsBesideQelmarD)
{
    Install(Bdc::Full);
    EXPECT_EQ(Enabled(), TRUE);
}

TEST_F(BdcTest, ALibraryWithoutOneFunctionIsNotUsed)
{
    Install(Bdc::WithoutCustomPaper);
    // Discards what was written while the libraries were loaded, so the function name found below
    // must have been reported by the Enabled call.
    platform::TakeDebugOutput();
    EXPECT_EQ(Enabled(), FALSE);
    const std::vector<std::u16string> debug = platform::TakeDebugOutput();
    EXPECT_NE(std::find(debug.begin(), debug.end(), u"BdcGetDevEntryCustomPaperTH"), debug.end());
    // A non-zero start value shows that the model is reset to 0 even when the call fails.
    int model = 5;
    EXPECT_EQ(Info("192.0.2.7", &model, 0, nullptr, 0, nullptr), FALSE);
    EXPECT_EQ(model, 0);
}

TEST_F(BdcTest, ALibraryPlantedElsewhereIsNeverLoaded)
{
    // A complete QELMAR_B in the folder of the system and in another folder: QELMAR_D's own
    // folder has none, so the library is not usable.
    for (const char* folder : {"Windows/System32", "planted"}) {
        // The system folder is on the standard DLL search path, so loading QELMAR_B by its bare
        // name would find this copy and make the expectations below fail.
        const fs::path target = fs::path(sandbox_) / "drive_c" / folder;
        fs::create_directories(target);
        fs::copy_file(fs::path(QELMAR_BDC_STAND_IN_DIR) / "bdc_full" / "QELMAR_B.DLL", target / "QELMAR_B.DLL");
    }
    Install(Bdc::None);
    EXPECT_EQ(Enabled(), FALSE);
    int model = 5;
    EXPECT_EQ(Info("192.0.2.7", &model, 0, nullptr, 0, nullptr), FALSE);
}

TEST_F(BdcTest, ASupportedDeviceFillsOptionsAndTraysInTheCallOrder)
{
    Install(Bdc::Full);
    BdcStandInScript s = Device("VARDEN TESSORA norvik 8471P");
    s.versionResult = 0;
    // The lower-case "ze-941" must still count: together with ZE-942 it gives OpInTrayUnit3,
    // whereas ZE-942 alone gives OpInTrayUnit2 in the keyword test further down. The two HJ-472
    // entries together give OpStacker3.
    s.options[0] = {1, 3, "ze-941"};
    s.options[1] = {2, 3, "ZE-942"};
    s.options[2] = {4, 5, "TW-817"};
    s.options[3] = {5, 5, "HJ-472"};
    s.options[4] = {8, 5, "HJ-472"};
    s.optionCount = 5;
    s.finisherCount = 1;
    // The punch unit alone does not settle the keyword. TW-817 with finisher 0x24 gives
    // OpPunchKit1, with 0x40 OpPunchKit2, and without a finisher DisOpPunchKit.
    s.finisherCapabilities[0] = 0x24;
    s.trays[0] = {3, 260, 0, 7, 3, 34, 4, 1, u"Tray 3", "Heavy gloss"};
    s.trays[1] = {1, 999, 1, 2, 2, 0, 1, 0, u"Tray 1", ""};
    s.trayCount = 2;
    Script(s);

    // Covers three outcomes: a fitted unit gives its keyword, a known option without its unit
    // gives a "Dis" keyword, and an unknown option gives an empty string. The lower-case
    // "opintrayunit" shows that feature names match regardless of case. Note that the saddle kit's
    // keyword is DisSaddleKit, without "Op".
    const struct {
        const char* feature;
        const char* value;
    } options[] = {{"OpMachine", "OpMachine2"}, {"opintrayunit", "OpInTrayUnit3"},     {"OpPunchKit", "OpPunchKit1"},
                   {"OpStacker", "OpStacker3"}, {"OpStaplerUnit", "DisOpStaplerUnit"}, {"OpSaddleKit", "DisSaddleKit"},
                   {"OpNoSuchOption", ""}};
    OptionRequestItem items[std::size(options)] = {};
    for (size_t i = 0; i < std::size(options); ++i) {
        std::strcpy(items[i].feature, options[i].feature);
        // Filled with 'x' and no terminator, so each value, even the empty one for the unknown
        // option, has to be written and terminated by the call.
        std::memset(items[i].value, 'x', sizeof items[i].value);
    }
    TrayMediaStatus trays[3] = {};
    std::strcpy(trays[0].trayKey, "InTray3");
    std::strcpy(trays[1].trayKey, "InTray1");
    // No scripted tray has this number. Its fields are expected to hold the "Unknown" keywords,
    // unlike tray 1, which exists but has the unlisted size code 999 and keeps an empty paper
    // size.
    std::strcpy(trays[2].trayKey, "InTray9");
    int model = 0;
    ASSERT_EQ(Info("192.0.2.7", &model, static_cast<int>(std::size(items)), items, 3, trays), TRUE);
    EXPECT_EQ(model, 1);
    for (size_t i = 0; i < std::size(options); ++i)
        EXPECT_STREQ(items[i].value, options[i].value) << options[i].feature;

    const char* expected3[] = {"A4", "MediaTypeList_Landscape", "Pink", "Weight92_130", "Pink", "Punch_ON"};
    const char* fields3[] = {trays[0].paperSize, trays[0].orientation, trays[0].mediaType,
                             trays[0].weight,    trays[0].colour,      trays[0].punch};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(fields3[i], expected3[i]) << i;
    EXPECT_EQ(trays[0].trayValue, 7);
    EXPECT_EQ(std::u16string(trays[0].trayName), u"Tray 3");
    EXPECT_STREQ(trays[0].entryPaperName, "Heavy gloss");
    EXPECT_STREQ(trays[1].paperSize, "") << "a size code in no table leaves the field empty";
    EXPECT_STREQ(trays[1].mediaType, "Plain");
    EXPECT_STREQ(trays[1].weight, "Weight62_71");
    const char* unknown[] = {"MediaTypeList_Size_Unknown",  "MediaTypeList_Orient_Unknown",
                             "MediaTypeList_Type_Unknown",  "MediaTypeList_Weight_Unknown",
                             "MediaTypeList_Color_Unknown", "MediaTypeList_Hole_Unknown"};
    const char* fields9[] = {trays[2].paperSize, trays[2].orientation, trays[2].mediaType,
                             trays[2].weight,    trays[2].colour,      trays[2].punch};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(fields9[i], unknown[i]) << i;

    // The option, input tray and finisher lists are each queried twice, the first answer giving
    // the count for the second. The log is compared as one string, so an added, dropped or
    // reordered query fails here.
    EXPECT_EQ(CallLog(),
              "BdcGetLibVersion BdcGetDevCommInfo BdcGetDevNameEx BdcGetDevFirmwareVersion BdcGetDevMemoryCapacity "
              "BdcGetDevOptionInfo BdcGetDevOptionInfo BdcGetDevInputTrayInfoEx BdcGetDevInputTrayInfoEx "
              "BdcGetDevOutputTrayInfo BdcGetDevMediaPathInfo BdcGetDevFinisherInfo BdcGetDevFinisherInfo ");
    // The descriptor is checked as raw bytes because its layout is the interface between the two
    // libraries: two 32-bit integers at 0 and 4, the address at 8, the scripted 0x1234 at 72 and a
    // string at 396. Moving a field breaks these offsets.
    const unsigned char* d = GetProcAddressAs<const unsigned char* (*)()>(standIn, "StandIn_LastDescriptor")();
    int32_t head[2], comm;
    std::memcpy(head, d, sizeof head);
    std::memcpy(&comm, d + 72, sizeof comm);
    EXPECT_EQ(head[0], 1);
    EXPECT_EQ(head[1], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 8), "192.0.2.7");
    EXPECT_EQ(comm, 0x1234);
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 396), "tamrok");
}

// Tab papers in a tray are reported by the tray table's keywords: size code 16644 as "A4TAB",
// 17935 as "8half11TAB".
TEST_F(BdcTest, TabPapersInTraysAreReportedByTheirKeywords)
{
    Install(Bdc::Full);
    BdcStandInScript s = Device("VARDEN TESSORA norvik 8840");
    s.trays[0] = {1, 16644, 1, 2, 2, 0, 1, 0, u"Tray 1", ""};
    s.trays[1] = {2, 17935, 1, 2, 2, 0, 1, 0, u"Tray 2", ""};
    s.trayCount = 2;
    Script(s);
    TrayMediaStatus trays[2] = {};
    std::strcpy(trays[0].trayKey, "InTray1");
    std::strcpy(trays[1].trayKey, "InTray2");
    int model = 0;
    ASSERT_EQ(Info("192.0.2.7", &model, 0, nullptr, 2, trays), TRUE);
    EXPECT_STREQ(trays[0].paperSize, "A4TAB");
    EXPECT_STREQ(trays[1].paperSize, "8half11TAB");
}

// Each case changes only what its keyword depends on. The trailing P of the model decides between
// OpMachine1 and OpMachine1NoBinder, and a unit counts only with the right class: XN-264 with
// class 4 leaves the stapler disabled, with class 5 it gives OpStaplerUnit1.
TEST_F(BdcTest, ModelsAndOptionUnitsDecideTheKeywords)
{
    Install(Bdc::Full);
    const struct {
        const char* what;
        const char* model;
        std::vector<BdcStandInOption> options;
        std::vector<int32_t> finishers;
        const char* feature;
        const char* value;
    } cases[] = {
        {"8840P engine", "VARDEN TESSORA norvik 8840P", {}, {}, "OpMachine", "OpMachine1"},
        {"8840 engine", "VARDEN TESSORA norvik 8840", {}, {}, "OpMachine", "OpMachine1NoBinder"},
        {"8471P engine", "VARDEN TESSORA norvik 8471P", {}, {}, "OpMachine", "OpMachine2"},
        {"8471 engine", "VARDEN TESSORA norvik 8471", {}, {}, "OpMachine", "OpMachine2NoBinder"},
        {"two input units of the second kind",
         "VARDEN TESSORA norvik 8840",
         {{2, 3, "ZE-942"}, {3, 3, "ZE-942"}},
         {},
         "OpInTrayUnit",
         "OpInTrayUnit4"},
        {"one input unit of the second kind",
         "VARDEN TESSORA norvik 8840",
         {{2, 3, "ZE-942"}},
         {},
         "OpInTrayUnit",
         "OpInTrayUnit2"},
        {"no input unit", "VARDEN TESSORA norvik 8840", {}, {}, "OpInTrayUnit", "DisOpInTrayUnit"},
        {"punch unit, finisher 0x40",
         "VARDEN TESSORA norvik 8840",
         {{4, 5, "TW-817"}},
         {0x40},
         "OpPunchKit",
         "OpPunchKit2"},
        {"punch unit, no finisher",
         "VARDEN TESSORA norvik 8840",
         {{4, 5, "TW-817"}},
         {},
         "OpPunchKit",
         "DisOpPunchKit"},
        {"unit of the wrong class",
         "VARDEN TESSORA norvik 8840",
         {{7, 4, "XN-264"}},
         {},
         "OpStaplerUnit",
         "DisOpStaplerUnit"},
        {"stapler", "VARDEN TESSORA norvik 8840", {{7, 5, "XN-264"}}, {}, "OpStaplerUnit", "OpStaplerUnit1"},
        {"stream punch", "VARDEN TESSORA norvik 8840", {{10, 5, "RB-339"}}, {}, "OpStreamPunch", "OpStreamPunch1"},
    };
    // One loaded pair of libraries serves all cases, so a fresh script and a fresh item keep one
    // case from leaking into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BdcStandInScript s = Device(c.model);
        s.optionCount = static_cast<int>(c.options.size());
        // The copies are unchecked, so a case's lists must fit the arrays of the script.
        std::copy(c.options.begin(), c.options.end(), s.options);
        s.finisherCount = static_cast<int>(c.finishers.size());
        std::copy(c.finishers.begin(), c.finishers.end(), s.finisherCapabilities);
        Script(s);
        OptionRequestItem item{};
        std::strcpy(item.feature, c.feature);
        int model = 0;
        ASSERT_EQ(Info("192.0.2.7", &model, 1, &item, 0, nullptr), TRUE);
        EXPECT_STREQ(item.value, c.value);
    }
}

// TRUE means that the device answered, not that it is supported: an unknown model gives TRUE with
// model 0, while a failed name query gives FALSE. Callers therefore have to look at the model too.
TEST_F(BdcTest, AnUnsupportedOrSilentDeviceFillsNothing)
{
    Install(Bdc::Full);
    const struct {
        const char* what;
        const char* model1;
        const char* model2;
        int nameResult;
        BOOL result;
    } cases[] = {
        {"another model", "VARDEN TESSORA orvanta 6620", "VARDEN TESSORA orvanta 6620", 0, TRUE},
        {"the second name differs", "VARDEN TESSORA norvik 8840", "VARDEN TESSORA norvik 9000", 0, TRUE},
        {"the name query fails", "VARDEN TESSORA norvik 8840", "VARDEN TESSORA norvik 8840", 1, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BdcStandInScript s{};
        std::strcpy(s.model1, c.model1);
        std::strcpy(s.model2, c.model2);
        s.nameResult = c.nameResult;
        Script(s);
        OptionRequestItem item{};
        std::strcpy(item.feature, "OpMachine");
        std::strcpy(item.value, "untouched");
        int model = 7;
        EXPECT_EQ(Info("192.0.2.7", &model, 1, &item, 0, nullptr), c.result);
        EXPECT_EQ(model, 0);
        EXPECT_STREQ(item.value, "untouched");
        EXPECT_EQ(CallLog(), "BdcGetLibVersion BdcGetDevCommInfo BdcGetDevNameEx ");
    }
    int model = 7;
    // Cleared first, so the error code read afterwards can only come from this call. The model is
    // reset even though the address is refused.
    SetLastError(0);
    EXPECT_EQ(Info(nullptr, &model, 0, nullptr, 0, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(model, 0);
}

TEST_F(BdcTest, AnOverlongListIsCutToItsCap)
{
    Install(Bdc::Full);
    BdcStandInScript s = Device("VARDEN TESSORA norvik 8840");
    s.options[0] = {7, 5, "XN-264"};
    s.optionCount = 1;
    s.claimedOptions = 1 << 30;
    Script(s);
    OptionRequestItem item{};
    std::strcpy(item.feature, "OpStaplerUnit");
    int model = 0;
    ASSERT_EQ(Info("192.0.2.7", &model, 1, &item, 0, nullptr), TRUE);
    EXPECT_EQ(GetProcAddressAs<int (*)()>(standIn, "StandIn_SecondOptionCount")(), kBdcMaxRecords);
    EXPECT_STREQ(item.value, "OpStaplerUnit1");
}

TEST_F(BdcTest, RegisteredPapersAreListedOnceByName)
{
    Install(Bdc::Full);
    BdcStandInScript s{};
    // The name "A" occurs twice with different ids and codes. The first record wins, so the list
    // holds ids 11 and 12 and record 13 is dropped.
    s.entryPapers[0] = {11, u"A", 1, 34, 4, 1};
    s.entryPapers[1] = {12, u"B", 500, 500, 500, 500};
    s.entryPapers[2] = {13, u"A", 24, 0, 1, 0};
    s.entryPaperCount = 3;
    Script(s);
    // The function is given no capacity, since count starts at -1 and serves only as output; the
    // array therefore has to be large enough from the start.
    DeviceEntryPaperName papers[256] = {};
    std::strcpy(papers[1].mediaType, "kept");
    int count = -1;
    using Call = BOOL (*)(LPCSTR, int*, DeviceEntryPaperName*);
    auto names = GetProcAddressAs<Call>(device, "DDProc_EntryPaperNameStatus");
    ASSERT_EQ(names("192.0.2.7", &count, papers), TRUE);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(papers[0].id, "11");
    EXPECT_EQ(std::u16string(papers[0].name), u"A");
    EXPECT_STREQ(papers[0].mediaType, "Plain");
    EXPECT_STREQ(papers[0].weight, "Weight92_130");
    EXPECT_STREQ(papers[0].colour, "Pink");
    EXPECT_STREQ(papers[0].punch, "Punch_ON");
    EXPECT_STREQ(papers[1].id, "12");
    EXPECT_STREQ(papers[1].mediaType, "kept") << "a code in no table leaves the caller's field";
    EXPECT_EQ(CallLog(), "BdcGetDevEntryPaperName BdcGetDevEntryPaperName ") << "no other query is made";
    EXPECT_EQ(names("192.0.2.7", nullptr, papers), FALSE);
}

TEST_F(BdcTest, CustomPapersFillTheCapacityGiven)
{
    Install(Bdc::Full);
    BdcStandInScript s{};
    s.customPaperCount = 25;
    Script(s);
    // One element more than the capacity passed in; the last one carries 99 as a marker that must
    // survive.
    DeviceCustomPaper papers[21] = {};
    papers[20].displayOrder = 99;
    // Capacity on the way in, number of papers written on the way out: with 25 papers on the
    // device and room for 20, it stays 20.
    int count = 20;
    using Call = BOOL (*)(LPCSTR, int*, DeviceCustomPaper*);
    auto custom = GetProcAddressAs<Call>(device, "DDProc_InfinitePaperStatus");
    ASSERT_EQ(custom("192.0.2.7", &count, papers), TRUE);
    EXPECT_EQ(count, 20);
    // Names count from 1 and displayOrder from 0, so index 19 is "Custom 20" with order 19, and
    // its scripted length and width are 190 and 191.
    EXPECT_STREQ(papers[19].name, "Custom 20");
    EXPECT_EQ(papers[19].length, 190);
    EXPECT_EQ(papers[19].width, 191);
    EXPECT_EQ(papers[19].displayOrder, 19);
    EXPECT_EQ(papers[20].displayOrder, 99) << "nothing beyond the capacity";

    s.customPaperCount = 0;
    Script(s);
    // The count has to be set again before each call because the previous one overwrote it. The
    // empty list still returns TRUE, so only the count of 0 tells the caller that there is nothing
    // to read.
    count = 20;
    EXPECT_EQ(custom("192.0.2.7", &count, papers), TRUE) << "a failed list still answers";
    EXPECT_EQ(count, 0);
}

// A folder with QELMAR_D and its data but without the template library: the library still
// attaches, the SNMP layer is the built-in client and the model is read.
TEST_F(BdcTest, TheLibraryAttachesWithoutItsTemplateLibrary)
{
    Install(Bdc::None, "bare");
    int anything = 0;
    EXPECT_EQ(GetProcAddressAs<BOOL (*)(const void*)>(device, "MIB_IsModelOK")(&anything), TRUE);
    auto staple = GetProcAddressAs<int (*)(const PROPSHEETPAGEW*, int, int, int)>(device, "DDProc_Chk_AvailableStaple");
    // The staple check needs a paper and an output size in the sheet before it is called. Its
    // result of 0 comes from a rule that uses the model's paper table, so it shows that the data
    // was read without QELMAR_B.
    device_testing::RuleSheet sheet;
    ASSERT_TRUE(sheet.UsePaper("JpnPostcard"));
    sheet.oem().nOutPaperSize = 357;  // output as the document's paper
    EXPECT_EQ(staple(sheet.Context(), 1000, 0, 0), 0) << "the postcard rule needs the model's paper table";
}

}  // namespace
