// The My Tab record's lists and where they are kept: the catalogue reduced to the groups this
// model has, the chosen list with its defaults from the description data, the two per-user
// values under the printer's key, and the page set that decides whether the user may edit My Tab.
// The stored list comes from a store the user can write: it is taken only when it has its form
// (one separator, an end within its length), a head standing twice counts once, and no walk
// reads past the list's room.
#include <cstring>
#include <vector>

#include "devmode/user_registry.h"
#include "model/model_record.h"
#include "mytab/page_mytab.h"
#include "printer_facts.h"
#include "proc/proc_state.h"
#include "sheet_context.h"
#include "sibling.h"
#include "text_format.h"
#include "ui/ui_common.h"
#include "win/advapi32.h"
#include "win/winspool.h"
#include "xpd/xpd_file.h"

namespace sc = sheet_context;
using namespace mytab;

namespace {

constexpr LONG kCatalogueInts = kCatalogueBytes / sizeof(LONG);
constexpr const WCHAR* kValueNames[] = {u"MyTabData", u"MyTabInfo"};

template <typename T>
T* Allocate(size_t count)
{
    return static_cast<T*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, count * sizeof(T)));
}

template <typename T>
void Release(T*& block)
{
    if (block) GlobalFree(block);
    block = nullptr;
}

bool Contains(const std::vector<LONG>& list, LONG id)
{
    for (LONG value : list)
        if (value == id) return true;
    return false;
}

// Writes left, -1, right, 0 into the record's chosen list; a head standing twice is kept once,
// and what does not fit in the list's room is left out (the separator and the end always fit).
void StoreChosen(MyTabRecord* record, const std::vector<LONG>& left, const std::vector<LONG>& right)
{
    if (!record->chosen || record->chosenCapacity < 2) return;
    std::vector<LONG> seen;
    LONG at = 0;
    const LONG room = record->chosenCapacity - 2;
    auto put = [&](const std::vector<LONG>& column) {
        for (LONG head : column) {
            if (head == 0 || head == kSeparatorEntry || Contains(seen, head) || at >= room) continue;
            seen.push_back(head);
            record->chosen[at++] = head;
        }
    };
    put(left);
    record->chosen[at++] = kSeparatorEntry;
    put(right);
    record->chosen[at] = 0;
}

// A column item of the defaults: at `position` when that is below the items already there, else
// at the end.
void PlaceDefault(std::vector<LONG>& column, int position, LONG head)
{
    if (position >= 0 && position < static_cast<int>(column.size())) column.insert(column.begin() + position, head);
    else column.push_back(head);
}

bool StartsWithNoCase(const char* text, const char* prefix, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b || a == 0) return false;
    }
    return true;
}

bool CanAdminister(HANDLE printer)
{
    WCHAR name[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(printer, name, MAX_PATH) || !name[0]) return false;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE opened = nullptr;
    if (!OpenPrinterW(name, &opened, &defaults)) return false;
    ClosePrinter(opened);
    return true;
}

MyTabRecord* SheetRecord(const PageContext* context)
{
    return context ? Ui_WorkAreaField<MyTabRecord*>(context, sc::kWorkAreaMyTabRecord) : nullptr;
}

}  // namespace

MyTabRecord* Ui_NewMyTabRecord() { return Allocate<MyTabRecord>(1); }

int Ui_MyTabListEnd(const MyTabRecord* record)
{
    if (!record || !record->chosen) return -1;
    for (LONG i = 0; i < record->chosenCapacity; ++i)
        if (record->chosen[i] == 0) return i;
    return -1;
}

int Ui_MyTabListSeparator(const MyTabRecord* record)
{
    const int end = Ui_MyTabListEnd(record);
    for (int i = 0; i < end; ++i)
        if (record->chosen[i] == kSeparatorEntry) return i;
    return -1;
}

