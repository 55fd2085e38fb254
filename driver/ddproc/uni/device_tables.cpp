// The value lists, control-text tables and column titles of the device-dependent dialogs. Every
// row read from the data file is cut to its field (31 characters of key, 47 of name) and every
// list to its capacity, so that no data file can write past a list.
#include "device_tables.h"

#include <cstring>
#include <string>
#include <vector>

#include "win/wstr.h"

namespace {

// Keeps, in function statics and file-level arrays, the option lists, control texts and column
// titles shown by the dialogs. Two passes fill them: Ddd_ResetDialogTables puts in the built-in
// keys, ids and titles and empties the texts, then Ddd_FillDialogTables overlays what the data
// file holds, so the reset has to run first. Color lists are slots found by entry name and a short
// or full flag, and key maps turn a file key into a fixed id. The accessors hand out pointers
// straight into this shared storage and build nothing themselves, so before the first reset the
// color lists are empty and after a reload the same pointers show new contents.
enum class Column { Text, Image, Graphics, None };

// The largest list, the full RGB sources, has exactly 16 map rows. A slot with a higher capacity
// than this would run past its rows array, so raise both together.
constexpr int kMaxCapacity = 16;

// One list, identified by entry and full together: Text_RGBProf exists twice, as a short list of 2
// rows and a full one of 16. The map and column decide which ids and which built-in keys the list
// uses.
struct ColorListSlot {
    const char* entry;
    bool full;
    int capacity;
    const ColorKeyIdRow* map;  // null: the id is the item's position in the entry
    Column column;
    // One row more than the largest capacity, so that a completely filled list still ends in a
    // zeroed row with an empty key.
    OptionListItem rows[kMaxCapacity + 1];
};

// ---- The key-to-id maps ----
struct MapRowDef {
    LONG id;
    // Null in a row that sets graphicsOnly; otherwise it must start with the five characters of
    // "Text_", because BuildMap cuts exactly that many off.
    const char* textKey;       // the image and graphics keys put "Img_" and "Graph_" in place of "Text_"
    const char* graphicsOnly;  // a row of the graphics column alone
};

// Expands each definition into one row holding the text, image and graphics spelling of the same
// value, so that one id serves three lists. Keys a row does not have stay empty, which the lookups
// take as absent from that column.
std::vector<ColorKeyIdRow> BuildMap(std::initializer_list<MapRowDef> defs)
{
    std::vector<ColorKeyIdRow> map;
    for (const MapRowDef& def : defs) {
        ColorKeyIdRow row{};
        row.id = def.id;
        if (def.graphicsOnly) {
            CopyAscii(row.graphicsKey, sizeof row.graphicsKey, def.graphicsOnly);
        } else {
            // "Text_sRGB" leaves "sRGB", which gives "Img_sRGB" and "Graph_sRGB" below.
            const std::string rest = std::string(def.textKey).substr(5);
            CopyAscii(row.textKey, sizeof row.textKey, def.textKey);
            CopyAscii(row.imageKey, sizeof row.imageKey, ("Img_" + rest).c_str());
            CopyAscii(row.graphicsKey, sizeof row.graphicsKey, ("Graph_" + rest).c_str());
        }
        map.push_back(row);
    }
    // The maps are walked by bare pointer without a length, so this row with id -1 is what stops
    // every walk; no real value may use -1 as its id.
    ColorKeyIdRow end{};
    end.id = -1;
    map.push_back(end);
    return map;
}

// Row order matters as well as the ids: the built-in short lists hold 2 rows and so take just the
// first two, ids 0 and 1, while the full lists take all 16. The ids are not consecutive, jumping
// from 1 to 128, so a position in the list cannot stand in for an id.
const std::vector<ColorKeyIdRow>& RgbSourceMap()
{
    static const auto map = BuildMap({{0, "Text_DeviceRGB", nullptr},
                                      {1, "Text_sRGB", nullptr},
                                      {128, "Text_AdobeRGB1998", nullptr},
                                      {129, "Text_AppleRGB", nullptr},
                                      {130, "Text_CIERGB", nullptr},
                                      {131, "Text_ColorMatchRGB", nullptr},
                                      {132, "Text_NTSC1953", nullptr},
                                      {133, "Text_PAL", nullptr},
                                      {134, "Text_SMPTE_C", nullptr},
                                      {135, "Text_sRGB_MS", nullptr},
                                      {136, "Text_WideGamutRGB", nullptr},
                                      {137, "Text_SMPTE_240M", nullptr},
                                      {138, "Text_EFIRGB", nullptr},
                                      {139, "Text_sRGB_Standard", nullptr},
                                      {140, "Text_ProPhotoRGB", nullptr},
                                      {141, "Text_BlueAdjust", nullptr}});
    return map;
}
const std::vector<ColorKeyIdRow>& MatchMap()
{
    static const auto map = BuildMap({{0, "Text_Vivid", nullptr},
                                      {1, "Text_Photographic", nullptr},
                                      {2, "Text_Proof", nullptr},
                                      {3, "Text_Match", nullptr}});
    return map;
}
// The last two rows have only a graphics key. The text and image lists therefore see three values
// and the graphics list five, matching the capacities 3, 3 and 5 in Slots.
const std::vector<ColorKeyIdRow>& HalftoneMap()
{
    static const auto map = BuildMap({{0, "Text_UltraDetail", nullptr},
                                      {1, "Text_Detail", nullptr},
                                      {2, "Text_Smooth", nullptr},
                                      {3, nullptr, "Graph_HalftoneText"},
                                      {4, nullptr, "Graph_HalftoneImage"}});
    return map;
}
const std::vector<ColorKeyIdRow>& GrayMap()
{
    static const auto map =
        BuildMap({{0, "Text_4Color", nullptr}, {1, "Text_BandG", nullptr}, {2, "Text_BlackOnly", nullptr}});
    return map;
}

// Column::None gives an empty key rather than null, so callers can test the first character
// without a null check.
const char* MapKey(const ColorKeyIdRow& row, Column column)
{
    switch (column) {
    case Column::Text: return row.textKey;
    case Column::Image: return row.imageKey;
    case Column::Graphics: return row.graphicsKey;
    case Column::None: break;
    }
    return "";
}

// Compares whole keys with ASCII letter case ignored. When one key is a prefix of the other, its
// terminator differs from the other's next character, so the loop returns before reading past
// either end.
bool SameKey(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (wstr::LowerAscii(*a) != wstr::LowerAscii(*b)) return false;
        if (!*a) return true;
    }
}

