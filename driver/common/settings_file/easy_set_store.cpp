// Easy Set records, the sheet's list of them, and their stores. A stored set is its 780-byte
// header followed at once by its body; the sets of one store lie back to back and are cut into
// values of 16,384 bytes ("EasySetData0001", ...), counted by "EasySetDataCnt".
#include "settings_file/easy_set_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devmode/devmode_ops.h"
#include "list_merge.h"
#include "devmode/doc_defaults.h"
#include "oemdev_values.h"
#include "printer_facts.h"
#include "text_format.h"
#include "win/advapi32.h"
#include "win/errors.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"

namespace {

struct DocumentDeleter {
    void operator()(SettingsText* d) const { Es_FreeSettingsText(d); }
};
using Document = std::unique_ptr<SettingsText, DocumentDeleter>;

constexpr DWORD kMaxChunks = 9999;  // the chunk number has four digits
constexpr DWORD kOrderValueBytes = 192;

std::u16string ChunkName(DWORD n)
{
    WCHAR text[32] = {};
    Txt_Format(text, 32, u"EasySetData%04d", {TextFormatArg::Number(n)});
    return std::u16string(wstr::View(text));
}

std::u16string OrderName(DWORD n)
{
    WCHAR text[32] = {};
    Txt_Format(text, 32, u"EasySetOrder%02d", {TextFormatArg::Number(n)});
    return std::u16string(wstr::View(text));
}

void CopyText(WCHAR* field, size_t chars, LPCWSTR text)
{
    std::memset(field, 0, chars * sizeof(WCHAR));
    if (text) wstr::Copy(field, chars, wstr::View(text));
}

// The values of one store: printer data of a printer, or values of a registry key.
class ValueStore {
public:
    virtual ~ValueStore() = default;
    // Up to `capacity` bytes; false when missing, unreadable or larger.
    virtual bool Get(const std::u16string& name, std::vector<BYTE>* out, DWORD capacity) = 0;
    virtual DWORD Set(const std::u16string& name, DWORD type, const BYTE* data, DWORD size) = 0;
    virtual DWORD Delete(const std::u16string& name) = 0;
};

class PrinterDataStore : public ValueStore {
public:
    explicit PrinterDataStore(HANDLE printer) : printer_(printer) {}
    bool Get(const std::u16string& name, std::vector<BYTE>* out, DWORD capacity) override
    {
        std::u16string n = name;
        out->assign(std::max<DWORD>(capacity, 1), 0);
        DWORD type = 0, needed = 0;
        if (GetPrinterDataW(printer_, n.data(), &type, out->data(), capacity, &needed) != ERROR_SUCCESS) return false;
        out->resize(std::min(needed, capacity));
        return true;
    }
    DWORD Set(const std::u16string& name, DWORD type, const BYTE* data, DWORD size) override
    {
        std::u16string n = name;
        return SetPrinterDataW(printer_, n.data(), type, const_cast<BYTE*>(data), size);
    }
    DWORD Delete(const std::u16string& name) override
    {
        std::u16string n = name;
        return DeletePrinterDataW(printer_, n.data());
    }

private:
    HANDLE printer_;
};

class RegistryStore : public ValueStore {
public:
    explicit RegistryStore(HKEY key) : key_(key) {}
    bool Get(const std::u16string& name, std::vector<BYTE>* out, DWORD capacity) override
    {
        out->assign(std::max<DWORD>(capacity, 1), 0);
        DWORD size = capacity;
        if (RegQueryValueExW(key_, name.c_str(), nullptr, nullptr, out->data(), &size) != ERROR_SUCCESS) return false;
        out->resize(std::min(size, capacity));
        return true;
    }
    DWORD Set(const std::u16string& name, DWORD type, const BYTE* data, DWORD size) override
    {
        return static_cast<DWORD>(RegSetValueExW(key_, name.c_str(), 0, type, data, size));
    }
    DWORD Delete(const std::u16string& name) override
    {
        return static_cast<DWORD>(RegDeleteValueW(key_, name.c_str()));
    }

private:
    HKEY key_;
};

bool ReadDword(ValueStore& store, const std::u16string& name, DWORD* value)
{
    std::vector<BYTE> bytes;
    if (!store.Get(name, &bytes, 4) || bytes.size() != 4) return false;
    std::memcpy(value, bytes.data(), 4);
    return true;
}

// The stored bytes of all chunks, up to the first chunk that cannot be read.
std::vector<BYTE> ReadChunks(ValueStore& store)
{
    std::vector<BYTE> data;
    DWORD count = 0;
    if (!ReadDword(store, u"EasySetDataCnt", &count)) return data;
    count = std::min(count, kMaxChunks);
    std::vector<BYTE> chunk;
    for (DWORD n = 1; n <= count; ++n) {
        if (!store.Get(ChunkName(n), &chunk, kEasySetChunkBytes)) break;
        data.insert(data.end(), chunk.begin(), chunk.end());
    }
    return data;
}

void WalkRecords(EasySetList* list, const std::vector<BYTE>& data, int isPrivate)
{
    Es_AppendStoredRecords(list, data.data(), data.size(), isPrivate);
}

// The stored form of the records of one kind, in list order.
std::vector<BYTE> StoredForm(const EasySetList* list, DWORD isPrivate)
{
    std::vector<BYTE> data;
    for (const EasySetRecord* r = list->first; r; r = r->next) {
        if (r->isDefault || r->isPrivate != isPrivate) continue;
        const auto* header = reinterpret_cast<const BYTE*>(&r->header);
        data.insert(data.end(), header, header + sizeof r->header);
        const auto* body = reinterpret_cast<const BYTE*>(r->body);
        if (body) data.insert(data.end(), body, body + r->header.bodyLength);
    }
    return data;
}

// Count 0, the chunks, the count; then chunks past the count go. A failed write puts the old
// chunks and count back.
BOOL WriteChunks(ValueStore& store, const std::vector<BYTE>& data)
{
    const DWORD chunks = static_cast<DWORD>((data.size() + kEasySetChunkBytes - 1) / kEasySetChunkBytes);
    if (chunks > kMaxChunks) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    DWORD oldCount = 0;
    const bool hadCount = ReadDword(store, u"EasySetDataCnt", &oldCount);
    oldCount = hadCount ? std::min(oldCount, kMaxChunks) : 0;
    std::vector<std::vector<BYTE>> oldChunks;
    for (DWORD n = 1; n <= oldCount; ++n) {
        std::vector<BYTE> chunk;
        if (!store.Get(ChunkName(n), &chunk, kEasySetChunkBytes)) break;
        oldChunks.push_back(std::move(chunk));
    }

    DWORD error = ERROR_SUCCESS;
    DWORD written = 0;  // chunks written so far
    const DWORD zero = 0;
    error = store.Set(u"EasySetDataCnt", REG_DWORD, reinterpret_cast<const BYTE*>(&zero), 4);
    for (DWORD n = 1; error == ERROR_SUCCESS && n <= chunks; ++n) {
        const size_t offset = static_cast<size_t>(n - 1) * kEasySetChunkBytes;
        const DWORD size = static_cast<DWORD>(std::min<size_t>(kEasySetChunkBytes, data.size() - offset));
        error = store.Set(ChunkName(n), REG_BINARY, data.data() + offset, size);
        if (error == ERROR_SUCCESS) written = n;
    }
    if (error == ERROR_SUCCESS)
        error = store.Set(u"EasySetDataCnt", REG_DWORD, reinterpret_cast<const BYTE*>(&chunks), 4);
    if (error != ERROR_SUCCESS) {
        for (DWORD n = 1; n <= oldChunks.size(); ++n)
            store.Set(ChunkName(n), REG_BINARY, oldChunks[n - 1].data(), static_cast<DWORD>(oldChunks[n - 1].size()));
        for (DWORD n = static_cast<DWORD>(oldChunks.size()) + 1; n <= written; ++n) store.Delete(ChunkName(n));
        if (hadCount) store.Set(u"EasySetDataCnt", REG_DWORD, reinterpret_cast<const BYTE*>(&oldCount), 4);
        else store.Delete(u"EasySetDataCnt");
        SetLastError(error);
        return FALSE;
    }
    for (DWORD n = chunks + 1; n <= kMaxChunks + 1; ++n)
        if (store.Delete(ChunkName(n)) != ERROR_SUCCESS) break;
    return TRUE;
}

std::u16string UserKeyPath(LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName)
{
    const WCHAR* name = printerName ? printerName : u"";
    while (*name == u'\\') ++name;
    return u"Software\\" + std::u16string(wstr::View(vendorWord)) + u"\\" + std::u16string(wstr::View(driverName)) +
           u"\\" + std::u16string(wstr::View(name));
}

HKEY OpenUserKey(LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName, bool create)
{
    if (!vendorWord || !printerName || !driverName) return nullptr;
    const std::u16string path = UserKeyPath(vendorWord, printerName, driverName);
    HKEY key = nullptr;
    const LSTATUS status = create
                               ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                               : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

void ClearHeaderChoices(EasySetHeader* header)
{
    header->defaultSet = 0;
    header->iconOn = 0;
    header->iconNumber = 0;
    std::memset(header->restoreFlags, 0, sizeof header->restoreFlags);  // the default restore flags
}

EasySetHeader BlankHeader()
{
    EasySetHeader header{};
    std::memcpy(header.magic, kEasySetMagic, 4);
    return header;
}

}  // namespace

void Es_AppendStoredRecords(EasySetList* list, const BYTE* bytes, size_t size, int isPrivate)
{
    if (!list || !bytes) return;
    size_t at = 0;
    while (size - at >= sizeof(EasySetHeader)) {
        EasySetHeader header;
        std::memcpy(&header, bytes + at, sizeof header);
        if (header.bodyLength > size - at - sizeof header) break;
        EasySetRecord* record =
            Es_MakeRecord(header, reinterpret_cast<const WCHAR*>(bytes + at + sizeof header), header.bodyLength);
        if (!record) break;
        if (!Es_AppendSet(list, record, isPrivate)) {
            LocalFree(record);
            break;
        }
        at += sizeof header + header.bodyLength;
    }
}

EasySetRecord* Es_MakeRecord(const EasySetHeader& header, const WCHAR* body, DWORD bytes)
{
    if (bytes && !body) return nullptr;
    auto* record = static_cast<EasySetRecord*>(LocalAlloc(LPTR, sizeof(EasySetRecord) + bytes));
    if (!record) return nullptr;
    record->header = header;
    record->header.bodyLength = bytes;
    record->body = reinterpret_cast<WCHAR*>(record + 1);
    if (bytes) std::memcpy(record->body, body, bytes);
    return record;
}

EasySetRecord* Es_RecordFromDocument(const EasySetHeader& header, const SettingsText* document)
{
    DWORD bytes = 0;
    LPWSTR text = Es_FormatSettingsText(document, &bytes);
    if (!text) return nullptr;
    EasySetRecord* record = Es_MakeRecord(header, text, bytes);
    GlobalFree(text);
    return record;
}

EasySetRecord* Es_RecordFromImage(SettingsImage* image)
{
    if (!image) return nullptr;
    Document document(Es_NewSettingsText());
    if (!document || !Es_SerializeEasySetBody(1, document.get(), image)) return nullptr;
    return Es_RecordFromDocument(image->header, document.get());
}

EasySetRecord* Es_CopyRecord(const EasySetRecord* record)
{
    if (!record) return nullptr;
    EasySetRecord* copy = Es_MakeRecord(record->header, record->body, record->header.bodyLength);
    if (copy) {
        copy->isDefault = record->isDefault;
        copy->isPrivate = record->isPrivate;
    }
    return copy;
}

EasySetRecord* Es_RecordFromText(SettingsText* document)
{
    if (!document) return nullptr;
    EasySetHeader header = BlankHeader();
    Es_SerializeDriverInfo(0, document, nullptr, &header, nullptr);
    ClearHeaderChoices(&header);
    if (!Es_SerializeDriverInfo(1, document, nullptr, &header, nullptr)) return nullptr;
    return Es_RecordFromDocument(header, document);
}

EasySetRecord* Es_RecordFromFile(LPCWSTR path, LPCWSTR name, LPCWSTR comment)
{
    Document document(Es_LoadSettingsFile(path));
    if (!document) return nullptr;
    EasySetHeader header = BlankHeader();
    Es_SerializeDriverInfo(0, document.get(), nullptr, &header, nullptr);
    ClearHeaderChoices(&header);
    if (name) CopyText(header.name, 32, name);
    if (comment) CopyText(header.comment, 256, comment);
    if (!Es_SerializeDriverInfo(1, document.get(), nullptr, &header, nullptr)) return nullptr;
    return Es_RecordFromDocument(header, document.get());
}

EasySetRecord* Es_RefreshRecordBody(EasySetRecord* record)
{
    if (!record) return nullptr;
    Document document(Es_ParseSettingsText(record->body, record->header.bodyLength / sizeof(WCHAR)));
    if (!document) return nullptr;
    EasySetHeader header = record->header;
    if (!Es_SerializeDriverInfo(1, document.get(), nullptr, &header, nullptr)) return nullptr;
    EasySetRecord* fresh = Es_RecordFromDocument(header, document.get());
    if (!fresh) return nullptr;
    fresh->isDefault = record->isDefault;
    fresh->isPrivate = record->isPrivate;
    LocalFree(record);
    return fresh;
}

BOOL Es_ReadFileHeader(LPCWSTR path, EasySetHeader* out)
{
    Document document(Es_LoadSettingsFile(path));
    if (!document) return FALSE;
    EasySetHeader header = BlankHeader();
    if (!Es_SerializeDriverInfo(0, document.get(), nullptr, &header, nullptr)) return FALSE;
    if (out) *out = header;
    return TRUE;
}

BOOL Es_CheckFileSettings(LPCWSTR path, const ModelRecord* model, OemSectionRefusal* refused)
{
    if (refused) *refused = {};
    Document document(Es_LoadSettingsFile(path));
    if (!document) return FALSE;
    constexpr BYTE kEveryGroup[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    auto scratch = std::make_unique<OEMDEV>(Mdl_DefaultOEMDev());
    OemSectionRefusal first;
    Es_SerializeOEMDev(0, document.get(), 0, scratch.get(), kEveryGroup, nullptr, model, &first);
    // The lists a set brings besides its private settings are held to their fields as well.
    SettingsImage lists{};
    lists.oemdev = scratch.get();
    lists.refused = &first;
    Es_SerializeInterSheetLists(0, document.get(), &lists, kEveryGroup);
    Es_SerializeOverlayForms(0, document.get(), &lists, kEveryGroup);
    Es_SerializeWatermarks(0, 0, document.get(), &lists, kEveryGroup);
    Es_SerializeWatermarks(1, 0, document.get(), &lists, kEveryGroup);
    Es_SerializeWatermarkOrder(0, document.get(), &lists, kEveryGroup);
    Es_FreeSettingsImageLists(&lists);
    if (refused) *refused = first;
    return first.key.empty() ? TRUE : FALSE;
}

SettingsImage* Es_LoadEasySetImage(HANDLE printer, const EasySetRecord* record, OEMDEV* oemdev)
{
    if (!record || !oemdev) return nullptr;
    auto* image = static_cast<SettingsImage*>(GlobalAlloc(GPTR, sizeof(SettingsImage)));
    if (!image) return nullptr;
    image->header = record->header;
    image->oemdev = oemdev;
    Document document(Es_ParseSettingsText(record->body, record->header.bodyLength / sizeof(WCHAR)));
    if (!document) {
        GlobalFree(image);
        return nullptr;
    }
    // A value the model does not take leaves its field as it was and the rest of the set is read.
    OemSectionRefusal refused;
    image->refused = &refused;
    const BOOL read = Es_SerializeEasySetBody(0, document.get(), image) || !refused.key.empty();
    image->refused = nullptr;
    if (printer) {
        WCHAR name[MAX_PATH] = {};
        if (Mdl_GetPrinterName(printer, name, MAX_PATH) && Mdl_IsMonoDriver(printer, name))
            oemdev->nColorMode = ValueOf(ColorSelection::Grayscale);
    }
    if (!read) {
        Es_FreeSettingsImageLists(image);
        GlobalFree(image);
        return nullptr;
    }
    return image;
}

BOOL Es_AppendSet(EasySetList* list, EasySetRecord* record, int isPrivate)
{
    if (!list || !record || std::memcmp(record->header.magic, kEasySetMagic, 4) != 0 || record->header.versionnum != 1)
        return FALSE;
    record->isPrivate = isPrivate ? 1 : 0;
    record->prev = list->last;
    record->next = nullptr;
    if (list->last) list->last->next = record;
    else list->first = record;
    list->last = record;
    return TRUE;
}

EasySetRecord* Es_FindSet(const EasySetList* list, LPCWSTR name, int isPrivate)
{
    if (!list || !name) return nullptr;
    const std::u16string_view wanted = wstr::View(name);
    for (EasySetRecord* r = list->first; r; r = r->next) {
        const std::u16string_view own(r->header.name,
                                      std::find(r->header.name, r->header.name + 32, u'\0') - r->header.name);
        if (r->isPrivate == static_cast<DWORD>(isPrivate ? 1 : 0) && own == wanted) return r;
    }
    return nullptr;
}

void Es_FreeSets(EasySetList* list)
{
    if (!list) return;
    for (EasySetRecord* r = list->first; r;) {
        EasySetRecord* next = r->next;
        LocalFree(r);
        r = next;
    }
    list->first = list->last = list->current = nullptr;
}

BOOL Es_LoadSharedSets(EasySetList* list, HANDLE printer)
{
    if (!list || !printer) return FALSE;
    PrinterDataStore store(printer);
    WalkRecords(list, ReadChunks(store), 0);
    return TRUE;
}

BOOL Es_LoadPrivateSets(EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName)
{
    if (!list) return FALSE;
    HKEY key = OpenUserKey(vendorWord, printerName, driverName, false);
    if (!key) return TRUE;
    RegistryStore store(key);
    WalkRecords(list, ReadChunks(store), 1);
    RegCloseKey(key);
    return TRUE;
}

BOOL Es_SaveSharedSets(const EasySetList* list, HANDLE printer)
{
    if (!list || !printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PrinterDataStore store(printer);
    return WriteChunks(store, StoredForm(list, 0));
}

BOOL Es_SaveSharedSetsByName(const EasySetList* list, LPCWSTR printerName)
{
    if (!list || !printerName) return FALSE;
    std::u16string name(wstr::View(printerName));
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &defaults) || !printer) return FALSE;
    const BOOL saved = Es_SaveSharedSets(list, printer);
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    SetLastError(error);
    return saved;
}

BOOL Es_SavePrivateSets(const EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName)
{
    if (!list) return FALSE;
    HKEY key = OpenUserKey(vendorWord, printerName, driverName, true);
    if (!key) return FALSE;
    RegistryStore store(key);
    const BOOL saved = WriteChunks(store, StoredForm(list, 1));
    const DWORD error = GetLastError();
    RegCloseKey(key);
    SetLastError(error);
    return saved;
}

namespace {

// One set as a store holds it: its name and its stored bytes (header and body).
struct StoredSet {
    std::u16string name;
    std::vector<BYTE> bytes;
};

// The sets of a store's bytes, walked as the loaders walk them.
std::vector<StoredSet> StoredSetsOf(const std::vector<BYTE>& data)
{
    EasySetList list{};
    Es_AppendStoredRecords(&list, data.data(), data.size(), 1);
    std::vector<StoredSet> sets;
    for (const EasySetRecord* r = list.first; r; r = r->next) {
        StoredSet set;
        set.name.assign(r->header.name, std::find(r->header.name, r->header.name + 32, u'\0'));
        const auto* header = reinterpret_cast<const BYTE*>(&r->header);
        set.bytes.assign(header, header + sizeof r->header);
        const auto* body = reinterpret_cast<const BYTE*>(r->body);
        if (body) set.bytes.insert(set.bytes.end(), body, body + r->header.bodyLength);
        sets.push_back(std::move(set));
    }
    Es_FreeSets(&list);
    return sets;
}

}  // namespace

std::vector<BYTE> Es_ReadStoredSets(HKEY key)
{
    if (!key) return {};
    RegistryStore store(key);
    return ReadChunks(store);
}

BOOL Es_MergeStoredSets(HKEY key, const std::vector<BYTE>& atOpen, const std::vector<BYTE>& saved)
{
    if (!key) return FALSE;
    RegistryStore store(key);
    const std::vector<StoredSet> sets = Lst_MergeEntries(
        StoredSetsOf(atOpen), StoredSetsOf(saved), StoredSetsOf(ReadChunks(store)),
        [](const StoredSet& a, const StoredSet& b) { return a.name == b.name; },
        [](const StoredSet& a, const StoredSet& b) { return a.bytes == b.bytes; });
    std::vector<BYTE> merged;
    for (const StoredSet& set : sets) merged.insert(merged.end(), set.bytes.begin(), set.bytes.end());
    return WriteChunks(store, merged);
}

bool Es_IsStoredSetsValue(std::u16string_view name)
{
    constexpr std::u16string_view kChunk = u"EasySetData";
    if (wstr::EqualI(name, u"EasySetDataCnt")) return true;
    if (name.size() != kChunk.size() + 4 || !wstr::EqualI(name.substr(0, kChunk.size()), kChunk)) return false;
    return std::all_of(name.begin() + kChunk.size(), name.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

BOOL Es_SaveOrder(const EasySetList* list, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName)
{
    if (!list) return FALSE;
    HKEY key = OpenUserKey(vendorWord, printerName, driverName, true);
    if (!key) return FALSE;
    RegistryStore store(key);
    DWORD count = 0;
    for (const EasySetRecord* r = list->first; r; r = r->next) {
        WCHAR text[48] = {};
        WCHAR name[32] = {};
        std::memcpy(name, r->header.name, sizeof name);
        name[31] = 0;
        Txt_Format(text, 48, u"%d,%s", {TextFormatArg::Number(r->isPrivate ? 1 : 0), TextFormatArg::Text(name)});
        const DWORD bytes = static_cast<DWORD>((wstr::Length(text) + 1) * sizeof(WCHAR));
        if (store.Set(OrderName(count + 1), REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return FALSE;
        }
        ++count;
    }
    for (DWORD n = count + 1;; ++n)
        if (store.Delete(OrderName(n)) != ERROR_SUCCESS) break;
    const BOOL ok = store.Set(u"EasySetOrderCnt", REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

void Es_LoadOrder(EasySetOrderTable* table, LPCWSTR vendorWord, LPCWSTR printerName, LPCWSTR driverName)
{
    if (!table) return;
    std::memset(table, 0, sizeof *table);
    HKEY key = OpenUserKey(vendorWord, printerName, driverName, false);
    if (!key) return;
    RegistryStore store(key);
    DWORD count = 0;
    if (ReadDword(store, u"EasySetOrderCnt", &count)) {
        count = std::min<DWORD>(count, kEasySetOrderMax);
        std::vector<BYTE> value;
        for (DWORD i = 1; i <= count; ++i) {
            if (!store.Get(OrderName(i), &value, kOrderValueBytes)) continue;
            std::u16string text(value.size() / 2, u'\0');
            std::memcpy(text.data(), value.data(), text.size() * 2);
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            const size_t comma = text.find(u',');
            if (comma == std::u16string::npos) continue;
            EasySetOrderEntry& entry = table->entry[table->count++];
            const std::u16string flag = text.substr(0, comma);
            entry.isPrivate =
                std::any_of(flag.begin(), flag.end(), [](char16_t c) { return c >= u'1' && c <= u'9'; }) ? 1 : 0;
            CopyText(entry.name, 32, text.substr(comma + 1, 31).c_str());
        }
    }
    RegCloseKey(key);
}

void Es_ApplyOrder(EasySetList* list, const EasySetOrderTable* table)
{
    if (!list || !table) return;
    std::vector<EasySetRecord*> pool;
    for (EasySetRecord* r = list->first; r; r = r->next) pool.push_back(r);
    std::vector<EasySetRecord*> ordered;
    for (LONG i = 0; i < std::min<LONG>(table->count, kEasySetOrderMax); ++i) {
        const EasySetOrderEntry& entry = table->entry[i];
        const std::u16string_view name(entry.name, std::find(entry.name, entry.name + 32, u'\0') - entry.name);
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            EasySetRecord* r = *it;
            const std::u16string_view own(r->header.name,
                                          std::find(r->header.name, r->header.name + 32, u'\0') - r->header.name);
            if (own == name && r->isPrivate == static_cast<DWORD>(entry.isPrivate ? 1 : 0)) {
                ordered.push_back(r);
                pool.erase(it);
                break;
            }
        }
    }
    ordered.insert(ordered.end(), pool.begin(), pool.end());
    list->first = list->last = nullptr;
    for (EasySetRecord* r : ordered) {
        r->prev = list->last;
        r->next = nullptr;
        if (list->last) list->last->next = r;
        else list->first = r;
        list->last = r;
    }
}

EasySetRecord* Es_FindSetOfSettings(const EasySetList* list, const OEMDEV* oemdev, LPCWSTR defaultName)
{
    if (!list || !oemdev) return nullptr;
    switch (oemdev->byEasySetKind) {
    case 0: return defaultName && defaultName[0] ? Es_FindSet(list, defaultName, 0) : nullptr;
    case 1:
    case 2: {
        WCHAR name[32];
        std::memcpy(name, oemdev->szEasySetName, sizeof name);
        name[31] = 0;
        return name[0] ? Es_FindSet(list, name, oemdev->byEasySetKind == 2) : nullptr;
    }
    default: return nullptr;
    }
}
