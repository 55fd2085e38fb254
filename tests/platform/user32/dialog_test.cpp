// Dialogs from templates in memory: the controls are made with the template's ids, classes,
// rectangles in dialog units and states; modal loops are driven by the test's script, nested
// ones too, and a loop nobody answers ends instead of waiting; the dialog procedure's answers
// reach callers through DWLP_MSGRESULT; a dialog without a place of its own opens centred over its
// owner.
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "template_builder.h"
#include "win/kernel32.h"

namespace {

class DialogTest : public testing_support::SandboxTest {};

using ui_test::TemplateBuilder;

std::vector<BYTE> SmallDialog()
{
    TemplateBuilder b(false, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 200, 100, u"Small");
    b.Add({WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 70, 8, 1001, ui_test::kStatic, u"", u"Label"});
    b.Add({WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 7, 20, 60, 14, 1002, ui_test::kEdit, u"", u""});
    b.Add({WS_CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 7, 40, 60, 10, 1003, ui_test::kButton, u"", u"Hidden"});
    b.Add({WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_OWNERDRAW, 100, 7, 20, 20, 1004, ui_test::kButton, u"", u""});
    b.Add({WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14, IDOK, ui_test::kButton, u"", u"OK"});
    b.Add({WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14, IDCANCEL, ui_test::kButton, u"",
           u"Cancel"});
    b.Add(
        {WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 145, 60, 50, 14, 1005, ui_test::kButton, u"", u"Nested"});
    return b.Bytes();
}

// A dialog procedure that ends with the button's id, opens a nested dialog for 1005 and keeps
// the nested dialog's answer.
INT_PTR g_nestedAnswer = 0;
INT_PTR CALLBACK EndingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
        WORD id = LOWORD(static_cast<DWORD>(wParam));
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
        }
        if (id == 1005) {
            std::vector<BYTE> inner = SmallDialog();
            g_nestedAnswer = DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(inner.data()),
                                                     dialog, &EndingProc, 0);
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR CALLBACK StubbornProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(DialogTest, ControlsHaveTheTemplatesIdsKindsRectanglesAndStates)
{
    std::vector<BYTE> bytes = SmallDialog();
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
                                             &EndingProc, 77);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 77);
    struct Control {
        int id;
        const char16_t* className;
        RECT units;  // left, top, right, bottom in dialog units
        bool visible;
        bool enabled;
    };
    const Control controls[] = {
        {1001, u"Static", {7, 7, 77, 15}, true, true},    {1002, u"Edit", {7, 20, 67, 34}, true, true},
        {1003, u"Button", {7, 40, 67, 50}, false, true},  {1004, u"Button", {100, 7, 120, 27}, true, false},
        {IDOK, u"Button", {90, 80, 140, 94}, true, true},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        HWND item = GetDlgItem(dialog, c.id);
        ASSERT_NE(item, nullptr);
        WCHAR name[32];
        GetClassNameW(item, name, 32);
        EXPECT_EQ(std::u16string(name), c.className);
        RECT expected = c.units;
        ASSERT_TRUE(MapDialogRect(dialog, &expected));
        RECT actual;
        GetWindowRect(item, &actual);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(actual.left - origin.x, expected.left);
        EXPECT_EQ(actual.top - origin.y, expected.top);
        EXPECT_EQ(actual.right - origin.x, expected.right);
        EXPECT_EQ(actual.bottom - origin.y, expected.bottom);
        EXPECT_EQ(static_cast<bool>(GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE), c.visible);
        EXPECT_EQ(static_cast<bool>(IsWindowEnabled(item)), c.enabled);
    }
    WCHAR caption[32];
    GetWindowTextW(dialog, caption, 32);
    EXPECT_EQ(std::u16string(caption), u"Small");
    // The first tab stop that is shown and enabled got the focus.
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1002));
    DestroyWindow(dialog);
}

TEST_F(DialogTest, ModalLoopsFollowTheScriptNestedOnesToo)
{
    std::vector<std::pair<int, std::u16string>> asked;
    platform::SetModalScript([&](HWND dialog, int depth) {
        WCHAR caption[32];
        GetWindowTextW(dialog, caption, 32);
        asked.emplace_back(depth, caption);
        // The outer dialog opens the nested one first, then says OK; the nested one cancels.
        if (depth == 1 && g_nestedAnswer == 0) {
            SendMessageW(GetDlgItem(dialog, 1005), BM_CLICK, 0, 0);
        } else if (depth == 1) {
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        } else {
            EXPECT_FALSE(IsWindowEnabled(GetParent(dialog))) << "the owner of a modal dialog stays enabled";
            SendMessageW(dialog, WM_CLOSE, 0, 0);  // closing the box is cancelling it
        }
        return true;
    });
    g_nestedAnswer = 0;
    std::vector<BYTE> bytes = SmallDialog();
    INT_PTR answer =
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &EndingProc, 0);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(g_nestedAnswer, IDCANCEL);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].first, 1);
    EXPECT_EQ(asked[1].first, 2);
    EXPECT_EQ(asked[2].first, 1);
}

