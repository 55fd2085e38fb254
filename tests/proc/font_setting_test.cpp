// The Font Setting dialog (template 121) opened from the Quality page's button: the families it
// lists, the pairs OK writes (and those it drops), the limit of 27 pairs, Default, Cancel and a
// sheet the user may not change; and the 32-byte name fields, cut on a character boundary.
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "docpages/page_quality.h"
#include "detail/quality_font_setting.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// Dialog control ids. The tests drive the dialog only through messages to these ids, and where a
// control is changed by message they send its notification by hand.
constexpr int kDownload = 1491, kSubstitute = 1492, kFamilies = 1496, kTrueTypeName = 1499, kPrinterFont = 1283,
              kDefault = 1032;

// Returns an empty string if the list writes nothing, because the buffer starts zeroed. LB_GETTEXT
// takes no buffer size, so a row's text must fit in 127 characters and the terminator.
std::u16string ListRow(HWND dialog, int row)
{
    WCHAR text[128] = {};
    SendDlgItemMessageW(dialog, kFamilies, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    return text;
}

// Copies the rows in list order, so an index into the result is also a row number. A failed count
// (LB_ERR, -1) gives an empty vector, since the loop never starts.
std::vector<std::u16string> ListRows(HWND dialog)
{
    std::vector<std::u16string> rows;
    const LRESULT count = SendDlgItemMessageW(dialog, kFamilies, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) rows.push_back(ListRow(dialog, i));
    return rows;
}

// Matches the whole name exactly, case included, and returns the first such row or -1. Passing -1
// on to SelectRow would clear the selection instead of picking a row, so the name must be listed.
int RowOf(HWND dialog, const std::u16string& name)
{
    const auto rows = ListRows(dialog);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == name) return static_cast<int>(i);
    return -1;
}

// The index may come straight from CB_GETCURSEL. With nothing selected that is CB_ERR, and if no
// text is copied the zeroed buffer gives an empty string, which then fails the comparison with the
// expected name.
std::u16string ComboText(HWND dialog, int id, int index)
{
    WCHAR text[128] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Bounded by the field's size, so a field without a terminator reads as 32 characters and not into
// the bytes after it.
std::string Field(const CHAR (&field)[32]) { return std::string(field, strnlen(field, 32)); }

// Clears first and copies at most 31 bytes, so the last byte stays zero and no old text remains
// behind a shorter name. The cut is by bytes, which suits the ASCII names used here.
void SetField(CHAR (&field)[32], const char* text)
{
    std::memset(field, 0, 32);
    std::strncpy(field, text, 31);
}

class FontSettingTest : public page_test::PageTest {
protected:
    // The base set-up and Install come first: copy_file creates no folders, so the driver's folder
    // must already exist in the sandbox.
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        // The font library beside QELMAR_U, where the dialog looks for it.
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_F.DLL",
                                   std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_F.DLL",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The modal script and the extra families are set through the platform and not held by the
    // fixture, so they are cleared here to keep them from reaching the next test.
    void TearDown() override
    {
        platform::SetModalScript({});
        platform::SetExtraFontFamilies({});
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // Opens the Quality page, presses its Font Setting button, runs act inside the dialog and
    // closes it with the finish command. Returns finish once the script has run, 0 if no dialog
    // came up and -1 if the page did not open. Comparing the result with IDOK or IDCANCEL
    // therefore proves that act was reached, not what the dialog itself returned.
    INT_PTR Run(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(205, Prc_DocQualityMonoProc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            // Set before act runs, so that if the script is called again, even from a message act
            // sends, it declines and act runs once.
            acted = true;
            // A failed ASSERT inside act returns from act alone; the finish command below is still
            // sent, so the dialog is still told to close.
            act(dialog);
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, quality::kFontSetting, BN_CLICKED);
        // The script refers to this function's locals and to act, so it must not outlive the call.
        platform::SetModalScript({});
        Close();
        return result;
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification is sent by hand; without it the
    // dialog would not learn that another row is current.
    void SelectRow(HWND dialog, int row)
    {
        SendDlgItemMessageW(dialog, kFamilies, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFamilies, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFamilies)));
    }
    // Sets the printer font for the row selected last, so SelectRow must come first. Item 0 is
    // "<Do not use>" and clears the row's pair. CB_SETCURSEL does not notify either, hence the
    // explicit CBN_SELENDOK.
    void ChoosePrinterFont(HWND dialog, int item)
    {
        SendDlgItemMessageW(dialog, kPrinterFont, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kPrinterFont, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kPrinterFont)));
    }
    // A deque, because NewSheet hands out references and adding at the end of a deque leaves
    // earlier ones valid, which a growing vector would not.
    std::deque<Sheet> sheets_;
};

