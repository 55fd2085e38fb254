// Reset, update and merge of this driver's DEVMODE. The public fields are a view of the private
// record: Update writes them from it, Merge takes from an application's DEVMODE only the values
// this model offers, field by field.
#include "devmode/devmode_ops.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "devmode/doc_defaults.h"
#include "devmode/paper_list.h"
#include "devmode/user_registry.h"
#include "model.h"
#include "model/setting_check.h"
#include "model/setting_domains.h"
#include "oemdev_checksum.h"
#include "oemdev_values.h"
#include "win/kernel32.h"
#include "win/winspool.h"

namespace {

// Id of the paper last put in the default record. It reads 9 until Mdl_ApplyLocaleDefaultPaper
// runs for the first time, and that call is the one place here that changes it.
SHORT g_defaultPaperId = 9;

// The public fields up to and including dmFields: less than this is no DEVMODE at all.
constexpr size_t kMinimumPublicSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

bool IsInTable(const OptionValueItem* table, LONG id)
{
    // The cast only satisfies the finder's parameter type. The result is compared with null and
    // nothing is written through it.
    return Mdl_FindItemById(const_cast<OptionValueItem*>(table), id) != nullptr;
}

// The sheet is turned by N-up for 2-up and 6-up; 1 turned, 0 not, -1 for the other codes.
int TurnedByNup(const OEMDEV* r)
{
    // Without N-up the sheet keeps its direction, whatever code is still stored in nNup. Callers
    // must test for -1 before they use the result as a truth value, because -1 would count as
    // turned.
    if (!r->bNup) return 0;
    if (IsTurningNupValue(r->nNup)) return 1;
    if (IsPagesPerSheetNupValue(r->nNup)) return 0;
    return -1;
}

// The tolerant size search: the first model paper within 3 tenths of a millimetre each way.
int FindPaperBySize(const ModelRecord* model, LONG width, LONG length)
{
    // The table ends at the first row with an empty key, and a null table gives -1. The first row
    // inside the tolerance wins, not the nearest: a request of 2098 x 2971 matches a 2100 x 2970
    // row, since the differences are 2 and 1. Row order therefore matters when two papers are
    // almost the same size.
    for (int i = 0; model->PaperSizeTable && model->PaperSizeTable[i].key[0]; ++i) {
        const PaperSizeItem& item = model->PaperSizeTable[i];
        if (std::abs(item.width - width) <= 3 && std::abs(item.length - length) <= 3) return i;
    }
    return -1;
}

// Takes the paper in two steps: first find its row in the list, then copy id, size and margins
// into the record together. A paper that is not found leaves the record as it was. A dmPaperSize
// of 0 means the application gave only dimensions, so these are matched against the model's papers
// and fall back to the custom paper if that is offered.
void MergePaper(const DEVMODEW& in, OEMDEV* r, const DevDMode* devDMode, const ModelRecord* model,
                const MergeAdjustments* adjustments)
{
    const PaperListSnapshot papers(r, devDMode);
    int index = -1;
    if (in.dmPaperSize == 0) {
        index = FindPaperBySize(model, in.dmPaperWidth, in.dmPaperLength);
        if (index < 0) index = papers.Find(kCustomPaperId);
    } else {
        index = papers.Find(in.dmPaperSize);
    }
    if (index < 0) return;
    // Choosing the paper that is already set changes nothing, so size and margins stay. The custom
    // paper is excepted because its id can stay the same while its dimensions differ.
    if (in.dmPaperSize == r->nPaperSize && in.dmPaperSize != kCustomPaperId) return;
    if (in.dmPaperSize != 0) {
        r->nPaperSize = in.dmPaperSize;
    } else {
        const int bySize = FindPaperBySize(model, in.dmPaperWidth, in.dmPaperLength);
        r->nPaperSize = static_cast<SHORT>(bySize >= 0 ? model->PaperSizeTable[bySize].id : kCustomPaperId);
    }
    LONG size[2] = {r->sizPaper.cx, r->sizPaper.cy};
    papers.Describe(index, nullptr, 0, size);
    // Only the custom paper takes its dimensions from the application, held within the model's
    // limits. With a minimum of 900 and a maximum of 2970, a width of 500 becomes 900 and 4000
    // becomes 2970. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    if (r->nPaperSize == kCustomPaperId) {
        const LONG widthMin = model->UserPaper_WidthMin;
        const LONG lengthMin = model->UserPaper_LengthMin;
        size[0] = std::clamp<LONG>(in.dmPaperWidth, widthMin, std::max<LONG>(widthMin, model->UserPaper_WidthMax));
        size[1] = std::clamp<LONG>(in.dmPaperLength, lengthMin, std::max<LONG>(lengthMin, model->UserPaper_LengthMax));
    }
    // The index counts through the whole paper list, and values below the model's own row count
    // are used directly as rows of PaperSizeTable. Later rows have no margins in that table, so
    // they take the model's user paper margins. If the order of the list changes, this test must
    // change with it.
    const int models = Mdl_CountItems(model->PaperSizeTable);
    // The user paper's margins lie at an odd offset of the packed model record: copied bytewise.
    LONG margins[4];
    const void* source = index < models
                             ? static_cast<const void*>(model->PaperSizeTable[index].margins)
                             : reinterpret_cast<const BYTE*>(model) + offsetof(ModelRecord, UserPaperMargins);
    std::memcpy(margins, source, sizeof margins);
    r->sizPaper.cx = static_cast<SHORT>(size[0]);
    r->sizPaper.cy = static_cast<SHORT>(size[1]);
    r->rcMargin.left = static_cast<SHORT>(margins[0]);
    r->rcMargin.top = static_cast<SHORT>(margins[1]);
    r->rcMargin.right = static_cast<SHORT>(margins[2]);
    r->rcMargin.bottom = static_cast<SHORT>(margins[3]);
    // Runs after the new size and margins are stored, because the callback is given only the
    // record and has to find the new paper there.
    if (r->bScaleAuto && adjustments && adjustments->fitZoom)
        r->nScale = static_cast<decltype(r->nScale)>(adjustments->fitZoom(r));
    // An output paper that follows the input paper has its own copy of the size, which would
    // otherwise keep the dimensions of the previous paper.
    if (r->nOutPaperSize == kOutputSameAsPaper || r->nOutPaperSize == kOutputSameAsPaper2) {
        r->sizOutPaper.cx = r->sizPaper.cx;
        r->sizOutPaper.cy = r->sizPaper.cy;
    }
}

