// The sheet's paper and output-paper lists: built from the model's tables, the sheet's copy of
// "CustomPaperData" (with the device's custom papers merged in on models that register papers on
// the device) and the spooler's forms, kept in the page work area and hooked into the constraint
// engine's rows. Lists are sized from what was actually gathered, never from an estimate.
#include "papers/paper_lists.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cst/cst_control_table.h"
#include "cst/cst_engine.h"
#include "cst/cst_sheet_queries.h"
#include "cst/cst_work_area.h"
#include "model.h"
#include "model/option_lists.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "win/advapi32.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "custom_paper_units.h"

namespace {

// Set in the code of a spooler form together with its 1-based place in the enumeration: the first
// form gets 0x1001, the third 0x1003. Prn_BuildOutputPaperList picks the forms out of the paper
// list by this bit.
constexpr LONG kServerFormCode = 0x1000;
constexpr int kListNameChars = 47;          // names are cut to this many characters and terminated
constexpr int kDeviceListNameChars = 23;    // a device paper's name in the lists
constexpr int kDeviceRecordNameChars = 10;  // ... in "CustomPaperData"

// Copies the bytes out, because the work area is a raw block and an offset into it need not be
// aligned for T. T has to be trivially copyable.
template <typename T>
T ReadField(const BYTE* area, size_t offset)
{
    T value;
    std::memcpy(&value, area + offset, sizeof value);
    return value;
}

template <typename T>
void WriteField(BYTE* area, size_t offset, T value)
{
    std::memcpy(area + offset, &value, sizeof value);
}

// `capacity` bounds the reading of a source that may lack a terminator, `maxChars` bounds the text
// written. The terminator comes on top of that, so `out` needs room for maxChars + 1 units. A null
// `text` gives an empty name.
void CopyName(WCHAR* out, const WCHAR* text, size_t capacity, int maxChars)
{
    int n = 0;
    while (text && n < maxChars && static_cast<size_t>(n) < capacity && text[n]) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
}

// An ASCII name (system code page) as UTF-16, at most `maxChars` characters.
void WidenName(WCHAR* out, const char* text, size_t capacity, int maxChars)
{
    // The name may fill its field without a terminator, so at most 63 bytes go into a zeroed
    // buffer, which then ends the string. The zeroed `wide` and its forced last unit keep the
    // result terminated even when the conversion fails.
    char terminated[64] = {};
    std::memcpy(terminated, text, std::min(capacity, sizeof terminated - 1));
    WCHAR wide[64] = {};
    MultiByteToWideChar(CP_ACP, 0, terminated, -1, wide, 64);
    wide[63] = 0;
    CopyName(out, wide, 64, maxChars);
}

// The base of the entries that don't come from the model's tables. The code goes into both
// `item.id` and `paperCode`; sizes, margins and name stay zero until the caller fills them.
PaperListEntry AddedEntry(const char* key, LONG code)
{
    PaperListEntry entry{};
    entry.item.size = sizeof(PaperListEntry);
    std::strncpy(entry.item.key, key, sizeof entry.item.key - 1);
    entry.item.id = code;
    entry.item.icon = kAddedPaperIcon;
    entry.paperCode = code;
    return entry;
}

// A model item's leading OptionListItem fields, resized to a list entry.
template <typename Item>
PaperListEntry ModelEntry(const Item& model)
{
    PaperListEntry entry{};
    // Relies on the model item starting with the same fields as OptionListItem. The size copied
    // along is that of the model's record, so it is replaced next; Prn_PaperListEntrySize tells
    // these entries from other records by it.
    std::memcpy(&entry.item, &model, sizeof(OptionListItem));
    entry.item.size = sizeof(PaperListEntry);
    CopyName(entry.item.name, model.name, kOptionNameChars, kListNameChars);
    entry.paperCode = model.id;
    return entry;
}

PaperListEntry UserEntry(const CustomPaperEntry& paper, const char* key)
{
    PaperListEntry entry = AddedEntry(key, paper.paperCode);
    CopyName(entry.item.name, paper.name, std::size(paper.name), kListNameChars);
    // `width` and `length` are in tenths of a millimetre, while the micro fields keep the stored
    // thousandths, so a size that is no whole tenth isn't lost.
    entry.width = CustomPaperTenths(paper.width);
    entry.length = CustomPaperTenths(paper.length);
    entry.widthMicro = paper.width;
    entry.lengthMicro = paper.length;
    // The stored imageable area runs from (left, top) to (right, bottom); margins are its
    // distances from the four edges.
    entry.margins[0] = paper.margins[0] / 100;
    entry.margins[1] = paper.margins[1] / 100;
    // With a width of 210000 and a right edge at 205000 this gives (210000 - 205000) / 100 = 50, a
    // right margin of 5 mm.
    entry.margins[2] = (paper.width - paper.margins[2]) / 100;
    entry.margins[3] = (paper.length - paper.margins[3]) / 100;
    entry.unit = static_cast<USHORT>(paper.flag);
    return entry;
}

bool DevicePapersWanted(const CustomPaperData* papers)
{
    return papers && Ui_Model() && Ui_Model()->SetCustomPaper_Device;
}

void AppendUserPapers(std::vector<PaperListEntry>& list, const CustomPaperData* papers, const char* key)
{
    if (!papers) return;
    // The count is stored data, so it is held to the user part of the array. Device papers merged
    // behind the user papers lie past `count` and are not added here.
    const int users = std::clamp<int>(papers->count, 0, kMaxUserPapers);
    for (int i = 0; i < users; ++i) list.push_back(UserEntry(papers->entry[i], key));
}

// The spooler's level-1 forms of `printer`; empty when the enumeration fails.
std::vector<BYTE> EnumServerForms(HANDLE printer, DWORD* count)
{
    *count = 0;
    DWORD needed = 0, returned = 0;
    // The call without a buffer is expected to fail and report the bytes needed. If it succeeds
    // there are no forms, and a failure for another reason also ends with an empty result.
    if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0)
        return {};
    // The buffer holds the FORM_INFO_1W records and also the strings their `pName` members point
    // to, so it must outlive every use of the records.
    std::vector<BYTE> buffer(needed);
    if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned)) return {};
    *count = std::min<DWORD>(returned, static_cast<DWORD>(buffer.size() / sizeof(FORM_INFO_1W)));
    return buffer;
}

