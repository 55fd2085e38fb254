// How a page talks to its sheet: the settings-changed notice and the message result on a page and
// inside My Tab, the registration of a page's controls (per sheet), the right-click that makes My
// Tab first, and which controls a model has.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_record.h"
#include "proc_fixture.h"
#include "sheet_context.h"
#include "template_builder.h"
#include "ui/ui_common.h"
#include "ui/ui_page_slots.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"

namespace {

using proc_test::ProcTest;
using proc_test::TestSheet;
using ui_test::TemplateBuilder;
namespace sc = sheet_context;

INT_PTR CALLBACK KeepContext(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) SetWindowLongPtrW(page, DWLP_USER, lParam);
    return message == WM_INITDIALOG;
}

// A page of the Layout kind inside a frame (the sheet) inside a root window.
struct PageWindows {
    std::vector<BYTE> bytes;
    HWND root = nullptr, sheet = nullptr, page = nullptr;

    explicit PageWindows(const PageContext* context)
    {
        TemplateBuilder layout(false, WS_CHILD | WS_VISIBLE | DS_SETFONT, 0, 0, 300, 200, u"Layout");
        layout.Add({WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, 10, 10, 80, 12, 1112, 0x80, u"", u"Booklet"})
            .Add({WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 40, 60, 14, 1124, 0x80, u"", u"Style..."})
            .Add({WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 40, 60, 14, 1052, 0x80, u"", u"Margin..."});
        bytes = layout.Bytes();
        root = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
        sheet = CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 5, 5, 580, 380, root, nullptr, nullptr, nullptr);
        page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), sheet, KeepContext,
                                          reinterpret_cast<LPARAM>(context));
    }
    ~PageWindows() { DestroyWindow(root); }
};

TEST_F(ProcTest, ChangeNoticeGoesToTheSheetOrInsideMyTabToTheRoot)
{
    TestSheet sheet;
    PageWindows windows(&sheet.page);
    ASSERT_NE(windows.page, nullptr);
    std::vector<platform::MessageEvent> notices;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_CHANGED) notices.push_back(e);
    });
    Ui_NotifyPageChanged(windows.page, &sheet.page);
    MyTabRecord record{};
    record.tag = kMyTabTag;
    Ui_SetWorkAreaField(&sheet.page, sc::kWorkAreaMyTabRecord, &record);
    Ui_NotifyPageChanged(windows.page, &sheet.page);
    platform::SetMessageObserver({});
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].window, windows.sheet);
    EXPECT_EQ(notices[0].wParam, reinterpret_cast<WPARAM>(windows.page));
    EXPECT_EQ(notices[0].lParam, 0);
    EXPECT_EQ(notices[1].window, windows.root);
    EXPECT_EQ(notices[1].wParam, 0u);
    EXPECT_EQ(notices[1].lParam, reinterpret_cast<LPARAM>(&sheet.page));

    // The message result: on the page, or inside My Tab on its parent (the My Tab page).
    SetWindowLongPtrW(windows.page, DWLP_MSGRESULT, 0);
    record.tag = 0;
    Ui_SetPageMsgResult(windows.page, &sheet.page);
    EXPECT_EQ(GetWindowLongPtrW(windows.page, DWLP_MSGRESULT), 1);
    EXPECT_EQ(Ui_GetMyTabRecord(windows.page, nullptr), &record);
    EXPECT_EQ(Ui_GetMyTabRecord(windows.sheet, nullptr), nullptr);  // no context in that window
}

// A page becoming active runs the dependent-setting fixes it asks for and announces each change to
// its sheet; while My Tab refreshes its pages nothing runs. The two spool rules change nothing.
TEST_F(ProcTest, ActivatedPageFixesItsDependentSettingsUnlessMyTabRefreshes)
{
    TestSheet sheet;
    PageWindows windows(&sheet.page);
    ASSERT_NE(windows.page, nullptr);
    OEMDEV& oem = sheet.block->oem;
    std::vector<platform::MessageEvent> notices;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_CHANGED) notices.push_back(e);
    });
    // Two pages a sheet on a landscape sheet with a portrait page order: the layout fix takes 3.
    auto landscapeTwoUp = [&] {
        oem.nOrientation = 2;
        oem.bNup = 1;
        oem.nNup = 1;
        oem.nPageLayout = 1;
    };
    MyTabRecord record{};
    record.flags = kMyTabRefreshing;
    Ui_SetWorkAreaField(&sheet.page, sc::kWorkAreaMyTabRecord, &record);
    const struct {
        DWORD flags;
        UINT adjust;
        BYTE layout;
        size_t notices;
    } cases[] = {
        {kMyTabRefreshing, 0xFF, 1, 0},
        {0, kAdjustNupForSpool | kAdjustDuplexForSpool, 1, 0},
        {0, kAdjustPageLayout, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adjust);
        landscapeTwoUp();
        record.flags = c.flags;
        notices.clear();
        EXPECT_TRUE(Ui_RefreshPageOnActivate(windows.page, &sheet.page, 101, FALSE, TRUE, c.adjust));
        EXPECT_EQ(+oem.nPageLayout, +c.layout);
        ASSERT_EQ(notices.size(), c.notices);
        for (const auto& notice : notices) {
            EXPECT_EQ(notice.window, windows.sheet);
            EXPECT_EQ(notice.wParam, reinterpret_cast<WPARAM>(windows.page));
        }
    }
    platform::SetMessageObserver({});
}

