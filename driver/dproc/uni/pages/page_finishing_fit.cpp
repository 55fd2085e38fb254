// The Finishing page's text-fit report: each text of the page measured against its control, for
// the people who prepare the data files.
#include "pages/page_finishing.h"
#include "proc/proc_context.h"
#include "ui/ui_fit_check.h"

namespace finishing {

// Measures the Finishing page's captions and combo items against their controls when the clip-test
// mode of the context's printer is nonzero. That mode value is passed on with each measurement,
// and the banner calls with 1 and 0 bracket the run, so a control added later belongs between
// them. With mode 0 it returns false before it measures anything; true tells the caller that the
// check ran.
bool FitCheck(HWND page, PageContext* context)
{
    const int report = Ui_GetClipTestMode(Mdl_GetPrinterHandle(context));
    if (!report) return false;
    const int unit = LOWORD(GetDialogBaseUnits());
    const auto control = [&](int id, int kind) { Ui_ClipTestControl(page, id, kind, report); };
    const auto combo = [&](int id, LPCWSTR label, int margin) { Ui_ClipTestComboItems(page, id, label, margin, report); };
    Ui_ClipTestBanner(u"Finish Tab", 1);
    control(1131, kKindStatic);
    // Clearing the lowest bit makes the base unit even before 34 is added: a unit of 7 gives 6 +
    // 34 = 40, a unit of 8 gives 42.
    combo(1132, u"EasySet Combo", (unit & ~1) + 34);
    control(1133, kKindButton);
    control(1134, kKindButton);
    control(kStaple, kKindCheck);
    combo(kStapleMode, u"Staple Combo", 20);
    control(kPunch, kKindCheck);
    combo(kPunchNum, u"HolePunch Combo", 20);
    control(kFold, kKindCheck);
    combo(kFoldMode, u"Folding Combo", unit + 32);
    for (int id : {kCenterStaple, kCenterErase, kTrim, kDivide}) control(id, kKindCheck);
    for (int id : {kDivideLabel, kDivideRange, kOutTrayLabel}) control(id, kKindStatic);
    combo(kOutTray, u"OutputTray Combo", 20);
    control(kOutputOrderLabel, kKindStatic);
    combo(kOutputOrder, u"OutputOrder Combo", 20);
    control(kArrangementLabel, kKindStatic);
    combo(kArrangement, u"PaperArrangement Combo", 20);
    control(kPile, kKindCheck);
    control(kTandem, kKindCheck);
    for (int id : {int(kDefault), 1130, 1201}) control(id, kKindButton);
    Ui_ClipTestBanner(u"Finish Tab", 0);
    return true;
}

}  // namespace finishing
