// The device-option table, the built-in default DevOption completed from the data, the test of
// an installed value and the secure-print rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model_fixture.h"

namespace {

using model_test::Narrow;

// Three options whose order fixes their slots: OpHDD 0, DevUserAuthentication 1, OpFixSecurePrint
// 2. Their defaults stand at value positions 1, 2 and 1. The feature switches are left out so that
// each test can append its own.
constexpr char kOptions[] = R"(
entry "DeviceOption" deviceoption {
  item "OpHDD" { name "Hard Disk" }
  item "DevUserAuthentication" { name "User Authentication" }
  item "OpFixSecurePrint" { name "Secure Print Only" }
}
entry "OpHDD" text { default "OpHDD1" item "DisOpHDD" "None" item "OpHDD1" "Installed" }
entry "DevUserAuthentication" text {
  default "DevUserAuthentic_GeneralSV"
  item "DevUserAuthentic_Dis" "Off"
  item "DevUserAuthentic_InterSV" "Middleware"
  item "DevUserAuthentic_GeneralSV" "Server"
}
entry "OpFixSecurePrint" text { default "EnaOpFixSecurePrint" item "DisOpFixSecurePrint" "Off" item "EnaOpFixSecurePrint" "On" }
)";

// Wraps `pairs`, written as quoted key = value text, in a FeatureSetting entry that can be
// appended to kOptions.
std::string Switches(const char* pairs) { return std::string("entry \"FeatureSetting\" pairs { ") + pairs + " }\n"; }

class DeviceOptionTest : public model_test::ModelTest {
protected:
    // Builds the model and the device-option table of a source; the table is freed at the end.
    DeviceOptionEntry* BuildTable(const std::string& source)
    {
        XpdFile* file = OpenSource(source);
        // The model comes first because the table reader takes it to decide which values are kept.
        model_ = Keep(Xpd_ReadModelRecord(file));
        // Releases the table of an earlier call in the same test, so a pointer returned by that
        // call must not be used after this one.
        Mdl_FreeDeviceOptionTable(g_deviceOptionTable);
        g_deviceOptionTable = Xpd_ReadDeviceOptionTable(file, model_);
        return g_deviceOptionTable;
    }
    ModelRecord* model_ = nullptr;
};

