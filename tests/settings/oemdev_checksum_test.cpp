// The record checksum on known bytes, finding a record inside a DEVMODE's driver extra, and the
// validation of a record: each way of being invalid, and what validation leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oemdev_checksum.h"
#include "oemdev_table.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace {

constexpr DWORD kUntouched = 0xC0FFEE;

BYTE* BytesOf(OEMDEV& record) { return reinterpret_cast<BYTE*>(&record); }

void PutU32(BYTE* bytes, DWORD value)
{
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

TEST(OemChecksumTest, SumsLittleEndianWordsBeforeTheChecksumWord)
{
    OEMDEV record{};
    BYTE* bytes = BytesOf(record);
    EXPECT_EQ(Es_OEMDevChecksum(record), 0u);

    bytes[0] = 0x01, bytes[1] = 0x02, bytes[2] = 0x03, bytes[3] = 0x04;  // word 0 = 0x04030201
    bytes[8975] = 0x80;                                                  // top byte of word 2,243
    EXPECT_EQ(Es_OEMDevChecksum(record), 0x04030201u + 0x80000000u);

    // The checksum word itself and the four bytes after it are outside the sum.
    PutU32(bytes + 8976, 0x12345678);
    PutU32(bytes + 8980, 0x9ABCDEF0);
    EXPECT_EQ(Es_OEMDevChecksum(record), 0x84030201u);
}

TEST(OemChecksumTest, WrapsModulo2To32)
{
    OEMDEV record;
    std::memset(&record, 0xFF, sizeof(record));
    // 2,244 words of 0xFFFFFFFF: 2,244 x (2^32 - 1) = -2,244 modulo 2^32.
    EXPECT_EQ(Es_OEMDevChecksum(record), 0u - 2244u);
}

// ---- FindOEMDevPtr

// A DEVMODE of 220 public bytes plus `driverExtra`, inside a buffer with `slack` bytes more, with
// a copy of the built-in record's header (or the whole record) at `recordAt` bytes from its start.
struct DevModeBuffer {
    DevModeBuffer(WORD driverExtra, size_t slack = 0) : bytes(sizeof(DEVMODEW) + driverExtra + slack + sizeof(OEMDEV))
    {
        devmode()->dmSize = sizeof(DEVMODEW);
        devmode()->dmDriverExtra = driverExtra;
    }
    DEVMODEW* devmode() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
    void PlaceRecord(size_t recordAt) { std::memcpy(bytes.data() + recordAt, &Oem_BuiltInOEMDev(), sizeof(OEMDEV)); }
    size_t OffsetOf(const OEMDEV* record) { return reinterpret_cast<const BYTE*>(record) - bytes.data(); }
    std::vector<BYTE> bytes;
};

struct FindCase {
    const char* what;
    WORD driverExtra;
    long recordAt;        // from the start of the DEVMODE; -1 for none
    long expectedAt;      // -1 for null
    DWORD expectedError;  // last error after the call
};

constexpr long kPublic = sizeof(DEVMODEW);

const FindCase kFindCases[] = {
    {"record right after the public part", 8984, kPublic, kPublic, kUntouched},
    {"record after the 4-byte lead of this driver's extra", 8996, kPublic + 4, kPublic + 4, kUntouched},
    {"record at an odd shift", 9003, kPublic + 7, kPublic + 7, kUntouched},
    {"no record in the extra", 8996, -1, -1, ERROR_INVALID_DATA},
    {"header inside the public part is not searched", 8996, kPublic - 12, -1, ERROR_INVALID_DATA},
    {"record beyond the declared extra is not searched", 100, kPublic + 100, -1, ERROR_INVALID_DATA},
    {"truncated record: header with too little extra behind it", 8996, kPublic + 13, -1, ERROR_INVALID_DATA},
    {"extra shorter than the header", 11, kPublic, -1, kUntouched},
    {"no extra at all", 0, -1, -1, kUntouched},
};

TEST(FindOEMDevPtrTest, FindsTheFirstWholeRecordWithinTheDeclaredExtra)
{
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.what);
        DevModeBuffer buffer(c.driverExtra);
        if (c.recordAt >= 0) buffer.PlaceRecord(c.recordAt);
        SetLastError(kUntouched);
        const OEMDEV* found = FindOEMDevPtr(static_cast<const DEVMODEW*>(buffer.devmode()));
        if (c.expectedAt < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(buffer.OffsetOf(found), static_cast<size_t>(c.expectedAt));
        }
        EXPECT_EQ(GetLastError(), c.expectedError);
    }
}

