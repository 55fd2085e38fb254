#include "form_file_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The binary binding's tags (little-endian streams): data types open a value (C0-C5 one element,
// C8-CD an array with its length as a ubyte or uint16 value, D0-D5 an xy pair, E0-E5 a box), F8
// and F9 an attribute identifier of one or two bytes, FA and FB a block of embedded data with a
// four-byte or one-byte length. The low three bits of a data-type tag pick the element's size.
constexpr BYTE kValueFirst = 0xC0, kValueLast = 0xC5;
constexpr BYTE kArrayFirst = 0xC8, kArrayLast = 0xCD;
constexpr BYTE kPairFirst = 0xD0, kPairLast = 0xD5;
constexpr BYTE kBoxFirst = 0xE0, kBoxLast = 0xE5;
constexpr BYTE kAttributeByte = 0xF8, kAttributeWord = 0xF9;
constexpr BYTE kDataLong = 0xFA, kDataByte = 0xFB;
constexpr size_t kElementBytes[6] = {1, 2, 4, 2, 4, 4};  // ubyte, uint16, uint32, sint16, sint32, real32
// The attribute that names a font (a ubyte array), and the operators a recorded page keeps in
// balance: it pops only what it pushed, and removes every font it downloads at its end (the
// renderer removes them when a spooled page ends, so that the page carries its own fonts).
constexpr BYTE kFontNameAttribute = 0xA8;
constexpr BYTE kBeginFontHeader = 0x4F, kRemoveFont = 0x55, kPopGS = 0x60, kPushGS = 0x61;

// Operators that belong together: a Begin opens the group, only its Read (any number of times)
// may follow, and its End closes it.
enum class Group { None, FontHeader, Char, Stream, Image, RastPattern, Scan };
enum class Role { Plain, Begin, Read, End, OutsidePage };

// What an operator does to the current path: adds to it, or paints, clips with or clears it.
enum class PathUse { None, Builds, Ends };

struct Operator {
    BYTE code;
    const char* name;
    Role role;
    Group group;
    PathUse path = PathUse::None;
};

