// The Easy Set group of a document page over stored sets: which set the combo shows, what picking
// one does to the settings, when Save and Edit may be used, and the comment tip of a dropped list.
#include <algorithm>
#include <cstring>
#include <functional>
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
#include "model.h"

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

// The first page of a sheet loads its overlay forms; with no form to print the overlay is turned
// off (by the model's overlay kind: the host's forms drop switch 2, the printer's forms the name).
TEST_F(EasySetSelectorTest, APageStartWithoutFormsTurnsTheOverlayOff)
{
    const struct {
        LONG kind;
        BYTE switchBefore;
        int switchAfter;  // -1: the printer's forms leave the switch to the page
        bool nameKept;
    } cases[] = {
        {1, 2, 0, true},
        {2, 3, 3, true},
        {0, 2, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        g_modelRecord->Overlay_DlgType = c.kind;
        Sheet& sheet = NewSheet();
        sheet.oem().bOverlay = 1;
        sheet.oem().nOverlay_Switch_op = c.switchBefore;
        std::memcpy(sheet.oem().szOvlFname_PS, u"LOGO", 10);
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet.oem().bOverlay, 0);
        if (c.switchAfter >= 0) {
            EXPECT_EQ(sheet.oem().nOverlay_Switch_op, c.switchAfter);
        }
        EXPECT_EQ(std::u16string(wstr::View(sheet.oem().szOvlFname_PS)), c.nameKept ? u"LOGO" : u"");
        Close();
    }
}

// The Save dialog opened from the page's Save button: `act` works in it, then OK.
class EasySetSaveTest : public EasySetSelectorTest {
protected:
    // Opens Save on a page showing "Untitled"; false when the dialog did not open.
    bool RunSave(HWND page, Sheet& sheet, const std::function<void(HWND)>& act, bool ok = true)
    {
        Es_MarkSettingsUntitled(page, &sheet.oem());
        bool opened = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth != 1 || opened) return false;
            opened = true;
            act(dialog);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        Command(page, kEasySetSave, BN_CLICKED);
        platform::SetModalScript({});
        return opened;
    }
    static void TypeName(HWND dialog, const char16_t* name) { SetDlgItemTextW(dialog, 1901, name); }
    // The names of the sets stored shared and as the user's own for the test printer.
    std::vector<std::u16string> Stored(bool isPrivate)
    {
        EasySetList list{};
        WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
        Mdl_GetPrinterName(Open(), printer, MAX_PATH);
        Mdl_GetPrinterDriverName(Open(), driver, nullptr);
        if (isPrivate) Es_LoadPrivateSets(&list, Mdl_VendorWord(), printer, driver);
        else Es_LoadSharedSets(&list, Open());
        std::vector<std::u16string> names;
        for (const EasySetRecord* r = list.first; r; r = r->next) names.emplace_back(wstr::View(r->header.name));
        Es_FreeSets(&list);
        return names;
    }
};