// ---- Name fields ----

TEST(FontNameFieldTest, NamesAreCutToWholeCharactersWithinThirtyOneBytesAndTerminated)
{
    const struct {
        UINT codePage;
        const char16_t* name;
        const char* bytes;  // hex of the field's text, as the code page encodes the kept characters
    } cases[] = {
        {1252, u"abc", "616263"},
        {1252, u"DejaVu Sans Mono Bold Oblique", "44656a6156752053616e73204d6f6e6f20426f6c64204f626c69717565"},
        // 32 and 37 bytes long: the first 31 bytes are kept.
        {1252, u"Noto Sans Inscriptional Parthian", "4e6f746f2053616e7320496e736372697074696f6e616c2050617274686961"},
        {1252, u"Noto Sans Canadian Aboriginal Regular",
         "4e6f746f2053616e732043616e616469616e2041626f726967696e616c2052"},
        // Two-byte characters: the one that would end at byte 32 goes whole, leaving 30 bytes.
        {932, u"A源ノ角ゴシック Code JP 見出し用 太字", "418cb9836d8a70835383568362834e20436f6465204a50208ca98f6f82b5"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::SetAnsiCodePage(c.codePage));
        CHAR field[32];
        // Filled with a non-zero byte so that a missing terminator or an uncleared tail shows up
        // in the checks below.
        std::memset(field, 0x55, sizeof field);
        Dlg_WriteFontNameField(c.name, field);
        std::string hex;
        const size_t length = strnlen(field, 32);
        ASSERT_LT(length, 32u) << "terminated";
        for (size_t i = 0; i < length; ++i) {
            char pair[3];
            // The cast stops sign extension: where char is signed, byte 0x8c would format as
            // ffffff8c and be cut to "ff" by the three-byte buffer.
            std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(field[i]));
            hex += pair;
        }
        EXPECT_EQ(hex, c.bytes) << wstr::ToUtf8(c.name);
        for (size_t i = length; i < 32; ++i) EXPECT_EQ(field[i], 0) << "cleared after the text, byte " << i;
    }
    // The last case left code page 932 active, so 1252 is set again.
    ASSERT_TRUE(platform::SetAnsiCodePage(1252));
    CHAR abc[32];
    Dlg_WriteFontNameField(u"abc", abc);
    // The sum adds up the byte values of the name: 97 + 98 + 99 = 294 for "abc".
    EXPECT_EQ(Dlg_FontNameFieldSum(abc), 97u + 98u + 99u);
}

TEST(FontNameFieldTest, AStoredPairCountIsCappedAtTwentySeven)
{
    // 27 and 28 sit on either side of the limit. 0xFFFF would be -1 if the count were taken as a
    // signed 16-bit value, and would then slip under a plain upper limit.
    const struct {
        WORD stored;
        int used;
    } cases[] = {{0, 0}, {5, 5}, {27, 27}, {28, 27}, {0xFFFF, 27}};
    for (const auto& c : cases) {
        OEMDEV settings{};
        settings.SubFontEntryNum = c.stored;
        EXPECT_EQ(Dlg_FontPairCount(settings), c.used) << c.stored;
    }
}

