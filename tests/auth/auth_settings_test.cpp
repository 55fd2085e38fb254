// The stored authentication values: the flat record's layout against the private settings record,
// registry round trips with the exact names, types and sizes, and the values that must read as
// missing.
#include <cstring>
#include <string>
#include <vector>

#include "auth/auth_settings.h"
#include "devmode/user_registry.h"
#include "spool_fixture.h"
#include "win/errors.h"

namespace {

// Spelled out here and not taken from the code under test, so a change to the stored key path
// makes these tests fail.
constexpr char16_t kKeyBase[] = u"Software\\VARDEN TESSORA\\Test PCL XL Driver\\";

// The terminating NUL comes from the zero fill, since only the characters are copied. Nothing
// checks the length, so the text must be shorter than the field.
template <size_t N>
void SetText(WCHAR (&field)[N], const char16_t* text)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, std::char_traits<char16_t>::length(text) * 2);
}

// Writes count rising bytes from seed and leaves the rest of the field zero. The count must not
// exceed the field size; it becomes the stored length, since a password has no terminator.
template <size_t N>
void SetPassword(BYTE (&field)[N], SHORT* length, int count, BYTE seed)
{
    std::memset(field, 0, N);
    for (int i = 0; i < count; ++i) field[i] = static_cast<BYTE>(seed + i);
    *length = static_cast<SHORT>(count);
}

// A record with every authentication field set to a value of its own.
OEMDEV FilledRecord()
{
    // The three passwords use separate byte ranges, 0x10 to 0x57, 0x60 to 0x8F and 0xA0 to 0xBF,
    // and different lengths, so a password that lands in the wrong field is noticed.
    OEMDEV dev{};
    dev.bNamedUser = 1;
    SetText(dev.szUserName, u"Anna Berg");
    SetPassword(dev.abUserPass, &dev.nUserPassLen, 72, 0x10);
    SetText(dev.szDepartmentName, u"Sales");
    SetPassword(dev.abDepartmentPass, &dev.nDepartmentPassLen, 48, 0x60);
    dev.nServerSetting = 7;
    SetText(dev.szSecurePrintId, u"4711");
    SetPassword(dev.abSecurePrintPass, &dev.nSecurePrintPassLen, 32, 0xA0);
    dev.nOutputMethod = 3;
    SetText(dev.szBoxFileName, u"Report");
    SetText(dev.szBoxNumber, u"12");
    return dev;
}

// Builds directly on the spooler sandbox without loading a cipher key file; passwords are compared
// as the raw bytes that were set.
class AuthSettingsTest : public spool_test::SpoolerTest {
protected:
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
};

// Record offset, private-settings offset and bytes of each field the record carries.
struct FieldPlace {
    size_t record;
    size_t oem;
    size_t size;
};
// The record has its own field order: the secure-print fields come last in it but first in the
// settings. Texts count two bytes per character, so 162 bytes are 81 characters and 26 are 13.
// Odd-sized fields leave a gap before the next SHORT: the user password ends at 245 and its length
// sits at 246. The last field ends at 460 + 2 = 462.
constexpr FieldPlace kPackedFields[] = {
    {0, 6856, 1},   {2, 6858, 162}, {164, 7020, 81}, {246, 7102, 2}, {248, 7104, 26}, {274, 7130, 73},
    {348, 7204, 2}, {350, 1108, 2}, {352, 604, 34},  {386, 638, 73}, {460, 712, 2},
};

TEST_F(AuthSettingsTest, PackPlacesEveryFieldAtItsOffsetAndUnpackRestoresIt)
{
    const OEMDEV dev = FilledRecord();
    AuthSettingRecord record;
    // The record is filled with 0xEE and only the first 462 bytes are then cleared, so any write
    // by the pack function beyond its own part shows up in the loop over the tail.
    std::memset(&record, 0xEE, sizeof record);
    std::memset(&record, 0, 462);
    Auth_PackAuthSetting(&record, &dev);
    const BYTE* packed = reinterpret_cast<const BYTE*>(&record);
    const BYTE* source = reinterpret_cast<const BYTE*>(&dev);
    for (const FieldPlace& f : kPackedFields)
        EXPECT_EQ(std::memcmp(packed + f.record, source + f.oem, f.size), 0) << "record offset " << f.record;
    // Output method, box file name and box number are the load and save operations' own.
    for (size_t i = 462; i < sizeof record; ++i) ASSERT_EQ(packed[i], 0xEE) << i;

    OEMDEV back{};
    Auth_UnpackAuthSetting(&back, &record);
    const BYTE* unpacked = reinterpret_cast<const BYTE*>(&back);
    for (const FieldPlace& f : kPackedFields)
        EXPECT_EQ(std::memcmp(unpacked + f.oem, source + f.oem, f.size), 0) << "settings offset " << f.oem;
}

