// Reads the input, as UTF-16 settings text, as a whole settings file into a settings image, the
// way an import does, and writes the image into a new document. Counts taken from the text must
// stay within the image's room; what was read must write without a failing key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "settings_file/settings_image.h"
#include "win/kernel32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<WCHAR> text(size / 2);
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    SettingsText* document = Es_ParseSettingsText(text.data(), static_cast<DWORD>(text.size()));
    if (!document) return 0;
    auto record = std::make_unique<OEMDEV>();
    auto image = std::make_unique<SettingsImage>();
    image->oemdev = record.get();
    Es_SerializeSettingsFile(0, document, image.get());
    Es_FreeSettingsText(document);
    for (const InterSheetList* list : image->interSheet)
        if (list && (list->pageCount < 0 || list->pageCount > kImageMaxPages || (list->pageCount && !list->pages)))
            std::abort();
    if (image->sharedWatermarkCount > kImageMaxSharedWatermarks ||
        image->privateWatermarkCount > kImageMaxPrivateWatermarks || image->orderCount > kImageMaxOrderEntries ||
        image->customPapers.count < 0 || image->customPapers.count > kImageMaxCustomPapers ||
        image->devOption.OptionCount < 0 || image->devOption.OptionCount > kImageMaxDeviceOptions)
        std::abort();
    SettingsText* written = Es_NewSettingsText();
    if (!written) std::abort();
    Es_SerializeSettingsFile(1, written, image.get());
    Es_FreeSettingsText(written);
    Es_FreeSettingsImageLists(image.get());
    return 0;
}
