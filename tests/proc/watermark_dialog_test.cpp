// The watermark edit dialog (template 111) opened from the Stamp/Composition page's Edit button
// and played through its controls: built-in watermarks stay, names stay unique, deleting,
// moving, the density and angle fields, the position sliders and the font list, Cancel, and what
// the sheet keeps after OK.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dialog_picture.h"
#include "gdi32/surface_dc.h"
#include "page_fixture.h"
#include "cst/cst_display.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "devmode/user_registry.h"
#include "docpages/page_stamp.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "ui/ui_watermark_store.h"
#include "ui/ui_watermarks.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
using namespace stamp;

enum : int {
    kList = 1681,
    kUp = 1679,
    kDown = 1680,
    kName = 1677,
    kText = 1678,
    kNewAdd = 1602,
    kDelete = 1684,
    kAngle = 1344,
    kDensity = 1675,
    kSharing = 1581,
    kDefaultButton = 1032,
    kSize = 1689,
    kTransparent = 1056,
    kWatermarkPreview = 1693,
    kDensitySample = 1451,
    kFont = 1350,
};

std::u16string Text(const void* text, size_t units)
{
    std::u16string out;
    const BYTE* at = static_cast<const BYTE*>(text);
    for (size_t i = 0; i < units; ++i) {
        WCHAR c;
        std::memcpy(&c, at + i * sizeof c, sizeof c);
        if (!c) break;
        out += c;
    }
    return out;
}
#define TEXT_OF(field) Text((field), sizeof(field) / sizeof(WCHAR))

class WatermarkDialogTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(box);
            return answer_;
        });
    }
    void TearDown() override
    {
        platform::SetMessageBoxScript({});
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // A sheet of the installed printer (so that its user may administer it) with the Stamp page.
    HWND OpenSheet()
    {
        Sheet& sheet = sheets_.emplace_back();
        HANDLE printer = Open();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        sheet_ = &sheet;
        return OpenPage(204, Prc_DocWOProc, sheet);
    }
    void Click(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void Edit(HWND dialog, int id, const char16_t* text)
    {
        SetDlgItemTextW(dialog, id, text);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // New/Add pressed and the new watermark named `name` with the text `text`.
    void AddWatermark(HWND dialog, const char16_t* name, const char16_t* text)
    {
        Click(dialog, kNewAdd);
        Edit(dialog, kName, name);
        Edit(dialog, kText, text);
    }
    void Choose(HWND dialog, int index)
    {
        SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kList)));
    }
    // Opens the dialog from the page, lets `act` work in it, then presses `finish`. The result,
    // or 0 when the dialog stayed open (it is then cancelled).
    INT_PTR Run(HWND page, const std::function<void(HWND)>& act, int finish)
    {
        INT_PTR result = 0;
        bool acted = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (acted) {
                result = 0;
                return false;
            }
            acted = true;
            act(dialog);
            result = finish;
            Click(dialog, finish);
            return true;
        });
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kWatermarkEdit, BN_CLICKED), 0);
        platform::SetModalScript({});
        return result;
    }
    bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
    LRESULT Count(HWND dialog) { return SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0); }
    SheetWatermarks Lists() { return Ui_GetSheetWatermarks(&sheet_->page); }

    std::deque<Sheet> sheets_;
    Sheet* sheet_ = nullptr;
    std::vector<platform::MessageBoxRecord> boxes_;
    int answer_ = IDYES;
};

