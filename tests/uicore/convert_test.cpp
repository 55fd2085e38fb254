// DrvConvertDevMode and DrvDeviceCapabilities as the spooler calls them: the size and error
// answers, the merge of an application's DEVMODE (private part only from a valid one), what may
// be written into an output that cannot hold this driver's private record, the one-time Easy Set
// default and the capability answers from the merged block.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "oemdev_checksum.h"
#include "uicore_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace {

using uicore_test::BlockOf;
using uicore_test::CDM_CONVERT;
using uicore_test::CDM_DRIVER_DEFAULT;
using uicore_test::ConvertDevModeProc;
using uicore_test::kDevModeBytes;
using uicore_test::UicoreTest;

class ConvertTest : public UicoreTest {
protected:
    void SetUp() override
    {
        UicoreTest::SetUp();
        convert_ = Export<ConvertDevModeProc>("DrvConvertDevMode");
        ASSERT_NE(convert_, nullptr);
    }

    // CDM_CONVERT of `in` into an output of the driver's size whose bytes are first `fill`.
    std::vector<BYTE> Convert(std::vector<BYTE>& in, std::vector<BYTE> out)
    {
        LONG size = kDevModeBytes;
        EXPECT_TRUE(convert_(printerName_.data(), reinterpret_cast<DEVMODEW*>(in.data()),
                             reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_CONVERT))
            << GetLastError();
        EXPECT_EQ(size, kDevModeBytes);
        return out;
    }

    ConvertDevModeProc convert_ = nullptr;
};

