// What the sheets tell a person: each greyed control or hint says what decides it and where that
// is changed, played as a person's mouse rests on it; the texts of the messages read whole; and
// the lists show their entries whole where they have room.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "sheet_script_fixture.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using sheet_test::Act;
using sheet_test::CurrentPage;
using sheet_test::ScriptAct;
using SheetTextsTest = sheet_test::SheetScriptTest;

// The text of the tip shown over `window` now; empty when none shows.
std::string TipShownOver(HWND window)
{
    if (!platform::TooltipShowing()) return {};
    HWND tip = nullptr;
    for (HWND popup : platform::PopupsOver(GetAncestor(window, GA_ROOT))) tip = popup;
    WCHAR text[1024] = {};
    if (tip) GetWindowTextW(tip, text, 1024);
    return wstr::ToUtf8(text);
}

// The middle of control `id` of `dialog` (or of the sheet's page shown) in the client
// coordinates of the window presented, as "X Y".
std::string MiddleInWindow(HWND window, HWND control)
{
    RECT box{};
    GetWindowRect(control, &box);
    POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ScreenToClient(window, &middle);
    return std::to_string(middle.x) + " " + std::to_string(middle.y);
}

// The job of the settings the preferences accepted, printed through a printer device context of
// the platform, as an application prints one page.
std::string PrintedJob(const std::string& model, const std::vector<BYTE>& accepted)
{
    const std::u16string printer = qelprint::PrinterName(*qelprint::FindModel(model));
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(accepted.data()));
    if (!dc) return {};
    DOCINFOW info{sizeof(DOCINFOW), u"one page", nullptr, nullptr, 0};
    const int jobId = StartDocW(dc, &info);
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    return testing_support::FileText(platform::JobOutputFile(static_cast<DWORD>(jobId)));
}

// The text of a list view's cell, cut to the buffer's 128 characters.
void CellText(HWND list, int row, int column, WCHAR (&text)[128])
{
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = text;
    cell.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
}

HWND ControlInWindow(HWND window, int id)
{
    if (HWND own = GetDlgItem(window, id)) return own;
    return GetDlgItem(CurrentPage(window), id);
}

