// The port monitors' transceiver: the values a port's monitor answers through XcvDataW, such as
// the printer's network address. Kept per port for the sandbox's lifetime; tests set them.
#include <cstring>
#include <map>
#include <mutex>

#include "sandbox/sandbox.h"
#include "win/platform_control.h"
#include "win/wstr.h"
#include "winspool/spooler.h"

namespace {

// The trailing space belongs to the word, so whatever follows it is the port's name with nothing
// left to trim.
constexpr std::u16string_view kTransceiverWord = u",XcvPort ";
constexpr std::u16string_view kIpPortPrefix = u"IP_";

// These values have a lock of their own. XcvDataW lets go of the spooler's lock before it takes
// this one, so the two are not nested there.
struct TransceiverValues {
    std::mutex lock;
    // FindValue and SetPortTransceiverValue both upper-case the two halves of the key, which makes
    // the lookup ignore case. A key added in any other way would not be found.
    std::map<std::pair<std::u16string, std::u16string>, std::u16string> byPortAndName;  // upper-case keys
};

TransceiverValues& Values()
{
    // The first call makes the object and registers its reset, once for the process. The reset
    // callback keeps the pointer, so the object is never deleted; a reset only empties the map.
    static TransceiverValues* values = [] {
        auto* made = new TransceiverValues;
        platform::OnSandboxReset([made] {
            std::lock_guard guard(made->lock);
            made->byPortAndName.clear();
        });
        return made;
    }();
    return *values;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

bool StartsWithI(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && wstr::EqualI(text.substr(0, prefix.size()), prefix);
}

// A value that was set wins over the derived one. Failing that, "IPAddress" is taken from the
// port's own name: "IP_printer1" answers "printer1", while a bare "IP_" answers nothing.
bool FindValue(const std::u16string& port, std::u16string_view dataName, std::u16string* text)
{
    {
        TransceiverValues& values = Values();
        std::lock_guard guard(values.lock);
        auto found = values.byPortAndName.find({wstr::UpperAscii(port), wstr::UpperAscii(dataName)});
        if (found != values.byPortAndName.end()) {
            *text = found->second;
            return true;
        }
    }
    if (wstr::EqualI(dataName, u"IPAddress") && StartsWithI(port, kIpPortPrefix) &&
        port.size() > kIpPortPrefix.size()) {
        *text = port.substr(kIpPortPrefix.size());
        return true;
    }
    return false;
}

}  // namespace

namespace platform::spooler {

// For "\\srv\,XcvPort LPT1:" the server part ends at index 5, six units are dropped, and the port
// is "LPT1:". A name with nothing after the word is refused, and `*port` is left alone whenever
// the answer is false.
bool ParseTransceiverName(std::u16string_view name, std::u16string* port)
{
    if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
        const size_t serverEnd = name.find(u'\\', 2);
        if (serverEnd == std::u16string_view::npos) return false;
        name.remove_prefix(serverEnd + 1);
    }
    if (!StartsWithI(name, kTransceiverWord) || name.size() == kTransceiverWord.size()) return false;
    *port = name.substr(kTransceiverWord.size());
    return true;
}

}  // namespace platform::spooler

namespace spool = platform::spooler;

// Errors take two routes. A bad handle or a missing pointer returns FALSE with the last error set;
// once those are accepted the call returns TRUE and the outcome is in `*status`. The input data is
// ignored.
WINBASEAPI BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, PBYTE, DWORD, PBYTE outputData, DWORD outputDataSize,
                         PDWORD outputNeeded, PDWORD status)
{
    std::u16string port;
    {
        // The port is copied under the lock, so the rest of the call no longer depends on the
        // handle.
        std::lock_guard guard(spool::Lock());
        auto handle = spool::FindPrinter(xcv, true);
        if (!handle || handle->xcvPort.empty()) return Fail(ERROR_INVALID_HANDLE);
        port = handle->xcvPort;
    }
    if (!dataName || !outputNeeded || !status) return Fail(ERROR_INVALID_PARAMETER);
    *outputNeeded = 0;
    std::u16string text;
    if (!FindValue(port, wstr::View(dataName), &text)) {
        *status = ERROR_NOT_SUPPORTED;
        return TRUE;
    }
    // Counted in bytes with the terminator, so "ab" needs 6. It is stored before the buffer is
    // checked, which lets a caller ask for the size with no buffer at all.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
    *outputNeeded = bytes;
    if (!outputData || outputDataSize < bytes) {
        *status = ERROR_INSUFFICIENT_BUFFER;
        return TRUE;
    }
    std::memcpy(outputData, text.c_str(), bytes);
    *status = ERROR_SUCCESS;
    return TRUE;
}

namespace platform {

// An empty text removes the entry rather than storing an empty value, so FindValue falls back to
// what the port's name gives.
void SetPortTransceiverValue(std::u16string_view port, std::u16string_view dataName, std::u16string_view text)
{
    TransceiverValues& values = Values();
    std::lock_guard guard(values.lock);
    const std::pair<std::u16string, std::u16string> key{wstr::UpperAscii(port), wstr::UpperAscii(dataName)};
    if (text.empty()) values.byPortAndName.erase(key);
    else values.byPortAndName[key] = std::u16string(text);
}

}  // namespace platform
