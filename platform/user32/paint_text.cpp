// DrawTextW: text laid out in a rectangle with the selected font (lines broken at line ends and,
// with DT_WORDBREAK, between words; tabs; access-key prefixes; end ellipses), aligned, clipped to
// the rectangle unless DT_NOCLIP, drawn with TextOutW.
#include <algorithm>
#include <string>
#include <vector>

#include "win/user32_paint.h"
#include "win/wstr.h"

namespace {

// Turns a string into placed lines of text and either measures or draws them. DrawTextW splits the
// text into paragraphs, and each one passes through TakePrefix, ExpandTabs and BreakWords as the
// format asks, ending up as Line records. WithEllipsis may then shorten those before their widths
// are taken. Each width comes from the font selected in the context, so the caller must select it
// first. With DT_CALCRECT the work stops after measuring; otherwise the lines are drawn inside a
// SaveDC and RestoreDC pair.
struct Line {
    std::u16string text;
    int prefixAt = -1;  // the character drawn underlined, -1 for none
};

int Width(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    // An empty string has width 0 without asking GDI.
    if (!text.empty()) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// Removes the '&' marks: "&&" stays as one '&', "&x" underlines x. Returns the underlined
// character's index or -1.
int TakePrefix(std::u16string& text)
{
    std::u16string plain;
    int underlined = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            // Only the first mark is remembered; later ones are removed without effect. "Save &&
            // E&xit" becomes "Save & Exit" with index 8, counted in the resulting text and not in
            // the source.
            if (text[i] != u'&' && underlined < 0) underlined = static_cast<int>(plain.size());
        } else if (text[i] == u'&') {
            // A single '&' at the very end has nothing to underline and is dropped.
            continue;
        }
        plain.push_back(text[i]);
    }
    text = std::move(plain);
    return underlined;
}

// Replaces each tab with enough spaces to reach the next stop, measured from the start of the
// paragraph. As the result holds plain spaces, BreakWords can later break there.
std::u16string ExpandTabs(HDC dc, const std::u16string& text)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Stops are eight average characters apart. The minimum of 1 prevents a division by zero if
    // the metrics come back empty.
    const int stop = 8 * std::max<LONG>(1, metrics.tmAveCharWidth);
    std::u16string expanded;
    for (char16_t c : text) {
        if (c != u'\t') {
            expanded.push_back(c);
            continue;
        }
        const int width = Width(dc, expanded);
        const int spaceWidth = std::max(1, Width(dc, u" "));
        const int next = (width / stop + 1) * stop;
        // Rounds up to whole spaces. With stops every 56 pixels, text 60 wide and spaces of 4, the
        // next stop is 112 and (112 - 60 + 3) / 4 gives 13 spaces. Text already on a stop moves on
        // to the following one.
        expanded.append(static_cast<size_t>(std::max(1, (next - width + spaceWidth - 1) / spaceWidth)), u' ');
    }
    return expanded;
}

// Breaks one paragraph into lines no wider than `width`, between words where it can, else
// inside a word that alone is too wide.
void BreakWords(HDC dc, const std::u16string& paragraph, int width, std::vector<std::u16string>& lines)
{
    size_t start = 0;
    while (start < paragraph.size()) {
        size_t end = start, lastBreak = std::u16string::npos;
        while (end < paragraph.size()) {
            // Measures the whole piece from `start` each time instead of adding up single
            // characters, so the width is the one GDI reports for the complete string.
            if (Width(dc, paragraph.substr(start, end - start + 1)) > width) break;
            if (paragraph[end] == u' ') lastBreak = end;
            ++end;
        }
        if (end == paragraph.size()) {
            lines.push_back(paragraph.substr(start));
            return;
        }
        // At 10 pixels a character and a width of 50, "one two three" stops at index 5 with the
        // last space at 3, so "one" is cut off and the next line starts at "two". Without a usable
        // space the cut falls inside the word, and `start + 1` guarantees progress even when a
        // single character is too wide.
        size_t cut = lastBreak != std::u16string::npos && lastBreak > start ? lastBreak : std::max(end, start + 1);
        lines.push_back(paragraph.substr(start, cut - start));
        start = cut;
        while (start < paragraph.size() && paragraph[start] == u' ') ++start;
    }
}

