// Expands the compact list sources into records on first use and answers the index and the
// record accessors. The lists live as long as the library; only their display names (and the
// two cover rows of the index) change after they are built.
#include "model/option_lists.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_build.h"
#include "model/option_list_specs.h"
#include "win/wstr.h"

namespace {

using namespace option_list_specs;

struct Value {
    std::string key;
    LONG id;
};

// Expands "key=id;Prefix{01..20}=1;...".
std::vector<Value> ParseValues(std::string_view text)
{
    std::vector<Value> values;
    while (!text.empty()) {
        size_t end = text.find(';');
        std::string_view part = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        size_t equals = part.rfind('=');
        std::string_view key = part.substr(0, equals);
        LONG id = std::atoi(std::string(part.substr(equals + 1)).c_str());
        size_t open = key.find('{');
        if (open == std::string_view::npos) {
            values.push_back({std::string(key), id});
            continue;
        }
        std::string_view range = key.substr(open + 1, key.size() - open - 2);  // "01..20"
        std::string_view first = range.substr(0, range.find(".."));
        int from = std::atoi(std::string(first).c_str());
        int to = std::atoi(std::string(range.substr(range.find("..") + 2)).c_str());
        for (int n = from; n <= to; ++n) {
            char number[16];
            std::snprintf(number, sizeof(number), "%0*d", static_cast<int>(first.size()), n);
            values.push_back({std::string(key.substr(0, open)) + number, id + (n - from)});
        }
    }
    return values;
}

int RecordSize(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Switch: return sizeof(OptionRecordHead);
    case RecordKind::DoubleSides: return sizeof(DoubleSidesRecord);
    case RecordKind::Item: return sizeof(OptionListItem);
    case RecordKind::ItemByte: return sizeof(OptionListItemByte);
    case RecordKind::ItemShort: return sizeof(NupListItem);
    case RecordKind::Column: return sizeof(ColumnListItem);
    case RecordKind::Profile: return sizeof(ProfileListItem);
    }
    return sizeof(OptionRecordHead);
}

// "Nup_op" carries the string id of the same choice in the common property sheet.
SHORT NupStringId(const std::string& key)
{
    static const char* const kNup[] = {"2up", "4up", "6up", "9up", "16up"};
    for (int i = 0; i < 5; ++i)
        if (key == kNup[i]) return static_cast<SHORT>(64866 + i);
    return 0;
}

// The column titles of the entry paper name list.
const char16_t* ColumnTitle(const std::string& key)
{
    static const struct {
        const char* key;
        const char16_t* title;
    } kTitles[] = {
        {"SelectList_No", u"Number"},
        {"SelectList_Name", u"Paper Name"},
        {"SelectList_Type", u"Paper Type"},
        {"SelectList_Weight", u"Paper Weight"},
        {"SelectList_Color", u"Paper Color"},
        {"SelectList_Hole", u"Pre-Punched"},
        {"SelectList_Tray", u"Tray Information"},
    };
    for (const auto& row : kTitles)
        if (key == row.key) return row.title;
    return u"";
}

// A profile's keys in the text, image and graphics lists: "ColAdj_sRGB" is "Text_sRGB",
// "Img_sRGB", "Graph_sRGB"; the downloaded profiles of a kind share one key ("Text_RGBProfDL");
// simulation profiles carry their own key ("Simu_None") three times.
void FillProfile(ProfileListItem& record, const std::string& key)
{
    std::string base = key.rfind("ColAdj_", 0) == 0 ? key.substr(7) : key;
    size_t dl = base.find("_DL");
    record.downloaded = dl != std::string::npos ? 1 : 0;
    if (dl != std::string::npos) base = base.substr(0, dl) + "DL";
    bool simulation = base.rfind("Simu", 0) == 0;
    Mdl_CopyText(record.textKey, sizeof(record.textKey), simulation ? base : "Text_" + base);
    Mdl_CopyText(record.imageKey, sizeof(record.imageKey), simulation ? base : "Img_" + base);
    Mdl_CopyText(record.graphicsKey, sizeof(record.graphicsKey), simulation ? base : "Graph_" + base);
}

