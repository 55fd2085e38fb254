// The model's plain option tables: value lists with device values, finishing, weights and weight
// units, resolutions, tab paper, collate and the lists read from text items. Each reader stores
// its table in the model record; a missing entry leaves the pointer nullptr.
#include <cstring>

#include "model/media_lists.h"
#include "model/model_table_reader.h"

using model_tables::CopyDeviceValue;
using model_tables::FillHead;
using model_tables::ReadTable;

namespace {

// The eleven weight units in unit-number order: data-file key and the suffix of the weight slots.
constexpr const char* kWeightUnitKeys[kWeightUnitCount] = {
    "WeightUnit_g_m2",         "WeightUnit_kg_46x1000",   "WeightUnit_kg_Ax1000",   "WeightUnit_kg_Bx1000",
    "WeightUnit_kg_kikux1000", "WeightUnit_Lb_Bondx500",  "WeightUnit_Lb_Bookx500", "WeightUnit_Lb_Brstlx500",
    "WeightUnit_Lb_Cvrxl500",  "WeightUnit_Lb_Indexx500", "WeightUnit_Lb_Tagx500",
};
// Both arrays must use the same index for a unit. Each suffix is the key without its leading
// "WeightUnit", so "WeightUnit_kg_Bx1000" and "_kg_Bx1000" both sit at 3. The index is also the id
// that ReadWeightUnits stores, so moving a unit changes ids as well as slots.
constexpr const char* kWeightUnitSuffixes[kWeightUnitCount] = {
    "_g_m2",        "_kg_46x1000",   "_kg_Ax1000",   "_kg_Bx1000",    "_kg_kikux1000", "_Lb_Bondx500",
    "_Lb_Bookx500", "_Lb_Brstlx500", "_Lb_Cvrxl500", "_Lb_Indexx500", "_Lb_Tagx500",
};

// Serves entries whose records are XpdOptionItem and whose item type has both a name and a device
// value. The id is taken straight from the record. The icon applies to the whole table, which is
// how Combination and Folding get 0 instead of kOptionIcon.
template <typename Item>
Item* ReadValueTable(XpdFile* file, LPCSTR name, SHORT icon = kOptionIcon)
{
    return ReadTable<Item, XpdOptionItem>(file, name, [&](Item& item, const XpdOptionItem& record, DWORD) {
        FillHead(item, file, record.key, record.text, item.name, record.id, icon);
        CopyDeviceValue(item.deviceValue, record.extra);
    });
}

// Same record type as ReadValueTable, but the record's device text is dropped because these lists
// only need key, name and id.
OptionListItem* ReadOptionList(XpdFile* file, LPCSTR name)
{
    return ReadTable<OptionListItem, XpdOptionItem>(
        file, name, [&](OptionListItem& item, const XpdOptionItem& record, DWORD) {
            FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
        });
}

// A list of text items whose ids come from `idOf(key, position)`.
template <typename IdOf>
OptionListItem* ReadTextList(XpdFile* file, LPCSTR name, IdOf idOf)
{
    return ReadTable<OptionListItem, XpdTextItem>(
        file, name, [&](OptionListItem& item, const XpdTextItem& record, DWORD index) {
            // The id is a placeholder 0 here. FillHead must run before idOf, which may look at
            // item.key; the other way round it would see the empty key of a zeroed item.
            FillHead(item, file, record.key, record.text, item.name, 0, kOptionIcon);
            item.id = idOf(item.key, index);
        });
}

// The id is the unit number found from the key, not the id in the record, so the order of the
// file's items does not matter: "WeightUnit_kg_Ax1000" gets 2 wherever it stands.
OptionListItem* ReadWeightUnits(XpdFile* file, LPCSTR name)
{
    return ReadTable<OptionListItem, XpdOptionItem>(file, name,
                                                    [&](OptionListItem& item, const XpdOptionItem& record, DWORD) {
                                                        // Read directly rather than through FillHead, which
                                                        // would also store the name and the record's id
                                                        // before the key is known to be a unit.
                                                        Xpd_ReadString(file, record.key, item.key, sizeof(item.key));
                                                        item.icon = kOptionIcon;
                                                        LONG unit = Mdl_WeightUnitNumber(item.key);
                                                        if (unit < 0) return;  // an unknown unit keeps id 0 and no name
                                                        item.id = unit;
                                                        Xpd_ReadWString(file, record.text, item.name, kOptionNameChars);
                                                    });
}

// Besides its own key and name, a weight gets one derived key per weight unit. Slot numbers are
// unit numbers: a weight with key K has K_g_m2 in slot 0 and K_Lb_Tagx500 in slot 10.
MediaWeightItem* ReadMediaWeights(XpdFile* file)
{
    return ReadTable<MediaWeightItem, XpdOptionItem>(
        file, "MediaWeight", [&](MediaWeightItem& item, const XpdOptionItem& record, DWORD) {
            // The slot keys below are built from this key, so it has to be read before the loop;
            // FillHead comes only afterwards.
            Xpd_ReadString(file, record.key, item.key, sizeof(item.key));
            for (int unit = 0; unit < kWeightUnitCount; ++unit) {
                // Twice the key size leaves room for the suffix: at most 31 characters of key, 13
                // of the longest suffix and the terminator make 45 bytes. A longer suffix must
                // still fit, as strcpy and strcat do not check.
                char slotKey[kOptionKeyChars * 2] = {};
                std::strcat(std::strcpy(slotKey, item.key), kWeightUnitSuffixes[unit]);
                Mdl_CopyText(item.units[unit].key, sizeof(item.units[unit].key), slotKey);
            }
            FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
            CopyDeviceValue(item.deviceValue, record.extra);
        });
}

ResolutionItem* ReadResolutions(XpdFile* file)
{
    return ReadTable<ResolutionItem, XpdResolutionItem>(
        file, "Resolution", [&](ResolutionItem& item, const XpdResolutionItem& record, DWORD index) {
            // The id is the position in the entry, so the first resolution is 0 and the next 1.
            // Reordering the entry's items therefore changes their ids.
            FillHead(item, file, record.key, record.text, item.name, static_cast<LONG>(index), kOptionIcon);
            item.horizontalDpi = static_cast<SHORT>(record.horizontal);
            item.verticalDpi = static_cast<SHORT>(record.vertical);
            item.combinedValue = static_cast<SHORT>(record.combined);
            // The renderer draws in one or 24 bits per pixel only.
            item.bitsPerPixel =
                record.bitsPerPixel == 1 || record.bitsPerPixel == 24 ? static_cast<SHORT>(record.bitsPerPixel) : 24;
        });
}

TabPaperSizeItem* ReadTabPapers(XpdFile* file)
{
    return ReadTable<TabPaperSizeItem, XpdTabPaperItem>(
        file, "TabPaperPaperSize", [&](TabPaperSizeItem& item, const XpdTabPaperItem& record, DWORD) {
            FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
            // The size copied is that of the item's field, so the layout in the record must be at
            // least as large and arranged the same way.
            std::memcpy(item.layout, record.layout, sizeof(item.layout));
        });
}

// Collate items have no display name. The record's 128-byte text is used as two separate 64-byte
// halves, one for each text field, instead of as a single device value.
CollateItem* ReadCollate(XpdFile* file)
{
    return ReadTable<CollateItem, XpdTrayItem>(
        file, "Collate", [&](CollateItem& item, const XpdTrayItem& record, DWORD) {
            Xpd_ReadString(file, record.key, item.key, sizeof(item.key));
            item.id = record.id;
            item.icon = kOptionIcon;
            item.value = record.value;
            // strnlen stops at 64 because a half that is completely filled has no terminator;
            // without the limit the first text would run on into the second.
            Mdl_CopyText(item.text1, sizeof(item.text1), std::string_view(record.extra, strnlen(record.extra, 64)));
            Mdl_CopyText(item.text2, sizeof(item.text2),
                         std::string_view(record.extra + 64, strnlen(record.extra + 64, 64)));
        });
}

// Does the same as ReadValueTable, but this entry's records are XpdTrayItem, so it needs its own
// reader. The record's value field is not used here.
OptionValueItem* ReadMediaTypes(XpdFile* file)
{
    return ReadTable<OptionValueItem, XpdTrayItem>(
        file, "MediaType", [&](OptionValueItem& item, const XpdTrayItem& record, DWORD) {
            FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
            CopyDeviceValue(item.deviceValue, record.extra);
        });
}

LONG NmeDensityId(const char* key)
{
    if (Xpd_NameEquals(key, "NME_Density_Dark")) return 3;
    if (Xpd_NameEquals(key, "NME_Density_Light")) return 1;
    return 2;  // "NME_Density_Normal" and any other key
}

// Keeps overwriting the result while it walks the key, so the last decimal digit wins and digits
// are not combined: a key ending in "12" gives 2. A key without digits gives 0.
LONG LastDigit(const char* key)
{
    LONG digit = 0;
    for (const char* p = key; *p; ++p)
        if (*p >= '0' && *p <= '9') digit = *p - '0';
    return digit;
}

// Takes the id from the compiled-in binding positions, for example 15 for "LeftBinding". Builds
// without the UI, and keys not in that table, give 0.
LONG BindingPositionId(const char* key)
{
    if (!Mdl_IsUiBuild()) return 0;
    const OptionListItem* row = Mdl_FindItemByKey(Mdl_BindingPositionTable(), key);
    return row ? row->id : 0;
}

}  // namespace

