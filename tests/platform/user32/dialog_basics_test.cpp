// The Basics page's template 200 of QELMAR_S made headless, as the sheet makes it: every control
// with its id, kind, rectangle in dialog units and state. The up-downs attach to their buddy edits
// (automatic buddy, right-aligned), so those two pairs are checked in their attached places.
#include "sandbox_fixture.h"
#include "win/commctrl.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/ui_control.h"

namespace {

// Holds the driver library loaded around each test, so that a test can make dialogs from the
// templates in its resources.
class BasicsTemplateTest : public testing_support::SandboxTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the library is loaded and freed
        // while the sandbox stands.
        SandboxTest::SetUp();
        module_ = LoadLibraryW((std::u16string(platform::kPrinterDriverDirectory) + u"\\QELMAR_S.DLL").c_str());
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // which is why TearDown checks the handle for null.
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
        SandboxTest::TearDown();
    }
    HMODULE module_ = nullptr;
};

// TRUE for WM_INITDIALOG lets the dialog manager place the first focus; FALSE for the rest leaves
// each message to its default handling.
INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// kStatic accepts a Static control of whatever style, while kLText also demands left-aligned text,
// so a line or frame is listed as kStatic.
enum Kind { kStatic, kLText, kCombo, kPush, kOwnerDraw, kRadio, kCheck, kGroup, kEdit, kUpDown };
// The states exclude one another: a kDisabled control must still be visible, and a kHidden one
// must still be enabled.
enum State { kShown, kDisabled, kHidden };

struct Control {
    int id;
    Kind kind;
    // The right and bottom members hold a width and a height here, so they must be added to left
    // and top before the rectangle is mapped or compared.
    RECT units;  // x, y, width, height in dialog units
    State state;
};

