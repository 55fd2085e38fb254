// The sections of settings files and Easy Set bodies besides "OEMDEV": each walks its keys in a
// fixed order, writing the image's fields or reading them back, and goes on after a failing key.
#include "settings_file/settings_image.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/model_record.h"
#include "model/setting_domains.h"
#include "settings_file/oemdev_section.h"
#include "win/errors.h"
#include "win/kernel32.h"

namespace {

// Chooses the branch Field takes for a value. Signed and Unsigned part ways at the sign extension
// of 1- and 2-byte fields and in the parsing of a read; a 4-byte field is written from the same
// bits under either.
enum class Kind { Unsigned, Signed, Ansi, Wide };

// Collects the outcome of the keys of one walk: the result is FALSE with the last failure's
// error when any failed.
struct Walk {
    BOOL ok = TRUE;
    DWORD error = ERROR_SUCCESS;
    void Step(BOOL result)
    {
        // The error is picked up directly after the failing call, before another key's call can
        // replace it. A later failure overwrites an earlier one, while a later success leaves both
        // fields alone.
        if (!result) {
            ok = FALSE;
            error = GetLastError();
        }
    }
    void Fail(DWORD code)
    {
        ok = FALSE;
        error = code;
    }
    BOOL Done() const
    {
        // Calls made after the failure may have changed the thread's last error, so the stored
        // code is put back just before returning. On success the last error is left as it is.
        if (!ok) SetLastError(error);
        return ok;
    }
};

// Widens char by char without a code page, which is right for ASCII text such as the key names
// passed here, not for ANSI text in general.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }
std::u16string Number(long long n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}
// "prefix<n>suffix"
std::u16string Indexed(const char* prefix, long long n, const char* suffix)
{
    return Wide(prefix) + Number(n) + Wide(suffix);
}

// Widens a field to 32 bits. The bytes FF FF with size 2 give -1 as Signed and 65535 as Unsigned.
// A size other than 1 or 2 is read as 4 bytes, and memcpy is used because fields may lie at odd
// addresses.
LONG ReadNumber(const BYTE* at, size_t size, Kind kind)
{
    if (size == 1) return kind == Kind::Signed ? static_cast<signed char>(at[0]) : at[0];
    if (size == 2) {
        WORD v;
        std::memcpy(&v, at, 2);
        return kind == Kind::Signed ? static_cast<SHORT>(v) : v;
    }
    LONG v;
    std::memcpy(&v, at, 4);
    return v;
}

// A range a number of a section takes beyond its field's width.
struct Range {
    // Both ends are inclusive. They are wider than a LONG so that a parsed number can be compared
    // before it is narrowed to its field.
    long long low, high;
};
constexpr Range kSwitch{0, 1};

// Where a read tells the first value it did not take: the image's refusal, for the walks of one
// image (RefusalScope), on the thread that reads it.
thread_local OemSectionRefusal* t_refused = nullptr;

// Installs the image's refusal record as the thread's target for the length of a walk. Scopes
// nest: when the walk of a whole file calls the section walks, theirs find a target already set
// and leave it alone, so one record serves the whole read.
class RefusalScope {
public:
    explicit RefusalScope(const SettingsImage* image) : saved_(t_refused)
    {
        // A null image is accepted because the whole-file walks open their scope before they check
        // their arguments.
        if (!saved_ && image) t_refused = image->refused;
    }
    // Leaving the outermost scope brings back null, so no pointer into the image's record stays
    // behind on the thread after the walk.
    ~RefusalScope() { t_refused = saved_; }
    // A copy would restore the saved pointer a second time, at a moment unrelated to the walk.
    RefusalScope(const RefusalScope&) = delete;
    RefusalScope& operator=(const RefusalScope&) = delete;

private:
    OemSectionRefusal* saved_;
};

// Tells the key's line as refused (when nothing was refused before it) and fails with
// ERROR_INVALID_DATA; the field keeps its value.
BOOL Refuse(const SettingsText* document, LPCWSTR section, const std::u16string& key)
{
    // An empty key marks a record that is still unused, so the first refusal of a read stays and
    // later ones change nothing. The record must therefore come in with an empty key for a refusal
    // to be noted.
    if (t_refused && t_refused->key.empty()) {
        int line = 0;
        const SettingsLine* found = Es_FindKeyLine(document, section, key.c_str(), &line);
        *t_refused = {};
        t_refused->key = key;
        t_refused->line = line;
        if (found) t_refused->value = found->value;
    }
    // Set after the lookup and the string copies, since those may change the last error that
    // Walk::Step reads next.
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
}

// Whether the document holds a non-empty value for the key.
bool HasValue(const SettingsText* document, LPCWSTR section, const std::u16string& key)
{
    // The default text \x01 acts as a marker: finding it in the probe means the lookup had nothing
    // to give. The first unit decides, so two units are enough however long the value is.
    WCHAR probe[2] = {};
    Es_GetRawValue(document, section, key.c_str(), u"\x01", probe, 2);
    return probe[0] != u'\x01';
}

// One field: a number of 1, 2 or 4 bytes, an ANSI text of `size` bytes or a UTF-16 text of
// size / 2 characters, at a possibly unaligned place.
BOOL Field(int write, SettingsText* document, LPCWSTR section, const std::u16string& key, void* place, size_t size,
           Kind kind, std::optional<Range> range = std::nullopt)
{
    // Place is handled as bytes throughout, because the record tables point into packed layouts
    // where a 4-byte number may start at an offset such as 78 or 422.
    auto* at = static_cast<BYTE*>(place);
    // Writing takes the field as it stands: the range is applied to reads alone.
    if (write) {
        switch (kind) {
        case Kind::Unsigned:
        case Kind::Signed:
            // The sign extension survives the cast: the 2-byte value FFFE is passed on as FFFFFFFE
            // when Signed and as 0000FFFE when Unsigned.
            return Es_SetIntValue(document, section, key.c_str(), static_cast<DWORD>(ReadNumber(at, size, kind)));
        case Kind::Ansi: {
            // The copy gives the text a terminator even when the field is filled to its last byte,
            // so strlen cannot run past it. The text is then cut at its first zero byte.
            std::string text(reinterpret_cast<const char*>(at), size);
            text.resize(std::strlen(text.c_str()));
            return Es_SetAnsiTextValue(document, section, key.c_str(), text.c_str());
        }
        case Kind::Wide: {
            // Same approach for UTF-16: copied out by memcpy because of alignment, then cut at the
            // first zero unit. The size must be even, as a byte count of whole units.
            std::u16string text(size / 2, u'\0');
            std::memcpy(text.data(), at, size);
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            return Es_SetTextValue(document, section, key.c_str(), text.c_str());
        }
        }
        return FALSE;
    }
    // A text the document does not hold leaves a UTF-16 field as it was and empties an ANSI one,
    // as the value reads do, without decoding a value that is not there.
    if ((kind == Kind::Wide || kind == Kind::Ansi) && !HasValue(document, section, key)) {
        // A missing text counts as success. Callers that need an empty UTF-16 field in that case
        // must clear it beforehand, while an ANSI field is cleared here.
        if (kind == Kind::Ansi) std::memset(at, 0, size);
        return TRUE;
    }
    switch (kind) {
    case Kind::Unsigned:
    case Kind::Signed: {
        // A number the section lacks reads as 0; one it holds is a decimal number of the field's
        // width within the field's range, or is refused.
        long long value = 0;
        // The checks apply to a key that is present. Without a line, value stays 0 and is stored
        // even if the range would exclude 0. A refused number returns before the field is touched.
        if (const SettingsLine* line = Es_FindKeyLine(document, section, key.c_str(), nullptr);
            line && (!Es_ParseNumber(line->value, size, kind == Kind::Signed, &value) ||
                     (range && (value < range->low || value > range->high))))
            return Refuse(document, section, key);
        // The number is stored low byte first, one byte at a time, so alignment does not matter:
        // -2 in a 2-byte field becomes FE FF. Sizes up to 4 keep the shift within the 32 bits.
        const auto bits = static_cast<DWORD>(value);
        for (size_t i = 0; i < size; ++i) at[i] = static_cast<BYTE>(bits >> (8 * i));
        return TRUE;
    }
    case Kind::Ansi: {
        // Read into a copy: a refused text leaves the field as it was.
        std::string field(size, '\0');
        if (!Es_GetAnsiTextValue(document, section, key.c_str(), field.data(), static_cast<DWORD>(size))) {
            // Saved first, as Refuse makes further calls. A text that is too long or cannot be
            // converted is a refused value, noted with its line; another error is a plain failure
            // whose code stays in place for the caller.
            const DWORD error = GetLastError();
            return error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_INVALID_DATA ? Refuse(document, section, key)
                                                                                     : FALSE;
        }
        std::memcpy(at, field.data(), size);
        return TRUE;
    }
    case Kind::Wide: {
        // Decoded into a copy one unit longer than the field: a text that fills it is too long.
        const size_t units = size / 2;
        // For a 64-byte field, units is 32 and the copy has 33. A text of 31 characters leaves
        // unit 31 as its terminator and is taken; one of 32 characters puts a character there and
        // is refused below.
        std::u16string field(units + 1, u'\0');
        // The copy starts from the field's present contents, so units the read does not write go
        // back unchanged.
        std::memcpy(field.data(), at, size);
        if (!Es_GetTextValue(document, section, key.c_str(), field.data(), static_cast<DWORD>(units + 1)))
            return GetLastError() == ERROR_INVALID_DATA ? Refuse(document, section, key) : FALSE;
        if (field[units - 1] != u'\0') return Refuse(document, section, key);
        std::memcpy(at, field.data(), size);
        return TRUE;
    }
    }
    return FALSE;
}

// The width follows from T, which must be a type of 1, 2 or 4 bytes. The count keys use it with a
// LONG.
template <typename T>
BOOL Number32(int write, SettingsText* document, LPCWSTR section, const std::u16string& key, T* value,
              Kind kind = Kind::Signed)
{
    return Field(write, document, section, key, value, sizeof(T), kind);
}

// A count read from the document: negative reads as 0, a value that is no 32-bit number is
// refused and reads as 0.
LONG ReadCount(Walk& walk, SettingsText* document, LPCWSTR section, const char* key)
{
    // Starting from 0 is what makes a refused count read as 0, since Field leaves its target
    // untouched on refusal. The failure is still recorded in the walk, and the caller goes on with
    // an empty list.
    LONG value = 0;
    walk.Step(Field(0, document, section, Wide(key), &value, sizeof value, Kind::Signed));
    return std::max<LONG>(value, 0);
}

// Key lines of a section (the first of its name): entries beyond them cannot be present.
LONG KeyLines(const SettingsText* document, LPCWSTR section)
{
    // Gives an upper limit for a count taken from the document: an entry needs at least one key
    // line. If a section has 7 key lines and claims 1000 entries, 7 is the most worth allocating.
    for (const SettingsSection* s = document->first; s; s = s->next) {
        if (s->name != section) continue;
        LONG lines = 0;
        for (const SettingsLine* line = s->first; line; line = line->next) lines += line->kind == SettingsLine::Key;
        return lines;
    }
    return 0;
}

// The block is fixed memory filled with zeros, to be released with GlobalFree. A count of 0 still
// allocates one element, so null means that memory ran out and callers must test for it.
template <typename T>
T* AllocZeroed(size_t count)
{
    return static_cast<T*>(GlobalAlloc(GPTR, std::max<size_t>(count, 1) * sizeof(T)));
}

// Describes one value of a record by its byte offset and size instead of a member name, so one
// loop in the walk can serve all the keys of a page.
struct PageKey {
    const char* suffix;
    size_t offset;
    size_t size;
    Kind kind;
};
// The entries cover an ISPerPage without gaps: each offset is the previous offset plus its size,
// as in 86 + 602 = 688, and the last ends at byte 784. A change to the structure's layout must be
// matched here, or values land in neighbouring fields.
constexpr PageKey kPageKeys[] = {
    {".szPageNumber", 0, 66, Kind::Wide},
    {".nPrintType", 66, 4, Kind::Signed},
    {".nPaperSource", 70, 4, Kind::Signed},
    {".nStaple", 74, 2, Kind::Signed},
    {".nHolePunch", 76, 2, Kind::Signed},
    {".fgStapleEnd", 78, 4, Kind::Signed},
    {".fgUseTabPaper", 82, 4, Kind::Signed},
    {".TabText.szText", 86, 602, Kind::Wide},
    {".TabText.nTabPos", 688, 4, Kind::Signed},
    {".TabText.nOrient", 692, 4, Kind::Signed},
    {".TabText.nPositionV", 696, 4, Kind::Signed},
    {".TabText.nPositionH", 700, 4, Kind::Signed},
    {".TabText.szFontName", 704, 64, Kind::Wide},
    {".TabText.nStyle", 768, 4, Kind::Signed},
    {".TabText.dwSize", 772, 4, Kind::Signed},
    {".TabText.nRealTabPos", 776, 4, Kind::Signed},
    {".nIndex", 780, 4, Kind::Signed},
};
// The order is the layout: key k belongs to the 4-byte number at byte 4 * k of a TabPaper, so
// nGap, with index 7, is at byte 28. Reordering the names would swap values between fields.
constexpr const char* kTabPaperKeys[] = {"nPaperSize",  "sizPaper.cx", "sizPaper.cy", "ofsHorzTab",   "nNumberOfTab",
                                         "nSpaceAbove", "nSpaceBelow", "nGap",        "nTextPosition"};

// The key names of the inter-sheet lists, each built once: every list's section and the tab
// paper keys at the first walk, a page's keys when a list first reaches that page (most lists are
// short or empty, and all pages' keys together are thousands of names), so that a walk over the
// lists builds no name twice.
struct InterSheetNames {
    using PageKeys = std::array<std::u16string, std::size(kPageKeys)>;
    // List d is at d - 1, as in "InterSheet1" at index 0.
    std::u16string sections[kInterSheetLists];
    std::u16string tabKeys[2][std::size(kTabPaperKeys)];
    // The letter j is literally part of these names and is not replaced by a number, so one set
    // serves both geometries.
    std::u16string legacyTabKeys[std::size(kTabPaperKeys)];