// The match is exact, including case, so the spellings in kWeightUnitKeys must stay as the data
// file has them. A null or unknown key gives -1, which callers must test before using the result
// as an index.
LONG Mdl_WeightUnitNumber(const char* key)
{
    for (int unit = 0; unit < kWeightUnitCount; ++unit)
        if (key && std::strcmp(key, kWeightUnitKeys[unit]) == 0) return unit;
    return -1;
}

// The reverse of Mdl_WeightUnitNumber: a number outside the table gives nullptr, so passing -1
// from a failed lookup is allowed.
const char* Mdl_WeightUnitKey(int unit)
{
    return unit >= 0 && unit < kWeightUnitCount ? kWeightUnitKeys[unit] : nullptr;
}

// Ids depend on the key alone: 3 for dark, 1 for light and 2 for everything else, whatever the
// order of the items.
void Mdl_ReadNmeDensity(XpdFile* file, ModelRecord* model)
{
    model->NME_DensityTable =
        ReadTextList(file, "NME_Density", [](const char* key, DWORD) { return NmeDensityId(key); });
}

void Mdl_ReadOptionTables(XpdFile* file, ModelRecord* model)
{
    model->MediaTypeTable = ReadMediaTypes(file);
    // Must come before Mdl_ReadMediaTypeListTray, which copies its rows from InTrayTable and does
    // nothing while that pointer is nullptr.
    Mdl_ReadInTray(file, model);
    // Takes no model because its result goes into the tray table shared by the whole library,
    // where Mdl_ReadPurposeLists later looks up ids.
    Mdl_ReadAllInTray(file);
    Mdl_ReadMediaTypeListTray(file, model);
    model->OutputTrayTable = ReadValueTable<OptionValueItemWide>(file, "OutputTray");
    model->WeightUnitDevTable = ReadWeightUnits(file, "MediaType_WeightUnitDev");
    model->WeightUnitDocTable = ReadWeightUnits(file, "MediaType_WeightUnitDoc");
    model->MediaWeightTable = ReadMediaWeights(file);
    model->MediaColorTable = ReadValueTable<OptionValueItem>(file, "MediaColor");
    model->ResolutionTable = ReadResolutions(file);
    Mdl_ReadCountry(file, model);
    model->CombinationTable = ReadValueTable<OptionValueItem>(file, "Combination", 0);
    model->FoldingTable = ReadValueTable<OptionValueItemWide>(file, "Folding", 0);
    model->HolePunchTable = ReadValueTable<FinishingOptionItem>(file, "HolePunch");
    model->OutputOrderTable = ReadValueTable<OptionValueItem>(file, "OutputOrder");
    model->PerPageListPrintTypeTable = ReadValueTable<OptionValueItem>(file, "PerPageListPrintType");
    model->MediaPrePunchedTable = ReadValueTable<OptionValueItem>(file, "MediaPrePunched");
    model->StapleTable = ReadValueTable<FinishingOptionItem>(file, "Staple");
    model->PerPageListStapleTable = ReadValueTable<OptionValueItem>(file, "PerPageListStaple");
    model->OutputMethodTable = ReadValueTable<OptionValueItemWide>(file, "OutputMethod");
    model->OvlForm_LocationTable = ReadValueTable<OptionValueItemWide>(file, "OvlForm_Location");
    model->Prof_LocationTable = ReadValueTable<OptionValueItemWide>(file, "Prof_Location");
}

