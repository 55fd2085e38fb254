// Job-header rules of paper, trays, layout, finishing and covers: which line of each of these
// templates applies to the job's settings.
#include <cstdio>
#include <cstring>

#include "pjl_header.h"
#include "place/render_geometry.h"

namespace {

void WriteSame(const HeaderJob& job) { Hdr_Write(job, job.templateName); }
void PaperArrangement(const HeaderJob& job)
{
    if (job.model.PaperArrangement) Hdr_Write(job, "PaperArrangement");
}
void TrayMapping(const HeaderJob& job) { Hdr_Write(job, "TrayMappingOFF"); }
void TrayChain(const HeaderJob& job)
{
    Hdr_Either(job, job.oem.nDefaultSource == Rnd_AutomaticTrayId(), "TrayChainYES", "TrayChainNO");
}
void MediaTypeCb(const HeaderJob& job)
{
    SHORT index = 0;
    if (Rnd_FindTrayMediaTypeIndex(&job.model, &job.oem, &index)) Hdr_Write(job, job.model.MediaTypeTable[index].key);
}
void MediaPrepunched(const HeaderJob& job)
{
    if (!job.model.MediaTypeDetail) return;
    const SHORT tray = job.oem.nDefaultSource;
    if (tray == Rnd_AutomaticTrayId())
        return Hdr_Either(job, job.oem.PTInfoAuto.nPaperPrePunched != 0, "Punch_ON", "Punch_OFF");
    for (const PTInfo& info : job.oem.PTInfoEach)
        if (info.nValue == tray) return Hdr_Either(job, info.nPaperPrePunched != 0, "Punch_ON", "Punch_OFF");
}
// The paper line; a device custom paper (numbers 10 to 29) is named in a line of its own.
void OutPaperSize(const HeaderJob& job)
{
    Hdr_Write(job, "OutPaperSize");
    CustomPaperSize custom{};
    const auto* list = reinterpret_cast<const CustomPaperList*>(job.pdev->customPaperData);
    if (Rnd_GetCustomPaperPjlSize(&job.model, &job.oem, list, &custom) && custom.number >= 10 && custom.number <= 29)
        Hdr_Write(job, "CustomPaperName");
}

// The custom paper lines: the document's own size, then every paper of the list.
void CustomPaper(const HeaderJob& job)
{
    RenderPdev* pdev = job.pdev;
    const auto* list = reinterpret_cast<const CustomPaperList*>(pdev->customPaperData);
    int count = list->documentCount < 0 ? 0 : list->documentCount > 9 ? 9 : list->documentCount;
    if (job.model.SetCustomPaper_Device) count += list->deviceCount < 0 ? 0 : list->deviceCount;
    if (count > kCustomPaperEntries) count = kCustomPaperEntries;
    for (int n = 0; n <= count; ++n) {
        pdev->currentCustomPaper = static_cast<SHORT>(n);
        Hdr_Write(job, "CustomPaper");
    }
}

void PrintPosition(const HeaderJob& job)
{
    if (!job.model.PrintPosition || !Rnd_IsFeedFlagPaper(job.oem.nPaperSize, job.oem.nOutPaperSize)) return;
    Hdr_Pick(job, job.oem.nPrintPosition, {{1, "PrnPos_Center"}, {2, "PrnPos_BackEdge"}}, "PrnPos_TopEdge");
}
void Nup(const HeaderJob& job)
{
    if (!job.oem.bNup || IsPosterNupValue(job.oem.nNup)) return;
    Hdr_Pick(job, job.oem.nNup,
             {{ValueOf(NupSetting::TwoUp), "2up"},
              {ValueOf(NupSetting::FourUp), "4up"},
              {ValueOf(NupSetting::SixUp), "6up"},
              {ValueOf(NupSetting::NineUp), "9up"},
              {ValueOf(NupSetting::SixteenUp), "16up"}},
             nullptr);
}
void BindingEdge(const HeaderJob& job)
{
    const BYTE position = Rnd_GetBindingPosition(&job.model, job.oem.nOrientation, &job.oem);
    Hdr_Pick(job, position,
             {{1, "RightBinding"},
              {5, "RightBinding"},
              {16, "RightBinding"},
              {2, "TopBinding"},
              {6, "TopBinding"},
              {17, "TopBinding"}},
             "LeftBinding");
}
bool BookletInDriver(const HeaderJob& job) { return job.model.BookletPrint != 0; }
void Duplex(const HeaderJob& job)
{
    const BYTE duplex = job.oem.nDuplex;
    if (Is(duplex, PrintType::Simplex)) return Hdr_Write(job, "DuplexOFF");
    if (IsBookletPrintType(duplex)) return Hdr_Either(job, BookletInDriver(job), "DuplexON", "DuplexOFF");
    Hdr_Write(job, "DuplexON");
}
void Layout(const HeaderJob& job)
{
    const OEMDEV& o = job.oem;
    if (o.bLayout)
        return Hdr_Pick(
            job, o.nLayoutMode,
            {{1, "LayoutRpt2in1"}, {2, "TwoRepeatR_L"}, {3, "TwoRepeatR_R"}, {4, "TwoRepeatR_U"}, {5, "TwoRepeatR_D"}},
            "LayoutNormal2in1");
    if (IsBookletPrintType(o.nDuplex) && !BookletInDriver(job)) return Hdr_Write(job, "LayoutBooklet4in1");
    Hdr_Either(job, o.bMusenToji != 0, "LayoutAdhesive", "LayoutNormal");
}
void Chapter(const HeaderJob& job)
{
    if (!job.oem.bChapterMode || job.oem.szChapterPage[0] == 0) return Hdr_Write(job, "ChapterOFF");
    job.pdev->perPageList = job.pdev->interSheetList;
    Hdr_Write(job, "ChapterON");
}
void ImageShift(const HeaderJob& job)
{
    if (job.model.ImageShiftPrint) return;
    if (!job.oem.bImgShift) return Hdr_Write(job, "ImageShiftOFF");
    Hdr_Either(job, job.model.ImageShift_SwitchSetup && job.oem.nImgShiftSetting == 1, "ImgShiftMFP_Printer",
               "ImgShiftMFP_Driver");
}
void Staple(const HeaderJob& job)
{
    if (job.oem.bStaple && job.model.StapleTable != nullptr)
        for (const FinishingOptionItem* item = job.model.StapleTable; item->key[0] != '\0'; ++item)
            if (item->id == job.oem.nStapleMode) return Hdr_Write(job, item->key);
    Hdr_Write(job, "StapleOFF");
}
void Finish(const HeaderJob& job)
{
    if (job.oem.bStaple)
        return Hdr_Pick(job, job.oem.nStapleMode,
                        {{3, "FinishLeft1Point"},
                         {4, "FinishRight1Point"},
                         {5, "FinishAny2Point"},
                         {6, "FinishAny2Point"},
                         {7, "FinishAny2Point"},
                         {8, "CenterStaple"}},
                        "FinishNone");
    Hdr_Either(job, job.oem.bCenterStapleFold != 0, "CenterStaple", "FinishNone");
}
void HolePunch(const HeaderJob& job)
{
    if (!job.oem.bPunch) return Hdr_Write(job, "HolePunchOFF");
    switch (PunchHolesOfHeaderId(job.oem.nPunchNum)) {
    case PunchHoles::Two: return Hdr_Write(job, "TwoHoles");
    case PunchHoles::Three: return Hdr_Write(job, "ThreeHoles");
    case PunchHoles::Four: return Hdr_Write(job, "FourHoles");
    case PunchHoles::Row: return Hdr_Write(job, "StreamHoles");
    default: return Hdr_Write(job, "HolePunchOFF");
    }
}
void Folding(const HeaderJob& job)
{
    if (job.oem.bFolding)
        return Hdr_Pick(job, job.oem.nFoldingMode,
                        {{1, "Z_Fold2"},
                         {2, "Z_Fold1"},
                         {3, "FoldCntrFoldIn"},
                         {4, "HalfFoldOut"},
                         {5, "LetterFoldIn"},
                         {6, "LetterFoldOut"},
                         {7, "ZigzagFoldIn"},
                         {8, "ZigzagFoldOut"},
                         {9, "DParallelFoldIn"},
                         {10, "DParallelFoldOut"},
                         {11, "GateFoldIn"},
                         {12, "GateFoldOut"},
                         {13, "MLetterFoldIn"},
                         {14, "MLetterFoldOut"},
                         {15, "MHalfFold"}},
                        "HalfFoldIn");
    Hdr_Either(job, job.oem.bCenterStapleFold != 0, "FoldCntrFoldIn", "FoldingOFF");
}
void JobOffset(const HeaderJob& job)
{
    const OEMDEV& o = job.oem;
    if (!o.bJobOffset) return Hdr_Write(job, "JobOffsetOFF");
    Hdr_Write(job, "JobOffsetON");
    if (o.bCollate && o.bOffset_SortOn == 1) return Hdr_Write(job, "CopiesOffset");
    if (o.bCollate && o.bOffset_SortOnSheetsCopies == 1) {
        Hdr_Write(job, "CopiesOffset");
        return Hdr_Write(job, "SheetsOffset");
    }
    Hdr_Write(job, "SheetsOffset");
}
void OutputOrder(const HeaderJob& job)
{
    Hdr_Pick(job, job.oem.nOutputMode, {{1, "FaceDownNOne"}, {2, "FaceUpNOne"}, {3, "FaceUpOneN"}}, "FaceDownOneN");
}
void DivideFinish(const HeaderJob& job)
{
    if (job.oem.bPageLoop) Hdr_Write(job, "DivideFinish");
}
void PerfectBindMode(const HeaderJob& job)
{
    if (!job.oem.bPerfectBinding) return Hdr_Write(job, "PBMode_OFF");
    Hdr_Either(job, job.oem.nCoverMode == 3 || job.oem.nCoverMode == 4, "PBMode_ON", "PBMode_ExceptNin1");
}
void Collate(const HeaderJob& job)
{
    // The copies themselves are made by repeating the document (Rnd_DocumentRepeats): a page
    // copies count on top of that would multiply them.
    if (job.pdev->currentBlock->devmode.dmCollate == 1 || job.oem.bCollate) return Hdr_Write(job, "CollateON");
    Hdr_Write(job, "CollateOFF");
}

// ---- Covers and inserted sheets ----
void Cover(const HeaderJob& job, bool on, bool driverPrints, BYTE mode, const char* blank, const char* print,
           const char* off)
{
    if (!on || driverPrints) return Hdr_Write(job, off);
    Hdr_Pick(job, mode, {{4, blank}, {5, print}}, off);
}
void FrontCover(const HeaderJob& j)
{
    Cover(j, j.oem.bFrontCover, j.model.FCoverPrint != 0, j.oem.nFrontCoverMode, "Blank_Fcover_PJL", "Print_Fcover_PJL",
          "FrontCoverOFF");
}
void BackCover(const HeaderJob& j)
{
    Cover(j, j.oem.bBackCover, j.model.BCoverPrint != 0, j.oem.nBackCoverMode, "Blank_Bcover_PJL", "Print_Bcover_PJL",
          "BackCoverOFF");
}
void OHPInterleave(const HeaderJob& job)
{
    if (!job.oem.bOHP || job.model.OHPPrint) return Hdr_Write(job, "OHP_InterleaveOFF");
    Hdr_Pick(job, job.oem.nOHPMode, {{1, "Blank_OHPInt"}, {2, "Duplicate_OHPInt"}}, "OHP_InterleaveOFF");
}
void Inserter(const HeaderJob& job, bool on, SHORT tray, const char* off, const char* prefix)
{
    if (!on) return Hdr_Write(job, off);
    int number = 1;
    for (int n = 2; n <= 5; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "PITray%d", n);
        if (tray == Rnd_TrayIdOfKey(key, static_cast<SHORT>(1000 + n))) number = n;
    }
    char line[16];
    std::snprintf(line, sizeof line, "%s%d", prefix, number);
    Hdr_Write(job, line);
}
void PIFrontCover(const HeaderJob& j)
{
    Inserter(j, j.oem.CoverMFP.bPIFCover, j.oem.CoverMFP.nPIFCoverTray, "PIFrontCoverOFF", "PIFTray");
}
void PIBackCover(const HeaderJob& j)
{
    Inserter(j, j.oem.CoverMFP.bPIBCover, j.oem.CoverMFP.nPIBCoverTray, "PIBackCoverOFF", "PIBTray");
}
void PIFrontPage(const HeaderJob& j)
{
    if (j.oem.CoverMFP.bPIFCover && j.oem.CoverMFP.nPIFCoverNum > 1) Hdr_Write(j, "PIFrontPage");
}
void PIBackPage(const HeaderJob& j)
{
    if (j.oem.CoverMFP.bPIBCover && j.oem.CoverMFP.nPIBCoverNum > 1) Hdr_Write(j, "PIBackPage");
}
void FrontCoverUserMediaName(const HeaderJob& j)
{
    if (j.oem.bFrontCover && !j.model.FCoverPrint) WriteSame(j);
}
void BackCoverUserMediaName(const HeaderJob& j)
{
    if (j.oem.bBackCover && !j.model.BCoverPrint) WriteSame(j);
}
void PBUserMediaName(const HeaderJob& j)
{
    if (j.oem.bPerfectBinding && j.oem.nCoverTray >= 1 && j.oem.nCoverTray <= 8) WriteSame(j);
}

