// The print command's sheet script played on the real printing preferences, as a person's mouse
// would: a choice in a combo box is told to the page as a mouse choice is, a click over a radio
// button inside a group box reaches the button, and a right click opens a page's menu.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "file_text.h"
#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "dialog_picture.h"
#include "print_settings.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "sheet_script_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using qelprint::SheetOutcome;

using sheet_test::PanelControl;
using sheet_test::SheetScriptTest;
using sheet_test::StepOf;

// "select" on the Layout page's 2-sided combo, then OK: the page acted on the choice.
TEST_F(SheetScriptTest, ASelectionIsAChoiceThePageActsOn)
{
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("page 3\nselect 1286 1\nok\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted);
    EXPECT_EQ(Oem(accepted).nDuplex, 2) << "2-Sided";
}

// A click at the landscape button of the Basics page, which lies inside the orientation group
// box, chooses landscape.
TEST_F(SheetScriptTest, AClickInsideAGroupBoxReachesTheButtonUnderIt)
{
    constexpr int kLandscape = 1023;
    std::string at;
    bool framed = false;
    LookAt(1, [&](HWND sheet, HWND page) {
        HWND button = GetDlgItem(page, kLandscape);
        ASSERT_NE(button, nullptr);
        at = MiddleIn(sheet, button);
        RECT inner{};
        GetWindowRect(button, &inner);
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT outer{};
            GetWindowRect(child, &outer);
            framed = framed ||
                     ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && outer.left <= inner.left &&
                      outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom);
        }
    });
    ASSERT_TRUE(framed) << "the landscape button lies inside a group box";
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("page 2\nclick " + at + "\nok\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted);
    EXPECT_EQ(Oem(accepted).nOrientation, 2) << "landscape";
}

// A right click on a control of My Tab's panel opens the panel's menu for that control's group.
TEST_F(SheetScriptTest, ARightClickOpensThePagesMenu)
{
    std::string at;
    LookAt(0, [&](HWND sheet, HWND page) {
        // The panel is the page's child window that holds the chosen groups' controls; the first
        // shown combo box among them is right-clicked.
        for (HWND panel = GetWindow(page, GW_CHILD); panel && at.empty(); panel = GetWindow(panel, GW_HWNDNEXT))
            for (HWND control = GetWindow(panel, GW_CHILD); control && at.empty();
                 control = GetWindow(control, GW_HWNDNEXT)) {
                WCHAR name[16] = {};
                GetClassNameW(control, name, 16);
                if (IsWindowVisible(control) && IsWindowEnabled(control) && wstr::View(name) == u"ComboBox")
                    at = MiddleIn(sheet, control);
            }
    });
    ASSERT_FALSE(at.empty()) << "My Tab shows a combo box of a group";
    platform::TakeMenuShowings();
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("page 1\nrclick " + at + "\ncancel\n", outcome, accepted));
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(platform::TakeMenuShowings().size(), 1u);
}

// A paper chosen with the mouse from the Basics page's dropped paper list (dropped by a click on
// its arrow, the item clicked in the list) is the paper of the settings the sheet's OK keeps for
// the next job.
TEST_F(SheetScriptTest, APaperClickedInTheDroppedListReachesTheJobSettings)
{
    constexpr int kPaperSize = 1000;
    std::string at;
    LookAt(1, [&](HWND sheet, HWND page) {
        HWND combo = GetDlgItem(page, kPaperSize);
        ASSERT_NE(combo, nullptr);
        RECT field{};
        GetClientRect(combo, &field);
        platform::ClickWindow(combo, field.right - 8, field.bottom / 2);
        ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "a click on the arrow drops the list";
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(platform::PopupsOver(sheet), std::vector<HWND>{info.hwndList})
            << "the list is a popup over the sheet";
        const LRESULT legal =
            SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Legal"));
        ASSERT_GE(legal, 0);
        RECT item{}, list{};
        SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(legal), reinterpret_cast<LPARAM>(&item));
        GetClientRect(info.hwndList, &list);
        ASSERT_GE(item.top, 0);
        ASSERT_LE(item.bottom, list.bottom) << "Legal shows in the dropped list";
        POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
        MapWindowPoints(info.hwndList, sheet, &middle, 1);
        at = std::to_string(middle.x) + " " + std::to_string(middle.y);
        platform::PressKey(combo, VK_ESCAPE);
    });
    ASSERT_FALSE(at.empty());
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("page 2\ndrop 1000\nclick " + at + "\nok\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted);
    constexpr short kLegal = 5;  // DMPAPER_LEGAL
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(accepted.data())->dmPaperSize, kLegal);
}