void Ui_BuildMyTabCatalogue(const PageContext* context, MyTabRecord* record)
{
    if (!record) record = SheetRecord(context);
    if (!record || record->catalogue) return;
    LONG* out = Allocate<LONG>(kCatalogueInts);
    if (!out) return;
    LONG written = 0, ids = 0, pages = 0;
    const LONG* at = Ui_MyTabCatalogue();
    // Room for the end: a page's key, a group and its end, the page end and the catalogue's end.
    auto fits = [&](LONG more) { return written + more + 2 <= kCatalogueInts; };
    while (*at != 0) {
        const LONG key = *at++;
        bool pageWritten = false;
        while (*at != kPageEnd) {
            const LONG* group = at;
            LONG length = 0;
            while (at[length] != kGroupEnd) ++length;
            at += length + 1;
            if (!Ui_IsControlSupported(context, group[0]) || !fits(length + 2)) continue;
            if (!pageWritten) {
                out[written++] = key;
                pageWritten = true;
                ++pages;
            }
            for (LONG i = 0; i < length; ++i) out[written++] = group[i];
            out[written++] = kGroupEnd;
            ids += length;
        }
        ++at;
        if (pageWritten) out[written++] = kPageEnd;
    }
    out[written] = 0;
    record->catalogue = out;
    record->chosenCapacity = ids + 2;
    record->chosen = Allocate<LONG>(static_cast<size_t>(ids) + 2);
    if (record->chosen) record->chosen[0] = kSeparatorEntry;
    else record->chosenCapacity = 0;
    record->templates = Allocate<MyTabTemplateTable>(1);
    record->usedSlots = Allocate<const MyTabPageSlot*>(kMyTabSlots);
    (void)pages;
}

void Ui_LoadMyTabDefaultsFrom(MyTabRecord* record, XpdFile* file)
{
    if (!record || !record->chosen) return;
    std::vector<LONG> left, right;
    XpdEntry entry;
    XpdListDescriptor list;
    if (file && Xpd_OpenEntry(file, "FeatureSetting", &entry) && Xpd_OpenPairList(file, &entry, &list)) {
        XpdPair pair;
        for (DWORD i = 0; Xpd_ReadPair(file, &list, i, &pair); ++i) {
            if (StartsWithNoCase(pair.key, "MyTab_Left", 10))
                PlaceDefault(left, Xpd_ParseInt(pair.key + 10), Xpd_ParseInt(pair.value));
            else if (StartsWithNoCase(pair.key, "MyTab_Right", 11))
                PlaceDefault(right, Xpd_ParseInt(pair.key + 11), Xpd_ParseInt(pair.value));
        }
    }
    if (left.empty() && right.empty()) {
        record->chosen[0] = kSeparatorEntry;
        record->chosen[1] = 0;
        return;
    }
    StoreChosen(record, left, right);
}

void Ui_LoadMyTabDefaults(MyTabRecord* record)
{
    if (!record || !record->chosen) return;
    Ui_LoadMyTabDefaultsFrom(record, Ui_DescriptionData());
}

void Ui_LoadMyTabList(const PageContext* context)
{
    MyTabRecord* record = SheetRecord(context);
    if (!record || !record->chosen) return;
    DWORD size = 0;
    BYTE* bytes = Ui_ReadMyTabValue(context, &size, 0);
    std::vector<LONG> left, right;
    bool formed = false;
    if (bytes) {
        // The value's integers up to its first 0, with exactly one separator before it.
        const DWORD count = size / sizeof(LONG);
        int separators = 0;
        for (DWORD i = 0; i < count; ++i) {
            LONG value;
            std::memcpy(&value, bytes + i * sizeof(LONG), sizeof value);
            if (value == 0) {
                formed = separators == 1;
                break;
            }
            if (value == kSeparatorEntry) ++separators;
            else (separators ? right : left).push_back(value);
        }
        GlobalFree(bytes);
    }
    if (formed) StoreChosen(record, left, right);
    else Ui_LoadMyTabDefaults(record);
}

