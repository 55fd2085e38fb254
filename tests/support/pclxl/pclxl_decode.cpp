// Decoding of the binary little-endian binding into operations. Every length is checked against
// the bytes left before use; the first fault ends decoding with a message naming its offset.
#include "pclxl_reader.h"
#include "pclxl_tables.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace pclxl {
namespace {

// Turns the bytes of a job, a stream or a bare fragment into a list of operations. Decode removes
// a PJL wrapper if there is one and reads the header line; DecodeOperators then goes through the
// tags, where DecodeFragment starts at once. The notation is postfix: a value, the identifier that
// names it, the operator that takes the attributes gathered so far, then that operator's embedded
// data. A fault is added to the stream's errors and leaves the earlier operations in place. The
// naming and describing methods supply the text that the checks and listings work with.
struct TypeInfo {
    BaseType base;
    Shape shape;
};

// Data-type tags of values and arrays.
std::optional<TypeInfo> ValueTag(uint8_t tag)
{
    // The order matters: each range of tags below starts at UByte and follows this table, so 0xD3
    // - 0xD0 = 3 selects SInt16 for a pair.
    static constexpr BaseType kBases[] = {BaseType::UByte,  BaseType::UInt16, BaseType::UInt32,
                                          BaseType::SInt16, BaseType::SInt32, BaseType::Real32};
    if (tag >= 0xC0 && tag <= 0xC5) return TypeInfo{kBases[tag - 0xC0], Shape::Scalar};
    // Arrays and boxes stop one tag short of scalars and pairs, so Real32 is refused in those two
    // shapes.
    if (tag >= 0xC8 && tag <= 0xCC) return TypeInfo{kBases[tag - 0xC8], Shape::Array};
    if (tag >= 0xD0 && tag <= 0xD5) return TypeInfo{kBases[tag - 0xD0], Shape::XY};
    if (tag >= 0xE0 && tag <= 0xE4) return TypeInfo{kBases[tag - 0xE0], Shape::Box};
    return std::nullopt;
}

size_t BaseSize(BaseType base)
{
    switch (base) {
    case BaseType::UByte: return 1;
    case BaseType::UInt16:
    case BaseType::SInt16: return 2;
    default: return 4;
    }
}

const char* BaseName(BaseType base)
{
    switch (base) {
    case BaseType::UByte: return "ubyte";
    case BaseType::UInt16: return "uint16";
    case BaseType::UInt32: return "uint32";
    case BaseType::SInt16: return "sint16";
    case BaseType::SInt32: return "sint32";
    case BaseType::Real32: return "real32";
    }
    return "?";
}

// A reading position in bytes owned by the caller, which must outlive it. The position must not
// pass the end, because left() subtracts unsigned numbers and would wrap to a huge count.
class Cursor {
public:
    Cursor(const Bytes& bytes, size_t start) : bytes_(bytes), at_(start) {}
    size_t at() const { return at_; }
    size_t left() const { return bytes_.size() - at_; }
    bool Take(size_t count, const uint8_t*& out)
    {
        // Compares with the bytes left instead of adding to the position, so a very large count
        // cannot overflow. On failure the position and the output stay as they were.
        if (count > left()) return false;
        out = bytes_.data() + at_;
        at_ += count;
        return true;
    }
    bool Byte(uint8_t& out)
    {
        const uint8_t* p = nullptr;
        if (!Take(1, p)) return false;
        out = *p;
        return true;
    }

private:
    const Bytes& bytes_;
    size_t at_;
};

double Element(BaseType base, const uint8_t* p)
{
    uint32_t raw = 0;
    // Goes from the last byte to the first, as the lowest byte is stored first: 34 12 becomes
    // 0x1234. The caller must have made sure the bytes are there.
    for (size_t i = BaseSize(base); i-- > 0;) raw = (raw << 8) | p[i];
    switch (base) {
    case BaseType::UByte:
    case BaseType::UInt16:
    case BaseType::UInt32: return raw;
    // The narrowing restores the sign: the bytes FF FF give 0xFFFF, which becomes -1.
    case BaseType::SInt16: return static_cast<int16_t>(raw);
    case BaseType::SInt32: return static_cast<int32_t>(raw);
    case BaseType::Real32: return std::bit_cast<float>(raw);
    }
    return 0;
}

bool ReadValue(Cursor& in, const TypeInfo& type, Value& value, std::string& error)
{
    value.base = type.base;
    value.shape = type.shape;
    size_t count = type.shape == Shape::XY ? 2 : type.shape == Shape::Box ? 4 : 1;
    if (type.shape == Shape::Array) {
        // The count is itself a tagged value. C8 C0 03 announces an array of three ubyte elements,
        // whose bytes follow directly.
        uint8_t countTag = 0;
        const uint8_t* p = nullptr;
        // The comma operator stores the message and then yields false as the result.
        if (!in.Byte(countTag)) return error = "array without its count", false;
        if (countTag == 0xC0 && in.Take(1, p)) count = p[0];
        else if (countTag == 0xC1 && in.Take(2, p)) count = p[0] | (p[1] << 8);
        else return error = "array count is not a ubyte or uint16 value", false;
    }
    const size_t size = BaseSize(type.base);
    const uint8_t* p = nullptr;
    // Tested before the bytes are taken, so the result of Take below needs no check. A count is at
    // most 65535 and an element 4 bytes, so the product cannot overflow.
    if (count * size > in.left()) return error = "value runs past the end of the stream", false;
    in.Take(count * size, p);
    value.elements.clear();
    for (size_t i = 0; i < count; ++i) value.elements.push_back(Element(type.base, p + i * size));
    return true;
}

std::string Hex(size_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%zX", offset);
    return text;
}

void DecodeOperators(const Bytes& bytes, size_t start, Stream& stream)
{
    Cursor in(bytes, start);
    // Values wait here until an identifier names them; the named attributes wait in the next list
    // until an operator takes them.
    std::vector<Value> pending;
    std::vector<Attribute> attributes;
    // Returns nothing, so the callers can write "return fail(...)" to record the fault and stop
    // decoding in one step.
    auto fail = [&](size_t offset, const std::string& message) {
        stream.errors.push_back("at " + Hex(offset) + ": " + message);
    };
    while (in.left() > 0) {
        // Messages name the place of the tag, not the byte where reading failed. It counts from
        // the start of the bytes passed in, which for a PJL job come after the PJL header.
        const size_t offset = in.at();
        uint8_t tag = 0;
        in.Byte(tag);
        std::string error;
        if (const auto type = ValueTag(tag)) {
            Value value;
            if (!ReadValue(in, *type, value, error)) return fail(offset, error);
            pending.push_back(std::move(value));
        } else if (tag == 0xF8 || tag == 0xF9) {
            const uint8_t* p = nullptr;
            if (!in.Take(tag == 0xF8 ? 1 : 2, p)) return fail(offset, "attribute identifier cut off");
            const unsigned id = tag == 0xF8 ? p[0] : (p[0] | (p[1] << 8));
            // An identifier names exactly one value, so none or two before it are both refused.
            if (pending.size() != 1)
                return fail(offset, "attribute " + AttributeName(id) + " follows " + std::to_string(pending.size()) +
                                        " values instead of one");
            attributes.push_back({id, std::move(pending.back())});
            pending.clear();
        } else if (tag == 0xFA || tag == 0xFB) {
            const uint8_t* p = nullptr;
            if (!in.Take(tag == 0xFA ? 4 : 1, p)) return fail(offset, "embedded-data length cut off");
            // 0xFB has a one-byte length and 0xFA a four-byte one. The top byte is widened before
            // its shift, since a value of 0x80 or more would not fit an int.
            const size_t length = tag == 0xFB ? p[0] : (p[0] | (p[1] << 8) | (p[2] << 16) | (size_t(p[3]) << 24));
            // Data belongs to the operator just before it. It is refused at the start, after a
            // waiting value or attribute, and when that operator already has data.
            if (stream.operations.empty() || stream.operations.back().hasData || !attributes.empty() ||
                !pending.empty())
                return fail(offset, "embedded data does not follow an operator");
            if (!in.Take(length, p))
                return fail(offset, "embedded data of " + std::to_string(length) + " bytes runs past the end");
            Operation& owner = stream.operations.back();
            owner.hasData = true;
            owner.data.assign(p, p + length);
        } else if (tag >= 0x41 && tag <= 0xBF) {
            if (!pending.empty()) return fail(offset, "value without attribute identifier before " + OperatorName(tag));
            // The checker looks up the table row of each operation without testing the result, so
            // an unknown opcode must not get into the list.
            if (FindOperator(tag) == nullptr) return fail(offset, "unknown operator " + OperatorName(tag));
            Operation op;
            op.opcode = tag;
            op.offset = offset;
            op.attributes = std::move(attributes);
            // A moved-from vector has no guaranteed content; clearing it makes the next operator
            // start without attributes.
            attributes.clear();
            stream.operations.push_back(std::move(op));
        } else {
            return fail(offset, "unexpected byte " + Hex(tag));
        }
    }
    if (!pending.empty() || !attributes.empty()) fail(in.at(), "attributes without an operator at the end");
}

}  // namespace

