// The domains of the named settings: one table, read with the model that supplies the ranges and
// option tables of its description data.
#include "model/setting_domains.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <unordered_map>

#include "model/model_items.h"
#include "model/option_lists.h"

namespace {

enum class Source {
    Record,                // the record's own bookkeeping
    Fixed,                 // `low` to `high`
    FixedChoices,          // one of `ids`
    ModelLong,             // the model's LONG pair at `minimum` and `maximum`
    ModelShort,            // the model's SHORT pair at `minimum` and `maximum`
    ModelTable,            // the ids of the option table whose pointer lies at `table`
    BindingEdge,           // the binding positions of the model's "BindingEdge_MFP" list
    HorizontalResolution,  // the horizontal resolutions of the model's "Resolution" table
    VerticalResolution,    // its vertical resolutions
    CombinedResolution,    // its combined values
    ResolutionId,          // the ids of its items
    InchWidth,             // the custom paper width range in the unit of the inch fields
    InchLength,            // the custom paper length range in that unit
};

struct DomainRow {
    std::string_view key;
    Source source;
    LONG low = 0, high = 0;
    size_t minimum = 0, maximum = 0;  // ModelLong, ModelShort: offsets in ModelRecord
    size_t table = 0;                 // ModelTable: offset of the table pointer in ModelRecord
    std::span<const LONG> ids = {};   // FixedChoices
};

constexpr DomainRow Record(std::string_view key) { return {key, Source::Record}; }
constexpr DomainRow Flag(std::string_view key) { return {key, Source::Fixed, 0, 1}; }
constexpr DomainRow Fixed(std::string_view key, SettingRange range)
{
    return {key, Source::Fixed, range.low, range.high};
}
constexpr DomainRow ModelLong(std::string_view key, size_t minimum, size_t maximum)
{
    return {key, Source::ModelLong, 0, 0, minimum, maximum};
}
constexpr DomainRow ModelShort(std::string_view key, size_t minimum, size_t maximum)
{
    return {key, Source::ModelShort, 0, 0, minimum, maximum};
}
constexpr DomainRow Table(std::string_view key, size_t table) { return {key, Source::ModelTable, 0, 0, 0, 0, table}; }
constexpr DomainRow Choices(std::string_view key, std::span<const LONG> ids)
{
    return {key, Source::FixedChoices, 0, 0, 0, 0, 0, ids};
}

// The pattern sizes the copy-protect page offers: small, normal and large.
constexpr LONG kPatternSizes[] = {0, 1, 3};
// The pages per sheet: two, four, six, nine and sixteen, and the posters of 2x2, 3x3 and 4x4.
constexpr LONG kPagesPerSheet[] = {1, 2, 3, 4, 5, 7, 8, 9};
// The copy-protect colours: black, magenta and cyan.
constexpr LONG kCopyProtectColors[] = {1, 6, 7};
// The raster compressions: delta row and JPEG.
constexpr LONG kCompressions[] = {3, 4};

#define MODEL_AT(field) offsetof(ModelRecord, field)

const DomainRow kDomains[] = {
    // The record's header, size and checksum identify and protect it; the printer handle is
    // filled in by whoever hands the record on.
    Record("dmExtraHeader.dwSize"),
    Record("dmExtraHeader.dwSignature"),
    Record("dmExtraHeader.dwVersion"),
    Record("dwRecordSize"),
    Record("szModelCode"),
    Record("szPdlName"),
    Record("hPrinter"),
    Record("dwChecksum"),
    // The settings the pages show as check boxes or on/off choices.
    Flag("bScaleAuto"),
    Flag("bCollate"),
    Flag("bJobOffset"),
    Flag("bPaperOption1"),
    Flag("bPaperOption2"),
    Flag("bNup"),
    Flag("bNupBorder_ui"),
    Flag("bRotate180"),
    Flag("bStopBlankPaper"),
    Flag("bChapterMode"),
    Flag("bMusenToji"),
    Flag("bBookletBorder"),
    Flag("bBinding"),
    Flag("bBindingSame"),
    Flag("bImgShift"),
    Flag("bImgShiftBackAuto"),
    Flag("bStaple"),
    Flag("bPunch"),
    Flag("bCenterStapleFold"),
    Flag("bCenterErase"),
    Flag("bFolding"),
    Flag("bTrim"),
    Flag("bLayout"),
    Flag("bPageLoop"),
    Flag("bPileMode"),
    Flag("bTandem"),
    Flag("bPerfectBinding"),
    Flag("bTABImageShift"),
    Flag("bCoverDuplex"),
    Flag("bCoverTrim"),
    Flag("bFrontCover"),
    Flag("bBackCover"),
    Flag("bOHP"),
    Flag("CoverMFP.bPIFCover"),
    Flag("CoverMFP.bPIBCover"),
    Flag("CoverMFP.bUsePerPageSet"),
    Flag("bWmk"),
    Flag("WmkInfo.bBkGrnd"),
    Flag("WmkInfo.bFstPg"),
    Flag("WmkInfo.bMultiStamp"),
    Flag("bHeadFooter"),
    Flag("bNumbering"),
    Flag("bCopyProtect"),
    Flag("bStamp"),
    Flag("bTimeDate"),
    Flag("bSerialNo"),
    Flag("bDistributionNumber"),
    Flag("DateTimePageNo.bDateTime"),
    Flag("DateTimePageNo.bPageNo"),
    Flag("bOverlay"),
    Flag("bCreateForm"),
    Flag("DevOvlInfo.bDevOvlSurfacePrint"),
    Flag("DevOvlInfo.bDevOvlBackPrint"),
    Flag("DevOvlInfo.bDevOvlSameSurface"),
    Flag("bGlossyMode"),
    Flag("bTonerSave"),
    Flag("bPoint4Char"),
    Flag("bDiminBarcode"),
    Flag("bColorSeparation"),
    Flag("bSmoothing"),
    Flag("bDraftPrint"),
    Flag("bThinning"),
    Flag("bPrintBlack"),
    Flag("bRectOutMode"),
    // The units of the custom size, the binding shift and the image shift: millimetres or inches.
    Flag("byUnitInUserDefPaper"),
    Flag("byUnitOutUserDefPaper"),
    Flag("byBindingUnit"),
    Flag("byImageShiftUnit"),
    // The lists the pages offer of their own, numbered from 0.
    Fixed("nPageLayout", {0, 7}),
    Fixed("nNumberingType", {0, 1}),
    Fixed("nNumberingColor", {0, 2}),
    Fixed("nNumberingMode", {0, 1}),
    Fixed("nHFE_PagetoPrint", {0, 1}),
    Fixed("nStampType", {0, 1}),
    Fixed("nTimeFormat", {0, 2}),
    Fixed("nPattern", {0, 1}),
    Choices("nPatternSize", kPatternSizes),
    Fixed("nFormLaying", {0, 1}),
    Fixed("DevOvlInfo.DevOvlSurface.nDevOvlColor", {0, 8}),
    Fixed("DevOvlInfo.DevOvlSurface.nDevOvlPlacement", {0, 2}),
    Fixed("DevOvlInfo.DevOvlBack.nDevOvlColor", {0, 8}),
    Fixed("DevOvlInfo.DevOvlBack.nDevOvlPlacement", {0, 2}),
    Fixed("DevOvlInfo.nDevOvlPages", {0, 1}),
    Fixed("ColorAdjustMFP.nMatchType", {0, 2}),
    Fixed("nSelectTwoColors", {0, 5}),
    Fixed("nColorPattern", {0, 1}),
    Fixed("nColorGraphics", {0, 1}),
    Fixed("nTTFont", {0, 1}),
    Fixed("nFontDownLoad", {0, 3}),
    // The lists the pages offer of their own, numbered from 1 or with gaps.
    Choices("nNup", kPagesPerSheet),
    Fixed("bPageBorder", {1, 2}),
    Fixed("nBookletOrder", {1, 2}),
    Fixed("nCoverMode", {1, 4}),
    Fixed("nCoverTray", {1, 14}),
    Fixed("nFrontCoverMode", {1, 5}),  // 1 to 3 made by the driver, 4 and 5 by the printer
    Fixed("nBackCoverMode", {1, 5}),
    Fixed("WmkInfo.nStyle", {1, 4}),
    Fixed("WmkInfo.wFrame", {1, 3}),
    Fixed("nHFE_TextColor", {1, 7}),
    Fixed("nHFE_HeaderPos", {1, 3}),
    Fixed("nHFE_FooterPos", {1, 3}),
    Fixed("nFixedStamp", {1, 8}),
    Fixed("nDateFormat", {0, 4}),
    Choices("nCPE_CP_Color", kCopyProtectColors),
    Choices("nCPE_SS_Color", kCopyProtectColors),
    Fixed("DateTimePageNo.nDT_PagetoPrint", {1, 2}),
    Fixed("DateTimePageNo.nDT_Color", {1, 7}),
    Fixed("DateTimePageNo.bPN_PageNumFormat", {0, 4}),
    Fixed("ColorAdjustMFP.EachEtc.nMatchBalance", {1, 3}),
    Fixed("ColorAdjustMFP.EachEtc.nScreenSmooth", {1, 3}),
    Choices("nCompressMode", kCompressions),
    // Fixed ranges: the orientation's two values and the watermark's edit fields.
    Fixed("nOrientation", {1, 2}),
    Fixed("WmkInfo.wSize", kWatermarkSizeRange),
    Fixed("WmkInfo.nAngle", kWatermarkAngleRange),
    Fixed("WmkInfo.ptWmkPos.x", kWatermarkPositionRange),
    Fixed("WmkInfo.ptWmkPos.y", kWatermarkPositionRange),
    // The ranges of the description data.
    ModelLong("nScale", MODEL_AT(ZoomMin), MODEL_AT(ZoomMax)),
    ModelShort("nCopies", MODEL_AT(CopiesMin), MODEL_AT(CopiesMax)),
    ModelShort("nNumberingStartNum", MODEL_AT(NME_StartNumberMin), MODEL_AT(NME_StartNumberMax)),
    ModelLong("nMonoDensity", MODEL_AT(Dnst_DensityMin), MODEL_AT(Dnst_DensityMax)),
    ModelLong("nMonoBrightness", MODEL_AT(ColAdj_BrightnessMin), MODEL_AT(ColAdj_BrightnessMax)),
    ModelLong("nMonoContrast", MODEL_AT(ColAdj_ContrastMin), MODEL_AT(ColAdj_ContrastMax)),
    // The custom paper size, document and output, in the ranges of the Custom Size dialog: 0.1 mm
    // and the inch unit of the model's paper figures.
    ModelShort("sizInUserDefPaperMM.cx", MODEL_AT(UserPaper_WidthMin), MODEL_AT(UserPaper_WidthMax)),
    ModelShort("sizInUserDefPaperMM.cy", MODEL_AT(UserPaper_LengthMin), MODEL_AT(UserPaper_LengthMax)),
    ModelShort("sizOutUserDefPaperMM.cx", MODEL_AT(UserPaper_WidthMin), MODEL_AT(UserPaper_WidthMax)),
    ModelShort("sizOutUserDefPaperMM.cy", MODEL_AT(UserPaper_LengthMin), MODEL_AT(UserPaper_LengthMax)),
    {"sizInUserDefPaperIN.cx", Source::InchWidth},
    {"sizInUserDefPaperIN.cy", Source::InchLength},
    {"sizOutUserDefPaperIN.cx", Source::InchWidth},
    {"sizOutUserDefPaperIN.cy", Source::InchLength},
    // The choices of the model's option tables.
    Table("nOutputMethod", MODEL_AT(OutputMethodTable)),
    Table("nPaperSize", MODEL_AT(PaperSizeTable)),
    Table("nOutPaperSize", MODEL_AT(OutPaperSizeTable)),
    Table("nDefaultSource", MODEL_AT(InTrayTable)),
    Table("nFrontCoverTray", MODEL_AT(FCoverTrayTable)),
    Table("nBackCoverTray", MODEL_AT(BCoverTrayTable)),
    Table("nOHPTray", MODEL_AT(OHPIntTrayTable)),
    Table("CoverMFP.nPIFCoverTray", MODEL_AT(PIFrontCoverTable)),
    Table("CoverMFP.nPIBCoverTray", MODEL_AT(PIBackCoverTable)),
    Table("nMediaType", MODEL_AT(MediaTypeTable)),
    Table("nDuplex", MODEL_AT(DoubleSidesTable)),
    Table("nStapleMode", MODEL_AT(StapleTable)),
    Table("nPunchNum", MODEL_AT(HolePunchTable)),
    Table("nOutBin", MODEL_AT(OutputTrayTable)),
    Table("nOutputMode", MODEL_AT(OutputOrderTable)),
    Table("nFoldingMode", MODEL_AT(FoldingTable)),
    Table("nLayoutMode", MODEL_AT(CombinationTable)),
    Table("nOHPMode", MODEL_AT(OHP_InterleaveTable)),
    Table("nNumberingDensity", MODEL_AT(NME_DensityTable)),
    Table("nColorMode", MODEL_AT(SelectColorTable)),
    Table("nSmoothing", MODEL_AT(Smoothing_opTable)),
    Table("nThinning", MODEL_AT(Thinning_opTable)),
    Table("nThinningArea", MODEL_AT(ThinningAreaTable)),
    {"nBinding", Source::BindingEdge},
    {"nResoH", Source::HorizontalResolution},
    {"nResoV", Source::VerticalResolution},
    {"nResoHV", Source::CombinedResolution},
    {"byResolution", Source::ResolutionId},
};

#undef MODEL_AT

// The row of a key: a record is checked a field at a time, each field's row looked up by name.
const DomainRow* FindRow(std::string_view key)
{
    static const std::unordered_map<std::string_view, const DomainRow*> rows = [] {
        std::unordered_map<std::string_view, const DomainRow*> byKey;
        for (const DomainRow& row : kDomains) byKey.emplace(row.key, &row);
        return byKey;
    }();
    const auto found = rows.find(key);
    return found != rows.end() ? found->second : nullptr;
}

template <typename T>
T ModelValue(const ModelRecord* model, size_t offset)
{
    T value{};
    std::memcpy(&value, reinterpret_cast<const BYTE*>(model) + offset, sizeof value);
    return value;
}

// The display name of an option record (every model table's records carry one).
std::u16string RecordName(const void* record)
{
    WCHAR name[kOptionNameChars];
    Mdl_GetListRecordName(record, name);
    return name;
}

// The choices of an option table: every record up to the one with an empty key.
std::vector<SettingChoice> TableChoices(void* table)
{
    std::vector<SettingChoice> choices;
    for (int i = 0; const void* record = Mdl_ListRecordAt(table, i); ++i)
        choices.push_back({Mdl_ListRecordId(record), RecordName(record)});
    return choices;
}

// The binding positions of the "BindingEdge_MFP" list: its items name the positions by key, and
// the built-in table gives each key's position.
std::vector<SettingChoice> BindingChoices(const ModelRecord* model)
{
    std::vector<SettingChoice> choices;
    for (const OptionListItem* item = model->BindingEdge_MFPTable; item && item->key[0]; ++item)
        if (const OptionListItem* position = Mdl_FindItemByKey(Mdl_BindingPositionTable(), item->key))
            choices.push_back({position->id, RecordName(item)});
    return choices;
}

// A name of at most kShortNameChars units, ended by a zero unit when shorter.
std::u16string ShortName(const WCHAR* name)
{
    size_t length = 0;
    while (length < kShortNameChars && name[length]) ++length;
    return std::u16string(name, length);
}

// The items of the model's "Resolution" table by their ids (positions), named as the Quality page
// names them.
std::vector<SettingChoice> ResolutionIdChoices(const ModelRecord* model)
{
    std::vector<SettingChoice> choices;
    for (const ResolutionItem* item = model->ResolutionTable; item && item->key[0]; ++item)
        choices.push_back({Mdl_ListRecordId(item), ShortName(item->name)});
    return choices;
}

// One value of the model's "Resolution" table's items (a resolution along one axis, or the
// combined value), each once, named by the first item that has it.
std::vector<SettingChoice> ResolutionChoices(const ModelRecord* model, SHORT ResolutionItem::*value)
{
    std::vector<SettingChoice> choices;
    for (const ResolutionItem* item = model->ResolutionTable; item && item->key[0]; ++item) {
        const LONG dpi = item->*value;
        if (std::none_of(choices.begin(), choices.end(), [dpi](const SettingChoice& c) { return c.id == dpi; }))
            choices.push_back({dpi, ShortName(item->name)});
    }
    return choices;
}

}  // namespace

