// The Easy Set group of a document page over stored sets: which set the combo shows, what picking
// one does to the settings, when Save and Edit may be used, and the comment tip of a dropped list.
#include <algorithm>
#include <filesystem>
#include <cstring>
#include <functional>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "easyset/easyset_edit.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "page_fixture.h"
#include "printer_facts.h"
#include "pages/page_basics.h"
#include "sheet_context.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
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
    void StoreSets(const char16_t* prefix, int count, bool isPrivate, WORD copies, const char16_t* comment = u"",
                   bool restoresCopies = true)
    {
        Sheet& owner = NewSheet();
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        settings->nCopies = copies;
        const BYTE flags[8] = {0, static_cast<BYTE>(restoresCopies ? 1 : 0), 0, 0, 0, 0, 0, 0};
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

// The Edit dialog opened from the page's Edit button: `act` works in it (and in the dialogs it
// opens, given their depth), then OK or Cancel.
class EasySetEditTest : public EasySetSaveTest {
protected:
    using Act = std::function<void(HWND dialog, int depth)>;
    bool RunEdit(HWND page, const Act& act, bool ok = true)
    {
        bool opened = false;
        platform::SetModalScript([&](HWND dialog, int depth) {
            if (depth == 1) {
                if (opened) return false;
                opened = true;
                act(dialog, 1);
                SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
                return true;
            }
            act(dialog, depth);
            return true;
        });
        Command(page, kEasySetEdit, BN_CLICKED);
        platform::SetModalScript({});
        return opened;
    }
    static void Click(HWND dialog, int id)
    {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    // Selects the set named `name` in list 1907 as a user does.
    static void SelectSet(HWND dialog, const std::u16string& name)
    {
        HWND list = GetDlgItem(dialog, 1907);
        const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(index, 0) << wstr::ToUtf8(name);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1907, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    static std::vector<std::u16string> ListNames(HWND dialog)
    {
        std::vector<std::u16string> names;
        HWND list = GetDlgItem(dialog, 1907);
        for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[64] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.emplace_back(text);
        }
        return names;
    }
    // Every stored record (header and body bytes) of the test printer, shared, own, and the order.
    std::vector<BYTE> StoredBytes()
    {
        std::vector<BYTE> bytes;
        WCHAR printer[MAX_PATH] = {}, driver[MAX_PATH] = {};
        Mdl_GetPrinterName(Open(), printer, MAX_PATH);
        Mdl_GetPrinterDriverName(Open(), driver, nullptr);
        for (int own = 0; own < 2; ++own) {
            EasySetList list{};
            if (own) Es_LoadPrivateSets(&list, Mdl_VendorWord(), printer, driver);
            else Es_LoadSharedSets(&list, Open());
            for (const EasySetRecord* r = list.first; r; r = r->next) {
                const BYTE* header = reinterpret_cast<const BYTE*>(&r->header);
                bytes.insert(bytes.end(), header, header + sizeof r->header);
                const BYTE* body = reinterpret_cast<const BYTE*>(r->body);
                bytes.insert(bytes.end(), body, body + r->header.bodyLength);
            }
            Es_FreeSets(&list);
        }
        EasySetOrderTable order{};
        Es_LoadOrder(&order, Mdl_VendorWord(), printer, driver);
        const BYTE* table = reinterpret_cast<const BYTE*>(&order);
        bytes.insert(bytes.end(), table, table + sizeof order);
        return bytes;
    }
    // The file dialog's answer: a path typed into its name box and, for an import, the set's
    // name typed below it; then OK.
    static void AnswerFile(HWND dialog, const char16_t* path, const char16_t* name = nullptr,
                           const char16_t* comment = nullptr)
    {
        SetDlgItemTextW(dialog, edt1, path);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!GetDlgItem(child, 1901)) continue;
            if (name) SetDlgItemTextW(child, 1901, name);
            if (comment) SetDlgItemTextW(child, 1906, comment);
        }
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    }
};

// The Default set can only be moved; a shared set is the administrator's to edit in full.
TEST_F(EasySetEditTest, TheDefaultSetCanOnlyBeMoved)
{
    StoreSets(u"Office", 1, false, 3);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    const struct {
        const char16_t* set;
        bool editable;
        bool up, down;
    } cases[] = {
        {u"Factory Defaults", false, false, true},
        {u"Office", true, true, false},
    };
    ASSERT_TRUE(RunEdit(page, [&](HWND dialog, int depth) {
        if (depth != 1) return;
        for (const auto& c : cases) {
            SCOPED_TRACE(wstr::ToUtf8(c.set));
            SelectSet(dialog, c.set);
            for (int id : {1901, 1906, 1902, 1910, 1913, 1912, 1904})
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE, c.editable) << id;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1908)) != FALSE, c.up);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1909)) != FALSE, c.down);
        }
        // The Default set moves below the other set.
        SelectSet(dialog, u"Factory Defaults");
        Click(dialog, 1909);
        EXPECT_EQ(ListNames(dialog), (std::vector<std::u16string>{u"Office", u"Factory Defaults"}));
    }));
    EXPECT_EQ(Shown(page), u"Factory Defaults") << "the set the settings came from stays shown";
    const EasySetList* list = Es_SheetList(&sheet.page);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->first, nullptr);
    EXPECT_EQ(std::u16string(wstr::View(list->first->header.name)), u"Office");
}

