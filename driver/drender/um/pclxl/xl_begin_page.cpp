// BeginPage: the page's media source, orientation, media size, media type and page mode, taken
// from the page settings and, where the model has them, its "BeginPage" templates, which may
// also put vendor-unique operators before the page.
#include "xl_session.h"

#include "xl_stream.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

struct MediaName {
    std::string_view name;
    BYTE value;
};

// MediaSize enumeration names the templates may give, with the values sent.
constexpr MediaName kMediaSizes[] = {
    {"eLetterPaper", 0},      {"eLegalPaper", 1},
    {"eA4Paper", 2},          {"eExecPaper", 3},
    {"eLedgerPaper", 4},      {"eA3Paper", 5},
    {"eCOM10Envelope", 6},    {"eMonarchEnvelope", 7},
    {"eC5Envelope", 8},       {"eDLEnvelope", 9},
    {"eJB4Paper", 10},        {"eJB5Paper", 11},
    {"eB5Envelope", 12},      {"eJPostcard", 14},
    {"eJDoublePostcard", 15}, {"eA5Paper", 16},
    {"eA6Paper", 17},         {"eJB6Paper", 18},
    {"JIS16K", 20},           {"JISExec", 21},
    {"e4x6inchPaper", 42},    {"e11x14inchPaper", 70},
    {"eDK8Paper", 140},       {"eYoukei4Paper", 151},
    {"eA3WidePaper", 185},    {"eSPFolio", 195},
    {"eEnvelopeChou3", 196},  {"eEnvelopeChou4", 197},
    {"eKAI_32", 198},         {"eKAI_16", 199},
    {"eKAI_8", 200},          {"eC6Envelope", 202},
    {"eISOB5Paper", 226},     {"eStatementPaper", 232},
    {"eFolioPaper", 233},     {"eFoolscapPaper", 234},
    {"eQuartoPaper", 235},    {"eUSGovtLetterPaper", 239},
    {"e12x18inchPaper", 246},
};

// MediaSource names; eAutoSelect is the default.
constexpr MediaName kMediaSources[] = {
    {"eAutoSelect", 1},    {"eManualFeed", 2},   {"eMultiPurposeTray", 3}, {"eUpperCassette", 4},
    {"eLowerCassette", 5}, {"eEnvelopeTray", 6}, {"eThirdCassette", 7},    {"eTray5", 255},
};
constexpr BYTE kDefaultMediaSource = 1;

constexpr SHORT kInTrayAuto = 7;
constexpr SHORT kInTray1 = 257;
constexpr int kOutPaperAsDocument = 357;
constexpr int kCustomPaperSize = 256;
constexpr SHORT kPaperA4 = 9;
// A template value is at most this long on either side of its comma.
constexpr size_t kMaxValuePart = 31;

const MediaName* FindMediaName(const MediaName* first, const MediaName* last, std::string_view name)
{
    for (const MediaName* row = first; row != last; ++row)
        if (row->name == name) return row;
    return nullptr;
}

bool IsCustomPaper(int id) { return (id >= 512 && id <= 541) || (id & 0x1000) != 0; }

enum class ValueKind { Numeric, VendorUnique, Name };

// The text of a template item, bounded by its field.
std::string_view ValueText(const BeginPageTemplateItem& item)
{
    return {item.value, strnlen(item.value, sizeof item.value)};
}

ValueKind Classify(std::string_view value)
{
    const std::string_view head = value.substr(0, value.find(','));
    bool digits = true;
    for (char c : head) digits = digits && c >= '0' && c <= '9';
    if (digits) return ValueKind::Numeric;
    return value.substr(0, 4) == "VDU/" ? ValueKind::VendorUnique : ValueKind::Name;
}

// A template value found for one of the page's attributes.
struct TemplateValue {
    const BeginPageTemplateItem* item = nullptr;
    ValueKind kind = ValueKind::Name;
    bool found() const { return item != nullptr; }
    std::string_view text() const { return ValueText(*item); }
};

TemplateValue LookUp(const XlWriter& xl, const char* listName, const char* key)
{
    const BeginPageTemplateItem* items = Xl_FindTemplateList(listName, xl);
    const int index = Xl_FindTemplateItem(items, key);
    if (index < 0) return {};
    TemplateValue value{&items[index], Classify(ValueText(items[index]))};
    return value;
}