TEST_F(ProcTest, RegisteredControlsAreKeptPerSheet)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    g_modelRecord->BindingShift = 0;  // 1052 is not offered on this model
    TestSheet first, second;
    for (TestSheet* s : {&first, &second}) Ui_SetWorkAreaField<LONG>(&s->page, sc::kWorkAreaHasMyTab, 1);
    PageWindows a(&first.page), b(&second.page);
    Ui_MyTabRegisterPage(a.page, &first.page, 101);
    Ui_MyTabRegisterPage(b.page, &second.page, 101);
    const int slot = Ui_FindMyTabSlot(101);
    ASSERT_EQ(slot, 1);
    const MyTabCtrlRect* listA = Ui_MyTabSlotControls(&first.page, slot);
    const MyTabCtrlRect* listB = Ui_MyTabSlotControls(&second.page, slot);
    ASSERT_NE(listA, nullptr);
    ASSERT_NE(listB, nullptr);
    EXPECT_NE(listA, listB);

    // Every supported member of every group, in catalogue order, with its place on the page.
    std::vector<LONG> ids;
    for (const MyTabCtrlRect* at = listA; at->id != 0; ++at) ids.push_back(at->id);
    EXPECT_EQ(ids.front(), 1779);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1052), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 1112), 1);
    for (const MyTabCtrlRect* at = listA; at->id != 0; ++at) {
        if (at->id != 1124) continue;
        RECT box{};
        GetWindowRect(GetDlgItem(a.page, 1124), &box);
        MapWindowPoints(nullptr, a.page, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(std::memcmp(&box, &at->box, sizeof box), 0);
    }

    // One sheet's page going frees its own list only.
    Ui_MyTabUnregisterPage(a.page, &first.page, 101);
    EXPECT_EQ(Ui_MyTabSlotControls(&first.page, slot), nullptr);
    ASSERT_EQ(Ui_MyTabSlotControls(&second.page, slot), listB);
    EXPECT_EQ(listB[0].id, 1779);

    // The Basics page (100) and a page run from inside My Tab register nothing.
    Ui_MyTabRegisterPage(a.page, &first.page, 100);
    MyTabRecord record{};
    record.tag = kMyTabTag;
    Ui_SetWorkAreaField(&first.page, sc::kWorkAreaMyTabRecord, &record);
    Ui_MyTabRegisterPage(a.page, &first.page, 101);
    for (int i = 0; i < kMyTabSlots; ++i) EXPECT_EQ(Ui_MyTabSlotControls(&first.page, i), nullptr) << i;
    Ui_MyTabUnregisterPage(b.page, &second.page, 101);
    EXPECT_EQ(Ui_MyTabSlotControls(&second.page, slot), nullptr);
}

// A page registered on its own frees its list when it goes while My Tab is the current page (the
// sheet closed on My Tab); My Tab's panel going leaves the page's list alone.
TEST_F(ProcTest, APageGoingWhileMyTabIsCurrentFreesItsOwnRegisteredControls)
{
    Install({});
    TestSheet sheet;
    Ui_SetWorkAreaField<LONG>(&sheet.page, sc::kWorkAreaHasMyTab, 1);
    PageWindows page(&sheet.page), panel(&sheet.page);
    Ui_MyTabRegisterPage(page.page, &sheet.page, 101);
    const int slot = Ui_FindMyTabSlot(101);
    const MyTabCtrlRect* list = Ui_MyTabSlotControls(&sheet.page, slot);
    ASSERT_NE(list, nullptr);
    MyTabRecord record{};
    record.tag = kMyTabTag;
    record.panel = panel.page;
    Ui_SetWorkAreaField(&sheet.page, sc::kWorkAreaMyTabRecord, &record);
    Ui_MyTabUnregisterPage(panel.page, &sheet.page, 101);
    EXPECT_EQ(Ui_MyTabSlotControls(&sheet.page, slot), list);
    Ui_MyTabUnregisterPage(page.page, &sheet.page, 101);
    EXPECT_EQ(Ui_MyTabSlotControls(&sheet.page, slot), nullptr);
}

