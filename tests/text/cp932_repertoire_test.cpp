// The Shift_JIS repertoire test against Python's cp932 codec, unit by unit.
#include "cp932_repertoire.h"
#include "font_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

TEST(Cp932RepertoireTest, EqualsThePythonCodec)
{
    std::istringstream lines(text_test::RunPythonScript("cp932_repertoire.py", ""));
    std::vector<bool> expected(0x10000, false);
    std::string unit;
    size_t count = 0;
    while (lines >> unit) {
        expected[std::stoul(unit, nullptr, 16)] = true;
        ++count;
    }
    EXPECT_EQ(count, 7484u);
    int mismatches = 0;
    for (uint32_t character = 0; character <= 0xFFFF; ++character) {
        if (bool(Xl_IsCp932Char(WCHAR(character))) != expected[character] && ++mismatches <= 10)
            ADD_FAILURE() << std::hex << "U+" << character << " expected " << expected[character];
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Cp932RepertoireTest, NamedCharacters)
{
    struct Case {
        char16_t character;
        BOOL inRepertoire;
    };
    const Case cases[] = {
        {u'\u3042', TRUE},                      // HIRAGANA A
        {u'\uFF76', TRUE},                      // HALFWIDTH KATAKANA KA
        {u'A', TRUE},       {u'\u2170', TRUE},  // SMALL ROMAN NUMERAL ONE: an IBM extension
        {u'\u2016', FALSE},                     // reached only by best fit
        {u'\u00A2', FALSE},                     // likewise
        {u'\uE000', FALSE},                     // user-defined
        {u'\u0085', FALSE}, {u'\u0080', FALSE}, {u'\u001F', FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(Xl_IsCp932Char(c.character), c.inRepertoire) << std::hex << int(c.character);
}

}  // namespace
