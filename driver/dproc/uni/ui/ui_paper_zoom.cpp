// Paper extents with their margins, and the zoom that fits the document paper on the output paper.
#include "ui/ui_common.h"

#include <cmath>

#include "model/model_record.h"
#include "model/paper_lookup.h"
#include "printer_facts.h"
#include "proc/proc_state.h"

BOOL Ui_GetPaperExtent(const OEMDEV* record, LONG paperCode, BOOL outputSide, LONG size[2], LONG margins[4])
{
    if (!record || !size || !margins) return FALSE;
    const ModelRecord* model = Ui_Model();
    const bool custom = paperCode == kCustomPaperId;
    const bool recordSized =
        (paperCode & kServerFormBit) != 0 || (paperCode >= kFirstUserPaperId && paperCode <= kLastUserPaperId);
    if (custom || recordSized) {
        const SizeI16& source = custom ? (outputSide ? record->sizOutUserDefPaperMM : record->sizInUserDefPaperMM)
                                       : (outputSide ? record->sizOutPaper : record->sizServerPaper);
        size[0] = source.cx;
        size[1] = source.cy;
        for (int i = 0; i < 4; ++i) margins[i] = model ? model->UserPaperMargins[i] : 0;
        return TRUE;
    }
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, paperCode);
    if (!item) return FALSE;
    size[0] = item->width;
    size[1] = item->length;
    for (int i = 0; i < 4; ++i) margins[i] = item->margins[i];
    return TRUE;
}

namespace {

// value x numerator / denominator rounded half away from zero; -1 for a zero denominator.
LONG MulDivRounded(LONG value, LONG numerator, LONG denominator)
{
    if (denominator == 0) return -1;
    return static_cast<LONG>(std::llround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

LONG Ui_CalcFitZoom(const OEMDEV* record)
{
    if (!record) return 100;
    LONG documentSize[2], documentMargins[4];
    if (!Ui_GetPaperExtent(record, record->nPaperSize, FALSE, documentSize, documentMargins)) return 100;
    LONG outputSize[2], outputMargins[4];
    BookletPageGeometry booklet{};
    const LONG output = record->nOutPaperSize;
    if (output == kOutputPaperTwice) return 100;
    if (Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, &booklet)) {
        outputSize[0] = booklet.pageWidth;
        outputSize[1] = booklet.pageLength;
        for (int i = 0; i < 4; ++i) outputMargins[i] = booklet.margins[i];
    } else if (output == kOutputSameAsPaper || output == kOutputSameAsPaper2 ||
               !Ui_GetPaperExtent(record, output, TRUE, outputSize, outputMargins)) {
        return 100;
    }
    const LONG documentWidth = documentSize[0] - documentMargins[0] - documentMargins[2];
    const LONG documentLength = documentSize[1] - documentMargins[1] - documentMargins[3];
    if (documentWidth <= 0 || documentLength <= 0) return 100;
    const LONG across = MulDivRounded(outputSize[0] - outputMargins[0] - outputMargins[2], 100, documentWidth);
    const LONG down = MulDivRounded(outputSize[1] - outputMargins[1] - outputMargins[3], 100, documentLength);
    const LONG zoom = across < down ? across : down;
    const ModelRecord* model = Ui_Model();
    if (!model || zoom < model->ZoomMin || zoom > model->ZoomMax) return 100;
    return zoom;
}
