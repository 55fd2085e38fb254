// Page-range texts parsed into ranges, checked against the largest page number and the page
// limit the caller set, searched for pages claimed twice, then merged, sorted and written back.
// Arrays handed back are GlobalAlloc blocks; a failed allocation frees everything built so far.
#include "model/page_ranges.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "model/model_record.h"
#include "win/kernel32.h"

namespace {

// Both limits are inclusive: ReadNumber tests each page number against g_maxPage, and
// Dlg_CombinePageRanges tests the sum of all pages against g_maxTotal. They are shared state, so a
// caller's limits stay in force for whoever parses next until Dlg_SetPageRangeLimits runs again. A
// text passes through parse, sort, overlap search and total check before its ranges are merged and
// formatted. The search comes before the merge because merging would swallow a page listed twice.
unsigned g_maxPage = 9999;
unsigned g_maxTotal = 9999;

// Counts as an ordinary tray (class 1) in TrayClass, so plain page fields are never weighed as
// inserter pages.
constexpr LONG kPlainPaperSource = 32767;
// A field may be filled to its last character with no terminator, so readers copy it into a buffer
// one character longer.
constexpr size_t kEntryPageChars = 33;  // szPageNumber

// A growing array of ranges; owns its block until Release hands it on.
class RangeArray {
public:
    RangeArray() = default;
    RangeArray(const RangeArray&) = delete;
    RangeArray& operator=(const RangeArray&) = delete;
    ~RangeArray()
    {
        if (data_) GlobalFree(data_);
    }
    // Grows by one element through a new block. The old block is freed only after its contents are
    // copied, and a failed allocation leaves the array as it was, still owned and freed by the
    // destructor.
    bool Add(const PageRange& range)
    {
        auto* grown = static_cast<PageRange*>(GlobalAlloc(GMEM_FIXED, sizeof(PageRange) * (count_ + 1)));
        if (!grown) return false;
        if (data_) {
            std::memcpy(grown, data_, sizeof(PageRange) * count_);
            GlobalFree(data_);
        }
        data_ = grown;
        data_[count_++] = range;
        return true;
    }
    // Null while the array is empty, and replaced by each Add, so don't keep the pointer across
    // one.
    PageRange* data() { return data_; }
    int count() const { return static_cast<int>(count_); }
    // Used after an in-place merge has shortened the contents; the block itself keeps its size.
    void SetCount(int count) { count_ = static_cast<size_t>(count); }
    // The test also keeps the null block of an empty array away from qsort.
    void Sort()
    {
        if (count_ > 1) std::qsort(data_, count_, sizeof(PageRange), Dlg_ComparePageRanges);
    }
    // Clearing data_ passes ownership to the caller; otherwise the destructor would free the block
    // just handed out.
    void Release(PageRange** out, int* count)
    {
        *out = data_;
        *count = static_cast<int>(count_);
        data_ = nullptr;
        count_ = 0;
    }

private:
    PageRange* data_ = nullptr;
    size_t count_ = 0;
};

// The limit is tested before the character is read, so a full field without a terminator is not
// read past its end.
size_t Length(const WCHAR* text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n]) ++n;
    return n;
}

bool Allowed(WCHAR c, const WCHAR* allowed)
{
    for (; *allowed; ++allowed)
        if (*allowed == c) return true;
    return false;
}

// One number of `length` characters at `text` (copied so it can be checked as a text of its own).
int ReadNumber(const WCHAR* text, size_t length, DWORD* value)
{
    // Holds at most 15 digits and the terminator. Fifteen digits also fit the 64-bit sum below
    // without overflow.
    WCHAR number[16] = {};
    if (length >= std::size(number)) {
        // Longer than any page number: its characters still decide first.
        for (size_t i = 0; i < length; ++i)
            if (text[i] < u'0' || text[i] > u'9')
                return text[i] == u'-'   ? kPageRangeTwoHyphens
                       : text[i] == u',' ? kPageRangeBadComma
                                         : kPageRangeBadCharacter;
        // All digits here: at least 16 of them without a leading zero exceed any limit an unsigned
        // can hold, so no conversion is needed.
        return text[0] == u'0' ? kPageRangeLeadingZero : kPageRangeAboveMaximum;
    }
    std::copy(text, text + length, number);
    // A missing number arrives as an empty text, so "-5" and "5-" give kPageRangeEmptyNumber. In
    // "1-2-3" the second number is "2-3", whose hyphen gives kPageRangeTwoHyphens.
    if (const int code = Dlg_CheckPageNumber(number); code != kPageRangeOk) return code;
    unsigned long long n = 0;
    for (size_t i = 0; i < length; ++i) n = n * 10 + static_cast<unsigned>(number[i] - u'0');
    // Compared while still 64 bits wide, so a large number cannot wrap into the valid range when
    // it is narrowed to DWORD.
    if (n > g_maxPage) return kPageRangeAboveMaximum;
    *value = static_cast<DWORD>(n);
    return kPageRangeOk;
}

