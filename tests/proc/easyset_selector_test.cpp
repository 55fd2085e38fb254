// The Easy Set group of a document page over stored sets: which set the combo shows, what picking
// one does to the settings, when Save and Edit may be used, and the comment tip of a dropped list.
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "page_fixture.h"
#include "printer_facts.h"
#include "pages/page_basics.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using cst_test::Sheet;
namespace sc = sheet_context;

class EasySetSelectorTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});
    }
    void TearDown() override
    {
        platform::SetModalScript({});
        PageTest::TearDown();
    }
    // A sheet of `printer` (the test printer by default) whose settings are the defaults.
    Sheet& NewSheet(HANDLE printer = nullptr)
    {
        Sheet& sheet = sheets_.emplace_back();
        if (!printer) printer = Open();
        std::memcpy(sheet.bytes.data() + sc::kPrinter, &printer, sizeof printer);
        return sheet;
    }
    // `count` sets named "<prefix>N" of the given settings, stored shared or as the user's own.
    void StoreSets(const char16_t* prefix, int count, bool isPrivate, WORD copies, const char16_t* comment = u"")
    {
        Sheet& owner = NewSheet();
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        settings->nCopies = copies;
        const BYTE flags[8] = {0, 1, 0, 0, 0, 0, 0, 0};
        EasySetList list{};
        for (int i = 0; i < count; ++i) {
            const std::u16string name = prefix + (count > 1 ? wstr::FromUtf8(std::to_string(i + 1)) : u"");
            EasySetRecord* record = Es_BuildEasySetRecord(name.c_str(), comment, flags, 0, 0, 0, Open(), settings.get(), &owner.page);
            ASSERT_NE(record, nullptr);
            ASSERT_TRUE(Es_AppendSet(&list, record, isPrivate));
        }
        if (isPrivate) {
            WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
            ASSERT_TRUE(Mdl_GetPrinterName(Open(), printer, MAX_PATH));
            ASSERT_TRUE(Mdl_GetPrinterDriverName(Open(), driver, nullptr));
            ASSERT_TRUE(Es_SavePrivateSets(&list, Mdl_VendorWord(), printer, driver));
        } else {
            ASSERT_TRUE(Es_SaveSharedSets(&list, Open()));
        }
        Es_FreeSets(&list);
    }
    HWND Basics(Sheet& sheet) { return OpenPage(200, Prc_DocPaper1Proc, sheet); }
    static std::u16string Shown(HWND page)
    {
        HWND combo = GetDlgItem(page, kEasySetCombo);
        const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        WCHAR text[64] = {};
        if (index >= 0) SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
    // Picks the item named `name` in the combo as a user does.
    void Pick(HWND page, const std::u16string& name)
    {
        HWND combo = GetDlgItem(page, kEasySetCombo);
        const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(index, 0) << wstr::ToUtf8(name);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Command(page, kEasySetCombo, CBN_SELENDOK);
    }
    std::deque<Sheet> sheets_;
};

// The defaults show the Default set; a change shows "Untitled" and enables Save; picking a set
// restores its settings and names it; picking "Untitled" applies nothing.
TEST_F(EasySetSelectorTest, AChangeShowsUntitledAndPickingASetRestoresIt)
{
    StoreSets(u"Office", 1, false, 3);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page), u"Factory Defaults");
    EXPECT_FALSE(Enabled(page, kEasySetSave)) << "a set is shown";

    sheet.oem().nCopies = 5;
    Es_MarkSettingsUntitled(page, &sheet.oem());
    EXPECT_EQ(Shown(page), u"Untitled");
    EXPECT_EQ(sheet.oem().byEasySetState, 3);
    EXPECT_TRUE(Enabled(page, kEasySetSave));

    Pick(page, u"Untitled");
    EXPECT_EQ(sheet.oem().nCopies, 5) << "nothing applied";
    EXPECT_EQ(Shown(page), u"Untitled");

    Pick(page, u"Office");
    EXPECT_EQ(sheet.oem().nCopies, 3);
    EXPECT_EQ(sheet.oem().byEasySetState, 1) << "a shared set";
    EXPECT_EQ(std::u16string(wstr::View(sheet.oem().szEasySetName)), u"Office");
    EXPECT_EQ(Shown(page), u"Office");
    EXPECT_FALSE(Enabled(page, kEasySetSave));
    // The page was refreshed with the set's copies.
    WCHAR copies[16] = {};
    GetDlgItemTextW(page, basics::kCopies, copies, 16);
    EXPECT_EQ(std::u16string(copies), u"3");
}

