// The common helpers of the pages: exports, per-page work slots, message boxes from the message
// table, fixed-point edit numbers, the numeric filter, 8.3 names, paper extents and the fit zoom,
// the settings that follow the orientation, watermark checks and the language code.
#include <cstring>
#include <memory>
#include <string>

#include "devmode/devmode_ops.h"
#include "model/model_record.h"
#include "model/paper_lookup.h"
#include "proc_fixture.h"
#include "proc/proc_texts.h"
#include "ui/ui_common.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"

namespace {

using proc_test::ProcTest;
using proc_test::TestSheet;

// Null becomes an empty string, so a helper that wrongly returns null shows up as a text mismatch
// instead of a crash. The reading runs to the terminator, so a buffer passed here must hold one.
std::u16string Text(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// The memset covers the whole record, so a test starts from a fixed state and sets just the fields
// its rule reads. The record lives on the heap and is freed with the returned pointer.
std::unique_ptr<OEMDEV> ZeroRecord()
{
    auto record = std::make_unique<OEMDEV>();
    std::memset(record.get(), 0, sizeof(OEMDEV));
    return record;
}

// Writes a "MessageStr" slot of the loaded table.
void SetMessage(int slot, const char16_t* text)
{
    // The table must be loaded already, so a test calls Install first. A failed ASSERT leaves this
    // helper alone; the calling test carries on.
    HGLOBAL block = Ui_MessageTableHandle(MessageTable::Message);
    ASSERT_NE(block, nullptr);
    auto* slots = static_cast<WCHAR*>(GlobalLock(block));
    // Slots have a fixed width and no index: slot 901 begins 901 * kMessageChars characters into
    // the block.
    WCHAR* at = slots + static_cast<size_t>(slot) * kMessageChars;
    // The clearing removes the rest of a longer earlier text and also supplies the terminator,
    // because the copy below takes the characters without one. The text therefore has to be
    // shorter than a slot.
    std::memset(at, 0, kMessageChars * sizeof(WCHAR));
    std::memcpy(at, text, std::char_traits<char16_t>::length(text) * sizeof(WCHAR));
    GlobalUnlock(block);
}

TEST_F(ProcTest, ExportsGiveTheResourceLibraryVendorWordAndDefaultPaperKey)
{
    Install({});
    EXPECT_EQ(GetImgResInst(), Ui_ResourceLibrary());
    EXPECT_NE(GetImgResInst(), nullptr);

    const std::u16string vendor = Ui_TextSettings().vendorWord;
    // With three characters or fewer the cut to a four-character buffer would not be visible.
    ASSERT_GT(vendor.size(), 3u);
    WCHAR name[4];
    // The filler leaves no zero in the buffer, so the comparison can succeed just when
    // GetCompanyName writes its own terminator as the fourth character.
    std::memset(name, 0xAB, sizeof name);
    GetCompanyName(name, 4);  // cut to three characters and terminated
    EXPECT_EQ(Text(name), vendor.substr(0, 3));
    GetCompanyName(nullptr, 10);  // nothing happens

    const std::string key = Mdl_GetLocaleDefaultPaperKey(g_modelRecord);
    // The return value is the full size with the terminator, whatever the buffer holds. A caller
    // can ask with null and 0 first, then allocate, and can recognise a cut key by a result larger
    // than its buffer.
    const int needed = static_cast<int>(key.size()) + 1;
    EXPECT_EQ(Prc_GetDefaultInPaperKey(nullptr, 0), needed);
    char small[3];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(Prc_GetDefaultInPaperKey(small, sizeof small), needed);
    // Three bytes hold two characters and the terminator, so a key that does not fit is cut and
    // still terminated.
    EXPECT_EQ(std::string(small), key.substr(0, 2));
    char whole[32] = {};
    EXPECT_EQ(Prc_GetDefaultInPaperKey(whole, 0), needed);  // size 0: nothing copied
    EXPECT_EQ(whole[0], 0);
}

// The check-mark list of the settings lists: three 15 x 15 images cut from the image library's
// strips; the My Tab menu's texts by their exact key, from the shipped data.
TEST_F(ProcTest, CheckImagesAndMyTabMenuTextsComeFromTheLibraryAndTheData)
{
    Install({});
    HIMAGELIST list = Ui_CreateCheckImageList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 15);
    EXPECT_EQ(cy, 15);
    ImageList_Destroy(list);

    // The lower-case key and the shortened key show that a lookup needs the exact case and the
    // full length; a prefix such as "MRM_U" does not find "MRM_Up".
    const struct {
        const char* key;
        const char16_t* text;  // null: no such item
    } items[] = {
        {"MRM_Help", u"What's This?"},
        {"MRM_MyTab", u"My Tab"},
        {"MRM_Up", u"Move Up"},
        {"MRM_Delete", u"Remove from My Tab"},
        {"mrm_up", nullptr},
        {"MRM_U", nullptr},
        {"", nullptr},
    };
    for (const auto& item : items) {
        WCHAR text[kMyTabMenuTextChars];
        // Two filler bytes make each character 0xABAB, the value the last check looks for to prove
        // that a failed lookup wrote nothing.
        std::memset(text, 0xAB, sizeof text);
        EXPECT_EQ(Ui_GetMyTabMenuText(item.key, text), item.text != nullptr) << item.key;
        if (item.text) EXPECT_EQ(Text(text), std::u16string(item.text)) << item.key;
        else EXPECT_EQ(text[0], 0xABAB) << item.key;  // left alone
    }
}

// What QELMAR_D, QELMAR_C and QELMAR_X bind by name, through the library the loader loaded.
TEST_F(ProcTest, TheFrameworksExportsAreBoundByNameFromTheLoadedLibrary)
{
    Install({});
    ASSERT_NE(library_, nullptr);
    for (const char* name : {"GetImgResInst", "GetCompanyName", "Prc_GetDefaultInPaperKey", "MyDialogBox",
                             "FaxCoverSheet_PopupDialog", "IsInstalledDLManager"})
        EXPECT_NE(GetProcAddress(library_, name), nullptr) << name;
    // A looked-up address carries no type, so the signature written here has to agree with the
    // export by hand. The compiler cannot notice when one of the two changes.
    EXPECT_EQ(GetProcAddressAs<INT_PTR (*)()>(library_, "FaxCoverSheet_PopupDialog")(), -1);
    EXPECT_NE(GetProcAddressAs<HINSTANCE (*)()>(library_, "GetImgResInst")(), nullptr);
    char key[32] = {};
    const int needed = GetProcAddressAs<int (*)(LPSTR, int)>(library_, "Prc_GetDefaultInPaperKey")(key, sizeof key);
    // The export reached by name must give the same key as the direct call on g_modelRecord, which
    // shows that both work on the same loaded model data.
    EXPECT_EQ(std::string(key), Mdl_GetLocaleDefaultPaperKey(g_modelRecord));
    EXPECT_EQ(needed, static_cast<int>(std::strlen(key)) + 1);
    WCHAR vendor[256] = {};
    GetProcAddressAs<void (*)(LPWSTR, int)>(library_, "GetCompanyName")(vendor, 256);
    EXPECT_EQ(Text(vendor), Text(Ui_TextSettings().vendorWord));
}

TEST_F(ProcTest, PerPageWorkSlotsFollowTheModelsListLengthAndAreFreedAtDetach)
{
    Install({});  // the shipped data asks for lists of 50
    // The indexes below rest on this count: 49 is the last slot with memory behind it and 50 the
    // first without.
    ASSERT_EQ(Ui_PerPageWorkSlotCount(), 50);
    const LONG rules = Ui_ConstraintHeader()->ruleCount;
    for (int list = 0; list < kPerPageLists; ++list) {
        const PerPageWorkSlot* last = Ui_PerPageWorkSlot(list, 49);
        ASSERT_NE(last->pageEntry, nullptr);
        EXPECT_EQ(GlobalSize(last->pageEntry), kPerPageEntryBytes);
        ASSERT_NE(last->ruleResults, nullptr);
        for (LONG r = 0; r < rules; ++r) EXPECT_EQ(last->ruleResults[r], 0);
        // Slot 50 still gives a usable pointer, but its entry is null. Callers have to check
        // pageEntry as well as the slot pointer.
        EXPECT_EQ(Ui_PerPageWorkSlot(list, 50)->pageEntry, nullptr);
    }
    // pageEntry is a global memory handle, not an address, so it is locked before its bytes are
    // read and unlocked afterwards.
    auto* entry = static_cast<BYTE*>(GlobalLock(Ui_PerPageWorkSlot(9, 0)->pageEntry));
    ASSERT_NE(entry, nullptr);
    // The OR is zero only if the first and the last byte are both zero, a quick check at both ends
    // that the entry starts out cleared.
    EXPECT_EQ(entry[0] | entry[kPerPageEntryBytes - 1], 0);
    GlobalUnlock(Ui_PerPageWorkSlot(9, 0)->pageEntry);
    // A list number of 10 or a slot number of 256 is out of range and gives a null pointer, unlike
    // slot 50 above, which exists but is empty.
    EXPECT_EQ(Ui_PerPageWorkSlot(10, 0), nullptr);
    EXPECT_EQ(Ui_PerPageWorkSlot(0, 256), nullptr);
    // A slot past the lists' length that the engine wrote is cleared with the others.
    Ui_PerPageWorkSlot(3, 200)->engineValue2 = 7;

    Detach();
    // After the detach the slots themselves can still be asked for, as the next lines do; the
    // count is 0, and their handles and values are cleared.
    EXPECT_EQ(Ui_PerPageWorkSlotCount(), 0);
    EXPECT_EQ(Ui_PerPageWorkSlot(0, 0)->pageEntry, nullptr);
    EXPECT_EQ(Ui_PerPageWorkSlot(0, 0)->ruleResults, nullptr);
    EXPECT_EQ(Ui_PerPageWorkSlot(3, 200)->engineValue2, 0);
}

TEST_F(ProcTest, MessageBoxesFormatTheDataTextWithTheDeclaredValuesOnly)
{
    Install({});
    SetMessage(900, u"Caption");
    SetMessage(901, u"Enter %d to %d.");
    // The doubled backslash puts a backslash and the letter n into the table, as two characters.
    // The box text expected below has a real line break there, so the conversion happens when the
    // message is built.
    SetMessage(902, u"\\nOr leave it.");
    SetMessage(903, u"%s is used by %s; %d%n");
    SetMessage(904, u"Value %s");
    // Drops boxes recorded earlier, so that the count of three below covers just the calls of this
    // test.
    platform::TakeMessageBoxes();

    EXPECT_EQ(Ui_MsgBoxNum(nullptr, 900, 901, 902, MB_OK | MB_ICONWARNING, -5, 250), IDOK);
    // A second message number of 0 means there is no second part, so slot 904 stands alone in the
    // box.
    EXPECT_EQ(Ui_MsgBoxNum(nullptr, 900, 904, 0, MB_OK, 7, 8), IDOK);  // a text placeholder reads no number
    // Two strings are passed and two %s are filled. The %d and %n that follow have no value behind
    // them and must come out as plain text, not be handed to a formatter that would read or write
    // through missing arguments.
    EXPECT_EQ(Ui_MsgBoxStr(nullptr, 900, 903, 0, MB_OKCANCEL, u"Form A", u"Form B"), IDOK);
    const auto boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, u"Caption");
    // The space before the line break comes from the joining: first part, one space, then the
    // second part, which itself begins with the break.
    EXPECT_EQ(boxes[0].text, u"Enter -5 to 250. \nOr leave it.");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(boxes[1].text, u"Value %s");
    EXPECT_EQ(boxes[2].text, u"Form A is used by Form B; %d%n");
    EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_OKCANCEL));

    // A message of full length with a second part is cut to the box's 289 characters.
    std::u16string longText(289, u'x');
    SetMessage(905, longText.c_str());
    // The first part already fills all 289 characters, so nothing of slot 902 may appear, not even
    // the joining space.
    Ui_MsgBoxNum(nullptr, 900, 905, 902, MB_OK, 0, 0);
    const auto cut = platform::TakeMessageBoxes();
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, longText);

    // Both answers depend on the loaded texts: slot 96 counts as present when it is not empty, and
    // slot 234 takes a number when it contains %d. Each is set both ways, so a constant answer
    // would fail.
    SetMessage(96, u"");
    SetMessage(234, u"At most %d pages");
    EXPECT_FALSE(Ui_HasDensityRangeMessage());
    EXPECT_TRUE(Ui_PageListMessageTakesNumber());
    SetMessage(96, u"Density");
    SetMessage(234, u"Too many pages");
    EXPECT_TRUE(Ui_HasDensityRangeMessage());
    EXPECT_FALSE(Ui_PageListMessageTakesNumber());
}

