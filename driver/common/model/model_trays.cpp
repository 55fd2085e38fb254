// Input trays: the "InTray" table, the compiled-in tray table completed from "ALL_InTray", the
// tray lists per purpose (covers, separator pages, interleaves, inserter, per-page source), the
// tray names of the media list ("MediaTypeList_Tray"), and the engines of "MachineInfo".
#include <cstring>

#include "model/model_table_reader.h"

using model_tables::CopyDeviceValue;
using model_tables::FillHead;
using model_tables::ReadTable;

namespace {

// The compiled-in rows: key, id, PJL name, and the purpose keys in TrayPurpose order.
struct TrayRowSpec {
    // The key is matched against the "ALL_InTray" items of the data file, and a non-empty first
    // key also marks the table as filled.
    const char* key;
    SHORT id;
    // An empty string means the tray does not serve that purpose: "PITray1" has keys only at 4, 5
    // and 6. A row written with {} holds null pointers instead, which Mdl_ResetAllInTrayTable has
    // to skip.
    const char* purposes[7];
};
constexpr TrayRowSpec kTrayRows[kAllInTrayRows] = {
    {"InTrayAuto", 7, {}},
    {"SAMEASBODY", 32767, {"FCover_Auto", "BCover_Auto", "SPage_Auto", "", "", "", "PPSTraySameAsBody"}},
    {"InTray1", 257, {"FCover_Tray1", "BCover_Tray1", "SPage_Tray1", "OHPInt_Tray1", "", "", "PPSTray1"}},
    {"InTray2", 258, {"FCover_Tray2", "BCover_Tray2", "SPage_Tray2", "OHPInt_Tray2", "", "", "PPSTray2"}},
    {"InTray3", 259, {"FCover_Tray3", "BCover_Tray3", "SPage_Tray3", "OHPInt_Tray3", "", "", "PPSTray3"}},
    {"InTray4", 260, {"FCover_Tray4", "BCover_Tray4", "SPage_Tray4", "OHPInt_Tray4", "", "", "PPSTray4"}},
    {"InTray5", 261, {"FCover_Tray5", "BCover_Tray5", "SPage_Tray5", "OHPInt_Tray5", "", "", "PPSTray5"}},
    {"InTray6", 262, {"FCover_Tray6", "BCover_Tray6", "SPage_Tray6", "OHPInt_Tray6", "", "", "PPSTray6"}},
    {"InTray7", 263, {"FCover_Tray7", "BCover_Tray7", "SPage_Tray7", "OHPInt_Tray7", "", "", "PPSTray7"}},
    {"InTray8", 264, {"FCover_Tray8", "BCover_Tray8", "SPage_Tray8", "OHPInt_Tray8", "", "", "PPSTray8"}},
    {"PITray1", 1001, {"", "", "", "", "PIFTray1", "PIBTray1", "PPSPITray1"}},
    {"PITray2", 1002, {"", "", "", "", "PIFTray2", "PIBTray2", "PPSPITray2"}},
    {"PITray3", 1003, {"", "", "", "", "PIFTray3", "PIBTray3", "PPSPITray3"}},
    {"PITray4", 1004, {"", "", "", "", "PIFTray4", "PIBTray4", "PPSPITray4"}},
    {"PITray5", 1005, {"", "", "", "", "PIFTray5", "PIBTray5", "PPSPITray5"}},
    {"InTrayManual", 4, {"FCover_Manual", "BCover_Manual", "SPage_Manual", "OHPInt_Manual", "", "", "PPSMANUAL"}},
    {"InTrayLCT", 1000, {"FCover_LCT", "BCover_LCT", "", "OHPInt_LCT", "", "", "PPSLCT"}},
};

// One row more than the compiled-in ones. It stays zeroed, and its empty key ends the loops that
// walk the table.
AllInTrayRow g_allInTrayTable[kAllInTrayRows + 1];

// This array, kPurposeEntries and kPurposeTables run in parallel: position 2 is the separator page
// purpose, the entry "SeparatePageTray" and the field SeparatePageTrayTable. A change of order in
// one must be made in all three.
constexpr TrayPurpose kPurposeOrder[] = {
    TrayPurpose::FrontCover,    TrayPurpose::BackCover,    TrayPurpose::SeparatorPage, TrayPurpose::Interleave,
    TrayPurpose::InserterFront, TrayPurpose::InserterBack, TrayPurpose::PerPageSource,
};
constexpr const char* kPurposeEntries[] = {
    "FCoverTray", "BCoverTray", "SeparatePageTray", "OHPIntTray", "PIFrontCover", "PIBackCover", "PerPageListPaperSrc",
};

// Where each list goes in the (packed) model record.
constexpr size_t kPurposeTables[] = {
    offsetof(ModelRecord, FCoverTrayTable),          offsetof(ModelRecord, BCoverTrayTable),
    offsetof(ModelRecord, SeparatePageTrayTable),    offsetof(ModelRecord, OHPIntTrayTable),
    offsetof(ModelRecord, PIFrontCoverTable),        offsetof(ModelRecord, PIBackCoverTable),
    offsetof(ModelRecord, PerPageListPaperSrcTable),
};

// The id of the first row listing `key` for the purpose; 0 when no row does.
LONG PurposeTrayId(TrayPurpose purpose, const char* key)
{
    // Called for its effect only: it fills the table if nothing has done so yet. Otherwise the
    // loop would meet an empty first key and return 0.
    Mdl_AllInTrayTable();
    for (int row = 0; g_allInTrayTable[row].key[0]; ++row) {
        const char* listed = g_allInTrayTable[row].purposeKeys[static_cast<int>(purpose)];
        // Rows that do not serve the purpose have an empty key and are passed over, so an empty
        // key from the file cannot match them. With the compiled-in ids, "SPage_Tray2" for the
        // separator page gives 258.
        if (listed[0] && Xpd_NameEquals(listed, key)) return g_allInTrayTable[row].id;
    }
    return 0;
}

// The empty last item ends the list. BindingPositionId gives these ids to the items of
// "BindingEdge_MFP".
const OptionListItem kBindingPositions[] = {
    {sizeof(OptionListItem), "AutoBinding", 14, 0, kOptionIcon, 0, {}},
    {sizeof(OptionListItem), "LeftBinding", 15, 0, kOptionIcon, 0, {}},
    {sizeof(OptionListItem), "RightBinding", 16, 0, kOptionIcon, 0, {}},
    {sizeof(OptionListItem), "TopBinding", 17, 0, kOptionIcon, 0, {}},
    {},
};

}  // namespace