void FillRecord(BYTE* at, RecordKind kind, const Value& value, SHORT icon)
{
    OptionRecordHead head{};
    head.size = RecordSize(kind);
    Mdl_CopyText(head.key, sizeof(head.key), value.key);
    head.id = value.id;
    head.icon = icon;
    std::memcpy(at, &head, sizeof(head));
    switch (kind) {
    case RecordKind::DoubleSides: {
        DoubleSidesRecord record{head, value.id, 1};
        std::memcpy(at, &record, sizeof(record));
        break;
    }
    case RecordKind::ItemShort: {
        // The registered strings and the background patterns are slots the device fills.
        const bool deviceSlot =
            value.key.rfind("CPE_MachineSetting", 0) == 0 || value.key.rfind("CPE_CP_Pattern", 0) == 0;
        SHORT extra = deviceSlot ? 1 : NupStringId(value.key);
        std::memcpy(at + offsetof(NupListItem, extra), &extra, sizeof(extra));
        break;
    }
    case RecordKind::Column: Mdl_SetWideField(at + offsetof(ColumnListItem, title), 48, ColumnTitle(value.key)); break;
    case RecordKind::Profile: {
        ProfileListItem record{};
        FillProfile(record, value.key);
        std::memcpy(at + offsetof(ProfileListItem, textKey), record.textKey, 3 * sizeof(record.textKey) + 1);
        break;
    }
    default: break;
    }
}

// Every list built, also those whose index row was later pointed elsewhere, for the free; a
// plain array, so that the lists stay reachable until the process ends.
void* g_built[kFeatureListCount + kOutsideRowCapacity];
size_t g_builtCount = 0;

// One list in its own zeroed block: the records and the end record (size set, key empty).
void* BuildList(RecordKind kind, const char* text, SHORT icon = kOptionIcon)
{
    std::vector<Value> values = ParseValues(text);
    int size = RecordSize(kind);
    BYTE* list = static_cast<BYTE*>(std::calloc(values.size() + 1, size));
    if (!list) return nullptr;
    if (g_builtCount < std::size(g_built)) g_built[g_builtCount++] = list;
    for (size_t i = 0; i < values.size(); ++i) FillRecord(list + i * size, kind, values[i], icon);
    LONG endSize = size;
    std::memcpy(list + values.size() * size, &endSize, sizeof(endSize));
    return list;
}

FeatureListRow g_index[kFeatureListCount + 1];
// The outside lists, one alias among them, and the end row; a plain array, so that the lists stay
// reachable until the process ends.
FeatureListRow g_outside[kOutsideRowCapacity];

// The index rows by name, letter case ignored: slot i holds row + 1 of a name whose folded hash
// probes to i (0 is an empty slot). Only the first row of a name is entered, so a lookup answers
// the row a walk from the top would find. The rows' names never change once built; their lists
// may, so a lookup reads the row's list when it is asked.
constexpr size_t kNameSlots = 1024;  // a power of two, over four times the index rows
static_assert(kNameSlots > 4 * (kFeatureListCount + 1));
int g_nameSlots[kNameSlots];

size_t FoldedHash(std::string_view name)
{
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(wstr::LowerAscii(c))) * 16777619u;
    return hash & (kNameSlots - 1);
}

// The slot of `name`'s row, or the empty slot where it would go.
int* NameSlot(std::string_view name)
{
    for (size_t slot = FoldedHash(name);; slot = (slot + 1) & (kNameSlots - 1)) {
        int& entry = g_nameSlots[slot];
        if (entry == 0 || wstr::EqualAsciiI(g_index[entry - 1].name, name)) return &entry;
    }
}

void IndexNames()
{
    std::memset(g_nameSlots, 0, sizeof g_nameSlots);
    for (int row = 0; g_index[row].name; ++row) {
        int* slot = NameSlot(g_index[row].name);
        if (*slot == 0) *slot = row + 1;
    }
}

