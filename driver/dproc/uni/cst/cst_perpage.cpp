// Per-page list checks of the constraint engine.
#include "cst/cst_perpage.h"

#include <cstring>

#include "cst/cst_device_rules.h"
#include "cst/cst_engine.h"
#include "cst/cst_tables.h"
#include "cst/cst_work_area.h"
#include "model/model_items.h"
#include "model/option_lists.h"
#include "model/sheet_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_perpage_work.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/wstr.h"

namespace {

constexpr WORD kPerPageEntryList = 1539;
constexpr WORD kPerPageValueControl = 1610;
constexpr WORD kPerPageSwitch = 1159;
constexpr WORD kPerPageListChoice = 1222;
// An entry whose paper source holds this number follows the document: EntryPaperTray replaces it
// with the document's nDefaultSource, and the second paper check in Cst_CheckPerPageDevice is
// limited to such entries.
constexpr LONG kDocumentTray = 0x7FFF;
constexpr LONG kStapleAsDocument = 255;

bool InEditDialog(HWND dialog) { return Cst_DialogHas(dialog, kPerPageEntryList); }

// listShown counts from 0 but editedEntry counts from 1, so entry index 0 matches editedEntry 1.
// An editedEntry of 0 matches no entry, and outside the edit dialog the answer is false.
bool IsEdited(bool inEdit, int listIndex, int entryIndex)
{
    return inEdit && listIndex == Ui_PerPageEditState().listShown &&
           entryIndex + 1 == Ui_PerPageEditState().editedEntry;
}

LONG EntryPaperTray(const ISPerPage* entry, const OEMDEV* oem)
{
    return entry->nPaperSource == kDocumentTray ? oem->nDefaultSource : entry->nPaperSource;
}

BYTE* SheetEntryPapers()
{
    BYTE* area = Cst_State().workArea;
    return area ? area + sheet_context::kWorkAreaEntryPapers : nullptr;
}

// The slot of an entry, with its corrected copy locked; copy is nullptr beyond the slots
// allocated for a list or when the block cannot be locked.
struct LockedSlot {
    PerPageWorkSlot* slot = nullptr;
    BYTE* copy = nullptr;
    // The lock lasts as long as this object, so the copy pointer must not outlive it. The slot can
    // be present while copy is nullptr; messages can then still be stored, but column writes are
    // dropped.
    LockedSlot(int listIndex, int entryIndex)
    {
        if (entryIndex < Ui_PerPageWorkSlotCount()) slot = Ui_PerPageWorkSlot(listIndex, entryIndex);
        if (slot && slot->pageEntry) copy = static_cast<BYTE*>(GlobalLock(slot->pageEntry));
    }
    ~LockedSlot()
    {
        if (copy) GlobalUnlock(slot->pageEntry);
    }
    // Copying is ruled out because each copy's destructor would unlock the same block again.
    LockedSlot(const LockedSlot&) = delete;
    LockedSlot& operator=(const LockedSlot&) = delete;