// The controls of template 200 in their stored order.
const Control kBasics[] = {
    {1199, kStatic, {3, 5, 165, 276}, kShown},         {1235, kOwnerDraw, {7, 9, 159, 134}, kDisabled},
    {1123, kOwnerDraw, {7, 145, 159, 74}, kDisabled},  {1131, kLText, {175, 7, 70, 8}, kShown},
    {1132, kCombo, {246, 4, 90, 163}, kShown},         {1133, kPush, {338, 4, 45, 14}, kShown},
    {1134, kPush, {385, 4, 45, 14}, kShown},           {1069, kStatic, {173, 23, 262, 1}, kShown},
    {1063, kGroup, {186, 30, 115, 36}, kShown},        {1211, kOwnerDraw, {192, 41, 25, 23}, kDisabled},
    {1020, kRadio, {218, 41, 80, 10}, kShown},         {1023, kRadio, {218, 52, 80, 10}, kShown},
    {1001, kLText, {186, 73, 115, 8}, kShown},         {1000, kCombo, {186, 83, 115, 163}, kShown},
    {1141, kOwnerDraw, {186, 102, 10, 10}, kDisabled}, {1036, kLText, {198, 103, 103, 8}, kShown},
    {1040, kCombo, {186, 115, 115, 130}, kShown},      {2600, kOwnerDraw, {170, 134, 14, 14}, kShown},
    {2500, kCheck, {186, 139, 55, 10}, kShown},        {1178, kGroup, {186, 162, 115, 36}, kShown},
    {1115, kOwnerDraw, {171, 162, 14, 14}, kShown},    {1227, kRadio, {194, 173, 55, 10}, kShown},
    {1228, kRadio, {194, 184, 55, 10}, kShown},        {1033, kEdit, {252, 176, 42, 14}, kShown},
    {1206, kUpDown, {277, 172, 9, 14}, kShown},        {1067, kLText, {290, 179, 8, 8}, kShown},
    {1008, kLText, {186, 207, 115, 8}, kShown},        {1006, kCombo, {186, 218, 115, 140}, kShown},
    {1110, kOwnerDraw, {171, 204, 14, 14}, kShown},    {3102, kLText, {186, 237, 96, 8}, kShown},
    {3014, kCombo, {186, 247, 115, 85}, kShown},       {3070, kOwnerDraw, {171, 235, 14, 14}, kShown},
    {1005, kLText, {186, 193, 115, 8}, kHidden},       {1003, kCombo, {186, 205, 115, 150}, kHidden},
    {1108, kOwnerDraw, {171, 193, 14, 14}, kShown},    {1135, kStatic, {310, 28, 1, 249}, kShown},
    {1136, kLText, {320, 30, 115, 8}, kShown},         {1138, kCombo, {320, 40, 115, 326}, kShown},
    {1140, kOwnerDraw, {305, 30, 14, 14}, kShown},     {1285, kPush, {320, 76, 115, 14}, kShown},
    {2170, kPush, {320, 96, 115, 14}, kShown},         {2504, kOwnerDraw, {305, 92, 14, 14}, kShown},
    {1064, kLText, {320, 121, 115, 8}, kShown},        {1011, kEdit, {320, 131, 40, 14}, kShown},
    {1012, kUpDown, {349, 135, 9, 14}, kShown},        {1126, kLText, {366, 134, 50, 8}, kShown},
    {2260, kOwnerDraw, {305, 125, 14, 14}, kShown},    {1111, kOwnerDraw, {307, 161, 14, 14}, kShown},
    {1203, kOwnerDraw, {322, 160, 35, 22}, kDisabled}, {1014, kCheck, {366, 166, 65, 10}, kShown},
    {2242, kOwnerDraw, {307, 199, 14, 14}, kShown},    {1145, kOwnerDraw, {322, 196, 35, 22}, kDisabled},
    {1018, kCheck, {366, 199, 50, 10}, kShown},        {3051, kPush, {366, 211, 68, 14}, kShown},
    {1195, kOwnerDraw, {305, 181, 14, 14}, kShown},    {1193, kCheck, {320, 185, 115, 10}, kShown},
    {1074, kStatic, {173, 280, 262, 1}, kShown},       {1015, kOwnerDraw, {175, 285, 20, 20}, kDisabled},
    {1016, kEdit, {197, 285, 176, 20}, kShown},        {1032, kPush, {375, 283, 55, 14}, kShown},
    {1130, kPush, {7, 222, 78, 14}, kShown},           {1201, kPush, {87, 222, 78, 14}, kShown},
    {3165, kStatic, {8, 239, 157, 1}, kShown},         {3150, kPush, {7, 243, 158, 14}, kShown},
    {3010, kPush, {7, 259, 158, 14}, kShown},
};

std::u16string ClassOf(HWND window)
{
    WCHAR name[64];
    GetClassNameW(window, name, 64);
    return name;
}

// The kind a resource script names, from the control's class and style.
bool IsKind(HWND window, Kind kind)
{
    std::u16string cls = ClassOf(window);
    DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    // Button types are numbers in the low style bits, not flags, so they are masked and compared
    // whole: an auto radio button (9) shares a bit with a default push button (1). The same bits
    // mean other things in other classes, so the cases below check the class name as well.
    DWORD button = style & BS_TYPEMASK;
    switch (kind) {
    case kStatic: return cls == u"Static";
    case kLText: return cls == u"Static" && (style & SS_TYPEMASK) == SS_LEFT;
    case kCombo: return cls == u"ComboBox";
    // Both types count as a push button, since the dialog manager moves the default style between
    // buttons as the focus and the default button change.
    case kPush: return cls == u"Button" && (button == BS_PUSHBUTTON || button == BS_DEFPUSHBUTTON);
    case kOwnerDraw: return cls == u"Button" && button == BS_OWNERDRAW;
    case kRadio: return cls == u"Button" && button == BS_AUTORADIOBUTTON;
    case kCheck: return cls == u"Button" && button == BS_AUTOCHECKBOX;
    case kGroup: return cls == u"Button" && button == BS_GROUPBOX;
    case kEdit: return cls == u"Edit";
    case kUpDown: return cls == u"msctls_updown32";
    }
    return false;
}