// Renaming the set the settings came from keeps them attached; deleting it leaves "Untitled";
// Cancel after deletes and moves leaves every store as it was.
TEST_F(EasySetEditTest, RenameDeleteAndCancelOnTheSetInUse)
{
    const struct {
        const char* name;
        std::function<void(HWND)> act;
        bool ok;
        const char16_t* shown;
        BYTE kind;
    } cases[] = {
        {"rename", [](HWND d) { SelectSet(d, u"Office"); SetDlgItemTextW(d, 1901, u"Studio"); }, true, u"Studio", 1},
        {"delete", [](HWND d) { SelectSet(d, u"Office"); Click(d, 1910); }, true, u"Untitled", 3},
        {"delete and move, then cancel",
         [](HWND d) {
             SelectSet(d, u"Office");
             Click(d, 1908);
             SelectSet(d, u"Spare");
             Click(d, 1910);
         },
         false, u"Office", 1},
    };
    platform::SetMessageBoxScript([](const platform::MessageBoxRecord&) { return IDYES; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreSets(u"Office", 1, false, 3);
        StoreSets(u"Spare", 1, true, 2);
        Sheet& sheet = NewSheet();
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        Pick(page, u"Office");
        ASSERT_EQ(sheet.oem().byEasySetState, 1);
        const std::vector<BYTE> before = StoredBytes();
        ASSERT_TRUE(RunEdit(page, [&](HWND dialog, int depth) {
            if (depth == 1) c.act(dialog);
        }, c.ok));
        EXPECT_EQ(Shown(page), c.shown);
        EXPECT_EQ(sheet.oem().byEasySetState, c.kind);
        EXPECT_EQ(std::u16string(wstr::View(sheet.oem().szEasySetName)), c.kind == 3 ? u"" : c.shown);
        if (!c.ok) {
            EXPECT_EQ(StoredBytes(), before);
        } else {
            const auto shared = Stored(false);
            EXPECT_EQ(std::find(shared.begin(), shared.end(), u"Office") != shared.end(), false);
            EXPECT_EQ(std::find(shared.begin(), shared.end(), u"Studio") != shared.end(), c.kind == 1);
        }
        Close();
    }
    platform::SetMessageBoxScript({});
}

// "Select All" in the Option dialog sets every flag, those of hidden boxes too; only an
// administrator changes flag 6 ("Sharing too"); flag 7 is never changed.
TEST_F(EasySetEditTest, SelectAllSetsHiddenFlagsAndOnlyAnAdministratorSetsFlagSix)
{
    platform::PrinterInstall limited;
    limited.name = u"Limited Printer";
    limited.port = u"IP_192.0.2.11";
    limited.driverName = spool_test::kDriver;
    limited.allowedAccess = PRINTER_ACCESS_USE;
    DWORD error = 0;
    ASSERT_TRUE(platform::InstallPrinter(limited, &error)) << error;
    g_modelRecord->PerPageSetting = 0;  // box 1924 hidden
    const struct {
        bool administrator;
        BYTE flag6;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.administrator);
        HANDLE printer = c.administrator ? Open() : Open(PRINTER_ACCESS_USE, u"Limited Printer");
        WCHAR printerName[MAX_PATH] = {}, driver[MAX_PATH] = {};
        ASSERT_TRUE(Mdl_GetPrinterName(printer, printerName, MAX_PATH));
        ASSERT_TRUE(Mdl_GetPrinterDriverName(printer, driver, nullptr));
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        EasySetList stored{};
        ASSERT_TRUE(Es_AppendSet(&stored, Es_BuildEasySetRecord(u"Mine", u"", nullptr, 0, 0, 0, printer, settings.get(), nullptr), 1));
        ASSERT_TRUE(Es_SavePrivateSets(&stored, Mdl_VendorWord(), printerName, driver));
        Es_FreeSets(&stored);
        Sheet& sheet = NewSheet(printer);
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        bool hidden = false;
        ASSERT_TRUE(RunEdit(page, [&](HWND dialog, int depth) {
            if (depth == 1) {
                SelectSet(dialog, u"Mine");
                Click(dialog, 1913);
            } else if (depth == 2) {
                hidden = !IsWindowVisible(GetDlgItem(dialog, 1924));
                Click(dialog, 1034);
                CheckDlgButton(dialog, 1926, BST_CHECKED);  // a disabled box cannot change the flag
                Click(dialog, IDOK);
            }
        }));
        EXPECT_TRUE(hidden);
        const EasySetRecord* mine = Es_FindSet(Es_SheetList(&sheet.page), u"Mine", 1);
        ASSERT_NE(mine, nullptr);
        const BYTE expected[8] = {1, 1, 1, 1, 1, 1, c.flag6, 0};
        EXPECT_EQ(std::memcmp(mine->header.restoreFlags, expected, 8), 0)
            << int(mine->header.restoreFlags[4]) << int(mine->header.restoreFlags[6]) << int(mine->header.restoreFlags[7]);
        Close();
    }
}

