// A DEVMODE change between pages (DrvResetPDEV): the running job moves to the new PDEV with its
// header written once, its page counters and document job id; page-level settings come from the
// new DEVMODE. The job's output method stays as the DEVMODE gave it unless the user stored one
// for this printer; the renderer reads the user's values and never creates registry keys.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "auth/auth_settings.h"
#include "driver_escape.h"
#include "model/model_items.h"
#include "oemdev_checksum.h"
#include "print_page_list.h"
#include "render_fixture.h"
#include "win/advapi32.h"

namespace {

class RenderResetTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        Install(Options());
    }

    static std::vector<BYTE> DevModeWith(const char* paper, BYTE outputMethod)
    {
        qelprint::JobOptions options = Options();
        options.paper = paper;
        std::vector<BYTE> devmode = DevMode(options);
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(devmode.data())->oem;
        oem.nOutputMethod = outputMethod;
        Oem_StoreChecksum(oem);
        return devmode;
    }

    std::u16string PrinterKey()
    {
        DWORD needed = 0;
        GetPrinterW(printer_, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        EXPECT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
        const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        return u"Software\\VARDEN TESSORA\\" + std::u16string(wstr::View(p->pDriverName)) + u"\\" + printerName_;
    }

    // Stores `data` as the value `name` of type `type` under the user's printer key's `subKey`.
    void StoreUserValue(const std::u16string& subKey, const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (PrinterKey() + subKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(handle, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(handle);
    }

    static bool KeyExists(const std::u16string& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    // Prints page 1, resets to `second`, prints page 2; returns the new PDEV's output method.
    BYTE ResetBetweenPages(const std::vector<BYTE>& first, const std::vector<BYTE>& second, pclxl::Stream& stream)
    {
        platform::engine::DriverSession session;
        std::vector<BYTE> firstCopy = first;
        EXPECT_TRUE(Open(session, &firstCopy)) << session.Error();
        EXPECT_TRUE(session.StartDoc(u"reset", 91));
        EXPECT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        EXPECT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(second.data()))) << session.Error();
        const RenderPdev* pdev = Pdev(session);
        EXPECT_EQ(pdev->documentJobId, 91);
        EXPECT_EQ(pdev->pagesInDocument, 1u);
        EXPECT_EQ(pdev->jobHeaderWritten, 1);
        EXPECT_EQ(pdev->block.oem.nPaperSize, 8);  // the page-level change of the new DEVMODE
        EXPECT_EQ(Oem_CheckRecord(pdev->block.oem), OemRecordFault::None);
        const BYTE method = pdev->block.oem.nOutputMethod;
        EXPECT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 2));
        EXPECT_TRUE(session.EndDoc());
        session.Close();
        stream = pclxl::Decode(JobBytes());
        return method;
    }
};

TEST_F(RenderResetTest, JobContinuesOnTheNewPdevWithOneHeader)
{
    pclxl::Stream stream;
    ResetBetweenPages(DevModeWith("A4", 0), DevModeWith("A3", 0), stream);
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    const std::vector<std::string> names = OperatorNames(stream);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BeginSession"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "BeginPage"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "EndSession"), 1);
}

TEST_F(RenderResetTest, OutputMethodIsKeptWithoutAStoredValueAndNoKeyIsCreated)
{
    pclxl::Stream stream;
    EXPECT_EQ(ResetBetweenPages(DevModeWith("A4", 13), DevModeWith("A3", 13), stream), 13);
    EXPECT_FALSE(KeyExists(u"Software\\VARDEN TESSORA"));
}

