// Copy protection: the simple dialog (198) opened from the Stamp/Composition page, and the string
// list with the device's registered strings merged into it from an answer that is outside input.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
#include "model/option_lists.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_state.h"
#include "ui/ui_modal.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

// Returns the combo's rows as UTF-8 in list order. A count of CB_ERR is -1, so the loop does not
// run and the result is empty. CB_GETLBTEXT takes no buffer size, so a row's text must fit in 80
// units with its terminator.
std::vector<std::string> Items(HWND dialog, int combo)
{
    std::vector<std::string> items;
    const LRESULT count = SendDlgItemMessageW(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[80] = {};
        SendDlgItemMessageW(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(wstr::ToUtf8(text));
    }
    return items;
}

// Shared fixture for the dialog tests. The derived fixtures reuse its TearDown, sheets and saved
// model record, so a derived SetUp has to fill model_ itself if it does not call this one.
class CopyProtectTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        // Copied after Install, so TearDown can put the record back even when a test has
        // overwritten fields such as the start number limits.
        model_ = *g_modelRecord;
    }
    void TearDown() override
    {
        Stamp_MergeDeviceStamps(nullptr);  // the list as loaded for the next test
        platform::SetModalScript({});
        // Written back before the base TearDown runs; the pointer is tested first because the
        // record may be null here.
        if (g_modelRecord) *g_modelRecord = model_;
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // Opens page 204, clicks its copy protection button and lets the modal script drive the
    // dialog: act works on the open dialog first, then the finish button (IDOK or IDCANCEL) is
    // sent.
    void Run(Sheet& sheet, const std::function<void(HWND)>& act, int finish)
    {
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        // A fatal assertion returns from Run alone. The calling test goes on with its captured
        // variables at their starting values.
        ASSERT_NE(page, nullptr);
        bool acted = false;
        // The script captures locals by reference, so it must be replaced before Run returns.
        // acted makes act run once; a further call returns false instead of repeating the choices.
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) return false;
            acted = true;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, stamp::kCopyProtectSetting, BN_CLICKED);
        platform::SetModalScript({});
        Close();
    }
    void Choose(HWND dialog, int combo, int index)
    {
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL changes the selection without notifying the parent, so the notification a
        // user's choice would cause is sent by hand. Without it the dialog procedure would not
        // hear of the new row.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    ModelRecord model_{};
    // A deque keeps references to its elements valid when emplace_back adds more, so the Sheet& a
    // test holds survives later NewSheet calls.
    std::deque<Sheet> sheets_;
};

// The shipped model's dialog: the strings and patterns of the data file, what OK and Cancel store.
TEST_F(CopyProtectTest, SimpleDialogStoresTheStringAndThePattern)
{
    ASSERT_EQ(g_modelRecord->CopyProtect_DlgType, 3);
    for (int finish : {IDOK, IDCANCEL}) {
        Sheet& sheet = NewSheet();
        sheet.oem().nStampType = 0;
        // Stored strings and patterns count from 1 while combo rows count from 0: 5 is expected to
        // select row 4, and choosing row 0 stores 1. The pattern works alike, row 2 storing 3.
        sheet.oem().nFixedStamp = 5;
        sheet.oem().nBackPattern = 1;
        std::vector<std::string> strings, patterns;
        // -2 is neither a row nor CB_ERR (-1), so a script that did not run cannot pass for a real
        // selection.
        LRESULT selected = -2;
        Run(
            sheet,
            [&](HWND d) {
                strings = Items(d, kStringCombo);
                patterns = Items(d, kPatternCombo);
                // Read before Choose moves the selection, so it shows what the dialog took from
                // the sheet.
                selected = SendDlgItemMessageW(d, kStringCombo, CB_GETCURSEL, 0, 0);
                Choose(d, kStringCombo, 0);   // "CPE_InvalidCopy" 1
                Choose(d, kPatternCombo, 2);  // "CPE_CP_Pattern3" 3
            },
            finish);
        // Fatal, because the checks below index into the vector.
        ASSERT_EQ(strings.size(), 8u);
        EXPECT_EQ(strings[0], "Invalid Copy");
        EXPECT_EQ(strings[4], "Confidential");
        EXPECT_EQ(selected, 4);
        ASSERT_GE(patterns.size(), 3u);
        EXPECT_EQ(patterns[2], "Pattern 3");
        // The same choices are made in both passes. OK stores 1 and 3, Cancel leaves the starting
        // 5 and 1.
        EXPECT_EQ(sheet.oem().nFixedStamp, finish == IDOK ? 1 : 5);
        EXPECT_EQ(sheet.oem().nBackPattern, finish == IDOK ? 3 : 1);
        EXPECT_EQ(sheet.oem().nStampType, 0);
    }
}

