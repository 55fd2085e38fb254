// Preloaded into the compilers and the linker by the build (see CMakeLists.txt): every large
// anonymous mapping they make is marked for transparent huge pages. gcc maps its collected heap
// itself, past the reach of the C library's huge-page setting, so the mark has to come from here.
// It changes nothing a program sees, only the size of the pages behind its memory.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*MapFunction)(void*, size_t, int, int, int, off_t);

static void* Marked(void* mapped, size_t length, int flags)
{
    if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= (1u << 20))
        madvise(mapped, length, MADV_HUGEPAGE);
    return mapped;
}

void* mmap(void* address, size_t length, int protection, int flags, int file, off_t offset)
{
    static MapFunction next;
    if (!next) next = (MapFunction)dlsym(RTLD_NEXT, "mmap");
    return Marked(next(address, length, protection, flags, file, offset), length, flags);
}

// The same function under its large-file name, which a 64-bit program may call instead.
void* mmap64(void* address, size_t length, int protection, int flags, int file, off_t offset)
{
    return mmap(address, length, protection, flags, file, offset);
}