// My Tab's right-click menu, opened on the Copies group of its right column, moves the group to
// the left column with "Add to My Tab (Left Column)" chosen from the menu's My Tab sub-menu.
TEST_F(SheetScriptTest, MyTabsRightClickMenuAddsAGroupToTheLeftColumn)
{
    constexpr int kCopies = 1011;
    std::string at;
    bool right = false;
    LookAt(0, [&](HWND sheet, HWND page) {
        HWND copies = PanelControl(page, kCopies);
        ASSERT_NE(copies, nullptr);
        at = MiddleIn(sheet, copies);
        RECT box{}, whole{};
        GetWindowRect(copies, &box);
        GetWindowRect(GetParent(copies), &whole);
        right = box.left > (whole.left + whole.right) / 2;
    });
    ASSERT_TRUE(right) << "Copies stands in the right column first";
    platform::TakeMenuShowings();
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(
        Play("page 1\nrclick " + at + "\nmenu My Tab\nmenu Add to My Tab (Left Column)\nok\n", outcome, accepted));
    const std::vector<platform::MenuShowing> shown = platform::TakeMenuShowings();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].chosen, 0u) << "the menu chose nothing";
    bool left = false;
    LookAt(0, [&](HWND, HWND page) {
        HWND copies = PanelControl(page, kCopies);
        ASSERT_NE(copies, nullptr);
        RECT box{}, whole{};
        GetWindowRect(copies, &box);
        GetWindowRect(GetParent(copies), &whole);
        left = box.right < (whole.left + whole.right) / 2;
    });
    EXPECT_TRUE(left) << "Copies stands in the left column after the menu's choice";
}

// The mouse resting on the Layout page's stop icon of 2-sided printing (a poster asked for with
// 2-sided printing) shows the icon's text as a tooltip over the sheet, inside it, and the
// picture of the sheet shows the tip; moved away, the tip goes.
TEST_F(SheetScriptTest, HoverOnAStopIconShowsItsTextAsATooltipOverTheSheet)
{
    constexpr int kDuplexStopIcon = 1113;
    qelprint::JobOptions options = Options();
    options.poster = 2;
    options.duplex = "long";
    LookAt(
        2,
        [&](HWND sheet, HWND) {
            // The clock stands still from here, so that the tooltips' delays pass when asked.
            SYSTEMTIME now{};
            GetSystemTime(&now);
            platform::SetFixedClock(now, GetTickCount64());
            qelprint::PlaySheetStep(sheet, {"hover", {std::to_string(kDuplexStopIcon)}, 1});
            ASSERT_TRUE(platform::TooltipShowing());
            HWND tip = nullptr;
            for (HWND popup : platform::PopupsOver(sheet)) tip = popup;
            ASSERT_NE(tip, nullptr);
            WCHAR text[512] = {};
            GetWindowTextW(tip, text, 512);
            EXPECT_NE(std::u16string(text).find(u"2-sided printing is not available for this media or with poster "
                                                u"printing."),
                      std::u16string::npos)
                << wstr::ToUtf8(text);
            RECT frame{}, box{};
            GetWindowRect(sheet, &frame);
            GetWindowRect(tip, &box);
            EXPECT_TRUE(box.left >= frame.left && box.right <= frame.right && box.top >= frame.top &&
                        box.bottom <= frame.bottom)
                << "the tip is cut by the sheet's edge";
            const auto picture = qeldialog::ShownWindowPicture(sheet);
            ASSERT_NE(picture, nullptr);
            // The picture's pixels are 0xRRGGBB; a COLORREF is 0xBBGGRR.
            const COLORREF info = GetSysColor(COLOR_INFOBK);
            const uint32_t infoPixel = (GetRValue(info) << 16) | (GetGValue(info) << 8) | GetBValue(info);
            EXPECT_EQ(platform::gdi::SurfacePixel(*picture, box.left - frame.left + 2, box.top - frame.top + 2),
                      infoPixel)
                << "the picture shows the tip";
            RECT face{};
            GetClientRect(sheet, &face);
            platform::MoveMouse(sheet, 4, face.bottom - 4);
            Sleep(150);  // on the fixed clock: moves it on at once
            platform::RunUntilIdle();
            EXPECT_FALSE(platform::TooltipShowing()) << "the tip stays when the mouse has left";
            platform::SetRealClock();
        },
        options);
}

// The Layout page's print type list dropped: as the page fills it, it is wide enough for its
// longest item. Narrowed to its field, the mouse over an item too long for the list shows the
// whole item in a tip beside the list (kept on the sheet where the list reaches its edge), level
// with the item; over an item that fits, no tip shows.
TEST_F(SheetScriptTest, ALongItemOfADroppedListShowsWhollyInATipBesideTheList)
{
    constexpr int kPrintType = 1286;
    LookAt(2, [&](HWND sheet, HWND page) {
        SYSTEMTIME now{};
        GetSystemTime(&now);
        platform::SetFixedClock(now, GetTickCount64());  // the tooltips' delays pass when asked
        HWND combo = GetDlgItem(page, kPrintType);
        ASSERT_NE(combo, nullptr);
        {
            const std::u16string longest = u"Booklet (Without Reduction)";
            HDC dc = GetDC(combo);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, longest.c_str(), static_cast<int>(longest.size()), &extent);
            SelectObject(dc, old);
            ReleaseDC(combo, dc);
            EXPECT_GT(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), extent.cx + 32) << "the picture and the text";
            RECT field{};
            GetWindowRect(combo, &field);
            SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(field.right - field.left), 0);
        }
        qelprint::PlaySheetStep(sheet, {"drop", {std::to_string(kPrintType)}, 1});
        ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // The tip of the sheet's tips that shows `text`; null for none.
        const auto tipShowing = [&](const std::u16string& text) -> HWND {
            for (HWND popup : platform::PopupsOver(sheet)) {
                WCHAR shown[256] = {};
                GetWindowTextW(popup, shown, 256);
                if (popup != info.hwndList && IsWindowVisible(popup) && wstr::View(shown) == text) return popup;
            }
            return nullptr;
        };
        const struct {
            std::u16string item;
            bool tip;
        } cases[] = {{u"Booklet (Without Reduction)", true}, {u"1-Sided", false}};
        for (const auto& c : cases) {
            const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(c.item.c_str()));
            ASSERT_GE(index, 0) << wstr::ToUtf8(c.item);
            RECT item{};
            SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
            POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            ScreenToClient(sheet, &at);
            qelprint::PlaySheetStep(sheet, {"hover", {std::to_string(at.x), std::to_string(at.y)}, 1});
            platform::RunUntilIdle();
            HWND tip = tipShowing(c.item);
            EXPECT_EQ(tip != nullptr, c.tip) << wstr::ToUtf8(c.item);
            if (!tip) continue;
            RECT frame{}, box{}, field{}, list{};
            GetWindowRect(sheet, &frame);
            GetWindowRect(tip, &box);
            GetWindowRect(combo, &field);
            GetWindowRect(info.hwndList, &list);
            // Level with the item: the list's top and the items above it, counted from its top item.
            const LRESULT height = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
            const LRESULT first = SendMessageW(combo, CB_GETTOPINDEX, 0, 0);
            EXPECT_EQ(box.top, list.top + height * (index - first)) << "level with the item";
            EXPECT_TRUE(box.left == field.right || box.right == frame.right)
                << "beside the list, or at the sheet's edge: " << box.left << ".." << box.right;
            EXPECT_TRUE(box.left >= frame.left && box.right <= frame.right && box.bottom <= frame.bottom)
                << "the tip is cut by the sheet's edge";
        }
        platform::PressKey(combo, VK_ESCAPE);
        platform::SetRealClock();
    });
}