// The mouse resting on a greyed control (which takes no mouse: the point lies on the window
// under it) or on a stop icon shows a tip that names what decides the control and the place
// where that is changed.
TEST_F(SheetTextsTest, AGreyedControlOrItsIconSaysWhatDecidesItAndWhere)
{
    const struct {
        const char* name;
        bool printerProperties;
        std::vector<std::string> before;  // steps that bring the control within reach
        int control;
        bool greyed;                         // the control itself is greyed: the point is hovered
        std::vector<const char*> mentioned;  // what decides it and where, as the tip names them
    } cases[] = {
        {"Printer Info without a printer address",
         false,
         {"page 8"},
         1201,
         true,
         {"network address", "Acquisition Settings", "Configure page"}},
        {"Density under Toner Save", false, {"page 7", "click 1009", "click 1295"}, 2363, true, {"Toner Save"}},
        {"Density's edit under Toner Save", false, {"page 7", "click 1009", "click 1295"}, 2360, true, {"Toner Save"}},
        {"MS-Excel Job Control", false, {"page 8"}, 2264, false, {"cannot be changed", "2-sided"}},
        {"MS-PowerPoint Job Control", false, {"page 8"}, 2262, false, {"cannot be changed", "Restore Defaults"}},
        {"E-mail notification", false, {"page 8"}, 2501, false, {"printer's own e-mail settings", "Printer Info"}},
        {"the web tool without a printer address", true, {}, 2222, false, {"network address", "Acquisition Settings"}},
        // Without the saddle stitcher only that is told, not the other causes that may lock folding.
        {"Fold without the saddle stitcher",
         false,
         {"page 4"},
         2199,
         false,
         {"Folding needs the saddle stitcher, which is not installed."}},
        // The printer has neither user authentication nor account track (its device options): the
        // Authentication/Department dialog opens with its fields greyed.
        {"the user's name without User Authentication",
         false,
         {"page 2", "click 2170"},
         1874,
         true,
         {"User Authentication is Off", "Configure page, Device Options"}},
        {"the department without Account Track",
         false,
         {"page 2", "click 2170"},
         1870,
         true,
         {"Account Track is Off", "Configure page, Device Options"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool greyed = false;
        std::string tip;
        std::vector<Act> acts;
        for (const std::string& step : c.before) acts.push_back(ScriptAct(step));
        acts.push_back([&](HWND window) {
            HWND control = ControlInWindow(window, c.control);
            ASSERT_NE(control, nullptr);
            greyed = !IsWindowEnabled(control);
            ScriptAct(c.greyed ? "hover " + MiddleInWindow(window, control)
                               : "hover " + std::to_string(c.control))(window);
            tip = TipShownOver(window);
        });
        PlayActs(c.printerProperties, acts);
        EXPECT_EQ(greyed, c.greyed);
        for (const char* words : c.mentioned) EXPECT_NE(tip.find(words), std::string::npos) << words << " in: " << tip;
    }
}

// The Perfect Binding Setting dialog of a norvik 8471P greys the cover tray and Print Cover on Both
// Sides for the cover modes whose job carries neither (a blank cover, a cover printed on the front),
// the icon beside each saying why; a cover printed on the back takes both.
TEST_F(SheetTextsTest, CoverSettingsTheCoverModeDoesNotUseAreGreyedWithTheReason)
{
    constexpr int kTray = 2313, kTrayIcon = 3073, kBothSides = 2314, kBothSidesIcon = 2315;
    const struct {
        const char* mode;  // nCoverMode
        bool used;
    } cases[] = {{"1", false}, {"2", false}, {"3", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("cover mode ") + c.mode);
        qelprint::JobOptions options = Options("8471P");
        options.settings = {{"bPerfectBinding", "1"}, {"nCoverMode", c.mode}};
        bool trayEnabled = false, bothSidesEnabled = false;
        std::string trayTip, bothSidesTip;
        // Finishing page; "Perfect Binding Setting..." (2305); the mouse resting on one icon a run.
        for (std::string* tip : {&trayTip, &bothSidesTip})
            PlayActs(false,
                     {ScriptAct("page 4"), ScriptAct("click 2305"),
                      [&](HWND dialog) {
                          trayEnabled = IsWindowEnabled(GetDlgItem(dialog, kTray));
                          bothSidesEnabled = IsWindowEnabled(GetDlgItem(dialog, kBothSides));
                          ScriptAct("hover " + std::to_string(tip == &trayTip ? kTrayIcon : kBothSidesIcon))(dialog);
                          *tip = TipShownOver(dialog);
                      }},
                     options);
        EXPECT_EQ(trayEnabled, c.used);
        EXPECT_EQ(bothSidesEnabled, c.used);
        EXPECT_EQ(trayTip.find("this cover mode does not use the tray") != std::string::npos, !c.used) << trayTip;
        EXPECT_EQ(bothSidesTip.find("this cover mode does not use Print Cover on Both Sides") != std::string::npos,
                  !c.used)
            << bothSidesTip;
    }
}

// Secure Print Only turned on in the printer properties (a device option of the Configure page)
// greys the output method of Basics, and the mouse resting on the greyed list says so and where.
TEST_F(SheetTextsTest, TheOutputMethodGreyedBySecurePrintOnlySaysWhereThatIsSet)
{
    constexpr int kDeviceOptions = 1078, kOptionSetting = 1081, kOutputMethod = 1138;
    const auto choose = [](int id, const char16_t* text) {
        return [id, text](HWND window) {
            HWND list = ControlInWindow(window, id);
            ASSERT_NE(list, nullptr);
            const bool combo = SendMessageW(list, CB_GETCOUNT, 0, 0) > 0;
            // The list's rows start with the option's name, a tab before its value.
            const LRESULT at = SendMessageW(list, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRING, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text));
            ASSERT_GE(at, 0) << wstr::ToUtf8(text);
            ScriptAct("select " + std::to_string(id) + " " + std::to_string(at))(window);
        };
    };
    PlayActs(true, {choose(kDeviceOptions, u"Secure Print Only\t"), choose(kOptionSetting, u"On"), ScriptAct("ok")});
    bool greyed = false;
    std::string tip;
    PlayActs(false, {ScriptAct("page 2"), [&](HWND window) {
                         HWND list = ControlInWindow(window, kOutputMethod);
                         ASSERT_NE(list, nullptr);
                         greyed = !IsWindowEnabled(list);
                         ScriptAct("hover " + MiddleInWindow(window, list))(window);
                         tip = TipShownOver(window);
                     }});
    EXPECT_TRUE(greyed);
    for (const char* words : {"Secure Print Only", "printer properties (Configure page)"})
        EXPECT_NE(tip.find(words), std::string::npos) << words << " in: " << tip;
}

// The spine width of the Perfect Binding dialog is greyed for a cover mode that prints no back; the
// mouse resting on it says which cover modes take it.
TEST_F(SheetTextsTest, TheSpineWidthOfABlankCoverSaysWhichCoverModesTakeIt)
{
    constexpr int kSpineWidth = 2319;
    bool greyed = false;
    std::string tip;
    PlayActs(false,
             {ScriptAct("page 4"), ScriptAct("click 2304"), ScriptAct("answer yes"), ScriptAct("click 2305"),
              [&](HWND dialog) {
                  HWND spine = GetDlgItem(dialog, kSpineWidth);
                  ASSERT_NE(spine, nullptr);
                  greyed = !IsWindowEnabled(spine);
                  ScriptAct("hover " + MiddleInWindow(dialog, spine))(dialog);
                  tip = TipShownOver(dialog);
              }},
             Options("8471P"));
    EXPECT_TRUE(greyed);
    for (const char* words : {"Printed Cover (Back)", "Printed Cover (Both Sides)", "Cover Mode"})
        EXPECT_NE(tip.find(words), std::string::npos) << words << " in: " << tip;
}

// Color Adjustment without Toner Save keeps its density for the person to set.
TEST_F(SheetTextsTest, DensityIsSetWithoutTonerSave)
{
    bool enabled = false;
    std::string tip = "none yet";
    PlayActs(false, {ScriptAct("page 7"), ScriptAct("click 1295"), [&](HWND dialog) {
                         enabled =
                             IsWindowEnabled(GetDlgItem(dialog, 2363)) && IsWindowEnabled(GetDlgItem(dialog, 2360));
                         ScriptAct("hover 2363")(dialog);
                         tip = TipShownOver(dialog);
                     }});
    EXPECT_TRUE(enabled);
    EXPECT_EQ(tip, "") << "no tip over a density the person sets";
}

// An Easy Set saved under a name a shared set has is refused with both sentences of the message
// apart, the second on its own line.
TEST_F(SheetTextsTest, AnEasySetNameInUseIsToldInTwoSentences)
{
    platform::TakeMessageBoxes();
    PlayActs(false, {ScriptAct("page 7"), ScriptAct("click 1009"), ScriptAct("click 1133"), ScriptAct("type Mine"),
                     ScriptAct("ok"), ScriptAct("click 1009"), ScriptAct("click 1133"), ScriptAct("type Mine"),
                     ScriptAct("ok")});
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The name is already in use. \nA shared Easy Set with this name already exists.");
}

// The User Setting dialog's digits-only fields: the secure-print password too short is told in
// digits, with the number entered, so that the person sees which end was missed; the box number,
// checked when it is left, still never takes a letter as it is typed, as the ID does not.
TEST_F(SheetTextsTest, TheUserSettingsDigitFieldsSpeakOfDigitsAndTakeNoLetters)
{
    constexpr int kBoxNumber = 1419;
    platform::TakeMessageBoxes();
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("select 1138 1"), ScriptAct("click 1424"), ScriptAct("type 1234"),
                     ScriptAct("click 2027"), ScriptAct("type 12"), ScriptAct("ok")});
    std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.ends_with(u"Enter 4 to 8 digits (2 entered).")) << wstr::ToUtf8(boxes[0].text);
    std::string box;
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("select 1138 2"), ScriptAct("click 1419"), ScriptAct("type 1a2b3"),
                     [&](HWND dialog) {
                         WCHAR text[16] = {};
                         GetDlgItemTextW(dialog, kBoxNumber, text, 16);
                         box = wstr::ToUtf8(text);
                     }});
    EXPECT_EQ(box, "123");
}

