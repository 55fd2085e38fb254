// Windows that paint themselves: invalidation gives one WM_PAINT when the queue runs to idle
// (parents first) and the window is valid afterwards; controls draw their state into their
// top-level window's pixels; an owner-drawn button hands its parent a DRAWITEMSTRUCT for its
// own context; WM_PRINT draws the same picture into another context; a dialog's template font
// goes to every control and sets its base units; an edit lines its text up at the tab stop it is given.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "gdi32/surface_dc.h"
#include "message_sequence.h"
#include "sandbox_fixture.h"
#include "template_builder.h"
#include "win/user32_listbox.h"
#include "win/gdi32.h"
#include "win/platform_control.h"
#include "win/user32_paint.h"
#include "win/wstr.h"
#include "window_picture.h"

namespace {

class WindowPaintTest : public testing_support::SandboxTest {};

// A surface holds 0x00RRGGBB; this is the COLORREF of its pixel.
COLORREF PixelAt(const platform::gdi::PixelSurface& surface, int x, int y)
{
    const COLORREF raw = platform::gdi::SurfacePixel(surface, x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
}

// A window class that paints through the default handling, with a white background brush.
HWND MakeProbe(HWND parent, int x, int y, int width, int height, DWORD style = WS_VISIBLE)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"PaintProbe";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, u"PaintProbe", u"", (parent ? WS_CHILD : WS_POPUP) | style, x, y, width, height, parent,
                           nullptr, nullptr, nullptr);
}

// The pixel at (x, y) of a window's client area as its top-level window's pixels hold it,
// whatever child lies there.
COLORREF ClientPixel(HWND window, int x, int y)
{
    HWND top = GetAncestor(window, GA_ROOT);
    RECT frame{};
    GetWindowRect(top, &frame);
    POINT at{x, y};
    ClientToScreen(window, &at);
    HDC dc = GetWindowDC(top);
    auto surface = platform::gdi::SurfaceOfDC(dc);
    ReleaseDC(top, dc);
    return surface ? PixelAt(*surface, at.x - frame.left, at.y - frame.top) : CLR_INVALID;
}

// How many pixels of a client rectangle have `color`.
int CountPixels(HWND window, const RECT& r, COLORREF color)
{
    int count = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) count += ClientPixel(window, x, y) == color;
    return count;
}

int Luma(COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); }

// The lightest and darkest pixels of a client rectangle, by luma.
std::pair<int, int> LumaRange(HWND window, const RECT& r)
{
    int low = 1 << 30, high = -1;
    for (LONG y = r.top; y < r.bottom; ++y) {
        for (LONG x = r.left; x < r.right; ++x) {
            const int l = Luma(ClientPixel(window, x, y));
            low = std::min(low, l);
            high = std::max(high, l);
        }
    }
    return {low, high};
}

TEST_F(WindowPaintTest, InvalidationGivesOnePaintWhenIdleAndLeavesTheWindowValid)
{
    struct Case {
        const char* name;
        bool erase;
        bool hidden;
        bool validateFirst;
        bool paint;  // WM_PAINT expected at idle
    };
    const Case cases[] = {
        {"invalidated with erasing", true, false, false, true},
        {"invalidated without erasing", false, false, false, true},
        {"hidden window", true, true, false, false},
        {"validated again before idle", true, false, true, false},
    };
    for (const Case& c : cases) {
        HWND top = MakeProbe(nullptr, 0, 0, 200, 100);
        HWND child = MakeProbe(top, 10, 10, 50, 30, c.hidden ? 0 : WS_VISIBLE);
        platform::RunUntilIdle();  // the first painting of the new windows
        ui_test::Recorder recorder;
        recorder.Unignore({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT});
        recorder.Watch(top);
        recorder.Watch(child);
        RECT part{5, 5, 20, 20};
        InvalidateRect(child, &part, c.erase ? TRUE : FALSE);
        if (c.validateFirst) ValidateRect(child, nullptr);
        std::vector<ui_test::Expected> expected;
        if (c.paint) {
            expected.push_back(ui_test::Posted(child, WM_PAINT));
            if (c.erase) expected.push_back(ui_test::Sent(child, WM_ERASEBKGND));
        }
        platform::RunUntilIdle();
        ui_test::ExpectSequence(recorder, expected, c.name);
        RECT left{};
        EXPECT_FALSE(GetUpdateRect(child, &left, FALSE) && !c.hidden) << c.name;
        recorder.Clear();
        platform::RunUntilIdle();
        ui_test::ExpectSequence(recorder, {}, std::string(c.name) + ", a second run");
        DestroyWindow(top);
    }
}