void BuildLists()
{
    int row = 0;
    for (int i = 0; i < kOnOffFeatureCount; ++i) {
        std::string name = kOnOffFeatures[i];
        std::string values = name + "OFF=0;" + name + "ON=1";
        g_index[row++] = {kOnOffFeatures[i], BuildList(RecordKind::Switch, values.c_str())};
    }
    for (int i = 0; i < kIndexListCount; ++i)
        g_index[row++] = {kIndexLists[i].name, BuildList(kIndexLists[i].kind, kIndexLists[i].values)};
    for (int i = 0; i < kModelTableFeatureCount; ++i) g_index[row++] = {kModelTableFeatures[i], nullptr};
    g_index[row] = {nullptr, nullptr};
    int outside = 0;
    for (int i = 0; i < kOutsideListCount && outside + 2 < kOutsideRowCapacity; ++i) {
        void* list = BuildList(kOutsideLists[i].kind, kOutsideLists[i].values, kOutsideLists[i].icon);
        g_outside[outside++] = {kOutsideLists[i].name, list};
        // The copy-protect strings are named by either entry.
        if (std::strcmp(kOutsideLists[i].name, "CPE_StringTYPE3_op") == 0) g_outside[outside++] = {"CPE_String", list};
    }
    g_outside[outside] = {nullptr, nullptr};
    IndexNames();
}

void EnsureLists()
{
    if (!g_index[0].name) BuildLists();  // built on first use, not at load
}

}  // namespace

void Mdl_FreeFeatureLists()
{
    for (size_t i = 0; i < g_builtCount; ++i) std::free(g_built[i]);
    g_builtCount = 0;
    std::memset(g_index, 0, sizeof g_index);
    std::memset(g_outside, 0, sizeof g_outside);
    std::memset(g_nameSlots, 0, sizeof g_nameSlots);
}

FeatureListRow* Mdl_FeatureListIndex()
{
    EnsureLists();
    return g_index;
}

void* Mdl_FindFeatureList(const char* feature)
{
    EnsureLists();
    const int entry = *NameSlot(feature ? std::string_view(feature) : std::string_view());
    return entry ? g_index[entry - 1].list : nullptr;
}

const FeatureListRow* Mdl_OutsideOptionLists()
{
    EnsureLists();
    return g_outside;
}

void* Mdl_FindOutsideList(const char* entry, int n)
{
    for (const FeatureListRow* row = Mdl_OutsideOptionLists(); row->name; ++row)
        if (Xpd_NameEquals(row->name, entry) && n-- == 0) return row->list;
    return nullptr;
}

int Mdl_ListRecordSize(const void* list)
{
    LONG size = 0;
    if (list) std::memcpy(&size, list, sizeof(size));
    return size;
}

void* Mdl_ListRecordAt(void* list, int index)
{
    int size = Mdl_ListRecordSize(list);
    if (!list || size < static_cast<int>(sizeof(OptionRecordHead)) || index < 0) return nullptr;
    BYTE* record = static_cast<BYTE*>(list);
    for (int i = 0; i < index; ++i, record += size)
        if (!Mdl_ListRecordKey(record)[0]) return nullptr;
    return Mdl_ListRecordKey(record)[0] ? record : nullptr;
}

int Mdl_ListCount(const void* list)
{
    int count = 0;
    while (Mdl_ListRecordAt(const_cast<void*>(list), count)) ++count;
    return count;
}

const char* Mdl_ListRecordKey(const void* record)
{
    return static_cast<const char*>(record) + offsetof(OptionRecordHead, key);
}

LONG Mdl_ListRecordId(const void* record)
{
    LONG id = 0;
    std::memcpy(&id, static_cast<const BYTE*>(record) + offsetof(OptionRecordHead, id), sizeof(id));
    return id;
}

void* Mdl_FindListRecordById(void* list, LONG id)
{
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        if (Mdl_ListRecordId(record) == id) return record;
    return nullptr;
}

void* Mdl_FindListRecordByKey(void* list, const char* key)
{
    for (int i = 0; void* record = Mdl_ListRecordAt(list, i); ++i)
        if (std::strcmp(Mdl_ListRecordKey(record), key) == 0) return record;
    return nullptr;
}

void Mdl_GetListRecordName(const void* record, WCHAR* out)
{
    std::memset(out, 0, kOptionNameChars * sizeof(WCHAR));
    if (Mdl_ListRecordSize(record) < static_cast<int>(sizeof(OptionListItem))) return;
    std::memcpy(out, static_cast<const BYTE*>(record) + offsetof(OptionListItem, name),
                (kOptionNameChars - 1) * sizeof(WCHAR));
}

void Mdl_SetListRecordName(void* record, const WCHAR* name)
{
    if (Mdl_ListRecordSize(record) < static_cast<int>(sizeof(OptionListItem))) return;
    Mdl_SetWideField(static_cast<BYTE*>(record) + offsetof(OptionListItem, name), kOptionNameChars, name);
}
