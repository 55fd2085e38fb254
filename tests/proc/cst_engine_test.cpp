// The constraint engine's tables and values: the control table built at load, rule binding and
// the group index, option values, width codes, comparisons, postfix lists, value binding into the
// settings and the custom-paper size test.
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "cst/cst_engine.h"
#include "model.h"
#include "papers/paper_lists.h"
#include "proc/proc_helpers.h"
#include "template_builder.h"

namespace {

using cst_test::CstTest;
using cst_test::RowOf;
using cst_test::Sheet;

// These are the control ids of the collate and copies fields, passed as the changed control when
// rules are evaluated below.
constexpr WORD kCollate = 1014, kCopies = 1011;

// Each char is widened by value, so this works for plain ASCII names such as the feature and
// option keys used here; the terminating zero only marks the length.
std::u16string W(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// A paper list of `firstKey` and the custom paper `customKey` (id 512, 300 x 420 mm), ended by an
// empty record.
std::vector<PaperSizeItem> PaperList(const char* firstKey, LONG firstId, const char* customKey)
{
    // Three records for two papers: the last one is never given a key, and readers of the list
    // stop at that empty key.
    std::vector<PaperSizeItem> papers(3);
    // Aggregate initialisation sets the first member, the record size, and zeroes the rest, so
    // keys, ids and sizes not set below are known to be empty.
    for (PaperSizeItem& p : papers) p = PaperSizeItem{static_cast<LONG>(sizeof(PaperSizeItem))};
    std::strcpy(papers[0].key, firstKey);
    papers[0].id = firstId;
    std::strcpy(papers[1].key, customKey);
    papers[1].id = 512;
    // Paper sizes are in tenths of a millimetre: 3000 is 300 mm.
    papers[1].width = 3000;
    papers[1].length = 4200;
    return papers;
}

TEST_F(CstTest, TableHasARowPerDefinitionAndPerDeviceOption)
{
    LoadRules("");
    const FeatureControlRow* table = Cst_ControlTable();
    ASSERT_NE(table, nullptr);
    int rows = 0, optionRows = 0;
    // The table carries no row count. A row with an empty feature name ends it, and
    // deviceOptionRow is 0 or 1, so adding it up counts the option rows.
    for (; table[rows].feature[0]; ++rows) optionRows += table[rows].deviceOptionRow;
    int options = 0;
    while (g_deviceOptionTable && g_deviceOptionTable[options].key[0]) ++options;
    // Without this check a model with no device options would pass emptily: 0 option rows would
    // equal 0 options and the loop below would test nothing. With 3 options the row count that
    // follows would be 411 - 1 + 3 - 5 = 408, since the single "OptionSetting" definition gives
    // way to three rows.
    ASSERT_GT(options, 0);
    // 411 definitions, "OptionSetting" once per device option, the five numbering rows left out
    // (this model numbers pages in the header/footer dialog).
    EXPECT_EQ(rows, 411 - 1 + options - 5);
    EXPECT_EQ(optionRows, options);
    for (int i = 0; table[i].feature[0]; ++i) {
        if (!table[i].deviceOptionRow) continue;
        // The option rows share one control id and one stop icon, so a control id alone does not
        // tell them apart.
        EXPECT_EQ(table[i].controlId, 1081);
        EXPECT_EQ(table[i].stopIconId, 2502);
        EXPECT_NE(table[i].items, nullptr);
    }
    // RowOf answers -1 for a feature that has no row; these two belong to the five numbering rows
    // this model leaves out.
    EXPECT_EQ(RowOf("NME_Type"), -1);
    EXPECT_EQ(RowOf("NME_Color"), -1);
    // The table build remembers the index of some rows, and that index must agree with a search by
    // name.
    EXPECT_EQ(Cst_RememberedRow(RememberedRow::PaperSize), RowOf("PaperSize"));
    EXPECT_EQ(Cst_RememberedRow(RememberedRow::StapleOp), RowOf("Staple_op"));
    EXPECT_EQ(Cst_FindRowByControl(1000), RowOf("PaperSize"));
    // Orientation has a row for each of its options. A search by feature name alone lands on the
    // Portrait one.
    EXPECT_EQ(Cst_FindRowByFeature(u"Orientation"), RowOf("Orientation", "Portrait"));
    // Feature names compare with regard to case here, and a miss is 0xFFFF rather than the -1 used
    // by the rule binding functions.
    EXPECT_EQ(Cst_FindRowByFeature(u"orientation"), 0xFFFF);
    // This model has neither paper option: their rows show no stop icon.
    EXPECT_EQ(table[RowOf("PaperOption1")].stopIconId, 0);
    EXPECT_EQ(table[RowOf("Staple")].stopIconId, 2197);
    // Rows of the per-page list dialog take part in per-page rules.
    EXPECT_EQ(table[RowOf("PerPageListStaple")].perPageRule, 1);
    EXPECT_EQ(table[RowOf("Staple")].perPageRule, 0);
}

TEST_F(CstTest, NumberingRowsFollowTheModelsNumberingDialog)
{
    LoadRules("");
    // A copy is changed, because g_modelRecord is shared with the other tests and with the table
    // already loaded.
    ModelRecord model = *g_modelRecord;
    model.HeaderFooterNumberIsNumber = 1;
    // This builds a second table beside the one LoadRules made. The null argument stands for the
    // device options, so no option row can appear in it.
    FeatureControlRow* table = Cst_BuildFeatureControlTable(Cst_ControlDefinitions(), nullptr, &model);
    ASSERT_NE(table, nullptr);
    int numbering = 0, rows = 0;
    for (; table[rows].feature[0]; ++rows)
        for (const char* name : {"NME_Type", "NME_PagetoPrint", "NME_StartNumber", "NME_Color", "NME_Density"})
            numbering += Cst_IsFeature(table[rows], name);
    EXPECT_EQ(numbering, 5);
    // 411 definitions less "OptionSetting", which yields no row when there are no options, gives
    // 410. The numbering rows are not subtracted this time because the model copy asks for them.
    EXPECT_EQ(rows, 411 - 1);  // no device options given
    // The caller owns a table it builds itself and releases it as global memory. The table pointer
    // serves as the handle, as it does for fixed global blocks.
    GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(table)));
}

