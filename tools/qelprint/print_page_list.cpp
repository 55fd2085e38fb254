// Per-page lists from a text file, and the rules of the Per Page Setting dialog they are held to.
#include "print_page_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <strings.h>

#include "auth/auth_settings.h"
#include "entry_paper_cache.h"
#include "model.h"
#include "model/page_ranges.h"
#include "print_settings.h"
#include "print_setup.h"
#include "win/advapi32.h"
#include "win/kernel32.h"
#include "win/winspool.h"
#include "win/wstr.h"
#include "xpd/xpd_file.h"

namespace qelprint {

// The result is one flat block, the header followed directly by the entries, so three entries take
// sizeof(InterSheetList) plus three times sizeof(ISPerPage). Whoever reads it finds the entries by
// position and by pageCount, not through a pointer.
std::vector<BYTE> PageSettingsList::EscapeBytes() const
{
    std::vector<BYTE> bytes(sizeof(InterSheetList) + entries.size() * sizeof(ISPerPage));
    // A copy is filled in, so the list's own header is left alone; the count comes from the
    // vector, whatever the stored header says.
    InterSheetList head = header;
    head.pageCount = static_cast<LONG>(entries.size());
    // An address of this process would mean nothing inside a flat block.
    head.pages = nullptr;
    std::memcpy(bytes.data(), &head, sizeof head);
    // An empty vector may give a null data(), which memcpy must not be handed even for zero bytes.
    if (!entries.empty()) std::memcpy(bytes.data() + sizeof head, entries.data(), entries.size() * sizeof(ISPerPage));
    return bytes;
}

namespace {

// The highest page a list names: pages are counted in signed 32 bits where the list is used.
constexpr unsigned long kLastPage = 0x7FFFFFFF;

// A page of a list: decimal digits naming a page from 1 to the last.
bool ReadPage(const std::string& text, unsigned long& page)
{
    // The digit test comes first because strtoul by itself accepts leading blanks and a sign. The
    // last page, 2147483647, has ten digits, so longer text is refused unread; ten-digit text
    // above it, such as 9999999999, falls to the range test below. Leading zeros pass here.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    page = std::strtoul(text.c_str(), nullptr, 10);
    return page >= 1 && page <= kLastPage;
}

// A page list as the per-page settings take it: items separated by single commas, each a page or
// a range FIRST-LAST whose first page is not above its last.
bool IsPageList(const std::string& list)
{
    // "2,4,6-10" gives the items "2", "4" and "6-10". A doubled, leading or trailing comma yields
    // an empty item, which ReadPage refuses; after a trailing comma start equals the length, which
    // substr still accepts.
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Only the first hyphen splits: "1-2-3" becomes "1" and "2-3", and the second part fails
        // as a page because of its own hyphen. "5-" and "-5" fail on their empty half.
        const size_t hyphen = item.find('-');
        unsigned long first = 0, last = 0;
        if (hyphen == std::string::npos) {
            if (!ReadPage(item, first)) return false;
        } else if (!ReadPage(item.substr(0, hyphen), first) || !ReadPage(item.substr(hyphen + 1), last) ||
                   first > last) {
            return false;
        }
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// Splits a settings line into words; a double-quoted value may hold blanks.
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    // Quotes may open and close anywhere in a word and are dropped, so media="Thick A4" becomes
    // the single word media=Thick A4. The flag `any` records that a word has begun even when it
    // has no characters, so a bare "" still counts as an empty word, while a run of blanks yields
    // none.
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    // Words are already in the output when a quote is left open, so the caller must look at the
    // result before using them.
    return !quoted;
}

// Copies at most capacity - 1 UTF-16 units and always terminates; longer text is cut without
// notice, so callers that must not lose text check its length first. The capacity must be at least
// 1, since 0 would wrap around. Units after the terminator keep their old content.
void CopyWide(WCHAR* out, size_t capacity, const std::u16string& text)
{
    const size_t n = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < n; ++i) out[i] = text[i];
    out[n] = 0;
}

// The whole text must be one decimal number within low to high. Empty text needs its own test,
// because strtol then leaves `end` on the terminator just as after a full read. `value` is written
// even when the result is false.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// The default geometry of the two tab papers: A4 and Letter tab stock with five tabs.
TabPaper DefaultTabPaper(const char* key)
{
    TabPaper tab{};
    // With no model loaded, no table, or no row of that key, the paper id, size and offset stay
    // zero, while the tab count, spaces, gap and text position below are set regardless. An empty
    // key ends the table.
    const TabPaperSizeItem* table = g_modelRecord != nullptr ? g_modelRecord->TabPaperPaperSizeTable : nullptr;
    for (int i = 0; table != nullptr && table[i].key[0] != '\0'; ++i) {
        if (std::strcmp(table[i].key, key) != 0) continue;
        tab.nPaperSize = table[i].id;
        tab.cx = table[i].layout[0];
        tab.cy = table[i].layout[1];
        tab.ofsHorzTab = table[i].layout[2];
    }
    tab.nNumberOfTab = 5;
    tab.nSpaceAbove = 10;
    tab.nSpaceBelow = 10;
    tab.nGap = 2;
    tab.nTextPosition = 2;
    return tab;
}

// The command's staple words and the per-page staple ids they stand for.
constexpr std::pair<const char*, SHORT> kStapleWords[] = {{"off", 0},     {"document", 255}, {"left", 261},
                                                          {"right", 262}, {"two", 263},      {"center", 266}};

// Sets one NAME=VALUE in the entry. On refusal the entry is unchanged and `why` holds the reason
// without file or line, which the caller puts in front. The form `return why = "...", false`
// stores the text and returns false through the comma operator.
bool ApplyEntrySetting(ISPerPage& entry, const std::string& name, const std::string& value, std::string& why)
{
    long number = 0;
    if (name == "tray") {
        for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row)
            if (strcasecmp(row->key, value.c_str()) == 0) {
                entry.nPaperSource = row->id;
                return true;
            }
        why = "no input tray '" + value + "'";
        return false;
    }
    // duplex and sheet both write nPrintType, as 2 or 1 here and 3, 4 or 0 below. When a line
    // gives both, the later one decides: "duplex=on sheet=after" ends as 0.
    if (name == "duplex") {
        if (value != "on" && value != "off") return why = "duplex takes on or off", false;
        entry.nPrintType = value == "on" ? 2 : 1;
        return true;
    }
    if (name == "sheet") {
        if (value == "page") entry.nPrintType = 3;
        else if (value == "before") entry.nPrintType = 4;
        else if (value == "after") entry.nPrintType = 0;
        else return why = "sheet takes page, before or after", false;
        return true;
    }
    if (name == "media") {
        if (value.empty()) return why = "media needs a name", false;
        // The paper's registered id is found with the printer's list (FindRegisteredPapers).
        CopyWide(entry.szUserMediaName, 64, wstr::FromUtf8(value));
        return true;
    }
    if (name == "staple") {
        for (const auto& [word, code] : kStapleWords)
            if (value == word) {
                entry.nStaple = code;
                return true;
            }
        return why = "staple takes off, document, left, right, two or center", false;
    }
    if (name == "punch") {
        if (value != "off" && value != "document") return why = "punch takes off or document", false;
        entry.nHolePunch = value == "off" ? 0 : 255;
        return true;
    }
    if (name == "end") {
        if (value != "yes" && value != "no") return why = "end takes yes or no", false;
        entry.fgStapleEnd = value == "yes" ? 1 : 0;
        return true;
    }
    if (name == "sheets") {
        if (!ParseNumber(value, 1, 20, number)) return why = "sheets takes 1 to 20", false;
        entry.nInsertSheets = static_cast<SHORT>(number);
        return true;
    }
    if (name == "tab") {
        if (!ParseNumber(value, 1, 2, number)) return why = "tab takes 1 (A4 tab paper) or 2 (Letter tab paper)", false;
        entry.fgUseTabPaper = number;
        return true;
    }
    if (name == "tabpos") {
        if (!ParseNumber(value, 0, 15, number)) return why = "tabpos takes 0 (the next tab) to 15", false;
        entry.nTabPos = number;
        return true;
    }
    if (name == "text") {
        std::string text;
        // A backslash followed by n in the file is a line break in the tab text and becomes CR LF;
        // a backslash before anything else stays as it is.
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                text += "\r\n";
                ++i;
            } else {
                text += value[i];
            }
        }
        const std::u16string wide = wstr::FromUtf8(text);
        // The length is measured after the conversion, in UTF-16 units, so each line break counts
        // as two. 300 units and the terminator exactly fill the 301 passed to CopyWide, so nothing
        // accepted here is cut.
        if (wide.size() > 300) return why = "text holds at most 300 characters", false;
        CopyWide(entry.szTabText, 301, wide);
        return true;
    }
    why = "unknown setting '" + name + "'";
    return false;
}

}  // namespace

