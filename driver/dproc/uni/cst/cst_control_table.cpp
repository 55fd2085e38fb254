// The feature control table: its build at load, the binding-edge feature that follows the
// settings, and the lookups of rows by control and feature.
#include "cst/cst_control_table.h"

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cst/cst_engine.h"
#include "model/model_items.h"
#include "model/option_lists.h"
#include "model/sheet_helpers.h"
#include "proc/proc_state.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// Rows by feature (upper-case ASCII), made at the first lookup after the table or a row's
// feature changed.
const std::vector<int> kNoRows;

// A feature's key: its upper-case ASCII form, written into `key`.
template <typename Char>
std::string_view UpperKey(const Char* text, char (&key)[kFeatureChars])
{
    // The view has no terminator and points into the caller's `key`, so it is valid only as long
    // as that buffer is and until the buffer is filled again.
    int length = 0;
    for (; length < kFeatureChars && text[length]; ++length) {
        // A negative char becomes a very large unsigned number and a wide character outside ASCII
        // is 0x80 or more; both end up as '?' below. "InTray" becomes "INTRAY".
        const unsigned c = static_cast<unsigned>(text[length]);
        key[length] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c < 0x80 ? c : '?');
    }
    return std::string_view(key, static_cast<size_t>(length));
}

// The binding-edge row is found by this control id, since its feature name changes with the
// settings.
constexpr LONG kBindingEdgeControl = 1046;

// The printer's own binding edges (key and stored value), built into the program.
OptionListItem MakeItem(const char* key, LONG id)
{
    OptionListItem item{};
    item.size = sizeof(OptionListItem);
    // The item starts zeroed and at most size - 1 characters are copied, so the key stays
    // terminated.
    std::strncpy(item.key, key, sizeof item.key - 1);
    item.id = id;
    return item;
}
// The named portrait edges store 0, 1, 6 and 7 and the landscape ones 2 to 5, so a stored value
// belongs to an edge of one orientation only.
OptionListItem g_printerPortraitEdges[] = {MakeItem("LongEdgeLeft", 0), MakeItem("LongEdgeRight", 1),
                                           MakeItem("ShortEdgeTop", 6), MakeItem("ShortEdgeBottom", 7),
                                           MakeItem("", 0)};
OptionListItem g_printerLandscapeEdges[] = {MakeItem("LongEdgeTop", 2), MakeItem("LongEdgeBottom", 3),
                                            MakeItem("ShortEdgeLeft", 4), MakeItem("ShortEdgeRight", 5),
                                            MakeItem("", 0)};

constexpr const char* kPortraitEdge = "BindingEdge_PRN_Portrait";
constexpr const char* kLandscapeEdge = "BindingEdge_PRN_Landscape";
constexpr const char* kMfpEdge = "BindingEdge_MFP";

bool Is(const char* a, const char* b) { return Mdl_KeyEquals(a, b); }

// The whole field is cleared first and its last character left alone, so the result is terminated
// and holds no remains of a longer earlier name. Longer texts are cut.
void ToWide(WCHAR* out, const char* ascii)
{
    std::memset(out, 0, kFeatureChars * sizeof(WCHAR));
    for (int i = 0; i < kFeatureChars - 1 && ascii[i]; ++i) out[i] = static_cast<unsigned char>(ascii[i]);
}

void CopyList(LONG* out, const LONG* in)
{
    for (int i = 0; i < kControlListLength; ++i) out[i] = in[i];
}

bool HasDialog(const FeatureControlDef& def, LONG id)
{
    for (LONG d : def.dialogIds) {
        if (d == 0) break;
        if (d == id) return true;
    }
    return false;
}

// Readers such as Cst_TestCustomPaperSize take 0 as "not known", so a remembered feature must not
// stand on the first row of the table.
void Remember(RememberedRow which, int row) { Cst_Engine().remembered[static_cast<int>(which)] = row; }