// The protocol's operators. Those of the session and page frame cannot run inside the page the
// form is executed in. A path is built to be painted or clipped with: one left unused at the end
// is what a page cut short before its painting operator leaves.
constexpr Operator kOperators[] = {
    {0x41, "BeginSession", Role::OutsidePage, Group::None},
    {0x42, "EndSession", Role::OutsidePage, Group::None},
    {0x43, "BeginPage", Role::OutsidePage, Group::None},
    {0x44, "EndPage", Role::OutsidePage, Group::None},
    {0x46, "VendorUnique", Role::Plain, Group::None},
    {0x47, "Comment", Role::Plain, Group::None},
    {0x48, "OpenDataSource", Role::OutsidePage, Group::None},
    {0x49, "CloseDataSource", Role::OutsidePage, Group::None},
    {0x4F, "BeginFontHeader", Role::Begin, Group::FontHeader},
    {0x50, "ReadFontHeader", Role::Read, Group::FontHeader},
    {0x51, "EndFontHeader", Role::End, Group::FontHeader},
    {0x52, "BeginChar", Role::Begin, Group::Char},
    {0x53, "ReadChar", Role::Read, Group::Char},
    {0x54, "EndChar", Role::End, Group::Char},
    {0x55, "RemoveFont", Role::Plain, Group::None},
    {0x56, "SetCharAttributes", Role::Plain, Group::None},
    {0x57, "SetDefaultGS", Role::Plain, Group::None},
    {0x58, "SetColorTreatment", Role::Plain, Group::None},
    {0x5B, "BeginStream", Role::Begin, Group::Stream},
    {0x5C, "ReadStream", Role::Read, Group::Stream},
    {0x5D, "EndStream", Role::End, Group::Stream},
    {0x5E, "ExecStream", Role::Plain, Group::None},
    {0x5F, "RemoveStream", Role::Plain, Group::None},
    {0x60, "PopGS", Role::Plain, Group::None},
    {0x61, "PushGS", Role::Plain, Group::None},
    {0x62, "SetClipReplace", Role::Plain, Group::None, PathUse::Ends},
    {0x63, "SetBrushSource", Role::Plain, Group::None},
    {0x64, "SetCharAngle", Role::Plain, Group::None},
    {0x65, "SetCharScale", Role::Plain, Group::None},
    {0x66, "SetCharShear", Role::Plain, Group::None},
    {0x67, "SetClipIntersect", Role::Plain, Group::None, PathUse::Ends},
    {0x68, "SetClipRectangle", Role::Plain, Group::None},
    {0x69, "SetClipToPage", Role::Plain, Group::None},
    {0x6A, "SetColorSpace", Role::Plain, Group::None},
    {0x6B, "SetCursor", Role::Plain, Group::None},
    {0x6C, "SetCursorRel", Role::Plain, Group::None},
    {0x6D, "SetHalftoneMethod", Role::Plain, Group::None},
    {0x6E, "SetFillMode", Role::Plain, Group::None},
    {0x6F, "SetFont", Role::Plain, Group::None},
    {0x70, "SetLineDash", Role::Plain, Group::None},
    {0x71, "SetLineCap", Role::Plain, Group::None},
    {0x72, "SetLineJoin", Role::Plain, Group::None},
    {0x73, "SetMiterLimit", Role::Plain, Group::None},
    {0x74, "SetPageDefaultCTM", Role::Plain, Group::None},
    {0x75, "SetPageOrigin", Role::Plain, Group::None},
    {0x76, "SetPageRotation", Role::Plain, Group::None},
    {0x77, "SetPageScale", Role::Plain, Group::None},
    {0x78, "SetPatternTxMode", Role::Plain, Group::None},
    {0x79, "SetPenSource", Role::Plain, Group::None},
    {0x7A, "SetPenWidth", Role::Plain, Group::None},
    {0x7B, "SetROP", Role::Plain, Group::None},
    {0x7C, "SetSourceTxMode", Role::Plain, Group::None},
    {0x7D, "SetCharBoldValue", Role::Plain, Group::None},
    {0x7E, "SetNeutralAxis", Role::Plain, Group::None},
    {0x7F, "SetClipMode", Role::Plain, Group::None},
    {0x80, "SetPathToClip", Role::Plain, Group::None, PathUse::Ends},
    {0x81, "SetCharSubMode", Role::Plain, Group::None},
    {0x82, "BeginUserDefinedLineCap", Role::Plain, Group::None},
    {0x83, "EndUserDefinedLineCap", Role::Plain, Group::None},
    {0x84, "CloseSubPath", Role::Plain, Group::None, PathUse::Builds},
    {0x85, "NewPath", Role::Plain, Group::None, PathUse::Ends},
    {0x86, "PaintPath", Role::Plain, Group::None, PathUse::Ends},
    {0x91, "ArcPath", Role::Plain, Group::None, PathUse::Builds},
    {0x92, "SetColorTrapping", Role::Plain, Group::None},
    {0x93, "BezierPath", Role::Plain, Group::None, PathUse::Builds},
    {0x94, "SetAdaptiveHalftoning", Role::Plain, Group::None},
    {0x95, "BezierRelPath", Role::Plain, Group::None, PathUse::Builds},
    {0x96, "Chord", Role::Plain, Group::None, PathUse::Ends},
    {0x97, "ChordPath", Role::Plain, Group::None, PathUse::Builds},
    {0x98, "Ellipse", Role::Plain, Group::None, PathUse::Ends},
    {0x99, "EllipsePath", Role::Plain, Group::None, PathUse::Builds},
    {0x9B, "LinePath", Role::Plain, Group::None, PathUse::Builds},
    {0x9D, "LineRelPath", Role::Plain, Group::None, PathUse::Builds},
    {0x9E, "Pie", Role::Plain, Group::None, PathUse::Ends},
    {0x9F, "PiePath", Role::Plain, Group::None, PathUse::Builds},
    {0xA0, "Rectangle", Role::Plain, Group::None, PathUse::Ends},
    {0xA1, "RectanglePath", Role::Plain, Group::None, PathUse::Builds},
    {0xA2, "RoundRectangle", Role::Plain, Group::None, PathUse::Ends},
    {0xA3, "RoundRectanglePath", Role::Plain, Group::None, PathUse::Builds},
    {0xA8, "Text", Role::Plain, Group::None},
    {0xA9, "TextPath", Role::Plain, Group::None, PathUse::Builds},
    {0xB0, "BeginImage", Role::Begin, Group::Image},
    {0xB1, "ReadImage", Role::Read, Group::Image},
    {0xB2, "EndImage", Role::End, Group::Image},
    {0xB3, "BeginRastPattern", Role::Begin, Group::RastPattern},
    {0xB4, "ReadRastPattern", Role::Read, Group::RastPattern},
    {0xB5, "EndRastPattern", Role::End, Group::RastPattern},
    {0xB6, "BeginScan", Role::Begin, Group::Scan},
    {0xB8, "EndScan", Role::End, Group::Scan},
    {0xB9, "ScanLineRel", Role::Read, Group::Scan},
    {0xBF, "PassThrough", Role::Plain, Group::None},
};