    // engineValue2 counts the numbers stored in ruleResults. Zero and duplicates are dropped, and
    // so is anything beyond the capacity, which is the rule count or at least 1: with 3 rules, a
    // fourth different number is not stored.
    void AddMessage(LONG number)
    {
        if (!slot || !slot->ruleResults || number == 0) return;
        const int capacity = Cst_RuleCount() > 0 ? Cst_RuleCount() : 1;
        for (LONG i = 0; i < slot->engineValue2; ++i)
            if (slot->ruleResults[i] == number) return;
        if (slot->engineValue2 < capacity) slot->ruleResults[slot->engineValue2++] = number;
    }
};

// Writes `value` into the corrected copy at the place the column's field has in `entry`; fields
// outside the entry (the registered paper's media) are never written.
void WriteCopyColumn(const FeatureControlRow& row, const ISPerPage* entry, BYTE* copy, LONG value)
{
    if (!copy || !row.value) return;
    const auto* base = reinterpret_cast<const BYTE*>(entry);
    const auto* field = static_cast<const BYTE*>(row.value);
    // The media columns are bound to the registered paper's record, which lies outside the entry.
    // Their distance from base means nothing inside the copy, and writing there would hit foreign
    // memory.
    if (field < base || field >= base + sizeof(ISPerPage)) return;
    // The field's distance from the start of the entry is reused as the offset in the copy. This
    // works because Cst_CheckPerPageEntry fills the copy with a byte image of ISPerPage.
    Cst_StoreValue(row, copy + (field - base), value);
}

// Code 8 stands for 4 bytes, code 5 for 2, and other codes count as 1. The staple column has code
// 5, so two bytes of it are compared.
size_t WidthBytes(LONG widthCode) { return widthCode == 8 ? 4 : widthCode == 5 ? 2 : 1; }

// Whether the working copy of the edited entry still holds the entry's value of that column.
bool WorkingStillHolds(const FeatureControlRow& row, const ISPerPage* entry)
{
    const auto* base = reinterpret_cast<const BYTE*>(entry);
    const auto* field = static_cast<const BYTE*>(row.value);
    // Unbound columns and those bound to a registered paper have no counterpart in the working
    // entry, so they count as no longer held and their correction does not set entryCorrected.
    if (!field || field < base || field >= base + sizeof(ISPerPage)) return false;
    const auto* working = reinterpret_cast<const BYTE*>(&Ui_PerPageEditState().working) + (field - base);
    return std::memcmp(working, field, WidthBytes(row.widthCode)) == 0;
}

void MarkList(int listIndex)
{
    if (BYTE* item = Cst_PerPageListItem(listIndex)) Cst_SetItemMark(item, 1);
}

// Marks an entry outside the edit dialog: its list, the entry and its slot.
void MarkCorrected(ISPerPage* entry, int listIndex, LockedSlot& slot)
{
    MarkList(listIndex);
    Cst_SetEntryMark(entry, kEntryConflictMark, 1);
    // Cst_CheckAllPerPageLists sets this flag back to 0 before it judges the entry again, so it
    // reflects the latest pass.
    if (slot.slot) slot.slot->engineValue1 = 1;
}

bool ConditionOnChangedControl(int r, WORD changedControl)
{
    const ConstraintRule& rule = Cst_Rules()[r];
    const FeatureControlRow* table = Cst_ControlTable();
    // The loop stops before the rule's last condition: with conditionCount 3 it looks at
    // conditions 0 and 1, and a rule with a single condition gives false.
    for (int c = 0; c + 1 < rule.conditionCount; ++c) {
        const int row = Cst_ConditionRow(r, c);
        if (row >= 0 && table[row].controlId == changedControl) return true;
    }
    return false;
}

// Without a document or model the result is 0, which lies outside the range 15 to 17 that
// Cst_StapleFeedMessage accepts, so the staple check then finds nothing.
int BindingPosition()
{
    const OEMDEV* oem = Cst_State().oem;
    return oem && Ui_Model() ? Mdl_GetBindingPosition(Ui_Model(), oem->nOrientation, oem) : 0;
}

bool PerPageSetOn()
{
    const OEMDEV* oem = Cst_State().oem;
    return oem && oem->CoverMFP.bUsePerPageSet;
}

// Corrects an entry for a device check: `column` names the row whose field takes the new value
// (nullptr: the registered paper, cleared to "none").
void CorrectEntry(ISPerPage* entry, bool inEdit, int* listHasConflict, int listIndex, int entryIndex, LockedSlot& slot,
                  const FeatureControlRow* column, LONG value, bool workingHolds)
{
    auto writeCopy = [&] {
        if (!slot.copy) return;
        if (column) {
            WriteCopyColumn(*column, entry, slot.copy, value);
        } else {
            auto* copy = reinterpret_cast<ISPerPage*>(slot.copy);
            // Clearing the paper means setting both its id and its media name to zero in the copy.
            // The entry itself keeps its paper, so the correction can still be refused.
            const SHORT none = 0;
            std::memcpy(reinterpret_cast<BYTE*>(copy) + offsetof(ISPerPage, nEntryPaperNameIndex), &none, sizeof none);
            std::memset(reinterpret_cast<BYTE*>(copy) + offsetof(ISPerPage, szUserMediaName), 0,
                        sizeof copy->szUserMediaName);
        }
    };
    // While the dialog is open, an entry other than the edited one just raises the list's conflict
    // flag. The edited entry is marked, but its copy is corrected only if the working entry still
    // has the setting at fault; otherwise the user has already changed it.
    if (inEdit) {
        if (listHasConflict) *listHasConflict = 1;
        if (IsEdited(inEdit, listIndex, entryIndex)) {
            Cst_SetEntryMark(entry, kEntryConflictMark, 1);
            if (workingHolds) {
                Ui_PerPageEditState().entryCorrected = 1;
                writeCopy();
            }
        }
        return;
    }
    // Outside the dialog the stored entry receives the conflict mark and nothing else; the new
    // value goes to the copy alone.
    MarkCorrected(entry, listIndex, slot);
    writeCopy();
}

}  // namespace

