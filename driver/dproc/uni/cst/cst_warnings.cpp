// Built-in change warnings of the constraint engine.
#include "cst/cst_warnings.h"

#include <cstring>

#include "controls/finishing_ids.h"
#include "controls/layout_ids.h"
#include "controls/paper_ids.h"
#include "controls/stamp_ids.h"
#include "cst/cst_conditions.h"
#include "cst/cst_device_rules.h"
#include "cst/cst_engine.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "model/model_items.h"
#include "model/sheet_helpers.h"
#include "oemdev_values.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"

namespace {

// Judges the control that just changed against refusals coded here, appends numbered messages to
// the caller's text and marks the option items that are unavailable. Cst_BuildChangeWarnings makes
// the pass over the settings held by Cst_State; the marks are refreshed in any case, while
// messages need the build flag and a text. The layout items it marks are looked up once in the
// control table and remembered in the engine, so Cst_ForgetLayoutItems has to run when that table
// changes. Cst_ClearLayoutOptionMarks takes the layout marks off again.
constexpr WORD kPerPageValueControl = 1610;
constexpr LONG kColumnStaple = 3, kColumnEntryPaper = 10;

void LookUpLayoutItems()
{
    CstEngine::LayoutItems& layout = Cst_Engine().layout;
    if (layout.looked) return;
    layout.items[0] = Cst_FindOptionItem(u"DoubleSides", "Booklet");
    layout.items[1] = Cst_FindOptionItem(u"Nup_op", "2x2");
    layout.items[2] = Cst_FindOptionItem(u"Nup_op", "3x3");
    layout.items[3] = Cst_FindOptionItem(u"Nup_op", "4x4");
    // Set even when a lookup found nothing, so a null item is not searched for again until
    // Cst_ForgetLayoutItems resets the record.
    layout.looked = true;
}

// Appends message `number` of "CstMessageStr", after the heading when the text is empty.
bool Add(WCHAR* text, int capacity, LONG number)
{
    return Cst_AppendMessage(text, capacity, MessageTable::Constraint, number);
}

void Mark(BYTE* item)
{
    if (item) Cst_SetItemMark(item, 1);
}

bool IsFourEdgeBinding() { return Ui_Model() && Ui_Model()->BindingEdge == 1; }

LONG FinishingMessage(const FinishingOptionItem* table, LONG id, LONG position)
{
    // Messages exist for binding positions 15 to 17, in groups of four entries of which the second
    // is read: 15 takes index 1, 16 index 5, 17 index 9. Other positions, and an id that is not in
    // the table, give 0, which the caller takes as no message.
    if (position < 15 || position > 17) return 0;
    for (const FinishingOptionItem* item = table; item && item->key[0]; ++item)
        if (item->id == id) return item->positions[(position - 15) * 4 + 1];
    return 0;
}

}  // namespace

BYTE* Cst_FindOptionItem(const WCHAR* feature, const char* key)
{
    FeatureControlRow* table = Cst_ControlTable();
    if (!table || !feature) return nullptr;
    char name[kFeatureChars] = {};
    // The table's feature names are narrow, so the wide name is cut to kFeatureChars - 1
    // characters and each non-ASCII one becomes '?'; the zeroed buffer supplies the terminator.
    for (int i = 0; i < kFeatureChars - 1 && feature[i]; ++i)
        name[i] = feature[i] < 0x80 ? static_cast<char>(feature[i]) : '?';
    for (int i = 0; table[i].feature[0]; ++i) {
        if (!Cst_SameFeatureI(table[i].feature, name)) continue;
        for (int k = 0; BYTE* item = Cst_ItemAt(table[i].items, k); ++k)
            if (Mdl_KeyEquals(Cst_ItemKey(item), key)) return item;
        // The search ends with the first row of the feature: a later row of the same name is not
        // tried when the key is missing here.
        return nullptr;
    }
    return nullptr;
}

void Cst_ForgetLayoutItems() { Cst_Engine().layout = CstEngine::LayoutItems{}; }

