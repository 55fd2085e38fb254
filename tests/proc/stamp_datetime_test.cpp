// The date/time/page dialog of the Stamp/Composition page (templates 2055 and 191, by the model's
// dialog type) with the format and page-number start dialogs it opens: what OK stores and what
// stops it, the hidden lists, the ranges and their messages, the replacement of unused start
// fields, the samples, Default and Cancel.
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "model.h"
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

constexpr int kDate = 2237, kFormatSample = 2059, kDateEdit = 2060, kDateColour = 2064, kStartPage = 2240,
              kStartNum = 2241, kSample = 2549, kStartButton = 2550, kPageColour = 2080, kDefault = 1032;
constexpr int kDateList = 2085, kTimeCheck = 2086, kTimeList = 2087, kPreview = 2089;
constexpr int kFormatList = 2553, kChapter = 2555, kStartSample = 2560;

bool Shown(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE);
}

std::string Text(HWND dialog, int id)
{
    WCHAR text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return wstr::ToUtf8(text);
}

std::string Utf8(const std::u16string& text) { return wstr::ToUtf8(reinterpret_cast<const WCHAR*>(text.c_str())); }

class DateTimeDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        model_ = *g_modelRecord;
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        if (g_modelRecord) *g_modelRecord = model_;
        PageTest::TearDown();
    }
    Sheet& NewSheet() { return sheets_.emplace_back(); }
    // Opens the Stamp page and the dialog from its button; `act` sees the open dialog (and any
    // dialog it opens, with its depth), then `finish` is pressed on the dialog (0: none). The
    // result the script gave, 0 when the dialog was left open.
    INT_PTR Run(Sheet& sheet, const std::function<void(HWND, int)>& act, int finish)
    {
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        EXPECT_NE(page, nullptr);
        if (!page) return -1;
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth > 1) {
                act(dialog, depth);
                return true;
            }
            if (acted) return false;
            acted = true;
            act(dialog, depth);
            if (!finish) return false;
            result = finish;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(finish, BN_CLICKED), 0);
            return true;
        });
        Command(page, stamp::kDateTimeSetting, BN_CLICKED);
        platform::SetModalScript({});
        Close();
        return result;
    }
    void Type(HWND dialog, int edit, const char16_t* text)
    {
        SetDlgItemTextW(dialog, edit, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
    }
    void Choose(HWND dialog, int combo, int index)
    {
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
    }
    void Press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Click(HWND dialog, int id, bool checked)
    {
        CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
        Press(dialog, id);
    }
    ModelRecord model_{};
    std::deque<Sheet> sheets_;
    std::vector<platform::MessageBoxRecord> boxes_;
};

// The model's dialog type chooses the template and the ranges: type 1 the full dialog, types 2
// and 3 the short one, type 2 with both ranges 1 to 9999.
TEST_F(DateTimeDialogTest, TheDialogTypeChoosesTemplateAndRange)
{
    struct Case {
        LONG type;
        bool full;
        const char* range;
    };
    // The edit takes no more digits than the maximum has, so a number below the range is typed.
    const Case cases[] = {{1, true, "from 1 to 99999"}, {2, false, "from 1 to 9999"}, {3, false, "from 1 to 99999"}};
    for (const Case& c : cases) {
        g_modelRecord->DateTimePage_DlgType = c.type;
        g_modelRecord->PageNumberType = 1;
        Sheet& sheet = NewSheet();
        sheet.oem().DateTimePageNo.bPageNo = 1;
        sheet.oem().DateTimePageNo.nPN_StartPage = 4;
        boxes_.clear();
        bool full = false, skipLabel = false;
        const INT_PTR result = Run(
            sheet,
            [&](HWND d, int) {
                full = GetDlgItem(d, kFormatSample) != nullptr;
                skipLabel = GetDlgItem(d, 2573) != nullptr;
                Type(d, kStartPage, u"0");
                Press(d, IDOK);
            },
            0);
        EXPECT_EQ(result, 0) << c.type;
        EXPECT_EQ(full, c.full) << c.type;
        EXPECT_EQ(skipLabel, !c.full) << c.type;
        ASSERT_EQ(boxes_.size(), 1u) << c.type;
        const std::string text = Utf8(boxes_[0].text);
        EXPECT_NE(text.find(c.range), std::string::npos) << text;
        EXPECT_NE(text.find("\n(Start Page)"), std::string::npos) << text;
        EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_StartPage, 4) << c.type;
    }
}

