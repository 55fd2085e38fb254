// Lists rebuilt from the description data: the entry's items, in array order, become the list's
// records as far as the list holds them; items with keys the list does not know are skipped. Also
// the watermark faces, the default watermarks and the new-watermark template.
#include "proc/proc_text_lists.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "devmode/doc_defaults.h"
#include "model.h"
#include "proc/proc_option_lists.h"
#include "win/wstr.h"
#include "xpd.h"

namespace {

constexpr SHORT kRebuiltIcon = 32515;

struct KeyId {
    const char* key;
    LONG id;
};

// One item of an entry in array order: its key (at most 31 characters) and text offset.
bool ReadArrayItem(XpdFile* file, const XpdEntry* entry, DWORD index, char (&key)[32], DWORD* text)
{
    DWORD offset = 0;
    XpdTextItem item;
    // On failure neither `key` nor `text` has been set, so callers have to skip the item and not
    // use them.
    if (!Xpd_ItemOffset(file, entry, index, &offset) || !Xpd_ReadTextItem(file, offset, &item)) return false;
    Xpd_ReadString(file, item.key, key, sizeof key);
    *text = item.text;
    return true;
}

// Reads a display text into a field that may lie at an odd address in a packed record; an empty
// text keeps the field.
void ReadPackedText(XpdFile* file, DWORD offset, void* field, size_t units)
{
    WCHAR text[kXpdStringCapacity];
    // Works on an aligned local copy, because reading wide characters straight into a packed field
    // could be a misaligned access. `units` must not exceed kXpdStringCapacity; the widest field
    // passed in this code has 129.
    std::memcpy(text, field, units * sizeof(WCHAR));
    if (Xpd_ReadWString(file, offset, text, static_cast<DWORD>(units))) std::memcpy(field, text, units * sizeof(WCHAR));
}

void CopyPackedText(void* field, size_t units, const char16_t* text)
{
    // The buffer starts zeroed and is copied back at full width, so whatever followed a longer
    // earlier text in the field is wiped as well.
    WCHAR buffer[kXpdStringCapacity] = {};
    wstr::Copy(buffer, units, text);
    std::memcpy(field, buffer, units * sizeof(WCHAR));
}

// Returns the first row whose key matches. A null map with count 0 is allowed and matches nothing,
// which Txt_LoadProfileLists relies on.
const KeyId* FindKey(const KeyId* map, size_t count, const char* key)
{
    for (size_t i = 0; i < count; ++i)
        if (Xpd_NameEquals(map[i].key, key)) return &map[i];
    return nullptr;
}

void WriteRecord(XpdFile* file, OptionListItem* record, const char* key, LONG id, DWORD text)
{
    *record = OptionListItem{};
    // The record was cleared just before, so an empty text leaves the name blank and does not
    // bring back the old one. A caller that wants the old name has to save it first, as
    // Txt_LoadColorDestinations does.
    record->size = sizeof(OptionListItem);
    CopyAscii(record->key, sizeof record->key, key);
    record->id = id;
    record->icon = kRebuiltIcon;
    Xpd_ReadWString(file, text, record->name, kOptionNameChars);
}

// Clears `capacity` records and the end record of a 144-byte list and rebuilds it from the
// entry's items whose keys the map knows (any key, with id 0, when `anyKey`). FALSE, with the
// list unchanged, when the entry is missing; `clearWhenMissing` empties it then.
bool RebuildList(XpdFile* file, const char* entryName, OptionListItem* list, int capacity, const KeyId* map,
                 size_t mapCount, bool anyKey = false, bool clearWhenMissing = false, bool idIsPlace = false)
{
    if (!list) return false;
    XpdEntry entry;
    const bool present = Xpd_OpenEntry(file, entryName, &entry) != FALSE;
    // Tested before the clearing loop, so that a missing entry leaves the built-in records as they
    // are.
    if (!present && !clearWhenMissing) return false;
    // Clears capacity + 1 records, so the array must have room for the end record beyond
    // `capacity`.
    for (int i = 0; i <= capacity; ++i) list[i] = OptionListItem{};
    if (!present) return false;
    int made = 0;
    // The limit applies to records made, not items read: with capacity 4 and six items of which
    // two have unknown keys, the other four still fill the list.
    for (DWORD i = 0; i < entry.items.count && made < capacity; ++i) {
        char key[32];
        DWORD text = 0;
        if (!ReadArrayItem(file, &entry, i, key, &text)) continue;
        const KeyId* known = FindKey(map, mapCount, key);
        if (!known && !anyKey) continue;
        // The place in the list wins over the map's id, and a key without a map row gets 0. `made`
        // is read here before the next line advances it, so the first record gets id 0, the second
        // id 1.
        const LONG id = idIsPlace ? made : known ? known->id : 0;
        WriteRecord(file, &list[made++], key, id, text);
    }
    // True means the entry was found; the list may still be empty if no item qualified.
    return true;
}

// A built-in list's records before its end; the rebuild never writes past them.
int Capacity(void* list, int limit)
{
    // Counts the list as it stands, so it has to be called before RebuildList clears the records.
    // A list of three records with limit 4 gives 3.
    const int count = Mdl_ListCount(list);
    return count < limit ? count : limit;
}

// Looks among the feature lists first and the outside lists second. A list with records of another
// size gives nullptr, because the rebuild writes whole OptionListItem records and would overrun
// the smaller ones or misplace the larger.
OptionListItem* ItemList(const char* name)
{
    void* list = Mdl_FindFeatureList(name);
    if (!list) list = Mdl_FindOutsideList(name);
    return list && Mdl_ListRecordSize(list) == static_cast<int>(sizeof(OptionListItem))
               ? static_cast<OptionListItem*>(list)
               : nullptr;
}

// ---- Printer binding edges ----

constexpr KeyId kPortraitEdges[] = {
    {"LongEdgeLeft", 0}, {"LongEdgeRight", 1}, {"ShortEdgeTop", 6}, {"ShortEdgeBottom", 7}};
// The ids do not overlap with the portrait ones (0, 1, 6 and 7 there, 2 to 5 here), so an id alone
// tells both the edge and the orientation.
constexpr KeyId kLandscapeEdges[] = {
    {"LongEdgeTop", 2}, {"LongEdgeBottom", 3}, {"ShortEdgeLeft", 4}, {"ShortEdgeRight", 5}};
OptionListItem g_portraitEdges[5];
OptionListItem g_landscapeEdges[5];

// Expects a map of four rows and a list of five records, the last being the end record. Names stay
// blank until Txt_LoadPrinterBindingEdges supplies them.
void ResetEdgeList(OptionListItem* list, const KeyId* map)
{
    for (int i = 0; i < 5; ++i) list[i] = OptionListItem{};
    for (int i = 0; i < 4; ++i) {
        list[i].size = sizeof(OptionListItem);
        CopyAscii(list[i].key, sizeof list[i].key, map[i].key);
        list[i].id = map[i].id;
        list[i].icon = kRebuiltIcon;
    }
}

// ---- N-up page orders ----

constexpr KeyId kLeftRightOrders[] = {{"LeftToRight", 0}, {"RightToLeft", 1}};
constexpr KeyId kTopBottomOrders[] = {{"TopToBottom", 2}, {"BottomToTop", 3}};
constexpr KeyId kCornerOrders[] = {
    {"UpperLeft_Rows", 4}, {"UpperLeft_Colum", 5}, {"UpperRight_Rows", 6}, {"UpperRight_Colum", 7}};
OptionListItem g_leftRightOrders[std::size(kLeftRightOrders) + 1];
OptionListItem g_topBottomOrders[std::size(kTopBottomOrders) + 1];
OptionListItem g_cornerOrders[std::size(kCornerOrders) + 1];

// A list of `count` records with the map's keys and ids and no names, and its end record.
void ResetKeyList(OptionListItem* list, const KeyId* map, size_t count)
{
    for (size_t i = 0; i <= count; ++i) list[i] = OptionListItem{};
    for (size_t i = 0; i < count; ++i) {
        list[i].size = sizeof(OptionListItem);
        CopyAscii(list[i].key, sizeof list[i].key, map[i].key);
        list[i].id = map[i].id;
    }
}

// ---- Colours per object ----

constexpr const char* kObjectPrefix[3] = {"Text_", "Img_", "Graph_"};
constexpr int kFullRgbCapacity = 16;

// A row of a key map: the id and the key without its object prefix; a graphics-only row has no
// text and image keys.
struct ColorKeyRow {
    LONG id;
    const char* suffix;
    bool graphicsOnly = false;
};
constexpr ColorKeyRow kRgbSourceMap[] = {
    {0, "DeviceRGB"},       {1, "sRGB"},         {128, "AdobeRGB1998"}, {129, "AppleRGB"},      {130, "CIERGB"},
    {131, "ColorMatchRGB"}, {132, "NTSC1953"},   {133, "PAL"},          {134, "SMPTE_C"},       {135, "sRGB_MS"},
    {136, "WideGamutRGB"},  {137, "SMPTE_240M"}, {138, "EFIRGB"},       {139, "sRGB_Standard"}, {140, "ProPhotoRGB"},
    {141, "BlueAdjust"},
};
// g_fullRgbSources is sized by the constant and filled from this map, so a row added to one
// without the other must stop the build.
static_assert(std::size(kRgbSourceMap) == kFullRgbCapacity);
constexpr ColorKeyRow kColorMatchMap[] = {{0, "Vivid"}, {1, "Photographic"}, {2, "Proof"}, {3, "Match"}};
// The two graphics-only rows give the graphics object five keys and the others three, matching the
// {3, 3, 5} capacities in Txt_LoadObjectColorLists.
constexpr ColorKeyRow kHalftoneMap[] = {
    {0, "UltraDetail"}, {1, "Detail"}, {2, "Smooth"}, {3, "HalftoneText", true}, {4, "HalftoneImage", true}};
constexpr ColorKeyRow kGrayMap[] = {{0, "4Color"}, {1, "BandG"}, {2, "BlackOnly"}};

// One object's column of a key map, as keys with their ids.
struct ObjectKeyMap {
    // Sized for the longest map, the RGB sources; shorter maps leave the tail unused. The longest
    // key built from the present maps, such as "Graph_sRGB_Standard", has 19 characters and fits.
    char keys[std::size(kRgbSourceMap)][32] = {};
    // These rows point into `keys` of the same object, so a copied ObjectKeyMap would still refer
    // to the original's strings. Use it where it is built and keep it alive as long as the rows
    // are read.
    KeyId rows[std::size(kRgbSourceMap)] = {};
    size_t count = 0;
    ObjectKeyMap(const ColorKeyRow* map, size_t mapCount, int object)
    {
        for (size_t i = 0; i < mapCount; ++i) {
            if (map[i].graphicsOnly && object != 2) continue;
            // Object 1 with the suffix "sRGB" gives "Img_sRGB". `count` advances apart from `i`,
            // so skipped rows leave no gap.
            std::snprintf(keys[count], sizeof keys[count], "%s%s", kObjectPrefix[object], map[i].suffix);
            rows[count] = {keys[count], map[i].id};
            ++count;
        }
    }
};

OptionListItem g_fullRgbSources[3][kFullRgbCapacity + 1];

void ResetFullRgbSources()
{
    for (int object = 0; object < 3; ++object) {
        // The map may end with this loop pass, since ResetKeyList copies the key text into the
        // records and keeps no pointer to it.
        const ObjectKeyMap map(kRgbSourceMap, std::size(kRgbSourceMap), object);
        ResetKeyList(g_fullRgbSources[object], map.rows, map.count);
    }
}

// ---- Watermarks ----

WatermarkInfo g_watermarks[kDefaultWatermarkCount];
WatermarkInfo g_newWatermark;
WCHAR g_watermarkFaces[kWatermarkFaceCount][32];

// One built-in watermark: Arial in pure red, transparent text, on every page, printed once.
void SetWatermark(WatermarkInfo& w, const char* key, const char16_t* title, const char16_t* text, SHORT style,
                  WORD size, SHORT angle, LONG x, LONG y, WORD frame)
{
    // Clearing first leaves the fields not set below at zero, among them bFstPg and bMultiStamp.
    w = WatermarkInfo{};
    CopyAscii(w.szKey, sizeof w.szKey, key);
    CopyPackedText(w.szWmkTitle, 32, title);
    CopyPackedText(w.szWmkStr, 129, text);
    CopyPackedText(w.szFontName, 32, u"Arial");
    w.nStyle = style;
    w.wSize = size;
    w.crColor = 0x000000FF;
    w.nAngle = angle;
    w.ptWmkPos.x = x;
    w.ptWmkPos.y = y;
    w.wFrame = frame;
    w.bBkGrnd = 1;
}

// Puts back the built-in marks, the template and the face list together. The arguments after the
// two texts are style, size, angle, x, y and frame: "DO NOT COPY" has style 3, size 48, angle -45,
// position (50, -50) and frame 3.
void ResetWatermarks()
{
    for (WatermarkInfo& w : g_watermarks) w = WatermarkInfo{};
    SetWatermark(g_watermarks[0], "WM_001", u"CONFIDENTIAL", u"Confidential", 1, 200, 0, 0, 0, 2);
    SetWatermark(g_watermarks[1], "WM_002", u"TOP SECRET", u"Top Secret", 3, 48, 0, 28, -36, 3);
    SetWatermark(g_watermarks[2], "WM_003", u"COPY", u"Copy", 3, 48, 0, 28, -36, 3);
    SetWatermark(g_watermarks[3], "WM_004", u"DO NOT COPY", u"Do Not Copy", 3, 48, -45, 50, -50, 3);
    SetWatermark(g_watermarks[4], "WM_005", u"DRAFT", u"Draft", 1, 114, 45, 0, 0, 1);
    SetWatermark(g_watermarks[5], "WM_006", u"FINAL", u"Final", 1, 88, 45, 0, 0, 1);
    g_newWatermark = WatermarkInfo{};
    CopyPackedText(g_newWatermark.szFontName, 32, u"Arial");
    g_newWatermark.nStyle = 1;
    g_newWatermark.wSize = 72;
    // Stands until Txt_LoadWatermarks replaces it with the watermark colour of the default device
    // settings.
    g_newWatermark.crColor = 0x808080;
    g_newWatermark.wFrame = 1;
    g_newWatermark.bBkGrnd = 1;
    std::memset(g_watermarkFaces, 0, sizeof g_watermarkFaces);
    wstr::Copy(g_watermarkFaces[0], 32, u"Arial");
}

}  // namespace