TEST_F(WatermarkDialogTest, ABuiltInWatermarkCannotBeDeletedOrUnsharedButAUsersOwnCan)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Run(
        page,
        [&](HWND dialog) {
            ASSERT_EQ(Count(dialog), 3);  // the three built-in watermarks of the shipped data
            Choose(dialog, 1);
            EXPECT_FALSE(Enabled(dialog, kDelete));
            EXPECT_FALSE(Enabled(dialog, kSharing));
            EXPECT_TRUE(Enabled(dialog, kNewAdd));
            // "Default" on a built-in one gives the built-in record back, its own title and text too.
            Edit(dialog, kText, u"Changed");
            Click(dialog, kDefaultButton);
            EXPECT_EQ(TEXT_OF(sheet_->oem().WmkInfo.szWmkStr), u"DRAFT");

            Click(dialog, kNewAdd);
            ASSERT_EQ(Count(dialog), 4);
            Edit(dialog, kName, u"Mine");
            Edit(dialog, kText, u"Private");
            // A new watermark of an administrator is shared; unsharing makes it the user's own.
            EXPECT_EQ(IsDlgButtonChecked(dialog, kSharing), BST_CHECKED);
            CheckDlgButton(dialog, kSharing, BST_UNCHECKED);
            Click(dialog, kSharing);
            EXPECT_EQ(Wm_CountSharedItems(dialog), 3);
            EXPECT_EQ(Wm_CountPrivateItems(dialog), 1);
            EXPECT_TRUE(Enabled(dialog, kDelete));
            // "Default" on the user's own keeps the typed name and text, the rest from the template.
            SendDlgItemMessageW(dialog, kDensity, TBM_SETPOS, TRUE, 255);
            SendMessageW(dialog, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDensity)));
            EXPECT_EQ(DWORD{sheet_->oem().WmkInfo.crColor}, 0u);  // density 255 is black
            Click(dialog, kDefaultButton);
            const WatermarkInfo& m = sheet_->oem().WmkInfo;
            EXPECT_EQ(TEXT_OF(m.szWmkTitle), u"Mine");
            EXPECT_EQ(TEXT_OF(m.szWmkStr), u"Private");
            EXPECT_EQ(m.wSize, 72);
            EXPECT_EQ(m.wFrame, 1);
            EXPECT_EQ(m.bBkGrnd, 1);
            EXPECT_EQ(DWORD{m.crColor}, 0x7F7F7Fu);  // the grey of the data's "WM_TextDensity" 128: 255 - 128
        },
        IDOK);
    const SheetWatermarks lists = Lists();
    EXPECT_EQ(lists.sharedCount, 3);
    ASSERT_EQ(lists.userCount, 1);
    EXPECT_EQ(TEXT_OF(lists.user[0].szWmkTitle), u"Mine");
    EXPECT_EQ(lists.orderCount, 4);
}

TEST_F(WatermarkDialogTest, ANameInUseIsRefusedWhileOneDifferingInCaseIsAccepted)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    struct Case {
        const char16_t* name;
        bool accepted;
    };
    const Case cases[] = {{u"Draft", false}, {u"DRAFT", true}, {u"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::u16string(c.name).size()));
        boxes_.clear();
        const INT_PTR result = Run(
            page,
            [&](HWND dialog) {
                Choose(dialog, 0);
                Edit(dialog, kName, c.name);
            },
            IDOK);
        EXPECT_EQ(result == IDOK, c.accepted);
        if (!c.accepted) {
            ASSERT_EQ(boxes_.size(), 1u);
            if (c.name[0]) {
                EXPECT_NE(boxes_[0].text.find(u"The name is already in use."), std::u16string::npos);
                EXPECT_NE(boxes_[0].text.find(c.name), std::u16string::npos);
            } else {
                EXPECT_NE(boxes_[0].text.find(u"Nothing has been entered."), std::u16string::npos);
            }
        }
    }
}

TEST_F(WatermarkDialogTest, AnAngleOutOfRangeIsReportedAtOkAndALoneMinusChangesNothing)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    const INT_PTR result = Run(
        page,
        [&](HWND dialog) {
            Choose(dialog, 0);
            const SHORT before = sheet_->oem().WmkInfo.nAngle;
            Edit(dialog, kAngle, u"-");
            EXPECT_EQ(sheet_->oem().WmkInfo.nAngle, before);
            Edit(dialog, kAngle, u"-30");
            EXPECT_EQ(sheet_->oem().WmkInfo.nAngle, -30);
            Edit(dialog, kAngle, u"181");
            EXPECT_EQ(sheet_->oem().WmkInfo.nAngle, -30);
        },
        IDOK);
    EXPECT_EQ(result, 0);  // stays open
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].text.find(u"-180 to 180"), std::u16string::npos);
}