bool ReadPageSettingsFile(const std::string& path, PageSettingsList& out, std::string& error)
{
    // The error_code form does not throw, and a path that does not exist goes on to the open
    // below, which reports it. A folder needs its own test because on POSIX systems opening one
    // for reading can succeed and only the reads fail.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + path + ": it is a folder, not a per-page list";
        return false;
    }
    // Cleared so that a failed open cannot be explained by an error left over from an earlier
    // call.
    errno = 0;
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path + ": " + (errno != 0 ? std::strerror(errno) : "it cannot be opened");
        return false;
    }
    // Starting afresh keeps an earlier read's entries out. After a failure `out` may hold the
    // entries read up to the bad line, so only a true result makes it usable.
    out = PageSettingsList{};
    CopyWide(out.header.name, 17, u"qelprint");
    out.header.tab1 = DefaultTabPaper("A4TAB");
    out.header.tab2 = DefaultTabPaper("8half11TAB");
    std::string line;
    // Every line counts, blank and comment lines too, so the number matches what an editor shows.
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // A list saved by an editor that ends its lines with CR LF or opens the file with a byte
        // order mark reads as the same list.
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A '#' starts a comment only when no double quote stands before it, so text="No # 5" is
        // kept. Without any quote find gives npos, which is greater than every position, and the
        // line is cut at the '#'.
        const size_t hash = line.find('#');
        if (hash != std::string::npos && line.find('"') > hash) line.erase(hash);
        std::vector<std::string> words;
        if (!SplitWords(line, words)) {
            error = where + "a quoted value is not closed";
            return false;
        }
        if (words.empty()) continue;
        // szPageNumber takes 32 characters and a terminator. Without the length test CopyWide
        // would cut a longer list, and a cut list can name other pages: an ending of "120" could
        // turn into "12".
        if (words[0].size() > 32 || !IsPageList(words[0])) {
            error = where +
                    "expected a page list such as 3 or 2,4,6-10 (pages from 1, a range's first page not above " +
                    "its last), not '" + words[0] + "'";
            return false;
        }
        // Everything not set below starts at zero, including the media name, whose empty first
        // character later means that no registered paper is wanted. The defaults equal sheet=page,
        // staple=document, punch=document and sheets=1, and the settings on the line then
        // overwrite them.
        ISPerPage entry{};
        CopyWide(entry.szPageNumber, 33, wstr::FromUtf8(words[0]));
        entry.nPrintType = 3;
        entry.nPaperSource = kDocumentsTray;
        entry.nStaple = 255;
        entry.nHolePunch = 255;
        entry.nOrient = 1;
        entry.nPositionV = 1;
        entry.nPositionH = 1;
        entry.dwSize = 12;
        entry.nInsertSheets = 1;
        CopyWide(entry.szFontName, 32, u"Arial");
        std::vector<std::string> named;  // the settings of the line so far, as "NAME=VALUE"
        for (size_t i = 1; i < words.size(); ++i) {
            const size_t equals = words[i].find('=');
            std::string why;
            if (equals == std::string::npos) {
                error = where + "expected SETTING=VALUE, not '" + words[i] + "'";
                return false;
            }
            // One entry has one value of each setting: a second would leave unsure which is meant.
            const std::string name = words[i].substr(0, equals);
            // The comparison runs through the '=' so that one name being the start of another does
            // not count as a repeat: for "tab=1" after "tabpos=3" it sets "tab=" against "tabp"
            // and finds no match.
            const auto earlier = std::find_if(named.begin(), named.end(), [&](const std::string& setting) {
                return setting.compare(0, equals + 1, words[i], 0, equals + 1) == 0;
            });
            if (earlier != named.end()) {
                error = where + name + " is given twice (" + *earlier + " and " + words[i] + "): give it once";
                return false;
            }
            named.push_back(words[i]);
            // The split is at the first '=', so a value may itself contain more of them.
            if (!ApplyEntrySetting(entry, words[i].substr(0, equals), words[i].substr(equals + 1), why)) {
                error = where + why;
                return false;
            }
        }
        if (out.entries.size() >= static_cast<size_t>(kMaxInterSheetPages)) {
            error = where + "more than " + std::to_string(kMaxInterSheetPages) + " entries";
            return false;
        }
        // entries and lines grow together, and index e means the same entry in both. EntryPlace
        // and LinesClaiming rely on this, so code that removes or reorders entries must do the
        // same to lines.
        out.entries.push_back(entry);
        out.lines.push_back(number);
    }
    // A file of blank and comment lines alone is refused rather than taken as a list that changes
    // nothing.
    if (out.entries.empty()) {
        error = path + ": no entries";
        return false;
    }
    return true;
}