// What a field refuses is refused where the person sees it: the field keeps what it takes and a tip
// under it says what that is, until the person types something the field takes; a name typed past
// its length is cut with a tip that says the length. An empty password is called empty, with what
// it takes.
TEST_F(SheetTextsTest, ARefusedCharacterIsRefusedWhereThePersonSeesIt)
{
    const struct {
        bool printerProperties;
        const char* opening;  // steps that open the dialog of the field
        int field;
        const char* typed;
        const char* tip;   // shown after `typed`
        const char* more;  // typed next ("" nothing)
        const char* kept;  // the field's text at the end
    } cases[] = {
        {false, "page 2\nclick 1285", 1424, "7x", "Digits only (0 to 9).", "7", "77"},       // secure-print ID
        {false, "page 2\nclick 1285", 2027, "12ab", "Digits only (0 to 9).", "34", "1234"},  // its password
        {true, "page 2\nclick 1232\nclick 1549", 1553, "Conference-Room-A4", "Up to 16 characters.", "",
         "Conference-Room-"},  // a Custom Paper name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string tip, tipAfter, kept;
        std::vector<Act> acts;
        std::istringstream lines(c.opening);
        for (std::string line; std::getline(lines, line);) acts.push_back(ScriptAct(line));
        for (const std::string step : {"click " + std::to_string(c.field), std::string("key end"),
                                       std::string("key shift+home"), std::string("type ") + c.typed})
            acts.push_back(ScriptAct(step));
        acts.push_back([&](HWND dialog) {
            tip = TipShownOver(dialog);
            if (*c.more) ScriptAct(std::string("type ") + c.more)(dialog);
        });
        acts.push_back([&](HWND dialog) {
            tipAfter = TipShownOver(dialog);
            WCHAR text[32] = {};
            GetDlgItemTextW(dialog, c.field, text, 32);
            kept = wstr::ToUtf8(text);
        });
        PlayActs(c.printerProperties, acts);
        EXPECT_EQ(tip, c.tip);
        EXPECT_EQ(tipAfter, *c.more ? "" : c.tip);
        EXPECT_EQ(kept, c.kept);
    }
    platform::TakeMessageBoxes();
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("select 1138 1"), ScriptAct("click 1424"), ScriptAct("type 1234"),
                     ScriptAct("ok")});
    const std::vector<platform::MessageBoxRecord> boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No password has been entered. \nEnter 4 to 8 digits (0 entered).");
}

