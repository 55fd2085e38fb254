// The Easy Set group of a document page over stored sets: which set the combo shows, what picking
// one does to the settings, when Save and Edit may be used, and the comment tip of a dropped list.
#include <algorithm>
#include <filesystem>
#include <cstring>
#include <functional>
#include <iterator>
#include <fstream>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "file_text.h"
#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "easyset/easyset_edit.h"
#include "easyset/easyset_lists.h"
#include "easyset/easyset_selector.h"
#include "page_fixture.h"
#include "settings_file_lines.h"
#include "printer_facts.h"
#include "docpages/page_basics.h"
#include "docpages/page_layout.h"
#include "papers/entry_papers.h"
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
                   bool restoresCopies = true, const std::function<void(OEMDEV&)>& edit = {})
    {
        Sheet& owner = NewSheet();
        auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
        settings->nCopies = copies;
        if (edit) edit(*settings);
        const BYTE flags[8] = {0, static_cast<BYTE>(restoresCopies ? 1 : 0), 0, 0, 0, 0, 0, 0};
        EasySetList list{};
        for (int i = 0; i < count; ++i) {
            const std::u16string name = prefix + (count > 1 ? wstr::FromUtf8(std::to_string(i + 1)) : u"");
            EasySetRecord* record =
                Es_BuildEasySetRecord(name.c_str(), comment, flags, 0, 0, 0, Open(), settings.get(), &owner.page);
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
        const LRESULT index =
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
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
    EXPECT_EQ(sheet.oem().byEasySetKind, 3);
    EXPECT_TRUE(Enabled(page, kEasySetSave));

    Pick(page, u"Untitled");
    EXPECT_EQ(sheet.oem().nCopies, 5) << "nothing applied";
    EXPECT_EQ(Shown(page), u"Untitled");

    Pick(page, u"Office");
    EXPECT_EQ(sheet.oem().nCopies, 3);
    EXPECT_EQ(sheet.oem().byEasySetKind, 1) << "a shared set";
    EXPECT_EQ(std::u16string(wstr::View(sheet.oem().szEasySetName)), u"Office");
    EXPECT_EQ(Shown(page), u"Office");
    EXPECT_FALSE(Enabled(page, kEasySetSave));
    // The page was refreshed with the set's copies.
    WCHAR copies[16] = {};
    GetDlgItemTextW(page, basics::kCopies, copies, 16);
    EXPECT_EQ(std::u16string(copies), u"3");
}

// Restore Defaults on the Layout page puts its settings back: when that makes the settings those
// of the factory set, the group shows that set again (and Save is not offered); a setting of
// another page still changed keeps them "Untitled".
TEST_F(EasySetSelectorTest, RestoreDefaultsShowsTheFactorySetWhenTheSettingsAreItsAgain)
{
    const struct {
        const char* what;
        bool stapled;  // a setting of the Finishing page changed too
        const char16_t* shown;
        BYTE kind;
    } cases[] = {
        {"every setting back", false, u"Factory Defaults", 0},
        {"a Finishing setting still changed", true, u"Untitled", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet& sheet = NewSheet();
        HWND page = OpenPage(201, Prc_DocPaper2Proc, sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(Shown(page), u"Factory Defaults");
        sheet.oem().nDuplex = 2;
        if (c.stapled) sheet.oem().bStaple = !Mdl_DefaultOEMDev().bStaple;
        Es_MarkSettingsUntitled(page, &sheet.oem());
        ASSERT_EQ(Shown(page), u"Untitled");
        Command(page, 1032, BN_CLICKED);
        EXPECT_EQ(sheet.oem().nDuplex, Mdl_DefaultOEMDev().nDuplex);
        EXPECT_EQ(Shown(page), c.shown);
        EXPECT_EQ(sheet.oem().byEasySetKind, c.kind);
        EXPECT_EQ(Enabled(page, kEasySetSave), c.kind == 3);
        Close();
    }
}

// The device's registered papers in a sheet's list, as its query fills it: "Heavy Cover" (1) and
// "Letterhead Blue" (2).
void FillEntryPapers(Sheet& sheet)
{
    auto paper = [](const char* number, const char16_t* name, const char* media, const char* weight, const char* colour,
                    const char* punch) {
        DeviceEntryPaperName d{};
        std::strncpy(d.number, number, 15);
        for (int i = 0; name[i] && i < 127; ++i) d.name[i] = name[i];
        std::strncpy(d.mediaType, media, 31);
        std::strncpy(d.weight, weight, 31);
        std::strncpy(d.colour, colour, 31);
        std::strncpy(d.prePunched, punch, 31);
        return d;
    };
    DeviceEntryPaperName papers[] = {paper("1", u"Heavy Cover", "Thick1", "Weight72_91", "White", "Punch_ON"),
                                     paper("2", u"Letterhead Blue", "Letterhead", "Weight50_61", "Blue", "Punch_OFF")};
    BYTE* list = Prn_SheetEntryPapers(&sheet.page);
    Prn_ConvertDeviceEntryPapers(papers, Prn_EntryPaperRecords(list), 2);
    const LONG count = 2;
    std::memcpy(list, &count, sizeof count);
    Prn_EnableEntryPapers(sheet.oem().abEntryPaperEnable, count);
}

// A reference to registered paper `id` of a filled list, as its combo makes it.
EntryPaperRef ReferenceTo(Sheet& sheet, SHORT id)
{
    const EntryPaperRecord& paper = Prn_EntryPaperRecords(Prn_SheetEntryPapers(&sheet.page))[id];
    EntryPaperRef reference{};
    reference.nEntryNameIndex = id;
    std::memcpy(reference.szValueEntryName, paper.name, sizeof reference.szValueEntryName);
    reference.nValueMediaType = paper.mediaType;
    reference.nValueMediaWeight = paper.weight;
    reference.nValueMediaColor = paper.color;
    reference.nValueMediaPunch = paper.prePunched;
    return reference;
}

// Picking a set keeps the entry papers it names that the device still registers as they were
// chosen, and clears the others: one the device now registers with another media type and one
// past the end of the device's list.
TEST_F(EasySetSelectorTest, PickingASetClearsTheEntryPapersTheDeviceNoLongerRegistersAsChosen)
{
    Sheet& sheet = NewSheet();
    FillEntryPapers(sheet);
    const EntryPaperRef heavy = ReferenceTo(sheet, 1), letterhead = ReferenceTo(sheet, 2);
    EntryPaperRef moved = letterhead;
    moved.nValueMediaType = heavy.nValueMediaType;
    EntryPaperRef gone = heavy;
    gone.nEntryNameIndex = 3;
    StoreSets(u"Covers", 1, false, 3, u"", true, [&](OEMDEV& settings) {
        settings.TrayEntryNameSetInfo.InTaryEntryName = heavy;
        settings.TrayEntryNameSetInfo.PBTaryEntryName = moved;
        settings.TrayEntryNameSetInfo.FCTaryEntryName = gone;
        settings.TrayEntryNameSetInfo.BCTaryEntryName = letterhead;
    });
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    Pick(page, u"Covers");
    EXPECT_EQ(sheet.oem().nCopies, 3);
    const TrayEntryNameSet& refs = sheet.oem().TrayEntryNameSetInfo;
    const struct {
        const char* which;
        const EntryPaperRef& reference;
        SHORT id;
        const char16_t* name;
    } cases[] = {{"paper", refs.InTaryEntryName, 1, u"Heavy Cover"},
                 {"binding cover", refs.PBTaryEntryName, 0, u""},
                 {"front cover", refs.FCTaryEntryName, 0, u""},
                 {"back cover", refs.BCTaryEntryName, 2, u"Letterhead Blue"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        EXPECT_EQ(c.reference.nEntryNameIndex, c.id);
        EXPECT_EQ(std::u16string(wstr::View(c.reference.szValueEntryName)), c.name);
        if (c.id == 0) {
            EXPECT_EQ(c.reference.nValueMediaType, 0);
        }
    }
}

// A sheet that opens over the settings of a set checks the set's entry papers against the papers
// the user last read from the device (the user's cache): a paper still registered as chosen stays.
TEST_F(EasySetSelectorTest, OpeningOverASetKeepsTheEntryPapersTheUsersCacheStillHolds)
{
    Sheet& reader = NewSheet();
    FillEntryPapers(reader);
    ASSERT_TRUE(Prn_SaveEntryPaperCache(&reader.page));
    const EntryPaperRef heavy = ReferenceTo(reader, 1);
    StoreSets(u"Covers", 1, false, 3, u"", true,
              [&](OEMDEV& settings) { settings.TrayEntryNameSetInfo.FCTaryEntryName = heavy; });
    Sheet& sheet = NewSheet();
    sheet.oem().nCopies = 3;
    sheet.oem().TrayEntryNameSetInfo.FCTaryEntryName = heavy;
    sheet.oem().byEasySetKind = 1;
    std::memcpy(sheet.oem().szEasySetName, u"Covers", 14);
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page), u"Covers");
    EXPECT_EQ(sheet.oem().TrayEntryNameSetInfo.FCTaryEntryName.nEntryNameIndex, 1);
    EXPECT_EQ(std::u16string(wstr::View(sheet.oem().TrayEntryNameSetInfo.FCTaryEntryName.szValueEntryName)),
              u"Heavy Cover");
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
                ASSERT_TRUE(Es_AppendSet(
                    &list, Es_BuildEasySetRecord(name.c_str(), u"", nullptr, 0, 0, 0, printer, settings.get(), nullptr),
                    1));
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
        const LRESULT index =
            SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(c.item));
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
// A set stored before its values were checked may hold values the printer does not take: chosen,
// it applies every other setting, and those fields keep the values they had.
TEST_F(EasySetSelectorTest, AStoredSetWithValuesThePrinterDoesNotTakeAppliesItsOthers)
{
    StoreSets(u"Older", 1, false, 4, u"", true, [](OEMDEV& settings) {
        settings.nResoH = 601;
        settings.nMonoBrightness = 16;
        settings.bStaple = 2;
    });
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    const OEMDEV before = sheet.oem();
    Pick(page, u"Older");
    EXPECT_EQ(sheet.oem().nCopies, 4);
    EXPECT_EQ(sheet.oem().nResoH, before.nResoH);
    EXPECT_EQ(sheet.oem().nMonoBrightness, before.nMonoBrightness);
    EXPECT_EQ(sheet.oem().bStaple, before.bStaple);
}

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
        ASSERT_TRUE(RunSave(
            page, sheet,
            [&](HWND dialog) {
                checked = IsDlgButtonChecked(dialog, 1904) == BST_CHECKED;
                enabled = IsWindowEnabled(GetDlgItem(dialog, 1904)) != FALSE;
            },
            false));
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
            EXPECT_EQ(sheet.oem().byEasySetKind, c.share ? 1 : 2);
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
        ASSERT_TRUE(RunSave(
            page, sheet,
            [&](HWND dialog) {
                HWND icons = GetDlgItem(dialog, 1903);
                for (LRESULT i = 0; i < SendMessageW(icons, CB_GETCOUNT, 0, 0); ++i) {
                    WCHAR text[16] = {};
                    SendMessageW(icons, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                    items.emplace_back(text);
                }
                WCHAR text[16] = {};
                SendMessageW(icons, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageW(icons, CB_GETCURSEL, 0, 0)),
                             reinterpret_cast<LPARAM>(text));
                selected = text;
            },
            false));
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
    ASSERT_TRUE(RunSave(
        page, sheet,
        [&](HWND dialog) {
            TypeName(dialog, u"Team");
            CheckDlgButton(dialog, 1904, BST_CHECKED);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            stayedOpen = IsWindowVisible(dialog) != FALSE;
        },
        false));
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
        const LRESULT index =
            SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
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
    // Exports the set `name` into `path` as a person does: Export, then the file dialog's answer;
    // the Edit dialog is cancelled after. False when it did not open.
    bool ExportSet(HWND page, const std::u16string& name, const char16_t* path)
    {
        return RunEdit(
            page,
            [&](HWND dialog, int depth) {
                if (depth == 1) {
                    SelectSet(dialog, name);
                    Click(dialog, 1912);
                } else if (depth == 2) {
                    AnswerFile(dialog, path);
                }
            },
            false);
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
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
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
        {"rename",
         [](HWND d) {
             SelectSet(d, u"Office");
             SetDlgItemTextW(d, 1901, u"Studio");
         },
         true, u"Studio", 1},
        {"delete",
         [](HWND d) {
             SelectSet(d, u"Office");
             Click(d, 1910);
         },
         true, u"Untitled", 3},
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
        ASSERT_EQ(sheet.oem().byEasySetKind, 1);
        const std::vector<BYTE> before = StoredBytes();
        ASSERT_TRUE(RunEdit(
            page,
            [&](HWND dialog, int depth) {
                if (depth == 1) c.act(dialog);
            },
            c.ok));
        EXPECT_EQ(Shown(page), c.shown);
        EXPECT_EQ(sheet.oem().byEasySetKind, c.kind);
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
        ASSERT_TRUE(Es_AppendSet(
            &stored, Es_BuildEasySetRecord(u"Mine", u"", nullptr, 0, 0, 0, printer, settings.get(), nullptr), 1));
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
            << int(mine->header.restoreFlags[4]) << int(mine->header.restoreFlags[6])
            << int(mine->header.restoreFlags[7]);
        Close();
    }
}

// Imported sets are always private: with 20 own sets Import is disabled.
TEST_F(EasySetEditTest, TwentyOwnSetsDisableImport)
{
    const struct {
        int own;
        bool import;
    } cases[] = {{19, true}, {20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        StoreSets(u"Own", c.own, true, 3);
        Sheet& sheet = NewSheet();
        HWND page = Basics(sheet);
        ASSERT_NE(page, nullptr);
        bool enabled = false;
        ASSERT_TRUE(RunEdit(
            page,
            [&](HWND dialog, int depth) {
                if (depth == 1) enabled = IsWindowEnabled(GetDlgItem(dialog, 1911)) != FALSE;
            },
            false));
        EXPECT_EQ(enabled, c.import);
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
    ASSERT_TRUE(RunEdit(
        page,
        [&](HWND dialog, int depth) {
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
        },
        false));
    EXPECT_EQ(exportedName, u"Office");
    const WCHAR* path = u"C:\\sets\\office.XSF";
    ASSERT_TRUE(Es_IsExistingFile(path));
    EXPECT_TRUE(boxes.empty());
    // The file names the driver version of the shipped version data.
    EasySetHeader exported{};
    ASSERT_TRUE(Es_ReadFileHeader(path, &exported));
    EXPECT_EQ(std::u16string(wstr::View(exported.version)), u"1.2.6");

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
    variant("newer.xsf", u"version", u"1.3.0");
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
        {u"newer.xsf", IDYES, true, "The settings file was made with driver version 1.3.0."},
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
        ASSERT_TRUE(RunEdit(
            page,
            [&](HWND dialog, int depth) {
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
                        const auto* item =
                            reinterpret_cast<const EditEasySetItem*>(SendMessageW(list, LB_GETITEMDATA, 2, 0));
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
            },
            false));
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

// OK writes the stores from copies of the listed sets: a set that cannot be copied into the new
// list (here a record the list refuses, as it refuses one of another layout version) stops OK with
// the message that the settings were not stored; the dialog stays open and nothing stored or kept
// by the sheet changes, so no set is dropped.
TEST_F(EasySetEditTest, OkKeepsEverySetWhenOneCannotBeCopied)
{
    StoreSets(u"Office", 1, false, 3, u"Three copies", false);
    StoreSets(u"Mine", 1, true, 2);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    const std::vector<BYTE> stored = StoredBytes();
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    bool stayedOpen = false;
    std::vector<std::u16string> listed;
    ASSERT_TRUE(RunEdit(
        page,
        [&](HWND dialog, int) {
            SelectSet(dialog, u"Mine");
            listed = ListNames(dialog);
            const auto office = std::find(listed.begin(), listed.end(), u"Office") - listed.begin();
            auto* item = reinterpret_cast<EditEasySetItem*>(
                SendDlgItemMessageW(dialog, 1907, LB_GETITEMDATA, static_cast<WPARAM>(office), 0));
            ASSERT_NE(item, nullptr);
            item->record->header.versionnum = 2;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            stayedOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        },
        false));
    platform::SetMessageBoxScript({});
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], u"Some of the settings could not be stored.");
    EXPECT_EQ(StoredBytes(), stored) << "the stores are as they were";
    const EasySetList* list = Es_SheetList(&sheet.page);
    EXPECT_NE(Es_FindSet(list, u"Office", 0), nullptr);
    EXPECT_NE(Es_FindSet(list, u"Mine", 1), nullptr);
}

// The open dialog of Import: a file picked in its list, by the mouse or by the keys, shows the
// name and comment stored in it before OK, and the set is imported under them; a path typed
// without a name is refused with the message that asks for one, after which the name and comment
// the file holds are offered in the fields for the next OK; a name typed with the path is taken.
TEST_F(EasySetEditTest, APickedFileShowsItsStoredNameAndAnEmptyNameIsRefused)
{
    std::filesystem::create_directories(std::filesystem::path(sandbox_) / "drive_c" / "sets");
    StoreSets(u"Office", 1, false, 3, u"Three copies", false);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    ASSERT_TRUE(ExportSet(page, u"Office", u"C:\\sets\\office"));
    ASSERT_TRUE(boxes.empty());
    // The hook's child dialog, which holds the name and comment fields.
    const auto fields = [](HWND dialog) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgItem(child, 1901)) return child;
        return HWND{};
    };
    const auto text = [](HWND window, int id) {
        WCHAR buffer[256] = {};
        GetDlgItemTextW(window, id, buffer, 256);
        return std::u16string(buffer);
    };
    // Opens the folder of the sets, as typing it and pressing OK does.
    const auto openSets = [](HWND dialog) {
        SetDlgItemTextW(dialog, edt1, u"C:\\sets");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    };
    const auto pressOk = [](HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    };
    const struct {
        const char* how;
        std::function<void(HWND dialog)> choose;
        std::u16string shownName, shownComment;  // the fields before OK
        const char16_t* box;                     // the message OK raises; null for none
        std::u16string name, comment;            // the imported set; empty name: none imported
        std::u16string offered{};                // the name a refusal offers in its field, which a second OK takes
    } cases[] = {
        {"clicked in the list",
         [&](HWND dialog) {
             openSets(dialog);
             HWND list = GetDlgItem(dialog, lst1);
             const LRESULT index = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(u"office.XSF"));
             ASSERT_GE(index, 0);
             RECT item{};
             SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
             platform::ClickWindow(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
         },
         u"Office", u"Three copies", nullptr, u"Office", u"Three copies"},
        {"picked with the keys",
         [&](HWND dialog) {
             openSets(dialog);
             // From the name box back to the list, then to its last entry.
             SetFocus(GetDlgItem(dialog, edt1));
             platform::SetKeyDown(VK_SHIFT, true);
             platform::PressKey(nullptr, VK_TAB);
             platform::SetKeyDown(VK_SHIFT, false);
             EXPECT_EQ(GetFocus(), GetDlgItem(dialog, lst1));
             platform::PressKey(nullptr, VK_END);
         },
         u"Office", u"Three copies", nullptr, u"Office", u"Three copies"},
        // The name the file holds is offered after the refusal, and OK again imports the set under it.
        {"path typed, no name", [&](HWND dialog) { SetDlgItemTextW(dialog, edt1, u"C:\\sets\\office.XSF"); }, u"", u"",
         u"Enter a name for the Easy Set.", u"Office", u"Three copies", u"Office"},
        {"path and name typed",
         [&](HWND dialog) {
             SetDlgItemTextW(dialog, edt1, u"C:\\sets\\office.XSF");
             SetDlgItemTextW(fields(dialog), 1901, u"Copied");
         },
         u"Copied", u"", nullptr, u"Copied", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        boxes.clear();
        std::vector<std::u16string> names;
        std::u16string shownName, shownComment, comment, offered;
        int fileVisits = 0;
        ASSERT_TRUE(RunEdit(
            page,
            [&](HWND dialog, int depth) {
                if (depth == 1) {
                    Click(dialog, 1911);
                    names = ListNames(dialog);
                    const auto* item = reinterpret_cast<const EditEasySetItem*>(
                        SendDlgItemMessageW(dialog, 1907, LB_GETITEMDATA, names.size() - 1, 0));
                    if (item && item->record) comment = wstr::View(item->record->header.comment);
                } else if (fileVisits++ == 0) {
                    c.choose(dialog);
                    shownName = text(fields(dialog), 1901);
                    shownComment = text(fields(dialog), 1906);
                    pressOk(dialog);
                } else if (fileVisits == 2) {
                    // Still open after a refusal: OK takes the name offered, if any.
                    offered = text(fields(dialog), 1901);
                    if (!offered.empty()) pressOk(dialog);
                    else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                } else {
                    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            },
            false));
        EXPECT_EQ(shownName, c.shownName);
        EXPECT_EQ(shownComment, c.shownComment);
        EXPECT_EQ(offered, c.offered);
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
            EXPECT_EQ(fileVisits, 2) << "the file dialog stayed open";
            EXPECT_EQ(names.size(), c.name.empty() ? 2u : 3u) << "imported only under a name";
            if (!c.name.empty()) EXPECT_EQ(names.back(), c.name);
            if (!c.name.empty()) EXPECT_EQ(comment, c.comment);
        } else {
            EXPECT_TRUE(boxes.empty()) << wstr::ToUtf8(boxes.empty() ? u"" : boxes[0]);
            EXPECT_EQ(fileVisits, 1) << "the file dialog took the file at once";
            ASSERT_EQ(names.size(), 3u) << "the set was imported";
            EXPECT_EQ(names.back(), c.name);
            EXPECT_EQ(comment, c.comment);
        }
    }
    platform::SetMessageBoxScript({});
}

// The settings summary of the Edit dialog: its names from the data file, its tab captions, its
// separator rows and the rows of its groups, read back from the list view.
class EasySetSummaryTest : public EasySetSelectorTest {
protected:
    void SetUp() override
    {
        EasySetSelectorTest::SetUp();
        Es_LoadSummaryNames();
        list_ = CreateWindowExW(0, u"SysListView32", u"", WS_CHILD | LVS_REPORT, 0, 0, 600, 300, Frame(), nullptr,
                                nullptr, nullptr);
        Es_InitSummaryList(list_);
    }
    void TearDown() override
    {
        Es_FreeSummaryNames();
        if (frame_) DestroyWindow(frame_);
        frame_ = nullptr;
        EasySetSelectorTest::TearDown();
    }
    HWND Frame()
    {
        if (!frame_)
            frame_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        return frame_;
    }
    static std::u16string Name(const char* key)
    {
        WCHAR text[260] = {};
        Es_GetSummaryName(key, text);
        return text;
    }
    // One row as "label|image|indent|column 1|column 2".
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> rows;
        for (int row = 0; row < SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0); ++row) {
            std::u16string line;
            for (int column = 0; column < 3; ++column) {
                WCHAR text[260] = {};
                LVITEMW item{};
                item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
                item.iItem = row;
                item.iSubItem = column;
                item.pszText = text;
                item.cchTextMax = 260;
                SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                line += text;
                if (column == 0)
                    line += u"|" + wstr::FromUtf8(std::to_string(item.iImage)) + u"|" +
                            wstr::FromUtf8(std::to_string(item.iIndent));
                if (column < 2) line += u"|";
            }
            rows.push_back(line);
        }
        return rows;
    }
    static std::u16string Row(const char* key, int image, int indent, const std::u16string& value1 = u"",
                              const std::u16string& value2 = u"")
    {
        return Name(key) + u"|" + wstr::FromUtf8(std::to_string(image)) + u"|" +
               wstr::FromUtf8(std::to_string(indent)) + u"|" + value1 + u"|" + value2;
    }
    HWND list_ = nullptr;
    HWND frame_ = nullptr;
};