// Covers the Booklet item too, although the poster step of Cst_BuildChangeWarnings marks just the
// three Nup_op items.
void Cst_ClearLayoutOptionMarks(HWND, WORD)
{
    LookUpLayoutItems();
    for (BYTE* item : Cst_Engine().layout.items)
        if (item) Cst_SetItemMark(item, 0);
}

BOOL Cst_AppendFinishingWarning(HWND, const OEMDEV* oem, WORD changedControl, WCHAR* text, int capacity)
{
    if (!oem || !Ui_Model()) return FALSE;
    const LONG position = Mdl_GetBindingPosition(Ui_Model(), oem->nOrientation, oem);
    LONG message = 0;
    if (changedControl == finishing::kStapleMode) {
        message = FinishingMessage(Ui_Model()->StapleTable, oem->nStapleMode, position);
    } else if (changedControl == finishing::kPunchNum) {
        message = FinishingMessage(Ui_Model()->HolePunchTable, oem->nPunchNum, position);
    } else if (changedControl == kPerPageValueControl && Cst_State().selectedColumn == kColumnStaple) {
        LONG stapleId = 0;
        // The per-page staple value is translated to a staple id first; if that fails, message
        // stays 0 and nothing is appended.
        if (Cst_PerPageStapleId(Ui_PerPageEditState().working.nStaple, &stapleId))
            message = Cst_StapleFeedMessage(Ui_Model(), stapleId, position);
    } else {
        return FALSE;
    }
    return message && Add(text, capacity, message) ? TRUE : FALSE;
}

