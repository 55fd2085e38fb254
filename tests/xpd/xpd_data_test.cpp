// The compiled data files of the driver directory: every entry the model needs is there and
// readable, texts fit the fields the tables copy them into, defaults name items, both engines
// have their machine data, and the rule, template and version files load.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "win/wstr.h"
#include "xpd_test_files.h"

namespace {

// Opens the compiled data files through the reader functions and checks that their contents keep
// the limits and links the driver code depends on. Most tests follow one path: OpenDriverFile
// gives the context, an entry is looked up by name, item offsets lead to records, and Ascii or
// WideLength resolves the text offsets found in those records. An ASSERT guards a step whose
// result the next step uses, while an EXPECT lets a loop report several bad names in one run. The
// last test goes through the Mdl_ loaders instead, whose rules and version texts live in shared
// state outside the fixture.
class XpdDataTest : public xpd_test::XpdTest {
protected:
    // Uses EXPECT because a fatal gtest assertion cannot sit in a function that returns a value. A
    // failed open therefore still returns null, and callers must assert on the pointer before
    // using it. The context belongs to the caller, who ends with Xpd_Close.
    XpdFile* OpenDriverFile(const char16_t* name)
    {
        std::u16string path = std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + name;
        XpdFile* file = Xpd_Open(path.c_str(), 0);
        EXPECT_NE(file, nullptr) << "the build places the data files in the driver directory";
        return file;
    }
    // An offset of 0, or a text too long for the reader, comes back as an empty string, so callers
    // test for emptiness to notice an unreadable key.
    std::string Ascii(XpdFile* file, DWORD offset)
    {
        char text[kXpdStringCapacity] = {};
        Xpd_ReadString(file, offset, text, sizeof(text));
        return text;
    }
    // Counts UTF-16 units without the terminator. The buffer has to start zeroed: Xpd_ReadWString
    // leaves its destination untouched for an empty text or offset 0, and the zeros turn that into
    // length 0.
    size_t WideLength(XpdFile* file, DWORD offset)
    {
        WCHAR text[kXpdStringCapacity] = {};
        Xpd_ReadWString(file, offset, text, kXpdStringCapacity);
        return std::u16string(text).size();
    }
};

// Entries read through item records, with the widest display name their table keeps (the
// 32-character name fields of the value, tray, finishing and resolution tables; 48 elsewhere).
const std::map<std::string, size_t>& ItemEntries()
{
    // The limits exclude the terminator: 47 is for a field of 48 characters, 31 for one of 32. A
    // limit of 0 does not mean an empty name; it switches the name check off for that entry.
    static const std::map<std::string, size_t> entries = {
        {"PaperSize", 47},
        {"OutPaperSize", 47},
        {"MediaType", 31},
        {"InTray", 31},
        {"OutputTray", 47},
        {"MediaType_WeightUnitDev", 47},
        {"MediaType_WeightUnitDoc", 47},
        {"MediaWeight", 31},
        {"MediaColor", 31},
        {"Resolution", 31},
        {"Combination", 31},
        {"Folding", 47},
        {"HolePunch", 31},
        {"OutputOrder", 31},
        {"PerPageListPrintType", 31},
        {"MediaPrePunched", 31},
        {"Staple", 31},
        {"PerPageListStaple", 31},
        {"OutputMethod", 47},
        {"OvlForm_Location", 47},
        {"Prof_Location", 47},
        {"TabPaperPaperSize", 47},
        {"OHP_Interleave", 47},
        {"PaperArrangement", 47},
        {"DoubleSides", 47},
        {"SelectColor", 47},
        {"FCoverTray", 47},
        {"BCoverTray", 47},
        {"SeparatePageTray", 47},
        {"OHPIntTray", 47},
        {"PIFrontCover", 47},
        {"PIBackCover", 47},
        {"PerPageListPaperSrc", 47},
        {"NME_Density", 47},
        {"Smoothing_op", 47},
        {"Thinning_op", 47},
        {"ThinningArea", 47},
        {"BindingEdge_MFP", 47},
        {"MediaTypeList_Tray", 47},
        {"DeviceOption", 47},
        {"Collate", 0},
        {"ALL_InTray", 0},
    };
    return entries;
}

TEST_F(XpdDataTest, EveryEntryOfTheModelIsPresentAndReadable)
{
    XpdFile* file = OpenDriverFile(u"QELMAR_D.XPD");
    ASSERT_NE(file, nullptr);
    for (const auto& [name, nameChars] : ItemEntries()) {
        XpdEntry entry{};
        // Besides a missing name, this fails when the item array cannot lie within the file, so
        // the loop below runs on a plausible count.
        ASSERT_TRUE(Xpd_OpenEntry(file, name.c_str(), &entry)) << name;
        EXPECT_GT(entry.items.count, 0u) << name;
        for (DWORD i = 0; i < entry.items.count; ++i) {
            DWORD at = 0;
            XpdTextItem head{};  // every record begins with the key offset; the name is at 8
            ASSERT_TRUE(Xpd_ItemOffset(file, &entry, i, &at)) << name;
            ASSERT_TRUE(Xpd_ReadTextItem(file, at, &head)) << name;
            std::string key = Ascii(file, head.key);
            EXPECT_FALSE(key.empty()) << name << " item " << i;
            // 31 characters and a terminator make 32 bytes.
            EXPECT_LE(key.size(), 31u) << name << " " << key;
            // Entries listed with limit 0 skip this, so their records need only a readable key.
            if (nameChars) {
                EXPECT_LE(WideLength(file, head.text), nameChars) << name << " " << key;
            }
            // Tighter than the general key limit: measured against 31 characters, a key of 18
            // leaves 13 for the suffix.
            if (name == "MediaWeight") {
                EXPECT_LE(key.size(), 18u) << "weight keys leave room for the unit suffix: " << key;
            }
        }
    }
    // For these entries only opening is tested. Their items are not read as text records here, so
    // no key or name limits apply to them.
    for (const char* name :
         {"FeatureSetting", "DevInfo", "PaperSizeFigure", "Country", "MachineInfo", "Version", "MediaType_WeightUnit",
          "MediaWeight_by_Unit", "MediaTypeList_Size", "MediaTypeList_Orient", "MediaTypeList_Type",
          "MediaTypeList_Weight", "MediaTypeList_Color", "MediaTypeList_Hole"}) {
        XpdEntry entry{};
        EXPECT_TRUE(Xpd_OpenEntry(file, name, &entry)) << name;
    }
    Xpd_Close(file);
}

TEST_F(XpdDataTest, RangesHoldTheirLimitsInOrder)
{
    XpdFile* file = OpenDriverFile(u"QELMAR_D.XPD");
    ASSERT_NE(file, nullptr);
    for (const char* name :
         {"Copies", "Zoom", "UserPaper_Width", "UserPaper_Length", "NME_StartNumber", "CPE_StartNumber", "Dnst_Density",
          "ColAdj_Brightness", "ColAdj_Contrast", "PPSInsertPage", "BindShift_Front", "BindShift_Back", "DivideFinish",
          "WM_TextDensity", "PIFInsertPage", "PIBInsertPage"}) {
        // Filled in the order maximum, minimum, default, which is not the order of the stored
        // record.
        LONG range[3] = {};
        // A result of 0 means not found. It must be ruled out before kXpdRangeOffset is added,
        // since the sum would otherwise be a plausible offset near the start of the file.
        DWORD entry = Xpd_FindEntry(file, name);
        ASSERT_NE(entry, 0u) << name;
        ASSERT_TRUE(Xpd_ReadRange(file, entry + kXpdRangeOffset, range)) << name;
        // Together the two checks say minimum <= default <= maximum, with equality allowed. For
        // Zoom the default must lie from 25 to 400.
        EXPECT_LE(range[1], range[2]) << name;
        EXPECT_LE(range[2], range[0]) << name;
    }
    LONG zoom[3];
    // The lookup needs no check of its own here: "Zoom" is in the list above, and a missing entry
    // would already have ended the test.
    ASSERT_TRUE(Xpd_ReadRange(file, Xpd_FindEntry(file, "Zoom") + kXpdRangeOffset, zoom));
    EXPECT_EQ(zoom[1], 25);
    EXPECT_EQ(zoom[0], 400);
    Xpd_Close(file);
}

// Every entry whose default item starts a setting names one of its own items.
TEST_F(XpdDataTest, DefaultsNameItemsOfTheirEntries)
{
    XpdFile* file = OpenDriverFile(u"QELMAR_D.XPD");
    ASSERT_NE(file, nullptr);
    for (const char* name : {"PaperSize",
                             "OutPaperSize",
                             "MediaType",
                             "MediaWeight",
                             "MediaColor",
                             "MediaPrePunched",
                             "InTray",
                             "Collate",
                             "Staple",
                             "HolePunch",
                             "Folding",
                             "Combination",
                             "OutputTray",
                             "OutputOrder",
                             "MediaType_WeightUnitDoc",
                             "MediaType_WeightUnitDev",
                             "Resolution",
                             "AutoAcquisition",
                             "EMFSpool",
                             "EncryptionKey",
                             "ConfirmFaxNumber",
                             "FixSecurePrint",
                             "PopupUserSettingDlg",
                             "ColorSetting",
                             "Watermark",
                             "FCoverTray",
                             "PerPageListPaperSrc",
                             "BindingEdge_MFP"}) {
        // Xpd_GetDefaultItemKey refuses a key that does not leave enough room instead of cutting
        // it. With 64 bytes, a key of up to 31 characters cannot fail for lack of space.
        char key[64];
        EXPECT_TRUE(Xpd_GetDefaultItemKey(file, name, key, sizeof(key))) << name;
    }
    char key[64];
    // The loop shows that some key is delivered; this pins one actual value, so a default pointing
    // at the wrong paper item is noticed.
    ASSERT_TRUE(Xpd_GetDefaultItemKey(file, "PaperSize", key, sizeof(key)));
    EXPECT_STREQ(key, "A4");
    Xpd_Close(file);
}

TEST_F(XpdDataTest, EveryDeviceOptionHasItsValuesAndADefault)
{
    XpdFile* file = OpenDriverFile(u"QELMAR_D.XPD");
    ASSERT_NE(file, nullptr);
    XpdEntry options{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "DeviceOption", &options));
    EXPECT_LE(options.items.count, 64u);
    for (DWORD i = 0; i < options.items.count; ++i) {
        DWORD at = 0;
        XpdDeviceOptionItem option{};
        ASSERT_TRUE(Xpd_ItemOffset(file, &options, i, &at));
        ASSERT_TRUE(Xpd_ReadRecord(file, at, &option, sizeof(option)));
        // The option's key doubles as the name of another entry, which holds the option's values.
        // The option "OpMachine", for example, leads to the entry "OpMachine" that the next test
        // walks.
        std::string key = Ascii(file, option.key);
        XpdEntry values{};
        ASSERT_TRUE(Xpd_OpenEntry(file, key.c_str(), &values)) << key;
        // With fewer than two values there would be nothing to choose between.
        EXPECT_GE(values.items.count, 2u) << key;
        // A 32-byte buffer takes default keys of up to 30 characters, so a longer one makes the
        // call fail here.
        char defaultKey[32];
        EXPECT_TRUE(Xpd_GetDefaultItemKey(file, key.c_str(), defaultKey, sizeof(defaultKey))) << key;
    }
    Xpd_Close(file);
}

