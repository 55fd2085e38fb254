// The print command's property sheets and the script that plays them headless. The sheets are
// the driver's own, reached as an application and the printers folder reach them; the script
// acts through the platform's simulated input and messages, as a person at the sheet would.
#include "print_sheets.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "auth/auth_settings.h"
#include "dialog_picture.h"
#include "print_credentials.h"
#include "print_form.h"
#include "print_settings.h"
#include "printer_facts.h"
#include "devmode_block.h"
#include "rules_note.h"
#include "settings_file/easy_set_store.h"
#include "win/advapi32.h"
#include "win/commctrl.h"
#include "win/commdlg.h"
#include "win/kernel32.h"
#include "win/platform_control.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace qelprint {
namespace {

constexpr char16_t kSettingsKey[] = u"Software\\QELMAR Print Command\\Sheet Settings";

struct StepShape {
    const char* verb;
    size_t minArguments, maxArguments;
};
constexpr StepShape kStepShapes[] = {
    {"page", 1, 1},  {"click", 1, 2},  {"rclick", 1, 2}, {"select", 2, 2}, {"key", 1, 1},  {"type", 1, 1},
    {"ok", 0, 0},    {"cancel", 0, 0}, {"apply", 0, 0},  {"file", 1, 1},   {"drop", 1, 1}, {"menu", 1, 1},
    {"hover", 1, 2}, {"wheel", 2, 2},  {"answer", 1, 1}, {"dclick", 1, 2}, {"wait", 1, 1},
};

struct KeyName {
    const char* name;
    int virtualKey;
};
constexpr KeyName kKeyNames[] = {
    {"tab", VK_TAB},      {"enter", VK_RETURN},  {"escape", VK_ESCAPE}, {"space", VK_SPACE}, {"left", VK_LEFT},
    {"right", VK_RIGHT},  {"up", VK_UP},         {"down", VK_DOWN},     {"home", VK_HOME},   {"end", VK_END},
    {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT}, {"f4", VK_F4},
};

// Modifiers held around a key, written before its name in any order: "alt+down", "ctrl+shift+tab".
struct ModifierName {
    std::string_view prefix;
    unsigned modifier;
};
constexpr ModifierName kModifierNames[] = {
    {"ctrl+", platform::kControlKey}, {"shift+", platform::kShiftKey}, {"alt+", platform::kAltKey}};

struct KeyChord {
    int virtualKey = 0;  // 0: no key of that name
    unsigned modifiers = 0;
};

bool ParseNumber(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    value = std::stoi(text);
    return true;
}

struct AnswerName {
    const char* name;
    int id;
};
constexpr AnswerName kAnswerNames[] = {
    {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}, {"retry", IDRETRY}, {"ignore", IDIGNORE},
};

int AnswerOf(const std::string& name)
{
    for (const AnswerName& answer : kAnswerNames)
        if (name == answer.name) return answer.id;
    return 0;
}

const char* AnswerText(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

KeyChord ChordOf(std::string_view name)
{
    KeyChord chord;
    for (bool more = true; more;) {
        more = false;
        for (const ModifierName& m : kModifierNames)
            if (name.size() > m.prefix.size() && name.substr(0, m.prefix.size()) == m.prefix) {
                chord.modifiers |= m.modifier;
                name.remove_prefix(m.prefix.size());
                more = true;
            }
    }
    for (const KeyName& key : kKeyNames)
        if (name == key.name) chord.virtualKey = key.virtualKey;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        chord.virtualKey = std::toupper(static_cast<unsigned char>(name[0]));
    return chord;
}

// Checks a step's arguments; "" when it is well formed, else what was expected.
std::string CheckStep(const SheetStep& step)
{
    const StepShape* shape = nullptr;
    for (const StepShape& s : kStepShapes)
        if (step.verb == s.verb) shape = &s;
    if (!shape)
        return "expected page, click, rclick, select, key, type, ok, cancel, apply, file, drop, menu, hover, wheel, "
               "answer, dclick or wait";
    if (step.arguments.size() < shape->minArguments || step.arguments.size() > shape->maxArguments)
        return "expected " + std::to_string(shape->minArguments) +
               (shape->maxArguments > shape->minArguments ? " or " + std::to_string(shape->maxArguments)
                                                          : std::string()) +
               " arguments after " + step.verb;
    if (step.verb == "key") return ChordOf(step.arguments[0]).virtualKey ? "" : "expected a key name";
    if (step.verb == "answer")
        return AnswerOf(step.arguments[0]) ? "" : "expected ok, cancel, yes, no, retry or ignore after answer";
    if (step.verb == "type" || step.verb == "file" || step.verb == "menu" || step.verb == "wait") return "";
    int number = 0;
    // A point left of or above the client area lies on the window's frame (its caption, the close
    // box): its coordinates are negative. The wheel's notches may go either way: "-3" scrolls up.
    const bool point = step.arguments.size() == 2 &&
                       (step.verb == "click" || step.verb == "rclick" || step.verb == "dclick" || step.verb == "hover");
    for (size_t i = 0; i < step.arguments.size(); ++i) {
        const std::string& argument = step.arguments[i];
        const bool mayBeNegative = point || (step.verb == "wheel" && i == 1);
        const bool negative = mayBeNegative && argument.size() > 1 && argument[0] == '-';
        if (!ParseNumber(negative ? argument.substr(1) : argument, number))
            return "expected a number, not '" + argument + "'";
    }
    if (step.verb == "page" && number < 1) return "expected a page number from 1";
    return "";
}

int Number(const std::string& text)
{
    int value = 0;
    if (!text.empty() && text[0] == '-' && ParseNumber(text.substr(1), value)) return -value;
    ParseNumber(text, value);
    return value;
}

bool IsSheet(HWND dialog) { return SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }

// How many pages a sheet has: the items of its tab control.
LRESULT PageCount(HWND sheet)
{
    const auto tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    return SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
}

HWND CurrentPage(HWND dialog)
{
    return IsSheet(dialog) ? reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETCURRENTPAGEHWND, 0, 0)) : dialog;
}

std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    std::u16string text = name;
    for (char16_t& c : text) c = static_cast<char16_t>(c < 128 ? std::tolower(c) : c);
    return text;
}