TEST_F(WindowPaintTest, ParentsPaintBeforeChildrenAndUpdateWindowPaintsAtOnce)
{
    HWND top = MakeProbe(nullptr, 0, 0, 200, 100, WS_VISIBLE | WS_CLIPCHILDREN);
    HWND first = MakeProbe(top, 10, 10, 50, 30);
    HWND second = MakeProbe(top, 70, 10, 50, 30);
    ui_test::Recorder recorder;
    recorder.Unignore({WM_PAINT});
    for (HWND w : {top, first, second}) recorder.Watch(w);
    platform::RunUntilIdle();
    ui_test::ExpectSequence(
        recorder, {ui_test::Posted(top, WM_PAINT), ui_test::Posted(first, WM_PAINT), ui_test::Posted(second, WM_PAINT)},
        "new windows shown");
    recorder.Clear();
    InvalidateRect(second, nullptr, TRUE);
    InvalidateRect(top, nullptr, TRUE);
    UpdateWindow(top);
    ui_test::ExpectSequence(recorder, {ui_test::Sent(top, WM_PAINT), ui_test::Sent(second, WM_PAINT)}, "UpdateWindow");
    recorder.Clear();
    platform::RunUntilIdle();
    ui_test::ExpectSequence(recorder, {}, "nothing left after UpdateWindow");
}

// A parent that does not clip its children paints under them: what it paints again, the children
// it covers paint again after it, so that a group box's inside or an owner-drawn picture's
// corners never keep what was there before. A clipping parent leaves its children alone.
TEST_F(WindowPaintTest, AParentThatDoesNotClipItsChildrenHasThemPaintAgainAfterIt)
{
    for (DWORD clip : {DWORD{0}, WS_CLIPCHILDREN}) {
        SCOPED_TRACE(clip ? "clipping" : "not clipping");
        HWND top = MakeProbe(nullptr, 0, 0, 200, 100, WS_VISIBLE | clip);
        HWND inside = MakeProbe(top, 10, 10, 50, 30);
        HWND beside = MakeProbe(top, 120, 10, 50, 30);
        platform::RunUntilIdle();
        ui_test::Recorder recorder;
        recorder.Unignore({WM_PAINT});
        for (HWND w : {top, inside, beside}) recorder.Watch(w);
        const RECT part{0, 0, 100, 100};  // covers `inside` only
        InvalidateRect(top, &part, TRUE);
        UpdateWindow(top);
        std::vector<ui_test::Expected> painted = {ui_test::Sent(top, WM_PAINT)};
        if (!clip) painted.push_back(ui_test::Sent(inside, WM_PAINT));
        ui_test::ExpectSequence(recorder, painted, "UpdateWindow");
        DestroyWindow(top);
    }
}

// A procedure that answers WM_PAINT without BeginPaint: the window counts as painted, so the
// queue still runs dry.
LRESULT CALLBACK LazyPainter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_PAINT ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowPaintTest, PaintWithoutBeginPaintIsNotRepeatedForEver)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &LazyPainter;
    wc.lpszClassName = u"LazyPainter";
    RegisterClassExW(&wc);
    HWND lazy = CreateWindowExW(0, u"LazyPainter", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                                nullptr);
    ui_test::Recorder recorder;
    recorder.Unignore({WM_PAINT});
    recorder.Watch(lazy);
    EXPECT_EQ(platform::RunUntilIdle(), 1);
    ui_test::ExpectSequence(recorder, {ui_test::Posted(lazy, WM_PAINT)}, "one WM_PAINT");
}

