// Internal to the platform: the stand-in system libraries (such as ADVAPI32.DLL) that the
// loader offers as modules whose exports are functions of the platform itself.
#pragma once

#include <string_view>

#include "win/types.h"

namespace platform {

struct BuiltinExport {
    const char* name;
    FARPROC proc;
};

struct BuiltinModule {
    const char16_t* name;  // file name, such as u"ADVAPI32.DLL"
    const BuiltinExport* exports;
    size_t exportCount;
};

const BuiltinModule* FindBuiltinModule(std::u16string_view fileName);
FARPROC FindBuiltinExport(const BuiltinModule& module, const char* name);

}  // namespace platform
