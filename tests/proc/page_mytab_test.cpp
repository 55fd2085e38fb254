// My Tab driven through its page procedure on template 800 with the shipped data: where the copied
// groups land on the panel (offsets, right-aligned groups, the space of a member the model lacks),
// the chosen list in the per-user store (its form, its defaults, its value bytes), the page set,
// the handing of messages to the pages (fixture pages), the menu's list commands, the edit dialog,
// scrolling, and the template walk over a cut template.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "model/model_record.h"
#include "model/model_items.h"
#include "cst/cst_pass.h"
#include "cst/cst_display.h"
#include "page_fixture.h"
#include "mytab/page_mytab.h"
#include "proc/proc_texts.h"
#include "sheet_context.h"
#include "template_builder.h"
#include "devmode/user_registry.h"
#include "ui/ui_common.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/gdi32.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"

namespace {

using cst_test::Sheet;
namespace sc = sheet_context;

constexpr LONG kSep = -1;

// A list of the edit dialog: the catalogue lies in static 851 over its tab, the columns in 852.
HWND EditList(HWND dialog, int id)
{
    for (int frame : {851, 852})
        if (HWND list = GetDlgItem(GetDlgItem(dialog, frame), id)) return list;
    return nullptr;
}

LRESULT SendToList(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(EditList(dialog, id), message, wParam, lParam);
}

class MyTabTest : public page_test::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        Install(proc_test::DriverFolder{});  // the shipped data
    }
    void TearDown() override
    {
        Ui_SetMyTabProcedureLookup(nullptr);
        platform::SetModalScript(nullptr);
        platform::SetMenuScript(nullptr);
        PageTest::TearDown();
    }
    // A sheet of the test printer that includes My Tab; it outlives the page windows made on it.
    Sheet& NewSheet(HANDLE printer = nullptr)
    {
        Sheet& sheet = sheets_.emplace_back();
        if (!printer) printer = Open();
        std::memcpy(sheet.bytes.data() + sc::kPrinter, &printer, sizeof printer);
        Ui_SetWorkAreaField<LONG>(&sheet.page, sc::kWorkAreaHasMyTab, 1);
        return sheet;
    }
    // Stores the chosen list (and the information panel's state) before My Tab opens.
    void Store(Sheet& sheet, const std::vector<LONG>& list, LONG info = 1)
    {
        Ui_WriteMyTabValue(&sheet.page, reinterpret_cast<const BYTE*>(list.data()), static_cast<DWORD>(list.size() * 4),
                           0);
        Ui_WriteMyTabValue(&sheet.page, reinterpret_cast<const BYTE*>(&info), sizeof info, 1);
    }
    HWND OpenMyTab(Sheet& sheet) { return OpenPage(800, Prc_DocMyTabProc, sheet); }
    static MyTabRecord* Record(Sheet& sheet)
    {
        return Ui_WorkAreaField<MyTabRecord*>(&sheet.page, sc::kWorkAreaMyTabRecord);
    }
    static std::vector<LONG> Chosen(Sheet& sheet)
    {
        const MyTabRecord* record = Record(sheet);
        const int end = Ui_MyTabListEnd(record);
        return end < 0 ? std::vector<LONG>{} : std::vector<LONG>(record->chosen, record->chosen + end);
    }
    std::deque<Sheet> sheets_;
};

RECT InPanel(HWND panel, HWND control)
{
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&box), 2);
    return box;
}

RECT Units(HWND panel, RECT box)
{
    MapDialogRect(panel, &box);
    return box;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::vector<LONG> StoredList(const PageContext* context)
{
    DWORD size = 0;
    BYTE* bytes = Ui_ReadMyTabValue(context, &size, 0);
    std::vector<LONG> list(size / 4);
    if (bytes) std::memcpy(list.data(), bytes, list.size() * 4);
    if (bytes) GlobalFree(bytes);
    return list;
}

// ---- Placement ----

TEST_F(MyTabTest, ChosenGroupsLandAtTheirDialogUnitRectangles)
{
    struct Place {
        LONG id;
        RECT units;  // in the panel, dialog units
    };
    const struct {
        const char* what;
        std::vector<LONG> chosen;
        bool offsetSetting;  // the model has the Offset Setting button (3051)
        std::vector<Place> places;
    } cases[] = {
        {"group and per-group offsets, two columns",
         {1018, 1063, kSep, 1064, 1014, 0},
         true,
         {{1018, {63, 10, 113, 20}},
          {2242, {4, 10, 18, 24}},
          {1145, {19, 7, 54, 29}},
          {3051, {63, 22, 131, 36}},
          {1063, {17, 40, 132, 76}},
          {1020, {49, 51, 129, 61}},
          {1064, {152, 5, 264, 13}},
          {1126, {198, 18, 248, 26}},
          {2260, {137, 9, 151, 23}},
          {1014, {198, 42, 263, 52}},
          {1111, {139, 37, 153, 51}},
          {1135, {136, 4, 137, 80}}}},  // the separator, left of the right column's stop icons
        {"a member the model lacks gives its space back",
         {1018, 1063, kSep, 0},
         false,
         {{1018, {63, 10, 113, 20}}, {3051, {63, 15, 131, 29}}, {1063, {17, 33, 132, 69}}}},
        {"first-group-only offsets and a right-aligned group",
         {1009, 1298, kSep, 1295, 0},
         true,
         {{1009, {17, 10, 126, 20}}, {1167, {1, 10, 15, 24}}, {1298, {17, 28, 126, 38}}, {1295, {155, 5, 264, 19}}}},
        {"the first-group-only offset applies to the first group only",
         {1298, kSep, 1009, 0},
         true,
         {{1298, {17, 10, 126, 20}}, {1009, {152, 10, 261, 20}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_modelRecord->OffsetSetting = c.offsetSetting ? 1 : 0;
        Sheet& sheet = NewSheet();
        Store(sheet, c.chosen);
        HWND page = OpenMyTab(sheet);
        ASSERT_NE(page, nullptr);
        const MyTabRecord* record = Record(sheet);
        ASSERT_NE(record, nullptr);
        for (const Place& place : c.places) {
            HWND control = GetDlgItem(record->panel, place.id);
            ASSERT_NE(control, nullptr) << place.id;
            // A stop icon no rule shows is hidden (no size); its place is the one the panel keeps.
            RECT at = InPanel(record->panel, control);
            if (Cst_FindStopIcon(place.id)) {
                ASSERT_TRUE(Ui_MyTabControlPlace(record->panel, place.id, &at)) << place.id;
            }
            EXPECT_EQ(Text(at), Text(Units(record->panel, place.units))) << place.id;
        }
        Close();
    }
}

// A copied control's help pair takes the help id of the first of the Basics, Layout, Finish,
// Stamp/Composition and Other tables that lists it (-1 when none does); the line between the two
// columns runs from 4 units below the panel's top down as far as the columns reach.
TEST_F(MyTabTest, CopiedControlsTakeTheHelpIdsOfTheirPagesAndTheSeparatorSpansTheColumns)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1065, 1026, kSep, 2263, 1164, 0});
    OpenMyTab(sheet);
    const MyTabRecord* record = Record(sheet);
    ASSERT_TRUE(record && record->helpPairs);
    const auto helpOf = [&](DWORD id) -> long long {
        for (const DWORD* pair = record->helpPairs; pair[0]; pair += 2)
            if (pair[0] == id) return static_cast<LONG>(pair[1]);
        return 0;  // no pair at all
    };
    const struct {
        DWORD id;
        long long help;
    } expected[] = {
        {1065, 2060},  {1286, 2060},  {1113, 2060},  // Layout
        {1026, 12190}, {1047, 12190}, {2197, -1},    // Finish; the stop icon has none
        {2263, 9210},  {2264, 9210},                 // Other
        {1164, 5370},  {1166, 5372},  {2191, 5370},  // Stamp/Composition
        {1015, 202},   {814, 203},    {1135, -1},    // the panel's own
    };
    for (const auto& e : expected) EXPECT_EQ(helpOf(e.id), e.help) << e.id;

    HWND line = GetDlgItem(record->panel, 1135);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Text(InPanel(record->panel, line)), Text(Units(record->panel, RECT{136, 4, 137, record->contentHeight})));
    Close();
}