TEST_F(WindowPaintTest, CheckBoxShowsItsMarkOnlyWhenChecked)
{
    HWND parent = ui_test::MakeParent();
    struct Case {
        const char* name;
        DWORD style;
        UINT check;
        bool marked;
    };
    const Case cases[] = {
        {"unchecked check box", BS_AUTOCHECKBOX, BST_UNCHECKED, false},
        {"checked check box", BS_AUTOCHECKBOX, BST_CHECKED, true},
        {"indeterminate three-state box", BS_AUTO3STATE, BST_INDETERMINATE, true},
        {"unchecked radio button", BS_AUTORADIOBUTTON, BST_UNCHECKED, false},
        {"checked radio button", BS_AUTORADIOBUTTON, BST_CHECKED, true},
    };
    for (const Case& c : cases) {
        HWND box = CreateWindowExW(0, u"Button", u"Collate", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 100, 20, parent,
                                   reinterpret_cast<HMENU>(1014), nullptr, nullptr);
        SendMessageW(box, BM_SETCHECK, c.check, 0);
        platform::RunUntilIdle();
        // The box is 13 x 13 at the left, centred in the height; its inside is the window colour
        // and the mark is drawn in the text colour (grey for the indeterminate state).
        const RECT inside{4, 8, 9, 13};
        const int window = CountPixels(box, inside, GetSysColor(COLOR_WINDOW));
        const int area = (inside.right - inside.left) * (inside.bottom - inside.top);
        if (c.marked) EXPECT_LT(window, area - 4) << c.name;
        else EXPECT_EQ(window, area) << c.name;
        // The label's text sits right of the box, dark on the dialog face.
        EXPECT_GT(CountPixels(box, RECT{17, 0, 100, 20}, GetSysColor(COLOR_3DFACE)), 0) << c.name;
        EXPECT_LT(CountPixels(box, RECT{17, 0, 100, 20}, GetSysColor(COLOR_3DFACE)), 83 * 20) << c.name;
        DestroyWindow(box);
    }
}

TEST_F(WindowPaintTest, SelectedListItemIsDrawnOnTheHighlight)
{
    HWND parent = ui_test::MakeParent();
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 10, 10, 120, 80, parent,
                                reinterpret_cast<HMENU>(1100), nullptr, nullptr);
    for (const char16_t* text : {u"A4", u"Letter", u"Legal"})
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    platform::RunUntilIdle();
    const LONG height = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(height, 0);
    struct Row {
        int index;
        int background;
        bool lighterText;  // white on the highlight, black on the window colour
    };
    const Row rows[] = {{0, COLOR_WINDOW, false}, {1, COLOR_HIGHLIGHT, true}, {2, COLOR_WINDOW, false}};
    for (const Row& row : rows) {
        // Past the text the row is its background; over the text, the ink is lighter or darker.
        const COLORREF background = GetSysColor(row.background);
        EXPECT_EQ(ClientPixel(list, 110, row.index * height + height / 2), background) << row.index;
        const auto [low, high] = LumaRange(list, RECT{0, row.index * height, 60, (row.index + 1) * height});
        if (row.lighterText) EXPECT_GT(high, Luma(background) + 200) << row.index;
        else EXPECT_LT(low, Luma(background) - 200) << row.index;
    }
    // Choosing another item moves the highlight when the list paints again.
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    platform::RunUntilIdle();
    EXPECT_EQ(ClientPixel(list, 110, height + height / 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ClientPixel(list, 110, 2 * height + height / 2), GetSysColor(COLOR_HIGHLIGHT));
}

// Records the owner-drawn button's request and fills the item in a colour of its own.
struct DrawItemLog {
    std::vector<DRAWITEMSTRUCT> items;
};
DrawItemLog& DrawLog()
{
    static DrawItemLog log;
    return log;
}
constexpr COLORREF kOwnerColor = RGB(200, 30, 40);

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        DrawLog().items.push_back(*item);
        HBRUSH brush = CreateSolidBrush(kOwnerColor);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(WindowPaintTest, OwnerDrawnButtonHandsItsParentTheItemToDraw)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"OwnerParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, u"OwnerParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 20, 30, 64, 24, parent,
                                  reinterpret_cast<HMENU>(1130), nullptr, nullptr);
    struct Case {
        const char* name;
        std::function<void()> act;
        UINT state;
    };
    const Case cases[] = {
        {"first painting", [] {}, 0},
        {"held down", [&] { SendMessageW(button, BM_SETSTATE, TRUE, 0); }, ODS_SELECTED},
        {"released with the focus",
         [&] {
             SendMessageW(button, BM_SETSTATE, FALSE, 0);
             SetFocus(button);
         },
         ODS_FOCUS},
        {"disabled", [&] { EnableWindow(button, FALSE); }, ODS_DISABLED},
    };
    for (const Case& c : cases) {
        DrawLog().items.clear();
        c.act();
        platform::RunUntilIdle();
        ASSERT_EQ(DrawLog().items.size(), 1u) << c.name;
        const DRAWITEMSTRUCT& item = DrawLog().items[0];
        EXPECT_EQ(item.CtlType, ODT_BUTTON) << c.name;
        EXPECT_EQ(item.CtlID, 1130u) << c.name;
        EXPECT_EQ(item.itemID, 0u) << c.name;
        EXPECT_EQ(item.itemAction, ODA_DRAWENTIRE) << c.name;
        EXPECT_EQ(item.itemState, c.state) << c.name;
        EXPECT_EQ(item.hwndItem, button) << c.name;
        EXPECT_EQ(item.rcItem.left, 0) << c.name;
        EXPECT_EQ(item.rcItem.top, 0) << c.name;
        EXPECT_EQ(item.rcItem.right, 64) << c.name;
        EXPECT_EQ(item.rcItem.bottom, 24) << c.name;
    }
    // The context given was the button's: the owner's fill lands on the button's place only.
    const struct {
        int x, y;
        bool owner;
    } spots[] = {{20, 30, true}, {83, 53, true}, {19, 30, false}, {84, 40, false}, {50, 54, false}};
    for (const auto& spot : spots)
        EXPECT_EQ(ClientPixel(parent, spot.x, spot.y) == kOwnerColor, spot.owner) << spot.x << "," << spot.y;
}

