// The constraint rule loader: rules linked into their pools in file order, the header kept for
// the version, and malformed files refused whole in favour of the empty rule set.
#include <gtest/gtest.h>

#include <cstring>

#include "xpd_test_files.h"

namespace {

using xpd_test::Bytes;

// What one rule claims from the pools. codes is signed and 32 bits wide, as in the file, so a test
// can also write a negative count; the other two counts are single bytes.
struct RuleCounts {
    int32_t kind;
    uint8_t conditions;
    int32_t codes;
    uint8_t actions;
};

// A rule file: header, rule array at 240, then the condition, code and action pools holding
// the given numbers of records. Each pool record carries its index so that a test can see
// which record a rule points at.
Bytes RuleFile(const std::vector<RuleCounts>& rules, int32_t conditions, int32_t codes, int32_t actions)
{
    // The claims in rules and the sizes of the pools are passed separately and not compared here,
    // which lets a test build a file whose rules ask for more than the pools hold.
    Bytes bytes;
    uint32_t ruleArray = 240;
    // The parts follow each other without gaps. With 3 rules, 5 conditions, 11 codes and 3
    // actions, the conditions start at 240 + 876 = 1116, the codes at 1776, the actions at 1820,
    // and the file ends at 1844.
    uint32_t conditionPool = ruleArray + 292 * static_cast<uint32_t>(rules.size());
    uint32_t codePool = conditionPool + 132 * static_cast<uint32_t>(conditions);
    uint32_t actionPool = codePool + 4 * static_cast<uint32_t>(codes);
    bytes.I32(0, static_cast<int32_t>(rules.size())).U32(4, ruleArray).U32(8, 292);
    bytes.I32(12, conditions).U32(16, conditionPool).I32(24, codes).U32(28, codePool);
    bytes.I32(36, actions).U32(40, actionPool);
    for (size_t i = 0; i < rules.size(); ++i) {
        size_t at = ruleArray + 292 * i;
        bytes.I32(at, rules[i].kind)
            .U8(at + 4, rules[i].conditions)
            .I32(at + 12, rules[i].codes)
            .U8(at + 284, rules[i].actions);
        bytes.Wide(at + 20, u"Staple");
    }
    // The marker fills the last four bytes of each 132-byte record, which the loader exposes as
    // comparison: record 4 reads as 1004.
    for (int32_t i = 0; i < conditions; ++i) bytes.I32(conditionPool + 132 * i + 128, 1000 + i);
    for (int32_t i = 0; i < codes; ++i) bytes.I32(codePool + 4 * i, i);
    for (int32_t i = 0; i < actions; ++i) bytes.I32(actionPool + 8 * i, 1028).I32(actionPool + 8 * i + 4, i);
    // Fixes the length where little or nothing was written at the end. With no rules and empty
    // pools this still gives 240 bytes, a complete header.
    bytes.Resize(actionPool + 8 * static_cast<size_t>(actions));
    return bytes;
}

class XpdRulesTest : public xpd_test::XpdTest {
protected:
    void TearDown() override
    {
        // The rule set is reached through a global accessor, so it is released here to keep one
        // test's rules out of the next. After FreeingClearsHeaderAndPools this is a second call on
        // an already freed set, which must be harmless.
        Mdl_FreeConstraintRules(&header_);
        xpd_test::XpdTest::TearDown();
    }
    void Load(const Bytes& bytes)
    {
        // Clears what the previous load left, which matters in the loop over malformed files,
        // where one header serves all cases.
        std::memset(&header_, 0, sizeof(header_));
        Mdl_LoadConstraintFileFrom(WriteFile("QELMAR_C.XPD", bytes.data).c_str(), &header_);
    }
    void ExpectEmptyRuleSet(const char* what)
    {
        const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
        ConstraintFileHeader zero{};
        EXPECT_EQ(std::memcmp(&header_, &zero, sizeof(zero)), 0) << what;
        // A fatal failure leaves only this helper, so a loop in the caller still goes on to its
        // next case.
        ASSERT_NE(set->rules, nullptr) << what;
        // The empty set is not a set of null pointers: it has one zeroed rule that points at the
        // start of each pool. Null pools are the state after freeing.
        EXPECT_EQ(set->rules->conditions, set->conditions) << what;
        EXPECT_EQ(set->rules->codes, set->codes) << what;
        EXPECT_EQ(set->rules->actions, set->actions) << what;
        EXPECT_EQ(set->rules->kind, 0) << what;
    }
    ConstraintFileHeader header_{};
};

TEST_F(XpdRulesTest, RulesTakeConsecutiveRunsOfEachPool)
{
    Load(RuleFile({{1022, 2, 4, 1}, {1022, 0, 1, 0}, {1023, 3, 6, 2}}, 5, 11, 3));
    ASSERT_EQ(header_.ruleCount, 3);
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    const ConstraintRule* rules = set->rules;
    EXPECT_EQ(rules[0].conditions, set->conditions);
    EXPECT_EQ(rules[1].conditions, set->conditions + 2);
    // Rule 1 claims no conditions, so the running position stays at 2 and rule 2 starts where rule
    // 1 does. The claims 2 + 0 + 3 use up the pool of 5 exactly.
    EXPECT_EQ(rules[2].conditions, set->conditions + 2);
    EXPECT_EQ(rules[2].conditions[2].comparison, 1004);  // the fifth record of the pool
    EXPECT_EQ(rules[1].codes, set->codes + 4);
    EXPECT_EQ(rules[2].codes, set->codes + 5);
    EXPECT_EQ(rules[2].actions, set->actions + 1);
    EXPECT_EQ(rules[2].actions[1].value, 2);
    EXPECT_EQ(rules[2].kind, 1023);
    EXPECT_EQ(std::u16string(rules[0].target.feature), u"Staple");
}

TEST_F(XpdRulesTest, PaddingBytesOfARuleRecordChangeNothing)
{
    Bytes bytes = RuleFile({{1022, 1, 2, 1}, {1024, 1, 2, 1}}, 2, 4, 2);
    // These bytes follow the one-byte condition count at 4 and action count at 284 of the first
    // rule. Read as 32-bit numbers, the counts would become 0xFFFFFF01 instead of 1.
    for (size_t at : {240u + 5, 240u + 6, 240u + 7, 240u + 285, 240u + 286, 240u + 287}) bytes.U8(at, 0xFF);
    Load(bytes);
    ASSERT_EQ(header_.ruleCount, 2);
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    EXPECT_EQ(set->rules[0].conditionCount, 1);
    EXPECT_EQ(set->rules[0].actionCount, 1);
    EXPECT_EQ(set->rules[1].conditions, set->conditions + 1);
    EXPECT_EQ(set->rules[1].actions, set->actions + 1);
}

TEST_F(XpdRulesTest, FileWithoutRulesKeepsItsHeaderAndHasPools)
{
    Bytes bytes = RuleFile({}, 0, 0, 0);
    bytes.Text(48, "Ver_Cst").Text(112, "7");
    Load(bytes);
    EXPECT_EQ(header_.ruleCount, 0);
    // The rule count is 0 for a refused file as well; the kept tag is what tells a valid file
    // without rules from a refusal.
    EXPECT_STREQ(header_.tag, "Ver_Cst");
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    EXPECT_NE(set->rules, nullptr);
    EXPECT_NE(set->conditions, nullptr);
    EXPECT_NE(set->codes, nullptr);
    EXPECT_NE(set->actions, nullptr);
}

TEST_F(XpdRulesTest, MissingFileInstallsTheEmptyRuleSet)
{
    std::memset(&header_, 0, sizeof(header_));
    Mdl_LoadConstraintFileFrom(u"C:\\absent\\QELMAR_C.XPD", &header_);
    ExpectEmptyRuleSet("missing file");
}

// Every malformed file is refused whole: the header is zero and no rule points anywhere but
// into the empty rule set's own records.
TEST_F(XpdRulesTest, MalformedFilesAreRefusedWhole)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Each rule alone fits the pool of 3, but together they need 4, so the loader has to check the
    // running total.
    cases.push_back(
        {"rules need more conditions than the pool holds", RuleFile({{1022, 2, 1, 0}, {1022, 2, 1, 0}}, 3, 2, 0)});
    cases.push_back({"rules need more codes than the pool holds", RuleFile({{1022, 0, 3, 0}}, 0, 2, 0)});
    cases.push_back({"rules need more actions than the pool holds", RuleFile({{1022, 0, 1, 2}}, 0, 1, 1)});
    cases.push_back({"negative code count of a rule", RuleFile({{1022, 0, -1, 0}}, 0, 1, 0)});
    Bytes negative = RuleFile({}, 0, 0, 0);
    negative.I32(0, -1);
    cases.push_back({"negative rule count", negative});
    Bytes hugePool = RuleFile({{1022, 1, 1, 0}}, 1, 1, 0);
    // The size has to be computed in more than 32 bits: 0x7FFFFFFF records of 132 bytes added to
    // the pool offset 532 would wrap around to 400, which lies inside this 668-byte file.
    hugePool.I32(12, 0x7FFFFFFF);
    cases.push_back({"condition pool beyond the end of the file", hugePool});
    Bytes farArray = RuleFile({{1022, 0, 1, 0}}, 0, 1, 0);
    // One rule of 292 bytes from this offset would end at 36 if the sum wrapped at 32 bits, and so
    // seem to fit.
    farArray.U32(4, 0xFFFFFF00u);
    cases.push_back({"rule array offset near 4 GB", farArray});
    Bytes shortFile;
    // The rule count is 0, so the length of 200 bytes, below the 240 of the header, is the only
    // ground for refusal.
    shortFile.I32(0, 0).Resize(200);
    cases.push_back({"file shorter than the header", shortFile});

