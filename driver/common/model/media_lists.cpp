// The default paper lookup, the media list columns and the weight-unit texts.
#include "model/media_lists.h"

#include <cstdlib>
#include <cstring>

#include "model/model_build.h"
#include "win/user32.h"

namespace {

// Pairs the two names one weight unit has in the data. Unit-list values are matched through
// unitKey, items of the "MediaType_WeightUnit" entry through textKey.
struct UnitKeys {
    const char* unitKey;
    const char* textKey;
};
// A row's position is the unit number that Mdl_GetMediaWeightText uses as an index into a weight's
// units, so a new unit must keep the existing order and raise kWeightUnitCount. The rows are
// copied one for one into g_weightUnits by Mdl_ResetWeightUnitTexts.
constexpr UnitKeys kUnitKeys[kWeightUnitCount] = {
    {"WeightUnit_g_m2", "WeightUnitTxt_g_m2"},
    {"WeightUnit_kg_46x1000", "WeightUnitTxt_kg_46x1000"},
    {"WeightUnit_kg_Ax1000", "WeightUnitTxt_kg_Ax1000"},
    {"WeightUnit_kg_Bx1000", "WeightUnitTxt_kg_Bx1000"},
    {"WeightUnit_kg_kikux1000", "WeightUnitTxt_kg_kikux1000"},
    {"WeightUnit_Lb_Bondx500", "WeightUnitTxt_Lb_Bondx500"},
    {"WeightUnit_Lb_Bookx500", "WeightUnitTxt_Lb_Bookx500"},
    {"WeightUnit_Lb_Brstlx500", "WeightUnitTxt_Lb_Brstlx500"},
    {"WeightUnit_Lb_Cvrxl500", "WeightUnitTxt_Lb_Cvrxl500"},
    {"WeightUnit_Lb_Indexx500", "WeightUnitTxt_Lb_Indexx500"},
    {"WeightUnit_Lb_Tagx500", "WeightUnitTxt_Lb_Tagx500"},
};

// The one extra row stays all zero and ends the loops, which run until a key is empty. The table
// is shared by the whole library and changes with each model load.
WeightUnitRow g_weightUnits[kWeightUnitCount + 1];

// A fresh list value from a model item: key, id, icon and display name.
template <typename Item>
void CopyValue(OptionListItem& value, const Item& item)
{
    value.size = sizeof(OptionListItem);
    // strnlen stops at the size of the field, so a key that fills it without a terminator is not
    // read past its end.
    Mdl_CopyText(value.key, sizeof(value.key), std::string_view(item.key, strnlen(item.key, sizeof(item.key))));
    value.id = item.id;
    value.icon = kOptionIcon;
    size_t length = 0;
    constexpr size_t kNameUnits = sizeof(item.name) / sizeof(WCHAR);
    while (length < kNameUnits && item.name[length]) ++length;
    // Leaves room for the terminator. That terminator is never written here: it is the zero that
    // calloc put in the record, so `value` must come from a freshly zeroed list.
    if (length > kOptionNameChars - 1) length = kOptionNameChars - 1;
    std::memcpy(value.name, item.name, length * sizeof(WCHAR));
}

// Appends the unknown value of a column when its entry has the text.
void AddUnknown(XpdFile* file, OptionListItem* list, int& count, LPCSTR entry, LPCSTR key, LONG id)
{
    // The caller must have room at list[count]. The text is read straight into the record, and
    // count moves on only after success, so a value without text takes no place in the list.
    OptionListItem& value = list[count];
    if (!Xpd_ReadUnknownItemText(file, entry, key, value.name)) return;
    value.size = sizeof(OptionListItem);
    Mdl_CopyText(value.key, sizeof(value.key), key);
    value.id = id;
    value.icon = kOptionIcon;
    ++count;
}

// The values of a model table followed by the unknown value.
template <typename Item>
void FillColumn(XpdFile* file, OptionListItem* list, const Item* table, LPCSTR entry, LPCSTR unknownKey, LONG unknownId)
{
    int count = 0;
    // The table ends at its first empty key, and a null table gives no values. `count` is then the
    // index of the first free record, where the unknown value goes.
    for (; table && table[count].key[0]; ++count) CopyValue(list[count], table[count]);
    AddUnknown(file, list, count, entry, unknownKey, unknownId);
}

template <typename Item>
OptionListItem* AllocateColumn(const Item* table)
{
    // Two records more than the table has items: one for the unknown value and one that stays zero
    // as the end mark. A table of 5 items gets 7 records, with the unknown value at index 5 and
    // the end at index 6, or at index 5 when the unknown text is missing.
    return static_cast<OptionListItem*>(std::calloc(Mdl_CountItems(table) + 2, sizeof(OptionListItem)));
}

}  // namespace