// A resolution is taken only when both directions match one row of the table, so a pair the model
// does not list is ignored. DM_PRINTQUALITY or DM_YRESOLUTION alone brings the caller here, yet
// both fields are compared.
void MergeResolution(const DEVMODEW& in, OEMDEV* r, const ModelRecord* model)
{
    const ResolutionItem* table = model->ResolutionTable;
    for (int i = 0; table && table[i].key[0]; ++i) {
        if (table[i].horizontalDpi != in.dmPrintQuality || table[i].verticalDpi != in.dmYResolution) continue;
        // When the record already has this pair, nResoHV and byResolution are left alone too.
        if (r->nResoH == table[i].horizontalDpi && r->nResoV == table[i].verticalDpi) continue;
        r->nResoH = table[i].horizontalDpi;
        r->nResoV = table[i].verticalDpi;
        r->nResoHV = table[i].combinedValue;
        // There is no break, so if several rows share the same pair of values, the id of the last
        // one is stored.
        for (int j = 0; table[j].key[0]; ++j)
            if (table[j].horizontalDpi == r->nResoH && table[j].verticalDpi == r->nResoV)
                r->byResolution = static_cast<BYTE>(table[j].id);
    }
}

}  // namespace

BOOL Dm_IsExcelHostRecord(const OEMDEV* r)
{
    // The name is copied into a local array and terminated there, so the comparison does not
    // depend on the record holding a terminator.
    WCHAR host[16] = {};
    std::memcpy(host, r->szHostApp, sizeof(host));
    host[15] = 0;
    static const char excel[] = "EXCEL.EXE";
    // sizeof counts the closing zero, so ten characters are compared and a longer name such as
    // EXCEL.EXE2 fails at the last one. Only a to z are folded: 'e' (101) becomes 'E' (69).
    for (size_t i = 0; i < sizeof(excel); ++i) {
        WCHAR c = host[i];
        if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - 32);
        if (c != static_cast<WCHAR>(excel[i])) return FALSE;
    }
    return TRUE;
}

// Decides how the application's duplex request meets the record's own finishing. An Excel job
// returns before dmFields is read, so the record's duplex mode stands and at most the binding edge
// is adjusted. Otherwise DM_DUPLEX must be set, and any dmDuplex other than 2 or 3 counts as
// one-sided.
void Dm_MergeDuplex(const DEVMODEW& in, OEMDEV* r, const ModelRecord* model, BOOL excelJob)
{
    const bool special =
        (model->BookletPrint != 1 && IsBookletPrintType(r->nDuplex)) || (model->AdhesiveBind && r->bMusenToji);
    if (excelJob) {
        if (special) Mdl_AdjustBindingToOEMOrientation(r);
        return;
    }
    if (!(in.dmFields & DM_DUPLEX)) return;
    const bool twoSided = in.dmDuplex == 2 || in.dmDuplex == 3;
    // In these modes nDuplex holds more than one- or two-sided, so a two-sided request must not
    // overwrite it with 2. Only the binding edge follows the requested orientation; a one-sided
    // request does end the mode.
    if (special) {
        if (!twoSided) r->nDuplex = 1;
        else Mdl_AdjustBindingToOrientation(r, &in);
    } else if (IsBookletPrintType(r->nDuplex)) {
        // a booklet the driver makes stays a booklet
    } else {
        // The plain case. Models with BindingEdge express the edge through binding codes, the
        // others through the automatic binding position, so each has its own helper. The second
        // helper sets nDuplex to 2 itself and is therefore called only for two-sided requests.
        r->nDuplex = twoSided ? 2 : 1;
        if (model->BindingEdge) Mdl_ApplyCmnDuplexCode(r, twoSided ? in.dmDuplex : 1);
        else if (twoSided) Mdl_ApplyCmnDuplex(r, &in);
    }
}