void AppendServerForms(std::vector<PaperListEntry>& list, HANDLE printer, const CustomPaperData* papers)
{
    DWORD count = 0;
    std::vector<BYTE> buffer = EnumServerForms(printer, &count);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
    // Spooler forms take their margins from the model's "UserPaper" item. Without a model or that
    // item the margins stay 0.
    const PaperSizeItem* userPaper = Ui_Model() ? Mdl_FindItemByKey(Ui_Model()->PaperSizeTable, "UserPaper") : nullptr;
    const ServerFormFilter usable(papers);
    for (DWORD i = 0; i < count; ++i) {
        int within = 0;
        if (!usable.Usable(forms[i], &within)) continue;
        // The number comes from the place in the full enumeration, not among the forms kept: if
        // the first form is skipped, the second still gets 0x1002.
        PaperListEntry entry = AddedEntry(kServerPaperKey, kServerFormCode | static_cast<LONG>(i + 1));
        // `pName` is a terminated string, so the capacity is set out of reach and only the 47
        // characters limit the copy.
        CopyName(entry.item.name, forms[i].pName, 0x7FFFFFFF, kListNameChars);
        entry.width = forms[i].Size.cx / 100;
        entry.length = forms[i].Size.cy / 100;
        entry.widthMicro = forms[i].Size.cx;
        entry.lengthMicro = forms[i].Size.cy;
        if (userPaper) std::copy(std::begin(userPaper->margins), std::end(userPaper->margins), entry.margins);
        // Kept for Prn_BuildOutputPaperList, which takes over just the forms marked 1 here.
        entry.withinLimits = within;
        list.push_back(entry);
    }
}

