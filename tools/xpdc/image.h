// The output side of the compiler: a growing little-endian byte image with pooled strings, and a
// record builder that places named fields at their offsets and can list them for the report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lexer.h"

namespace xpdc {

// UTF-8 to UTF-16; a CompileError at `pos` for malformed UTF-8.
std::u16string Utf8ToUtf16(const std::string& text, const SourcePos& pos);
// The escaped form both the report and the dumper print: printable ASCII as is (but \" and \\),
// other bytes or units as \xNN (ASCII fields) or \u{XXXX} (UTF-16 units).
std::string EscapeAscii(const std::string& text);
std::string EscapeWide(const std::u16string& text);

class ByteImage {
public:
    // Appends `bytes` zero bytes, first padding to `align`; returns the offset of the new block.
    uint32_t Reserve(size_t bytes, size_t align = 4);
    void Put32(uint32_t at, int64_t value);
    void Put16(uint32_t at, int64_t value);
    void Put8(uint32_t at, int64_t value);
    void PutChars(uint32_t at, const std::string& text);
    // Pooled strings, stored once each, NUL-terminated.
    uint32_t Ascii(const std::string& text);
    uint32_t Wide(const std::u16string& text);
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::map<std::string, uint32_t> asciiPool_;
    std::map<std::u16string, uint32_t> widePool_;
};

// One record being built: fields by name at fixed offsets, serialised into the image and listed
// in the report in the order they were added.
class RecordBuilder {
public:
    explicit RecordBuilder(uint32_t size) : size_(size) {}

    void I32(const char* name, uint32_t offset, int64_t value, const SourcePos& pos);
    void I16(const char* name, uint32_t offset, int64_t value, const SourcePos& pos);
    void U8(const char* name, uint32_t offset, int64_t value, const SourcePos& pos);
    void I32Array(const char* name, uint32_t offset, const std::vector<int64_t>& values, const SourcePos& pos);
    // A fixed ASCII field of `capacity` bytes; the text must leave room for its terminator.
    void Chars(const char* name, uint32_t offset, uint32_t capacity, const std::string& text, const SourcePos& pos);
    // The same for 8-bit text of a code page (written with \xNN escapes): any byte but NUL.
    void CodePageChars(const char* name, uint32_t offset, uint32_t capacity, const std::string& text,
                       const SourcePos& pos);
    // The offset of a pooled ASCII or UTF-16 string; an absent text writes offset 0.
    void AsciiRef(const char* name, uint32_t offset, const std::string* text, const SourcePos& pos);
    // Raw bytes of a field of `capacity` bytes that may hold two NUL-terminated texts, the second
    // at the middle of the field.
    void RawBytes(const char* name, uint32_t offset, uint32_t capacity, const std::string& bytes, const SourcePos& pos);
    void WideRef(const char* name, uint32_t offset, const std::u16string* text, const SourcePos& pos);
    // A raw word not listed (chain links).
    void Link(uint32_t offset, uint32_t value) { links_.emplace_back(offset, value); }

    uint32_t Size() const { return size_; }
    void WriteAt(ByteImage& image, uint32_t at) const;
    std::string Listing() const;

private:
    enum class Type { I32, I16, U8, I32Array, Chars, RawBytes, AsciiRef, WideRef };
    struct Slot {
        std::string name;
        Type type;
        uint32_t offset;
        uint32_t capacity;
        std::vector<int64_t> numbers;
        std::string ascii;
        std::u16string wide;
        bool present;
    };
    void CheckRange(const SourcePos& pos, const char* name, int64_t value, int64_t low, int64_t high);
    uint32_t size_;
    std::vector<Slot> slots_;
    std::vector<std::pair<uint32_t, uint32_t>> links_;
};

}  // namespace xpdc