TEST_F(ConvertTest, SizeAndErrorAnswers)
{
    std::vector<BYTE> in = DriverDefault();
    std::vector<BYTE> out(kDevModeBytes);
    std::u16string unknown = u"No Such Printer";
    struct Case {
        const char* name;
        DWORD mode;
        bool withIn, withOut, withSize, unknownPrinter;
        LONG size;
        BOOL answer;
        DWORD error;
        LONG sizeAfter;
    } cases[] = {
        {"convert", CDM_CONVERT, true, true, true, false, kDevModeBytes + 10, TRUE, 0, kDevModeBytes},
        {"convert without input", CDM_CONVERT, false, true, true, false, kDevModeBytes, FALSE, ERROR_INVALID_PARAMETER,
         kDevModeBytes},
        {"convert without output", CDM_CONVERT, true, false, true, false, kDevModeBytes, FALSE, ERROR_INVALID_PARAMETER,
         kDevModeBytes},
        {"convert without size", CDM_CONVERT, true, true, false, false, 0, FALSE, ERROR_INVALID_PARAMETER, 0},
        {"convert into 100 bytes", CDM_CONVERT, true, true, true, false, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 100},
        {"convert for an unknown printer", CDM_CONVERT, true, true, true, true, kDevModeBytes, FALSE,
         ERROR_INVALID_PARAMETER, kDevModeBytes},
        {"default", CDM_DRIVER_DEFAULT, false, true, true, false, kDevModeBytes, TRUE, 0, kDevModeBytes},
        {"default without size", CDM_DRIVER_DEFAULT, false, true, false, false, 0, FALSE, ERROR_INVALID_PARAMETER, 0},
        {"default into 100 bytes", CDM_DRIVER_DEFAULT, false, true, true, false, 100, FALSE, ERROR_INSUFFICIENT_BUFFER,
         kDevModeBytes},
        {"default without output", CDM_DRIVER_DEFAULT, false, false, true, false, kDevModeBytes, FALSE,
         ERROR_INSUFFICIENT_BUFFER, kDevModeBytes},
        {"default for an unknown printer", CDM_DRIVER_DEFAULT, false, true, true, true, kDevModeBytes, FALSE,
         ERROR_INVALID_PARAMETER, kDevModeBytes},
        {"old conversion", 2, true, true, true, false, kDevModeBytes, FALSE, ERROR_INVALID_PARAMETER, kDevModeBytes},
        {"unknown mode", 3, true, true, true, false, kDevModeBytes, FALSE, ERROR_INVALID_PARAMETER, kDevModeBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LONG size = c.size;
        SetLastError(0);
        const BOOL answer = convert_(c.unknownPrinter ? unknown.data() : printerName_.data(),
                                     c.withIn ? reinterpret_cast<DEVMODEW*>(in.data()) : nullptr,
                                     c.withOut ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr,
                                     c.withSize ? &size : nullptr, c.mode);
        EXPECT_EQ(answer, c.answer);
        if (!c.answer) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        if (c.withSize) {
            EXPECT_EQ(size, c.sizeAfter);
        }
    }
}

TEST_F(ConvertTest, PrivateSettingsAreTakenOnlyFromAValidDevMode)
{
    std::vector<BYTE> defaults = DriverDefault();
    const BYTE printerOutputMethod = BlockOf(defaults).oem.nOutputMethod;
    const BYTE chosen = printerOutputMethod == 13 ? 10 : 13;  // methods of the model's list

    std::vector<BYTE> valid = defaults;
    BlockOf(valid).oem.nOutputMethod = chosen;
    BlockOf(valid).devmode.dmCopies = 4;
    BlockOf(valid).devmode.dmFields |= DM_COPIES;
    Oem_StoreChecksum(BlockOf(valid).oem);
    std::vector<BYTE> broken = valid;
    BlockOf(broken).oem.dwChecksum += 1;

    std::vector<BYTE> fromValid = Convert(valid, std::vector<BYTE>(kDevModeBytes));
    EXPECT_EQ(BlockOf(fromValid).oem.nOutputMethod, chosen);
    EXPECT_EQ(BlockOf(fromValid).devmode.dmCopies, 4);

    std::vector<BYTE> fromBroken = Convert(broken, std::vector<BYTE>(kDevModeBytes));
    EXPECT_EQ(BlockOf(fromBroken).oem.nOutputMethod, printerOutputMethod);  // the printer's own kept
    EXPECT_EQ(BlockOf(fromBroken).devmode.dmCopies, 4);                     // public fields still merged
    EXPECT_EQ(Oem_CheckRecord(BlockOf(fromBroken).oem), OemRecordFault::None);
}

// The private settings an application hands over are held to what the printer takes, as every
// road into them is: a field whose value the model does not take gets its default (the locale
// paper's where the default follows it: Letter for the test's user in the U.S.), the public fields
// follow, and each repair is noted for the program. One row per kind of field.
TEST_F(ConvertTest, PrivateSettingsThePrinterDoesNotTakeAreGivenTheirDefaults)
{
    struct Case {
        const char* kind;
        void (*spoil)(OEMDEV&);
        bool (*given)(const DModeBlock&);
        std::vector<const char16_t*> notes;  // "KEY\tWAS\tNOW" of each repair
    };
    const Case cases[] = {
        {"range",
         [](OEMDEV& o) { o.nMonoBrightness = 16; },
         [](const DModeBlock& b) { return b.oem.nMonoBrightness == 0; },
         {u"nMonoBrightness\t16\t0"}},
        {"switch",
         [](OEMDEV& o) { o.bStaple = 2; },
         [](const DModeBlock& b) { return b.oem.bStaple == 0; },
         {u"bStaple\t2\t0"}},
        {"list",
         [](OEMDEV& o) { o.nPaperSize = 321; },
         [](const DModeBlock& b) { return b.oem.nPaperSize == 1 && b.devmode.dmPaperSize == 1; },
         {u"nPaperSize\t321\t1"}},
        {"custom size",
         [](OEMDEV& o) { o.sizInUserDefPaperMM.cy = 9999; },
         [](const DModeBlock& b) { return b.oem.sizInUserDefPaperMM.cy == 2794; },
         {u"sizInUserDefPaperMM.cy\t9999\t2794"}},
        {"text",
         [](OEMDEV& o) { std::fill(std::begin(o.WmkInfo.szWmkTitle), std::end(o.WmkInfo.szWmkTitle), u'T'); },
         [](const DModeBlock& b) { return b.oem.WmkInfo.szWmkTitle[30] == u'T' && b.oem.WmkInfo.szWmkTitle[31] == 0; },
         {u"WmkInfo.szWmkTitle"}},
        {"resolution fields that disagree",
         [](OEMDEV& o) {
             o.nResoH = 1200;
             o.nResoV = 1200;
         },
         [](const DModeBlock& b) {
             return b.oem.byResolution == 1 && b.oem.nResoHV == 1200 && b.devmode.dmPrintQuality == 1200;
         },
         {u"byResolution\t0\t1", u"nResoHV\t600\t1200"}},
        // A stored -1 is a value like any other, not one left out.
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoH = -1; },
         [](const DModeBlock& b) { return b.oem.nResoH == 600 && b.devmode.dmPrintQuality == 600; },
         {u"nResoH\t-1\t600"}},
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoV = -1; },
         [](const DModeBlock& b) { return b.oem.nResoV == 600 && b.devmode.dmYResolution == 600; },
         {u"nResoV\t-1\t600"}},
        {"resolution of -1",
         [](OEMDEV& o) { o.nResoHV = -1; },
         [](const DModeBlock& b) { return b.oem.nResoHV == 600; },
         {u"nResoHV\t-1\t600"}},
        {"short list",
         [](OEMDEV& o) { o.nNumberingMode = 255; },
         [](const DModeBlock& b) { return b.oem.nNumberingMode == 0; },
         {u"nNumberingMode\t255\t0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<BYTE> in = DriverDefault();
        BlockOf(in).devmode.dmFields = 0;  // the private settings alone decide
        c.spoil(BlockOf(in).oem);
        Oem_StoreChecksum(BlockOf(in).oem);
        platform::TakeDebugOutput();
        std::vector<BYTE> out = Convert(in, std::vector<BYTE>(kDevModeBytes));
        EXPECT_TRUE(c.given(BlockOf(out)));
        EXPECT_EQ(Oem_CheckRecord(BlockOf(out).oem), OemRecordFault::None);
        std::u16string noted;
        for (const std::u16string& line : platform::TakeDebugOutput()) noted += line;
        for (const char16_t* note : c.notes)
            EXPECT_NE(noted.find(u"settings repaired\t" + std::u16string(note)), std::u16string::npos)
                << wstr::ToUtf8(note) << "\n"
                << wstr::ToUtf8(noted);
    }
}