const Operator* FindOperator(BYTE code)
{
    for (const Operator& op : kOperators)
        if (op.code == code) return &op;
    return nullptr;
}

// The binding's white space, which a reader skips between tokens.
bool IsWhiteSpace(BYTE b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

std::string Hex(BYTE b)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 0x0F];
}

// Reads the page data token by token. Each method takes the token at `at` (an offset into the
// data) and either moves past it or records the first fault; `origin` turns data offsets into
// offsets of the file for the messages.
class PageDataReader {
public:
    PageDataReader(const BYTE* data, size_t size, size_t origin) : data_(data), size_(size), origin_(origin) {}

    bool Read(std::string& reason)
    {
        while (at_ < size_ && fault_.empty()) Token();
        if (fault_.empty()) AtEnd();
        reason = fault_;
        return fault_.empty();
    }

private:
    void Fail(const std::string& what, size_t offset)
    {
        if (fault_.empty()) fault_ = what + " at byte " + std::to_string(origin_ + offset);
    }

    // True when `count` more bytes lie at `at_`; a fault naming `what` otherwise.
    bool Have(uint64_t count, const char* what, size_t start)
    {
        if (count <= static_cast<uint64_t>(size_ - at_)) return true;
        Fail(std::string("the page data ends inside ") + what, start);
        return false;
    }

    uint32_t Little(size_t offset, size_t bytes) const
    {
        uint32_t value = 0;
        for (size_t i = bytes; i > 0; --i) value = value << 8 | data_[offset + i - 1];
        return value;
    }

    void Token()
    {
        const size_t start = at_;
        const BYTE tag = data_[at_];
        const bool afterOperator = afterOperator_;
        afterOperator_ = false;
        if (IsWhiteSpace(tag)) {
            afterOperator_ = afterOperator;
            ++at_;
        } else if (tag >= kValueFirst && tag <= kValueLast) Value(start, kElementBytes[tag - kValueFirst], 1);
        else if (tag >= kPairFirst && tag <= kPairLast) Value(start, kElementBytes[tag - kPairFirst], 2);
        else if (tag >= kBoxFirst && tag <= kBoxLast) Value(start, kElementBytes[tag - kBoxFirst], 4);
        else if (tag >= kArrayFirst && tag <= kArrayLast) Array(start, kElementBytes[tag - kArrayFirst]);
        else if (tag == kAttributeByte || tag == kAttributeWord) Attribute(start, tag == kAttributeByte ? 1 : 2);
        else if (tag == kDataLong || tag == kDataByte) Data(start, tag == kDataLong ? 4 : 1, afterOperator);
        else if (const Operator* op = FindOperator(tag)) OperatorToken(start, *op);
        else Fail("a tag the protocol does not have (" + Hex(tag) + ")", start);
    }

    // A value: it must be followed by the identifier of the attribute it gives.
    void ValueStarts(size_t start)
    {
        if (valuePending_) Fail("a value without its attribute", valueStart_);
        valuePending_ = true;
        valueStart_ = start;
    }

