// Per-page settings at print time: the handlers of the templates "Embeded_1" and "Embeded_2",
// which write one "PerPageSet" line (and the inserter and user-media lines) per entry of the
// job's per-page list, and the per-page variables those lines use.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "pjl_header.h"
#include "pjl_page_ranges.h"

namespace {

struct PerPageMedia {
    const char* key;
    const char* kind;
    const char* weight;
    const char* color;
    const char* prePrinted;
};
constexpr PerPageMedia kPerPageMedia[] = {
    {"Plain", "PAPER", "NORMAL", "NONE", "OFF"},         {"Special", "SPECIAL", "NORMAL", "NONE", "OFF"},
    {"Envelope", "ENVELOPE", "NORMAL", "NONE", "OFF"},   {"Letterhead", "LETTERHEAD", "NORMAL", "NONE", "OFF"},
    {"OHP", "TRANSPARENCY", "NORMAL", "NONE", "OFF"},    {"SingleSided", "SINGLESIDEDONLY", "NORMAL", "NONE", "OFF"},
    {"PlainPaper2nd", "PAPER", "NORMAL", "NONE", "ON"},  {"Thick1", "PAPER", "THICK", "NONE", "OFF"},
    {"Thick2", "PAPER", "THICK2", "NONE", "OFF"},        {"Thick3", "PAPER", "THICK3", "NONE", "OFF"},
    {"Thick4", "PAPER", "THICK4", "NONE", "OFF"},        {"Thick1_2nd", "PAPER", "THICK", "NONE", "ON"},
    {"Thick2_2nd", "PAPER", "THICK2", "NONE", "ON"},     {"Thick3_2nd", "PAPER", "THICK3", "NONE", "ON"},
    {"Thick4_2nd", "PAPER", "THICK4", "NONE", "ON"},     {"Color", "PAPER", "NORMAL", "OTHER", "OFF"},
    {"Thick1Plus", "PAPER", "THICKPLUS", "NONE", "OFF"}, {"Thick1Plus_2nd", "PAPER", "THICKPLUS", "NONE", "ON"},
};
constexpr PerPageMedia kDefaultMedia = {"", "PAPER", "NORMAL", "NONE", "OFF"};

int TabPaperMode() { return UsesTabPaperSetting(Rnd_Model(), TabPaperSetting::DriverTabSheets) ? 2 : 1; }

const InterSheetList* WorkingList(const RenderPdev* pdev)
{
    return static_cast<const InterSheetList*>(pdev->perPageList);
}

const ISPerPage* CurrentEntry(const RenderPdev* pdev)
{
    const InterSheetList* list = WorkingList(pdev);
    if (list == nullptr || list->pages == nullptr || pdev->perPageIndex < 0 || pdev->perPageIndex >= list->pageCount)
        return nullptr;
    return &list->pages[pdev->perPageIndex];
}

SHORT EntryTray(const ISPerPage& entry, const OEMDEV& oem)
{
    return entry.nPaperSource == 0x7FFF ? oem.nDefaultSource : static_cast<SHORT>(entry.nPaperSource);
}

const AllInTrayRow* TrayRow(SHORT tray)
{
    for (const AllInTrayRow* row = Mdl_AllInTrayTable(); row != nullptr && row->key[0] != '\0'; ++row)
        if (row->id == tray) return row;
    return nullptr;
}

const PerPageMedia& MediaOf(SHORT tray, const OEMDEV& oem)
{
    const LONG mediaType = Mdl_GetTrayMediaType(nullptr, tray, &oem);
    for (const OptionValueItem* item = Rnd_Model()->MediaTypeTable; item != nullptr && item->key[0] != '\0'; ++item) {
        if (item->id != mediaType) continue;
        for (const PerPageMedia& row : kPerPageMedia)
            if (std::strcmp(row.key, item->key) == 0) return row;
    }
    return kDefaultMedia;
}

const char* EntryStaple(const ISPerPage& e, const OEMDEV& o)
{
    if (e.nStaple == 255) return o.bCenterStapleFold ? "CENTER" : StapleText(o.bStaple ? o.nStapleMode : 0);
    if (e.nStaple == 1) return StapleText(o.nStapleMode);
    if (e.nStaple == 261) return "LEFT1POINT";
    if (e.nStaple == 262) return "RIGHT1POINT";
    if (e.nStaple >= 263 && e.nStaple <= 265) return "ANY2POINT";
    return e.nStaple == 266 ? "CENTER" : "OFF";
}
const char* EntryPunch(const ISPerPage& e, const OEMDEV& o)
{
    if (!Rnd_Model()->PPS_HolePunch) return "OFF";
    if (e.nHolePunch == 255) return PunchText(o.bPunch ? o.nPunchNum : 0);
    return e.nHolePunch == 1 ? PunchText(o.nPunchNum) : "OFF";
}
std::string TabText(const InterSheetList& list, const ISPerPage& e)
{
    if (e.fgUseTabPaper != 1 && e.fgUseTabPaper != 2) return "NONE";
    const LONG tabs = (e.fgUseTabPaper == 1 ? list.tab1 : list.tab2).nNumberOfTab;
    if (tabs == 1) return "TAB";
    return tabs >= 2 && tabs <= 15 ? "TAB" + std::to_string(tabs) : "NONE";
}
const char* BindingSide(const OEMDEV& o)
{
    const BYTE position = Mdl_GetBindingPosition(Rnd_Model(), o.nOrientation, &o);
    if (position == 1 || position == 5 || position == 16) return "RIGHT";
    return position == 2 || position == 6 || position == 17 ? "TOP" : "LEFT";
}

// Writes the line of the first template of the list with that name, or of every such template.
void WriteFromTemplatesNamed(RenderPdev* pdev, const char* name, bool everyOne)
{
    const auto* templates = static_cast<const CommandTemplate*>(pdev->pjlStartTemplates);
    for (unsigned i = 0; templates != nullptr && templates[i].name[0] != '\0'; ++i) {
        // The first byte is compared before the name: the list is walked for every entry.
        if (templates[i].name[0] != name[0] || std::strcmp(templates[i].name, name) != 0) continue;
        Rnd_ExpandNamedLine(pdev, static_cast<const TemplateLine*>(templates[i].lines), name);
        if (!everyOne) return;
    }
}

// Both handlers: a working copy of the list, renumbered, one pass over its entries.
void EmitPerPage(RenderPdev* pdev, unsigned index, bool multi)
{
    const auto* list = static_cast<const InterSheetList*>(pdev->interSheetList);
    const auto* templates = static_cast<const CommandTemplate*>(pdev->pjlStartTemplates);
    if (!pdev->currentBlock->oem.CoverMFP.bUsePerPageSet || list == nullptr || list->pages == nullptr ||
        list->pageCount <= 0 || templates == nullptr)
        return;
    const unsigned count = static_cast<unsigned>(list->pageCount);
    InterSheetList header = *list;
    std::vector<ISPerPage> entries(list->pages, list->pages + count);
    std::vector<char> textBlock(static_cast<size_t>(count) * 21, 0);
    auto* texts = reinterpret_cast<char(*)[21]>(textBlock.data());
    std::vector<DWORD> flags(count, 0);
    std::vector<char*> textPointers(count);
    for (unsigned i = 0; i < count; ++i) textPointers[i] = texts[i];
    Rnd_BuildPerPageRanges(entries.data(), count, TabPaperMode(), texts, flags.data());
    header.pages = entries.data();
    std::vector<BYTE> printTypes(count);
    for (unsigned i = 0; i < count; ++i) printTypes[i] = static_cast<BYTE>(flags[i]);
    pdev->perPageList = &header;
    pdev->perPageRanges = textPointers.data();
    pdev->perPagePrintTypes = printTypes.data();
    const auto* lines = static_cast<const TemplateLine*>(templates[index].lines);
    // The inserter trays as the description data numbers them.
    const SHORT firstInserter = Rnd_TrayIdOfKey("PITray1", 1001), lastInserter = Rnd_TrayIdOfKey("PITray5", 1005);
    for (unsigned j = 0; j < count; ++j) {
        pdev->perPageIndex = static_cast<SHORT>(j);
        const ISPerPage& entry = entries[j];
        Rnd_ExpandNamedLine(pdev, lines, "PerPageSet");
        if (Rnd_Model()->PPS_InsertPage) {
            if (multi) Rnd_ExpandNamedLine(pdev, lines, "PPSInsertPages");
            else if (!entry.fgUseTabPaper && entry.nPaperSource >= firstInserter &&
                     entry.nPaperSource <= lastInserter && entry.nInsertSheets > 1)
                WriteFromTemplatesNamed(pdev, "PPSInsertPage", false);
        }
        if (entry.nEntryPaperNameIndex != 0) WriteFromTemplatesNamed(pdev, "PPSUserMediaName", true);
    }
    pdev->perPageList = nullptr;
    pdev->perPageRanges = nullptr;
    pdev->perPagePrintTypes = nullptr;
    pdev->perPageIndex = 0;
}

}  // namespace