TEST_F(DeviceOptionTest, TableWithValuesAndDefaultIndexes)
{
    // These two switches let every value through: the first admits the middleware authentication
    // value, the second the values of OpFixSecurePrint. The next test leaves them out and loses
    // exactly those.
    DeviceOptionEntry* table = BuildTable(
        std::string(kOptions) + Switches(R"("InterimAuthenticSetting" = "Enable" "FixSecurePrint" = "TYPE2")"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(Mdl_CountItems(table), 3);
    // Unary plus passes the macro a temporary value, where its reference parameter would otherwise
    // bind to the record's field itself.
    EXPECT_EQ(+table[0].size, 152);
    // Mdl_CountItems does not count the closing record, so index 3 of a table of three is valid
    // and carries the record size as well.
    EXPECT_EQ(+table[3].size, 152) << "the end record";
    EXPECT_EQ(+table[1].id, 1);
    EXPECT_EQ(+table[1].icon, 0);
    EXPECT_EQ(Narrow(table[1].name), "User Authentication");
    const OptionListItem* values = table[1].values;
    ASSERT_EQ(Mdl_CountItems(values), 3);
    EXPECT_STREQ(values[1].key, "DevUserAuthentic_InterSV");
    EXPECT_EQ(+values[2].id, 2);
    EXPECT_EQ(+values[2].icon, kOptionIcon);
    EXPECT_EQ(+values[2].size, 144);
    const DevOption* defaults = Mdl_DefaultDevOption();
    EXPECT_EQ(+defaults->OptionCount, 3);
    // Each slot holds the position of the default in the option's value list, not an id from the
    // data: "OpHDD1" is the second item, hence 1, and "DevUserAuthentic_GeneralSV" the third,
    // hence 2.
    EXPECT_EQ(+defaults->Option[0], 1);
    EXPECT_EQ(+defaults->Option[1], 2);
    EXPECT_EQ(+defaults->Option[2], 1);
}

TEST_F(DeviceOptionTest, ValuesTheModelDoesNotAllowAreDropped)
{
    DeviceOptionEntry* table = BuildTable(kOptions);
    ASSERT_NE(table, nullptr);
    const OptionListItem* authentication = table[1].values;
    ASSERT_EQ(Mdl_CountItems(authentication), 2) << "no middleware authentication without the switch";
    EXPECT_STREQ(authentication[1].key, "DevUserAuthentic_GeneralSV");
    EXPECT_EQ(+authentication[1].id, 1) << "ids count the values kept";
    // The default is located after the filtering: with the middleware value gone, the server value
    // moves from position 2 to 1 and the slot follows it.
    EXPECT_EQ(Mdl_DefaultDevOption()->Option[1], 1);
    EXPECT_EQ(Mdl_CountItems(table[2].values), 0) << "secure print by option exists only in mode 2";
    // An option that loses all its values still has a list, holding no items, so code that walks
    // it needs no null check. Its default slot is 0.
    EXPECT_NE(+table[2].values, nullptr);
    EXPECT_EQ(Mdl_DefaultDevOption()->Option[2], 0);
}

TEST_F(DeviceOptionTest, MissingEntriesGiveNoTable)
{
    // Here the values exist but no DeviceOption entry lists them, so there is nothing to build
    // from.
    EXPECT_EQ(BuildTable("entry \"OpHDD\" text { item \"OpHDD1\" \"x\" }\n"), nullptr);
    EXPECT_EQ(
        BuildTable(R"(entry "DeviceOption" deviceoption { item "OpHDD" { name "Disk" } item "OpGone" { name "?" } }
entry "OpHDD" text { item "OpHDD1" "x" })"),
        nullptr)
        << "an option without its entry drops the whole table";
}

TEST_F(DeviceOptionTest, OptionsBeyondSixtyFourHaveNoSelectionSlot)
{
    std::string source = "entry \"DeviceOption\" deviceoption {\n";
    for (int i = 0; i < 70; ++i) source += "  item \"Op" + std::to_string(i) + "\" { name \"Option\" }\n";
    source += "}\n";
    // In every option the default is the second value, so a filled slot reads 1 and cannot be
    // mistaken for one left at 0.
    for (int i = 0; i < 70; ++i)
        source += "entry \"Op" + std::to_string(i) + "\" text { default \"B" + std::to_string(i) + "\" item \"A" +
                  std::to_string(i) + "\" \"a\" item \"B" + std::to_string(i) + "\" \"b\" }\n";
    DeviceOptionEntry* table = BuildTable(source);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Mdl_CountItems(table), 70);
    DevOption* defaults = Mdl_DefaultDevOption();
    // The table keeps all 70 options, but DevOption counts only the first 64, in slots 0 to 63.
    EXPECT_EQ(+defaults->OptionCount, 64);
    EXPECT_EQ(+defaults->Option[63], 1);
    EXPECT_TRUE(Mdl_IsDevOptionValue(defaults, table, "Op63", "B63"));
    // "A64" is the value at position 0 and "B69" the default at position 1. Together they show
    // that neither a zero nor a one read from beyond the slots passes for an installed value.
    EXPECT_FALSE(Mdl_IsDevOptionValue(defaults, table, "Op64", "A64")) << "no slot to read";
    EXPECT_FALSE(Mdl_IsDevOptionValue(defaults, table, "Op69", "B69"));
}

TEST_F(DeviceOptionTest, InstalledValueAndSecurePrintRules)
{
    DeviceOptionEntry* table = BuildTable(std::string(kOptions) + Switches(R"("FixSecurePrint" = "TYPE2")"));
    ASSERT_NE(table, nullptr);
    // A copy, because the test edits the slots and the switch below, and the default DevOption is
    // shared by the library.
    DevOption devOption = *Mdl_DefaultDevOption();
    EXPECT_TRUE(Mdl_IsDevOptionValue(&devOption, table, "OpHDD", "OpHDD1"));
    EXPECT_FALSE(Mdl_IsDevOptionValue(&devOption, table, "OpHDD", "DisOpHDD"));
    EXPECT_FALSE(Mdl_IsDevOptionValue(&devOption, table, "ophdd", "OpHDD1")) << "keys compare exactly";
    EXPECT_FALSE(Mdl_IsDevOptionValue(&devOption, nullptr, "OpHDD", "OpHDD1"));
    // Mode 2: forced exactly when the installed value is "EnaOpFixSecurePrint".
    EXPECT_TRUE(Mdl_IsFixSecurePrint(model_, &devOption, table));
    // An empty list of fixed settings, so the option alone decides the first result.
    FixSettingList fixed{};
    EXPECT_TRUE(Mdl_IsSecurePrintForced(model_, &devOption, table, &fixed));
    fixed.count = 1;
    std::strcpy(fixed.entry[0].key, "outputmethod");
    EXPECT_FALSE(Mdl_IsSecurePrintForced(model_, &devOption, table, &fixed)) << "a fixed output method wins";
    // Slot 2 belongs to OpFixSecurePrint and position 0 is "DisOpFixSecurePrint", which turns mode
    // 2 off.
    devOption.Option[2] = 0;
    EXPECT_FALSE(Mdl_IsFixSecurePrint(model_, &devOption, table));
    // Mode 1: the printer-wide switch alone decides.
    model_->FixSecurePrint = 1;
    // The option's slot is still at "Off", so the true result can come only from this switch. Mode
    // 1 does not need the table either, hence the nullptr.
    devOption.FixSecurePrint = 1;
    EXPECT_TRUE(Mdl_IsFixSecurePrint(model_, &devOption, nullptr));
    devOption.FixSecurePrint = 0;
    EXPECT_FALSE(Mdl_IsFixSecurePrint(model_, &devOption, table));
    // In mode 0 the feature is absent, and a switch that is set has no effect.
    model_->FixSecurePrint = 0;
    devOption.FixSecurePrint = 1;
    EXPECT_FALSE(Mdl_IsFixSecurePrint(model_, &devOption, table));
}

TEST_F(DeviceOptionTest, BuiltInDefaultDevOption)
{
    // The default DevOption is one shared object that reading a table or the data changes, so it
    // is put back to the built-in values before they are checked.
    Mdl_ResetDefaultDevOption();
    const DevOption* defaults = Mdl_DefaultDevOption();
    for (const TrayMediaSetting& tray : defaults->TrayMedia) {
        EXPECT_EQ(+tray.paperId, 9);
        EXPECT_EQ(+tray.paperDirection, 1);
        EXPECT_EQ(+tray.mediaTypeId, 256);
        EXPECT_EQ(+tray.weightId, 257);
        EXPECT_EQ(+tray.colorId, 257);
        EXPECT_EQ(+tray.prePunchedId, 0);
    }
    EXPECT_EQ(+defaults->AutoAcquisition, 1);
    EXPECT_EQ(+defaults->UseServerForm, 1);
    EXPECT_EQ(+defaults->EMFSpool, 0);
    // No slot counts as filled until a device-option table has been read.
    EXPECT_EQ(+defaults->OptionCount, 0);
}

TEST_F(DeviceOptionTest, DefaultDevOptionFromTheData)
{
    // Most defaults here differ from the built-in values, so a field that was not read stands out:
    // media type 300 against 256, colour 260 against 257, EMFSpool 1 against 0. The weight has id
    // 0 and ConfirmFaxNumber has no entry, to cover both fallbacks.
    const char* source = R"(
entry "FeatureSetting" pairs { "FixSecurePrint" = "TYPE1" }
entry "PaperSize" paper { default "A4" item "A4" { id 9 } item "8half11" { id 1 } }
entry "MediaType" tray { default "Thick" item "Plain" { id 0 } item "Thick" { id 300 } }
entry "MediaWeight" option { default "W0" item "W0" { id 0 } }
entry "MediaColor" option { default "Blue" item "Blue" { id 260 } }
entry "MediaPrePunched" option { default "Punched" item "Punched" { id 2 } }
entry "MediaType_WeightUnitDev" option { default "WeightUnit_Lb_Bondx500" item "WeightUnit_Lb_Bondx500" { id 5 } }
entry "AutoAcquisition" option { default "Off" item "Off" { id 0 } }
entry "EMFSpool" option { default "On" item "On" { id 1 } }
entry "FixSecurePrint" option { default "On" item "On" { id 1 } }
entry "PopupUserSettingDlg" option { default "On" item "On" { id 1 } }
)";
    XpdFile* file = OpenSource(source);
    // Xpd_ReadDefaultDevOption gets no model argument; the secure-print mode comes from the
    // library's current record, which therefore has to be set before the call.
    UseAsLibraryModel(Keep(Xpd_ReadModelRecord(file)));
    Mdl_ResetDefaultDevOption();
    // The key names "8half11", id 1, while the entry's own default is A4, id 9, so the paper id
    // tells which of the two was used.
    Xpd_ReadDefaultDevOption(file, "8HALF11");
    const DevOption* defaults = Mdl_DefaultDevOption();
    EXPECT_EQ(+defaults->TrayMedia[9].paperId, 1) << "the locale paper, letter case ignored";
    EXPECT_EQ(+defaults->TrayMedia[0].mediaTypeId, 300);
    EXPECT_EQ(+defaults->TrayMedia[0].weightId, 257) << "a default id of 0 keeps the built-in value";
    EXPECT_EQ(+defaults->TrayMedia[3].colorId, 260);
    EXPECT_EQ(+defaults->TrayMedia[3].prePunchedId, 2);
    EXPECT_EQ(+defaults->WeightUnitDev, 5);
    EXPECT_EQ(+defaults->AutoAcquisition, 0);
    EXPECT_EQ(+defaults->EMFSpool, 1);
    EXPECT_EQ(+defaults->ConfirmFaxNumber, 0) << "missing entry";
    EXPECT_EQ(+defaults->FixSecurePrint, 1) << "mode 1 takes the entry's default";
    EXPECT_EQ(+defaults->PopupUserSettingDlg, 1);
    // Reads into the same object again without a reset, so `defaults` stays valid and the paper id
    // goes from 1 back to 9.
    Xpd_ReadDefaultDevOption(file, nullptr);
    EXPECT_EQ(+defaults->TrayMedia[0].paperId, 9) << "without a key, the entry's default item";
    g_modelRecord->FixSecurePrint = 2;
    Xpd_ReadDefaultDevOption(file, "NoSuchPaper");
    // The earlier read in mode 1 left a 1 here, so the 0 shows that the reader clears the switch
    // rather than skipping it.
    EXPECT_EQ(+defaults->FixSecurePrint, 0) << "mode 2 fixes secure print by the option, not the switch";
    EXPECT_EQ(+defaults->TrayMedia[0].paperId, 9);
}