// Shortens `text` with "..." at its end until it fits `width`.
std::u16string WithEllipsis(HDC dc, std::u16string text, int width)
{
    // Text that fits is returned unchanged. If even the dots are too wide, the loop empties the
    // text and the dots alone are returned.
    if (Width(dc, text) <= width) return text;
    while (!text.empty() && Width(dc, text + u"...") > width) text.pop_back();
    return text + u"...";
}

}  // namespace

WINBASEAPI int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    if (!text || !rect) return 0;
    // A negative count means the text ends at its terminating zero; otherwise exactly `count`
    // characters are taken.
    std::u16string all =
        count < 0 ? std::u16string(wstr::View(text)) : std::u16string(text, static_cast<size_t>(count));
    const int available = rect->right - rect->left;

    // Lines: the text's own line ends (unless single line), then word breaks.
    std::vector<std::u16string> paragraphs;
    if (format & DT_SINGLELINE) {
        // Line ends become spaces one for one, so a CR LF pair leaves two.
        for (char16_t& c : all)
            if (c == u'\r' || c == u'\n') c = u' ';
        paragraphs.push_back(all);
    } else {
        std::u16string current;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == u'\r' || all[i] == u'\n') {
                paragraphs.push_back(current);
                current.clear();
                // A CR LF pair counts as one line end; without this skip it would add a blank
                // line.
                if (all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
            } else {
                current.push_back(all[i]);
            }
        }
        // The last piece is added even when empty, so empty text still takes up one line.
        paragraphs.push_back(current);
    }
    std::vector<Line> lines;
    for (std::u16string& paragraph : paragraphs) {
        Line base;
        if (!(format & DT_NOPREFIX)) base.prefixAt = TakePrefix(paragraph);
        if (format & DT_EXPANDTABS) paragraph = ExpandTabs(dc, paragraph);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && available > 0) {
            std::vector<std::u16string> broken;
            BreakWords(dc, paragraph, available, broken);
            // BreakWords gives no lines for an empty paragraph, so a blank one is added to keep
            // its height.
            if (broken.empty()) broken.emplace_back();
            int offset = 0;
            for (std::u16string& piece : broken) {
                Line line{piece, -1};
                if (base.prefixAt >= offset && base.prefixAt < offset + static_cast<int>(piece.size()))
                    line.prefixAt = base.prefixAt - offset;
                offset += static_cast<int>(piece.size());
                lines.push_back(std::move(line));
            }
        } else {
            base.text = paragraph;
            lines.push_back(std::move(base));
        }
    }
    // Comes after breaking, so each line is shortened by itself, and before measuring, so
    // DT_CALCRECT reports the shortened widths.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& line : lines) line.text = WithEllipsis(dc, line.text, available);

    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return 0;
    const int lineHeight = metrics.tmHeight;
    const int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, Width(dc, line.text));

    // Only the right and bottom edges change, and nothing is drawn. The returned height is the
    // same one a drawing call gives.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        // A 30 pixel rectangle and a 16 pixel line give an offset of 7. Vertical placement applies
        // to single-line text only; other text starts at the top.
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    }
    // Covers the alignment and clip changes below, so the caller's context comes back as it was.
    const int saved = SaveDC(dc);
    // The x positions below are already left edges, so an alignment set by the caller would shift
    // the text a second time.
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    if (!(format & DT_NOCLIP)) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    for (const Line& line : lines) {
        const int width = Width(dc, line.text);
        int x = rect->left;
        // A line wider than the rectangle gets a negative offset, so it overhangs equally on both
        // sides.
        if (format & DT_CENTER) x = rect->left + (available - width) / 2;
        else if (format & DT_RIGHT) x = rect->right - width;
        TextOutW(dc, x, y, line.text.data(), static_cast<int>(line.text.size()));
        // DT_HIDEPREFIX suppresses only the underline; the '&' itself was removed earlier by
        // TakePrefix.
        if (line.prefixAt >= 0 && line.prefixAt < static_cast<int>(line.text.size()) && !(format & DT_HIDEPREFIX)) {
            const int before = Width(dc, line.text.substr(0, static_cast<size_t>(line.prefixAt)));
            const int under = Width(dc, line.text.substr(static_cast<size_t>(line.prefixAt), 1));
            HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
            // One pixel high, just below the baseline: with y = 20 and an ascent of 13 it covers
            // row 34.
            RECT underline{x + before, y + metrics.tmAscent + 1, x + before + under, y + metrics.tmAscent + 2};
            FillRect(dc, &underline, brush);
            DeleteObject(brush);
        }
        y += lineHeight;
    }
    RestoreDC(dc, saved);
    return total;
}
