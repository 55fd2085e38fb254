// Job strings asked for with a cipher: the engine key of the selected machine or the device key
// stored in the printer's options, checked against an independent composition with OpenSSL; a
// value that cannot be produced whole drops its line.
#include <algorithm>
#include <cctype>

#include "key_fixture.h"
#include "openssl_reference.h"
#include "password.h"
#include "pjl_fixture.h"

namespace {

using PjlEncryptionTest = PjlTest;

const char kPasswordLine[] = R"("PW=%s{STR(SecPassword),255,,AES}"/OMIT)";

std::string UpperHex(const Bytes& bytes)
{
    std::string hex = reference::ToHex(bytes);
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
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

}  // namespace