// Control `id` of a shown child dialog of `window`, at any depth: a page of a dialog that hosts
// pages of its own (a tab control over child dialogs), My Tab's panel of copied controls and the
// frames inside it that hold controls of their own, as the dialog manager's Tab reaches them.
HWND ControlOfChildDialog(HWND window, int id)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const bool holdsControls = (GetWindowLongW(child, GWL_STYLE) & DS_CONTROL) ||
                                   (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
        if (!IsWindowVisible(child) || !holdsControls) continue;
        if (HWND control = GetDlgItem(child, id)) return control;
        if (HWND control = ControlOfChildDialog(child, id)) return control;
    }
    return nullptr;
}

HWND ControlOf(HWND dialog, int id)
{
    HWND page = CurrentPage(dialog);
    if (HWND control = page ? GetDlgItem(page, id) : nullptr) return control;
    if (HWND control = GetDlgItem(dialog, id)) return control;
    if (HWND control = ControlOfChildDialog(dialog, id)) return control;
    return page ? ControlOfChildDialog(page, id) : nullptr;
}

// The step as the script wrote it, to name it in a message.
std::string StepText(const SheetStep& step)
{
    std::string text = step.verb;
    for (const std::string& argument : step.arguments) text += " " + argument;
    return text;
}

// Tells on standard error that a step reached nothing a person could have reached, and why.
void Miss(const SheetStep& step, const std::string& why)
{
    std::fprintf(stderr, "qelprint: script line %d: '%s' hits nothing: %s\n", step.line, StepText(step).c_str(),
                 why.c_str());
}

// Whether a person could aim at a control: there, shown and not greyed; else told.
bool WithinReach(const SheetStep& step, HWND control)
{
    const std::string name = "control " + step.arguments[0];
    if (!control) Miss(step, "no control has the id " + step.arguments[0]);
    else if (!IsWindowVisible(control)) Miss(step, name + " is hidden");
    else if (!IsWindowEnabled(control)) Miss(step, name + " is greyed");
    else return true;
    return false;
}

// Where a mouse aimed at `point` of a control lands, as a person's does: on the control (or a
// window inside it), or on a popup over it (a dropped list, a menu), or on one holding the mouse.
// `point` becomes the target's client coordinates. Null, told, when the control is out of reach
// or another window lies at that point.
HWND Aim(HWND dialog, const SheetStep& step, HWND control, POINT& point)
{
    if (!WithinReach(step, control)) return nullptr;
    POINT screen = point;
    ClientToScreen(control, &screen);
    HWND target = platform::MouseTarget(dialog, screen);
    if (!target) {
        Miss(step, "no window lies under the mouse there");
        return nullptr;
    }
    if (target != control && !IsChild(control, target) &&
        GetAncestor(target, GA_ROOT) == GetAncestor(dialog, GA_ROOT)) {
        const int id = GetDlgCtrlID(target);
        if (IsChild(target, control)) Miss(step, "the mouse passes through control " + step.arguments[0]);
        else
            Miss(step,
                 "the mouse there reaches " + (id ? "control " + std::to_string(id) : "another window") + " instead");
        return nullptr;
    }
    point = screen;
    return target;
}

// The middle of a control's client area ((0, 0) for no control).
POINT Middle(HWND control)
{
    RECT r{};
    if (control) GetClientRect(control, &r);
    return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
}

// The button a click step presses: "click" the left one, "rclick" the right one, "dclick" the
// left one twice in quick succession.
enum class ClickKind { Left, Right, Double };

ClickKind ClickKindOf(const std::string& verb)
{
    if (verb == "rclick") return ClickKind::Right;
    return verb == "dclick" ? ClickKind::Double : ClickKind::Left;
}

void Click(HWND target, POINT point, ClickKind kind)
{
    switch (kind) {
    case ClickKind::Left: platform::ClickWindow(target, point.x, point.y); break;
    case ClickKind::Right: platform::RightClickWindow(target, point.x, point.y); break;
    case ClickKind::Double: platform::DoubleClickWindow(target, point.x, point.y); break;
    }
}

void ClickCenter(HWND dialog, const SheetStep& step, HWND control, ClickKind kind)
{
    POINT point = Middle(control);
    if (HWND target = Aim(dialog, step, control, point)) Click(target, point, kind);
}

// A click at a point of the dialog lands where a mouse's would, on a popup over it first.
void ClickAt(HWND dialog, const SheetStep& step, int x, int y, ClickKind kind)
{
    POINT point{x, y};
    ClientToScreen(dialog, &point);
    if (HWND target = platform::MouseTarget(dialog, point)) Click(target, point, kind);
    else Miss(step, "no window lies under the mouse there");
}

// A combo box's list dropped by a click on its arrow.
void Drop(HWND dialog, const SheetStep& step, HWND combo)
{
    RECT r{};
    GetClientRect(combo, &r);
    POINT point{std::max<LONG>(0, r.right - 8), (r.bottom - r.top) / 2};
    if (HWND target = Aim(dialog, step, combo, point)) Click(target, point, ClickKind::Left);
}

// The mouse rests at a point of the screen until the tooltips' delay has passed and a tip shows
// (at most a second: a place without a tip shows none).
void Hover(HWND dialog, POINT point)
{
    HWND target = platform::MouseTarget(dialog, point);
    if (!target) return;
    platform::MoveMouse(target, point.x, point.y);
    constexpr DWORD kStep = 25;
    for (DWORD waited = 0; waited < 1000 && !platform::TooltipShowing(); waited += kStep) {
        platform::RunUntilIdle();
        if (platform::TooltipShowing()) break;
        Sleep(kStep);
    }
}

// A key pressed as a person presses it: posted to the queue, for the window that has the focus
// when the dialog's loop takes it.
void PressNamedKey(const std::string& name)
{
    const KeyChord chord = ChordOf(name);
    platform::PostKeyPress(nullptr, chord.virtualKey, chord.modifiers);
}

// The wheel turned over a control, the mouse resting on its middle: `notches` towards the person
// (positive) scroll down, away (negative) up. It turns for the window under the mouse, as a
// person's does: nothing for a greyed or hidden control.
void Wheel(HWND dialog, const SheetStep& step, HWND control, int notches)
{
    POINT point = Middle(control);
    HWND target = Aim(dialog, step, control, point);
    if (!target) return;
    ClientToScreen(target, &point);
    SetCursorPos(point.x, point.y);
    platform::TurnWheel(target, -notches);
}