// Finds the id for a key as spelled in one column: "img_adobergb1998" in the image column gives
// 128. A key that is not in the map gives 0, the same id as the map's first value, so the result
// alone does not tell the two cases apart.
LONG MappedId(const ColorKeyIdRow* map, Column column, const char* key)
{
    for (const ColorKeyIdRow* row = map; row->id != -1; ++row) {
        const char* mapKey = MapKey(*row, column);
        // The empty-key test skips rows that lack this column; without it an empty key from the
        // file would match the graphics-only rows of the halftone map in the text column.
        if (mapKey[0] && SameKey(mapKey, key)) return row->id;
    }
    return 0;
}

// ---- The lists ----
std::vector<ColorListSlot>& Slots()
{
    // Built once, on first use. The slots keep raw pointers into the map vectors, which works
    // because those are function statics that nothing changes after they are built. This vector
    // must not grow later either, since FindSlot and Ddd_ColorList give out pointers into it.
    static std::vector<ColorListSlot> slots = [] {
        const ColorKeyIdRow* rgb = RgbSourceMap().data();
        const ColorKeyIdRow* match = MatchMap().data();
        const ColorKeyIdRow* gray = GrayMap().data();
        const ColorKeyIdRow* halftone = HalftoneMap().data();
        std::vector<ColorListSlot> s = {
            {"RGBProf", false, 2, nullptr, Column::None, {}},
            {"Text_RGBProf", false, 2, rgb, Column::Text, {}},
            {"Text_RGBProf", true, 16, rgb, Column::Text, {}},
            {"Text_RGBColorMatch", false, 4, match, Column::Text, {}},
            {"Text_RGBGray", false, 3, gray, Column::Text, {}},
            {"Text_Halftone", false, 3, halftone, Column::Text, {}},
            {"Img_RGBProf", false, 2, rgb, Column::Image, {}},
            {"Img_RGBProf", true, 16, rgb, Column::Image, {}},
            {"Img_RGBColorMatch", false, 4, match, Column::Image, {}},
            {"Img_RGBGray", false, 3, gray, Column::Image, {}},
            {"Img_Halftone", false, 3, halftone, Column::Image, {}},
            {"Graph_RGBProf", false, 2, rgb, Column::Graphics, {}},
            {"Graph_RGBProf", true, 16, rgb, Column::Graphics, {}},
            {"Graph_RGBColorMatch", false, 4, match, Column::Graphics, {}},
            {"Graph_RGBGray", false, 3, gray, Column::Graphics, {}},
            {"Graph_Halftone", false, 5, halftone, Column::Graphics, {}},
            {"SimulationProf", false, 6, nullptr, Column::None, {}},
            {"DestinationProf", false, 1, nullptr, Column::None, {}},
            {"Simu_CMYKGray", false, 3, nullptr, Column::None, {}},
            {"Text_Destination", false, 1, nullptr, Column::None, {}},
            {"Img_Destination", false, 1, nullptr, Column::None, {}},
            {"Graph_Destination", false, 1, nullptr, Column::None, {}},
        };
        return s;
    }();
    return slots;
}