// An opcode without a table row still gets a printable name, which the unknown-operator message
// needs.
std::string OperatorName(uint8_t opcode)
{
    if (const OperatorRow* row = FindOperator(opcode)) return std::string(row->name);
    char text[16];
    std::snprintf(text, sizeof text, "op0x%02X", opcode);
    return text;
}

std::string AttributeName(unsigned id)
{
    const std::string_view name = FindAttributeName(id);
    return name.empty() ? "attr" + std::to_string(id) : std::string(name);
}

std::string Value::Text() const
{
    std::string text;
    // Keeps the low byte of each element, so 0x0141 becomes the character 0x41.
    for (double e : elements) text.push_back(static_cast<char>(static_cast<int>(e)));
    return text;
}

std::string Value::Describe() const
{
    std::string text = BaseName(base);
    text += shape == Shape::XY ? "_xy" : shape == Shape::Box ? "_box" : shape == Shape::Array ? "_array" : "";
    text += ':';
    auto number = [&](double e) {
        char buffer[32];
        // Nine significant digits are enough to tell any two different real32 values apart.
        std::snprintf(buffer, sizeof buffer, "%.9g", e);
        return std::string(buffer);
    };
    if (shape == Shape::Array) {
        const std::string characters = Text();
        // Quotes are used for ubyte arrays made up of printable ASCII alone. An empty array is
        // excluded and is written as [].
        const bool printable =
            base == BaseType::UByte && !elements.empty() &&
            std::all_of(characters.begin(), characters.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        if (printable) return text + "'" + characters + "'";
        text += '[';
        for (size_t i = 0; i < elements.size(); ++i) text += (i ? "," : "") + number(elements[i]);
        return text + ']';
    }
    // Pairs and boxes have no brackets, as in "uint16_xy:300,600".
    for (size_t i = 0; i < elements.size(); ++i) text += (i ? "," : "") + number(elements[i]);
    return text;
}

std::string Operation::Name() const { return OperatorName(opcode); }

// Returns the first attribute of that name. The pointer refers into the operation and holds only
// while its attribute list is unchanged.
const Attribute* Operation::Find(const std::string& attributeName) const
{
    for (const Attribute& a : attributes)
        if (AttributeName(a.id) == attributeName) return &a;
    return nullptr;
}

double Operation::Number(const std::string& attributeName, size_t index) const
{
    const Attribute* a = Find(attributeName);
    // An absent attribute reads as 0, the same as one that is present with the value 0, so callers
    // that must tell them apart use Find.
    return a == nullptr ? 0.0 : a->value.Number(index);
}

std::string Operation::Describe() const
{
    std::string text = Name();
    for (const Attribute& a : attributes) text += " " + AttributeName(a.id) + "=" + a.value.Describe();
    if (hasData) text += " data:" + std::to_string(data.size());
    return text;
}

namespace {

constexpr std::string_view kUniversalExit = "\x1B%-12345X";

// Splits a job that starts with the universal exit into its PJL header, the stream and the PJL
// trailer (which begins at the last universal exit followed by a PJL command). False when the
// header has no language switch.
bool SplitPjl(const Bytes& bytes, Stream& stream, Bytes& body)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const size_t enter = text.find("@PJL ENTER LANGUAGE");
    const size_t lineEnd = enter == std::string_view::npos ? enter : text.find('\n', enter);
    if (lineEnd == std::string_view::npos) return false;
    stream.pjlHeader.assign(text.substr(0, lineEnd + 1));
    // Searching from the end keeps an earlier match inside the stream's data from cutting the body
    // short.
    size_t trailer = text.rfind(std::string(kUniversalExit) + "@PJL");
    // A match before the end of the switch line belongs to the job's own opening, so there is no
    // trailer and the body runs to the end.
    if (trailer == std::string_view::npos || trailer <= lineEnd) trailer = text.size();
    stream.pjlTrailer.assign(text.substr(trailer));
    body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(lineEnd + 1),
                bytes.begin() + static_cast<std::ptrdiff_t>(trailer));
    return true;
}

}  // namespace

