// Template lines: quotes and escapes, the grammar of variable references, "/OMIT", lengths, the
// copy of authored values, and values from outside the driver, which can never end a quoted PJL
// string or start a line of their own.
#include "pjl_fixture.h"

namespace {

using PjlLineTest = PjlTest;

TEST_F(PjlLineTest, LinesAreWrittenUnquotedWithTheirEscapesAndValues)
{
    Oem().nCopies = 3;
    struct Case {
        const char* line;
        const char* written;
        int result;
    } cases[] = {
        {R"(@PJL SET A=1\r\n)", "@PJL SET A=1\r\n", 1},
        {R"("\x41\t\"q\"\\" trailing)", "At\"q\"\\", 1},
        {R"("\x4g")", "\x40", 1},  // a character that is no digit adds nothing
        {"", "", 1},
        {R"(QTY=%s{STR(Copies),5,,})", "QTY=3", 1},
        {R"(QTY=%s{API(Copies),5,,})", "", 0},         // the wrong form drops the line
        {R"(N=%s{STR(NoSuchName),5,,}X)", "N=X", 1},   // an unknown name is empty
        {R"("N=%s{STR(Copies),0,,}"/OMIT)", "", 1},    // empty value with /OMIT: dropped, not failed
        {R"("N=%s{STR(Copies),,,}")", "N=", 1},        // an empty length field gives an empty value
        {R"(%s{STR(PublicUser),3,,}!)", "Pub!", 1},    // cut to the length, the rest follows
        {R"(%s{STR(PublicUser),-1,,})", "Public", 1},  // a negative length takes the whole value
        {R"(100% %s{STR(Copies),5,,})", "100% %s{STR(Copies),5,,}", 1},
        {R"(%s{STR(Copies,5,,})", "", 0},                             // no closing parenthesis
        {R"(%s{STR(Copies),5,,)", "", 0},                             // no closing brace
        {R"(%s{STR(ABCDEFGHIJKLMNOPQRSTUVWXYZ012345),5,,})", "", 0},  // a name of 32 characters
        {R"(%s{STR(Copies),1234,,})", "", 0},                         // a length field of four characters
        {R"("A=%s{STR(Copies),0,,}/OMIT")", "A=/OMIT", 1},            // a marker inside the quotes is text
        {R"("A=\"%s{STR(Copies),0,,}\""/OMIT)", "", 1},               // escaped quotes do not close the text
        {R"(AB\)", "AB", 1},                                          // a last lone backslash adds nothing
    };
    // A text is expanded as it stands the first time and from its prepared form after that:
    // both give the same.
    for (int round = 1; round <= 3; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.line << " (expansion " << round << ")");
            int result = -1;
            EXPECT_EQ(Expand(c.line, &result), c.written);
            EXPECT_EQ(result, c.result);
        }
    EXPECT_EQ(Rnd_ExpandTemplateLine(pdev_.get(), nullptr), 0);
}

TEST_F(PjlLineTest, EachExpansionReadsTheLineAndItsValuesAsTheyAreThen)
{
    // A line record changed in place (a template read again into the same room) and values that
    // change between jobs: every expansion writes what stands there at that moment.
    TemplateLine lines[2] = {};
    std::strcpy(lines[0].name, "Copies");
    std::strcpy(lines[0].text, R"(@PJL SET QTY=%s{STR(Copies),5,,}\r\n)");
    Oem().nCopies = 3;
    EXPECT_EQ(Rnd_ExpandNamedLine(pdev_.get(), lines, "Copies"), 1);
    EXPECT_EQ(Written(), "@PJL SET QTY=3\r\n");
    Oem().nCopies = 12;
    Rnd_ExpandNamedLine(pdev_.get(), lines, "Copies");
    EXPECT_EQ(Written(), "@PJL SET QTY=12\r\n");
    std::strcpy(lines[0].text, R"(@PJL SET DUPLEX=OFF\r\n)");
    Rnd_ExpandNamedLine(pdev_.get(), lines, "Copies");
    EXPECT_EQ(Written(), "@PJL SET DUPLEX=OFF\r\n");
    // A text that is no whole command line is left out at every expansion, not only the first.
    std::strcpy(lines[0].text, R"(@PJL SET DUPLEX=OFF)");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Rnd_ExpandNamedLine(pdev_.get(), lines, "Copies"), 0);
        EXPECT_EQ(Written(), "");
    }
}

