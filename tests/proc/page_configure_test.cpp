// The Configure page of the printer sheet: the option list and its values against the constraint
// engine, the tray media list, the encryption key edit and the device web page address; with the
// Settings page, the printer picture's pane, the stop icons and the focus on activation.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cst/cst_tables.h"
#include "page_fixture.h"
#include "papers/tray_media_list.h"
#include "printer/page_configure.h"
#include "printer/page_settings.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "cipher/key_store.h"
#include "cipher/password.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"
#include "win/ui_control.h"
#include "win/wstr.h"
#include "window_picture.h"

namespace {

using cst_test::Sheet;

constexpr int kOptionList = 1078, kValueCombo = 1081, kKeyEdit = 2188, kWebPage = 1103, kPrinterPicture = 1104;

// A rule that asks before the punch kit goes with the paper feed unit installed.
constexpr const char* kPunchKitQuestion = R"(
rule restriction {
  target "OpPunchKit"
  value "OpPunchKit" = "DisOpPunchKit"
  when "OpInTrayUnit" = "OpInTrayUnit2"
  message 73
}
)";

class ConfigureTest : public page_test::PageTest {
protected:
    HWND Open(Sheet& sheet) { return OpenPage(207, Prc_PrnDeviceOptionProc, sheet); }
    // A second page of the same sheet in the frame of the first, activated.
    HWND OpenAlso(WORD templateId, DLGPROC procedure, Sheet& sheet)
    {
        HWND page = CreateDialogParamW(Ui_DialogLibrary(), MAKEINTRESOURCEW(templateId), frame_, procedure,
                                       reinterpret_cast<LPARAM>(&sheet.page));
        if (page) Notify(page, PSN_SETACTIVE);
        return page;
    }
    static SCROLLINFO Bar(HWND control)
    {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(control, SB_HORZ, &info);
        return info;
    }
    static std::u16string Tip(int number)
    {
        WCHAR text[kMessageChars];
        Ui_GetMessageText(MessageTable::ToolTip, number, text, kMessageChars);
        return std::u16string(wstr::View(text));
    }
    static LONG OptionId(const char* key)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, key) == 0) return o->id;
        return -1;
    }
    static LONG ValueIndex(const char* option, const char* value)
    {
        for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
            if (std::strcmp(o->key, option) == 0)
                for (int i = 0; o->values[i].key[0]; ++i)
                    if (std::strcmp(o->values[i].key, value) == 0) return i;
        return -1;
    }
    // Selects the option's row, then its value as a person would.
    void Choose(HWND page, const char* option, const char* value)
    {
        const LONG id = OptionId(option);
        const LRESULT rows = SendDlgItemMessageW(page, kOptionList, LB_GETCOUNT, 0, 0);
        for (LRESULT r = 0; r < rows; ++r)
            if (SendDlgItemMessageW(page, kOptionList, LB_GETITEMDATA, static_cast<WPARAM>(r), 0) == id) {
                SendDlgItemMessageW(page, kOptionList, LB_SETCURSEL, static_cast<WPARAM>(r), 0);
                Command(page, kOptionList, LBN_SELCHANGE);
            }
        SendDlgItemMessageW(page, kValueCombo, CB_SETCURSEL, static_cast<WPARAM>(ValueIndex(option, value)), 0);
        Command(page, kValueCombo, CBN_SELENDOK);
    }
};

TEST_F(ConfigureTest, TheListShowsEveryOptionWithChoicesAndItsValue)
{
    LoadRules("");
    Sheet sheet(true);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    int withChoices = 0;
    for (const DeviceOptionEntry* o = g_deviceOptionTable; o && o->key[0]; ++o)
        if (Mdl_CountItems(o->values) > 1) ++withChoices;
    ASSERT_GT(withChoices, 5);
    EXPECT_EQ(SendDlgItemMessageW(page, kOptionList, LB_GETCOUNT, 0, 0), withChoices);
    WCHAR text[160] = {};
    SendDlgItemMessageW(page, kOptionList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(wstr::View(text)), u"Paper Feed Unit\tNone");
    Close();
}

