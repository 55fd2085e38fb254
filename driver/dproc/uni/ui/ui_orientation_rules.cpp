// The rules that bring the settings depending on the orientation back in line after a change:
// binding edge, page layout, staple mode, punch count, booklet order and layout mode.
#include "ui/ui_common.h"

#include "devmode/devmode_ops.h"
#include "model/model_record.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"

namespace {

BOOL Store(BYTE& field, int value)
{
    if (field == value) return FALSE;
    field = static_cast<BYTE>(value);
    return TRUE;
}

BOOL AdjustFinishing(const ModelRecord* model, OEMDEV* record, BYTE& field, const FinishingOptionItem* table)
{
    if (!model || !record || !table) return FALSE;
    const BYTE position = Mdl_GetBindingPosition(model, record->nOrientation, record);
    if (position < kBindingLeft || position > kBindingTop) return FALSE;
    for (const FinishingOptionItem* item = table; item->key[0] != 0; ++item) {
        if (item->id != field) continue;
        const LONG* group = item->positions + (position - kBindingLeft) * 4;
        if (group[0] == 0) return FALSE;  // this item may stay at that binding position
        field = static_cast<BYTE>(group[2]);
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
    return AdjustFinishing(Ui_Model(), record, record->nStapleMode, Ui_Model()->StapleTable);
}

BOOL Ui_AdjustPunchNum(OEMDEV* record)
{
    if (!record || !Ui_Model()) return FALSE;
    return AdjustFinishing(Ui_Model(), record, record->nPunchNum, Ui_Model()->HolePunchTable);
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

BOOL Ui_AdjustLayoutMode(OEMDEV* record)
{
    if (!record) return FALSE;
    const BYTE sheet = Mdl_GetSheetOrientation(Ui_Model(), record->nOrientation, record);
    const BYTE mode = record->nLayoutMode;
    if (sheet == 1) return mode == 2 || mode == 3 ? Store(record->nLayoutMode, mode + 2) : FALSE;
    return mode == 4 || mode == 5 ? Store(record->nLayoutMode, mode - 2) : FALSE;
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
    BOOL changed = Ui_AdjustSheetBinding(context);
    changed |= Ui_AdjustPageLayout(working);
    changed |= Ui_AdjustStapleMode(context);
    changed |= Ui_AdjustBookletOrder(working);
    changed |= Ui_AdjustLayoutMode(working);
    WCHAR printer[MAX_PATH] = {};
    const HANDLE handle = Mdl_GetPrinterHandle(context);
    if (Mdl_GetPrinterName(handle, printer, MAX_PATH) && Mdl_IsMonoDriver(handle, printer))
        working->nColorMode = ValueOf(ColorSelection::Grayscale);
    if (!own) {
        std::memcpy(record, working, sizeof *record);
        std::memcpy(working, &saved, sizeof saved);
    }
    return changed ? TRUE : FALSE;
}

BOOL Ui_AdjustNupForSpool(const PageContext*) { return FALSE; }
BOOL Ui_AdjustDuplexForSpool(const PageContext*) { return FALSE; }