// No fixture is used here, so these conversions have to work without an installed printer or a
// loaded model.
TEST(UiNumbers, FixedPointTextsParseAndFormatAsTheEditFieldsShowThem)
{
    // Digits past the precision are dropped, not rounded: "1.239" gives 123 hundredths. After the
    // point a character that is no digit keeps its place as a zero, so "1.x5" reads as 1.05, and
    // "1.2.3" as 1.203, which is 120 hundredths. Before the point such a character ends the whole
    // part, as in "12mm". Leading spaces are skipped, a leading tab is not.
    const struct {
        const char16_t* text;
        LONG hundredths, thousandths;
    } parsed[] = {
        {u" -12.5", -1250, -12500}, {u"3", 300, 3000},     {u"1.239", 123, 1239}, {u"+.5", 50, 500},
        {u"1.x5", 105, 1050},       {u"", 0, 0},           {u"abc", 0, 0},        {u" -0.05", -5, -50},
        {u"7.", 700, 7000},         {u"1.2.3", 120, 1203}, {u"-", 0, 0},          {u"\t5", 0, 0},
        {u"12mm", 1200, 12000},     {u"0.0075", 0, 7},
    };
    for (const auto& p : parsed) {
        // The texts are plain ASCII, so narrowing them character by character for the trace loses
        // nothing. The trace names the row that failed.
        SCOPED_TRACE(std::string(p.text, p.text + std::char_traits<char16_t>::length(p.text)));
        EXPECT_EQ(Ui_ParseHundredths(p.text), p.hundredths);
        EXPECT_EQ(Ui_ParseThousandths(p.text), p.thousandths);
    }

    using Format = void (*)(LONG, LPWSTR, int);
    // The count includes the terminator: 1234 into 3 characters gives "12", and a count of 1
    // leaves an empty string. Values such as -5 tenths check the sign on its own, since the whole
    // part is 0 and cannot carry it; 7 thousandths checks the zeros after the point.
    const struct {
        Format format;
        LONG value;
        int count;
        const char16_t* expected;
    } formatted[] = {
        {Ui_FormatTenths, -5, 32, u"-0.5"},
        {Ui_FormatHundredths, 1234, 32, u"12.34"},
        {Ui_FormatThousandths, 7, 32, u"0.007"},
        {Ui_FormatTenths, 0, 32, u"0.0"},
        {Ui_FormatHundredths, -1, 32, u"-0.01"},
        {Ui_FormatHundredths, 1234, 3, u"12"},
        {Ui_FormatThousandths, -20500, 32, u"-20.500"},
        {Ui_FormatTenths, 2970, 1, u""},
    };
    for (const auto& f : formatted) {
        WCHAR out[32];
        std::memset(out, 0xAB, sizeof out);
        f.format(f.value, out, f.count);
        EXPECT_EQ(Text(out), f.expected) << f.value << " into " << f.count;
    }

    // The result is the width of the longer end of the range, with the minus sign counted: -100
    // needs 4 characters and 5 needs 1, so 4.
    EXPECT_EQ(Ui_MaxDigits(-100, 5), 4);
    EXPECT_EQ(Ui_MaxDigits(0, 99999), 5);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    // It needs ten digits and a sign, 11 in all, and negating it to count digits would overflow.
    EXPECT_EQ(Ui_MaxDigits(-2147483647 - 1, 0), 11);
    EXPECT_EQ(Ui_MaxDigitsLong(9999, 10), 4);
}

