// Spool objects and segments (see render_spool.h). The temporary file of a job holds the job's
// pages, so it lives in a folder only its creator can open, under a name nobody can guess in
// advance, and is created new (an existing file or link of that name is never opened). It is
// deleted with its folder when its object is released, which every end of a job does.
#include "core/render_spool.h"

#include <cstdio>
#include <cstring>

#include "win/ole32.h"

namespace {

void* AllocZeroed(size_t bytes) { return GlobalAlloc(GPTR, bytes); }
void FreeBlock(void* block)
{
    if (block != nullptr) GlobalFree(block);
}

size_t TextLength(const WCHAR* text, size_t capacity)
{
    size_t length = 0;
    while (length < capacity && text[length] != 0) ++length;
    return length;
}

// Appends ASCII `text` to `path` holding `length` characters; false when it does not fit.
bool AppendAscii(WCHAR* path, size_t& length, const char* text)
{
    const size_t add = std::strlen(text);
    if (length + add + 1 > kSpoolPathChars) return false;
    for (size_t i = 0; i < add; ++i) path[length + i] = static_cast<WCHAR>(text[i]);
    length += add;
    path[length] = 0;
    return true;
}

// 16 hexadecimal digits from the system's random source.
bool RandomHex(char out[17])
{
    GUID guid{};
    if (CoCreateGuid(&guid) != S_OK) return false;
    BYTE bytes[sizeof guid];
    std::memcpy(bytes, &guid, sizeof bytes);
    // The version and variant bits sit in bytes 6 and 8; the last eight bytes carry 62 random
    // bits, the first four 32 more: take bytes 0-3 and 12-15.
    std::snprintf(out, 17, "%02x%02x%02x%02x%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3], bytes[12],
                  bytes[13], bytes[14], bytes[15]);
    return true;
}

// Creates the private folder under a fresh random name (a few tries when a name is taken).
bool CreatePrivateFolder(WCHAR folder[kSpoolPathChars], const WCHAR* tempPath, size_t tempLength)
{
    static BYTE ownerOnly[20] = {};  // any descriptor: access for the creator only
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), ownerOnly, FALSE};
    for (int attempt = 0; attempt < 8; ++attempt) {
        char hex[17];
        if (!RandomHex(hex)) return false;
        std::memcpy(folder, tempPath, tempLength * sizeof(WCHAR));
        size_t length = tempLength;
        folder[length] = 0;
        if (!AppendAscii(folder, length, "kp") || !AppendAscii(folder, length, hex)) return false;
        if (CreateDirectoryW(folder, &security)) return AppendAscii(folder, length, "\\");
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool PositionFile(HANDLE file, ULONGLONG offset)
{
    if (offset > 0x7FFFFFFFFFFFFFFFull) return false;
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
}

// Memory kind: copies between the blocks and `bytes`, splitting at block boundaries.
void CopyBlocks(SpoolObject* obj, ULONGLONG offset, BYTE* bytes, size_t count, bool toBlocks)
{
    while (count > 0) {
        const size_t block = static_cast<size_t>(offset / kSpoolBlockSize);
        const size_t within = static_cast<size_t>(offset % kSpoolBlockSize);
        const size_t piece = count < kSpoolBlockSize - within ? count : kSpoolBlockSize - within;
        if (toBlocks) std::memcpy(obj->blocks[block] + within, bytes, piece);
        else std::memcpy(bytes, obj->blocks[block] + within, piece);
        bytes += piece;
        offset += piece;
        count -= piece;
    }
}

SpoolObject* CreateFileObject(SpoolObject* obj, DWORD jobNumber)
{
    obj->kind = SpoolKind::File;
    if (!Rnd_MakeSpoolFileName(jobNumber, obj->folderName, obj->fileName)) return nullptr;
    obj->file = CreateFileW(obj->fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (obj->file == INVALID_HANDLE_VALUE) {
        obj->file = nullptr;
        RemoveDirectoryW(obj->folderName);
        return nullptr;
    }
    return obj;
}

}  // namespace

int Rnd_MakeSpoolFileName(DWORD jobNumber, WCHAR folder[kSpoolPathChars], WCHAR path[kSpoolPathChars])
{
    WCHAR tempPath[kSpoolPathChars] = {};
    const DWORD tempLength = GetTempPathW(kSpoolPathChars, tempPath);
    if (tempLength == 0 || tempLength > kSpoolTempPathMaxChars) return 0;
    if (!CreatePrivateFolder(folder, tempPath, tempLength)) return 0;
    size_t length = TextLength(folder, kSpoolPathChars);
    std::memcpy(path, folder, (length + 1) * sizeof(WCHAR));
    char name[16];
    std::snprintf(name, sizeof name, "kp%06x.tmp", static_cast<unsigned>(jobNumber & 0xFFFFFF));
    if (!AppendAscii(path, length, name)) {
        RemoveDirectoryW(folder);
        return 0;
    }
    return 1;
}

SpoolObject* SpoolObj_Create(DWORD jobNumber, int kind)
{
    auto* obj = static_cast<SpoolObject*>(AllocZeroed(sizeof(SpoolObject)));
    if (obj == nullptr) return nullptr;
    if (kind == SpoolKind::File) {
        if (CreateFileObject(obj, jobNumber) != nullptr) return obj;
        FreeBlock(obj);
        return nullptr;
    }
    obj->kind = SpoolKind::Memory;
    obj->blocks = static_cast<BYTE**>(AllocZeroed(sizeof(BYTE*)));
    BYTE* block = static_cast<BYTE*>(AllocZeroed(kSpoolBlockSize));
    if (obj->blocks == nullptr || block == nullptr) {
        FreeBlock(block);
        FreeBlock(obj->blocks);
        FreeBlock(obj);
        return nullptr;
    }
    obj->blocks[0] = block;
    obj->blockCount = 1;
    obj->capacity = kSpoolBlockSize;
    return obj;
}

void SpoolObj_Reset(SpoolObject* obj, int keep)
{
    if (obj == nullptr) return;
    obj->size = 0;
    if (obj->kind == SpoolKind::File) {
        if (obj->file == nullptr) return;
        if (keep) {
            if (PositionFile(obj->file, 0)) SetEndOfFile(obj->file);
            return;
        }
        CloseHandle(obj->file);
        obj->file = nullptr;
        DeleteFileW(obj->fileName);
        RemoveDirectoryW(obj->folderName);
        return;
    }
    if (keep) return;
    for (DWORD i = 0; i < obj->blockCount; ++i) FreeBlock(obj->blocks[i]);
    FreeBlock(obj->blocks);
    obj->blocks = nullptr;
    obj->blockCount = 0;
    obj->capacity = 0;
}

void SpoolObj_Destroy(SpoolObject* obj)
{
    if (obj == nullptr) return;
    SpoolObj_Reset(obj, 0);
    FreeBlock(obj);
}

void SpoolObj_Wipe(SpoolObject* obj)
{
    if (obj == nullptr || obj->kind != SpoolKind::Memory) return;
    // Volatile stores, so that the zeroing of a block about to be freed is not left out.
    for (DWORD i = 0; i < obj->blockCount; ++i) {
        volatile BYTE* block = obj->blocks[i];
        for (size_t k = 0; k < kSpoolBlockSize; ++k) block[k] = 0;
    }
}

int SpoolObj_Grow(SpoolObject* obj, ULONGLONG needed)
{
    if (obj == nullptr || obj->kind != SpoolKind::Memory) return 0;
    const ULONGLONG wanted = needed / kSpoolBlockSize + (needed % kSpoolBlockSize != 0 ? 1 : 0);
    if (wanted <= obj->blockCount) return 1;
    if (wanted > 0xFFFFFFFFull || wanted > SIZE_MAX / sizeof(BYTE*)) return 0;
    const DWORD count = static_cast<DWORD>(wanted);
    auto* blocks = static_cast<BYTE**>(AllocZeroed(count * sizeof(BYTE*)));
    if (blocks == nullptr) return 0;
    if (obj->blockCount != 0) std::memcpy(blocks, obj->blocks, obj->blockCount * sizeof(BYTE*));
    FreeBlock(obj->blocks);
    obj->blocks = blocks;
    // Blocks already added stay in the array when a later one fails; only the count says which
    // are in use, and the array is zero beyond it.
    for (DWORD i = obj->blockCount; i < count; ++i) {
        blocks[i] = static_cast<BYTE*>(AllocZeroed(kSpoolBlockSize));
        if (blocks[i] == nullptr) {
            for (DWORD k = obj->blockCount; k < i; ++k) FreeBlock(blocks[k]), blocks[k] = nullptr;
            return 0;
        }
    }
    obj->blockCount = count;
    obj->capacity = static_cast<ULONGLONG>(count) * kSpoolBlockSize;
    return 1;
}

int SpoolObj_WriteAt(SpoolObject* obj, ULONGLONG offset, const void* bytes, size_t count)
{
    if (obj == nullptr || bytes == nullptr || count == 0) return 0;
    if (offset > ~0ull - count) return 0;
    const ULONGLONG end = offset + count;
    if (obj->kind == SpoolKind::File) {
        if (obj->file == nullptr || !PositionFile(obj->file, offset)) return 0;
        const BYTE* from = static_cast<const BYTE*>(bytes);
        size_t left = count;
        while (left > 0) {
            const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
            DWORD written = 0;
            if (!WriteFile(obj->file, from, chunk, &written, nullptr) || written == 0) return 0;
            from += written;
            left -= written;
        }
    } else {
        if (end > obj->capacity && !SpoolObj_Grow(obj, end)) return 0;
        CopyBlocks(obj, offset, const_cast<BYTE*>(static_cast<const BYTE*>(bytes)), count, true);
    }
    if (end > obj->size) obj->size = end;
    return 1;
}

int SpoolObj_ReadAt(SpoolObject* obj, ULONGLONG offset, void* buffer, size_t count, size_t* got)
{
    if (got != nullptr) *got = 0;
    if (obj == nullptr || buffer == nullptr || count == 0 || offset >= obj->size) return 0;
    const ULONGLONG available = obj->size - offset;
    const size_t wanted = available < count ? static_cast<size_t>(available) : count;
    size_t done = 0;
    if (obj->kind == SpoolKind::File) {
        if (obj->file == nullptr || !PositionFile(obj->file, offset)) return 0;
        while (done < wanted) {
            const size_t left = wanted - done;
            const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
            DWORD read = 0;
            if (!ReadFile(obj->file, static_cast<BYTE*>(buffer) + done, chunk, &read, nullptr)) return 0;
            if (read == 0) break;
            done += read;
        }
    } else {
        CopyBlocks(obj, offset, static_cast<BYTE*>(buffer), wanted, false);
        done = wanted;
    }
    if (got != nullptr) *got = done;
    return 1;
}

int SpoolObj_CopyRange(SpoolObject* source, ULONGLONG sourceOffset, SpoolObject* target, ULONGLONG targetOffset,
                       ULONGLONG count)
{
    if (source == nullptr || target == nullptr || sourceOffset >= source->size) return 0;
    BYTE* buffer = static_cast<BYTE*>(AllocZeroed(kSpoolBlockSize));
    if (buffer == nullptr) return 0;
    int ok = 1;
    while (count > 0) {
        const size_t piece = count < kSpoolBlockSize ? static_cast<size_t>(count) : kSpoolBlockSize;
        size_t got = 0;
        // A short read makes the write fail below, as a zero count does.
        if (!SpoolObj_ReadAt(source, sourceOffset, buffer, piece, &got) || got != piece ||
            !SpoolObj_WriteAt(target, targetOffset, buffer, got)) {
            ok = 0;
            break;
        }
        sourceOffset += got;
        targetOffset += got;
        count -= got;
    }
    FreeBlock(buffer);
    return ok;
}

void SpoolSeg_Init(SpoolSegment* segment, LONG kind, SpoolObject* obj, const PageSettings* settings)
{
    std::memset(segment, 0, sizeof *segment);
    segment->kind = kind;
    segment->store = obj;
    segment->length = obj != nullptr ? obj->size : 0;
    if (settings != nullptr) segment->settings = *settings;
}

namespace {

// Fills `element` from `segment`, copying its bytes to the end of `target` when given.
bool FillElement(SpoolSegment* element, const SpoolSegment* segment, SpoolObject* target)
{
    *element = *segment;
    if (target == nullptr) return true;
    const ULONGLONG start = target->size;
    if (segment->length != 0 && !SpoolObj_CopyRange(segment->store, segment->start, target, start, segment->length))
        return false;
    element->store = target;
    element->start = start;
    return true;
}

}  // namespace

SpoolSegment* SpoolSeg_NewCopy(const SpoolSegment* segment, SpoolObject* target)
{
    if (segment == nullptr) return nullptr;
    auto* array = static_cast<SpoolSegment*>(AllocZeroed(sizeof(SpoolSegment)));
    if (array == nullptr) return nullptr;
    if (!FillElement(array, segment, target)) {
        FreeBlock(array);
        return nullptr;
    }
    return array;
}

SpoolSegment* SpoolSeg_Append(SpoolSegment* array, LONG count, const SpoolSegment* segment, SpoolObject* target)
{
    if (segment == nullptr || count < 0) return nullptr;
    if (array == nullptr && count == 0) return SpoolSeg_NewCopy(segment, target);
    if (array == nullptr || count == 0) return nullptr;
    const size_t elements = static_cast<size_t>(count) + 1;
    if (elements > SIZE_MAX / sizeof(SpoolSegment)) return nullptr;
    SpoolSegment element;
    if (!FillElement(&element, segment, target)) return nullptr;
    auto* grown = static_cast<SpoolSegment*>(AllocZeroed(elements * sizeof(SpoolSegment)));
    if (grown == nullptr) return nullptr;
    std::memcpy(grown, array, static_cast<size_t>(count) * sizeof(SpoolSegment));
    grown[count] = element;
    FreeBlock(array);
    return grown;
}

void SpoolSeg_FreeArray(SpoolSegment* array) { FreeBlock(array); }