// A poster with 2-sided printing asked for: the Layout page shows the stop icon beside the
// 2-sided combo, which its procedure draws through its own context. The picture the print
// command takes of the sheet shows it as the window does.
TEST_F(SheetScriptTest, ThePictureOfAPageShowsItsStopIcons)
{
    constexpr int kDuplexStopIcon = 1113;
    qelprint::JobOptions options = Options();
    options.poster = 2;
    options.duplex = "long";
    LookAt(
        2,
        [&](HWND sheet, HWND page) {
            HWND icon = GetDlgItem(page, kDuplexStopIcon);
            ASSERT_NE(icon, nullptr);
            ASSERT_TRUE(IsWindowVisible(icon));
            RECT frame{}, box{};
            GetWindowRect(sheet, &frame);
            GetWindowRect(icon, &box);
            const auto picture = qeldialog::ShownWindowPicture(sheet);
            ASSERT_NE(picture, nullptr);
            const COLORREF face = GetSysColor(COLOR_3DFACE);
            int drawn = 0;
            for (LONG y = box.top; y < box.bottom; ++y)
                for (LONG x = box.left; x < box.right; ++x)
                    drawn += platform::gdi::SurfacePixel(*picture, x - frame.left, y - frame.top) != face;
            EXPECT_GT(drawn, (box.right - box.left) * (box.bottom - box.top) / 4) << "the stop icon's balloon";
        },
        options);
}

// The Watermarks/Forms page's hint tells how to read the printer's options with the button the
// printer's properties show for it, by the name that button shows and the place it is on: the
// preferences have no such button.
TEST_F(SheetScriptTest, TheHintNamesTheDeviceButtonAsItReads)
{
    constexpr int kHintText = 1016;
    std::u16string hint;
    LookAt(5, [&](HWND, HWND page) {
        WCHAR text[300] = {};
        GetDlgItemTextW(page, kHintText, text, 300);
        hint = text;
    });
    for (const char16_t* words : {u"Get Device Information", u"printer properties", u"Configure page"})
        EXPECT_NE(hint.find(words), std::u16string::npos) << wstr::ToUtf8(words) << " in " << wstr::ToUtf8(hint);
}

// The Layout page's warning about an empty chapter list is a message box over the sheet, answered
// by the answer queued before the step that raises it and drawn beside the page pictures; the
// warning keeps the page, and an answer no box took is not left for later.
TEST_F(SheetScriptTest, APagesWarningIsABoxOverTheSheetAnsweredByTheQueuedAnswer)
{
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    const std::string path = (std::filesystem::path(sandbox_) / "script.txt").string();
    std::ofstream(path) << "page 3\nclick 1294\nanswer ok\npage 4\nanswer cancel\ncancel\n";
    qelprint::SheetRun run;
    ASSERT_TRUE(qelprint::ReadSheetScript(path, run.script, error)) << error;
    run.pngDirectory = (std::filesystem::path(sandbox_) / "pictures").string();
    SheetOutcome outcome;
    platform::TakeMessageBoxes();
    ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
    EXPECT_FALSE(outcome.accepted);
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Nothing has been entered. \nEnter the pages at which a chapter starts.");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(boxes[0].answer, IDOK);
    const auto drew = [&](const char* name) {
        const std::string picture = (std::filesystem::path(run.pngDirectory) / name).string();
        return std::find(outcome.pictures.begin(), outcome.pictures.end(), picture) != outcome.pictures.end();
    };
    EXPECT_TRUE(drew("message-box-1.png"));
    EXPECT_FALSE(drew("page-4.png")) << "the warning keeps the Layout page";
    EXPECT_EQ(platform::DropMessageBoxAnswers(), 0u);
}