void Ui_SaveMyTabList(const PageContext* context)
{
    const MyTabRecord* record = SheetRecord(context);
    const int end = Ui_MyTabListEnd(record);
    if (end < 0) return;
    std::vector<BYTE> bytes((end + 1) * sizeof(LONG));
    std::memcpy(bytes.data(), record->chosen, bytes.size());
    Ui_WriteMyTabValue(context, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
}

BOOL Ui_GetMyTabRegPath(const PageContext* context, LPWSTR out)
{
    out[0] = 0;
    HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(printer, printerName, MAX_PATH) || !Mdl_GetPrinterDriverName(printer, driverName, nullptr))
        return FALSE;
    const WCHAR* name = printerName;
    while (*name == u'\\') ++name;
    Txt_Format(out, kKeyPathChars, u"Software\\%s\\%s\\%s",
               {TextFormatArg::Text(Mdl_VendorWord()), TextFormatArg::Text(driverName), TextFormatArg::Text(name)});
    return TRUE;
}

BYTE* Ui_ReadMyTabValue(const PageContext* context, DWORD* size, int which)
{
    if (size) *size = 0;
    WCHAR path[kKeyPathChars];
    HKEY key = nullptr;
    if (!Ui_GetMyTabRegPath(context, path) ||
        RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    const WCHAR* name = kValueNames[which == 1 ? 1 : 0];
    DWORD bytes = 0;
    BYTE* block = nullptr;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &bytes) == ERROR_SUCCESS && bytes != 0) {
        block = Allocate<BYTE>(bytes);
        if (block && RegQueryValueExW(key, name, nullptr, nullptr, block, &bytes) != ERROR_SUCCESS) Release(block);
    }
    RegCloseKey(key);
    if (block && size) *size = bytes;
    return block;
}

void Ui_WriteMyTabValue(const PageContext* context, const BYTE* bytes, DWORD size, int which)
{
    if (!bytes) return;
    WCHAR path[kKeyPathChars];
    if (!Ui_GetMyTabRegPath(context, path)) return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kValueNames[which == 1 ? 1 : 0], 0, REG_BINARY, bytes, size);
    RegCloseKey(key);
}

bool Ui_MyTabEditingAllowed(const MyTabPageSet& set)
{
    return (set.open == 1 && (set.edit == 1 || set.edit == 2)) || (set.open == 2 && set.edit == 2);
}

BOOL Ui_GetMyTabPageSet(HWND page)
{
    MyTabRecord* record = Ui_GetMyTabRecord(page, nullptr);
    if (!record) return FALSE;
    if (!record->pageSet) record->pageSet = Allocate<MyTabPageSet>(1);
    if (!record->pageSet) return FALSE;
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(page, DWLP_USER));
    const ModelRecord* m = Ui_Model();
    MyTabPageSet set{};
    if (m) {
        HANDLE printer = Mdl_GetPrinterHandle(context);
        if (Mdl_IsPrinterConnection(printer)) set = {m->MyTab_Open_Client, m->MyTab_Edit_Client};
        else if (CanAdminister(printer)) set = {m->MyTab_Open, m->MyTab_Edit};
        else set = {m->MyTab_Open_User, m->MyTab_Edit_User};
    }
    *record->pageSet = set;
    return TRUE;
}

void Ui_FreeMyTabPanelState(MyTabRecord* record)
{
    if (!record) return;
    if (record->controls) {
        for (LONG i = 0; i < record->clonedCount; ++i)
            if (record->controls[i] && IsWindow(record->controls[i])) DestroyWindow(record->controls[i]);
    }
    Release(record->controls);
    Release(record->savedProcedures);
    if (record->templates) {
        for (MyTabTemplateCopy& copy : record->templates->pages) {
            Release(copy.bytes);
            copy.size = 0;
        }
        record->templates->count = 0;
    }
    Release(record->helpPairs);
    if (record->flags & kMyTabRebuild) return;
    Release(record->templates);
    Release(record->usedSlots);
    Release(record->catalogue);
    Release(record->chosen);
    record->chosenCapacity = 0;
    Release(record->clones);
    record->clonedCount = 0;
    record->usedPages = 0;
}

void Ui_FreeMyTabRecord(MyTabRecord* record)
{
    if (!record) return;
    record->flags &= ~kMyTabRebuild;
    Ui_FreeMyTabPanelState(record);
    Release(record->pageSet);
    GlobalFree(record);
}
