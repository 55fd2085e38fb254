// A byte sink that keeps everything in memory, and one that refuses, for tests of the writer.
#pragma once

#include "pclxl/xl_writer.h"

#include <vector>

namespace pclxl {

class MemorySink : public XlByteSink {
public:
    bool Write(const BYTE* bytes, size_t count) override
    {
        if (refuse) return false;
        data.insert(data.end(), bytes, bytes + count);
        ++calls;
        return true;
    }

    std::vector<uint8_t> data;
    size_t calls = 0;
    bool refuse = false;  // every write fails
};

}  // namespace pclxl