// The entry name is matched with letter case, unlike the keys inside a list. Only the three
// object-type RGB source entries have a full variant, so asking for the full list of another entry
// gives null.
ColorListSlot* FindSlot(const char* entry, bool full)
{
    for (ColorListSlot& slot : Slots())
        if (std::strcmp(slot.entry, entry) == 0 && slot.full == full) return &slot;
    return nullptr;
}

// Writes a complete row over whatever was there. A null name leaves the name empty, for the data
// file to supply.
void SetRow(OptionListItem& row, const char* key, LONG id, const char16_t* name)
{
    std::memset(&row, 0, sizeof row);
    row.size = sizeof row;
    CopyAscii(row.key, sizeof row.key, key);
    row.id = id;
    row.icon = kOptionIcon;
    // Stops one character short of the field; the zeroing above has already put the terminator
    // there.
    for (size_t i = 0; name && name[i] && i + 1 < kOptionNameChars; ++i) row.name[i] = name[i];
}

// Clears the end row too, so the list reads as empty from its first row.
void ClearSlot(ColorListSlot& slot) { std::memset(slot.rows, 0, sizeof slot.rows); }

struct Builtin {
    const char* key;
    LONG id;
    const char16_t* name;
};

// Restores the list used when the data file has no such entry. Lists without a map are spelled out
// by entry name, with ids equal to their positions as LoadList would number them; the others are
// derived from their map.
void ResetSlot(ColorListSlot& slot)
{
    ClearSlot(slot);
    std::vector<Builtin> values;
    const std::string entry = slot.entry;
    if (entry == "RGBProf") {
        values = {{"DeviceRGB", 0, nullptr}, {"sRGB", 1, nullptr}};
    } else if (entry == "Graph_Halftone") {
        values = {{"Graph_HalftoneText", 3, u"Same as Text Setting"},
                  {"Graph_HalftoneImage", 4, u"Same as Image Setting"},
                  {"Graph_UltraDetail", 0, u"UltraDetail"},
                  {"Graph_Detail", 1, u"Detail"},
                  {"Graph_Smooth", 2, u"Smooth"}};
    } else if (entry == "SimulationProf") {
        values = {{"Simu_None", 0, nullptr},      {"Simu_SWOP", 1, nullptr},
                  {"Simu_Euroscale", 2, nullptr}, {"Simu_CommercialPress", 3, nullptr},
                  {"Simu_TOYO", 4, nullptr},      {"Simu_DIC", 5, nullptr}};
    } else if (entry == "DestinationProf") {
        values = {{"Dest_Auto", 0, nullptr}};
    } else if (entry == "Text_Destination" || entry == "Img_Destination" || entry == "Graph_Destination") {
        values = {{entry == "Text_Destination"  ? "Text_DestAuto"
                   : entry == "Img_Destination" ? "Img_DestAuto"
                                                : "Graph_DestAuto",
                   0, nullptr}};
    } else if (entry == "Simu_CMYKGray") {
        values = {{"Simu_4Color", 0, nullptr}, {"Simu_BandG", 1, nullptr}, {"Simu_BlackOnly", 2, nullptr}};
    } else if (slot.map) {
        // Every other list: the map rows of its object type, in the map's order.
        for (const ColorKeyIdRow* row = slot.map; row->id != -1; ++row)
            if (const char* key = MapKey(*row, slot.column); key[0]) values.push_back({key, row->id, nullptr});
    }
    int n = 0;
    for (const Builtin& value : values) {
        // This cut is what makes the short RGB lists short: their map offers 16 values, and the
        // loop ends after DeviceRGB and sRGB.
        if (n >= slot.capacity) break;
        SetRow(slot.rows[n++], value.key, value.id, value.name);
    }
}

