// The copy-protection editor (2124) opened from the Stamp/Composition page's button, on the
// shipped data with the model switch that chooses the editor: its two tab pages per type, the
// strings the device registered (through the device-API stand-in beside QELMAR_U), the check that
// keeps a page without a print item, what both pages and the adjustment dialogs store, and Cancel.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "auth/auth_settings.h"
#include "model.h"
#include "page_fixture.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "docpages/page_stamp.h"
#include "stamps/page_stamp_dialogs.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "shipped_data.h"
#include "win/commctrl.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

namespace fs = std::filesystem;
using cst_test::Sheet;

constexpr int kTab = 2125;
// Print-items page.
constexpr int kString = 2128, kDateTime = 2130, kSerial = 2134, kDistribution = 2135, kStopIcon = 2230;
constexpr int kStartNumber = 2137, kJob = 2139, kSize = 2142;
// Composite-method page and its adjustment dialogs.
constexpr int kGuard = 2147, kPatternString = 2148, kEffect = 2151, kGuardAdjust = 2158, kStringAdjust = 2164;

std::string TextOf(HWND window, int id)
{
    WCHAR text[128] = {};
    GetDlgItemTextW(window, id, text, 128);
    return wstr::ToUtf8(text);
}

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

bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

// The page window of tab `index` of the editor.
HWND PageOf(HWND editor, int index)
{
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    if (!SendDlgItemMessageW(editor, kTab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
        return nullptr;
    return reinterpret_cast<HWND>(item.lParam);
}

std::string CaptionOf(HWND editor, int index)
{
    WCHAR text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendDlgItemMessageW(editor, kTab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return wstr::ToUtf8(text);
}

// A click on a tab, as the mouse gives it.
void ClickTab(HWND editor, int index)
{
    RECT box{};
    SendDlgItemMessageW(editor, kTab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
    platform::ClickWindow(GetDlgItem(editor, kTab), (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

LRESULT CurrentTab(HWND editor) { return SendDlgItemMessageW(editor, kTab, TCM_GETCURSEL, 0, 0); }

// A click on a button, check box or radio button of a page.
void Click(HWND page, int id)
{
    RECT box{};
    HWND control = GetDlgItem(page, id);
    GetClientRect(control, &box);
    platform::ClickWindow(control, 2, box.bottom / 2);
}

void Choose(HWND page, int combo, int index)
{
    SendDlgItemMessageW(page, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(combo, CBN_SELENDOK), reinterpret_cast<LPARAM>(GetDlgItem(page, combo)));
}

void Type(HWND dialog, int edit, const char16_t* text)
{
    SetDlgItemTextW(dialog, edit, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
}

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class CopyProtectEditorTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        scenario_ = (fs::path(sandbox_) / "scenario.txt").string();
        log_ = (fs::path(sandbox_) / "device.log").string();
        setenv("QELMAR_O_SCENARIO", scenario_.c_str(), 1);
        setenv("QELMAR_O_LOG", log_.c_str(), 1);
        platform::SetMessageBoxScript([this](const platform::MessageBoxRecord& box) {
            boxes_.push_back(wstr::ToUtf8(reinterpret_cast<const WCHAR*>(box.text.c_str())));
            return IDOK;
        });
    }
    void TearDown() override
    {
        Stamp_MergeDeviceStamps(nullptr);
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        unsetenv("QELMAR_O_SCENARIO");
        unsetenv("QELMAR_O_LOG");
        PageTest::TearDown();
    }
    // The shipped data with the model's copy-protection type `type` ("TYPE1" ...; null: no switch).
    void InstallModel(const char* type)
    {
        proc_test::DriverFolder folder;
        folder.dataSource =
            testing_support::ShippedDescriptionWithSwitch(QELMAR_XPD_SOURCE_DIR, "CopyProtect_DlgType", type);
        Install(folder);
        fs::copy_file(fs::path(QELMAR_O_STAND_IN_DIR) / "qelmar_o_all" / "QELMAR_O.DLL",
                      fs::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_O.DLL",
                      fs::copy_options::overwrite_existing);
        printer_ = Open();
    }
    void Scenario(const std::string& text) { std::ofstream(scenario_) << "[*]\npublic_ok = 1\n" << text; }
    std::string DeviceLog()
    {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Sheet& NewSheet(bool autoAcquisition = false)
    {
        Sheet& sheet = sheets_.emplace_back();
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer_, sizeof printer_);
        sheet.devOption().AutoAcquisition = autoAcquisition ? 1 : 0;
        return sheet;
    }
    // Opens the editor from the page's button (`beforeButton` runs between the page's start and
    // the click); `act` runs once in it (the editor is cancelled when `act` leaves it open),
    // `nested` at each idle of a dialog it opens (counted from 0; the dialog is cancelled when it
    // returns false).
    void Run(Sheet& sheet, const std::function<void(HWND editor)>& act,
             const std::function<bool(HWND dialog, int n)>& nested = {}, const std::function<void()>& beforeButton = {})
    {
        HWND page = OpenPage(204, Prc_DocWOProc, sheet);
        ASSERT_NE(page, nullptr);
        if (beforeButton) beforeButton();
        bool acted = false;
        int opened = 0;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth == 1) {
                if (acted) return false;
                acted = true;
                editor_ = dialog;
                act(dialog);
                return true;
            }
            return nested ? nested(dialog, opened++) : false;
        });
        Command(page, stamp::kCopyProtectSetting, BN_CLICKED);
        platform::SetModalScript({});
        EXPECT_TRUE(acted) << "the editor opened";
        Close();
    }

    std::string scenario_, log_;
    HANDLE printer_ = nullptr;
    HWND editor_ = nullptr;
    std::vector<std::string> boxes_;
    std::deque<Sheet> sheets_;
};

// ---- The pages of each type ----

struct TypeCase {
    const char* name;
    const char* type;  // the model switch; null: left out
    bool shortPage;    // the second page is the copy guard's effect only (192)
    bool selectsFull;  // the second page selects the pattern and the pattern string's lists
};

class CopyProtectEditorTypeTest : public CopyProtectEditorTest, public ::testing::WithParamInterface<TypeCase> {};

// Two tabs with the captions of their text rows; the second type gets the short second page and
// hides the distribution and job numbers; a stored pattern is selected only by the first type.
// The editor opened again looks the same: the short page is swapped back when it ends.
TEST_P(CopyProtectEditorTypeTest, PagesFollowTheModelsType)
{
    const TypeCase& c = GetParam();
    InstallModel(c.type);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Sheet& sheet = NewSheet();
        sheet.oem().nBackPattern = 3;
        Run(sheet, [&](HWND editor) {
            ASSERT_EQ(SendDlgItemMessageW(editor, kTab, TCM_GETITEMCOUNT, 0, 0), 2);
            EXPECT_EQ(CaptionOf(editor, 0), "Print Items");
            EXPECT_EQ(CaptionOf(editor, 1), "Composite Method");
            HWND items = PageOf(editor, 0), composite = PageOf(editor, 1);
            ASSERT_TRUE(items && composite);
            EXPECT_TRUE(IsWindowVisible(items) && IsWindowEnabled(items));
            EXPECT_FALSE(IsWindowVisible(composite) || IsWindowEnabled(composite));
            EXPECT_EQ(GetDlgItem(composite, kGuard) == nullptr, c.shortPage);
            EXPECT_NE(GetDlgItem(composite, kEffect), nullptr);
            for (int id : {kDistribution, kStartNumber, kJob}) EXPECT_EQ(Shown(items, id), !c.shortPage) << id;
            if (c.shortPage) {
                EXPECT_FALSE(Shown(items, kStopIcon));
            }
            EXPECT_TRUE(Shown(items, kSerial));
            if (!c.shortPage) {
                EXPECT_EQ(SendDlgItemMessageW(composite, kPatternCombo, CB_GETCURSEL, 0, 0),
                          c.selectsFull ? 2 : CB_ERR);
            }
        });
        const DlgDispStringRow* row = Ui_DlgTextTable("Dlg_CopyProtectEdit");
        while (row && std::strcmp(row->key, "CPE_CompositeMethod") != 0) ++row;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->ids[0], 2145);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, CopyProtectEditorTypeTest,
                         ::testing::Values(TypeCase{"First", "TYPE1", false, true},
                                           TypeCase{"Second", "TYPE2", true, false},
                                           TypeCase{"Ninth", "TYPE9", false, false},
                                           TypeCase{"Unreadable", "TYPEX", false, true},
                                           TypeCase{"Missing", nullptr, false, false}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// ---- The strings registered on the device ----

// With automatic acquisition the editor asks the device for its registered strings (kind 6, from
// number 1, at most 8): entries 1 and 3 named give "*" rows, a present entry without a name drops
// its row, a 40-character name is cut to 31, a name filling its 43 bytes without a terminator is
// read up to them, invalid UTF-8 is replaced, an entry not present keeps the data's name, and a
// count of 200 reads the eight entries the record holds. A failed request or no acquisition leaves
// the data's names; a refusal with detail (result 4) has the library's error text taken.
TEST_F(CopyProtectEditorTest, RegisteredStringsComeFromTheDevice)
{
    InstallModel("TYPE1");
    std::string euros;
    for (int i = 0; i < 14; ++i) euros += "\xE2\x82\xAC";
    const std::string forty = "abcdefghijabcdefghijabcdefghijabcdefghij";
    std::string euroBytes;
    for (int i = 0; i < 14; ++i) euroBytes += "\\xE2\\x82\\xAC";
    // Entry 5's name is 43 bytes and more: the record holds its first 43 without a terminator.
    const std::string stamps = "stamp_count = 200\nstamps = 1:1:Alpha;3:1:Gamma;2:1:;4:1:" + forty +
                               ";5:1:" + euroBytes + "Ztail;6:1:A\\xC3(B;7:0:Hidden;8:1:Eighth\n";
    const std::vector<std::string> fixed = {"Invalid Copy", "Copy",  "Invalid",    "Internal Use Only",
                                            "Confidential", "Draft", "Top Secret", "Illegal Copy"};
    std::vector<std::string> loaded = fixed;
    for (int n = 1; n <= 8; ++n) loaded.push_back("Registered String " + std::to_string(n));
    std::vector<std::string> merged = fixed;
    for (const std::string& name :
         {std::string("*Alpha"), std::string("*Gamma"), "*" + forty.substr(0, 31), "*" + euros + "Z",
          std::string("*A\xEF\xBF\xBD(B"), std::string("Registered String 7"), std::string("*Eighth")})
        merged.push_back(name);
    const struct {
        const char* name;
        bool autoAcquisition;
        std::string scenario;
        bool asked;
        bool errorText;  // result 4: the library's error text is taken for the connection
        std::vector<std::string> listed;
        LRESULT selected;  // of the registered string 3
    } cases[] = {
        {"answered", true, stamps, true, false, merged, 9},
        {"refused", true, stamps + "stamp_result = 4\n", true, true, loaded, 10},
        {"failed", true, stamps + "stamp_result = 7\n", true, false, loaded, 10},
        {"not acquired", false, stamps, false, false, loaded, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario(c.scenario);
        std::remove(log_.c_str());
        Sheet& sheet = NewSheet(c.autoAcquisition);
        sheet.oem().nStampType = 1;
        sheet.oem().nRecordStamp = 3;
        std::vector<std::string> listed;
        LRESULT selected = -2;
        Run(sheet, [&](HWND editor) {
            listed = Items(PageOf(editor, 0), kStringCombo);
            selected = SendDlgItemMessageW(PageOf(editor, 0), kStringCombo, CB_GETCURSEL, 0, 0);
        });
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(selected, c.selected);
        const std::string log = DeviceLog();
        const size_t asked = log.find("DVCXGetFileInfo 6 0 1 8 0");
        EXPECT_EQ(asked != std::string::npos, c.asked) << log;
        EXPECT_EQ(asked != std::string::npos && log.find("DVCXGetErrorDetail handle", asked) != std::string::npos,
                  c.errorText)
            << log;
    }
}

// ---- Leaving a page ----

// With every print item unchecked, neither OK nor another tab leaves the page: the message names
// the fault, the item unchecked last is checked again and has the focus. Once an item is checked
// OK ends the editor with the boxes stored.
TEST_F(CopyProtectEditorTest, APageWithoutAPrintItemIsNotLeft)
{
    InstallModel("TYPE1");
    Sheet& sheet = NewSheet();
    sheet.oem().bStamp = 1;
    sheet.oem().bTimeDate = 1;
    sheet.oem().bSerialNo = 1;
    struct Attempt {
        bool stayed;
        LRESULT tab;
        bool serialChecked;
        bool serialFocused;
    };
    std::vector<Attempt> attempts;
    bool endedByOk = false;
    Run(sheet, [&](HWND editor) {
        HWND items = PageOf(editor, 0);
        for (int id : {kDateTime, kString, kSerial}) Click(items, id);
        Press(editor, IDOK);
        attempts.push_back({IsWindow(editor) && IsWindowVisible(items), CurrentTab(editor),
                            IsDlgButtonChecked(items, kSerial) == BST_CHECKED,
                            GetFocus() == GetDlgItem(items, kSerial)});
        Click(items, kSerial);
        ClickTab(editor, 1);
        attempts.push_back({IsWindowVisible(items) != 0, CurrentTab(editor),
                            IsDlgButtonChecked(items, kSerial) == BST_CHECKED,
                            GetFocus() == GetDlgItem(items, kSerial)});
        Press(editor, IDOK);
        endedByOk = true;
    });
    ASSERT_EQ(attempts.size(), 2u);
    for (const Attempt& a : attempts) {
        EXPECT_TRUE(a.stayed);
        EXPECT_EQ(a.tab, 0);
        EXPECT_TRUE(a.serialChecked);
        EXPECT_TRUE(a.serialFocused);
    }
    EXPECT_EQ(boxes_, std::vector<std::string>(2, "Select at least one print item."));
    EXPECT_TRUE(endedByOk);
    EXPECT_EQ(sheet.oem().bStamp, 0);
    EXPECT_EQ(sheet.oem().bTimeDate, 0);
    EXPECT_EQ(sheet.oem().bSerialNo, 1);
}

// ---- What the pages store ----

// Both pages and the pattern string's adjustment dialog change the settings; OK keeps them and
// Cancel restores the opening's state, in which a record without a print item has the first fixed
// string. A size that matches no row is shown without a selection and kept; an eight-digit start
// number shows its leading zeros.
TEST_F(CopyProtectEditorTest, BothPagesStoreAndCancelRestores)
{
    InstallModel("TYPE1");
    for (int finish : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(finish);
        Sheet& sheet = NewSheet();
        OEMDEV& s = sheet.oem();
        s.bStamp = s.bTimeDate = s.bSerialNo = s.bDistributionNumber = s.bJobNumber = 0;
        s.nStampType = 1;
        s.nFixedStamp = 5;
        s.nPatternSize = 2;
        s.bDigit = 0;
        s.dwStartNumber = 42;
        s.bCompositeMethod = 1;
        s.nPattern = 0;
        s.nBackPattern = 1;
        s.nCPE_SS_Density = 0;
        std::string startShown, light, dark;
        LRESULT sizeSelected = -2, stringSelected = -2;
        LONG afterMinus = -9;
        Run(
            sheet,
            [&](HWND editor) {
                HWND items = PageOf(editor, 0);
                startShown = TextOf(items, kStartNumber);
                sizeSelected = SendDlgItemMessageW(items, kSize, CB_GETCURSEL, 0, 0);
                stringSelected = SendDlgItemMessageW(items, kStringCombo, CB_GETCURSEL, 0, 0);
                Click(items, kSerial);
                Choose(items, kStringCombo, 1);  // "Copy", id 2
                ClickTab(editor, 1);
                HWND composite = PageOf(editor, 1);
                Click(composite, kPatternString);
                Choose(composite, kEffect, 1);        // embossed background, id 1
                Choose(composite, kPatternCombo, 2);  // pattern 3
                Click(composite, kStringAdjust);
                Press(editor, finish);
            },
            [&](HWND dialog, int n) {
                if (n > 0) return false;
                light = TextOf(dialog, 2111);
                dark = TextOf(dialog, 2112);
                Type(dialog, 2109, u"-");
                afterMinus = s.nCPE_SS_Density;
                Type(dialog, 2109, u"1");
                Press(dialog, IDOK);
                return true;
            });
        EXPECT_EQ(startShown, "00000042");
        EXPECT_EQ(sizeSelected, CB_ERR);
        EXPECT_EQ(stringSelected, 0);  // the first fixed string, chosen at the opening
        EXPECT_EQ(light, "Light (-1)");
        EXPECT_EQ(dark, "Dark (+2)");
        EXPECT_EQ(afterMinus, 0);
        const bool ok = finish == IDOK;
        EXPECT_EQ(s.bStamp, 1);
        EXPECT_EQ(s.nStampType, 0);
        EXPECT_EQ(s.nFixedStamp, ok ? 2 : 1);
        EXPECT_EQ(s.bSerialNo, ok ? 1 : 0);
        EXPECT_EQ(s.nPatternSize, 2);
        EXPECT_EQ(s.bCompositeMethod, ok ? 0 : 1);
        EXPECT_EQ(s.nPattern, ok ? 1 : 0);
        EXPECT_EQ(s.nBackPattern, ok ? 3 : 1);
        EXPECT_EQ(s.nCPE_SS_Density, ok ? 1 : 0);
    }
}

// The copy guard's adjustment: "-" alone stores nothing, -1 stores and moves the track bar to its
// left end, the contrast track bar's right end writes and stores 2; that dialog's Cancel restores
// both, and after another dialog's OK the editor's own Cancel still restores its opening state. A
// stored colour the hidden list lacks never holds the dialog open and stays as it was.
TEST_F(CopyProtectEditorTest, CopyGuardAdjustment)
{
    InstallModel("TYPE1");
    for (int finish : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(finish);
        Sheet& sheet = NewSheet();
        OEMDEV& s = sheet.oem();
        s.bCompositeMethod = 1;
        s.nCPE_CP_Color = 3;
        s.nCPE_CP_Density = 0;
        s.nCPE_CP_Contrast = 0;
        struct Seen {
            SHORT afterMinus, afterTyped, contrast;
            LRESULT position, leftEnd;
            std::string contrastShown;
        } seen{};
        SHORT afterCancel[2] = {-9, -9}, afterSecond = -9;
        Run(
            sheet,
            [&](HWND editor) {
                ClickTab(editor, 1);
                HWND composite = PageOf(editor, 1);
                Click(composite, kGuardAdjust);
                afterCancel[0] = s.nCPE_CP_Density;
                afterCancel[1] = s.nCPE_CP_Contrast;
                Click(composite, kGuardAdjust);
                afterSecond = s.nCPE_CP_Density;
                Press(editor, finish);
            },
            [&](HWND dialog, int n) {
                if (n == 0) {
                    Type(dialog, 2095, u"-");
                    seen.afterMinus = s.nCPE_CP_Density;
                    Type(dialog, 2095, u"-1");
                    seen.afterTyped = s.nCPE_CP_Density;
                    seen.position = SendDlgItemMessageW(dialog, 2094, TBM_GETPOS, 0, 0);
                    seen.leftEnd = SendDlgItemMessageW(dialog, 2094, TBM_GETRANGEMIN, 0, 0);
                    HWND track = GetDlgItem(dialog, 2100);
                    SendMessageW(track, TBM_SETPOS, TRUE, SendMessageW(track, TBM_GETRANGEMAX, 0, 0));
                    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(track));
                    seen.contrastShown = TextOf(dialog, 2101);
                    seen.contrast = s.nCPE_CP_Contrast;
                    Press(dialog, IDCANCEL);
                    return true;
                }
                if (n > 1) return false;  // the second dialog's OK did not end it
                Type(dialog, 2095, u"-1");
                Press(dialog, IDOK);
                return true;
            });
        EXPECT_EQ(seen.afterMinus, 0);
        EXPECT_EQ(seen.afterTyped, -1);
        EXPECT_EQ(seen.position, seen.leftEnd);
        EXPECT_EQ(seen.leftEnd, -1);
        EXPECT_EQ(seen.contrastShown, "2");
        EXPECT_EQ(seen.contrast, 2);
        EXPECT_EQ(afterCancel[0], 0);
        EXPECT_EQ(afterCancel[1], 0);
        EXPECT_EQ(afterSecond, -1) << "the second dialog's OK ended it";
        EXPECT_EQ(s.nCPE_CP_Density, finish == IDOK ? -1 : 0);
        EXPECT_EQ(s.nCPE_CP_Contrast, 0);
        EXPECT_EQ(s.nCPE_CP_Color, 3);
    }
}

// The hidden colour lists of both adjustment dialogs are disabled on the monochrome driver only;
// density and contrast stay usable on both.
TEST_F(CopyProtectEditorTest, TheMonochromeDriverDisablesTheColourLists)
{
    InstallModel("TYPE1");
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
        Sheet& sheet = NewSheet();
        HANDLE printer = mono ? Open(PRINTER_ALL_ACCESS, u"Mono Printer") : printer_;
        std::memcpy(sheet.bytes.data() + sheet_context::kPrinter, &printer, sizeof printer);
        struct Seen {
            int colourEnabled = -1, densityEnabled = -1, otherEnabled = -1;
        } seen[2];
        Run(
            sheet,
            [&](HWND editor) {
                ClickTab(editor, 1);
                HWND composite = PageOf(editor, 1);
                Click(composite, kGuardAdjust);
                Click(composite, kPatternString);
                Click(composite, kStringAdjust);
            },
            [&](HWND dialog, int n) {
                if (n > 1) return false;
                const bool guard = n == 0;
                seen[n] = {IsWindowEnabled(GetDlgItem(dialog, guard ? 2092 : 2105)),
                           IsWindowEnabled(GetDlgItem(dialog, guard ? 2095 : 2109)),
                           IsWindowEnabled(GetDlgItem(dialog, guard ? 2101 : 2108))};
                Press(dialog, IDCANCEL);
                return true;
            });
        for (const Seen& s : seen) {
            EXPECT_EQ(s.colourEnabled, mono ? 0 : 1);
            EXPECT_EQ(s.densityEnabled, 1);
            EXPECT_EQ(s.otherEnabled, 1);
        }
    }
}

// The fetch at the opening also looks at the middle-server form the printer keeps: an update count
// stored after the page started, other than the one the sheet last saw, becomes the sheet's (and
// the sheet reloads the answers). Without automatic acquisition nothing is fetched or looked at.
TEST_F(CopyProtectEditorTest, TheFetchTakesANewFormUpdateCount)
{
    InstallModel("TYPE1");
    Scenario("stamp_count = 0\n");
    for (const bool autoAcquisition : {false, true}) {
        SCOPED_TRACE(autoAcquisition);
        Sheet& sheet = NewSheet(autoAcquisition);
        LONG before = -1, after = -1;
        Run(
            sheet, [](HWND) {}, {},
            [&] {
                std::memcpy(&before, sheet.workArea() + sheet_context::kWorkAreaInterimUpdateCount, sizeof before);
                Auth_WriteUpdateCount(printer_, before + 5);
            });
        std::memcpy(&after, sheet.workArea() + sheet_context::kWorkAreaInterimUpdateCount, sizeof after);
        EXPECT_EQ(after, autoAcquisition ? before + 5 : before);
    }
}

}  // namespace