// A value too long for the list's row ends with an ellipsis at the row's end, as the tray list's
// cells do, so that it reads as cut rather than as another value; a value that fits shows whole.
TEST_F(ConfigureTest, AValueTooLongForItsRowEndsWithAnEllipsis)
{
    const struct {
        const char* value;
        bool cut;
    } cases[] = {{"OpInTrayUnit3", true}, {"DisOpInTrayUnit", false}};
    for (const auto& c : cases) {
        LoadRules("");
        Sheet sheet(true);
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        Choose(page, "OpInTrayUnit", c.value);
        ASSERT_EQ(sheet.devOption().Option[OptionId("OpInTrayUnit")], ValueIndex("OpInTrayUnit", c.value));
        HWND list = GetDlgItem(page, kOptionList);
        LRESULT row = 0;
        while (SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0) != OptionId("OpInTrayUnit")) ++row;
        SendMessageW(list, LB_SETCURSEL, row == 0 ? 1 : 0, 0);  // the row drawn unselected
        RECT box{}, frame{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&box));
        // The picture starts at the list's border; the row stands inside it.
        POINT client{0, 0};
        ClientToScreen(list, &client);
        GetWindowRect(list, &frame);
        OffsetRect(&box, client.x - frame.left, client.y - frame.top);
        const test_support::WindowPicture picture(list);
        EXPECT_EQ(picture.EndsWithEllipsis(box, GetSysColor(COLOR_WINDOW)), c.cut) << c.value;
        Close();
    }
}

TEST_F(ConfigureTest, AnAcceptedValueIsStoredAndARefusedOneRestoresTheWholeRecord)
{
    const struct {
        const char* what;
        int answer;
        bool kept;
    } cases[] = {{"accepted", IDYES, true}, {"refused", IDNO, false}};
    for (const auto& c : cases) {
        LoadRules(kPunchKitQuestion);
        Sheet sheet(true);
        sheet.devOption().Option[OptionId("OpPunchKit")] = ValueIndex("OpPunchKit", "OpPunchKit1");
        sheet.devOption().DisplayConstMsg = 1;  // the question is asked
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        const DevOption before = sheet.devOption();
        platform::SetMessageBoxScript([&](const platform::MessageBoxRecord&) { return c.answer; });
        Choose(page, "OpInTrayUnit", "OpInTrayUnit2");
        platform::SetMessageBoxScript(nullptr);
        if (c.kept) {
            EXPECT_EQ(sheet.devOption().Option[OptionId("OpInTrayUnit")], ValueIndex("OpInTrayUnit", "OpInTrayUnit2"))
                << c.what;
            EXPECT_EQ(sheet.devOption().Option[OptionId("OpPunchKit")], ValueIndex("OpPunchKit", "DisOpPunchKit"))
                << c.what;
        } else {
            EXPECT_EQ(std::memcmp(&before, &sheet.devOption(), sizeof before), 0) << "the whole record is as before";
            EXPECT_EQ(SendDlgItemMessageW(page, kValueCombo, CB_GETCURSEL, 0, 0),
                      ValueIndex("OpInTrayUnit", "DisOpInTrayUnit"));
        }
        Close();
    }
}

TEST_F(ConfigureTest, TheTrayListHasOneRowPerInputTrayAndTheColumnsOfTheModel)
{
    LoadRules("");
    Sheet sheet(true);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(page, kTrayMediaList);
    // The model's input trays without the automatic one: trays 1 to 6, LCT and the bypass.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 8);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // "Dlg_MediaType" TYPE2 with colour and punching: no weight column.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 6);
    EXPECT_EQ(std::string(sheet.devOption().TrayMedia[0].trayKey), "InTray1");
    EXPECT_EQ(sheet.devOption().TrayMedia[0].trayId, 257);
    EXPECT_EQ(std::string(sheet.devOption().TrayMedia[7].trayKey), "InTrayManual");
    const struct {
        const char* key;
        BOOL editable;
    } columns[] = {{"MediaTypeList_Size", FALSE},   {"MediaTypeList_Orient", FALSE}, {"MediaTypeList_Type", TRUE},
                   {"MediaTypeList_Weight", FALSE}, {"MediaTypeList_Color", TRUE},   {"MediaTypeList_Hole", TRUE}};
    for (const auto& c : columns) EXPECT_EQ(Dlg_IsMediaColumnEditable(c.key), c.editable) << c.key;
    Close();
}