// The sheet's first page stands for My Tab: it makes the record when it is created.
INT_PTR CALLBACK MyTabStandIn(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;
    SetWindowLongPtrW(page, DWLP_USER, lParam);
    auto* context = reinterpret_cast<const PageContext*>(lParam);
    auto* record = static_cast<MyTabRecord*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(MyTabRecord)));
    Ui_SetWorkAreaField(context, sc::kWorkAreaMyTabRecord, record);
    return TRUE;
}

TEST_F(ProcTest, ARightClickBeforeMyTabWasShownMakesItAndComesBack)
{
    Install({});
    ASSERT_NE(Ui_DialogLibrary(), nullptr);
    TestSheet sheet;
    Ui_SetWorkAreaField<LONG>(&sheet.page, sc::kWorkAreaHasMyTab, 1);
    PROPSHEETPAGEW pages[2]{};
    const int templates[] = {800, 201};
    DLGPROC procedures[] = {MyTabStandIn, KeepContext};
    for (int i = 0; i < 2; ++i) {
        pages[i].dwSize = sizeof(PROPSHEETPAGEW);
        pages[i].hInstance = Ui_DialogLibrary();
        pages[i].pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(templates[i]));
        pages[i].pfnDlgProc = procedures[i];
        pages[i].lParam = sheet.page.lParam;
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.nStartPage = 1;
    header.nPages = 2;
    header.ppsp = pages;
    std::vector<LPARAM> selected;
    platform::SetMessageObserver([&](const platform::MessageEvent& e) {
        if (e.message == PSM_SETCURSELID || e.message == PSM_SETCURSEL)
            selected.push_back(e.message == PSM_SETCURSELID ? e.lParam : -1);
    });
    BOOL result = TRUE;
    HWND pageAfter = nullptr, layout = nullptr;
    const PageContext* layoutContext = nullptr;
    platform::SetModalScript([&](HWND frame, int) {
        layout = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
        layoutContext = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(layout, DWLP_USER));
        EXPECT_EQ(Ui_GetMyTabRecord(layout, nullptr), nullptr);
        result = Ui_MyTabPageContextMenu(layout, 101, layout, 0);
        pageAfter = reinterpret_cast<HWND>(SendMessageW(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
        return false;
    });
    PropertySheetW(&header);
    platform::SetModalScript({});
    platform::SetMessageObserver({});
    EXPECT_FALSE(result);  // no menu command ran
    EXPECT_EQ(pageAfter, layout);
    ASSERT_GE(selected.size(), 2u);
    EXPECT_EQ(selected[0], 800);
    EXPECT_EQ(selected[1], -1);
    ASSERT_NE(layoutContext, nullptr);  // the page copies of the sheet are gone now: read our own context
    MyTabRecord* record = Ui_WorkAreaField<MyTabRecord*>(&sheet.page, sc::kWorkAreaMyTabRecord);
    EXPECT_NE(record, nullptr);
    if (record) GlobalFree(record);
}

TEST_F(ProcTest, SupportedControlsFollowTheModelsSwitches)
{
    Install({});
    ASSERT_NE(g_modelRecord, nullptr);
    ModelRecord& m = *g_modelRecord;
    TestSheet sheet;
    struct Model {
        const char* name;
        LONG overlay, overlayType, staple, mediaDetail, traySetting;
    } models[] = {{"overlay with device forms", 1, 2, 1, 0, 1}, {"no overlay", 0, 1, 0, 1, 0}};
    const struct {
        int id;
        BOOL supported[2];
    } controls[] = {
        {2533, {FALSE, TRUE}},  {3103, {TRUE, FALSE}}, {1205, {FALSE, FALSE}}, {1326, {TRUE, FALSE}},
        {1026, {TRUE, FALSE}},  {1003, {TRUE, FALSE}}, {1898, {FALSE, TRUE}},  {2591, {FALSE, FALSE}},
        {2592, {FALSE, FALSE}}, {1000, {TRUE, TRUE}},  {1290, {TRUE, TRUE}},   {1108, {FALSE, TRUE}},
    };
    sheet.block->oem.nDefaultSource = 7;  // the automatic tray: 1108 only without the tray setting
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(models[i].name);
        m.Overlay = models[i].overlay;
        m.Overlay_DlgType = models[i].overlayType;
        m.Staple = models[i].staple;
        m.MediaTypeDetail = models[i].mediaDetail;
        m.PaperSourceTraySetting = models[i].traySetting;
        for (const auto& c : controls) EXPECT_EQ(Ui_IsControlSupported(&sheet.page, c.id), c.supported[i]) << c.id;
    }
}

}  // namespace