// The User Setting dialog's hint says what secure print still needs and goes once the fields hold
// it: the ID and the password, or in Hardened Security Mode, where the password is greyed, the ID
// alone.
TEST_F(SheetTextsTest, TheUserSettingHintSaysWhatSecurePrintStillNeeds)
{
    // The hint as shown: its text while the hint area has room on the dialog, else empty.
    const auto hintShown = [](HWND dialog) {
        HWND text = GetDlgItem(dialog, 1016);
        RECT box{};
        GetWindowRect(text, &box);
        if (!IsWindowVisible(text) || box.right <= box.left || box.bottom <= box.top) return std::string();
        WCHAR shown[256] = {};
        GetWindowTextW(text, shown, 256);
        return wstr::ToUtf8(shown);
    };
    const struct {
        const char* what;
        const char* properties;  // printer properties changed first ("" none)
        std::vector<const char*> typed;
        std::vector<std::string> hints;  // at the opening, then after each field typed
    } cases[] = {
        {"ID and password",
         "",
         {"click 1424\ntype 1234", "click 2027\ntype 5678"},
         {"Secure print needs an ID and a password.", "Secure print needs an ID and a password.", ""}},
        {"Hardened Security Mode", "page 2\nclick 1863", {"click 1424\ntype 1234"}, {"Secure print needs an ID.", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.properties) {
            std::vector<Act> properties;
            std::istringstream lines(c.properties);
            for (std::string line; std::getline(lines, line);) properties.push_back(ScriptAct(line));
            properties.push_back(ScriptAct("ok"));
            PlayActs(true, properties);
        }
        std::vector<std::string> hints;
        std::vector<Act> acts{ScriptAct("page 2"), ScriptAct("select 1138 1"),
                              [&](HWND dialog) { hints.push_back(hintShown(dialog)); }};
        for (const char* steps : c.typed) {
            std::istringstream lines(steps);
            for (std::string line; std::getline(lines, line);) acts.push_back(ScriptAct(line));
            acts.push_back([&](HWND dialog) { hints.push_back(hintShown(dialog)); });
        }
        PlayActs(false, acts);
        EXPECT_EQ(hints, c.hints);
    }
}

// Trays 3 to 6 without their paper feed unit carry the warning picture in the Basics page's tray
// list, the Paper Setting dialog's and the Default Paper Type dialog's tray lists; the mouse on
// one shows why and where the unit is installed. A tray that can be used shows no tip.
TEST_F(SheetTextsTest, ATrayWithoutItsFeedUnitSaysWhyWhereverItIsMarked)
{
    constexpr int kTrayCombo = 1006, kTrayList = 1848;
    const std::vector<const char*> reason = {"paper feed unit", "printer properties", "Configure page"};
    // The mouse on the row of `tray` in tray list 1848 of the dialog (or its shown tab page).
    const auto hoverRow = [](HWND dialog, const std::u16string& tray) {
        HWND list = GetDlgItem(dialog, kTrayList);
        for (HWND page = GetWindow(dialog, GW_CHILD); !list && page; page = GetWindow(page, GW_HWNDNEXT))
            if (IsWindowVisible(page)) list = GetDlgItem(page, kTrayList);
        LRESULT row = -1;
        const LRESULT rows = list ? SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) : 0;
        for (LRESULT r = 0; r < rows && row < 0; ++r) {
            WCHAR text[64] = {};
            LVITEMW cell{};
            cell.pszText = text;
            cell.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(&cell));
            if (tray == text) row = r;
        }
        RECT bounds{LVIR_BOUNDS, 0, 0, 0};
        if (row < 0 ||
            !SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds)))
            return std::string("no row ") + wstr::ToUtf8(tray);
        POINT at{bounds.left + 40, (bounds.top + bounds.bottom) / 2};
        MapWindowPoints(list, dialog, &at, 1);
        ScriptAct("hover " + std::to_string(at.x) + " " + std::to_string(at.y))(dialog);
        return TipShownOver(dialog);
    };
    std::string comboTip, settingTip, settingUsable, defaultTip;
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("drop 1006"), [&](HWND sheet) {
                         HWND combo = GetDlgItem(CurrentPage(sheet), kTrayCombo);
                         COMBOBOXINFO info{};
                         info.cbSize = sizeof info;
                         SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                         const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                            reinterpret_cast<LPARAM>(u"Tray 3"));
                         RECT item{};
                         SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(&item));
                         MapWindowPoints(info.hwndList, sheet, reinterpret_cast<POINT*>(&item), 2);
                         ScriptAct("hover " + std::to_string((item.left + item.right) / 2) + " " +
                                   std::to_string((item.top + item.bottom) / 2))(sheet);
                         comboTip = TipShownOver(sheet);
                         ScriptAct("key escape")(sheet);
                     }});
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("click 1287"), [&](HWND dialog) {
                         settingTip = hoverRow(dialog, u"Tray 4");
                         settingUsable = hoverRow(dialog, u"Tray 2");
                     }});
    PlayActs(false, {ScriptAct("page 2"), ScriptAct("click 3150"),
                     [&](HWND dialog) {
                         // The tab of the input trays.
                         HWND tabs = GetDlgItem(dialog, 3153);
                         RECT tab{};
                         SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
                         MapWindowPoints(tabs, dialog, reinterpret_cast<POINT*>(&tab), 2);
                         ScriptAct("click " + std::to_string((tab.left + tab.right) / 2) + " " +
                                   std::to_string((tab.top + tab.bottom) / 2))(dialog);
                     },
                     [&](HWND dialog) { defaultTip = hoverRow(dialog, u"Tray 6"); }});
    for (const auto& [where, tip] :
         {std::pair{"the Basics tray list", comboTip}, std::pair{"Paper Setting", settingTip},
          std::pair{"Default Paper Type", defaultTip}})
        for (const char* words : reason) EXPECT_NE(tip.find(words), std::string::npos) << where << ": " << tip;
    EXPECT_EQ(settingUsable, "") << "tray 2 can be used";
}

