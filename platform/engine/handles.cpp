// The engine's handle table (surfaces, palettes, devices) and the one message for entry points
// that are declared before they are built.
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/engine_objects.h"

namespace platform::engine {
namespace {

struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, std::unique_ptr<EngineObject>> objects;
    // Handles count up in steps of 16 from a base that no small integer reaches, so an id or a
    // count passed by mistake is never taken for a handle.
    uintptr_t next = 0x10000;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

}  // namespace

void LogNotImplemented(const char* function)
{
    std::fprintf(stderr, "winplat: graphics engine: %s is not implemented\n", function);
}

uintptr_t AddObject(std::unique_ptr<EngineObject> object)
{
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    uintptr_t handle = table.next;
    table.next += 16;
    table.objects.emplace(handle, std::move(object));
    return handle;
}

EngineObject* FindObject(uintptr_t handle)
{
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(handle);
    return it == table.objects.end() ? nullptr : it->second.get();
}

bool RemoveObject(uintptr_t handle)
{
    std::unique_ptr<EngineObject> removed;
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(handle);
    if (it == table.objects.end()) return false;
    removed = std::move(it->second);
    table.objects.erase(it);
    return true;
}

}  // namespace platform::engine