    void Value(size_t start, size_t elementBytes, size_t elements)
    {
        ValueStarts(start);
        text_.clear();
        if (Have(1 + elementBytes * elements, "a value", start)) at_ += 1 + elementBytes * elements;
    }

    void Array(size_t start, size_t elementBytes)
    {
        ValueStarts(start);
        if (!Have(2, "an array", start)) return;
        const BYTE lengthTag = data_[at_ + 1];
        if (lengthTag != kValueFirst && lengthTag != kValueFirst + 1) {
            Fail("an array whose length is no ubyte or uint16 (" + Hex(lengthTag) + ")", start);
            return;
        }
        const size_t lengthBytes = lengthTag == kValueFirst ? 1 : 2;
        if (!Have(2 + lengthBytes, "an array", start)) return;
        const uint64_t count = Little(at_ + 2, lengthBytes);
        text_.clear();
        if (!Have(2 + lengthBytes + count * elementBytes, "an array", start)) return;
        if (elementBytes == 1) text_.assign(reinterpret_cast<const char*>(data_ + at_ + 2 + lengthBytes), count);
        at_ += 2 + lengthBytes + count * elementBytes;
    }

    void Attribute(size_t start, size_t idBytes)
    {
        if (!valuePending_) Fail("an attribute without a value", start);
        valuePending_ = false;
        attributesPending_ = true;
        if (!Have(1 + idBytes, "an attribute identifier", start)) return;
        if (idBytes == 1 && data_[at_ + 1] == kFontNameAttribute) fontName_ = text_;
        at_ += 1 + idBytes;
    }

    // Embedded data: one block, right after the operator it belongs to.
    void Data(size_t start, size_t lengthBytes, bool afterOperator)
    {
        if (!afterOperator) Fail("embedded data that follows no operator", start);
        if (!Have(1 + lengthBytes, "the length of embedded data", start)) return;
        const uint64_t length = Little(at_ + 1, lengthBytes);
        if (Have(1 + lengthBytes + length, "embedded data", start)) at_ += 1 + lengthBytes + length;
    }

    void OperatorToken(size_t start, const Operator& op)
    {
        const std::string name = op.name;
        if (valuePending_) Fail("a value without its attribute before " + name, valueStart_);
        valuePending_ = attributesPending_ = false;
        ++at_;
        afterOperator_ = true;
        if (op.path == PathUse::Builds && !pathUnused_) {
            pathUnused_ = true;
            pathStart_ = start;
        } else if (op.path == PathUse::Ends) {
            pathUnused_ = false;
        }
        if (op.role == Role::OutsidePage) {
            Fail(name + ", which cannot run inside a page,", start);
            return;
        }
        Balance(start, op.code);
        if (open_ != Group::None) {
            if (op.group != open_ || op.role == Role::Begin)
                Fail(name + " inside " + openName_ + " (opened at byte " + std::to_string(origin_ + openStart_) + ")",
                     start);
            else if (op.role == Role::End) open_ = Group::None;
            return;
        }
        if (op.role == Role::Read || op.role == Role::End) Fail(name + " without its opening operator", start);
        if (op.role == Role::Begin) {
            open_ = op.group;
            openName_ = name;
            openStart_ = start;
        }
    }

    // The graphics states the page pushed and the fonts it downloads, as operator `code` at
    // `start` changes them; a pop of a state the page did not push is a fault.
    void Balance(size_t start, BYTE code)
    {
        if (code == kPushGS) pushed_.push_back(start);
        else if (code == kPopGS && pushed_.empty()) Fail("PopGS without a PushGS of the page before it", start);
        else if (code == kPopGS) pushed_.pop_back();
        else if (code == kBeginFontHeader || code == kRemoveFont) {
            const auto named = std::find_if(downloaded_.begin(), downloaded_.end(),
                                            [&](const auto& font) { return font.first == fontName_; });
            if (code == kBeginFontHeader && named == downloaded_.end()) downloaded_.emplace_back(fontName_, start);
            else if (code == kRemoveFont && named != downloaded_.end()) downloaded_.erase(named);
        }
        fontName_.clear();
    }

