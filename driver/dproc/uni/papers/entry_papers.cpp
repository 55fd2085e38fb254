// Entry papers: the sheet's list, its registry cache, the device queries, the enabled-entries map
// and the combo boxes that offer the papers by name.
#include "papers/entry_papers.h"

#include <cstring>
#include <vector>

#include "auth/auth_settings.h"
#include "cst/cst_device_rules.h"
#include "cst/cst_tables.h"
#include "devmode/user_registry.h"
#include "dialog_helpers.h"
#include "model/media_lists.h"
#include "model/option_lists.h"
#include "model/sheet_helpers.h"
#include "port_address.h"
#include "printer_facts.h"
#include "proc/proc_helpers.h"
#include "proc/proc_messages.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "text_format.h"
#include "ui/ui_combo_tips.h"
#include "ui/ui_common.h"
#include "ui/ui_modal.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace sc = sheet_context;

namespace {

// Keeps the sheet's list of entry papers, a count followed by 257 records inside the page work
// area, and feeds the combos and texts from it. The list comes from the registry cache or from the
// device, whose report is converted, copied over the sheet's list and then completed with the
// trays that hold each paper. Record 0 stands for no paper and record i has id i; the enabled map,
// the combos and the validity test rest on that. Combo rows carry pointers into these records, so
// a new list is written in place.
constexpr int kAutoTray = 7;
constexpr int kWarningCaption = 7, kNoAnswerMessage = 154, kNotSupportedMessage = 153, kNoneTip = 672;

// The device functions are found by name among the slots at each call. A name without a slot gives
// null, so each caller tests the result before using it.
template <typename Function>
Function Bound(const char* name)
{
    for (int i = 0; i < kDeviceSlotCount; ++i)
        if (std::strcmp(Mdl_DeviceSlotName(i), name) == 0) return reinterpret_cast<Function>(Mdl_DeviceSlot(i));
    return nullptr;
}

using EntryPaperStatusCall = BOOL (*)(LPCSTR, int*, DeviceEntryPaperName*);
using PrinterInfoCall = BOOL (*)(LPCSTR, int*, int, void*, int, EntryPaperTrayRequest*);

void SetCount(BYTE* list, LONG count) { std::memcpy(list, &count, sizeof count); }

// The id of the first item whose key equals `key` (letter case ignored); 0 when none does.
template <typename Item>
LONG IdOfKey(const Item* table, const char* key, size_t keyChars)
{
    // A key that fills its field has no ending zero, so up to 32 characters are copied into a
    // buffer that always ends in one.
    char text[33] = {};
    std::memcpy(text, key, keyChars < 32 ? keyChars : 32);
    if (!text[0]) return 0;
    const Item* item = Mdl_FindItemByKey(const_cast<Item*>(table), text);
    return item ? item->id : 0;
}

template <typename Item>
void NameOfId(const Item* table, LONG id, WCHAR out[48])
{
    out[0] = 0;
    const Item* item = Mdl_FindItemById(const_cast<Item*>(table), id);
    if (item) wstr::Copy(out, 48, wstr::View(item->name));
}

DWORD WeightUnit(const PageContext* context)
{
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    return oem ? oem->byWeightUnitDoc : 0;
}

// Looks up the device address of the sheet; 0 when one was found.
int DeviceAddress(PageContext* context, char address[64])
{
    address[0] = 0;
    Mdl_RefreshDeviceAddress(nullptr, context);
    WCHAR printerName[MAX_PATH] = {};
    Mdl_GetPrinterName(Mdl_GetPrinterHandle(context), printerName, MAX_PATH);
    return Prn_QueryDeviceAddress(0, Mdl_DeviceLibrary(), printerName, Mdl_GetDevOption(context), nullptr, address);
}

// The device's list into a fresh 257-record list; FALSE when the device function fails.
BOOL ReadDeviceList(const char* address, std::vector<EntryPaperRecord>& fresh, LONG* count)
{
    *count = 0;
    const auto status = Bound<EntryPaperStatusCall>("DDProc_EntryPaperNameStatus");
    if (!status) return FALSE;
    std::vector<DeviceEntryPaperName> device(kMaxEntryPapers);
    int reported = 0;
    WaitCursor cursor;
    Ui_InitWaitCursor(&cursor);
    cursor.Show();
    const BOOL ok = status(address, &reported, device.data());
    cursor.Hide();
    if (!ok) return FALSE;
    // The list has room for 256 entries: a longer report is cut there.
    if (reported < 0) reported = 0;
    if (reported > kMaxEntryPapers) reported = kMaxEntryPapers;
    // Cleared in full, so that the trays of the new records start out empty:
    // Prn_AssignEntryPaperTrays counts on that.
    fresh.assign(kEntryPaperRecords, EntryPaperRecord{});
    Prn_ConvertDeviceEntryPapers(device.data(), fresh.data(), reported);
    *count = reported;
    return TRUE;
}

// Copies all 257 records and not just `count`, so nothing of a longer old list stays behind. The
// caller has made sure that the sheet has a list and that `fresh` is full size. The trays of the
// old records go too and have to be assigned again.
void ReplaceSheetList(PageContext* context, const std::vector<EntryPaperRecord>& fresh, LONG count)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    SetCount(list, count);
    std::memcpy(Prn_EntryPaperRecords(list), fresh.data(), kEntryPaperRecordBytes);
}