// One entry into its list (and for an RGB source into the short and the full list).
void LoadList(XpdFile* file, const char* entry)
{
    ColorListSlot* shortList = FindSlot(entry, false);
    ColorListSlot* fullList = FindSlot(entry, true);
    XpdEntry found;
    if (!Xpd_OpenEntry(file, entry, &found)) {
        // Without graphics RGB sources the graphics RGB-source lists are empty.
        if (std::strcmp(entry, "Graph_RGBProf") == 0) {
            ClearSlot(*shortList);
            ClearSlot(*fullList);
        }
        return;
    }
    // Cleared only once the entry is known to exist; clearing earlier would lose the built-in
    // rows. It also keeps a shorter file list from ending in leftover built-in rows.
    ClearSlot(*shortList);
    if (fullList) ClearSlot(*fullList);
    int position = 0;
    Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        OptionListItem row{};
        row.size = sizeof row;
        CopyAscii(row.key, sizeof row.key, key);
        row.icon = kOptionIcon;
        Xpd_ReadWString(file, item.text, row.name, kOptionNameChars);
        // With a map the id follows the key, so the file may list values in any order: Text_sRGB,
        // Text_AdobeRGB1998, Text_DeviceRGB get 1, 128, 0, and the short list keeps the first two.
        // Without a map the third item simply gets id 2.
        row.id = shortList->map ? MappedId(shortList->map, shortList->column, row.key) : position;
        if (position < shortList->capacity) shortList->rows[position] = row;
        if (fullList && position < fullList->capacity) fullList->rows[position] = row;
        ++position;
        // Counts against the larger of the two lists, so a full RGB list goes on collecting up to
        // 16 items after its short twin has stopped at 2.
        return position < (fullList ? fullList->capacity : shortList->capacity);
    });
}

// ---- The control-text tables ----
struct RowDef {
    std::vector<LONG> ids;
    const char* key;
};

// Turns the definitions into fixed-size rows plus one zeroed row, whose empty key ends the table
// for readers that hold only a pointer. Unused id places stay 0, and ids beyond the fourteenth are
// dropped.
std::vector<DlgDispStringRow> BuildTable(const std::vector<RowDef>& defs)
{
    std::vector<DlgDispStringRow> table(defs.size() + 1);
    std::memset(table.data(), 0, table.size() * sizeof(DlgDispStringRow));
    for (size_t i = 0; i < defs.size(); ++i) {
        for (size_t k = 0; k < defs[i].ids.size() && k < 14; ++k) table[i].ids[k] = defs[i].ids[k];
        CopyAscii(table[i].key, sizeof table[i].key, defs[i].key);
    }
    return table;
}

