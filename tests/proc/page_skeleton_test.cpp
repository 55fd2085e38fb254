// The skeleton of the document pages: the order in which the shared handlers and the device
// library's hook see a message, the change cycle (refused, accepted, unchanged) with the old value
// shown by the preview during the check, the leave check and the state each page window keeps.
#include <string>
#include <vector>

#include "cst_fixture.h"
#include "pagekit/page_skeleton.h"
#include "preview/preview_overrides.h"
#include "win/prsht.h"

namespace {

using cst_test::CstTest;
using cst_test::Sheet;
using proc_test::DeviceLibrary;
using proc_test::DriverFolder;

using cst_test::kCollateRules;
using cst_test::kCollateUnavailable;

// Runs a real dialog page inside a plain frame window and checks how the page skeleton handles its
// messages. Open stores the descriptor's address in the frame; the page procedure fetches it from
// there for each message and hands both to Page_Route, which calls back into the functions that
// TestPage put into the descriptor. Observers and a message box script record what happens on the
// way, and file-level variables carry counts and results between the callbacks and the tests.
// Descriptor and sheet must outlive the page window, since both are reached through stored
// pointers.
constexpr WORD kCollate = 1014, kCopies = 1011;

// Counts the runs of the descriptor's enable callback. Opening a page may already raise it, so a
// test sets it to 0 just before the action it measures.
int g_enableRuns = 0;
// What the copies read-back returns. It lives at file level because a function in the constant
// table below cannot capture a test's locals; the test that sets it to FALSE puts TRUE back.
BOOL g_copiesReadOk = TRUE;

// Used twice: as the reading step of a change after a click, and as the first read-back when the
// page is left.
BOOL ReadCollate(HWND page, PageContext* context)
{
    Mdl_GetOEMDev(context)->bCollate = IsDlgButtonChecked(page, kCollate) == BST_CHECKED;
    return TRUE;
}

// The key is laid out like the wParam of WM_COMMAND, with the notification in the high word and
// the control id in the low word. Other keys return FALSE as not handled.
LRESULT Command(HWND page, PageContext* context, DWORD key, LPARAM)
{
    if (key != (static_cast<DWORD>(BN_CLICKED) << 16 | kCollate)) return FALSE;
    // The handler is not given the descriptor, so it takes it from the frame, where Open stored
    // it. The lambda goes the other way from ReadCollate: it sets the box from the stored value,
    // which is how a refused click disappears from the screen.
    Page_ChangeSetting(*reinterpret_cast<const DocPageDescriptor*>(GetWindowLongPtrW(GetParent(page), GWLP_USERDATA)),
                       page, context,
                       {kCollate,
                        {PAGE_OEM_FIELD(bCollate)},
                        {PAGE_OEM_FIELD(nOrientation)},
                        ReadCollate,
                        [](HWND p, PageContext* c) { CheckDlgButton(p, kCollate, Mdl_GetOEMDev(c)->bCollate); },
                        {},
                        1203});
    // The click counts as handled even when the change itself was refused.
    return TRUE;
}

// The order matters to the leave test: collate is stored before copies can fail. The id beside a
// function names the control that gets the focus on failure, and the null entry ends the table.
const PageReadBack kReadBacks[] = {
    {ReadCollate, 0},
    {[](HWND, PageContext*) { return g_copiesReadOk; }, kCopies},
    {nullptr, 0},
};

// Only the step order and the three switches vary between tests. Template 200 is the dialog that
// Open creates.
DocPageDescriptor TestPage(PageStepOrder order, bool preFilter, bool initChecks, bool validates)
{
    DocPageDescriptor d{};
    d.key = 100;
    d.templateId = 200;
    d.logoKind = 1;
    d.helpContext = 1000;
    d.order = order;
    d.commonPreFilter = preFilter;
    d.initChecks = initChecks;
    d.validates = validates;
    d.readBacks = kReadBacks;
    d.command = Command;
    d.enable = [](HWND, PageContext*) { ++g_enableRuns; };
    return d;
}

// The page inside a frame that stands for the sheet (it receives PSM_CHANGED and keeps the
// descriptor for the page procedure).
class PageSkeletonTest : public CstTest {
protected:
    void Reinstall(const DriverFolder& folder)
    {
        // The old library has to be detached and freed before another folder is installed.
        // Clearing library_ at once keeps a later call from freeing the same handle twice.
        Detach();
        if (library_) FreeLibrary(library_);
        library_ = nullptr;
        Install(folder);
    }
    HWND Open(const DocPageDescriptor& descriptor, Sheet& sheet)
    {
        frame_ = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        // Has to precede the creation of the dialog, because the page procedure already looks for
        // the descriptor while WM_INITDIALOG is handled.
        SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&descriptor));
        // The procedure captures nothing, so it gets its data from the windows: the context
        // arrives as the lParam of WM_INITDIALOG, the descriptor through the parent.
        return CreateDialogParamW(
            Ui_DialogLibrary(), MAKEINTRESOURCEW(200), frame_,
            [](HWND page, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
                // The sheet host keeps the page's context before the page sees WM_INITDIALOG.
                if (message == WM_INITDIALOG) SetWindowLongPtrW(page, DWLP_USER, lParam);
                HWND frame = GetParent(page);
                const auto* d = reinterpret_cast<const DocPageDescriptor*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
                return d ? Page_Route(*d, page, message, wParam, lParam) : FALSE;
            },
            reinterpret_cast<LPARAM>(&sheet.page));
    }
    void TearDown() override
    {
        // The observers go first: they refer to locals of the test that has ended, and destroying
        // the frame sends further messages. The frame takes its child page with it.
        Page_SetStepObserver({});
        platform::SetMessageObserver({});
        if (frame_) DestroyWindow(frame_);
        frame_ = nullptr;
        CstTest::TearDown();
    }
    HWND frame_ = nullptr;
};