BOOL DeleteCacheValue(HANDLE printer, const WCHAR* name)
{
    HKEY key = nullptr;
    if (!Prn_OpenPrinterUserKey(printer, &key)) return FALSE;
    const LSTATUS status = RegDeleteValueW(key, name);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

}  // namespace

// Each page combo has its own bit in a record's `unavailable`, so one paper can be refused for the
// back cover and allowed for the front. Prn_MarkEntryPaperAvailability sets the bits and
// Prn_DrawEntryPaperItem reads them, so both have to get them here. The per-page list shares bit 1
// with kEntryPaperCombo, and an id that is not listed gets 0.
LONG Prn_EntryPaperComboBit(int comboId)
{
    switch (comboId) {
    case kEntryPaperCombo: return 1;
    case kFrontCoverEntryCombo: return 2;
    case kBackCoverEntryCombo: return 4;
    case kPbCoverEntryCombo: return 8;
    case kPerPageValueCombo: return 1;
    default: return 0;
    }
}

LONG Prn_EntryPaperCount(const BYTE* list)
{
    if (!list) return 0;
    LONG count = 0;
    std::memcpy(&count, list, sizeof count);
    // Held between 0 and 256, so loops over the count stay inside the records even when the stored
    // number is out of range: -3 gives 0 and 300 gives 256.
    return count < 0 ? 0 : (count > kMaxEntryPapers ? kMaxEntryPapers : count);
}

EntryPaperRecord* Prn_EntryPaperRecords(BYTE* list)
{
    return list ? reinterpret_cast<EntryPaperRecord*>(list + sizeof(LONG)) : nullptr;
}

BYTE* Prn_SheetEntryPapers(const PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    return area ? area + sc::kWorkAreaEntryPapers : nullptr;
}

// ---- Registry cache ----

