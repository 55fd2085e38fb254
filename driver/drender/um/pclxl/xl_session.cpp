// Session frame, page end and transform, stored streams, template lookup and vendor-unique
// operators. BeginPage itself is in xl_begin_page.cpp.
#include "xl_session.h"

#include "xl_stream.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Header line of every stored stream's data: protocol class 2.1.
constexpr char kStoredStreamHeader[] = ") HP-PCL XL;2;1\n";
// sizeof counts the terminating zero, which must not go into the stream, so it is taken off. The
// same length is added to the announced data size in Xl_WriteBeginStoredStream, so text and length
// have to agree.
constexpr size_t kStoredStreamHeaderLength = sizeof kStoredStreamHeader - 1;
static_assert(kStoredStreamHeaderLength == 16);

// OpenDataSource: the default data source, binary with the low byte first.
constexpr XlRun kOpenDataSource = XlRun()
                                      .UByte(XlByte(XlDataSource::eDefaultDataSource))
                                      .Attr(XlAttribute::SourceType)
                                      .UByte(XlByte(XlDataOrg::eBinaryLowByteFirst))
                                      .Attr(XlAttribute::DataOrg)
                                      .Op(XlOperator::OpenDataSource);

// The field is a fixed array, so strnlen keeps the scan inside it even when no zero is found. A
// field filled to its last byte never matches: 32 characters in a 32-byte key give length 32,
// which is not below the field size.
bool FieldEquals(const char* field, size_t fieldSize, const char* text)
{
    const size_t length = strnlen(field, fieldSize);
    return length < fieldSize && std::strlen(text) == length && std::memcmp(field, text, length) == 0;
}

// Begin, exec and remove share this form: the name as a ubyte array, then the StreamName attribute
// that labels it, then the operator that consumes both. A null name goes out as an empty array.
void WriteStreamNameOperator(XlWriter& xl, const char* name, XlOperator op)
{
    Xl_WriteString(xl, name);
    Xl_Emit(xl, XlRun().Attr(XlAttribute::StreamName).Op(op));
}

// One "tag_value/" item of a vendor-unique text.
struct VendorItem {
    // Both views point into the caller's text without copying it, so the text must outlive the
    // items.
    std::string_view tag;
    std::string_view value;
};

// Splits the text after "VDU/" into items; false when a tag or value exceeds its limit.
bool ParseVendorItems(const char* text, std::vector<VendorItem>& items)
{
    // The value limit also keeps a value within the 32-byte buffer of DecimalOf, with its
    // terminating zero.
    constexpr size_t kMaxTag = 3;
    constexpr size_t kMaxValue = 31;
    // Skips the four characters of "VDU/" unchecked; Xl_WriteVendorUnique tests the prefix first.
    const std::string_view body(text + 4);
    size_t itemStart = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '_') continue;
        // The value runs to the next slash, so a further underscore before that slash belongs to
        // the value.
        const size_t slash = body.find('/', i + 1);
        if (slash == std::string_view::npos) break;  // no value ends here: the rest is ignored
        const VendorItem item{body.substr(itemStart, i - itemStart), body.substr(i + 1, slash - i - 1)};
        if (item.tag.size() > kMaxTag || item.value.size() > kMaxValue) return false;
        items.push_back(item);
        // The next tag starts behind the slash, and the loop's increment moves there too. In
        // "VDU/194_5/248_12/" the first underscore is at 3 and the slash at 5, giving tag 194 with
        // value 5; the next item starts at 6.
        itemStart = slash + 1;
        i = slash;
    }
    // A text without a complete item also succeeds, with an empty list.
    return true;
}

// A string_view has no terminating zero, but Xl_TryDecimalToInt measures its text with strlen. The
// digits are therefore copied into a zero-filled buffer, and a text that would leave no room for
// the zero is refused.
bool DecimalOf(std::string_view digits, DWORD& value)
{
    char text[32] = {};
    if (digits.size() >= sizeof text) return false;
    digits.copy(text, digits.size());
    return Xl_TryDecimalToInt(text, value);
}

}  // namespace

void Xl_WriteStreamHeader(XlWriter& xl, int protocolClass, int protocolRevision)
{
    char header[64];
    // Two numbers of 11 characters each make a line of at most 37, so the buffer is never cut
    // short and the returned length is the number of bytes to write.
    const int length = std::snprintf(header, sizeof header, ") HP-PCL XL;%d;%d;\n", protocolClass, protocolRevision);
    Xl_WriteBytes(xl, header, static_cast<size_t>(length));
}