int Xpd_ReadPaperSizeItem(XpdFile* file, const ModelRecord*, LPCSTR paperKey, LONG* paperId, XpdPaperSizeItem* out)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "PaperSize", &entry)) return 0;
    char wanted[128] = {};
    if (paperKey) Mdl_CopyText(wanted, sizeof(wanted), paperKey);
    XpdPaperSizeItem item{};
    bool found = false;
    // An absent or empty key skips the search altogether, so an item with an empty key can't match
    // it. The search ends at the first match, which leaves that record in `item`.
    for (DWORD i = 0; wanted[0] && i < entry.items.count && !found; ++i) {
        DWORD at = 0;
        // Each attempt starts from a zeroed record, so nothing of the item tried before is left in
        // it.
        item = XpdPaperSizeItem{};
        if (!Xpd_ItemOffset(file, &entry, i, &at) || !Xpd_ReadPaperSizeItem(file, at, &item)) continue;
        char key[128] = {};
        Xpd_ReadString(file, item.key, key, sizeof(key));
        found = Xpd_NameEquals(key, wanted);
    }
    if (!found) {
        // After a failed search `item` may still hold the last item that was compared; it is
        // cleared before the default item is read.
        item = XpdPaperSizeItem{};
        Xpd_ReadPaperSizeItem(file, entry.items.defaultItem, &item);
    }
    if (paperId) *paperId = item.id;
    if (out) *out = item;
    return 1;
}

BOOL Xpd_ReadUnknownItemText(XpdFile* file, LPCSTR entryName, LPCSTR key, WCHAR* out)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, entryName, &entry)) return FALSE;
    XpdTextWalk walk{};
    XpdTextItem item{};
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) {
        char itemKey[kXpdStringCapacity] = {};
        Xpd_ReadString(file, item.key, itemKey, sizeof(itemKey));
        // The first item with the key decides the result. When its text can't be read, a later
        // item with the same key is not tried.
        if (Xpd_NameEquals(itemKey, key)) return Xpd_ReadWString(file, item.text, out, kOptionNameChars);
    }
    return FALSE;
}

MediaListColumns* Mdl_CreateMediaListColumns(XpdFile* file, const ModelRecord* model)
{
    if (!file || !model) return nullptr;
    // The zeroed record makes every list pointer null, so Mdl_FreeMediaListColumns can take it at
    // any stage of the allocations below.
    auto* columns = static_cast<MediaListColumns*>(std::calloc(1, sizeof(MediaListColumns)));
    if (!columns) return nullptr;
    columns->sizes = AllocateColumn(model->PaperSizeTable);
    // Room for portrait, landscape, the unknown value and the end mark.
    columns->orientations = static_cast<OptionListItem*>(std::calloc(4, sizeof(OptionListItem)));
    columns->mediaTypes = AllocateColumn(model->MediaTypeTable);
    columns->weights = AllocateColumn(model->MediaWeightTable);
    columns->colors = AllocateColumn(model->MediaColorTable);
    columns->prePunched = AllocateColumn(model->MediaPrePunchedTable);
    // The columns are handed out complete or not at all, so callers need not test the single
    // lists. free ignores the null pointers of those that failed.
    if (!columns->sizes || !columns->orientations || !columns->mediaTypes || !columns->weights || !columns->colors ||
        !columns->prePunched) {
        Mdl_FreeMediaListColumns(columns);
        return nullptr;
    }
    FillColumn(file, columns->sizes, model->PaperSizeTable, "MediaTypeList_Size", "MediaTypeList_Size_Unknown", -1);
    // The three calls share this index, so the list has no gaps. When only the portrait text is
    // missing, landscape lands at index 0 and the unknown value at index 1. Callers must therefore
    // go by the id, not by the position.
    int orientations = 0;
    AddUnknown(file, columns->orientations, orientations, "MediaTypeList_Orient", "MediaTypeList_Portrait", 1);
    AddUnknown(file, columns->orientations, orientations, "MediaTypeList_Orient", "MediaTypeList_Landscape", 2);
    AddUnknown(file, columns->orientations, orientations, "MediaTypeList_Orient", "MediaTypeList_Orient_Unknown", -1);
    FillColumn(file, columns->mediaTypes, model->MediaTypeTable, "MediaTypeList_Type", "MediaTypeList_Type_Unknown",
               -1);
    FillColumn(file, columns->weights, model->MediaWeightTable, "MediaTypeList_Weight", "MediaTypeList_Weight_Unknown",
               -1);
    FillColumn(file, columns->colors, model->MediaColorTable, "MediaTypeList_Color", "MediaTypeList_Color_Unknown", -1);
    // The unknown value of this column has the id 255, unlike the -1 of the other columns.
    FillColumn(file, columns->prePunched, model->MediaPrePunchedTable, "MediaTypeList_Hole",
               "MediaTypeList_Hole_Unknown", 255);
    return columns;
}

