// Fixed-point numbers of the edit fields: parsing and formatting with a given number of decimals,
// the widths of number ranges and the filter that keeps an edit field numeric.
#include "ui/ui_common.h"

#include <cstring>

#include "text_format.h"
#include "win/user32.h"
#include "win/wstr.h"

namespace {

// Reads text as an integer scaled by `factor`, which must be 10 to the power of `decimals`: "1.5"
// with 2 decimals is 1 * 100 + 50 = 150. Null or text without a leading number gives 0, and
// whatever follows the number is ignored.
LONG ParseFixed(LPCWSTR text, int decimals, LONG factor)
{
    if (!text) return 0;
    while (*text == u' ') ++text;
    // The sign is kept apart from the whole part, which would lose it in "-0.25": 0 * 100 + 25,
    // then negated, gives -25.
    LONG sign = 1;
    if (*text == u'-') {
        sign = -1;
        ++text;
    } else if (*text == u'+') {
        ++text;
    }
    LONG whole = 0;
    while (*text >= u'0' && *text <= u'9') whole = whole * 10 + (*text++ - u'0');
    LONG fraction = 0;
    if (*text == u'.') {
        ++text;
        // Exactly `decimals` positions: a non-digit counts as 0, the end of the text fills with 0.
        for (int i = 0; i < decimals; ++i) {
            fraction *= 10;
            // The pointer stays on the terminator while the remaining positions are filled. Digits
            // past the last position are dropped, not rounded: "1.239" gives 123 hundredths.
            if (*text == 0) continue;
            if (*text >= u'0' && *text <= u'9') fraction += *text - u'0';
            ++text;
        }
    }
    return sign * (whole * factor + fraction);
}

// `decimals` must be 1 to 3, as the powers and the formats cover no more. A short buffer cuts the
// text, which is still terminated.
void FormatFixed(LONG value, int decimals, LPWSTR out, int count)
{
    if (!out || count <= 0) return;
    static constexpr LONG kPowers[] = {1, 10, 100, 1000};
    // Negating as unsigned also works for the lowest LONG, whose positive counterpart does not fit
    // a LONG.
    const unsigned long magnitude =
        value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    const unsigned long whole = magnitude / kPowers[decimals], fraction = magnitude % kPowers[decimals];
    WCHAR work[32] = {};
    // The minus is part of the format because the whole part may be 0: -5 tenths must read "-0.5".
    const WCHAR* format = value < 0 ? (decimals == 1   ? u"-%d.%01d"
                                       : decimals == 2 ? u"-%d.%02d"
                                                       : u"-%d.%03d")
                                    : (decimals == 1   ? u"%d.%01d"
                                       : decimals == 2 ? u"%d.%02d"
                                                       : u"%d.%03d");
    Txt_Format(work, 32, format,
               {TextFormatArg::Number(static_cast<long long>(whole)),
                TextFormatArg::Number(static_cast<long long>(fraction))});
    int i = 0;
    for (; i + 1 < count && work[i]; ++i) out[i] = work[i];
    out[i] = 0;
}

// Counts the minus sign as a character, so -12 takes 3; the loop runs at least once, which gives 0
// its one digit.
int DecimalChars(long long value)
{
    int chars = value < 0 ? 1 : 0;
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        ++chars;
        magnitude /= 10;
    } while (magnitude);
    return chars;
}

}  // namespace

LONG Ui_ParseHundredths(LPCWSTR text) { return ParseFixed(text, 2, 100); }
LONG Ui_ParseThousandths(LPCWSTR text) { return ParseFixed(text, 3, 1000); }
void Ui_FormatTenths(LONG value, LPWSTR out, int count) { FormatFixed(value, 1, out, count); }
void Ui_FormatHundredths(LONG value, LPWSTR out, int count) { FormatFixed(value, 2, out, count); }
void Ui_FormatThousandths(LONG value, LPWSTR out, int count) { FormatFixed(value, 3, out, count); }

// The width that holds either end of a range: -100 and 50 give 4.
int Ui_MaxDigits(int a, int b)
{
    const int ca = DecimalChars(a), cb = DecimalChars(b);
    return ca > cb ? ca : cb;
}

int Ui_MaxDigitsLong(DWORD a, DWORD b)
{
    // "%ld" of the values as the signed numbers they are passed as.
    const int ca = DecimalChars(static_cast<LONG>(a)), cb = DecimalChars(static_cast<LONG>(b));
    return ca > cb ? ca : cb;
}

// Returns the length of the text that remains. At the first character not allowed, the field is
// cut there and the caret set to the end: "12a3" becomes "12" and the result is 2. Only the kind
// of character is checked, not its place.
int Ui_FilterNumericText(HWND dialog, int editId, LPCWSTR text, BOOL allowMinus, BOOL allowPoint)
{
    if (!text) return 0;
    int length = 0;
    for (; text[length]; ++length) {
        const WCHAR c = text[length];
        const bool allowed = (c >= u'0' && c <= u'9') || (allowMinus && c == u'-') || (allowPoint && c == u'.');
        if (allowed) continue;
        std::u16string kept(text, static_cast<size_t>(length));
        HWND edit = GetDlgItem(dialog, editId);
        // Setting the text can make the edit field report a change and so bring its handler back
        // here; that pass finds only allowed characters and changes nothing.
        SetWindowTextW(edit, kept.c_str());
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
        return length;
    }
    return length;
}
