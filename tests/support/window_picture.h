// Pictures of one control as it paints itself, for tests that look at what a person sees: its
// background (WM_ERASEBKGND, through whatever procedure the dialog put in front of it) and its
// client area, into 32-bit pixels the size of its client area.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "win/gdi32.h"
#include "win/user32.h"
#include "win/user32_paint.h"

namespace test_support {

class WindowPicture {
public:
    explicit WindowPicture(HWND window)
    {
        RECT client{};
        GetClientRect(window, &client);
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = std::max<LONG>(client.right, 1);
        info.bmiHeader.biHeight = -std::max<LONG>(client.bottom, 1);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc_), PRF_ERASEBKGND | PRF_CLIENT);
    }
    ~WindowPicture()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // Pixels of `area` that are not `colour`.
    int Differing(const RECT& area, COLORREF colour) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += At(x, y) != colour;
        return count;
    }

    // Whether the text drawn in `row` (ink that stands out from `background`) ends with an
    // ellipsis: its last three marks are dots, at most 3 pixels wide and tall each and apart from
    // one another, where a letter cut at the row's end would stand as tall as the text.
    bool EndsWithEllipsis(const RECT& row, COLORREF background) const
    {
        const auto luma = [](COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); };
        struct Mark {
            int columns = 0, top = 1 << 30, bottom = -1;
        };
        std::vector<Mark> marks;  // from the right
        bool inMark = false;
        for (int x = row.right - 1; x >= row.left; --x) {
            int top = 1 << 30, bottom = -1;
            for (int y = row.top; y < row.bottom; ++y)
                if (std::abs(luma(At(x, y)) - luma(background)) > 600) top = std::min(top, y), bottom = y;
            if (bottom < 0) {
                inMark = false;
                continue;
            }
            if (!inMark) marks.emplace_back();
            inMark = true;
            Mark& mark = marks.back();
            ++mark.columns;
            mark.top = std::min(mark.top, top);
            mark.bottom = std::max(mark.bottom, bottom);
        }
        if (marks.size() < 4) return false;
        return std::all_of(marks.begin(), marks.begin() + 3,
                           [](const Mark& m) { return m.columns <= 3 && m.bottom - m.top < 3; });
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// The closed field of a drop-down list that has the keyboard focus, as its owner draws the chosen
// item there: the colour behind the item (the colour most of the field's inside shows, its text
// being smaller) and the pixels of the field's top row that differ from it (the dotted focus
// frame).
struct FocusedComboField {
    COLORREF background = 0;
    int framePixels = 0;
};

// The field of a closed drop-down list inside its sunken edge (2 pixels) and left of its arrow,
// with a pixel inside; and the colour most of that field's inside shows (the colour behind the
// item, its text being smaller).
inline RECT ComboField(HWND combo)
{
    RECT client{};
    GetClientRect(combo, &client);
    return {client.left + 3, client.top + 3, client.right - 2 - GetSystemMetrics(SM_CXVSCROLL) - 1, client.bottom - 3};
}
inline COLORREF ComboFieldBackground(const WindowPicture& picture, const RECT& field)
{
    std::map<COLORREF, int> counts;
    for (LONG y = field.top + 1; y < field.bottom - 1; ++y)
        for (LONG x = field.left + 1; x < field.right - 1; ++x) ++counts[picture.At(x, y)];
    COLORREF background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            background = colour;
        }
    return background;
}

inline FocusedComboField LookAtFocusedCombo(HWND combo)
{
    SetFocus(combo);
    const RECT field = ComboField(combo);
    const WindowPicture picture(combo);
    FocusedComboField seen;
    seen.background = ComboFieldBackground(picture, field);
    seen.framePixels = picture.Differing({field.left, field.top, field.right, field.top + 1}, seen.background);
    return seen;
}

}  // namespace test_support