// The state belongs to the engine and is returned by reference, so changes made through it are
// seen by all the checks here.
PerPageEditState& Ui_PerPageEditState() { return Cst_Engine().perPageEdit; }

EntryPaperRecord* Prn_FindEntryPaper(BYTE* list, SHORT id)
{
    if (!list || id < 1) return nullptr;
    LONG count = 0;
    std::memcpy(&count, list, sizeof count);
    if (count < 0) count = 0;
    // Index 0 is not searched, so the highest usable index is one less than the number of records.
    // A damaged count is limited to that, and a negative one becomes 0, which leaves the loop
    // nothing to read.
    if (count > kEntryPaperRecords - 1) count = kEntryPaperRecords - 1;
    auto* records = reinterpret_cast<EntryPaperRecord*>(list + sizeof(LONG));
    for (LONG i = 1; i <= count; ++i) {
        SHORT recordId = 0;
        // The list is a plain byte block, so the id is copied out with memcpy, which needs no
        // alignment.
        std::memcpy(&recordId, reinterpret_cast<BYTE*>(&records[i]) + offsetof(EntryPaperRecord, id), sizeof recordId);
        if (recordId == id) return &records[i];
    }
    return nullptr;
}

SHORT Cst_EntryMark(const ISPerPage* entry, size_t offset)
{
    SHORT value = 0;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(entry) + offset, sizeof value);
    return value;
}

// The offset is used unchecked: pass kEntryConflictMark or kEntryRefusalMark, since another value
// would overwrite some other field.
void Cst_SetEntryMark(ISPerPage* entry, size_t offset, SHORT value)
{
    std::memcpy(reinterpret_cast<BYTE*>(entry) + offset, &value, sizeof value);
}

InterSheetList* Cst_PerPageList(bool inEditDialog, int index)
{
    if (index < 0 || index >= kInterSheetLists) return nullptr;
    if (inEditDialog) return Ui_PerPageEditState().lists[index];
    const BYTE* area = Cst_State().workArea;
    if (!area) return nullptr;
    InterSheetList* list = nullptr;
    // The work area holds a row of list pointers in raw bytes, so the pointer is copied out and
    // not read through a cast. It may itself be nullptr, which callers have to test.
    std::memcpy(&list, area + sheet_context::kWorkAreaSheetLists + index * sizeof list, sizeof list);
    return list;
}

BYTE* Cst_PerPageListItem(int index)
{
    // The list selector's items when its row has them, else the shared list of the ten lists.
    void* items = nullptr;
    const int row = Cst_ControlTable() ? Cst_FindRowByFeature(u"PerPageSetting_op") : 0xFFFF;
    if (row != 0xFFFF) items = Cst_ControlTable()[row].items;
    if (!items) items = Mdl_FindOutsideList("PerPageSetting");
    for (int i = 0; BYTE* item = Cst_ItemAt(items, i); ++i)
        if (Cst_ItemId(item) == index + 1) return item;
    return nullptr;
}