TEST_F(MyTabTest, HeadsWithoutAGroupMakeNoControlsAndQualityControlsAreAnsweredByNoPage)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {9999, kSep, 1299, 0});
    OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetDlgItem(record->panel, 9999), nullptr);
    EXPECT_EQ(record->usedPages, 1);
    ASSERT_NE(GetDlgItem(record->panel, 1300), nullptr);
    EXPECT_EQ(Ui_DispatchMyTabMessage(record->panel, WM_COMMAND, MAKEWPARAM(1300, CBN_SELENDOK), 0, &sheet.page), 0);
    EXPECT_EQ(SendDlgItemMessageW(record->panel, 1300, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(MyTabTest, TheInformationPanelMovesTheGroupsDownUnlessHidden)
{
    for (LONG info : {0, 1}) {
        SCOPED_TRACE(info);
        Sheet& sheet = NewSheet();
        Store(sheet, {1064, kSep, 0}, info);
        HWND page = OpenMyTab(sheet);
        const MyTabRecord* record = Record(sheet);
        ASSERT_NE(record, nullptr);
        const LONG top = info ? 5 : 73;
        EXPECT_EQ(Text(InPanel(record->panel, GetDlgItem(record->panel, 1064))),
                  Text(Units(record->panel, {17, top, 132, top + 8})));
        EXPECT_EQ(IsWindowVisible(GetDlgItem(record->panel, mytab::kHintText)) != 0, info == 0);
        EXPECT_EQ(record->infoFrame.bottom > record->infoFrame.top, info == 0);
        (void)page;
        Close();
    }
}

// ---- The stored list ----

TEST_F(MyTabTest, TheChosenListIsStoredAsLittleEndianIntegersUnderThePrintersKey)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {0x7FFFFFFF, kSep, 0});
    OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    ASSERT_NE(record, nullptr);
    const LONG list[] = {1063, 1001, kSep, 1064, 0};
    std::memcpy(record->chosen, list, sizeof list);
    Ui_SaveMyTabList(&sheet.page);
    const std::u16string path =
        u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\Test PCL XL Driver\\Office Printer";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE bytes[64] = {};
    DWORD size = sizeof bytes, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"MyTabData", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    const BYTE expected[] = {0x27, 0x04, 0, 0, 0xE9, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x28, 0x04, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(std::begin(expected), std::end(expected)));
}

TEST_F(MyTabTest, AStoredListIsTakenOnlyInItsForm)
{
    const std::vector<LONG> defaults = {1063, 1001, 1036, 1008, kSep, 1064, 1014, 1136, 1026};
    const struct {
        const char* what;
        std::vector<LONG> stored;  // empty: no value
        bool halfIntegerOfZeros;   // the value ends with two zero bytes
        std::vector<LONG> expected;
    } cases[] = {
        {"no value", {}, false, defaults},
        {"well formed", {1063, kSep, 1064, 0}, false, {1063, kSep, 1064}},
        {"without a separator", {1063, 1001, 0}, false, defaults},
        {"with two separators", {1063, kSep, kSep, 0}, false, defaults},
        {"without an end", {1063, kSep, 1064}, false, defaults},
        {"an end that is not a whole integer", {1063, kSep, 1064}, true, defaults},
        {"a repeated head counts once", {1063, 1063, kSep, 1064, 1063, 0}, false, {1063, kSep, 1064}},
        {"a head the model lacks is kept", {9999, kSep, 0}, false, {9999, kSep}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet& sheet = NewSheet();
        std::vector<BYTE> value(c.stored.size() * 4);
        if (!value.empty()) std::memcpy(value.data(), c.stored.data(), value.size());
        if (c.halfIntegerOfZeros) value.insert(value.end(), 2, 0);
        if (!value.empty()) Ui_WriteMyTabValue(&sheet.page, value.data(), static_cast<DWORD>(value.size()), 0);
        OpenMyTab(sheet);
        ASSERT_NE(Record(sheet), nullptr);
        EXPECT_EQ(Chosen(sheet), c.expected);
        Close();
    }
}

TEST_F(MyTabTest, DefaultsStandInTheirColumnsByPosition)
{
    const struct {
        const char* items;
        std::vector<LONG> expected;
    } cases[] = {
        {"", {kSep}},
        {R"("MyTab_Left1" = "1063" "MyTab_Left2" = "1001" "MyTab_Right1" = "1064")", {1063, 1001, kSep, 1064}},
        {R"("MyTab_Right1" = "1064" "mytab_left1" = "1001" "MyTab_Left0" = "1063")", {1063, 1001, kSep, 1064}},
        {R"("MyTab_Left5" = "1063" "MyTab_Left1" = "1001" "MyTab_Left1" = "1008")", {1063, 1008, 1001, kSep}},
    };
    Detach();  // each case attaches its own data
    FreeLibrary(library_);
    library_ = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        proc_test::DriverFolder folder;
        folder.dataSource = std::string("layout description\nentry \"FeatureSetting\" pairs {\n") + c.items + "\n}\n";
        Install(folder);
        MyTabRecord* record = Ui_NewMyTabRecord();
        Sheet sheet;
        Ui_BuildMyTabCatalogue(&sheet.page, record);
        Ui_LoadMyTabDefaults(record);
        const int end = Ui_MyTabListEnd(record);
        ASSERT_GE(end, 0);
        EXPECT_EQ(std::vector<LONG>(record->chosen, record->chosen + end), c.expected);
        Ui_FreeMyTabRecord(record);
        Detach();
        FreeLibrary(library_);
        library_ = nullptr;
    }
}