// The binding edge keeps one row whose feature name and items are swapped in place, so its index
// stays valid while its content changes.
TEST_F(CstTest, BindingEdgeRowFollowsTheSheetOnPrinterEdgeModels)
{
    LoadRules("");
    const int row = Cst_BindingEdgeRow();
    ASSERT_GE(row, 0);
    FeatureControlRow* table = Cst_ControlTable();
    EXPECT_TRUE(Cst_SameFeatureI(table[row].feature, "BindingEdge_MFP"));
    // The model record is global; the old value is kept so that later tests see the model
    // unchanged.
    const LONG saved = g_modelRecord->BindingEdge;
    g_modelRecord->BindingEdge = 1;  // "4Bind"
    OEMDEV oem = Mdl_DefaultOEMDev();
    oem.nOrientation = 1;
    EXPECT_TRUE(Cst_SelectBindingEdgeFeature(g_modelRecord, &oem));
    EXPECT_TRUE(Cst_SameFeatureI(table[row].feature, "BindingEdge_PRN_Portrait"));
    // The items must change together with the name, or option lookups on the row would search the
    // list of the other orientation.
    EXPECT_STREQ(Cst_ItemKey(Cst_ItemAt(table[row].items, 0)), "LongEdgeLeft");
    oem.nOrientation = 2;
    EXPECT_TRUE(Cst_SelectBindingEdgeFeature(g_modelRecord, &oem));
    EXPECT_TRUE(Cst_SameFeatureI(table[row].feature, "BindingEdge_PRN_Landscape"));
    EXPECT_EQ(Cst_ItemId(Cst_ItemAt(table[row].items, 3)), 5);
    // Without settings there is no orientation to choose by, so the call refuses. An unknown
    // feature name is refused as well, and the row keeps its landscape content after both
    // refusals.
    EXPECT_FALSE(Cst_SelectBindingEdgeFeature(g_modelRecord, nullptr));
    EXPECT_FALSE(Cst_SetBindingEdgeFeature("BindingEdge_Other"));
    EXPECT_TRUE(Cst_SameFeatureI(table[row].feature, "BindingEdge_PRN_Landscape"));
    g_modelRecord->BindingEdge = saved;
    // The name is matched without regard to case here. The call also puts the shared table row
    // back to the feature it had at the start of the test.
    EXPECT_TRUE(Cst_SetBindingEdgeFeature("bindingedge_mfp"));
    EXPECT_TRUE(Cst_SameFeatureI(table[row].feature, "BindingEdge_MFP"));
}

