// The downloaded-font list and the download of strings, written into memory and read back: font
// names, characters sent once, slot reuse after 200 fonts, the font-memory budget, and the test
// that sends fonts with glyphs too long for a class 1 character as bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "font_download.h"
#include "font_fixture.h"
#include "memory_sink.h"
#include "pclxl_reader.h"

namespace {

constexpr char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        image_ = text_test::ReadFontFile(kSans);
        font_ = TrueTypeFont::Open(image_, 0);
        ASSERT_TRUE(font_.has_value());
        Xl_InitWriter(xl_, &sink_, &host_, 600, 600);
        ASSERT_TRUE(Xl_CreateDownloadedFontList(list_));
    }
    void TearDown() override
    {
        Xl_FreeDownloadedFontList(list_);
        Xl_FreeWriter(xl_);
    }

    // Downloads a string of characters in the font under `key`; the codes the Text operator gets.
    std::vector<WORD> Download(DWORD key, const std::u16string& text, DWORD budget = 0)
    {
        std::vector<WORD> characters(text.begin(), text.end());
        std::vector<GLYPHPOS> glyphs(text.size());
        for (size_t i = 0; i < text.size(); ++i) glyphs[i].hg = font_->GlyphIdForCharacter(text[i]);
        const StringDownload download{nullptr, {key, 0, false, false, "DejaVu Sans"}, &*font_, 0x1F, budget, 600, 600};
        std::vector<WORD> codes;
        char name[kDownloadedNameLength];
        Xl_DownloadString(xl_, list_, download, characters.data(), glyphs.data(), ULONG(text.size()), codes, name);
        return codes;
    }

    std::vector<pclxl::Operation> Operations()
    {
        const pclxl::Stream stream = pclxl::DecodeFragment(sink_.data);
        EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors.front());
        return stream.operations;
    }

    static std::vector<std::string> Named(const std::vector<pclxl::Operation>& ops, const std::string& op)
    {
        std::vector<std::string> names;
        for (const pclxl::Operation& o : ops)
            if (o.Name() == op) names.push_back(o.Find("FontName")->value.Text());
        return names;
    }

    std::vector<uint8_t> image_;
    std::optional<TrueTypeFont> font_;
    pclxl::MemorySink sink_;
    XlRenderHost host_;
    XlWriter xl_{};
    DownloadedFontList list_{};
};

TEST(FontNameTest, NamesCarryKeyStyleFormAndAtMost63Characters)
{
    const std::string longFamily(60, 'F');
    struct Case {
        DownloadFontIdentity font;
        std::string expected;
    };
    const Case cases[] = {
        {{1234, 0, false, false, "Sans"}, "BP0000123400Sans"},
        {{1234, 1, false, false, "Sans"}, "BP0000123410Sans"},
        {{1234, 4, true, false, "Sans"}, "BP0000123441Sans"},
        {{1234, 0, false, true, "Sans"}, "BP0000123402Sans"},
        {{1234, 0, false, false, longFamily.c_str()}, "BP0000123400" + std::string(51, 'F')},
    };
    for (const Case& c : cases) {
        char name[kDownloadedNameLength];
        Xl_MakeDownloadFontName(c.font, name);
        EXPECT_EQ(std::string(name), c.expected);
    }
}

TEST_F(FontDownloadTest, EachCharacterIsSentOncePerFont)
{
    EXPECT_EQ(Download(7, u"abba"), (std::vector<WORD>{'a', 'b', 'b', 'a'}));
    Download(7, u"abc");
    const std::vector<pclxl::Operation> ops = Operations();
    std::vector<int> codes;
    for (const pclxl::Operation& op : ops)
        if (op.Name() == "ReadChar") codes.push_back(int(op.Number("CharCode")));
    // The default character (0xFFFF) with the header, then a, b, and c with the second string.
    EXPECT_EQ(codes, (std::vector<int>{0xFFFF, 'a', 'b', 'c'}));
    EXPECT_EQ(Named(ops, "BeginFontHeader").size(), 1u);
    // Every BeginChar is closed by an EndChar.
    const auto count = [&](const char* name) {
        return std::count_if(ops.begin(), ops.end(), [&](const pclxl::Operation& op) { return op.Name() == name; });
    };
    EXPECT_EQ(count("BeginChar"), count("EndChar"));
}