TEST_F(MyTabTest, TheCheckBoxIsWrittenOnlyWhenTheSheetIsApplied)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {kSep, 0}, 0);
    HWND page = OpenMyTab(sheet);
    HWND panel = Record(sheet)->panel;
    CheckDlgButton(panel, mytab::kDontShow, BST_CHECKED);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(mytab::kDontShow, BN_CLICKED), 0);
    auto info = [&] {
        DWORD size = 0;
        BYTE* bytes = Ui_ReadMyTabValue(&sheet.page, &size, 1);
        LONG value = -1;
        if (bytes && size == 4) std::memcpy(&value, bytes, 4);
        if (bytes) GlobalFree(bytes);
        return value;
    };
    EXPECT_EQ(info(), 0);
    Notify(page, PSN_APPLY);
    EXPECT_EQ(info(), 1);
}

TEST_F(MyTabTest, ThePrinterNameStaysOneKeyName)
{
    platform::PrinterInstall install;
    install.name = u"Up/../Down";
    install.port = u"IP_192.0.2.11";
    install.driverName = spool_test::kDriver;
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    install.dependentFiles = {u"QELMAR_U.DLL"};
    ASSERT_TRUE(platform::InstallPrinter(install));
    Sheet& sheet = NewSheet(Open(PRINTER_ALL_ACCESS, u"Up/../Down"));
    Store(sheet, {1063, kSep, 0});
    WCHAR path[kKeyPathChars];
    ASSERT_TRUE(Ui_GetMyTabRegPath(&sheet.page, path));
    const std::u16string driverKey = u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\Test PCL XL Driver";
    EXPECT_EQ(std::u16string(path), driverKey + u"\\Up/../Down");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (driverKey + u"\\Down").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StoredList(&sheet.page), (std::vector<LONG>{1063, kSep, 0}));
}

// ---- The page set ----

TEST_F(MyTabTest, ThePageSetDecidesTheEditButtonAndTheMenu)
{
    platform::PrinterInstall install;
    install.name = u"Desk Printer";
    install.port = u"IP_192.0.2.12";
    install.driverName = spool_test::kDriver;
    install.driverHostDirectory = testing_support::DriverDirectory();
    install.driverFile = u"QELMAR_G.DLL";
    install.dataFile = u"QELMAR_D.XPD";
    install.configFile = u"QELMAR_C.DLL";
    install.dependentFiles = {u"QELMAR_U.DLL"};
    install.allowedAccess = 0x00020008;  // use, not administer
    ASSERT_TRUE(platform::InstallPrinter(install));
    const struct {
        const char* what;
        bool administrator;
        BYTE open, edit, openUser, editUser;
        bool editing;
    } cases[] = {
        {"administrator, on and on", true, 1, 1, 0, 0, true},
        {"administrator, on and only", true, 1, 2, 0, 0, true},
        {"administrator, only and on", true, 2, 1, 1, 1, false},
        {"administrator, only and only", true, 2, 2, 0, 0, true},
        {"administrator, on and off", true, 1, 0, 1, 1, false},
        {"user: the user switches count", false, 1, 1, 1, 0, false},
        {"user, on and on", false, 0, 0, 1, 1, true},
    };
    platform::SetMenuScript([](HMENU, HWND) { return 0u; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRecord& m = *g_modelRecord;
        m.MyTab_Open = c.open;
        m.MyTab_Edit = c.edit;
        m.MyTab_Open_User = c.openUser;
        m.MyTab_Edit_User = c.editUser;
        Sheet& sheet = NewSheet(c.administrator ? nullptr : Open(PRINTER_ACCESS_USE, u"Desk Printer"));
        Store(sheet, {1064, kSep, 0});
        HWND page = OpenMyTab(sheet);
        const MyTabRecord* record = Record(sheet);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(page, mytab::kEdit)) != 0, c.editing);
        platform::TakeMenuShowings();
        EXPECT_EQ(Ui_ShowMyTabMenu(record->panel, GetDlgItem(record->panel, 1011)), c.editing ? 1 : 0);
        EXPECT_EQ(platform::TakeMenuShowings().size(), c.editing ? 1u : 0u);
        Close();
    }
}

// ---- Handing messages to the pages ----

struct Call {
    int page;
    UINT message;
    WPARAM wParam;
};
std::vector<Call> g_calls;
LRESULT g_answer[2] = {1, 1};
bool g_refuseLeaving = false;
WNDPROC g_comboPrevious = nullptr;
int g_subclassSeen = 0;

LRESULT CALLBACK PageSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7) ++g_subclassSeen;
    return CallWindowProcW(g_comboPrevious, window, message, wParam, lParam);
}

template <int N>
INT_PTR CALLBACK FixturePage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_calls.push_back({N, message, wParam});
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_KILLACTIVE) {
        if (!g_refuseLeaving) return 0;
        SetWindowLongPtrW(GetParent(panel), DWLP_MSGRESULT, 1);
        return 1;
    }
    if (N == 0 && message == WM_COMMAND && LOWORD(wParam) == 1) {  // subclasses combo 1000
        g_comboPrevious = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(GetDlgItem(panel, 1000), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PageSubclass)));
        return 1;
    }
    if (N == 0 && message == WM_COMMAND && LOWORD(wParam) == 3) {  // a notice to the panel first, then as 1
        SendMessageW(panel, WM_COMMAND, 4, 0);
        return FixturePage<0>(panel, WM_COMMAND, 1, lParam);
    }
    if (N == 0 && message == WM_COMMAND && LOWORD(wParam) == 2) {  // takes its procedure off again
        SetWindowLongPtrW(GetDlgItem(panel, 1000), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_comboPrevious));
        return 1;
    }
    return message == WM_COMMAND ? g_answer[N] : 0;
}

DLGPROC FixtureLookup(LONG key) { return key == 200 ? FixturePage<0> : key == 105 ? FixturePage<1> : nullptr; }

std::vector<int> PagesCalled(UINT message)
{
    std::vector<int> pages;
    for (const Call& call : g_calls)
        if (call.message == message) pages.push_back(call.page);
    return pages;
}