// A per-page list made in the Per Page Setting dialog of the Cover page: the dialog's OK keeps it
// in the sheet, and only the sheet's OK stores it for the user. The next job of the settings
// accepted then carries the list's entry in its header.
TEST_F(SheetScriptTest, APerPageListAppliedWithTheSheetIsStoredAndPrinted)
{
    // Cover page; "Per Page Setting" on (1159); its Edit button (1215); Add (1102) an entry for
    // page 2; OK in the dialog; then the sheet's button.
    const std::string edit = "page 5\nclick 1159\nclick 1215\nclick 1102\ntype 2\nok\n";
    const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel("8840"));
    auto storedPages = [&]() {
        std::vector<std::u16string> pages;
        InterSheetList* list =
            Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer.c_str(), qelprint::kDriverName, 1);
        for (LONG i = 0; list && list->pages && i < list->pageCount; ++i)
            pages.emplace_back(list->pages[i].szPageNumber);
        if (list) Mdl_FreeInterSheetList(list);
        return pages;
    };
    const struct {
        const char* name;
        const char* end;
        bool accepted;
        std::vector<std::u16string> stored;
    } cases[] = {
        {"the sheet cancelled", "cancel\n", false, {}},
        {"the sheet accepted", "ok\n", true, {u"2"}},
    };
    std::vector<BYTE> accepted;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetOutcome outcome;
        accepted.clear();
        ASSERT_TRUE(Play(edit + c.end, outcome, accepted));
        EXPECT_EQ(outcome.accepted, c.accepted);
        EXPECT_EQ(storedPages(), c.stored);
    }
    ASSERT_FALSE(accepted.empty());
    EXPECT_EQ(Oem(accepted).CoverMFP.bUsePerPageSet, 1);

    // Two pages printed with the accepted settings through a printer DC.
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(accepted.data()));
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW info{sizeof(DOCINFOW), u"per-page list", nullptr, nullptr, 0};
    const int jobId = StartDocW(dc, &info);
    ASSERT_GT(jobId, 0);
    for (int page = 0; page < 2; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    const std::string job = testing_support::FileText(platform::JobOutputFile(static_cast<DWORD>(jobId)));
    // The header line of the list's first entry ends with the entry's pages.
    const size_t line = job.find("@PJL SET PERPAGESET1=\"");
    ASSERT_NE(line, std::string::npos);
    const std::string text = job.substr(line, job.find('\n', line) - line);
    EXPECT_NE(text.find(",2\""), std::string::npos) << text;
    EXPECT_EQ(job.find("@PJL SET PERPAGESET2="), std::string::npos) << "one entry only";
}

// Delete in the Per Page Setting dialog asks first, naming the entry's pages: No keeps the entry,
// Yes deletes it; the sheet's OK then stores the list as the dialog left it.
TEST_F(SheetScriptTest, DeletingAPerPageEntryAsksFirst)
{
    const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel("8840"));
    // Each case adds an entry for its page and deletes it, answering the question; the list keeps
    // the entries of the cases before it.
    const struct {
        const char* answer;
        const char* page;
        std::vector<std::u16string> stored;
    } cases[] = {{"no", "3", {u"3"}}, {"yes", "4", {u"3"}}};
    bool perPageOn = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        platform::TakeMessageBoxes();
        // Cover page; Per Page Setting turned on once (1159); Edit (1215); Add (1102) and the page
        // typed; Delete (1098) with the answer given before it; OK in the dialog and on the sheet.
        SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(std::string("page 5\n") + (perPageOn ? "" : "click 1159\n") + "click 1215\nclick 1102\ntype " +
                             c.page + "\nanswer " + c.answer + "\nclick 1098\nok\nok\n",
                         outcome, accepted));
        perPageOn = true;
        ASSERT_TRUE(outcome.accepted);
        const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "the question";
        EXPECT_EQ(wstr::ToUtf8(boxes[0].caption), "Confirm Deletion");
        EXPECT_NE(wstr::ToUtf8(boxes[0].text).find(std::string("page ") + c.page), std::string::npos)
            << wstr::ToUtf8(boxes[0].text);
        std::vector<std::u16string> pages;
        InterSheetList* list =
            Mdl_LoadInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printer.c_str(), qelprint::kDriverName, 1);
        for (LONG i = 0; list && list->pages && i < list->pageCount; ++i)
            pages.emplace_back(list->pages[i].szPageNumber);
        if (list) Mdl_FreeInterSheetList(list);
        EXPECT_EQ(pages, c.stored);
    }
}

