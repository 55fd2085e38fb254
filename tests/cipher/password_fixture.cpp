// Fixture support: printer data stand-in with the contract of GetPrinterDataW and SetPrinterDataW.
#include "password_fixture.h"

#include <cstring>

#include "key_file.h"
#include "key_store.h"
#include "printer_key.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace cipher_test {

// One store for the whole process, created on first use. Looking up a printer with [] adds an
// empty map for it, so an unknown printer reads as one without values.
std::map<HANDLE, std::map<std::string, StoredValue>>& PrinterDataStore()
{
    static std::map<HANDLE, std::map<std::string, StoredValue>> store;
    return store;
}

namespace {

DWORD FakeGetPrinterData(HANDLE printer, LPWSTR valueName, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed)
{
    auto& values = PrinterDataStore()[printer];
    auto found = values.find(wstr::ToUtf8(wstr::View(valueName)));
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    const Bytes& value = found->second.data;
    // Size and type are set before the room is checked, so a first call without a buffer can learn
    // how much to allocate and a second can fetch the data.
    if (needed) *needed = static_cast<DWORD>(value.size());
    if (type) *type = found->second.type;
    if (size < value.size() || !data) return ERROR_MORE_DATA;
    if (!value.empty()) std::memcpy(data, value.data(), value.size());
    return ERROR_SUCCESS;
}

DWORD FakeSetPrinterData(HANDLE printer, LPWSTR valueName, DWORD type, LPBYTE data, DWORD size)
{
    PrinterDataStore()[printer][wstr::ToUtf8(wstr::View(valueName))] = {type, Bytes(data, data + size)};
    return ERROR_SUCCESS;
}

// Clears all 32 bytes and copies at most 31, so a field always ends in a NUL and longer text is
// cut.
void CopyField(char* field, const char* text)
{
    std::memset(field, 0, 32);
    std::strncpy(field, text, 31);
}

}  // namespace

// Sends all three items each time. An item left out would keep its earlier value, and a setting
// could then leak from one test step into the next.
void UseSetting(const char* encryption, int32_t encKeyId, int32_t modelId)
{
    UiEncryptionItem items[3];
    CopyField(items[0].name, "Encryption");
    CopyField(items[0].value, encryption);
    CopyField(items[1].name, "EncKeyID");
    CopyField(items[1].value, std::to_string(encKeyId).c_str());
    CopyField(items[2].name, "ModelID");
    CopyField(items[2].value, std::to_string(modelId).c_str());
    Auth_ReadUiEncryption(items, 3);
}

std::u16string InstalledKeyPath()
{
    return std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
}

void PasswordTest::SetUp()
{
    // The sandbox must exist first, because the key file is opened through a Windows path inside
    // it. Each test then starts with an empty store, the installed keys and the setting AES 1/0.
    SandboxTest::SetUp();
    PrinterDataStore().clear();
    Auth_SetPrinterDataAccess(FakeGetPrinterData, FakeSetPrinterData);
    ASSERT_TRUE(Auth_UseCipherKeyFile(InstalledKeyPath().c_str()));
    UseSetting("AES", 1, 0);
}

// Printer data access, loaded keys and the store belong to the process, not to the fixture object.
// They are undone here so that the next test does not inherit them, and the sandbox goes last.
void PasswordTest::TearDown()
{
    Auth_SetPrinterDataAccess(nullptr, nullptr);
    Auth_ForgetCipherKeys();
    PrinterDataStore().clear();
    SandboxTest::TearDown();
}

}  // namespace cipher_test
