// Page ranges of the per-page settings and the chapter list: parsing, sorting, renumbering around
// inserted sheets, the front entries and the page texts.
#include "pjl_page_ranges.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A number as the C library's wide conversion reads it: blanks, a sign, digits; none gives 0.
// `tooLarge` is set for a number beyond any document.
LONG ReadNumber(const std::u16string& text, bool& tooLarge)
{
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    long long value = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        value = value * 10 + (text[at] - u'0');
        // Checked after each digit, so value stays far from overflowing however long the text is.
        // The flag is only ever set, never cleared, which lets one flag cover both halves of a
        // range.
        if (value > kMaxPageNumber) {
            tooLarge = true;
            return 0;
        }
    }
    return static_cast<LONG>(negative ? -value : value);
}

std::u16string EntryPageList(const ISPerPage& entry)
{
    // The array is zeroed and meant to be longer than the stored field, so the text ends even if
    // the field is filled to its last character.
    WCHAR text[34] = {};
    std::memcpy(text, entry.szPageNumber, sizeof entry.szPageNumber);
    return std::u16string(text);
}

// Type class of the sort: type 4 first, then the other nonzero types, type 0 last.
int TypeClass(LONG type) { return type == 4 ? 0 : type != 0 ? 1 : 2; }

bool RangeBefore(const PageRangeRecord* a, const PageRangeRecord* b)
{
    // Ends are compared first and as unsigned numbers, so a negative end sorts behind all ordinary
    // pages. With equal ends the smaller start goes first: 2-5 before 4-5.
    const auto ua = static_cast<DWORD>(a->end), ub = static_cast<DWORD>(b->end);
    if (ua != ub) return ua < ub;
    if (a->start != b->start) return static_cast<DWORD>(a->start) < static_cast<DWORD>(b->start);
    if (TypeClass(a->type) != TypeClass(b->type)) return TypeClass(a->type) < TypeClass(b->type);
    return a->entry < b->entry;
}

// Every record after `from` in sorted order moves up by one where it lies above (or at) s.
void ShiftFollowing(std::vector<PageRangeRecord*>& sorted, size_t from, const PageRangeRecord* skip, LONG s,
                    bool atOrAbove)
{
    for (size_t k = from; k < sorted.size(); ++k) {
        PageRangeRecord* other = sorted[k];
        if (other == skip) continue;
        // Start and end are tested separately, so a range that spans s grows instead of moving:
        // with s = 3, the range 2-5 becomes 2-6.
        if (atOrAbove ? other->newStart >= s : other->newStart > s) ++other->newStart;
        if (atOrAbove ? other->newEnd >= s : other->newEnd > s) ++other->newEnd;
    }
}

void RenumberFirstMode(std::vector<PageRangeRecord*>& sorted)
{
    for (size_t i = 0; i < sorted.size(); ++i) {
        PageRangeRecord* r = sorted[i];
        if (r->type != 0 || !r->tabText) continue;
        // The old start is kept before the record moves, because the following records are
        // measured against it. A type 0 record with tab text at page 3 goes to 4 and a following
        // page 5 goes to 6, while a following page 3 stays.
        const LONG s = r->newStart;
        ++r->newStart;
        ++r->newEnd;
        r->printFlag = 1;
        ShiftFollowing(sorted, i + 1, r, s, false);
    }
    // Type 4 is handled only after the first pass is complete, so its shifts build on numbers
    // already moved there. Without tab text the record steps down by one, so page 1 becomes 0,
    // which AtFront recognises.
    for (PageRangeRecord* r : sorted) {
        if (r->type != 4) continue;
        if (!r->tabText) {
            --r->newStart;
            --r->newEnd;
            continue;
        }
        r->printFlag = 1;
        // The search uses the original start, which neither pass changes, and so may begin at a
        // record sorted before r. It always finds one, as r itself matches. Passing r as the
        // record to skip keeps its own number in place.
        size_t first = 0;
        while (first < sorted.size() && sorted[first]->start != r->start) ++first;
        ShiftFollowing(sorted, first, r, r->newStart, true);
    }
}

void RenumberSecondMode(std::vector<PageRangeRecord*>& sorted)
{
    // Works in a single pass and looks at tabPaper, where the first mode looks at tabText. A type
    // 0 record moves itself up by one, a type 4 record with tab paper keeps its place, and both
    // push up the records after them from s onwards.
    for (size_t i = 0; i < sorted.size(); ++i) {
        PageRangeRecord* r = sorted[i];
        if (r->type == 4 && !r->tabPaper) {
            --r->newStart;
            --r->newEnd;
        } else if ((r->type == 0 || r->type == 4) && r->tabPaper) {
            const LONG s = r->newStart;
            if (r->type == 0) {
                ++r->newStart;
                ++r->newEnd;
            }
            r->printFlag = 1;
            ShiftFollowing(sorted, i + 1, r, s, true);
        }
    }
}

