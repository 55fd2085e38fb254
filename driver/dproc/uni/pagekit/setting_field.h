// A field of the working settings, as the pages name what a change touches and what Default takes.
#pragma once

#include <cstddef>

#include "oemdev.h"
#include "win/types.h"

// A field of the working settings: of the OEMDEV or of the standard DEVMODEW mirror.
struct SettingField {
    bool devmode;
    WORD offset;
    WORD size;
};
#define PAGE_OEM_FIELD(name)                                                                                           \
    SettingField { false, offsetof(OEMDEV, name), sizeof(OEMDEV::name) }
#define PAGE_DM_FIELD(name)                                                                                            \
    SettingField { true, offsetof(DEVMODEW, name), sizeof(DEVMODEW::name) }