// A registered string the list does not have selects nothing, and OK stores no string.
TEST_F(CopyProtectTest, ARegisteredStringWithoutARowStoresNothing)
{
    Sheet& sheet = NewSheet();
    sheet.oem().nStampType = 1;
    sheet.oem().nRecordStamp = 2;
    // A fixed string that does have a row. Were the dialog to fall back on it, row 3 would be
    // selected instead of none.
    sheet.oem().nFixedStamp = 4;
    LRESULT selected = 0;
    Run(
        sheet, [&](HWND d) { selected = SendDlgItemMessageW(d, kStringCombo, CB_GETCURSEL, 0, 0); }, IDOK);
    EXPECT_EQ(selected, CB_ERR);
    EXPECT_EQ(sheet.oem().nStampType, 1);
    EXPECT_EQ(sheet.oem().nRecordStamp, 2);
    EXPECT_EQ(sheet.oem().nFixedStamp, 4);
}

// One entry of the device's answer.
void PutEntry(DeviceStampList& list, int index, LONG number, BYTE present, const std::string& name)
{
    // Four header bytes come first, then entries of 48 bytes: the number at offset 0, the present
    // flag at 4, the name at 5 to 47. Entry 1 therefore starts at byte 52.
    BYTE* entry = list.bytes + 4 + 48 * index;
    std::memcpy(entry, &number, sizeof number);
    entry[4] = present;
    // No terminator is written. A shorter name ends at the zero bytes of a cleared list, and the
    // limit of 43 keeps a long one out of the next entry.
    std::memcpy(entry + 5, name.data(), std::min<size_t>(name.size(), 43));
}