TEST_F(WindowPaintTest, PictureStaticShowsTheBitmapItWasGiven)
{
    HWND parent = ui_test::MakeParent();
    // An 8 x 8 picture, red.
    HDC screen = GetDC(parent);
    HBITMAP picture = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(parent, screen);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, picture);
    HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
    RECT all{0, 0, 8, 8};
    FillRect(memory, &all, red);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(red);
    struct Case {
        const char* name;
        DWORD style;
        POINT inside, outside;  // a pixel on the picture and one beside it
    };
    const Case cases[] = {
        {"at the top left", SS_BITMAP, {1, 1}, {20, 20}},
        {"centred", SS_BITMAP | SS_CENTERIMAGE, {20, 20}, {1, 1}},
    };
    for (const Case& c : cases) {
        HWND image = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10, 40, 40, parent,
                                     nullptr, nullptr, nullptr);
        platform::RunUntilIdle();
        EXPECT_EQ(ClientPixel(image, c.inside.x, c.inside.y), GetSysColor(COLOR_3DFACE))
            << c.name << ": nothing before the picture";
        SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        platform::RunUntilIdle();
        EXPECT_EQ(ClientPixel(image, c.inside.x, c.inside.y), RGB(220, 0, 0)) << c.name;
        EXPECT_EQ(ClientPixel(image, c.outside.x, c.outside.y), GetSysColor(COLOR_3DFACE)) << c.name;
        DestroyWindow(image);
    }
    DeleteObject(picture);
}

TEST_F(WindowPaintTest, OwnerDrawnComboDrawsItsFieldAndDroppedItemsThroughItsParent)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"OwnerParent";
    RegisterClassExW(&wc);
    HWND parent = CreateWindowExW(0, u"OwnerParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND combo = CreateWindowExW(0, u"ComboBox", u"",
                                 WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 20, 20,
                                 150, 120, parent, reinterpret_cast<HMENU>(1040), nullptr, nullptr);
    const ULONG_PTR data[] = {0xA4, 0x1E77E4, 0x1E6A1};
    for (ULONG_PTR d : data) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"paper"));
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(d));
    }
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    DrawLog().items.clear();
    platform::RunUntilIdle();
    // The closed combo: its field shows the selected item, in the field left of the arrow.
    ASSERT_EQ(DrawLog().items.size(), 1u);
    const DRAWITEMSTRUCT field = DrawLog().items[0];
    EXPECT_EQ(field.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(field.CtlID, 1040u);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, data[1]);
    EXPECT_TRUE(field.itemState & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.hwndItem, combo);
    RECT client{};
    GetClientRect(combo, &client);
    EXPECT_GT(field.rcItem.left, 0);
    EXPECT_LT(field.rcItem.right, client.right - GetSystemMetrics(SM_CXVSCROLL) + 1);
    EXPECT_EQ(
        ClientPixel(combo, (field.rcItem.left + field.rcItem.right) / 2, (field.rcItem.top + field.rcItem.bottom) / 2),
        kOwnerColor);

    // The dropped list: every item, the selected one marked, with its data.
    DrawLog().items.clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    platform::RunUntilIdle();
    std::vector<DRAWITEMSTRUCT> listed;
    for (const DRAWITEMSTRUCT& item : DrawLog().items)
        if (!(item.itemState & ODS_COMBOBOXEDIT)) listed.push_back(item);
    ASSERT_EQ(listed.size(), 3u);
    for (UINT i = 0; i < 3; ++i) {
        EXPECT_EQ(listed[i].CtlType, ODT_COMBOBOX) << i;
        EXPECT_EQ(listed[i].itemID, i);
        EXPECT_EQ(listed[i].itemData, data[i]) << i;
        EXPECT_EQ((listed[i].itemState & ODS_SELECTED) != 0, i == 1) << i;
        EXPECT_EQ(listed[i].hwndItem, combo) << i;
        if (i > 0) {
            EXPECT_EQ(listed[i].rcItem.top, listed[i - 1].rcItem.bottom) << i;
        }
    }
}

