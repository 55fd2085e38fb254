// The built-in default document settings: the record built from the driver's QELMAR_D.XPD
// checked field by field against the values its data sources name, and the builder's rules on
// small crafted data files.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode_fixture.h"
#include "oemdev_table.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "xpd_test_files.h"

namespace {

using devmode_test::DevmodeTest;

// A field of the record by its settings key, sign-extended from its stored width.
long long FieldValue(const OEMDEV& record, const std::string& name)
{
    for (const OemSettingKey& key : Oem_SettingKeys()) {
        if (name != key.name) continue;
        const BYTE* at = reinterpret_cast<const BYTE*>(&record) + key.offset;
        if (key.size == 1) return key.kind == OemValueKind::Signed ? static_cast<int8_t>(at[0]) : at[0];
        if (key.size == 2) {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return key.kind == OemValueKind::Signed ? static_cast<int16_t>(v) : v;
        }
        uint32_t v;
        std::memcpy(&v, at, 4);
        return key.kind == OemValueKind::Signed ? static_cast<int32_t>(v) : v;
    }
    ADD_FAILURE() << "no settings key " << name;
    return -1;
}

// Values the data sources of data/xpd name for a new document (A4 under the British locale).
struct Expected {
    const char* field;
    long long value;
};
const Expected kDriverDefaults[] = {
    {"nPaperSize", 9},
    {"sizPaper.cx", 2100},
    {"sizPaper.cy", 2970},
    {"rcMargin.left", 42},
    {"rcMargin.bottom", 42},
    {"nOutPaperSize", 357},
    {"sizOutPaper.cx", 2100},
    {"sizOutPaper.cy", 2970},
    {"sizInUserDefPaperMM.cx", 2100},
    {"sizInUserDefPaperIN.cx", 8268},
    {"sizInUserDefPaperIN.cy", 11693},
    {"sizOutUserDefPaperIN.cy", 11693},
    {"sizServerPaper.cx", 2100},
    {"sizServerPaper.cy", 2970},
    {"nMediaType", 256},
    {"PTInfoAuto.nPaperPrePunched", 0},
    {"PTInfoEach[0].nValue", 257},
    {"PTInfoEach[0].nPaperType2", 256},
    {"PTInfoEach[0].nPaperWeight", 257},
    {"PTInfoEach[6].nValue", 1000},
    {"PTInfoEach[7].nValue", 4},
    {"PTInfoEach[8].nValue", 0},
    {"nCopies", 1},
    {"bCollate", 1},
    {"nScale", 100},
    {"nBinding", 14},
    {"bBindingSame", 1},
    {"nStapleMode", 3},
    {"nPunchNum", 4},
    {"nFoldingMode", 16},
    {"nOutBin", 1},
    {"nFrontCoverTray", 257},
    {"nBackCoverTray", 257},
    {"nFrontCoverMode", 4},
    {"nBackCoverMode", 4},
    {"WmkInfo.crColor", 0x7F7F7F},
    {"wWmkListPos", 0},
    {"nCPE_CP_Density", 0},
    {"nCPE_SS_Density", 0},
    {"dwOvlSrcType", 1},
    {"byResolution", 0},
    {"nResoH", 600},
    {"nResoV", 600},
    {"nResoHV", 600},
    {"nBitsPixel", 24},
    {"nThinning", 2},
    {"nPrintBlack", 2},
    {"ColorImage.nScreen", 2},
    {"ColorChar.nMkBlack", 2},
    {"ColorGraphics.nScreen", 1},
    {"ColorGraphics.nMkBlack", 1},
    {"nColorGraphics", 0},
    {"byTextEdge", 1},
    {"byGraphicsEdge", 1},
    {"nFontDownLoad", 1},
    {"SubFontEntryNum", 9},
    {"bySubPrnFontIndex[0]", 5},
    {"bySubPrnFontIndex[1]", 11},
    {"bySubPrnFontIndex[8]", 32},
    {"SubTTFontNameNumber[0]", 0},
    {"bRectOutMode", 0},
    {"nStampType", 0},
    {"nFixedStamp", 5},
};

TEST_F(DevmodeTest, DriverDataDefaultsMatchTheirSourcesFieldByField)
{
    const OEMDEV& record = Mdl_DefaultOEMDev();
    for (const Expected& expected : kDriverDefaults)
        EXPECT_EQ(FieldValue(record, expected.field), +expected.value) << expected.field;
    EXPECT_STREQ(record.PTInfoEach[0].szKey, "InTray1");
    EXPECT_STREQ(record.SubTTFontName[1], "Courier New");
    EXPECT_STREQ(record.SubPrnFontName[1], "Courier");
    EXPECT_STREQ(record.SubTTFontName[5],
                 "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");  // MS Gothic in code page 932
    EXPECT_EQ(+g_modelRecord->DefaultExcelJobCtrl, 0);
    EXPECT_EQ(Oem_CheckRecord(record), OemRecordFault::None);
    const DWORD stored = record.dwChecksum;
    EXPECT_EQ(stored, Es_OEMDevChecksum(record));
}

TEST_F(DevmodeTest, DefaultPageEntryTakesThePerPageDefaults)
{
    const BYTE* entry = Mdl_DefaultPerPageEntry();
    SHORT inserted = 0;
    std::memcpy(&inserted, entry + 784, 2);
    EXPECT_GE(inserted, 0);
    EXPECT_LE(inserted, 20);
}

// The builder on crafted data: its rules for density, resolution, output paper and binding.
class BuilderRulesTest : public xpd_test::XpdTest {
protected:
    void TearDown() override
    {
        Mdl_FreeModel();
        Mdl_ResetDefaultOEMDev();
        XpdTest::TearDown();
    }
    const OEMDEV& BuildFrom(const std::string& source)
    {
        const std::u16string path = CompileToFile("RULES.XPD", "layout description\n" + source);
        EXPECT_TRUE(Mdl_LoadModel(path.c_str(), "8half11"));
        XpdFile* file = Open(path);
        EXPECT_NE(file, nullptr);
        Mdl_ResetDefaultOEMDev();
        Mdl_BuildDefaultOEMDev(file, g_modelRecord, 1, "8half11", nullptr);
        Xpd_Close(file);
        return Mdl_DefaultOEMDev();
    }
};

TEST_F(BuilderRulesTest, WatermarkDensityDecidesTheGrey)
{
    struct Case {
        const char* range;
        DWORD colour;
    };
    const Case cases[] = {
        {"entry \"WM_TextDensity\" range { min 0 max 255 default 300 }", 0x000000},
        {"entry \"WM_TextDensity\" range { min 0 max 255 default -5 }", 0xFFFFFF},
        {"", 0x808080},
    };
    for (const Case& c : cases) {
        const OEMDEV& record =
            BuildFrom(std::string(c.range) + "\nentry \"Copies\" range { min 1 max 9999 default 1 }");
        EXPECT_EQ(+record.WmkInfo.crColor, +c.colour) << c.range;
        Mdl_FreeModel();
    }
}

TEST_F(BuilderRulesTest, ResolutionTakesTheDefaultItemsPositionAndFixesItsDepth)
{
    const OEMDEV& record = BuildFrom(R"(entry "Resolution" resolution {
  default "Dpi400"
  item "Dpi600" { name "600" dpi 600 x 600 combined 600 bits 24 }
  item "Dpi1200" { name "1200" dpi 1200 x 1200 combined 1200 bits 24 }
  item "Dpi400" { name "400" dpi 400 x 400 combined 400 bits 8 }
})");
    EXPECT_EQ(+record.byResolution, 2);
    EXPECT_EQ(+record.nResoH, 400);
    EXPECT_EQ(+record.nBitsPixel, 24);
}