BOOL Prn_OpenPrinterUserKey(HANDLE printer, HKEY* out)
{
    if (!out) return FALSE;
    *out = nullptr;
    WCHAR path[260] = {};
    if (!Auth_FormatPrinterKeyPath(printer, path)) return FALSE;
    if (Mdl_CreateUserRegKey(nullptr, 1, path, out) != ERROR_SUCCESS) {
        *out = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL Prn_LoadEntryPaperCache(PageContext* context)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    if (!list) return FALSE;
    // Set to 0 first, so that each failure below leaves an empty list instead of the old one.
    SetCount(list, 0);
    HANDLE printer = Mdl_GetPrinterHandle(context);
    HKEY key = nullptr;
    if (!Prn_OpenPrinterUserKey(printer, &key)) return FALSE;
    LONG count = 0;
    const EntryPaperCache cache =
        Prn_ReadEntryPaperCache(key, reinterpret_cast<BYTE*>(Prn_EntryPaperRecords(list)), &count);
    RegCloseKey(key);
    if (cache == EntryPaperCache::Read) {
        SetCount(list, count);
        return TRUE;
    }
    // Only a damaged cache is wiped, with both registry values deleted so that the next load does
    // not meet it again. The result is FALSE either way.
    if (cache != EntryPaperCache::Damaged) return FALSE;
    std::memset(Prn_EntryPaperRecords(list), 0, kEntryPaperRecordBytes);
    DeleteCacheValue(printer, kEntryPaperCountValue);
    DeleteCacheValue(printer, kEntryPaperListValue);
    return FALSE;
}

BOOL Prn_SaveEntryPaperCache(PageContext* context)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    if (!list) return FALSE;
    HKEY key = nullptr;
    if (!Prn_OpenPrinterUserKey(Mdl_GetPrinterHandle(context), &key)) return FALSE;
    const DWORD count = static_cast<DWORD>(Prn_EntryPaperCount(list));
    BOOL written = FALSE;
    if (RegSetValueExW(key, kEntryPaperCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) ==
        ERROR_SUCCESS) {
        // The list value is the records with a check DWORD behind them, worked out from this
        // buffer, so the records have to be copied in first.
        std::vector<BYTE> cache(kEntryPaperCacheBytes);
        std::memcpy(cache.data(), Prn_EntryPaperRecords(list), kEntryPaperRecordBytes);
        const DWORD check = Prn_EntryPaperCheckValue(cache.data());
        std::memcpy(cache.data() + kEntryPaperRecordBytes, &check, sizeof check);
        written = RegSetValueExW(key, kEntryPaperListValue, 0, REG_BINARY, cache.data(),
                                 static_cast<DWORD>(cache.size())) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

// ---- The device's list ----

void Prn_ConvertDeviceEntryPapers(const DeviceEntryPaperName* device, EntryPaperRecord* out, int count)
{
    if (!out) return;
    // Record 0 is written even when there is no report, as the entry for no paper. `out` needs one
    // record more than `count`: report entry 0 becomes record 1 with id 1, entry 255 becomes
    // record 256.
    EntryPaperRecord& none = out[0];
    none.id = 0;
    std::memset(none.name, 0, sizeof none.name);
    std::memset(none.number, 0, sizeof none.number);
    none.mediaType = none.weight = none.color = 0;
    none.prePunched = 0;
    if (!device) return;
    if (count > kMaxEntryPapers) count = kMaxEntryPapers;
    const ModelRecord* model = Ui_Model();
    for (int k = 0; k < count; ++k) {
        const DeviceEntryPaperName& d = device[k];
        EntryPaperRecord& r = out[k + 1];
        r.id = static_cast<SHORT>(k + 1);
        WCHAR name[128] = {};
        std::memcpy(name, d.name, sizeof name);
        name[127] = 0;
        Mdl_SetWideField(r.name, 128, name);
        char number[17] = {};
        std::memcpy(number, d.number, 16);
        WCHAR wideNumber[17] = {};
        MultiByteToWideChar(CP_ACP, 0, number, -1, wideNumber, 17);
        Mdl_SetWideField(r.number, 16, wideNumber);
        if (!model) continue;
        // The device gives its properties as keys, and the model's tables turn them into ids. A
        // key the tables do not know becomes 0, and without a model the ids stay as the caller
        // left them.
        r.mediaType = static_cast<SHORT>(IdOfKey(model->MediaTypeTable, d.mediaType, sizeof d.mediaType));
        r.weight = static_cast<SHORT>(IdOfKey(model->MediaWeightTable, d.weight, sizeof d.weight));
        r.color = static_cast<SHORT>(IdOfKey(model->MediaColorTable, d.colour, sizeof d.colour));
        r.prePunched =
            static_cast<BYTE>(IdOfKey(model->MediaPrePunchedTable, d.prePunched, sizeof d.prePunched) & 0xFF);
    }
}

// Compares from record 1, since record 0 is no paper. Names that differ only in letter case are
// equal, and the number and the trays are not looked at. When one of the lists is null, the answer
// is TRUE unless both counts are 0.
BOOL Prn_IsEntryPaperListChanged(const EntryPaperRecord* fresh, const EntryPaperRecord* sheet, LONG freshCount,
                                 LONG sheetCount)
{
    if (freshCount != sheetCount) return TRUE;
    if (!fresh || !sheet) return freshCount != 0;
    for (LONG i = 1; i <= freshCount && i <= kMaxEntryPapers; ++i) {
        WCHAR a[128], b[128];
        Mdl_GetWideField(fresh[i].name, 128, a);
        Mdl_GetWideField(sheet[i].name, 128, b);
        if (!wstr::EqualI(wstr::View(a), wstr::View(b)) || fresh[i].mediaType != sheet[i].mediaType ||
            fresh[i].weight != sheet[i].weight || fresh[i].color != sheet[i].color ||
            fresh[i].prePunched != sheet[i].prePunched)
            return TRUE;
    }
    return FALSE;
}

BOOL Prn_QueryEntryPaperTrays(HWND, PageContext*, const char* address, EntryPaperTrayRequest* requests)
{
    if (!requests) return FALSE;
    // Cleared first: unused requests keep an empty tray key, and Prn_AssignEntryPaperTrays skips
    // those.
    std::memset(requests, 0, kEntryPaperTrayRequests * sizeof(EntryPaperTrayRequest));
    const ModelRecord* model = Ui_Model();
    int used = 0;
    for (const InTrayItem* item = model ? model->InTrayTable : nullptr;
         item && item->key[0] && used < kEntryPaperTrayRequests; ++item) {
        // The auto tray is left out without using up a request, so the filled ones stay next to
        // each other.
        if (item->id == kAutoTray) continue;
        wstr::CopyAscii(requests[used++].trayKey, 32, item->key);
    }
    const auto ask = Bound<PrinterInfoCall>("DDProc_GetPrinterInfo_MIB");
    if (!ask) return FALSE;
    int modelOk = 0;
    if (!ask(address, &modelOk, 0, nullptr, kEntryPaperTrayRequests, requests)) return FALSE;
    return modelOk ? TRUE : FALSE;
}

// Matches each paper with the device's answers by name, letter case included, and adds the id of
// each tray whose answer names it. Expects records whose trays were just cleared, as after
// ReplaceSheetList: a second run would add the same trays again behind the first ones. A paper
// takes ten trays at most and the rest are dropped.
void Prn_AssignEntryPaperTrays(PageContext* context, const EntryPaperTrayRequest* requests)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    const ModelRecord* model = Ui_Model();
    if (!list || !requests || !model) return;
    EntryPaperRecord* records = Prn_EntryPaperRecords(list);
    const LONG count = Prn_EntryPaperCount(list);
    for (LONG i = 1; i <= count; ++i) {
        WCHAR name[128];
        Mdl_GetWideField(records[i].name, 128, name);
        int filled = 0;
        while (filled < 10 && records[i].trays[filled]) ++filled;
        for (int t = 0; t < kEntryPaperTrayRequests; ++t) {
            WCHAR held[128];
            Mdl_GetWideField(requests[t].entryPaperName, 128, held);
            if (!requests[t].trayKey[0] || wstr::View(held) != wstr::View(name)) continue;
            char key[33] = {};
            std::memcpy(key, requests[t].trayKey, 32);
            for (const InTrayItem* item = model->InTrayTable; item && item->key[0] && filled < 10; ++item)
                if (Mdl_KeyEquals(item->key, key)) records[i].trays[filled++] = static_cast<SHORT>(item->id);
        }
    }
}

// An unchanged list returns TRUE at once, without asking for trays or writing the cache. After a
// change the order matters: the new list replaces the old one, the trays are assigned to it, and
// only then is the cache saved, so that it holds the trays as well. When the trays cannot be read,
// the cache stays as it was. The enabled map is not touched here.
BOOL Prn_UpdateEntryPapersFromDevice(HWND page, PageContext* context, const char* address)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    if (!list || !address) return FALSE;
    std::vector<EntryPaperRecord> fresh;
    LONG count = 0;
    if (!ReadDeviceList(address, fresh, &count)) return FALSE;
    if (!Prn_IsEntryPaperListChanged(fresh.data(), Prn_EntryPaperRecords(list), count, Prn_EntryPaperCount(list)))
        return TRUE;
    ReplaceSheetList(context, fresh, count);
    std::vector<EntryPaperTrayRequest> trays(kEntryPaperTrayRequests);
    if (!Prn_QueryEntryPaperTrays(page, context, address, trays.data())) return FALSE;
    Prn_AssignEntryPaperTrays(context, trays.data());
    Prn_SaveEntryPaperCache(context);
    return TRUE;
}

