// Services of the pages whose parts are not built yet: each does nothing, and each dialog closes
// as cancelled when it starts, so that the pages run before these land. The part that builds one
// deletes its line here.
#include "model.h"
#include "pages/page_services.h"

namespace {
INT_PTR CancelAtStart(HWND dialog, UINT message)
{
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}
}  // namespace

void Es_EasySetComboProc(HWND, UINT, WPARAM, LPARAM) {}
void Es_MarkSettingsUntitled(HWND, OEMDEV*) {}
BOOL Prn_BuildPaperLists(HWND, WPARAM, LPARAM, PageContext*) { return FALSE; }
void Prn_FreePaperLists(HWND, LPARAM) {}
void Prn_RunPageInitChecks(HWND, PageContext*) {}
// Until the sheet's paper lists are built, the pages read the model's papers, with which those
// lists begin.
int Page_PaperCount(const PageContext*, bool output)
{
    const ModelRecord* model = g_modelRecord;
    int count = 0;
    if (model && !output)
        while (model->PaperSizeTable && model->PaperSizeTable[count].key[0]) ++count;
    if (model && output)
        while (model->OutPaperSizeTable && model->OutPaperSizeTable[count].key[0]) ++count;
    return count;
}
const OptionListItem* Page_PaperItem(const PageContext* context, bool output, int index)
{
    if (index < 0 || index >= Page_PaperCount(context, output)) return nullptr;
    const ModelRecord* model = g_modelRecord;
    return output ? reinterpret_cast<const OptionListItem*>(&model->OutPaperSizeTable[index])
                  : reinterpret_cast<const OptionListItem*>(&model->PaperSizeTable[index]);
}
BOOL Page_PaperExtent(const PageContext* context, bool output, int index, LONG* width, LONG* length)
{
    if (output || index < 0 || index >= Page_PaperCount(context, output)) return FALSE;
    *width = g_modelRecord->PaperSizeTable[index].width;
    *length = g_modelRecord->PaperSizeTable[index].length;
    return TRUE;
}
BOOL Page_CustomPaperExtent(const PageContext*, LONG, BOOL, LONG*, LONG*) { return FALSE; }
void Prn_FillEntryPaperCombo(HWND dialog, PageContext*, int comboId) { SendDlgItemMessageW(dialog, comboId, CB_RESETCONTENT, 0, 0); }
void Prn_SelectEntryPaperCombo(HWND, int, const EntryPaperRef*) {}
BOOL Prn_GetEntryPaperComboSel(HWND, int, EntryPaperRef*) { return FALSE; }
int Prn_ClearEntryPaperRef(EntryPaperRef*) { return 0; }
void Prn_MarkEntryPaperAvailability(HWND, PageContext*, int, int, BOOL) {}
void Prn_SelectMediaTypeCombo(HWND, PageContext*, int) {}
BOOL Prn_DrawEntryPaperItem(HWND, const DRAWITEMSTRUCT*) { return FALSE; }
void Prn_EnableMediaTypeControls(HWND, PageContext*) {}
void Ui_RefreshPageOnActivate(HWND, PageContext*, LONG, BOOL, BOOL, DWORD) {}
INT_PTR CALLBACK Dlg_UserPaperProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_UserSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_OffsetSettingProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Dlg_EntryNameSelectProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
INT_PTR CALLBACK Auth_DepartmentDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtStart(dialog, message); }