// Every label and value word the rows use has its text in the model's data, whatever the
// letter case of the key asked for.
TEST_F(EasySetSummaryTest, EverySummaryKeyHasItsText)
{
    const char* keys[] = {
        "ES_Orientation",
        "ES_Portrait",
        "ES_Landscape",
        "ES_PaperSize",
        "ES_OutPaperSize",
        "ES_FullBleed",
        "ES_Zoom",
        "ES_ZoomAuto",
        "ES_ZoomManual",
        "ES_InTray",
        "ES_MediaType",
        "ES_MediaWeight",
        "ES_MediaColor",
        "ES_MediaPrePunched",
        "ES_EntryNameSetting_InTray",
        "ES_Copies",
        "ES_Collate",
        "ES_JobOffset",
        "ES_PaperOption1",
        "ES_PaperOption2",
        "ES_Offset_SortOn",
        "ES_Offset_SortOnCopies",
        "ES_Offset_SortOnSheets",
        "ES_Offset_SortOnSheetsCopies",
        "ES_Offset_SortOff",
        "ES_Offset_SortOffSheets",
        "ES_Offset_SortOffCopiesRelay",
        "ES_Nup",
        "ES_NupStyle",
        "ES_BorderLine",
        "ES_PosterMarginLine",
        "ES_Combination",
        "ES_SaveBlankPaper",
        "ES_Chapter",
        "ES_ChapterText",
        "ES_DoubleSides",
        "ES_AdhesiveBind",
        "ES_BookletBinding",
        "ES_BookletBorder",
        "ES_BindingEdge",
        "ES_BindingShift",
        "ES_BindShift_Mode",
        "ES_BindShift_Auto",
        "ES_BindShift_Parallel",
        "ES_BindShift_Unit",
        "ES_BindShift_Inch",
        "ES_BindShift_MM",
        "ES_BindShift_Front",
        "ES_BindShift_Back",
        "ES_BindShift_Same",
        "ES_ImageShift",
        "ES_ImgShiftMFP_Setup",
        "ES_ImgShiftMFP_Printer",
        "ES_ImgShiftMFP_Driver",
        "ES_TABImageShift",
        "ES_TABImageShiftValue",
        "ES_PrintPositionSetting",
        "ES_PrnPos_TopEdge",
        "ES_PrnPos_Center",
        "ES_PrnPos_BackEdge",
        "ES_ImgShiftMFP_Unit",
        "ES_ImgShiftMFP_Inch",
        "ES_ImgShiftMFP_MM",
        "ES_ImgShiftMFP_Front",
        "ES_ImgShiftMFP_FrontR",
        "ES_ImgShiftMFP_FrontL",
        "ES_ImgShiftMFP_FrontB",
        "ES_ImgShiftMFP_FrontT",
        "ES_ImgShiftMFP_FrontI",
        "ES_ImgShiftMFP_FrontO",
        "ES_ImgShiftMFP_Back",
        "ES_ImgShiftMFP_BackR",
        "ES_ImgShiftMFP_BackL",
        "ES_ImgShiftMFP_BackB",
        "ES_ImgShiftMFP_BackT",
        "ES_ImgShiftMFP_BackI",
        "ES_ImgShiftMFP_BackO",
        "ES_ImgShiftMFP_Auto",
        "ES_Staple",
        "ES_HolePunch",
        "ES_Folding",
        "ES_CenterStaple",
        "ES_CenterErase",
        "ES_Trim",
        "ES_DivideOutput",
        "ES_DivideFinish",
        "ES_OutputTray",
        "ES_OutputOrder",
        "ES_PaperArrangement",
        "ES_PileMode",
        "ES_Tandem",
        "ES_PerfectBinding",
        "ES_PBCoverMode",
        "ES_PBCoverTray",
        "ES_EntryNameSetting_PBTray",
        "ES_PBCoverDuplex",
        "ES_PBCoverTriming",
        "ES_PBSpinWidth",
        "ES_FrontCover",
        "ES_FCoverTray",
        "ES_EntryNameSetting_FCTray",
        "ES_BackCover",
        "ES_BCoverTray",
        "ES_EntryNameSetting_BCTray",
        "ES_PIFrontCover",
        "ES_PIFInsertPage",
        "ES_PIBackCover",
        "ES_PIBInsertPage",
        "ES_PerPageSetting",
        "ES_OHP_Interleave",
        "ES_OHPIntTray",
        "ES_PerPage_WidthData",
        "ES_PerPage_NoData",
        "ES_Watermark",
        "ES_WM_String",
        "ES_WM_Font",
        "ES_WM_Style",
        "ES_WM_TextDensity",
        "ES_WM_Size",
        "ES_WM_Box",
        "ES_WM_Position",
        "ES_WM_Pos_X",
        "ES_WM_Pos_Y",
        "ES_WM_Angle",
        "ES_WM_Transparent",
        "ES_WM_FirstPage",
        "ES_WM_Repeat",
        "ES_Numbering",
        "ES_NME_Type",
        "ES_NME_PagetoPrint",
        "ES_NME_StartNumber",
        "ES_NME_Density",
        "ES_CopyProtect",
        "ES_CPE_String",
        "ES_CPE_CP_Pattern",
        "ES_DPE_DateTime",
        "ES_DPE_DateTimeFormat",
        "ES_DPE_DateTimePagetoPrint",
        "ES_DPE_DateTimePosition",
        "ES_DPE_PageNumber",
        "ES_DPE_PageNumSkipPages",
        "ES_DPE_PageNumStartPage",
        "ES_DPE_PageNumStartNum",
        "ES_DPE_PageNumStartNum2",
        "ES_DPE_PageNumPrintCover",
        "ES_DPE_PageNumPosition",
        "ES_WMList",
        "ES_OvlList",
        "ES_Ovl_Create",
        "ES_Overlay",
        "ES_Ovl_Pages",
        "ES_Ovl_Placement",
        "ES_Overlay_Switch",
        "ES_DevOvlSurfacePrint",
        "ES_DevOvlSurfaceSelColor",
        "ES_DevOvlSurfaceSelDensity",
        "ES_DevOvlSurfaceSelPlacement",
        "ES_DevOvlbackPrint",
        "ES_DevOvlbackSelColor",
        "ES_DevOvlbackSelDensity",
        "ES_DevOvlbackSelPlacement",
        "ES_DevOvlPages",
        "ES_WM_Sharing",
        "ES_Smoothing",
        "ES_Dnst_TonerSave",
        "ES_Dnst_DraftPrint",
        "ES_ColorAdjustment",
        "ES_Dnst_Density",
        "ES_ColAdj_Brightness",
        "ES_ColAdj_Contrast",
        "ES_RGBProf",
        "ES_Image",
        "ES_Img_RGBColorMatch",
        "ES_Img_RGBGray",
        "ES_Img_Halftone",
        "ES_Text",
        "ES_Text_RGBColorMatch",
        "ES_Text_RGBGray",
        "ES_Text_Halftone",
        "ES_Graphics",
        "ES_Graph_RGBColorMatch",
        "ES_Graph_RGBGray",
        "ES_Graph_Halftone",
        "ES_Resolution",
        "ES_Pattern",
        "ES_ImageCompression",
        "ES_ColorSeparation",
        "ES_EdgeType",
        "ES_EdgeType_op",
        "ES_Thinning",
        "ES_Thinning_op",
        "ES_ThinningArea",
        "ES_PrintWithBlack",
        "ES_FontSetting",
        "ES_FontDownload",
        "ES_FontSubstitute",
        "ES_FontSubTable",
        "ES_OverlayForPPT",
        "ES_RectOutMode",
    };
    EXPECT_EQ(std::size(keys), 199u);
    for (const char* key : keys) EXPECT_FALSE(Name(key).empty()) << key;
    EXPECT_EQ(Name("es_staple"), Name("ES_Staple"));
    EXPECT_EQ(Name("ES_NoSuchKey"), u"");
}