// A choice made with the mouse: a combo box opens its list, changes the selection, takes it and
// closes, telling its parent each step; a list box tells of the changed selection.
void Select(HWND control, int index)
{
    const bool combo = ClassOf(control) == u"combobox";
    const HWND parent = GetParent(control);
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    const auto notify = [&](WORD code) {
        if (IsWindow(control))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
    };
    if (!combo) {
        SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        notify(LBN_SELCHANGE);
        return;
    }
    notify(CBN_DROPDOWN);
    if (IsWindow(control)) SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    notify(CBN_SELCHANGE);
    notify(CBN_SELENDOK);
    notify(CBN_CLOSEUP);
}

// Whether `select` can choose its item in a control: a combo box or list box with that many items;
// else told.
bool Choosable(const SheetStep& step, HWND control)
{
    const std::u16string kind = ClassOf(control);
    if (kind != u"combobox" && kind != u"listbox") {
        Miss(step, "control " + step.arguments[0] + " is no combo box or list box");
        return false;
    }
    const LRESULT items = SendMessageW(control, kind == u"combobox" ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    if (Number(step.arguments[1]) >= items) {
        Miss(step, "control " + step.arguments[0] + " has " + std::to_string(items) + " items, from 0");
        return false;
    }
    return true;
}

// Turns the sheet to its page `number` (from 1) as a click on the page's tab does; a page the sheet
// does not have, or a window shown over it, is told.
void TurnToPage(HWND dialog, const SheetStep& step, int number)
{
    if (!IsSheet(dialog)) {
        Miss(step, "the window shown over the sheet has no pages");
        return;
    }
    const LRESULT pages = PageCount(dialog);
    if (number > pages) {
        Miss(step, "the sheet has " + std::to_string(pages) + " pages");
        return;
    }
    // A page that refuses to be left (a value on it not valid) keeps the sheet on it.
    if (!SendMessageW(dialog, PSM_SETCURSEL, static_cast<WPARAM>(number - 1), 0)) {
        const auto tabs = reinterpret_cast<HWND>(SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0));
        const LRESULT current = SendMessageW(tabs, TCM_GETCURSEL, 0, 0) + 1;
        std::fprintf(stderr, "qelprint: script line %d: '%s': page %ld refused to be left and kept the sheet on it\n",
                     step.line, StepText(step).c_str(), static_cast<long>(current));
    }
}

void PressButton(HWND dialog, int sheetButton, int dialogId)
{
    if (IsSheet(dialog)) SendMessageW(dialog, PSM_PRESSBUTTON, static_cast<WPARAM>(sheetButton), 0);
    else SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(dialogId), BN_CLICKED), 0);
}

// A file dialog's answer: the path into its file name box, then its OK button, as a person
// typing the name and pressing Enter.
void AnswerFileDialog(HWND dialog, const std::string& path)
{
    HWND name = GetDlgItem(dialog, edt1);
    if (!name) return;
    SetWindowTextW(name, wstr::FromUtf8(path).c_str());
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

}  // namespace

void PlaySheetStep(HWND dialog, const SheetStep& step)
{
    const auto& a = step.arguments;
    if (step.verb == "page") {
        TurnToPage(dialog, step, Number(a[0]));
    } else if ((step.verb == "click" || step.verb == "rclick" || step.verb == "dclick") && a.size() == 2) {
        ClickAt(dialog, step, Number(a[0]), Number(a[1]), ClickKindOf(step.verb));
    } else if (step.verb == "click" || step.verb == "rclick" || step.verb == "dclick") {
        ClickCenter(dialog, step, ControlOf(dialog, Number(a[0])), ClickKindOf(step.verb));
    } else if (step.verb == "select") {
        if (HWND control = ControlOf(dialog, Number(a[0])); WithinReach(step, control) && Choosable(step, control))
            Select(control, Number(a[1]));
    } else if (step.verb == "key") {
        PressNamedKey(a[0]);
    } else if (step.verb == "type") {
        platform::PostText(nullptr, wstr::FromUtf8(a[0]));
    } else if (step.verb == "drop") {
        Drop(dialog, step, ControlOf(dialog, Number(a[0])));
    } else if (step.verb == "menu") {
        if (!platform::ChooseMenuItem(wstr::FromUtf8(a[0])))
            std::fprintf(stderr, "qelprint: script line %d: no open menu has an item '%s'\n", step.line, a[0].c_str());
    } else if (step.verb == "hover" && a.size() == 2) {
        POINT point{Number(a[0]), Number(a[1])};
        ClientToScreen(dialog, &point);
        Hover(dialog, point);
    } else if (step.verb == "hover") {
        HWND control = ControlOf(dialog, Number(a[0]));
        POINT point = Middle(control);
        if (HWND target = Aim(dialog, step, control, point)) {
            ClientToScreen(target, &point);
            Hover(dialog, point);
        }
    } else if (step.verb == "ok") {
        PressButton(dialog, PSBTN_OK, IDOK);
    } else if (step.verb == "cancel") {
        PressButton(dialog, PSBTN_CANCEL, IDCANCEL);
    } else if (step.verb == "apply") {
        PressButton(dialog, PSBTN_APPLYNOW, IDOK);
    } else if (step.verb == "file") {
        AnswerFileDialog(dialog, a[0]);
    } else if (step.verb == "wheel") {
        Wheel(dialog, step, ControlOf(dialog, Number(a[0])), Number(a[1]));
    } else if (step.verb == "answer") {
        platform::QueueMessageBoxAnswer(AnswerOf(a[0]));
    } else if (step.verb == "wait") {
        // The sheet stays as it is, open, until another program makes the file.
        std::error_code error;
        while (!std::filesystem::exists(a[0], error)) Sleep(20);
    }
}

namespace {

// Where message boxes are told, and what draws them while a headless sheet runs.
struct BoxWatch {
    FILE* out = nullptr;
    std::function<void(HWND box)> shown;
};

BoxWatch& Watch()
{
    static BoxWatch watch;
    return watch;
}

void WatchBoxes()
{
    platform::SetMessageBoxObserver([](const platform::MessageBoxRecord& box) {
        const BoxWatch& watch = Watch();
        if (box.window) {
            if (watch.shown) watch.shown(box.window);
            return;
        }
        if (!watch.out) return;
        std::string text = wstr::ToUtf8(box.text);
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 3) text.replace(at, 1, "\n  ");
        std::fprintf(watch.out, "qelprint: message box \"%s\", answered %s:\n  %s\n", wstr::ToUtf8(box.caption).c_str(),
                     AnswerText(box.answer), text.c_str());
        std::fflush(watch.out);
    });
}