TEST_F(MyTabTest, CommandsReachThePagesUntilOneAnswersExceptDefault)
{
    Ui_SetMyTabProcedureLookup(FixtureLookup);
    Sheet& sheet = NewSheet();
    Store(sheet, {1001, kSep, 1299, 0});  // Basics first, then Quality
    OpenMyTab(sheet);
    HWND panel = Record(sheet)->panel;
    const struct {
        WORD id;
        LRESULT firstAnswers;
        std::vector<int> reached;
    } cases[] = {{1000, 1, {0}}, {1000, 0, {0, 1}}, {1032, 1, {0, 1}}, {1032, 0, {0, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        g_answer[0] = c.firstAnswers;
        g_calls.clear();
        Ui_DispatchMyTabMessage(panel, WM_COMMAND, MAKEWPARAM(c.id, 0), 0, &sheet.page);
        EXPECT_EQ(PagesCalled(WM_COMMAND), c.reached);
    }
    g_answer[0] = 1;
}

DLGPROC NoPageLookup(LONG) { return nullptr; }

// Activating My Tab runs the enable state of the Stamp/Composition and Other pages on the panel
// itself, whatever the pages did: the copy-protection Setting button follows its check box (off),
// and the spreadsheet job-control box is never offered.
TEST_F(MyTabTest, ActivationRunsTheStampAndOtherPagesEnableStateOnThePanel)
{
    Ui_SetMyTabProcedureLookup(NoPageLookup);  // the pages themselves do nothing
    Sheet& sheet = NewSheet();
    sheet.oem().bCopyProtect = 0;
    Store(sheet, {1164, kSep, 2263, 0}, 0);
    HWND page = OpenMyTab(sheet);
    ASSERT_NE(Record(sheet), nullptr);
    HWND panel = Record(sheet)->panel;
    for (int id : {1166, 2263}) {
        SCOPED_TRACE(id);
        HWND control = GetDlgItem(panel, id);
        ASSERT_NE(control, nullptr);
        EnableWindow(control, TRUE);
        Notify(page, PSN_SETACTIVE);
        EXPECT_FALSE(IsWindowEnabled(control));
    }
    Close();
}

TEST_F(MyTabTest, APageThatRefusesLeavingKeepsMyTabActive)
{
    Ui_SetMyTabProcedureLookup(FixtureLookup);
    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        g_refuseLeaving = refuse;
        Sheet& sheet = NewSheet();
        Store(sheet, {1001, kSep, 1299, 0});
        HWND page = OpenMyTab(sheet);
        ASSERT_EQ(Record(sheet)->tag, kMyTabTag);
        g_calls.clear();
        Notify(page, PSN_KILLACTIVE);
        EXPECT_EQ(PagesCalled(WM_NOTIFY), (refuse ? std::vector<int>{0} : std::vector<int>{0, 1}));
        EXPECT_EQ(Record(sheet)->tag, refuse ? kMyTabTag : 0u);
        Close();
    }
    g_refuseLeaving = false;
}

TEST_F(MyTabTest, APagesOwnProcedureOnACopiedControlStaysInTheChain)
{
    Ui_SetMyTabProcedureLookup(FixtureLookup);
    Sheet& sheet = NewSheet();
    Store(sheet, {1001, kSep, 0});
    OpenMyTab(sheet);
    HWND panel = Record(sheet)->panel;
    HWND combo = GetDlgItem(panel, 1000);
    ASSERT_NE(combo, nullptr);
    const auto own = reinterpret_cast<LONG_PTR>(&Ui_MyTabCtrlProc);
    ASSERT_EQ(GetWindowLongPtrW(combo, GWLP_WNDPROC), own);
    g_subclassSeen = 0;
    Ui_DispatchMyTabMessage(panel, WM_COMMAND, 1, 0, &sheet.page);  // the page subclasses the combo
    EXPECT_EQ(GetWindowLongPtrW(combo, GWLP_WNDPROC), own);
    SendMessageW(combo, WM_USER + 7, 0, 0);
    EXPECT_EQ(g_subclassSeen, 1);
    Ui_DispatchMyTabMessage(panel, WM_COMMAND, 2, 0, &sheet.page);  // and takes it off again
    EXPECT_EQ(GetWindowLongPtrW(combo, GWLP_WNDPROC), own);
    SendMessageW(combo, WM_USER + 7, 0, 0);
    EXPECT_EQ(g_subclassSeen, 1);
    // The same after a message the page sent to the panel in between (handed on, nested).
    Ui_DispatchMyTabMessage(panel, WM_COMMAND, 3, 0, &sheet.page);
    EXPECT_EQ(GetWindowLongPtrW(combo, GWLP_WNDPROC), own);
    SendMessageW(combo, WM_USER + 7, 0, 0);
    EXPECT_EQ(g_subclassSeen, 2);
    Ui_DispatchMyTabMessage(panel, WM_COMMAND, 2, 0, &sheet.page);
}

// A list dropped on the panel is handled once, on the panel, however many procedures (the page's
// Easy Set group, the panel's own, each page handed the message) bring its notices to the common
// combo handling: its tip timer stops when it closes, and a command of another control while it
// is open closes it and puts back the selection it opened with.
TEST_F(MyTabTest, AListDroppedOnThePanelStopsItsTimerAndGetsItsSelectionBack)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1001, kSep, 0});
    HWND page = OpenMyTab(sheet);
    HWND panel = Record(sheet)->panel;
    // The paper size list and the information panel's check box.
    HWND combo = GetDlgItem(panel, 1000), box = GetDlgItem(panel, 814);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(box, nullptr);
    // The list is dropped and closed: no tip timer is left, on the panel or on the page.
    SetFocus(combo);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    platform::PressKey(combo, VK_ESCAPE);
    platform::RunUntilIdle();
    EXPECT_FALSE(KillTimer(panel, 1000)) << "the 100 ms tip timer stopped with the list";
    EXPECT_FALSE(KillTimer(page, 1000));
    // The list is dropped, its highlight moved, and another control of the panel sends its command.
    const LRESULT opened = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    platform::PressKey(combo, VK_DOWN);
    ASSERT_NE(SendMessageW(combo, CB_GETCURSEL, 0, 0), opened);
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(814, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    platform::RunUntilIdle();
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the list closed";
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), opened) << "the selection it opened with is back";
}

