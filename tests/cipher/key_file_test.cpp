// The key file: the shipped file as installed beside the libraries, and crafted files that break
// one rule each, which must give no keys at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <utility>

#include "key_file.h"
#include "key_fixture.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

// Tests that go through a Windows path need the sandbox set up by this fixture. The KeyFileFormat
// tests further down hand text straight to the parser and so use plain TEST.
class KeyFile : public testing_support::SandboxTest {};

std::u16string InstalledKeyPath()
{
    return std::u16string(platform::kPrinterDriverDirectory) + u"\\" + kCipherKeyFileName;
}

TEST_F(KeyFile, ShippedFileHoldsTheDocumentedTables)
{
    CipherKeyTables tables;
    KeyFileResult result = Auth_LoadCipherKeyFile(InstalledKeyPath().c_str(), &tables);
    ASSERT_EQ(result.status, KeyFileStatus::ok) << "line " << result.line;

    // The set drops the order and any repeats. The separate check that the count is 21, the size
    // of the expected set, is what shows that no pair occurs twice.
    std::set<std::pair<int32_t, int32_t>> des;
    for (size_t i = 0; i < tables.desCount; ++i) des.insert({tables.des[i].keyId, tables.des[i].subId});
    const std::set<std::pair<int32_t, int32_t>> expectedDes = {
        {1, 0},   {2, 1},   {2, 2},   {3, 0},   {4, 0},   {5, 0},   {5, 1},   {5, 2},   {5, 3},   {6, 0},  {101, 1},
        {101, 2}, {101, 3}, {101, 4}, {102, 1}, {102, 2}, {102, 3}, {103, 1}, {103, 2}, {103, 3}, {255, 0}};
    EXPECT_EQ(tables.desCount, 21u);
    EXPECT_EQ(des, expectedDes);
    // The default key sits one past the counted entries, at index desCount, and carries kEndKeyId.
    // Loops over the counted entries therefore do not see it.
    EXPECT_EQ(tables.des[tables.desCount].keyId, kEndKeyId);

    EXPECT_EQ(tables.aesCount, 37u);
    for (size_t i = 0; i < tables.aesCount; ++i) {
        // Indexes 0 to 35 must hold key ids 1 to 36 in rising order, and index 36 holds 255.
        // Unlike the DES check, this one fixes the position of each entry.
        EXPECT_EQ(tables.aes[i].keyId, i < 36 ? static_cast<int32_t>(i + 1) : 255);
        EXPECT_EQ(tables.aes[i].subId, 0);
    }
    EXPECT_EQ(tables.aes[tables.aesCount].keyId, kEndKeyId);
    // The length is given because the check covers exactly 20 characters and does not depend on a
    // terminating NUL.
    for (char c : std::string(tables.fallbackKey, 20)) EXPECT_TRUE(c >= '0' && c <= '9');
}

// Key material is installed readable by its owner only.
TEST_F(KeyFile, InstalledFileIsOwnerOnly)
{
    struct stat info {};
    ASSERT_EQ(stat((testing_support::DriverDirectory() + "/QELMAR_K.DAT").c_str(), &info), 0);
    // The mask 0077 selects the group and other permission bits, so a mode of 0600 or 0400 passes
    // and 0640 fails.
    EXPECT_EQ(info.st_mode & 0077, 0u);
}

// Three different causes share one status: a name that does not exist, a path that climbs above
// the drive root, and a null path. A caller cannot tell them apart from the result.
TEST_F(KeyFile, MissingFileOrPathOutsideTheSandboxCannotBeRead)
{
    CipherKeyTables tables;
    std::u16string missing = std::u16string(platform::kPrinterDriverDirectory) + u"\\NOFILE.DAT";
    EXPECT_EQ(Auth_LoadCipherKeyFile(missing.c_str(), &tables).status, KeyFileStatus::cannotRead);
    EXPECT_EQ(Auth_LoadCipherKeyFile(u"C:\\..\\..\\etc\\passwd", &tables).status, KeyFileStatus::cannotRead);
    EXPECT_EQ(Auth_LoadCipherKeyFile(nullptr, &tables).status, KeyFileStatus::cannotRead);
}

// A small well-formed file; each case below changes one thing.
const std::string kValid = "qelmar-cipher-keys 1\n"
                           "des-order 7 6 5 4 3 2 1 0\n"
                           "aes-order 19 18 17 16 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0\n"
                           "des 1 0 0123456789ABCDEF   # a comment\n"
                           "des 2 1 1111111111111111\n"
                           "des 2 2 2222222222222222\n"
                           "des-default FEDCBA9876543210\n"
                           "\n"
                           "aes 1 0 abcdefghijABCDEFGHIJ\n"
                           "aes-default ZYXWVUTSRQzyxwvutsrq\n"
                           "fallback 01234567890123456789\n"
                           "end 3 1\n";