// A message box as a person sees it: over the window it belongs to, where it stands.
std::shared_ptr<platform::gdi::PixelSurface> BoxOverOwner(HWND box)
{
    auto boxPicture = qeldialog::ShownWindowPicture(box);
    const HWND owner = GetWindow(box, GW_OWNER);
    auto ownerPicture = owner ? qeldialog::ShownWindowPicture(owner) : nullptr;
    if (!boxPicture || !ownerPicture) return boxPicture;
    RECT boxRect{}, ownerRect{}, all{};
    GetWindowRect(box, &boxRect);
    GetWindowRect(owner, &ownerRect);
    UnionRect(&all, &boxRect, &ownerRect);
    const int width = all.right - all.left, height = all.bottom - all.top;
    auto canvas = platform::gdi::MakePixelSurface(width, height, GetSysColor(COLOR_APPWORKSPACE));
    HDC dc = platform::gdi::CreateSurfaceDC(canvas, POINT{0, 0}, RECT{0, 0, width, height});
    if (!dc) return boxPicture;
    for (const auto& [picture, at] : {std::pair{ownerPicture, ownerRect}, std::pair{boxPicture, boxRect}}) {
        const int w = platform::gdi::SurfaceWidth(*picture), h = platform::gdi::SurfaceHeight(*picture);
        HDC source = platform::gdi::CreateSurfaceDC(picture, POINT{0, 0}, RECT{0, 0, w, h});
        if (!source) continue;
        BitBlt(dc, at.left - all.left, at.top - all.top, w, h, source, 0, 0, SRCCOPY);
        platform::gdi::ReleaseSurfaceDC(source);
    }
    platform::gdi::ReleaseSurfaceDC(dc);
    return canvas;
}

// Plays the script at each idle of the sheet's modal loops, drawing what is shown first.
class ScriptPlayer {
public:
    ScriptPlayer(const SheetRun& run, SheetOutcome& outcome) : run_(run), outcome_(outcome) {}

    bool AtIdle(HWND dialog, int depth)
    {
        // Once the script is played, each window is drawn as the script left it, once: a popup
        // it left open (a menu) shows in the picture, and the closing of what is still open
        // (the script's end cancels it) does not draw over it.
        if (next_ < run_.script.size() || endDrawn_.insert({dialog, depth}).second) Draw(dialog, depth);
        if (next_ >= run_.script.size()) return CancelLeftOpen(dialog, depth);
        PlaySheetStep(dialog, run_.script[next_++]);
        return true;
    }

    // A message box, once it is shown: its own picture, over its owner.
    void DrawBox(HWND box)
    {
        if (run_.pngDirectory.empty()) return;
        Keep(BoxOverOwner(box), "message-box-" + std::to_string(++boxes_) + ".png");
    }

private:
    // The script's end cancels what it left open, as Cancel does, and says so. A window still open
    // after its Cancel is left to the modal loop, which ends it.
    bool CancelLeftOpen(HWND dialog, int depth)
    {
        if (!cancelled_.insert({dialog, depth}).second) return false;
        WCHAR caption[128] = {};
        GetWindowTextW(dialog, caption, static_cast<int>(std::size(caption)));
        const std::string name =
            caption[0] ? "\"" + wstr::ToUtf8(caption) + "\"" : "the dialog " + std::to_string(GetDlgCtrlID(dialog));
        std::fprintf(stderr, "qelprint: the script ended with %s open: cancelled\n", name.c_str());
        PressButton(dialog, PSBTN_CANCEL, IDCANCEL);
        return true;
    }

    void Keep(const std::shared_ptr<platform::gdi::PixelSurface>& picture, const std::string& name)
    {
        const std::string path = (std::filesystem::path(run_.pngDirectory) / name).string();
        if (!picture || !platform::gdi::WriteSurfacePng(*picture, path)) return;
        if (std::find(outcome_.pictures.begin(), outcome_.pictures.end(), path) == outcome_.pictures.end())
            outcome_.pictures.push_back(path);
    }

    void Draw(HWND dialog, int depth)
    {
        if (run_.pngDirectory.empty()) return;
        std::string name;
        if (depth == 1 && IsSheet(dialog)) {
            const LRESULT index =
                SendMessageW(dialog, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(CurrentPage(dialog)), 0);
            name = "page-" + std::to_string(index + 1) + ".png";
        } else {
            name = "dialog-" + std::to_string(depth) + "-" + std::to_string(GetDlgCtrlID(dialog)) + ".png";
        }
        Keep(qeldialog::ShownWindowPicture(dialog), name);
    }

    const SheetRun& run_;
    SheetOutcome& outcome_;
    size_t next_ = 0;
    std::set<std::pair<HWND, int>> endDrawn_;   // windows drawn since the script's end
    std::set<std::pair<HWND, int>> cancelled_;  // windows the script's end cancelled
    int boxes_ = 0;                             // message boxes drawn
};

std::u16string SettingsValueName(const JobOptions& options)
{
    const ModelVariant* model = FindModel(options.model);
    return model ? PrinterName(*model) : std::u16string();
}

// Keeps the accepted settings for the next print; the registry's error when they were not kept.
LSTATUS StoreSheetSettings(const JobOptions& options, const std::vector<BYTE>& devmode)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    const std::u16string name = SettingsValueName(options);
    status = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, devmode.data(), static_cast<DWORD>(devmode.size()));
    RegCloseKey(key);
    return status;
}

// The user's output settings, by their keys in the settings-key table.
constexpr const char* kOutputSettings[] = {"nOutputMethod", "szBoxFileName", "szBoxNumber"};

// The user's key of an open printer ("Software\<vendor>\<driver>\<printer>"); empty when the
// printer's names cannot be had.
std::u16string UserPrinterKey(HANDLE printer)
{
    WCHAR path[260] = {};
    return Auth_FormatPrinterKeyPath(printer, path) ? std::u16string(path) : std::u16string();
}