AllInTrayRow* Mdl_AllInTrayTable()
{
    if (!g_allInTrayTable[0].key[0]) Mdl_ResetAllInTrayTable();  // filled on first use, not at load
    return g_allInTrayTable;
}

void Mdl_ResetAllInTrayTable()
{
    // Clearing everything also drops ids and device values taken from a data file, and empties the
    // purpose keys that the loop below does not write.
    std::memset(g_allInTrayTable, 0, sizeof(g_allInTrayTable));
    for (int row = 0; row < kAllInTrayRows; ++row) {
        AllInTrayRow& target = g_allInTrayTable[row];
        Mdl_CopyText(target.key, sizeof(target.key), kTrayRows[row].key);
        target.id = kTrayRows[row].id;
        for (int purpose = 0; purpose < 7; ++purpose)
            if (kTrayRows[row].purposes[purpose])
                Mdl_CopyText(target.purposeKeys[purpose], kOptionKeyChars, kTrayRows[row].purposes[purpose]);
    }
}

const OptionListItem* Mdl_BindingPositionTable() { return kBindingPositions; }

void Mdl_ReadInTray(XpdFile* file, ModelRecord* model)
{
    model->InTrayTable =
        ReadTable<InTrayItem, XpdTrayItem>(file, "InTray", [&](InTrayItem& item, const XpdTrayItem& record, DWORD) {
            // An absent tray keeps an empty key, which ends the list for every walker.
            if (record.value != 0) FillHead(item, file, record.key, record.text, item.name, record.id, kOptionIcon);
            // Also done for an absent tray, which then has a size and device value but no key,
            // name or id.
            CopyDeviceValue(item.deviceValue, record.extra);
        });
}

