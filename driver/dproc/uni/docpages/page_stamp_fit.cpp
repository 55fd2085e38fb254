// The text-fit check of the Stamp/Composition page: the texts of its controls measured against
// their widths when the data's preparers ask for it at a help request.
#include "docpages/page_stamp.h"
#include "proc/proc_context.h"
#include "ui/ui_fit_check.h"

namespace stamp {

// The text-fit check of the page's controls; true when it ran (help is then skipped).
bool FitCheck(HWND page, PageContext* context)
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) return false;
    const int margin = (LOWORD(GetDialogBaseUnits()) & ~1);
    Ui_ClipTestBanner(u"Stamp/Composition Tab", 1);
    Ui_ClipTestControl(page, 1131, kFitStatic, report);
    Ui_ClipTestComboItems(page, 1132, u"EasySet Combo", margin + 34, report);
    for (int id : {1133, 1134}) Ui_ClipTestControl(page, id, kFitButton, report);
    Ui_ClipTestControl(page, kWatermark, kFitCheck, report);
    Ui_ClipTestListItems(page, kWatermarkList, u"Watermark List", margin + 16, report);
    Ui_ClipTestControl(page, kWatermarkEdit, kFitButton, report);
    for (int id : {kCreateForm, kOverlay}) Ui_ClipTestControl(page, id, kFitCheck, report);
    Ui_ClipTestListItems(page, kFormList, u"Overlay List", 0, report);
    Ui_ClipTestControl(page, kOverlayInfo, kFitButton, report);
    Ui_ClipTestControl(page, kCopyProtect, kFitCheck, report);
    Ui_ClipTestControl(page, kCopyProtectSetting, kFitButton, report);
    for (int id : {kDateTime, kPageNumber}) Ui_ClipTestControl(page, id, kFitCheck, report);
    Ui_ClipTestControl(page, kDateTimeSetting, kFitButton, report);
    Ui_ClipTestControl(page, kHeaderFooter, kFitCheck, report);
    Ui_ClipTestComboItems(page, kHeaderFooterPreset, u"HeaderFooter Combo", 20, report);
    for (int id : {int(kHeaderFooterSetting), int(kDefault), 1130, 1201})
        Ui_ClipTestControl(page, id, kFitButton, report);
    Ui_ClipTestBanner(u"Stamp/Composition Tab", 0);
    return true;
}

}  // namespace stamp