// The option list of a definition's row; the first rule that names its feature decides.
void* ItemsOf(const FeatureControlDef& def, const ModelRecord* model, int row)
{
    const char* f = def.feature;
    // This flag takes precedence over the names below: such a row gets its list from the device
    // library, or none when the library lacks the function. It returns early, so ItemsOf does not
    // remember the row either.
    if (def.itemsFromDeviceLib) {
        using ItemTable = void* (*)(const WCHAR* feature);
        auto itemTable = reinterpret_cast<ItemTable>(Cst_DeviceFunction("DDProc_FeatureNameItemTable"));
        WCHAR wide[kFeatureChars];
        ToWide(wide, f);
        return itemTable ? itemTable(wide) : nullptr;
    }
    if (Is(f, "PaperSize")) {
        Remember(RememberedRow::PaperSize, row);
        // Found out while the PaperSize row is built, although the key is searched in the output
        // paper list. Cst_OutPaperHasPaperSizeTwice reports it later.
        Cst_Engine().paperSizeTwice =
            model && Mdl_FindItemByKey(model->OutPaperSizeTable, "PaperSizeTwice") ? TRUE : FALSE;
        return model ? model->PaperSizeTable : nullptr;
    }
    if (Is(f, "OutPaperSize")) {
        Remember(RememberedRow::OutPaperSize, row);
        return model ? model->OutPaperSizeTable : nullptr;
    }
    // Without a model only the general lists are left. The two paper features were handled before
    // this and get no list in that case.
    if (!model) return Mdl_FindFeatureList(f);
    struct Named {
        const char* feature;
        void* list;
    };
    // Several features point to the same model list, such as the MediaType rows of the trays. The
    // rows hold the pointer and not a copy, so a mark written with Cst_SetItemMark through one row
    // shows in the others.
    const Named tables[] = {
        {"InTray", model->InTrayTable},
        {"FCoverTray", model->FCoverTrayTable},
        {"BCoverTray", model->BCoverTrayTable},
        {"SeparatePageTray", model->SeparatePageTrayTable},
        {"OHPIntTray", model->OHPIntTrayTable},
        {"PIFrontCover_op", model->PIFrontCoverTable},
        {"PIBackCover_op", model->PIBackCoverTable},
        {"MediaType", model->MediaTypeTable},
        {"MediaType_Tray1", model->MediaTypeTable},
        {"MediaType_Tray2", model->MediaTypeTable},
        {"MediaType_Tray3", model->MediaTypeTable},
        {"MediaType_Tray4", model->MediaTypeTable},
        {"MediaType_LCT", model->MediaTypeTable},
        {"MediaType_Manual", model->MediaTypeTable},
        {"PerPageListMediaType", model->MediaTypeTable},
        {"MediaType_WeightUnitDev", model->WeightUnitDevTable},
        {"MediaType_WeightUnitDoc", model->WeightUnitDocTable},
        {"MediaWeight", model->MediaWeightTable},
        {"PerPageListMediaWeight", model->MediaWeightTable},
        {"MediaPrePunched", model->MediaPrePunchedTable},
        {"PerPageListMediaPrePunched", model->MediaPrePunchedTable},
        {"MediaColor", model->MediaColorTable},
        {"Resolution", model->ResolutionTable},
        {"Combination_op", model->CombinationTable},
        {"Staple_op", model->StapleTable},
        {"HolePunch_op", model->HolePunchTable},
        {"Folding_op", model->FoldingTable},
        {"OutputTray", model->OutputTrayTable},
        {"OutputOrder", model->OutputOrderTable},
        {"Collate", model->CollateTable},
        {"OHP_Interleave_op", model->OHP_InterleaveTable},
        {"PaperArrangement", model->PaperArrangementTable},
        {"OutputMethod", model->OutputMethodTable},
        {"PerPageListPrintType", model->PerPageListPrintTypeTable},
        {"PerPageListPaperSrc", model->PerPageListPaperSrcTable},
        {"PerPageListStaple", model->PerPageListStapleTable},
        {"PerPagePunch", model->HolePunchTable},
        {"PerPageStaple", model->StapleTable},
        {"MediaTypeList_Tray", model->MediaTypeList_TrayTable},
        {"NME_Density", model->NME_DensityTable},
        {"Smoothing_op", model->Smoothing_opTable},
        {"Thinning_op", model->Thinning_opTable},
    };
    for (const Named& named : tables) {
        if (!Is(f, named.feature)) continue;
        if (Is(f, "Resolution")) Remember(RememberedRow::Resolution, row);
        if (Is(f, "Staple_op")) Remember(RememberedRow::StapleOp, row);
        if (Is(f, "HolePunch_op")) Remember(RememberedRow::HolePunchOp, row);
        // Returned even when the model's pointer is null: a feature named in this table does not
        // fall back to the general lists.
        return named.list;
    }
    return Mdl_FindFeatureList(f);
}