TEST_F(ProcTest, NumericFilterCutsTheTextAtTheFirstCharacterNotAllowed)
{
    // The filter reaches its field through the dialog and the control number, so it needs a real
    // parent window with a child numbered 1100; for a child window the menu argument carries that
    // number.
    HWND dialog = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD, 0, 0, 80, 20, dialog, reinterpret_cast<HMENU>(1100), nullptr,
                                nullptr);
    ASSERT_NE(edit, nullptr);
    // The filter looks at single characters, not at the form of the number: "-1.5-" passes whole
    // when minus and point are allowed. "-5" without minus is cut at its first character and
    // leaves an empty field.
    const struct {
        const char16_t* typed;
        BOOL minus, point;
        bool cut;
        const char16_t* kept;
    } cases[] = {
        {u"12a3", FALSE, FALSE, true, u"12"}, {u"-1.5-", TRUE, TRUE, false, u""}, {u"-5", FALSE, TRUE, true, u""},
        {u"2.5", TRUE, FALSE, true, u"2"},    {u"", FALSE, FALSE, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        // The typed text goes to the filter as an argument and is never put into the field. If
        // this marker is still there afterwards, the filter did not touch the field.
        SetWindowTextW(edit, u"unchanged");
        const int kept = Ui_FilterNumericText(dialog, 1100, c.typed, c.minus, c.point);
        WCHAR text[64] = {};
        GetWindowTextW(edit, text, 64);
        if (!c.cut) {
            EXPECT_EQ(Text(text), u"unchanged");
            EXPECT_EQ(kept, static_cast<int>(std::char_traits<char16_t>::length(c.typed)));
            continue;
        }
        // After a cut the field holds the kept part with an empty selection at its end, so the
        // user can go on typing. Setting a text alone would leave the caret at the start.
        EXPECT_EQ(Text(text), c.kept);
        DWORD start = 99, end = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const DWORD length = static_cast<DWORD>(std::char_traits<char16_t>::length(c.kept));
        EXPECT_EQ(start, length);
        EXPECT_EQ(end, length);
    }
    DestroyWindow(dialog);
}

