// The edit-field rules: loaded from the description data (the shipped data and small fixtures),
// the typing filter, the range label, the checks when the user leaves a field, the unit
// conversion and the test of imported values.
#include <climits>
#include <cstring>
#include <string>

#include "model/model_record.h"
#include "proc_fixture.h"
#include "ui/ui_edit_rules.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

using proc_test::DriverFolder;
using proc_test::ProcTest;

// Rules on some of the table's fields, and the texts their messages use.
constexpr char kRuleSource[] = R"(layout description
entry "MessageStr" text {
  item "MSG0007" "Warning"
  item "MSG0016" "Enter a value from %s to %s."
  item "MSG0017" "Enter a value from %s to %s mm."
  item "MSG0018" "Enter a value from %s to %s inches."
  item "MSG0019" "Enter %d to %d characters."
  item "MSG0023" 'Bad width.\n'
  item "MSG0033" 'Bad name.\n'
}
entry "Paper_Name" editrule { unit 101 length 2 8 check 111 lengthcheck 113 7 33 19 }
entry "BoxFileName" editrule { unit 102 length 0 8 check 111 }
entry "SecurePrintId" editrule { unit 101 length 0 8 digits 106 "" check 111 }
entry "BoxNum" editrule { min 0 max 500 unit 103 letters 106 "a" check 112 rangemessage 7 23 16 16 }
entry "UserPaper_Width" editrule { min 1000 max 2970 unit 103 letters 106 "" check 112 rangemessage 7 23 17 18 }
entry "BindShift_Front" editrule { min 554 max 555 unit 103 check 112 rangemessage 7 23 17 18 }
entry "CPE_CP_Density" editrule { max 100 unit 103 check 112 rangemessage 7 23 16 16 }
entry "Copies" editrule { min 1 max 9999 default 1 unit 101 length 1 5 symbols 106 "" }
entry "DepartmentName" editrule { unit 101 length 1 12 symbols 106 "-" check 111 }
entry "WM_String" editrule { unit 103 wide 107 "\x82\xa0" check 111 }
entry "Prof_FileName" editrule { unit 104 length 0 8 check 111 }
)";

