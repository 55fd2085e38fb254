// Windows nobody looks at (SetPixelsWanted(false)) are not painted: what is invalidated gets no
// WM_PAINT at idle, from UpdateWindow or from RedrawWindow, while text is measured through their
// contexts as ever; looked at again, every window is painted whole at the next idle.
#include <vector>

#include "sandbox_fixture.h"
#include "win/gdi32.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"

namespace {

// Puts a parent and its child through an unseen phase and then a seen one, with one observer
// collecting the WM_PAINT messages of both. The list must still be empty when the first phase ends
// and hold the parent, then the child, after the second. Text is measured before and during the
// unseen phase, so the two sizes can be compared.
class UnseenWindowsTest : public testing_support::SandboxTest {};

HWND MakeWindow(HWND parent, int x, int y, int width, int height)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    // A system colour stands as its index plus one here, so that index 0 is not taken for no
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"UnseenProbe";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, u"UnseenProbe", u"", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, x, y, width, height,
                           parent, nullptr, nullptr, nullptr);
}

SIZE MeasuredThrough(HWND window)
{
    HDC dc = GetDC(window);
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"Paper Size", 10, &size));
    // The font must leave the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
    return size;
}

TEST_F(UnseenWindowsTest, WindowsNobodyLooksAtArePaintedOnlyOnceSomethingLooksAgain)
{
    const HWND top = MakeWindow(nullptr, 10, 10, 200, 120);
    const HWND child = MakeWindow(top, 20, 20, 80, 40);
    ASSERT_TRUE(top && child);
    // Uses up the new windows' first painting before the observer is set, so it is not counted.
    platform::RunUntilIdle();
    const SIZE seen = MeasuredThrough(child);
    std::vector<HWND> painted;
    platform::SetMessageObserver([&](const platform::MessageEvent& event) {
        if (event.message == WM_PAINT) painted.push_back(event.window);
    });

    platform::SetPixelsWanted(false);
    InvalidateRect(child, nullptr, TRUE);
    platform::RunUntilIdle();
    UpdateWindow(top);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(painted, std::vector<HWND>{});
    const SIZE unseen = MeasuredThrough(child);
    EXPECT_EQ(unseen.cx, seen.cx);
    EXPECT_EQ(unseen.cy, seen.cy);

    platform::SetPixelsWanted(true);
    platform::RunUntilIdle();
    // The observer holds a reference to the local list, so it is removed before the test returns.
    platform::SetMessageObserver({});
    // The child was invalidated twice, yet appears once.
    EXPECT_EQ(painted, (std::vector<HWND>{top, child}));
}

}  // namespace
