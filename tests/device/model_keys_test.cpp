// Every key the device rules and tables of QELMAR_D name resolves in the shipped QELMAR_D.XPD, or
// is declared in model_lacks_keys.txt as a key this model family does not have. The keys are the
// paper lists of the finishing rules, the tray keys, the media keywords the bidirectional and USB
// tables produce, the device options and values the queries answer, the switches and the texts of
// the messages the rules return.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "model.h"
#include "win/platform_control.h"
#include "xpd/xpd_file.h"

namespace {

using Keys = std::vector<std::string>;

// Splits on white space, so a key can't contain a blank. The lists below are written as adjacent
// string literals that the compiler joins into one, so each literal but the last must end in a
// space: without it "UserPaper" and "5half8half" would become one key that no table holds.
Keys Split(const std::string& text)
{
    std::istringstream in(text);
    Keys keys;
    // Extraction skips runs of blanks and fails at the end of the text, so a trailing space adds
    // no empty key and an empty text gives an empty list.
    for (std::string key; in >> key;) keys.push_back(key);
    return keys;
}

// ---- The keys the rules and tables name ----
const Keys kPaperSizes = Split(
    // S1 to S17
    "SRA3 JpnPostcard A3W A4W A5W B4W B4W_ISO B5W B5W_ISO 11x17W 12x18W 8half11W 5half8halfW UserPaper "
    "5half8half A5 8half11 A4 12x18inch 11x17inch 8half14 8x13 8half13 8qtr13 8hq13qtr SRA4 A3 B4_JIS B4_ISO 8K "
    "B5_JIS B5_ISO 16K A4Tab 8half11TAB 9x11inch");
// These are looked up in the model's OutPaperSizeTable, not in the PaperSizeTable that serves
// kPaperSizes, so a size can be present in one and lacking in the other.
const Keys kOutPaperSizes = Split(
    "OutA4 OutA5 OutB5_JIS OutB5_ISO Out8half11 OutA4W Out8half11W OutA3 OutB4_JIS OutSRA3 OutB4_ISO Out11x17inch "
    "Out8K "
    "Out8half14 OutA3W OutB4W OutB4W_ISO Out11x17W Out12x18inch Out12x18W OutUserPaper Out5half8half Out5half8halfW "
    "Out16K Out9x11inch OutB5W OutB5W_ISO");
const Keys kTrays = Split("InTray1 InTray2 InTray3 InTray4 InTray5 InTray6 InTrayLCT InTrayManual InTrayAuto");
// Media-list columns: sizes, orientations, media types, weights, colours, holes.
const Keys kMediaSizes = Split(
    "MediaTypeList_Size_Unknown A3 A4 A5 A6 B4_JIS B5_JIS B6 B4_ISO SRA3 SRA4 9x11inch B4W_ISO B5W_ISO 12x18W A4Tab "
    "8half11TAB 12x18inch 11x17inch 8half14 8half11 7qtr10half 5half8half 8K 16K B5_ISO EnvelopeC5 EnvelopeDL "
    "EnvelopeMonarch Envelope10 JpnPostcard 4x6PostCard 8x13 8qtr13 8half13 220330mm 8hq13qtr A3W A4W A5W B4W B5W "
    "11x17W 8half11W 5half8halfW");
const Keys kMediaOrientations = Split("MediaTypeList_Orient_Unknown MediaTypeList_Portrait MediaTypeList_Landscape");
const Keys kMediaTypes = Split(
    "MediaTypeList_Type_Unknown Plain Fine OHP CoatedA CoatedB BookNews Embossed BlankInsert White Clear Yellow Pink "
    "Blue "
    "Green Color PlainPaper2nd Special Envelope Letterhead SingleSided Thick1_2nd Thick1 Thick2_2nd Thick2 Thick3_2nd "
    "Thick3 Thick4_2nd Thick4");
const Keys kMediaWeights = Split(
    "MediaTypeList_Weight_Unknown None Weight40_49 Weight50_61 Weight62_71 Weight72_91 Weight92_130 Weight131_161 "
    "Weight162_209 Weight210_244 Weight245_300 Weight301_350 NoSettingW");
const Keys kMediaColours = Split("MediaTypeList_Color_Unknown None White Clear Yellow Pink Blue Green ColorNoSet");
const Keys kMediaHoles = Split("MediaTypeList_Hole_Unknown None Punch_OFF Punch_ON");
// Device options with the values the MIB, bidirectional and USB tables answer.
const std::vector<std::pair<std::string, Keys>> kOptions = {
    {"OpMachine", Split("OpMachine1 OpMachine2 OpMachine3 OpMachine4 OpMachine5")},
    {"OpMemory", Split("128MB 256MB 384MB 512MB 640MB 768MB 896MB 1024MB")},
    {"OpMemoryCard1", Split("EnaOpMemoryCard1COK EnaOpMemoryCard1CNG EnaOpMemoryCard1 DisOpMemoryCard1")},
    {"OpHDD", Split("EnaOpHDD DisOpHDD")},
    {"OpInTray2", Split("EnaOpInTray2 DisOpInTray2")},
    {"OpInTray3", Split("EnaOpInTray3 DisOpInTray3")},
    {"OpInTray4", Split("EnaOpInTray4 DisOpInTray4")},
    {"OpInTray5", Split("EnaOpInTray5 DisOpInTray5")},
    {"OpDuplex", Split("EnaOpDuplex DisOpDuplex")},
    {"OpOutTray1", Split("EnaOpOutTray1 DisOpOutTray1")},
    {"OpOutTray2", Split("DisOpOutTray2")},
    {"OpOutTray3", Split("DisOpOutTray3")},
    {"OpOutTray4", Split("DisOpOutTray4")},
    {"OpInTrayUnit", Split("OpInTrayUnit1 OpInTrayUnit2 OpInTrayUnit3 OpInTrayUnit4 DisOpInTrayUnit")},
    {"OpPunchKit", Split("OpPunchKit1 OpPunchKit2 DisOpPunchKit")},
    {"OpSaddleKit", Split("SaddleKit1 DisSaddleKit")},
    {"OpStacker", Split("OpStacker1 OpStacker3 DisOpStacker")},
    {"OpStaplerUnit", Split("OpStaplerUnit1 DisOpStaplerUnit")},
    {"OpPerfectBinder", Split("OpPerfectBinder1 DisOpPerfectBinder")},
    {"OpPIInTrayUnit", Split("OpPIInTrayUnit1 DisOpPIInTrayUnit")},
    {"OpStreamPunch", Split("OpStreamPunch1 DisOpStreamPunch")},
};
// Looked up as pair keys of the FeatureSetting entry. Only their presence counts; the values
// stored with them are not compared.
const Keys kSwitches = Split("UseDeviceLinkProfile AutoAcquireCustomPaper SetCustomPaper_Device");

// Both ends are included: Range(702, 702) gives the single id 702, and a start above the end gives
// an empty list.
std::vector<int> Range(int from, int to)
{
    std::vector<int> ids;
    for (int id = from; id <= to; ++id) ids.push_back(id);
    return ids;
}
// Appends the parts in the order given and keeps duplicates. A braced part such as {737, 791} is a
// list of exactly these two ids, not a range.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> ids;
    for (const auto& part : parts) ids.insert(ids.end(), part.begin(), part.end());
    return ids;
}
// The constraint table's messages (kind 1) and the change table's (kind 2 and 3).
const std::vector<int> kConstraintMessages =
    Join({Range(698, 699), Range(702, 702), Range(704, 734), Range(656, 659), Range(794, 800), {737, 791}});