namespace {

// Opens the printer only when the record names Excel as the host, which spares other jobs the
// spooler call. If the printer cannot be opened, the job is merged like any other.
void MergeDuplex(const DEVMODEW& in, OEMDEV* r, const ModelRecord* model, LPCWSTR printerName)
{
    bool excelJob = false;
    if (Dm_IsExcelHostRecord(r)) {
        HANDLE printer = Dm_OpenPrinter(printerName);
        if (printer) {
            excelJob = Mdl_ReadExcelJobCtrl(printer, nullptr) != 0;
            ClosePrinter(printer);
        }
    }
    Dm_MergeDuplex(in, r, model, excelJob);
}

}  // namespace

LPCSTR Mdl_GetLocaleDefaultPaperKey(const ModelRecord* model)
{
    // Letter (paper id 1) for the countries of codes 1 (United States, Canada) and 2; A4 (id 9)
    // elsewhere. The key is the model's own: a model without that paper has no locale paper.
    const int country = Mdl_GetUserCountryCode();
    const LONG paperId = country == 1 || country == 2 ? kLetterPaperId : kA4PaperId;
    const PaperSizeItem* paper = model ? Mdl_FindItemById(model->PaperSizeTable, paperId) : nullptr;
    return paper ? paper->key : "";
}

BOOL Mdl_IsInchLocale()
{
    // LOCALE_IMEASURE gives "1" for U.S. units and "0" for metric. The zeroed buffer makes a
    // failed call read as metric.
    WCHAR measure[4] = {};
    GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_IMEASURE, measure, 4);
    return measure[0] == u'1' ? TRUE : FALSE;
}

// Rewrites the shared default record for the user's locale, so it must run before that record is
// copied or used as a source of repairs. If the model lacks the locale's paper, the size already
// in the record stays, and the fields below are still derived from it.
void Mdl_ApplyLocaleDefaultPaper(const ModelRecord* model, const void*)
{
    OEMDEV& r = Mdl_DefaultOEMDev();
    const PaperSizeItem* paper =
        model ? Mdl_FindItemByKey(model->PaperSizeTable, Mdl_GetLocaleDefaultPaperKey(model)) : nullptr;
    if (paper) {
        r.nPaperSize = static_cast<SHORT>(paper->id);
        r.sizPaper.cx = static_cast<SHORT>(paper->width);
        r.sizPaper.cy = static_cast<SHORT>(paper->length);
        r.rcMargin.left = static_cast<SHORT>(paper->margins[0]);
        r.rcMargin.top = static_cast<SHORT>(paper->margins[1]);
        r.rcMargin.right = static_cast<SHORT>(paper->margins[2]);
        r.rcMargin.bottom = static_cast<SHORT>(paper->margins[3]);
    }
    r.sizInUserDefPaperMM.cx = r.sizOutUserDefPaperMM.cx = r.sizPaper.cx;
    r.sizInUserDefPaperMM.cy = r.sizOutUserDefPaperMM.cy = r.sizPaper.cy;
    // Paper sizes are in tenths of a millimetre, 254 to the inch, and k is the number of field
    // units per inch. Adding 127, half of 254, rounds to the nearest unit: with k at 100, a width
    // of 2159 gives (215900 + 127) / 254 = 850, or 8.50 inches.
    const LONG k = Mdl_InchFieldUnits(model);
    r.sizInUserDefPaperIN.cx = r.sizOutUserDefPaperIN.cx = (r.sizPaper.cx * k + 127) / 254;
    r.sizInUserDefPaperIN.cy = r.sizOutUserDefPaperIN.cy = (r.sizPaper.cy * k + 127) / 254;
    const BYTE inch = Mdl_IsInchLocale() ? 1 : 0;
    r.byUnitInUserDefPaper = r.byUnitOutUserDefPaper = r.byBindingUnit = r.byImageShiftUnit = inch;
    g_defaultPaperId = r.nPaperSize;
    Oem_StoreChecksum(r);
}

SHORT Mdl_DefaultPaperId() { return g_defaultPaperId; }

// Returns null for a missing or empty name as well as for a failed open, so callers need one test
// only. A handle that is returned belongs to the caller, who must close it with ClosePrinter. The
// name is copied because OpenPrinterW takes a non-const string.
HANDLE Dm_OpenPrinter(LPCWSTR printerName)
{
    if (!printerName || !printerName[0]) return nullptr;
    std::u16string name = printerName;
    HANDLE printer = nullptr;
    return OpenPrinterW(name.data(), &printer, nullptr) ? printer : nullptr;
}

