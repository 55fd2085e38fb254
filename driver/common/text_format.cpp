// The formatter of description-data texts: conversions are matched against the placeholders the
// caller declared, one after the other; everything else is copied as it stands.
#include "text_format.h"

#include <algorithm>

namespace {

// Appends to the output while room is left; one unit always stays for the terminator.
class Writer {
public:
    Writer(WCHAR* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Put(WCHAR c)
    {
        if (length_ + 1 < capacity_) out_[length_++] = c;
    }
    void Repeat(WCHAR c, size_t count)
    {
        for (size_t i = 0; i < count; ++i) Put(c);
    }
    size_t Finish()
    {
        if (capacity_ > 0) out_[length_] = 0;
        return length_;
    }

private:
    WCHAR* out_;
    size_t capacity_;
    size_t length_ = 0;
};

struct Conversion {
    bool left = false, plus = false, space = false, zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    WCHAR type = 0;
    const WCHAR* end = nullptr;  // first unit after the conversion
};

// Parses the conversion that begins at `percent` ("%..."); type 0 when it is not one we know.
Conversion ParseConversion(const WCHAR* percent)
{
    Conversion c;
    const WCHAR* p = percent + 1;
    for (;; ++p) {
        if (*p == u'-') c.left = true;
        else if (*p == u'+') c.plus = true;
        else if (*p == u' ') c.space = true;
        else if (*p == u'0') c.zero = true;
        else break;
    }
    // Widths and precisions are held below any buffer a caller has, so they cannot overflow.
    constexpr size_t kLimit = 4096;
    for (; *p >= u'0' && *p <= u'9'; ++p) c.width = std::min(kLimit, c.width * 10 + (*p - u'0'));
    if (*p == u'.') {
        c.hasPrecision = true;
        for (++p; *p >= u'0' && *p <= u'9'; ++p) c.precision = std::min(kLimit, c.precision * 10 + (*p - u'0'));
    }
    if (*p == u'd' || *p == u'i' || *p == u'u' || *p == u'x' || *p == u's' || (*p == u'%' && p == percent + 1)) {
        c.type = *p;
        c.end = p + 1;
    }
    return c;
}

void PutPadded(Writer& w, const Conversion& c, const WCHAR* text, size_t length, WCHAR pad)
{
    const size_t fill = c.width > length ? c.width - length : 0;
    if (!c.left) w.Repeat(pad, fill);
    for (size_t i = 0; i < length; ++i) w.Put(text[i]);
    if (c.left) w.Repeat(u' ', fill);
}

void PutNumber(Writer& w, const Conversion& c, long long value)
{
    WCHAR digits[32];
    size_t count = 0;
    const bool isSigned = c.type == u'd' || c.type == u'i';
    const bool hex = c.type == u'x';
    unsigned long long magnitude;
    bool negative = false;
    if (isSigned) {
        negative = value < 0;
        magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    } else {
        magnitude = static_cast<unsigned long long>(value) & 0xFFFFFFFFULL;  // as a 32-bit unsigned
    }
    const unsigned base = hex ? 16 : 10;
    do {
        const unsigned digit = static_cast<unsigned>(magnitude % base);
        digits[count++] = static_cast<WCHAR>(digit < 10 ? u'0' + digit : u'a' + digit - 10);
        magnitude /= base;
    } while (magnitude != 0);

    WCHAR text[40];
    size_t length = 0;
    if (negative) text[length++] = u'-';
    else if (isSigned && c.plus) text[length++] = u'+';
    else if (isSigned && c.space) text[length++] = u' ';
    const size_t signLength = length;
    while (count > 0) text[length++] = digits[--count];

    if (c.zero && !c.left && c.width > length) {
        for (size_t i = 0; i < signLength; ++i) w.Put(text[i]);
        w.Repeat(u'0', c.width - length);
        for (size_t i = signLength; i < length; ++i) w.Put(text[i]);
        return;
    }
    PutPadded(w, c, text, length, u' ');
}

void PutText(Writer& w, const Conversion& c, const WCHAR* text)
{
    size_t length = 0;
    if (text) {
        while (text[length] != 0 && (!c.hasPrecision || length < c.precision)) ++length;
    }
    PutPadded(w, c, text ? text : u"", length, u' ');
}

}  // namespace

size_t Txt_Format(WCHAR* out, size_t capacity, const WCHAR* format, std::initializer_list<TextFormatArg> args)
{
    Writer w(out, capacity);
    if (capacity == 0) return 0;
    const TextFormatArg* next = args.begin();
    for (const WCHAR* p = format ? format : u""; *p != 0;) {
        if (*p != u'%') {
            w.Put(*p++);
            continue;
        }
        const Conversion c = ParseConversion(p);
        if (c.type == u'%') {
            w.Put(u'%');
            p = c.end;
            continue;
        }
        const bool wantsText = c.type == u's';
        const bool matches =
            c.type != 0 && next != args.end() &&
            (wantsText ? next->kind == TextFormatArg::Kind::Text : next->kind == TextFormatArg::Kind::Number);
        if (!matches) {
            w.Put(*p++);  // the "%" as it stands; the rest follows as plain text
            continue;
        }
        if (wantsText) PutText(w, c, next->text);
        else PutNumber(w, c, next->number);
        ++next;
        p = c.end;
    }
    return w.Finish();
}