namespace {

constexpr LONG kSheetBefore = 4;  // "Blank Front Sheet": a sheet in front of the document's first page
// Stricter than the reader: IsPageList lets page 12000 through, and these limits are what
// CheckRanges hands to the dialog's check.
constexpr unsigned kDialogLastPage = 9999, kDialogMostPages = 9999;

std::string PagesOf(const ISPerPage& entry) { return wstr::ToUtf8(std::u16string(entry.szPageNumber)); }

// The ranges of an entry's page list in the order given; none when the list does not parse.
std::vector<PageRange> RangesOf(const ISPerPage& entry)
{
    PageRange* ranges = nullptr;
    int count = 0;
    if (Dlg_ParsePageRanges(entry.szPageNumber, entry.nPrintType, entry.nPaperSource, entry.fgUseTabPaper, &ranges,
                            &count) != kPageRangeOk)
        return {};
    // The ranges are copied before their block is released, so callers never hold memory they
    // would have to free. A null pointer with a count of zero gives an empty vector.
    std::vector<PageRange> parsed(ranges, ranges + count);
    if (ranges) GlobalFree(ranges);
    return parsed;
}

// The Per Page Setting dialog's message `slot` from the description data, on one line, with
// `argument` in place of its "%s".
std::string DialogMessage(LONG slot, const std::string& argument = "")
{
    // The description data is opened anew for each message, which happens only when something is
    // refused. The text is copied into a string before the file is closed.
    XpdFile* file = Xpd_Open(DescriptionDataPath().c_str(), 0);
    std::string text = file ? MessageText(file, slot) : std::string();
    if (file) Xpd_Close(file);
    // The message data writes a line break as the two characters backslash and n; each becomes a
    // blank. The loop ends because the replacement never contains the pair again.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n")) text.replace(at, 2, " ");
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    // The result must never be empty, because callers of RangeMessage take "" as acceptance. With
    // unreadable description data a refused list would otherwise pass.
    return text.empty() ? "the Per Page Setting dialog refuses it (its message " + std::to_string(slot) + ")" : text;
}

// What the dialog says of a page-range check's result; "" for a result it lets pass.
std::string RangeMessage(int code, const std::string& overlap)
{
    // The five syntax results share one message. Any code not listed gives "", which the callers
    // treat as no objection.
    switch (code) {
    case kPageRangeOverlap: return DialogMessage(230, overlap);
    case kPageRangeAboveMaximum: return DialogMessage(231);
    case kPageRangeLeadingZero:
    case kPageRangeEmptyNumber:
    case kPageRangeBadCharacter:
    case kPageRangeBadComma:
    case kPageRangeTwoHyphens: return DialogMessage(232);
    case kPageRangeTooManyPages: return DialogMessage(233);
    case kPageRangeTabEntry: return DialogMessage(294);
    default: return "";
    }
}

// Checks `count` entries together as the dialog does; the pages two entries claim at once, when
// that is what it refuses, in `overlap`.
int CheckRanges(ISPerPage* entries, size_t count, std::string& overlap)
{
    // The limits are set ahead of each check, so the outcome does not depend on limits another
    // caller left behind.
    Dlg_SetPageRangeLimits(kDialogLastPage, kDialogMostPages);
    WCHAR* shared = nullptr;
    const int code = Dlg_CheckPerPageLists(entries, static_cast<int>(count), &shared);
    overlap = shared ? wstr::ToUtf8(std::u16string(shared)) : std::string();
    if (shared) GlobalFree(shared);
    return code;
}

// The lines of the entries that claim `page`.
std::string LinesClaiming(const PageSettingsList& list, unsigned long page)
{
    std::string lines;
    for (size_t e = 0; e < list.entries.size(); ++e) {
        const std::vector<PageRange> ranges = RangesOf(list.entries[e]);
        if (std::any_of(ranges.begin(), ranges.end(),
                        [&](const PageRange& range) { return range.first <= page && page <= range.last; }))
            lines += (lines.empty() ? "" : " and ") + std::to_string(list.lines[e]);
    }
    return lines;
}

// The per-page values of the command that the dialog's list `table` offers (by id), as
// "word (Name)", for the refusal of one it does not.
template <typename Item, typename Words>
std::string OfferedText(Item* table, const Words& words)
{
    // The walk goes over the command's words, not over the table, so a value the dialog offers but
    // the command has no word for is not suggested.
    std::string text;
    for (const auto& [word, id] : words)
        if (const Item* item = Mdl_FindItemById(table, id))
            text +=
                (text.empty() ? "" : ", ") + std::string(word) + " (" + wstr::ToUtf8(std::u16string(item->name)) + ")";
    return text;
}

// Whether the dialog's lists offer the entry's tray and staple; false with why not.
bool OffersValues(const ISPerPage& entry, std::string& why)
{
    // Used without a null test: CheckPageSettingsList refuses to run when no model is loaded, and
    // a new caller must make sure of the same.
    const ModelRecord* model = g_modelRecord;
    if (!Mdl_FindItemById(model->PerPageListPaperSrcTable, entry.nPaperSource)) {
        std::vector<std::pair<const char*, LONG>> trays;
        // One pass gathers every tray for the list of offers and finds the word for the entry's
        // own id; "?" remains when no row has that id.
        const char* given = "?";
        for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row) {
            trays.emplace_back(row->key, row->id);
            if (row->id == entry.nPaperSource) given = row->key;
        }
        why = std::string("tray=") + given + " is no paper source of the Per Page Setting dialog; it offers " +
              OfferedText(model->PerPageListPaperSrcTable, trays);
        return false;
    }
    if (!Mdl_FindItemById(model->PerPageListStapleTable, entry.nStaple)) {
        why = std::string("staple=") + PerPageStapleWord(entry.nStaple) +
              " is no per-page staple of the Per Page Setting dialog; it offers " +
              OfferedText(model->PerPageListStapleTable, kStapleWords);
        return false;
    }
    return true;
}