TEST_F(MyTabTest, TheTagIsClearedWhileTheEditDialogRuns)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    ASSERT_EQ(Record(sheet)->tag, kMyTabTag);
    DWORD during = 1;
    platform::SetModalScript([&](HWND, int) {
        during = Record(sheet)->tag;
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(Record(sheet)->tag, kMyTabTag);
}

TEST_F(MyTabTest, TwoMyTabPagesKeepTheirOwnHelpPairsAndOffsets)
{
    Sheet& first = NewSheet();
    Sheet& second = NewSheet();
    // The two sheets are of one printer and user: each reads the list stored last before it opens.
    Store(first, {1295, kSep, 0});
    HWND firstPage = OpenMyTab(first);
    const HWND firstFrame = frame_;
    frame_ = nullptr;
    Store(second, {1063, kSep, 0});
    OpenMyTab(second);
    const MyTabRecord* a = Record(first);
    const MyTabRecord* b = Record(second);
    ASSERT_TRUE(a && b && a->helpPairs && b->helpPairs);
    auto helped = [](const MyTabRecord* record, DWORD id) {
        for (const DWORD* pair = record->helpPairs; pair[0]; pair += 2)
            if (pair[0] == id) return true;
        return false;
    };
    EXPECT_TRUE(helped(a, 1295) && !helped(a, 1063));
    EXPECT_TRUE(helped(b, 1063) && !helped(b, 1295));
    EXPECT_NE(a->rightAligned[0], 0);
    EXPECT_EQ(b->rightAligned[0], 0);
    DestroyWindow(firstFrame);  // the first sheet closes; the second keeps its state
    EXPECT_EQ(Record(first), nullptr);
    EXPECT_TRUE(helped(Record(second), 1063));
    (void)firstPage;
}

// ---- The menu ----

TEST_F(MyTabTest, MenuCommandsChangeTheChosenList)
{
    const struct {
        const char* what;
        std::vector<LONG> chosen;
        LONG control;  // a control of the group acted on
        UINT command;
        std::vector<LONG> expected;
    } cases[] = {
        {"to left, from the right column", {1063, kSep, 1064, 1014, 0}, 1011, 902, {1063, 1064, kSep, 1014}},
        {"to left, already there", {1063, 1064, kSep, 0}, 1011, 902, {1063, 1064, kSep}},
        {"to right, from the left column", {1063, 1064, kSep, 1014, 0}, 1020, 903, {1064, kSep, 1014, 1063}},
        {"up, the first", {1063, 1064, kSep, 0}, 1020, 904, {1063, 1064, kSep}},
        {"up, the first of the right column", {1063, kSep, 1064, 0}, 1011, 904, {1063, kSep, 1064}},
        {"up", {1063, 1064, kSep, 0}, 1011, 904, {1064, 1063, kSep}},
        {"down, the last of the left column", {1063, 1064, kSep, 1014, 0}, 1011, 905, {1063, 1064, kSep, 1014}},
        {"down, the last", {1063, kSep, 1064, 0}, 1011, 905, {1063, kSep, 1064}},
        {"down", {1063, kSep, 1064, 1014, 0}, 1011, 905, {1063, kSep, 1014, 1064}},
        {"delete", {1063, kSep, 1064, 1014, 0}, 1011, 906, {1063, kSep, 1014}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet& sheet = NewSheet();
        Store(sheet, c.chosen);
        OpenMyTab(sheet);
        HWND panel = Record(sheet)->panel;
        platform::SetMenuScript([&](HMENU, HWND) { return c.command; });
        EXPECT_EQ(Ui_ShowMyTabMenu(panel, GetDlgItem(panel, c.control)), 1);
        EXPECT_EQ(Chosen(sheet), c.expected);
        std::vector<LONG> stored = c.expected;
        stored.push_back(0);
        const bool changed = c.expected.size() + 1 != c.chosen.size() ||
                             !std::equal(c.expected.begin(), c.expected.end(), c.chosen.begin());
        EXPECT_EQ(StoredList(&sheet.page), changed ? stored : c.chosen);
        EXPECT_EQ((Record(sheet)->flags & kMyTabRebuild) != 0, changed);
        Record(sheet)->flags &= ~kMyTabRebuild;
        Close();
    }
}

TEST_F(MyTabTest, OutsideMyTabTheMenuOffersOnlyTheTwoAddCommands)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1064, kSep, 0});
    OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    platform::SetMenuScript([](HMENU, HWND) { return 0u; });
    for (DWORD tag : {kMyTabTag, DWORD(0)}) {
        SCOPED_TRACE(tag);
        record->tag = tag;
        platform::TakeMenuShowings();
        EXPECT_EQ(Ui_ShowMyTabMenu(record->panel, GetDlgItem(record->panel, 1011)), 1);
        const auto shown = platform::TakeMenuShowings();
        ASSERT_EQ(shown.size(), 1u);
        std::vector<UINT> commands;
        for (UINT id : shown[0].ids)
            if (id >= 902 && id <= 906) commands.push_back(id);
        EXPECT_EQ(commands, (tag ? std::vector<UINT>{902, 903, 904, 905, 906} : std::vector<UINT>{902, 903}));
    }
    // A control outside the catalogue gets no menu.
    EXPECT_EQ(Ui_ShowMyTabMenu(record->panel, GetDlgItem(record->panel, mytab::kMoreInfo)), 0);
}

TEST_F(MyTabTest, APanelMenuCommandRebuildsThePanelAndKeepsTheRecord)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 1064, 0});
    HWND page = OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    HWND panel = record->panel;
    platform::SetMenuScript([](HMENU, HWND) { return 906u; });
    HWND radio = GetDlgItem(panel, 1020);
    RECT box;
    GetWindowRect(radio, &box);
    SendMessageW(panel, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(radio), MAKELPARAM(box.left + 1, box.top + 1));
    EXPECT_EQ(Record(sheet), record);
    EXPECT_EQ(record->panel, panel);
    EXPECT_EQ(record->flags & kMyTabRebuild, 0u);
    EXPECT_EQ(Chosen(sheet), (std::vector<LONG>{kSep, 1064}));
    EXPECT_EQ(GetDlgItem(panel, 1020), nullptr);
    EXPECT_NE(GetDlgItem(panel, 1011), nullptr);
    (void)page;
}

// ---- The edit dialog ----

