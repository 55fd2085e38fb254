// The "OEMDEV" section: its keys against the record layout, what is written and read under the
// restore flags, the output method, fixed settings and the model, and whole-record round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/device_options.h"
#include "model/model_record.h"
#include "model/setting_check.h"
#include "oemdev_checksum.h"
#include "oemdev_table.h"
#include "print_setup.h"
#include "sandbox_fixture.h"
#include "settings_file/oemdev_section.h"
#include "settings_file/settings_text.h"
#include "win/kernel32.h"

namespace {

// Ties Es_FreeSettingsText to the end of the scope, so an ASSERT that leaves a test early still
// releases the document. unique_ptr does not call the deleter for null, so a parse that gives
// nothing needs no special case.
struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

// One byte for each restore flag, with all of them set. A test that is not about the flags passes
// this array, so that no field is held back by them.
constexpr BYTE kAllFlags[8] = {1, 1, 1, 1, 1, 1, 1, 1};

Document Parse(std::u16string_view text)
{
    // The length is passed in UTF-16 units, while Es_FormatSettingsText below reports its length
    // in bytes.
    return Document(Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size())));
}

std::u16string Format(const SettingsText* d)
{
    DWORD bytes = 0;
    LPWSTR text = Es_FormatSettingsText(d, &bytes);
    if (!text) return {};
    // The byte count is halved to get UTF-16 units. The text is copied before GlobalFree, because
    // the formatted block belongs to the caller and is gone after that call.
    std::u16string out(text, bytes / 2);
    GlobalFree(text);
    return out;
}

// Each char becomes one UTF-16 unit without any decoding, so this works for ASCII only. Key names,
// digits and section text built in the tests stay within that.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A zeroed model with just the two colour adjustment members set. Passing it makes the
// "ColorAdjustMFP.EachEtcType2." keys take part; passing null leaves them out.
ModelRecord Type2Model()
{
    ModelRecord model{};
    model.Dlg_ColorAdjust = 1;
    model.Dlg_ColorAdjustType = 2;
    return model;
}

// The fill is a marker. A byte that still holds it after a read was not written, so each test
// picks a fill that differs from the values it expects to be read.
std::unique_ptr<OEMDEV> NewRecord(BYTE fill)
{
    auto record = std::make_unique<OEMDEV>();
    std::memset(record.get(), fill, sizeof(OEMDEV));
    return record;
}

BYTE* Bytes(OEMDEV& record) { return reinterpret_cast<BYTE*>(&record); }

// Compares the whole name, nested part and index included, such as
// "PTInfoEach[9].nPaperPrePunched". The result is null for an unknown name, so callers assert on
// it before they use the offset.
const OemSettingKey* FieldNamed(const char* name)
{
    for (const OemSettingKey& field : Oem_SettingKeys()) {
        if (std::strcmp(field.name, name) == 0) return &field;
    }
    return nullptr;
}

// The section's 598 keys, each naming an OEMDEV field at the same place, as wide and of the same
// kind as the record layout declares it.
TEST(OEMDevSection, KeysNameTheRecordFieldsAtTheirOffsetsAndWidths)
{
    auto keys = Es_OEMDevSectionKeys();
    ASSERT_EQ(keys.size(), 598u);
    std::set<std::string> names;
    for (const OemSectionKey& key : keys) {
        EXPECT_TRUE(names.insert(key.name).second) << "repeated key " << key.name;
        const OemSettingKey* field = FieldNamed(key.name);
        ASSERT_NE(field, nullptr) << key.name;
        EXPECT_EQ(key.offset, field->offset) << key.name;
        EXPECT_EQ(key.size, field->size) << key.name;
        // Indexed by key.kind, so the order here must follow the numbering of the section's kinds:
        // 0 unsigned, 1 signed, 2 ANSI text, 3 wide text. Renumbering the kinds means reordering
        // this array.
        const OemValueKind expected[] = {OemValueKind::Unsigned, OemValueKind::Signed, OemValueKind::AnsiText,
                                         OemValueKind::WideText};
        // Every number is written and read with the record's signedness, so that a file takes the
        // values "-o" and --list-settings give the field (0..4294967295 for an unsigned 32-bit one).
        EXPECT_EQ(field->kind, expected[key.kind]) << key.name;
        EXPECT_LE(key.offset + key.size, sizeof(OEMDEV)) << key.name;
    }
    EXPECT_STREQ(keys.front().name, "bPassthruOff");
    EXPECT_STREQ(keys.back().name, "sizServerPaper.cy");
}

