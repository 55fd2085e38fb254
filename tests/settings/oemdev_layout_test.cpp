// The OEMDEV layout as callers use it: fields at odd offsets read and written through their
// members on a record at an odd address, and the settings-key table's names and marks. The
// compile-time pins in oemdev_table.cpp fix every offset; this checks the access and the table.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <type_traits>
#include <set>
#include <string>
#include <utility>

#include "oemdev_table.h"

namespace {

// A field reached through its member path, with its offset and width in the stored record.
struct MemberCase {
    const char* name;
    size_t offset;
    size_t size;
    void (*write)(OEMDEV&, long long);
    long long (*read)(const OEMDEV&);
};

#define MEMBER_CASE(member, offset)                                                                                    \
    MemberCase                                                                                                         \
    {                                                                                                                  \
#member, offset, sizeof(std::declval<OEMDEV&>().member),                          \
               [](OEMDEV& r, long long v) { r.member = static_cast<std::remove_reference_t<decltype(r.member)>>(v); }, \
               [](const OEMDEV& r) { return static_cast<long long>(r.member); }                                    \
    }

const MemberCase kMembers[] = {
    MEMBER_CASE(sizInUserDefPaperMM.cx, 81),
    MEMBER_CASE(sizInUserDefPaperMM.cy, 83),
    MEMBER_CASE(sizOutUserDefPaperMM.cx, 103),
    MEMBER_CASE(sizOutUserDefPaperMM.cy, 105),
    MEMBER_CASE(PTInfoAuto.nValue, 157),
    MEMBER_CASE(PTInfoAuto.nPaperType2, 161),
    MEMBER_CASE(PTInfoEach[3].nValue, 168 + 3 * 43 + 32),
    MEMBER_CASE(PTInfoEach[9].nPaperColor, 168 + 9 * 43 + 40),
    MEMBER_CASE(CoverMFP.nPIFCoverTray, 2525),
    MEMBER_CASE(CoverMFP.nPIFCoverNum, 2527),
    MEMBER_CASE(CoverMFP.nPerPageList, 2535),
    MEMBER_CASE(WmkInfo.crColor, 2962),
    MEMBER_CASE(WmkInfo.ptWmkPos.y, 2972),
    MEMBER_CASE(DateTimePageNo.nDT_PagetoPrint, 3053),
    MEMBER_CASE(DateTimePageNo.nPN_StartPage, 3060),
    MEMBER_CASE(CP_DateTime.bTimeFormat, 3082),
    MEMBER_CASE(ColorAdjustMFP.EachEtcType2.Match.nBrightness, 3255),
    MEMBER_CASE(SimProfile.dwSrcType, 3478),
    MEMBER_CASE(SubTTFontNameNumber[26], 6584),
    MEMBER_CASE(TrayEntryNameSetInfo.PBTaryEntryName.nValueTray, 7590 + 258),
    MEMBER_CASE(hPrinter, 56),
    MEMBER_CASE(dwChecksum, 8976),
};

long long ReadLittleEndian(const BYTE* bytes, size_t size, bool isSigned)
{
    unsigned long long bits = 0;
    for (size_t i = 0; i < size; ++i) bits |= static_cast<unsigned long long>(bytes[i]) << (8 * i);
    if (isSigned && size < 8 && (bits >> (8 * size - 1)) != 0)
        return static_cast<long long>(bits) - (1LL << (8 * size));
    return static_cast<long long>(bits);
}

// Records at both parities of address, so even-offset fields also sit at odd addresses.
class OemLayoutTest : public ::testing::TestWithParam<size_t> {
protected:
    OEMDEV& RecordAt(size_t shift)
    {
        std::memset(buffer_, 0, sizeof(buffer_));
        return *new (buffer_ + shift) OEMDEV{};
    }
    alignas(8) BYTE buffer_[sizeof(OEMDEV) + 8];
};

TEST_P(OemLayoutTest, MembersWriteAndReadTheirOwnBytes)
{
    OEMDEV& record = RecordAt(GetParam());
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&record);
    for (const MemberCase& field : kMembers) {
        // A pattern that fills every byte of the field with a different value and sets the top
        // bit, so a wrong width, offset or byte order shows.
        const long long pattern = static_cast<long long>(0x8877665544332211ULL >> (8 * (8 - field.size)));
        field.write(record, pattern);
        const bool isSigned = field.read(record) < 0;
        EXPECT_EQ(ReadLittleEndian(bytes + field.offset, field.size, isSigned), field.read(record)) << field.name;
        EXPECT_EQ(bytes[field.offset + field.size - 1], 0x88) << field.name;
        if (field.offset > 0) {
            EXPECT_EQ(bytes[field.offset - 1], 0) << field.name << ": byte before written";
        }
        if (field.offset + field.size < sizeof(OEMDEV)) {
            EXPECT_EQ(bytes[field.offset + field.size], 0) << field.name << ": byte after written";
        }
        field.write(record, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, OemLayoutTest, ::testing::Values(0, 1, 3));

TEST(OemSettingKeysTest, NamesAreUniqueAndFieldsInOffsetOrder)
{
    std::set<std::string> names;
    size_t end = 0;
    for (const OemSettingKey& key : Oem_SettingKeys()) {
        EXPECT_TRUE(names.insert(key.name).second) << "duplicate key " << key.name;
        EXPECT_EQ(std::string(key.name).find(' '), std::string::npos) << key.name;
        EXPECT_GE(key.offset, end) << key.name << " overlaps the field before it";
        end = size_t(key.offset) + key.size;
        if (key.kind == OemValueKind::WideText) {
            EXPECT_EQ(key.size % 2, 0u) << key.name;
        }
    }
    EXPECT_LE(end, sizeof(OEMDEV));
    EXPECT_GT(names.size(), 600u);
}

std::set<std::string> KeysWith(bool (OemSettingKey::*test)() const, bool wanted)
{
    std::set<std::string> names;
    for (const OemSettingKey& key : Oem_SettingKeys())
        if ((key.*test)() == wanted) names.insert(key.name);
    return names;
}

TEST(OemSettingKeysTest, FieldsKeptOutOfSettingsFiles)
{
    // Transient, authentication, e-mail, host and Easy Set fields.
    const std::set<std::string> expected = {
        "hPrinter",
        "byWeightUnitDoc",
        "szSecurePrintId",
        "abSecurePrintPass",
        "nSecurePrintPassLen",
        "szBoxFileName",
        "szBoxNumber",
        "nServerSetting",
        "szTreeDomainName",
        "szExpenseCode",
        "abExpenseCodePass",
        "nExpenseCodePassLen",
        "byImageEdge",
        "byTextEdge",
        "byGraphicsEdge",
        "bUserAuthentication",
        "bAccountTrackOn",
        "bEmailNotify",
        "szEmailAddress",
        "bNamedUser",
        "szUserName",
        "abUserPass",
        "nUserPassLen",
        "szDepartmentName",
        "abDepartmentPass",
        "nDepartmentPassLen",
        "szAccessNumber",
        "bRotate270",
        "byDeviceFontCount",
        "byEasySetKind",
        "szEasySetName",
        "szHostApp",
        "dwHostAppVersion",
        "byHostFlag",
        "abEntryPaperEnable",
        "dwChecksum",
    };
    EXPECT_EQ(KeysWith(&OemSettingKey::InSettingsFiles, false), expected);
}

TEST(OemSettingKeysTest, PasswordFieldsAreMarked)
{
    // The two passwords the settings files carry (encrypted) and the four kept out of them.
    const std::set<std::string> expected = {"abSecurePrintPass", "szZQUserKey", "szZQSectionKey",
                                            "abExpenseCodePass", "abUserPass",  "abDepartmentPass"};
    EXPECT_EQ(KeysWith(&OemSettingKey::IsPassword, true), expected);
}

}  // namespace
