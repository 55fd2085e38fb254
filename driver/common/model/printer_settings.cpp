// Printer data of the settings model: the administrator-fixed settings "DD-FixSetting", the
// secure-print rules that depend on them, and the device's custom papers "M-CustomPaperData".
// Values are read whole into a local copy and checked before the caller's record changes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "model/device_options.h"
#include "win/advapi32.h"
#include "win/winspool.h"

namespace {

// Shared by the whole module: Mdl_BuildDeviceCustomPaperData fills it,
// Mdl_AddDeviceCustomPaperTray adds trays to it and Mdl_WriteDeviceCustomPaperData stores it.
// Reading the printer's value back does not touch it.
DeviceCustomPaperData g_deviceCustomPaperData;

// Reads a printer data value of exactly `size` bytes into `out`; FALSE for any other size.
bool ReadExactPrinterData(HANDLE printer, const char16_t* name, void* out, DWORD size)
{
    // The API takes a non-const name pointer, so it gets a writable copy.
    std::u16string valueName = name;
    std::vector<BYTE> buffer(size);
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer, valueName.data(), &type, buffer.data(), size, &needed);
    // A longer value already fails in the call for want of room; a shorter one succeeds and shows
    // only in `needed`. `out` is untouched in both cases.
    if (error != ERROR_SUCCESS || needed != size) return false;
    std::memcpy(out, buffer.data(), size);
    return true;
}

// Overwrites the last byte whatever it holds, so text that fills the field loses its last
// character.
void Terminate(char* field, size_t size) { field[size - 1] = 0; }

}  // namespace

BOOL Mdl_ReadFixSettingList(HANDLE printer, FixSettingList* out)
{
    if (!out) return FALSE;
    // Cleared before the read, so after a failure the caller holds an empty list, in which no
    // setting counts as fixed.
    std::memset(out, 0, sizeof(*out));
    FixSettingList list{};
    if (!printer || !ReadExactPrinterData(printer, u"DD-FixSetting", &list, sizeof(list))) return FALSE;
    list.count = std::clamp<LONG>(list.count, 0, kFixSettingEntries);
    // Covers all entries, not just the first `count`.
    for (FixSettingEntry& entry : list.entry) {
        Terminate(entry.key, sizeof(entry.key));
        Terminate(entry.value, sizeof(entry.value));
    }
    *out = list;
    return TRUE;
}

BOOL Mdl_IsFixedSetting(const FixSettingList* list, LPCSTR key)
{
    if (!list || !key) return FALSE;
    // The list may not have come through Mdl_ReadFixSettingList, so the count is bounded and each
    // key ended again here, on copies because the list is const.
    LONG count = std::clamp<LONG>(LONG{list->count}, 0, kFixSettingEntries);
    for (LONG i = 0; i < count; ++i) {
        char stored[sizeof(list->entry[i].key)];
        std::memcpy(stored, list->entry[i].key, sizeof(stored));
        Terminate(stored, sizeof(stored));
        if (Xpd_NameEquals(stored, key)) return TRUE;
    }
    return FALSE;
}

// The model chooses the source: 1 takes the device option's own field, 2 looks the option up
// through `table`, and any other value means no forced secure print.
BOOL Mdl_IsFixSecurePrint(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table)
{
    if (!model || !devOption) return FALSE;
    if (model->FixSecurePrint == 1) return devOption->FixSecurePrint == 1;
    if (model->FixSecurePrint == 2)
        return Mdl_IsDevOptionValue(devOption, table, "OpFixSecurePrint", "EnaOpFixSecurePrint");
    return FALSE;
}

BOOL Mdl_IsSecurePrintForced(const ModelRecord* model, const DevOption* devOption, const DeviceOptionEntry* table,
                             const FixSettingList* fixed)
{
    // An output method the administrator fixed wins over forced secure print.
    return Mdl_IsFixSecurePrint(model, devOption, table) && !Mdl_IsFixedSetting(fixed, "OutputMethod");
}

BOOL Mdl_IsSecurePrintForcedForPrinter(const ModelRecord* model, const DevOption* devOption,
                                       const DeviceOptionEntry* table, HANDLE printer)
{
    FixSettingList fixed{};
    if (Mdl_ReadFixSettingList(printer, &fixed)) return Mdl_IsSecurePrintForced(model, devOption, table, &fixed);
    // Without a readable list nothing counts as fixed, so the device option alone decides.
    return Mdl_IsFixSecurePrint(model, devOption, table);
}

DeviceCustomPaperData* Mdl_DeviceCustomPaperData() { return &g_deviceCustomPaperData; }