TEST_F(ProcTest, ShortFileNamesCountDoubleByteCharactersTwice)
{
    // A name passes with exactly one dot, one to eight bytes before it and one to three after it.
    // A space is accepted, while a plus sign and square brackets are refused; a name without an
    // extension fails too.
    const struct {
        const char16_t* name;
        BOOL expected;
    } names[] = {
        {u"ABCDEFGH.TXT", TRUE}, {u"A.B", TRUE},   {u"ABCDEFGHI.TXT", FALSE}, {u"NAME", FALSE},
        {u"A.B.C", FALSE},       {u".TXT", FALSE}, {u"A.TEXT", FALSE},        {u"A+B.TXT", FALSE},
        {u"A[1].TXT", FALSE},    {u"", FALSE},     {u"NAME.", FALSE},         {u"A B.TXT", TRUE},
    };
    for (const auto& n : names)
        EXPECT_EQ(Ui_IsShortFileName(n.name), n.expected)
            << std::string(n.name, n.name + std::char_traits<char16_t>::length(n.name));
    EXPECT_FALSE(Ui_IsShortFileName(nullptr));

    // In code page 932 each of these Japanese characters takes two bytes, and the 8.3 limits count
    // bytes, not characters.
    ASSERT_TRUE(platform::SetAnsiCodePage(932));
    EXPECT_TRUE(Ui_IsShortFileName(u"\u65E5\u672C\u8A9EAB.TXT"));    // 3 x 2 + 2 = 8
    EXPECT_FALSE(Ui_IsShortFileName(u"\u65E5\u672C\u8A9EABC.TXT"));  // 9
    EXPECT_FALSE(Ui_IsShortFileName(u"AB.\u65E5\u672C"));            // extension of 4
    // Goes back to the single-byte Western code page, so the double-byte counting is not carried
    // into later checks.
    platform::SetAnsiCodePage(1252);
}