// Tells the driver variant by its name ending in "Mono", with case significant. A caller's handle
// is used and left open; only a handle opened here is closed. Every failure answers FALSE, the
// same as a driver that is not mono.
BOOL Mdl_IsMonoDriver(HANDLE printer, LPCWSTR printerName)
{
    HANDLE opened = nullptr;
    if (!printer) printer = opened = Dm_OpenPrinter(printerName);
    if (!printer) return FALSE;
    BOOL mono = FALSE;
    DWORD needed = 0;
    // The first call only asks for the size. The buffer must hold the structure and also the
    // strings its pointers refer to, and it is never smaller than the structure itself.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)));
    if (needed && GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        std::u16string_view driver = info->pDriverName ? info->pDriverName : u"";
        mono = driver.ends_with(u"Mono") ? TRUE : FALSE;
    }
    if (opened) ClosePrinter(opened);
    return mono;
}

// Changes the record without renewing its checksum, so the caller has to call Oem_StoreChecksum
// afterwards, as Dm_ResetDocDMode does.
void Mdl_SetOEMDevMono(OEMDEV* r)
{
    r->nColorMode = ValueOf(ColorSelection::Grayscale);
    r->nHFE_TextColor = 1;
    r->nNumberingColor = 0;  // black; a job takes it as the header and footer colour
    r->nCPE_CP_Color = 1;
    r->nCPE_SS_Color = 1;
    r->DateTimePageNo.nDT_Color = 1;
    r->DateTimePageNo.nPN_PrintNumColor = 1;
    r->DevOvlInfo.DevOvlSurface.nDevOvlColor = 2;
    r->DevOvlInfo.DevOvlBack.nDevOvlColor = 2;
}

// Gives the number of bytes that may be read: the declared public and private sizes together, but
// never more than the caller has. With dmSize 220, dmDriverExtra 1000 and 500 bytes available the
// answer is 500. 0 means it cannot be used as a DEVMODE.
size_t Dm_ReadableSize(const DEVMODEW* devmode, size_t available)
{
    if (!devmode || available < kMinimumPublicSize) return 0;
    WORD size = 0;
    WORD extra = 0;
    std::memcpy(&size, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmSize), 2);
    std::memcpy(&extra, reinterpret_cast<const BYTE*>(devmode) + offsetof(DEVMODEW, dmDriverExtra), 2);
    if (size < kMinimumPublicSize) return 0;
    return std::min<size_t>(static_cast<size_t>(size) + extra, available);
}

// Produces a full-size DEVMODE from one that may be shorter. Fields outside the declared part are
// zero in the copy and their bits are cleared, so a later test of dmFields is enough before a
// listed field is read. On FALSE the output is all zero.
BOOL Dm_CopyPublicPart(const DEVMODEW* devmode, size_t available, DEVMODEW* out)
{
    std::memset(out, 0, sizeof(*out));
    const size_t readable = Dm_ReadableSize(devmode, available);
    if (readable == 0) return FALSE;
    const size_t publicSize = std::min<size_t>({devmode->dmSize, readable, sizeof(DEVMODEW)});
    std::memcpy(out, devmode, publicSize);
    // A field bit whose field lies beyond the declared public part names nothing.
    struct FieldBit {
        DWORD bit;
        size_t end;
    };
    // Each entry ends at the last field the merge reads for that bit, not at the field the bit is
    // named after. DM_PAPERSIZE needs length and width too, and DM_PRINTQUALITY needs
    // dmYResolution. With a public part of 90 bytes, DM_DEFAULTSOURCE (end 90) stays and
    // DM_PRINTQUALITY (end 98) is dropped.
    static const FieldBit bits[] = {
        {DM_ORIENTATION, offsetof(DEVMODEW, dmOrientation) + 2},
        {DM_PAPERSIZE, offsetof(DEVMODEW, dmPaperWidth) + 2},
        {DM_COPIES, offsetof(DEVMODEW, dmCopies) + 2},
        {DM_DEFAULTSOURCE, offsetof(DEVMODEW, dmDefaultSource) + 2},
        {DM_PRINTQUALITY, offsetof(DEVMODEW, dmYResolution) + 2},
        {DM_YRESOLUTION, offsetof(DEVMODEW, dmYResolution) + 2},
        {DM_DUPLEX, offsetof(DEVMODEW, dmDuplex) + 2},
        {DM_COLLATE, offsetof(DEVMODEW, dmCollate) + 2},
        {DM_MEDIATYPE, offsetof(DEVMODEW, dmMediaType) + 4},
    };
    for (const FieldBit& field : bits)
        if (field.end > publicSize) out->dmFields &= ~field.bit;
    return TRUE;
}

