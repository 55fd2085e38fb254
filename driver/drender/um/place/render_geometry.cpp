// Page geometry of the document and output paper and the model lookups at print time. Lengths are
// tenths of a millimetre unless named dots; margins run left, top, right, bottom.
#include "place/render_geometry.h"

#include <cstddef>
#include <cstring>

namespace {

// The switch value "Driver" of the data file reads 1.
constexpr LONG kSwitchDriver = 1;

// 0.1 mm to dots with the rounding the engines' margin tables use.
LONG TenthMmToDotsRounded(LONG tenthMm, LONG resolution) { return resolution * ((tenthMm * 1000 + 127) / 254) / 1000; }

// 0.1 mm to dots, truncated.
LONG TenthMmToDots(LONG tenthMm, LONG resolution)
{
    // The product is taken in 32 unsigned bits before the division, so length times resolution has
    // to stay below 2^32 and the length must not be negative. 2100 at 600 dpi gives 1260000 / 254
    // = 4960 dots, the fraction dropped.
    return static_cast<LONG>(static_cast<DWORD>(tenthMm) * static_cast<DWORD>(resolution) / 254u);
}

// A paper name field of `capacity` bytes into a caller's buffer of kDeviceValueChars bytes,
// always terminated.
void CopyPaperName(char* out, const char* name, size_t capacity)
{
    // The field may fill its capacity without a terminator, so the scan is bounded by it. When the
    // field is as large as the buffer or larger, the name is cut to kDeviceValueChars - 1 bytes,
    // which leaves room for the terminator.
    const size_t length = strnlen(name, capacity < kDeviceValueChars ? capacity : kDeviceValueChars - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

bool IsServerOrDeviceCustom(LONG id)
{
    return (id & kServerFormBit) != 0 || (id >= kFirstUserPaperId && id <= kLastUserPaperId);
}

// The paper item's own margins in dots at `resolution`: its per-resolution record, else its
// 0.1 mm margins converted. False when the item carries neither.
bool ItemMarginsInDots(const PaperSizeItem* item, LONG resolution, LONG margins[4])
{
    if (item == nullptr) return false;
    // A record counts only when its resolution matches exactly; nothing is scaled from a
    // neighbouring one. Without a match the search falls through to the 0.1 mm margins.
    if (item->resolutionMarginsPresent)
        for (const ResolutionMargins& entry : item->resolutionMargins)
            if (entry.resolution == resolution) {
                std::memcpy(margins, entry.margins, sizeof entry.margins);
                return true;
            }
    // On false the caller's array is left as it was, so callers can preset it or fill it
    // afterwards from the model.
    if (!item->marginsPresent) return false;
    // The conversion goes through thousandths of an inch: that step rounds, the step to dots
    // truncates. A margin of 50 at 600 dpi becomes 50127 / 254 = 197, then 600 * 197 / 1000 = 118
    // dots.
    for (int i = 0; i < 4; ++i) margins[i] = TenthMmToDotsRounded(item->margins[i], resolution);
    return true;
}

// The item's {resolution, width dots, length dots} record of `resolution`, if it has one.
bool ItemSizeInDots(const PaperSizeItem* item, LONG resolution, LONG& width, LONG& length)
{
    if (item == nullptr || !item->tableAPresent) return false;
    // tableA is a flat array of six triples. A resolution of 0 matches none of them, so a zeroed
    // triple can't supply a size of its own.
    for (int i = 0; i < 6; ++i)
        if (item->tableA[3 * i] == resolution && resolution != 0) {
            width = item->tableA[3 * i + 1];
            length = item->tableA[3 * i + 2];
            return true;
        }
    return false;
}

// Fills a geometry from the paper (w, l), its margins in 0.1 mm and in dots, and the paper item
// that may give the size in dots. Portrait is orientation 1.
void FillGeometry(PageGeometry* out, const OEMDEV& record, const PaperSizeItem* item, LONG w, LONG l,
                  const LONG margins[4], const LONG dots[4], bool portrait)
{
    // The size and both margin arrays arrive as for portrait, and landscape swaps the results, not
    // the inputs. A 2100 x 2970 paper with margins of 50 has a printable area of 2000 x 2870 in
    // portrait and 2870 x 2000 in landscape.
    const LONG pw = w - margins[0] - margins[2];
    const LONG pl = l - margins[1] - margins[3];
    out->paperWidth = portrait ? w : l;
    out->paperLength = portrait ? l : w;
    out->printableWidth = portrait ? pw : pl;
    out->printableLength = portrait ? pl : pw;

    // The resolutions turn with the page: in landscape the page's width lies along the paper's
    // length, which is measured in nResoV.
    const LONG horizontal = portrait ? record.nResoH : record.nResoV;
    const LONG vertical = portrait ? record.nResoV : record.nResoH;
    LONG width = 0, length = 0, recordWidth = 0, recordLength = 0;
    // Width and length are looked up separately, each by the resolution of its own axis, so at
    // unequal resolutions they can come from different triples, or one from a triple and the other
    // from the conversion. The triples hold portrait sizes, hence the swapped pick in landscape.
    if (ItemSizeInDots(item, horizontal, recordWidth, recordLength)) width = portrait ? recordWidth : recordLength;
    else width = TenthMmToDots(out->paperWidth, horizontal);
    if (ItemSizeInDots(item, vertical, recordWidth, recordLength)) length = portrait ? recordLength : recordWidth;
    else length = TenthMmToDots(out->paperLength, vertical);
    out->paperWidthDots = width;
    out->paperLengthDots = length;

    const bool rotated270 = record.bRotate270 == 1;
    // In landscape the paper's top and bottom margins bound the page's width, and its left and
    // right margins bound the length.
    out->printableWidthDots = width - (portrait ? dots[0] + dots[2] : dots[1] + dots[3]);
    out->printableLengthDots = length - (portrait ? dots[1] + dots[3] : dots[0] + dots[2]);
    // The turn direction decides which paper edge becomes the page's left and top. With dots of
    // 10, 20, 30, 40, landscape starts at left 40, top 10; with bRotate270 it starts at left 20,
    // top 30.
    out->leftMarginDots = portrait ? dots[0] : (rotated270 ? dots[1] : dots[3]);
    out->topMarginDots = portrait ? dots[1] : (rotated270 ? dots[2] : dots[0]);
}

// The model's margins for `resolution`: its per-resolution record, else its 0.1 mm margins.
void ModelResolutionMargins(LONG resolution, LONG margins[4])
{
    const ModelRecord* model = Rnd_Model();
    // Without a model the array keeps what the caller put there, so callers clear it first.
    if (model == nullptr) return;
    // The model record is packed: its arrays are copied out before they are read.
    ResolutionMargins perResolution[6];
    LONG tenthMm[4];
    std::memcpy(perResolution, reinterpret_cast<const BYTE*>(model) + offsetof(ModelRecord, UserPaperResolutionMargins),
                sizeof perResolution);
    std::memcpy(tenthMm, reinterpret_cast<const BYTE*>(model) + offsetof(ModelRecord, UserPaperMargins),
                sizeof tenthMm);
    // A requested resolution of 0 skips the records, as an empty record would otherwise match it.
    for (const ResolutionMargins& entry : perResolution)
        if (entry.resolution == resolution && resolution != 0) {
            std::memcpy(margins, entry.margins, sizeof entry.margins);
            return;
        }
    for (int i = 0; i < 4; ++i) margins[i] = TenthMmToDotsRounded(tenthMm[i], resolution);
}

}  // namespace

// The results are of different kinds: indexes 0 to 4 tell whether the switch reads "Driver", 5 and
// 8 whether the field is nonzero, and 6 and 7 return the raw field. An unknown index gives 1, but
// without a model every index gives 0.
LONG Rnd_GetModelFlag(int index)
{
    const ModelRecord* model = Rnd_Model();
    if (model == nullptr) return 0;
    switch (index) {
    case 0: return model->BookletPrint == kSwitchDriver;
    case 1: return model->ImageShiftPrint == kSwitchDriver;
    case 2: return model->FCoverPrint == kSwitchDriver;
    case 3: return model->BCoverPrint == kSwitchDriver;
    case 4: return model->OHPPrint == kSwitchDriver;
    case 5: return model->SeparatePagePrintDriver != 0;
    case 6: return model->AccountTrackSetting;
    case 7: return model->MultiDepartmentMng;
    case 8: return model->SeparatePagePrint != 0;
    default: return 1;
    }
}

// Both the model and the job's record have to ask for it. The geometry functions here then leave
// the margins at zero, so the printable area equals the paper.
bool Rnd_IsFullBleed(const OEMDEV& record)
{
    return Rnd_Model() != nullptr && Rnd_Model()->FullBleed != 0 && record.nFullBleed != 0;
}

void Rnd_GetResolutionMargins(const DModeBlock* block, LONG resolution, LONG margins[4])
{
    // Clearing comes first because two cases write nothing afterwards: full bleed and a missing
    // model.
    std::memset(margins, 0, 4 * sizeof(LONG));
    if (!Rnd_IsFullBleed(block->oem)) ModelResolutionMargins(resolution, margins);
}

// Describes the document paper: the size comes from sizPaper and the output paper is not
// consulted. The record is left unchanged, unlike in Rnd_ComputePageGeometry.
void Rnd_GetDocumentGeometry(PageGeometry* out, void* reserved16, const DModeBlock* block, DWORD orientation)
{
    const OEMDEV& record = block->oem;
    const bool fullBleed = Rnd_IsFullBleed(record);
    LONG margins[4] = {};
    if (!fullBleed) {
        margins[0] = record.rcMargin.left;
        margins[1] = record.rcMargin.top;
        margins[2] = record.rcMargin.right;
        margins[3] = record.rcMargin.bottom;
    }
    LONG dots[4] = {};
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(Rnd_Model(), record.nPaperSize);
    if (!fullBleed) {
        // The model's margins are laid down first and the paper item's own replace them when it
        // has some. An unlisted paper gives a null item, which the helpers accept, and keeps the
        // model's margins.
        Rnd_GetResolutionMargins(block, record.nResoH, dots);
        LONG own[4];
        if (ItemMarginsInDots(item, record.nResoH, own)) std::memcpy(dots, own, sizeof own);
    }
    *out = {};
    FillGeometry(out, record, item, record.sizPaper.cx, record.sizPaper.cy, margins, dots,
                 Is(orientation, PageOrientation::Portrait));
    if (reserved16 != nullptr) std::memset(reserved16, 0, 16);
}

// Size and margins are in 0.1 mm for portrait, and either pointer may be null. The tests run in
// order: booklet page, document paper, record-sized output paper, listed output paper. The result
// is 1 in every case, so it does not tell whether a paper was found.
int Rnd_GetPaperSizeAndMargins(const ModelRecord* model, const OEMDEV* record, LONG size[2], LONG margins[4])
{
    if (size) size[0] = size[1] = 0;
    if (margins) std::memset(margins, 0, 4 * sizeof(LONG));
    const bool fullBleed = Rnd_IsFullBleed(*record);
    // Under full bleed the margins stay at the zeros set above, whichever branch supplies them.
    auto setMargins = [&](LONG left, LONG top, LONG right, LONG bottom) {
        if (margins == nullptr || fullBleed) return;
        margins[0] = left;
        margins[1] = top;
        margins[2] = right;
        margins[3] = bottom;
    };
    const SHORT output = record->nOutPaperSize;
    BookletPageGeometry booklet{};
    // kOutputPaperTwice is excluded before the booklet lookup and takes its size from the document
    // paper below.
    const bool bookletApplies =
        output != kOutputPaperTwice && Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, &booklet);
    if (bookletApplies) {
        if (size) {
            size[0] = booklet.pageWidth;
            size[1] = booklet.pageLength;
        }
        setMargins(booklet.margins[0], booklet.margins[1], booklet.margins[2], booklet.margins[3]);
        return 1;
    }
    if (output == kOutputSameAsPaper || output == kOutputSameAsPaper2 || output == kOutputPaperTwice) {
        if (size) {
            size[0] = record->sizPaper.cx;
            size[1] = record->sizPaper.cy;
        }
        setMargins(record->rcMargin.left, record->rcMargin.top, record->rcMargin.right, record->rcMargin.bottom);
        return 1;
    }
    // For these papers the record holds the size and the model's custom item gives just the
    // margins. Without that item the margins stay zero while the size is still set.
    if (IsServerOrDeviceCustom(output) || output == kCustomPaperId) {
        const PaperSizeItem* custom = Mdl_FindPaperSizeItem(model, kCustomPaperId);
        if (size) {
            size[0] = output == kCustomPaperId ? record->sizOutUserDefPaperMM.cx : record->sizOutPaper.cx;
            size[1] = output == kCustomPaperId ? record->sizOutUserDefPaperMM.cy : record->sizOutPaper.cy;
        }
        if (custom) setMargins(custom->margins[0], custom->margins[1], custom->margins[2], custom->margins[3]);
        return 1;
    }
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, output);
    // An unlisted output paper leaves size and margins at zero; a caller that needs a real size
    // has to test for that.
    if (item == nullptr) return 1;
    if (size) {
        size[0] = item->width;
        size[1] = item->length;
    }
    setMargins(item->margins[0], item->margins[1], item->margins[2], item->margins[3]);
    return 1;
}

