// Reads the input, as UTF-16 text, as a printer port's name and as a device location URL. A host
// taken from a port name is a part of the name: of a URL without a user part ("user:password@")
// and path, of a UNC name without a backslash. A URL's host has at most 259 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
    std::u16string host;
    if (Prn_HostOfPortName(text, &host)) {
        if (host.empty() || text.find(host) == std::u16string::npos) std::abort();
        const bool unc = text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\';
        if (host.find_first_of(unc ? u"\\" : u"@/") != std::u16string::npos) std::abort();
    }
    if (Prn_HostOfUrl(text).size() > 259) std::abort();
    return 0;
}
