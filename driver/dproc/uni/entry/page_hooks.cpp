// The page framework's callbacks, gathered from the rooms that own them.
#include "entry/page_hooks.h"

#include "easyset/easyset_selector.h"
#include "mytab/page_mytab.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "papers/entry_papers.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_page_slots.h"

void Page_RegisterHooks()
{
    PageHooks hooks;
    hooks.clearFinishPictures = Page_ClearFinishPosPictures;
    hooks.setFinishPictures = Page_SetFinishPosPictures;
    hooks.shownSetRestoresFinishing = Es_ShownSetRestoresFinishing;
    hooks.markSettingsUntitled = Es_MarkSettingsUntitled;
    hooks.showMyTabMenu = Ui_ShowMyTabMenu;
    Ui_RegisterPageHooks(hooks);
    // The combo pre-filter shows an entry paper's details beside the highlighted item.
    Ui_SetEntryPaperTipHook(Prn_GetEntryPaperTip);
}