// ---- Simple switches ----
void Switch(const HeaderJob& job, bool setting, const char* on, const char* off) { Hdr_Either(job, setting, on, off); }
void PaperOption1(const HeaderJob& j)
{
    if (j.model.PaperOption1) Switch(j, j.oem.bPaperOption1, "PaperOption1ON", "PaperOption1OFF");
}
void Trim(const HeaderJob& j) { Switch(j, j.oem.bTrim, "TrimON", "TrimOFF"); }
void PileMode(const HeaderJob& j) { Switch(j, j.oem.bPileMode, "PileModeON", "PileModeOFF"); }
void Tandem(const HeaderJob& j) { Switch(j, j.oem.bTandem, "TandemON", "TandemOFF"); }
void TABImageShift(const HeaderJob& j) { Switch(j, j.oem.bTABImageShift, "TABImageShift_ON", "TABImageShift_OFF"); }
void RectOutMode(const HeaderJob& j) { Switch(j, j.oem.bRectOutMode, "RectOutModeON", "RectOutModeOFF"); }
void CenterErase(const HeaderJob& j) { Switch(j, j.oem.bCenterErase == 1, "CenterEraseON", "CenterEraseOFF"); }
void Orientation(const HeaderJob& j)
{
    Switch(j, Is(j.oem.nOrientation, PageOrientation::Landscape), "Landscape", "Portrait");
}