// Whether the new set is shared: an administrator chooses while there is room for both kinds;
// with 30 shared sets (the Default set counted) only private, with 20 private only shared.
TEST_F(EasySetSaveTest, SharingFollowsTheRightsAndTheRoomLeft)
{
    const struct {
        const char* name;
        int shared, own;
        bool checked, enabled;
    } cases[] = {
        {"room for both", 0, 0, true, true},
        {"30 shared with the Default set", 29, 0, false, false},
        {"20 private", 0, 20, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSets(u"Shared", c.shared, false, 3);
        StoreSets(u"Own", c.own, true, 3);
        Sheet& sheet = NewSheet();
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        bool checked = false, enabled = false;
        ASSERT_TRUE(RunSave(page, sheet, [&](HWND dialog) {
            checked = IsDlgButtonChecked(dialog, 1904) == BST_CHECKED;
            enabled = IsWindowEnabled(GetDlgItem(dialog, 1904)) != FALSE;
        }, false));
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        Close();
    }
}

// OK stores the set of the sheet's settings, shows it in the combo and names it in the settings;
// a name in use by a set of the same kind is refused, one of the other kind is not.
TEST_F(EasySetSaveTest, OkStoresTheSetAndANameInUseOfTheSameKindIsRefused)
{
    StoreSets(u"Office", 1, false, 3);
    Sheet& sheet = NewSheet();
    sheet.oem().nCopies = 4;
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    const struct {
        const char* name;
        const char16_t* typed;
        bool share;
        bool saved;
    } cases[] = {
        {"a shared name in use", u"Office", true, false},
        {"the same name kept private", u"Office", false, true},
        {"an empty name", u"", true, false},
        {"a new shared name", u"Four", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const auto sharedBefore = Stored(false), ownBefore = Stored(true);
        ASSERT_TRUE(RunSave(page, sheet, [&](HWND dialog) {
            TypeName(dialog, c.typed);
            CheckDlgButton(dialog, 1904, c.share ? BST_CHECKED : BST_UNCHECKED);
        }));
        auto shared = sharedBefore, own = ownBefore;
        if (c.saved) (c.share ? shared : own).push_back(c.typed);
        EXPECT_EQ(Stored(false), shared);
        EXPECT_EQ(Stored(true), own);
        EXPECT_EQ(boxes.empty(), c.saved);
        if (c.saved) {
            EXPECT_EQ(Shown(page), c.typed);
            EXPECT_EQ(sheet.oem().byEasySetState, c.share ? 1 : 2);
            EXPECT_EQ(std::u16string(wstr::View(sheet.oem().szEasySetName)), c.typed);
        }
    }
    platform::SetMessageBoxScript({});
    ASSERT_EQ(Stored(false).size(), 2u);
    // The stored set carries the sheet's settings.
    const EasySetRecord* four = Es_FindSet(Es_SheetList(&sheet.page), u"Four", 0);
    ASSERT_NE(four, nullptr);
    const std::u16string body(four->body, four->header.bodyLength / 2);
    EXPECT_NE(body.find(u"nCopies=4"), std::u16string::npos);
}

// Without stapling the icons 6, 7 and 32 to 43 are not offered; icon 56 is still the default.
TEST_F(EasySetSaveTest, IconsNeedTheModelsFinishing)
{
    const struct {
        LONG staple, punch;
        std::vector<int> absent;
    } cases[] = {
        {1, 1, {}},
        {0, 1, {6, 7, 32, 37, 43}},
        {1, 0, {3, 4, 5, 44, 50, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.staple * 10 + c.punch);
        g_modelRecord->Staple = c.staple;
        g_modelRecord->HolePunch = c.punch;
        Sheet& sheet = NewSheet();
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        std::vector<std::u16string> items;
        std::u16string selected;
        ASSERT_TRUE(RunSave(page, sheet, [&](HWND dialog) {
            HWND icons = GetDlgItem(dialog, 1903);
            for (LRESULT i = 0; i < SendMessageW(icons, CB_GETCOUNT, 0, 0); ++i) {
                WCHAR text[16] = {};
                SendMessageW(icons, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                items.emplace_back(text);
            }
            WCHAR text[16] = {};
            SendMessageW(icons, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageW(icons, CB_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(text));
            selected = text;
        }, false));
        EXPECT_EQ(selected, u"056");
        // 80 icons in the strip, those the model cannot use left out.
        const size_t expected = 80 - (c.staple ? 0 : 14) - (c.punch ? 0 : 15);
        EXPECT_EQ(items.size(), expected);
        for (int icon : c.absent) {
            const std::u16string text = wstr::FromUtf8(std::to_string(1000 + icon).substr(1));
            EXPECT_EQ(std::find(items.begin(), items.end(), text), items.end()) << icon;
        }
        Close();
    }
}

// A shared set the printer refuses to store (the user lost the right to administer it while the
// dialog was open) is reported; the dialog stays open and the sheet's list keeps only its sets.
TEST_F(EasySetSaveTest, AStoreThatFailsIsReportedAndLosesNothing)
{
    platform::PrinterInstall limited;
    limited.name = u"Limited Printer";
    limited.port = u"IP_192.0.2.11";
    limited.driverName = spool_test::kDriver;
    limited.allowedAccess = PRINTER_ACCESS_USE;
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    Sheet& sheet = NewSheet(Open(PRINTER_ACCESS_USE, u"Limited Printer"));
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    const EasySetList* list = Es_SheetList(&sheet.page);
    ASSERT_NE(list, nullptr);
    int setsBefore = 0;
    Es_CountSets(list, &setsBefore, nullptr);
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    bool stayedOpen = false;
    ASSERT_TRUE(RunSave(page, sheet, [&](HWND dialog) {
        TypeName(dialog, u"Team");
        CheckDlgButton(dialog, 1904, BST_CHECKED);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        stayedOpen = IsWindowVisible(dialog) != FALSE;
    }, false));
    platform::SetMessageBoxScript({});
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"Some of the settings could not be stored.");
    EXPECT_EQ(Es_FindSet(list, u"Team", 0), nullptr);
    int sets = 0, own = 0;
    Es_CountSets(list, &sets, &own);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(own, 0);
    EXPECT_EQ(Shown(page), u"Untitled");
}

}  // namespace