// The printer data value `name` of an open printer, or that there is none.
StoredValue ReadPrinterData(HANDLE printer, const std::u16string& name)
{
    StoredValue value;
    std::u16string valueName = name;
    DWORD type = 0, needed = 0;
    GetPrinterDataW(printer, valueName.data(), &type, nullptr, 0, &needed);
    value.data.resize(needed);
    value.present =
        GetPrinterDataW(printer, valueName.data(), &type, value.data.data(), needed, &needed) == ERROR_SUCCESS;
    if (!value.present) value.data.clear();
    return value;
}

// The Easy Sets stored for the printer, as the stores hold them: the shared sets in the printer's
// data and the user's own under the user's key, each a count of chunks and the chunks
// ("EasySetDataCnt", "EasySetData0001", ...). Compared before and after a sheet to tell whether
// its Save or Edit dialogs stored a set.
std::vector<BYTE> StoredEasySets(HANDLE printer, const std::u16string& printerKey)
{
    std::vector<BYTE> stored;
    auto add = [&stored](const StoredValue& value) {
        stored.push_back(value.present ? 1 : 0);
        const auto size = static_cast<DWORD>(value.data.size());
        stored.insert(stored.end(), reinterpret_cast<const BYTE*>(&size), reinterpret_cast<const BYTE*>(&size + 1));
        stored.insert(stored.end(), value.data.begin(), value.data.end());
    };
    auto printerData = [printer](const std::u16string& name) { return ReadPrinterData(printer, name); };
    auto userValue = [&printerKey](const std::u16string& name) { return ReadUserValue(printerKey, name.c_str()); };
    auto chunks = [&add](const std::function<StoredValue(const std::u16string&)>& read) {
        const StoredValue count = read(u"EasySetDataCnt");
        add(count);
        DWORD chunkCount = 0;
        if (count.data.size() == sizeof chunkCount) std::memcpy(&chunkCount, count.data.data(), sizeof chunkCount);
        for (DWORD n = 1; n <= std::min<DWORD>(chunkCount, 9999); ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "EasySetData%04u", static_cast<unsigned>(n));
            add(read(wstr::FromUtf8(name)));
        }
    };
    chunks(printerData);
    chunks(userValue);
    return stored;
}

// A list the sheet's dialogs store under a key (`root` and a path: the user's key of the printer, or
// the printer's data key; its values those `holds` names), as the driver reads it (`read`) and
// saves it over the store as others left it (`merge`).
template <typename List>
struct UserList {
    std::function<bool(std::u16string_view name)> holds;
    std::function<List(HKEY key)> read;
    std::function<bool(HKEY key, const List& atOpen, const List& saved)> merge;
    std::function<bool(const List& a, const List& b)> equal;

    // The list as stored now; in a view of the process's own, as the view holds it.
    List Stored(HKEY root, const std::u16string& printerKey) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, printerKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return List{};
        List list = read(key);
        RegCloseKey(key);
        return list;
    }

    // What the end of a registry view of the process's own leaves to the list: its values are not
    // published as the view holds them; when the view's list differs from `atOpen` (read in the
    // view before the sheet's dialogs ran), it is merged into the store as it is then, so that an
    // entry another command saved meanwhile stays. `key` is the list's key opened in the view,
    // which the caller closes after the view's end.
    platform::PrivateRegistryMerge Merge(HKEY root, const std::u16string& printerKey, HKEY& key,
                                         const List& atOpen) const
    {
        key = nullptr;
        if (RegOpenKeyExW(root, printerKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) key = nullptr;
        List saved = key ? read(key) : List{};
        const bool changed = !equal(saved, atOpen);
        return {key, holds, [root, printerKey, changed, saved = std::move(saved), atOpen, merge = merge] {
                    if (!changed) return true;
                    HKEY shared = nullptr;
                    if (RegCreateKeyExW(root, printerKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, &shared, nullptr) != ERROR_SUCCESS)
                        return false;
                    const bool merged = merge(shared, atOpen, saved);
                    RegCloseKey(shared);
                    return merged;
                }};
    }
};

// The Easy Sets, the user's own and the printer's shared ones, stored at once by the Easy Set
// group's Save and Edit dialogs.
const UserList<std::vector<BYTE>> kEasySets{
    Es_IsStoredSetsValue, Es_ReadStoredSets,
    [](HKEY key, const std::vector<BYTE>& atOpen, const std::vector<BYTE>& saved) {
        return Es_MergeStoredSets(key, atOpen, saved) != FALSE;
    },
    [](const std::vector<BYTE>& a, const std::vector<BYTE>& b) { return a == b; }};

