// Reads the input as a device font's metrics record (in each style slot) and as a stored glyph
// set, and looks up a few characters in a glyph set that was accepted.
#include "device_font_record.h"
#include "device_glyph_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    for (unsigned index : {0u, 5u, 76u, 115u}) Xl_ReadDeviceFontRecord(bytes, index);
    if (const auto glyphSet = Xl_ParseDeviceGlyphSet(bytes))
        for (char16_t character : {u' ', u'A', u'\u3042', u'\uFFFF'}) Xl_DeviceGlyphHandle(*glyphSet, character);
    return 0;
}