void Rnd_EmitPerPageSets(RenderPdev* pdev, unsigned index) { EmitPerPage(pdev, index, false); }
void Rnd_EmitPerPageSetsMulti(RenderPdev* pdev, unsigned index) { EmitPerPage(pdev, index, true); }

int Rnd_FormatPPSParam2(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr) return 0;
    const OEMDEV& o = *r.oem;
    const InterSheetList& list = *WorkingList(r.pdev);
    const DWORD flag = r.pdev->perPagePrintTypes ? r.pdev->perPagePrintTypes[r.pdev->perPageIndex] : 0;
    const SHORT tray = EntryTray(*e, o);
    const AllInTrayRow* row = TrayRow(tray);
    const PerPageMedia& media = MediaOf(tray, o);
    const char* duplex = flag == 2 ? "ON" : flag == 3 ? (Is(o.nDuplex, PrintType::Simplex) ? "OFF" : "ON") : "OFF";
    const char* pages = r.pdev->perPageRanges ? r.pdev->perPageRanges[r.pdev->perPageIndex] : "";
    char text[512];
    std::snprintf(text, sizeof text, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s",
                  flag >= 1 && flag <= 3 ? "PRINT" : "BLANK", BindingSide(o), duplex, row ? row->deviceValue : "",
                  e->fgUseTabPaper ? "TAB" : media.kind, media.weight, media.color, "OFF", TabText(list, *e).c_str(),
                  EntryStaple(*e, o), EntryPunch(*e, o), e->fgStapleEnd == 1 ? "END" : "CONT", pages);
    return Rnd_CopyValueText(text, r.utf8, r.out, r.size);
}

