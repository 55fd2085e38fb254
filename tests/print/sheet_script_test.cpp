// The print command's sheet script played on the real printing preferences, as a person's mouse
// would: a choice in a combo box is told to the page as a mouse choice is, a click over a radio
// button inside a group box reaches the button, and a right click opens a page's menu.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "devmode/user_registry.h"
#include "devmode_block.h"
#include "dialog_picture.h"
#include "print_sheets.h"
#include "render_fixture.h"
#include "win/prsht.h"
#include "win/user32_paint.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using qelprint::SheetOutcome;

class SheetScriptTest : public RenderTest {
protected:
    // Plays `script` on the 8840's printing preferences; the settings accepted, if any.
    bool Play(const std::string& script, SheetOutcome& outcome, std::vector<BYTE>& accepted)
    {
        const qelprint::JobOptions options = Options();
        std::string error;
        EXPECT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        const std::string path = (std::filesystem::path(sandbox_) / "script.txt").string();
        std::ofstream(path) << script;
        qelprint::SheetRun run;
        EXPECT_TRUE(qelprint::ReadSheetScript(path, run.script, error)) << error;
        if (!qelprint::RunSheet(options, run, outcome, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return !outcome.accepted || qelprint::LoadSheetSettings(options, accepted);
    }
    static const OEMDEV& Oem(const std::vector<BYTE>& devmode)
    {
        return reinterpret_cast<const DModeBlock*>(devmode.data())->oem;
    }

    // Opens the preferences, turns to the page `pageIndex` and, once the queue ran idle again,
    // lets `look` read the sheet and the page as shown; the sheet is then cancelled.
    void LookAt(int pageIndex, const std::function<void(HWND sheet, HWND page)>& look,
                const qelprint::JobOptions& options = Options())
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
        qelprint::SheetRun run;
        int idles = 0;
        run.present = [&](HWND sheet) {
            ++idles;
            if (idles == 1) {
                SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(pageIndex), 0);
                return;
            }
            if (idles == 2) look(sheet, reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)));
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        };
        SheetOutcome outcome;
        ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
        EXPECT_GE(idles, 2);
    }
    // The middle of `window` in the sheet's client coordinates, as "X Y".
    static std::string MiddleIn(HWND sheet, HWND window)
    {
        RECT box{};
        GetWindowRect(window, &box);
        POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        ScreenToClient(sheet, &middle);
        return std::to_string(middle.x) + " " + std::to_string(middle.y);
    }
};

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
    std::ifstream in(platform::JobOutputFile(static_cast<DWORD>(jobId)), std::ios::binary);
    const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The header line of the list's first entry ends with the entry's pages.
    const size_t line = job.find("@PJL SET PERPAGESET1=\"");
    ASSERT_NE(line, std::string::npos);
    const std::string text = job.substr(line, job.find('\n', line) - line);
    EXPECT_NE(text.find(",2\""), std::string::npos) << text;
    EXPECT_EQ(job.find("@PJL SET PERPAGESET2="), std::string::npos) << "one entry only";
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
        std::ifstream in(platform::JobOutputFile(static_cast<DWORD>(jobId)), std::ios::binary);
        const std::string job{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const std::string& line : c.lines) EXPECT_NE(job.find(line), std::string::npos) << line;
    }
}

}  // namespace