bool RunPreferences(HANDLE printer, const JobOptions& options, const std::u16string& name, SheetOutcome& outcome,
                    std::string& error)
{
    std::u16string device = name;
    std::vector<BYTE> in(kDevModeWithExtraSize), out(kDevModeWithExtraSize);
    // The sheet starts where a print starts: the settings last accepted, else the printer's
    // defaults, else the description data's, with the options given over them.
    JobOptions start = options;
    start.overPreferences = true;
    bool fromPreferences = false;
    if (!BuildJobDevMode(start, in, fromPreferences, error)) return false;
    // What the sheet stores reaches the sandbox's store when it closes, in one transaction: the
    // output settings the options give, which the sheet shows, and the settings its OK accepts only
    // when it is accepted; what its dialogs stored at once (My Tab's groups, the Easy Sets, the
    // forms Overlay Information imports or deletes) in any case. Meanwhile a print reads the
    // settings as the person left them, and the sheet reads what others store as they store it.
    if (!platform::BeginPrivateRegistry()) {
        error = "the sandbox's settings cannot be read for the printing preferences";
        return false;
    }
    StoreGivenOutputSettings(options, in);
    const size_t given = platform::PrivateRegistryChanges();
    // My Tab's right-click menu and its Edit dialog store the groups they change at once, whatever
    // ends the sheet.
    const std::u16string printerKey = UserPrinterKey(printer);
    const std::vector<BYTE> groups = ReadUserValue(printerKey, u"MyTabData").data;
    // The Easy Set group's Save and Edit dialogs store the sets at once as well.
    const std::vector<BYTE> easySets = StoredEasySets(printer, printerKey);
    const std::u16string printerDataKey = Mdl_PrinterKeyPath(printer) + u"\\PrinterDriverData";
    const std::vector<BYTE> userEasySets = kEasySets.Stored(HKEY_CURRENT_USER, printerKey);
    const std::vector<BYTE> sharedEasySets = kEasySets.Stored(HKEY_LOCAL_MACHINE, printerDataKey);
    // Overlay Information stores a form it imports or deletes at once.
    const std::vector<std::u16string> forms = RegisteredForms(name);
    const LONG answer =
        DocumentPropertiesW(nullptr, printer, device.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                            reinterpret_cast<DEVMODEW*>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
    outcome.myTabStored = ReadUserValue(printerKey, u"MyTabData").data != groups;
    outcome.easySetsStored = StoredEasySets(printer, printerKey) != easySets;
    outcome.forms = RegisteredForms(name);
    outcome.formsStored = outcome.forms != forms;
    outcome.accepted = answer == IDOK;
    // The accepted settings go with the rest: a command stopped on the way keeps none of them.
    const LSTATUS settingsStored = outcome.accepted ? StoreSheetSettings(options, out) : ERROR_SUCCESS;
    // The forms are merged with those other commands registered meanwhile.
    HKEY formsKey = nullptr;
    const platform::PrivateRegistryMerge formList = FormListMerge(name, formsKey, forms);
    // So are the Easy Sets with those other commands saved meanwhile.
    HKEY easySetsKey = nullptr, sharedEasySetsKey = nullptr;
    const platform::PrivateRegistryMerge easySetList =
        kEasySets.Merge(HKEY_CURRENT_USER, printerKey, easySetsKey, userEasySets);
    const platform::PrivateRegistryMerge sharedEasySetList =
        kEasySets.Merge(HKEY_LOCAL_MACHINE, printerDataKey, sharedEasySetsKey, sharedEasySets);
    const bool publishAll = outcome.accepted && settingsStored == ERROR_SUCCESS;
    const DWORD stored =
        platform::EndPrivateRegistry(publishAll ? 0 : given, {formList, easySetList, sharedEasySetList});
    if (formsKey) RegCloseKey(formsKey);
    if (easySetsKey) RegCloseKey(easySetsKey);
    if (sharedEasySetsKey) RegCloseKey(sharedEasySetsKey);
    if (stored != ERROR_SUCCESS) {
        error = outcome.accepted
                    ? "the accepted settings were not stored" + ErrorText(stored) + "; the next print does not use them"
                    : "what the printing preferences' dialogs stored was not kept" + ErrorText(stored);
        outcome = SheetOutcome{};
        return false;
    }
    if (answer < 0) {
        error = "the printing preferences cannot be shown (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // Accepted settings that were not kept are an error: the next print would not use them.
    if (settingsStored != ERROR_SUCCESS) {
        error = "the accepted settings were not stored" + ErrorText(static_cast<DWORD>(settingsStored)) +
                "; the next print does not use them";
        return false;
    }
    return true;
}

bool RunPrinterProperties(HANDLE printer, SheetOutcome& outcome, std::string& error)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(std::max<DWORD>(needed, 1));
    if (!needed || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) {
        error = "the printer's driver cannot be read";
        return false;
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    HMODULE library = driver->pConfigFile ? LoadLibraryW(driver->pConfigFile) : nullptr;
    auto properties = library ? GetProcAddressAs<BOOL (*)(HWND, HANDLE)>(library, "PrinterProperties") : nullptr;
    if (!properties) {
        error = "the printer interface library cannot be loaded (error " + std::to_string(GetLastError()) + ")";
        if (library) FreeLibrary(library);
        return false;
    }
    // The Custom Paper dialog stores the user's papers as its OK closes it, whatever ends the sheet.
    const StoredValue papers = ReadPrinterData(printer, u"CustomPaperData");
    outcome.accepted = properties(nullptr, printer) != FALSE;
    outcome.customPapersStored = !(ReadPrinterData(printer, u"CustomPaperData") == papers);
    FreeLibrary(library);
    return true;
}

// The buttons of the Basics page that open the "User Setting" dialog (the secure-print ID and
// password) and the "Authentication/Department" dialog (the registered user and the department).
constexpr int kUserSettingButton = 1285, kAuthenticationButton = 2170;
// The name fields of those dialogs, and the printer's own at the start of a job: the secure-print
// ID, the department and the registered user.
constexpr int kSecurePrintIdField = 1424, kDepartmentField = 1870, kUserNameField = 1874;

// The credentials the options give, as the messages name them.
std::string CredentialsOf(const JobOptions& options)
{
    std::string text;
    auto add = [&](bool given, const std::string& what) {
        if (given) text += (text.empty() ? "" : " and ") + what;
    };
    add(options.securePrint.given, "the secure-print ID " + options.securePrint.name);
    add(options.department.given, "the department " + options.department.name);
    add(options.user.given, "the user " + options.user.name);
    return text;
}

// Turns the sheet to the page that holds `button` and presses the button; false when no
// page shows it, or it is greyed.
bool OpenFromPage(HWND sheet, int button)
{
    for (LRESULT index = 0, pages = PageCount(sheet); index < pages; ++index) {
        if (!SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0)) continue;
        HWND page = CurrentPage(sheet);
        HWND control = page ? GetDlgItem(page, button) : nullptr;
        if (!control || !IsWindowVisible(control)) continue;
        if (!IsWindowEnabled(control)) return false;
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
        return true;
    }
    return false;
}

}  // namespace

bool IsCredentialDialog(HWND dialog)
{
    return GetDlgItem(dialog, kSecurePrintIdField) || GetDlgItem(dialog, kDepartmentField) ||
           GetDlgItem(dialog, kUserNameField);
}