// The Default Paper Type dialog opens no taller than the sheet, under the name of its button.
TEST_F(SheetTextsTest, TheDefaultPaperDialogFitsTheSheetAndIsNamedAsItsButton)
{
    constexpr int kButton = 3150;
    LONG sheetHeight = 0, dialogHeight = 0;
    std::u16string button, caption;
    PlayActs(false, {[&](HWND sheet) {
                         RECT box{};
                         GetWindowRect(sheet, &box);
                         sheetHeight = box.bottom - box.top;
                         ScriptAct("page 2")(sheet);
                     },
                     [&](HWND sheet) {
                         WCHAR text[64] = {};
                         GetDlgItemTextW(CurrentPage(sheet), kButton, text, 64);
                         button = text;
                         ScriptAct("click 3150")(sheet);
                     },
                     [&](HWND dialog) {
                         RECT box{};
                         GetWindowRect(dialog, &box);
                         dialogHeight = box.bottom - box.top;
                         WCHAR text[64] = {};
                         GetWindowTextW(dialog, text, 64);
                         caption = text;
                     }});
    EXPECT_LE(dialogHeight, sheetHeight);
    ASSERT_TRUE(button.ends_with(u"...")) << wstr::ToUtf8(button);
    EXPECT_EQ(wstr::ToUtf8(caption), wstr::ToUtf8(button.substr(0, button.size() - 3)));
}

// A custom paper registered in inches (3.741 x 19.173 in) and then shown in millimetres: the
// Custom Paper dialog, the paper the preferences choose and every line of the job give its
// length as 19.173 inches rounds, 487.0 mm, never 486.9 beside it.
TEST_F(SheetTextsTest, ACustomPaperInInchesHasOneLengthInMillimetresEverywhere)
{
    constexpr int kPaperList = 1547, kLength = 1559, kDocumentSize = 1000;
    std::vector<Act> define{ScriptAct("page 2"), ScriptAct("click 1232"), ScriptAct("click 1549"),
                            ScriptAct("click 1241")};
    for (const auto& [field, text] : {std::pair{"1553", "Narrow95"}, {"1555", "3.741"}, {"1559", "19.173"}})
        for (const std::string& step : {std::string("click ") + field, std::string("key end"),
                                        std::string("key shift+home"), std::string("type ") + text})
            define.push_back(ScriptAct(step));
    std::string shown;
    define.push_back(ScriptAct("click 1553"));
    define.push_back(ScriptAct("ok"));
    define.push_back(ScriptAct("click 1232"));
    define.push_back(ScriptAct("select 1547 0"));
    define.push_back(ScriptAct("click 1240"));
    define.push_back([&](HWND dialog) {
        WCHAR text[32] = {};
        GetDlgItemTextW(dialog, kLength, text, 32);
        shown = wstr::ToUtf8(text);
        EXPECT_EQ(SendDlgItemMessageW(dialog, kPaperList, LB_GETCOUNT, 0, 0), 1);
        ScriptAct("ok")(dialog);
    });
    define.push_back(ScriptAct("ok"));
    PlayActs(true, define);
    EXPECT_EQ(shown, "487.0") << "the Custom Paper dialog in millimetres";

    PlayActs(false, {ScriptAct("page 2"),
                     [&](HWND sheet) {
                         HWND sizes = GetDlgItem(CurrentPage(sheet), kDocumentSize);
                         const LRESULT at = SendMessageW(sizes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(u"Narrow95"));
                         ASSERT_GE(at, 0);
                         ScriptAct("select 1000 " + std::to_string(at))(sheet);
                     },
                     ScriptAct("ok")});
    std::vector<BYTE> accepted;
    ASSERT_TRUE(qelprint::LoadSheetSettings(Options(), accepted));
    EXPECT_EQ(Oem(accepted).sizPaper.cy, 4870) << "the document's paper length in tenths";

    const std::string job = PrintedJob("8840", accepted);
    int lines = 0;
    for (size_t at = job.find("@PJL SET CUSTOMPAPER"); at != std::string::npos;
         at = job.find("@PJL SET CUSTOMPAPER", at + 1)) {
        const std::string line = job.substr(at, job.find('\r', at) - at);
        if (line.find("NAME") != std::string::npos) continue;
        ++lines;
        EXPECT_NE(line.find("=950,4870,M"), std::string::npos) << line;
    }
    EXPECT_GE(lines, 2) << "the document's size and the registered paper";
}

