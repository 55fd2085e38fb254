// What QELMAR_C builds at load and the small services on it: the model from QELMAR_D.XPD beside
// the library, the system's version class and the user's Excel job-control flag.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "compiler.h"
#include "password.h"
#include "printer_facts.h"
#include "uicore_fixture.h"
#include "win/advapi32.h"
#include "win/platform_control.h"

namespace {

using uicore_test::UicoreInProcessTest;

TEST_F(UicoreInProcessTest, AttachReadsTheModelBesideTheLibraryWithExcelDefaultZero)
{
    ASSERT_NE(g_modelRecord, nullptr);
    EXPECT_EQ(+g_modelRecord->DefaultExcelJobCtrl, 0);  // read by value: the record is packed
    EXPECT_NE(g_deviceOptionTable, nullptr);
    EXPECT_NE(Udc_MediaListColumns(), nullptr);
    EXPECT_NE(Udc_GetUiLibrary(), nullptr);
    EXPECT_EQ(Udc_GetUiLibrary(), Udc_GetUiLibrary());  // kept, not loaded again
    HMODULE device = Udc_LoadDeviceLibrary();
    if (device) FreeLibrary(device);
}

TEST_F(UicoreInProcessTest, OsVersionClassFollowsTheSystemVersion)
{
    struct Case {
        DWORD major, minor, platformId;
        int expected;
    } cases[] = {
        {4, 0, 2, 102}, {4, 0, 1, 2},   {4, 10, 1, 3}, {5, 0, 2, 103},
        {5, 1, 2, 104}, {5, 2, 2, 105}, {6, 1, 2, -1}, {10, 0, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " platform " << c.platformId);
        platform::SystemVersion version;
        version.major = c.major;
        version.minor = c.minor;
        version.platformId = c.platformId;
        platform::SetSystemVersion(version);
        EXPECT_EQ(Udc_GetOsVersionClass(), c.expected);
    }
}

TEST_F(UicoreInProcessTest, ExcelFlagFallsBackToTheModelDefaultUntilTheUserHasOne)
{
    HANDLE printer = Open();
    DWORD value = 99;
    EXPECT_FALSE(Udc_ReadExcelJobCtrl(printer, &value));
    EXPECT_EQ(value, 0u);

    // Writing creates the user's key, so the first sheet can store the default there.
    ASSERT_TRUE(Udc_WriteExcelJobCtrl(printer, 1));
    EXPECT_TRUE(Udc_ReadExcelJobCtrl(printer, &value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(Udc_GetExcelJobCtrl(printer), 1u);

    std::u16string path =
        std::u16string(u"Software\\") + Udc_VendorWord() + u"\\" + spool_test::kDriver + u"\\" + spool_test::kPrinter;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

namespace {

// QELMAR_C beside description data of its own: a copy of the library in a folder of the sandbox
// with a data file compiled for the test.
class OwnDataTest : public uicore_test::UicoreTest {
protected:
    void AttachBeside(const std::string& source, const std::string& folderName = "ownData")
    {
        const std::filesystem::path folder = std::filesystem::path(sandbox_) / "drive_c" / folderName;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_C.DLL",
                                   folder / "QELMAR_C.DLL");
        const std::vector<uint8_t> data = xpdc::CompileText("own.xpds", source).bytes;
        std::ofstream(folder / "QELMAR_D.XPD", std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        const std::u16string path = u"C:\\" + std::u16string(folderName.begin(), folderName.end()) + u"\\QELMAR_C.DLL";
        ownLibrary_ = LoadLibraryW(path.c_str());
        ASSERT_NE(ownLibrary_, nullptr) << GetLastError();
        Udc_ProcessAttach(ownLibrary_);
        attached_ = true;
    }
    void TearDown() override
    {
        if (attached_) Udc_ProcessDetach();
        UicoreTest::TearDown();
    }
    HMODULE ownLibrary_ = nullptr;
    bool attached_ = false;
};

// QELMAR_C takes its password form from the block "UI_Encryption" of the data beside it: a DES
// model, an AES model with the printer's own key, and data without the block, which leaves the
// setting as it was.
TEST_F(OwnDataTest, EncryptionBlockOfTheDataSetsThePasswordForm)
{
    struct Case {
        const char* name;
        const char* block;
        UiEncryptionSetting expected;
    } cases[] = {
        {"DES model", "\"Encryption\" = \"DES\"  \"EncKeyID\" = \"5\"  \"ModelID\" = \"2\"", {kUiEncryptionDes, 5, 2}},
        {"AES model, printer key",
         "\"Encryption\" = \"AES\"  \"EncKeyID\" = \"0\"  \"ModelID\" = \"0\"",
         {kUiEncryptionAes, 0, 0}},
        {"no block", nullptr, {kUiEncryptionPlain, 7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A setting no data file gives, so that a block left unread shows.
        const UiEncryptionItem before[] = {{"Encryption", "None"}, {"EncKeyID", "7"}, {"ModelID", "3"}};
        Auth_ReadUiEncryption(before, 3);
        std::string source = "layout description\n";
        if (c.block) source += std::string("entry \"UI_Encryption\" pairs { ") + c.block + " }\n";
        AttachBeside(source, "ownData" + std::to_string(&c - cases));
        const UiEncryptionSetting s = Auth_UiEncryption();
        EXPECT_EQ(s.mode, c.expected.mode);
        EXPECT_EQ(s.encKeyId, c.expected.encKeyId);
        EXPECT_EQ(s.modelId, c.expected.modelId);
        Udc_ProcessDetach();
        attached_ = false;
        FreeLibrary(ownLibrary_);
    }
    const UiEncryptionItem shipped[] = {{"Encryption", "AES"}, {"EncKeyID", "1"}, {"ModelID", "0"}};
    Auth_ReadUiEncryption(shipped, 3);
}

TEST_F(OwnDataTest, VendorWordFromTheDataIsCutTo127Characters)
{
    const std::string vendor(200, 'N');
    AttachBeside("layout description\nentry \"RegistryKeySetting\" keyvalue { \"vendorName\" = \"" + vendor + "\" }\n");
    EXPECT_EQ(std::u16string(Udc_VendorWord()), std::u16string(127, u'N'));
}

}  // namespace

namespace {

TEST_F(OwnDataTest, WithoutItsSettingsLibraryEveryStepOfItGivesUp)
{
    AttachBeside("layout description\n");  // the folder holds no QELMAR_U.DLL
    EXPECT_EQ(Udc_GetUiLibrary(), nullptr);
    EXPECT_EQ(Udc_GetDriverVersion(), 0);
    auto block = std::make_unique<DModeBlock>();
    std::memset(block.get(), 0, sizeof(DModeBlock));
    HANDLE printer = Open();
    EXPECT_FALSE(_UdcResetSelfDMode(block.get(), printer, printerName_.c_str()));
    EXPECT_EQ(block->devmode.dmDriverVersion, 0);
    EXPECT_FALSE(Udc_ValidateDModeBlock(block.get()));
    EXPECT_EQ(DrvDeviceCapabilities(printer, printerName_.data(), 1, nullptr, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(_UduPrinterEventInitialize(printerName_.data()), 1);
}

}  // namespace

namespace {

// QELMAR_C's printer name and the shared one read the same name; for a handle that gives none,
// QELMAR_C's answers FALSE with its whole buffer cleared, the shared one FALSE with its last unit 0.
TEST_F(UicoreInProcessTest, PrinterNameOfAHandleAnswersAsEachLibraryDid)
{
    HANDLE printer = Open();
    ASSERT_NE(printer, nullptr);
    WCHAR ours[260];
    WCHAR shared[260];
    std::memset(ours, 0xAB, sizeof ours);
    EXPECT_TRUE(Udc_GetPrinterNameFromHandle(printer, ours));
    EXPECT_TRUE(Mdl_GetPrinterName(printer, shared, 260));
    EXPECT_EQ(std::u16string(ours), std::u16string(spool_test::kPrinter));
    EXPECT_EQ(std::u16string(shared), std::u16string(ours));
    EXPECT_EQ(ours[259], 0);

    HANDLE invalid = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x5151));
    std::memset(ours, 0xAB, sizeof ours);
    std::memset(shared, 0xAB, sizeof shared);
    EXPECT_FALSE(Udc_GetPrinterNameFromHandle(invalid, ours));
    EXPECT_FALSE(Mdl_GetPrinterName(invalid, shared, 260));
    for (WCHAR unit : ours) ASSERT_EQ(unit, 0);
    EXPECT_EQ(shared[259], 0);
    EXPECT_EQ(shared[0], 0xABAB);
}

}  // namespace
