// Parses the input as a drawing-format document. A refused document names its file and line and
// says what was expected; an accepted one has pages, every hex image holds the bytes its size
// needs and no generated pattern holds any.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win/engine_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::engine::Document document;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!platform::engine::ParseDocument(text, "fuzz.qdoc", document, error)) {
        if (error.rfind("fuzz.qdoc:", 0) != 0 || error.find(": expected ") == std::string::npos) std::abort();
        return 0;
    }
    if (document.pages.empty()) std::abort();
    for (const auto& page : document.pages)
        for (const auto& item : page.items)
            if (const auto* image = std::get_if<platform::engine::ImageItem>(&item.content))
                if (image->pixels.size() !=
                    (image->source == platform::engine::ImageSource::Hex ? image->RowBytes() * image->rows : 0))
                    std::abort();
    return 0;
}