// The width `text` takes in `control`'s font.
LONG TextWidthIn(HWND control, const std::u16string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

// The Date / Time / Page Edit dialog's format field shows the longest date format with the time
// whole: the format dialog's widest date choice and the time, as a person picks them.
TEST_F(SheetTextsTest, TheDateTimeFormatFieldShowsTheLongestFormatWhole)
{
    constexpr int kDateFormats = 2085, kTime = 2086, kFormatField = 2059;
    std::u16string format;
    LONG room = 0, needed = 0;
    PlayActs(false, {ScriptAct("page 6"), ScriptAct("click 2113"), ScriptAct("click 2115"), ScriptAct("click 2060"),
                     [&](HWND dialog) {
                         HWND formats = GetDlgItem(dialog, kDateFormats);
                         LRESULT widest = 0;
                         LONG most = 0;
                         for (LRESULT i = 0; i < SendMessageW(formats, CB_GETCOUNT, 0, 0); ++i) {
                             WCHAR text[64] = {};
                             SendMessageW(formats, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                          reinterpret_cast<LPARAM>(text));
                             if (const LONG width = TextWidthIn(formats, text); width > most) {
                                 most = width;
                                 widest = i;
                             }
                         }
                         ScriptAct("select 2085 " + std::to_string(widest))(dialog);
                         if (IsDlgButtonChecked(dialog, kTime) != BST_CHECKED) ScriptAct("click 2086")(dialog);
                         ScriptAct("ok")(dialog);
                     },
                     [&](HWND dialog) {
                         HWND field = GetDlgItem(dialog, kFormatField);
                         WCHAR text[128] = {};
                         GetWindowTextW(field, text, 128);
                         format = text;
                         RECT client{};
                         GetClientRect(field, &client);
                         room = client.right - 4;  // the edit's inset on either side
                         needed = TextWidthIn(field, format);
                     }});
    EXPECT_NE(format.find(u':'), std::u16string::npos) << "the time is part of it: " << wstr::ToUtf8(format);
    EXPECT_LE(needed, room) << wstr::ToUtf8(format);
}

// The 8471P's perfect binding: the cover mode that prints both sides ticks "Print Cover on Both
// Sides" and greys it, whatever the box held, and the job asks for both sides of the cover.
TEST_F(SheetTextsTest, ACoverPrintedOnBothSidesIsPrintedOnBothSides)
{
    constexpr int kBothSides = 2314;
    bool ticked = false, greyed = false;
    const qelprint::JobOptions options = Options("8471P");
    PlayActs(false,
             {ScriptAct("page 4"), ScriptAct("click 2304"), ScriptAct("answer yes"), ScriptAct("click 2305"),
              [&](HWND dialog) {
                  // Printed Cover (Both Sides), as the list names it.
                  const LRESULT at = SendDlgItemMessageW(dialog, 2311, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                         reinterpret_cast<LPARAM>(u"Printed Cover (Both Sides)"));
                  ASSERT_GE(at, 0);
                  ScriptAct("select 2311 " + std::to_string(at))(dialog);
                  ticked = IsDlgButtonChecked(dialog, kBothSides) == BST_CHECKED;
                  greyed = !IsWindowEnabled(GetDlgItem(dialog, kBothSides));
                  ScriptAct("ok")(dialog);
              },
              ScriptAct("ok")},
             options);
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(greyed) << "the cover mode decides it";
    std::vector<BYTE> accepted;
    ASSERT_TRUE(qelprint::LoadSheetSettings(options, accepted));
    const std::string job = PrintedJob("8471P", accepted);
    EXPECT_NE(job.find("@PJL SET PBCOVER=3IN1"), std::string::npos);
    EXPECT_NE(job.find("@PJL SET PBCOVERDUPLEX=ON"), std::string::npos);
}

// The printer properties' tray list: each column at least as wide as its title and 36 pixels
// (the least the columns are made with), and every entry whole (the trays' names and the
// orientations after their pictures); where the columns pass the list's width, the list scrolls
// sideways over all of them.
TEST_F(SheetTextsTest, TheTrayListShowsItsEntriesWhole)
{
    constexpr int kTrayList = 1844;
    std::vector<std::string> cut;
    int widths = 0, client = 0;
    bool scrolled = false;
    PlayActs(true, {[&](HWND sheet) {
                 HWND list = GetDlgItem(CurrentPage(sheet), kTrayList);
                 ASSERT_NE(list, nullptr);
                 HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
                 const int margin = static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0));
                 const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
                 const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                 RECT area{};
                 GetClientRect(list, &area);
                 client = area.right;
                 for (int c = 0; c < columns; ++c) {
                     WCHAR title[64] = {};
                     HDITEMW item{};
                     item.mask = HDI_TEXT;
                     item.pszText = title;
                     item.cchTextMax = 64;
                     SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
                     const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
                     widths += width;
                     const int least =
                         static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(title))) +
                         2 * margin + 36;
                     EXPECT_GE(width, least) << wstr::ToUtf8(title);
                     const std::string name = wstr::ToUtf8(title);
                     const int picture = name == "Tray" || name == "Orientation" ? 16 : 0;
                     for (int r = 0; r < rows; ++r) {
                         WCHAR text[128] = {};
                         CellText(list, r, c, text);
                         const int needed = picture + static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                                                    reinterpret_cast<LPARAM>(text)));
                         if (needed > width) cut.push_back(name + ": " + wstr::ToUtf8(text));
                     }
                 }
                 SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
                 GetScrollInfo(list, SB_HORZ, &bar);
                 scrolled = widths <= client || (bar.nMax + 1 >= widths && static_cast<int>(bar.nPage) == client);
             }});
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first: " << (cut.empty() ? "" : cut.front());
    EXPECT_TRUE(scrolled) << "columns " << widths << " px wide in " << client << " px";
}

