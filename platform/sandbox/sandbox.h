// Internal to the platform: listeners that drop cached state when the sandbox changes.
#pragma once

#include <functional>

namespace platform {

// Registers a function the platform calls after SetSandboxRoot, so that cached state (registry
// hives, printers) is read again from the new sandbox.
void OnSandboxReset(std::function<void()> listener);

}  // namespace platform