BOOL Prn_QueryEntryPapersQuietly(HWND page, PageContext* context)
{
    char address[64];
    if (DeviceAddress(context, address) != 0) return FALSE;
    return Prn_UpdateEntryPapersFromDevice(page, context, address);
}

// Reads the list anew in steps, each of which ends with a message when it fails. Unlike
// Prn_UpdateEntryPapersFromDevice it replaces the list even when nothing has changed, enables all
// the papers it found and does not write the registry cache.
BOOL Prn_AcquireEntryPapers(HWND dialog, PageContext* context)
{
    char address[64] = {};
    // A printer that did not answer is told with the address asked and where that is set.
    auto fail = [dialog, &address](int message) {
        if (message == kNoAnswerMessage) Ui_MsgBoxNoAnswer(dialog, address);
        else Ui_MsgBoxNum(dialog, kWarningCaption, message, 0, MB_ICONWARNING, 0, 0);
        return FALSE;
    };
    BYTE* list = Prn_SheetEntryPapers(context);
    if (!list) return fail(kNoAnswerMessage);
    if (DeviceAddress(context, address) != 0) {
        address[0] = 0;
        return fail(kNoAnswerMessage);
    }
    const auto ask = Bound<PrinterInfoCall>("DDProc_GetPrinterInfo_MIB");
    int modelOk = 0;
    // Asked with no tray requests, to learn only whether the printer answers and is supported. No
    // answer gives message 154; an answer with modelOk at 0 gives 153.
    if (!ask || !ask(address, &modelOk, 0, nullptr, 0, nullptr)) return fail(kNoAnswerMessage);
    if (!modelOk) return fail(kNotSupportedMessage);
    std::vector<EntryPaperRecord> fresh;
    LONG count = 0;
    if (!ReadDeviceList(address, fresh, &count)) return fail(kNoAnswerMessage);
    ReplaceSheetList(context, fresh, count);
    std::vector<EntryPaperTrayRequest> trays(kEntryPaperTrayRequests);
    if (!Prn_QueryEntryPaperTrays(dialog, context, address, trays.data())) return fail(kNoAnswerMessage);
    Prn_AssignEntryPaperTrays(context, trays.data());
    if (OEMDEV* oem = Mdl_GetOEMDev(context)) {
        // Prn_EnableEntryPapers only adds bits, so the old map is cleared first. The new map has
        // to be finished before the page entries are checked against it.
        std::memset(oem->abEntryPaperEnable, 0, sizeof oem->abEntryPaperEnable);
        Prn_EnableEntryPapers(oem->abEntryPaperEnable, count);
    }
    Prn_ClearDisabledPageEntryPapers(context);
    return TRUE;
}