TEST_F(RenderResetTest, StoredOutputMethodOfTheUserWins)
{
    const std::u16string key = PrinterKey() + u"\\OutputMethod";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const DWORD stored = 10;  // Proof and Print
    ASSERT_EQ(RegSetValueExW(handle, u"OutputMethodValue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), 4),
              ERROR_SUCCESS);
    RegCloseKey(handle);
    pclxl::Stream stream;
    EXPECT_EQ(ResetBetweenPages(DevModeWith("A4", 13), DevModeWith("A3", 13), stream), 10);
    EXPECT_FALSE(KeyExists(PrinterKey() + u"\\BoxFileName"));
}

// A printer that forces secure print keeps the job a secure print over the plain method the user
// stored before the printer forced it, as the document start's user settings do.
TEST_F(RenderResetTest, ForcedSecurePrintStandsOverTheStoredOutputMethod)
{
    const std::u16string key = PrinterKey() + u"\\OutputMethod";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    const BYTE plain = 0;
    ASSERT_EQ(RegSetValueExW(handle, u"OutputMethodValue", 0, REG_BINARY, &plain, 1), ERROR_SUCCESS);
    RegCloseKey(handle);
    platform::engine::DriverSession session;
    std::vector<BYTE> initial = DevModeWith("A4", 3);
    const std::vector<BYTE> changed = DevModeWith("A3", 3);
    ASSERT_TRUE(Open(session, &initial)) << session.Error();
    // The device options QELMAR_C hands over at the document start: secure print fixed.
    const DeviceOptionEntry* fix = Mdl_FindItemByKey(g_deviceOptionTable, "OpFixSecurePrint");
    ASSERT_NE(fix, nullptr);
    LONG enabled = 0;
    while (fix->values[enabled].key[0] != '\0' && std::strcmp(fix->values[enabled].key, "EnaOpFixSecurePrint") != 0)
        ++enabled;
    ASSERT_NE(fix->values[enabled].key[0], '\0');
    DevOption devices = Pdev(session)->currentBlock->devDMode.devOption;
    devices.Option[fix->id] = enabled;
    ASSERT_EQ(session.Escape(DriverEscape::SetDevOption, sizeof devices, &devices, 0, nullptr), 1u);
    ASSERT_TRUE(session.StartDoc(u"forced", 94));
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(changed.data()))) << session.Error();
    EXPECT_EQ(Pdev(session)->currentBlock->oem.nOutputMethod, 3);
    EXPECT_EQ(Oem_CheckRecord(Pdev(session)->currentBlock->oem), OemRecordFault::None);
    ASSERT_TRUE(session.EndDoc());
    session.Close();
}

// The output method the user stored reaches a job whose settings change before its header is
// written, in the one-byte form the settings store writes and in the four-byte form alike.
TEST_F(RenderResetTest, StoredOutputMethodReachesTheJobInEitherStoredForm)
{
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    const BYTE printHold = 13;
    const Case cases[] = {
        {"one byte, as the settings store writes it", REG_BINARY, {printHold}},
        {"a four-byte number", REG_DWORD, {printHold, 0, 0, 0}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        const std::u16string key = PrinterKey() + u"\\OutputMethod";
        HKEY handle = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(
            RegSetValueExW(handle, u"OutputMethodValue", 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
            ERROR_SUCCESS);
        RegCloseKey(handle);
        platform::engine::DriverSession session;
        std::vector<BYTE> initial = DevModeWith("A4", 0);
        const std::vector<BYTE> changed = DevModeWith("A3", 0);
        ASSERT_TRUE(Open(session, &initial)) << session.Error();
        ASSERT_TRUE(session.StartDoc(u"method", 93));
        ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(changed.data()))) << session.Error();
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        ASSERT_TRUE(session.EndDoc());
        session.Close();
        const std::vector<uint8_t> bytes = JobBytes();
        const std::string job(bytes.begin(), bytes.end());
        EXPECT_NE(job.find("@PJL SET HOLD=ON\r\n"), std::string::npos);
        EXPECT_EQ(job.find("@PJL SET HOLD=OFF\r\n"), std::string::npos);
    }
}

// The box file name and number the user stored reach a job whose settings change before its
// header is written, at the longest the User Setting dialog takes them (30 characters and 16
// digits, stored with their ends as 62 and 34 bytes).
TEST_F(RenderResetTest, LongestStoredBoxFileNameAndNumberReachTheJob)
{
    const std::u16string fileName = u"Quarterly figures, final cut 2";
    const std::u16string number = u"1234567890123456";
    ASSERT_EQ(fileName.size(), 30u);
    const BYTE saveInBox = 7;
    StoreUserValue(u"\\OutputMethod", u"OutputMethodValue", REG_BINARY, &saveInBox, 1);
    StoreUserValue(u"\\BoxFileName", u"BoxFileNameValue", REG_SZ, fileName.c_str(),
                   static_cast<DWORD>(fileName.size() * 2 + 2));
    StoreUserValue(u"\\BoxNumber", u"BoxNumberValue", REG_SZ, number.c_str(),
                   static_cast<DWORD>(number.size() * 2 + 2));
    platform::engine::DriverSession session;
    std::vector<BYTE> initial = DevModeWith("A4", 0);
    const std::vector<BYTE> changed = DevModeWith("A3", 0);
    ASSERT_TRUE(Open(session, &initial)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"box", 95));
    ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(changed.data()))) << session.Error();
    const OEMDEV& oem = Pdev(session)->currentBlock->oem;
    EXPECT_EQ(std::u16string(oem.szBoxFileName), fileName);
    EXPECT_EQ(std::u16string(oem.szBoxNumber), number);
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    ASSERT_TRUE(session.EndDoc());
    session.Close();
    const std::vector<uint8_t> bytes = JobBytes();
    const std::string job(bytes.begin(), bytes.end());
    EXPECT_NE(job.find("@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=BOX\r\n"), std::string::npos);
    EXPECT_NE(job.find("@PJL SET BOXFILENAME=\"Quarterly figures, final cut 2\"\r\n"), std::string::npos);
}

