// The registry functions over the sandbox's state database: HKEY_LOCAL_MACHINE is the machine
// hive, HKEY_USERS holds one hive per known user (named by the user's identifier text), and
// HKEY_CURRENT_USER is the hive of the user the calling thread acts as, so values written while
// impersonating land in the impersonated user's hive. HKEY_CLASSES_ROOT is the machine's
// "SOFTWARE\Classes". The 32-bit view (KEY_WOW64_32KEY) of HKEY_LOCAL_MACHINE\SOFTWARE is its
// "Wow6432Node" subkey; the other keys look the same in both views.
// Every call is one transaction: a change is stored before the call returns, and other processes
// using the sandbox see it at their next call; calls made while the thread holds a kernel
// transaction (ktmw32.h) run inside it instead, and a key opened in one works only while it is
// active. Volatile keys belong to this process's connection and go with it. In a view of the
// process's own (BeginPrivateRegistry) the calls keep what they change in the connection's own
// tables and read those over the shared tables as they are now; in a view that may be published,
// each change is noted there too, so that the changes can be made again in the shared tables when
// it is.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "advapi32/ansi_text.h"
#include "advapi32/identity.h"
#include "kernel32/handles.h"
#include "ktmw32/transaction.h"
#include "sandbox/sandbox.h"
#include "state/state_db.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/ktmw32.h"
#include "win/platform_control.h"
#include "win/wstr.h"

namespace platform::registry {
namespace {

using state::Statement;
using state::Transaction;

constexpr size_t kMaxKeyNameUnits = 255;
constexpr char16_t kMachineHive[] = u"MACHINE";

// Handles made before the sandbox changed belong to the replaced registry.
std::atomic<uint64_t> generation{1};

// The process's own view open (0: none); each view gets a number of its own. Changed under the
// state's lock.
std::atomic<uint64_t> g_view{0};
uint64_t g_lastView = 0;
// The view open keeps a note of each change, so that it can be published.
bool g_viewNotes = false;

void RegisterReset()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnSandboxReset([] {
            ++generation;
            g_view = 0;  // the connection, and the view's tables with it, are gone
        });
    });
}

// The current time in FILETIME units (100 ns since 1601).
int64_t NowFileTime()
{
    constexpr uint64_t kEpochDifference = 116444736000000000ull;
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<int64_t>(
        kEpochDifference +
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 100));
}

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

// Appends a name as it is compared: ASCII letters folded, each unit big-endian, so that byte
// order is the order of CompareI.
void AppendFolded(std::u16string_view name, std::string& out)
{
    const size_t start = out.size();
    out.resize(start + name.size() * 2);
    char* at = out.data() + start;
    for (char16_t c : name) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        *at++ = static_cast<char>(c >> 8);
        *at++ = static_cast<char>(c & 0xFF);
    }
}

std::string Folded(std::u16string_view name)
{
    std::string out;
    out.reserve(name.size() * 2);
    AppendFolded(name, out);
    return out;
}

// ---- Rows of the database ----

// Keys made in the process's own view are numbered from here; the shared ones stay below.
constexpr int64_t kViewKeyBase = int64_t{1} << 52;

bool InView() { return state::OwnRegistryTables(); }
bool IsViewKey(int64_t id) { return id >= kViewKeyBase; }

// A shared key the process's own view removed.
bool RemovedInView(int64_t id)
{
    Statement find("SELECT 1 FROM reg_view_removed WHERE id = ?");
    find.Bind(1, id);
    return find.Step();
}

struct Value {
    std::u16string name;
    DWORD type = 0;
    std::string data;
};

// Rows looked up in reading transactions, kept while the database's data version holds (no
// change by this process or another since, in the process's own view included): one driver call
// opens the same keys and reads the same values many times over. Used only under the state lock,
// which every call here holds.
struct ReadCache {
    uint64_t version = 0;
    std::unordered_map<std::string, int64_t> children;             // parent id, folded name -> key id (0: none)
    std::unordered_map<std::string, std::optional<Value>> values;  // key id, folded name -> value
    std::unordered_map<int64_t, bool> keys;                        // key id -> it exists
    std::unordered_map<int64_t, std::pair<int64_t, std::u16string>> places;  // key id -> parent id, name

    void Clear()
    {
        children.clear();
        values.clear();
        keys.clear();
        places.clear();
    }
};

// Entries kept at most per kind; beyond that the cache starts again (a sandbox's registry is
// far smaller, so this only bounds a caller that walks many keys).
constexpr size_t kCacheEntriesMax = 4096;

// The cache when the current transaction may use it (emptied when the data changed); null in a
// writing transaction of the shared tables, whose reads see changes not yet kept.
ReadCache* UsableCache()
{
    static ReadCache* cache = new ReadCache;
    const uint64_t version = state::RegistryVersion();
    if (version == 0) return nullptr;
    if (version != cache->version || cache->children.size() > kCacheEntriesMax ||
        cache->values.size() > kCacheEntriesMax || cache->keys.size() > kCacheEntriesMax ||
        cache->places.size() > kCacheEntriesMax) {
        cache->Clear();
        cache->version = version;
    }
    return cache;
}

// A row's place in the cache: the id's 8 bytes, then the folded name. Built in one buffer kept
// for the thread (each registry call looks up several), so that a hit costs no allocation.
const std::string& CacheKey(int64_t id, std::u16string_view name)
{
    thread_local std::string key;
    key.assign(sizeof id, '\0');
    std::memcpy(key.data(), &id, sizeof id);
    AppendFolded(name, key);
    return key;
}

