// Writer of the description data layout: file head, the directory of 52-byte entry headers with
// their item lists (and range records), then per entry its item offset array, item records and
// pooled strings. Text entries are also chained in list order.
#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <set>

#include "compiler.h"
#include "image.h"

namespace xpdc {
namespace {

// Kind codes of the entry header, read only by the dumper (the driver goes by entry name).
uint32_t KindCode(EntryKind kind)
{
    // The codes follow the order of the enumerators, counted from 1, and are stored in the file at
    // header offset 36. Changing an existing number therefore changes what is written for that
    // kind. There is no default case, so a new enumerator without a line here falls through to 0.
    switch (kind) {
    case EntryKind::Text: return 1;
    case EntryKind::Option: return 2;
    case EntryKind::Tray: return 3;
    case EntryKind::PaperSize: return 4;
    case EntryKind::OutPaperSize: return 5;
    case EntryKind::Resolution: return 6;
    case EntryKind::TabPaper: return 7;
    case EntryKind::MachineInfo: return 8;
    case EntryKind::Country: return 9;
    case EntryKind::Pairs: return 10;
    case EntryKind::Range: return 11;
    case EntryKind::KeyValue: return 12;
    case EntryKind::Shop: return 13;
    case EntryKind::Watermark: return 14;
    case EntryKind::DeviceOption: return 15;
    case EntryKind::CommandSets: return 16;
    case EntryKind::EditRule: return 17;
    }
    // Reached just for a value that has no case above. No listed kind uses code 0.
    return 0;
}

// Gives the item record size per kind, stored at header offset 40. BuildRecord sizes its shared
// record from this table, but BuildText, BuildTray, BuildPaper and BuildWatermark repeat their
// size as a literal, so both places must change together. For machines and command sets the number
// is the name width plus 8: 16 + 8 = 24 and 32 + 8 = 40. For pairs and key/values it is the
// 12-byte descriptor, not the pair records behind it.
uint32_t RecordSize(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Text: return 16;
    case EntryKind::Option: return 148;
    case EntryKind::Tray: return 156;
    case EntryKind::PaperSize: return 696;
    case EntryKind::OutPaperSize: return 320;
    case EntryKind::Resolution: return 36;
    case EntryKind::TabPaper: return 28;
    case EntryKind::MachineInfo: return 24;
    case EntryKind::Country: return 8;
    case EntryKind::Pairs: return 12;
    case EntryKind::Range: return 48;
    case EntryKind::KeyValue: return 12;
    case EntryKind::Shop: return 20;
    case EntryKind::Watermark: return 80;
    case EntryKind::DeviceOption: return 28;
    case EntryKind::CommandSets: return 40;
    case EntryKind::EditRule: return 48;
    }
    return 0;
}

// Folds case so that names and keys can be compared without regard to it. The cast to unsigned
// char is needed because std::tolower is undefined for negative values other than EOF, which a
// plain char from 128 up can be.
std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An edit rule after the entry header and its item descriptor: three 12-byte parts (the last one
// the length unit and the minimum and maximum length), the minimum and maximum value and a
// reserved word (the place a range record keeps its default), four character blocks of kind,
// count and items, then the check settings (20 bytes) and the length-check settings (20 bytes).
constexpr const char* kEditRuleBlocks[4] = {"letters", "digits", "symbols", "wide"};
// Written as the minimum or maximum of an edit rule that gives none. An explicit bound of
// -2147483648 looks the same in the file as no bound.
constexpr int64_t kNoBound = INT32_MIN;

// The bytes of block `index`'s items: 1-byte letters and digits, UTF-16 units of the other
// characters below 256, and 2-byte code-page codes of the characters from 256 up.
std::string EditRuleBlockItems(const Field* field, size_t index)
{
    // A block that is not in the source is still written, with kind 0, count 0 and no item bytes,
    // so an empty string is a valid result here.
    if (!field) return {};
    // values[0] is the block's kind number, which WriteEditRule reads; the characters are the
    // second value. The field must therefore hold at least two values.
    const std::string& text = field->values[1].text;
    // The index is the position in kEditRuleBlocks: 0 letters, 1 digits, 2 symbols, 3 wide.
    // Letters, digits and wide pass through byte for byte; symbols alone are converted to UTF-16.
    if (index != 2) {
        if (index == 3 && text.size() % 2 != 0)
            throw CompileError(field->pos, "expected two code-page bytes per character in wide");
        // Iterating as unsigned char keeps the arguments of isalpha and isdigit in their allowed
        // range. Wide bytes are accepted whatever their value, as only their even number is
        // checked.
        for (unsigned char c : text) {
            const bool fits = index == 0 ? std::isalpha(c) != 0 : index == 1 ? std::isdigit(c) != 0 : true;
            if (!fits)
                throw CompileError(field->pos, std::string("expected only characters of the class in ") + field->name);
        }
        return text;
    }
    // Each symbol takes two bytes, which is why WriteEditRule halves the size to get the count of
    // this block.
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(text, field->pos)) {
        // ASCII letters and digits are refused here because they belong to the first two blocks.
        // Units 128 to 255 skip the isalnum test and are accepted, so a character such as é counts
        // as a symbol.
        if (unit >= 256 || (unit < 128 && std::isalnum(unit)))
            throw CompileError(field->pos, "expected only other characters below 256 in symbols");
        // Low byte first: "-" becomes 2D 00. The high byte is 0 for every unit that gets here,
        // since 256 and up were refused above.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Computes the room an edit rule needs after its 64-byte header and item list, before anything is
// written. Run reserves exactly this much, so the sum has to match the way WriteEditRule advances
// through its blocks. As it builds the items of all four blocks, bad block characters are already
// reported at this point.
uint32_t EditRuleSize(const Entry& entry)
{
    // 48 bytes for the three 12-byte parts plus minimum, maximum and reserved word, and 40 for the
    // two groups of check settings.
    uint32_t size = 48 + 40;
    for (size_t i = 0; i < 4; ++i)
        size += 8 + static_cast<uint32_t>(EditRuleBlockItems(entry.Find(kEditRuleBlocks[i]), i).size());
    // Rounds the total up to a multiple of four. With 26 letters and the other blocks empty it is
    // 88 + 4 * 8 + 26 = 146, which becomes 148. The blocks themselves are not padded, only the end
    // of the rule.
    return (size + 3) & ~3u;
}

// Makes block items readable in the report, two digits per byte with the high half first: "A1"
// gives 4131. An empty block prints as "-" so that the listing still shows a value after "items=".
std::string HexBytes(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a negative char would give a negative index into kHex after the
    // shift.
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Holds the state of one compile. The Build methods are const and turn one item into a record; the
// Write methods reserve space in image_, put records there and append matching lines to report_.
// Run drives them and is meant to be called once per object, because it adds to image_ without
// clearing it.
class DescriptionWriter {
public:
    explicit DescriptionWriter(const DescriptionSource& source) : source_(source) {}

    CompiledFile Run();

private:
    std::optional<std::u16string> DisplayText(const Field* field, size_t index = 0) const;
    int64_t Number(const Item& item, const char* name, size_t index = 0, int64_t fallback = 0) const;
    const std::string* Ascii(const Item& item, const char* name) const;
    std::vector<int64_t> Numbers(const Item& item, const char* name, size_t count) const;

    RecordBuilder BuildRecord(const Entry& entry, const Item& item) const;
    RecordBuilder BuildText(const Item& item) const;
    RecordBuilder BuildTray(const Item& item) const;
    RecordBuilder BuildPaper(const Item& item) const;
    RecordBuilder BuildWatermark(const Item& item) const;

    void WriteEntry(const Entry& entry, uint32_t headerAt, uint32_t next);
    void WriteItems(const Entry& entry, uint32_t headerAt);
    void WriteMachines(const Entry& entry, uint32_t headerAt);
    void WriteCommandSets(const Entry& entry, uint32_t headerAt);
    void WriteNamedPairLists(const Entry& entry, uint32_t headerAt, uint32_t width, const char* countLabel,
                             const char* pairLabel);
    void WritePairLike(const Entry& entry, uint32_t headerAt);
    void WriteCountry(const Entry& entry, uint32_t headerAt);
    void WriteRange(const Entry& entry, uint32_t headerAt);
    void WriteEditRule(const Entry& entry, uint32_t headerAt);
    void WriteItemList(uint32_t headerAt, uint32_t count, uint32_t defaultItem, uint32_t array);

    // Held by reference, so the source must outlive the writer. Ascii also hands out pointers into
    // it.
    const DescriptionSource& source_;
    // The file being built. Positions returned by Reserve are stored in the file as offsets from
    // its start, with 0 standing for "none".
    ByteImage image_;
    // The text listing that goes with the image. Lines are appended as entries are written, so its
    // order is that of the source.
    std::string report_;
};

// Resolves a display text that is either quoted in place or named by id. A missing field or value
// gives nullopt, which callers pass on as a null pointer; that keeps "no text" apart from a text
// that is present but empty.
std::optional<std::u16string> DescriptionWriter::DisplayText(const Field* field, size_t index) const
{
    if (!field || index >= field->values.size()) return std::nullopt;
    const Value& value = field->values[index];
    // A bare word is an id to look up in the strings blocks. An unknown id is reported where it is
    // used, while a conversion error in a found text is reported where the text is defined.
    if (value.kind == Value::Kind::Word) {
        auto found = source_.texts.find(value.text);
        if (found == source_.texts.end())
            throw CompileError(value.pos,
                               "expected a defined text id (\"" + value.text + "\" is not in a strings block)");
        return Utf8ToUtf16(found->second.text, found->second.pos);
    }
    return Utf8ToUtf16(value.text, value.pos);
}

// The fallback covers both a missing field and a field with too few values, so optional trailing
// numbers may be left out. With the default fallback, an omitted number is written as 0.
int64_t DescriptionWriter::Number(const Item& item, const char* name, size_t index, int64_t fallback) const
{
    const Field* field = item.Find(name);
    return field && index < field->values.size() ? field->values[index].number : fallback;
}

// Null means the field is absent, which is different from a pointer to an empty string. The
// pointer refers to the source itself, so nothing has to be freed.
const std::string* DescriptionWriter::Ascii(const Item& item, const char* name) const
{
    const Field* field = item.Find(name);
    return field ? &field->values[0].text : nullptr;
}

// The result has exactly count elements, as the fixed arrays in the records need. Missing values
// stay 0 and surplus ones are ignored: two values a and b read with count 3 give a, b, 0.
std::vector<int64_t> DescriptionWriter::Numbers(const Item& item, const char* name, size_t count) const
{
    std::vector<int64_t> values(count, 0);
    if (const Field* field = item.Find(name)) {
        for (size_t i = 0; i < count && i < field->values.size(); ++i) values[i] = field->values[i].number;
    }
    return values;
}

// Fills everything but the word at offset 12. That is the link to the next text item, which
// WriteItems sets once the position of that item is known.
RecordBuilder DescriptionWriter::BuildText(const Item& item) const
{
    RecordBuilder record(16);
    auto text = DisplayText(item.Find("text"));
    record.AsciiRef("key", 0, &item.key, item.pos);
    record.AsciiRef("value", 4, Ascii(item, "value"), item.pos);
    // The pointer goes into the local optional, so text has to stay alive until the call returns.
    record.WideRef("text", 8, text ? &*text : nullptr, item.pos);
    return record;
}

RecordBuilder DescriptionWriter::BuildTray(const Item& item) const
{
    RecordBuilder record(156);
    auto name = DisplayText(item.Find("name"));
    record.AsciiRef("key", 0, &item.key, item.pos);
    record.WideRef("text", 8, name ? &*name : nullptr, item.pos);
    record.I32("id", 12, Number(item, "id"), item.pos);
    // Both fields share one slot, and "present" wins whenever the field exists, even when its
    // number is 0.
    record.I32("value", 24, item.Find("present") ? Number(item, "present") : Number(item, "value"), item.pos);
    // The extra text is the device value, or ("Collate") two texts of 64 bytes each.
    std::string extra;
    // A device value takes the whole extra area, and text1 and text2 are then not looked at. The
    // limit of 127 leaves at least one of the 128 bytes unused.
    if (const std::string* device = Ascii(item, "device")) {
        if (device->size() > 127) throw CompileError(item.pos, "expected a device value of at most 127 characters");
        extra = *device;
    } else if (Ascii(item, "text1") || Ascii(item, "text2")) {
        // Either text may be missing on its own. The limit of 63 leaves one byte spare in each
        // 64-byte half.
        const std::string* first = Ascii(item, "text1");
        const std::string* second = Ascii(item, "text2");
        if ((first && first->size() > 63) || (second && second->size() > 63))
            throw CompileError(item.pos, "expected text1 and text2 of at most 63 characters");
        extra = first ? *first : std::string();
        // Pads the first half with zeros so that the second text starts at a fixed place, 64 bytes
        // into the extra area and so at record offset 28 + 64 = 92. Without a text1 the first half
        // is all zeros.
        extra.resize(64, '\0');
        if (second) extra += *second;
    }
    record.RawBytes("extra", 28, 128, extra, item.pos);
    return record;
}

RecordBuilder DescriptionWriter::BuildPaper(const Item& item) const
{
    RecordBuilder record(696);
    const SourcePos& pos = item.pos;
    auto name = DisplayText(item.Find("name"));
    auto alt = DisplayText(item.Find("alt"));
    record.AsciiRef("key", 0, &item.key, pos);
    record.WideRef("text", 8, name ? &*name : nullptr, pos);
    record.I32("id", 16, Number(item, "id"), pos);
    record.I32("width", 24, Number(item, "size", 0), pos);
    record.I32("length", 28, Number(item, "size", 1), pos);
    record.I32("maxWidth", 32, Number(item, "max", 0), pos);
    record.I32("maxLength", 36, Number(item, "max", 1), pos);
    // The "Present" words here and below record whether the field was given at all, since an
    // omitted array is written as zeros and could not otherwise be told from one that holds zeros.
    record.I32("tableAPresent", 40, item.Find("tableA") ? 1 : 0, pos);
    record.I32Array("tableA", 44, Numbers(item, "tableA", 18), pos);
    record.I32("valuePairPresent", 124, item.Find("pair") ? 1 : 0, pos);
    record.I32Array("valuePair", 128, Numbers(item, "pair", 2), pos);
    record.I32Array("margins", 136, Numbers(item, "margins", 4), pos);
    // switch Resolution { case dpi { margins ... } }: one per-resolution record per case.
    if (!item.cases.empty() && item.switchName != "Resolution")
        throw CompileError(pos, "expected switch Resolution in a paper item");
    // Six cases of five words are 120 bytes, which fill offsets 152 to 271. The extra values start
    // right behind at 272, so a seventh case has no room.
    if (item.cases.size() > 6) throw CompileError(pos, "expected at most 6 resolution cases");
    std::vector<int64_t> resolutionMargins(30, 0);
    for (size_t i = 0; i < item.cases.size(); ++i) {
        const Case& c = item.cases[i];
        if (c.selector.kind != Value::Kind::Number)
            throw CompileError(c.selector.pos, "expected a resolution in dots per inch as case value");
        // Case i uses words 5i to 5i + 4: the resolution, then its four margins. If the second
        // case is for 600, the 600 goes to word 5, at record offset 152 + 20 = 172. Unused cases
        // stay all zero.
        resolutionMargins[5 * i] = c.selector.number;
        for (const Field& field : c.fields) {
            // Four values are read from each field of the case, so a field must hold at least that
            // many.
            for (size_t k = 0; k < 4; ++k) resolutionMargins[5 * i + 1 + k] = field.values[k].number;
        }
    }
    record.I32Array("resolutionMargins", 152, resolutionMargins, pos);
    record.I32Array("extraValues", 272, Numbers(item, "extra", 4), pos);
    record.I32("marginsPresent", 288, item.Find("margins") ? 1 : 0, pos);
    record.I32("resolutionMarginsPresent", 292, item.cases.empty() ? 0 : 1, pos);
    record.I32("extraValuesPresent", 296, item.Find("extra") ? 1 : 0, pos);
    record.WideRef("altText", 308, alt ? &*alt : nullptr, pos);
    // An omitted name is written as an empty string, because this area has no presence word of its
    // own.
    const std::string* pdl = Ascii(item, "pdl");
    record.Chars("pdlName", 312, 128, pdl ? *pdl : std::string(), pos);
    record.I32("bindingSideReversed", 440, Number(item, "reversebinding"), pos);
    record.I32("value3", 444, Number(item, "value3"), pos);
    const std::string* base = Ascii(item, "bookletbase");
    record.Chars("bookletBaseKey", 448, 32, base ? *base : std::string(), pos);
    record.I32("bookletPaperId", 480, Number(item, "bookletid"), pos);
    record.I32("bookletPageWidth", 484, Number(item, "bookletpage", 0), pos);
    record.I32("bookletPageLength", 488, Number(item, "bookletpage", 1), pos);
    const std::string* bookletPdl = Ascii(item, "bookletpdl");
    record.Chars("bookletPdlName", 492, 128, bookletPdl ? *bookletPdl : std::string(), pos);
    record.I32("tableCPresent", 620, item.Find("tableC") ? 1 : 0, pos);
    record.I32Array("tableC", 624, Numbers(item, "tableC", 18), pos);
    return record;
}

RecordBuilder DescriptionWriter::BuildWatermark(const Item& item) const
{
    RecordBuilder record(80);
    auto title = DisplayText(item.Find("title"));
    auto text = DisplayText(item.Find("text"));
    auto face = DisplayText(item.Find("face"));
    record.AsciiRef("key", 0, &item.key, item.pos);
    record.WideRef("title", 20, title ? &*title : nullptr, item.pos);
    record.WideRef("text", 32, text ? &*text : nullptr, item.pos);
    record.WideRef("face", 44, face ? &*face : nullptr, item.pos);
    // The 16-bit fields are each followed by two unused bytes, so that the next field starts on a
    // multiple of four. Keep the offsets as they are when changing a width.
    record.I16("style", 48, Number(item, "style"), item.pos);
    record.I16("size", 52, Number(item, "size"), item.pos);
    record.I32("color", 56, Number(item, "color"), item.pos);
    record.I16("angle", 60, Number(item, "angle"), item.pos);
    record.I32("x", 64, Number(item, "position", 0), item.pos);
    record.I32("y", 68, Number(item, "position", 1), item.pos);
    record.I16("frame", 72, Number(item, "frame"), item.pos);
    record.U8("flag0", 76, Number(item, "flags", 0), item.pos);
    record.U8("flag1", 77, Number(item, "flags", 1), item.pos);
    record.U8("flag2", 78, Number(item, "flags", 2), item.pos);
    return record;
}

// Kinds with many fields of their own are handed to a dedicated builder. The rest share a start of
// key at 0 and display text at 8, and the second switch adds what differs. WriteItems is the only
// caller, so kinds with another Write method do not come here.
RecordBuilder DescriptionWriter::BuildRecord(const Entry& entry, const Item& item) const
{
    const SourcePos& pos = item.pos;
    switch (entry.kind) {
    case EntryKind::Text: return BuildText(item);
    case EntryKind::Tray: return BuildTray(item);
    case EntryKind::PaperSize: return BuildPaper(item);
    case EntryKind::Watermark: return BuildWatermark(item);
    default: break;
    }
    RecordBuilder record(RecordSize(entry.kind));
    // Shop entries call their display text "text", the other kinds that reach this line call it
    // "name".
    auto name = DisplayText(item.Find(entry.kind == EntryKind::Shop ? "text" : "name"));
    record.AsciiRef("key", 0, &item.key, pos);
    if (entry.kind == EntryKind::Shop) record.AsciiRef("value", 4, Ascii(item, "value"), pos);
    record.WideRef("text", 8, name ? &*name : nullptr, pos);
    switch (entry.kind) {
    case EntryKind::Option: {
        record.I32("id", 12, Number(item, "id"), pos);
        const std::string* device = Ascii(item, "device");
        record.Chars("extra", 16, 128, device ? *device : std::string(), pos);
        break;
    }
    case EntryKind::OutPaperSize: {
        auto alt = DisplayText(item.Find("alt"));
        record.I32("id", 16, Number(item, "id"), pos);
        record.I32("width", 24, Number(item, "size", 0), pos);
        record.I32("length", 28, Number(item, "size", 1), pos);
        // The alternative text sits at offset 308, the same place as in the paper record of
        // BuildPaper.
        record.WideRef("altText", 308, alt ? &*alt : nullptr, pos);
        record.I32("value1", 312, Number(item, "values", 0), pos);
        record.I32("value2", 316, Number(item, "values", 1), pos);
        break;
    }
    case EntryKind::Resolution:
        record.I32("horizontal", 20, Number(item, "dpi", 0), pos);
        record.I32("vertical", 24, Number(item, "dpi", 1), pos);
        record.I32("combined", 28, Number(item, "combined"), pos);
        record.I32("bitsPerPixel", 32, Number(item, "bits"), pos);
        break;
    case EntryKind::TabPaper:
        record.I32("id", 12, Number(item, "id"), pos);
        record.I32Array("layout", 16, Numbers(item, "layout", 3), pos);
        break;
    case EntryKind::Shop: record.I32("shop", 16, Number(item, "shop"), pos); break;
    default: break;
    }
    return record;
}

// Fills the 12 bytes behind the 52-byte entry header: number of items, offset of the default item
// and offset of the item offset array. These complete the 64 bytes Run reserves at least for each
// entry. Zero offsets mean "none".
void DescriptionWriter::WriteItemList(uint32_t headerAt, uint32_t count, uint32_t defaultItem, uint32_t array)
{
    image_.Put32(headerAt + 52, count);
    image_.Put32(headerAt + 56, defaultItem);
    image_.Put32(headerAt + 60, array);
}

// Works in two passes. The first builds every record and reserves its place, the second links and
// writes them. The split is needed because a text item stores the offset of the item after it.
void DescriptionWriter::WriteItems(const Entry& entry, uint32_t headerAt)
{
    std::set<std::string> keys;
    for (const Item& item : entry.items) {
        // Keys are compared without regard to case, so "A4" and "a4" in one entry are refused.
        if (!keys.insert(Lower(item.key)).second)
            throw CompileError(item.pos, "expected item keys that differ (\"" + item.key + "\" twice)");
    }
    uint32_t count = static_cast<uint32_t>(entry.items.size());
    uint32_t array = count ? image_.Reserve(4 * count) : 0;
    std::vector<RecordBuilder> records;
    std::vector<uint32_t> offsets;
    for (const Item& item : entry.items) {
        records.push_back(BuildRecord(entry, item));
        offsets.push_back(image_.Reserve(records.back().Size()));
    }
    uint32_t defaultItem = 0;
    for (uint32_t i = 0; i < count; ++i) {
        image_.Put32(array + 4 * i, offsets[i]);
        // The chain runs in list order and ends with 0: of three items, the first links to the
        // second, the second to the third, and the third holds 0. The link must be set before
        // WriteAt copies the record into the image.
        if (entry.kind == EntryKind::Text) records[i].Link(12, i + 1 < count ? offsets[i + 1] : 0);
        records[i].WriteAt(image_, offsets[i]);
        // Unlike the duplicate check, this comparison is exact: a default "a4" does not match an
        // item "A4" and ends in the error below.
        if (!entry.defaultKey.empty() && entry.items[i].key == entry.defaultKey) defaultItem = offsets[i];
        report_ += "  item " + records[i].Listing() + "\n";
    }
    // Zero works as "not found" because Run reserves the file head first, so no item can be at
    // offset 0.
    if (!entry.defaultKey.empty() && defaultItem == 0)
        throw CompileError(entry.defaultPos,
                           "expected the default \"" + entry.defaultKey + "\" to be an item of the entry");
    // Start of the text chain. Offset 32 lies just behind the space for the entry name, which Run
    // limits to 31 characters.
    if (entry.kind == EntryKind::Text && count) image_.Put32(headerAt + 32, offsets[0]);
    WriteItemList(headerAt, count, defaultItem, array);
}

void DescriptionWriter::WriteMachines(const Entry& entry, uint32_t headerAt)
{
    // A width of 16 gives 24-byte machine items, as in RecordSize, and 32-byte value pairs.
    WriteNamedPairLists(entry, headerAt, 16, "values", "value");
}

// Named command sets: 40-byte items {name[32]; line count; offset of the first line}, each with
// its lines as consecutive 64-byte {key[32]; value[32]} records ("ColorSettingCommand").
void DescriptionWriter::WriteCommandSets(const Entry& entry, uint32_t headerAt)
{
    // WriteNamedPairLists stores 0 as the default item, so a default given in the source would be
    // dropped silently. It is refused instead.
    if (!entry.defaultKey.empty()) throw CompileError(entry.defaultPos, "expected no default in a command set entry");
    std::set<std::string> names;
    for (const Item& set : entry.items) {
        if (!names.insert(set.key).second)
            throw CompileError(set.pos, "expected set names that differ (\"" + set.key + "\" twice)");
    }
    for (const Item& set : entry.items) {
        // The set of keys starts anew for each command set, so two sets may use the same line key.
        // Names and keys are compared exactly here, case included, unlike the item keys in
        // WriteItems.
        std::set<std::string> keys;
        for (const Pair& line : set.pairs) {
            if (!keys.insert(line.key).second)
                throw CompileError(line.pos,
                                   "expected line keys that differ within a set (\"" + line.key + "\" twice)");
        }
    }
    WriteNamedPairLists(entry, headerAt, 32, "lines", "line");
}

// Items {name[width]; pair count; offset of the first pair}, each with its pairs as consecutive
// {key[width]; value[width]} records: the machine table and the command sets.
void DescriptionWriter::WriteNamedPairLists(const Entry& entry, uint32_t headerAt, uint32_t width,
                                            const char* countLabel, const char* pairLabel)
{
    // The whole layout follows from the width. For 32, an item is 40 bytes with its count at 32
    // and its pair offset at 36, and a pair is 64 bytes.
    const uint32_t itemSize = width + 8, pairSize = 2 * width;
    uint32_t count = static_cast<uint32_t>(entry.items.size());
    uint32_t array = count ? image_.Reserve(4 * count) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Item& named = entry.items[i];
        RecordBuilder record(itemSize);
        record.Chars("name", 0, width, named.key, named.pos);
        record.I32(countLabel, width, static_cast<int64_t>(named.pairs.size()), named.pos);
        std::vector<RecordBuilder> pairs;
        for (const Pair& pair : named.pairs) {
            RecordBuilder value(pairSize);
            value.Chars("key", 0, width, pair.key, pair.pos);
            value.Chars("value", width, width, pair.value, pair.pos);
            pairs.push_back(value);
        }
        uint32_t at = image_.Reserve(itemSize);
        // All pairs of an item are reserved in one block, because the item stores just the offset
        // of the first and a count. An item without pairs stores 0.
        uint32_t pairsAt = pairs.empty() ? 0 : image_.Reserve(pairSize * pairs.size());
        record.Link(width + 4, pairsAt);
        record.WriteAt(image_, at);
        // The array was reserved before the items, so each slot can be filled as soon as its item
        // has a place.
        image_.Put32(array + 4 * i, at);
        report_ += "  item " + record.Listing() + "\n";
        for (size_t k = 0; k < pairs.size(); ++k) {
            // Pair k starts k whole records behind the first: with 64-byte pairs, the third is at
            // pairsAt + 128.
            pairs[k].WriteAt(image_, pairsAt + static_cast<uint32_t>(pairSize * k));
            report_ += std::string("    ") + pairLabel + " " + pairs[k].Listing() + "\n";
        }
    }
    WriteItemList(headerAt, count, 0, array);
}

// Pair lists (64-byte pairs) and key/value records (288 bytes) behind a 12-byte descriptor that
// is the entry's single item.
void DescriptionWriter::WritePairLike(const Entry& entry, uint32_t headerAt)
{
    bool keyValue = entry.kind == EntryKind::KeyValue;
    // Both forms begin with a 32-byte key and differ in the room for the value: 32 + 32 = 64 and
    // 32 + 256 = 288.
    uint32_t recordSize = keyValue ? 288 : 64;
    uint32_t valueCapacity = keyValue ? 256 : 32;
    // An offset array with a single slot lets these entries use the same item list as the others.
    // The slot leads to the descriptor, and the descriptor leads to the records.
    uint32_t array = image_.Reserve(4);
    uint32_t descriptor = image_.Reserve(12);
    uint32_t count = static_cast<uint32_t>(entry.pairs.size());
    uint32_t records = count ? image_.Reserve(static_cast<size_t>(recordSize) * count) : 0;
    image_.Put32(array, descriptor);
    image_.Put32(descriptor, count);
    image_.Put32(descriptor + 8, records);
    for (uint32_t i = 0; i < count; ++i) {
        const Pair& pair = entry.pairs[i];
        RecordBuilder record(recordSize);
        // Keys of plain pairs may name things in a code page ("XLFontSubList" faces in 932).
        if (keyValue) record.Chars("key", 0, 32, pair.key, pair.pos);
        else record.CodePageChars("key", 0, 32, pair.key, pair.pos);
        record.Chars("value", 32, valueCapacity, pair.value, pair.pos);
        record.WriteAt(image_, records + i * recordSize);
        report_ += "  pair " + record.Listing() + "\n";
    }
    // The item count is 1 even for an entry without pairs. The number of pairs stands in the
    // descriptor, whose record offset is then 0.
    WriteItemList(headerAt, 1, 0, array);
}

void DescriptionWriter::WriteCountry(const Entry& entry, uint32_t headerAt)
{
    const Field* language = entry.Find("language");
    if (!language) throw CompileError(entry.pos, "expected a language in the country entry");
    RecordBuilder record(8);
    // Only the first language value is used, and it goes into the first word of the entry's single
    // 8-byte item.
    record.I32("language", 0, language->values[0].number, language->pos);
    uint32_t array = image_.Reserve(4);
    uint32_t at = image_.Reserve(8);
    image_.Put32(array, at);
    record.WriteAt(image_, at);
    report_ += "  item " + record.Listing() + "\n";
    WriteItemList(headerAt, 1, 0, array);
}

void DescriptionWriter::WriteRange(const Entry& entry, uint32_t headerAt)
{
    RecordBuilder record(48);
    // Checks all three fields before any is read, because the lines below use the result of Find
    // without testing it for null.
    for (const char* name : {"min", "max", "default"}) {
        if (!entry.Find(name))
            throw CompileError(entry.pos,
                               std::string("expected ") + name + " in the range entry \"" + entry.name + "\"");
    }
    record.I32("min", 36, entry.Find("min")->values[0].number, entry.pos);
    record.I32("max", 40, entry.Find("max")->values[0].number, entry.pos);
    record.I32("default", 44, entry.Find("default")->values[0].number, entry.pos);
    // The record lies directly behind the header and item list, in the 48 extra bytes Run reserves
    // for a range. The minimum, at record offset 36, ends up at headerAt + 100.
    record.WriteAt(image_, headerAt + 64);
    report_ += "  range " + record.Listing() + "\n";
    // A range has no item array. The zeros say so, and its data is found by position instead.
    WriteItemList(headerAt, 0, 0, 0);
}

void DescriptionWriter::WriteEditRule(const Entry& entry, uint32_t headerAt)
{
    // The fallback applies when the field is missing altogether. A field that is present must have
    // a value at the index asked for: two for "length", four for "rangemessage" and "lengthcheck".
    auto number = [&](const char* name, size_t index, int64_t fallback) {
        const Field* field = entry.Find(name);
        return field ? field->values[index].number : fallback;
    };
    const uint32_t at = headerAt + 64;
    // Without a unit the rule gets 103, no length limit.
    const int64_t unit = number("unit", 0, 103);
    if (unit < 101 || unit > 104)
        throw CompileError(entry.pos, "expected unit 101 (characters), 102 (ANSI bytes), 103 (no limit) or 104 (UTF-8 "
                                      "bytes) in \"" +
                                          entry.name + "\"");
    // The order is the file order, from offset 24 to 44. The first three words form the third
    // 12-byte part, and minimum, maximum and default then fall on 36, 40 and 44, the same offsets
    // as in a range record.
    const int64_t values[] = {unit,
                              number("length", 0, 0),
                              number("length", 1, 0),
                              number("min", 0, kNoBound),
                              number("max", 0, kNoBound),
                              number("default", 0, 0)};
    for (size_t i = 0; i < 6; ++i) image_.Put32(at + 24 + 4 * static_cast<uint32_t>(i), values[i]);
    // The bounds are listed as signed 32-bit numbers, so a missing bound shows as -2147483648 and
    // 4294967295 would show as -1.
    report_ += "  rule unit=" + std::to_string(values[0]) + " length=" + std::to_string(values[1]) + "," +
               std::to_string(values[2]) + " min=" + std::to_string(static_cast<int32_t>(values[3])) +
               " max=" + std::to_string(static_cast<int32_t>(values[4])) + " default=" + std::to_string(values[5]) +
               "\n";
    // Running position of the variable part. Blocks follow each other without padding, so after 26
    // letters the digits block starts 8 + 26 = 34 bytes further on, which is not a multiple of
    // four.
    uint32_t block = at + 48;
    for (size_t i = 0; i < 4; ++i) {
        const Field* field = entry.Find(kEditRuleBlocks[i]);
        const std::string items = EditRuleBlockItems(field, i);
        const int64_t kind = field ? field->values[0].number : 0;
        // Counts characters for letters, digits and symbols, but bytes for wide: three symbols are
        // stored in 6 bytes with count 3, while two wide codes are stored in 4 bytes with count 4.
        const uint32_t count = static_cast<uint32_t>(i == 2 ? items.size() / 2 : items.size());
        image_.Put32(block, kind);
        image_.Put32(block + 4, count);
        image_.PutChars(block + 8, items);
        report_ += "  block " + std::string(kEditRuleBlocks[i]) + " kind=" + std::to_string(kind) +
                   " count=" + std::to_string(count) + " items=" + HexBytes(items) + "\n";
        // The same step that EditRuleSize adds per block. If the two differ, the check settings
        // below land outside the space reserved for this entry.
        block += 8 + static_cast<uint32_t>(items.size());
    }
    // Written straight behind the last block, in file order. The first five words are the 20 bytes
    // of check settings and the other four begin the length-check settings, so 36 of the 40 bytes
    // counted in EditRuleSize are set here.
    const int64_t checks[] = {number("check", 0, 0),        number("rangemessage", 0, 0), number("rangemessage", 1, 0),
                              number("rangemessage", 2, 0), number("rangemessage", 3, 0), number("lengthcheck", 0, 0),
                              number("lengthcheck", 1, 0),  number("lengthcheck", 2, 0),  number("lengthcheck", 3, 0)};
    std::string listing;
    for (size_t i = 0; i < 9; ++i) {
        image_.Put32(block + 4 * static_cast<uint32_t>(i), checks[i]);
        listing += (i ? "," : "") + std::to_string(checks[i]);
    }
    report_ += "  checks " + listing + "\n";
    WriteItemList(headerAt, 0, 0, 0);
}

// Fills the header fields common to all kinds, then lets the method for the kind add its data and
// the item list. The header space must already be reserved. The entry's report line is written
// first so that the item lines appended by those methods come below it.
void DescriptionWriter::WriteEntry(const Entry& entry, uint32_t headerAt, uint32_t next)
{
    report_ += "entry \"" + EscapeAscii(entry.name) + "\" kind=" + EntryKindName(entry.kind);
    report_ +=
        " default=" + (entry.defaultKey.empty() ? std::string("-") : "\"" + EscapeAscii(entry.defaultKey) + "\"") +
        "\n";
    image_.PutChars(headerAt, entry.name);
    image_.Put32(headerAt + 36, KindCode(entry.kind));
    image_.Put32(headerAt + 40, RecordSize(entry.kind));
    // Offset of the following entry header. The last entry gets the end of the directory here
    // rather than 0.
    image_.Put32(headerAt + 48, next);
    switch (entry.kind) {
    case EntryKind::MachineInfo: WriteMachines(entry, headerAt); break;
    case EntryKind::CommandSets: WriteCommandSets(entry, headerAt); break;
    case EntryKind::Pairs:
    case EntryKind::KeyValue: WritePairLike(entry, headerAt); break;
    case EntryKind::Country: WriteCountry(entry, headerAt); break;
    case EntryKind::Range: WriteRange(entry, headerAt); break;
    case EntryKind::EditRule: WriteEditRule(entry, headerAt); break;
    // The remaining kinds are plain lists of records, which WriteItems builds through BuildRecord.
    default: WriteItems(entry, headerAt); break;
    }
}

// Checks the names, reserves the whole directory, writes each entry and fills in the file head
// last. All headers are reserved before any item data, so they lie together at the start and each
// can point to the next. An error anywhere leaves as a CompileError, and no partial file is
// returned.
CompiledFile DescriptionWriter::Run()
{
    std::set<std::string> names;
    for (const Entry& entry : source_.entries) {
        // The name has the 32 bytes before the text chain offset at 32, so 31 characters leave
        // room for a terminating zero.
        if (entry.name.empty() || entry.name.size() > 31)
            throw CompileError(entry.pos, "expected an entry name of 1 to 31 characters");
        // Names that differ only in case count as duplicates.
        if (!names.insert(Lower(entry.name)).second)
            throw CompileError(entry.pos, "expected entry names that differ (\"" + entry.name + "\" twice)");
    }
    // The directory: head, then every entry header with its item list (and range record).
    image_.Reserve(8);
    std::vector<uint32_t> headers;
    // A range takes 64 + 48 = 112 bytes and an edit rule 64 plus its computed size; the data of
    // the other kinds lies outside the directory. For an option entry followed by a range, packed
    // without gaps, the headers are at 8 and 72 and the directory ends at 184.
    for (const Entry& entry : source_.entries)
        headers.push_back(image_.Reserve(entry.kind == EntryKind::Range      ? 112
                                         : entry.kind == EntryKind::EditRule ? 64 + EditRuleSize(entry)
                                                                             : 64));
    // Has to be taken before the first WriteEntry, which makes the image grow beyond the
    // directory.
    uint32_t directoryLimit = image_.Size();
    report_ = "layout description entries=" + std::to_string(source_.entries.size()) + "\n";
    for (size_t i = 0; i < source_.entries.size(); ++i) {
        WriteEntry(source_.entries[i], headers[i], i + 1 < headers.size() ? headers[i + 1] : directoryLimit);
    }
    image_.Put32(4, directoryLimit);
    // The total size is known only now, after every entry has reserved its items. The head was set
    // aside at the start so that it can be filled in last.
    image_.Put32(0, image_.Size());
    return {image_.Bytes(), report_};
}

}  // namespace

// The writer is a temporary that lives until the result has been returned, so its reference to the
// source stays valid throughout.
CompiledFile WriteDescription(const DescriptionSource& source) { return DescriptionWriter(source).Run(); }

}  // namespace xpdc
