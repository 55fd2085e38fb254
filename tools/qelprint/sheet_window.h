// The SDL2 window that shows a sheet to a person with the innermost dialog or message box open
// over it: where it opens on the display and how large, the pixels copied into it with the popups
// over them (a dropped list, a menu, a tooltip), and the person's input handed back to the
// platform, to the innermost window or the popup that takes it while one is open. Built only where SDL2 is found; SheetWindowPresenter (print_sheets.h) is its
// entry for the print command.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "win/user32.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace qelprint {

// A rectangle in the display's coordinates, in pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

class SheetWindow {
public:
    // The usable area of display `display` (SDL's index): the screen less the panels and docks
    // of the desktop. False when it cannot be had.
    using UsableArea = std::function<bool(int display, ScreenRect& area)>;

    // `usableArea` empty: the area as the video driver reports it.
    explicit SheetWindow(UsableArea usableArea = {});
    ~SheetWindow();
    SheetWindow(const SheetWindow&) = delete;
    SheetWindow& operator=(const SheetWindow&) = delete;

    // Starts SDL's video and makes the window, hidden until the first dialog is shown; false
    // with `error` when no display or window can be had.
    bool Open(std::string& error);

    // One frame: `dialog` (the innermost modal window) drawn over the windows that own it up to
    // the sheet, the person's input handed on to it. The picture holds the sheet and the owned
    // windows on the way whole, frames included. A dialog shown for the first time opens centred
    // on the usable area of the display the window is on, as large as its picture; one opened
    // over the window shown at its own size keeps what was shown in its place (the window grows by
    // what the dialog adds), moved back into the area by as little as needed. Where the picture
    // is larger than the area, the window opens at the area's top-left corner as large as the
    // area allows and the picture is scaled down into it, so that every control stays in reach.
    // A dialog shown again (the sheet once a dialog it opened has closed) comes back where it was.
    void Present(HWND dialog);

    // The window's rectangle on the display (the part SDL draws in, without the window manager's
    // decorations); empty before the first dialog is shown.
    ScreenRect Rectangle() const;

private:
    void Draw(HWND dialog);
    // `origin`: the screen point of the picture's top-left corner.
    void Place(HWND dialog, POINT origin, int width, int height);
    // Where a picture of `width` by `height` that the window did not show before opens: with
    // `preferred`, there, moved back into the usable area by as little as needed; else centred on
    // the area; scaled down at the area's top-left corner where it does not fit.
    ScreenRect NewPlace(int width, int height, const POINT* preferred);
    ScreenRect Area();
    void Handle(HWND dialog, const SDL_Event& event);
    void Click(HWND dialog, int x, int y, bool right);
    // The window under a point of the picture (a popup over the dialog first) and the point in
    // its client coordinates; null for nobody's point.
    HWND Under(HWND dialog, int x, int y, POINT& point) const;
    // The left button's press, moves while it is held and release (a drag of a scroll bar's
    // thumb), and the wheel, at a point of the picture.
    // SecondPress: the press of a double-click.
    enum class Mouse { Press, SecondPress, Move, Release };
    void LeftButton(HWND dialog, int x, int y, Mouse what);
    void Wheel(HWND dialog, int x, int y, int notches, bool tilt);

    UsableArea usableArea_;
    bool videoStarted_ = false;  // SDL loaded and its video started by Open
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    HWND shown_ = nullptr;        // the dialog the window shows now
    HWND pressed_ = nullptr;      // the window the left button was pressed on, while it is held
    unsigned keyModifiers_ = 0;   // the modifiers (SDL's KMOD_*) held at the last key event
    int altGrKey_ = 0;            // a letter or digit pressed with AltGr, until the text it types comes
    int width_ = 0, height_ = 0;  // its picture's size
    POINT origin_{};              // the screen point of its picture's top-left corner
    int borders_[4] = {};         // the window manager's decorations (top, left, bottom, right) it was placed with
    struct Placed {
        ScreenRect window;
        int width = 0, height = 0;  // the dialog's picture then
    };
    std::map<HWND, Placed> places_;  // where each dialog still open, not shown now, was shown last
};

}  // namespace qelprint
