// The benchmark page set: A4 pages of a title, 36 lines of body text, 24 curved shapes filled
// and stroked, and a colour photograph-like image, written as a document of the platform's
// drawing format at any page count. The pages differ (text, colours, pixels) but follow one
// deterministic recipe, so that two runs print the same job.
#pragma once

#include <cstdio>
#include <string>

namespace pageset {

struct PageSetOptions {
    int pages = 1;
    int imageColumns = 480;  // pixels of the image on each page
    int imageRows = 320;
};

// Writes the document to an open stream; false when a write fails.
bool WritePageSet(std::FILE* out, const PageSetOptions& options);
// Writes the document to a host file; false with `error` set when it cannot be written.
bool WritePageSetFile(const std::string& path, const PageSetOptions& options, std::string& error);

}  // namespace pageset
