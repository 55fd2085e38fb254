// Checksum, lookup inside a DEVMODE and validation of the private settings record. Records are
// read as bytes: a record inside a DEVMODE may start at any address.
#include "oemdev_checksum.h"

#include <bit>
#include <cstring>

#include "win/errors.h"
#include "win/kernel32.h"

namespace {

DWORD ReadU32(const BYTE* bytes)
{
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
           static_cast<DWORD>(bytes[3]) << 24;
}

const BYTE* BytesOf(const OEMDEV& record) { return reinterpret_cast<const BYTE*>(&record); }

bool HeaderAt(const BYTE* bytes)
{
    return ReadU32(bytes) == kOemRecordSize && ReadU32(bytes + 4) == kOemSignature && ReadU32(bytes + 8) == kOemVersion;
}

// Text fields match when their bytes equal the expected text including its terminating NUL;
// whatever follows the NUL is not looked at.
template <size_t FieldSize, size_t TextSize>
bool TextFieldEquals(const CHAR (&field)[FieldSize], const char (&text)[TextSize])
{
    static_assert(TextSize <= FieldSize);
    return std::memcmp(field, text, TextSize) == 0;
}

const BYTE* FindRecordBytes(const DEVMODEW* devmode)
{
    if (!devmode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    constexpr size_t kHeaderSize = sizeof(OEM_DMEXTRAHEADER);
    const size_t start = devmode->dmSize;
    const size_t end = start + devmode->dmDriverExtra;
    if (devmode->dmDriverExtra < kHeaderSize) return nullptr;

    const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
    for (size_t position = start; position + kHeaderSize <= end; ++position) {
        if (!HeaderAt(bytes + position)) continue;
        // A header too close to the end of the driver extra is a truncated record: handing it
        // out would let callers read past the DEVMODE.
        if (end - position < sizeof(OEMDEV)) break;
        return bytes + position;
    }
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

}  // namespace

// Oem_ChecksumOfBytes with one 4-byte load per word: the sum is taken for every record read,
// checked or stored, often several times per call.
DWORD Es_OEMDevChecksum(const OEMDEV& record)
{
    if constexpr (std::endian::native != std::endian::little) return Oem_ChecksumOfBytes(BytesOf(record));
    const BYTE* bytes = BytesOf(record);
    DWORD sum = 0;
    for (size_t word = 0; word < kOemChecksumWords; ++word) {
        DWORD value;
        std::memcpy(&value, bytes + word * 4, sizeof value);
        sum += value;
    }
    return sum;
}

void Oem_StoreChecksum(OEMDEV& record) { record.dwChecksum = Es_OEMDevChecksum(record); }

OEMDEV* FindOEMDevPtr(DEVMODEW* devmode)
{
    return reinterpret_cast<OEMDEV*>(const_cast<BYTE*>(FindRecordBytes(devmode)));
}

const OEMDEV* FindOEMDevPtr(const DEVMODEW* devmode)
{
    return reinterpret_cast<const OEMDEV*>(FindRecordBytes(devmode));
}

OemRecordFault Oem_CheckRecord(const OEMDEV& record)
{
    if (!HeaderAt(BytesOf(record))) return OemRecordFault::Header;
    if (record.dwRecordSize != kOemRecordSize) return OemRecordFault::RecordSize;
    if (!TextFieldEquals(record.szModelCode, kOemModelCode)) return OemRecordFault::ModelCode;
    if (!TextFieldEquals(record.szPdlName, kOemPdlName)) return OemRecordFault::PdlName;
    if (record.dwChecksum != Es_OEMDevChecksum(record)) return OemRecordFault::Checksum;
    return OemRecordFault::None;
}

OemRecordFault Oem_CheckRecordBytes(const void* data, size_t size)
{
    if (!data || size != sizeof(OEMDEV)) return OemRecordFault::BufferSize;
    return Oem_CheckRecord(*static_cast<const OEMDEV*>(data));
}
