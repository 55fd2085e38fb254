// Whole jobs of the four models through the engine harness and QELMAR_X with the installed
// QELMAR_M.XPD: the exact PJL job header for a table of settings, the trailer, and a hostile
// document name that stays inside its one line.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "file_text.h"
#include "devmode_block.h"
#include "oemdev_checksum.h"
#include "pjl_fixture.h"
#include "print_page_list.h"

namespace {

// Fixture for tests that print a job and read the produced bytes back. It adds a fixed clock to
// RenderTest, because the header carries the job's date and is compared as exact text. PrintJob
// covers the common path from options to decoded stream. Tests that must change the DEVMODE, send
// an escape or go through the print command's own file output take those steps themselves.
class PjlJobTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The braces zero the fields not set below, so minutes and seconds are fixed too.
        // SYSTEMTIME counts months from 1: wMonth 3 and wDay 7 give the 0307 at the end of the
        // JOBDATE line in kBaseHeader. A change here needs the same change there.
        SYSTEMTIME now{};
        now.wYear = 2026;
        now.wMonth = 3;
        now.wDay = 7;
        now.wHour = 10;
        // A fatal failure in SetUp keeps the test body from running, so no header is compared
        // against a date taken from the real clock.
        ASSERT_TRUE(platform::SetFixedClock(now));
    }
    void TearDown() override
    {
        // The fixed clock is set through a free function and is not a member of the fixture, so it
        // does not go away with the test object. It has to be put back here, or later tests in the
        // same process could still run on the fixed time.
        platform::SetRealClock();
        RenderTest::TearDown();
    }

    // Prints one empty page with the given options and returns the decoded output. Install comes
    // first, then Job builds the print job from the same options and the document name is set on
    // it. The result of printing is checked with EXPECT, since ASSERT needs a function that
    // returns void. A failed print therefore still reaches Decode, and callers must test
    // stream.ok() before they use the stream.
    pclxl::Stream PrintJob(const qelprint::JobOptions& options, const std::u16string& documentName = u"")
    {
        Install(options);
        platform::engine::PrintJob job = Job(options);
        job.documentName = documentName;
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        EXPECT_TRUE(report.ok) << report.error;
        return pclxl::Decode(JobBytes());
    }
};