bool AtFront(const PageRangeRecord& r, int mode, LONG flag)
{
    if (mode == 2) return r.type == 4 && !flag && r.newStart == 0;
    // In mode 1 a type 4 record with tab text keeps its number, so page 1 is still the front; for
    // the others the front is 0 or below.
    if (mode == 1) return r.newStart <= ((r.type == 4 && flag) ? 1 : 0);
    return false;
}

// One range as the printer's page text: "F" for the front, "%ld" or "%ld-%ld".
std::string FormatRange(const PageRangeRecord& r, int mode)
{
    char text[32];
    const LONG flag = mode == 1 ? r.tabText : r.tabPaper;
    if (AtFront(r, mode, flag)) {
        // A type 4 range 1-4 without a tab has been renumbered to 0-3 by now and prints as "F-3";
        // a single page at the front is just "F".
        if (r.newStart == r.newEnd) return "F";
        std::snprintf(text, sizeof text, "F-%ld", static_cast<long>(r.newEnd));
    } else if (r.newStart == r.newEnd) {
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(r.newStart));
    } else {
        std::snprintf(text, sizeof text, "%ld-%ld", static_cast<long>(r.newStart), static_cast<long>(r.newEnd));
    }
    return text;
}

}  // namespace

std::vector<PagePair> Rnd_ParsePageList(const std::u16string& text)
{
    std::vector<PagePair> pairs;
    size_t at = 0;
    // A last item without a comma sets at to one past the size, which ends the loop. Empty items
    // are skipped, so "1,,3-5" gives 1-1 and 3-5.
    while (at <= text.size()) {
        size_t comma = text.find(u',', at);
        if (comma == std::u16string::npos) comma = text.size();
        const std::u16string item = text.substr(at, comma - at);
        at = comma + 1;
        if (item.empty()) continue;
        bool tooLarge = false;
        // The first hyphen always splits the item, so "-5" is read as 0 to 5 and "5-" as 5 to 0.
        // Start and end are not put in order here; callers must cope with a reversed pair.
        const size_t hyphen = item.find(u'-');
        PagePair pair{};
        if (hyphen == std::u16string::npos) {
            pair.start = pair.end = ReadNumber(item, tooLarge);
        } else {
            pair.start = ReadNumber(item.substr(0, hyphen), tooLarge);
            pair.end = ReadNumber(item.substr(hyphen + 1), tooLarge);
        }
        // If either half is too large, the whole item is dropped and the rest of the list is still
        // read.
        if (!tooLarge) pairs.push_back(pair);
    }
    return pairs;
}

std::vector<PageRangeRecord> Rnd_RenumberPerPageRanges(const ISPerPage* entries, unsigned count, int mode)
{
    std::vector<PageRangeRecord> records;
    for (unsigned e = 0; e < count; ++e) {
        const ISPerPage& entry = entries[e];
        WCHAR tab = 0;
        std::memcpy(&tab, entry.szTabText, sizeof tab);
        LONG ordinal = 0;
        for (const PagePair& pair : Rnd_ParsePageList(EntryPageList(entry))) {
            PageRangeRecord r{};
            r.type = entry.nPrintType;
            r.printFlag = entry.nPrintType;
            // tabText needs both tab paper and a first character of text, while tabPaper needs
            // only the paper. The first mode and the chapter list go by the former, the second
            // mode by the latter.
            r.tabText = entry.fgUseTabPaper != 0 && tab != 0 ? 1 : 0;
            r.tabPaper = entry.fgUseTabPaper;
            r.entry = static_cast<LONG>(e);
            r.ordinal = ordinal++;
            r.start = r.newStart = pair.start;
            r.end = r.newEnd = pair.end;
            records.push_back(r);
        }
    }
    // The pointers are taken only once records is complete, since a later push_back could move its
    // elements. Sorting pointers also leaves records in entry order, which Rnd_BuildPerPageRanges
    // relies on.
    std::vector<PageRangeRecord*> sorted;
    for (PageRangeRecord& r : records) sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), RangeBefore);
    if (mode == 2) RenumberSecondMode(sorted);
    else RenumberFirstMode(sorted);
    return records;
}