// Kept apart from ItemsOf because that function returns at the first match; this one runs for the
// row whichever way its list was found.
void RememberByFeature(const char* f, int row)
{
    const struct {
        const char* feature;
        RememberedRow which;
    } kept[] = {
        {"UserPaper_Width", RememberedRow::UserPaperWidth},
        {"UserPaper_Length", RememberedRow::UserPaperLength},
        {"OutUserPaper_Width", RememberedRow::OutUserPaperWidth},
        {"OutUserPaper_Length", RememberedRow::OutUserPaperLength},
        {"PerPageListStaple", RememberedRow::PerPageListStaple},
        {"PerPageListHolePunch", RememberedRow::PerPageListHolePunch},
        {"ColAdj_Smoothing", RememberedRow::ColAdjSmoothing},
        {"HeaderFooter", RememberedRow::HeaderFooter},
    };
    for (const auto& k : kept)
        if (Is(f, k.feature)) Remember(k.which, row);
}

// The numbering rows (NME_*) exist only where the model numbers pages through them.
bool LeftOut(const FeatureControlDef& def, const ModelRecord* model)
{
    static const char* const kNumbering[] = {"NME_Type", "NME_PagetoPrint", "NME_StartNumber", "NME_Density",
                                             "NME_Color"};
    // Without a model the numbering rows are left out as well. Features outside this list are
    // kept.
    for (const char* name : kNumbering)
        if (Is(def.feature, name)) return !model || !model->HeaderFooterNumberIsNumber;
    return false;
}

void FillFromDefinition(FeatureControlRow& row, const FeatureControlDef& def, const ModelRecord* model)
{
    row.controlId = def.controlId;
    CopyList(row.relatedControls, def.relatedControls);
    CopyList(row.dialogIds, def.dialogIds);
    row.kind = def.kind;
    row.stopIconId = Cst_StopIconIfSupported(&def, model);
    row.itemsFromDeviceLib = def.itemsFromDeviceLib;
    // The block is zeroed and 0 may be a real value, so "nothing pending" has to be written as -1.
    // The feature name and the items are filled in by the caller.
    row.pendingValue = -1;
}

}  // namespace

// Gives 0 for a feature that the model says it lacks. Without a model nothing can be ruled out,
// and the definition's icon is kept.
LONG Cst_StopIconIfSupported(const FeatureControlDef* def, const ModelRecord* model)
{
    if (!def) return 0;
    if (model) {
        const char* f = def->feature;
        if (Is(f, "PaperOption1") && !model->PaperOption1) return 0;
        if (Is(f, "PaperOption2") && !model->PaperOption2) return 0;
        if ((Is(f, "OHP_Interleave") || Is(f, "OHP_Interleave_op") || Is(f, "OHPIntTray")) && !model->OHP_Interleave)
            return 0;
        if (Is(f, "ColorSeparation") && !model->ColorSeparation) return 0;
    }
    return def->stopIconId;
}