TEST(FindOEMDevPtrTest, NullDevModeIsAnInvalidParameter)
{
    SetLastError(kUntouched);
    EXPECT_EQ(FindOEMDevPtr(static_cast<DEVMODEW*>(nullptr)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FindOEMDevPtrTest, TakesTheFirstOfTwoHeaders)
{
    DevModeBuffer buffer(9100);
    buffer.PlaceRecord(kPublic + 40);
    // Only the three header words of a second record, earlier in the extra.
    std::memcpy(buffer.bytes.data() + kPublic + 2, &Oem_BuiltInOEMDev(), 12);
    OEMDEV* found = FindOEMDevPtr(buffer.devmode());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(buffer.OffsetOf(found), static_cast<size_t>(kPublic + 2));
    EXPECT_NE(Oem_CheckRecord(*found), OemRecordFault::None);  // found, but not a valid record
}

// ---- Validation

struct InvalidCase {
    const char* what;
    void (*spoil)(OEMDEV&);
    OemRecordFault expected;
};

const InvalidCase kInvalidCases[] = {
    {"header size word", [](OEMDEV& r) { r.dmExtraHeader.dwSize = 8996; }, OemRecordFault::Header},
    {"signature", [](OEMDEV& r) { r.dmExtraHeader.dwSignature = 0x584C5054; }, OemRecordFault::Header},
    {"version", [](OEMDEV& r) { r.dmExtraHeader.dwVersion = 2; }, OemRecordFault::Header},
    {"record size word", [](OEMDEV& r) { r.dwRecordSize = 8980; }, OemRecordFault::RecordSize},
    {"other model", [](OEMDEV& r) { std::memcpy(r.szModelCode, "NV8841", 7); }, OemRecordFault::ModelCode},
    {"model code without its NUL", [](OEMDEV& r) { r.szModelCode[6] = 'X'; }, OemRecordFault::ModelCode},
    {"empty model code", [](OEMDEV& r) { std::memset(r.szModelCode, 0, 16); }, OemRecordFault::ModelCode},
    {"other language", [](OEMDEV& r) { std::memcpy(r.szPdlName, "PCL5E", 6); }, OemRecordFault::PdlName},
    {"language name with a longer tail", [](OEMDEV& r) { r.szPdlName[5] = '6'; }, OemRecordFault::PdlName},
};

TEST(OemValidationTest, RefusesEachWayOfBeingInvalid)
{
    for (const InvalidCase& c : kInvalidCases) {
        SCOPED_TRACE(c.what);
        OEMDEV record = Oem_BuiltInOEMDev();
        c.spoil(record);
        Oem_StoreChecksum(record);  // a consistent checksum: the spoiled field alone must fail it
        EXPECT_EQ(Oem_CheckRecord(record), c.expected);
        EXPECT_FALSE(Oem_IsValidRecord(record));
    }
}

TEST(OemValidationTest, AnyChangedByteWithoutNewChecksumIsRefused)
{
    for (size_t offset : {size_t{48}, size_t{81}, size_t{4719}, size_t{8975}}) {
        SCOPED_TRACE(offset);
        OEMDEV record = Oem_BuiltInOEMDev();
        BytesOf(record)[offset] ^= 0x01;
        EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::Checksum);
        Oem_StoreChecksum(record);
        EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
    }
}

TEST(OemValidationTest, LooksAtNothingElse)
{
    // Everything after the language name zero except the checksum; bytes after the NUL of the
    // model code and the four bytes after the checksum set.
    OEMDEV record{};
    std::memcpy(&record, &Oem_BuiltInOEMDev(), offsetof(OEMDEV, bPassthruOff));
    record.szModelCode[10] = 'Z';
    Oem_StoreChecksum(record);
    BytesOf(record)[8983] = 0x5A;
    EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
}

TEST(OemValidationTest, StoredBytesMustBeExactlyOneRecord)
{
    std::vector<BYTE> stored(sizeof(OEMDEV) + 1);
    std::memcpy(stored.data(), &Oem_BuiltInOEMDev(), sizeof(OEMDEV));
    EXPECT_EQ(Oem_CheckRecordBytes(stored.data(), sizeof(OEMDEV)), OemRecordFault::None);
    EXPECT_EQ(Oem_CheckRecordBytes(stored.data(), sizeof(OEMDEV) + 1), OemRecordFault::BufferSize);
    EXPECT_EQ(Oem_CheckRecordBytes(stored.data(), sizeof(OEMDEV) - 4), OemRecordFault::BufferSize);
    EXPECT_EQ(Oem_CheckRecordBytes(nullptr, 0), OemRecordFault::BufferSize);
    // Not aligned for anything wider than a byte.
    std::memmove(stored.data() + 1, stored.data(), sizeof(OEMDEV));
    EXPECT_EQ(Oem_CheckRecordBytes(stored.data() + 1, sizeof(OEMDEV)), OemRecordFault::None);
}

}  // namespace
