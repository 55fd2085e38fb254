// The keys of a modal dialog, posted as a person presses them and taken by the dialog manager in
// the dialog's loop: Tab and Shift+Tab along the tab stops (greyed ones skipped), the arrows in a
// group of radio buttons (greyed and hidden ones skipped, the one reached chosen), Enter on the
// default or the focused push button, Escape, access keys of labels, group boxes and buttons (with
// Alt, or alone where the focused control takes no characters), and the keys a control keeps.
#include <functional>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "template_builder.h"

namespace {

class DialogKeysTest : public testing_support::SandboxTest {};

using ui_test::TemplateBuilder;

enum : int {
    kNameLabel = 100,
    kName = 101,
    kSideBox = 102,
    kOneSided = 103,
    kTwoSided = 104,
    kBooklet = 105,  // greyed
    kHidden = 106,   // not shown
    kCollate = 107,
    kGreyField = 108,
    kNotes = 109,  // multi-line, Enter breaks its lines
    kPaper = 110,
    kApply = 111,
};

std::vector<BYTE> OptionsDialog()
{
    TemplateBuilder b(false, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 240, 200,
                      u"Options");
    constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
    b.Add({kShown | SS_LEFT | WS_GROUP, 7, 7, 40, 8, kNameLabel, ui_test::kStatic, u"", u"&Name:"});
    b.Add({kShown | WS_TABSTOP | ES_AUTOHSCROLL, 50, 5, 80, 14, kName, ui_test::kEdit, u"", u""});
    b.Add({kShown | BS_GROUPBOX, 7, 22, 120, 60, kSideBox, ui_test::kButton, u"", u"&Side"});
    b.Add({kShown | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 32, 80, 10, kOneSided, ui_test::kButton, u"",
           u"&One-sided"});
    b.Add({kShown | BS_AUTORADIOBUTTON, 12, 44, 80, 10, kTwoSided, ui_test::kButton, u"", u"&Two-sided"});
    b.Add({kShown | BS_AUTORADIOBUTTON | WS_DISABLED, 12, 56, 80, 10, kBooklet, ui_test::kButton, u"", u"&Booklet"});
    b.Add({WS_CHILD | BS_AUTORADIOBUTTON, 12, 68, 80, 10, kHidden, ui_test::kButton, u"", u"&Hidden"});
    b.Add({kShown | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 7, 88, 80, 10, kCollate, ui_test::kButton, u"",
           u"&Collate"});
    b.Add({kShown | WS_TABSTOP | WS_DISABLED, 7, 102, 80, 14, kGreyField, ui_test::kEdit, u"", u""});
    b.Add({kShown | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN, 7, 120, 120, 30, kNotes, ui_test::kEdit, u"", u""});
    b.Add({kShown | WS_TABSTOP | CBS_DROPDOWNLIST, 140, 5, 90, 80, kPaper, ui_test::kComboBox, u"", u""});
    b.Add({kShown | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 70, 180, 50, 14, kApply, ui_test::kButton, u"", u"&Apply"});
    b.Add({kShown | BS_DEFPUSHBUTTON | WS_TABSTOP, 125, 180, 50, 14, IDOK, ui_test::kButton, u"", u"OK"});
    b.Add({kShown | BS_PUSHBUTTON | WS_TABSTOP, 180, 180, 50, 14, IDCANCEL, ui_test::kButton, u"", u"Cancel"});
    return b.Bytes();
}

int g_applied = 0;
bool g_applyOpensOptions = false;
// Chooses the side instead of One-sided, greying or hiding controls as it likes.
std::function<void(HWND dialog)> g_prepare;
// What the dialog opened over the dialog answers to its WM_INITDIALOG, after setting the focus
// itself where it likes.
std::function<INT_PTR(HWND dialog)> g_innerStart;

INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return g_innerStart(dialog);
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam));
    return message == WM_COMMAND;
}

// One-sided chosen and two papers listed; Apply counts its presses (and opens the dialog again
// over itself when asked to, or the inner dialog when that has a start), OK and Cancel end the
// dialog.
INT_PTR CALLBACK OptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        if (g_prepare) g_prepare(dialog);
        else CheckRadioButton(dialog, kOneSided, kHidden, kOneSided);
        for (const char16_t* paper : {u"A4", u"Letter"})
            SendDlgItemMessageW(dialog, kPaper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(paper));
        SendDlgItemMessageW(dialog, kPaper, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message != WM_COMMAND || HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED) return FALSE;
    const int id = LOWORD(static_cast<DWORD>(wParam));
    if (id == kApply && ++g_applied == 1 && (g_applyOpensOptions || g_innerStart)) {
        std::vector<BYTE> bytes = OptionsDialog();
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), dialog,
                                g_innerStart ? &InnerProc : &OptionsProc, 0);
    }
    if (id == IDOK || id == IDCANCEL) EndDialog(dialog, id);
    return TRUE;
}