// ---- Enabled entries ----

int Prn_IsEntryPaperEnabled(const BYTE* map, LONG id)
{
    // There are three results, so callers compare with a fixed number: 1 enabled, 0 not enabled,
    // -1 for an id above 256. Id 0, no paper, is enabled even without a map.
    if (id == 0) return 1;
    if (id > kMaxEntryPapers) return -1;
    if (id < 0 || !map) return 0;
    const LONG bit = id - 1;
    // The highest bit of a byte comes first: id 1 is 0x80 of byte 0, and id 10 is bit 9, so 0x40
    // of byte 1.
    return (map[bit / 8] & (0x80 >> (bit % 8))) ? 1 : 0;
}

// Enables ids 1 to `count` in the bit order Prn_IsEntryPaperEnabled reads; 3 papers turn an empty
// first byte into 0xE0. Bits already set stay, so a caller who wants an exact map clears it first.
// A count above 256 fills the map and returns 0.
int Prn_EnableEntryPapers(BYTE* map, LONG count)
{
    if (!map) return 0;
    const LONG set = count > kMaxEntryPapers ? kMaxEntryPapers : count;
    for (LONG bit = 0; bit < set; ++bit) map[bit / 8] |= static_cast<BYTE>(0x80 >> (bit % 8));
    return count > kMaxEntryPapers ? 0 : 1;
}

// Has to run after the enabled map has changed, since page entries keep an id and a name of their
// own. Both are reset together to no paper; entries that are still enabled stay as they are.
void Prn_ClearDisabledPageEntryPapers(PageContext* context)
{
    BYTE* area = Mdl_GetPageWorkArea(context);
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!area || !oem) return;
    WCHAR none[48];
    Prn_EntryPaperNoneText(none);
    for (int l = 0; l < kInterSheetLists; ++l) {
        InterSheetList* list = nullptr;
        std::memcpy(&list, area + sc::kWorkAreaSheetLists + l * sizeof list, sizeof list);
        if (!list || list->pageCount <= 0 || !list->pages) continue;
        for (LONG p = 0; p < list->pageCount; ++p) {
            ISPerPage& entry = list->pages[p];
            if (Prn_IsEntryPaperEnabled(oem->abEntryPaperEnable, entry.nEntryPaperNameIndex) != 0) continue;
            entry.nEntryPaperNameIndex = 0;
            Mdl_SetWideField(entry.szUserMediaName, 64, none);
        }
    }
}

// ---- Texts ----

void Prn_EntryPaperNoneText(WCHAR out[48])
{
    out[0] = 0;
    void* list = Mdl_FindFeatureList("SelectEntryPaperName");
    if (void* record = list ? Mdl_FindListRecordByKey(list, "EntryNameNoSet") : nullptr)
        Mdl_GetListRecordName(record, out);
}