    InterSheetNames()
    {
        for (int d = 1; d <= kInterSheetLists; ++d) sections[d - 1] = Indexed("InterSheet", d, "");
        for (size_t k = 0; k < std::size(kTabPaperKeys); ++k) {
            for (int g = 1; g <= 2; ++g) tabKeys[g - 1][k] = Indexed("TabPaper[", g, "].") + Wide(kTabPaperKeys[k]);
            legacyTabKeys[k] = u"TabPaper[j]." + Wide(kTabPaperKeys[k]);
        }
    }
    // Page `page`'s key k (1 <= page <= kImageMaxPages); the names stay where they are as pages are added.
    const std::u16string& PageKeyName(LONG page, size_t k) const
    {
        // The object is shared by all threads that walk lists, and this const method may add to
        // it. The reference handed out is used after the lock is gone, which works because a
        // page's names do not change once they are built.
        std::lock_guard lock(pagesLock_);
        // Pages are built in order up to the one asked for: a first request for page 5 builds 1 to
        // 5, and later requests up to 5 just look up.
        while (pages_.size() < static_cast<size_t>(page)) {
            const LONG j = static_cast<LONG>(pages_.size()) + 1;
            PageKeys& keys = pages_.emplace_back();
            for (size_t n = 0; n < std::size(kPageKeys); ++n) keys[n] = Indexed("ISPerPage", j, kPageKeys[n].suffix);
        }
        return pages_[static_cast<size_t>(page - 1)][k];
    }

private:
    mutable std::mutex pagesLock_;
    // A deque leaves references to its elements valid when it grows at the end. A vector would
    // move the pages and break references another thread is still using.
    mutable std::deque<PageKeys> pages_;  // page j's keys at j - 1
};

const InterSheetNames& InterSheetKeyNames()
{
    // Built at the first call, and once even if several threads arrive together, as the language
    // guarantees for local statics.
    static const InterSheetNames names;
    return names;
}

// The pages 1 .. count that have at least one "ISPerPage<j>." key in the section (the first of
// its name, the one values are read from), found in one walk over its lines; index 0 is unused.
std::vector<bool> KeyedPages(const SettingsText* document, LPCWSTR section, LONG count)
{
    // The extra element lets a page number serve directly as index. A negative count is treated as
    // 0.
    std::vector<bool> keyed(static_cast<size_t>(std::max<LONG>(count, 0)) + 1, false);
    const std::u16string_view prefix = u"ISPerPage";
    for (const SettingsSection* s = document->first; s; s = s->next) {
        if (s->name != section) continue;
        for (const SettingsLine* line = s->first; line; line = line->next) {
            if (line->kind != SettingsLine::Key) continue;
            const std::u16string_view key = line->key;
            if (key.substr(0, prefix.size()) != prefix) continue;
            // The page number as the key names write it: decimal digits without a leading zero.
            size_t at = prefix.size();
            LONG page = 0;
            // Stopping once the number exceeds count keeps it from overflowing on long digit runs.
            // With count 20, "ISPerPage12." gives 1, then 12, and marks page 12; "ISPerPage1234."
            // stops at 123 with a digit still ahead and is dropped below.
            while (at < key.size() && key[at] >= u'0' && key[at] <= u'9' && page <= count) {
                page = page * 10 + (key[at] - u'0');
                ++at;
            }
            // Drops keys without a number, among them "ISPerPageNum" itself, and those with no dot
            // after the digits. A number such as 07 is dropped too, because the names looked up
            // later are built without leading zeros and would not match it.
            if (at == prefix.size() || at >= key.size() || key[at] != u'.' || key[prefix.size()] == u'0') continue;
            if (page >= 1 && page <= count) keyed[static_cast<size_t>(page)] = true;
        }
        // A second section of the same name is not looked at, so the marks agree with the section
        // the values come from.
        break;
    }
    return keyed;
}

// The geometry g (1 or 2) under "TabPaper[g]."; a section with the older shared "TabPaper[j]."
// keys gives both geometries those values.
void SerializeTabPaper(Walk& walk, int write, SettingsText* document, LPCWSTR section, TabPaper* tab, int g)
{
    const InterSheetNames& names = InterSheetKeyNames();
    // The geometry is treated as a row of nine 4-byte numbers, which must match the order of
    // kTabPaperKeys.
    auto* fields = reinterpret_cast<BYTE*>(tab);
    for (size_t k = 0; k < std::size(kTabPaperKeys); ++k) {
        const std::u16string& own = names.tabKeys[g - 1][k];
        const std::u16string& legacy = names.legacyTabKeys[k];
        // Decided key by key: the numbered name wins when it has a value, the shared one is used
        // when only that has a value, and with neither the numbered name is read and gives 0.
        // Writing uses the numbered names.
        const std::u16string& key =
            !write && !HasValue(document, section, own) && HasValue(document, section, legacy) ? legacy : own;
        walk.Step(Field(write, document, section, key, fields + 4 * k, 4, Kind::Signed));
    }
}

struct WatermarkKey {
    const char* suffix;
    size_t offset;
    size_t size;
    Kind kind;
    // An empty range leaves the field's width as the only limit on a read.
    std::optional<Range> range = std::nullopt;  // the watermark editor's, where it has one
};
constexpr Range Of(SettingRange range) { return {range.low, range.high}; }
// Offsets again follow on from each other, from 0 to the end of bMultiStamp at byte 449, so
// crColor at 422 is not aligned. The texts include their terminator: the 258 bytes of szWmkStr are
// 129 units, which leaves room for 128 characters.
constexpr WatermarkKey kWatermarkKeys[] = {
    {".szKey", 0, 32, Kind::Ansi},
    {".szWmkTitle", 32, 64, Kind::Wide},
    {".szWmkStr", 96, 258, Kind::Wide},
    {".szFontName", 354, 64, Kind::Wide},
    {".nStyle", 418, 2, Kind::Signed},
    {".wSize", 420, 2, Kind::Unsigned},
    {".crColor", 422, 4, Kind::Signed},
    {".nAngle", 426, 2, Kind::Signed, Of(kWatermarkAngleRange)},
    {".ptWmkPos.x", 428, 4, Kind::Signed, Of(kWatermarkPositionRange)},
    {".ptWmkPos.y", 432, 4, Kind::Signed, Of(kWatermarkPositionRange)},
    {".ptStrPOS.x", 436, 4, Kind::Signed},
    {".ptStrPOS.y", 440, 4, Kind::Signed},
    {".wFrame", 444, 2, Kind::Unsigned},
    {".bBkGrnd", 446, 1, Kind::Unsigned, kSwitch},
    {".bFstPg", 447, 1, Kind::Unsigned, kSwitch},
    {".bMultiStamp", 448, 1, Kind::Unsigned, kSwitch},
};

// Lets the section walks be shared: a settings file has no choice of parts to restore, so passing
// these flags makes their reads skip nothing.
constexpr BYTE kAllFlags[8] = {1, 1, 1, 1, 1, 1, 1, 1};

// The watermark keys "WMInfo<u><suffix>" of every entry an image holds, built once.
const std::u16string& WatermarkKeyName(LONG entry, size_t k)
{
    // The larger of the two limits, so one table of names serves both the shared and the private
    // list.
    constexpr LONG kEntries = static_cast<LONG>(std::max(kImageMaxSharedWatermarks, kImageMaxPrivateWatermarks));
    // A flat table with 16 names per entry: entry 2 with k = 4 is at 1 * 16 + 4 = 20, which is
    // "WMInfo2.nStyle". It does not change after it is built, so lookups need no lock. The entry
    // must lie between 1 and kEntries.
    static const std::vector<std::u16string> names = [] {
        std::vector<std::u16string> out;
        out.reserve(static_cast<size_t>(kEntries) * std::size(kWatermarkKeys));
        for (LONG u = 1; u <= kEntries; ++u)
            for (const WatermarkKey& key : kWatermarkKeys) out.push_back(Indexed("WMInfo", u, key.suffix));
        return out;
    }();
    return names[static_cast<size_t>(entry - 1) * std::size(kWatermarkKeys) + k];
}

}  // namespace