// Overrides the id and device value of compiled-in rows; it adds no rows and leaves the purpose
// keys alone. Rows the entry does not mention keep what they hold. If "InTray3" comes with id 300,
// its row changes from 259 to 300, and "FCover_Tray3" then resolves to 300 in
// Mdl_ReadPurposeLists, so this must run first.
void Mdl_ReadAllInTray(XpdFile* file)
{
    // The rows must exist before the matching below, which stops at the first empty key and would
    // otherwise find nothing to update.
    Mdl_AllInTrayTable();
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "ALL_InTray", &entry)) return;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        XpdTrayItem record = model_tables::ReadItemRecord<XpdTrayItem>(file, entry, i);
        char key[kOptionKeyChars] = {};
        Xpd_ReadString(file, record.key, key, sizeof(key));
        for (int row = 0; key[0] && g_allInTrayTable[row].key[0]; ++row) {
            if (!Xpd_NameEquals(g_allInTrayTable[row].key, key)) continue;
            // Ids are kept as SHORT, so a record id above 32767 wraps: 40000 becomes -25536.
            // PurposeTrayId passes that negative value on.
            g_allInTrayTable[row].id = static_cast<SHORT>(record.id);
            CopyDeviceValue(g_allInTrayTable[row].deviceValue, record.extra);
            break;
        }
    }
}

void Mdl_ReadPurposeLists(XpdFile* file, ModelRecord* model)
{
    for (int list = 0; list < 7; ++list) {
        TrayPurpose purpose = kPurposeOrder[list];
        OptionListItem* table = ReadTable<OptionListItem, XpdTextItem>(
            file, kPurposeEntries[list], [&](OptionListItem& item, const XpdTextItem& record, DWORD) {
                FillHead(item, file, record.key, record.text, item.name, 0, kOptionIcon);
                // Needs the key that FillHead has just read. A key that no row lists for this
                // purpose leaves the item in the list with id 0.
                item.id = PurposeTrayId(purpose, item.key);
                item.flagged = item.id < 0 ? -1 : 0;  // the id is stored as a 64-bit value over id and flagged
            });
        // The record is packed, so the field may not be aligned for a pointer; copying the bytes
        // avoids a direct store. For a missing entry nullptr is copied.
        std::memcpy(reinterpret_cast<BYTE*>(model) + kPurposeTables[list], &table, sizeof(table));
    }
}

