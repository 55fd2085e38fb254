// xpdc: compiles a data source (description data, constraint rules or command templates) into
// its binary ".XPD" file, and optionally writes the listing of what it wrote.
//   xpdc [-I folder]... [--report listing.txt] -o OUTPUT.XPD SOURCE.xpds
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"

namespace {

// The result is the exit code for a wrong command line; compile and write failures give 1.
int Usage()
{
    std::fprintf(stderr, "usage: xpdc [-I folder]... [--report listing.txt] -o OUTPUT.XPD SOURCE.xpds\n");
    return 2;
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    // A failed open puts the stream into its fail state, in which the write does nothing, so the
    // test at the end covers the open too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> includeDirs;
    std::string output, report, source;
    // An option without its value fails the i + 1 test and ends in Usage, as does a second source
    // name. A repeated -o or --report replaces the earlier one, while -I folders add up in search
    // order.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-I" && i + 1 < argc) includeDirs.push_back(argv[++i]);
        else if (arg == "-o" && i + 1 < argc) output = argv[++i];
        else if (arg == "--report" && i + 1 < argc) report = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && source.empty()) source = arg;
        else return Usage();
    }
    if (output.empty() || source.empty()) return Usage();
    try {
        xpdc::TokenStream tokens(source, includeDirs);
        xpdc::CompiledFile compiled = xpdc::Compile(tokens);
        if (!WriteFile(output, compiled.bytes.data(), compiled.bytes.size())) {
            std::fprintf(stderr, "%s: cannot write the output file\n", output.c_str());
            return 1;
        }
        if (!report.empty() && !WriteFile(report, compiled.report.data(), compiled.report.size())) {
            std::fprintf(stderr, "%s: cannot write the report\n", report.c_str());
            return 1;
        }
    } catch (const xpdc::CompileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        // Compile errors are thrown before the output is written, so this removes a file left by
        // an earlier run, which could pass for the result of this one.
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