// Finds where a column's value lives for one entry, by the row's feature name. Most columns map to
// a field of the entry; the three media columns map to the record of its registered paper. When
// nothing fits, it returns nullptr, sets found to FALSE and leaves widthCode untouched.
void* Cst_PerPageColumnField(HWND, const FeatureControlRow& row, ISPerPage* entry, LONG* widthCode, BOOL* found)
{
    if (found) *found = FALSE;
    if (!entry) return nullptr;
    struct Column {
        const char* feature;
        size_t offset;
        LONG width;
    };
    static constexpr Column kColumns[] = {
        {"PerPageListPrintType", offsetof(ISPerPage, nPrintType), 8},
        {"PerPageListTabPaper", offsetof(ISPerPage, fgUseTabPaper), 8},
        {"PerPageListPaperSrc", offsetof(ISPerPage, nPaperSource), 8},
        {"PerPageListStaple", offsetof(ISPerPage, nStaple), 5},
        {"PerPageListStapleEnd", offsetof(ISPerPage, fgStapleEnd), 8},
        {"PerPageListHolePunch", offsetof(ISPerPage, nHolePunch), 5},
    };
    void* field = nullptr;
    LONG width = 0;
    for (const Column& column : kColumns)
        if (Cst_IsFeature(row, column.feature)) {
            field = reinterpret_cast<BYTE*>(entry) + column.offset;
            width = column.width;
        }
    const bool media = Cst_IsFeature(row, "PerPageListMediaType") || Cst_IsFeature(row, "PerPageListMediaWeight") ||
                       Cst_IsFeature(row, "PerPageListMediaPrePunched");
    if (media && Ui_Model() && Ui_Model()->EntryPaperName) {
        SHORT id = 0;
        std::memcpy(&id, reinterpret_cast<BYTE*>(entry) + offsetof(ISPerPage, nEntryPaperNameIndex), sizeof id);
        // An id of -1 is passed over here, and Prn_FindEntryPaper turns down the other ids below
        // 1. The media columns of an entry without a registered paper therefore stay without a
        // field.
        if (EntryPaperRecord* record = id != -1 ? Prn_FindEntryPaper(SheetEntryPapers(), id) : nullptr) {
            auto* bytes = reinterpret_cast<BYTE*>(record);
            if (Cst_IsFeature(row, "PerPageListMediaType")) {
                field = bytes + offsetof(EntryPaperRecord, mediaType);
                width = 5;
            } else if (Cst_IsFeature(row, "PerPageListMediaWeight")) {
                field = bytes + offsetof(EntryPaperRecord, weight);
                width = 5;
            } else {
                field = bytes + offsetof(EntryPaperRecord, prePunched);
                width = 4;
            }
        }
    }
    if (!field) return nullptr;
    if (widthCode) *widthCode = width;
    if (found) *found = TRUE;
    return field;
}

// Points the column rows of the shared control table at this entry, so that the rule conditions
// and Cst_LoadValue read its values. It must run before an entry is checked, and the binding stays
// until the next call replaces it.
void Cst_BindPerPageColumns(HWND dialog, WORD, FeatureControlRow* table, ISPerPage* entry)
{
    if (!table) return;
    for (int i = 0; table[i].feature[0]; ++i) {
        FeatureControlRow& row = table[i];
        if (row.kind != kKindPerPageColumn) continue;
        LONG width = 0;
        BOOL found = FALSE;
        void* field = Cst_PerPageColumnField(dialog, row, entry, &width, &found);
        // A column without a field for this entry is unbound, so that no rule on it matches the
        // entry with another entry's value.
        row.value = found ? field : nullptr;
        if (found) row.widthCode = width;
    }
}

BOOL Cst_PerPageStapleId(LONG code, LONG* stapleId)
{
    static constexpr LONG kCodes[] = {257, 258, 261, 262, 263, 264, 265, 266};
    // The id is the position in the table plus 1: code 257 gives 1, 261 gives 3 and 266 gives 8. A
    // code not listed, such as 259, gives FALSE and leaves stapleId alone.
    for (LONG i = 0; i < 8; ++i)
        if (kCodes[i] == code) {
            if (stapleId) *stapleId = i + 1;
            return TRUE;
        }
    return FALSE;
}

LONG Cst_StapleFeedMessage(const ModelRecord* model, LONG stapleId, LONG bindingPosition)
{
    if (!model || bindingPosition < 15 || bindingPosition > 17) return 0;
    for (const FinishingOptionItem* item = model->StapleTable; item && item->key[0]; ++item)
        if (item->id == stapleId) return item->positions[(bindingPosition - 15) * 4 + 1];
    return 0;
}

// Tells whether a change of this control makes a staple correction count as a result of the
// change. Cst_CheckPerPageDevice asks it outside the edit dialog, where TRUE makes the whole pass
// return TRUE.
BOOL Cst_IsStapleRecheckControl(HWND, WORD controlId)
{
    if (Ui_Model() && Ui_Model()->BindingEdge == 1) return FALSE;  // "4Bind"
    switch (controlId) {
    case 1000:
    case 1020:
    case 1023:
    case 1025:
    case 1040:
    case 1046:
    case 1296:
    case 1779: return TRUE;
    default: return FALSE;
    }
}