// The registered papers of the printer's user settings (records 1 to count); none when the cache
// cannot be read.
std::vector<EntryPaperRecord> RegisteredPapers(const std::u16string& printerName)
{
    // The vector has its full size before the read because the records are written straight into
    // its storage; it is trimmed afterwards.
    std::vector<EntryPaperRecord> records(kEntryPaperRecords);
    // OpenPrinterW takes a pointer to non-const characters, hence the copy of the name.
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
    WCHAR keyPath[260] = {};
    const bool named = Auth_FormatPrinterKeyPath(printer, keyPath);
    ClosePrinter(printer);
    HKEY key = nullptr;
    if (!named || Mdl_CreateUserRegKey(nullptr, 0, keyPath, &key) != ERROR_SUCCESS) return {};
    LONG count = 0;
    const EntryPaperCache read = Prn_ReadEntryPaperCache(key, reinterpret_cast<BYTE*>(records.data()), &count);
    RegCloseKey(key);
    if (read != EntryPaperCache::Read) return {};
    // Record 0 is not among the papers returned. With a count of 3, four records are kept and the
    // first is erased, leaving records 1 to 3.
    records.resize(static_cast<size_t>(count) + 1);
    records.erase(records.begin());
    return records;
}

std::u16string RecordName(const EntryPaperRecord& record)
{
    // Copying bytes from the member's offset works whatever its alignment. The last unit is
    // overwritten with a terminator, so the conversion to a string cannot run past the array.
    WCHAR name[128] = {};
    std::memcpy(name, reinterpret_cast<const BYTE*>(&record) + offsetof(EntryPaperRecord, name), sizeof name);
    name[127] = 0;
    return name;
}

