// The print command as a person runs it, one process a run: pages per second of the benchmark
// page set (20 and 200 pages, fixed costs included; 20 also with a setting given), the fixed cost
// of a blank one-page job (with the settings' defaults, with one setting given, and in a sandbox
// whose registry holds 300 MB of values of another program) and of --list-libraries, and a run
// that only prints the usage (the process's own start and end).
// QELMAR_BENCH_QELPRINT and QELMAR_BENCH_DRIVER_DIR (environment variables) name another build's
// command and driver directory to measure side by side with this one (with LD_LIBRARY_PATH
// naming its platform library).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pageset.h"

extern char** environ;

namespace {

const std::string kScratch = QELMAR_BENCH_SANDBOX;

std::string FromEnvironment(const char* name, const std::string& otherwise)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
}

std::string Command() { return FromEnvironment("QELMAR_BENCH_QELPRINT", QELMAR_QELPRINT); }

// The driver directory and a sandbox of this command's own.
std::vector<std::string> Setup()
{
    const std::string driverDir = FromEnvironment("QELMAR_BENCH_DRIVER_DIR", QELMAR_DRIVER_DIR);
    return {"--driver-dir", driverDir, "--sandbox",
            kScratch + "/sandbox-" + std::to_string(std::hash<std::string>{}(Command() + driverDir))};
}

// The processor time (user and system) of the runs since the last take, in milliseconds, and the
// most memory one of them held at once, in kilobytes.
double g_processorMilliseconds = 0;
long g_peakKilobytes = 0;

// Runs the command with `args` (output to /dev/null); its exit status, -1 if it did not run.
int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    const std::string command = Command();
    argv.push_back(const_cast<char*>(command.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, command.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return -1;
    const auto milliseconds = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    g_processorMilliseconds += milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    g_peakKilobytes = std::max(g_peakKilobytes, usage.ru_maxrss);
    return WEXITSTATUS(status);
}

std::string PageSet(int pages)
{
    const std::string path = kScratch + "/pages-" + std::to_string(pages) + ".qdoc";
    if (!std::filesystem::exists(path)) {
        pageset::PageSetOptions set;
        set.pages = pages;
        std::string error;
        if (!pageset::WritePageSetFile(path, set, error)) return {};
    }
    return path;
}

std::string BlankPage()
{
    const std::string path = kScratch + "/blank.qdoc";
    if (FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs("qdoc 1\npage 595 842\nend\n", file);
        std::fclose(file);
    }
    return path;
}

// Times `args` once a benchmark iteration, after one run that installs the printer. Beside the
// elapsed time, the processor time a run spent (cpu_ms, user and system), the steadier figure on
// a machine that other work shares, and the most memory a run held (peak_mb). `prepare` runs
// between the install and the timed runs.
void Runs(benchmark::State& state, const std::vector<std::string>& args, int expectedStatus, int pages,
          const std::function<bool()>& prepare = {})
{
    if (Run(args) != expectedStatus) {
        state.SkipWithError(("the command failed: " + Command()).c_str());
        return;
    }
    if (prepare && !prepare()) {
        state.SkipWithError("the sandbox could not be prepared");
        return;
    }
    g_processorMilliseconds = 0;
    g_peakKilobytes = 0;
    for (auto _ : state) {
        if (Run(args) != expectedStatus) {
            state.SkipWithError("the command failed");
            break;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(g_processorMilliseconds, benchmark::Counter::kAvgIterations);
    state.counters["peak_mb"] = static_cast<double>(g_peakKilobytes) / 1024.0;
    if (pages > 0)
        state.counters["pages_per_second"] = benchmark::Counter(
            static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

std::vector<std::string> PrintArgs(const std::string& document)
{
    std::vector<std::string> args = Setup();
    args.insert(args.end(), {"--output", kScratch + "/job.prn", document});
    return args;
}

void BM_CommandPageSet(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    const int pages = static_cast<int>(state.range(0));
    const std::string document = PageSet(pages);
    Runs(state, PrintArgs(document), 0, pages);
}
BENCHMARK(BM_CommandPageSet)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The page set with a setting given, which passes the printer's rules before the job (the printing
// preferences opened unseen): beside BM_CommandPageSet/20 it shows what an option costs a print.
void BM_CommandPageSetWithSetting(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    const int pages = static_cast<int>(state.range(0));
    std::vector<std::string> args = PrintArgs(PageSet(pages));
    args.insert(args.end() - 1, {"--paper", "A4"});
    Runs(state, args, 0, pages);
}
BENCHMARK(BM_CommandPageSetWithSetting)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CommandBlankPage(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    Runs(state, PrintArgs(BlankPage()), 0, 0);
}
BENCHMARK(BM_CommandBlankPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blank page with a setting given: the settings then pass the printer's rules before the job.
void BM_CommandBlankPageWithSetting(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    std::vector<std::string> args = PrintArgs(BlankPage());
    args.insert(args.end() - 1, {"--duplex", "long"});
    Runs(state, args, 0, 0);
}
BENCHMARK(BM_CommandBlankPageWithSetting)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fills the sandbox's registry with `megabytes` of values under a key of another program (once: a
// sandbox that has them keeps them), as a machine's registry holds far more than the printer's.
bool AddLargeRegistry(const std::string& sandbox, int megabytes)
{
    sqlite3* db = nullptr;
    bool done =
        sqlite3_open_v2((sandbox + "/state/state.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const auto exec = [&](const std::string& sql) {
        done = done && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    sqlite3_busy_timeout(db, 10000);
    // "Bulk" (UTF-16LE) below the machine hive's root, and its values "V<n>" of 64 KB each.
    exec("BEGIN IMMEDIATE");
    exec("INSERT OR IGNORE INTO reg_keys(parent, name, folded, written, session) SELECT id, x'420075006c006b00', "
         "x'00620075006c006b', 0, 0 FROM reg_keys WHERE parent = 0 AND session = 0 LIMIT 1");
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(megabytes * 16) +
         ") INSERT OR IGNORE INTO reg_values(key, folded, seq, name, type, data) SELECT (SELECT id FROM reg_keys "
         "WHERE folded = x'00620075006c006b'), CAST(i AS BLOB), i, CAST(i AS BLOB), 3, zeroblob(65536) FROM n");
    exec("COMMIT");
    sqlite3_close(db);
    return done;
}

// The blank page in a sandbox whose registry holds 300 MB of another program's values: what a
// print costs beside a large registry it does not read.
void BM_CommandBlankPageLargeRegistry(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    std::vector<std::string> args = PrintArgs(BlankPage());
    args[3] += "-large";
    Runs(state, args, 0, 0, [&] { return AddLargeRegistry(args[3], 300); });
}
BENCHMARK(BM_CommandBlankPageLargeRegistry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CommandListLibraries(benchmark::State& state)
{
    std::filesystem::create_directories(kScratch);
    std::vector<std::string> args = Setup();
    args.push_back("--list-libraries");
    Runs(state, args, 0, 0);
}
BENCHMARK(BM_CommandListLibraries)->Unit(benchmark::kMillisecond)->UseRealTime();

// An unknown option: the command prints its usage and ends with status 2.
void BM_CommandUsageOnly(benchmark::State& state) { Runs(state, {"--no-such-option"}, 2, 0); }
BENCHMARK(BM_CommandUsageOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
