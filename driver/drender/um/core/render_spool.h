// Spool objects and segments: growable byte stores that hold PCL XL output back until the replay
// writes it in its final order. A memory object keeps 65,536-byte blocks that never move; a file
// object keeps a temporary file in a private folder of its own. A segment names a range of one
// object with the page settings that belong to it. Offsets and lengths are 64-bit.
#pragma once

#include "core/render_page.h"

namespace SpoolKind {
constexpr WORD Memory = 1;
constexpr WORD File = 2;
}  // namespace SpoolKind

constexpr size_t kSpoolBlockSize = 65536;
// The temporary-folder path may have 1 to 246 characters.
constexpr size_t kSpoolTempPathMaxChars = 246;
// Room for that path, the private folder and the file name.
constexpr size_t kSpoolPathChars = 300;

struct SpoolObject {
    WORD kind;                          // SpoolKind
    WCHAR folderName[kSpoolPathChars];  // file kind: the private folder holding the file
    WCHAR fileName[kSpoolPathChars];    // file kind: full path of the temporary file
    HANDLE file;                        // file kind: open temporary file
    BYTE** blocks;                      // memory kind: block n holds [n x 65,536, (n + 1) x 65,536)
    DWORD blockCount;
    ULONGLONG capacity;  // block count x 65,536
    ULONGLONG size;      // highest byte written + 1
};

// Segment kinds: a page carries its page number (1 first); sections carry these.
namespace SectionKind {
constexpr LONG JobHeader = 1;
constexpr LONG Trailer = 2;
}  // namespace SectionKind

struct SpoolSegment {
    LONG kind;
    SpoolObject* store;  // null for a blank cell
    ULONGLONG start;
    ULONGLONG length;
    PageSettings settings;
};

// Forms the private folder (the temporary folder, "kp" and 16 random hexadecimal digits) and the
// file path inside it ("kp%06x.tmp" with the low 24 bits of the job number). 0 when the
// temporary folder is unavailable, longer than 246 characters, or no random source answers.
int Rnd_MakeSpoolFileName(DWORD jobNumber, WCHAR folder[kSpoolPathChars], WCHAR path[kSpoolPathChars]);

// Kind 2 gives a file object (its folder created for the owner only, the file created new, never
// opened when it exists); any other kind a memory object of one block. Null on any failure, with
// nothing left behind.
SpoolObject* SpoolObj_Create(DWORD jobNumber, int kind);
// keep nonzero: empties the object for reuse (memory blocks and file stay). keep zero: releases
// its storage, closing and deleting the file and its folder; the caller frees the object.
void SpoolObj_Reset(SpoolObject* obj, int keep);
// Reset with keep zero, then the object itself freed. Null is ignored.
void SpoolObj_Destroy(SpoolObject* obj);
// Memory kind: overwrites every block with zeros (for bytes that held a secret); the size stays.
void SpoolObj_Wipe(SpoolObject* obj);
// Memory kind: blocks for at least `needed` bytes. 0 for other kinds, null, or no memory.
int SpoolObj_Grow(SpoolObject* obj, ULONGLONG needed);
// 0 for null arguments, a zero count, a range beyond 64 bits, or a failed write (size unchanged).
int SpoolObj_WriteAt(SpoolObject* obj, ULONGLONG offset, const void* bytes, size_t count);
// Reads at most `count` bytes below the size; 0 when `offset` is at or past the size.
int SpoolObj_ReadAt(SpoolObject* obj, ULONGLONG offset, void* buffer, size_t count, size_t* got);
// Copies `count` bytes through one 65,536-byte buffer; 0 at the first failed read or write.
int SpoolObj_CopyRange(SpoolObject* source, ULONGLONG sourceOffset, SpoolObject* target, ULONGLONG targetOffset,
                       ULONGLONG count);

// The segment covers the whole content of `obj`; null settings give zero settings.
void SpoolSeg_Init(SpoolSegment* segment, LONG kind, SpoolObject* obj, const PageSettings* settings);
// A new one-element array; with a target the bytes are copied to its end and the element refers
// to the copy. Null on failure.
SpoolSegment* SpoolSeg_NewCopy(const SpoolSegment* segment, SpoolObject* target);
// A new array of count + 1 elements (the old one freed), or null with the old array untouched.
SpoolSegment* SpoolSeg_Append(SpoolSegment* array, LONG count, const SpoolSegment* segment, SpoolObject* target);
void SpoolSeg_FreeArray(SpoolSegment* array);
