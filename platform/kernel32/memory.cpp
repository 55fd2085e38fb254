// Global, local and private-heap allocators. Every block carries a small header with its size so
// that the size queries and reallocation work; a private heap remembers its blocks so that
// destroying it frees them all. Handles of movable memory are the block addresses themselves.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "win/kernel32.h"

namespace {

struct alignas(16) BlockHeader {
    SIZE_T size;
    DWORD magic;
    LONG locks;
};
constexpr DWORD kBlockMagic = 0x4B4C424D;   // "MBLK": from malloc or calloc
constexpr DWORD kMappedMagic = 0x4B4C504D;  // "MPLK": pages of its own from the system
// A zeroed block of this size or more gets pages of its own, which the system hands out zero and
// fills only where they are written. Through calloc it would be cleared in full whenever the
// allocator reuses freed memory for it (as it does once blocks of that size were freed).
// The address sanitizer's leak checker looks for pointers only in its own heap, so its build takes
// every block from there.
#if defined(__SANITIZE_ADDRESS__)
#define QELMAR_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QELMAR_HEAP_ONLY 1
#endif
#endif
#ifdef QELMAR_HEAP_ONLY
constexpr SIZE_T kMappedBlockBytes = ~SIZE_T(0);
#else
constexpr SIZE_T kMappedBlockBytes = SIZE_T(128) << 10;
#endif

SIZE_T MappedLength(SIZE_T bytes) { return sizeof(BlockHeader) + bytes; }

// The largest block handed out: 1 TiB, and in a 32-bit process what fits beside its header (the
// bound is taken in 64 bits: a shift by 40 of a 32-bit size is no bound at all).
constexpr uint64_t kMaxBlockBytes = std::min<uint64_t>(uint64_t(1) << 40, SIZE_MAX - sizeof(BlockHeader) - 1);

void* AllocateBlock(SIZE_T bytes, bool zero)
{
    if (static_cast<uint64_t>(bytes) > kMaxBlockBytes) return nullptr;
    const SIZE_T total = sizeof(BlockHeader) + (bytes ? bytes : 1);
    BlockHeader* header = nullptr;
    DWORD magic = kBlockMagic;
    if (zero && bytes >= kMappedBlockBytes) {
        void* pages = mmap(nullptr, MappedLength(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) return nullptr;
        header = static_cast<BlockHeader*>(pages);
        magic = kMappedMagic;
    } else {
        header = static_cast<BlockHeader*>(zero ? std::calloc(1, total) : std::malloc(total));
    }
    if (!header) return nullptr;
    header->size = bytes;
    header->magic = magic;
    header->locks = 0;
    return header + 1;
}

BlockHeader* HeaderOf(const void* block)
{
    if (!block) return nullptr;
    auto* header = const_cast<BlockHeader*>(static_cast<const BlockHeader*>(block) - 1);
    return header->magic == kBlockMagic || header->magic == kMappedMagic ? header : nullptr;
}

void FreeBlock(void* block)
{
    if (BlockHeader* header = HeaderOf(block)) {
        const bool mapped = header->magic == kMappedMagic;
        header->magic = 0;
        if (mapped) munmap(header, MappedLength(header->size));
        else std::free(header);
    }
}

void* ReallocateBlock(void* block, SIZE_T bytes, bool zero)
{
    BlockHeader* header = HeaderOf(block);
    if (!header) return nullptr;
    SIZE_T old = header->size;
    void* fresh = AllocateBlock(bytes, false);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, old < bytes ? old : bytes);
    if (bytes > old && zero) std::memset(static_cast<BYTE*>(fresh) + old, 0, bytes - old);
    FreeBlock(block);
    return fresh;
}

struct Heap {
    std::mutex lock;
    std::unordered_set<void*> blocks;
};

Heap* ProcessHeap()
{
    static Heap* heap = new Heap;
    return heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    void* block = AllocateBlock(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags)
{
    void* block = ReallocateBlock(memory, bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block) SetLastError(HeaderOf(memory) ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_HANDLE);
    return block;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    if (memory && !HeaderOf(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    FreeBlock(memory);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    BlockHeader* header = HeaderOf(memory);
    if (!header) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++header->locks;
    return memory;
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    BlockHeader* header = HeaderOf(memory);
    if (!header || header->locks == 0) {
        SetLastError(header ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return --header->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    BlockHeader* header = HeaderOf(memory);
    return header ? header->size : 0;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) { return GlobalReAlloc(memory, bytes, flags); }
HLOCAL LocalFree(HLOCAL memory) { return GlobalFree(memory); }
LPVOID LocalLock(HLOCAL memory) { return GlobalLock(memory); }
BOOL LocalUnlock(HLOCAL memory) { return GlobalUnlock(memory); }
SIZE_T LocalSize(HLOCAL memory) { return GlobalSize(memory); }

HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize) { return new (std::nothrow) Heap; }

BOOL HeapDestroy(HANDLE heap)
{
    if (!heap || heap == ProcessHeap()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* h = static_cast<Heap*>(heap);
    for (void* block : h->blocks) FreeBlock(block);
    delete h;
    return TRUE;
}

HANDLE GetProcessHeap() { return ProcessHeap(); }

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes)
{
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* h = static_cast<Heap*>(heap);
    void* block = AllocateBlock(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard guard(h->lock);
    h->blocks.insert(block);
    return block;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID memory, SIZE_T bytes)
{
    if (!heap) return nullptr;
    auto* h = static_cast<Heap*>(heap);
    std::lock_guard guard(h->lock);
    if (!h->blocks.count(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* block = ReallocateBlock(memory, bytes, (flags & HEAP_ZERO_MEMORY) != 0);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    h->blocks.erase(memory);
    h->blocks.insert(block);
    return block;
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory)
{
    if (!memory) return TRUE;
    if (!heap) return FALSE;
    auto* h = static_cast<Heap*>(heap);
    std::lock_guard guard(h->lock);
    if (!h->blocks.erase(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeBlock(memory);
    return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID memory)
{
    BlockHeader* header = HeaderOf(memory);
    return header ? header->size : static_cast<SIZE_T>(-1);
}
