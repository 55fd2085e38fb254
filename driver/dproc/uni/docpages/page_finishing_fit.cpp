// The Finishing page's text-fit report: each text of the page measured against its control, for
// the people who prepare the data files.
#include "docpages/page_finishing.h"
#include "proc/proc_context.h"
#include "ui/ui_fit_check.h"

namespace finishing {

// Measures the texts of the page's controls and lists between an opening and a closing banner. It
// does so only when the test mode read for the printer is not 0, and hands that mode on to the
// measuring calls. The result tells the caller whether the report ran.
bool FitCheck(HWND page, PageContext* context)
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) return false;
    const int unit = LOWORD(GetDialogBaseUnits());
    const auto control = [&](int id, int kind) { Ui_ClipTestControl(page, id, kind, report); };
    const auto combo = [&](int id, LPCWSTR label, int margin) {
        Ui_ClipTestComboItems(page, id, label, margin, report);
    };
    Ui_ClipTestBanner(u"Finish Tab", 1);
    control(1131, kFitStatic);
    // The margin is the width of the dialog base unit, rounded down to an even number, plus 34: a
    // unit of 7 gives 6 + 34 = 40, and a unit of 8 gives 42.
    combo(1132, u"EasySet Combo", (unit & ~1) + 34);
    control(1133, kFitButton);
    control(1134, kFitButton);
    control(kStaple, kFitCheck);
    combo(kStapleMode, u"Staple Combo", 20);
    control(kPunch, kFitCheck);
    combo(kPunchNum, u"HolePunch Combo", 20);
    control(kFold, kFitCheck);
    combo(kFoldMode, u"Folding Combo", unit + 32);
    for (int id : {kCenterStaple, kCenterErase, kTrim, kDivide}) control(id, kFitCheck);
    for (int id : {kDivideLabel, kDivideRange, kOutTrayLabel}) control(id, kFitStatic);
    combo(kOutTray, u"OutputTray Combo", 20);
    control(kOutputOrderLabel, kFitStatic);
    combo(kOutputOrder, u"OutputOrder Combo", 20);
    control(kArrangementLabel, kFitStatic);
    combo(kArrangement, u"PaperArrangement Combo", 20);
    control(kPile, kFitCheck);
    control(kTandem, kFitCheck);
    for (int id : {int(kDefault), 1130, 1201}) control(id, kFitButton);
    Ui_ClipTestBanner(u"Finish Tab", 0);
    return true;
}

}  // namespace finishing
