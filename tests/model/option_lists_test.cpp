// The built-in option lists and the feature list index: record shapes and sizes, keys and ids of
// the lists whose values are easy to get wrong, and the lists outside the index.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "model_fixture.h"

namespace {

// One record of an option list, reduced to its key and id, so that lists with different record
// layouts can be compared and printed alike.
struct Value {
    std::string key;
    LONG id;
    // The defaulted comparison lets whole vectors be compared: the same length, the same order,
    // and the same key and id at each position.
    bool operator==(const Value&) const = default;
};

// Reads a list through the generic record functions, which need no record type, and stops when
// Mdl_ListRecordAt returns null for the position past the last record. The keys are copied into
// strings, so the result does not depend on the list's memory.
std::vector<Value> Values(void* list)
{
    std::vector<Value> values;
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        values.push_back({Mdl_ListRecordKey(record), Mdl_ListRecordId(record)});
    return values;
}

// gtest finds this operator because it is in the same namespace as Value, and then prints "key=id"
// for a mismatch instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Value& value) { return out << value.key << "=" << value.id; }

// The index ends at a row with a null name. The test checks that each name is there once and that
// the number of rows agrees with the constant.
TEST(OptionListIndex, NamesEveryFeatureOnce)
{
    const FeatureListRow* index = Mdl_FeatureListIndex();
    std::set<std::string> names;
    int count = 0;
    // insert(...).second is false for a name that is already in the set. The loop leaves count at
    // the end row, which is the number of real rows.
    for (; index[count].name; ++count) EXPECT_TRUE(names.insert(index[count].name).second) << index[count].name;
    EXPECT_EQ(count, kFeatureListCount);
    // These features have a row but no list in it. A null from Mdl_FindFeatureList can therefore
    // mean a known feature without a built-in list or, as checked below, an unknown name. Callers
    // that must tell these apart have to look at the index.
    for (const char* feature : {"PaperSize", "OutPaperSize", "MediaType", "InTray", "Resolution", "DeviceOption"}) {
        EXPECT_TRUE(names.count(feature)) << feature;
        EXPECT_EQ(Mdl_FindFeatureList(feature), nullptr) << feature << " takes its values from the model";
    }
    EXPECT_EQ(Mdl_FindFeatureList("NoSuchFeature"), nullptr);
    EXPECT_NE(Mdl_FindFeatureList("zoom"), nullptr) << "names compare without regard to case";
}

TEST(OptionListIndex, EveryKeyOnceWithinItsList)
{
    // A list whose source text runs two values together without a separator names a merged key
    // ("...Front=2DevOvlSurfacePlacement=0") and repeats the rest.
    for (const FeatureListRow* rows :
         {static_cast<const FeatureListRow*>(Mdl_FeatureListIndex()), Mdl_OutsideOptionLists()})
        for (const FeatureListRow* row = rows; row->name; ++row) {
            // A row without a list has nothing to check.
            if (!row->list) continue;
            // The set is new for each list: the same key may occur in two lists, but not twice in
            // one.
            std::set<std::string> keys;
            for (const Value& value : Values(row->list))
                EXPECT_TRUE(keys.insert(value.key).second) << row->name << ": " << value;
        }
    EXPECT_EQ(Values(Mdl_FindFeatureList("DevOvlSurfaceSelPlacement")),
              (std::vector<Value>{{"DevOvlSurfacePlacement", 0}, {"DevOvlSurfaceBack", 1}, {"DevOvlSurfaceFront", 2}}));
}

// Ids do not follow the order of the records: ZoomAuto comes first with 1 and ZoomManual second
// with 0. Both the order and the ids are checked, so sorting a list or renumbering it by position
// breaks this test.
TEST(OptionListIndex, ListsByFeature)
{
    const struct {
        const char* feature;
        int recordSize;
        std::vector<Value> values;
    } cases[] = {
        {"JobOffset", 48, {{"JobOffsetOFF", 0}, {"JobOffsetON", 1}}},
        {"DisplayConstMsg", 48, {{"Off", 0}, {"On", 1}}},
        {"PerPageSetting", 48, {{"PerPageOFF", 0}, {"PerPageON", 1}}},
        {"Zoom", 48, {{"ZoomAuto", 1}, {"ZoomManual", 0}}},
        {"FontSubstitute", 48, {{"FontSubstituteOFF", 1}, {"FontSubstituteON", 0}}},
        {"WM_Color",
         144,
         {{"WM_Red", 255},
          {"WM_Yellow", 65535},
          {"WM_Blue", 16711680},
          {"WM_Green", 65280},
          {"WM_Magenta", 16711935},
          {"WM_Cyan", 16776960},
          {"WM_Black", 0},
          {"WM_ColorSetting", -1}}},
        {"PerPageListHolePunch",
         144,
         {{"PPSHolePunchSameAsBody", 255}, {"PPSHolePunch_OFF", 0}, {"PPSHolePunch_ON", 1}}},
        {"DoubleSides", 53, {{"Simplex", 1}, {"Duplex", 2}, {"Booklet", 3}, {"Booklet_Noreduction", 4}}},
        {"PBCoverTray",
         144,
         {{"Cover_Tray_1", 1},
          {"Cover_Tray_2", 2},
          {"Cover_Tray_3", 3},
          {"Cover_Tray_4", 4},
          {"Cover_Tray_5", 5},
          {"Cover_Tray_6", 6},
          {"Cover_Tray_7", 7},
          {"Cover_Tray_8", 8},
          {"Cover_Tray_PI1", 9},
          {"Cover_Tray_PI2", 10},
          {"Cover_Tray_PI3", 11},
          {"Cover_Tray_PI4", 12},
          {"Cover_Tray_PI5", 13},
          {"Cover_Tray_PB", 14}}},
        {"ColAdj_DestinationProf",
         241,
         {{"ColAdj_DestAuto", 0},
          {"ColAdj_DestProf_DL01", 128},
          {"ColAdj_DestProf_DL02", 129},
          {"ColAdj_DestProf_DL03", 130},
          {"ColAdj_DestProf_DL04", 131},
          {"ColAdj_DestProf_DL05", 132},
          {"ColAdj_DestProf_DL06", 133},
          {"ColAdj_DestProf_DL07", 134},
          {"ColAdj_DestProf_DL08", 135},
          {"ColAdj_DestProf_DL09", 136},
          {"ColAdj_DestProf_DL10", 137}}},
    };
    for (const auto& c : cases) {
        void* list = Mdl_FindFeatureList(c.feature);
        // A missing list ends the whole test here, since the next lines read from it. The cases
        // after it are then not run.
        ASSERT_NE(list, nullptr) << c.feature;
        EXPECT_EQ(Mdl_ListRecordSize(list), c.recordSize) << c.feature;
        EXPECT_EQ(Values(list), c.values) << c.feature;
    }
}

TEST(OptionListIndex, EveryRowIsFoundByItsNameInAnyLetterCase)
{
    // The parameter is a copy, so the index's own name is not changed. The cast to unsigned char
    // is needed because toupper and tolower are undefined for negative char values.
    auto changeCase = [](std::string name, bool upper) {
        for (char& c : name)
            c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                        : std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    // Built twice: after the lists are freed, the next use builds them and their names afresh.
    for (int round = 0; round < 2; ++round) {
        // The index is fetched again in each round, because the rows of the first round are gone
        // after the lists are freed at its end.
        const FeatureListRow* index = Mdl_FeatureListIndex();
        // The search inside for the first row of the same name has no end test. It stops at this
        // row at the latest, because a name equals itself.
        for (const FeatureListRow* row = index; row->name; ++row) {
            // The first row of a name answers, as a walk from the top finds it.
            const FeatureListRow* first = index;
            while (strcasecmp(first->name, row->name) != 0) ++first;
            for (bool upper : {false, true})
                EXPECT_EQ(Mdl_FindFeatureList(changeCase(row->name, upper).c_str()), first->list)
                    << row->name << " round " << round;
        }
        // Near misses: empty, one character short, one too many, a space inside and a line break
        // at the end. The lookup compares whole names and neither trims them nor accepts a prefix.
        for (const char* unknown : {"", "JobOffse", "JobOffsetX", "Job Offset", "JobOffset\n"})
            EXPECT_EQ(Mdl_FindFeatureList(unknown), nullptr) << unknown;
        EXPECT_EQ(Mdl_FindFeatureList(nullptr), nullptr);
        // Pointers into the index or its lists must not be used after this call.
        Mdl_FreeFeatureLists();
    }
}

TEST(OptionListIndex, NumberedRangesAndRecordExtras)
{
    std::vector<Value> overlays = Values(Mdl_FindFeatureList("DevOvlSurfaceSelName"));
    ASSERT_EQ(overlays.size(), 100u);
    EXPECT_EQ(overlays[0], (Value{"DevOvlDevSetting01", 1}));
    // Numbers are padded to two digits, not three: 01, 99, then 100. A key built with another
    // width would not be found.
    EXPECT_EQ(overlays[98], (Value{"DevOvlDevSetting99", 99}));
    EXPECT_EQ(overlays[99], (Value{"DevOvlDevSetting100", 100}));
    std::vector<Value> servers = Values(Mdl_FindFeatureList("ServerSetting"));
    ASSERT_EQ(servers.size(), 20u);
    EXPECT_EQ(servers[19], (Value{"Server20", 20}));
    EXPECT_EQ(Mdl_ListRecordSize(Mdl_FindFeatureList("ServerSetting")), 145);
    // "Nup_op" carries the common property sheet's string ids; posters none.
    auto* nup = static_cast<NupListItem*>(Mdl_FindFeatureList("Nup_op"));
    // The field is a signed 16-bit value, so 64866 is stored as 64866 - 65536 = -670. Without the
    // cast the comparison would be between -670 and 64866 and fail.
    EXPECT_EQ(+nup[0].extra, static_cast<SHORT>(64866));
    EXPECT_EQ(+nup[4].extra, static_cast<SHORT>(64870));
    EXPECT_EQ(+nup[5].extra, 0);
    EXPECT_STREQ(nup[5].item.key, "2x2");
    auto* sides = static_cast<DoubleSidesRecord*>(Mdl_FindFeatureList("DoubleSides"));
    // Record 2 is Booklet with id 3, and this field holds the same number.
    EXPECT_EQ(+sides[2].value, 3);
    EXPECT_EQ(+sides[2].one, 1);
    auto* columns = static_cast<ColumnListItem*>(Mdl_FindFeatureList("SelectViewName"));
    EXPECT_EQ(+columns[1].item.id, 120);
    EXPECT_EQ(model_test::Narrow(columns[6].title), "Tray Information");
    auto* rgb = static_cast<ProfileListItem*>(Mdl_FindFeatureList("ColAdj_RGBProf"));
    EXPECT_STREQ(rgb[1].textKey, "Text_sRGB");
    EXPECT_STREQ(rgb[1].imageKey, "Img_sRGB");
    EXPECT_STREQ(rgb[1].graphicsKey, "Graph_sRGB");
    EXPECT_EQ(+rgb[1].downloaded, 0);
    // Downloaded profiles follow the six built-in ones, so the first is at index 6. Their ids
    // start at 256, and they share one text key without a number.
    EXPECT_STREQ(rgb[6].item.key, "ColAdj_RGBProf_DL01");
    EXPECT_EQ(+rgb[6].item.id, 256);
    EXPECT_STREQ(rgb[6].textKey, "Text_RGBProfDL");
    EXPECT_EQ(+rgb[6].downloaded, 1);
    auto* simulation = static_cast<ProfileListItem*>(Mdl_FindFeatureList("ColAdj_SimulationProf"));
    // The simulation list has the same key for text and graphics, unlike the RGB list above, where
    // each has its own prefix.
    EXPECT_STREQ(simulation[0].textKey, "Simu_None");
    EXPECT_STREQ(simulation[0].graphicsKey, "Simu_None");
    EXPECT_EQ(static_cast<OptionRecordHead*>(Mdl_FindFeatureList("Orientation"))[0].icon, kOptionIcon);
}

// Lists and index are shared and can be written to. The test changes both and puts the list
// pointer back at its end.
TEST(OptionListIndex, NamesAreSetInPlaceAndCoverRowsCanBeRepointed)
{
    void* servers = Mdl_FindFeatureList("ServerSetting");
    void* second = Mdl_ListRecordAt(servers, 1);  // at an odd address: 145-byte records
    Mdl_SetListRecordName(second, u"A server name longer than forty-seven characters in all");
    // Room for the 47 units that are kept plus the terminator. The text set above has 55.
    WCHAR name[48];
    Mdl_GetListRecordName(second, name);
    EXPECT_EQ(model_test::Narrow(name),
              std::string("A server name longer than forty-seven characters in all").substr(0, 47));
    // The id still reads 2, so the overlong name has not run over it.
    EXPECT_EQ(Mdl_ListRecordId(second), 2);
    // The list outlives this test, so the long name is cleared again.
    Mdl_SetListRecordName(second, u"");
    // The switches' 48-byte records have no name.
    void* orientation = Mdl_ListRecordAt(Mdl_FindFeatureList("Orientation"), 0);
    // Setting a name on such a record must write nothing. A write past its 48 bytes would land in
    // the next record, which is why the next line reads the key of record 1.
    Mdl_SetListRecordName(orientation, u"Portrait");
    EXPECT_STREQ(Mdl_ListRecordKey(Mdl_ListRecordAt(Mdl_FindFeatureList("Orientation"), 1)), "Landscape");

    FeatureListRow* index = Mdl_FeatureListIndex();
    FeatureListRow* frontCover = nullptr;
    for (FeatureListRow* row = index; row->name; ++row)
        if (std::strcmp(row->name, "FrontCover_op") == 0) frontCover = row;
    // The loop compares names exactly, so a renamed row leaves the pointer null and the test stops
    // before using it.
    ASSERT_NE(frontCover, nullptr);
    void* original = frontCover->list;
    // The lookup reads the list pointer from the row when it is called, so the new list is found
    // under the old name at once.
    frontCover->list = Mdl_FindOutsideList("FrontCover");
    EXPECT_EQ(Values(Mdl_FindFeatureList("FrontCover_op")),
              (std::vector<Value>{{"Blank_FCover_PJL", 4}, {"Print_FCover_PJL", 5}}));
    // Restored because later tests read the same index. The check before it is an EXPECT, so this
    // line is reached even when that check fails.
    frontCover->list = original;
}

// The second argument selects among lists of the same name, counting from 0. A number past the
// last one gives null.
TEST(OptionListIndex, OutsideLists)
{
    EXPECT_EQ(Values(Mdl_FindOutsideList("BindingEdge_MFP")),
              (std::vector<Value>{{"AutoBinding", 14}, {"LeftBinding", 15}, {"RightBinding", 16}, {"TopBinding", 17}}));
    EXPECT_EQ(Values(Mdl_FindOutsideList("TabNumber", 0)).size(), 0u);
    EXPECT_EQ(Values(Mdl_FindOutsideList("TabPaperNumofTab")).size(), 15u);
    // Named twice: two lists with the same keys and ids.
    void* first = Mdl_FindOutsideList("CPE_CP_Color", 0);
    void* second = Mdl_FindOutsideList("CPE_CP_Color", 1);
    ASSERT_NE(second, nullptr);
    // Equal contents but separate memory: a change made in one of the two lists does not appear in
    // the other.
    EXPECT_NE(first, second);
    EXPECT_EQ(Values(first), Values(second));
    EXPECT_EQ(Mdl_FindOutsideList("CPE_CP_Color", 2), nullptr);
    // One list, two names; device-registered strings are marked.
    auto* strings = static_cast<NupListItem*>(Mdl_FindOutsideList("CPE_String"));
    EXPECT_EQ(static_cast<void*>(strings), Mdl_FindOutsideList("CPE_StringTYPE3_op"));
    EXPECT_EQ(Mdl_ListCount(strings), 16);
    EXPECT_EQ(+strings[0].extra, 0);
    // The machine settings begin at index 8 with id 1, so neither the position nor the id alone
    // marks them. The extra field does: 1 here, 0 for the first string.
    EXPECT_STREQ(strings[8].item.key, "CPE_MachineSetting1");
    EXPECT_EQ(+strings[8].item.id, 1);
    EXPECT_EQ(+strings[8].extra, 1);
}

}  // namespace