// A rule that locks the date stamp, the page numbers or the start page shows the stop icon of that
// control (2195, 2196, 2236) in both templates, with the rule's message as the icon's tip.
TEST_F(DateTimeDialogTest, ARuleOnAStampControlShowsItsStopIconWithTheRulesTip)
{
    LoadRules(R"(
rule restriction {
  target "DPE_DateTime"
  value "DPE_DateTime" = "DPE_DateTimeOFF"
  when "Collate" = "CollateOFF"
  lock
  stopicon 401
}
rule restriction {
  target "DPE_PageNumber"
  value "DPE_PageNumber" = "DPE_PageNumberOFF"
  when "Collate" = "CollateOFF"
  lock
  stopicon 402
}
rule restriction {
  target "DPE_PageNumStartPage"
  value "DPE_PageNumStartPage" = "1"
  when "Collate" = "CollateOFF"
  lock
  stopicon 403
}
)");
    model_ = *g_modelRecord;  // the record of the library now loaded, put back at the end
    const struct {
        int control, icon, message;
    } locked[] = {{kDate, 2195, 401}, {2239, 2196, 402}, {kStartPage, 2236, 403}};
    for (LONG type : {1, 2}) {
        SCOPED_TRACE(type);
        g_modelRecord->DateTimePage_DlgType = type;
        Sheet& sheet = NewSheet();
        sheet.oem().bCollate = 0;
        sheet.oem().DateTimePageNo.bPageNo = 1;
        Run(
            sheet,
            [&](HWND d, int) {
                for (const auto& c : locked) {
                    SCOPED_TRACE(c.icon);
                    HWND icon = GetDlgItem(d, c.icon);
                    ASSERT_NE(icon, nullptr);
                    RECT box{};
                    GetWindowRect(icon, &box);
                    EXPECT_TRUE(IsWindowVisible(icon) && IsWindowEnabled(icon));
                    EXPECT_GT(box.right - box.left, 0) << "the icon stands where its control is";
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, c.control))) << "the rule locks the control";
                    const std::u16string message = cst_test::ToolTipMessage(c.message);
                    ASSERT_FALSE(message.empty());
                    const std::u16string tip = cst_test::StopIconTip(c.icon);
                    EXPECT_NE(tip.find(message), std::u16string::npos) << wstr::ToUtf8(tip.c_str());
                }
            },
            IDCANCEL);
    }
}

// With the second page-number type the start number belongs to the page-number start dialog:
// its field is hidden and not read at OK, and the sample shows the number by its format.
TEST_F(DateTimeDialogTest, PageNumberType2ShowsTheSampleInsteadOfTheStartNumber)
{
    g_modelRecord->DateTimePage_DlgType = 1;
    g_modelRecord->PageNumberType = 2;
    Sheet& sheet = NewSheet();
    DateTimePageNumber& d = sheet.oem().DateTimePageNo;
    d.bPageNo = 1;
    d.bPN_PageNumFormat = 0;
    d.nPN_StartNum = 5;
    bool startShown = true, sampleShown = false;
    std::string sample;
    const INT_PTR result = Run(
        sheet,
        [&](HWND dlg, int) {
            startShown = Shown(dlg, kStartNum);
            sampleShown = Shown(dlg, kSample);
            sample = Text(dlg, kSample);
            SetDlgItemTextW(dlg, kStartNum, u"0");  // not read
        },
        IDOK);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(startShown);
    EXPECT_TRUE(sampleShown);
    EXPECT_EQ(sample, "P5");
    EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_StartNum, 5);
    EXPECT_TRUE(boxes_.empty());
}

// The colour lists are never shown; OK keeps a stored colour, with or without a row of its own.
TEST_F(DateTimeDialogTest, HiddenColourListsKeepTheStoredColours)
{
    g_modelRecord->DateTimePage_DlgType = 1;
    for (SHORT colour : {1, 2, 3, 4, 5, 6, 7, 9}) {
        Sheet& sheet = NewSheet();
        sheet.oem().DateTimePageNo.nDT_Color = colour;
        sheet.oem().DateTimePageNo.nPN_PrintNumColor = colour;
        bool shown = true;
        const INT_PTR result = Run(
            sheet,
            [&](HWND d, int) {
                shown = Shown(d, kDateColour) || Shown(d, kPageColour);
                Click(d, kDate, true);  // a change OK must store
            },
            IDOK);
        EXPECT_EQ(result, IDOK);
        EXPECT_FALSE(shown);
        EXPECT_EQ(sheet.oem().DateTimePageNo.bDateTime, 1) << colour;
        EXPECT_EQ(+sheet.oem().DateTimePageNo.nDT_Color, colour);
        EXPECT_EQ(+sheet.oem().DateTimePageNo.nPN_PrintNumColor, colour);
    }
}