// Settings chosen in the detail dialogs of the Basics and Layout pages, each opened from its
// button by the script and closed with OK, then the sheet's OK: the next job carries them.
TEST_F(SheetScriptTest, SettingsOfTheLayoutAndPaperDialogsArePrinted)
{
    const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel("8840"));
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> lines;
    } cases[] = {
        // Layout page: N-up on (1779), 4-up (item 1 of 1025), "Page Layout Options" (1124) with
        // another page order, OK.
        {"N-up style",
         "page 3\nclick 1779\nselect 1025 1\nclick 1124\nselect 1405 2\nok\nok\n",
         {"@PJL SET NUP=4\r\n"}},
        // Basics page: tray 1 (item 1 of 1006), "Paper Setting" (1287) on tray 1's row with the
        // media type Thick 1 (item 3 of 1003), OK.
        {"tray media",
         "page 2\nselect 1006 1\nclick 1287\nselect 1003 3\nok\nok\n",
         {"@PJL SET MEDIASOURCE=TRAY1\r\n", "@PJL SET MEDIATYPE=THICK1\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(c.script, outcome, accepted));
        ASSERT_TRUE(outcome.accepted);
        HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(accepted.data()));
        ASSERT_NE(dc, nullptr) << GetLastError();
        DOCINFOW info{sizeof(DOCINFOW), u"detail dialogs", nullptr, nullptr, 0};
        const int jobId = StartDocW(dc, &info);
        ASSERT_GT(jobId, 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        const std::string job = testing_support::FileText(platform::JobOutputFile(static_cast<DWORD>(jobId)));
        for (const std::string& line : c.lines) EXPECT_NE(job.find(line), std::string::npos) << line;
    }
}

// The printer view of My Tab, worked by the script as a person would: the wheel turned over it
// goes to either end of the 600-pixel canvas (the right end at 600 less the page, the control's
// width less 2), and a click on the bar's left arrow moves it ten pixels back.
TEST_F(SheetScriptTest, TheWheelAndAClickOnItsBarScrollThePrinterView)
{
    constexpr int kPreview = 1235, kViewButton = 1130;
    LookAt(0, [&](HWND sheet, HWND page) {
        const auto play = [&](const std::string& verb, std::vector<std::string> arguments) {
            qelprint::PlaySheetStep(sheet, qelprint::SheetStep{verb, std::move(arguments), 0});
        };
        HWND control = GetDlgItem(page, kPreview);
        ASSERT_NE(control, nullptr);
        play("click", {std::to_string(kViewButton)});
        ASSERT_NE(GetWindowLongW(control, GWL_STYLE) & WS_HSCROLL, 0) << "the printer view shows its bar";
        RECT box{};
        GetWindowRect(control, &box);
        const int shown = box.right - box.left - 2;  // the bar's page
        play("wheel", {std::to_string(kPreview), "30"});
        EXPECT_EQ(GetScrollPos(control, SB_HORZ), 600 - shown) << "the right end";
        // The left arrow: at the bar's left end, on the control's lower edge, in the sheet's client area.
        POINT arrow{box.left + 5, box.bottom - GetSystemMetrics(SM_CYHSCROLL) / 2};
        ScreenToClient(sheet, &arrow);
        play("click", {std::to_string(arrow.x), std::to_string(arrow.y)});
        EXPECT_EQ(GetScrollPos(control, SB_HORZ), 600 - shown - 10);
        play("wheel", {std::to_string(kPreview), "-30"});
        EXPECT_EQ(GetScrollPos(control, SB_HORZ), 0) << "the left end";
    });
}

}  // namespace
namespace {

// Keys in the script as a person presses them: Ctrl+Tab turns from My Tab to Basics (whose tabs
// take the focus), Tab goes on to Easy Set, Edit (Save is greyed) and the orientation chosen,
// Down chooses Landscape, and Enter presses OK.
TEST_F(SheetScriptTest, KeysTurnThePageChooseAndPressOk)
{
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("key ctrl+tab\nkey tab\nkey tab\nkey tab\nkey down\nkey enter\n", outcome, accepted));
    ASSERT_TRUE(outcome.accepted) << "Enter pressed OK";
    EXPECT_EQ(Oem(accepted).nOrientation, 2) << "landscape";
}

// The arrows on the Basics page go round the choice they are in and choose as they go: from
// Portrait to Landscape and back, from Auto zoom to Manual and back, never to the controls around
// the group box (Easy Set and its buttons, the zoom field). Tab comes into a choice at the button
// chosen. What the keys chose is what OK keeps.
TEST_F(SheetScriptTest, ArrowsGoRoundEachChoiceOfTheBasicsPage)
{
    constexpr int kPortrait = 1020, kLandscape = 1023, kAutoZoom = 1227, kManualZoom = 1228;
    constexpr unsigned kShift = platform::kShiftKey;
    struct Step {
        int start;  // 0: go on from where the focus is; else the control the focus is put on first
        int key;
        unsigned modifiers;
        int focus;              // where the focus is after the key
        int orientation, zoom;  // the buttons chosen after it
    };
    const Step steps[] = {
        {kPortrait, VK_DOWN, 0, kLandscape, kLandscape, kAutoZoom},
        {0, VK_DOWN, 0, kPortrait, kPortrait, kAutoZoom},
        {0, VK_UP, 0, kLandscape, kLandscape, kAutoZoom},
        {0, VK_RIGHT, 0, kPortrait, kPortrait, kAutoZoom},
        {0, VK_LEFT, 0, kLandscape, kLandscape, kAutoZoom},
        {0, VK_TAB, kShift, 0, kLandscape, kAutoZoom},
        {0, VK_TAB, 0, kLandscape, kLandscape, kAutoZoom},
        {kAutoZoom, VK_UP, 0, kManualZoom, kLandscape, kManualZoom},
        {0, VK_UP, 0, kAutoZoom, kLandscape, kAutoZoom},
        {0, VK_LEFT, 0, kManualZoom, kLandscape, kManualZoom},
        {0, VK_DOWN, 0, kAutoZoom, kLandscape, kAutoZoom},
        {0, VK_DOWN, 0, kManualZoom, kLandscape, kManualZoom},
    };
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    qelprint::SheetRun run;
    size_t idles = 0;
    std::vector<std::array<int, 3>> seen;  // focus, orientation, zoom after each step
    const auto chosen = [](HWND page, std::initializer_list<int> ids) {
        for (int id : ids)
            if (IsDlgButtonChecked(page, id) == BST_CHECKED) return id;
        return 0;
    };
    run.present = [&](HWND sheet) {
        const size_t at = idles++;
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (at == 0) {
            SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
            return;
        }
        if (at >= 2) {
            const HWND focus = GetFocus();
            seen.push_back({focus && GetParent(focus) == page ? GetDlgCtrlID(focus) : 0,
                            chosen(page, {kPortrait, kLandscape}), chosen(page, {kAutoZoom, kManualZoom})});
        }
        if (at - 1 == std::size(steps)) {
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
            return;
        }
        const Step& step = steps[at - 1];
        if (step.start)
            SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(page, step.start)), TRUE);
        platform::PostKeyPress(nullptr, step.key, step.modifiers);
    };
    SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        if (steps[i].focus) {
            EXPECT_EQ(seen[i][0], steps[i].focus);
        } else {
            EXPECT_TRUE(seen[i][0] != kPortrait && seen[i][0] != kLandscape) << "Shift+Tab left the choice";
        }
        EXPECT_EQ(seen[i][1], steps[i].orientation);
        EXPECT_EQ(seen[i][2], steps[i].zoom);
    }
    ASSERT_TRUE(outcome.accepted);
    std::vector<BYTE> accepted;
    ASSERT_TRUE(qelprint::LoadSheetSettings(options, accepted));
    EXPECT_EQ(Oem(accepted).nOrientation, 2) << "landscape";
}