// Copies the private record out of a DEVMODE and then checks it. The output is written before the
// check, so after FALSE it may hold an invalid record and must not be used.
BOOL Dm_CopyValidOEMDev(const DEVMODEW* devmode, size_t available, OEMDEV* out)
{
    const size_t readable = Dm_ReadableSize(devmode, available);
    if (readable < sizeof(DEVMODEW)) return FALSE;
    // FindOEMDevPtr reads within dmSize + dmDriverExtra; a buffer shorter than that is searched
    // through a copy whose declared extra matches what is really there.
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + readable);
    auto* view = reinterpret_cast<DEVMODEW*>(copy.data());
    if (view->dmSize > readable) return FALSE;
    // With dmSize 220 and 900 readable bytes the extra becomes 680, so the search ends where the
    // copy ends. The subtraction cannot go below zero because of the test before it.
    view->dmDriverExtra = static_cast<WORD>(readable - view->dmSize);
    const OEMDEV* found = FindOEMDevPtr(view);
    if (!found) return FALSE;
    // The found pointer lies within the local copy, so the record must be copied out before this
    // function returns.
    std::memcpy(out, found, sizeof(OEMDEV));
    return Oem_IsValidRecord(*out) ? TRUE : FALSE;
}

// Maps the record's duplex state to the public codes: 1 one-sided, 2 long edge, 3 short edge.
// Booklets and bMusenToji report 2 without looking at the binding edge. An nDuplex that fits none
// of the cases leaves dmDuplex alone. The result tells whether the value changed.
BOOL Mdl_SetCmnDuplex(DEVMODEW* devmode, const OEMDEV* r)
{
    const SHORT before = devmode->dmDuplex;
    if (r->nDuplex == 1) devmode->dmDuplex = 1;
    else if (IsBookletPrintType(r->nDuplex) || r->bMusenToji) devmode->dmDuplex = 2;
    else if (r->nDuplex == 2) devmode->dmDuplex = Mdl_IsLongEdgeBinding(g_modelRecord, r->nOrientation, r) ? 2 : 3;
    return devmode->dmDuplex != before;
}

BOOL Mdl_UpdateCmnDuplex(DEVMODEW* devmode, const OEMDEV* r, BOOL fromDefault, const OEMDEV* defaultRecord)
{
    const SHORT before = devmode->dmDuplex;
    // Here the public value describes the default record and not the job's record, which is
    // ignored. UpdatePublicFields asks for this when the host is Excel and its job control value
    // is not zero.
    if (fromDefault && defaultRecord) {
        const OEMDEV* d = defaultRecord;
        if (d->nDuplex == 2 && Mdl_IsLongEdgeBinding(g_modelRecord, d->nOrientation, d)) devmode->dmDuplex = 2;
        else if (IsBookletPrintType(d->nDuplex) || d->bMusenToji) devmode->dmDuplex = 2;
        else if (d->nDuplex == 2) devmode->dmDuplex = 3;
        else devmode->dmDuplex = 1;
    } else if (!g_modelRecord || !g_modelRecord->BindingEdge) {
        return Mdl_SetCmnDuplex(devmode, r);
    } else {
        if (r->nDuplex == 2 && Mdl_IsLongEdgeBinding(g_modelRecord, r->nOrientation, r)) devmode->dmDuplex = 2;
        else if (IsBookletPrintType(r->nDuplex)) devmode->dmDuplex = 2;
        else if (r->nDuplex == 2) devmode->dmDuplex = 3;
        else devmode->dmDuplex = 1;
    }
    return devmode->dmDuplex != before;
}

// Makes the record two-sided and, if the binding is automatic, checks whether the automatic
// position gives the edge the application asked for. Only when it does not is a fixed edge stored.
// A binding the user fixed is kept.
BOOL Mdl_ApplyCmnDuplex(OEMDEV* r, const DEVMODEW* in)
{
    bool changed = r->nDuplex != 2;
    r->nDuplex = 2;
    if (r->nBinding != kBindingAuto) return changed;
    const SHORT output = Mdl_ResolveOutputPaperId(g_modelRecord, r->nPaperSize, r->nOutPaperSize);
    const BYTE sheet = Mdl_GetSheetOrientation(g_modelRecord, r->nOrientation, r);
    const BYTE automatic = Mdl_GetAutoBindingPosition(g_modelRecord, static_cast<WORD>(output), sheet, r);
    int turned = TurnedByNup(r);
    // This test must come before the inversion, because !(-1) is 0 and an undecided layout would
    // then pass as not turned.
    if (turned < 0) return changed;
    if (r->bLayout) turned = !turned;
    bool wantLong;
    if (in->dmDuplex == 2) wantLong = true;
    else if (in->dmDuplex == 3) wantLong = false;
    else return changed;
    // A turned sheet swaps the edges. Long edge (2) on portrait with 2-up and no bLayout becomes
    // short edge, so the wanted position is the top; if the automatic position is left, nBinding
    // is set to top.
    if (turned) wantLong = !wantLong;
    BYTE longEdge;
    BYTE shortEdge;
    if (in->dmOrientation == 1) longEdge = kBindingLeft, shortEdge = kBindingTop;
    else if (in->dmOrientation == 2) longEdge = kBindingTop, shortEdge = kBindingLeft;
    else return changed;
    const BYTE wanted = wantLong ? longEdge : shortEdge;
    if (automatic != wanted) {
        r->nBinding = wanted;
        changed = true;
    }
    return changed;
}