// Changes the first occurrence only, so `from` must be chosen to hit the intended line of kValid.
// If the text is not found, the expectation names it and std::string::replace then throws
// out_of_range, so a case never runs on an unchanged file by mistake.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(KeyFileFormat, SmallValidFileParses)
{
    CipherKeyTables tables;
    ASSERT_EQ(Auth_ParseCipherKeys(kValid, &tables).status, KeyFileStatus::ok);
    EXPECT_EQ(tables.desCount, 3u);
    // Index 3 is the end entry behind the three des records, and 0xFE is the first byte of the
    // des-default line. Keys are thus kept in file order; the des-order numbers are stored beside
    // them and applied later.
    EXPECT_EQ(tables.des[3].key[0], 0xFE);
    EXPECT_EQ(std::string(tables.aes[1].keyString, 20), "ZYXWVUTSRQzyxwvutsrq");
    EXPECT_EQ(tables.desOrder[0], 7);
    // One line ending in CR LF among LF lines must still parse, so the two endings may be mixed
    // within a file.
    CipherKeyTables crlf;
    EXPECT_EQ(Auth_ParseCipherKeys(Replace(kValid, "des 2 1 1111111111111111\n", "des 2 1 1111111111111111\r\n"), &crlf)
                  .status,
              KeyFileStatus::ok);
}

struct BadFile {
    const char* name;
    std::string text;
    // Line the parser must report, counted from 1. For something found missing at the end of the
    // text it is the line after the last one.
    int line;
};

TEST(KeyFileFormat, EachBrokenRuleRefusesTheWholeFile)
{
    const BadFile cases[] = {
        {"empty file", "", 1},
        {"no header", kValid.substr(kValid.find('\n') + 1), 1},
        {"wrong version", Replace(kValid, "qelmar-cipher-keys 1", "qelmar-cipher-keys 2"), 1},
        {"cut before end", kValid.substr(0, kValid.find("aes-default")), 10},
        {"end count wrong", Replace(kValid, "end 3 1", "end 2 1"), 12},
        {"record after end", kValid + "des 9 0 0000000000000000\n", 13},
        {"unknown record", Replace(kValid, "fallback", "fallbock"), 11},
        {"DES key too short", Replace(kValid, "1111111111111111", "111111111111111"), 5},
        {"DES key not hex", Replace(kValid, "1111111111111111", "11111111111111G1"), 5},
        {"AES string too long", Replace(kValid, "abcdefghijABCDEFGHIJ", "abcdefghijABCDEFGHIJK"), 9},
        {"AES string punctuation", Replace(kValid, "abcdefghijABCDEFGHIJ", "abcdefghij-BCDEFGHIJ"), 9},
        {"fallback not decimal", Replace(kValid, "01234567890123456789", "0123456789012345678a"), 11},
        {"order repeats", Replace(kValid, "des-order 7 6 5", "des-order 7 7 5"), 2},
        {"order out of range", Replace(kValid, "des-order 7", "des-order 8"), 2},
        {"order too short", Replace(kValid, "3 2 1 0\naes-order", "3 2 1\naes-order"), 2},
        {"key id 0", Replace(kValid, "des 1 0 ", "des 0 0 "), 4},
        {"negative sub id", Replace(kValid, "des 2 2 ", "des 2 -2 "), 6},
        {"pair repeated", Replace(kValid, "des 2 2 ", "des 2 1 "), 6},
        {"key id run split",
         Replace(kValid, "des 2 2 2222222222222222\n", "des 3 0 2222222222222222\ndes 2 2 2222222222222222\n"), 7},
        {"default twice", Replace(kValid, "fallback", "des-default FEDCBA9876543210\nfallback"), 11},
        {"missing fallback", Replace(kValid, "fallback 01234567890123456789\n", ""), 12},
        {"control byte", Replace(kValid, "des 2 1", "des\x01 2 1"), 5},
        {"byte above ASCII", Replace(kValid, "# a comment", "# \xC3\xA9"), 4},
        {"line too long", Replace(kValid, "# a comment", "#" + std::string(250, 'x')), 4},
        {"number too long", Replace(kValid, "des 1 0 ", "des 00000000001 0 "), 4},
    };
    for (const BadFile& c : cases) {
        CipherKeyTables tables;
        KeyFileResult result = Auth_ParseCipherKeys(c.text, &tables);
        EXPECT_EQ(result.status, KeyFileStatus::badFormat) << c.name;
        EXPECT_EQ(result.line, c.line) << c.name;
        // Most of these texts have good records before the faulty line; the record after end
        // follows a complete file. A count of 0 shows that those earlier records are not left in
        // the caller's tables.
        EXPECT_EQ(tables.desCount, 0u) << c.name << ": nothing of a refused file is kept";
        EXPECT_EQ(tables.fallbackKey[0], 0) << c.name;
    }
}

TEST(KeyFileFormat, TablesAreLimited)
{
    std::string text = "qelmar-cipher-keys 1\ndes-order 0 1 2 3 4 5 6 7\n"
                       "aes-order 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n";
    for (int i = 1; i <= 65; ++i) text += "des " + std::to_string(i) + " 0 0000000000000000\n";
    CipherKeyTables tables;
    KeyFileResult result = Auth_ParseCipherKeys(text, &tables);
    EXPECT_EQ(result.status, KeyFileStatus::badFormat);
    EXPECT_EQ(result.line, 3 + 65);
    // One byte over 64 KiB. The text is also a single overlong line, so getting tooLarge instead
    // of badFormat shows that the size is checked before the lines are.
    EXPECT_EQ(Auth_ParseCipherKeys(std::string(64 * 1024 + 1, '#'), &tables).status, KeyFileStatus::tooLarge);
}

}  // namespace