// kOutputPaperTwice answers 1 without a booklet check. The two "same as paper" values answer 1
// only when no booklet page geometry applies, since a booklet's page has a size of its own.
int Rnd_IsOutputSizeAsPaper(const ModelRecord*, const OEMDEV* record)
{
    const SHORT output = record->nOutPaperSize;
    if (output == kOutputPaperTwice) return 1;
    if (output != kOutputSameAsPaper && output != kOutputSameAsPaper2) return 0;
    BookletPageGeometry booklet{};
    return Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, &booklet) ? 0 : 1;
}

// May write the default paper into nOutPaperSize, so the caller's record can differ afterwards.
// That substitution has to come first, because the size, the item and the margins below are all
// derived from nOutPaperSize.
void Rnd_ComputePageGeometry(PageGeometry* out, OEMDEV* record, DWORD orientation)
{
    const ModelRecord* model = Rnd_Model();
    // A document paper the model cannot print on, in neither its output sizes nor its paper
    // sizes: the default paper is the output paper. A paper of the model's own table (an
    // envelope, a postcard, a wide or a tab paper) keeps its own size.
    if (record->nOutPaperSize == kOutputSameAsPaper2 && !IsServerOrDeviceCustom(record->nPaperSize) &&
        model != nullptr && Mdl_FindItemById(model->OutPaperSizeTable, record->nPaperSize) == nullptr &&
        Mdl_FindPaperSizeItem(model, record->nPaperSize) == nullptr && Rnd_DefaultPaperId() != -1)
        record->nOutPaperSize = Rnd_DefaultPaperId();

    LONG size[2] = {}, margins[4] = {};
    Rnd_GetPaperSizeAndMargins(model, record, size, margins);

    BookletPageGeometry booklet{};
    const PaperSizeItem* item = nullptr;
    LONG bookletPaper = 0;
    // The item must belong to the same paper as the size found above, since it supplies the dots.
    // For a booklet that is the page paper, not the sheet; if no booklet paper can be named, the
    // resolved output paper is used.
    if (record->nOutPaperSize != kOutputPaperTwice &&
        Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, &booklet) &&
        Rnd_GetPaperPjlName(model, record, nullptr, &bookletPaper, nullptr, nullptr))
        item = Mdl_FindPaperSizeItem(model, Mdl_IsRecordSizedPaper(bookletPaper) ? kCustomPaperId : bookletPaper);
    else
        item = Mdl_FindPaperSizeItem(model, Mdl_ResolveOutputPaperId(model, record->nPaperSize, record->nOutPaperSize));

    LONG dots[4] = {};
    // The item's own margins win and the model's fill in only when it has none. Full bleed skips
    // both and leaves zeros.
    if (!Rnd_IsFullBleed(*record) && !ItemMarginsInDots(item, record->nResoH, dots))
        ModelResolutionMargins(record->nResoH, dots);
    *out = {};
    FillGeometry(out, *record, item, size[0], size[1], margins, dots, Is(orientation, PageOrientation::Portrait));
}