TEST_F(WindowPaintTest, PrintDrawsWhatTheWindowPaintsOnItsOwn)
{
    const std::vector<BYTE> bytes =
        ui_test::TemplateBuilder(false, DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0,
                                 0, 180, 90, u"Paper")
            .Add({BS_GROUPBOX | WS_VISIBLE, 4, 4, 172, 50, 1100, ui_test::kButton, u"", u"Orientation"})
            .Add(
                {BS_AUTORADIOBUTTON | WS_VISIBLE | WS_GROUP, 10, 16, 80, 10, 1020, ui_test::kButton, u"", u"&Portrait"})
            .Add({BS_AUTORADIOBUTTON | WS_VISIBLE, 10, 30, 80, 10, 1023, ui_test::kButton, u"", u"&Landscape"})
            .Add({SS_LEFT | WS_VISIBLE, 4, 60, 60, 8, 1010, ui_test::kStatic, u"", u"Copies:"})
            .Add({ES_LEFT | WS_BORDER | WS_VISIBLE, 66, 58, 40, 12, 1011, ui_test::kEdit, u"", u"1"})
            .Add({BS_DEFPUSHBUTTON | WS_VISIBLE, 126, 72, 50, 14, IDOK, ui_test::kButton, u"", u"OK"})
            .Bytes();
    HWND dialog =
        CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    CheckRadioButton(dialog, 1020, 1023, 1023);
    platform::RunUntilIdle();
    RECT r{};
    GetWindowRect(dialog, &r);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    auto printed = platform::gdi::MakePixelSurface(width, height, RGB(1, 2, 3));
    HDC dc = platform::gdi::CreateSurfaceDC(printed, POINT{0, 0}, RECT{0, 0, width, height});
    SendMessageW(dialog, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    platform::gdi::ReleaseSurfaceDC(dc);
    HDC own = GetWindowDC(dialog);
    auto painted = platform::gdi::SurfaceOfDC(own);
    ReleaseDC(dialog, own);
    ASSERT_NE(painted, nullptr);
    int differing = 0, faces = 0;
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const COLORREF p = PixelAt(*printed, x, y);
            differing += p != PixelAt(*painted, x, y);
            faces += p == GetSysColor(COLOR_3DFACE);
        }
    }
    EXPECT_EQ(differing, 0);
    // Something was drawn: the face fills most of it, and the caption its top.
    EXPECT_GT(faces, width * height / 2);
    EXPECT_EQ(PixelAt(*printed, width / 2, 5), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(WindowPaintTest, TemplateFontReachesEveryControlAndSetsTheBaseUnits)
{
    struct Case {
        WORD points;
    };
    for (const Case c : {Case{8}, Case{12}}) {
        const std::vector<BYTE> bytes =
            ui_test::TemplateBuilder(false, DS_SETFONT | WS_POPUP, 0, 0, 100, 40, u"Units", c.points)
                .Add({SS_LEFT | WS_VISIBLE, 4, 4, 92, 8, 1010, ui_test::kStatic, u"", u"Paper size"})
                .Add({BS_PUSHBUTTON | WS_VISIBLE, 4, 20, 50, 14, IDOK, ui_test::kButton, u"", u"OK"})
                .Bytes();
        HWND dialog =
            CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr) << c.points;
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << c.points;
        for (int id : {1010, IDOK})
            EXPECT_EQ(SendMessageW(GetDlgItem(dialog, id), WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font)) << id;
        // Measured as the dialog manager does: the Latin letters' average width and the line height.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        SIZE letters{};
        GetTextMetricsW(dc, &metrics);
        GetTextExtentPoint32W(dc, u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
        LOGFONTW described{};
        GetObjectW(font, sizeof described, &described);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_EQ(described.lfHeight, -(c.points * 96 + 36) / 72);
        RECT units{0, 0, 4, 8};
        MapDialogRect(dialog, &units);
        EXPECT_EQ(units.right, (letters.cx / 26 + 1) / 2) << c.points;
        EXPECT_EQ(units.bottom, metrics.tmHeight) << c.points;
        // So the static's text fits its rectangle.
        RECT label{};
        GetClientRect(GetDlgItem(dialog, 1010), &label);
        EXPECT_GE(label.bottom, metrics.tmHeight) << c.points;
        DestroyWindow(dialog);
    }
}

}  // namespace

