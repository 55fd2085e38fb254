// Internal to the platform: one table of kernel objects (files, tokens, find handles...) behind
// HANDLE values, so that CloseHandle works for every kind and a stale handle is refused.
#pragma once

#include <memory>

#include "win/types.h"

namespace platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Registers an object and returns its handle (never nullptr or INVALID_HANDLE_VALUE).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle when it is of type T; nullptr for unknown or closed handles.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <typename T>
std::shared_ptr<T> FindHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// Removes the handle; false when it was not open.
bool RemoveHandle(HANDLE handle);

}  // namespace platform