// With page numbers off, a start page out of range is replaced by the default and OK succeeds;
// with them on, it stops OK with the range message.
TEST_F(DateTimeDialogTest, AnUnusedStartPageOutOfRangeIsReplaced)
{
    g_modelRecord->DateTimePage_DlgType = 1;
    g_modelRecord->PageNumberType = 1;
    for (bool on : {false, true}) {
        Sheet& sheet = NewSheet();
        sheet.oem().DateTimePageNo.bPageNo = on;
        sheet.oem().DateTimePageNo.nPN_StartPage = 6;
        boxes_.clear();
        std::string shown;
        const INT_PTR result = Run(
            sheet,
            [&](HWND d, int) {
                Type(d, kStartPage, u"0");
                Press(d, IDOK);
                shown = Text(d, kStartPage);
            },
            0);
        if (on) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(boxes_.size(), 1u);
            EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_StartPage, 6);
        } else {
            // OK ended the dialog: the script's cancel that followed found nothing to restore.
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(shown, "1");
            EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_StartPage, 1);
        }
    }
}

// Typing a letter cuts the start page at it.
TEST_F(DateTimeDialogTest, ALetterCutsTheStartPage)
{
    Sheet& sheet = NewSheet();
    sheet.oem().DateTimePageNo.bPageNo = 1;
    std::string shown;
    Run(
        sheet,
        [&](HWND d, int) {
            Type(d, kStartPage, u"12x4");
            shown = Text(d, kStartPage);
        },
        IDOK);
    EXPECT_EQ(shown, "12");
    EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_StartPage, 12);
}

// Cancel puts back the date format the format dialog's OK stored.
TEST_F(DateTimeDialogTest, CancelAfterTheFormatDialogsOkRestoresTheDateFormat)
{
    g_modelRecord->DateTimePage_DlgType = 1;
    Sheet& sheet = NewSheet();
    sheet.oem().DateTimePageNo.bDateTime = 1;
    sheet.oem().DPE_DateTime.wDateFormat = 0;
    WORD afterFormat = 0;
    std::string sample;
    Run(
        sheet,
        [&](HWND d, int depth) {
            if (depth == 1) {
                Press(d, kDateEdit);
                afterFormat = sheet.oem().DPE_DateTime.wDateFormat;
                sample = Text(d, kFormatSample);
                return;
            }
            Choose(d, kDateList, 4);  // "DateFormat_MMDDYY" 2
            Press(d, IDOK);
        },
        IDCANCEL);
    EXPECT_EQ(afterFormat, 2);
    EXPECT_EQ(sample, "MM/DD/YYYY");  // the row's name without its brackets
    EXPECT_EQ(sheet.oem().DPE_DateTime.wDateFormat, 0);
}

// The format dialog edits the record of its caller only: the copy protection's (1) or the date
// stamp's (2).
TEST_F(DateTimeDialogTest, TheFormatDialogEditsItsCallersRecord)
{
    for (BYTE caller : {kDateTimeCallerCopyProtect, kDateTimeCallerDateStamp}) {
        Sheet& sheet = NewSheet();
        const OEMDEV before = sheet.oem();
        Stamp_SetDateTimeFormatCaller(&sheet.page, caller);
        platform::SetModalScript([&](HWND d, int) {
            Choose(d, kDateList, 1);  // "DateFormat_DDMYYYY" 3
            Click(d, kTimeCheck, true);
            Choose(d, kTimeList, 1);  // "TimeFormat_HHMM" 2
            Press(d, IDOK);
            return true;
        });
        const INT_PTR result = MyDialogBox(Ui_DialogLibrary(), nullptr, 2083, Stamp_DateTimeFormatProc,
                                           reinterpret_cast<LPARAM>(&sheet.page));
        platform::SetModalScript({});
        EXPECT_EQ(result, IDOK);
        const DateTimeFormat& edited =
            caller == kDateTimeCallerCopyProtect ? sheet.oem().CP_DateTime : sheet.oem().DPE_DateTime;
        const DateTimeFormat& other =
            caller == kDateTimeCallerCopyProtect ? sheet.oem().DPE_DateTime : sheet.oem().CP_DateTime;
        const DateTimeFormat& otherBefore =
            caller == kDateTimeCallerCopyProtect ? before.DPE_DateTime : before.CP_DateTime;
        EXPECT_EQ(+edited.wDateFormat, 3);
        EXPECT_EQ(DWORD{edited.bTimeFormat}, 1u);
        EXPECT_EQ(+edited.wTimeFormat, 2);
        EXPECT_EQ(std::memcmp(&other, &otherBefore, sizeof other), 0) << int(caller);
    }
}

