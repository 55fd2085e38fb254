// One page-range field ("2,4,6-10") checked and normalised: parsed into ranges, checked against
// the largest page number and the page limit the caller set, searched for pages listed twice,
// then merged, sorted and written back.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "pages/page_services.h"
#include "win/kernel32.h"

namespace {

// Turns the text of one page-range field into a sorted list of first-last pairs and back into
// text. Dlg_NormalizePageRange copies the text, Parse cuts it at the commas and ParseNumber checks
// each number; the first error ends the work and leaves the text as typed. Pages listed twice are
// looked for before the total is taken and before Merge, which would hide them. The two limits are
// shared by the whole process, so Dlg_SetPageRangeLimits has to run before a check that needs
// other values than the defaults.
struct PageRange {
    unsigned first, last;
};

unsigned g_maxPage = 9999;
unsigned g_maxTotal = 9999;

// The code of the first character outside `allowed`: "," 10, "-" 11, any other 9; 8 for an empty text.
int SpanChars(const std::u16string& text, const std::u16string& allowed)
{
    if (text.empty()) return kPageRangeEmptyNumber;
    for (char16_t c : text) {
        if (allowed.find(c) != std::u16string::npos) continue;
        if (c == u',') return kPageRangeBadComma;
        if (c == u'-') return kPageRangeTwoHyphens;
        return kPageRangeBadCharacter;
    }
    return kPageRangeOk;
}

int ParseNumber(const std::u16string& text, unsigned& value)
{
    // Parse has cut the text at its commas and hyphens by now, so what this still catches is an
    // empty number: "3-" leaves an empty tail and gives 8.
    if (const int code = SpanChars(text, u"0123456789"); code != kPageRangeOk) return code;
    if (text[0] == u'0') return kPageRangeLeadingZero;
    // More digits than any page number can have is above the largest page number.
    if (text.size() > 9) return kPageRangeAboveMaximum;
    // At most nine digits get here, so the value is 999999999 or less and fits an unsigned without
    // stoul throwing.
    value = static_cast<unsigned>(std::stoul(std::string(text.begin(), text.end())));
    return value > g_maxPage ? kPageRangeAboveMaximum : kPageRangeOk;
}

int Parse(const std::u16string& text, std::vector<PageRange>& ranges)
{
    if (const int code = SpanChars(text, u"0123456789-,"); code != kPageRangeOk) return code;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == u',') return kPageRangeBadComma;
        const size_t comma = text.find(u',', at);
        const std::u16string part = text.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at);
        const size_t hyphen = part.find(u'-');
        unsigned first = 0, last = 0;
        if (hyphen == std::u16string::npos) {
            if (const int code = ParseNumber(part, first); code != kPageRangeOk) return code;
            last = first;
        } else {
            const std::u16string tail = part.substr(hyphen + 1);
            // The first number is checked before the second hyphen, so "0-1-2" reports the leading
            // zero and "1-2-3" the two hyphens.
            if (const int code = ParseNumber(part.substr(0, hyphen), first); code != kPageRangeOk) return code;
            if (tail.find(u'-') != std::u16string::npos) return kPageRangeTwoHyphens;
            if (const int code = ParseNumber(tail, last); code != kPageRangeOk) return code;
        }
        // A range typed backwards is turned round: "10-6" is stored as 6 to 10, and a single page
        // 4 as 4 to 4.
        ranges.push_back({std::min(first, last), std::max(first, last)});
        if (comma == std::u16string::npos) break;
        at = comma + 1;  // a "," at the very end is accepted
    }
    return kPageRangeOk;
}

bool Before(const PageRange& a, const PageRange& b) { return a.first != b.first ? a.first < b.first : a.last < b.last; }

// Joins overlapping and adjacent ranges of a sorted list.
void Merge(std::vector<PageRange>& ranges)
{
    std::vector<PageRange> merged;
    for (const PageRange& r : ranges) {
        // The added 1 joins neighbours too: 1-3 and 4-6 become 1-6, while 1-3 and 5 stay apart.
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    ranges = std::move(merged);
}

std::u16string Format(const std::vector<PageRange>& ranges)
{
    std::u16string text;
    for (const PageRange& r : ranges) {
        char piece[32];
        if (r.first < r.last)
            std::snprintf(piece, sizeof piece, "%u-%u", r.first, r.last);
        else
            std::snprintf(piece, sizeof piece, "%u", r.first);
        if (!text.empty()) text += u',';
        for (const char* p = piece; *p; ++p) text += static_cast<char16_t>(*p);
    }
    return text;
}

}  // namespace

void Dlg_SetPageRangeLimits(unsigned maxPage, unsigned maxTotal)
{
    g_maxPage = maxPage;
    g_maxTotal = maxTotal;
}

int Dlg_NormalizePageRange(WCHAR* text, WCHAR** overlap)
{
    if (!text || !overlap) return kPageRangeBadArgument;
    *overlap = nullptr;
    std::u16string typed;
    for (int i = 0; i < kPageRangeTextChars && text[i]; ++i) typed += text[i];
    std::vector<PageRange> ranges;
    if (const int code = Parse(typed, ranges); code != kPageRangeOk) return code;
    if (ranges.empty()) return kPageRangeBadArgument;
    std::sort(ranges.begin(), ranges.end(), Before);

    // Pages that two ranges of the field both list.
    std::vector<PageRange> shared;
    for (size_t p = 0; p < ranges.size(); ++p)
        for (size_t q = p + 1; q < ranges.size(); ++q)
            if (ranges[p].last >= ranges[q].first && ranges[q].last >= ranges[p].first)
                shared.push_back({std::max(ranges[p].first, ranges[q].first), std::min(ranges[p].last, ranges[q].last)});
    if (!shared.empty()) {
        // Three ranges over the same page give several shared pieces, so these are merged as well:
        // "1-5,3-8,5" gives 3-5, 5 and 5, reported as "3-5".
        std::sort(shared.begin(), shared.end(), Before);
        Merge(shared);
        const std::u16string listed = Format(shared);
        const SIZE_T bytes = (listed.size() + 1) * sizeof(WCHAR);
        // GPTR clears the block, so the extra character is already the ending zero. The block
        // passes to the caller, who has to release it with GlobalFree.
        auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, bytes));
        if (!out) return kPageRangeNoMemory;
        std::copy(listed.begin(), listed.end(), out);
        *overlap = out;
        return kPageRangeOverlap;
    }
    unsigned long long total = 0;
    // No page is in two ranges at this point, so the lengths add up to the number of different
    // pages; 1ULL makes the sum 64-bit.
    for (const PageRange& r : ranges) total += r.last - r.first + 1ULL;
    if (total > g_maxTotal) return kPageRangeTooManyPages;

    Merge(ranges);
    std::u16string normal = Format(ranges);
    if (normal.size() > kPageRangeTextChars - 1) normal.resize(kPageRangeTextChars - 1);
    std::copy(normal.begin(), normal.end(), text);
    text[normal.size()] = 0;
    return kPageRangeOk;
}