// Writes a vendor-unique value at once. A refused text counts as no value at all.
void WriteIfVendorUnique(XlWriter& xl, TemplateValue& value)
{
    if (value.found() && value.kind == ValueKind::VendorUnique) {
        const std::string text(value.text());
        if (!Xl_WriteVendorUnique(xl, text.c_str())) value = {};
    }
}

bool ToNumber(std::string_view text, DWORD& number)
{
    char buffer[sizeof BeginPageTemplateItem::value] = {};
    text.copy(buffer, sizeof buffer - 1);
    return Xl_TryDecimalToInt(buffer, number);
}

// First number of a page list: leading spaces, an optional sign, decimal digits.
long FirstPageNumber(const char* list)
{
    if (list == nullptr) return 0;
    while (*list == ' ') ++list;
    const bool negative = *list == '-';
    if (*list == '-' || *list == '+') ++list;
    long number = 0;
    for (; *list >= '0' && *list <= '9' && number < 100000000; ++list) number = number * 10 + (*list - '0');
    return negative ? -number : number;
}

// The inter-sheet entry that makes this page a tab sheet, or null.
const XlInterSheetEntry* FindTabSheetEntry(XlWriter& xl, const XlDocumentSettings& doc)
{
    const XlInterSheetView* list = xl.host->InterSheetList();
    if (doc.bUsePerPageSet == 0 || list == nullptr || list->entries == nullptr) return nullptr;
    const XlPageState& page = xl.page;
    if (xl.host->TabPaperSetting() == 2) {
        if (page.fTabTextPage == 0 || page.nTabEntry >= list->pageCount) return nullptr;
        const XlInterSheetEntry& entry = list->entries[page.nTabEntry];
        return entry.fgUseTabPaper == 1 || entry.fgUseTabPaper == 2 ? &entry : nullptr;
    }
    const long sides = doc.nDuplex == 2 ? static_cast<long>(page.nSideCount) : static_cast<long>(page.nSideCount / 2);
    for (WORD i = 0; i < list->pageCount; ++i) {
        const XlInterSheetEntry& entry = list->entries[i];
        if (entry.fgUseTabPaper != 1 && entry.fgUseTabPaper != 2) continue;
        const long m = FirstPageNumber(entry.pageList);
        const bool tabMode = page.fTabMode != 0;
        if ((m == sides + 1 && entry.nPrintType != 0 && entry.nPrintType != 4) ||
            (m == sides && tabMode && entry.nPrintType == 0 && entry.hasTabText) ||
            (m == sides + 1 && tabMode && entry.nPrintType == 4 && entry.hasTabText))
            return &entry;
    }
    return nullptr;
}

BYTE MediaSourceValue(const TemplateValue& tray)
{
    if (!tray.found()) return kDefaultMediaSource;
    if (tray.kind == ValueKind::Numeric) {
        DWORD number = 0;
        return ToNumber(tray.text(), number) && number <= 0xFF ? static_cast<BYTE>(number) : kDefaultMediaSource;
    }
    const MediaName* row = FindMediaName(std::begin(kMediaSources), std::end(kMediaSources), tray.text());
    return row != nullptr ? row->value : kDefaultMediaSource;
}

// A size value that names no media size of the enumeration: a stock or paper the printer knows
// by no value (tab stock stands out beyond its base paper by the tab).
bool NamesNoMediaSize(const TemplateValue& size)
{
    if (!size.found() || size.kind != ValueKind::Name) return false;
    const std::string_view text = size.text();
    return FindMediaName(std::begin(kMediaSizes), std::end(kMediaSizes), text.substr(0, text.find(','))) == nullptr;
}

// The MediaSize value the size template gives; false when it gives none (the custom-paper code
// stands in).
bool MediaSizeValue(XlWriter& xl, const TemplateValue& size, int paperId, BYTE& value)
{
    if (!size.found() || size.kind == ValueKind::VendorUnique || paperId == kCustomPaperSize) return false;
    const std::string_view text = size.text();
    const size_t comma = text.find(',');
    const std::string_view head = text.substr(0, comma);
    const bool hasTail = comma != std::string_view::npos;
    const std::string_view tail = hasTail ? text.substr(comma + 1) : std::string_view();
    if (head.size() > kMaxValuePart || tail.size() > kMaxValuePart) return false;
    const bool fullBleed =
        hasTail && xl.host->ModelFeature(XlModelFeature::FullBleed) && xl.host->DocumentSettings().nFullBleed != 0;
    DWORD number = 0;
    if (size.kind == ValueKind::Name) {
        const MediaName* row = FindMediaName(std::begin(kMediaSizes), std::end(kMediaSizes), head);
        if (row == nullptr) return false;
        if (!fullBleed) {
            value = row->value;
            return true;
        }
        if (!ToNumber(tail, number)) return false;
    } else if (!ToNumber(fullBleed ? tail : head, number)) {
        return false;
    }
    if (number > 0xFF) return false;
    value = static_cast<BYTE>(number);
    return true;
}

