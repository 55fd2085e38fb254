// Paper lookups on the model's paper table and the paper fields of OEMDEV.
#include "model/paper_lookup.h"
#include "oemdev_values.h"

#include <cstring>

// Answers what sheet a job is printed on and what page size a booklet on it has. Server forms,
// user papers and the custom paper take their size from the job's record; other ids take it from
// the model's paper table, and this test separates the two. The size and geometry queries first
// turn the output setting into a real paper id with Mdl_ResolveOutputPaperId, then read the fields
// that belong to it. Mdl_PaperMakesBooklet runs the same geometry code only to learn whether it
// succeeds.
bool Mdl_IsRecordSizedPaper(LONG paperId)
{
    return (paperId & kServerFormBit) != 0 || (paperId >= kFirstUserPaperId && paperId <= kLastUserPaperId) ||
           paperId == kCustomPaperId;
}

PaperSizeItem* Mdl_FindPaperSizeItem(const ModelRecord* model, LONG paperId)
{
    return model ? Mdl_FindItemById(model->PaperSizeTable, paperId) : nullptr;
}

// Finds the sheet that holds two pages of the given paper, or 0 when there is none. A record-sized
// paper returns its own id, and its callers work out the size from the record.
SHORT Mdl_FindBookletSheetId(const ModelRecord* model, LONG paperId)
{
    if (Mdl_IsRecordSizedPaper(paperId)) return static_cast<SHORT>(paperId);
    const PaperSizeItem* paper = Mdl_FindPaperSizeItem(model, paperId);
    // Also covers a null model, so the table can be read below.
    if (!paper) return 0;
    // The link runs from sheet to page: a sheet's entry names the key of the paper it folds to, so
    // the whole table is searched. The first match wins, and an empty key ends the table.
    for (const PaperSizeItem* item = model->PaperSizeTable; item->key[0]; ++item)
        if (item->hasBookletSheet && Mdl_KeyEquals(item->bookletBaseKey, paper->key))
            return static_cast<SHORT>(item->id);
    return 0;
}

SHORT Mdl_ResolveOutputPaperId(const ModelRecord* model, SHORT paperId, SHORT outputPaperId)
{
    if (outputPaperId == kOutputSameAsPaper || outputPaperId == kOutputSameAsPaper2) return paperId;
    if (outputPaperId == kOutputPaperTwice) {
        SHORT sheet = Mdl_FindBookletSheetId(model, paperId);
        // Without a matching sheet the job stays on the document's own paper.
        return sheet ? sheet : paperId;
    }
    return outputPaperId;
}

BOOL Mdl_GetOutputPaperSize(const void*, const OEMDEV* record, LONG out[2])
{
    if (!record || !out) return FALSE;
    SHORT outputId = record->nOutPaperSize;
    SHORT paper = Mdl_ResolveOutputPaperId(g_modelRecord, record->nPaperSize, outputId);
    LONG width = 0, length = 0;
    // The custom paper is handled apart because its size is kept in other fields of the record.
    if ((paper & kServerFormBit) || (paper >= kFirstUserPaperId && paper <= kLastUserPaperId)) {
        // An id equal to the output setting means the output names this form itself, so its output
        // size applies. Otherwise the id came from the document paper.
        width = paper == outputId ? record->sizOutPaper.cx : record->sizServerPaper.cx;
        length = paper == outputId ? record->sizOutPaper.cy : record->sizServerPaper.cy;
    } else if (paper == kCustomPaperId) {
        width = outputId == kCustomPaperId ? record->sizOutUserDefPaperMM.cx : record->sizInUserDefPaperMM.cx;
        length = outputId == kCustomPaperId ? record->sizOutUserDefPaperMM.cy : record->sizInUserDefPaperMM.cy;
    } else {
        const PaperSizeItem* item = Mdl_FindPaperSizeItem(g_modelRecord, paper);
        if (!item) return FALSE;
        // Returned as it stands: for kOutputPaperTwice the id was already resolved to the larger
        // sheet where one was found, so the doubling below must not be applied to it.
        out[0] = item->width;
        out[1] = item->length;
        return TRUE;
    }
    // A record-sized paper has no larger sheet of its own, so the size is computed: a 200 by 300
    // page gives 300 by 400.
    if (outputId == kOutputPaperTwice) {
        out[0] = length;  // two pages side by side on the turned sheet
        out[1] = 2 * width;
    } else {
        out[0] = width;
        out[1] = length;
    }
    return TRUE;
}