// Default selects the default rows and clears the time box; a stored format without a row
// selects nothing and stops OK on the date list.
TEST_F(DateTimeDialogTest, FormatDefaultAndAFormatWithoutARow)
{
    Sheet& sheet = NewSheet();
    sheet.oem().DPE_DateTime = {7, 1, 2};
    Stamp_SetDateTimeFormatCaller(&sheet.page, kDateTimeCallerDateStamp);
    LRESULT dateBefore = 0, dateAfter = -1, timeAfter = -1;
    UINT timeBox = BST_CHECKED;
    HWND focused = nullptr, dateList = nullptr;
    std::string preview;
    platform::SetModalScript([&](HWND d, int) {
        dateList = GetDlgItem(d, kDateList);
        dateBefore = SendMessageW(dateList, CB_GETCURSEL, 0, 0);
        Press(d, IDOK);
        focused = GetFocus();
        Press(d, kDefault);
        dateAfter = SendMessageW(dateList, CB_GETCURSEL, 0, 0);
        timeAfter = SendDlgItemMessageW(d, kTimeList, CB_GETCURSEL, 0, 0);
        timeBox = IsDlgButtonChecked(d, kTimeCheck);
        preview = Text(d, kPreview);
        Press(d, IDCANCEL);
        return true;
    });
    MyDialogBox(Ui_DialogLibrary(), nullptr, 2083, Stamp_DateTimeFormatProc, reinterpret_cast<LPARAM>(&sheet.page));
    platform::SetModalScript({});
    EXPECT_EQ(dateBefore, CB_ERR);
    EXPECT_EQ(focused, dateList);
    EXPECT_EQ(dateAfter, 0);  // "DateFormat_YYMMDD", the first row
    EXPECT_EQ(timeAfter, 0);  // "TimeFormat_HMMI"
    EXPECT_EQ(timeBox, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(preview, "YYYY/MM/DD");                    // the date alone, no trailing blank
    EXPECT_EQ(sheet.oem().DPE_DateTime.wDateFormat, 7);  // Cancel
}

// The page-number start dialog from the date/time/page dialog: the sample by format, and the
// chapter range message at OK.
TEST_F(DateTimeDialogTest, PageNumberStartSamplesAndChapterRange)
{
    g_modelRecord->DateTimePage_DlgType = 1;
    g_modelRecord->PageNumberType = 2;
    struct Sample {
        int format;
        const char* text;
    };
    const Sample samples[] = {{0, "P5"}, {1, "5/n"}, {4, "3-5"}};
    for (const Sample& c : samples) {
        Sheet& sheet = NewSheet();
        DateTimePageNumber& d = sheet.oem().DateTimePageNo;
        d.bPageNo = 1;
        d.nPN_StartNum = 5;
        d.nPN_ChapterNum = 3;
        std::string shown, outer;
        Run(
            sheet,
            [&](HWND dlg, int depth) {
                if (depth == 1) {
                    Press(dlg, kStartButton);
                    outer = Text(dlg, kSample);
                    return;
                }
                Choose(dlg, kFormatList, c.format);
                shown = Text(dlg, kStartSample);
                Press(dlg, IDOK);
            },
            IDOK);
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(outer, c.text);
        EXPECT_EQ(sheet.oem().DateTimePageNo.bPN_PageNumFormat, c.format);
    }
    for (const char16_t* chapter : {u"0", u"101"}) {
        Sheet& sheet = NewSheet();
        sheet.oem().DateTimePageNo.bPageNo = 1;
        sheet.oem().DateTimePageNo.nPN_ChapterNum = 3;
        boxes_.clear();
        Run(
            sheet,
            [&](HWND dlg, int depth) {
                if (depth == 1) {
                    Press(dlg, kStartButton);
                    return;
                }
                Type(dlg, kChapter, chapter);
                Press(dlg, IDOK);
                Press(dlg, IDCANCEL);
            },
            IDCANCEL);
        ASSERT_EQ(boxes_.size(), 1u);
        const std::string text = Utf8(boxes_[0].text);
        EXPECT_NE(text.find("from 1 to 100"), std::string::npos) << text;
        EXPECT_EQ(sheet.oem().DateTimePageNo.nPN_ChapterNum, 3);
    }
}

}  // namespace