// Several keys may share one control id, as the six View keys do with 1130, so a row is identified
// by its key and not by its id. Rows with kTextOnlyRow hold that marker in place of a control id.
std::vector<DlgDispStringRow>& CommonTable()
{
    static std::vector<DlgDispStringRow> table = BuildTable({
        {{1130}, "ViewPrinter"},
        {{1130}, "ViewPaper"},
        {{1130}, "ViewCover"},
        {{1130}, "ViewOverlay"},
        {{1130}, "ViewWatermark"},
        {{1130}, "ViewQuality"},
        {{1201}, "PrinterInfoBT"},
        {{IDOK}, "OK"},
        {{IDCANCEL}, "Cancel"},
        {{1032}, "Default"},
        {{9}, "Help"},
        {{kTextOnlyRow}, "EasySet"},
        {{kTextOnlyRow}, "EasySetDefaults"},
        {{kTextOnlyRow}, "EasySetUntitled"},
        {{kTextOnlyRow}, "SaveEasySet"},
        {{kTextOnlyRow}, "EditEasySet"},
        {{3150}, "DefaultMediaType"},
        {{3010}, "EntryNameSelect"},
    });
    return table;
}

std::vector<DlgDispStringRow>& ColorTable()
{
    static std::vector<DlgDispStringRow> table = BuildTable({
        {{122, 123, 124, 125, 128, 2505, 2506, 2507, 2508, 2529, 2530, 2589, 2590}, "Dlg_ColorSetting"},
        {{1632}, "RGBProf"},
        {{1506}, "Text"},
        {{1507}, "Text_RGBProf"},
        {{1465}, "Text_RGBColorMatch"},
        {{1466}, "Text_RGBGray"},
        {{1467}, "Text_Halftone"},
        {{1589}, "Text_Destination"},
        {{1501}, "Image"},
        {{1502}, "Img_RGBProf"},
        {{1468}, "Img_RGBColorMatch"},
        {{1469}, "Img_RGBGray"},
        {{1471}, "Img_Halftone"},
        {{1597}, "Img_Destination"},
        {{1473}, "Graphics"},
        {{1475}, "Graph_MatchText"},
        {{1477}, "Graph_MatchImage"},
        {{1511}, "Graph_RGBProf"},
        {{1514}, "Graph_RGBColorMatch"},
        {{1517}, "Graph_RGBGray"},
        {{1520}, "Graph_Halftone"},
        {{1582}, "Graph_Destination"},
        {{1523}, "PSProfile"},
        {{1398}, "SimulationProf"},
        {{1526}, "MatchPaperColor"},
        {{1625}, "Simu_CMYKGray"},
        {{1630}, "PSProfile2"},
        {{1408}, "DestinationProf"},
        {{1393}, "Profile_Download"},
        {{1528}, "ManageProfile"},
        {{2510}, "Text_Edge"},
        {{2509}, "Img_Edge"},
        {{2511}, "Graph_Edge"},
    });
    return table;
}

// Parallel to kColumnTitles: index i of both describes the same column, so a change of order in
// one needs the same change in the other.
const char* const kColumnKeys[kMediaColumnCount] = {
    "MediaTypeList_Tray", "MediaTypeList_Size",   "MediaTypeList_Orient", "MediaTypeList_EPN",
    "MediaTypeList_Type", "MediaTypeList_Weight", "MediaTypeList_Color",  "MediaTypeList_Hole",
};
const char16_t* const kColumnTitles[kMediaColumnCount] = {
    u"Tray", u"Size", u"Orientation", u"EntryPaperName", u"Type", u"Weight", u"Color", u"Hole",
};