void Mdl_ReadListTables(XpdFile* file, ModelRecord* model)
{
    // Step 8.
    model->TabPaperPaperSizeTable = ReadTabPapers(file);
    model->CollateTable = ReadCollate(file);
    model->OHP_InterleaveTable = ReadValueTable<OptionValueItemWide>(file, "OHP_Interleave");
    model->PaperArrangementTable = ReadValueTable<OptionValueItemWide>(file, "PaperArrangement");
    // The id is the last digit of the key, so the numbering comes from the key text and not from
    // the position in the entry.
    model->Smoothing_opTable =
        ReadTextList(file, "Smoothing_op", [](const char* key, DWORD) { return LastDigit(key); });
    model->Thinning_opTable = ReadTextList(file, "Thinning_op", [](const char* key, DWORD) { return LastDigit(key); });
    // Steps 9 to 11 (ranges and the binding list) run in between; see Xpd_ReadModelRecord.
}

void Mdl_ReadBindingEdgeMfp(XpdFile* file, ModelRecord* model)
{
    model->BindingEdge_MFPTable =
        ReadTextList(file, "BindingEdge_MFP", [](const char* key, DWORD) { return BindingPositionId(key); });
}

void Mdl_ReadSelectionTables(XpdFile* file, ModelRecord* model)
{
    model->DoubleSidesTable = ReadOptionList(file, "DoubleSides");
    model->SelectColorTable = ReadOptionList(file, "SelectColor");
    // TwoColorSelectable is set only when the SelectColor entry gave a table; otherwise it keeps
    // its earlier value.
    if (model->SelectColorTable)
        model->TwoColorSelectable = Mdl_FindItemByKey(model->SelectColorTable, "2Color") ? 1 : 0;
    // Here the key is ignored and the position becomes the id: 0, 1, 2 and so on in file order.
    model->ThinningAreaTable =
        ReadTextList(file, "ThinningArea", [](const char*, DWORD index) { return static_cast<LONG>(index); });
}