TEST_F(WatermarkDialogTest, DeletingTheLastSelectsTheOneBeforeAndTheOnlyOneLeavesTheTemplate)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Run(
        page,
        [&](HWND dialog) {
            AddWatermark(dialog, u"One", u"1");
            AddWatermark(dialog, u"Two", u"2");
            ASSERT_EQ(Count(dialog), 5);
            answer_ = IDNO;
            Click(dialog, kDelete);
            EXPECT_EQ(Count(dialog), 5);
            answer_ = IDYES;
            Click(dialog, kDelete);
            ASSERT_EQ(Count(dialog), 4);
            EXPECT_EQ(sheet_->oem().wWmkListPos, 3);
            EXPECT_EQ(TEXT_OF(sheet_->oem().WmkInfo.szWmkTitle), u"One");
        },
        IDOK);
    EXPECT_EQ(Lists().orderCount, 4);
}

TEST_F(WatermarkDialogTest, MovesChangeOnlyTheOrderAndCancelKeepsEverything)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    const OEMDEV before = sheet_->oem();
    EXPECT_EQ(Run(
                  page,
                  [&](HWND dialog) {
                      Choose(dialog, 2);
                      Click(dialog, kUp);
                      Edit(dialog, kSize, u"300");
                  },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&before, &sheet_->oem(), sizeof before), 0);
    EXPECT_EQ(std::string(Lists().order[2].key), "WM_003");

    Run(
        page,
        [&](HWND dialog) {
            Choose(dialog, 2);
            Click(dialog, kUp);
            EXPECT_EQ(sheet_->oem().wWmkListPos, 1);
        },
        IDOK);
    const SheetWatermarks lists = Lists();
    ASSERT_EQ(lists.orderCount, 3);
    EXPECT_EQ(std::string(lists.order[0].key), "WM_001");
    EXPECT_EQ(std::string(lists.order[1].key), "WM_003");
    EXPECT_EQ(std::string(lists.order[2].key), "WM_002");
    // The shared list follows the list order of the shared entries.
    EXPECT_EQ(std::string(lists.shared[1].szKey), "WM_003");
}

