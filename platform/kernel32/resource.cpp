// Resources of loaded modules: the table a library exports as "ModuleResourceTable", searched by
// numeric type, id and language. A found resource (HRSRC) is the table entry itself, so it stays
// valid while the module is loaded; the loaded data is the entry's bytes. Reading the formats
// inside (templates, strings, pictures) is left to their users.
#include "win/kernel32.h"

namespace {

// The module's table, or nullptr with the count 0 when it exports none.
const MODULE_RESOURCE* TableOf(HMODULE module, ULONG* count)
{
    *count = 0;
    if (!module) module = GetModuleHandleW(nullptr);
    auto tableOf = GetProcAddressAs<MODULE_RESOURCE_TABLE_PROC>(module, MODULE_RESOURCE_TABLE_EXPORT);
    if (!tableOf) return nullptr;
    const MODULE_RESOURCE* table = tableOf(count);
    if (!table) *count = 0;
    return table;
}

// Searches the table. anyLanguage takes the first entry of the type and id; otherwise only the
// entry of exactly that language. Sets the error that tells which of type, id or language missed.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, bool anyLanguage)
{
    if (!type || !IS_INTRESOURCE(type)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!name || !IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto typeId = static_cast<ULONG>(reinterpret_cast<uintptr_t>(type));
    const auto nameId = static_cast<ULONG>(reinterpret_cast<uintptr_t>(name));
    ULONG count = 0;
    const MODULE_RESOURCE* table = TableOf(module, &count);
    bool typeSeen = false;
    bool nameSeen = false;
    for (ULONG i = 0; i < count; ++i) {
        const MODULE_RESOURCE& entry = table[i];
        if (entry.type != typeId) continue;
        typeSeen = true;
        if (entry.id != nameId) continue;
        nameSeen = true;
        if (anyLanguage || entry.language == language)
            return reinterpret_cast<HRSRC>(const_cast<MODULE_RESOURCE*>(&entry));
    }
    SetLastError(nameSeen   ? ERROR_RESOURCE_LANG_NOT_FOUND
                 : typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND
                            : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

const MODULE_RESOURCE* EntryOf(HRSRC resource) { return reinterpret_cast<const MODULE_RESOURCE*>(resource); }

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) { return Find(module, type, name, 0, true); }

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language)
{
    return Find(module, type, name, language, PRIMARYLANGID(language) == LANG_NEUTRAL);
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return const_cast<void*>(EntryOf(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return EntryOf(resource)->size;
}