BOOL Es_SerializeDriverInfo(int write, SettingsText* document, const EasySetPresetName* preset, EasySetHeader* header,
                            int* defaultTaken)
{
    // Cleared before the argument check, so the caller finds a defined value even when the call
    // fails.
    if (defaultTaken) *defaultTaken = 0;
    if (!document || !header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Walk walk;
    walk.Step(Field(write, document, u"DriverInfo", u"model", header->model, sizeof header->model, Kind::Wide));
    walk.Step(Field(write, document, u"DriverInfo", u"version", header->version, sizeof header->version, Kind::Wide));
    walk.Step(Field(write, document, u"DriverInfo", u"versionnum", &header->versionnum, 4, Kind::Unsigned));
    walk.Step(Field(write, document, u"DriverInfo", u"system", header->system, sizeof header->system, Kind::Wide));
    walk.Step(
        Field(write, document, u"DriverInfo", u"language", header->language, sizeof header->language, Kind::Wide));
    walk.Step(Field(write, document, u"EasySetName", u"name", header->name, sizeof header->name, Kind::Wide));
    walk.Step(Field(write, document, u"EasySetName", u"comment", header->comment, sizeof header->comment, Kind::Wide));
    // The preset's name and comment stand in for empty ones after a read. A key the document lacks
    // leaves the header's text as the caller had it, so the preset applies only if that text was
    // empty as well.
    if (!write && preset) {
        bool taken = false;
        if (!header->name[0]) {
            // Copies the header field's full size, so the preset's name must be at least that
            // large. The last unit is then set to zero in case the preset's text has no
            // terminator.
            std::memcpy(header->name, preset->name, sizeof header->name);
            header->name[31] = 0;
            taken = true;
        }
        if (!header->comment[0]) {
            std::memcpy(header->comment, preset->comment, sizeof header->comment);
            header->comment[255] = 0;
            taken = true;
        }
        if (defaultTaken) *defaultTaken = taken ? 1 : 0;
    }
    return walk.Done();
}

BOOL Es_SerializeExcelJobCtrl(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    // An on/off switch of the printer's properties.
    return Field(write, document, u"ExcelJobCtrl", u"ExcelJobCtrl", &image->excelJobCtrl, sizeof image->excelJobCtrl,
                 Kind::Signed, kSwitch);
}

// Reads or writes the inter-sheet lists, one section per list. A read replaces each list in the
// image with a newly allocated one, even when its section is missing, so after a full read no slot
// is null.
BOOL Es_SerializeInterSheetLists(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8])
{
    const RefusalScope scope(image);
    // The flag governs reads alone. A part that is not to be restored leaves the image's lists as
    // they are and counts as success.
    if (!write && !restoreFlags[4]) return TRUE;
    Walk walk;
    for (int d = 1; d <= kInterSheetLists; ++d) {
        // A reference to the image's slot, so freeing and allocating below update the image
        // itself.
        InterSheetList*& list = image->interSheet[d - 1];
        // A list the image does not have writes no section at all, not even a zero page count.
        if (write && !list) continue;
        if (!write) {
            // The old list goes first and the slot takes the new pointer at once, null included,
            // so it never keeps a freed address. Running out of memory ends the walk here, with
            // the later lists still in their old state.
            Mdl_FreeInterSheetList(list);
            list = AllocZeroed<InterSheetList>(1);
            if (!list) {
                walk.Fail(ERROR_NOT_ENOUGH_MEMORY);
                return walk.Done();
            }
        }
        const InterSheetNames& names = InterSheetKeyNames();
        LPCWSTR section = names.sections[d - 1].c_str();
        walk.Step(Field(write, document, section, u"InterSheetListName", list->name, sizeof list->name, Kind::Wide));
        // A list without a page array counts as having 0 pages whatever its pageCount says, so the
        // loop below never follows a null pointer.
        LONG count = write ? (list->pages ? std::max<LONG>(LONG{list->pageCount}, 0) : 0) : 0;
        if (write) {
            walk.Step(Number32(write, document, section, u"ISPerPageNum", &count, Kind::Unsigned));
        } else {
            // A larger count is cut to the limit without a failure, which also keeps reads within
            // the pages PageKeyName may build.
            count = std::min(ReadCount(walk, document, section, "ISPerPageNum"), kImageMaxPages);
            list->pageCount = count;
            if (count > 0) {
                list->pages = AllocZeroed<ISPerPage>(static_cast<size_t>(count));
                if (!list->pages) {
                    // The count is taken back so that the list never claims pages it has no memory
                    // for. The list stays in the image and is released with it.
                    list->pageCount = 0;
                    walk.Fail(ERROR_NOT_ENOUGH_MEMORY);
                    return walk.Done();
                }
            }
        }
        // A read takes only the pages the section has keys of: a page without any reads as the
        // zeroed page it already is, so a large count costs no reads of keys that are not there.
        const std::vector<bool> keyed = write ? std::vector<bool>() : KeyedPages(document, section, count);
        for (LONG j = 1; j <= count; ++j) {
            if (!write && !keyed[static_cast<size_t>(j)]) continue;
            auto* page = reinterpret_cast<BYTE*>(&list->pages[j - 1]);
            for (size_t k = 0; k < std::size(kPageKeys); ++k) {
                const PageKey& key = kPageKeys[k];
                // A list longer than an image holds (one from elsewhere) names its later pages here.
                std::u16string later;
                // PageKeyName keeps what it builds for the life of the process, so names beyond
                // its limit are made here for a single use. The string is declared outside the
                // choice because name may refer to it.
                if (j > kImageMaxPages) later = Indexed("ISPerPage", j, key.suffix);
                const std::u16string& name = j > kImageMaxPages ? later : names.PageKeyName(j, k);
                walk.Step(Field(write, document, section, name, page + key.offset, key.size, key.kind));
            }
        }
        SerializeTabPaper(walk, write, document, section, &list->tab1, 1);
        SerializeTabPaper(walk, write, document, section, &list->tab2, 2);
    }
    return walk.Done();
}