bool EnterCredentials(HWND dialog, const JobOptions& options, bool asked, std::string& why)
{
    struct Field {
        int control;
        const JobOptions::Credential& credential;
        bool password;
        const char* option;
        const char* what;
        const char* turnOn;  // where the printer is set to take it; null: the reason is the printer's state
    };
    constexpr char kAccountTrack[] =
        "turn Account Track on in the printer properties (Configure page, Device Options, Account Track)";
    constexpr char kUserAuthentication[] =
        "turn User Authentication on in the printer properties (Configure page, Device Options, User "
        "Authentication)";
    const Field fields[] = {
        {kSecurePrintIdField, options.securePrint, false, "--secure-print", "secure-print ID", nullptr},
        {2027, options.securePrint, true, "--secure-print", "secure-print ID", nullptr},
        {kDepartmentField, options.department, false, "--department", "department", kAccountTrack},
        {2029, options.department, true, "--department", "department", kAccountTrack},
        {kUserNameField, options.user, false, "--user", "registered user", kUserAuthentication},
        {2028, options.user, true, "--user", "registered user", kUserAuthentication},
    };
    const CredentialMode mode = options.securePrint.given ? ReadCredentialMode(options) : CredentialMode{};
    // A registered user is chosen before the user's fields, which only the registered user has.
    constexpr int kRegisteredUser = 1872;
    if (options.user.given)
        if (HWND radio = GetDlgItem(dialog, kRegisteredUser); radio && IsWindowEnabled(radio))
            SendMessageW(radio, BM_CLICK, 0, 0);
    std::vector<const Field*> unanswered;  // what the printer asks for at print time that no option gives
    for (const Field& field : fields) {
        // Each credential is entered in the dialog that has its field; another dialog takes it.
        HWND control = GetDlgItem(dialog, field.control);
        if (!control) continue;
        // A credential the printer takes alone has no password to enter; a secure-print password
        // the printer asks for as the job starts is entered in its dialog then.
        if (field.password && field.credential.given &&
            (!field.credential.withPassword ||
             (&field.credential == &options.securePrint && !asked && mode.printTimePassword)))
            continue;
        const bool offered = IsWindowVisible(control) && IsWindowEnabled(control);
        if (field.credential.given && !offered) {
            why = std::string("the printer takes no ") + (field.password ? "password for the " : "") + field.what +
                  " (its field is greyed), so " + field.option + " cannot be used" +
                  (field.turnOn ? std::string(": ") + field.turnOn : std::string());
            return false;
        }
        if (!offered) continue;
        if (!field.credential.given) {
            // The printer asks at print time for a password no option gives.
            if (asked && field.password) unanswered.push_back(&field);
            continue;
        }
        std::u16string text = wstr::FromUtf8(field.password ? field.credential.password : field.credential.name);
        SetWindowTextW(control, text.c_str());
        std::fill(text.begin(), text.end(), u'\0');
    }
    if (!unanswered.empty()) {
        std::string what, give;
        for (const Field* field : unanswered) {
            const bool last = field == unanswered.back();
            const std::string joint = field == unanswered.front() ? "" : last ? " and " : ", ";
            what += joint + "the " + field->what;
            give += joint + field->option + (&field->credential == &options.securePrint ? " ID" : " NAME");
        }
        why = unanswered.size() == 1
                  ? "the printer asks for " + what + " and its password when printing; give " + give +
                        " with the password on a line of standard input"
                  : "the printer asks for " + what + " when printing, each with its password; give " + give +
                        " with their passwords on lines of standard input";
        return false;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return true;
}

void TellMessageBoxes(FILE* out)
{
    Watch().out = out;
    WatchBoxes();
}

bool ReadSheetScript(const std::string& path, std::vector<SheetStep>& steps, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        SheetStep step;
        step.line = line;
        if (!(words >> step.verb)) continue;
        if (step.verb == "type" || step.verb == "file" || step.verb == "menu" || step.verb == "wait") {
            std::string rest;
            std::getline(words >> std::ws, rest);
            if (!rest.empty()) step.arguments.push_back(rest);
        } else {
            for (std::string word; words >> word;) step.arguments.push_back(word);
        }
        if (std::string problem = CheckStep(step); !problem.empty()) {
            error = path + ":" + std::to_string(line) + ": " + problem;
            return false;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

bool LoadSheetSettings(const JobOptions& options, std::vector<BYTE>& devmode)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    std::vector<BYTE> stored(kDevModeWithExtraSize);
    DWORD size = static_cast<DWORD>(stored.size());
    DWORD type = 0;
    const std::u16string name = SettingsValueName(options);
    const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, stored.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_BINARY || size != stored.size()) return false;
    const auto* header = reinterpret_cast<const DEVMODEW*>(stored.data());
    if (header->dmSize != kDevModePublicSize || header->dmDriverExtra != kDevModeDriverExtra) return false;
    RepairStoredSettings(stored, "the accepted printing preferences");
    devmode = std::move(stored);
    return true;
}

void StoreGivenOutputSettings(const JobOptions& options, const std::vector<BYTE>& devmode)
{
    const bool given = std::any_of(std::begin(kOutputSettings), std::end(kOutputSettings),
                                   [&](const char* setting) { return GivesSetting(options.settings, setting); });
    const ModelVariant* model = FindModel(options.model);
    if (!given || !model || devmode.size() != kDevModeWithExtraSize) return;
    std::u16string name = PrinterName(*model);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer, &defaults)) return;
    // The values not given are written as they were read: the sheet's OK writes all three.
    AuthSettingRecord record{};
    Auth_ReadBoxAndOutputValues(printer, &record, nullptr, nullptr, nullptr);
    const OEMDEV& oem = reinterpret_cast<const DModeBlock*>(devmode.data())->oem;
    // A method the model does not list is left to the sheet, which puts the stored one in its place.
    const ModelRecord* modelData = g_modelRecord;
    if (GivesSetting(options.settings, "nOutputMethod") && modelData &&
        Mdl_FindItemById(modelData->OutputMethodTable, static_cast<LONG>(oem.nOutputMethod)))
        record.outputMethod = oem.nOutputMethod;
    if (GivesSetting(options.settings, "szBoxFileName"))
        std::copy(std::begin(oem.szBoxFileName), std::end(oem.szBoxFileName), record.boxFileName);
    if (GivesSetting(options.settings, "szBoxNumber"))
        std::copy(std::begin(oem.szBoxNumber), std::end(oem.szBoxNumber), record.boxNumber);
    Auth_WriteBoxAndOutputValues(printer, &record);
    ClosePrinter(printer);
}