// Restores the lists held in this file; the model's lists reached through ItemList are not
// touched. It has to precede Txt_NameNupOrderLists, which walks the sublists by the keys written
// here.
void Txt_ResetLists()
{
    ResetEdgeList(g_portraitEdges, kPortraitEdges);
    ResetEdgeList(g_landscapeEdges, kLandscapeEdges);
    ResetKeyList(g_leftRightOrders, kLeftRightOrders, std::size(kLeftRightOrders));
    ResetKeyList(g_topBottomOrders, kTopBottomOrders, std::size(kTopBottomOrders));
    ResetKeyList(g_cornerOrders, kCornerOrders, std::size(kCornerOrders));
    ResetFullRgbSources();
    ResetWatermarks();
}

OptionListItem* Ui_PrinterBindingEdgeList(bool landscape) { return landscape ? g_landscapeEdges : g_portraitEdges; }

// Kind 1 is top/bottom and 2 is by corner; any other value falls back to left/right, so the result
// is never null.
OptionListItem* Ui_NupOrderList(int kind)
{
    if (kind == 1) return g_topBottomOrders;
    if (kind == 2) return g_cornerOrders;
    return g_leftRightOrders;
}

OptionListItem* Ui_FullRgbSourceList(ColorObject object) { return g_fullRgbSources[static_cast<int>(object)]; }

