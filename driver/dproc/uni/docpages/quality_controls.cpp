// The Quality page's option controls: filling, selecting and reading back the combos of image
// compression, pattern, resolution and print-with-black, and the toner-save and print-with-black
// check boxes. The combos carry the option records as item data.
#include "docpages/quality_controls.h"

#include "cst/cst_control_table.h"
#include "model.h"
#include "model/option_lists.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "proc/proc_state.h"

namespace {

constexpr int kTonerSave = 1009, kResolution = 1013, kCompression = 1300, kPattern = 1307, kPrintBlack = 2355,
              kPrintBlackOption = 2356;

bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

OEMDEV* Settings(PageContext* context) { return context ? Mdl_GetOEMDev(context) : nullptr; }

void SelectById(HWND dialog, PageContext* context, int id, BYTE OEMDEV::*field)
{
    const OEMDEV* s = Settings(context);
    if (!Has(dialog, id) || !s) return;
    Page_SelectComboItem(dialog, id, s->*field);
}

BOOL ReadId(HWND dialog, PageContext* context, int id, BYTE OEMDEV::*field)
{
    OEMDEV* s = Settings(context);
    if (!Has(dialog, id) || !s) return TRUE;
    const BYTE* record = Page_SelectedComboRecord(dialog, id);
    if (!record) return FALSE;
    s->*field = static_cast<BYTE>(Cst_ItemId(record) & 0xFF);
    return TRUE;
}

void ShowCheck(HWND dialog, PageContext* context, int id, BYTE OEMDEV::*field)
{
    const OEMDEV* s = Settings(context);
    if (!Has(dialog, id) || !s) return;
    CheckDlgButton(dialog, id, s->*field ? BST_CHECKED : BST_UNCHECKED);
}

BOOL ReadCheck(HWND dialog, PageContext* context, int id, BYTE OEMDEV::*field)
{
    OEMDEV* s = Settings(context);
    if (!Has(dialog, id) || !s) return TRUE;
    s->*field = IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
    return TRUE;
}

}  // namespace

void Dlg_FillImageCompressionCtrl(HWND dialog, PageContext*)
{
    if (Has(dialog, kCompression)) Page_FillCombo(dialog, kCompression, Mdl_FindFeatureList("ImageCompression"));
}

void Dlg_FillPatternCtrl(HWND dialog)
{
    if (Has(dialog, kPattern)) Page_FillCombo(dialog, kPattern, Mdl_FindFeatureList("Pattern"));
}

void Dlg_SetResolutionCtrl(HWND dialog, PageContext* context)
{
    SelectById(dialog, context, kResolution, &OEMDEV::byResolution);
}
void Dlg_SetTonerSaveCtrl(HWND dialog, PageContext* context)
{
    ShowCheck(dialog, context, kTonerSave, &OEMDEV::bTonerSave);
}
void Dlg_SetImageCompressionCtrl(HWND dialog, PageContext* context)
{
    SelectById(dialog, context, kCompression, &OEMDEV::nCompressMode);
}
void Dlg_SetPatternCtrl(HWND dialog, PageContext* context)
{
    SelectById(dialog, context, kPattern, &OEMDEV::nColorPattern);
}
void Dlg_SetPrintWithBlackCtrl(HWND dialog, PageContext* context)
{
    ShowCheck(dialog, context, kPrintBlack, &OEMDEV::bPrintBlack);
}
void Dlg_SetPrintWithBlackOpCtrl(HWND dialog, PageContext* context)
{
    SelectById(dialog, context, kPrintBlackOption, &OEMDEV::nPrintBlack);
}

BOOL Dlg_GetResolutionCtrl(HWND dialog, PageContext* context)
{
    if (!ReadId(dialog, context, kResolution, &OEMDEV::byResolution)) return FALSE;
    OEMDEV* s = Settings(context);
    const ModelRecord* model = Ui_Model();
    if (!s || !Has(dialog, kResolution) || !model || !model->ResolutionTable) return TRUE;
    // The dots per inch and bits per pixel of the chosen row; the public part of the DEVMODE
    // follows when the sheet is applied.
    for (const ResolutionItem* row = model->ResolutionTable; row->key[0]; ++row) {
        if (static_cast<BYTE>(row->id & 0xFF) != s->byResolution) continue;
        s->nResoH = row->horizontalDpi;
        s->nResoV = row->verticalDpi;
        s->nBitsPixel = row->bitsPerPixel;
        break;
    }
    return TRUE;
}
BOOL Dlg_GetTonerSaveCtrl(HWND dialog, PageContext* context)
{
    return ReadCheck(dialog, context, kTonerSave, &OEMDEV::bTonerSave);
}
BOOL Dlg_GetImageCompressionCtrl(HWND dialog, PageContext* context)
{
    return ReadId(dialog, context, kCompression, &OEMDEV::nCompressMode);
}
BOOL Dlg_GetPatternCtrl(HWND dialog, PageContext* context)
{
    return ReadId(dialog, context, kPattern, &OEMDEV::nColorPattern);
}
BOOL Dlg_GetPrintWithBlackCtrl(HWND dialog, PageContext* context)
{
    return ReadCheck(dialog, context, kPrintBlack, &OEMDEV::bPrintBlack);
}
BOOL Dlg_GetPrintWithBlackOpCtrl(HWND dialog, PageContext* context)
{
    return ReadId(dialog, context, kPrintBlackOption, &OEMDEV::nPrintBlack);
}
