// A printer device context over the built driver, as an application prints: GDI drawing reaches
// the renderer as DDI calls, QELMAR_C's document events run around the job (the driver job
// identifier and the date in the job header, the watermark drawn at the end of every page), and
// a cancelled confirmation leaves no job.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "devmode/doc_defaults.h"
#include "devmode/user_registry.h"
#include "print_page_list.h"
#include "print_settings.h"
#include "render_fixture.h"
#include "print_setup.h"
#include "win/advapi32.h"
#include "win/gdi32.h"
#include "win/wstr.h"

namespace {

class PrinterDcTest : public RenderTest {
protected:
    // Prints `pages` pages through a printer DC of the installed printer; `draw` draws each page.
    // The job's bytes, or empty when the document did not start.
    std::vector<uint8_t> Print(const qelprint::JobOptions& options, int pages,
                               const std::function<void(HDC)>& draw = {})
    {
        const std::vector<BYTE> devmode = DevMode(options);
        HDC dc = CreateDCW(nullptr, printerName_.c_str(), nullptr, devmode.data());
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), u"dc test", nullptr, nullptr, 0};
        const int jobId = StartDocW(dc, &info);
        startError_ = jobId > 0 ? 0 : GetLastError();
        std::vector<uint8_t> bytes;
        if (jobId > 0) {
            for (int page = 0; page < pages; ++page) {
                EXPECT_GT(StartPage(dc), 0);
                if (draw) draw(dc);
                EXPECT_GT(EndPage(dc), 0);
            }
            EXPECT_GT(EndDoc(dc), 0);
            std::ifstream in(platform::JobOutputFile(static_cast<DWORD>(jobId)), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_TRUE(DeleteDC(dc));
        return bytes;
    }
    static size_t Count(const pclxl::Stream& stream, const std::string& name)
    {
        return static_cast<size_t>(std::count_if(stream.operations.begin(), stream.operations.end(),
                                                 [&](const pclxl::Operation& op) { return op.Name() == name; }));
    }
    static qelprint::JobOptions Watermarked(const std::string& colour, bool tiled)
    {
        qelprint::JobOptions options = Options();
        options.color = colour;
        options.settings = {{"bWmk", "1"},
                            {"WmkInfo.szWmkStr", "DRAFT"},
                            {"WmkInfo.szFontName", "Arial"},
                            {"WmkInfo.bMultiStamp", tiled ? "1" : "0"},
                            {"WmkInfo.wSize", "48"},
                            {"WmkInfo.crColor", "255"}};
        return options;
    }
    DWORD startError_ = 0;
};

// The faces a printer context offers: the renderer reports no device fonts of its own (its
// DEVINFO counts none), so the TrueType faces are listed, each Japanese one with its vertical
// form, and none of them as a device font.
TEST_F(PrinterDcTest, FontEnumerationOffersTheTrueTypeFacesAndTheirVerticalForms)
{
    Install(Options());
    const std::vector<BYTE> devmode = DevMode(Options());
    HDC dc = CreateDCW(nullptr, printerName_.c_str(), nullptr, devmode.data());
    ASSERT_NE(dc, nullptr) << GetLastError();
    std::vector<std::pair<std::u16string, DWORD>> faces;
    EnumFontFamiliesExW(
        dc, nullptr,
        [](const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) -> int {
            reinterpret_cast<std::vector<std::pair<std::u16string, DWORD>>*>(data)->emplace_back(font->lfFaceName,
                                                                                                 type);
            return 1;
        },
        reinterpret_cast<LPARAM>(&faces), 0);
    ASSERT_FALSE(faces.empty());
    for (const auto& [name, type] : faces) EXPECT_EQ(type, TRUETYPE_FONTTYPE) << wstr::ToUtf8(name);
    const std::u16string mincho = u"\uFF2D\uFF33 \u660E\u671D";
    const auto at = std::find_if(faces.begin(), faces.end(), [&](const auto& face) { return face.first == mincho; });
    ASSERT_NE(at, faces.end());
    ASSERT_NE(at + 1, faces.end());
    EXPECT_EQ((at + 1)->first, u"@" + mincho);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, GdiDrawingReachesTheRendererAsPathsAndText)
{
    Install(Options());
    int dpi = 0;
    const std::vector<uint8_t> job = Print(Options(), 1, [&](HDC dc) {
        dpi = GetDeviceCaps(dc, LOGPIXELSX);
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(dc, brush);
        Rectangle(dc, 300, 300, 1500, 900);
        SelectObject(dc, old);
        DeleteObject(brush);
        HFONT font = CreateFontW(-200, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
        old = SelectObject(dc, font);
        TextOutW(dc, 300, 1200, u"Hello", 5);
        SelectObject(dc, old);
        DeleteObject(font);
    });
    EXPECT_EQ(dpi, 600);
    const pclxl::Stream stream = pclxl::Decode(job);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    EXPECT_EQ(Count(stream, "BeginPage"), 1u);
    EXPECT_GE(Count(stream, "PaintPath"), 1u);
    EXPECT_EQ(Count(stream, "Text"), 1u);
}

// A printer's font memory is megabytes: the text of a few pages in two faces fits in it, so each
// font is downloaded once for the job and removed once at its end, on every engine (the 8840 and
// the 8471 have different font memory).
TEST_F(PrinterDcTest, FontsOfAFewTextPagesAreDownloadedOncePerJob)
{
    for (const char* model : {"8840", "8471"}) {
        SCOPED_TRACE(model);
        Install(Options(model));
        const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const pclxl::Stream stream = pclxl::Decode(Print(Options(model), 3, [&](HDC dc) {
            int y = 300;
            for (const char16_t* face : {u"DejaVu Sans", u"DejaVu Serif"}) {
                HFONT font = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
                HGDIOBJ old = SelectObject(dc, font);
                TextOutW(dc, 300, y, letters.c_str(), static_cast<int>(letters.size()));
                y += 200;
                SelectObject(dc, old);
                DeleteObject(font);
            }
        }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        EXPECT_EQ(Count(stream, "Text"), 6u);
        EXPECT_EQ(Count(stream, "BeginFontHeader"), 2u);
        EXPECT_EQ(Count(stream, "RemoveFont"), 2u);
        // Both removals come after the last page.
        size_t lastPageEnd = 0, firstRemoval = stream.operations.size();
        for (size_t i = 0; i < stream.operations.size(); ++i) {
            if (stream.operations[i].Name() == "EndPage") lastPageEnd = i;
            if (stream.operations[i].Name() == "RemoveFont") firstRemoval = std::min(firstRemoval, i);
        }
        EXPECT_GT(firstRemoval, lastPageEnd);
    }
}

// An application's text in a family the font dialogs list prints with the device font the
// printer's substitution pairs give that family ("Times New Roman" to family 23, "Courier New" to
// 11, "ＭＳ 明朝" to 31), whatever letter case the application spelled it in. The pairs are the
// printer's own, as the Font Setting dialog writes them at OK (each with the sum of its family
// field's 32 bytes).
TEST_F(PrinterDcTest, SubstitutionPairsMatchTheFamilyTheApplicationAskedFor)
{
    struct Case {
        const char16_t* face;
        BYTE charSet;
        const char16_t* text;
        const char* printerFont;
    };
    const Case cases[] = {
        {u"Times New Roman", ANSI_CHARSET, u"Serif", "TimesNewRmn     "},
        {u"courier new", ANSI_CHARSET, u"Fixed", "Courier         "},
        {u"\uFF2D\uFF33 \u660E\u671D", SHIFTJIS_CHARSET, u"\u3042\u3044", "HGMinchoL       "},
    };
    Install(Options());
    qelprint::JobOptions options = Options();
    const OEMDEV& defaults = Mdl_DefaultOEMDev();
    for (int i = 0; i < defaults.SubFontEntryNum; ++i) {
        DWORD sum = 0;
        for (char c : defaults.SubTTFontName[i]) sum += static_cast<BYTE>(c);
        options.settings.push_back({"SubTTFontNameNumber[" + std::to_string(i) + "]", std::to_string(sum)});
    }
    const std::vector<uint8_t> job = Print(options, 1, [&](HDC dc) {
        int y = 600;
        for (const Case& c : cases) {
            HFONT font = CreateFontW(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, c.charSet, 0, 0, 0, 0, c.face);
            HGDIOBJ old = SelectObject(dc, font);
            TextOutW(dc, 300, y += 200, c.text, static_cast<int>(std::char_traits<char16_t>::length(c.text)));
            SelectObject(dc, old);
            DeleteObject(font);
        }
    });
    const pclxl::Stream stream = pclxl::Decode(job);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    std::vector<std::string> selected;
    for (const pclxl::Operation& op : stream.operations)
        if (op.Name() == "SetFont") selected.push_back(op.Find("FontName")->value.Text());
    ASSERT_EQ(selected.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(selected[i], cases[i].printerFont) << i;
}

// Text between BeginPath and EndPath becomes its glyph outlines, turned with the font: a stem
// drawn upright lies right of its origin, one of a font that runs upward lies left of it.
TEST_F(PrinterDcTest, TextInAPathIsItsTurnedGlyphOutline)
{
    Install(Options());
    const std::vector<uint8_t> job = Print(Options(), 1, [&](HDC dc) {
        SetTextAlign(dc, TA_BASELINE);
        for (LONG escapement : {0, 900}) {
            HFONT font =
                CreateFontW(-400, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
            HGDIOBJ old = SelectObject(dc, font);
            ASSERT_TRUE(BeginPath(dc));
            ASSERT_TRUE(TextOutW(dc, 2000, 3000, u"l", 1));
            ASSERT_TRUE(EndPath(dc));
            ASSERT_TRUE(StrokeAndFillPath(dc));
            SelectObject(dc, old);
            DeleteObject(font);
        }
        // A path is painted only once: nothing waits after StrokeAndFillPath.
        EXPECT_FALSE(FillPath(dc));
    });
    const pclxl::Stream stream = pclxl::Decode(job);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(Count(stream, "Text"), 0u);
    // Each subpath's start, path by path, in the device units of the context (origin (2000, 3000)).
    std::vector<std::vector<std::pair<double, double>>> starts(1);
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "SetCursor") starts.back().push_back({op.Number("Point", 0), op.Number("Point", 1)});
        if (op.Name() == "PaintPath") starts.emplace_back();
    }
    ASSERT_GE(starts.size(), 3u);
    ASSERT_EQ(starts[0].size(), 1u);
    ASSERT_EQ(starts[1].size(), 1u);
    // Upright, the stem stands right of the origin on the baseline; turned a quarter to the left
    // (reading upwards), the same point lies left of the origin and above it by its own x.
    const auto [x0, y0] = starts[0][0];
    const auto [x1, y1] = starts[1][0];
    EXPECT_GT(x0, 2000);
    EXPECT_LE(y0, 3001);
    EXPECT_LE(x1, 2001);
    EXPECT_NEAR(x1 - 2000, y0 - 3000, 2);
    EXPECT_NEAR(3000 - y1, x0 - 2000, 2);
}

TEST_F(PrinterDcTest, DocumentEventsPutTheJobIdentifierAndDateInTheHeader)
{
    platform::SetFixedClock(SYSTEMTIME{2026, 3, 4, 5, 10, 20, 30, 400});
    Install(Options());
    const std::vector<uint8_t> job = Print(Options(), 1);
    const pclxl::Stream stream = pclxl::Decode(job);
    ASSERT_TRUE(stream.ok());
    EXPECT_NE(stream.pjlHeader.find("@PJL SET JOBDATE=20260305\r\n"), std::string::npos) << stream.pjlHeader;
    const size_t at = stream.pjlHeader.find("DRIVERJOBID=\"");
    ASSERT_NE(at, std::string::npos) << stream.pjlHeader;
    const std::string identifier = stream.pjlHeader.substr(at + 13, 26);
    // Month, day, hour, minute, second and milliseconds of the UTC time, in hex.
    EXPECT_EQ(identifier.substr(12), "03050A141E0190");
}

// The user's stored output settings reach the renderer when the document starts: a secure-print
// ID the user stored (and secure print as the stored output method) is held in the job header,
// although the application's settings ask for plain printing.
TEST_F(PrinterDcTest, StoredUserSettingsReachTheJobHeaderAtTheDocumentStart)
{
    Install(Options());
    const std::u16string base = u"Software\\" + std::u16string(Mdl_VendorWord()) + u"\\" +
                                std::u16string(qelprint::kDriverName) + u"\\" + printerName_ + u"\\";
    auto store = [&](const char16_t* subkey, const char16_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (base + subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    };
    const char16_t id[] = u"4711";
    store(u"SecurePrint", u"ID", REG_SZ, id, sizeof id);
    const BYTE securePrint = 3;
    store(u"OutputMethod", u"OutputMethodValue", REG_BINARY, &securePrint, 1);

    const pclxl::Stream stream = pclxl::Decode(Print(Options(), 1));
    ASSERT_TRUE(stream.ok());
    for (const char* line : {"@PJL SET HOLD=STORE\r\n@PJL SET HOLDTYPE=PRIVATE\r\n", "@PJL SET HOLDKEY=\"4711\"\r\n"})
        EXPECT_NE(stream.pjlHeader.find(line), std::string::npos) << line << "\n" << stream.pjlHeader;
}

TEST_F(PrinterDcTest, EveryPageGetsTheWatermarkUnlessFirstPageOnly)
{
    Install(Options());
    const pclxl::Stream plain = pclxl::Decode(Print(Options(), 2));
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(Count(plain, "Text"), 0u);

    const pclxl::Stream marked = pclxl::Decode(Print(Watermarked("color", false), 2));
    ASSERT_TRUE(marked.ok());
    EXPECT_EQ(pclxl::CheckStream(marked), std::vector<std::string>{});
    // The stamp, then the blank that puts the text state back, on each page.
    EXPECT_EQ(Count(marked, "Text"), 4u);

    qelprint::JobOptions first = Watermarked("color", false);
    first.settings.push_back({"WmkInfo.bFstPg", "1"});
    EXPECT_EQ(Count(pclxl::Decode(Print(first, 2)), "Text"), 2u);

    const pclxl::Stream tiled = pclxl::Decode(Print(Watermarked("color", true), 1));
    EXPECT_GT(Count(tiled, "Text"), 10u);
}

// The watermark is drawn on the page whatever the pages a sheet: its stamp starts where it does on
// a page printed alone, which N-up then places on the sheet (turned with it for two and six pages).
TEST_F(PrinterDcTest, WatermarkSitsOnThePageAsItDoesAloneWhateverThePagesASheet)
{
    Install(Options());
    // Where the stamp's text starts: the cursor of the first text of the job.
    auto stampStart = [&](int pagesPerSheet) {
        qelprint::JobOptions options = Watermarked("color", false);
        options.pagesPerSheet = pagesPerSheet;
        const pclxl::Stream stream = pclxl::Decode(Print(options, 1));
        std::string cursor, listing;
        for (const pclxl::Operation& op : stream.operations) {
            listing += op.Describe() + "\n";
            if (op.Name() == "SetCursor") cursor = op.Describe();
            if (op.Name() == "Text") return cursor;
        }
        ADD_FAILURE() << "no text in the job:\n" << listing;
        return std::string();
    };
    const std::string alone = stampStart(1);
    ASSERT_FALSE(alone.empty());
    for (int pagesPerSheet : {2, 4, 6}) {
        SCOPED_TRACE(pagesPerSheet);
        EXPECT_EQ(stampStart(pagesPerSheet), alone);
    }
}

TEST_F(PrinterDcTest, RedWatermarkPrintsGreyInMonochrome)
{
    Install(Options());
    const pclxl::Stream stream = pclxl::Decode(Print(Watermarked("mono", false), 1));
    ASSERT_TRUE(stream.ok());
    // The watermark's colour is the grey of the brush or of the palette its pattern brush uses.
    bool grey76 = false;
    std::string listing;
    for (const pclxl::Operation& op : stream.operations) {
        listing += op.Describe() + "\n";
        if (op.Name() == "SetBrushSource" && op.Find("GrayLevel") && op.Number("GrayLevel") == 76) grey76 = true;
        if (op.Name() == "SetColorSpace" && op.Find("PaletteData") && op.Number("PaletteData") == 76) grey76 = true;
    }
    EXPECT_TRUE(grey76) << listing;
}

// A model that fills a watermark behind the page with a checker pattern (drawing type 3) sets
// the page's transform back to scale 1 to define the pattern; the watermark drawn with it then
// has the page's own scale again: the zoom, the fit to another output paper, the fit of an N-up
// cell, or the reduction for a binding margin. Scale 1 there would draw it off its page. It is
// drawn in transparent modes, so that the pattern's white squares leave the page as it was.
TEST_F(PrinterDcTest, PatternWatermarkBehindThePageKeepsThePagesScaleAndShowsThePageThrough)
{
    const std::string copy = (std::filesystem::path(sandbox_) / "pattern-watermark").string();
    ASSERT_TRUE(testing_support::CopyDriverWithFeatureValues(copy, {{"Watermark_DrawType", "TYPE1", "TYPE3"}}));
    platform::MountDirectory(platform::kPrinterDriverDirectory, copy);
    struct Case {
        const char* what;
        int pagesPerSheet;
        std::vector<std::pair<std::string, std::string>> settings;
        double scale;  // 0: the page's own, whatever it is
    };
    const Case cases[] = {
        {"zoomed to 50 %", 1, {{"bScaleAuto", "0"}, {"nScale", "50"}}, 0.5},
        {"fitted to A5",
         1,
         {{"bScaleAuto", "1"}, {"nOutPaperSize", "11"}, {"sizOutPaper.cx", "1480"}, {"sizOutPaper.cy", "2100"}},
         0},
        {"two pages a sheet", 2, {{"bScaleAuto", "1"}}, 0},
        {"binding margin",
         1,
         {{"bScaleAuto", "0"},
          {"nScale", "100"},
          {"bBinding", "1"},
          {"nBindingMode", "1"},
          {"nBinding", "15"},
          {"nBindingUp", "20"}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qelprint::JobOptions options = Watermarked("color", false);
        options.pagesPerSheet = c.pagesPerSheet;
        options.settings.push_back({"WmkInfo.bBkGrnd", "1"});
        for (const auto& setting : c.settings) options.settings.push_back(setting);
        Install(options, copy);
        const pclxl::Stream stream = pclxl::Decode(Print(options, 1));
        ClosePrinter(printer_);  // the next case installs and opens the printer again
        printer_ = nullptr;
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        // The page's scale: the product of its scales up to the reset before the pattern. The
        // watermark's: the first scale written after the pattern.
        // The transfer modes in force when the watermark is drawn with its pattern (1 transparent).
        double scale = 1, page = 0, watermark = 0;
        bool pattern = false;
        int patternMode = -1, sourceMode = -1, drawnPatternMode = -1, drawnSourceMode = -1;
        std::string listing;
        for (const pclxl::Operation& op : stream.operations) {
            listing += op.Describe() + "\n";
            const std::string name = op.Name();
            if (name == "BeginPage") scale = 1;
            if (name == "SetPageDefaultCTM" && page == 0) page = scale, scale = 1;
            if (name == "SetPageScale") scale *= op.Number("PageScale");
            if (name == "EndRastPattern") pattern = true;
            if (name == "SetPageScale" && pattern && watermark == 0) watermark = op.Number("PageScale");
            if (name == "SetPatternTxMode") patternMode = static_cast<int>(op.Number("TxMode"));
            if (name == "SetSourceTxMode") sourceMode = static_cast<int>(op.Number("TxMode"));
            if (pattern && drawnPatternMode < 0 && (name == "Text" || name == "PaintPath"))
                drawnPatternMode = patternMode, drawnSourceMode = sourceMode;
        }
        ASSERT_TRUE(pattern) << listing;
        EXPECT_EQ(drawnPatternMode, 1) << listing;
        EXPECT_EQ(drawnSourceMode, 1) << listing;
        EXPECT_NE(page, 1.0) << listing;
        EXPECT_NEAR(watermark, page, 1e-6) << listing;
        if (c.scale != 0) {
            EXPECT_NEAR(watermark, c.scale, 1e-6) << listing;
        }
    }
}

TEST_F(PrinterDcTest, CancelledConfirmationLeavesNoJob)
{
    Install(Options());
    // The printer asks for the user-settings confirmation of secure print at print time; nobody
    // confirms the dialog, so the job is cancelled before it begins.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printerName_.data(), &printer, &defaults));
    std::u16string chunk = u"Private DevMode04";
    DWORD type = 0, needed = 0;
    std::vector<BYTE> bytes(760);
    ASSERT_EQ(GetPrinterDataW(printer, chunk.data(), &type, bytes.data(), 760, &needed), 0u);
    const size_t at = offsetof(DevDMode, devOption) + offsetof(DevOption, PopupUserSettingDlg) - 3072;
    const SHORT on = 1;
    std::memcpy(bytes.data() + at, &on, sizeof on);
    ASSERT_EQ(SetPrinterDataW(printer, chunk.data(), type, bytes.data(), 760), 0u);
    ClosePrinter(printer);

    qelprint::JobOptions options = Options();
    options.settings = {{"nOutputMethod", "3"}};
    const DWORD before = jobId_;
    EXPECT_TRUE(Print(options, 1).empty());
    EXPECT_EQ(startError_, ERROR_CANCELLED);
    // No spooler job was made for it: the next job gets the next number.
    std::u16string name = u"next";
    DOC_INFO_1W info{name.data(), nullptr, nullptr};
    HANDLE again = nullptr;
    ASSERT_TRUE(OpenPrinterW(printerName_.data(), &again, &defaults));
    const DWORD next = StartDocPrinterW(again, 1, reinterpret_cast<BYTE*>(&info));
    EXPECT_EQ(next, before + 1);
    AbortPrinter(again);
    ClosePrinter(again);
}

// Tab sheets of a per-page list printed by the renderer: each caption drawn as the outlines of its
// face in its own tab; a caption without a tab number takes the tab after the last one drawn, so
// after tab 4 of a five-tab set come tabs 5, 1 and 2.
TEST_F(PrinterDcTest, TabCaptionsFollowTheLastTabDrawn)
{
    namespace fs = std::filesystem;
    const std::string list = (fs::path(sandbox_) / "tabs.txt").string();
    std::ofstream(list) << "1 tab=1 text=\"H\" tabpos=4\n"
                           "2 tab=1 text=\"H\" tabpos=0\n"
                           "3 tab=1 text=\"H\" tabpos=0\n"
                           "4 tab=1 text=\"H\" tabpos=0\n";
    qelprint::JobOptions options = Options();
    options.pageSettingsFile = list;
    Install(options);
    const std::string output = (fs::path(sandbox_) / "tabs.prn").string();
    qelprint::PrintSummary summary;
    std::string error;
    ASSERT_TRUE(qelprint::PrintToFile(EmptyPages(4), options, output, summary, error)) << error;
    std::ifstream in(output, std::ios::binary);
    const pclxl::Stream stream = pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    // Where each page's caption starts: the first glyph's place, and the glyph paths painted.
    // The cursor counts from the page origin, which the tab work moves to the tab and back.
    std::vector<double> starts;
    std::vector<int> glyphs;
    bool inCaption = false;
    double originY = 0;
    for (const pclxl::Operation& op : stream.operations) {
        if (op.Name() == "BeginPage") inCaption = false, glyphs.push_back(0);
        if (op.Name() == "SetPageDefaultCTM") originY = 0;
        if (op.Name() == "SetPageOrigin") originY += op.Number("PageOrigin", 1);
        if (op.Name() == "NewPath") inCaption = true;
        if (op.Name() == "SetCursor" && inCaption && starts.size() < glyphs.size())
            starts.push_back(originY + op.Number("Point", 1));
        if (op.Name() == "PaintPath" && !glyphs.empty()) ++glyphs.back();
    }
    ASSERT_EQ(glyphs, (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(starts.size(), 4u);
    // Tabs 4, 5, 1, 2 of one set: tab 5 one step below tab 4, tab 1 at the top, tab 2 one step below.
    const double step = starts[1] - starts[0];
    EXPECT_GT(step, 0);
    EXPECT_LT(starts[2], starts[0]);
    EXPECT_DOUBLE_EQ(starts[3] - starts[2], step);
    EXPECT_DOUBLE_EQ(starts[0] - starts[2], 3 * step);
}

}  // namespace

namespace {

// Tab captions drawn by the document events (model switch "PPS_TabPaperSetting" 1, from a copy
// of the model data) and by the renderer (2, the shipped data), from the user's stored per-page
// list: both put the caption's glyphs in the same place of the tab sheet.
class TabTextModesTest : public PrinterDcTest {
protected:
    // Installs the printer over a copy of the driver whose model data gives `value`.
    void InstallWithTabSetting(const char* value)
    {
        namespace fs = std::filesystem;
        const fs::path copy = fs::path(sandbox_) / (std::string("driver-") + value);
        ASSERT_TRUE(testing_support::CopyDriverWithTabSetting(copy.string(), value));
        platform::MountDirectory(platform::kPrinterDriverDirectory, copy.string());
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(), copy.string(), error)) << error;
        printerName_ = qelprint::PrinterName(*qelprint::FindModel(Options().model));
    }

    // Installs the printer over the shipped driver.
    void InstallShipped()
    {
        std::string error;
        ASSERT_TRUE(qelprint::EnsurePrinter(Options(), testing_support::DriverDirectory(), error)) << error;
        printerName_ = qelprint::PrinterName(*qelprint::FindModel(Options().model));
    }

    // The list of `lines` stored as the user's per-page list 1, each entry changed by `edit`; the
    // list as read from the lines is kept in `stored_`.
    void StoreList(const std::string& lines, const std::function<void(ISPerPage&)>& edit = {})
    {
        const std::string path = (std::filesystem::path(sandbox_) / "tabs.txt").string();
        std::ofstream(path) << lines;
        qelprint::PageSettingsList list;
        std::string error;
        ASSERT_TRUE(qelprint::ReadPageSettingsFile(path, list, error)) << error;
        stored_ = list;
        if (edit) {
            for (ISPerPage& entry : list.entries) edit(entry);
        }
        InterSheetList head = list.header;
        head.pageCount = static_cast<LONG>(list.entries.size());
        head.pages = list.entries.data();
        ASSERT_TRUE(Mdl_SaveInterSheetList(nullptr, nullptr, Mdl_VendorWord(), printerName_.c_str(),
                                           qelprint::kDriverName, 1, &head));
    }

    // The job of `pages` pages with the stored list in use.
    pclxl::Stream PrintTabs(int pages)
    {
        qelprint::JobOptions options = Options();
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"}, {"CoverMFP.nPerPageList", "1"}};
        const std::vector<uint8_t> job = Print(options, pages, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); });
        return pclxl::Decode(job);
    }

    qelprint::PageSettingsList stored_;
};

// Per page of a job: the page origin moves after the tab work's SetPageDefaultCTM (each followed
// by the opposite one) and the text runs drawn with their angle.
struct TabPageWork {
    std::vector<std::pair<double, double>> origins;
    std::vector<double> textAngles;
};
std::vector<TabPageWork> TabWork(const pclxl::Stream& stream)
{
    std::vector<TabPageWork> pages;
    bool inTab = false;
    double angle = 0;
    for (const pclxl::Operation& op : stream.operations) {
        const std::string name = op.Name();
        if (name == "BeginPage") pages.emplace_back(), inTab = false;
        if (name == "SetPageDefaultCTM") inTab = true;
        if (name == "SetCharAngle") angle = op.Number("CharAngle");
        if (!inTab || pages.empty()) continue;
        if (name == "SetPageOrigin")
            pages.back().origins.emplace_back(op.Number("PageOrigin", 0), op.Number("PageOrigin", 1));
        if (name == "Text") pages.back().textAngles.push_back(angle);
    }
    return pages;
}

// The captions of a portrait job drawn by the document events: the tab strip whited out and the
// caption written along the tab (90 degrees) on the page of its entry only, every origin move
// taken back; a caption without a tab number takes the tab after the last one drawn, so after
// tab 4 of the five-tab set come 5, 1 and 2, each one tab step from the one before.
TEST_F(TabTextModesTest, CaptionsDrawnByTheDocumentEventsFollowTheLastTabDrawn)
{
    InstallWithTabSetting("TYPE1");
    StoreList("1 tab=1 text=\"AB\" tabpos=4\n"
              "2 tab=1 text=\"AB\" tabpos=0\n"
              "3 tab=1 text=\"AB\" tabpos=0\n"
              "4 tab=1 text=\"AB\" tabpos=0\n");
    const pclxl::Stream stream = PrintTabs(5);
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    const std::vector<TabPageWork> pages = TabWork(stream);
    ASSERT_EQ(pages.size(), 5u);
    std::vector<double> tabMoves;
    for (size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(pages[page].textAngles, std::vector<double>{90});
        ASSERT_EQ(pages[page].origins.size(), 4u);
        double x = 0, y = 0;
        for (const auto& [dx, dy] : pages[page].origins) x += dx, y += dy;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        // The strip is reached by moving right past the document page; the caption by moving to its tab.
        EXPECT_GT(pages[page].origins[0].first, 0);
        tabMoves.push_back(pages[page].origins[2].second);
    }
    EXPECT_TRUE(pages[4].origins.empty());
    EXPECT_TRUE(pages[4].textAngles.empty());
    const double step = tabMoves[1] - tabMoves[0];
    EXPECT_GT(step, 0);
    // (Each move is rounded to whole dots on its own.)
    EXPECT_NEAR(tabMoves[3] - tabMoves[2], step, 1);
    EXPECT_NEAR(tabMoves[0] - tabMoves[2], 3 * step, 3);
}

// Two pages on a sheet: the caption of the sheet's first page is recorded and printed at the
// sheet's end, written straight and in each copy of a collated job (whose pages the renderer
// records and replays). The fonts it downloads exist only with it: a font is never removed before
// the printer was given it, nor given twice (the printer refuses both and prints an error page),
// and the job is one an interpreter takes.
TEST_F(TabTextModesTest, TwoUpCaptionStreamKeepsItsFontsToItself)
{
    InstallWithTabSetting("TYPE1");
    StoreList("1 tab=1 text=\"AB\" tabpos=2\n");
    for (const int copies : {1, 2}) {
        SCOPED_TRACE(copies);
        qelprint::JobOptions options = Options();
        options.pagesPerSheet = 2;
        options.copies = copies;
        options.collate = copies > 1;
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"}, {"CoverMFP.nPerPageList", "1"}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 4, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        std::map<std::string, std::vector<pclxl::Operation>> streams;
        std::set<std::string> fonts;
        std::string streamName, caption;
        std::function<void(const std::vector<pclxl::Operation>&, const std::string&)> run =
            [&](const std::vector<pclxl::Operation>& operations, const std::string& where) {
                for (const pclxl::Operation& op : operations) {
                    const std::string name = op.Name();
                    const pclxl::Attribute* fontName = op.Find("FontName");
                    const std::string font = fontName ? fontName->value.Text() : "";
                    if (name == "BeginFontHeader") {
                        EXPECT_TRUE(fonts.insert(font).second) << where << " gives " << font << " twice";
                    }
                    if (name == "RemoveFont") {
                        EXPECT_EQ(fonts.erase(font), 1u) << where << " removes " << font << " before it was given";
                    }
                    if (name == "Text") {
                        for (double c : op.Find("TextData")->value.elements) caption += static_cast<char>(c);
                    }
                    const pclxl::Attribute* streamAttribute = op.Find("StreamName");
                    const std::string stored = streamAttribute ? streamAttribute->value.Text() : "";
                    if (name == "BeginStream") streamName = stored;
                    if (name == "ReadStream" && op.hasData) {
                        const pclxl::Stream body = pclxl::Decode(op.data);
                        ASSERT_TRUE(body.ok()) << body.errors.front();
                        streams[streamName] = body.operations;
                    }
                    if (name == "ExecStream") run(streams[stored], "stream " + stored);
                }
            };
        run(stream.operations, "the job");
        // The caption once in each copy, on the first sheet.
        EXPECT_EQ(caption, copies == 1 ? "AB" : "ABAB");
    }
}

// A job whose pages the renderer records before it prints them (collated copies): the tab sheet
// after page 1 is recorded with that page and printed as a page of its own after it in each copy;
// its stream is defined between the pages, right before the sheet that runs it (an interpreter
// refuses a stream defined inside a page), and no page starts inside another.
TEST_F(TabTextModesTest, RecordedPagesPrintTheirTabSheetAfterThem)
{
    InstallWithTabSetting("TYPE1");
    StoreList("1 tab=1 text=\"AB\" sheet=after tabpos=2\n");
    qelprint::JobOptions options = Options();
    options.copies = 2;
    options.collate = true;
    options.settings = {{"CoverMFP.bUsePerPageSet", "1"}, {"CoverMFP.nPerPageList", "1"}};
    const pclxl::Stream stream = pclxl::Decode(Print(options, 3, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    // Per page: whether its tab sheet's stream was defined since the page before, whether it
    // runs it, and whether it draws anything else.
    struct Page {
        bool definedBefore = false, runs = false, draws = false;
    };
    std::vector<Page> pages;
    bool inPage = false, defined = false;
    for (const pclxl::Operation& op : stream.operations) {
        const std::string name = op.Name();
        const pclxl::Attribute* streamName = op.Find("StreamName");
        const bool tabStream = streamName && streamName->value.Text() == "TABPROCPOST";
        if (name == "BeginPage") {
            EXPECT_FALSE(inPage) << "a page begins inside page " << pages.size();
            pages.emplace_back();
            pages.back().definedBefore = defined;
            inPage = true;
            defined = false;
        } else if (name == "EndPage") {
            inPage = false;
        } else if (name == "BeginStream" && tabStream) {
            EXPECT_FALSE(inPage) << "the tab sheet's stream is defined inside page " << pages.size();
            defined = true;
        } else if (inPage && name == "ExecStream" && tabStream) {
            pages.back().runs = true;
        } else if (inPage && name == "PaintPath") {
            pages.back().draws = true;
        }
    }
    // Each copy: page 1, the tab sheet, pages 2 and 3.
    ASSERT_EQ(pages.size(), 8u);
    for (size_t copy = 0; copy < 2; ++copy) {
        SCOPED_TRACE(copy + 1);
        const Page* sheets = &pages[copy * 4];
        EXPECT_TRUE(sheets[0].draws && !sheets[0].runs && !sheets[0].definedBefore);
        EXPECT_TRUE(sheets[1].runs && sheets[1].definedBefore && !sheets[1].draws);
        EXPECT_TRUE(sheets[2].draws && !sheets[2].runs);
        EXPECT_TRUE(sheets[3].draws && !sheets[3].runs);
    }
}

// The sheets of a job as a person sees them: "page" for a document page; "tab D text" for a sheet
// on the list's tab paper `tab` whose caption `text` (the characters of its Text operations) is
// moved to tab D. The caption's origin moves (D - 1) tab steps down the strip, less the tab's
// height TH when the document events draw it (`byDocumentEvents`), in dots at 600 per inch, where
// TH = (length - ((N - 1) x gap + above + below) x 10) / N and a step is TH + gap x 10 (0.1 mm);
// the move is the third after the tab work's SetPageDefaultCTM. The streams a sheet runs count as
// its own operations.
std::vector<std::string> DescribeSheets(const pclxl::Stream& stream, const TabPaper& tab, bool byDocumentEvents)
{
    const LONG th =
        (tab.cy - ((tab.nNumberOfTab - 1) * tab.nGap + tab.nSpaceAbove + tab.nSpaceBelow) * 10) / tab.nNumberOfTab;
    const LONG step = th + tab.nGap * 10;
    std::map<std::string, std::vector<pclxl::Operation>> stored;
    std::string defining;
    std::vector<std::string> sheets;
    bool tabPaper = false;
    std::string caption;
    std::vector<double> moves;
    std::function<void(const std::vector<pclxl::Operation>&)> take = [&](const std::vector<pclxl::Operation>& ops) {
        for (const pclxl::Operation& op : ops) {
            const std::string name = op.Name();
            const pclxl::Attribute* streamName = op.Find("StreamName");
            if (name == "BeginPage") {
                const pclxl::Attribute* size = op.Find("CustomMediaSize");
                tabPaper = size && size->value.Number(0) == tab.cx / 10.0 && size->value.Number(1) == tab.cy / 10.0;
                caption.clear();
                moves.clear();
            } else if (name == "SetPageDefaultCTM") {
                moves.clear();
            } else if (name == "SetPageOrigin") {
                moves.push_back(op.Number("PageOrigin", 1));
            } else if (name == "Text") {
                for (double c : op.Find("TextData")->value.elements) caption += static_cast<char>(c);
            } else if (name == "BeginStream") {
                defining = streamName->value.Text();
            } else if (name == "ReadStream" && op.hasData) {
                stored[defining] = pclxl::Decode(op.data).operations;
            } else if (name == "ExecStream") {
                take(stored[streamName->value.Text()]);
            } else if (name == "EndPage") {
                std::string sheet = tabPaper ? "tab" : "page";
                for (LONG d = 1; tabPaper && moves.size() >= 3 && d <= tab.nNumberOfTab; ++d)
                    if (std::abs(moves[2] -
                                 std::lround(((d - 1) * step - (byDocumentEvents ? th : 0)) * 600.0 / 254)) <= 1)
                        sheet += " " + std::to_string(d);
                if (!caption.empty()) sheet += " " + caption;
                sheets.push_back(sheet);
            }
        }
    };
    take(stream.operations);
    return sheets;
}

// Tab sheets the document events draw (model switch 1) stand where their entries put them, on
// the list's tab paper with the caption on its tab: a sheet before page 1 and sheets after pages
// 1 and 3, written straight and in every copy of a collated job (whose pages the renderer
// records and replays). Each sheet is a page of its own, and the job is one an interpreter takes.
TEST_F(TabTextModesTest, TabSheetsStandBeforeOrAfterTheirPagesInEveryCopy)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* lines;
        int copies;  // collated
        V copySheets;
    };
    const Case cases[] = {
        {"1 tab=1 text=\"Front\" sheet=before tabpos=3\n", 1, {"tab 3 Front", "page", "page", "page"}},
        {"1 tab=1 text=\"Front\" sheet=before tabpos=3\n", 2, {"tab 3 Front", "page", "page", "page"}},
        {"1 tab=1 text=\"One\" sheet=after tabpos=2\n3 tab=1 text=\"End\" sheet=after tabpos=4\n",
         1,
         {"page", "tab 2 One", "page", "page", "tab 4 End"}},
        {"1 tab=1 text=\"One\" sheet=after tabpos=2\n3 tab=1 text=\"End\" sheet=after tabpos=4\n",
         2,
         {"page", "tab 2 One", "page", "page", "tab 4 End"}},
    };
    InstallWithTabSetting("TYPE1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines) + " copies " + std::to_string(c.copies));
        StoreList(c.lines);
        qelprint::JobOptions options = Options();
        options.copies = c.copies;
        options.collate = c.copies > 1;
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"}, {"CoverMFP.nPerPageList", "1"}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 3, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        V expected;
        for (int copy = 0; copy < c.copies; ++copy)
            expected.insert(expected.end(), c.copySheets.begin(), c.copySheets.end());
        EXPECT_EQ(DescribeSheets(stream, stored_.header.tab1, true), expected);
    }
}

// Captions of pages that share a sheet (two pages a sheet, landscape pages on portrait sheets)
// stand on the sheet of their page, on its tab, written straight and in every copy of a collated
// job, whether the entry prints its page as a page (print type 3) or one-sided (print type 1).
// The page number of an entry counts sheets: pages 1 and 2 of the document are sheet 1.
TEST_F(TabTextModesTest, TwoUpCaptionsStandOnTheirSheetInEveryCopy)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* lines;
        int copies;  // collated
    };
    const Case cases[] = {
        {"1 tab=1 text=\"One\" tabpos=2\n2 tab=1 text=\"Two\" tabpos=4\n", 1},
        {"1 tab=1 text=\"One\" tabpos=2\n2 tab=1 text=\"Two\" tabpos=4\n", 2},
        {"1 tab=1 text=\"One\" tabpos=2 duplex=off\n2 tab=1 text=\"Two\" tabpos=4 duplex=off\n", 2},
    };
    InstallWithTabSetting("TYPE1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lines) + " copies " + std::to_string(c.copies));
        StoreList(c.lines);
        qelprint::JobOptions options = Options();
        options.pagesPerSheet = 2;
        options.orientation = "landscape";
        options.copies = c.copies;
        options.collate = c.copies > 1;
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"}, {"CoverMFP.nPerPageList", "1"}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 4, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        V expected;
        for (int copy = 0; copy < c.copies; ++copy) expected.insert(expected.end(), {"tab 2 One", "tab 4 Two"});
        EXPECT_EQ(DescribeSheets(stream, stored_.header.tab1, true), expected);
    }
}

// The renderer's tab sheets (the shipped data's switch 2) come again in every copy of a collated
// job: each copy counts its pages from 1, as the first does.
TEST_F(TabTextModesTest, RendererTabSheetsComeAgainInEveryCollatedCopy)
{
    InstallShipped();
    StoreList("1 tab=1 text=\"One\" sheet=after tabpos=2\n");
    qelprint::JobOptions options = Options();
    options.copies = 2;
    options.collate = true;
    options.pageSettingsFile = (std::filesystem::path(sandbox_) / "tabs.txt").string();
    const std::string output = (std::filesystem::path(sandbox_) / "tabs.prn").string();
    qelprint::PrintSummary summary;
    std::string error;
    ASSERT_TRUE(qelprint::PrintToFile(EmptyPages(3), options, output, summary, error)) << error;
    std::ifstream in(output, std::ios::binary);
    const pclxl::Stream stream = pclxl::Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(stream.ok()) << stream.errors.front();
    EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
    const std::vector<std::string> copy = {"page", "tab 2", "page", "page"};
    std::vector<std::string> expected = copy;
    expected.insert(expected.end(), copy.begin(), copy.end());
    EXPECT_EQ(DescribeSheets(stream, stored_.header.tab1, false), expected);
}

// The renderer's captions (the shipped data's "PPS_TabPaperSetting" 2) on a landscape sheet: the
// origin first moves past the tab strip (down the sheet, or up it when the sheet is turned by 270
// degrees), then to the tab, whose step counts from the sheet's far end unless the sheet is
// turned by 270 degrees; every move is taken back and the caption is painted as outlines.
TEST_F(TabTextModesTest, RendererCaptionsFollowTheLandscapeRotation)
{
    InstallShipped();
    StoreList("1 tab=1 text=\"H\" tabpos=1\n");
    for (const char* rotate270 : {"0", "1"}) {
        SCOPED_TRACE(std::string("bRotate270 ") + rotate270);
        qelprint::JobOptions options = Options();
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"},
                            {"CoverMFP.nPerPageList", "1"},
                            {"nOrientation", "2"},
                            {"bRotate270", rotate270}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 1, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        EXPECT_EQ(pclxl::CheckStream(stream), std::vector<std::string>{});
        const std::vector<TabPageWork> pages = TabWork(stream);
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_EQ(pages[0].origins.size(), 4u);
        double x = 0, y = 0;
        for (const auto& [dx, dy] : pages[0].origins) x += dx, y += dy;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        const bool turned270 = rotate270[0] == '1';
        const auto [stripX, stripY] = pages[0].origins[0];
        const auto [tabX, tabY] = pages[0].origins[2];
        EXPECT_EQ(stripX, 0);
        if (turned270) {
            EXPECT_LT(stripY, 0);
            EXPECT_EQ(tabX, 0) << "tab 1 stands at the sheet's start";
        } else {
            EXPECT_GT(stripY, 0);
            EXPECT_GT(tabX, 0) << "tab 1 stands at the sheet's far end";
        }
        EXPECT_EQ(tabY, stripY);
        // The tab work starts at the page's last SetPageDefaultCTM.
        int strips = 0, painted = 0;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "SetPageDefaultCTM") strips = painted = 0;
            strips += op.Name() == "Rectangle";
            painted += op.Name() == "PaintPath";
        }
        EXPECT_EQ(strips, 1) << "the white strip";
        EXPECT_EQ(painted, 1) << "the caption's outlines";
    }
}

// The renderer's white strip and caption stand where the tab sheet has them: the strip over the
// whole length of the sheet, the caption of tab 2 within tab 2. Along the strip tab D spans
// S = above x 10 + (D - 1) x step to S + TH (0.1 mm), where TH = (length - ((N - 1) x gap + above +
// below) x 10) / N and step = TH + gap x 10; on a landscape sheet turned by 90 degrees it is
// counted from the sheet's far end. The job is at 600 dots per inch.
TEST_F(TabTextModesTest, RendererStripAndCaptionStandOnTheirTab)
{
    InstallShipped();
    const std::string lines = "1 tab=1 text=\"Chapter\\nOne\" tabpos=2\n";
    StoreList(lines);
    const TabPaper tab = stored_.header.tab1;
    const LONG th =
        (tab.cy - ((tab.nNumberOfTab - 1) * tab.nGap + tab.nSpaceAbove + tab.nSpaceBelow) * 10) / tab.nNumberOfTab;
    const LONG step = th + tab.nGap * 10;
    const LONG start = tab.nSpaceAbove * 10 + step;  // tab 2
    const auto dots = [](double tenths) { return tenths * 600 / 254; };
    struct Case {
        const char* orientation;
        const char* rotate270;
        bool alongX;   // the strip runs across the sheet (landscape)
        bool fromEnd;  // tabs counted from the sheet's far end
    };
    const Case cases[] = {{"1", "0", false, false}, {"2", "0", true, true}, {"2", "1", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("orientation ") + c.orientation + ", bRotate270 " + c.rotate270);
        qelprint::JobOptions options = Options();
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"},
                            {"CoverMFP.nPerPageList", "1"},
                            {"nOrientation", c.orientation},
                            {"bRotate270", c.rotate270}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 1, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        // Positions on the sheet: the page origin counts from the tab work's SetPageDefaultCTM.
        double ox = 0, oy = 0, stripFrom = 0, stripTo = 0;
        std::vector<double> glyphs;  // along the strip
        bool inTab = false, glyphStarted = false;
        for (const pclxl::Operation& op : stream.operations) {
            const std::string name = op.Name();
            if (name == "SetPageDefaultCTM") inTab = true, ox = oy = 0, glyphs.clear();
            if (!inTab) continue;
            if (name == "SetPageOrigin") ox += op.Number("PageOrigin", 0), oy += op.Number("PageOrigin", 1);
            if (name == "Rectangle") {
                const double a = c.alongX ? ox + op.Number("BoundingBox", 0) : oy + op.Number("BoundingBox", 1);
                const double b = c.alongX ? ox + op.Number("BoundingBox", 2) : oy + op.Number("BoundingBox", 3);
                stripFrom = std::min(a, b), stripTo = std::max(a, b);
            }
            if (name == "NewPath") glyphStarted = false;
            if (name == "SetCursor" && !glyphStarted) {
                glyphs.push_back(c.alongX ? ox + op.Number("Point", 0) : oy + op.Number("Point", 1));
                glyphStarted = true;
            }
        }
        EXPECT_LE(stripFrom, 1);
        EXPECT_GE(stripTo, dots(tab.cy) - 2);
        const double low = dots(c.fromEnd ? tab.cy - start - th : start),
                     high = dots(c.fromEnd ? tab.cy - start : start + th);
        ASSERT_FALSE(glyphs.empty());
        for (double at : glyphs) {
            EXPECT_GE(at, low);
            EXPECT_LE(at, high);
        }
    }
}

// The renderer's caption runs as the sheet, the landscape rotation and the caption's orientation
// say: on a portrait sheet upward (90 degrees) along the tab and downward (270) across it; on a
// landscape sheet at 0 degrees, turned to 180 when exactly one of "along the tab" and "turned by
// 90 degrees" fails. Each glyph is a path of its own: the second glyph's start lies one advance
// from the first's in the direction the text runs (device y grows downward).
TEST_F(TabTextModesTest, RendererCaptionRunsAsSheetRotationAndOrientationSay)
{
    InstallShipped();
    struct Case {
        const char* orientation;  // nOrientation
        const char* rotate270;    // bRotate270
        SHORT captionOrient;      // 1 along the tab, 2 across it
        int dx, dy;               // signs of the advance from the first glyph to the second
    };
    const Case cases[] = {
        {"1", "0", 1, 0, -1}, {"1", "0", 2, 0, 1},  {"2", "0", 1, 1, 0},
        {"2", "1", 1, -1, 0}, {"2", "0", 2, -1, 0}, {"2", "1", 2, 1, 0},
    };
    const auto sign = [](double v) { return v > 0.5 ? 1 : v < -0.5 ? -1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("orientation ") + c.orientation + ", bRotate270 " + c.rotate270 + ", caption " +
                     std::to_string(c.captionOrient));
        StoreList("1 tab=1 text=\"II\" tabpos=2\n", [&](ISPerPage& entry) { entry.nOrient = c.captionOrient; });
        qelprint::JobOptions options = Options();
        options.settings = {{"CoverMFP.bUsePerPageSet", "1"},
                            {"CoverMFP.nPerPageList", "1"},
                            {"nOrientation", c.orientation},
                            {"bRotate270", c.rotate270}};
        const pclxl::Stream stream =
            pclxl::Decode(Print(options, 1, [](HDC dc) { Rectangle(dc, 600, 600, 1200, 1200); }));
        ASSERT_TRUE(stream.ok()) << stream.errors.front();
        // The first cursor of each glyph path after the tab work's SetPageDefaultCTM.
        std::vector<std::pair<double, double>> starts;
        bool inTab = false, glyphStarted = false;
        for (const pclxl::Operation& op : stream.operations) {
            if (op.Name() == "SetPageDefaultCTM") inTab = true, starts.clear();
            if (!inTab) continue;
            if (op.Name() == "NewPath") glyphStarted = false;
            if (op.Name() == "SetCursor" && !glyphStarted) {
                starts.emplace_back(op.Number("Point", 0), op.Number("Point", 1));
                glyphStarted = true;
            }
        }
        ASSERT_EQ(starts.size(), 2u) << "one path per glyph of \"II\"";
        EXPECT_EQ(sign(starts[1].first - starts[0].first), c.dx);
        EXPECT_EQ(sign(starts[1].second - starts[0].second), c.dy);
    }
}

}  // namespace