// A tab shows its page caption without accelerator marks: "&&" gives one "&", a single "&"
// before a character goes; the key is found whatever its letter case.
TEST_F(EasySetSummaryTest, TabCaptionsDropTheirAcceleratorMarks)
{
    DlgDispStringRow table[3] = {};
    CopyAscii(table[0].key, 32, "Prop_Other");
    wstr::Copy(table[0].text, 48, u"Dummy");
    CopyAscii(table[1].key, 32, "Prop_Finisher");
    wstr::Copy(table[1].text, 48, u"&Finishing && Output");
    const struct {
        const char* key;
        const char16_t* caption;
    } cases[] = {
        {"Prop_Finisher", u"Finishing & Output"}, {"PROP_FINISHER", u"Finishing & Output"}, {"Prop_Layout", u""}};
    for (const auto& c : cases) {
        WCHAR caption[260] = {};
        Es_GetTabCaption(table, c.key, caption);
        EXPECT_EQ(std::u16string(caption), c.caption) << c.key;
    }
}

// Separator rows take 60 hyphens in every column that a setting row fills, none in an empty
// column; a list without separator rows is left alone.
TEST_F(EasySetSummaryTest, SeparatorRowsTakeHyphensInTheColumnsInUse)
{
    const std::u16string hyphens(60, u'-');
    Es_InsertSummaryRow(0, list_, "ES_Copies", 0, FALSE, FALSE, 0);
    LVITEMW value{};
    value.iSubItem = 1;
    WCHAR three[] = u"3";
    value.pszText = three;
    SendMessageW(list_, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&value));
    const auto before = Shown();
    Es_FillSeparatorRows(list_);
    EXPECT_EQ(Shown(), before) << "no separator row";
    Es_InsertSeparatorRow(list_, 1);
    Es_FillSeparatorRows(list_);
    EXPECT_EQ(Shown(),
              (std::vector<std::u16string>{Row("ES_Copies", 0, 0, u"3"), hyphens + u"|0|0|" + hyphens + u"|"}));
}