BOOL Mdl_FillBookletPageGeometry(const ModelRecord* model, LONG paperId, BOOL useOutputSize, const OEMDEV* record,
                                 const void*, const void*, BookletPageGeometry* out)
{
    // Cleared first, so a caller that ignores FALSE finds zeros and not old values.
    if (out) std::memset(out, 0, sizeof(*out));
    const PaperSizeItem* item = nullptr;
    LONG pageWidth = 0, pageLength = 0;
    if (Mdl_IsRecordSizedPaper(paperId)) {
        if (!record) return FALSE;
        LONG sheetWidth = useOutputSize ? record->sizOutPaper.cx : record->sizPaper.cx;
        LONG sheetLength = useOutputSize ? record->sizOutPaper.cy : record->sizPaper.cy;
        // Supplies the margins and extra values only; the page size comes from the record.
        item = Mdl_FindPaperSizeItem(model, kCustomPaperId);
        if (!item) return FALSE;
        // A 300 by 420 sheet gives a 210 by 300 page; an odd length loses its half unit.
        pageWidth = sheetLength / 2;  // the sheet holds two pages across its length
        pageLength = sheetWidth;
    } else {
        item = Mdl_FindPaperSizeItem(model, paperId);
        // A table paper must be marked as a booklet sheet, as only then is its stored page size
        // used.
        if (!item || !item->hasBookletSheet) return FALSE;
        pageWidth = item->bookletPageWidth;
        pageLength = item->bookletPageLength;
    }
    // A null `out` turns the call into a plain test, as Mdl_PaperMakesBooklet uses it.
    if (!out) return TRUE;
    out->pageWidth = pageWidth;
    out->pageLength = pageLength;
    std::memcpy(out->margins, item->margins, sizeof(out->margins));
    std::memcpy(out->resolutionMargins, item->resolutionMargins, sizeof(out->resolutionMargins));
    std::memcpy(out->extraValues, item->extraValues, sizeof(out->extraValues));
    out->marginsPresent = item->marginsPresent;
    out->resolutionMarginsPresent = item->resolutionMarginsPresent;
    out->extraValuesPresent = item->extraValuesPresent;
    return TRUE;
}

BOOL Mdl_GetBookletPageGeometry(const void*, const OEMDEV* record, const void*, const void*, BookletPageGeometry* out)
{
    if (!record) return FALSE;
    // A printer-made booklet without reduction prints its pages at their own size.
    bool printerBooklet = g_modelRecord && g_modelRecord->BookletPrint == 0 && Is(record->nDuplex, PrintType::Booklet);
    // One of the three is enough: the printer's booklet, bLayout or bMusenToji.
    if (!printerBooklet && !record->bLayout && !record->bMusenToji) return FALSE;
    SHORT outputId = record->nOutPaperSize;
    SHORT paper = Mdl_ResolveOutputPaperId(g_modelRecord, record->nPaperSize, outputId);
    // These three settings name no paper of their own, so the sheet size is then read from
    // sizPaper instead of sizOutPaper.
    BOOL useOutputSize =
        outputId != kOutputSameAsPaper && outputId != kOutputSameAsPaper2 && outputId != kOutputPaperTwice;
    return Mdl_FillBookletPageGeometry(g_modelRecord, paper, useOutputSize, record, nullptr, nullptr, out);
}

BOOL Mdl_PaperMakesBooklet(const ModelRecord* model, const OEMDEV* record, LONG booklet)
{
    if (!record || !model) return FALSE;
    const SHORT output = record->nOutPaperSize;
    const bool documentPaper = output == kOutputSameAsPaper || output == kOutputSameAsPaper2;
    // Here the chosen sheet itself is folded, so it must be one that can be divided into two
    // pages.
    if (Is(booklet, PrintType::Booklet) && output != kOutputPaperTwice) {
        const SHORT sheet = Mdl_ResolveOutputPaperId(model, record->nPaperSize, output);
        return Mdl_FillBookletPageGeometry(model, sheet, !documentPaper, record, nullptr, nullptr, nullptr);
    }
    if (!IsBookletPrintType(booklet)) return FALSE;
    // The page keeps its size: the document paper, or the output paper it is scaled to.
    const LONG page = documentPaper || output == kOutputPaperTwice ? record->nPaperSize : output;
    // Here the sheet follows from the page, so the test is whether a sheet for two such pages
    // exists. Record-sized papers answer with their own id.
    return Mdl_FindBookletSheetId(model, page) != 0;
}
