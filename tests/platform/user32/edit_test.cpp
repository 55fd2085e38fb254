// Edit controls: the control's own text change and the user's typing both tell the parent
// EN_UPDATE then EN_CHANGE; what the style or the limit refuses tells it nothing but EN_MAXTEXT.
// The mouse and Ctrl+A place the caret and select as a person expects.
#include <functional>
#include <string>
#include <vector>

#include "message_sequence.h"
#include "template_builder.h"
#include "sandbox_fixture.h"
#include "win/platform_control.h"

namespace {

// Drives edit controls through window messages and simulated input, then compares their text,
// selection, modify flag and the notifications their parent receives. Three of the four tests walk
// a table, and each row gets a new parent or dialog so that no state carries over from the row
// before. The mouse test builds a dialog template in memory, which the dialog procedure fills at
// WM_INITDIALOG. A modal script then plays one Action per call and, once the row's list is used
// up, reads the result and ends the dialog.
class EditTest : public testing_support::SandboxTest {};

constexpr UINT kId = 1016;

HWND MakeEdit(HWND parent, DWORD style)
{
    // For a child window the HMENU argument carries the control id, which later comes back in the
    // parent's WM_COMMAND; going through uintptr_t widens it to pointer size before the cast.
    return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
}

std::u16string TextOf(HWND window)
{
    // Holds 63 characters and the terminator; GetWindowTextW cuts anything longer, so a row with a
    // longer expected text needs a larger buffer.
    WCHAR buffer[64];
    GetWindowTextW(window, buffer, 64);
    return buffer;
}

TEST_F(EditTest, OwnTextChangeAndTypingReportUpdateThenChange)
{
    using ui_test::Command;
    struct Case {
        const char* name;
        DWORD style;
        UINT limit;  // 0: none
        std::function<void(HWND)> act;
        std::u16string text;
        std::vector<WORD> codes;  // notification codes the parent hears, in order
    };
    // Typing reports one pair per character, so "12" gives four codes. With a limit of 2, "123"
    // gives the same four and then EN_MAXTEXT for the refused 3.
    const Case cases[] = {
        {"SetWindowText", 0, 0, [](HWND e) { SetWindowTextW(e, u"Chapter"); }, u"Chapter", {EN_UPDATE, EN_CHANGE}},
        {"SetWindowText to the same text", 0, 0, [](HWND e) { SetWindowTextW(e, u""); }, u"", {EN_UPDATE, EN_CHANGE}},
        {"typing two characters",
         0,
         0,
         [](HWND e) { platform::TypeText(e, u"12"); },
         u"12",
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
        {"a letter into a number field", ES_NUMBER, 0, [](HWND e) { platform::TypeText(e, u"a"); }, u"", {}},
        {"typing into a read-only field", ES_READONLY, 0, [](HWND e) { platform::TypeText(e, u"1"); }, u"", {}},
        {"typing past the limit",
         0,
         2,
         [](HWND e) { platform::TypeText(e, u"123"); },
         u"12",
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
        {"backspace on an empty field", 0, 0, [](HWND e) { platform::PressKey(e, VK_BACK); }, u"", {}},
        // The limit binds typing only: the control's own text is taken whole.
        {"SetWindowText past the limit",
         0,
         2,
         [](HWND e) { SetWindowTextW(e, u"12345"); },
         u"12345",
         {EN_UPDATE, EN_CHANGE}},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        HWND edit = MakeEdit(parent, c.style);
        // Sent before the recorder exists, so only what the row's action causes is compared. A row
        // with 0 keeps the control's default limit.
        if (c.limit) SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
        ui_test::Recorder recorder;
        recorder.Watch(parent);
        recorder.Ignore({WM_SETFOCUS, WM_KILLFOCUS});
        c.act(edit);
        std::vector<ui_test::Expected> expected;
        // An empty code list leaves the expected sequence empty, which is how the refusing rows
        // state that the parent hears nothing.
        for (WORD code : c.codes) expected.push_back(Command(parent, kId, code));
        ui_test::ExpectSequence(recorder, expected, c.name);
        EXPECT_EQ(TextOf(edit), c.text) << c.name;
        DestroyWindow(parent);
    }
}

TEST_F(EditTest, OwnTextChangeIsNotAModification)
{
    HWND parent = ui_test::MakeParent();
    HWND edit = MakeEdit(parent, 0);
    platform::TypeText(edit, u"x");
    // The flag has to be seen set first; otherwise the later check for FALSE would also pass on a
    // control that never sets it.
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SetWindowTextW(edit, u"reset");
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // Replacing a selection in the middle keeps the rest.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    // The selection 1 to 3 covers "es" of "reset", so "r", "EE" and "et" remain.
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"EE"));
    EXPECT_EQ(TextOf(edit), u"rEEet");
    // The caret ends behind the inserted text, at 1 + 2 = 3 with nothing selected. Starting from 0
    // makes the checks fail if the message writes nothing back.
    DWORD from = 0, to = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 3u);
    EXPECT_EQ(to, 3u);
}

}  // namespace