// The column rows are generated from kColumnKeys, the same strings Ddd_ResetDialogTables copies
// into g_columnTitles. Ddd_FillDialogTables relies on that to match a loaded text to its column.
std::vector<DlgDispStringRow>& MediaTypeTable()
{
    static std::vector<DlgDispStringRow> table = [] {
        std::vector<RowDef> defs = {{{155}, "Dlg_PaperSourceTraySetting"}, {{1845}, "MediaType_Info"}};
        for (const char* key : kColumnKeys) defs.push_back({{kTextOnlyRow}, key});
        for (RowDef row : std::vector<RowDef>{{{1859}, "MediaType_Size"},
                                              {{1861}, "MediaType_Orientation"},
                                              {{1005}, "MediaType_Paper"},
                                              {{1084}, "MediaType_Weight"},
                                              {{1089}, "MediaType_Color"},
                                              {{1097}, "MediaType_Hole"},
                                              {{3189}, "MediaType_WeightUnitDev"}})
            defs.push_back(row);
        return BuildTable(defs);
    }();
    return table;
}

MediaColumnTitle g_columnTitles[kMediaColumnCount];
// One real row, and a zeroed second one that ends the list.
OptionListItem g_entryPaperSelect[2];

// Empties only the texts; keys and control ids are set once when the table is built and must
// survive a reload.
void ClearTexts(std::vector<DlgDispStringRow>& table)
{
    for (DlgDispStringRow& row : table) std::memset(row.text, 0, sizeof row.text);
}

// The texts of `entry` into the first row of each key (letter case ignored).
void LoadTextTable(XpdFile* file, const char* entry, std::vector<DlgDispStringRow>& table)
{
    Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        for (DlgDispStringRow& row : table) {
            if (!row.key[0]) break;
            if (SameKey(row.key, key)) {
                Xpd_ReadWString(file, item.text, row.text, kDisplayTextChars);
                break;
            }
        }
        // Every item of the entry is visited. Keys with no row are passed over, and if a key comes
        // twice the later text replaces the earlier.
        return true;
    });
}

}  // namespace

// Null for a null or unknown entry. The rows belong to this table and are not to be freed; the
// list ends at the first row with an empty key.
OptionListItem* Ddd_ColorList(const char* entry, bool full)
{
    ColorListSlot* slot = entry ? FindSlot(entry, full) : nullptr;
    return slot ? slot->rows : nullptr;
}

// The number of usable rows, without the end row; 0 for a list that does not exist. The current
// list may hold fewer rows than this.
int Ddd_ColorListCapacity(const char* entry, bool full)
{
    ColorListSlot* slot = entry ? FindSlot(entry, full) : nullptr;
    return slot ? slot->capacity : 0;
}

namespace {
// A sheet of another layout than this driver's own takes the full lists.
bool TakesFullList(const PageContext* context)
{
    if (!context || !context->lParam) return false;
    // Looks at just the first byte of the data behind lParam: 0 selects the short list, any other
    // value the full one. Without a context or data the short list is used.
    return reinterpret_cast<const BYTE*>(context->lParam)[0] != 0;
}
}  // namespace

OptionListItem* Ddd_GetImageRgbSourceList(const PageContext* context)
{
    return Ddd_ColorList("Img_RGBProf", TakesFullList(context));
}
OptionListItem* Ddd_GetTextRgbSourceList(const PageContext* context)
{
    return Ddd_ColorList("Text_RGBProf", TakesFullList(context));
}
OptionListItem* Ddd_GetGraphicsRgbSourceList(const PageContext* context)
{
    return Ddd_ColorList("Graph_RGBProf", TakesFullList(context));
}

OptionListItem* Ddd_EntryPaperSelectList() { return g_entryPaperSelect; }
DlgDispStringRow* Ddd_CommonTextTable() { return CommonTable().data(); }
DlgDispStringRow* Ddd_ColorTextTable() { return ColorTable().data(); }
DlgDispStringRow* Ddd_MediaTypeTextTable() { return MediaTypeTable().data(); }
MediaColumnTitle* Ddd_MediaColumnTitles() { return g_columnTitles; }