TEST_F(ProcTest, PaperExtentsComeFromTheModelOrTheRecordAndTheFitZoomStaysInItsRange)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    PaperSizeItem* a4 = Mdl_FindPaperSizeItem(g_modelRecord, 9);
    PaperSizeItem* a3 = Mdl_FindPaperSizeItem(g_modelRecord, 8);
    ASSERT_NE(a4, nullptr);
    ASSERT_NE(a3, nullptr);
    // Each of the four sizes below is different, so a wrong result tells which field was read in
    // place of the right one.
    auto record = ZeroRecord();
    record->sizOutUserDefPaperMM = {1000, 1500};
    record->sizInUserDefPaperMM = {1100, 1600};
    record->sizOutPaper = {1200, 1700};
    record->sizServerPaper = {1300, 1800};
    const LONG* user = g_modelRecord->UserPaperMargins;
    // Code 256 reads the user-defined sizes, and 0x1005 reads sizOutPaper for output or
    // sizServerPaper for input; these rows all use the model's UserPaperMargins. A4 takes size and
    // margins from its own model entry, in tenths of a millimetre, although the record has other
    // sizes set.
    const struct {
        LONG code;
        BOOL output;
        BOOL found;
        LONG width, length;
        const LONG* margins;
    } extents[] = {
        {256, TRUE, TRUE, 1000, 1500, user},    {256, FALSE, TRUE, 1100, 1600, user},
        {0x1005, TRUE, TRUE, 1200, 1700, user}, {0x1005, FALSE, TRUE, 1300, 1800, user},
        {530, FALSE, TRUE, 1300, 1800, user},   {9, TRUE, TRUE, 2100, 2970, a4->margins},
        {999, FALSE, FALSE, 0, 0, nullptr},
    };
    for (const auto& e : extents) {
        SCOPED_TRACE(testing::Message() << "paper " << e.code << " output " << e.output);
        LONG size[2] = {-1, -1}, margins[4] = {-1, -1, -1, -1};
        // This has to be an ASSERT: if an unknown paper were reported as found or the reverse, the
        // comparisons below would work with a null margins pointer or with unwritten values.
        ASSERT_EQ(Ui_GetPaperExtent(record.get(), e.code, e.output, size, margins), e.found);
        if (!e.found) {
            EXPECT_EQ(size[0], -1);  // nothing written
            continue;
        }
        EXPECT_EQ(size[0], e.width);
        EXPECT_EQ(size[1], e.length);
        EXPECT_EQ(std::memcmp(margins, e.margins, sizeof margins), 0);
    }

    // A4 on A3 with no margins: 2970 / 2100 and 4200 / 2970 both round to 141.
    std::memset(a4->margins, 0, sizeof a4->margins);
    // With the margins cleared the zoom depends on the paper sizes alone, which keeps the expected
    // numbers easy to work out.
    std::memset(a3->margins, 0, sizeof a3->margins);
    g_modelRecord->ZoomMin = 25;
    g_modelRecord->ZoomMax = 400;
    record->nPaperSize = 9;
    record->nOutPaperSize = 8;
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 141);
    record->nOutPaperSize = 9;
    record->nPaperSize = 8;
    // The reverse case, A3 on A4: 2100 / 2970 and 2970 / 4200 are both about 0.707, rounded to 71.
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 71);
    // Outside the model's zoom range, with the "twice" output, or for an unknown paper: 100.
    g_modelRecord->ZoomMin = 80;
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 100);
    // The document is A4 again, so a result below the minimum no longer explains the 100. In the
    // three checks that follow just the output code changes.
    record->nPaperSize = 9;
    record->nOutPaperSize = 358;
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 100);
    record->nOutPaperSize = 999;
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 100);
    record->nOutPaperSize = 356;
    EXPECT_EQ(Ui_CalcFitZoom(record.get()), 100);
}