void Xl_WriteBeginSession(XlWriter& xl)
{
    // With the inch as measure, the resolution as units per measure makes one user unit one device
    // dot. Each resolution must fit 16 bits, since the casts keep only the low half.
    Xl_Emit(xl, XlRun()
                    .UInt16XY(static_cast<WORD>(xl.xResolution), static_cast<WORD>(xl.yResolution))
                    .Attr(XlAttribute::UnitsPerMeasure)
                    .UByte(XlByte(XlMeasure::eInch))
                    .Attr(XlAttribute::Measure)
                    .UByte(XlByte(XlErrorReport::eErrorPage))
                    .Attr(XlAttribute::ErrorReport)
                    .Op(XlOperator::BeginSession));
}

void Xl_WriteOpenDataSource(XlWriter& xl) { Xl_Emit(xl, kOpenDataSource); }
void Xl_WriteCloseDataSource(XlWriter& xl) { Xl_WriteOperator(xl, XlOperator::CloseDataSource); }
void Xl_WriteEndSession(XlWriter& xl) { Xl_WriteOperator(xl, XlOperator::EndSession); }

bool Xl_WriteBeginStoredStream(XlWriter& xl, const char* name, size_t dataSize)
{
    // The limit leaves room for the header line, so the sum below cannot wrap: the largest size
    // accepted is 0xFFFFFFEF. The test comes before the first write, because a BeginStream already
    // sent could not be taken back.
    if (dataSize > 0xFFFFFFFFull - kStoredStreamHeaderLength) {
        Xl_NoteStreamError(xl, XlStreamStatus::ValueTooLong);
        return false;
    }
    const DWORD length = static_cast<DWORD>(dataSize + kStoredStreamHeaderLength);
    WriteStreamNameOperator(xl, name, XlOperator::BeginStream);
    // The length goes out twice, as the StreamDataLength attribute and in the embedded-data
    // header, and both times it includes the header line: 100 recorded bytes announce 116. The
    // caller must then write exactly dataSize bytes, or the reader loses its place.
    Xl_Emit(
        xl,
        XlRun().UInt32(length).Attr(XlAttribute::StreamDataLength).Op(XlOperator::ReadStream).DataHeaderLong(length));
    Xl_WriteBytes(xl, kStoredStreamHeader, kStoredStreamHeaderLength);
    return true;
}

void Xl_WriteEndStream(XlWriter& xl) { Xl_WriteOperator(xl, XlOperator::EndStream); }

void Xl_WriteExecStream(XlWriter& xl, const char* name) { WriteStreamNameOperator(xl, name, XlOperator::ExecStream); }

void Xl_WriteRemoveStream(XlWriter& xl, const char* name)
{
    WriteStreamNameOperator(xl, name, XlOperator::RemoveStream);
}

void Xl_WriteEndPage(XlWriter& xl, WORD copies)
{
    XlPageState& page = xl.page;
    // Taken before this page is counted: an odd count means that the last sheet has only its front
    // used.
    const bool oddSide = (page.nSideCount & 1) != 0;
    DWORD sides = 1;
    // The first two cases bring the side count to an even number, the end of a sheet. With
    // bLastDoubleSides at 1, a count of 3 gains 3 and a count of 4 gains 2, both reaching 6.
    // Otherwise a page that ends its sheet adds 1 or 2, and an ordinary page adds 1.
    if (page.bLastDoubleSides == 1) sides = oddSide ? 3 : 2;  // one-sided: a pending back stays blank
    else if (page.fPageEndsSheet != 0) sides = oddSide ? 1 : 2;
    // Only this counter is multiplied by the copies: 2 copies of a page with 3 sides add 6 here
    // and 3 to nSideCount.
    page.nCopySideCount += copies * sides;
    page.nSideCount += sides;
    page.wLastCopies = copies;
    // The override changes only the PageCopies value written; the counters and wLastCopies keep
    // the caller's number.
    const WORD pageCopies = page.wCopiesOverride != 0 ? page.wCopiesOverride : copies;
    Xl_Emit(xl, XlRun().UInt16(pageCopies).Attr(XlAttribute::PageCopies).Op(XlOperator::EndPage));
}

void Xl_WriteSetPageOrigin(XlWriter& xl)
{
    Xl_Emit(xl, XlRun()
                    .SInt16XY(xl.page.ptPageOriginX, xl.page.ptPageOriginY)
                    .Attr(XlAttribute::PageOrigin)
                    .Op(XlOperator::SetPageOrigin));
}