int Rnd_GetBookletPaperInfo(const ModelRecord* model, LONG paperId, BOOL useOutputSize, const OEMDEV* record, char* key,
                            LONG* bookletPaperId, BookletPageGeometry* geometry, char* pjlName)
{
    // The geometry is built in a local and copied out after both checks, so a result of 0 leaves
    // all the caller's outputs untouched. Each output pointer may be null.
    BookletPageGeometry page{};
    if (!Mdl_FillBookletPageGeometry(model, paperId, useOutputSize, record, nullptr, nullptr, &page)) return 0;
    // Record-sized papers print their booklet pages on the user size; listed papers name the
    // paper of their booklet page.
    const bool recordSized = Mdl_IsRecordSizedPaper(paperId);
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, recordSized ? kCustomPaperId : paperId);
    if (item == nullptr) return 0;
    // A fixed kOptionKeyChars bytes are copied, so the caller's key buffer has to be at least that
    // large.
    if (key) std::memcpy(key, recordSized ? item->key : item->bookletBaseKey, kOptionKeyChars);
    if (bookletPaperId) *bookletPaperId = recordSized ? paperId : item->bookletPaperId;
    if (geometry) *geometry = page;
    if (pjlName) {
        if (recordSized) {
            CopyPaperName(pjlName, item->pdlName, sizeof item->pdlName);
        } else if (std::memchr(item->bookletPdlName, ',', sizeof item->bookletPdlName) == nullptr) {
            CopyPaperName(pjlName, item->bookletPdlName, sizeof item->bookletPdlName);
        } else if (Rnd_IsFullBleed(*record)) {
            // "normal,full-bleed" names the page paper of both kinds of sheet.
            CopyPaperName(pjlName, item->bookletPdlNameFullBleed, sizeof item->bookletPdlNameFullBleed);
        } else {
            CopyPaperName(pjlName, item->bookletPdlNameNormal, sizeof item->bookletPdlNameNormal);
        }
    }
    return 1;
}