// Counts first and then fills, as the table is one block. "OptionSetting" stands for one row per
// device option: with 3 options and 100 other definitions there is room for 103 rows and the end
// row. The build also stores remembered rows in the engine, so Cst_ResetCachedRows belongs before
// it; run afterwards, it would wipe them. The caller installs the result with Cst_SetControlTable.
FeatureControlRow* Cst_BuildFeatureControlTable(FeatureControlDef* definitions, const DeviceOptionEntry* options,
                                                const ModelRecord* model)
{
    if (!definitions) return nullptr;
    int optionCount = 0;
    while (options && options[optionCount].key[0]) ++optionCount;
    size_t count = 0;
    for (const FeatureControlDef* def = definitions; def->feature[0]; ++def)
        count += Is(def->feature, "OptionSetting") ? optionCount : 1;
    // The extra row stays zero, and its empty feature name is what ends the table scans.
    // Definitions left out below only leave more such rows. With GMEM_FIXED the handle is itself
    // the pointer, which allows the cast here and the GlobalFree in Cst_SetControlTable.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (count + 1) * sizeof(FeatureControlRow));
    auto* table = static_cast<FeatureControlRow*>(static_cast<void*>(block));
    if (!table) return nullptr;
    int row = 0;
    for (const FeatureControlDef* def = definitions; def->feature[0]; ++def) {
        if (Is(def->feature, "OptionSetting")) {
            for (int i = 0; i < optionCount; ++i, ++row) {
                FeatureControlRow& r = table[row];
                FillFromDefinition(r, *def, model);
                ToWide(r.feature, options[i].key);
                r.deviceOptionRow = 1;
                r.items = options[i].values;
            }
            continue;
        }
        // Skipped before `row` advances, so the table has no gap. An empty row in the middle would
        // end the scans early.
        if (LeftOut(*def, model)) continue;
        FeatureControlRow& r = table[row];
        FillFromDefinition(r, *def, model);
        ToWide(r.feature, def->feature);
        ToWide(r.item, def->item);
        r.perPageRule = HasDialog(*def, 137) || HasDialog(*def, 2297) ? 1 : 0;
        // `row` must be the final index here, because ItemsOf and RememberByFeature store it for
        // later lookups.
        r.items = ItemsOf(*def, model, row);
        RememberByFeature(def->feature, row);
        ++row;
    }
    return table;
}

FeatureControlRow* Cst_ControlTable() { return Cst_Engine().table; }

// The engine takes ownership: the former table is freed, so pointers to its rows end here. Setting
// the same table again does not free it, and null just releases the old one. The binding-edge row
// and the feature index refer to positions in the old table and are dropped with it.
void Cst_SetControlTable(FeatureControlRow* table)
{
    CstEngine& engine = Cst_Engine();
    if (engine.table && engine.table != table) GlobalFree(static_cast<HGLOBAL>(static_cast<void*>(engine.table)));
    engine.table = table;
    engine.bindingEdgeRow = -1;
    engine.indexValid = false;
}

// Gives the rows of a feature in table order, ignoring case. The index is built at the first call
// after it was invalidated. The returned reference points into that index and is good only until
// the next rebuild, so it should not be kept across a change of the table or of the binding edge.
const std::vector<int>& Cst_RowsOfFeature(const char* feature)
{
    CstEngine& engine = Cst_Engine();
    if (!engine.table) return kNoRows;
    if (!engine.indexValid) {
        engine.rowsByFeature.clear();
        char key[kFeatureChars];
        for (int i = 0; engine.table[i].feature[0]; ++i)
            engine.rowsByFeature[std::string(UpperKey(engine.table[i].feature, key))].push_back(i);
        engine.indexValid = true;
    }
    char key[kFeatureChars];
    const auto found = engine.rowsByFeature.find(UpperKey(feature, key));
    return found == engine.rowsByFeature.end() ? kNoRows : found->second;
}