// The Paper Setting dialog's two tray lists, on every model: each entry of the media columns shows
// whole in its column (after the orientation's picture), the list scrolling sideways where its
// columns need more than its width.
TEST_F(SheetTextsTest, ThePaperSettingTrayListsShowEveryEntryWhole)
{
    constexpr int kMediaInfoList = 1844, kSettingsList = 1848, kOrientationColumn = 2;
    for (const char* model : {"8840", "8840P", "8471", "8471P"}) {
        SCOPED_TRACE(model);
        std::vector<std::string> cut;
        int cells = 0;
        PlayActs(false,
                 {ScriptAct("page 2"), ScriptAct("click 1287"),
                  [&](HWND dialog) {
                      for (int id : {kMediaInfoList, kSettingsList}) {
                          HWND list = GetDlgItem(dialog, id);
                          ASSERT_NE(list, nullptr) << id;
                          HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
                          const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
                          const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                          for (int c = 1; c < columns; ++c) {
                              const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
                              const int picture = id == kMediaInfoList && c == kOrientationColumn ? 16 : 0;
                              for (int r = 0; r < rows; ++r) {
                                  WCHAR text[128] = {};
                                  CellText(list, r, c, text);
                                  if (!text[0]) continue;
                                  ++cells;
                                  const int needed =
                                      picture + static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                                              reinterpret_cast<LPARAM>(text)));
                                  if (needed > width)
                                      cut.push_back(std::to_string(id) + " column " + std::to_string(c) + ": " +
                                                    wstr::ToUtf8(text));
                              }
                          }
                      }
                  }},
                 Options(model));
        EXPECT_GT(cells, 0);
        EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first: " << (cut.empty() ? "" : cut.front());
    }
}

// The printer properties' paper feed units: each choice shows whole in the Setting box and in
// its dropped list (after the box's icon column).
TEST_F(SheetTextsTest, EveryPaperFeedUnitShowsWholeInTheSettingBox)
{
    constexpr int kOptions = 1078, kSetting = 1081;
    std::vector<std::string> cut;
    PlayActs(true,
             {ScriptAct("select 1078 1"), [&](HWND sheet) {
                  HWND page = CurrentPage(sheet);
                  WCHAR option[64] = {};
                  SendDlgItemMessageW(page, kOptions, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(option));
                  EXPECT_EQ(wstr::ToUtf8(option).rfind("Paper Feed Unit", 0), 0u) << wstr::ToUtf8(option);
                  HWND combo = GetDlgItem(page, kSetting);
                  RECT field{};
                  GetClientRect(combo, &field);
                  const int fieldRoom = field.right - GetSystemMetrics(SM_CXVSCROLL) - 20 - 4;
                  const int listRoom = static_cast<int>(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0)) - 2 - 20 - 4;
                  HDC dc = GetDC(combo);
                  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(combo, WM_GETFONT, 0, 0)));
                  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                  EXPECT_EQ(count, 5) << "none and the four units";
                  for (LRESULT i = 0; i < count; ++i) {
                      WCHAR text[128] = {};
                      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                      SIZE size{};
                      GetTextExtentPoint32W(dc, text, static_cast<int>(wstr::Length(text)), &size);
                      if (size.cx > std::min(fieldRoom, listRoom)) cut.push_back(wstr::ToUtf8(text));
                  }
                  SelectObject(dc, old);
                  ReleaseDC(combo, dc);
              }});
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, the first: " << (cut.empty() ? "" : cut.front());
}