TEST_F(MyTabTest, TheEditDialogMovesItemsAndSavesAtOk)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, 1001, kSep, 1064, 0});
    HWND page = OpenMyTab(sheet);
    std::vector<std::vector<LONG>> seen;
    auto columns = [](HWND dialog) {
        std::vector<LONG> out;
        for (int list : {824, 826}) {
            const LRESULT n = SendToList(dialog, list, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i)
                out.push_back(static_cast<LONG>(SendToList(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
            if (list == 824) out.push_back(kSep);
        }
        return out;
    };
    platform::SetModalScript([&](HWND dialog, int) {
        seen.push_back(columns(dialog));
        SendToList(dialog, 824, LB_SETCURSEL, 0, 0);  // the first up: nothing
        EXPECT_FALSE(Ui_MoveMyTabListItem(dialog, 824, 824, -1));
        SendToList(dialog, 824, LB_SETCURSEL, 1, 0);  // the last down: nothing
        EXPECT_FALSE(Ui_MoveMyTabListItem(dialog, 824, 824, 1));
        SendMessageW(dialog, WM_COMMAND, 830, 0);  // up
        seen.push_back(columns(dialog));
        // Adding a group already in a column does nothing, but the catalogue's selection moves on.
        auto indexOf = [&](LONG head) {
            const LRESULT count = SendToList(dialog, 822, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i)
                if (SendToList(dialog, 822, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == head) return i;
            return LRESULT(-1);
        };
        const LRESULT orientation = indexOf(1063);
        EXPECT_GE(orientation, 0);
        SendToList(dialog, 822, LB_SETCURSEL, static_cast<WPARAM>(orientation), 0);
        SendMessageW(dialog, WM_COMMAND, 828, 0);
        EXPECT_EQ(SendToList(dialog, 822, LB_GETCURSEL, 0, 0), orientation + 1);
        SendToList(dialog, 822, LB_SETCURSEL, static_cast<WPARAM>(indexOf(1036)), 0);
        SendMessageW(dialog, WM_COMMAND, 828, 0);  // a group not in My Tab goes to the right
        seen.push_back(columns(dialog));
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::vector<LONG>{1063, 1001, kSep, 1064}));
    EXPECT_EQ(seen[1], (std::vector<LONG>{1001, 1063, kSep, 1064}));
    EXPECT_EQ(seen[2], (std::vector<LONG>{1001, 1063, kSep, 1064, 1036}));
    EXPECT_EQ(Chosen(sheet), seen[2]);
    std::vector<LONG> stored = seen[2];
    stored.push_back(0);
    EXPECT_EQ(StoredList(&sheet.page), stored);
    EXPECT_NE(GetDlgItem(Record(sheet)->panel, static_cast<int>(seen[2][4])), nullptr);  // the panel was rebuilt
}

// Every named group of every page of the catalogue stands under its page's tab and can be added
// to My Tab: a page whose key has no name of its own is labelled by its caption, not by its first
// group (so Pages per Sheet, Staple and Watermark are offered as well).
TEST_F(MyTabTest, EveryGroupOfEveryPageCanBeAdded)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    const MyTabRecord* record = Record(sheet);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->catalogue, nullptr);
    // The catalogue: page key, then each group's ids ended by -1, -2 after the page's last group.
    std::vector<LONG> named;
    int pages = 0;
    for (const LONG* at = record->catalogue; *at != 0; ++pages) {
        ++at;  // the page key
        while (*at != -2 && *at != 0) {
            WCHAR name[kDisplayTextChars];
            if (Ui_GetMyTabGroupName(*at, name)) named.push_back(*at);
            while (*at != -1 && *at != 0) ++at;
            if (*at == -1) ++at;
        }
        if (*at == -2) ++at;
    }
    ASSERT_GT(named.size(), 0u);
    std::vector<LONG> offered;
    std::vector<std::u16string> labels;
    int added = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        HWND tabs = GetDlgItem(dialog, 843);
        const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
        for (LRESULT t = 0; t < count; ++t) {
            WCHAR label[kDisplayTextChars] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = label;
            item.cchTextMax = kDisplayTextChars;
            SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(t), reinterpret_cast<LPARAM>(&item));
            labels.push_back(std::u16string(label));
            SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(t), 0);
            NMHDR change{tabs, 843, TCN_SELCHANGE};
            SendMessageW(dialog, WM_NOTIFY, 843, reinterpret_cast<LPARAM>(&change));
            const LRESULT items = SendToList(dialog, 822, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < items; ++i) {
                offered.push_back(
                    static_cast<LONG>(SendToList(dialog, 822, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
                SendToList(dialog, 822, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageW(dialog, WM_COMMAND, 828, 0);
            }
        }
        added =
            static_cast<int>(SendToList(dialog, 824, LB_GETCOUNT, 0, 0) + SendToList(dialog, 826, LB_GETCOUNT, 0, 0));
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    EXPECT_EQ(static_cast<int>(labels.size()), pages);
    for (const char16_t* caption : {u"Layout", u"Finishing", u"Watermarks/Forms"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), caption), labels.end());
    EXPECT_EQ(offered, named);
    EXPECT_EQ(added, static_cast<int>(named.size()));  // the one group already in My Tab stays once
}

namespace {

// Whether a pixel of the 16 x 16 square at 5 pixels from the button's left edge, vertically
// centred, differs from the button face: the icon was drawn there.
bool IconDrawnOn(HWND button)
{
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    bool drawn = false;
    const int top = (client.bottom - 16) / 2;
    for (int y = top; y < top + 16 && !drawn; ++y)
        for (int x = 5; x < 21 && !drawn; ++x) drawn = GetPixel(dc, x, y) != face;
    ReleaseDC(button, dc);
    return drawn;
}

}  // namespace

// On a current system the icon buttons are push buttons that draw their icon through custom
// draw: My Tab's Edit button and the edit dialog's move buttons. The dialog's My Tab tab shows
// the Edit icon from an image list that goes with the dialog.
TEST_F(MyTabTest, IconButtonsAreCustomDrawnAndTheColumnTabHasItsIcon)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    HWND edit = GetDlgItem(page, mytab::kEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & 0xF, BS_PUSHBUTTON);
    EXPECT_TRUE(IconDrawnOn(edit)) << "Edit";
    HIMAGELIST images = nullptr;
    platform::SetModalScript([&](HWND dialog, int) {
        for (int id : {827, 828, 830, 831, 838}) {
            HWND button = GetDlgItem(dialog, id);
            EXPECT_NE(button, nullptr) << id;
            if (!button) continue;
            EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & 0xF, BS_PUSHBUTTON) << id;
            EXPECT_TRUE(IconDrawnOn(button)) << id;
        }
        images = reinterpret_cast<HIMAGELIST>(SendDlgItemMessageW(dialog, 844, TCM_GETIMAGELIST, 0, 0));
        EXPECT_EQ(ImageList_GetImageCount(images), 1);
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        SendDlgItemMessageW(dialog, 844, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.iImage, 0);
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    ASSERT_NE(images, nullptr);
    int cx = 0, cy = 0;
    EXPECT_FALSE(ImageList_GetIconSize(images, &cx, &cy)) << "the list is destroyed with the dialog";
}

// Before Windows XP the icon buttons stay owner-drawn and the dialog draws them at WM_DRAWITEM.
TEST_F(MyTabTest, BeforeXpTheIconButtonsAreOwnerDrawn)
{
    platform::SystemVersion windows2000;
    windows2000.major = 5;
    windows2000.minor = 0;
    windows2000.platformId = 2;
    platform::SetSystemVersion(windows2000);
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    HWND edit = GetDlgItem(page, mytab::kEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetWindowLongW(edit, GWL_STYLE) & 0xF, BS_OWNERDRAW);
    EXPECT_TRUE(IconDrawnOn(edit)) << "Edit";
    int buttons = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        for (int id : {827, 828, 830, 831, 838}) {
            HWND button = GetDlgItem(dialog, id);
            EXPECT_NE(button, nullptr) << id;
            if (!button) continue;
            ++buttons;
            EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & 0xF, BS_OWNERDRAW) << id;
            EXPECT_TRUE(IconDrawnOn(button)) << id;
        }
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    EXPECT_EQ(buttons, 5);
    platform::SetSystemVersion(platform::SystemVersion{});
}

// The catalogue list stands in static 851 over its tab, the two columns with their labels and
// icons in static 852, each where the template puts it in the dialog; the dialog still draws the
// catalogue's items, and 852 paints the two labels on the tab's background.
TEST_F(MyTabTest, TheListsStandInTheStaticsOverTheirTabs)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    const struct {
        int id, frame;
        RECT units;  // left, top, width, height in the template
    } placed[] = {
        {822, 851, {10, 35, 305, 67}},  {824, 852, {13, 159, 110, 84}}, {826, 852, {129, 159, 110, 84}},
        {823, 852, {23, 149, 100, 8}},  {825, 852, {139, 149, 100, 8}}, {845, 852, {13, 150, 18, 18}},
        {846, 852, {129, 150, 18, 18}},
    };
    int checked = 0;
    bool itemsDrawn = false;
    HBRUSH labelBrush = nullptr, iconBrush = nullptr;
    platform::SetModalScript([&](HWND dialog, int) {
        for (const auto& p : placed) {
            HWND frame = GetDlgItem(dialog, p.frame);
            HWND control = GetDlgItem(frame, p.id);
            EXPECT_NE(control, nullptr) << p.id;
            EXPECT_EQ(GetDlgItem(dialog, p.id), nullptr) << p.id;
            if (!control) continue;
            ++checked;
            RECT expected{p.units.left, p.units.top, p.units.left + p.units.right, p.units.top + p.units.bottom};
            MapDialogRect(dialog, &expected);
            POINT origin{expected.left, expected.top};
            ClientToScreen(dialog, &origin);
            RECT box{};
            GetWindowRect(control, &box);
            EXPECT_EQ(box.left, origin.x) << p.id;
            EXPECT_EQ(box.top, origin.y) << p.id;
        }
        HWND catalogue = EditList(dialog, 822);
        if (catalogue && SendMessageW(catalogue, LB_GETCOUNT, 0, 0) > 0) {
            SendMessageW(catalogue, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            RedrawWindow(catalogue, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            HDC dc = GetDC(catalogue);
            const COLORREF window = GetSysColor(COLOR_WINDOW);
            for (int y = 0; y < 13 && !itemsDrawn; ++y)
                for (int x = 0; x < 200 && !itemsDrawn; ++x) itemsDrawn = GetPixel(dc, x, y) != window;
            ReleaseDC(catalogue, dc);
        }
        HWND columns = GetDlgItem(dialog, 852);
        HDC dc = GetDC(columns);
        labelBrush = reinterpret_cast<HBRUSH>(SendMessageW(columns, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(GetDlgItem(columns, 823))));
        iconBrush = reinterpret_cast<HBRUSH>(SendMessageW(columns, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(GetDlgItem(columns, 845))));
        ReleaseDC(columns, dc);
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    EXPECT_EQ(checked, 7);
    EXPECT_TRUE(itemsDrawn) << "the catalogue's items are drawn by the dialog";
    EXPECT_EQ(labelBrush, static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
    EXPECT_NE(iconBrush, static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
}

TEST_F(MyTabTest, DefaultThenCancelLeavesTheStoredList)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, kSep, 0});
    HWND page = OpenMyTab(sheet);
    LRESULT leftAfterDefault = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        SendMessageW(dialog, WM_COMMAND, 1032, 0);
        leftAfterDefault = SendToList(dialog, 824, LB_GETCOUNT, 0, 0);
        return false;
    });
    Command(page, mytab::kEdit, BN_CLICKED);
    EXPECT_EQ(leftAfterDefault, 4);
    EXPECT_EQ(StoredList(&sheet.page), (std::vector<LONG>{1063, kSep, 0}));
    EXPECT_EQ(Chosen(sheet), (std::vector<LONG>{1063, kSep}));
}

TEST_F(MyTabTest, GroupNamesLoseTheirAccessKeysAndTheZoomNameTakesTheRange)
{
    DlgDispStringRow* table = Ui_DlgTextTable("Property_1");
    ASSERT_NE(table, nullptr);
    DlgDispStringRow* zoom = nullptr;
    for (DlgDispStringRow* row = table; row->ids[0]; ++row)
        if (row->ids[0] == 1178) zoom = row;
    ASSERT_NE(zoom, nullptr);
    auto number = [](LONG value) {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    };
    const std::u16string range = u"[" + number(g_modelRecord->ZoomMin) + u"-";
    const struct {
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        {u"&Zoom [%d-%d%%]", u"Zoom " + range + number(g_modelRecord->ZoomMax) + u"%]"},
        {u"Zoom %s", u"Zoom %s"},  // a text conversion is printed as it stands
    };
    WCHAR kept[48];
    std::memcpy(kept, zoom->text, sizeof kept);
    for (const auto& c : cases) {
        std::memset(zoom->text, 0, sizeof zoom->text);
        std::memcpy(zoom->text, c.text, std::char_traits<char16_t>::length(c.text) * 2);
        WCHAR name[48];
        ASSERT_TRUE(Ui_GetMyTabGroupName(1178, name));
        EXPECT_EQ(std::u16string(name), c.expected);
    }
    std::memcpy(zoom->text, kept, sizeof kept);
    WCHAR name[48];
    EXPECT_FALSE(Ui_GetMyTabGroupName(1898, name));  // no text row: not listed
}

// ---- Scrolling ----

TEST_F(MyTabTest, TheScrollBarAppearsForContentTallerThanThePanel)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {kSep, 0});
    HWND page = OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    for (LONG height : {195, 196}) {
        SCOPED_TRACE(height);
        record->contentHeight = height;
        Ui_SetMyTabScrollRange(record->panel, record);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(page, mytab::kScrollBar)) != 0, height == 196);
    }
    EXPECT_EQ(record->scrollPage, Units(record->panel, {0, 0, 0, 195}).bottom);
    EXPECT_EQ(record->scrollRange, Units(record->panel, {0, 0, 0, 198}).bottom);
}