TEST_F(BuilderRulesTest, MissingOutputPaperKeepsTheCompiledInA4EvenForLetter)
{
    const OEMDEV& record = BuildFrom(R"(entry "PaperSize" paper {
  default "A4"
  item "A4" { id 9 size 2100 x 2970 margins 42 42 42 42 }
  item "8half11" { id 1 size 2159 x 2794 margins 42 42 42 42 }
})");
    EXPECT_EQ(+record.nPaperSize, 1);
    EXPECT_EQ(+record.sizPaper.cx, 2159);
    EXPECT_EQ(+record.nOutPaperSize, 357);
    EXPECT_EQ(+record.sizOutPaper.cx, 2100);
    EXPECT_EQ(+record.sizOutPaper.cy, 2970);
    EXPECT_EQ(+record.sizInUserDefPaperMM.cx, 2159);
    EXPECT_EQ(+record.sizInUserDefPaperIN.cx, 850);  // hundredths of an inch: no MFP paper figures
}

TEST_F(BuilderRulesTest, BindingWithoutPrinterEdgesFallsBackToAutomatic)
{
    const OEMDEV& record = BuildFrom("entry \"Copies\" range { min 1 max 9999 default 1 }");
    EXPECT_EQ(+record.nBinding, 14);
}

// Font substitutions from the data, matched against the device-font families QELMAR_F lists.
class FontSubstitutesTest : public xpd_test::XpdTest {
protected:
    void TearDown() override
    {
        if (fontLibrary_ != nullptr) FreeLibrary(fontLibrary_);
        XpdTest::TearDown();
    }
    // The record's list after the substitutes of `source` ("XLFontSubList" and nothing else, or
    // an empty source) were loaded over the built-in pairs.
    OEMDEV Load(const std::string& source)
    {
        const std::u16string path = CompileToFile("FONTS.XPD", "layout description\n" + source);
        XpdFile* file = Open(path);
        OEMDEV record{};
        Mdl_SetBuiltInFontSubstitutes(record);
        if (file == nullptr) return record;
        Mdl_LoadXlFontSubstitutes(fontLibrary_, file, record);
        Xpd_Close(file);
        return record;
    }
    // QELMAR_F of the driver directory serves as the module whose sibling is loaded.
    void UseInstalledFontLibrary()
    {
        fontLibrary_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_F.DLL").c_str());
        ASSERT_NE(fontLibrary_, nullptr);
    }
    static DWORD ByteSum(const char (&name)[32])
    {
        DWORD sum = 0;
        for (char c : name) sum += static_cast<BYTE>(c);
        return sum;
    }
    HMODULE fontLibrary_ = nullptr;
};