TEST_F(DialogTest, AnUnansweredModalLoopEnds)
{
    std::vector<BYTE> bytes = SmallDialog();
    const auto run = [&](DLGPROC procedure) {
        return DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, procedure,
                                       0);
    };
    // Without a script the dialog is cancelled as with Escape, and standard error names it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(&EndingProc), IDCANCEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("\"Small\""), std::string::npos);
    // A dialog that ignores the cancel ends as cancelled rather than wait for ever.
    EXPECT_EQ(run(&StubbornProc), IDCANCEL);
    // So does one whose script claims to act but never ends it.
    platform::SetModalScript([](HWND, int) { return true; });
    EXPECT_EQ(run(&StubbornProc), IDCANCEL);
    // And one whose script keeps pressing an OK the dialog refuses: every press brings messages,
    // which must not keep the loop going.
    int presses = 0;
    platform::SetModalScript([&](HWND dialog, int) {
        ++presses;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(&StubbornProc), IDCANCEL);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"Small\""), std::string::npos) << said;
    EXPECT_GT(presses, 1);
}

INT_PTR CALLBACK AnsweringProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_NOTIFY) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0x1234);
        return TRUE;
    }
    if (message == WM_USER) return 0x55;  // TRUE-ish, but not a message whose value is returned directly
    return message == WM_INITDIALOG ? 0x66 : FALSE;
}

TEST_F(DialogTest, DialogProcedureAnswersThroughMsgResult)
{
    std::vector<BYTE> bytes = SmallDialog();
    HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
                                             &AnsweringProc, 0);
    ASSERT_NE(dialog, nullptr);
    NMHDR header{dialog, 0, 0};
    struct Case {
        UINT message;
        LPARAM lParam;
        LRESULT expected;
    };
    const Case cases[] = {
        {WM_NOTIFY, reinterpret_cast<LPARAM>(&header), 0x1234},  // handled: the slot's value
        {WM_USER, 0, 0},                                         // handled without setting the slot
        {WM_INITDIALOG, 0, 0x66},                                // returned as it is
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessageW(dialog, c.message, 0, c.lParam), c.expected) << c.message;
    DestroyWindow(dialog);
}

// A dialog made to sit inside another (DS_CONTROL) is a child without a caption of its own, even
// when its template asks for one: its client area is its whole window.
TEST_F(DialogTest, AControlDialogHasNoCaption)
{
    HWND parent = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    TemplateBuilder b(false, WS_CHILD | WS_VISIBLE | WS_CAPTION | DS_CONTROL | DS_SETFONT, 0, 0, 100, 50, u"");
    const std::vector<BYTE> bytes = b.Bytes();
    HWND panel =
        CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), parent, StubbornProc, 0);
    ASSERT_NE(panel, nullptr);
    const LONG style = GetWindowLongW(panel, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(style & WS_CHILD, 0);
    RECT window, client;
    GetWindowRect(panel, &window);
    GetClientRect(panel, &client);
    EXPECT_EQ(client.bottom, window.bottom - window.top);
    EXPECT_EQ(client.right, window.right - window.left);
    DestroyWindow(parent);
}

// The close box drawn at the right end of the caption: pressed and released there, it closes the
// dialog as Cancel does (the system's Close); a press that leaves the box before the release, or a
// press on the rest of the caption, does nothing. Points are the dialog's client coordinates: the
// caption lies above the client area.
TEST_F(DialogTest, TheCaptionsCloseBoxCancelsTheDialog)
{
    const struct {
        const char* what;
        bool pressOnBox, releaseOnBox;
        INT_PTR answer;
    } cases[] = {
        {"pressed and released on the box", true, true, IDCANCEL},
        {"pressed on the box, released on the caption", true, false, IDOK},
        {"pressed on the caption, released on the box", false, true, IDOK},
    };
    std::vector<BYTE> bytes = SmallDialog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool clicked = false;
        platform::SetModalScript([&](HWND dialog, int) {
            if (clicked) {
                SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                return true;
            }
            clicked = true;
            RECT frame{};
            GetWindowRect(dialog, &frame);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            // The box is as high as the caption, at its right end; the caption's middle row.
            const LONG edge = origin.x - frame.left, caption = origin.y - frame.top - edge;
            const POINT box{frame.right - edge - caption / 2 - origin.x, frame.top + edge + caption / 2 - origin.y};
            const POINT title{box.x - 4 * caption, box.y};
            const POINT press = c.pressOnBox ? box : title, release = c.releaseOnBox ? box : title;
            platform::PressMouse(dialog, press.x, press.y);
            platform::ReleaseMouse(dialog, release.x, release.y);
            return true;
        });
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr,
                                          &EndingProc, 0),
                  c.answer);
    }
    platform::SetModalScript({});
}

}  // namespace

