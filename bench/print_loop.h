// One print per benchmark iteration, with the figures every printing benchmark reports: pages per
// second and job bytes per page.
#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>

#include "print_setup.h"

// The process's peak resident memory so far, in megabytes.
inline double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `printOnce(summary, error)` prints one job and answers whether it succeeded; a failure ends the
// benchmark with its error.
template <typename PrintOnce>
void PrintEveryIteration(benchmark::State& state, PrintOnce printOnce)
{
    int64_t pages = 0;
    uint64_t bytes = 0;
    std::string error;
    for (auto _ : state) {
        qelprint::PrintSummary summary;
        if (!printOnce(summary, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        pages += summary.pages;
        bytes += summary.bytes;
    }
    state.counters["pages_per_second"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["bytes_per_page"] = pages > 0 ? static_cast<double>(bytes) / static_cast<double>(pages) : 0.0;
}
