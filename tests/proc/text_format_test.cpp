// The formatter of description-data texts: declared placeholders are filled, anything else in the
// text prints as it stands, and the result always fits its buffer.
#include <gtest/gtest.h>

#include <string>

#include "text_format.h"

namespace {

using Arg = TextFormatArg;

std::u16string Format(const char16_t* format, std::initializer_list<TextFormatArg> args, size_t capacity = 64)
{
    WCHAR out[64];
    const size_t length = Txt_Format(out, capacity, format, args);
    EXPECT_EQ(length, std::char_traits<char16_t>::length(out));
    return out;
}

TEST(TextFormat, DeclaredPlaceholdersAreFilledAndForeignOnesPrintAsText)
{
    const struct {
        const char16_t* format;
        std::initializer_list<TextFormatArg> args;
        const char16_t* expected;
    } cases[] = {
        {u"%d/%s", {Arg::Number(5), Arg::Text(u"n")}, u"5/n"},
        {u"+%d", {Arg::Number(-3)}, u"+-3"},
        {u"%+d mm", {Arg::Number(3)}, u"+3 mm"},
        {u"%03d|%-4d|%4d", {Arg::Number(7), Arg::Number(8), Arg::Number(-9)}, u"007|8   |  -9"},
        {u"%x %u", {Arg::Number(255), Arg::Number(-1)}, u"ff 4294967295"},
        {u"%.2s|%5s", {Arg::Text(u"abc"), Arg::Text(u"ab")}, u"ab|   ab"},
        {u"100%%", {}, u"100%"},
        {u"%s", {Arg::Number(1)}, u"%s"},             // kind differs: printed, not read
        {u"%s %d", {Arg::Number(4)}, u"%s 4"},        // ... and the number goes to the next one
        {u"%d %d %d", {Arg::Number(1)}, u"1 %d %d"},  // more conversions than arguments
        {u"%n%p%ls%lld", {Arg::Number(1), Arg::Text(u"x")}, u"%n%p%ls%lld"},
        {u"%s", {Arg::Text(nullptr)}, u""},
        {u"end %", {Arg::Number(1)}, u"end %"},
        {nullptr, {Arg::Number(1)}, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected)
            << (c.format ? std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)) : "null");
}

TEST(TextFormat, ResultIsCutToItsBufferAndTerminated)
{
    EXPECT_EQ(Format(u"%d-%s", {Arg::Number(12345), Arg::Text(u"abcdef")}, 8), u"12345-a");
    EXPECT_EQ(Format(u"%99999d", {Arg::Number(1)}, 6), u"     ");
    WCHAR untouched[2] = {u'q', 0};
    EXPECT_EQ(Txt_Format(untouched, 0, u"abc", {}), 0u);
    EXPECT_EQ(untouched[0], u'q');
}

}  // namespace