class EditRuleTest : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        DriverFolder folder;
        folder.dataSource = kRuleSource;
        Install(folder);
        dialog_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        platform::TakeMessageBoxes();
    }
    void TearDown() override
    {
        DestroyWindow(dialog_);
        platform::SetAnsiCodePage(1252);
        ProcTest::TearDown();
    }
    HWND Control(const char16_t* className, int id)
    {
        return CreateWindowExW(0, className, u"", WS_CHILD, 0, 0, 80, 20, dialog_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Types `text` into a new edit `id` with the caret at its end.
    HWND Typed(int id, const char16_t* text)
    {
        HWND edit = GetDlgItem(dialog_, id);
        if (!edit) edit = Control(u"EDIT", id);
        SetWindowTextW(edit, text);
        const size_t length = std::char_traits<char16_t>::length(text);
        SendMessageW(edit, EM_SETSEL, length, static_cast<LPARAM>(length));
        return edit;
    }
    std::u16string TextOf(int id)
    {
        WCHAR text[300] = {};
        GetDlgItemTextW(dialog_, id, text, 300);
        return text;
    }
    DWORD Caret(int id)
    {
        DWORD start = 0, end = 0;
        SendDlgItemMessageW(dialog_, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return end;
    }
    HWND dialog_ = nullptr;
};

TEST(EditUnits, ConversionsRoundBoundsInwardAndOtherValuesToTheNearest)
{
    const struct {
        int from, to, rounding, value, expected;
    } cases[] = {
        {2, 3, 2, 2970, 1169}, {2, 3, 1, 1000, 394}, {2, 1, 1, 555, 56},
        {2, 1, 2, 554, 55},  // tenths to mm: nearest
        {1, 2, 0, 5, 50},      {3, 4, 0, 12, 120},   {4, 3, 0, 15, 2},
        {4, 3, 0, -15, -2},    {4, 3, 1, -15, -1},   {4, 3, 2, -15, -2},
        {4, 3, 1, 15, 2},      {4, 3, 2, 15, 1},     {3, 1, 0, 100, 25},
        {1, 4, 2, 10, 393},    {4, 1, 1, 1000, 26},  {2, 2, 1, 7, 7},
        {5, 2, 0, 7, 7},       {0, 3, 0, 7, 7},      {2, 3, 1, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        int value = c.value;
        Ui_ConvertLengthUnit(c.from, c.to, c.rounding, &value);
        EXPECT_EQ(value, c.expected) << c.from << " -> " << c.to << " rounding " << c.rounding << " of " << c.value;
    }
}

TEST_F(ProcTest, ShippedDataGivesEveryFieldItsRuleAndKeepsTheRangesOfTheSharedEntries)
{
    Install({});
    int rows = 0;
    for (const EditRuleRow* row = Ui_EditRuleRows(); row->name[0]; ++row, ++rows) {
        ASSERT_NE(row->rule, nullptr) << row->name;
        const EditRule& rule = *row->rule;
        EXPECT_TRUE(rule.lengthUnit >= kLengthInChars && rule.lengthUnit <= kLengthInUtf8Bytes) << row->name;
        EXPECT_TRUE(rule.checkMode == kCheckFilter || rule.checkMode == kCheckNumeric) << row->name;
        if (rule.checkMode == kCheckNumeric) {
            EXPECT_NE(rule.rangeText, 0) << row->name;
        }
        if (rule.lengthCheckMode == kCheckLength) {
            EXPECT_NE(rule.lengthFormat, 0) << row->name;
        }
    }
    EXPECT_EQ(rows, kEditRuleRows);
    const EditRule* copies = Ui_FindEditRule(1011);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->minValue, 1);
    EXPECT_EQ(copies->maxValue, 9999);
    EXPECT_EQ(copies->maxLength, 4);
    EXPECT_EQ(copies->blocks[0].kind, kBlockAllow);
    EXPECT_EQ(copies->blocks[0].count, 0u);
    // The same entries are the model's ranges.
    ASSERT_NE(g_modelRecord, nullptr);
    EXPECT_EQ(g_modelRecord->CopiesMax, 9999);
    EXPECT_EQ(g_modelRecord->CopiesMin, 1);
    const EditRule* name = Ui_FindEditRule(1553);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->blocks[2].kind, kBlockDeny);
    EXPECT_EQ(name->blocks[2].count, 9u);
    EXPECT_EQ(name->blocks[2].items[0] | (name->blocks[2].items[1] << 8), u'\\');

    Detach();
    for (const EditRuleRow* row = Ui_EditRuleRows(); row->name[0]; ++row) EXPECT_EQ(row->rule, nullptr) << row->name;
}

TEST_F(EditRuleTest, TypingFilterRemovesRefusedCharactersAndCutsToTheLength)
{
    // A ninth character is cut off and the caret stays at the end.
    Typed(1553, u"ABCDEFGHI");
    EXPECT_TRUE(Ui_CheckEditOnChange(dialog_, nullptr, 1553, nullptr, nullptr, nullptr, 64));
    EXPECT_EQ(TextOf(1553), u"ABCDEFGH");
    EXPECT_EQ(Caret(1553), 8u);
    // The caller's maximum is lower than the rule's.
    Typed(1553, u"ABCDEF");
    Ui_CheckEditOnChange(dialog_, nullptr, 1553, nullptr, nullptr, nullptr, 4);
    EXPECT_EQ(TextOf(1553), u"ABCD");

    // An allow list of no digits removes every digit; the caret moves back by what was removed.
    Typed(1424, u"a1b22");
    Ui_CheckEditOnChange(dialog_, nullptr, 1424, nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(TextOf(1424), u"ab");
    EXPECT_EQ(Caret(1424), 2u);

    // A field outside the typing mode, or without a rule, is left alone.
    Typed(1011, u"1x2");
    Ui_CheckEditOnChange(dialog_, nullptr, 1011, nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(TextOf(1011), u"1x2");
    Typed(1, u"anything at all");
    Ui_CheckEditOnChange(dialog_, nullptr, 1, nullptr, nullptr, nullptr, 3);
    EXPECT_EQ(TextOf(1), u"anything at all");

    // Bytes of the code page: seven letters and a double-byte character would make 9 of 8.
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    Typed(1421, u"ABCDEFG\u3042");
    Ui_CheckEditOnChange(dialog_, nullptr, 1421, nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(TextOf(1421), u"ABCDEFG");
    Typed(1421, u"ABCDEF\u3042");
    Ui_CheckEditOnChange(dialog_, nullptr, 1421, nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(TextOf(1421), u"ABCDEF\u3042");
    // A deny list of double-byte codes: "\u3042" is 0x82 0xA0 in code page 932.
    Typed(1678, u"A\u3042\u3044B");
    Ui_CheckEditOnChange(dialog_, nullptr, 1678, nullptr, nullptr, nullptr, 64);
    EXPECT_EQ(TextOf(1678), u"A\u3044B");

    // Bytes of UTF-8, whatever the code page: an accented letter counts two, a character of other
    // scripts three, one beyond the 16-bit range four and is never cut in half.
    for (const auto& [typed, kept] :
         {std::pair{u"ab\u00e9\u540d\U0001F600", u"ab\u00e9\u540d"},
          std::pair{u"\u540d\u00e9\u00e9a", u"\u540d\u00e9\u00e9a"}, std::pair{u"abcd\U0001F600", u"abcd\U0001F600"},
          std::pair{u"abcde\U0001F600", u"abcde"}}) {
        Typed(1543, typed);
        Ui_CheckEditOnChange(dialog_, nullptr, 1543, nullptr, nullptr, nullptr, 64);
        EXPECT_EQ(TextOf(1543), kept);
    }
}

TEST_F(EditRuleTest, RangeLabelsShowTheBoundsRoundedInward)
{
    Control(u"EDIT", 1555);
    HWND spin = Control(UPDOWN_CLASSW, 1556);
    Control(u"STATIC", 1557);
    Ui_ShowEditRange(dialog_, nullptr, 1555, 1556, 1557, 2, 3);
    EXPECT_EQ(TextOf(1557), u"inch [3.94...11.69]");
    int low = 0, high = 0;
    SendMessageW(spin, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 394);
    EXPECT_EQ(high, 1169);
    EXPECT_EQ(SendDlgItemMessageW(dialog_, 1555, EM_GETLIMITTEXT, 0, 0), 5);

    Ui_ShowEditRange(dialog_, nullptr, 1555, 1556, 1557, 2, 1);
    EXPECT_EQ(TextOf(1557), u"mm [100...297]");
    Ui_ShowEditRange(dialog_, nullptr, 1555, 1556, 1557, 2, 2);
    EXPECT_EQ(TextOf(1557), u"mm [100.0...297.0]");

    Control(u"EDIT", 1553);
    Ui_LimitEditText(dialog_, nullptr, 1553, 64);
    EXPECT_EQ(SendDlgItemMessageW(dialog_, 1553, EM_GETLIMITTEXT, 0, 0), 8);
    Control(u"EDIT", 2);
    Ui_LimitEditText(dialog_, nullptr, 2, 64);  // no rule: the caller's default
    EXPECT_EQ(SendDlgItemMessageW(dialog_, 2, EM_GETLIMITTEXT, 0, 0), 64);
}

TEST_F(EditRuleTest, LeavingAFieldShowsTheRangeOrLengthMessageOrClampsTheValue)
{
    const struct {
        int id;
        const char16_t* text;
        int numeric, ruleUnit, displayUnit;
        BOOL result;
        const char16_t* message;  // nullptr: no message
        const char16_t* after;
    } cases[] = {
        // Width in hundredths of an inch: 12.00 is above 11.69.
        {1555, u"12", 1556, 2, 3, FALSE, u"Bad width. \nEnter a value from 3.94 to 11.69 inches.", u"12"},
        {1555, u"11.5", 1556, 2, 3, TRUE, nullptr, u"11.5"},
        {1555, u"2x", 1556, 2, 3, FALSE, u"Bad width. \nEnter a value from 3.94 to 11.69 inches.",
         u"2x"},  // refused letter
        // Whole millimetres name the exact bound when rounding moved it outside.
        {1362, u"99", 1, 2, 1, FALSE, u"Bad width. \nEnter a value from 55(55.4) to 56(55.5) mm.", u"99"},
        // An integer field whose text is not all digits is taken as it is.
        {1419, u"12a", 0, 0, 0, TRUE, nullptr, u"12a"},
        {1419, u"501", 0, 0, 0, FALSE, u"Bad width. \nEnter a value from 0 to 500.", u"501"},
        // No minimum: a blank in its place, and any low value passes.
        {2095, u"-40", 1, 0, 0, TRUE, nullptr, u"-40"},
        {2095, u"101", 1, 0, 0, FALSE, u"Bad width. \nEnter a value from   to 100.", u"101"},
        // Clamped without a message.
        {1011, u"12000", 0, 0, 0, TRUE, nullptr, u"9999"},
        {1011, u"0", 0, 0, 0, TRUE, nullptr, u"1"},
        {1011, u"1,5", 0, 0, 0, TRUE, nullptr, u"1,5"},  // the filter would change it: unchanged
        // Length: two to eight characters.
        {1553, u"A", 0, 0, 0, FALSE, u"Bad name. \nEnter 2 to 8 characters.", u"A"},
        {1553, u"AB", 0, 0, 0, TRUE, nullptr, u"AB"},
        {3, u"anything", 0, 0, 0, TRUE, nullptr, u"anything"},  // no rule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.id << " text "
                                        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        Typed(c.id, c.text);
        EXPECT_EQ(Ui_CheckEditOnLeave(dialog_, nullptr, c.id, c.numeric, c.ruleUnit, c.displayUnit, 64), c.result);
        const auto boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].caption, u"Warning");
            EXPECT_EQ(boxes[0].type, MB_ICONWARNING);
        }
        EXPECT_EQ(TextOf(c.id), c.after);
    }
}

TEST_F(EditRuleTest, ImportedValuesFindTheRuleOfTheirWholeFieldName)
{
    const struct {
        const char* field;
        const char16_t* value;
        int maxLength;
        BOOL accepted;
    } cases[] = {
        {"DepartmentName", u"Sales-1", 80, TRUE},
        {"departmentname", u"Sales_1", 80, FALSE},        // refused character, name in other case
        {"DepartmentName", u"ABCDEFGHIJKLM", 80, FALSE},  // 13 of 12
        {"DepartmentName", u"ABCDEF", 5, FALSE},          // the caller's maximum is lower
        {"DepartmentName", u"", 80, FALSE},               // below the minimum length
        {"Department", u"Sales_1", 80, TRUE},             // a prefix is another field: no rule
        {"DepartmentNameOfUser", u"Sales_1", 80, TRUE},
        {"BoxFileName", u"ABCDEFGH", 80, TRUE},
        {"BoxNum", u"12a", 80, TRUE},  // no length limit, allowed letter
        {"BoxNum", u"12b", 80, FALSE},
        {"NoSuchField", u"x", 1, TRUE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ui_CheckImportedValue(c.field, c.value, c.maxLength), c.accepted)
            << c.field << " " << std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value));
    }
}

}  // namespace
