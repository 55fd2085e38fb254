// Byte image, string pools, text conversions and the record builder of the compiler.
#include "image.h"

#include <cstdio>

namespace xpdc {

// Turns the compiler's texts and field values into a zero-filled, little-endian byte image and a
// matching listing. A RecordBuilder checks each value as it is added and keeps it in a slot,
// touching no image until WriteAt. WriteAt needs the record's block to be reserved already; it
// stores the slots there and appends referenced strings through the image's pools. Listing walks
// the same slots, so the report and the bytes come from one set of values. Places are held as
// offsets, which stay valid while the image grows.
std::u16string Utf8ToUtf16(const std::string& text, const SourcePos& pos)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t codePoint = 0;
        size_t extra = 0;
        if (c < 0x80) codePoint = c;
        else if ((c & 0xE0) == 0xC0) {
            codePoint = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            codePoint = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            codePoint = c & 0x07;
            extra = 3;
        } else throw CompileError(pos, "expected UTF-8 text");
        for (size_t k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off by the end of the text throws
            // instead of reading past it.
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                throw CompileError(pos, "expected UTF-8 text");
            // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then
            // 0x20AC.
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += extra + 1;
        // Values above 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and then 0xDE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            out += static_cast<char16_t>(codePoint);
        }
    }
    return out;
}

std::string EscapeAscii(const std::string& text)
{
    std::string out;
    // Reading the bytes as unsigned keeps those from 0x80 up positive, so they reach the hex
    // branch with two digits.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string EscapeWide(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text) {
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7F) out += static_cast<char>(unit);
        else {
            char hex[12];
            std::snprintf(hex, sizeof(hex), "\\u{%04X}", static_cast<unsigned>(unit));
            out += hex;
        }
    }
    return out;
}

// The padding is added before the offset is taken, so the returned offset is a multiple of
// `align`: at size 5 with align 4, three bytes are added and the block starts at 8. Callers rely
// on the zero fill for string terminators and for fields they leave unwritten.
uint32_t ByteImage::Reserve(size_t bytes, size_t align)
{
    while (bytes_.size() % align != 0) bytes_.push_back(0);
    uint32_t at = Size();
    // Summed in 64 bits and tested before the resize, so offsets always fit a signed 32-bit field.
    if (static_cast<uint64_t>(bytes_.size()) + bytes > 0x7FFFFFFFu)
        throw CompileError({}, "expected an output smaller than 2 GB");
    bytes_.resize(bytes_.size() + bytes, 0);
    return at;
}

// Overwrites bytes that must already be reserved; it never grows the image. Only the low 32 bits
// are kept, lowest byte first, so -1 and 4294967295 both store FF FF FF FF.
void ByteImage::Put32(uint32_t at, int64_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void ByteImage::Put16(uint32_t at, int64_t value)
{
    uint16_t v = static_cast<uint16_t>(value);
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
}

void ByteImage::Put8(uint32_t at, int64_t value) { bytes_[at] = static_cast<uint8_t>(value); }

void ByteImage::PutChars(uint32_t at, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) bytes_[at + i] = static_cast<uint8_t>(text[i]);
}

uint32_t ByteImage::Ascii(const std::string& text)
{
    auto found = asciiPool_.find(text);
    if (found != asciiPool_.end()) return found->second;
    // The extra byte is never written: it is the terminator, already zero from Reserve.
    uint32_t at = Reserve(text.size() + 1, 1);
    PutChars(at, text);
    asciiPool_.emplace(text, at);
    return at;
}

uint32_t ByteImage::Wide(const std::u16string& text)
{
    auto found = widePool_.find(text);
    if (found != widePool_.end()) return found->second;
    // Aligned to 2 because byte-sized ASCII strings may have left the image at an odd size. The
    // size counts one more unit for the terminator.
    uint32_t at = Reserve(2 * (text.size() + 1), 2);
    for (size_t i = 0; i < text.size(); ++i) Put16(at + static_cast<uint32_t>(2 * i), text[i]);
    widePool_.emplace(text, at);
    return at;
}

