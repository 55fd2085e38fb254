// Internal to the platform: the property sheet that PropertySheetW and the common property-sheet
// host both run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/prsht.h"

namespace platform::ui {

struct SheetSpec {
    HWND owner = nullptr;
    std::u16string caption;
    bool noApply = false;  // no Apply button
    bool hasHelp = false;  // a Help button whatever the pages say
    bool modeless = false;
    std::vector<HPROPSHEETPAGE> pages;  // the sheet takes them over and destroys them
    int startPage = 0;
};

// Runs the sheet: for a modal sheet returns 1 after OK (or an Apply), 0 after Cancel, -1 when
// it cannot be made; a modeless sheet returns its window.
INT_PTR RunPropertySheet(const SheetSpec& spec);

// The refusal a test asked for (win/ui_control.h).
bool SheetRefusalIs(int kind);

}  // namespace platform::ui