void Mdl_FreeMediaListColumns(MediaListColumns* columns)
{
    if (!columns) return;
    for (OptionListItem* list : {columns->sizes, columns->orientations, columns->mediaTypes, columns->weights,
                                 columns->colors, columns->prePunched})
        std::free(list);
    std::free(columns);
}

WeightUnitRow* Mdl_WeightUnitTable()
{
    if (!g_weightUnits[0].unitKey[0]) Mdl_ResetWeightUnitTexts();  // filled on first use, not at load
    return g_weightUnits;
}

void Mdl_ResetWeightUnitTexts()
{
    // Clears the keys along with the texts and so restores the empty end row; the loop then writes
    // the keys back. The texts stay empty until Xpd_ReadWeightUnitTexts runs again.
    std::memset(g_weightUnits, 0, sizeof(g_weightUnits));
    for (int unit = 0; unit < kWeightUnitCount; ++unit) {
        Mdl_CopyText(g_weightUnits[unit].unitKey, sizeof(g_weightUnits[unit].unitKey), kUnitKeys[unit].unitKey);
        Mdl_CopyText(g_weightUnits[unit].textKey, sizeof(g_weightUnits[unit].textKey), kUnitKeys[unit].textKey);
    }
}

int Xpd_ReadWeightUnitTexts(XpdFile* file, LPCSTR)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "MediaType_WeightUnit", &entry)) return 0;
    // Going through the accessor makes sure the keys are in place, since a table without keys
    // would match nothing.
    WeightUnitRow* rows = Mdl_WeightUnitTable();
    XpdTextWalk walk{};
    XpdTextItem item{};
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) {
        char key[kXpdStringCapacity] = {};
        Xpd_ReadString(file, item.key, key, sizeof(key));
        // The search goes on after a match, and a later item with the same key writes over the
        // text of an earlier one.
        for (int row = 0; rows[row].textKey[0]; ++row)
            if (std::strcmp(rows[row].textKey, key) == 0)
                Xpd_ReadWString(file, item.text, rows[row].text, kOptionNameChars);
    }
    return 1;
}

int Xpd_ReadMediaWeightUnitTexts(XpdFile* file, LPCSTR, MediaWeightItem* weights)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "MediaWeight_by_Unit", &entry)) return 0;
    XpdTextWalk walk{};
    XpdTextItem item{};
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &item)) {
        char key[kXpdStringCapacity] = {};
        Xpd_ReadString(file, item.key, key, sizeof(key));
        // One text can serve several weights, so every weight is searched for each item. Within a
        // weight, only the first slot with the key takes the text.
        for (int w = 0; weights && weights[w].key[0]; ++w) {
            for (MediaWeightSlot& slot : weights[w].units) {
                if (std::strcmp(slot.key, key) != 0) continue;
                Xpd_ReadWString(file, item.text, slot.name, kOptionNameChars);
                break;
            }
        }
    }
    // A weight named in fewer units shows its general name in the others.
    for (int w = 0; weights && weights[w].key[0]; ++w)
        for (MediaWeightSlot& slot : weights[w].units)
            if (!slot.name[0]) std::memcpy(slot.name, weights[w].name, sizeof(weights[w].name));
    return 1;
}

const WCHAR* Mdl_GetMediaWeightText(const MediaWeightItem* weight, int unit)
{
    if (!weight) return nullptr;
    // The unit names count only while a model is loaded and its switch is exactly 1. Without a
    // model the general name is used.
    bool inUnits = g_modelRecord && g_modelRecord->MediaType_WeightUnit == 1;
    // The range check guards the index into `units`: 0 to 10 pass, while -1 and 11 give the
    // general name.
    if (!inUnits || unit < 0 || unit >= kWeightUnitCount) return weight->name;
    return weight->units[unit].name;
}

const WCHAR* Mdl_FindWeightUnitText(const OptionListItem* units, int unit)
{
    if (!g_modelRecord || g_modelRecord->MediaType_WeightUnit != 1 || !units) return nullptr;
    const WCHAR* text = nullptr;
    for (int i = 0; units[i].key[0]; ++i) {
        // Goes from the id to the key and from the key to the built-in row, so the order of the
        // caller's list need not match that of the rows. Only the first value with the id is
        // looked at.
        if (units[i].id != unit) continue;
        const WeightUnitRow* rows = Mdl_WeightUnitTable();
        for (int row = 0; rows[row].unitKey[0]; ++row)
            if (std::strcmp(rows[row].unitKey, units[i].key) == 0) text = rows[row].text;
        break;
    }
    return text;
}

void Mdl_ShowWeightUnitText(HWND dialog, BYTE unit, const void*, const OptionListItem* units)
{
    constexpr int kWeightUnitExplanation = 3187;
    if (const WCHAR* text = Mdl_FindWeightUnitText(units, unit)) SetDlgItemTextW(dialog, kWeightUnitExplanation, text);
}