TEST_F(MyTabTest, TrackingScrollsThePanelAndTabbingBringsAGroupIntoView)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, 1001, 1036, 1178, 1008, 1064, kSep, 0});
    HWND page = OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    HWND bar = GetDlgItem(page, mytab::kScrollBar);
    ASSERT_TRUE(IsWindowVisible(bar));
    HWND copies = GetDlgItem(record->panel, 1011);
    const RECT before = InPanel(record->panel, copies);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 10), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(record->scrollPosition, 0);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(record->scrollPosition, 10);
    EXPECT_EQ(InPanel(record->panel, copies).top, before.top - 10);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
    ASSERT_EQ(record->scrollPosition, 0);

    // Clicking into the copies group, partly below the panel, does not scroll; tabbing into it does.
    platform::ClickWindow(copies, 2, 2);
    EXPECT_EQ(GetFocus(), copies);
    EXPECT_EQ(record->scrollPosition, 0);
    SetFocus(GetDlgItem(record->panel, 1020));
    SetFocus(copies);
    RECT panel;
    GetClientRect(record->panel, &panel);
    MapWindowPoints(record->panel, nullptr, reinterpret_cast<POINT*>(&panel), 2);
    LONG lowest = 0;
    for (int id : {1064, 1011, 1012, 1126, 2260}) {
        RECT box;
        GetWindowRect(GetDlgItem(record->panel, id), &box);
        lowest = std::max(lowest, box.bottom);
    }
    EXPECT_GT(record->scrollPosition, 0);
    EXPECT_EQ(lowest, panel.bottom - 4);
}