struct Press {
    int key;
    unsigned modifiers = 0;
};

// What the dialog shows once the keys were taken.
struct Seen {
    int focus = 0;
    int checkedRadio = 0;
    bool collate = false;
};

TEST_F(DialogKeysTest, KeysMoveTheFocusPressButtonsAndEndTheDialogAsTheDialogManagerDoes)
{
    constexpr Press kTab{VK_TAB}, kBackTab{VK_TAB, platform::kShiftKey}, kDown{VK_DOWN}, kUp{VK_UP}, kEnter{VK_RETURN},
        kEscape{VK_ESCAPE};
    const auto alt = [](char letter) { return Press{letter, platform::kAltKey}; };
    struct Case {
        const char* name;
        std::vector<Press> keys;  // from the first field, which has the focus when the dialog opens
        int focus;                // 0: the dialog ended
        int checkedRadio = kOneSided;
        INT_PTR result = 0;  // 0: still open
        int applied = 0;
        bool collate = false;
    };
    const Case cases[] = {
        {"Tab passes the group box for the checked radio button", {kTab}, kOneSided},
        {"Tab passes the greyed field", {kTab, kTab, kTab}, kNotes},
        {"Shift+Tab from the first control goes round to the last", {kBackTab}, IDCANCEL},
        {"Down chooses the next radio button of the group", {kTab, kDown}, kTwoSided, kTwoSided},
        {"the arrows pass greyed and hidden buttons, round the group", {kTab, kDown, kDown}, kOneSided},
        {"Up goes round the group backwards", {kTab, kUp}, kTwoSided, kTwoSided},
        {"Tab comes back to the radio button chosen", {kTab, kDown, kBackTab, kTab}, kTwoSided, kTwoSided},
        {"Enter presses the default button", {kEnter}, 0, kOneSided, IDOK},
        {"Enter presses the focused push button", {kBackTab, kBackTab, kBackTab, kEnter}, kApply, kOneSided, 0, 1},
        {"Escape cancels", {kTab, kEscape}, 0, kOneSided, IDCANCEL},
        {"a label's access key gives its field the focus", {kTab, alt('N')}, kName},
        {"a group box's access key goes to its chosen radio button",
         {kTab, kDown, kBackTab, alt('S')},
         kTwoSided,
         kTwoSided},
        {"a radio button's access key chooses it", {alt('T')}, kTwoSided, kTwoSided},
        {"a greyed button's access key does nothing", {alt('B')}, kName},
        {"a hidden button's access key does nothing", {alt('H')}, kName},
        {"a check box's access key checks it", {alt('C')}, kCollate, kOneSided, 0, 0, true},
        {"a push button's access key presses it", {alt('A')}, kApply, kOneSided, 0, 1},
        {"a letter alone is an access key on a button", {kTab, Press{'C'}}, kCollate, kOneSided, 0, 0, true},
        {"a letter alone is typed into a field", {Press{'C'}}, kName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_applied = 0;
        size_t next = 0;
        Seen seen;
        platform::SetModalScript([&](HWND dialog, int) {
            if (next < c.keys.size()) {
                platform::PostKeyPress(nullptr, c.keys[next].key, c.keys[next].modifiers);
                ++next;
                return true;
            }
            seen.focus = GetDlgCtrlID(GetFocus());
            for (int id = kOneSided; id <= kHidden; ++id)
                if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) seen.checkedRadio = id;
            seen.collate = IsDlgButtonChecked(dialog, kCollate) == BST_CHECKED;
            EndDialog(dialog, 0);
            return true;
        });
        std::vector<BYTE> bytes = OptionsDialog();
        const INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()),
                                                       nullptr, &OptionsProc, 0);
        platform::SetModalScript(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_applied, c.applied);
        if (c.result) continue;
        EXPECT_EQ(seen.focus, c.focus);
        EXPECT_EQ(seen.checkedRadio, c.checkedRadio);
        EXPECT_EQ(seen.collate, c.collate);
    }
}