TEST_F(PjlLineTest, AuthoredValuesTurnPairsOfBackslashesIntoLineEnds)
{
    struct Case {
        const char* text;
        const char* copied;
    } cases[] = {
        {"A\\\\B", "A\r\nB"},
        {"A\\\\\\B", "A\r\n\\B"},
        {"AB\\", "AB\\"},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        EXPECT_EQ(Rnd_CopyValueText(c.text, 0, out, sizeof out), 1);
        EXPECT_STREQ(out, c.copied) << c.text;
    }
}

// Names typed by users reach the header as one well-formed line each, whatever they hold.
TEST_F(PjlLineTest, HostileOutsideValuesGiveOneWellFormedLine)
{
    const std::u16string hostile = u"Q\"\r\n@PJL SET HOLD=OFF\\\\\x01";
    const std::string cleaned = "Q'@PJL SET HOLD=OFF\\\\";
    struct Case {
        const char* variable;
        void (*set)(OEMDEV&, std::u16string_view);
    } cases[] = {
        {"RecipientUserName",
         [](OEMDEV& o, std::u16string_view t) { std::memcpy(o.szUserName, t.data(), t.size() * 2); }},
        {"DepartmentName",
         [](OEMDEV& o, std::u16string_view t) {
             std::memcpy(o.szDepartmentName, t.data(), std::min<size_t>(t.size(), 12) * 2);
         }},
        {"BoxFileName", [](OEMDEV& o, std::u16string_view t) { std::memcpy(o.szBoxFileName, t.data(), t.size() * 2); }},
        {"SecurePrintId",
         [](OEMDEV& o, std::u16string_view t) {
             std::memcpy(o.szSecurePrintId, t.data(), std::min<size_t>(t.size(), 16) * 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        c.set(Oem(), hostile);
        const std::string line =
            Expand(std::string(R"("@PJL SET X=\"%s{STR()") + c.variable + R"(),80,UTF8,}\"\r\n"/OMIT)");
        ASSERT_GE(line.size(), 2u);
        EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
        EXPECT_EQ(line.rfind("@PJL SET X=\"", 0), 0u) << line;
    }
    SetDocumentName(hostile);
    EXPECT_EQ(Expand(R"("@PJL SET JOBNAME=\"%s{API(JobName),80,UTF8,}\"\r\n"/OMIT)"),
              "@PJL SET JOBNAME=\"" + cleaned + "\"\r\n");
}

TEST_F(PjlLineTest, Utf8ValuesAreCutBetweenCharacters)
{
    SetDocumentName(u"\u00e9\u00e9\u00e9");  // two bytes each in UTF-8
    EXPECT_EQ(Expand(R"(%s{API(JobName),5,UTF8,})"), "\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Expand(R"(%s{API(JobName),6,UTF8,})"), "\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(Expand(R"(%s{API(JobName),2,,})"), "\xe9\xe9");  // the code page: one byte each
}

TEST_F(PjlLineTest, LineLongerThanItsRoomIsDropped)
{
    std::u16string name(259, u'\u20ac');  // three bytes each in UTF-8: 777 bytes
    SetDocumentName(name);
    const std::string reference = R"(%s{API(JobName),-1,UTF8,})";
    EXPECT_EQ(Expand(reference).size(), 777u);
    int result = -1;
    EXPECT_EQ(Expand(reference + reference + reference, &result), "");
    EXPECT_EQ(result, 0);
}

}  // namespace