// What the dialog refuses in one entry on its own, or "".
std::string EntryFault(ISPerPage& entry)
{
    // The dialog's page field holds 14 characters on models with tab paper, else 20; the job's
    // per-page command has room for no more.
    const size_t pageChars = g_modelRecord->PPS_TabPaper ? 14 : 20;
    const std::string pages = PagesOf(entry);
    if (pages.size() > pageChars)
        return "the Per Page Setting dialog takes a page list of at most " + std::to_string(pageChars) +
               " characters, not '" + pages + "': give the other pages on a line of their own";
    // The text itself is compared, so only a list written exactly as "1" passes; "1-1" is refused
    // although it names the same page.
    if (entry.nPrintType == kSheetBefore && pages != "1")
        return "sheet=before puts a sheet in front of the document's first page only, as the Per Page Setting "
               "dialog's \"Blank Front Sheet\" does, not before page " +
               pages + "; give sheet=after on the page before it";
    std::string why;
    if (!OffersValues(entry, why)) return why;
    std::string overlap;
    // `overlap` is passed by reference and CheckRanges runs before RangeMessage is entered, so the
    // message sees the pages just filled in.
    return RangeMessage(CheckRanges(&entry, 1, overlap), overlap);
}

}  // namespace

bool CheckPageSettingsList(PageSettingsList& list, const std::string& path, std::string& error)
{
    if (g_modelRecord == nullptr) {
        error = "the description data is not loaded";
        return false;
    }
    // Each entry is checked alone first, so that a fault can be told with its own line; only then
    // are all checked together, which finds pages claimed by two entries.
    for (size_t e = 0; e < list.entries.size(); ++e)
        if (const std::string why = EntryFault(list.entries[e]); !why.empty()) {
            error = EntryPlace(list, path, e) + why;
            return false;
        }
    std::string overlap;
    const int code = CheckRanges(list.entries.data(), list.entries.size(), overlap);
    const std::string why = RangeMessage(code, overlap);
    if (why.empty()) return true;
    error = path + ": " + why;
    // strtoul reads the number at the start of the overlap text and stops at the first other
    // character: "6-8" gives 6, and the lines claiming page 6 are named.
    if (code == kPageRangeOverlap)
        error += " (lines " + LinesClaiming(list, std::strtoul(overlap.c_str(), nullptr, 10)) + ")";
    return false;
}

