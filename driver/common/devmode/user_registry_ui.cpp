// The per-user registry as QELMAR_U and QELMAR_C use it: they create the keys they open.
#include "devmode/user_registry.h"

bool Mdl_IsRendererRegistry() { return false; }