// ---- The dialog ----

// TrueType families only, each once; never a vertical ("@"), "&" or "$" family.
TEST_F(FontSettingTest, TheListHoldsEachTrueTypeFamilyOnceAndNoVerticalOrSpecialOne)
{
    // Set before the dialog opens, so the families are there when it fills its list. The repeated
    // name tests that duplicates are merged.
    platform::SetExtraFontFamilies(
        {u"@Vertical Face", u"&Amp Face", u"$Dollar Face", u"Plain Extra Face", u"Plain Extra Face"});
    Run(
        NewSheet(),
        [&](HWND d) {
            const auto rows = ListRows(d);
            EXPECT_NE(RowOf(d, u"Plain Extra Face"), -1);
            EXPECT_NE(RowOf(d, u"Arial"), -1);
            int extra = 0;
            for (const auto& row : rows) {
                ASSERT_FALSE(row.empty());
                EXPECT_NE(row[0], u'@') << wstr::ToUtf8(row);
                EXPECT_NE(row[0], u'&') << wstr::ToUtf8(row);
                EXPECT_NE(row[0], u'$') << wstr::ToUtf8(row);
                if (row == u"Plain Extra Face") ++extra;
            }
            EXPECT_EQ(extra, 1);
            // Row 0 is shown in the edit group; "not used" heads the printer fonts.
            WCHAR shown[64] = {};
            GetDlgItemTextW(d, kTrueTypeName, shown, 64);
            EXPECT_EQ(std::u16string(shown), rows[0]);
            EXPECT_EQ(ComboText(d, kPrinterFont, 0), u"<Do not use>");
            EXPECT_GT(SendDlgItemMessageW(d, kPrinterFont, CB_GETCOUNT, 0, 0), 1) << "the font library's fonts";
        },
        IDCANCEL);
}

// OK writes the pairs of the listed families whose printer font is still offered; a pair whose
// family is gone, or whose printer font the library no longer lists, is dropped.
TEST_F(FontSettingTest, OkWritesTheListedPairsAndDropsTheOthers)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    const OEMDEV defaults = s;
    // The defaults pair Arial with the printer's "Arial"; its font number is the second reading.
    ASSERT_EQ(Field(defaults.SubTTFontName[0]), "Arial");
    ASSERT_EQ(Field(defaults.SubPrnFontName[0]), "Arial");
    // Kept for the check after OK. It must not be 0, because the test zeroes the stored number and
    // could not otherwise tell a refilled number from an untouched one.
    const BYTE arialNumber = defaults.bySubPrnFontIndex[0];
    ASSERT_NE(arialNumber, 0);
    std::memset(s.SubTTFontName, 0, sizeof s.SubTTFontName);
    std::memset(s.SubPrnFontName, 0, sizeof s.SubPrnFontName);
    // Three pairs, one per outcome: a family not in the list, a listed family with an unknown
    // printer font, and a valid pair whose number and name sum are zeroed so that OK has to supply
    // them.
    SetField(s.SubTTFontName[0], "Family That Is Gone");
    SetField(s.SubPrnFontName[0], "Arial");
    SetField(s.SubTTFontName[1], "Times New Roman");
    SetField(s.SubPrnFontName[1], "No Such Printer Font");
    SetField(s.SubTTFontName[2], "Arial");
    SetField(s.SubPrnFontName[2], "Arial");
    s.bySubPrnFontIndex[2] = 0;
    s.SubTTFontNameNumber[2] = 0;
    s.SubFontEntryNum = 3;
    EXPECT_EQ(Run(
                  sheet,
                  [&](HWND d) {
                      SelectRow(d, RowOf(d, u"Times New Roman"));
                      EXPECT_EQ(SendDlgItemMessageW(d, kPrinterFont, CB_GETCURSEL, 0, 0), 0) << "shown as not used";
                      SelectRow(d, RowOf(d, u"Arial"));
                      EXPECT_EQ(ComboText(d, kPrinterFont,
                                          static_cast<int>(SendDlgItemMessageW(d, kPrinterFont, CB_GETCURSEL, 0, 0))),
                                u"Arial");
                  },
                  IDOK),
              IDOK);
    // Only the third pair survives, and it moves from slot 2 to slot 0, so the written pairs have
    // no gaps.
    EXPECT_EQ(s.SubFontEntryNum, 1);
    EXPECT_EQ(Field(s.SubTTFontName[0]), "Arial");
    EXPECT_EQ(Field(s.SubPrnFontName[0]), "Arial");
    EXPECT_EQ(s.bySubPrnFontIndex[0], arialNumber);
    // The sum for "Arial" is 65 + 114 + 105 + 97 + 108 = 489, where 0 was stored.
    EXPECT_EQ(s.SubTTFontNameNumber[0], DWORD('A') + 'r' + 'i' + 'a' + 'l');
}