// The class of a range's print type: 1 sheets without the page image before the document's
// pages (0), 3 a blank front insert (4), 2 any printed page.
int PrintTypeClass(LONG printType) { return printType == 0 ? 1 : printType == 4 ? 3 : 2; }
// The class of a paper source: 2 for the inserter trays, 1 for any other.
int TrayClass(LONG paperSource) { return paperSource >= 1001 && paperSource <= 1005 ? 2 : 1; }

// Whether pages shared by p and q (p before q in the sorted order) are an error under the model's
// tab-paper rule.
bool SharingIsError(const PageRange& p, const PageRange& q, LONG rule)
{
    const int pp = PrintTypeClass(p.printType), qp = PrintTypeClass(q.printType);
    const int pt = TrayClass(p.paperSource), qt = TrayClass(q.paperSource);
    // Rule 1: a page may be shared as soon as the print classes or the tray classes differ.
    if (rule == 1) return pp == qp && pt == qt;
    if (rule == 2) {
        // Two tab entries may share a page when neither is a printed page (class 2). This must
        // come before the table, whose rows for equal classes would report them.
        if (p.tabFlag && q.tabFlag && pp != 2 && qp != 2) return false;
        // Columns are print class of p, print class of q, tray class of p, tray class of q. Both
        // trays are of one class in every row, so an inserter tray never clashes with an ordinary
        // one. Equal print classes clash; classes 1 and 2 clash too, but only on ordinary trays.
        // For example, print types 0 and 4 on source 1001 give 1, 3, 2, 2, which has no row, so
        // sharing is allowed.
        static constexpr int kErrorRows[][4] = {{2, 1, 1, 1}, {2, 2, 2, 2}, {2, 2, 1, 1}, {1, 1, 2, 2},
                                                {1, 1, 1, 1}, {1, 2, 1, 1}, {3, 3, 2, 2}, {3, 3, 1, 1}};
        for (const auto& row : kErrorRows)
            if (row[0] == pp && row[1] == qp && row[2] == pt && row[3] == qt) return true;
        return false;
    }
    // Every other rule value, including the 0 used when no model is loaded, makes any shared page
    // an error.
    return true;
}

LONG OverlapRule() { return g_modelRecord ? g_modelRecord->PPS_TabPaperSetting : 0; }

}  // namespace

void Dlg_SetPageRangeLimits(unsigned maxPage, unsigned maxTotal)
{
    g_maxPage = maxPage;
    g_maxTotal = maxTotal;
}

int Dlg_SpanPageChars(const WCHAR* text, const WCHAR* allowed)
{
    if (!text || !allowed) return kPageRangeBadArgument;
    if (!text[0]) return kPageRangeEmptyNumber;
    // The first character outside the set decides the code, even when a different kind of error
    // follows it.
    for (const WCHAR* c = text; *c; ++c) {
        if (Allowed(*c, allowed)) continue;
        if (*c == u',') return kPageRangeBadComma;
        if (*c == u'-') return kPageRangeTwoHyphens;
        return kPageRangeBadCharacter;
    }
    return kPageRangeOk;
}

int Dlg_CheckPageNumber(const WCHAR* text)
{
    if (!text) return kPageRangeBadArgument;
    if (!text[0]) return kPageRangeEmptyNumber;
    // Runs before the leading-zero test, so "0x" is reported as a bad character. Since "0" itself
    // fails the test below, page 0 is never accepted.
    if (const int code = Dlg_SpanPageChars(text, u"0123456789"); code != kPageRangeOk) return code;
    return text[0] == u'0' ? kPageRangeLeadingZero : kPageRangeOk;
}