TEST_F(ConfigureTest, TheKeyEditHidesTheKeyAndStaysEmptyForAUserWhoMayNotChangeIt)
{
    for (LONG permission : {1, 0}) {
        LoadRules("");
        // The key file the installation keeps beside the libraries.
        std::filesystem::copy_file(std::filesystem::path(testing_support::DriverDirectory()) / "QELMAR_K.DAT",
                                   std::filesystem::path(sandbox_) / "drive_c" / folderName_ / "QELMAR_K.DAT",
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string path = "C:\\" + folderName_ + "\\QELMAR_K.DAT";
        ASSERT_TRUE(Auth_UseCipherKeyFile(std::u16string(path.begin(), path.end()).c_str()));
        Sheet sheet(true);
        std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        char key[73] = "Secret12";
        const int32_t length = Auth_EncryptPassword(nullptr, key, sizeof key);
        ASSERT_GT(length, 0);
        std::memcpy(sheet.devOption().abDeviceKey, key, sizeof key);
        sheet.devOption().nDeviceKeyLen = static_cast<SHORT>(length);
        sheet.devOption().EncryptionKey = 1;
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(GetWindowLongW(GetDlgItem(page, kKeyEdit), GWL_STYLE) & ES_PASSWORD);
        WCHAR shown[32] = {};
        GetDlgItemTextW(page, kKeyEdit, shown, 32);
        EXPECT_EQ(std::u16string(wstr::View(shown)), permission ? u"Secret12" : u"") << permission;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kKeyEdit)) != FALSE, permission == 1) << permission;
        Close();
        Auth_ForgetCipherKeys();
    }
}

// Leaving the page stores the web tool chosen in combo 1841; with none chosen the page keeps a
// user who may change the printer's settings, with the focus on the combo, until one is chosen.
TEST_F(ConfigureTest, LeavingThePageStoresTheWebToolAndWantsOneChosen)
{
    constexpr int kWebTool = 1841;
    LoadRules("");
    for (LONG permission : {1, 0}) {
        Sheet sheet(true);
        std::memcpy(sheet.bytes.data() + sheet_context::kPermission, &permission, sizeof permission);
        sheet.devOption().Veltrisco = 5;  // no entry of the list has this id
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(SendDlgItemMessageW(page, kWebTool, CB_GETCURSEL, 0, 0), CB_ERR) << permission;
        Notify(page, PSN_KILLACTIVE);
        const LONG_PTR kept = GetWindowLongPtrW(page, DWLP_MSGRESULT);
        if (permission) {
            EXPECT_EQ(kept, TRUE) << "the page is kept";
            EXPECT_EQ(GetFocus(), GetDlgItem(page, kWebTool));
            EXPECT_EQ(sheet.devOption().Veltrisco, 5);
            SendDlgItemMessageW(page, kWebTool, CB_SETCURSEL, 0, 0);  // "WebConnection", id 0
            Notify(page, PSN_KILLACTIVE);
            EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), FALSE);
            EXPECT_EQ(sheet.devOption().Veltrisco, 0);
        } else {
            EXPECT_EQ(kept, FALSE) << "a user who cannot choose may leave";
            EXPECT_EQ(sheet.devOption().Veltrisco, 5);
        }
        Close();
    }
}

TEST_F(ConfigureTest, TheWebPageOpensOnlyForALiteralOrAHostNameAsOneArgument)
{
    const struct {
        const char* address;
        const char16_t* opened;  // null: nothing opens
    } cases[] = {
        {"192.0.2.7", u"http://192.0.2.7/"},
        {"printer-3.example.test", u"http://printer-3.example.test/"},
        {"fe80::1%4", u"http://[fe80::1]/"},
        {"2001:db8::17", u"http://[2001:db8::17]/"},
        {"", nullptr},
        {"host/evil", nullptr},
        {"user@host", nullptr},
        {"two words", nullptr},
        {"quote\"d", nullptr},
        {"-flag", nullptr},
        {"fe80::1%4 x", nullptr},
        {"fe80::1%eth0", u"http://[fe80::1]/"},
        {"[::1]", nullptr},
    };
    LoadRules("");
    for (const auto& c : cases) {
        Sheet sheet(true);
        HWND page = Open(sheet);
        ASSERT_NE(page, nullptr);
        std::memset(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, 0, 64);
        std::memcpy(sheet.workArea() + sheet_context::kWorkAreaDeviceAddress, c.address, std::strlen(c.address));
        platform::TakeHelpCalls();
        Command(page, kWebPage, BN_CLICKED);
        std::vector<platform::HelpCall> opened;
        for (const auto& call : platform::TakeHelpCalls())
            if (call.kind == platform::HelpCall::Kind::ShellExecute) opened.push_back(call);
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.address;
            EXPECT_EQ(opened[0].file, c.opened) << c.address;
            EXPECT_TRUE(opened[0].parameters.empty()) << c.address;
        } else {
            EXPECT_TRUE(opened.empty()) << c.address;
        }
        Close();
    }
}