// Copies names out of "NupStyle", so that list needs its final names before this runs. If the list
// or a record is not found, the names concerned stay as they were.
void Txt_NameNupOrderLists()
{
    void* orders = Mdl_FindFeatureList("NupStyle");
    if (!orders) return;
    for (OptionListItem* sublist : {g_leftRightOrders, g_topBottomOrders, g_cornerOrders}) {
        for (OptionListItem* record = sublist; record->key[0]; ++record) {
            const void* named = Mdl_FindListRecordByKey(orders, record->key);
            if (named) Mdl_GetListRecordName(named, record->name);
        }
    }
}

// Visits twelve entries, four for each object. Items with keys outside the map are kept too, with
// id 0, so an unknown colour source or halftone still appears in its list.
void Txt_LoadObjectColorLists(XpdFile* file)
{
    const struct {
        const char* name;
        const ColorKeyRow* map;
        size_t mapCount;
        int capacity[3];  // text, image, graphics
    } kinds[] = {
        {"RGBProf", kRgbSourceMap, std::size(kRgbSourceMap), {2, 2, 2}},
        {"RGBColorMatch", kColorMatchMap, std::size(kColorMatchMap), {4, 4, 4}},
        {"RGBGray", kGrayMap, std::size(kGrayMap), {3, 3, 3}},
        {"Halftone", kHalftoneMap, std::size(kHalftoneMap), {3, 3, 5}},
    };
    // Entry order: the four kinds of the text object, then of the image and graphics objects.
    for (int object = 0; object < 3; ++object) {
        for (const auto& kind : kinds) {
            char entry[32];
            // Used both as the entry to read and as the name of the list to fill: object 2 with
            // "Halftone" gives "Graph_Halftone".
            std::snprintf(entry, sizeof entry, "%s%s", kObjectPrefix[object], kind.name);
            const ObjectKeyMap map(kind.map, kind.mapCount, object);
            // Only the graphics RGB sources are emptied when their entry is missing.
            const bool rgbSource = kind.map == kRgbSourceMap;
            const bool clearWhenMissing = rgbSource && object == 2;
            OptionListItem* list = ItemList(entry);
            RebuildList(file, entry, list, Capacity(list, kind.capacity[object]), map.rows, map.count, true,
                        clearWhenMissing);
            // The RGB sources are read a second time into the full list. With five items in the
            // entry, the list found by name takes at most the first two, while this one takes all
            // five.
            if (rgbSource)
                RebuildList(file, entry, g_fullRgbSources[object], kFullRgbCapacity, map.rows, map.count, true,
                            clearWhenMissing);
        }
    }
}
WatermarkInfo* Ui_DefaultWatermarks() { return g_watermarks; }
WatermarkInfo& Ui_NewWatermarkTemplate() { return g_newWatermark; }
const WCHAR (*Ui_WatermarkFaces())[32] { return g_watermarkFaces; }

