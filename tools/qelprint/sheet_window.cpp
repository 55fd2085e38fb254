// The window front end of the print command's sheets: the innermost dialog of a sheet is drawn by
// its own painting code into the platform's pixels, which are copied into an SDL2 window; the
// person's mouse clicks (left and right) and keys go back as the platform's simulated input.
// Called at every idle of the sheet's modal loops, so the dialogs run exactly as headless.
#include "sheet_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "dialog_picture.h"
#include "print_sheets.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/wstr.h"

namespace qelprint {
namespace {

constexpr Uint32 kFrameMilliseconds = 15;

struct KeyMapping {
    SDL_Keycode key;
    int virtualKey;
};
constexpr KeyMapping kKeys[] = {
    {SDLK_TAB, VK_TAB},   {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},
    {SDLK_LEFT, VK_LEFT}, {SDLK_RIGHT, VK_RIGHT},   {SDLK_UP, VK_UP},          {SDLK_DOWN, VK_DOWN},
    {SDLK_HOME, VK_HOME}, {SDLK_END, VK_END},       {SDLK_BACKSPACE, VK_BACK}, {SDLK_DELETE, VK_DELETE},
};

}  // namespace

SheetWindow::SheetWindow(UsableArea usableArea) : usableArea_(std::move(usableArea)) {}

SheetWindow::~SheetWindow()
{
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SheetWindow::Open(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display can be used (") + SDL_GetError() + ")";
        return false;
    }
    // A picture larger than the screen is scaled down smoothly rather than by dropping pixels.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Hidden until the first dialog's size is known, so that it appears where it belongs.
    window_ = SDL_CreateWindow("qelprint", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1, 1, SDL_WINDOW_HIDDEN);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer_) {
        error = std::string("no window can be opened (") + SDL_GetError() + ")";
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void SheetWindow::Present(HWND dialog)
{
    Draw(dialog);
    for (SDL_Event event; SDL_PollEvent(&event);) Handle(dialog, event);
    SDL_Delay(kFrameMilliseconds);
    // Keeps the modal loop from taking a quiet person for a script that gave up.
    if (IsWindow(dialog)) PostMessageW(dialog, WM_NULL, 0, 0);
}

ScreenRect SheetWindow::Rectangle() const
{
    ScreenRect r;
    if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    return r;
}

void SheetWindow::Draw(HWND dialog)
{
    auto picture = qeldialog::ShownWindowPicture(dialog);
    if (!picture) return;
    const int width = platform::gdi::SurfaceWidth(*picture), height = platform::gdi::SurfaceHeight(*picture);
    if (dialog != shown_ || width != width_ || height != height_) {
        if (width != width_ || height != height_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            // Clicks arrive in the picture's pixels whatever the window's size.
            SDL_RenderSetLogicalSize(renderer_, width, height);
        }
        Place(dialog, width, height);
    } else {
        // The window manager's decorations become known only once it has framed the window; a
        // window placed without them may reach past the area by their size.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
            (top != borders_[0] || left != borders_[1] || bottom != borders_[2] || right != borders_[3])) {
            places_.erase(dialog);
            Place(dialog, width, height);
        }
    }
    WCHAR caption[256] = {};
    GetWindowTextW(dialog, caption, 256);
    SDL_SetWindowTitle(window_, wstr::ToUtf8(caption).c_str());
    const std::vector<uint32_t> pixels = platform::gdi::SurfacePixels(*picture);
    SDL_UpdateTexture(texture_, nullptr, pixels.data(), width * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SheetWindow::Place(HWND dialog, int width, int height)
{
    // Where the dialog shown so far was left, for when it comes back; dialogs closed since are
    // forgotten.
    if (shown_ && shown_ != dialog && IsWindow(shown_)) places_[shown_] = {Rectangle(), width_, height_};
    for (auto it = places_.begin(); it != places_.end();) it = IsWindow(it->first) ? std::next(it) : places_.erase(it);
    shown_ = dialog;
    width_ = width;
    height_ = height;

    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    borders_[0] = top, borders_[1] = left, borders_[2] = bottom, borders_[3] = right;

    ScreenRect place;
    const auto before = places_.find(dialog);
    if (before != places_.end() && before->second.width == width && before->second.height == height &&
        before->second.window.width > 0) {
        place = before->second.window;
    } else {
        const ScreenRect area = Area();
        // The room inside the area once the decorations are around the window.
        const int roomWidth = std::max(1, area.width - left - right), roomHeight = std::max(1, area.height - top - bottom);
        if (width <= roomWidth && height <= roomHeight) {
            place = {area.x + left + (roomWidth - width) / 2, area.y + top + (roomHeight - height) / 2, width, height};
        } else {
            // Scaled down as a whole, keeping its proportions, so that no control is cut off.
            const double scale = std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
            place = {area.x + left, area.y + top, std::max(1, static_cast<int>(width * scale)),
                     std::max(1, static_cast<int>(height * scale))};
        }
    }
    if (before != places_.end()) places_.erase(before);
    SDL_SetWindowSize(window_, place.width, place.height);
    SDL_SetWindowPosition(window_, place.x, place.y);
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) SDL_ShowWindow(window_);
}

ScreenRect SheetWindow::Area()
{
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    ScreenRect area;
    if (usableArea_) {
        if (usableArea_(display, area)) return area;
    } else {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(display, &r) == 0 || SDL_GetDisplayBounds(display, &r) == 0)
            return {r.x, r.y, r.w, r.h};
    }
    // Nothing known of the display: the window as large as the picture at its origin.
    return {0, 0, width_, height_};
}

void SheetWindow::Handle(HWND dialog, const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT: SendMessageW(dialog, WM_CLOSE, 0, 0); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
            Click(dialog, event.button.x, event.button.y, event.button.button == SDL_BUTTON_RIGHT);
        break;
    case SDL_KEYDOWN:
        for (const KeyMapping& key : kKeys)
            if (key.key == event.key.keysym.sym)
                if (HWND focus = GetFocus()) platform::PressKey(focus, key.virtualKey);
        break;
    case SDL_TEXTINPUT:
        if (HWND focus = GetFocus(); focus && event.text.text[0] != ' ')
            platform::TypeText(focus, wstr::FromUtf8(event.text.text));
        break;
    default: break;
    }
}

// A point of the picture (which includes the frame) made a point of the dialog's client area.
// A window scaled down keeps the picture's proportions; a click on the margin beside it is
// nobody's.
void SheetWindow::Click(HWND dialog, int x, int y, bool right)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    RECT window{};
    GetWindowRect(dialog, &window);
    POINT point{window.left + x, window.top + y};
    ScreenToClient(dialog, &point);
    HWND target = platform::WindowUnderMouse(dialog, point);
    if (right) platform::RightClickWindow(target, point.x, point.y);
    else platform::ClickWindow(target, point.x, point.y);
}

std::function<void(HWND dialog)> SheetWindowPresenter(std::string& error)
{
    // SDL_VIDEODRIVER names a video driver of SDL's own choosing (a person's remote one, say).
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        error = "no display";
        return {};
    }
    auto window = std::make_shared<SheetWindow>();
    if (!window->Open(error)) return {};
    return [window](HWND dialog) { window->Present(dialog); };
}

}  // namespace qelprint