// The printer picture is wider than the pane of either printer page: the pane scrolls over the
// 600-pixel canvas with a page of its width less 2, centred the first time the sheet shows it,
// and the sheet keeps one position for both pages, taken up when a page becomes active.
TEST_F(ConfigureTest, BothPrinterPagesScrollThePictureWithOnePositionForTheSheet)
{
    LoadRules("");
    Sheet sheet(true);
    HWND configure = Open(sheet);
    ASSERT_NE(configure, nullptr);
    HWND settings = OpenAlso(208, Prc_PrnSettingsProc, sheet);
    ASSERT_NE(settings, nullptr);
    HWND panes[] = {GetDlgItem(configure, kPrinterPicture), GetDlgItem(settings, kPrinterPicture)};
    RECT window{};
    GetWindowRect(panes[0], &window);
    const LONG page = window.right - window.left - 2;
    ASSERT_LT(page, 600);
    for (HWND pane : panes) {
        EXPECT_TRUE(IsWindowEnabled(pane));
        const SCROLLINFO bar = Bar(pane);
        EXPECT_EQ(bar.nMin, 0);
        EXPECT_EQ(bar.nMax, 600);
        EXPECT_EQ(bar.nPage, static_cast<UINT>(page));
        EXPECT_EQ(bar.nPos, (600 - page) / 2) << "centred the first time";
    }
    SendMessageW(panes[0], WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(Bar(panes[0]).nPos, 600 - page) << "the right end of the canvas";
    Notify(settings, PSN_SETACTIVE);
    EXPECT_EQ(Bar(panes[1]).nPos, 600 - page) << "the sheet's position";
    SendMessageW(panes[1], WM_HSCROLL, SB_LEFT, 0);
    EXPECT_EQ(Bar(panes[1]).nPos, 0);
    Notify(configure, PSN_SETACTIVE);
    EXPECT_EQ(Bar(panes[0]).nPos, 0);
    Close();
}

HWND g_tabs = nullptr;
WNDPROC g_frameProcedure = nullptr;
// The sheet's frame as far as a page asks it: its tab control.
LRESULT CALLBACK SheetFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PSM_GETTABCONTROL) return reinterpret_cast<LRESULT>(g_tabs);
    return CallWindowProcW(g_frameProcedure, window, message, wParam, lParam);
}

// A printer page that becomes active posts the focus to the sheet's tab control.
TEST_F(ConfigureTest, APrinterPageBecomingActivePostsTheFocusToTheSheetsTabs)
{
    LoadRules("");
    const struct {
        const char* name;
        WORD templateId;
        DLGPROC procedure;
    } pages[] = {{"Configure", 207, Prc_PrnDeviceOptionProc}, {"Settings", 208, Prc_PrnSettingsProc}};
    for (const auto& p : pages) {
        Sheet sheet(true);
        HWND page = OpenPage(p.templateId, p.procedure, sheet);
        ASSERT_NE(page, nullptr) << p.name;
        platform::RunUntilIdle();
        g_tabs = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr, nullptr);
        g_frameProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(frame_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SheetFrameProc)));
        std::vector<platform::MessageEvent> posted;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == WM_NEXTDLGCTL && e.window == frame_) posted.push_back(e);
        });
        // The sheet tells a page it becomes active before it shows the page.
        ShowWindow(page, SW_HIDE);
        Notify(page, PSN_SETACTIVE);
        platform::RunUntilIdle();
        platform::SetMessageObserver({});
        ASSERT_EQ(posted.size(), 1u) << p.name;
        EXPECT_EQ(posted[0].delivery, platform::Delivery::Posted) << p.name;
        EXPECT_EQ(reinterpret_cast<HWND>(posted[0].wParam), g_tabs) << p.name;
        EXPECT_EQ(posted[0].lParam, TRUE) << p.name;
        Close();
    }
}