// The per-page record of "PPSParam": as "PPSParam2", but with the media type, weight, colour and
// pre-punched setting of the entry's tray as the document's tray settings give them.
int Rnd_FormatPerPageParams(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr) return 0;
    const OEMDEV& o = *r.oem;
    const ModelRecord* model = Rnd_Model();
    const InterSheetList& list = *WorkingList(r.pdev);
    const DWORD p = r.pdev->perPagePrintTypes ? r.pdev->perPagePrintTypes[r.pdev->perPageIndex] : 0;
    const bool printed = (p >= 1 && p <= 3) || (e->fgUseTabPaper != 0 && model->PPS_TabPaperSetting == 2);
    const char* duplex = p == 2 ? "ON" : p == 3 ? (Is(o.nDuplex, PrintType::Simplex) ? "OFF" : "ON") : "OFF";
    const SHORT tray = EntryTray(*e, o);
    const AllInTrayRow* row = TrayRow(tray);
    // The media of the tray, unless it is an inserter tray (whose sheets are pre-printed).
    const char* type = "NOSET";
    const char* weight = "NOSET";
    const char* color = "NOSET";
    const char* prePunched = "OFF";
    const bool inserter = row != nullptr && std::strncmp(row->key, "PITray", 6) == 0;
    const AllInTrayRow* first = Mdl_AllInTrayTable();
    const PTInfo* info = nullptr;
    if (!inserter && first != nullptr && tray == first->id) {
        info = &o.PTInfoAuto;
    } else if (!inserter) {
        for (const PTInfo& each : o.PTInfoEach)
            if (each.nValue == tray) {
                info = &each;
                break;
            }
    }
    if (info != nullptr) {
        type = Rnd_MediaTypeText(model, info->nPaperType2);
        weight = Rnd_MediaWeightText(model, info->nPaperWeight);
        color = Rnd_MediaColorText(model, info->nPaperColor);
        prePunched = info->nPaperPrePunched != 0 ? "ON" : "OFF";
    }
    const char* pages = r.pdev->perPageRanges ? r.pdev->perPageRanges[r.pdev->perPageIndex] : "";
    // Texts of the model tables may each be long: the record is built at full size (in one
    // string, its fields appended in turn) and sent only when it fits the value whole.
    const std::string tab = TabText(list, *e);
    std::string text;
    text.reserve(256);
    bool leading = true;
    for (const char* field : {printed ? "PRINT" : "BLANK", BindingSide(o), duplex, row ? row->deviceValue : "", type,
                              weight, color, prePunched, tab.c_str(), EntryStaple(*e, o), EntryPunch(*e, o),
                              e->fgStapleEnd == 1 ? "END" : "CONT", pages}) {
        if (!leading) text += ',';
        text += field;
        leading = false;
    }
    if (text.size() > r.size) return 0;
    return Rnd_CopyValueText(text.c_str(), r.utf8, r.out, r.size);
}