// The offset dialog's two ways of offsetting collated copies are one choice: a click on one
// chooses it and OK keeps it, whichever was chosen before (1: by copies, 2: by sheets). The sheet
// opens each time on the settings the time before kept: collate and offset are checked once.
TEST_F(SheetScriptTest, AClickChoosesTheOffsetOfCollatedCopies)
{
    struct Step {
        const char* script;
        int sortOn;
    } steps[] = {
        {"page 2\nclick 1014\nclick 1018\nclick 3051\nclick 3169\nok\nok\n", 2},
        {"page 2\nclick 3051\nclick 3166\nok\nok\n", 1},
        {"page 2\nclick 3051\nclick 3169\nok\nok\n", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        SheetOutcome outcome;
        std::vector<BYTE> accepted;
        ASSERT_TRUE(Play(step.script, outcome, accepted));
        ASSERT_TRUE(outcome.accepted);
        EXPECT_EQ(Oem(accepted).bOffset_SortOn, step.sortOn);
    }
}

// Tab round every page of both sheets of the 8840, from the tabs back to them: each control it
// rests on is one a person sees take the focus, shown and of some size, not a label and not an
// owner-drawn icon without a caption (a stop icon, the hint icon). The hint text, which shrinks
// to nothing when a page has no hint, is never a stop.
TEST_F(SheetScriptTest, TabRestsOnlyOnControlsAPersonSeesOnEveryPageOfBothSheets)
{
    constexpr int kLongestRound = 80;
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    for (const bool printerProperties : {false, true}) {
        SCOPED_TRACE(printerProperties ? "printer properties" : "printing preferences");
        qelprint::SheetRun run;
        run.printerProperties = printerProperties;
        int page = -1, presses = 0, pages = 0;
        std::vector<std::string> faults;
        run.present = [&](HWND sheet) {
            const HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            pages = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
            const HWND focus = GetFocus();
            if (page >= 0 && presses > 0 && focus != tab) {
                RECT box{};
                GetWindowRect(focus, &box);
                WCHAR cls[32] = {}, text[64] = {};
                GetClassNameW(focus, cls, 32);
                GetWindowTextW(focus, text, 64);
                const bool iconOnly = (GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW &&
                                      wstr::EqualI(wstr::View(cls), u"Button") && !text[0];
                if (!focus || !IsWindowVisible(focus) || IsRectEmpty(&box) ||
                    wstr::EqualI(wstr::View(cls), u"Static") || iconOnly)
                    faults.push_back("page " + std::to_string(page + 1) + ": control " +
                                     std::to_string(focus ? GetDlgCtrlID(focus) : 0));
            }
            if (page < 0 || (presses > 0 && focus == tab) || presses >= kLongestRound) {
                if (presses >= kLongestRound) faults.push_back("page " + std::to_string(page + 1) + ": no way round");
                if (++page == pages) {
                    SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                    return;
                }
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
                SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
                presses = 0;
                return;
            }
            platform::PostKeyPress(nullptr, VK_TAB);
            ++presses;
        };
        SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_EQ(page, pages) << "every page was gone round";
        EXPECT_GE(pages, printerProperties ? 2 : 8);
        EXPECT_EQ(faults, std::vector<std::string>{});
    }
}

// My Tab's editing dialog, opened from the page: Tab goes round its controls and reaches the
// three lists a person edits My Tab with (the catalogue and the two columns), which the dialog
// puts inside the frames over its two tab strips, the left column before the right one.
TEST_F(SheetScriptTest, TabReachesTheListsOfMyTabsEditingDialog)
{
    constexpr int kSettings = 811, kCatalogue = 822, kLeftColumn = 824, kRightColumn = 826;
    constexpr int kLongestRound = 40;
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    qelprint::SheetRun run;
    HWND sheet = nullptr, first = nullptr;
    int presses = 0;
    std::set<int> reached;
    std::vector<int> order;
    run.present = [&](HWND window) {
        if (!sheet) {
            sheet = window;
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            HWND button = GetDlgItem(page, kSettings);
            RECT box{};
            GetClientRect(button, &box);
            platform::ClickWindow(button, box.right / 2, box.bottom / 2);
            return;
        }
        if (window == sheet) {
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
            return;
        }
        const HWND focus = GetFocus();
        if (!first) first = focus;
        else {
            reached.insert(GetDlgCtrlID(focus));
            order.push_back(GetDlgCtrlID(focus));
        }
        if ((first && focus == first && presses > 0) || presses >= kLongestRound) {
            platform::PostKeyPress(nullptr, VK_ESCAPE);
            return;
        }
        platform::PostKeyPress(nullptr, VK_TAB);
        ++presses;
    };
    SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
    ASSERT_NE(first, nullptr) << "the editing dialog opened";
    EXPECT_LT(presses, kLongestRound) << "Tab came round to where it started";
    for (int list : {kCatalogue, kLeftColumn, kRightColumn}) EXPECT_TRUE(reached.count(list)) << "list " << list;
    const auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_LT(at(kLeftColumn), at(kRightColumn)) << "Tab visits the left column first";
}

// An access key on My Tab: Alt+N checks "Do not show again" in the page's panel and gives it the
// focus; Escape then cancels the sheet.
TEST_F(SheetScriptTest, AnAccessKeyReachesTheCheckBoxInMyTabsPanel)
{
    constexpr int kDontShow = 814;
    const qelprint::JobOptions options = Options();
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    qelprint::SheetRun run;
    int idles = 0;
    HWND check = nullptr;
    bool checked = false, focused = false;
    run.present = [&](HWND sheet) {
        switch (idles++) {
        case 0: platform::PostKeyPress(nullptr, 'N', platform::kAltKey); break;
        case 1: {
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            for (HWND panel = GetWindow(page, GW_CHILD); panel && !check; panel = GetWindow(panel, GW_HWNDNEXT))
                check = GetDlgItem(panel, kDontShow);
            checked = check && SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
            focused = check && GetFocus() == check;
            platform::PostKeyPress(nullptr, VK_ESCAPE);
            break;
        }
        default: SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); break;
        }
    };
    SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
    ASSERT_NE(check, nullptr) << "My Tab's panel has the check box";
    EXPECT_TRUE(checked);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(idles, 2) << "Escape cancelled the sheet";
}

// The Easy Set group names the set the settings came from: the factory settings show Factory
// Defaults with Save greyed; settings the options change (the paper and the copies, which the set
// does not restore, as well as the pages per sheet) are no set, "Untitled", which Save may store.
TEST_F(SheetScriptTest, OnlyTheFactorySettingsShowFactoryDefaults)
{
    constexpr int kEasySetCombo = 1132, kEasySetSave = 1133;
    struct Case {
        const char* options;
        std::function<void(qelprint::JobOptions&)> change;
        std::u16string shown;
        bool save;
    };
    const Case cases[] = {
        {"none", [](qelprint::JobOptions&) {}, u"Factory Defaults", false},
        {"--paper A3", [](qelprint::JobOptions& o) { o.paper = "A3"; }, u"Untitled", true},
        {"--copies 3", [](qelprint::JobOptions& o) { o.copies = 3; }, u"Untitled", true},
        {"--nup 4", [](qelprint::JobOptions& o) { o.pagesPerSheet = 4; }, u"Untitled", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        qelprint::JobOptions options = Options();
        c.change(options);
        LookAt(
            1,
            [&](HWND, HWND page) {
                HWND combo = GetDlgItem(page, kEasySetCombo);
                const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                WCHAR text[64] = {};
                if (index >= 0) SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
                EXPECT_EQ(std::u16string(text), c.shown);
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kEasySetSave)) != FALSE, c.save);
            },
            options);
    }
}