namespace {

// Enter breaks a multi-line edit's line with a carriage return and a line feed, and the caret
// keys and deletions take that break as one step; a single-line edit takes no break at all.
TEST_F(EditTest, EnterBreaksAMultiLineEditWithCarriageReturnAndLineFeed)
{
    struct Case {
        const char* name;
        DWORD style;
        std::function<void(HWND)> act;
        std::u16string text;
    };
    // The rows capture this lambda by reference, so it must stay in scope for as long as the table
    // is used.
    auto type = [](HWND e, const char16_t* text) { platform::TypeText(e, text); };
    const Case cases[] = {
        {"Enter between two words", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"CD");
         },
         u"AB\r\nCD"},
        {"backspace after the break removes it whole", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             platform::PressKey(e, VK_BACK);
         },
         u"AB"},
        {"left over the break, then typing", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"C");
             // The caret starts at 5, behind "C". The first step takes it to 4 and the second
             // crosses both break characters to 2, where "x" goes in; a step per character would
             // stop at 3, between the two.
             platform::PressKey(e, VK_LEFT);
             platform::PressKey(e, VK_LEFT);
             type(e, u"x");
         },
         u"ABx\r\nC"},
        {"delete before the break removes it whole", ES_MULTILINE,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"C");
             // The expected text needs Home to reach position 0, not the start of the second line.
             // Two steps right then stop at 2, just before the break, and one Delete removes both
             // of its characters.
             platform::PressKey(e, VK_HOME);
             platform::PressKey(e, VK_RIGHT);
             platform::PressKey(e, VK_RIGHT);
             platform::PressKey(e, VK_DELETE);
         },
         u"ABC"},
        {"no break in a single-line edit", 0,
         [&](HWND e) {
             type(e, u"AB");
             platform::PressKey(e, VK_RETURN);
             type(e, u"CD");
         },
         u"ABCD"},
    };
    for (const Case& c : cases) {
        HWND parent = ui_test::MakeParent();
        // Created here rather than through MakeEdit, whose height is fixed at 20; this one is 60
        // high.
        HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 100, 60, parent,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr, nullptr);
        SetFocus(edit);
        c.act(edit);
        EXPECT_EQ(TextOf(edit), c.text) << c.name;
        DestroyWindow(parent);
    }
}

}  // namespace

namespace {

// These ids tie the template, the texts set at WM_INITDIALOG and the rows' actions together, so a
// new field needs an entry in each.
enum : int { kNumber = 201, kNameField = 202, kPassword = 203, kNotesField = 204, kShownOnly = 205 };

std::vector<BYTE> FieldsDialog()
{
    ui_test::TemplateBuilder b(false, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 200, 120, u"Fields");
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    b.Add({kShown | ES_NUMBER, 7, 7, 60, 14, kNumber, ui_test::kEdit, u"", u""});
    b.Add({kShown | ES_AUTOHSCROLL, 7, 25, 120, 14, kNameField, ui_test::kEdit, u"", u""});
    b.Add({kShown | ES_PASSWORD, 7, 43, 120, 14, kPassword, ui_test::kEdit, u"", u""});
    b.Add({kShown | ES_MULTILINE | ES_WANTRETURN, 7, 61, 120, 30, kNotesField, ui_test::kEdit, u"", u""});
    b.Add({kShown | ES_READONLY, 7, 95, 120, 14, kShownOnly, ui_test::kEdit, u"", u""});
    return b.Bytes();
}

// Nothing here ends the dialog; that is left to the test's script. Returning TRUE for
// WM_INITDIALOG lets the dialog manager choose the first focus, so each row starts with a mouse
// action on its own field.
INT_PTR CALLBACK FieldsProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    SetDlgItemTextW(dialog, kNumber, u"1");
    SetDlgItemTextW(dialog, kNameField, u"Hans M\u00fcller");
    SetDlgItemTextW(dialog, kPassword, u"secret word");
    SetDlgItemTextW(dialog, kNotesField, u"first\r\nsecond");
    // ES_READONLY stops the user's typing, not text set by the program.
    SetDlgItemTextW(dialog, kShownOnly, u"kept");
    return TRUE;
}

// What a person does to a field of the dialog: the mouse at its left or right end, a key, typing.
struct Action {
    // Rows fill this struct by position, so reordering its members changes what the helper lambdas
    // build.
    enum Kind { Click, ShiftClick, DoubleClick, Key, Type } kind;
    int field = 0;
    bool rightEnd = false;  // the mouse at the field's right end, past its text, else at its left end
    int key = 0;
    unsigned modifiers = 0;
    std::u16string text;
};