// Twelve ids: the four in braces, then 654 to 661. Ids 656 to 659 are among the constraint
// messages too, which is no conflict because each list is searched in its own text entry.
const std::vector<int> kChangeMessages = Join({{608, 640, 643, 645}, Range(654, 661)});

// Opens the shipped data file for each test and collects what is not found. The tables are read
// through the open file and released before it is closed.
class ModelKeysTest : public device_testing::DeviceLibraryTest {
protected:
    void SetUp() override
    {
        DeviceLibraryTest::SetUp();
        const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_D.XPD";
        file = Xpd_Open(path.c_str(), 0);
        // A fatal failure here leaves SetUp at once. gtest then skips the test body but still runs
        // TearDown, which is why the pointers below start as null.
        ASSERT_NE(file, nullptr);
        model = Xpd_ReadModelRecord(file);
        ASSERT_NE(model, nullptr);
        // Not asserted: a null option table makes the lookups below report every option as missing
        // instead of stopping the test.
        options = Xpd_ReadDeviceOptionTable(file, model);
        columns = Mdl_CreateMediaListColumns(file, model);
        std::ifstream lacks(QELMAR_MODEL_LACKS_KEYS);
        // Each remaining line is kept whole, blanks included, so it must equal the text passed to
        // Expect, for example "OptionValue OpHDD DisOpHDD". Empty lines and lines starting with #
        // are skipped.
        for (std::string line; std::getline(lacks, line);)
            if (!line.empty() && line[0] != '#') declared.insert(line);
    }
    void TearDown() override
    {
        // Releases in the reverse order of SetUp, with the file closed after the tables and the
        // base fixture torn down last.
        Mdl_FreeMediaListColumns(columns);
        Mdl_FreeDeviceOptionTable(options);
        Mdl_FreeModelRecordTables(model);
        if (file) Xpd_Close(file);
        DeviceLibraryTest::TearDown();
    }
    // Records `what` as missing unless it is declared.
    void Expect(bool found, const std::string& what)
    {
        // The check works in both directions: a key that is found must not be declared lacking, so
        // an outdated declaration fails the test as well.
        if (found) {
            EXPECT_EQ(declared.count(what), 0u) << "declared as lacking but present: " << what;
            return;
        }
        // Collected rather than failed on the spot, so that one run reports the complete list at
        // the end.
        if (!declared.count(what)) missing.push_back(what);
    }
    // Works on arrays that end with an item whose key is empty; a null table counts as one without
    // keys. The comparison is exact, letter case included.
    template <typename Item>
    static bool HasKey(const Item* table, const std::string& key)
    {
        for (const Item* item = table; item && item->key[0]; ++item)
            if (key == item->key) return true;
        return false;
    }
    bool HasText(const char* entry, const std::string& key)
    {
        bool found = false;
        // The result is overwritten for each item, so the visitor returns false at the match to
        // end the visit there; a further item would reset it.
        Xpd_VisitTextItems(file, entry, [&](const char* itemKey, const XpdTextItem&) {
            found = key == itemKey;
            return !found;
        });
        return found;
    }
    XpdFile* file = nullptr;
    ModelRecord* model = nullptr;
    DeviceOptionEntry* options = nullptr;
    MediaListColumns* columns = nullptr;
    std::set<std::string> declared;
    Keys missing;
};