// A set that restores the watermark lists, taken by picking it in the Easy Set combo or by opening
// the sheet on settings that came from it, leaves lists the dialog can still add to: at OK the two
// new watermarks (one shared, one the user's own) join the set's lists and nothing is lost.
TEST_F(WatermarkDialogTest, WatermarksAddedAfterAnEasySetRestoredTheListsJoinTheSetsOnes)
{
    WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
    ASSERT_TRUE(Mdl_GetPrinterName(Open(), printer, MAX_PATH));
    ASSERT_TRUE(Mdl_GetPrinterDriverName(Open(), driver, nullptr));
    const auto storeOwn = [&](const char16_t* title) {
        WatermarkInfo record{};
        std::memcpy(record.szWmkTitle, title, std::char_traits<char16_t>::length(title) * sizeof(WCHAR));
        std::memcpy(record.szWmkStr, title, std::char_traits<char16_t>::length(title) * sizeof(WCHAR));
        std::memcpy(record.szFontName, u"Arial", 5 * sizeof(WCHAR));
        record.nStyle = 1, record.wSize = 72, record.wFrame = 1;
        ASSERT_TRUE(Wm_SaveUserList(printer, driver, &record, 1));
    };
    // "Mine" restores the watermarks: the three built-in ones and the user's own "Note". The user's
    // own list holds "Other" by the time the set is taken again.
    storeOwn(u"Note");
    {
        Sheet& owner = sheets_.emplace_back();
        HANDLE handle = Open();
        std::memcpy(owner.bytes.data() + sheet_context::kPrinter, &handle, sizeof handle);
        Ui_LoadSheetWatermarks(&owner.page);
        const BYTE flags[8] = {0, 0, 0, 0, 0, 1, 0, 0};
        EasySetRecord* record = Es_BuildEasySetRecord(u"Mine", u"", flags, 0, 0, 0, Open(), &owner.oem(), &owner.page);
        Ui_FreeSheetWatermarks(&owner.page);
        ASSERT_NE(record, nullptr);
        EasySetList list{};
        ASSERT_TRUE(Es_AppendSet(&list, record, 1));
        ASSERT_TRUE(Es_SavePrivateSets(&list, Mdl_VendorWord(), printer, driver));
        Es_FreeSets(&list);
    }
    storeOwn(u"Other");

    const struct {
        const char* how;
        bool openedOnTheSet;
    } cases[] = {{"picked in the Easy Set combo", false}, {"the sheet opened on the set's settings", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Sheet& sheet = sheets_.emplace_back();
        HANDLE handle = Open();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &handle, sizeof handle);
        if (c.openedOnTheSet) {
            sheet.oem().byEasySetKind = 2;  // a private set
            std::memcpy(sheet.oem().szEasySetName, u"Mine", 4 * sizeof(WCHAR));
        }
        sheet_ = &sheet;
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr);
        if (!c.openedOnTheSet) {
            HWND combo = GetDlgItem(page, kEasySetCombo);
            const LRESULT at =
                SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Mine"));
            ASSERT_GE(at, 0);
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            Command(page, kEasySetCombo, CBN_SELENDOK);
        }
        ASSERT_EQ(Lists().userCount, 1);
        ASSERT_EQ(TEXT_OF(Lists().user[0].szWmkTitle), u"Note") << "the set's own list is back";

        const INT_PTR result = Run(
            page,
            [&](HWND dialog) {
                ASSERT_EQ(Count(dialog), 4);
                AddWatermark(dialog, u"One", u"1");
                AddWatermark(dialog, u"Two", u"2");
                CheckDlgButton(dialog, kSharing, BST_UNCHECKED);
                Click(dialog, kSharing);
                ASSERT_EQ(Count(dialog), 6);
            },
            IDOK);
        EXPECT_EQ(result, IDOK);
        const SheetWatermarks lists = Lists();
        ASSERT_EQ(lists.sharedCount, 4);
        EXPECT_EQ(std::string(lists.shared[2].szKey), "WM_003");
        EXPECT_EQ(TEXT_OF(lists.shared[3].szWmkTitle), u"One");
        ASSERT_EQ(lists.userCount, 2);
        EXPECT_EQ(TEXT_OF(lists.user[0].szWmkTitle), u"Note");
        EXPECT_EQ(TEXT_OF(lists.user[1].szWmkTitle), u"Two");
        ASSERT_EQ(lists.orderCount, 6);
        for (LONG i = 0; i < lists.orderCount; ++i)
            EXPECT_NE(Ui_FindOrderedWatermark(&sheet.page, &lists.order[i]), nullptr) << i;
        EXPECT_EQ(TEXT_OF(lists.order[5].name), u"Two");
        Close();
    }
}

}  // namespace

namespace {

std::u16string Tip(int number)
{
    WCHAR text[kMessageChars];
    Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
    return std::u16string(wstr::View(text));
}

}  // namespace

// The preview shows the watermark in its own grey on a true-colour display and on a display of
// 256 colours alike: there it goes up through a palette that holds the watermark colour and its
// lighter form, where the display's own colours would have shown the nearest system grey. Density
// 175 makes the colour 0x505050; transparent text shows each channel as c / 2 + 125 (0xA5A5A5).
TEST_F(WatermarkDialogTest, ThePreviewShowsTheWatermarkGreyOnAPaletteDisplayToo)
{
    const struct {
        int displayBits;
        bool transparent;
        COLORREF shown;
    } cases[] = {{32, false, 0x505050}, {32, true, 0xA5A5A5}, {8, false, 0x505050}, {8, true, 0xA5A5A5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.displayBits << " bits, transparent " << c.transparent);
        platform::SetDisplayBitsPerPixel(c.displayBits);
        HWND page = OpenSheet();
        ASSERT_NE(page, nullptr);
        int matching = 0;
        Run(
            page,
            [&](HWND dialog) {
                EXPECT_EQ(GetDeviceCaps(GetDC(dialog), BITSPIXEL), c.displayBits);
                Click(dialog, kNewAdd);
                Edit(dialog, kName, u"Grey");
                Edit(dialog, kText, u"MMMM");
                Edit(dialog, kSize, u"300");
                SendDlgItemMessageW(dialog, kDensity, TBM_SETPOS, TRUE, 175);
                SendMessageW(dialog, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDensity)));
                CheckDlgButton(dialog, kTransparent, c.transparent ? BST_CHECKED : BST_UNCHECKED);
                Click(dialog, kTransparent);
                ASSERT_EQ(DWORD{sheet_->oem().WmkInfo.crColor}, 0x505050u);
                platform::RunUntilIdle();
                const auto picture = qeldialog::ShownWindowPicture(dialog);
                ASSERT_NE(picture, nullptr);
                RECT preview{};
                GetWindowRect(GetDlgItem(dialog, kWatermarkPreview), &preview);
                RECT window{};
                GetWindowRect(dialog, &window);
                for (LONG y = preview.top; y < preview.bottom; ++y)
                    for (LONG x = preview.left; x < preview.right; ++x)
                        matching += platform::gdi::SurfacePixel(*picture, x - window.left, y - window.top) == c.shown;
            },
            IDCANCEL);
        EXPECT_GT(matching, 20);
        Close();
    }
    platform::SetDisplayBitsPerPixel(32);
}