// Group rows compared whole on fixture settings: finishing with perfect binding, the quality
// group's font pairs capped at 27, a chapter text of 260 characters in two rows, a poster N-up.
// The stamp rows of the watermark group: the copy-protect string and pattern by their list names,
// the date and time format without its brackets, and the date/time/page rows each dialog type
// shows.
TEST_F(EasySetSummaryTest, StampRowsFollowTheDateTimeDialogType)
{
    ModelRecord& m = *g_modelRecord;
    m.Overlay = 0;
    m.HeaderFooterNumberIsNumber = 0;
    m.CopyProtect = 1;
    m.DateTimePage = 1;
    m.PageNumberType = 1;
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    OEMDEV& s = *settings;
    s.bWmk = 0;
    s.bCopyProtect = 1;
    s.nStampType = 0;
    s.nFixedStamp = 1;
    s.bCompositeMethod = 1;
    s.nBackPattern = 1;
    DateTimePageNumber stamp = s.DateTimePageNo;
    stamp.bDateTime = 1;
    stamp.nDT_PagetoPrint = 1;
    stamp.nDT_Position = 1;
    stamp.bPageNo = 0;
    stamp.nPN_StartPage = 3;
    stamp.nPN_StartNum = 5;
    stamp.bPN_PrintCoverCK = 1;
    stamp.nPN_PrintCover = 1;
    stamp.nPN_PrintNumPos = 9;
    s.DateTimePageNo = stamp;
    DateTimeFormat format = s.DPE_DateTime;
    format.wDateFormat = 0;
    format.bTimeFormat = 1;
    format.wTimeFormat = 2;
    s.DPE_DateTime = format;
    SettingsImage image{};
    image.oemdev = settings.get();
    const struct {
        LONG dialogType;
        std::vector<std::u16string> rows;  // from the copy-protect row on
    } cases[] = {
        {1,
         {Row("ES_CopyProtect", 2, 0), Row("ES_CPE_String", 0, 1, u"Invalid Copy"),
          Row("ES_CPE_CP_Pattern", 0, 1, u"Pattern 1"), Row("ES_DPE_DateTime", 2, 0),
          Row("ES_DPE_DateTimeFormat", 0, 1, u"YYYY/MM/DD HH:mm"),
          Row("ES_DPE_DateTimePagetoPrint", 0, 1, u"All Pages"), Row("ES_DPE_DateTimePosition", 0, 1, u"Top Left"),
          Row("ES_DPE_PageNumber", 1, 0), Row("ES_DPE_PageNumStartPage", 0, 1, u"3"),
          Row("ES_DPE_PageNumStartNum", 0, 1, u"5"), Row("ES_DPE_PageNumPrintCover", 2, 1, u"Front and Back Covers"),
          Row("ES_DPE_PageNumPosition", 0, 1, u"Bottom Right")}},
        {2,
         {Row("ES_CopyProtect", 2, 0), Row("ES_CPE_String", 0, 1, u"Invalid Copy"),
          Row("ES_CPE_CP_Pattern", 0, 1, u"Pattern 1"), Row("ES_DPE_DateTime", 2, 0),
          Row("ES_DPE_DateTimePagetoPrint", 0, 1, u"All Pages"), Row("ES_DPE_PageNumber", 1, 0),
          // The texts of the skip list are loaded for models whose dialog is of type 2; the shipped
          // model's is type 1, so the row stands without its value here.
          Row("ES_DPE_PageNumSkipPages", 0, 1), Row("ES_DPE_PageNumStartPage", 0, 1, u"3"),
          Row("ES_DPE_PageNumStartNum", 0, 1, u"5")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialogType);
        m.DateTimePage_DlgType = c.dialogType;
        Es_ShowWatermarkFormGroup(nullptr, list_, &image);
        const auto shown = Shown();
        const auto first = std::find(shown.begin(), shown.end(), c.rows.front());
        ASSERT_NE(first, shown.end());
        ASSERT_GE(shown.end() - first, static_cast<std::ptrdiff_t>(c.rows.size()));
        EXPECT_EQ(std::vector<std::u16string>(first, first + static_cast<std::ptrdiff_t>(c.rows.size())), c.rows);
    }
}

TEST_F(EasySetSummaryTest, GroupRowsFollowTheModelAndTheSettings)
{
    ModelRecord& m = *g_modelRecord;
    m.Staple = 1;
    m.HolePunch = m.Folding = m.CenterStaple = m.CenterErase = m.Trim = 0;
    m.OutputTray = m.OutputOrder = m.PaperArrangement = m.PileMode = m.Tandem = 0;
    m.DivideOutput = 1;
    m.PerfectBinding = 1;
    m.EntryPaperName = 0;
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    OEMDEV& s = *settings;
    s.bStaple = 1;
    s.nStapleMode = 5;
    s.bPageLoop = 0;
    s.nPageLoopNum = 12;
    s.bPerfectBinding = 1;
    s.nCoverMode = 3;
    s.nCoverTray = 14;
    s.bCoverDuplex = 0;
    s.bCoverTrim = 1;
    s.nSpinWidth_mm = 125;
    SettingsImage image{};
    image.oemdev = settings.get();
    Es_ShowFinisherGroup(nullptr, list_, &image);
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{
                           Row("ES_Staple", 2, 0, u"2 Staples (Left)"),
                           Row("ES_DivideOutput", 1, 0),
                           Row("ES_DivideFinish", 0, 1, u"12"),
                           Row("ES_PerfectBinding", 2, 0),
                           Row("ES_PBCoverMode", 0, 1, u"Printed Cover (Back)"),
                           Row("ES_PBCoverTray", 0, 1, u"Perfect Binder Cover Tray"),
                           Row("ES_PBCoverDuplex", 1, 1),
                           Row("ES_PBCoverTriming", 2, 1),
                           Row("ES_PBSpinWidth", 0, 1, u"12.5"),
                       }));

    // 40 pairs stored: 27 rows after the table's own row.
    s.SubFontEntryNum = 40;
    for (int i = 0; i < 27; ++i) {
        std::memcpy(s.SubTTFontName[i], "Arial", 6);
        std::memcpy(s.SubPrnFontName[i], "Helvetica", 10);
    }
    Es_ShowQualityGroup(nullptr, list_, &image);
    const auto quality = Shown();
    const auto table = std::find(quality.begin(), quality.end(), Row("ES_FontSubTable", 0, 1));
    ASSERT_NE(table, quality.end());
    EXPECT_EQ(quality.end() - table - 1, 27);
    EXPECT_EQ(quality.back(), u"Arial|0|2|Helvetica|");

    m.Chapter = 1;
    m.Poster = 1;
    std::u16string chapter;
    for (int i = 0; i < 26; ++i) chapter += u"1,2,3,4,5,";  // 260 characters
    Mdl_SetWideField(s.szChapterPage, 512, chapter.c_str());
    s.nNup = 7;
    Es_ShowLayoutGroup(&sheets_.emplace_back().page, list_, &image);
    const auto layout = Shown();
    const auto text = std::find(layout.begin(), layout.end(), Row("ES_ChapterText", 0, 1, chapter.substr(0, 259)));
    ASSERT_NE(text, layout.end());
    ASSERT_NE(text + 1, layout.end());
    EXPECT_EQ(*(text + 1), u"|0|1|" + chapter.substr(259) + u"|");
    auto has = [&](const char* key) {
        return std::any_of(layout.begin(), layout.end(),
                           [&](const std::u16string& row) { return row.rfind(Name(key) + u"|", 0) == 0; });
    };
    EXPECT_TRUE(has("ES_PosterMarginLine"));
    EXPECT_FALSE(has("ES_NupStyle"));
    EXPECT_FALSE(has("ES_BorderLine"));
}