BOOL Es_SerializeOverlayForms(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8])
{
    const RefusalScope scope(image);
    // As with the lists, a read without its flag leaves the forms in place and reports success.
    if (!write && !restoreFlags[3]) return TRUE;
    Walk walk;
    LONG count = 0;
    if (write) {
        count = image->forms ? static_cast<LONG>(image->formCount) : 0;
        walk.Step(Number32(write, document, u"Overlay", u"FormListNum", &count, Kind::Unsigned));
    } else {
        // Entries past the key lines of the section could hold nothing; a count beyond them is
        // never allocated.
        count = std::min(ReadCount(walk, document, u"Overlay", "FormListNum"), KeyLines(document, u"Overlay"));
        // The old entries are dropped and the count zeroed before allocating, so a failed
        // allocation leaves a consistent empty list, not a count without entries.
        GlobalFree(image->forms);
        image->forms = nullptr;
        image->formCount = 0;
        if (count > 0) {
            image->forms = AllocZeroed<SettingsFormEntry>(static_cast<size_t>(count));
            if (!image->forms) {
                walk.Fail(ERROR_NOT_ENOUGH_MEMORY);
                return walk.Done();
            }
            image->formCount = static_cast<DWORD>(count);
        }
    }
    // The model decides which keys an entry has: a path for types 1 and 2, otherwise device names
    // and a source type. Without a model record the device keys are used. Keys of the other kind
    // are not looked at, and on a read their fields stay zero.
    const bool hostForms =
        g_modelRecord && (g_modelRecord->Overlay_DlgType == 1 || g_modelRecord->Overlay_DlgType == 2);
    for (LONG u = 1; u <= count; ++u) {
        SettingsFormEntry& entry = image->forms[u - 1];
        if (hostForms) {
            walk.Step(Field(write, document, u"Overlay", Indexed("Form", u, ".szPath"), entry.path, sizeof entry.path,
                            Kind::Wide));
        } else {
            walk.Step(Field(write, document, u"Overlay", Indexed("Form", u, ".szFname"), entry.device.fileName, 41,
                            Kind::Ansi));
            walk.Step(Field(write, document, u"Overlay", Indexed("Form", u, ".szFormName"), entry.device.formName, 64,
                            Kind::Ansi));
            walk.Step(Field(write, document, u"Overlay", Indexed("Form", u, ".dwSrcType"), &entry.device.srcType, 4,
                            Kind::Signed));
        }
    }
    return walk.Done();
}