// The folded name inside a cache key.
std::string_view FoldedOf(const std::string& cacheKey) { return std::string_view(cacheKey).substr(sizeof(int64_t)); }

// A visible key below `parent` (0: a hive root) by name; 0 when there is none.
int64_t FindChild(int64_t parent, std::u16string_view name)
{
    ReadCache* cache = UsableCache();
    const std::string& cacheKey = CacheKey(parent, name);
    if (cache)
        if (auto found = cache->children.find(cacheKey); found != cache->children.end()) return found->second;
    int64_t id = 0;
    bool failed = false;
    const bool inView = InView();
    if (inView) {
        // A key the view made is found first: its changes are there.
        Statement own("SELECT id FROM reg_view_keys WHERE parent = ? AND folded = ?");
        own.Bind(1, parent).Bind(2, FoldedOf(cacheKey));
        if (own.Step()) id = own.Int(0);
        failed = own.Failed();
    }
    if (id == 0 && !failed && !IsViewKey(parent)) {
        // The session is filtered on the index's rows ("+"), not looked up through it: a lookup with
        // IN would build a temporary table (and its page cache) at every call.
        Statement find("SELECT id FROM reg_keys WHERE parent = ? AND folded = ? AND +session IN (0, ?)");
        find.Bind(1, parent).Bind(2, FoldedOf(cacheKey)).Bind(3, state::SessionId());
        id = find.Step() ? find.Int(0) : 0;
        failed = find.Failed();
        if (id != 0 && inView && RemovedInView(id)) id = 0;
    }
    if (cache && !failed) cache->children.emplace(cacheKey, id);
    return id;
}

// Makes a key; 0 when the database refused.
int64_t AddChild(int64_t parent, std::u16string_view name, bool isVolatile)
{
    // A key of the view is numbered from kViewKeyBase (4503599627370496) up.
    static_assert(kViewKeyBase == 4503599627370496);
    Statement add(InView() ? "INSERT INTO reg_view_keys(id, parent, name, folded, written, session) VALUES ("
                             "(SELECT MAX(COALESCE(MAX(id), 0), 4503599627370495) + 1 FROM reg_view_keys), "
                             "?, ?, ?, ?, ?) RETURNING id"
                           : "INSERT INTO reg_keys(parent, name, folded, written, session) VALUES (?, ?, ?, ?, ?) "
                             "RETURNING id");
    add.Bind(1, parent).Bind(2, TextBytes(name)).Bind(3, Folded(name)).Bind(4, NowFileTime());
    add.Bind(5, isVolatile ? state::SessionId() : 0);
    int64_t id = add.Step() ? add.Int(0) : 0;
    add.Run();
    if (add.Failed()) return 0;
    if (ReadCache* cache = UsableCache()) {
        cache->children[CacheKey(parent, name)] = id;
        cache->keys[id] = true;
        cache->places[id] = {parent, std::u16string(name)};
    }
    return id;
}

bool KeyExists(int64_t id)
{
    ReadCache* cache = UsableCache();
    if (cache)
        if (auto found = cache->keys.find(id); found != cache->keys.end()) return found->second;
    Statement find(IsViewKey(id) ? "SELECT 1 FROM reg_view_keys WHERE id = ?" : "SELECT 1 FROM reg_keys WHERE id = ?");
    find.Bind(1, id);
    bool exists = find.Step();
    if (exists && !IsViewKey(id) && InView()) exists = !RemovedInView(id);
    if (cache && !find.Failed()) cache->keys.emplace(id, exists);
    return exists;
}

bool KeyIsVolatile(int64_t id)
{
    Statement find(IsViewKey(id) ? "SELECT session FROM reg_view_keys WHERE id = ?"
                                 : "SELECT session FROM reg_keys WHERE id = ?");
    find.Bind(1, id);
    return find.Step() && find.Int(0) != 0;
}

int64_t KeyWritten(int64_t id)
{
    Statement find(IsViewKey(id) ? "SELECT written FROM reg_view_keys WHERE id = ?"
                                 : "SELECT written FROM reg_keys WHERE id = ?");
    find.Bind(1, id);
    return find.Step() ? find.Int(0) : 0;
}

struct ChildKey {
    std::u16string name;
    int64_t written;
};

std::vector<ChildKey> Children(int64_t parent)
{
    std::vector<ChildKey> children;
    if (parent == 0) return children;
    const bool inView = InView();
    if (!IsViewKey(parent)) {
        Statement list("SELECT name, written, id FROM reg_keys WHERE parent = ? AND session IN (0, ?) ORDER BY folded");
        list.Bind(1, parent).Bind(2, state::SessionId());
        while (list.Step())
            if (!inView || !RemovedInView(list.Int(2))) children.push_back({BytesText(list.Bytes(0)), list.Int(1)});
    }
    if (!inView) return children;
    // The view's own keys among the shared ones, each name once.
    Statement own("SELECT name, written FROM reg_view_keys WHERE parent = ?");
    own.Bind(1, parent);
    while (own.Step()) children.push_back({BytesText(own.Bytes(0)), own.Int(1)});
    std::stable_sort(children.begin(), children.end(),
                     [](const ChildKey& a, const ChildKey& b) { return Folded(a.name) < Folded(b.name); });
    children.erase(std::unique(children.begin(), children.end(),
                               [](const ChildKey& a, const ChildKey& b) { return wstr::EqualI(a.name, b.name); }),
                   children.end());
    return children;
}

