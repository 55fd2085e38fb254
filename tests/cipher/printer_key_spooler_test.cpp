// The per-printer key through the real spooler: the random data lands in the printer's own
// "InitDataBackup" and the key string derived from it differs between printers.
#include <gtest/gtest.h>

#include "password_fixture.h"
#include "printer_key.h"
#include "win/advapi32.h"
#include "win/platform_control.h"
#include "win/winspool.h"

namespace {

// Every test here starts from the spooler's own printer data with the "AES" setting in force.
// Handles returned by Install are not tracked by the fixture, so the test that opened them closes
// them.
class PrinterKeySpoolerTest : public cipher_test::PasswordTest {
protected:
    void SetUp() override
    {
        PasswordTest::SetUp();
        Auth_SetPrinterDataAccess(nullptr, nullptr);  // the spooler's own printer data
        cipher_test::UseSetting("AES", 0, 0);
    }
    // A failed install or open is only recorded by EXPECT_TRUE, so the caller may get a null
    // handle back.
    HANDLE Install(const char16_t* name)
    {
        platform::PrinterInstall install;
        install.name = name;
        install.port = u"FILE:";
        install.driverName = u"Key Test Driver";
        EXPECT_TRUE(platform::InstallPrinter(install));
        // OpenPrinterW takes a non-const string, hence the writable copy of the name.
        std::u16string text = name;
        // Writing printer data needs administer access, which Auth_SetUIAesKeyInfo relies on when
        // it is given this handle.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(text.data(), &printer, &defaults));
        return printer;
    }
};

TEST_F(PrinterKeySpoolerTest, RandomDataIsStoredPerPrinterAndGivesEachItsOwnKey)
{
    HANDLE first = Install(u"First");
    HANDLE second = Install(u"Second");
    char key[kPrinterKeyStringSize];
    EXPECT_FALSE(Auth_GetPrinterKeyString(first, key)) << "no random data before the printer is initialised";

    Auth_SetUIAesKeyInfo(first);
    Auth_SetUIAesKeyInfo(second);
    std::u16string name = u"InitDataBackup";
    DWORD type = 0, needed = 0;
    // The buffer has exactly the expected 64 bytes, so ERROR_SUCCESS already excludes longer data
    // and the check on needed excludes shorter.
    BYTE data[64];
    ASSERT_EQ(GetPrinterDataW(first, name.data(), &type, data, sizeof data, &needed), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(needed, 64u);

    char firstKey[kPrinterKeyStringSize], secondKey[kPrinterKeyStringSize];
    ASSERT_TRUE(Auth_GetPrinterKeyString(first, firstKey));
    ASSERT_TRUE(Auth_GetPrinterKeyString(second, secondKey));
    EXPECT_STRNE(firstKey, secondKey);
    ClosePrinter(first);
    ClosePrinter(second);
}

}  // namespace