TEST_F(CstTest, GroupIndexHoldsEachRunOfKinds)
{
    LoadRules("");
    struct Case {
        std::vector<LONG> kinds;
        // Worked from the first case: two rules of 1022 fill indexes 0 and 1, so 1023 starts at 2,
        // the three of 1024 start at 3 and 1025 starts at 6. A kind that does not occur has first
        // 0 and count 0, so the count has to be looked at before the first index is used.
        LONG groups[4][2];  // first, count of 1022, 1023, 1024, 1025
    } cases[] = {
        {{1022, 1022, 1023, 1024, 1024, 1024, 1025}, {{0, 2}, {2, 1}, {3, 3}, {6, 1}}},
        {{1023, 1023}, {{0, 0}, {0, 2}, {0, 0}, {0, 0}}},
        {{1024}, {{0, 0}, {0, 0}, {0, 1}, {0, 0}}},
        // A kind outside the four ends the grouping.
        {{1022, 1099, 1024}, {{0, 1}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<ConstraintRule> rules(c.kinds.size());
        // Only the kind is given; the zeroed rest makes rules without conditions or actions, which
        // is enough to test the grouping.
        for (size_t i = 0; i < rules.size(); ++i) rules[i] = ConstraintRule{c.kinds[i]};
        ASSERT_TRUE(Cst_BindRules(rules.data(), static_cast<int>(rules.size()), Cst_ControlTable(), g_modelRecord));
        for (int g = 0; g < 4; ++g) {
            SCOPED_TRACE("group " + std::to_string(g));
            // The kind of a group is filled in even when the group is empty, so it cannot be used
            // to tell whether rules exist.
            EXPECT_EQ(Cst_RuleGroups().groups[g].kind, 1022 + g);
            EXPECT_EQ(Cst_RuleGroups().groups[g].firstRule, c.groups[g][0]);
            EXPECT_EQ(Cst_RuleGroups().groups[g].ruleCount, c.groups[g][1]);
        }
    }
    // A null rule list fails even though the count says 3, and the bound rule count drops to 0
    // instead of staying at that of the last good set.
    EXPECT_FALSE(Cst_BindRules(nullptr, 3, Cst_ControlTable(), g_modelRecord));
    EXPECT_EQ(Cst_BoundRuleCount(), 0);
    // No group of the rules before is left to index a file without rules.
    for (const RuleGroup& group : Cst_RuleGroups().groups) EXPECT_EQ(group.ruleCount, 0) << group.kind;
    EXPECT_EQ(Cst_ConditionRow(0, 0), -1);
    // A rule set that does not bind leaves no group of the last one.
    for (const RuleGroup& group : Cst_RuleGroups().groups) EXPECT_EQ(group.ruleCount, 0) << group.kind;
}

TEST_F(CstTest, ConditionsBindToTheRowOfTheirFeatureAndOption)
{
    LoadRules("");
    const FeatureControlRow* table = Cst_ControlTable();
    struct Case {
        const char* feature;
        const char* option;
        // Sets the model's BindingEdge for the case. With it on, "BindingEdge_PS" leads to the
        // shared binding edge row; with it off, the same name has no row.
        bool fourEdges;
        int expected;
    } cases[] = {
        {"Orientation", "Landscape", false, RowOf("Orientation", "Landscape")},
        {"Orientation", "", false, RowOf("Orientation", "Portrait")},
        {"PaperSize", "AnyNameAtAll", false, RowOf("PaperSize")},
        {"Staple_op", "", false, RowOf("Staple_op")},
        {"NoSuchFeature", "", false, -1},
        {"orientation", "Landscape", false, -1},  // feature names compare exactly
        {"BindingEdge_PS", "", true, Cst_BindingEdgeRow()},
        {"BindingEdge_PS", "", false, -1},
        {"NME_Type", "", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feature) + "=" + c.option);
        const LONG saved = g_modelRecord->BindingEdge;
        g_modelRecord->BindingEdge = c.fourEdges;
        // The option name chooses between rows that share a feature: "Landscape" gets its own row
        // and an empty option gets the Portrait row. For PaperSize an unknown option still finds
        // the row; that the option does not exist only shows up later, when Cst_OptionIndexOf
        // looks for it among the items.
        EXPECT_EQ(Cst_FindRuleRow(table, W(c.feature).c_str(), W(c.option).c_str(), g_modelRecord), c.expected);
        g_modelRecord->BindingEdge = saved;
    }
}

TEST_F(CstTest, RulesOnCustomPapersCarryTheUserPaperFlag)
{
    LoadRules(R"(
rule restriction { target "Staple" value "Staple" = "StapleOFF" when "PaperSize" = "UserPaper" lock }
rule restriction { target "Staple" value "Staple" = "StapleOFF" when "UserPaper_Width" > "3000" lock }
rule availability { target "PaperSize" value "PaperSize" = "UserPaper" when "Staple" = "StapleON" unavailable 1 }
rule availability { target "Staple" value "Staple" = "StapleON" when "PaperSize" = "A4" unavailable 1 }
)");
    ASSERT_EQ(Cst_BoundRuleCount(), 4);
    // The flag has three sources here: rule 0 names the custom paper as a condition's option, rule
    // 1 tests a custom paper dimension, and rule 2 has the custom paper as its target value. Rule
    // 3 names only A4 and stays 0.
    const int expected[] = {1, 1, 1, 0};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Cst_RuleBinding(r)->userPaper, expected[r]) << "rule " << r;
    EXPECT_EQ(Cst_ConditionRow(1, 0), RowOf("UserPaper_Width"));
    EXPECT_EQ(Cst_RuleTargetRow(FALSE, 0), RowOf("Staple"));
    // Rule 0 has one condition and the set has four rules, so condition 1, rule 4 and condition -1
    // are each just outside the range and must answer -1 instead of reading past the bindings.
    EXPECT_EQ(Cst_ConditionRow(0, 1), -1);
    EXPECT_EQ(Cst_ConditionRow(4, 0), -1);
    EXPECT_EQ(Cst_ConditionRow(0, -1), -1);
}

TEST_F(CstTest, OptionNamesResolveToIndexesAndValues)
{
    LoadRules("");
    FeatureControlRow* table = Cst_ControlTable();
    const FeatureControlRow& paper = table[RowOf("PaperSize")];
    const FeatureControlRow& copies = table[RowOf("Copies")];
    // This is a copy of the row, so clearing its items leaves the row in the shared table as it
    // was.
    FeatureControlRow bare = paper;
    bare.items = nullptr;
    const LONG a4 = Cst_OptionIndexOf(u"a4", paper);  // keys compare without regard to case
    ASSERT_NE(a4, kOptionUnknown);
    // An option is resolved in two steps: its name gives an index, and the index gives the value
    // compared with the settings. The index may also be a marker such as kOptionNone or
    // kOptionUnknown, which the second step has to translate instead of using it to reach an item.
    struct Case {
        const char* what;
        const FeatureControlRow* row;
        LONG index, value;
    } cases[] = {
        {"an item", &paper, a4, Cst_ItemId(Cst_ItemAt(paper.items, a4))},
        {"no option named", &paper, kOptionNone, 0xFFFC},
        {"the default paper", &paper, Cst_OptionIndexOf(u"DefaultPaper", paper), Mdl_DefaultPaperId()},
        {"not an item", &paper, Cst_OptionIndexOf(u"NoSuchPaper", paper), kOptionUnknown},
        {"a number field", &copies, Cst_OptionIndexOf(u"-12", copies), -12},
        {"a row without items", &bare, Cst_OptionIndexOf(u"A4", bare), kOptionUnknown},
        {"an index on a row without items", &bare, 0, kValueNoItems},
    };
    for (const Case& c : cases) EXPECT_EQ(Cst_OptionValueOf(*c.row, c.index), c.value) << c.what;
    // The default paper keeps a marker of its own as index; the model's actual paper id is
    // supplied only when the value is asked for.
    EXPECT_EQ(Cst_OptionIndexOf(u"DefaultPaper", paper), kOptionDefaultPaper);
}