// The tools of the tooltip windows that received TTM_ADDTOOLW, by the window each tool covers.
std::map<HWND, std::u16string> ToolTexts(const std::set<HWND>& tooltips)
{
    std::map<HWND, std::u16string> tools;
    for (HWND tip : tooltips) {
        const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            WCHAR text[600] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.lpszText = text;
            SendMessageW(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool));
            tool.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 600, reinterpret_cast<LPARAM>(&tool));
            tools[tool.hwnd] = text;
        }
    }
    return tools;
}

// The information icons beside the two position sliders carry their tips ("ToolChipStr" 180 for
// the vertical slider, 181 for the horizontal one) and paint their balloons (405 over mask 406,
// 200 over mask 201); the density slider has a tick every 32 steps of 0 to 255, and the sample
// beside it shows the grey of the density.
TEST_F(WatermarkDialogTest, TheSliderIconsTellTheirTipsAndTheDensitySampleShowsItsGrey)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    std::set<HWND> tooltips;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == TTM_ADDTOOLW) tooltips.insert(e.window);
    });
    platform::gdi::RecordAllDrawing(true);
    Run(
        page,
        [&](HWND dialog) {
            platform::SetMessageObserver({});
            const std::map<HWND, std::u16string> tools = ToolTexts(tooltips);
            const struct {
                int icon, text;
            } icons[] = {{1439, 180}, {1440, 181}};
            for (const auto& i : icons) {
                SCOPED_TRACE(i.icon);
                const auto tool = tools.find(GetDlgItem(dialog, i.icon));
                ASSERT_NE(tool, tools.end());
                EXPECT_EQ(tool->second, Tip(i.text));
                EXPECT_FALSE(tool->second.empty());
            }
            EXPECT_EQ(SendDlgItemMessageW(dialog, kDensity, TBM_GETNUMTICS, 0, 0), 9);  // 0, 32, ... 224, 255
            SendDlgItemMessageW(dialog, kDensity, TBM_SETPOS, TRUE, 100);
            SendMessageW(dialog, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDensity)));
            platform::RunUntilIdle();
            const auto picture = qeldialog::ShownWindowPicture(dialog);
            ASSERT_NE(picture, nullptr);
            RECT sample{}, window{};
            GetWindowRect(GetDlgItem(dialog, kDensitySample), &sample);
            GetWindowRect(dialog, &window);
            EXPECT_EQ(platform::gdi::SurfacePixel(*picture, (sample.left + sample.right) / 2 - window.left,
                                                  (sample.top + sample.bottom) / 2 - window.top),
                      COLORREF{0x9B9B9B});  // 255 - 100
        },
        IDCANCEL);
    platform::SetMessageObserver({});
    std::string drawn;
    for (const std::string& call : platform::gdi::TakeRecordedDrawing()) drawn += call + "\n";
    platform::gdi::RecordAllDrawing(false);
    for (const char* bitmap : {"bitmap 405\n", "bitmap 406\n", "bitmap 200\n", "bitmap 201\n"})
        EXPECT_NE(drawn.find(bitmap), std::string::npos) << bitmap;
}