// The six cells are number, name, type, weight, colour and punching, in the order the list dialog
// numbers its columns. A cell has room for 48 characters, so code that needs the full name reads
// the record. What the model does not know stays empty.
void Prn_FormatEntryPaperTexts(const PageContext* context, const EntryPaperRecord* record, WCHAR out[6][48])
{
    for (int i = 0; i < 6; ++i) out[i][0] = 0;
    if (!record) return;
    WCHAR number[16], name[128];
    Mdl_GetWideField(record->number, 16, number);
    Mdl_GetWideField(record->name, 128, name);
    wstr::Copy(out[0], 48, wstr::View(number));
    wstr::Copy(out[1], 48, wstr::View(name));
    const ModelRecord* model = Ui_Model();
    if (!model) return;
    NameOfId(model->MediaTypeTable, record->mediaType, out[2]);
    if (const MediaWeightItem* weight = Mdl_FindItemById(model->MediaWeightTable, record->weight))
        if (const WCHAR* text = Mdl_GetMediaWeightText(weight, static_cast<int>(WeightUnit(context))))
            wstr::Copy(out[3], 48, wstr::View(text));
    NameOfId(model->MediaColorTable, record->color, out[4]);
    NameOfId(model->MediaPrePunchedTable, record->prePunched, out[5]);
}

void Prn_FormatEntryPaperTrays(const PageContext* context, const WCHAR* name, WCHAR out[341])
{
    out[0] = 0;
    BYTE* list = Prn_SheetEntryPapers(context);
    const ModelRecord* model = Ui_Model();
    if (!list || !name || !model) return;
    std::u16string text;
    const EntryPaperRecord* records = Prn_EntryPaperRecords(list);
    for (int i = 0; i < kEntryPaperRecords; ++i) {
        WCHAR own[128];
        Mdl_GetWideField(records[i].name, 128, own);
        if (!own[0] || wstr::View(own) != wstr::View(name)) continue;
        for (int t = 0; t < 10 && records[i].trays[t]; ++t) {
            const InTrayItem* tray = Mdl_FindItemById(model->InTrayTable, records[i].trays[t]);
            if (!text.empty()) text += u", ";
            if (tray) text += wstr::View(tray->name);
        }
    }
    wstr::Copy(out, 341, text);
}

// Row 0 is no paper and shows a fixed message. The other rows show number, type, weight, colour
// and punching, each behind its column title; the name is left out.
BOOL Prn_GetEntryPaperTip(HWND dialog, int comboId, int index, WCHAR* out, int capacity)
{
    if (!out || capacity <= 0) return FALSE;
    out[0] = 0;
    if (index < 0) return FALSE;
    if (index == 0) {
        WCHAR tip[257] = {};
        Ui_GetMessageText(MessageTable::ToolTip, kNoneTip, tip, 257);
        Cst_ConvertNewlineEscapes(tip);
        wstr::Copy(out, static_cast<size_t>(capacity), wstr::View(tip));
        return out[0] ? TRUE : FALSE;
    }
    const LRESULT data = SendDlgItemMessageW(dialog, comboId, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data == 0 || data == CB_ERR) return FALSE;
    const auto* record = reinterpret_cast<const EntryPaperRecord*>(data);
    WCHAR texts[6][48];
    Prn_FormatEntryPaperTexts(Mdl_GetPageContext(dialog), record, texts);
    void* columns = Mdl_FindFeatureList("SelectViewName");
    auto title = [columns](const char* key, WCHAR buffer[48]) {
        buffer[0] = 0;
        if (void* row = columns ? Mdl_FindListRecordByKey(columns, key) : nullptr) Mdl_GetListRecordName(row, buffer);
        return TextFormatArg::Text(buffer);
    };
    // One buffer for each title, so that a later title does not overwrite an earlier one before
    // the text is put together.
    WCHAR t0[48], t1[48], t2[48], t3[48], t4[48];
    Txt_Format(out, static_cast<size_t>(capacity), u"%s: %s\n%s: %s\n%s: %s\n%s: %s\n%s: %s",
               {title("SelectList_No", t0), TextFormatArg::Text(texts[0]), title("SelectList_Type", t1),
                TextFormatArg::Text(texts[2]), title("SelectList_Weight", t2), TextFormatArg::Text(texts[3]),
                title("SelectList_Color", t3), TextFormatArg::Text(texts[4]), title("SelectList_Hole", t4),
                TextFormatArg::Text(texts[5])});
    return TRUE;
}