void WritePageMode(XlWriter& xl, const XlPageSettings& page, bool modeList)
{
    xl.page.bLastDoubleSides = page.nDuplex;
    if (page.nDuplex == xl.page.bLastDuplexWritten) return;
    xl.page.bLastDuplexWritten = page.nDuplex;
    if (!modeList) return;
    if (page.nDuplex == 1) {
        Xl_Emit(xl, XlRun().UByte(XlByte(XlSimplexPageMode::eSimplexFrontSide)).Attr(XlAttribute::SimplexPageMode));
        return;
    }
    const bool portrait = page.nOrientation == 1;
    const bool longEdge = xl.host->IsPageLongEdgeBinding(portrait ? 1 : page.nOrientation);
    const XlDuplexPageMode mode =
        portrait == longEdge ? XlDuplexPageMode::eDuplexVerticalBinding : XlDuplexPageMode::eDuplexHorizontalBinding;
    Xl_Emit(xl, XlRun().UByte(XlByte(mode)).Attr(XlAttribute::DuplexPageMode));
}

}  // namespace

void Xl_StartPage(XlWriter& xl)
{
    XlPageSettings page{};
    if (xl.host->GetPageSettings(page)) Xl_WriteBeginPage(xl, page);
}

BYTE Xl_GetPageOrientation(XlWriter& xl, const XlPageSettings& page)
{
    BYTE orientation = page.nOrientation;
    if (xl.host->NupMode() == 0 && !xl.host->IsDriverBooklet()) {
        xl.page.wSheetOrientation = orientation;
    } else {
        if (xl.page.wSheetOrientation == 0) xl.page.bFirstOrientation = orientation;
        else orientation = xl.page.bFirstOrientation;
        xl.page.wSheetOrientation = orientation;
    }
    const bool rotated = page.bRotate180 != 0;
    if (orientation == 1)
        return XlByte(rotated ? XlOrientation::eReversePortrait : XlOrientation::ePortraitOrientation);
    return XlByte(rotated ? XlOrientation::eReverseLandscape : XlOrientation::eLandscapeOrientation);
}