// The binding codes come in pairs: 0 and 1 for long edge on portrait, 2 and 3 on landscape, 6 and
// 7 for short edge on portrait, 4 and 5 on landscape. A code already in the right pair is kept,
// otherwise the pair's first is set. For portrait and dmDuplex 3, 7 stays 7 while 0 becomes 6.
// Other dmDuplex values leave the binding as it is.
BOOL Mdl_ApplyCmnDuplexCode(OEMDEV* r, SHORT dmDuplex)
{
    bool turned = false;
    if (r->bNup) {
        if (IsTurningNupValue(r->nNup)) turned = true;
        else if (r->nNup > ValueOf(NupSetting::SixteenUp) && r->nNup < kPosterNupFirst) return FALSE;
    }
    // An N-up that turns the sheet reverses the orientation, so a landscape page with 2-up is
    // handled as portrait.
    const bool portrait = (r->nOrientation == 1) != turned;
    const BYTE before = r->nBinding;
    if (dmDuplex == 2) {
        if (portrait) {
            if (r->nBinding != 0 && r->nBinding != 1) r->nBinding = 0;
        } else if (r->nBinding != 2 && r->nBinding != 3) r->nBinding = 2;
    } else if (dmDuplex == 3) {
        if (portrait) {
            if (r->nBinding != 6 && r->nBinding != 7) r->nBinding = 6;
        } else if (r->nBinding != 4 && r->nBinding != 5) r->nBinding = 4;
    }
    return r->nBinding != before;
}

namespace {
BOOL AdjustBinding(OEMDEV* r, bool portrait)
{
    if (r->nBinding == kBindingAuto) return FALSE;
    const int turned = TurnedByNup(r);
    if (turned < 0) return FALSE;
    const BYTE before = r->nBinding;
    // True when the resulting sheet is upright: portrait and not turned, or landscape and turned.
    // There a top binding moves to the left; on a lying sheet left or right moves to the top. A
    // portrait page with 2-up bound left therefore ends bound at the top.
    if (portrait != (turned != 0)) {
        if (r->nBinding == kBindingTop) r->nBinding = kBindingLeft;
    } else if (r->nBinding == kBindingLeft || r->nBinding == kBindingRight) {
        r->nBinding = kBindingTop;
    }
    return r->nBinding != before;
}
}  // namespace

BOOL Mdl_AdjustBindingToOrientation(OEMDEV* r, const DEVMODEW* in) { return AdjustBinding(r, in->dmOrientation == 1); }
BOOL Mdl_AdjustBindingToOEMOrientation(OEMDEV* r) { return AdjustBinding(r, r->nOrientation == 1); }

// The output is written only when the stored value passes the record check, so on FALSE the
// caller's record is untouched. The buffer is exactly one record long, so a longer value makes
// GetPrinterDataW fail and is refused.
BOOL Dm_ReadValidPrinterRecord(HANDLE printer, LPCWSTR valueName, OEMDEV* out)
{
    if (!printer || !valueName || !out) return FALSE;
    std::u16string name = valueName;
    std::vector<BYTE> bytes(sizeof(OEMDEV));
    DWORD type = 0;
    DWORD needed = 0;
    if (GetPrinterDataW(printer, name.data(), &type, bytes.data(), sizeof(OEMDEV), &needed) != ERROR_SUCCESS ||
        Oem_CheckRecordBytes(bytes.data(), needed) != OemRecordFault::None)
        return FALSE;
    std::memcpy(out, bytes.data(), sizeof(OEMDEV));
    return TRUE;
}

// Builds the record in layers: locale defaults, then the mono settings, then the printer's preset
// if there is one. The public fields come last because they are derived from the finished record.
// A null record skips all of it, and the return value is 1 in every case.
int Dm_ResetDocDMode(DEVMODEW* devmode, OEMDEV* record, const void* reserved, LPCWSTR printerName)
{
    if (record) {
        Mdl_ApplyLocaleDefaultPaper(g_modelRecord, nullptr);
        std::memcpy(record, &Mdl_DefaultOEMDev(), sizeof(OEMDEV));
        if (Mdl_IsMonoDriver(nullptr, printerName)) {
            Mdl_SetOEMDevMono(record);
            Oem_StoreChecksum(*record);
        }
        if (HANDLE printer = Dm_OpenPrinter(printerName)) {
            // The Easy Set preset replaces the record only when it is a whole, valid record.
            OEMDEV preset;
            if (Dm_ReadValidPrinterRecord(printer, u"EasySetFirstOEMDev", &preset)) {
                std::memcpy(record, &preset, sizeof(OEMDEV));
                // A preset stored before its values were checked takes the defaults' where needed.
                Dm_NormalizeDMode(nullptr, record, reserved, printerName);
            }
            ClosePrinter(printer);
        }
    }
    if (devmode && record) Dm_UpdateCmnDModeArea(devmode, record, nullptr, reserved, printerName);
    return 1;
}

