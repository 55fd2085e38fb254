// The print command built without a window system: sheets run headless only.
#include "print_sheets.h"

namespace qelprint {

std::function<void(HWND dialog)> SheetWindowPresenter(std::string& error)
{
    error = "this print command was built without a window (SDL2 was not found)";
    return {};
}

}  // namespace qelprint