// One realization used with character codes and then with glyph indexes (the same key and family)
// needs two fonts, as their codes mean different glyphs; a printer refuses a font name defined a
// second time, so the two are sent under two names, each defined once.
TEST_F(FontDownloadTest, CharacterAndGlyphIndexFormsOfOneRealizationGetNamesOfTheirOwn)
{
    Download(7, u"ab");
    const std::u16string text = u"ab";
    std::vector<WORD> indexes;
    for (char16_t c : text) indexes.push_back(WORD(font_->GlyphIdForCharacter(c)));
    std::vector<GLYPHPOS> glyphs(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) glyphs[i].hg = indexes[i];
    const StringDownload download{nullptr, {7, 0, true, false, "DejaVu Sans"}, &*font_, 0x1F, 0, 600, 600};
    std::vector<WORD> codes;
    char name[kDownloadedNameLength];
    Xl_DownloadString(xl_, list_, download, indexes.data(), glyphs.data(), ULONG(indexes.size()), codes, name);
    const std::vector<std::string> headers = Named(Operations(), "BeginFontHeader");
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_NE(headers[0], headers[1]);
    EXPECT_EQ(std::string(name), headers[1]);
}

TEST_F(FontDownloadTest, The201stFontTakesTheSlotOfTheFirst)
{
    for (DWORD key = 1; key <= 201; ++key) Download(key, u"x");
    const std::vector<pclxl::Operation> ops = Operations();
    const std::vector<std::string> headers = Named(ops, "BeginFontHeader");
    ASSERT_EQ(headers.size(), 201u);
    EXPECT_EQ(list_.count, 200);
    // RemoveFont of the first font comes right before the 201st header.
    std::vector<std::string> order;
    for (const pclxl::Operation& op : ops)
        if (op.Name() == "RemoveFont" || op.Name() == "BeginFontHeader")
            order.push_back(op.Name() + " " + op.Find("FontName")->value.Text());
    ASSERT_GE(order.size(), 202u);
    EXPECT_EQ(order[200], "RemoveFont " + headers[0]);
    EXPECT_EQ(order[201], "BeginFontHeader " + headers[200]);
    EXPECT_EQ(std::string(list_.fonts[0].name), headers[200]);
}

TEST_F(FontDownloadTest, AFontThatWouldPassTheBudgetClearsTheFontsFirst)
{
    Download(1, u"abc", 1000000);
    const size_t before = sink_.data.size();
    // The estimate of a new font alone reaches this budget.
    Download(2, u"abc", xl_.font.dwFontBytes + 40);
    const std::vector<pclxl::Operation> ops =
        pclxl::DecodeFragment(std::vector<uint8_t>(sink_.data.begin() + before, sink_.data.end())).operations;
    std::vector<std::string> order;
    for (const pclxl::Operation& op : ops)
        if (op.Name() == "RemoveFont" || op.Name() == "BeginFontHeader") order.push_back(op.Name());
    EXPECT_EQ(order, (std::vector<std::string>{"RemoveFont", "BeginFontHeader"}));
    EXPECT_EQ(list_.count, 1);
}

// A glyph longer than the 16-bit size field of a class 1 character allows: the font is made to
// hold one by letting 'loca' give glyph g the data of the glyphs after it.
TEST_F(FontDownloadTest, GlyphsTooLongForAClass1CharacterAreNotSentAsOutlines)
{
    ASSERT_TRUE(text_test::MakeGlyphLongerThan64K(image_, font_->GlyphIdForCharacter(u'A')));
    const auto large = TrueTypeFont::Open(image_, 0);
    ASSERT_TRUE(large.has_value());
    const WORD codes[] = {'B', 'A'};
    GLYPHPOS glyphs[2] = {};
    EXPECT_FALSE(Xl_TrueTypeGlyphsFit(*large, codes, glyphs, 2, false));
    EXPECT_TRUE(Xl_TrueTypeGlyphsFit(*large, codes, glyphs, 1, false));
}

}  // namespace
