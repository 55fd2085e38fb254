// The registry functions over the hives of registry_store: HKEY_LOCAL_MACHINE is the machine
// hive, HKEY_USERS holds one hive per known user (named by the user's identifier text), and
// HKEY_CURRENT_USER is the hive of the user the calling thread acts as, so values written while
// impersonating land in the impersonated user's hive. HKEY_CLASSES_ROOT is the machine's
// "SOFTWARE\Classes". The 32-bit view (KEY_WOW64_32KEY) shows the same keys.
// Every change writes its hive file at once.
#include <cstring>
#include <filesystem>
#include <mutex>

#include "advapi32/ansi_text.h"
#include "advapi32/identity.h"
#include "advapi32/registry_store.h"
#include "kernel32/handles.h"
#include "sandbox/sandbox.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/platform_control.h"

namespace platform::registry {
namespace {

constexpr size_t kMaxKeyNameUnits = 255;

struct RegistryState {
    std::recursive_mutex lock;
    std::shared_ptr<Hive> machine;
    std::map<std::u16string, std::shared_ptr<Hive>, LessIgnoringCase> users;
};

RegistryState& State()
{
    static RegistryState* state = new RegistryState;
    return *state;
}

void ResetLocked(RegistryState& s)
{
    if (s.machine) s.machine->detached = true;
    for (auto& entry : s.users) entry.second->detached = true;
    s.machine.reset();
    s.users.clear();
}

void RegisterReset()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnSandboxReset([] {
            RegistryState& s = State();
            std::lock_guard guard(s.lock);
            ResetLocked(s);
        });
    });
}

std::string HiveDirectory() { return StateDirectory("registry"); }

std::shared_ptr<Hive> MachineHiveLocked(RegistryState& s)
{
    if (!s.machine) s.machine = LoadHive(HiveDirectory() + "/machine.hive");
    return s.machine;
}

// The hive of a user, when the user is known or a hive file was kept for the identifier.
// The identifier text is checked first, so only "S", digits and "-" reach the file name.
std::shared_ptr<Hive> UserHiveLocked(RegistryState& s, std::u16string_view sid)
{
    std::string binary;
    if (!ParseSidText(sid, binary)) return nullptr;
    std::u16string key(sid);
    key[0] = u'S';
    if (auto it = s.users.find(key); it != s.users.end()) return it->second;
    std::string file = HiveDirectory() + "/user-" + wstr::ToUtf8(key) + ".hive";
    std::error_code ec;
    if (!IsKnownUserSid(key) && !std::filesystem::exists(file, ec)) return nullptr;
    auto hive = LoadHive(file);
    s.users.emplace(key, hive);
    return hive;
}

// A key as a handle reaches it: the hive and key, or the root of HKEY_USERS (no hive).
struct Location {
    std::shared_ptr<Hive> hive;
    std::shared_ptr<Key> key;
    REGSAM access = KEY_ALL_ACCESS;
    bool IsUsersRoot() const { return !hive; }
};

class KeyHandle : public KernelObject {
public:
    explicit KeyHandle(Location location) : location(std::move(location)) {}
    Location location;
};

bool IsPredefined(HKEY key, uint32_t value)
{
    return reinterpret_cast<intptr_t>(key) == static_cast<intptr_t>(static_cast<int32_t>(value));
}

LONG ResolveLocked(RegistryState& s, HKEY key, Location& out)
{
    if (IsPredefined(key, 0x80000002u)) {
        out = {MachineHiveLocked(s), MachineHiveLocked(s)->root};
    } else if (IsPredefined(key, 0x80000001u)) {
        auto hive = UserHiveLocked(s, EffectiveUserSid());
        if (!hive) return ERROR_FILE_NOT_FOUND;
        out = {hive, hive->root};
    } else if (IsPredefined(key, 0x80000003u)) {
        out = {};
    } else if (IsPredefined(key, 0x80000000u)) {
        auto hive = MachineHiveLocked(s);
        std::shared_ptr<Key> k = hive->root;
        for (const char16_t* part : {u"SOFTWARE", u"Classes"}) {
            auto& child = k->subkeys[part];
            if (!child) {
                child = std::make_shared<Key>();
                child->name = part;
            }
            k = child;
        }
        out = {hive, k};
    } else {
        auto handle = FindHandleAs<KeyHandle>(key);
        if (!handle) return ERROR_INVALID_HANDLE;
        out = handle->location;
        if (out.hive && (out.key->deleted || out.hive->detached)) return ERROR_KEY_DELETED;
    }
    return ERROR_SUCCESS;
}