// Unlike most rebuilds here, a missing entry empties the list and does not keep the built-in
// edges; items with unknown keys are dropped.
void Txt_LoadPrinterBindingEdges(XpdFile* file)
{
    RebuildList(file, "BindingEdge_PRN_Portrait", g_portraitEdges, 4, kPortraitEdges, 4, false, true);
    RebuildList(file, "BindingEdge_PRN_Landscape", g_landscapeEdges, 4, kLandscapeEdges, 4, false, true);
}

// Offers "not used" plus one or two kinds of tab paper, depending on the model's setting; without
// a model it is one kind. The new records have blank names, so names have to be loaded after this
// call.
void Txt_RebuildTabPaperChoices(const ModelRecord* model)
{
    OptionListItem* list = ItemList("PerPageListTabPaper");
    if (!list) return;
    const int capacity = Mdl_ListCount(list);
    const bool twoKinds = model && model->PPS_TabPaperSetting == 2;
    const KeyId two[] = {{"PPSTabNotUse", 0}, {"PPSTabUse_TAB1", 1}, {"PPSTabUse_TAB2", 2}};
    const KeyId one[] = {{"PPSTabNotUse", 0}, {"PPSTabUse", 1}};
    const KeyId* choices = twoKinds ? two : one;
    const int count = twoKinds ? 3 : 2;
    // Checked before the first write: if three choices are needed and the list holds two, it stays
    // whole. It also keeps the end record written at `count` within the list.
    if (count > capacity) return;
    for (int i = 0; i < count; ++i) {
        list[i] = OptionListItem{};
        list[i].size = sizeof(OptionListItem);
        CopyAscii(list[i].key, sizeof list[i].key, choices[i].key);
        list[i].id = choices[i].id;
        list[i].icon = kRebuiltIcon;
    }
    list[count] = OptionListItem{};
}

