// Process-wide key tables behind a lock: the user-interface thread and the printing thread of one
// process may both be the first to need them.
#include "key_store.h"

#include <mutex>

#include "key_file.h"
#include "secret.h"
#include "sibling.h"

namespace {

enum class StoreState { unread, loaded, failed };

struct KeyStore {
    std::mutex lock;
    StoreState state = StoreState::unread;
    CipherKeyTables tables{};
};

KeyStore& Store()
{
    static KeyStore store;
    return store;
}

// Loads into the store; the lock is held by the caller.
bool LoadLocked(KeyStore& store, LPCWSTR windowsPath)
{
    bool loaded = windowsPath && Auth_LoadCipherKeyFile(windowsPath, &store.tables).status == KeyFileStatus::ok;
    store.state = loaded ? StoreState::loaded : StoreState::failed;
    if (!loaded) Auth_WipeSecret(&store.tables, sizeof store.tables);
    return loaded;
}

}  // namespace

const CipherKeyTables* Auth_ProcessKeyTables()
{
    KeyStore& store = Store();
    std::lock_guard guard(store.lock);
    if (store.state == StoreState::unread) {
        WCHAR path[MAX_PATH];
        bool found = Drv_ModuleInstance() && Drv_SiblingPath(Drv_ModuleInstance(), kCipherKeyFileName, path, MAX_PATH);
        LoadLocked(store, found ? path : nullptr);
    }
    return store.state == StoreState::loaded ? &store.tables : nullptr;
}

BOOL Auth_UseCipherKeyFile(LPCWSTR windowsPath)
{
    KeyStore& store = Store();
    std::lock_guard guard(store.lock);
    return LoadLocked(store, windowsPath) ? TRUE : FALSE;
}

void Auth_ForgetCipherKeys()
{
    KeyStore& store = Store();
    std::lock_guard guard(store.lock);
    Auth_WipeSecret(&store.tables, sizeof store.tables);
    store.state = StoreState::unread;
}
