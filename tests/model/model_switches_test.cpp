// The feature switches and device facts of the model record: group defaults, every value rule,
// the keys with rules of their own, "DevInfo" and the ranges, each from a crafted data file.
#include <gtest/gtest.h>

#include <vector>

#include "model_fixture.h"
#include "win/platform_control.h"

namespace {

using model_test::FieldRef;
using model_test::Value;

// Pairs a field's offset and width with its value, so byte, 16-bit and 32-bit fields can share one
// table. Value reads single bytes as unsigned and sign-extends 16-bit fields.
struct Expect {
    FieldRef field;
    LONG value;
};

// One data file and what it must produce. Only the listed fields are compared, so a side effect on
// another field is noticed only if that field is listed too.
struct SwitchCase {
    const char* pairs;  // the body of "FeatureSetting"
    std::vector<Expect> expected;
};

class SwitchTest : public model_test::ModelTest {
protected:
    ModelRecord* BuildSwitches(const std::string& pairs)
    {
        return Build("entry \"FeatureSetting\" pairs {\n" + pairs + "\n}\n");
    }
    // Builds a new record for each case, so no value carries over from the case before. The
    // records stay alive until TearDown. ASSERT_NE leaves only this helper, and it can be used
    // here because the helper returns void.
    void Check(const std::vector<SwitchCase>& cases)
    {
        for (const SwitchCase& c : cases) {
            ModelRecord* model = BuildSwitches(c.pairs);
            ASSERT_NE(model, nullptr);
            for (const Expect& e : c.expected)
                EXPECT_EQ(Value(model, e.field), +e.value) << c.pairs << " -> " << e.field.name;
        }
    }
};

// Without "FeatureSetting", and with it empty, exactly the group defaults apply.
TEST_F(SwitchTest, MissingOrEmptyFeatureSettingGivesTheGroupDefaults)
{
    // Fields that stay 0 are listed beside the non-zero defaults, so a default set on the wrong
    // field is noticed. PaperSizeTable is a pointer; neither source has a paper entry, so it reads
    // as 0. The zoom limits 400 and 25 are there although no "Zoom" range is given.
    const std::vector<Expect> defaults = {
        {F(Separator_HostName), 1},
        {F(Separator_AccessNum), 1},
        {F(Dlg_ColorSetting), 1},
        {F(ColorProfile_FileName), 1},
        {F(PrinterOverlay_FileName), 1},
        {F(PageNumberType), 1},
        {F(Dlg_MediaType_DevStatus), 1},
        {F(AutoAcquireCustomPaper), 1},
        {F(MediaTypeInfo), 1},
        {F(VerifyAuthentic), 1},
        {F(PublicUserAuthentication), 1},
        {F(PPS_LVEditLines), 20},
        {F(StampRange1Max), 99999},
        {F(StampRange1Min), 1},
        {F(StampRange2Max), 99999},
        {F(StampRange2Min), 1},
        {F(StampRange3Max), 100},
        {F(StampRange3Min), 1},
        {F(UserAuthentication_M), 1},
        {F(ColAdj_Smoothing), 1},
        {F(JobRetention), 1},
        {F(Collate), 1},
        {F(PrinterOverlay_DLMgr), 1},
        {F(ColorSetting_DLMgr), 1},
        {F(ColorSetting_MngProf), 1},
        {F(ColAdj_DLMgr), 1},
        {F(ColAdj_MngProf), 1},
        {F(Overlay_DlgType), 1},
        {F(Staple), 0},
        {F(ChapterMaxCnt), 0},
        {F(Dlg_ColorAdjustType), 0},
        {F(FixSecurePrint), 0},
        {F(MyTab_Open), 0},
        {F(ZoomMax), 400},
        {F(ZoomMin), 25},
        {F(Dnst_DensityMax), 0},
        {F(dmColor), 0},
        {F(PaperSizeTable), 0},
    };
    // The first source lacks the entry and the second has it without pairs. Both must give the
    // same values, so the defaults cannot depend on the entry being found.
    for (const char* source : {"entry \"Other\" text { }\n", "entry \"FeatureSetting\" pairs { }\n"}) {
        ModelRecord* model = Build(source);
        ASSERT_NE(model, nullptr);
        for (const Expect& e : defaults) EXPECT_EQ(Value(model, e.field), +e.value) << source << e.field.name;
    }
}

// The rules differ in what an unexpected value does. Rule E sets 1 just for "Enable", so "Yes"
// gives 0. Rule D sets 0 just for "Disable", so "Anything" keeps 1. Rule V gives 1 for "Driver"
// and 0 for "Printer". Rule M knows three results: "ONLY" is 2, "on" is 1, and "off" or "yes" is
// 0.
TEST_F(SwitchTest, ValueRulesOfTheGroupedKeys)
{
    // Rules T and N part at the edges of the type number. "TYPE256" and "TYPE0" give 1 for
    // ColorProfile_FileName but 0 for PPS_TabPaperSetting, while "Enable" gives 1 under both. A
    // new key therefore has to be put under the rule whose fallback it needs. In the repeated
    // "Staple" pair, the second value is judged afresh and overwrites the first result.
    Check({
        // Rule E, keys and values without regard to case; groups 1 and 2.
        {R"("staple" = "enable")", {{F(Staple), 1}}},
        {R"("Staple" = "Yes")", {{F(Staple), 0}}},
        {R"("ThinningArea" = "Enable" "FullBleed" = "ENABLE" "DefMediaType_Cover" = "Enable")",
         {{F(ThinningArea), 1}, {F(FullBleed), 1}, {F(DefMediaType_Cover), 1}}},
        {R"("VerifyAuthentic" = "Off")", {{F(VerifyAuthentic), 0}}},
        // Rule D.
        {R"("Separator_HostName" = "Disable" "Separator_AccessNum" = "Anything")",
         {{F(Separator_HostName), 0}, {F(Separator_AccessNum), 1}}},
        {R"("UserAuthentication_M" = "disable" "PopupUserSettingDlg" = "Enable")",
         {{F(UserAuthentication_M), 0}, {F(PopupUserSettingDlg), 1}}},
        // Rule V.
        {R"("BookletPrint" = "Driver" "FCoverPrint" = "Printer" "PrintWithBlack" = "driver")",
         {{F(BookletPrint), 1}, {F(FCoverPrint), 0}, {F(PrintWithBlack), 1}}},
        // Rule T: 1, or n for TYPE1 to TYPE255 exactly as "TYPE%d" writes them.
        {R"("ColorProfile_FileName" = "TYPE3")", {{F(ColorProfile_FileName), 3}}},
        {R"("ColorProfile_FileName" = "type255")", {{F(ColorProfile_FileName), 255}}},
        {R"("ColorProfile_FileName" = "TYPE256")", {{F(ColorProfile_FileName), 1}}},
        {R"("ColorProfile_FileName" = "TYPE0")", {{F(ColorProfile_FileName), 1}}},
        {R"("ColorProfile_FileName" = "TYPE03")", {{F(ColorProfile_FileName), 1}}},
        {R"("Dlg_MediaType" = "Enable")", {{F(Dlg_MediaType), 1}}},
        // Rule N.
        {R"("PPS_TabPaperSetting" = "TYPE0")", {{F(PPS_TabPaperSetting), 0}}},
        {R"("PPS_TabPaperSetting" = "TYPE256")", {{F(PPS_TabPaperSetting), 0}}},
        {R"("PPS_TabPaperSetting" = "TYPE2")", {{F(PPS_TabPaperSetting), 2}}},
        {R"("PPS_TabPaperSetting" = "Enable")", {{F(PPS_TabPaperSetting), 1}}},
        {R"("FixSecurePrint" = "TYPE2")", {{F(FixSecurePrint), 2}}},
        {R"("FixSecurePrint" = "Other")", {{F(FixSecurePrint), 0}}},
        // Rule M of the user-built tab.
        {R"("MyTab_Edit" = "ONLY" "MyTab_Open" = "on" "MyTab_Open_User" = "off" "MyTab_Edit_Client" = "yes")",
         {{F(MyTab_Edit), 2}, {F(MyTab_Open), 1}, {F(MyTab_Open_User), 0}, {F(MyTab_Edit_Client), 0}}},
        // The last occurrence of a key wins.
        {R"("Staple" = "Enable" "Staple" = "Disable")", {{F(Staple), 0}}},
        {R"("Collate" = "Disable" "Collate" = "Enable")", {{F(Collate), 0}}},  // only "Disable" changes it
    });
}

// Several keys write more than one field, and these cases list the fields together.
// "Dlg_ColorAdjust" sets a switch and a type: "TYPE3" gives 1 and 3, while "Disable" gives 0 and
// type 1, not the type 0 of a file without the key. "DateTimePage_DlgType" as "TYPE2" lowers the
// first two stamp maxima from 99999 to 9999 and leaves the third at 100.
TEST_F(SwitchTest, KeysWithRulesOfTheirOwn)
{
    // Numbers out of range are handled key by key. "ChapterMaxCnt" is 0 without the key, but once
    // present it becomes 30 for "100" or "many", while 45 and 99 are kept. "PPS_LVEditLines" is
    // held between 20 and 256: "5" gives 20, "300" and the overlong number give 256, "50 lines"
    // reads as 50 and "abc" as 20. An unknown "Overlay_DlgType" keeps the value set before it, so
    // "PrinterOverlay" followed by "Unknown" stays 0 and does not return to the default 1.
    Check({
        {R"("SeparatePagePrint" = "Disable")", {{F(SeparatePagePrint), 0}, {F(SeparatePagePrintDriver), 0}}},
        {R"("SeparatePagePrint" = "Driver")", {{F(SeparatePagePrint), 1}, {F(SeparatePagePrintDriver), 1}}},
        {R"("SeparatePagePrint" = "Printer")", {{F(SeparatePagePrint), 1}, {F(SeparatePagePrintDriver), 0}}},
        // The interleave option starts from the interleave switch read before it.
        {R"("OHP_Interleave" = "Enable" "OHP_Interleave_op" = "Other")", {{F(OHP_Interleave_op), 1}}},
        {R"("OHP_Interleave" = "Enable" "OHP_Interleave_op" = "Disable")", {{F(OHP_Interleave_op), 0}}},
        {R"("OHP_Interleave_op" = "Other")", {{F(OHP_Interleave_op), 0}}},
        {R"("OHP_Interleave_op" = "Enable")", {{F(OHP_Interleave_op), 1}}},
        {R"("Dlg_ColorAdjust" = "TYPE3")", {{F(Dlg_ColorAdjust), 1}, {F(Dlg_ColorAdjustType), 3}}},
        {R"("Dlg_ColorAdjust" = "Disable")", {{F(Dlg_ColorAdjust), 0}, {F(Dlg_ColorAdjustType), 1}}},
        {R"("Dlg_ColorAdjust" = "Yes")", {{F(Dlg_ColorAdjust), 1}, {F(Dlg_ColorAdjustType), 1}}},
        {R"("Smoothing" = "Enable")", {{F(Smoothing), 1}}},
        {R"("ColorProfileSource" = "dvcxlink")", {{F(ColorProfileSource), 1}}},
        {R"("ColorProfileSource" = "Driver")", {{F(ColorProfileSource), 0}}},
        {R"("Dlg_ColorSetting" = "TYPE4")", {{F(Dlg_ColorSetting), 4}}},
        {R"("Dlg_ColorSetting" = "Enable")", {{F(Dlg_ColorSetting), 1}}},
        {R"("ChapterMaxCnt" = "30")", {{F(ChapterMaxCnt), 30}}},
        {R"("ChapterMaxCnt" = "100")", {{F(ChapterMaxCnt), 30}}},
        {R"("ChapterMaxCnt" = "45")", {{F(ChapterMaxCnt), 45}}},
        {R"("ChapterMaxCnt" = "99")", {{F(ChapterMaxCnt), 99}}},
        {R"("ChapterMaxCnt" = "many")", {{F(ChapterMaxCnt), 30}}},
        {R"("BindingEdge" = "4bind")", {{F(BindingEdge), 1}}},
        {R"("BindingEdge" = "MFP")", {{F(BindingEdge), 0}}},
        {R"("Overlay_DlgType" = "SoftOverlay")", {{F(Overlay_DlgType), 1}}},
        {R"("Overlay_DlgType" = "PrinterOverlay")", {{F(Overlay_DlgType), 0}}},
        {R"("Overlay_DlgType" = "SoftAndPrinter2Overlay")", {{F(Overlay_DlgType), 2}}},
        {R"("Overlay_DlgType" = "PrinterOverlay" "Overlay_DlgType" = "Unknown")", {{F(Overlay_DlgType), 0}}},
        {R"("HeaderFooterNumber" = "HeaderFooter")",
         {{F(HeaderFooterNumberIsHeaderFooter), 1}, {F(HeaderFooterNumberIsNumber), 0}}},
        {R"("HeaderFooterNumber" = "number")",
         {{F(HeaderFooterNumberIsHeaderFooter), 0}, {F(HeaderFooterNumberIsNumber), 1}}},
        {R"("HeaderFooterNumber" = "Other")",
         {{F(HeaderFooterNumberIsHeaderFooter), 0}, {F(HeaderFooterNumberIsNumber), 0}}},
        // The type-2 stamp dialog has four-digit fields.
        {R"("DateTimePage_DlgType" = "TYPE2")",
         {{F(DateTimePage_DlgType), 2},
          {F(StampRange1Max), 9999},
          {F(StampRange2Max), 9999},
          {F(StampRange3Max), 100}}},
        {R"("DateTimePage_DlgType" = "TYPE1")", {{F(StampRange1Max), 99999}, {F(StampRange2Max), 99999}}},
        {R"("UserAuthentication" = "Enable")", {{F(UserAuthentication), 1}, {F(UserAuthenticationSetting), 1}}},
        {R"("UserAuthentication" = "Disable")", {{F(UserAuthentication), 0}, {F(UserAuthenticationSetting), 0}}},
        {R"("ZQPJLVer" = "3")", {{F(ZQPJLVer), 3}}},
        {R"("ZQPJLVer" = "-2")", {{F(ZQPJLVer), 0}}},
        {R"("PPS_LVEditLines" = "5")", {{F(PPS_LVEditLines), 20}}},
        {R"("PPS_LVEditLines" = "300")", {{F(PPS_LVEditLines), 256}}},
        {R"("PPS_LVEditLines" = "99999999999999")", {{F(PPS_LVEditLines), 256}}},
        {R"("PPS_LVEditLines" = "abc")", {{F(PPS_LVEditLines), 20}}},
        {R"("PPS_LVEditLines" = "50 lines")", {{F(PPS_LVEditLines), 50}}},
        {R"("JobRetention" = "Disable" "Collate" = "Enable")", {{F(JobRetention), 0}, {F(Collate), 1}}},
        {R"("JobRetention" = "Whatever")", {{F(JobRetention), 1}}},
        {R"("SelectColorUI" = "ComboBox")", {{F(SelectColorUI), 1}}},
        {R"("SelectColorUI" = "RadioButton")", {{F(SelectColorUI), 0}}},
    });
}

// Outside QELMAR_U "Enable_JALocale" is just not "Enable", whatever the locale.
TEST_F(SwitchTest, JapaneseLocaleSmoothingIsOffOutsideTheUserInterfaceBuild)
{
    // 0x0411 is the Japanese language id. It is set before the build, so the switch is read under
    // the very locale the value names.
    platform::SetUserLocale(0x0411);
    ModelRecord* model = BuildSwitches(R"("Smoothing" = "Enable_JALocale")");
    ASSERT_NE(model, nullptr);
    // The unary plus passes a copy of the value. EXPECT_EQ takes its arguments by reference, and a
    // field of a packed record cannot be bound to one.
    EXPECT_EQ(+model->Smoothing, 0);
}

// "PDLType" is read from its first number, whatever text stands before it: "PCLXL 2.0" gives class
// 2 and revision 0, "2.1" gives 2 and 1, "3" gives revision 0, and "PCLXL" without a number leaves
// both at 0. The last case shows that 0 stands for a fact not given, as "PPM" is already 1.
TEST_F(SwitchTest, DeviceFacts)
{
    struct {
        const char* pairs;
        std::vector<Expect> expected;
    } const cases[] = {
        {R"("PDLType" = "PCLXL 2.0")", {{F(PdlClass), 2}, {F(PdlRevision), 0}}},
        {R"("PDLType" = "2.1")", {{F(PdlClass), 2}, {F(PdlRevision), 1}}},
        {R"("PDLType" = "3")", {{F(PdlClass), 3}, {F(PdlRevision), 0}}},
        {R"("PDLType" = "PCLXL")", {{F(PdlClass), 0}, {F(PdlRevision), 0}}},
        {R"("PrintRateUnit" = "cps")", {{F(PrintRateUnit), 2}}},
        {R"("PrintRateUnit" = "LPM")", {{F(PrintRateUnit), 3}}},
        {R"("PrintRateUnit" = "IPM")", {{F(PrintRateUnit), 4}}},
        {R"("PrintRateUnit" = "PPM")", {{F(PrintRateUnit), 1}}},
        {R"("MachineEncryption" = "AES" "dmColor" = "DMCOLOR_COLOR")", {{F(MachineEncryption), 1}, {F(dmColor), 1}}},
        {R"("MachineEncryption" = "DES" "dmColor" = "DMCOLOR_MONOCHROME")",
         {{F(MachineEncryption), 2}, {F(dmColor), 2}}},
        {R"("Staple" = "true" "ColorDevice" = "FALSE")", {{F(DevStaple), 1}, {F(ColorDevice), 0}}},
        {R"("PrintRatePPM" = "85" "PrintRate" = "71" "PrintableWidth" = "3116")",
         {{F(PrintRatePPM), 85}, {F(PrintRate), 71}, {F(PrintableWidth), 3116}}},
        {R"("Other" = "1")", {{F(PrintRateUnit), 0}, {F(dmColor), 0}, {F(MachineEncryption), 0}}},
    };
    for (const auto& c : cases) {
        // The pairs go into "DevInfo", not "FeatureSetting". The entry decides which field a key
        // reaches: "Staple" fills DevStaple here and the Staple switch there, and here the
        // accepted word is "true", not "Enable".
        ModelRecord* model = Build(std::string("entry \"DevInfo\" pairs { ") + c.pairs + " }\n");
        ASSERT_NE(model, nullptr);
        for (const Expect& e : c.expected)
            EXPECT_EQ(Value(model, e.field), +e.value) << c.pairs << " -> " << e.field.name;
    }
}

TEST_F(SwitchTest, RangesAndMachineData)
{
    // Each range tests another edge: a maximum too large for its field, a range of zeros, a
    // negative minimum, and a maximum that needs 32 bits. The second machine has no pairs, which
    // shows how an empty value list is stored.
    ModelRecord* model = Build(R"(
entry "Copies" range { min 1 max 70000 default 1 }
entry "Zoom" range { min 0 max 0 default 100 }
entry "ColAdj_Contrast" range { min -10 max 10 default 0 }
entry "CPE_StartNumber" range { min 1 max 99999999 default 1 }
entry "PaperSizeFigure" pairs { "FigureType" = "mfp" }
entry "Country" country { language 1041 }
entry "MachineInfo" machine {
  switch OpMachine {
    case "OpMachine1" { "PrintableWidth" = "3116" "FontMemorySize" = "16384" }
    case "OpMachine2" { }
  }
}
)");
    ASSERT_NE(model, nullptr);
    // 70000 - 65536 leaves 4464, so an oversized maximum is cut, not clamped to the largest SHORT.
    EXPECT_EQ(+model->CopiesMax, static_cast<SHORT>(70000)) << "16-bit fields keep the low 16 bits";
    EXPECT_EQ(+model->CopiesMin, 1);
    // A zoom range of 0 to 0 counts as not given, so the limits are the same 400 and 25 as without
    // the entry.
    EXPECT_EQ(+model->ZoomMax, 400);
    EXPECT_EQ(+model->ZoomMin, 25);
    EXPECT_EQ(+model->ColAdj_ContrastMax, 10);
    // The field must be signed, or -10 would come back as a large positive number.
    EXPECT_EQ(+model->ColAdj_ContrastMin, -10);
    // No range for brightness is in the source, and unlike zoom it has no default limits.
    EXPECT_EQ(+model->ColAdj_BrightnessMax, 0);
    EXPECT_EQ(+model->CPE_StartNumberMax, 99999999);
    EXPECT_EQ(+model->PaperSizeFigureMFP, 1);
    EXPECT_EQ(+model->LangId, 1041);
    // The count includes the closing entry: two machines and one end entry make 3. A loop over
    // real machines has to stop one short of the count.
    ASSERT_EQ(+model->MachineInfoCount, 3);
    const MachineInfoEntry* machines = model->MachineInfoTable;
    EXPECT_STREQ(machines[0].name, "OpMachine1");
    // Value lists are counted the same way, two pairs and an end entry, so the machine without
    // pairs below has a count of 1, not 0.
    ASSERT_EQ(+machines[0].valueCount, 3);
    EXPECT_STREQ(machines[0].values[0].key, "PrintableWidth");
    EXPECT_STREQ(machines[0].values[0].value, "3116");
    EXPECT_STREQ(machines[0].values[1].value, "16384");
    EXPECT_EQ(+machines[1].valueCount, 1);
    // The end entry can also be recognised by its empty name, so the table can be walked without
    // the count.
    EXPECT_EQ(+machines[2].name[0], 0);
}

}  // namespace

