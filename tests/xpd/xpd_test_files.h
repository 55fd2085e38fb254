// Test support for the description data readers: a sandbox in which tests write small crafted
// files and compiled sources, and a little-endian byte builder for hand-made file images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sandbox_fixture.h"
#include "xpd.h"

namespace xpd_test {

// A file image built byte by byte; writes beyond the end grow it with zeros.
class Bytes {
public:
    Bytes& U32(size_t at, uint32_t value);
    Bytes& I32(size_t at, int32_t value) { return U32(at, static_cast<uint32_t>(value)); }
    Bytes& U16(size_t at, uint16_t value);
    Bytes& U8(size_t at, uint8_t value);
    Bytes& Text(size_t at, const std::string& text, bool terminate = true);
    Bytes& Wide(size_t at, const std::u16string& text, bool terminate = true);
    Bytes& Resize(size_t size);
    size_t Size() const { return data.size(); }
    std::vector<uint8_t> data;
};

// A directory of entries as the description layout has it: head, then 52-byte headers with
// their item lists, chained in the order added; Finish() sets the directory limit.
class DirectoryImage {
public:
    // Adds an entry header at `at` (0: after the previous one) and returns its offset.
    size_t AddEntry(const std::string& name, size_t at = 0);
    void SetItems(size_t entry, uint32_t count, uint32_t defaultItem, uint32_t array);
    void SetFirstText(size_t entry, uint32_t offset) { bytes.U32(entry + 32, offset); }
    void SetNext(size_t entry, uint32_t next) { bytes.U32(entry + 48, next); }
    // Chains the entries in order, ends the chain at `limit` (0: after the last header) and
    // writes the limit into the head.
    void Finish(uint32_t limit = 0);
    Bytes bytes;
    std::vector<size_t> entries;
};

class XpdTest : public testing_support::SandboxTest {
protected:
    // Writes the bytes to C:\<name> in the sandbox and returns that Windows path.
    std::u16string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // Compiles a source held in memory and writes the result.
    std::u16string CompileToFile(const std::string& name, const std::string& source);
    // Opens a file (buffered), failing the test when it cannot be opened.
    XpdFile* Open(const std::u16string& path);
};

}  // namespace xpd_test
