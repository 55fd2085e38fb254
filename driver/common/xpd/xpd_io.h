// File access of the description data reader: open a Windows path for reading, learn its size,
// seek and read. Kept apart so that the reader does not care how the platform reaches files.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace xpd_io {

// Opens an existing file for reading with shared read access; nullptr when it cannot be opened.
HANDLE OpenForRead(LPCWSTR path);
HANDLE OpenForReadAnsi(LPCSTR path);
// The size of the file; false when it cannot be determined.
bool FileSize(HANDLE file, uint64_t* size);
// Moves the file position to `offset` from the start.
bool Seek(HANDLE file, uint64_t offset);
// Reads up to `size` bytes at the file position: the count read (0 at the end), or -1 on error.
int64_t ReadSome(HANDLE file, void* out, DWORD size);
void Close(HANDLE file);

}  // namespace xpd_io