void Act(HWND dialog, const Action& a)
{
    // Key and Type actions leave the field at 0, an id the template does not use, and take neither
    // the handle nor the coordinates below.
    const HWND field = GetDlgItem(dialog, a.field);
    RECT client{};
    GetClientRect(field, &client);
    const int x = a.rightEnd ? client.right - 2 : 1, y = client.bottom / 2;
    switch (a.kind) {
    case Action::Click: platform::ClickWindow(field, x, y); break;
    case Action::ShiftClick:
        // Shift has to be down for the whole click and up again afterwards, or the actions that
        // follow would run with it held.
        platform::SetKeyDown(VK_SHIFT, true);
        platform::ClickWindow(field, x, y);
        platform::SetKeyDown(VK_SHIFT, false);
        break;
    case Action::DoubleClick: platform::DoubleClickWindow(field, x, y); break;
    // No window is named for keys and text, so they depend on an earlier click having put the
    // focus on the row's field.
    case Action::Key: platform::PostKeyPress(nullptr, a.key, a.modifiers); break;
    case Action::Type: platform::PostText(nullptr, a.text); break;
    }
}

// A click puts the caret where the person clicked (after the last character right of the text), a
// double-click selects the word under the mouse, Ctrl+A the whole text, in a modal dialog whose
// loop takes the keys and the characters they type as a person's.
TEST_F(EditTest, ClicksDoubleClicksAndControlAPlaceTheCaretAndSelect)
{
    const auto click = [](int field, bool right) { return Action{Action::Click, field, right}; };
    const auto shiftClick = [](int field, bool right) { return Action{Action::ShiftClick, field, right}; };
    const auto doubleClick = [](int field, bool right) { return Action{Action::DoubleClick, field, right}; };
    const auto type = [](const char16_t* text) { return Action{Action::Type, 0, false, 0, 0, text}; };
    const Action selectAll{Action::Key, 0, false, 'A', platform::kControlKey};
    const Action end{Action::Key, 0, false, VK_END};
    struct Case {
        const char* name;
        int field;
        std::vector<Action> actions;
        std::u16string text;
        // Character positions with the end excluded: 5 to 11 is the last word of the
        // eleven-character name, and equal values mean a bare caret.
        DWORD from, to;  // the selection at the end
    };
    // In the double-click row on the number, "1" becomes "01", then "015" after End and 5, and the
    // double-click selects all three digits for "7" to replace. On the first word of the name the
    // selection stops before the space, which therefore survives the typing. The password is
    // selected across its space, 0 to 11.
    const Case cases[] = {
        {"a click right of the number, then a digit", kNumber, {click(kNumber, true), type(u"0")}, u"10", 2, 2},
        {"a click left of the number, then a digit", kNumber, {click(kNumber, false), type(u"0")}, u"01", 1, 1},
        {"Ctrl+A, then a digit, replaces the number",
         kNumber,
         {click(kNumber, true), selectAll, type(u"3")},
         u"3",
         1,
         1},
        {"a double-click on the number, then a digit, replaces it",
         kNumber,
         {click(kNumber, false), type(u"0"), end, type(u"5"), doubleClick(kNumber, true), type(u"7")},
         u"7",
         1,
         1},
        {"a double-click on the last word selects it",
         kNameField,
         {doubleClick(kNameField, true)},
         u"Hans M\u00fcller",
         5,
         11},
        {"a double-click on the first word, then typing, replaces it",
         kNameField,
         {doubleClick(kNameField, false), type(u"J\u00fcrgen")},
         u"J\u00fcrgen M\u00fcller",
         6,
         6},
        {"Shift and a click stretch the selection from the caret",
         kNameField,
         {click(kNameField, true), shiftClick(kNameField, false)},
         u"Hans M\u00fcller",
         0,
         11},
        {"a double-click in a password selects all of it",
         kPassword,
         {doubleClick(kPassword, false)},
         u"secret word",
         0,
         11},
        {"Ctrl+A in a multi-line field",
         kNotesField,
         {click(kNotesField, false), selectAll},
         u"first\r\nsecond",
         0,
         13},
        {"Ctrl+A in a read-only field selects without changing it",
         kShownOnly,
         {click(kShownOnly, false), selectAll, type(u"x")},
         u"kept",
         0,
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t next = 0;
        std::u16string text;
        // No row expects 99, so a selection that was never read back fails the comparison.
        DWORD from = 99, to = 99;
        // One action per call lets the dialog's loop handle the posted input before the next
        // action or the final reading.
        platform::SetModalScript([&](HWND dialog, int) {
            if (next < c.actions.size()) {
                Act(dialog, c.actions[next++]);
                return true;
            }
            const HWND field = GetDlgItem(dialog, c.field);
            EXPECT_EQ(GetFocus(), field);
            // Text and selection are copied out before EndDialog, because the fields no longer
            // exist once the modal call returns.
            text = TextOf(field);
            SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            EndDialog(dialog, IDOK);
            return true;
        });
        std::vector<BYTE> bytes = FieldsDialog();
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &FieldsProc, 0);
        // The script refers to locals of this iteration, so it is removed before they go out of
        // scope.
        platform::SetModalScript(nullptr);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

}  // namespace