int Dm_ResetDevDMode(DevDMode* devDMode)
{
    if (!devDMode) return 1;
    // Clearing the structure first leaves every field not assigned below at zero. The colour
    // values are fixed-point with four decimals, so a gamma of 10000 stands for 1.0.
    std::memset(devDMode, 0, sizeof(*devDMode));
    DEVHTINFO& ht = devDMode->halftone;
    ht.HTFlags = 2;        // HT_FLAG_HAS_BLACK_DYE
    ht.HTPatternSize = 7;  // HT_PATSIZE_8x8_M
    ht.DevPelsDPI = 0;
    COLORINFO& c = ht.ColorInfo;
    c.Red = {6810, 3050, 0};
    c.Green = {2260, 6550, 0};
    c.Blue = {1810, 500, 0};
    c.Cyan = {2000, 2450, 65534};
    c.Magenta = {5210, 2100, 0};
    c.Yellow = {4750, 5100, 0};
    c.AlignmentWhite = {3324, 3474, 10000};
    c.RedGamma = c.GreenGamma = c.BlueGamma = 10000;
    c.MagentaInCyanDye = 1422;
    c.YellowInCyanDye = 952;
    c.CyanInMagentaDye = 787;
    c.YellowInMagentaDye = 495;
    c.CyanInYellowDye = 324;
    c.MagentaInYellowDye = 248;
    std::memcpy(&devDMode->devOption, Mdl_DefaultDevOption(), sizeof(DevOption));
    return 1;
}

namespace {
void UpdatePublicFields(DEVMODEW* dm, const OEMDEV* r, const DevDMode* devDMode, LPCWSTR printerName);
}

// The model is tested first, so a black-only model reports monochrome even if the record holds a
// colour mode. Without a model the record alone decides.
SHORT Dm_PublicColor(const ModelRecord* model, const OEMDEV& record)
{
    const bool blackOnly = model && model->dmColor == 2;
    return blackOnly || IsGrayscale(record.nColorMode) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
}

void Dm_UpdateCmnDModeArea(DEVMODEW* target, const OEMDEV* r, const DevDMode* devDMode, const void*,
                           LPCWSTR printerName)
{
    // A target too short to hold dmFields is left alone. Null is accepted as well, which lets
    // Dm_NormalizeDMode and Dm_MergeDMode work on a record without a DEVMODE.
    if (!target || !r || target->dmSize < kMinimumPublicSize) return;
    // The fields are filled in a full copy and only the DEVMODE's own public part is written back.
    const size_t publicSize = std::min<size_t>(target->dmSize, sizeof(DEVMODEW));
    DEVMODEW dm{};
    std::memcpy(&dm, target, publicSize);
    UpdatePublicFields(&dm, r, devDMode, printerName);
    std::memcpy(target, &dm, publicSize);
}

namespace {
void UpdatePublicFields(DEVMODEW* dm, const OEMDEV* r, const DevDMode* devDMode, LPCWSTR printerName)
{
    // At most 31 characters are copied into the 32 of dmDeviceName, and the cleared array supplies
    // the terminator.
    if (printerName) {
        size_t n = 0;
        while (n < 31 && printerName[n]) ++n;
        std::memset(dm->dmDeviceName, 0, sizeof(dm->dmDeviceName));
        std::memcpy(dm->dmDeviceName, printerName, n * sizeof(WCHAR));
    }
    const PaperListSnapshot papers(r, devDMode);
    const int index = papers.Find(r->nPaperSize);
    dm->dmOrientation = r->nOrientation;
    dm->dmPaperSize = r->nPaperSize;
    dm->dmPaperLength = r->sizPaper.cy;
    dm->dmPaperWidth = r->sizPaper.cx;
    dm->dmCopies = static_cast<SHORT>(r->nCopies);
    dm->dmDefaultSource = r->nDefaultSource;
    dm->dmPrintQuality = r->nResoH;
    dm->dmColor = Dm_PublicColor(g_modelRecord, *r);

    // The model's default counts only while the printer cannot be opened; otherwise the value read
    // through the handle replaces it.
    LONG excelJobCtrl = g_modelRecord ? g_modelRecord->DefaultExcelJobCtrl : 0;
    if (HANDLE printer = Dm_OpenPrinter(printerName)) {
        excelJobCtrl = Mdl_ReadExcelJobCtrl(printer, nullptr);
        ClosePrinter(printer);
    }
    const BOOL fromDefault = Mdl_IsExcelHost() && excelJobCtrl != 0;
    Mdl_UpdateCmnDuplex(dm, r, fromDefault, &Mdl_DefaultOEMDev());

    dm->dmYResolution = r->nResoV;
    if (r->nTTFont == 0) dm->dmTTOption = DMTT_SUBDEV;
    else if (r->nTTFont == 1) dm->dmTTOption = DMTT_DOWNLOAD;
    dm->dmMediaType = static_cast<DWORD>(static_cast<LONG>(r->nMediaType));
    dm->dmICMMethod = r->ColorICM.nMethod;
    dm->dmICMIntent = r->ColorICM.nIntent;
    dm->dmFields |= DM_COLLATE;
    // The old name is cleared in both cases, so a paper missing from the list leaves neither its
    // name nor the DM_FORMNAME bit behind.
    std::memset(dm->dmFormName, 0, sizeof(dm->dmFormName));
    if (index < 0) {
        dm->dmFields &= ~DM_FORMNAME;
    } else {
        WCHAR name[CCHFORMNAME] = {};
        papers.Describe(index, name, CCHFORMNAME, nullptr);
        std::memcpy(dm->dmFormName, name, sizeof(name));
    }
}
}  // namespace

