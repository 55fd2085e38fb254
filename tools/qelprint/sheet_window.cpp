// The window front end of the print command's sheets: the innermost dialog of a sheet is drawn by
// its own painting code into the platform's pixels, which are copied into an SDL2 window; the
// person's mouse clicks (left and right) and keys go back as the platform's simulated input. Called at every idle
// of the sheet's modal loops, so the dialogs run exactly as headless.
#include <SDL.h>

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

class SheetWindow {
public:
    ~SheetWindow()
    {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool Open(std::string& error)
    {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display can be used (") + SDL_GetError() + ")";
            return false;
        }
        window_ = SDL_CreateWindow("qelprint", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 400, 300, 0);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!renderer_) {
            error = std::string("no window can be opened (") + SDL_GetError() + ")";
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    // One frame: the dialog drawn, the person's input handed on.
    void Present(HWND dialog)
    {
        Draw(dialog);
        for (SDL_Event event; SDL_PollEvent(&event);) Handle(dialog, event);
        SDL_Delay(kFrameMilliseconds);
        // Keeps the modal loop from taking a quiet person for a script that gave up.
        if (IsWindow(dialog)) PostMessageW(dialog, WM_NULL, 0, 0);
    }

private:
    void Draw(HWND dialog)
    {
        auto picture = qeldialog::ShownWindowPicture(dialog);
        if (!picture) return;
        const int width = platform::gdi::SurfaceWidth(*picture), height = platform::gdi::SurfaceHeight(*picture);
        if (width != width_ || height != height_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            SDL_SetWindowSize(window_, width, height);
            width_ = width;
            height_ = height;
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

    void Handle(HWND dialog, const SDL_Event& event)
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
    void Click(HWND dialog, int x, int y, bool right)
    {
        RECT window{};
        GetWindowRect(dialog, &window);
        POINT point{window.left + x, window.top + y};
        ScreenToClient(dialog, &point);
        HWND target = platform::WindowUnderMouse(dialog, point);
        if (right) platform::RightClickWindow(target, point.x, point.y);
        else platform::ClickWindow(target, point.x, point.y);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace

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