void Txt_LoadOverlaySwitch(XpdFile* file)
{
    static constexpr KeyId kModes[] = {
        {"Ovl_Nosetting", 0}, {"Ovl_Host_Create", 1}, {"Ovl_Host_Print", 2}, {"Ovl_Device_Print", 3}};
    OptionListItem* list = ItemList("Overlay_Switch");
    RebuildList(file, "Overlay_Switch", list, Capacity(list, 4), kModes, std::size(kModes));
}

// The map knows ten keys but at most nine records are made, so an entry naming all ten loses its
// last item. Unknown keys take a place as well, with id 0.
void Txt_LoadColorSetting(XpdFile* file)
{
    static constexpr KeyId kColors[] = {
        {"Color_Auto", 0}, {"Color_Doc", 1}, {"Color_Photo", 2}, {"Color_Presen", 3}, {"Color_DTP", 4},
        {"Color_Web", 5},  {"Color_CAD", 6}, {"Color_ICM", 7},   {"Color_Custom", 8}, {"Color_Disable", 9}};
    OptionListItem* list = ItemList("ColorSetting");
    RebuildList(file, "ColorSetting", list, Capacity(list, 9), kColors, std::size(kColors), true);
}

void Txt_LoadBlackLists(XpdFile* file)
{
    static constexpr KeyId kPrintWithBlack[] = {{"PrnBk_TextAndGraphics", 0}, {"PrnBk_All", 1}, {"PrnBk_Text", 2}};
    static constexpr KeyId kBlackOverPrint[] = {{"BlackOverPrintText", 0}, {"BlackOverPrintTextAndGraphics", 1}};
    OptionListItem* printWithBlack = ItemList("PrintWithBlack_op");
    RebuildList(file, "PrintWithBlack_op", printWithBlack, Capacity(printWithBlack, 3), kPrintWithBlack,
                std::size(kPrintWithBlack));
    OptionListItem* overPrint = ItemList("BlackOverPrint_op");
    RebuildList(file, "BlackOverPrint_op", overPrint, Capacity(overPrint, 2), kBlackOverPrint,
                std::size(kBlackOverPrint));
}