void Xl_WriteBeginPage(XlWriter& xl, XlPageSettings& page)
{
    XlRenderHost& host = *xl.host;
    const XlDocumentSettings& doc = host.DocumentSettings();

    // The output paper "as the document paper" with a paper the model cannot print on (in
    // neither its output sizes nor its paper sizes): the model's default paper stands in. A
    // paper of the model's own table keeps its own media size.
    if (doc.nOutPaperSize == kOutPaperAsDocument && !IsCustomPaper(doc.nPaperSize) &&
        host.ModelItemKey(XlModelList::OutPaperSize, doc.nPaperSize) == nullptr &&
        host.ModelItemKey(XlModelList::PaperSize, doc.nPaperSize) == nullptr && host.DefaultPaperId() != -1) {
        page.nPaperSize = static_cast<SHORT>(host.DefaultPaperId());
        SHORT width = 0, length = 0;
        if (host.ModelPaperSize(page.nPaperSize, width, length)) {
            page.sizPaperCx = width;
            page.sizPaperCy = length;
        }
    }
    char paperKey[32] = {};
    int paperId = page.nPaperSize;
    bool havePaperKey = host.GetPagePaperName(page, paperKey, paperId) && !IsCustomPaper(paperId);
    paperKey[sizeof paperKey - 1] = '\0';
    const BYTE customCode = Xl_CustomPaperMediaSize(paperId);

    // Trays with media of their own decide the media type.
    if (host.ModelFeature(XlModelFeature::MediaTypeDetail)) {
        if (page.nDefaultSource == kInTrayAuto) page.nMediaType = doc.nAutoTrayPaperType2;
        else if (static_cast<unsigned>(page.nDefaultSource - kInTray1) <= 9)
            page.nMediaType = doc.nTrayPaperType2[page.nDefaultSource - kInTray1];
    }

    TemplateValue tray, size, mediaType;
    bool modeList = false;
    // The stock's own size, 0.1 mm: the tab stock of a tab sheet, or the paper of a page whose
    // size value names no enumerated size.
    LONG stockWidth = 0, stockLength = 0;
    if (xl.beginPageTemplates != nullptr) {
        if (const char* key = host.ModelItemKey(XlModelList::InTray, page.nDefaultSource))
            tray = LookUp(xl, "BP_InTray", key);
        WriteIfVendorUnique(xl, tray);

        if (const XlInterSheetEntry* tab = FindTabSheetEntry(xl, doc)) {
            const XlInterSheetView* list = host.InterSheetList();
            const int stock = tab->fgUseTabPaper - 1;
            const SHORT tabPaper = list->tabPaperSize[stock];
            paperId = tabPaper;
            stockWidth = list->tabPaperWidth[stock];
            stockLength = list->tabPaperLength[stock];
            size = LookUp(xl, "BP_OutPaperSize", tabPaper == kPaperA4 ? "A4TAB" : "LetterTAB");
        } else if (havePaperKey) {
            size = LookUp(xl, "BP_OutPaperSize", paperKey);
            // A paper the printer knows by no enumerated size (a tab paper chosen as the paper size,
            // a wide or special size) goes out on its own size.
            SHORT width = 0, length = 0;
            if (NamesNoMediaSize(size) && paperId != kCustomPaperSize && host.ModelPaperSize(paperId, width, length)) {
                stockWidth = width;
                stockLength = length;
            }
        }
        WriteIfVendorUnique(xl, size);

        if (Xl_FindTemplateList("BP_MediaType", xl) != nullptr)
            if (const char* key = host.ModelItemKey(XlModelList::MediaType, page.nMediaType))
                mediaType = LookUp(xl, "BP_MediaType", key);
        WriteIfVendorUnique(xl, mediaType);

        modeList = Xl_FindTemplateList("BP_DoubleSides", xl) != nullptr;
    }

    XlRun run;
    const bool trayVendorUnique = tray.found() && tray.kind == ValueKind::VendorUnique;
    if (static_cast<WORD>(page.nDefaultSource) != xl.page.wLastInTray && !trayVendorUnique) {
        xl.page.wLastInTray = static_cast<WORD>(page.nDefaultSource);
        run.UByte(MediaSourceValue(tray)).Attr(XlAttribute::MediaSource);
    }
    run.UByte(Xl_GetPageOrientation(xl, page)).Attr(XlAttribute::Orientation);
    BYTE mediaSize = customCode;
    if (MediaSizeValue(xl, size, paperId, mediaSize)) {
        run.UByte(mediaSize).Attr(XlAttribute::MediaSize);
    } else if (stockWidth > 0 && stockLength > 0 && stockWidth <= 0xFFFF && stockLength <= 0xFFFF &&
               !(size.found() && size.kind == ValueKind::VendorUnique)) {
        // A stock or paper that has no size of the enumeration (a tab stands out beyond the base
        // paper) is given its own size, so that nothing of the page is cut off; the custom-paper
        // code would print it on the custom size the person stored.
        run.Real32XY(static_cast<float>(stockWidth) / 10.0f, static_cast<float>(stockLength) / 10.0f)
            .Attr(XlAttribute::CustomMediaSize)
            .UByte(XlByte(XlMeasure::eMillimeter))
            .Attr(XlAttribute::CustomMediaSizeUnits);
    } else {
        run.UByte(customCode).Attr(XlAttribute::MediaSize);
    }
    Xl_Emit(xl, run);

    if (static_cast<WORD>(page.nMediaType) != xl.page.wLastMediaType) {
        xl.page.wLastMediaType = static_cast<WORD>(page.nMediaType);
        if (mediaType.found() && mediaType.kind == ValueKind::Name) {
            const std::string_view text = mediaType.text();
            Xl_WriteUByteArray(xl, reinterpret_cast<const BYTE*>(text.data()), text.size());
            Xl_WriteAttribute(xl, XlAttribute::MediaType);
        }
    }
    WritePageMode(xl, page, modeList);
    Xl_WriteOperator(xl, XlOperator::BeginPage);
}