// Gives the message and replacement value of a check, with both outputs cleared first. Kind 3 is
// decided here; kind 10 merely supplies its fallback message, and Cst_CheckPerPageDevice still has
// to test the paper itself.
BOOL Cst_PerPageDeviceRule(HWND, int checkKind, const ISPerPage* entry, LONG* messageNo, LONG* value)
{
    if (messageNo) *messageNo = 0;
    if (value) *value = 0;
    if (!PerPageSetOn() || !entry) return FALSE;
    if (checkKind == 3) {
        LONG stapleId = 0;
        // The number found in the staple table serves just as a yes or no. Whatever it is, the
        // message reported is 148.
        if (!Cst_PerPageStapleId(entry->nStaple, &stapleId) ||
            !Cst_StapleFeedMessage(Ui_Model(), stapleId, BindingPosition()))
            return FALSE;
        if (messageNo) *messageNo = 148;
        if (value) *value = kStapleAsDocument;
        return TRUE;
    }
    if (checkKind == 10) {
        if (messageNo) *messageNo = 643;
        return TRUE;
    }
    return FALSE;
}

BOOL Cst_CheckPerPageDevice(HWND dialog, WORD changedControl, int checkKind, ISPerPage* entry, BOOL inEditDialog,
                            int* listHasConflict, int entryIndex, int listIndex)
{
    LONG message = 0, value = 0;
    // For kind 10, TRUE here means no more than that per-page settings are on, so it is not yet a
    // finding against the entry.
    if (!Cst_PerPageDeviceRule(dialog, checkKind, entry, &message, &value)) return FALSE;
    const OEMDEV* oem = Cst_State().oem;
    LockedSlot slot(listIndex, entryIndex);
    // Entries without a corrected copy get no device checks.
    if (!slot.copy) return FALSE;
    const bool inEdit = inEditDialog != 0;
    BOOL result = FALSE;
    if (checkKind == 3) {
        const int staple = Cst_RememberedRow(RememberedRow::PerPageListStaple);
        if (staple <= 0) return FALSE;
        const FeatureControlRow& column = Cst_ControlTable()[staple];
        SHORT current = entry->nStaple;
        if (column.value) current = static_cast<SHORT>(Cst_LoadValue(column.value, column.widthCode));
        // An entry that already has the replacement value needs no correction; going on would mark
        // it as a conflict on each pass.
        if (current == value) return FALSE;
        const bool holds = Ui_PerPageEditState().working.nStaple == entry->nStaple;
        CorrectEntry(entry, inEdit, listHasConflict, listIndex, entryIndex, slot, &column, value, holds);
        if (!inEdit && (changedControl == kPerPageSwitch || Cst_IsStapleRecheckControl(dialog, changedControl)))
            result = TRUE;
        slot.AddMessage(message);
        return result;
    }
    if (checkKind != 10 || !oem || !Ui_Model() || !Ui_Model()->EntryPaperName) return FALSE;
    const EntryPaperRecord* record = Prn_FindEntryPaper(SheetEntryPapers(), entry->nEntryPaperNameIndex);
    if (!record) return FALSE;
    const bool workingHasPaper = Ui_PerPageEditState().working.nEntryPaperNameIndex != 0;
    // Asks the device rules about the paper's weight in one tray. On refusal it clears the paper
    // in the copy and stores the device's message, or 643 if there is none. The result becomes
    // TRUE only outside the dialog and when the changed control is in reportFor.
    auto refuse = [&](LONG tray, BYTE perfectBinding, std::initializer_list<WORD> reportFor) {
        LONG device = 0;
        if (!Cst_DeviceRefusesEntryPaper(record->weight, tray, kPerPageValueControl, 3, &device, perfectBinding,
                                         oem->byWeightUnitDoc))
            return;
        CorrectEntry(entry, inEdit, listHasConflict, listIndex, entryIndex, slot, nullptr, 0, workingHasPaper);
        slot.AddMessage(device > 0 ? device : 643);
        if (inEdit || !PerPageSetOn()) return;
        for (WORD control : reportFor)
            if (control == changedControl) result = TRUE;
    };
    // With perfect binding, the tray tested is the entry's own, or the document's default source
    // if the entry follows the document.
    if (oem->bPerfectBinding == 1) refuse(EntryPaperTray(entry, oem), 1, {1006, kPerPageSwitch, 2304});
    const SHORT source = oem->nDefaultSource;
    // This second test covers entries that follow the document, unless its source is one of the
    // three excluded here. Both tests can refuse the same entry; AddMessage then keeps a repeated
    // number once.
    if (source != 7 && source != 260 && source != 263 && entry->nPaperSource == kDocumentTray)
        refuse(source, oem->bPerfectBinding, {1006, kPerPageSwitch});
    return result;
}