// The two kinds of cache use different values for "none": 0 for the remembered rows and -1 for the
// binding-edge row.
void Cst_ResetCachedRows()
{
    CstEngine& engine = Cst_Engine();
    for (int& row : engine.remembered) row = 0;
    engine.bindingEdgeRow = -1;
    engine.paperSizeTwice = FALSE;
}

int Cst_RememberedRow(RememberedRow which) { return Cst_Engine().remembered[static_cast<int>(which)]; }
BOOL Cst_OutPaperHasPaperSizeTwice() { return Cst_Engine().paperSizeTwice; }

int Cst_BindingEdgeRow()
{
    CstEngine& engine = Cst_Engine();
    if (!engine.table) return -1;
    // Only a found row is cached; after a miss the value stays -1 and the next call searches
    // again.
    if (engine.bindingEdgeRow < 0) engine.bindingEdgeRow = Cst_FindRowByControl(kBindingEdgeControl);
    return engine.bindingEdgeRow;
}

// Renames the binding-edge feature in the definitions and in the live table, so that a table built
// later from those definitions starts with the same name. Other names are refused with FALSE and
// change nothing. Without a table only the definition changes, and the answer is still TRUE.
BOOL Cst_SetBindingEdgeFeature(const char* name)
{
    if (!name || !(Is(name, kPortraitEdge) || Is(name, kLandscapeEdge) || Is(name, kMfpEdge))) return FALSE;
    // The constant replaces the caller's text, so the spelling in the table is uniform and the
    // pointer comparisons below are valid.
    const char* canonical = Is(name, kPortraitEdge)    ? kPortraitEdge
                            : Is(name, kLandscapeEdge) ? kLandscapeEdge
                                                       : kMfpEdge;
    for (FeatureControlDef* def = Cst_ControlDefinitions(); def->feature[0]; ++def) {
        if (def->controlId != kBindingEdgeControl) continue;
        std::memset(def->feature, 0, sizeof def->feature);
        std::strncpy(def->feature, canonical, sizeof def->feature - 1);
        break;
    }
    const int row = Cst_BindingEdgeRow();
    if (row >= 0) {
        FeatureControlRow& r = Cst_Engine().table[row];
        // Compared before the name is overwritten: the index by feature becomes stale only when
        // the name really changes, and selecting the same edge again costs no rebuild.
        if (!Cst_SameFeatureI(r.feature, canonical)) Cst_Engine().indexValid = false;
        ToWide(r.feature, canonical);
        // The item list has to change along with the name, or option names would be looked up
        // among the edges of the other orientation.
        if (canonical == kPortraitEdge) r.items = g_printerPortraitEdges;
        else if (canonical == kLandscapeEdge) r.items = g_printerLandscapeEdges;
        else r.items = Ui_Model() ? Ui_Model()->BindingEdge_MFPTable : nullptr;
    }
    return TRUE;
}

// Models with their own binding edge get the list for the sheet's orientation, the others the MFP
// one. It has to be called again when the orientation changes. Without a record nothing is
// changed.
BOOL Cst_SelectBindingEdgeFeature(const ModelRecord* model, const OEMDEV* record)
{
    if (!record) return FALSE;
    if (model && model->BindingEdge)
        return Cst_SetBindingEdgeFeature(Mdl_IsSheetLandscape(record) == 1 ? kLandscapeEdge : kPortraitEdge);
    return Cst_SetBindingEdgeFeature(kMfpEdge);
}

// Returns the first row with that control, whatever dialog it is in. "None" is -1 here but 0xFFFF
// in Cst_FindRowByFeature, so the two results need different tests.
int Cst_FindRowByControl(WORD controlId)
{
    const FeatureControlRow* table = Cst_Engine().table;
    for (int i = 0; table && table[i].feature[0]; ++i)
        if (table[i].controlId == controlId) return i;
    return -1;
}

// Matches case exactly, unlike Cst_RowsOfFeature, and scans the table directly without the index.
int Cst_FindRowByFeature(const WCHAR* feature)
{
    const FeatureControlRow* table = Cst_Engine().table;
    for (int i = 0; table && feature && table[i].feature[0]; ++i)
        if (Cst_SameFeature(table[i].feature, feature)) return i;
    return 0xFFFF;
}