// Tells whether a saved reference still means the same paper. The id alone is not enough, because
// papers are numbered by their place in the device's list: when an earlier one is removed there,
// id 3 becomes another paper. So type, weight, colour and punching have to agree too; the name is
// not compared. Id 0 is not valid here, although it counts as enabled.
BOOL Prn_IsEntryPaperRefValid(const BYTE* workArea, const EntryPaperRef* reference)
{
    if (!workArea || !reference) return FALSE;
    BYTE* list = const_cast<BYTE*>(workArea) + sc::kWorkAreaEntryPapers;
    const SHORT id = reference->nEntryNameIndex;
    if (id < 1 || id > Prn_EntryPaperCount(list)) return FALSE;
    const EntryPaperRecord* record = Prn_FindEntryPaper(list, id);
    if (!record || record->name[0] == 0) return FALSE;
    return record->mediaType == reference->nValueMediaType && record->weight == reference->nValueMediaWeight &&
           record->color == reference->nValueMediaColor && record->prePunched == reference->nValueMediaPunch;
}

// ---- Combos ----

void Prn_FillEntryPaperCombo(HWND dialog, PageContext* context, int comboId)
{
    SendDlgItemMessageW(dialog, comboId, CB_RESETCONTENT, 0, 0);
    BYTE* list = Prn_SheetEntryPapers(context);
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!list || !oem) return;
    EntryPaperRecord* records = Prn_EntryPaperRecords(list);
    WCHAR none[48];
    Prn_EntryPaperNoneText(none);
    Mdl_SetWideField(records[0].name, 128, none);
    const LONG count = Prn_EntryPaperCount(list);
    for (LONG i = 0; i <= count; ++i) {
        if (Prn_IsEntryPaperEnabled(oem->abEntryPaperEnable, records[i].id) != 1) continue;
        // Record i must have id i; a record that breaks this is left out, since references and the
        // map find papers by id.
        if (i > 0 && records[i].id != i) continue;
        WCHAR name[128];
        Mdl_GetWideField(records[i].name, 128, name);
        // CB_INSERTSTRING with -1 appends and does not sort, unlike CB_ADDSTRING in a sorted
        // combo, so no paper stays row 0. Prn_GetEntryPaperComboSel and Prn_GetEntryPaperTip rely
        // on that.
        const LRESULT at = SendDlgItemMessageW(dialog, comboId, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(name));
        if (at >= 0)
            SendDlgItemMessageW(dialog, comboId, CB_SETITEMDATA, static_cast<WPARAM>(at),
                                reinterpret_cast<LPARAM>(&records[i]));
    }
}