BOOL Cst_CheckPerPageEntry(HWND dialog, WORD changedControl, ISPerPage* entry, BOOL inEditDialog, int* listHasConflict,
                           int entryIndex, int listIndex, BOOL reportChange, int* stapleColumnSet)
{
    if (!entry) return FALSE;
    LockedSlot slot(listIndex, entryIndex);
    // The copy is refreshed before the rules are looked up, so the device checks find a current
    // one even when there is no per-page rule group. Doing this later would wipe out corrections
    // already written.
    if (slot.copy) std::memcpy(slot.copy, entry, sizeof(ISPerPage));
    FeatureControlRow* table = Cst_ControlTable();
    const ConstraintRule* rules = Cst_Rules();
    const RuleGroup* group = Cst_RuleGroup(kRulePerPage);
    if (!table || !rules || !group) return FALSE;
    CstEvalState& state = Cst_State();
    const bool inEdit = inEditDialog != 0;
    const bool edited = IsEdited(inEdit, listIndex, entryIndex);
    const OEMDEV* oem = state.oem;
    // nPerPageList counts from 1, so a value of 1 selects list 0. Without a document, -1 matches
    // no list.
    const int shownList = oem ? oem->CoverMFP.nPerPageList - 1 : -1;
    BOOL result = FALSE;
    for (int r = group->firstRule; r < group->firstRule + group->ruleCount && r < Cst_RuleCount(); ++r) {
        const ConstraintRule& rule = rules[r];
        // These flags are set up for one evaluation: perPageEntryMode is switched off straight
        // after it, and trayChanged is cleared so that the report test further down sees this
        // rule's value and not an earlier one's.
        state.perPageEntryMode = changedControl && reportChange;
        state.trayChanged = FALSE;
        int truth = 0;
        const int answer =
            Cst_EvalRuleConditions(dialog, changedControl, r, rule.conditionCount, FALSE, nullptr, &truth);
        state.perPageEntryMode = FALSE;
        if (answer != kEvalDone || !truth) continue;
        const int target = Cst_RuleTargetRow(FALSE, r);
        if (target < 0 || !rule.value.option[0]) continue;
        FeatureControlRow& row = table[target];
        if (!row.value) continue;
        const LONG index = Cst_OptionIndexOf(rule.value.option, row);
        if (index == kOptionUnknown || index == kOptionDefaultPaper) continue;
        const LONG value = Cst_OptionValueOf(row, index);
        // The comparison is with the entry, not with the copy. If two rules set the same column to
        // different values that both differ from the entry's, the later rule wins in the copy.
        if (value == kOptionUnknown || value == kValueNoItems || value == Cst_LoadValue(row.value, row.widthCode))
            continue;
        if (row.kind == kKindPerPageColumn) {
            // Tells Cst_CheckAllPerPageLists to leave out the staple device check for this entry,
            // which would otherwise overwrite the rule's staple value in the copy.
            if (target == Cst_RememberedRow(RememberedRow::PerPageListStaple) && stapleColumnSet) *stapleColumnSet = 1;
            if (inEdit) {
                if (listHasConflict) *listHasConflict = 1;
                if (edited) {
                    Cst_SetEntryMark(entry, kEntryConflictMark, 1);
                    if (WorkingStillHolds(row, entry)) {
                        Ui_PerPageEditState().entryCorrected = 1;
                        WriteCopyColumn(row, entry, slot.copy, value);
                    }
                }
            } else {
                MarkCorrected(entry, listIndex, slot);
                WriteCopyColumn(row, entry, slot.copy, value);
                // A correction is reported only if the rule depends on the control just changed
                // and its evaluation left trayChanged unset.
                if (reportChange && !state.trayChanged && ConditionOnChangedControl(r, changedControl)) result = TRUE;
            }
        } else {
            // Here the rule's target is a setting outside the entry, so there is no column to
            // write in the copy. The entry is marked as the cause, and the new value waits in the
            // row's pendingValue.
            if (inEdit) {
                if (listHasConflict) *listHasConflict = 1;
                if (edited) {
                    Cst_SetEntryMark(entry, kEntryConflictMark, 1);
                    Ui_PerPageEditState().entryCorrected = 1;
                }
            } else {
                MarkCorrected(entry, listIndex, slot);
                if ((changedControl == kPerPageSwitch || changedControl == kPerPageListChoice) &&
                    listIndex == shownList)
                    result = TRUE;
            }
            row.pendingValue = value;
        }
        // Messages are added once the rule has really called for a change; a rule skipped above
        // leaves none.
        for (int a = 0; a < rule.actionCount; ++a)
            if (rule.actions[a].code == kActionPerPageMessage && slot.copy) slot.AddMessage(rule.actions[a].value);
    }
    return result;
}

