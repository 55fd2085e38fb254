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
#include "pages/page_services.h"
#include "pages/page_stamp.h"
#include "proc/proc_state.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;

constexpr int kDate = 2237, kFormatSample = 2059, kDateEdit = 2060, kDatePages = 2238, kDateColour = 2064,
              kDatePosition = 2066, kPage = 2239, kStartPage = 2240, kStartNum = 2241, kSample = 2549,
              kStartButton = 2550, kCover = 2077, kCoverList = 1051, kPageColour = 2080, kPagePosition = 2082,
              kDefault = 1032;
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
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
    }
    void Choose(HWND dialog, int combo, int index)
    {
        SendDlgItemMessageW(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(dialog, combo)));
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

TEST_F(DateTimeDialogTest, Probe)
{
    Sheet& sheet = NewSheet();
    g_modelRecord->DateTimePage_DlgType = 1;
    Run(sheet, [&](HWND d, int) {
        printf("pos sel %ld count %ld cover %ld/%ld stored pos %d cover %d tf %d\n",
               long(SendDlgItemMessageW(d, kDatePosition, CB_GETCURSEL, 0, 0)),
               long(SendDlgItemMessageW(d, kDatePosition, CB_GETCOUNT, 0, 0)),
               long(SendDlgItemMessageW(d, kCoverList, CB_GETCURSEL, 0, 0)),
               long(SendDlgItemMessageW(d, kCoverList, CB_GETCOUNT, 0, 0)), sheet.oem().DateTimePageNo.nDT_Position,
               sheet.oem().DateTimePageNo.nPN_PrintCover, sheet.oem().DPE_DateTime.wTimeFormat);
    }, IDCANCEL);
}

}  // namespace