// The font list shows the whole name of a face wider than the list beside the dropped list, and
// closing the list takes the tip away.
TEST_F(WatermarkDialogTest, TheFontListShowsTheWholeNameOfAWideFace)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    const std::u16string wide = u"A Face Whose Family Name Is Far Wider Than The Font List";
    Run(
        page,
        [&](HWND dialog) {
            HWND fonts = GetDlgItem(dialog, kFont);
            const LRESULT at = SendMessageW(fonts, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
            SetFocus(fonts);
            SendMessageW(fonts, CB_SHOWDROPDOWN, TRUE, 0);
            HWND list = FindWindowW(u"ComboLBox", nullptr);
            ASSERT_NE(list, nullptr);
            SendMessageW(fonts, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SendMessageW(fonts, WM_CTLCOLORLISTBOX, 0, reinterpret_cast<LPARAM>(list));
            HWND tip = Ui_WorkAreaField<HWND>(&sheet_->page, sheet_context::kWorkAreaComboFitTip);
            ASSERT_NE(tip, nullptr);
            EXPECT_TRUE(IsWindowVisible(tip));
            WCHAR text[300] = {};
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.lpszText = text;
            ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
            tool.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 300, reinterpret_cast<LPARAM>(&tool));
            EXPECT_EQ(std::u16string(text), wide);
            SendMessageW(fonts, CB_SHOWDROPDOWN, FALSE, 0);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFont, CBN_CLOSEUP), reinterpret_cast<LPARAM>(fonts));
            EXPECT_EQ(Ui_WorkAreaField<HWND>(&sheet_->page, sheet_context::kWorkAreaComboFitTip), nullptr);
        },
        IDCANCEL);
}

// Help runs the text-fit check of the dialog's controls when the printer's "ClipTest" value is
// set and the left Shift, Ctrl and Alt keys are held; otherwise it opens topic 5000.
TEST_F(WatermarkDialogTest, HelpChecksTheTextsFitInClipTestModeAndOpensTheTopicOtherwise)
{
    DWORD value = 1;
    WCHAR name[] = u"ClipTest";
    ASSERT_EQ(SetPrinterDataW(Open(), name, REG_DWORD, reinterpret_cast<LPBYTE>(&value), sizeof value), ERROR_SUCCESS);
    for (bool keys : {true, false}) {
        SCOPED_TRACE(keys);
        for (int key : {VK_LSHIFT, VK_LCONTROL, VK_LMENU}) platform::SetKeyDown(key, keys);
        HWND page = OpenSheet();
        ASSERT_NE(page, nullptr);
        platform::TakeDebugOutput();
        platform::TakeHelpCalls();
        Run(
            page, [&](HWND dialog) { Click(dialog, 9); }, IDCANCEL);
        for (int key : {VK_LSHIFT, VK_LCONTROL, VK_LMENU}) platform::SetKeyDown(key, false);
        const std::vector<std::u16string> lines = platform::TakeDebugOutput();
        const std::vector<platform::HelpCall> help = platform::TakeHelpCalls();
        if (keys) {
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines.front(), u"********** Edit Watermark Tab Start  ********************\n");
            EXPECT_EQ(lines.back(), u"********** Edit Watermark Tab Finish ********************\n");
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
                return line.find(u"WM_Box Combo -- ") != std::u16string::npos;
            }));
            EXPECT_TRUE(help.empty());
        } else {
            EXPECT_TRUE(lines.empty());
            ASSERT_EQ(help.size(), 1u);
            EXPECT_EQ(help[0].data, 5000u);
        }
        Close();
    }
}

