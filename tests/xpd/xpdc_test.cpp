// The data compiler's messages: every error names the file and line and says what was expected,
// so an author fixes the source without reading the compiler.
#include <gtest/gtest.h>

#include <cstring>

#include "compiler.h"

namespace {

std::string CompileError(const std::string& source)
{
    try {
        xpdc::CompileText("src.xpds", source);
    } catch (const xpdc::CompileError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(XpdcTest, ErrorsNameFileLineAndWhatWasExpected)
{
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"entry \"A\" text { }", "src.xpds:1: expected layout at the start of the source (found \"entry\")"},
        {"layout description\n\nentry \"A\" nonsense { }", "src.xpds:3: expected a record kind"},
        {"layout description\nentry \"A\" option {\n  item \"x\" { colour 3 }\n}",
         "src.xpds:3: expected one of the fields name, id, device"},
        {"layout description\nentry \"A\" option { item \"x\" { id \"three\" } }", "src.xpds:2: expected a number"},
        {"layout description\nentry \"A\" paper { item \"x\" { size 10 20 } }",
         "src.xpds:2: expected x between the two sizes of size"},
        {"layout description\nentry \"A\" option {\n default \"y\"\n item \"x\" { } }",
         "src.xpds:3: expected the default \"y\" to be an item of the entry"},
        {"layout description\nentry \"A\" option { item \"x\" { name MISSING_ID } }",
         "src.xpds:2: expected a defined text id"},
        {"layout description\nentry \"A\" option { item \"x\" { } item \"X\" { } }",
         "src.xpds:2: expected item keys that differ"},
        {"layout description\nentry \"A\" text { }\nentry \"a\" text { }",
         "src.xpds:3: expected entry names that differ"},
        {"layout description\nentry \"A\" pairs { \"Key\" = \"a value longer than thirty-one chars\" }",
         "src.xpds:2: expected value of at most 31 characters"},
        {"layout description\nentry \"A\" option { item \"x\" { id 5000000000 } }",
         "src.xpds:2: expected a number of at most 32 bits"},
        {"layout description\nentry \"A\" range { min 1 max 2 }",
         "src.xpds:2: expected default in the range entry \"A\""},
        {"layout description\nentry \"A\" editrule { unit 105 }",
         "src.xpds:2: expected unit 101 (characters), 102 (ANSI bytes), 103 (no limit) or 104 (UTF-8 bytes) in \"A\""},
        {"layout description\nentry \"A\" editrule { symbols 106 \"a-\" }",
         "src.xpds:2: expected only other characters below 256 in symbols"},
        {"layout description\nentry \"A\" editrule { wide 107 \"\\x82\" }",
         "src.xpds:2: expected two code-page bytes per character in wide"},
        {"layout description\nentry \"A\" text { item \"x\" \"unterminated }", "src.xpds:2: expected a closing quote"},
        {"layout description\ninclude \"nowhere.xpds\"",
         "src.xpds:2: expected an include file \"nowhere.xpds\" that exists"},
        {"layout rules\nrule restriction { when \"A\" \"B\" }",
         "src.xpds:2: expected a comparison (= != < > <= >=) after the feature"},
        {"layout rules\nrule sometimes { }",
         "src.xpds:2: expected the rule kind restriction, availability, hint or perpage"},
        {"layout templates\nsection \"S\" templates { template \"T\" { line \"L\" } }",
         "src.xpds:2: expected the quoted line text"},
        {"layout templates\nsection \"S\" templates { template \"T\" { line \"L\" 'no end\n' } }",
         "src.xpds:2: expected a closing single quote"},
    };
    for (const Case& c : cases) {
        std::string message = CompileError(c.source);
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << "source:\n" << c.source << "\nmessage: " << message;
    }
}

// "A" = "1" or ("A" = "2" or ( ... )): every term is pushed before the first join.
std::string NestedCondition(int terms)
{
    std::string text;
    for (int i = 0; i < terms; ++i) text += (i ? " or (" : "") + std::string("\"A\" = \"") + std::to_string(i) + "\"";
    return text + std::string(static_cast<size_t>(terms - 1), ')');
}

TEST(XpdcTest, ConditionsThatNeedMoreThanTwentyStackEntriesAreRefused)
{
    const std::string rule = "layout rules\nrule restriction { when ";
    EXPECT_NO_THROW(xpdc::CompileText("src.xpds", rule + NestedCondition(20) + " }"));
    EXPECT_EQ(CompileError(rule + NestedCondition(21) + " }"),
              "src.xpds:2: expected a condition that nests at most 20 terms deep");
    // Twenty-one terms joined as they come need two entries only.
    std::string flat = "\"A\" = \"0\"";
    for (int i = 1; i < 21; ++i) flat += " or \"A\" = \"" + std::to_string(i) + "\"";
    EXPECT_NO_THROW(xpdc::CompileText("src.xpds", rule + flat + " }"));
}

TEST(XpdcTest, ReportListsWhatWasWritten)
{
    xpdc::CompiledFile file =
        xpdc::CompileText("src.xpds", "layout description\nentry \"Copies\" range { min 1 max 9999 default 1 }\n");
    EXPECT_EQ(
        file.report,
        "layout description entries=1\nentry \"Copies\" kind=range default=-\n  range min=1 max=9999 default=1\n");
    ASSERT_EQ(file.bytes.size(), 8u + 112u);
}

// An edit rule starts as a range record does, so that the range readers find its limits.
TEST(XpdcTest, EditRuleKeepsTheRangePlacesAndListsItsBlocks)
{
    xpdc::CompiledFile file =
        xpdc::CompileText("src.xpds", "layout description\nentry \"Copies\" editrule {\n"
                                      "  min 1 max 9999 default 1 unit 101 length 1 4\n"
                                      "  letters 106 \"\" symbols 107 \"\\\\/\" wide 107 \"\\x82\\xa0\"\n"
                                      "  check 112 rangemessage 7 22 16 18 lengthcheck 113 7 33 19\n}\n");
    EXPECT_EQ(file.report, "layout description entries=1\nentry \"Copies\" kind=editrule default=-\n"
                           "  rule unit=101 length=1,4 min=1 max=9999 default=1\n"
                           "  block letters kind=106 count=0 items=-\n"
                           "  block digits kind=0 count=0 items=-\n"
                           "  block symbols kind=107 count=2 items=5c002f00\n"
                           "  block wide kind=107 count=2 items=82a0\n"
                           "  checks 112,7,22,16,18,113,7,33,19\n");
    const auto word = [&](size_t at) {
        int32_t value;
        std::memcpy(&value, file.bytes.data() + at, 4);
        return value;
    };
    const size_t rule = 8 + 64;
    EXPECT_EQ(word(rule + 24), 101);
    EXPECT_EQ(word(rule + 36), 1);     // where a range keeps its minimum
    EXPECT_EQ(word(rule + 40), 9999);  // maximum
    EXPECT_EQ(word(rule + 44), 1);     // default
    const size_t checks = rule + 48 + 8 + 8 + (8 + 4) + (8 + 2);
    EXPECT_EQ(word(checks), 112);
    EXPECT_EQ(word(checks + 32), 19);
    ASSERT_EQ(file.bytes.size(), (checks + 40 + 3) / 4 * 4);  // the record ends on a 4-byte boundary

    // Without bounds the rule says so with the lowest 32-bit value.
    xpdc::CompiledFile open =
        xpdc::CompileText("src.xpds", "layout description\nentry \"Paper_Name\" editrule { unit 103 }\n");
    EXPECT_NE(open.report.find("min=-2147483648 max=-2147483648"), std::string::npos) << open.report;
}

// Single-quoted texts are taken as they stand: the escapes of a PJL template line reach the file.
TEST(XpdcTest, SingleQuotedTextKeepsItsBackslashesAndQuotes)
{
    xpdc::CompiledFile file =
        xpdc::CompileText("src.xpds", "layout templates\nsection \"S\" templates { template \"T\" { line \"L\" "
                                      "'\"A=\\\"%s{x}\\\"\\r\\n\"/OMIT' } }\n");
    const std::string text = R"("A=\"%s{x}\"\r\n"/OMIT)";
    const std::string bytes(file.bytes.begin(), file.bytes.end());
    EXPECT_NE(bytes.find(text + '\0'), std::string::npos) << file.report;
}

}  // namespace