// A layout change between pages of an N-up job printed straight: a partly filled sheet is closed
// with the old layout when the new settings need another layout or sheet; page orders that only
// run the other way along an edge keep the sheet.
TEST_F(RenderResetTest, LayoutChangeClosesThePartlyFilledSheet)
{
    auto nup = [](int pagesPerSheet, BYTE pageLayout) {
        qelprint::JobOptions options = Options();
        options.pagesPerSheet = pagesPerSheet;
        std::vector<BYTE> devmode = DevMode(options);
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(devmode.data())->oem;
        oem.nPageLayout = pageLayout;
        Oem_StoreChecksum(oem);
        return devmode;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> second;
        long sheets;
    };
    const Case cases[] = {
        {"4-up to 2-up", nup(2, 0), 2},
        {"4-up to one page per sheet", nup(1, 0), 2},
        {"page order reversed along the same edge", nup(4, 2), 1},
        {"page order along the other edge", nup(4, 1), 2},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        platform::engine::DriverSession session;
        std::vector<BYTE> initial = nup(4, 0);
        ASSERT_TRUE(Open(session, &initial)) << session.Error();
        ASSERT_TRUE(session.StartDoc(u"layout", 92));
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
        ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(c.second.data()))) << session.Error();
        ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 2));
        ASSERT_TRUE(session.EndDoc());
        session.Close();
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        const std::vector<std::string> names = OperatorNames(stream);
        EXPECT_EQ(std::count(names.begin(), names.end(), "BeginPage"), c.sheets);
        EXPECT_EQ(std::count(names.begin(), names.end(), "EndPage"), c.sheets);
    }
}

// An application that turns the orientation between pages (a DEVMODE change each time) with a
// per-page list: the list belongs to one PDEV at a time, so every new PDEV holds it (QELMAR_C,
// asking at each page start, sends none again), the pages after each change still follow it (a
// tab sheet before page 3), and the list is freed once, when the device context is deleted.
TEST_F(RenderResetTest, PerPageListFollowsTheDocumentAcrossOrientationChanges)
{
    const std::string file = (std::filesystem::path(sandbox_) / "pages.txt").string();
    std::ofstream(file) << "3 tab=1 text=\"Chapter 1\" sheet=before\n";
    qelprint::PageSettingsList list;
    std::string error;
    ASSERT_TRUE(qelprint::ReadPageSettingsFile(file, list, error)) << error;
    std::vector<BYTE> listBytes = list.EscapeBytes();
    auto devModeFor = [&](const char* orientation) {
        qelprint::JobOptions options = Options();
        options.orientation = orientation;
        options.pageSettingsFile = file;
        return DevMode(options);
    };
    std::vector<BYTE> portrait = devModeFor("portrait");
    const std::vector<BYTE> landscape = devModeFor("landscape");
    auto hasList = [](platform::engine::DriverSession& session) {
        DWORD answer = 0;
        EXPECT_EQ(session.Escape(DriverEscape::HasInterSheetList, 0, nullptr, sizeof answer, &answer), 1u);
        return answer;
    };

    platform::engine::DriverSession session;
    ASSERT_TRUE(Open(session, &portrait)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"orientation", 96));
    ASSERT_EQ(session.Escape(DriverEscape::SetInterSheetList, static_cast<ULONG>(listBytes.size()), listBytes.data(), 0,
                             nullptr),
              1u);
    const platform::engine::DocPage portraitPage{0, 595, 842, {}}, landscapePage{0, 842, 595, {}};
    const bool landscapePages[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        if (i > 0) {
            const std::vector<BYTE>& devmode = landscapePages[i] ? landscape : portrait;
            ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(devmode.data()))) << session.Error();
            EXPECT_EQ(hasList(session), 1u);
        }
        ASSERT_TRUE(session.PrintPage(landscapePages[i] ? landscapePage : portraitPage, i + 1)) << session.Error();
    }
    ASSERT_TRUE(session.EndDoc());
    // The device context is deleted: QELMAR_C frees the list by escape, and it is there to free.
    EXPECT_EQ(session.Escape(DriverEscape::FreeInterSheetList, 0, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(hasList(session), 0u);
    session.Close();

    const pclxl::Stream stream = pclxl::Decode(JobBytes());
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    // A4 pages in portrait (Orientation 0) and landscape (1); the tab sheet before page 3 goes out
    // on its A4 tab stock, 223 x 297 mm.
    std::vector<std::string> pages;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() != "BeginPage") continue;
        const pclxl::Attribute* custom = op.Find("CustomMediaSize");
        pages.push_back(custom != nullptr ? "tab " + custom->value.Describe()
                                          : "A4 " + std::to_string(static_cast<int>(op.Number("Orientation"))));
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"A4 0", "A4 1", "tab real32_xy:223,297", "A4 0", "A4 1"}));
}

