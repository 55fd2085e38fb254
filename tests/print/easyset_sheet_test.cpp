// The Easy Set group at the top of every page of the printing preferences as a person meets it:
// the combo draws each set's marker in its field and in its dropped list, and a set chosen while
// "Untitled" is shown stays shown in the field and selected in the list.
#include <cstdint>
#include <string>
#include <vector>

#include "dialog_picture.h"
#include "print_sheets.h"
#include "sheet_script_fixture.h"
#include "win/gdi32.h"
#include "win/user32_paint.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace {

using sheet_test::SheetScriptTest;
using sheet_test::StepOf;

constexpr int kEasySetCombo = 1132;
constexpr int kPageCount = 8;  // My Tab, Basics, Layout, Finishing, Cover Page, Watermarks/Forms, Quality, Other

// A picture's pixel (0xRRGGBB) as a COLORREF.
COLORREF AsColour(uint32_t pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

// The first 16 x 16 image of a strip of the resource library: its pixels and those of its mask.
struct StripImage {
    std::vector<COLORREF> picture, mask;
};

StripImage FirstImage(int pictureId, int maskId)
{
    StripImage image;
    HMODULE resources = GetModuleHandleW(u"QELMAR_R.DLL");
    HBITMAP picture = LoadBitmapW(resources, MAKEINTRESOURCEW(pictureId));
    HBITMAP mask = LoadBitmapW(resources, MAKEINTRESOURCEW(maskId));
    HDC memory = CreateCompatibleDC(nullptr);
    if (picture && mask && memory) {
        HGDIOBJ old = SelectObject(memory, picture);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image.picture.push_back(GetPixel(memory, x, y));
        SelectObject(memory, mask);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image.mask.push_back(GetPixel(memory, x, y));
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    if (picture) DeleteObject(picture);
    if (mask) DeleteObject(mask);
    return image;
}

// Whether the sheet's picture shows `image` with its top-left corner at (x, y) of the picture, put
// through its mask over the background left of it (the mask kept, the picture inverted over it).
// The top and bottom rows are left out: an item as high as the image has its focus frame there.
bool ShowsImageAt(const platform::gdi::PixelSurface& shot, const StripImage& image, int x, int y)
{
    const COLORREF background = AsColour(platform::gdi::SurfacePixel(shot, x - 1, y + 8));
    for (int row = 1; row < 15; ++row)
        for (int column = 0; column < 16; ++column) {
            const size_t i = static_cast<size_t>(row * 16 + column);
            const COLORREF expected = (background & image.mask[i]) ^ image.picture[i];
            if (AsColour(platform::gdi::SurfacePixel(shot, x + column, y + row)) != expected) return false;
        }
    return true;
}

// The left edge of the image in a row of `area` (picture coordinates), at any height that holds
// it whole; -1 when it is not there.
int ImageLeftIn(const platform::gdi::PixelSurface& shot, const StripImage& image, const RECT& area)
{
    for (LONG y = area.top; y + 16 <= area.bottom; ++y)
        for (LONG x = area.left + 1; x + 16 <= area.right; ++x)
            if (ShowsImageAt(shot, image, x, y)) return x;
    return -1;
}

// `window`'s rectangle in the picture of `sheet`.
RECT InPicture(HWND sheet, HWND window)
{
    RECT frame{}, box{};
    GetWindowRect(sheet, &frame);
    GetWindowRect(window, &box);
    return {box.left - frame.left, box.top - frame.top, box.right - frame.left, box.bottom - frame.top};
}

// On every page the closed combo's field and its dropped list show the marker of a shared set
// (the first image of the marker strip, bitmaps 482 and 483) beside "Factory Defaults": in the
// list half the dialog base width right of the item's left edge.
TEST_F(SheetScriptTest, EveryPagesEasySetComboDrawsTheSetsMarker)
{
    for (int index = 0; index < kPageCount; ++index) {
        SCOPED_TRACE("page " + std::to_string(index + 1));
        LookAt(index, [&](HWND sheet, HWND page) {
            HWND combo = GetDlgItem(page, kEasySetCombo);
            ASSERT_NE(combo, nullptr);
            const StripImage marker = FirstImage(482, 483);
            ASSERT_EQ(marker.picture.size(), 256u);
            ASSERT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "Factory Defaults is shown";
            auto shot = qeldialog::ShownWindowPicture(sheet);
            ASSERT_NE(shot, nullptr);
            EXPECT_GE(ImageLeftIn(*shot, marker, InPicture(sheet, combo)), 0) << "the marker in the field";

            qelprint::PlaySheetStep(sheet, StepOf("drop " + std::to_string(kEasySetCombo)));
            ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
            RECT item{};
            SendMessageW(info.hwndList, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            MapWindowPoints(info.hwndList, nullptr, reinterpret_cast<POINT*>(&item), 2);
            RECT frame{};
            GetWindowRect(sheet, &frame);
            OffsetRect(&item, -frame.left, -frame.top);
            platform::RunUntilIdle();
            shot = qeldialog::ShownWindowPicture(sheet);
            ASSERT_NE(shot, nullptr);
            const int half = LOWORD(GetDialogBaseUnits()) / 2;
            EXPECT_EQ(ImageLeftIn(*shot, marker, item), item.left + half) << "the marker in the dropped list";
            platform::PressKey(combo, VK_ESCAPE);
        });
    }
}

// Settings that are no set show "Untitled"; a person choosing "Factory Defaults" there, by the
// script's choice or by dropping the list and clicking the item, sees its name in the field, and
// the list dropped again has it selected.
TEST_F(SheetScriptTest, ASetChosenWhileUntitledIsShownStaysShown)
{
    qelprint::JobOptions options = Options();
    options.copies = 3;
    const struct {
        const char* how;
        bool click;
    } cases[] = {{"select step", false}, {"dropped list clicked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        LookAt(
            1,
            [&](HWND sheet, HWND page) {
                HWND combo = GetDlgItem(page, kEasySetCombo);
                ASSERT_NE(combo, nullptr);
                const auto shown = [&] {
                    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
                    WCHAR text[64] = {};
                    if (index >= 0) SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
                    return std::u16string(text);
                };
                ASSERT_EQ(shown(), u"Untitled");
                const std::string drop = "drop " + std::to_string(kEasySetCombo);
                if (c.click) {
                    qelprint::PlaySheetStep(sheet, StepOf(drop));
                    COMBOBOXINFO info{};
                    info.cbSize = sizeof info;
                    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                    RECT item{};
                    SendMessageW(info.hwndList, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
                    POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
                    MapWindowPoints(info.hwndList, sheet, &middle, 1);
                    qelprint::PlaySheetStep(
                        sheet, StepOf("click " + std::to_string(middle.x) + " " + std::to_string(middle.y)));
                } else {
                    qelprint::PlaySheetStep(sheet, StepOf("select " + std::to_string(kEasySetCombo) + " 0"));
                }
                platform::RunUntilIdle();
                EXPECT_EQ(shown(), u"Factory Defaults");
                qelprint::PlaySheetStep(sheet, StepOf(drop));
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info));
                EXPECT_EQ(SendMessageW(info.hwndList, LB_GETCURSEL, 0, 0), 0) << "selected in the list dropped again";
                platform::PressKey(combo, VK_ESCAPE);
            },
            options);
    }
}

}  // namespace