// Both bounds are inclusive.
void RecordBuilder::CheckRange(const SourcePos& pos, const char* name, int64_t value, int64_t low, int64_t high)
{
    if (value < low || value > high) {
        throw CompileError(pos, std::string("expected ") + name + " from " + std::to_string(low) + " to " +
                                    std::to_string(high) + " (found " + std::to_string(value) + ")");
    }
}

void RecordBuilder::I32(const char* name, uint32_t offset, int64_t value, const SourcePos& pos)
{
    // The range joins the signed and unsigned ones, so a source may write either -1 or 4294967295
    // for the same bytes; Listing shows both as -1.
    CheckRange(pos, name, value, INT32_MIN, UINT32_MAX);
    slots_.push_back({name, Type::I32, offset, 4, {value}, {}, {}, true});
}

void RecordBuilder::I16(const char* name, uint32_t offset, int64_t value, const SourcePos& pos)
{
    CheckRange(pos, name, value, INT16_MIN, UINT16_MAX);
    slots_.push_back({name, Type::I16, offset, 2, {value}, {}, {}, true});
}

void RecordBuilder::U8(const char* name, uint32_t offset, int64_t value, const SourcePos& pos)
{
    CheckRange(pos, name, value, 0, 255);
    slots_.push_back({name, Type::U8, offset, 1, {value}, {}, {}, true});
}

void RecordBuilder::I32Array(const char* name, uint32_t offset, const std::vector<int64_t>& values,
                             const SourcePos& pos)
{
    for (int64_t value : values) CheckRange(pos, name, value, INT32_MIN, UINT32_MAX);
    // Here the slot's capacity is the number of elements, not of bytes.
    slots_.push_back({name, Type::I32Array, offset, static_cast<uint32_t>(values.size()), values, {}, {}, true});
}

void RecordBuilder::Chars(const char* name, uint32_t offset, uint32_t capacity, const std::string& text,
                          const SourcePos& pos)
{
    // The longest text is one byte short of the field: a capacity of 8 takes 7 characters, and the
    // last byte stays zero as terminator.
    if (text.size() >= capacity) {
        throw CompileError(pos, std::string("expected ") + name + " of at most " + std::to_string(capacity - 1) +
                                    " characters (\"" + text + "\")");
    }
    for (unsigned char c : text) {
        if (c == 0 || c >= 0x80) throw CompileError(pos, std::string("expected ASCII text in ") + name);
    }
    slots_.push_back({name, Type::Chars, offset, capacity, {}, text, {}, true});
}

void RecordBuilder::CodePageChars(const char* name, uint32_t offset, uint32_t capacity, const std::string& text,
                                  const SourcePos& pos)
{
    if (text.size() >= capacity) {
        throw CompileError(pos,
                           std::string("expected ") + name + " of at most " + std::to_string(capacity - 1) + " bytes");
    }
    if (text.find('\0') != std::string::npos) throw CompileError(pos, std::string("expected no NUL in ") + name);
    slots_.push_back({name, Type::Chars, offset, capacity, {}, text, {}, true});
}

// A null `text` marks the slot as absent, while an empty one is present and gets a pooled string
// holding just its terminator.
void RecordBuilder::AsciiRef(const char* name, uint32_t offset, const std::string* text, const SourcePos& pos)
{
    if (text && text->size() > 290)
        throw CompileError(pos, std::string("expected ") + name + " of at most 290 characters");
    for (unsigned char c : text ? *text : std::string()) {
        if (c == 0 || c >= 0x80) throw CompileError(pos, std::string("expected ASCII text in ") + name);
    }
    slots_.push_back({name, Type::AsciiRef, offset, 4, {}, text ? *text : std::string(), {}, text != nullptr});
}

void RecordBuilder::RawBytes(const char* name, uint32_t offset, uint32_t capacity, const std::string& bytes,
                             const SourcePos& pos)
{
    // Unlike Chars, the bytes may fill the whole field, as no terminator is added.
    if (bytes.size() > capacity)
        throw CompileError(pos, std::string("expected ") + name + " of at most " + std::to_string(capacity) + " bytes");
    slots_.push_back({name, Type::RawBytes, offset, capacity, {}, bytes, {}, true});
}

