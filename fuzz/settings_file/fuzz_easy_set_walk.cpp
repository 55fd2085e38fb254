// Walks the input as the stored Easy Sets of a printer or user (780-byte headers, each followed
// by its body). Every record taken must lie inside the input, carry the set magic and version
// and keep its body whole; every body must parse and read back into settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "settings_file/easy_set_store.h"
#include "win/kernel32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EasySetList list{};
    Es_AppendStoredRecords(&list, data, size, 1);
    size_t at = 0;
    auto oemdev = std::make_unique<OEMDEV>();
    for (const EasySetRecord* r = list.first; r; r = r->next) {
        if (std::memcmp(r->header.magic, "ZQES", 4) != 0 || r->header.versionnum != 1 || r->isPrivate != 1)
            std::abort();
        if (at + sizeof(EasySetHeader) + r->header.bodyLength > size) std::abort();
        if (std::memcmp(&r->header, data + at, sizeof(EasySetHeader)) != 0) std::abort();
        if (std::memcmp(r->body, data + at + sizeof(EasySetHeader), r->header.bodyLength) != 0) std::abort();
        at += sizeof(EasySetHeader) + r->header.bodyLength;
        SettingsImage* image = Es_LoadEasySetImage(nullptr, r, oemdev.get());
        if (image) {
            if (image->sharedWatermarkCount > kImageMaxSharedWatermarks ||
                image->privateWatermarkCount > kImageMaxPrivateWatermarks || image->orderCount > kImageMaxOrderEntries)
                std::abort();
            Es_FreeSettingsImageLists(image);
            GlobalFree(image);
        }
    }
    Es_FreeSets(&list);
    return 0;
}
