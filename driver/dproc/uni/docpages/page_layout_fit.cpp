// The text-fit check of the Layout page: its labels, buttons and check boxes, and the items of its
// picture combos with the room their pictures take.
#include "docpages/page_layout.h"
#include "proc/proc_context.h"
#include "ui/ui_fit_check.h"

namespace layout {

// The text-fit check of the page's controls and combo items; true when it ran.
bool FitCheck(HWND page, PageContext* context)
{
    const int mode = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!mode) return false;
    const LONG unit = LOWORD(GetDialogBaseUnits());
    const int easySetMargin = static_cast<int>((unit & 0xFFFE) + 34);
    const int comboMargin = static_cast<int>(unit + 32);
    Ui_ClipTestBanner(u"Layout Tab", 1);
    Ui_ClipTestControl(page, 1131, 2, mode);
    Ui_ClipTestComboItems(page, 1132, u"EasySet Combo", easySetMargin, mode);
    Ui_ClipTestControl(page, 1133, 1, mode);
    Ui_ClipTestControl(page, 1134, 1, mode);
    Ui_ClipTestControl(page, kNup, 3, mode);
    Ui_ClipTestComboItems(page, kNupList, u"Nup Combo", comboMargin, mode);
    Ui_ClipTestControl(page, kNupStyle, 1, mode);
    Ui_ClipTestControl(page, kCombination, 3, mode);
    Ui_ClipTestComboItems(page, kLayoutMode, u"Combination Combo", comboMargin, mode);
    for (int id : {kRotate180, kSaveBlank, kChapter}) Ui_ClipTestControl(page, id, 3, mode);
    Ui_ClipTestControl(page, kChapterExample, 2, mode);
    Ui_ClipTestControl(page, kDuplexLabel, 2, mode);
    Ui_ClipTestComboItems(page, kDuplex, u"DoubleSides Combo", comboMargin, mode);
    Ui_ClipTestControl(page, kBooklet, 1, mode);
    Ui_ClipTestControl(page, kBindingLabel, 2, mode);
    Ui_ClipTestComboItems(page, kBindingEdge, u"BindingEdge Combo", comboMargin, mode);
    Ui_ClipTestControl(page, kBindingMargin, 3, mode);
    Ui_ClipTestControl(page, kMarginSetting, 1, mode);
    Ui_ClipTestControl(page, kImageShift, 3, mode);
    for (int id :
         {static_cast<int>(kShiftSetting), static_cast<int>(kPrintPosition), static_cast<int>(kDefault), 1130, 1201})
        Ui_ClipTestControl(page, id, 1, mode);
    Ui_ClipTestBanner(u"Layout Tab", 0);
    return true;
}

}  // namespace layout
