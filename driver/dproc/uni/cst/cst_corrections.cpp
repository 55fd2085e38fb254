// Change questions and corrections of the constraint engine.
#include "cst/cst_corrections.h"

#include <cstring>

#include "controls/basics_ids.h"
#include "controls/cover_ids.h"
#include "controls/finishing_ids.h"
#include "controls/layout_ids.h"
#include "controls/paper_ids.h"
#include "controls/printer_ids.h"
#include "controls/stamp_ids.h"
#include "cst/cst_conditions.h"
#include "cst/cst_device_rules.h"
#include "cst/cst_perpage.h"
#include "cst/cst_tables.h"
#include "model/model_items.h"
#include "model/sheet_helpers.h"
#include "proc/proc_helpers.h"
#include "proc/proc_state.h"
#include "sheet_context.h"

namespace {

// The entry-paper steps read a change of this control together with state.selectedColumn. The same
// number also serves as the setting id of the device query and as the control id of the
// correction.
constexpr WORD kPerPageValueControl = 1610;
// The separator-page check box of the per-page settings.
constexpr WORD kSeparatorPageCheck = 1149;
// Values of state.selectedColumn. A paper source change is checked against the device with or
// without perfect binding; an entry paper change is checked only while bPerfectBinding is 1.
constexpr LONG kColumnPaperSource = 2, kColumnEntryPaper = 10;
// A per-page entry with this source follows the document, so it is replaced by oem->nDefaultSource
// before the device is asked about a tray.
constexpr LONG kDocumentTray = 0x7FFF;

// The question text under construction: the heading goes in before the first message.
class Question {
public:
    // Keeps only the pointer, so the caller's buffer must outlive the object.
    Question(WCHAR* text, int capacity) : text_(text), capacity_(capacity) {}
    // Adds message `number` of "ChgMessageStr"; whole: the heading keeps its last two characters.
    bool Add(LONG number, bool wholeHeading)
    {
        return Cst_AppendMessage(text_, capacity_, MessageTable::Change, number, wholeHeading ? 0 : 2);
    }
    // A missing buffer counts as empty too. The secure-print step relies on this to speak only
    // when no other message came before it.
    bool Empty() const { return !text_ || !text_[0]; }

private:
    WCHAR* text_;
    int capacity_;
};

// The change rule of a finishing item for a binding position: its question message, with the
// replacement value in *newValue.
LONG FinishingChange(const FinishingOptionItem* table, LONG id, LONG position, LONG* newValue)
{
    // Only positions 15 to 17 have a rule group in the table; for any other position there is
    // nothing to ask.
    if (position < 15 || position > 17) return 0;
    // The table ends with an empty key, and a null table gives 0. The first record with the id
    // decides; later ones are not looked at.
    for (const FinishingOptionItem* item = table; item && item->key[0]; ++item) {
        if (item->id != id) continue;
        // Each position owns four values, so position 16 reads positions[4] to positions[7]. Of
        // these, the first says whether a rule exists, the third is the replacement value and the
        // fourth the message number.
        const LONG* group = item->positions + (position - 15) * 4;
        if (!group[0]) return 0;
        *newValue = group[2];
        // The message number may be 0 although *newValue was set, so a caller has to test the
        // result before it uses the replacement.
        return group[3];
    }
    return 0;
}

// Reads a 16-bit size out of the raw work area by byte offset, copied with memcpy so that the
// offset needs no alignment. Gives 0 while there is no work area.
SHORT SavedSize(size_t offset)
{
    const BYTE* area = Cst_State().workArea;
    SHORT value = 0;
    if (area) std::memcpy(&value, area + offset, sizeof value);
    return value;
}

// True only when the model supports EMF spooling and the device options have it switched on; a
// missing model or option block counts as off.
bool EmfSpooling()
{
    const CstEvalState& state = Cst_State();
    return Ui_Model() && Ui_Model()->EMFSpool && state.devOption && state.devOption->EMFSpool;
}

// Looks at the per-page entry being edited, not at the whole list, and only while per-page
// settings are in use.
bool PerPageTabPaper()
{
    const OEMDEV* oem = Cst_State().oem;
    return oem && oem->CoverMFP.bUsePerPageSet && Ui_PerPageEditState().working.fgUseTabPaper;
}

bool PaperSettingDialog() { return Ui_PaperDialogSavedMedia().dialogOpen == 2; }

// The registered-paper question of a selector: weight, tray and setting id of the paper it shows;
// false when the control has none.
struct EntryPaperAsk {
    // For the document and cover selectors, ref points into the OEMDEV itself, so that a
    // correction can clear the name in place. It stays null for the per-page control, whose paper
    // lives in the edit state.
    LONG weight = 0, tray = 0, setting = 0;
    TrayEntryName* ref = nullptr;
};
// Turns the changed control into the three values the device query needs. The question step and
// the correction step both call it, so they judge the same paper.
bool EntryPaperOf(WORD changed, EntryPaperAsk* ask)
{
    const CstEvalState& state = Cst_State();
    OEMDEV* oem = state.oem;
    if (changed == kPerPageValueControl) {
        // In any other column the control does not choose a tray, so there is no paper to ask
        // about.
        if (state.selectedColumn != kColumnPaperSource || !state.workArea) return false;
        const ISPerPage& working = Ui_PerPageEditState().working;
        const EntryPaperRecord* record =
            Prn_FindEntryPaper(state.workArea + sheet_context::kWorkAreaEntryPapers, working.nEntryPaperNameIndex);
        if (!record) return false;
        ask->weight = record->weight;
        // With nPaperSource 0x7FFF and nDefaultSource 5, for example, the device is asked about
        // tray 5.
        ask->tray = working.nPaperSource == kDocumentTray ? oem->nDefaultSource : working.nPaperSource;
        ask->setting = kPerPageValueControl;
        return true;
    }
    // Pairs each tray selector with the entry-paper combo whose paper it feeds. The combo id, not
    // the tray's, goes to the device query and into the correction.
    const struct {
        WORD control;
        LONG setting;
    } kSelectors[] = {{basics::kTray, kEntryPaperCombo},
                      {cover::kFrontTray, kFrontCoverEntryCombo},
                      {cover::kBackTray, kBackCoverEntryCombo},
                      {finishing::kPerfectBindingCoverTray, kPbCoverEntryCombo}};
    for (const auto& s : kSelectors) {
        if (s.control != changed) continue;
        ask->ref = Cst_EntryPaperRef(oem, s.setting);
        ask->weight = ask->ref->nValueMediaWeight;
        // The last branch takes whatever is not named before it, here the perfect-binding cover. A
        // selector added to the table needs its own branch, or it would be checked against
        // nCoverTray.
        ask->tray = s.setting == kEntryPaperCombo        ? oem->nDefaultSource
                    : s.setting == kFrontCoverEntryCombo ? oem->nFrontCoverTray
                    : s.setting == kBackCoverEntryCombo  ? oem->nBackCoverTray
                                                         : oem->nCoverTray;
        ask->setting = s.setting;
        return true;
    }
    return false;
}

// The registered paper of the per-page entry being edited; null without a work area, so callers
// test it before they read the weight.
const EntryPaperRecord* WorkingEntryPaper()
{
    const CstEvalState& state = Cst_State();
    if (!state.workArea) return nullptr;
    return Prn_FindEntryPaper(state.workArea + sheet_context::kWorkAreaEntryPapers,
                              Ui_PerPageEditState().working.nEntryPaperNameIndex);
}

// Takes the field pointer and width code from the row as it is bound now, so the correction
// belongs to the current evaluation.
Correction RowCorrection(int row, LONG control, LONG value)
{
    const FeatureControlRow& r = Cst_ControlTable()[row];
    return Correction{control, r.value, r.widthCode, value, row};
}

// Folds "not found" (-1) and row 0 into 0, which the callers and Cst_ApplyCorrections read as "no
// row".
int RowOfControl(LONG control)
{
    const int row = Cst_FindRowByControl(static_cast<WORD>(control));
    return row > 0 ? row : 0;
}

// Selects the combo item whose item data (an option record) has that id.
bool SelectOption(HWND dialog, LONG control, LONG value, size_t idOffset)
{
    // If the control is missing or is no combo box, the count is 0 or negative and the loop does
    // not run.
    const LRESULT count = SendDlgItemMessageW(dialog, control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, control, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        // 0 and CB_ERR are no record address and must not be read through.
        if (data == 0 || data == -1) continue;
        LONG id = 0;
        // Entry-paper records keep a 16-bit id at their own offset, so it is copied as a SHORT and
        // widened. The other lists go through Cst_ItemDataId, which also handles plain ids; their
        // callers pass offset 0.
        if (idOffset == offsetof(EntryPaperRecord, id)) {
            SHORT shortId = 0;
            std::memcpy(&shortId, reinterpret_cast<const BYTE*>(data) + idOffset, sizeof shortId);
            id = shortId;
        } else {
            Cst_ItemDataId(data, &id);
        }
        if (id == value) {
            // CB_SETCURSEL sends no CBN_SELCHANGE, so selecting the corrected item does not start
            // another round of change handling.
            SendDlgItemMessageW(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// Cst_StoreValue takes the width from a table row, while a correction carries only the code, so a
// temporary row is filled with just that.
void Store(void* field, LONG widthCode, LONG value)
{
    FeatureControlRow row{};
    row.widthCode = widthCode;
    Cst_StoreValue(row, field, value);
}

}  // namespace

// Finds the message and the replacement for a staple setting that the binding position does not
// allow. The result is 0 with *newValue 0 when the model is missing or the device has no stapling
// for this change.
LONG Cst_CheckStapleChange(const ModelRecord* model, LONG stapleId, LONG bindingPosition, LONG* newValue,
                           const PageContext* context, WORD changedControl)
{
    // Cleared before any early return, so the caller never sees a value left from an earlier call.
    if (newValue) *newValue = 0;
    if (!model || !newValue) return 0;
    if (!Cst_DeviceStapleAvailable(context, changedControl, SavedSize(sheet_context::kWorkAreaPreviousPaperSize),
                                   SavedSize(sheet_context::kWorkAreaPreviousOutPaperSize)))
        return 0;
    return FinishingChange(model->StapleTable, stapleId, bindingPosition, newValue);
}

// The punch counterpart of Cst_CheckStapleChange. The device test here also takes the binding
// position and the device option table.
LONG Cst_CheckPunchChange(const ModelRecord* model, LONG punchId, LONG bindingPosition, LONG* newValue,
                          const PageContext* context, WORD changedControl)
{
    if (newValue) *newValue = 0;
    if (!model || !newValue) return 0;
    if (!Cst_DevicePunchAvailable(context, bindingPosition, SavedSize(sheet_context::kWorkAreaPreviousPaperSize),
                                  SavedSize(sheet_context::kWorkAreaPreviousOutPaperSize), changedControl,
                                  g_deviceOptionTable))
        return 0;
    return FinishingChange(model->HolePunchTable, punchId, bindingPosition, newValue);
}

// Tells whether any sheet of the job would be punched, by the document setting or by an entry of
// the chosen per-page list.
BOOL Cst_IsPunchInUse(const PageContext*)
{
    const OEMDEV* oem = Cst_State().oem;
    if (!oem) return FALSE;
    // Unless the model supports per-page punching and the per-page settings are in use, the
    // document setting alone decides.
    if (!(Ui_Model() && Ui_Model()->PerPageSetting && Ui_Model()->PPS_HolePunch && oem->CoverMFP.bUsePerPageSet))
        return oem->bPunch;
    // The chosen list is stored by its id, so its index is looked up among the list items. The
    // first list is used when no id matches.
    int index = 0;
    for (int l = 0; l < kInterSheetLists; ++l) {
        const BYTE* item = Cst_PerPageListItem(l);
        if (item && Cst_ItemId(item) == oem->CoverMFP.nPerPageList) {
            index = l;
            break;
        }
    }
    const InterSheetList* list = Cst_PerPageList(false, index);
    // Bounded by the entry count and by kMaxInterSheetPages, so a count above the maximum does not
    // read past that many entries.
    for (LONG e = 0; list && list->pages && e < list->pageCount && e < kMaxInterSheetPages; ++e) {
        const SHORT punch = list->pages[e].nHolePunch;
        // An entry of 255 follows the document setting. With bPunch 0, the entries 255, 0, 1 give
        // TRUE at the third one, while 255, 0 give FALSE.
        if (punch == 1 || (punch == 255 && oem->bPunch)) return TRUE;
    }
    return oem->bPunch;
}

bool Cst_HasChangeQuestions(HWND dialog, WORD controlId)
{
    // Controls that need the staple check are recognised here and need no case in the switch; the
    // dialog is used only for this test.
    if (Cst_IsStapleRecheckControl(dialog, controlId)) return true;
    switch (controlId) {
    case basics::kTray:
    case printer_configure::kOptionList:
    case printer_configure::kValueCombo:
    case kWeightCombo:
    case kPunchCombo:
    case basics::kOutputMethod:
    case kSeparatorPageCheck:
    case stamp::kWatermark:
    case layout::kAdhesive:
    case cover::kFrontTray:
    case cover::kBackTray:
    case kPerPageValueControl:
    case printer_settings::kVerify:
    case printer_settings::kPopupAuth:
    case printer_settings::kEmfSpool:
    case finishing::kPerfectBinding:
    case finishing::kPerfectBindingCoverMode:
    case finishing::kPerfectBindingCoverTray:
    case printer_settings::kFixSecure:
    case printer_settings::kPopupUser: return true;
    default: return false;
    }
}

namespace {

// The change questions of one change, step by step, with what the steps share: the question
// text, whether a message was added, whether a correction goes with the question, and the
// staple and punch values the binding edge asks for.
struct ChangeQuestionPass {
    const CstEvalState& state;
    OEMDEV* oem;
    FeatureControlRow* table;
    const ModelRecord& model;
    WORD changed;
    Question question;
    // result says that there is a question to report, counted that corrections should be
    // collected, and the two can differ. A staple replacement without a message sets only counted;
    // a cover rule that applies sets result before any text is added.
    BOOL result = FALSE;
    bool counted = false;
    // 0 means no replacement, so CollectCorrections makes no correction from it.
    LONG stapleValue = 0, punchValue = 0;
    // Set by AskConnectionConflicts. CollectCorrections reads connection and overlayConflict
    // again, so that step has to run before it.
    bool connection = false, emf = false, overlayDialog2 = false, overlayConflict = false;
    // Filled by AskCoverTray and passed on by CoverRule, so no cover rule may be asked before that
    // step has set them.
    const InterSheetList* shownList = nullptr;
    LONG highest = 0;

    // The flags change only when the text was really added; a message that Cst_AppendMessage turns
    // down leaves both as they were.
    void Add(LONG number, bool whole = false)
    {
        if (question.Add(number, whole)) {
            result = TRUE;
            counted = true;
        }
    }
    // Two kinds of query are made: kind 2 fills the messages for the question, kind 5 delivers in
    // *code the tray to switch to. The pointer that a query does not use is passed as null.
    BOOL CoverRule(LONG kind, LONG setting, LONG* messages, LONG* code) const
    {
        return Cst_DeviceCoverTrayRule(state.context, shownList, oem->nCoverTray, kind, setting, messages, highest,
                                       code);
    }

    // 1. Staple and punch positions that the binding edge no longer allows.
    void AskFinishingAtTheBindingEdge()
    {
        // With nBinding 14 the check runs after every change, not just after a change of the
        // binding edge itself.
        if (changed == layout::kBindingEdge || oem->nBinding == 14) {
            const LONG position = Mdl_GetBindingPosition(Ui_Model(), oem->nOrientation, oem);
            const SHORT savedPaper = SavedSize(sheet_context::kWorkAreaPreviousPaperSize);
            const SHORT savedOut = SavedSize(sheet_context::kWorkAreaPreviousOutPaperSize);
            // True when neither the changed control nor the layout, adhesive and duplex settings
            // touch the sheet arrangement. The message may then be shown without asking the device
            // again, even if the output papers hold "PaperSizeTwice".
            const bool plainChange = changed != layout::kCombination && changed != layout::kAdhesive &&
                                     changed != layout::kDuplex && !oem->bLayout && !oem->bMusenToji &&
                                     oem->nDuplex != 4;
            const int stapleRow = Cst_RememberedRow(RememberedRow::StapleOp);
            // Runs only if the table has a staple row and its pendingValue is -1; with any other
            // pending value the check is passed over.
            if (stapleRow > 0 && table[stapleRow].pendingValue == -1) {
                const LONG message =
                    Cst_CheckStapleChange(Ui_Model(), oem->nStapleMode, position, &stapleValue, state.context, changed);
                if (!message) stapleValue = 0;
                // Counted before the message is decided on, so the replacement is still collected
                // when stapling is off and no question is shown.
                if (stapleValue) counted = true;
                if (message && oem->bStaple &&
                    (!Cst_OutPaperHasPaperSizeTwice() || plainChange ||
                     Cst_DeviceStapleChangeMessage(state.context, changed, savedPaper, savedOut) == 1))
                    Add(message, true);
            }
            const int punchRow = Cst_RememberedRow(RememberedRow::HolePunchOp);
            if (punchRow > 0 && table[punchRow].pendingValue == -1) {
                const LONG message =
                    Cst_CheckPunchChange(Ui_Model(), oem->nPunchNum, position, &punchValue, state.context, changed);
                if (!message) punchValue = 0;
                if (punchValue) counted = true;
                // Uses Cst_IsPunchInUse rather than bPunch alone, so a punched entry in the
                // per-page list raises the question even when the document setting is off.
                if (message && Cst_IsPunchInUse(state.context) &&
                    (!Cst_OutPaperHasPaperSizeTwice() || plainChange ||
                     Cst_DevicePunchChangeMessage(state.context, changed, savedPaper, savedOut) == 1))
                    Add(message, true);
            }
        }
    }

    // 2 to 5. Printer connections: EMF spooling, overlays and secure print.
    void AskConnectionConflicts()
    {
        connection = state.connection != 0;
        emf = EmfSpooling();
        overlayDialog2 = model.Overlay_DlgType == 2;
        if (connection && !state.nt6 && changed == printer_settings::kEmfSpool && emf) {
            // Told, not counted: the silent corrections switch these off.
            const bool kept = counted;
            // The closing 0 only fills the shorter list to three numbers, because both sides of
            // the conditional must be arrays of the same type.
            static constexpr LONG kTwoOverlays[] = {163, 164, 154}, kOneOverlay[] = {152, 153, 0};
            for (LONG number : overlayDialog2 ? kTwoOverlays : kOneOverlay) Add(number);
            // Puts back the earlier state, so these messages alone do not lead to collected
            // corrections, while a staple or punch replacement found before still does.
            counted = kept;
        }
        // A watermark or a per-page entry on tab paper rules out an overlay. CollectCorrections
        // uses the same flag to switch the overlay off.
        overlayConflict = oem->bWmk || PerPageTabPaper();
        if (connection && state.nt6) {
            if (changed == printer_settings::kEmfSpool && emf) Add(overlayDialog2 ? 164 : 153);
            if ((changed == stamp::kWatermark || changed == kPerPageValueControl || changed == kSeparatorPageCheck) &&
                overlayConflict) {
                // The two-overlay dialog conflicts only in mode 2, the plain one whenever the
                // overlay is on; each has its own message.
                if (overlayDialog2 && oem->nOverlay_Switch_op == 2) Add(162);
                else if (!overlayDialog2 && oem->bOverlay) Add(160);
            }
        }
        // Asked only while the question is still empty, so it is never added to a staple, punch or
        // EMF message. This makes the order of the steps matter.
        if (connection && !state.nt6 && question.Empty()) {
            const bool fixedByDevOption = changed == printer_settings::kFixSecure && emf && state.devOption &&
                                          state.devOption->FixSecurePrint && model.FixSecurePrint;
            // Unlike the case above, this one does not depend on which control changed: a model
            // value of 2, EMF spooling and the device option are enough.
            const bool fixedByOption =
                model.FixSecurePrint == 2 && emf && state.devOption &&
                Mdl_IsDevOptionValue(state.devOption, g_deviceOptionTable, "OpFixSecurePrint", "EnaOpFixSecurePrint");
            if (fixedByDevOption || fixedByOption) Add(149);
        }
    }

    // 6 and 7. Registered papers the device will not feed from the tray.
    void AskEntryPapers()
    {
        if (model.EntryPaperName) {
            EntryPaperAsk ask;
            if (EntryPaperOf(changed, &ask)) {
                LONG message = 0;
                // Kind 2 asks for the refusal together with its message; 640 stands in when the
                // device refuses without naming one.
                if (Cst_DeviceRefusesEntryPaper(ask.weight, ask.tray, ask.setting, 2, &message, oem->bPerfectBinding,
                                                oem->byWeightUnitDoc))
                    Add(message ? message : 640);
            }
            // Switching perfect binding on changes no tray, so EntryPaperOf finds nothing for it.
            // The document's paper is therefore checked here, with the binding passed as 1.
            if (oem->bPerfectBinding == 1) {
                LONG message = 0;
                if (changed == finishing::kPerfectBinding &&
                    Cst_DeviceRefusesEntryPaper(oem->TrayEntryNameSetInfo.InTaryEntryName.nValueMediaWeight,
                                                oem->nDefaultSource, kEntryPaperCombo, 2, &message, 1,
                                                oem->byWeightUnitDoc))
                    Add(message ? message : 640);
                // The entry paper column is handled here because EntryPaperOf answers only for the
                // paper source column, so one change is never asked about twice.
                const EntryPaperRecord* record = WorkingEntryPaper();
                if (changed == kPerPageValueControl && state.selectedColumn == kColumnEntryPaper && record) {
                    const ISPerPage& working = Ui_PerPageEditState().working;
                    const LONG tray =
                        working.nPaperSource == kDocumentTray ? oem->nDefaultSource : working.nPaperSource;
                    if (Cst_DeviceRefusesEntryPaper(record->weight, tray, kPerPageValueControl, 2, &message, 1,
                                                    oem->byWeightUnitDoc))
                        Add(message ? message : 640);
                }
            }
        }
    }

    // 8. The perfect-binding cover tray against the paper's weight and punching.
    void AskCoverTray()
    {
        // nPerPageList counts from 1 and the list index from 0, so list 3 is read at index 2.
        shownList = Cst_PerPageList(false, oem->CoverMFP.nPerPageList - 1);
        highest = Cst_DeviceMaxCoverTray(g_deviceOptionTable, state.devOption ? state.devOption->Option : nullptr);
        if (model.PerfectBinding) {
            // Messages come in two groups of three, slots 0 to 2 and 3 to 5. The second group goes
            // into the question first, so with m[3] and m[0] both set, m[3] is the upper text.
            LONG m[6] = {};
            // First message of a group that is not 0: with m = {0, 0, 0, 0, 620, 0}, firstOf(3)
            // gives 620 and firstOf(0) gives 0.
            auto firstOf = [&](int from) {
                for (int i = from; i < from + 3; ++i)
                    if (m[i]) return m[i];
                return LONG{0};
            };
            if (PaperSettingDialog() && changed == kWeightCombo && CoverRule(2, kWeightCombo, m, nullptr)) {
                result = TRUE;
                Add(m[3]);
                Add(m[0]);
            } else if (PaperSettingDialog() && changed == kPunchCombo && CoverRule(2, kPunchCombo, m, nullptr)) {
                result = TRUE;
                Add(m[4]);
                Add(m[1]);
            } else if (changed == finishing::kPerfectBinding && CoverRule(2, kWeightCombo, m, nullptr)) {
                // Switching perfect binding on is checked with the weight rule and needs no open
                // paper dialog. Any slot of a group may hold the message here, hence firstOf.
                result = TRUE;
                Add(firstOf(3));
                Add(firstOf(0));
            } else if (changed == finishing::kPerfectBindingCoverMode &&
                       CoverRule(2, finishing::kPerfectBindingCoverMode, m, nullptr)) {
                result = TRUE;
                Add(m[0]);
            }
        }
    }

    // The perfect-binding cover mode and cover tray set to a value.
    Correction CoverModeCorrection(LONG value)
    {
        // Built by hand instead of from a table row: Cst_ApplyCorrections does not test the row
        // for these two controls, so the correction is made even if the table has none.
        return Correction{finishing::kPerfectBindingCoverMode, &oem->nCoverMode, 4, value,
                          RowOfControl(finishing::kPerfectBindingCoverMode)};
    }
    Correction CoverTrayCorrection(LONG value)
    {
        return Correction{finishing::kPerfectBindingCoverTray, &oem->nCoverTray, 4, value,
                          RowOfControl(finishing::kPerfectBindingCoverTray)};
    }

    // The corrections that go with the question, in the order they are made.
    void CollectCorrections(std::vector<Correction>& corrections)
    {
        // Needs the staple row, because RowCorrection takes the field and its width from it;
        // RowCorrection must not be called with -1.
        if (stapleValue && Cst_RememberedRow(RememberedRow::StapleOp) > 0)
            corrections.push_back(
                RowCorrection(Cst_RememberedRow(RememberedRow::StapleOp), finishing::kStapleMode, stapleValue));
        if (punchValue && Cst_RememberedRow(RememberedRow::HolePunchOp) > 0)
            corrections.push_back(
                RowCorrection(Cst_RememberedRow(RememberedRow::HolePunchOp), finishing::kPunchNum, punchValue));
        // Only for nt6. Without it, the overlay is switched off by Cst_BuildSilentCorrections
        // instead.
        if (connection && state.nt6 && oem->bOverlay && overlayConflict)
            if (const int row = RowOfControl(stamp::kOverlay))
                corrections.push_back(RowCorrection(row, stamp::kOverlay, 0));
        if (changed != printer_settings::kEmfSpool && model.EntryPaperName) {
            EntryPaperAsk ask;
            // The device is asked again, this time with kind 5 and no message: whether to ask and
            // whether to correct are separate answers.
            if (EntryPaperOf(changed, &ask) &&
                Cst_DeviceRefusesEntryPaper(ask.weight, ask.tray, ask.setting, 5, nullptr, oem->bPerfectBinding,
                                            oem->byWeightUnitDoc)) {
                // The per-page control has no ref, so its correction names the entry being edited;
                // the others point at the TrayEntryName to be cleared.
                if (changed == kPerPageValueControl)
                    corrections.push_back(Correction{kPerPageValueControl, &Ui_PerPageEditState().working, 5, 0, 0});
                else corrections.push_back(Correction{ask.setting, ask.ref, 0, 0, 0});
            }
        }
        if (oem->bPerfectBinding == 1 && model.EntryPaperName) {
            if (changed == finishing::kPerfectBinding &&
                Cst_DeviceRefusesEntryPaper(oem->TrayEntryNameSetInfo.InTaryEntryName.nValueMediaWeight,
                                            oem->nDefaultSource, kEntryPaperCombo, 5, nullptr, 1, oem->byWeightUnitDoc))
                corrections.push_back(
                    Correction{kEntryPaperCombo, &oem->TrayEntryNameSetInfo.InTaryEntryName, 0, 0, 0});
            const EntryPaperRecord* record = WorkingEntryPaper();
            if (changed == kPerPageValueControl && state.selectedColumn == kColumnEntryPaper && record) {
                const ISPerPage& working = Ui_PerPageEditState().working;
                const LONG tray = working.nPaperSource == kDocumentTray ? oem->nDefaultSource : working.nPaperSource;
                if (Cst_DeviceRefusesEntryPaper(record->weight, tray, kPerPageValueControl, 4, nullptr, 1,
                                                oem->byWeightUnitDoc))
                    corrections.push_back(Correction{kPerPageValueControl, &Ui_PerPageEditState().working, 5, 0, 0});
            }
        }
        if (model.PerfectBinding) {
            LONG setting = 0;
            // Weight and punch changes count only from the open paper dialog and are checked under
            // their own id, while switching perfect binding on uses the weight rule, as in the
            // question.
            if (PaperSettingDialog() && (changed == kWeightCombo || changed == kPunchCombo)) setting = changed;
            if (changed == finishing::kPerfectBinding) setting = kWeightCombo;
            LONG code = 0;
            if (setting && CoverRule(5, setting, nullptr, &code)) {
                // The code is itself the new cover tray. Code 14 needs cover mode 1 as well, so it
                // gives two corrections, mode 1 and then tray 14; any other code gives the tray
                // alone.
                if (code == 14) corrections.push_back(CoverModeCorrection(1));
                corrections.push_back(CoverTrayCorrection(code));
            } else if (changed == finishing::kPerfectBindingCoverMode &&
                       CoverRule(5, finishing::kPerfectBindingCoverMode, nullptr, &code)) {
                corrections.push_back(CoverTrayCorrection(code));
            }
        }
    }
};

}  // namespace

// Runs the question steps and then, if anything was counted, collects the matching corrections.
// Returns whether there is a question; nothing is changed here, since Cst_ApplyCorrections makes
// the corrections.
BOOL Cst_BuildChangeQuestions(HWND, WORD changed, std::vector<Correction>& corrections, WCHAR* questionText,
                              int capacity, BOOL, BOOL* hasCorrections)
{
    if (hasCorrections) *hasCorrections = FALSE;
    corrections.clear();
    const CstEvalState& state = Cst_State();
    OEMDEV* oem = state.oem;
    FeatureControlRow* table = Cst_ControlTable();
    if (!oem || !Ui_Model() || !table) return FALSE;
    ChangeQuestionPass pass{state, oem, table, *Ui_Model(), changed, Question(questionText, capacity)};
    // The order is fixed: it is the order of the messages in the text, and later steps and
    // CollectCorrections use what earlier ones set.
    pass.AskFinishingAtTheBindingEdge();
    pass.AskConnectionConflicts();
    pass.AskEntryPapers();
    pass.AskCoverTray();
    // A question can exist with nothing counted; the caller then gets TRUE with an empty list.
    if (!pass.counted) return pass.result;
    pass.CollectCorrections(corrections);
    if (hasCorrections) *hasCorrections = corrections.empty() ? FALSE : TRUE;
    return pass.result;
}

// Collects settings to switch off without a question, judged by the current state and not by the
// changed control. The return value is always 0; the outcome is in corrections and
// *hasCorrections.
int Cst_BuildSilentCorrections(HWND, WORD, std::vector<Correction>& corrections, BOOL* hasCorrections)
{
    if (hasCorrections) *hasCorrections = FALSE;
    corrections.clear();
    const CstEvalState& state = Cst_State();
    const OEMDEV* oem = state.oem;
    if (!oem || !Ui_Model() || !Cst_ControlTable()) return 0;
    const ModelRecord& model = *Ui_Model();
    auto correct = [&](LONG control) {
        const int row = RowOfControl(control);
        // A control without a row, or whose row has no field bound, is passed over, as there would
        // be nowhere to store the 0.
        if (row && Cst_ControlTable()[row].value) corrections.push_back(RowCorrection(row, control, 0));
    };
    const bool connection = state.connection != 0;
    const bool emf = EmfSpooling();
    if (connection && !state.nt6 && emf)
        for (LONG control : {LONG{cover::kPerPage}, LONG{stamp::kCreateForm}, LONG{stamp::kOverlay}}) correct(control);
    if (connection && state.nt6 && emf) correct(stamp::kOverlay);
    if (model.Overlay_DlgType == 2) {
        // Only the mode in use is tested. With nt6, no EMF spooling and a watermark, mode 2 is
        // reset to 0, while mode 1 stays.
        const LONG mode = oem->nOverlay_Switch_op;
        const bool hostCreateUnavailable = connection && !state.nt6 && emf;
        const bool hostPrintUnavailable = connection && (emf || (state.nt6 && oem->bWmk) ||
                                                         (state.nt6 && oem->CoverMFP.bUsePerPageSet && state.context &&
                                                          Mdl_InterSheetListUsesTabPaper(state.context)));
        if ((mode == 1 && hostCreateUnavailable) || (mode == 2 && hostPrintUnavailable)) correct(stamp::kOverlayMode);
    }
    // Fixed secure print takes EMF spooling away. The tests above used the state before this, so
    // their corrections stay in the list too.
    if (connection && !state.nt6 && Mdl_IsFixSecurePrint(Ui_Model(), state.devOption, g_deviceOptionTable))
        correct(printer_settings::kEmfSpool);
    if (hasCorrections) *hasCorrections = corrections.empty() ? FALSE : TRUE;
    return 0;
}

// Makes the corrections in list order, first in the field and then on the dialog, so that both
// show the same value.
BOOL Cst_ApplyCorrections(HWND dialog, WORD, const std::vector<Correction>& corrections)
{
    BOOL applied = FALSE;
    for (const Correction& c : corrections) {
        // A correction without a control ends the list, whatever follows it.
        if (c.controlId == 0) break;
        switch (c.controlId) {
        case finishing::kStapleMode:
        case finishing::kPunchNum:
        case printer_configure::kValueCombo:
        case stamp::kOverlayMode:
            // Without a row the whole run stops here: corrections already made stay, later ones
            // are not made.
            if (c.row == 0) return applied;
            Store(c.field, c.widthCode, c.value);
            SelectOption(dialog, c.controlId, c.value, 0);
            applied = TRUE;
            break;
        case cover::kPerPage:
        case stamp::kOverlay:
        case stamp::kCreateForm:
        case printer_settings::kVerify:
        case printer_settings::kPopupAuth:
        case printer_settings::kEmfSpool:
        case printer_settings::kPopupUser:
            if (c.row == 0) return applied;
            Store(c.field, c.widthCode, c.value);
            // CheckDlgButton sends no click notification, so this starts no new change handling.
            // applied stays as it was, so a list of check boxes alone returns FALSE.
            CheckDlgButton(dialog, c.controlId, static_cast<UINT>(c.value));
            break;
        case kPerPageValueControl: {
            if (Cst_State().selectedColumn != kColumnPaperSource) break;
            PerPageEditState& edit = Ui_PerPageEditState();
            // The index and the media name describe the same paper, so both are cleared together;
            // otherwise the entry would keep the name of a paper it no longer uses.
            auto clear = [&](ISPerPage& entry) {
                entry.nEntryPaperNameIndex = static_cast<SHORT>(c.value);
                std::memset(entry.szUserMediaName, 0, sizeof entry.szUserMediaName);
            };
            clear(edit.working);
            InterSheetList* list = Cst_PerPageList(true, edit.listShown);
            // The stored list entry is cleared along with the edited copy, or the two would
            // differ. editedEntry counts from 1, so 3 means pages[2]; 0 or a number past the count
            // touches only the copy.
            if (list && list->pages && edit.editedEntry >= 1 && edit.editedEntry <= list->pageCount)
                clear(list->pages[edit.editedEntry - 1]);
            applied = TRUE;
            break;
        }
        case finishing::kPerfectBindingCoverMode:
        case finishing::kPerfectBindingCoverTray:
            // Written directly as one byte, without Store, so the width code of these corrections
            // is not used.
            if (c.field) *static_cast<BYTE*>(c.field) = static_cast<BYTE>(c.value);
            SelectOption(dialog, c.controlId, c.value, 0);
            applied = TRUE;
            break;
        case kEntryPaperCombo:
        case kPbCoverEntryCombo:
        case kFrontCoverEntryCombo:
        case kBackCoverEntryCombo:
            // Clears the whole record, so the weight goes with the name and the next device check
            // does not see the old paper.
            if (c.field) std::memset(c.field, 0, sizeof(TrayEntryName));
            // With value 0 this selects the item whose record has id 0; if the list has none, the
            // selection on screen stays as it is.
            SelectOption(dialog, c.controlId, c.value, offsetof(EntryPaperRecord, id));
            applied = TRUE;
            break;
        default: break;
        }
    }
    return applied;
}
