// A test-side reading of dialog templates; see template_items.h.
#include "template_items.h"

#include <cstring>

namespace test_templates {

namespace {

// Walks the template's bytes in order. Each read copies a value out and moves offset_ on, or
// returns false when too few bytes are left, so Read can chain the calls with && and stop at the
// first failure. The cursor doesn't own the bytes.
class Cursor {
public:
    Cursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    template <typename T>
    bool Get(T* value)
    {
        // If offset_ were past size_, the subtraction would wrap to a huge number and pass the
        // first test; the second catches that.
        if (size_ - offset_ < sizeof(T) || offset_ > size_) return false;
        // Copied, not dereferenced, because a field may sit at an address not aligned for T.
        std::memcpy(value, bytes_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return true;
    }
    bool Text(std::u16string* text)
    {
        text->clear();
        for (;;) {
            char16_t c;
            if (!Get(&c)) return false;
            if (c == 0) return true;
            text->push_back(c);
        }
    }
    bool NameOrOrdinalField(NameOrOrdinal* value)
    {
        uint16_t first;
        if (!Get(&first)) return false;
        // 0xFFFF marks an ordinal in the next word. Any other word is already the first character
        // of the name, so the cursor steps back two bytes and Text reads it again; a first word of
        // 0 thus gives an empty name.
        if (first == 0xFFFF) {
            value->isOrdinal = true;
            return Get(&value->ordinal);
        }
        value->isOrdinal = false;
        offset_ -= 2;
        return Text(&value->name);
    }
    bool Align4()
    {
        // Rounds up relative to the template's start, not the memory address: 18 becomes 20, 20
        // stays. The result can pass the end, and then the caller must stop reading.
        offset_ = (offset_ + 3) & ~size_t{3};
        return offset_ <= size_;
    }
    bool Skip(size_t n)
    {
        if (size_ - offset_ < n) return false;
        offset_ += n;
        return true;
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t offset_ = 0;
};

}  // namespace

std::optional<Template> Read(const uint8_t* bytes, size_t size, std::string* error)
{
    Cursor in(bytes, size);
    Template t;
    uint16_t version = 0, signature = 0;
    // Peeks without moving the cursor. With fewer than 4 bytes both stay 0, and the input is read
    // as a classic template.
    if (size >= 4) {
        std::memcpy(&version, bytes, 2);
        std::memcpy(&signature, bytes + 2, 2);
    }
    t.extended = version == 1 && signature == 0xFFFF;
    // The two layouts order these fields differently: extended has help id, extended style, style;
    // classic has style first and no help id.
    bool ok = t.extended ? in.Skip(4) && in.Get(&t.helpId) && in.Get(&t.exStyle) && in.Get(&t.style)
                         : in.Get(&t.style) && in.Get(&t.exStyle);
    ok = ok && in.Get(&t.count) && in.Get(&t.x) && in.Get(&t.y) && in.Get(&t.cx) && in.Get(&t.cy) &&
         in.NameOrOrdinalField(&t.menu) && in.NameOrOrdinalField(&t.windowClass) && in.Text(&t.caption);
    if (ok && (t.style & 0x48)) {  // DS_SETFONT or DS_SHELLFONT
        ok = in.Get(&t.pointSize);
        if (ok && t.extended) ok = in.Get(&t.weight) && in.Get(&t.italic) && in.Get(&t.charset);
        ok = ok && in.Text(&t.face);
    }
    if (!ok) {
        *error = "header";
        return std::nullopt;
    }
    // Items start on 4-byte boundaries, so the padding is skipped before each one and none is
    // required after the last.
    for (uint16_t n = 0; n < t.count; ++n) {
        Item item;
        uint16_t id16 = 0;
        ok = in.Align4() && (t.extended ? in.Get(&item.helpId) && in.Get(&item.exStyle) && in.Get(&item.style)
                                        : in.Get(&item.style) && in.Get(&item.exStyle));
        ok = ok && in.Get(&item.x) && in.Get(&item.y) && in.Get(&item.cx) && in.Get(&item.cy);
        // Ids are 32 bits wide in extended items and 16 in classic ones, which are read into id16
        // and zero-extended.
        ok = ok && (t.extended ? in.Get(&item.id) : in.Get(&id16));
        if (!t.extended) item.id = id16;
        ok = ok && in.NameOrOrdinalField(&item.windowClass) && in.NameOrOrdinalField(&item.text) &&
             in.Get(&item.extraBytes) && in.Skip(item.extraBytes);
        if (!ok) {
            *error = "item " + std::to_string(n);
            return std::nullopt;
        }
        t.items.push_back(item);
    }
    return t;
}

std::u16string ClassName(const NameOrOrdinal& windowClass)
{
    if (windowClass.isOrdinal) {
        switch (windowClass.ordinal) {
        case 0x80: return u"BUTTON";
        case 0x81: return u"EDIT";
        case 0x82: return u"STATIC";
        case 0x83: return u"LISTBOX";
        case 0x84: return u"SCROLLBAR";
        case 0x85: return u"COMBOBOX";
        // An ordinal outside the table becomes "#" plus that value as one code unit, so two
        // different ordinals still compare as different.
        default: return u"#" + std::u16string(1, static_cast<char16_t>(windowClass.ordinal));
        }
    }
    std::u16string upper = windowClass.name;
    // Only a to z are changed, independent of locale; other characters stay as they are.
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return upper;
}

}  // namespace test_templates