// The keys a control keeps for itself, told through WM_GETDLGCODE: a multi-line field that breaks
// lines with Enter takes it while Tab leaves it; a field takes the letters; a dropped list takes
// Enter and Escape, closing; Enter on a push button makes it look the default one while the
// focus is there, and the dialog's default button looks it again once the focus leaves.
TEST_F(DialogKeysTest, ControlsKeepTheKeysTheyAskFor)
{
    constexpr Press kTab{VK_TAB}, kBackTab{VK_TAB, platform::kShiftKey}, kEnter{VK_RETURN}, kEscape{VK_ESCAPE};
    struct Step {
        Press key;
        std::function<void(HWND dialog)> look;  // after the key, at the dialog's next idle
    };
    const auto text = [](HWND dialog, int id) {
        WCHAR buffer[64] = {};
        GetDlgItemTextW(dialog, id, buffer, 64);
        return std::u16string(buffer);
    };
    const auto looksDefault = [](HWND dialog, int id) {
        return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    const Step steps[] = {
        {Press{'P'}, [&](HWND d) { EXPECT_EQ(text(d, kName), u"p") << "typed into the field"; }},
        {kTab, [](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kOneSided)); }},
        {kTab, {}},
        {kTab, [](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kNotes)); }},
        {Press{'X'}, {}},
        {kEnter,
         [&](HWND d) {
             EXPECT_EQ(text(d, kNotes), u"x\r\n") << "Enter broke the line";
             EXPECT_EQ(GetFocus(), GetDlgItem(d, kNotes));
         }},
        {kTab, [](HWND d) { EXPECT_EQ(GetFocus(), GetDlgItem(d, kPaper)) << "Tab left the multi-line field"; }},
        {Press{VK_DOWN, platform::kAltKey},
         [](HWND d) { EXPECT_TRUE(SendDlgItemMessageW(d, kPaper, CB_GETDROPPEDSTATE, 0, 0)) << "Alt+Down"; }},
        {Press{VK_DOWN}, {}},
        {kEnter,
         [](HWND d) {
             EXPECT_FALSE(SendDlgItemMessageW(d, kPaper, CB_GETDROPPEDSTATE, 0, 0));
             EXPECT_EQ(SendDlgItemMessageW(d, kPaper, CB_GETCURSEL, 0, 0), 1) << "the list took Enter";
         }},
        {Press{VK_DOWN, platform::kAltKey}, {}},
        {kEscape,
         [](HWND d) { EXPECT_FALSE(SendDlgItemMessageW(d, kPaper, CB_GETDROPPEDSTATE, 0, 0)) << "the list took Esc"; }},
        {kTab,
         [&](HWND d) {
             EXPECT_EQ(GetFocus(), GetDlgItem(d, kApply));
             EXPECT_TRUE(looksDefault(d, kApply));
             EXPECT_FALSE(looksDefault(d, IDOK));
         }},
        {kBackTab,
         [&](HWND d) {
             EXPECT_FALSE(looksDefault(d, kApply));
             EXPECT_TRUE(looksDefault(d, IDOK)) << "the default button looks it again";
         }},
        {kEnter, {}},
    };
    size_t next = 0;
    std::function<void(HWND)> pending;
    platform::SetModalScript([&](HWND dialog, int) {
        if (pending) pending(dialog);
        pending = nullptr;
        if (next >= std::size(steps)) return false;
        SCOPED_TRACE(next);
        platform::PostKeyPress(nullptr, steps[next].key.key, steps[next].key.modifiers);
        pending = steps[next].look;
        ++next;
        return true;
    });
    std::vector<BYTE> bytes = OptionsDialog();
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &OptionsProc, 0);
    platform::SetModalScript(nullptr);
    EXPECT_EQ(next, std::size(steps));
    EXPECT_EQ(result, IDOK) << "Enter in the paper list, closed, presses the default button";
}

// A dialog opened from a button and closed with Escape gives the focus back to that button, so that
// the keys go on where they were.
TEST_F(DialogKeysTest, TheFocusComesBackWhenADialogOverTheDialogCloses)
{
    g_applied = 0;
    g_applyOpensOptions = true;
    HWND focusAfter = nullptr, apply = nullptr;
    int rounds = 0;
    platform::SetModalScript([&](HWND dialog, int depth) {
        switch (rounds++) {
        case 0: platform::PostKeyPress(nullptr, 'A', platform::kAltKey); return true;
        case 1:
            EXPECT_EQ(depth, 2) << "Apply opened the dialog over the dialog";
            platform::PostKeyPress(nullptr, VK_ESCAPE);
            return true;
        case 2:
            focusAfter = GetFocus();
            apply = GetDlgItem(dialog, kApply);
            platform::PostKeyPress(nullptr, VK_ESCAPE);
            return true;
        default: return false;
        }
    });
    std::vector<BYTE> bytes = OptionsDialog();
    const INT_PTR result =
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &OptionsProc, 0);
    platform::SetModalScript(nullptr);
    g_applyOpensOptions = false;
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(focusAfter, apply);
}

}  // namespace

