// The private-record helpers other programs call by name: the record inside a DEVMODE and its
// checksum. They forward to the shared code every library of the driver compiles in.
#include "oemdev_checksum.h"
#include "win/errors.h"
#include "win/kernel32.h"

// Exported under their plain names; the shared functions keep their own.
DLLEXPORT OEMDEV* Es_ExportFindOEMDevPtr(DEVMODEW* devmode) __asm__("FindOEMDevPtr");
DLLEXPORT LONG Es_ExportOEMDevChecksum(const OEMDEV* record) __asm__("Es_OEMDevChecksum");

OEMDEV* Es_ExportFindOEMDevPtr(DEVMODEW* devmode) { return FindOEMDevPtr(devmode); }

LONG Es_ExportOEMDevChecksum(const OEMDEV* record)
{
    return record ? static_cast<LONG>(Es_OEMDevChecksum(*record)) : 0;
}