std::string Steps(const std::vector<PageStep>& steps)
{
    // Indexed by the numeric value of PageStep, so the names have to stay in the order of that
    // enumeration.
    static const char* const kNames[] = {"tab tips", "easy set",   "preview",     "paper lists",
                                         "hook",     "pre-filter", "init checks", "page"};
    std::string text;
    for (PageStep s : steps) text += std::string(text.empty() ? "" : ", ") + kNames[static_cast<int>(s)];
    return text;
}

// A hook that takes WM_INITDIALOG ends the chain there, so the page's own start never runs. The
// last case uses the same library with WM_TIMER: the hook lets it pass and the page sees it, but
// tab tips and init checks are absent because they belong to the start alone.
TEST_F(PageSkeletonTest, SharedHandlersSeeEveryMessageBeforeTheHookInTheirPageOrder)
{
    struct Case {
        const char* what;
        DeviceLibrary device;
        PageStepOrder order;
        bool preFilter, initChecks;
        UINT message;
        const char* expected;
        bool pageStarted;  // the page's own start ran (its tooltip window exists)
    } cases[] = {
        {"start, preview first", DeviceLibrary::All, PageStepOrder::PreviewFirst, true, true, WM_INITDIALOG,
         "tab tips, easy set, preview, paper lists, hook, pre-filter, init checks, page", true},
        {"start, paper lists first", DeviceLibrary::All, PageStepOrder::PaperListsFirst, true, true, WM_INITDIALOG,
         "tab tips, easy set, paper lists, preview, hook, pre-filter, init checks, page", true},
        {"start without pre-filter or checks", DeviceLibrary::All, PageStepOrder::PaperListsFirst, false, false,
         WM_INITDIALOG, "tab tips, easy set, paper lists, preview, hook, page", true},
        {"hook takes the start", DeviceLibrary::HookTakesInit, PageStepOrder::PreviewFirst, true, true, WM_INITDIALOG,
         "tab tips, easy set, preview, paper lists, hook", false},
        {"no device library", DeviceLibrary::None, PageStepOrder::PreviewFirst, true, true, WM_INITDIALOG,
         "tab tips, easy set, preview, paper lists, pre-filter, init checks, page", true},
        {"a later message", DeviceLibrary::HookTakesInit, PageStepOrder::PreviewFirst, true, true, WM_TIMER,
         "easy set, preview, paper lists, hook, pre-filter, page", false},
    };
    for (const Case& c : cases) {
        DriverFolder folder;
        folder.ruleSource = std::string("layout rules\n") + kCollateRules;
        folder.device = c.device;
        // The device library is part of the driver folder, so each case needs its own
        // installation.
        Reinstall(folder);
        Sheet sheet;
        const DocPageDescriptor descriptor = TestPage(c.order, c.preFilter, c.initChecks, true);
        std::vector<PageStep> steps;
        UINT watched = c.message;
        // Creating a dialog sends many messages; only the steps of the watched one are kept.
        Page_SetStepObserver([&](PageStep s, UINT m) {
            if (m == watched) steps.push_back(s);
        });
        HWND page = Open(descriptor, sheet);
        ASSERT_NE(page, nullptr) << c.what;
        if (c.message != WM_INITDIALOG) {
            // Drops whatever the opening recorded, so only the message sent next is compared.
            steps.clear();
            SendMessageW(page, c.message, 0, 0);
        }
        EXPECT_EQ(Steps(steps), c.expected) << c.what;
        EXPECT_EQ(Page_Tooltip(page) != nullptr, c.pageStarted) << c.what;
        // The observer holds references to steps and watched, which end with this pass of the
        // loop.
        Page_SetStepObserver({});
        DestroyWindow(frame_);
        frame_ = nullptr;
        // The handle is used only as a key here: its window is gone, and a tooltip found under it
        // would mean that state was left behind.
        EXPECT_EQ(Page_Tooltip(page), nullptr) << c.what << ": the page's state goes with its window";
    }
}

