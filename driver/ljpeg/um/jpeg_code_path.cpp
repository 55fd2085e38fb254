// Run-time choice of the encoder's code path (see jpeg_code_path.h).
#include "jpeg_code_path.h"

#include <atomic>

namespace jpeg {
namespace {

// Held in a function-local static, so the first caller initialises it, thread-safely, even during
// another file's static initialisation.
std::atomic<int>& Chosen()
{
    static std::atomic<int> chosen{static_cast<int>(BestCodePath())};
    return chosen;
}

}  // namespace

bool CodePathSupported(CodePath path)
{
    switch (path) {
    case CodePath::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
    case CodePath::Sse2: return __builtin_cpu_supports("sse2");
    case CodePath::Avx2: return __builtin_cpu_supports("avx2");
#else
    // Off x86 this refuses Sse2 and Avx2; on x86 a value outside the enum reaches the final return
    // instead.
    default: return false;
#endif
    }
    return false;
}

CodePath BestCodePath()
{
    static const CodePath best = CodePathSupported(CodePath::Avx2)   ? CodePath::Avx2
                                 : CodePathSupported(CodePath::Sse2) ? CodePath::Sse2
                                                                     : CodePath::Portable;
    return best;
}

// Relaxed order suffices because no other data is published through this value.
CodePath ActiveCodePath() { return static_cast<CodePath>(Chosen().load(std::memory_order_relaxed)); }

bool SetCodePath(CodePath path)
{
    // Checked before the store, because McuReader's constructor picks its vector functions from
    // the active path without testing the processor again.
    if (!CodePathSupported(path)) return false;
    Chosen().store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

}  // namespace jpeg
