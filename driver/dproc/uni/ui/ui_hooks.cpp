// The state and answers the page framework takes from parts of the library not built yet.
#include "ui/ui_hooks.h"

ComboItemTip*& Ui_ComboItemTips()
{
    static ComboItemTip* head = nullptr;
    return head;
}

int& Ui_PerPageSettingKind()
{
    static int kind = 0;
    return kind;
}

BOOL Ui_EntryPaperTip(HWND, int, int, WCHAR*, int) { return FALSE; }

DLGPROC Ui_DefaultPaperDlgProc() { return nullptr; }

void Es_MarkSettingsUntitled(HWND, OEMDEV*) {}

BOOL Es_ShownSetRestoresFinishing(const PageContext*) { return FALSE; }
