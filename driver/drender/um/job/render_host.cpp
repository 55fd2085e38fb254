// The PCL XL writer's two connections over one PDEV: its bytes go to Rnd_WriteOutput, and its
// questions about settings, model items and page geometry are answered from the PDEV's DEVMODE
// block and the model data.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "place/render_geometry.h"
#include "devmode/user_registry.h"
#include "job/render_job.h"
#include "place/render_place.h"

class RenderCompanion final : public XlByteSink, public XlRenderHost {
public:
    explicit RenderCompanion(RenderPdev* pdev) : pdev_(pdev) {}

    bool Write(const BYTE* bytes, size_t count) override
    {
        while (count > 0) {
            const int chunk = count > 0x40000000u ? 0x40000000 : static_cast<int>(count);
            if (Rnd_WriteOutput(pdev_, reinterpret_cast<const char*>(bytes), chunk) == 0) return false;
            bytes += chunk;
            count -= static_cast<size_t>(chunk);
        }
        return true;
    }

    const XlDocumentSettings& DocumentSettings() override
    {
        const OEMDEV& oem = Oem();
        settings_ = {};
        settings_.bStopBlankPaper = oem.bStopBlankPaper;
        settings_.nColorMode = oem.nColorMode;
        settings_.nColorPattern = oem.nColorPattern;
        settings_.bNup = oem.bNup;
        settings_.nNup = oem.nNup;
        settings_.bScaleAuto = oem.bScaleAuto;
        settings_.nScale = oem.nScale;
        settings_.nDuplex = oem.nDuplex;
        settings_.bMusenToji = oem.bMusenToji;
        settings_.nPaperSize = oem.nPaperSize;
        settings_.nOutPaperSize = oem.nOutPaperSize;
        settings_.nFullBleed = static_cast<BYTE>(oem.nFullBleed != 0);
        settings_.bUsePerPageSet = oem.CoverMFP.bUsePerPageSet;
        settings_.nAutoTrayPaperType2 = oem.PTInfoAuto.nPaperType2;
        for (int i = 0; i < 10; ++i) settings_.nTrayPaperType2[i] = oem.PTInfoEach[i].nPaperType2;
        return settings_;
    }

    int NupMode() override { return Rnd_GetNupMode(pdev_->currentBlock); }
    bool IsDriverBooklet() override { return Rnd_IsDriverBooklet(pdev_); }

    bool GetPageSettings(XlPageSettings& out) override
    {
        const OEMDEV& oem = Oem();
        out.nPaperSize = oem.nPaperSize;
        out.sizPaperCx = oem.sizPaper.cx;
        out.sizPaperCy = oem.sizPaper.cy;
        out.nMediaType = oem.nMediaType;
        out.nDefaultSource = oem.nDefaultSource;
        out.nOrientation = oem.nOrientation;
        // A booklet the printer imposes arrives as one-sided pages of the booklet page paper: the
        // printer places, turns and folds them, as the job header tells it (DUPLEX=OFF and the
        // booklet layout).
        const bool printerBooklet = IsBookletPrintType(oem.nDuplex) && !Rnd_IsDriverBooklet(pdev_);
        out.nDuplex = printerBooklet ? 1 : oem.nDuplex;
        out.bRotate180 = oem.bRotate180;
        return true;
    }

    bool GetPagePaperName(const XlPageSettings& page, char (&key)[32], int& paperId) override
    {
        OEMDEV copy;
        std::memcpy(&copy, &Oem(), sizeof copy);
        copy.nPaperSize = page.nPaperSize;
        copy.sizPaper.cx = page.sizPaperCx;
        copy.sizPaper.cy = page.sizPaperCy;
        LONG id = 0;
        if (!Rnd_GetPaperPjlName(Rnd_Model(), &copy, key, &id, nullptr, nullptr)) return false;
        paperId = id;
        return true;
    }

    bool IsPageLongEdgeBinding(BYTE orientation) override
    {
        return Mdl_IsLongEdgeBinding(Rnd_Model(), orientation, &Oem()) != FALSE;
    }

    int DefaultPaperId() override { return Rnd_DefaultPaperId(); }

    const char* ModelItemKey(XlModelList list, int id) override
    {
        const ModelRecord* model = Rnd_Model();
        if (model == nullptr) return nullptr;
        switch (list) {
        case XlModelList::InTray: return KeyOf(Mdl_FindItemById(model->InTrayTable, id));
        case XlModelList::PaperSize: return KeyOf(Mdl_FindItemById(model->PaperSizeTable, id));
        case XlModelList::OutPaperSize: return KeyOf(Mdl_FindItemById(model->OutPaperSizeTable, id));
        case XlModelList::MediaType: return KeyOf(Mdl_FindItemById(model->MediaTypeTable, id));
        }
        return nullptr;
    }

    bool ModelPaperSize(int id, SHORT& width, SHORT& length) override
    {
        const PaperSizeItem* item = Mdl_FindPaperSizeItem(Rnd_Model(), id);
        if (item == nullptr) return false;
        width = static_cast<SHORT>(item->width);
        length = static_cast<SHORT>(item->length);
        return true;
    }

    bool ModelFeature(XlModelFeature feature) override
    {
        const ModelRecord* model = Rnd_Model();
        if (model == nullptr) return false;
        switch (feature) {
        case XlModelFeature::MediaTypeDetail: return model->MediaTypeDetail != 0;
        case XlModelFeature::FullBleed: return model->FullBleed != 0;
        case XlModelFeature::BookletCentering: return model->BookletCentering != 0;
        }
        return false;
    }