// The close box of a window's caption as a script step: "click X Y" at the middle of the box, in the
// window's client coordinates (the caption lies above the client area: Y is negative).
qelprint::SheetStep CloseBoxClick(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG edge = origin.x - frame.left, caption = origin.y - frame.top - edge;
    const POINT middle{frame.right - edge - caption / 2, frame.top + edge + caption / 2};
    return {"click", {std::to_string(middle.x - origin.x), std::to_string(middle.y - origin.y)}, 0};
}

// The close box of a dialog and of the sheet, clicked with the mouse, closes them as Cancel does:
// the Layout page's "Page Layout Options" dialog closed there keeps the page order it opened with,
// as its Cancel does and its OK does not; the sheet closed there stores nothing and plays no
// further step.
TEST_F(SheetScriptTest, TheCloseBoxOfADialogAndOfTheSheetCancelsThem)
{
    using qelprint::SheetStep;
    const std::vector<std::string> toTheDialog = {"page 3", "click 1779", "select 1025 1", "click 1124",
                                                  "select 1405 2"};
    const struct {
        const char* name;
        std::string finish;  // in the dialog; "" for its close box
        bool closeTheSheet;
    } cases[] = {
        {"dialog's OK", "ok", false},
        {"dialog's Cancel", "cancel", false},
        {"dialog's close box", "", false},
        {"sheet's close box", "", true},
    };
    // Every case opens the sheet on the printer's settings with the option given over them: each
    // has a sandbox of its own, where no case before accepted anything.
    qelprint::JobOptions options = Options();
    options.copies = 2;
    std::string error;
    std::map<std::string, BYTE> pageLayout;
    SheetStep sheetClose;
    int sandboxes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::UnloadAllModules();
        ASSERT_TRUE(platform::SetSandboxRoot(sandbox_ + "/case-" + std::to_string(++sandboxes)));
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        size_t next = 0;
        int after = 0;  // steps presented after the last one
        qelprint::SheetRun run;
        run.present = [&](HWND dialog) {
            const bool sheet = SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) != 0;
            // Whatever is still open after the case's steps is cancelled, and counted.
            const auto cancel = [&] {
                ++after;
                if (sheet) SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            };
            if (c.closeTheSheet) {
                if (next < 2) qelprint::PlaySheetStep(dialog, StepOf(toTheDialog[next++]));
                else if (next++ == 2) qelprint::PlaySheetStep(dialog, sheetClose = CloseBoxClick(dialog));
                else cancel();
                return;
            }
            if (next < toTheDialog.size()) {
                qelprint::PlaySheetStep(dialog, StepOf(toTheDialog[next++]));
            } else if (next == toTheDialog.size()) {
                ++next;
                EXPECT_FALSE(sheet) << "the dialog is open";
                qelprint::PlaySheetStep(dialog, c.finish.empty() ? CloseBoxClick(dialog) : StepOf(c.finish));
            } else if (next++ == toTheDialog.size() + 1) {
                EXPECT_TRUE(sheet) << "the dialog closed";
                qelprint::PlaySheetStep(dialog, StepOf("ok"));
            } else {
                cancel();
            }
        };
        SheetOutcome outcome;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told.find("still open"), std::string::npos) << told;
        EXPECT_EQ(after, 0) << "nothing was left open";
        EXPECT_EQ(outcome.accepted, !c.closeTheSheet);
        std::vector<BYTE> accepted;
        if (!c.closeTheSheet && qelprint::LoadSheetSettings(options, accepted))
            pageLayout[c.finish] = Oem(accepted).nPageLayout;
    }
    ASSERT_EQ(pageLayout.size(), 3u);
    EXPECT_EQ(pageLayout[""], pageLayout["cancel"]);
    EXPECT_NE(pageLayout["ok"], pageLayout["cancel"]);
    // The same point written in a script: its "ok" is never played.
    ASSERT_EQ(sheetClose.arguments.size(), 2u);
    SheetOutcome outcome;
    std::vector<BYTE> accepted;
    ASSERT_TRUE(Play("click " + sheetClose.arguments[0] + " " + sheetClose.arguments[1] + "\nok\n", outcome, accepted));
    EXPECT_FALSE(outcome.accepted);
}