// A value is the display name of its setting's own list: the border kind, the cover modes of the
// list the model makes covers with (the shipped model's printer makes them), the per-page lists
// by their own names or the names of their numbers, the edge type and the numbering type.
TEST_F(EasySetSummaryTest, ValuesAreNamedByTheListsOfTheirSettings)
{
    ModelRecord& m = *g_modelRecord;
    m.EntryPaperName = m.PICover = m.OHP_Interleave = 0;
    m.PerPageSetting = 1;
    m.EdgeType = m.EdgeType_op = 1;
    m.Overlay = m.CopyProtect = m.DateTimePage = 0;
    m.HeaderFooterNumberIsNumber = m.NumberDlg_Type = 1;
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    OEMDEV& s = *settings;
    s.nNup = 2;
    s.bNupBorder_ui = 1;
    s.bPageBorder = 2;
    s.bFrontCover = 1;
    s.nFrontCoverMode = 5;
    s.bBackCover = 0;
    s.nBackCoverMode = 2;  // a cover the driver makes: not in the printer's list
    CoverInsertion covers = s.CoverMFP;
    covers.bUsePerPageSet = 1;
    covers.nPerPageList = 2;
    s.CoverMFP = covers;
    s.bEdgeType = 1;
    s.nEdgeType = 1;
    s.bWmk = 0;
    s.bNumbering = 1;
    s.nNumberingType = 1;
    InterSheetList mine{};
    wstr::Copy(mine.name, 17, u"Mine");
    mine.pageCount = 2;
    SettingsImage image{};
    image.oemdev = settings.get();
    image.interSheet[1] = &mine;

    auto rowOf = [&](const char* key) {
        for (const std::u16string& row : Shown())
            if (row.rfind(Name(key) + u"|", 0) == 0) return row;
        return std::u16string(u"(no row ") + wstr::FromUtf8(key) + u")";
    };
    Es_ShowLayoutGroup(&sheets_.emplace_back().page, list_, &image);
    EXPECT_EQ(rowOf("ES_BorderLine"), Row("ES_BorderLine", 2, 1, u"Line"));
    Es_ShowQualityGroup(nullptr, list_, &image);
    EXPECT_EQ(rowOf("ES_EdgeType_op"), Row("ES_EdgeType_op", 0, 0, u"Sharp"));
    Es_ShowWatermarkFormGroup(nullptr, list_, &image);
    EXPECT_EQ(rowOf("ES_NME_Type"), Row("ES_NME_Type", 0, 2, u"Watermark"));

    Es_ShowCoverGroup(nullptr, list_, &image);
    EXPECT_EQ(rowOf("ES_FrontCover"), Row("ES_FrontCover", 2, 0, u"Printed"));
    EXPECT_EQ(rowOf("ES_BackCover"), Row("ES_BackCover", 1, 0));
    const auto cover = Shown();
    const auto perPage = std::find(cover.begin(), cover.end(), Row("ES_PerPageSetting", 2, 0, u"Mine"));
    ASSERT_NE(perPage, cover.end());
    std::vector<std::u16string> lists = {u"List 1|0|1||", u"Mine|0|1|" + Name("ES_PerPage_WidthData") + u"|"};
    for (int n = 3; n <= 10; ++n) lists.push_back(u"List " + wstr::FromUtf8(std::to_string(n)) + u"|0|1||");
    ASSERT_GE(cover.end() - perPage - 1, 10);
    EXPECT_EQ(std::vector<std::u16string>(perPage + 1, perPage + 11), lists);
}