class DeviceStampsTest : public CopyProtectTest {
protected:
    void SetUp() override
    {
        // Calls the base SetUp directly, skipping CopyProtectTest's, so that the folder built here
        // is the one installed.
        PageTest::SetUp();
        proc_test::DriverFolder folder;
        std::string names = "entry \"CPE_String\" text {\n";
        // The eight fixed strings get their own keys as text, so the expected lists show which key
        // filled which row.
        for (const char* key : {"CPE_InvalidCopy", "CPE_COPY", "CPE_Invalid", "CPE_InternalUse", "CPE_Confidential",
                                "CPE_DRAFT", "CPE_TopSecret", "CPE_IllegalCopy"})
            names += std::string("  item \"") + key + "\" \"" + key + "\"\n";
        for (int n = 1; n <= 8; ++n)
            names +=
                "  item \"CPE_MachineSetting" + std::to_string(n) + "\" \"Registered " + std::to_string(n) + "\"\n";
        names += "}\n";
        folder.dataSource =
            "layout description\nentry \"FeatureSetting\" pairs {\n  \"CopyProtect_DlgType\" = \"TYPE1\"\n}\n" + names;
        Install(folder);
        model_ = *g_modelRecord;
    }
    // Opens dialog 198 directly rather than through the page, reads its rows and leaves with
    // Cancel. The selected row is handed back in selected_, which holds the result of the latest
    // call.
    std::vector<std::string> Listed(Sheet& sheet)
    {
        std::vector<std::string> items;
        platform::SetModalScript([&](HWND d, int) {
            items = Items(d, kStringCombo);
            selected_ = SendDlgItemMessageW(d, kStringCombo, CB_GETCURSEL, 0, 0);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        MyDialogBox(Ui_DialogLibrary(), nullptr, 198, Stamp_CopyProtectSimpleProc,
                    reinterpret_cast<LPARAM>(&sheet.page));
        platform::SetModalScript({});
        return items;
    }
    LRESULT selected_ = -2;
};

// The answer names the rows of the registered strings it reports; a present entry without a name
// drops its row; names are cut to 31 characters, read from at most 43 bytes, invalid UTF-8
// replaced; a count beyond eight reads eight entries. A later merge starts from the loaded names.
TEST_F(DeviceStampsTest, TheAnswerNamesTheRegisteredStrings)
{
    // Zeroed so that the names written by PutEntry end where their bytes end.
    DeviceStampList answer{};
    const SHORT count = 200;
    std::memcpy(answer.bytes, &count, sizeof count);
    std::string euros;
    for (int i = 0; i < 14; ++i) euros += "\xE2\x82\xAC";
    PutEntry(answer, 0, 1, 1, "Alpha");
    // The number inside an entry, not its position, picks the registered string: entry 1 names
    // string 3 and entry 2 is about string 2.
    PutEntry(answer, 1, 3, 1, "Gamma");
    PutEntry(answer, 2, 2, 1, "");
    // Forty characters, of which 31 remain: three runs of the ten letters and one more "a". The
    // "*" put in front is not counted in the 31.
    PutEntry(answer, 3, 4, 1, std::string("abcdefghij") + "abcdefghij" + "abcdefghij" + "abcdefghij");
    PutEntry(answer, 4, 5, 1, euros + "Z");  // 43 bytes, no terminator before entry 6's number
    // C3 opens a two-byte sequence but "(" cannot continue it, so that one byte becomes U+FFFD and
    // "(B" stays. The "(" also ends the hex escape, which would otherwise take in the B.
    PutEntry(answer, 5, 6, 1, "A\xC3(B");
    // Not present, so string 7 keeps its loaded name, without a star.
    PutEntry(answer, 6, 7, 0, "Hidden");
    PutEntry(answer, 7, 8, 1, "Eighth");
    Stamp_MergeDeviceStamps(&answer);

    Sheet& sheet = NewSheet();
    sheet.oem().nStampType = 1;
    sheet.oem().nRecordStamp = 3;
    const std::vector<std::string> items = Listed(sheet);
    const std::vector<std::string> expected = {"CPE_InvalidCopy",
                                               "CPE_COPY",
                                               "CPE_Invalid",
                                               "CPE_InternalUse",
                                               "CPE_Confidential",
                                               "CPE_DRAFT",
                                               "CPE_TopSecret",
                                               "CPE_IllegalCopy",
                                               "*Alpha",
                                               "*Gamma",
                                               "*abcdefghijabcdefghijabcdefghija",
                                               "*" + euros + "Z",
                                               "*A\xEF\xBF\xBD(B",
                                               "Registered 7",
                                               "*Eighth"};
    EXPECT_EQ(items, expected);
    // With all strings listed, string 3 would sit at row 8 + 3 - 1 = 10. Dropping string 2 moves
    // it up to 9.
    EXPECT_EQ(selected_, 9);  // "*Gamma": the selection finds the rows after the dropped one

    // Null undoes the merge: string 2 has its row again, giving 8 + 8 = 16 rows with string 3 back
    // at row 10.
    Stamp_MergeDeviceStamps(nullptr);
    const std::vector<std::string> again = Listed(sheet);
    ASSERT_EQ(again.size(), 16u);
    EXPECT_EQ(again[8], "Registered 1");
    EXPECT_EQ(again[10], "Registered 3");
}

// The distribution number dialog as the print-items page opens it.
class DistributionNumberTest : public CopyProtectTest {
protected:
    // Opens dialog 183 and returns its result. Unlike Run, act must press OK or Cancel itself; if
    // the dialog is still open afterwards, the script's next call returns false and the result is
    // IDCANCEL. Message boxes are recorded in boxes_ and answered with OK.
    INT_PTR Open(Sheet& sheet, const std::function<void(HWND)>& act)
    {
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
        bool acted = false;
        platform::SetModalScript([&](HWND d, int) {
            if (acted) return false;
            acted = true;
            act(d);
            return true;
        });
        const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), nullptr, 183, Stamp_DistributionNumberProc,
                                           reinterpret_cast<LPARAM>(&sheet.page));
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        return result;
    }
    // Sets the number field's text and sends EN_CHANGE, on which the dialog cuts the text, stores
    // the number and refreshes the preview.
    void Type(HWND dialog, const char16_t* text)
    {
        SetDlgItemTextW(dialog, 2109, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2109, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, 2109)));
    }
    std::vector<platform::MessageBoxRecord> boxes_;
};

