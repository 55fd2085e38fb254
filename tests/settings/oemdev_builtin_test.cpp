// The compiled-in OEMDEV against a hand-written table of expected values
// (oemdev_builtin_expected.txt): each row's key must be in the key table at the row's offset with
// the row's type, and the record's bytes there must decode to the row's value. Values are decoded
// from the bytes here, not read through the record's members.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "oemdev_checksum.h"
#include "oemdev_table.h"

namespace {

// One row of the expectation table, kept as text. ParseType turns the type column into a size and
// kind, Decode writes the record's bytes in the form of the value column, and the two strings are
// then compared. The line number counts skipped lines too, so messages point to the right place in
// the file.
struct ExpectedField {
    int line;
    size_t offset;
    std::string key;
    std::string type;   // u8 i8 u16 i16 u32 i32 u64 char[n] wchar[n] bytes[n]
    std::string value;  // a number, "text" or zero
};

std::vector<ExpectedField> LoadExpectations()
{
    std::vector<ExpectedField> rows;
    std::ifstream file(OEMDEV_EXPECTED_TABLE);
    // A missing file is reported here and yields no rows; the row count check in the test then
    // stops it.
    EXPECT_TRUE(file) << "cannot open " << OEMDEV_EXPECTED_TABLE;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream in(text);
        ExpectedField row{line, 0, "", "", ""};
        in >> row.offset >> row.key >> row.type;
        // The value is the rest of the line after leading blanks, not a single word, so a quoted
        // text with spaces such as "A B" stays whole.
        std::getline(in >> std::ws, row.value);
        EXPECT_FALSE(row.value.empty()) << "line " << line << " of the expectation table is incomplete";
        rows.push_back(row);
    }
    return rows;
}

const OemSettingKey* FindKey(const std::string& name)
{
    // Compares names exactly, including case, and returns the first match. Null means no such key,
    // which the test reports as a difference.
    for (const OemSettingKey& key : Oem_SettingKeys())
        if (name == key.name) return &key;
    return nullptr;
}

// Size in bytes and kind of a type column entry.
bool ParseType(const std::string& type, size_t& size, OemValueKind& kind)
{
    struct Scalar {
        const char* name;
        size_t size;
        OemValueKind kind;
    };
    static const Scalar scalars[] = {
        {"u8", 1, OemValueKind::Unsigned},  {"i8", 1, OemValueKind::Signed},    {"u16", 2, OemValueKind::Unsigned},
        {"i16", 2, OemValueKind::Signed},   {"u32", 4, OemValueKind::Unsigned}, {"i32", 4, OemValueKind::Signed},
        {"u64", 8, OemValueKind::Unsigned},
    };
    for (const Scalar& scalar : scalars) {
        if (type == scalar.name) {
            size = scalar.size;
            kind = scalar.kind;
            return true;
        }
    }
    const size_t open = type.find('[');
    if (open == std::string::npos) return false;
    const std::string base = type.substr(0, open);
    // stoul stops at the closing bracket, and it throws if no digit follows the opening one. For
    // wchar[32] the base is "wchar", the count 32 and the size 64 bytes, since a UTF-16 unit takes
    // two.
    const size_t count = std::stoul(type.substr(open + 1));
    if (base == "char") kind = OemValueKind::AnsiText, size = count;
    else if (base == "wchar") kind = OemValueKind::WideText, size = count * 2;
    else if (base == "bytes") kind = OemValueKind::Bytes, size = count;
    else return false;
    return true;
}

// The field's bytes decoded as the row's type, written like the row's value column.
std::string Decode(const BYTE* bytes, size_t size, OemValueKind kind)
{
    switch (kind) {
    case OemValueKind::Unsigned:
    case OemValueKind::Signed: {
        unsigned long long bits = 0;
        // Puts the value together from little-endian bytes, whatever the field's alignment: 34 12
        // gives 0x1234, written as 4660.
        for (size_t i = 0; i < size; ++i) bits |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
        // With the top bit set, 2 to the power of the field's width is subtracted: a one-byte 0xFE
        // is 254, and 254 - 256 gives -2. The size < 8 test keeps the shift below 64 bits.
        if (kind == OemValueKind::Signed && size < 8 && (bits >> (8 * size - 1)) != 0)
            return std::to_string(static_cast<long long>(bits) - (1LL << (8 * size)));
        return std::to_string(bits);
    }
    case OemValueKind::AnsiText: {
        std::string text;
        // Ends at the first zero byte or at the end of the field, so a text that fills its field
        // needs no terminator.
        for (size_t i = 0; i < size && bytes[i]; ++i) text += static_cast<char>(bytes[i]);
        return "\"" + text + "\"";
    }
    case OemValueKind::WideText: {
        std::string text;  // the expected texts are ASCII
        // Works on whole two-byte units and ends at a zero one. A unit with a non-zero high byte
        // becomes '?', which shows up as a difference from an ASCII text.
        for (size_t i = 0; i + 1 < size && (bytes[i] || bytes[i + 1]); i += 2)
            text += bytes[i + 1] ? '?' : static_cast<char>(bytes[i]);
        return "\"" + text + "\"";
    }
    case OemValueKind::Bytes:
        // Byte fields are only tested for being all zero; "non-zero" can't match a row that
        // expects zero.
        for (size_t i = 0; i < size; ++i)
            if (bytes[i]) return "non-zero";
        return "zero";
    }
    return "?";
}

