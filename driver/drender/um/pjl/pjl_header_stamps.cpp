// Job-header rules of what the printer stamps on the pages: date and time, page numbers,
// numbering, headers and footers, the copy-protection pattern and the device overlays.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "pjl_header.h"

namespace {

const DateTimePageNumber& Dtp(const HeaderJob& job) { return job.oem.DateTimePageNo; }

// A model flagged HeaderFooterNumberIsNumber passes whatever the job says, while one flagged
// HeaderFooterNumberIsHeaderFooter passes only while the job's bHeadFooter is on. DateStamp and
// Numbering both use this as their gate.
bool HeaderFooterOrNumber(const HeaderJob& job)
{
    return (job.model.HeaderFooterNumberIsHeaderFooter && job.oem.bHeadFooter) || job.model.HeaderFooterNumberIsNumber;
}

// The nine positions and the seven colours share their numbering across the stamp templates.
void Position(const HeaderJob& job, long value, const char* prefix)
{
    // The index is value + 1, so the leading "TopLeft" entries are only padding: value 2 reads
    // entry 3, "Top", and value 9 reads entry 10, "BottomRight". The table and the range check
    // below must change together, or the index leaves the array.
    static constexpr const char* kPositions[] = {"TopLeft", "TopLeft", "TopLeft",    "Top",    "TopRight",   "Left",
                                                 "Center",  "Right",   "BottomLeft", "Bottom", "BottomRight"};
    char line[48];
    // Values outside 2 to 9, including 0 and negative ones, fall back to "TopLeft", so a line is
    // written for every value. With the prefix "DPE_PageNum", value 6 gives "DPE_PageNumRight".
    std::snprintf(line, sizeof line, "%s%s", prefix, value >= 2 && value <= 9 ? kPositions[value + 1] : "TopLeft");
    Hdr_Write(job, line);
}
void Color(const HeaderJob& job, long value, const char* prefix)
{
    static constexpr const char* kColors[] = {"Black", "Black",  "Black",   "Red", "Green",
                                              "Blue",  "Yellow", "Magenta", "Cyan"};
    char line[48];
    // Uses the same shift by one as Position: 2 gives "Red", 4 gives "Blue", 7 gives "Cyan", and a
    // value outside 2 to 7 gives "Black".
    std::snprintf(line, sizeof line, "%s%s", prefix, value >= 2 && value <= 7 ? kColors[value + 1] : "Black");
    Hdr_Write(job, line);
}

void DateStamp(const HeaderJob& job)
{
    if (!job.versionOne) return;
    // A stamp that is off still gets an explicit "None" line here, whereas the DateTime rules for
    // the other jobs report the state once and then stay silent.
    if (!HeaderFooterOrNumber(job) || !Dtp(job).bDateTime) return Hdr_Write(job, "DateStampNone");
    Hdr_Either(job, Dtp(job).nDT_PagetoPrint == 2, "DateStampFrntCvr", "DateStampAllPages");
}
void Numbering(const HeaderJob& job)
{
    if (!job.versionOne) return;
    if (!HeaderFooterOrNumber(job) || !job.oem.bNumbering) return Hdr_Write(job, "NumberingNone");
    // A nonzero numbering type wins over the page mode: nNumberingMode is not looked at once
    // "WatermarkNumber" is written.
    if (job.oem.nNumberingType) return Hdr_Write(job, "WatermarkNumber");
    Hdr_Either(job, job.oem.nNumberingMode == 1, "NumberingFrntCvr", "NumberingAllPages");
}
void PageStamp(const HeaderJob& job)
{
    // The active stamp is written for both kinds of job. Only the "None" line depends on
    // versionOne, so a versionOne job with the stamp off gets no line from this rule.
    if (job.oem.bHeadFooter && job.oem.bPageStamp)
        return Hdr_Pick(job, job.oem.nPageStampMode, {{1, "PageStampNoFrntCvr"}, {2, "PageStampNoCvr"}},
                        "PageStampAllPages");
    if (!job.versionOne) Hdr_Write(job, "PageStampNone");
}
void DateTime(const HeaderJob& job)
{
    // This on/off line is written for every job that is not versionOne. The detail rules after it
    // write only while bDateTime is set, so an OFF line is not followed by date details.
    if (!job.versionOne) Hdr_Either(job, Dtp(job).bDateTime != 0, "DPE_DateTimeON", "DPE_DateTimeOFF");
}
void DateTimeSame(const HeaderJob& job)
{
    // The rule table lists this function for both the date and the time template. Writing the
    // template's own name is what lets one function serve the two.
    if (!job.versionOne && Dtp(job).bDateTime) Hdr_Write(job, job.templateName);
}
void DateTimePages(const HeaderJob& job)
{
    if (job.versionOne || !Dtp(job).bDateTime) return;
    Hdr_Either(job, Dtp(job).nDT_PagetoPrint == 2, "DPE_DateTime1stPageOnly", "DPE_DateTimeAllPages");
}
void DateTimePosition(const HeaderJob& job)
{
    if (!job.versionOne && Dtp(job).bDateTime) Position(job, Dtp(job).nDT_Position, "DPE_DateTime");
}
void DateTimeColor(const HeaderJob& job)
{
    if (!job.versionOne && Dtp(job).bDateTime) Color(job, Dtp(job).nDT_Color, "DPE_DateTime");
}
void PageNumSkip(const HeaderJob& job)
{
    // The dialog type of the model decides here, not versionOne. PageNumber asks for type 1 and
    // this rule for type 2, so at most one of the two writes for a given model.
    if (job.model.DateTimePage_DlgType != 2 || !Dtp(job).bPageNo) return;
    Hdr_Pick(job, Dtp(job).nPN_PrintCover, {{1, "DPE_PageNumSkip1st"}, {2, "DPE_PageNumSkip1stLast"}},
             "DPE_PageNumSkipNoPages");
}
void PageNumber(const HeaderJob& job)
{
    if (job.model.DateTimePage_DlgType != 1) return;
    if (!Dtp(job).bPageNo) {
        // Page numbers that are off are reported only when the job is not versionOne; a versionOne
        // job gets nothing.
        if (!job.versionOne) Hdr_Write(job, "DPE_PageNumberOFF");
        return;
    }
    // bPN_PrintCoverCK must be set before nPN_PrintCover counts. With it clear, the covers are
    // left out whatever nPN_PrintCover holds.
    if (!Dtp(job).bPN_PrintCoverCK) return Hdr_Write(job, "DPE_PageNumPrintNotCover");
    Hdr_Either(job, Dtp(job).nPN_PrintCover == 2, "DPE_PageNumPrintBCover", "DPE_PageNumPrintFBCover");
}
void PageNumPosition(const HeaderJob& job)
{
    if (!job.versionOne && Dtp(job).bPageNo) Position(job, Dtp(job).nPN_PrintNumPos, "DPE_PageNum");
}
void PageNumColor(const HeaderJob& job)
{
    if (!job.versionOne && Dtp(job).bPageNo) Color(job, Dtp(job).nPN_PrintNumColor, "DPE_PageNum");
}
void PageNumFormat(const HeaderJob& job)
{
    if (job.model.PageNumberType != 2 || !Dtp(job).bPageNo) return;
    // The field holds a choice from 1 to 4 and not a plain flag; the last argument is the form for
    // other values.
    Hdr_Pick(job, Dtp(job).bPN_PageNumFormat,
             {{1, "DPE_PN_PageNum_n_n"}, {2, "DPE_PN_PageNum_n"}, {3, "DPE_PN_PageNum_-n-"}, {4, "DPE_PN_PageNum_n-n"}},
             "DPE_PN_PageNum_Pn");
}
void ChapterNum(const HeaderJob& job)
{
    if (job.model.PageNumberType == 2 && Dtp(job).bPageNo) Hdr_Write(job, "DPE_PN_ChapterNum");
}

// ---- Header and footer ----
void HeaderFooter(const HeaderJob& job)
{
    if (!job.versionOne) Hdr_Either(job, job.oem.bHeadFooter != 0, "HeaderFooterON", "HeaderFooterOFF");
}
void HfeSame(const HeaderJob& job)
{
    if (!job.versionOne && job.oem.bHeadFooter) Hdr_Write(job, job.templateName);
}
// Shared by header and footer, with the caller passing the matching switch and its three lines.
// The "OFF" line means that this one part is off while bHeadFooter is on; with bHeadFooter off,
// nothing is written at all.
void HfeDistance(const HeaderJob& job, bool print, const char* numOnly, const char* fixed, const char* off)
{
    if (job.versionOne || !job.oem.bHeadFooter) return;
    if (!print) return Hdr_Write(job, off);
    Hdr_Either(job, job.oem.bHFE_Digit != 0, numOnly, fixed);
}
void HeadDistNum(const HeaderJob& j)
{
    HfeDistance(j, j.oem.bHFE_PrintHeader, "HFE_HeadDistNumNumOnly", "HFE_HeadDistNumFixed", "HFE_HeadDistNumOFF");
}
void FootDistNum(const HeaderJob& j)
{
    HfeDistance(j, j.oem.bHFE_PrintFooter, "HFE_FootDistNumNumOnly", "HFE_FootDistNumFixed", "HFE_FootDistNumOFF");
}
void HeadStartNum(const HeaderJob& j)
{
    // Needs the same conditions under which HfeDistance writes a distance line, so a start number
    // is never sent beside an "OFF" distance line.
    if (!j.versionOne && j.oem.bHeadFooter && j.oem.bHFE_PrintHeader) Hdr_Write(j, "HFE_HeadStartNum");
}
void FootStartNum(const HeaderJob& j)
{
    if (!j.versionOne && j.oem.bHeadFooter && j.oem.bHFE_PrintFooter) Hdr_Write(j, "HFE_FootStartNum");
}
void HfePages(const HeaderJob& j)
{
    if (!j.versionOne && j.oem.bHeadFooter)
        Hdr_Either(j, j.oem.nHFE_PagetoPrint == 1, "HFE_PagetoPrintFirstPage", "HFE_PagetoPrintAllPages");
}
void HfeColor(const HeaderJob& j)
{
    if (!j.versionOne && j.oem.bHeadFooter) Color(j, j.oem.nHFE_TextColor, "HFE_TextColor");
}
void HeaderPosition(const HeaderJob& j)
{
    // Unlike the distance, start number, page and colour rules of this group, the two position
    // rules do not test versionOne, so they write for both kinds of job.
    if (j.oem.bHeadFooter)
        Hdr_Pick(j, j.oem.nHFE_HeaderPos, {{2, "HFE_HeaderCenter"}, {3, "HFE_HeaderRight"}}, "HFE_HeaderLeft");
}
void FooterPosition(const HeaderJob& j)
{
    if (j.oem.bHeadFooter)
        Hdr_Pick(j, j.oem.nHFE_FooterPos, {{2, "HFE_FooterCenter"}, {3, "HFE_FooterRight"}}, "HFE_FooterLeft");
}

// ---- Copy protection ----
bool CopyProtectOn(const HeaderJob& j)
{
    const OEMDEV& o = j.oem;
    // The master switch alone is not enough: with bCopyProtect set and all five items clear, the
    // protection counts as off and CopyProtect writes "CopyProtectOFF".
    return o.bCopyProtect && (o.bStamp || o.bTimeDate || o.bSerialNo || o.bDistributionNumber || o.bJobNumber);
}
void CopyProtect(const HeaderJob& j) { Hdr_Either(j, CopyProtectOn(j), "CopyProtectON", "CopyProtectOFF"); }
void CompositeMethod(const HeaderJob& j)
{
    if (!j.versionOne && CopyProtectOn(j)) Hdr_Either(j, j.oem.bCompositeMethod != 0, "CPE_CopyProtect", "CPE_Stamp");
}
void CPPattern(const HeaderJob& j)
{
    // A versionOne job gets this line whether or not the protection is on; other jobs get it only
    // while it is on.
    if (CopyProtectOn(j) || j.versionOne) Hdr_Write(j, "CP_PatternON");
}
void CPPatternIndex(const HeaderJob& j)
{
    // Outside versionOne the index depends on the stamp item itself. A job that protects with only
    // bTimeDate gets the pattern line but no index line.
    if ((j.oem.bCopyProtect && j.oem.bStamp) || j.versionOne) Hdr_Write(j, "CP_PatternIndex");
}
void CPDateTime(const HeaderJob& j)
{
    // Tests its own item instead of CopyProtectOn, because another active item must not switch the
    // date and time on.
    if (j.oem.bCopyProtect && j.oem.bTimeDate) return Hdr_Write(j, "CP_DateTimeON");
    if (j.versionOne) Hdr_Write(j, "CP_DateTimeOFF");
}
void StartNumber(const HeaderJob& j)
{
    if (j.versionOne || !j.oem.bCopyProtect || !j.oem.bDistributionNumber) return;
    Hdr_Either(j, j.oem.bDigit != 0, "StartNumberRequireDigit", "StartNumber8DigitFix");
}
void CPStampText(const HeaderJob& j)
{
    // Any of the five items turns the stamp text on, not just bStamp.
    if (CopyProtectOn(j)) return Hdr_Write(j, "CP_StampTextON");
    if (j.versionOne) Hdr_Write(j, "CP_StampTextOFF");
}
void CPEPattern(const HeaderJob& j)
{
    if (!j.versionOne || !CopyProtectOn(j) || !j.oem.bCompositeMethod) return;
    const BYTE pattern = j.oem.nBackPattern;
    char line[24];
    // Patterns 2 to 8 keep their number and anything else becomes 1: 5 gives "CPE_CP_Pattern5",
    // while 0 and 9 both give "CPE_CP_Pattern1".
    std::snprintf(line, sizeof line, "CPE_CP_Pattern%d", pattern >= 2 && pattern <= 8 ? pattern : 1);
    Hdr_Write(j, line);
}

// ---- Device overlays ----
// The device overlays of the header need the model's printer overlays ("SoftAndPrinter2Overlay", 2).
bool OverlaysOn(const HeaderJob& j) { return j.model.Overlay_DlgType == 2 && j.oem.nOverlay_Switch_op == 3; }
// Both side tests include OverlaysOn, so rules that ask for a printed side need no check of the
// model or the job's overlay switch.
bool FrontPrinted(const HeaderJob& j) { return OverlaysOn(j) && j.oem.DevOvlInfo.bDevOvlSurfacePrint; }
bool BackPrinted(const HeaderJob& j) { return OverlaysOn(j) && j.oem.DevOvlInfo.bDevOvlBackPrint; }
// With bDevOvlSameSurface set, the back takes its colour and placement from the front's settings.
// Whether the back prints at all is still decided by BackPrinted. The result refers into the job
// and lives only as long as it does.
const DeviceOverlaySide& BackSide(const HeaderJob& j)
{
    return j.oem.DevOvlInfo.bDevOvlSameSurface ? j.oem.DevOvlInfo.DevOvlSurface : j.oem.DevOvlInfo.DevOvlBack;
}
void OverlayColor(const HeaderJob& j, BYTE color, const char* prefix)
{
    static constexpr const char* kColors[] = {"DevSetting", "Full",   "Black",   "Red", "Green",
                                              "Blue",       "Yellow", "Magenta", "Cyan"};
    // An unknown colour writes no line, unlike Color, which falls back to black. The check also
    // keeps the index inside the nine entries. The numbering differs from Color as well: here 3 is
    // "Red", there it is 2.
    if (color > 8) return;
    char line[48];
    std::snprintf(line, sizeof line, "%s%s", prefix, kColors[color]);
    Hdr_Write(j, line);
}
void OverlayPlacement(const HeaderJob& j, BYTE placement, const char* prefix)
{
    static constexpr const char* kPlacements[] = {"Placement", "Back", "Front"};
    // Only 0 to 2 have a name and other values write nothing. With the prefix "DevOvlSurface", 0
    // gives "DevOvlSurfacePlacement" and 2 gives "DevOvlSurfaceFront".
    if (placement > 2) return;
    char line[48];
    std::snprintf(line, sizeof line, "%s%s", prefix, kPlacements[placement]);
    Hdr_Write(j, line);
}
void SurfacePrint(const HeaderJob& j)
{
    // The OFF line is written only when overlays apply to the job; otherwise the rule is silent,
    // so OFF means that this side alone is not printed.
    if (OverlaysOn(j)) Hdr_Either(j, FrontPrinted(j), "DevOvlSurfacePrint_ON", "DevOvlSurfacePrint_OFF");
}
void SurfaceSame(const HeaderJob& j)
{
    if (FrontPrinted(j)) Hdr_Write(j, j.templateName);
}
void SurfaceColor(const HeaderJob& j)
{
    if (FrontPrinted(j)) OverlayColor(j, j.oem.DevOvlInfo.DevOvlSurface.nDevOvlColor, "DevOvlSurface");
}
void SurfacePlacement(const HeaderJob& j)
{
    if (FrontPrinted(j)) OverlayPlacement(j, j.oem.DevOvlInfo.DevOvlSurface.nDevOvlPlacement, "DevOvlSurface");
}
void BackPrint(const HeaderJob& j)
{
    if (OverlaysOn(j)) Hdr_Either(j, BackPrinted(j), "DevOvlBackPrint_ON", "DevOvlBackPrint_OFF");
}
void BackSame(const HeaderJob& j)
{
    if (BackPrinted(j)) Hdr_Write(j, j.templateName);
}
void BackColor(const HeaderJob& j)
{
    if (BackPrinted(j)) OverlayColor(j, BackSide(j).nDevOvlColor, "DevOvlBack");
}
void BackPlacement(const HeaderJob& j)
{
    if (BackPrinted(j)) OverlayPlacement(j, BackSide(j).nDevOvlPlacement, "DevOvlBack");
}
void OverlayPages(const HeaderJob& j)
{
    // One page choice covers both sides, so it is needed as soon as either is printed.
    if (FrontPrinted(j) || BackPrinted(j))
        Hdr_Pick(j, j.oem.DevOvlInfo.nDevOvlPages, {{0, "DevOvlAllPage"}, {1, "DevOvlFirstPage"}}, nullptr);
}

// Pairs each header template name with the function that decides its line. The functions are local
// to this namespace and reach callers only through this table, so a new rule needs an entry here.
// A function listed under two names must take its text from job.templateName.
constexpr HeaderRuleEntry kRules[] = {
    {"DateStamp", DateStamp},
    {"DPE_DateTime", DateTime},
    {"DPE_DateTimeDate", DateTimeSame},
    {"DPE_DateTimeTime", DateTimeSame},
    {"DPE_DateTimePagetoPrint", DateTimePages},
    {"DPE_DateTimePosition", DateTimePosition},
    {"DPE_DateTimeColor", DateTimeColor},
    {"PageStamp", PageStamp},
    {"DPE_PageNumSkipPages", PageNumSkip},
    {"DPE_PageNumber", PageNumber},
    {"DPE_PageNumPosition", PageNumPosition},
    {"DPE_PageNumColor", PageNumColor},
    {"DPE_PN_PageNumFormat", PageNumFormat},
    {"DPE_PN_ChapterNum", ChapterNum},
    {"Numbering", Numbering},
    {"HeaderFooter", HeaderFooter},
    {"HFE_SelectDevSetting", HfeSame},
    {"HFE_HeadDistNum", HeadDistNum},
    {"HFE_HeadStartNum", HeadStartNum},
    {"HFE_FootDistNum", FootDistNum},
    {"HFE_FootStartNum", FootStartNum},
    {"HFE_PagetoPrint", HfePages},
    {"HFE_TextColor", HfeColor},
    {"HFE_HeaderPosition", HeaderPosition},
    {"HFE_FooterPosition", FooterPosition},
    {"CopyProtect", CopyProtect},
    {"CPE_CompositeMethod", CompositeMethod},
    {"CP_Pattern", CPPattern},
    {"CP_PatternIndex", CPPatternIndex},
    {"CP_DateTime", CPDateTime},
    {"StartNumber", StartNumber},
    {"CP_StampText", CPStampText},
    {"CPE_CP_Pattern", CPEPattern},
    {"DevOvlSurfacePrint", SurfacePrint},
    {"DevOvlSurfaceSelName", SurfaceSame},
    {"DevOvlSurfaceSelDensity", SurfaceSame},
    {"DevOvlSurfaceSelColor", SurfaceColor},
    {"DevOvlSurfaceSelPlacement", SurfacePlacement},
    {"DevOvlBackPrint", BackPrint},
    {"DevOvlBackSelName", BackSame},
    {"DevOvlBackSelDensity", BackSame},
    {"DevOvlBackSelColor", BackColor},
    {"DevOvlBackSelPlacement", BackPlacement},
    {"DevOvlPages", OverlayPages},
};

}  // namespace