// Save while "Untitled" is shown: an administrator up to 50 sets in all (the Default set
// counted), other users up to 20 sets of their own.
TEST_F(EasySetSelectorTest, SaveStopsAtTheSetLimits)
{
    platform::PrinterInstall limited;
    limited.name = u"Limited Printer";
    limited.port = u"IP_192.0.2.11";
    limited.driverName = spool_test::kDriver;
    limited.allowedAccess = PRINTER_ACCESS_USE;
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    const struct {
        const char* name;
        int shared, own;
        bool administrator;
        bool save;
    } cases[] = {
        {"administrator, 49 in all", 30, 18, true, true},
        {"administrator, 50 in all", 30, 19, true, false},
        {"user, 19 own", 0, 19, false, true},
        {"user, 20 own", 0, 20, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSets(u"Shared", c.shared, false, 3);
        StoreSets(u"Own", c.own, true, 3);
        HANDLE printer = c.administrator ? Open() : Open(PRINTER_ACCESS_USE, u"Limited Printer");
        Sheet& sheet = NewSheet(printer);
        // The limited printer has its own user key: its sets are stored again for it.
        if (!c.administrator) {
            WCHAR driver[MAX_PATH] = {};
            ASSERT_TRUE(Mdl_GetPrinterDriverName(printer, driver, nullptr));
            auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
            EasySetList list{};
            for (int i = 0; i < c.own; ++i) {
                const std::u16string name = u"Own" + wstr::FromUtf8(std::to_string(i + 1));
                ASSERT_TRUE(Es_AppendSet(&list, Es_BuildEasySetRecord(name.c_str(), u"", nullptr, 0, 0, 0, printer, settings.get(), nullptr), 1));
            }
            ASSERT_TRUE(Es_SavePrivateSets(&list, Mdl_VendorWord(), u"Limited Printer", driver));
            Es_FreeSets(&list);
        }
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        Es_MarkSettingsUntitled(page, &sheet.oem());
        ASSERT_EQ(Shown(page), u"Untitled");
        EXPECT_EQ(Enabled(page, kEasySetSave), c.save);
        Close();
    }
}

// A page that refuses to be left keeps the Save dialog closed; one that accepts opens it.
TEST_F(EasySetSelectorTest, APageRefusingToBeLeftKeepsTheSaveDialogClosed)
{
    const struct {
        const char16_t* copies;
        bool opened;
    } cases[] = {{u"0", false}, {u"2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.copies));
        Sheet& sheet = NewSheet();
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        Es_MarkSettingsUntitled(page, &sheet.oem());
        SetDlgItemTextW(page, basics::kCopies, c.copies);
        int opened = 0;
        platform::SetModalScript([&](HWND dialog, int) {
            ++opened;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDOK; });
        Command(page, kEasySetSave, BN_CLICKED);
        platform::SetModalScript({});
        platform::SetMessageBoxScript({});
        EXPECT_EQ(opened > 0, c.opened);
        Close();
    }
}

// A set's comment shows beside the highlighted item of the dropped list after a timer tick; a
// set without a comment shows none.
TEST_F(EasySetSelectorTest, TheCommentOfTheHighlightedSetShowsAsATip)
{
    StoreSets(u"Commented", 1, false, 3, u"Two copies for the archive");
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    HWND combo = GetDlgItem(page, kEasySetCombo);
    const struct {
        const char16_t* item;
        bool tip;
    } cases[] = {{u"Commented", true}, {u"Factory Defaults", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.item));
        SetFocus(combo);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.item));
        ASSERT_GE(index, 0);
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        const EasySetList* list = Es_SheetList(&sheet.page);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->timer, 0u);
        Es_ComboTipTimerProc(page, WM_TIMER, list->timer, 0);
        EXPECT_EQ(list->tooltip != nullptr, c.tip);
        if (c.tip) {
            WCHAR text[300] = {};
            GetWindowTextW(list->tooltip, text, 300);
            EXPECT_EQ(std::u16string(text), u"Two copies for the archive");
            EXPECT_TRUE(IsWindowVisible(list->tooltip));
            // At the dropped list's right edge, level with the item.
            RECT dropped{}, at{};
            GetWindowRect(FindWindowW(u"ComboLBox", nullptr), &dropped);
            GetWindowRect(list->tooltip, &at);
            LONG above = 0;
            for (LRESULT i = SendMessageW(combo, CB_GETTOPINDEX, 0, 0); i < index; ++i)
                above += static_cast<LONG>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
            EXPECT_EQ(at.left, dropped.right);
            EXPECT_EQ(at.top, dropped.top + above);
        }
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        EXPECT_EQ(list->tooltip, nullptr);
    }
}

}  // namespace