// The value of a key by name, or null when there is none. The row lies in the cache or in
// `storage` and stays valid until the next lookup.
const Value* FindValue(int64_t key, std::u16string_view name, Value& storage)
{
    if (key == 0) return nullptr;
    ReadCache* cache = UsableCache();
    const std::string& cacheKey = CacheKey(key, name);
    if (cache)
        if (auto found = cache->values.find(cacheKey); found != cache->values.end())
            return found->second ? &*found->second : nullptr;
    std::optional<Value> row;
    bool decided = false;  // by a change of the process's own view
    if (InView()) {
        Statement own("SELECT name, type, data, removed FROM reg_view_values WHERE key = ? AND folded = ?");
        own.Bind(1, key).Bind(2, FoldedOf(cacheKey));
        if (own.Step()) {
            decided = true;
            if (own.Int(3) == 0) row = Value{BytesText(own.Bytes(0)), static_cast<DWORD>(own.Int(1)), own.Bytes(2)};
        }
        if (own.Failed()) return nullptr;
        decided = decided || IsViewKey(key);
    }
    if (!decided) {
        Statement find("SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
        find.Bind(1, key).Bind(2, FoldedOf(cacheKey));
        if (find.Step()) row = Value{BytesText(find.Bytes(0)), static_cast<DWORD>(find.Int(1)), find.Bytes(2)};
        if (find.Failed()) return nullptr;
    }
    if (cache) {
        const std::optional<Value>& kept = cache->values.emplace(cacheKey, std::move(row)).first->second;
        return kept ? &*kept : nullptr;
    }
    if (!row) return nullptr;
    storage = std::move(*row);
    return &storage;
}

std::vector<Value> Values(int64_t key)
{
    std::vector<Value> values;
    if (key == 0) return values;
    if (!IsViewKey(key)) {
        Statement list("SELECT name, type, data FROM reg_values WHERE key = ? ORDER BY seq");
        list.Bind(1, key);
        while (list.Step())
            values.push_back({BytesText(list.Bytes(0)), static_cast<DWORD>(list.Int(1)), list.Bytes(2)});
    }
    if (!InView()) return values;
    // The view's changes over the shared values: a value set again keeps its place, a new one
    // follows them.
    Statement own("SELECT name, type, data, removed FROM reg_view_values WHERE key = ? ORDER BY seq");
    own.Bind(1, key);
    while (own.Step()) {
        const std::u16string name = BytesText(own.Bytes(0));
        auto found = std::find_if(values.begin(), values.end(),
                                  [&](const Value& value) { return wstr::EqualI(value.name, name); });
        if (own.Int(3) != 0) {
            if (found != values.end()) values.erase(found);
        } else if (found != values.end()) {
            found->type = static_cast<DWORD>(own.Int(1));
            found->data = own.Bytes(2);
        } else {
            values.push_back({name, static_cast<DWORD>(own.Int(1)), own.Bytes(2)});
        }
    }
    return values;
}

// ---- Hives and locations ----

// The hive root's key, made when `create`; 0 when it does not exist (yet).
int64_t HiveRoot(std::u16string_view hive, bool create)
{
    int64_t id = FindChild(0, hive);
    if (id == 0 && create) id = AddChild(0, hive, false);
    return id;
}

// The name of a user's hive when the user is known or a hive was kept for the identifier; empty
// otherwise. The identifier text is checked first.
std::u16string UserHive(std::u16string_view sid)
{
    std::string binary;
    if (!ParseSidText(sid, binary)) return {};
    std::u16string name(sid);
    name[0] = u'S';
    if (!IsKnownUserSid(name) && HiveRoot(name, false) == 0) return {};
    return name;
}

// A key as a handle reaches it: the hive and key (0 while the hive's root is not made), or the
// root of HKEY_USERS (no hive).
struct Location {
    std::u16string hive;
    int64_t key = 0;
    REGSAM access = KEY_ALL_ACCESS;
    bool IsUsersRoot() const { return hive.empty(); }
};

class KeyHandle : public KernelObject {
public:
    KeyHandle(Location location, uint64_t made, uint64_t transaction, uint64_t view)
        : location(std::move(location)), generation(made), transaction(transaction), view(view)
    {}
    Location location;
    uint64_t generation;
    uint64_t transaction;  // the kernel transaction the key was opened in (0: none)
    uint64_t view;         // the process's own view the key was opened in (0: the shared registry)
};

bool IsPredefined(HKEY key, uint32_t value)
{
    return reinterpret_cast<intptr_t>(key) == static_cast<intptr_t>(static_cast<int32_t>(value));
}

// ---- Changes made in the process's own view ----

enum class ChangeKind { SetValue = 1, DeleteValue = 2, CreateKey = 3, DeleteKey = 4 };

// The parent and name of a key; false when there is no such key.
bool PlaceOf(int64_t key, std::pair<int64_t, std::u16string>& place)
{
    ReadCache* cache = UsableCache();
    if (cache)
        if (auto kept = cache->places.find(key); kept != cache->places.end()) {
            place = kept->second;
            return true;
        }
    Statement find(IsViewKey(key) ? "SELECT parent, name FROM reg_view_keys WHERE id = ?"
                                  : "SELECT parent, name FROM reg_keys WHERE id = ?");
    find.Bind(1, key);
    if (!find.Step()) return false;
    place = {find.Int(0), BytesText(find.Bytes(1))};
    if (cache) cache->places.emplace(key, place);
    return true;
}

// The path of a key below its hive's root ("SOFTWARE\\Vendor"), read from the tables in use.
std::u16string PathOf(int64_t key)
{
    std::u16string path;
    std::pair<int64_t, std::u16string> place;
    for (int depth = 0; key != 0 && depth < 512 && PlaceOf(key, place); ++depth) {
        if (place.first == 0) break;  // the hive's root
        path = path.empty() ? place.second : place.second + u"\\" + path;
        key = place.first;
    }
    return path;
}

// Notes a change of the process's own view in the same transaction as the change, so that a
// change rolled back is forgotten with it. Nothing outside such a view, nor in one that will not
// be published.
LONG NoteChange(ChangeKind kind, const std::u16string& hive, int64_t key, std::u16string_view name = {}, DWORD type = 0,
                std::string_view data = {}, bool isVolatile = false)
{
    if (!state::OwnRegistryTables() || !g_viewNotes) return ERROR_SUCCESS;
    Statement note(
        "INSERT INTO reg_changes(kind, hive, path, name, type, data, volatile) VALUES (?, ?, ?, ?, ?, ?, ?)");
    note.Bind(1, static_cast<int64_t>(kind)).Bind(2, TextBytes(hive)).Bind(3, TextBytes(PathOf(key)));
    note.Bind(4, TextBytes(name)).Bind(5, static_cast<int64_t>(type)).Bind(6, data).Bind(7, isVolatile ? 1 : 0);
    return note.Run() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// Makes the hive root of a location that is about to be changed.
LONG Materialize(Location& at)
{
    if (at.IsUsersRoot() || at.key != 0) return ERROR_SUCCESS;
    at.key = HiveRoot(at.hive, true);
    return at.key ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

LONG Resolve(HKEY key, Location& out, bool writing)
{
    if (IsPredefined(key, 0x80000002u)) {
        out = {kMachineHive, HiveRoot(kMachineHive, false)};
    } else if (IsPredefined(key, 0x80000001u)) {
        std::u16string hive = UserHive(EffectiveUserSid());
        if (hive.empty()) return ERROR_FILE_NOT_FOUND;
        out = {hive, HiveRoot(hive, false)};
    } else if (IsPredefined(key, 0x80000003u)) {
        out = {};
    } else if (IsPredefined(key, 0x80000000u)) {
        out = {kMachineHive, 0};
        int64_t id = HiveRoot(kMachineHive, false);
        for (const char16_t* part : {u"SOFTWARE", u"Classes"}) id = id ? FindChild(id, part) : 0;
        if (id == 0 && writing) {
            // Made at the first change below it; to a reader a missing one has nothing below it.
            id = HiveRoot(kMachineHive, true);
            for (const char16_t* part : {u"SOFTWARE", u"Classes"}) {
                int64_t child = id ? FindChild(id, part) : 0;
                id = child ? child : (id ? AddChild(id, part, false) : 0);
            }
            if (id == 0) return ERROR_CANTWRITE;
        }
        if (id == 0) return ERROR_FILE_NOT_FOUND;
        out.key = id;
    } else {
        auto handle = FindHandleAs<KeyHandle>(key);
        if (!handle) return ERROR_INVALID_HANDLE;
        if (handle->generation != generation) return ERROR_KEY_DELETED;
        // A key of a view that has ended may name a key that only the view had.
        if (handle->view != 0 && handle->view != g_view) return ERROR_KEY_DELETED;
        if (handle->transaction != 0 && !ktm::IsActive(handle->transaction)) return ERROR_TRANSACTION_NOT_ACTIVE;
        out = handle->location;
        if (out.key == 0 && !out.IsUsersRoot()) out.key = HiveRoot(out.hive, false);
        if (out.key != 0 && !KeyExists(out.key)) return ERROR_KEY_DELETED;
    }
    return ERROR_SUCCESS;
}

// Splits "a\b\c" into its names (views into `path`); a leading or doubled backslash is a bad
// path, a trailing one is ignored.
LONG SplitPath(std::u16string_view path, std::vector<std::u16string_view>& parts)
{
    parts.clear();
    if (!path.empty() && path.front() == u'\\') return ERROR_BAD_PATHNAME;
    parts.reserve(std::count(path.begin(), path.end(), u'\\') + 2);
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
// asked, and below a volatile key). `created` tells whether the last key was new.
LONG Walk(Location start, const std::vector<std::u16string_view>& parts, bool create, bool isVolatile, Location& out,
          bool& created)
{
    created = false;
    size_t next = 0;
    if (start.IsUsersRoot() && !parts.empty()) {
        std::u16string hive = UserHive(parts[0]);
        // Keys directly below HKEY_USERS are the users' hives; none can be made here.
        if (hive.empty()) return create ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
        start = {hive, HiveRoot(hive, false), start.access};
        next = 1;
    }
    int64_t key = start.key;
    size_t i = next;
    for (; i < parts.size() && key != 0; ++i) {
        int64_t child = FindChild(key, parts[i]);
        if (child == 0) break;
        key = child;
    }
    if (i < parts.size() || (key == 0 && next < parts.size())) {
        if (!create) return ERROR_FILE_NOT_FOUND;
        if (!(start.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        if (key == 0) {
            if (LONG error = Materialize(start)) return error;
            key = start.key;
            i = next;
        }
        bool makeVolatile = isVolatile || KeyIsVolatile(key);
        for (; i < parts.size(); ++i) {
            int64_t child = FindChild(key, parts[i]);
            if (child == 0) {
                child = AddChild(key, parts[i], makeVolatile);
                if (child == 0) return ERROR_CANTWRITE;
                if (NoteChange(ChangeKind::CreateKey, start.hive, child, {}, 0, {}, makeVolatile))
                    return ERROR_CANTWRITE;
                created = true;
            }
            key = child;
        }
    }
    out = {start.hive, key, start.access};
    return ERROR_SUCCESS;
}

LONG Changed(const Location& location)
{
    // In the process's own view only its own keys take the time; the shared ones take it when the
    // change is published.
    if (InView() && !IsViewKey(location.key)) return ERROR_SUCCESS;
    Statement touch(IsViewKey(location.key) ? "UPDATE reg_view_keys SET written = ? WHERE id = ?"
                                            : "UPDATE reg_keys SET written = ? WHERE id = ?");
    touch.Bind(1, NowFileTime()).Bind(2, location.key);
    return touch.Run() ? ERROR_SUCCESS : ERROR_CANTWRITE;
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

// A change the database refused, as `work` reports it (ERROR_CANTWRITE) or as an inner
// transaction already named its cause.
bool RefusedChange(LONG result)
{
    return result == ERROR_CANTWRITE || result == ERROR_WRITE_PROTECT || result == ERROR_DISK_FULL ||
           result == ERROR_FILE_TOO_LARGE;
}

// Runs `work` in one transaction of `kind`; a change the database refused leaves nothing behind
// and is answered with its cause: ERROR_WRITE_PROTECT (a read-only sandbox), ERROR_DISK_FULL (no
// room), ERROR_FILE_TOO_LARGE (the file-size limit), else ERROR_CANTWRITE.
template <typename Work>
LONG InTransaction(Transaction::Kind kind, Work&& work)
{
    RegisterReset();
    const bool reading = kind == Transaction::Kind::Read;
    Transaction transaction(state::RegistryKind(kind));
    if (!transaction.Ok()) {
        if (reading) return ERROR_CANTREAD;
        return static_cast<LONG>(platform::state::WriteError());
    }
    LONG result = work();
    if (RefusedChange(result)) {
        transaction.Fail();
        transaction.Commit();
        return result == ERROR_CANTWRITE ? static_cast<LONG>(platform::state::WriteError()) : result;
    }
    if (!transaction.Commit()) return reading ? ERROR_CANTREAD : static_cast<LONG>(platform::state::WriteError());
    return result;
}

}  // namespace

// ---- Entry points, in namespace so that they share the state above ----

LONG OpenKey(HKEY key, std::u16string_view subKey, REGSAM desired, bool create, bool isVolatile, PHKEY result,
             LPDWORD disposition, HANDLE transactionHandle = nullptr)
{
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    uint64_t transaction = 0;
    if (transactionHandle) {
        DWORD error = ERROR_SUCCESS;
        transaction = ktm::ActiveTransaction(transactionHandle, error);
        if (transaction == 0) return static_cast<LONG>(error);
    }
    std::vector<std::u16string_view> parts;
    if (LONG error = SplitPath(subKey, parts)) return error;
    // The 32-bit view of the machine's software key: a path below it that does not name the
    // view's own key already goes there.
    if ((desired & KEY_WOW64_32KEY) && IsPredefined(key, 0x80000002u) && !parts.empty() &&
        Folded(parts[0]) == Folded(u"Software") && (parts.size() < 2 || Folded(parts[1]) != Folded(u"Wow6432Node")))
        parts.insert(parts.begin() + 1, u"Wow6432Node");
    Location found;
    bool created = false;
    const auto open = [&](bool creating) {
        return InTransaction(creating ? Transaction::Kind::Write : Transaction::Kind::Read, [&]() -> LONG {
            Location start;
            if (LONG error = Resolve(key, start, creating)) return error;
            if (LONG error = Walk(start, parts, creating, isVolatile, found, created)) return error;
            return created ? Changed(found) : ERROR_SUCCESS;
        });
    };
    // A key asked to be made is first looked for without the write lock: it is nearly always
    // there already (drivers make their keys at each use), and the lock would hold up the other
    // processes' changes for nothing.
    LONG error = open(false);
    if (create && error != ERROR_SUCCESS) error = open(true);
    if (error) return error;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    found.access = GrantedAccess(desired);
    *result = reinterpret_cast<HKEY>(
        AddHandle(std::make_shared<KeyHandle>(found, generation.load(), transaction, g_view.load())));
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

// Runs `work` on the key behind a handle in one transaction, after checking `need` access.
template <typename Work>
LONG WithKey(HKEY key, REGSAM need, Transaction::Kind kind, Work&& work)
{
    return InTransaction(kind, [&]() -> LONG {
        Location location;
        if (LONG error = Resolve(key, location, kind == Transaction::Kind::Write)) return error;
        if ((location.access & need) != need) return ERROR_ACCESS_DENIED;
        return work(location);
    });
}

LONG QueryValue(HKEY key, std::u16string_view name, LPDWORD type, LPBYTE data, LPDWORD size, bool ansi)
{
    return WithKey(key, KEY_QUERY_VALUE, Transaction::Kind::Read, [&](Location& at) -> LONG {
        Value storage;
        const Value* value = at.IsUsersRoot() ? nullptr : FindValue(at.key, name, storage);
        if (!value) return ERROR_FILE_NOT_FOUND;
        if (ansi && IsText(value->type))
            return CopyOut(WideToAnsi(BytesText(value->data)), value->type, type, data, size);
        return CopyOut(value->data, value->type, type, data, size);
    });
}

// Sets a value of the key at `at` (its hive's root made when missing).
LONG WriteValue(Location& at, std::u16string_view name, DWORD type, std::string_view bytes)
{
    if (LONG error = Materialize(at)) return error;
    // A value keeps the name and place it was first set with.
    Statement set(InView()
                      ? "INSERT INTO reg_view_values(key, folded, seq, name, type, data, removed) "
                        "VALUES (?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_view_values), ?3, ?4, ?5, 0) "
                        "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data, "
                        "removed = 0"
                      : "INSERT INTO reg_values(key, folded, seq, name, type, data) "
                        "VALUES (?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_values WHERE key = ?1), ?3, "
                        "?4, ?5) ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    set.Bind(1, at.key)
        .Bind(2, Folded(name))
        .Bind(3, TextBytes(name))
        .Bind(4, static_cast<int64_t>(type))
        .Bind(5, bytes);
    if (!set.Run()) return ERROR_CANTWRITE;
    // The row keeps the name it was first set with, which the cache may not know: it is read again.
    if (ReadCache* cache = UsableCache()) cache->values.erase(CacheKey(at.key, name));
    if (LONG error = NoteChange(ChangeKind::SetValue, at.hive, at.key, name, type, bytes)) return error;
    return Changed(at);
}

// Removes a value of the key at `at`; ERROR_FILE_NOT_FOUND when it has none of that name.
LONG RemoveValue(const Location& at, std::u16string_view name)
{
    if (at.key == 0) return ERROR_FILE_NOT_FOUND;
    if (InView()) {
        Value storage;
        if (!FindValue(at.key, name, storage)) return ERROR_FILE_NOT_FOUND;
        Statement remove("INSERT INTO reg_view_values(key, folded, seq, name, type, data, removed) "
                         "VALUES (?1, ?2, (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_view_values), ?3, 0, x'', 1) "
                         "ON CONFLICT(key, folded) DO UPDATE SET removed = 1, data = x''");
        remove.Bind(1, at.key).Bind(2, Folded(name)).Bind(3, TextBytes(name));
        if (!remove.Run()) return ERROR_CANTWRITE;
    } else {
        Statement remove("DELETE FROM reg_values WHERE key = ? AND folded = ? RETURNING 1");
        remove.Bind(1, at.key).Bind(2, Folded(name));
        bool removed = remove.Step();
        if (!remove.Run()) return ERROR_CANTWRITE;
        if (!removed) return ERROR_FILE_NOT_FOUND;
    }
    if (ReadCache* cache = UsableCache()) cache->values[CacheKey(at.key, name)] = std::nullopt;
    if (LONG error = NoteChange(ChangeKind::DeleteValue, at.hive, at.key, name)) return error;
    return Changed(at);
}

// Removes the key `child` of the key at `parent` with its values; ERROR_ACCESS_DENIED while it has
// keys below it.
LONG RemoveKey(const Location& parent, int64_t child)
{
    if (!Children(child).empty()) return ERROR_ACCESS_DENIED;
    if (LONG error = NoteChange(ChangeKind::DeleteKey, parent.hive, child)) return error;
    if (InView()) {
        // The view forgets its changes of the key, and a shared key is hidden from it.
        Statement values("DELETE FROM reg_view_values WHERE key = ?");
        Statement keyRow(IsViewKey(child) ? "DELETE FROM reg_view_keys WHERE id = ?"
                                          : "INSERT OR IGNORE INTO reg_view_removed(id) VALUES (?)");
        values.Bind(1, child);
        keyRow.Bind(1, child);
        if (!values.Run() || !keyRow.Run()) return ERROR_CANTWRITE;
    } else {
        Statement values("DELETE FROM reg_values WHERE key = ?");
        Statement keyRow("DELETE FROM reg_keys WHERE id = ?");
        values.Bind(1, child);
        keyRow.Bind(1, child);
        if (!values.Run() || !keyRow.Run()) return ERROR_CANTWRITE;
    }
    // Rare: everything kept of the key goes, rather than each row looked for.
    if (ReadCache* cache = UsableCache()) cache->Clear();
    return Changed(parent);
}

// Removes the key at `parts` (at least one name) below `at` with its values; ERROR_FILE_NOT_FOUND
// when there is none, ERROR_ACCESS_DENIED while it has keys below it.
LONG RemoveKeyAt(const Location& at, const std::vector<std::u16string_view>& parts)
{
    const std::vector<std::u16string_view> parentPath(parts.begin(), parts.end() - 1);
    Location parent;
    bool created;
    if (LONG error = Walk(at, parentPath, false, false, parent, created)) return error;
    const int64_t child = parent.key ? FindChild(parent.key, parts.back()) : 0;
    if (child == 0) return ERROR_FILE_NOT_FOUND;
    return RemoveKey(parent, child);
}

// True when the value is there with that type and data, as a reading transaction sees it.
bool HoldsValue(HKEY key, std::u16string_view name, DWORD type, const std::string& bytes)
{
    bool holds = false;
    WithKey(key, KEY_SET_VALUE, Transaction::Kind::Read, [&](Location& at) -> LONG {
        Value storage;
        const Value* value = at.IsUsersRoot() ? nullptr : FindValue(at.key, name, storage);
        holds = value && value->type == type && value->data == bytes;
        return ERROR_SUCCESS;
    });
    return holds;
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::string bytes)
{
    // A value set to what it already holds is left alone, without the write lock or anything for
    // the log to keep: the sheets' OK stores every setting again, nearly all of them unchanged.
    // The key's write time then stays as it was.
    if (HoldsValue(key, name, type, bytes)) return ERROR_SUCCESS;
    return WithKey(key, KEY_SET_VALUE, Transaction::Kind::Write, [&](Location& at) -> LONG {
        if (at.IsUsersRoot()) return ERROR_ACCESS_DENIED;
        return WriteValue(at, name, type, bytes);
    });
}

LONG DeleteValue(HKEY key, std::u16string_view name)
{
    return WithKey(key, KEY_SET_VALUE, Transaction::Kind::Write, [&](Location& at) -> LONG {
        if (at.IsUsersRoot()) return ERROR_FILE_NOT_FOUND;
        return RemoveValue(at, name);
    });
}

LONG DeleteKey(HKEY key, std::u16string_view subKey)
{
    std::vector<std::u16string_view> parts;
    if (LONG error = SplitPath(subKey, parts)) return error;
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    return WithKey(key, 0, Transaction::Kind::Write, [&](Location& at) -> LONG {
        if (at.IsUsersRoot() && parts.size() == 1) return ERROR_ACCESS_DENIED;
        return RemoveKeyAt(at, parts);
    });
}

// The names below a key with their write times: its subkeys, or for HKEY_USERS the identifiers
// of the users' hives.
std::vector<ChildKey> SubkeysOf(const Location& at)
{
    if (!at.IsUsersRoot()) return Children(at.key);
    std::vector<ChildKey> names;
    for (const UserIdentity& user : KnownUsers()) names.push_back({user.sid, 0});
    Statement hives("SELECT name FROM reg_keys WHERE parent = 0 AND session = 0");
    while (hives.Step()) {
        std::u16string name = BytesText(hives.Bytes(0));
        if (name != kMachineHive) names.push_back({name, 0});
    }
    if (InView()) {
        Statement own("SELECT name FROM reg_view_keys WHERE parent = 0");
        while (own.Step())
            if (std::u16string name = BytesText(own.Bytes(0)); name != kMachineHive) names.push_back({name, 0});
    }
    std::sort(names.begin(), names.end(),
              [](const ChildKey& a, const ChildKey& b) { return wstr::CompareI(a.name, b.name) < 0; });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const ChildKey& a, const ChildKey& b) { return wstr::EqualI(a.name, b.name); }),
                names.end());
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

// ---- Publishing the changes of the process's own view ----

struct NotedChange {
    ChangeKind kind;
    std::u16string hive, path, name;
    DWORD type = 0;
    std::string data;
    bool isVolatile = false;
};

// The changes noted in the process's own view after the first `skipped`, in the order made.
std::vector<NotedChange> NotedChanges(int64_t skipped)
{
    std::vector<NotedChange> changes;
    Transaction transaction(Transaction::Kind::Read);
    if (!transaction.Ok()) return changes;
    Statement list("SELECT kind, hive, path, name, type, data, volatile FROM reg_changes WHERE seq > ? ORDER BY seq");
    list.Bind(1, skipped);
    while (list.Step())
        changes.push_back({static_cast<ChangeKind>(list.Int(0)), BytesText(list.Bytes(1)), BytesText(list.Bytes(2)),
                           BytesText(list.Bytes(3)), static_cast<DWORD>(list.Int(4)), list.Bytes(5), list.Int(6) != 0});
    return changes;
}

// Makes a noted change again in the tables in use (the shared ones). What is no longer there to
// change (a value or key another process removed meanwhile, a key that gained keys below it) is
// left as it is; only a change the database refuses fails.
LONG Replay(const NotedChange& change)
{
    std::vector<std::u16string_view> parts;
    if (SplitPath(change.path, parts) != ERROR_SUCCESS) return ERROR_SUCCESS;
    Location root{change.hive, HiveRoot(change.hive, true), KEY_ALL_ACCESS};
    if (root.key == 0) return ERROR_CANTWRITE;
    Location at;
    bool created = false;
    LONG error = ERROR_SUCCESS;
    switch (change.kind) {
    case ChangeKind::CreateKey: error = Walk(root, parts, true, change.isVolatile, at, created); break;
    case ChangeKind::SetValue:
        error = Walk(root, parts, true, false, at, created);
        if (error == ERROR_SUCCESS) error = WriteValue(at, change.name, change.type, change.data);
        break;
    case ChangeKind::DeleteValue:
        error = Walk(root, parts, false, false, at, created);
        if (error == ERROR_SUCCESS) error = RemoveValue(at, change.name);
        break;
    case ChangeKind::DeleteKey:
        if (!parts.empty()) error = RemoveKeyAt(root, parts);
        break;
    }
    return RefusedChange(error) ? error : ERROR_SUCCESS;
}

}  // namespace platform::registry

namespace reg = platform::registry;

namespace platform {

bool BeginPrivateRegistry(bool publishable)
{
    reg::RegisterReset();
    std::lock_guard guard(state::Lock());
    if (reg::g_view != 0) return true;
    if (!state::UseOwnRegistryTables(true)) return false;
    reg::g_view = ++reg::g_lastView;
    reg::g_viewNotes = publishable;
    return true;
}

bool PrivateRegistryActive()
{
    std::lock_guard guard(state::Lock());
    return reg::g_view != 0;
}

size_t PrivateRegistryChanges()
{
    std::lock_guard guard(state::Lock());
    if (reg::g_view == 0) return 0;
    state::Transaction transaction(state::Transaction::Kind::Read);
    state::Statement count("SELECT COALESCE(MAX(seq), 0) FROM reg_changes");
    return transaction.Ok() && count.Step() ? static_cast<size_t>(count.Int(0)) : 0;
}

DWORD EndPrivateRegistry(size_t publishFrom, const std::vector<PrivateRegistryMerge>& merges)
{
    std::lock_guard guard(state::Lock());
    if (reg::g_view == 0) return ERROR_SUCCESS;
    std::vector<reg::NotedChange> changes;
    if (publishFrom != SIZE_MAX) {
        changes = reg::NotedChanges(static_cast<int64_t>(publishFrom));
        // The values the merges take are theirs: where they are is read while the view's keys are.
        for (const PrivateRegistryMerge& merge : merges) {
            reg::Location at;
            if (reg::WithKey(merge.key, 0, reg::Transaction::Kind::Read,
                             [&](reg::Location& found) -> LONG {
                                 at = found;
                                 return ERROR_SUCCESS;
                             }) != ERROR_SUCCESS ||
                at.IsUsersRoot())
                continue;
            const std::string path = reg::Folded(reg::PathOf(at.key));
            std::erase_if(changes, [&](const reg::NotedChange& change) {
                return (change.kind == reg::ChangeKind::SetValue || change.kind == reg::ChangeKind::DeleteValue) &&
                       change.hive == at.hive && reg::Folded(change.path) == path && merge.holds &&
                       merge.holds(change.name);
            });
        }
    }
    state::UseOwnRegistryTables(false);
    reg::g_view = 0;
    if (publishFrom == SIZE_MAX || (changes.empty() && merges.empty())) return ERROR_SUCCESS;
    return static_cast<DWORD>(reg::InTransaction(reg::Transaction::Kind::Write, [&]() -> LONG {
        for (const reg::NotedChange& change : changes)
            if (LONG error = reg::Replay(change)) return error;
        for (const PrivateRegistryMerge& merge : merges)
            if (merge.merge && !merge.merge()) return ERROR_CANTWRITE;
        return ERROR_SUCCESS;
    }));
}

}  // namespace platform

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
    return reg::OpenKey(key, platform::AnsiToWide(subKey), desired, true, (options & REG_OPTION_VOLATILE) != 0, result,
                        disposition);
}

LSTATUS RegOpenKeyTransactedW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result, HANDLE transaction,
                              PVOID extendedParameter)
{
    if (!transaction || transaction == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    return reg::OpenKey(key, wstr::View(subKey), desired, false, false, result, nullptr, transaction);
}

LSTATUS RegCreateKeyTransactedW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                                REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition,
                                HANDLE transaction, PVOID extendedParameter)
{
    if (!subKey) return ERROR_INVALID_PARAMETER;
    if (!transaction || transaction == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    return reg::OpenKey(key, wstr::View(subKey), desired, true, (options & REG_OPTION_VOLATILE) != 0, result,
                        disposition, transaction);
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
    return reg::WithKey(key, KEY_ENUMERATE_SUB_KEYS, reg::Transaction::Kind::Read, [&](reg::Location& at) -> LONG {
        std::vector<reg::ChildKey> names = reg::SubkeysOf(at);
        if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
        if (LONG error = reg::CopyName(names[index].name, name, nameLength)) return error;
        if (keyClass && classLength && *classLength) keyClass[0] = u'\0';
        if (classLength) *classLength = 0;
        if (lastWriteTime) {
            uint64_t time = static_cast<uint64_t>(names[index].written);
            *lastWriteTime = {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    return reg::WithKey(key, KEY_QUERY_VALUE, reg::Transaction::Kind::Read, [&](reg::Location& at) -> LONG {
        std::vector<reg::Value> values = at.IsUsersRoot() ? std::vector<reg::Value>() : reg::Values(at.key);
        if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
        const reg::Value& value = values[index];
        if (LONG error = reg::CopyName(value.name, valueName, valueNameLength)) return error;
        return reg::CopyOut(value.data, value.type, type, data, dataSize);
    });
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWriteTime)
{
    return reg::WithKey(key, KEY_QUERY_VALUE, reg::Transaction::Kind::Read, [&](reg::Location& at) -> LONG {
        std::vector<reg::ChildKey> names = reg::SubkeysOf(at);
        DWORD longestName = 0, longestValueName = 0, largestValue = 0;
        for (const auto& child : names) longestName = std::max(longestName, static_cast<DWORD>(child.name.size()));
        std::vector<reg::Value> keyValues = at.IsUsersRoot() ? std::vector<reg::Value>() : reg::Values(at.key);
        size_t valueCount = keyValues.size();
        for (const reg::Value& value : keyValues) {
            longestValueName = std::max(longestValueName, static_cast<DWORD>(value.name.size()));
            largestValue = std::max(largestValue, static_cast<DWORD>(value.data.size()));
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
            uint64_t time = at.IsUsersRoot() || at.key == 0 ? 0 : static_cast<uint64_t>(reg::KeyWritten(at.key));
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
    LONG result = reg::WithKey(opened, KEY_QUERY_VALUE, reg::Transaction::Kind::Read, [&](reg::Location& at) -> LONG {
        reg::Value stored;
        const reg::Value* value = at.IsUsersRoot() ? nullptr : reg::FindValue(at.key, wstr::View(valueName), stored);
        if (!value) return ERROR_FILE_NOT_FOUND;
        static const DWORD kTypeFlags[] = {RRF_RT_REG_NONE,
                                           RRF_RT_REG_SZ,
                                           RRF_RT_REG_EXPAND_SZ,
                                           RRF_RT_REG_BINARY,
                                           RRF_RT_REG_DWORD,
                                           0,
                                           0,
                                           RRF_RT_REG_MULTI_SZ,
                                           0,
                                           0,
                                           0,
                                           RRF_RT_REG_QWORD};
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