TEST_F(DeviceOptionTest, DefaultDevOptionOfTheDriverData)
{
    XpdFile* file = OpenDriverData();
    ASSERT_NE(file, nullptr);
    ModelRecord* model = UseAsLibraryModel(Keep(Xpd_ReadModelRecord(file)));
    // The reset has to come before both reads, as it sets the option count back to 0 and would
    // discard the slots filled with the table.
    Mdl_ResetDefaultDevOption();
    Xpd_ReadDefaultDevOption(file, nullptr);
    g_deviceOptionTable = Xpd_ReadDeviceOptionTable(file, model);
    ASSERT_NE(g_deviceOptionTable, nullptr);
    const DevOption* defaults = Mdl_DefaultDevOption();
    // Holds as long as the data lists no more than 64 options, the number of slots.
    EXPECT_EQ(+defaults->OptionCount, Mdl_CountItems(g_deviceOptionTable));
    EXPECT_EQ(+defaults->TrayMedia[0].paperId, 9);
    EXPECT_EQ(+defaults->AutoAcquisition, 1);
    EXPECT_EQ(+defaults->EMFSpool, 1);
    // These two check the default slots against real keys, each expecting the named value to be
    // the one selected without any user setting.
    EXPECT_TRUE(Mdl_IsDevOptionValue(defaults, g_deviceOptionTable, "OpStaplerUnit", "OpStaplerUnit1"));
    EXPECT_TRUE(Mdl_IsDevOptionValue(defaults, g_deviceOptionTable, "OpMachine", "OpMachine1"));
    EXPECT_FALSE(Mdl_IsFixSecurePrint(model, defaults, g_deviceOptionTable))
        << "new printers start without forced secure print";
}

}  // namespace