// With the first date/time/page dialog type, the page-number type decides the start-number row:
// type 1 shows the start number, type 2 the page-number sample, any other type neither.
TEST_F(EasySetSummaryTest, StartNumberRowFollowsThePageNumberType)
{
    ModelRecord& m = *g_modelRecord;
    m.Overlay = m.HeaderFooterNumberIsNumber = m.CopyProtect = 0;
    m.DateTimePage = 1;
    m.DateTimePage_DlgType = 1;
    auto settings = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    settings->bWmk = 0;
    SettingsImage image{};
    image.oemdev = settings.get();
    const struct {
        LONG pageNumberType;
        bool startNumber, sample;
    } cases[] = {{1, true, false}, {2, false, true}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pageNumberType);
        m.PageNumberType = c.pageNumberType;
        Es_ShowWatermarkFormGroup(nullptr, list_, &image);
        const auto shown = Shown();
        auto has = [&](const char* key) {
            return std::any_of(shown.begin(), shown.end(),
                               [&](const std::u16string& row) { return row.rfind(Name(key) + u"|", 0) == 0; });
        };
        EXPECT_EQ(has("ES_DPE_PageNumStartNum"), c.startNumber);
        EXPECT_EQ(has("ES_DPE_PageNumStartNum2"), c.sample);
        EXPECT_TRUE(has("ES_DPE_PageNumStartPage"));
    }
}