BOOL Es_SerializeWatermarks(int shared, int write, SettingsText* document, SettingsImage* image,
                            const BYTE restoreFlags[8])
{
    const RefusalScope scope(image);
    // Shared watermarks need flags 5 and 6, private ones flag 5 alone. With 5 set and 6 clear, a
    // read replaces the private list and keeps the shared one.
    if (!write && (!restoreFlags[5] || (shared && !restoreFlags[6]))) return TRUE;
    LPCWSTR section = shared ? u"Watermark_Public" : u"Watermark_Private";
    // References to the chosen list and its count let the rest of the walk ignore which of the two
    // it handles.
    WatermarkInfo*& list = shared ? image->sharedWatermarks : image->privateWatermarks;
    DWORD& listCount = shared ? image->sharedWatermarkCount : image->privateWatermarkCount;
    Walk walk;
    LONG count = 0;
    // When writing, entries is the image's own list. When reading, it becomes a separate block
    // that replaces the list at the end, so running out of memory leaves the old watermarks in
    // place.
    WatermarkInfo* entries = list;
    if (write) {
        count = list ? static_cast<LONG>(listCount) : 0;
        walk.Step(Number32(write, document, section, u"WMInfoCnt", &count, Kind::Unsigned));
    } else {
        const LONG bound = static_cast<LONG>(shared ? kImageMaxSharedWatermarks : kImageMaxPrivateWatermarks);
        count = std::min(ReadCount(walk, document, section, "WMInfoCnt"), bound);
        entries = nullptr;
        if (count > 0) {
            entries = AllocZeroed<WatermarkInfo>(static_cast<size_t>(count));
            if (!entries) {
                walk.Fail(ERROR_NOT_ENOUGH_MEMORY);
                return walk.Done();
            }
        }
    }
    // Entries up to this number have prepared names; the index into that table would run past its
    // end for later ones, so these get a name built on the spot.
    constexpr LONG kNamed = static_cast<LONG>(std::max(kImageMaxSharedWatermarks, kImageMaxPrivateWatermarks));
    for (LONG u = 1; u <= count; ++u) {
        auto* record = reinterpret_cast<BYTE*>(&entries[u - 1]);
        for (size_t k = 0; k < std::size(kWatermarkKeys); ++k) {
            const WatermarkKey& key = kWatermarkKeys[k];
            std::u16string later;
            if (u > kNamed) later = Indexed("WMInfo", u, key.suffix);
            const std::u16string& name = u > kNamed ? later : WatermarkKeyName(u, k);
            walk.Step(Field(write, document, section, name, record + key.offset, key.size, key.kind, key.range));
        }
    }
    // The exchange happens even if some keys were refused: their fields hold the zeros of the new
    // block. A count of 0 leaves a null list.
    if (!write) {
        GlobalFree(list);
        list = entries;
        listCount = static_cast<DWORD>(count);
    }
    return walk.Done();
}