bool SettingDomain::Accepts(long long value) const
{
    switch (kind) {
    case Kind::Type: return true;
    case Kind::Record: return false;
    case Kind::Range: return value >= low && value <= high;
    case Kind::Choices:
        return std::any_of(choices.begin(), choices.end(), [&](const SettingChoice& c) { return c.id == value; });
    }
    return false;
}

std::u16string SettingDomain::NameOf(long long value) const
{
    for (const SettingChoice& choice : choices)
        if (choice.id == value) return choice.name;
    return {};
}

LONG Mdl_InchFieldUnits(const ModelRecord* model) { return model && model->PaperSizeFigureMFP ? 1000 : 100; }

// 254 tenths of a millimetre make an inch: the least inch value not below the length, the greatest
// not above it, so that the inch range lies within the millimetre range.
LONG Mdl_InchMinimum(LONG tenths, LONG unitsPerInch)
{
    return static_cast<LONG>((static_cast<long long>(tenths) * unitsPerInch + 253) / 254);
}
LONG Mdl_InchMaximum(LONG tenths, LONG unitsPerInch)
{
    return static_cast<LONG>(static_cast<long long>(tenths) * unitsPerInch / 254);
}

LONG Mdl_InchFromMetric(LONG tenths, LONG unitsPerInch)
{
    return static_cast<LONG>((static_cast<long long>(tenths) * unitsPerInch + 127) / 254);
}
LONG Mdl_MetricFromInch(LONG inch, LONG unitsPerInch)
{
    return static_cast<LONG>((static_cast<long long>(inch) * 254 + unitsPerInch / 2) / unitsPerInch);
}