Stream Decode(const Bytes& input)
{
    Stream stream;
    Bytes split;
    // The size is tested first so that memcmp does not read past a short input.
    const bool job = input.size() >= kUniversalExit.size() &&
                     std::memcmp(input.data(), kUniversalExit.data(), kUniversalExit.size()) == 0;
    if (job && !SplitPjl(input, stream, split)) {
        stream.errors.push_back("at 0x0: the PJL job header has no \"@PJL ENTER LANGUAGE\" line");
        return stream;
    }
    const Bytes& bytes = job ? split : input;
    static constexpr char kHeaderStart[] = ") HP-PCL XL;";
    // Leaves out the terminating null that sizeof counts.
    const size_t prefix = sizeof kHeaderStart - 1;
    if (bytes.size() < prefix || std::memcmp(bytes.data(), kHeaderStart, prefix) != 0) {
        stream.errors.push_back("at 0x0: the stream does not begin with \") HP-PCL XL;\"");
        return stream;
    }
    size_t end = prefix;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    if (end == bytes.size()) {
        stream.errors.push_back("at 0x0: the header line has no line feed");
        return stream;
    }
    stream.header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    // The loop stopped at a line feed inside the bytes, so end + 1 is at most their size, as
    // Cursor requires.
    DecodeOperators(bytes, end + 1, stream);
    return stream;
}

// Expects operators from the first byte and leaves the header empty.
Stream DecodeFragment(const Bytes& bytes)
{
    Stream stream;
    DecodeOperators(bytes, 0, stream);
    return stream;
}

}  // namespace pclxl