BOOL Es_SerializeWatermarkOrder(int write, SettingsText* document, SettingsImage* image, const BYTE restoreFlags[8])
{
    const RefusalScope scope(image);
    if (!write && !restoreFlags[5]) return TRUE;
    Walk walk;
    LONG count = 0;
    if (write) {
        count = image->order ? static_cast<LONG>(image->orderCount) : 0;
        walk.Step(Number32(write, document, u"Watermark_Order", u"WMOrderCnt", &count, Kind::Unsigned));
    } else {
        // A count above the limit is reduced without a failure, as for the watermarks themselves.
        count = std::min(ReadCount(walk, document, u"Watermark_Order", "WMOrderCnt"),
                         static_cast<LONG>(kImageMaxOrderEntries));
        GlobalFree(image->order);
        image->order = nullptr;
        image->orderCount = 0;
        if (count > 0) {
            // Sized with the same byte constant that steps through the entries below, so that
            // allocation and addressing agree whatever sizeof gives.
            image->order = static_cast<WatermarkOrderEntry*>(
                GlobalAlloc(GPTR, static_cast<size_t>(count) * kWatermarkOrderEntryBytes));
            if (!image->order) {
                walk.Fail(ERROR_NOT_ENOUGH_MEMORY);
                return walk.Done();
            }
        }
        image->orderCount = static_cast<DWORD>(count);
    }
    auto* bytes = reinterpret_cast<BYTE*>(image->order);
    for (LONG u = 1; u <= count; ++u) {
        // Within an entry the key takes bytes 0 to 31, bPublic 32 to 35 and the name 36 to 99.
        // With a count of 0 the base pointer may be null, but the loop does not run.
        BYTE* entry = bytes + (u - 1) * kWatermarkOrderEntryBytes;
        walk.Step(Field(write, document, u"Watermark_Order", Indexed("WMOrder", u, ".szKey"), entry, 32, Kind::Ansi));
        walk.Step(
            Field(write, document, u"Watermark_Order", Indexed("WMOrder", u, ".bPublic"), entry + 32, 4, Kind::Signed));
        walk.Step(
            Field(write, document, u"Watermark_Order", Indexed("WMOrder", u, ".szName"), entry + 36, 64, Kind::Wide));
    }
    return walk.Done();
}