    for (const Case& c : cases) {
        Load(c.bytes);
        ExpectEmptyRuleSet(c.what);
    }
}

TEST_F(XpdRulesTest, FreeingClearsHeaderAndPools)
{
    Load(RuleFile({{1022, 1, 2, 1}}, 1, 2, 1));
    ASSERT_EQ(header_.ruleCount, 1);
    Mdl_FreeConstraintRules(&header_);
    const ConstraintRuleSet* set = Mdl_GetConstraintRuleSet();
    EXPECT_EQ(set->rules, nullptr);
    EXPECT_EQ(set->conditions, nullptr);
    EXPECT_EQ(header_.ruleCount, 0);
}

TEST_F(XpdRulesTest, CompiledRulesLoadWithTheirConditionsAndActions)
{
    const char* source = R"(layout rules
version "9.1"
rule availability { target "DoubleSides" value "DoubleSides" = "Booklet" when "PaperSize" = "A6" unavailable 310 }
rule restriction {
  target "Staple"
  value "Staple" = "StapleOFF"
  when "PaperSize" = "A6" or ("MediaType" = "OHP" and "Copies" >= "2")
  lock
  stopicon 301
}
)";
    std::memset(&header_, 0, sizeof(header_));
    Mdl_LoadConstraintFileFrom(CompileToFile("rules.xpd", source).c_str(), &header_);
    ASSERT_EQ(header_.ruleCount, 2);
    EXPECT_STREQ(header_.version, "9.1");
    const ConstraintRule* rules = Mdl_GetConstraintRuleSet()->rules;
    // Restrictions come first: the rules of a kind form one run.
    EXPECT_EQ(rules[0].kind, 1022);
    EXPECT_EQ(rules[1].kind, 1023);
    ASSERT_EQ(rules[0].conditionCount, 3);
    EXPECT_EQ(std::u16string(rules[0].conditions[2].feature), u"Copies");
    EXPECT_EQ(rules[0].conditions[2].comparison, 1013);
    std::vector<LONG> codes(rules[0].codes, rules[0].codes + rules[0].codeCount);
    // 0, 1 and 2 match the indexes of the rule's three conditions, and the codes from 1003 on come
    // after them. Copying by codeCount makes the comparison cover the length too.
    EXPECT_EQ(codes, (std::vector<LONG>{0, 1, 2, 1003, 1004, 1017}));
    // "lock" and "stopicon 301" become one action each, in source order, so the icon number is the
    // value of the second.
    ASSERT_EQ(rules[0].actionCount, 2);
    EXPECT_EQ(rules[0].actions[1].code, 1031);
    EXPECT_EQ(rules[0].actions[1].value, 301);
    EXPECT_EQ(std::u16string(rules[0].value.option), u"StapleOFF");
    EXPECT_EQ(std::u16string(rules[1].conditions[0].option), u"A6");
    EXPECT_EQ(rules[1].actions[0].code, 1030);
}

}  // namespace
