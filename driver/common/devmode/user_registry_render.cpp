// The per-user registry as QELMAR_X uses it: it reads the submitting user's lists, never creating a key.
#include "devmode/user_registry.h"

bool Mdl_IsRendererRegistry() { return true; }