TEST_F(CstTest, WidthCodesReadAndWriteTheirOwnBytes)
{
    struct Case {
        // The code fixes both size and sign. 4 and 9 are one byte, 5 and 6 two bytes, 8 and 3 four
        // bytes. Storing 0x18000 with code 5 or 6 keeps the low 0x8000, which reads back as -32768
        // with the signed code 5 and as 32768 with the unsigned code 6.
        LONG code;
        LONG stored;
        uint32_t bytesAfter;  // the four bytes after storing into 0xAAAAAAAA
        LONG read;
    } cases[] = {
        {4, 0x1FF, 0xAAAAAAFF, 255},
        {9, -2, 0xAAAAAAFE, -2},
        {5, 0x18000, 0xAAAA8000, -32768},
        {6, 0x18000, 0xAAAA8000, 32768},
        {8, -5, 0xFFFFFFFB, -5},
        {3, 7, 7, 7},
        {10, 7, 0xAAAAAAAA, static_cast<LONG>(0xAAAAAAAA)},  // compared, never written
        {11, 7, 0xAAAAAAAA, 0},                              // an unknown width reads 0 and writes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width code " + std::to_string(c.code));
        // The pattern makes overwritten neighbours visible: after a one-byte store the upper three
        // bytes must still be AA. A write that is too wide would damage the settings field next to
        // the one bound.
        uint32_t field = 0xAAAAAAAA;
        FeatureControlRow row{};
        row.widthCode = c.code;
        Cst_StoreValue(row, &field, c.stored);
        EXPECT_EQ(field, c.bytesAfter);
        EXPECT_EQ(Cst_LoadValue(&field, c.code), c.read);
    }
    // A row not bound to a field has a null address; reading it gives 0 whatever the width.
    EXPECT_EQ(Cst_LoadValue(nullptr, 8), 0);
}