// An application that turns the page and changes the paper gets the settings that follow them:
// an automatic zoom refitted to the output paper (an A4 document on A3 output is enlarged by about
// 141 percent), the booklet page order and the layout mode of a landscape sheet. A fixed zoom is
// kept.
TEST_F(ConvertTest, NewPaperAndOrientationBringTheDependentSettingsAlong)
{
    struct Case {
        const char* what;
        BYTE scaleAuto;
        bool refitted;
    } cases[] = {{"automatic zoom", 1, true}, {"fixed zoom", 0, false}};
    for (const Case& c : cases) {
        std::vector<BYTE> in = DriverDefault();
        OEMDEV& oem = BlockOf(in).oem;
        oem.nPaperSize = 8;  // A3 document
        oem.nOutPaperSize = 8;
        oem.bScaleAuto = c.scaleAuto;
        oem.nScale = 100;
        oem.nOrientation = 1;
        oem.nBookletOrder = 1;  // left to right, portrait
        oem.nLayoutMode = 4;    // a portrait sheet's mode
        Oem_StoreChecksum(oem);
        DEVMODEW& dm = BlockOf(in).devmode;
        dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
        dm.dmOrientation = 2;
        dm.dmPaperSize = 9;  // A4
        std::vector<BYTE> out = Convert(in, std::vector<BYTE>(kDevModeBytes));
        const OEMDEV& merged = BlockOf(out).oem;
        EXPECT_EQ(+merged.nPaperSize, 9) << c.what;
        EXPECT_EQ(+merged.nOrientation, 2) << c.what;
        if (c.refitted) {
            EXPECT_NEAR(merged.nScale, 141, 3) << c.what;
        } else {
            EXPECT_EQ(+merged.nScale, 100) << c.what;
        }
        EXPECT_EQ(+merged.nBookletOrder, 3) << c.what;
        EXPECT_EQ(+merged.nLayoutMode, 2) << c.what;
        EXPECT_EQ(Oem_CheckRecord(merged), OemRecordFault::None) << c.what;
    }
}

