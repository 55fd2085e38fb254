// Reads the input as a profile file (UTF-16 after its mark, else the ANSI code page), asks it
// every list and a value of each key, changes it and reads the written text back.
#include "kernel32/profile_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::ProfileText profile = platform::ProfileText::FromBytes(data, size);
    for (const std::u16string& section : profile.SectionNames()) {
        profile.SectionLines(section);
        if (auto keys = profile.KeyNames(section))
            for (const std::u16string& key : *keys) profile.Value(section, key);
    }
    profile.Set(u"Section", u"Key", u"Value");
    profile.RemoveKey(u"Section", u"key");
    profile.RemoveSection(u"SECTION");
    const std::string written = profile.ToBytes();
    platform::ProfileText::FromBytes(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    return 0;
}