// Passing no map, any key and idIsPlace makes the position the id: the third item of
// "SimulationProf" gets id 2. An unreadable item is passed over, and the next one takes its place
// and id.
void Txt_LoadProfileLists(XpdFile* file)
{
    // Record i is item i, whatever its key, with id i.
    const struct {
        const char* entry;
        int capacity;
    } lists[] = {{"RGBProf", 2}, {"SimulationProf", 6}, {"DestinationProf", 1}, {"Simu_CMYKGray", 3}};
    for (const auto& l : lists) {
        OptionListItem* list = ItemList(l.entry);
        RebuildList(file, l.entry, list, Capacity(list, l.capacity), nullptr, 0, true, false, true);
    }
}

void Txt_LoadColorDestinations(XpdFile* file)
{
    static constexpr KeyId kDestinations[] = {{"Text_DestAuto", 0}, {"Img_DestAuto", 0}, {"Graph_DestAuto", 0}};
    const char* const entries[] = {"Text_Destination", "Img_Destination", "Graph_Destination"};
    for (int kind = 0; kind < 3; ++kind) {
        OptionListItem* list = ItemList(entries[kind]);
        XpdEntry entry;
        if (!list || !Xpd_OpenEntry(file, entries[kind], &entry)) continue;
        const KeyId& builtIn = kDestinations[kind];
        WCHAR builtInName[kOptionNameChars];
        // Saved before the records are cleared, because the item's text may be empty and the
        // built-in name is then put back below.
        std::memcpy(builtInName, list[0].name, sizeof builtInName);
        list[0] = OptionListItem{};
        list[1] = OptionListItem{};
        char key[32];
        DWORD text = 0;
        // One record: the first item when it carries the built-in key; any other key ends the list.
        if (entry.items.count == 0 || !ReadArrayItem(file, &entry, 0, key, &text) || !Xpd_NameEquals(key, builtIn.key))
            continue;
        // Reached only for the built-in key. For "Text_Destination" the first item must be
        // "Text_DestAuto"; otherwise both records stay cleared and the list is empty.
        WriteRecord(file, &list[0], builtIn.key, builtIn.id, text);
        if (!list[0].name[0]) std::memcpy(list[0].name, builtInName, sizeof builtInName);
    }
}

