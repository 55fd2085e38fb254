// Checking an OEMDEV before use: its checksum, finding it inside a DEVMODE's driver extra and
// validating a whole record. What to do with an invalid record (rebuild it from the defaults) is
// the caller's part; an invalid record is never used field by field.
#pragma once

#include "oemdev.h"
#include "win/devmode.h"

// The checksum over a record image of at least kOemChecksumOffset bytes: the sum, modulo 2^32,
// of its first 2,244 little-endian u32 words. constexpr so the built-in record carries its sum.
constexpr DWORD Oem_ChecksumOfBytes(const BYTE* bytes)
{
    DWORD sum = 0;
    for (size_t word = 0; word < kOemChecksumWords; ++word) {
        const BYTE* p = bytes + word * 4;
        sum += static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
               static_cast<DWORD>(p[3]) << 24;
    }
    return sum;
}

// The checksum of a record, to be stored in its dwChecksum after any change.
DWORD Es_OEMDevChecksum(const OEMDEV& record);

// Recomputes and stores the record's checksum.
void Oem_StoreChecksum(OEMDEV& record);

// The OEMDEV inside a DEVMODE's driver extra: the first byte position from the end of the public
// part (dmSize) onward where the u32 values 8984, "SPLX" and 1 follow each other. Reads only the
// dmSize + dmDriverExtra bytes the DEVMODE declares. Returns null
//  - with last error ERROR_INVALID_PARAMETER for a null DEVMODE;
//  - with the last error untouched when the driver extra is shorter than 12 bytes;
//  - with ERROR_INVALID_DATA when no position holds the header, or when the first one that does
//    leaves fewer than 8,984 bytes of driver extra behind it (a truncated record).
// The record found is not validated; use Oem_CheckRecord before reading its fields.
OEMDEV* FindOEMDevPtr(DEVMODEW* devmode);
const OEMDEV* FindOEMDevPtr(const DEVMODEW* devmode);

// Why a record was refused, in the order the checks run.
enum class OemRecordFault {
    None,        // valid
    BufferSize,  // the bytes offered are not exactly one record
    Header,      // header words other than {8984, "SPLX", 1}
    RecordSize,  // dwRecordSize other than 8984
    ModelCode,   // szModelCode other than this driver's "NV8840"
    PdlName,     // szPdlName other than "PCLXL"
    Checksum,    // dwChecksum other than the sum of the record
};

// Checks the header words, dwRecordSize, the model code and language name (compared byte by byte
// up to and including the NUL) and the checksum; looks at nothing else.
OemRecordFault Oem_CheckRecord(const OEMDEV& record);

// The same for a record read from storage (printer data such as "DefaultOEMDEV"): `size` must be
// exactly one record. `data` may be null only with size 0.
OemRecordFault Oem_CheckRecordBytes(const void* data, size_t size);

inline bool Oem_IsValidRecord(const OEMDEV& record) { return Oem_CheckRecord(record) == OemRecordFault::None; }