namespace {

// What the placing procedure does at WM_INITDIALOG: nothing, shorten its dialog by 40 pixels
// where it stands, or move it to (5, 7) itself.
enum class AtInit { Nothing, Shorten, Place };
AtInit g_atInit = AtInit::Nothing;

INT_PTR CALLBACK PlacingProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    RECT r{};
    GetWindowRect(dialog, &r);
    if (g_atInit == AtInit::Shorten)
        SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - 40, SWP_NOMOVE | SWP_NOZORDER);
    if (g_atInit == AtInit::Place) SetWindowPos(dialog, nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

// A dialog that an owner opens without a place of its own (at 0, 0 in its template), or whose
// template centres it (DS_CENTER), opens centred over the owner's top-level window, the screen
// without an owner, also when its procedure resizes it as it starts; a template's own place and
// a place the procedure gives are kept. The owner given is a child of its window, as a page is.
TEST_F(DialogTest, ADialogWithoutAPlaceOfItsOwnOpensCentredOverItsOwner)
{
    HWND frame = CreateWindowExW(0, u"#32770", u"Sheet", WS_POPUP | WS_VISIBLE, 100, 80, 500, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND page =
        CreateWindowExW(0, u"#32770", u"", WS_CHILD | WS_VISIBLE, 10, 30, 480, 360, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    const RECT over{100, 80, 600, 480};
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    enum class Where { CentredOverOwner, CentredOnScreen, TemplatePlace, ScreenCorner, WhereProcedurePut };
    const struct {
        const char* name;
        DWORD style;
        short x, y;
        bool owned;
        AtInit atInit;
        Where where;
    } cases[] = {
        {"at 0, 0 with an owner", 0, 0, 0, true, AtInit::Nothing, Where::CentredOverOwner},
        {"at 0, 0 with an owner, shortened as it starts", 0, 0, 0, true, AtInit::Shorten, Where::CentredOverOwner},
        {"centred by its template, without an owner", DS_CENTER, 0, 0, false, AtInit::Nothing, Where::CentredOnScreen},
        {"centred by its template, with an owner", DS_CENTER, 30, 20, true, AtInit::Nothing, Where::CentredOverOwner},
        {"a place of its own", 0, 30, 20, true, AtInit::Nothing, Where::TemplatePlace},
        {"at 0, 0 without an owner", 0, 0, 0, false, AtInit::Nothing, Where::ScreenCorner},
        {"placed by its procedure", 0, 0, 0, true, AtInit::Place, Where::WhereProcedurePut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_atInit = c.atInit;
        const std::vector<BYTE> bytes =
            TemplateBuilder(false, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | c.style, c.x, c.y, 160, 120,
                            u"Placed")
                .Bytes();
        HWND dialog = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                 c.owned ? page : nullptr, PlacingProc, 0);
        ASSERT_NE(dialog, nullptr);
        RECT box{};
        GetWindowRect(dialog, &box);
        switch (c.where) {
        case Where::CentredOverOwner:
        case Where::CentredOnScreen: {
            const RECT& area = c.where == Where::CentredOverOwner ? over : screen;
            EXPECT_LE(std::abs((box.left - area.left) - (area.right - box.right)), 1) << box.left;
            EXPECT_LE(std::abs((box.top - area.top) - (area.bottom - box.bottom)), 1) << box.top;
            break;
        }
        case Where::TemplatePlace: {
            // The template's place is in dialog units from the owner's client area.
            RECT units{c.x, c.y, 0, 0};
            MapDialogRect(dialog, &units);
            POINT owner{0, 0};
            ClientToScreen(page, &owner);
            EXPECT_EQ(box.left, owner.x + units.left);
            EXPECT_EQ(box.top, owner.y + units.top);
            break;
        }
        case Where::ScreenCorner:
            EXPECT_EQ(box.left, 0);
            EXPECT_EQ(box.top, 0);
            break;
        case Where::WhereProcedurePut:
            EXPECT_EQ(box.left, 5);
            EXPECT_EQ(box.top, 7);
            break;
        }
        DestroyWindow(dialog);
    }
    g_atInit = AtInit::Nothing;
    DestroyWindow(frame);
}

}  // namespace