// A stored count far above 27 is read as 27: the dialog shows the pairs it holds and OK writes
// the true count.
TEST_F(FontSettingTest, AnOversizedPairCountIsReadAsTwentySeven)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    std::memset(s.SubTTFontName, 0, sizeof s.SubTTFontName);
    std::memset(s.SubPrnFontName, 0, sizeof s.SubPrnFontName);
    // Slot 26 is the last one a count of 27 reaches. The pair is found only if the count is capped
    // at exactly 27 or more, and the empty slots before it are passed over. After OK it stands in
    // slot 0 with a count of 1.
    SetField(s.SubTTFontName[26], "Courier New");
    SetField(s.SubPrnFontName[26], "Arial");
    s.SubFontEntryNum = 0xFFFF;
    EXPECT_EQ(Run(
                  sheet,
                  [&](HWND d) {
                      SelectRow(d, RowOf(d, u"Courier New"));
                      EXPECT_EQ(ComboText(d, kPrinterFont,
                                          static_cast<int>(SendDlgItemMessageW(d, kPrinterFont, CB_GETCURSEL, 0, 0))),
                                u"Arial");
                  },
                  IDOK),
              IDOK);
    EXPECT_EQ(s.SubFontEntryNum, 1);
    EXPECT_EQ(Field(s.SubTTFontName[0]), "Courier New");
}

// With 27 pairs formed only a row that has one may change it; clearing one frees the combo again.
TEST_F(FontSettingTest, TwentySevenPairsLeaveAnUnassignedRowWithoutThePrinterFontCombo)
{
    std::vector<std::u16string> extra;
    // The names run from "Extra Family 11" to "Extra Family 40". With two digits throughout,
    // sorting by text gives the same order as the numbers. Thirty families leave three without a
    // pair once 27 are formed.
    for (int i = 1; i <= 30; ++i)
        extra.push_back(u"Extra Family " + std::u16string(wstr::FromAscii(std::to_string(10 + i))));
    platform::SetExtraFontFamilies(extra);
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    // Drops the default pairs, so the 27 choices below reach the limit exactly.
    s.SubFontEntryNum = 0;
    EXPECT_EQ(Run(
                  sheet,
                  [&](HWND d) {
                      for (int i = 0; i < 27; ++i) {
                          SelectRow(d, RowOf(d, extra[i]));
                          ASSERT_TRUE(IsWindowEnabled(GetDlgItem(d, kPrinterFont))) << i;
                          // Item 1 is the first real printer font. The same one may serve many
                          // families, so each choice adds a pair.
                          ChoosePrinterFont(d, 1);
                      }
                      SelectRow(d, RowOf(d, extra[27]));
                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPrinterFont))) << "a 28th pair cannot be formed";
                      SelectRow(d, RowOf(d, extra[3]));
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kPrinterFont))) << "an existing pair can still change";
                      ChoosePrinterFont(d, 0);  // cleared
                      SelectRow(d, RowOf(d, extra[27]));
                      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kPrinterFont)));
                  },
                  IDOK),
              IDOK);
    // 27 pairs formed less the one cleared for extra[3]. Row extra[27] was selected again but
    // given no printer font, so it adds none.
    EXPECT_EQ(s.SubFontEntryNum, 26);
    const std::string printer = Field(s.SubPrnFontName[0]);
    EXPECT_FALSE(printer.empty());
    for (int i = 0; i < 26; ++i) EXPECT_EQ(Field(s.SubPrnFontName[i]), printer) << i;
    EXPECT_EQ(Field(s.SubTTFontName[0]), "Extra Family 11") << "list order";
}