// The scroll bar keeps the range, page and position My Tab gives it, and its thumb follows the
// panel however it was scrolled: a click on the bar, tracking, the ends.
TEST_F(MyTabTest, TheScrollBarsThumbFollowsThePanel)
{
    Sheet& sheet = NewSheet();
    Store(sheet, {1063, 1001, 1036, 1178, 1008, 1064, kSep, 0});
    HWND page = OpenMyTab(sheet);
    MyTabRecord* record = Record(sheet);
    HWND bar = GetDlgItem(page, mytab::kScrollBar);
    ASSERT_TRUE(IsWindowVisible(bar));
    const auto barInfo = [bar] {
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &info));
        return info;
    };
    SCROLLINFO info = barInfo();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, record->scrollRange);
    EXPECT_EQ(info.nPage, static_cast<UINT>(record->scrollPage));
    EXPECT_EQ(info.nPos, 0);

    RECT box;
    GetClientRect(bar, &box);
    platform::ClickWindow(bar, box.right / 2, box.bottom - 2);  // below the middle: a line down
    EXPECT_GT(record->scrollPosition, 0);
    EXPECT_EQ(barInfo().nPos, record->scrollPosition);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 25), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(barInfo().nPos, 25);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(record->scrollPosition, record->scrollRange - record->scrollPage);
    EXPECT_EQ(barInfo().nPos, record->scrollPosition);
    SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(barInfo().nPos, 0);
}

// Leaving My Tab reads back only the controls it shows: a setting whose control is not copied
// keeps its value, and a missing validated field does not keep the user on My Tab.
TEST_F(MyTabTest, LeavingReadsBackOnlyTheCopiedControls)
{
    Sheet& sheet = NewSheet();
    sheet.oem().nOrientation = 2;
    sheet.oem().nFullBleed = 1;
    sheet.oem().bCollate = 1;
    Store(sheet, {kSep, 1064, 0});
    HWND page = OpenMyTab(sheet);
    ASSERT_NE(Record(sheet), nullptr);
    Notify(page, PSN_KILLACTIVE);
    EXPECT_TRUE(platform::TakeMessageBoxes().empty());
    EXPECT_NE(GetWindowLongPtrW(page, DWLP_MSGRESULT), 1);
    EXPECT_EQ(Record(sheet)->tag, 0u);
    EXPECT_EQ(sheet.oem().nOrientation, 2);
    EXPECT_EQ(sheet.oem().nFullBleed, 1);
    EXPECT_EQ(sheet.oem().bCollate, 1);
}

// ---- The template walk ----

TEST_F(MyTabTest, TheTemplateWalkStaysInsideTheTemplate)
{
    ui_test::TemplateBuilder page(false, WS_CHILD | DS_SETFONT, 0, 0, 200, 100, u"Page");
    page.Add({WS_CHILD | BS_AUTOCHECKBOX, 10, 10, 80, 10, 1014, 0x80, u"", u"Collate"})
        .Add({WS_CHILD, 10, 30, 20, 14, 1111, 0, u"msctls_hotkey32", u""})
        .Add({WS_CHILD, 10, 50, 20, 14, 1203, 0, u"SysListView32", u""})
        .Add({WS_CHILD | BS_AUTOCHECKBOX, 10, 70, 80, 10, 1018, 0x80, u"", u"Offset"});
    std::vector<BYTE> bytes = page.Bytes();
    const LONG chosen[] = {1063, kSep, 1014, 0};
    const struct {
        const char* what;
        size_t cut;                                 // bytes taken off the end
        std::vector<std::pair<LONG, WORD>> linked;  // id and class code of each linked entry
    } cases[] = {
        {"whole", 0, {{1014, 0x80}, {1111, 148}, {1203, 0}, {1018, 0x80}}},
        {"the last item cut", 6, {{1014, 0x80}, {1111, 148}, {1203, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> copy(bytes.begin(), bytes.end() - static_cast<long>(c.cut));
        MyTabRecord record{};
        record.chosen = const_cast<LONG*>(chosen);
        record.chosenCapacity = 4;
        MyTabTemplateTable templates{};
        templates.count = 1;
        templates.pages[0] = {copy.data(), static_cast<DWORD>(copy.size())};
        std::vector<BYTE> block(sizeof(MyTabCloneTable) + 4 * sizeof(MyTabClone));
        auto* clones = reinterpret_cast<MyTabCloneTable*>(block.data());
        clones->count = clones->capacity = 4;
        const LONG ids[] = {1014, 1111, 1203, 1018};
        for (int i = 0; i < 4; ++i) clones->entries[i].id = ids[i];
        Ui_PrepareMyTabTemplates(&record, &templates, clones);
        std::vector<std::pair<LONG, WORD>> linked;
        for (int i = 0; i < 4; ++i)
            if (clones->entries[i].linked) linked.emplace_back(clones->entries[i].id, clones->entries[i].classCode);
        EXPECT_EQ(linked, c.linked);
        EXPECT_EQ(clones->entries[0].placement, kPlacementHead | kPlacementRight);
    }
}

// A rule that locks a control My Tab copies: transparencies lock Staple. My Tab shows the copy's
// stop icon, shown and enabled, where the panel placed it (left of the Staple check box, on its
// line), and where the panel has scrolled it; the icon's record says it is shown.
TEST_F(MyTabTest, ALockedCopiedControlShowsItsStopIconWhereThePanelPlacedIt)
{
    const OptionValueItem* ohp = Mdl_FindItemByKey(g_modelRecord->MediaTypeTable, "OHP");
    ASSERT_NE(ohp, nullptr);
    Sheet& sheet = NewSheet();
    OEMDEV& oem = sheet.oem();
    oem.nMediaType = static_cast<SHORT>(ohp->id);
    oem.PTInfoAuto.nPaperType2 = static_cast<SHORT>(ohp->id);
    Store(sheet, {1026, kSep, 0}, 0);  // the Staple group alone, no information panel
    HWND page = OpenMyTab(sheet);
    ASSERT_NE(page, nullptr);
    MyTabRecord* record = Record(sheet);
    ASSERT_NE(record, nullptr);
    HWND icon = GetDlgItem(record->panel, 2197);
    HWND staple = GetDlgItem(record->panel, 1026);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(staple, nullptr);
    DoConstraints(0, record->panel, nullptr, 0, -1);
    EXPECT_EQ(Cst_IsStopIconHidden(2197), 0);
    EXPECT_TRUE(IsWindowEnabled(icon));
    const RECT box = InPanel(record->panel, staple);
    const RECT shown = InPanel(record->panel, icon);
    EXPECT_GT(shown.right - shown.left, 0) << Text(shown);
    EXPECT_GT(shown.bottom - shown.top, 0) << Text(shown);
    EXPECT_LE(shown.right, box.left) << Text(shown) << " " << Text(box);
    EXPECT_LT(shown.top, box.bottom) << Text(shown) << " " << Text(box);
    EXPECT_GT(shown.bottom, box.top) << Text(shown) << " " << Text(box);

    // Scrolled by 10 pixels (as if the panel's content were taller): the icon stays beside the
    // check box.
    record->scrollRange = 1000;
    record->scrollPage = 100;
    Ui_ScrollMyTabPanel(page, nullptr, record, 10);
    DoConstraints(0, record->panel, nullptr, 0, -1);
    const RECT scrolled = InPanel(record->panel, icon);
    EXPECT_EQ(Text(scrolled), Text(RECT{shown.left, shown.top - 10, shown.right, shown.bottom - 10}));
    Close();
}

}  // namespace