// Starts from a copy of the input trays and then gives names to those that the text items mention.
// Trays without a matching text item keep their key and an empty name.
void Mdl_ReadMediaTypeListTray(XpdFile* file, ModelRecord* model)
{
    XpdEntry entry{};
    if (!model->InTrayTable || !Xpd_OpenEntry(file, "MediaTypeList_Tray", &entry)) return;
    int count = Mdl_CountItems(model->InTrayTable);
    TrayListItem* table = static_cast<TrayListItem*>(std::calloc(count + 1, sizeof(TrayListItem)));
    if (!table) return;
    for (int i = 0; i < count; ++i) {
        // Copies the leading fields in one go, so InTrayItem and TrayListItem must have the same
        // layout up to name. The copied size is that of an InTrayItem and is corrected on the next
        // line.
        std::memcpy(&table[i], &model->InTrayTable[i], offsetof(TrayListItem, name));
        table[i].size = sizeof(TrayListItem);
    }
    // A text item whose key ends with the key of a tray renames that tray ("MediaTypeList_InTray1").
    XpdTextWalk walk{};
    XpdTextItem text{};
    Xpd_BeginTextWalk(&entry, &walk);
    while (Xpd_NextTextItem(file, &walk, &text)) {
        char key[kOptionKeyChars] = {};
        Xpd_ReadString(file, text.key, key, sizeof(key));
        size_t keyLength = std::strlen(key);
        for (int i = 0; keyLength && i < count; ++i) {
            size_t trayLength = std::strlen(table[i].key);
            // The tray key must be a true ending, shorter than the text key.
            // "MediaTypeList_InTray1" has 21 characters and "InTray1" has 7, so the comparison
            // starts at character 14.
            if (trayLength == 0 || trayLength >= keyLength ||
                !Xpd_NameEquals(table[i].key, key + keyLength - trayLength))
                continue;
            // The tray takes over the long key, so a repeat of the same text item no longer
            // matches it: the lengths are then equal.
            std::memcpy(table[i].key, key, sizeof(key));
            std::memset(table[i].name, 0, sizeof(table[i].name));
            Xpd_ReadWString(file, text.text, table[i].name, kShortNameChars);
            break;
        }
    }
    model->MediaTypeList_TrayTable = table;
}

void Mdl_ReadMachineInfo(XpdFile* file, ModelRecord* model)
{
    XpdEntry entry{};
    if (!Xpd_OpenEntry(file, "MachineInfo", &entry)) return;
    MachineInfoEntry* table =
        static_cast<MachineInfoEntry*>(std::calloc(entry.items.count + 1u, sizeof(MachineInfoEntry)));
    if (!table) return;
    for (DWORD i = 0; i < entry.items.count; ++i) {
        XpdMachineInfoItem item = model_tables::ReadItemRecord<XpdMachineInfoItem>(file, entry, i);
        MachineInfoEntry& machine = table[i];
        Mdl_CopyText(machine.name, sizeof(machine.name),
                     std::string_view(item.name, strnlen(item.name, sizeof(item.name))));
        // A value array that does not lie within the file is taken as empty.
        DWORD count = Xpd_Fits(file, item.values, item.valueCount, sizeof(XpdMachineInfoValue)) ? item.valueCount : 0;
        // One zeroed value is added as the end mark, so even a machine without values gets an
        // array of one.
        machine.values = static_cast<MachineInfoValue*>(std::calloc(count + 1u, sizeof(MachineInfoValue)));
        // When memory runs out, the machine keeps its name with a null array and a valueCount of
        // 0, and reading goes on with the next one.
        if (!machine.values) continue;
        machine.valueCount = static_cast<LONG>(count + 1);
        for (DWORD v = 0; v < count; ++v) {
            XpdMachineInfoValue value{};
            // The Xpd_Fits check above covers the whole array, so each of these offsets lies
            // within the file.
            Xpd_ReadRecord(file, item.values + v * static_cast<DWORD>(sizeof(value)), &value, sizeof(value));
            Mdl_CopyText(machine.values[v].key, 16, std::string_view(value.key, strnlen(value.key, 16)));
            Mdl_CopyText(machine.values[v].value, 16, std::string_view(value.value, strnlen(value.value, 16)));
        }
    }
    model->MachineInfoTable = table;
    // Like valueCount, this includes the end entry: three machines in the file give 4. Loops over
    // the real machines must stop one earlier.
    model->MachineInfoCount = static_cast<LONG>(entry.items.count + 1);
}

void Mdl_FreeMachineInfo(ModelRecord* model)
{
    // The value arrays go first, as they can be reached only through the table. The end entry has
    // a null array, which free accepts. Testing the table pointer makes a second call harmless
    // although MachineInfoCount is not reset.
    for (LONG i = 0; model->MachineInfoTable && i < model->MachineInfoCount; ++i)
        std::free(model->MachineInfoTable[i].values);
    std::free(model->MachineInfoTable);
    model->MachineInfoTable = nullptr;
}