// A LocalAlloc copy of `list` with the empty end entry; null when there is nothing to copy or no
// memory.
int Publish(const std::vector<PaperListEntry>& list, PaperListEntry** out)
{
    *out = nullptr;
    if (list.empty()) return 0;
    // LPTR zeroes the block, so the extra entry has an empty key, which is where loops over the
    // list stop. The returned count leaves it out. The block is released with LocalFree in
    // Prn_FreePaperLists.
    auto* block = static_cast<PaperListEntry*>(LocalAlloc(LPTR, (list.size() + 1) * sizeof(PaperListEntry)));
    if (!block) return 0;
    std::memcpy(block, list.data(), list.size() * sizeof(PaperListEntry));
    *out = block;
    return static_cast<int>(list.size());
}

// The rows keep the pointer itself, not a copy, so `items` has to stay allocated until the rows
// are hooked to something else.
void HookRows(const char* feature, void* items)
{
    FeatureControlRow* table = Cst_ControlTable();
    if (!table) return;
    for (int row : Cst_RowsOfFeature(feature)) table[row].items = items;
}

void HookModelTables()
{
    HookRows("PaperSize", Ui_Model() ? Ui_Model()->PaperSizeTable : nullptr);
    HookRows("OutPaperSize", Ui_Model() ? Ui_Model()->OutPaperSizeTable : nullptr);
}

}  // namespace

// Returns FALSE and leaves `size` untouched for a record of another size, such as an item of the
// model's own table. The sizes are in tenths of a millimetre.
BOOL Prn_PaperListEntrySize(const BYTE* item, LONG size[2])
{
    if (Mdl_ListRecordSize(item) != static_cast<int>(sizeof(PaperListEntry))) return FALSE;
    PaperListEntry entry;
    std::memcpy(&entry, item, sizeof entry);
    size[0] = entry.width;
    size[1] = entry.length;
    return TRUE;
}

// Both counts are used as array bounds later, so they are clamped in the record itself before
// anything reads or merges papers.
void Prn_HoldCustomPaperCounts(CustomPaperData* papers)
{
    if (!papers) return;
    papers->count = static_cast<SHORT>(std::clamp<int>(papers->count, 0, kMaxUserPapers));
    papers->deviceCount = static_cast<SHORT>(std::clamp<int>(papers->deviceCount, 0, kDeviceCustomPapers));
}

void Prn_AppendDeviceCustomPapers(std::vector<PaperListEntry>& list, const DeviceCustomPaperData* table,
                                  const char* key)
{
    if (!table) return;
    const int count = std::clamp<int>(table->count, 0, kDeviceCustomPapers);
    for (int i = 0; i < count; ++i) {
        const DeviceCustomPaperEntry& paper = table->entry[i];
        PaperListEntry entry = AddedEntry(key, paper.paperId);
        WidenName(entry.item.name, paper.name, sizeof paper.name, kDeviceListNameChars);
        // The device's table already holds tenths of a millimetre, so nothing is divided here as
        // it is for user papers.
        entry.width = paper.width;
        entry.length = paper.length;
        list.push_back(entry);
    }
}

void Prn_MergeDeviceCustomPapers(CustomPaperData* papers, const DeviceCustomPaperData* table)
{
    if (!papers) return;
    Prn_HoldCustomPaperCounts(papers);
    const int users = papers->count;
    // Clears everything behind the user papers, including device papers merged earlier, so
    // repeated merges replace them instead of piling up. A null table therefore just removes them.
    std::fill(std::begin(papers->entry) + users, std::end(papers->entry), CustomPaperEntry{});
    const int available = table ? std::clamp<int>(table->count, 0, kDeviceCustomPapers) : 0;
    // The record has room for 29 papers; device papers beyond it are left out.
    const int count = std::min(available, kCustomPaperEntries - users);
    // With 20 user papers and 15 on the device, min(15, 29 - 20) = 9 are merged, into entries 20
    // to 28.
    for (int i = 0; i < count; ++i) {
        const DeviceCustomPaperEntry& paper = table->entry[i];
        CustomPaperEntry& entry = papers->entry[users + i];
        WidenName(entry.name, paper.name, sizeof paper.name, kDeviceRecordNameChars);
        // The record stores thousandths of a millimetre: a device width of 2100 becomes 210000.
        entry.width = paper.width * 100;
        entry.length = paper.length * 100;
        // Left and top stay 0 from the clearing above, so with right and bottom at the full size
        // the imageable area is the whole sheet.
        entry.margins[2] = entry.width;
        entry.margins[3] = entry.length;
        entry.paperCode = paper.paperId;
    }
    papers->deviceCount = static_cast<SHORT>(count);
}