// An exported set imported again has an equal body; the import refuses a file of another model
// or system and asks before one of another version; 20 own sets disable Import.
TEST_F(EasySetEditTest, ExportedSetsImportAgainAndForeignFilesAreRefused)
{
    std::filesystem::create_directories(std::filesystem::path(sandbox_) / "drive_c" / "sets");
    StoreSets(u"Office", 1, false, 3, u"Three copies", false);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> boxes;
    int answer = IDYES;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return answer;
    });
    // Export "Office": the save dialog shows its name read-only.
    std::u16string exportedName;
    ASSERT_TRUE(RunEdit(page, [&](HWND dialog, int depth) {
        if (depth == 1) {
            SelectSet(dialog, u"Office");
            Click(dialog, 1912);
        } else if (depth == 2) {
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (!GetDlgItem(child, 1901)) continue;
                WCHAR text[64] = {};
                GetDlgItemTextW(child, 1901, text, 64);
                exportedName = text;
            }
            AnswerFile(dialog, u"C:\\sets\\office");
        }
    }, false));
    EXPECT_EQ(exportedName, u"Office");
    const WCHAR* path = u"C:\\sets\\office.XSF";
    ASSERT_TRUE(Es_IsExistingFile(path));
    EXPECT_TRUE(boxes.empty());

    // Variants of the exported file, each imported as an own set named "Office".
    auto variant = [&](const char* file, const char16_t* key, const char16_t* value) {
        SettingsText* document = Es_LoadSettingsFile(path);
        ASSERT_NE(document, nullptr);
        if (key) {
            ASSERT_TRUE(Es_SetTextValue(document, u"DriverInfo", key, value));
        }
        const std::u16string target = u"C:\\sets\\" + wstr::FromUtf8(file);
        ASSERT_TRUE(Es_SaveSettingsFile(document, target.c_str()));
        Es_FreeSettingsText(document);
    };
    variant("same.xsf", nullptr, nullptr);
    variant("older.xsf", u"version", u"1.2.5");
    variant("model.xsf", u"model", u"Other Printer");
    variant("system.xsf", u"system", u"Windows NT x86");
    const struct {
        const char16_t* file;
        int answer;
        bool imported;
        const char* boxStart;  // "" for no question or refusal
    } cases[] = {
        {u"same.xsf", IDYES, true, ""},
        {u"older.xsf", IDNO, false, "The settings file was made with driver version 1.2.5."},
        {u"older.xsf", IDYES, true, "The settings file was made with driver version 1.2.5."},
        {u"model.xsf", IDYES, false, "The settings file was made for the Other Printer."},
        {u"system.xsf", IDYES, false, "The settings file was made for Windows NT x86."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(wstr::ToUtf8(c.file));
        boxes.clear();
        answer = c.answer;
        std::vector<std::u16string> names;
        std::u16string body, importedBody;
        int fileVisits = 0;
        ASSERT_TRUE(RunEdit(page, [&](HWND dialog, int depth) {
            if (depth == 1) {
                SelectSet(dialog, u"Office");
                Click(dialog, 1911);
                names = ListNames(dialog);
                const auto* list = Es_SheetList(&sheet.page);
                const EasySetRecord* office = Es_FindSet(list, u"Office", 0);
                if (office) body.assign(office->body, office->header.bodyLength / 2);
                if (names.size() == 3) {
                    // The imported set is the last item of the list.
                    HWND list = GetDlgItem(dialog, 1907);
                    const auto* item = reinterpret_cast<const EditEasySetItem*>(SendMessageW(list, LB_GETITEMDATA, 2, 0));
                    if (item && item->record) {
                        importedBody.assign(item->record->body, item->record->header.bodyLength / 2);
                        EXPECT_EQ(item->record->isPrivate, 1u);
                    }
                }
            } else if (depth == 2) {
                // The first visit answers; a dialog still open after a refusal is cancelled.
                if (fileVisits++ == 0) {
                    const std::u16string target = u"C:\\sets\\" + std::u16string(c.file);
                    AnswerFile(dialog, target.c_str(), u"Office", u"Three copies");
                } else {
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            }
        }, false));
        const bool added = names.size() == 3;
        EXPECT_EQ(added, c.imported);
        if (added && std::u16string(c.file) == u"same.xsf") {
            EXPECT_FALSE(body.empty());
            EXPECT_EQ(importedBody, body) << "an exported set imported again has an equal body";
        }
        if (std::string(c.boxStart).empty()) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(wstr::ToUtf8(boxes[0]).rfind(c.boxStart, 0), 0u) << wstr::ToUtf8(boxes[0]);
        }
    }
    platform::SetMessageBoxScript({});
}

}  // namespace
