// Job strings asked for with a cipher: the engine key of the selected machine or the device key
// stored in the printer's options, checked against an independent composition with OpenSSL; a
// value that cannot be produced whole drops its line.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "key_fixture.h"
#include "oemdev_checksum.h"
#include "openssl_reference.h"
#include "password.h"
#include "password_fixture.h"
#include "pjl_fixture.h"
#include "win/platform_control.h"

namespace {

using PjlEncryptionTest = PjlTest;

const char kPasswordLine[] = R"("PW=%s{STR(SecPassword),255,,AES}"/OMIT)";

std::string UpperHex(const Bytes& bytes)
{
    std::string hex = reference::ToHex(bytes);
    std::transform(hex.begin(), hex.end(), hex.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return hex;
}

TEST_F(PjlEncryptionTest, PasswordIsSentUnderTheEngineKeyOfTheSelectedMachine)
{
    StorePassword(Oem().abSecurePrintPass, Oem().nSecurePrintPassLen, "1234");
    ASSERT_GT(Oem().nSecurePrintPassLen, 0);
    // The 8840 engine ("NV8840") takes AES job strings under table key 20/0 of the key file.
    const std::string expected = UpperHex(reference::StoredAes(cipher_test::ArrangedAesKeyString(20, 0), "1234"));
    EXPECT_EQ(Expand(kPasswordLine), "PW=" + expected);
    // "DES" asks for 72 bytes; the model's cipher still decides: AES, as hexadecimal text.
    EXPECT_EQ(Expand(R"(PW=%s{STR(SecPassword),1,,DES})"), "PW=" + expected);
}

// A device key shorter than a key string is taken zero-filled to its 20 bytes.
TEST_F(PjlEncryptionTest, StoredDeviceKeyReplacesTheEngineKey)
{
    ASSERT_NE(g_modelRecord->EncryptionKey, 0);
    DevOption& devOption = pdev_->block.devDMode.devOption;
    devOption.EncryptionKey = 1;
    char key[73] = "SHORTKEY";
    devOption.nDeviceKeyLen = static_cast<SHORT>(Auth_EncryptPassword(printer_, key, sizeof key));
    std::memcpy(devOption.abDeviceKey, key, sizeof key);
    StorePassword(Oem().abSecurePrintPass, Oem().nSecurePrintPassLen, "1234");
    const std::string keyString("SHORTKEY\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    EXPECT_EQ(Expand(kPasswordLine), "PW=" + UpperHex(reference::StoredAes(keyString, "1234")));
}

TEST_F(PjlEncryptionTest, ValueThatCannotBeProducedWholeDropsItsLine)
{
    StorePassword(Oem().abSecurePrintPass, Oem().nSecurePrintPassLen, "1234");
    int result = -1;
    // 16 cipher bytes are 32 hexadecimal digits: they do not fit 20, and a cut cipher is garbage.
    EXPECT_EQ(Expand(R"(PW=%s{STR(SecPassword),20,,AES})", &result), "");
    EXPECT_EQ(result, 0);
    // A stored password that does not decrypt is not sent.
    std::memset(Oem().abSecurePrintPass, 0x5A, 32);
    Oem().nSecurePrintPassLen = 32;
    EXPECT_EQ(Expand(kPasswordLine, &result), "");
    EXPECT_EQ(result, 0);
    // No password at all: an empty value, which "/OMIT" leaves out.
    Oem().nSecurePrintPassLen = 0;
    EXPECT_EQ(Expand(R"("PW=%s{STR(SecPassword),255,,}"/OMIT)", &result), "");
    EXPECT_EQ(result, 1);
}

TEST_F(PjlEncryptionTest, ModelWithoutCipherSendsTheTextAndDesModelsSendRawBytes)
{
    StorePassword(Oem().abSecurePrintPass, Oem().nSecurePrintPassLen, "1234");
    g_modelRecord->MachineEncryption = 0;
    EXPECT_EQ(Expand(kPasswordLine), "PW=1234");
    g_modelRecord->MachineEncryption = 2;
    // The 8840 engine takes DES job strings under table key 101/1: 72 raw bytes, zeros counted.
    uint8_t desKey[8];
    cipher_test::ArrangedDesKey(101, 1, desKey);
    const Bytes cipher = reference::StoredDes(desKey, "1234");
    ASSERT_EQ(cipher.size(), 72u);
    EXPECT_EQ(Expand(kPasswordLine), "PW=" + std::string(cipher.begin(), cipher.end()));
}

TEST_F(PjlEncryptionTest, KeySelectionFallsBackToTheDataFileSetting)
{
    XpdFile* file = Xpd_Open((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_M.XPD").c_str(), 0);
    ASSERT_NE(file, nullptr);
    Rnd_ReadPjlEncryption(file);
    Xpd_Close(file);
    EXPECT_EQ(Rnd_PjlEncryption().keyId, 2);
    EXPECT_EQ(Rnd_PjlEncryption().subId, 1);
    LONG keyId = 0, subId = 0;
    DevOption devOption = pdev_->block.devDMode.devOption;
    Rnd_GetAesKeySelection(&devOption, g_deviceOptionTable, &keyId, &subId);
    EXPECT_EQ(keyId, 20);
    // A machine the engine tables do not name keeps the data file's selection.
    std::memset(devOption.Option, 0x7F, sizeof devOption.Option);
    Rnd_GetAesKeySelection(&devOption, g_deviceOptionTable, &keyId, &subId);
    EXPECT_EQ(keyId, 2);
    EXPECT_EQ(subId, 1);
}

// The block "UI_Encryption" of the data beside QELMAR_X decides how the renderer reads the stored
// passwords of a job. A secure-print password stored in the DES form reaches the job (re-encrypted
// under the engine's key) only from a driver whose data says DES; the shipped data (AES) reads the
// AES form and drops a DES one rather than send garbage. The DES model is the driver directory
// copied with its data file's "Encryption" changed.
TEST_F(PjlEncryptionTest, EncryptionBlockOfTheDataDecidesHowTheRendererReadsPasswords)
{
    struct Case {
        const char* name;
        const char* dataEncryption;
        const char* storedForm;
        bool sent;
    } cases[] = {
        {"DES model, DES form", "DES", "DES", true},
        {"AES model, AES form", "AES", "AES", true},
        {"AES model, DES form", "AES", "DES", false},
    };
    const std::string line = "@PJL SET HOLDPASSWORD=\"" +
                             UpperHex(reference::StoredAes(cipher_test::ArrangedAesKeyString(20, 0), "1234")) +
                             "\"\r\n";
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path host = std::filesystem::path(sandbox_) / ("encdrv" + std::to_string(folder));
        std::filesystem::create_directories(host);
        for (const char* file : {"QELMAR_G.DLL", "QELMAR_X.DLL", "QELMAR_U.DLL", "QELMAR_F.DLL", "QELMAR_D.XPD",
                                 "QELMAR_M.XPD", "QELMAR_K.DAT"})
            std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / file, host / file);
        {
            // The pair {"Encryption", "AES"} of the block: 32 bytes of name, then the value.
            std::fstream data(host / "QELMAR_D.XPD", std::ios::in | std::ios::out | std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(data)), std::istreambuf_iterator<char>());
            const std::string name("Encryption");
            const size_t at = bytes.find(name + std::string(32 - name.size(), '\0') + "AES");
            ASSERT_NE(at, std::string::npos);
            data.seekp(static_cast<std::streamoff>(at + 32));
            data.write(c.dataEncryption, 3);
        }
        const std::u16string mount = u"C:\\EncDrv" + std::u16string(1, char16_t(u'0' + folder++));
        ASSERT_TRUE(platform::MountDirectory(mount, host.string()));

        qelprint::JobOptions options = Options();
        options.settings = {{"nOutputMethod", "3"}};
        if (printer_ != nullptr) ClosePrinter(printer_);
        Install(options);
        platform::engine::PrintJob job = Job(options);
        job.driverPath = mount + u"\\QELMAR_G.DLL";
        // The password in the stored form of the case, made by this process's copy of the cipher.
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(job.devmode.data())->oem;
        cipher_test::UseSetting(c.storedForm, 1, 0);
        char stored[73] = "1234";
        oem.nSecurePrintPassLen = static_cast<SHORT>(Auth_EncryptPassword(printer_, stored, sizeof stored));
        cipher_test::UseSetting("AES", 1, 0);
        ASSERT_GT(oem.nSecurePrintPassLen, 0);
        std::memcpy(oem.abSecurePrintPass, stored, sizeof stored);
        Oem_StoreChecksum(oem);

        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        ASSERT_TRUE(report.ok) << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_NE(stream.pjlHeader.find("@PJL SET HOLDTYPE=PRIVATE\r\n"), std::string::npos) << stream.pjlHeader;
        EXPECT_EQ(stream.pjlHeader.find(line) != std::string::npos, c.sent) << stream.pjlHeader;
        EXPECT_EQ(stream.pjlHeader.find("HOLDPASSWORD") != std::string::npos, c.sent) << stream.pjlHeader;
    }
}

}  // namespace