// Both switches start on and the click turns collate off, except in the last case. A No or a
// warning leaves 1 and 1 without a notice; a Yes gives 0 and 0, since job offset goes off along
// with collate, and one notice.
TEST_F(PageSkeletonTest, ChangeCycleRestoresARefusedValueAndNotifiesAnAcceptedOneOnce)
{
    struct Case {
        const char* what;
        bool unavailable;  // "Collate off" is marked unavailable while job offset is on
        int answer;        // to the question or the warning
        BYTE click;        // the state the user gives the check box
        BYTE collate;      // bCollate afterwards (and the check box)
        BYTE jobOffset;
        size_t notices;
    } cases[] = {
        {"question answered No (100)", false, IDNO, 0, 1, 1, 0},
        {"unavailable choice warned (101)", true, IDOK, 0, 1, 1, 0},
        {"question answered Yes", false, IDYES, 0, 0, 0, 1},
        {"same value again", false, IDYES, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        DriverFolder folder;
        folder.ruleSource = std::string("layout rules\n") + kCollateRules + (c.unavailable ? kCollateUnavailable : "");
        Reinstall(folder);
        Sheet sheet;
        sheet.oem().bCollate = 1;
        sheet.oem().bJobOffset = 1;
        sheet.devOption().DisplayConstMsg = 1;
        const DocPageDescriptor descriptor = TestPage(PageStepOrder::PreviewFirst, true, true, true);
        HWND page = Open(descriptor, sheet);
        ASSERT_NE(page, nullptr) << c.what;
        DoConstraints(0, page, nullptr, 0, -1);  // marks the unavailable items as an activation does
        bool heldDuringCheck = false;
        // The script runs in the middle of the check, the only moment at which the held preview
        // value can be observed from outside.
        platform::SetMessageBoxScript([&](const platform::MessageBoxRecord&) {
            heldDuringCheck = Ui_IsPreviewValueHeld(&sheet.page, PaperViewSlot::Orientation);
            return c.answer;
        });
        platform::TakeMessageBoxes();
        size_t notices = 0;
        // Counts only PSM_CHANGED to this frame, the window that stands for the sheet.
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == frame_) ++notices;
        });
        g_enableRuns = 0;
        // CheckDlgButton changes the box without a click notification, so the command has to be
        // sent separately.
        CheckDlgButton(page, kCollate, c.click);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kCollate, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, kCollate)));
        platform::SetMessageObserver({});
        EXPECT_EQ(sheet.oem().bCollate, c.collate) << c.what;
        EXPECT_EQ(IsDlgButtonChecked(page, kCollate), static_cast<UINT>(c.collate)) << c.what;
        EXPECT_EQ(sheet.oem().bJobOffset, c.jobOffset) << c.what;
        EXPECT_EQ(notices, c.notices) << c.what;
        // The controls are enabled afresh exactly once, also after a refused or an unchanged
        // value.
        EXPECT_EQ(g_enableRuns, 1) << c.what;
        // Clicking the same value again opens no message box, so the script never runs and the
        // flag says nothing.
        if (c.click != 1) {
            EXPECT_TRUE(heldDuringCheck) << c.what << ": the preview shows the old value while the rules ask";
        }
        EXPECT_FALSE(Ui_IsPreviewValueHeld(&sheet.page, PaperViewSlot::Orientation)) << c.what;
        // The script refers to this pass's locals and must not outlive them.
        platform::SetMessageBoxScript(nullptr);
        DestroyWindow(frame_);
        frame_ = nullptr;
    }
}

