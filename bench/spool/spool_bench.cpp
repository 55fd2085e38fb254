// Throughput of the spool objects as a spooled job uses them: a page written into the memory
// object in operator-sized pieces, the page appended to the job's temporary file as a segment,
// and the recorded pages read back through one 65,536-byte buffer as the replay does.
#include <benchmark/benchmark.h>

#include <vector>

#include "render_spool.h"
#include "win/platform_control.h"

namespace {

// A page of `pageBytes` written in pieces of 40 bytes (a typical path operator with its values).
void BM_RecordPages(benchmark::State& state)
{
    platform::SetSandboxRoot(QELMAR_BENCH_SANDBOX);
    const size_t pageBytes = static_cast<size_t>(state.range(0));
    std::vector<BYTE> piece(40, 0x5A);
    SpoolObject* page = SpoolObj_Create(1, SpoolKind::Memory);
    SpoolObject* job = SpoolObj_Create(1, SpoolKind::File);
    SpoolSegment* pages = nullptr;
    LONG count = 0;
    for (auto _ : state) {
        for (size_t done = 0; done < pageBytes; done += piece.size())
            SpoolObj_WriteAt(page, page->size, piece.data(), piece.size());
        SpoolSegment segment;
        SpoolSeg_Init(&segment, count + 1, page, nullptr);
        SpoolSegment* grown = SpoolSeg_Append(pages, count, &segment, job);
        if (grown != nullptr) pages = grown, ++count;
        SpoolObj_Reset(page, 1);
        if (count == 64) {  // a long job: start over so the file stays small
            SpoolSeg_FreeArray(pages);
            pages = nullptr;
            count = 0;
            SpoolObj_Reset(job, 1);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pageBytes));
    SpoolSeg_FreeArray(pages);
    SpoolObj_Destroy(page);
    SpoolObj_Destroy(job);
}
BENCHMARK(BM_RecordPages)->Arg(16 << 10)->Arg(1 << 20);

void BM_ReadBackForReplay(benchmark::State& state)
{
    platform::SetSandboxRoot(QELMAR_BENCH_SANDBOX);
    const size_t total = static_cast<size_t>(state.range(0));
    SpoolObject* job = SpoolObj_Create(1, SpoolKind::File);
    std::vector<BYTE> block(kSpoolBlockSize, 0x33);
    for (size_t done = 0; done < total; done += block.size()) SpoolObj_WriteAt(job, done, block.data(), block.size());
    std::vector<BYTE> buffer(kSpoolBlockSize);
    for (auto _ : state) {
        for (ULONGLONG at = 0; at < job->size;) {
            size_t got = 0;
            if (!SpoolObj_ReadAt(job, at, buffer.data(), buffer.size(), &got) || got == 0) break;
            at += got;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * job->size));
    SpoolObj_Destroy(job);
}
BENCHMARK(BM_ReadBackForReplay)->Arg(4 << 20)->Arg(32 << 20);

}  // namespace