// Judges the entries of the ten lists one after another: reset the marks, bind the columns, apply
// the rules, then run the device checks. The order matters, because the rules read the bound
// columns and the device checks write into the copy that the rule step has refreshed.
BOOL Cst_CheckAllPerPageLists(HWND dialog, WORD changedControl, BOOL reportChange)
{
    FeatureControlRow* table = Cst_ControlTable();
    if (!table) return FALSE;
    const bool inEdit = InEditDialog(dialog);
    // The marks of the lists and of the columns' value lists are rebuilt by this pass.
    for (int l = 0; l < kInterSheetLists; ++l)
        if (BYTE* item = Cst_PerPageListItem(l)) Cst_SetItemMark(item, 0);
    for (int i = 0; table[i].feature[0]; ++i)
        if (table[i].kind == kKindPerPageColumn)
            for (int k = 0; BYTE* item = Cst_ItemAt(table[i].items, k); ++k) Cst_SetItemMark(item, 0);
    BOOL result = FALSE;
    int stapleColumnSet = 0;
    for (int l = 0; l < kInterSheetLists; ++l) {
        InterSheetList* list = Cst_PerPageList(inEdit, l);
        if (!list || !list->pages) continue;
        int listHasConflict = 0;
        const LONG pages = list->pageCount;  // a packed field: read by value
        const LONG count = pages < kMaxInterSheetPages ? pages : kMaxInterSheetPages;
        for (LONG e = 0; e < count; ++e) {
            ISPerPage* entry = &list->pages[e];
            // Entries beyond the allocated slots are still judged by the rules and marked, but
            // they have no copy and no stored messages.
            if (e < Ui_PerPageWorkSlotCount())
                if (PerPageWorkSlot* slot = Ui_PerPageWorkSlot(l, static_cast<int>(e))) {
                    slot->engineValue1 = 0;
                    slot->engineValue2 = 0;
                }
            Cst_BindPerPageColumns(dialog, changedControl, table, entry);
            Cst_SetEntryMark(entry, kEntryConflictMark, 0);
            Cst_SetEntryMark(entry, kEntryRefusalMark, 0);
            // The edited entry exists twice, in its list and as the working entry, so the marks
            // and flags of the working one are reset as well. Otherwise a refusal from an earlier
            // pass would remain.
            if (IsEdited(inEdit, l, static_cast<int>(e))) {
                Cst_SetEntryMark(&Ui_PerPageEditState().working, kEntryConflictMark, 0);
                Cst_SetEntryMark(&Ui_PerPageEditState().working, kEntryRefusalMark, 0);
                Ui_PerPageEditState().entryCorrected = 0;
                Ui_PerPageEditState().entryRefused = 0;
            }
            const int index = static_cast<int>(e);
            if (Cst_CheckPerPageEntry(dialog, changedControl, entry, inEdit, &listHasConflict, index, l, reportChange,
                                      &stapleColumnSet))
                result = TRUE;
            // A staple column that a rule corrected is not judged again by the device check.
            if (Ui_Model() && Ui_Model()->PPS_Staple && !stapleColumnSet &&
                Cst_CheckPerPageDevice(dialog, changedControl, 3, entry, inEdit, &listHasConflict, index, l))
                result = TRUE;
            // The flag holds for one entry. Left set, it would suppress the staple check for the
            // entries that follow.
            stapleColumnSet = 0;
            if (Ui_Model() && Ui_Model()->EntryPaperName &&
                Cst_CheckPerPageDevice(dialog, changedControl, 10, entry, inEdit, &listHasConflict, index, l))
                result = TRUE;
        }
        // In the dialog the list is marked after its entries are done, from the collected flag;
        // outside it MarkCorrected has already marked the list.
        if (inEdit && listHasConflict) MarkList(l);
    }
    return result;
}