// A printer connection ("\\server\printer"): the output method and box number the user stored
// through the settings store reach a job whose settings change in the middle.
TEST_F(RenderResetTest, StoredValuesOfAPrinterConnectionReachTheJob)
{
    EndDocPrinter(printer_);
    ClosePrinter(printer_);
    printer_ = nullptr;
    const std::u16string connection = u"\\\\PRINTSRV\\Floor 2";
    platform::PrinterInstall install;
    install.name = connection;
    install.port = u"FILE:";
    install.driverName = qelprint::kDriverName;
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.configFile = u"QELMAR_C.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.dependentFiles = {u"QELMAR_X.DLL", u"QELMAR_U.DLL", u"QELMAR_F.DLL", u"QELMAR_J.DLL",
                              u"QELMAR_C.XPD", u"QELMAR_M.XPD", u"QELMAR__.XPD"};
    install.devMode = DevModeWith("A4", 0);
    DWORD fault = 0;
    ASSERT_TRUE(platform::InstallPrinter(install, &fault)) << fault;
    printerName_ = connection;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer_, &defaults)) << GetLastError();
    std::u16string document = u"connection";
    DOC_INFO_1W info{document.data(), nullptr, nullptr};
    jobId_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(jobId_, 0u);

    const BYTE printHold = 13;
    const std::u16string number = u"4711";
    HKEY key = nullptr;
    ASSERT_TRUE(Auth_OpenOutputMethodKey(printer_, &key));
    ASSERT_EQ(RegSetValueExW(key, u"OutputMethodValue", 0, REG_BINARY, &printHold, 1), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(Auth_OpenBoxNumberKey(printer_, &key));
    ASSERT_EQ(RegSetValueExW(key, u"BoxNumberValue", 0, REG_SZ, reinterpret_cast<const BYTE*>(number.c_str()),
                             static_cast<DWORD>(number.size() * 2 + 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    platform::engine::DriverSession session;
    std::vector<BYTE> initial = DevModeWith("A4", 0);
    const std::vector<BYTE> changed = DevModeWith("A3", 0);
    ASSERT_TRUE(Open(session, &initial)) << session.Error();
    ASSERT_TRUE(session.StartDoc(u"connection", 97));
    ASSERT_TRUE(session.ResetPdev(reinterpret_cast<const DEVMODEW*>(changed.data()))) << session.Error();
    const OEMDEV& oem = Pdev(session)->currentBlock->oem;
    EXPECT_EQ(oem.nOutputMethod, printHold);
    EXPECT_EQ(std::u16string(oem.szBoxNumber), number);
    ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1));
    ASSERT_TRUE(session.EndDoc());
    session.Close();
    const std::vector<uint8_t> bytes = JobBytes();
    const std::string job(bytes.begin(), bytes.end());
    EXPECT_NE(job.find("@PJL SET HOLD=ON\r\n"), std::string::npos);
}

}  // namespace