// A stored length that does not fit its field is no password: the copy carries length 0 and no
// password bytes, and nothing is read past the field.
struct BadLength {
    const char* field;
    SHORT OEMDEV::*length;
    size_t lengthOffset;  // in the flat record
    size_t bytesOffset;
    size_t bytes;
    SHORT value;
};
// The limits are tried from both sides: 82 and 74 are one more than the fields of 81 and 73 bytes,
// -1 is below zero, and 32767 is the largest SHORT.
const BadLength kBadLengths[] = {
    {"user password 82", &OEMDEV::nUserPassLen, 246, 164, 81, 82},
    {"user password -1", &OEMDEV::nUserPassLen, 246, 164, 81, -1},
    {"department password 74", &OEMDEV::nDepartmentPassLen, 348, 274, 73, 74},
    {"secure-print password 32767", &OEMDEV::nSecurePrintPassLen, 460, 386, 73, 32767},
};

TEST_F(AuthSettingsTest, StoredLengthOutsideItsFieldPacksAsNoPassword)
{
    for (const BadLength& c : kBadLengths) {
        OEMDEV dev = FilledRecord();
        dev.*c.length = c.value;
        AuthSettingRecord record{};
        Auth_PackAuthSetting(&record, &dev);
        const BYTE* packed = reinterpret_cast<const BYTE*>(&record);
        SHORT length = -5;
        std::memcpy(&length, packed + c.lengthOffset, 2);
        EXPECT_EQ(length, 0) << c.field;
        EXPECT_EQ(std::vector<BYTE>(packed + c.bytesOffset, packed + c.bytesOffset + c.bytes),
                  std::vector<BYTE>(c.bytes, 0))
            << c.field;

        // The same length arriving in a flat record gives no password in the settings.
        AuthSettingRecord incoming{};
        Auth_PackAuthSetting(&incoming, &dev);
        // Packing has already turned the bad length into 0, so it is put back by hand, with
        // password bytes that are not zero. The target starts with a valid password, so a length
        // of 0 afterwards must have been written by the unpack function.
        std::memcpy(reinterpret_cast<BYTE*>(&incoming) + c.lengthOffset, &c.value, 2);
        std::memset(reinterpret_cast<BYTE*>(&incoming) + c.bytesOffset, 0x55, c.bytes);
        OEMDEV back = FilledRecord();
        Auth_UnpackAuthSetting(&back, &incoming);
        EXPECT_EQ(back.*c.length, 0) << c.field;
    }
}

// Subkey, value, type and size of each stored value of FilledRecord().
struct StoredValue {
    const char16_t* subKey;
    const char16_t* name;
    DWORD type;
    DWORD size;
};
// Text sizes include the NUL: "Anna Berg" is 9 characters, so (9 + 1) * 2 = 20 bytes. Password
// sizes are the stored lengths, 72 and not the 81 bytes of the field. The user type is one byte in
// the settings but a four-byte DWORD here, while the output method stays a single byte.
constexpr StoredValue kStoredValues[] = {
    {u"\\Authentication", u"UserType", REG_DWORD, 4},
    {u"\\Authentication", u"UserName", REG_SZ, 20},
    {u"\\Authentication", u"UserPass", REG_BINARY, 72},
    {u"\\Authentication", u"UserServerSetting", REG_DWORD, 4},
    {u"\\AccountTrack", u"DepartmentName", REG_SZ, 12},
    {u"\\AccountTrack", u"DepartmentPass", REG_BINARY, 48},
    {u"\\SecurePrint", u"ID", REG_SZ, 10},
    {u"\\SecurePrint", u"Pass", REG_BINARY, 32},
    {u"\\OutputMethod", u"OutputMethodValue", REG_BINARY, 1},
    {u"\\BoxFileName", u"BoxFileNameValue", REG_SZ, 14},
    {u"\\BoxNumber", u"BoxNumberValue", REG_SZ, 6},
};