bool ApplySheetRules(const JobOptions& options, std::vector<BYTE>& devmode, std::vector<SettingChange>& changes,
                     std::string& error)
{
    const ModelVariant* model = FindModel(options.model);
    if (!model || devmode.size() != kDevModeWithExtraSize) {
        error = "unknown model '" + options.model + "'";
        return false;
    }
    std::u16string name = PrinterName(*model);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        error = "cannot open printer " + wstr::ToUtf8(name) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // The credentials given are entered first, each in the dialog its button opens; then OK is
    // pressed once on the sheet. Anything else that opens, or a sheet still open after OK, is
    // cancelled. The loop calls a copy of the script, so its state is kept outside.
    struct Pass {
        std::vector<int> buttons;  // the credential dialogs still to open
        int opened = 0;            // the button whose dialog is open
        bool answered = false;     // that dialog was given its fields and OK
        bool pressed = false;      // OK was pressed on the sheet
        std::string refusal;       // why a credential could not be entered
    };
    auto pass = std::make_shared<Pass>();
    if (options.securePrint.given) pass->buttons.push_back(kUserSettingButton);
    if (options.department.given || options.user.given) pass->buttons.push_back(kAuthenticationButton);
    platform::SetModalScript([pass, &options](HWND dialog, int depth) {
        if (depth == 2 && pass->opened && !pass->answered) {
            pass->answered = true;
            if (EnterCredentials(dialog, options, false, pass->refusal)) return true;
            PressButton(dialog, PSBTN_CANCEL, IDCANCEL);
            return true;
        }
        if (depth == 2 && pass->opened) {
            // OK left the dialog open: a field broke its rule, which the message box said.
            if (pass->refusal.empty())
                pass->refusal = "the printing preferences refused " + CredentialsOf(options) +
                                " with the password given, as the message above says";
            PressButton(dialog, PSBTN_CANCEL, IDCANCEL);
            return true;
        }
        if (depth != 1 || !IsSheet(dialog) || pass->pressed) return false;
        if (!pass->buttons.empty() && pass->refusal.empty()) {
            pass->opened = pass->buttons.front();
            pass->buttons.erase(pass->buttons.begin());
            pass->answered = false;
            if (!OpenFromPage(dialog, pass->opened))
                pass->refusal = "the printing preferences offer no dialog for " + CredentialsOf(options);
            else if (!pass->answered && pass->refusal.empty())
                pass->refusal = "the printing preferences did not open the dialog for " + CredentialsOf(options);
            pass->opened = 0;
            return true;
        }
        pass->pressed = true;
        PressButton(dialog, pass->refusal.empty() ? PSBTN_OK : PSBTN_CANCEL, pass->refusal.empty() ? IDOK : IDCANCEL);
        return true;
    });
    // The rules note each setting they change while the sheet opens; earlier notes are not this pass's.
    platform::TakeDebugOutput();
    std::vector<BYTE> out(kDevModeWithExtraSize);
    // Nobody sees this sheet: it is not painted.
    platform::SetPixelsWanted(false);
    const LONG answer =
        DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                            reinterpret_cast<DEVMODEW*>(devmode.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT);
    platform::SetPixelsWanted(true);
    platform::SetModalScript({});
    ClosePrinter(printer);
    if (!pass->refusal.empty()) {
        error = pass->refusal + "; nothing was printed";
        return false;
    }
    if (answer != IDOK) {
        error =
            "the printer's rules could not be applied to the settings (error " + std::to_string(GetLastError()) + ")";
        // A printer library that is missing or broken is named, as the job itself would name it.
        if (std::string fault = DriverLibraryFault(options); !fault.empty()) error = fault;
        return false;
    }
    const auto before = SettingValues(reinterpret_cast<const DModeBlock*>(devmode.data())->oem);
    const auto after = SettingValues(reinterpret_cast<const DModeBlock*>(out.data())->oem);
    std::map<std::string, RulesNote> notes;
    for (const std::u16string& line : platform::TakeDebugOutput())
        if (RulesNote note; Rules_ParseNote(line, note)) notes.emplace(wstr::ToUtf8(note.key), note);
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].second == after[i].second) continue;
        SettingChange change{before[i].first, before[i].second, after[i].second};
        if (const auto noted = notes.find(change.key); noted != notes.end()) {
            change.noted = true;
            change.label = wstr::ToUtf8(noted->second.label);
            change.reason = wstr::ToUtf8(noted->second.reason);
            std::istringstream causes(wstr::ToUtf8(noted->second.causes));
            for (std::string cause; std::getline(causes, cause, ',');)
                if (!cause.empty()) change.causes.push_back(cause);
            change.forUnits = !noted->second.units.empty();
        }
        changes.push_back(change);
    }
    devmode = std::move(out);
    return true;
}

bool RunSheet(const JobOptions& options, const SheetRun& run, SheetOutcome& outcome, std::string& error)
{
    const ModelVariant* model = FindModel(options.model);
    if (!model) {
        error = "unknown model '" + options.model + "'";
        return false;
    }
    // The sheets' pages and the rules in them are QELMAR_U's: without it a sheet would open with
    // empty pages and its OK accept settings that nothing checked.
    if (std::string fault = RulesLibraryFault(); !fault.empty()) {
        error = fault + "; the " + (run.printerProperties ? "printer properties" : "printing preferences") +
                " need it and were not opened";
        return false;
    }
    std::u16string name = PrinterName(*model);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults)) {
        error = "cannot open printer " + wstr::ToUtf8(name) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    if (std::error_code ec;
        !run.pngDirectory.empty() && (std::filesystem::create_directories(run.pngDirectory, ec), ec)) {
        error = "cannot make the picture folder " + run.pngDirectory + ": " + ec.message();
        ClosePrinter(printer);
        return false;
    }
    ScriptPlayer player(run, outcome);
    if (run.present) {
        platform::SetModalPresenter(run.present);
    } else {
        platform::SetModalScript([&player](HWND dialog, int depth) { return player.AtIdle(dialog, depth); });
        Watch().shown = [&player](HWND box) { player.DrawBox(box); };
    }
    WatchBoxes();
    const bool ran = run.printerProperties ? RunPrinterProperties(printer, outcome, error)
                                           : RunPreferences(printer, options, name, outcome, error);
    platform::SetModalScript({});
    platform::SetModalPresenter({});
    Watch().shown = nullptr;
    // Answers no box took are not left for what comes next.
    if (const size_t unused = platform::DropMessageBoxAnswers(); unused && Watch().out)
        std::fprintf(Watch().out, "qelprint: %zu queued answer%s taken by no message box\n", unused,
                     unused == 1 ? " was" : "s were");
    ClosePrinter(printer);
    // A sheet that could not open for want of a library says which and why.
    if (!ran)
        if (std::string fault = DriverLibraryFault(options); !fault.empty()) error = fault;
    return ran;
}

}  // namespace qelprint