// A set imported from a file takes only what the printer takes: a file whose private settings
// hold a value out of its field's range, a switch other than 0 or 1, a choice the model does not
// list, a number that is not one of its field, a text longer than its field, a custom size
// outside the Custom Size dialog's range or resolution fields that disagree is refused at the
// file dialog's OK with the line and the setting, and no set is added.
TEST_F(EasySetEditTest, ImportRefusesAFileWithAValueThePrinterDoesNotTake)
{
    const std::filesystem::path sets = std::filesystem::path(sandbox_) / "drive_c" / "sets";
    std::filesystem::create_directories(sets);
    StoreSets(u"Office", 1, false, 3, u"Three copies", false);
    Sheet& sheet = NewSheet();
    HWND page = Basics(sheet);
    ASSERT_NE(page, nullptr);
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxScript([&](const platform::MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    ASSERT_TRUE(ExportSet(page, u"Office", u"C:\\sets\\office"));
    const std::string file = testing_support::FileText(sets / "office.XSF");
    ASSERT_FALSE(file.empty());
    const std::string fullFontName(32, 'A');  // the font name's 32 characters hold its end too
    const struct {
        const char* kind;
        const char* key;
        std::string value;
        const char* with = nullptr;  // the line a value refused for another line's names, "KEY=VALUE"
    } cases[] = {
        {"range", "nMonoBrightness", "16"},
        {"switch", "bStaple", "2"},
        {"list", "nResoH", "601"},
        {"list", "nColorMode", "255"},
        {"number form", "nCopies", "5x"},
        {"number form", "nScale", ""},
        {"text", "WmkInfo.szFontName", "\"" + fullFontName + "\""},
        {"custom size", "sizInUserDefPaperMM.cx", "-100"},
        {"resolution fields that disagree", "byResolution", "1", "nResoH=600"},
        {"resolution fields that disagree", "nResoH", "1200", "nResoV=600"},
        {"resolution of -1", "nResoV", "-1"},
        {"resolution of -1", "nResoHV", "-1"},
        {"unsigned", "dwHFE_StartNumber", "-1"},
        {"short list", "nNumberingColor", "7"},
        {"unit", "byUnitInUserDefPaper", "2"},
        {"text without its closing quote", "WmkInfo.szWmkTitle", "\"abc"},
        {"count of the set's watermarks", "WMInfoCnt", "4294967296"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.key + "=" + c.value);
        const testing_support::ChangedSetting changed = testing_support::WithSetting(file, c.key, c.value);
        ASSERT_FALSE(changed.text.empty());
        std::ofstream(sets / "changed.xsf", std::ios::binary) << changed.text;
        const int line = changed.line;
        boxes.clear();
        std::vector<std::u16string> names;
        int fileVisits = 0;
        ASSERT_TRUE(RunEdit(
            page,
            [&](HWND dialog, int depth) {
                if (depth == 1) {
                    Click(dialog, 1911);
                    names = ListNames(dialog);
                } else if (depth == 2) {
                    // The first visit answers; the dialog still open after the refusal is cancelled.
                    if (fileVisits++ == 0) AnswerFile(dialog, u"C:\\sets\\changed.xsf", u"Changed");
                    else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                }
            },
            false));
        EXPECT_EQ(names.size(), 2u) << "no set was added";
        ASSERT_EQ(boxes.size(), 1u);
        // The message table's line break is a blank and a line feed.
        std::string with;
        if (c.with) {
            const std::string pair = c.with;
            const size_t equals = pair.find('=');
            with = " with " + pair + " of line " +
                   std::to_string(
                       testing_support::WithSetting(file, pair.substr(0, equals), pair.substr(equals + 1)).line);
        }
        EXPECT_EQ(wstr::ToUtf8(boxes[0]), "Line " + std::to_string(line) + " of the settings file holds " + c.key +
                                              "=" + c.value + with +
                                              ", a value this printer does not take. \nCorrect the line or select "
                                              "another file.");
    }
    platform::SetMessageBoxScript({});
}

}  // namespace