// The icons beside the list, the edit controls, the sharing box and the title tell why the
// selected watermark cannot be changed: they read the selection, its key, the counts of the
// list, the work area's watermark flags and the user's right to administer the printer.
TEST_F(WatermarkDialogTest, TheIconsTellWhyTheSelectedWatermarkCannotBeChanged)
{
    platform::PrinterInstall limited;
    limited.name = u"Print Only Printer";
    limited.port = u"IP_192.0.2.13";
    limited.driverName = spool_test::kDriver;
    limited.allowedAccess = PRINTER_ACCESS_USE;
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    constexpr int kHidden = -1;
    const struct {
        const char* what;
        bool administer;
        bool addOwn;  // add a watermark of the user's own and keep it selected; else built-in 1
        LONG flags;
        int list, edit, sharing, title;  // 2217, 2218, 2219, 2547: hidden, 0 (shown, no text) or the message
    } cases[] = {
        {"administrator, built-in watermark", true, false, 0, 0, 185, 0, kHidden},
        {"administrator, the shared current one has a key", true, false, 0x20, 0, 185, 186, kHidden},
        {"user, own watermark while shared ones are edited", false, true, 0x20, 0, 184, 20, 151},
        {"user, own watermark, both flags", false, true, 0x60, 0, kHidden, 20, kHidden},
        {"user, built-in watermark", false, false, 0x20, 0, 185, 20, kHidden},
    };
    for (const auto& c : cases) {
        Sheet& sheet = sheets_.emplace_back();
        HANDLE printer = Open(PRINTER_ACCESS_USE, c.administer ? spool_test::kPrinter : u"Print Only Printer");
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        sheet_ = &sheet;
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr) << c.what;
        std::vector<std::pair<int, int>> seen;
        Run(
            page,
            [&](HWND dialog) {
                if (c.addOwn) {
                    Click(dialog, kNewAdd);
                    Edit(dialog, kName, u"Mine");
                    Edit(dialog, kText, u"Private");
                } else {
                    Choose(dialog, 1);
                }
                cst_work_area::Write(sheet.workArea(), cst_work_area::kFlags, c.flags);
                DoConstraints(0, dialog, nullptr, 0, -1);
                for (int id : {2217, 2218, 2219, 2547}) {
                    const StopIconEntry* icon = Cst_FindStopIcon(static_cast<WORD>(id));
                    ASSERT_NE(icon, nullptr) << id;
                    int shown = kHidden;
                    if (icon->shown) {
                        shown = 0;
                        for (int number : {20, 151, 182, 183, 184, 185, 186})
                            if (std::u16string(icon->text) == Tip(number)) shown = number;
                        EXPECT_TRUE(shown != 0 || !icon->text[0]) << c.what << " " << id << ": unexpected text";
                    }
                    seen.emplace_back(id, shown);
                }
            },
            IDCANCEL);
        const std::vector<std::pair<int, int>> expected = {
            {2217, c.list}, {2218, c.edit}, {2219, c.sharing}, {2547, c.title}};
        EXPECT_EQ(seen, expected) << c.what;
        Close();
    }
}

// OK leaves the watermark as edited to print: the page's stop icon that warned of the resolution
// the Quality page chose (600 x 600 dpi) is gone; Cancel leaves the warning as it was.
TEST_F(WatermarkDialogTest, OkClearsTheWatermarkSizeWarningAndCancelKeepsIt)
{
    const struct {
        const char* what;
        int finish;
        bool warned;
    } cases[] = {{"OK", IDOK, false}, {"Cancel", IDCANCEL, true}};
    for (const auto& c : cases) {
        HWND page = OpenSheet();
        ASSERT_NE(page, nullptr) << c.what;
        Ui_KeepQualityResolution(600, 600);
        EXPECT_EQ(Run(
                      page, [](HWND) {}, c.finish),
                  c.finish)
            << c.what;
        EXPECT_EQ(+Ui_Model()->QualityResolutionH, c.warned ? 600 : 0) << c.what;
        EXPECT_EQ(+Ui_Model()->QualityResolutionV, c.warned ? 600 : 0) << c.what;
        DoConstraints(0, page, nullptr, 0, -1);
        const StopIconEntry* icon = Cst_FindStopIcon(2216);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->shown != 0, c.warned) << c.what;
        Close();
    }
    Ui_KeepQualityResolution(0, 0);
}