BOOL Cst_BuildChangeWarnings(HWND dialog, WORD changed, WCHAR* text, int capacity, BOOL build)
{
    const CstEvalState& state = Cst_State();
    const OEMDEV* oem = state.oem;
    if (!oem || !Ui_Model() || !Cst_ControlTable()) return FALSE;
    const ModelRecord& model = *Ui_Model();
    // Without a text no message can be written: the marks alone are brought up to date and the
    // result stays FALSE.
    const bool building = build && text;
    BOOL result = FALSE;
    auto add = [&](LONG number) {
        if (building && Add(text, capacity, number)) result = TRUE;
    };

    // Finishing positions the binding edge forbids.
    if (building &&
        (changed == kPerPageValueControl ||
         ((changed == finishing::kStapleMode || changed == finishing::kPunchNum) && !IsFourEdgeBinding())) &&
        Cst_AppendFinishingWarning(dialog, oem, changed, text, capacity))
        result = TRUE;

    // Posters need automatic zoom.
    if (!oem->bScaleAuto) {
        if (changed == layout::kNupList && IsPosterLayout(*oem) && model.Poster) add(72);
        LookUpLayoutItems();
        // These marks depend on bScaleAuto alone, not on the changed control or on the build flag.
        for (int i = 1; i < 4; ++i) Mark(Cst_Engine().layout.items[i]);
    }

    if (building && changed == kPerPageValueControl) {
        const ISPerPage& working = Ui_PerPageEditState().working;
        // Print type 4 accepts the page text "1" and nothing else: "12" fails on its second
        // character, an empty text on its first.
        if (working.nPrintType == 4 && !(working.szPageNumber[0] == u'1' && working.szPageNumber[1] == 0)) add(140);
        const EntryPaperRecord* record =
            model.EntryPaperName && state.selectedColumn == kColumnEntryPaper && state.workArea
                ? Prn_FindEntryPaper(state.workArea + sheet_context::kWorkAreaEntryPapers, working.nEntryPaperNameIndex)
                : nullptr;
        if (record) {
            // A source of 0x7FFF is replaced by the document's default source, so the device rule
            // is asked about a real tray number.
            const LONG tray = working.nPaperSource == 0x7FFF ? oem->nDefaultSource : working.nPaperSource;
            // The device rule may supply its own message number; if it leaves 0, the tray decides
            // between 699 and 697.
            LONG message = 0;
            if (Cst_DeviceRefusesEntryPaper(record->weight, tray, kPerPageValueControl, 1, &message,
                                            oem->bPerfectBinding, oem->byWeightUnitDoc))
                add(message ? message : Cst_DeviceCoverTrayChangesEntries(tray) == 1 ? 699 : 697);
        }
    }

    // Host-side overlay modes a printer connection cannot offer.
    if (model.Overlay_DlgType == 2) {
        const bool emf = model.EMFSpool && state.devOption && state.devOption->EMFSpool;
        // The mark follows the condition whatever control changed; the message also needs the
        // overlay control to be the changed one and set to this mode. The calls below are
        // independent: on nt6 with connection, emf and bWmk all set, choosing mode 2 adds both 141
        // and 142.
        auto overlayMode = [&](bool applies, const char* key, LONG mode, LONG message) {
            if (!applies) return;
            Mark(Cst_FindOptionItem(u"Overlay_Switch", key));
            if (changed == stamp::kOverlayMode && oem->nOverlay_Switch_op == mode) add(message);
        };
        overlayMode(!state.nt6 && state.connection && emf, "Ovl_Host_Create", 1, 141);
        overlayMode(state.connection && emf, "Ovl_Host_Print", 2, 141);
        overlayMode(state.nt6 && state.connection && oem->bWmk, "Ovl_Host_Print", 2, 142);
        overlayMode(state.nt6 && state.connection && oem->CoverMFP.bUsePerPageSet && state.context &&
                        Mdl_InterSheetListUsesTabPaper(state.context),
                    "Ovl_Host_Print", 2, 143);
    }

    // The checks below give messages and set no marks, so a pass that only refreshes marks ends
    // here.
    if (!building) return result;

    // Registered papers of the tray and cover selectors.
    if (const TrayEntryName* ref = Cst_EntryPaperRef(oem, changed)) {
        if (!model.EntryPaperName) return result;
        const LONG tray = changed == kEntryPaperCombo        ? oem->nDefaultSource
                          : changed == kFrontCoverEntryCombo ? oem->nFrontCoverTray
                          : changed == kBackCoverEntryCombo  ? oem->nBackCoverTray
                                                             : oem->nCoverTray;
        LONG message = 0;
        if (Cst_DeviceRefusesEntryPaper(ref->nValueMediaWeight, tray, changed, 1, &message, oem->bPerfectBinding,
                                        oem->byWeightUnitDoc))
            add(message ? message : changed == kPbCoverEntryCombo ? 698 : 697);
        // Tested apart from the refusal above, so one change of the perfect-binding cover paper
        // can add two messages.
        if (changed == kPbCoverEntryCombo && ref->nValueMediaPunch) add(737);
    }

    // Perfect-binding cover trays.
    if (model.PerfectBinding &&
        (changed == finishing::kPerfectBindingCoverTray || changed == finishing::kPerfectBindingCoverMode)) {
        const LONG highest =
            Cst_DeviceMaxCoverTray(g_deviceOptionTable, state.devOption ? state.devOption->Option : nullptr);
        if (oem->nCoverTray < highest) {
            // One rule call fills slots for both controls: a changed cover tray reports slots 0 to
            // 2, a changed cover mode slots 3 to 5.
            LONG messages[6] = {};
            const InterSheetList* shown = Cst_PerPageList(false, oem->CoverMFP.nPerPageList - 1);
            const bool trayChanged = changed == finishing::kPerfectBindingCoverTray;
            const LONG setting = trayChanged ? kWeightCombo : finishing::kPerfectBindingCoverMode;
            if (Cst_DeviceCoverTrayRule(state.context, shown, oem->nCoverTray, 1, setting, messages, highest,
                                        nullptr)) {
                result = TRUE;
                for (int i = trayChanged ? 0 : 3, end = i + 3; i < end; ++i) add(messages[i]);
            }
        }
    }
    return result;
}
