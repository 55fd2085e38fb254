// QELMAR_F's resources: the records generated from data/fonts at build time, offered to the
// platform's resource lookup through "ModuleResourceTable" and to the library's own exports.
#include "font_library.h"

#include "win/winddi.h"

#include <iterator>

namespace {

#include "font_resources.inc"  // the records and kFontResources

}  // namespace

DLLEXPORT const MODULE_RESOURCE* ModuleResourceTable(ULONG* count)
{
    *count = static_cast<ULONG>(std::size(kFontResources));
    return kFontResources;
}

const BYTE* Res_FindOwnResource(ULONG type, ULONG id, DWORD* size)
{
    for (const MODULE_RESOURCE& resource : kFontResources) {
        if (resource.type == type && resource.id == id) {
            if (size) *size = resource.size;
            return static_cast<const BYTE*>(resource.data);
        }
    }
    if (size) *size = 0;
    return nullptr;
}