int Rnd_GetPaperPjlName(const ModelRecord* model, const OEMDEV* record, char* key, LONG* paperId,
                        BookletPageGeometry* geometry, char* pjlName)
{
    const SHORT output = record->nOutPaperSize;
    // A booklet prints on its page paper: the name, the size and the media of every page agree.
    if (output != kOutputPaperTwice && Mdl_GetBookletPageGeometry(nullptr, record, nullptr, nullptr, nullptr)) {
        // The document paper's size applies under the two "same as paper" values; another output
        // paper brings its own size.
        const bool useOutputSize = output != kOutputSameAsPaper && output != kOutputSameAsPaper2;
        const LONG sheet = Mdl_ResolveOutputPaperId(model, record->nPaperSize, output);
        // If the sheet has no booklet page paper, control falls through and the job is named like
        // one without a booklet.
        if (Rnd_GetBookletPaperInfo(model, sheet, useOutputSize, record, key, paperId, geometry, pjlName)) {
            // The booklet geometry arrives with its margins filled in, so full bleed has to clear
            // them here.
            if (geometry && Rnd_IsFullBleed(*record)) std::memset(geometry->margins, 0, sizeof geometry->margins);
            return 1;
        }
    }
    const bool documentPaper =
        output == kOutputSameAsPaper || output == kOutputSameAsPaper2 || output == kOutputPaperTwice;
    const LONG id = documentPaper ? record->nPaperSize : output;
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(model, IsServerOrDeviceCustom(id) ? kCustomPaperId : id);
    // Nothing has been written up to here, so 0 leaves the outputs as they were.
    if (item == nullptr) return 0;
    if (key) std::memcpy(key, item->key, sizeof item->key);
    // Server and user papers are looked up through the custom item, yet the caller gets their own
    // id back, not kCustomPaperId.
    if (paperId) *paperId = id;
    if (geometry) {
        *geometry = {};
        LONG size[2] = {};
        Rnd_GetPaperSizeAndMargins(model, record, size, geometry->margins);
        geometry->pageWidth = size[0];
        geometry->pageLength = size[1];
        std::memcpy(geometry->resolutionMargins, item->resolutionMargins, sizeof item->resolutionMargins);
    }
    if (pjlName) {
        // An item without a full-bleed name falls back to its normal name rather than yielding an
        // empty one.
        const bool fullBleedName = Rnd_IsFullBleed(*record) && item->pdlNameFullBleed[0] != '\0';
        if (fullBleedName) CopyPaperName(pjlName, item->pdlNameFullBleed, sizeof item->pdlNameFullBleed);
        else CopyPaperName(pjlName, item->pdlName, sizeof item->pdlName);
    }
    return 1;
}