TEST_F(BasicsTemplateTest, ControlsHaveTheirIdsKindsRectanglesAndStates)
{
    HWND page = CreateDialogParamW(module_, MAKEINTRESOURCEW(200), nullptr, &PageProc, 0);
    ASSERT_NE(page, nullptr);
    WCHAR caption[32];
    GetWindowTextW(page, caption, 32);
    EXPECT_EQ(std::u16string(caption), u"Basics");
    // Window rectangles come in screen coordinates and MapDialogRect gives client ones; taking off
    // this origin makes the two comparable.
    POINT origin{0, 0};
    ClientToScreen(page, &origin);
    auto placed = [&](HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    };

    size_t index = 0;
    // The dialog manager makes controls in template order, each below the one before, so walking
    // down the siblings meets them in the table's order and one index serves both.
    for (HWND control = GetWindow(page, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT), ++index) {
        // Stops before the table is read past its end; too few controls are caught by the count
        // after the loop.
        ASSERT_LT(index, std::size(kBasics)) << "more controls than the template's 65";
        const Control& c = kBasics[index];
        SCOPED_TRACE("control " + std::to_string(c.id));
        EXPECT_EQ(GetDlgCtrlID(control), c.id);
        EXPECT_TRUE(IsKind(control, c.kind))
            << "class " << std::string(ClassOf(control).begin(), ClassOf(control).end());
        EXPECT_EQ(IsWindowVisible(control) != 0, c.state != kHidden);
        EXPECT_EQ(IsWindowEnabled(control) != 0, c.state != kDisabled);

        // For combo 1132, {246, 4, 90, 163} becomes the edges {246, 4, 336, 167}, still in dialog
        // units until the next line maps them to pixels.
        RECT expected{c.units.left, c.units.top, c.units.left + c.units.right, c.units.top + c.units.bottom};
        MapDialogRect(page, &expected);
        RECT actual = placed(control);
        if (c.kind == kCombo) {
            // A combo's window is its selection field; with its list it covers the template's rectangle.
            SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&actual));
            actual =
                RECT{actual.left - origin.x, actual.top - origin.y, actual.right - origin.x, actual.bottom - origin.y};
        }
        // An up-down's own template rectangle is not compared, since attaching moves it. Its row
        // must directly follow its edit's row, because the buddy is looked up at index - 1.
        if (c.kind == kUpDown) {
            // Attached to the right edge of its buddy, the edit made just before it.
            const Control& buddy = kBasics[index - 1];
            // The buddy's place is taken from the template, not from its window, which has already
            // given up width. For up-down 1206 the edit 1033 gives a right edge of 252 + 42 = 294
            // and a top of 176, where the up-down's own row would give 286 and 172.
            RECT edit{buddy.units.left, buddy.units.top, buddy.units.left + buddy.units.right,
                      buddy.units.top + buddy.units.bottom};
            MapDialogRect(page, &edit);
            // The up-down is asked for its buddy, so this also checks that the automatic choice
            // fell on the edit before it.
            HWND buddyWindow = reinterpret_cast<HWND>(SendMessageW(control, UDM_GETBUDDY, 0, 0));
            EXPECT_EQ(GetDlgCtrlID(buddyWindow), buddy.id);
            EXPECT_EQ(actual.right, edit.right);
            EXPECT_EQ(actual.top, edit.top);
            // The narrowed edit reaches two pixels under the up-down's left edge.
            EXPECT_EQ(placed(buddyWindow).right, actual.left + 2);
            continue;
        }
        // The first condition keeps the look ahead inside the table at its last row. Edits 1033
        // and 1011 take this branch; edit 1016 is followed by a push button and has all four edges
        // compared below.
        if (index + 1 < std::size(kBasics) && kBasics[index + 1].kind == kUpDown) {
            EXPECT_EQ(actual.left, expected.left);  // the buddy keeps its left edge, gives up its right
            EXPECT_EQ(actual.top, expected.top);
            continue;
        }
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right, expected.right);
        EXPECT_EQ(actual.bottom, expected.bottom);
    }
    // The index now equals the number of controls met, so a page that ends early fails here.
    EXPECT_EQ(index, std::size(kBasics));
    // The page is destroyed before TearDown frees the library whose template it was made from.
    DestroyWindow(page);
}

}  // namespace