// The printer properties' option list: the mouse resting on a row whose value the row cuts shows
// the whole value in a tip; on a row that shows its value whole, no tip.
TEST_F(SheetTextsTest, AnOptionRowThatCutsItsValueShowsItWholeInATip)
{
    constexpr int kOptions = 1078, kFeedUnitRow = 1;
    struct Case {
        const char* choice;  // the Setting box's item chosen for the paper feed unit
        const char* tip;     // what the mouse on the row then shows
    };
    const Case cases[] = {
        {"ZE-942 and Large Capacity Tray", "ZE-942 and Large Capacity Tray"},
        {"None", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        std::string tip, row;
        PlayActs(true, {ScriptAct("select 1078 1"),
                        [&](HWND sheet) {
                            HWND combo = GetDlgItem(CurrentPage(sheet), 1081);
                            const std::u16string choice = wstr::FromUtf8(c.choice);
                            const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                               reinterpret_cast<LPARAM>(choice.c_str()));
                            ASSERT_GE(index, 0);
                            ScriptAct("select 1081 " + std::to_string(index))(sheet);
                        },
                        [&](HWND sheet) {
                            HWND list = GetDlgItem(CurrentPage(sheet), kOptions);
                            WCHAR text[128] = {};
                            SendMessageW(list, LB_GETTEXT, kFeedUnitRow, reinterpret_cast<LPARAM>(text));
                            row = wstr::ToUtf8(text);
                            RECT item{};
                            SendMessageW(list, LB_GETITEMRECT, kFeedUnitRow, reinterpret_cast<LPARAM>(&item));
                            POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                            MapWindowPoints(list, sheet, &at, 1);
                            ScriptAct("hover " + std::to_string(at.x) + " " + std::to_string(at.y))(sheet);
                            tip = TipShownOver(sheet);
                        }});
        EXPECT_EQ(row, std::string("Paper Feed Unit\t") + c.choice);
        EXPECT_EQ(tip, c.tip);
    }
}

// The Per Page Setting dialog, opened from the Cover Page of a 2-sided document: it fits beside
// nothing wider than the sheet, and the start row's greyed setting lines and value show what the
// row shows, the document's own print type.
TEST_F(SheetTextsTest, PerPageSettingFitsTheSheetAndItsStartRowShowsTheDocument)
{
    constexpr int kEntries = 1539, kLines = 1609, kValue = 1610, kPrintTypeColumn = 1;
    LONG sheetWidth = 0, dialogWidth = 0;
    std::string row, line, value;
    std::vector<Act> acts{[&](HWND sheet) {
                              RECT box{};
                              GetWindowRect(sheet, &box);
                              sheetWidth = box.right - box.left;
                              ScriptAct("page 5")(sheet);
                          },
                          ScriptAct("click 1159"), ScriptAct("click 1215"),
                          [&](HWND dialog) {
                              RECT box{};
                              GetWindowRect(dialog, &box);
                              dialogWidth = box.right - box.left;
                              WCHAR text[128] = {};
                              LVITEMW cell{};
                              cell.iSubItem = kPrintTypeColumn;
                              cell.pszText = text;
                              cell.cchTextMax = 128;
                              SendDlgItemMessageW(dialog, kEntries, LVM_GETITEMTEXTW, 0,
                                                  reinterpret_cast<LPARAM>(&cell));
                              row = wstr::ToUtf8(text);
                              WCHAR first[128] = {};
                              SendDlgItemMessageW(dialog, kLines, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
                              line = wstr::ToUtf8(first);
                              WCHAR chosen[128] = {};
                              GetDlgItemTextW(dialog, kValue, chosen, 128);
                              value = wstr::ToUtf8(chosen);
                          }};
    qelprint::JobOptions options = Options();
    options.duplex = "long";
    PlayActs(false, acts, options);
    EXPECT_LE(dialogWidth, sheetWidth) << "the dialog is no wider than the sheet it opens over";
    EXPECT_EQ(row, "2-Sided");
    EXPECT_EQ(line.substr(line.find('\t') + 1), row) << line;
    EXPECT_EQ(value, row);
}

}  // namespace