constexpr HeaderRuleEntry kRules[] = {
    {"InTray", WriteSame},
    {"MediaType", WriteSame},
    {"MediaWeight", WriteSame},
    {"MediaColor", WriteSame},
    {"OutputTray", WriteSame},
    {"UserMediaName", WriteSame},
    {"PaperArrangement", PaperArrangement},
    {"TrayMapping", TrayMapping},
    {"TrayChain", TrayChain},
    {"MediaType_cb", MediaTypeCb},
    {"MediaPrepunched", MediaPrepunched},
    {"OutPaperSize", OutPaperSize},
    {"CustomPaper", CustomPaper},
    {"PrintPositionSetting", PrintPosition},
    {"Nup", Nup},
    {"BindingEdge", BindingEdge},
    {"Duplex", Duplex},
    {"Layout", Layout},
    {"Chapter", Chapter},
    {"ImageShift", ImageShift},
    {"Staple", Staple},
    {"Finish", Finish},
    {"HolePunch", HolePunch},
    {"Folding", Folding},
    {"JobOffset", JobOffset},
    {"OutputOrder", OutputOrder},
    {"DivideFinish", DivideFinish},
    {"PerfectBindMode", PerfectBindMode},
    {"Collate", Collate},
    {"FrontCover", FrontCover},
    {"BackCover", BackCover},
    {"OHP_Interleave", OHPInterleave},
    {"PIFrontCover", PIFrontCover},
    {"PIBackCover", PIBackCover},
    {"PIFrontPage", PIFrontPage},
    {"PIBackPage", PIBackPage},
    {"FrontCoverUserMediaName", FrontCoverUserMediaName},
    {"BackCoverUserMediaName", BackCoverUserMediaName},
    {"PBUserMediaName", PBUserMediaName},
    {"PaperOption1", PaperOption1},
    {"Trim", Trim},
    {"PileMode", PileMode},
    {"Tandem", Tandem},
    {"TABImageShift", TABImageShift},
    {"RectOutMode", RectOutMode},
    {"CenterErase", CenterErase},
    {"Orientation", Orientation},
};

}  // namespace

std::span<const HeaderRuleEntry> Hdr_FinishingRules() { return kRules; }
