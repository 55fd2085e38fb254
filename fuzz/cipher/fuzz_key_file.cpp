// Parses the input as the cipher key file's text. An accepted file keeps its counts within the
// tables; a refused one wipes them and names a line within the text (or the one after it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CipherKeyTables tables;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const KeyFileResult result = Auth_ParseCipherKeys(text, &tables);
    if (result.status == KeyFileStatus::ok) {
        if (tables.desCount > kMaxDesKeyEntries || tables.aesCount > kMaxAesKeyEntries) std::abort();
    } else if (result.status == KeyFileStatus::badFormat) {
        size_t lines = 1;
        for (char c : text) lines += c == '\n' ? 1 : 0;
        if (result.line < 1 || static_cast<size_t>(result.line) > lines + 1) std::abort();
        if (tables.desCount != 0 || tables.aesCount != 0) std::abort();
    }
    return 0;
}
