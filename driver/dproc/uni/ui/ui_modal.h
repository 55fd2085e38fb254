// Modal dialogs of QELMAR_U and QELMAR_D: one opener that adapts the template to the running
// Windows version and hides the My Tab tag while the dialog runs; the Default Paper Setting
// dialog; and the wait cursor long operations show.
#pragma once

#include "proc/proc_context.h"
#include "win/user32.h"

extern "C" {
// The dialog's result; -1 when it could not be made. The parameter is the PageContext, except for
// template 170 (a pointer to a variable holding it) and 199 and 2171 (none).
DLLEXPORT INT_PTR MyDialogBox(HINSTANCE module, HWND owner, int templateId, DLGPROC procedure, LPARAM parameter);
// There is no fax cover-sheet dialog: always -1.
DLLEXPORT INT_PTR FaxCoverSheet_PopupDialog();
}

// A dialog from a template in memory, run modally under this library's activation context; -1
// when it could not be made.
INT_PTR Ui_DialogBoxIndirect(HWND owner, LPCDLGTEMPLATEW dialogTemplate, DLGPROC procedure, LPARAM parameter);

// Opens "Default Paper Setting" (3151); the working record's paper source is back afterwards.
INT_PTR Ui_ShowDefaultPaperDlg(HWND owner, const PageContext* context);
// The procedure of the Default Paper Setting dialog.
DLGPROC Ui_DefaultPaperDlgProc();

// Size a copy of the template needs (the resource and room for the longest face name); with a
// buffer of that size the copy, its font replaced by the default GUI font. 0: no such template.
UINT Ui_LoadDlgTemplateFont(HINSTANCE module, int templateId, void* out, UINT outSize);

// The wait cursor: shows nest, and the cursor of before the first show comes back at the last
// hide (or when the object goes while shown).
struct WaitCursor {
    virtual ~WaitCursor();
    void Show();
    void Hide();
    LONG count = 0;
    HCURSOR previous = nullptr;
    HCURSOR wait = nullptr;
};
WaitCursor* Ui_InitWaitCursor(WaitCursor* cursor);
void Ui_DestroyWaitCursor(WaitCursor* cursor);