TEST_F(ProcTest, BindingAndLayoutChoicesFollowTheOrientationOfTheSheet)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    auto record = ZeroRecord();

    // Four-edge binding: by the sheet's orientation after N-up.
    g_modelRecord->BindingEdge = 1;
    // Positions 0 and 1 belong to an upright sheet and 2 and 3 to a turned one, so 1 becomes 3 and
    // 3 becomes 1; in the same way 5 and 7 change places. Values outside the set, 8 and 9 here,
    // fall back to the first position of the orientation, 0 or 2.
    const struct {
        BYTE orientation, nup;
        BYTE binding, expected;
    } fourEdge[] = {
        {2, 0, 1, 3}, {2, 0, 9, 2}, {2, 0, 4, 4}, {2, 0, 7, 5}, {1, 0, 3, 1},
        {1, 0, 5, 7}, {1, 0, 8, 0}, {1, 0, 6, 6}, {1, 1, 0, 2},  // 2-up turns a portrait document
        {1, 6, 3, 3},                                            // an N-up code the rule does not cover: unchanged
    };
    for (const auto& c : fourEdge) {
        record->nOrientation = c.orientation;
        record->bNup = c.nup != 0;
        record->nNup = c.nup;
        record->nBinding = c.binding;
        // The return value must say whether the record changed, so the expectation comes from the
        // row itself. The unary plus makes a BYTE print as a number instead of a character.
        EXPECT_EQ(Ui_AdjustBinding(record.get()), c.binding != c.expected) << +c.binding;
        EXPECT_EQ(+record->nBinding, +c.expected) << "orientation " << +c.orientation << " binding " << +c.binding;
    }
    // Other models: the four positions stay, anything else becomes automatic binding.
    g_modelRecord->BindingEdge = 0;
    const BYTE other[][2] = {{3, 14}, {16, 16}, {14, 14}, {18, 14}};
    for (const auto& c : other) {
        record->nBinding = c[0];
        Ui_AdjustBinding(record.get());
        EXPECT_EQ(+record->nBinding, +c[1]) << +c[0];
    }

    // With N-up code 1 an upright sheet uses layouts 0 and 1 and a turned one 2 and 3; a layout
    // from the other pair moves to its partner, 3 to 1 or 0 to 2. A layout foreign to both pairs
    // takes the first of the right one, so 5 becomes 0. Code 2 has its own group, where 1 becomes
    // 4.
    const struct {
        BYTE orientation, nup, layout, expected;
    } layouts[] = {
        {1, 1, 3, 1}, {1, 1, 1, 1}, {1, 1, 5, 0}, {2, 1, 1, 3}, {2, 1, 2, 2},
        {2, 1, 0, 2}, {1, 2, 1, 4}, {1, 5, 7, 7}, {1, 0, 3, 3}, {1, 8, 3, 3},  // no N-up, poster: unchanged
    };
    for (const auto& c : layouts) {
        record->nOrientation = c.orientation;
        record->bNup = c.nup != 0;
        record->nNup = c.nup;
        record->nPageLayout = c.layout;
        EXPECT_EQ(Ui_AdjustPageLayout(record.get()), c.layout != c.expected);
        EXPECT_EQ(+record->nPageLayout, +c.expected)
            << "orientation " << +c.orientation << " nup " << +c.nup << " layout " << +c.layout;
    }

    // Orders 1 and 2 go with orientation 1, and 3 and 4 with orientation 2. The partner keeps its
    // place in the pair, 2 to 4 and 3 to 1, and unknown values such as 0 or 7 take the first of
    // the pair.
    const struct {
        BYTE orientation, order, expected;
    } booklet[] = {{2, 2, 4}, {2, 1, 3}, {2, 3, 3}, {2, 7, 3}, {1, 3, 1}, {1, 4, 2}, {1, 2, 2}, {1, 0, 1}};
    for (const auto& c : booklet) {
        record->nOrientation = c.orientation;
        record->nBookletOrder = c.order;
        Ui_AdjustBookletOrder(record.get());
        EXPECT_EQ(+record->nBookletOrder, +c.expected) << "orientation " << +c.orientation << " order " << +c.order;
    }

    // The layout loop ended with N-up on and code 8, so both fields are cleared to judge the modes
    // on a sheet without N-up.
    record->bNup = 0;
    record->nNup = 0;
    // The pairs lie the other way round than for booklets: orientation 1 uses modes 4 and 5,
    // orientation 2 uses 2 and 3. Mode 1 is in neither pair and stays.
    const struct {
        BYTE orientation, mode, expected;
    } modes[] = {{1, 2, 4}, {1, 3, 5}, {1, 4, 4}, {2, 4, 2}, {2, 5, 3}, {2, 2, 2}, {1, 1, 1}};
    for (const auto& c : modes) {
        record->nOrientation = c.orientation;
        record->nLayoutMode = c.mode;
        Ui_AdjustLayoutMode(record.get());
        EXPECT_EQ(+record->nLayoutMode, +c.expected) << "orientation " << +c.orientation << " mode " << +c.mode;
    }
}

TEST_F(ProcTest, StaplesAndPunchesMoveToTheEdgeTheBindingAllows)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    // The binding values in the table belong to models without four-edge binding, so the test
    // stops if the model data says otherwise.
    ASSERT_EQ(g_modelRecord->BindingEdge, 0);
    TestSheet sheet;
    // A reference into the sheet's own block. The staple call gets the page and the punch call
    // this record, and both must see the same binding.
    OEMDEV& record = sheet.block->oem;
    record.nOrientation = 1;
    // Bindings 15 and 16 mirror each other: staple 4 becomes 3 under 15, and 3 becomes 4 under 16;
    // punches 5 and 4 swap likewise. An item number the lists do not have, 99, is kept, and both
    // calls then report no change.
    const struct {
        BYTE binding, staple, stapleAfter, punch, punchAfter;
    } cases[] = {
        {15, 4, 3, 5, 4},                        // right-top staple and right holes under left binding
        {15, 6, 5, 8, 7}, {15, 3, 3, 4, 4},      // already on the bound edge
        {17, 5, 7, 4, 6},                        // left staples and holes under top binding
        {16, 3, 4, 4, 5}, {15, 99, 99, 99, 99},  // no such item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "binding " << +c.binding << " staple " << +c.staple << " punch "
                                        << +c.punch);
        record.nBinding = c.binding;
        record.nStapleMode = c.staple;
        record.nPunchNum = c.punch;
        EXPECT_EQ(Ui_AdjustStapleMode(&sheet.page), c.staple != c.stapleAfter);
        EXPECT_EQ(Ui_AdjustPunchNum(&record), c.punch != c.punchAfter);
        EXPECT_EQ(+record.nStapleMode, +c.stapleAfter);
        EXPECT_EQ(+record.nPunchNum, +c.punchAfter);
    }
}