std::string TextOf(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return wstr::ToUtf8(text);
}

// A letter cuts the number; the preview has eight digits with leading zeros or as many as needed.
TEST_F(DistributionNumberTest, TypedNumberAndPreview)
{
    Sheet& sheet = NewSheet();
    sheet.oem().dwStartNumber = 7;
    sheet.oem().bDigit = 0;
    std::string shown, eight, needed;
    LONG low = 0, high = 0;
    const INT_PTR result = Open(sheet, [&](HWND d) {
        SendDlgItemMessageW(d, 2110, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
        // The text is cut at the letter rather than having it removed: the result is 12, not 124.
        Type(d, u"12a4");
        shown = TextOf(d, 2109);
        eight = TextOf(d, 2169);
        // CheckDlgButton neither clears the other radio nor notifies the dialog, so both are set
        // by hand and the click is sent after them. The handler then finds the state a real click
        // would leave.
        CheckDlgButton(d, 2167, BST_UNCHECKED);
        CheckDlgButton(d, 2168, BST_CHECKED);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(2168, BN_CLICKED), 0);
        needed = TextOf(d, 2169);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 99999999);
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(eight, "00000012");
    EXPECT_EQ(needed, "12");
    EXPECT_EQ(sheet.oem().dwStartNumber, 12u);
    // The second radio stands for 1, digits as needed; the starting 0 gave the eight-digit
    // preview.
    EXPECT_EQ(sheet.oem().bDigit, 1u);
}

// 0 keeps the number; OK then quotes the model's range held within 1 to 99,999,999, and checks by it.
TEST_F(DistributionNumberTest, OutOfRangeQuotesTheRangeItUsed)
{
    struct Case {
        LONG min, max;
        const char16_t* typed;
        const char* quoted;
    };
    // The second case has limits wider than the dialog allows on both sides, so the quoted ones
    // are pulled in. The third is narrower and used as it is, with 501 just above its end.
    const Case cases[] = {{1, 99999999, u"0", "from 1 to 99999999"},
                          {0, 200000000, u"0", "from 1 to 99999999"},
                          {5, 500, u"501", "from 5 to 500"}};
    for (const Case& c : cases) {
        g_modelRecord->CPE_StartNumberMin = c.min;
        g_modelRecord->CPE_StartNumberMax = c.max;
        Sheet& sheet = NewSheet();
        sheet.oem().dwStartNumber = 9;
        // boxes_ gathers records over several Open calls, so it is emptied for the count of one
        // below.
        boxes_.clear();
        HWND focused = nullptr, edit = nullptr;
        const INT_PTR result = Open(sheet, [&](HWND d) {
            edit = GetDlgItem(d, 2109);
            Type(d, c.typed);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Focus is read while the dialog is still open, after the message box has been
            // answered; it should be back in the number field.
            focused = GetFocus();
        });
        EXPECT_EQ(result, IDCANCEL);  // left open by OK, then closed by the script
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string text = wstr::ToUtf8(reinterpret_cast<const WCHAR*>(boxes_[0].text.c_str()));
        EXPECT_NE(text.find(c.quoted), std::string::npos) << text;
        EXPECT_NE(text.find("\n(Start Number)"), std::string::npos) << text;
        EXPECT_EQ(focused, edit);
        EXPECT_EQ(sheet.oem().dwStartNumber, 9u);
    }
}

// Cancel after a valid number and a changed radio restores both.
TEST_F(DistributionNumberTest, CancelRestoresBoth)
{
    Sheet& sheet = NewSheet();
    sheet.oem().dwStartNumber = 3;
    sheet.oem().bDigit = 1;
    DWORD typedStored = 0;
    Open(sheet, [&](HWND d) {
        Type(d, u"4242");
        // Typing writes to the sheet at once, before OK. This captures 4242 in the open dialog,
        // which shows that Cancel really has something to put back.
        typedStored = sheet.oem().dwStartNumber;
        CheckDlgButton(d, 2167, BST_CHECKED);
        CheckDlgButton(d, 2168, BST_UNCHECKED);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(2167, BN_CLICKED), 0);
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(typedStored, 4242u);
    EXPECT_EQ(sheet.oem().dwStartNumber, 3u);
    EXPECT_EQ(sheet.oem().bDigit, 1u);
}

}  // namespace