BOOL Es_SerializeDeviceOptions(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    Walk walk;
    DevOption& options = image->devOption;
    LONG count = options.OptionCount;
    if (write) {
        // Limits what is written to the slots the options array has; a negative count is written
        // as 0.
        count = std::clamp<LONG>(count, 0, kImageMaxDeviceOptions);
        walk.Step(Number32(write, document, u"DeviceOption", u"OptionCount", &count));
    } else {
        // Read into a local so that a refused count leaves OptionCount alone. A missing key gives
        // 0 and thus no options.
        LONG stored = 0;
        // Unlike the list counts, one outside the limits is refused, not cut down, and the walk
        // ends, so the existing options stay as they were.
        if (!Field(write, document, u"DeviceOption", u"OptionCount", &stored, sizeof stored, Kind::Signed,
                   Range{0, kImageMaxDeviceOptions})) {
            walk.Fail(GetLastError());
            return walk.Done();
        }
        count = stored;
        options.OptionCount = count;
    }
    // A read takes for each option one of the values the model lists for it.
    const DeviceOptionEntry* table = write ? nullptr : g_deviceOptionTable;
    LONG listed = 0;
    while (table && table[listed].key[0]) ++listed;
    for (LONG u = 1; u <= count; ++u) {
        // An option past the model's table gets no range and may hold any number that fits a LONG.
        std::optional<Range> values;
        if (u <= listed) {
            LONG n = 0;
            for (const OptionListItem* value = table[u - 1].values; value && value->key[0]; ++value) ++n;
            // Values are positions in the model's list: three listed items allow 0, 1 and 2. An
            // option with no items gets the range 0 to -1, so a value present in the document is
            // refused, while a missing one still reads as 0.
            values = Range{0, n - 1};
        }
        walk.Step(Field(write, document, u"DeviceOption", Indexed("Option", u, ""), &options.Option[u - 1],
                        sizeof(LONG), Kind::Signed, values));
    }
    return walk.Done();
}

BOOL Es_SerializeSourceTrays(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    Walk walk;
    // The number of slots is fixed, so there is no count key. A read visits them all, and numbers
    // the section lacks become 0.
    for (int i = 1; i <= kTrayMediaSlots; ++i) {
        // The keys fill bytes 36 to 46 of a slot: five 2-byte numbers and one byte. The bytes
        // before 36 belong to no key and are left alone.
        auto* tray = reinterpret_cast<BYTE*>(&image->devOption.TrayMedia[i - 1]);
        walk.Step(
            Field(write, document, u"SourceTraySetting", Indexed("PaperSize", i, ""), tray + 36, 2, Kind::Signed));
        walk.Step(Field(write, document, u"SourceTraySetting", Indexed("PaperDir", i, ""), tray + 38, 2, Kind::Signed));
        walk.Step(
            Field(write, document, u"SourceTraySetting", Indexed("PaperType", i, ""), tray + 40, 2, Kind::Signed));
        walk.Step(
            Field(write, document, u"SourceTraySetting", Indexed("PaperWeight", i, ""), tray + 42, 2, Kind::Signed));
        walk.Step(
            Field(write, document, u"SourceTraySetting", Indexed("PaperColor", i, ""), tray + 44, 2, Kind::Signed));
        walk.Step(Field(write, document, u"SourceTraySetting", Indexed("PaperPrePunched", i, ""), tray + 46, 1,
                        Kind::Unsigned));
    }
    return walk.Done();
}

BOOL Es_SerializeAcquisition(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    Walk walk;
    DevOption& o = image->devOption;
    walk.Step(Field(write, document, u"AcquistionSetting", u"AutoAcquisition", &o.AutoAcquisition, 2, Kind::Signed));
    walk.Step(
        Field(write, document, u"AcquistionSetting", u"CustomAcquisition", &o.CustomAcquisition, 1, Kind::Unsigned));
    // A missing address keeps the text already in the image, whereas the two numbers above are set
    // to 0 when their keys are missing.
    walk.Step(Field(write, document, u"AcquistionSetting", u"IPAddress", o.IPAddress, sizeof o.IPAddress, Kind::Wide));
    return walk.Done();
}

BOOL Es_SerializeInitialSetting(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    Walk walk;
    DevOption& o = image->devOption;
    // Pairs each key with its field, so the five switches share one call. A value other than 0 or
    // 1 is refused and the field keeps its setting.
    const struct {
        LPCWSTR key;
        SHORT* field;
    } keys[] = {{u"EMFSpool", &o.EMFSpool},
                {u"DisplayConstMsg", &o.DisplayConstMsg},
                {u"UseServerForm", &o.UseServerForm},
                {u"FirstSheetAll", &o.FirstSheetAll},
                {u"HardSecurityMode", &o.HardSecurityMode}};
    // Each an on/off switch of the printer's properties.
    for (const auto& k : keys)
        walk.Step(Field(write, document, u"InitialSetting", k.key, k.field, 2, Kind::Signed, kSwitch));
    return walk.Done();
}

BOOL Es_SerializeVeltrisco(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    // No range is given, so a read is limited by the width of the single byte alone.
    return Field(write, document, u"Veltrisco", u"Veltrisco", &image->devOption.Veltrisco, 1, Kind::Unsigned);
}