// Fills in names only, for rows whose keys the list already has. The row size is the step in bytes
// from row to row, so the rows may be larger records that begin with an OptionListItem; a smaller
// step would overlap rows and is refused. The list must end with an empty key, as no length is
// passed.
void Ddd_LoadEntryPaperSelectTexts(XpdFile* file, const char* entry, OptionListItem* list, int rowSize)
{
    if (!file || !list || rowSize < static_cast<int>(sizeof(OptionListItem))) return;
    Xpd_VisitTextItems(file, entry, [&](const char* key, const XpdTextItem& item) {
        BYTE* at = reinterpret_cast<BYTE*>(list);
        for (auto* row = reinterpret_cast<OptionListItem*>(at); row->key[0];
             at += rowSize, row = reinterpret_cast<OptionListItem*>(at)) {
            if (SameKey(row->key, key)) {
                Xpd_ReadWString(file, item.text, row->name, kOptionNameChars);
                break;
            }
        }
        return true;
    });
}

// Brings every table to its built-in state without needing a file. Ddd_LoadDialogTables calls it
// before opening the data file, so these values remain when the file cannot be read.
void Ddd_ResetDialogTables()
{
    for (ColorListSlot& slot : Slots()) ResetSlot(slot);
    ClearTexts(CommonTable());
    ClearTexts(ColorTable());
    ClearTexts(MediaTypeTable());
    for (int i = 0; i < kMediaColumnCount; ++i) {
        std::memset(&g_columnTitles[i], 0, sizeof g_columnTitles[i]);
        // Copies without the terminator, which the zeroing above supplies; a new built-in title
        // must be shorter than the title field.
        for (size_t c = 0; kColumnTitles[i][c]; ++c) g_columnTitles[i].title[c] = kColumnTitles[i][c];
        CopyAscii(g_columnTitles[i].key, sizeof g_columnTitles[i].key, kColumnKeys[i]);
    }
    std::memset(g_entryPaperSelect, 0, sizeof g_entryPaperSelect);
    // This key must be in place before the file is read, because the loader only names existing
    // rows. Clearing the whole array first leaves the end row zeroed.
    SetRow(g_entryPaperSelect[0], "EntryNameNoSet", 0, nullptr);
}

// Overlays the file's contents on the tables Ddd_ResetDialogTables has prepared. Entries the file
// lacks keep their reset state, except the graphics RGB sources, which LoadList empties.
void Ddd_FillDialogTables(XpdFile* file)
{
    LoadTextTable(file, "Property_0", CommonTable());
    LoadTextTable(file, "Dlg_ColorSetting", ColorTable());
    // Each name here needs a slot with full set to false in Slots, since LoadList does not check
    // for one. The full RGB lists are filled along with their short twins and need no call of
    // their own.
    for (const char* entry :
         {"RGBProf", "Text_RGBProf", "Text_RGBColorMatch", "Text_RGBGray", "Text_Halftone", "Img_RGBProf",
          "Img_RGBColorMatch", "Img_RGBGray", "Img_Halftone", "Graph_RGBProf", "Graph_RGBColorMatch", "Graph_RGBGray",
          "Graph_Halftone", "SimulationProf", "DestinationProf", "Simu_CMYKGray", "Text_Destination", "Img_Destination",
          "Graph_Destination"})
        LoadList(file, entry);
    LoadTextTable(file, "Dlg_PaperSourceTraySetting", MediaTypeTable());
    // Must follow the loading of the media-type texts, from which it takes the column titles. A
    // column whose text is still empty is skipped and keeps its built-in title, such as "Tray".
    for (const DlgDispStringRow& row : MediaTypeTable()) {
        if (!row.key[0]) break;
        if (row.ids[0] != kTextOnlyRow || !row.text[0]) continue;
        for (MediaColumnTitle& title : g_columnTitles)
            if (std::strncmp(title.key, row.key, sizeof title.key) == 0)
                std::memcpy(title.title, row.text, sizeof title.title);
    }
    Ddd_LoadEntryPaperSelectTexts(file, "SelectEntryPaperName", g_entryPaperSelect, sizeof(OptionListItem));
}
