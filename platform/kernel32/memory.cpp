// Global, local and private-heap allocators. Every block carries a small header with its size so
// that the size queries and reallocation work; a private heap remembers its blocks so that
// destroying it frees them all. Handles of movable memory are the block addresses themselves.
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
constexpr DWORD kBlockMagic = 0x4B4C424D;  // "MBLK"

// The largest block handed out: 1 TiB, and in a 32-bit process what fits beside its header (the
// bound is taken in 64 bits: a shift by 40 of a 32-bit size is no bound at all).
constexpr uint64_t kMaxBlockBytes = std::min<uint64_t>(uint64_t(1) << 40, SIZE_MAX - sizeof(BlockHeader) - 1);

void* AllocateBlock(SIZE_T bytes, bool zero)
{
    if (static_cast<uint64_t>(bytes) > kMaxBlockBytes) return nullptr;
    // A zeroed block comes from calloc, which does not clear memory that is fresh from the system
    // (zero already): a large block is then cleared only where it is written.
    const SIZE_T total = sizeof(BlockHeader) + (bytes ? bytes : 1);
    auto* header = static_cast<BlockHeader*>(zero ? std::calloc(1, total) : std::malloc(total));
    if (!header) return nullptr;
    header->size = bytes;
    header->magic = kBlockMagic;
    header->locks = 0;
    return header + 1;
}

BlockHeader* HeaderOf(const void* block)
{
    if (!block) return nullptr;
    auto* header = const_cast<BlockHeader*>(static_cast<const BlockHeader*>(block) - 1);
    return header->magic == kBlockMagic ? header : nullptr;
}

void FreeBlock(void* block)
{
    if (BlockHeader* header = HeaderOf(block)) {
        header->magic = 0;
        std::free(header);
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