void RecordBuilder::WideRef(const char* name, uint32_t offset, const std::u16string* text, const SourcePos& pos)
{
    if (text && text->size() > 290)
        throw CompileError(pos, std::string("expected ") + name + " of at most 290 characters");
    if (text && text->find(u'\0') != std::u16string::npos)
        throw CompileError(pos, std::string("expected no NUL in ") + name);
    // An empty text counts as absent here, unlike in AsciiRef, so both null and empty leave the
    // field zero and are listed as "-".
    slots_.push_back(
        {name, Type::WideRef, offset, 4, {}, {}, text ? *text : std::u16string(), text != nullptr && !text->empty()});
}

void RecordBuilder::WriteAt(ByteImage& image, uint32_t at) const
{
    for (const Slot& slot : slots_) {
        uint32_t field = at + slot.offset;
        switch (slot.type) {
        case Type::I32: image.Put32(field, slot.numbers[0]); break;
        case Type::I16: image.Put16(field, slot.numbers[0]); break;
        case Type::U8: image.Put8(field, slot.numbers[0]); break;
        case Type::I32Array:
            for (size_t i = 0; i < slot.numbers.size(); ++i)
                image.Put32(field + static_cast<uint32_t>(4 * i), slot.numbers[i]);
            break;
        case Type::Chars:
        case Type::RawBytes: image.PutChars(field, slot.ascii); break;
        case Type::AsciiRef:
            // Ascii may append to the image, but it returns before Put32 indexes the bytes, and
            // `field` is an offset, so the growth does no harm. An absent string writes nothing
            // and keeps the reserved zeros.
            if (slot.present) image.Put32(field, image.Ascii(slot.ascii));
            break;
        case Type::WideRef:
            if (slot.present) image.Put32(field, image.Wide(slot.wide));
            break;
        }
    }
    // Links go in last, so a link replaces a field stored at the same offset.
    for (const auto& [offset, value] : links_) image.Put32(at + offset, value);
}

std::string RecordBuilder::Listing() const
{
    std::string out;
    for (const Slot& slot : slots_) {
        out += out.empty() ? "" : " ";
        out += slot.name + "=";
        switch (slot.type) {
        // Narrowed to the stored width and read as signed, so the listing shows the value as a
        // signed reader of the bytes would see it.
        case Type::I32: out += std::to_string(static_cast<int32_t>(static_cast<uint32_t>(slot.numbers[0]))); break;
        case Type::I16: out += std::to_string(static_cast<int16_t>(static_cast<uint16_t>(slot.numbers[0]))); break;
        case Type::U8: out += std::to_string(slot.numbers[0]); break;
        case Type::I32Array:
            for (size_t i = 0; i < slot.numbers.size(); ++i)
                out += (i ? "," : "") + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(slot.numbers[i])));
            break;
        case Type::Chars: out += "\"" + EscapeAscii(slot.ascii) + "\""; break;
        case Type::RawBytes: {
            // Listed as the text at its start and the text at its middle ("Collate" keeps two
            // texts of 64 bytes in its 128-byte field).
            std::string bytes = slot.ascii;
            // Padding to the full capacity ensures that the middle exists even for short input:
            // with a capacity of 128, the second text is read from byte 64 and is empty if nothing
            // was given there.
            bytes.resize(slot.capacity, '\0');
            std::string first = bytes.substr(0, bytes.find('\0'));
            std::string middle = bytes.substr(slot.capacity / 2);
            middle = middle.substr(0, middle.find('\0'));
            out += "\"" + EscapeAscii(first) + "\" " + slot.name + "2=\"" + EscapeAscii(middle) + "\"";
            break;
        }
        // The quotes tell an empty string, "", from an absent one, a bare dash.
        case Type::AsciiRef: out += slot.present ? "\"" + EscapeAscii(slot.ascii) + "\"" : "-"; break;
        case Type::WideRef: out += slot.present ? "\"" + EscapeWide(slot.wide) + "\"" : "-"; break;
        }
    }
    return out;
}

}  // namespace xpdc