// Reorders entries in place and fills texts and flags to match the new order, so all three need
// room for count elements.
void Rnd_BuildPerPageRanges(ISPerPage* entries, unsigned count, int mode, char (*texts)[21], DWORD* flags)
{
    const std::vector<PageRangeRecord> records = Rnd_RenumberPerPageRanges(entries, count, mode);
    // With no range at all the function leaves before writing, so texts and flags keep whatever
    // the caller put there.
    if (records.empty()) return;
    // The entries with a range at the front go first, in their order.
    std::vector<unsigned> order;
    for (const PageRangeRecord& r : records) {
        const LONG flag = mode == 1 ? r.tabText : r.tabPaper;
        const unsigned e = static_cast<unsigned>(r.entry);
        if (AtFront(r, mode, flag) && std::find(order.begin(), order.end(), e) == order.end()) order.push_back(e);
    }
    // Appending the remaining entries makes order hold each index exactly once, so no entry is
    // lost or doubled.
    for (unsigned e = 0; e < count; ++e)
        if (std::find(order.begin(), order.end(), e) == order.end()) order.push_back(e);
    // The entries are overwritten slot by slot, so they have to be read from a copy.
    std::vector<ISPerPage> copy(entries, entries + count);
    for (unsigned slot = 0; slot < count; ++slot) {
        const unsigned e = order[slot];
        entries[slot] = copy[e];
        std::string text;
        flags[slot] = 0;
        bool first = true;
        for (const PageRangeRecord& r : records) {
            if (static_cast<unsigned>(r.entry) != e) continue;
            // The flag comes from the entry's first range. An entry without ranges ends up with
            // flag 0 and an empty text.
            if (first) flags[slot] = static_cast<DWORD>(r.printFlag);
            const std::string range = (first ? "" : ",") + FormatRange(r, mode);
            first = false;
            // The limit is 20 characters plus the terminator in char[21]. A range goes in whole or
            // not at all, so a page number is never cut short.
            if (text.size() + range.size() <= 20) text += range;
        }
        std::memset(texts[slot], 0, sizeof texts[slot]);
        std::memcpy(texts[slot], text.data(), text.size());
    }
}

void Rnd_BuildChapterPageList(const ISPerPage* entries, unsigned count, int mode, const std::u16string& chapterPages,
                              char* out, unsigned size)
{
    // An empty chapter list leaves out as it was, without even a terminator.
    if (chapterPages.empty() || size == 0) return;
    std::vector<PageRangeRecord> records;
    if (entries != nullptr) records = Rnd_RenumberPerPageRanges(entries, count, mode);
    std::vector<PageRangeRecord*> sorted;
    for (PageRangeRecord& r : records)
        if ((r.type == 0 || r.type == 4) && r.tabText) sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), RangeBefore);
    std::vector<PagePair> pairs = Rnd_ParsePageList(chapterPages);
    std::stable_sort(pairs.begin(), pairs.end(), [](const PagePair& a, const PagePair& b) {
        if (a.end != b.end) return static_cast<DWORD>(a.end) < static_cast<DWORD>(b.end);
        return static_cast<DWORD>(a.start) < static_cast<DWORD>(b.start);
    });
    // The sheets are applied one after another in sorted order, and each comparison sees the
    // numbers already moved: with sheets at 2 and 4, a chapter page 5 becomes 6 and then 7.
    for (const PageRangeRecord* r : sorted)
        for (PagePair& pair : pairs) {
            if (pair.start > r->newStart) ++pair.start;
            if (pair.end > r->newStart) ++pair.end;
        }
    // The page map reaches the last chapter page; every number in it went through the bound of
    // the parser, and inserted sheets add at most one page each.
    LONG last = 0;
    // Starting from 0 keeps the size below from going negative when a list holds only negative
    // numbers.
    for (const PagePair& pair : pairs) last = std::max({last, pair.start, pair.end});
    std::vector<bool> marked(static_cast<size_t>(last) + 1, false);
    // Pages below 1 are passed over and a reversed pair such as 5-0 marks nothing. Marking also
    // merges overlapping pairs, so each page is listed once and in rising order.
    for (const PagePair& pair : pairs)
        for (LONG page = std::max<LONG>(pair.start, 1); page <= pair.end; ++page)
            marked[static_cast<size_t>(page)] = true;
    // The page number of an inserted sheet is taken out again, even where it falls inside a
    // chapter range.
    for (const PageRangeRecord* r : sorted)
        if (r->newStart >= 1 && r->newStart <= last) marked[static_cast<size_t>(r->newStart)] = false;
    std::string text;
    for (LONG page = 1; page <= last; ++page) {
        if (!marked[static_cast<size_t>(page)]) continue;
        const std::string number = (text.empty() ? "" : ",") + std::to_string(page);
        // The extra 1 reserves the terminator. With size 4, "1,2" just fits and the list stops
        // before ",3".
        if (text.size() + number.size() + 1 > size) break;
        text += number;
    }
    // Clearing the whole buffer first supplies the terminator for the copy below.
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), text.size());
}
