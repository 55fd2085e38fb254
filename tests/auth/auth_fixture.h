// The test printer in a sandbox, with the driver's key file in use and passwords and cache texts
// in their AES form; helpers for the user's middle-server key.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "auth/auth_records.h"
#include "auth/auth_settings.h"
#include "devmode/user_registry.h"
#include "key_file.h"
#include "key_store.h"
#include "password.h"
#include "spool_fixture.h"
#include "win/errors.h"

namespace auth_test {

// The printer's name and a subkey that starts with its own backslash are appended to this path.
constexpr char16_t kKeyBase[] = u"Software\\VARDEN TESSORA\\Test PCL XL Driver\\";

class AuthTest : public spool_test::SpoolerTest {
protected:
    void SetUp() override
    {
        // The sandbox has to exist before the key file in the driver directory can be used. The
        // encryption mode is then set to AES, and the printer is opened last, ready for the test
        // body.
        SpoolerTest::SetUp();
        const std::u16string keyFile = std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
        ASSERT_TRUE(Auth_UseCipherKeyFile(keyFile.c_str()));
        UiEncryptionItem item{};
        std::strcpy(item.name, "Encryption");
        std::strcpy(item.value, "AES");
        Auth_ReadUiEncryption(&item, 1);
        printer_ = Open();
    }
    void TearDown() override
    {
        // The keys are loaded without a printer handle, so they are dropped explicitly before the
        // sandbox goes and do not carry over to the next test.
        Auth_ForgetCipherKeys();
        SpoolerTest::TearDown();
    }
    // The caller owns the returned key and must close it. EXPECT is used because ASSERT works only
    // in functions that return void.
    static HKEY OpenKey(const std::u16string& printerPart, const char16_t* subKey)
    {
        const std::u16string path = std::u16string(kKeyBase) + printerPart + subKey;
        HKEY key = nullptr;
        EXPECT_EQ(Mdl_CreateUserRegKey(nullptr, 1, path.c_str(), &key), ERROR_SUCCESS);
        return key;
    }
    static void SetValue(const char16_t* subKey, const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = OpenKey(spool_test::kPrinter, subKey);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The raw bytes of a value of the middle-server key; empty when missing.
    static std::vector<BYTE> MiddleServerValue(const char16_t* name, DWORD* type = nullptr)
    {
        HKEY key = OpenKey(spool_test::kPrinter, u"\\Middle Server Setting");
        DWORD size = 0, kind = 0;
        std::vector<BYTE> data;
        // The first query fetches only the size, the second the data. For a value that does not
        // exist the type is reported as 0.
        if (RegQueryValueExW(key, name, nullptr, &kind, nullptr, &size) == ERROR_SUCCESS) {
            data.resize(size);
            RegQueryValueExW(key, name, nullptr, &kind, data.data(), &size);
        }
        RegCloseKey(key);
        if (type) *type = kind;
        return data;
    }
    // The clear text of a stored cache text.
    std::string Plain(const char* bytes, size_t size, SHORT length) const
    {
        // Decryption overwrites its buffer, so it works on a copy and the record stays unchanged.
        // A result of zero or less gives an empty string, so a failed decryption looks like an
        // empty text.
        std::vector<char> work(bytes, bytes + size);
        const int32_t n =
            Auth_DecryptCacheText(printer_, work.data(), static_cast<uint32_t>(length), static_cast<uint32_t>(size));
        return std::string(work.data(), n > 0 ? static_cast<size_t>(n) : 0);
    }
    template <size_t N, size_t P>
    std::string Plain(const EncText<N, P>& text) const
    {
        return Plain(text.bytes, N, text.length);
    }

    HANDLE printer_ = nullptr;
};

}  // namespace auth_test