// Returning TRUE with a message result of 1 is how a property page refuses to lose the activation.
// Only the middle row does so: the page validates and its copies read-back fails.
TEST_F(PageSkeletonTest, LeaveCheckKeepsAValidatingPageOnTheFailedControl)
{
    struct Case {
        bool validates;
        BOOL copiesOk;
        LRESULT result;
        LONG_PTR msgResult;
        bool focusOnCopies;
    } cases[] = {
        {true, TRUE, FALSE, 0, false},
        {true, FALSE, TRUE, 1, true},
        {false, FALSE, FALSE, 0, false},  // a page without validation reads back what it can
    };
    Reinstall({});
    for (const Case& c : cases) {
        Sheet sheet;
        sheet.oem().bCollate = 0;
        const DocPageDescriptor descriptor = TestPage(PageStepOrder::PreviewFirst, true, true, c.validates);
        HWND page = Open(descriptor, sheet);
        ASSERT_NE(page, nullptr);
        // The stored value is 0 and setting the box sends no command, so a 1 found later can only
        // come from the read-back on leaving.
        CheckDlgButton(page, kCollate, BST_CHECKED);
        // Cleared so that a 1 afterwards is known to come from this notice.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, 0);
        g_copiesReadOk = c.copiesOk;
        PSHNOTIFY notify{};
        notify.hdr.hwndFrom = frame_;
        notify.hdr.code = PSN_KILLACTIVE;
        const LRESULT result = SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
        g_copiesReadOk = TRUE;
        EXPECT_EQ(result, c.result) << "validates " << c.validates << " copies " << c.copiesOk;
        EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), c.msgResult);
        EXPECT_EQ(GetFocus() == GetDlgItem(page, kCopies), c.focusOnCopies);
        // Holds in the refused case too: what was read before the failing control stays stored.
        EXPECT_EQ(sheet.oem().bCollate, 1) << "the collate read-back ran first";
        EXPECT_FALSE(Page_IsValidating(&sheet.page));
        DestroyWindow(frame_);
        frame_ = nullptr;
    }
}

TEST_F(PageSkeletonTest, PageStateBelongsToEachWindowAndThePosterNupToEachSheet)
{
    Reinstall({});
    Sheet first, second;
    const DocPageDescriptor descriptor = TestPage(PageStepOrder::PreviewFirst, true, true, true);
    HWND a = Open(descriptor, first);
    // The second Open overwrites frame_, so the first frame has to be remembered here to be
    // destroyed at the end.
    HWND frameA = frame_;
    HWND b = Open(descriptor, second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(Page_Tooltip(a), Page_Tooltip(b));
    Page_SetRefilling(a, true);
    EXPECT_TRUE(Page_IsRefilling(a));
    EXPECT_FALSE(Page_IsRefilling(b));

    // Enter held: the first selection notice acts, the repeat of the same key press does not.
    platform::SetKeyDown(VK_RETURN, true);
    // While Enter is down, answers for one page and combo alternate: the first notice acts, the
    // second is skipped, the third acts again. The calls for b and for 1040 in between do not
    // advance the toggle of a and 1000.
    EXPECT_FALSE(Page_SkipEnterRepeat(a, 1000));
    EXPECT_FALSE(Page_SkipEnterRepeat(b, 1000)) << "the other sheet's toggle is its own";
    EXPECT_TRUE(Page_SkipEnterRepeat(a, 1000));
    EXPECT_FALSE(Page_SkipEnterRepeat(a, 1040)) << "each combo has its own toggle";
    EXPECT_FALSE(Page_SkipEnterRepeat(a, 1000));
    platform::SetKeyDown(VK_RETURN, false);
    // With the key up nothing alternates: both calls let the selection act.
    EXPECT_FALSE(Page_SkipEnterRepeat(a, 1000));
    EXPECT_FALSE(Page_SkipEnterRepeat(a, 1000));

    // -1 means that nothing was stored for the sheet. Storing 0 next shows that 0 counts as a real
    // value.
    EXPECT_EQ(Page_LastNupBeforePoster(&first.page), -1);
    Page_SetLastNupBeforePoster(&first.page, 0);
    EXPECT_EQ(Page_LastNupBeforePoster(&first.page), 0);
    EXPECT_EQ(Page_LastNupBeforePoster(&second.page), -1);
    DestroyWindow(frameA);
    DestroyWindow(frame_);  // before the descriptor goes
    frame_ = nullptr;
    // Both pages are destroyed by now, so a count above 0 would mean that a page's state outlived
    // its window.
    EXPECT_EQ(Page_StateCount(), 0u);
}

}  // namespace