BYTE Rnd_GetAutoBindingPosition(const ModelRecord* model, LONG paperId, BYTE sheetOrientation, const OEMDEV* record)
{
    // Under a layout the pages stand across the sheet: the other edge is the long one.
    if (record->bLayout != 0 && (sheetOrientation == 1 || sheetOrientation == 2))
        sheetOrientation = sheetOrientation == 1 ? 2 : 1;
    return Mdl_GetAutoBindingPosition(model, static_cast<WORD>(paperId), sheetOrientation, record);
}

// A fixed binding is returned as it stands. The paper and the orientation matter only for
// kBindingAuto, where the edge is worked out from the resolved output paper.
BYTE Rnd_GetBindingPosition(const ModelRecord* model, BYTE orientation, const OEMDEV* record)
{
    if (record->nBinding != kBindingAuto) return record->nBinding;
    const SHORT paper = Mdl_ResolveOutputPaperId(model, record->nPaperSize, record->nOutPaperSize);
    return Rnd_GetAutoBindingPosition(model, paper, orientation, record);
}

// The result is 0 only for a listed paper whose value3 is zero. Custom, server and user papers and
// unlisted ids give 1.
int Rnd_IsFeedFlagPaper(SHORT paperId, SHORT outputPaperId)
{
    const SHORT id = Mdl_ResolveOutputPaperId(Rnd_Model(), paperId, outputPaperId);
    if (id == kCustomPaperId || IsServerOrDeviceCustom(id)) return 1;
    const PaperSizeItem* item = Mdl_FindPaperSizeItem(Rnd_Model(), id);
    return item == nullptr || item->value3 != 0 ? 1 : 0;
}

