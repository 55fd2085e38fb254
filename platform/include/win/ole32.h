// The component library's services the driver calls: GUID creation.
#pragma once

#include "win/errors.h"
#include "win/types.h"

// Fills `guid` with a new random (version 4) GUID. S_OK, E_INVALIDARG for a null pointer, or
// E_FAIL when the system's random source fails.
WINBASEAPI HRESULT CoCreateGuid(GUID* guid);