// The order of the list is model papers, user papers, device papers, spooler forms. A null
// `papers` leaves out both the user and the device papers.
int Prn_BuildPaperList(HANDLE printer, const CustomPaperData* papers, BOOL withForms, PaperListEntry** out)
{
    if (!out) return 0;
    std::vector<PaperListEntry> list;
    if (Ui_Model() && Ui_Model()->PaperSizeTable) {
        for (const PaperSizeItem* item = Ui_Model()->PaperSizeTable; item->key[0]; ++item) {
            PaperListEntry entry = ModelEntry(*item);
            entry.width = item->width;
            entry.length = item->length;
            std::copy(std::begin(item->margins), std::end(item->margins), entry.margins);
            list.push_back(entry);
        }
    }
    AppendUserPapers(list, papers, kCustomPaperKey);
    // Read from the device table rather than from the merged record, so papers that found no room
    // among the record's 29 entries are still listed.
    if (DevicePapersWanted(papers)) Prn_AppendDeviceCustomPapers(list, Mdl_DeviceCustomPaperData(), kCustomPaperKey);
    if (withForms && printer) AppendServerForms(list, printer, papers);
    return Publish(list, out);
}

// Needs the finished paper list, since the spooler forms are copied from its entries instead of
// being enumerated again. With a null `paperList` the result has no forms.
int Prn_BuildOutputPaperList(const CustomPaperData* papers, const PaperListEntry* paperList, PaperListEntry** out)
{
    if (!out) return 0;
    std::vector<PaperListEntry> list;
    if (Ui_Model() && Ui_Model()->OutPaperSizeTable)
        for (const OutPaperSizeItem* item = Ui_Model()->OutPaperSizeTable; item->key[0]; ++item)
            list.push_back(ModelEntry(*item));
    AppendUserPapers(list, papers, kOutCustomPaperKey);
    if (DevicePapersWanted(papers)) Prn_AppendDeviceCustomPapers(list, Mdl_DeviceCustomPaperData(), kOutCustomPaperKey);
    for (const PaperListEntry* entry = paperList; entry && entry->item.key[0]; ++entry)
        if ((entry->paperCode & kServerFormCode) && entry->withinLimits == 1) list.push_back(*entry);
    return Publish(list, out);
}