namespace {

// The controls a dialog's procedure changed while it started decide where its focus starts: the
// first tab stop shown and not greyed, and for a radio group whose tab stop the template left on
// a button not chosen, the button chosen. Tab comes into that group at the button chosen and goes
// on past the group's other tab stop, both ways.
TEST_F(DialogKeysTest, TheFocusStartsAtTheFirstControlThatCanTakeIt)
{
    const auto grey = [](HWND dialog, int id) { EnableWindow(GetDlgItem(dialog, id), FALSE); };
    const auto twoSided = [](HWND dialog) { CheckDlgButton(dialog, kTwoSided, BST_CHECKED); };
    const struct {
        const char* name;
        std::function<void(HWND)> prepare;
        std::vector<Press> keys;
        int focus;
    } cases[] = {
        {"as the template has it", {}, {}, kName},
        {"the first field greyed",
         [&](HWND d) {
             CheckRadioButton(d, kOneSided, kHidden, kOneSided);
             grey(d, kName);
         },
         {},
         kOneSided},
        {"the first field hidden",
         [](HWND d) {
             CheckRadioButton(d, kOneSided, kHidden, kOneSided);
             ShowWindow(GetDlgItem(d, kName), SW_HIDE);
         },
         {},
         kOneSided},
        {"the group's tab stop on a button not chosen",
         [&](HWND d) {
             twoSided(d);
             grey(d, kName);
         },
         {},
         kTwoSided},
        {"Tab into the group", twoSided, {{VK_TAB}}, kTwoSided},
        {"Tab past the group", twoSided, {{VK_TAB}, {VK_TAB}}, kCollate},
        {"Shift+Tab into the group", twoSided, {{VK_TAB}, {VK_TAB}, {VK_TAB, platform::kShiftKey}}, kTwoSided},
        {"Shift+Tab past the group",
         twoSided,
         {{VK_TAB}, {VK_TAB}, {VK_TAB, platform::kShiftKey}, {VK_TAB, platform::kShiftKey}},
         kName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_prepare = c.prepare;
        size_t next = 0;
        int focus = 0;
        platform::SetModalScript([&](HWND dialog, int) {
            if (next < c.keys.size()) {
                platform::PostKeyPress(nullptr, c.keys[next].key, c.keys[next].modifiers);
                ++next;
                return true;
            }
            focus = GetDlgCtrlID(GetFocus());
            EndDialog(dialog, 0);
            return true;
        });
        std::vector<BYTE> bytes = OptionsDialog();
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &OptionsProc, 0);
        platform::SetModalScript(nullptr);
        g_prepare = nullptr;
        EXPECT_EQ(focus, c.focus);
    }
}

// A dialog whose WM_INITDIALOG answers FALSE without setting a focus of its own, opened from a
// button of another dialog, takes the focus when it starts (its first tab stop, else the dialog
// itself), so that the keys reach it: Tab moves on in it and Escape cancels it, giving the focus
// back to the button. One that set the focus itself keeps it there.
TEST_F(DialogKeysTest, ADialogThatSetsNoFocusTakesItWhenItStarts)
{
    const struct {
        const char* name;
        std::function<INT_PTR(HWND)> start;
        int focus;   // when the inner dialog starts; -1: the dialog itself
        int tabbed;  // after a Tab; -1: the dialog itself
    } cases[] = {
        {"sets none", [](HWND) { return FALSE; }, kName, kOneSided},
        {"sets it itself",
         [](HWND d) {
             SetFocus(GetDlgItem(d, kCollate));
             return FALSE;
         },
         kCollate, kNotes},
        {"has no control to take it",
         [](HWND d) {
             for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) EnableWindow(c, FALSE);
             return FALSE;
         },
         -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_applied = 0;
        g_innerStart = c.start;
        int rounds = 0, focus = 0, tabbed = 0;
        HWND focusAfter = nullptr, apply = nullptr;
        const auto idOf = [](HWND dialog) { return GetFocus() == dialog ? -1 : GetDlgCtrlID(GetFocus()); };
        platform::SetModalScript([&](HWND dialog, int depth) {
            switch (rounds++) {
            case 0: platform::PostKeyPress(nullptr, 'A', platform::kAltKey); return true;
            case 1:
                EXPECT_EQ(depth, 2) << "Apply opened the dialog over the dialog";
                focus = idOf(dialog);
                platform::PostKeyPress(nullptr, VK_TAB);
                return true;
            case 2:
                tabbed = idOf(dialog);
                platform::PostKeyPress(nullptr, VK_ESCAPE);
                return true;
            case 3:
                focusAfter = GetFocus();
                apply = GetDlgItem(dialog, kApply);
                EndDialog(dialog, 0);
                return true;
            default: return false;
            }
        });
        std::vector<BYTE> bytes = OptionsDialog();
        DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), nullptr, &OptionsProc, 0);
        platform::SetModalScript(nullptr);
        g_innerStart = nullptr;
        EXPECT_EQ(rounds, 4) << "Escape ended the dialog over the dialog";
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(tabbed, c.tabbed);
        ASSERT_NE(apply, nullptr);
        EXPECT_EQ(focusAfter, apply);
    }
}

}  // namespace
