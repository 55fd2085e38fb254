// Reads the input, as UTF-16 text, as a printer port's name, as a device location URL and as a
// typed device address. A host taken from a port name or an address is a part of it: of a URL
// without a user part ("user:password@"), port and path, of a UNC name without a backslash. An
// address keeps all it was given but its user part. A URL's host has at most 259 characters.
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
    const DeviceAddressParts parts = Prn_SplitDeviceAddress(text);
    if (text.find(parts.host) == std::u16string::npos || parts.host.find_first_of(u"@/") != std::u16string::npos)
        std::abort();
    if (parts.hadUserPart ? parts.withoutUser.size() >= text.size() : parts.withoutUser != text) std::abort();
    return 0;
}
