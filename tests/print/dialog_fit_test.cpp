// Every page of both sheets of the four models, and every dialog their buttons open (and the
// dialogs those open), looked at as shown: no control's text is wider than its rectangle in the
// font the control draws with (nor a multi-line edit's text taller), no control lies outside its dialog, across the edge of a group box
// or across a column line, no item of a combo box or list box is wider than its list, and a
// combo's open list shows a few of its items.
// Controls are measured as the platform draws them (a push button's frame, a check box's square,
// a group box's caption inset, a list's scroll bar).
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "print_sheets.h"
#include "render_fixture.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32.h"
#include "win/user32_listbox.h"
#include "win/wstr.h"

namespace {

std::u16string ClassOf(HWND window)
{
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    std::u16string text = name;
    for (char16_t& c : text) c = c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
    return text;
}

std::u16string TextOf(HWND window)
{
    WCHAR text[512] = {};
    GetWindowTextW(window, text, 512);
    std::u16string shown;
    // "&" marks the access key and is not drawn; "&&" draws one.
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'&' && c[1] != u'&') continue;
        if (*c == u'&') ++c;
        shown += *c;
    }
    return shown;
}

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The width `text` takes in `control`'s font; with `wrapWidth`, the height it takes wrapped at
// that width instead.
SIZE Measure(HWND control, const std::u16string& text, int wrapWidth = 0)
{
    HDC dc = GetDC(control);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    if (wrapWidth > 0) {
        RECT r{0, 0, wrapWidth, 0};
        DrawTextW(dc, text.c_str(), -1, &r, DT_WORDBREAK | DT_CALCRECT);
        size = {r.right - r.left, r.bottom - r.top};
    } else {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// What is wrong with `control`'s text in its rectangle; empty when it fits.
std::string TextFault(HWND control)
{
    const std::u16string text = TextOf(control);
    if (text.empty()) return "";
    RECT client{};
    GetClientRect(control, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    const std::u16string kind = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    if (kind == u"edit") {
        // A multi-line edit (a hint) shows its whole text: it wraps it a pixel inside either side.
        if (!(style & ES_MULTILINE) || width <= 2) return "";
        WCHAR raw[1024] = {};
        GetWindowTextW(control, raw, 1024);
        const SIZE wrapped = Measure(control, raw, width - 2);
        if (wrapped.cy <= height) return "";
        return "text " + std::to_string(wrapped.cy) + " px tall in " + std::to_string(height) + " px";
    }
    int room = width;
    bool multiline = false;
    if (kind == u"button") {
        switch (style & BS_TYPEMASK) {
        case BS_OWNERDRAW: return "";
        case BS_GROUPBOX: room = width - 16; break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: room = width - 17; break;
        default: room = width - 6; break;
        }
        multiline = (style & BS_MULTILINE) != 0;
    } else if (kind == u"static") {
        const LONG type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) return "";
        multiline = type != SS_LEFTNOWORDWRAP;
    } else {
        return "";
    }
    const SIZE line = Measure(control, text);
    if (line.cx <= room) return "";
    if (multiline && line.cy * 2 <= height) {
        const SIZE wrapped = Measure(control, text, room);
        if (wrapped.cy <= height) return "";
    }
    std::ostringstream out;
    out << "text " << line.cx << " px wide in " << room << " px";
    return out.str();
}

// The room an item's text has in a list: the list's client width less the text's inset, and less
// what an owner-drawn item draws before its text (an icon column of 20 pixels, or a picture of 32
// and a gap of the dialog base unit where the items are 32 pixels high).
int ItemRoom(int clientWidth, bool ownerDrawn, int itemHeight)
{
    const int lead = !ownerDrawn ? 2 : itemHeight >= 28 ? LOWORD(GetDialogBaseUnits()) + 32 : 20;
    return clientWidth - lead - 2;
}

// The items of a combo box or list box whose text is wider than the room its list gives them:
// the dropped list of a combo box (as wide as the combo or its dropped width, less the scroll bar
// when its items are more than it shows), the client area of a list box. Only controls that keep
// their items' texts are measured: an owner-drawn list without strings holds records whose names
// its owner draws, which the walk cannot read. Left out by design: the combos that show a long
// item whole in a tip beside their list, a list box that scrolls sideways or splits its items at
// tab stops, and list views, whose columns are widened by dragging the header and whose cells too
// narrow end in "...".
std::vector<std::string> ItemFaults(HWND control)
{
    const std::u16string kind = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const bool combo = kind == u"combobox";
    if (!combo && kind != u"listbox") return {};
    const bool ownerDrawn = combo ? (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0
                                  : (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    const bool hasStrings = combo ? (style & CBS_HASSTRINGS) != 0 : (style & LBS_HASSTRINGS) != 0;
    if (ownerDrawn && !hasStrings) return {};
    const UINT getCount = combo ? CB_GETCOUNT : LB_GETCOUNT, getLength = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
               getText = combo ? CB_GETLBTEXT : LB_GETTEXT, getHeight = combo ? CB_GETITEMHEIGHT : LB_GETITEMHEIGHT;
    const LRESULT count = SendMessageW(control, getCount, 0, 0);
    if (count <= 0) return {};
    const int itemHeight = static_cast<int>(SendMessageW(control, getHeight, 0, 0));
    int room = 0;
    if (combo) {
        if ((style & 3) == CBS_SIMPLE) return {};
        // These combos show an item too long for their list whole in a tip beside the list (the
        // fold modes, the finishing trays and their modes, the fonts), by design.
        static const std::set<int> kWithFitTip = {1053, 1138, 1144, 1179, 1350};
        if (kWithFitTip.count(GetDlgCtrlID(control))) return {};
        RECT field{}, dropped{};
        GetWindowRect(control, &field);
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        const int listHeight = (dropped.bottom - dropped.top) - (field.bottom - field.top);
        const bool scrolls = itemHeight * count + 2 > listHeight;
        const int width = static_cast<int>(SendMessageW(control, CB_GETDROPPEDWIDTH, 0, 0));
        room = ItemRoom(width - 2 - (scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0), ownerDrawn, itemHeight);
    } else {
        RECT client{};
        GetClientRect(control, &client);
        if (style & WS_HSCROLL) return {};
        if (style & LBS_USETABSTOPS) return {};  // columns at tab stops: each part has its own room
        room = ItemRoom(client.right - client.left, ownerDrawn, itemHeight);
    }
    std::vector<std::string> faults;
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(control, getLength, static_cast<WPARAM>(i), 0);
        if (length <= 0 || length > 1000) continue;
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        SendMessageW(control, getText, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        const SIZE size = Measure(control, text);
        if (size.cx > room) {
            std::ostringstream out;
            out << "item \"" << wstr::ToUtf8(text) << "\" " << size.cx << " px wide in " << room << " px";
            faults.push_back(out.str());
        }
    }
    return faults;
}

// A drop-down combo whose open list, as tall as the combo was made with it, shows fewer of its
// items than three (or than it has, when fewer): a person scrolls a list of one row item by item.
std::string DroppedListFault(HWND control)
{
    if (ClassOf(control) != u"combobox" || (GetWindowLongW(control, GWL_STYLE) & 3) == CBS_SIMPLE) return "";
    const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
    const LRESULT itemHeight = SendMessageW(control, CB_GETITEMHEIGHT, 0, 0);
    if (count <= 1 || itemHeight <= 0) return "";
    RECT field{}, dropped{};
    GetWindowRect(control, &field);
    SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    // A list drops one row at least, its border and whole rows.
    const LONG rows = std::max<LONG>(1, ((dropped.bottom - dropped.top) - (field.bottom - field.top) - 2) /
                                            static_cast<LONG>(itemHeight));
    if (rows >= std::min<LRESULT>(count, 3)) return "";
    return "its open list shows " + std::to_string(rows) + " of its " + std::to_string(count) + " items";
}

// Where each window last stood while it had a size, in its parent's client area, seen through the
// window manager's observer. A stop icon stands where its page placed it only while a rule shows
// it, and is put away (no size) otherwise; the walk looks at it in that place all the same.
class Places {
public:
    Places()
    {
        platform::SetMessageObserver([this](const platform::MessageEvent& event) {
            if (event.message != WM_CREATE && event.message != WM_WINDOWPOSCHANGED) return;
            RECT r = ScreenRect(event.window);
            HWND parent = GetParent(event.window);
            if (r.right <= r.left || r.bottom <= r.top || !parent) return;
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
            places_[event.window] = r;
        });
    }
    ~Places() { platform::SetMessageObserver({}); }
    Places(const Places&) = delete;
    Places& operator=(const Places&) = delete;

    // The place of `control` on the screen while a rule shows it: its own rectangle, or for a stop
    // icon put away the last one it had; false for a control put away that never had one.
    bool Shown(HWND control, RECT* out) const
    {
        *out = ScreenRect(control);
        if (out->right > out->left && out->bottom > out->top) return true;
        const auto place = places_.find(control);
        if (ClassOf(control) != u"button" || (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) != BS_OWNERDRAW ||
            place == places_.end())
            return false;
        *out = place->second;
        MapWindowPoints(GetParent(control), nullptr, reinterpret_cast<POINT*>(out), 2);
        return true;
    }

private:
    std::map<HWND, RECT> places_;
};

// Every fault of the controls of `dialog` (a page or a dialog), one line each; and of the child
// dialogs it holds (a tab's page, My Tab's panel of copied groups), but for their controls lying
// outside them: a panel may scroll.
std::vector<std::string> Faults(HWND dialog, const std::string& where, const Places& places, bool nested = false)
{
    std::vector<std::string> faults;
    RECT area{};
    GetClientRect(dialog, &area);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&area), 2);
    std::vector<std::pair<HWND, RECT>> controls;
    std::vector<HWND> groups, columnLines;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        if (ClassOf(child) == u"#32770") {
            const std::vector<std::string> inner = Faults(child, where, places, true);
            faults.insert(faults.end(), inner.begin(), inner.end());
            continue;
        }
        RECT r{};
        if (!places.Shown(child, &r)) continue;
        controls.push_back({child, r});
        if (ClassOf(child) == u"button" && (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX)
            groups.push_back(child);
        if (ClassOf(child) == u"static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ETCHEDVERT)
            columnLines.push_back(child);
    }
    const auto name = [&](HWND control) {
        return where + ": control " + std::to_string(GetDlgCtrlID(control)) + " \"" + wstr::ToUtf8(TextOf(control)) +
               "\"";
    };
    for (const auto& [control, r] : controls) {
        if (std::string fault = TextFault(control); !fault.empty()) faults.push_back(name(control) + ": " + fault);
        for (const std::string& fault : ItemFaults(control)) faults.push_back(name(control) + ": " + fault);
        if (std::string fault = DroppedListFault(control); !fault.empty())
            faults.push_back(name(control) + ": " + fault);
        if (!nested && !Inside(r, area)) faults.push_back(name(control) + ": outside its dialog");
        for (HWND line : columnLines) {
            if (line != control && Overlaps(r, ScreenRect(line)))
                faults.push_back(name(control) + ": across the column line " + std::to_string(GetDlgCtrlID(line)));
        }
        for (HWND group : groups) {
            const RECT g = ScreenRect(group);
            if (group != control && Overlaps(r, g) && !Inside(r, g) && !Inside(g, r))
                faults.push_back(name(control) + ": across the edge of group box " +
                                 std::to_string(GetDlgCtrlID(group)));
        }
    }
    return faults;
}

bool IsSheet(HWND dialog) { return SendMessageW(dialog, PSM_GETTABCONTROL, 0, 0) != 0; }

// Buttons a walk does not press: they close a dialog, restore defaults or ask for help.
bool Pressable(HWND button)
{
    static const std::set<int> kLeftAlone = {IDOK, IDCANCEL, 9, 1032};
    if (!IsWindowVisible(button) || !IsWindowEnabled(button) || ClassOf(button) != u"button") return false;
    const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && !kLeftAlone.count(GetDlgCtrlID(button));
}

// The check boxes a walk turns on first, to reach the buttons they enable: binding margin, image
// shift and tab image shift (Layout), perfect binding (Finishing), per-page settings (Cover Page),
// watermark, copy protection, date/time, header/footer and numbering (Watermarks/Forms).
const int kEnablingBoxes[] = {1288, 1291, 2306, 2304, 1159, 1208, 1164, 2113, 1202, 2338};

void TurnOn(HWND page, int id)
{
    HWND box = GetDlgItem(page, id);
    if (!box || !IsWindowVisible(box) || !IsWindowEnabled(box) || SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
        return;
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
}

std::vector<int> PushButtons(HWND dialog)
{
    std::vector<int> ids;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (Pressable(child)) ids.push_back(GetDlgCtrlID(child));
    return ids;
}

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Walks a sheet: every page, each page's buttons, and the buttons of the dialogs they open (two
// levels), gathering the faults of everything shown.
class Walker {
public:
    explicit Walker(std::string model) : model_(std::move(model)) {}

    void AtIdle(HWND dialog)
    {
        if (++idles_ > 5000) return Close(dialog);  // a walk that makes no progress ends
        // The dialogs open, innermost last: closed ones leave, a new one is pushed.
        std::erase_if(open_, [](const Level& l) { return !IsWindow(l.window); });
        const auto at = std::find_if(open_.begin(), open_.end(), [&](const Level& l) { return l.window == dialog; });
        if (at == open_.end()) open_.push_back(Level{dialog});
        else open_.erase(at + 1, open_.end());
        Level& level = open_.back();
        if (IsSheet(dialog)) return SheetStep(dialog, level);
        if (!level.looked) {
            level.looked = true;
            WCHAR title[128] = {};
            GetWindowTextW(dialog, title, 128);
            const std::string where = model_ + " dialog \"" + wstr::ToUtf8(title) + "\"";
            if (seen_.insert(wstr::ToUtf8(title)).second) Add(Faults(dialog, where, places_));
            if (open_.size() <= 3) level.buttons = PushButtons(dialog);
        }
        if (level.next < level.buttons.size()) return Press(dialog, level.buttons[level.next++]);
        Close(dialog);
    }
    const std::vector<std::string>& faults() const { return faults_; }
    int pagesLooked() const { return pages_; }

private:
    struct Level {
        HWND window = nullptr;
        bool looked = false;
        std::vector<int> buttons;
        size_t next = 0;
    };

    void SheetStep(HWND sheet, Level& level)
    {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const LRESULT index = SendMessageW(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(page), 0);
        if (!level.looked || index != pageIndex_) {
            level.looked = true;
            pageIndex_ = index;
            ++pages_;
            Add(Faults(page, model_ + " page " + std::to_string(index + 1), places_));
            for (int id : kEnablingBoxes) TurnOn(page, id);
            level.buttons = PushButtons(page);
            level.next = 0;
        }
        if (level.next < level.buttons.size()) return Press(page, level.buttons[level.next++]);
        HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
        if (index + 1 < count) {
            SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index + 1), 0);
            return;
        }
        Close(sheet);
    }
    void Close(HWND dialog)
    {
        if (IsSheet(dialog)) SendMessageW(dialog, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        else Press(dialog, IDCANCEL);
    }
    void Add(const std::vector<std::string>& more) { faults_.insert(faults_.end(), more.begin(), more.end()); }

    std::string model_;
    Places places_;
    std::vector<Level> open_;
    std::vector<std::string> faults_;
    std::set<std::string> seen_;
    LRESULT pageIndex_ = -1;
    int pages_ = 0;
    int idles_ = 0;
};

class DialogFitTest : public RenderTest {};

TEST_F(DialogFitTest, EveryControlOfEverySheetAndDialogFitsItsRectangle)
{
    std::vector<std::string> faults;
    for (const char* model : {"8840", "8840P", "8471", "8471P"}) {
        for (const bool printerProperties : {false, true}) {
            SCOPED_TRACE(std::string(model) + (printerProperties ? " printer properties" : " preferences"));
            const qelprint::JobOptions options = Options(model);
            std::string error;
            ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
            Walker walker(std::string(model) + (printerProperties ? " properties" : " preferences"));
            qelprint::SheetRun run;
            run.printerProperties = printerProperties;
            run.present = [&](HWND dialog) { walker.AtIdle(dialog); };
            qelprint::SheetOutcome outcome;
            ASSERT_TRUE(qelprint::RunSheet(options, run, outcome, error)) << error;
            EXPECT_EQ(walker.pagesLooked(), printerProperties ? 2 : 8);
            faults.insert(faults.end(), walker.faults().begin(), walker.faults().end());
        }
    }
    std::ostringstream listing;
    for (const std::string& fault : faults) listing << "  " << fault << "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " controls do not fit:\n" << listing.str();
}

// The index of the first item of list or combo `id` whose text begins with `start`; -1 for none.
int ItemStarting(HWND dialog, int id, const std::u16string& start)
{
    HWND control = GetDlgItem(dialog, id);
    const bool combo = ClassOf(control) == u"combobox";
    const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        WCHAR text[256] = {};
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(text));
        if (std::u16string(text).starts_with(start)) return static_cast<int>(i);
    }
    return -1;
}

// A choice as the print command's script makes it.
void Select(HWND dialog, int id, int index)
{
    qelprint::PlaySheetStep(dialog, {"select", {std::to_string(id), std::to_string(index)}});
}

// Booklet printing, once a saddle stitcher is installed, shows the Layout page's longest hint: the
// page still fits, its hint text whole.
TEST_F(DialogFitTest, TheLayoutPageFitsWithTheBookletHint)
{
    constexpr int kOptionList = 1078, kOptionValue = 1081, kPrintType = 1286, kHintText = 1016, kLayout = 2;
    const qelprint::JobOptions options = Options("8840");
    std::string error;
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    const Places places;
    qelprint::SheetRun properties;
    properties.printerProperties = true;
    properties.present = [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        const int row = ItemStarting(page, kOptionList, u"Saddle Stitcher\t");
        EXPECT_GE(row, 0);
        Select(page, kOptionList, row);
        Select(page, kOptionValue, ItemStarting(page, kOptionValue, u"Saddle Stitcher"));
        SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    };
    qelprint::SheetOutcome outcome;
    ASSERT_TRUE(qelprint::RunSheet(options, properties, outcome, error)) << error;
    ASSERT_TRUE(outcome.accepted);

    std::vector<std::string> faults;
    std::u16string hint;
    int step = 0;
    qelprint::SheetRun preferences;
    preferences.present = [&](HWND sheet) {
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        switch (step++) {
        case 0: SendMessageW(sheet, PSM_SETCURSEL, kLayout, 0); return;
        case 1: Select(page, kPrintType, ItemStarting(page, kPrintType, u"Booklet")); return;
        default:
            WCHAR text[512] = {};
            GetDlgItemTextW(page, kHintText, text, 512);
            hint = text;
            faults = Faults(page, "8840 Layout page with booklet printing", places);
            SendMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        }
    };
    ASSERT_TRUE(qelprint::RunSheet(options, preferences, outcome, error)) << error;
    EXPECT_NE(hint.find(u"Booklet printing"), std::u16string::npos) << wstr::ToUtf8(hint);
    std::ostringstream listing;
    for (const std::string& fault : faults) listing << "  " << fault << "\n";
    EXPECT_TRUE(faults.empty()) << listing.str();
}

}  // namespace
