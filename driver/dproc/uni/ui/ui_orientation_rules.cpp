// The rules that bring the settings depending on the orientation back in line after a change:
// binding edge, page layout, staple mode, punch count, booklet order and layout mode. A staple or
// punch position and a layout mode changed here are noted as the rules note their changes, with
// the settings they follow.
#include "ui/ui_common.h"

#include <string>

#include "cst/cst_notes.h"
#include "devmode/devmode_ops.h"
#include "model/model_record.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"

namespace {

BOOL Store(BYTE& field, int value)
{
    if (field == value) return FALSE;
    field = static_cast<BYTE>(value);
    return TRUE;
}

// Adjustments made on copies of the settings (to compare them with the Easy Set entries) are
// not the sheet's own changes and are not noted.
bool g_quiet = false;

// The binding edge's name as the model's list shows it.
std::u16string EdgeName(const ModelRecord* model, BYTE position)
{
    const OptionListItem* item = Mdl_FindItemById(model->BindingEdge_MFPTable, static_cast<LONG>(position));
    return item ? std::u16string(item->name) : std::u16string();
}

// A staple or punch item that the binding edge does not take moves to the item the model names
// for that edge. `what` names the position in the note; `labelKey` the setting's label.
BOOL AdjustFinishing(const ModelRecord* model, OEMDEV* record, BYTE& field, const FinishingOptionItem* table,
                     const char16_t* what, LPCSTR labelKey)
{
    if (!model || !record || !table) return FALSE;
    const BYTE position = Mdl_GetBindingPosition(model, record->nOrientation, record);
    if (position < kBindingLeft || position > kBindingTop) return FALSE;
    for (const FinishingOptionItem* item = table; item->key[0] != 0; ++item) {
        if (item->id != field) continue;
        const LONG* group = item->positions + (position - kBindingLeft) * 4;
        if (group[0] == 0) return FALSE;  // this item may stay at that binding position
        field = static_cast<BYTE>(group[2]);
        // The automatic binding edge is decided by the sheet's orientation and the paper.
        if (!g_quiet)
            Cst_NoteAdjustment(record, &field, labelKey,
                               std::u16string(u"the ") + what + u" follows the binding edge, " +
                                   EdgeName(model, position),
                               record->nBinding == kBindingAuto ? u"nBinding,nOrientation,nPaperSize" : u"nBinding");
        return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL Ui_AdjustBinding(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE binding = record->nBinding;
    if (!Ui_Model() || !Ui_Model()->BindingEdge) {
        if (binding >= kBindingAuto && binding <= kBindingTop) return FALSE;
        return Store(record->nBinding, kBindingAuto);
    }
    static constexpr BYTE kLandscape[8] = {2, 3, 2, 3, 4, 5, 4, 5};
    static constexpr BYTE kPortrait[8] = {0, 1, 0, 1, 6, 7, 6, 7};
    switch (Mdl_IsSheetLandscape(record)) {
    case 1: return Store(record->nBinding, binding >= 8 ? 2 : kLandscape[binding]);
    case 0: return Store(record->nBinding, binding >= 8 ? 0 : kPortrait[binding]);
    default: return FALSE;
    }
}

BOOL Ui_AdjustSheetBinding(const PageContext* context)
{
    OEMDEV* record = Mdl_GetOEMDev(context);
    if (!record || !Ui_Model() || !Ui_Model()->BindingEdge) return FALSE;
    return Ui_AdjustBinding(record);
}

BOOL Ui_AdjustPageLayout(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE layout = record->nPageLayout;
    switch (Mdl_GetNupOrderKind(record)) {
    case 0: return layout <= 1 ? FALSE : Store(record->nPageLayout, layout == 3 ? 1 : 0);
    case 1: return layout == 2 || layout == 3 ? FALSE : Store(record->nPageLayout, layout == 1 ? 3 : 2);
    case 2: return layout >= 4 && layout <= 7 ? FALSE : Store(record->nPageLayout, 4);
    default: return FALSE;
    }
}

BOOL Ui_AdjustStapleMode(const PageContext* context)
{
    OEMDEV* record = Mdl_GetOEMDev(context);
    if (!record || !Ui_Model()) return FALSE;
    return AdjustFinishing(Ui_Model(), record, record->nStapleMode, Ui_Model()->StapleTable, u"staple position",
                           "Staple");
}

BOOL Ui_AdjustPunchNum(OEMDEV* record)
{
    if (!record || !Ui_Model()) return FALSE;
    return AdjustFinishing(Ui_Model(), record, record->nPunchNum, Ui_Model()->HolePunchTable, u"punch position",
                           "HolePunch");
}

BOOL Ui_AdjustBookletOrder(OEMDEV* record)
{
    if (!record) return FALSE;
    const bool portrait = record->nOrientation == 1;
    switch (const BYTE order = record->nBookletOrder) {
    case 1:
    case 2: return portrait ? FALSE : Store(record->nBookletOrder, order + 2);
    case 3:
    case 4: return portrait ? Store(record->nBookletOrder, order - 2) : FALSE;
    default: return Store(record->nBookletOrder, portrait ? 1 : 3);
    }
}

// The repeat direction of a combination runs along the printed sheet: Up and Down on a portrait
// sheet, Left and Right on a landscape one.
BOOL Ui_AdjustLayoutMode(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE sheet = Mdl_GetSheetOrientation(Ui_Model(), record->nOrientation, record);
    const BYTE mode = record->nLayoutMode;
    const bool portrait = sheet == 1;
    if (portrait ? mode != 2 && mode != 3 : mode != 4 && mode != 5) return FALSE;
    record->nLayoutMode = static_cast<BYTE>(portrait ? mode + 2 : mode - 2);
    // The sheet's orientation follows the document's, turned by the combination and by N-up.
    if (!g_quiet)
        Cst_NoteAdjustment(record, &record->nLayoutMode, "Combination",
                           u"the repeat direction follows the printed sheet, which is " +
                               Ui_SettingLabel(portrait ? "Portrait" : "Landscape"),
                           record->bNup ? u"nOrientation,bLayout,bNup,nNup" : u"nOrientation,bLayout");
    return TRUE;
}

BOOL Ui_AdjustDependentSettings(const PageContext* context, OEMDEV* record)
{
    OEMDEV* working = Mdl_GetOEMDev(context);
    if (!context || !record || !working) return FALSE;
    const bool own = record == working;
    OEMDEV saved;
    if (!own) {
        std::memcpy(&saved, working, sizeof saved);
        std::memcpy(working, record, sizeof *working);
    }
    const bool quiet = g_quiet;
    g_quiet = !own;
    BOOL changed = Ui_AdjustSheetBinding(context);
    changed |= Ui_AdjustPageLayout(working);
    changed |= Ui_AdjustStapleMode(context);
    changed |= Ui_AdjustBookletOrder(working);
    changed |= Ui_AdjustLayoutMode(working);
    WCHAR printer[MAX_PATH] = {};
    const HANDLE handle = Mdl_GetPrinterHandle(context);
    if (Mdl_GetPrinterName(handle, printer, MAX_PATH) && Mdl_IsMonoDriver(handle, printer))
        working->nColorMode = ValueOf(ColorSelection::Grayscale);
    g_quiet = quiet;
    if (!own) {
        std::memcpy(record, working, sizeof *record);
        std::memcpy(working, &saved, sizeof saved);
    }
    return changed ? TRUE : FALSE;
}

BOOL Ui_AdjustNupForSpool(const PageContext*) { return FALSE; }
BOOL Ui_AdjustDuplexForSpool(const PageContext*) { return FALSE; }