// A stop icon that a rule shows stands where the template puts it, beside the control it guards,
// enabled and with its tip: on the Configure page the web tool's (web tool 0 and no device
// address: "ToolChipStr" 282), on the Settings page EMF spooling's (a model with EMF spooling:
// 316 among its texts).
TEST_F(ConfigureTest, AStopIconThatARuleShowsStandsAtItsPlaceWithItsTip)
{
    LoadRules("");
    const struct {
        const char* name;
        WORD templateId;
        DLGPROC procedure;
        int icon;
        RECT place;  // in dialog units
        int tip;
    } cases[] = {{"Configure", 207, Prc_PrnDeviceOptionProc, 2222, {306, 260, 320, 274}, 282},
                 {"Settings", 208, Prc_PrnSettingsProc, 2503, {204, 4, 218, 18}, 316}};
    for (const auto& c : cases) {
        Sheet sheet(true);
        HWND page = OpenPage(c.templateId, c.procedure, sheet);
        ASSERT_NE(page, nullptr) << c.name;
        platform::RunUntilIdle();
        HWND icon = GetDlgItem(page, c.icon);
        RECT expected = c.place;
        MapDialogRect(page, &expected);
        RECT at{};
        GetWindowRect(icon, &at);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, expected.left) << c.name;
        EXPECT_EQ(at.top, expected.top) << c.name;
        EXPECT_EQ(at.right, expected.right) << c.name;
        EXPECT_EQ(at.bottom, expected.bottom) << c.name;
        EXPECT_TRUE(IsWindowEnabled(icon)) << c.name;
        const StopIconEntry* entry = Cst_FindStopIcon(c.icon);
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->tooltip, nullptr) << c.name;
        WCHAR text[600] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        ASSERT_TRUE(SendMessageW(entry->tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool))) << c.name;
        tool.lpszText = text;
        SendMessageW(entry->tooltip, TTM_GETTEXTW, 600, reinterpret_cast<LPARAM>(&tool));
        ASSERT_FALSE(Tip(c.tip).empty());
        EXPECT_NE(std::u16string(text).find(Tip(c.tip)), std::u16string::npos) << c.name << ": " << wstr::ToUtf8(text);
        Close();
    }
}

std::vector<RECT> g_rowClips;
WNDPROC g_pageProcedure = nullptr;
// The page as the tray list paints through it: the clip box of each row drawn.
LRESULT CALLBACK RecordingPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM && wParam == static_cast<WPARAM>(kTrayMediaList)) {
        RECT clip{};
        GetClipBox(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, &clip);
        g_rowClips.push_back(clip);
    }
    return CallWindowProcW(g_pageProcedure, window, message, wParam, lParam);
}

// A part of a tray row made invalid repaints the whole row: the clip of its drawing spans the
// list's client width, with the invalid part's top and bottom.
TEST_F(ConfigureTest, TheTrayListRepaintsWholeRows)
{
    LoadRules("");
    Sheet sheet(true);
    HWND page = Open(sheet);
    ASSERT_NE(page, nullptr);
    platform::RunUntilIdle();
    HWND list = GetDlgItem(page, kTrayMediaList);
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
    RECT client{};
    GetClientRect(list, &client);
    g_pageProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingPageProc)));
    g_rowClips.clear();
    const RECT piece{20, row.top + 2, 30, row.top + 6};
    InvalidateRect(list, &piece, FALSE);
    UpdateWindow(list);
    SetWindowLongPtrW(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pageProcedure));
    ASSERT_FALSE(g_rowClips.empty());
    EXPECT_EQ(g_rowClips[0].left, client.left);
    EXPECT_EQ(g_rowClips[0].right, client.right);
    EXPECT_EQ(g_rowClips[0].top, piece.top);
    EXPECT_EQ(g_rowClips[0].bottom, piece.bottom);
    Close();
}

}  // namespace