// Cancel puts back every setting, the pairs included; Default takes the default pairs and
// switches.
TEST_F(FontSettingTest, CancelRestoresEverythingAndDefaultTakesTheDefaultPairs)
{
    Sheet& sheet = NewSheet();
    OEMDEV& s = sheet.oem();
    // Both copies are taken before the dialog opens and hold the same bytes: one gives the values
    // expected after Default, the other the state expected after Cancel.
    const OEMDEV defaults = s;
    const OEMDEV before = s;
    EXPECT_EQ(
        Run(
            sheet,
            [&](HWND d) {
                CheckDlgButton(d, kSubstitute, BST_UNCHECKED);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSubstitute, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(d, kSubstitute)));
                // The switch reaches the sheet's settings while the dialog is still open, so
                // Cancel has to undo it and cannot merely skip a write.
                EXPECT_EQ(s.nTTFont, 1);
                SendDlgItemMessageW(d, kDownload, CB_SETCURSEL, 1, 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kDownload, CBN_SELENDOK),
                             reinterpret_cast<LPARAM>(GetDlgItem(d, kDownload)));
                EXPECT_EQ(s.nFontDownLoad, 2) << "the second row offered, \"BitmapDownload\"";
                SelectRow(d, RowOf(d, u"Arial"));
                ChoosePrinterFont(d, 0);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kDefault, BN_CLICKED), 0);
                EXPECT_EQ(s.nTTFont, defaults.nTTFont);
                EXPECT_EQ(s.nFontDownLoad, defaults.nFontDownLoad);
                EXPECT_EQ(IsDlgButtonChecked(d, kSubstitute), defaults.nTTFont == 0 ? BST_CHECKED : BST_UNCHECKED);
                SelectRow(d, RowOf(d, u"Arial"));
                EXPECT_NE(SendDlgItemMessageW(d, kPrinterFont, CB_GETCURSEL, 0, 0), 0) << "the default pair is back";
                // Changes made again after Default. Without them the settings would already equal
                // the starting state, and the check after Cancel would prove little.
                ChoosePrinterFont(d, 0);
                CheckDlgButton(d, kSubstitute, BST_UNCHECKED);
                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSubstitute, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(d, kSubstitute)));
            },
            IDCANCEL),
        IDCANCEL);
    // Compares the whole structure byte by byte, so fields the test never touched are covered too.
    EXPECT_EQ(std::memcmp(&s, &before, sizeof before), 0);
}

TEST_F(FontSettingTest, AReadOnlySheetKeepsTheListButNotTheEditing)
{
    Sheet& sheet = NewSheet();
    const LONG none = 0;
    // A zero permission makes the sheet read-only. It is written into the sheet's raw bytes at its
    // offset, before the dialog opens; memcpy avoids any demand on alignment.
    std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &none, sizeof none);
    Run(
        sheet,
        [&](HWND d) {
            for (int id : {1490, kDownload, kSubstitute, 1493, 1494, 1495, 1497, 1498, kTrueTypeName, 1500,
                           kPrinterFont, kDefault})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kFamilies)));
            // Selecting a row runs the same handler that enables the printer font combo on an
            // editable sheet, so the read-only state has to hold there as well as at opening.
            SelectRow(d, 1);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kPrinterFont))) << "selecting a row does not enable it";
        },
        IDCANCEL);
}

}  // namespace
