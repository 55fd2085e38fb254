// The command template file: section search, template sections with their lines, text limits
// per section, malformed counts and chains, and the key/value section.
#include <gtest/gtest.h>

#include <cstring>

#include "xpd_test_files.h"

namespace {

using xpd_test::Bytes;

class XpdTemplatesTest : public xpd_test::XpdTest {};

const char* kTemplates = R"(layout templates
section "Version" chained { item "Ver_Command" "8" }
section "PJL_StartCommand" templates {
  template "NonUI1" {
    line "StartJob" "@PJL JOB"
    line "Comment" "@PJL COMMENT"
  }
  template "Empty" { }
  template "NonUI1" { line "StartJob" "second" }
}
section "BeginPage" templates { template "BP_MediaType" { line "Plain" "PLAIN" } }
section "PJL_Encryption" pairs { "EncKeyID" = "2" "ModelID" = "17" }
)";

TEST_F(XpdTemplatesTest, SectionsAreFoundByWholeNameIgnoringCase)
{
    XpdFile* file = Open(CompileToFile("m.xpd", kTemplates));
    EXPECT_EQ(Rnd_FindCommandSection(file, "Version"), 8u);
    EXPECT_EQ(Rnd_FindCommandSection(file, "pjl_startcommand"), 56u);
    EXPECT_EQ(Rnd_FindCommandSection(file, "BeginPag"), 0u);
    EXPECT_EQ(Rnd_FindCommandSection(file, "Trailer"), 0u);
    Xpd_Close(file);
}

TEST_F(XpdTemplatesTest, TemplateSectionKeepsFileOrderAndEndsWithZeroedRecords)
{
    XpdFile* file = Open(CompileToFile("m.xpd", kTemplates));
    CommandTemplate* templates = Rnd_ReadTemplateSection(file, "PJL_StartCommand", kJobLineTextSize);
    ASSERT_NE(templates, nullptr);
    EXPECT_STREQ(templates[0].name, "NonUI1");
    EXPECT_STREQ(templates[1].name, "Empty");
    EXPECT_STREQ(templates[2].name, "NonUI1");  // two templates of one name are both kept
    EXPECT_STREQ(templates[3].name, "");
    EXPECT_EQ(templates[3].lines, nullptr);
    auto* lines = static_cast<TemplateLine*>(templates[0].lines);
    EXPECT_STREQ(lines[0].name, "StartJob");
    EXPECT_STREQ(lines[0].text, "@PJL JOB");
    EXPECT_STREQ(lines[1].name, "Comment");
    EXPECT_STREQ(lines[2].name, "");  // the zeroed line that ends every search
    EXPECT_STREQ(static_cast<TemplateLine*>(templates[1].lines)[0].name, "");
    Rnd_FreeTemplateSection(templates);
    EXPECT_EQ(Rnd_ReadTemplateSection(file, "Missing", kJobLineTextSize), nullptr);
    Xpd_Close(file);
}

TEST_F(XpdTemplatesTest, LongLinesAreCutToTheirSectionsTextRoom)
{
    std::string longText(2000, 'L');
    std::string source = "layout templates\n"
                         "section \"PJL_StartCommand\" templates { template \"T\" { line \"Long\" \"" +
                         longText +
                         "\" } }\n"
                         "section \"BeginPage\" templates { template \"T\" { line \"Long\" \"" +
                         longText + "\" } }\n";
    XpdFile* file = Open(CompileToFile("long.xpd", source));
    CommandTemplate* job = Rnd_ReadTemplateSection(file, "PJL_StartCommand", kJobLineTextSize);
    CommandTemplate* page = Rnd_ReadTemplateSection(file, "BeginPage", kPageLineTextSize);
    ASSERT_NE(job, nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::strlen(static_cast<TemplateLine*>(job[0].lines)[0].text), 1023u);
    EXPECT_EQ(std::strlen(static_cast<PageTemplateLine*>(page[0].lines)[0].text), 511u);
    Rnd_FreeTemplateSection(job);
    Rnd_FreeTemplateSection(page);
    Xpd_Close(file);
}

// A hand-made section whose counts and chains do not fit the file.
Bytes OneTemplateFile(uint32_t templateCount, uint32_t lineCount, uint32_t textSize, uint32_t lineNext)
{
    Bytes bytes;
    bytes.U32(4, 56);  // directory end after one section entry
    bytes.Text(8, "PJL_EndCommand").U32(8 + 36, 56).U32(8 + 40, templateCount).U32(8 + 44, 100);
    bytes.U32(100, 120);
    bytes.Text(120, "Trailer").U32(120 + 32, lineCount).U32(120 + 36, 200);
    bytes.Text(200, "EndJob").U32(200 + 32, textSize).U32(200 + 36, 260).U32(200 + 40, lineNext);
    bytes.Text(260, "@PJL EOJ");
    bytes.U32(0, static_cast<uint32_t>(bytes.Size()));
    return bytes;
}

TEST_F(XpdTemplatesTest, MalformedCountsAndChainsStayBounded)
{
    struct Case {
        const char* what;
        uint32_t templateCount, lineCount, textSize, lineNext;
        bool listed;       // the section is read at all
        const char* text;  // text of the first line, when the template has lines
    } cases[] = {
        {"well formed", 1, 1, 9, 0, true, "@PJL EOJ"},
        {"text size 0 reads as empty", 1, 1, 0, 0, true, ""},
        {"line chain pointing to itself", 1, 3, 9, 200, true, "@PJL EOJ"},
        {"line count beyond the file", 1, 100000, 9, 0, true, nullptr},
        {"template count beyond the file", 100000, 1, 9, 0, false, nullptr},
    };
    for (const Case& c : cases) {
        XpdFile* file =
            Open(WriteFile("bad_m.xpd", OneTemplateFile(c.templateCount, c.lineCount, c.textSize, c.lineNext).data));
        CommandTemplate* templates = Rnd_ReadTemplateSection(file, "PJL_EndCommand", kJobLineTextSize);
        EXPECT_EQ(templates != nullptr, c.listed) << c.what;
        if (templates) {
            EXPECT_STREQ(templates[0].name, "Trailer") << c.what;
            if (c.text) {
                ASSERT_NE(templates[0].lines, nullptr) << c.what;
                EXPECT_STREQ(static_cast<TemplateLine*>(templates[0].lines)[0].text, c.text) << c.what;
            } else {
                EXPECT_EQ(templates[0].lines, nullptr) << c.what;
            }
            Rnd_FreeTemplateSection(templates);
        }
        Xpd_Close(file);
    }
}

TEST_F(XpdTemplatesTest, KeyValueSectionIsReadUpToTheCapacity)
{
    XpdFile* file = Open(CompileToFile("m.xpd", kTemplates));
    XpdPair pairs[4];
    ASSERT_EQ(Rnd_ReadSectionPairs(file, "PJL_Encryption", pairs, 4), 2u);
    EXPECT_STREQ(pairs[0].key, "EncKeyID");
    EXPECT_STREQ(pairs[1].value, "17");
    EXPECT_EQ(Rnd_ReadSectionPairs(file, "PJL_Encryption", pairs, 1), 1u);
    EXPECT_EQ(Rnd_ReadSectionPairs(file, "Missing", pairs, 4), 0u);
    Xpd_Close(file);
}

}  // namespace