// The comparison needs no loaded table, so this runs without the fixture. The current value stands
// on the left: 1009 holds for -1 against 0, and 1010 for 1 against 0. Codes that are no
// comparison, such as 1007 and 0, answer FALSE even for equal values.
TEST(CstCompare, ComparisonCodes)
{
    struct Case {
        LONG code, current, value;
        BOOL expected;
    } cases[] = {
        {1005, 3, 3, TRUE},  {1005, 3, 4, FALSE},  {1006, 3, 4, TRUE},  {1006, 4, 4, FALSE}, {1009, -1, 0, TRUE},
        {1009, 0, 0, FALSE}, {1010, 1, 0, TRUE},   {1010, 0, 0, FALSE}, {1011, 0, 0, TRUE},  {1012, 1, 0, FALSE},
        {1013, 0, 0, TRUE},  {1014, -1, 0, FALSE}, {1007, 3, 3, FALSE}, {0, 0, 0, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cst_CompareValues(c.code, c.current, c.value), c.expected)
            << c.code << " " << c.current << " " << c.value;
}

// A postfix list holds condition indexes, which push that condition's truth, and join codes, which
// replace the top two entries by one. The evaluator reports a malformed list through the failed
// flag and answers 0.
TEST(CstPostfix, ListsReduceOnAStackOfTwenty)
{
    std::vector<int> truths(25, 1);
    // One false condition among true ones lets the same pair give 0 with "and" and 1 with "or".
    truths[1] = 0;
    auto run = [&](std::vector<LONG> codes, BOOL* failed) {
        ConstraintRule rule{};
        // This equals the size of truths, so an index such as 30 is beyond both; the evaluator has
        // to refuse it before reading.
        rule.conditionCount = 25;
        rule.codeCount = static_cast<LONG>(codes.size());
        rule.codes = codes.data();
        return Cst_EvalPostfix(rule, truths.data(), failed);
    };
    std::vector<LONG> twenty, twentyOne;
    // The false condition is pushed first and lies at the bottom of the stack. The joined result
    // is 0 only if the reduction reaches down to that entry.
    for (LONG i = 0; i < 20; ++i) twenty.push_back(i == 0 ? 1 : 0);
    // The copy is taken before the joins are added, so this list pushes 21 entries in a row and
    // overflows on the last one.
    twentyOne = twenty;
    twentyOne.push_back(0);
    // Each join takes one entry off the stack, so 19 of them bring 20 entries down to the single
    // result.
    for (int i = 0; i < 19; ++i) twenty.push_back(kPostfixAnd);
    twenty.push_back(kPostfixEnd);
    twentyOne.push_back(kPostfixEnd);
    struct Case {
        const char* what;
        // Note the list without an end code: conditions 0 and 2 are both true, yet the answer is 0
        // and no failure is reported. A list has to be closed by kPostfixEnd for its result to
        // count.
        std::vector<LONG> codes;
        int result;
        BOOL failed;
    } cases[] = {
        {"and", {0, 1, kPostfixAnd, kPostfixEnd}, 0, FALSE},
        {"or", {0, 1, kPostfixOr, kPostfixEnd}, 1, FALSE},
        {"without the end code", {0, 2, kPostfixAnd}, 0, FALSE},
        {"twenty entries", twenty, 0, FALSE},
        {"twenty-one entries", twentyOne, 0, TRUE},
        {"a join on one entry", {0, kPostfixOr, kPostfixEnd}, 0, TRUE},
        {"the end on an empty stack", {kPostfixEnd}, 0, TRUE},
        {"a condition index past the rule's", {30, kPostfixEnd}, 0, TRUE},
    };
    for (const Case& c : cases) {
        BOOL failed = FALSE;
        EXPECT_EQ(run(c.codes, &failed), c.result) << c.what;
        EXPECT_EQ(failed, c.failed) << c.what;
    }
}

TEST_F(CstTest, RuleEvaluationAnswers)
{
    LoadRules(R"(
rule restriction { target "Staple" when "Copies" = "3" }
rule restriction { target "Staple" when "NoSuchFeature" = "Any" }
rule restriction { target "Staple" when "Staple" = "NoSuchOption" }
rule restriction { target "Staple" when "Copies" >= "0" and "Collate" = "CollateOFF" }
rule restriction { target "Staple" when "Collate" = "CollateON" }
rule restriction { target "Staple" when "PaperSize" = "DefaultPaper" }
rule restriction { target "Staple" when "Copies" = "3" or "PaperSize" = "DefaultPaper" }
rule restriction { target "Staple" when "Copies" < "1.5" }
)");
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    sheet.oem().nCopies = 3;
    sheet.oem().bCollate = 1;
    // One above the default id, so the paper surely differs from the default until the end of the
    // test.
    sheet.oem().nPaperSize = static_cast<SHORT>(Mdl_DefaultPaperId() + 1);
    // This call points the table rows at the sheet's settings. It has to come before the
    // evaluations, which read the current values through those rows.
    EXPECT_EQ(DoConstraints(1, page, nullptr, 0, -1), 0);
    struct Case {
        const char* what;
        // The count says how many leading conditions are really evaluated. Rule 3 with 2 gives 0,
        // because collate is on; with 1 its second condition is taken as true and the answer
        // becomes 1.
        int rule, count;
        // When set, a rule is evaluated only if the changed control belongs to one of its
        // conditions. Rule 4 tests only Collate, so a change of Copies gives kEvalNotConcerned.
        BOOL involved;
        WORD changed;
        int answer, truth;
    } cases[] = {
        {"a number field", 0, 1, FALSE, 0, kEvalDone, 1},
        {"a feature without a row", 1, 1, FALSE, 0, kEvalNoRow, -1},
        {"an option the row lacks", 2, 1, FALSE, 0, kEvalNoRow, -1},
        {"both conditions", 3, 2, FALSE, 0, kEvalDone, 0},
        {"the last condition left out counts as true", 3, 1, FALSE, 0, kEvalDone, 1},
        {"a change the rule names", 4, 1, TRUE, kCollate, kEvalDone, 1},
        {"a change the rule does not name", 4, 1, TRUE, kCopies, kEvalNotConcerned, -1},
        {"another paper than the default", 5, 1, FALSE, 0, kEvalDone, 0},
        {"the change of one of two conditions", 6, 2, TRUE, kCopies, kEvalDone, 1},
        {"a number with tenths: 3 < 15", 7, 1, FALSE, 0, kEvalDone, 1},
    };
    for (const Case& c : cases) {
        // Neither 0 nor 1, so the test can see that the truth is left untouched when a rule has no
        // row or is not concerned.
        int truth = -1;
        EXPECT_EQ(Cst_EvalRuleConditions(page, c.changed, c.rule, c.count, c.involved, nullptr, &truth), c.answer)
            << c.what;
        EXPECT_EQ(truth, c.truth) << c.what;
    }
    // The rows are not bound again: they hold the address of the paper field, so the new value is
    // seen at once and the same rule 5 turns from 0 to 1.
    sheet.oem().nPaperSize = Mdl_DefaultPaperId();
    int truth = -1;
    EXPECT_EQ(Cst_EvalRuleConditions(page, 0, 5, 1, FALSE, nullptr, &truth), kEvalDone);
    EXPECT_EQ(truth, 1);
}

TEST_F(CstTest, ValuesBindToTheFieldsTheSettingsSelect)
{
    LoadRules("");
    Sheet sheet;
    CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // The pointer is fetched once. Each bind below rewrites the rows in place, so the table can be
    // read through it throughout.
    const FeatureControlRow* table = Cst_ControlTable();
    OEMDEV& oem = sheet.oem();
    auto bind = [&](WORD control) { EXPECT_EQ(DoConstraints(1, page, nullptr, control, -1), 0); };
    // Returns the address a row is bound to. The checks compare addresses, which shows which field
    // was chosen even when two fields hold the same number.
    auto field = [&](const char* feature) { return table[RowOf(feature)].value; };

    oem.byBindingUnit = 0;  // millimetres
    bind(0);
    EXPECT_EQ(field("PaperSize"), &oem.nPaperSize);
    EXPECT_EQ(table[RowOf("PaperSize")].widthCode, 5);
    EXPECT_EQ(field("BindShift_Front"), &oem.nBindingUp);
    // Width code 10 makes this a value that is compared but never written.
    EXPECT_EQ(table[RowOf("WM_Color")].widthCode, 10);
    // Millimetres and inches have separate fields. After the unit changes, the rows must be bound
    // again, or they would still read and write the millimetre values.
    oem.byBindingUnit = 1;  // inches
    bind(0);
    EXPECT_EQ(field("BindShift_Front"), &oem.nBindingUp_Inch);
    EXPECT_EQ(field("BindShift_Back"), &oem.nBindingDown_Inch);

    // The third tray of a list that starts with the automatic tray is the second tray entry.
    oem.nDefaultSource = 258;
    bind(0);
    EXPECT_EQ(field("MediaType"), &oem.PTInfoEach[1].nPaperType2);
    EXPECT_EQ(field("MediaWeight"), &oem.PTInfoEach[1].nPaperWeight);
    // This source selects none of the separate tray entries, so the media rows fall back to the
    // automatic tray's record.
    oem.nDefaultSource = 7;
    bind(0);
    EXPECT_EQ(field("MediaType"), &oem.PTInfoAuto.nPaperType2);

    // While a cover's entry-paper selector changes, the media rows are the entry paper's and
    // carry the selector's control id.
    oem.TrayEntryNameSetInfo.FCTaryEntryName.nEntryNameIndex = 3;
    bind(3020);
    EXPECT_EQ(field("MediaType"), &oem.TrayEntryNameSetInfo.FCTaryEntryName.nValueMediaType);
    // The row takes on the selector's id for this binding, so that a search by the changed control
    // reaches the media type row.
    EXPECT_EQ(table[RowOf("MediaType")].controlId, 3020);
    EXPECT_EQ(Cst_FindRowByControl(3020), RowOf("MediaType"));

    // Device options bind to their selection slot of the printer-wide record and are printer-wide.
    const int optionRow = Cst_FindRowByControl(1081);
    ASSERT_GE(optionRow, 0);
    EXPECT_EQ(table[optionRow].value, &sheet.devOption().Option[0]);
    EXPECT_EQ(table[optionRow].printerWide, 1);
    EXPECT_EQ(field("EMFSpool"), &sheet.devOption().EMFSpool);
}

TEST_F(CstTest, CustomPaperSizeIsComparedByItsOwnSize)
{
    LoadRules("");
    FeatureControlRow* table = Cst_ControlTable();
    const int paperRow = RowOf("PaperSize");
    std::vector<PaperSizeItem> papers = PaperList("A4", 9, "UserPaper01");
    // The table outlives this test while the lists and the current value are locals, so the
    // shipped items are kept and put back at the end.
    void* shipped = table[paperRow].items;
    table[paperRow].items = papers.data();
    SHORT current = 512;
    // The row is bound by hand to a two-byte value, with the matching width code 5, so no sheet or
    // dialog is needed.
    table[paperRow].value = &current;
    table[paperRow].widthCode = 5;
    const int width = RowOf("UserPaper_Width"), length = RowOf("UserPaper_Length");
    // The size comes from the list entry whose id equals the current paper: 3000 is below 3500 but
    // 4200 is not, and 4200 equals 4200. The value of the dimension row itself plays no part.
    EXPECT_TRUE(Cst_TestCustomPaperSize(table, width, 3500, 1009));
    EXPECT_FALSE(Cst_TestCustomPaperSize(table, length, 3500, 1009));
    EXPECT_TRUE(Cst_TestCustomPaperSize(table, length, 4200, 1005));
    // For a paper that is not custom, or one without an entry in the list, the test answers false
    // instead of comparing some other size.
    current = 9;  // a standard paper
    EXPECT_FALSE(Cst_TestCustomPaperSize(table, width, 3500, 1009));
    current = 513;  // a custom id the list lacks
    EXPECT_FALSE(Cst_TestCustomPaperSize(table, width, 3500, 1009));
    // Two conditions are checked: the row must be the paper size row, and both ids must be custom
    // ones. 256 and 0x1005 count as custom, the standard id 9 does not, and the width row fails
    // whatever the ids are.
    EXPECT_TRUE(Cst_IsCustomPaperPair(paperRow, 256, 0x1005));
    EXPECT_FALSE(Cst_IsCustomPaperPair(paperRow, 9, 512));
    EXPECT_FALSE(Cst_IsCustomPaperPair(width, 512, 512));
    // Once the sheet's paper list is built, its entries are the row's items: the custom paper, last
    // in the list as the sheet adds the user's papers, is compared by the entry's own size.
    std::vector<PaperListEntry> listed(3);
    // Each record states its own size, here that of the whole list entry and not of the
    // PaperSizeItem inside it. The list has to be stepped through by that larger size.
    for (PaperListEntry& entry : listed) entry.item.size = sizeof(PaperListEntry);
    std::strcpy(listed[0].item.key, "A4");
    listed[0].item.id = listed[0].paperCode = 9;
    listed[0].width = 2100;
    listed[0].length = 2970;
    std::strcpy(listed[1].item.key, kCustomPaperKey);
    listed[1].item.id = listed[1].paperCode = 512;
    listed[1].width = 3000;
    listed[1].length = 4200;
    table[paperRow].items = listed.data();
    current = 512;
    EXPECT_TRUE(Cst_TestCustomPaperSize(table, width, 3500, 1009));
    EXPECT_FALSE(Cst_TestCustomPaperSize(table, length, 3500, 1009));
    EXPECT_TRUE(Cst_TestCustomPaperSize(table, length, 4200, 1005));
    table[paperRow].items = shipped;
    // The row pointed at a local variable; clearing it keeps later calls from reading an address
    // that is gone.
    table[paperRow].value = nullptr;
}

TEST_F(CstTest, UserPaperPassFindsTheCustomPaperOfTheList)
{
    LoadRules(R"(
rule availability { target "InTray" value "InTray" = "InTray1" when "PaperSize" = "UserPaper" and ("UserPaper_Width" > "2970" or "UserPaper_Length" > "4320") unavailable 1 }
)");
    FeatureControlRow* table = Cst_ControlTable();
    const int paperRow = RowOf("PaperSize");
    // Two kinds of custom paper are in the list: "UserPaper", whose size the document holds, and
    // "Poster" with id 512 and a size of its own, 3000 x 4200.
    std::vector<PaperSizeItem> papers = PaperList("UserPaper", 256, "Poster");
    void* shipped = table[paperRow].items;
    table[paperRow].items = papers.data();
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    // Both dimensions stay within the rule's limits of 2970 and 4320, so a true answer cannot come
    // from the document's size. It must come from Poster, whose width 3000 exceeds 2970 while its
    // length 4200 does not exceed 4320.
    sheet.oem().sizInUserDefPaperMM.cx = 2100;  // the first pass compares the document's own size
    sheet.oem().sizInUserDefPaperMM.cy = 2970;
    struct Case {
        const char* what;
        SHORT paper;
        LONG listsBuilt;
        int truth;
    } cases[] = {
        {"a custom paper of the list, lists built", 512, 1, 1},
        {"the same before the lists are built", 512, 0, 0},
        {"a custom id the list lacks", 513, 1, 0},
        {"a standard paper", 9, 1, 0},
    };
    for (const Case& c : cases) {
        sheet.oem().nPaperSize = c.paper;
        // The flag lives in the sheet's work area. While it is 0 the list's own papers are not
        // consulted, so the same paper 512 gives 0.
        cst_work_area::Write(sheet.workArea(), cst_work_area::kPaperListsBuilt, c.listsBuilt);
        EXPECT_EQ(DoConstraints(1, page, nullptr, 0, -1), 0);
        int truth = -1;
        // All three conditions of rule 0 take part, including the two joined by "or".
        EXPECT_EQ(Cst_EvalRuleConditions(page, 0, 0, 3, FALSE, nullptr, &truth), kEvalDone) << c.what;
        EXPECT_EQ(truth, c.truth) << c.what;
    }
    // The list is a local of this test, so the shared row must not keep pointing at it.
    table[paperRow].items = shipped;
}

TEST_F(CstTest, ShippedRulesBindEveryConditionTargetValueAndMessage)
{
    // Installs the driver folder with its shipped rule file in place of rule text written in the
    // test.
    Install(proc_test::DriverFolder{});
    const ConstraintRule* rules = Cst_Rules();
    const int count = Cst_RuleCount();
    // The checks sit in a loop over the rules; a file that loaded empty or cut short would
    // otherwise pass without testing anything.
    ASSERT_GT(count, 20);
    const FeatureControlRow* table = Cst_ControlTable();
    // Tells whether a message number has a text in the given table; an empty result counts as
    // missing.
    auto text = [](MessageTable table, LONG number) {
        WCHAR out[kMessageChars];
        Ui_GetMessageText(table, number, out, kMessageChars);
        return out[0] != 0;
    };
    Sheet sheet;
    HWND page = Page(200, sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(DoConstraints(1, page, nullptr, 0, -1), 0);  // binds the rows to the default settings
    // One counter per rule kind, counted from kRuleRestriction. The last line of the test uses
    // them to make sure that each of the four kinds occurs.
    int kinds[4] = {};
    for (int r = 0; r < count; ++r) {
        SCOPED_TRACE("rule " + std::to_string(r));
        const ConstraintRule& rule = rules[r];
        ++kinds[rule.kind - kRuleRestriction];
        for (int c = 0; c < rule.conditionCount; ++c) {
            const int row = Cst_ConditionRow(r, c);
            // This stops the test on failure, because the row is used as an index into the table
            // on the next line.
            ASSERT_GE(row, 0) << "condition " << c;
            EXPECT_NE(Cst_OptionIndexOf(rule.conditions[c].option, table[row]), kOptionUnknown) << "condition " << c;
        }
        const int target = Cst_RuleTargetRow(FALSE, r);
        ASSERT_GE(target, 0);
        // A rule may have a target without a value; an empty option name means there is nothing to
        // look up.
        if (rule.value.option[0]) {
            EXPECT_NE(Cst_OptionIndexOf(rule.value.option, table[target]), kOptionUnknown);
        }
        // Every rule can be evaluated against the default settings.
        int truth = -1;
        EXPECT_EQ(Cst_EvalRuleConditions(page, 0, r, rule.conditionCount, FALSE, nullptr, &truth), kEvalDone);
        EXPECT_NE(truth, -1);
        for (int a = 0; a < rule.actionCount; ++a) {
            const ConstraintAction& action = rule.actions[a];
            // The action code decides which message table its number belongs to, so the same
            // number can be valid for one action and missing for another. Actions with other codes
            // are not checked here.
            if (action.code == kActionPerPageMessage) {
                EXPECT_TRUE(text(MessageTable::Change, action.value)) << action.value;
            }
            if (action.code == kActionUnavailable) {
                EXPECT_TRUE(text(MessageTable::Constraint, action.value)) << action.value;
            }
            if (action.code == kActionStopIcon) {
                EXPECT_TRUE(text(MessageTable::ToolTip, action.value)) << action.value;
            }
            if (action.code == kActionEvaluate) {
                EXPECT_TRUE(text(MessageTable::Hint, action.value)) << action.value;
            }
        }
    }
    for (int kind = 0; kind < 4; ++kind) EXPECT_GT(kinds[kind], 0) << "kind " << kRuleRestriction + kind;
}

TEST_F(CstTest, PaperSizeRowsBindToTheCustomPaperSelectedInItsList)
{
    LoadRules("");
    Sheet sheet;
    CstSheetScope served(&sheet.page);  // read and written as the sheet's own dialogs do
    // A small dialog with the two controls this binding depends on: the list box 1547 with the
    // custom papers and the edit field 1555. 0x83 and 0x81 are the dialog template's class codes
    // for list box and edit.
    ui_test::TemplateBuilder builder(false, WS_POPUP, 0, 0, 200, 100, u"Custom papers");
    builder.Add({WS_CHILD | WS_VISIBLE, 5, 5, 80, 60, 1547, 0x83, u"", u""});
    builder.Add({WS_CHILD | WS_VISIBLE, 100, 5, 40, 12, 1555, 0x81, u"", u""});
    const std::vector<BYTE> bytes = builder.Bytes();
    HWND page = CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(page, nullptr);
    // The engine reaches the sheet's settings through the dialog's user data, so this has to be
    // set before DoConstraints is called.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet.page));
    // Stands for one custom paper record. Its width lies at byte 40 and its length at byte 44,
    // four bytes each, which fill the 48 bytes exactly.
    BYTE paper[48] = {};
    HWND list = GetDlgItem(page, 1547);
    const LRESULT item = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Poster"));
    // The list entry carries the record's address as item data, so the rows can be bound straight
    // into the record of the selected paper.
    SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(paper));
    const FeatureControlRow* table = Cst_ControlTable();
    const int width = RowOf("Paper_Width"), length = RowOf("Paper_Length");

    // Both things are needed for a binding: a selected list row and a change of control 1555. The
    // bound case comes first on purpose of order: the two after it then show that an earlier
    // binding is cleared to null, not left behind.
    const struct {
        int selectedRow;
        WORD changed;
        bool bound;
    } cases[] = {{0, 1555, true}, {0, 0, false}, {-1, 1555, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.selectedRow << ", control " << c.changed);
        Ui_SetSelectedUserPaperRow(c.selectedRow);
        DoConstraints(1, page, nullptr, c.changed, -1);
        EXPECT_EQ(table[width].value, c.bound ? paper + 40 : nullptr);
        EXPECT_EQ(table[length].value, c.bound ? paper + 44 : nullptr);
        if (c.bound) {
            // Code 8 is a signed four-byte value, which matches the distance between the two
            // fields.
            EXPECT_EQ(table[width].widthCode, 8);
            EXPECT_EQ(table[length].printerWide, 1);
        }
    }
    // The selected row is kept outside this test, so it is set back to none before the list and
    // its record disappear.
    Ui_SetSelectedUserPaperRow(-1);
    DestroyWindow(page);
}

TEST_F(CstTest, ControlsTakenForACallAreFoundAsTheDialogFindsThem)
{
    // Two controls share id 10 (the first in the dialog's order is the one found), 20 is unique,
    // 30 is not in the dialog; another dialog is asked its own controls.
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    HWND other = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(other, nullptr);
    // For a child window the menu argument carries the control id.
    auto child = [](HWND parent, int id) {
        return CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    };
    HWND first10 = child(dialog, 10);
    child(dialog, 20);
    HWND second10 = child(dialog, 10);
    child(other, 30);
    // Takes over the controls of this one dialog for the lookups that follow; the other dialog is
    // deliberately not taken.
    Cst_TakeDialogControls(dialog);
    struct Case {
        HWND dialog;
        LONG id;
    };
    // GetDlgItem is the reference for hits and misses alike: an id the dialog lacks must give null
    // and a false answer from Cst_DialogHas.
    auto check = [](const Case& c) {
        SCOPED_TRACE(testing::Message() << "control " << c.id);
        EXPECT_EQ(Cst_DialogItem(c.dialog, c.id), GetDlgItem(c.dialog, c.id));
        EXPECT_EQ(Cst_DialogHas(c.dialog, c.id), GetDlgItem(c.dialog, c.id) != nullptr);
    };
    for (const Case& c : {Case{dialog, 10}, Case{dialog, 20}, Case{dialog, 30}, Case{other, 30}, Case{other, 10}})
        check(c);
    // Names the expected window outright, so that the shared id is known to give the control
    // created first.
    EXPECT_EQ(Cst_DialogItem(dialog, 10), first10);
    // A control that went away during the call: its id finds the next control that has it.
    DestroyWindow(first10);
    // The lookup must notice that the window it took has been destroyed; returning the old handle
    // would send messages to a window that no longer exists.
    EXPECT_EQ(Cst_DialogItem(dialog, 10), second10);
    // With no dialog taken, lookups must still give the dialog's own answers. Id 10 now leads to
    // the second control, since the first is gone.
    Cst_TakeDialogControls(nullptr);
    for (const Case& c : {Case{dialog, 10}, Case{dialog, 20}, Case{dialog, 30}}) check(c);
    // Destroying a parent window destroys its children too, so the controls need no cleanup of
    // their own.
    DestroyWindow(other);
    DestroyWindow(dialog);
}

}  // namespace