TEST_F(ProcTest, DependentSettingsAreAdjustedOnTheCallersRecordAndTheSheetKeepsItsOwn)
{
    Install({});
    // A second printer with the monochrome driver is installed beside the fixture's own one, so
    // the loop can run the same steps against both.
    platform::PrinterInstall install;
    install.name = u"Mono Printer";
    install.port = u"IP_192.0.2.11";
    install.driverName = u"Test PCL XL Driver Mono";
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    install.devMode = spool_test::MakeDevMode(40, 1);
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(install, &error)) << error;

    for (const bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "mono driver" : "colour driver");
        HANDLE printer = Open(PRINTER_ALL_ACCESS, mono ? u"Mono Printer" : spool_test::kPrinter);
        TestSheet sheet(printer);
        OEMDEV& working = sheet.block->oem;
        // Orientation 1 and booklet order 1 already agree, so the first call has no dependent
        // setting to move. Colour mode 2 is the value a monochrome driver must turn into 1.
        working.nOrientation = 1;
        working.nBookletOrder = 1;
        working.nColorMode = 2;
        // A byte copy of the sheet's record, taken before the calls, lets the memcmp below notice
        // a change in any field.
        auto before = ZeroRecord();
        std::memcpy(before.get(), &working, sizeof(OEMDEV));

        // Nothing to adjust: only the colour mode of a monochrome driver changes, and that does not count.
        auto settled = ZeroRecord();
        std::memcpy(settled.get(), &working, sizeof(OEMDEV));
        EXPECT_FALSE(Ui_AdjustDependentSettings(&sheet.page, settled.get()));
        EXPECT_EQ(+settled->nColorMode, mono ? 1 : 2);

        auto imported = ZeroRecord();
        std::memcpy(imported.get(), &working, sizeof(OEMDEV));
        // Turning the sheet makes two settings stale at once: booklet order 2 has to become 4, and
        // 2-up layout 0 has to become 2.
        imported->nOrientation = 2;
        imported->nBookletOrder = 2;
        imported->bNup = 1;
        imported->nNup = 1;
        imported->nPageLayout = 0;
        EXPECT_TRUE(Ui_AdjustDependentSettings(&sheet.page, imported.get()));
        EXPECT_EQ(+imported->nBookletOrder, 4);
        EXPECT_EQ(+imported->nPageLayout, 2);
        EXPECT_EQ(std::memcmp(before.get(), &working, sizeof(OEMDEV)), 0);  // the sheet's record is back

        EXPECT_FALSE(Ui_AdjustDependentSettings(nullptr, imported.get()));
        EXPECT_FALSE(Ui_AdjustDependentSettings(&sheet.page, nullptr));
    }
}

TEST_F(ProcTest, WatermarkRecordsMatchTheirOrderEntryByKeyOrByNameWithoutKey)
{
    WatermarkInfo info{};
    std::strcpy(info.szKey, "Confidential");
    // Seven characters are the six of "Secret" and the terminator.
    std::memcpy(info.szWmkTitle, u"Secret", 7 * sizeof(WCHAR));
    WatermarkOrderEntry entry{};
    Ui_MakeWatermarkOrderEntry(&entry, &info, 1);
    EXPECT_EQ(std::string(entry.key), "Confidential");
    EXPECT_EQ(Text(entry.name), u"Secret");
    EXPECT_EQ(entry.shared, 1);
    EXPECT_TRUE(Ui_WatermarkOrderMatches(&entry, &info));

    // Names are compared only when both keys are empty. One empty key against a filled one is no
    // match, even with equal names, and both keys and names are case-sensitive.
    const struct {
        const char* entryKey;
        const char16_t* entryName;
        const char* infoKey;
        const char16_t* infoName;
        BOOL matches;
    } cases[] = {
        {"Draft", u"A", "Draft", u"B", TRUE},   // the key decides
        {"Draft", u"A", "draft", u"A", FALSE},  // case-sensitive
        {"Draft", u"A", "", u"A", FALSE},      {"", u"Mine", "", u"Mine", TRUE},
        {"", u"Mine", "", u"mine", FALSE},     {"", u"Mine", "Draft", u"Mine", FALSE},
    };
    for (const auto& c : cases) {
        WatermarkOrderEntry e{};
        WatermarkInfo w{};
        std::strcpy(e.key, c.entryKey);
        std::memcpy(e.name, c.entryName, (std::char_traits<char16_t>::length(c.entryName) + 1) * sizeof(WCHAR));
        std::strcpy(w.szKey, c.infoKey);
        std::memcpy(w.szWmkTitle, c.infoName, (std::char_traits<char16_t>::length(c.infoName) + 1) * sizeof(WCHAR));
        EXPECT_EQ(Ui_WatermarkOrderMatches(&e, &w), c.matches) << c.entryKey << " / " << c.infoKey;
    }

    // A face the display lacks becomes "Arial", so that two records checked alike compare equal.
    const struct {
        const char16_t* face;
        const char16_t* after;
    } faces[] = {{u"Times New Roman", u"Times New Roman"}, {u"No Such Face", u"Arial"}, {u"", u"Arial"}};
    for (const auto& f : faces) {
        WatermarkInfo w{};
        std::memset(w.szFontName, 0x41, sizeof w.szFontName);
        std::memset(w.szFontName, 0, sizeof w.szFontName);
        std::memcpy(w.szFontName, f.face, std::char_traits<char16_t>::length(f.face) * sizeof(WCHAR));
        Ui_CheckWatermarkFont(&w);
        EXPECT_EQ(Text(w.szFontName), f.after);
    }
}

