// The version texts: read from the three data files and the constraint header, built-in values
// kept where a file, entry or item is missing.
#include <gtest/gtest.h>

#include <cstring>

#include "xpd_test_files.h"

namespace {

class XpdVersionTest : public xpd_test::XpdTest {
protected:
    void SetUp() override
    {
        xpd_test::XpdTest::SetUp();
        Mdl_ResetVersionTexts();
    }
    const DriverVersionTexts& Texts() { return *Mdl_VersionTexts(); }
};

TEST_F(XpdVersionTest, BuiltInValuesWithoutFiles)
{
    Mdl_LoadDriverVersionFrom(u"C:\\none\\QELMAR__.XPD");
    Mdl_LoadCommandVersionFrom(u"C:\\none\\QELMAR_M.XPD");
    EXPECT_EQ(std::u16string(Texts().driver), u"1.2.6");
    EXPECT_EQ(std::u16string(Texts().basic), u"6");
    EXPECT_EQ(std::u16string(Texts().command), u"6");
    EXPECT_EQ(std::u16string(Texts().constraint), u"5");
}

TEST_F(XpdVersionTest, UiVersionsComeFromTheDescriptionFile)
{
    XpdFile* file = Open(CompileToFile("d.xpd", R"(layout description
entry "Version" text {
  item "ver_basic" "7"
  item "Ver_UISetup" "4.1"
  item "Ver_Other" "99"
})"));
    Mdl_LoadUiVersions(file);
    Xpd_Close(file);
    EXPECT_EQ(std::u16string(Texts().basic), u"7");  // key compared ignoring case
    EXPECT_EQ(std::u16string(Texts().uiSetup), u"4.1");
    EXPECT_EQ(std::u16string(Texts().localize), u"6");  // no item: built-in value
}

TEST_F(XpdVersionTest, DriverVersionNeedsItsItem)
{
    Mdl_LoadDriverVersionFrom(
        CompileToFile("u.xpd", "layout description\nentry \"Version\" text { item \"Ver_Other\" \"2\" }").c_str());
    EXPECT_EQ(std::u16string(Texts().driver), u"1.2.6");
    Mdl_LoadDriverVersionFrom(
        CompileToFile("u.xpd", "layout description\nentry \"Version\" text { item \"Ver_driver\" \"1.3.0\" }").c_str());
    EXPECT_EQ(std::u16string(Texts().driver), u"1.3.0");
}

TEST_F(XpdVersionTest, CommandVersionFromTheTemplateFile)
{
    Mdl_LoadCommandVersionFrom(CompileToFile("m.xpd", R"(layout templates
section "BeginPage" templates { }
section "Version" chained { item "Ver_Command" "8" })")
                                   .c_str());
    EXPECT_EQ(std::u16string(Texts().command), u"8");
}

TEST_F(XpdVersionTest, CommandVersionStaysWhenTheChainRunsPastTheDirectory)
{
    xpd_test::Bytes bytes;
    bytes.U32(4, 56).Text(8, "BeginPage").U32(8 + 36, 56);  // chain ends at the directory end
    bytes.Text(56, "Version").U32(56 + 32, 120).U32(56 + 40, 1);
    bytes.U32(120, 140).U32(128, 160).Text(140, "Ver_Command").Wide(160, u"9");
    Mdl_LoadCommandVersionFrom(WriteFile("m_bad.xpd", bytes.data).c_str());
    EXPECT_EQ(std::u16string(Texts().command), u"6");
}

TEST_F(XpdVersionTest, ConstraintVersionNeedsTheTag)
{
    struct Case {
        const char* tag;
        const char* version;
        const char16_t* expected;
    } cases[] = {{"Ver_Cst", "7", u"7"},
                 {"ver_cst", "8", u"8"},
                 {"Ver_Cs", "9", u"8"},
                 {"", "10", u"8"},
                 // The text is in the ANSI code page (Windows-1252 here): 0x80 is the euro sign.
                 {"Ver_Cst", "8.1\x80", u"8.1\u20AC"}};
    for (const Case& c : cases) {
        ConstraintFileHeader header{};
        std::strcpy(header.tag, c.tag);
        std::strcpy(header.version, c.version);
        Mdl_ApplyConstraintVersion(&header);
        EXPECT_EQ(std::u16string(Texts().constraint), c.expected) << c.tag;
    }
}

TEST_F(XpdVersionTest, VersionReadersStopAtTheirLimits)
{
    xpd_test::Bytes bytes;
    bytes.Text(16, std::string(300, 'k'));
    bytes.Wide(400, std::u16string(40, u'v'));
    XpdFile* file = Open(WriteFile("v.xpd", bytes.data));
    char key[kVersionKeyChars + 40];
    std::memset(key, 'x', sizeof(key));
    Xpd_ReadVersionString(file, 16, key, sizeof(key));
    EXPECT_EQ(std::strlen(key), 259u);
    WCHAR text[kVersionTextChars];
    Xpd_ReadVersionWString(file, 400, text, kVersionTextChars);
    EXPECT_EQ(std::u16string(text).size(), 31u);
    Xpd_Close(file);
}

}  // namespace