// The font list offers the sheet's faces sorted, whatever order they were found in.
TEST_F(WatermarkDialogTest, TheFontListIsSorted)
{
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    FontNameList* fonts = Ui_GetFontNameList(&sheet_->page);
    ASSERT_NE(fonts, nullptr);
    for (const char16_t* face : {u"Zulu Test Face", u"Alpha Test Face"}) {
        LOGFONTW font{};
        wstr::Copy(font.lfFaceName, 32, face);
        Wm_AddFontName(fonts, face, &font);
    }
    std::vector<std::u16string> items;
    Run(
        page,
        [&](HWND dialog) {
            const LRESULT count = SendDlgItemMessageW(dialog, kFont, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                WCHAR text[80] = {};
                if (SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 80)
                    SendDlgItemMessageW(dialog, kFont, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                        reinterpret_cast<LPARAM>(text));
                items.emplace_back(wstr::View(text));
            }
        },
        IDCANCEL);
    const auto at = [&](const char16_t* face) { return std::find(items.begin(), items.end(), face) - items.begin(); };
    ASSERT_LT(at(u"Zulu Test Face"), static_cast<std::ptrdiff_t>(items.size()));
    EXPECT_LT(at(u"Alpha Test Face"), at(u"Zulu Test Face"));
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_LE(wstr::CompareI(items[i - 1], items[i]), 0)
            << wstr::ToUtf8(items[i - 1]) << " before " << wstr::ToUtf8(items[i]);
}

// Each position slider runs the way its end labels read: the vertical one (Y, at minus its
// position) from "+100%" at its top to "-100%" at its bottom, the horizontal one (X) from "-100%"
// at its left to "+100%" at its right. Pressed at an end until it stops, a slider gives that
// end's value, and the text of that end's label stands beside the thumb (its centre within a
// quarter of the slider's length).
TEST_F(WatermarkDialogTest, EachPositionSliderRunsBetweenTheLabelsOfItsEnds)
{
    const struct {
        const char* what;
        int slider;
        bool vertical;
        bool start;  // the top or left end
        int field;
        int value;
        int label;
        const char16_t* text;
    } ends[] = {
        {"top", 1696, true, true, 1447, 100, 1698, u"+100%"},
        {"bottom", 1696, true, false, 1447, -100, 1699, u"-100%"},
        {"left", 1697, false, true, 1443, -100, 1700, u"-100%"},
        {"right", 1697, false, false, 1443, 100, 1701, u"+100%"},
    };
    HWND page = OpenSheet();
    ASSERT_NE(page, nullptr);
    Run(
        page,
        [&](HWND dialog) {
            for (const auto& e : ends) {
                SCOPED_TRACE(e.what);
                HWND slider = GetDlgItem(dialog, e.slider);
                EXPECT_EQ((GetWindowLongW(slider, GWL_STYLE) & TBS_VERT) != 0, e.vertical);
                RECT client{};
                GetClientRect(slider, &client);
                const int x = e.vertical ? client.right / 2 : (e.start ? 1 : client.right - 2);
                const int y = e.vertical ? (e.start ? 1 : client.bottom - 2) : client.bottom / 2;
                for (int i = 0; i < 30; ++i) platform::ClickWindow(slider, x, y);
                EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, e.field, nullptr, TRUE)), e.value);
                const auto& position = sheet_->oem().WmkInfo.ptWmkPos;
                EXPECT_EQ(static_cast<int>(e.vertical ? position.y : position.x), e.value);
                RECT thumb{};
                SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
                MapWindowPoints(slider, nullptr, reinterpret_cast<POINT*>(&thumb), 2);
                HWND label = GetDlgItem(dialog, e.label);
                WCHAR text[16] = {};
                GetWindowTextW(label, text, 16);
                EXPECT_EQ(std::u16string(wstr::View(text)), e.text);
                HDC dc = GetDC(label);
                HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
                SIZE extent{};
                GetTextExtentPoint32W(dc, text, static_cast<int>(wstr::Length(text)), &extent);
                SelectObject(dc, old);
                ReleaseDC(label, dc);
                RECT box{};
                GetWindowRect(label, &box);
                const LONG align = GetWindowLongW(label, GWL_STYLE) & 0x3;
                const LONG textX = align == SS_RIGHT    ? box.right - extent.cx / 2
                                   : align == SS_CENTER ? (box.left + box.right) / 2
                                                        : box.left + extent.cx / 2;
                const LONG dx = textX - (thumb.left + thumb.right) / 2;
                const LONG dy = (box.top + box.bottom) / 2 - (thumb.top + thumb.bottom) / 2;
                const LONG length = e.vertical ? client.bottom : client.right;
                EXPECT_LE(dx * dx + dy * dy, length * length / 16) << "label " << e.label << " is off its end";
            }
        },
        IDCANCEL);
}