// The header of an A4 one-sided colour job of one copy; the cases below change single lines.
const std::vector<std::pair<std::string, std::string>> kBaseHeader = {
    {"start", "\x1B%-12345X@PJL JOB\r\n"},
    {"comment", "@PJL COMMENT QELMAR PCL XL\r\n"},
    {"user", "@PJL SET USERNAME=\"PrintUser\"\r\n"},
    {"charset", "@PJL SET JOBCHARSET=UTF8\r\n"},
    {"codeset", "@PJL SET STRINGCODESET=UTF8\r\n"},
    {"date", "@PJL SET JOBDATE=20260307\r\n"},
    {"name", "@PJL SET JOBNAME=\"pages\"\r\n"},
    {"driver", "@PJL SET DRIVERTYPE=PCLXL\r\n"},
    {"retention", "@PJL SET JOBRETENTION=OFF\r\n"},
    {"hold", "@PJL SET HOLD=OFF\r\n"},
    {"notify", "@PJL SET NOTIFYEMAIL=OFF\r\n"},
    {"auth", "@PJL SET USERAUTH=OFF\r\n"},
    {"collate", "@PJL SET COLLATE=OFF\r\n"},
    {"color", "@PJL SET RENDERMODE=COLOR\r\n"},
    {"colormode", "@PJL SET COLORMODE=AUTO\r\n"},
    {"resolution", "@PJL SET RESOLUTION=600\r\n"},
    {"separation", "@PJL SET COLORSEPARATION=OFF\r\n"},
    {"toner", "@PJL SET ECONOMODE=OFF\r\n"},
    {"thinning", "@PJL SET THINNING=OFF\r\n"},
    {"smalltext", "@PJL SET SMALLTEXT=OFF\r\n"},
    {"barcode", "@PJL SET BARCODEMODE=OFF\r\n"},
    {"density", "@PJL SET DENSITY=6\r\n"},
    {"smoothing", "@PJL SET SMOOTHING=OFF\r\n"},
    {"edge", "@PJL SET EDGETYPE=A\r\n"},
    {"colorsetting", "@PJL SET COLORSETTING=AUTO\r\n"},
    // The per-object colour lines of the automatic colour setting's command set.
    {"rgbprofile", "@PJL SET RGBPROFILE=SRGB\r\n"},
    {"imagergb", "@PJL SET IMAGERGB=SRGB\r\n"},
    {"imagematch", "@PJL SET IMAGEMATCH=PHOTOGRAPHIC\r\n"},
    {"imagegray", "@PJL SET IMAGEGRAY=4COLOR\r\n"},
    {"imagescreen", "@PJL SET IMAGESCREEN=SMOOTH\r\n"},
    {"imageedge", "@PJL SET IMAGEEDGE=OFF\r\n"},
    {"textrgb", "@PJL SET TEXTRGB=SRGB\r\n"},
    {"textmatch", "@PJL SET TEXTMATCH=VIVID\r\n"},
    {"textgray", "@PJL SET TEXTGRAY=BLACK\r\n"},
    {"textscreen", "@PJL SET TEXTSCREEN=DETAIL\r\n"},
    {"textedge", "@PJL SET TEXTEDGE=ON\r\n"},
    {"graphicsmatching", "@PJL SET GRAPHICSMATCHING=TEXT\r\n"},
    {"graphicsrgb", "@PJL SET GRAPHICSRGB=SRGB\r\n"},
    {"graphicsmatch", "@PJL SET GRAPHICSMATCH=VIVID\r\n"},
    {"graphicsgray", "@PJL SET GRAPHICSGRAY=BLACKGRAY\r\n"},
    {"graphicsscreen", "@PJL SET GRAPHICSSCREEN=DETAIL\r\n"},
    {"graphicsedge", "@PJL SET GRAPHICSEDGE=ON\r\n"},
    {"quality", "@PJL SET QUALITYADJUST=SIMPLE\r\n"},
    {"brightness", "@PJL SET BRIGHTNESS=0\r\n"},
    {"contrast", "@PJL SET CONTRAST=0\r\n"},
    {"saturation", "@PJL SET SATURATION=0\r\n"},
    {"cyan", "@PJL SET CYANBALANCE=0\r\n"},
    {"magenta", "@PJL SET MAGENTABALANCE=0\r\n"},
    {"yellow", "@PJL SET YELLOWBALANCE=0\r\n"},
    {"black", "@PJL SET BLACKBALANCE=0\r\n"},
    {"matchtype", "@PJL SET MATCHTYPE=AUTO\r\n"},
    {"pureblack", "@PJL SET PUREBLACK=AUTO\r\n"},
    {"screen", "@PJL SET SCREEN=AUTO\r\n"},
    {"smoothingadjust", "@PJL SET SMOOTHINGADJUST=AUTO\r\n"},
    {"orientation", "@PJL SET ORIENTATION=PORTRAIT\r\n"},
    {"paper", "@PJL SET PAPER=A4\r\n"},
    {"traychain", "@PJL SET TRAYCHAIN=YES\r\n"},
    {"traymapping", "@PJL SET TRAYMAPPING=OFF\r\n"},
    {"source", "@PJL SET MEDIASOURCE=AUTO\r\n"},
    {"media", "@PJL SET MEDIATYPE=PLAIN\r\n"},
    {"traymedia", "@PJL SET TRAYMEDIA=PLAIN\r\n"},
    {"weight", "@PJL SET MEDIAWEIGHT=NOSETTING\r\n"},
    {"mediacolor", "@PJL SET MEDIACOLOR=NOSETTING\r\n"},
    {"prepunched", "@PJL SET MEDIAPREPUNCHED=OFF\r\n"},
    {"glossy", "@PJL SET GLOSSYMODE=OFF\r\n"},
    {"duplex", "@PJL SET DUPLEX=OFF\r\n"},
    {"binding", "@PJL SET BINDING=LEFTEDGE\r\n"},
    {"layout", "@PJL SET LAYOUT=NORMAL\r\n"},
    {"chapter", "@PJL SET CHAPTER=OFF\r\n"},
    {"imageshift", "@PJL SET IMAGESHIFT=OFF\r\n"},
    {"centererase", "@PJL SET CENTERERASE=OFF\r\n"},
    {"staple", "@PJL SET STAPLE=OFF\r\n"},
    {"finish", "@PJL SET FINISH=NONE\r\n"},
    {"punch", "@PJL SET PUNCH=OFF\r\n"},
    {"fold", "@PJL SET FOLD=OFF\r\n"},
    {"trim", "@PJL SET TRIM=OFF\r\n"},
    {"outbin", "@PJL SET OUTBIN=MAINTRAY\r\n"},
    {"arrangement", "@PJL SET PAPERARRANGEMENT=OFF\r\n"},
    {"pile", "@PJL SET PILEMODE=OFF\r\n"},
    {"tandem", "@PJL SET TANDEM=OFF\r\n"},
    {"offset", "@PJL SET JOBOFFSET=OFF\r\n"},
    {"order", "@PJL SET OUTPUTORDER=FACEDOWN1N\r\n"},
    {"rectoutput", "@PJL SET RECTOUTPUT=OFF\r\n"},
    {"perfectbind", "@PJL SET PERFECTBIND=OFF\r\n"},
    {"tabshift", "@PJL SET TABSHIFT=OFF\r\n"},
    {"frontcover", "@PJL SET FRONTCOVER=OFF\r\n"},
    {"backcover", "@PJL SET BACKCOVER=OFF\r\n"},
    {"inserterfront", "@PJL SET INSERTERFRONT=OFF\r\n"},
    {"inserterback", "@PJL SET INSERTERBACK=OFF\r\n"},
    {"ohp", "@PJL SET OHPINTERLEAVE=OFF\r\n"},
    {"pagestamp", "@PJL SET PAGESTAMP=OFF\r\n"},
    {"datetime", "@PJL SET DATETIMESTAMP=OFF\r\n"},
    {"pagenumber", "@PJL SET PAGENUMBER=OFF\r\n"},
    {"headerfooter", "@PJL SET HEADERFOOTER=OFF\r\n"},
    {"copyprotect", "@PJL SET COPYPROTECT=OFF\r\n"},
    {"custom", "@PJL SET CUSTOMPAPER0=8500,11000,I\r\n"},
    {"ostype", "@PJL SET OSTYPE=64BIT\r\n"},
    {"version", "@PJL SET DRIVERVERSION=1.2.6\r\n"},
    {"language", "@PJL SET DRIVERLANGUAGE=ENGLISH\r\n"},
    {"enter", "@PJL ENTER LANGUAGE=PCLXL\r\n"},
};