namespace {

// The rightmost dark column of each text line of a window's client area (lines are runs of rows
// with dark pixels).
std::vector<LONG> LineEnds(HWND window, const RECT& r)
{
    std::vector<LONG> ends;
    bool inLine = false;
    for (LONG y = r.top; y < r.bottom; ++y) {
        LONG right = -1;
        for (LONG x = r.left; x < r.right; ++x)
            if (Luma(ClientPixel(window, x, y)) < 600) right = x;
        if (right < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) ends.push_back(right);
        ends.back() = std::max(ends.back(), right);
        inLine = true;
    }
    return ends;
}

TEST_F(WindowPaintTest, AnEditsTabStopLinesUpTheTextAfterItsTabs)
{
    for (bool setStop : {true, false}) {
        HWND top = MakeProbe(nullptr, 0, 0, 400, 120);
        HWND edit =
            CreateWindowExW(0, u"Edit", u"a\tX\r\nlonger label\tX", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY,
                            0, 0, 380, 100, top, nullptr, nullptr, nullptr);
        const INT stop = 100;  // dialog units: well past the longer label
        if (setStop) {
            EXPECT_TRUE(SendMessageW(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
        }
        platform::RunUntilIdle();
        const std::vector<LONG> ends = LineEnds(edit, RECT{0, 0, 380, 100});
        ASSERT_EQ(ends.size(), 2u);
        // Tabs become blanks: an X stands at most a blank's width after its stop.
        if (setStop) EXPECT_LE(std::abs(ends[0] - ends[1]), 3) << "both X at the one stop";
        else EXPECT_GT(std::abs(ends[0] - ends[1]), 10) << "the default stops every eight characters";
        DestroyWindow(top);
    }
}

}  // namespace

namespace {

// A list box made with LBS_USETABSTOPS takes its tab stops: the text after each line's tab starts
// at the one stop, whatever the text before it; a list without that style refuses them.
TEST_F(WindowPaintTest, AListBoxsTabStopLinesUpTheTextAfterItsTabs)
{
    for (bool setStop : {true, false}) {
        HWND top = MakeProbe(nullptr, 0, 0, 400, 120);
        HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                                    0, 0, 380, 100, top, nullptr, nullptr, nullptr);
        for (const char16_t* line : {u"a\tX", u"wider label\tX"})
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        const int stop = 100;  // dialog units: well past the wider label (no letter below the line)
        if (setStop) {
            EXPECT_TRUE(SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
        }
        platform::RunUntilIdle();
        // The two items' rows only.
        const LONG rows = 2 * static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        const std::vector<LONG> ends = LineEnds(list, RECT{0, 0, 380, rows});
        ASSERT_EQ(ends.size(), 2u);
        if (setStop) EXPECT_LE(std::abs(ends[0] - ends[1]), 1) << "both X start at the one stop";
        else EXPECT_GT(std::abs(ends[0] - ends[1]), 10) << "the default stops every eight characters";
        DestroyWindow(top);
    }
    HWND top = MakeProbe(nullptr, 0, 0, 200, 100);
    HWND plain =
        CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE, 0, 0, 180, 80, top, nullptr, nullptr, nullptr);
    const int stop = 40;
    EXPECT_FALSE(SendMessageW(plain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop)));
    DestroyWindow(top);
}

// A list item too long for its row ends with an ellipsis at the row's end, so that a person sees
// the text goes on; one that fits shows whole. So does the text after a tab stop.
TEST_F(WindowPaintTest, AListItemTooLongForItsRowEndsWithAnEllipsis)
{
    HWND top = MakeProbe(nullptr, 0, 0, 200, 120);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 0,
                                0, 90, 100, top, nullptr, nullptr, nullptr);
    const int stop = 24;  // dialog units: past "Unit"
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    const struct {
        const char16_t* text;
        bool cut;
    } rows[] = {
        {u"Times New Roman Bold Italic", true},
        {u"Arial", false},
        {u"Unit\tTwo Paper Feed Units (ZE-942)", true},
        {u"Unit\tNone", false},
    };
    for (const auto& row : rows) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text));
    platform::RunUntilIdle();
    const LONG height = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    RECT client{};
    GetClientRect(list, &client);
    const test_support::WindowPicture picture(list);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const LONG y = static_cast<LONG>(i) * height;
        EXPECT_EQ(picture.EndsWithEllipsis(RECT{0, y, client.right, y + height}, GetSysColor(COLOR_WINDOW)),
                  rows[i].cut)
            << wstr::ToUtf8(rows[i].text);
    }
    DestroyWindow(top);
}

}  // namespace