BOOL Prn_BuildPaperLists(HWND, WPARAM, LPARAM, PageContext* context)
{
    // The sheet's lists are hooked into the sheet's own control table.
    CstSheetScope sheetEngine(context);
    BYTE* area = Mdl_GetPageWorkArea(context);
    // Lists already built are left alone and FALSE is returned, until Prn_FreePaperLists resets
    // the flag.
    if (!area || cst_work_area::Read(area, cst_work_area::kPaperListsBuilt)) return FALSE;
    HANDLE printer = Mdl_GetPrinterHandle(context);
    if (printer == reinterpret_cast<HANDLE>(-1)) printer = nullptr;
    CustomPaperData* papers = Prn_SheetCustomPaperData(area);
    Prn_ReadCustomPaperData(printer, papers);
    Prn_HoldCustomPaperCounts(papers);
    const DevOption* devOption = Mdl_GetDevOption(context);
    const bool withForms = devOption && devOption->UseServerForm;
    if (printer && Ui_Model() && Ui_Model()->SetCustomPaper_Device) {
        DeviceCustomPaperData* table = Mdl_DeviceCustomPaperData();
        // A failed read empties the shared table, so the merge below drops the device papers from
        // the record. This has to come before the lists are built, because they read the same
        // table.
        if (Mdl_ReadDeviceCustomPaperData(printer, table) != 0) *table = DeviceCustomPaperData{};
        Prn_MergeDeviceCustomPapers(papers, table);
        std::u16string valueName = u"CustomPaperData";
        SetPrinterDataW(printer, valueName.data(), REG_BINARY, reinterpret_cast<BYTE*>(papers),
                        sizeof(CustomPaperData));
    }
    int count = 0;
    PaperListEntry* list = const_cast<PaperListEntry*>(Prn_SheetPaperList(area, &count));
    // A list already in the work area is reused; building another would overwrite the only pointer
    // through which the first is freed.
    if (!list) {
        count = Prn_BuildPaperList(printer, papers, withForms, &list);
        WriteField(area, sheet_context::kWorkAreaPaperList, list);
        WriteField<LONG>(area, sheet_context::kWorkAreaPaperListCount, count);
    }
    int outCount = 0;
    PaperListEntry* outList = const_cast<PaperListEntry*>(Prn_SheetOutputPaperList(area, &outCount));
    if (!outList) {
        outCount = Prn_BuildOutputPaperList(papers, list, &outList);
        WriteField(area, sheet_context::kWorkAreaOutPaperList, outList);
        WriteField<LONG>(area, sheet_context::kWorkAreaOutPaperListCount, outCount);
    }
    // When nothing was built the rows keep the items they had.
    if (list) HookRows("PaperSize", list);
    if (outList) HookRows("OutPaperSize", outList);
    cst_work_area::Write(area, cst_work_area::kPaperListsBuilt, 1);
    return TRUE;
}

void Prn_FreePaperLists(HWND page, LPARAM)
{
    CstSheetScope sheetEngine(Mdl_GetPageContext(page));
    // The rows go back to the model's tables before the lists are freed; in the other order they
    // would point to released memory for a while.
    HookModelTables();
    BYTE* area = Mdl_GetPageWorkArea(Mdl_GetPageContext(page));
    if (!area) return;
    for (size_t pointer : {sheet_context::kWorkAreaPaperList, sheet_context::kWorkAreaOutPaperList}) {
        auto* list = ReadField<PaperListEntry*>(area, pointer);
        if (list) LocalFree(list);
        // With the pointer cleared, a repeated call frees nothing twice and the next build
        // allocates a new list.
        WriteField<PaperListEntry*>(area, pointer, nullptr);
    }
    WriteField<LONG>(area, sheet_context::kWorkAreaPaperListCount, 0);
    WriteField<LONG>(area, sheet_context::kWorkAreaOutPaperListCount, 0);
    cst_work_area::Write(area, cst_work_area::kPaperListsBuilt, 0);
}

// The list still belongs to the work area, so callers must not free it or keep it past
// Prn_FreePaperLists. Without a work area the result is null and the count 0.
const PaperListEntry* Prn_SheetPaperList(const BYTE* workArea, int* count)
{
    if (count) *count = workArea ? ReadField<LONG>(workArea, sheet_context::kWorkAreaPaperListCount) : 0;
    return workArea ? ReadField<PaperListEntry*>(workArea, sheet_context::kWorkAreaPaperList) : nullptr;
}

const PaperListEntry* Prn_SheetOutputPaperList(const BYTE* workArea, int* count)
{
    if (count) *count = workArea ? ReadField<LONG>(workArea, sheet_context::kWorkAreaOutPaperListCount) : 0;
    return workArea ? ReadField<PaperListEntry*>(workArea, sheet_context::kWorkAreaOutPaperList) : nullptr;
}

// Points into the work area itself, so changes made through it, such as the clamping and merging
// in Prn_BuildPaperLists, change the sheet's copy.
CustomPaperData* Prn_SheetCustomPaperData(BYTE* workArea)
{
    return workArea ? reinterpret_cast<CustomPaperData*>(workArea + sheet_context::kWorkAreaCustomPaperData) : nullptr;
}