TEST_F(ModelKeysTest, EveryKeyTheDeviceTablesNameResolvesOrIsDeclaredLacking)
{
    // The prefix keeps equal keys of different tables apart: A4 is checked as "PaperSize A4" here
    // and as "MediaList_Size A4" below, and each can be declared lacking separately.
    for (const std::string& key : kPaperSizes) Expect(HasKey(model->PaperSizeTable, key), "PaperSize " + key);
    for (const std::string& key : kOutPaperSizes) Expect(HasKey(model->OutPaperSizeTable, key), "OutPaperSize " + key);
    for (const std::string& key : kTrays) Expect(HasKey(model->InTrayTable, key), "InTray " + key);
    // The columns are dereferenced in the array below, so a null pointer has to end the test here.
    ASSERT_NE(columns, nullptr);
    const std::pair<const OptionListItem*, const Keys*> media[] = {
        {columns->sizes, &kMediaSizes},      {columns->orientations, &kMediaOrientations},
        {columns->mediaTypes, &kMediaTypes}, {columns->weights, &kMediaWeights},
        {columns->colors, &kMediaColours},   {columns->prePunched, &kMediaHoles}};
    // Matched to the array above by index, so both must keep the same order and the loop's bound
    // of 6 must follow their length.
    const char* columnNames[] = {"Size", "Orient", "Type", "Weight", "Color", "Hole"};
    for (int c = 0; c < 6; ++c)
        for (const std::string& key : *media[c].second)
            Expect(HasKey(media[c].first, key), std::string("MediaList_") + columnNames[c] + " " + key);
    for (const auto& [feature, values] : kOptions) {
        // Stops at the matching row or at the closing row with an empty key, hence the second test
        // of the key in the next step.
        const DeviceOptionEntry* row = options;
        while (row && row->key[0] && feature != row->key) ++row;
        const bool present = row && row->key[0];
        Expect(present, "Option " + feature);
        // The values of an absent option are reported one by one along with the option itself, so
        // declaring "Option OpStacker" alone does not cover them. The test of present also keeps
        // row from being dereferenced when there is none.
        for (const std::string& value : values)
            Expect(present && HasKey(row->values, value), "OptionValue " + feature + " " + value);
    }
    XpdEntry entry;
    XpdListDescriptor pairs{};
    // The pair list is opened only if the entry exists. If either call fails, the loop below reads
    // nothing and all the switches count as not found.
    const bool featureList = Xpd_OpenEntry(file, "FeatureSetting", &entry) && Xpd_OpenPairList(file, &entry, &pairs);
    for (const std::string& key : kSwitches) {
        bool found = false;
        XpdPair pair;
        // Ends at the first pair that cannot be read. Matches are accumulated, so a later pair
        // does not undo an earlier hit.
        for (DWORD i = 0; featureList && i < pairs.count && Xpd_ReadPair(file, &pairs, i, &pair); ++i)
            found |= key == pair.key;
        Expect(found, "Switch " + key);
    }
    Expect(Xpd_FindEntry(file, "MediaType_WeightUnitDoc") != 0, "Entry MediaType_WeightUnitDoc");
    XpdKeyValueRecord community{};
    // Here the value has to match as well as the key, and it is read only after the lookup has
    // succeeded.
    Expect(Xpd_FindKeyValue(file, "SnmpSetting", "ReadCommunity", &community) &&
               std::string(community.value) == "tamrok",
           "SnmpSetting ReadCommunity");
    char key[16];
    for (int id : kConstraintMessages) {
        // Pads to four digits, so 698 becomes MSG0698: seven characters and the terminator, well
        // within the buffer.
        std::snprintf(key, sizeof key, "MSG%04d", id);
        Expect(HasText("CstMessageStr", key), std::string("CstMessageStr ") + key);
    }
    for (int id : kChangeMessages) {
        std::snprintf(key, sizeof key, "MSG%04d", id);
        Expect(HasText("ChgMessageStr", key), std::string("ChgMessageStr ") + key);
    }
    std::string list;
    // One key a line, in the very form the declaration file uses.
    for (const std::string& what : missing) list += what + "\n";
    EXPECT_TRUE(missing.empty()) << "keys neither in the data nor declared lacking:\n" << list;
}

}  // namespace