int Dlg_ParsePageRanges(const WCHAR* text, LONG printType, LONG paperSource, LONG tabFlag, PageRange** ranges,
                        int* count)
{
    if (!text || !ranges || !count) return kPageRangeBadArgument;
    // Succeeds without touching the outputs, so callers set their count to 0 first and recognise
    // an empty text by it still being 0.
    if (!text[0]) return kPageRangeOk;
    // Only screens out foreign characters. Commas and hyphens are allowed here and judged by
    // position in the loop.
    if (const int code = Dlg_SpanPageChars(text, u"0123456789-,"); code != kPageRangeOk) return code;
    RangeArray built;
    const size_t length = Length(text, static_cast<size_t>(kPageRangeTextChars));
    size_t at = 0;
    // Each pass handles one piece up to the next comma: "2,4,6-10" gives 2-2, 4-4 and 6-10. An
    // early return lets `built` free the ranges gathered so far.
    while (at < length) {
        size_t comma = at;
        while (comma < length && text[comma] != u',') ++comma;
        // Tested before the empty piece, so any comma in a tab entry, even the trailing one in
        // "5,", gives kPageRangeTabEntry.
        if (comma < length && tabFlag) return kPageRangeTabEntry;
        // Catches a leading comma and a doubled one, as in "1,,2".
        if (comma == at) return kPageRangeBadComma;
        size_t hyphen = at;
        while (hyphen < comma && text[hyphen] != u'-') ++hyphen;
        if (hyphen < comma && tabFlag) return kPageRangeTabEntry;
        DWORD first = 0, last = 0;
        if (const int code = ReadNumber(text + at, hyphen - at, &first); code != kPageRangeOk) return code;
        last = first;
        if (hyphen < comma)
            if (const int code = ReadNumber(text + hyphen + 1, comma - hyphen - 1, &last); code != kPageRangeOk)
                return code;
        // A reversed range is turned round, not refused: "10-6" is stored as 6-10.
        if (!built.Add({std::min(first, last), std::max(first, last), printType, paperSource, tabFlag}))
            return kPageRangeNoMemory;
        at = comma + 1;  // a "," at the very end is accepted
    }
    built.Release(ranges, count);
    return kPageRangeOk;
}

int Dlg_ComparePageRanges(const void* a, const void* b)
{
    const auto* p = static_cast<const PageRange*>(a);
    const auto* q = static_cast<const PageRange*>(b);
    // Compared rather than subtracted, because a difference of two DWORDs does not fit an int
    // reliably. Print type and source are ignored, so the order of ranges with equal pages is
    // unspecified.
    if (p->first != q->first) return p->first < q->first ? -1 : 1;
    if (p->last != q->last) return p->last < q->last ? -1 : 1;
    return 0;
}

// Needs sorted input. Print types and sources are not compared, and a joined range keeps those of
// the earlier one, so pass ranges whose origin is the same or no longer matters.
int Dlg_MergePageRanges(PageRange* ranges, int* count)
{
    if (!count) return kPageRangeBadArgument;
    if (!ranges) return *count > 0 ? kPageRangeBadArgument : kPageRangeOk;
    // From the end towards the start; a joined range is compared with its new successor again,
    // since a range that held a shorter one ("2-9,3-4,10") may now touch the next.
    for (int i = *count - 2; i >= 0;) {
        PageRange& p = ranges[i];
        const PageRange& q = ranges[i + 1];
        // True when at least one page lies between them: 3 and 5 stay apart, 3 and 4 join. The
        // 64-bit sum keeps p.last + 1 from wrapping to 0 at the largest DWORD.
        if (static_cast<unsigned long long>(q.first) > p.last + 1ULL) {
            --i;
            continue;
        }
        p.first = std::min(p.first, q.first);
        // The earlier range may reach further than its successor: 2-9 with 3-4 stays 2-9.
        p.last = std::max(p.last, q.last);
        // Closes the gap left by the absorbed range; for the last pair the length is 0.
        std::memmove(&ranges[i + 1], &ranges[i + 2], sizeof(PageRange) * static_cast<size_t>(*count - i - 2));
        --*count;
        // The index stays put while a successor remains, so it is compared again. Without one, the
        // loop must step back or it would read past the end.
        if (i + 1 >= *count) --i;
    }
    return kPageRangeOk;
}