// The named settings of a DEVMODE, without the printer's handle and the checksum over it, which
// each opening of the sheet changes.
std::vector<std::pair<std::string, std::string>> Settings(const std::vector<BYTE>& devmode)
{
    auto values = qelprint::SettingValues(reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
    std::erase_if(values, [](const auto& v) { return v.first == "hPrinter" || v.first == "dwChecksum"; });
    return values;
}

// Steps aimed at controls no person can reach hit nothing, and say so: a click on Basics' hidden
// check box and the wheel over Layout's greyed combo box leave the settings as they were. So do
// steps that reach nothing to act on: a choice of an item in a check box or past the items of a
// list, and a turn to a page past the sheet's last.
TEST_F(SheetScriptTest, StepsAtHiddenOrGreyedControlsHitNothingAndSaySo)
{
    struct Case {
        int pageIndex;
        std::string step;
        int id;  // the control aimed at; 0 for none
        std::string why;
    };
    const Case cases[] = {
        {1, "click 1193", 1193, "control 1193 is hidden"},
        {2, "wheel 1025 3", 1025, "control 1025 is greyed"},
        {1, "select 1014 1", 1014, "control 1014 is no combo box or list box"},
        {1, "select 1000 999", 1000, "control 1000 has "},
        {1, "page 99", 0, "the sheet has 8 pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.id) {
            LookAt(c.pageIndex, [&](HWND, HWND page) {
                HWND control = GetDlgItem(page, c.id);
                ASSERT_NE(control, nullptr);
                const bool hidden = c.why.find("hidden") != std::string::npos;
                const bool greyed = c.why.find("greyed") != std::string::npos;
                EXPECT_EQ(IsWindowVisible(control) == FALSE, hidden);
                if (!hidden) {
                    EXPECT_EQ(IsWindowEnabled(control) == FALSE, greyed);
                }
            });
        }
        const std::string page = "page " + std::to_string(c.pageIndex + 1) + "\n";
        SheetOutcome outcome;
        std::vector<BYTE> before, after;
        ASSERT_TRUE(Play(page + "ok\n", outcome, before));
        testing::internal::CaptureStderr();
        const bool played = Play(page + c.step + "\nok\n", outcome, after);
        const std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(played);
        EXPECT_EQ(Settings(after), Settings(before)) << "the step changed a setting";
        EXPECT_NE(told.find("'" + c.step + "' hits nothing: " + c.why), std::string::npos) << told;
    }
}

}  // namespace