void Xl_WriteSetPageRotation(XlWriter& xl, SHORT angle)
{
    Xl_Emit(xl, XlRun().SInt16(angle).Attr(XlAttribute::PageAngle).Op(XlOperator::SetPageRotation));
}

void Xl_WriteSetPageScale(XlWriter& xl, LONG scaleX, LONG scaleY)
{
    // The factors are passed on as ready-made real32 bit patterns, so 1000000 goes out as
    // 0x3F800000, which is 1.0.
    Xl_Emit(xl, XlRun()
                    .Real32XYBits(Xl_MillionthsToReal32(scaleX), Xl_MillionthsToReal32(scaleY))
                    .Attr(XlAttribute::PageScale)
                    .Op(XlOperator::SetPageScale));
}

const BeginPageTemplateItem* Xl_FindTemplateList(const char* listName, const XlWriter& xl)
{
    if (xl.beginPageTemplates == nullptr || listName == nullptr) return nullptr;
    // The scan relies on the closing entry with an empty name. The first match wins, and the
    // result points into the model data, not to a copy. An empty listName finds nothing, because
    // the loop stops before comparing it.
    for (const BeginPageTemplate* entry = xl.beginPageTemplates; entry->name[0] != '\0'; ++entry)
        if (FieldEquals(entry->name, sizeof entry->name, listName)) return entry->items;
    return nullptr;
}

int Xl_FindTemplateItem(const BeginPageTemplateItem* items, const char* key)
{
    // Accepting null lets a caller pass on the result of Xl_FindTemplateList without testing it.
    if (items == nullptr || key == nullptr) return -1;
    for (int i = 0; items[i].key[0] != '\0'; ++i)
        if (FieldEquals(items[i].key, sizeof items[i].key, key)) return i;
    return -1;
}

bool Xl_IsVendorUniqueText(const char* text) { return text != nullptr && std::strncmp(text, "VDU/", 4) == 0; }

bool Xl_WriteVendorUnique(XlWriter& xl, const char* text)
{
    // Tags are PCL XL data-type tags in decimal.
    constexpr DWORD kTagUInt32 = 194;
    constexpr DWORD kTagUByteArray = 200;
    constexpr DWORD kTagAttribute = 248;
    if (!Xl_IsVendorUniqueText(text)) return false;
    std::vector<VendorItem> items;
    if (!ParseVendorItems(text, items)) return false;
    // Check every number before anything is written, so that a refused text leaves no trace.
    std::vector<DWORD> numbers;
    // Each item adds a pair, its tag and its number, so item i is found at 2 * i and 2 * i + 1 in
    // the writing loop.
    for (const VendorItem& item : items) {
        DWORD tag = 0, number = 0;
        if (!DecimalOf(item.tag, tag)) return false;
        // Only the uint32 and attribute tags need a numeric value. For other tags the value stays
        // text and the number stays 0.
        if ((tag == kTagUInt32 || tag == kTagAttribute) && !DecimalOf(item.value, number)) return false;
        numbers.push_back(tag);
        numbers.push_back(number);
    }
    // An item with a tag other than these three writes nothing, yet the operator still follows. A
    // ubyte array takes the characters of the value as they stand, not a number parsed from them.
    for (size_t i = 0; i < items.size(); ++i) {
        const DWORD tag = numbers[2 * i];
        const DWORD number = numbers[2 * i + 1];
        if (tag == kTagUInt32) Xl_Emit(xl, XlRun().UInt32(number));
        else if (tag == kTagAttribute) Xl_Emit(xl, XlRun().AttrId(static_cast<BYTE>(number)));
        else if (tag == kTagUByteArray)
            Xl_WriteUByteArray(xl, reinterpret_cast<const BYTE*>(items[i].value.data()), items[i].value.size());
    }
    Xl_WriteOperator(xl, XlOperator::VendorUnique);
    return true;
}

BYTE Xl_CustomPaperMediaSize(int paperId)
{
    // Custom papers 512 to 541 are indexes 1 to 30; every other paper is index 0.
    const int index = paperId >= 512 && paperId <= 541 ? paperId - 511 : 0;
    // Paper 521 is index 10 and gives 140, and paper 530 gives 149. The next ten, 531 to 540, give
    // 200 to 209. Indexes 1 to 9 and 30 stay on the plain rule: 512 gives 51 and 541 gives 80.
    if (index >= 10 && index <= 19) return static_cast<BYTE>(130 + index);
    if (index >= 20 && index <= 29) return static_cast<BYTE>(180 + index);
    return static_cast<BYTE>(50 + index);
}