TEST(OEMDevSection, WritesEveryKeyInOrderExceptPasswordsAndConditionalKeys)
{
    auto record = std::make_unique<OEMDEV>(Oem_BuiltInOEMDev());
    // Both passwords start with "secret", so one search of the formatted text below finds either
    // of them.
    std::strcpy(record->szZQUserKey, "secret-user");
    std::strcpy(record->szZQSectionKey, "secret-dept");
    // The counts follow from the 598 keys. Without the two passwords 596 remain, and without
    // nOutputMethod 595. A null model removes the 11 type 2 keys as well: 596 - 11 = 585 and 595 -
    // 11 = 584.
    struct Case {
        int withOutputMethod;
        bool type2;
        size_t keys;
    } const cases[] = {{1, true, 596}, {0, true, 595}, {1, false, 585}, {0, false, 584}};
    for (const Case& c : cases) {
        Document d(Es_NewSettingsText());
        ModelRecord model = Type2Model();
        // The first argument chooses the direction: 1 writes the record into the document, 0 reads
        // the document into the record. The restore flags and the fixed settings are null for a
        // write.
        ASSERT_TRUE(Es_SerializeOEMDev(1, d.get(), c.withOutputMethod, record.get(), nullptr, nullptr,
                                       c.type2 ? &model : nullptr));
        ASSERT_NE(d->first, nullptr);
        EXPECT_EQ(d->first->name, u"OEMDEV");
        std::vector<std::u16string> written;
        for (const SettingsLine* line = d->first->first; line; line = line->next) written.emplace_back(line->key);
        EXPECT_EQ(written.size(), c.keys);
        // The expected names are collected in the order of the key table, so the comparison below
        // checks the order of the lines as well as their presence.
        std::vector<std::u16string> expected;
        for (const OemSectionKey& key : Es_OEMDevSectionKeys()) {
            std::string name = key.name;
            if (name == "szZQUserKey" || name == "szZQSectionKey") continue;
            if (name == "nOutputMethod" && !c.withOutputMethod) continue;
            // rfind with position 0 is a prefix test. The final dot of the prefix keeps it to
            // members of EachEtcType2, so the similarly named "ColorAdjustMFP.EachEtc." keys stay
            // in the list.
            if (name.rfind("ColorAdjustMFP.EachEtcType2.", 0) == 0 && !c.type2) continue;
            expected.push_back(Wide(name));
        }
        EXPECT_EQ(written, expected);
        const std::u16string text = Format(d.get());
        // The whole text is searched, so a password would be found under any key and not only
        // under its own.
        EXPECT_EQ(text.find(u"secret"), std::u16string::npos);
    }
}

TEST(OEMDevSection, PasswordKeysInTheFileAreIgnored)
{
    // bUserAuth stands after the two password lines. Its value arriving in the record shows that
    // the section was read past them, so the passwords are not kept merely because the read
    // stopped.
    Document d = Parse(u"[OEMDEV]\r\nszZQUserKey=\"stolen\"\r\nszZQSectionKey=\"x\"\r\nbUserAuth=1\r\n");
    auto record = NewRecord(0);
    std::strcpy(record->szZQUserKey, "kept");
    std::strcpy(record->szZQSectionKey, "kept2");
    Es_SerializeOEMDev(0, d.get(), 1, record.get(), kAllFlags, nullptr, nullptr);
    EXPECT_STREQ(record->szZQUserKey, "kept");
    EXPECT_STREQ(record->szZQSectionKey, "kept2");
    EXPECT_EQ(record->bUserAuth, 1);
}

