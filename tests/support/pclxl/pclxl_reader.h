// A PCL XL reader for tests: decodes a binary little-endian stream into operations (operator,
// attributes, embedded data), checks its structure against one table row per operator, unpacks
// RLE and DeltaRow raster rows, and compares operation listings so that a failure names the
// operator and attribute that differ. It knows the protocol from its own tables, not from the
// writer's headers, so a wrong number in the writer shows as a wrong name here.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pclxl {

using Bytes = std::vector<uint8_t>;

enum class BaseType { UByte, UInt16, UInt32, SInt16, SInt32, Real32 };
enum class Shape { Scalar, XY, Box, Array };

struct Value {
    BaseType base = BaseType::UByte;
    Shape shape = Shape::Scalar;
    std::vector<double> elements;  // every element of the value, as a number

    double Number(size_t index = 0) const { return index < elements.size() ? elements[index] : 0.0; }
    std::string Text() const;      // the elements of a ubyte_array as characters
    std::string Describe() const;  // "uint16:300", "sint16_xy:-5,7", "ubyte_array:'Plain'"
};

struct Attribute {
    unsigned id = 0;
    Value value;
};

struct Operation {
    uint8_t opcode = 0;
    size_t offset = 0;  // of the opcode byte in the decoded bytes
    std::vector<Attribute> attributes;
    bool hasData = false;
    Bytes data;

    std::string Name() const;
    const Attribute* Find(const std::string& attributeName) const;
    double Number(const std::string& attributeName, size_t index = 0) const;  // 0 when absent
    std::string Describe() const;  // "SetPenWidth PenWidth=uint16:300", data as "data:N"
};

struct Stream {
    // A job's PJL around the stream: the job header up to and including its "@PJL ENTER
    // LANGUAGE" line, and the trailer from the universal exit that follows the stream. Both are
    // empty for a stream that starts with its header line.
    std::string pjlHeader;
    std::string pjlTrailer;
    std::string header;  // the header line without its line feed; empty for a fragment
    std::vector<Operation> operations;
    std::vector<std::string> errors;  // decoding errors; the operations up to the first stand

    bool ok() const { return errors.empty(); }
};

// Decodes a whole stream (header line first, or a PJL job header ending with its language
// switch before it and a trailer behind it) or a fragment of operators without header.
Stream Decode(const Bytes& bytes);
Stream DecodeFragment(const Bytes& bytes);

// Checks a decoded stream: session and page nesting, each operator's required and allowed
// attributes (from its table row), embedded data lengths and raster blocks, stored streams (their
// contents decoded and checked as page fragments, ExecStream naming a defined stream). Returns
// one message per fault, empty when the stream is sound.
std::vector<std::string> CheckStream(const Stream& stream);
// The same checks for operators that run inside a page (no session or page frame).
std::vector<std::string> CheckPageFragment(const Stream& fragment);

// Raster rows. PackBits: decodes exactly expectedBytes (nullopt when the runs are malformed,
// end early or overrun).
std::optional<Bytes> UnpackBits(const uint8_t* data, size_t size, size_t expectedBytes);
// One DeltaRow row's commands (without its 2-byte count) applied to the seed row in place.
// False with a message when an offset or replacement runs past the row.
bool ApplyDeltaRow(const uint8_t* commands, size_t size, Bytes& seedRow, std::string& error);
// A DeltaRow block: `rows` rows, each a 2-byte count and commands, from the seed row given.
std::optional<std::vector<Bytes>> DecodeDeltaRowBlock(const Bytes& block, size_t rowBytes, size_t rows, Bytes seed,
                                                      std::string& error);

// Listings and comparison.
std::vector<std::string> Describe(const std::vector<Operation>& operations);
// Compares expected descriptions with actual operations; the failure names the first operation
// that differs, its operator and the attribute, and prints both listings.
::testing::AssertionResult SameOperations(const std::vector<std::string>& expected,
                                          const std::vector<Operation>& actual);

// Names from the reader's tables ("LinePath", "PenWidth"); "op0x2A" / "attr145" when unknown.
std::string OperatorName(uint8_t opcode);
std::string AttributeName(unsigned id);

}  // namespace pclxl