// Replaces the face list and gives the new-watermark template the face of the entry's default
// item. A missing entry keeps both as they were.
void Txt_LoadWatermarkFaces(XpdFile* file)
{
    XpdEntry entry;
    if (!Xpd_OpenEntry(file, "WM_Font", &entry)) return;
    std::memset(g_watermarkFaces, 0, sizeof g_watermarkFaces);
    char defaultKey[32] = {};
    Xpd_GetDefaultItemKey(file, "WM_Font", defaultKey, sizeof defaultKey);
    for (DWORD i = 0; i < entry.items.count && i < kWatermarkFaceCount; ++i) {
        char key[32];
        DWORD text = 0;
        if (!ReadArrayItem(file, &entry, i, key, &text)) continue;
        // The row is the item's own index, so an item that could not be read leaves a blank row at
        // its place and does not move the later faces up.
        Xpd_ReadWString(file, text, g_watermarkFaces[i], 32);
        if (defaultKey[0] && Xpd_NameEquals(key, defaultKey)) ReadPackedText(file, text, g_newWatermark.szFontName, 32);
    }
}

void Txt_LoadWatermarks(XpdFile* file, WCHAR* noWatermarkText)
{
    // This one colour goes to the loaded watermarks and to the template, in place of the red and
    // grey set by ResetWatermarks.
    const DWORD grey = Mdl_DefaultOEMDev().WmkInfo.crColor;
    XpdEntry entry;
    if (Xpd_OpenEntry(file, "Watermark", &entry)) {
        // The built-in marks go before any item is read, so an empty title, text or face in the
        // data leaves the field blank and does not fall back to the built-in text.
        for (WatermarkInfo& w : g_watermarks) w = WatermarkInfo{};
        // Advances apart from `i`, since "WM_None" and unreadable items take no slot: if "WM_None"
        // comes first, the second item goes to slot 0. Those items still count towards the limit
        // of the loop, so `next` cannot pass the end of the array.
        int next = 0;
        for (DWORD i = 0; i < entry.items.count && i < kDefaultWatermarkCount; ++i) {
            DWORD offset = 0;
            XpdWatermarkItem item{};
            if (!Xpd_ItemOffset(file, &entry, i, &offset) || !Xpd_ReadRecord(file, offset, &item, sizeof item))
                continue;
            char key[32];
            Xpd_ReadString(file, item.key, key, sizeof key);
            if (Xpd_NameEquals(key, "WM_None")) {
                Xpd_ReadWString(file, item.title, noWatermarkText, kDisplayTextChars);
                continue;
            }
            WatermarkInfo& w = g_watermarks[next++];
            CopyAscii(w.szKey, sizeof w.szKey, key);
            ReadPackedText(file, item.title, w.szWmkTitle, 32);
            ReadPackedText(file, item.text, w.szWmkStr, 129);
            ReadPackedText(file, item.faceName, w.szFontName, 32);
            w.nStyle = static_cast<SHORT>(item.style);
            w.wSize = item.size;
            w.crColor = grey;
            w.nAngle = static_cast<SHORT>(item.angle);
            w.ptWmkPos.x = item.x;
            w.ptWmkPos.y = item.y;
            w.wFrame = item.frame;
            w.bBkGrnd = item.flags[0];
            w.bFstPg = item.flags[1];
            w.bMultiStamp = item.flags[2];
        }
    }
    // Outside the test for the entry, so the template takes the default colour even when there is
    // no "Watermark" entry and the built-in marks stay red.
    g_newWatermark.crColor = grey;
}