TEST_F(ProcTest, LanguageCodesComeFromTheTableOrAsFourHexDigits)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    // The whole id is looked up, not just its language part: 0x0018 is in the table and gives
    // "RO", while 0x0418 is not and comes out as its digits. Those are padded to four places and
    // written in capitals.
    const struct {
        LONG id;
        const char16_t* code;
    } cases[] = {{0x0409, u"EN-US"}, {0x0018, u"RO"}, {0x0418, u"0418"}, {0x0c0a, u"0C0A"}, {0x003a, u"MT"}};
    for (const auto& c : cases) {
        // The id changes between calls in one process, so the code has to be worked out from the
        // model record each time and not kept from the first call.
        g_modelRecord->LangId = c.id;
        EXPECT_EQ(Text(Ui_GetLanguageCode()), c.code) << c.id;
    }
}

TEST_F(ProcTest, DriverNameStringsAndCommaPairs)
{
    HANDLE printer = Open();
    EXPECT_EQ(Text(Ui_GetDriverNameOfPrinter(printer)), spool_test::kDriver);
    EXPECT_EQ(Text(Ui_GetDriverNameOfPrinter(nullptr)), u"");
    EXPECT_TRUE(Ui_CanAdministerPrinter(spool_test::kPrinter));
    EXPECT_FALSE(Ui_CanAdministerPrinter(u"No Such Printer"));

    LPWSTR copy = Ui_DupString(u"Form");
    ASSERT_NE(copy, nullptr);
    // "Form" with its terminator takes five characters; the check asks for room for at least six,
    // so the copy has one to spare.
    EXPECT_GE(LocalSize(copy), 6 * sizeof(WCHAR));
    // The append takes over the first string, so from here on only the returned pointer may be
    // used or freed.
    LPWSTR joined = Ui_AppendString(copy, u" 12");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(Text(joined), u"Form 12");
    // With a null addition the result is null, yet the first string stays valid and still belongs
    // to the caller. Assigning the result straight back to the same variable would lose it.
    EXPECT_EQ(Ui_AppendString(joined, nullptr), nullptr);  // nothing freed
    LocalFree(joined);
    EXPECT_EQ(Ui_DupString(nullptr), nullptr);

    WCHAR first[MAX_PATH], second[96];
    // The split is made at the first comma, so any further commas stay in the second part.
    Ui_SplitCommaPair(u"C:\\forms\\a.ovl,Letterhead,extra", first, second);
    EXPECT_EQ(Text(first), u"C:\\forms\\a.ovl");
    EXPECT_EQ(Text(second), u"Letterhead,extra");
    // Without a comma both buffers are emptied, so the texts of the call before do not linger.
    Ui_SplitCommaPair(u"no comma", first, second);
    EXPECT_EQ(Text(first), u"");
    EXPECT_EQ(Text(second), u"");
    const std::u16string longSecond = u"a," + std::u16string(120, u'z');
    Ui_SplitCommaPair(longSecond.c_str(), first, second);
    // The second buffer has 96 characters, so 95 of the 120 letters fit in front of the
    // terminator.
    EXPECT_EQ(Text(second), std::u16string(95, u'z'));
}

TEST_F(ProcTest, OwnerDrawnItemsAreFilledWithTheColourOfTheirState)
{
    HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen context because a new memory context holds a monochrome
    // bitmap, and one made to match it could not show the colours tested here.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const SIZE size = Ui_GetBitmapSize(bitmap);
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 10);
    EXPECT_EQ(Ui_GetBitmapSize(nullptr).cx, 0);
    // The disabled state changes the colour just for combo boxes: a disabled list box item is
    // filled as if it were enabled, whether selected or not.
    const struct {
        UINT type, state;
        int colour;
    } cases[] = {
        {ODT_COMBOBOX, ODS_SELECTED, COLOR_HIGHLIGHT},
        {ODT_COMBOBOX, ODS_SELECTED | ODS_DISABLED, COLOR_INACTIVECAPTION},
        {ODT_LISTBOX, ODS_SELECTED | ODS_DISABLED, COLOR_HIGHLIGHT},
        {ODT_COMBOBOX, 0, COLOR_WINDOW},
        {ODT_COMBOBOX, ODS_DISABLED, COLOR_BTNFACE},
        {ODT_LISTBOX, ODS_DISABLED, COLOR_WINDOW},
    };
    for (const auto& c : cases) {
        DRAWITEMSTRUCT item{};
        item.CtlType = c.type;
        item.itemState = c.state;
        item.hDC = dc;
        item.rcItem = {0, 0, 20, 10};
        Ui_FillItemBackground(&item);
        // One pixel in the middle of the 20 x 10 item stands for the whole fill.
        EXPECT_EQ(GetPixel(dc, 10, 5), GetSysColor(c.colour)) << "type " << c.type << " state " << c.state;
    }
    // The original bitmap goes back first, since a bitmap still selected into a context cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteDC(screen);
}

}  // namespace