TEST_F(ConvertTest, OutputThatCannotHoldTheRecordGetsOnlyThePublicPart)
{
    // Another driver's DEVMODE: the public part with a short private part of its own.
    std::vector<BYTE> foreign = spool_test::MakeDevMode(40, 3);

    std::vector<BYTE> blank(kDevModeBytes, 0xAB);
    std::memset(blank.data(), 0, sizeof(DEVMODEW));  // an output whose header reads zero
    std::vector<BYTE> publicOnly = Convert(foreign, blank);
    EXPECT_EQ(BlockOf(publicOnly).devmode.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(BlockOf(publicOnly).devmode.dmCopies, 3);
    for (size_t i = sizeof(DEVMODEW); i < publicOnly.size(); ++i)
        ASSERT_EQ(publicOnly[i], 0xAB) << "private area written at byte " << i;

    // An output that already is one of this driver's DEVMODEs receives the whole record, named
    // after the calling program and its version.
    WCHAR program[520] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, 520), 0u);
    platform::SetFileVersionResource(program, 0x00070002, 0);
    std::vector<BYTE> whole = Convert(foreign, DriverDefault());
    const OEMDEV& record = BlockOf(whole).oem;
    EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
    EXPECT_EQ(+record.dwHostAppVersion, 7u);
    WCHAR host[16] = {};
    std::memcpy(host, record.szHostApp, sizeof host);
    EXPECT_EQ(std::u16string(host), u"uicore_tests");
    EXPECT_EQ(BlockOf(whole).devmode.dmCopies, 3);
}

TEST_F(ConvertTest, EasySetFirstRecordGivesTheDriverDefaultOnce)
{
    std::vector<BYTE> builtIn = DriverDefault();
    OEMDEV preset;
    std::memcpy(&preset, &BlockOf(builtIn).oem, sizeof preset);
    const BYTE builtInMethod = preset.nOutputMethod;
    preset.nOutputMethod = builtInMethod == 13 ? 10 : 13;  // methods of the model's list
    Oem_StoreChecksum(preset);
    std::u16string name = u"EasySetFirstOEMDev";
    ASSERT_EQ(SetPrinterDataW(Open(), name.data(), REG_BINARY, reinterpret_cast<LPBYTE>(&preset), sizeof preset),
              ERROR_SUCCESS);

    std::vector<BYTE> first = DriverDefault();
    EXPECT_EQ(BlockOf(first).oem.nOutputMethod, preset.nOutputMethod);
    EXPECT_EQ(PrinterData(u"EasySetFirstOEMDev"), std::vector<BYTE>(1, 0));
    std::vector<BYTE> second = DriverDefault();
    EXPECT_EQ(BlockOf(second).oem.nOutputMethod, builtInMethod);
}

TEST_F(ConvertTest, CapabilitiesAnswerFromTheMergedBlock)
{
    using CapabilitiesProc = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    auto capabilities = Export<CapabilitiesProc>("DrvDeviceCapabilities");
    ASSERT_NE(capabilities, nullptr);
    std::vector<BYTE> in = DriverDefault();
    HANDLE printer = Open();
    struct Case {
        WORD capability;
        DWORD expected;
    } cases[] = {
        {1, BlockOf(in).devmode.dmFields},  // DC_FIELDS
        {8, 220},                           // DC_SIZE
        {9, 8996},                          // DC_EXTRA
        {11, 0x0100},                       // DC_DRIVER
        {99, 0xFFFFFFFF},                   // unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capability);
        EXPECT_EQ(
            capabilities(printer, printerName_.data(), c.capability, nullptr, reinterpret_cast<DEVMODEW*>(in.data())),
            c.expected);
        EXPECT_EQ(capabilities(printer, printerName_.data(), c.capability, nullptr, nullptr), c.expected);
    }
}

}  // namespace