SettingDomain Mdl_SettingDomain(std::string_view key, const ModelRecord* model)
{
    SettingDomain domain;
    const DomainRow* row = FindRow(key);
    if (!row) return domain;
    auto range = [&](LONG low, LONG high) {
        if (low > high) return;  // the model gives no range
        domain.kind = SettingDomain::Kind::Range;
        domain.low = low;
        domain.high = high;
    };
    switch (row->source) {
    case Source::Record: domain.kind = SettingDomain::Kind::Record; break;
    case Source::Fixed: range(row->low, row->high); break;
    case Source::FixedChoices:
        for (const LONG id : row->ids) domain.choices.push_back({id, {}});
        break;
    case Source::ModelLong:
        if (model) range(ModelValue<LONG>(model, row->minimum), ModelValue<LONG>(model, row->maximum));
        break;
    case Source::ModelShort:
        if (model) range(ModelValue<SHORT>(model, row->minimum), ModelValue<SHORT>(model, row->maximum));
        break;
    case Source::ModelTable:
        if (void* table = model ? ModelValue<void*>(model, row->table) : nullptr) domain.choices = TableChoices(table);
        break;
    case Source::BindingEdge:
        // A model that binds on the printer's own edges names them per sheet orientation.
        if (model && !model->BindingEdge) domain.choices = BindingChoices(model);
        break;
    case Source::HorizontalResolution:
        if (model) domain.choices = ResolutionChoices(model, &ResolutionItem::horizontalDpi);
        break;
    case Source::VerticalResolution:
        if (model) domain.choices = ResolutionChoices(model, &ResolutionItem::verticalDpi);
        break;
    case Source::CombinedResolution:
        if (model) domain.choices = ResolutionChoices(model, &ResolutionItem::combinedValue);
        break;
    case Source::ResolutionId:
        if (model) domain.choices = ResolutionIdChoices(model);
        break;
    case Source::InchWidth:
    case Source::InchLength:
        if (model) {
            const bool width = row->source == Source::InchWidth;
            const LONG unitsPerInch = Mdl_InchFieldUnits(model);
            range(Mdl_InchMinimum(width ? model->UserPaper_WidthMin : model->UserPaper_LengthMin, unitsPerInch),
                  Mdl_InchMaximum(width ? model->UserPaper_WidthMax : model->UserPaper_LengthMax, unitsPerInch));
        }
        break;
    }
    if (!domain.choices.empty()) domain.kind = SettingDomain::Kind::Choices;
    return domain;
}
