// The reader of dialog templates. Limits: a template holds at most 65,535 items (its count is a
// 16-bit field); every text ends with a NUL inside the template; creation data is at most 65,535
// bytes. Each record of the template is checked against the template's size before it is read.
#include "user32/dialog_template.h"

#include <cstring>

namespace platform::ui {
namespace {

class Cursor {
public:
    Cursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

    size_t offset() const { return offset_; }
    bool failed() const { return !what_.empty(); }
    const std::string& what() const { return what_; }

    void Fail(const std::string& what)
    {
        if (what_.empty()) what_ = what + " at byte " + std::to_string(offset_) + " of " + std::to_string(size_);
    }
    void RunsPastTheEnd(const char* field)
    {
        std::string what = field;
        what += " runs past the end";
        Fail(what);
    }

    template <typename T>
    T Read(const char* field)
    {
        T value{};
        if (failed()) return value;
        if (size_ - offset_ < sizeof(T)) {
            RunsPastTheEnd(field);
            return value;
        }
        std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }

    std::u16string ReadText(const char* field)
    {
        std::u16string text;
        while (!failed()) {
            WORD unit = Read<WORD>(field);
            if (failed() || unit == 0) break;
            text.push_back(static_cast<char16_t>(unit));
        }
        return text;
    }

    NameOrOrdinal ReadNameOrOrdinal(const char* field)
    {
        NameOrOrdinal value;
        if (failed()) return value;
        if (size_ - offset_ < 2) {
            RunsPastTheEnd(field);
            return value;
        }
        WORD first;
        std::memcpy(&first, data_ + offset_, 2);
        if (first == 0xFFFF) {
            offset_ += 2;
            value.isOrdinal = true;
            value.ordinal = Read<WORD>(field);
        } else {
            value.text = ReadText(field);
        }
        return value;
    }

    void AlignTo(size_t alignment)
    {
        size_t aligned = (offset_ + alignment - 1) / alignment * alignment;
        // Padding may be missing after the last field of the template.
        offset_ = aligned > size_ ? size_ : aligned;
    }

    std::vector<BYTE> ReadBytes(size_t count, const char* field)
    {
        std::vector<BYTE> bytes;
        if (failed()) return bytes;
        if (size_ - offset_ < count) {
            RunsPastTheEnd(field);
            return bytes;
        }
        bytes.assign(data_ + offset_, data_ + offset_ + count);
        offset_ += count;
        return bytes;
    }

private:
    const BYTE* data_;
    size_t size_;
    size_t offset_ = 0;
    std::string what_;
};

void ReadHeader(Cursor& c, DialogTemplateRecord& t, WORD& count)
{
    WORD version = c.Read<WORD>("version");
    WORD signature = c.Read<WORD>("signature");
    if (version == 1 && signature == 0xFFFF) {
        t.extended = true;
        t.helpId = c.Read<DWORD>("help id");
        t.exStyle = c.Read<DWORD>("extended style");
        t.style = c.Read<DWORD>("style");
    } else {
        t.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
        t.exStyle = c.Read<DWORD>("extended style");
    }
    count = c.Read<WORD>("item count");
    t.x = c.Read<short>("x");
    t.y = c.Read<short>("y");
    t.cx = c.Read<short>("width");
    t.cy = c.Read<short>("height");
    t.menu = c.ReadNameOrOrdinal("menu");
    t.windowClass = c.ReadNameOrOrdinal("class");
    t.title = c.ReadText("caption");
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = c.Read<WORD>("font size");
        if (t.extended) {
            t.weight = c.Read<WORD>("font weight");
            t.italic = c.Read<BYTE>("font italic");
            t.charset = c.Read<BYTE>("font character set");
        }
        t.face = c.ReadText("font face");
    }
}

void ReadItem(Cursor& c, bool extended, DialogItemRecord& item)
{
    c.AlignTo(4);
    if (extended) {
        item.helpId = c.Read<DWORD>("help id");
        item.exStyle = c.Read<DWORD>("extended style");
        item.style = c.Read<DWORD>("style");
    } else {
        item.style = c.Read<DWORD>("style");
        item.exStyle = c.Read<DWORD>("extended style");
    }
    item.x = c.Read<short>("x");
    item.y = c.Read<short>("y");
    item.cx = c.Read<short>("width");
    item.cy = c.Read<short>("height");
    item.id = extended ? c.Read<DWORD>("id") : c.Read<WORD>("id");
    item.windowClass = c.ReadNameOrOrdinal("class");
    item.title = c.ReadNameOrOrdinal("title");
    WORD extra = c.Read<WORD>("creation data size");
    if (extra > 0) {
        c.AlignTo(2);
        item.creationData = c.ReadBytes(extra, "creation data");
    }
}

}  // namespace

bool ReadDialogTemplate(const void* data, size_t size, DialogTemplateRecord& out, std::string& error)
{
    out = DialogTemplateRecord{};
    if (!data) {
        error = "header: no template";
        return false;
    }
    Cursor c(static_cast<const BYTE*>(data), size);
    WORD count = 0;
    ReadHeader(c, out, count);
    if (c.failed()) {
        error = "header: " + c.what();
        return false;
    }
    out.items.resize(count);
    for (WORD i = 0; i < count; ++i) {
        ReadItem(c, out.extended, out.items[i]);
        if (c.failed()) {
            error = "item " + std::to_string(i) + ": " + c.what();
            out.items.clear();
            return false;
        }
    }
    return true;
}

const char16_t* StandardControlClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x0080: return u"Button";
    case 0x0081: return u"Edit";
    case 0x0082: return u"Static";
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    default: return nullptr;
    }
}

}  // namespace platform::ui