// 30 pairs, of which the 3rd and the 20th name no device font: the first 27 of the 28 others
// are kept in order, each with its family number and the byte sum of its face name.
TEST_F(FontSubstitutesTest, KeepsAtMost27PairsWhoseFamilyExists)
{
    UseInstalledFontLibrary();
    const char* families[] = {"Arial",    "Courier",  "Times New Roman", "Symbol",    "Wingdings",
                              "Palatino", "Garamond", "Univers",         "Helvetica", "CG Times"};
    const unsigned numbers[] = {5, 11, 23, 20, 26, 19, 13, 24, 14, 9};
    std::string source = "entry \"XLFontSubList\" pairs {\n";
    std::vector<std::pair<std::string, unsigned>> expected;
    for (int i = 0; i < 30; ++i) {
        const std::string face = "Face " + std::to_string(i);
        const bool missing = i == 2 || i == 19;
        source += "  \"" + face + "\" = \"" + (missing ? std::string("No Such Font") : families[i % 10]) + "\"\n";
        if (!missing) expected.emplace_back(face, numbers[i % 10]);
    }
    const OEMDEV record = Load(source + "}\n");
    ASSERT_EQ(+record.SubFontEntryNum, 27);
    for (size_t k = 0; k < 27; ++k) {
        EXPECT_STREQ(record.SubTTFontName[k], expected[k].first.c_str()) << k;
        EXPECT_EQ(+record.bySubPrnFontIndex[k], +expected[k].second) << k;
        EXPECT_EQ(+record.SubTTFontNameNumber[k], +ByteSum(record.SubTTFontName[k])) << k;
    }
}