std::string Normalised(const std::string& value)
{
    // Decode writes numbers in decimal, so a hexadecimal value is converted first: 0x10 becomes
    // 16. Decimal numbers, quoted texts and the word zero pass through unchanged.
    if (value.rfind("0x", 0) == 0) return std::to_string(std::stoull(value, nullptr, 16));
    return value;
}

const char* KindName(OemValueKind kind)
{
    // Indexed by the enumerator's numeric value, so the names must stay in the order of
    // OemValueKind.
    static const char* const names[] = {"unsigned", "signed", "ANSI text", "UTF-16 text", "bytes"};
    return names[static_cast<int>(kind)];
}

const BYTE* BuiltInBytes() { return reinterpret_cast<const BYTE*>(&Oem_BuiltInOEMDev()); }

TEST(OemBuiltInTest, FieldsMatchTheExpectationTable)
{
    const std::vector<ExpectedField> rows = LoadExpectations();
    // Keeps the test from passing on an empty or cut-off table, where the loop would find little
    // or nothing to compare.
    ASSERT_GT(rows.size(), 200u);
    // Differences are collected and checked once at the end, so one run lists all the rows that
    // disagree.
    std::ostringstream differences;
    for (const ExpectedField& row : rows) {
        size_t size = 0;
        OemValueKind kind{};
        if (!ParseType(row.type, size, kind)) {
            differences << "line " << row.line << ": unknown type " << row.type << "\n";
            continue;
        }
        const OemSettingKey* key = FindKey(row.key);
        if (!key) {
            differences << row.key << ": not in the key table\n";
            continue;
        }
        if (key->offset != row.offset || key->size != size || key->kind != kind)
            differences << row.key << ": key table has offset " << key->offset << ", " << key->size << " bytes "
                        << KindName(key->kind) << "; expected offset " << row.offset << ", " << size << " bytes "
                        << KindName(kind) << "\n";
        // Uses the row's offset and size, not the key table's, so a wrong key table entry and a
        // wrong value are reported independently.
        const std::string actual = Decode(BuiltInBytes() + row.offset, size, kind);
        if (actual != Normalised(row.value))
            differences << row.key << " at " << row.offset << ": built-in " << actual << ", expected " << row.value
                        << "\n";
    }
    EXPECT_EQ(differences.str(), "");
}

TEST(OemBuiltInTest, CarriesItsChecksumAndValidates)
{
    const BYTE* bytes = BuiltInBytes();
    // Adds the first 8976 bytes as 2244 little-endian DWORDs, wrapping modulo 2 to the 32nd; the
    // sum is stored in the four bytes after them. The cast on the top byte makes the shift by 24
    // unsigned, since a byte of 0x80 or more would not fit in an int.
    DWORD sum = 0;
    for (size_t i = 0; i < 8976; i += 4)
        sum += bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | DWORD(bytes[i + 3]) << 24;
    const DWORD stored = bytes[8976] | bytes[8977] << 8 | bytes[8978] << 16 | DWORD(bytes[8979]) << 24;
    EXPECT_EQ(stored, sum);
    // The sum above is worked out apart from the library's own check, so both have to agree about
    // the record.
    EXPECT_EQ(Oem_CheckRecord(Oem_BuiltInOEMDev()), OemRecordFault::None);
}

TEST(OemBuiltInTest, ReservedBytesAreZero)
{
    // Marks each byte that a key covers; what stays unmarked is reserved. Keys must lie inside the
    // record, because the index into `named` is not checked.
    std::vector<bool> named(sizeof(OEMDEV), false);
    for (const OemSettingKey& key : Oem_SettingKeys())
        for (size_t i = key.offset; i < size_t(key.offset) + key.size; ++i) named[i] = true;
    const BYTE* bytes = BuiltInBytes();
    for (size_t i = 0; i < sizeof(OEMDEV); ++i)
        if (!named[i]) {
            // A byte reported here is either set by mistake or belongs to a field that has no
            // entry in the key table.
            EXPECT_EQ(bytes[i], 0) << "reserved byte " << i;
        }
}

}  // namespace