bool FindRegisteredPapers(PageSettingsList& list, const std::u16string& printerName, const std::string& path,
                          std::string& error)
{
    std::vector<EntryPaperRecord> registered;
    // The registered papers are read at most once, and only if some entry names a medium, so a
    // list without media never opens the printer. The flag, not an empty vector, marks the read as
    // done, since no papers is also a possible result.
    bool read = false;
    for (size_t e = 0; e < list.entries.size(); ++e) {
        ISPerPage& entry = list.entries[e];
        if (entry.szUserMediaName[0] == 0) continue;
        if (!read) registered = RegisteredPapers(printerName), read = true;
        const std::u16string wanted(entry.szUserMediaName);
        const auto found = std::find_if(registered.begin(), registered.end(), [&](const EntryPaperRecord& record) {
            return wstr::EqualI(RecordName(record), wanted);
        });
        if (found == registered.end()) {
            std::string names;
            for (const EntryPaperRecord& record : registered)
                names += (names.empty() ? "\"" : ", \"") + wstr::ToUtf8(RecordName(record)) + "\"";
            error =
                EntryPlace(list, path, e) + "no paper named \"" + wstr::ToUtf8(wanted) +
                "\" is registered on the printer; " +
                (names.empty() ? std::string("none is known here (the printing preferences read the registered papers "
                                             "from the printer when it answers)")
                               : "the registered papers are " + names);
            return false;
        }
        SHORT id = 0;
        std::memcpy(&id, reinterpret_cast<const BYTE*>(&*found) + offsetof(EntryPaperRecord, id), sizeof id);
        entry.nEntryPaperNameIndex = id;
        // The entry takes the name as the printer's record has it, in place of what was typed, so
        // that name and id come from the same record.
        CopyWide(entry.szUserMediaName, std::size(entry.szUserMediaName), RecordName(*found));
    }
    return true;
}

std::string EntryPlace(const PageSettingsList& list, const std::string& path, size_t entry)
{
    return path + ":" + std::to_string(entry < list.lines.size() ? list.lines[entry] : 0) + ": ";
}

const char* PerPageStapleWord(SHORT staple)
{
    for (const auto& [word, code] : kStapleWords)
        if (code == staple) return word;
    return "?";
}

unsigned long FirstPageOf(const ISPerPage& entry)
{
    // Ranges come in the order written, so the lowest start is searched for: "8,2-4" gives 2.
    // Pages count from 1, which leaves 0 free to mean that the list does not parse.
    unsigned long first = 0;
    for (const PageRange& range : RangesOf(entry))
        if (first == 0 || range.first < first) first = range.first;
    return first;
}

}  // namespace qelprint