TEST_F(AuthSettingsTest, SaveWritesEachValueWithItsTypeAndSizeAndLoadReadsItBack)
{
    HANDLE printer = Open();
    const OEMDEV dev = FilledRecord();
    ASSERT_EQ(Auth_SaveAuthSetting(printer, &dev), TRUE);
    for (const StoredValue& v : kStoredValues) {
        HKEY key = OpenKey(spool_test::kPrinter, v.subKey);
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(key, v.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(size, v.size);
        RegCloseKey(key);
    }
    OEMDEV loaded{};
    // 99 is neither the saved value nor the default of 1, so the 7 expected below can only come
    // from the registry.
    loaded.nServerSetting = 99;
    EXPECT_EQ(Auth_LoadAuthSetting(printer, &loaded, nullptr), TRUE);
    EXPECT_EQ(loaded.bNamedUser, 1);
    EXPECT_EQ(std::u16string(loaded.szUserName), u"Anna Berg");
    EXPECT_EQ(loaded.nUserPassLen, 72);
    EXPECT_EQ(std::memcmp(loaded.abUserPass, dev.abUserPass, sizeof dev.abUserPass), 0);
    EXPECT_EQ(std::u16string(loaded.szDepartmentName), u"Sales");
    EXPECT_EQ(loaded.nDepartmentPassLen, 48);
    EXPECT_EQ(std::memcmp(loaded.abDepartmentPass, dev.abDepartmentPass, sizeof dev.abDepartmentPass), 0);
    EXPECT_EQ(loaded.nServerSetting, 7);
    EXPECT_EQ(std::u16string(loaded.szSecurePrintId), u"4711");
    EXPECT_EQ(loaded.nSecurePrintPassLen, 32);
    EXPECT_EQ(loaded.nOutputMethod, 3);
    EXPECT_EQ(std::u16string(loaded.szBoxFileName), u"Report");
    EXPECT_EQ(std::u16string(loaded.szBoxNumber), u"12");
}

TEST_F(AuthSettingsTest, UserWithoutStoredValuesLoadsAsPublicUserOnServerOne)
{
    // Loading into a filled record shows that old contents are replaced. The result is FALSE, yet
    // the record holds usable defaults, so a caller can go on with it.
    OEMDEV loaded = FilledRecord();
    EXPECT_EQ(Auth_LoadAuthSetting(Open(), &loaded, nullptr), FALSE);
    EXPECT_EQ(loaded.bNamedUser, 0);
    EXPECT_EQ(loaded.nServerSetting, 1);
    EXPECT_EQ(loaded.szUserName[0], 0);
    EXPECT_EQ(loaded.nUserPassLen, 0);
    EXPECT_EQ(loaded.nDepartmentPassLen, 0);
    EXPECT_EQ(loaded.nSecurePrintPassLen, 0);
    EXPECT_EQ(loaded.nOutputMethod, 0);
    EXPECT_EQ(loaded.szBoxNumber[0], 0);
}

// The stored password's size is its length: 72 and 0 bytes read back as such.
TEST_F(AuthSettingsTest, StoredPasswordSizeIsItsLength)
{
    HANDLE printer = Open();
    // The order matters: the empty password is saved over the one of 72 bytes, so it must replace
    // the old value and not leave it in place. An empty password is a present value, and the group
    // read still returns TRUE.
    for (int length : {72, 0}) {
        OEMDEV dev = FilledRecord();
        SetPassword(dev.abUserPass, &dev.nUserPassLen, length, 0x30);
        ASSERT_EQ(Auth_SaveAuthSetting(printer, &dev), TRUE);
        AuthSettingRecord record{};
        EXPECT_EQ(Auth_ReadAuthenticationValues(printer, &record), TRUE) << length;
        EXPECT_EQ(record.userPassLen, length);
        // Compares the whole field and not only the stored length, so the bytes after the password
        // must be zero as well.
        EXPECT_EQ(std::memcmp(record.userPass, dev.abUserPass, sizeof record.userPass), 0) << length;
    }
}

// A value larger than its field reads as missing; the group and the load report it.
TEST_F(AuthSettingsTest, ValueLargerThanItsFieldReadsAsMissing)
{
    HANDLE printer = Open();
    const OEMDEV dev = FilledRecord();
    ASSERT_EQ(Auth_SaveAuthSetting(printer, &dev), TRUE);
    const char16_t thirteen[] = u"Research Team";  // 13 characters: 28 bytes with the NUL
    // The field holds 26 bytes, so a text of 28 is dropped as a whole and not cut to fit. The
    // password of 74 bytes is one too long for its 73 in the same way.
    SetValue(u"\\AccountTrack", u"DepartmentName", REG_SZ, thirteen, sizeof thirteen);
    const std::vector<BYTE> longPass(74, 0x41);
    SetValue(u"\\SecurePrint", u"Pass", REG_BINARY, longPass.data(), 74);
    OEMDEV loaded{};
    EXPECT_EQ(Auth_LoadAuthSetting(printer, &loaded, nullptr), FALSE);
    EXPECT_EQ(loaded.szDepartmentName[0], 0);
    EXPECT_EQ(loaded.nSecurePrintPassLen, 0);
    // One bad value does not stop the load: the user name still arrives although the result is
    // FALSE. Callers that ignore the result get a mix of stored values and empty ones.
    EXPECT_EQ(std::u16string(loaded.szUserName), u"Anna Berg");
    // Twelve characters fit.
    const char16_t twelve[] = u"Research Tea";
    // 12 characters and the NUL take (12 + 1) * 2 = 26 bytes, exactly the field size, so the limit
    // itself is allowed.
    SetValue(u"\\AccountTrack", u"DepartmentName", REG_SZ, twelve, sizeof twelve);
    AuthSettingRecord record{};
    EXPECT_EQ(Auth_ReadAccountTrackValues(printer, &record), TRUE);
    EXPECT_EQ(std::u16string(record.departmentName), twelve);
}

// A text stored without its NUL still ends within its field.
TEST_F(AuthSettingsTest, TextFillingItsFieldWithoutNulEndsInsideTheField)
{
    HANDLE printer = Open();
    // 81 characters without a NUL take 162 bytes and so pass the size check. The last one gives
    // way to the terminator, which leaves 80. Only the user name is stored here, so the result of
    // the group read is not looked at.
    std::vector<char16_t> full(81, u'x');
    SetValue(u"\\Authentication", u"UserName", REG_SZ, full.data(), 162);
    AuthSettingRecord record{};
    Auth_ReadAuthenticationValues(printer, &record);
    EXPECT_EQ(record.userName[80], 0);
    EXPECT_EQ(std::u16string(record.userName).size(), 80u);
}

TEST_F(AuthSettingsTest, PrinterConnectionNameLosesItsLeadingBackslashes)
{
    const char16_t connection[] = u"\\\\PRINTSRV\\Floor 2";
    platform::PrinterInstall install;
    install.name = connection;
    install.port = u"IP_192.0.2.11";
    install.driverName = spool_test::kDriver;
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;
    HANDLE printer = Open(PRINTER_ALL_ACCESS, connection);
    WCHAR path[260] = {};
    ASSERT_EQ(Auth_FormatPrinterKeyPath(printer, path), TRUE);
    // Only the two leading backslashes go. The one between server and printer stays and acts as a
    // key separator, so the settings lie in a key "Floor 2" below "PRINTSRV".
    EXPECT_EQ(std::u16string(path), std::u16string(kKeyBase) + u"PRINTSRV\\Floor 2");
    ASSERT_EQ(Auth_WriteUserType(printer, 1), TRUE);
    // Reads the value back through a path built by the test, so the written location is checked
    // independently of Auth_FormatPrinterKeyPath.
    HKEY key = OpenKey(u"PRINTSRV\\Floor 2", u"\\Authentication");
    DWORD value = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"UserType", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    RegCloseKey(key);
}

TEST_F(AuthSettingsTest, AnswersAreReadOnlyWithTheirExactSize)
{
    HANDLE printer = Open();
    InterimUI answers{};
    answers.renewalFlag = 77;
    answers.answerCount = 2;
    EXPECT_EQ(Auth_WriteInterimUITmp(printer, &answers), 0);  // 0: written
    InterimUI read{};
    EXPECT_EQ(Auth_ReadInterimUITmp(printer, &read), TRUE);
    EXPECT_EQ(read.renewalFlag, 77u);
    // The working and the accepted answers are separate values, so writing the first does not make
    // the second readable.
    EXPECT_EQ(Auth_ReadInterimUI(printer, &read), FALSE);
    // A value of another size is refused as a whole, so a change to the size of InterimUI makes
    // answers already stored unreadable.
    const std::vector<BYTE> shortValue(4470, 1);
    SetValue(u"\\Middle Server Setting", u"InterimUI", REG_BINARY, shortValue.data(), 4470);
    EXPECT_EQ(Auth_ReadInterimUI(printer, &read), FALSE);
}

TEST_F(AuthSettingsTest, CountsAreReadOnlyAsFourByteValues)
{
    HANDLE printer = Open();
    LONG count = -1;
    EXPECT_EQ(Auth_ReadUpdateCount(printer, &count), FALSE);
    // The write functions for counts return 0 on success, while the read functions return TRUE, so
    // the two results must not be tested alike. The value is one below the largest LONG and must
    // survive unchanged.
    EXPECT_EQ(Auth_WriteUpdateCount(printer, 2147483646), 0);
    EXPECT_EQ(Auth_ReadUpdateCount(printer, &count), TRUE);
    EXPECT_EQ(count, 2147483646);
    // A null target is allowed and turns the read into a check that the count exists.
    EXPECT_EQ(Auth_ReadUpdateCount(printer, nullptr), TRUE);
    // Two bytes would fit into a LONG but are refused, not widened to 5. Writing the count again
    // replaces the bad value, type and size included, and makes it readable.
    const WORD two = 5;
    SetValue(u"\\Middle Server Setting", u"LastUpdateCount", REG_BINARY, &two, 2);
    EXPECT_EQ(Auth_ReadLastUpdateCount(printer, &count), FALSE);
    EXPECT_EQ(Auth_WriteLastUpdateCount(printer, 9), 0);
    EXPECT_EQ(Auth_ReadLastUpdateCount(printer, &count), TRUE);
    EXPECT_EQ(count, 9);
}

}  // namespace