int Rnd_GetPagePaperName(const ModelRecord* model, const RenderPdev* pdev, const PageSettings* page, char* key,
                         LONG* paperId)
{
    // The page's settings go onto a copy, so the current block keeps its values for other pages.
    // They have to be applied before the lookup, which reads the paper fields they may change.
    OEMDEV copy;
    std::memcpy(&copy, &pdev->currentBlock->oem, sizeof copy);
    Rnd_ApplyPageSettings(&copy, page);
    return Rnd_GetPaperPjlName(model, &copy, key, paperId, nullptr, nullptr);
}

BYTE Rnd_GetNupMode(const DModeBlock* block)
{
    const OEMDEV& oem = block->oem;
    // Poster values share nNup with the n-up modes, so they are filtered out here and reported as
    // 0, the same as n-up switched off.
    if (oem.bNup == 0 || IsPosterNupValue(oem.nNup)) return 0;
    return oem.nNup;
}

bool Rnd_IsDriverBooklet(const RenderPdev* pdev)
{
    const BYTE duplex = pdev->currentBlock->oem.nDuplex;
    // A booklet duplex value is not enough: the model's BookletPrint switch must also read
    // "Driver". Without a model the flag is 0 and the answer is false.
    return IsBookletPrintType(duplex) && Rnd_GetModelFlag(0) != 0;
}