    int TabPaperSetting() override { return Rnd_Model() ? Rnd_Model()->PPS_TabPaperSetting : 0; }

    // The per-page list that the application handed over (escape 0x2000A), as the tab-sheet test
    // of BeginPage reads it: so a tab sheet gets the size of its tab paper.
    const XlInterSheetView* InterSheetList() override
    {
        const auto* list = static_cast<const ::InterSheetList*>(pdev_->interSheetList);
        if (list == nullptr || list->pages == nullptr || list->pageCount <= 0) return nullptr;
        const size_t count = static_cast<size_t>(list->pageCount);
        pageLists_.assign(count, std::string());
        entries_.assign(count, XlInterSheetEntry{});
        for (size_t i = 0; i < count; ++i) {
            const ISPerPage& page = list->pages[i];
            // Page lists are digits, signs, commas and blanks: their UTF-16 units are ASCII.
            for (size_t c = 0; c < 33 && page.szPageNumber[c] != 0; ++c)
                pageLists_[i] += page.szPageNumber[c] < 0x80 ? static_cast<char>(page.szPageNumber[c]) : '?';
            entries_[i].fgUseTabPaper =
                static_cast<BYTE>(page.fgUseTabPaper == 1 || page.fgUseTabPaper == 2 ? page.fgUseTabPaper : 0);
            entries_[i].nPrintType = static_cast<BYTE>(page.nPrintType);
            entries_[i].pageList = pageLists_[i].c_str();
            entries_[i].hasTabText = page.szTabText[0] != 0;
        }
        view_.entries = entries_.data();
        view_.pageCount = static_cast<WORD>(count);
        view_.tabPaperSize[0] = static_cast<SHORT>(list->tab1.nPaperSize);
        view_.tabPaperSize[1] = static_cast<SHORT>(list->tab2.nPaperSize);
        // Copies: the list's fields are packed.
        const LONG widths[2] = {list->tab1.cx, list->tab2.cx}, lengths[2] = {list->tab1.cy, list->tab2.cy};
        for (int i = 0; i < 2; ++i) {
            view_.tabPaperWidth[i] = widths[i];
            view_.tabPaperLength[i] = lengths[i];
        }
        return &view_;
    }
    bool IsOutputSizeAsPaper() override { return Rnd_IsOutputSizeAsPaper(Rnd_Model(), &Oem()) != 0; }
    // The output paper is the paper of the job's page geometry, in either orientation.
    bool PaperSizeMatchesPageGeometry() override
    {
        LONG size[2] = {};
        if (!Rnd_GetPaperSizeAndMargins(Rnd_Model(), &Oem(), size, nullptr)) return false;
        const PageGeometry& g = pdev_->sheetGeometry;
        return (size[0] == g.paperWidth && size[1] == g.paperLength) ||
               (size[0] == g.paperLength && size[1] == g.paperWidth);
    }
    int OutPaperZoom() override { return Rnd_GetOutPaperZoom(pdev_); }
    // The binding margin's reduction, else the zoom, else the fit: the N-up cell's, or the page's
    // into the output paper.
    LONG WatermarkPageScale() override
    {
        const OEMDEV& oem = Oem();
        if (oem.nBindingMode == 1) return Rnd_GetBindingShiftScale(pdev_);
        if (oem.bScaleAuto == 0) return oem.nScale * 100 / Rnd_GetOutPaperZoom(pdev_) * 10000;
        if (Rnd_GetNupMode(pdev_->currentBlock) != 0) return pdev_->pageScale;
        return Rnd_FitScaleFor(pdev_, oem.nOrientation);
    }
    XlPageGeometry JobPageGeometry() override { return Convert(pdev_->sheetGeometry); }
    XlPageGeometry DevmodePageGeometry() override { return Convert(pdev_->documentGeometry); }
    int ModelFlag() override { return Rnd_GetModelFlag(0); }

private:
    const OEMDEV& Oem() const { return pdev_->currentBlock->oem; }

    template <typename Item>
    static const char* KeyOf(const Item* item)
    {
        return item != nullptr ? item->key : nullptr;
    }

    static XlPageGeometry Convert(const PageGeometry& g)
    {
        return {g.paperWidthDots, g.paperLengthDots, g.printableWidthDots, g.printableLengthDots,
                g.leftMarginDots, g.topMarginDots,   g.printableWidth,     g.printableLength};
    }

    RenderPdev* pdev_;
    XlDocumentSettings settings_{};
    std::vector<std::string> pageLists_;
    std::vector<XlInterSheetEntry> entries_;
    XlInterSheetView view_{};
};

BOOL Rnd_AttachWriter(RenderPdev* pdev)
{
    auto* companion = new (std::nothrow) RenderCompanion(pdev);
    if (companion == nullptr) return FALSE;
    pdev->companion = companion;
    Xl_InitWriter(pdev->xl, companion, companion, pdev->resolutionH, pdev->resolutionV);
    return TRUE;
}

void Rnd_DetachWriter(RenderPdev* pdev)
{
    if (pdev->companion == nullptr) return;
    Xl_FreeWriter(pdev->xl);
    delete pdev->companion;
    pdev->companion = nullptr;
    pdev->xl.sink = nullptr;
    pdev->xl.host = nullptr;
}