// Builds the full expected header from kBaseHeader, with the lines named in changes replaced. The
// order comes from the vector, not from the map, so a case can list its changes in any order. A
// replacement stands for the whole line and must bring its own CR LF. A key that kBaseHeader does
// not have is never looked up and changes nothing, so a misspelt key leaves the base line in the
// expectation.
std::string HeaderWith(const std::map<std::string, std::string>& changes)
{
    std::string header;
    for (const auto& [key, line] : kBaseHeader) {
        // For example, with changes holding only "duplex", the loop adds the base text for each
        // key before it, then "@PJL SET DUPLEX=ON\r\n" in place of the OFF line, then the base
        // text for the rest.
        const auto change = changes.find(key);
        header += change != changes.end() ? change->second : line;
    }
    return header;
}

TEST_F(PjlJobTest, HeaderAndTrailerOfEachModelFollowTheSettings)
{
    // One job and what it does to the header. The fields up to collate go into the job options,
    // changes gives the expected lines by their kBaseHeader key, and settings holds further named
    // settings. A setting and its expected line are tied only by standing in the same row.
    struct Case {
        const char* model;
        const char* paper;
        const char* duplex;
        const char* orientation;
        const char* color;
        int copies;
        bool collate;
        std::map<std::string, std::string> changes;
        // The default lets most rows stop after changes. Only the pre-punched row needs a named
        // setting, because JobOptions is given no field for it here.
        std::vector<std::pair<std::string, std::string>> settings = {};
    } cases[] = {
        {"8840", "A4", "off", "portrait", "color", 1, false, {}},
        {"8840P", "A4", "long", "portrait", "color", 1, false, {{"duplex", "@PJL SET DUPLEX=ON\r\n"}}},
        {"8471",
         "A3",
         "short",
         "landscape",
         "color",
         1,
         false,
         {{"duplex", "@PJL SET DUPLEX=ON\r\n"},
          {"orientation", "@PJL SET ORIENTATION=LANDSCAPE\r\n"},
          {"paper", "@PJL SET PAPER=A3\r\n"}}},
        {"8471P",
         "8half11",
         "off",
         "portrait",
         "mono",
         3,
         true,
         {{"color", "@PJL SET RENDERMODE=GRAYSCALE\r\n"},
          {"colormode", "@PJL SET COLORMODE=BLACK\r\n"},
          {"collate", "@PJL SET COLLATE=ON\r\n"},
          {"paper", "@PJL SET PAPER=LETTER\r\n"}}},
        // The printer hears of pre-punched paper only when the tray's paper is pre-punched.
        {"8840",
         "A4",
         "off",
         "portrait",
         "color",
         1,
         false,
         {{"prepunched", "@PJL SET MEDIAPREPUNCHED=ON\r\n"}},
         {{"PTInfoAuto.nPaperPrePunched", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        qelprint::JobOptions options = Options(c.model);
        options.paper = c.paper;
        options.duplex = c.duplex;
        options.orientation = c.orientation;
        options.color = c.color;
        options.copies = c.copies;
        options.collate = c.collate;
        options.settings = c.settings;
        const pclxl::Stream stream = PrintJob(options);
        // The message after << is evaluated only when the assertion fails, so front() is not
        // called on the error list of a stream that decoded well.
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        // The whole header is compared, so a line that is missing, doubled, added or out of order
        // fails the test, not just a wrong value. A new line in the job header therefore needs its
        // entry in kBaseHeader, at the right place.
        EXPECT_EQ(stream.pjlHeader, HeaderWith(c.changes));
        // The trailer is the escape sequence that leaves the page language, the end-of-job command
        // and the same sequence again. The hex escape \x1B ends at the percent sign, which is no
        // hex digit, so the literal needs no split.
        EXPECT_EQ(stream.pjlTrailer, "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
        // This is the PCL XL stream header after the PJL part. The closing bracket announces
        // binary data with the low byte first, and 2;1 is the protocol class.
        EXPECT_EQ(stream.header, ") HP-PCL XL;2;1;");
        // Each turn installs the printer again for another model, so the handle of this turn is
        // closed here. Setting it to null marks it as closed; a stale value would pass the same
        // null check later and be closed twice.
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

TEST_F(PjlJobTest, HostileDocumentNameStaysInsideItsLine)
{
    // The name tries to end the quoted value with a double quote, to leave the line with an escape
    // sequence and to add a HOLD command that differs from the default HOLD=OFF.
    const pclxl::Stream stream = PrintJob(Options(), u"Report\" \x1B%-12345X@PJL SET HOLD=STORE");
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    // The double quote comes out as a single quote and the escape byte is gone, so the rest is
    // plain text inside the quotes. Because the whole header is compared, the test also shows that
    // the real HOLD line is still OFF and that no second one was added.
    EXPECT_EQ(stream.pjlHeader, HeaderWith({{"name", "@PJL SET JOBNAME=\"Report' %-12345X@PJL SET HOLD=STORE\"\r\n"}}));
}

// Every template of the shipped file that the default job leaves out reaches a job whose settings
// ask for it (named settings as the print command's -o sets them); its line stands in the header.
TEST_F(PjlJobTest, EveryTemplateReachesAJobThatAsksForIt)
{
    // One job described by its named settings, with pieces of text that must stand in its header.
    // A piece that ends in CR LF fixes the value, while one that ends in an equals sign, such as
    // "@PJL SET IMAGERGB=", only asks that the line is written. A piece that spans two lines also
    // checks that the second follows the first directly.
    struct Case {
        const char* name;
        const char* model;
        // Names and values are both text, as on the command line. Values are often codes and not
        // the figure that is printed: nNup 2 is expected as NUP=4 and nPunchNum 8 as PUNCH=3.
        // Others are rewritten: the chapter pages "3,5-6" are expected as "3,5,6", with the range
        // spelled out.
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<const char*> lines;  // each in the header
    } cases[] = {
        {"BoxHold",
         "8840",
         {{"nOutputMethod", "7"}, {"szBoxNumber", "12"}},
         {"@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=BOX\r\n", "@PJL SET BOXNUMBER=\"12\"\r\n"}},
        {"OutputMethod secure print",
         "8840",
         {{"nOutputMethod", "3"}},
         {"@PJL SET HOLDTYPE=PRIVATE\r\n", "@PJL SET JOBRETENTION=PRIVATE\r\n"}},
        {"AccessNumber", "8840", {{"szAccessNumber", "4711"}}, {"@PJL SET ACCESSNUMBER=\"4711\"\r\n"}},
        {"TwoColors",
         "8840",
         {{"nColorMode", "2"}, {"nSelectTwoColors", "2"}},
         {"@PJL SET COLORMODE=TWOCOLOR\r\n", "@PJL SET TWOCOLOR=BLACKBLUE\r\n"}},
        {"Thinning and ThinningArea",
         "8840",
         {{"bThinning", "1"}, {"nThinning", "3"}, {"nThinningArea", "1"}},
         {"@PJL SET THINNING=LEVEL3\r\n", "@PJL SET THINNINGAREA=ALL\r\n"}},
        {"custom colour: per-object templates",
         "8840",
         {{"nColorMatch", "8"}, {"nImageRGBColor", "1"}, {"ColorImage.nScreen", "1"}},
         {"@PJL SET COLORSETTING=CUSTOM\r\n", "@PJL SET IMAGERGB=", "@PJL SET IMAGEMATCH=", "@PJL SET IMAGEGRAY=",
          "@PJL SET IMAGESCREEN=DETAIL\r\n", "@PJL SET TEXTRGB=", "@PJL SET TEXTMATCH=", "@PJL SET TEXTGRAY=",
          "@PJL SET TEXTSCREEN=", "@PJL SET GRAPHICSMATCHING=", "@PJL SET GRAPHICSRGB=", "@PJL SET GRAPHICSMATCH=",
          "@PJL SET GRAPHICSGRAY=", "@PJL SET GRAPHICSSCREEN=", "@PJL SET RGBPROFILE="}},
        {"colour adjustment per object",
         "8840",
         {{"ColorAdjustMFP.nMatchSettings", "1"},
          {"ColorAdjustMFP.EachText.Others.nScreen", "2"},
          {"ColorAdjustMFP.EachEtcType2.Others.nScreen", "3"}},
         {"@PJL SET QUALITYADJUST=DETAIL\r\n", "@PJL SET MATCHBALANCE=", "@PJL SET SCREENSMOOTH=",
          "@PJL SET TEXTBRIGHTNESS=0\r\n", "@PJL SET GRAPHICSBLACKBALANCE=0\r\n",
          "@PJL SET TEXTSCREENADJUST=RESOLUTION\r\n", "@PJL SET PHOTOSCREENADJUST=AUTO\r\n",
          "@PJL SET GRAPHICSSCREENADJUST=HIGHRESOLUTION\r\n", "@PJL SET PHOTOSMOOTHINGADJUST=AUTO\r\n"}},
        {"Nup", "8471", {{"bNup", "1"}, {"nNup", "2"}}, {"@PJL SET NUP=4\r\n"}},
        {"DivideFinish", "8840", {{"bPageLoop", "1"}, {"nPageLoopNum", "25"}}, {"@PJL SET DIVIDEFINISH=25\r\n"}},
        {"Folding", "8840", {{"bFolding", "1"}, {"nFoldingMode", "5"}}, {"@PJL SET FOLD=LETTERIN\r\n"}},
        {"Staple, Finish", "8840P", {{"bStaple", "1"}, {"nStapleMode", "3"}}, {"@PJL SET FINISH=LEFT1POINT\r\n"}},
        {"HolePunch", "8840", {{"bPunch", "1"}, {"nPunchNum", "8"}}, {"@PJL SET PUNCH=3\r\n"}},
        {"JobOffset", "8840", {{"bJobOffset", "1"}}, {"@PJL SET JOBOFFSET=ON\r\n", "@PJL SET OFFSETSHEETS="}},
        {"Layout", "8840", {{"bLayout", "1"}, {"nLayoutMode", "3"}}, {"@PJL SET LAYOUT=REPEAT2RIGHT\r\n"}},
        {"PerfectBindMode and its media name",
         "8840P",
         {{"bPerfectBinding", "1"},
          {"nCoverMode", "3"},
          {"nCoverTray", "2"},
          {"TrayEntryNameSetInfo.PBTaryEntryName[nIndex].nEntryNameIndex", "1"},
          {"TrayEntryNameSetInfo.PBTaryEntryName[nIndex].szValueEntryName", "Cover stock"}},
         {"@PJL SET PERFECTBIND=ON\r\n@PJL SET PBCOVER=", "@PJL SET PBCOVERMEDIANAME=\"Cover stock\"\r\n"}},
        {"UserMediaName",
         "8840",
         {{"TrayEntryNameSetInfo.InTaryEntryName[nIndex].nEntryNameIndex", "1"},
          {"TrayEntryNameSetInfo.InTaryEntryName[nIndex].szValueEntryName", "Blue"}},
         {"@PJL SET USERMEDIANAME=\"Blue\"\r\n"}},
        {"FrontCover, BackCover and their media names",
         "8840",
         {{"bFrontCover", "1"},
          {"nFrontCoverMode", "5"},
          {"bBackCover", "1"},
          {"nBackCoverMode", "4"},
          {"TrayEntryNameSetInfo.FCTaryEntryName[nIndex].nEntryNameIndex", "1"},
          {"TrayEntryNameSetInfo.FCTaryEntryName[nIndex].szValueEntryName", "Front"},
          {"TrayEntryNameSetInfo.BCTaryEntryName[nIndex].nEntryNameIndex", "1"},
          {"TrayEntryNameSetInfo.BCTaryEntryName[nIndex].szValueEntryName", "Back"}},
         {"@PJL SET FRONTCOVER=PRINT\r\n@PJL SET FRONTCOVERTRAY=", "@PJL SET BACKCOVER=BLANK\r\n",
          "@PJL SET FRONTCOVERMEDIANAME=\"Front\"\r\n", "@PJL SET BACKCOVERMEDIANAME=\"Back\"\r\n"}},
        {"inserter covers",
         "8840",
         {{"CoverMFP.bPIFCover", "1"},
          {"CoverMFP.nPIFCoverNum", "3"},
          {"CoverMFP.bPIBCover", "1"},
          {"CoverMFP.nPIBCoverNum", "2"}},
         {"@PJL SET INSERTERFRONT=PITRAY1\r\n", "@PJL SET INSERTERFRONTSHEETS=3\r\n",
          "@PJL SET INSERTERBACK=PITRAY1\r\n", "@PJL SET INSERTERBACKSHEETS=2\r\n"}},
        {"OHP_Interleave", "8840", {{"bOHP", "1"}, {"nOHPMode", "1"}}, {"@PJL SET OHPINTERLEAVE=BLANK\r\n"}},
        {"ImageShift", "8840", {{"bImgShift", "1"}}, {"@PJL SET IMAGESHIFT="}},
        {"TABImageShift", "8840", {{"bTABImageShift", "1"}, {"nTABWidth_mm", "12"}}, {"@PJL SET TABSHIFT=12\r\n"}},
        {"Chapter",
         "8840",
         {{"bChapterMode", "1"}, {"szChapterPage", "3,5-6"}},
         {"@PJL SET CHAPTER=ON\r\n@PJL SET CHAPTERPAGES=\"3,5,6\"\r\n"}},
        {"page stamp, date and page numbers",
         "8840",
         {{"bHeadFooter", "1"},
          {"bPageStamp", "1"},
          {"nPageStampMode", "2"},
          {"DateTimePageNo.bDateTime", "1"},
          {"DateTimePageNo.bPageNo", "1"}},
         {"@PJL SET PAGESTAMP=NOCOVERS\r\n", "@PJL SET DATETIMESTAMP=ON\r\n",
          "@PJL SET DATETIMEDATE=", "@PJL SET DATETIMETIME=", "@PJL SET DATETIMEPAGES=", "@PJL SET DATETIMEPOSITION=",
          "@PJL SET DATETIMECOLOR=", "@PJL SET PAGENUMBERPOSITION=", "@PJL SET PAGENUMBERCOLOR=",
          "@PJL SET PAGENUMBERFORMAT=", "@PJL SET PAGENUMBERCHAPTER="}},
        {"header and footer",
         "8840",
         {{"bHeadFooter", "1"}, {"bNumbering", "1"}, {"bHFE_PrintHeader", "1"}, {"bHFE_PrintFooter", "1"}},
         {"@PJL SET HEADERFOOTER=ON\r\n", "@PJL SET HEADERFOOTERSETTING=", "@PJL SET HEADERNUMBER=",
          "@PJL SET HEADERSTART=", "@PJL SET FOOTERNUMBER=", "@PJL SET FOOTERSTART=", "@PJL SET HEADERFOOTERPAGES=",
          "@PJL SET HEADERFOOTERCOLOR=", "@PJL SET HEADERPOSITION=", "@PJL SET FOOTERPOSITION="}},
        {"copy protection",
         "8840",
         {{"bCopyProtect", "1"},
          {"bStamp", "1"},
          {"bTimeDate", "1"},
          {"bDistributionNumber", "1"},
          {"bCompositeMethod", "1"}},
         {"@PJL SET COPYPROTECT=ON\r\n", "@PJL SET COPYPROTECTMETHOD=PATTERN\r\n",
          "@PJL SET COPYPROTECTITEMS=", "@PJL SET COPYPROTECTSTAMP=", "@PJL SET COPYPROTECTDATE=",
          "@PJL SET COPYPROTECTNUMBER=", "@PJL SET COPYPROTECTTEXT=ON\r\n"}},
        {"device overlays",
         "8840",
         {{"nOverlay_Switch_op", "3"},
          {"DevOvlInfo.bDevOvlSurfacePrint", "1"},
          {"DevOvlInfo.bDevOvlBackPrint", "1"},
          {"DevOvlInfo.DevOvlSurface.nDevOvlColor", "3"},
          {"DevOvlInfo.DevOvlSurface.nDevOvlPlacement", "2"}},
         {"@PJL SET FRONTOVERLAY=ON\r\n", "@PJL SET FRONTOVERLAYNUMBER=", "@PJL SET FRONTOVERLAYCOLOR=RED\r\n",
          "@PJL SET FRONTOVERLAYDENSITY=", "@PJL SET FRONTOVERLAYPLACE=INFRONT\r\n", "@PJL SET BACKOVERLAY=ON\r\n",
          "@PJL SET BACKOVERLAYNUMBER=", "@PJL SET BACKOVERLAYCOLOR=", "@PJL SET BACKOVERLAYDENSITY=",
          "@PJL SET BACKOVERLAYPLACE=", "@PJL SET OVERLAYPAGES="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qelprint::JobOptions options = Options(c.model);
        // The settings of the row replace whatever list Options returned, while the other options
        // stay at the values Options gives for the model.
        options.settings = c.settings;
        const pclxl::Stream stream = PrintJob(options);
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        // The pieces are searched for one by one, so their order in the row does not matter. One
        // setting can change several header lines, which is why this test does not compare the
        // whole header. EXPECT lets the loop go on, so one run reports all missing lines of a
        // case.
        for (const char* line : c.lines)
            EXPECT_NE(stream.pjlHeader.find(line), std::string::npos) << line << "\n" << stream.pjlHeader;
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

// Each output method of the model's list writes its own job-retention and hold lines, and the
// methods that hold the job for the user (secure print, proof and print, hold) go without the line
// that turns user authentication off. A method the list does not offer, which an application's
// DEVMODE may still carry, is no job the printer takes: it prints as the default method, a plain
// print, as the print command's "-o" refuses it.
TEST_F(PjlJobTest, EachOutputMethodWritesItsRetentionAndHoldLines)
{
    // The expected lines for one value of nOutputMethod. A null retention is a check of its own:
    // no JOBRETENTION line may appear, as for methods 7, 8, 10 and 13. In the rows for 10 and 13
    // the hold text stops after "@PJL SET", so another SET line must follow directly but its name
    // is left open.
    struct Case {
        const char* method;
        const char* retention;  // the JOBRETENTION value, or null for no line
        const char* hold;       // the lines from "@PJL SET HOLD=", or null for no line
        bool authOff;
    } cases[] = {
        {"0", "OFF", "HOLD=OFF\r\n", true},
        {"1", "OFF", "HOLD=OFF\r\n", true},  // not the model's: printed as 0
        {"2", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"3", "PRIVATE", "HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n", false},
        {"4", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"5", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"6", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"7", nullptr, "HOLD=STORE\r\n@PJL SET HOLDTYPE=BOX\r\n", true},
        {"8", nullptr, "HOLD=ON\r\n@PJL SET HOLDTYPE=BOX\r\n", true},
        {"9", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"10", nullptr, "HOLD=PROOF\r\n@PJL SET", false},
        {"11", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"12", "OFF", "HOLD=OFF\r\n", true},  // not the model's
        {"13", nullptr, "HOLD=ON\r\n@PJL SET", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("output method ") + c.method);
        // PrintJob cannot be used here, because the DEVMODE has to be changed after Job has built
        // it and before the document is printed. The steps below are those of PrintJob with that
        // change in between.
        const qelprint::JobOptions options = Options("8840");
        Install(options);
        platform::engine::PrintJob job = Job(options);
        // The buffer is viewed as a DModeBlock and oem is a reference into it, so the writes below
        // change the job's own DEVMODE. The reference holds only as long as job.devmode is not
        // resized or replaced.
        OEMDEV& oem = reinterpret_cast<DModeBlock*>(job.devmode.data())->oem;
        // The method goes straight into the block instead of through the options, so values the
        // model does not list get there too. The table's texts run from 0 to 13, so the cast to
        // BYTE loses nothing.
        oem.nOutputMethod = static_cast<BYTE>(std::atoi(c.method));
        // The checksum is stored after the method is written. In the other order it would belong
        // to the old contents, and the case would test a block with a wrong checksum instead of an
        // output method.
        Oem_StoreChecksum(oem);
        const platform::engine::PrintReport report = platform::engine::PrintDocument(EmptyPages(1), job);
        ASSERT_TRUE(report.ok) << report.error;
        const pclxl::Stream stream = pclxl::Decode(JobBytes());
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        const std::string& header = stream.pjlHeader;
        // With a value, the complete line including CR LF is searched, so a longer value that
        // starts alike does not match. With null, only the start of the line is searched, so a
        // JOBRETENTION line with any value fails the case.
        if (c.retention)
            EXPECT_NE(header.find(std::string("@PJL SET JOBRETENTION=") + c.retention + "\r\n"), std::string::npos)
                << header;
        else EXPECT_EQ(header.find("@PJL SET JOBRETENTION="), std::string::npos) << header;
        if (c.hold) EXPECT_NE(header.find(std::string("@PJL SET ") + c.hold), std::string::npos) << header;
        else EXPECT_EQ(header.find("@PJL SET HOLD="), std::string::npos) << header;
        // Comparing presence with authOff checks both directions at once: the line must stand
        // where authOff is true and must be absent for methods 3, 10 and 13.
        EXPECT_EQ(header.find("@PJL SET USERAUTH=OFF\r\n") != std::string::npos, c.authOff) << header;
        if (printer_ != nullptr) ClosePrinter(printer_);
        printer_ = nullptr;
    }
}

// A per-page list given to the print command reaches the renderer by escape: one per-page command
// per entry with the pages renumbered for the inserted sheet (a tab sheet in front of page 1 takes
// page 1, the document's pages follow one higher), the tab sheets on their tab paper (A4 tab paper
// in a Letter job) and their captions printed.
TEST_F(PjlJobTest, PerPageListChangesThePerPageLinesAndThePages)
{
    namespace fs = std::filesystem;
    const std::string list = (fs::path(sandbox_) / "pages.txt").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the print command reads it. The doubled backslash puts a backslash and the letter n
    // into the file, not a line break. The entries are out of page order on purpose of the check
    // below: page 2 stands first.
    std::ofstream(list) << "# pages  settings\n"
                           "2        tray=InTray2 duplex=off\n"
                           "1        tab=1 text=\"Chapter 1\\nIntroduction\" sheet=before\n"
                           "5        tab=1 text=\"Chapter 2\" staple=right end=yes\n";
    qelprint::JobOptions options = Options();
    // The document's paper differs from the A4 tab stock, so the sizes collected below tell a tab
    // sheet from an ordinary page.
    options.paper = "Letter";
    options.pageSettingsFile = list;
    std::string error;
    // This test takes the route of the print command, EnsurePrinter and then PrintToFile, because
    // the list is handed over as a file name in the options.
    ASSERT_TRUE(qelprint::EnsurePrinter(options, testing_support::DriverDirectory(), error)) << error;
    const std::string output = (fs::path(sandbox_) / "job.prn").string();
    qelprint::PrintSummary summary;
    ASSERT_TRUE(qelprint::PrintToFile(EmptyPages(5), options, output, summary, error)) << error;
    std::ifstream in(output, std::ios::binary);
    // The stream iterators take every byte as it is, without skipping white space, and the file is
    // opened in binary mode. Both matter, as the page data is binary and the PJL lines are
    // compared with their CR LF.
    const pclxl::Stream stream = pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(stream.ok()) << stream.errors.front();

    // The lines are numbered in the order of the list, not of the pages. The last field is the
    // page after renumbering: the entry for page 2 is PERPAGESET1 with 3, the one for page 1 is
    // PERPAGESET2 with 1, and the one for page 5 is PERPAGESET3 with 6.
    for (const char* line :
         {"@PJL SET PERPAGESET1=\"PRINT,LEFT,OFF,TRAY2,PLAIN,NOSETTING,NOSETTING,OFF,NONE,OFF,OFF,CONT,3\"\r\n",
          "@PJL SET PERPAGESET2=\"PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,OFF,OFF,CONT,1\"\r\n",
          "@PJL SET PERPAGESET3=\"PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,RIGHT1POINT,OFF,END,6\"\r\n"})
        EXPECT_NE(stream.pjlHeader.find(line), std::string::npos) << line << stream.pjlHeader;

    // Sheets: the tab sheet inserted before page 1, pages 1 to 4, and page 5, itself a tab sheet.
    // Letter paper is MediaSize 0; a tab sheet goes out on the size of its A4 tab stock, tab
    // included, in millimetres.
    std::vector<std::string> sizes;
    int captionGlyphs = 0;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "BeginPage") {
            const pclxl::Attribute* custom = op.Find("CustomMediaSize");
            const pclxl::Attribute* units = op.Find("CustomMediaSizeUnits");
            // A custom size counts only when both its figures and its units are present; otherwise
            // the standard size is taken. A page with neither adds "none", so there is still one
            // entry per BeginPage and the comparison shows which page lacks its size.
            sizes.push_back(custom != nullptr && units != nullptr
                                ? custom->value.Describe() + " " + units->value.Describe()
                            : op.Find("MediaSize") != nullptr ? op.Find("MediaSize")->value.Describe()
                                                              : "none");
        }
        // Captions are drawn as glyph outlines, each glyph a path painted on its own.
        if (op.Name() == "PaintPath") ++captionGlyphs;
    }
    // A4 is 210 by 297 mm, so a width of 223 leaves 13 mm for the tab. The ubyte:1 after it is the
    // units value, not a media size.
    const std::string letter = "ubyte:0", tab = "real32_xy:223,297 ubyte:1";
    // Five document pages and one inserted sheet make six entries. The fifth page is itself
    // printed on tab paper, so it replaces a letter sheet and adds none.
    EXPECT_EQ(sizes, (std::vector<std::string>{tab, letter, letter, letter, letter, tab}));
    // "Chapter 1", "Introduction" and "Chapter 2": 28 characters that are not blanks.
    EXPECT_EQ(captionGlyphs, 28);
}

// A per-page list (from an application, by escape) whose tab paper has figures that do not fit
// its own sheet: the job prints and no caption is drawn; the sound tab paper draws its caption.
TEST_F(PjlJobTest, TabPaperWithFiguresOffItsSheetDrawsNoCaption)
{
    namespace fs = std::filesystem;
    const std::string file = (fs::path(sandbox_) / "pages.txt").string();
    std::ofstream(file) << "1 tab=1 text=\"Chapter 1\"\n";
    // The list is parsed once here and serves as the sound original. Each case damages a copy of
    // it and sends that by escape, which reaches figures that the text file is not used to set.
    qelprint::PageSettingsList list;
    std::string error;
    ASSERT_TRUE(qelprint::ReadPageSettingsFile(file, list, error)) << error;
    qelprint::JobOptions options = Options();
    options.pageSettingsFile = file;
    Install(options);
    EndDocPrinter(printer_);  // each case prints a job of its own
    // One DEVMODE serves all the cases, so the tab paper figures in the escape data are what
    // differs between them.
    const std::vector<BYTE> devmode = DevMode(options);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Several cases
        // use 0x7FFFFFFF, the largest signed 32-bit value, or its negative: a fit check that added
        // up or multiplied such figures in 32 bits would overflow instead of finding them too
        // large.
        void (*spoil)(TabPaper&);
        int captionGlyphs;
    } cases[] = {
        {"sound", [](TabPaper&) {}, 8},  // the glyphs of "Chapter 1"

        {"gap longer than the sheet", [](TabPaper& t) { t.nGap = 0x7FFFFFFF; }, 0},
        {"space above negative", [](TabPaper& t) { t.nSpaceAbove = -0x7FFFFFFF; }, 0},
        {"more tabs than the sheet has room for", [](TabPaper& t) { t.nNumberOfTab = 0x7FFFFFFF; }, 0},
        {"no tabs", [](TabPaper& t) { t.nNumberOfTab = 0; }, 0},
        {"tabs taller than the sheet leaves no tab height", [](TabPaper& t) { t.nSpaceAbove = t.cy / 10; }, 0},
        {"strip offset beyond the width", [](TabPaper& t) { t.ofsHorzTab = t.cx + 1; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the damage of one case out of the next, so each zero
        // count comes from a single bad figure.
        qelprint::PageSettingsList spoiled = list;
        TabPaper tab = spoiled.header.tab1;
        c.spoil(tab);
        spoiled.header.tab1 = tab;
        // The bytes are made only after the changed tab paper is back in the header; made earlier,
        // they would still carry the sound figures.
        std::vector<BYTE> bytes = spoiled.EscapeBytes();
        // DOC_INFO_1W takes a pointer to text that is not const, so the name is held in a local
        // string whose data() can be written to, not in a literal.
        std::u16string document = u"tabs";
        DOC_INFO_1W info{document.data(), nullptr, nullptr};
        // The job number ties the parts together: it is given to the driver session in StartDoc
        // and later names the output file. Zero means that the spooler did not start the job.
        const DWORD jobId = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&info));
        ASSERT_NE(jobId, 0u);
        {
            // The block ends the session before EndDocPrinter is called, so the driver is done
            // writing before the spool job is closed and its file is read.
            platform::engine::DriverSession session;
            ASSERT_TRUE(Open(session, &devmode));
            ASSERT_TRUE(session.StartDoc(document, jobId));
            // The list is sent after StartDoc and before the first page, so it is there when page
            // 1, the page its only entry names, is rendered. The call has to return 1 for the bad
            // lists as well: bad figures cost the caption, not the job.
            ASSERT_EQ(session.Escape(0x2000A, static_cast<ULONG>(bytes.size()), bytes.data(), 0, nullptr), 1u);
            ASSERT_TRUE(session.PrintPage(EmptyPages(1).pages[0], 1)) << session.Error();
            ASSERT_TRUE(session.EndDoc()) << session.Error();
        }
        EndDocPrinter(printer_);
        std::ifstream in(platform::JobOutputFile(jobId), std::ios::binary);
        const pclxl::Stream stream =
            pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        int captionGlyphs = 0;
        // The comparison gives true or false, which adds 1 or 0, so the sum is the number of
        // painted glyph outlines.
        for (const pclxl::Operation& op : stream.operations) captionGlyphs += op.Name() == "PaintPath";
        EXPECT_EQ(captionGlyphs, c.captionGlyphs);
    }
}

// A damaged command template file beside the driver: the driver gives no PDEV, the print command
// names the damaged file and writes no job file.
TEST_F(PjlJobTest, DamagedTemplateFileRefusesTheJob)
{
    namespace fs = std::filesystem;
    // The test overwrites the template file, so it works on a copy of the driver directory in the
    // sandbox and leaves the shipped one as it is for other tests.
    const fs::path copy = fs::path(sandbox_) / "driver-copy";
    fs::copy(testing_support::DriverDirectory(), copy, fs::copy_options::recursive);
    // The sound contents are read before the loop starts to overwrite the file, and each case is
    // derived from this string and not from what the case before it left on disk.
    const std::string shipped = testing_support::FileText(copy / "QELMAR_M.XPD");
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"8 bytes", shipped.substr(0, 8)},
        {"job start missing",
         [&] {
             std::string f = shipped;
             // The length 9 counts the eight letters and the zero byte after them; without it the
             // strings would end before that byte. Including it makes the search match the name
             // only where it ends. Old and new text are equally long, so nothing behind them
             // moves, and only the name is wrong. If the name were not found, replace would throw.
             f.replace(f.find(std::string("StartJob\0", 9)), 9, std::string("StartJoX\0", 9));
             return f;
         }()},
        {"flipped bit in a line",
         [&] {
             std::string f = shipped;
             // Offset 7 is the B of "@PJL JOB". Its code 0x42 with bit 0x02 flipped is 0x40, the
             // at sign, so the line reads "@PJL JO@". The file keeps its length and the text stays
             // printable, so the damage shows only in the contents.
             f[f.find("@PJL JOB") + 7] ^= 0x02;
             return f;
         }()},
    };
    // From here on the printer driver directory is the copy, so the file written in each turn is
    // the one beside the driver in use.
    platform::MountDirectory(platform::kPrinterDriverDirectory, copy.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncating removes the longer contents of an earlier case, which would otherwise remain
        // behind the 8 bytes. The temporary stream closes the file at the end of the statement,
        // before the driver opens it.
        std::ofstream(copy / "QELMAR_M.XPD", std::ios::binary | std::ios::trunc) << c.file;
        const std::string output = (fs::path(sandbox_) / "job.prn").string();
        // The string is new in each turn, so a message from an earlier case cannot satisfy the
        // search below.
        std::string error;
        qelprint::PrintSummary summary;
        // Setting up the printer has to succeed even with the damaged file. The refusal is
        // expected from PrintToFile, and the ASSERT keeps a setup failure from being taken for it.
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(), copy.string(), error)) << error;
        EXPECT_FALSE(qelprint::PrintToFile(EmptyPages(1), Options(), output, summary, error));
        EXPECT_NE(error.find("QELMAR_M.XPD is damaged"), std::string::npos) << error;
        // All cases use the same output path, so a file left by one case would also make this
        // check fail in the cases after it.
        EXPECT_FALSE(fs::exists(output));
    }
}

}  // namespace