int Cst_ItemCount(const void* items)
{
    int count = 0;
    for (BYTE* item = Cst_ItemAt(const_cast<void*>(items), 0); item;
         item = Cst_NextItem(const_cast<void*>(items), item))
        ++count;
    return count;
}

// The first LONG of a list is the size of one record and serves as the step between records. A
// size smaller than the common head cannot be a list and gives null. For index 2 the keys of
// records 0, 1 and 2 are tested in turn, so the walk does not step beyond the record with the
// empty key that ends the list.
BYTE* Cst_ItemAt(void* items, int index)
{
    if (!items || index < 0) return nullptr;
    LONG size = 0;
    std::memcpy(&size, items, sizeof size);
    if (size < static_cast<LONG>(sizeof(OptionRecordHead))) return nullptr;
    BYTE* record = static_cast<BYTE*>(items);
    for (int i = 0; i < index; ++i, record += size)
        if (!Cst_ItemKey(record)[0]) return nullptr;
    return Cst_ItemKey(record)[0] ? record : nullptr;
}

// The step is read from the start of the list and not from the item. `item` must be a real record
// of this list: stepping on from the end record would read beyond it.
BYTE* Cst_NextItem(void* items, BYTE* item)
{
    if (!items || !item) return nullptr;
    LONG size = 0;
    std::memcpy(&size, items, sizeof size);
    BYTE* next = item + size;
    return Cst_ItemKey(next)[0] ? next : nullptr;
}

const char* Cst_ItemKey(const BYTE* item)
{
    return reinterpret_cast<const char*>(item + offsetof(OptionRecordHead, key));
}

LONG Cst_ItemId(const BYTE* item)
{
    LONG id;
    std::memcpy(&id, item + offsetof(OptionRecordHead, id), sizeof id);
    return id;
}

// Item data is either a plain id or a pointer to an option record. Windows maps nothing in the
// lowest 64 KB, so a number below 0x10000 cannot be a pointer: 9 gives id 9, a larger value is
// followed to the record. 0 and -1 are refused and leave *id untouched.
bool Cst_ItemDataId(LRESULT data, LONG* id)
{
    if (data == 0 || data == -1) return false;
    if (static_cast<ULONG_PTR>(data) < 0x10000) {
        *id = static_cast<LONG>(data);
        return true;
    }
    *id = Cst_ItemId(reinterpret_cast<const BYTE*>(data));
    return true;
}

// The mark is written into the list record itself, so it lasts until it is overwritten and is seen
// wherever that list is used.
void Cst_SetItemMark(BYTE* item, LONG mark)
{
    std::memcpy(item + offsetof(OptionRecordHead, flagged), &mark, sizeof mark);
}

LONG Cst_ItemMark(const BYTE* item)
{
    LONG mark;
    std::memcpy(&mark, item + offsetof(OptionRecordHead, flagged), sizeof mark);
    return mark;
}

bool Cst_SameFeature(const WCHAR* a, const WCHAR* b)
{
    for (int i = 0; i < kFeatureChars; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Folds only a to z, independent of the locale. The narrow character goes through unsigned char,
// so that values above 0x7F are not sign-extended. As in Cst_SameFeature, kFeatureChars equal
// characters without a terminator count as a match.
bool Cst_SameFeatureI(const WCHAR* a, const char* ascii)
{
    for (int i = 0; i < kFeatureChars; ++i) {
        WCHAR x = a[i];
        WCHAR y = static_cast<unsigned char>(ascii[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<WCHAR>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<WCHAR>(y - 32);
        if (x != y) return false;
        if (x == 0) return true;
    }
    return true;
}

bool Cst_IsFeature(const FeatureControlRow& row, const char* ascii) { return Cst_SameFeatureI(row.feature, ascii); }