void Prn_SelectEntryPaperCombo(HWND dialog, int comboId, const EntryPaperRef* reference)
{
    if (!reference) return;
    const LRESULT count = SendDlgItemMessageW(dialog, comboId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(dialog, comboId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data == 0 || data == CB_ERR) return;
        if (reinterpret_cast<const EntryPaperRecord*>(data)->id == reference->nEntryNameIndex) {
            SendDlgItemMessageW(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // The combo does not offer the paper, so the choice falls back to row 0, no paper. The
    // reference itself is not changed.
    SendDlgItemMessageW(dialog, comboId, CB_SETCURSEL, 0, 0);
}

BOOL Prn_GetEntryPaperComboSel(HWND dialog, int comboId, EntryPaperRef* out)
{
    if (!out) return FALSE;
    const LRESULT selected = SendDlgItemMessageW(dialog, comboId, CB_GETCURSEL, 0, 0);
    // No selection leaves `out` as it was, whereas row 0 counts as a choice and clears it.
    if (selected < 0) return FALSE;
    if (selected == 0) {
        Prn_ClearEntryPaperRef(out);
        return TRUE;
    }
    const LRESULT data = SendDlgItemMessageW(dialog, comboId, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (data == 0 || data == CB_ERR) return FALSE;
    const auto* record = reinterpret_cast<const EntryPaperRecord*>(data);
    WCHAR name[128];
    Mdl_GetWideField(record->name, 128, name);
    Mdl_SetWideField(out->szValueEntryName, 128, name);
    out->nEntryNameIndex = record->id;
    out->nValueMediaType = record->mediaType;
    out->nValueMediaWeight = record->weight;
    out->nValueMediaColor = record->color;
    out->nValueMediaPunch = record->prePunched;
    return TRUE;
}

// Has to run before the combo is drawn: it works out for each record whether the device refuses
// the paper's weight for `tray`, and stores the answer and the icon where Prn_DrawEntryPaperItem
// finds them. A record holding bits 1 and 4 that is refused for the combo with bit 8 goes from 5
// to 13, and back to 5 once it is allowed.
void Prn_MarkEntryPaperAvailability(HWND, PageContext* context, int tray, int comboId, BOOL perfectBinding)
{
    BYTE* list = Prn_SheetEntryPapers(context);
    const LONG bit = Prn_EntryPaperComboBit(comboId);
    if (!list || !bit) return;
    EntryPaperRecord* records = Prn_EntryPaperRecords(list);
    for (int i = 0; i < kEntryPaperRecords; ++i) {
        EntryPaperRecord& r = records[i];
        r.icon = kEntryPaperIcon;
        const BOOL refused = Cst_DeviceRefusesEntryPaper(r.weight, tray, comboId, 6, nullptr,
                                                         static_cast<BYTE>(perfectBinding ? 1 : 0), 0);
        // The per-page value list marks a record as a whole: the pages recompute their own bits
        // when the per-page dialog has closed.
        if (comboId == kPerPageValueCombo) r.unavailable = refused ? 1 : 0;
        else if (refused) r.unavailable |= bit;
        else r.unavailable &= ~bit;
        // A pre-punched sheet cannot be a perfect-binding cover.
        if (comboId == kPbCoverEntryCombo && r.prePunched) r.unavailable |= bit;
    }
}

BOOL Prn_DrawEntryPaperItem(HWND page, const DRAWITEMSTRUCT* item)
{
    if (!item) return FALSE;
    // An item id of -1 means an empty combo, which has only the focus mark to draw.
    if (item->itemID != static_cast<UINT>(-1)) {
        if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
            Ui_FillItemBackground(item);
            const auto* record = reinterpret_cast<const EntryPaperRecord*>(item->itemData);
            if (record) {
                WCHAR name[128];
                Mdl_GetWideField(record->name, 128, name);
                const LONG bit = Prn_EntryPaperComboBit(static_cast<int>(item->CtlID));
                Mdl_DrawIconTextItem(item, (record->unavailable & bit) ? record->icon : 0, name);
            }
        }
        if ((item->itemAction & ODA_FOCUS) || ((item->itemState & ODS_FOCUS) && GetFocus() == item->hwndItem))
            Ui_DrawItemFocus(item);
    } else {
        Ui_DrawItemFocus(item);
    }
    (void)page;
    return TRUE;
}

// ---- Media type of the chosen tray ----

void Prn_SelectMediaTypeCombo(HWND page, PageContext* context, int comboId)
{
    const ModelRecord* model = Ui_Model();
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!model || !oem) return;
    LONG media = oem->nMediaType;
    // The media type of the settings counts, unless the model keeps a type per tray and a fixed
    // tray is chosen: then that tray's own type is taken.
    if (model->PaperSourceTraySetting && oem->nDefaultSource != kAutoTray) {
        const BYTE index = Mdl_GetTrayInfoIndex(nullptr, oem->nDefaultSource, oem);
        if (index >= 10) return;
        media = oem->PTInfoEach[index].nPaperType2;
    }
    const LRESULT count = SendDlgItemMessageW(page, comboId, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT data = SendDlgItemMessageW(page, comboId, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        if (data == 0 || data == CB_ERR) continue;
        if (reinterpret_cast<const OptionRecordHead*>(data)->id == media) {
            SendDlgItemMessageW(page, comboId, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
    // -1 clears the selection, so a type the combo does not offer is not shown as another one.
    SendDlgItemMessageW(page, comboId, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The media type can be chosen only on the auto tray; with a fixed tray the type is the tray's
// own, so the control is disabled and control 1108 is shown. Models without a type per tray are
// left alone.
void Prn_EnableMediaTypeControls(HWND page, PageContext* context)
{
    const ModelRecord* model = Ui_Model();
    const OEMDEV* oem = Mdl_GetOEMDev(context);
    if (!model || !oem || !model->PaperSourceTraySetting) return;
    HWND control = GetDlgItem(page, model->MediaTypeDetail ? 1898 : 1003);
    HWND stop = GetDlgItem(page, 1108);
    if (oem->nDefaultSource == kAutoTray) {
        if (stop) ShowWindow(stop, SW_HIDE);
        // The control's own style bit is read, not IsWindowVisible, which also asks the parents
        // and would say no while the page is still hidden.
        if (control && (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE)) EnableWindow(control, TRUE);
    } else {
        if (stop) ShowWindow(stop, SW_SHOW);
        if (control) EnableWindow(control, FALSE);
    }
}