int Rnd_FormatPPSMediaPrePrinted(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr) return 0;
    return Rnd_CopyValueText(MediaOf(EntryTray(*e, *r.oem), *r.oem).prePrinted, r.utf8, r.out, r.size);
}

int Rnd_FormatPPSInsertPage(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr) return 0;
    return Rnd_FormatNumber(r, e->nInsertSheets);
}

int Rnd_FormatPPSInsertPages(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr || e->nInsertSheets <= 1) return 0;
    return Rnd_FormatNumber(r, e->nInsertSheets);
}

int Rnd_FormatPPSIndex(const PjlRequest& r, const char* name)
{
    if (r.api || CurrentEntry(r.pdev) == nullptr) return 0;
    DWORD k = 0;
    const char* digits = name + 8;  // after "PPSIndex"
    for (; *digits >= '0' && *digits <= '9'; ++digits) k = k * 10 + static_cast<DWORD>(*digits - '0');
    if (k == 0) k = 1;
    return Rnd_FormatNumber(r, static_cast<SHORT>(r.pdev->perPageIndex + k));
}

int Rnd_FormatPerPageMediaName(const PjlRequest& r)
{
    const ISPerPage* e = CurrentEntry(r.pdev);
    if (r.api || e == nullptr) return 0;
    WCHAR name[64] = {};
    std::memcpy(name, e->szUserMediaName, 63 * sizeof(WCHAR));
    return Rnd_WideValueToText(name, 63, r);
}

int Rnd_FormatChapterPages(const PjlRequest& r)
{
    if (r.api) return 0;
    const InterSheetList* list = WorkingList(r.pdev);
    WCHAR chapter[513] = {};
    std::memcpy(chapter, r.oem->szChapterPage, sizeof r.oem->szChapterPage);
    std::vector<char> text(r.size + 1, 0);
    Rnd_BuildChapterPageList(list && list->pages ? list->pages : nullptr,
                             list ? static_cast<unsigned>(std::max<LONG>(list->pageCount, 0)) : 0, TabPaperMode(),
                             std::u16string(chapter), text.data(), r.size);
    return Rnd_CopyValueText(text.data(), r.utf8, r.out, r.size);
}