// Splits "a\b\c" into its names; a leading or doubled backslash is a bad path, a trailing one
// is ignored.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string>& parts)
{
    parts.clear();
    if (!path.empty() && path.front() == u'\\') return ERROR_BAD_PATHNAME;
    while (!path.empty()) {
        size_t end = path.find(u'\\');
        std::u16string_view part = path.substr(0, end);
        if (part.empty()) return ERROR_BAD_PATHNAME;
        if (part.size() > kMaxKeyNameUnits) return ERROR_INVALID_PARAMETER;
        parts.emplace_back(part);
        if (end == std::u16string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return ERROR_SUCCESS;
}

REGSAM GrantedAccess(REGSAM desired)
{
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) return KEY_ALL_ACCESS;
    REGSAM access = desired & 0x00FF003F;
    if (desired & GENERIC_READ) access |= KEY_READ;
    if (desired & GENERIC_EXECUTE) access |= KEY_EXECUTE;
    if (desired & GENERIC_WRITE) access |= KEY_WRITE;
    return access;
}

// Walks from `start` along `parts`; with `create`, missing keys are made (volatile ones when
// asked). `created` tells whether the last key was new.
LONG WalkLocked(RegistryState& s, Location start, const std::vector<std::u16string>& parts, bool create,
                bool isVolatile, Location& out, bool& created)
{
    created = false;
    size_t next = 0;
    if (start.IsUsersRoot() && !parts.empty()) {
        auto hive = UserHiveLocked(s, parts[0]);
        // Keys directly below HKEY_USERS are the users' hives; none can be made here.
        if (!hive) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        start = {hive, hive->root, start.access};
        next = 1;
    }
    if (create && next < parts.size() && !(start.access & KEY_CREATE_SUB_KEY)) {
        std::shared_ptr<Key> probe = start.key;
        for (size_t i = next; i < parts.size() && probe; ++i) {
            auto it = probe->subkeys.find(parts[i]);
            probe = it == probe->subkeys.end() ? nullptr : it->second;
        }
        if (!probe) return ERROR_ACCESS_DENIED;
    }
    std::shared_ptr<Key> key = start.key;
    for (size_t i = next; i < parts.size(); ++i) {
        auto it = key->subkeys.find(parts[i]);
        if (it != key->subkeys.end()) {
            key = it->second;
            continue;
        }
        if (!create) return ERROR_FILE_NOT_FOUND;
        auto child = std::make_shared<Key>();
        child->name = parts[i];
        child->isVolatile = isVolatile || key->isVolatile;
        child->lastWriteTime = NowFileTime();
        key->subkeys.emplace(parts[i], child);
        key = child;
        created = true;
    }
    out = {start.hive, key, start.access};
    return ERROR_SUCCESS;
}

LONG Changed(const Location& location)
{
    location.key->lastWriteTime = NowFileTime();
    return SaveHive(*location.hive) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Hands out `data` with the size protocol of the query functions: a NULL buffer asks for the
// size, a short buffer gets ERROR_MORE_DATA and the size it needs.
LONG CopyOut(std::string_view data, DWORD type, LPDWORD typeOut, LPBYTE buffer, LPDWORD size)
{
    if (buffer && !size) return ERROR_INVALID_PARAMETER;
    if (typeOut) *typeOut = type;
    if (!size) return ERROR_SUCCESS;
    DWORD capacity = *size;
    *size = static_cast<DWORD>(data.size());
    if (!buffer) return ERROR_SUCCESS;
    if (capacity < data.size()) return ERROR_MORE_DATA;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

std::string TextBytes(std::u16string_view text)
{
    std::string out(text.size() * 2, '\0');
    if (!text.empty()) std::memcpy(out.data(), text.data(), out.size());
    return out;
}

std::u16string BytesText(std::string_view bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

}  // namespace

// ---- Entry points, in namespace so that they share the state above ----

LONG OpenKey(HKEY key, std::u16string_view subKey, REGSAM desired, bool create, bool isVolatile, PHKEY result,
             LPDWORD disposition)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegisterReset();
    RegistryState& s = State();
    std::lock_guard guard(s.lock);
    Location start;
    if (LONG error = ResolveLocked(s, key, start)) return error;
    std::vector<std::u16string> parts;
    if (LONG error = SplitPath(subKey, parts)) return error;
    Location found;
    bool created = false;
    if (LONG error = WalkLocked(s, start, parts, create, isVolatile, found, created)) return error;
    if (created) {
        if (LONG error = Changed(found)) return error;
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    found.access = GrantedAccess(desired);
    *result = reinterpret_cast<HKEY>(AddHandle(std::make_shared<KeyHandle>(found)));
    return ERROR_SUCCESS;
}

LONG CloseKey(HKEY key)
{
    for (uint32_t predefined : {0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u})
        if (IsPredefined(key, predefined)) return ERROR_SUCCESS;
    if (!FindHandleAs<KeyHandle>(key)) return ERROR_INVALID_HANDLE;
    RemoveHandle(key);
    return ERROR_SUCCESS;
}

// Runs `work` on the key behind a handle under the registry lock, after checking `need` access.
template <typename Work>
LONG WithKey(HKEY key, REGSAM need, Work&& work)
{
    RegisterReset();
    RegistryState& s = State();
    std::lock_guard guard(s.lock);
    Location location;
    if (LONG error = ResolveLocked(s, key, location)) return error;
    if ((location.access & need) != need) return ERROR_ACCESS_DENIED;
    return work(location);
}

LONG QueryValue(HKEY key, std::u16string_view name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi)
{
    return WithKey(key, KEY_QUERY_VALUE, [&](Location& at) -> LONG {
        if (at.IsUsersRoot()) return ERROR_FILE_NOT_FOUND;
        Value* value = at.key->FindValue(name);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (ansi && IsText(value->type)) return CopyOut(WideToAnsi(BytesText(value->data)), value->type, type, data, size);
        return CopyOut(value->data, value->type, type, data, size);
    });
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::string bytes)
{
    return WithKey(key, KEY_SET_VALUE, [&](Location& at) -> LONG {
        if (at.IsUsersRoot()) return ERROR_ACCESS_DENIED;
        if (Value* value = at.key->FindValue(name)) {
            value->type = type;
            value->data = std::move(bytes);
        } else {
            at.key->values.push_back({std::u16string(name), type, std::move(bytes)});
        }
        return Changed(at);
    });
}

LONG DeleteValue(HKEY key, std::u16string_view name)
{
    return WithKey(key, KEY_SET_VALUE, [&](Location& at) -> LONG {
        if (at.IsUsersRoot()) return ERROR_FILE_NOT_FOUND;
        auto& values = at.key->values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (wstr::EqualI(it->name, name)) {
                values.erase(it);
                return Changed(at);
            }
        }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG DeleteKey(HKEY key, std::u16string_view subKey)
{
    std::vector<std::u16string> parts;
    if (LONG error = SplitPath(subKey, parts)) return error;
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    return WithKey(key, 0, [&](Location& at) -> LONG {
        RegistryState& s = State();
        if (at.IsUsersRoot() && parts.size() == 1) return ERROR_ACCESS_DENIED;
        std::vector<std::u16string> parentPath(parts.begin(), parts.end() - 1);
        Location parent;
        bool created;
        if (LONG error = WalkLocked(s, at, parentPath, false, false, parent, created)) return error;
        auto it = parent.key->subkeys.find(parts.back());
        if (it == parent.key->subkeys.end()) return ERROR_FILE_NOT_FOUND;
        if (!it->second->subkeys.empty()) return ERROR_ACCESS_DENIED;
        it->second->deleted = true;
        parent.key->subkeys.erase(it);
        return Changed(parent);
    });
}

// The names below a key: its subkeys, or for HKEY_USERS the identifiers of the users' hives.
std::vector<std::u16string> SubkeyNamesLocked(const Location& at)
{
    std::vector<std::u16string> names;
    if (at.IsUsersRoot()) {
        RegistryState& s = State();
        for (const UserIdentity& user : KnownUsers()) UserHiveLocked(s, user.sid);
        for (const auto& entry : s.users) names.push_back(entry.first);
        return names;
    }
    for (const auto& entry : at.key->subkeys) names.push_back(entry.second->name);
    return names;
}

// Copies a name into a buffer of `*length` units; on success `*length` is the name's length.
LONG CopyName(std::u16string_view name, LPWSTR buffer, LPDWORD length)
{
    if (!buffer || !length) return ERROR_INVALID_PARAMETER;
    if (*length <= name.size()) {
        *length = static_cast<DWORD>(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    wstr::Copy(buffer, *length, name);
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace platform::registry

namespace reg = platform::registry;

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    return reg::OpenKey(key, wstr::View(subKey), desired, false, false, result, nullptr);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    return reg::OpenKey(key, platform::AnsiToWide(subKey), desired, false, false, result, nullptr);
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    return reg::OpenKey(key, wstr::View(subKey), KEY_ALL_ACCESS, false, false, result, nullptr);
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return reg::OpenKey(key, wstr::View(subKey), desired, true, (options & REG_OPTION_VOLATILE) != 0, result,
                        disposition);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return reg::OpenKey(key, platform::AnsiToWide(subKey), desired, true, (options & REG_OPTION_VOLATILE) != 0,
                        result, disposition);
}

LSTATUS RegCloseKey(HKEY key) { return reg::CloseKey(key); }

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return reg::QueryValue(key, wstr::View(valueName), type, data, dataSize, false);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return reg::QueryValue(key, platform::AnsiToWide(valueName), type, data, dataSize, true);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_NOACCESS;
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    return reg::SetValue(key, wstr::View(valueName), type, std::move(bytes));
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize) return ERROR_NOACCESS;
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    if (reg::IsText(type)) bytes = reg::TextBytes(platform::AnsiToWide(std::string_view(bytes)));
    return reg::SetValue(key, platform::AnsiToWide(valueName), type, std::move(bytes));
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) { return reg::DeleteValue(key, wstr::View(valueName)); }

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) { return reg::DeleteValue(key, platform::AnsiToWide(valueName)); }

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    return reg::DeleteKey(key, wstr::View(subKey));
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classLength, FILETIME* lastWriteTime)
{
    return reg::WithKey(key, KEY_ENUMERATE_SUB_KEYS, [&](reg::Location& at) -> LONG {
        std::vector<std::u16string> names = reg::SubkeyNamesLocked(at);
        if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG error = reg::CopyName(names[index], name, nameLength)) return error;
        if (keyClass && classLength && *classLength) keyClass[0] = u'\0';
        if (classLength) *classLength = 0;
        if (lastWriteTime) {
            uint64_t time = at.IsUsersRoot() ? 0 : at.key->subkeys.find(names[index])->second->lastWriteTime;
            *lastWriteTime = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    return reg::WithKey(key, KEY_QUERY_VALUE, [&](reg::Location& at) -> LONG {
        if (at.IsUsersRoot() || index >= at.key->values.size()) return ERROR_NO_MORE_ITEMS;
        const reg::Value& value = at.key->values[index];
        if (LONG error = reg::CopyName(value.name, valueName, valueNameLength)) return error;
        return reg::CopyOut(value.data, value.type, type, data, dataSize);
    });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                         FILETIME* lastWriteTime)
{
    return reg::WithKey(key, KEY_QUERY_VALUE, [&](reg::Location& at) -> LONG {
        std::vector<std::u16string> names = reg::SubkeyNamesLocked(at);
        DWORD longestName = 0, longestValueName = 0, largestValue = 0;
        for (const auto& name : names) longestName = std::max(longestName, static_cast<DWORD>(name.size()));
        size_t valueCount = at.IsUsersRoot() ? 0 : at.key->values.size();
        for (size_t i = 0; i < valueCount; ++i) {
            longestValueName = std::max(longestValueName, static_cast<DWORD>(at.key->values[i].name.size()));
            largestValue = std::max(largestValue, static_cast<DWORD>(at.key->values[i].data.size()));
        }
        if (keyClass && classLength && *classLength) keyClass[0] = u'\0';
        if (classLength) *classLength = 0;
        if (subKeys) *subKeys = static_cast<DWORD>(names.size());
        if (maxSubKeyLength) *maxSubKeyLength = longestName;
        if (maxClassLength) *maxClassLength = 0;
        if (values) *values = static_cast<DWORD>(valueCount);
        if (maxValueNameLength) *maxValueNameLength = longestValueName;
        if (maxValueLength) *maxValueLength = largestValue;
        if (securityDescriptorSize) *securityDescriptorSize = 0;
        if (lastWriteTime) {
            uint64_t time = at.IsUsersRoot() ? 0 : at.key->lastWriteTime;
            *lastWriteTime = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data,
                     LPDWORD dataSize)
{
    if (data && !dataSize) return ERROR_INVALID_PARAMETER;
    DWORD capacity = dataSize ? *dataSize : 0;
    auto fail = [&](LONG error) {
        if ((flags & RRF_ZEROONFAILURE) && data && capacity) std::memset(data, 0, capacity);
        return error;
    };
    HKEY opened = key;
    if (subKey && *subKey) {
        if (LONG error = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &opened)) return fail(error);
    }
    LONG result = reg::WithKey(opened, KEY_QUERY_VALUE, [&](reg::Location& at) -> LONG {
        reg::Value* value = at.IsUsersRoot() ? nullptr : at.key->FindValue(wstr::View(valueName));
        if (!value) return ERROR_FILE_NOT_FOUND;
        static const DWORD kTypeFlags[] = {RRF_RT_REG_NONE, RRF_RT_REG_SZ, RRF_RT_REG_EXPAND_SZ, RRF_RT_REG_BINARY,
                                           RRF_RT_REG_DWORD, 0, 0, RRF_RT_REG_MULTI_SZ, 0, 0, 0, RRF_RT_REG_QWORD};
        DWORD typeFlag = value->type < std::size(kTypeFlags) ? kTypeFlags[value->type] : 0;
        if (!(flags & typeFlag)) return ERROR_UNSUPPORTED_TYPE;
        std::string bytes = value->data;
        if (reg::IsText(value->type)) {
            // Texts come back terminated (a list with its closing empty entry), as stored or not.
            std::u16string text = reg::BytesText(bytes);
            size_t wanted = value->type == REG_MULTI_SZ ? 2 : 1;
            size_t zeros = 0;
            while (zeros < text.size() && text[text.size() - 1 - zeros] == u'\0') ++zeros;
            if (value->type == REG_MULTI_SZ && zeros == text.size()) wanted = 1;
            if (zeros < wanted) text.append(wanted - zeros, u'\0');
            bytes = reg::TextBytes(text);
        }
        return reg::CopyOut(bytes, value->type, type, static_cast<LPBYTE>(data), dataSize);
    });
    if (opened != key) RegCloseKey(opened);
    return result ? fail(result) : ERROR_SUCCESS;
}