namespace {

// Keys of the data file match whole, ASCII letter case ignored; a null key is empty.
TEST(ModelKeyTest, WholeKeysMatchWithAsciiLetterCaseIgnored)
{
    // "[" and "{", like "@" and "`", differ only in bit 0x20, just as upper and lower case letters
    // do, so a comparison that masks that bit without checking for a letter would wrongly match
    // them. \xC4 and \xE4 are a case pair in Latin-1 but lie outside ASCII and stay different.
    // "Collate2" and "Collat" rule out a match on a common beginning.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Collate", "collate", true},
        {"NUpDirection", "NUPDIRECTION", true},
        {"Collate", "Collate2", false},
        {"Collat", "Collate", false},
        {"", "", true},
        {nullptr, "", true},
        {nullptr, "A", false},
        {"A", nullptr, false},
        {"[", "{", false},
        {"@Key", "`key", false},
        {"Z_1", "z_1", true},
        {"\xC4rger", "\xE4rger", false},
    };
    // Each pair is compared in both orders, so a null or the shorter key is tried on either side.
    for (const auto& c : cases) {
        EXPECT_EQ(Mdl_KeyEquals(c.a, c.b), c.equal) << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
        EXPECT_EQ(Mdl_KeyEquals(c.b, c.a), c.equal) << (c.b ? c.b : "(null)") << " / " << (c.a ? c.a : "(null)");
    }
}

}  // namespace
