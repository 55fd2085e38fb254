// The steps whose owners are not part of the library yet: each keeps its place in the load and
// release order and does nothing.
#include "proc_pending_steps.h"

void Ui_LoadEditRules(XpdFile*, const ModelRecord*) {}
void Ui_FreeEditRules() {}
void Ui_LoadSheetTabTips(XpdFile*) {}
void Ui_AllocPerPageWork(LONG) {}
void Ui_FreePerPageWork() {}

void Es_LoadSprinstErrorTexts(XpdFile*) {}
void Es_FreeSprinstErrorTexts() {}
void Dvcx_LoadMessageTable(XpdFile*) {}
void Dvcx_FreeMessageTable() {}
