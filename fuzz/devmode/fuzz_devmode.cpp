// Hands the input to the DEVMODE readers as an application's DEVMODE in a buffer of exactly the
// input's size: the readable size, the public part and the private settings record. Nothing may
// be read outside the buffer; a record that is handed out passes the record checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "devmode/devmode_ops.h"
#include "oemdev_checksum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A buffer of its own, so that the address sanitizer sees its exact end.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(buffer.get(), data, size);
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(buffer.get());
    const size_t readable = Dm_ReadableSize(devmode, size);
    if (readable > size) std::abort();
    DEVMODEW publicPart;
    Dm_CopyPublicPart(devmode, size, &publicPart);
    static OEMDEV record;
    if (Dm_CopyValidOEMDev(devmode, size, &record) && !Oem_IsValidRecord(record)) std::abort();
    return 0;
}