    // The font's name as a message shows it: its printable characters, others as '?'.
    static std::string Shown(const std::string& name)
    {
        std::string shown = name;
        for (char& c : shown)
            if (c < 0x20 || c > 0x7E) c = '?';
        return shown;
    }

    // The page data ends after a whole operator: nothing given to an operator that never came, no
    // group left open, no path built for nothing, every graphics state it pushed popped and every
    // font it downloaded removed. Cut between two operators before its end, a recorded page that
    // pushed a state or downloaded a font shows it; one that did neither ends as any page may.
    void AtEnd()
    {
        const std::string ends = "the page data ends at byte " + std::to_string(origin_ + size_);
        if (valuePending_ || attributesPending_) fault_ = ends + " inside the attributes of an operator";
        else if (open_ != Group::None)
            fault_ = ends + " inside " + openName_ + " (opened at byte " + std::to_string(origin_ + openStart_) + ")";
        else if (pathUnused_)
            fault_ = ends + " with a path begun at byte " + std::to_string(origin_ + pathStart_) +
                     " that is neither painted nor clipped with";
        else if (!pushed_.empty())
            fault_ = ends + " with the graphics state pushed at byte " + std::to_string(origin_ + pushed_.back()) +
                     " not popped";
        else if (!downloaded_.empty())
            fault_ = ends + " before it removes the font \"" + Shown(downloaded_.front().first) +
                     "\" it downloaded at byte " + std::to_string(origin_ + downloaded_.front().second) +
                     " (a recorded page removes its fonts at its end)";
    }

    const BYTE* data_;
    size_t size_;
    size_t origin_;
    size_t at_ = 0;
    std::string fault_;
    bool valuePending_ = false;       // a value waits for its attribute identifier
    size_t valueStart_ = 0;           // where that value begins
    bool attributesPending_ = false;  // attributes wait for their operator
    bool afterOperator_ = false;      // the last token was an operator: its embedded data may follow
    bool pathUnused_ = false;         // a path was built since the current path was last used
    size_t pathStart_ = 0;            // where its building began
    Group open_ = Group::None;        // the group an operator opened and none closed yet
    std::string openName_;
    size_t openStart_ = 0;
    std::string text_;            // the bytes of the last ubyte array read (a name)
    std::string fontName_;        // the font the attributes of the coming operator name
    std::vector<size_t> pushed_;  // where each graphics state pushed and not yet popped was pushed
    // The fonts downloaded and not yet removed, by name, with where their download began, oldest first.
    std::vector<std::pair<std::string, size_t>> downloaded_;
};

}  // namespace

size_t Frm_FormHeaderBytes(const BYTE* bytes, size_t size)
{
    if (size < 8 || std::memcmp(bytes, "ZLF1", 4) != 0) return 0;
    const size_t version = bytes[4] | bytes[5] << 8;
    const size_t headerBytes = bytes[6] | bytes[7] << 8;
    const bool named =
        (version == 1 && headerBytes == kFormHeaderV1Bytes) || (version == 2 && headerBytes == kFormHeaderV2Bytes);
    return named ? headerBytes : 0;
}

FormFileCheck Frm_CheckFormFile(const BYTE* bytes, size_t size, std::string& reason)
{
    reason.clear();
    const size_t headerBytes = Frm_FormHeaderBytes(bytes, size);
    if (headerBytes == 0) return FormFileCheck::NotAForm;
    if (size < headerBytes) {
        reason = "its " + std::to_string(headerBytes) + "-byte header ends at byte " + std::to_string(size);
        return FormFileCheck::Damaged;
    }
    if (size == headerBytes) {
        reason = "no page follows its header";
        return FormFileCheck::Damaged;
    }
    if (size - headerBytes > kFormDataBytesMax) {
        reason = "its page data is larger than " + std::to_string(kFormDataBytesMax) + " bytes";
        return FormFileCheck::Damaged;
    }
    PageDataReader reader(bytes + headerBytes, size - headerBytes, headerBytes);
    return reader.Read(reason) ? FormFileCheck::Sound : FormFileCheck::Damaged;
}