// A number is read only as a number of its field: decimal digits with an optional sign and blanks
// around them, within the field's width as the section writes it. Anything else is refused, not
// cut: the field keeps its value and the read names the key, its line and its text.
TEST(OEMDevSection, NumbersAreTakenOnlyAsNumbersOfTheirField)
{
    // The bytes are the full field in little-endian order. For example -5 in one byte is 0x100 - 5
    // = 0xFB, and 4294967294 is 0xFFFFFFFE, stored as FE FF FF FF.
    struct Case {
        const char* key;
        const char* value;
        std::vector<BYTE> bytes;  // the field read; empty when the value is refused
    } const cases[] = {
        {"nMonoDensity", "-5", {0xFB}},                            // i8
        {"nMonoDensity", " -5\t", {0xFB}},                         // blanks around it
        {"bPassthruOff", "4294967294", {0xFE, 0xFF, 0xFF, 0xFF}},  // u32
        {"bCollate", "300", {}},                                   // beyond u8
        {"ColorAdjustMFP.MatchAll.nSaturation", "128", {}},        // beyond i8
        {"nPaperSize", "32768", {}},                               // beyond i16
        {"nPaperSize", "70000", {}},
        {"nCopies", "-1", {}},               // u16
        {"bPassthruOff", "4294967296", {}},  // beyond 32 bits
        {"bPassthruOff", "-1", {}},          // u32
        {"nCopies", "5x", {}},
        {"nCopies", "", {}},
        {"nCopies", "abc", {}},
        {"nCopies", "0x10", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Document d = Parse(Wide(std::string("[OEMDEV]\r\n") + c.key + "=" + c.value + "\r\n"));
        // A missing number key would set the field to 0. The 0xA5 fill therefore tells a refused
        // value, which leaves the field alone, from a key that was not found. This matters for the
        // empty value, which counts as refused and not as missing.
        auto record = NewRecord(0xA5);
        OemSectionRefusal refused;
        const BOOL read = Es_SerializeOEMDev(0, d.get(), 1, record.get(), kAllFlags, nullptr, nullptr, &refused);
        const OemSettingKey* field = FieldNamed(c.key);
        ASSERT_NE(field, nullptr);
        // Takes all bytes of the field, so a value written to only part of its width would show.
        std::vector<BYTE> got(Bytes(*record) + field->offset, Bytes(*record) + field->offset + field->size);
        if (!c.bytes.empty()) {
            EXPECT_TRUE(read);
            EXPECT_EQ(got, c.bytes);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
        EXPECT_EQ(got, std::vector<BYTE>(field->size, 0xA5)) << "the field keeps its value";
        EXPECT_EQ(refused.key, Wide(c.key));
        EXPECT_EQ(refused.line, 2);
        EXPECT_EQ(refused.value, Wide(c.value));
    }
}

// Which fields a read leaves alone, by restore flag, output method, fixed colour and model.
TEST(OEMDevSection, ReadKeepsTheFieldsItsConditionsExclude)
{
    // `kept` names fields that must still hold the fill after the read. `read` names fields near
    // the excluded ones that must take the file's value, which shows that a condition does not
    // reach too far.
    struct Case {
        const char* what;
        BYTE flags[8];
        int withOutputMethod;
        bool colorFixed;
        bool type2;
        std::vector<const char*> kept;
        std::vector<const char*> read;
    } const cases[] = {
        {"flag 0 clear",
         {0, 1, 1, 1, 1, 1, 1, 1},
         1,
         false,
         true,
         {"nOrientation", "nPaperSize", "sizPaper.cx", "sizPaper.cy", "rcMargin.left", "rcMargin.top", "rcMargin.right",
          "rcMargin.bottom"},
         {"byUnitInUserDefPaper", "nCopies", "PTInfoAuto.szKey"}},
        {"flag 1 clear", {1, 0, 1, 1, 1, 1, 1, 1}, 1, false, true, {"nCopies"}, {"nOrientation", "bCollate"}},
        {"flag 2 clear",
         {1, 1, 0, 1, 1, 1, 1, 1},
         1,
         false,
         true,
         {"PTInfoAuto.szKey", "PTInfoAuto.nValue", "PTInfoAuto.nPaperPrePunched", "PTInfoEach[0].szKey",
          "PTInfoEach[9].nPaperPrePunched", "PTInfoEach[4].nPaperColor"},
         {"nCopies", "nMediaType"}},
        {"no output method", {1, 1, 1, 1, 1, 1, 1, 1}, 0, false, true, {"nOutputMethod"}, {"nPrintPosition"}},
        {"colour fixed", {1, 1, 1, 1, 1, 1, 1, 1}, 1, true, true, {"nColorMode"}, {"nColorMatch"}},
        {"model without type 2",
         {1, 1, 1, 1, 1, 1, 1, 1},
         1,
         false,
         false,
         {"ColorAdjustMFP.EachEtcType2.Match.nType", "ColorAdjustMFP.EachEtcType2.Others.nSmoothing"},
         {"ColorAdjustMFP.EachEtc.nScreenSmooth", "nMonoDensity"}},
        {"everything read",
         {1, 1, 1, 1, 1, 1, 1, 1},
         1,
         false,
         true,
         {},
         {"nOrientation", "nCopies", "PTInfoEach[9].nPaperPrePunched", "nOutputMethod", "nColorMode",
          "ColorAdjustMFP.EachEtcType2.Match.nType"}},
    };
    // A section that gives each number field the first of 3, 1, 0 and 7 that it takes with either
    // model the cases read with (texts "3").
    const ModelRecord type2 = Type2Model();
    // The value has to suit both a null model and the type 2 model, because one section serves all
    // cases. If a field takes 3 with one model only, 1 is tried next, then 0 and 7. None of the
    // four equals the 0x11 fill, so a field that was read cannot pass for a kept one.
    auto given = [&](const char* name) {
        for (long long value : {3, 1, 0, 7})
            if (Mdl_FieldTakes(name, value, nullptr) && Mdl_FieldTakes(name, value, &type2)) return value;
        return -1LL;
    };
    std::string section = "[OEMDEV]\r\n";
    for (const OemSectionKey& key : Es_OEMDevSectionKeys()) {
        section += key.name;
        // The two text kinds have the highest numbers, so this comparison picks both. Texts are
        // written in quotes and numbers bare.
        section += key.kind >= OemSectionKey::Ansi ? "=\"3\"\r\n" : "=" + std::to_string(given(key.name)) + "\r\n";
    }
    Document d = Parse(Wide(section));
    // One fixed setting, SelectColor, is enough to make the read leave nColorMode alone.
    // nColorMatch is still taken from the file.
    FixSettingList fixedColor{};
    fixedColor.count = 1;
    std::strcpy(fixedColor.entry[0].key, "SelectColor");
    std::strcpy(fixedColor.entry[0].value, "Mono");
    for (const Case& c : cases) {
        auto record = NewRecord(0x11);
        ModelRecord model = Type2Model();
        ASSERT_TRUE(Es_SerializeOEMDev(0, d.get(), c.withOutputMethod, record.get(), c.flags,
                                       c.colorFixed ? &fixedColor : nullptr, c.type2 ? &model : nullptr))
            << c.what;
        for (const char* name : c.kept) {
            const OemSettingKey* field = FieldNamed(name);
            ASSERT_NE(field, nullptr) << name;
            // The first byte is enough here: a value from the section would put 3, 1, 0, 7 or the
            // character '3' there, never 0x11.
            EXPECT_EQ(Bytes(*record)[field->offset], 0x11) << c.what << ": " << name;
        }
        for (const char* name : c.read) {
            const OemSettingKey* field = FieldNamed(name);
            ASSERT_NE(field, nullptr) << name;
            const BYTE first = Bytes(*record)[field->offset];
            // For numbers the first byte is the lowest one, which holds the whole of a value as
            // small as these. ANSI texts begin with the character '3', not with the number 3.
            EXPECT_EQ(first, field->kind == OemValueKind::AnsiText ? '3' : given(name)) << c.what << ": " << name;
        }
    }
}

TEST(OEMDevSection, CustomOutputPaperTakesTheDocumentPaperSize)
{
    // 356 and 357 are the custom output papers and 9 is an ordinary one. The four sizes in the
    // text all differ, so taking the wrong size or swapping cx and cy would show. The sizOutPaper
    // lines come last, so the replacement does not depend on the order of the lines.
    for (int outPaper : {356, 357, 9}) {
        const std::string text =
            "[OEMDEV]\r\nnOutPaperSize=" + std::to_string(outPaper) +
            "\r\nsizPaper.cx=1234\r\nsizPaper.cy=2345\r\nsizOutPaper.cx=11\r\nsizOutPaper.cy=22\r\n";
        Document d = Parse(Wide(text));
        auto record = NewRecord(0);
        ASSERT_TRUE(Es_SerializeOEMDev(0, d.get(), 1, record.get(), kAllFlags, nullptr, nullptr));
        const bool custom = outPaper != 9;
        EXPECT_EQ(record->sizOutPaper.cx, custom ? 1234 : 11) << outPaper;
        EXPECT_EQ(record->sizOutPaper.cy, custom ? 2345 : 22) << outPaper;
    }
}

TEST(OEMDevSection, MissingKeysGiveZeroEmptyAnsiAndKeepWideTexts)
{
    Document d = Parse(u"[OEMDEV]\r\nnCopies=2\r\n");
    // With a nonzero fill, a zero found afterwards was put there by the read. Missing keys are not
    // an error, so the read still succeeds.
    auto record = NewRecord(0x41);
    ASSERT_TRUE(Es_SerializeOEMDev(0, d.get(), 1, record.get(), kAllFlags, nullptr, nullptr));
    EXPECT_EQ(record->nCopies, 2);
    EXPECT_EQ(record->bCollate, 0);
    EXPECT_EQ(record->PTInfoAuto.szKey[0], 0);
    const OemSettingKey* chapter = FieldNamed("szChapterPage");
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(Bytes(*record)[chapter->offset], 0x41);
}

// Writes `source`, formats and parses the text as an Easy Set body is stored, and reads it back
// into a record filled with `fill`. Every keyed field but the passwords must come back, every
// other byte keep the fill.
void ExpectRoundTrip(const OEMDEV& source, const ModelRecord* model, const char* what)
{
    Document written(Es_NewSettingsText());
    // One function serves both directions and takes a record it may fill, hence the const_cast.
    // The same model goes to the write and the read; otherwise the two would differ in their
    // conditional keys.
    ASSERT_TRUE(Es_SerializeOEMDev(1, written.get(), 1, const_cast<OEMDEV*>(&source), nullptr, nullptr, model)) << what;
    Document read = Parse(Format(written.get()));
    ASSERT_NE(read, nullptr) << what;
    auto target = NewRecord(0x5A);
    OemSectionRefusal refused;
    ASSERT_TRUE(Es_SerializeOEMDev(0, read.get(), 1, target.get(), kAllFlags, nullptr, model, &refused))
        << what << ": " << std::string(refused.key.begin(), refused.key.end()) << " line " << refused.line;

    // A custom output paper (356, 357) is read back with the document paper's width and length.
    auto expected = std::make_unique<OEMDEV>(source);
    if (expected->nOutPaperSize == 356 || expected->nOutPaperSize == 357) {
        expected->sizOutPaper.cx = expected->sizPaper.cx;
        expected->sizOutPaper.cy = expected->sizPaper.cy;
    }
    // One mark for each byte of the record. The passwords stay unmarked, so the last loop requires
    // them, like any gap between fields, to keep the fill.
    std::vector<bool> keyed(sizeof(OEMDEV), false);
    const BYTE* want = Bytes(*expected);
    for (const OemSectionKey& key : Es_OEMDevSectionKeys()) {
        std::string name = key.name;
        if (name == "szZQUserKey" || name == "szZQSectionKey") continue;
        for (int i = 0; i < key.size; ++i) keyed[key.offset + i] = true;
        if (key.kind == OemSectionKey::Ansi || key.kind == OemSectionKey::Wide) {
            // Texts come back up to their terminator; the rest of the field is cleared.
            const int unit = key.kind == OemSectionKey::Wide ? 2 : 1;
            int length = 0;
            // Steps in whole units, so that in a wide text the zero high byte of one character and
            // a zero low byte of the next are not mistaken for a terminator.
            while (length + unit <= key.size && std::memcmp(want + key.offset + length, "\0\0", unit) != 0)
                length += unit;
            // A field without terminator gives length == key.size and is shortened by one unit,
            // since the read ends the text inside the field. A full wide field of 10 bytes is
            // compared over 8, and its last 2 must be zero.
            length = std::min(length, key.size - unit);
            EXPECT_EQ(std::memcmp(Bytes(*target) + key.offset, want + key.offset, length), 0) << what << ": " << name;
            for (int i = length; i < key.size; ++i)
                EXPECT_EQ(Bytes(*target)[key.offset + i], 0) << what << ": " << name;
        } else {
            EXPECT_EQ(std::memcmp(Bytes(*target) + key.offset, want + key.offset, key.size), 0) << what << ": " << name;
        }
    }
    for (size_t i = 0; i < sizeof(OEMDEV); ++i) {
        if (!keyed[i]) {
            // ASSERT stops at the first wrong byte, which avoids a failure for each further byte
            // of the record.
            ASSERT_EQ(Bytes(*target)[i], 0x5A) << what << ": byte " << i << " without key was written";
        }
    }
}

TEST(OEMDevSection, RandomRecordsRoundTrip)
{
    // The seed is fixed, so every run uses the same records and a failing round can be repeated.
    std::mt19937 random(20261216);
    ModelRecord model = Type2Model();
    for (int round = 0; round < 20; ++round) {
        auto record = NewRecord(0);
        for (size_t i = 0; i < sizeof(OEMDEV); ++i) Bytes(*record)[i] = static_cast<BYTE>(random());
        // Numbers the model takes, as every record a read gives holds.
        Mdl_RepairRecord(*record, *NewRecord(0), &model);
        // Texts are filled after the repair, so they reach the write exactly as generated.
        for (const OemSectionKey& key : Es_OEMDevSectionKeys()) {
            BYTE* at = Bytes(*record) + key.offset;
            if (key.kind == OemSectionKey::Ansi) {
                // Printable ASCII with quotes, backslashes and "=", which any code page holds.
                const int length = static_cast<int>(random() % key.size);
                for (int i = 0; i < length; ++i) at[i] = static_cast<BYTE>(0x20 + random() % 0x5F);
                at[length] = 0;
            } else if (key.kind == OemSectionKey::Wide) {
                // Any UTF-16 unit but zero, line ends and escapes included; unterminated fields too.
                const int length = static_cast<int>(random() % (key.size / 2 + 1));
                for (int i = 0; i < key.size / 2; ++i) {
                    char16_t unit = i < length ? static_cast<char16_t>(1 + random() % 0xFFFF) : u'\0';
                    std::memcpy(at + 2 * i, &unit, 2);
                }
            }
        }
        // Covers both custom papers: round % 8 / 4 is 0 for rounds 0, 8 and 16, giving 356, and 1
        // for rounds 4 and 12, giving 357.
        if (round % 4 == 0) record->nOutPaperSize = static_cast<SHORT>(356 + round % 8 / 4);
        ExpectRoundTrip(*record, &model, ("random record " + std::to_string(round)).c_str());
    }
}

// Each model's document defaults, as the print command builds them from the description data.
class OEMDevModelDefaults : public testing_support::SandboxTest {
protected:
    // The sandbox comes up before the model data is loaded. If the load fails, the test body is
    // skipped but TearDown still runs.
    void SetUp() override
    {
        SandboxTest::SetUp();
        std::string error;
        ASSERT_TRUE(qelprint::LoadModelData(error)) << error;
    }
    void TearDown() override
    {
        SandboxTest::TearDown();
        qelprint::FreeModelData();
    }
};

TEST_F(OEMDevModelDefaults, EachModelsDefaultsRoundTrip)
{
    // Without this check an empty model list would pass, because the loop would have nothing to
    // do.
    ASSERT_EQ(qelprint::Models().size(), 4u);
    for (const qelprint::ModelVariant& variant : qelprint::Models()) {
        qelprint::JobOptions options;
        options.model = variant.name;
        std::vector<BYTE> devmode;
        std::string error;
        ASSERT_TRUE(qelprint::BuildDevMode(options, devmode, error)) << variant.name << ": " << error;
        const OEMDEV* record = FindOEMDevPtr(reinterpret_cast<const DEVMODEW*>(devmode.data()));
        ASSERT_NE(record, nullptr) << variant.name;
        ASSERT_NE(g_modelRecord, nullptr);
        // Uses the model record that is current after BuildDevMode, so write and read apply the
        // conditions of the same model.
        ExpectRoundTrip(*record, g_modelRecord, variant.name);
    }
}

}  // namespace