namespace {

// The pixels of a window's client area, row by row.
std::vector<COLORREF> ClientPixels(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    std::vector<COLORREF> pixels;
    for (LONG y = 0; y < client.bottom; ++y)
        for (LONG x = 0; x < client.right; ++x) pixels.push_back(ClientPixel(window, x, y));
    return pixels;
}

// A one-line field of a dialog keeps its caret in view as a person types, moves and deletes: it
// shows its text from the first character whose rest, up to the caret, fits the field (the
// field keeps a pixel clear at each side), or, when the caret moves left of what is shown, from
// the caret; a text that fits shows whole from its start. What the field shows is compared with a
// second field of the same size that holds only the part expected in view.
TEST_F(WindowPaintTest, AOneLineFieldKeepsTheCaretInViewAsAPersonTypesMovesAndDeletes)
{
    constexpr int kField = 1010, kReference = 1011;
    const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const auto type = [](HWND field, std::u16string_view text) { platform::TypeText(field, text); };
    const auto press = [](HWND field, int key, int times = 1) {
        for (int i = 0; i < times; ++i) platform::PressKey(field, key);
    };
    constexpr int kUpToCaret = -1;  // as much as fits up to the caret
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        std::u16string text;  // the field's text afterwards
        DWORD caret;          // where the caret stands afterwards
        int shownFrom;        // the first character in view, or kUpToCaret
    };
    const Case cases[] = {
        {"typed past the width", [&](HWND f) { type(f, alphabet); }, alphabet, 26, kUpToCaret},
        {"Home", [&](HWND f) { type(f, alphabet), press(f, VK_HOME); }, alphabet, 0, 0},
        {"End after Home", [&](HWND f) { type(f, alphabet), press(f, VK_HOME), press(f, VK_END); }, alphabet, 26,
         kUpToCaret},
        {"Left to before the fourth letter", [&](HWND f) { type(f, alphabet), press(f, VK_LEFT, 23); }, alphabet, 3, 3},
        {"Right from the start, past the width",
         [&](HWND f) { type(f, alphabet), press(f, VK_HOME), press(f, VK_RIGHT, 20); }, alphabet, 20, kUpToCaret},
        {"ten letters taken back", [&](HWND f) { type(f, alphabet), press(f, VK_BACK, 10); }, alphabet.substr(0, 16),
         16, kUpToCaret},
        {"taken back to three letters", [&](HWND f) { type(f, alphabet), press(f, VK_BACK, 23); }, u"ABC", 3, 0},
        {"deleted after Home", [&](HWND f) { type(f, alphabet), press(f, VK_HOME), press(f, VK_DELETE, 20); },
         u"UVWXYZ", 0, 0},
        {"the program's own text after typing", [&](HWND f) { type(f, u"xyz"), SetWindowTextW(f, alphabet.c_str()); },
         alphabet, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes =
            ui_test::TemplateBuilder(false, DS_SETFONT | WS_POPUP | WS_VISIBLE, 0, 0, 120, 50, u"Fields")
                .Add({ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 4, 60, 14, kField, ui_test::kEdit, u"",
                      u""})
                .Add({ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 24, 60, 14, kReference, ui_test::kEdit,
                      u"", u""})
                .Bytes();
        HWND dialog =
            CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        HWND field = GetDlgItem(dialog, kField), reference = GetDlgItem(dialog, kReference);
        SetFocus(field);
        c.act(field);
        platform::RunUntilIdle();
        WCHAR buffer[64] = {};
        GetWindowTextW(field, buffer, 64);
        ASSERT_EQ(std::u16string(buffer), c.text);

        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        ASSERT_EQ(start, c.caret);
        ASSERT_EQ(end, c.caret);

        size_t from = static_cast<size_t>(c.shownFrom);
        RECT client{};
        GetClientRect(field, &client);
        if (c.shownFrom == kUpToCaret) {
            // The fewest characters left out at the start for the rest up to the caret to fit.
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
            for (from = 0; from < c.caret; ++from) {
                SIZE size{};
                GetTextExtentPoint32W(dc, c.text.c_str() + from, static_cast<int>(c.caret - from), &size);
                if (size.cx <= client.right - 2) break;
            }
            SelectObject(dc, old);
            DeleteDC(dc);
            ASSERT_GT(from, 0u) << "the case's text fits the field whole";
        }
        SetWindowTextW(reference, c.text.substr(from).c_str());
        SetFocus(nullptr);  // neither field draws a caret: only the text shown is compared
        platform::RunUntilIdle();
        EXPECT_TRUE(ClientPixels(field) == ClientPixels(reference))
            << "the field does not show its text from character " << from;
        DestroyWindow(dialog);
    }
}

// A click in a one-line field of a dialog puts the caret there, and the focused field draws it at
// once: a line one pixel wide, in the window-text colour, as tall as the font, at the place between
// the characters nearest the click (before the first one left of the text, after the last one
// right of it). The field is compared with itself once the focus has left it: the caret's column is
// the only difference.
TEST_F(WindowPaintTest, AFocusedFieldDrawsItsCaretWhereAClickPutIt)
{
    constexpr int kField = 1010, kOther = 1011;
    const std::u16string text = u"MMMMMM";
    struct Case {
        const char* name;
        size_t before;     // characters left of the place clicked; the whole text: right of the text
        bool pastTheText;  // the click lands right of the text, at the field's end
    };
    const Case cases[] = {
        {"left of the text", 0, false},
        {"after the third letter", 3, false},
        {"right of the text", 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes =
            ui_test::TemplateBuilder(false, DS_SETFONT | WS_POPUP | WS_VISIBLE, 0, 0, 160, 50, u"Fields")
                .Add({ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 4, 120, 14, kField, ui_test::kEdit, u"",
                      text})
                .Add({ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 4, 24, 120, 14, kOther, ui_test::kEdit, u"",
                      u""})
                .Bytes();
        HWND dialog =
            CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
        HWND field = GetDlgItem(dialog, kField);
        RECT client{};
        GetClientRect(field, &client);

        // Where the text's characters end, in the field's font; the field keeps a pixel clear at its left.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(field, WM_GETFONT, 0, 0)));
        SIZE upTo{}, letter{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(c.before), &upTo);
        GetTextExtentPoint32W(dc, u"M", 1, &letter);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        ASSERT_GT(letter.cx, 4);
        const LONG caretX = 1 + upTo.cx;
        ASSERT_LT(caretX, client.right - 4) << "the text fills the field";
        const int clickX = c.pastTheText ? client.right - 2 : caretX + 1;

        platform::ClickWindow(field, clickX, client.bottom / 2);
        platform::RunUntilIdle();
        ASSERT_EQ(GetFocus(), field);
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        ASSERT_EQ(start, c.before);
        ASSERT_EQ(end, c.before);
        const std::vector<COLORREF> focused = ClientPixels(field);

        SetFocus(GetDlgItem(dialog, kOther));
        platform::RunUntilIdle();
        const std::vector<COLORREF> unfocused = ClientPixels(field);
        ASSERT_EQ(focused.size(), unfocused.size());

        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        int inkInColumn = 0, differentElsewhere = 0;
        for (LONG y = 0; y < client.bottom; ++y) {
            for (LONG x = 0; x < client.right; ++x) {
                const size_t at = static_cast<size_t>(y * client.right + x);
                if (x == caretX) inkInColumn += focused[at] == ink;
                else differentElsewhere += focused[at] != unfocused[at];
            }
        }
        EXPECT_EQ(differentElsewhere, 0) << "the focused field differs outside the caret's column";
        EXPECT_EQ(inkInColumn, std::min<LONG>(metrics.tmHeight, client.bottom)) << "column " << caretX;
        DestroyWindow(dialog);
    }
}

}  // namespace
