// The window front end of the print command's sheets: the sheet, with the innermost dialog or
// message box open over it and their popups, is drawn by its own painting code into the
// platform's pixels, which are copied into an SDL2 window; the person's mouse clicks (left and
// right) go back as the platform's simulated input, to the innermost window, and the keys are
// posted to the platform's queue, for the dialog's loop to take. Called at every idle of the
// sheet's modal loops (popup menus too), so the dialogs run exactly as headless.
// SDL (and the many libraries it brings) is loaded when the first window opens, not when the
// command starts: a print never waits for it.
#include "sheet_window.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <utility>

#include "dialog_picture.h"
#include "print_sheets.h"
#include "win/commctrl.h"
#include "win/ui_control.h"
#include "win/user32_paint.h"
#include "win/wstr.h"

namespace qelprint {
namespace {

constexpr Uint32 kFrameMilliseconds = 15;

// The SDL functions the window calls, from the library loaded at the first Open.
struct SdlFunctions {
    decltype(&::SDL_CreateRenderer) CreateRenderer;
    decltype(&::SDL_CreateTexture) CreateTexture;
    decltype(&::SDL_CreateWindow) CreateWindow;
    decltype(&::SDL_Delay) Delay;
    decltype(&::SDL_DestroyRenderer) DestroyRenderer;
    decltype(&::SDL_DestroyTexture) DestroyTexture;
    decltype(&::SDL_DestroyWindow) DestroyWindow;
    decltype(&::SDL_GetDisplayBounds) GetDisplayBounds;
    decltype(&::SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&::SDL_GetError) GetError;
    decltype(&::SDL_GetWindowBordersSize) GetWindowBordersSize;
    decltype(&::SDL_GetWindowDisplayIndex) GetWindowDisplayIndex;
    decltype(&::SDL_GetWindowFlags) GetWindowFlags;
    decltype(&::SDL_GetWindowPosition) GetWindowPosition;
    decltype(&::SDL_GetWindowSize) GetWindowSize;
    decltype(&::SDL_InitSubSystem) InitSubSystem;
    decltype(&::SDL_PollEvent) PollEvent;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem;
    decltype(&::SDL_RenderClear) RenderClear;
    decltype(&::SDL_RenderCopy) RenderCopy;
    decltype(&::SDL_RenderPresent) RenderPresent;
    decltype(&::SDL_RenderSetLogicalSize) RenderSetLogicalSize;
    decltype(&::SDL_SetHint) SetHint;
    decltype(&::SDL_SetWindowPosition) SetWindowPosition;
    decltype(&::SDL_SetWindowSize) SetWindowSize;
    decltype(&::SDL_SetWindowTitle) SetWindowTitle;
    decltype(&::SDL_ShowWindow) ShowWindow;
    decltype(&::SDL_StartTextInput) StartTextInput;
    decltype(&::SDL_UpdateTexture) UpdateTexture;
};

SdlFunctions g_sdl{};
bool g_sdlLoaded = false;

const SdlFunctions& Sdl() { return g_sdl; }

template <typename Function>
bool Load(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loads SDL once a process; false with `error` when it cannot be had. The library stays loaded.
bool LoadSdl(std::string& error)
{
    if (g_sdlLoaded) return true;
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = std::string("no window can be opened (SDL2 cannot be loaded: ") + (why ? why : "unknown") + ")";
        return false;
    }
    SdlFunctions table{};
    const bool complete =
        true && Load(library, "SDL_CreateRenderer", table.CreateRenderer) &&
        Load(library, "SDL_CreateTexture", table.CreateTexture) &&
        Load(library, "SDL_CreateWindow", table.CreateWindow) && Load(library, "SDL_Delay", table.Delay) &&
        Load(library, "SDL_DestroyRenderer", table.DestroyRenderer) &&
        Load(library, "SDL_DestroyTexture", table.DestroyTexture) &&
        Load(library, "SDL_DestroyWindow", table.DestroyWindow) &&
        Load(library, "SDL_GetDisplayBounds", table.GetDisplayBounds) &&
        Load(library, "SDL_GetDisplayUsableBounds", table.GetDisplayUsableBounds) &&
        Load(library, "SDL_GetError", table.GetError) &&
        Load(library, "SDL_GetWindowBordersSize", table.GetWindowBordersSize) &&
        Load(library, "SDL_GetWindowDisplayIndex", table.GetWindowDisplayIndex) &&
        Load(library, "SDL_GetWindowFlags", table.GetWindowFlags) &&
        Load(library, "SDL_GetWindowPosition", table.GetWindowPosition) &&
        Load(library, "SDL_GetWindowSize", table.GetWindowSize) &&
        Load(library, "SDL_InitSubSystem", table.InitSubSystem) && Load(library, "SDL_PollEvent", table.PollEvent) &&
        Load(library, "SDL_QuitSubSystem", table.QuitSubSystem) &&
        Load(library, "SDL_RenderClear", table.RenderClear) && Load(library, "SDL_RenderCopy", table.RenderCopy) &&
        Load(library, "SDL_RenderPresent", table.RenderPresent) &&
        Load(library, "SDL_RenderSetLogicalSize", table.RenderSetLogicalSize) &&
        Load(library, "SDL_SetHint", table.SetHint) &&
        Load(library, "SDL_SetWindowPosition", table.SetWindowPosition) &&
        Load(library, "SDL_SetWindowSize", table.SetWindowSize) &&
        Load(library, "SDL_SetWindowTitle", table.SetWindowTitle) &&
        Load(library, "SDL_ShowWindow", table.ShowWindow) &&
        Load(library, "SDL_StartTextInput", table.StartTextInput) &&
        Load(library, "SDL_UpdateTexture", table.UpdateTexture);
    if (!complete) {
        error = "no window can be opened (the SDL2 library lacks a function the window uses)";
        return false;
    }
    g_sdl = table;
    g_sdlLoaded = true;
    return true;
}

struct KeyMapping {
    SDL_Keycode key;
    int virtualKey;
};
constexpr KeyMapping kKeys[] = {
    {SDLK_TAB, VK_TAB},      {SDLK_RETURN, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},
    {SDLK_LEFT, VK_LEFT},    {SDLK_RIGHT, VK_RIGHT},   {SDLK_UP, VK_UP},          {SDLK_DOWN, VK_DOWN},
    {SDLK_HOME, VK_HOME},    {SDLK_END, VK_END},       {SDLK_BACKSPACE, VK_BACK}, {SDLK_DELETE, VK_DELETE},
    {SDLK_PAGEUP, VK_PRIOR}, {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_F4, VK_F4},
};

// The modifiers SDL reports held, as the platform names them.
unsigned ModifiersOf(Uint16 held)
{
    return ((held & KMOD_SHIFT) ? platform::kShiftKey : 0u) | ((held & KMOD_CTRL) ? platform::kControlKey : 0u) |
           ((held & KMOD_ALT) ? platform::kAltKey : 0u);
}

// The key a person pressed, as the platform names it: a key of the table; a letter or digit only
// with Ctrl or Alt held (an access key, a shortcut), since the characters typed come as text.
int VirtualKeyOf(const SDL_Keysym& key)
{
    for (const KeyMapping& mapping : kKeys)
        if (mapping.key == key.sym) return mapping.virtualKey;
    if (!(key.mod & (KMOD_CTRL | KMOD_ALT))) return 0;
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
    return 0;
}

// The top-level window `window` is shown over (the first up its chain of owners that has no shown
// owner: the sheet) and the screen area that holds it and every owned window on the way whole.
HWND ShownWith(HWND window, RECT& area)
{
    HWND base = GetAncestor(window, GA_ROOT);
    if (!base || !GetWindowRect(base, &area)) return nullptr;
    for (int depth = 0; depth < 32; ++depth) {
        const HWND owner = GetWindow(base, GW_OWNER);
        const HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
        RECT box{};
        if (!root || !IsWindowVisible(root) || !GetWindowRect(root, &box)) break;
        UnionRect(&area, &area, &box);
        base = root;
    }
    return base;
}

}  // namespace

SheetWindow::SheetWindow(UsableArea usableArea) : usableArea_(std::move(usableArea)) {}

SheetWindow::~SheetWindow()
{
    if (!videoStarted_) return;
    if (texture_) Sdl().DestroyTexture(texture_);
    if (renderer_) Sdl().DestroyRenderer(renderer_);
    if (window_) Sdl().DestroyWindow(window_);
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
}

bool SheetWindow::Open(std::string& error)
{
    if (!LoadSdl(error)) return false;
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display can be used (") + Sdl().GetError() + ")";
        return false;
    }
    videoStarted_ = true;
    // A picture larger than the screen is scaled down smoothly rather than by dropping pixels.
    Sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Hidden until the first dialog's size is known, so that it appears where it belongs.
    window_ = Sdl().CreateWindow("qelprint", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1, 1, SDL_WINDOW_HIDDEN);
    renderer_ = window_ ? Sdl().CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer_) {
        error = std::string("no window can be opened (") + Sdl().GetError() + ")";
        return false;
    }
    Sdl().StartTextInput();
    return true;
}