// The engines of the family differ in speed, font memory and cipher key; the machine list is
// keyed by the values of the device option "OpMachine", a machine serving every value that begins
// with its name (the engines with and without the perfect binder's connection).
TEST_F(XpdDataTest, BothEnginesHaveTheirMachineData)
{
    XpdFile* file = OpenDriverFile(u"QELMAR_D.XPD");
    ASSERT_NE(file, nullptr);
    XpdEntry machines{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "MachineInfo", &machines));
    // Machine name, then value key, then value text. A key repeated within one machine keeps the
    // value read last.
    std::map<std::string, std::map<std::string, std::string>> found;
    for (DWORD i = 0; i < machines.items.count; ++i) {
        DWORD at = 0;
        XpdMachineInfoItem machine{};
        ASSERT_TRUE(Xpd_ItemOffset(file, &machines, i, &at));
        ASSERT_TRUE(Xpd_ReadRecord(file, at, &machine, sizeof(machine)));
        // Each machine record carries a count and the offset of its value array. Values lie 32
        // bytes apart, so the third (v = 2) starts 64 bytes after the first; the literal must stay
        // in step with the layout of XpdMachineInfoValue.
        for (DWORD v = 0; v < machine.valueCount; ++v) {
            XpdMachineInfoValue value{};
            ASSERT_TRUE(Xpd_ReadRecord(file, machine.values + 32 * v, &value, sizeof(value)));
            // Name, key and value are text held in the records themselves, unlike the option keys
            // above, which are offsets to be resolved with Ascii.
            found[machine.name][value.key] = value.value;
        }
    }
    XpdEntry engines{};
    ASSERT_TRUE(Xpd_OpenEntry(file, "OpMachine", &engines));
    XpdTextWalk walk;
    Xpd_BeginTextWalk(&engines, &walk);
    XpdTextItem item;
    // A set makes the comparison independent of the item order in the file. It must match exactly,
    // so an engine value added to the data also has to be added to the list below.
    std::set<std::string> engineKeys;
    while (Xpd_NextTextItem(file, &walk, &item)) engineKeys.insert(Ascii(file, item.key));
    EXPECT_EQ(engineKeys,
              (std::set<std::string>{"OpMachine1", "OpMachine1NoBinder", "OpMachine2", "OpMachine2NoBinder"}));
    std::map<std::string, std::string> machineOf;
    for (const std::string& engine : engineKeys) {
        // The rfind call with position 0 is a prefix test: "OpMachine1NoBinder" begins with
        // "OpMachine1" and gets that machine. Should several names match, the longest wins,
        // because the map yields a prefix before the longer names that begin with it and later
        // matches overwrite earlier ones.
        for (const auto& [name, values] : found)
            if (engine.rfind(name, 0) == 0) machineOf[engine] = name;
        // Without this stop, machineOf[engine] would insert an empty machine name and the checks
        // below would run against that.
        ASSERT_TRUE(machineOf.count(engine)) << engine;
        for (const char* key : {"PrintRate", "PrintRatePPM", "PrintableWidth", "FontMemorySize", "EncryptionKey"}) {
            // Indexing the map creates an empty text for an absent key, so a missing value and an
            // empty one fail alike.
            EXPECT_FALSE(found[machineOf[engine]][key].empty()) << engine << " " << key;
        }
    }
    // These two go through the prefix mapping, the next two straight by machine name; equal
    // results show that the variants without the binder get their engine's speed.
    EXPECT_EQ(found[machineOf["OpMachine1NoBinder"]]["PrintRatePPM"], "85");
    EXPECT_EQ(found[machineOf["OpMachine2NoBinder"]]["PrintRatePPM"], "71");
    EXPECT_EQ(found["OpMachine1"]["PrintRatePPM"], "85");
    EXPECT_EQ(found["OpMachine2"]["PrintRatePPM"], "71");
    Xpd_Close(file);
}

