// The user's overlay form lists of a printer: the form files on the computer and the forms kept
// on the device, both stored as "Form%d" values with "FormCount" under the user's key of the
// printer (the form files also in the printer's section of a profile file, when the lists are
// kept in one), and the header check of a form file.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "form_registry.h"
#include "model/model_record.h"
#include "pagekit/page_services.h"
#include "pagekit/page_skeleton.h"
#include "printer_facts.h"
#include "sheet_context.h"
#include "proc/proc_state.h"
#include "proc/proc_texts.h"
#include "text_format.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/wstr.h"

namespace {

// The form lists are doubly linked: a node goes at the end, or out from anywhere.
template <typename List, typename Node>
void LinkLast(List& list, Node* node)
{
    node->prev = list.last;
    if (list.last) list.last->next = node;
    else list.first = node;
    list.last = node;
}

template <typename List, typename Node>
void Unlink(List& list, Node* node)
{
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    if (list.first == node) list.first = node->next;
    if (list.last == node) list.last = node->prev;
}

constexpr DWORD kHeaderStart = 96;
constexpr DWORD kHostValueBytes = 1040;
constexpr DWORD kDeviceValueBytes = 520;
constexpr int kFormValueChars = 259;

HKEY OpenUserKey(LPCWSTR printerName, LPCWSTR driverName)
{
    const WCHAR* printer = printerName ? printerName : u"";
    while (*printer == u'\\') ++printer;
    const std::u16string path = std::u16string(u"Software\\") + Ui_TextSettings().vendorWord + u"\\" +
                                (driverName ? driverName : u"") + u"\\" + printer;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

DWORD ReadCount(HKEY key)
{
    DWORD count = 0;
    Frm_ReadCount(key, &count);
    return count;
}

// The path registered as host form `number`; empty when there is no such text value.
std::u16string ReadFormPath(HKEY key, DWORD number)
{
    WCHAR value[kHostValueBytes / 2 + 1] = {};
    DWORD type = 0, size = kHostValueBytes;
    if (RegQueryValueExW(key, Frm_ValueName(number).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::u16string(wstr::View(value));
}

// The profile file that keeps the form lists instead of the registry; empty for the registry.
std::u16string g_listFile;

// A printer's section in the profile file: its name without leading backslashes.
std::u16string Section(LPCWSTR printerName)
{
    const WCHAR* printer = printerName ? printerName : u"";
    while (*printer == u'\\') ++printer;
    return printer;
}

void ToAnsi(const WCHAR* text, int length, char* out, int capacity)
{
    std::memset(out, 0, static_cast<size_t>(capacity));
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, text, length, out, capacity - 1, nullptr, nullptr);
    out[capacity - 1] = 0;
}

}  // namespace

BOOL Ovl_ReadFormHeader(LPCWSTR path, OverlayFormHeader* header)
{
    if (!path || !path[0] || !header) return FALSE;
    // Only a regular file: a folder is never a form.
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FALSE;
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    OverlayFormHeader read{};
    DWORD got = 0;
    BOOL ok = ReadFile(file, read.block, kHeaderStart, &got, nullptr) && got == kHeaderStart &&
              std::memcmp(read.block, "ZLF1", 4) == 0;
    if (ok) {
        const WORD version = static_cast<WORD>(read.block[4] | (read.block[5] << 8));
        if (version == 2) {
            ok = ReadFile(file, read.block + kHeaderStart, kFormHeaderBlock - kHeaderStart, &got, nullptr) &&
                 got == kFormHeaderBlock - kHeaderStart;
        } else {
            ok = version == 1;
        }
    }
    CloseHandle(file);
    if (!ok) return FALSE;
    std::memcpy(read.description, read.block + 16, 64);
    read.description[64] = 0;
    std::memcpy(read.descriptionW, read.block + kHeaderStart, 128);
    read.descriptionW[64] = 0;
    *header = read;
    return TRUE;
}

// ---- The form files ----

FormListNode* Ovl_AddFormFile(LPCWSTR path, FormList* list)
{
    if (!path || !list) return nullptr;
    size_t length = 0;
    while (path[length]) ++length;
    if (length >= 260) return nullptr;
    OverlayFormHeader header{};
    if (!Ovl_ReadFormHeader(path, &header)) return nullptr;
    auto* node = new FormListNode{};
    std::memcpy(node->path, path, length * sizeof(WCHAR));
    node->header = header;
    LinkLast(*list, node);
    return node;
}

BOOL Ovl_RemoveFormNode(FormList* list, FormListNode* node)
{
    if (!list || !node) return FALSE;
    Unlink(*list, node);
    delete node;
    return TRUE;
}

void Ovl_SetFormListFile(LPCWSTR path)
{
    size_t length = 0;
    while (path && length < 259 && path[length]) ++length;
    g_listFile.assign(path ? path : u"", length);
}

BOOL Ovl_GetFormListFile(WCHAR out[260])
{
    if (!out) return FALSE;
    std::memset(out, 0, 260 * sizeof(WCHAR));
    std::memcpy(out, g_listFile.c_str(), g_listFile.size() * sizeof(WCHAR));
    return g_listFile.empty() ? FALSE : TRUE;
}

namespace {

// A list kept in the profile file: the printer's section holds "FormCount" and "Form%d".
FormList* OpenFileFormList(LPCWSTR printerName)
{
    auto* list = new FormList{};
    list->iniMode = 1;
    std::memcpy(list->iniPath, g_listFile.c_str(), g_listFile.size() * sizeof(WCHAR));
    const std::u16string section = Section(printerName);
    const UINT count = GetPrivateProfileIntW(section.c_str(), u"FormCount", 0, list->iniPath);
    for (UINT n = 1; n <= count && n <= 0xFFFF; ++n) {
        WCHAR value[261] = {};
        GetPrivateProfileStringW(section.c_str(), Frm_ValueName(n).c_str(), u"", value, 261, list->iniPath);
        if (value[0]) Ovl_AddFormFile(value, list);
    }
    std::memcpy(list->iniSection, section.c_str(), std::min<size_t>(section.size(), 259) * sizeof(WCHAR));
    return list;
}

BOOL SaveFileFormList(FormList* list)
{
    WCHAR file[261] = {}, section[261] = {};
    std::memcpy(file, list->iniPath, sizeof list->iniPath);
    std::memcpy(section, list->iniSection, sizeof list->iniSection);
    const UINT old = GetPrivateProfileIntW(section, u"FormCount", 0, file);
    DWORD count = 0;
    for (const FormListNode* node = list->first; node; node = node->next) {
        size_t length = 0;
        while (length < 259 && node->path[length]) ++length;
        const std::u16string path(node->path, length);
        if (!WritePrivateProfileStringW(section, Frm_ValueName(++count).c_str(), path.c_str(), file)) return FALSE;
    }
    WCHAR number[16];
    Txt_Format(number, 16, u"%d", {TextFormatArg::Number(static_cast<LONG>(count))});
    if (!WritePrivateProfileStringW(section, u"FormCount", number, file)) return FALSE;
    for (UINT n = count + 1; n <= old && n <= 0xFFFF; ++n)
        WritePrivateProfileStringW(section, Frm_ValueName(n).c_str(), nullptr, file);
    return TRUE;
}

}  // namespace

FormList* Ovl_OpenFormList(LPCWSTR printerName, LPCWSTR driverName)
{
    if (!g_listFile.empty()) return OpenFileFormList(printerName);
    auto* list = new FormList{};
    list->key = OpenUserKey(printerName, driverName);
    if (!list->key) {
        delete list;
        return nullptr;
    }
    const DWORD count = ReadCount(list->key);
    for (DWORD n = 1; n <= count && n <= 0xFFFF; ++n) {
        const std::u16string path = ReadFormPath(list->key, n);
        if (path.empty()) continue;
        list->registeredAtOpen.push_back(path);
        Ovl_AddFormFile(path.c_str(), list);
    }
    return list;
}

namespace {

// Writes the list's forms into `key` (joined to the save's transaction), followed by the forms
// registered since the list was read.
bool SaveRegisteredForms(const FormList& list, HKEY key)
{
    std::vector<std::u16string> paths;
    for (const FormListNode* node = list.first; node; node = node->next) {
        size_t length = 0;
        while (length < 259 && node->path[length]) ++length;
        paths.emplace_back(node->path, length);
    }
    return Frm_SaveList(key, paths, list.registeredAtOpen);
}

}  // namespace

BOOL Ovl_SaveFormList(FormList* list)
{
    if (list && list->iniMode) return list->iniPath[0] && list->iniSection[0] ? SaveFileFormList(list) : FALSE;
    if (!list || !list->key) return FALSE;
    // One transaction from reading the stored forms to the last write: a job that registers a form
    // meanwhile waits, and its form is neither lost nor given a number twice.
    if (!Frm_ChangeInTransaction(list->key, [&](HKEY key) { return SaveRegisteredForms(*list, key); })) return FALSE;
    // What the list now holds is what it registered; the others' forms stay others' at the next save.
    list->registeredAtOpen.clear();
    for (const FormListNode* node = list->first; node; node = node->next)
        list->registeredAtOpen.emplace_back(wstr::View(node->path));
    return TRUE;
}

BOOL Ovl_CloseFormList(FormList* list)
{
    if (!list) return TRUE;
    while (list->first) Ovl_RemoveFormNode(list, list->first);
    if (list->key) RegCloseKey(list->key);
    delete list;
    return TRUE;
}

// ---- The device forms ----

DeviceFormEntry* Ovl_FindDeviceForm(DeviceFormList* list, const char* name, LONG location)
{
    if (!list || !name) return nullptr;
    for (DeviceFormEntry* e = list->first; e; e = e->next)
        if (lstrcmpiA(e->name, name) == 0 && e->formNumber == location) return e;
    return nullptr;
}

DeviceFormEntry* Ovl_AddDeviceForm(DeviceFormList* list, const char* name, LONG location)
{
    if (!list || !name || Ovl_FindDeviceForm(list, name, location)) return nullptr;
    auto* entry = new DeviceFormEntry{};
    std::strncpy(entry->name, name, sizeof entry->name - 1);
    entry->formNumber = location;
    LinkLast(*list, entry);
    return entry;
}

BOOL Ovl_RemoveDeviceForm(DeviceFormList* list, DeviceFormEntry* entry)
{
    if (!list || !entry) return FALSE;
    Unlink(*list, entry);
    delete entry;
    return TRUE;
}

DeviceFormList* Ovl_OpenDeviceFormList(LPCWSTR printerName, LPCWSTR driverName)
{
    auto* list = new DeviceFormList{};
    list->key = OpenUserKey(printerName, driverName);
    if (!list->key) {
        delete list;
        return nullptr;
    }
    const DWORD count = ReadCount(list->key);
    for (DWORD n = 1; n <= count && n <= 0xFFFF; ++n) {
        WCHAR value[kDeviceValueBytes / 2 + 1] = {};
        DWORD type = 0, size = kDeviceValueBytes;
        if (RegQueryValueExW(list->key, Frm_ValueName(n).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value),
                             &size) != ERROR_SUCCESS)
            continue;
        // name, comment and location: the name before the first comma, the location after the
        // last one, the comment between; a value without commas is a name alone.
        const std::u16string text(value);
        const size_t first = text.find(u',');
        const size_t last = text.rfind(u',');
        const std::u16string name = text.substr(0, std::min<size_t>(first, kFormValueChars));
        std::u16string comment, place;
        if (first != std::u16string::npos) {
            place = text.substr(last + 1, kFormValueChars);
            if (last > first) comment = text.substr(first + 1, std::min<size_t>(last - first - 1, kFormValueChars));
        }
        char ansiName[261];
        ToAnsi(name.c_str(), static_cast<int>(name.size()), ansiName, sizeof ansiName);
        char ansiPlace[261];
        ToAnsi(place.c_str(), static_cast<int>(place.size()), ansiPlace, sizeof ansiPlace);
        // A location that is not a number is 0, never the location of the value before.
        char* end = nullptr;
        const long location = std::strtol(ansiPlace, &end, 10);
        const LONG where = (end && end != ansiPlace) ? static_cast<LONG>(location) : 0;
        if (Ovl_FindDeviceForm(list, ansiName, where)) continue;
        DeviceFormEntry* entry = Ovl_AddDeviceForm(list, ansiName, where);
        if (!entry) continue;
        entry->registered = 1;
        ToAnsi(comment.c_str(), static_cast<int>(comment.size()), entry->comment, 64);
    }
    return list;
}

BOOL Ovl_SaveDeviceFormList(DeviceFormList* list)
{
    if (!list || !list->key) return FALSE;
    const DWORD old = ReadCount(list->key);
    DWORD count = 0;
    for (const DeviceFormEntry* e = list->first; e; e = e->next) {
        if (!e->registered) continue;
        WCHAR name[42] = {}, comment[66] = {};
        MultiByteToWideChar(CP_ACP, 0, e->name, -1, name, 41);
        MultiByteToWideChar(CP_ACP, 0, e->comment, -1, comment, 65);
        WCHAR value[kFormValueChars + 1] = {};
        const size_t length =
            Txt_Format(value, kFormValueChars + 1, u"%s,%s,%d",
                       {TextFormatArg::Text(name), TextFormatArg::Text(comment), TextFormatArg::Number(e->formNumber)});
        if (!Frm_WriteEntry(list->key, ++count, std::u16string(value, length), kFormValueChars)) return FALSE;
    }
    return Frm_FinishList(list->key, count, old) ? TRUE : FALSE;
}

BOOL Ovl_CloseDeviceFormList(DeviceFormList* list)
{
    if (!list) return TRUE;
    while (list->first) Ovl_RemoveDeviceForm(list, list->first);
    if (list->key) RegCloseKey(list->key);
    delete list;
    return TRUE;
}

// ---- The sheet's list ----

namespace {
bool DeviceKind() { return Ui_Model() && Ui_Model()->Overlay_DlgType == 0; }
}  // namespace

void Ovl_LoadSheetFormList(const PageContext* context)
{
    namespace sc = sheet_context;
    if (!Mdl_GetPageWorkArea(context)) return;
    if (Ui_WorkAreaField<FormList*>(context, sc::kWorkAreaFormList) ||
        Ui_WorkAreaField<DeviceFormList*>(context, sc::kWorkAreaDeviceFormList))
        return;
    const HANDLE printer = Mdl_GetPrinterHandle(context);
    WCHAR printerName[MAX_PATH] = {}, driverName[MAX_PATH] = {};
    if (!Mdl_GetPrinterName(printer, printerName, MAX_PATH)) return;
    Mdl_GetPrinterDriverName(printer, driverName, nullptr);
    OEMDEV* s = Mdl_GetOEMDev(context);
    if (DeviceKind()) {
        DeviceFormList* list = Ovl_OpenDeviceFormList(printerName, driverName);
        if (!list) return;
        if (!list->first && s && s->bOverlay) {
            s->bOverlay = 0;
            std::memset(s->szOvlFname_PS, 0, sizeof s->szOvlFname_PS);
        }
        Ui_SetWorkAreaField(context, sc::kWorkAreaDeviceFormList, list);
    } else {
        FormList* list = Ovl_OpenFormList(printerName, driverName);
        if (!list) return;
        if (!list->first && s && s->bOverlay) {
            s->bOverlay = 0;
            if (s->nOverlay_Switch_op == 2) s->nOverlay_Switch_op = 0;
        }
        Ui_SetWorkAreaField(context, sc::kWorkAreaFormList, list);
    }
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaFormListsOwned, 1);
}

