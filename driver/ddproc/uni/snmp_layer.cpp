// The nine-slot SNMP table of QELMAR_D and the operations of the built-in client that need no
// network: text to object identifier, releasing bindings and memory. The table takes the system's
// SNMP manager libraries where both load, else the built-in client.
#include <cstring>

#include "sibling.h"
#include "snmp_layer.h"

bool Dev_SnmpIsStringType(BYTE type);

namespace {

SnmpFunctionTable g_table{};
int g_ready = 0;
HMODULE g_managerLibrary = nullptr;  // MGMTAPI.DLL
HMODULE g_utilityLibrary = nullptr;  // SNMPAPI.DLL

template <typename Fn>
bool Bind(HMODULE library, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(GetProcAddress(library, name));
    return slot != nullptr;
}

void FreeSystemLibraries()
{
    if (g_managerLibrary) FreeLibrary(g_managerLibrary);
    if (g_utilityLibrary) FreeLibrary(g_utilityLibrary);
    g_managerLibrary = g_utilityLibrary = nullptr;
}

// The nine operations from the two system libraries; false (both freed) when one is missing.
bool BindSystemLibraries(const OSVERSIONINFOW& version)
{
    SnmpFunctionTable t{};
    bool all = Bind(g_utilityLibrary, "SnmpUtilMemAlloc", t.memAlloc) &&
               Bind(g_utilityLibrary, "SnmpUtilMemFree", t.memFree) &&
               Bind(g_utilityLibrary, "SnmpUtilOidFree", t.oidFree) &&
               Bind(g_utilityLibrary, "SnmpUtilVarBindFree", t.varBindFree) &&
               Bind(g_utilityLibrary, "SnmpUtilVarBindListFree", t.varBindListFree) &&
               Bind(g_managerLibrary, "SnmpMgrOpen", t.open) && Bind(g_managerLibrary, "SnmpMgrClose", t.close) &&
               Bind(g_managerLibrary, "SnmpMgrRequest", t.request);
    // Before version 5 the system's text-to-identifier conversion is not used.
    if (version.dwMajorVersion < 5) t.strToOid = Dev_SnmpStrToOid;
    else all = all && Bind(g_managerLibrary, "SnmpMgrStrToOid", t.strToOid);
    if (!all) {
        FreeSystemLibraries();
        return false;
    }
    g_table = t;
    return true;
}

}  // namespace

BOOL Dev_LoadSnmpLayer()
{
    if (g_ready) return TRUE;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        g_managerLibrary = Drv_LoadSystemLibrary(u"MGMTAPI.DLL");
        g_utilityLibrary = Drv_LoadSystemLibrary(u"SNMPAPI.DLL");
        if (g_managerLibrary && g_utilityLibrary) {
            // Without one of their operations the layer stays unavailable: no built-in client then.
            if (!BindSystemLibraries(version)) return FALSE;
            g_ready = 1;
            return TRUE;
        }
    }
    // A library that did load stays loaded until the layer is unloaded.
    g_table.strToOid = Dev_SnmpStrToOid;
    g_table.request = Dev_SnmpRequest;
    g_table.close = Dev_SnmpClose;
    g_table.open = Dev_SnmpOpen;
    g_table.varBindListFree = Dev_SnmpVarBindListFree;
    g_table.varBindFree = Dev_SnmpVarBindFree;
    g_table.oidFree = Dev_SnmpOidFree;
    g_table.memFree = Dev_SnmpMemFree;
    g_table.memAlloc = Dev_SnmpMemAlloc;
    g_ready = 1;
    return TRUE;
}

BOOL Dev_IsSnmpReady()
{
    const SnmpFunctionTable& t = g_table;
    return g_ready && t.strToOid && t.request && t.close && t.open && t.varBindListFree && t.varBindFree && t.oidFree &&
           t.memFree && t.memAlloc;
}

void Dev_UnloadSnmpLayer()
{
    FreeSystemLibraries();
    g_table = SnmpFunctionTable{};
    g_ready = 0;
}

const SnmpFunctionTable& Dev_SnmpFunctions() { return g_table; }

BOOL Dev_SnmpStrToOid(LPCSTR text, AsnObjectIdentifier* oid)
{
    if (!oid) return FALSE;
    oid->idLength = 0;
    oid->ids = nullptr;
    if (!text) return FALSE;
    UINT arcs[kSnmpMaxOidArcs];
    UINT count = 0;
    const char* at = text;
    if (*at == '.') ++at;
    for (;;) {
        uint64_t arc = 0;
        int digits = 0;
        while (*at >= '0' && *at <= '9') {
            if (++digits > 15) return FALSE;
            arc = arc * 10 + static_cast<uint64_t>(*at - '0');
            ++at;
        }
        if (arc > 0xFFFFFFFFull || count == kSnmpMaxOidArcs) return FALSE;
        arcs[count++] = static_cast<UINT>(arc);
        if (*at == '\0') break;
        if (*at != '.') return FALSE;
        ++at;
    }
    if (count < 2 || arcs[0] >= 3 || arcs[1] >= 40) return FALSE;
    auto* ids = static_cast<UINT*>(LocalAlloc(LPTR, count * sizeof(UINT)));
    if (!ids) return FALSE;
    std::memcpy(ids, arcs, count * sizeof(UINT));
    oid->ids = ids;
    oid->idLength = count;
    return TRUE;
}

void Dev_SnmpOidFree(AsnObjectIdentifier* oid)
{
    if (!oid) return;
    if (oid->ids) LocalFree(oid->ids);
    oid->ids = nullptr;
    oid->idLength = 0;
}

void Dev_SnmpVarBindFree(SnmpVarBind* binding)
{
    if (!binding) return;
    Dev_SnmpOidFree(&binding->name);
    if (Dev_SnmpIsStringType(binding->value.asnType)) {
        AsnOctetString& string = binding->value.asnValue.string;
        if (string.dynamic && string.stream) LocalFree(string.stream);
        string = AsnOctetString{};
    } else if (binding->value.asnType == ASN_OBJECTIDENTIFIER) {
        Dev_SnmpOidFree(&binding->value.asnValue.object);
    }
    binding->value.asnType = ASN_NULL;
}

void Dev_SnmpVarBindListFree(SnmpVarBindList* list)
{
    if (!list || !list->list) return;
    for (UINT i = 0; i < list->len; ++i) Dev_SnmpVarBindFree(&list->list[i]);
    LocalFree(list->list);
    list->list = nullptr;
    list->len = 0;
}

void Dev_SnmpMemFree(void* memory)
{
    if (memory) LocalFree(memory);
}

void* Dev_SnmpMemAlloc(UINT bytes) { return LocalAlloc(LPTR, bytes); }