TEST_F(XpdDataTest, RuleTemplateAndVersionFilesLoad)
{
    ConstraintFileHeader header{};
    Mdl_LoadConstraintFileFrom(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_C.XPD", &header);
    EXPECT_GT(header.ruleCount, 0);
    EXPECT_STREQ(header.tag, "Ver_Cst");
    const ConstraintRule* rules = Mdl_GetConstraintRuleSet()->rules;
    // Compares neighbours, so equal kinds must lie together in ascending order: 1, 1, 2 passes and
    // 1, 2, 1 fails. The rules are read before the call that frees them.
    for (LONG i = 1; i < header.ruleCount; ++i) EXPECT_LE(rules[i - 1].kind, rules[i].kind) << "kinds form runs";
    Mdl_FreeConstraintRules(&header);

    XpdFile* templates = OpenDriverFile(u"QELMAR_M.XPD");
    ASSERT_NE(templates, nullptr);
    for (const char* section : {"BeginPage", "PJL_StartCommand", "PJL_EndCommand", "PJL_Encryption", "Version"}) {
        EXPECT_NE(Rnd_FindCommandSection(templates, section), 0u) << section;
    }
    Xpd_Close(templates);

    // The version texts are shared state, so they are reset first to keep results of earlier loads
    // out of the checks below.
    Mdl_ResetVersionTexts();
    // The shipped driver version is the built-in one: a mark in its place shows that it was read.
    wstr::Copy(Mdl_VersionTexts()->driver, kVersionTextChars, u"unread");
    Mdl_LoadDriverVersionFrom(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR__.XPD");
    Mdl_LoadCommandVersionFrom(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\QELMAR_M.XPD");
    // Pinned to the shipped data: a new driver version in the file means changing this text too.
    EXPECT_EQ(std::u16string(Mdl_VersionTexts()->driver), u"1.2.6");
    EXPECT_NE(std::u16string(Mdl_VersionTexts()->command), u"6");
}

}  // namespace