BOOL Ovl_SaveSheetFormList(const PageContext* context)
{
    namespace sc = sheet_context;
    // A host list lives under the user's key or in the profile file that keeps the lists.
    if (FormList* list = Ui_WorkAreaField<FormList*>(context, sc::kWorkAreaFormList);
        list && (list->key || list->iniMode))
        return Ovl_SaveFormList(list);
    if (DeviceFormList* list = Ui_WorkAreaField<DeviceFormList*>(context, sc::kWorkAreaDeviceFormList);
        list && list->key)
        return Ovl_SaveDeviceFormList(list);
    return TRUE;
}

void Ovl_FreeSheetFormList(const PageContext* context)
{
    namespace sc = sheet_context;
    if (!Ui_WorkAreaField<LONG>(context, sc::kWorkAreaFormListsOwned)) return;
    Ovl_CloseFormList(Ui_WorkAreaField<FormList*>(context, sc::kWorkAreaFormList));
    Ovl_CloseDeviceFormList(Ui_WorkAreaField<DeviceFormList*>(context, sc::kWorkAreaDeviceFormList));
    Ui_SetWorkAreaField<FormList*>(context, sc::kWorkAreaFormList, nullptr);
    Ui_SetWorkAreaField<DeviceFormList*>(context, sc::kWorkAreaDeviceFormList, nullptr);
    Ui_SetWorkAreaField<LONG>(context, sc::kWorkAreaFormListsOwned, 0);
}