// `papers` must point to kDeviceCustomPapers records. Trays are cleared too, so they have to be
// added after this call. Null leaves the shared data empty.
int Mdl_BuildDeviceCustomPaperData(const DeviceCustomPaper* papers)
{
    DeviceCustomPaperData& data = g_deviceCustomPaperData;
    std::memset(&data, 0, sizeof(data));
    if (!papers) return 0;
    // The display orders in use, lowest first: record 0 always counts, the others when used. Taking
    // the distinct values instead of every number between the lowest and the highest gives the
    // same entries without a walk over the whole 32-bit range.
    std::vector<LONG> orders{papers[0].displayOrder};
    for (int i = 1; i < kDeviceCustomPapers; ++i)
        if (papers[i].name[0]) orders.push_back(papers[i].displayOrder);
    std::sort(orders.begin(), orders.end());
    // unique drops only neighbouring duplicates, hence the sort before it: 3, 1, 3 becomes 1, 3.
    orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
    for (LONG order : orders) {
        const DeviceCustomPaper* first = nullptr;
        // Of several named papers with one display order, only the first in the array is taken.
        for (int i = 0; i < kDeviceCustomPapers && !first; ++i)
            if (papers[i].name[0] && papers[i].displayOrder == order) first = &papers[i];
        // Happens when record 0 has no name and no named paper shares its order.
        if (!first) continue;
        char name[sizeof(data.entry[0].name)] = {};
        std::memcpy(name, first->name, std::min(sizeof(name) - 1, strnlen(first->name, sizeof(first->name))));
        bool repeated = false;
        // Compared as stored, after any shortening; the paper with the lower display order keeps
        // the name.
        for (LONG e = 0; e < data.count; ++e) repeated = repeated || std::strcmp(data.entry[e].name, name) == 0;
        if (repeated) continue;
        DeviceCustomPaperEntry& entry = data.entry[data.count];
        entry.used = 1;
        std::memcpy(entry.name, name, sizeof(name));
        entry.width = first->width;
        entry.length = first->length;
        // Ids follow the entries kept, not the array positions: skipped papers leave no gap, and
        // the third entry gets the first id plus 2.
        entry.paperId = static_cast<SHORT>(kFirstDeviceCustomPaperId + data.count);
        ++data.count;
        ++data.count2;
    }
    return 0;
}

// Trays run from 1 to 20 because 0 marks a free slot. FALSE also when no entry has the name or its
// ten slots are taken.
BOOL Mdl_AddDeviceCustomPaperTray(int tray, LPCSTR name)
{
    if (tray < 1 || tray > 20 || !name || !name[0]) return FALSE;
    DeviceCustomPaperData& data = g_deviceCustomPaperData;
    LONG count = std::clamp<LONG>(data.count, 0, kDeviceCustomPapers);
    for (LONG e = 0; e < count; ++e) {
        DeviceCustomPaperEntry& entry = data.entry[e];
        // The length test refuses a name that could match only on its first bytes.
        if (strncmp(entry.name, name, sizeof(entry.name)) != 0 || std::strlen(name) >= sizeof(entry.name)) continue;
        for (int slot = 0; slot < 10; ++slot) {
            if (entry.trays[slot] != 0) continue;
            entry.trays[slot] = tray;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL Mdl_WriteDeviceCustomPaperData(HANDLE printer)
{
    if (!printer) return FALSE;
    std::u16string valueName = u"M-CustomPaperData";
    // Stored as the raw structure; the reader accepts exactly this size, so changing the layout's
    // size makes values stored earlier unreadable.
    return SetPrinterDataW(printer, valueName.data(), REG_BINARY, reinterpret_cast<LPBYTE>(&g_deviceCustomPaperData),
                           sizeof(g_deviceCustomPaperData)) == ERROR_SUCCESS;
}

// Returns 0 on success and -1 on failure. A failed read empties only `reserved` and the count, so
// entries in `out` must not be used without checking the count.
int Mdl_ReadDeviceCustomPaperData(HANDLE printer, DeviceCustomPaperData* out)
{
    if (!printer || !out) return -1;
    out->reserved = 0;
    out->count = 0;
    DeviceCustomPaperData data{};
    if (!ReadExactPrinterData(printer, u"M-CustomPaperData", &data, sizeof(data))) return -1;
    // Bounds both counts, so a stored -1 becomes 0 and loops over the entries stay inside the
    // array.
    data.count = std::clamp<LONG>(data.count, 0, kDeviceCustomPapers);
    data.count2 = std::clamp<LONG>(data.count2, 0, kDeviceCustomPapers);
    for (DeviceCustomPaperEntry& entry : data.entry) Terminate(entry.name, sizeof(entry.name));
    *out = data;
    return 0;
}