// The default record is brought up to date first because the repairs take their values from it.
// When nothing needed repair, the record, its checksum and the DEVMODE all stay untouched.
void Dm_NormalizeDMode(DEVMODEW* devmode, OEMDEV* record, const void* reserved, LPCWSTR printerName)
{
    if (!record || !g_modelRecord) return;
    Mdl_ApplyLocaleDefaultPaper(g_modelRecord, nullptr);
    const std::vector<SettingRepair> repairs = Mdl_RepairRecord(*record, Mdl_DefaultOEMDev(), g_modelRecord);
    if (repairs.empty()) return;
    Mdl_TellRepairs(repairs);
    Oem_StoreChecksum(*record);
    Dm_UpdateCmnDModeArea(devmode, record, nullptr, reserved, printerName);
}

// Applies the application's fields to the record in a fixed order, then derives the public fields
// again from the result. Orientation and paper come before duplex, because the binding edge is
// worked out from them. The incoming DEVMODE must really hold the dmSize bytes it declares.
void Dm_MergeDMode(DEVMODEW* dst, OEMDEV* r, const void* reserved, const DEVMODEW* inDevmode, LPCWSTR printerName,
                   const DevOption* devOption, const MergeAdjustments* adjustments)
{
    const ModelRecord* model = g_modelRecord;
    if (!r || !inDevmode || !model) return;
    // Only the public fields the application's DEVMODE really declares are taken.
    DEVMODEW in{};
    if (!Dm_CopyPublicPart(inDevmode, inDevmode->dmSize, &in)) return;
    auto devDMode = std::make_unique<DevDMode>();
    if (devOption) std::memcpy(&devDMode->devOption, devOption, sizeof(DevOption));

    if ((in.dmFields & DM_ORIENTATION) && (in.dmOrientation == 1 || in.dmOrientation == 2))
        r->nOrientation = static_cast<BYTE>(in.dmOrientation);
    if (in.dmFields & DM_PAPERSIZE) MergePaper(in, r, devDMode.get(), model, adjustments);
    if ((in.dmFields & DM_MEDIATYPE) && IsInTable(model->MediaTypeTable, static_cast<LONG>(in.dmMediaType)))
        r->nMediaType = static_cast<SHORT>(in.dmMediaType);
    // The outer max has the last word: 0 or a negative count becomes 1, even where CopiesMax is 0.
    // With CopiesMax 99, a request for 500 gives 99.
    if (in.dmFields & DM_COPIES)
        r->nCopies = static_cast<WORD>(std::max<int>(1, std::min<int>(in.dmCopies, model->CopiesMax)));
    if ((in.dmFields & DM_DEFAULTSOURCE) && Mdl_FindItemById(model->InTrayTable, in.dmDefaultSource))
        r->nDefaultSource = in.dmDefaultSource;
    if (in.dmFields & (DM_PRINTQUALITY | DM_YRESOLUTION)) MergeResolution(in, r, model);
    // Called without testing DM_DUPLEX, since an Excel job may need its binding adjusted even when
    // the application did not set that bit.
    MergeDuplex(in, r, model, printerName);
    // Collation goes straight to the target DEVMODE and not into the record. The final update does
    // not assign dmCollate, so the value set here survives it.
    if (dst && (in.dmFields & DM_COLLATE) && (in.dmCollate == 0 || in.dmCollate == 1)) dst->dmCollate = in.dmCollate;
    if (adjustments && adjustments->alignDependents) adjustments->alignDependents(r);
    // The checksum must follow the last change to the record, including those made by
    // alignDependents.
    Oem_StoreChecksum(*r);
    Dm_UpdateCmnDModeArea(dst, r, devDMode.get(), reserved, printerName);
}