// With the font library present the list is cleared first: data without the entry leaves none
// of the built-in pairs.
TEST_F(FontSubstitutesTest, ListIsEmptyWhenTheDataHasNoEntry)
{
    UseInstalledFontLibrary();
    const OEMDEV record = Load("entry \"Copies\" range { min 1 max 9999 default 1 }\n");
    EXPECT_EQ(+record.SubFontEntryNum, 0);
    EXPECT_EQ(record.SubTTFontName[0][0], '\0');
    EXPECT_EQ(+record.bySubPrnFontIndex[0], 0);
}

// QELMAR_U loads the model and QELMAR_F from its own folder: the defaults it resets a record to
// carry the data's substitutions, each with the byte sum the text output compares first.
TEST_F(FontSubstitutesTest, DefaultsOfTheInterfaceLibraryCarryTheDataPairs)
{
    HMODULE library = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL").c_str());
    ASSERT_NE(library, nullptr);
    auto reset =
        reinterpret_cast<int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR)>(GetProcAddress(library, "Prc_ResetDocDMode"));
    ASSERT_NE(reset, nullptr);
    OEMDEV record{};
    EXPECT_EQ(reset(nullptr, &record, nullptr, nullptr), 1);
    FreeLibrary(library);
    struct Pair {
        const char* face;
        const char* device;
        unsigned family;
    };
    const Pair pairs[] = {{"Arial", "Arial", 5},
                          {"Courier New", "Courier", 11},
                          {"Times New Roman", "Times New Roman", 23},
                          {"Symbol", "Symbol", 20},
                          {"Wingdings", "Wingdings", 26},
                          {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29},
                          {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30},
                          {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "HGMincho-Light", 31},
                          {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32}};
    ASSERT_EQ(+record.SubFontEntryNum, std::size(pairs));
    for (size_t k = 0; k < std::size(pairs); ++k) {
        EXPECT_STREQ(record.SubTTFontName[k], pairs[k].face) << k;
        EXPECT_STREQ(record.SubPrnFontName[k], pairs[k].device) << k;
        EXPECT_EQ(+record.bySubPrnFontIndex[k], +pairs[k].family) << k;
        EXPECT_NE(+record.SubTTFontNameNumber[k], 0u) << k;
        EXPECT_EQ(+record.SubTTFontNameNumber[k], +ByteSum(record.SubTTFontName[k])) << k;
    }
}

// QELMAR_U reads its model record at attach and builds its defaults, texts and rules at the first
// export that uses them. Freed before any export was called (as after a print job), it frees
// nothing twice; loaded again, the locale's default paper comes from the model record alone (A4 for
// a German user, Letter for a United States one), and the first record reset builds the rest.
TEST_F(FontSubstitutesTest, InterfaceLibraryBuildsTheRestOfItsStateAtTheFirstExportThatUsesIt)
{
    const std::u16string path = std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_U.DLL";
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(FreeLibrary(library));
    const LCID userLocale = GetUserDefaultLCID();
    struct Case {
        DWORD locale;
        const char* key;
    };
    for (const Case& c : {Case{0x0407, "A4"}, Case{0x0409, "8half11"}}) {
        platform::SetUserLocale(c.locale);
        library = LoadLibraryW(path.c_str());
        ASSERT_NE(library, nullptr);
        auto paperKey = reinterpret_cast<int (*)(LPSTR, int)>(GetProcAddress(library, "Prc_GetDefaultInPaperKey"));
        auto reset =
            reinterpret_cast<int (*)(DEVMODEW*, OEMDEV*, void*, LPCWSTR)>(GetProcAddress(library, "Prc_ResetDocDMode"));
        ASSERT_NE(paperKey, nullptr);
        ASSERT_NE(reset, nullptr);
        char key[32] = {};
        EXPECT_EQ(paperKey(key, sizeof key), static_cast<int>(std::strlen(c.key)) + 1) << c.key;
        EXPECT_STREQ(key, c.key);
        OEMDEV record{};
        EXPECT_EQ(reset(nullptr, &record, nullptr, nullptr), 1);
        EXPECT_EQ(+record.SubFontEntryNum, 9) << c.key;  // the data's substitutions, built on demand
        EXPECT_STREQ(record.SubTTFontName[0], "Arial");
        FreeLibrary(library);
    }
    platform::SetUserLocale(userLocale);
}

}  // namespace