int Dlg_FindPageOverlaps(const PageRange* ranges, int count, PageRange** overlaps, int* overlapCount)
{
    if (!overlaps || !overlapCount || (count > 0 && !ranges)) return kPageRangeBadArgument;
    // Here and when nothing clashes the outputs are left untouched, so callers start them at null
    // and 0.
    if (count < 2) return kPageRangeOk;
    const LONG rule = OverlapRule();
    RangeArray shared;
    // Every pair is tested, not only neighbours, since a long range can reach over several later
    // ones.
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const PageRange& p = ranges[i];
            const PageRange& q = ranges[j];
            if (p.last < q.first || q.last < p.first || !SharingIsError(p, q, rule)) continue;
            // The shared part runs from the later start to the earlier end: 2-6 and 4-9 share 4-6.
            // Type, source and flag are neutral, as the result belongs to no single entry.
            if (!shared.Add({std::max(p.first, q.first), std::min(p.last, q.last), 0, kPlainPaperSource, 0}))
                return kPageRangeNoMemory;
        }
    if (shared.count() == 0) return kPageRangeOk;
    // Later passes of the outer loop can add earlier pages again, and a page in three ranges is
    // found three times; the merge needs these in order to reduce them to one.
    shared.Sort();
    int merged = shared.count();
    Dlg_MergePageRanges(shared.data(), &merged);
    shared.SetCount(merged);
    shared.Release(overlaps, overlapCount);
    return kPageRangeOverlap;
}

int Dlg_CombinePageRanges(PageRange* const* arrays, const int* counts, int arrayCount, PageRange** overlaps,
                          int* overlapCount)
{
    if (!arrays || !counts || !overlaps || !overlapCount) return kPageRangeBadArgument;
    // Works on copies, so the caller's arrays keep their order and contents.
    RangeArray all;
    for (int a = 0; a < arrayCount; ++a)
        for (int i = 0; arrays[a] && i < counts[a]; ++i)
            if (!all.Add(arrays[a][i])) return kPageRangeNoMemory;
    if (all.count() == 0) return kPageRangeBadArgument;
    all.Sort();
    // On an overlap the list now belongs to the caller, and the total is not checked.
    if (const int code = Dlg_FindPageOverlaps(all.data(), all.count(), overlaps, overlapCount); code != kPageRangeOk)
        return code;
    unsigned long long total = 0;
    // Both ends count: 2-4 and 8 make 3 + 1 = 4 pages. A page that two entries may share under the
    // model's rule counts once for each.
    for (int i = 0; i < all.count(); ++i) total += all.data()[i].last - all.data()[i].first + 1ULL;
    return total > g_maxTotal ? kPageRangeTooManyPages : kPageRangeOk;
}

int Dlg_FormatPageRanges(const PageRange* ranges, int count, WCHAR** text)
{
    if (!text || (count > 0 && !ranges) || count < 0) return kPageRangeBadArgument;
    *text = nullptr;
    // Each piece at most 15 characters and a separator.
    auto* out = static_cast<WCHAR*>(GlobalAlloc(GPTR, sizeof(WCHAR) * (16 * static_cast<size_t>(count) + 1)));
    if (!out) return kPageRangeNoMemory;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        char piece[16];
        const PageRange& r = ranges[i];
        const int n = r.first < r.last
                          ? std::snprintf(piece, sizeof piece, "%lu-%lu", static_cast<unsigned long>(r.first),
                                          static_cast<unsigned long>(r.last))
                          : std::snprintf(piece, sizeof piece, "%lu", static_cast<unsigned long>(r.first));
        // Two page numbers of up to 7 digits fit with their hyphen. A longer piece is refused, not
        // cut, and *text stays null.
        if (n <= 0 || n >= static_cast<int>(sizeof piece)) {
            GlobalFree(out);
            return kPageRangeNoFormat;
        }
        if (i > 0) out[at++] = u',';
        for (int k = 0; k < n; ++k) out[at++] = static_cast<WCHAR>(piece[k]);
    }
    out[at] = 0;
    *text = out;
    return kPageRangeOk;
}

