// The Layout page in the printing-preferences sheet as QELMAR_C makes it: a check box clicked on
// the page changes the sheet's working settings with one change notice, and the setting stays when
// the user moves on to another page.
#include <cstring>
#include <vector>

#include "uicore_fixture.h"
#include "uicore_sheets.h"
#include "win/commctrl.h"
#include "win/prsht.h"
#include "win/ui_control.h"
#include "win/user32.h"

namespace {

using uicore_test::UicoreInProcessTest;

constexpr int kSaveBlankPaper = 1290, kNup = 1779;

class LayoutSheetTest : public UicoreInProcessTest {};

// The sheet's page that shows the Layout controls, made current; null when the sheet has none.
HWND SelectLayoutPage(HWND sheet)
{
    for (int index = 0; index < 10; ++index) {
        if (!SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0)) continue;
        HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        if (page && GetDlgItem(page, kSaveBlankPaper) && GetDlgItem(page, kNup)) return page;
    }
    return nullptr;
}

TEST_F(LayoutSheetTest, ACheckBoxChangeReachesTheSheetAndStaysWhenThePageIsLeft)
{
    size_t notices = 0;
    BYTE before = 2, changed = 2, kept = 2;
    bool left = false;
    bool found = false;
    platform::SetModalScript([&](HWND sheet, int depth) {
        if (depth != 1 || found) return false;
        HWND page = SelectLayoutPage(sheet);
        found = page != nullptr;
        if (!found) return false;
        const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
        DModeBlock* block = record ? reinterpret_cast<SheetContext*>(record->lParam)->working : nullptr;
        if (!block) return false;
        before = block->oem.bStopBlankPaper;
        platform::SetMessageObserver([&](const platform::MessageEvent& e) {
            if (e.message == PSM_CHANGED && e.window == sheet) ++notices;
        });
        CheckDlgButton(page, kSaveBlankPaper, before ? BST_UNCHECKED : BST_CHECKED);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(kSaveBlankPaper, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, kSaveBlankPaper)));
        platform::SetMessageObserver({});
        changed = block->oem.bStopBlankPaper;
        // Leaving the page reads it back: the setting stays.
        SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
        left = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) != page;
        kept = block->oem.bStopBlankPaper;
        return false;
    });
    std::vector<BYTE> out(kFullDevModeSize);
    DrvDocumentProperties(nullptr, Open(), printerName_.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                          DM_PROMPT | DM_OUT_BUFFER);
    platform::SetModalScript({});
    ASSERT_TRUE(found);
    EXPECT_EQ(changed, before ? 0 : 1);
    EXPECT_EQ(notices, 1u);
    EXPECT_TRUE(left);
    EXPECT_EQ(kept, changed);
}

}  // namespace
