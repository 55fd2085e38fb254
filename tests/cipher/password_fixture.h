// Process setup for the password tests: the installed key file, a chosen encryption setting and a
// stand-in for the printers' "InitDataBackup" printer data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "openssl_reference.h"
#include "password.h"
#include "printer_key.h"
#include "key_store.h"
#include "win/errors.h"
#include "sandbox_fixture.h"

namespace cipher_test {

// Printer handles of the tests; their printer data lives in PrinterDataStore.
inline HANDLE PrinterOne() { return reinterpret_cast<HANDLE>(uintptr_t{0x1001}); }
inline HANDLE PrinterTwo() { return reinterpret_cast<HANDLE>(uintptr_t{0x1002}); }

struct StoredValue {
    DWORD type;
    Bytes data;
};
// Printer data by printer, then by value name (UTF-8).
std::map<HANDLE, std::map<std::string, StoredValue>>& PrinterDataStore();

// Applies the block "UI_Encryption" with the three items.
void UseSetting(const char* encryption, int32_t encKeyId, int32_t modelId);

// Windows path of the key file installed in the driver directory.
std::u16string InstalledKeyPath();

class PasswordTest : public testing_support::SandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace cipher_test
