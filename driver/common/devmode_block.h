// The DEVMODE block of this driver: the public DEVMODEW, the private record OEMDEV with the stamp
// behind it, and the printer-wide DevDMode (halftone information and DevOption). The first
// 9,216 bytes are the DEVMODE applications and the spooler hand over (dmSize 220, dmDriverExtra
// 8,996); the DevDMode is kept as printer data ("Private DevMode" 01 to 04). Stored and
// exchanged: packed little-endian, offsets pinned.
#pragma once

#include <cstddef>

#include "model/device_options.h"
#include "oemdev.h"
#include "win/devmode.h"
#include "win/winddi.h"

constexpr WORD kDevModeSpecVersion = 0x401;
constexpr WORD kDevModePublicSize = 220;
constexpr WORD kDevModeDriverExtra = 8996;        // 4 + OEMDEV + stamp + 4
constexpr DWORD kDevModeBlockStamp = 0x28116119;  // written behind the OEMDEV of every block

// The printer-wide settings kept beside the document settings ("Private DevMode" 01 to 04).
struct DevDMode {
    DEVHTINFO halftone;
    DevOption devOption;
    BYTE tail[144];
};
PIN_FIELD(DevDMode, devOption, 132, 3556);
static_assert(sizeof(DevDMode) == 3832);

// The DevDMode as printer data: four values "Private DevMode01" to "Private DevMode04", in order.
struct DevDModeChunk {
    const char16_t* name;
    DWORD offset;
    DWORD size;
};
inline constexpr DevDModeChunk kDevDModeChunks[] = {
    {u"Private DevMode01", 0, 1024},
    {u"Private DevMode02", 1024, 1024},
    {u"Private DevMode03", 2048, 1024},
    {u"Private DevMode04", 3072, 760},
};
static_assert(3072 + 760 == sizeof(DevDMode));

struct DModeBlock {
    DEVMODEW devmode;
    BYTE reserved_220[4];
    OEMDEV oem;
    DWORD stamp;
    BYTE reserved_9212[12];
    DevDMode devDMode;
};
PIN_FIELD(DModeBlock, oem, 224, 8984);
PIN_FIELD(DModeBlock, stamp, 9208, 4);
PIN_FIELD(DModeBlock, devDMode, 9224, 3832);
static_assert(sizeof(DModeBlock) == 13056);
// A DEVMODE as applications and the spooler hand it over: the block up to the DevDMode.
constexpr size_t kDevModeWithExtraSize = kDevModePublicSize + kDevModeDriverExtra;
static_assert(kDevModeWithExtraSize == offsetof(DModeBlock, devDMode) - 8);
