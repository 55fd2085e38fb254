// A process whose description data has no block "UI_Encryption" stores passwords in the AES form
// under table key 1, never in clear. Its own executable, so that no other test has set the mode.
#include <gtest/gtest.h>

#include <cstring>

#include "key_file.h"
#include "key_fixture.h"
#include "key_store.h"
#include "openssl_reference.h"
#include "password.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

class PasswordDefault : public testing_support::SandboxTest {};

TEST_F(PasswordDefault, WithoutTheBlockPasswordsAreStoredWithAes)
{
    UiEncryptionSetting setting = Auth_UiEncryption();
    EXPECT_EQ(setting.mode, kUiEncryptionAes);
    EXPECT_EQ(setting.encKeyId, 1);
    EXPECT_EQ(setting.modelId, 0);
    Auth_ReadUiEncryption(nullptr, 0);
    EXPECT_EQ(Auth_UiEncryption().mode, kUiEncryptionAes);

    std::u16string keyPath = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
    ASSERT_TRUE(Auth_UseCipherKeyFile(keyPath.c_str()));
    char field[73] = "clear text?";
    ASSERT_EQ(Auth_EncryptPassword(nullptr, field, sizeof field), 16);
    EXPECT_EQ(Bytes(field, field + 16), reference::StoredAes(cipher_test::ArrangedAesKeyString(1, 0), "clear text?"));
    Auth_ForgetCipherKeys();
}

}  // namespace