int Dlg_CheckPerPageLists(ISPerPage* entries, int count, WCHAR** overlap)
{
    if (!entries || !overlap || count < 1 || count > kMaxInterSheetPages) return kPageRangeBadArgument;
    *overlap = nullptr;
    // All null from the start, so freeAll can run after a failure at any entry.
    PageRange* parsed[kMaxInterSheetPages] = {};
    int counts[kMaxInterSheetPages] = {};
    auto freeAll = [&] {
        for (int i = 0; i < count; ++i)
            if (parsed[i]) GlobalFree(parsed[i]);
    };
    for (int i = 0; i < count; ++i) {
        ISPerPage& e = entries[i];
        WCHAR typed[kEntryPageChars + 1] = {};
        // At most 33 characters go into 34 zeroed ones, so the copy is terminated even when the
        // field is full.
        std::copy(e.szPageNumber, e.szPageNumber + Length(e.szPageNumber, kEntryPageChars), typed);
        int code = Dlg_ParsePageRanges(typed, e.nPrintType, e.nPaperSource, e.fgUseTabPaper, &parsed[i], &counts[i]);
        // An empty entry parses without error but leaves its count at 0; here that is refused.
        if (code == kPageRangeOk && counts[i] == 0) code = kPageRangeBadArgument;
        if (code != kPageRangeOk) {
            freeAll();
            return code;
        }
        // The merge further down needs each list sorted, and Dlg_CombinePageRanges sorts only its
        // own copy.
        std::qsort(parsed[i], static_cast<size_t>(counts[i]), sizeof(PageRange), Dlg_ComparePageRanges);
    }
    PageRange* shared = nullptr;
    int sharedCount = 0;
    int code = Dlg_CombinePageRanges(parsed, counts, count, &shared, &sharedCount);
    if (code != kPageRangeOk) {
        if (shared) {
            // When the overlap text cannot be built, the overlap code is still returned, with a
            // null text.
            if (Dlg_FormatPageRanges(shared, sharedCount, overlap) != kPageRangeOk) *overlap = nullptr;
            GlobalFree(shared);
        }
        freeAll();
        return code;
    }
    // Every text formatted first, so that the entries are only rewritten when all succeeded.
    WCHAR* texts[kMaxInterSheetPages] = {};
    for (int i = 0; i < count && code == kPageRangeOk; ++i) {
        // Merged only after the overlap search, which would otherwise miss a page repeated within
        // one entry, such as "3,3".
        Dlg_MergePageRanges(parsed[i], &counts[i]);
        code = Dlg_FormatPageRanges(parsed[i], counts[i], &texts[i]);
    }
    for (int i = 0; i < count; ++i) {
        if (code == kPageRangeOk) {
            ISPerPage& e = entries[i];
            // Stops one short of the field size; the zero fill that follows supplies the
            // terminator.
            const size_t n = Length(texts[i], kEntryPageChars - 1);
            std::fill(std::begin(e.szPageNumber), std::end(e.szPageNumber), 0);
            std::copy(texts[i], texts[i] + n, e.szPageNumber);
        }
        // Also runs after a failed format, when the entries are left as typed and the texts not
        // reached are still null.
        if (texts[i]) GlobalFree(texts[i]);
    }
    freeAll();
    return code;
}

int Dlg_NormalizePageRange(WCHAR* text, WCHAR** overlap)
{
    if (!text || !overlap) return kPageRangeBadArgument;
    *overlap = nullptr;
    // A private copy; `text` itself is written only after every step has succeeded.
    WCHAR typed[kPageRangeTextChars] = {};
    std::copy(text, text + Length(text, kPageRangeTextChars - 1), typed);
    PageRange* ranges = nullptr;
    int count = 0;
    // All ranges get the same type and source and no tab flag, so a page listed twice is an error
    // under every rule of SharingIsError.
    int code = Dlg_ParsePageRanges(typed, 0, kPlainPaperSource, 0, &ranges, &count);
    if (code != kPageRangeOk) return code;
    // Only an empty text gets here, and nothing was allocated for it.
    if (count == 0) return kPageRangeBadArgument;
    std::qsort(ranges, static_cast<size_t>(count), sizeof(PageRange), Dlg_ComparePageRanges);
    PageRange* shared = nullptr;
    int sharedCount = 0;
    code = Dlg_CombinePageRanges(&ranges, &count, 1, &shared, &sharedCount);
    if (shared) {
        if (code == kPageRangeOverlap && Dlg_FormatPageRanges(shared, sharedCount, overlap) != kPageRangeOk)
            *overlap = nullptr;
        GlobalFree(shared);
    }
    WCHAR* normal = nullptr;
    if (code == kPageRangeOk) {
        // No overlaps are left by now, so this joins adjacent ranges: "4,1-3" becomes "1-4".
        Dlg_MergePageRanges(ranges, &count);
        code = Dlg_FormatPageRanges(ranges, count, &normal);
    }
    // Freed before the code is tested, so success and failure both release it.
    GlobalFree(ranges);
    if (code != kPageRangeOk) return code;
    const size_t n = Length(normal, kPageRangeTextChars - 1);
    std::copy(normal, normal + n, text);
    text[n] = 0;
    GlobalFree(normal);
    return kPageRangeOk;
}