BOOL Es_SerializeCustomPapers(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    Walk walk;
    CustomPaperData& papers = image->customPapers;
    LONG count = papers.count;
    if (write) {
        count = std::clamp<LONG>(count, 0, kImageMaxCustomPapers);
        // Passes the first two bytes of a LONG, which are its low half on little-endian Windows: a
        // count of 5 lies in memory as 05 00 00 00 and is written as 5. The clamp beforehand
        // removes negative counts.
        walk.Step(Field(write, document, u"CustomPaper", u"PaperCount", &count, 2, Kind::Signed));
    } else {
        SHORT stored = 0;
        // As with the device options, a count outside the limits ends the walk before any entry or
        // the stored count changes.
        if (!Field(write, document, u"CustomPaper", u"PaperCount", &stored, sizeof stored, Kind::Signed,
                   Range{0, kImageMaxCustomPapers})) {
            walk.Fail(GetLastError());
            return walk.Done();
        }
        count = stored;
        papers.count = static_cast<SHORT>(count);
    }
    for (LONG i = 1; i <= count; ++i) {
        // An entry is addressed by byte offsets: the name in 0 to 39, six 4-byte numbers up to 63,
        // then two 2-byte numbers up to 67. Entries are not cleared before a read, so one whose
        // name is missing keeps its earlier name while its numbers become 0.
        auto* entry = reinterpret_cast<BYTE*>(&papers.entry[i - 1]);
        walk.Step(Field(write, document, u"CustomPaper", Indexed("name", i, ""), entry, 40, Kind::Wide));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("width", i, ""), entry + 40, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("length", i, ""), entry + 44, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("image", i, ".left"), entry + 48, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("image", i, ".top"), entry + 52, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("image", i, ".right"), entry + 56, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("image", i, ".bottom"), entry + 60, 4, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("paper", i, ""), entry + 64, 2, Kind::Signed));
        walk.Step(Field(write, document, u"CustomPaper", Indexed("unit", i, ""), entry + 66, 2, Kind::Signed, kSwitch));
    }
    return walk.Done();
}

// Walks the parts an Easy Set body holds, with the restore flags in the image's header deciding
// which of them a read takes. The printer's own sections, such as device options and trays, are
// not part of it.
BOOL Es_SerializeEasySetBody(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    if (!document || !image || !image->oemdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // These must be set before a read starts, as the header walk below fills in texts and the
    // version number but not the flags.
    const BYTE* flags = image->header.restoreFlags;
    Walk walk;
    walk.Step(Es_SerializeDriverInfo(write, document, nullptr, &image->header, nullptr));
    // The refusal record is passed as an argument because t_refused is private to this file.
    walk.Step(
        Es_SerializeOEMDev(write, document, 0, image->oemdev, flags, image->fixed, g_modelRecord, image->refused));
    walk.Step(Es_SerializeInterSheetLists(write, document, image, flags));
    walk.Step(Es_SerializeOverlayForms(write, document, image, flags));
    walk.Step(Es_SerializeWatermarks(0, write, document, image, flags));
    walk.Step(Es_SerializeWatermarks(1, write, document, image, flags));
    walk.Step(Es_SerializeWatermarkOrder(write, document, image, flags));
    return walk.Done();
}

// Walks a whole settings file: the parts of an Easy Set body with all flags on, then the printer's
// sections, which take no flags. A section that fails does not stop the others, so a read can
// return FALSE with much of the image already replaced.
BOOL Es_SerializeSettingsFile(int write, SettingsText* document, SettingsImage* image)
{
    const RefusalScope scope(image);
    if (!document || !image || !image->oemdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Walk walk;
    walk.Step(Es_SerializeDriverInfo(write, document, nullptr, &image->header, nullptr));
    walk.Step(Es_SerializeOEMDev(write, document, 1, image->oemdev, kAllFlags, nullptr, g_modelRecord, image->refused));
    // Must follow the OEMDEV read, which could set the field again: a settings file never turns
    // this setting on, whatever it says.
    if (!write) image->oemdev->bPPTRmvWhiteBkg = 0;
    walk.Step(Es_SerializeExcelJobCtrl(write, document, image));
    walk.Step(Es_SerializeInterSheetLists(write, document, image, kAllFlags));
    walk.Step(Es_SerializeOverlayForms(write, document, image, kAllFlags));
    walk.Step(Es_SerializeWatermarks(0, write, document, image, kAllFlags));
    walk.Step(Es_SerializeWatermarks(1, write, document, image, kAllFlags));
    walk.Step(Es_SerializeWatermarkOrder(write, document, image, kAllFlags));
    walk.Step(Es_SerializeDeviceOptions(write, document, image));
    walk.Step(Es_SerializeSourceTrays(write, document, image));
    walk.Step(Es_SerializeAcquisition(write, document, image));
    walk.Step(Es_SerializeInitialSetting(write, document, image));
    walk.Step(Es_SerializeVeltrisco(write, document, image));
    walk.Step(Es_SerializeCustomPapers(write, document, image));
    // Gives the error of the last section that failed, while the image's refusal record names the
    // first value refused, so the two can concern different keys.
    return walk.Done();
}

// Releases the lists and profile arrays an image owns and leaves it empty, so it can be read into
// again or passed here twice. The image itself and its oemdev are not freed.
void Es_FreeSettingsImageLists(SettingsImage* image)
{
    if (!image) return;
    for (InterSheetList*& list : image->interSheet) {
        Mdl_FreeInterSheetList(list);
        list = nullptr;
    }
    // Blocks must go back to the allocator family they came from: the lists allocated with
    // GlobalAlloc in the walks above are freed here, the profile arrays with LocalFree.
    GlobalFree(image->forms);
    GlobalFree(image->sharedWatermarks);
    GlobalFree(image->privateWatermarks);
    GlobalFree(image->order);
    LocalFree(image->rgbSourceProfiles);
    LocalFree(image->simulationProfiles);
    LocalFree(image->destinationProfiles);
    image->forms = nullptr;
    image->sharedWatermarks = image->privateWatermarks = nullptr;
    image->order = nullptr;
    image->rgbSourceProfiles = image->simulationProfiles = image->destinationProfiles = nullptr;
    // Counts are cleared together with their pointers, so that a later walk does not find a count
    // for a list that is gone.
    image->formCount = image->sharedWatermarkCount = image->privateWatermarkCount = image->orderCount = 0;
    image->rgbSourceProfileCount = image->simulationProfileCount = image->destinationProfileCount = 0;
}
