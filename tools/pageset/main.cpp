// qelpages: writes the benchmark page set (see pageset.h) with a given page count, to a file or
// to standard output, for the print command and for side-by-side measurements.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pageset.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: qelpages PAGES [FILE]\nWrites PAGES pages of the benchmark page set (default: to "
                             "standard output).\n");
        return 2;
    }
    char* end = nullptr;
    const long pages = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || pages < 1 || pages > 1000000) {
        std::fprintf(stderr, "qelpages: PAGES must be a number from 1 to 1000000\n");
        return 2;
    }
    pageset::PageSetOptions options;
    options.pages = static_cast<int>(pages);
    std::string error;
    const bool ok =
        argc == 3 ? pageset::WritePageSetFile(argv[2], options, error) : pageset::WritePageSet(stdout, options);
    if (!ok) {
        std::fprintf(stderr, "qelpages: %s\n", error.empty() ? "cannot write the output" : error.c_str());
        return 1;
    }
    return 0;
}