void SheetWindow::Present(HWND dialog)
{
    Draw(dialog);
    for (SDL_Event event; Sdl().PollEvent(&event);) Handle(dialog, event);
    Sdl().Delay(kFrameMilliseconds);
}

ScreenRect SheetWindow::Rectangle() const
{
    ScreenRect r;
    if (!window_ || (Sdl().GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return r;
    Sdl().GetWindowPosition(window_, &r.x, &r.y);
    Sdl().GetWindowSize(window_, &r.width, &r.height);
    return r;
}

void SheetWindow::Draw(HWND dialog)
{
    RECT area{};
    const HWND base = ShownWith(dialog, area);
    auto picture = base ? qeldialog::ShownAreaPicture(base, area) : nullptr;
    if (!picture) return;
    const POINT origin{area.left, area.top};
    const int width = platform::gdi::SurfaceWidth(*picture), height = platform::gdi::SurfaceHeight(*picture);
    if (dialog != shown_ || width != width_ || height != height_) {
        if (width != width_ || height != height_) {
            if (texture_) Sdl().DestroyTexture(texture_);
            texture_ =
                Sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            // Clicks arrive in the picture's pixels whatever the window's size.
            Sdl().RenderSetLogicalSize(renderer_, width, height);
        }
        Place(dialog, origin, width, height);
    } else {
        // The window manager's decorations become known only once it has framed the window; a
        // window placed without them may reach past the area by their size.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (Sdl().GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
            (top != borders_[0] || left != borders_[1] || bottom != borders_[2] || right != borders_[3])) {
            places_.erase(dialog);
            Place(dialog, origin, width, height);
        }
    }
    origin_ = origin;
    WCHAR caption[256] = {};
    GetWindowTextW(dialog, caption, 256);
    Sdl().SetWindowTitle(window_, wstr::ToUtf8(caption).c_str());
    const std::vector<uint32_t> pixels = platform::gdi::SurfacePixels(*picture);
    Sdl().UpdateTexture(texture_, nullptr, pixels.data(), width * 4);
    Sdl().RenderClear(renderer_);
    Sdl().RenderCopy(renderer_, texture_, nullptr, nullptr);
    Sdl().RenderPresent(renderer_);
}

void SheetWindow::Place(HWND dialog, POINT origin, int width, int height)
{
    // Where the dialog shown so far was left, for when it comes back; dialogs closed since are
    // forgotten.
    const ScreenRect now = Rectangle();
    const bool unscaled = now.width == width_ && now.height == height_;
    const POINT shownOrigin = origin_;
    if (shown_ && shown_ != dialog && IsWindow(shown_)) places_[shown_] = {now, width_, height_};
    for (auto it = places_.begin(); it != places_.end();) it = IsWindow(it->first) ? std::next(it) : places_.erase(it);
    shown_ = dialog;
    width_ = width;
    height_ = height;

    int top = 0, left = 0, bottom = 0, right = 0;
    if (Sdl().GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    borders_[0] = top, borders_[1] = left, borders_[2] = bottom, borders_[3] = right;

    ScreenRect place;
    const auto before = places_.find(dialog);
    if (before != places_.end() && before->second.width == width && before->second.height == height &&
        before->second.window.width > 0) {
        place = before->second.window;
    } else {
        // A window shown at its picture's size keeps what it showed where it was: a dialog opened
        // over the sheet leaves the sheet in its place, the window grown by what lies beyond it.
        const POINT kept{now.x + origin.x - shownOrigin.x, now.y + origin.y - shownOrigin.y};
        place = NewPlace(width, height, now.width > 0 && unscaled ? &kept : nullptr);
    }
    if (before != places_.end()) places_.erase(before);
    Sdl().SetWindowSize(window_, place.width, place.height);
    Sdl().SetWindowPosition(window_, place.x, place.y);
    if (Sdl().GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) Sdl().ShowWindow(window_);
}

ScreenRect SheetWindow::NewPlace(int width, int height, const POINT* preferred)
{
    const ScreenRect area = Area();
    const int top = borders_[0], left = borders_[1], bottom = borders_[2], right = borders_[3];
    // The room inside the area once the decorations are around the window.
    const int roomWidth = std::max(1, area.width - left - right), roomHeight = std::max(1, area.height - top - bottom);
    const int firstX = area.x + left, firstY = area.y + top;
    if (width <= roomWidth && height <= roomHeight) {
        if (preferred)
            return {std::clamp<int>(preferred->x, firstX, firstX + roomWidth - width),
                    std::clamp<int>(preferred->y, firstY, firstY + roomHeight - height), width, height};
        return {firstX + (roomWidth - width) / 2, firstY + (roomHeight - height) / 2, width, height};
    }
    // Scaled down as a whole, keeping its proportions, so that no control is cut off.
    const double scale = std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
    return {firstX, firstY, std::max(1, static_cast<int>(width * scale)),
            std::max(1, static_cast<int>(height * scale))};
}

ScreenRect SheetWindow::Area()
{
    const int display = std::max(0, Sdl().GetWindowDisplayIndex(window_));
    ScreenRect area;
    if (usableArea_) {
        if (usableArea_(display, area)) return area;
    } else {
        SDL_Rect r{};
        if (Sdl().GetDisplayUsableBounds(display, &r) == 0 || Sdl().GetDisplayBounds(display, &r) == 0)
            return {r.x, r.y, r.w, r.h};
    }
    // Nothing known of the display: the window as large as the picture at its origin.
    return {0, 0, width_, height_};
}

// Right Alt held without Ctrl or left Alt: AltGr on the layouts that have one, which types
// characters ("ü", "@") rather than choosing access keys.
bool IsAltGr(Uint16 held) { return (held & KMOD_RALT) && !(held & (KMOD_CTRL | KMOD_LALT)); }

void SheetWindow::Handle(HWND dialog, const SDL_Event& event)
{
    // A letter or digit pressed with AltGr waits for the text it types: a character of its own is
    // typed; the key's own letter, or no text at all, makes it an Alt chord (a layout without
    // AltGr, where right Alt is Alt).
    if (altGrKey_ && event.type != SDL_TEXTINPUT) {
        platform::PostKeyPress(nullptr, altGrKey_, platform::kAltKey);
        altGrKey_ = 0;
    }
    switch (event.type) {
    case SDL_QUIT: SendMessageW(dialog, WM_CLOSE, 0, 0); break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
            LeftButton(dialog, event.button.x, event.button.y,
                       event.button.clicks == 2 ? Mouse::SecondPress : Mouse::Press);
        else if (event.button.button == SDL_BUTTON_RIGHT) Click(dialog, event.button.x, event.button.y, true);
        break;
    case SDL_MOUSEMOTION:
        if (pressed_) {
            LeftButton(dialog, event.motion.x, event.motion.y, Mouse::Move);
        } else {
            // The mouse's moves: a dropped list's item under it lights, a menu's too, a tooltip shows.
            POINT point{};
            if (HWND target = Under(dialog, event.motion.x, event.motion.y, point))
                platform::MoveMouse(target, point.x, point.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_)
            LeftButton(dialog, event.button.x, event.button.y, Mouse::Release);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y) Wheel(dialog, event.wheel.mouseX, event.wheel.mouseY, event.wheel.y, false);
        if (event.wheel.x) Wheel(dialog, event.wheel.mouseX, event.wheel.mouseY, event.wheel.x, true);
        break;
    // Keys go to the queue, for the window that has the focus when the dialog's loop takes them,
    // as a person's do; the text a press types comes apart from it (the space with its key).
    case SDL_KEYDOWN:
        keyModifiers_ = event.key.keysym.mod;
        if (const int key = VirtualKeyOf(event.key.keysym)) {
            const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
            if (letterOrDigit && IsAltGr(event.key.keysym.mod)) altGrKey_ = key;
            else platform::PostKeyPress(nullptr, key, ModifiersOf(event.key.keysym.mod));
        }
        break;
    case SDL_KEYUP: keyModifiers_ = event.key.keysym.mod; break;
    case SDL_TEXTINPUT:
        if (const int key = std::exchange(altGrKey_, 0)) {
            const char* text = event.text.text;
            if (text[0] && !text[1] && std::toupper(static_cast<unsigned char>(text[0])) == key)
                platform::PostKeyPress(nullptr, key, platform::kAltKey);
            else platform::PostText(nullptr, wstr::FromUtf8(text));
        } else if (event.text.text[0] != ' ' && !(keyModifiers_ & (KMOD_CTRL | KMOD_LALT))) {
            platform::PostText(nullptr, wstr::FromUtf8(event.text.text));
        }
        break;
    default: break;
    }
}

// A point of the picture (which includes the frame) made a point of the screen, and the window
// the mouse reaches there: a popup holding the mouse or over the dialog, else the dialog's
// deepest control; the sheet beneath a dialog takes nothing. A window scaled down keeps the
// picture's proportions; a point on the margin beside it is nobody's.
HWND SheetWindow::Under(HWND dialog, int x, int y, POINT& point) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    point = POINT{origin_.x + x, origin_.y + y};
    return platform::MouseTarget(dialog, point);
}

void SheetWindow::Click(HWND dialog, int x, int y, bool right)
{
    POINT point{};
    HWND target = Under(dialog, x, y, point);
    if (!target) return;
    if (right) platform::RightClickWindow(target, point.x, point.y);
    else platform::ClickWindow(target, point.x, point.y);
}

// The press lands where a click would; the moves and the release go to the window pressed, in its
// own client coordinates, wherever the mouse is by then.
void SheetWindow::LeftButton(HWND dialog, int x, int y, Mouse what)
{
    if (what == Mouse::Press || what == Mouse::SecondPress) {
        POINT point{};
        pressed_ = Under(dialog, x, y, point);
        if (pressed_) platform::PressMouse(pressed_, point.x, point.y, what == Mouse::SecondPress);
        return;
    }
    const HWND target = pressed_;
    if (!IsWindow(target)) {
        pressed_ = nullptr;
        return;
    }
    POINT point{origin_.x + x, origin_.y + y};
    ScreenToClient(target, &point);
    if (what == Mouse::Move) {
        platform::MoveMouse(target, point.x, point.y);
        return;
    }
    pressed_ = nullptr;
    platform::ReleaseMouse(target, point.x, point.y);
}

void SheetWindow::Wheel(HWND dialog, int x, int y, int notches, bool tilt)
{
    POINT point{};
    HWND target = Under(dialog, x, y, point);
    if (!target) return;
    ClientToScreen(target, &point);
    SetCursorPos(point.x, point.y);
    platform::TurnWheel(target, notches, tilt);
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