BOOL Cst_CheckPerPageLists(HWND dialog, WORD changedControl, BOOL onlyForPerPageRows)
{
    // A control that has no row, or whose row has no perPageRule, cannot affect the lists and is
    // skipped. A changedControl of 0 bypasses this filter. The same parameter is then passed on as
    // reportChange.
    if (onlyForPerPageRows && changedControl) {
        const int row = Cst_FindChangedRow(dialog, changedControl);
        if (row == 0xFFFF || !Cst_ControlTable()[row].perPageRule) return FALSE;
    }
    return Cst_CheckAllPerPageLists(dialog, changedControl, onlyForPerPageRows);
}

BOOL Cst_AskPerPageEntryChange()
{
    constexpr int kChars = 1024;
    WCHAR text[kChars] = {};
    WCHAR line[kMessageChars] = {};
    // Without the heading text no question is shown: the answer is FALSE, but neither the refusal
    // marks nor entryRefused are set.
    if (!Ui_GetMessageText(MessageTable::Change, 147, line, kMessageChars) && !line[0]) return FALSE;
    auto append = [&](const WCHAR* part) {
        // Text that does not fit is cut off, with the last place kept for the terminating zero.
        size_t length = wstr::Length(text);
        for (size_t i = 0; part[i] && length < kChars - 1; ++i) text[length++] = part[i];
        text[length] = 0;
    };
    append(line);
    const size_t headLength = wstr::Length(line);
    // A heading may end in the two characters backslash and n, which Cst_ConvertNewlineEscapes
    // handles below; adding a line break to it as well would leave an empty line.
    if (!(headLength >= 2 && line[headLength - 2] == u'\\' && line[headLength - 1] == u'n')) append(u"\n");
    const int listIndex = Ui_PerPageEditState().listShown;
    // An editedEntry of 0 becomes -1 here, so no slot is used and the question shows its heading
    // alone.
    const int entryIndex = Ui_PerPageEditState().editedEntry - 1;
    PerPageWorkSlot* slot =
        entryIndex >= 0 && entryIndex < Ui_PerPageWorkSlotCount() ? Ui_PerPageWorkSlot(listIndex, entryIndex) : nullptr;
    for (LONG i = 0; slot && slot->ruleResults && i < slot->engineValue2 && wstr::Length(text) < kChars - 1; ++i) {
        Ui_GetMessageText(MessageTable::Change, slot->ruleResults[i], line, kMessageChars);
        append(line);
        append(u"\n");
    }
    Cst_ConvertNewlineEscapes(text);
    WCHAR caption[kMessageChars] = {};
    Ui_GetMessageText(MessageTable::Change, 0, caption, kMessageChars);
    // Yes returns TRUE and changes no mark; applying the corrected copy is left to the caller. Any
    // other answer records the refusal in the stored entry, the working entry and the edit state.
    if (MessageBoxW(GetActiveWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES) return TRUE;
    InterSheetList* list = Cst_PerPageList(true, listIndex);
    if (list && list->pages && entryIndex >= 0 && entryIndex < list->pageCount)
        Cst_SetEntryMark(&list->pages[entryIndex], kEntryRefusalMark, 1);
    Cst_SetEntryMark(&Ui_PerPageEditState().working, kEntryRefusalMark, 1);
    Ui_PerPageEditState().entryRefused = 1;
    return FALSE;
}

void Cst_ShowPerPageAdjustedInfo()
{
    WCHAR text[kMessageBoxChars] = {};
    WCHAR caption[kMessageBoxChars] = {};
    Ui_GetMessageStr(400, text, kMessageBoxChars);
    Ui_GetMessageStr(8, caption, kMessageBoxChars);
    // With no text there is nothing to tell the user, so an empty box is avoided.
    if (!text[0]) return;
    MessageBoxW(GetActiveWindow(), text, caption, MB_OK | MB_ICONINFORMATION);
}