// The span points at a table with static storage, so callers may keep it for the life of the
// module.
std::span<const HeaderRuleEntry> Hdr_StampRules() { return kRules; }

// Carries the numbering settings over into the header/footer fields of oem, in place. HeadDistNum,
// FootDistNum, HfePages and HfeColor read those fields, so the change reaches only rules that run
// after this call.
void Hdr_TakeHeaderFooterNumbering(const ModelRecord& model, OEMDEV& oem)
{
    // The first PJL dialect prints the numbering through a template of its own.
    if (!model.HeaderFooterNumberIsHeaderFooter || model.ZQPJLVer == 1) return;
    // Clearing both print switches makes the distance rules write their "OFF" lines. The start
    // number, pages and colour keep their earlier values.
    if (!oem.bNumbering) {
        oem.bHFE_PrintHeader = 0;
        oem.bHFE_PrintFooter = 0;
        return;
    }
    // A start of zero or less leaves the existing dwHFE_StartNumber in place; the test also keeps
    // a negative number from turning into a huge DWORD.
    if (oem.nNumberingStartNum > 0) oem.dwHFE_StartNumber = static_cast<DWORD>(oem.nNumberingStartNum);
    oem.nHFE_PagetoPrint = oem.nNumberingMode == 1 ? 1 : 0;
    // The dialog's colours (0 black, 1 red, 2 blue) in the header/footer colour numbering.
    static constexpr SHORT kTextColors[] = {1, 2, 4};
    // Color then turns 1 into "Black", 2 into "Red" and 4 into "Blue". The comparison is with an
    // unsigned size, so a value past the table or below zero takes the fallback, 1.
    oem.nHFE_TextColor = oem.nNumberingColor < std::size(kTextColors) ? kTextColors[oem.nNumberingColor] : 1;
}
